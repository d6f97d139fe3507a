#pragma once
// Reads a project file (coded or uncoded) back into the project model, and the settings of
// the open dialog that picks it. Opening a project as a whole is ProjectDocument::open.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Project;

/// Longest stored line the reader accepts; a longer one fails the load like any bad line.
inline constexpr qsizetype kMaxProjectLineBytes = 1024 * 1024;

/// ReadProject: reads fileName into project, which the caller has emptied. Messages go to
/// the project's prompter. On a failing line the project is emptied again and
/// startNewProject (when given) is called. Returns false when the file was missing,
/// refused or failed on a line; a checksum mismatch keeps the data and returns true.
bool ReadProject(
    Project &project, const QString &fileName, const std::function<void()> &startNewProject = {});

/// The German refusal when fileName (as ReadProject finds it, beside the project folder) is
/// no project file: empty, or a first line that is neither the coded header nor the uncoded
/// ".". Nothing for a project file, and for a file that is missing or unreadable, which
/// ReadProject reports itself.
std::optional<QString> NotAProjectFile(const Project &project, const QString &fileName);

/// Default extension of the open dialog.
inline const QString kProjectFileExtension = QStringLiteral("SPG");

/// Name filters of the open dialog: project files, backup copies, automatic saves.
QStringList OpenProjectFilters();

/// Folder the open dialog starts in: the project directory.
QString OpenProjectStartDir(const Project &project);
