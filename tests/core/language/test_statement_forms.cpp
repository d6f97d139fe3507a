// What the statement dialogs offer for each kind of object, the texts their choices give and
// how an old line is read back into the same choices.

#include "core/language/statement_forms.h"
#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "house_project.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QChar kQ = QLatin1Char('"');
const QString kBel = QString(stmt::kBel);

QString q(const QString &text)
{
    return kQ + text + kQ;
}

// The house plus objects for the rows the house lacks.
void buildHouse(Project &p)
{
    house::build(p);
    TPSObj *rollo = p.ObjList.find(u"Rollo"_qs);
    // A DevCode of 1300 is what gives Rollo the extra " fahren auf" action; Markise keeps the
    // default DevCode and is the "shutter other device" row without it.
    rollo->DevCode = 1300;
    // Each entry of the form nZ:label; turns into a quoted value of the drive action, so Rollo's
    // targets are expected as "oben", "ganz unten" and "halb" in that order.
    rollo->TypInfo = u"1Z:oben;2Z:ganz unten;3Z:halb;"_qs;
    // Markise copies Rollo's state entries, so the two shutters differ only in DevCode and any
    // difference in their forms comes from that.
    TPSObj *rollo2 = house::add(p, u"Markise"_qs, u"Markise"_qs);
    rollo2->TypInfo = rollo->TypInfo;
    TPSObj *taster = house::add(p, u"Klingel"_qs, u"Taster"_qs);
    // With two states Klingel gets the Set face. The data row checks first, second and last entry,
    // so with a count of 2 "gedrückt" is both the second and the last entry.
    taster->TypInfo = u"1Z:aus;2Z:gedrückt;"_qs;
    TPSObj *melder = house::add(p, u"Melder"_qs, u"Zahl"_qs);
    // ValCode and HdwKind 711 give Melder the list "Meldung 1" to "Meldung 3". A chosen entry is
    // written as its position, so "Meldung 2" becomes 2.
    melder->ValCode = 711;
    melder->HdwKind = 711;
    TPSObj *ventil = house::add(p, u"Ventil"_qs, u"EAGeraet"_qs);
    // ValCode 9 cuts the switching actions down to einschalten and ausschalten, with no toggle and
    // no " gleich wie ".
    ventil->ValCode = 9;
    TPSObj *hidden = house::add(p, u"Versteckt"_qs, u"Licht"_qs);
    // InternObj 2 here and Used set to false on the next line keep these two objects out of
    // Flurlicht's sameAsObjects, as valuesPerAction checks.
    hidden->InternObj = 2;
    house::add(p, u"Alt"_qs, u"Licht"_qs)->Used = false;
}

// Every form in these tests is built with the project's "Nacht" object as the second argument. The
// Q_ASSERT stops a misspelt object name from reaching the dereference in debug builds.
ObjectActionForm formOf(const Project &p, const QString &name)
{
    const TPSObj *obj = p.ObjList.find(name);
    Q_ASSERT(obj);
    return ObjectActionFormOf(p, *p.ObjList.find(u"Nacht"_qs), *obj);
}

} // namespace

// Registering the type lets buildAndReadBack_data use ObjectActionChoice as a column type.
Q_DECLARE_METATYPE(ObjectActionChoice)

class TestStatementForms : public QObject
{
    Q_OBJECT

