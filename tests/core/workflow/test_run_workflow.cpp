// Running the project with the real programs: DYCompile builds the code, the real Runloop is
// started, asked and ended through the communication library, in a program folder of the
// test's own, and the real RunloopWin hands code to a real engine on a "central unit". The FHZ
// bridges are small recording scripts there (their programs come later): they only show how
// they were started.

#include "core/engine/code_transfer.h"
#include "core/hardware/com_library.h"
#include "core/hardware/program_registry.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/workflow/run_workflow.h"
#include "house_project.h"
#include "test_support.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The engine, the communication library and the settings all use this loopback address.
const QString kHost = QStringLiteral("127.0.0.1");
const QString kStartFailed = QStringLiteral("Fehler beim Starten der Runloop");
const QString kNoAddress = QStringLiteral("IP-Adresse der Zentrale fehlt");

// Binding port 0 lets the system choose an unused port. The probe closes when it leaves scope, so
// the returned port is free to bind, and 0 means the probe failed.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Used where a compile must run but its dialogs do not matter.
class SilentCompileUi : public CompileUi
{
public:
    void showMessage(const QString &, bool, int) override { }
    void showMessageList() override { }
    void openObject(TPSObj &, const TDefStart &) override { }
    void wait(int) override { }
};

// Compiles with the real compiler; records what the windows would have shown.
class RecordingUi : public RunUi
{
public:
    struct Shown
    {
        QString text;
        bool ok;
        int ticks;
    };
    // Keeps references only, so the project and log must outlive this object.
    explicit RecordingUi(Project &p, ErrorLog &log)
        : m_project(p)
        , m_log(log)
    {
    }
    // The mode of every compile requested, in order; tests count these to tell whether BuildAndRun
    // compiled.
    QList<CompileMode> compiles;
    QList<Shown> messages;
    QList<bool> busy;
    // Only the active flag of each engine state change is kept; the text passed with it is
    // ignored.
    QList<bool> states;

    // Runs the real compiler with settings built from the project's EinstData, so ProgramDir
    // decides which compiler is used.
    bool compile(CompileMode mode) override
    {
        compiles.append(mode);
        SilentCompileUi ui;
        CompileWorkflow flow(m_project, m_log, ui, CompileSettingsOf(m_project.EinstData));
        return flow.Compile(mode);
    }
    void showMessage(const QString &text, bool okButton, int ticks) override
    {
        messages.append({ text, okButton, ticks });
    }
    void engineStateChanged(bool active, const QString &) override { states.append(active); }
    // The busy flag of each call, so a transfer is expected to record true and then false.
    void setBusy(bool on) override { busy.append(on); }

private:
    Project &m_project;
    ErrorLog &m_log;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The text is split on newlines. Only one empty last piece is dropped, the one a final newline
    // leaves.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The arguments a running process was started with.
QStringList commandLine(qint64 pid)
{
    // Linux keeps a process's arguments in /proc/<pid>/cmdline, separated by NUL bytes.
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList parts = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\0'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    // The first part is the program path, so only the arguments are returned.
    return parts.mid(1);
}

} // namespace

