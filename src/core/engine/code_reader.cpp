/*
 * Parses the text execution code into an ExecutionProgram and refuses the whole file at its first
 * fault, with a German message that names the file line. ReadExecutionCode first checks the DYCODE
 * header, the version and the closing ENDE line's line count and byte sum, then decodes the lines
 * between them and hands them to Reader. Reader moves one cursor through the lines in a fixed
 * section order: plant, types, objects with their extra lines, programs, macro times, presence,
 * heating for newer versions, sun, then mail and project settings; a line left over after these is
 * refused. A fault travels as a thrown Refusal, which ReadExecutionCode catches and turns into
 * error text. Text fields use %XX escapes that DecodeCodeText undoes.
 */
#include "core/engine/code_reader.h"

#include "core/files/ansi_codec.h"
#include "core/language/execution_code.h"

#include <QFile>

#include <cmath>

namespace engine {

namespace {

namespace tag = execcode::tag;

// Limit for ReadExecutionCodeFile only, 256 MiB, checked before the file is read into memory.
constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

// Thrown by refuse and by a few direct throws; only ReadExecutionCode catches it, so Reader never
// returns a half-built program.
struct Refusal
{
    QString message;
};

// The only names accepted after "SYS:" in an expression, matched case-sensitively.
const QLatin1String kSystemNames[] = { QLatin1String("UHRZEIT"), QLatin1String("SONNENAUFGANG"),
    QLatin1String("SONNENUNTERGANG"), QLatin1String("DATUM"), QLatin1String("TAG"),
    QLatin1String("MONATSTAG"), QLatin1String("MONAT"), QLatin1String("JAHR"),
    QLatin1String("STUNDE"), QLatin1String("MINUTE"), QLatin1String("SEKUNDE") };

struct OpName
{
    QLatin1String name;
    Element::Op op;
    // Operands the operator pops from the expression's stack: BTW takes three, NEG one and the
    // rest two.
    int takes;
};
const OpName kOps[] = { { QLatin1String("ADD"), Element::Op::Add, 2 },
    { QLatin1String("SUB"), Element::Op::Sub, 2 }, { QLatin1String("MUL"), Element::Op::Mul, 2 },
    { QLatin1String("DIV"), Element::Op::Div, 2 }, { QLatin1String("NEG"), Element::Op::Neg, 1 },
    { QLatin1String("CAT"), Element::Op::Cat, 2 }, { QLatin1String("EQ"), Element::Op::Eq, 2 },
    { QLatin1String("NE"), Element::Op::Ne, 2 }, { QLatin1String("GT"), Element::Op::Gt, 2 },
    { QLatin1String("LT"), Element::Op::Lt, 2 }, { QLatin1String("GE"), Element::Op::Ge, 2 },
    { QLatin1String("LE"), Element::Op::Le, 2 }, { QLatin1String("BTW"), Element::Op::Btw, 3 },
    { QLatin1String("AND"), Element::Op::And, 2 }, { QLatin1String("OR"), Element::Op::Or, 2 } };

struct AskName
{
    QLatin1String name;
    Element::Ask ask;
};
// Names allowed before "(reference)" in a query element; this table is separate from kCodes, so
// EIN and AUS here do not clash with the instructions of the same name.
const AskName kAsks[] = { { QLatin1String("EIN"), Element::Ask::On },
    { QLatin1String("AUS"), Element::Ask::Off }, { QLatin1String("OFFEN"), Element::Ask::Open },
    { QLatin1String("ZU"), Element::Ask::Closed },
    { QLatin1String("VERRIEGELT"), Element::Ask::Locked },
    { QLatin1String("ENTRIEGELT"), Element::Ask::Unlocked },
    { QLatin1String("AKTIVIERT"), Element::Ask::Active },
    { QLatin1String("GESCHALTET"), Element::Ask::Switched },
    { QLatin1String("SCHALTDAUER"), Element::Ask::Duration },
    { QLatin1String("STOPPZEIT"), Element::Ask::Stopwatch } };

// What an instruction takes after its name.
enum class Shape {
    None,
    Ref,
    // A reference, then an optional non-negative number.
    RefSeconds,
    RefExpr,
    RefExprExpr,
    RefRef,
    Expr,
    ExprExpr,
    // Zero or one expression, stored in expr2 and never in expr.
    OptExpr,
    // An expression, then a non-negative jump target.
    IfExpr,
    Target,
    Seconds,
    Object
};
struct CodeName
{
    QLatin1String name;
    Instruction::Code code;
    Shape shape;
};
using C = Instruction::Code;
// instruction looks a name up by an exact, case-sensitive comparison and keeps the last match, so
// each name must appear here once.
const CodeName kCodes[] = { { QLatin1String("WENN"), C::If, Shape::IfExpr },
    { QLatin1String("SPRUNG"), C::Jump, Shape::Target },
    { QLatin1String("SETZE"), C::Set, Shape::RefExpr },
    { QLatin1String("EIN"), C::On, Shape::RefSeconds },
    { QLatin1String("AUS"), C::Off, Shape::Ref }, { QLatin1String("UM"), C::Toggle, Shape::Ref },
    { QLatin1String("OEFFNEN"), C::Open, Shape::Ref },
    { QLatin1String("SCHLIESSEN"), C::Close, Shape::Ref },
    { QLatin1String("RAUF"), C::Up, Shape::Ref }, { QLatin1String("RUNTER"), C::Down, Shape::Ref },
    { QLatin1String("VERRIEGELN"), C::Lock, Shape::Ref },
    { QLatin1String("ENTRIEGELN"), C::Unlock, Shape::Ref },
    { QLatin1String("ZUSTAND"), C::State, Shape::RefExpr },
    { QLatin1String("WERT"), C::Value, Shape::RefExprExpr },
    { QLatin1String("STEUERN"), C::Control, Shape::Ref },
    { QLatin1String("WIE"), C::Like, Shape::RefRef },
    { QLatin1String("WARTE"), C::Wait, Shape::Seconds },
    { QLatin1String("AUFRUFEN"), C::Call, Shape::Object },
    { QLatin1String("STARTE"), C::Start, Shape::Object },
    { QLatin1String("WAVE"), C::Wave, Shape::Expr },
    { QLatin1String("PROGRAMM"), C::Run, Shape::Expr },
    { QLatin1String("MAIL"), C::Mail, Shape::Expr },
    { QLatin1String("MAILHOLEN"), C::FetchMail, Shape::None },
    { QLatin1String("NOSEND"), C::NoSend, Shape::Ref },
    { QLatin1String("AKTIVIEREN"), C::Activate, Shape::Ref },
    { QLatin1String("DEAKTIVIEREN"), C::Deactivate, Shape::Ref },
    { QLatin1String("SICHTBAR"), C::Show, Shape::Ref },
    { QLatin1String("UNSICHTBAR"), C::Hide, Shape::Ref },
    { QLatin1String("STARTUHR"), C::StartWatch, Shape::Ref },
    { QLatin1String("SPRACHE"), C::Speak, Shape::Expr },
    { QLatin1String("ANZEIGEN"), C::Display, Shape::ExprExpr },
    { QLatin1String("ANZEIGELOESCHEN"), C::ClearDisplay, Shape::OptExpr },
    { QLatin1String("VERLASSEN"), C::Leave, Shape::None },
    { QLatin1String("ERLEDIGT"), C::Done, Shape::None } };

// Holds the lines, the index m_at of the current line, that line split at ';' in m_fields, and the
// program m_p being built. read moves m_p out, so each Reader serves one read call.
class Reader
{
public:
    Reader(QStringList lines, int version)
        : m_lines(std::move(lines))
    {
        m_p.version = version;
    }

