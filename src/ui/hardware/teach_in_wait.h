#pragma once
// The teach-in procedures of the device dialogs, one function per button. Each shows the wait
// window ("Meldung", "Abbruch") over the dialog, disables the dialog's OK and teach-in buttons,
// feeds the events of the shared event text to the procedure's rules (core/hardware/teach_in.h)
// and carries out what they decide, until the procedure ends or the user cancels. A cancelled
// teach-in changes nothing that was not stored before.

#include "core/hardware/teach_in.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CentralConnection;
class ComEventText;
class ComLibrary;
class ProgramRegistry;
class Project;
class Prompter;
class QAbstractButton;
class QWidget;

struct TeachInContext
{
    Project &project; ///< settings (EinstData) and the FHZ interface list
    ComLibrary &library;
    ComEventText &events;
    CentralConnection &connection;
    Prompter &prompter;
    QWidget *dialog = nullptr; ///< the wait window is placed over it
    QList<QWidget *> buttons; ///< OK and the teach-in buttons: disabled while waiting
    std::function<void(const QString &)> status; ///< the dialog's status bar; may be empty
    const ProgramRegistry *registry = nullptr; ///< bridges started for FHZ procedures; may be null
};

enum class TeachInResult {
    Done, ///< the procedure ended by itself (with or without a new address)
    Cancelled, ///< "Abbruch"
    Failed, ///< no connection; the message was shown
};

/// The rows of a key table as the procedures see them; addresses in the form the table shows.
struct TeachInRows
{
    std::function<int()> count;
    std::function<int()> current; ///< -1 when no row is selected
    std::function<void(int)> setCurrent;
    std::function<QString(int)> address;
    std::function<void(int, const QString &)> setAddress;
};

/// HomeMatic push-button sensor, "Adresse &empfangen": connects to the central when not yet
/// connected and stores the address of the pressed key in the current row.
TeachInResult HmReceiveAddressTeachIn(TeachInContext &context, const TeachInRows &rows);

/// HomeMatic push-button sensor, "&Taste registrieren": registers the key at address with the
/// central and waits for its press.
TeachInResult HmRegisterKeyTeachIn(TeachInContext &context, const QString &address);

/// HomeMatic push-button sensor, "M&odul registrieren": registers the key of every channel.
TeachInResult HmRegisterModuleTeachIn(TeachInContext &context, const QStringList &addresses);

/// FS20 push-button sensor, "Adresse &empfangen": starts and connects the bridges the project
/// needs, then fills the rows from the current one on. assignment is the shown key assignment
/// (nullptr when it is hidden: then it counts as automatic and is never changed).
TeachInResult Fs20ReceiveAddressTeachIn(TeachInContext &context, const TeachInRows &rows,
    std::function<teachin::KeyAssignment()> assignment,
    std::function<void(teachin::KeyAssignment)> setAssignment);

/// FHZ measuring sensor, "&Adresse empfangen" for module modId: the address field is read and
/// written through fieldAddress / setFieldAddress; setIData takes the channel device's new
/// IData value of ES and EM sensors.
TeachInResult FhzSensorReceiveAddressTeachIn(TeachInContext &context, int modId,
    std::function<QString()> fieldAddress, std::function<void(const QString &)> setFieldAddress,
    std::function<void(int)> setIData);

/// FS20 actuator, "Adresse einstellen": sends the address shownAddress ("1234 1234 - 1234") to
/// the actuator through the FHZ interface named interfaceName (empty: none chosen). button is
/// disabled meanwhile.
TeachInResult Fs20SetActuatorAddress(TeachInContext &context, const QString &interfaceName,
    const QString &shownAddress, QAbstractButton *button);

/// What a device dialog does when it closes: unregisters from the bridges the FHZ procedures
/// connected to and from the central when it is marked connected.
void EndTeachInConnections(TeachInContext &context);

/// The message that opening the FS20 actuator dialog shows when the project has no FHZ
/// interface at all.
QString noFhzInterfaceText();
