/*
 * Tests the inputrules functions that police text typed into entry fields: which characters each
 * mode accepts at the first and at later places, the correction of a whole text change (length
 * cut, removal of one refused character, caret move, report code), clock and duration corrections
 * in the new and the old form, the check made before leaving a field, trimming of number text, and
 * the tables that map field kinds to settings. Each data-driven slot fetches its columns in the
 * order its _data table adds them, and every test runs after initTestCase pins a German locale.
 */
#include "core/files/input_rules.h"
#include "test_support.h"

#include <QtTest>

using namespace inputrules;

class TestInputRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Each row names characters that must pass at the first place, characters that must pass after
    // it, and characters that must fail at both; an empty refused string only means this sample
    // holds no refused character.
    void characterRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("first"); // characters allowed in the first place
        QTest::addColumn<QString>("further"); // characters allowed after it
        QTest::addColumn<QString>("refused"); // refused everywhere
        // Modes 0, 11 and 12 treat both places alike and refuse nothing sampled, not even blank,
        // quote, semicolon or the euro sign.
        QTest::newRow("0 any") << 0 << "1 _-äx€"
                               << "1 _-äx€"
                               << "";
        QTest::newRow("11 any") << 11 << "1 ;\""
                                << "1 ;\""
                                << "";
        QTest::newRow("12 any") << 12 << "#?"
                                << "#?"
                                << "";
        // Mode 1 is stricter at the first place: a digit or blank may follow a letter but never
        // lead.
        QTest::newRow("1 letters") << 1 << "aZ"
                                   << " 9aZ"
                                   << "_-äÄ.";
        // Mode 2 takes the German umlauts and ß but refuses other accented letters such as é and
        // Å.
        QTest::newRow("2 umlauts") << 2 << "9aZÄÖÜßäöü"
                                   << "9aZÄÖÜßäöü"
                                   << " _-éÅ";
        QTest::newRow("3 letters digits") << 3 << "9aZ"
                                          << "9aZ"
                                          << " _-ä";
        // In mode 4 digits, blank, underscore, braces and accented letters may follow a letter,
        // while dash, @, [, ^, ` and Ł stay refused.
        QTest::newRow("4 code 97-255") << 4 << "aZ"
                                       << " 9Z_{~äÿé€"
                                       << "-@[^`Ł";
        // Mode 5 differs from mode 4 by allowing the dash after the first place; the point is
        // refused.
        QTest::newRow("5 with dash") << 5 << "aZ"
                                     << " -9Z_äÿ€"
                                     << "@[^`Ł.";
        // Mode 6 takes only minus and digits, so the comma and point that mode 9 accepts are
        // refused here.
        QTest::newRow("6 numbers") << 6 << "-9"
                                   << "-0"
                                   << " ,.a+";
        QTest::newRow("9 decimals") << 9 << ",-.9"
                                    << ",-.9"
                                    << " a+e";
        // Mode 10 needs a letter first, then adds digits and underscore; umlauts are refused
        // unlike in mode 4.
        QTest::newRow("10 object name") << 10 << "aZ"
                                        << "9aZ_"
                                        << " -äÄ.";
    }
    // The third argument of isValidChar selects first place (true) or later place (false); refused
    // characters are checked at both, and a failure prints the offending character.
    void characterRules()
    {
        QFETCH(int, mode);
        QFETCH(QString, first);
        QFETCH(QString, further);
        QFETCH(QString, refused);
        for (QChar c : first)
            QVERIFY2(isValidChar(mode, c, true), qPrintable(QString(c)));
        for (QChar c : further)
            QVERIFY2(isValidChar(mode, c, false), qPrintable(QString(c)));
        for (QChar c : refused) {
            QVERIFY2(!isValidChar(mode, c, true), qPrintable(QString(c)));
            QVERIFY2(!isValidChar(mode, c, false), qPrintable(QString(c)));
        }
    }

    // maxcnt 0 means no length limit, as the 300-character row shows; report -1 means nothing was
    // reported. The new caret lands where the removed character stood: "Erd g" with caret 4 loses
    // the blank at index 3, so the caret becomes 3.
    void textChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("maxcnt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newCaret");
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("aktError");
        QTest::newRow("valid text untouched")
            << 3 << 32 << "Erdg" << 4 << "Erdg" << 4 << -1 << false;
        QTest::newRow("blank in the middle")
            << 3 << 32 << "Erd g" << 4 << "Erdg" << 3 << 1 << false;
        // Only the first refused character goes: "a b c" keeps its second blank, and the caret
        // moves from 5 to index 1 of the removed blank.
        QTest::newRow("only first wrong one")
            << 3 << 0 << "a b c" << 5 << "ab c" << 1 << 1 << false;
        // A cut puts the caret at the end of the kept text (5) even though it was at 3, and
        // reports code 2.
        QTest::newRow("too long cut") << 0 << 5 << "abcdefg" << 3 << "abcde" << 5 << 2 << false;
        // The length cut wins over the character rule: "1x23" in mode 6 becomes "1x2" and keeps
        // the refused x, reporting 2 rather than 1.
        QTest::newRow("too long before rule") << 6 << 3 << "1x23" << 2 << "1x2" << 3 << 2 << false;
        QTest::newRow("no limit") << 0 << 0 << QString(300, u'x') << 300 << QString(300, u'x')
                                  << 300 << -1 << false;
        // checkTextChange refuses a leading digit in mode 3 although characterRules lets
        // isValidChar accept one there, so the text rule is stricter than the per-character one.
        QTest::newRow("mode 3 digit first") << 3 << 32 << "1abc" << 1 << "abc" << 0 << 1 << false;
        // Mode 2 likewise accepts a digit first in characterRules, yet a text of one lone digit is
        // emptied.
        QTest::newRow("mode 2 lone digit") << 2 << 32 << "7" << 1 << "" << 0 << 1 << false;
        QTest::newRow("mode 6 digit first ok") << 6 << 32 << "12" << 2 << "12" << 2 << -1 << false;
        // Only the mode 10 rows set aktError, and only when a character was removed.
        QTest::newRow("mode 10 digit first")
            << 10 << 32 << "1Makro" << 1 << "Makro" << 0 << 1 << true;
        QTest::newRow("mode 10 underscore first") << 10 << 32 << "_a" << 1 << "a" << 0 << 1 << true;
        QTest::newRow("mode 10 lone blank") << 10 << 32 << " " << 1 << "" << 0 << 1 << true;
        QTest::newRow("mode 10 valid")
            << 10 << 32 << "Makro_1" << 7 << "Makro_1" << 7 << -1 << false;
        // The dash refused after a letter in mode 4 is removed and the caret goes back from 3 to
        // 2.
        QTest::newRow("mode 4 dash later") << 4 << 0 << "ab-c" << 3 << "abc" << 2 << 1 << false;
        QTest::newRow("mode 12 anything")
            << 12 << 32 << "1 ;-ä€" << 6 << "1 ;-ä€" << 6 << -1 << false;
    }
    // The last argument false says no error is shown yet, so reportCleared must stay false; a beep
    // comes exactly with a report, and corrected is set exactly when the text changed.
    void textChange()
    {
        QFETCH(int, mode);
        QFETCH(int, maxcnt);
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QFETCH(int, newCaret);
        QFETCH(int, report);
        QFETCH(bool, aktError);
        const TextChange c = checkTextChange(mode, maxcnt, typed, caret, false);
        QCOMPARE(c.text, result);
        QCOMPARE(c.caret, newCaret);
        QCOMPARE(c.report, report);
        QCOMPARE(c.beep, report >= 0);
        QCOMPARE(c.corrected, result != typed);
        QCOMPARE(c.aktError, aktError);
        QVERIFY(!c.reportCleared);
    }

    // With a shown error, even a valid change clears it; an invalid change clears it and raises
    // ReportInvalidChar in the same result.
    void shownErrorIsClearedByTheNextChange()
    {
        TextChange c = checkTextChange(10, 32, QStringLiteral("Ma"), 2, true);
        QVERIFY(c.reportCleared);
        QVERIFY(!c.aktError);
        QCOMPARE(c.report, -1);
        // Cleared first, then the new error of the same change.
        c = checkTextChange(10, 32, QStringLiteral("-Ma"), 1, true);
        QVERIFY(c.reportCleared);
        QVERIFY(c.aktError);
        QCOMPARE(c.report, int(ReportInvalidChar));
    }

    // firstPlace is the index of the first corrected character, -1 when none. "25:00:00" cuts the
    // hour units to 3 at place 1; "35:00:00" changes the tens already, so place 0. "12:74:85"
    // fixes minute tens 7 to 5 at place 3 and second tens 8 to 5. With TimeVal alone hours up to
    // 99 stay, and with no flags nothing is corrected.
    void clockCorrections_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("firstPlace");
        const int clock = Sec5 | OnlyClock;
        QTest::newRow("hours 25") << clock << "25:00:00"
                                  << "23:00:00" << 1;
        QTest::newRow("hours 35") << clock << "35:00:00"
                                  << "23:00:00" << 0;
        QTest::newRow("hours 19 stay") << clock << "19:00:00"
                                       << "19:00:00" << -1;
        QTest::newRow("seconds 57") << clock << "12:34:57"
                                    << "12:34:50" << 7;
        QTest::newRow("seconds 55 stay") << clock << "12:34:55"
                                         << "12:34:55" << -1;
        QTest::newRow("tens of minutes and seconds") << clock << "12:74:85"
                                                     << "12:54:55" << 3;
        QTest::newRow("partly typed") << clock << "1"
                                      << "1 :  :  " << -1;
        QTest::newRow("empty time") << clock << "  :  :  "
                                    << "  :  :  " << -1;
        QTest::newRow("duration 75 minutes") << int(TimeVal) << "00:75:00"
                                             << "00:55:00" << 3;
        QTest::newRow("duration keeps hours") << int(TimeVal) << "99:00:07"
                                              << "99:00:07" << -1;
        QTest::newRow("no flags") << 0 << "99:99:99"
                                  << "99:99:99" << -1;
        // After an S the second place must be blank, so "SX" becomes "S " at place 1, while "SA"
        // and "SU" leave even invalid minutes and seconds untouched.
        QTest::newRow("S blank") << clock << "S :10:00"
                                 << "S :10:00" << -1;
        QTest::newRow("S other") << clock << "SX:10:00"
                                 << "S :10:00" << 1;
        QTest::newRow("sunrise untouched") << clock << "SA:99:97"
                                           << "SA:99:97" << -1;
        QTest::newRow("sunset untouched") << clock << "SU:77:00"
                                          << "SU:77:00" << -1;
        // A letter other than S at the first place becomes 2, giving "21" from "X1".
        QTest::newRow("letter first") << clock << "X1:00:00"
                                      << "21:00:00" << 0;
    }
    void clockCorrections()
    {
        QFETCH(int, flags);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, firstPlace);
        const ClockChange c = correctClockText(typed, flags);
        QCOMPARE(c.text, result);
        QCOMPARE(c.firstPlace, firstPlace);
    }

    // corrections counts changed characters: "39:67:78" changes two hour digits, one minute digit
    // and two second digits, five in all. Unlike correctClockText, the old form still corrects
    // minutes and seconds after "SA".
    void oldClockCorrections_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("corrections");
        QTest::newRow("all places") << "39:67:78"
                                    << "23:57:50" << 5;
        QTest::newRow("after sunrise") << "SA:67:53"
                                       << "SA:57:50" << 2;
        QTest::newRow("S rule") << "SB:00:00"
                                << "S :00:00" << 1;
        QTest::newRow("valid") << "23:59:55"
                               << "23:59:55" << 0;
    }
    void oldClockCorrections()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, corrections);
        const ClockChange c = correctOldClockText(typed);
        QCOMPARE(c.text, result);
        QCOMPARE(c.corrections, corrections);
    }

    // oldClockLeaveBeeps is true for hours of 24 or more and for minutes or seconds of 60, and
    // false for a valid time, a sunrise or sunset prefix with blank rest, and the empty mask.
    void oldClockLeaveCheck()
    {
        QVERIFY(oldClockLeaveBeeps(QStringLiteral("24:00:00")));
        QVERIFY(oldClockLeaveBeeps(QStringLiteral("10:60:00")));
        QVERIFY(oldClockLeaveBeeps(QStringLiteral("10:00:60")));
        QVERIFY(!oldClockLeaveBeeps(QStringLiteral("23:59:55")));
        QVERIFY(!oldClockLeaveBeeps(QStringLiteral("SA:  :  ")));
        QVERIFY(!oldClockLeaveBeeps(QStringLiteral("SU:  :  ")));
        QVERIFY(!oldClockLeaveBeeps(QStringLiteral("  :  :  ")));
    }

    // Sec5 alone lets a seconds unit of 3 pass but refuses 7, OnlyClock alone refuses 56 seconds,
    // a blank in a place that is read fails, TimeVal allows hours up to 99 but minutes below 60,
    // and without flags any text passes.
    void checkInp_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        const int clock = Sec5 | OnlyClock;
        QTest::newRow("empty") << clock << "  :  :  " << true;
        QTest::newRow("time of day") << clock << "23:59:55" << true;
        QTest::newRow("hours 24") << clock << "24:00:00" << false;
        QTest::newRow("minutes 60") << clock << "10:60:00" << false;
        QTest::newRow("seconds 56") << int(OnlyClock) << "10:00:56" << false;
        QTest::newRow("seconds unit 7") << int(Sec5) << "10:00:07" << false;
        QTest::newRow("seconds unit 3 passes Sec5") << int(Sec5) << "10:00:03" << true;
        QTest::newRow("hours unread") << clock << "1 :00:00" << false;
        QTest::newRow("seconds unread") << int(Sec5) << "10:00:0 " << false;
        QTest::newRow("duration long hours") << int(TimeVal) << "99:59:55" << true;
        QTest::newRow("duration minutes 60") << int(TimeVal) << "00:60:00" << false;
        QTest::newRow("no flags") << 0 << "ab:cd:ef" << true;
        QTest::newRow("sunrise as time of day") << clock << "SA:10:00" << false;
    }
    void checkInp()
    {
        QFETCH(int, flags);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(CheckInp(text, flags), ok);
    }

    // The comma is the decimal separator and the point is dropped; a trailing comma or lone minus
    // stays so typing can go on, a lower-case e becomes E, but an e with nothing after it is
    // removed.
    void numberText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("decimal comma") << "1,5"
                                       << "1,5";
        QTest::newRow("comma pending") << "1,"
                                       << "1,";
        QTest::newRow("letter after") << "1,5x"
                                      << "1,5";
        QTest::newRow("point is no separator") << "1."
                                               << "1";
        QTest::newRow("lone minus") << "-"
                                    << "-";
        QTest::newRow("negative") << "-2,25"
                                  << "-2,25";
        QTest::newRow("lone letter") << "x"
                                     << "";
        QTest::newRow("exponent upper case") << "1e5"
                                             << "1E5";
        QTest::newRow("exponent pending") << "1e"
                                          << "1";
        QTest::newRow("empty") << ""
                               << "";
    }
    void numberText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QCOMPARE(correctNumberText(typed), result);
    }

    // fieldForKind gets 7 as second argument, which comes back as maxcnt for kinds 30, 32, 35, 39,
    // 42, 10 and 50, while kinds 11, 20 and 31 get 32 regardless. inputKindForShort maps 1, 2, 3,
    // 5, 9 and 12 to 11, 31, 32, 35, 39 and 42 and returns 4, 10 and 20 unchanged.
    void kindTable()
    {
        struct Row
        {
            int kind, mode, maxcnt;
        };
        const Row rows[] = { { 11, 3, 32 }, { 20, 6, 32 }, { 30, 9, 7 }, { 31, 10, 32 },
            { 32, 2, 7 }, { 35, 5, 7 }, { 39, 11, 7 }, { 42, 12, 7 }, { 10, 0, 7 }, { 50, 0, 7 } };
        for (const Row &r : rows) {
            const FieldSetting s = fieldForKind(r.kind, 7);
            QCOMPARE(s.mode, r.mode);
            QCOMPARE(s.maxcnt, r.maxcnt);
        }
        QVERIFY(!isListKind(50));
        QVERIFY(isListKind(90));
        const int shorts[][2] = { { 1, 11 }, { 2, 31 }, { 3, 32 }, { 5, 35 }, { 9, 39 }, { 12, 42 },
            { 4, 4 }, { 10, 10 }, { 20, 20 } };
        for (const auto &s : shorts)
            QCOMPARE(inputKindForShort(s[0]), s[1]);
        QCOMPARE(invalidInputText(31), QStringLiteral("Ungültiges Zeichen für Objektname"));
        QCOMPARE(invalidInputText(11), QStringLiteral("Ungültiges Zeichen eingegeben"));
    }

    // The mask's middle field is dropped and its blank character kept; 9 becomes Qt's optional
    // digit 0, a becomes Qt's optional letter-or-digit n, and the leading > makes Qt upper-case
    // what follows.
    void editMaskToQt()
    {
        QCOMPARE(qtInputMask(QStringLiteral("99:99:99;1;_")), QStringLiteral(">00:00:00;_"));
        QCOMPARE(qtInputMask(QStringLiteral("aa:99:99;1;_")), QStringLiteral(">nn:00:00;_"));
    }
};

QTEST_GUILESS_MAIN(TestInputRules)
#include "test_input_rules.moc"
