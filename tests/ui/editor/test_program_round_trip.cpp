// A macro of a generated house, as a user works on it: opened in the macro editor, changed
// through the real statement and condition dialogs, written back as one undo command, saved,
// loaded again and compiled by the real DYCompile.

#include "core/files/project_file_storage.h"
#include "core/files/project_writer.h"
#include "core/language/macro_edit_list.h"
#include "core/language/statement_language.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "generator.h"
#include "modal_support.h"
#include "test_support.h"
#include "ui/editor/condition_dialog.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/modal_statement_dialogs.h"
#include "ui/editor/object_action_dialog.h"
#include "ui/editor/wait_statement_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// Runs action on the next modal dialog of type T as soon as it is up; the dialog is opened by
// whatever the caller does next (and blocks in its own event loop meanwhile).
template <typename T> void onModal(std::function<void(T &)> action, bool *done)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, done] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // A failed check leaves the action early: the window must not stay open.
        const auto close = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        action(*dialog);
        *done = true;
    });
    timer->start();
}

void click(QWidget &parent, const char *name)
{
    auto *button = parent.findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Opens the combo's list, moves to the entry and takes it with Enter, as the user does.
void choose(QComboBox *combo, const QString &text)
{
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    view->setCurrentIndex(view->model()->index(i, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

void clickRow(QListWidget *list, int row, Qt::KeyboardModifiers mods = {})
{
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, mods, list->visualItemRect(list->item(row)).center());
}

} // namespace

class TestProgramRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void editSaveReloadCompile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
        {
            Project generated;
            GenerateProject(generated, 300, 7);
            QVERIFY(WriteProject(generated, file, WriteMode::Direct));
        }
        ScriptedPrompter prompter(Prompter::Answer::Yes);
        FileProjectStorage storage;
        ProjectDocument doc;
        DocumentAccess::writable(doc).setPrompter(&prompter);
        doc.setStorage(&storage);
        // The kind tables come from the workstation's start-up, not from the file.
        DocumentAccess::writable(doc).Kinds.build(
            DocumentAccess::writable(doc).EinstData.HardwareFamilies, &prompter);
        BuildKindLists(DocumentAccess::writable(doc));
        QVERIFY(doc.open(file));

        // The macro with the longest menu program.
        TPSObj *macro = nullptr;
        for (const auto &e : doc.project().ObjList)
            if (e.rec->ObjArt == QLatin1Char('M')
                && (!macro || e.rec->AnwList.size() > macro->AnwList.size()))
                macro = e.rec.get();
        QVERIFY(macro && macro->AnwList.size() >= 20);
        const QStringList before = macro->AnwList;
        const QString light
            = MacroEditorObjectNames(doc.project()).filter(QStringLiteral("_Licht_")).value(0);
        QVERIFY(!light.isEmpty());

        const EditorContext ctx { doc.project(), prompter, nullptr };
        ModalStatementDialogs dialogs(ctx);
        QStringList shownAtOk;
        bool editorDone = false;
        onModal<MacroEditorDialog>(
            [&](MacroEditorDialog &editor) {
                auto *lines = editor.findChild<QListWidget *>(QStringLiteral("lineList"));
                const int first = lines->count();

                // A light switched off, picked from the object list, appended at the end.
                clickRow(lines, first - 1);
                bool actionDone = false;
                onModal<ObjectActionDialog>(
                    [](ObjectActionDialog &d) {
                        auto *actions = d.findChild<QComboBox *>(QStringLiteral("actionList"));
                        actions->setFocus();
                        QTest::keyClick(actions, Qt::Key_Down); // " ausschalten"
                        click(d, "okButton");
                    },
                    &actionDone);
                auto *objects = editor.findChild<QListView *>(QStringLiteral("objectList"));
                const QModelIndex at = objects->model()->match(
                    objects->model()->index(0, 0), Qt::DisplayRole, light, 1, Qt::MatchExactly)[0];
                QTest::mouseClick(
                    objects->viewport(), Qt::LeftButton, {}, objects->visualRect(at).center());
                QVERIFY(actionDone);

                // A wait of two minutes from the statement list.
                bool waitDone = false;
                onModal<WaitStatementDialog>(
                    [](WaitStatementDialog &d) {
                        auto *duration = d.findChild<QLineEdit *>(QStringLiteral("durationInput"));
                        duration->setFocus();
                        QTest::keyClick(duration, Qt::Key_Home);
                        QTest::keyClicks(duration, QStringLiteral("000200"));
                        click(d, "okButton");
                    },
                    &waitDone);
                auto *statements = editor.findChild<QListWidget *>(QStringLiteral("statementList"));
                clickRow(statements, 0);
                QVERIFY(waitDone);

                // Both new lines into a condition block on the time of day.
                clickRow(lines, first);
                clickRow(lines, first + 1, Qt::ShiftModifier);
                bool conditionDone = false;
                onModal<ConditionDialog>(
                    [](ConditionDialog &d) {
                        choose(d.findChild<QComboBox *>(QStringLiteral("Operand1")),
                            QStringLiteral("Uhrzeit"));
                        choose(d.findChild<QComboBox *>(QStringLiteral("Operator1")),
                            QStringLiteral("groesser"));
                        auto *time = d.findChild<QLineEdit *>(QStringLiteral("Time1"));
                        time->setFocus();
                        QTest::keyClick(time, Qt::Key_Home);
                        QTest::keyClicks(time, QStringLiteral("223000"));
                        click(d, "OKBtn");
                    },
                    &conditionDone);
                click(editor, "conditionButton");
                QVERIFY(conditionDone);

                // An old line changed and confirmed unchanged stays as it was.
                int objectLine = -1;
                for (int i = 0; i < first && objectLine < 0; ++i)
                    if (ClassifyLine(lines->item(i)->text()) == StatementKind::Object
                        && ObjectOfStatement(ctx.project, lines->item(i)->text()))
                        objectLine = i;
                QVERIFY(objectLine >= 0);
                const QString old = lines->item(objectLine)->text();
                clickRow(lines, objectLine);
                bool unchangedDone = false;
                onModal<ObjectActionDialog>(
                    [](ObjectActionDialog &d) { click(d, "okButton"); }, &unchangedDone);
                click(editor, "changeButton");
                QVERIFY(unchangedDone);
                QCOMPARE(lines->item(objectLine)->text(), old);

                click(editor, "programToggle");
                editor.resize(1100, 720);
                QVERIFY(testsupport::screenshot(editor, QStringLiteral("macro_editor_program")));
                shownAtOk = editor.list().lines();
                editor.accept();
            },
            &editorDone);
        QVERIFY(EditObjectProgram(doc, *macro, ctx, dialogs));
        QVERIFY(editorDone);
        QCOMPARE(doc.undoStack().count(), 1);

        const int n = int(shownAtOk.size());
        QCOMPARE(shownAtOk.mid(n - 4),
            (QStringList { QStringLiteral("wenn Uhrzeit groesser \"22:30:00\" dann"),
                QStringLiteral("  ") + light + QStringLiteral(" ausschalten"),
                QStringLiteral("  warte 2 Minuten"), QStringLiteral("wenn-Block-Ende") }));
        QCOMPARE(macro->AnwList.mid(0, before.size()), before);

        // Saved, loaded again: the same lines; and the project compiles.
        const QStringList edited = macro->AnwList;
        const QString name = macro->ObjNam;
        QVERIFY(doc.save());
        ProjectDocument reloaded;
        DocumentAccess::writable(reloaded).setPrompter(&prompter);
        reloaded.setStorage(&storage);
        DocumentAccess::writable(reloaded).Kinds.build(
            DocumentAccess::writable(reloaded).EinstData.HardwareFamilies, &prompter);
        BuildKindLists(DocumentAccess::writable(reloaded));
        QVERIFY(reloaded.open(file));
        QCOMPARE(reloaded.project().ObjList.find(name)->AnwList, edited);
        QVERIFY(prompter.texts().isEmpty());
        QCOMPARE(testsupport::compileWithDYCompile(reloaded.project(), dir.path()), 0);
    }
};

QTEST_MAIN(TestProgramRoundTrip)
#include "test_program_round_trip.moc"
