#include "core/engine/simulation.h"

#include "core/engine/engine.h"

namespace engine {

namespace {

/// A multi-line text on one line of the list: its lines separated by " / ", other control
/// characters as blanks, so that a terminal or the list never gets them raw.
QString oneLine(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        if (ch == QChar(7) || ch == QLatin1Char('\n'))
            out += QStringLiteral(" / ");
        else if (ch == QLatin1Char('\r'))
            continue;
        else if (ch.unicode() < 32 || ch.unicode() == 127)
            out += QLatin1Char(' ');
        else
            out += ch;
    }
    return out;
}

} // namespace

SimulationResult Simulate(const ExecutionProgram &program, const QDateTime &from,
    const QDateTime &to, const QList<SimulatedInput> &inputs, quint32 seed,
    const QStringList &leftOut)
{
    SimulationResult result;
    VirtualClock clock(from);
    Engine engine(program, clock, seed);
    std::vector<bool> shown(size_t(program.objects.size()), true);
    for (const QString &name : leftOut) {
        const int object = engine.objectNumber(name);
        if (object < 0) {
            result.error = QStringLiteral("Objekt \"%1\" gibt es im Projekt nicht").arg(name);
            return result;
        }
        shown[size_t(object)] = false;
    }
    // Inputs are checked before anything runs: a typo should not cost a week's run.
    struct Parsed
    {
        int object;
        QString variable; // empty for the object's own value
        Value value;
    };
    QList<Parsed> parsed;
    for (const SimulatedInput &in : inputs) {
        int object = engine.objectNumber(in.object);
        QString variable;
        // "Objekt.Variable" as in the programs: a thermostat's measured temperature.
        const qsizetype dot = in.object.lastIndexOf(QLatin1Char('.'));
        if (object < 0 && dot > 0) {
            object = engine.objectNumber(in.object.left(dot));
            variable = in.object.mid(dot + 1).trimmed();
        }
        if (object < 0) {
            result.error = QStringLiteral("Objekt \"%1\" gibt es im Projekt nicht").arg(in.object);
            return result;
        }
        QString error;
        const std::optional<Value> v = variable.isEmpty()
            ? engine.parseValue(object, in.value, error)
            : engine.parseVariableValue(object, variable, in.value, error);
        if (!v) {
            result.error = error;
            return result;
        }
        parsed.append({ object, variable, *v });
    }
    engine.onChange = [&](const StateChange &c) {
        if (!shown[size_t(c.object)])
            return;
        result.changes << QStringLiteral("%1 %2 = %3 (%4)")
                              .arg(c.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  program.objects.at(c.object).name, oneLine(c.value), c.reason);
    };
    engine.onMessage = [&](const QString &m) { result.messages << m; };
    engine.start();
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (inputs[i].at < from || inputs[i].at > to)
            continue;
        // Named copies: lambdas may not capture structured bindings in every compiler we build
        // with.
        const Parsed in = parsed[i];
        clock.callAt(inputs[i].at, [&engine, in] {
            if (in.variable.isEmpty())
                engine.input(in.object, in.value, QStringLiteral("Eingabe"));
            else
                engine.inputVariable(in.object, in.variable, in.value, QStringLiteral("Eingabe"));
        });
    }
    clock.runUntil(to);
    return result;
}

} // namespace engine
