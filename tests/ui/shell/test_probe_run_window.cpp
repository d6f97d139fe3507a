// The dry-run window from the main window's menu, with the real compiler and engine core.

#include "core/files/settings_store.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "settings_isolation.h"
#include "test_support.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/msg_list_window.h"
#include "ui/shell/probe_run_window.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The directory comes from a macro set at build time and holds the DYCompile compiler.
QString programDir()
{
    return QStringLiteral(DOMOVIA_PROGRAM_DIR);
}

// Fixed days in March 2026 keep the expected result lines the same from run to run. The day
// argument is the day of the month.
QDateTime at(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s));
}

} // namespace

class TestProbeRunWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SettingsIsolation> m_dir;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<TMainF> m_main;

    QString projectDir() const { return m_dir->filePath(QStringLiteral("projekte")); }

    // The house with a hall light on a time table and a button that toggles the lamp;
    // extraLine goes into the button's program.
    ProbeRunWindow *open(const QString &extraLine = QString())
    {
        // The project is cleared and rebuilt on each call, so changes from an earlier test do not
        // reach the results.
        Project &p = DocumentAccess::writable(m_main->document());
        p.ClearProject();
        house::build(p);
        p.FileName = QDir(projectDir()).filePath(QStringLiteral("Haus.SPG"));
        TPSObj *knopf = p.ObjList.find(QStringLiteral("Knopf"));
        knopf->ExecEvent = 1;
        knopf->AnwList = { house::manual(QStringLiteral("Lampe umschalten")) };
        if (!extraLine.isEmpty())
            knopf->AnwList << house::manual(extraLine);
        // The two rows of the time table produce the switch at 06:30 and the switch at 22:00 in
        // the expected results.
        p.ObjList.find(QStringLiteral("Flurlicht"))->timeTable()
            = { QStringLiteral("an;Täglich;06:30:00;"), QStringLiteral("aus;Täglich;22:00:00;") };
        // The menu action opens the dry-run window, or brings back the existing one. probeRun()
        // may return null, so callers QVERIFY the result.
        m_main->findChild<QAction *>(QStringLiteral("ProbelaufMM"))->trigger();
        ProbeRunWindow *w = m_main->probeRun();
        if (w)
            w->setPeriod(at(6, 0, 0), at(7, 0, 0));
        return w;
    }

    static QPushButton *button(ProbeRunWindow &w, const char *name)
    {
        return w.findChild<QPushButton *>(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY2(QFile::exists(QDir(programDir()).filePath(QStringLiteral("DYCompile"))),
            "build DYCompile first");
    }

    void init()
    {
        m_dir = std::make_unique<testsupport::SettingsIsolation>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(projectDir()));
        {
            // SysLibDAT is pointed at the project directory and written to the settings before the
            // main window exists, so the value is in place when startUp runs.
            Project p;
            SettingsStore store;
            store.ReadSettings(p);
            p.EinstData.SysLibDAT = projectDir();
            store.WriteSettings(p);
        }
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_main = std::make_unique<TMainF>(m_prompter.get());
        m_main->setProgramDir(programDir());
        QVERIFY(m_main->startUp({}));
        // Anything start-up said through the prompter is dropped, so that later checks see only
        // the test's own messages.
        m_prompter->clear();
    }

    void cleanup()
    {
        // The main window goes first because it holds the prompter as a raw pointer. The settings
        // directory goes last.
        m_main.reset();
        m_prompter.reset();
        m_dir.reset();
    }

    // The period opens on today; a run lists the time table and the input with their
    // reasons in time order, and saving writes exactly those lines.
    void runsAndSaves()
    {
        m_main->findChild<QAction *>(QStringLiteral("ProbelaufMM"))->trigger();
        ProbeRunWindow *w = m_main->probeRun();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Probelauf"));
        // Without setPeriod, the window opens on today from 00:00 to 00:00 of the next day.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        QCOMPARE(w->findChild<QDateTimeEdit *>(QStringLiteral("VonEdit"))->dateTime(), today);
        QCOMPARE(
            w->findChild<QDateTimeEdit *>(QStringLiteral("BisEdit"))->dateTime(), today.addDays(1));
        // Saving stays disabled until a run has produced results.
        QVERIFY(!button(*w, "SaveBt")->isEnabled());
        auto *leftOut = w->findChild<QLineEdit *>(QStringLiteral("AusblendenEdit"));
        QCOMPARE(leftOut->text(), QStringLiteral("Uhr"));
        // The field is emptied before closing. The window keeps its contents when reopened, so the
        // keys typed below are the whole entry.
        leftOut->clear();
        w->close();

        w = open();
        QVERIFY(w);
        // An empty value at 07:15:30 triggers the button's program, which turns the lamp on. The
        // reason joins the program line and "Eingabe".
        w->addInput(at(6, 7, 15, 30), QStringLiteral("Knopf"), QString());
        w->addInput(at(6, 8, 0), QStringLiteral("Lampe"), QStringLiteral("aus"));
        // The clock object ticks all day: left out, with a name typed in another case.
        QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("AusblendenEdit")),
            QStringLiteral(" uhr ,, "));
        QTest::mouseClick(button(*w, "StartBt"), Qt::LeftButton);
        QVERIFY2(m_prompter->texts().isEmpty(), qPrintable(m_prompter->texts().join(u'\n')));
        const QStringList expected {
            QStringLiteral("2026-03-06 06:30:00 Flurlicht = an (Zeittabelle Flurlicht Zeile 1)"),
            QStringLiteral("2026-03-06 07:15:30 Lampe = an (Programm Knopf Zeile 1, Eingabe)"),
            QStringLiteral("2026-03-06 08:00:00 Lampe = aus (Eingabe)"),
            QStringLiteral("2026-03-06 22:00:00 Flurlicht = aus (Zeittabelle Flurlicht Zeile 2)"),
        };
        // The results are in time order, with time-table switches and inputs mixed.
        QCOMPARE(w->results().lines(), expected);
        auto *view = w->findChild<QTableView *>(QStringLiteral("ResultView"));
        QCOMPARE(view->model(), &w->results());
        // The row is found by its line text, so the column checks do not depend on where the row
        // sorts.
        const int row = int(w->results().lines().indexOf(expected[1]));
        // Column 1 holds the object, column 2 the value and column 3 the reason.
        QCOMPARE(view->model()->index(row, 1).data().toString(), QStringLiteral("Lampe"));
        QCOMPARE(view->model()->index(row, 2).data().toString(), QStringLiteral("an"));
        QCOMPARE(view->model()->index(row, 3).data().toString(),
            QStringLiteral("Programm Knopf Zeile 1, Eingabe"));
        // The summary text starts with the number of result rows.
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("SummaryLabel"))
                    ->text()
                    .startsWith(QString::number(w->results().rowCount())));
        QVERIFY(!w->running());
        QVERIFY(testsupport::screenshot(*w, QStringLiteral("probe_run_window")));

        const QString saved = m_dir->filePath(QStringLiteral("probelauf.txt"));
        // The file chooser is replaced, so saving needs no dialog.
        w->setSaveFileChooser([&] { return saved; });
        QVERIFY(button(*w, "SaveBt")->isEnabled());
        QTest::mouseClick(button(*w, "SaveBt"), Qt::LeftButton);
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each result line is written followed by a newline, encoded as UTF-8.
        QCOMPARE(f.readAll(), (w->results().lines().join(u'\n') + u'\n').toUtf8());
        QVERIFY(m_prompter->texts().isEmpty());

        QTest::mouseClick(button(*w, "CloseBt"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        // Opened again, it keeps what was entered.
        m_main->findChild<QAction *>(QStringLiteral("ProbelaufMM"))->trigger();
        // Triggering the menu again returns the same window, and both input rows are still there.
        QCOMPARE(m_main->probeRun(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->findChild<QTableWidget *>(QStringLiteral("EingabenTable"))->rowCount(), 2);
    }

    // A thermostat's reading is offered as an input; the heating actuator follows it.
    void thermostatReadings()
    {
        ProbeRunWindow *w = open();
        QVERIFY(w);
        // The window is opened once and closed, and then the project changes. Triggering the menu
        // again makes the window offer the new objects.
        w->close();
        Project &p = DocumentAccess::writable(m_main->document());
        house::add(p, QStringLiteral("Heizstab"), QStringLiteral("Licht"));
        house::addThermostat(p, QStringLiteral("Bad"), QStringLiteral("Heizstab;2;;"));
        p.HeatProfiles = QStringLiteral("/;-0,3/-0,6;/;/;/;/;/;");
        m_main->findChild<QAction *>(QStringLiteral("ProbelaufMM"))->trigger();
        w->addInput(at(6, 6, 0), QStringLiteral("Bad"), QStringLiteral("21"));
        // The second row starts without an object. It is chosen below from the cell's combo box.
        w->addInput(at(6, 6, 1), QString(), QStringLiteral("20"));
        auto *table = w->findChild<QTableWidget *>(QStringLiteral("EingabenTable"));
        auto *object = qobject_cast<QComboBox *>(table->cellWidget(1, 1));
        QVERIFY(object);
        const int reading = object->findText(QStringLiteral("Bad.Temperatur"));
        QVERIFY(reading >= 0);
        // The reading appears for the thermostat Bad but not for the actuator Heizstab.
        QCOMPARE(object->findText(QStringLiteral("Heizstab.Temperatur")), -1);
        object->setCurrentIndex(reading);
        QTest::mouseClick(button(*w, "StartBt"), Qt::LeftButton);
        QVERIFY2(m_prompter->texts().isEmpty(), qPrintable(m_prompter->texts().join(u'\n')));
        QVERIFY2(w->results().lines().contains(QStringLiteral(
                     "2026-03-06 06:01:00 Heizstab = an (Heizprofil 2: 20,0 °C ≤ 21,0 - 0,6)")),
            qPrintable(w->results().lines().join(u'\n')));
    }

    // Bad input is refused before anything is compiled or run, with a German message.
    void refusesBadInput_data()
    {
        // An invalid input time means the row adds no input. The message column holds the single
        // text the prompter must receive.
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QDateTime>("input");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("leftOut");
        QTest::addColumn<QString>("message");
        QTest::newRow("period backwards")
            << at(5, 0, 0) << QDateTime() << QString() << QString() << QString()
            << QStringLiteral("Das Ende des Zeitraums muss nach seinem Anfang liegen.");
        // The period ends at 7 March 00:00, so an input one second later lies outside it. The time
        // is written in the German format.
        QTest::newRow("input outside")
            << at(7, 0, 0) << at(7, 0, 0, 1) << QStringLiteral("Lampe") << QStringLiteral("an")
            << QString()
            << QStringLiteral("Die Eingabe um 07.03.2026 00:00:01 liegt außerhalb des Zeitraums.");
        QTest::newRow("unknown object")
            << at(7, 0, 0) << at(6, 9, 0) << QStringLiteral("Lampe9") << QStringLiteral("an")
            << QString() << QStringLiteral("Objekt \"Lampe9\" gibt es im Projekt nicht");
        // Every name in the left-out list is checked. Uhr exists but Uhr9 does not.
        QTest::newRow("unknown object left out")
            << at(7, 0, 0) << QDateTime() << QString() << QString() << QStringLiteral("Uhr, Uhr9")
            << QStringLiteral("Objekt \"Uhr9\" gibt es im Projekt nicht");
    }
    void refusesBadInput()
    {
        QFETCH(QDateTime, to);
        QFETCH(QDateTime, input);
        QFETCH(QString, object);
        QFETCH(QString, value);
        QFETCH(QString, leftOut);
        QFETCH(QString, message);
        ProbeRunWindow *w = open();
        QVERIFY(w);
        w->setPeriod(at(6, 0, 0), to);
        if (input.isValid())
            w->addInput(input, object, value);
        w->setLeftOut(leftOut);
        // start() returns false without a run: exactly one message, no rows, not running, and
        // Start enabled again.
        QVERIFY(!w->start());
        QCOMPARE(m_prompter->texts(), QStringList { message });
        QCOMPARE(w->results().rowCount(), 0);
        QVERIFY(!w->running());
        QVERIFY(button(*w, "StartBt")->isEnabled());
    }

    // A program that does not compile shows the error log as the compile command does and
    // runs nothing.
    void compileErrorShowsTheLog()
    {
        // The extra line names an object the house lacks, so compiling fails.
        ProbeRunWindow *w = open(QStringLiteral("Lampe9 einschalten"));
        QVERIFY(w);
        bool definitionOpened = false;
        // start() blocks while the modal object-definition dialog is open. This timer, owned by w,
        // checks every 10 ms for that dialog, notes that it opened and rejects it so that start()
        // can return.
        auto *timer = new QTimer(w);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, [&, timer] {
            auto *def = qobject_cast<TObjDefF *>(QApplication::activeModalWidget());
            if (!def || !def->isVisible())
                return;
            timer->stop();
            definitionOpened = true;
            def->reject();
        });
        timer->start();
        QVERIFY(!w->start());
        QVERIFY(definitionOpened);
        // The error log opens in the main window's message list, just as it does for the compile
        // command.
        TMsgListF *list = m_main->messageList();
        QVERIFY(list && list->isVisible());
        QVERIFY(list->findChild<QPlainTextEdit *>()->toPlainText().contains(
            QLatin1String("SYNTAX ERROR")));
        QCOMPARE(w->results().rowCount(), 0);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("SummaryLabel"))->text(),
            QStringLiteral("Der Ausführungscode konnte nicht erstellt werden."));
        list->close();
    }
};

QTEST_MAIN(TestProbeRunWindow)
#include "test_probe_run_window.moc"
