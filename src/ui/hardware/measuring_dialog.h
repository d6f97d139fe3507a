#pragma once
// The measuring-sensor dialogs ("Sensoren HomeMatic", "Sensoren FHZ"): the value ranges of a
// channel, each a section of the object's program that runs while the value lies between its
// bounds, edited in the macro editor; the unit of the values and, for a rain counter, the
// millilitres per count.

#include "ui/hardware/channel_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TFs20AddrInp;
class QTableWidget;

class MeasuringDialog : public ChannelDialog
{
    Q_OBJECT

public:
    enum class Family { HomeMatic, Fhz };

    MeasuringDialog(DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range,
        Family family = Family::HomeMatic);

    QTableWidget *ranges() const { return m_ranges; }
    QString unitText() const;
    /// "N&euer Bereich" with the bounds typed into the two fields.
    void newRange();
    /// "&Bereich bearbeiten" on the selected row.
    void editRange();
    /// "Bereich &löschen" on the selected row.
    void deleteRange();

    /// FHZ: the sensor's address field (HMS number, weather sensor choice, sensor number).
    QWidget *sensorAddressField() const;

protected:
    void loadPart(TPSObj &obj, TDevice &dev) override;
    void savePart(TPSObj &obj, TDevice &dev) override;
    void lockPart(quint32 bits) override;
    bool hasHomeMaticAddress() const override { return m_family == Family::HomeMatic; }
    bool checkPart() override;

private:
    void fillRanges(const TPSObj &obj);
    bool readBound(const QString &text, QString &bound);
    bool openRange(TPSObj &obj, QString low, QString high);
    void buildFhzAddress();
    /// The stored address the FHZ field holds; empty with error set when it cannot be read.
    QString fhzStoredAddress(QString *error) const;

    Family m_family;
    QTableWidget *m_ranges;
    QLineEdit *m_low;
    QLineEdit *m_high;
    QPushButton *m_new;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QLabel *m_unit;
    QWidget *m_rainBox;
    QLineEdit *m_rainMl;
    TFs20AddrInp *m_hmsAddress = nullptr;
    QComboBox *m_weatherAddress = nullptr;
    QLineEdit *m_sensorNumber = nullptr;
};
