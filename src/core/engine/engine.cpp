/*
 * Interprets an ExecutionProgram: each object holds a current value and named variables, and
 * programs are instruction lists that use a stack-based evaluator for expressions. start() fills
 * values and variables, reports sun rows that cannot switch, and schedules every timer on the
 * EngineClock. Each timer reschedules itself when it fires. A program run is a shared Run of call
 * frames: step() advances it until it ends, or until a Wait hands it to the clock, which calls
 * resume() later. Changes go through assign(), which reports them via onChange and sends them via
 * onSend; m_sequence orders switches against program starts.
 */
#include "core/engine/engine.h"

#include "core/language/statement_language.h"
#include "core/time/sun_times.h"
#include "core/time/time_rows.h"
#include "core/time/time_tables.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A fault in code from outside must not hang the engine: a run ends after this many steps,
// calls nest this deep, and one moment sees at most this many program starts.
constexpr int kMaxSteps = 1000000;
// Counted in frames: a Call made with 32 frames on the stack is refused with a fault.
constexpr int kMaxCallDepth = 32;
// Counted per millisecond of clock time, because runProgram resets m_burst whenever now changes.
constexpr int kMaxRunsAtOnce = 10000;

// Every kind except Text and Date compares and calculates through its number: Time in seconds,
// State as an index, Weekday and Bool.
bool numeric(Value::Kind k)
{
    return k != Value::Kind::Text && k != Value::Kind::Date;
}

Value number(double v, Value::Kind kind = Value::Kind::Number)
{
    Value r;
    r.kind = kind;
    r.number = v;
    return r;
}

Value boolean(bool b)
{
    // Bool values hold 1 or 0 in number, which And, Or and If test against zero.
    return number(b ? 1 : 0, Value::Kind::Bool);
}

