#pragma once
// Writes the whole project to its coded project file.

#include <QString>

class Project;

enum class WriteMode {
    Save = 0, // rotation: work file -> base.SPG, old .SPG -> .SPB, old .SPB -> .SPC
    Compile = 1, // only the work file "Act_File.$$$" in the project's folder
    Direct = 3, // the given name, written directly (numbered backups)
};

/// WriteProject: writes project to fileName in mode. Reports every failure through the
/// project's prompter in German and returns false; a failed write leaves every existing
/// file as it was.
bool WriteProject(Project &project, const QString &fileName, WriteMode mode);

/// The work file of a project file name: its folder plus "Act_File.$$$"; a name without
/// folder counts as one in the project directory, as WriteProject places it.
QString WorkFileOf(const Project &project, const QString &fileName);
