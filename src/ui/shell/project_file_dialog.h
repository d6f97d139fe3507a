#pragma once
// The open and save-as dialogs that pick a project file. The main window asks through
// ProjectFileChooser so that tests can answer without a modal dialog; ProjectFileDialogs is
// the workstation's implementation on non-native QFileDialogs.

#include <QString>

class Project;
class QFileDialog;
class QWidget;

class ProjectFileChooser
{
public:
    virtual ~ProjectFileChooser() = default;
    /// The file to open; empty when cancelled.
    virtual QString chooseOpen(const Project &project) = 0;
    /// The name to save under; empty when cancelled. Overwriting is asked by the caller.
    virtual QString chooseSaveAs(const Project &project) = 0;
};

/// The open dialog, set up but not shown: project directory, "SPG" and the three filters.
QFileDialog *CreateOpenProjectDialog(const Project &project, QWidget *parent);
/// The save-as dialog, set up but not shown: project directory, "SPG", the project filter and
/// the current file name. It does not ask about overwriting; ProjectDocument::saveAs does.
QFileDialog *CreateSaveProjectAsDialog(const Project &project, QWidget *parent);

class ProjectFileDialogs : public ProjectFileChooser
{
public:
    explicit ProjectFileDialogs(QWidget *parent)
        : m_parent(parent)
    {
    }
    QString chooseOpen(const Project &project) override;
    QString chooseSaveAs(const Project &project) override;

private:
    QWidget *m_parent;
};
