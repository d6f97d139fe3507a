#pragma once
// The actuator dialogs: "Aktoren HomeMatic" and "Aktoren FHZ". Each channel has a time table
// (value, day, time, duration); a heating actor channel shows the heating panel (actors and
// profiles for heating and cooling). The FHZ dialog adds the house-code address, the radio
// central the channel is sent through and, for shutters, the running times.

#include "ui/hardware/channel_dialog.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QSpinBox;
class TFs20AddrInp;
class TimeGrid;

class ActuatorDialog : public ChannelDialog
{
    Q_OBJECT

public:
    enum class Family { HomeMatic, Fhz };

    ActuatorDialog(DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range,
        Family family = Family::HomeMatic);

    TimeGrid *grid() const { return m_grid; }
    /// "Eintrag &löschen" on the current row.
    void deleteEntry();
    /// "&Alle löschen", asking first.
    void deleteAll();
    bool heatingShown() const;
    /// FHZ: the address field, the interface list and the shutter running times.
    TFs20AddrInp *addressField() const { return m_fhzAddress; }
    QComboBox *interfaces() const { return m_interface; }
    QList<QSpinBox *> shutterTimes() const;

    void accept() override;

protected:
    void loadPart(TPSObj &obj, TDevice &dev) override;
    void savePart(TPSObj &obj, TDevice &dev) override;
    void lockPart(quint32 bits) override;
    bool checkPart() override;
    bool hasHomeMaticAddress() const override { return m_family == Family::HomeMatic; }

private:
    void cellStored(int row, int column, const QString &oldValue);
    void updateDeleteButton();
    void watchTimeEditor();
    void timeCorrected(int inpID, int value);
    void fillHeatingActors();
    quint16 heatingCode() const;
    bool fhtAddress() const;
    void buildFhzPart();
    void loadShutter(const TPSObj &obj);
    void initialised() override;

    Family m_family;
    TimeGrid *m_grid;
    QPushButton *m_deleteEntry;
    QPushButton *m_deleteAll;
    QGroupBox *m_heating;
    QComboBox *m_heatingActor;
    QSpinBox *m_heatingProfile;
    QComboBox *m_coolingActor;
    QSpinBox *m_coolingProfile;
    QPushButton *m_profiles;

    TFs20AddrInp *m_fhzAddress = nullptr;
    QComboBox *m_interface = nullptr;
    QGroupBox *m_shutter = nullptr;
    QFormLayout *m_shutterForm = nullptr;
    QSpinBox *m_totalTime = nullptr;
    QList<QSpinBox *> m_stateTimes;
    QPushButton *m_setAddress = nullptr;
};
