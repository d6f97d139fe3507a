/*
 * Exercises the object definition dialog (TObjDefF) through Qt Test, with each slot building a
 * fresh Fixture around the house project. Tests open the dialog in one of two ways: modally
 * through EditObject, with the checks queued by whenShown, or directly with prepare and show. They
 * then drive named child widgets and check the edited object, the undo stack and the project dump.
 * Statement dialogs, the text asker and the prompter answer from scripted values, so nothing waits
 * for a user. Because a modal exec blocks, each body is queued on a zero-delay timer before the
 * call that opens the window, and a ran or driven flag proves it ran.
 */
#include "core/files/project_dump.h"
#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/text_asker.h"
#include "house_project.h"
#include "test_support.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/editor/statement_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// The macro editor's statement dialogs, answered from a queue.
class ScriptedDialogs : public StatementDialogs
{
public:
    // Consumed front first by every override; the order of answers must match the order in which
    // the dialog opens statement dialogs.
    QStringList answers;

    // Every override ignores its arguments and returns the next queued answer.
    QString objectAction(const TPSObj &, const TPSObj &, const QString &, const QString &) override
    {
        return next();
    }
    QString wait(const QString &) override { return next(); }
    QString fileStatement(FileMode, const QString &) override { return next(); }
    QString selectMacro(MacroSelectMode, const QString &, const QString &) override
    {
        return next();
    }
    QString eMail(const QString &) override { return next(); }
    QString editCondition(const QString &) override { return next(); }

private:
    // An exhausted queue yields a null QString instead of failing, so extra requests get empty
    // answers.
    QString next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }
};

// Records the last question and returns the fixed answer, which stays std::nullopt until a test
// sets it.
class ScriptedAsker : public TextAsker
{
public:
    std::optional<QString> answer;
    QString asked;
    std::optional<QString> askText(
        const QString &, const QString &label, int maxLength, const QString &initial) override
    {
        // Overwritten on each call, so only the latest question is kept, in the form
        // label|maxLength|initial, such as "Neuer Objektname:|32|Lampe".
        asked = label + QLatin1Char('|') + QString::number(maxLength) + QLatin1Char('|') + initial;
        return answer;
    }
};

// Expected prefix in program text for a stored line that begins with "§".
const QString kG = QString(stmt::kGenerated);

// Per-test project: the house project with three groups. Lampe gets three menu lines (wrapped by
// house::menu) followed by two manual lines marked by a leading "-", the variable x, and the group
// Keller. The prompter answers Yes unless a test queues otherwise.
struct Fixture
{
    ProjectDocument doc;
    ScriptedPrompter prompter { Prompter::Answer::Yes };
    ScriptedDialogs dialogs;
    ScriptedAsker asker;
    TPSObj *lamp = nullptr;

    Fixture()
    {
        // Expected texts such as "1,0" and the typed value "7,6" rely on this locale.
        testsupport::pinGermanLocale();
        // Setup writes through writable access and pushes nothing onto the undo stack, which the
        // undo counts of 1 and 0 in the tests rely on.
        house::build(DocumentAccess::writable(doc));
        DocumentAccess::writable(doc).GroupList = { u"Keller"_qs, u"Aussen"_qs, u"Erdgeschoss"_qs };
        // Tests keep this pointer across edits and a rename; renameGoesWithTheEdit checks that the
        // edited object is still this one.
        lamp = doc.project().ObjList.find(u"Lampe"_qs);
        // Menu lines end up read-only in automaticStatements, while the "-" lines become the
        // editable program text without their dash.
        lamp->AnwList
            = { house::menu(u"wenn Tuer geöffnet dann"_qs), house::menu(u"  Lampe einschalten"_qs),
                  house::menu(u"wenn-Block-Ende"_qs), u"-x:=x + 1"_qs, u"-\u00A7abc"_qs };
        // Fields are name;type;start value; followed by an empty trailing field.
        lamp->VarList = { u"x;Zahl;5;"_qs };
        lamp->Groups = { u"Keller"_qs };
    }
    EditorContext context() { return { doc.project(), prompter, nullptr }; }
    // A full text dump of the project, compared before and after to prove that cancel, undo and
    // redo restore every field.
    QString dump() const { return DumpProject(doc.project()); }
};

// Searches recursively by objectName; a missing child logs its name and returns null.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

void click(QWidget *w, const char *name)
{
    // A real mouse click, so the dialog's clicked handlers run as they would for a user.
    QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton);
}

void pick(QComboBox *box, const QString &text)
{
    // QVERIFY2 inside this void helper only returns from pick; QtTest still records the failure
    // for the running test.
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt reserves for user interaction, so it is
    // emitted here to reach the dialog's activated handlers.
    Q_EMIT box->activated(i);
}

