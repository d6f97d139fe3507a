/*
 * Decides whether the run command transfers code to a remote central unit or runs the engine
 * locally, and manages the local engine process across its start, status questions and stop. The
 * decision rests on TransfersToCentral. The local path may compile, then StartPCEngine closes any
 * old engine, deletes chosen time tables, starts the engine and its bridges, and polls until it
 * answers. StopEngine ends the engine either with a transfer key or with a plain end command, then
 * waits for the process to go. m_engineActive and m_engineVersion change only through setActive
 * and StartPCEngine, and every change is reported to RunUi.
 */
#include "core/workflow/run_workflow.h"

#include "core/engine/code_transfer.h"
#include "core/hardware/com_library.h"
#include "core/hardware/program_registry.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/wait_ms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {

const QString kEngine = QStringLiteral("Runloop");
const QString kTransfer = QStringLiteral("RunloopWin");
const QString kSuccess = QStringLiteral("Ausführungscode erfolgreich erstellt");

// Whether the process pid still exists; where that cannot be told, it counts as alive.
bool processAlive(qint64 pid)
{
#ifdef Q_OS_UNIX
    // A pid of 0 or less is unknown and counts as alive. Signal 0 only tests whether the process
    // exists, and EPERM means it exists under another user. errno is read only when kill failed.
    return pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    // Here every engine counts as alive, so a failed start is only noticed after kEngineAnswerMs.
    return true;
#endif
}

// The project file's folder; a file name without one lives in the project directory.
QString projectFolder(const Project &p)
{
    const QString &name = p.FileName;
    // A bare name such as "house.xyz" resolves against the absolute settings project directory,
    // not against the current directory.
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')))
        return QDir(p.EinstData.projectDir()).absolutePath();
    return QFileInfo(name).absolutePath();
}

QString projectBase(const Project &p)
{
    QString base = QFileInfo(p.FileName).fileName();
    // Drops the last four characters, so "house.xyz" gives "house", and a name of four characters
    // or fewer gives an empty base.
    base.chop(qMin<qsizetype>(4, base.size()));
    return base;
}

// A companion program started on its own: it outlives the workstation. Hidden means no
// window of its own where the platform would open one.
bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
    bool hidden, qint64 *pid = nullptr)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDir);
    // All three standard streams go to the null device, so the detached program shares no console
    // streams with the workstation.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    if (hidden)
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
#else
    Q_UNUSED(hidden);
#endif
    // False when the program could not be started, and pid is only filled when a pointer was
    // passed.
    return process.startDetached(pid);
}

} // namespace

void RunUi::wait(int ms)
{
    waitMs(ms, UserInput::HeldBack);
}

RunWorkflow::RunWorkflow(ProjectDocument &document, ErrorLog &log, RunUi &ui, ComLibrary &com,
    const ProgramRegistry &registry)
    : m_document(document)
    , m_project(document.project())
    , m_log(log)
    , m_ui(ui)
    , m_com(com)
    , m_registry(registry)
{
}

bool RunWorkflow::TransfersToCentral(const TEinstData &settings)
{
    // A central unit whose address equals the own address is this PC, so it runs locally. The
    // addresses are compared as stored text.
    return settings.ExecEInCent && settings.IPAdrOwn != settings.IPExecE;
}

QString RunWorkflow::PCCodeFile(const Project &project)
{
    return QDir(projectFolder(project)).filePath(projectBase(project) + QStringLiteral(".CEP"));
}

QString RunWorkflow::TransferArgument(const Project &project)
{
    // For folder C:\h and file house.xyz this gives "&;C:\h;house.CEX".
    return QStringLiteral("&;") + QDir::toNativeSeparators(projectFolder(project))
        + QLatin1Char(';') + projectBase(project) + QStringLiteral(".CEX");
}

QStringList RunWorkflow::EngineArguments(const Project &project, bool withoutHardwareAllowed)
{
    QStringList args { QDir::toNativeSeparators(PCCodeFile(project)) };
    // NOHDW is added only when the caller allows it and the setting asks for it.
    if (withoutHardwareAllowed && project.EinstData.HardwareDisabled)
        args << QStringLiteral("NOHDW");
    return args;
}

QString RunWorkflow::engineProgram() const
{
    return ProgramFile(m_project.EinstData.ProgramDir, kEngine);
}

void RunWorkflow::report(const QString &text)
{
    m_log.AddProgramMessage(text);
    m_project.prompter().error(text);
}

bool RunWorkflow::engineAddressMissing()
{
    if (m_project.EinstData.IPExecE.trimmed().size() > 6)
        return false;
    const QString text = QStringLiteral("IP-Adresse der Zentrale fehlt");
    m_log.AddProgramMessage(text);
    m_project.prompter().warning(text);
    return true;
}

