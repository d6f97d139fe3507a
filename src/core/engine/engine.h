#pragma once
// The engine's core: object states, the programs and the time tables of a read execution
// code, driven by a clock. No hardware and no network here: what would leave the engine
// (state changes, messages, mail, sounds) is handed to the owner through callbacks, and
// what comes in (device events, user input) through input().

#include "core/engine/code_reader.h"
#include "core/engine/engine_clock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace engine {

/// The longest text a value holds. A program that keeps doubling a text ("T := T + T") would
/// otherwise take all memory within a minute; the engine cuts it here, says so once and goes on.
constexpr qsizetype kMaxTextLength = 64 * 1024;

/// A value on the expression stack or in an object or variable.
struct Value
{
    enum class Kind { Number, Text, Time, Date, Weekday, State, Bool };
    Kind kind = Kind::Number;
    double number = 0; // Number, Time (seconds), Weekday, State (index), Bool
    QString text;
    QDate date;
    const QStringList *states = nullptr; // names of a State value, when known
};

/// A state change of an object, with what caused it.
struct StateChange
{
    QDateTime at;
    int object = -1;
    QString value; // as the user reads it: state name, number with decimal comma, text
    QString reason;
};

/// Something the engine wants done outside: "ANZEIGEN", "MAIL", "WAVE", "PROGRAMM",
/// "SPRACHE", "ANZEIGELOESCHEN", "MAILHOLEN".
struct EngineAction
{
    QDateTime at;
    QString what;
    QString text;
    int seconds = 0;
    QString reason;
};

class Engine
{
public:
    Engine(ExecutionProgram program, EngineClock &clock, quint32 seed = 0);
    ~Engine();

    std::function<void(const StateChange &)> onChange;
    std::function<void(const EngineAction &)> onAction;
    /// What must go to an object's device: every change the engine makes itself (programs,
    /// time tables, presence simulation), and with the object's flag 16 every assignment even
    /// without a change, unless "NOSEND" held the next one back. Values that came in through
    /// input() are never sent back. Called in the middle of a run: queue, do not call out.
    std::function<void(int object, const Value &value)> onSend;
    /// Faults while running (division by zero, endless calls); the engine goes on.
    std::function<void(const QString &)> onMessage;

    /// Start values, then the timers of intervals, time tables, macro times and the
    /// presence simulation from the clock's present moment on.
    void start();
    /// Values an earlier run left behind, by object: start() gives them to the objects whose
    /// code names no start value, instead of their type's first value. Call before start().
    void keepValues(QHash<int, Value> values) { m_kept = std::move(values); }

    /// The object of a name (case ignored, "_" for a blank); -1 when none.
    int objectNumber(const QString &name) const;
    /// A value typed by a user for an object: a state name, a number (comma or point) or a
    /// text. Empty error on success.
    std::optional<Value> parseValue(int object, const QString &text, QString &error) const;
    /// A value arriving for an object from its device or from the user: the object takes
    /// it and runs its program as its execution events say. It is not sent back to the device.
    void input(int object, const Value &value, const QString &reason);
    /// The same for a local or system variable of an object, named without the object (a
    /// thermostat's "Temperatur"); error when the object has no such variable or the text
    /// does not fit it.
    std::optional<Value> parseVariableValue(
        int object, const QString &name, const QString &text, QString &error) const;
    void inputVariable(int object, const QString &name, const Value &value, const QString &reason);

    Value value(int object) const;
    QString valueText(int object) const;
    QString textOf(const Value &v) const;
    const ExecutionProgram &program() const { return m_p; }

private:
    struct Object;
    struct Frame;
    struct Run;

    // values
    Value startValueOf(int object) const;
    Value variableStart(const QString &type, const QString &start) const;
    Value systemVariableStart(const CodeSystemVariable &s) const;
    Value read(const Ref &ref, const Run &run) const;
    Value readOutside(const Ref &ref) const; // a value read by no program run
    bool isActive(int object) const;
    Value *variable(const Ref &ref);
    bool set(const Ref &ref, Value v, const QString &reason);
    bool setObject(int object, Value v, const QString &reason);
    Value convertFor(int object, const Value &v) const;
    int stateNamed(int object, std::initializer_list<const char *> names) const;
    int onIndex(int object, bool on) const;
    bool isOn(int object) const;
    bool isShutter(int object) const;
    Value evaluate(const Expression &e, Run &run);
    bool ask(const Element &el, Run &run) const;

    // programs
    void runProgram(int object, const QString &why);
    void resume(std::shared_ptr<Run> run);
    bool step(Run &run, const std::shared_ptr<Run> &self);
    void fault(const QString &text);
    QString capped(QString text, const QString &where);
    QString lineReason(const Run &run, const Frame &f, int row) const;

    // time
    void scheduleInterval(int object);
    void scheduleDayChange(int object);
    void scheduleTimeRow(int object, int row);
    void scheduleMacroTime(int index);
    void schedulePresenceDay(QDate date);
    std::optional<QDateTime> nextFiring(int days, int start, const QDateTime &after) const;
    /// The next `count` moments of each weekday the row names, merged in their order.
    QList<QDateTime> firings(int days, int start, const QDateTime &after, int count) const;
    std::optional<QTime> sunEvent(QDate date, bool sunrise) const;
    std::optional<int> secondsOfDay(int code, QDate date) const;
    void applyTimeRow(int object, int row);
    bool timeTableOn(int object) const;
    QString refKey(const Ref &ref) const;
    EngineClock::TimerId at(const QDateTime &when, std::function<void()> fire);
    /// A wait that lasts its time even when the wall clock is set meanwhile.
    EngineClock::TimerId after(double seconds, std::function<void()> fire);
    bool assign(int object, const Value &v, const QString &reason, bool fromDevice = false);
    void send(int object);

    // heating and cooling by switching actuators (heating_control.cpp)
    void startHeating();
    /// A value arrived for ref or ref changed: the assignments reading it are evaluated.
    void heatingInput(const Ref &ref);
    void driveHeating(int index);
    void mainSwitchChanged(bool cooling);
    bool heatingAsking(int index) const;
    void heatingAsk(int index, bool on, const QString &reason);
    QString heatingName(int index) const;
    void watchThermometer(int index);
    void thermometerSilent(int index);
    void catchUpSetpoint(int object);

    ExecutionProgram m_p;
    EngineClock &m_clock;
    QRandomGenerator m_random;
    std::vector<Object> m_objects;
    QHash<int, QString> m_settings; // object settings by key
    QHash<int, Value> m_kept;
    quint64 m_sequence = 0; // counts switches, for "geschaltet"
    QHash<QString, QDateTime> m_stopwatches;
    int m_presenceSwitch = -1;
    QHash<QString, QList<int>> m_heatingReaders; // assignments by the reference they read
    struct HeatingState
    {
        bool actualKnown = false; // a reading arrived and has not gone stale since
        bool asks = false; // wants its actuator on; an actuator of several rooms obeys them all
        EngineClock::TimerId silence = 0;
    };
    QList<HeatingState> m_heating; // by assignment
    QHash<int, QList<int>> m_heatingByActuator; // assignments by the actuator they switch
    int m_mainHeating = -1, m_mainCooling = -1;
    qint64 m_burstAt = -1;
    int m_burst = 0;
    bool m_textCutReported = false;
    // Timers still set on the clock check this, so an engine may go before its clock.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace engine
