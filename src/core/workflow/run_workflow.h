#pragma once
// Running the project: starting and stopping the execution engine on this PC with its bridges,
// and handing the code to the transfer program for a central unit. No widgets here: the
// windows take part through RunUi. The workflow keeps the engine-active state; the project,
// the log, the library and the registry belong to the caller and must outlive it.

#include "core/workflow/compile_workflow.h"

#include <QString>

class ComLibrary;
class ProgramRegistry;
class ProjectDocument;

/// What the run workflow needs from the windows.
class RunUi
{
public:
    virtual ~RunUi() = default;
    /// Compiles the project with the windows' compile workflow; true on success.
    virtual bool compile(CompileMode mode) = 0;
    /// The message display with text, OK shown or not, closing itself after ticks of 100 ms.
    virtual void showMessage(const QString &text, bool okButton, int ticks) = 0;
    /// The engine became active (with the version it reported) or was stopped: the run and
    /// stop commands, the "aktiv" panel and the interface window follow.
    virtual void engineStateChanged(bool active, const QString &version) = 0;
    /// While busy: "Bitte warten" in the status line, the wait cursor, the run command off.
    virtual void setBusy(bool busy) = 0;
    /// Waits ms milliseconds; the windows keep painting. The default holds user input back.
    virtual void wait(int ms);
};

class RunWorkflow
{
public:
    RunWorkflow(ProjectDocument &document, ErrorLog &log, RunUi &ui, ComLibrary &com,
        const ProgramRegistry &registry);

    /// The run command: transfers to a central unit that is not this PC, stops a running
    /// engine, or compiles when needed and starts the engine on this PC.
    void BuildAndRun();
    /// Compiles for the central unit and starts the transfer program on the code file.
    void TransferToCentral();
    /// Starts the engine on this PC (and the FHZ bridges it needs). withoutHardwareAllowed
    /// lets the "DISABLEHDW" setting start it without hardware. True when it answered.
    bool StartPCEngine(bool withoutHardwareAllowed);
    /// Asks the engine on this PC to end and waits until it has; true when it agreed.
    bool StopEngine();
    /// At start-up: an engine already running on this PC counts as active, nothing is started.
    void CheckRunningEngine();

    bool engineActive() const { return m_engineActive; }
    /// The version the engine reported last; empty when none answered.
    QString engineVersion() const { return m_engineVersion; }

    /// Whether the run command transfers instead of running on this PC.
    static bool TransfersToCentral(const TEinstData &settings);
    /// The code file the engine on this PC runs: base.CEP beside the project file.
    static QString PCCodeFile(const Project &project);
    /// The transfer program's single argument: "&;" + project folder + ";" + name.CEX.
    static QString TransferArgument(const Project &project);
    /// The engine's arguments as QProcess takes them (the platform adds the quoting).
    static QStringList EngineArguments(const Project &project, bool withoutHardwareAllowed);

    /// How long a started engine has to answer its first status question, in ms.
    static constexpr int kEngineAnswerMs = 10000;

private:
    bool engineAddressMissing();
    void report(const QString &text);
    QString engineProgram() const;
    void deleteTimeTableFiles();
    void startBridges();
    bool askEngine(int command, QString &answer);
    bool engineStartedAnswers(qint64 pid, QString &answer);
    void closeEngine();
    void setActive(bool active);

    ProjectDocument &m_document;
    const Project &m_project;
    ErrorLog &m_log;
    RunUi &m_ui;
    ComLibrary &m_com;
    const ProgramRegistry &m_registry;
    bool m_engineActive = false;
    QString m_engineVersion;
};
