#pragma once
// Synthetic houses for benchmarks and tests.

#include <QtGlobal>

class Project;

/// Fills project with a synthetic house of `objects` objects; the project is emptied first.
/// The same arguments always give the same model, whatever the time or the machine.
void GenerateProject(Project &project, int objects, quint32 seed);
