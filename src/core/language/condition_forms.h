#pragma once
// Rules of the condition dialog: which operands a project offers, what each operand lets the
// user choose, how two comparisons and a join word become the text "wenn ... dann" and how
// such a line is taken apart again. Plain values only: the dialog shows what these decide.

#include <QDate>
#include <QString>
#include <QStringList>

class Project;
struct TPSObj;

namespace cond {

/// How the value of a comparison is entered, decided by its operand.
enum class ValueRule {
    None, // no operand
    Switch, // two-state object: "eingeschaltet"/"ausgeschaltet", or a state or object
    Contact, // door, window, shutter: " geöffnet "/" geschlossen ", or a state or object
    State, // other object of art U: states, other objects or typed text
    Variable, // any other object: typed text
    Component, // a room thermostat's "Name.Temperatur"/"Name.Solltemperatur"
    Day, // "Tag": a week day
    Time, // "Uhrzeit", "Schaltdauer", "Schaltdauer(name)": the time field
    Date, // "Datum": the date field
};

/// The value input a comparison shows; at most one at a time.
enum class ValueField { None, List, Time, Date };

/// What an entry of the operand list stands for.
struct OperandInfo
{
    ValueRule rule = ValueRule::None;
    const TPSObj *object = nullptr; // the object, for a component the thermostat
    QString component; // "Temperatur" or "Solltemperatur" for a component operand
};

QString TimeOperand(); // "Uhrzeit"
QString DayOperand(); // "Tag"
QString DateOperand(); // "Datum"
QString SwitchTimeOperand(); // "Schaltdauer"
/// "Schaltdauer(name)" for a device picked for a switching-time comparison.
QString SwitchTimeOperand(const QString &device);

/// The components of a room thermostat that can be compared.
const QStringList &ThermostatComponents();

/// The operand list: an empty entry, the used objects that may stand in a condition, the
/// components of room thermostats and the four object-less operands, sorted by name.
QStringList OperandList(const Project &project);
/// Puts operand into the sorted list unless it is there (ignoring case); returns its index.
qsizetype InsertOperand(QStringList &operands, const QString &operand);
/// Index of the list entry that stands for the operand as written in a line (blanks of names
/// written as "_", case ignored), or -1.
qsizetype FindOperand(const QStringList &operands, const QString &written);

OperandInfo DescribeOperand(const Project &project, const QString &operand);

/// The operators of a rule in list order; empty for None.
QStringList OperatorList(ValueRule rule);
/// The value input shown for a rule and the chosen operator's index in its list (-1: none).
ValueField FieldOf(ValueRule rule, qsizetype operatorIndex);
/// Whether the value list also takes typed text.
bool ValueTyped(ValueRule rule);
/// The value list: states in double quotes, then the other used objects of the same art;
/// the week days for "Tag"; the thermostat and the same component of the others.
QStringList ValueList(const Project &project, const OperandInfo &operand);

/// Whether a typed value of the operand must be a whole number from 0 to its maxVal.
bool NumberChecked(const OperandInfo &operand);
/// False when the operand's number check refuses text (an empty text is not checked).
bool NumberAccepted(const OperandInfo &operand, const QString &text);

/// The date of a date value as written in a line ("dd.MM.yyyy"), and read back (the forms
/// the compiler reads); an invalid date when text is none.
QString DateText(const QDate &date);
QDate ParseDate(const QString &text);

/// One comparison as the dialog holds it. operand and op are entries of their lists; value
/// is the value field's text, time the time field's ("hh:mm:ss", "SA", "SU" or empty).
struct Comparison
{
    QString operand;
    QString op;
    QString value;
    QString time;
    QDate date;

    bool operator==(const Comparison &) const = default;
};

struct Condition
{
    Comparison first;
    QString join; // "", "und" or "oder"
    Comparison second;

    bool operator==(const Condition &) const = default;
};

/// The join words in list order, the empty one first.
QStringList JoinWords();

/// The text "wenn ... dann" of the condition; empty when it is incomplete.
QString BuildConditionLine(const Project &project, const Condition &condition);

/// Takes a condition line apart. operands is the dialog's operand list: an operand missing
/// from it leaves its comparison empty; switching-time operands are taken as they stand.
Condition ParseConditionLine(
    const Project &project, const QStringList &operands, const QString &line);
Condition ParseConditionLine(const Project &project, const QString &line);

/// Texts the dialog shows.
QString IncompleteQuestion();
QString NumberRangeMessage();
QString TimeCorrectedMessage();

} // namespace cond