    // Each section expects its tag at the line where the previous section stopped, so this order
    // must match the file's section order.
    ExecutionProgram read()
    {
        header();
        types();
        objects();
        programs();
        macroTimes();
        presence();
        // Older versions have no heating section and go straight on to sun.
        if (m_p.version >= execcode::kHeatingFormatVersion)
            heating();
        sun();
        tail();
        return std::move(m_p);
    }

private:
    // Line numbers count in the file: its first line is not in m_lines.
    [[noreturn]] void refuse(const QString &what) const
    {
        throw Refusal { QStringLiteral("Ausführungscode, Zeile %1: %2").arg(m_at + 2).arg(what) };
    }

    // False past the last line, so the while loops over optional sections stop at the end of the
    // file.
    bool atTag(QStringView t) const { return m_at < m_lines.size() && m_fields.value(0) == t; }
    void load()
    {
        // Past the end the fields are empty, so value(0) yields an empty tag and expect refuses.
        m_fields = m_at < m_lines.size() ? m_lines.at(m_at).split(QLatin1Char(';')) : QStringList();
    }
    void next()
    {
        ++m_at;
        load();
    }
    void expect(QStringView t)
    {
        if (m_at >= m_lines.size() || m_fields.value(0) != t)
            refuse(QStringLiteral("\"%1\" erwartet, \"%2\" gefunden")
                       .arg(t.toString(), m_fields.value(0)));
    }
    // Counts the fields after the tag: "X;a;b" has two. Both bounds are inclusive.
    void fieldCount(qsizetype least, qsizetype most) const
    {
        const qsizetype n = m_fields.size() - 1;
        if (n < least || n > most)
            refuse(QStringLiteral("falsche Anzahl Felder (%1)").arg(n));
    }
    int integer(qsizetype i, int least = INT_MIN, int most = INT_MAX) const
    {
        // A missing field reads as an empty string, which toInt rejects, so it is refused as an
        // invalid number.
        return integerOf(m_fields.value(i), least, most);
    }
    int integerOf(const QString &s, int least = INT_MIN, int most = INT_MAX) const
    {
        bool ok = false;
        const int v = s.toInt(&ok);
        if (!ok)
            refuse(QStringLiteral("ungültige Zahl \"%1\"").arg(s));
        if (v < least || v > most)
            refuse(QStringLiteral("Zahl %1 außerhalb des erlaubten Bereichs").arg(v));
        return v;
    }
    double real(const QString &s) const
    {
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            refuse(QStringLiteral("ungültige Zahl \"%1\"").arg(s));
        return v;
    }
    QString text(const QString &s) const
    {
        const std::optional<QString> t = DecodeCodeText(s);
        if (!t)
            refuse(QStringLiteral("ungültiger Text \"%1\"").arg(s));
        return *t;
    }
    // Checks against the objects read so far; every caller runs after objects(), when all of them
    // are known.
    int objectNumber(const QString &s) const
    {
        const int v = integerOf(s);
        if (v < 0 || v >= m_p.objects.size())
            refuse(QStringLiteral("Objekt %1 gibt es nicht").arg(s));
        return v;
    }
    int count(QStringView t)
    {
        expect(t);
        fieldCount(1, 1);
        // A section head with exactly one field holding a non-negative count.
        return integer(1, 0);
    }

