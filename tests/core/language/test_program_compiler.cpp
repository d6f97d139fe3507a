// Single statements and their listing lines; whole projects (every statement form, the
// tables, several faults at once) are the golden pairs of test_compiler_golden.

#include "core/language/program_compiler.h"
#include "core/language/statement_parser.h"
#include "house_project.h"
#include "test_support.h"

#include <QtTest>

using namespace house;

// Each case builds the house, fills the program of the Nacht object, compiles the whole project
// and checks either the code lines or the fault listing.
class TestProgramCompiler : public QObject
{
    Q_OBJECT

    static CompileOutput compile(Project &p) { return CompileProject(p, CompilerSections()); }

    // One ListingLine per fault, joined by newlines, so a single fault gives a single line that
    // the fault rows compare whole. The text also serves as the failure message in QVERIFY2.
    static QString listing(const CompileOutput &out)
    {
        QStringList lines;
        for (const CompileMessage &m : out.errors)
            lines << ListingLine(m);
        return lines.join(QLatin1Char('\n'));
    }

private Q_SLOTS:
    // The locale is pinned once for all cases, so "+0,2" in the profiles and the listing texts
    // read the same on every machine.
    void initTestCase() { testsupport::pinGermanLocale(); }

    // "wenn ... sonst ... endewenn" jumps: the condition skips to the "sonst" part, the end
    // of the "dann" part jumps over it.
    void blocksBecomeJumps()
    {
        Project p;
        house::build(p);
        TPSObj *m = p.ObjList.find(u"Nacht"_qs);
        m->AnwList = { manual(u"wenn Lampe eingeschaltet dann"_qs), manual(u"Lampe ausschalten"_qs),
            manual(u"sonst"_qs), manual(u"wenn Tuer geöffnet dann"_qs),
            manual(u"Lampe einschalten"_qs), manual(u"endewenn"_qs), manual(u"endewenn"_qs),
            manual(u"warte 1 Sekunde"_qs) };
        const CompileOutput out = compile(p);
        QVERIFY2(out.errors.isEmpty(), qPrintable(listing(out)));
        const int lampe = int(p.ObjList.indexOf(u"Lampe"_qs));
        const int tuer = int(p.ObjList.indexOf(u"Tuer"_qs));
        // "PRG;<index of Nacht>;6" heads Nacht's code with six instructions, so the next six lines
        // are its body.
        const qsizetype at = out.code.indexOf(u"PRG;%1;6"_qs.arg(p.ObjList.indexOf(u"Nacht"_qs)));
        QVERIFY(at > 0);
        // First field is the instruction number, second the 1-based source row; the last number of
        // a WENN is its jump target. WENN 0 jumps to 3, the first "sonst" instruction. SPRUNG at 2
        // jumps to 5, past the "sonst" part. The two endewenn rows give no instruction, so "warte"
        // on row 8 is instruction 5.
        QCOMPARE(out.code.mid(at + 1, 6),
            QStringList({ u"0;1;WENN;EIN(O:%1);3"_qs.arg(lampe), u"1;2;AUS;O:%1"_qs.arg(lampe),
                u"2;3;SPRUNG;5"_qs, u"3;4;WENN;OFFEN(O:%1);5"_qs.arg(tuer),
                u"4;5;EIN;O:%1"_qs.arg(lampe), u"5;8;WARTE;1"_qs }));
    }

