// The code reader on code the real compiler wrote, and on the same code damaged.

#include "core/engine/code_reader.h"
#include "core/files/ansi_codec.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"

#include <QtTest>

using namespace engine;

namespace {

// Builds a code file's bytes. Each line is ANSI-encoded and ended with CR LF, and then comes the
// closing line that CodeEndLine computes from exactly these lines. Lines changed by a test must go
// through here again to get a closing line that matches them.
QByteArray fileOf(const QStringList &code)
{
    QByteArray bytes;
    for (const QString &line : code + QStringList { CodeEndLine(code) })
        bytes += ansi::encode(line) + "\r\n";
    return bytes;
}

} // namespace

class TestCodeReader : public QObject
{
    Q_OBJECT

    QStringList m_code;
    QStringList m_heatCode; // version 2: a thermostat driving two actuators
    // m_project compiles to m_code; m_heated, with its thermostat and profiles, compiles to
    // m_heatCode.
    Project m_project;
    Project m_heated;

    // The object's position in the project's list. The reader is expected to keep the same
    // positions, so objects.at and the O: references in the code are checked through it.
    int number(const char *name) const
    {
        return int(m_project.ObjList.indexOf(QString::fromUtf8(name)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        ScriptedPrompter prompter;
        m_project.setPrompter(&prompter);
        house::build(m_project);
        house::addEveryFormMacro(m_project);
        TPSObj *lampe = m_project.ObjList.find(QStringLiteral("Lampe"));
        // Read back in readsCompiledHouse: start 06:30:00 is 6*3600+30*60 = 23400 seconds, the
        // length 00:10:00 is 600 seconds, and Montag-Freitag is the day bits 2, 4, 8, 16 and 32.
        lampe->timeTable() << QStringLiteral("an;Montag-Freitag;06:30:00;00:10:00");
        CompilerSections sections;
        sections.hasSun = true;
        // Written as German decimals and seconds and read back as Longitude 13.4, SunriseCorr -10,
        // and SunsetLatest "21:00:00" (75600 / 3600 = 21).
        sections.sun = QStringList { QStringLiteral("LE=13,4"), QStringLiteral("WI=52,5"),
            QStringLiteral("RK=-10"), QStringLiteral("SS=75600") };
        const CompileOutput out = CompileProject(m_project, sections);
        // Reports the first compiler error as a listing line so a failing build shows where it
        // stopped.
        QVERIFY2(out.errors.isEmpty(),
            qPrintable(out.errors.isEmpty() ? QString() : ListingLine(out.errors.first())));
        m_code = out.code;

        m_heated.setPrompter(&prompter);
        house::build(m_heated);
        house::add(m_heated, QStringLiteral("Heizstab"), QStringLiteral("Licht"));
        house::add(m_heated, QStringLiteral("Klima"), QStringLiteral("Licht"));
        // Bad drives Heizstab with profile 2 and Klima with profile 1, as readsHeating checks in
        // the two heating lines.
        house::addThermostat(m_heated, QStringLiteral("Bad"), QStringLiteral("Heizstab;2;Klima;1"));
        // Two filled profiles followed by empty ones. Only the two filled ones come back, and the
        // second comes back as off -0.3 and on -0.6.
        m_heated.HeatProfiles = QStringLiteral("+0,2/-0,3;-0,3/-0,6;/;/;/;/;/;");
        const CompileOutput heated = CompileProject(m_heated, sections);
        QVERIFY(heated.errors.isEmpty());
        m_heatCode = heated.code;
        // The prompter is a local of this function, so the heated project lets go of it before the
        // function ends.
        m_heated.setPrompter(nullptr);
    }

    // The heating lines come back as the compiler meant them.
    void readsHeating()
    {
        QString error;
        const std::optional<ExecutionProgram> p = ReadExecutionCode(fileOf(m_heatCode), error);
        QVERIFY2(p, qPrintable(error));
        // Heating lines make the compiler write version 2; the "heating in version 1" row shows
        // the header as DYCODE;2.
        QCOMPARE(p->version, 2);
        QCOMPARE(p->heatingProfiles.size(), 2);
        QCOMPARE(p->heatingProfiles[1].number, 2);
        QCOMPARE(p->heatingProfiles[1].off, -0.3);
        QCOMPARE(p->heatingProfiles[1].on, -0.6);
        QCOMPARE(p->heating.size(), 2);
        const int bad = int(m_heated.ObjList.indexOf(QStringLiteral("Bad")));
        // Heizstab's line: the actual value is Bad's variable Temperatur, the setpoint is Bad
        // itself, and profile is an index into heatingProfiles, not a profile number.
        const CodeHeating &heat = p->heating[0];
        QVERIFY(!heat.cooling);
        QCOMPARE(heat.actual.kind, Ref::Kind::Variable);
        QCOMPARE(heat.actual.object, bad);
        QCOMPARE(heat.actual.name, QStringLiteral("Temperatur"));
        QCOMPARE(heat.setpoint.kind, Ref::Kind::Object);
        QCOMPARE(heat.setpoint.object, bad);
        QCOMPARE(heat.actuator, int(m_heated.ObjList.indexOf(QStringLiteral("Heizstab"))));
        QCOMPARE(p->heatingProfiles[heat.profile].number, 2);
        // Klima's line is the cooling one and uses the profile numbered 1.
        QVERIFY(p->heating[1].cooling);
        QCOMPARE(p->heatingProfiles[p->heating[1].profile].number, 1);
    }

    void readsCompiledHouse()
    {
        QString error;
        const std::optional<ExecutionProgram> p = ReadExecutionCode(fileOf(m_code), error);
        QVERIFY2(p, qPrintable(error));
        // One code object for each project object, in the same order.
        QCOMPARE(p->objects.size(), m_project.ObjList.count());
        const CodeObject &lampe = p->objects.at(number("Lampe"));
        QCOMPARE(lampe.name, QStringLiteral("Lampe"));
        QCOMPARE(lampe.art, QLatin1Char('U'));
        QCOMPARE(lampe.states, QStringList({ QStringLiteral("aus"), QStringLiteral("an") }));
        QCOMPARE(lampe.timeRows.size(), 1);
        QCOMPARE(lampe.timeRows[0].start, 6 * 3600 + 30 * 60);
        QCOMPARE(lampe.timeRows[0].seconds, 600);
        QCOMPARE(lampe.timeRows[0].days, 32 | 16 | 8 | 4 | 2);
        const CodeObject &alles = p->objects.at(number("Alles"));
        // Finds Alles's PRG line in the compiled text. The number after "PRG;<object>;" is the
        // instruction count that the reader's program must have.
        const QString head = QStringLiteral("PRG;%1;").arg(number("Alles"));
        const auto prg = std::find_if(
            m_code.cbegin(), m_code.cend(), [&](const QString &l) { return l.startsWith(head); });
        QVERIFY(prg != m_code.cend());
        QCOMPARE(alles.program.size(), prg->mid(head.size()).toInt());
        // The reader must put the On at index 1 with its number 30 and its reference to Flurlicht,
        // as the compiler wrote it.
        QCOMPARE(alles.program.at(1).code, Instruction::Code::On);
        QCOMPARE(alles.program.at(1).number, 30);
        QCOMPARE(alles.program.at(1).ref.object, number("Flurlicht"));
        // Alles has two variables and Heizung has two system variables, the first being
        // Solltemperatur.
        QCOMPARE(alles.variables.size(), 2);
        const CodeObject &heizung = p->objects.at(number("Heizung"));
        QCOMPARE(heizung.systemVariables.size(), 2);
        QCOMPARE(heizung.systemVariables[0].name, QStringLiteral("Solltemperatur"));
        // The sun values come from the SONNE section fed to the compiler in initTestCase.
        QVERIFY(p->hasSun);
        QCOMPARE(p->sun.Longitude, 13.4);
        QCOMPARE(p->sun.SunriseCorr, -10);
        QCOMPARE(p->sun.SunsetLatest, QStringLiteral("21:00:00"));
    }

    // A file written by hand after the format description (the fuzzer's seed) reads too,
    // with its tables and the expression of its condition.
    void readsHandWrittenCode()
    {
        QString error;
        // Reads from a path in the source tree rather than from bytes, through the file-reading
        // entry point.
        const std::optional<ExecutionProgram> p = ReadExecutionCodeFile(
            QStringLiteral(DOMOVIA_SOURCE_DIR "/fuzz/corpus/code_reader/small_house"), error);
        QVERIFY2(p, qPrintable(error));
        QCOMPARE(p->objects.size(), 2);
        QCOMPARE(p->port, 5000);
        const Instruction &cond = p->objects[1].program.at(0);
        // A condition holding a jump number of 3 and a five-element expression: element 0 a query,
        // element 1 a local reference, element 4 the And operator.
        QCOMPARE(cond.code, Instruction::Code::If);
        QCOMPARE(cond.number, 3);
        QCOMPARE(cond.expr.size(), 5);
        QCOMPARE(cond.expr[0].kind, Element::Kind::Query);
        QCOMPARE(cond.expr[1].ref.kind, Ref::Kind::Local);
        QCOMPARE(cond.expr[4].op, Element::Op::And);
        QCOMPARE(p->macroTimes.size(), 1);
        QCOMPARE(p->macroTimes[0].start, 90001);
        QCOMPARE(p->presence.size(), 1);
        QCOMPARE(p->presence[0].to, -1);
        QCOMPARE(p->presence[0].longest, 1800);
        QCOMPARE(p->sun.SunriseCorr, -10);
        QCOMPARE(p->settings.size(), 1);
    }

    // The fuzzer's heating seed, written by hand after the format description, reads too.
    void readsHandWrittenHeating()
    {
        QString error;
        // Holds the same thermostat shape as m_heated, but its lines are not compiler output.
        const std::optional<ExecutionProgram> p = ReadExecutionCodeFile(
            QStringLiteral(DOMOVIA_SOURCE_DIR "/fuzz/corpus/code_reader/heating_rooms"), error);
        QVERIFY2(p, qPrintable(error));
        QCOMPARE(p->version, 2);
        QCOMPARE(p->heatingProfiles.size(), 2);
        QCOMPARE(p->heating.size(), 2);
        QCOMPARE(p->heating[1].actuator, 1);
        // Object 2's EH entry keeps the actuator list exactly as written, actuator names and
        // profile numbers in turn.
        QCOMPARE(p->objects[2].hardware.value(QStringLiteral("EH")),
            QStringLiteral("Heizstab;2;Klima;1"));
        QCOMPARE(p->settings.size(), 1);
    }

    // Every fault names what is wrong; none crashes. A line changed by hand gets a fresh
    // closing line, so the check behind the closing line is reached.
    void refusesDamagedCode_data()
    {
        QTest::addColumn<QString>("from"); // regular expression on one line
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("keepEnd"); // leave the old closing line
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("heated"); // damage the code with heating lines
        // Only this row keeps the old closing line, so the mismatch behind it is reported as
        // "beschädigt". Every other row gets a matching closing line from fileOf, so that check
        // passes and the damage reaches the later checks.
        QTest::newRow("changed byte")
            << QStringLiteral("^(OBJ;\\d+;)Lampe") << QStringLiteral("\\1Lamp3") << true
            << QStringLiteral("beschädigt") << false;
        // A version number the reader does not know is refused by name; a header that is not
        // DYCODE at all is refused as no execution code.
        QTest::newRow("unknown version")
            << QStringLiteral("^DYCODE;1$") << QStringLiteral("DYCODE;3") << false
            << QStringLiteral("Unbekannte Version") << false;
        QTest::newRow("not code") << QStringLiteral("^DYCODE;1$") << QStringLiteral("HALLO")
                                  << false << QStringLiteral("kein Ausführungscode") << false;
        // Replaces the first number after Lampe's art and group fields with the word "zwei"; the
        // message quotes the word.
        QTest::newRow("bad number")
            << QStringLiteral("^(OBJ;\\d+;Lampe;U;Licht;)\\d+") << QStringLiteral("\\1zwei")
            << false << QStringLiteral("ungültige Zahl \"zwei\"") << false;
        // The first EIN line's object reference is raised to 9999, past the last object.
        QTest::newRow("object out of range")
            << QStringLiteral("^(\\d+;\\d+;EIN;O:)\\d+") << QStringLiteral("\\19999") << false
            << QStringLiteral("Objekt 9999 gibt es nicht") << false;
        // The last field of the first WENN line is set to 500, a jump target past the end of the
        // program.
        QTest::newRow("jump outside")
            << QStringLiteral("^(\\d+;\\d+;WENN;.*;)\\d+$") << QStringLiteral("\\1500") << false
            << QStringLiteral("Sprungziel 500") << false;
        // Appending ADD to a SETZE expression leaves an operator without enough operands.
        QTest::newRow("unbalanced expression")
            << QStringLiteral("^(\\d+;\\d+;SETZE;[^;]*;)(.*)$") << QStringLiteral("\\1\\2 ADD")
            << false << QStringLiteral("fehlerhafter Ausdruck") << false;
        QTest::newRow("unknown instruction")
            << QStringLiteral("^(\\d+;\\d+;)AUS;") << QStringLiteral("\\1PIEP;") << false
            << QStringLiteral("unbekannter Befehl \"PIEP\"") << false;
        // Renames a use of L:x to L:y, a local the object does not declare.
        QTest::newRow("unknown local") << QStringLiteral("L:x\\b") << QStringLiteral("L:y") << false
                                       << QStringLiteral("lokale Variable \"y\"") << false;
        // "%G" in the name is text the reader cannot unescape.
        QTest::newRow("broken escape")
            << QStringLiteral("^(OBJ;\\d+;)Lampe") << QStringLiteral("\\1La%G") << false
            << QStringLiteral("ungültiger Text") << false;
        // Adds a line "NEU;1" after the SONNE line; the join and split in refusesDamagedCode make
        // it a line of its own.
        QTest::newRow("unknown record")
            << QStringLiteral("^(SONNE.*)$") << QStringLiteral("\\1\r\nNEU;1") << false
            << QStringLiteral("unbekannte Zeile \"NEU\"") << false;
        // 90000 seconds in a ZT line is refused as a time of day.
        QTest::newRow("time of day out of range")
            << QStringLiteral("^(ZT;\\d+;\\d+;\\d+;)\\d+") << QStringLiteral("\\190000") << false
            << QStringLiteral("ungültige Uhrzeit 90000") << false;
        // Heating rows damage m_heatCode and never keep the old closing line.
        const auto heated
            = [](const char *tag, const char *from, const QString &to, const char *message) {
                  QTest::newRow(tag) << QString::fromUtf8(from) << to << false
                                     << QString::fromUtf8(message) << true;
              };
        // Object numbers as text: Temp is put where a switching actuator is expected, and Lampe's
        // O: reference where a number reading is expected.
        const QString lampe = QString::number(m_heated.ObjList.indexOf(QStringLiteral("Lampe")));
        const QString temp = QString::number(m_heated.ObjList.indexOf(QStringLiteral("Temp")));
        // In version 1 the reader expects the SONNE line where the heating code has its HPROFIL
        // line.
        heated("heating in version 1", "^DYCODE;2$", QStringLiteral("DYCODE;1"),
            "\"SONNE\" erwartet, \"HPROFIL\" gefunden");
        heated("unknown heating kind", "^HEIZ;H;", QStringLiteral("HEIZ;W;"),
            "unbekannte Regelungsart \"W\"");
        // Changes the fifth field of the first HEIZ;H line, its actuator.
        heated("actuator no switch", "^(HEIZ;H;[^;]*;[^;]*;)\\d+", QStringLiteral("\\1") + temp,
            "ist kein Schaltaktor");
        heated("actuator out of range", "^(HEIZ;H;[^;]*;[^;]*;)\\d+", QStringLiteral("\\1-1"),
            "Objekt -1 gibt es nicht");
        // The last field of the HEIZ;H line, its profile number, goes from 2 to 7. Only profiles 1
        // and 2 exist.
        heated("profile missing", "^(HEIZ;H;.*;)2$", QStringLiteral("\\17"),
            "Heizprofil 7 gibt es nicht");
        // Renumbering profile 2 as 1 makes number 1 appear twice.
        heated("profile twice", "^HPROFIL;2;", QStringLiteral("HPROFIL;1;"),
            "Heizprofil 1 steht zweimal");
        // 99 as the first value of profile 2 lies outside -10 to 10.
        heated("difference out of range", "^(HPROFIL;2;)[^;]*", QStringLiteral("\\199"),
            "außerhalb von -10 bis 10");
        heated("reading no number", "^(HEIZ;H;)[^;]*", QStringLiteral("\\1O:") + lampe,
            "ist keine Zahl");
        // Drops the last letter of Temperatur, naming a variable Bad does not have.
        heated("reading unknown variable", "^(HEIZ;H;V:\\d+:)Temperatur",
            QStringLiteral("\\1Temperatu"), "Variable \"Temperatu\"");
        // A local reference is refused where the reading is expected.
        heated("reading a local reference", "^(HEIZ;H;)[^;]*", QStringLiteral("\\1L:x"),
            "ungültige Referenz");
        // Removes the last field of the first HEIZ line, so the field count no longer fits.
        heated("heating field missing", "^(HEIZ;.*);\\d+$", QStringLiteral("\\1"),
            "falsche Anzahl Felder");
    }

    void refusesDamagedCode()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, keepEnd);
        QFETCH(QString, message);
        QFETCH(bool, heated);
        const QRegularExpression re(from);
        // The heated column picks which compiled code gets damaged.
        const QStringList &original = heated ? m_heatCode : m_code;
        QStringList code = original;
        qsizetype at = 0;
        // Only the first line that matches is changed.
        while (at < code.size() && !re.match(code[at]).hasMatch())
            ++at;
        QVERIFY2(at < code.size(), "no line to damage");
        code[at].replace(re, to);
        // A replacement holding CR LF, as in the "unknown record" row, becomes separate lines.
        // fileOf then ends each of them and covers them in the closing line.
        code = code.join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
        QByteArray bytes = fileOf(code);
        // Everything up to the last "ENDE;" comes from the damaged file and the rest from the good
        // one, so the closing line no longer fits the changed lines.
        if (keepEnd) {
            const QByteArray good = fileOf(original);
            bytes = bytes.left(bytes.lastIndexOf("ENDE;")) + good.mid(good.lastIndexOf("ENDE;"));
        }
        QString error;
        QVERIFY(!ReadExecutionCode(bytes, error));
        // The message must name the damage; a refusal with some other text fails.
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    void refusesTruncatedAndEmpty()
    {
        const QByteArray good = fileOf(m_code);
        QString error;
        // Three inputs: no bytes, the first half of a sound file, and a sound file with one
        // trailing byte. Each must be refused with a message.
        for (const QByteArray &bytes : { QByteArray(), good.left(good.size() / 2), good + "X" }) {
            error.clear();
            QVERIFY(!ReadExecutionCode(bytes, error));
            QVERIFY(!error.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestCodeReader)
#include "test_code_reader.moc"
