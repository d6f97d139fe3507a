// The engine on small houses compiled by the real compiler, run over hours or days of a
// virtual clock; the state changes are compared as the dry run prints them.

#include "core/engine/code_reader.h"
#include "core/engine/engine.h"
#include "core/engine/kept_values.h"
#include "core/engine/simulation.h"
#include "core/files/ansi_codec.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "core/model/prompter.h"
#include "core/time/sun_times.h"
#include "house_project.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace engine;

namespace {

// Every moment in these tests is local wall time in this zone, so the clock-change days below are
// those of Europe/Berlin, whatever zone the machine is set to.
const QTimeZone kBerlin("Europe/Berlin");

// Reads "yyyy-MM-dd HH:mm:ss" and then rebuilds the result from its date and time in kBerlin.
// fromString alone would read the text in the machine's local zone.
QDateTime at(const char *text)
{
    QDateTime t
        = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QDateTime(t.date(), t.time(), kBerlin);
}

// These coordinates must agree with the TSunData values 13.4 and 52.5 in sunRowsFollowTheSun and
// setpointCaughtUpAtStart_data. Those tests work out their expected sunsets with sunTimes, so any
// difference shows up as a different switching second.
QStringList sunSection()
{
    return { QStringLiteral("LE=13,4"), QStringLiteral("WI=52,5") };
}

// The project compiled and read back, as the engine gets it from a file.
std::optional<ExecutionProgram> build(Project &p)
{
    // hasSun is set so the compiled program carries the sun section. Without it, rows keyed to
    // "Sonnenuntergang" would have no location.
    CompilerSections sections;
    sections.hasSun = true;
    sections.sun = sunSection();
    const CompileOutput out = CompileProject(p, sections);
    // Only the first compile error is printed. Callers see only the nullopt and fail on
    // QVERIFY(code).
    if (!out.errors.isEmpty()) {
        qWarning().noquote() << ListingLine(out.errors.first());
        return std::nullopt;
    }
    // The code lines plus the end line are written as ANSI bytes with CRLF line ends, the form a
    // code file has on disk. This way every test also exercises ReadExecutionCode and not just the
    // compiler.
    QByteArray bytes;
    for (const QString &line : out.code + QStringList { CodeEndLine(out.code) })
        bytes += ansi::encode(line) + "\r\n";
    QString error;
    std::optional<ExecutionProgram> program = ReadExecutionCode(bytes, error);
    // A read failure prints the reader's message and still returns the empty optional, so the test
    // fails at its QVERIFY(code) with the reason in the log.
    if (!program)
        qWarning().noquote() << error;
    return program;
}

// Keeps the change lines of one object. The leading space and the trailing " = " in the key stop
// "Lampe" from matching lines of "Lampe9" or of any longer name that begins with it.
QStringList only(const QStringList &lines, const QString &object)
{
    QStringList out;
    const QString key = QLatin1Char(' ') + object + QStringLiteral(" = ");
    for (const QString &l : lines)
        if (l.mid(19).startsWith(key))
            out << l;
    return out;
}

// A change as "UTC moment object = value", so the clock changes' doubled and missing local
// hours cannot hide which instant something happened at.
QString utcLine(const ExecutionProgram &code, const StateChange &c)
{
    // The stamp plus "Z" is 20 characters and the name starts after one more space, at index 21.
    // summerTime relies on that offset when it filters with mid(21).
    return QStringLiteral("%1Z %2 = %3")
        .arg(c.at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            code.objects.at(c.object).name, c.value);
}

// Each source line is passed through house::manual before it becomes an AnwList entry, the same
// way for every program the tests set up.
QStringList program(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << house::manual(QString::fromUtf8(l));
    return out;
}

} // namespace

// Each slot builds a fresh Project with house(), edits its objects, compiles it with build() and
// then runs it through Simulate or through an Engine on a VirtualClock or RealClock. No project or
// engine is shared between slots.
class TestEngine : public QObject
{
    Q_OBJECT

    ScriptedPrompter m_prompter;

    // The prompter is set before house::build, so anything the project asks through its prompter
    // while the house is built goes to the scripted one.
    void house(Project &p)
    {
        p.setPrompter(&m_prompter);
        house::build(p);
    }

private Q_SLOTS:
    // Expected texts and inputs use German forms such as the decimal comma in "20,0 °C" and
    // "Bad.Temperatur=20,6". Pinning the locale keeps those from depending on the machine.
    void initTestCase() { testsupport::pinGermanLocale(); }

    // A button press runs the program on receipt; "einschalten für" switches back later;
    // the reason names the program line and the input.
    void eventsRunPrograms()
    {
        Project p;
        house(p);
        TPSObj *knopf = p.ObjList.find(QStringLiteral("Knopf"));
        knopf->ExecEvent = 1;
        knopf->AnwList = program({ "wenn Lampe eingeschaltet dann", "  Lampe ausschalten", "sonst",
            "  Lampe einschalten für 30 Sekunden", "endewenn" });
        TPSObj *lampe = p.ObjList.find(QStringLiteral("Lampe"));
        lampe->ExecEvent = 2;
        lampe->AnwList = program({ "Flurlicht gleich wie Lampe" });
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const auto press = [](const char *t) {
            return SimulatedInput { at(t), QStringLiteral("Knopf"), QString() };
        };
        // The run starts a minute before the first press. The last argument is the seed, which
        // presenceSimulation shows to steer random draws.
        const SimulationResult r
            = Simulate(*code, at("2026-03-07 07:59:00"), at("2026-03-07 09:00:00"),
                { press("2026-03-07 08:00:00"), press("2026-03-07 08:01:00"),
                    press("2026-03-07 08:01:10") },
                1);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(only(r.changes, QStringLiteral("Lampe")),
            QStringList({
                QStringLiteral("2026-03-07 08:00:00 Lampe = an (Programm Knopf Zeile 4, Eingabe)"),
                QStringLiteral("2026-03-07 08:00:30 Lampe = aus (Programm Knopf Zeile 4, Eingabe, "
                               "nach 30 s)"),
                QStringLiteral("2026-03-07 08:01:00 Lampe = an (Programm Knopf Zeile 4, Eingabe)"),
                QStringLiteral("2026-03-07 08:01:10 Lampe = aus (Programm Knopf Zeile 2, Eingabe)"),
            }));
        // The lamp's own program follows every change of it.
        QCOMPARE(only(r.changes, QStringLiteral("Flurlicht")).size(), 4);
        QCOMPARE(only(r.changes, QStringLiteral("Flurlicht")).first(),
            QStringLiteral("2026-03-07 08:00:00 Flurlicht = an (Programm Lampe Zeile 1, Änderung "
                           "von Lampe)"));
        // Nothing in this run produces a message, so any message at all fails the test.
        QVERIFY(r.messages.isEmpty());
    }

