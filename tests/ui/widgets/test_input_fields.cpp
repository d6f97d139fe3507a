/*
 * Tests the input window TEingabeF and the line-edit widgets used in it or alone. Text fields
 * refuse characters by mode and cut over-long entries, reporting each refusal by beep, status line
 * text and inputError; list mode hands back the chosen row; the time fields correct out-of-range
 * digits; the number field drops characters it does not take. AskText and EingabeTextAsker wrap
 * the window as a modal question. Modal calls block, so onModalWindow queues the scripted input
 * before the call, and it runs inside the window's own event loop.
 */
#include "core/files/input_rules.h"
#include "core/model/prompter.h"
#include "test_support.h"
#include "ui/widgets/clock_inp_e_widget.h"
#include "ui/widgets/clock_inp_widget.h"
#include "ui/widgets/eingabe_dialog.h"
#include "ui/widgets/ext_inp_edt_widget.h"
#include "ui/widgets/float_inp_widget.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// A field with a neighbour, so that leaving the field is a real focus change.
struct FieldHost
{
    QWidget window;
    QLineEdit other;
    // addWidget makes window the field's parent, so a field the tests create with new is deleted
    // with window; other, a member declared after window, is destroyed first.
    explicit FieldHost(QWidget *field)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(&other);
    }
    bool show(QWidget *field)
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus();
        return QTest::qWaitFor([field] { return field->hasFocus(); });
    }
};

// keyClicks takes Latin-1 only; other characters arrive as the keyboard sends them.
void typeText(QWidget *widget, const QString &text)
{
    // Characters below 128 go through keyClick; any other is sent with Key_unknown and the
    // character as the event's text, such as the umlauts and the dash in the renaming test.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

using Reports = QList<QPair<int, int>>;

// Turns each emission into the pair of its first two arguments, so inputError(7, 1) becomes {7,
// 1}.
Reports reportsOf(const QSignalSpy &spy)
{
    Reports out;
    for (const QList<QVariant> &args : spy)
        out.append({ args.at(0).toInt(), args.at(1).toInt() });
    return out;
}

// Runs body on the modal input window once it is shown.
void onModalWindow(std::function<void(TEingabeF *)> body)
{
    // Queued with zero delay, so it runs once the caller has entered the modal call's event loop;
    // it must therefore be set up before that call. If no input window shows, it only warns and
    // body never runs.
    QTimer::singleShot(0, [body] {
        TEingabeF *w = nullptr;
        const bool shown = QTest::qWaitFor([&w] {
            w = qobject_cast<TEingabeF *>(QApplication::activeModalWidget());
            return w && w->isVisible();
        });
        if (!shown) {
            qWarning("no input window");
            return;
        }
        body(w);
    });
}

} // namespace

class TestInputFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void roomNameRefusesBlank()
    {
        ScriptedPrompter prompter;
        TEingabeF w(prompter);
        // In this test kind 11 gives the field Mode 3 and at most 32 characters, as checked below.
        w.InpArt = 11;
        w.InpBez = QStringLiteral("Name der Ansicht:");
        w.InpStr = QStringLiteral("Ansicht 1");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Eingabe"));
        TExtInpEdt *field = w.field();
        QVERIFY(field->isVisible());
        QVERIFY(!w.list()->isVisible());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("PromptLabel"))->text(), w.InpBez);
        // The preset is kept although mode 3 refuses its blank, and it is fully selected.
        QCOMPARE(field->text(), QStringLiteral("Ansicht 1"));
        QCOMPARE(field->selectedText(), QStringLiteral("Ansicht 1"));
        QCOMPARE(field->Mode, 3);
        QCOMPARE(field->maxcnt, 32);
        QSignalSpy spy(field, &TExtInpEdt::inputError);

        // The blank is refused, so "Erd geschoss" becomes "Erdgeschoss" with one beep and one
        // report (0, 1). In this file a second value of 1 goes with a refused character, 2 with a
        // too-long entry and 0 with the error being cleared.
        QTest::keyClicks(field, QStringLiteral("Erd geschoss"));
        QCOMPARE(field->text(), QStringLiteral("Erdgeschoss"));
        QCOMPARE(prompter.beeps(), 1);
        QCOMPARE(reportsOf(spy), (Reports { { 0, 1 } }));
        QCOMPARE(w.statusLine()->currentMessage(), QStringLiteral("Ungültiges Zeichen eingegeben"));
        QVERIFY(testsupport::screenshot(w, QStringLiteral("eingabe_text")));

        // OK copies the field into InpStr and leaves InpArt as it was.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.InpStr, QStringLiteral("Erdgeschoss"));
        QCOMPARE(w.InpArt, 11);
    }

    void objectNameFirstLetterAndClearing()
    {
        ScriptedPrompter prompter;
        TEingabeF w(prompter);
        w.InpArt = 31;
        w.InpAnz = 5; // the kind fixes 32
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TExtInpEdt *field = w.field();
        field->InpID = 7;
        QSignalSpy spy(field, &TExtInpEdt::inputError);

        // A digit is refused as the first character but accepted later, as in "Makro_1"; the valid
        // typing then reports (7, 0) and clears the status line.
        QTest::keyClicks(field, QStringLiteral("1"));
        QCOMPARE(field->text(), QString());
        QCOMPARE(
            w.statusLine()->currentMessage(), QStringLiteral("Ungültiges Zeichen für Objektname"));
        QTest::keyClicks(field, QStringLiteral("Makro_1"));
        QCOMPARE(field->text(), QStringLiteral("Makro_1"));
        QCOMPARE(prompter.beeps(), 1);
        QCOMPARE(reportsOf(spy), (Reports { { 7, 1 }, { 7, 0 } }));
        QCOMPARE(w.statusLine()->currentMessage(), QString());

        // A wrong character typed in the middle leaves the caret where it was typed.
        field->setCursorPosition(5);
        QTest::keyClicks(field, QStringLiteral("-"));
        QCOMPARE(field->text(), QStringLiteral("Makro_1"));
        QCOMPARE(field->cursorPosition(), 5);
        QCOMPARE(prompter.beeps(), 2);

        // Too long: cut, caret at the end, same status text for this kind.
        field->clear();
        QTest::keyClicks(field, QString(33, u'a'));
        QCOMPARE(field->text(), QString(32, u'a'));
        QCOMPARE(field->cursorPosition(), 32);
        QCOMPARE(reportsOf(spy).last(), (QPair<int, int>(7, 2)));
        QCOMPARE(
            w.statusLine()->currentMessage(), QStringLiteral("Ungültiges Zeichen für Objektname"));
    }

    void renamingAcceptsAnythingUpTo32()
    {
        ScriptedPrompter prompter;
        TEingabeF w(prompter);
        w.InpArt = 42;
        w.InpAnz = 32;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString name = QStringLiteral("1. OG: Küche; \"Süd\" – Licht #2");
        // All 30 characters of name are taken, umlauts, quotes and dash included; of "xyz" only
        // the z would exceed 32, so it alone is refused, with one beep and this kind's status
        // text.
        typeText(w.field(), name);
        QCOMPARE(w.field()->text(), name);
        QCOMPARE(prompter.beeps(), 0);
        QCOMPARE(w.statusLine()->currentMessage(), QString());
        QTest::keyClicks(w.field(), QStringLiteral("xyz"));
        QCOMPARE(w.field()->text().size(), 32);
        QCOMPARE(prompter.beeps(), 1);
        QCOMPARE(w.statusLine()->currentMessage(), QStringLiteral("Ungültiges Zeichen eingegeben"));
    }

    void cancelSetsKindZero()
    {
        ScriptedPrompter prompter;
        TEingabeF w(prompter);
        w.InpArt = 10;
        w.InpStr = QStringLiteral("alt");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClicks(w.field(), QStringLiteral("neu"));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("AbbruchBtn")), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // Cancel sets InpArt to 0 and keeps InpStr, although "neu" was typed.
        QCOMPARE(w.InpArt, 0);
        QCOMPARE(w.InpStr, QStringLiteral("alt"));
        QVERIFY(!w.isVisible());
    }

    void listModeReportsTheChoice()
    {
        ScriptedPrompter prompter;
        TEingabeF w(prompter);
        w.InpArt = 90;
        w.InpBez = QStringLiteral("Raum wählen");
        w.Entries
            = { QStringLiteral("Wohnzimmer"), QStringLiteral("Küche"), QStringLiteral("Bad") };
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // In list mode InpBez becomes the title, the text field and prompt are hidden, and no row
        // starts selected.
        QCOMPARE(w.windowTitle(), QStringLiteral("Raum wählen"));
        QVERIFY(!w.field()->isVisible());
        QVERIFY(!w.findChild<QLabel *>(QStringLiteral("PromptLabel"))->isVisible());
        QListWidget *list = w.list();
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentRow(), -1);
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(testsupport::screenshot(w, QStringLiteral("eingabe_liste")));
        QSignalSpy choices(&w, &TEingabeF::listChoice);

        // Enter without an entry chooses nothing.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(choices.count(), 0);

        const QRect r = list->visualItemRect(list->item(1));
        // Clicking row 1, "Küche", chooses at once: one listChoice, InpWert 1, and the dialog is
        // accepted and hidden.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(choices.count(), 1);
        QCOMPARE(choices.first().first().toInt(), 10);
        QCOMPARE(w.InpWert, 1);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());

        // Again, chosen with the keyboard; showing again starts without a selection.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.InpWert, -1);
        QCOMPARE(list->currentRow(), -1);
        QVERIFY(list->hasFocus());
        // With no current row the first Down selects row 0, two more reach row 2, "Bad", and
        // Return chooses it.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(choices.count(), 2);
        QCOMPARE(w.InpWert, 2);
        QVERIFY(!w.isVisible());
    }

    void timeOfDayCorrections()
    {
        auto *field = new TClockInpE;
        FieldHost host(field);
        // Worked from "123457": the first five digits stand, while the last seconds digit 7
        // becomes 0 and is selected at index 7 of "12:34:50", with one report (4, 1). AktError
        // marks the correction while CheckInp still passes.
        field->setFlags(inputrules::Sec5 | inputrules::OnlyClock);
        field->InpID = 4;
        QVERIFY(host.show(field));
        QCOMPARE(field->timeText(), inputrules::emptyTime());
        QVERIFY(field->CheckInp());
        QSignalSpy spy(field, &TClockInpE::timeCorrected);

        QTest::keyClicks(field, QStringLiteral("123457"));
        QCOMPARE(field->timeText(), QStringLiteral("12:34:50"));
        QCOMPARE(field->selectionStart(), 7);
        QCOMPARE(field->selectedText(), QStringLiteral("0"));
        QCOMPARE(reportsOf(spy), (Reports { { 4, 1 } }));
        QVERIFY(field->AktError);
        QVERIFY(field->CheckInp());

        // Hour 25 becomes 23; the selection runs from index 1 to the end, "3:00:00", and (4, 1) is
        // reported again.
        field->setText(QStringLiteral("25:00:00"));
        QCOMPARE(field->timeText(), QStringLiteral("23:00:00"));
        QCOMPARE(field->selectionStart(), 1);
        QCOMPARE(field->selectedText(), QStringLiteral("3:00:00"));

        // Leaving the field clears the shown correction once.
        host.other.setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(reportsOf(spy), (Reports { { 4, 1 }, { 4, 1 }, { 4, 0 } }));
        QVERIFY(!field->AktError);
        QVERIFY(testsupport::screenshot(host.window, QStringLiteral("clock_inp_e")));
    }

    void durationAndSunTimes()
    {
        TClockInpE duration;
        // As a duration, 75 minutes become 55, while 48 hours stand.
        duration.setFlags(inputrules::TimeVal);
        duration.setText(QStringLiteral("00:75:00"));
        QCOMPARE(duration.timeText(), QStringLiteral("00:55:00"));
        duration.setText(QStringLiteral("48:00:07"));
        QCOMPARE(duration.timeText(), QStringLiteral("48:00:07"));

        TClockInpE sun;
        QCOMPARE(sun.editMask(), QStringLiteral("99:99:99;1;_"));
        // With letters in the first two places, "sa" is shown as "SA" and the digits 99 and 77
        // stay uncorrected with no signal; the refused "x" after "s" leaves "S :  :  " and emits
        // one timeCorrected.
        sun.setEditMask(QStringLiteral("aa:99:99;1;_"));
        sun.setFlags(inputrules::Sec5 | inputrules::OnlyClock);
        QSignalSpy spy(&sun, &TClockInpE::timeCorrected);
        QTest::keyClicks(&sun, QStringLiteral("sa9977"));
        QCOMPARE(sun.timeText(), QStringLiteral("SA:99:77"));
        QCOMPARE(spy.count(), 0);
        sun.clear();
        QTest::keyClicks(&sun, QStringLiteral("sx"));
        QCOMPARE(sun.timeText(), QStringLiteral("S :  :  "));
        QCOMPARE(spy.count(), 1);
    }

    void olderTimeFieldBeeps()
    {
        ScriptedPrompter prompter;
        // The older field beeps through the prompter: a 9 as the first hour digit becomes 2 and is
        // selected.
        auto *field = new TClockInp(prompter);
        FieldHost host(field);
        QVERIFY(host.show(field));
        QTest::keyClicks(field, QStringLiteral("9"));
        QCOMPARE(field->timeText(), QStringLiteral("2 :  :  "));
        QCOMPARE(field->selectedText(), QStringLiteral("2"));
        QCOMPARE(prompter.beeps(), 1);

        // 78 minutes become 58 with a second beep; leaving with only "SU" pads the rest with
        // blanks and does not beep.
        field->setText(QStringLiteral("SA:78:00"));
        QCOMPARE(field->timeText(), QStringLiteral("SA:58:00"));
        QCOMPARE(prompter.beeps(), 2);

        field->setText(QStringLiteral("SU"));
        host.other.setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(field->timeText(), QStringLiteral("SU:  :  "));
        QCOMPARE(prompter.beeps(), 2);
    }

    void numberField()
    {
        TFloatInp field;
        // The comma is taken, "x" is dropped with the caret left at 3, the point in "-2.5" is
        // dropped giving "-25", and a lone "q" leaves the field empty.
        QTest::keyClicks(&field, QStringLiteral("1,5"));
        QCOMPARE(field.text(), QStringLiteral("1,5"));
        QTest::keyClicks(&field, QStringLiteral("x"));
        QCOMPARE(field.text(), QStringLiteral("1,5"));
        QCOMPARE(field.cursorPosition(), 3);
        field.clear();
        QTest::keyClicks(&field, QStringLiteral("-2.5"));
        QCOMPARE(field.text(), QStringLiteral("-25"));
        field.clear();
        QTest::keyClicks(&field, QStringLiteral("q"));
        QCOMPARE(field.text(), QString());
    }

    // Given 2 and 32 after text, AskText opens the window with InpArt 31, whose refused "1" shows
    // the object-name status text. An empty caption gives "Eingabe", trailing blanks are trimmed,
    // and cancelling returns false and empties text.
    void askTextTrimsAndMapsShortKinds()
    {
        ScriptedPrompter prompter;
        QString status;
        int kind = -1;
        onModalWindow([&](TEingabeF *w) {
            kind = w->InpArt;
            QTest::keyClicks(w->field(), QStringLiteral("1"));
            status = w->statusLine()->currentMessage();
            QTest::keyClicks(w->field(), QStringLiteral("Flur"));
            QTest::keyClick(w->field(), Qt::Key_Return);
        });
        QString text = QStringLiteral("Lampe");
        QVERIFY(
            AskText(prompter, QStringLiteral("Umbenennen"), QStringLiteral("Name:"), text, 2, 32));
        QCOMPARE(kind, 31);
        QCOMPARE(status, QStringLiteral("Ungültiges Zeichen für Objektname"));
        QCOMPARE(text, QStringLiteral("Flur"));

        QString caption;
        onModalWindow([&](TEingabeF *w) {
            caption = w->windowTitle();
            QTest::keyClicks(w->field(), QStringLiteral("Garten  "));
            QVERIFY(testsupport::screenshot(*w, QStringLiteral("ask_text")));
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
        });
        text = QStringLiteral("alt");
        QVERIFY(AskText(prompter, QString(), QStringLiteral("Text:"), text, 10, 0));
        QCOMPARE(caption, QStringLiteral("Eingabe"));
        QCOMPARE(text, QStringLiteral("Garten"));

        onModalWindow([](TEingabeF *w) {
            QTest::keyClicks(w->field(), QStringLiteral("x"));
            QTest::mouseClick(
                w->findChild<QPushButton *>(QStringLiteral("AbbruchBtn")), Qt::LeftButton);
        });
        text = QStringLiteral("alt");
        QVERIFY(!AskText(prompter, QString(), QStringLiteral("Text:"), text, 10, 0));
        QCOMPARE(text, QString());
    }

    // The asker opens the field in Mode 0 with maxcnt taken from its length argument 40 and trims
    // the trailing blank of "Haus 2 "; a rejected window gives an empty optional.
    void textAskerUsesTheInputWindow()
    {
        ScriptedPrompter prompter;
        EingabeTextAsker asker(prompter, nullptr);
        int mode = -1;
        int maxcnt = -1;
        onModalWindow([&](TEingabeF *w) {
            mode = w->field()->Mode;
            maxcnt = w->field()->maxcnt;
            QTest::keyClicks(w->field(), QStringLiteral("Haus 2 "));
            QTest::keyClick(w->field(), Qt::Key_Return);
        });
        const std::optional<QString> name = asker.askText(QStringLiteral("Neues Projekt"),
            QStringLiteral("Projektname:"), 40, QStringLiteral("Haus"));
        QCOMPARE(name, std::optional<QString>(QStringLiteral("Haus 2")));
        QCOMPARE(mode, 0);
        QCOMPARE(maxcnt, 40);

        onModalWindow([](TEingabeF *w) { w->reject(); });
        QCOMPARE(asker.askText(QStringLiteral("Neues Projekt"), QStringLiteral("Projektname:"), 40,
                     QStringLiteral("Haus")),
            std::optional<QString>());
    }
};

QTEST_MAIN(TestInputFields)
#include "test_input_fields.moc"
