#pragma once
// A dry run: the engine on a virtual clock over a period, inputs fed at their moments, every
// state change as a line of text.

#include "core/engine/code_reader.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

struct SimulatedInput
{
    QDateTime at;
    QString object;
    QString value;
};

struct SimulationResult
{
    /// "YYYY-MM-DD HH:MM:SS OBJEKT = WERT (Grund)", in the order they happened.
    QStringList changes;
    /// Faults while running, with their moment.
    QStringList messages;
    /// Why the run did not take place (an input or a left-out name naming no object, an
    /// impossible value).
    QString error;
};

/// Objects named in leftOut (case ignored, "_" for a blank) run as ever but print no lines:
/// a clock object updated every few seconds would bury everything else.
SimulationResult Simulate(const ExecutionProgram &program, const QDateTime &from,
    const QDateTime &to, const QList<SimulatedInput> &inputs, quint32 seed,
    const QStringList &leftOut = {});

} // namespace engine
