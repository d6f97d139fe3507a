#pragma once
// The frame every channel dialog of a module shares: picture, module name and type, the
// channel selector over the dialog's channel range, the bound object's name, description and
// note, the channel's location and address, the object dialog's pages and the address change.
// A channel is saved into the live project when the selector moves and on OK. Subclasses add
// their own part (time table, key table, value ranges) through the load and save hooks.

#include "core/hardware/device_channel_rules.h"
#include "ui/hardware/device_dialogs.h"
#include "ui/hardware/teach_in_wait.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QVBoxLayout;
class TExtInpEdt;
struct TDevice;
struct TPSObj;

/// Permission bits of the security levels.
namespace permission {
constexpr quint32 Address = 0x3; // bits 0 and 1: address, names, note, location, teach-in
constexpr quint32 Description = 1u << 2;
constexpr quint32 Macros = 1u << 4; // object name, macro buttons, key and range tables
constexpr quint32 RangeMacro = 1u << 5;
constexpr quint32 TimeTable = 1u << 7;
} // namespace permission

/// "Adresse ä&ndern": asks, takes the new module address and moves every channel to it; false
/// when the user said no or entered nothing.
bool AskAndChangeModuleAddress(DeviceDialogContext &context, TPSModul &module, QWidget *parent);

class ChannelDialog : public QDialog
{
    Q_OBJECT

public:
    /// range -1/-1 shows every channel of module.
    ChannelDialog(DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range,
        const QString &caption);

    /// Shows the module and loads the first channel of the range; mode 1 makes the module
    /// name and the object name read-only. Call once the subclass has built its part.
    void Init(int mode = 0);

    int channelCount() const;
    /// The channel shown, 1-based within the range.
    int channel() const;
    /// Moves the selector as the user does: false (and the old channel kept) when the object
    /// name is refused.
    bool selectChannel(int number);
    TPSObj *currentObject() const;
    TDevice *currentDevice() const;
    TPSModul &module() const { return m_module; }
    bool showsWholeModule() const { return m_range.first < 0; }
    QString statusText() const;

    /// The object-name check run on leaving the field and before a channel change.
    bool checkObjectName();
    /// The module-name field left: a free name is taken, a taken one refused.
    void moduleNameLeft();
    /// "Adresse ä&ndern".
    void changeAddress();
    /// Saves the shown channel into the project.
    void saveChannel();
    /// Loads the shown channel again from the project.
    void loadChannel();

    void accept() override;
    void done(int result) override;

    /// The teach-in buttons of the dialog; disabled without a library to listen to.
    QList<QPushButton *> teachInButtons() const { return m_teachButtons; }

protected:
    /// Called at the end of Init.
    virtual void initialised();
    /// A teach-in button that runs procedure with the dialog's teach-in context.
    QPushButton *addTeachInButton(const QString &caption, const QString &name,
        std::function<void(TeachInContext &)> procedure);
    bool canTeachIn() const;
    virtual void loadPart(TPSObj &obj, TDevice &dev);
    virtual void savePart(TPSObj &obj, TDevice &dev);
    /// Checks the subclass's fields before the channel is saved; false keeps the channel.
    virtual bool checkPart();
    /// Locks the subclass's controls by the permission bits.
    virtual void lockPart(quint32 bits);
    /// Whether the address field and "Adresse ä&ndern" belong to this dialog (the HomeMatic
    /// ones); FHZ dialogs show their own address field.
    virtual bool hasHomeMaticAddress() const { return true; }
    /// After "Adresse ä&ndern" moved every channel.
    virtual void addressChanged();

    /// Where the subclass puts its part, below the common fields.
    QVBoxLayout *body() const { return m_body; }
    void showStatus(const QString &text);
    /// Puts field in place of the common address field (the FHZ dialogs' own notations).
    void useAddressWidget(QWidget *field);
    /// Opens the object dialog on obj at a page (1 general, 2 program, 4 visualisation) and
    /// takes its edit.
    bool editObject(TPSObj &obj, int page);
    /// Renames obj (key, channel and every reference) to name as typed.
    void renameObject(TPSObj &obj, const QString &name);
    bool renameModule(const QString &name);
    TDevice *deviceAt(int number) const;

    DeviceDialogContext &m_ctx;
    TPSModul &m_module;
    devrules::ChannelRange m_range;
    int m_mode = 0;
    int m_previous = -1;
    QString m_rememberedName;
    QString m_rememberedModule;
    bool m_addressWarned = false;
    bool m_moduleField = true;
    bool m_loading = false;

    QLabel *m_picture;
    QLabel *m_head;
    QLabel *m_type;
    QLabel *m_moduleLabel;
    QLineEdit *m_moduleName;
    QSpinBox *m_channel;
    QLabel *m_channelOf;
    TExtInpEdt *m_objectName;
    QLineEdit *m_description;
    QLineEdit *m_location;
    QLineEdit *m_address;
    QHBoxLayout *m_addressRow;
    QPushButton *m_changeAddress;
    QPlainTextEdit *m_note;
    QPushButton *m_visuButton;
    QPushButton *m_macroButton;
    QVBoxLayout *m_body;
    QStatusBar *m_status;
    QPushButton *m_ok = nullptr;
    QList<QPushButton *> m_teachButtons;
    bool m_taught = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
