#pragma once
// Reads an execution code file (docs/ausfuehrungscode.md) into the program the engine runs.
// The file may come from anywhere: every count, number and reference is checked here, so
// the interpreter can trust what it gets (every object number in range, every expression
// leaves exactly one value on its stack, every jump lands inside its program).

#include "core/model/records.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace engine {

struct CodeTypeDef
{
    QString name;
    QStringList states;
};

/// Where a value lives: an object, a local variable of the running object, or a local or
/// system variable of the object `object`.
struct Ref
{
    enum class Kind { Object, Local, Variable };
    Kind kind = Kind::Object;
    int object = -1; // for Local the program's own object
    QString name;
};

struct Element
{
    enum class Kind { Number, Text, Time, Date, Weekday, State, Value, System, Operator, Query };
    enum class Op { Add, Sub, Mul, Div, Neg, Cat, Eq, Ne, Gt, Lt, Ge, Le, Btw, And, Or };
    enum class Ask {
        On,
        Off,
        Open,
        Closed,
        Locked,
        Unlocked,
        Active,
        Switched,
        Duration,
        Stopwatch
    };
    Kind kind = Kind::Number;
    double number = 0; // Number, Time, Weekday, State
    QString text; // Text; the system value's name
    QDate date;
    Ref ref;
    Op op = Op::Add;
    Ask ask = Ask::On;
};
using Expression = QList<Element>;

struct Instruction
{
    enum class Code {
        If,
        Jump,
        Set,
        On,
        Off,
        Toggle,
        Open,
        Close,
        Up,
        Down,
        Lock,
        Unlock,
        State,
        Value,
        Control,
        Like,
        Wait,
        Call,
        Start,
        Wave,
        Run,
        Mail,
        FetchMail,
        NoSend,
        Activate,
        Deactivate,
        Show,
        Hide,
        StartWatch,
        Speak,
        Display,
        ClearDisplay,
        Leave,
        Done
    };
    Code code = Code::Leave;
    int row = 0; // source line, for messages
    Ref ref;
    Ref ref2;
    Expression expr;
    Expression expr2; // speed of WERT, seconds of ANZEIGEN, text of ANZEIGELOESCHEN
    bool hasExpr2 = false;
    int number = -1; // jump target, seconds of EIN/WARTE (-1 none), object of AUFRUFEN/STARTE
};

struct CodeVariable
{
    QString name;
    QString type; // "Zahl", "Zeichen", "Datum", "Uhr", "Zeit" or a type name
    QString start;
};

struct CodeSystemVariable
{
    QString name;
    int typeCode = -1; // >= 0 a type number; -1/-2 number, -3 text, -4/-6 time, -5 date
    QStringList fields;
};

struct CodeTimeRow
{
    QString value;
    int days = 0;
    int start = 0; // seconds since midnight, 90001 sunrise, 90002 sunset
    int seconds = 0;
};

struct CodeObject
{
    QString name;
    QChar art = QLatin1Char(' ');
    QString kind;
    int valCode = 0, hdwTyp = 0, hdwKind = 0, devCode = 0, hdwConfirm = 0;
    int execEvent = 0, execTime = 0;
    double minVal = 0, maxVal = 0, allVal = 0;
    int bitInfos = 0, flags = 0, ordNo = 0, userId = 0;
    int mainObject = -1;
    int startState = -1;
    QString startValue;
    QStringList states;
    QHash<QString, QString> hardware;
    QList<CodeVariable> variables;
    QList<CodeSystemVariable> systemVariables;
    QStringList groups;
    QList<CodeTimeRow> timeRows;
    QList<Instruction> program;
};

struct CodeMacroTime
{
    int days = 0;
    int start = 0;
    int macro = -1;
};

struct CodePresenceRow
{
    int days = 0;
    int from = 0;
    int to = -1;
    int device = -1;
    int value = 0;
    int shortest = 0;
    int longest = -1;
};

struct CodeHeatingProfile
{
    int number = 0; // 1 to 7
    double off = 0; // "AUS": measured minus setpoint at which heating stops
    double on = 0; // "EIN": measured minus setpoint at which heating starts again
};

/// A switching actuator driven from a measured temperature and a setpoint.
struct CodeHeating
{
    bool cooling = false;
    Ref actual; // a number object or a number variable
    Ref setpoint;
    int actuator = -1; // a state object with two states
    int profile = -1; // index into ExecutionProgram::heatingProfiles
};

struct ExecutionProgram
{
    int version = 1;
    QString central;
    QString engineAddress;
    int port = 0;
    QList<CodeTypeDef> types;
    QList<CodeObject> objects;
    QList<CodeMacroTime> macroTimes;
    QList<CodePresenceRow> presence;
    QList<CodeHeatingProfile> heatingProfiles;
    QList<CodeHeating> heating;
    TSunData sun;
    bool hasSun = false; // position given
    QHash<QString, QString> mail;
    QList<std::pair<QString, QString>> settings;
};

/// The program in bytes, or none with a German message in error.
std::optional<ExecutionProgram> ReadExecutionCode(const QByteArray &bytes, QString &error);
/// The same from a file (at most 256 MB).
std::optional<ExecutionProgram> ReadExecutionCodeFile(const QString &path, QString &error);

/// Free text of a field back to its characters; none for a broken "%" escape.
std::optional<QString> DecodeCodeText(QStringView field);

} // namespace engine