// Runs body on the dialog once it is shown modally.
void whenShown(const std::function<void(TObjDefF *)> &body, bool *ran)
{
    // Fires once the modal exec's event loop runs, and finds the dialog as the active modal
    // widget. If none is found, the lambda returns before setting ran, and the caller's
    // QVERIFY(ran) fails.
    QTimer::singleShot(0, [body, ran] {
        auto *d = qobject_cast<TObjDefF *>(QApplication::activeModalWidget());
        QVERIFY(d);
        body(d);
        *ran = true;
    });
}

} // namespace

// Each private slot is one test case, run in order by QTEST_MAIN.
class TestObjDefDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Edits many fields in one EditObject run and checks that OK stores them all as a single undo
    // command named "Objekt bearbeiten", which undo and redo reverse exactly.
    void definesObjectAsOneUndoCommand()
    {
        Fixture f;
        const QString before = f.dump();
        bool ran = false;
        whenShown(
            [&](TObjDefF *d) {
                auto *program = child<QPlainTextEdit>(d, "programText");
                // Manual lines only, "§" shown as U+0017; the menu lines above, read-only.
                QCOMPARE(d->programLines(), (QStringList { u"x:=x + 1"_qs, kG + u"abc"_qs }));
                QCOMPARE(child<QPlainTextEdit>(d, "automaticStatements")->toPlainText(),
                    u"wenn Tuer geöffnet dann\n  Lampe einschalten\nwenn-Block-Ende"_qs);
                // Lampe's kind offers two start states; index 1 is stored below as StartVal "an".
                QVERIFY(child<QComboBox>(d, "startStates")->isVisible());
                QCOMPARE(child<QComboBox>(d, "startStates")->count(), 2);

                child<QLineEdit>(d, "description")->setText(u"Deckenlampe"_qs);
                child<QComboBox>(d, "startStates")->setCurrentIndex(1);
                child<QCheckBox>(d, "beep")->setChecked(true);
                // Index 2 leaves BitInfos with 512 set and 256 clear, as checked after OK.
                child<QComboBox>(d, "inputOptions")->setCurrentIndex(2);
                pick(child<QComboBox>(d, "newGroup"), u"Aussen"_qs);
                // Picking a group already listed adds nothing, so the list holds Aussen and Keller
                // and is stored in that order.
                pick(child<QComboBox>(d, "newGroup"), u"Keller"_qs); // listed already
                QCOMPARE(child<QListWidget>(d, "groupList")->count(), 2);

                child<QTabWidget>(d, "pages")->setCurrentIndex(1);
                // Stored as ExecTime 256.
                pick(child<QComboBox>(d, "interval"), u"jede Minute"_qs);
                QTextCursor c = program->textCursor();
                c.movePosition(QTextCursor::End);
                program->setTextCursor(c);
                QTest::keyClick(program, Qt::Key_Return);
                QTest::keyClicks(program, u"Lampe ausschalten   "_qs);
                QCOMPARE(child<QLabel>(d, "caretPosition")->text(), u"3/21"_qs);

                auto *vars = child<QTableWidget>(d, "variables");
                QCOMPARE(vars->rowCount(), 2);
                // Naming the empty row appends a new empty one. This variable is later stored in
                // SysVars, not VarList, as the checks after OK show.
                vars->item(1, 0)->setText(u"Zeittabelle"_qs);
                QCOMPARE(vars->rowCount(), 3); // a new empty row follows a named one
                vars->item(1, 1)->setText(u"Zahl"_qs);
                QVERIFY(testsupport::screenshot(*d, u"objdef_makro"_qs));
                child<QTabWidget>(d, "pages")->setCurrentIndex(0);
                QVERIFY(testsupport::screenshot(*d, u"objdef_allgemein"_qs));
                click(d, "okButton");
            },
            &ran);
        // Blocks until the queued body presses OK; returns true only when the dialog is accepted.
        QVERIFY(EditObject(f.doc, *f.lamp, f.context(), {}, &f.dialogs));
        QVERIFY(ran);

        TPSObj &o = *f.lamp;
        QCOMPARE(o.AnwList,
            (QStringList { house::menu(u"wenn Tuer geöffnet dann"_qs),
                house::menu(u"  Lampe einschalten"_qs), house::menu(u"wenn-Block-Ende"_qs),
                u"-x:=x + 1"_qs, u"-\u00A7abc"_qs, u"-Lampe ausschalten"_qs }));
        QCOMPARE(o.ObjDescr, u"Deckenlampe"_qs);
        QCOMPARE(o.StartVal, u"an"_qs);
        // EditChanged is set along with DoBeep.
        QVERIFY(o.DoBeep && o.EditChanged);
        QCOMPARE(o.BitInfos & (256 | 512), 512);
        QCOMPARE(int(o.ExecTime), 256);
        QCOMPARE(o.Groups, (QStringList { u"Aussen"_qs, u"Keller"_qs }));
        QCOMPARE(o.VarList, QStringList { u"x;Zahl;5;"_qs });
        QCOMPARE(o.SysVars, u"Zeittabelle&4&1&0&1&"_qs);

        // Many field changes, yet exactly one undo entry.
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().text(0), u"Objekt bearbeiten"_qs);
        const QString after = f.dump();
        QVERIFY(after != before);
        f.doc.undoStack().undo();
        QCOMPARE(f.dump(), before);
        f.doc.undoStack().redo();
        QCOMPARE(f.dump(), after);
    }

    // Walks through several kinds and cancels, proving that the kind changes touch only the
    // dialog's copy. It then confirms one kind change with OK.
    void kindChangeThenCancelChangesNothing()
    {
        Fixture f;
        const QString before = f.dump();
        QVERIFY(!f.doc.isChanged());
        bool ran = false;
        whenShown(
            [&](TObjDefF *d) {
                pick(child<QComboBox>(d, "kindList"), u"Zahl"_qs);
                QVERIFY(child<QLineEdit>(d, "startText")->isVisible());
                // Switching to Zahl shows the free text start field, seeded with "0", and edited()
                // reports ObjArt N at once.
                QCOMPARE(child<QLineEdit>(d, "startText")->text(), u"0"_qs);
                QCOMPARE(QString(d->edited().ObjArt), u"N"_qs);
                pick(child<QComboBox>(d, "kindList"), u"Rolllade"_qs);
                // Rolllade offers five start states.
                QCOMPARE(child<QComboBox>(d, "startStates")->count(), 5);
                pick(child<QComboBox>(d, "kindList"), u"Makro"_qs);
                // Makro hides the description and both start value fields.
                QVERIFY(!child<QLineEdit>(d, "description")->isVisible());
                QVERIFY(!child<QComboBox>(d, "startStates")->isVisible()
                    && !child<QLineEdit>(d, "startText")->isVisible());
                click(d, "cancelButton");
            },
            &ran);
        QVERIFY(!EditObject(f.doc, *f.lamp, f.context(), {}, &f.dialogs));
        QVERIFY(ran);
        QCOMPARE(f.dump(), before);
        QCOMPARE(f.doc.undoStack().count(), 0);
        // Cancel leaves the document unchanged: no undo entry, and the changed flag stays false.
        QVERIFY(!f.doc.isChanged());

        // The same change confirmed: a number with the defaults of its kind.
        whenShown(
            [&](TObjDefF *d) {
                // ran is still true from the first run, so this second run is proven by the checks
                // that follow instead.
                pick(child<QComboBox>(d, "kindList"), u"TempSensor"_qs);
                click(d, "okButton");
            },
            &ran);
        QVERIFY(EditObject(f.doc, *f.lamp, f.context(), {}, &f.dialogs));
        QCOMPARE(f.lamp->ObjTyp, u"TempSensor"_qs);
        QCOMPARE(QString(f.lamp->ObjArt), u"N"_qs);
        // The kind's defaults for ValCode and StartVal replace Lampe's.
        QCOMPARE(int(f.lamp->ValCode), 151);
        QCOMPARE(f.lamp->StartVal, u"-99999999"_qs);
    }

    void compilerFaultOpensItsLine()
    {
        Fixture f;
        f.lamp->AnwList << u"-wenn x > 1 dann"_qs << u"-  Lampe einschalten"_qs << u"-endewenn"_qs;
        TObjDefF d(f.context(), &f.dialogs);
        TDefStart start;
        start.Code = 2;
        start.Page = 1;
        start.GPos = 4;
        start.Msg = u"Syntaxfehler in Zeile: Lampe einschalten"_qs;
        d.prepare(*f.lamp, start);
        d.show();
        // Page 1 selects the program page.
        QCOMPARE(child<QTabWidget>(&d, "pages")->currentWidget()->objectName(), u"macroPage"_qs);
        auto *program = child<QPlainTextEdit>(&d, "programText");
        // The whole line is selected, with the caret at the start of its block.
        QCOMPARE(program->textCursor().selectedText(), u"  Lampe einschalten"_qs);
        QCOMPARE(program->textCursor().positionInBlock(), 0);
        QCOMPARE(child<QLabel>(&d, "faultText")->text(), start.Msg);
        QVERIFY(child<QFrame>(&d, "faultPanel")->isVisible());
        // The open error panel hides the variables table, and closing it brings the table back.
        QVERIFY(!child<QTableWidget>(&d, "variables")->isVisible());
        QVERIFY(testsupport::screenshot(d, u"objdef_fehler"_qs));
        click(&d, "closeFault");
        QVERIFY(!child<QFrame>(&d, "faultPanel")->isVisible());
        QVERIFY(child<QTableWidget>(&d, "variables")->isVisible());

        // Other codes give a character position: "x:=x + 1" CR LF, then line 2 from 10.
        start.Code = -99;
        start.GPos = 12;
        d.prepare(*f.lamp, start);
        QCOMPARE(program->textCursor().selectedText(), kG + u"abc"_qs);
        // For this code the label shows this fixed text instead of start.Msg.
        QCOMPARE(child<QLabel>(&d, "faultText")->text(),
            u"Fehler in WENN-Anweisung - ENDEWENN fehlt"_qs);
    }

    // The menu macro editor changes only the dialog's copy of the menu lines and keeps the manual
    // lines. A range section disables that editor until it is converted to manual lines.
    void menuMacroEditsTheCopy()
    {
        Fixture f;
        f.lamp->AnwList = { house::menu(u"Lampe einschalten"_qs), u"-x:=1"_qs };
        f.dialogs.answers = { u"Lampe ausschalten"_qs };
        const QString before = f.dump();
        TObjDefF d(f.context(), &f.dialogs);
        d.prepare(*f.lamp, TDefStart { 2, 0, 0, 0, {} });
        d.show();
        auto *program = child<QPlainTextEdit>(&d, "programText");
        program->appendPlainText(u"y:=2"_qs);
        bool driven = false;
        // Queued before the click because the click opens the macro editor modally and blocks.
        QTimer::singleShot(0, [&] {
            auto *editor = qobject_cast<MacroEditorDialog *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            // changeButton takes its text from the dialogs queue, "Lampe ausschalten", which
            // replaces the menu line.
            click(editor, "changeButton");
            driven = true;
            editor->accept();
        });
        click(&d, "macroButton");
        QVERIFY(driven);
        QCOMPARE(child<QPlainTextEdit>(&d, "automaticStatements")->toPlainText(),
            u"Lampe ausschalten"_qs);
        // The manual line appended before opening the macro editor survives it.
        QCOMPARE(d.programLines(), (QStringList { u"x:=1"_qs, u"y:=2"_qs }));
        QCOMPARE(f.dump(), before); // the project waits for OK

        // A range section keeps the menu editor shut until it is made manual.
        f.lamp->AnwList
            = BuildRangeSection(u"Lampe"_qs, u"1"_qs, u"2"_qs, { u"Flurlicht einschalten"_qs });
        d.prepare(*f.lamp, TDefStart { 2, 0, 0, 0, {} });
        // The range section's lines keep macroButton disabled.
        QVERIFY(!child<QPushButton>(&d, "macroButton")->isEnabled());
        click(&d, "convertButton");
        QVERIFY(child<QPushButton>(&d, "macroButton")->isEnabled());
        // Converting turns the section into manual lines (numbers with a decimal comma) and hides
        // the automatic statements box.
        QVERIFY(!child<QPlainTextEdit>(&d, "automaticStatements")->isVisible());
        QCOMPARE(d.programLines(),
            (QStringList { u"WENN Lampe ZWISCHEN 1,0 UND 2,0 DANN"_qs, u"Flurlicht einschalten"_qs,
                u"ENDEWENN"_qs }));
        d.accept();
        // accept() alone writes the lines into edited() with their "-" prefix, while the object
        // itself waits for EditObject.
        QCOMPARE(d.edited().AnwList,
            (QStringList { u"-WENN Lampe ZWISCHEN 1,0 UND 2,0 DANN"_qs,
                u"-Flurlicht einschalten"_qs, u"-ENDEWENN"_qs }));
    }

    // Inserts a name and a template at the caret through the popup insert list, which each choice
    // or Escape hides again.
    void insertsNamesAndTemplates()
    {
        Fixture f;
        TObjDefF d(f.context(), &f.dialogs);
        d.prepare(*f.lamp, TDefStart { 2, 0, 0, 0, {} });
        d.show();
        auto *program = child<QPlainTextEdit>(&d, "programText");
        program->setPlainText(u"wenn "_qs);
        program->moveCursor(QTextCursor::End);
        click(&d, "namesButton");
        auto *list = child<QListWidget>(&d, "insertList");
        QVERIFY(list->isVisible());
        QListWidgetItem *item
            = list->findItems(u"Heizung.Solltemperatur"_qs, Qt::MatchExactly).value(0);
        QVERIFY(item);
        // Scrolled into view so that visualItemRect lies inside the viewport for the click.
        list->scrollToItem(item);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QVERIFY(!list->isVisible());
        click(&d, "templatesButton");
        QVERIFY(list->isVisible());
        // Escape hides the list without inserting anything.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        click(&d, "templatesButton");
        list->setCurrentRow(22); // " dann"
        // Return inserts the current row, completing "wenn Heizung.Solltemperatur dann".
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(program->toPlainText(), u"wenn Heizung.Solltemperatur dann"_qs);
    }

    // Drives the modal program editor, whose text is the manual lines joined by newlines: search,
    // replace all and replace one. OK writes the result back, while cancel discards it.
    void programEditorWindow()
    {
        Fixture f;
        f.lamp->AnwList
            = { u"-x:=1"_qs, u"-wenn Lampe an dann"_qs, u"-  xx:=x + LAMPE"_qs, u"-endewenn"_qs };
        TObjDefF d(f.context(), &f.dialogs);
        d.prepare(*f.lamp, TDefStart { 2, 0, 0, 0, {} });
        d.show();
        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<ProgramEditorWindow *>(QApplication::activeModalWidget());
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), u"Editor [Lampe]"_qs);
            QVERIFY(w->minimumWidth() >= 570 && w->minimumHeight() >= 350);
            auto *text = child<QPlainTextEdit>(w, "editorText");
            QCOMPARE(
                text->toPlainText(), u"x:=1\nwenn Lampe an dann\n  xx:=x + LAMPE\nendewenn"_qs);

            // Search from the start: case ignored unless asked for; no hit closes the window.
            // Closes the window when a check fails, so that the test does not hang.
            struct Closer
            {
                // Cleared after OK so the destructor does not reject a window that has already
                // closed.
                QDialog *w;
                ~Closer()
                {
                    if (w)
                        w->reject();
                }
            } closer { w };
            // The window must be active before the Ctrl+F shortcut can reach it.
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
            auto *search = child<QDialog>(w, "searchWindow");
            QVERIFY(search->isVisible());
            child<QLineEdit>(w, "searchText")->setText(u"lampe"_qs);
            // "x:=1\n" and "wenn " take 10 characters, so the first case-insensitive hit, "Lampe",
            // starts at 10.
            QVERIFY(w->findNext());
            QCOMPARE(text->textCursor().selectionStart(), 10);
            QVERIFY(w->findNext());
            QCOMPARE(text->textCursor().selectedText(), u"LAMPE"_qs);
            QVERIFY(!w->findNext());
            QVERIFY(!search->isVisible());
            QCOMPARE(child<QLabel>(w, "caretPosition")->text(), u"3 / 16"_qs);
            QVERIFY(testsupport::screenshot(*w, u"objdef_editor"_qs));

            // Replace all whole words "x" by "wert"; "xx" stays.
            QTest::keyClick(text, Qt::Key_R, Qt::ControlModifier);
            QVERIFY(child<QLineEdit>(w, "replaceText")->isVisible());
            child<QLineEdit>(w, "searchText")->setText(u"x"_qs);
            child<QLineEdit>(w, "replaceText")->setText(u"wert"_qs);
            child<QCheckBox>(w, "wholeWord")->setChecked(true);
            // With whole words only, the two standalone "x" become "wert", while "xx" stays.
            click(w, "replaceAll");
            QCOMPARE(text->toPlainText(),
                u"wert:=1\nwenn Lampe an dann\n  xx:=wert + LAMPE\nendewenn"_qs);
            // Replace: the next hit is selected and replaced.
            text->moveCursor(QTextCursor::Start);
            child<QLineEdit>(w, "searchText")->setText(u"wert"_qs);
            child<QLineEdit>(w, "replaceText")->setText(u"y"_qs);
            click(w, "replaceOne");
            QCOMPARE(text->toPlainText().left(4), u"y:=1"_qs);
            driven = true;
            click(w, "okButton");
            closer.w = nullptr;
        });
        click(&d, "editorButton");
        QVERIFY(driven);
        QCOMPARE(d.programLines(),
            (QStringList {
                u"y:=1"_qs, u"wenn Lampe an dann"_qs, u"  xx:=wert + LAMPE"_qs, u"endewenn"_qs }));
        // Back in the dialog, the caret label reads "1/2".
        QCOMPARE(child<QLabel>(&d, "caretPosition")->text(), u"1/2"_qs);

        // Cancel leaves the page as it was.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<ProgramEditorWindow *>(QApplication::activeModalWidget());
            QVERIFY(w);
            child<QPlainTextEdit>(w, "editorText")->setPlainText(u"weg"_qs);
            click(w, "cancelButton");
        });
        click(&d, "editorButton");
        // The text typed before cancel is discarded.
        QCOMPARE(d.programLines().first(), u"y:=1"_qs);
    }

    // Window and program editor open where they were last closed; a collapsed height is
    // no place to return to.
    void remembersItsPlace()
    {
        Fixture f;
        // The check below shows that the first value becomes y and the second x; the last two are
        // width and height.
        TEinstData::Geometry window { 40, 30, 760, 540 };
        TEinstData::Geometry editor { 20, 10, 600, 400 };
        {
            TObjDefF d(f.context(), &f.dialogs);
            d.setGeometryMemory(&window, &editor);
            d.prepare(*f.lamp, TDefStart { 2, 0, 0, 0, {} });
            // Applied as soon as the memory is set, before the dialog is shown.
            QCOMPARE(d.size(), QSize(760, 540));
            QCOMPARE(d.pos(), QPoint(30, 40));
            d.show();
            QTimer::singleShot(0, [&] {
                auto *w = qobject_cast<ProgramEditorWindow *>(QApplication::activeModalWidget());
                QVERIFY(w);
                QCOMPARE(w->size(), QSize(600, 400));
                w->resize(650, 420);
                // The editor's new size is written back even though it closes by reject.
                w->reject();
            });
            click(&d, "editorButton");
            d.resize(800, 600);
            d.reject();
        }
        // Both sizes are written back through the pointers by the time the dialog goes out of
        // scope.
        QCOMPARE(QSize(window.Width, window.Height), QSize(800, 600));
        QCOMPARE(QSize(editor.Width, editor.Height), QSize(650, 420));

        // A height of 50 counts as collapsed, so the stored geometry is ignored and the dialog
        // keeps its own size.
        window.Height = 50;
        TObjDefF d(f.context(), &f.dialogs);
        const QSize natural = d.size();
        d.setGeometryMemory(&window, &editor);
        QCOMPARE(d.size(), natural);
    }

    // Renames Lampe from inside the dialog. A name clash is refused, ignoring case, and references
    // in this object's and Flurlicht's lines follow the new name. The whole edit is one undo
    // command.
    void renameGoesWithTheEdit()
    {
        Fixture f;
        TPSObj *flur = f.doc.project().ObjList.find(u"Flurlicht"_qs);
        flur->AnwList = { house::menu(u"Lampe einschalten"_qs), u"-Lampen:=1"_qs };
        f.lamp->AnwList << u"-Lampe ausschalten"_qs;
        const QString before = f.dump();

        // A name another object has is refused, whatever its case.
        f.asker.answer = u"FLURLICHT"_qs;
        bool ran = false;
        whenShown(
            [&](TObjDefF *d) {
                d->setTextAsker(&f.asker);
                click(d, "renameButton");
                // The asker is offered a limit of 32 characters and the current name.
                QCOMPARE(f.asker.asked, u"Neuer Objektname:|32|Lampe"_qs);
                QCOMPARE(f.prompter.texts(),
                    QStringList { u"Es gibt schon ein Objekt mit diesem Namen"_qs });
                // After the refusal the headline keeps the old name.
                QCOMPARE(child<QLabel>(d, "headLine")->text(), u"Lampe"_qs);
                f.asker.answer = u"Flur Lampe"_qs;
                click(d, "renameButton");
                QCOMPARE(child<QLabel>(d, "headLine")->text(), u"Flur Lampe"_qs);
                // In program text the space becomes an underscore: "Flur_Lampe".
                QVERIFY(d->programLines().contains(u"Flur_Lampe ausschalten"_qs));
                click(d, "okButton");
            },
            &ran);
        QVERIFY(EditObject(f.doc, *f.lamp, f.context(), {}, &f.dialogs));
        QVERIFY(ran);
        Project &p = DocumentAccess::writable(f.doc);
        // The object list finds the renamed object by its spaced name, and it is the same object
        // as before.
        QCOMPARE(p.ObjList.find(u"Flur Lampe"_qs), f.lamp);
        QCOMPARE(f.lamp->ObjNam, u"Flur_Lampe"_qs);
        QCOMPARE(f.lamp->AnwList.last(), u"-Flur_Lampe ausschalten"_qs);
        QCOMPARE(flur->AnwList,
            (QStringList { house::menu(u"Flur_Lampe einschalten"_qs), u"-Lampen:=1"_qs }));
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().text(0), u"Objekt bearbeiten"_qs);
        f.doc.undoStack().undo();
        // One undo restores everything, including Flurlicht's lines.
        QCOMPARE(f.dump(), before);

        // Only the case changes: allowed.
        f.asker.answer = u"LAMPE"_qs;
        whenShown(
            [&](TObjDefF *d) {
                d->setTextAsker(&f.asker);
                click(d, "renameButton");
                click(d, "okButton");
            },
            &ran);
        QVERIFY(EditObject(f.doc, *f.lamp, f.context(), {}, &f.dialogs));
        QCOMPARE(f.lamp->ObjNam, u"LAMPE"_qs);
    }

    // Covers the prompts: the unsafe setting question, the one-time warning for execution on
    // change, removing with no selection and a variable with no type. It also checks what accept
    // stores.
    void warningsAndRefusals()
    {
        Fixture f;
        TPSObj *button = f.doc.project().ObjList.find(u"Knopf"_qs);
        button->ExecEvent = 4;
        TObjDefF d(f.context(), &f.dialogs);
        // Code 1 opens the general page; a button shows neither start value field.
        d.prepare(*button, TDefStart { 1, 0, 0, 0, {} });
        d.show();
        QVERIFY(!child<QComboBox>(&d, "startStates")->isVisible()
            && !child<QLineEdit>(&d, "startText")->isVisible());
        QCOMPARE(child<QLabel>(&d, "headLine")->text(), u"Knopf"_qs);

        // Unticking the input box of a button asks; No ticks it again.
        f.prompter.queueAnswer(Prompter::Answer::No);
        auto *input = child<QCheckBox>(&d, "execOnInput");
        // The queued No puts the tick back.
        input->click();
        QVERIFY(input->isChecked());
        QCOMPARE(f.prompter.texts(),
            QStringList { u"Die gewählte Einstellung bzw. Kombination ist nicht sinnvoll und "
                          u"kann Probleme verursachen. Sind Sie sicher, dass Sie diese "
                          u"Einstellung vornehmen wollen?"_qs });
        f.prompter.clear();

        // The change warning comes once per run.
        auto *change = child<QCheckBox>(&d, "execOnChange");
        // Three clicks leave the box ticked, and the warning appears only on the first.
        change->click();
        change->click();
        change->click();
        QCOMPARE(f.prompter.texts(),
            QStringList { u"Wenn diese Option aktiviert ist, wird das Makro immer dann "
                          u"ausgeführt, wenn sich der Wert des Objekts ändert - egal an welcher "
                          u"Stelle diese Änderung erfolgt.\nDiese Option bietet viele "
                          u"Möglichkeiten, die Benutzung ist jedoch auch sehr gefährlich - es "
                          u"können Endlosschleifen entstehen, die das ganze System "
                          u"blockieren."_qs });
        f.prompter.clear();

        click(&d, "removeGroup");
        QCOMPARE(f.prompter.texts(), QStringList { u"Kein Eintrag ausgewählt"_qs });
        f.prompter.clear();

        // A variable without type keeps the dialog open on its type cell.
        auto *vars = child<QTableWidget>(&d, "variables");
        vars->item(0, 0)->setText(u"z"_qs);
        // accept refuses while a variable has a name but no type, keeping the dialog open with the
        // type cell current.
        d.accept();
        QCOMPARE(f.prompter.texts(), QStringList { u"Typ der Variablen muss angegeben werden"_qs });
        QVERIFY(d.isVisible());
        QCOMPARE(vars->currentColumn(), 1);
        QCOMPARE(vars->currentRow(), 0);
        vars->item(0, 1)->setText(u"Zahl"_qs);
        child<QLineEdit>(&d, "specialField")->setText(u"  Ansicht Keller "_qs);
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The special field is trimmed before it is stored in TypInfo.
        QCOMPARE(d.edited().TypInfo, u"Ansicht Keller"_qs);
        // The start value is left empty: "z;Zahl;;".
        QCOMPARE(d.edited().VarList, QStringList { u"z;Zahl;;"_qs });
        // The input box was re-ticked and the change box ends ticked, giving 2 | 4.
        QCOMPARE(int(d.edited().ExecEvent), 2 | 4);
    }

    // Checks how prepare sets up the kind list, the start value and the pages for unusual objects.
    void kindListAndPagesAtOpening()
    {
        Fixture f;
        Project &p = DocumentAccess::writable(f.doc);
        TDefStart general;
        general.Page = 1;
        // A kind the list lacks is shown from the object's states and locked.
        TPSObj *odd = house::add(p, u"Sonder"_qs, u"Gartenpumpe"_qs);
        // Pumpe, the first field of TypInfo, is a kind the list lacks; the start state is chosen
        // among the states listed after it.
        odd->TypInfo = u"Pumpe;1Z:steht;1V:B0;2Z:läuft;2V:B1"_qs;
        odd->StartVal = u"läuft"_qs;
        TObjDefF d(f.context(), &f.dialogs);
        d.prepare(*odd, general);
        d.show();
        auto *kind = child<QComboBox>(&d, "kindList");
        QCOMPARE(kind->currentText(), u"Pumpe"_qs);
        QVERIFY(!kind->isEnabled());
        QCOMPARE(child<QComboBox>(&d, "startStates")->currentText(), u"läuft"_qs);

        // Without kind and states it counts as a macro.
        TPSObj *bare = p.CreateObject(u"Leer"_qs, true, false);
        d.prepare(*bare, general);
        // prepare on the same dialog resets the kind list, unlocking it again.
        QCOMPARE(kind->currentText(), u"Makro"_qs);
        QVERIFY(kind->isEnabled());

        // A temperature's start value is fixed; the receive box needs radio hardware.
        TPSObj *temp = p.ObjList.find(u"Temp"_qs);
        d.prepare(*temp, general);
        QCOMPARE(child<QLineEdit>(&d, "startText")->text(), u"0.0"_qs);
        // The start value is shown as "0.0" and cannot be edited.
        QVERIFY(!child<QLineEdit>(&d, "startText")->isEnabled());
        auto *pages = child<QTabWidget>(&d, "pages");
        pages->setCurrentIndex(1);
        QVERIFY(!child<QCheckBox>(&d, "execOnReceive")->isVisible());
        temp->HdwTyp = 2;
        d.prepare(*temp, TDefStart { 2, 0, 0, 0, {} });
        // With HdwTyp 2, a fresh prepare shows the receive box.
        QVERIFY(child<QCheckBox>(&d, "execOnReceive")->isVisible());

        // The start and end macros stay on their program page.
        TPSObj *init = house::add(p, u"*INIT"_qs, u"Makro"_qs);
        d.prepare(*init, general);
        QCOMPARE(pages->currentWidget()->objectName(), u"macroPage"_qs);
        pages->setCurrentIndex(0);
        // Even selecting page 0 leaves *INIT on its program page.
        QCOMPARE(pages->currentWidget()->objectName(), u"macroPage"_qs);
    }

    // Checks the combo box editors of the variables table, the automatic empty last row and the
    // delete button.
    void variablesGrid()
    {
        Fixture f;
        TObjDefF d(f.context(), &f.dialogs);
        d.prepare(*f.lamp, TDefStart { 2, 0, 0, 0, {} });
        d.show();
        auto *vars = child<QTableWidget>(&d, "variables");
        auto *remove = child<QPushButton>(&d, "deleteVariable");
        // Making a cell current opens its editor; the one closed before goes at once.
        auto cellEditor = [vars](int row, int col) {
            vars->setCurrentCell(row, col);
            // Destroys the editor closed by the previous cell change, so findChild returns only
            // the newly opened combo box.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return vars->viewport()->findChild<QComboBox *>();
        };
        // Starts from another cell so that cell (0,1) becomes current afresh and opens its editor.
        vars->setCurrentCell(1, 0);
        // The type is picked from the kinds and value types; a kind offers its states.
        QComboBox *types = cellEditor(0, 1);
        QVERIFY(types);
        QCOMPARE(types->currentText(), u"Zahl"_qs);
        QVERIFY(types->findText(u"Uhr"_qs) >= 0 && types->findText(u"Licht"_qs) >= 0);
        types->setCurrentIndex(types->findText(u"Licht"_qs));
        vars->setCurrentCell(0, 0); // commits the type, which empties the start value
        QCOMPARE(vars->item(0, 1)->text(), u"Licht"_qs);
        QCOMPARE(vars->item(0, 2)->text(), QString());
        QComboBox *states = cellEditor(0, 2);
        QVERIFY(states);
        // The kind Licht offers its two states, with "an" second, as the start value.
        QCOMPARE(states->count(), 2);
        QCOMPARE(states->itemText(1), u"an"_qs);
        vars->setCurrentCell(0, 0);

        // Rows come and go with names; the last row cannot be deleted.
        vars->item(1, 0)->setText(u"y"_qs);
        QCOMPARE(vars->rowCount(), 3);
        vars->item(1, 0)->setText(QString());
        // Clearing the name removes the extra row again.
        QCOMPARE(vars->rowCount(), 2);
        vars->setCurrentCell(0, 0);
        click(&d, "deleteVariable");
        QCOMPARE(vars->rowCount(), 1);
        // Once one row is left, delete is disabled.
        QVERIFY(!remove->isEnabled());
        d.accept();
        // The remaining empty row is not stored.
        QVERIFY(d.edited().VarList.isEmpty());
    }

    // Checks how the special field of a Taster is read into AllVal and bit 1 of BitInfos.
    void pushButtonResetTime()
    {
        Fixture f;
        TPSObj *push = house::add(DocumentAccess::writable(f.doc), u"Klingel"_qs, u"Taster"_qs);
        push->AllVal = 4;
        TObjDefF d(f.context(), &f.dialogs);
        d.prepare(*push, TDefStart { 1, 0, 0, 0, {} });
        d.show();
        auto *special = child<QLineEdit>(&d, "specialField");
        QVERIFY(special->isVisible());
        QCOMPARE(special->text(), u"4"_qs);
        const struct
        {
            const char16_t *typed;
            double allVal;
            bool bit;
        } cases[] = { { u"7,6", 8, true }, { u"", 0, false }, { u"bald", 4, false } };
        for (const auto &c : cases) {
            special->setText(QString::fromUtf16(c.typed));
            d.accept();
            QCOMPARE(d.edited().AllVal, c.allVal);
            QCOMPARE(bool(d.edited().BitInfos & 1), c.bit);
            // Each case starts again from push, which accept leaves at 4. That is why "bald"
            // yields 4 and not the previous case's 8.
            d.prepare(*push, TDefStart { 1, 0, 0, 0, {} });
        }
    }
};

// Creates the QApplication that the widget tests need; the moc include follows because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestObjDefDialog)
#include "test_obj_def_dialog.moc"
