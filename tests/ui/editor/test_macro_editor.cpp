/*
 * A Qt Test suite that drives MacroEditorDialog only through its widgets, found by object name,
 * and checks both what it shows and what it writes back to the edited object. Each test makes a
 * Fixture, with a house project and a macro "Abend" whose type is "Makro" and whose ObjArt is 'M'.
 * It wraps the dialog in an Editor and calls prepareWholeProgram or prepareRange before show. It
 * then clicks rows and buttons and compares the shown lines, the calls recorded by
 * ScriptedDialogs, the ScriptedPrompter texts and beeps, and AnwList after accept or reject. The
 * last test runs EditObjectProgram modally from a zero-delay timer and checks the document's undo
 * stack.
 */
#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/program_highlighter.h"
#include "ui/editor/statement_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// Answers the editor's dialog calls from a queue and records what it asked.
class ScriptedDialogs : public StatementDialogs
{
public:
    // Consumed from the front, one per dialog call; tests fill it before the click that opens the
    // dialog.
    QStringList answers;
    // Each entry is a tag plus the arguments joined by '|', for example "wait|warte 5 Sekunden",
    // and tests compare these strings exactly.
    QStringList calls;

    // The first object argument is not recorded. The record holds obj's ObjNam, the old line and
    // the shown name, so a new action on Lampe logs "objectAction Lampe||Lampe" because its old
    // line is empty.
    QString objectAction(const TPSObj &, const TPSObj &obj, const QString &oldLine,
        const QString &shownName) override
    {
        return next(QStringLiteral("objectAction ") + obj.ObjNam + QLatin1Char('|') + oldLine
            + QLatin1Char('|') + shownName);
    }
    QString wait(const QString &oldLine) override { return next(u"wait|"_qs + oldLine); }
    QString fileStatement(FileMode mode, const QString &oldLine) override
    {
        // The mode only picks the tag, so the data rows for "audio" and "program" can tell which
        // file dialog the editor opened.
        return next((mode == FileMode::Audio ? u"audio|"_qs : u"program|"_qs) + oldLine);
    }
    QString selectMacro(
        MacroSelectMode mode, const QString &oldLine, const QString &leaveOut) override
    {
        // The mode is logged as its integer value, which gives the "macro 0", "macro 1" and "macro
        // 4" rows in changeDispatch_data; leaveOut is "Abend" there, the edited macro's name.
        return next(u"macro "_qs + QString::number(int(mode)) + QLatin1Char('|') + oldLine
            + QLatin1Char('|') + leaveOut);
    }
    QString eMail(const QString &oldLine) override { return next(u"mail|"_qs + oldLine); }
    QString editCondition(const QString &oldLine) override
    {
        return next(u"condition|"_qs + oldLine);
    }

private:
    // The call is logged before the answer is taken, so a call still shows up in calls when no
    // answer was queued.
    QString next(const QString &call)
    {
        calls << call;
        // Once the queue is empty every further call gets a null QString.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// The closing line of a condition block; nested ends carry two leading spaces per level, as
// nestingLimit expects.
const QString kEnd = QStringLiteral("wenn-Block-Ende");

// For menu lines, mid(2) drops the first two characters of the stored form; any other kind maps to
// "<other>", so the result keeps one entry per stored line and its size counts all of them.
QStringList menuTexts(const QStringList &stored)
{
    QStringList out;
    for (const QString &l : stored)
        out << (LineKindOf(l) == LineKind::Menu ? l.mid(2) : u"<other>"_qs);
    return out;
}

// Fresh per test. The German locale is pinned first because the expected texts and numbers, such
// as "25,5", use German formatting.
struct Fixture
{
    Project project;
    // Confirmations get Yes by default; a test queues No where it wants a question declined.
    ScriptedPrompter prompter { Prompter::Answer::Yes };
    ScriptedDialogs dialogs;
    TPSObj *macro = nullptr;

    Fixture()
    {
        testsupport::pinGermanLocale();
        house::build(project);
        macro = house::add(project, u"Abend"_qs, u"Makro"_qs);
        macro->ObjArt = QLatin1Char('M');
    }
    // The third member of the context is left null in every test here.
    EditorContext context() { return { project, prompter, nullptr }; }
};

// Thin driver around one MacroEditorDialog; every lookup goes by object name, so renaming a widget
// in the dialog breaks these tests.
class Editor
{
public:
    explicit Editor(Fixture &f)
        : dialog(f.context(), f.dialogs)
    {
    }
    MacroEditorDialog dialog;

    QListWidget *lines() { return dialog.findChild<QListWidget *>(u"lineList"_qs); }
    // QVERIFY2 fails the test and returns only from this helper; the caller keeps running but the
    // test is already marked as failed.
    void click(const char *name)
    {
        QAbstractButton *b = dialog.findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(b && b->isVisible(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks a line; with Ctrl it is added to the selection, with Shift a range.
    void clickLine(int row, Qt::KeyboardModifiers mods = {})
    {
        QListWidget *l = lines();
        // Clicking the viewport at the row's centre sends the click through the view's own mouse
        // handling, so Ctrl and Shift change the selection the way a user would.
        QTest::mouseClick(
            l->viewport(), Qt::LeftButton, mods, l->visualItemRect(l->item(row)).center());
    }
    // Texts exactly as displayed, including the two-space indentation of block bodies.
    QStringList shown()
    {
        QStringList out;
        for (int i = 0; i < lines()->count(); ++i)
            out << lines()->item(i)->text();
        return out;
    }
    QList<int> selectedRows()
    {
        QList<int> rows;
        for (int i = 0; i < lines()->count(); ++i)
            if (lines()->item(i)->isSelected())
                rows << i;
        return rows;
    }
};

} // namespace

class TestMacroEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Adds two statements, wraps them in a condition block, checks the program pane and the change
    // dispatch, then accepts and checks what is written back.
    void buildsBlocksAndWritesBack()
    {
        Fixture f;
        f.macro->AnwList = { house::manual(u"x:=1"_qs) };
        Editor e(f);
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        e.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.dialog));
        // Hidden here because manual editing is not enabled; lineEditorWhenManualEditingIsAllowed
        // sets MenMakroMan and finds it visible.
        QVERIFY(!e.dialog.findChild<QCheckBox *>(u"lockBox"_qs)->isVisible());

        // An object from the list, a wait from the statement list, then a block around both.
        f.dialogs.answers = { BuildSwitchOn(u"Lampe"_qs), BuildWait(u"00:00:05"_qs),
            BuildCondition(u"Tag ist \"Montag\""_qs) };
        // Exact match on the display text; indexing [0] assumes house::build put a Lampe in the
        // list.
        QListView *objects = e.dialog.findChild<QListView *>(u"objectList"_qs);
        const QModelIndex lampe = objects->model()->match(
            objects->model()->index(0, 0), Qt::DisplayRole, u"Lampe"_qs, 1, Qt::MatchExactly)[0];
        QTest::mouseClick(
            objects->viewport(), Qt::LeftButton, {}, objects->visualRect(lampe).center());
        QListWidget *statements = e.dialog.findChild<QListWidget *>(u"statementList"_qs);
        // Item 0 of the statement list is the wait statement, so this consumes the second answer
        // and logs "wait|" with an empty old line.
        QTest::mouseClick(statements->viewport(), Qt::LeftButton, {},
            statements->visualItemRect(statements->item(0)).center());
        // Row 0 and a Shift click on row 1 select both new lines, and the condition button wraps
        // them: a header above, kEnd below and two spaces of indent for the body.
        e.clickLine(0);
        e.clickLine(1, Qt::ShiftModifier);
        e.click("conditionButton");
        QCOMPARE(f.dialogs.calls,
            (QStringList { u"objectAction Lampe||Lampe"_qs, u"wait|"_qs, u"condition|"_qs }));
        QCOMPARE(e.shown(),
            (QStringList { u"wenn Tag ist \"Montag\" dann"_qs, u"  Lampe einschalten"_qs,
                u"  warte 5 Sekunden"_qs, kEnd }));
        // After wrapping, only row 2 (the wait line) is left selected.
        QCOMPARE(e.selectedRows(), QList<int> { 2 });

        // The program pane shows menu lines first, then the held-aside manual line.
        e.click("programToggle");
        QPlainTextEdit *program = e.dialog.findChild<QPlainTextEdit *>(u"programView"_qs);
        QVERIFY(program->isVisible());
        // Menu lines come first, then the manual line x:=1, even though it was stored first.
        QCOMPARE(program->toPlainText().split(QLatin1Char('\n')),
            (QStringList { u"wenn Tag ist \"Montag\" dann"_qs, u"  Lampe einschalten"_qs,
                u"  warte 5 Sekunden"_qs, kEnd, u"x:=1"_qs }));
        QVERIFY(testsupport::screenshot(e.dialog, u"macro_editor_block"_qs));

        // The selected wait row goes back to the wait dialog with its current text as the old
        // line.
        e.click("changeButton"); // wait line: the wait dialog gets it back
        QCOMPARE(f.dialogs.calls.last(), u"wait|warte 5 Sekunden"_qs);

        // OK writes every shown line back as a menu line through house::menu, then appends the
        // held-aside manual line.
        QTest::mouseClick(
            e.dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(e.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.macro->AnwList,
            (QStringList { house::menu(u"wenn Tag ist \"Montag\" dann"_qs),
                house::menu(u"  Lampe einschalten"_qs), house::menu(u"  warte 5 Sekunden"_qs),
                house::menu(kEnd), house::manual(u"x:=1"_qs) }));
    }

    // Three nested conditions are accepted; a fourth is refused with an error before any dialog
    // opens.
    void nestingLimit()
    {
        Fixture f;
        f.macro->AnwList = { house::menu(u"Lampe einschalten"_qs) };
        Editor e(f);
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        e.dialog.show();
        // Each wrap adds a header above the statement, so the statement sits at row level - 1: row
        // 0, then 1, then 2.
        for (int level = 1; level <= 3; ++level) {
            // arg(level) makes "01:00:00", "02:00:00" and "03:00:00", the headers expected in
            // nested.
            f.dialogs.answers = { BuildCondition(u"Uhrzeit groesser \"0%1:00:00\""_qs.arg(level)) };
            e.clickLine(level - 1); // the statement line
            e.click("conditionButton");
        }
        const QStringList nested { u"wenn Uhrzeit groesser \"01:00:00\" dann"_qs,
            u"  wenn Uhrzeit groesser \"02:00:00\" dann"_qs,
            u"    wenn Uhrzeit groesser \"03:00:00\" dann"_qs, u"      Lampe einschalten"_qs,
            u"    "_qs + kEnd, u"  "_qs + kEnd, kEnd };
        QCOMPARE(e.shown(), nested);
        QVERIFY(f.prompter.texts().isEmpty());
        // One more level is refused before the condition dialog opens.
        e.clickLine(3);
        // The call count is saved so the comparison below proves the condition dialog was never
        // asked.
        const int calls = int(f.dialogs.calls.size());
        e.click("conditionButton");
        QCOMPARE(f.prompter.texts(),
            QStringList {
                u"Die maximale Verschachtelungstiefe von wenn-Anweisungen wurde erreicht"_qs });
        QCOMPARE(f.prompter.messages().last().kind, Prompter::Kind::Error);
        QCOMPARE(f.dialogs.calls.size(), calls);
        QCOMPARE(e.shown(), nested);
    }

    // Block moves, the refusal to move one block into another, and deleting a body line, a partial
    // block and a whole block.
    void movesAndDeletes()
    {
        Fixture f;
        f.macro->AnwList.clear();
        for (const QString &l : { u"wenn Tag ist \"Montag\" dann"_qs, u"  A einschalten"_qs, kEnd,
                 u"B einschalten"_qs, u"wenn Uhrzeit kleiner Sonnenaufgang dann"_qs,
                 u"  C einschalten"_qs, u"  D einschalten"_qs, kEnd })
            f.macro->AnwList << house::menu(l);
        Editor e(f);
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        e.dialog.show();

        // The second block (selected with its partner by a click on its condition, then the
        // range) moves up past B, then stops at the first block's end.
        e.clickLine(4);
        QCOMPARE(e.selectedRows(), (QList<int> { 4, 7 }));
        e.clickLine(7, Qt::ShiftModifier);
        // The block moves up one line as a unit, past B, so B ends up at row 7 and the block at
        // rows 3 to 6.
        e.click("upButton");
        QCOMPARE(e.shown(),
            (QStringList { u"wenn Tag ist \"Montag\" dann"_qs, u"  A einschalten"_qs, kEnd,
                u"wenn Uhrzeit kleiner Sonnenaufgang dann"_qs, u"  C einschalten"_qs,
                u"  D einschalten"_qs, kEnd, u"B einschalten"_qs }));
        QCOMPARE(e.selectedRows(), (QList<int> { 3, 4, 5, 6 }));
        QCOMPARE(f.prompter.beeps(), 0);
        // A second move would put the block inside the first block's end; it is refused with a
        // status text and one beep, and row 2 stays kEnd.
        e.click("upButton");
        QCOMPARE(e.dialog.statusText(),
            u"Wenn-Blöcke dürfen nicht ineinander geschoben werden - Operation nicht ausgeführt"_qs);
        QCOMPARE(f.prompter.beeps(), 1);
        QCOMPARE(e.shown().at(2), kEnd);
        // ... and back down past B.
        e.click("downButton");
        QCOMPARE(e.shown().at(3), u"B einschalten"_qs);
        QVERIFY(e.dialog.statusText().isEmpty());

        // A line inside a block goes alone; a condition line alone does not.
        e.clickLine(5);
        QCOMPARE(e.shown().at(5), u"  C einschalten"_qs);
        e.click("deleteButton");
        QCOMPARE(e.shown(),
            (QStringList { u"wenn Tag ist \"Montag\" dann"_qs, u"  A einschalten"_qs, kEnd,
                u"B einschalten"_qs, u"wenn Uhrzeit kleiner Sonnenaufgang dann"_qs,
                u"  D einschalten"_qs, kEnd }));
        QCOMPARE(e.selectedRows(), QList<int> { 5 });
        // Rows 1 and 2 are a body and an end without their header, so the delete is refused with a
        // message and a second beep, and the 7 lines stay.
        e.clickLine(1);
        e.clickLine(2, Qt::ShiftModifier);
        e.click("deleteButton");
        QCOMPARE(f.prompter.texts().last(),
            u"Ungültiges Löschen unvollständiger wenn-Blöcke -  Operation nicht ausgeführt"_qs);
        QCOMPARE(f.prompter.beeps(), 2);
        QCOMPARE(e.shown().size(), 7);
        // The condition with its end (selected together): confirmed, body moves out.
        e.clickLine(0);
        f.prompter.queueAnswer(Prompter::Answer::No);
        e.click("deleteButton");
        QCOMPARE(f.prompter.texts().last(),
            u"Es werden die 2 markierten Anweisungen gelöscht - Wollen Sie das wirklich?"_qs);
        QCOMPARE(e.shown().size(), 7);
        e.click("deleteButton");
        QCOMPARE(e.shown(),
            (QStringList { u"A einschalten"_qs, u"B einschalten"_qs,
                u"wenn Uhrzeit kleiner Sonnenaufgang dann"_qs, u"  D einschalten"_qs, kEnd }));

        // Cancel leaves the object as it was.
        e.dialog.reject();
        QCOMPARE(menuTexts(f.macro->AnwList).size(), 8);
    }

    // Range mode edits one bounds section of the sensor Temp's program, writes it back at the end
    // of the list and removes sections that are emptied.
    void rangeModeOnAnalogueSensor()
    {
        Fixture f;
        TPSObj *temp = f.project.ObjList.find(u"Temp"_qs);
        // A manual comment line followed by two range sections; temp's list is compared against
        // this after Cancel.
        const QStringList before = QStringList { house::manual(u"// Temperatur"_qs) }
            + BuildRangeSection(u"Temp"_qs, u"20"_qs, u"25.5"_qs, { u"Lampe einschalten"_qs })
            + BuildRangeSection(u"Temp"_qs, u"30"_qs, u"40"_qs, { u"Lampe ausschalten"_qs });
        temp->AnwList = before;
        {
            Editor e(f);
            // An object whose program has range sections makes prepareWholeProgram return false.
            QVERIFY(!e.dialog.prepareWholeProgram(*temp)); // sections: never whole
            // The bounds "20" and "25,5" find the section built with "25.5", so the lookup matches
            // the number and not the spelling.
            e.dialog.prepareRange(*temp, u"20"_qs, u"25,5"_qs);
            e.dialog.show();
            QCOMPARE(e.shown(), QStringList { u"Lampe einschalten"_qs });
            f.dialogs.answers = { BuildWait(u"00:01:00"_qs) };
            QListWidget *statements = e.dialog.findChild<QListWidget *>(u"statementList"_qs);
            QTest::mouseClick(statements->viewport(), Qt::LeftButton, {},
                statements->visualItemRect(statements->item(0)).center());
            // A wait of 00:01:00 is shown as "warte 1 Minuten".
            QCOMPARE(e.shown(), (QStringList { u"Lampe einschalten"_qs, u"warte 1 Minuten"_qs }));
            e.dialog.reject(); // Cancel after a change: as before
            QCOMPARE(temp->AnwList, before);
        }
        {
            Editor e(f);
            e.dialog.prepareRange(*temp, u"20"_qs, u"25,5"_qs);
            e.dialog.show();
            // The object click with row 0 selected adds "Flurlicht ausschalten" after the existing
            // line, as expected below.
            f.dialogs.answers = { BuildSwitchOff(u"Flurlicht"_qs) };
            e.clickLine(0);
            QListView *objects = e.dialog.findChild<QListView *>(u"objectList"_qs);
            const QModelIndex flur = objects->model()->match(objects->model()->index(0, 0),
                Qt::DisplayRole, u"Flurlicht"_qs, 1, Qt::MatchExactly)[0];
            QTest::mouseClick(
                objects->viewport(), Qt::LeftButton, {}, objects->visualRect(flur).center());
            QLineEdit *low = e.dialog.findChild<QLineEdit *>(u"lowBound"_qs);
            QLineEdit *high = e.dialog.findChild<QLineEdit *>(u"highBound"_qs);
            low->clear();
            QTest::keyClicks(low, u"21"_qs);
            high->clear();
            QTest::keyClicks(high, u"26.5"_qs);
            QVERIFY(testsupport::screenshot(e.dialog, u"macro_editor_range"_qs));
            e.dialog.accept();
            // After accept the bounds come back in German form with one decimal: "21" becomes
            // "21,0" and "26.5" becomes "26,5".
            QCOMPARE(e.dialog.low(), u"21,0"_qs);
            QCOMPARE(e.dialog.high(), u"26,5"_qs);
        }
        // The edited section is removed from its old place and appended with its new bounds after
        // the 30 to 40 section.
        const QStringList expected = QStringList { house::manual(u"// Temperatur"_qs) }
            + BuildRangeSection(u"Temp"_qs, u"30"_qs, u"40"_qs, { u"Lampe ausschalten"_qs })
            + BuildRangeSection(u"Temp"_qs, u"21"_qs, u"26,5"_qs,
                { u"Lampe einschalten"_qs, u"Flurlicht ausschalten"_qs });
        QCOMPARE(temp->AnwList, expected);
        {
            // Deleting every statement removes the section.
            Editor e(f);
            // Its single line is deleted, leaving no statements, and accepting then drops the
            // whole section.
            e.dialog.prepareRange(*temp, u"30"_qs, u"40"_qs);
            e.dialog.show();
            e.clickLine(0);
            e.click("deleteButton");
            QVERIFY(e.shown().isEmpty());
            e.dialog.accept();
        }
        // first is -1 when FindRangeSection finds no such section.
        QCOMPARE(FindRangeSection(temp->AnwList, u"30"_qs, u"40"_qs).first, -1);
        // The static RemoveRange deletes the 21 to 26,5 section directly, leaving only the manual
        // comment line.
        MacroEditorDialog::RemoveRange(*temp, u"21"_qs, u"26,5"_qs);
        QCOMPARE(temp->AnwList, QStringList { house::manual(u"// Temperatur"_qs) });
    }

    // With MenMakroMan set, insert and change use an inline line editor unless the lock box is
    // checked.
    void lineEditorWhenManualEditingIsAllowed()
    {
        Fixture f;
        f.project.EinstData.MenMakroMan = true;
        f.macro->AnwList = { house::menu(u"Lampe einschalten"_qs) };
        Editor e(f);
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        e.dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&e.dialog));
        QCheckBox *lock = e.dialog.findChild<QCheckBox *>(u"lockBox"_qs);
        QVERIFY(lock->isVisible() && !lock->isChecked());

        // The new line is placed above the selected row and the editor takes focus for typing.
        e.click("insertButton");
        QLineEdit *editor = e.dialog.findChild<QLineEdit *>(u"lineEditor"_qs);
        QVERIFY(editor && editor->hasFocus());
        QTest::keyClicks(editor, u"Zaehler:=Zaehler + 1"_qs);
        // accept is ignored while the line editor is open; Return commits the typed line as row 0.
        e.dialog.accept(); // OK does nothing while a line is being edited
        QVERIFY(e.dialog.isVisible());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(e.shown(), (QStringList { u"Zaehler:=Zaehler + 1"_qs, u"Lampe einschalten"_qs }));

        // Changing an object statement opens the line editor; emptying it deletes the line.
        e.clickLine(1);
        e.click("changeButton");
        editor = e.dialog.findChild<QLineEdit *>(u"lineEditor"_qs);
        QVERIFY(editor);
        QCOMPARE(editor->text(), u"Lampe einschalten"_qs);
        editor->clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(e.shown(), QStringList { u"Zaehler:=Zaehler + 1"_qs });
        QVERIFY(f.dialogs.calls.isEmpty());

        // Locked: the object action dialog instead.
        f.macro->AnwList = { house::menu(u"Lampe einschalten"_qs) };
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        QTest::mouseClick(lock, Qt::LeftButton);
        QVERIFY(lock->isChecked());
        e.clickLine(0);
        e.click("changeButton");
        QCOMPARE(f.dialogs.calls, QStringList { u"objectAction Lampe|Lampe einschalten|Lampe"_qs });
    }

