// The main window on the real widgets: start-up sequence, commands, ask-to-save, timer,
// shut-down and the file dialogs.

#include "core/files/global_definitions.h"
#include "core/files/project_dump.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/files/settings_store.h"
#include "core/hardware/program_registry.h"
#include "core/model/product.h"
#include "core/model/project_commands.h"
#include "core/model/prompter.h"
#include "core/model/text_asker.h"
#include "house_project.h"
#include "modal_support.h"
#include "settings_isolation.h"
#include "test_support.h"
#include "ui/editor/central_editor_window.h"
#include "ui/editor/copy_objects_dialog.h"
#include "ui/editor/heating_profiles_dialog.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/new_object_dialog.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/editor/object_action_dialog.h"
#include "ui/editor/presence_simulation_dialog.h"
#include "ui/editor/references_dialog.h"
#include "ui/editor/sun_settings_dialog.h"
#include "ui/editor/wait_statement_dialog.h"
#include "ui/hardware/module_selection_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/msg_list_window.h"
#include "ui/shell/project_file_dialog.h"
#include "ui/widgets/eingabe_dialog.h"
#include "ui/widgets/ext_inp_edt_widget.h"
#include "ui/widgets/float_inp_widget.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using testsupport::whenUp;

// Stands in for the open and save-as dialogs by handing out queued file names front to back. An
// empty queue, or a queued empty QString, returns an empty name, which the tests use as a
// cancelled dialog: the "save as cancelled" rows expect the window to stay open.
class ScriptedChooser : public ProjectFileChooser
{
public:
    // Each list is consumed from the front, one entry per call. The tests fill them before the
    // command that opens the dialog.
    QStringList openAnswers, saveAnswers;
    // Counts every save-as request, including those answered from an empty queue. askToSaveOnClose
    // expects it to equal the number of scripted answers, so an extra or missing dialog shows up
    // there.
    int saveCalls = 0;
    QString chooseOpen(const Project &) override
    {
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString chooseSaveAs(const Project &) override
    {
        ++saveCalls;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
};

// Replays queued answers to the window's text questions, such as the name of a new project. It
// returns std::nullopt once the queue is empty. An answer may be an empty QString, which
// newAndOpenAskToSave uses to get the unnamed "NEU" project.
class ScriptedAsker : public TextAsker
{
public:
    QList<std::optional<QString>> answers;
    std::optional<QString> askText(const QString &, const QString &, int, const QString &) override
    {
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};

// Programs count as running while their path is in the set; a close request ends them.
class FakeRegistry : public ProgramRegistry
{
public:
    // Holds full program paths, not bare file names. runningProcessId and requestClose look them
    // up by the exact path they are given.
    QSet<QString> running;
    // Holds only the file-name part of each requested path, so tests compare it with bare names
    // like "FHZ2000Bridge". Entries keep the order of the requests.
    QStringList closeRequests;
    qint64 runningProcessId(const QString &path) const override
    {
        // Any path in the set gets a nonzero id and every other path gets 0.
        return running.contains(path) ? 4242 : 0;
    }
    bool requestClose(const QString &path) const override
    {
        // The overridden methods are const, so the fake casts constness away to record the call.
        // The request is recorded even for a program that is not running: companionPrograms
        // expects "Viewdeck" here although only the bridge was in the set.
        const_cast<FakeRegistry *>(this)->closeRequests.append(QFileInfo(path).fileName());
        // Returns true only if the path was in the set. A second request for the same path
        // therefore returns false, because the first one already removed it.
        return const_cast<FakeRegistry *>(this)->running.remove(path);
    }
};

// The exact question text of the ask-to-save prompt. Tests compare the first prompter message
// against it and count how often it appears.
const QString kAskToSave = QStringLiteral(
    "Die letzten Änderungen wurden noch nicht gespeichert.\nSoll jetzt gespeichert werden ?");

// Comes from the DOMOVIA_PROGRAM_DIR build macro. The definition files (checked in initTestCase)
// and the DYCompile compiler are expected in this folder.
QString programDir()
{
    return QStringLiteral(DOMOVIA_PROGRAM_DIR);
}

} // namespace

// Drives real TMainF windows against fakes for file dialogs, text questions and the program
// registry. QtTest calls init before every test slot, so each test gets a fresh settings folder
// and reset fakes. Windows are locals of the test slots and only get pointers to these members, so
// the fakes outlive every window.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SettingsIsolation> m_dir;
    ScriptedChooser m_chooser;
    ScriptedAsker m_asker;
    FakeRegistry m_registry;

    // Lives inside the per-test isolation folder. init creates it, so writeUncoded can write there
    // without creating it first.
    QString projectDir() const { return m_dir->filePath(QStringLiteral("projekte")); }
    // Asks SettingsStore where it keeps user settings. askToSaveOnClose reads this file raw to see
    // whether a close wrote it.
    QString settingsFile() const { return SettingsStore().userLocation(); }

    // Writes a project file into the project folder: the two fixed header lines, then the given
    // body. Returns an empty string if the file cannot be opened, which makes the following
    // startUp or open fail visibly.
    QString writeUncoded(const QString &name, const QByteArray &body)
    {
        // A name like "Haus.SPG" becomes a path in the test's project folder.
        const QString path = QDir(projectDir()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // Header and body both use CRLF line ends, as the bodies passed in do.
        f.write(".\r\nDomoviaNX\r\n" + body);
        return path;
    }

    // Writes Haus.SPG with one view and exactly two objects, Lampe and Schalter. Tests rely on
    // that count of two, on the object order, and on Lampe's description "Lampe im Flur".
    QString writeHouse()
    {
        return writeUncoded(QStringLiteral("Haus.SPG"),
            "@Init\r\nView=Erdgeschoss;1;2;300;200;;\r\n"
            "@Object=Lampe\r\nOD=Lampe im Flur\r\nOK=U\r\nOT=Licht\r\n"
            "OTI=Licht;1Z:aus;1V:B0;2Z:an;2V:B1\r\nOVC=2\r\nMAV=2\r\nON=1\r\n@C\r\n"
            "@Object=Schalter\r\nOK=U\r\nON=2\r\n@C\r\n");
    }

    // Stored settings as a previous run left them: not the first start, projects in the
    // test's folder, plus whatever change makes.
    void seedSettings(const std::function<void(Project &)> &change = {})
    {
        // Starts from whatever is stored (defaults in a fresh isolation folder), so only the
        // fields set here or in change differ from a default store.
        Project p;
        SettingsStore store;
        store.ReadSettings(p);
        // The global definitions file and the start folder of the file dialogs follow this
        // setting. Pointing it at the test folder keeps everything the window writes inside the
        // isolation folder.
        p.EinstData.SysLibDAT = projectDir();
        if (change)
            change(p);
        // Runs after change, so a caller's values overwrite both the stored ones and the project
        // folder set above.
        store.WriteSettings(p);
    }

    // Wires in the prompter, the program folder and the three fakes before any start-up, so the
    // window never reaches real dialogs or real processes. The window holds the raw prompter
    // pointer, so the prompter must outlive the returned window.
    std::unique_ptr<TMainF> makeWindow(Prompter &prompter)
    {
        auto w = std::make_unique<TMainF>(&prompter);
        w->setProgramDir(programDir());
        w->setFileChooser(&m_chooser);
        w->setTextAsker(&m_asker);
        w->setProgramRegistry(&m_registry);
        return w;
    }

    // Shows the base name of the loaded project without its suffix, e.g. "Haus" for Haus.SPG, or
    // "..." when no project is loaded.
    QString nameLabel(TMainF &w)
    {
        return w.findChild<QLabel *>(QStringLiteral("NameLabel"))->text();
    }

    // Looks the action up by object name, which the menu test pins. It returns null for an unknown
    // name.
    QAction *action(TMainF &w, const char *name)
    {
        return w.findChild<QAction *>(QLatin1String(name));
    }

private Q_SLOTS:
    // The German locale keeps the expected German texts and the decimal comma stable: "47,25"
    // typed into the sun dialog must read as 47.25.
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        // Fails the whole run early when the generated definition files are absent, instead of
        // failing every start-up test one by one.
        QVERIFY2(QFile::exists(QDir(programDir()).filePath(QStringLiteral("MOD2000.VLM"))),
            "build the definition files first");
    }

    // Every test starts without settings and with empty folders.
    void init()
    {
        // Assigning a new isolation releases the previous test's instance, so settings never carry
        // over between tests.
        m_dir = std::make_unique<testsupport::SettingsIsolation>();
        QVERIFY(m_dir->isValid());
        // SysLibDAT is seeded to this folder, and writeUncoded writes into it, so it must exist
        // before either.
        QVERIFY(QDir().mkpath(projectDir()));
        // The fakes are reset by assignment so queued answers, the save counter and recorded
        // requests never leak from one test into the next.
        m_chooser = ScriptedChooser();
        m_asker = ScriptedAsker();
        // The registry is a polymorphic member reset field by field; the two lists are all the
        // state it has.
        m_registry.running.clear();
        m_registry.closeRequests.clear();
    }

    // The first tick runs the sequence: settings before the catalogue and the global
    // definitions, the last project before the security step, and never a second time, even
    // when a step waits longer than the 200 ms tick.
    void firstTickRunsTheStartUpOnce()
    {
        // The house file must exist before the settings name it as the last project, or start-up
        // would report it missing.
        const QString house = writeHouse();
        {
            // The output height of 77 is written only to the global definitions file. Seeing it
            // inside the security step proves the definitions are loaded before that step.
            Project g;
            g.EinstData.SysLibDAT = projectDir();
            g.VisuDefaults.Output.Height = 77;
            QVERIFY(WriteGlobalDefinitions(g));
        }
        seedSettings([&](Project &p) {
            // With this setting the catalogue check below expects every entry to carry SysID 2000.
            p.EinstData.HardwareFamilies = QStringLiteral("FHZ;");
            // The step must see 8, so the start counter is raised before the security step runs.
            p.EinstData.CallCnt = 7;
            // Setting the file name here makes it the last project, which start-up reopens when no
            // command-line file is given.
            p.FileName = house;
        });

        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        // The tool bar stays disabled until the start-up sequence has finished.
        QVERIFY(!w->findChild<QToolBar *>(QStringLiteral("ToolBar"))->isEnabled());
        int steps = 0;
        QString statusDuringStep;
        qint32 counterDuringStep = -1;
        int heightDuringStep = 0;
        bool houseLoaded = false;
        // The hook records what the project looks like when the security step runs. The 600 ms
        // wait is longer than the 200 ms tick, so a tick that re-entered start-up would raise
        // steps above 1.
        w->setSecurityStep([&](ProjectDocument &doc) {
            const Project &p = doc.project();
            ++steps;
            statusDuringStep = w->statusText();
            counterDuringStep = p.EinstData.CallCnt;
            heightDuringStep = p.VisuDefaults.Output.Height;
            houseLoaded = p.ObjList.find(QStringLiteral("Lampe")) != nullptr;
            QTest::qWait(600);
        });
        // Showing the window starts the tick; start-up runs from the first tick, not from the
        // constructor.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(w->allStarted());
        QTRY_COMPARE(steps, 1);
        // 700 ms covers several more 200 ms ticks after start-up finished; the step count must
        // stay at 1.
        QTest::qWait(700);
        QCOMPARE(steps, 1);
        // A direct call after a finished start-up returns false and does not run the sequence
        // again.
        QVERIFY(!w->startUp({}));
        QCOMPARE(steps, 1);

        QCOMPARE(statusDuringStep, QStringLiteral("Initialisierung - Bitte warten..."));
        // The stored 7 plus the one start of this run.
        QCOMPARE(counterDuringStep, 8);
        QCOMPARE(heightDuringStep, 77);
        QVERIFY(houseLoaded);
        QCOMPARE(w->project().EinstData.CallCnt, 8);
        // The catalogue must not be empty, and each entry must be a SysID 2000 module.
        QVERIFY(w->catalogue().count() > 0);
        for (qsizetype i = 0; i < w->catalogue().count(); ++i)
            QCOMPARE(w->catalogue().at(i).SysID, qint16(2000));
        // A loaded project with objects gets no clock object.
        QVERIFY(!w->project().ObjList.find(QStringLiteral("Uhr")));
        QCOMPARE(nameLabel(*w), QStringLiteral("Haus"));
        // The initialisation text is cleared once start-up is over.
        QCOMPARE(w->statusText(), QString());
        QVERIFY(w->findChild<QToolBar *>(QStringLiteral("ToolBar"))->isEnabled());
        // Loading a project and raising the counter must not mark the document as changed.
        QVERIFY(!w->document().isChanged());
        // After start-up the same timer runs at the 5000 ms period used by periodicTick.
        QCOMPARE(w->findChild<QTimer *>(QStringLiteral("ATimer"))->interval(), 5000);
        // A start with stored settings and an existing project shows no message; the joined texts
        // make a failure readable.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QVERIFY(testsupport::screenshot(*w, QStringLiteral("main_window")));
    }

    // The very first start shows the notes; the next start, after a normal close, does not.
    void firstStartShowsTheNotesOnce()
    {
        // No seedSettings here, so the store is empty and this counts as the very first start.
        ScriptedPrompter prompter;
        {
            auto w = makeWindow(prompter);
            // startUp can be called directly without showing the window; it returns true on its
            // first run.
            QVERIFY(w->startUp({}));
            QCOMPARE(prompter.texts(),
                QStringList { QStringLiteral(
                    "Hinweise beim ersten Programmstart\n"
                    "Zur Einrichtung der Hardwarekommunikation lesen Sie bitte in den "
                    "Hilfetexten das Kapitel \"Einstellungen nach der Installation\"\n"
                    "Mit dem Menüpunkt \"Konfigurieren -> Zentralenverbindung einrichten\" "
                    "können Sie alle Einstellungen zur korrekten Verbindung mit der Zentrale "
                    "vornehmen.") });
            // The notes are shown as an information message, not as a question.
            QCOMPARE(prompter.messages().constFirst().kind, Prompter::Kind::Information);
            // Without a project the clock object is there and the name shows "...".
            QCOMPARE(w->project().ObjList.count(), 1);
            QVERIFY(w->project().ObjList.find(QStringLiteral("Uhr")));
            QCOMPARE(nameLabel(*w), QStringLiteral("..."));
            // On a fresh installation the project directory does not exist yet; closing
            // creates it for the global definitions instead of failing to write them.
            const QString fresh = m_dir->filePath(QStringLiteral("neu/SPG"));
            // DocumentAccess::writable changes the project directly, without an undo command. The
            // folder "neu/SPG" does not exist yet.
            DocumentAccess::writable(w->document()).EinstData.SysLibDAT = fresh;
            // An unchanged document closes without the ask-to-save question, so the prompter still
            // holds just the notes.
            QVERIFY(w->close());
            QCOMPARE(prompter.texts().size(), 1);
            // Both checks read the file location from the project, which now points at the new
            // folder.
            QVERIFY(QFile::exists(GlobalDefinitionsFile(w->project())));
            QCOMPARE(QFileInfo(GlobalDefinitionsFile(w->project())).absolutePath(),
                QFileInfo(fresh).absoluteFilePath());
        }
        // The close stored the settings; the second window reads them, so it is no longer a first
        // start.
        prompter.clear();
        auto again = makeWindow(prompter);
        QVERIFY(again->startUp({}));
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
        // The first start counted 1 and the close stored it; this start makes it 2.
        QCOMPARE(again->project().EinstData.CallCnt, 2);
    }

    // The rows pin the wrap boundary: 99999 still steps to 100000, while a stored 100000 steps to
    // 0.
    void startCounterWraps_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("next");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("99999") << 99999 << 100000;
        QTest::newRow("100000") << 100000 << 0;
    }