class TestRunWorkflow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime; // lock files of running programs
    // Becomes XDG_CONFIG_HOME, where the engine finds its address and port.
    QTemporaryDir m_config; // the settings the engine reads
    // Rebuilt for each test in init, so every test gets fresh program and project folders.
    std::unique_ptr<QTemporaryDir> m_programs;
    std::unique_ptr<QTemporaryDir> m_projects;
    std::unique_ptr<ProjectDocument> m_doc;
    std::unique_ptr<RecordingUi> m_ui;
    std::unique_ptr<RunWorkflow> m_flow;
    ScriptedPrompter m_prompter;
    ErrorLog m_log;
    ComLibrary m_com;
    std::unique_ptr<ProgramRegistry> m_registryOwn; // made once the runtime folder is set
    // Points to m_registryOwn once initTestCase has made it.
    ProgramRegistry *m_registry = nullptr;
    int m_port = 0;

    // Hands out the document's project for editing.
    Project &project() { return DocumentAccess::writable(*m_doc); }
    QString engine() const { return ProgramFile(m_programs->path(), QStringLiteral("Runloop")); }
    QString projectFile(const QString &name) const { return m_projects->filePath(name); }
    // The file a recording script writes, its own path plus ".args".
    QString recorded(const QString &program) const
    {
        return m_programs->filePath(program + QStringLiteral(".args"));
    }
    qint64 enginePid() const { return m_registry->runningProcessId(engine()); }

    // A symbolic link to the built program, so removing it in a test deletes only the link.
    void linkProgram(const QString &name)
    {
        QVERIFY(QFile::link(
            QStringLiteral(DOMOVIA_PROGRAM_DIR "/") + name, m_programs->filePath(name)));
    }

    // A program that writes its working folder and arguments, one a line, and ends.
    void recordingProgram(const QString &name)
    {
        const QString path = m_programs->filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes its working folder and then each argument, one to a line, to
        // "$0.args". readLines therefore returns the folder first.
        f.write("#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > \"$0.args\"\n");
        f.close();
        // Without the owner's execute bit the bridge could not be started.
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
    }

    void addInterface(const QString &name, int type)
    {
        auto i = std::make_unique<THdwInterface>();
        i->Name = name;
        i->IType = type;
        // Each interface is appended to the project under its name, with the type that decides
        // which bridge starts.
        project().FHZInterfList.append(name, std::move(i));
    }

    // Asks a running engine to close, then waits up to ten seconds for it to go.
    void endEngine()
    {
        if (!m_registry->isRunning(engine()))
            return;
        m_registry->requestClose(engine());
        QTRY_VERIFY_WITH_TIMEOUT(!m_registry->isRunning(engine()), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_runtime.isValid() && m_config.isValid());
        // The engine started by the workflow inherits both.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // The transfer key goes to the secrets file, not to a desktop's credential store; the
        // transfer program's window needs no screen.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Confirms the registry follows XDG_RUNTIME_DIR; otherwise lock files would land in the
        // user's real folder.
        QCOMPARE(ProgramRegistry::defaultRuntimeDir(), m_runtime.path());
        m_registryOwn = std::make_unique<ProgramRegistry>();
        m_registry = m_registryOwn.get();
        QVERIFY2(QFile::exists(QStringLiteral(DOMOVIA_PROGRAM_DIR "/Runloop")), "build Runloop");

        m_port = freePort();
        QVERIFY(m_port > 0);
        // The engine reads its address and port from this file under the XDG config folder. It
        // must match IPExecE and PortExecE below, or the workstation could not reach it.
        QSettings settings(m_config.filePath(u"Velmarin/Velmarin.conf"_qs), QSettings::IniFormat);
        settings.setValue(u"central/CONNECTION/EXECIP"_qs, kHost);
        settings.setValue(u"central/CONNECTION/EXECP"_qs, m_port);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    void init()
    {
        m_programs = std::make_unique<QTemporaryDir>();
        m_projects = std::make_unique<QTemporaryDir>();
        QVERIFY(m_programs->isValid() && m_projects->isValid());
        // The compiler, the engine and the transfer program are the real builds. The two FHZ
        // bridges only record how they were started.
        linkProgram(QStringLiteral("DYCompile"));
        linkProgram(QStringLiteral("Runloop"));
        recordingProgram(QStringLiteral("FHZ2000Bridge"));
        recordingProgram(QStringLiteral("FHZ1xxxBridge"));
        linkProgram(QStringLiteral("RunloopWin"));

        m_prompter.clear();
        m_log.clear();
        m_doc = std::make_unique<ProjectDocument>();
        Project &p = project();
        house::build(p);
        p.setPrompter(&m_prompter);
        p.FileName = projectFile(u"Haus.SPG"_qs);
        TEinstData &e = p.EinstData;
        e.ProgramDir = m_programs->path();
        // The engine is to run on this PC at the loopback address and the chosen port. Hardware is
        // disabled, so it is started with NOHDW unless a test changes that.
        e.ExecEInCent = false;
        e.IPExecE = kHost;
        e.PortExecE = m_port;
        e.IPAdrOwn = kHost;
        e.HardwareDisabled = true;
        m_ui = std::make_unique<RecordingUi>(p, m_log);
        // The workflow shares the document, log, UI, communication library and registry that the
        // tests inspect.
        m_flow = std::make_unique<RunWorkflow>(*m_doc, m_log, *m_ui, m_com, *m_registry);
    }

    void cleanup()
    {
        // The engine is ended before the workflow goes, so no engine outlives its test.
        endEngine();
        m_flow.reset();
    }

    // The command compiles, starts the engine and, pressed again, stops it without compiling.
    void runCommandStartsAndStopsTheEngine()
    {
        // Empty time-table files; starting the engine is expected to remove two of them.
        const auto touch = [this](const QString &name) {
            QFile f(projectFile(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch(u"ObjTT.TCF"_qs);
        touch(u"MacTT.TCF"_qs);
        touch(u"PSiTT.TCF"_qs);
        // With DelMacTTPC false, MacTT.TCF survives the start while ObjTT.TCF and PSiTT.TCF are
        // deleted.
        project().EinstData.DelMacTTPC = false;

        m_flow->BuildAndRun();
        QCOMPARE(m_prompter.texts(), QStringList());
        QCOMPARE(m_ui->compiles, QList<CompileMode> { CompileMode::Run });
        QVERIFY(m_doc->codeUpToDate());
        QVERIFY(QFile::exists(projectFile(u"Haus.CEP"_qs)));
        QVERIFY(m_flow->engineActive());
        QVERIFY2(m_flow->engineVersion().startsWith(u"DomoviaNX Runloop "_qs),
            qPrintable(m_flow->engineVersion()));
        QCOMPARE(m_ui->states, QList<bool> { true });
        const qint64 pid = enginePid();
        QVERIFY(pid > 0);
        // The engine gets the code file and NOHDW, because hardware is disabled.
        QCOMPARE(commandLine(pid), QStringList({ projectFile(u"Haus.CEP"_qs), u"NOHDW"_qs }));
        QVERIFY(!QFile::exists(projectFile(u"ObjTT.TCF"_qs)));
        QVERIFY(QFile::exists(projectFile(u"MacTT.TCF"_qs)));
        QVERIFY(!QFile::exists(projectFile(u"PSiTT.TCF"_qs)));

        // A workstation started now finds it running.
        RecordingUi otherUi(project(), m_log);
        // A second workflow on the same document and registry stands for another workstation.
        RunWorkflow other(*m_doc, m_log, otherUi, m_com, *m_registry);
        other.CheckRunningEngine();
        QVERIFY(other.engineActive());
        QCOMPARE(other.engineVersion(), m_flow->engineVersion());

        // Pressed while the engine runs, BuildAndRun stops it; the compile count stays at 1.
        m_flow->BuildAndRun();
        QCOMPARE(m_prompter.texts(), QStringList());
        QCOMPARE(m_ui->compiles.size(), 1);
        QVERIFY(!m_flow->engineActive());
        QCOMPARE(m_ui->states, QList<bool>({ true, false }));
        QVERIFY(!m_registry->isRunning(engine()));
        // Stopping also removes the engine's lock file.
        QVERIFY(!QFile::exists(m_registry->lockFilePath(engine())));

        // The code is up to date and the project unchanged: it starts without compiling.
        m_flow->BuildAndRun();
        // Starting again needs no compile, because the code is up to date and the project
        // unchanged.
        QCOMPARE(m_ui->compiles.size(), 1);
        QVERIFY(m_flow->engineActive());
        QVERIFY(m_flow->StopEngine());
        RecordingUi laterUi(project(), m_log);
        RunWorkflow later(*m_doc, m_log, laterUi, m_com, *m_registry);
        // After a stop, a fresh workflow finds no engine and reports no state change.
        later.CheckRunningEngine();
        QVERIFY(!later.engineActive());
        QVERIFY(laterUi.states.isEmpty());
    }

    void engineArgumentsAndBridges_data()
    {
        QTest::addColumn<bool>("hardwareDisabled");
        QTest::addColumn<bool>("centralIsThisPC");
        QTest::addColumn<QList<int>>("interfaceTypes");
        QTest::addColumn<bool>("noHardware");
        QTest::addColumn<QStringList>(
            "fhz2000"); // working folder and arguments; empty: not started
        QTest::addColumn<QStringList>("fhz1xxx");
        const QString dir = u"<programs>"_qs;
        const QString endpoint = u"127.0.0.1:<port>"_qs;
        // The type pair {1000, 2001} starts both bridges, while {2002} alone starts only the 1xxx
        // bridge.
        const QList<int> both { 1000, 2001 };
        QTest::newRow("hardware disabled")
            << true << false << both << true << QStringList() << QStringList();
        QTest::newRow("no FHZ entries")
            << false << false << QList<int>() << false << QStringList() << QStringList();
        QTest::newRow("both bridges")
            << false << false << both << false << QStringList { dir, endpoint }
            << QStringList { dir, u"/dev/ttyUSB0"_qs, endpoint };
        QTest::newRow("FHZ 1300 only")
            << false << false << QList<int> { 2002 } << false << QStringList()
            << QStringList { dir, u"/dev/ttyUSB0"_qs, endpoint };
        // The engine of a central unit that is this PC always gets its hardware.
        QTest::newRow("central unit is this PC, hardware disabled")
            << true << true << both << false << QStringList() << QStringList();
    }
    void engineArgumentsAndBridges()
    {
        QFETCH(bool, hardwareDisabled);
        QFETCH(bool, centralIsThisPC);
        QFETCH(QList<int>, interfaceTypes);
        QFETCH(bool, noHardware);
        QFETCH(QStringList, fhz2000);
        QFETCH(QStringList, fhz1xxx);
        TEinstData &e = project().EinstData;
        e.HardwareDisabled = hardwareDisabled;
        e.ExecEInCent = centralIsThisPC;
        e.ComPort = u"/dev/ttyUSB0"_qs;
        for (int i = 0; i < interfaceTypes.size(); ++i)
            addInterface(u"FHZ%1"_qs.arg(i), interfaceTypes.at(i));
        // The placeholders are filled in through pointers, so the fetched lists themselves hold
        // the real folder and port.
        for (QStringList *expected : { &fhz2000, &fhz1xxx })
            for (QString &s : *expected)
                s.replace(u"<programs>"_qs, m_programs->path())
                    .replace(u"<port>"_qs, QString::number(m_port));

        m_flow->BuildAndRun();
        QCOMPARE(m_prompter.texts(), QStringList());
        QVERIFY(m_flow->engineActive());
        QStringList expected { projectFile(u"Haus.CEP"_qs) };
        if (noHardware)
            expected << u"NOHDW"_qs;
        QCOMPARE(commandLine(enginePid()), expected);
        // Waits for the .args file of a bridge that is expected to start.
        if (!fhz2000.isEmpty() || !fhz1xxx.isEmpty())
            QTRY_VERIFY(QFile::exists(
                recorded(u"FHZ%1Bridge"_qs.arg(fhz2000.isEmpty() ? u"1xxx"_qs : u"2000"_qs))));
        // Gives a bridge that should not start time to write its file, before its absence is
        // checked.
        QTest::qWait(300);
        QCOMPARE(readLines(recorded(u"FHZ2000Bridge"_qs)), fhz2000);
        QCOMPARE(readLines(recorded(u"FHZ1xxxBridge"_qs)), fhz1xxx);
    }

    // Every failure is shown and logged; the engine's state follows what really happened.
    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("command"); // "start" or "stop"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("engineRuns");
        // The kinds are stored as int to match the int data column.
        const int warning = int(Prompter::Kind::Warning);
        const int error = int(Prompter::Kind::Error);
        QTest::newRow("short address blocks start")
            << u"1.2.3"_qs << u"start"_qs << warning << kNoAddress << false;
        QTest::newRow("short address blocks stop")
            << u"1.2.3"_qs << u"stop"_qs << warning << kNoAddress << false;
        QTest::newRow("blank address")
            << u"blank"_qs << u"start"_qs << warning << kNoAddress << false;
        QTest::newRow("Runloop missing")
            << u"no engine"_qs << u"start"_qs << error << kStartFailed << false;
        QTest::newRow("code refused by the engine")
            << u"no code"_qs << u"start"_qs << error << kStartFailed << false;
        QTest::newRow("bridge missing, engine runs")
            << u"no bridge"_qs << u"start"_qs << error
            << u"Fehler beim Starten der FHZ-Interface-Software"_qs << true;
    }
    void failuresAreReported()
    {
        QFETCH(QString, setup);
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, engineRuns);
        TEinstData &e = project().EinstData;
        SilentCompileUi silent;
        // The code is compiled first, so only the failure set up below is tested. The log is then
        // cleared, so exactly one line can be counted.
        QVERIFY(CompileWorkflow(project(), m_log, silent, CompileSettingsOf(e))
                    .Compile(CompileMode::Run));
        m_log.clear();
        if (setup == u"1.2.3"_qs)
            e.IPExecE = setup;
        if (setup == u"blank"_qs)
            e.IPExecE = u"       "_qs;
        if (setup == u"no engine"_qs)
            QVERIFY(QFile::remove(engine()));
        if (setup == u"no code"_qs)
            QVERIFY(QFile::remove(projectFile(u"Haus.CEP"_qs)));
        // Hardware is turned on with a type 1000 interface, but the FHZ2000Bridge script is
        // deleted. The engine still runs, and only the bridge start fails.
        if (setup == u"no bridge"_qs) {
            e.HardwareDisabled = false;
            addInterface(u"FHZ"_qs, 1000);
            QVERIFY(QFile::remove(m_programs->filePath(u"FHZ2000Bridge"_qs)));
        }

        QElapsedTimer clock;
        clock.start();
        // StartPCEngine is called with true, as in the other tests.
        const bool ok = command == u"start"_qs ? m_flow->StartPCEngine(true) : m_flow->StopEngine();
        QCOMPARE(ok, engineRuns);
        // An engine that refused its code is not waited for.
        QVERIFY(clock.elapsed() < RunWorkflow::kEngineAnswerMs);
        // Each failure gives exactly one prompt, of the expected kind and text, and one matching
        // log line.
        QCOMPARE(m_prompter.messages().size(), 1);
        QCOMPARE(int(m_prompter.messages().constFirst().kind), kind);
        QCOMPARE(m_prompter.messages().constFirst().text, message);
        QCOMPARE(m_log.lines().size(), 1);
        QVERIFY(m_log.newest().endsWith(u" >"_qs + message));
        QCOMPARE(m_flow->engineActive(), engineRuns);
        QCOMPARE(m_registry->isRunning(engine()), engineRuns);
    }

    // The engine does not answer at the address the workstation knows: it stays active for
    // the workstation, and its process is still closed.
    void failedStopStillClosesTheEngine()
    {
        m_flow->BuildAndRun();
        QVERIFY(m_flow->engineActive());
        // The stop request now goes to a port where no engine listens.
        project().EinstData.PortExecE = freePort();
        QVERIFY(!m_flow->StopEngine());
        // The workstation reports that stopping failed and keeps the engine marked active, even
        // though the registry has closed the process.
        QCOMPARE(m_prompter.texts(), QStringList { u"Fehler beim Beenden der Runloop"_qs });
        QVERIFY(m_flow->engineActive());
        QVERIFY(!m_registry->isRunning(engine()));
    }

    // An engine with a transfer key beside its code ends only for a proof of the key: the
    // workstation reads that key file and gives it, so stopping works as without a key.
    void engineWithAKeyIsStoppedWithIt()
    {
        QString error;
        // The key file lies beside Haus.CEP, where the engine started below finds it.
        QVERIFY(engine::WriteTransferKeyFile(engine::TransferKeyFileOf(projectFile(u"Haus.CEP"_qs)),
            engine::NewTransferKey(), error));
        m_flow->BuildAndRun();
        QVERIFY(m_flow->engineActive());
        QVERIFY(m_flow->StopEngine());
        QCOMPARE(m_prompter.texts(), QStringList());
        QVERIFY(!m_flow->engineActive());
        QVERIFY(!m_registry->isRunning(engine()));
    }

    // An engine left running (not known to this workstation) makes way for the new one.
    void startReplacesAnEngineAlreadyRunning()
    {
        m_flow->BuildAndRun();
        const qint64 first = enginePid();
        QVERIFY(first > 0);
        RecordingUi otherUi(project(), m_log);
        RunWorkflow other(*m_doc, m_log, otherUi, m_com, *m_registry);
        // The second workflow does not know the first engine, yet its start succeeds without a
        // prompt and the process changes.
        QVERIFY(other.StartPCEngine(true));
        QCOMPARE(m_prompter.texts(), QStringList());
        const qint64 second = enginePid();
        QVERIFY(second > 0 && second != first);
    }

    // The whole way to a central unit: the workstation compiles for it and starts the real
    // transfer program, which hands the code to the real engine running there.
    void transferHandsTheCodeToTheCentralUnit()
    {
        // The central unit gets its own files, settings and runtime folders, so its engine and
        // lock files stay apart from the workstation's.
        QTemporaryDir boxFiles, boxConfig, boxRuntime;
        QVERIFY(boxFiles.isValid() && boxConfig.isValid() && boxRuntime.isValid());
        QProcessEnvironment boxEnv = QProcessEnvironment::systemEnvironment();
        boxEnv.insert(u"XDG_CONFIG_HOME"_qs, boxConfig.path());
        boxEnv.insert(u"XDG_RUNTIME_DIR"_qs, boxRuntime.path());
        {
            QSettings box(boxConfig.filePath(u"Velmarin/Velmarin.conf"_qs), QSettings::IniFormat);
            box.setValue(u"central/CONNECTION/EXECIP"_qs, kHost);
            box.setValue(u"central/CONNECTION/EXECP"_qs, m_port);
        }
        const QString boxCode = boxFiles.filePath(u"Haus.CEP"_qs);
        SilentCompileUi silent;
        QVERIFY(CompileWorkflow(project(), m_log, silent, CompileSettingsOf(project().EinstData))
                    .Compile(CompileMode::Run));
        // The box starts with the code as compiled now, before the change to Anzeige below.
        QVERIFY(QFile::copy(projectFile(u"Haus.CEP"_qs), boxCode));

        // The key: made on the workstation, entered on the box.
        QProcess make;
        // RunloopWin --neuer-schluessel prints a new key on standard output. It is passed on
        // standard input to Runloop --schluessel for the box's code file.
        make.start(m_programs->filePath(u"RunloopWin"_qs), { u"--neuer-schluessel"_qs });
        QVERIFY(make.waitForFinished(30000));
        QCOMPARE(make.exitCode(), 0);
        QProcess enter;
        enter.setProcessEnvironment(boxEnv);
        enter.start(engine(), { u"--schluessel"_qs, boxCode });
        QVERIFY(enter.waitForStarted());
        enter.write(make.readAllStandardOutput().trimmed() + '\n');
        enter.closeWriteChannel();
        QVERIFY(enter.waitForFinished(30000));
        QCOMPARE(enter.exitCode(), 0);

        QProcess box;
        box.setProcessEnvironment(boxEnv);
        box.start(engine(), { boxCode, u"NOHDW"_qs });
        QVERIFY(box.waitForStarted());
        // Ends the box's engine even when a check returns early.
        const auto boxEnds = qScopeGuard([&box] {
            box.terminate();
            box.waitForFinished(10000);
        });
        // Asks the engine at the loopback address for its state, with a 128-byte buffer; a
        // positive count means it answered.
        const auto boxAnswers = [this] {
            QByteArray answer(128, '\0');
            return m_com.ComRunloop(answer, ComLibrary::kRunloopState, 128, kHost, m_port) > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(boxAnswers(), 10000);
        m_log.clear();

        TEinstData &e = project().EinstData;
        e.ExecEInCent = true;
        // An own address that differs from IPExecE makes the code go to the central unit, so
        // BuildAndRun compiles in Transfer mode and writes Haus.CEX.
        e.IPAdrOwn = u"192.168.1.10"_qs; // the box is another computer to the workstation
        // The new start value changes the project, so the compile must produce new code.
        project().ObjList.find(u"Anzeige"_qs)->StartVal = u"Neu"_qs;
        m_flow->BuildAndRun();
        QCOMPARE(m_prompter.texts(), QStringList());
        QCOMPARE(m_ui->compiles, QList<CompileMode> { CompileMode::Transfer });
        QCOMPARE(m_ui->busy, QList<bool>({ true, false }));
        const QByteArray sent = readAll(projectFile(u"Haus.CEX"_qs));
        QVERIFY(!sent.isEmpty());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.constFirst().text, u"Ausführungscode erfolgreich erstellt"_qs);
        QVERIFY(m_ui->messages.constFirst().ok);
        QCOMPARE(m_ui->messages.constFirst().ticks, 21);
        QVERIFY(m_log.newest().endsWith(u" >Ausführungscode erfolgreich erstellt"_qs));
        // The engine runs on the box, not for this workstation, so the workflow marks none active.
        QVERIFY(!m_flow->engineActive());

        const QString transfer = m_programs->filePath(u"RunloopWin"_qs);
        // The box's code file becomes byte for byte what was sent, and the box engine answers
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(boxCode) == sent, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(boxAnswers(), 10000);
        // Its window stays open with the result until the user closes it.
        const qint64 pid = m_registry->runningProcessId(transfer);
        QVERIFY(pid > 0);
        // The transfer program gets one argument: "&;", the project folder, ";Haus.CEX".
        QCOMPARE(commandLine(pid), QStringList { u"&;"_qs + m_projects->path() + u";Haus.CEX"_qs });
        // The program is started in the program folder.
        QCOMPARE(QFileInfo(u"/proc/%1/cwd"_qs.arg(pid)).canonicalFilePath(),
            QFileInfo(m_programs->path()).canonicalFilePath());

        // Transferring again closes the open window first.
        m_flow->BuildAndRun();
        QCOMPARE(m_prompter.texts(), QStringList());
        // A new transfer process replaces the one with the old id.
        QTRY_VERIFY(m_registry->runningProcessId(transfer) != pid);
        QTRY_VERIFY(m_registry->isRunning(transfer));
        m_registry->requestClose(transfer);
        QTRY_VERIFY_WITH_TIMEOUT(!m_registry->isRunning(transfer), 10000);

        // A failed compile starts nothing.
        project().ObjList.find(u"Lampe"_qs)->AnwList = { house::manual(u"wenn Lampe"_qs) };
        m_flow->BuildAndRun();
        QCOMPARE(m_ui->messages.size(), 2);
        QTest::qWait(300);
        QVERIFY(!m_registry->isRunning(transfer));

        // Without the transfer program the user is told.
        project().ObjList.find(u"Lampe"_qs)->AnwList.clear();
        // Deleting the link to the transfer program makes the next start fail, and the prompt
        // names its full path.
        QVERIFY(QFile::remove(transfer));
        m_flow->BuildAndRun();
        QCOMPARE(m_prompter.texts(),
            QStringList { u"Fehler beim Starten des Übertragungsprogramms %1"_qs.arg(transfer) });
    }
};

QTEST_GUILESS_MAIN(TestRunWorkflow)
#include "test_run_workflow.moc"
