/*
 * Forwards each ProjectStorage call unchanged to the free functions ReadProject, NotAProjectFile
 * and WriteProject, so the model reaches the project file only through the interface it defines.
 */
#include "core/files/project_file_storage.h"

#include "core/files/project_reader.h"
#include "core/files/project_writer.h"

bool FileProjectStorage::readProject(
    Project &project, const QString &fileName, const std::function<void()> &startNewProject)
{
    return ReadProject(project, fileName, startNewProject);
}

std::optional<QString> FileProjectStorage::notAProject(
    const Project &current, const QString &fileName) const
{
    return NotAProjectFile(current, fileName);
}

bool FileProjectStorage::writeProject(
    const Project &project, const QString &fileName, WriteMode mode)
{
    return WriteProject(project, fileName, mode);
}
