#pragma once
// The dialogs of whole modules that open the channel dialogs on parts of the module: the hubs
// of composite modules (one button per channel range), the I/O module whose channels are
// switched between sensor and actuator, and the multi-I/O module whose channels take one of
// several kinds. Each shows the module name ("Modulname"), stored on OK, and offers the
// address change.

#include "core/hardware/device_channel_rules.h"
#include "ui/hardware/device_dialogs.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
struct TDevice;

class ModulePanelDialog : public QDialog
{
    Q_OBJECT

public:
    ModulePanelDialog(DeviceDialogContext &context, TPSModul &module, const QString &caption);

    TPSModul &module() const { return m_module; }
    /// Takes the module-name field into the module; false (field restored) when the name is
    /// another module's.
    bool storeModuleName();
    void changeAddress();
    void accept() override;

protected:
    QVBoxLayout *body() const { return m_body; }
    /// Runs a channel dialog after storing the module name, and shows the name it left.
    bool openChannels(devrules::HubTarget target, devrules::ChannelRange range);

    DeviceDialogContext &m_ctx;
    TPSModul &m_module;
    QLineEdit *m_moduleName;
    QPushButton *m_changeAddress;

private:
    QVBoxLayout *m_body;
};

class ModuleHubDialog : public ModulePanelDialog
{
    Q_OBJECT

public:
    ModuleHubDialog(DeviceDialogContext &context, TPSModul &module, int editPgm);
    QList<QPushButton *> buttons() const { return m_buttons; }

private:
    QList<QPushButton *> m_buttons;
};

class IoModuleDialog : public ModulePanelDialog
{
    Q_OBJECT

public:
    enum class Kind { SensorActuator, MultiIo };

    IoModuleDialog(DeviceDialogContext &context, TPSModul &module, Kind kind);

    QListWidget *channels() const { return m_list; }
    /// I/O: the selected channel becomes a sensor (true) or an actuator.
    void setSensor(bool sensor);
    /// Multi-I/O: the selected channel takes the kind letter.
    void setKind(QChar kind);
    /// "&Bearbeiten" on the selected channel.
    void editChannel();

private:
    void fillList();
    void showSelected();
    TDevice *selectedDevice() const;

    Kind m_kind;
    QList<TDevice *> m_shown;
    QListWidget *m_list;
    QGroupBox *m_kindBox;
    QRadioButton *m_sensor = nullptr;
    QRadioButton *m_actuator = nullptr;
    QComboBox *m_kinds = nullptr;
    bool m_filling = false;
};

/// The text of a multi-I/O kind letter ("O" "Digitalausgang" ...); empty for none.
QString MultiIoKindName(QChar kind);
