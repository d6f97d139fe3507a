#pragma once
// New project, quick save and the ring of numbered backups.

#include <QDateTime>
#include <QString>

#include <functional>

class Project;
class TextAsker;

/// NewProject: asks for the name; false (and nothing changed) when cancelled. The project
/// is cleared and named; its file goes to the project directory.
bool NewProject(Project &project, TextAsker &asker);

/// The quick-save file name for the project at time now.
QString QuickSaveName(const Project &project, const QDateTime &now);
/// QuickSave: writes a time-stamped copy; a project still called "NEU" goes through
/// saveAs instead. Neither the changed flag nor the file name changes.
bool QuickSave(Project &project, const QDateTime &now, const std::function<bool()> &saveAs);

/// Name of numbered backup n of the current project file.
QString NumberedBackupName(const Project &project, int n);
/// WriteNumberedBackup: writes the next backup of the ring when the project has unsaved
/// changes. False when nothing was written or the write failed.
bool WriteNumberedBackup(Project &project);