    void header()
    {
        load();
        expect(tag::kPlant);
        // Fields after the third are accepted up to sixteen and ignored.
        fieldCount(0, 16);
        m_p.central = text(m_fields.value(1));
        m_p.engineAddress = text(m_fields.value(2));
        bool ok = false;
        const int port = m_fields.value(3).toInt(&ok);
        // Unlike other numbers, a bad or out-of-range port is not refused but stored as 0.
        m_p.port = ok && port > 0 && port < 65536 ? port : 0;
        next();
    }

    void types()
    {
        const int n = count(tag::kTypes);
        next();
        for (int t = 0; t < n; ++t) {
            expect(tag::kType);
            fieldCount(3, INT_MAX);
            // Type numbers must run 0, 1, 2 in file order.
            if (integer(1) != t)
                refuse(QStringLiteral("Typnummer %1 erwartet").arg(t));
            CodeTypeDef def;
            def.name = text(m_fields[2]);
            const int states = integer(3, 0);
            // Example: "X;0;name;2;a;b" has six fields, and 6 - 4 = 2 matches the state count.
            if (states != m_fields.size() - 4)
                refuse(QStringLiteral("Zahl der Zustände passt nicht"));
            for (qsizetype i = 4; i < m_fields.size(); ++i)
                def.states << text(m_fields[i]);
            m_p.types << def;
            next();
        }
    }

