// The run command of the main window on the real widgets, with the real DYCompile and the real
// Runloop of the build: start, the engine's state on the tool bar, stop, start-up with an
// engine already running, and the automatic start.

#include "core/files/project_writer.h"
#include "core/files/settings_store.h"
#include "core/hardware/program_registry.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "modal_support.h"
#include "settings_isolation.h"
#include "test_support.h"
#include "ui/shell/main_window.h"
#include "ui/shell/message_display_dialog.h"

#include <QAction>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Loopback address written as both the engine's address and the workstation's own, so the engine
// the tests start runs on this machine; the caption test also uses it for central mode pointing at
// this PC.
const QString kHost = QStringLiteral("127.0.0.1");

// Listening on port 0 lets the system pick an unused port, which is read back and released when
// probe goes out of scope; a failed listen gives 0, which initTestCase rejects.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

// Each test gets a fresh settings directory from init(), while the runtime directory and the
// engine port are set up once in initTestCase and shared by every test; cleanup() stops any
// Runloop a test leaves running.
class TestRunCommand : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SettingsIsolation> m_settings;
    // Exported as XDG_RUNTIME_DIR for the whole run, so programs started by the tests inherit a
    // directory of their own.
    QTemporaryDir m_runtime;
    int m_port = 0;

    // The project lies in the isolated settings directory, and the tests look for the compiled
    // Haus.CEP and Haus.CEX next to it.
    QString projectFile() const { return m_settings->filePath(QStringLiteral("Haus.SPG")); }
    // Path of the built Runloop program; it is used to check that the build produced it and as the
    // key for every ProgramRegistry query.
    QString engine() const
    {
        return ProgramFile(QStringLiteral(DOMOVIA_PROGRAM_DIR), QStringLiteral("Runloop"));
    }

    // Reads the current settings into a throwaway Project and points them at the isolated
    // directory and at an engine on this machine and m_port, in PC mode with hardware disabled.
    // change is applied last, so a test can override any of these before they are written back;
    // each test calls this before startWindow.
    void seedSettings(const std::function<void(TEinstData &)> &change = {})
    {
        Project p;
        SettingsStore store;
        store.ReadSettings(p);
        TEinstData &e = p.EinstData;
        e.SysLibDAT = m_settings->path();
        e.ExecEInCent = false;
        e.IPExecE = kHost;
        e.IPAdrOwn = kHost;
        e.PortExecE = m_port;
        e.HardwareDisabled = true;
        p.FileName = projectFile();
        if (change)
            change(e);
        store.WriteSettings(p);
    }

    // Only creates and shows the window; the tests call startUp themselves, except the autostart
    // test, which waits for the engine without it. In every test the prompter is declared before
    // the window, so it outlives it.
    std::unique_ptr<TMainF> startWindow(Prompter &prompter)
    {
        auto w = std::make_unique<TMainF>(&prompter);
        w->setProgramDir(QStringLiteral(DOMOVIA_PROGRAM_DIR));
        w->show();
        return w;
    }

    static QAction *action(TMainF &w, const char *name)
    {
        return w.findChild<QAction *>(QLatin1String(name));
    }
    // An action counts as shown only if it is visible and its button on the first QToolBar found
    // would be visible once the window is.
    static bool shown(TMainF &w, const char *name)
    {
        QAction *a = action(w, name);
        return a->isVisible() && w.findChild<QToolBar *>()->widgetForAction(a)->isVisibleTo(&w);
    }
    static bool panelShown(TMainF &w)
    {
        return w.findChild<QLabel *>(QStringLiteral("EnginePanel"))->isVisibleTo(&w);
    }

    // Checks that all places showing the engine state agree: engineActive, which of the start and
    // stop buttons is on the tool bar, the engine panel and the WizardMp caption. Only the button
    // checks retry; the others are read at once.
    void expectRunning(TMainF &w, bool running)
    {
        QCOMPARE(w.engineActive(), running);
        // The tool bar lays its buttons out when events are next processed.
        QTRY_COMPARE(shown(w, "WizardBt"), !running);
        QTRY_COMPARE(shown(w, "EndEEBt"), running);
        QCOMPARE(panelShown(w), running);
        QCOMPARE(action(w, "WizardMp")->text(),
            running ? QStringLiteral("Ausführung &beenden")
                    : QStringLiteral("C&ompilieren und starten"));
    }

    // Allows up to 10 s for the registry to stop reporting Runloop as running, then also requires
    // its lock file to be gone, so no engine state carries into the next step.
    void waitUntilEnded()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!ProgramRegistry().isRunning(engine()), 10000);
        QVERIFY(!QFile::exists(ProgramRegistry().lockFilePath(engine())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_runtime.isValid());
        // Set before any program is started, so every process started later inherits it.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        QVERIFY2(QFile::exists(engine()), "build Runloop");
        m_port = freePort();
        QVERIFY(m_port > 0);
    }

    // Runs before each test: a fresh settings directory, the environment pointing the engine at
    // it, and the house project written as Haus.SPG.
    void init()
    {
        // The transfer program's window needs no screen, its key no credential store.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_settings = std::make_unique<testsupport::SettingsIsolation>();
        QVERIFY(m_settings->isValid());
        // The engine reads the workstation's settings file.
        qputenv("XDG_CONFIG_HOME", m_settings->userHive().toUtf8());
        Project p;
        house::build(p);
        QVERIFY(WriteProject(p, projectFile(), WriteMode::Direct));
    }

    // Runs after each test, also after a failed one, so a Runloop left running does not carry over
    // into the next test.
    void cleanup()
    {
        ProgramRegistry registry;
        if (registry.isRunning(engine())) {
            registry.requestClose(engine());
            waitUntilEnded();
        }
    }

    // Toggles the engine three ways in turn (tool bar start button, menu item both ways, stop
    // button) and waits after each stop until the process has ended before starting again.
    void runCommandStartsAndStopsTheEngine()
    {
        seedSettings();
        ScriptedPrompter prompter;
        auto w = startWindow(prompter);
        QVERIFY(w->startUp({}));
        expectRunning(*w, false);
        QCOMPARE(action(*w, "WizardBt")->toolTip(),
            QStringLiteral(
                "Ausführungscode erstellen und zur Zentrale übertragen bzw. im PC-Modus starten"));
        QCOMPARE(action(*w, "EndEEBt")->toolTip(), QStringLiteral("Ausführung beenden"));

        QTest::mouseClick(
            w->findChild<QToolBar *>()->widgetForAction(action(*w, "WizardBt")), Qt::LeftButton);
        QCOMPARE(prompter.texts(), QStringList());
        // Checked right after the click, so compiling has already happened when the click returns.
        QVERIFY(QFile::exists(m_settings->filePath(QStringLiteral("Haus.CEP"))));
        expectRunning(*w, true);
        QVERIFY(w->engineVersion().startsWith(QStringLiteral("DomoviaNX Runloop ")));
        QVERIFY(ProgramRegistry().isRunning(engine()));
        QVERIFY(testsupport::screenshot(*w, QStringLiteral("main_window_engine_running")));

        // The menu item now stops it.
        action(*w, "WizardMp")->trigger();
        QCOMPARE(prompter.texts(), QStringList());
        expectRunning(*w, false);
        waitUntilEnded();

        // Started again, the stop button ends it.
        action(*w, "WizardMp")->trigger();
        expectRunning(*w, true);
        QTest::mouseClick(
            w->findChild<QToolBar *>()->widgetForAction(action(*w, "EndEEBt")), Qt::LeftButton);
        expectRunning(*w, false);
        waitUntilEnded();
        QCOMPARE(prompter.texts(), QStringList());
    }

    // The engine starts with the timer after start-up and keeps running when the workstation
    // closes; the next workstation finds it and can stop it.
    void autostartAndRunningEngineAtStartUp()
    {
        // DYCompile writes Act_File.CEX into its own temporary directory, and the file is moved
        // into place as Haus.CEP; the fresh settings directory has no Haus.CEP yet, so the rename
        // cannot meet an existing target.
        QTemporaryDir work;
        Project p;
        house::build(p);
        QCOMPARE(testsupport::compileWithDYCompile(p, work.path()), 0);
        QVERIFY(QFile::rename(work.filePath(QStringLiteral("Act_File.CEX")),
            m_settings->filePath(QStringLiteral("Haus.CEP"))));
        seedSettings([](TEinstData &e) { e.Autostart = true; });
        ScriptedPrompter prompter;
        {
            auto w = startWindow(prompter);
            QTRY_VERIFY_WITH_TIMEOUT(w->engineActive(), 15000);
            expectRunning(*w, true);
            QVERIFY(w->close());
        }
        QVERIFY(ProgramRegistry().isRunning(engine()));

        // With Autostart off, the engine the second window reports can only be the one left
        // running by the first.
        seedSettings([](TEinstData &e) { e.Autostart = false; });
        auto w = startWindow(prompter);
        QVERIFY(w->startUp({}));
        expectRunning(*w, true);
        QVERIFY(w->engineVersion().startsWith(QStringLiteral("DomoviaNX Runloop ")));
        action(*w, "EndEEBt")->trigger();
        expectRunning(*w, false);
        waitUntilEnded();
        QCOMPARE(prompter.texts(), QStringList());
    }

    // The caption depends on ExecEInCent alone: the last row has central mode with this machine's
    // address and still gets the transfer caption.
    void wizardCaptionFollowsTheMode_data()
    {
        QTest::addColumn<bool>("inCentral");
        QTest::addColumn<QString>("engineIp");
        QTest::addColumn<QString>("caption");
        QTest::newRow("this PC") << false << kHost << QStringLiteral("C&ompilieren und starten");
        QTest::newRow("central unit")
            << true << QStringLiteral("10.0.0.9") << QStringLiteral("C&ompilieren und übertragen");
        QTest::newRow("central unit is this PC")
            << true << kHost << QStringLiteral("C&ompilieren und übertragen");
    }
    void wizardCaptionFollowsTheMode()
    {
        QFETCH(bool, inCentral);
        QFETCH(QString, engineIp);
        QFETCH(QString, caption);
        seedSettings([&](TEinstData &e) {
            e.ExecEInCent = inCentral;
            e.IPExecE = engineIp;
        });
        ScriptedPrompter prompter;
        auto w = startWindow(prompter);
        QVERIFY(w->startUp({}));
        QCOMPARE(action(*w, "WizardMp")->text(), caption);
    }

    // The transfer compiles for the central unit and starts the transfer program; while it
    // works the command is off and the status line says so, afterwards all is as before.
    void transferStartsTheTransferProgram()
    {
        seedSettings([](TEinstData &e) {
            e.ExecEInCent = true;
            e.IPExecE = QStringLiteral("10.0.0.9");
        });
        ScriptedPrompter prompter;
        auto w = startWindow(prompter);
        QVERIFY(w->startUp({}));
        // The trigger runs synchronously, so the probe fires only while its handling processes
        // events. statusDuring keeps the first status text seen, and enabledDuring turns false
        // once any 50 ms sample finds the command disabled, so the checks below need at least one
        // sample during the work.
        QString statusDuring;
        bool enabledDuring = true;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] {
            if (statusDuring.isEmpty())
                statusDuring = w->statusText();
            enabledDuring = enabledDuring && action(*w, "WizardMp")->isEnabled();
        });
        probe.start(50);
        action(*w, "WizardMp")->trigger();
        probe.stop();
        QCOMPARE(statusDuring, QStringLiteral("Bitte warten"));
        QVERIFY(!enabledDuring);
        // Afterwards both commands are enabled again and no override cursor is left.
        QVERIFY(action(*w, "WizardMp")->isEnabled());
        QVERIFY(action(*w, "WizardBt")->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(QFile::exists(m_settings->filePath(QStringLiteral("Haus.CEX"))));
        QCOMPARE(
            w->messageDisplay()->text(), QStringLiteral("Ausführungscode erfolgreich erstellt"));
        QVERIFY(w->errorLog().newest().endsWith(
            QStringLiteral(" >Ausführungscode erfolgreich erstellt")));
        QCOMPARE(prompter.texts(), QStringList());
        QVERIFY(!w->engineActive());
        // The transfer program shows its window until the user closes it.
        const QString program
            = ProgramFile(QStringLiteral(DOMOVIA_PROGRAM_DIR), QStringLiteral("RunloopWin"));
        // cleanup looks only for Runloop, so the test closes RunloopWin itself and waits up to 10
        // s for it to end.
        ProgramRegistry registry;
        QTRY_VERIFY_WITH_TIMEOUT(registry.isRunning(program), 10000);
        QVERIFY(registry.requestClose(program));
        QTRY_VERIFY_WITH_TIMEOUT(!registry.isRunning(program), 10000);
    }
};

QTEST_MAIN(TestRunCommand)
#include "test_run_command.moc"