    // Each row gives a stored line and the single call the change button should log; an empty call
    // means no dialog opens and the line stays unchanged.
    void changeDispatch_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("call");
        QTest::newRow("condition")
            << u"wenn Tag ist \"Montag\" dann"_qs << u"condition|wenn Tag ist \"Montag\" dann"_qs;
        QTest::newRow("audio") << u"Wave-Datei abspielen (\"a.wav\")"_qs
                               << u"audio|Wave-Datei abspielen (\"a.wav\")"_qs;
        QTest::newRow("program") << u"Starte Windows-Programm (\"a\")"_qs
                                 << u"program|Starte Windows-Programm (\"a\")"_qs;
        QTest::newRow("call") << u"Makro aufrufen Nacht"_qs
                              << u"macro 0|Makro aufrufen Nacht|Abend"_qs;
        QTest::newRow("start") << u"Makro starten Nacht"_qs
                               << u"macro 1|Makro starten Nacht|Abend"_qs;
        QTest::newRow("no send") << u"NOSEND Flurlicht"_qs << u"macro 4|NOSEND Flurlicht|Abend"_qs;
        QTest::newRow("mail") << u"e-mail senden (\"a@b.de,x\")"_qs
                              << u"mail|e-mail senden (\"a@b.de,x\")"_qs;
        QTest::newRow("object") << u"Rollo fahren auf \"halb\""_qs
                                << u"objectAction Rollo|Rollo fahren auf \"halb\"|Rollo"_qs;
        QTest::newRow("unknown object") << u"Niemand einschalten"_qs << QString();
        QTest::newRow("fetch mail") << u"e-mails holen"_qs << QString();
        QTest::newRow("block end") << kEnd << QString();
    }
    // The queued "Lampe umschalten" replaces the line only in rows where a dialog was called.
    void changeDispatch()
    {
        QFETCH(QString, line);
        QFETCH(QString, call);
        Fixture f;
        f.macro->AnwList = { house::menu(line) };
        Editor e(f);
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        e.dialog.show();
        f.dialogs.answers = { u"Lampe umschalten"_qs };
        e.clickLine(0);
        e.click("changeButton");
        QCOMPARE(f.dialogs.calls, call.isEmpty() ? QStringList() : QStringList { call });
        QCOMPARE(e.shown(), QStringList { call.isEmpty() ? line : u"Lampe umschalten"_qs });
        // "e-mails holen" opens no dialog and gets a message that it can only be deleted.
        if (line == u"e-mails holen"_qs)
            QCOMPARE(f.prompter.texts(),
                QStringList {
                    u"Diese Anweisung kann nicht geändert sondern nur gelöscht werden"_qs });
    }

    void changeWithoutLine()
    {
        Fixture f;
        f.macro->AnwList.clear();
        Editor e(f);
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        e.dialog.show();
        // With an empty program nothing is selected, so the prompter reports "Kein Eintrag
        // ausgewählt".
        e.click("changeButton");
        QCOMPARE(f.prompter.texts(), QStringList { u"Kein Eintrag ausgewählt"_qs });
    }

    void programPaneMarksTheReportedLine()
    {
        Fixture f;
        f.macro->AnwList = { house::menu(u"Lampe einschalten"_qs), house::manual(u"x:=1"_qs),
            house::manual(u"Lampe fliegen"_qs), house::menu(BuildWait(u"00:00:05"_qs)) };
        Editor e(f);
        QVERIFY(e.dialog.prepareWholeProgram(*f.macro));
        e.dialog.show();
        // Stored entry 2 is the manual "Lampe fliegen". Menu lines are listed first in the program
        // view, so it lands at index 3 there; that block is marked and the message goes to the
        // status bar.
        e.dialog.setReportedLine({ 2, u"Lampe fliegen"_qs, u"SYNTAX ERROR"_qs });
        QPlainTextEdit *program = e.dialog.findChild<QPlainTextEdit *>(u"programView"_qs);
        QVERIFY(program->isVisible());
        QCOMPARE(e.dialog.programText(),
            (QStringList { u"Lampe einschalten"_qs, u"warte 5 Sekunden"_qs, u"x:=1"_qs,
                u"Lampe fliegen"_qs }));
        QCOMPARE(e.dialog.reportedIndex(), 3);
        QCOMPARE(program->extraSelections().size(), 1);
        QCOMPARE(program->extraSelections().first().cursor.block().text(), u"Lampe fliegen"_qs);
        QCOMPARE(e.dialog.statusText(), u"SYNTAX ERROR"_qs);
        // A menu line has no row: found by its text.
        e.dialog.setReportedLine({ 0, u"warte 5 Sekunden"_qs, u"Fehler"_qs });
        QCOMPARE(e.dialog.reportedIndex(), 1);

        // Keywords, object names, numbers, texts and comments get their own colours.
        ProgramHighlighter *h = e.dialog.findChild<ProgramHighlighter *>();
        QVERIFY(h);
        // Column examples: "wenn" starts at 0, "Lampe" at 5, "eingeschaltet" covers 11 to 23, and
        // the comment starts at 30. On the second line "Zaehler" starts at 2, "12" at 11, and the
        // quoted Lampe covers 17 to 21.
        program->document()->setPlainText(
            u"wenn Lampe eingeschaltet dann // Kommentar \"x\"\n  Zaehler:=12 + \"Lampe\""_qs);
        h->rehighlight();
        // Scans the block's layout format ranges for the one covering the column; if none covers
        // it, it returns an invalid QColor.
        auto colourAt = [program](int block, int column) {
            const QTextBlock b = program->document()->findBlockByNumber(block);
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                if (column >= r.start && column < r.start + r.length)
                    return r.format.foreground().color();
            return QColor();
        };
        using T = ProgramHighlighter::Token;
        QCOMPARE(colourAt(0, 0), h->format(T::Keyword).foreground().color());
        QCOMPARE(colourAt(0, 5), h->format(T::ObjectName).foreground().color());
        QCOMPARE(colourAt(0, 12), h->format(T::Keyword).foreground().color());
        // Column 35 is inside "Kommentar", so the quote marks later on that line do not start a
        // text.
        QCOMPARE(colourAt(0, 35), h->format(T::Comment).foreground().color());
        QCOMPARE(colourAt(1, 2), h->format(T::ObjectName).foreground().color());
        QCOMPARE(colourAt(1, 11), h->format(T::Number).foreground().color());
        // Column 20 is inside the quotes, so the quoted object name gets the text colour, not the
        // object-name colour.
        QCOMPARE(colourAt(1, 20), h->format(T::Text).foreground().color()); // "Lampe" quoted
    }

    // EditObjectProgram runs the dialog modally on a ProjectDocument; accept records program and
    // options as one undo step, and Cancel records nothing.
    void documentCommandAndOptions()
    {
        Fixture f;
        ProjectDocument doc;
        // house::build and house::add get the project through DocumentAccess::writable, so setup
        // happens outside the undo stack.
        house::build(DocumentAccess::writable(doc));
        TPSObj *macro = house::add(DocumentAccess::writable(doc), u"Abend"_qs, u"Makro"_qs);
        macro->ObjArt = QLatin1Char('M');
        macro->AnwList = { house::menu(u"Lampe einschalten"_qs) };
        const QStringList before = macro->AnwList;
        ScriptedDialogs dialogs;
        dialogs.answers = { u"Lampe ausschalten"_qs };
        EditorContext ctx { doc.project(), f.prompter, nullptr };

        bool driven = false;
        // Zero-delay timer: the lambda runs from the event loop while EditObjectProgram has the
        // dialog open, and finds it through activeModalWidget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<MacroEditorDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto click = [dialog](const char *name) {
                QTest::mouseClick(
                    dialog->findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
            };
            // Change on the current line takes the queued answer "Lampe ausschalten".
            click("changeButton");
            // In the options, asButton turns the macro's ObjTyp into "Knopf", and the caption
            // becomes ObjDescr.
            click("optionsButton");
            dialog->findChild<QCheckBox *>(u"asButton"_qs)->setChecked(true);
            dialog->findChild<QLineEdit *>(u"buttonCaption"_qs)->setText(u"Gute Nacht"_qs);
            click("optionsOk");
            driven = true;
            dialog->accept();
        });
        // It returns true on accept, and a single undo step covers both the list and the options.
        QVERIFY(EditObjectProgram(doc, *macro, ctx, dialogs));
        QVERIFY(driven);
        QCOMPARE(macro->AnwList, QStringList { house::menu(u"Lampe ausschalten"_qs) });
        QCOMPARE(macro->ObjTyp, u"Knopf"_qs);
        QCOMPARE(macro->ObjDescr, u"Gute Nacht"_qs);
        QCOMPARE(doc.undoStack().count(), 1);
        QVERIFY(doc.isChanged());
        doc.undoStack().undo();
        QCOMPARE(macro->AnwList, before);
        QCOMPARE(macro->ObjTyp, u"Makro"_qs);

        // Cancel: nothing reaches the document, options included.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<MacroEditorDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTest::mouseClick(
                dialog->findChild<QAbstractButton *>(u"optionsButton"_qs), Qt::LeftButton);
            dialog->findChild<QCheckBox *>(u"asButton"_qs)->setChecked(true);
            dialog->reject();
        });
        QVERIFY(!EditObjectProgram(doc, *macro, ctx, dialogs));
        QCOMPARE(macro->ObjTyp, u"Makro"_qs);
        QCOMPARE(doc.undoStack().index(), 0);
    }
};

QTEST_MAIN(TestMacroEditor)
#include "test_macro_editor.moc"
