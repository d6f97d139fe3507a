/*
 * Drives the settings window TEinstellF, with its views, objects and groups pages, through its
 * real widgets against a ProjectDocument. Fixture builds the house project, adds a macro line and
 * a timer entry for Nacht plus two views, answers prompter questions with Yes unless a test queues
 * another answer, and shows the window. Each test clicks buttons found by object name and answers
 * modal input windows through answerInput. It then checks the project, the undo stack, the texts
 * the prompter was asked and screenshots of the window. TEinstellF::Actions lets a test replace
 * the delete confirmation and the colour choice.
 */
#include "core/files/project_dump.h"
#include "core/language/statement_builders.h"
#include "core/model/project.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"
#include "ui/editor/central_editor_window.h"
#include "ui/widgets/eingabe_dialog.h"
#include "ui/widgets/ext_inp_edt_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

namespace {

// Answers the next input window with text (typed into its field) or cancels it.
void answerInput(const QString &text, bool ok = true)
{
    // The input window is modal, so the click that opens it blocks inside its event loop. The
    // answer therefore has to come from a timer running in that loop, and answerInput must be
    // called before the click that opens the window.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The timer has no parent. The lambda stops it and frees it with deleteLater once it has
    // answered, so each call answers at most one window.
    QObject::connect(timer, &QTimer::timeout, [timer, text, ok] {
        auto *input = qobject_cast<TEingabeF *>(QApplication::activeModalWidget());
        // Keeps polling every 10 ms until a visible TEingabeF is the active modal widget. Other
        // modal windows are ignored.
        if (!input || !input->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // Selecting everything first makes the typed text replace any text the window proposes
        // rather than being added to it.
        input->field()->selectAll();
        QTest::keyClicks(input->field(), text);
        if (ok)
            QTest::keyClick(input->field(), Qt::Key_Return);
        else
            input->reject();
    });
    timer->start();
}

struct Fixture
{
    // Every question is answered Yes unless a test queues another answer, as viewsPage does with
    // No.
    ScriptedPrompter prompter { Prompter::Answer::Yes };
    ProjectDocument doc;
    // The window is declared last so it is destroyed first, before the document and the prompter
    // it was constructed with.
    std::unique_ptr<TEinstellF> window;

    explicit Fixture(TEinstellF::Actions actions = {})
    {
        testsupport::pinGermanLocale();
        // The scripted prompter is attached before the project is built and before the window
        // exists.
        DocumentAccess::writable(doc).setPrompter(&prompter);
        house::build(DocumentAccess::writable(doc));
        TPSObj *nacht = doc.project().ObjList.find(QStringLiteral("Nacht"));
        // Nacht gets a line that switches Flurlicht off. renameObject checks that this reference
        // follows the new name.
        nacht->AnwList = { house::menu(BuildSwitchOff(QStringLiteral("Flurlicht"))) };
        // A timer entry naming Nacht. deleteObject expects deleting Nacht to empty this list, and
        // undo to bring it back.
        DocumentAccess::writable(doc).MakroTimeList = { QStringLiteral("Mo;22:00;Nacht") };
        // Two views so that the views page starts with 2 rows and "keller" can clash with an
        // existing name.
        for (const char *name : { "Erdgeschoss", "Keller" }) {
            const QString key = QString::fromLatin1(name);
            auto v = std::make_unique<TViewInfo>();
            v->Name = key;
            DocumentAccess::writable(doc).ViewList.append(key, std::move(v));
        }
        window = std::make_unique<TEinstellF>(doc, prompter, std::move(actions));
        window->show();
    }
    template <typename T> T *child(const char *name)
    {
        // Looks the widget up by object name. When it is missing, the warning names it and the
        // null pointer makes the test fail where it is used.
        T *w = window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no child %s", name);
        return w;
    }
    void click(const char *name)
    {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }
};

} // namespace

class TestCentralEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnObjectsWithFilterAndCount()
    {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Einstellungen"));
        QTabWidget *pages = f.window->pages();
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QStringLiteral("&Ansichten"));
        // The window opens on the Objekte page, although Ansichten is the first tab.
        QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("&Objekte"));
        const int all = int(f.doc.project().ObjList.count());
        QCOMPARE(f.window->countText(), QStringLiteral("%1 Objekte").arg(all));

        auto *filter = f.child<QLineEdit>("objectFilter");
        filter->setFocus();
        // The filter ignores case, so "LICHT" matches Flurlicht.
        QTest::keyClicks(filter, QStringLiteral("LICHT"));
        QListView *list = f.child<QListView>("objectList");
        QCOMPARE(list->model()->rowCount(), 1); // Flurlicht; Lampe's kind is no match
        QCOMPARE(f.window->countText(), QStringLiteral("1 von %1 Objekten").arg(all));
        // Escape empties the filter and brings back every object.
        QTest::keyClick(filter, Qt::Key_Escape);
        QVERIFY(filter->text().isEmpty());
        QCOMPARE(list->model()->rowCount(), all);
        QVERIFY(testsupport::screenshot(*f.window, QStringLiteral("central_editor_objects")));

        // Unused objects only when asked for; the setting follows the box.
        projectcmd::setObjectRecord(
            f.doc, f.doc.project().ObjList.find(QStringLiteral("Knopf")), [&] {
                // The record is copied with Used set to false and applied through the command
                // function, so the change goes through the document as an edit would.
                TPSObj o = *f.doc.project().ObjList.find(QStringLiteral("Knopf"));
                o.Used = false;
                return o;
            }());
        // Knopf, now unused, is hidden while showUnused is off, so the list has one row fewer.
        QCOMPARE(list->model()->rowCount(), all - 1);
        f.click("showUnused");
        // Checking the box shows Knopf again and stores the choice in the project's settings.
        QCOMPARE(list->model()->rowCount(), all);
        QVERIFY(f.doc.project().EinstData.ShowUnused);
    }

    void renameObject()
    {
        Fixture f;
        f.window->selectObject(QStringLiteral("Flurlicht"));
        // The answer is registered before the click because the click does not return until the
        // input window has closed.
        answerInput(QStringLiteral("Flur Licht"));
        f.click("renameObject");
        const TPSObj *renamed = f.doc.project().ObjList.find(QStringLiteral("Flur Licht"));
        QVERIFY(renamed);
        // The object is found under the typed name "Flur Licht", but its ObjNam holds the blank as
        // "_", that is "Flur_Licht".
        QCOMPARE(renamed->ObjNam, QStringLiteral("Flur_Licht"));
        // Nacht's line now names Flur_Licht, so the rename also rewrote the references to the
        // object.
        QCOMPARE(f.doc.project().ObjList.find(QStringLiteral("Nacht"))->AnwList,
            QStringList { house::menu(QStringLiteral("Flur_Licht ausschalten")) });
        QCOMPARE(f.doc.undoStack().undoText(), QStringLiteral("Objekt umbenennen"));
        QCOMPARE(f.window->selectedObject(), renamed);

        // A name another object has (also written with "_") is refused.
        answerInput(QStringLiteral("lampe"));
        f.click("renameObject");
        QCOMPARE(
            f.prompter.texts().last(), QStringLiteral("Es gibt schon ein Objekt mit diesem Namen"));
        // The refused name left no command behind: the undo stack still holds only the first
        // rename.
        QCOMPARE(f.doc.undoStack().count(), 1);
        // Only the case changes: accepted.
        answerInput(QStringLiteral("FLUR LICHT"));
        // "FLUR LICHT" differs from the current name only in case, so it is taken and pushes a
        // second command.
        f.click("renameObject");
        QVERIFY(f.doc.project().ObjList.find(QStringLiteral("FLUR LICHT")));
        QCOMPARE(f.doc.undoStack().count(), 2);
    }

    void deleteObject()
    {
        bool confirmed = false;
        TEinstellF::Actions actions;
        // Stands in for the window's check of references. The test flips confirmed to turn the
        // answer from no to yes.
        actions.confirmDelete = [&](TPSObj &) { return confirmed; };
        Fixture f(std::move(actions));
        // The project's dump before the deletion, to show that a single undo restores it
        // completely.
        const QString before = DumpProject(f.doc.project());
        f.window->selectObject(QStringLiteral("Nacht"));
        f.click("deleteObject"); // the references check says no
        QVERIFY(f.doc.project().ObjList.find(QStringLiteral("Nacht")));
        confirmed = true;
        f.click("deleteObject");
        QVERIFY(!f.doc.project().ObjList.find(QStringLiteral("Nacht")));
        // Deleting Nacht also removed the timer entry that named it.
        QVERIFY(f.doc.project().MakroTimeList.isEmpty());
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.doc.project()), before);

        // An object of a module only after the unlock field was double-clicked.
        TDevice *channel
            = f.doc.project().DevList.isEmpty() ? nullptr : f.doc.project().DevList.at(0);
        TPSObj *lamp = f.doc.project().ObjList.find(QStringLiteral("Lampe"));
        if (!channel) {
            auto dev = std::make_unique<TDevice>();
            dev->DevNam = QStringLiteral("K1");
            channel = DocumentAccess::writable(f.doc).DevList.append(
                QStringLiteral("K1"), std::move(dev));
        }
        // Once bound to a channel, Lampe counts as part of a device, and deleting it is refused
        // with the message below.
        projectcmd::bindObject(f.doc, lamp, channel);
        f.window->selectObject(QStringLiteral("Lampe"));
        f.click("deleteObject");
        QCOMPARE(f.prompter.texts().last(),
            QStringLiteral(
                "Dieses Objekt kann nicht gelöscht werden, weil es zu einem Gerät/Modul gehört."));
        QVERIFY(f.doc.project().ObjList.find(QStringLiteral("Lampe")));
        // A double-click on the unlock field allows deleting objects that belong to a device.
        QTest::mouseDClick(f.child<QLabel>("unlockField"), Qt::LeftButton);
        f.click("deleteObject");
        QVERIFY(!f.doc.project().ObjList.find(QStringLiteral("Lampe")));
        // Deleting the bound object also clears the channel's pointer to it.
        QCOMPARE(channel->ObjP, nullptr);

        f.window->hide(); // showing again locks again
        f.window->show();
        f.window->selectObject(QStringLiteral("Flurlicht"));
        projectcmd::bindObject(
            f.doc, f.doc.project().ObjList.find(QStringLiteral("Flurlicht")), channel);
        // After the window was shown again the lock is back, so the bound Flurlicht is kept.
        f.click("deleteObject");
        QVERIFY(f.doc.project().ObjList.find(QStringLiteral("Flurlicht")));
    }

    void viewsPage()
    {
        QColor offered;
        TEinstellF::Actions actions;
        // Records the colour offered to the user and always answers with red 0x10, green 0x20,
        // blue 0x30.
        actions.chooseColor = [&](const QColor &current) -> std::optional<QColor> {
            offered = current;
            return QColor(0x10, 0x20, 0x30);
        };
        Fixture f(std::move(actions));
        // Page 0 is Ansichten, which does not open by default.
        f.window->pages()->setCurrentIndex(0);
        QListView *views = f.child<QListView>("viewList");
        QCOMPARE(views->model()->rowCount(), 2);

        // New: an empty name and an existing one ask again; Cancel ends.
        answerInput(QString());
        // Each later answer is registered only after a delay, so that it answers the window asked
        // after the previous refusal and not the one that is already open.
        QTimer::singleShot(200, [] { answerInput(QStringLiteral("keller")); });
        QTimer::singleShot(400, [] { answerInput(QStringLiteral("Garten")); });
        f.click("newView");
        // Each refusal reaches the prompter once, in order: first the empty name, then the
        // existing name "keller" matched against Keller.
        QCOMPARE(f.prompter.texts(),
            (QStringList { QStringLiteral("Es wurde keine Bezeichnung für die Ansicht eingegeben"),
                QStringLiteral("Diese Ansicht existiert schon") }));
        QCOMPARE(views->model()->rowCount(), 3);
        QCOMPARE(views->currentIndex().data().toString(), QStringLiteral("Garten"));
        QCOMPARE(f.doc.undoStack().undoText(), QStringLiteral("Ansicht anlegen"));

        f.click("chooseColor");
        // A new view starts with white, which is what the colour choice is offered.
        QCOMPARE(offered, QColor(Qt::white));
        // BKColor holds red in the low byte: 0x10 + 0x20·256 + 0x30·65536 = 0x302010.
        QCOMPARE(f.doc.project().ViewList.find(QStringLiteral("Garten"))->BKColor, 0x302010u);

        // Dragging Garten onto the first row moves it there.
        const QRect first = views->visualRect(views->model()->index(0, 0));
        const QRect last = views->visualRect(views->model()->index(2, 0));
        // Pressing on the last row, Garten at index 2, and releasing over the first row moves
        // Garten to key position 0.
        QTest::mousePress(views->viewport(), Qt::LeftButton, {}, last.center());
        QTest::mouseRelease(views->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(f.doc.project().ViewList.keyAt(0), QStringLiteral("Garten"));

        // Only the first deleteView is answered No, and the view stays. The second gets the
        // default Yes.
        f.prompter.queueAnswer(Prompter::Answer::No);
        f.click("deleteView");
        QCOMPARE(views->model()->rowCount(), 3);
        f.click("deleteView");
        QCOMPARE(f.prompter.texts().last(),
            QStringLiteral("Soll die Ansicht wirklich gelöscht werden?"));
        QCOMPARE(views->model()->rowCount(), 2);
        QVERIFY(!f.doc.project().ViewList.find(QStringLiteral("Garten")));
        QVERIFY(testsupport::screenshot(*f.window, QStringLiteral("central_editor_views")));
    }

    void groups()
    {
        Fixture f;
        // Page 2 is the groups page.
        f.window->pages()->setCurrentIndex(2);
        answerInput(QStringLiteral("Beleuchtung"));
        f.click("newGroup");
        answerInput(QStringLiteral("Alarm"));
        f.click("newGroup");
        // Alarm comes first although it was added second, so the group list is kept sorted.
        QCOMPARE(f.doc.project().GroupList, (QStringList { "Alarm", "Beleuchtung" }));
        QListView *list = f.child<QListView>("groupList");
        // Row 1 of the sorted list is Beleuchtung.
        list->setCurrentIndex(list->model()->index(1, 0));
        f.click("deleteGroup");
        QCOMPARE(f.doc.project().GroupList, QStringList { "Alarm" });
        QCOMPARE(f.doc.undoStack().undoText(), QStringLiteral("Gruppe löschen"));
        QVERIFY(testsupport::screenshot(*f.window, QStringLiteral("central_editor_groups")));
    }

    void placement()
    {
        // In both expectations the point is 8 to the left of the rectangle but not below 0 (2 − 8
        // gives 0), and 13 below its bottom edge (50 + 200 + 13 = 263).
        QCOMPARE(TEinstellF::placementBelow(QRect(100, 50, 800, 200), 4), QPoint(92, 263));
        QCOMPARE(TEinstellF::placementBelow(QRect(2, 0, 800, 200), 4), QPoint(0, 213));
    }
};

QTEST_MAIN(TestCentralEditor)
#include "test_central_editor.moc"