    // Spelling freedoms: keywords in any case, names with "-" when such a name exists,
    // "//" inside a text, durations in hours.
    void spellingDetails()
    {
        Project p;
        house::build(p);
        // Since "Licht-Flur" exists, it is read as one name. "Temp-Zaehler" matches no object, so
        // it becomes Temp minus Zaehler, giving "O:temp O:zaehler SUB".
        house::add(p, u"Licht-Flur"_qs, u"Licht"_qs);
        p.ObjList.find(u"Nacht"_qs)->AnwList
            = { house::manual(u"Licht-Flur einschalten für 2 Stunden"_qs),
                  house::manual(u"WENN lampe EINGESCHALTET DANN"_qs),
                  house::manual(u"Anzeige:=\"http://haus // x\" // Kommentar \""_qs),
                  house::manual(u"Zaehler:=Temp-Zaehler"_qs), house::manual(u"ENDEWENN"_qs) };
        const CompileOutput out = compile(p);
        QVERIFY2(out.errors.isEmpty(), qPrintable(listing(out)));
        const qsizetype at = out.code.indexOf(u"PRG;%1;4"_qs.arg(p.ObjList.indexOf(u"Nacht"_qs)));
        QVERIFY(at > 0);
        const QString flur = QString::number(p.ObjList.indexOf(u"Licht-Flur"_qs));
        const QString lampe = QString::number(p.ObjList.indexOf(u"Lampe"_qs));
        const QString anzeige = QString::number(p.ObjList.indexOf(u"Anzeige"_qs));
        const QString temp = QString::number(p.ObjList.indexOf(u"Temp"_qs));
        const QString zaehler = QString::number(p.ObjList.indexOf(u"Zaehler"_qs));
        // "2 Stunden" becomes 7200. Blanks inside the text are sent as %20, the "//" inside quotes
        // is kept, and the "//" after the closing quote starts a comment. ENDEWENN gives no
        // instruction, so the WENN at 1 jumps to 4, just past the last one.
        QCOMPARE(out.code.mid(at + 1, 4),
            QStringList(
                { u"0;1;EIN;O:"_qs + flur + u";7200"_qs, u"1;2;WENN;EIN(O:"_qs + lampe + u");4"_qs,
                    u"2;3;SETZE;O:"_qs + anzeige + u";T:http://haus%20//%20x"_qs,
                    u"3;4;SETZE;O:"_qs + zaehler + u";O:"_qs + temp + u" O:"_qs + zaehler
                        + u" SUB"_qs }));
    }

    // Lines exactly as the dialogs build them from what the user chose or typed: a state
    // with a blank (written with "_"), quotes inside a mail text or a path.
    void dialogLinesCompile_data()
    {
        // Each instruction may contain %1, which is filled with Rollo's index once the project
        // exists.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("instruction");
        const QString rollo = u"O:%1"_qs;
        QTest::newRow("drive to a state with a blank")
            << BuildDriveTo(u"Rollo"_qs, u"halb offen"_qs) << u";ZUSTAND;"_qs + rollo + u";S:2"_qs;
        QTest::newRow("condition on a state with a blank") << BuildCondition(
            u"Rollo ist gleich \"halb_offen\""_qs) << u";WENN;"_qs + rollo + u" S:2 EQ;"_qs;
        QTest::newRow("mail text with quotes")
            << BuildSendMail(u"x@y.de"_qs, { u"Die \"Haustür\" ist offen"_qs })
            << u";MAIL;T:x@y.de,Die%20%22Haustür%22%20ist%20offen"_qs;
        QTest::newRow("mail text with one quote") << BuildSendMail(u"x@y.de"_qs,
            { u"Rohr 2\" // dicht"_qs }) << u";MAIL;T:x@y.de,Rohr%202%22%20//%20dicht"_qs;
        QTest::newRow("path with a quote") << BuildPlayWave(u"C:\\Gong \"laut\".wav"_qs)
                                           << u";WAVE;T:C:\\Gong%20%22laut%22.wav"_qs;
    }
    void dialogLinesCompile()
    {
        QFETCH(QString, line);
        QFETCH(QString, instruction);
        Project p;
        house::build(p);
        TPSObj *rollo = p.ObjList.find(u"Rollo"_qs);
        // Four states are defined here; "halb offen" is the third, so it is sent as S:2, counted
        // from zero.
        rollo->TypInfo
            = u"Rolllade;1Z:oben;1V:B30;2Z:halb zu;2V:B5;3Z:halb offen;3V:B10;4Z:unten;4V:B22"_qs;
        QStringList lines = { menu(line) };
        // A condition line gets a block end so that its block is closed.
        if (line.startsWith(u"wenn"_qs))
            lines << menu(BuildBlockEnd());
        p.ObjList.find(u"Nacht"_qs)->AnwList = lines;
        const CompileOutput out = compile(p);
        QVERIFY2(out.errors.isEmpty(), qPrintable(listing(out)));
        const QString expected = instruction.contains(u"%1"_qs)
            ? instruction.arg(p.ObjList.indexOf(u"Rollo"_qs))
            : instruction;
        // Only the instruction fragment is compared, so its number and source row do not matter.
        QVERIFY2(out.code.join(QLatin1Char('\n')).contains(expected), qPrintable(expected));
    }

