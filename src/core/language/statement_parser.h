#pragma once
// The parser of one statement line of an object program, shared by the compiler and its
// fuzz target. It knows the grammar only (docs/sprache.md); whether names exist and types
// fit is judged by the program compiler. Every input gives either a statement or an error
// with its listing code and the faulty expression, never an exception or a crash.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace stmtlang {

// Listing codes of the compiler. The workstation maps them to German descriptions.
enum Code : int {
    kOk = 0,
    kMissingQuote = 100, // "Fehlendes Hochkomma"
    kUnknownName = 201, // "Objektname nicht gefunden"
    kWrongType = 209, // "Falscher Objekttyp"
    kMissingComma = 216, // "Komma erwartet"
    kBadExpression = 220, // "Fehler in Ausdruck"
    kMissingOperator = 221, // "Fehlender Operator in Ausdruck"
    kMissingParen = 222, // "Klammer zu fehlt"
    kOpenParenExpected = 225, // "offene Klammer erwartet"
    kCloseParenExpected = 227, // "Schliessende Klammer erwartet"
    kConstantNotAllowed = 230, // "Konstante ist hier unzulässig"
    kUnexpected = 240, // "Unerwarteter Ausdruck"
    kEndIfMissing = 250, // block still open at the end of the program
    kEndIfWithoutIf = 251, // "endewenn" without open block
    kThenMissing = 252, // "wenn" line ends without "dann"
    kBadComparison = 256, // "fehlerhafter Vergleichsoperator"
    kBlockEndWithoutIf = 261, // "wenn-Block-Ende" without open block
    kElseWithoutIf = 262, // "sonst" without open block
    kRangeThenMissing = 263, // generated "WENN ... ZWISCHEN" line without "DANN"
    kThenExpected = 264, // something else stands where "dann" belongs
    kSecondElse = 265, // a second "sonst" in one block
    kRangeEndWithoutIf = 266, // generated "ENDEWENN" without open block
    kTooLarge = 999, // "Zuwenig Speicher": nesting or size beyond the limits
};

enum class Op {
    None,
    Add,
    Sub,
    Mul,
    Div,
    Neg,
    And,
    Or,
    Eq,
    Ne,
    Gt,
    Lt,
    Le,
    Ge,
};

struct Expr
{
    enum class Kind {
        Number, // number
        Text, // text in double quotes, without them
        Time, // bare time hh:mm[:ss]; seconds in number
        Name, // object, local variable or system value
        Member, // name "." member: a system or local variable of another object
        Unary, // op Neg on args[0]
        Binary, // op on args[0], args[1]
        Compare, // op on args[0], args[1]
        Between, // args[0] "zwischen" args[1] "und" args[2]
        StateTest, // args[0] followed by the state word in name
        Call, // value function name (aktiviert, geschaltet, Schaltdauer, Stoppzeit)
    };
    Kind kind = Kind::Number;
    Op op = Op::None;
    QString name; // Name, Member (the object part), StateTest word, Call function
    QString member; // Member: the variable part
    QString text; // Text
    double number = 0;
    qsizetype pos = 0; // where the expression stands in the statement text
    qsizetype end = 0;
    bool parenthesized = false;
    std::vector<std::unique_ptr<Expr>> args;
};

struct Statement
{
    enum class Kind {
        Empty,
        If,
        Else,
        EndIf,
        Assign, // target := value
        Action, // target action [value] [duration] [speed]
        Wait, // duration
        CallMacro, // target: "Makro aufrufen" and Aufrufen(...)
        StartMacro, // target: "Makro starten" and Starte(...)
        PlayWave, // value
        StartProgram, // value
        SendMail, // value
        FetchMail,
        NoSend, // target
        Function, // action: the statement function; target or value, value2
        Leave, // "verlassen"
        Done, // "erledigt"
    };
    enum class EndWord { Manual, Menu, Generated };

    Kind kind = Kind::Empty;
    EndWord endWord = EndWord::Manual; // which word closed the block (EndIf)
    QString action; // canonical action or function word, in lower case
    std::unique_ptr<Expr> target;
    std::unique_ptr<Expr> value;
    std::unique_ptr<Expr> value2;
    int seconds = -1; // duration of "warte" and "einschalten für"; -1 when none
};

struct ParseResult
{
    Statement statement; // on an error its kind is still set when the line's form is known
    int code = kOk;
    QString exp; // the faulty expression as written
};

/// True when a text is the name of an object or variable; lets names carry "-" or ".".
using NameCheck = std::function<bool(const QString &name)>;

/// Parses one statement line. generated marks lines of range sections, whose missing
/// "DANN" is reported with its own code. known may be empty.
ParseResult ParseStatement(const QString &line, const NameCheck &known, bool generated = false);

/// The line without its comment ("//" outside double quotes and what follows).
QString StripComment(const QString &line);

/// Words of the language that cannot stand where a name is expected.
bool IsReservedWord(const QString &word);

} // namespace stmtlang
