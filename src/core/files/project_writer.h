#pragma once
// Writes the whole project to its coded project file.

#include "core/model/project_storage.h"

#include <QString>

class Project;

/// WriteProject: writes project to fileName in mode; the project stays as it was (values
/// derived for the file are computed while writing). Reports every failure through the
/// project's prompter in German and returns false; a failed write leaves every existing
/// file as it was.
bool WriteProject(const Project &project, const QString &fileName, WriteMode mode);

/// The work file of a project file name: its folder plus "Act_File.$$$"; a name without
/// folder counts as one in the project directory, as WriteProject places it.
QString WorkFileOf(const Project &project, const QString &fileName);
