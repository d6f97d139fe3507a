// domovia-cli simulate, run as the user runs it, on projects the project writer wrote.

#include "core/files/project_writer.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/time/sun_times.h"
#include "house_project.h"
#include "test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

QStringList only(const QStringList &lines, const QString &object)
{
    QStringList out;
    for (const QString &l : lines)
        if (l.mid(20).startsWith(object + QStringLiteral(" = ")))
            out << l;
    return out;
}

} // namespace

class TestSimulateCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TSunData m_sun;

    static QString cli() { return QStringLiteral(DOMOVIA_PROGRAM_DIR "/domovia-cli"); }

    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    static Run run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        p.setProcessEnvironment(env);
        p.start(cli(), QStringList { QStringLiteral("simulate") } + args);
        Run r;
        if (!p.waitForFinished(60000))
            return r;
        r.exitCode = p.exitCode();
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return r;
    }

    // A house whose button toggles the lamp, whose hall light follows the sun, whose
    // presence simulation switches the lamp in the evening.
    bool writeHouse(const char *name, const QString &extraLine = QString())
    {
        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        house::build(p);
        p.SunData = m_sun;
        TPSObj *knopf = p.ObjList.find(QStringLiteral("Knopf"));
        knopf->ExecEvent = 1;
        knopf->AnwList = { house::manual(QStringLiteral("Lampe umschalten")) };
        if (!extraLine.isEmpty())
            knopf->AnwList << house::manual(extraLine);
        p.ObjList.find(QStringLiteral("Flurlicht"))->timeTable()
            = { QStringLiteral("an;Täglich;Sonnenuntergang;"),
                  QStringLiteral("aus;Täglich;23:30:00;") };
        p.AnwSimList << QStringLiteral("Täglich;19:00:00;21:00:00;Dimmer;60;00:05:00;01:00:00");
        return WriteProject(p, path(name), WriteMode::Direct) && prompter.texts().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY2(QFile::exists(cli()), "build domovia-cli first");
        QVERIFY(m_dir.isValid());
        // Far from the default position, so a sun time from anywhere else shows.
        m_sun.Longitude = 6.96;
        m_sun.Latitude = 50.94;
        m_sun.SunsetCorr = 15;
        QVERIFY(writeHouse("Haus.SPG"));
        QVERIFY(writeHouse("Fehler.SPG", QStringLiteral("Lampe9 einschalten")));
    }

    void printsChangesWithReasons()
    {
        const Run r
            = run({ path("Haus.SPG"), QStringLiteral("--from"), QStringLiteral("2026-06-20 18:00"),
                QStringLiteral("--to"), QStringLiteral("2026-06-21 00:00"), QStringLiteral("--set"),
                QStringLiteral("2026-06-20 18:30:00 Knopf="), QStringLiteral("--set"),
                QStringLiteral("2026-06-20 18:45:15 Lampe=aus"), QStringLiteral("--set"),
                QStringLiteral("2026-06-20 19:00:00 Knopf=") });
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors));
        const SunTimes sun = sunTimes(m_sun, QDate(2026, 6, 20), QTimeZone("Europe/Berlin"));
        QVERIFY(sun.sunset);
        QCOMPARE(only(r.lines, QStringLiteral("Flurlicht")),
            QStringList({ QStringLiteral("2026-06-20 %1 Flurlicht = an (Zeittabelle Flurlicht "
                                         "Zeile 1)")
                              .arg(sun.sunset->toString(QStringLiteral("HH:mm:ss"))),
                QStringLiteral("2026-06-20 23:30:00 Flurlicht = aus (Zeittabelle Flurlicht "
                               "Zeile 2)") }));
        QCOMPARE(only(r.lines, QStringLiteral("Lampe")),
            QStringList({ QStringLiteral("2026-06-20 18:30:00 Lampe = an (Programm Knopf Zeile 1, "
                                         "Eingabe)"),
                QStringLiteral("2026-06-20 18:45:15 Lampe = aus (Eingabe)"),
                QStringLiteral("2026-06-20 19:00:00 Lampe = an (Programm Knopf Zeile 1, "
                               "Eingabe)") }));
        // Lines come in time order.
        QStringList sorted = r.lines;
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const QString &a, const QString &b) { return a.left(19) < b.left(19); });
        QCOMPARE(r.lines, sorted);
    }

    // Left-out objects still run (the lamp follows the button) but print nothing; names
    // are found whatever their case.
    void leavesObjectsOut()
    {
        const QStringList args
            = { path("Haus.SPG"), QStringLiteral("--from"), QStringLiteral("2026-06-20 18:00"),
                  QStringLiteral("--to"), QStringLiteral("2026-06-21 00:00"),
                  QStringLiteral("--set"), QStringLiteral("2026-06-20 18:30:00 Knopf=") };
        const Run all = run(args);
        QCOMPARE(all.exitCode, 0);
        QVERIFY(only(all.lines, QStringLiteral("Uhr")).size() > 4000);
        const Run r = run(args
            + QStringList { QStringLiteral("--ohne"), QStringLiteral("uhr"),
                QStringLiteral("--ohne"), QStringLiteral("Flurlicht") });
        QCOMPARE(r.exitCode, 0);
        QStringList expected;
        for (const QString &l : all.lines)
            if (!l.mid(20).startsWith(QLatin1String("Uhr = "))
                && !l.mid(20).startsWith(QLatin1String("Flurlicht = ")))
                expected << l;
        QCOMPARE(r.lines, expected);
        QCOMPARE(only(r.lines, QStringLiteral("Lampe")).size(), 1);
    }

    void seedRepeatsTheDraw()
    {
        const QStringList args = { path("Haus.SPG"), QStringLiteral("--from"),
            QStringLiteral("2026-06-20 00:00"), QStringLiteral("--to"),
            QStringLiteral("2026-06-23 00:00"), QStringLiteral("--seed"), QStringLiteral("41") };
        const Run a = run(args);
        QCOMPARE(a.exitCode, 0);
        const QStringList dimmer = only(a.lines, QStringLiteral("Dimmer"));
        QCOMPARE(dimmer.size(), 6);
        QVERIFY(dimmer[0].contains(QStringLiteral("Dimmer = 60 (Anwesenheitssimulation Zeile 1)")));
        QCOMPARE(run(args).lines, a.lines);
        QStringList other = args;
        other.last() = QStringLiteral("42");
        QVERIFY(only(run(other).lines, QStringLiteral("Dimmer")) != dimmer);
    }

    // A thermostat whose time table sets the setpoint (last Monday's row caught up at the
    // start) drives its heating actuator through the project file, the compiler and the
    // engine; each switch says why.
    void heatingWithAProfile()
    {
        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        house::build(p);
        house::add(p, QStringLiteral("Heizstab"), QStringLiteral("Licht"));
        house::addThermostat(p, QStringLiteral("Bad"), QStringLiteral("Heizstab;2;;"))->timeTable()
            = { QStringLiteral("21,5;Montag;06:00:00;") };
        p.HeatProfiles = QStringLiteral("/;-0,3/-0,6;/;/;/;/;/;");
        QVERIFY(WriteProject(p, path("Heizung.SPG"), WriteMode::Direct));
        const Run r = run(
            { path("Heizung.SPG"), QStringLiteral("--from"), QStringLiteral("2026-01-12 05:00"),
                QStringLiteral("--to"), QStringLiteral("2026-01-12 08:00"), QStringLiteral("--set"),
                QStringLiteral("2026-01-12 05:50:00 Bad.Temperatur=20,1"), QStringLiteral("--set"),
                QStringLiteral("2026-01-12 06:30:00 Bad.Temperatur=21,3") });
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors));
        QCOMPARE(only(r.lines, QStringLiteral("Bad")) + only(r.lines, QStringLiteral("Heizstab")),
            QStringList({ QStringLiteral("2026-01-12 05:00:00 Bad = 21,5 (Zeittabelle nachgeholt: "
                                         "Bad Zeile 1 vom 05.01.2026 06:00)"),
                QStringLiteral("2026-01-12 05:50:00 Heizstab = an (Heizprofil 2: 20,1 °C ≤ 21,5 "
                               "- 0,6)"),
                QStringLiteral("2026-01-12 06:30:00 Heizstab = aus (Heizprofil 2: 21,3 °C ≥ 21,5 "
                               "- 0,3)") }));
    }

    void compileErrorPrintsTheLog()
    {
        const Run r = run(
            { path("Fehler.SPG"), QStringLiteral("--from"), QStringLiteral("2026-06-20 00:00"),
                QStringLiteral("--to"), QStringLiteral("2026-06-21 00:00") });
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.lines.join(u'\n').contains(QStringLiteral("Objektname nicht gefunden")),
            qPrintable(r.lines.join(u'\n')));
        QVERIFY(!r.lines.join(u'\n').contains(QStringLiteral(" = ")));
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad moment") << QStringList { QStringLiteral("--set"),
            QStringLiteral("2026-06-20 25:00:00 Lampe=an") }
                                    << QStringLiteral("Ungültige Eingabe bei --set");
        QTest::newRow("no such object") << QStringList {
            QStringLiteral("--set"), QStringLiteral("2026-06-20 12:00:00 Lampe9=an")
        } << QStringLiteral("Objekt \"Lampe9\" gibt es im Projekt nicht");
        QTest::newRow("no such state") << QStringList { QStringLiteral("--set"),
            QStringLiteral("2026-06-20 12:00:00 Lampe=offen") }
                                       << QStringLiteral("Lampe kennt den Zustand \"offen\" nicht");
        QTest::newRow("outside the period") << QStringList { QStringLiteral("--set"),
            QStringLiteral("2026-06-22 12:00:00 Lampe=an") }
                                            << QStringLiteral("außerhalb des Zeitraums");
        QTest::newRow("left out object unknown")
            << QStringList { QStringLiteral("--ohne"), QStringLiteral("Lampe9") }
            << QStringLiteral("Objekt \"Lampe9\" gibt es im Projekt nicht");
        QTest::newRow("bad seed") << QStringList { QStringLiteral("--seed"), QStringLiteral("x") }
                                  << QStringLiteral("Ungültiger Startwert bei --seed");
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, message);
        const Run r = run(QStringList { path("Haus.SPG"), QStringLiteral("--from"),
                              QStringLiteral("2026-06-20 00:00"), QStringLiteral("--to"),
                              QStringLiteral("2026-06-21 00:00") }
            + extra);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.errors.contains(message), qPrintable(r.errors));
        QVERIFY(r.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimulateCommand)
#include "test_simulate_command.moc"