    // The five built-in names or any type read by types(), compared without case; types() runs
    // before objects(), so all of them are known here.
    bool knownType(const QString &name) const
    {
        static const QLatin1String plain[] = { QLatin1String("Zahl"), QLatin1String("Zeichen"),
            QLatin1String("Datum"), QLatin1String("Uhr"), QLatin1String("Zeit") };
        for (const QLatin1String &p : plain)
            if (name.compare(p, Qt::CaseInsensitive) == 0)
                return true;
        for (const CodeTypeDef &t : m_p.types)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    void objects()
    {
        const int n = count(tag::kObjects);
        next();
        // The main-object field may name an object later in the file, so it is kept raw and
        // resolved after the loop.
        QList<std::pair<int, QString>> mains; // checked when all objects are known
        for (int index = 0; index < n; ++index) {
            expect(tag::kObject);
            fieldCount(21, 21);
            if (integer(1) != index)
                refuse(QStringLiteral("Objektnummer %1 erwartet").arg(index));
            CodeObject o;
            o.name = text(m_fields[2]);
            const QString art = text(m_fields[3]);
            // The kind must be exactly one character among U, N, S, B, M or a space.
            if (art.size() != 1 || !QStringLiteral("UNSBM ").contains(art))
                refuse(QStringLiteral("unbekannte Objektart \"%1\"").arg(art));
            o.art = art[0];
            o.kind = text(m_fields[4]);
            o.valCode = integer(5);
            o.hdwTyp = integer(6);
            o.hdwKind = integer(7);
            o.devCode = integer(8);
            o.hdwConfirm = integer(9);
            o.execEvent = integer(10);
            o.execTime = integer(11, 0);
            o.minVal = real(m_fields[12]);
            o.maxVal = real(m_fields[13]);
            o.allVal = real(m_fields[14]);
            o.bitInfos = integer(15);
            o.flags = integer(16, 0);
            o.ordNo = integer(17);
            o.userId = integer(18);
            mains.append({ index, m_fields[19] });
            o.startState = integer(20, -1);
            o.startValue = text(m_fields[21]);
            next();
            // Extra lines are read before o is appended; own() compares against index, not against
            // m_p.objects.
            extras(index, o);
            m_p.objects << o;
        }
        for (const auto &[index, main] : mains) {
            bool ok = false;
            const int v = main.toInt(&ok);
            // -1 is accepted next to valid numbers. This throws without a line number because the
            // cursor has long moved past the object's line.
            if (!ok || v < -1 || v >= m_p.objects.size())
                throw Refusal { QStringLiteral("Ausführungscode: Hauptobjekt %1 von Objekt %2 gibt "
                                               "es nicht")
                                    .arg(main)
                                    .arg(index) };
            m_p.objects[index].mainObject = v;
        }
    }

    // Extra lines come in any order and any number and belong to the object just read; the first
    // line with another tag ends them and stays current for the caller.
    void extras(int index, CodeObject &o)
    {
        const auto own = [&] {
            if (integer(1) != index)
                refuse(QStringLiteral("Zeile gehört nicht zu Objekt %1").arg(index));
        };
        for (;;) {
            if (atTag(tag::kStates)) {
                fieldCount(1, INT_MAX);
                own();
                for (qsizetype i = 2; i < m_fields.size(); ++i)
                    o.states << text(m_fields[i]);
            } else if (atTag(tag::kHardware)) {
                fieldCount(1, INT_MAX);
                own();
                for (qsizetype i = 2; i < m_fields.size(); ++i) {
                    const qsizetype eq = m_fields[i].indexOf(QLatin1Char('='));
                    // An '=' at position 0 means an empty key and is refused too. The key is kept
                    // raw and only the value is decoded.
                    if (eq <= 0)
                        refuse(QStringLiteral("Gerätefeld ohne \"=\": \"%1\"").arg(m_fields[i]));
                    o.hardware.insert(m_fields[i].left(eq), text(m_fields[i].mid(eq + 1)));
                }
            } else if (atTag(tag::kVariable)) {
                fieldCount(4, 4);
                own();
                CodeVariable v { text(m_fields[2]), text(m_fields[3]), text(m_fields[4]) };
                if (!knownType(v.type))
                    refuse(QStringLiteral("unbekannter Typ \"%1\"").arg(v.type));
                o.variables << v;
            } else if (atTag(tag::kSystemVariable)) {
                fieldCount(2, INT_MAX);
                own();
                CodeSystemVariable v;
                v.name = text(m_fields[2]);
                // A missing or empty field gives -3; otherwise the range is -6 to the last type
                // number, so with two types -6 to 1.
                v.typeCode = m_fields.size() > 3 && !m_fields[3].isEmpty()
                    ? integer(3, -6, int(m_p.types.size()) - 1)
                    : -3;
                for (qsizetype i = 4; i < m_fields.size(); ++i)
                    v.fields << text(m_fields[i]);
                o.systemVariables << v;
            } else if (atTag(tag::kGroup)) {
                fieldCount(2, 2);
                own();
                o.groups << text(m_fields[2]);
            } else if (atTag(tag::kTimeRow)) {
                fieldCount(5, 5);
                own();
                CodeTimeRow r;
                r.value = text(m_fields[2]);
                r.days = integer(3, 0, 127);
                r.start = integer(4, 0, 90002);
                // Seconds of a day, 0 to 86399, plus only the two values 90001 and 90002.
                if (r.start >= 86400 && r.start != 90001 && r.start != 90002)
                    refuse(QStringLiteral("ungültige Uhrzeit %1").arg(r.start));
                r.seconds = integer(5, 0);
                o.timeRows << r;
            } else {
                return;
            }
            next();
        }
    }

    // Each program line names an object and its instruction count, and the instructions follow
    // directly, numbered from 0. The counts of all programs must add up to the section's total.
    void programs()
    {
        const int total = count(tag::kPrograms);
        next();
        qint64 seen = 0;
        while (atTag(tag::kProgram)) {
            fieldCount(2, 2);
            const int object = objectNumber(m_fields[1]);
            const int n = integer(2, 0, 65535);
            CodeObject &o = m_p.objects[object];
            // A second program line for the same object is refused once the first has left
            // instructions.
            if (!o.program.isEmpty())
                refuse(QStringLiteral("zweites Programm für Objekt %1").arg(object));
            next();
            for (int pc = 0; pc < n; ++pc) {
                // Reports a missing instruction by number instead of reading the empty fields past
                // the end.
                if (m_at >= m_lines.size())
                    refuse(QStringLiteral("Befehl %1 fehlt").arg(pc));
                o.program << instruction(object, pc);
                next();
            }
            // Checked after the whole program because a target may point forward. A target may
            // equal n, one past the last instruction: with n = 3, targets 0 to 3 pass.
            for (const Instruction &in : std::as_const(o.program))
                if ((in.code == C::If || in.code == C::Jump) && in.number > n)
                    throw Refusal { QStringLiteral("Ausführungscode: Sprungziel %1 im Programm von "
                                                   "Objekt %2 liegt außerhalb")
                                        .arg(in.number)
                                        .arg(object) };
            seen += n;
        }
        if (seen != total)
            refuse(
                QStringLiteral("Zahl der Befehle passt nicht (%1 statt %2)").arg(seen).arg(total));
    }

    Instruction instruction(int object, int pc)
    {
        // Fields are instruction number, row, name, then operands; the number must equal pc.
        if (m_fields.size() < 3 || integer(0) != pc)
            refuse(QStringLiteral("Befehl %1 erwartet").arg(pc));
        Instruction in;
        in.row = integer(1, 0);
        const CodeName *name = nullptr;
        for (const CodeName &c : kCodes)
            if (m_fields[2] == c.name)
                name = &c;
        if (!name)
            refuse(QStringLiteral("unbekannter Befehl \"%1\"").arg(m_fields[2]));
        in.code = name->code;
        const QStringList ops = m_fields.mid(3);
        const auto take = [&](qsizetype least, qsizetype most) {
            if (ops.size() < least || ops.size() > most)
                refuse(QStringLiteral("falsche Zahl von Operanden bei %1").arg(name->name));
        };
        switch (name->shape) {
        case Shape::None:
            take(0, 0);
            break;
        case Shape::Ref:
            take(1, 1);
            in.ref = reference(ops[0], object);
            break;
        case Shape::RefSeconds:
            take(1, 2);
            in.ref = reference(ops[0], object);
            if (ops.size() > 1)
                in.number = integerOf(ops[1], 0);
            break;
        case Shape::RefExpr:
            take(2, 2);
            in.ref = reference(ops[0], object);
            in.expr = expression(ops[1], object);
            break;
        case Shape::RefExprExpr:
            take(2, 3);
            in.ref = reference(ops[0], object);
            in.expr = expression(ops[1], object);
            if (ops.size() > 2) {
                in.expr2 = expression(ops[2], object);
                in.hasExpr2 = true;
            }
            break;
        case Shape::RefRef:
            take(2, 2);
            in.ref = reference(ops[0], object);
            in.ref2 = reference(ops[1], object);
            break;
        case Shape::Expr:
            take(1, 1);
            in.expr = expression(ops[0], object);
            break;
        case Shape::ExprExpr:
            take(1, 2);
            in.expr = expression(ops[0], object);
            if (ops.size() > 1) {
                in.expr2 = expression(ops[1], object);
                in.hasExpr2 = true;
            }
            break;
        case Shape::OptExpr:
            take(0, 1);
            if (!ops.isEmpty()) {
                in.expr2 = expression(ops[0], object);
                in.hasExpr2 = true;
            }
            break;
        case Shape::IfExpr:
            take(2, 2);
            in.expr = expression(ops[0], object);
            in.number = integerOf(ops[1], 0);
            break;
        case Shape::Target:
            take(1, 1);
            in.number = integerOf(ops[0], 0);
            break;
        case Shape::Seconds:
            take(1, 1);
            in.number = integerOf(ops[0], 0);
            break;
        case Shape::Object:
            take(1, 1);
            in.number = objectNumber(ops[0]);
            break;
        }
        return in;
    }

    // Local references check only declared variables; systemToo also admits system variables.
    // Names compare without case.
    bool hasVariable(int object, const QString &name, bool systemToo) const
    {
        const CodeObject &o = m_p.objects.at(object);
        for (const CodeVariable &v : o.variables)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        if (systemToo)
            for (const CodeSystemVariable &v : o.systemVariables)
                if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    }

    // Returns nullopt only when no prefix matches; a known prefix with bad content refuses at
    // once, so expression never tries such a token as an operator. Example: "V:3:Temp" gives
    // object 3 and variable "Temp".
    std::optional<Ref> tryReference(QStringView s, int own) const
    {
        Ref r;
        if (s.startsWith(u"O:")) {
            r.kind = Ref::Kind::Object;
            r.object = objectNumber(s.mid(2).toString());
            return r;
        }
        if (s.startsWith(u"L:")) {
            r.kind = Ref::Kind::Local;
            r.object = own;
            r.name = text(s.mid(2).toString());
            if (!hasVariable(own, r.name, false))
                refuse(QStringLiteral("lokale Variable \"%1\" gibt es nicht").arg(r.name));
            return r;
        }
        if (s.startsWith(u"V:")) {
            // The search starts after "V:", so the first colon after the prefix ends the object
            // number and the name may hold further colons.
            const qsizetype colon = s.indexOf(QLatin1Char(':'), 2);
            if (colon < 0)
                refuse(QStringLiteral("ungültige Referenz \"%1\"").arg(s));
            r.kind = Ref::Kind::Variable;
            r.object = objectNumber(s.mid(2, colon - 2).toString());
            r.name = text(s.mid(colon + 1).toString());
            if (!hasVariable(r.object, r.name, true))
                refuse(QStringLiteral("Variable \"%1\" von Objekt %2 gibt es nicht")
                           .arg(r.name)
                           .arg(r.object));
            return r;
        }
        return std::nullopt;
    }

    Ref reference(const QString &s, int own) const
    {
        const std::optional<Ref> r = tryReference(s, own);
        if (!r)
            refuse(QStringLiteral("ungültige Referenz \"%1\"").arg(s));
        return *r;
    }

    // Parses postfix tokens separated by single spaces. depth is the stack height: each operand
    // adds one, an operator first removes its operand count. Example: "N:1 N:2 ADD" gives 1, 2,
    // then 2 - 2 + 1 = 1. An empty string or a double space yields an empty token, which matches
    // nothing and is refused.
    Expression expression(const QString &s, int own) const
    {
        Expression e;
        int depth = 0;
        const auto bad = [&] { refuse(QStringLiteral("fehlerhafter Ausdruck \"%1\"").arg(s)); };
        for (const QString &token : s.split(QLatin1Char(' '))) {
            Element el;
            const QStringView t(token);
            if (t.startsWith(u"N:")) {
                el.kind = Element::Kind::Number;
                el.number = real(token.mid(2));
            } else if (t.startsWith(u"T:")) {
                el.kind = Element::Kind::Text;
                el.text = text(token.mid(2));
            } else if (t.startsWith(u"Z:")) {
                el.kind = Element::Kind::Time;
                el.number = real(token.mid(2));
            } else if (t.startsWith(u"D:")) {
                el.kind = Element::Kind::Date;
                el.date = QDate::fromString(token.mid(2), QStringLiteral("yyyyMMdd"));
                // The length check demands exactly eight characters after "D:".
                if (!el.date.isValid() || token.size() != 10)
                    refuse(QStringLiteral("ungültiges Datum \"%1\"").arg(token));
            } else if (t.startsWith(u"W:")) {
                el.kind = Element::Kind::Weekday;
                el.number = integerOf(token.mid(2), 0, 6);
            } else if (t.startsWith(u"S:")) {
                el.kind = Element::Kind::State;
                el.number = integerOf(token.mid(2), 0, 65535);
            } else if (t.startsWith(u"SYS:")) {
                el.kind = Element::Kind::System;
                el.text = token.mid(4);
                if (std::none_of(std::begin(kSystemNames), std::end(kSystemNames),
                        [&](QLatin1String n) { return n == el.text; }))
                    refuse(QStringLiteral("unbekannter Systemwert \"%1\"").arg(el.text));
            } else if (const std::optional<Ref> r = tryReference(t, own)) {
                el.kind = Element::Kind::Value;
                el.ref = *r;
            } else if (t.endsWith(u')') && t.contains(u'(')) {
                const qsizetype open = t.indexOf(u'(');
                const QStringView askName = t.left(open);
                const AskName *a = nullptr;
                for (const AskName &k : kAsks)
                    if (askName == k.name)
                        a = &k;
                const std::optional<Ref> inner
                    = a ? tryReference(t.mid(open + 1, t.size() - open - 2), own) : std::nullopt;
                if (!inner)
                    bad();
                el.kind = Element::Kind::Query;
                el.ask = a->ask;
                el.ref = *inner;
            } else {
                const OpName *op = nullptr;
                for (const OpName &k : kOps)
                    if (t == k.name)
                        op = &k;
                if (!op)
                    bad();
                // An operator with fewer operands on the stack than it takes is refused.
                if (depth < op->takes)
                    bad();
                depth -= op->takes;
                el.kind = Element::Kind::Operator;
                el.op = op->op;
            }
            ++depth;
            e << el;
        }
        if (depth != 1)
            bad();
        return e;
    }

    // A counted section; each row's macro is an object number.
    void macroTimes()
    {
        const int n = count(tag::kMacroTimes);
        next();
        for (int i = 0; i < n; ++i) {
            expect(tag::kMacroTime);
            fieldCount(3, 3);
            CodeMacroTime m;
            m.days = integer(1, 0, 127);
            m.start = startTime(2);
            m.macro = objectNumber(m_fields[3]);
            m_p.macroTimes << m;
            next();
        }
    }

    // Shared rule for start times: seconds of a day, 0 to 86399, or 90001 or 90002.
    int startTime(qsizetype i) const
    {
        const int s = integer(i, 0, 90002);
        if (s >= 86400 && s != 90001 && s != 90002)
            refuse(QStringLiteral("ungültige Uhrzeit %1").arg(s));
        return s;
    }

    void presence()
    {
        const int n = count(tag::kPresence);
        next();
        for (int i = 0; i < n; ++i) {
            expect(tag::kPresenceRow);
            fieldCount(7, 7);
            CodePresenceRow r;
            r.days = integer(1, 0, 127);
            r.from = startTime(2);
            // The end time also allows -1, which the start time does not.
            r.to = integer(3, -1, 90002);
            if (r.to >= 86400 && r.to != 90001 && r.to != 90002)
                refuse(QStringLiteral("ungültige Uhrzeit %1").arg(r.to));
            r.device = objectNumber(m_fields[4]);
            r.value = integer(5);
            r.shortest = integer(6, 0);
            r.longest = integer(7, -1);
            m_p.presence << r;
            next();
        }
    }

    // Profile lines, then heating lines, both without a count and read while the tag matches, so
    // either may be absent. Profiles come first because heating lines refer to them.
    void heating()
    {
        while (atTag(tag::kHeatingProfile)) {
            fieldCount(3, 3);
            CodeHeatingProfile p;
            p.number = integer(1, 1, 7);
            for (const CodeHeatingProfile &q : std::as_const(m_p.heatingProfiles))
                if (q.number == p.number)
                    refuse(QStringLiteral("Heizprofil %1 steht zweimal").arg(p.number));
            p.off = real(m_fields[2]);
            p.on = real(m_fields[3]);
            // Both differences must lie within -10 to 10 inclusive.
            if (std::abs(p.off) > 10 || std::abs(p.on) > 10)
                refuse(QStringLiteral("Temperaturdifferenz außerhalb von -10 bis 10"));
            m_p.heatingProfiles << p;
            next();
        }
        while (atTag(tag::kHeating)) {
            fieldCount(5, 5);
            CodeHeating h;
            if (m_fields[1] != QLatin1String("H") && m_fields[1] != QLatin1String("K"))
                refuse(QStringLiteral("unbekannte Regelungsart \"%1\"").arg(m_fields[1]));
            h.cooling = m_fields[1] == QLatin1String("K");
            h.actual = numberReference(m_fields[2]);
            h.setpoint = numberReference(m_fields[3]);
            h.actuator = objectNumber(m_fields[4]);
            const CodeObject &a = m_p.objects.at(h.actuator);
            // The actuator must be of kind 'U' and have exactly two states.
            if (a.art != QLatin1Char('U') || a.states.size() != 2)
                refuse(QStringLiteral("Objekt %1 ist kein Schaltaktor").arg(h.actuator));
            const int number = integer(5, 1, 7);
            // Stores the profile's position in heatingProfiles, not its number: with profiles 3
            // and 1 in that order, number 1 gives position 1.
            for (qsizetype i = 0; i < m_p.heatingProfiles.size(); ++i)
                if (m_p.heatingProfiles[i].number == number)
                    h.profile = int(i);
            if (h.profile < 0)
                refuse(QStringLiteral("Heizprofil %1 gibt es nicht").arg(number));
            m_p.heating << h;
            next();
        }
    }

    // A temperature: a number object or a number variable of some object.
    Ref numberReference(const QString &s) const
    {
        // L: is refused here because there is no own object; -1 is passed as own only for that
        // reason.
        if (s.startsWith(QLatin1String("L:")))
            refuse(QStringLiteral("ungültige Referenz \"%1\"").arg(s));
        const Ref r = reference(s, -1);
        const CodeObject &o = m_p.objects.at(r.object);
        // An object reference counts only for kind 'N'. For a name both declared and among the
        // system variables, the system-variable loop runs last and decides.
        bool numeric = r.kind == Ref::Kind::Object && o.art == QLatin1Char('N');
        if (r.kind == Ref::Kind::Variable) {
            for (const CodeVariable &v : o.variables)
                if (v.name.compare(r.name, Qt::CaseInsensitive) == 0)
                    numeric = v.type.compare(QLatin1String("Zahl"), Qt::CaseInsensitive) == 0;
            for (const CodeSystemVariable &v : o.systemVariables)
                if (v.name.compare(r.name, Qt::CaseInsensitive) == 0)
                    numeric = v.typeCode == -1 || v.typeCode == -2;
        }
        if (!numeric)
            refuse(QStringLiteral("\"%1\" ist keine Zahl").arg(s));
        return r;
    }

    // Each field is decoded first and then split at its first '=', so an escaped '=' also
    // separates. Unknown keys are skipped.
    void sun()
    {
        expect(tag::kSun);
        bool longitude = false, latitude = false;
        for (qsizetype i = 1; i < m_fields.size(); ++i) {
            const QString f = text(m_fields[i]);
            const qsizetype eq = f.indexOf(QLatin1Char('='));
            if (eq <= 0)
                refuse(QStringLiteral("Sonnenfeld ohne \"=\": \"%1\"").arg(f));
            const QString key = f.left(eq);
            const QString value = f.mid(eq + 1).trimmed();
            if (key == QLatin1String("LE")) {
                m_p.sun.Longitude = real(value);
                // Out-of-range values are still stored, but they leave hasSun false.
                longitude = std::abs(m_p.sun.Longitude) <= 180;
            } else if (key == QLatin1String("WI")) {
                m_p.sun.Latitude = real(value);
                latitude = std::abs(m_p.sun.Latitude) <= 90;
            } else if (key == QLatin1String("RK")) {
                m_p.sun.SunriseCorr = integerOf(value, -1440, 1440);
            } else if (key == QLatin1String("SK")) {
                m_p.sun.SunsetCorr = integerOf(value, -1440, 1440);
            } else {
                QString *const limit = key == QLatin1String("RF") ? &m_p.sun.SunriseEarliest
                    : key == QLatin1String("RS")                  ? &m_p.sun.SunriseLatest
                    : key == QLatin1String("SF")                  ? &m_p.sun.SunsetEarliest
                    : key == QLatin1String("SS")                  ? &m_p.sun.SunsetLatest
                                                                  : nullptr;
                // Other keys of the work file's section (the postal code) carry nothing here.
                if (limit)
                    *limit = QTime(0, 0)
                                 .addSecs(integerOf(value, 0, 86399))
                                 .toString(QStringLiteral("HH:mm:ss"));
            }
        }
        m_p.hasSun = longitude && latitude;
        next();
    }

    // Mail and project-setting lines in any mix, each with exactly two fields.
    void tail()
    {
        while (atTag(tag::kMail) || atTag(tag::kProjectSetting)) {
            fieldCount(2, 2);
            if (atTag(tag::kMail)) {
                m_p.mail.insert(text(m_fields[1]), text(m_fields[2]));
            } else {
                const QString key = text(m_fields[1]);
                static const QLatin1String objectKeys[]
                    = { QLatin1String("SM"), QLatin1String("LM"), QLatin1String("CM"),
                          QLatin1String("GE"), QLatin1String("HS"), QLatin1String("SL"),
                          QLatin1String("SH"), QLatin1String("SC"), QLatin1String("PSIMSW") };
                // For these keys the value must be a valid object number; the result only serves
                // as a check, and the value is stored as decoded text.
                if (std::any_of(std::begin(objectKeys), std::end(objectKeys),
                        [&](QLatin1String k) { return k == key; }))
                    objectNumber(m_fields[2]);
                m_p.settings.append({ key, text(m_fields[2]) });
            }
            next();
        }
        // Any line after these sections is refused; the ENDE line was already removed by
        // ReadExecutionCode.
        if (m_at < m_lines.size())
            refuse(QStringLiteral("unbekannte Zeile \"%1\"").arg(m_fields.value(0)));
    }

    QStringList m_lines;
    QStringList m_fields;
    qsizetype m_at = 0;
    ExecutionProgram m_p;
};

} // namespace

// Each "%" must be followed by two hex digits and becomes one character of code 0 to 255: "a%3Bb"
// gives "a;b". A truncated escape at the end, such as "%4", or non-hex digits make it return
// nullopt.
std::optional<QString> DecodeCodeText(QStringView field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != u'%') {
            out += field[i];
            continue;
        }
        bool ok = false;
        // i + 2 < size makes sure both digits exist before they are read.
        const uint code = i + 2 < field.size() ? field.mid(i + 1, 2).toUInt(&ok, 16) : 0;
        if (!ok)
            return std::nullopt;
        out += QChar(code);
        i += 2;
    }
    return out;
}

