#include "core/language/program_compiler.h"

#include "core/language/execution_code.h"
#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/language/statement_parser.h"
#include "core/model/fields.h"
#include "core/model/project.h"
#include "core/model/state_strings.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <array>
#include <cmath>
#include <optional>

using namespace stmtlang;

namespace {

constexpr int kMaxBlockDepth = 32;
constexpr int kMaxInstructions = 65535;

enum class VType { Number, Text, Time, Date, Weekday, State, Bool, Any, None };

struct TypeInfo
{
    VType type = VType::Any;
    QStringList states; // State: the state names in order
};

bool sameType(const TypeInfo &a, const TypeInfo &b)
{
    return a.type == b.type && (a.type != VType::State || a.states == b.states);
}

QString enc(const QString &text)
{
    return execcode::encodeText(text);
}
QString num(double v)
{
    return execcode::formatNumber(v);
}

QStringList statesOf(const QString &typInfo)
{
    QStringList states;
    for (int n = 1;; ++n) {
        const QString s = fields::keyed(typInfo, QString::number(n) + QLatin1String("Z:"));
        if (s.isNull())
            break;
        states << s;
    }
    return states;
}

bool parseNumber(QString text, double &value)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && !text.isEmpty();
}

// A time of day "h:m[:s]" as seconds, or a sun word's code.
bool timeCode(const QString &text, int &code)
{
    if (text == QLatin1String("Sonnenaufgang")) {
        code = 90001;
        return true;
    }
    if (text == QLatin1String("Sonnenuntergang")) {
        code = 90002;
        return true;
    }
    return ParseTimeOfDay(text, code);
}

bool parseDate(const QString &text, QDate &date)
{
    const QString t = text.trimmed();
    for (const char *format : { "d.M.yyyy", "d.M.yy" }) {
        date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid()) {
            if (QLatin1String(format) == QLatin1String("d.M.yy") && date.year() < 2000)
                date = date.addYears(100);
            return true;
        }
    }
    return false;
}

struct Var
{
    QString name;
    QString typeName;
    QString start;
    TypeInfo t;
    bool known = true;
};

struct Value
{
    TypeInfo t;
    QString rpn;
    const Expr *literal = nullptr; // a bare constant, coerced by its context
    QString ref; // a plain name of an object or variable: "O:3", "L:x", "V:3:x"
    int object = -1; // a plain object name: its number
};

struct SystemValue
{
    const char16_t *word;
    VType type;
};

const SystemValue kSystemValues[] = {
    { u"UHRZEIT", VType::Time },
    { u"SONNENAUFGANG", VType::Time },
    { u"SONNENUNTERGANG", VType::Time },
    { u"DATUM", VType::Date },
    { u"TAG", VType::Weekday },
    { u"MONATSTAG", VType::Number },
    { u"MONAT", VType::Number },
    { u"JAHR", VType::Number },
    { u"STUNDE", VType::Number },
    { u"MINUTE", VType::Number },
    { u"SEKUNDE", VType::Number },
};

const char *opName(Op op)
{
    switch (op) {
    case Op::Add:
        return "ADD";
    case Op::Sub:
        return "SUB";
    case Op::Mul:
        return "MUL";
    case Op::Div:
        return "DIV";
    case Op::Neg:
        return "NEG";
    case Op::And:
        return "AND";
    case Op::Or:
        return "OR";
    case Op::Eq:
        return "EQ";
    case Op::Ne:
        return "NE";
    case Op::Gt:
        return "GT";
    case Op::Lt:
        return "LT";
    case Op::Le:
        return "LE";
    case Op::Ge:
        return "GE";
    case Op::None:
        break;
    }
    return "";
}

struct Instr
{
    int line = 0;
    QStringList fields;
};

class Compiler
{
public:
    Compiler(const Project &project, const CompilerSections &sections)
        : m_p(project)
        , m_s(sections)
    {
    }

    CompileOutput run()
    {
        loadTypes();
        loadVariables();
        QStringList programs;
        for (qsizetype i = 0; i < m_p.ObjList.count(); ++i)
            compileProgram(int(i), programs);
        checkTimeTables();
        QStringList macroTimes = compileMacroTimes();
        QStringList presence = compilePresence();
        QStringList settings = compileProjectSettings();
        Heating heating = compileHeating();
        m_out.objects = int(m_p.ObjList.count());
        if (m_out.errors.isEmpty())
            writeCode(programs, macroTimes, presence, heating, settings);
        return std::move(m_out);
    }

private:
    // --- types and variables ---

    void loadTypes()
    {
        if (!m_s.typeDefs.isEmpty()) {
            for (const QString &line : m_s.typeDefs)
                addType(fields::field(line, 1), statesOf(line));
        } else {
            for (const auto &e : m_p.TypDefList)
                addType(e.key, statesOf(e.rec->s));
        }
    }
    void addType(const QString &kind, const QStringList &states)
    {
        m_typeIndex.insert(kind.toUpper(), int(m_types.size()));
        m_types.append({ kind, states });
    }

    TypeInfo typeOfName(const QString &typeName, bool &known) const
    {
        known = true;
        if (typeName == QLatin1String("Zahl"))
            return { VType::Number, {} };
        if (typeName == QLatin1String("Zeichen"))
            return { VType::Text, {} };
        if (typeName == QLatin1String("Datum"))
            return { VType::Date, {} };
        if (typeName == QLatin1String("Uhr") || typeName == QLatin1String("Zeit"))
            return { VType::Time, {} };
        const int t = m_typeIndex.value(typeName.toUpper(), -1);
        if (t >= 0)
            return { VType::State, m_types[t].states };
        known = false;
        return { VType::Any, {} };
    }

    // System variables carry a type code in their second field, as local variables do in
    // the project file: 0 and above a type definition, -1/-2 number, -3 text, -4/-6 time,
    // -5 date. Other codes leave the type open.
    TypeInfo typeOfSysVarCode(int code) const
    {
        if (code >= 0)
            return code < m_types.size() ? TypeInfo { VType::State, m_types[code].states }
                                         : TypeInfo { VType::Any, {} };
        switch (code) {
        case -1:
        case -2:
            return { VType::Number, {} };
        case -3:
            return { VType::Text, {} };
        case -4:
        case -6:
            return { VType::Time, {} };
        case -5:
            return { VType::Date, {} };
        default:
            return { VType::Any, {} };
        }
    }

