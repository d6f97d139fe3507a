#pragma once
// The logic behind the save-as dialog; the dialog only picks the name.

#include <QString>

class Project;

/// Folder the save-as dialog starts in: the project directory, also when the current
/// name has no folder of its own.
QString SaveAsStartFolder(const Project &project);

/// Saves project under chosenName (mode 0). An existing file is overwritten only when the
/// user answers Yes to the question. False when refused, cancelled or failed.
bool SaveProjectAs(Project &project, const QString &chosenName);
