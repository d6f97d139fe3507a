#pragma once
// The push-button sensor dialogs: "Tast- und Schaltsensoren  HomeMatic" and the FS20 one
// ("Sensoren FHZ"). A key table lists the keys with the macro each calls ("frei", the macro's
// name, or "ja" for a program of its own) and the key's address; the macro buttons choose,
// remove and edit a key's program. The FS20 dialog adds the key assignment.

#include "ui/hardware/channel_dialog.h"

class QCheckBox;
class QComboBox;
class QTableWidget;

class KeySensorDialog : public ChannelDialog
{
    Q_OBJECT

public:
    enum class Family { HomeMatic, Fs20 };

    KeySensorDialog(DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range,
        Family family = Family::HomeMatic);

    QTableWidget *keys() const { return m_keys; }
    /// "Makro &auswählen", "Makro lös&chen", "Makro &bearbeiten" on the current key.
    void chooseMacro();
    void removeMacro();
    void editMacro();
    /// An address typed into a key row's address cell.
    void setKeyAddress(int row, const QString &address);
    /// "Alle Adressen &löschen" (FS20).
    void clearAllAddresses();
    /// "Tastenbelegung" chosen (FS20).
    void assignKeys(devrules::KeyAssignment assignment);

    void accept() override;
    void reject() override;

protected:
    void loadPart(TPSObj &obj, TDevice &dev) override;
    void savePart(TPSObj &obj, TDevice &dev) override;
    void lockPart(quint32 bits) override;
    bool hasHomeMaticAddress() const override { return m_family == Family::HomeMatic; }
    void addressChanged() override;

private:
    void fillKeys();
    TeachInRows teachInRows();
    void showTeachInButtons();
    void refreshRow(int row);
    void cellClicked(int row, int column);
    void cellChanged(int row, int column);
    QString shownAddress(const TDevice &dev) const;
    /// The stored form of a typed address; empty with error set when it cannot be read.
    QString storedAddress(const QString &shown, QString *error) const;
    void storeAssignment();

    Family m_family;
    QTableWidget *m_keys;
    QCheckBox *m_unlock;
    QPushButton *m_choose;
    QPushButton *m_remove;
    QPushButton *m_edit;
    QPushButton *m_clearAddresses = nullptr;
    QWidget *m_assignmentBox = nullptr;
    QComboBox *m_assignment = nullptr;
    QPushButton *m_receive = nullptr;
    QPushButton *m_registerKey = nullptr;
    QPushButton *m_registerModule = nullptr;
    bool m_filling = false;
};