std::optional<ExecutionProgram> ReadExecutionCode(const QByteArray &bytes, QString &error)
{
    // A trailing newline leaves an empty last element, which is removed, and a CR before each
    // newline is cut, so CRLF and LF files count the same. An empty input ends up with no lines
    // and fails the header check.
    QList<QByteArray> raw = bytes.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    for (QByteArray &line : raw)
        if (line.endsWith('\r'))
            line.chop(1);

    // Kind and version first: a newer file may close differently.
    const QList<QByteArray> head = raw.value(0).split(';');
    if (head.size() != 2 || head[0] != "DYCODE") {
        error = QStringLiteral("Die Datei ist kein Ausführungscode.");
        return std::nullopt;
    }
    bool ok = false;
    const int version = head[1].toInt(&ok);
    // The version must lie between the oldest and newest known format, inclusive; at most 20
    // characters of a bad value are echoed.
    if (!ok || version < execcode::kFormatVersion || version > execcode::kNewestFormatVersion) {
        error = QStringLiteral(
            "Unbekannte Version des Ausführungscodes: %1 (bekannt sind die Versionen %2 bis %3).")
                    .arg(QString::fromLatin1(head[1].left(20)))
                    .arg(execcode::kFormatVersion)
                    .arg(execcode::kNewestFormatVersion);
        return std::nullopt;
    }
    const QList<QByteArray> end = raw.last().split(';');
    // The sum adds every byte of each line before the last, without line ends, in 32 bits that
    // wrap on overflow. The ENDE count is the number of those lines, header included: a header and
    // ten body lines need a count of 11.
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); ++i)
        for (const char b : std::as_const(raw[i]))
            sum += quint8(b);
    bool countOk = false, sumOk = false;
    // A file with only the header fails here because its last line is the header itself.
    if (end.size() != 3 || end[0] != "ENDE" || end[1].toLongLong(&countOk) != raw.size() - 1
        || !countOk || end[2].toUInt(&sumOk) != sum || !sumOk) {
        error = QStringLiteral(
            "Der Ausführungscode ist beschädigt: Zeilenzahl oder Prüfsumme der Zeile ENDE passt "
            "nicht.");
        return std::nullopt;
    }

    QStringList lines;
    // At least two lines exist here, header and ENDE, so the reserve size is never negative.
    lines.reserve(raw.size() - 2);
    for (qsizetype i = 1; i + 1 < raw.size(); ++i)
        lines << ansi::decode(raw[i]);
    try {
        Reader reader(std::move(lines), version);
        return reader.read();
    } catch (const Refusal &refusal) {
        error = refusal.message;
        return std::nullopt;
    }
}

std::optional<ExecutionProgram> ReadExecutionCodeFile(const QString &path, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Datei %1 kann nicht gelesen werden: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so an oversized file is never loaded.
    if (f.size() > kMaxFileSize) {
        error = QStringLiteral("Datei %1 ist zu groß für einen Ausführungscode.").arg(path);
        return std::nullopt;
    }
    return ReadExecutionCode(f.readAll(), error);
}

} // namespace engine
