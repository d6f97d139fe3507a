#pragma once
// The workstation's main window. For now it opens a project and shows what it holds;
// the menus and the full life cycle grow on it.

#include "model/project.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class Prompter;
class SettingsStore;

class TMainF : public QMainWindow
{
    Q_OBJECT
public:
    /// prompter may be null: message boxes are used then.
    explicit TMainF(Prompter *prompter = nullptr, QWidget *parent = nullptr);
    ~TMainF() override;

    Project &project() { return m_project; }

    /// Reads the settings and global definitions, then opens the project named first in
    /// arguments, else the last project of the settings.
    void startUp(const QStringList &arguments);
    /// Empties the project and loads fileName; false when loading failed.
    bool openProject(const QString &fileName);

private:
    void updateView();

    Project m_project;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<SettingsStore> m_settings;
    QLabel *m_summary = nullptr;
};
