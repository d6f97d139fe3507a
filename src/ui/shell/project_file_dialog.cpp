#include "ui/shell/project_file_dialog.h"

#include "core/files/project_reader.h"
#include "core/model/project.h"
#include "core/model/project_document.h"

#include <QFileDialog>
#include <QFileInfo>

#include <memory>

namespace {

QFileDialog *baseDialog(const QString &caption, const QString &folder, QWidget *parent)
{
    auto *dialog = new QFileDialog(parent, caption, folder);
    // Non-native, so that the dialog looks and behaves the same on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDefaultSuffix(kProjectFileExtension);
    return dialog;
}

QString runDialog(QFileDialog *dialog)
{
    const std::unique_ptr<QFileDialog> owner(dialog);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

} // namespace

QFileDialog *CreateOpenProjectDialog(const Project &project, QWidget *parent)
{
    QFileDialog *dialog
        = baseDialog(QStringLiteral("Projekt öffnen"), OpenProjectStartDir(project), parent);
    dialog->setObjectName(QStringLiteral("OpenProjectDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(OpenProjectFilters());
    return dialog;
}

QFileDialog *CreateSaveProjectAsDialog(const Project &project, QWidget *parent)
{
    QFileDialog *dialog
        = baseDialog(QStringLiteral("Projekt speichern unter"), SaveAsStartFolder(project), parent);
    dialog->setObjectName(QStringLiteral("SaveProjectAsDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setNameFilters({ QStringLiteral("Projekt (*.SPG)") });
    const QString current = QFileInfo(project.FileName).fileName();
    if (!current.isEmpty())
        dialog->selectFile(current);
    return dialog;
}

QString ProjectFileDialogs::chooseOpen(const Project &project)
{
    return runDialog(CreateOpenProjectDialog(project, m_parent));
}

QString ProjectFileDialogs::chooseSaveAs(const Project &project)
{
    return runDialog(CreateSaveProjectAsDialog(project, m_parent));
}
