#pragma once
// Rules of the object definition dialog that need no window: what a kind change does to the
// object, fixed start values, the execution interval and event bits, the input options,
// splitting an object's program into held automatic lines and manual text and joining them
// again, local variables, and where a compiler fault lies in the program text.

#include "core/model/def_start.h"

#include <QChar>
#include <QString>
#include <QStringList>

class Project;
struct TPSObj;

namespace objdef {

// ExecEvent bits of the three execution boxes.
inline constexpr quint16 kExecOnReceive = 1;
inline constexpr quint16 kExecOnChange = 2;
inline constexpr quint16 kExecOnInput = 4;

// BitInfos bits of the input options and of a push button's reset time.
inline constexpr qint32 kResetTimeBit = 1;
inline constexpr qint32 kNoInputBit = 1 << 8;
inline constexpr qint32 kNoWebInputBit = 1 << 9;

/// The kinds the kind list offers: every kind of KindList and the built-in ones, sorted.
QStringList KindChoices(const Project &project);

/// The execution interval entries, the empty one first.
const QStringList &IntervalEntries();
/// ExecTime of an interval entry; 0 for an index out of range.
quint16 IntervalValue(int index);
/// The entry an ExecTime selects (3 counts as four times a second); other values the empty one.
int IntervalIndex(quint16 execTime);

/// "Eingabeoptionen": 0 depends on the kind, 1 no input, 2 no input from the web.
const QStringList &InputOptionEntries();
int InputOptionIndex(qint32 bitInfos);
qint32 WithInputOption(qint32 bitInfos, int index);

/// Push buttons carry a reset time in the special field.
bool IsPushButton(const TPSObj &obj);

/// What evaluating a kind means for the window; the object itself is changed in place.
struct KindEvaluation
{
    bool setsStart = false; // the kind gives the start value below
    QString start;
    bool stateList = false; // art U: the start value is one of states
    QStringList states;
    bool tickExecOnInput = false; // "Knopf"
    bool receiveDisabled = false; // "Regenmenge"
    enum class Special { None, ResetTime, ButtonAction } special = Special::None;
    QString specialText; // reset time or the button's action, as first shown
};

/// Evaluates kind for obj: art, kind, state lists and value code are written to obj at once;
/// pickedByUser takes the state lists from the kind's definition (otherwise obj keeps its
/// own) and applies the kind defaults.
KindEvaluation EvaluateKind(
    TPSObj &obj, const Project &project, const QString &kind, bool pickedByUser);

/// The start value some value codes fix when the dialog opens.
struct FixedStart
{
    bool locked = false; // the field cannot be changed
    bool replaces = false; // value replaces the start value
    QString value;
};
FixedStart FixedStartValue(const TPSObj &obj);

/// The kind list is locked for thermostats bound to a thermostat channel.
bool KindLockedByDevice(const TPSObj &obj);

/// An object's program as the program page shows it.
struct ProgramPage
{
    QStringList held; // menu, generated and section lines, stored form, in order
    QStringList automatic; // the held lines without their markers, section markers left out
    QStringList manual; // manual lines as text, "§" back to U+0017
    bool hasSections = false; // range sections: the menu editor cannot open
};
ProgramPage SplitProgram(const QStringList &anwList);
/// The statement list of held lines followed by the manual text lines, trailing blanks cut.
QStringList JoinProgram(const QStringList &held, const QStringList &manual);
/// The automatic statements become the first manual lines; nothing is held any more.
void ConvertToManual(ProgramPage &page);

/// "&Objekte/Variablen": used objects, their system variables, every object's local ones.
QStringList InsertableNames(const Project &project);

/// Types a local variable may have.
QStringList VariableTypes(const Project &project);
/// The states offered as start value of a variable of type; empty for plain value types.
QStringList VariableStates(const Project &project, const QString &type);

struct VariableRow
{
    QString name;
    QString type;
    QString start;
};
QList<VariableRow> VariableRows(const QStringList &varList);
/// Index of the first named row without type, -1 when every row is complete.
int IncompleteVariable(const QList<VariableRow> &rows);
/// VarList from the named rows; a row "Zeittabelle" adds its system variable instead.
QStringList BuildVarList(const QList<VariableRow> &rows, QString &sysVars);

/// The message of a compiler result code ("" for none).
QString CompilerMessage(const TDefStart &start);
/// The 0-based line of the program text a fault lies on, -1 when outside. Code 2 counts
/// lines from 1; other codes give a character position in the text joined with CR LF.
int FaultLine(const QStringList &programLines, const TDefStart &start);

/// Where the program editor's search finds what in text, looking from `from` at most 65535
/// characters ahead; -1 without a hit.
qsizetype FindInText(
    const QString &text, const QString &what, qsizetype from, bool wholeWord, bool matchCase);
/// Replaces every hit from the start, each search going on after the text just put in;
/// the number of replacements.
int ReplaceAllInText(
    QString &text, const QString &what, const QString &with, bool wholeWord, bool matchCase);

/// The stored name of a typed name: blanks become "_".
QString StoredName(const QString &typed);
/// A new name is refused when another object has it, unless it is the old one in other case.
bool NameIsTaken(const Project &project, const TPSObj *self, const QString &typed);

} // namespace objdef
