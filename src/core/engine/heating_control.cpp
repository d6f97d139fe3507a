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

std::optional<HeatingSwitch> DecideHeating(bool cooling, const CodeHeatingProfile &profile,
    double actual, double setpoint, bool actuatorOn)
{
    const QString name
        = QStringLiteral("%1 %2:")
              .arg(cooling ? QStringLiteral("Kühlprofil") : QStringLiteral("Heizprofil"))
              .arg(profile.number);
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
    m_heatingActualKnown = QList<bool>(m_p.heating.size(), false);
    for (qsizetype i = 0; i < m_p.heating.size(); ++i) {
        const CodeHeating &h = m_p.heating.at(i);
        m_heatingReaders[refKey(h.actual)] << int(i);
        if (refKey(h.setpoint) != refKey(h.actual))
            m_heatingReaders[refKey(h.setpoint)] << int(i);
    }
    for (const auto &[key, value] : m_p.settings) {
        if (key == QLatin1String("SH"))
            m_mainHeating = value.toInt();
        else if (key == QLatin1String("SC"))
            m_mainCooling = value.toInt();
    }
    // Nothing is switched yet: until its thermometer reports, an assignment has no reading.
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
        if (refKey(m_p.heating.at(i).actual) == refKey(ref))
            m_heatingActualKnown[i] = true;
        driveHeating(i);
    }
}

void Engine::driveHeating(int index)
{
    const CodeHeating &h = m_p.heating.at(index);
    const int main = h.cooling ? m_mainCooling : m_mainHeating;
    if ((main >= 0 && !isOn(main)) || !m_heatingActualKnown.at(index) || !isActive(h.actuator))
        return;
    const Value actual = readOutside(h.actual);
    const Value setpoint = readOutside(h.setpoint);
    const std::optional<HeatingSwitch> s = DecideHeating(h.cooling,
        m_p.heatingProfiles.at(h.profile), actual.number, setpoint.number, isOn(h.actuator));
    if (!s)
        return;
    Value v;
    v.kind = Value::Kind::State;
    v.number = onIndex(h.actuator, s->on);
    v.states = &m_p.objects.at(h.actuator).states;
    setObject(h.actuator, v, s->reason);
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
        if (on) {
            driveHeating(int(i));
        } else if (isOn(h.actuator) && isActive(h.actuator)) {
            Value v;
            v.kind = Value::Kind::State;
            v.number = onIndex(h.actuator, false);
            v.states = &m_p.objects.at(h.actuator).states;
            setObject(h.actuator, v,
                cooling ? QStringLiteral("Hauptschalter Kühlen aus")
                        : QStringLiteral("Hauptschalter Heizen aus"));
        }
    }
}

} // namespace engine