bool RunWorkflow::askEngine(int command, QString &answer)
{
    const TEinstData &e = m_project.EinstData;
    QByteArray buffer(128, '\0');
    // A length of zero or less means no answer, and answer is then left untouched.
    const int length = m_com.ComRunloop(buffer, command, 128, e.IPExecE.trimmed(), e.PortExecE);
    if (length <= 0)
        return false;
    // Only the first length bytes are decoded; the rest of the zero-filled buffer is ignored.
    answer = QString::fromUtf8(buffer.left(length)).trimmed();
    return true;
}

void RunWorkflow::setActive(bool active)
{
    m_engineActive = active;
    // On stop the UI receives an empty version. On start, StartPCEngine sets the version before
    // calling here.
    if (!active)
        m_engineVersion.clear();
    m_ui.engineStateChanged(active, m_engineVersion);
}

void RunWorkflow::BuildAndRun()
{
    const TEinstData &e = m_project.EinstData;
    // This check comes first, so with a remote central unit the run command never stops a local
    // engine.
    if (TransfersToCentral(e)) {
        TransferToCentral();
        return;
    }
    if (m_engineActive) {
        StopEngine();
        return;
    }
    // A failed compile starts nothing and leaves codeUpToDate as it was.
    if (m_document.isChanged() || !m_document.codeUpToDate()) {
        if (!m_ui.compile(CompileMode::Run))
            return;
        m_document.setCodeUpToDate(true);
    }
    // The engine of a central unit that is this PC always talks to its hardware.
    StartPCEngine(!e.ExecEInCent);
}

void RunWorkflow::TransferToCentral()
{
    // The busy state is cleared at the end on every path, because nothing in between returns
    // early.
    m_ui.setBusy(true);
    if (m_ui.compile(CompileMode::Transfer)) {
        // With ticks of 100 ms, 21 keeps the message up for 2.1 s.
        m_ui.showMessage(kSuccess, true, 21);
        m_log.AddProgramMessage(kSuccess);
        const QString &dir = m_project.EinstData.ProgramDir;
        const QString program = ProgramFile(dir, kTransfer);
        // The open window holds the program's lock; a second one would refuse to run.
        if (m_registry.requestClose(program))
            for (int i = 0; i < 50 && m_registry.isRunning(program); ++i)
                m_ui.wait(100);
        bool started = false;
#ifdef Q_OS_WIN
        // Its own command line: the one argument in double quotes.
        QProcess process;
        process.setProgram(program);
        process.setNativeArguments(
            QLatin1Char('"') + TransferArgument(m_project) + QLatin1Char('"'));
        process.setWorkingDirectory(dir);
        started = process.startDetached();
#else
        // QProcess quotes the argument here, and the transfer program keeps its window.
        started = startProgram(program, { TransferArgument(m_project) }, dir, false);
#endif
        // Left unsaid, the code would silently never reach the central unit.
        if (!started)
            report(QStringLiteral("Fehler beim Starten des Übertragungsprogramms %1")
                       .arg(QDir::toNativeSeparators(program)));
    }
    m_ui.setBusy(false);
}

void RunWorkflow::deleteTimeTableFiles()
{
    const TEinstData &e = m_project.EinstData;
    const QDir folder(projectFolder(m_project));
    // Each flag decides whether that file is removed from the project folder. A failed removal,
    // for example of an absent file, is ignored.
    const std::pair<bool, const char *> files[] = {
        { e.DelObjTTPC, "ObjTT.TCF" },
        { e.DelMacTTPC, "MacTT.TCF" },
        { e.DelPsiTTPC, "PSiTT.TCF" },
    };
    for (const auto &[flag, name] : files)
        if (flag)
            QFile::remove(folder.filePath(QLatin1String(name)));
}

void RunWorkflow::startBridges()
{
    const TEinstData &e = m_project.EinstData;
    bool fhz2000 = false;
    bool fhz1xxx = false;
    for (const auto &entry : m_project.FHZInterfList)
        (entry.rec->IType < 2001 ? fhz2000 : fhz1xxx) = true;
    const QString endpoint = e.IPExecE + QLatin1Char(':') + QString::number(e.PortExecE);
    const auto start = [&](const QString &name, const QStringList &args) {
        const QString program = ProgramFile(e.ProgramDir, name);
        // A bridge that is already running is left as it is rather than restarted.
        if (m_registry.isRunning(program))
            return;
        if (!startProgram(program, args, e.ProgramDir, true))
            report(QStringLiteral("Fehler beim Starten der FHZ-Interface-Software"));
    };
    if (fhz2000)
        start(QStringLiteral("FHZ2000Bridge"), { endpoint });
    if (fhz1xxx)
        start(QStringLiteral("FHZ1xxxBridge"), { e.ComPort, endpoint });
}

