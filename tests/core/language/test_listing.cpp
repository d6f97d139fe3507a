// The listing as the compiler writes it and the workstation reads it.

#include "core/language/listing.h"
#include "core/language/statement_parser.h"

#include <QtTest>

using namespace stmtlang;

// Reads listing lines into their display form and their as-read form, and checks that every line
// ListingLine writes can be read back with its fields.
class TestListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayForms_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("asRead");
        QTest::newRow("success") << u"  SUCCESS "_qs << u"  SUCCESS "_qs << u"  SUCCESS "_qs;
        // A located syntax error is shown with German labels plus the description of code 250, and
        // it is read back unchanged.
        QTest::newRow("250")
            << u"SYNTAX ERROR;ERROR:250;OBJECT:A;ROW:1;TEXT:wenn x dann;EXP:wenn;"_qs
            << u"SYNTAX ERROR;Fehler 250;Objekt:A;Zeile :1;Text:wenn x dann;Text:wenn; - endewenn fehlt"_qs
            << u"SYNTAX ERROR;ERROR:250;OBJECT:A;ROW:1;TEXT:wenn x dann;EXP:wenn;"_qs;
        // For 261 the EXP field is shown as Text but dropped from the as-read form. 265 does the
        // same, while 266 keeps it.
        QTest::newRow("261 cut")
            << u"ERROR:261;OBJECT:A;EXP:x;"_qs
            << u"Fehler 261;Objekt:A;Text:x; - endewenn ohne zugehöriges wenn"_qs
            << u"ERROR:261;OBJECT:A;"_qs;
        QTest::newRow("265 cut") << u"ERROR:265;EXP:sonst;"_qs
                                 << u"Fehler 265;Text:sonst; - sonst ohne zugehöriges wenn"_qs
                                 << u"ERROR:265;"_qs;
        QTest::newRow("266") << u"ERROR:266;EXP:x;"_qs
                             << u"Fehler 266;Text:x; - endewenn ohne zugehöriges wenn"_qs
                             << u"ERROR:266;EXP:x;"_qs;
        QTest::newRow("264") << u"ERROR:264;"_qs << u"Fehler 264; - dann fehlt in Wenn-Bedingung"_qs
                             << u"ERROR:264;"_qs;
        // 999 is shown as "Fehler - 999", unlike the other codes.
        QTest::newRow("999") << u"ERROR:999;OBJECT:A;"_qs
                             << u"Fehler - 999;Objekt:A; - Zuwenig Speicher"_qs
                             << u"ERROR:999;OBJECT:A;"_qs;
        QTest::newRow("209") << u"ERROR:209;TEXT:t;"_qs
                             << u"ERROR:209;Text:t; - Falscher Objekttyp"_qs
                             << u"ERROR:209;TEXT:t;"_qs;
        QTest::newRow("256") << u"ERROR 256;"_qs
                             << u"ERROR 256; - fehlerhafter Vergleichsoperator"_qs
                             << u"ERROR 256;"_qs;
        // A code with no known description keeps its text; only the field labels change in the
        // display form.
        QTest::newRow("other forms are kept")
            << u"ERROR 299;OBJECT:A;"_qs << u"ERROR 299;Objekt:A;"_qs << u"ERROR 299;OBJECT:A;"_qs;
    }
    void displayForms()
    {
        QFETCH(QString, line);
        QFETCH(QString, display);
        QFETCH(QString, asRead);
        const ListingLineForm f = ReadListingLine(line);
        QCOMPARE(f.display, display);
        QCOMPARE(f.asRead, asRead);
    }

    // Every fault the compiler can report reads back with a description and its fields,
    // located or not; the block codes that drop the expression drop it.
    void writtenLinesReadBack_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("located");
        // Every code is tried both as a located fault and as a table fault.
        for (int code : { kMissingQuote, kUnknownName, kWrongType, kMissingComma, kBadExpression,
                 kMissingOperator, kMissingParen, kOpenParenExpected, kCloseParenExpected,
                 kConstantNotAllowed, kUnexpected, kEndIfMissing, kEndIfWithoutIf, kThenMissing,
                 kBadComparison, kBlockEndWithoutIf, kElseWithoutIf, kRangeThenMissing,
                 kThenExpected, kSecondElse, kRangeEndWithoutIf, kTooLarge }) {
            for (bool located : { true, false })
                QTest::addRow("%d %s", code, located ? "located" : "table") << code << located;
        }
    }
    void writtenLinesReadBack()
    {
        QFETCH(int, code);
        QFETCH(bool, located);
        CompileMessage m;
        m.code = code;
        m.object = u"Flur Licht"_qs;
        m.row = located ? 3 : -1;
        // The ";" and "ROW:" in the text would clash with the field separators. They are read back
        // as "," and "ROW :", which keeps each field apart.
        m.text = u"wenn a; ROW:9 dann"_qs;
        m.exp = u"a"_qs;
        m.located = located;
        const QString line = ListingLine(m);
        const ListingLineForm f = ReadListingLine(line);
        QVERIFY2(!f.description.isEmpty(), qPrintable(line));
        QVERIFY2(f.display.endsWith(u" - "_qs + f.description), qPrintable(f.display));
        // The missing quote has only the located form: it is never a fault of a table.
        QCOMPARE(line.startsWith(u"SYNTAX ERROR"_qs), located || code == kMissingQuote);
        // The object name is read back in upper case, blank kept.
        QCOMPARE(ListingField(f.asRead, u"OBJECT:"_qs), u"FLUR LICHT"_qs);
        QCOMPARE(ListingField(f.asRead, u"ROW:"_qs), located ? u"3"_qs : QString());
        QCOMPARE(ListingField(f.asRead, u"TEXT:"_qs), u"wenn a, ROW :9 dann"_qs);
        // These three block codes drop the EXP field when read, as in the 261 and 265 rows above.
        const bool cut
            = code == kBlockEndWithoutIf || code == kElseWithoutIf || code == kSecondElse;
        QCOMPARE(ListingField(f.asRead, u"EXP:"_qs), cut ? QString() : u"a"_qs);
    }
};

QTEST_GUILESS_MAIN(TestListing)
#include "test_listing.moc"
