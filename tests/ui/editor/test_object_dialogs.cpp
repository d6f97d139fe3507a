// The dialogs around objects on real widgets: references, new object, special objects, type
// definitions and copies. Each one changes the project in one undo step on OK and not at all
// on Cancel.

#include "core/files/project_dump.h"
#include "core/model/kind_tables.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "test_support.h"
#include "ui/editor/references_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

struct Fixture
{
    ProjectDocument doc;
    ScriptedPrompter prompter;
    Project &p = doc.project();

    Fixture()
    {
        testsupport::pinGermanLocale();
        p.setPrompter(&prompter);
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
    }
    TPSObj *add(const QString &name, const QString &kind, const QStringList &program = {})
    {
        TPSObj *o = p.CreateObject(name, true, false);
        o->ObjTyp = kind;
        o->TypInfo = TypInfoOf(p, kind);
        ApplyKindDefaults(*o);
        o->AnwList = program;
        return o;
    }
    EditorContext context() { return { p, prompter, nullptr }; }
};

// Runs work on the modal window T as soon as it is shown.
template <typename T> void onModal(const std::function<void(T *)> &work)
{
    QTimer::singleShot(0, [work] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        work(dialog);
    });
}

void click(QWidget *root, const QString &name)
{
    auto *b = root->findChild<QAbstractButton *>(name);
    QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestObjectDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void referencesShowAndOpenPrograms()
    {
        Fixture f;
        f.add(u"Licht"_qs, u"Licht"_qs);
        f.add(u"Abend"_qs, u"Makro"_qs, { u"-x:=1"_qs, u"-\x1CLicht einschalten"_qs });
        f.add(u"Nacht"_qs, u"Makro"_qs, { u"-Licht:=aus // Licht"_qs, u"-\"Licht\""_qs });
        QStringList opened;
        ReferencesDialog dlg(f.context(), { u"Licht"_qs }, ReferencesDialog::Mode::ShowOnly,
            [&](const QString &obj, int line) {
                opened << obj + QLatin1Char(':') + QString::number(line);
                f.p.ObjList.find(obj)->AnwList[line] = u"-x:=2"_qs; // edited away
            });
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), u"Objektbezüge"_qs);
        QCOMPARE(dlg.headLine()->text(), u"Licht wird in folgenden Makros verwendet:"_qs);
        QCOMPARE(items(dlg.list()),
            QStringList(
                { u"Abend  :  Licht einschalten"_qs, u"Nacht  :  Licht:=aus // Licht"_qs }));
        QVERIFY(!dlg.deleteAnyway()->isVisible());
        QVERIFY(testsupport::screenshot(dlg, u"objdlg_references"_qs));

        // A double click opens the program at the line and searches again.
        QListWidget *list = dlg.list();
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QTest::mouseDClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(opened, QStringList({ u"Nacht:0"_qs }));
        QCOMPARE(items(dlg.list()), QStringList({ u"Abend  :  Licht einschalten"_qs }));
        QCOMPARE(dlg.count(), 1);

        ReferencesDialog unused(f.context(), { u"Abend"_qs }, ReferencesDialog::Mode::ShowOnly);
        QCOMPARE(unused.headLine()->text(), u"Abend wird in keinem Makro verwendet"_qs);
        QCOMPARE(unused.list()->count(), 0);

        // The free function shows the same window modally.
        onModal<ReferencesDialog>([](ReferencesDialog *d) {
            QCOMPARE(d->list()->count(), 1);
            click(d, u"close"_qs);
        });
        ShowObjectReferences(f.context(), u"Licht"_qs);
    }

    void deleteNeedsExplicitConsent()
    {
        Fixture f;
        f.add(u"Licht"_qs, u"Licht"_qs);
        f.add(u"Frei"_qs, u"Licht"_qs);
        f.add(u"Abend"_qs, u"Makro"_qs, { u"-Licht:=an"_qs });
        const QString before = DumpProject(f.p);

        // Unused: no window, the delete may go on.
        QVERIFY(ConfirmObjectDelete(f.context(), u"Frei"_qs));

        onModal<ReferencesDialog>([](ReferencesDialog *d) {
            QCOMPARE(d->windowTitle(),
                u"Das Objekt wird verwendet und kann daher nicht gelöscht werden"_qs);
            QVERIFY(!d->headLine()->isVisible());
            QVERIFY(testsupport::screenshot(*d, u"objdlg_references_delete"_qs));
            click(d, u"close"_qs);
        });
        QVERIFY(!ConfirmObjectDelete(f.context(), u"Licht"_qs));

        onModal<ReferencesDialog>([](ReferencesDialog *d) {
            QCOMPARE(d->deleteAnyway()->text(), u"Löschen obwohl Bezüge vorhanden sind"_qs);
            click(d, u"deleteAnyway"_qs);
            QCOMPARE(d->count(), -1);
        });
        QVERIFY(ConfirmObjectDelete(f.context(), u"Licht"_qs));

        onModal<ReferencesDialog>([](ReferencesDialog *d) {
            QCOMPARE(
                d->windowTitle(), u"Das Modul wird verwendet und kann nicht gelöscht werden"_qs);
            QCOMPARE(items(d->list()), QStringList({ u"Abend  :  Licht:=an"_qs }));
            click(d, u"close"_qs);
        });
        QVERIFY(!ConfirmModuleDelete(f.context(), { u"Frei"_qs, u"Licht"_qs }));

        // Asking never changes the project.
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
        QVERIFY(f.prompter.texts().isEmpty());
    }
};

QTEST_MAIN(TestObjectDialogs)
#include "test_object_dialogs.moc"
