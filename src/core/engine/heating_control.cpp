#include "core/engine/heating_control.h"

#include "core/engine/engine.h"

#include <cmath>

namespace engine {

namespace {

// Readings and setpoints come with one or two decimals; sums of them are not exact.
constexpr double kEpsilon = 1e-6;

QString degrees(double v)
{
    const bool tenths = std::abs(v * 10 - std::round(v * 10)) < kEpsilon;
    QString s = QString::number(v, 'f', tenths ? 1 : 2);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// "21,0 - 0,3": the setpoint and the difference that makes the threshold.
QString threshold(double setpoint, double difference)
{
    return QStringLiteral("%1 %2 %3")
        .arg(degrees(setpoint), difference < 0 ? QStringLiteral("-") : QStringLiteral("+"),
            degrees(std::abs(difference)));
}

} // namespace

std::optional<HeatingSwitch> DecideHeating(const QString &profileName, bool cooling,
    const CodeHeatingProfile &profile, double actual, double setpoint, bool actuatorOn)
{
    const QString name = profileName + QLatin1Char(':');
    if (setpoint <= 0)
        return actuatorOn
            ? std::optional(HeatingSwitch { false, name + QStringLiteral(" kein Sollwert") })
            : std::nullopt;
    const double off = profile.off;
    const double on = profile.on < profile.off ? profile.on : profile.off - kSmallestHeatingBand;
    // Heating compares measured with setpoint + difference, cooling with setpoint - difference.
    const double d = cooling ? setpoint - actual : actual - setpoint;
    const double sign = cooling ? -1 : 1;
    const QString measured = degrees(actual) + QStringLiteral(" °C");
    // Reaching the threshold counts: "AUS" -0,3 at 21,0 switches off at 20,7.
    if (actuatorOn && d >= off - kEpsilon)
        return HeatingSwitch { false,
            QStringLiteral("%1 %2 %3 %4")
                .arg(name, measured, cooling ? QStringLiteral("≤") : QStringLiteral("≥"),
                    threshold(setpoint, sign * off)) };
    if (!actuatorOn && d <= on + kEpsilon)
        return HeatingSwitch { true,
            QStringLiteral("%1 %2 %3 %4")
                .arg(name, measured, cooling ? QStringLiteral("≥") : QStringLiteral("≤"),
                    threshold(setpoint, sign * on)) };
    return std::nullopt;
}

// --- the engine's side ---

void Engine::startHeating()
{
    m_heatingReaders.clear();
    m_heatingByActuator.clear();
    for (const auto &[key, value] : m_p.settings) {
        if (key == QLatin1String("SH"))
            m_mainHeating = value.toInt();
        else if (key == QLatin1String("SC"))
            m_mainCooling = value.toInt();
    }
    m_heating = QList<HeatingState>(m_p.heating.size());
    QList<int> setpoints;
    for (qsizetype i = 0; i < m_p.heating.size(); ++i) {
        const CodeHeating &h = m_p.heating.at(i);
        m_heatingReaders[refKey(h.actual)] << int(i);
        if (refKey(h.setpoint) != refKey(h.actual))
            m_heatingReaders[refKey(h.setpoint)] << int(i);
        m_heatingByActuator[h.actuator] << int(i);
        const int main = h.cooling ? m_mainCooling : m_mainHeating;
        // An actuator left on by the last run counts as asked for by its rooms until they
        // report, or until their thermometers stay silent too long.
        m_heating[i].asks = isOn(h.actuator) && (main < 0 || isOn(main));
        if (h.setpoint.kind == Ref::Kind::Object && !setpoints.contains(h.setpoint.object))
            setpoints << h.setpoint.object;
    }
    for (qsizetype i = 0; i < m_p.heating.size(); ++i)
        watchThermometer(int(i));
    // Nothing is switched yet: until its thermometer reports, an assignment has no reading.
    for (const int object : std::as_const(setpoints))
        catchUpSetpoint(object);
}

QString Engine::heatingName(int index) const
{
    const CodeHeating &h = m_p.heating.at(index);
    QString name = QStringLiteral("%1 %2")
                       .arg(h.cooling ? QStringLiteral("Kühlprofil") : QStringLiteral("Heizprofil"))
                       .arg(m_p.heatingProfiles.at(h.profile).number);
    // With several rooms on one actuator the reason says which room switched it.
    if (m_heatingByActuator.value(h.actuator).size() > 1)
        name += QStringLiteral(" (%1)").arg(m_p.objects.at(h.setpoint.object).name);
    return name;
}

void Engine::heatingInput(const Ref &ref)
{
    if (m_p.heating.isEmpty())
        return;
    if (ref.kind == Ref::Kind::Object && ref.object == m_mainHeating)
        mainSwitchChanged(false);
    if (ref.kind == Ref::Kind::Object && ref.object == m_mainCooling)
        mainSwitchChanged(true);
    const auto it = m_heatingReaders.constFind(refKey(ref));
    if (it == m_heatingReaders.cend())
        return;
    const QList<int> readers = *it; // switching may run code that changes the index's owner
    for (const int i : readers) {
        if (refKey(m_p.heating.at(i).actual) == refKey(ref)) {
            m_heating[i].actualKnown = true;
            watchThermometer(i);
        }
        driveHeating(i);
    }
}

void Engine::watchThermometer(int index)
{
    HeatingState &s = m_heating[index];
    if (s.silence)
        m_clock.cancel(s.silence);
    s.silence = after(kHeatingSilenceMinutes * 60.0, [this, index] { thermometerSilent(index); });
}

void Engine::thermometerSilent(int index)
{
    HeatingState &s = m_heating[index];
    s.silence = 0;
    s.actualKnown = false; // switched on again only by a fresh reading
    const CodeHeating &h = m_p.heating.at(index);
    const int main = h.cooling ? m_mainCooling : m_mainHeating;
    if ((main >= 0 && !isOn(main)) || !isActive(h.actuator) || !heatingAsking(index))
        return;
    heatingAsk(index, false,
        QStringLiteral("%1: keine Messung seit %2 min")
            .arg(heatingName(index))
            .arg(kHeatingSilenceMinutes));
}

// An actuator of one room is on when the room wants it; one shared by rooms is each room's
// wish, so the rooms' hystereses do not fight over it.
bool Engine::heatingAsking(int index) const
{
    const int actuator = m_p.heating.at(index).actuator;
    return m_heatingByActuator.value(actuator).size() > 1 ? m_heating.at(index).asks
                                                          : isOn(actuator);
}

// The actuator is on while any of its rooms asks for it and goes off when the last one stops.
void Engine::heatingAsk(int index, bool on, const QString &reason)
{
    m_heating[index].asks = on;
    const int actuator = m_p.heating.at(index).actuator;
    bool wanted = on;
    for (const int other : m_heatingByActuator.value(actuator))
        wanted = wanted || m_heating.at(other).asks;
    if (wanted == isOn(actuator))
        return;
    Value v;
    v.kind = Value::Kind::State;
    v.number = onIndex(actuator, wanted);
    v.states = &m_p.objects.at(actuator).states;
    setObject(actuator, v, reason);
}

void Engine::driveHeating(int index)
{
    const CodeHeating &h = m_p.heating.at(index);
    const int main = h.cooling ? m_mainCooling : m_mainHeating;
    if ((main >= 0 && !isOn(main)) || !m_heating.at(index).actualKnown || !isActive(h.actuator))
        return;
    const Value actual = readOutside(h.actual);
    const Value setpoint = readOutside(h.setpoint);
    const std::optional<HeatingSwitch> s = DecideHeating(heatingName(index), h.cooling,
        m_p.heatingProfiles.at(h.profile), actual.number, setpoint.number, heatingAsking(index));
    if (s)
        heatingAsk(index, s->on, s->reason);
}

// Off: the actuators it rules that are on go off, once; after that they are left alone.
// On: every assignment it rules is evaluated again.
void Engine::mainSwitchChanged(bool cooling)
{
    const int main = cooling ? m_mainCooling : m_mainHeating;
    const bool on = isOn(main);
    for (qsizetype i = 0; i < m_p.heating.size(); ++i) {
        const CodeHeating &h = m_p.heating.at(i);
        if (h.cooling != cooling)
            continue;
        if (on)
            driveHeating(int(i));
        else if (isActive(h.actuator) && (heatingAsking(int(i)) || isOn(h.actuator)))
            heatingAsk(int(i), false,
                cooling ? QStringLiteral("Hauptschalter Kühlen aus")
                        : QStringLiteral("Hauptschalter Heizen aus"));
    }
}

} // namespace engine
