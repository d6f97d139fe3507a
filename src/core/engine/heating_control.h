#pragma once
// Heating and cooling with ordinary switching actuators: the rule that decides, from the
// measured temperature, the setpoint and a profile, whether an actuator is switched. The
// engine calls it whenever one of the two temperatures changes (heating_control.cpp also
// holds the engine's side of it).

#include "core/engine/code_reader.h"

#include <QString>

#include <optional>

namespace engine {

/// The gap the engine keeps between "AUS" and "EIN" when a profile gives none: without it
/// an actuator would switch on and off at every new reading.
inline constexpr double kSmallestHeatingBand = 0.2;

struct HeatingSwitch
{
    bool on = false;
    QString reason; // "Heizprofil 2: 20,7 °C ≥ 21,0 - 0,3"
};

/// For heating, d = measured − setpoint: the actuator goes off when d reaches "AUS" and on
/// again when d falls to "EIN". Cooling is the mirror image with d = setpoint − measured.
/// A setpoint of 0 or below means none is set: the actuator goes off. None when the
/// actuator stays as it is. `name` starts the reason ("Heizprofil 2").
std::optional<HeatingSwitch> DecideHeating(const QString &name, bool cooling,
    const CodeHeatingProfile &profile, double actual, double setpoint, bool actuatorOn);

/// A thermometer silent this long while its actuator is on is taken for dead: the actuator
/// goes off and stays off until a reading comes again.
inline constexpr int kHeatingSilenceMinutes = 60;

} // namespace engine