    Project m_p;

private Q_SLOTS:
    // The expected texts use a decimal comma ("6,0", "21,5"), so the German locale is pinned
    // before anything is built. m_p is then shared by all tests except fileStatements and
    // macroSelection, which build their own Project.
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        buildHouse(m_p);
    }

    // Each row gives an object and the face, action list, index of the first action that needs a
    // value, sampled values, value count and duration flag that its form must show.
    void facesByValueCode_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("face");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("firstValueAction");
        QTest::addColumn<QStringList>("values"); // first, second and last of the value list
        QTest::addColumn<int>("valueCount");
        QTest::addColumn<bool>("duration");
        // Faces are stored as int so the rows hold plain numbers that can be compared.
        const int act = int(ActionFace::Action), set = int(ActionFace::Set);
        const QStringList switching
            = { u" einschalten"_qs, u" ausschalten"_qs, u" umschalten"_qs, u" gleich wie "_qs };
        // firstValueAction 3 is the index of " gleich wie " in switching, the first action here
        // that takes a value.
        QTest::newRow("light") << u"Flurlicht"_qs << act << switching << 3 << QStringList() << 0
                               << true;
        QTest::newRow("push button: states")
            << u"Klingel"_qs << set << QStringList() << -1
            << QStringList { q(u"aus"_qs), q(u"gedrückt"_qs), q(u"gedrückt"_qs) } << 2 << true;
        QTest::newRow("door contact")
            << u"Tuer"_qs << act << QStringList { u" schliessen"_qs, u" öffnen"_qs } << -1
            << QStringList() << 0 << true;
        // Index 2 here points at " fahren auf". For Markise, which lacks that action, index 2 is "
        // gleich wie ".
        QTest::newRow("shutter 1300") << u"Rollo"_qs << act
                                      << QStringList { u" schliessen"_qs, u" öffnen"_qs,
                                             u" fahren auf"_qs, u" gleich wie "_qs }
                                      << 2 << QStringList() << 0 << true;
        QTest::newRow("shutter other device")
            << u"Markise"_qs << act
            << QStringList { u" schliessen"_qs, u" öffnen"_qs, u" gleich wie "_qs } << 2
            << QStringList() << 0 << true;
        QTest::newRow("value code 9")
            << u"Ventil"_qs << act << QStringList { u" einschalten"_qs, u" ausschalten"_qs } << -1
            << QStringList() << 0 << true;
        QTest::newRow("text") << u"Anzeige"_qs << int(ActionFace::Text)
                              << QStringList { u" setzen auf"_qs } << -1 << QStringList() << 0
                              << false;
        // 101 values are the numbers 0 to 100 inclusive.
        QTest::newRow("dimmer 0..maxVal")
            << u"Dimmer"_qs << set << QStringList() << -1
            << QStringList { u"0"_qs, u"1"_qs, u"100"_qs } << 101 << false;
        QTest::newRow("message number")
            << u"Melder"_qs << set << QStringList() << -1
            << QStringList { u"Meldung 1"_qs, u"Meldung 2"_qs, u"Meldung 3"_qs } << 3 << false;
        // 6,0 to 30,0 in steps of 0,5 gives (30 − 6) / 0,5 + 1 = 49 values.
        QTest::newRow("heating setpoint")
            << u"Heizung"_qs << set << QStringList() << -1
            << QStringList { u"6,0"_qs, u"6,5"_qs, u"30,0"_qs } << 49 << false;
        QTest::newRow("number without list")
            << u"Zaehler"_qs << set << QStringList() << -1 << QStringList() << 0 << false;
        QTest::newRow("no row: nothing to choose")
            << u"Alarm"_qs << act << QStringList() << -1 << QStringList() << 0 << false;
    }
    // Fetches one row, builds the form and compares each field. The values are compared only as
    // the first, second and last entry plus the total count.
    void facesByValueCode()
    {
        QFETCH(QString, object);
        QFETCH(int, face);
        QFETCH(QStringList, actions);
        QFETCH(int, firstValueAction);
        QFETCH(QStringList, values);
        QFETCH(int, valueCount);
        QFETCH(bool, duration);
        const ObjectActionForm f = formOf(m_p, object);
        QCOMPARE(int(f.face), face);
        QCOMPARE(f.actions, actions);
        QCOMPARE(f.firstValueAction, firstValueAction);
        QCOMPARE(f.values.size(), valueCount);
        // This check only runs for rows with at least two values, since it reads at(1).
        if (valueCount > 0)
            QCOMPARE((QStringList { f.values.first(), f.values.at(1), f.values.last() }), values);
        QCOMPARE(f.durationOffered, duration);
        // A hint must be present exactly when the Action face offers no action; every other row
        // must have an empty hint.
        QCOMPARE(f.actions.isEmpty() && f.face == ActionFace::Action, !f.hint.isEmpty());
        // Among these rows only Zaehler lets the value be typed, and only Dimmer offers a speed.
        QCOMPARE(f.valueTyped, object == u"Zaehler"_qs);
        QCOMPARE(f.speedOffered, object == u"Dimmer"_qs);
    }

    void valuesPerAction()
    {
        const ObjectActionForm light = formOf(m_p, u"Flurlicht"_qs);
        // Used switchable objects only: not itself, no internal bit 2, nothing unused.
        QVERIFY(light.sameAsObjects.contains(u"Lampe"_qs));
        QVERIFY(light.sameAsObjects.contains(u"Rollo"_qs));
        // Dimmer and Anzeige are excluded too; their forms use the Set and Text faces rather than
        // switching actions.
        for (const QString &absent :
            { u"Flurlicht"_qs, u"Versteckt"_qs, u"Alt"_qs, u"Dimmer"_qs, u"Anzeige"_qs })
            QVERIFY2(!light.sameAsObjects.contains(absent), qPrintable(absent));
        // The values of " gleich wie " are exactly sameAsObjects, while the toggle action has no
        // values at all.
        QCOMPARE(ActionValues(light, u" gleich wie "_qs), light.sameAsObjects);
        QVERIFY(ActionValues(light, u" umschalten"_qs).isEmpty());
        QVERIFY(ActionNeedsValue(light, u" gleich wie "_qs));
        QVERIFY(!ActionNeedsValue(light, u" umschalten"_qs));
        // The form as a whole has durationOffered set, yet per action only einschalten offers a
        // duration.
        QVERIFY(ActionOffersDuration(light, u" einschalten"_qs));
        QVERIFY(!ActionOffersDuration(light, u" ausschalten"_qs));

        const ObjectActionForm rollo = formOf(m_p, u"Rollo"_qs);
        // The drive values come from Rollo's TypInfo, each one quoted by q().
        QCOMPARE(ActionValues(rollo, u" fahren auf"_qs),
            (QStringList { q(u"oben"_qs), q(u"ganz unten"_qs), q(u"halb"_qs) }));
        QVERIFY(ActionNeedsValue(rollo, u" fahren auf"_qs));
        QVERIFY(!ActionNeedsValue(rollo, u" öffnen"_qs));
    }

    void buildAndReadBack_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<ObjectActionChoice>("choice");
        QTest::addColumn<QString>("text"); // empty: incomplete

        // The action helper fills the action, value and duration. The value helper fills only the
        // value and shownName, as the Set-face rows need.
        auto action = [](const QString &a, const QString &value = {}, const QString &d = {}) {
            ObjectActionChoice c;
            c.action = a;
            c.value = value;
            c.duration = d;
            return c;
        };
        auto value = [](const QString &v, const QString &shown = {}) {
            ObjectActionChoice c;
            c.value = v;
            c.shownName = shown;
            return c;
        };
        ObjectActionChoice text;
        text.textLines = QStringList { u"Guten"_qs, u"Morgen"_qs };

        // A duration of whole minutes is written in words, so 00:05:00 becomes "5 Minuten".
        QTest::newRow("on for 5 minutes")
            << u"Flurlicht"_qs << action(u" einschalten"_qs, {}, u"00:05:00"_qs)
            << u"Flurlicht einschalten für 5 Minuten"_qs;
        // A duration with hours and seconds is not turned into words but kept as a quoted hh:mm:ss
        // time.
        QTest::newRow("on for 01:00:05")
            << u"Flurlicht"_qs << action(u" einschalten"_qs, {}, u"01:00:05"_qs)
            << u"Flurlicht einschalten für "_qs + q(u"01:00:05"_qs);
        QTest::newRow("on for 30 seconds")
            << u"Flurlicht"_qs << action(u" einschalten"_qs, {}, u"00:00:30"_qs)
            << u"Flurlicht einschalten für 30 Sekunden"_qs;
        QTest::newRow("toggle needs nothing")
            << u"Lampe"_qs << action(u" umschalten"_qs) << u"Lampe umschalten"_qs;
        // The action text ends with a blank and the object follows after another blank, which
        // gives two blanks before Flurlicht.
        QTest::newRow("same as: two blanks")
            << u"Lampe"_qs << action(u" gleich wie "_qs, u"Flurlicht"_qs)
            << u"Lampe gleich wie  Flurlicht"_qs;
        // " gleich wie " without an object is incomplete, so the build returns empty text.
        QTest::newRow("same as without object")
            << u"Lampe"_qs << action(u" gleich wie "_qs) << QString();
        // The chosen entry keeps its quotes, but its blank is written as an underscore: "ganz
        // unten" becomes "ganz_unten".
        QTest::newRow("drive to a state with a blank")
            << u"Rollo"_qs << action(u" fahren auf"_qs, q(u"ganz unten"_qs))
            << u"Rollo fahren auf "_qs + q(u"ganz_unten"_qs);
        QTest::newRow("open") << u"Tuer"_qs << action(u" öffnen"_qs) << u"Tuer öffnen"_qs;
        // Markise has no " fahren auf" action, so choosing it gives an incomplete statement.
        QTest::newRow("drive offered only on 1300")
            << u"Markise"_qs << action(u" fahren auf"_qs, q(u"halb"_qs)) << QString();
        QTest::newRow("set a state") << u"Klingel"_qs << value(q(u"gedrückt"_qs))
                                     << u"Klingel setzen auf "_qs + q(u"gedrückt"_qs);
        QTest::newRow("set nothing") << u"Klingel"_qs << value(QString()) << QString();
        // The two text lines are joined with kBel inside a single quoted value.
        QTest::newRow("text of two lines")
            << u"Anzeige"_qs << text
            << u"Anzeige setzen auf "_qs + q(u"Guten"_qs + kBel + u"Morgen"_qs);
        QTest::newRow("dimmer") << u"Dimmer"_qs << value(u"40"_qs, u"Dimmer"_qs)
                                << u"Dimmer setzen auf 40"_qs;
        // "Meldung 2" is written as 2, its position in the list counted from 1.
        QTest::newRow("message number by position")
            << u"Melder"_qs << value(u"Meldung 2"_qs, u"Melder"_qs) << u"Melder setzen auf 2"_qs;
        QTest::newRow("setpoint") << u"Heizung"_qs << value(u"21,5"_qs, u"Heizung"_qs)
                                  << u"Heizung setzen auf 21,5"_qs;
        // The text starts with the shown name instead of the object's name, with blanks turned
        // into underscores: "Heizung Solltemperatur" becomes Heizung_Solltemperatur.
        QTest::newRow("number under its shown name")
            << u"Zaehler"_qs << value(u"steuern"_qs, u"Heizung Solltemperatur"_qs)
            << u"Heizung_Solltemperatur setzen auf steuern"_qs;
        // A typed value is also written with underscores: "ab und zu" becomes ab_und_zu.
        QTest::newRow("typed word gets underscores")
            << u"Zaehler"_qs << value(u"ab und zu"_qs, u"Zaehler"_qs)
            << u"Zaehler setzen auf ab_und_zu"_qs;
        // An empty action on an object with no actions gives an incomplete statement.
        QTest::newRow("no action to choose") << u"Alarm"_qs << action(QString()) << QString();
    }
    // (a) the text or incomplete; (b) the line read back builds the identical text.
    void buildAndReadBack()
    {
        QFETCH(QString, object);
        QFETCH(ObjectActionChoice, choice);
        QFETCH(QString, text);
        const TPSObj &obj = *m_p.ObjList.find(object);
        const ObjectActionForm f = formOf(m_p, object);
        const BuiltStatement built = BuildObjectAction(obj, f, choice);
        QCOMPARE(built.text, text);
        QCOMPARE(built.incomplete, text.isEmpty());
        if (text.isEmpty())
            return;
        // The line is read back with two leading blanks in front, so the read has to accept
        // indentation. Building again from the choice that was read must give the same text.
        const ObjectActionChoice read = ReadObjectAction(obj, f, u"  "_qs + text, object);
        QCOMPARE(BuildObjectAction(obj, f, read).text, text);
        // Only the field that matters for the face is compared: text lines for Text, the list
        // value when a list exists, and otherwise the action.
        if (f.face == ActionFace::Text)
            QCOMPARE(read.textLines, choice.textLines);
        else if (!f.values.isEmpty())
            QCOMPARE(read.value, choice.value);
        else if (f.face == ActionFace::Action)
            QCOMPARE(read.action, choice.action);
    }

    void readingOldLines()
    {
        const TPSObj &rollo = *m_p.ObjList.find(u"Rollo"_qs);
        const ObjectActionForm rf = formOf(m_p, u"Rollo"_qs);
        // BuildDriveTo writes the state in its underscored form. Reading it back must map it to
        // the list entry that has the blank.
        ObjectActionChoice c
            = ReadObjectAction(rollo, rf, BuildDriveTo(u"Rollo"_qs, u"ganz unten"_qs), u"Rollo"_qs);
        QCOMPARE(c.action, u" fahren auf"_qs);
        QCOMPARE(c.value, q(u"ganz unten"_qs)); // the list entry, not the written form

        const TPSObj &light = *m_p.ObjList.find(u"Flurlicht"_qs);
        const ObjectActionForm lf = formOf(m_p, u"Flurlicht"_qs);
        // Durations written in words and durations written as a quoted time both read back as
        // hh:mm:ss. A line without a duration reads back an empty one.
        const struct
        {
            QString line, action, duration;
        } switching[] = {
            { u"Flurlicht einschalten für 30 Sekunden"_qs, u" einschalten"_qs, u"00:00:30"_qs },
            { u"Flurlicht einschalten für 10 Minuten"_qs, u" einschalten"_qs, u"00:10:00"_qs },
            { u"Flurlicht einschalten für "_qs + q(u"00:01:30"_qs), u" einschalten"_qs,
                u"00:01:30"_qs },
            { u"Flurlicht ausschalten"_qs, u" ausschalten"_qs, QString() },
        };
        for (const auto &row : switching) {
            c = ReadObjectAction(light, lf, row.line, u"Flurlicht"_qs);
            QCOMPARE(c.action, row.action);
            QCOMPARE(c.duration, row.duration);
        }
        // A line built by BuildSameAs reads back as the " gleich wie " action with the other
        // object as its value.
        c = ReadObjectAction(light, lf, BuildSameAs(u"Flurlicht"_qs, u"Lampe"_qs), u"Flurlicht"_qs);
        QCOMPARE(c.action, u" gleich wie "_qs);
        QCOMPARE(c.value, u"Lampe"_qs);

        // A dimmer line keeps its speed apart; the shown name comes from the line.
        const TPSObj &dimmer = *m_p.ObjList.find(u"Dimmer"_qs);
        // The speed 3 is read into its own field, and "anders" passed as the last argument does
        // not replace the name taken from the line.
        c = ReadObjectAction(dimmer, formOf(m_p, u"Dimmer"_qs),
            BuildSetNumber(u"Dimmer"_qs, u"40"_qs, u"3"_qs), u"anders"_qs);
        QCOMPARE(c.value, u"40"_qs);
        QCOMPARE(c.speed, u"3"_qs);
        QCOMPARE(c.shownName, u"Dimmer"_qs);
        QCOMPARE(BuildObjectAction(dimmer, formOf(m_p, u"Dimmer"_qs), c).text,
            u"Dimmer setzen auf 40 Geschwindigkeit 3"_qs);
        // With the speed cleared, the " Geschwindigkeit 3" suffix disappears from the rebuilt
        // text.
        c.speed.clear();
        QCOMPARE(BuildObjectAction(dimmer, formOf(m_p, u"Dimmer"_qs), c).text,
            u"Dimmer setzen auf 40"_qs);

        // A value outside a choose-only list selects nothing.
        c = ReadObjectAction(dimmer, formOf(m_p, u"Dimmer"_qs), u"Dimmer setzen auf 400"_qs, {});
        QCOMPARE(c.value, QString());
        const TPSObj &melder = *m_p.ObjList.find(u"Melder"_qs);
        // The number 3 is turned back into the third list entry.
        c = ReadObjectAction(melder, formOf(m_p, u"Melder"_qs), u"Melder setzen auf 3"_qs, {});
        QCOMPARE(c.value, u"Meldung 3"_qs);

        const TPSObj &anzeige = *m_p.ObjList.find(u"Anzeige"_qs);
        // A text line that contains a blank ("b c") comes back unchanged; only kBel separates the
        // lines.
        c = ReadObjectAction(anzeige, formOf(m_p, u"Anzeige"_qs),
            BuildSetText(u"Anzeige"_qs, { u"a"_qs, u"b c"_qs, u"d"_qs }), u"Anzeige"_qs);
        QCOMPARE(c.textLines, (QStringList { u"a"_qs, u"b c"_qs, u"d"_qs }));
    }

    // Durations are hh:mm:ss. Whole seconds below a minute and whole minutes are written in words,
    // other times are written as they are, and zero or a blank field gives no statement.
    void waitStatements_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << u"00:00:05"_qs << u"warte 5 Sekunden"_qs;
        QTest::newRow("minutes") << u"00:02:00"_qs << u"warte 2 Minuten"_qs;
        // Even a whole hour is kept as a time rather than written in words.
        QTest::newRow("one hour is a time") << u"01:00:00"_qs << u"warte 01:00:00"_qs;
        QTest::newRow("mixed") << u"00:01:30"_qs << u"warte 00:01:30"_qs;
        QTest::newRow("zero") << u"00:00:00"_qs << QString();
        QTest::newRow("empty field") << u"  :  :  "_qs << QString();
    }
    void waitStatements()
    {
        QFETCH(QString, duration);
        QFETCH(QString, text);
        // The wait statement is read back with leading blanks, and only when one was built.
        QCOMPARE(BuildWaitStatement(duration), text);
        if (!text.isEmpty())
            QCOMPARE(ReadWaitStatement(u"    "_qs + text), duration);
    }

    // The path is quoted inside brackets after a keyword that depends on the mode. Reading with
    // the wrong mode yields an empty path.
    void fileStatements()
    {
        const QString wave = u"/home/haus/Gong 1.wav"_qs;
        const QString audio = BuildFileStatement(FileMode::Audio, wave);
        QCOMPARE(audio, u"Wave-Datei abspielen ("_qs + q(wave) + u")"_qs);
        QCOMPARE(ReadFileStatement(FileMode::Audio, audio), wave);
        const QString program = BuildFileStatement(FileMode::Program, u"/usr/bin/xterm"_qs);
        QCOMPARE(program, u"Starte Windows-Programm ("_qs + q(u"/usr/bin/xterm"_qs) + u")"_qs);
        QCOMPARE(ReadFileStatement(FileMode::Program, program), u"/usr/bin/xterm"_qs);
        QCOMPARE(ReadFileStatement(FileMode::Program, audio), QString());

        QCOMPARE(FileFormOf(FileMode::Audio).caption, u"Audio-Datei abspielen"_qs);
        QCOMPARE(FileFormOf(FileMode::Program).caption, u"Programm starten"_qs);
        QCOMPARE(FileFormOf(FileMode::Audio).prompt,
            u"Geben Sie Pfad und Namen der abzuspielenden Audio-Datei ein."_qs);
        QCOMPARE(FileFormOf(FileMode::Program).prompt,
            u"Geben Sie Pfad und Namen des Programms an, das gestartet werden soll"_qs);

        // The start folder falls back to projectDir when the path is empty, bare, in Windows form
        // or in a folder that does not exist.
        QTemporaryDir dir;
        Project p;
        p.EinstData.SysLibDAT = dir.path();
        for (FileMode mode : { FileMode::Audio, FileMode::Program })
            QCOMPARE(FileStartFolder(p, mode, QString()), p.EinstData.projectDir());
        QVERIFY(QDir(dir.path()).mkdir(u"Klang"_qs));
        const QString klang = dir.filePath(u"Klang"_qs);
        // A folder that exists is used even when the file in it does not exist yet; the folder
        // path itself is also accepted.
        QCOMPARE(FileStartFolder(p, FileMode::Audio, klang + u"/noch nicht da.wav"_qs), klang);
        QCOMPARE(FileStartFolder(p, FileMode::Audio, klang), klang);
        for (const QString &elsewhere :
            { u"Gong.wav"_qs, u"C:\\Sounds\\Gong.wav"_qs, dir.filePath(u"fehlt/Gong.wav"_qs) })
            QCOMPARE(FileStartFolder(p, FileMode::Audio, elsewhere), p.EinstData.projectDir());
    }

    // Lampe, Flurlicht, Rollo and Tuer are changed so that HdwTyp, Used and InternObj each decide
    // whether a name appears in a list.
    void macroSelection()
    {
        Project p;
        house::build(p);
        p.ObjList.find(u"Lampe"_qs)->HdwTyp = 1;
        p.ObjList.find(u"Flurlicht"_qs)->HdwTyp = 2;
        p.ObjList.find(u"Rollo"_qs)->Used = false;
        p.ObjList.find(u"Tuer"_qs)->InternObj = 1;

        // With "nacht" passed as the third argument, the Call list contains Flurlicht and Knopf
        // but none of the names checked as absent below, Nacht among them.
        MacroSelectForm call = MacroSelectFormOf(p, MacroSelectMode::Call, u"nacht"_qs);
        QCOMPARE(call.caption, u"Makro aufrufen"_qs);
        QCOMPARE(call.prompt,
            u"Das ausgewählte Makro wird sofort ausgeführt,\ndanach wird die Ausführung des aktuellen Makros fortgesetzt"_qs);
        QVERIFY(call.names.contains(u"Flurlicht"_qs));
        QVERIFY(call.names.contains(u"Knopf"_qs));
        for (const QString &absent :
            { u"Lampe"_qs, u"Rollo"_qs, u"Tuer"_qs, u"Nacht"_qs, u"Uhr"_qs })
            QVERIFY2(!call.names.contains(absent), qPrintable(absent));
        QCOMPARE(MacroSelectFormOf(p, MacroSelectMode::Start, {}).prompt,
            u"Das ausgewählte Makro wird erst nach Beendigung\ndes aktuellen Makros ausgeführt"_qs);
        // DeviceTime lists exactly the two objects that were given a HdwTyp, in the order shown.
        QCOMPARE(MacroSelectFormOf(p, MacroSelectMode::DeviceTime, {}).names,
            (QStringList { u"Flurlicht"_qs, u"Lampe"_qs }));
        const MacroSelectForm noSend = MacroSelectFormOf(p, MacroSelectMode::NoSend, {});
        QCOMPARE(noSend.caption, u"Nicht senden an"_qs);
        // NoSend lists only Lampe, the object with HdwTyp 1. Passing "Lampe" as the third argument
        // leaves nothing, which gives the "Kein Makro" prompt.
        QCOMPARE(noSend.names, QStringList { u"Lampe"_qs });
        QCOMPARE(MacroSelectFormOf(p, MacroSelectMode::NoSend, u"Lampe"_qs).prompt,
            u"Kein Makro zur Auswahl vorhanden"_qs);

        // Call, Start and NoSend put a keyword first and turn blanks into underscores, while
        // Choose and DeviceTime return the name as it is. An empty name gives no text in every
        // mode.
        const struct
        {
            MacroSelectMode mode;
            QString text;
        } results[] = {
            { MacroSelectMode::Call, u"Makro aufrufen Flur_1"_qs },
            { MacroSelectMode::Start, u"Makro starten Flur_1"_qs },
            { MacroSelectMode::Choose, u"Flur 1"_qs },
            { MacroSelectMode::DeviceTime, u"Flur 1"_qs },
            { MacroSelectMode::NoSend, u"NOSEND Flur_1"_qs },
        };
        for (const auto &r : results) {
            QCOMPARE(BuildMacroSelection(r.mode, u"Flur 1"_qs), r.text);
            QCOMPARE(BuildMacroSelection(r.mode, QString()), QString());
        }
        // Reading skips leading blanks, and Choose accepts a "Makro starten" line, but Call
        // rejects one.
        QCOMPARE(
            ReadMacroSelection(MacroSelectMode::Call, u"  Makro aufrufen Flur"_qs), u"Flur"_qs);
        QCOMPARE(ReadMacroSelection(MacroSelectMode::Choose, u"Makro starten Flur"_qs), u"Flur"_qs);
        QCOMPARE(ReadMacroSelection(MacroSelectMode::NoSend, u"NOSEND Lampe"_qs), u"Lampe"_qs);
        QCOMPARE(ReadMacroSelection(MacroSelectMode::Call, u"Makro starten Flur"_qs), QString());
    }

    void mailStatements()
    {
        // The statement puts the address, a comma and then the lines joined by kBel, all in one
        // quoted string inside brackets.
        const MailChoice two { u"x"_qs, { u"l1"_qs, u"l2"_qs } };
        const QString text = BuildMailStatement(two);
        QCOMPARE(text, u"e-mail senden ("_qs + kQ + u"x,l1"_qs + kBel + u"l2"_qs + kQ + u")"_qs);
        QCOMPARE(ReadMailStatement(text), two);

        const MailChoice noText { u"a@b.de"_qs, {} };
        QCOMPARE(BuildMailStatement(noText), u"e-mail senden ("_qs + q(u"a@b.de"_qs) + u")"_qs);
        QCOMPARE(ReadMailStatement(BuildMailStatement(noText)), noText);
        // An empty choice, with no address and no lines, gives no statement.
        QCOMPARE(BuildMailStatement(MailChoice {}), QString());

        // A long text is cut so that the statement ends with the quote and bracket after at
        // most 1021 characters.
        const MailChoice longOne { u"a@b.de"_qs, { QString(600, u'x'), QString(600, u'y') } };
        const QString cut = BuildMailStatement(longOne);
        // 600 x plus 600 y cannot fit, so the y line is shortened until the whole statement is
        // 1021 characters long.
        QCOMPARE(cut.size(), 1021);
        QVERIFY(cut.endsWith(u"y\")"_qs));
        // After the cut both lines still read back, and the first one stays whole at 600
        // characters.
        const MailChoice back = ReadMailStatement(cut);
        QCOMPARE(back.address, u"a@b.de"_qs);
        QCOMPARE(back.lines.size(), 2);
        QCOMPARE(back.lines.first(), QString(600, u'x'));

        // In these cases both an "@" and a dot are needed: "ab.de" has no "@" and "a@bde" has no
        // dot.
        QVERIFY(MailAddressPlausible(u"a@b.de"_qs));
        QVERIFY(!MailAddressPlausible(u"ab.de"_qs));
        QVERIFY(!MailAddressPlausible(u"a@bde"_qs));
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestStatementForms)
#include "test_statement_forms.moc"
