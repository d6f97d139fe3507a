#pragma once
// How the document reaches the project file. The files room implements it; the document
// only decides when to read and write, so the model needs no file format and the file
// format needs no document.

#include <QString>

#include <functional>
#include <optional>

class Project;

enum class WriteMode {
    Save = 0, // rotation: work file -> base.SPG, old .SPG -> .SPB, old .SPB -> .SPC
    Compile = 1, // only the work file "Act_File.$$$" in the project's folder
    Direct = 3, // the given name, written directly (numbered backups, quick saves)
};

class ProjectStorage
{
public:
    virtual ~ProjectStorage() = default;
    /// Reads fileName into project, which the caller has emptied. On a failing line the
    /// project is emptied again and startNewProject called. False when the file was missing,
    /// refused or failed on a line; messages go to the project's prompter.
    virtual bool readProject(
        Project &project, const QString &fileName, const std::function<void()> &startNewProject)
        = 0;
    /// The German refusal when fileName is no project file at all; nothing when it may be
    /// read (a missing file is the reader's to report). Asked before the open project is
    /// given up.
    virtual std::optional<QString> notAProject(
        const Project &current, const QString &fileName) const = 0;
    /// Writes project to fileName in mode without changing it. False after telling the user
    /// through the project's prompter; existing files then stay as they were.
    virtual bool writeProject(const Project &project, const QString &fileName, WriteMode mode) = 0;
};
