#pragma once
// The device dialogs of the modules: one entry that looks up a module's catalogue type and
// opens the dialog its EditPgm names. The dialogs work on the live project; the caller wraps
// the call in a RecordedEdit (commit on true, rollback on false).

#include <QtGlobal>

#include <memory>

class CentralConnection;
class ComEventText;
class ComLibrary;
class ModuleCatalogue;
class Project;
class ProgramRegistry;
class ProjectDocument;
class Prompter;
class QDialog;
class QWidget;
class StatementDialogs;
class TextAsker;
struct TPSModul;

/// What the device dialogs need from their caller.
struct DeviceDialogContext
{
    Project &project;
    const ModuleCatalogue &catalogue;
    Prompter &prompter;
    QWidget *parent = nullptr;
    ComLibrary *com = nullptr;
    ComEventText *events = nullptr;
    /// The connection teach-ins sign on with; without library, events and connection the
    /// teach-in buttons are disabled.
    CentralConnection *connection = nullptr;
    const ProgramRegistry *registry = nullptr;
    /// Bits of the current security level that lock controls; 0 allows everything.
    quint32 permissions = 0;
    /// The macro editor's statement dialogs; the real ones when null.
    StatementDialogs *statementDialogs = nullptr;
    /// Where the input dialogs ask; the input window when null.
    TextAsker *asker = nullptr;
    /// "Profile verwalten" stores the heating profiles through it; the button is disabled
    /// without one.
    ProjectDocument *document = nullptr;
};

/// Opens the dialog of module's type modally. False when the type has no dialog or the user
/// left it without OK (changes made at channel changes stay in the project then).
bool EditModuleDevices(DeviceDialogContext &context, TPSModul &module);

/// The dialog EditModuleDevices shows, loaded but not shown; null when the type has none.
std::unique_ptr<QDialog> CreateModuleDialog(DeviceDialogContext &context, TPSModul &module);
