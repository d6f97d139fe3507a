/*
 * Checks the objdef functions that serve the object definition: mapping stored interval and
 * input-option bits to list entries and back, evaluating an object's kind, fixed start values,
 * splitting a program into held, automatic and manual lines, local variable rows, name and kind
 * lists, compiler fault messages and lines, text search and replace, and name checks. Most cases
 * are table-driven. Cases that need a project build one through House, which pins the German
 * locale first so the decimal commas in the expected strings hold. Objects are copied out of the
 * project before EvaluateKind changes them, so each row sees the house exactly as built.
 */
#include "core/language/object_definition.h"
#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "house_project.h"
#include "test_support.h"

#include <QtTest>

using namespace objdef;

namespace {

// The locale is pinned before house::build, so building the project and every later formatting
// step use the same locale.
struct House
{
    Project project;
    House()
    {
        testsupport::pinGermanLocale();
        house::build(project);
    }
    // Callers dereference the result at once, so they pass only names the built house defines.
    TPSObj *obj(const QString &name) { return project.ObjList.find(name); }
};

// kGenerated as a one-character string; it forms the manual line that a stored "§" line turns
// into.
const QString kG = QString(stmt::kGenerated);

} // namespace

class TestObjectDefinition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns are the stored value, the entry shown for it, and the value written back for that
    // entry. In the "old three" row, 3 shows as "4 x je Sekunde" and writes back 4, so the old
    // value is not kept. 8192 and 0 show an empty entry and write back 0.
    void intervalsReadAndWrite_data()
    {
        QTest::addColumn<int>("execTime");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored");
        QTest::newRow("day change") << 16384 << u"bei Tageswechsel"_qs << 16384;
        QTest::newRow("minute") << 256 << u"jede Minute"_qs << 256;
        QTest::newRow("old three") << 3 << u"4 x je Sekunde"_qs << 4;
        QTest::newRow("8192 unknown") << 8192 << QString() << 0;
        QTest::newRow("none") << 0 << QString() << 0;
        QTest::newRow("permanent") << 1 << u"permanent"_qs << 1;
    }
    void intervalsReadAndWrite()
    {
        QFETCH(int, execTime);
        QFETCH(QString, entry);
        QFETCH(int, stored);
        const int i = IntervalIndex(quint16(execTime));
        QCOMPARE(IntervalEntries().at(i), entry);
        QCOMPARE(int(IntervalValue(i)), stored);
    }

    // Bits 256 and 512 select options 1 and 2, and all other bits survive: 256|4 set to option 2
    // gives 512|4, and 512|1 set to option 0 gives 1.
    void inputOptionsKeepOtherBits()
    {
        QCOMPARE(InputOptionIndex(0), 0);
        QCOMPARE(InputOptionIndex(256 | 1), 1);
        QCOMPARE(InputOptionIndex(512), 2);
        QCOMPARE(WithInputOption(256 | 4, 2), 512 | 4);
        QCOMPARE(WithInputOption(512 | 1, 0), 1);
        QCOMPARE(InputOptionEntries().at(2), u"Keine Eingabe aus WEB"_qs);
    }

    void kindEvaluation_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("art");
        QTest::addColumn<int>("valCode");
        QTest::addColumn<QString>("start"); // "<none>" when the kind gives none
        QTest::addColumn<QStringList>("states");
        const QString none = u"<none>"_qs;
        QTest::newRow("number to light") << u"Zaehler"_qs << u"Licht"_qs << true << u"U"_qs << 2
                                         << none << QStringList { u"aus"_qs, u"an"_qs };
        QTest::newRow("light to shutter")
            << u"Lampe"_qs << u"Rolllade"_qs << true << u"U"_qs << 6 << none
            << QStringList { u"oben"_qs, u"viertel"_qs, u"halb"_qs, u"dreiviertel"_qs,
                   u"unten"_qs };
        QTest::newRow("temperature") << u"Lampe"_qs << u"TempSensor"_qs << true << u"N"_qs << 151
                                     << u"-99999999"_qs << QStringList();
        // The kind defaults follow the evaluation: a dimmer ends with its hardware code.
        QTest::newRow("dimmer") << u"Lampe"_qs << u"Dimmer"_qs << true << u"N"_qs << 40100
                                << u"0"_qs << QStringList();
        QTest::newRow("thermostat") << u"Lampe"_qs << u"Raumthermostat"_qs << true << u"N"_qs
                                    << 10000 << u"0.0"_qs << QStringList();
        QTest::newRow("text picked")
            << u"Lampe"_qs << u"Zeichen"_qs << true << u"S"_qs << 9000 << none << QStringList();
        QTest::newRow("text shown")
            << u"Anzeige"_qs << u"Zeichen"_qs << false << u"S"_qs << 9000 << none << QStringList();
        QTest::newRow("number shown keeps code")
            << u"Zaehler"_qs << u"Zahl"_qs << false << u"N"_qs << 0 << u"0"_qs << QStringList();
        QTest::newRow("macro") << u"Lampe"_qs << u"Makro"_qs << true << u"M"_qs << 0 << none
                               << QStringList();
        QTest::newRow("push button") << u"Lampe"_qs << u"Taster"_qs << true << u"U"_qs << 2 << none
                                     << QStringList { u"aus"_qs, u"an"_qs };
    }
    // EvaluateKind writes ObjTyp, ObjArt and ValCode into the copied object. stateList is true
    // exactly when the art is "U", and only a freshly picked "U" kind copies the kind's TypInfo
    // into the object.
    void kindEvaluation()
    {
        QFETCH(QString, from);
        QFETCH(QString, kind);
        QFETCH(bool, picked);
        QFETCH(QString, art);
        QFETCH(int, valCode);
        QFETCH(QString, start);
        QFETCH(QStringList, states);
        House h;
        TPSObj obj = *h.obj(from);
        const KindEvaluation ev = EvaluateKind(obj, h.project, kind, picked);
        QCOMPARE(obj.ObjTyp, kind);
        QCOMPARE(QString(obj.ObjArt), art);
        QCOMPARE(int(obj.ValCode), valCode);
        QCOMPARE(ev.setsStart ? ev.start : u"<none>"_qs, start);
        QCOMPARE(ev.states, states);
        QCOMPARE(ev.stateList, art == u"U");
        if (picked && art == u"U")
            QCOMPARE(obj.TypInfo, TypInfoOf(h.project, kind));
    }

    void kindEvaluationDetails()
    {
        House h;
        // On first display an object keeps its own states, even when its kind has others.
        TPSObj lamp = *h.obj(u"Lampe"_qs);
        // Shown without being picked, the object's own states win over the kind's, and its TypInfo
        // is left untouched.
        lamp.TypInfo = u"Licht;1Z:dunkel;1V:B0;2Z:hell;2V:B1"_qs;
        QCOMPARE(EvaluateKind(lamp, h.project, u"Licht"_qs, false).states,
            (QStringList { u"dunkel"_qs, u"hell"_qs }));
        QCOMPARE(lamp.TypInfo, u"Licht;1Z:dunkel;1V:B0;2Z:hell;2V:B1"_qs);

        TPSObj button = *h.obj(u"Knopf"_qs);
        button.TypInfo = u"Ansicht Keller"_qs;
        // For Knopf, the object's TypInfo text comes back as specialText under ButtonAction.
        KindEvaluation ev = EvaluateKind(button, h.project, u"Knopf"_qs, false);
        QVERIFY(ev.tickExecOnInput);
        QCOMPARE(ev.special, KindEvaluation::Special::ButtonAction);
        QCOMPARE(ev.specialText, u"Ansicht Keller"_qs);

        TPSObj push = *h.obj(u"Lampe"_qs);
        push.AllVal = 30;
        // For Taster2, AllVal 30 comes back as the reset time text "30".
        ev = EvaluateKind(push, h.project, u"Taster2"_qs, true);
        QCOMPARE(ev.special, KindEvaluation::Special::ResetTime);
        QCOMPARE(ev.specialText, u"30"_qs);
        // A radio push button by its hardware, whatever its kind is called.
        TPSObj radio = *h.obj(u"Lampe"_qs);
        radio.HdwTyp = 2;
        radio.HdwKind = 3;
        QCOMPARE(EvaluateKind(radio, h.project, u"Licht"_qs, false).special,
            KindEvaluation::Special::ResetTime);

        TPSObj rain = *h.obj(u"Lampe"_qs);
        // Picking Regenmenge disables receiving and sets ValCode 155.
        QVERIFY(EvaluateKind(rain, h.project, u"Regenmenge"_qs, true).receiveDisabled);
        QCOMPARE(int(rain.ValCode), 155);

        TPSObj counter = *h.obj(u"Zaehler"_qs);
        counter.Format = 2;
        counter.StartVal = u"1,50"_qs;
        // With Format 2, the stored start "1,50" comes back as written.
        QCOMPARE(EvaluateKind(counter, h.project, u"Zahl"_qs, false).start, u"1,50"_qs);
    }

    // The value column holds "<kept>" when no start value replaces the stored one.
    void fixedStartValues_data()
    {
        QTest::addColumn<int>("valCode");
        QTest::addColumn<int>("devCode");
        QTest::addColumn<QString>("valueType"); // "<unbound>" without channel
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("value"); // "<kept>" when the start value stays
        const QString unbound = u"<unbound>"_qs;
        const QString kept = u"<kept>"_qs;
        QTest::newRow("valve device") << 2 << 10010 << unbound << true << u"0.0"_qs;
        QTest::newRow("temperature") << 151 << 0 << unbound << true << u"0.0"_qs;
        QTest::newRow("rain") << 155 << 0 << unbound << true << u"0.0"_qs;
        QTest::newRow("light") << 152 << 0 << unbound << true << u"0"_qs;
        QTest::newRow("valve code") << 180 << 0 << unbound << true << u"0"_qs;
        QTest::newRow("humidity channel") << 153 << 0 << u"HUMIDITY"_qs << true << u"0"_qs;
        QTest::newRow("humidity float") << 153 << 0 << u"HUMIDITYF"_qs << true << kept;
        QTest::newRow("humidity unbound") << 153 << 0 << unbound << true << kept;
        QTest::newRow("switch") << 2 << 0 << unbound << false << kept;
    }
    // Only ValCode, DevCode and the channel's ValueType are set. DeviceP points to the local
    // channel only in the bound rows. Worked pair: ValCode 2 alone stays unlocked, while the same
    // code with DevCode 10010 locks to "0.0". ValCode 153 becomes "0" only with the channel type
    // HUMIDITY; with HUMIDITYF or without a channel it stays locked but keeps its start.
    void fixedStartValues()
    {
        QFETCH(int, valCode);
        QFETCH(int, devCode);
        QFETCH(QString, valueType);
        QFETCH(bool, locked);
        QFETCH(QString, value);
        TPSObj obj;
        obj.ValCode = quint16(valCode);
        obj.DevCode = quint16(devCode);
        TDevice channel;
        channel.ValueType = valueType;
        if (valueType != u"<unbound>")
            obj.DeviceP = &channel;
        const FixedStart f = FixedStartValue(obj);
        QCOMPARE(f.locked, locked);
        QCOMPARE(f.replaces ? f.value : u"<kept>"_qs, value);
    }

    // With no channel, nothing locks. With channel DevCode 10010, ValCode 10000 and 65535 lock and
    // 151 does not. With DevCode 20000, even 10000 does not lock.
    void kindLockedOnlyForThermostatChannels()
    {
        TPSObj obj;
        TDevice channel;
        channel.DevCode = 10010;
        obj.ValCode = 10000;
        QVERIFY(!KindLockedByDevice(obj));
        obj.DeviceP = &channel;
        QVERIFY(KindLockedByDevice(obj));
        obj.ValCode = 65535;
        QVERIFY(KindLockedByDevice(obj));
        obj.ValCode = 151;
        QVERIFY(!KindLockedByDevice(obj));
        obj.ValCode = 10000;
        channel.DevCode = 20000;
        QVERIFY(!KindLockedByDevice(obj));
    }

    void programSplitsAndJoins()
    {
        const QStringList stored { house::menu(u"wenn Lampe eingeschaltet dann"_qs),
            u"-Lampe ausschalten   "_qs, house::menu(u"  Flurlicht einschalten"_qs),
            u"-\u00A7abc"_qs, house::generated(u"Temp:=1"_qs), house::menu(u"wenn-Block-Ende"_qs),
            u"-"_qs };
        // The lines made by house::menu and house::generated go into held unchanged and into
        // automatic as bare text. Lines starting with "-" are manual without that sign: "-§abc"
        // becomes kG + "abc", and "-" alone becomes an empty string.
        ProgramPage page = SplitProgram(stored);
        QVERIFY(!page.hasSections);
        QCOMPARE(page.held, (QStringList { stored[0], stored[2], stored[4], stored[5] }));
        QCOMPARE(page.automatic,
            (QStringList { u"wenn Lampe eingeschaltet dann"_qs, u"  Flurlicht einschalten"_qs,
                u"Temp:=1"_qs, u"wenn-Block-Ende"_qs }));
        QCOMPARE(
            page.manual, (QStringList { u"Lampe ausschalten   "_qs, kG + u"abc"_qs, QString() }));
        // Held lines first, then the manual ones without trailing blanks; "§" comes back.
        QCOMPARE(JoinProgram(page.held, page.manual),
            (QStringList { stored[0], stored[2], stored[4], stored[5], u"-Lampe ausschalten"_qs,
                u"-\u00A7abc"_qs, u"-"_qs }));
    }

    // A range section sets hasSections, and its automatic lines show the bound "20" as "20,0".
    // ConvertToManual clears hasSections, so the join writes the section as "-" lines ahead of the
    // existing manual line.
    void rangeSectionBecomesManual()
    {
        QStringList stored
            = BuildRangeSection(u"Temp"_qs, u"20"_qs, u"25.5"_qs, { u"Lampe ausschalten"_qs });
        stored << u"-x:=1"_qs;
        ProgramPage page = SplitProgram(stored);
        QVERIFY(page.hasSections);
        QCOMPARE(page.automatic,
            (QStringList { u"WENN Temp ZWISCHEN 20,0 UND 25,5 DANN"_qs, u"Lampe ausschalten"_qs,
                u"ENDEWENN"_qs }));
        ConvertToManual(page);
        QVERIFY(!page.hasSections);
        QCOMPARE(JoinProgram(page.held, page.manual),
            (QStringList { u"-WENN Temp ZWISCHEN 20,0 UND 25,5 DANN"_qs, u"-Lampe ausschalten"_qs,
                u"-ENDEWENN"_qs, u"-x:=1"_qs }));
    }

    void localVariables()
    {
        House h;
        // BuildVarList appends to sysVars in place, so the text is checked after each call.
        QString sysVars = u"Solltemperatur&-2&0&144&"_qs;
        const QList<VariableRow> rows { { u"x"_qs, u"Zahl"_qs, u"5"_qs },
            { u"Zeittabelle"_qs, u"Zahl"_qs, u"0"_qs }, { QString(), QString(), QString() },
            { u"Zeittabelle"_qs, u"Zahl"_qs, u"0"_qs } };
        // Only the x row is returned. The empty row is skipped, and the Zeittabelle rows go into
        // sysVars as "Zeittabelle&4&1&0&1&" after a ";".
        QCOMPARE(BuildVarList(rows, sysVars), QStringList { u"x;Zahl;5;"_qs });
        QCOMPARE(sysVars, u"Solltemperatur&-2&0&144&;Zeittabelle&4&1&0&1&"_qs);
        BuildVarList(rows, sysVars);
        // Neither the second Zeittabelle row nor the second call adds another entry.
        QCOMPARE(sysVars.count(u"Zeittabelle"_qs), 1);

        QCOMPARE(IncompleteVariable(rows), -1);
        // Row 0 lacks only its start and passes, and row 1 is wholly empty and passes. Row 2 has a
        // name and a start but no type, so 2 is reported.
        QCOMPARE(IncompleteVariable(
                     { { u"a"_qs, u"Zahl"_qs, {} }, { {}, {}, {} }, { u"b"_qs, {}, u"1"_qs } }),
            2);

        // The ";" inside the quoted start does not split the row.
        const QList<VariableRow> read = VariableRows({ u"x;Zahl;5;"_qs, u"t;Zeichen;\"a;b\";"_qs });
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[1].start, u"\"a;b\""_qs);

        QCOMPARE(VariableStates(h.project, u"Licht"_qs), (QStringList { u"aus"_qs, u"an"_qs }));
        QVERIFY(VariableStates(h.project, u"Zahl"_qs).isEmpty());
        QVERIFY(VariableStates(h.project, u"Uhr"_qs).isEmpty());
        const QStringList types = VariableTypes(h.project);
        QVERIFY(types.contains(u"Licht"_qs));
        // The project's kinds come first, followed by the five built-in types in this order.
        QCOMPARE(types.mid(types.size() - 5),
            (QStringList { u"Zahl"_qs, u"Zeichen"_qs, u"Datum"_qs, u"Uhr"_qs, u"Zeit"_qs }));
    }

    void listsOfKindsAndNames()
    {
        House h;
        const QStringList kinds = KindChoices(h.project);
        for (const char16_t *k : { u"Makro", u"Knopf", u"Zahl", u"Licht", u"Dimmer" })
            QCOMPARE(kinds.count(QString::fromUtf16(k)), 1);
        QStringList sorted = kinds;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(kinds.size(), sorted.size());
        QVERIFY(kinds.indexOf(u"ASensor"_qs) < kinds.indexOf(u"Zahl"_qs));

        // Rollo is marked unused and given one variable; names are listed as object.variable.
        h.obj(u"Rollo"_qs)->Used = false;
        h.obj(u"Rollo"_qs)->VarList << u"pos;Zahl;0;"_qs;
        const QStringList names = InsertableNames(h.project);
        QVERIFY(names.contains(u"Lampe"_qs));
        QVERIFY(!names.contains(u"Rollo"_qs)); // not used, but its variable is offered
        QVERIFY(names.contains(u"Rollo.pos"_qs));
        QVERIFY(names.contains(u"Heizung.Solltemperatur"_qs));
        QVERIFY(names.contains(u"Heizung.Zeittabelle"_qs));
    }

    void compilerFaults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("gpos");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        // Program: "ab" / "wenn x dann" / "endewenn"; with CR LF "wenn" starts at 4.
        QTest::newRow("line number") << 2 << 2 << u"Syntaxfehler in Zeile: 2"_qs << 1;
        QTest::newRow("first line") << 2 << 1 << u"Syntaxfehler in Zeile: 2"_qs << 0;
        QTest::newRow("line beyond") << 2 << 9 << u"Syntaxfehler in Zeile: 2"_qs << -1;
        QTest::newRow("syntax at start") << -20 << 0 << u"Syntaxfehler"_qs << 0;
        QTest::newRow("in second line")
            << -99 << 6 << u"Fehler in WENN-Anweisung - ENDEWENN fehlt"_qs << 1;
        QTest::newRow("start of second") << -120 << 4 << u"Syntaxfehler"_qs << 1;
        QTest::newRow("end of first")
            << -98 << 2 << u"ENDEWENN ohne zugehörige WENN-Anweisung"_qs << 0;
        QTest::newRow("last line") << -12 << 17 << u"Bereichsüberschreitung bei Zahl"_qs << 2;
        QTest::newRow("unknown name")
            << -11 << 0 << u"Unbekannter Bezeichner ->Syntaxfehler in Zeile: 2"_qs << 0;
        QTest::newRow("none") << 0 << 1 << QString() << -1;
    }
    void compilerFaults()
    {
        QFETCH(int, code);
        QFETCH(int, gpos);
        QFETCH(QString, message);
        QFETCH(int, line);
        TDefStart start;
        start.Code = qint16(code);
        start.GPos = quint16(gpos);
        start.Msg = u"Syntaxfehler in Zeile: 2"_qs;
        QCOMPARE(CompilerMessage(start), message);
        // FaultLine takes the program as a list and counts each line break as two characters, as
        // the offsets in the rows show.
        QCOMPARE(FaultLine({ u"ab"_qs, u"wenn x dann"_qs, u"endewenn"_qs }, start), line);
    }

    // Offsets in "Lampe an; lampe aus": with case sensitivity, the "Lampe" at 0 is skipped and 10
    // is found; starting at 5 also skips it. In "Lampen Lampe_2 Lampe", a whole-word search skips
    // 0 and 7, so "_" counts as part of a word. In the last two rows, an "x" 70000 characters past
    // the start point is not found, while one 60000 past it is.
    void searchAndReplace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("word");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("found");
        QTest::newRow("plain") << u"Lampe an; lampe aus"_qs << u"lampe"_qs << 0 << false << false
                               << 0;
        QTest::newRow("case") << u"Lampe an; lampe aus"_qs << u"lampe"_qs << 0 << false << true
                              << 10;
        QTest::newRow("after selection")
            << u"Lampe an; lampe aus"_qs << u"Lampe"_qs << 5 << false << false << 10;
        QTest::newRow("whole word")
            << u"Lampen Lampe_2 Lampe"_qs << u"Lampe"_qs << 0 << true << false << 15;
        QTest::newRow("none") << u"abc"_qs << u"x"_qs << 0 << false << false << -1;
        QTest::newRow("beyond reach")
            << QString(70000, u'a') + u"x"_qs << u"x"_qs << 0 << false << false << -1;
        QTest::newRow("within reach")
            << QString(70000, u'a') + u"x"_qs << u"x"_qs << 10000 << false << false << 70000;
    }
    void searchAndReplace()
    {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, from);
        QFETCH(bool, word);
        QFETCH(bool, matchCase);
        QFETCH(int, found);
        QCOMPARE(int(FindInText(text, what, from, word, matchCase)), found);
    }

    void replaceAllGoesOnAfterInsertedText()
    {
        // Each search resumes after the inserted "aa", so the four "a" in "a a aa" are replaced
        // once each and the loop ends.
        QString text = u"a a aa"_qs;
        QCOMPARE(ReplaceAllInText(text, u"a"_qs, u"aa"_qs, false, true), 4);
        QCOMPARE(text, u"aa aa aaaa"_qs);
        text = u"Lampe Lampen lampe"_qs;
        // A whole-word, case-blind search replaces "Lampe" and "lampe" but not "Lampen", giving 2.
        QCOMPARE(ReplaceAllInText(text, u"lampe"_qs, u"Flur"_qs, true, false), 2);
        QCOMPARE(text, u"Flur Lampen Flur"_qs);
    }

    void newNames()
    {
        House h;
        TPSObj *lamp = h.obj(u"Lampe"_qs);
        // Blanks in a name are stored as "_".
        QCOMPARE(StoredName(u"Flur Lampe"_qs), u"Flur_Lampe"_qs);
        // The object's own name never counts as taken, even in other case.
        QVERIFY(!NameIsTaken(h.project, lamp, u"LAMPE"_qs));
        QVERIFY(!NameIsTaken(h.project, lamp, u"Flur Lampe"_qs));
        // flurlicht is taken by a differently cased name already in the house.
        QVERIFY(NameIsTaken(h.project, lamp, u"flurlicht"_qs));
        h.project.CreateObject(u"Flur Lampe"_qs, true, false);
        // After "Flur Lampe" is created, both its stored form and a lower-case form with a blank
        // are taken.
        QVERIFY(NameIsTaken(h.project, lamp, u"Flur_Lampe"_qs));
        QVERIFY(NameIsTaken(h.project, lamp, u"flur lampe"_qs));
    }
};

QTEST_MAIN(TestObjectDefinition)
#include "test_object_definition.moc"