    // Arithmetic, text joining, local variables, conditions, waiting, "geschaltet", and a
    // division by zero that is reported and does not stop the engine.
    void expressionsAndWaiting()
    {
        Project p;
        house(p);
        TPSObj *nacht = p.ObjList.find(QStringLiteral("Nacht"));
        // x is a local number variable of Nacht, starting at 5.
        nacht->VarList << QStringLiteral("x;Zahl;5;");
        // Trace at 22:00: x = 5 * 2 + 1 = 11, Zaehler = (11 + 1) / 4 = 3, and Anzeige becomes
        // "Wert: 3 um 22:00:00". 2026-03-07 is a Saturday, so only "zwischen 2 und 4" makes the
        // condition true and Rollo goes down. After the 10-minute wait, Rollo has switched but
        // Lampe has not, so Dimmer goes on and Tuer stays. Finally x / (3 - 3) divides by zero.
        nacht->AnwList = program({ "x:=x * 2 + 1", "Zaehler:=(x + 1) / 4",
            "Anzeige:=\"Wert: \" + Zaehler + \" um \" + UHRZEIT",
            "wenn Tag ist \"Sonntag\" oder Zaehler zwischen 2 und 4 dann", "  Rollo runterfahren",
            "endewenn", "warte 10 Minuten", "wenn geschaltet(Rollo) dann", "  Dimmer einschalten",
            "endewenn", "wenn geschaltet(Lampe) dann", "  Tuer öffnen", "endewenn",
            "AnzeigeSA:=x / (Zaehler - 3)" });
        // The macro time starts Nacht every day at 22:00. The reasons therefore end in "Makrozeit
        // Zeile 1".
        p.MakroTimeList << QStringLiteral("Täglich;22:00:00;Nacht");
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const SimulationResult r
            = Simulate(*code, at("2026-03-07 21:00:00"), at("2026-03-07 23:00:00"), {}, 1);
        QStringList mine;
        // Uhr lines are dropped so that the comparison holds only what Nacht changed.
        for (const QString &l : r.changes)
            if (!l.contains(QStringLiteral(" Uhr = ")))
                mine << l;
        // Every expected line shares this tail, because each change comes from the same macro-time
        // start.
        const QString why = QStringLiteral(", Makrozeit Zeile 1)");
        QCOMPARE(mine,
            QStringList({ QStringLiteral("2026-03-07 22:00:00 Zaehler = 3 (Programm Nacht Zeile 2")
                    + why,
                QStringLiteral("2026-03-07 22:00:00 Anzeige = Wert: 3 um 22:00:00 (Programm Nacht "
                               "Zeile 3")
                    + why,
                QStringLiteral("2026-03-07 22:00:00 Rollo = unten (Programm Nacht Zeile 5") + why,
                QStringLiteral("2026-03-07 22:10:00 Dimmer = 100 (Programm Nacht Zeile 9") + why,
                QStringLiteral("2026-03-07 22:10:00 AnzeigeSA = 0 (Programm Nacht Zeile 14")
                    + why }));
        // The division by zero gives exactly one message at 22:10, yet AnzeigeSA still gets a
        // change to 0 and the run goes on to its end without an error.
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages[0].startsWith(QStringLiteral("2026-03-07 22:10:00 Division durch 0")),
            qPrintable(r.messages[0]));
    }

    // A text of several lines stays on its one line of the list, readable.
    void multiLineTextOnOneLine()
    {
        Project p;
        house(p);
        TPSObj *nacht = p.ObjList.find(QStringLiteral("Nacht"));
        // The literal holds a \a and a \t between words and a UTF-8 "ü". The expected line shows
        // them as " / " and a space, so the change stays on one printed line.
        nacht->AnwList = program({ "Anzeige:=\"Gute Nacht\aAlle T\xc3\xbcren\tzu\"" });
        p.MakroTimeList << QStringLiteral("Täglich;22:00:00;Nacht");
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const SimulationResult r
            = Simulate(*code, at("2026-03-07 21:00:00"), at("2026-03-07 23:00:00"), {}, 1);
        QVERIFY(r.changes.contains(QStringLiteral("2026-03-07 22:00:00 Anzeige = Gute Nacht / Alle "
                                                  "Türen zu (Programm Nacht Zeile 1, Makrozeit "
                                                  "Zeile 1)")));
    }

    // Time tables by weekday with a duration, by the sun, and on the days the clock changes:
    // a time the spring change skips fires once when the clock jumps, the autumn's twice
    // shown time once.
    void timeTables_data()
    {
        // Each row gives a time-table line for Lampe, the window to simulate and the exact Lampe
        // change lines expected.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // 2026-03-06 is a Friday and 2026-03-09 a Monday. The weekend between has no runs, and
        // each run ends after the 10-minute duration with the reason "Dauer abgelaufen".
        QTest::newRow("weekdays with duration")
            << QStringLiteral("an;Montag-Freitag;06:30:00;00:10:00")
            << QStringLiteral("2026-03-06 00:00:00") << QStringLiteral("2026-03-09 23:59:59")
            << QStringList { QStringLiteral(
                                 "2026-03-06 06:30:00 Lampe = an (Zeittabelle Lampe Zeile 1)"),
                   QStringLiteral(
                       "2026-03-06 06:40:00 Lampe = aus (Zeittabelle Lampe Zeile 1, Dauer "
                       "abgelaufen)"),
                   QStringLiteral("2026-03-09 06:30:00 Lampe = an (Zeittabelle Lampe Zeile 1)"),
                   QStringLiteral(
                       "2026-03-09 06:40:00 Lampe = aus (Zeittabelle Lampe Zeile 1, Dauer "
                       "abgelaufen)") };
        // 2026-03-29 is the spring change day. 02:30 does not exist, so the entry fires when the
        // clock jumps to 03:00, and the 10 minutes run to 03:10. The window from noon to noon
        // holds only that day's run.
        QTest::newRow("spring change")
            << QStringLiteral("an;Täglich;02:30:00;00:10:00")
            << QStringLiteral("2026-03-28 12:00:00") << QStringLiteral("2026-03-29 12:00:00")
            << QStringList { QStringLiteral("2026-03-29 03:00:00 Lampe = an "
                                            "(Zeittabelle Lampe Zeile 1)"),
                   QStringLiteral("2026-03-29 03:10:00 Lampe = aus "
                                  "(Zeittabelle Lampe Zeile 1, Dauer "
                                  "abgelaufen)") };
        // On 2026-10-25 the shown time 02:30 happens twice, yet only one on/off pair appears.
        QTest::newRow("autumn change")
            << QStringLiteral("an;Täglich;02:30:00;00:10:00")
            << QStringLiteral("2026-10-24 12:00:00") << QStringLiteral("2026-10-25 12:00:00")
            << QStringList { QStringLiteral("2026-10-25 02:30:00 Lampe = an "
                                            "(Zeittabelle Lampe Zeile 1)"),
                   QStringLiteral("2026-10-25 02:40:00 Lampe = aus "
                                  "(Zeittabelle Lampe Zeile 1, Dauer "
                                  "abgelaufen)") };
    }

    void timeTables()
    {
        QFETCH(QString, row);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        Project p;
        house(p);
        // The assignment replaces Lampe's whole time table with this one row.
        p.ObjList.find(QStringLiteral("Lampe"))->timeTable() = { row };
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const SimulationResult r = Simulate(
            *code, at(from.toLatin1().constData()), at(to.toLatin1().constData()), {}, 1);
        QCOMPARE(only(r.changes, QStringLiteral("Lampe")), expected);
    }

    // Both days between noon on 20 June and midnight on 22 June should give a switch-on at sunset
    // and a switch-off at 23:00.
    void sunRowsFollowTheSun()
    {
        Project p;
        house(p);
        // The duration field is empty in both rows, so nothing switches back on its own. Row 2
        // does the switch-off.
        p.ObjList.find(QStringLiteral("Lampe"))->timeTable()
            = { QStringLiteral("an;Täglich;Sonnenuntergang;"),
                  QStringLiteral("aus;Täglich;23:00:00;") };
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const SimulationResult r
            = Simulate(*code, at("2026-06-20 12:00:00"), at("2026-06-22 00:00:00"), {}, 1);
        // The same coordinates as sunSection, so sunTimes gives the very second the engine should
        // use for each day's row 1.
        TSunData sun;
        sun.Longitude = 13.4;
        sun.Latitude = 52.5;
        QStringList expected;
        for (const QDate d : { QDate(2026, 6, 20), QDate(2026, 6, 21) }) {
            const SunTimes t = sunTimes(sun, d, kBerlin);
            // sunTimes returns an optional sunset. At this latitude in June there is one, and the
            // test stops if not.
            QVERIFY(t.sunset);
            expected << d.toString(QStringLiteral("yyyy-MM-dd "))
                    + t.sunset->toString(QStringLiteral("HH:mm:ss"))
                    + QStringLiteral(" Lampe = an (Zeittabelle Lampe Zeile 1)")
                     << d.toString(QStringLiteral("yyyy-MM-dd "))
                    + QStringLiteral("23:00:00 Lampe = aus (Zeittabelle Lampe Zeile 2)");
        }
        QCOMPARE(only(r.changes, QStringLiteral("Lampe")), expected);
    }

    // On the days the clock changes (Europe/Berlin): an entry at 02:30 fires once at 03:00
    // on the spring day, once at the first 02:30 on the autumn day, at 02:30 on the days
    // around; time tables and macro times alike. An hourly interval keeps an hour between
    // its runs, so the autumn day has two runs at 02:00.
    void summerTime_data()
    {
        // "what" picks the setup in summerTime: "table" for a Lampe time-table row, "macro" for
        // Nacht started by a macro time, and any other value for an interval on Zaehler.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // Each moment is in UTC. 03-28 01:30Z is 02:30 CET, 03-29 01:00Z is 03:00 CEST just after
        // the jump, and 03-30 00:30Z is 02:30 CEST.
        const QStringList spring = { QStringLiteral("2026-03-28 01:30:00Z"),
            QStringLiteral("2026-03-29 01:00:00Z"), QStringLiteral("2026-03-30 00:30:00Z") };
        // 10-24 00:30Z is 02:30 CEST, 10-25 00:30Z is the first 02:30 (still CEST), and 10-26
        // 01:30Z is 02:30 CET.
        const QStringList autumn = { QStringLiteral("2026-10-24 00:30:00Z"),
            QStringLiteral("2026-10-25 00:30:00Z"), QStringLiteral("2026-10-26 01:30:00Z") };
        // Lampe rows expect "Lampe = an" at each moment. Counting rows expect "Zaehler = 1", "=
        // 2", and so on, because each run adds one. In that case "what" is never read, which is
        // why nullptr can be passed.
        const auto lines = [](const QStringList &moments, const char *what, bool counting) {
            QStringList out;
            for (qsizetype i = 0; i < moments.size(); ++i)
                out << QStringLiteral("%1 %2").arg(moments[i],
                    counting ? QStringLiteral("Zaehler = %1").arg(i + 1)
                             : QString::fromLatin1(what));
            return out;
        };
        // Both days get a time-table row and a macro-time row. Each window starts at noon two days
        // before the change day and ends at noon the day after.
        for (const auto &[name, moments, from, to] :
            { std::tuple { "spring", spring, "2026-03-27 12:00:00", "2026-03-30 12:00:00" },
                std::tuple { "autumn", autumn, "2026-10-23 12:00:00", "2026-10-26 12:00:00" } }) {
            QTest::addRow("%s, time table", name)
                << QStringLiteral("table") << QString::fromLatin1(from) << QString::fromLatin1(to)
                << lines(moments, "Lampe = an", false);
            QTest::addRow("%s, macro time", name)
                << QStringLiteral("macro") << QString::fromLatin1(from) << QString::fromLatin1(to)
                << lines(moments, nullptr, true);
        }
        // Starting at 00:00:30 local (23:00:30Z), runs fall on each full UTC hour up to 06:00
        // local (04:00Z). 00:00Z is 01:00 CET and 01:00Z is already 03:00 CEST, so there are five
        // runs and no local 02:00.
        QTest::newRow("spring, every hour")
            << QStringLiteral("hourly") << QStringLiteral("2026-03-29 00:00:30")
            << QStringLiteral("2026-03-29 06:00:00")
            << lines(
                   { QStringLiteral("2026-03-29 00:00:00Z"), QStringLiteral("2026-03-29 01:00:00Z"),
                       QStringLiteral("2026-03-29 02:00:00Z"),
                       QStringLiteral("2026-03-29 03:00:00Z"),
                       QStringLiteral("2026-03-29 04:00:00Z") },
                   nullptr, true);
        // From 00:00:30 CEST (22:00:30Z) to 06:00 CET (05:00Z), the full hours 23:00Z to 05:00Z
        // give seven runs. 00:00Z and 01:00Z are both shown as 02:00.
        QTest::newRow("autumn, every hour")
            << QStringLiteral("hourly") << QStringLiteral("2026-10-25 00:00:30")
            << QStringLiteral("2026-10-25 06:00:00")
            << lines(
                   { QStringLiteral("2026-10-24 23:00:00Z"), QStringLiteral("2026-10-25 00:00:00Z"),
                       QStringLiteral("2026-10-25 01:00:00Z"),
                       QStringLiteral("2026-10-25 02:00:00Z"),
                       QStringLiteral("2026-10-25 03:00:00Z"),
                       QStringLiteral("2026-10-25 04:00:00Z"),
                       QStringLiteral("2026-10-25 05:00:00Z") },
                   nullptr, true);
    }

    void summerTime()
    {
        QFETCH(QString, what);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        Project p;
        house(p);
        // Uhr's ExecTime is set to 0 here, as in the other tests that watch raw changes, rather
        // than filtering Uhr lines out as expressionsAndWaiting does.
        p.ObjList.find(QStringLiteral("Uhr"))->ExecTime = 0;
        if (what == QLatin1String("table")) {
            p.ObjList.find(QStringLiteral("Lampe"))->timeTable()
                = { QStringLiteral("an;Täglich;02:30:00;00:10:00") };
        } else if (what == QLatin1String("macro")) {
            p.ObjList.find(QStringLiteral("Nacht"))->AnwList = program({ "Zaehler:=Zaehler + 1" });
            p.MakroTimeList << QStringLiteral("Täglich;02:30:00;Nacht");
        } else {
            TPSObj *zaehler = p.ObjList.find(QStringLiteral("Zaehler"));
            // 4096 is the ExecTime the "every hour" rows expect to run Zaehler hourly.
            // intervals_data pairs 256 with a minute and 16384 with a day.
            zaehler->ExecTime = 4096;
            zaehler->AnwList = program({ "Zaehler:=Zaehler + 1" });
        }
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        // The Engine is driven directly on a VirtualClock rather than through Simulate, so the
        // callback sees each StateChange with its real instant and can print it in UTC.
        VirtualClock clock(at(from.toLatin1().constData()));
        Engine e(*code, clock, 1);
        QStringList seen;
        const QString object = what == QLatin1String("table") ? QStringLiteral("Lampe = an")
                                                              : QStringLiteral("Zaehler = ");
        e.onChange = [&](const StateChange &c) {
            const QString line = utcLine(*code, c);
            // utcLine puts the name at index 21. For a Lampe row, the "Lampe = an" filter keeps
            // the switch-ons and drops the ends of the durations.
            if (line.mid(21).startsWith(object))
                seen << line;
        };
        // start() must come before runUntil, so that the engine's first entries are planned when
        // the clock begins to move.
        e.start();
        clock.runUntil(at(to.toLatin1().constData()));
        QCOMPARE(seen, expected);
    }

    // The running engine plans the same on the system clock: set just before the spring
    // change it switches at 03:00 and its duration runs out a second later; on the autumn
    // day the second 02:30 passes without a switch.
    void realClockAcrossTheChange()
    {
        Project p;
        house(p);
        p.ObjList.find(QStringLiteral("Uhr"))->ExecTime = 0;
        p.ObjList.find(QStringLiteral("Lampe"))->timeTable()
            = { QStringLiteral("an;Täglich;02:30:00;00:00:01") };
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        // Each start is 0.4 s before the change-day entry. 00:59:59.6Z is 01:59:59.6 CET, just
        // before the jump to 03:00. 00:29:59.6Z is 02:29:59.6 CEST, just before the first 02:30.
        for (const char *before : { "2026-03-29T00:59:59.600Z", "2026-10-25T00:29:59.600Z" }) {
            const qint64 base
                = QDateTime::fromString(QString::fromLatin1(before), Qt::ISODateWithMs)
                      .toMSecsSinceEpoch();
            // The offset lives behind a shared pointer so the test can still move the wall clock
            // after the source has been copied into RealClock.
            auto offset = std::make_shared<std::atomic<qint64>>(0);
            QElapsedTimer real;
            real.start();
            RealClock::Source source;
            // Wall time is the chosen base plus the real time elapsed since start plus the offset,
            // so the clock runs at real speed and can be pushed forward by hand.
            source.wallMs = [base, offset, real] { return base + real.elapsed() + *offset; };
            source.zone = kBerlin;
            source.longestWaitMs = 50;
            RealClock clock(source);
            Engine e(*code, clock, 1);
            QStringList seen;
            e.onChange = [&](const StateChange &c) {
                // Each line shows local HH:mm:ss, then the UTC date and hour:minute (the first 16
                // characters of utcLine), then the value. An example is "03:00:00 2026-03-29 01:00
                // an".
                seen << c.at.toString(QStringLiteral("HH:mm:ss ")) + utcLine(*code, c).left(16)
                        + QLatin1Char(' ') + c.value;
            };
            e.start();
            // QTRY_COMPARE keeps the event loop running until both the switch-on and the
            // switch-off one second later have arrived, or its timeout passes.
            QTRY_COMPARE(seen.size(), 2);
            const QString day = QString::fromLatin1(before).left(10);
            const QString local = day.endsWith(QLatin1String("29")) ? QStringLiteral("03:00")
                                                                    : QStringLiteral("02:30");
            const QString utc = day.endsWith(QLatin1String("29")) ? QStringLiteral("01:00")
                                                                  : QStringLiteral("00:30");
            QCOMPARE(seen,
                QStringList({ QStringLiteral("%1:00 %2 %3 an").arg(local, day, utc),
                    QStringLiteral("%1:01 %2 %3 aus").arg(local, day, utc) }));
            // An hour on: the autumn's second 02:30, or 04:00 in spring.
            *offset += 3600 * 1000 - 1500;
            // The half-second wait lets the clock cross that moment, and the size staying at 2
            // shows nothing switched.
            QTest::qWait(500);
            QCOMPARE(seen.size(), 2);
        }
    }

    // Intervals run on their full period from midnight on; the dialog's old value 3 means
    // four times a second.
    void intervals_data()
    {
        QTest::addColumn<int>("execTime");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("moments");
        // Runs fall on full minutes counted from midnight. Starting at 12:00:30 gives 12:01, 12:02
        // and 12:03, not 12:01:30, and the end moment 12:03:00 is included.
        QTest::newRow("every minute")
            << 256 << QStringLiteral("2026-03-02 12:00:30") << QStringLiteral("2026-03-02 12:03:00")
            << QStringList { QStringLiteral("12:01:00"), QStringLiteral("12:02:00"),
                   QStringLiteral("12:03:00") };
        // Four runs within the one second from 12:00:00. The shared prefix "12:00:0" checks only
        // that they fall within 12:00:00 to 12:00:09.
        QTest::newRow("four times a second, old value")
            << 3 << QStringLiteral("2026-03-02 12:00:00") << QStringLiteral("2026-03-02 12:00:01")
            << QStringList(4, QStringLiteral("12:00:0"));
        // Two days from noon cross two midnights, 03-03 and 03-04, with one run at 00:00:00 on
        // each.
        QTest::newRow("day change")
            << 16384 << QStringLiteral("2026-03-02 12:00:00")
            << QStringLiteral("2026-03-04 12:00:00")
            << QStringList { QStringLiteral("00:00:00"), QStringLiteral("00:00:00") };
    }

    void intervals()
    {
        QFETCH(int, execTime);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, moments);
        Project p;
        house(p);
        p.ObjList.find(QStringLiteral("Uhr"))->ExecTime = 0;
        TPSObj *zaehler = p.ObjList.find(QStringLiteral("Zaehler"));
        // The column is an int so QTest can carry it. ExecTime takes it as quint16.
        zaehler->ExecTime = quint16(execTime);
        zaehler->AnwList = program({ "Zaehler:=Zaehler + 1" });
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const QStringList lines = only(
            Simulate(*code, at(from.toLatin1().constData()), at(to.toLatin1().constData()), {}, 1)
                .changes,
            QStringLiteral("Zaehler"));
        QCOMPARE(lines.size(), moments.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].mid(11).startsWith(moments[i]), qPrintable(lines[i]));
            QVERIFY(lines[i].contains(
                QStringLiteral("Zaehler = %1 (Programm Zaehler Zeile 1, ").arg(i + 1)));
        }
    }

    // The presence simulation switches inside its window for a drawn time, the same draw
    // for the same seed, and only while its switch is on.
    void presenceSimulation()
    {
        Project p;
        house(p);
        // The input below names Anwesenheitssimulation, and Simulate refuses inputs that name no
        // object, as faultsAndBadInputs shows.
        p.EnsurePresenceSwitch();
        // The checks below read this row as a 20:00 to 22:00 window for Lampe going on, with a
        // duration drawn between 10 and 30 minutes.
        p.AnwSimList << QStringLiteral("Täglich;20:00:00;22:00:00;Lampe;an;00:10:00;00:30:00");
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const QDateTime from = at("2026-03-02 12:00:00"), to = at("2026-03-05 12:00:00");
        // The switch is set to "an" one minute into the run, well before the first evening window.
        const QList<SimulatedInput> on = { { from.addSecs(60),
            QStringLiteral("Anwesenheitssimulation"), QStringLiteral("an") } };
        // Two runs with seed 7 must give the same lines, and a run with seed 8 must differ, so the
        // draw depends only on the seed.
        const QStringList a
            = only(Simulate(*code, from, to, on, 7).changes, QStringLiteral("Lampe"));
        QCOMPARE(a, only(Simulate(*code, from, to, on, 7).changes, QStringLiteral("Lampe")));
        QVERIFY(a != only(Simulate(*code, from, to, on, 8).changes, QStringLiteral("Lampe")));
        // Three days from noon on 03-02 cover the evenings of 2, 3 and 4 March. That gives three
        // on/off pairs, six lines.
        QCOMPARE(a.size(), 6);
        for (qsizetype i = 0; i < a.size(); i += 2) {
            // left(19) takes the local stamp back to a QDateTime, so the window and the duration
            // can be checked as times.
            const QDateTime onAt = at(a[i].left(19).toLatin1().constData());
            const QDateTime offAt = at(a[i + 1].left(19).toLatin1().constData());
            QVERIFY2(onAt.time() >= QTime(20, 0) && onAt.time() <= QTime(22, 0), qPrintable(a[i]));
            QVERIFY(a[i].endsWith(QStringLiteral("Lampe = an (Anwesenheitssimulation Zeile 1)")));
            QVERIFY(a[i + 1].endsWith(
                QStringLiteral("Lampe = aus (Anwesenheitssimulation Zeile 1, Dauer abgelaufen)")));
            QVERIFY(onAt.secsTo(offAt) >= 600 && onAt.secsTo(offAt) <= 1800);
        }
        // Without the input the switch never goes on, and Lampe does not change at all.
        QVERIFY(only(Simulate(*code, from, to, {}, 7).changes, QStringLiteral("Lampe")).isEmpty());
    }

    // A text that doubles four times a second would take all memory within seconds: it stops
    // growing at the limit, with one message, and the engine runs on. A kept value of that
    // size from an earlier run is not taken back.
    void runawayTextIsCut()
    {
        Project p;
        house(p);
        p.ObjList.find(QStringLiteral("Uhr"))->ExecTime = 0;
        TPSObj *anzeige = p.ObjList.find(QStringLiteral("Anzeige"));
        // ExecTime 3 is the value that intervals_data shows running four times a second.
        anzeige->ExecTime = 3;
        // Each run makes the length 2L + 2, so the text roughly doubles four times a second. A
        // 15-second run gives about 60 runs, far past the limit.
        anzeige->AnwList = program({ "Anzeige:=Anzeige + \"ab\" + Anzeige" });
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const QDateTime from = at("2026-03-02 12:00:00");
        const SimulationResult r = Simulate(*code, from, from.addSecs(15), {}, 1);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Only one message appears, although every later run also hits the limit.
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages[0].contains(QStringLiteral("Text länger als 65536 Zeichen, gekürzt")),
            qPrintable(r.messages[0]));
        const QStringList lines = only(r.changes, QStringLiteral("Anzeige"));
        QVERIFY(lines.size() >= 16);
        // The prefix is the stamp and name up to and including " = ". The value's length is then
        // the distance from there to " (Programm", and it must equal kMaxTextLength exactly.
        const QString prefix = lines.last().left(lines.last().indexOf(QStringLiteral(" = ")) + 3);
        QCOMPARE(
            lines.last().indexOf(QStringLiteral(" (Programm")) - prefix.size(), kMaxTextLength);

        // The temporary directory is removed when it goes out of scope.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Haus.ZST"));
        QString error;
        // One value longer than kMaxTextLength by one character and one ordinary value are
        // written, the way an earlier run would keep them.
        QVERIFY(WriteKeptValues(file,
            { { QStringLiteral("Anzeige"), QString(kMaxTextLength + 1, u'x') },
                { QStringLiteral("Zaehler"), QStringLiteral("7") } },
            error));
        // Reading back drops only the overlong Anzeige. Zaehler still comes through, and the error
        // text ends with the dropped object's name.
        const QHash<QString, QString> kept = ReadKeptValues(file, error);
        QCOMPARE(
            kept, (QHash<QString, QString> { { QStringLiteral("Zaehler"), QStringLiteral("7") } }));
        QVERIFY2(
            error.contains(QStringLiteral("zu lang")) && error.endsWith(QStringLiteral("Anzeige")),
            qPrintable(error));
    }

    // Programs that set each other off in the same moment end with a message, not a hang;
    // an input naming no object or an impossible state is refused before the run.
    void faultsAndBadInputs()
    {
        Project p;
        house(p);
        // Each lamp's program toggles the other when it changes, so one change sets off an endless
        // chain within the same moment.
        TPSObj *lampe = p.ObjList.find(QStringLiteral("Lampe"));
        lampe->ExecEvent = 2;
        lampe->AnwList = program({ "Flurlicht umschalten" });
        TPSObj *flur = p.ObjList.find(QStringLiteral("Flurlicht"));
        flur->ExecEvent = 2;
        flur->AnwList = program({ "Lampe umschalten" });
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const QDateTime from = at("2026-03-02 12:00:00");
        // The input at from + 1 s starts the chain. The engine must end it with a single "Zu viele
        // Programmläufe" message and not hang.
        const SimulationResult r = Simulate(*code, from, from.addSecs(10),
            { { from.addSecs(1), QStringLiteral("Lampe"), QStringLiteral("an") } }, 1);
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages[0].contains(QStringLiteral("Zu viele Programmläufe")),
            qPrintable(r.messages[0]));

        // A zero-length run (from equal to from) is enough here, because inputs are checked before
        // anything runs and .error carries the refusal.
        QCOMPARE(Simulate(*code, from, from,
                     { { from, QStringLiteral("Lampe9"), QStringLiteral("an") } }, 1)
                     .error,
            QStringLiteral("Objekt \"Lampe9\" gibt es im Projekt nicht"));
        // A state the object does not know is refused, and the message lists the states it does
        // know.
        QCOMPARE(Simulate(*code, from, from,
                     { { from, QStringLiteral("Lampe"), QStringLiteral("offen") } }, 1)
                     .error,
            QStringLiteral("Lampe kennt den Zustand \"offen\" nicht (möglich: aus, an)"));
        // Temp takes numbers, so a word is refused.
        QCOMPARE(Simulate(*code, from, from,
                     { { from, QStringLiteral("Temp"), QStringLiteral("warm") } }, 1)
                     .error,
            QStringLiteral("Temp erwartet eine Zahl, nicht \"warm\""));
    }

    // Heating and cooling on a Monday: inputs are "HH:MM:SS OBJEKT=WERT", the thermostat
    // "Bad" takes its setpoint as its value and its reading as "Bad.Temperatur". Profiles:
    // 1 AUS +0,2 EIN -0,3 (cooling), 2 AUS -0,3 EIN -0,6, 3 with EIN above AUS.
    void heating_data()
    {
        // actuators is the thermostat's column text "heater;profile;cooler;profile", where empty
        // parts mean none. inputs are timed lines parsed in heating().
        QTest::addColumn<QString>("actuators");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected"); // changes of Heizstab and Klima
        // Profile 2 with setpoint 21 switches on at ≤ 20,4 and off at ≥ 20,7. 20,6 keeps it on,
        // 20,5 keeps it off, and 20,4 switches it on again. The new setpoint of 20 at 07:00 moves
        // the off point to 19,7, so the last reading of 20,4 switches it off.
        QTest::newRow("heating up, falling, dead band")
            << QStringLiteral("Heizstab;2;;")
            << QStringList { "06:00:00 Bad=21", "06:01:00 Bad.Temperatur=20",
                   "06:10:00 Bad.Temperatur=20,6", "06:20:00 Bad.Temperatur=20,7",
                   "06:30:00 Bad.Temperatur=20,5", "06:40:00 Bad.Temperatur=20,4",
                   "07:00:00 Bad=20" }
            << QStringList { "06:01:00 Heizstab = an (Heizprofil 2: 20,0 °C ≤ 21,0 - 0,6)",
                   "06:20:00 Heizstab = aus (Heizprofil 2: 20,7 °C ≥ 21,0 - 0,3)",
                   "06:40:00 Heizstab = an (Heizprofil 2: 20,4 °C ≤ 21,0 - 0,6)",
                   "07:00:00 Heizstab = aus (Heizprofil 2: 20,4 °C ≥ 20,0 - 0,3)" };
        // Setpoints alone switch nothing. The first reading, 21 against 22 - 0,6, switches on, and
        // 60 minutes without a further reading switch off.
        QTest::newRow("no reading yet, then one")
            << QStringLiteral("Heizstab;2;;")
            << QStringList { "06:00:00 Bad=21", "07:00:00 Bad=22", "08:00:00 Bad.Temperatur=21" }
            << QStringList { "08:00:00 Heizstab = an (Heizprofil 2: 21,0 °C ≤ 22,0 - 0,6)",
                   "09:00:00 Heizstab = aus (Heizprofil 2: keine Messung seit 60 min)" };
        // A setpoint of 0 counts as no setpoint and switches the heater off.
        QTest::newRow("setpoint withdrawn")
            << QStringLiteral("Heizstab;2;;")
            << QStringList { "06:00:00 Bad.Temperatur=20", "06:05:00 Bad=21", "06:10:00 Bad=0" }
            << QStringList { "06:05:00 Heizstab = an (Heizprofil 2: 20,0 °C ≤ 21,0 - 0,6)",
                   "06:10:00 Heizstab = aus (Heizprofil 2: kein Sollwert)" };
        // The cooling signs flip: on at ≥ 24,0 + 0,3 and off at ≤ 24,0 - 0,2. 24,2 and 23,9 fall
        // in the band and change nothing.
        QTest::newRow("cooling") << QStringLiteral(";;Klima;1")
                                 << QStringList { "12:00:00 Bad=24", "12:01:00 Bad.Temperatur=24,2",
                                        "12:10:00 Bad.Temperatur=24,3",
                                        "12:20:00 Bad.Temperatur=23,9",
                                        "12:30:00 Bad.Temperatur=23,8" }
                                 << QStringList {
                                        "12:10:00 Klima = an (Kühlprofil 1: 24,3 °C ≥ 24,0 + 0,3)",
                                        "12:30:00 Klima = aus (Kühlprofil 1: 23,8 °C ≤ 24,0 - 0,2)"
                                    };
        // At 12:30 the one reading of 21,5 switches the heater off (≥ 20,7) and the cooler on (≥
        // 21,3). Both appear at the same moment.
        QTest::newRow("heating and cooling of one room")
            << QStringLiteral("Heizstab;2;Klima;1")
            << QStringList { "12:00:00 Bad=21", "12:01:00 Bad.Temperatur=20",
                   "12:30:00 Bad.Temperatur=21,5" }
            << QStringList { "12:01:00 Heizstab = an (Heizprofil 2: 20,0 °C ≤ 21,0 - 0,6)",
                   "12:30:00 Heizstab = aus (Heizprofil 2: 21,5 °C ≥ 21,0 - 0,3)",
                   "12:30:00 Klima = an (Kühlprofil 1: 21,5 °C ≥ 21,0 + 0,3)",
                   "13:30:00 Klima = aus (Kühlprofil 1: keine Messung seit 60 min)" };
        // With the main switch off, the 06:40 reading of 19 switches nothing. When the switch
        // comes back on at 07:00, that reading switches the heater on, and silence is counted from
        // 06:40, so it goes off at 07:40.
        QTest::newRow("main switch off and on again")
            << QStringLiteral("Heizstab;2;;")
            << QStringList { "06:00:00 HauptHeizen=an", "06:00:00 Bad=21",
                   "06:01:00 Bad.Temperatur=20", "06:30:00 HauptHeizen=aus",
                   "06:40:00 Bad.Temperatur=19", "07:00:00 HauptHeizen=an" }
            << QStringList { "06:01:00 Heizstab = an (Heizprofil 2: 20,0 °C ≤ 21,0 - 0,6)",
                   "06:30:00 Heizstab = aus (Hauptschalter Heizen aus)",
                   "07:00:00 Heizstab = an (Heizprofil 2: 19,0 °C ≤ 21,0 - 0,6)",
                   "07:40:00 Heizstab = aus (Heizprofil 2: keine Messung seit 60 min)" };
        // HauptHeizen gets no input in this row, and no change of the heater is expected.
        QTest::newRow("main switch off from the start")
            << QStringLiteral("Heizstab;2;;")
            << QStringList { "06:00:00 Bad=21", "06:01:00 Bad.Temperatur=20" } << QStringList {};
        // EIN +0,5 above AUS +0,2 would switch on again at every reading from 21,2 up to
        // 21,5: the engine switches on at AUS - 0,2 instead.
        QTest::newRow("profile without a band")
            << QStringLiteral("Heizstab;3;;")
            << QStringList { "06:00:00 Bad=21", "06:01:00 Bad.Temperatur=21",
                   "06:10:00 Bad.Temperatur=21,2", "06:20:00 Bad.Temperatur=21,2",
                   "06:30:00 Bad.Temperatur=21,1", "06:40:00 Bad.Temperatur=21" }
            << QStringList { "06:01:00 Heizstab = an (Heizprofil 3: 21,0 °C ≤ 21,0 + 0,0)",
                   "06:10:00 Heizstab = aus (Heizprofil 3: 21,2 °C ≥ 21,0 + 0,2)",
                   "06:40:00 Heizstab = an (Heizprofil 3: 21,0 °C ≤ 21,0 + 0,0)",
                   "07:40:00 Heizstab = aus (Heizprofil 3: keine Messung seit 60 min)" };
        // A thermometer gone silent for an hour: the heater goes off and stays off, even
        // for a new setpoint, until a reading comes again.
        QTest::newRow("silent thermometer")
            << QStringLiteral("Heizstab;2;;")
            << QStringList { "06:00:00 Bad=21", "06:01:00 Bad.Temperatur=20",
                   "06:30:00 Bad.Temperatur=20,2", "07:29:00 Bad.Temperatur=20,2",
                   "09:00:00 Bad=22", "10:00:00 Bad.Temperatur=20,5" }
            << QStringList { "06:01:00 Heizstab = an (Heizprofil 2: 20,0 °C ≤ 21,0 - 0,6)",
                   "08:29:00 Heizstab = aus (Heizprofil 2: keine Messung seit 60 min)",
                   "10:00:00 Heizstab = an (Heizprofil 2: 20,5 °C ≤ 22,0 - 0,6)",
                   "11:00:00 Heizstab = aus (Heizprofil 2: keine Messung seit 60 min)" };
        // Two rooms on one heater ("shared" adds "Kueche" with the same actuators): it is on
        // while either room asks for it and goes off when the last one is warm or silent.
        QTest::newRow("shared heater")
            << QStringLiteral("Heizstab;2;;")
            << QStringList { "06:00:00 Bad=21", "06:00:00 Kueche=20", "06:01:00 Bad.Temperatur=20",
                   "06:02:00 Kueche.Temperatur=20", "06:05:00 Kueche.Temperatur=19,2",
                   "06:10:00 Bad.Temperatur=20,8", "06:15:00 Bad.Temperatur=20,8",
                   "06:20:00 Kueche.Temperatur=19,8", "06:30:00 Bad.Temperatur=20,3",
                   "07:00:00 Bad.Temperatur=20,3" }
            << QStringList { "06:01:00 Heizstab = an (Heizprofil 2 (Bad): 20,0 °C ≤ 21,0 - 0,6)",
                   "06:20:00 Heizstab = aus (Heizprofil 2 (Kueche): 19,8 °C ≥ 20,0 - 0,3)",
                   "06:30:00 Heizstab = an (Heizprofil 2 (Bad): 20,3 °C ≤ 21,0 - 0,6)",
                   "08:00:00 Heizstab = aus (Heizprofil 2 (Bad): keine Messung seit 60 min)" };
    }

    void heating()
    {
        QFETCH(QString, actuators);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        Project p;
        house(p);
        // These three objects are created for every row, including the ones that do not use Klima
        // or HauptHeizen.
        house::add(p, QStringLiteral("Heizstab"), QStringLiteral("Licht"));
        house::add(p, QStringLiteral("Klima"), QStringLiteral("Licht"));
        house::add(p, QStringLiteral("HauptHeizen"), QStringLiteral("Licht"));
        house::addThermostat(p, QStringLiteral("Bad"), actuators);
        // The data tag picks the extra setup. Only the "shared" row adds Kueche with the same
        // actuators.
        if (QByteArray(QTest::currentDataTag()).startsWith("shared"))
            house::addThermostat(p, QStringLiteral("Kueche"), actuators);
        // The profile slots, read in order, are 1 "+0,2/-0,3", 2 "-0,3/-0,6" and 3 "+0,2/+0,5".
        // The remaining slots are empty.
        p.HeatProfiles = QStringLiteral("+0,2/-0,3;-0,3/-0,6;+0,2/+0,5;/;/;/;/;");
        // Only the "main switch" rows tie heating to HauptHeizen.
        if (QByteArray(QTest::currentDataTag()).startsWith("main switch"))
            p.ProjectData.MainSwitchHeating = QStringLiteral("HauptHeizen");
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        QCOMPARE(code->version, 2);
        QList<SimulatedInput> in;
        for (const QString &i : std::as_const(inputs)) {
            const qsizetype eq = i.indexOf(QLatin1Char('='));
            // "06:01:00 Bad.Temperatur=20" becomes the moment 2026-01-12 06:01:00 (a Monday), the
            // name "Bad.Temperatur" (characters 9 up to the '=') and the value "20".
            in.append({ at(qPrintable(QStringLiteral("2026-01-12 ") + i.left(8))), i.mid(9, eq - 9),
                i.mid(eq + 1) });
        }
        const SimulationResult r
            = Simulate(*code, at("2026-01-12 05:00:00"), at("2026-01-12 18:00:00"), in, 1);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        // Both objects' lines start with the same stamp format, so sorting puts them in time
        // order. At the same moment, as at 12:30, the text decides and Heizstab comes before
        // Klima.
        QStringList got = only(r.changes, QStringLiteral("Heizstab"))
            + only(r.changes, QStringLiteral("Klima"));
        std::stable_sort(got.begin(), got.end());
        // mid(11) drops the date, leaving the "HH:mm:ss ..." form of the expected lines.
        for (QString &line : got)
            line = line.mid(11);
        // On a mismatch the whole list is printed, which is easier to read than QCOMPARE's first
        // differing entry.
        if (got != expected)
            qWarning().noquote() << got.join(u'\n');
        QCOMPARE(got, expected);
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join(u'\n')));
    }

    // At the start a thermostat's setpoint takes the latest row of its time table within a
    // week (sun rows included, a duration still running ends on time); a lamp's rows that
    // passed before the start are not caught up. Inputs as in heating(), on Monday 12.01.
    void setpointCaughtUpAtStart_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected"); // changes of Bad, Heizstab and Lampe
        // Starting Monday 03:00, the latest row in the past week is Sunday 11.01 at 22:00, so Bad
        // takes 17. The 16 reading then switches the heater on (≤ 16,4), and silence switches it
        // off an hour later. Lampe's 01:00 row has passed and is not caught up, and no Lampe line
        // appears in any row.
        QTest::newRow("night after a power cut")
            << QStringList { "21;Täglich;06:00:00;", "17;Täglich;22:00:00;" }
            << QStringLiteral("03:00:00") << QStringList { "03:05:00 Bad.Temperatur=16" }
            << QStringList {
                   "03:00:00 Bad = 17 (Zeittabelle nachgeholt: Bad Zeile 2 vom 11.01.2026 22:00)",
                   "03:05:00 Heizstab = an (Heizprofil 2: 16,0 °C ≤ 17,0 - 0,6)",
                   "04:05:00 Heizstab = aus (Heizprofil 2: keine Messung seit 60 min)",
                   "06:00:00 Bad = 21 (Zeittabelle Bad Zeile 1)"
               };
        // Monday 05:00 looks back over the weekend to Friday 09.01 at 23:00, the latest
        // Monday-to-Friday row.
        QTest::newRow("weekday row over the weekend")
            << QStringList { "20;Montag-Freitag;06:00:00;", "16;Montag-Freitag;23:00:00;" }
            << QStringLiteral("05:00:00") << QStringList {}
            << QStringList { "05:00:00 Bad = 16 (Zeittabelle nachgeholt: Bad Zeile 2 vom "
                             "09.01.2026 23:00)",
                   "06:00:00 Bad = 20 (Zeittabelle Bad Zeile 1)" };
        // A row falling exactly on the start moment appears once, as caught up, and not a second
        // time as an ordinary row.
        QTest::newRow("row at the start moment")
            << QStringList { "21;Täglich;06:00:00;", "17;Täglich;22:00:00;" }
            << QStringLiteral("06:00:00") << QStringList {}
            << QStringList {
                   "06:00:00 Bad = 21 (Zeittabelle nachgeholt: Bad Zeile 1 vom 12.01.2026 06:00)"
               };
        // The 02:00 row lasts two hours. Caught up at 03:00, it still ends at 04:00 and drops the
        // setpoint to 0.
        QTest::newRow("duration still running")
            << QStringList { "22;Täglich;02:00:00;02:00:00" } << QStringLiteral("03:00:00")
            << QStringList {}
            << QStringList {
                   "03:00:00 Bad = 22 (Zeittabelle nachgeholt: Bad Zeile 1 vom 12.01.2026 02:00)",
                   "04:00:00 Bad = 0 (Zeittabelle Bad Zeile 1, Dauer abgelaufen)"
               };
        // The latest row, at 02:00, ended at 04:00 before the 05:00 start. The earlier 01:00 row
        // is not taken instead, so nothing changes.
        QTest::newRow("duration over before the start")
            << QStringList { "22;Täglich;02:00:00;02:00:00", "19;Täglich;01:00:00;" }
            << QStringLiteral("05:00:00") << QStringList {} << QStringList {};
        TSunData sun;
        sun.Longitude = 13.4;
        sun.Latitude = 52.5;
        // Sunset on the start day is computed from the same coordinates as sunSection, and the
        // caught-up reason shows it to the minute.
        const std::optional<QTime> sunset = sunTimes(sun, QDate(2026, 1, 12), kBerlin).sunset;
        QVERIFY(sunset);
        QTest::newRow("sunset")
            << QStringList { "21;Täglich;06:00:00;", "18;Täglich;Sonnenuntergang;" }
            << QStringLiteral("20:00:00") << QStringList {}
            << QStringList { QStringLiteral("20:00:00 Bad = 18 (Zeittabelle nachgeholt: Bad "
                                            "Zeile 2 vom 12.01.2026 %1)")
                                 .arg(sunset->toString(QStringLiteral("HH:mm"))) };
    }

    void setpointCaughtUpAtStart()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, from);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        Project p;
        house(p);
        house::add(p, QStringLiteral("Heizstab"), QStringLiteral("Licht"));
        // addThermostat returns the new object, so its time table can be set in the same
        // statement.
        house::addThermostat(p, QStringLiteral("Bad"), QStringLiteral("Heizstab;2;;"))->timeTable()
            = rows;
        p.ObjList.find(QStringLiteral("Lampe"))->timeTable()
            = { QStringLiteral("an;Täglich;01:00:00;") };
        // Only profile 2 is filled. It is the one "Heizstab;2;;" names.
        p.HeatProfiles = QStringLiteral("/;-0,3/-0,6;/;/;/;/;/;");
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        QList<SimulatedInput> in;
        for (const QString &i : std::as_const(inputs)) {
            const qsizetype eq = i.indexOf(QLatin1Char('='));
            in.append({ at(qPrintable(QStringLiteral("2026-01-12 ") + i.left(8))), i.mid(9, eq - 9),
                i.mid(eq + 1) });
        }
        // Every row runs up to 20:59, after the 20:00 start of the "sunset" row and before Lampe's
        // row comes round again.
        const SimulationResult r = Simulate(*code,
            at(qPrintable(QStringLiteral("2026-01-12 ") + from)), at("2026-01-12 20:59:00"), in, 1);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QStringList got;
        // Bad, Heizstab and Lampe lines are merged, trimmed to their time and sorted, as in
        // heating().
        for (const QString &line : only(r.changes, QStringLiteral("Bad"))
                + only(r.changes, QStringLiteral("Heizstab"))
                + only(r.changes, QStringLiteral("Lampe")))
            got << line.mid(11);
        std::stable_sort(got.begin(), got.end());
        QCOMPARE(got, expected);
    }

    // A heater left on by the last run whose thermometer never reports after the start goes
    // off after the hour like one whose thermometer went silent.
    void heaterLeftOnWithoutReadings()
    {
        Project p;
        house(p);
        house::add(p, QStringLiteral("Heizstab"), QStringLiteral("Licht"));
        house::addThermostat(p, QStringLiteral("Bad"), QStringLiteral("Heizstab;2;;"));
        p.HeatProfiles = QStringLiteral("/;-0,3/-0,6;/;/;/;/;/;");
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        VirtualClock clock(at("2026-01-12 03:00:00"));
        Engine e(*code, clock, 1);
        // objectNumber and parseValue turn the name and the text "an" into the forms keepValues
        // takes, as a value kept from an earlier run.
        const int heater = e.objectNumber(QStringLiteral("Heizstab"));
        QString error;
        const std::optional<Value> on = e.parseValue(heater, QStringLiteral("an"), error);
        QVERIFY(on);
        // keepValues comes before start(), so the engine starts with the heater on.
        e.keepValues({ { heater, *on } });
        QStringList seen;
        e.onChange = [&](const StateChange &c) {
            if (c.object == heater)
                seen << c.at.toString(QStringLiteral("HH:mm ")) + e.valueText(c.object) + u' '
                        + c.reason;
        };
        e.start();
        // At 03:59:59 the heater must still be on. The hour without readings counts from the 03:00
        // start.
        clock.runUntil(at("2026-01-12 03:59:59"));
        QCOMPARE(e.valueText(heater), QStringLiteral("an"));
        clock.runUntil(at("2026-01-12 06:00:00"));
        QCOMPARE(seen,
            QStringList { QStringLiteral("04:00 aus Heizprofil 2: keine Messung seit 60 min") });
    }

    // A reading for a variable the thermostat does not have, or that is no number, is
    // refused before the run like any other input.
    void heatingInputsChecked()
    {
        Project p;
        house(p);
        house::add(p, QStringLiteral("Heizstab"), QStringLiteral("Licht"));
        house::addThermostat(p, QStringLiteral("Bad"), QStringLiteral("Heizstab;2;;"));
        p.HeatProfiles = QStringLiteral("/;-0,3/-0,6;/;/;/;/;/;");
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        const QDateTime from = at("2026-01-12 06:00:00");
        // The variable name is one letter short and is refused because the thermostat has no such
        // variable.
        QCOMPARE(Simulate(*code, from, from,
                     { { from, QStringLiteral("Bad.Temperatu"), QStringLiteral("20") } }, 1)
                     .error,
            QStringLiteral("Bad hat keine Variable \"Temperatu\""));
        // Temperatur exists but takes numbers, so "warm" is refused.
        QCOMPARE(Simulate(*code, from, from,
                     { { from, QStringLiteral("Bad.Temperatur"), QStringLiteral("warm") } }, 1)
                     .error,
            QStringLiteral("Bad.Temperatur kann den Wert \"warm\" nicht annehmen"));
    }
};

// Runs the slots without a GUI. QTRY_COMPARE and qWait in realClockAcrossTheChange still get an
// event loop to turn.
QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