    void startCounterWraps()
    {
        QFETCH(int, stored);
        QFETCH(int, next);
        // Only the counter differs from the default settings.
        seedSettings([&](Project &p) { p.EinstData.CallCnt = stored; });
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({}));
        QCOMPARE(w->project().EinstData.CallCnt, next);
        // Stored at shut-down.
        QVERIFY(w->close());
        // A fresh store read shows what the close wrote, not what the window holds in memory.
        Project p;
        SettingsStore().ReadSettings(p);
        QCOMPARE(p.EinstData.CallCnt, next);
    }

    // The command line names the project; without it the last one comes back; a missing
    // file is reported and leaves only the clock object.
    void opensTheProjectNamedOnTheCommandLine()
    {
        seedSettings();
        const QString path = writeHouse();
        ScriptedPrompter prompter;
        {
            auto w = makeWindow(prompter);
            // The first command-line argument names the project. The return value is not checked
            // here; the message list check below covers errors.
            w->startUp({ path });
            QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
            // The title stays the product title; the project name appears only in the name label.
            QCOMPARE(w->windowTitle(), kProductTitle);
            QCOMPARE(nameLabel(*w), QStringLiteral("Haus"));
            QCOMPARE(w->project().ObjList.find(QStringLiteral("Lampe"))->ObjDescr,
                QStringLiteral("Lampe im Flur"));
            // The close stores Haus.SPG as the last project for the next block.
            QVERIFY(w->close());
        }
        {
            auto again = makeWindow(prompter);
            // Without an argument the stored last project comes back, with its two objects and no
            // added clock.
            again->startUp({});
            QCOMPARE(nameLabel(*again), QStringLiteral("Haus"));
            QCOMPARE(again->project().ObjList.count(), 2);
        }
        // Built in the project folder but never written, so the file does not exist.
        const QString missing = QDir(projectDir()).filePath(QStringLiteral("Fehlt.SPG"));
        auto w = makeWindow(prompter);
        w->startUp({ missing });
        // Exactly one message, with the full path filled into the text.
        QCOMPARE(prompter.texts(),
            QStringList { QStringLiteral("Datei %1 nicht gefunden").arg(missing) });
        // A failed load leaves just the clock object "Uhr" that an empty project gets.
        QCOMPARE(w->project().ObjList.count(), 1);
        QVERIFY(w->project().ObjList.find(QStringLiteral("Uhr")));
    }

    void askToSaveOnClose_data()
    {
        // An empty fileName keeps the path of the freshly written house. "NEU.SPG" marks an
        // unnamed project, so Yes goes through save-as. A path in a nonexistent folder makes the
        // plain save fail, which reports an error and then offers save-as.
        QTest::addColumn<QString>("fileName"); // "" keeps Haus.SPG
        QTest::addColumn<int>("answer");
        // One entry per expected save-as dialog. An empty entry is a cancelled dialog; a name is
        // resolved into the project folder by the test.
        QTest::addColumn<QStringList>("saveAsAnswers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("savedAs"); // file that must hold the project afterwards
        // Only the number of entries matters: askToSaveOnClose compares it with the number of
        // error messages.
        QTest::addColumn<QStringList>("errorsStartWith");

        // Prompter answers travel through the table as ints and are cast back in the test.
        const auto yes = int(Prompter::Answer::Yes);
        QTest::newRow("yes saves")
            << "" << yes << QStringList() << true << "Haus.SPG" << QStringList();
        QTest::newRow("no discards")
            << "" << int(Prompter::Answer::No) << QStringList() << true << "" << QStringList();
        QTest::newRow("cancel stays")
            << "" << int(Prompter::Answer::Cancel) << QStringList() << false << "" << QStringList();
        QTest::newRow("new project saves as")
            << "NEU.SPG" << yes << QStringList { QStringLiteral("Garten.SPG") } << true
            << "Garten.SPG" << QStringList();
        QTest::newRow("new project, save as cancelled")
            << "NEU.SPG" << yes << QStringList { QString() } << false << "" << QStringList();
        QTest::newRow("failed save offers save as")
            << "/nonexistent/ordner/Haus.SPG" << yes << QStringList { QStringLiteral("Ersatz.SPG") }
            << true << "Ersatz.SPG" << QStringList { QString() };
        QTest::newRow("failed save, save as cancelled")
            << "/nonexistent/ordner/Haus.SPG" << yes << QStringList { QString() } << false << ""
            << QStringList { QString() };
    }

    void askToSaveOnClose()
    {
        QFETCH(QString, fileName);
        QFETCH(int, answer);
        QFETCH(QStringList, saveAsAnswers);
        QFETCH(bool, closed);
        QFETCH(QString, savedAs);
        QFETCH(QStringList, errorsStartWith);

        seedSettings();
        // The raw file text before the window runs lets the test prove that a cancelled close
        // writes no settings at all.
        const QString settingsBefore = [this] {
            QFile f(settingsFile());
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }();
        QVERIFY(!settingsBefore.isEmpty());

        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        // The house is written in the same call, so the window starts with Haus.SPG loaded.
        QVERIFY(w->startUp({ writeHouse() }));
        w->show();
        // Direct access bypasses the undo stack, which is why the test marks the document changed
        // itself further down.
        Project &p = DocumentAccess::writable(w->document());
        if (!fileName.isEmpty())
            p.FileName = fileName;
        // Names are made absolute in the project folder; empty entries stay empty so they still
        // act as a cancelled dialog.
        for (QString &a : saveAsAnswers)
            if (!a.isEmpty())
                a = QDir(projectDir()).filePath(a);
        m_chooser.saveAnswers = saveAsAnswers;
        // Removing Haus.SPG means the .SPG listing at the end shows only files the close itself
        // wrote. For "no discards" the folder must then hold no .SPG file at all.
        QFile::remove(QDir(projectDir()).filePath(QStringLiteral("Haus.SPG")));
        // The extra object "Neu" is what the read-back checks for in the saved file.
        p.CreateObject(QStringLiteral("Neu"), true, false);
        w->document().markChanged();
        // The single queued answer goes to the ask-to-save question.
        prompter.queueAnswer(Prompter::Answer(answer));

        // The return value of close and the visibility must agree: a window that refused to close
        // is still shown.
        QCOMPARE(w->close(), closed);
        QCOMPARE(w->isVisible(), !closed);
        QCOMPARE(prompter.messages().constFirst().text, kAskToSave);
        QCOMPARE(prompter.messages().constFirst().kind, Prompter::Kind::Question);
        // Plain Yes, No and Cancel open no save-as dialog; each save-as row opens exactly one.
        QCOMPARE(m_chooser.saveCalls, saveAsAnswers.size());
        int errors = 0;
        // Only Error messages are counted; the question itself is of kind Question and does not
        // count.
        for (const auto &m : prompter.messages())
            errors += m.kind == Prompter::Kind::Error ? 1 : 0;
        QCOMPARE(errors, errorsStartWith.size());

        // The saved file is read with its own quiet prompter, so read messages do not mix with the
        // window's.
        if (!savedAs.isEmpty()) {
            Project back;
            ScriptedPrompter quiet;
            back.setPrompter(&quiet);
            QVERIFY(ReadProject(back, QDir(projectDir()).filePath(savedAs)));
            QVERIFY(back.ObjList.find(QStringLiteral("Neu")));
        }
        // Exactly the expected file, or no .SPG file when nothing was saved.
        QStringList spg = QDir(projectDir()).entryList({ QStringLiteral("*.SPG") }, QDir::Files);
        QCOMPARE(spg, savedAs.isEmpty() ? QStringList() : QStringList { savedAs });

        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString settingsAfter = QString::fromUtf8(f.readAll());
        // A completed close always writes the settings. The stored counter is 1 because the seeded
        // default was raised once by this start.
        if (closed) {
            QVERIFY(settingsAfter != settingsBefore);
            Project stored;
            SettingsStore().ReadSettings(stored);
            QCOMPARE(stored.EinstData.CallCnt, 1);
        } else {
            // Cancel keeps the program open and writes no settings.
            QCOMPARE(settingsAfter, settingsBefore);
            QVERIFY(w->document().isChanged());
        }
    }

    // New and open ask first; a cancelled question stops the command.
    void newAndOpenAskToSave()
    {
        seedSettings();
        const QString house = writeHouse();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The reference stays valid across New and Open: the document keeps the same Project
        // object, and the checks below read it after each command.
        Project &p = DocumentAccess::writable(w->document());
        w->document().markChanged();

        // Cancel stops New before the name question, so the asker keeps its one answer.
        prompter.queueAnswer(Prompter::Answer::Cancel);
        m_asker.answers = { QStringLiteral("Garten") };
        action(*w, "Neu1")->trigger();
        QCOMPARE(nameLabel(*w), QStringLiteral("..."));
        QCOMPARE(m_asker.answers.size(), 1);

        // No discards the changes; New then takes the queued name "Garten" and adds the .SPG
        // suffix.
        prompter.queueAnswer(Prompter::Answer::No);
        action(*w, "Neu1")->trigger();
        QCOMPARE(nameLabel(*w), QStringLiteral("Garten"));
        QCOMPARE(p.FileName, QStringLiteral("Garten.SPG"));
        QVERIFY(!w->document().isChanged());

        // The document is unchanged after New, so Open asks nothing; the two questions counted
        // below both come from New.
        m_chooser.openAnswers = { house };
        action(*w, "OpenTBtn")->trigger();
        QCOMPARE(nameLabel(*w), QStringLiteral("Haus"));
        QVERIFY(p.ObjList.find(QStringLiteral("Lampe")));
        QVERIFY(!w->document().isChanged());
        QCOMPARE(prompter.texts().count(kAskToSave), 2);

        // Save on an unnamed ("NEU") project goes through the save-as dialog.
        m_asker.answers = { QString() };
        // The empty name answer gives the unnamed project shown as "NEU".
        action(*w, "NewBtn")->trigger();
        QCOMPARE(nameLabel(*w), QStringLiteral("NEU"));
        // Because the project is unnamed, Ctrl+S must go through save-as, which takes this answer
        // and renames the project to Keller.
        m_chooser.saveAnswers = { QDir(projectDir()).filePath(QStringLiteral("Keller.SPG")) };
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_chooser.saveCalls, 1);
        QCOMPARE(nameLabel(*w), QStringLiteral("Keller"));
        QVERIFY(QFile::exists(QDir(projectDir()).filePath(QStringLiteral("Keller.SPG"))));
        // Saving also writes the global definitions file next to the projects.
        QVERIFY(QFile::exists(GlobalDefinitionsFile(p)));
    }

    // A refused project password locks the project on this PC and empties it when the
    // engine is on a central unit; a confirmed one changes nothing.
    void projectPasswordStep_data()
    {
        // runMode is compared with the window's run mode. Save and Run are enabled only in mode 1,
        // and the refused-on-this-PC row drops to 0.
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("engineInCentral");
        QTest::addColumn<int>("runMode");
        QTest::addColumn<QString>("name");
        QTest::newRow("confirmed") << true << false << 1 << "Haus";
        QTest::newRow("refused, engine on this PC") << false << false << 0 << "Haus";
        QTest::newRow("refused, engine in central unit") << false << true << 1 << "...";
    }

    void projectPasswordStep()
    {
        QFETCH(bool, confirmed);
        QFETCH(bool, engineInCentral);
        QFETCH(int, runMode);
        QFETCH(QString, name);
        seedSettings([&](Project &p) {
            p.EinstData.ExecEInCent = engineInCentral;
            p.EinstData.IPExecE = QStringLiteral("10.0.0.9"); // not this PC: no engine check
        });
        // The PRPA line carries the project password; the dialog hook must receive exactly
        // "geheim".
        const QString path = writeUncoded(
            QStringLiteral("Haus.SPG"), "@Init\r\nPRPA=geheim\r\n@Object=Lampe\r\nOK=U\r\n@C\r\n");
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QStringList asked;
        // Replaces the real password dialog. The hook is called with the stored password and its
        // return value decides the outcome.
        w->setProjectPasswordDialog([&](const QString &password) {
            asked.append(password);
            return confirmed;
        });
        // startUp succeeds in all three rows; the refusal only shows in mode, name and enabled
        // actions.
        QVERIFY(w->startUp({ path }));
        QCOMPARE(asked, QStringList { QStringLiteral("geheim") });
        QCOMPARE(w->runMode(), runMode);
        QCOMPARE(nameLabel(*w), name);
        QCOMPARE(action(*w, "SaveBtn")->isEnabled(), runMode == 1);
        QCOMPARE(action(*w, "RunTBtn")->isEnabled(), runMode == 1);
        // Lampe survives unless the project was emptied, which only the central-unit refusal does
        // (name "...").
        QCOMPARE(w->project().ObjList.find(QStringLiteral("Lampe")) != nullptr, name == "Haus");
        // Neither locking nor emptying marks the document as changed.
        QVERIFY(!w->document().isChanged());
    }

    // Only the first key press that reaches the main window beeps.
    void firstKeyBeepsOnce()
    {
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Two keys, one beep: the second press must stay silent.
        QTest::keyClick(w.get(), Qt::Key_A);
        QTest::keyClick(w.get(), Qt::Key_B);
        QCOMPARE(prompter.beeps(), 1);
    }

    void quickSaveNamesTheCopy()
    {
        seedSettings();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({ writeHouse() }));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        Project &p = DocumentAccess::writable(w->document());
        w->document().markChanged();
        // Ctrl+W writes a copy next to the project; the project keeps its name and stays marked as
        // changed.
        QTest::keyClick(w.get(), Qt::Key_W, Qt::ControlModifier);
        // The pattern "Haus_*" excludes Haus.SPG itself, so only copies are counted.
        const QStringList copies = QDir(projectDir()).entryList({ QStringLiteral("Haus_*") });
        QCOMPARE(copies.size(), 1);
        // The copy is named after the project, then eight digits, a dash, six digits and the .SPG
        // suffix.
        QVERIFY2(QRegularExpression(QStringLiteral("^Haus_\\d{8}-\\d{6}\\.SPG$"))
                     .match(copies.constFirst())
                     .hasMatch(),
            qPrintable(copies.constFirst()));
        QVERIFY(w->document().isChanged());
        QCOMPARE(QFileInfo(p.FileName).fileName(), QStringLiteral("Haus.SPG"));
        // A quick save never asks for a file name.
        QCOMPARE(m_chooser.saveCalls, 0);
    }

    // The 5000 ms tick: newest error-log line in the status line; numbered backups only of
    // a changed project, only when the minutes have passed.
    void periodicTickShowsStatusAndWritesBackups()
    {
        // Backups every 2 minutes of a changed project, numbered up to a count of 2.
        seedSettings([](Project &p) {
            p.EinstData.AutoSave = true;
            p.EinstData.AutoSaveMinutes = 2;
            p.EinstData.SaveFilesCount = 2;
        });
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({ writeHouse() }));
        // The backup clock set at start-up; every tick below is a fixed offset from it, so the
        // test needs no real waiting.
        const QDateTime t0 = w->lastBackupTime();
        // "#" separates numbered backups from the "_" quick-save copies; sorting by name keeps #1
        // before #2.
        const auto backups = [this] {
            return QDir(projectDir())
                .entryList({ QStringLiteral("Haus_#*") }, QDir::Files, QDir::Name);
        };

        w->errorLog().AddLogLine(QStringLiteral("erste Zeile"));
        w->errorLog().AddLogLine(QStringLiteral("neueste Zeile"));
        // At 119 s the backup interval has not passed; only the status line changes, to the newest
        // log line.
        w->periodicTick(t0.addSecs(119));
        QCOMPARE(w->statusText(), QStringLiteral("neueste Zeile"));

        // Not changed: the time passes, nothing is written.
        w->periodicTick(t0.addSecs(120));
        QVERIFY(backups().isEmpty());
        // The time moves on even though nothing was written, so the next backup is due at 120 +
        // 120 = 240 s, not at 200 s.
        QCOMPARE(w->lastBackupTime(), t0.addSecs(120));

        w->document().markChanged();
        // 200 s is only 80 s after the last mark at 120 s, so nothing is written yet.
        w->periodicTick(t0.addSecs(200));
        QVERIFY(backups().isEmpty());
        // 240 s is 120 s after the last mark, so the first numbered backup appears.
        w->periodicTick(t0.addSecs(240));
        QCOMPARE(backups(), QStringList { QStringLiteral("Haus_#1.SPG") });
        // Another 120 s later the next number is used and the first backup stays.
        w->periodicTick(t0.addSecs(360));
        QCOMPARE(backups(),
            (QStringList { QStringLiteral("Haus_#1.SPG"), QStringLiteral("Haus_#2.SPG") }));
        // Writing backups does not clear the changed flag; only a real save does.
        QVERIFY(w->document().isChanged());
        QVERIFY(prompter.texts().isEmpty());
    }

    void menusAndToolBar_data()
    {
        // Each row gives the action's object name, its caption with the & mnemonic, and its
        // shortcut as QKeySequence text. An empty shortcut means the action has none.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("Neu1") << "Neu1"
                              << "&Neu..."
                              << "";
        QTest::newRow("ffnen1") << "ffnen1"
                                << "Ö&ffnen..."
                                << "";
        QTest::newRow("Speichern1") << "Speichern1"
                                    << "&Speichern"
                                    << "Ctrl+S";
        QTest::newRow("Speichernunter1") << "Speichernunter1"
                                         << "Speichern &unter..."
                                         << "";
        QTest::newRow("QuickSaveMp") << "QuickSaveMp"
                                     << "Schne&llsicherung"
                                     << "Ctrl+W";
        QTest::newRow("EndApp") << "EndApp"
                                << "B&eenden"
                                << "";
        QTest::newRow("Rueckgaengig1") << "Rueckgaengig1"
                                       << "&Rückgängig"
                                       << "Ctrl+Z";
        QTest::newRow("Wiederholen1") << "Wiederholen1"
                                      << "&Wiederholen"
                                      << "Ctrl+Y";
        QTest::newRow("Sonnenzeiten1") << "Sonnenzeiten1"
                                       << "Sonnen&zeiten..."
                                       << "";
        QTest::newRow("CompileMM") << "CompileMM"
                                   << "&Compilieren"
                                   << "";
        QTest::newRow("MessagesHM") << "MessagesHM"
                                    << "&Meldungen"
                                    << "";
        QTest::newRow("Info1") << "Info1"
                               << "&Info..."
                               << "";
        QTest::newRow("NewBtn") << "NewBtn"
                                << "Neues Projekt erstellen"
                                << "";
        QTest::newRow("OpenTBtn") << "OpenTBtn"
                                  << "Projekt öffnen"
                                  << "";
        QTest::newRow("SaveBtn") << "SaveBtn"
                                 << "Projekt speichern"
                                 << "";
        QTest::newRow("RunTBtn") << "RunTBtn"
                                 << "Ausführungscode erstellen"
                                 << "";
        QTest::newRow("MsgListBtn") << "MsgListBtn"
                                    << "Meldungen"
                                    << "";
    }

    void menusAndToolBar()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QAction *a = w->findChild<QAction *>(name);
        QVERIFY(a);
        QCOMPARE(a->text(), text);
        QCOMPARE(a->shortcut().toString(), shortcut);
        // Names ending in "Btn" must be on the tool bar, and no other action may be. Tool bar
        // actions show their caption as tooltip.
        const bool toolButton = name.endsWith(QLatin1String("Btn"));
        QCOMPARE(
            w->findChild<QToolBar *>(QStringLiteral("ToolBar"))->actions().contains(a), toolButton);
        if (toolButton)
            QCOMPARE(a->toolTip(), text);
    }

    // "&Bearbeiten" follows the document's stack: captions name the command, Ctrl+Z and
    // Ctrl+Y undo and redo it, and a new project leaves nothing to undo.
    void editMenuUndoesAndRedoes()
    {
        seedSettings();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({ writeHouse() }));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QMenu *edit = w->findChild<QMenu *>(QStringLiteral("BearbeitenMenu"));
        QVERIFY(edit);
        QCOMPARE(edit->title(), QStringLiteral("&Bearbeiten"));
        // The Edit menu is the second menu of the menu bar.
        QCOMPARE(w->menuBar()->actions().indexOf(edit->menuAction()), 1);
        QAction *undo = action(*w, "Rueckgaengig1");
        QAction *redo = action(*w, "Wiederholen1");
        // Undo and redo are the first two entries of the Edit menu, in that order.
        QCOMPARE(edit->actions().mid(0, 2), (QList<QAction *> { undo, redo }));
        QCOMPARE(undo->shortcut().toString(), QStringLiteral("Ctrl+Z"));
        QCOMPARE(redo->shortcut().toString(), QStringLiteral("Ctrl+Y"));
        const auto captions = [&] { return QStringList { undo->text(), redo->text() }; };
        // With an empty stack the captions carry no command text and both actions are disabled.
        QCOMPARE(captions(), QStringList({ "&Rückgängig", "&Wiederholen" }));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        // projectcmd::createObject goes through the document's undo stack, so the captions take
        // its text after a colon.
        QVERIFY(projectcmd::createObject(w->document(), QStringLiteral("Stehlampe")));
        QCOMPARE(captions(), QStringList({ "&Rückgängig: Objekt anlegen", "&Wiederholen" }));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QVERIFY(w->document().isChanged());

        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!w->project().ObjList.contains(QStringLiteral("Stehlampe")));
        QCOMPARE(captions(), QStringList({ "&Rückgängig", "&Wiederholen: Objekt anlegen" }));
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        // Undoing back to the state after loading makes the document unchanged again.
        QVERIFY(!w->document().isChanged());

        QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(w->project().ObjList.contains(QStringLiteral("Stehlampe")));
        QCOMPARE(captions(), QStringList({ "&Rückgängig: Objekt anlegen", "&Wiederholen" }));
        // Redo brings the object back and marks the document changed again.
        QVERIFY(w->document().isChanged());
        QVERIFY(testsupport::screenshot(*w, QStringLiteral("main_window_edit_menu")));

        // No answers the ask-to-save question for the redone change; the queued name names the new
        // project.
        prompter.queueAnswer(Prompter::Answer::No);
        m_asker.answers = { QStringLiteral("Garten") };
        action(*w, "Neu1")->trigger();
        QCOMPARE(nameLabel(*w), QStringLiteral("Garten"));
        QCOMPARE(captions(), QStringList({ "&Rückgängig", "&Wiederholen" }));
        QVERIFY(!undo->isEnabled());
        // A new project empties the stack, not just the captions.
        QCOMPARE(w->document().undoStack().count(), 0);
    }

    // "Programm eines Objekts...": pick the object, build a statement in the macro editor
    // through the real wait dialog, and the change is one command of the Edit menu.
    void objectProgramCommand()
    {
        seedSettings();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({ writeHouse() }));
        w->show();
        QAction *command = action(*w, "ObjektProgramm1");
        QCOMPARE(command->text(), QStringLiteral("&Programm eines Objekts..."));

        // Each step waits for its modal window, acts, and arms the next step first.
        bool done = false;
        // Shadows testsupport::whenUp for this test. Every 10 ms it looks at the active modal
        // widget; once one passes test and is visible, the timer stops and deletes itself, and act
        // runs. Each act arms the next step before it does whatever opens the next dialog, because
        // that dialog's exec blocks inside act.
        const auto whenUp = [](auto test, auto act) {
            auto *timer = new QTimer;
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, [timer, test, act] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal || !test(modal) || !modal->isVisible())
                    return;
                timer->stop();
                timer->deleteLater();
                // A failed check leaves the lambda early: the window must not stay open.
                const auto close = qScopeGuard([modal] {
                    if (modal->isVisible())
                        static_cast<QDialog *>(modal)->reject();
                });
                act(modal);
            });
            timer->start();
        };
        // The first modal is the object chooser; its entries are the two objects of Haus.SPG in
        // file order.
        whenUp([](QWidget *m) { return qobject_cast<TEingabeF *>(m) != nullptr; },
            [&](QWidget *m) {
                auto *choose = static_cast<TEingabeF *>(m);
                QCOMPARE(
                    choose->windowTitle(), QStringLiteral("Programm eines Objekts bearbeiten"));
                QCOMPARE(choose->Entries, QStringList({ "Lampe", "Schalter" }));
                // Armed before the list click below, because the click opens the macro editor
                // modally inside this act.
                whenUp([](QWidget *e) { return qobject_cast<MacroEditorDialog *>(e) != nullptr; },
                    [&](QWidget *e) {
                        auto *editor = static_cast<MacroEditorDialog *>(e);
                        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("headLine"))->text(),
                            QStringLiteral("Lampe"));
                        // Armed before the statement click, which opens the wait dialog.
                        whenUp(
                            [](QWidget *d) {
                                return qobject_cast<WaitStatementDialog *>(d) != nullptr;
                            },
                            [](QWidget *d) {
                                auto *duration
                                    = d->findChild<QLineEdit *>(QStringLiteral("durationInput"));
                                duration->setFocus();
                                // Home puts the cursor at the start of the field so the typed
                                // digits overwrite the duration from the left.
                                QTest::keyClick(duration, Qt::Key_Home);
                                QTest::keyClicks(duration, QStringLiteral("000010"));
                                QTest::mouseClick(
                                    d->findChild<QPushButton *>(QStringLiteral("okButton")),
                                    Qt::LeftButton);
                            });
                        auto *statements
                            = editor->findChild<QListWidget *>(QStringLiteral("statementList"));
                        // Clicking the first entry of the statement list opens the wait dialog;
                        // when it returns, the editor holds the built line.
                        QTest::mouseClick(statements->viewport(), Qt::LeftButton, {},
                            statements->visualItemRect(statements->item(0)).center());
                        QCOMPARE(editor->list().lines(), QStringList { "warte 10 Sekunden" });
                        // Set only after every check passed; QVERIFY(done) also catches a step
                        // whose modal never appeared.
                        done = true;
                        editor->accept();
                    });
                QListWidget *list = choose->list();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
            });
        // trigger blocks while the whole chain of modal dialogs runs on the timers.
        command->trigger();
        QVERIFY(done);
        // The object's program holds the line in the menu-line form that house::menu gives.
        QCOMPARE(w->project().ObjList.find(QStringLiteral("Lampe"))->AnwList,
            QStringList { house::menu(QStringLiteral("warte 10 Sekunden")) });
        // The whole editing session becomes a single undo command.
        QCOMPARE(
            action(*w, "Rueckgaengig1")->text(), QStringLiteral("&Rückgängig: Objekt bearbeiten"));
        QVERIFY(w->document().isChanged());
    }

    // "&Einstellungen...": a house built through the windows alone. The central editor opens
    // below the main window; a macro is made with "&Neues Objekt" and defined with a menu line
    // (macro editor and its statement dialog) and manual lines; the compile leads back to the
    // faulty line, which is mended there; another program calls the macro; rename, copy and
    // delete (with the references warning) each take one undo step; the saved file reads back
    // as the project in memory.
    // "Sonnenzeiten...": other coordinates are one undo step, and saving hands them, with the
    // postcode turned "Benutzerdefiniert", to the settings store.
    void sunSettingsReachTheSettingsStore()
    {
        // A postcode is stored so the test can see it replaced after manual coordinates.
        seedSettings([](Project &p) { p.SunData.PostalCode = QStringLiteral("10115"); });
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        const QString house = writeHouse();
        QVERIFY(w->startUp({ house }));
        w->show();
        QCOMPARE(w->project().SunData.PostalCode, QStringLiteral("10115"));
        bool shown = false;
        // A zero timer fires only once the dialog's exec loop runs, so it finds the dialog as the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<SunSettingsDialog *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            const auto close = qScopeGuard([dlg] {
                if (dlg->isVisible())
                    dlg->reject();
            });
            shown = true;
            // Selecting first makes the typed text replace the old latitude; the comma is the
            // German decimal separator.
            dlg->latitudeInput()->selectAll();
            QTest::keyClicks(dlg->latitudeInput(), QStringLiteral("47,25"));
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        });
        action(*w, "Sonnenzeiten1")->trigger();
        QVERIFY(shown);
        // The OK of the dialog is one undo command.
        QCOMPARE(w->document().undoStack().undoText(), QStringLiteral("Sonnenzeiten ändern"));
        QCOMPARE(w->project().SunData.Latitude, 47.25);

        // Saving the project also writes the settings, which carry the sun data.
        action(*w, "Speichern1")->trigger();
        Project stored;
        SettingsStore().ReadSettings(stored);
        QCOMPARE(stored.SunData.Latitude, 47.25);
        QCOMPARE(stored.SunData.PostalCode, QStringLiteral("Benutzerdefiniert"));
        QVERIFY(prompter.texts().isEmpty());
    }

    // The module selection from the menu and from the central editor, below the main window;
    // a module added there is one undo step, and a device dialog left with Abbrechen changes
    // nothing.
    void moduleSelectionFromMenuAndEditor()
    {
        seedSettings();
        // The prompter answers Yes to every question this test raises.
        ScriptedPrompter prompter(Prompter::Answer::Yes);
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({ writeHouse() }));
        w->show();
        // The module selection opens as its own window placed below the main window's frame.
        action(*w, "Modulauswahl1")->trigger();
        ModuleSelectionWindow *modules = w->moduleSelection();
        QVERIFY(modules && modules->isVisible());
        QVERIFY(modules->y() >= w->frameGeometry().bottom());
        // Hidden, then shown again through the central editor's button: the same window instance
        // comes back.
        modules->hide();
        action(*w, "Einstellungen1")->trigger();
        auto *button
            = w->centralEditor()->findChild<QPushButton *>(QStringLiteral("moduleSelection"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(modules->isVisible());

        auto *catalogue = modules->findChild<QListWidget *>(QStringLiteral("catalogueList"));
        QVERIFY(catalogue && catalogue->count() > 0);
        const qsizetype before = w->project().ModulList.count();
        // The template whenUp from testsupport acts on the name question that Add raises; it must
        // be armed before the click.
        whenUp<TEingabeF>([](TEingabeF *input) {
            QCOMPARE(input->InpBez, QStringLiteral("Bezeichnung für das Modul"));
            input->field()->selectAll();
            input->field()->insert(QStringLiteral("Kellerlicht"));
            QTest::keyClick(input->field(), Qt::Key_Return);
        });
        // The first catalogue entry is added under the name "Kellerlicht".
        catalogue->setCurrentRow(0);
        QTest::mouseClick(
            modules->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        // One new module and one undo command.
        QCOMPARE(w->project().ModulList.count(), before + 1);
        QCOMPARE(w->document().undoStack().undoText(), QStringLiteral("Modul hinzufügen"));

        QVERIFY(modules->selectModule(QStringLiteral("Kellerlicht")));
        // The textual dump taken before the device dialog lets the test prove nothing changed
        // after Abbrechen.
        const QString dump = DumpProject(w->project());
        bool opened = false;
        // Accepts whatever dialog Edit opens and leaves it through reject.
        whenUp<QDialog>([&opened](QDialog *d) {
            opened = true;
            d->reject();
        });
        QTest::mouseClick(
            modules->findChild<QPushButton *>(QStringLiteral("editButton")), Qt::LeftButton);
        QVERIFY(opened);
        // Neither the project nor the undo stack changed: the last command is still the add.
        QCOMPARE(DumpProject(w->project()), dump);
        QCOMPARE(w->document().undoStack().undoText(), QStringLiteral("Modul hinzufügen"));
    }

    void centralEditorBuildsAHouse()
    {
        // The compile step below runs the real compiler from the program folder.
        QVERIFY2(QFile::exists(QDir(programDir()).filePath(QStringLiteral("DYCompile"))),
            "build DYCompile first");
        seedSettings();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({ writeHouse() }));
        w->show();
        action(*w, "Einstellungen1")->trigger();
        TEinstellF *editor = w->centralEditor();
        // The central editor opens as its own visible window below the main window's frame.
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->y() >= w->frameGeometry().bottom());
        // Every button the test clicks by name must exist first; the failing name is printed.
        for (const char *name : { "newObject", "editObject", "renameObject", "deleteObject",
                 "copyObjects", "typeDefinition", "specialObjects", "showReferences" })
            QVERIFY2(editor->findChild<QPushButton *>(QLatin1String(name)), name);
        const auto button = [editor](const char *name) {
            QPushButton *b = editor->findChild<QPushButton *>(QLatin1String(name));
            QTest::mouseClick(b, Qt::LeftButton);
        };
        // Selecting goes through the filter field, as a user finds an object in a long list.
        const auto choose = [editor](const QString &name) {
            // Escape comes first, then the lower-case name is inserted into the filter.
            auto *filter = editor->findChild<QLineEdit *>(QStringLiteral("objectFilter"));
            filter->setFocus();
            QTest::keyClick(filter, Qt::Key_Escape);
            filter->insert(name.toLower());
            auto *list = editor->findChild<QListView *>(QStringLiteral("objectList"));
            // Qt::MatchFixedString without Qt::MatchCaseSensitive compares without case, so the
            // exact object name still finds its row.
            const QModelIndexList hit = list->model()->match(
                list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchFixedString);
            QVERIFY2(!hit.isEmpty(), qPrintable(name));
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualRect(hit.first()).center());
        };
        const Project &p = w->project();
        QUndoStack &undo = w->document().undoStack();

        // The new object dialog gets the name and the kind "Makro" picked from its list.
        whenUp<NewObjectDialog>([](NewObjectDialog *d) {
            d->nameField()->setText(QStringLiteral("Abendlicht"));
            d->kindBox()->setCurrentIndex(d->kindBox()->findText(QStringLiteral("Makro")));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        });
        button("newObject");
        TPSObj *macro = p.ObjList.find(QStringLiteral("Abendlicht"));
        QVERIFY(macro);
        // After creation the editor selects the new object, so editObject acts on it.
        QCOMPARE(editor->selectedObject(), macro);

        // The menu line through the macro editor and the real object dialog, then two manual
        // lines, the second one wrong.
        bool defined = false;
        // Page 1 is the program page. The macro editor step is armed before macroButton is
        // clicked, and inside it the action step before the object click.
        whenUp<TObjDefF>([&defined](TObjDefF *d) {
            d->findChild<QTabWidget *>(QStringLiteral("pages"))->setCurrentIndex(1);
            whenUp<MacroEditorDialog>([](MacroEditorDialog *m) {
                whenUp<ObjectActionDialog>([](ObjectActionDialog *a) {
                    auto *actions = a->findChild<QComboBox *>(QStringLiteral("actionList"));
                    QVERIFY(actions->findText(QStringLiteral("einschalten")) >= 0);
                    // Chosen by keyboard, as a user does: the dialog reacts to activation.
                    actions->setFocus();
                    // At most count + 1 presses, so a missing entry ends the loop instead of
                    // spinning; the findText check above already requires the entry.
                    for (int i = 0; i <= actions->count()
                         && actions->currentText() != QStringLiteral("einschalten");
                         ++i)
                        QTest::keyClick(actions, Qt::Key_Down);
                    QTest::mouseClick(
                        a->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
                });
                auto *objects = m->findChild<QListView *>(QStringLiteral("objectList"));
                const QModelIndexList lamp = objects->model()->match(objects->model()->index(0, 0),
                    Qt::DisplayRole, QStringLiteral("Lampe"), 1, Qt::MatchFixedString);
                QVERIFY(!lamp.isEmpty());
                QTest::mouseClick(objects->viewport(), Qt::LeftButton, {},
                    objects->visualRect(lamp.first()).center());
                // Picking Lampe and "einschalten" yields the line "Lampe einschalten".
                QCOMPARE(m->list().lines(), QStringList { "Lampe einschalten" });
                m->accept();
            });
            QTest::mouseClick(
                d->findChild<QPushButton *>(QStringLiteral("macroButton")), Qt::LeftButton);
            // The manual lines go into the program text after the menu line the macro editor
            // added.
            auto *program = d->findChild<QPlainTextEdit *>(QStringLiteral("programText"));
            program->setFocus();
            QTest::keyClicks(program, QStringLiteral("warte 5 Sekunden"));
            QTest::keyClick(program, Qt::Key_Return);
            QTest::keyClicks(program, QStringLiteral("Lampe fliegen"));
            defined = true;
            d->accept();
        });
        button("editObject");
        QVERIFY(defined);
        // The program keeps the menu line first, then both manual lines in typed order, each in
        // its own stored form.
        QCOMPARE(macro->AnwList,
            QStringList({ house::menu(QStringLiteral("Lampe einschalten")),
                house::manual(QStringLiteral("warte 5 Sekunden")),
                house::manual(QStringLiteral("Lampe fliegen")) }));
        // The whole definition dialog session is one undo step.
        QCOMPARE(undo.undoText(), QStringLiteral("Objekt bearbeiten"));

        // The compile opens the definition at the faulty line; it is mended there.
        QString faultLine;
        // The compile opens the definition with the cursor on the faulty line; the line under the
        // cursor is read and replaced.
        whenUp<TObjDefF>([&faultLine](TObjDefF *d) {
            auto *program = d->findChild<QPlainTextEdit *>(QStringLiteral("programText"));
            QTextCursor c = program->textCursor();
            faultLine = c.block().text();
            c.select(QTextCursor::LineUnderCursor);
            c.insertText(QStringLiteral("Lampe ausschalten"));
            d->accept();
        });
        action(*w, "CompileMM")->trigger();
        // The faulty line is the last one typed, so the replacement must change the last entry of
        // the program.
        QCOMPARE(faultLine, QStringLiteral("Lampe fliegen"));
        QCOMPARE(macro->AnwList.last(), house::manual(QStringLiteral("Lampe ausschalten")));
        QVERIFY(testsupport::screenshot(*editor, QStringLiteral("main_window_central_editor")));

        // Another program calls the macro.
        choose(QStringLiteral("Schalter"));
        // Schalter's program gets a single line calling the macro.
        whenUp<TObjDefF>([](TObjDefF *d) {
            d->findChild<QTabWidget *>(QStringLiteral("pages"))->setCurrentIndex(1);
            auto *program = d->findChild<QPlainTextEdit *>(QStringLiteral("programText"));
            program->setFocus();
            QTest::keyClicks(program, QStringLiteral("Makro aufrufen Abendlicht"));
            d->accept();
        });
        button("editObject");
        const TPSObj *schalter = p.ObjList.find(QStringLiteral("Schalter"));
        QCOMPARE(schalter->AnwList,
            QStringList { house::manual(QStringLiteral("Makro aufrufen Abendlicht")) });

        // Rename: the call follows.
        choose(QStringLiteral("Abendlicht"));
        // Rename asks for the new name through the text input dialog.
        whenUp<TEingabeF>([](TEingabeF *input) {
            input->field()->selectAll();
            // QTest types ASCII only; the umlaut goes in as an input method would put it.
            input->field()->insert(QStringLiteral("Spätlicht"));
            QTest::keyClick(input->field(), Qt::Key_Return);
        });
        button("renameObject");
        QCOMPARE(macro->ObjNam, QStringLiteral("Spätlicht"));
        // The rename rewrites the call in Schalter's program too.
        QCOMPARE(schalter->AnwList,
            QStringList { house::manual(QStringLiteral("Makro aufrufen Spätlicht")) });
        QCOMPARE(undo.undoText(), QStringLiteral("Objekt umbenennen"));

        // Copy under a new name.
        whenUp<CopyObjectsDialog>([](CopyObjectsDialog *d) {
            auto *sources = d->findChild<QListWidget *>(QStringLiteral("sources"));
            const auto hits = sources->findItems(QStringLiteral("Spätlicht"), Qt::MatchExactly);
            QCOMPARE(hits.size(), 1);
            sources->setCurrentItem(hits.first());
            d->findChild<QRadioButton *>(QStringLiteral("newObjects"))->setChecked(true);
            d->findChild<QLineEdit *>(QStringLiteral("newName"))
                ->setText(QStringLiteral("Nachtlicht"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("start")), Qt::LeftButton);
        });
        button("copyObjects");
        const TPSObj *copy = p.ObjList.find(QStringLiteral("Nachtlicht"));
        QVERIFY(copy);
        // The copy gets the same program as the source.
        QCOMPARE(copy->AnwList, macro->AnwList);
        QCOMPARE(undo.undoText(), QStringLiteral("Objekte kopieren"));

        // Delete the called macro: the references window warns, the user insists.
        choose(QStringLiteral("Spätlicht"));
        QStringList shownReferences;
        // Records the title and every listed reference, then deletes despite the warning.
        whenUp<ReferencesDialog>([&shownReferences](ReferencesDialog *d) {
            shownReferences << d->windowTitle();
            for (int i = 0; i < d->list()->count(); ++i)
                shownReferences << d->list()->item(i)->text();
            QTest::mouseClick(d->deleteAnyway(), Qt::LeftButton);
        });
        button("deleteObject");
        // Each reference is listed as the calling object and its line, separated by "  :  ".
        QCOMPARE(shownReferences,
            QStringList({ "Das Objekt wird verwendet und kann daher nicht gelöscht werden",
                "Schalter  :  Makro aufrufen Spätlicht" }));
        QVERIFY(!p.ObjList.find(QStringLiteral("Spätlicht")));
        // The delete leaves the calling line in Schalter unchanged, now naming a macro that no
        // longer exists.
        QCOMPARE(schalter->AnwList,
            QStringList { house::manual(QStringLiteral("Makro aufrufen Spätlicht")) });
        QCOMPARE(undo.undoText(), QStringLiteral("Objekt löschen"));

        // Saved and read back, the file holds the project as it is in memory.
        action(*w, "Speichern1")->trigger();
        QVERIFY(!w->document().isChanged());
        Project back;
        ScriptedPrompter quiet;
        back.setPrompter(&quiet);
        QVERIFY(ReadProject(back, p.FileName));
        // Comparing the dumps covers all objects and their programs, not just a few fields.
        QCOMPARE(DumpProject(back), DumpProject(p));
        QVERIFY2(quiet.texts().isEmpty(), qPrintable(quiet.texts().join(u'\n')));
        editor->close();
    }

    void infoAndMessagesCommands()
    {
        seedSettings();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({}));
        // The info command goes through the prompter, so its text can be compared directly.
        action(*w, "Info1")->trigger();
        QCOMPARE(prompter.texts(),
            QStringList { QStringLiteral("DomoviaNX Studio\nVersion 4.0 / 120419") });
        // The message list shows the error log's lines in its text field.
        w->errorLog().AddLogLine(QStringLiteral("eine Meldung"));
        action(*w, "MsgListBtn")->trigger();
        QVERIFY(w->messageList()->isVisible());
        QCOMPARE(w->messageList()->findChild<QPlainTextEdit *>()->toPlainText(),
            QStringLiteral("eine Meldung"));
    }

    // The real compiler from the menu: a located syntax error opens the message list at its
    // line and the object's definition on its program page at the failing line; the next
    // tick shows the newest log line.
    void compileFromTheMenu()
    {
        QVERIFY2(QFile::exists(QDir(programDir()).filePath(QStringLiteral("DYCompile"))),
            "build DYCompile first");
        seedSettings();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The project is replaced in place by the house from house::build; the file name is set so
        // the compile has a project path.
        Project &p = DocumentAccess::writable(w->document());
        p.ClearProject();
        house::build(p);
        p.FileName = QDir(projectDir()).filePath(QStringLiteral("Haus.SPG"));
        // The second line names "Lampe9", which the house does not have, so the compiler reports a
        // syntax error on it.
        p.ObjList.find(QStringLiteral("Nacht"))->AnwList
            = { house::menu(QStringLiteral("Lampe einschalten")),
                  house::manual(QStringLiteral("Lampe9 einschalten")) };

        QString page;
        QString faultLine;
        // Parented to the window, so it is freed with the window; it is only stopped after use.
        auto *timer = new QTimer(w.get());
        timer->setInterval(10);
        // Records the tab shown on the definition dialog and the line at its cursor, then rejects
        // the dialog so the compile command can finish.
        connect(timer, &QTimer::timeout, [&, timer] {
            auto *def = qobject_cast<TObjDefF *>(QApplication::activeModalWidget());
            if (!def || !def->isVisible())
                return;
            timer->stop();
            auto *pages = def->findChild<QTabWidget *>(QStringLiteral("pages"));
            page = pages->tabText(pages->currentIndex());
            faultLine = def->findChild<QPlainTextEdit *>(QStringLiteral("programText"))
                            ->textCursor()
                            .block()
                            .text();
            def->reject();
        });
        timer->start();
        action(*w, "CompileMM")->trigger();
        // The definition opens on the page titled "Makro".
        QCOMPARE(page, QStringLiteral("Makro"));
        QCOMPARE(faultLine, QStringLiteral("Lampe9 einschalten"));
        TMsgListF *list = w->messageList();
        QVERIFY(list->isVisible());
        // The message list selects the error line; it names the object in upper case.
        const QString selected = list->findChild<QPlainTextEdit *>()->textCursor().selectedText();
        QVERIFY2(selected.startsWith(QStringLiteral("SYNTAX ERROR"))
                && selected.contains(QStringLiteral("Objekt:NACHT;")),
            qPrintable(selected));
        // The tool bar is enabled again after the compile.
        QVERIFY(w->findChild<QToolBar *>(QStringLiteral("ToolBar"))->isEnabled());
        // A tick at the current time puts the newest log line into the status line.
        w->periodicTick(QDateTime::currentDateTime());
        QCOMPARE(w->statusText(), w->errorLog().newest());
        QVERIFY(!w->statusText().isEmpty());
        QVERIFY(testsupport::screenshot(*w, QStringLiteral("main_window_after_compile")));
        QVERIFY(testsupport::screenshot(*list, QStringLiteral("main_window_compile_messages")));
        list->close();
    }

    // "Anwesenheitssimulation..." gives rows their switch object in the same step;
    // "Heizprofile..." stores the profiles on OK.
    void presenceAndHeatingCommands()
    {
        seedSettings();
        ScriptedPrompter prompter;
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({ writeHouse() }));
        w->show();
        Project &p = DocumentAccess::writable(w->document());
        // One simulation row refers to Lampe; no switch object exists yet.
        p.AnwSimList = { QStringLiteral("Täglich;19:00:00;;Lampe;an;;") };
        QVERIFY(!p.ObjList.find(QStringLiteral("Anwesenheitssimulation")));
        // Acts on the modal dialog T once it is up; a failed check still closes it.
        const auto press = [](const char *className, const QString &button) {
            // A zero timer fires inside the dialog's exec. inherits checks the class name, so only
            // the named dialog's button is pressed.
            QTimer::singleShot(0, [className, button] {
                QWidget *modal = QApplication::activeModalWidget();
                // The guard closes the dialog even when a check below fails, so exec returns.
                const auto close = qScopeGuard([modal] {
                    if (auto *d = qobject_cast<QDialog *>(modal); d && d->isVisible())
                        d->done(QDialog::Rejected);
                });
                QVERIFY(modal && modal->inherits(className));
                auto *b = modal->findChild<QPushButton *>(button);
                QVERIFY(b);
                QTest::mouseClick(b, Qt::LeftButton);
            });
        };

        QAction *presence = action(*w, "Anwesenheitssimulation1");
        QCOMPARE(presence->text(), QStringLiteral("&Anwesenheitssimulation..."));
        // Closing the presence dialog unedited still creates the switch object.
        press("PresenceSimulationDialog", QStringLiteral("CloseBtn"));
        presence->trigger();
        // The switch object is created, assigned to AnwSimSwitch, and both land in one undo
        // command; the rows stay as they were.
        TPSObj *sw = p.ObjList.find(QStringLiteral("Anwesenheitssimulation"));
        QVERIFY(sw);
        QCOMPARE(p.AnwSimSwitch, sw);
        QCOMPARE(p.AnwSimList, QStringList({ "Täglich;19:00:00;;Lampe;an;;" }));
        QCOMPARE(w->document().undoStack().count(), 1);
        QCOMPARE(
            w->document().undoStack().undoText(), QStringLiteral("Anwesenheitssimulation ändern"));

        QAction *heating = action(*w, "Heizprofile1");
        QCOMPARE(heating->text(), QStringLiteral("&Heizprofile..."));
        // OK without edits stores seven "/;" groups and adds a second undo command.
        press("HeatingProfilesDialog", QStringLiteral("ok"));
        heating->trigger();
        QCOMPARE(p.HeatProfiles, QStringLiteral("/;/;/;/;/;/;/;"));
        QCOMPARE(w->document().undoStack().count(), 2);
        QVERIFY(prompter.texts().isEmpty());
    }

    void fileDialogs()
    {
        Project p;
        p.EinstData.SysLibDAT = projectDir();
        p.FileName = QStringLiteral("Haus.SPG");
        // The caller owns the returned dialog; unique_ptr frees it. Its start folder follows
        // SysLibDAT.
        std::unique_ptr<QFileDialog> open(CreateOpenProjectDialog(p, nullptr));
        QCOMPARE(QDir(open->directory()).canonicalPath(), QDir(projectDir()).canonicalPath());
        QCOMPARE(open->nameFilters(), OpenProjectFilters());
        QCOMPARE(open->defaultSuffix(), QStringLiteral("SPG"));
        QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
        // A Qt widget dialog, not a native one, so it can be exposed and captured as a screenshot.
        QVERIFY(open->testOption(QFileDialog::DontUseNativeDialog));
        open->show();
        QVERIFY(QTest::qWaitForWindowExposed(open.get()));
        QVERIFY(testsupport::screenshot(*open, QStringLiteral("open_project_dialog")));

        // The save dialog starts in the same folder and preselects the project's file name.
        std::unique_ptr<QFileDialog> save(CreateSaveProjectAsDialog(p, nullptr));
        QCOMPARE(QDir(save->directory()).canonicalPath(), QDir(projectDir()).canonicalPath());
        QCOMPARE(save->nameFilters(), QStringList { QStringLiteral("Projekt (*.SPG)") });
        QCOMPARE(save->defaultSuffix(), QStringLiteral("SPG"));
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        // The overwrite question comes from the save-as logic with its own text.
        QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(QFileInfo(save->selectedFiles().value(0)).fileName(), QStringLiteral("Haus.SPG"));
        save->show();
        QVERIFY(QTest::qWaitForWindowExposed(save.get()));
        QVERIFY(testsupport::screenshot(*save, QStringLiteral("save_project_as_dialog")));
    }

    // A running engine is found at start-up; at shut-down a running bridge that does not
    // take "ENDPGM" is reported and asked to close until it is gone.
    void companionPrograms()
    {
        seedSettings([](Project &p) {
            p.EinstData.ExecEInCent = false;
            p.EinstData.IPExecE = QStringLiteral("127.0.0.1");
            p.EinstData.PortExecE = 1; // nothing answers there
        });
        const QString dir = programDir();
        ScriptedPrompter prompter;
        {
            // The engine program counts as running.
            m_registry.running = { QDir(dir).filePath(QStringLiteral("Runloop")) };
            auto w = makeWindow(prompter);
            QVERIFY(w->startUp({}));
            // The engine is seen as running, but nothing answers on the port, so no version is
            // known.
            QVERIFY(w->engineActive());
            QVERIFY(w->engineVersion().isEmpty());
            QVERIFY(w->findChild<QLabel *>(QStringLiteral("EnginePanel"))->isVisibleTo(w.get()));
            // The engine runs: shut-down leaves the companion programs alone.
            QVERIFY(w->close());
            QVERIFY(m_registry.closeRequests.isEmpty());
        }
        // Now only the bridge runs, so the engine counts as not running.
        m_registry.running = { QDir(dir).filePath(QStringLiteral("FHZ2000Bridge")) };
        auto w = makeWindow(prompter);
        QVERIFY(w->startUp({}));
        QVERIFY(!w->engineActive());
        QVERIFY(!w->findChild<QLabel *>(QStringLiteral("EnginePanel"))->isVisibleTo(w.get()));
        // Close still succeeds although the bridge does not take the end command.
        QVERIFY(w->close());
        // The failed end command is reported once as a message.
        QCOMPARE(prompter.texts(),
            QStringList { QStringLiteral("Error sending END to FHZ2000-Interface") });
        // Close requests go out in this order; Viewdeck is asked even though it was not running.
        QCOMPARE(m_registry.closeRequests,
            (QStringList { QStringLiteral("Viewdeck"), QStringLiteral("FHZ2000Bridge") }));
        // The bridge's close request removed it from the running set.
        QVERIFY(m_registry.running.isEmpty());
    }
};

// Creates the application object and runs the private slots in declaration order, with init before
// each one.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
