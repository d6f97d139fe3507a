// The message display, the wait window, the message list window and the workstation's
// compile UI on the real widgets.

#include "core/language/listing.h"
#include "core/model/prompter.h"
#include "core/workflow/compile_workflow.h"
#include "house_project.h"
#include "test_support.h"
#include "ui/shell/message_display_dialog.h"
#include "ui/shell/msg_list_window.h"
#include "ui/shell/wait_window.h"
#include "ui/shell/workstation_compile_ui_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QPushButton *button(QWidget &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestMessageWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the German locale so that the German date format and the German texts compared below
    // come out the same on every machine.
    void initTestCase() { testsupport::pinGermanLocale(); }

    void modalDisplayClosesItselfAfterItsTicks()
    {
        MessageDisplayDialog display;
        bool shotOk = false;
        bool okVisible = false;
        QString title;
        // showModal blocks in its own event loop, so this timer fires inside that loop 50 ms in
        // and records the state while the dialog is still open.
        QTimer::singleShot(50, &display, [&] {
            shotOk = testsupport::screenshot(display, u"message_display_modal"_qs);
            okVisible = button(display, "OkBtn")->isVisible();
            title = display.windowTitle();
        });
        QElapsedTimer clock;
        clock.start();
        // A close by time-out after 3 ticks must return false. The bounds of 250 to 3000 ms leave
        // the tick length open but show that the dialog closed by itself.
        QVERIFY(!display.showModal(u"Ausführungscode erfolgreich erstellt"_qs, 3));
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(shotOk);
        QVERIFY(okVisible);
        QCOMPARE(title, u"Meldung"_qs);
        QVERIFY(!display.isVisible());
    }

    void modalDisplayReportsOk()
    {
        MessageDisplayDialog display;
        // The click comes from inside the modal loop. The earlier test shows that 3 ticks take at
        // least 250 ms, so a tick is at least about 83 ms and 100 ticks take at least 8.3 s. A
        // return under 5000 ms can therefore only come from OK.
        QTimer::singleShot(
            50, &display, [&] { QTest::mouseClick(button(display, "OkBtn"), Qt::LeftButton); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(display.showModal(u"Weiter?"_qs, 100));
        QVERIFY(clock.elapsed() < 5000);

        // Without a time-out only OK ends it; the next call forgets the earlier OK.
        bool stillOpen = false;
        // At 400 ms the dialog must still be open with 0 ticks. The reject at 500 ms then makes
        // showModal return false, so the true from the previous call was not kept.
        QTimer::singleShot(400, &display, [&] { stillOpen = display.isVisible(); });
        QTimer::singleShot(500, &display, [&] { display.reject(); });
        QVERIFY(!display.showModal(u"Ohne Zeitablauf"_qs, 0));
        QVERIFY(stillOpen);
    }

    // The okButton column is what the caller asks for and okShown is what must appear. In the
    // third row no OK is requested and there is no time-out, yet OK is still expected, because
    // otherwise nothing could close the display.
    void nonBlockingDisplay_data()
    {
        QTest::addColumn<bool>("okButton");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("okShown");
        QTest::addColumn<bool>("closesItself");
        QTest::newRow("OK and time-out") << true << 3 << true << true;
        QTest::newRow("time-out only") << false << 3 << false << true;
        QTest::newRow("no time-out forces OK") << false << 0 << true << false;
    }
    void nonBlockingDisplay()
    {
        QFETCH(bool, okButton);
        QFETCH(int, ticks);
        QFETCH(bool, okShown);
        QFETCH(bool, closesItself);
        MessageDisplayDialog display;
        display.showMessage(u"Ausführungscode erfolgreich erstellt"_qs, okButton, ticks);
        QVERIFY(display.isVisible());
        QVERIFY(!display.isModal());
        QCOMPARE(display.text(), u"Ausführungscode erfolgreich erstellt"_qs);
        QCOMPARE(button(display, "OkBtn")->isVisible(), okShown);
        if (closesItself) {
            // Polls for up to 2000 ms until the 3 ticks have run out and the display has hidden
            // itself.
            QTRY_VERIFY_WITH_TIMEOUT(!display.isVisible(), 2000);
        } else {
            // 400 ms is longer than 3 ticks take, going by the lower bound in the modal test, yet
            // with 0 ticks the display must still be showing.
            QTest::qWait(400);
            QVERIFY(display.isVisible());
            QTest::mouseClick(button(display, "OkBtn"), Qt::LeftButton);
            QVERIFY(!display.isVisible());
        }
    }

    void nonBlockingDisplayLogs()
    {
        // The log starts with one line, so the counts below show whether showMessage appended
        // anything.
        ErrorLog log;
        log.AddLogLine(u"SUCCESS"_qs);
        MessageDisplayDialog display;
        // No log pointer is passed, so the count must stay at 1.
        display.showMessage(u"ohne Protokoll"_qs, true, 0);
        QCOMPARE(log.lines().size(), 1);

        const QDateTime before = QDateTime::currentDateTime();
        display.showMessage(u"Ausführungscode erfolgreich erstellt"_qs, true, 0, &log);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(log.lines().size(), 2);
        const QString line = log.newest();
        // The stamp is read during showMessage and may fall in the second before or after the
        // call, so both stamps are accepted.
        QVERIFY2(line == ErrorLog::timeStamp(before) + u" >Ausführungscode erfolgreich erstellt"_qs
                || line
                    == ErrorLog::timeStamp(after) + u" >Ausführungscode erfolgreich erstellt"_qs,
            qPrintable(line));
        // German short date and long time.
        QVERIFY2(QRegularExpression(u"^\\d\\d\\.\\d\\d\\.\\d\\d(\\d\\d)? \\d\\d:\\d\\d:\\d\\d >"_qs)
                     .match(line)
                     .hasMatch(),
            qPrintable(line));
        QCOMPARE(display.text(), u"Ausführungscode erfolgreich erstellt"_qs);
        QVERIFY(testsupport::screenshot(display, u"message_display"_qs));
    }

    void closingTheDisplayBringsTheMainWindowToTheFront()
    {
        QMainWindow main;
        main.setWindowTitle(u"DomoviaNX Studio"_qs);
        main.show();
        QWidget other;
        other.show();
        // Another window is made active first, so the check at the end can see activation move to
        // main when the display closes.
        QApplication::setActiveWindow(&other);
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        // The display is parented to main, which is the window that must come to the front once it
        // closes.
        MessageDisplayDialog display(&main);
        display.showMessage(u"Hallo"_qs, false, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!display.isVisible(), 2000);
        // Activation goes through the window system, so QTRY waits for it instead of checking at
        // once.
        QTRY_COMPARE(QApplication::activeWindow(), &main);
    }

    void waitWindowReportsAbbruch()
    {
        QWidget dialog;
        // A fixed geometry lets the expected position of the wait window be worked out below.
        dialog.setGeometry(200, 100, 400, 300);
        dialog.show();
        WaitWindow wait;
        QSignalSpy cancels(&wait, &WaitWindow::cancelRequested);
        wait.start(u"Bitte Taste am Modul drücken"_qs, &dialog);
        QVERIFY(wait.isVisible());
        QCOMPARE(wait.windowTitle(), u"Meldung"_qs);
        QVERIFY(wait.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(wait.text(), u"Bitte Taste am Modul drücken"_qs);
        const QRect frame = dialog.frameGeometry();
        // The expected position is half of left plus width and half of top plus height of the
        // frame. For example, a frame at left 200 and top 100 with size 400x300 gives (300, 200).
        QCOMPARE(wait.pos(),
            QPoint((frame.left() + frame.width()) / 2, (frame.top() + frame.height()) / 2));
        QPushButton *abbruch = button(wait, "AbbruchBtn");
        QCOMPARE(abbruch->text(), u"Abbruch"_qs);
        QVERIFY(testsupport::screenshot(wait, u"wait_window"_qs));

        // Clicking Abbruch sets the cancelled flag and emits cancelRequested exactly once.
        QVERIFY(!wait.cancelled());
        QTest::mouseClick(abbruch, Qt::LeftButton);
        QVERIFY(wait.cancelled());
        QCOMPARE(cancels.size(), 1);
        // The waiting procedure closes it, not the button.
        QVERIFY(wait.isVisible());
        wait.finish();
        QVERIFY(!wait.isVisible());
        // The flag outlives finish(). Only the next start() clears it, as the last line checks.
        QVERIFY(wait.cancelled());

        wait.start(u"Warte auf Empfang"_qs);
        QVERIFY(!wait.cancelled());
    }

    void messageListShowsAndClearsTheLog()
    {
        ErrorLog log;
        log.AddLogLine(u"Ausführungscode nicht erstellt: 1 Fehler"_qs);
        // This entry holds a "\r\n" and appears as two text lines. From here on, the log index and
        // the text line number differ by one.
        log.AddLogLine(u"01.02.2024 10:11:12 >zwei\r\nZeilen"_qs);
        log.AddLogLine(u"Fehler in Tabelle"_qs);
        TEinstData::Geometry geometry;
        TMsgListF list(log, geometry);
        QSignalSpy cleared(&list, &TMsgListF::logCleared);
        list.ShowList();
        QVERIFY(list.isVisible());
        QCOMPARE(list.windowTitle(), u"Meldungen"_qs);
        QCOMPARE(list.objectName(), u"MsgListF"_qs);

        auto *text = list.findChild<QPlainTextEdit *>(u"MsgBoxMe"_qs);
        auto *selection = list.findChild<QComboBox *>(u"MsgAuswCB"_qs);
        QPushButton *del = button(list, "DelBtn");
        QVERIFY(text && selection && del);
        QVERIFY(text->isReadOnly());
        // The selection box is hidden but still filled with the three choices.
        QVERIFY(!selection->isVisible());
        QCOMPARE(selection->count(), 3);
        QCOMPARE(selection->itemText(0), u"Systemmeldungen"_qs);
        QCOMPARE(selection->itemText(1), u"Batteriemeldungen"_qs);
        QCOMPARE(selection->itemText(2), u"Zeitüberschreitungen"_qs);
        QCOMPARE(del->text(), u"&Löschen"_qs);
        QVERIFY(del->isVisible());
        QCOMPARE(text->toPlainText(),
            u"Ausführungscode nicht erstellt: 1 Fehler\n01.02.2024 10:11:12 >zwei\nZeilen\nFehler in Tabelle"_qs);
        QVERIFY(testsupport::screenshot(list, u"msg_list_window"_qs));

        // A line after a message of two lines is still found.
        QVERIFY(list.selectLogLine(2));
        QCOMPARE(text->textCursor().selectedText(), u"Fehler in Tabelle"_qs);
        QVERIFY(list.selectLogLine(1));
        QCOMPARE(text->textCursor().selectedText(),
            u"01.02.2024 10:11:12 >zwei"_qs + QChar(QChar::ParagraphSeparator) + u"Zeilen"_qs);
        // Index 3 is past the last of the three entries, so the call returns false.
        QVERIFY(!list.selectLogLine(3));

        // The other selections show nothing and cannot clear.
        selection->setCurrentIndex(1);
        QVERIFY(text->toPlainText().isEmpty());
        QVERIFY(!del->isVisible());
        QCOMPARE(log.lines().size(), 3);

        selection->setCurrentIndex(0);
        QVERIFY(del->isVisible());
        // Löschen empties the log itself, not only the view, emits logCleared once and leaves the
        // selection on system messages.
        QTest::mouseClick(del, Qt::LeftButton);
        QVERIFY(log.lines().isEmpty());
        QVERIFY(log.newest().isEmpty());
        QVERIFY(text->toPlainText().isEmpty());
        QCOMPARE(selection->currentIndex(), 0);
        QCOMPARE(cleared.size(), 1);

        QTest::mouseClick(button(list, "OkBtn"), Qt::LeftButton);
        QVERIFY(!list.isVisible());
    }

    void messageListGeometry_data()
    {
        // A value of -1 means the field is unset. The shown list holds the first x, y, width and
        // height values that must match. In the "not stored" row it is empty, so mid(0, 0)
        // compares nothing.
        QTest::addColumn<QList<int>>("stored"); // left, top, width, height
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("stored") << QList<int> { 40, 30, 600, 300 }
                                << QList<int> { 40, 30, 600, 300 };
        QTest::newRow("not stored") << QList<int> { -1, -1, -1, -1 } << QList<int> {};
        QTest::newRow("position only") << QList<int> { 70, 80, -1, -1 } << QList<int> { 70, 80 };
    }
    void messageListGeometry()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, shown);
        ErrorLog log;
        TEinstData::Geometry geometry;
        geometry.Left = stored[0];
        geometry.Top = stored[1];
        geometry.Width = stored[2];
        geometry.Height = stored[3];

        TMsgListF list(log, geometry);
        list.ShowList();
        QTRY_VERIFY(list.isVisible());
        const QList<int> now { list.x(), list.y(), list.width(), list.height() };
        // Only the first shown.size() values are compared. A stored position without a size leaves
        // the size free.
        QCOMPARE(now.mid(0, shown.size()), shown);
        // Nothing is written while the window is open.
        QCOMPARE(geometry.Left, stored[0]);

        // The window is moved and resized while open, and closing it with OK writes these four
        // values back into geometry.
        list.move(123, 145);
        list.resize(456, 234);
        QTest::mouseClick(button(list, "OkBtn"), Qt::LeftButton);
        QVERIFY(!list.isVisible());
        QCOMPARE(geometry.Left, 123);
        QCOMPARE(geometry.Top, 145);
        QCOMPARE(geometry.Width, 456);
        QCOMPARE(geometry.Height, 234);

        // The stored values come back in the next window.
        TMsgListF again(log, geometry);
        again.ShowList();
        QCOMPARE(again.pos(), QPoint(123, 145));
        QCOMPARE(again.size(), QSize(456, 234));
    }

    // In the rows, the object name matches the "Objekt:" field in any letter case. When several
    // lines match, the highest index wins, for example 2 when NACHT sits at 0 and 2. When nothing
    // matches, the last index is used, and an empty list gives -1.
    void locatedErrorLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("index");
        const QString nacht = u"SYNTAX ERROR;ERROR 201;Objekt:NACHT;Zeile :2;Text:x"_qs;
        const QString tag = u"SYNTAX ERROR;ERROR 201;Objekt:TAG;Zeile :1;Text:y"_qs;
        QTest::newRow("own object, any case")
            << QStringList { u"Ausführungscode nicht erstellt: 2 Fehler"_qs, nacht, tag }
            << u"Nacht"_qs << 1;
        QTest::newRow("newest of the object")
            << QStringList { nacht, tag, nacht } << u"NACHT"_qs << 2;
        QTest::newRow("no such line: newest")
            << QStringList { u"Ausführungscode nicht erstellt"_qs, tag } << u"Nacht"_qs << 1;
        QTest::newRow("empty") << QStringList {} << u"Nacht"_qs << -1;
    }
    void locatedErrorLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, object);
        QFETCH(int, index);
        // The result is converted to int so it can be compared with the -1 of the empty row.
        QCOMPARE(int(LocatedErrorLine(lines, object)), index);
    }

    // The real compiler, the real windows: a syntax error opens the list at its line, a
    // success shows the display.
    void compileUiRun()
    {
        // The compiler is looked up in the build's program directory, and the test stops early if
        // it has not been built.
        const QString compiler
            = QDir(QStringLiteral(DOMOVIA_PROGRAM_DIR)).filePath(u"DYCompile"_qs);
        QVERIFY2(QFile::exists(compiler), "build DYCompile first");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScriptedPrompter prompter;
        Project p;
        house::build(p);
        p.setPrompter(&prompter);
        p.FileName = dir.filePath(u"Haus.SPG"_qs);
        // Two faults of one object: the list marks the one that opened it.
        p.ObjList.find(u"Nacht"_qs)->AnwList = { house::menu(u"Lampe einschalten"_qs),
            house::manual(u"Lampe9 einschalten"_qs), house::manual(u"Temp einschalten"_qs) };

        QMainWindow main;
        main.show();
        ErrorLog log;
        TEinstData::Geometry geometry;
        MessageDisplayDialog display(&main);
        TMsgListF list(log, geometry, &main);
        // With the Window flag the list opens as its own top-level window even though it has main
        // as its parent.
        list.setWindowFlag(Qt::Window);
        WorkstationCompileUi ui(display, list, log);
        CompileSettings settings;
        settings.programDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);

        CompileWorkflow flow(p, log, ui, settings);
        // A syntax error makes Compile return false, and located() reports that the list was
        // opened at an error line.
        QVERIFY(!flow.Compile(CompileMode::Run));
        QVERIFY(flow.located());
        QVERIFY(list.isVisible());
        QVERIFY(!display.isVisible());
        auto *text = list.findChild<QPlainTextEdit *>(u"MsgBoxMe"_qs);
        // The list shows every log line joined by newlines. No entry here spans two lines, so the
        // join equals the text.
        QCOMPARE(text->toPlainText(), log.lines().join(QLatin1Char('\n')));
        const QString selected = text->textCursor().selectedText();
        // The selection must be the SYNTAX ERROR line for NACHT at Zeile 1, not the later fault of
        // the same object.
        QVERIFY2(selected.startsWith(u"SYNTAX ERROR"_qs)
                && selected.contains(u"Objekt:NACHT;Zeile :1;"_qs),
            qPrintable(selected));
        // The cursor's block is the selected line's index in the log, and the view stays scrolled
        // to column 0.
        QCOMPARE(text->textCursor().blockNumber(), int(log.lines().indexOf(selected)));
        QCOMPARE(text->horizontalScrollBar()->value(), 0);
        QVERIFY(testsupport::screenshot(list, u"msg_list_window_located_error"_qs));
        list.close();

        // With only the menu line left, the program compiles, and the same workflow object is
        // reused.
        p.ObjList.find(u"Nacht"_qs)->AnwList = { house::menu(u"Lampe einschalten"_qs) };
        QVERIFY(flow.Compile(CompileMode::Run));
        QVERIFY(display.isVisible());
        QVERIFY(!display.isModal());
        QCOMPARE(display.text(), u"Ausführungscode erfolgreich erstellt"_qs);
        QVERIFY(button(display, "OkBtn")->isVisible());
        // The success display counts down, with between 1 and 26 ticks left right after Compile
        // returns.
        QVERIFY(display.ticksLeft() > 0 && display.ticksLeft() <= 26);
        // The workflow logs the success once; the display adds nothing.
        QCOMPARE(log.lines().filter(u"Ausführungscode erfolgreich erstellt"_qs).size(), 1);
        // The success reached the user through the display alone and not through the prompter.
        QVERIFY(prompter.messages().isEmpty());
        // Accepts the dialog to close the non-modal display that is still open.
        display.accept();
    }
};

QTEST_MAIN(TestMessageWindows)
#include "test_message_windows.moc"
