/*
 * Checks the address field in each of its modes. Typed digits outside the mode's range are
 * replaced, with a beep, a selected replacement and one wrongChanged signal. Entries shorter than
 * the mode needs are flagged only when focus leaves the field, and addressText feeds the hex
 * conversion functions in both directions. Each test builds a Host, shows it, waits until the
 * field has focus, types through QTest and then reads the display text, the prompter's beep count
 * and isWrong.
 */
#include "core/hardware/radio_address.h"
#include "core/model/prompter.h"
#include "test_support.h"
#include "ui/widgets/fs20_addr_inp_widget.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The field with a neighbour, so that leaving it is a real focus change.
struct Host
{
    // Declared first so it exists before field, which takes it in its initializer.
    ScriptedPrompter prompter;
    // Declared before field and other, so both are destroyed first and leave its child list;
    // otherwise window would delete them as its children.
    QWidget window;
    TFs20AddrInp field { prompter };
    QLineEdit other;

    explicit Host(TFs20AddrInp::Mode mode = TFs20AddrInp::Mode::Fs20Address)
    {
        field.setMode(mode);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        layout->addWidget(&other);
    }
    // Returns false if the window never becomes active or the field never gets focus; the cursor
    // goes to 0 so typing fills the mask from its first place.
    bool show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field.setFocus();
        field.setCursorPosition(0);
        return QTest::qWaitFor([this] { return field.hasFocus(); });
    }
    // Moving focus to other is the step after which shortEntryIsWrongOnLeaving expects the length
    // flag.
    bool leave()
    {
        other.setFocus();
        return QTest::qWaitFor([this] { return other.hasFocus(); });
    }
};

} // namespace

