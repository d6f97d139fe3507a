/*
 * Checks the macro statement language against fixed German text. It covers the builders that turn
 * menu choices into statement lines, and the classifier and object lookup that read those lines
 * back. It also covers duration formatting and parsing, block reindenting, range sections with
 * their marker lines, storage of manual lines, program summaries and the keyword table. Most
 * checks are data-driven: a _data slot fills rows of input and expected text, and the matching
 * slot fetches each row and compares. The German locale is pinned in initTestCase, so
 * locale-dependent output such as the comma in "25,5" is the same on every machine.
 */
#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "test_support.h"

#include <QtTest>

namespace {

// The double quote that encloses quoted arguments in the expected text, such as a duration that is
// neither whole seconds nor whole minutes, a target state or a file path.
const QChar kQ = QLatin1Char('"');
// Placed between the lines of a multi-line text argument, held as a one-character string so the
// expected text can be built with +.
const QString kBel = QString(stmt::kBel);

// Expected form of a menu line as it appears inside a range section and in program lists: the
// stmt::kLive and stmt::kMenu prefixes in front of the statement text.
QString menu(const QString &text)
{
    return QString(stmt::kLive) + stmt::kMenu + text;
}

} // namespace

// Each slot feeds fixed inputs to the free functions of the statement language and compares the
// result with literal German text, so any change of wording, spacing or quoting shows up here.
class TestStatementLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Every menu form: the builder's exact text, its kind and the object it acts on.
    void menuFormsRoundTrip_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("object");
        const int obj = int(StatementKind::Object);
        QTest::newRow("switch on") << BuildSwitchOn(u"Flurlicht"_qs) << u"Flurlicht einschalten"_qs
                                   << obj << u"Flurlicht"_qs;
        // A duration mixing minutes and seconds stays quoted as hh:mm:ss; only whole seconds or
        // whole minutes below an hour turn into words.
        QTest::newRow("on for 00:01:30")
            << BuildSwitchOn(u"Flurlicht"_qs, u"00:01:30"_qs)
            << u"Flurlicht einschalten für "_qs + kQ + u"00:01:30"_qs + kQ << obj
            << u"Flurlicht"_qs;
        QTest::newRow("on for 30 s")
            << BuildSwitchOn(u"Flurlicht"_qs, u"00:00:30"_qs)
            << u"Flurlicht einschalten für 30 Sekunden"_qs << obj << u"Flurlicht"_qs;
        QTest::newRow("on for 10 min")
            << BuildSwitchOn(u"Flurlicht"_qs, u"00:10:00"_qs)
            << u"Flurlicht einschalten für 10 Minuten"_qs << obj << u"Flurlicht"_qs;
        // A zero duration drops the "für" clause entirely, giving the same text as switching on
        // without a time.
        QTest::newRow("on for zero") << BuildSwitchOn(u"Flurlicht"_qs, u"00:00:00"_qs)
                                     << u"Flurlicht einschalten"_qs << obj << u"Flurlicht"_qs;
        // Blanks in a name become underscores, both in the built text and in the object name read
        // back from it.
        QTest::newRow("name with blank") << BuildSwitchOff(u"Flur Licht"_qs)
                                         << u"Flur_Licht ausschalten"_qs << obj << u"Flur_Licht"_qs;
        QTest::newRow("toggle") << BuildToggle(u"Lampe"_qs) << u"Lampe umschalten"_qs << obj
                                << u"Lampe"_qs;
        QTest::newRow("open") << BuildOpen(u"Rollo"_qs) << u"Rollo öffnen"_qs << obj << u"Rollo"_qs;
        QTest::newRow("close") << BuildClose(u"Rollo"_qs) << u"Rollo schliessen"_qs << obj
                               << u"Rollo"_qs;
        QTest::newRow("drive to") << BuildDriveTo(u"Rollo"_qs, u"drei viertel"_qs)
                                  << u"Rollo fahren auf "_qs + kQ + u"drei_viertel"_qs + kQ << obj
                                  << u"Rollo"_qs;
        // BuildSameAs puts two blanks before the second name, and the row pins that exact spacing.
        QTest::newRow("same as, two blanks")
            << BuildSameAs(u"A"_qs, u"B"_qs) << u"A gleich wie  B"_qs << obj << u"A"_qs;
        QTest::newRow("set state")
            << BuildSetState(u"Lampe"_qs, u"an"_qs) << u"Lampe setzen auf "_qs + kQ + u"an"_qs + kQ
            << obj << u"Lampe"_qs;
        // The lines of a text are joined by kBel inside one pair of quotes.
        QTest::newRow("set text") << BuildSetText(u"Anzeige"_qs, { u"Guten"_qs, u"Morgen"_qs })
                                  << u"Anzeige setzen auf "_qs + kQ + u"Guten"_qs + kBel
                + u"Morgen"_qs + kQ
                                  << obj << u"Anzeige"_qs;
        QTest::newRow("set number") << BuildSetNumber(u"Dimmer"_qs, u"40"_qs)
                                    << u"Dimmer setzen auf 40"_qs << obj << u"Dimmer"_qs;
        QTest::newRow("set number, speed")
            << BuildSetNumber(u"Dimmer"_qs, u"40"_qs, u"3"_qs)
            << u"Dimmer setzen auf 40 Geschwindigkeit 3"_qs << obj << u"Dimmer"_qs;
        QTest::newRow("assignment") << BuildAssignment(u"AnzeigeSA"_qs, u"SONNENAUFGANG"_qs)
                                    << u"AnzeigeSA:=SONNENAUFGANG"_qs << obj << u"AnzeigeSA"_qs;
        // For a member assignment the object is only the part before the dot: Heizung, not
        // Heizung.Soll.
        QTest::newRow("assignment to member") << BuildAssignment(u"Heizung.Soll"_qs, u"21"_qs)
                                              << u"Heizung.Soll:=21"_qs << obj << u"Heizung"_qs;
        // One hour is not put into words, and in a wait it is written without quotes.
        QTest::newRow("wait an hour") << BuildWait(u"01:00:00"_qs) << u"warte 01:00:00"_qs
                                      << int(StatementKind::Wait) << u"warte"_qs;
        QTest::newRow("wait seconds") << BuildWait(u"00:00:05"_qs) << u"warte 5 Sekunden"_qs
                                      << int(StatementKind::Wait) << u"warte"_qs;
        QTest::newRow("wave") << BuildPlayWave(u"C:\\Gong.wav"_qs)
                              << u"Wave-Datei abspielen ("_qs + kQ + u"C:\\Gong.wav"_qs + kQ
                + u")"_qs << int(StatementKind::PlayWave)
                              << u"Wave-Datei"_qs;
        // For these kinds the object read back is the first word of the statement, such as Starte
        // or Makro, not the path or macro name.
        QTest::newRow("program") << BuildStartProgram(u"C:\\a.exe"_qs)
                                 << u"Starte Windows-Programm ("_qs + kQ + u"C:\\a.exe"_qs + kQ
                + u")"_qs << int(StatementKind::StartProgram)
                                 << u"Starte"_qs;
        QTest::newRow("call macro")
            << BuildCallMacro(u"Flur aus"_qs) << u"Makro aufrufen Flur_aus"_qs
            << int(StatementKind::CallMacro) << u"Makro"_qs;
        QTest::newRow("start macro") << BuildStartMacro(u"Flur"_qs) << u"Makro starten Flur"_qs
                                     << int(StatementKind::StartMacro) << u"Makro"_qs;
        // The address and the first mail line are joined by a comma, and later lines by kBel, all
        // inside one pair of quotes.
        QTest::newRow("mail") << BuildSendMail(u"x"_qs, { u"l1"_qs, u"l2"_qs })
                              << u"e-mail senden ("_qs + kQ + u"x,l1"_qs + kBel + u"l2"_qs + kQ
                + u")"_qs << int(StatementKind::SendMail)
                              << u"e-mail"_qs;
        QTest::newRow("mail without text")
            << BuildSendMail(u"x@y.de"_qs, {})
            << u"e-mail senden ("_qs + kQ + u"x@y.de"_qs + kQ + u")"_qs
            << int(StatementKind::SendMail) << u"e-mail"_qs;
        QTest::newRow("condition") << BuildCondition(u"Tag ist "_qs + kQ + u"Montag"_qs + kQ)
                                   << u"wenn Tag ist "_qs + kQ + u"Montag"_qs + kQ + u" dann"_qs
                                   << int(StatementKind::Condition) << u"wenn"_qs;
        // The block end is classified as a Condition as well, and its whole text counts as its
        // object.
        QTest::newRow("block end") << BuildBlockEnd() << u"wenn-Block-Ende"_qs
                                   << int(StatementKind::Condition) << u"wenn-Block-Ende"_qs;
        // "sonst" classifies as an Object line whose object name is the word itself.
        QTest::newRow("otherwise") << BuildOtherwise() << u"sonst"_qs << obj << u"sonst"_qs;
        QTest::newRow("nosend") << BuildNoSend(u"Funk 1"_qs) << u"NOSEND Funk_1"_qs
                                << int(StatementKind::NoSend) << u"NOSEND"_qs;
    }
    // Checks each row three ways: the exact builder text, its kind, and its object name. The kind
    // is read with blanks on both sides and the object with blanks in front, so both readers have
    // to skip surrounding whitespace.
    void menuFormsRoundTrip()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QFETCH(int, kind);
        QFETCH(QString, object);
        QCOMPARE(built, expected);
        // The macro editor classifies the line as shown, indentation included.
        QCOMPARE(int(ClassifyLine(u"    "_qs + built + u"  "_qs)), kind);
        QCOMPARE(ObjectNameOfStatement(u"  "_qs + built), object);
    }

    // The lookup takes the statement's first word, cut before ":=" or ".", and finds the object
    // ignoring case. It gives nullptr for a word that names no object, such as warte, and for
    // empty text.
    void objectOfStatementLooksUpIgnoringCase()
    {
        Project p;
        TPSObj *lampe = p.CreateObject(u"Lampe"_qs, true, false);
        TPSObj *heizung = p.CreateObject(u"Heizung"_qs, true, false);
        QCOMPARE(ObjectOfStatement(p, u"lampe einschalten"_qs), lampe);
        QCOMPARE(ObjectOfStatement(p, u"Lampe:=5"_qs), lampe);
        QCOMPARE(ObjectOfStatement(p, u"Heizung.Soll:=21"_qs), heizung);
        QCOMPARE(ObjectOfStatement(p, u"warte 5 Sekunden"_qs), nullptr);
        QCOMPARE(ObjectOfStatement(p, u""_qs), nullptr);
        // The name ends at the first blank even when ":=" comes later.
        QCOMPARE(ObjectOfStatement(p, u"Lampe:= 5"_qs), nullptr);
    }

    // Prefixes are tried in a fixed order and the first hit wins, so a line beginning "e-mails
    // holen" is FetchMail. "wennLicht" is a Condition even without a blank. Matching is
    // case-sensitive, and unmatched or empty text falls back to Object.
    void classifyTakesFirstMatchingPrefix()
    {
        QCOMPARE(ClassifyLine(u"e-mails holen vom Server"_qs), StatementKind::FetchMail);
        QCOMPARE(ClassifyLine(u"wennLicht"_qs), StatementKind::Condition);
        QCOMPARE(ClassifyLine(u"Warte 5 Sekunden"_qs), StatementKind::Object); // case counts
        QCOMPARE(ClassifyLine(u""_qs), StatementKind::Object);
    }

    // The For form follows "einschalten für" and quotes any time it cannot put into words. The
    // Wait form writes such a time bare as hh:mm:ss. Zero, empty and all-blank times give an empty
    // string. Blanks between digits read as zeros, so "00: 5:00" gives "5 Minuten".
    void durations_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("forText");
        QTest::addColumn<QString>("waitText");
        QTest::newRow("seconds") << u"00:00:30"_qs << u"30 Sekunden"_qs << u"30 Sekunden"_qs;
        QTest::newRow("leading zero dropped")
            << u"00:00:05"_qs << u"5 Sekunden"_qs << u"5 Sekunden"_qs;
        QTest::newRow("minutes") << u"00:10:00"_qs << u"10 Minuten"_qs << u"10 Minuten"_qs;
        QTest::newRow("mixed") << u"00:01:30"_qs << u"\"00:01:30\""_qs << u"00:01:30"_qs;
        QTest::newRow("an hour, never minutes")
            << u"01:00:00"_qs << u"\"01:00:00\""_qs << u"01:00:00"_qs;
        QTest::newRow("zero") << u"00:00:00"_qs << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("blanks count as zero") << u"  :  :  "_qs << QString() << QString();
        QTest::newRow("blank digits") << u"00: 5:00"_qs << u"5 Minuten"_qs << u"5 Minuten"_qs;
    }
    // Round trip: where there is text, ParseDuration of either form must give back the input time
    // with blanks turned into zeros. For example, "00: 5:00" gives "5 Minuten", which parses to
    // "00:05:00".
    void durations()
    {
        QFETCH(QString, time);
        QFETCH(QString, forText);
        QFETCH(QString, waitText);
        QCOMPARE(FormatDuration(time, DurationUse::For), forText);
        QCOMPARE(FormatDuration(time, DurationUse::Wait), waitText);
        // Zero, empty and blank rows produce no text, so there is nothing to parse back and the
        // round trip is skipped.
        if (!forText.isEmpty()) {
            QString t = time;
            t.replace(QLatin1Char(' '), QLatin1Char('0'));
            QCOMPARE(ParseDuration(forText), t);
            QCOMPARE(ParseDuration(waitText), t);
        }
    }

    // Reindent drops existing leading blanks and indents the body of each open "wenn … dann" block
    // by two blanks per level. The matching wenn-Block-Ende sits at the opener's level again.
    void reindent()
    {
        QStringList lines = { u"wenn Tag ist \"Montag\" dann"_qs, u"Lampe einschalten"_qs,
            u"   wenn-Block-Ende"_qs };
        Reindent(lines);
        QCOMPARE(lines,
            QStringList({ u"wenn Tag ist \"Montag\" dann"_qs, u"  Lampe einschalten"_qs,
                u"wenn-Block-Ende"_qs }));

        // In the nested case, the inner "sonst" sits at level 1 beside its "wenn B" line, and its
        // body at level 2. The outer "sonst" returns to level 0 and its body to level 1.
        QStringList nested = { u"wenn A eingeschaltet dann"_qs, u"wenn B eingeschaltet dann"_qs,
            u"x"_qs, u"        sonst"_qs, u"y"_qs, u"wenn-Block-Ende"_qs, u"sonst"_qs, u"z"_qs,
            u"wenn-Block-Ende"_qs, u"wenn-Block-Ende"_qs, u"wenner"_qs };
        Reindent(nested);
        QCOMPARE(nested,
            QStringList({ u"wenn A eingeschaltet dann"_qs, u"  wenn B eingeschaltet dann"_qs,
                u"    x"_qs, u"  sonst"_qs, u"    y"_qs, u"  wenn-Block-Ende"_qs, u"sonst"_qs,
                u"  z"_qs, u"wenn-Block-Ende"_qs,
                // A stray block end never indents below zero.
                u"wenn-Block-Ende"_qs, u"wenner"_qs }));
    }

    // A range section for Temp is five lines: an opening marker carrying both bounds as
    // SA;VW:…;BW:…, the generated WENN … ZWISCHEN … DANN line, one menu line per statement, the
    // generated ENDEWENN and a closing marker E. Bounds get one decimal and a comma, so "20"
    // becomes "20,0" and "25.5" becomes "25,5".
    void rangeSections()
    {
        const QStringList section
            = BuildRangeSection(u"Temp"_qs, u"20"_qs, u"25.5"_qs, { u"Heizung ausschalten"_qs });
        QCOMPARE(section.size(), 5);
        QCOMPARE(section[0], u"-"_qs + stmt::kMenu + stmt::kSection + u"SA;VW:20,0;BW:25,5"_qs);
        QCOMPARE(
            section[1], u"-"_qs + stmt::kGenerated + u"WENN Temp ZWISCHEN 20,0 UND 25,5 DANN"_qs);
        QCOMPARE(section[2], menu(u"Heizung ausschalten"_qs));
        QCOMPARE(section[3], u"-"_qs + stmt::kGenerated + u"ENDEWENN"_qs);
        QCOMPARE(section[4], u"-"_qs + stmt::kMenu + stmt::kSection + u"E"_qs);
        // No line of a built section may read as Manual, so that section lines and hand-typed
        // lines can be told apart by LineKindOf.
        for (const QString &l : section)
            QVERIFY(LineKindOf(l) != LineKind::Manual);
        QCOMPARE(LineKindOf(section[0]), LineKind::SectionMarker);
        QCOMPARE(LineKindOf(section[1]), LineKind::Generated);
        QCOMPARE(LineKindOf(section[2]), LineKind::Menu);

        // Without statements no section is built at all.
        QVERIFY(BuildRangeSection(u"Temp"_qs, u"1"_qs, u"2"_qs, {}).isEmpty());
        // A bound keeps at most eight digits before the decimal: "123456789" gives "12345678,0". A
        // bound that already has two decimals keeps them: "-3,25" stays as it is.
        QCOMPARE(RangeBound(u"123456789"_qs), u"12345678,0"_qs);
        QCOMPARE(RangeBound(u"-3,25"_qs), u"-3,25"_qs);

        // The list holds a plain menu line at index 0, the 10–20 section at 1–5, and the 20–25,5
        // section with two statements at 6–11, followed by a manual line. The bounds are compared
        // after normalising, so "20.0" and "25.5" find the second section. first and last point at
        // its marker lines, and statements holds the bare statement texts.
        QStringList list = { menu(u"Lampe einschalten"_qs) };
        list << BuildRangeSection(u"Temp"_qs, u"10"_qs, u"20"_qs, { u"A einschalten"_qs })
             << BuildRangeSection(
                    u"Temp"_qs, u"20"_qs, u"25,5"_qs, { u"B einschalten"_qs, u"C ausschalten"_qs })
             << u"-manuell"_qs;
        const RangeSection found = FindRangeSection(list, u"20.0"_qs, u"25.5"_qs);
        QCOMPARE(found.first, 6);
        QCOMPARE(found.last, 11);
        QCOMPARE(found.statements, QStringList({ u"B einschalten"_qs, u"C ausschalten"_qs }));
        // Bounds that match no section exactly give first == -1.
        QCOMPARE(FindRangeSection(list, u"20"_qs, u"26"_qs).first, -1);
    }

    // A manual line that starts with the generated mark is stored with kSectionSign in its place
    // after the leading "-". That keeps LineKindOf from taking it for generated, and reading it
    // back restores the typed text. Any other manual line only gets the "-" prefix.
    void manualLinesHideTheGeneratedMark()
    {
        const QString typed = QString(stmt::kGenerated) + u"abc"_qs;
        const QString stored = ManualLineToStored(typed);
        QCOMPARE(stored, u"-"_qs + stmt::kSectionSign + u"abc"_qs);
        QCOMPARE(LineKindOf(stored), LineKind::Manual);
        QCOMPARE(ManualLineFromStored(stored), typed);
        QCOMPARE(ManualLineToStored(u"x:=1"_qs), u"-x:=1"_qs);
    }

    // ListRangeSections reads only the section markers and skips every other line. It returns the
    // bounds sorted by lower bound, not in list order, normalised: "-5.5" becomes "-5,5" and "3"
    // becomes "3,0".
    void rangeSectionsListedByLowerBound()
    {
        QStringList lines = BuildRangeSection(QStringLiteral("Temp"), QStringLiteral("25"),
            QStringLiteral("30,5"), { QStringLiteral("Heizung:=aus") });
        lines << QStringLiteral("-\x1CLicht:=an");
        lines << BuildRangeSection(QStringLiteral("Temp"), QStringLiteral("-5.5"),
            QStringLiteral("3"), { QStringLiteral("Heizung:=an") });
        lines << BuildRangeSection(QStringLiteral("Temp"), QStringLiteral("3"),
            QStringLiteral("25"), { QStringLiteral("Heizung:=an") });
        const QList<RangeBounds> ranges = ListRangeSections(lines);
        QCOMPARE(ranges,
            QList<RangeBounds>({ { QStringLiteral("-5,5"), QStringLiteral("3,0") },
                { QStringLiteral("3,0"), QStringLiteral("25,0") },
                { QStringLiteral("25,0"), QStringLiteral("30,5") } }));
        // A list with no section marker yields no ranges.
        QVERIFY(ListRangeSections({ QStringLiteral("-\x1CLicht:=an") }).isEmpty());
    }

    // An empty program reads "frei" and a program that is just one macro call shows that macro's
    // name. Two calls, or any other statement, give "ja".
    void programSummary()
    {
        QCOMPARE(ProgramSummary({}), u"frei"_qs);
        QCOMPARE(ProgramSummary({ menu(u"Makro aufrufen Flur"_qs) }), u"Flur"_qs);
        QCOMPARE(
            ProgramSummary({ menu(u"Makro aufrufen Flur"_qs), menu(u"Makro aufrufen Bad"_qs) }),
            u"ja"_qs);
        QCOMPARE(ProgramSummary({ menu(u"Lampe einschalten"_qs) }), u"ja"_qs);
    }

    // Pins the table size and a sample of entries by index, so inserting, removing or reordering a
    // template fails here. The leading and trailing blanks are part of the entries.
    void keywordTemplatesAndDays()
    {
        const QStringList &t = KeywordTemplates();
        QCOMPARE(t.size(), 45);
        QCOMPARE(t[0], u" einschalten"_qs);
        QCOMPARE(t[1], u" einschalten für \"00:01:00\""_qs);
        QCOMPARE(t[8], u"aktivieren("_qs);
        QCOMPARE(t[15], u"verlassen"_qs);
        QCOMPARE(t[17], u" eingeschaltet "_qs);
        QCOMPARE(t[21], u"wenn "_qs);
        QCOMPARE(t[25], u" aktiviert("_qs);
        QCOMPARE(t[40], u"LöscheAnzeige("_qs);
        QCOMPARE(t[44], u" verriegelt "_qs);
        QCOMPARE(WeekDayNames(),
            QStringList({ u"Sonntag"_qs, u"Montag"_qs, u"Dienstag"_qs, u"Mittwoch"_qs,
                u"Donnerstag"_qs, u"Freitag"_qs, u"Samstag"_qs }));
    }

    // With 2000 characters of text the mail statement comes out at 1021 characters but still ends
    // in the closing quote and parenthesis, so the text is shortened and the frame kept. With
    // neither address nor text the builder returns empty text.
    void longMailIsCut()
    {
        const QString text = BuildSendMail(u"a@b.de"_qs, { QString(2000, QLatin1Char('x')) });
        QCOMPARE(text.size(), 1021);
        QVERIFY(text.endsWith(u"xx\")"_qs));
        QVERIFY(BuildSendMail(QString(), {}).isEmpty());
    }
};

// Runs the slots without a GUI application object. The moc include supplies the meta-object code
// for the Q_OBJECT class declared in this source.
QTEST_GUILESS_MAIN(TestStatementLanguage)
#include "test_statement_language.moc"
