#pragma once
// Reads a project file (coded or uncoded) back into the project model.

#include <QString>

#include <functional>

class Project;

/// ReadProject: reads fileName into project, which the caller has emptied. Messages go to
/// the project's prompter. On a failing line the project is emptied again and
/// startNewProject (when given) is called. Returns false when the file was missing,
/// refused or failed on a line; a checksum mismatch keeps the data and returns true.
bool ReadProject(Project &project, const QString &fileName,
                 const std::function<void()> &startNewProject = {});
