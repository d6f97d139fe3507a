#pragma once
// The rules of the statement dialogs: which face, actions and values an object offers, how a
// dialog's choices become a statement text and how an old line is taken apart again. The
// dialogs only show what these functions decide.

#include <QString>
#include <QStringList>

class Project;
struct TPSObj;

enum class FileMode { Audio, Program };

enum class MacroSelectMode { Call, Start, Choose, DeviceTime, NoSend };

/// A statement text, or why there is none.
struct BuiltStatement
{
    QString text;
    /// The chosen action needs a value that is missing; text is empty then.
    bool incomplete = false;
};

// ---- object action --------------------------------------------------------------------

enum class ActionFace {
    Action, // name, action list and the action's value controls
    Set, // name, "setzen auf" and a value list
    Text, // name, "setzen auf" and a multi-line text
};

struct ObjectActionForm
{
    ActionFace face = ActionFace::Action;
    /// Action texts in list order, each with its leading blank (" einschalten").
    QStringList actions;
    /// Index of the first action that needs a value; -1 when none does.
    int firstValueAction = -1;
    /// The set face's value list: states in double quotes, numbers, "Meldung n".
    QStringList values;
    /// Whether the set face's value may also be typed (numbers without a fixed list).
    bool valueTyped = false;
    /// The states in double quotes, offered for " fahren auf".
    QStringList states;
    /// The objects offered for " gleich wie ".
    QStringList sameAsObjects;
    /// Whether " einschalten" offers a duration.
    bool durationOffered = false;
    /// The set face's value is the chosen entry's position (message numbers).
    bool valueByPosition = false;
    /// A number with a speed (dimmers): the speed may be given as well.
    bool speedOffered = false;
    /// A German hint when the object offers nothing to choose.
    QString hint;
};

/// What the object action dialog shows for obj inside parentObj's program.
ObjectActionForm ObjectActionFormOf(
    const Project &project, const TPSObj &parentObj, const TPSObj &obj);

/// The values offered for an action of the action face (states, objects); empty when the
/// action takes none.
QStringList ActionValues(const ObjectActionForm &form, const QString &action);
/// Whether the action needs a value (it stands at or after the first such action).
bool ActionNeedsValue(const ObjectActionForm &form, const QString &action);
/// Whether the action offers the duration input.
bool ActionOffersDuration(const ObjectActionForm &form, const QString &action);

struct ObjectActionChoice
{
    /// The name the object was chosen by; art N objects are written under it.
    QString shownName;
    QString action; // one of form.actions; unused by the set face
    QString duration; // "hh:mm:ss", blanks or empty for none
    QString value; // a list entry or a typed value
    QStringList textLines; // the text of a text object
    QString speed; // dimmers only; empty for none

    bool operator==(const ObjectActionChoice &) const = default;
};

BuiltStatement BuildObjectAction(
    const TPSObj &obj, const ObjectActionForm &form, const ObjectActionChoice &choice);
/// The choices an old statement line stands for; shownName is used when the line does not
/// name the object itself.
ObjectActionChoice ReadObjectAction(
    const TPSObj &obj, const ObjectActionForm &form, const QString &line, const QString &shownName);

// ---- wait -----------------------------------------------------------------------------

/// "warte" and the duration; empty for an empty or zero duration.
QString BuildWaitStatement(const QString &duration);
/// The duration "hh:mm:ss" of an old "warte" line.
QString ReadWaitStatement(const QString &line);

// ---- file -----------------------------------------------------------------------------

struct FileForm
{
    QString caption;
    QString prompt;
    QStringList filters; // name filters of the file chooser, first one selected
    QString defaultSuffix;
};

FileForm FileFormOf(FileMode mode);
/// The folder the file chooser opens in: that of the typed path, else the project folder.
QString FileStartFolder(const Project &project, FileMode mode, const QString &typedPath);
QString BuildFileStatement(FileMode mode, const QString &path);
/// The path of an old line of the mode; empty when the line is of another form.
QString ReadFileStatement(FileMode mode, const QString &line);

// ---- macro selection ------------------------------------------------------------------

struct MacroSelectForm
{
    QString caption;
    QString prompt; // lines joined by "\n"
    QStringList names; // in object-list order
};

/// The prompt shown instead of an empty list.
QString NoMacroPrompt();
MacroSelectForm MacroSelectFormOf(
    const Project &project, MacroSelectMode mode, const QString &leaveOut);
/// The result for a chosen name; empty when nothing is chosen.
QString BuildMacroSelection(MacroSelectMode mode, const QString &name);
/// The name an old text of the mode stands for.
QString ReadMacroSelection(MacroSelectMode mode, const QString &oldLine);

// ---- e-mail ---------------------------------------------------------------------------

inline constexpr int kMailTextLength = 950;

struct MailChoice
{
    QString address;
    QStringList lines;

    bool operator==(const MailChoice &) const = default;
};

/// False when the address has no "@" or no ".".
bool MailAddressPlausible(const QString &address);
QString BuildMailStatement(const MailChoice &choice);
MailChoice ReadMailStatement(const QString &line);