    // Objects are named over and over; their state lists are taken apart once.
    const TypeInfo &typeOfObject(int index)
    {
        if (m_objectTypes.empty())
            m_objectTypes.resize(size_t(m_p.ObjList.count()));
        std::optional<TypeInfo> &t = m_objectTypes[size_t(index)];
        if (!t)
            t = objectType(*m_p.ObjList.at(index));
        return *t;
    }

    static TypeInfo objectType(const TPSObj &o)
    {
        switch (o.ObjArt.unicode()) {
        case 'U':
            return { VType::State, statesOf(o.TypInfo) };
        case 'N':
            return { VType::Number, {} };
        case 'S':
            return { VType::Text, {} };
        case 'B':
        case 'M':
            return { VType::None, {} };
        default:
            return { VType::Any, {} };
        }
    }

    void loadVariables()
    {
        const qsizetype n = m_p.ObjList.count();
        m_vars.resize(size_t(n));
        m_varIndex.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            const TPSObj &o = *m_p.ObjList.at(i);
            for (const QString &line : o.VarList) {
                Var v;
                v.name = fields::field(line, 1).trimmed();
                if (v.name.isEmpty())
                    continue;
                v.typeName = fields::field(line, 2).trimmed();
                v.start = fields::field(line, 3);
                v.t = typeOfName(v.typeName, v.known);
                if (!v.known) {
                    error(kWrongType, o, -1, line, v.typeName, false);
                } else if (!v.start.trimmed().isEmpty() && !validStart(v)) {
                    error(kConstantNotAllowed, o, -1, line, v.start, false);
                }
                m_varIndex[size_t(i)].insert(v.name.toUpper(), int(m_vars[size_t(i)].size()));
                m_vars[size_t(i)].append(v);
            }
        }
    }

    static bool validStart(const Var &v)
    {
        double d;
        int s;
        QDate date;
        switch (v.t.type) {
        case VType::State:
            return v.t.states.contains(v.start);
        case VType::Number:
            return parseNumber(v.start, d);
        case VType::Time:
            return ParseTimeOfDay(v.start, s);
        case VType::Date:
            return parseDate(v.start, date);
        default:
            return true;
        }
    }

    // --- messages ---

    void error(
        int code, const TPSObj &o, int row, const QString &text, const QString &exp, bool located)
    {
        CompileMessage m;
        m.code = code;
        m.object = o.ObjNam;
        m.row = row;
        m.text = text;
        m.exp = exp;
        m.located = located;
        m_out.errors.append(m);
    }
    void projectError(int code, const QString &object, const QString &text, const QString &exp)
    {
        CompileMessage m;
        m.code = code;
        m.object = object;
        m.text = text;
        m.exp = exp;
        m_out.errors.append(m);
    }

    // First semantic fault of the current statement.
    bool fail(int code, const QString &exp)
    {
        if (m_code == kOk) {
            m_code = code;
            m_exp = exp.trimmed();
        }
        return false;
    }
    bool fail(int code, const Expr &e) { return fail(code, span(e)); }
    QString span(const Expr &e) const { return m_text.mid(e.pos, e.end - e.pos); }

    // --- names ---

    int objectNumber(const QString &name) const { return int(m_p.ObjList.indexOf(name)); }

    bool knownName(const QString &name) const
    {
        return m_p.ObjList.contains(name) || m_varIndex[size_t(m_obj)].contains(name.toUpper());
    }

    bool resolve(const Expr &e, Value &v)
    {
        if (e.kind == Expr::Kind::Member) {
            const int o = objectNumber(e.name);
            if (o < 0)
                return fail(kUnknownName, e.name);
            const int var = m_varIndex[size_t(o)].value(e.member.toUpper(), -1);
            v.ref = QStringLiteral("V:%1:").arg(o);
            if (var >= 0) {
                const Var &lv = m_vars[size_t(o)][var];
                v.ref += enc(lv.name);
                v.t = lv.t;
            } else {
                const QStringList entries = m_p.ObjList.at(o)->SysVars.split(QLatin1Char(';'));
                bool found = false;
                for (const QString &entry : entries) {
                    const QString name = entry.section(QLatin1Char('&'), 0, 0);
                    if (!name.isEmpty() && name.compare(e.member, Qt::CaseInsensitive) == 0) {
                        v.ref += enc(name);
                        v.t = typeOfSysVarCode(entry.section(QLatin1Char('&'), 1, 1).toInt());
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return fail(kUnknownName, e);
            }
            v.rpn = v.ref;
            return true;
        }
        const int var = m_varIndex[size_t(m_obj)].value(e.name.toUpper(), -1);
        if (var >= 0) {
            const Var &lv = m_vars[size_t(m_obj)][var];
            v.ref = QStringLiteral("L:") + enc(lv.name);
            v.rpn = v.ref;
            v.t = lv.t;
            return true;
        }
        const int o = objectNumber(e.name);
        if (o >= 0) {
            v.ref = QStringLiteral("O:%1").arg(o);
            v.rpn = v.ref;
            v.object = o;
            v.t = typeOfObject(o);
            return true;
        }
        for (const SystemValue &s : kSystemValues) {
            if (e.name.compare(QStringView(s.word), Qt::CaseInsensitive) == 0) {
                v.rpn = QStringLiteral("SYS:") + QString::fromUtf16(s.word);
                v.t = { s.type, {} };
                return true;
            }
        }
        return fail(kUnknownName, e.name);
    }

    // --- expressions ---

    static bool isLiteral(const Expr &e)
    {
        return e.kind == Expr::Kind::Number || e.kind == Expr::Kind::Text
            || e.kind == Expr::Kind::Time
            || (e.kind == Expr::Kind::Unary && e.args[0]->kind == Expr::Kind::Number);
    }
    static double literalNumber(const Expr &e)
    {
        return e.kind == Expr::Kind::Unary ? -e.args[0]->number : e.number;
    }

    // A constant where a value of type t is expected.
    bool coerce(const Expr &lit, const TypeInfo &t, Value &out)
    {
        out = Value();
        out.t = t;
        const bool isText = lit.kind == Expr::Kind::Text;
        const bool isTime = lit.kind == Expr::Kind::Time;
        const bool isNumber = !isText && !isTime;
        switch (t.type) {
        case VType::Number:
            if (!isNumber)
                return fail(kWrongType, lit);
            out.rpn = QStringLiteral("N:") + num(literalNumber(lit));
            return true;
        case VType::Any:
        case VType::Text:
            if (isText)
                out.rpn = QStringLiteral("T:") + enc(lit.text);
            else if (isTime)
                out.rpn = QStringLiteral("Z:") + num(lit.number);
            else
                out.rpn = QStringLiteral("N:") + num(literalNumber(lit));
            return true;
        case VType::Time: {
            int seconds = 0;
            const bool ok = isTime ? (seconds = int(lit.number), true)
                : isText           ? ParseTimeOfDay(lit.text, seconds)
                                   : (seconds = int(literalNumber(lit)), literalNumber(lit) >= 0);
            if (!ok)
                return fail(isText ? kConstantNotAllowed : kWrongType, lit);
            out.rpn = QStringLiteral("Z:%1").arg(seconds);
            return true;
        }
        case VType::Date: {
            QDate d;
            if (!isText)
                return fail(kWrongType, lit);
            if (!parseDate(lit.text, d))
                return fail(kConstantNotAllowed, lit);
            out.rpn = QStringLiteral("D:") + d.toString(QStringLiteral("yyyyMMdd"));
            return true;
        }
        case VType::Weekday: {
            if (!isText)
                return fail(kWrongType, lit);
            const QStringList &days = WeekDayNames();
            for (int i = 0; i < days.size(); ++i) {
                if (days[i].compare(lit.text, Qt::CaseInsensitive) == 0) {
                    out.rpn = QStringLiteral("W:%1").arg(i);
                    return true;
                }
            }
            return fail(kConstantNotAllowed, lit);
        }
        case VType::State: {
            if (!isText)
                return fail(kWrongType, lit);
            int i = int(t.states.indexOf(lit.text));
            // Menu lines carry a state's blanks as "_".
            for (int k = 0; i < 0 && k < t.states.size(); ++k)
                if (StatementName(t.states[k]) == lit.text)
                    i = k;
            if (i < 0)
                return fail(kConstantNotAllowed, lit); // a state the object does not have
            out.rpn = QStringLiteral("S:%1").arg(i);
            return true;
        }
        case VType::Bool:
        case VType::None:
            break;
        }
        return fail(kWrongType, lit);
    }

    // A constant on its own, typed as written.
    Value literalValue(const Expr &e)
    {
        Value v;
        v.literal = &e;
        if (e.kind == Expr::Kind::Text) {
            v.t = { VType::Text, {} };
            v.rpn = QStringLiteral("T:") + enc(e.text);
        } else if (e.kind == Expr::Kind::Time) {
            v.t = { VType::Time, {} };
            v.rpn = QStringLiteral("Z:") + num(e.number);
        } else {
            v.t = { VType::Number, {} };
            v.rpn = QStringLiteral("N:") + num(literalNumber(e));
        }
        return v;
    }

    bool check(const Expr &e, Value &v)
    {
        v = Value();
        if (isLiteral(e)) {
            v = literalValue(e);
            return true;
        }
        switch (e.kind) {
        case Expr::Kind::Name:
        case Expr::Kind::Member:
            return resolve(e, v);
        case Expr::Kind::Unary: {
            Value a;
            if (!check(*e.args[0], a))
                return false;
            if (a.t.type != VType::Number && a.t.type != VType::Any && a.t.type != VType::Time)
                return fail(kWrongType, e);
            v.t = a.t;
            v.rpn = a.rpn + QStringLiteral(" NEG");
            return true;
        }
        case Expr::Kind::Binary:
            return checkBinary(e, v);
        case Expr::Kind::Compare:
            return checkCompare(e, v);
        case Expr::Kind::Between:
            return checkBetween(e, v);
        case Expr::Kind::StateTest:
            return checkStateTest(e, v);
        case Expr::Kind::Call:
            return checkCall(e, v);
        default:
            break;
        }
        return fail(kBadExpression, e);
    }

    // Brings two operands to one type: a constant takes the type of the other side.
    bool unify(const Expr &le, const Expr &re, Value &l, Value &r)
    {
        if (!check(le, l) || !check(re, r))
            return false;
        if (l.literal && !r.literal)
            return coerce(le, r.t, l);
        if (r.literal && !l.literal)
            return coerce(re, l.t, r);
        return true;
    }

    bool checkBinary(const Expr &e, Value &v)
    {
        Value l, r;
        if (e.op == Op::And || e.op == Op::Or) {
            if (!check(*e.args[0], l) || !check(*e.args[1], r))
                return false;
            if (l.t.type != VType::Bool)
                return fail(kWrongType, *e.args[0]);
            if (r.t.type != VType::Bool)
                return fail(kWrongType, *e.args[1]);
            v.t = { VType::Bool, {} };
            v.rpn
                = l.rpn + QLatin1Char(' ') + r.rpn + QLatin1Char(' ') + QLatin1String(opName(e.op));
            return true;
        }
        if (!check(*e.args[0], l) || !check(*e.args[1], r))
            return false;
        const auto usable
            = [](const Value &x) { return x.t.type != VType::None && x.t.type != VType::Bool; };
        if (!usable(l))
            return fail(kWrongType, *e.args[0]);
        if (!usable(r))
            return fail(kWrongType, *e.args[1]);
        QString op = QLatin1String(opName(e.op));
        if (e.op == Op::Add && (l.t.type == VType::Text || r.t.type == VType::Text)) {
            v.t = { VType::Text, {} };
            op = QStringLiteral("CAT");
        } else {
            // A quoted time next to a time is a time.
            if (l.t.type == VType::Time && r.literal && r.t.type == VType::Text
                && !coerce(*e.args[1], l.t, r))
                return false;
            if (r.t.type == VType::Time && l.literal && l.t.type == VType::Text
                && !coerce(*e.args[0], r.t, l))
                return false;
            const VType a = l.t.type;
            const VType b = r.t.type;
            const bool numA = a == VType::Number || a == VType::Any;
            const bool numB = b == VType::Number || b == VType::Any;
            if (numA && numB)
                v.t = { a == VType::Any || b == VType::Any ? VType::Any : VType::Number, {} };
            else if ((a == VType::Time || a == VType::Date) && numB
                && (e.op == Op::Add || e.op == Op::Sub))
                v.t = l.t;
            else if (a == VType::Time && b == VType::Time && (e.op == Op::Add || e.op == Op::Sub))
                v.t = l.t;
            else
                return fail(kWrongType, e);
            if (e.op == Op::Div && r.literal && r.t.type == VType::Number
                && literalNumber(*e.args[1]) == 0)
                return fail(kBadExpression, e);
        }
        v.rpn = l.rpn + QLatin1Char(' ') + r.rpn + QLatin1Char(' ') + op;
        return true;
    }

    bool comparable(const TypeInfo &a, const TypeInfo &b, Op op) const
    {
        if (a.type == VType::None || b.type == VType::None)
            return false;
        if (a.type == VType::Any || b.type == VType::Any) {
            const VType other = a.type == VType::Any ? b.type : a.type;
            return other == VType::Any || other == VType::Number || other == VType::Text;
        }
        if (!sameType(a, b))
            return false;
        return a.type != VType::Bool || op == Op::Eq || op == Op::Ne;
    }

    bool checkCompare(const Expr &e, Value &v)
    {
        Value l, r;
        if (!unify(*e.args[0], *e.args[1], l, r))
            return false;
        if (!comparable(l.t, r.t, e.op))
            return fail(kWrongType, e);
        v.t = { VType::Bool, {} };
        v.rpn = l.rpn + QLatin1Char(' ') + r.rpn + QLatin1Char(' ') + QLatin1String(opName(e.op));
        return true;
    }

    bool checkBetween(const Expr &e, Value &v)
    {
        Value x;
        if (!check(*e.args[0], x))
            return false;
        if (x.t.type != VType::Number && x.t.type != VType::Any && x.t.type != VType::Time
            && x.t.type != VType::Date)
            return fail(kWrongType, *e.args[0]);
        QString rpn = x.rpn;
        for (int i = 1; i <= 2; ++i) {
            Value b;
            if (!check(*e.args[i], b))
                return false;
            if (b.literal && !x.literal && !coerce(*e.args[i], x.t, b))
                return false;
            if (!comparable(x.t, b.t, Op::Lt))
                return fail(kWrongType, *e.args[i]);
            rpn += QLatin1Char(' ') + b.rpn;
        }
        v.t = { VType::Bool, {} };
        v.rpn = rpn + QStringLiteral(" BTW");
        return true;
    }

    static bool hasStates(const QStringList &states, const char16_t *a, const char16_t *b)
    {
        return states.contains(QString::fromUtf16(a)) && states.contains(QString::fromUtf16(b));
    }

    // Can the object or variable behind v be switched on and off?
    bool switchable(const Value &v) const
    {
        if (v.t.type == VType::State && hasStates(v.t.states, u"an", u"aus"))
            return true;
        if (v.object < 0)
            return false;
        const TPSObj &o = *m_p.ObjList.at(v.object);
        if (o.ObjArt == QLatin1Char('U'))
            return o.ValCode == 2 || o.ValCode == 9;
        if (o.ObjArt == QLatin1Char('N'))
            return o.ValCode == 40 || (o.ValCode > 40000 && o.ValCode <= 41000);
        return false;
    }
    bool openable(const Value &v) const
    {
        if (v.t.type == VType::State && hasStates(v.t.states, u"offen", u"geschlossen"))
            return true;
        return v.object >= 0 && m_p.ObjList.at(v.object)->ObjArt == QLatin1Char('U')
            && (m_p.ObjList.at(v.object)->ValCode == 5 || m_p.ObjList.at(v.object)->ValCode == 6);
    }
    bool shutter(const Value &v) const
    {
        return v.object >= 0 && m_p.ObjList.at(v.object)->ObjArt == QLatin1Char('U')
            && m_p.ObjList.at(v.object)->ValCode == 6;
    }
    bool lockable(const Value &v) const
    {
        if (v.t.type == VType::State && hasStates(v.t.states, u"verriegelt", u"entriegelt"))
            return true;
        return v.object >= 0 && m_p.ObjList.at(v.object)->ObjArt == QLatin1Char('U')
            && m_p.ObjList.at(v.object)->ValCode == 5;
    }

    bool checkStateTest(const Expr &e, Value &v)
    {
        const Expr &operand = *e.args[0];
        if (isLiteral(operand))
            return fail(kConstantNotAllowed, operand);
        Value x;
        if (!check(operand, x))
            return false;
        if (x.ref.isEmpty())
            return fail(kWrongType, operand);
        const QString &w = e.name;
        QString op;
        bool fits = false;
        if (w == QLatin1String("eingeschaltet") || w == QLatin1String("ausgeschaltet")) {
            fits = switchable(x);
            op = w == QLatin1String("eingeschaltet") ? QStringLiteral("EIN")
                                                     : QStringLiteral("AUS");
        } else if (w == QStringView(u"geöffnet") || w == QLatin1String("geschlossen")) {
            fits = openable(x);
            op = w == QStringView(u"geöffnet") ? QStringLiteral("OFFEN") : QStringLiteral("ZU");
        } else {
            fits = lockable(x);
            op = w == QLatin1String("verriegelt") ? QStringLiteral("VERRIEGELT")
                                                  : QStringLiteral("ENTRIEGELT");
        }
        if (!fits)
            return fail(kWrongType, operand);
        v.t = { VType::Bool, {} };
        v.rpn = op + QLatin1Char('(') + x.ref + QLatin1Char(')');
        return true;
    }

    // The object or variable an argument names.
    bool reference(const Expr &e, Value &v, bool objectOnly)
    {
        if (isLiteral(e))
            return fail(kConstantNotAllowed, e);
        if (e.kind != Expr::Kind::Name && e.kind != Expr::Kind::Member)
            return fail(kBadExpression, e);
        if (!resolve(e, v))
            return false;
        if (v.ref.isEmpty())
            return fail(kConstantNotAllowed, e); // a system value cannot be changed
        if (objectOnly && v.object < 0)
            return fail(kWrongType, e);
        return true;
    }

    bool checkCall(const Expr &e, Value &v)
    {
        const QString &fn = e.name;
        Value x;
        if (e.args.empty()) { // "Schaltdauer" of the own object
            x.ref = QStringLiteral("O:%1").arg(m_obj);
        } else if (!reference(*e.args[0], x, fn != QLatin1String("stoppzeit"))) {
            return false;
        }
        if (fn == QLatin1String("aktiviert") || fn == QLatin1String("geschaltet"))
            v.t = { VType::Bool, {} };
        else
            v.t = { VType::Time, {} };
        v.rpn = fn.toUpper() + QLatin1Char('(') + x.ref + QLatin1Char(')');
        return true;
    }

    // Value for a target of type t: constants take the target's type, values must fit.
    bool assignable(const Expr &e, const TypeInfo &t, Value &v)
    {
        if (!check(e, v))
            return false;
        if (v.literal)
            return coerce(e, t, v);
        if (v.t.type == VType::None || v.t.type == VType::Bool)
            return fail(kWrongType, e);
        switch (t.type) {
        case VType::Text:
        case VType::Any:
            return true;
        case VType::Number:
            return v.t.type == VType::Number || v.t.type == VType::Any || fail(kWrongType, e);
        default:
            return sameType(t, v.t) || fail(kWrongType, e);
        }
    }

    bool textValue(const Expr &e, Value &v)
    {
        if (!check(e, v))
            return false;
        if (v.t.type == VType::None || v.t.type == VType::Bool)
            return fail(kWrongType, e);
        return true;
    }

    // --- statements ---

    bool checkStatement(const Statement &s, int line, QList<Instr> &code)
    {
        Instr in;
        in.line = line;
        Value t, v;
        switch (s.kind) {
        case Statement::Kind::Assign: {
            if (!reference(*s.target, t, false))
                return false;
            if (t.t.type == VType::None)
                return fail(kWrongType, *s.target);
            if (!assignable(*s.value, t.t, v))
                return false;
            in.fields = { QStringLiteral("SETZE"), t.ref, v.rpn };
            break;
        }
        case Statement::Kind::Action:
            if (!checkAction(s, in))
                return false;
            break;
        case Statement::Kind::Wait:
            in.fields = { QStringLiteral("WARTE"), QString::number(s.seconds) };
            break;
        case Statement::Kind::CallMacro:
        case Statement::Kind::StartMacro:
            if (!reference(*s.target, t, true))
                return false;
            in.fields = { s.kind == Statement::Kind::CallMacro ? QStringLiteral("AUFRUFEN")
                                                               : QStringLiteral("STARTE"),
                QString::number(t.object) };
            break;
        case Statement::Kind::PlayWave:
        case Statement::Kind::StartProgram:
        case Statement::Kind::SendMail:
            if (!check(*s.value, v))
                return false;
            if (v.t.type != VType::Text && v.t.type != VType::Any)
                return fail(kWrongType, *s.value);
            in.fields = { s.kind == Statement::Kind::PlayWave ? QStringLiteral("WAVE")
                    : s.kind == Statement::Kind::StartProgram ? QStringLiteral("PROGRAMM")
                                                              : QStringLiteral("MAIL"),
                v.rpn };
            break;
        case Statement::Kind::FetchMail:
            in.fields = { QStringLiteral("MAILHOLEN") };
            break;
        case Statement::Kind::NoSend:
            if (!reference(*s.target, t, true))
                return false;
            in.fields = { QStringLiteral("NOSEND"), t.ref };
            break;
        case Statement::Kind::Function:
            if (!checkFunction(s, in))
                return false;
            break;
        case Statement::Kind::Leave:
            in.fields = { QStringLiteral("VERLASSEN") };
            break;
        case Statement::Kind::Done:
            in.fields = { QStringLiteral("ERLEDIGT") };
            break;
        default:
            return true;
        }
        code.append(in);
        return true;
    }

    bool checkAction(const Statement &s, Instr &in)
    {
        Value t;
        if (!reference(*s.target, t, true))
            return false;
        const TPSObj &o = *m_p.ObjList.at(t.object);
        const QString &a = s.action;
        const auto simple = [&](bool fits, const char *op) {
            if (!fits)
                return fail(kWrongType, *s.target);
            in.fields = { QLatin1String(op), t.ref };
            return true;
        };
        if (a == QLatin1String("einschalten")) {
            if (!simple(switchable(t), "EIN"))
                return false;
            if (s.seconds > 0)
                in.fields << QString::number(s.seconds);
            return true;
        }
        if (a == QLatin1String("ausschalten"))
            return simple(switchable(t), "AUS");
        if (a == QLatin1String("umschalten"))
            return simple(switchable(t), "UM");
        if (a == QStringView(u"öffnen"))
            return simple(openable(t), "OEFFNEN");
        if (a == QLatin1String("schliessen"))
            return simple(openable(t), "SCHLIESSEN");
        if (a == QLatin1String("runterfahren"))
            return simple(shutter(t), "RUNTER");
        if (a == QLatin1String("rauffahren"))
            return simple(shutter(t), "RAUF");
        if (a == QLatin1String("verriegeln"))
            return simple(lockable(t), "VERRIEGELN");
        if (a == QLatin1String("entriegeln"))
            return simple(lockable(t), "ENTRIEGELN");
        if (a == QLatin1String("fahren auf")) {
            if (!shutter(t))
                return fail(kWrongType, *s.target);
            Value v;
            if (!assignable(*s.value, t.t, v))
                return false;
            in.fields = { QStringLiteral("ZUSTAND"), t.ref, v.rpn };
            return true;
        }
        if (a == QLatin1String("gleich wie")) {
            Value other;
            if (!reference(*s.value, other, true))
                return false;
            if (t.t.type != VType::State)
                return fail(kWrongType, *s.target);
            if (!sameType(t.t, other.t))
                return fail(kWrongType, *s.value);
            in.fields = { QStringLiteral("WIE"), t.ref, other.ref };
            return true;
        }
        // "setzen auf"
        if (t.t.type == VType::None)
            return fail(kWrongType, *s.target);
        Value v;
        if (t.t.type == VType::Number && s.value->kind == Expr::Kind::Name
            && s.value->name.compare(QLatin1String("steuern"), Qt::CaseInsensitive) == 0
            && !knownName(s.value->name)) {
            // The device takes over its own control again.
            in.fields = { QStringLiteral("STEUERN"), t.ref };
            return true;
        }
        if (!assignable(*s.value, t.t, v))
            return false;
        in.fields = { t.t.type == VType::State ? QStringLiteral("ZUSTAND") : QStringLiteral("WERT"),
            t.ref, v.rpn };
        if (s.value2) {
            if (o.HdwKind != 1200)
                return fail(kWrongType, *s.target);
            Value speed;
            if (!assignable(*s.value2, { VType::Number, {} }, speed))
                return false;
            in.fields << speed.rpn;
        }
        return true;
    }

    bool checkFunction(const Statement &s, Instr &in)
    {
        const QString &f = s.action;
        Value t, v, w;
        if (f == QLatin1String("sprachausgabe")) {
            if (!textValue(*s.value, v))
                return false;
            in.fields = { QStringLiteral("SPRACHE"), v.rpn };
            return true;
        }
        if (f == QLatin1String("anzeigen")) {
            if (!textValue(*s.value, v))
                return false;
            in.fields = { QStringLiteral("ANZEIGEN"), v.rpn };
            if (s.value2) {
                if (!assignable(*s.value2, { VType::Number, {} }, w))
                    return false;
                in.fields << w.rpn;
            }
            return true;
        }
        if (f == QStringView(u"löscheanzeige")) {
            in.fields = { QStringLiteral("ANZEIGELOESCHEN") };
            if (s.value) {
                if (!textValue(*s.value, v))
                    return false;
                in.fields << v.rpn;
            }
            return true;
        }
        const bool clock = f == QLatin1String("startuhr");
        if (!reference(*s.target, t, !clock))
            return false;
        static const QHash<QString, QString> ops
            = { { QStringLiteral("aktivieren"), QStringLiteral("AKTIVIEREN") },
                  { QStringLiteral("deaktivieren"), QStringLiteral("DEAKTIVIEREN") },
                  { QStringLiteral("sichtbar"), QStringLiteral("SICHTBAR") },
                  { QStringLiteral("unsichtbar"), QStringLiteral("UNSICHTBAR") },
                  { QStringLiteral("startuhr"), QStringLiteral("STARTUHR") } };
        in.fields = { ops.value(f), t.ref };
        return true;
    }

    // --- programs ---

    struct OpenBlock
    {
        int ifAt = -1; // index of the WENN instruction, -1 when its line failed
        int elseAt = -1; // index of the jump before the "sonst" part
        bool hasElse = false;
        int row = 0;
        QString text;
    };

    void compileProgram(int index, QStringList &programs)
    {
        const TPSObj &o = *m_p.ObjList.at(index);
        m_obj = index;
        QList<Instr> code;
        QList<OpenBlock> open;
        int manualRow = 0;
        const NameCheck known = [this](const QString &name) { return knownName(name); };
        for (qsizetype i = 0; i < o.AnwList.size(); ++i) {
            const QString &line = o.AnwList.at(i);
            const LineKind kind = LineKindOf(line);
            if (kind == LineKind::SectionMarker)
                continue;
            QString raw;
            int row = 0;
            if (kind == LineKind::Manual) {
                row = ++manualRow;
                raw = ManualLineFromStored(line);
            } else {
                raw = line.mid(2);
            }
            const bool generated = kind == LineKind::Generated;
            m_text = StripComment(raw).trimmed();
            const QString shown = raw.trimmed();
            const ParseResult r = ParseStatement(raw, known, generated);
            const Statement &s = r.statement;
            m_code = r.code;
            m_exp = r.exp;
            const int lineNo = int(i) + 1;

            switch (s.kind) {
            case Statement::Kind::If: {
                OpenBlock b;
                b.row = row;
                b.text = shown;
                if (open.size() >= kMaxBlockDepth) {
                    fail(kTooLarge, shown);
                } else if (m_code == kOk) {
                    Value c;
                    if (check(*s.value, c)) {
                        if (c.t.type != VType::Bool)
                            fail(kWrongType, *s.value);
                        else {
                            b.ifAt = int(code.size());
                            code.append({ lineNo, { QStringLiteral("WENN"), c.rpn, QString() } });
                        }
                    }
                }
                open.append(b);
                break;
            }
            case Statement::Kind::Else:
                if (open.isEmpty()) {
                    fail(kElseWithoutIf, QStringLiteral("sonst"));
                } else if (open.last().hasElse) {
                    fail(kSecondElse, QStringLiteral("sonst"));
                } else if (m_code == kOk) {
                    OpenBlock &b = open.last();
                    b.hasElse = true;
                    b.elseAt = int(code.size());
                    code.append({ lineNo, { QStringLiteral("SPRUNG"), QString() } });
                    patch(code, b.ifAt, int(code.size()));
                }
                break;
            case Statement::Kind::EndIf:
                if (open.isEmpty()) {
                    const QString word = m_text.section(QLatin1Char(' '), 0, 0);
                    fail(s.endWord == Statement::EndWord::Menu           ? kBlockEndWithoutIf
                            : s.endWord == Statement::EndWord::Generated ? kRangeEndWithoutIf
                                                                         : kEndIfWithoutIf,
                        word);
                } else {
                    const OpenBlock b = open.takeLast();
                    patch(code, b.hasElse ? b.elseAt : b.ifAt, int(code.size()));
                }
                break;
            default:
                if (m_code == kOk)
                    checkStatement(s, lineNo, code);
                break;
            }
            if (m_code != kOk)
                error(m_code, o, row, shown, m_exp, true);
        }
        for (const OpenBlock &b : open)
            error(kEndIfMissing, o, b.row, b.text, QStringLiteral("wenn"), true);
        if (code.size() > kMaxInstructions)
            error(
                kTooLarge, o, -1, QStringLiteral("%1 Befehle").arg(code.size()), QString(), false);
        if (code.isEmpty())
            return;
        programs << execcode::programLine(index, code.size());
        for (int pc = 0; pc < code.size(); ++pc)
            programs << execcode::instructionLine(pc, code[pc].line, code[pc].fields);
        m_out.instructions += int(code.size());
    }

    static void patch(QList<Instr> &code, int at, int target)
    {
        if (at >= 0 && at < code.size())
            code[at].fields.last() = QString::number(target);
    }

    // --- tables ---

    // The coded value of an object time row; false when the value does not fit the object.
    bool timeRowValue(const TPSObj &o, const QString &value, QString &coded) const
    {
        const QString v = value.trimmed();
        const int vc = o.ValCode;
        if (o.ObjArt == QLatin1Char('M') || o.ObjArt == QLatin1Char('B') || v.isEmpty()) {
            coded = QStringLiteral("0");
            return true;
        }
        if (o.ObjArt == QLatin1Char('U')) {
            const int state = StateIndex(o.TypInfo, value);
            if (vc == 2 && state >= 0) {
                coded = v == QLatin1String("aus") ? QStringLiteral("0") : QStringLiteral("1");
                return true;
            }
            if (vc == 5
                && (state >= 0 || v == QLatin1String("schliessen")
                    || v == QLatin1String("verriegelt"))) {
                coded = (v == QLatin1String("schliessen") || v == QLatin1String("verriegelt"))
                    ? QStringLiteral("1")
                    : QStringLiteral("0");
                return true;
            }
            if (vc == 6 && v == QLatin1String("schliessen")) {
                // Closed is the last state (maxVal of a state object counts its states).
                coded = QString::number(qMax<qsizetype>(0, statesOf(o.TypInfo).size() - 1));
                return true;
            }
            if (vc == 6 && v == QStringView(u"öffnen")) {
                coded = QStringLiteral("0");
                return true;
            }
            if (state < 0)
                return false;
            coded = QString::number(state);
            return true;
        }
        double d = 0;
        if (vc > 40000 && v == QLatin1String("an"))
            d = o.maxVal;
        else if (vc > 40000 && v == QLatin1String("aus"))
            d = o.minVal;
        else if (!parseNumber(QString(v).remove(QStringLiteral("Stufe")), d))
            return false;
        coded = num(d);
        return true;
    }

    void checkTimeTables()
    {
        for (qsizetype i = 0; i < m_p.ObjList.count(); ++i) {
            const TPSObj &o = *m_p.ObjList.at(i);
            if (!o.TimeTabList)
                continue;
            QStringList &rows = m_timeRows[int(i)];
            for (const QString &row : *o.TimeTabList) {
                const QString day = fields::field(row, 2);
                const QString time = fields::field(row, 3);
                const QString duration = fields::field(row, 4);
                const int mask = DayMask(day);
                int start = 0, seconds = 0;
                QString value;
                if (mask == 0 || mask == 128)
                    error(kConstantNotAllowed, o, -1, row, day, false);
                else if (!timeCode(time, start))
                    error(kConstantNotAllowed, o, -1, row, time, false);
                else if (!duration.trimmed().isEmpty() && !ParseTimeOfDay(duration, seconds))
                    error(kConstantNotAllowed, o, -1, row, duration, false);
                else if (!timeRowValue(o, fields::field(row, 1), value))
                    error(kConstantNotAllowed, o, -1, row, fields::field(row, 1), false);
                else
                    rows << execcode::timeRowLine(int(i), value, mask, start, seconds);
            }
        }
    }

    QStringList compileMacroTimes()
    {
        QStringList out;
        for (const QString &row : m_p.MakroTimeList) {
            const QString day = fields::field(row, 1);
            const QString time = fields::field(row, 2);
            const QString macro = fields::field(row, 3);
            const int mask = DayMask(day);
            const int o = objectNumber(macro);
            int start = 0;
            if (o < 0)
                projectError(kUnknownName, QString(), row, macro);
            else if (mask == 0 || mask == 128)
                projectError(kConstantNotAllowed, macro, row, day);
            else if (!timeCode(time, start))
                projectError(kConstantNotAllowed, macro, row, time);
            else
                out << execcode::macroTimeLine(mask, start, o);
        }
        return out;
    }

    QStringList compilePresence()
    {
        QStringList out;
        for (const QString &row : m_p.AnwSimList) {
            const QStringList f = fields::split(row);
            const QString device = f.value(3);
            const int o = objectNumber(device);
            if (o < 0) {
                projectError(kUnknownName, QString(), row, device);
                continue;
            }
            const TPSObj &obj = *m_p.ObjList.at(o);
            const int mask = DayMask(f.value(0));
            int start = 0, end = -1, shortest = 0, longest = -1; // -1: no end, no longest time
            const auto optionalTime = [](const QString &t, int &s) {
                return t.trimmed().isEmpty() || ParseTimeOfDay(t, s);
            };
            int value = 0;
            bool valueOk = true;
            if (obj.ObjArt == QLatin1Char('U')) {
                value = StateIndex(obj.TypInfo, f.value(4));
                valueOk = value >= 0;
            } else {
                value = f.value(4).trimmed().toInt(&valueOk);
            }
            QString bad;
            if (mask == 0 || mask == 128)
                bad = f.value(0);
            else if (!ParseTimeOfDay(f.value(1), start))
                bad = f.value(1);
            else if (!optionalTime(f.value(2), end))
                bad = f.value(2);
            else if (!valueOk)
                bad = f.value(4);
            else if (!optionalTime(f.value(5), shortest)) // shutters switch without duration
                bad = f.value(5);
            else if (!optionalTime(f.value(6), longest))
                bad = f.value(6);
            if (!bad.isNull()) {
                projectError(kConstantNotAllowed, device, row, bad);
                continue;
            }
            out << execcode::presenceLine(mask, start, end, o, value, shortest, longest);
        }
        return out;
    }

    QStringList compileProjectSettings()
    {
        QStringList out;
        const TProjectData &d = m_p.ProjectData;
        const struct
        {
            const char16_t *key;
            const QString &name;
        } names[] = { { u"SM", d.SabotageMacro }, { u"LM", d.LowBatMacro },
            { u"CM", d.ComErrMacro }, { u"GE", d.GeneralErrMacro }, { u"HS", d.HistoryLevelObj },
            { u"SL", d.SysLogSwitch }, { u"SH", d.MainSwitchHeating },
            { u"SC", d.MainSwitchCooling } };
        for (const auto &n : names) {
            if (n.name.trimmed().isEmpty())
                continue;
            const int o = objectNumber(n.name);
            if (o < 0)
                projectError(kUnknownName, QString(),
                    QString::fromUtf16(n.key) + QLatin1Char('=') + n.name, n.name);
            else
                out << execcode::projectSettingLine(n.key, QString::number(o));
        }
        if (m_p.AnwSimSwitch) {
            const int o = int(m_p.ObjList.indexOfRecord(m_p.AnwSimSwitch));
            if (o >= 0)
                out << execcode::projectSettingLine(u"PSIMSW", QString::number(o));
        }
        if (d.HistoryLevel > 0)
            out << execcode::projectSettingLine(u"HIST", QString::number(d.HistoryLevel));
        if (d.SysLog)
            out << execcode::projectSettingLine(u"SYSLOG", QStringLiteral("1"));
        if (d.DebugOn)
            out << execcode::projectSettingLine(u"DEBUG", QStringLiteral("1"));
        return out;
    }

    // --- heating by switching actuators ---

    struct Heating
    {
        QStringList profiles;
        QStringList assignments;
        bool any() const { return !profiles.isEmpty() || !assignments.isEmpty(); }
    };

    // Profiles whose two differences are both given, by number 1 to 7. The dialog writes
    // one decimal with the locale's separator and a "+" for positive values.
    std::array<std::optional<std::pair<double, double>>, 8> heatingProfiles() const
    {
        std::array<std::optional<std::pair<double, double>>, 8> out;
        const QStringList entries = m_p.HeatProfiles.split(QLatin1Char(';'));
        for (int i = 1; i <= 7; ++i) {
            const QString entry = entries.value(i - 1);
            const qsizetype slash = entry.indexOf(QLatin1Char('/'));
            double off = 0, on = 0;
            if (slash >= 0 && parseNumber(entry.left(slash), off)
                && parseNumber(entry.mid(slash + 1), on) && std::abs(off) <= 10
                && std::abs(on) <= 10)
                out[size_t(i)] = std::pair { off, on };
        }
        return out;
    }

    static QString temperatureVariable(const TPSObj &o)
    {
        for (const QString &entry : o.SysVars.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = entry.section(QLatin1Char('&'), 0, 0).trimmed();
            if (name.compare(QLatin1String("Temperatur"), Qt::CaseInsensitive) == 0)
                return name;
        }
        return QString();
    }

    // A thermostat's device names its heating and cooling actuators with their profiles:
    // "actuator;profile;actuator;profile". The thermostat's value is the setpoint, its
    // system variable "Temperatur" the measured temperature.
    Heating compileHeating()
    {
        Heating out;
        const auto profiles = heatingProfiles();
        QSet<int> used;
        for (qsizetype i = 0; i < m_p.ObjList.count(); ++i) {
            const TPSObj &o = *m_p.ObjList.at(i);
            const TDevice *d = o.DeviceP;
            const auto thermostat = [](int code) { return code == 10010 || code == 10020; };
            if (!d || d->ExtHdwInfo.trimmed().isEmpty()
                || !(thermostat(o.DevCode) || thermostat(d->DevCode)))
                continue;
            const QStringList f = d->ExtHdwInfo.split(QLatin1Char(';'));
            for (int k = 0; k < 2; ++k) {
                const QString actuatorName = f.value(2 * k).trimmed();
                const QString profileText = f.value(2 * k + 1).trimmed();
                if (actuatorName.isEmpty())
                    continue;
                // No ";" here: the listing ends its fields with one.
                const QString text
                    = QStringLiteral("%1 %2 Profil %3")
                          .arg(k == 0 ? QStringLiteral("Heizaktor") : QStringLiteral("Kühlaktor"),
                              actuatorName, profileText);
                const int actuator = objectNumber(actuatorName);
                const QString temperature = temperatureVariable(o);
                bool numberOk = false;
                const int profile = profileText.toInt(&numberOk);
                if (actuator < 0) {
                    projectError(kUnknownName, o.ObjNam, text, actuatorName);
                } else if (const TPSObj &a = *m_p.ObjList.at(actuator);
                           a.ObjArt != QLatin1Char('U') || statesOf(a.TypInfo).size() != 2) {
                    projectError(kWrongType, o.ObjNam, text, actuatorName);
                } else if (o.ObjArt != QLatin1Char('N') || temperature.isEmpty()) {
                    projectError(kWrongType, o.ObjNam, text, o.ObjNam);
                } else if (!numberOk || profile < 1 || profile > 7 || !profiles[size_t(profile)]) {
                    projectError(kConstantNotAllowed, o.ObjNam, text, profileText);
                } else {
                    used.insert(profile);
                    out.assignments
                        << execcode::heatingLine(k == 0 ? QLatin1Char('H') : QLatin1Char('K'),
                               QStringLiteral("V:%1:%2").arg(i).arg(enc(temperature)),
                               QStringLiteral("O:%1").arg(i), actuator, profile);
                }
            }
        }
        // Only the profiles in use: a profile edited but never assigned changes no code.
        for (int p = 1; p <= 7; ++p)
            if (used.contains(p))
                out.profiles << execcode::heatingProfileLine(
                    p, profiles[size_t(p)]->first, profiles[size_t(p)]->second);
        return out;
    }

    // --- the code file ---

    void writeCode(const QStringList &programs, const QStringList &macroTimes,
        const QStringList &presence, const Heating &heating, const QStringList &settings)
    {
        execcode::ExecutionCodeWriter w(m_p);
        w.header(m_s.hardware,
            heating.any() ? execcode::kHeatingFormatVersion : execcode::kFormatVersion);
        w.types(m_types);
        w.objectsHead();
        for (int i = 0; i < int(m_p.ObjList.count()); ++i) {
            w.object(i);
            for (const Var &v : m_vars[size_t(i)])
                w.variable(i, v.name, v.typeName, v.start);
            w.objectTail(i, m_timeRows.value(i));
        }
        w.programs(m_out.instructions, programs);
        w.macroTimes(macroTimes);
        w.presence(presence);
        if (heating.any())
            w.heating(heating.profiles, heating.assignments);
        w.sun(m_s.sun);
        w.mail(m_s.mail);
        w.settings(settings);
        m_out.code = w.takeLines();
    }

    const Project &m_p;
    const CompilerSections &m_s;
    CompileOutput m_out;
    QList<execcode::CodeType> m_types;
    QHash<QString, int> m_typeIndex;
    std::vector<QList<Var>> m_vars;
    std::vector<QHash<QString, int>> m_varIndex;
    QHash<int, QStringList> m_timeRows;
    std::vector<std::optional<TypeInfo>> m_objectTypes;

    int m_obj = -1;
    int m_code = kOk;
    QString m_exp;
    QString m_text;
};

} // namespace

CompileOutput CompileProject(const Project &project, const CompilerSections &sections)
{
    return Compiler(project, sections).run();
}
