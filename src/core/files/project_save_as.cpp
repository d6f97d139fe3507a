/*
 * Implements save-as on top of WriteProject. A blank name is refused, and an existing file is
 * overwritten only after a Yes from the prompter. FileName is switched to the chosen name before
 * writing and put back when the write fails.
 */
#include "core/files/project_save_as.h"

#include "core/files/project_writer.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QFileInfo>

QString SaveAsStartFolder(const Project &project)
{
    return project.EinstData.projectDir();
}

bool SaveProjectAs(Project &project, const QString &chosenName)
{
    // A name of blanks only counts as no choice, so nothing is asked and nothing is written.
    if (chosenName.trimmed().isEmpty())
        return false;
    if (QFileInfo::exists(chosenName)) {
        const Prompter::Answer a = project.prompter().question(
            QStringLiteral("Dieses Projekt existiert schon !\nSoll es überschrieben werden ?"),
            Prompter::Buttons::YesNo);
        if (a != Prompter::Answer::Yes)
            return false;
    }
    const QString previous = project.FileName;
    project.FileName = chosenName;
    if (!WriteProject(project, chosenName, WriteMode::Save)) {
        // The project still lives under its old name; a failed save must not rename it.
        project.FileName = previous;
        return false;
    }
    return true;
}