class TestFs20AddrInp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void outOfRangeDigitsAreReplaced_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("selected"); // place of the selected corrected digit, -1 none

        const int fs20 = int(TFs20AddrInp::Mode::Fs20Address);
        const int house = int(TFs20AddrInp::Mode::Fs20HouseCode);
        const int hms = int(TFs20AddrInp::Mode::HmsAddress);
        const int fht = int(TFs20AddrInp::Mode::FhtAddress);
        QTest::newRow("5 gives 4") << fs20 << "5"
                                   << "4___ ____ - ____" << 1 << 0;
        QTest::newRow("0 gives 1") << fs20 << "0"
                                   << "1___ ____ - ____" << 1 << 0;
        // Worked row: 1234 are kept, the fifth digit 9 becomes 4 and is selected at index 5,
        // because the blank after the first group takes index 4. In these rows digits above 4
        // become 4 and 0 becomes 1, while the HMS and FHT modes keep them.
        QTest::newRow("9 after good digits") << fs20 << "12349"
                                             << "1234 4___ - ____" << 1 << 5;
        QTest::newRow("good digits") << fs20 << "1234"
                                     << "1234 ____ - ____" << 0 << -1;
        QTest::newRow("house code 7") << house << "7"
                                      << "4___ ____" << 1 << 0;
        QTest::newRow("hms keeps 5 to 9") << hms << "56789"
                                          << "56789" << 0 << -1;
        QTest::newRow("fht keeps 0") << fht << "0905"
                                     << "0905" << 0 << -1;
    }

    void outOfRangeDigitsAreReplaced()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        QFETCH(int, selected);
        Host h { TFs20AddrInp::Mode(mode) };
        QVERIFY(h.show());
        // Made after show, so only the typing's emissions count; a row has at most one replaced
        // digit, hence at most one emission.
        QSignalSpy wrong(&h.field, &TFs20AddrInp::wrongChanged);
        QTest::keyClicks(&h.field, typed);
        QCOMPARE(h.field.displayText(), shown);
        QCOMPARE(h.prompter.beeps(), beeps);
        QCOMPARE(h.field.isWrong(), beeps > 0);
        QCOMPARE(wrong.count(), beeps > 0 ? 1 : 0);
        // A corrected entry still counts as valid.
        QVERIFY(h.field.isValid());
        if (selected >= 0) {
            QCOMPARE(h.field.selectionStart(), selected);
            QCOMPARE(h.field.selectedText().size(), 1);
        }
    }

    // The wrong flag lasts only until the next keystroke, and the beep count stays at 1 for the
    // rest of the typing.
    void wrongFlagLastsUntilTheNextChange()
    {
        Host h;
        QVERIFY(h.show());
        QTest::keyClicks(&h.field, QStringLiteral("6"));
        QVERIFY(h.field.isWrong());
        // The corrected digit is selected: the next digit typed replaces it.
        QTest::keyClicks(&h.field, QStringLiteral("2"));
        QVERIFY(!h.field.isWrong());
        QCOMPARE(h.field.displayText(), QStringLiteral("2___ ____ - ____"));
        QTest::keyClicks(&h.field, QStringLiteral("3"));
        QCOMPARE(h.field.displayText(), QStringLiteral("23__ ____ - ____"));
        QCOMPARE(h.prompter.beeps(), 1);
    }

    // In these rows the FS20 address needs all 12 digits and the house code 8; an empty field is
    // not wrong, and HMS accepts 2 digits.
    void shortEntryIsWrongOnLeaving_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wrong");
        const int fs20 = int(TFs20AddrInp::Mode::Fs20Address);
        const int house = int(TFs20AddrInp::Mode::Fs20HouseCode);
        QTest::newRow("fs20 eleven digits") << fs20 << "12341234123" << true;
        QTest::newRow("fs20 twelve digits") << fs20 << "123412341234" << false;
        QTest::newRow("fs20 empty") << fs20 << "" << false;
        QTest::newRow("house code seven digits") << house << "1234123" << true;
        QTest::newRow("house code eight digits") << house << "12341234" << false;
        QTest::newRow("hms short is fine") << int(TFs20AddrInp::Mode::HmsAddress) << "12" << false;
    }

    void shortEntryIsWrongOnLeaving()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(bool, wrong);
        Host h { TFs20AddrInp::Mode(mode) };
        QVERIFY(h.show());
        QTest::keyClicks(&h.field, typed);
        // Not yet wrong while typing, and the flag that comes later brings no beep.
        QVERIFY(!h.field.isWrong());
        QVERIFY(h.leave());
        QCOMPARE(h.field.isWrong(), wrong);
        QCOMPARE(h.prompter.beeps(), 0);
    }

    // What a dialog reads from the field converts to the stored form and back.
    void addressTextFeedsTheConversions()
    {
        Host h;
        QVERIFY(h.show());
        // An empty field gives an empty string and is still valid.
        QCOMPARE(h.field.addressText(), QString());
        QVERIFY(h.field.isValid());
        QTest::keyClicks(&h.field, QStringLiteral("123412341234"));
        QCOMPARE(h.field.addressText(), QStringLiteral("1234 1234 - 1234"));
        QCOMPARE(Fs20ToHex(h.field.addressText()).text, QStringLiteral("1B1B1B"));

        h.field.setAddressText(HexToFs20(QStringLiteral("000001")).text);
        QCOMPARE(h.field.addressText(), QStringLiteral("1111 1111 - 1112"));
        QCOMPARE(h.prompter.beeps(), 0);
        QVERIFY(!h.field.isWrong());

        // A partial entry keeps its places, so the conversion reports the missing digits.
        h.field.clear();
        QTest::keyClicks(&h.field, QStringLiteral("1234"));
        // Unfilled places come back as blanks, not as the underscores shown on screen.
        QCOMPARE(h.field.addressText(), QStringLiteral("1234      -     "));
        QVERIFY(!Fs20ToHex(h.field.addressText()).ok());

        // This Host is never shown; setAddressText works without focus.
        Host fht(TFs20AddrInp::Mode::FhtAddress);
        fht.field.setAddressText(HexToFht(QStringLiteral("0C22")).text);
        QCOMPARE(fht.field.addressText(), QStringLiteral("1234"));
        QCOMPARE(FhtToHex(fht.field.addressText()).text, QStringLiteral("0C22"));
    }
};

QTEST_MAIN(TestFs20AddrInp)
#include "test_fs20_addr_inp.moc"
