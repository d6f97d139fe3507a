#pragma once
// The workstation's main window: tool bar, menus and status bar, and the program's life
// cycle (start-up sequence on the first timer tick, periodic backups, ask-to-save, shut-down).
// It owns the project document (the project, its undo stack and its file life cycle), the
// error-log list, the message display and the message list; it keeps only the dialogs and
// questions around the document's operations. The
// file chooser, text asker, program registry and the security hooks may be replaced (tests,
// later windows); replacements belong to the caller and must outlive the window.

#include "core/files/project_file_storage.h"
#include "core/model/module_catalogue.h"
#include "core/model/project_document.h"
#include "core/workflow/compile_workflow.h"
#include "core/workflow/run_workflow.h"

#include <QDateTime>
#include <QMainWindow>

#include <functional>
#include <memory>

class CentralConnection;
class ComEventText;
class ComLibrary;
class MessageDisplayDialog;
class ModuleSelectionWindow;
class ProgramRegistry;
class ProjectFileChooser;
class ProbeRunWindow;
class Prompter;
class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class SettingsStore;
class TEinstellF;
class TMsgListF;
class TextAsker;

class TMainF : public QMainWindow
{
    Q_OBJECT
public:
    /// prompter may be null: message boxes are used then.
    explicit TMainF(Prompter *prompter = nullptr, QWidget *parent = nullptr);
    ~TMainF() override;

    const Project &project() const { return m_doc.project(); }
    ProjectDocument &document() { return m_doc; }
    /// Shows the central editor below the main window (made on first use).
    void showCentralEditor();
    void showModuleSelection();
    ModuleSelectionWindow *moduleSelection() const { return m_moduleSelection; }
    /// The central editor, null until it was first shown.
    TEinstellF *centralEditor() const { return m_centralEditor; }
    ErrorLog &errorLog() { return m_log; }
    TMsgListF *messageList() const { return m_msgList; }
    /// The dry-run window, null until "Probelauf..." first opened it.
    ProbeRunWindow *probeRun() const { return m_probeRun; }
    MessageDisplayDialog *messageDisplay() const { return m_display; }
    const ModuleCatalogue &catalogue() const { return m_catalogue; }

    // Replacements; call before the first timer tick.
    void setProgramDir(const QString &dir);
    void setStartArguments(const QStringList &arguments) { m_arguments = arguments; }
    void setFileChooser(ProjectFileChooser *chooser);
    void setTextAsker(TextAsker *asker);
    void setProgramRegistry(ProgramRegistry *registry);
    /// The project-password dialog: shown with the project's password, true when confirmed.
    /// Without one every project password counts as confirmed.
    void setProjectPasswordDialog(std::function<bool(const QString &password)> dialog)
    {
        m_passwordDialog = std::move(dialog);
    }
    /// Applies the permission flags of the first code when a master password is set.
    void setSecurityStep(std::function<void(ProjectDocument &)> step)
    {
        m_securityStep = std::move(step);
    }

    /// The start-up sequence with the project named first in arguments, else the last one.
    /// Runs once; false when it had already run.
    bool startUp(const QStringList &arguments);
    bool allStarted() const { return m_allStarted; }

    /// The 5000 ms tick: status line from the error log, numbered backup when due.
    void periodicTick(const QDateTime &now);
    QDateTime lastBackupTime() const { return m_lastBackup; }

    int runMode() const { return m_runMode; }
    bool engineActive() const { return m_run && m_run->engineActive(); }
    /// Version the running engine reported; empty when none answered.
    QString engineVersion() const { return m_run ? m_run->engineVersion() : QString(); }
    /// The run command's caption for the current mode and engine state.
    QString wizardCaption() const;
    QString statusText() const;

    /// The unexpected-error handler: shows the text and writes the log file.
    void handleUnexpectedError(const QString &className, const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildActions();
    void buildEditMenu();
    /// Shows window below this one, moving this one up when both would not fit.
    void placeBelow(QWidget *window);
    QAction *addCommand(
        QMenu *menu, const char *name, const QString &caption, void (TMainF::*slot)());
    QAction *addToolButton(
        const char *name, const QString &hint, QIcon icon, void (TMainF::*slot)());

    void onTimer();
    /// Starts the engine on this PC after start-up when "AUTOSTART" asks for it.
    void autoStart();
    void ensureMessageList();
    QString engineHost() const;
    bool isNewProject() const;
    void checkEngine();
    void loadProject(const QString &fileName);
    void projectPasswordStep();
    void applyMenuState();
    void showName();
    void setStatus(const QString &text);

    // Commands.
    void newProject();
    void openProject();
    void saveProject();
    bool saveAs();
    void saveAsCommand();
    void quickSave();
    void compile();
    /// The compile command's run; the code file, or empty after the errors were shown.
    QString compileCode();
    /// Compiles with the windows taking part; the code file, or empty on failure.
    QString compileProject(CompileMode mode);
    void buildAndRun();
    void stopEngine();
    /// Clicks made during a build are not replayed.
    void dropMouseMessages();
    void updateWizardCaption();
    void engineStateChanged(bool active);
    /// The run workflow, made on first use with the registry then set.
    RunWorkflow &run();
    void showProbeRun();
    void editObjectProgram();
    void editMacroTimes();
    void editPresenceSimulation();
    void editHeatingProfiles();
    void closeCentralEditor();
    void showMessages();
    void showInfo();

    bool askToSave(bool closing);
    bool saveToCurrentFile();
    void endCompanionPrograms();
    ComLibrary &com();
    /// The events the library delivers, shared by every teach-in.
    ComEventText &comEvents();
    /// Where teach-ins sign on with the central and the bridges.
    CentralConnection &centralConnection();

    FileProjectStorage m_storage;
    ProjectDocument m_doc;
    ErrorLog m_log;
    ModuleCatalogue m_catalogue;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<ProjectFileChooser> m_ownChooser;
    ProjectFileChooser *m_chooser = nullptr;
    std::unique_ptr<TextAsker> m_ownAsker;
    TextAsker *m_asker = nullptr;
    std::unique_ptr<ProgramRegistry> m_ownRegistry;
    ProgramRegistry *m_registry = nullptr;
    ComLibrary *m_com = nullptr;
    ComEventText *m_comEvents = nullptr;
    std::unique_ptr<CentralConnection> m_central;
    std::function<bool(const QString &)> m_passwordDialog;
    std::function<void(ProjectDocument &)> m_securityStep;
    class RunWindows;
    std::unique_ptr<RunWindows> m_runUi;
    std::unique_ptr<RunWorkflow> m_run;

    MessageDisplayDialog *m_display = nullptr;
    TMsgListF *m_msgList = nullptr;
    QTimer *m_timer = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_runMenu = nullptr;
    QAction *m_saveBtn = nullptr;
    TEinstellF *m_centralEditor = nullptr;
    ModuleSelectionWindow *m_moduleSelection = nullptr;
    ProbeRunWindow *m_probeRun = nullptr;
    QAction *m_runBtn = nullptr;
    QAction *m_wizardBtn = nullptr;
    QAction *m_wizardMp = nullptr;
    QAction *m_endBtn = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_statusPanel = nullptr;
    QLabel *m_enginePanel = nullptr;

    QStringList m_arguments;
    int m_runMode = 1;
    bool m_allStarted = false;
    bool m_keyBeeped = false;
    bool m_dropMouse = false;
    QString m_bitMapPath;
    QDateTime m_lastBackup;
};
