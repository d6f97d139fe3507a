#pragma once
// The project file as the document's storage: ReadProject and WriteProject behind the
// interface the model defines.

#include "core/model/project_storage.h"

class FileProjectStorage : public ProjectStorage
{
public:
    bool readProject(Project &project, const QString &fileName,
        const std::function<void()> &startNewProject) override;
    std::optional<QString> notAProject(
        const Project &current, const QString &fileName) const override;
    bool writeProject(const Project &project, const QString &fileName, WriteMode mode) override;
};