    // One small program per listing code; row, text and expression as the workstation
    // receives them.
    void faults_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        const auto m = [](const char16_t *t) { return menu(QString::fromUtf16(t)); };
        const auto t = [](const char16_t *x) { return manual(QString::fromUtf16(x)); };
        const auto g = [](const char16_t *x) { return generated(QString::fromUtf16(x)); };
        QTest::newRow("100 missing quote")
            << QStringList { t(u"Anzeige:=\"Hallo") }
            << u"SYNTAX ERROR 100;OBJECT:NACHT;ROW:1;TEXT:Anzeige:=\"Hallo;EXP:\"Hallo;"_qs;
        QTest::newRow("201 unknown object")
            << QStringList { t(u"Lampe9 einschalten") }
            << u"SYNTAX ERROR;ERROR 201;OBJECT:NACHT;ROW:1;TEXT:Lampe9 einschalten;EXP:Lampe9;"_qs;
        QTest::newRow("201 in a menu condition") << QStringList {
            m(u"wenn Lampe9 eingeschaltet dann"), m(u"  Lampe einschalten"), m(u"wenn-Block-Ende")
        } << u"SYNTAX ERROR;ERROR 201;OBJECT:NACHT;ROW:0;TEXT:wenn Lampe9 eingeschaltet dann;EXP:Lampe9;"_qs;
        QTest::newRow("201 unknown member") << QStringList {
            t(u"Heizung.Fehlt:=1")
        } << u"SYNTAX ERROR;ERROR 201;OBJECT:NACHT;ROW:1;TEXT:Heizung.Fehlt:=1;EXP:Heizung.Fehlt;"_qs;
        QTest::newRow("201 row counts manual lines only") << QStringList {
            m(u"Lampe einschalten"), t(u"Lampe einschalten"), m(u"Lampe ausschalten"),
            t(u"Makro aufrufen Nachts")
        } << u"SYNTAX ERROR;ERROR 201;OBJECT:NACHT;ROW:2;TEXT:Makro aufrufen Nachts;EXP:Nachts;"_qs;
        QTest::newRow("209 switching a sensor")
            << QStringList { t(u"Temp einschalten") }
            << u"SYNTAX ERROR;ERROR:209;OBJECT:NACHT;ROW:1;TEXT:Temp einschalten;EXP:Temp;"_qs;
        QTest::newRow("209 text into number")
            << QStringList { t(u"Zaehler:=Anzeige") }
            << u"SYNTAX ERROR;ERROR:209;OBJECT:NACHT;ROW:1;TEXT:Zaehler:=Anzeige;EXP:Anzeige;"_qs;
        QTest::newRow("209 number compared with text") << QStringList {
            t(u"wenn Temp ist gleich \"warm\" dann"), t(u"endewenn")
        } << u"SYNTAX ERROR;ERROR:209;OBJECT:NACHT;ROW:1;TEXT:wenn Temp ist gleich \"warm\" dann;EXP:\"warm\";"_qs;
        QTest::newRow("209 condition that is no condition") << QStringList {
            t(u"wenn Temp + 1 dann"), t(u"endewenn")
        } << u"SYNTAX ERROR;ERROR:209;OBJECT:NACHT;ROW:1;TEXT:wenn Temp + 1 dann;EXP:Temp + 1;"_qs;
        QTest::newRow("209 states of other kinds") << QStringList {
            t(u"wenn Lampe ist gleich Rollo dann"), t(u"endewenn")
        } << u"SYNTAX ERROR;ERROR:209;OBJECT:NACHT;ROW:1;TEXT:wenn Lampe ist gleich Rollo dann;EXP:Lampe ist gleich Rollo;"_qs;
        QTest::newRow("216 missing comma")
            << QStringList { t(u"Anzeigen(\"Hallo\" 5)") }
            << u"SYNTAX ERROR;ERROR 216;OBJECT:NACHT;ROW:1;TEXT:Anzeigen(\"Hallo\" 5);EXP:5);"_qs;
        QTest::newRow("220 operand missing")
            << QStringList { t(u"Zaehler:=3 +") }
            << u"SYNTAX ERROR;ERROR 220;OBJECT:NACHT;ROW:1;TEXT:Zaehler:=3 +;EXP:+;"_qs;
        QTest::newRow("221 operator missing")
            << QStringList { t(u"Zaehler:=3 4") }
            << u"SYNTAX ERROR;ERROR 221;OBJECT:NACHT;ROW:1;TEXT:Zaehler:=3 4;EXP:4;"_qs;
        // Keys and codes typed in a statement must not pass for the line's own.
        QTest::newRow("220 keys in the text") << QStringList {
            t(u"Anzeige:=\"EXP:x ERROR:250 ROW:3\" +")
        } << u"SYNTAX ERROR;ERROR 220;OBJECT:NACHT;ROW:1;TEXT:Anzeige:=\"EXP :x ERROR :250 ROW :3\" +;EXP:+;"_qs;
        QTest::newRow("222 bracket not closed")
            << QStringList { t(u"Zaehler:=(3 + 4") }
            << u"SYNTAX ERROR;ERROR 222;OBJECT:NACHT;ROW:1;TEXT:Zaehler:=(3 + 4;EXP:(3 + 4;"_qs;
        QTest::newRow("225 opening bracket expected") << QStringList {
            t(u"aktivieren Lampe")
        } << u"SYNTAX ERROR;ERROR 225;OBJECT:NACHT;ROW:1;TEXT:aktivieren Lampe;EXP:aktivieren;"_qs;
        QTest::newRow("227 closing bracket expected") << QStringList {
            t(u"aktivieren(Lampe")
        } << u"SYNTAX ERROR;ERROR 227;OBJECT:NACHT;ROW:1;TEXT:aktivieren(Lampe;EXP:aktivieren(Lampe;"_qs;
        QTest::newRow("230 state the object lacks") << QStringList {
            m(u"Lampe setzen auf \"offen\"")
        } << u"SYNTAX ERROR;ERROR 230;OBJECT:NACHT;ROW:0;TEXT:Lampe setzen auf \"offen\";EXP:\"offen\";"_qs;
        QTest::newRow("230 constant as object")
            << QStringList { t(u"5 einschalten") }
            << u"SYNTAX ERROR;ERROR 230;OBJECT:NACHT;ROW:1;TEXT:5 einschalten;EXP:5;"_qs;
        QTest::newRow("230 no week day") << QStringList {
            m(u"wenn Tag ist \"Montags\" dann"), m(u"wenn-Block-Ende")
        } << u"SYNTAX ERROR;ERROR 230;OBJECT:NACHT;ROW:0;TEXT:wenn Tag ist \"Montags\" dann;EXP:\"Montags\";"_qs;
        QTest::newRow("240 unexpected word") << QStringList {
            t(u"Lampe einschalten sofort")
        } << u"SYNTAX ERROR;ERROR 240;OBJECT:NACHT;ROW:1;TEXT:Lampe einschalten sofort;EXP:sofort;"_qs;
        QTest::newRow("240 no action")
            << QStringList { t(u"Lampe") }
            << u"SYNTAX ERROR;ERROR 240;OBJECT:NACHT;ROW:1;TEXT:Lampe;EXP:Lampe;"_qs;
        QTest::newRow("250 block left open") << QStringList {
            t(u"wenn Lampe eingeschaltet dann"), t(u"Lampe ausschalten")
        } << u"SYNTAX ERROR;ERROR:250;OBJECT:NACHT;ROW:1;TEXT:wenn Lampe eingeschaltet dann;EXP:wenn;"_qs;
        QTest::newRow("251 endewenn alone")
            << QStringList { t(u"Lampe einschalten"), t(u"endewenn") }
            << u"SYNTAX ERROR;ERROR:251;OBJECT:NACHT;ROW:2;TEXT:endewenn;EXP:endewenn;"_qs;
        QTest::newRow("252 dann missing") << QStringList {
            t(u"wenn Lampe eingeschaltet"), t(u"endewenn")
        } << u"SYNTAX ERROR;ERROR:252;OBJECT:NACHT;ROW:1;TEXT:wenn Lampe eingeschaltet;EXP:Lampe eingeschaltet;"_qs;
        QTest::newRow("256 faulty comparison")
            << QStringList { t(u"wenn Temp => 20 dann"), t(u"endewenn") }
            << u"SYNTAX ERROR;ERROR 256;OBJECT:NACHT;ROW:1;TEXT:wenn Temp => 20 dann;EXP:=>;"_qs;
        QTest::newRow("256 ist groesser") << QStringList {
            t(u"wenn Temp ist groesser 20 dann"), t(u"endewenn")
        } << u"SYNTAX ERROR;ERROR 256;OBJECT:NACHT;ROW:1;TEXT:wenn Temp ist groesser 20 dann;EXP:ist groesser;"_qs;
        QTest::newRow("261 block end alone") << QStringList {
            m(u"wenn-Block-Ende")
        } << u"SYNTAX ERROR;ERROR:261;OBJECT:NACHT;ROW:0;TEXT:wenn-Block-Ende;EXP:wenn-Block-Ende;"_qs;
        QTest::newRow("262 sonst alone")
            << QStringList { t(u"sonst") }
            << u"SYNTAX ERROR;ERROR:262;OBJECT:NACHT;ROW:1;TEXT:sonst;EXP:sonst;"_qs;
        QTest::newRow("263 range without DANN") << QStringList {
            g(u"WENN Temp ZWISCHEN 20,0 UND 25,5"), m(u"Lampe einschalten"), g(u"ENDEWENN")
        } << u"SYNTAX ERROR;ERROR:263;OBJECT:NACHT;ROW:0;TEXT:WENN Temp ZWISCHEN 20,0 UND 25,5;EXP:Temp ZWISCHEN 20,0 UND 25,5;"_qs;
        QTest::newRow("264 something else for dann") << QStringList {
            t(u"wenn Lampe eingeschaltet Lampe ausschalten"), t(u"endewenn")
        } << u"SYNTAX ERROR;ERROR:264;OBJECT:NACHT;ROW:1;TEXT:wenn Lampe eingeschaltet Lampe ausschalten;EXP:Lampe ausschalten;"_qs;
        QTest::newRow("265 second sonst") << QStringList {
            t(u"wenn Lampe eingeschaltet dann"), t(u"sonst"), t(u"sonst"), t(u"endewenn")
        } << u"SYNTAX ERROR;ERROR:265;OBJECT:NACHT;ROW:3;TEXT:sonst;EXP:sonst;"_qs;
        QTest::newRow("266 range end alone")
            << QStringList { g(u"ENDEWENN") }
            << u"SYNTAX ERROR;ERROR:266;OBJECT:NACHT;ROW:0;TEXT:ENDEWENN;EXP:ENDEWENN;"_qs;
        // EXP starts with the last six of the 70 opening brackets, so the reported expression
        // begins at bracket 65.
        QTest::newRow("999 nesting too deep")
            << QStringList { t(u"Zaehler:=") + QString(70, QLatin1Char('(')) + u"1"_qs
                   + QString(70, QLatin1Char(')')) }
            << u"SYNTAX ERROR;ERROR:999;OBJECT:NACHT;ROW:1;TEXT:Zaehler:="_qs
                + QString(70, QLatin1Char('(')) + u"1"_qs + QString(70, QLatin1Char(')'))
                + u";EXP:"_qs + QString(6, QLatin1Char('(')) + u"1"_qs
                + QString(70, QLatin1Char(')')) + u";"_qs;
    }
    // Any fault leaves the code empty, and the listing must match exactly one line.
    void faults()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        Project p;
        house::build(p);
        p.ObjList.find(u"Nacht"_qs)->AnwList = lines;
        const CompileOutput out = compile(p);
        QCOMPARE(listing(out), expected);
        QVERIFY(out.code.isEmpty());
    }

    // A thermostat whose channel names actuators becomes one line per assignment after the
    // profiles in use; the same project compiles to the same lines, and a project without
    // assignments stays in the first format version.
    void heatingLines()
    {
        Project p;
        house::build(p);
        // The plain house has no heating assignments, so it stays at format 1.
        QVERIFY(compile(p).code.startsWith(u"DYCODE;1"_qs));
        house::add(p, u"Heizstab"_qs, u"Licht"_qs);
        house::add(p, u"Klima"_qs, u"Licht"_qs);
        // The assignment text reads heat actuator, heat profile, cool actuator, cool profile:
        // Heizstab uses profile 2 and Klima profile 1.
        house::addThermostat(p, u"Bad"_qs, u"Heizstab;2;Klima;1"_qs);
        house::addThermostat(p, u"Flur"_qs, QString()); // no actuators: no line
        // Each entry is "heat/cool" with decimal commas and is sent with points and without "+".
        // Only profiles 1 and 2 are used, so the written profile 3 produces no HPROFIL line.
        p.HeatProfiles = u"+0,2/-0,3;-0,3/-0,6;+0,5/;/;/;/;/;"_qs;
        const CompileOutput out = compile(p);
        QVERIFY2(out.errors.isEmpty(), qPrintable(listing(out)));
        const int bad = int(p.ObjList.indexOf(u"Bad"_qs));
        // One HEIZ line is enough to switch the code to format 2.
        QCOMPARE(out.code.first(), u"DYCODE;2"_qs);
        const qsizetype at = out.code.indexOf(u"HPROFIL;1;0.2;-0.3"_qs);
        QVERIFY(at > 0);
        QCOMPARE(out.code.mid(at, 5),
            QStringList({ u"HPROFIL;1;0.2;-0.3"_qs, u"HPROFIL;2;-0.3;-0.6"_qs,
                u"HEIZ;H;V:%1:Temperatur;O:%1;%2;2"_qs.arg(bad).arg(
                    p.ObjList.indexOf(u"Heizstab"_qs)),
                u"HEIZ;K;V:%1:Temperatur;O:%1;%2;1"_qs.arg(bad).arg(p.ObjList.indexOf(u"Klima"_qs)),
                u"SONNE"_qs }));
        // A second compile of the same project gives identical lines.
        QCOMPARE(compile(p).code, out.code);
    }

    // An assignment the engine could not carry out is a fault of the thermostat.
    void heatingFaults_data()
    {
        QTest::addColumn<QString>("actuators");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown actuator")
            << u"Heizstab9;2;;"_qs
            << u"ERROR 201;OBJECT:BAD;TEXT:Heizaktor Heizstab9 Profil 2;EXP:Heizstab9;"_qs;
        QTest::newRow("actuator with three states")
            << u";;Rollo;2"_qs
            << u"ERROR:209;OBJECT:BAD;TEXT:Kühlaktor Rollo Profil 2;EXP:Rollo;"_qs;
        QTest::newRow("actuator a number")
            << u"Dimmer;2;;"_qs
            << u"ERROR:209;OBJECT:BAD;TEXT:Heizaktor Dimmer Profil 2;EXP:Dimmer;"_qs;
        QTest::newRow("no profile")
            << u"Lampe;0;;"_qs << u"ERROR 230;OBJECT:BAD;TEXT:Heizaktor Lampe Profil 0;EXP:0;"_qs;
        QTest::newRow("profile not written")
            << u"Lampe;3;;"_qs << u"ERROR 230;OBJECT:BAD;TEXT:Heizaktor Lampe Profil 3;EXP:3;"_qs;
        QTest::newRow("profile beyond seven")
            << u"Lampe;8;;"_qs << u"ERROR 230;OBJECT:BAD;TEXT:Heizaktor Lampe Profil 8;EXP:8;"_qs;
        QTest::newRow("half a profile")
            << u"Lampe;4;;"_qs << u"ERROR 230;OBJECT:BAD;TEXT:Heizaktor Lampe Profil 4;EXP:4;"_qs;
    }
    void heatingFaults()
    {
        QFETCH(QString, actuators);
        QFETCH(QString, expected);
        Project p;
        house::build(p);
        house::addThermostat(p, u"Bad"_qs, actuators);
        // Profile 3 is empty, profile 4 has only a heat value, and there are seven entries; the
        // rows "profile not written", "half a profile" and "profile beyond seven" rely on these.
        p.HeatProfiles = u"+0,2/-0,3;-0,3/-0,6;/;+0,2/;/;/;/;"_qs;
        const CompileOutput out = compile(p);
        QCOMPARE(listing(out), expected);
        QVERIFY(out.code.isEmpty());
    }

    void heatingNeedsAReading()
    {
        Project p;
        house::build(p);
        // With the thermostat's SysVars cleared, it has no reading. The fault is 209, with the
        // thermostat's own name as EXP.
        house::addThermostat(p, u"Bad"_qs, u"Lampe;2;;"_qs)->SysVars.clear();
        p.HeatProfiles = u"/;-0,3/-0,6;/;/;/;/;/;"_qs;
        QCOMPARE(
            listing(compile(p)), u"ERROR:209;OBJECT:BAD;TEXT:Heizaktor Lampe Profil 2;EXP:Bad;"_qs);
    }
};

QTEST_GUILESS_MAIN(TestProgramCompiler)
#include "test_program_compiler.moc"