bool RunWorkflow::engineStartedAnswers(qint64 pid, QString &answer)
{
    // A fresh engine reads its code before it opens its port: it is given a moment, but a
    // process that ended has nothing more to say.
    QElapsedTimer clock;
    clock.start();
    // It asks first and only then checks the process and the clock, so an engine that answers at
    // once costs no wait. The elapsed time includes the time spent asking.
    for (;;) {
        if (askEngine(ComLibrary::kRunloopState, answer))
            return true;
        if (!processAlive(pid) || clock.elapsed() >= kEngineAnswerMs)
            return false;
        m_ui.wait(200);
    }
}

bool RunWorkflow::StartPCEngine(bool withoutHardwareAllowed)
{
    if (m_engineActive)
        return true;
    if (engineAddressMissing())
        return false;
    const TEinstData &e = m_project.EinstData;
    const QString program = engineProgram();
    // The old engine gets one 200 ms wait and then up to 25 more, about 5.2 s in all. Start
    // proceeds even if it is still running.
    if (m_registry.isRunning(program)) {
        m_registry.requestClose(program);
        m_ui.wait(200);
        // The old engine holds the program lock and the port until it has gone.
        for (int i = 0; i < 25 && m_registry.isRunning(program); ++i)
            m_ui.wait(200);
    }
    // The time tables are removed after the old engine was asked to close and before the new one
    // starts.
    deleteTimeTableFiles();

    qint64 pid = 0;
    if (!startProgram(program, EngineArguments(m_project, withoutHardwareAllowed), e.ProgramDir,
            true, &pid)) {
        report(QStringLiteral("Fehler beim Starten der Runloop"));
        return false;
    }
    // This depends on the setting alone, not on withoutHardwareAllowed, so bridges stay off even
    // when NOHDW was not passed.
    if (!e.HardwareDisabled)
        startBridges();

    QString version;
    // Passing the pid lets a process that has ended stop the wait early. On failure the state
    // stays inactive.
    if (!engineStartedAnswers(pid, version)) {
        report(QStringLiteral("Fehler beim Starten der Runloop"));
        return false;
    }
    // The version is stored before setActive, so engineStateChanged receives it.
    m_engineVersion = version;
    setActive(true);
    return true;
}

bool RunWorkflow::StopEngine()
{
    if (engineAddressMissing())
        return false;
    const TEinstData &e = m_project.EinstData;
    QString answer;
    bool agreed = false;
    // An engine with a transfer key ends only for whoever proves it; the workstation reads
    // the key file its own engine keeps beside the code.
    const QString keyFile = engine::TransferKeyFileOf(PCCodeFile(m_project));
    QString keyError;
    // The presence of the key file decides the path: with it, EndEngine with the key and a 3 s
    // limit; without it, the plain end command.
    if (QFileInfo::exists(keyFile)) {
        constexpr int kEndAnswerMs = 3000;
        if (const std::optional<QByteArray> key = engine::ReadTransferKeyFile(keyFile, keyError)) {
            const engine::TransferOutcome ended
                = engine::EndEngine(e.IPExecE.trimmed(), e.PortExecE, *key, kEndAnswerMs);
            agreed = ended.status == engine::TransferOutcome::Status::Done;
            if (!agreed)
                report(ended.message);
        } else {
            // An unreadable key file is reported here and then again by the general failure
            // message below.
            report(keyError);
        }
    } else {
        agreed = askEngine(ComLibrary::kRunloopEnd, answer);
    }
    if (agreed)
        setActive(false);
    else
        report(QStringLiteral("Fehler beim Beenden der Runloop"));
    // This runs whether or not the engine agreed, so the wait for the process happens in both
    // cases.
    closeEngine();
    return agreed;
}

void RunWorkflow::closeEngine()
{
    const QString program = engineProgram();
    // Worst case is 1.5 s plus 10 rounds of 3.2 s, about 33.5 s.
    m_ui.wait(1500);
    // Bounded: an engine that ignores its close request must not hold the workstation.
    for (int i = 0; i < 10 && m_registry.isRunning(program); ++i) {
        m_ui.wait(3000);
        m_registry.requestClose(program);
        m_ui.wait(200);
    }
}

void RunWorkflow::CheckRunningEngine()
{
    const TEinstData &e = m_project.EinstData;
    // Nothing happens in transfer mode or when no engine process runs.
    if (TransfersToCentral(e) || !m_registry.isRunning(engineProgram()))
        return;
    QString version;
    // Without an answer the previous version is kept, but the running process still counts as
    // active.
    if (askEngine(ComLibrary::kRunloopState, version))
        m_engineVersion = version;
    setActive(true);
}