// Accepts a decimal comma: " 3,5 " becomes 3.5. Text that does not parse, infinity and NaN give
// none.
std::optional<double> parseNumber(QString text)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString formatNumber(double v)
{
    // Whole numbers below 1e15 in magnitude print without decimals, so 42.0 gives "42". Others use
    // 15 significant digits with a comma, so 3.5 gives "3,5", which parseNumber reads back.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString formatSeconds(double seconds)
{
    // Rounds to whole seconds and does not wrap hours at 24: 3725 gives "01:02:05", -90 gives
    // "-00:01:30", 90000 gives "25:00:00".
    qint64 s = qint64(std::llround(seconds));
    const bool negative = s < 0;
    s = std::abs(s);
    return QStringLiteral("%1%2:%3:%4")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Intervals by their bit, in milliseconds; "permanent" as often as the fastest one.
constexpr std::pair<int, int> kIntervals[] = { { 1, 100 }, { 2, 100 }, { 4, 250 }, { 8, 500 },
    { 16, 1000 }, { 32, 5000 }, { 64, 10000 }, { 128, 30000 }, { 256, 60000 }, { 512, 300000 },
    { 1024, 600000 }, { 2048, 1800000 }, { 4096, 3600000 } };
// The execTime bit that asks for a run at every midnight; scheduleInterval masks it out, and
// start() schedules it through scheduleDayChange.
constexpr int kDayChange = 16384;

} // namespace

// Runtime state of one object, at the same index as its code in m_p.objects.
struct Engine::Object
{
    Value value;
    QHash<QString, Value> vars; // locals and system variables by upper-case name
    // Set to the start time by start() and stamped by assign() on each real change; the Duration
    // query counts from it.
    QDateTime lastChange;
    quint64 switched = 0; // m_sequence at the last switch or press
    quint64 lastRun = 0; // m_sequence when its program last started
    // Cleared by flag 2 at start or by Deactivate; an inactive object runs no program and applies
    // no time row.
    bool active = true;
    bool visible = true;
    // Set by NoSend and consumed by send() on the next send.
    bool noSend = false;
    bool running = false; // a run of its program waits
    // Pending delayed off from an On with a duration; a further such On cancels it before setting
    // a new one.
    EngineClock::TimerId offTimer = 0;
};

// One program in a run's call stack.
struct Engine::Frame
{
    int object = -1;
    // Index of the next instruction; setting it to the program size ends the frame at the next
    // step.
    int pc = 0;
    quint64 since = 0; // "geschaltet" looks for switches after this
    // Objects queued by Start, run only when this frame ends; Done discards them.
    QList<int> starts;
};

// One program run, kept alive by a shared_ptr across Wait timers.
struct Engine::Run
{
    QList<Frame> frames;
    // What started the run; every line reason and fault text of the run carries it.
    QString why;
    // Counts instructions over all frames of the run, including those after a Wait, against
    // kMaxSteps.
    int steps = 0;
};

// m_objects gets one entry per object here, but values and variables are filled only by start().
Engine::Engine(ExecutionProgram program, EngineClock &clock, quint32 seed)
    : m_p(std::move(program))
    , m_clock(clock)
    , m_random(seed)
    , m_objects(size_t(m_p.objects.size()))
{
}

Engine::~Engine() = default;

EngineClock::TimerId Engine::at(const QDateTime &when, std::function<void()> fire)
{
    // The callback holds only a weak_ptr to m_alive, so a timer that fires once m_alive has
    // expired calls nothing.
    std::weak_ptr<int> alive = m_alive;
    return m_clock.callAt(when, [alive, fire = std::move(fire)] {
        if (alive.lock())
            fire();
    });
}

EngineClock::TimerId Engine::after(double seconds, std::function<void()> fire)
{
    std::weak_ptr<int> alive = m_alive;
    // Rounds seconds to milliseconds: 1.2345 s waits 1235 ms.
    return m_clock.callIn(qint64(std::llround(seconds * 1000)), [alive, fire = std::move(fire)] {
        if (alive.lock())
            fire();
    });
}

// --- values ---

Value Engine::variableStart(const QString &type, const QString &start) const
{
    // Type names compare ignoring case; a number start that does not parse becomes 0.
    if (type.compare(QLatin1String("Zahl"), Qt::CaseInsensitive) == 0)
        return number(parseNumber(start).value_or(0));
    if (type.compare(QLatin1String("Zeichen"), Qt::CaseInsensitive) == 0) {
        Value v;
        v.kind = Value::Kind::Text;
        v.text = start;
        return v;
    }
    if (type.compare(QLatin1String("Datum"), Qt::CaseInsensitive) == 0) {
        Value v;
        v.kind = Value::Kind::Date;
        // A start not in dd.MM.yyyy gives an invalid QDate.
        v.date = QDate::fromString(start.trimmed(), QStringLiteral("dd.MM.yyyy"));
        return v;
    }
    // Clock and time types store seconds since midnight as Time: "01:30:00" gives 5400, and an
    // unreadable start gives 0.
    if (type.compare(QLatin1String("Uhr"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("Zeit"), Qt::CaseInsensitive) == 0) {
        const QTime t = QTime::fromString(start.trimmed(), QStringLiteral("HH:mm:ss"));
        return number(t.isValid() ? QTime(0, 0).secsTo(t) : 0, Value::Kind::Time);
    }
    // Any other type name is looked up among the program's own types. The start text names a
    // state, and an unknown name falls back to index 0 because indexOf returns -1.
    for (const CodeTypeDef &t : m_p.types) {
        if (t.name.compare(type, Qt::CaseInsensitive) == 0) {
            Value v = number(std::max<qsizetype>(0, t.states.indexOf(start)), Value::Kind::State);
            // Points into m_p's state list, so the value stays readable as long as m_p is
            // unchanged.
            v.states = &t.states;
            return v;
        }
    }
    // An unknown type name gives a plain number 0.
    return number(0);
}

Value Engine::systemVariableStart(const CodeSystemVariable &s) const
{
    // The start comes from the first field.
    const QString start = s.fields.value(0);
    Value v;
    // A non-negative typeCode indexes m_p.types and the field holds a state number: "2" picks that
    // type's third state by name and then resolves it through variableStart. Negative codes pick
    // text (-3), date (-5), time (-4 or -6) or, for any other, a plain number.
    if (s.typeCode >= 0) {
        const CodeTypeDef &t = m_p.types.at(s.typeCode);
        v = variableStart(t.name, t.states.value(int(parseNumber(start).value_or(0))));
    } else if (s.typeCode == -3) {
        v.kind = Value::Kind::Text;
        v.text = start;
    } else if (s.typeCode == -5) {
        v = variableStart(QStringLiteral("Datum"), start);
    } else {
        v = number(parseNumber(start).value_or(0),
            s.typeCode == -4 || s.typeCode == -6 ? Value::Kind::Time : Value::Kind::Number);
    }
    return v;
}

Value Engine::startValueOf(int object) const
{
    const CodeObject &o = m_p.objects.at(object);
    Value v;
    // For art 'U', startState counts only when it is a valid index, otherwise 0. 'N' parses
    // startValue, 'S' takes it as text, and any other art keeps a default-constructed Value.
    switch (o.art.unicode()) {
    case 'U':
        v = number(o.startState >= 0 && o.startState < o.states.size() ? o.startState : 0,
            Value::Kind::State);
        v.states = &o.states;
        break;
    case 'N':
        v = number(parseNumber(o.startValue).value_or(0));
        break;
    case 'S':
        v.kind = Value::Kind::Text;
        v.text = o.startValue;
        break;
    default:
        break;
    }
    return v;
}

QString Engine::textOf(const Value &v) const
{
    switch (v.kind) {
    case Value::Kind::Number:
        return formatNumber(v.number);
    case Value::Kind::Text:
        return v.text;
    case Value::Kind::Time:
        return formatSeconds(v.number);
    case Value::Kind::Date:
        return v.date.toString(QStringLiteral("dd.MM.yyyy"));
    case Value::Kind::Weekday:
        // Weekday numbers index WeekDayNames(); an index out of range gives an empty text through
        // value().
        return WeekDayNames().value(int(v.number));
    case Value::Kind::State:
        // A state without its list, or out of its range, prints as the bare number.
        if (v.states && v.number >= 0 && v.number < v.states->size())
            return v.states->at(int(v.number));
        return formatNumber(v.number);
    case Value::Kind::Bool:
        return v.number != 0 ? QStringLiteral("wahr") : QStringLiteral("falsch");
    }
    return {};
}

Value Engine::value(int object) const
{
    return m_objects.at(size_t(object)).value;
}

QString Engine::valueText(int object) const
{
    return textOf(value(object));
}

// Two passes: first the exact name ignoring case, then with underscores read as blanks, so
// "Licht_Flur" finds "Licht Flur". Returns -1 if neither matches.
int Engine::objectNumber(const QString &name) const
{
    QString wanted = name.trimmed();
    for (qsizetype i = 0; i < m_p.objects.size(); ++i)
        if (m_p.objects[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    wanted.replace(QLatin1Char('_'), QLatin1Char(' '));
    for (qsizetype i = 0; i < m_p.objects.size(); ++i)
        if (m_p.objects[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Checks an outside input against the object's art before anything changes; on refusal error gets
// a German message.
std::optional<Value> Engine::parseValue(int object, const QString &text, QString &error) const
{
    const CodeObject &o = m_p.objects.at(object);
    const QString t = text.trimmed();
    switch (o.art.unicode()) {
    case 'U': {
        for (qsizetype i = 0; i < o.states.size(); ++i) {
            // A state matches by its name, or by its name with blanks as underscores, ignoring
            // case either way.
            if (o.states[i].compare(t, Qt::CaseInsensitive) == 0
                || QString(o.states[i])
                        .replace(QLatin1Char(' '), QLatin1Char('_'))
                        .compare(t, Qt::CaseInsensitive)
                    == 0) {
                Value v = number(double(i), Value::Kind::State);
                v.states = &o.states;
                return v;
            }
        }
        error = QStringLiteral("%1 kennt den Zustand \"%2\" nicht (möglich: %3)")
                    .arg(o.name, t, o.states.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    case 'N':
        if (const std::optional<double> d = parseNumber(t))
            return number(*d);
        error = QStringLiteral("%1 erwartet eine Zahl, nicht \"%2\"").arg(o.name, t);
        return std::nullopt;
    case 'S': {
        Value v;
        v.kind = Value::Kind::Text;
        // Text keeps the untrimmed input.
        v.text = text;
        return v;
    }
    default:
        // Buttons and macros take no value: an input presses them.
        return number(0);
    }
}

// Converts v to like's kind and keeps like's other fields. For a State target, a text is looked up
// by exact name and a number is floored, so 2.7 becomes index 2; a negative index, or one past the
// list, fails. A Text target always gives none here. A Date target takes only a date. Number-like
// targets take parseable text or a number, but no date.
std::optional<Value> convertTo(const Value &like, const Value &v, const QStringList *states)
{
    Value out = like;
    switch (like.kind) {
    case Value::Kind::State: {
        double index = v.number;
        if (v.kind == Value::Kind::Text) {
            if (!states || !states->contains(v.text))
                return std::nullopt;
            index = double(states->indexOf(v.text));
        }
        index = std::floor(index);
        // Without a state list only the lower bound is checked.
        if (index < 0 || (states && index >= states->size()))
            return std::nullopt;
        out.number = index;
        return out;
    }
    case Value::Kind::Text:
        return std::nullopt; // handled by the caller, which knows how to spell values
    case Value::Kind::Date:
        if (v.kind != Value::Kind::Date)
            return std::nullopt;
        out.date = v.date;
        return out;
    default:
        if (v.kind == Value::Kind::Text) {
            const std::optional<double> d = parseNumber(v.text);
            if (!d)
                return std::nullopt;
            out.number = *d;
        } else if (v.kind == Value::Kind::Date) {
            return std::nullopt;
        } else {
            out.number = v.number;
        }
        return out;
    }
}

// Applies one value change. Text objects take any value as capped text. Arts 'B', 'M' and blank
// take no value. All others go through convertTo, and a failed conversion raises a fault. A real
// change stamps lastChange, moves switched to a new sequence number, reports onChange, sends
// unless fromDevice, and tells the heating logic. The result is true only for a real change.
bool Engine::assign(int object, const Value &v, const QString &reason, bool fromDevice)
{
    Object &o = m_objects[size_t(object)];
    const CodeObject &code = m_p.objects.at(object);
    Value next;
    if (o.value.kind == Value::Kind::Text) {
        next = o.value;
        next.text = capped(textOf(v), reason);
    } else if (code.art == QLatin1Char('B') || code.art == QLatin1Char('M')
        || code.art == QLatin1Char(' ')) {
        return false;
    } else {
        const std::optional<Value> c = convertTo(o.value, v, &code.states);
        if (!c) {
            fault(QStringLiteral("%1 kann den Wert \"%2\" nicht annehmen (%3)")
                      .arg(code.name, textOf(v), reason));
            return false;
        }
        next = *c;
    }
    const bool same = next.kind == Value::Kind::Text ? next.text == o.value.text
                                                     : next.number == o.value.number;
    constexpr int kSendOnAssign = 16;
    // An unchanged value is sent again only when flag 16 is set and the value did not come from
    // the device.
    if (same) {
        if (!fromDevice && (code.flags & kSendOnAssign))
            send(object);
        return false;
    }
    o.value = next;
    o.lastChange = m_clock.now();
    o.switched = ++m_sequence;
    if (onChange)
        onChange(StateChange { m_clock.now(), object, textOf(next), reason });
    if (!fromDevice)
        send(object);
    heatingInput(Ref { Ref::Kind::Object, object, {} });
    return true;
}

// Passes a value to onSend unless a pending noSend swallows exactly this one send.
void Engine::send(int object)
{
    Object &o = m_objects[size_t(object)];
    if (o.noSend) {
        o.noSend = false; // held back once; what the device itself reports does not count
        return;
    }
    if (onSend)
        onSend(object, o.value);
}

bool Engine::setObject(int object, Value v, const QString &reason)
{
    if (!assign(object, v, reason))
        return false;
    // A change program (execEvent bit 2) is not run inside this call; it is queued on the clock
    // for the current moment.
    if (m_p.objects.at(object).execEvent & 2) {
        const QString why = QStringLiteral("Änderung von %1").arg(m_p.objects.at(object).name);
        at(m_clock.now(), [this, object, why] { runProgram(object, why); });
    }
    return true;
}

// A value reported by a device is assigned without being sent back. switched moves on even when
// the value is unchanged, so a "geschaltet" query sees the press. Bits 1 and 4 of execEvent run
// the program on every input and bit 2 only on a change, at once rather than queued.
void Engine::input(int object, const Value &v, const QString &reason)
{
    if (object < 0 || object >= m_p.objects.size())
        return;
    const bool changed = assign(object, v, reason, true);
    m_objects[size_t(object)].switched = ++m_sequence; // pressed, even without a change
    if (!changed) // a reading like the last one is still a reading
        heatingInput(Ref { Ref::Kind::Object, object, {} });
    const int events = m_p.objects.at(object).execEvent;
    if ((events & 5) || ((events & 2) && changed))
        runProgram(object, reason);
}

std::optional<Value> Engine::parseVariableValue(
    int object, const QString &name, const QString &text, QString &error) const
{
    // Read from the code, not the running values: inputs are checked before the run starts.
    const CodeObject &o = m_p.objects.at(object);
    std::optional<Value> known;
    // System variables are searched after locals, so on a name clash the system variable's type
    // decides.
    for (const CodeVariable &c : o.variables)
        if (c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            known = variableStart(c.type, c.start);
    for (const CodeSystemVariable &c : o.systemVariables)
        if (c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            known = systemVariableStart(c);
    if (!known) {
        error = QStringLiteral("%1 hat keine Variable \"%2\"").arg(o.name, name.trimmed());
        return std::nullopt;
    }
    Value v = *known;
    const QString t = text.trimmed();
    switch (v.kind) {
    case Value::Kind::Text:
        // Text keeps the untrimmed input.
        v.text = text;
        return v;
    case Value::Kind::State:
        if (v.states)
            for (qsizetype i = 0; i < v.states->size(); ++i)
                if (v.states->at(i).compare(t, Qt::CaseInsensitive) == 0) {
                    v.number = double(i);
                    return v;
                }
        break;
    case Value::Kind::Date:
        v.date = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        if (v.date.isValid())
            return v;
        break;
    default:
        if (const std::optional<double> d = parseNumber(t)) {
            v.number = *d;
            return v;
        }
        break;
    }
    error = QStringLiteral("%1.%2 kann den Wert \"%3\" nicht annehmen")
                .arg(m_p.objects.at(object).name, name.trimmed(), t);
    return std::nullopt;
}

// Unlike input(), this only sets the variable through set() and starts no program.
void Engine::inputVariable(int object, const QString &name, const Value &v, const QString &reason)
{
    if (object < 0 || object >= m_p.objects.size())
        return;
    set(Ref { Ref::Kind::Variable, object, name.trimmed() }, v, reason);
}

Value *Engine::variable(const Ref &ref)
{
    auto &vars = m_objects[size_t(ref.object)].vars;
    // Keys are stored upper-case, so names match ignoring case; the result is null when the object
    // has no such variable.
    const auto it = vars.find(ref.name.toUpper());
    return it == vars.end() ? nullptr : &*it;
}

Value Engine::read(const Ref &ref, const Run &) const
{
    // The run is not used; an unknown variable reads as a default-constructed Value.
    if (ref.kind == Ref::Kind::Object)
        return m_objects.at(size_t(ref.object)).value;
    const auto &vars = m_objects.at(size_t(ref.object)).vars;
    return vars.value(ref.name.toUpper());
}

Value Engine::readOutside(const Ref &ref) const
{
    // Reads through a run-less read() for callers outside program execution.
    return read(ref, Run {});
}

bool Engine::isActive(int object) const
{
    return m_objects.at(size_t(object)).active;
}

// Objects go through setObject. Variables skip assign(), so there is no onChange, no send and no
// change program, but the heating logic still hears of them. A text variable takes any value as
// capped text.
bool Engine::set(const Ref &ref, Value v, const QString &reason)
{
    if (ref.kind == Ref::Kind::Object)
        return setObject(ref.object, v, reason);
    Value *target = variable(ref);
    if (!target)
        return false;
    if (target->kind == Value::Kind::Text) {
        target->text = capped(textOf(v), reason);
    } else {
        const std::optional<Value> c = convertTo(*target, v, target->states);
        if (!c) {
            fault(QStringLiteral("Variable %1 kann den Wert \"%2\" nicht annehmen (%3)")
                      .arg(ref.name, textOf(v), reason));
            return false;
        }
        *target = *c;
    }
    heatingInput(ref);
    return true;
}

int Engine::stateNamed(int object, std::initializer_list<const char *> names) const
{
    const QStringList &states = m_p.objects.at(object).states;
    // Tries the names in order, each over all states ignoring case; -1 if none exists.
    for (const char *n : names)
        for (qsizetype i = 0; i < states.size(); ++i)
            if (states[i].compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return int(i);
    return -1;
}

bool Engine::isShutter(int object) const
{
    const CodeObject &o = m_p.objects.at(object);
    // Objects with hdwKind or devCode 1300 count as shutters: Open and Close then fall back to the
    // first and last state when no state carries their name.
    return o.hdwKind == 1300 || o.devCode == 1300;
}

int Engine::onIndex(int object, bool on) const
{
    // The state named "an" or "aus" when one exists, otherwise 1 for on and 0 for off.
    const int named = stateNamed(object, { on ? "an" : "aus" });
    return named >= 0 ? named : (on ? 1 : 0);
}

bool Engine::isOn(int object) const
{
    const CodeObject &o = m_p.objects.at(object);
    const Value &v = m_objects.at(size_t(object)).value;
    // A number object is on above its minimum: value 0.5 with minVal 0 is on, value 0 is off.
    // Other objects compare their state index with onIndex.
    if (o.art == QLatin1Char('N'))
        return v.number > o.minVal;
    return int(v.number) == onIndex(object, true);
}

QString Engine::refKey(const Ref &ref) const
{
    return ref.kind == Ref::Kind::Object
        ? QString::number(ref.object)
        : QStringLiteral("%1:%2").arg(ref.object).arg(ref.name.toUpper());
}

bool Engine::ask(const Element &el, Run &run) const
{
    const Ref &r = el.ref;
    const int object = r.object;
    const bool isObject = r.kind == Ref::Kind::Object;
    const CodeObject &o = m_p.objects.at(object);
    const Value v = read(r, run);
    const int index = int(v.number);
    const int last = int(o.states.size()) - 1;
    // Objects prefer a state with the given name; variables, and objects without it, compare with
    // the fallback index.
    const auto named = [&](const char *name, int fallback) {
        const int i = isObject ? stateNamed(object, { name }) : -1;
        return index == (i >= 0 ? i : fallback);
    };
    switch (el.ask) {
    case Element::Ask::On:
        return isObject ? isOn(object) : v.number != 0;
    case Element::Ask::Off:
        return isObject ? !isOn(object) : v.number == 0;
    case Element::Ask::Open:
        // A shutter without an "offen" state counts as open at index 0 and closed at its last
        // index.
        if (isObject && stateNamed(object, { "offen" }) < 0 && isShutter(object))
            return index == 0;
        return named("offen", 0);
    case Element::Ask::Closed:
        if (isObject && stateNamed(object, { "geschlossen" }) < 0 && isShutter(object))
            return index == last;
        return named("geschlossen", 1);
    case Element::Ask::Locked:
        return named("verriegelt", 1);
    case Element::Ask::Unlocked:
        return named("entriegelt", 0);
    case Element::Ask::Active:
        return m_objects.at(size_t(object)).active;
    case Element::Ask::Switched:
        // since is the sequence number at the program's previous start, so this asks whether the
        // object changed or was pressed since then.
        return m_objects.at(size_t(object)).switched > run.frames.last().since;
    // Duration and Stopwatch give numbers and are handled in evaluate, so here they only fall
    // through to false.
    case Element::Ask::Duration:
    case Element::Ask::Stopwatch:
        break;
    }
    return false;
}

// Runs a postfix expression on a value stack and returns the top value, or a default Value for an
// empty expression.
Value Engine::evaluate(const Expression &e, Run &run)
{
    QList<Value> stack;
    stack.reserve(e.size());
    // Read once, so every clock element in one expression sees the same moment.
    const QDateTime now = m_clock.now();
    for (const Element &el : e) {
        switch (el.kind) {
        case Element::Kind::Number:
            stack << number(el.number);
            break;
        case Element::Kind::Text: {
            Value v;
            v.kind = Value::Kind::Text;
            v.text = el.text;
            stack << v;
            break;
        }
        case Element::Kind::Time:
            stack << number(el.number, Value::Kind::Time);
            break;
        case Element::Kind::Date: {
            Value v;
            v.kind = Value::Kind::Date;
            v.date = el.date;
            stack << v;
            break;
        }
        case Element::Kind::Weekday:
            stack << number(el.number, Value::Kind::Weekday);
            break;
        case Element::Kind::State:
            stack << number(el.number, Value::Kind::State);
            break;
        case Element::Kind::Value:
            stack << read(el.ref, run);
            break;
        case Element::Kind::System: {
            const QString &n = el.text;
            const QDate d = now.date();
            const QTime t = now.time();
            if (n == QLatin1String("UHRZEIT")) {
                stack << number(QTime(0, 0).secsTo(t), Value::Kind::Time);
            } else if (n == QLatin1String("SONNENAUFGANG")
                || n == QLatin1String("SONNENUNTERGANG")) {
                const std::optional<QTime> s = sunEvent(d, n == QLatin1String("SONNENAUFGANG"));
                // Without sun data the sun times read as 0, which is midnight.
                stack << number(s ? QTime(0, 0).secsTo(*s) : 0, Value::Kind::Time);
            } else if (n == QLatin1String("DATUM")) {
                Value v;
                v.kind = Value::Kind::Date;
                v.date = d;
                stack << v;
            } else if (n == QLatin1String("TAG")) {
                // dayOfWeek gives 1 for Monday to 7 for Sunday, and % 7 turns Sunday into 0.
                stack << number(d.dayOfWeek() % 7, Value::Kind::Weekday);
            } else {
                // Any system name not matched above falls through to the current second.
                const int part = n == QLatin1String("MONATSTAG") ? d.day()
                    : n == QLatin1String("MONAT")                ? d.month()
                    : n == QLatin1String("JAHR")                 ? d.year()
                    : n == QLatin1String("STUNDE")               ? t.hour()
                    : n == QLatin1String("MINUTE")               ? t.minute()
                                                                 : t.second();
                stack << number(part);
            }
            break;
        }
        case Element::Kind::Query:
            if (el.ask == Element::Ask::Duration) {
                // Duration counts seconds since the object's lastChange; a variable has none and
                // gives 0.
                const QDateTime since = el.ref.kind == Ref::Kind::Object
                    ? m_objects.at(size_t(el.ref.object)).lastChange
                    : QDateTime();
                stack << number(since.isValid() ? since.secsTo(now) : 0, Value::Kind::Time);
            } else if (el.ask == Element::Ask::Stopwatch) {
                // Reads the start time StartWatch stored under the same refKey; a stopwatch never
                // started gives 0.
                const QDateTime since = m_stopwatches.value(refKey(el.ref));
                stack << number(since.isValid() ? since.secsTo(now) : 0, Value::Kind::Time);
            } else {
                stack << boolean(ask(el, run));
            }
            break;
        case Element::Kind::Operator: {
            // The reader made sure the stack holds enough values.
            if (el.op == Element::Op::Neg) {
                // Negates in place and keeps the kind, so a Time stays a Time.
                stack.last().number = -stack.last().number;
                break;
            }
            if (el.op == Element::Op::Btw) {
                // x, the lower bound a and the upper bound b were pushed in that order, so they
                // come off reversed; the test a <= x <= b includes both bounds.
                const Value b = stack.takeLast(), a = stack.takeLast(), x = stack.takeLast();
                const auto le = [&](const Value &l, const Value &r) {
                    if (l.kind == Value::Kind::Date && r.kind == Value::Kind::Date)
                        return l.date <= r.date;
                    if (numeric(l.kind) && numeric(r.kind))
                        return l.number <= r.number;
                    return textOf(l) <= textOf(r);
                };
                stack << boolean(le(a, x) && le(x, b));
                break;
            }
            const Value b = stack.takeLast(), a = stack.takeLast();
            const bool nums = numeric(a.kind) && numeric(b.kind);
            const auto cmp = [&]() -> int {
                if (a.kind == Value::Kind::Date && b.kind == Value::Kind::Date)
                    return a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
                if (nums)
                    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
                return textOf(a).compare(textOf(b));
            };
            // Addition and subtraction keep Time when either side is a Time, so 08:00 plus 3600
            // gives 09:00 as a Time.
            const Value::Kind timeOrNumber
                = a.kind == Value::Kind::Time || b.kind == Value::Kind::Time ? Value::Kind::Time
                                                                             : Value::Kind::Number;
            switch (el.op) {
            case Element::Op::Add:
                // A date plus a number adds whole days, truncated: date + 2.9 adds 2.
                if (a.kind == Value::Kind::Date && numeric(b.kind)) {
                    Value v = a;
                    v.date = a.date.addDays(qint64(b.number));
                    stack << v;
                } else {
                    stack << number(a.number + b.number, timeOrNumber);
                }
                break;
            case Element::Op::Sub:
                stack << number(a.number - b.number, timeOrNumber);
                break;
            case Element::Op::Mul:
                stack << number(a.number * b.number);
                break;
            case Element::Op::Div:
                // Division by zero raises a fault and pushes 0, so the run goes on.
                if (b.number == 0) {
                    fault(QStringLiteral("Division durch 0 (%1)")
                              .arg(lineReason(run, run.frames.last(), 0)));
                    stack << number(0);
                } else {
                    stack << number(a.number / b.number);
                }
                break;
            case Element::Op::Cat: {
                Value v;
                v.kind = Value::Kind::Text;
                const QString left = textOf(a), right = textOf(b);
                // An overlong join keeps the left part and at most kMaxTextLength of the right
                // before capping, and capped reports only the first cut.
                v.text = left.size() + right.size() > kMaxTextLength
                    ? capped(
                        left + right.left(kMaxTextLength), lineReason(run, run.frames.last(), 0))
                    : left + right;
                stack << v;
                break;
            }
            case Element::Op::Eq:
                stack << boolean(cmp() == 0);
                break;
            case Element::Op::Ne:
                stack << boolean(cmp() != 0);
                break;
            case Element::Op::Gt:
                stack << boolean(cmp() > 0);
                break;
            case Element::Op::Lt:
                stack << boolean(cmp() < 0);
                break;
            case Element::Op::Ge:
                stack << boolean(cmp() >= 0);
                break;
            case Element::Op::Le:
                stack << boolean(cmp() <= 0);
                break;
            case Element::Op::And:
                // And and Or look only at whether the numbers are non-zero.
                stack << boolean(a.number != 0 && b.number != 0);
                break;
            case Element::Op::Or:
                stack << boolean(a.number != 0 || b.number != 0);
                break;
            case Element::Op::Neg:
            case Element::Op::Btw:
                break;
            }
            break;
        }
        }
    }
    return stack.isEmpty() ? Value() : stack.last();
}

// --- programs ---

QString Engine::capped(QString text, const QString &where)
{
    // Cuts to kMaxTextLength; only the first cut raises a fault, after which m_textCutReported
    // silences the rest.
    if (text.size() <= kMaxTextLength)
        return text;
    text.truncate(kMaxTextLength);
    if (!m_textCutReported) {
        m_textCutReported = true;
        fault(QStringLiteral("Text länger als %1 Zeichen, gekürzt (%2); weitere Kürzungen werden "
                             "nicht mehr gemeldet")
                  .arg(kMaxTextLength)
                  .arg(where));
    }
    return text;
}

void Engine::fault(const QString &text)
{
    // Prefixes the EngineClock's time rather than the wall clock.
    if (onMessage)
        onMessage(QStringLiteral("%1 %2").arg(
            m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), text));
}

QString Engine::lineReason(const Run &run, const Frame &f, int row) const
{
    return QStringLiteral("Programm %1 Zeile %2, %3")
        .arg(m_p.objects.at(f.object).name)
        .arg(row)
        .arg(run.why);
}

void Engine::runProgram(int object, const QString &why)
{
    Object &o = m_objects[size_t(object)];
    // Skips objects without a program, inactive ones, and ones whose previous run has not ended,
    // so one program never runs twice at once.
    if (m_p.objects.at(object).program.isEmpty() || !o.active || o.running)
        return;
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    if (now != m_burstAt) {
        m_burstAt = now;
        m_burst = 0;
    }
    // After kMaxRunsAtOnce starts in the same clock millisecond, further starts are dropped, with
    // a single fault for the first dropped one.
    if (++m_burst > kMaxRunsAtOnce) {
        if (m_burst == kMaxRunsAtOnce + 1)
            fault(QStringLiteral("Zu viele Programmläufe im selben Augenblick; Programme, die sich "
                                 "gegenseitig auslösen? Weitere Läufe entfallen."));
        return;
    }
    auto run = std::make_shared<Run>();
    run->why = why;
    // The first frame's since is the previous lastRun; lastRun then takes a fresh sequence number,
    // so "geschaltet" sees the switches between two starts.
    run->frames << Frame { object, 0, o.lastRun, {} };
    o.lastRun = ++m_sequence;
    o.running = true;
    resume(run);
}

void Engine::resume(std::shared_ptr<Run> run)
{
    // Steps until all frames have ended or a step returns false for a wait; the wait's timer holds
    // the shared_ptr and resumes later.
    while (!run->frames.isEmpty()) {
        if (!step(*run, run))
            return; // waits
    }
}

bool Engine::step(Run &run, const std::shared_ptr<Run> &self)
{
    Frame &f = run.frames.last();
    const QList<Instruction> &prog = m_p.objects.at(f.object).program;
    // A frame ends when its pc passes the program, or when the run exceeds kMaxSteps. Past the
    // limit, every later step exceeds it again, so each remaining frame ends in turn with its own
    // fault.
    if (f.pc >= prog.size() || ++run.steps > kMaxSteps) {
        if (run.steps > kMaxSteps)
            fault(QStringLiteral("Programm %1 abgebrochen: zu viele Schritte")
                      .arg(m_p.objects.at(f.object).name));
        const Frame done = run.frames.takeLast();
        // running is cleared only when the last frame ends, on the object of that outermost frame.
        if (run.frames.isEmpty())
            m_objects[size_t(done.object)].running = false;
        const QString why
            = QStringLiteral("gestartet von %1").arg(m_p.objects.at(done.object).name);
        // Queued starts run now, after the frame that queued them, each through runProgram with
        // its own checks.
        for (const int s : done.starts)
            runProgram(s, why);
        return true;
    }
    // pc moves on before the instruction runs, so jumps set it to an absolute index.
    const Instruction &in = prog.at(f.pc++);
    const QString reason = lineReason(run, f, in.row);
    using C = Instruction::Code;
    const auto stateOf = [&](int index) {
        Value v = number(index, Value::Kind::State);
        return v;
    };
    const int target = in.ref.object;
    switch (in.code) {
    case C::If:
        // A zero condition jumps to in.number, past the then-part.
        if (evaluate(in.expr, run).number == 0)
            f.pc = in.number;
        break;
    case C::Jump:
        f.pc = in.number;
        break;
    case C::Set:
    case C::Value:
        set(in.ref, evaluate(in.expr, run), reason);
        break;
    case C::State:
        set(in.ref, stateOf(int(evaluate(in.expr, run).number)), reason);
        break;
    case C::On:
    case C::Off:
    case C::Toggle: {
        // Toggle decides from isOn before the change. Number objects switch between maxVal and
        // minVal, others between the onIndex states.
        const bool on = in.code == C::On || (in.code == C::Toggle && !isOn(target));
        const CodeObject &o = m_p.objects.at(target);
        const Value v = o.art == QLatin1Char('N') ? number(on ? o.maxVal : o.minVal)
                                                  : stateOf(onIndex(target, on));
        set(in.ref, v, reason);
        // An On with a positive number also sets the off value after that many seconds, replacing
        // any pending off timer.
        if (in.code == C::On && in.number > 0) {
            Object &obj = m_objects[size_t(target)];
            m_clock.cancel(obj.offTimer);
            const Value off
                = o.art == QLatin1Char('N') ? number(o.minVal) : stateOf(onIndex(target, false));
            const QString later = QStringLiteral("%1, nach %2 s").arg(reason).arg(in.number);
            obj.offTimer
                = after(in.number, [this, ref = in.ref, off, later] { set(ref, off, later); });
        }
        break;
    }
    case C::Open:
    case C::Close: {
        const bool open = in.code == C::Open;
        // A state named "offen" or "geschlossen" wins. Failing that, shutters use the first and
        // last index, and other objects use 0 and 1.
        int index = stateNamed(target, { open ? "offen" : "geschlossen" });
        if (index < 0)
            index = isShutter(target) ? (open ? 0 : int(m_p.objects.at(target).states.size()) - 1)
                                      : (open ? 0 : 1);
        set(in.ref, stateOf(index), reason);
        break;
    }
    case C::Up:
        set(in.ref, stateOf(0), reason);
        break;
    case C::Down:
        set(in.ref, stateOf(std::max(0, int(m_p.objects.at(target).states.size()) - 1)), reason);
        break;
    case C::Lock:
    case C::Unlock: {
        const bool lock = in.code == C::Lock;
        // Falls back to index 1 for locked and 0 for unlocked when no state carries the name.
        const int index = stateNamed(target, { lock ? "verriegelt" : "entriegelt" });
        set(in.ref, stateOf(index >= 0 ? index : (lock ? 1 : 0)), reason);
        break;
    }
    case C::Like:
        set(in.ref, read(in.ref2, run), reason);
        break;
    case C::Control:
        break; // the device takes over: nothing changes in the engine
    // Returns false so resume stops; the timer later resumes the same Run with its frames and step
    // count.
    case C::Wait: {
        run.frames.last().pc = f.pc;
        after(in.number, [this, self] { resume(self); });
        return false;
    }
    case C::Call:
        // A call beyond kMaxCallDepth raises a fault and drops the whole run, queued starts
        // included.
        if (run.frames.size() >= kMaxCallDepth) {
            fault(QStringLiteral("Aufrufe zu tief verschachtelt (%1)").arg(reason));
            run.frames.clear();
            m_objects[size_t(f.object)].running = false;
            return false;
        }
        // Calling an object without a program does nothing. Otherwise the callee's frame is pushed
        // and its lastRun moves as on a fresh start, but its running flag and the burst limit are
        // not touched.
        if (!m_p.objects.at(in.number).program.isEmpty()) {
            Object &called = m_objects[size_t(in.number)];
            run.frames << Frame { in.number, 0, called.lastRun, {} };
            called.lastRun = ++m_sequence;
        }
        break;
    case C::Start:
        // Start only queues the object; it runs when the current frame ends.
        f.starts << in.number;
        break;
    case C::Wave:
    case C::Run:
    case C::Mail:
    case C::Speak:
    case C::Display:
    case C::ClearDisplay:
    // These leave the engine's state alone and go out as an EngineAction through onAction, named
    // by the keyword in the table. The first expression gives the text. A second one gives
    // seconds, except for ClearDisplay, where it replaces the text.
    case C::FetchMail: {
        static const QHash<C, QString> names = { { C::Wave, QStringLiteral("WAVE") },
            { C::Run, QStringLiteral("PROGRAMM") }, { C::Mail, QStringLiteral("MAIL") },
            { C::Speak, QStringLiteral("SPRACHE") }, { C::Display, QStringLiteral("ANZEIGEN") },
            { C::ClearDisplay, QStringLiteral("ANZEIGELOESCHEN") },
            { C::FetchMail, QStringLiteral("MAILHOLEN") } };
        EngineAction a;
        a.at = m_clock.now();
        a.what = names.value(in.code);
        if (!in.expr.isEmpty())
            a.text = textOf(evaluate(in.expr, run));
        if (in.hasExpr2) {
            const Value second = evaluate(in.expr2, run);
            if (in.code == C::ClearDisplay)
                a.text = textOf(second);
            else
                a.seconds = int(second.number);
        }
        a.reason = reason;
        if (onAction)
            onAction(a);
        break;
    }
    case C::NoSend:
        m_objects[size_t(target)].noSend = true;
        break;
    case C::Activate:
    case C::Deactivate:
        m_objects[size_t(target)].active = in.code == C::Activate;
        break;
    case C::Show:
    case C::Hide:
        m_objects[size_t(target)].visible = in.code == C::Show;
        break;
    case C::StartWatch:
        // A second StartWatch on the same reference restarts it from now.
        m_stopwatches.insert(refKey(in.ref), m_clock.now());
        break;
    // Leave ends the frame but keeps its queued starts.
    case C::Leave:
        f.pc = int(prog.size());
        break;
    case C::Done:
        // Done also drops the queued starts before ending the frame.
        f.starts.clear();
        f.pc = int(prog.size());
        break;
    }
    return true;
}

void Engine::scheduleDayChange(int object)
{
    const QDateTime now = m_clock.now();
    // The next midnight in the clock's zone; the callback schedules the following one, so a single
    // call keeps the chain going.
    at(QDateTime(now.date().addDays(1), QTime(0, 0), now.timeZone()), [this, object] {
        runProgram(object, QStringLiteral("Tageswechsel"));
        scheduleDayChange(object);
    });
}

// --- time ---

std::optional<QTime> Engine::sunEvent(QDate date, bool sunrise) const
{
    // Without sun data in the program, every sun time is none.
    if (!m_p.hasSun)
        return std::nullopt;
    const SunTimes t = sunTimes(m_p.sun, date, m_clock.now().timeZone());
    return sunrise ? t.sunrise : t.sunset;
}

std::optional<int> Engine::secondsOfDay(int code, QDate date) const
{
    // Codes below 86400 are seconds after midnight; any other asks for a sun event, sunrise for
    // 90001 and sunset otherwise.
    if (code < 86400)
        return code;
    const std::optional<QTime> t = sunEvent(date, code == 90001);
    if (!t)
        return std::nullopt;
    return QTime(0, 0).secsTo(*t);
}

std::optional<QDateTime> Engine::nextFiring(int days, int start, const QDateTime &after) const
{
    // The earliest firing after the given moment, or none when no day or time yields one.
    const QList<QDateTime> next = firings(days, start, after, 1);
    return next.isEmpty() ? std::nullopt : std::optional(next.first());
}

QList<QDateTime> Engine::firings(int days, int start, const QDateTime &after, int count) const
{
    // Day bits as firings() reads them: bit 1 is Saturday up to 32 for Monday and 64 for Sunday,
    // so days 33 gives Montag and Samstag.
    static const std::pair<int, const char16_t *> kDays[]
        = { { 1, u"Samstag" }, { 2, u"Freitag" }, { 4, u"Donnerstag" }, { 8, u"Mittwoch" },
              { 16, u"Dienstag" }, { 32, u"Montag" }, { 64, u"Sonntag" } };
    // 90001 and 90002 become the sunrise and sunset words; any other start becomes a clock time.
    const QString time = start == 90001 ? timerows::SunriseWord()
        : start == 90002                ? timerows::SunsetWord()
                         : QTime(0, 0).addSecs(start).toString(QStringLiteral("HH:mm:ss"));
    const timetable::SunLookup sun = [this](QDate d, bool rise) { return sunEvent(d, rise); };
    QStringList dayTexts;
    // 127, all seven bits, is passed as the single word for every day.
    if (days == 127)
        dayTexts << QStringLiteral("Täglich");
    else
        for (const auto &[bit, name] : kDays)
            if (days & bit)
                dayTexts << QString::fromUtf16(name);
    QList<QDateTime> all;
    for (const QString &d : dayTexts)
        all << timetable::NextFirings(d, time, after, count, sun);
    // Each day yields up to count firings; all of them are merged, sorted, and only the first
    // count kept.
    std::sort(all.begin(), all.end());
    return all.mid(0, count);
}

bool Engine::timeTableOn(int object) const
{
    const auto &vars = m_objects.at(size_t(object)).vars;
    const auto it = vars.find(QStringLiteral("ZEITTABELLE"));
    // A missing ZEITTABELLE variable counts as on; a number of 0 turns off every time row of the
    // object.
    return it == vars.end() || it->number != 0;
}

void Engine::applyTimeRow(int object, int row)
{
    const CodeObject &o = m_p.objects.at(object);
    if (!m_objects[size_t(object)].active || !timeTableOn(object))
        return;
    const CodeTimeRow &r = o.timeRows.at(row);
    const QString reason = QStringLiteral("Zeittabelle %1 Zeile %2").arg(o.name).arg(row + 1);
    // Macros and buttons run their program instead of taking a value.
    if (o.art == QLatin1Char('M') || o.art == QLatin1Char('B')) {
        runProgram(object, reason);
        return;
    }
    const std::optional<double> v = parseNumber(r.value);
    // The row value must parse as a number unless the object is text.
    if (!v && o.art != QLatin1Char('S')) {
        fault(QStringLiteral("%1: Wert \"%2\" ist keine Zahl").arg(reason, r.value));
        return;
    }
    Value value;
    if (o.art == QLatin1Char('S')) {
        value.kind = Value::Kind::Text;
        value.text = r.value;
    } else {
        // For a state object the number is taken as the state index.
        value = number(*v, o.art == QLatin1Char('U') ? Value::Kind::State : Value::Kind::Number);
    }
    setObject(object, value, reason);
    // A positive duration sets the off value, minVal or the "aus" state, after that many seconds.
    if (r.seconds > 0) {
        const Value off = o.art == QLatin1Char('N')
            ? number(o.minVal)
            : number(onIndex(object, false), Value::Kind::State);
        after(r.seconds, [this, object, off, reason] {
            setObject(object, off, reason + QStringLiteral(", Dauer abgelaufen"));
        });
    }
}

// Rows that passed before the start are not caught up as a rule, but a thermostat left at
// "kein Sollwert" after a power cut at night would keep the house cold until the morning row.
// So its setpoint takes what its time table would show now: the latest row within a week,
// or that row's off value when its duration ran out meanwhile.
void Engine::catchUpSetpoint(int object)
{
    const CodeObject &o = m_p.objects.at(object);
    if (o.art != QLatin1Char('N') || !isActive(object) || !timeTableOn(object))
        return;
    const QDateTime now = m_clock.now();
    struct Moment
    {
        QDateTime at;
        int row = -1;
        bool ended = false;
    };
    std::optional<Moment> last;
    const auto consider = [&last](const Moment &m) {
        if (!last || m.at >= last->at) // at the same moment the later row wins, as it fires later
            last = m;
    };
    // Rows whose value is not a number are skipped.
    for (qsizetype row = 0; row < o.timeRows.size(); ++row) {
        const CodeTimeRow &r = o.timeRows.at(row);
        if (!parseNumber(r.value))
            continue;
        // Up to eight firings from a week ago are checked, stopping at the first one in the
        // future. A firing and, if its duration has already run out, its end both compete for the
        // latest moment.
        for (const QDateTime &t : firings(r.days, r.start, now.addDays(-7), 8)) {
            if (t > now)
                break;
            consider({ t, int(row), false });
            if (r.seconds > 0 && t.addSecs(r.seconds) <= now)
                consider({ t.addSecs(r.seconds), int(row), true });
        }
    }
    if (!last)
        return;
    const CodeTimeRow &r = o.timeRows.at(last->row);
    const QString row = QStringLiteral("Zeittabelle %1 Zeile %2").arg(o.name).arg(last->row + 1);
    const QString reason = QStringLiteral("Zeittabelle nachgeholt: %1 Zeile %2 vom %3%4")
                               .arg(o.name)
                               .arg(last->row + 1)
                               .arg(last->at.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                                   last->ended ? QStringLiteral(", Dauer abgelaufen") : QString());
    // A row at 22:00 with 3600 s, checked at 23:30, has ended and restores minVal. Checked at
    // 22:30 it sets the row's value, and the timer below ends it at 23:00.
    setObject(object, number(last->ended ? o.minVal : *parseNumber(r.value)), reason);
    if (!last->ended && r.seconds > 0) {
        const double left = double(now.secsTo(last->at.addSecs(r.seconds)));
        after(left, [this, object, row] {
            setObject(object, number(m_p.objects.at(object).minVal),
                row + QStringLiteral(", Dauer abgelaufen"));
        });
    }
}

void Engine::scheduleTimeRow(int object, int row)
{
    const CodeTimeRow &r = m_p.objects.at(object).timeRows.at(row);
    // One timer per row; after applying the row it reschedules from the clock's now, so a row with
    // no further firing stops.
    if (const std::optional<QDateTime> next = nextFiring(r.days, r.start, m_clock.now()))
        at(*next, [this, object, row] {
            applyTimeRow(object, row);
            scheduleTimeRow(object, row);
        });
}

void Engine::scheduleMacroTime(int index)
{
    const CodeMacroTime &m = m_p.macroTimes.at(index);
    if (const std::optional<QDateTime> next = nextFiring(m.days, m.start, m_clock.now()))
        at(*next, [this, index] {
            // The macro is looked up again from the index when the timer fires.
            runProgram(m_p.macroTimes.at(index).macro,
                QStringLiteral("Makrozeit Zeile %1").arg(index + 1));
            scheduleMacroTime(index);
        });
}

void Engine::scheduleInterval(int object)
{
    const int bits = m_p.objects.at(object).execTime;
    const QDateTime now = m_clock.now();
    const QDateTime midnight(now.date(), QTime(0, 0), now.timeZone());
    const int interval = bits & ~kDayChange;
    if (interval == 0)
        return;
    // The object dialog writes one value; 3 is an old spelling of "four times a second".
    // Anything else that is no single value runs at its fastest bit.
    int period = 0;
    // The fastest set bit wins: execTime 24 (bits 8 and 16) runs every 500 ms.
    for (const auto &[bit, ms] : kIntervals)
        if ((interval & bit) && (period == 0 || ms < period))
            period = ms;
    if (interval == 3)
        period = 250;
    if (period == 0)
        return;
    // Aligned to the day, so a minute program runs on the full minute.
    const qint64 into = midnight.msecsTo(now);
    // The next multiple of the period since midnight: with 60000 ms at 10:15:30, into is 36930000
    // and the next run falls at 10:16:00.
    const QDateTime next = midnight.addMSecs((into / period + 1) * period);
    at(next, [this, object] {
        runProgram(object, QStringLiteral("Intervall"));
        scheduleInterval(object);
    });
}

void Engine::schedulePresenceDay(QDate date)
{
    // Maps dayOfWeek, 1 for Monday to 7 for Sunday, onto the row's day bits with the same layout
    // as firings(); index 0 is unused.
    static const int bit[8] = { 0, 32, 16, 8, 4, 2, 1, 64 };
    const QTimeZone zone = m_clock.now().timeZone();
    for (qsizetype i = 0; i < m_p.presence.size(); ++i) {
        const CodePresenceRow &r = m_p.presence.at(i);
        if (!(r.days & bit[date.dayOfWeek()]))
            continue;
        const std::optional<int> from = secondsOfDay(r.from, date);
        // A row without an end uses its start as a single moment.
        std::optional<int> to = r.to < 0 ? from : secondsOfDay(r.to, date);
        if (!from || !to)
            continue;
        if (*to < *from)
            *to += 86400; // the window goes past midnight
        // Every row of the day draws, due or not, so a seed gives the same days.
        const int moment = *from + int(m_random.bounded(*to - *from + 1));
        // A missing longest, or one below shortest, collapses to shortest, so the range passed to
        // bounded is at least 1.
        const int longest = r.longest < 0 ? r.shortest : std::max(r.longest, r.shortest);
        const int duration = r.shortest + int(m_random.bounded(longest - r.shortest + 1));
        // A window past midnight can give a moment above 86400, which addSecs carries into the
        // next day: from 18:00 to 01:00 draws between 64800 and 90000.
        const QDateTime when = QDateTime(date, QTime(0, 0), zone).addSecs(moment);
        if (when < m_clock.now())
            continue;
        // When it fires, nothing happens if a presence switch is set through PSIMSW and is off.
        // Otherwise it sets the device, and if the value changed and the duration is positive,
        // restores the earlier value after that many seconds.
        at(when, [this, i, duration] {
            const CodePresenceRow &row = m_p.presence.at(i);
            if (m_presenceSwitch >= 0 && !isOn(m_presenceSwitch))
                return;
            const QString reason = QStringLiteral("Anwesenheitssimulation Zeile %1").arg(i + 1);
            // The earlier value is captured when the timer fires, not when the day was drawn.
            const Value before = m_objects.at(size_t(row.device)).value;
            const Value::Kind kind = m_p.objects.at(row.device).art == QLatin1Char('U')
                ? Value::Kind::State
                : Value::Kind::Number;
            if (!setObject(row.device, number(row.value, kind), reason) || duration <= 0)
                return;
            after(duration, [this, i, before, reason] {
                setObject(m_p.presence.at(i).device, before,
                    reason + QStringLiteral(", Dauer abgelaufen"));
            });
        });
    }
    // After the clock was set days ahead, the draw goes on from today, not day by day.
    at(QDateTime(date.addDays(1), QTime(0, 0), zone),
        [this, date] { schedulePresenceDay(std::max(date.addDays(1), m_clock.now().date())); });
}

void Engine::start()
{
    const QDateTime now = m_clock.now();
    for (qsizetype i = 0; i < m_p.objects.size(); ++i) {
        const CodeObject &code = m_p.objects.at(i);
        Object &o = m_objects[size_t(i)];
        // An object with an empty startValue keeps a value held in m_kept, if there is one;
        // otherwise it takes startValueOf.
        o.value = code.startValue.isEmpty() && m_kept.contains(int(i)) ? m_kept.value(int(i))
                                                                       : startValueOf(int(i));
        o.lastChange = now;
        // Flag 2 starts the object inactive, flag 4 hidden.
        o.active = !(code.flags & 2);
        o.visible = !(code.flags & 4);
        for (const CodeVariable &v : code.variables)
            o.vars.insert(v.name.toUpper(), variableStart(v.type, v.start));
        for (const CodeSystemVariable &s : code.systemVariables)
            o.vars.insert(s.name.toUpper(), systemVariableStart(s));
    }
    // PSIMSW names the object whose on state enables the presence simulation.
    for (const auto &[key, value] : m_p.settings)
        if (key == QLatin1String("PSIMSW"))
            m_presenceSwitch = value.toInt();
    // A macro time, presence row or time row with a time above 86400 needs sun data; without it
    // they get a single fault here.
    if (!m_p.hasSun) {
        bool sunUsed = std::any_of(m_p.macroTimes.cbegin(), m_p.macroTimes.cend(),
                           [](const CodeMacroTime &m) { return m.start > 86400; })
            || std::any_of(m_p.presence.cbegin(), m_p.presence.cend(),
                [](const CodePresenceRow &r) { return r.from > 86400 || r.to > 86400; });
        for (const CodeObject &o : std::as_const(m_p.objects))
            for (const CodeTimeRow &r : o.timeRows)
                sunUsed = sunUsed || r.start > 86400;
        if (sunUsed)
            fault(QStringLiteral("Der Ausführungscode enthält keine Sonnendaten: Zeilen mit "
                                 "Sonnenaufgang oder Sonnenuntergang schalten nicht."));
    }

    for (qsizetype i = 0; i < m_p.objects.size(); ++i) {
        const CodeObject &code = m_p.objects.at(i);
        // Intervals and day changes are scheduled only for objects that have a program.
        if (code.execTime != 0 && !code.program.isEmpty()) {
            scheduleInterval(int(i));
            if (code.execTime & kDayChange)
                scheduleDayChange(int(i));
        }
        for (qsizetype r = 0; r < code.timeRows.size(); ++r)
            scheduleTimeRow(int(i), int(r));
    }
    for (qsizetype m = 0; m < m_p.macroTimes.size(); ++m)
        scheduleMacroTime(int(m));
    // Presence days start from today; each day schedules the next one.
    if (!m_p.presence.isEmpty())
        schedulePresenceDay(now.date());
    startHeating();
}

} // namespace engine
