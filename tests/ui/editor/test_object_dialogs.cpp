// The dialogs around objects on real widgets: references, new object, special objects, type
// definitions and copies. Each one changes the project in one undo step on OK and not at all
// on Cancel.

#include "core/files/global_definitions.h"
#include "core/files/project_dump.h"
#include "core/model/kind_tables.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/text_asker.h"
#include "test_support.h"
#include "ui/editor/copy_objects_dialog.h"
#include "ui/editor/designated_objects_dialog.h"
#include "ui/editor/new_object_dialog.h"
#include "ui/editor/references_dialog.h"
#include "ui/editor/type_definition_dialog.h"
#include "ui/widgets/ext_inp_edt_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

struct Fixture
{
    ProjectDocument doc;
    ScriptedPrompter prompter;
    Project &p = DocumentAccess::writable(doc);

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

// Answers the input window's questions from a queue; records what was asked.
class ScriptedAsker : public TextAsker
{
public:
    QStringList answers; // "<cancel>" stands for Cancel
    QStringList asked;
    std::optional<QString> askText(
        const QString &caption, const QString &label, int maxLength, const QString &) override
    {
        asked << caption + QLatin1Char('|') + label + QLatin1Char('|') + QString::number(maxLength);
        const QString a = answers.isEmpty() ? QStringLiteral("<cancel>") : answers.takeFirst();
        if (a == QLatin1String("<cancel>"))
            return std::nullopt;
        return a;
    }
};

void selectRow(QListWidget *list, int row)
{
    list->setCurrentRow(row);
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

    void newObjectChecksAndCreatesOneStep()
    {
        Fixture f;
        f.add(u"Flur_Licht"_qs, u"Licht"_qs);
        f.doc.markSaved();
        const QString before = DumpProject(f.p);
        NewObjectDialog dlg(f.doc, f.prompter, u"Erdgeschoss"_qs, false);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), u"Neues Objekt anlegen"_qs);
        QCOMPARE(dlg.nameField()->maxcnt, 32);
        QComboBox *kinds = dlg.kindBox();
        QCOMPARE(kinds->currentIndex(), -1);
        QCOMPARE(kinds->itemText(0), f.p.TypDefList.keyAt(0));
        QCOMPARE(kinds->itemText(kinds->count() - 1), u"Makro"_qs);
        QCOMPARE(kinds->count(), f.p.TypDefList.count() + 4);

        // Every refusal keeps the window open and the project as it was.
        click(&dlg, u"ok"_qs);
        dlg.nameField()->setText(u"Flur Licht"_qs);
        click(&dlg, u"ok"_qs);
        kinds->setCurrentIndex(kinds->findText(u"Licht"_qs));
        click(&dlg, u"ok"_qs);
        QCOMPARE(f.prompter.texts(),
            QStringList({ u"Kein Name eingegeben"_qs, u"Es muss ein Typ ausgewählt werden"_qs,
                u"Es gibt schon ein Objekt mit diesem Namen: Flur_Licht"_qs,
                u"Es gibt schon ein Objekt mit diesem Namen"_qs }));
        QVERIFY(dlg.isVisible());
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());

        dlg.nameField()->setText(u"Wohnzimmer Licht"_qs);
        QVERIFY(testsupport::screenshot(dlg, u"objdlg_new_object"_qs));
        click(&dlg, u"ok"_qs);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.createdName(), u"Wohnzimmer_Licht"_qs);
        const TPSObj *obj = f.p.ObjList.find(u"Wohnzimmer_Licht"_qs);
        QVERIFY(obj);
        QCOMPARE(obj->ObjDescr, u"Wohnzimmer Licht"_qs);
        QCOMPARE(obj->ObjTyp, u"Licht"_qs);
        QCOMPARE(obj->Plan.size(), 1);
        QCOMPARE(obj->Plan[0].Name, u"Erdgeschoss"_qs);
        QVERIFY(obj->Plan[0].Width > 65 + 40); // the name's width in a 10-point font, plus 65
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), u"Neues Objekt anlegen"_qs);
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
    }

    void newObjectCancelAndFreeFunction()
    {
        Fixture f;
        f.add(u"Flur"_qs, u"Licht"_qs);
        for (bool changed : { false, true }) {
            if (changed)
                f.doc.markChanged();
            const QString before = DumpProject(f.p);
            onModal<NewObjectDialog>([](NewObjectDialog *d) {
                d->nameField()->setText(u"Neu"_qs);
                d->kindBox()->setCurrentIndex(0);
                click(d, u"cancel"_qs);
            });
            QCOMPARE(NewObject(f.doc, f.prompter), QString());
            QCOMPARE(DumpProject(f.p), before);
            QCOMPARE(f.doc.isChanged(), changed);
            QCOMPARE(f.doc.undoStack().count(), 0);
        }

        onModal<NewObjectDialog>([](NewObjectDialog *d) {
            d->nameField()->setText(u"init"_qs);
            d->descriptionField()->setText(u"Start"_qs);
            click(d, u"ok"_qs);
        });
        QCOMPARE(NewObject(f.doc, f.prompter, QString(), true), u"*INIT"_qs);
        QCOMPARE(f.p.ObjList.find(u"*INIT"_qs)->ObjTyp, u"Makro"_qs);
        QVERIFY(f.p.ObjList.find(u"*INIT"_qs)->Plan.isEmpty());
    }

    void specialObjectsStoreChoicesInOneStep()
    {
        Fixture f;
        f.add(u"Fehler"_qs, u"Zeichen"_qs)->ObjArt = QLatin1Char('S');
        f.add(u"Batterie"_qs, u"Zeichen"_qs)->ObjArt = QLatin1Char('S');
        f.add(u"Heizen"_qs, u"Schalter"_qs);
        f.add(u"Level"_qs, u"Zahl"_qs);
        f.p.ProjectData.LowBatMacro = u"Batterie"_qs;
        f.p.ProjectData.ComErrMacro = u"Weg"_qs; // no longer offered, still kept
        f.doc.markSaved();
        const QString before = DumpProject(f.p);

        DesignatedObjectsDialog dlg(f.doc);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), u"Spezielle Objekte"_qs);
        QComboBox *sabotage = dlg.box(SpecialObject::Sabotage);
        QCOMPARE(sabotage->count(), 3);
        QCOMPARE(sabotage->currentText(), QString());
        QCOMPARE(dlg.box(SpecialObject::LowBattery)->currentText(), u"Batterie"_qs);
        QCOMPARE(dlg.box(SpecialObject::ConnectionError)->currentText(), u"Weg"_qs);
        QCOMPARE(dlg.box(SpecialObject::MainSwitchHeating)->itemText(1), u"Heizen"_qs);
        QCOMPARE(dlg.box(SpecialObject::HistoryLevel)->itemText(1), u"Level"_qs);
        QVERIFY(testsupport::screenshot(dlg, u"objdlg_special_objects"_qs));

        sabotage->setCurrentIndex(sabotage->findText(u"Fehler"_qs));
        dlg.box(SpecialObject::LowBattery)->setCurrentIndex(0);
        dlg.box(SpecialObject::MainSwitchHeating)->setCurrentIndex(1);
        click(&dlg, u"ok"_qs);
        QCOMPARE(f.p.ProjectData.SabotageMacro, u"Fehler"_qs);
        QCOMPARE(f.p.ProjectData.LowBatMacro, QString());
        QCOMPARE(f.p.ProjectData.ComErrMacro, u"Weg"_qs);
        QCOMPARE(f.p.ProjectData.MainSwitchHeating, u"Heizen"_qs);
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), u"Spezielle Objekte festlegen"_qs);
        QVERIFY(f.doc.isChanged());
        const QString after = DumpProject(f.p);
        QVERIFY(after != before);
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
        f.doc.undoStack().redo();
        QCOMPARE(DumpProject(f.p), after);

        // OK without a change and Cancel after one leave everything as it was.
        onModal<DesignatedObjectsDialog>([](DesignatedObjectsDialog *d) { click(d, u"ok"_qs); });
        QVERIFY(!EditSpecialObjects(f.doc));
        onModal<DesignatedObjectsDialog>([](DesignatedObjectsDialog *d) {
            d->box(SpecialObject::Sabotage)->setCurrentIndex(0);
            click(d, u"cancel"_qs);
        });
        QVERIFY(!EditSpecialObjects(f.doc));
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(DumpProject(f.p), after);
    }

    void typeDefinitionsEditUserKinds()
    {
        Fixture f;
        ScriptedAsker asker;
        QStringList pictures { u"RUP_LED1"_qs, u"RUP_LED2"_qs, u"RUP_LED3"_qs };
        TypeDefinitionDialog dlg(f.p, f.prompter, asker,
            [&](const QString &) { return pictures.isEmpty() ? QString() : pictures.takeFirst(); });
        dlg.show();
        QCOMPARE(dlg.windowTitle(), u"Typendefinition"_qs);
        const QStringList shown = items(dlg.kindList());
        QVERIFY(shown.contains(u"Licht - reserviert"_qs));
        QVERIFY(shown.contains(u"Zahl - reserviert"_qs));
        QCOMPARE(shown.count(u"Dimmer - reserviert"_qs), 1);
        QCOMPARE(dlg.kindList()->currentRow(), 0);
        QStringList sorted = shown;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(shown, sorted);

        // A built-in kind shows its states and cannot be changed.
        QVERIFY(dlg.selectKind(u"Rolllade"_qs));
        QCOMPARE(items(dlg.stateList()),
            QStringList({ u"oben"_qs, u"viertel"_qs, u"halb"_qs, u"dreiviertel"_qs, u"unten"_qs }));
        QVERIFY(!dlg.findChild<QPushButton *>(u"newState"_qs)->isVisible());
        QVERIFY(!dlg.findChild<QPushButton *>(u"deleteKind"_qs)->isEnabled());

        // New kinds: empty answers do nothing, taken and reserved names are refused.
        asker.answers
            = QStringList { u"<cancel>"_qs, u"  "_qs, u"zahl"_qs, u"licht"_qs, u"Ampel"_qs };
        for (int i = 0; i < 5; ++i)
            click(&dlg, u"newKind"_qs);
        QCOMPARE(asker.asked.first(), u"Neuer Typ|Bezeichnung|64"_qs);
        QCOMPARE(f.prompter.texts(),
            QStringList({ u"Dieser Typ existiert schon oder ist reserviert"_qs,
                u"Dieser Typ existiert schon oder ist reserviert"_qs }));
        QCOMPARE(dlg.kindList()->currentItem()->text(), u"Ampel"_qs);
        QVERIFY(dlg.findChild<QPushButton *>(u"newState"_qs)->isVisible());

        f.prompter.clear();
        click(&dlg, u"deleteState"_qs); // no state chosen
        click(&dlg, u"picture"_qs);
        QCOMPARE(f.prompter.texts(),
            QStringList({ u"Kein Eintrag ausgewählt"_qs, u"Kein Eintrag ausgewählt"_qs }));

        asker.answers = QStringList { u"rot"_qs, u"gelb"_qs, u"gruen"_qs };
        asker.asked.clear();
        for (int i = 0; i < 3; ++i) {
            click(&dlg, u"newState"_qs);
            click(&dlg, u"picture"_qs);
        }
        QCOMPARE(asker.asked.first(), u"Neuer Zustand:|Bezeichnung|32"_qs);
        QCOMPARE(dlg.kinds().at(0).typInfo(), u"Ampel;1Z:rot;2Z:gelb;3Z:gruen"_qs);
        QCOMPARE(dlg.kinds().at(0).typInfoB(), u"Ampel;1B:RUP_LED1;2B:RUP_LED2;3B:RUP_LED3"_qs);

        selectRow(dlg.stateList(), 2);
        click(&dlg, u"stateUp"_qs);
        QCOMPARE(dlg.kinds().at(0).typInfo(), u"Ampel;1Z:rot;2Z:gruen;3Z:gelb"_qs);
        QCOMPARE(dlg.kinds().at(0).typInfoB(), u"Ampel;1B:RUP_LED1;2B:RUP_LED3;3B:RUP_LED2"_qs);
        QCOMPARE(dlg.stateList()->currentRow(), 1);
        click(&dlg, u"stateUp"_qs);
        click(&dlg, u"stateUp"_qs); // already first: stays
        QCOMPARE(items(dlg.stateList()), QStringList({ u"gruen"_qs, u"rot"_qs, u"gelb"_qs }));
        click(&dlg, u"removePicture"_qs);
        QCOMPARE(dlg.kinds().at(0).typInfoB(), u"Ampel;2B:RUP_LED1;3B:RUP_LED2"_qs);

        // A picture file shows its path; a library picture does not.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"gelb.png"_qs);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QVERIFY(image.save(file));
        pictures = QStringList { u"P"_qs + file };
        selectRow(dlg.stateList(), 2);
        click(&dlg, u"picture"_qs);
        QCOMPARE(dlg.picturePath()->text(), file);
        QVERIFY(!dlg.picture()->pixmap().isNull());
        selectRow(dlg.stateList(), 1);
        QCOMPARE(dlg.picturePath()->text(), QString());
        QVERIFY(testsupport::screenshot(dlg, u"objdlg_type_definition"_qs));

        click(&dlg, u"deleteState"_qs);
        QCOMPARE(dlg.kinds().at(0).typInfo(), u"Ampel;1Z:gruen;2Z:gelb"_qs);
        click(&dlg, u"deleteKind"_qs);
        QVERIFY(dlg.kinds().isEmpty());
        QVERIFY(!items(dlg.kindList()).contains(u"Ampel"_qs));
    }

    void typeDefinitionsDeletedKindMayComeBack()
    {
        Fixture f;
        SetUserKinds(f.p, { { u"Tor"_qs, { u"zu"_qs }, { QString() } } });
        ScriptedAsker asker;
        TypeDefinitionDialog dlg(f.p, f.prompter, asker, {});
        dlg.show();
        QVERIFY(dlg.selectKind(u"Tor"_qs));
        QCOMPARE(items(dlg.stateList()), QStringList({ u"zu"_qs }));
        asker.answers = QStringList { u"tor"_qs, u"TOR"_qs };
        click(&dlg, u"newKind"_qs); // still there
        QCOMPARE(f.prompter.texts(),
            QStringList({ u"Dieser Typ existiert schon oder ist reserviert"_qs }));
        click(&dlg, u"deleteKind"_qs);
        click(&dlg, u"newKind"_qs);
        QCOMPARE(dlg.kinds().size(), 1);
        QCOMPARE(dlg.kinds().at(0).typInfo(), u"TOR"_qs);
        QCOMPARE(f.prompter.texts().size(), 1);
    }

    // The user kinds are stored in the project file and in the global definitions file: OK
    // is one undo step that marks the project changed; Abbrechen changes nothing.
    void typeDefinitionsAreAnUndoableProjectChange()
    {
        Fixture f;
        f.add(u"Flur"_qs, u"Licht"_qs);
        const QList<UserKind> kinds { { u"Ampel"_qs, { u"rot"_qs }, { u"RUP_LED1"_qs } },
            { u"Tor"_qs, { u"zu"_qs, u"auf"_qs }, { QString(), QString() } } };
        SetUserKinds(f.p, kinds);
        QTemporaryDir dir;
        const QString gld = dir.filePath(u"DomoviaNX.GLD"_qs);
        {
            onModal<TypeDefinitionDialog>([](TypeDefinitionDialog *d) {
                QVERIFY(d->selectKind(u"Ampel"_qs));
                click(d, u"deleteKind"_qs);
                click(d, u"cancel"_qs);
            });
            QVERIFY(!EditTypeDefinitions(f.doc, f.prompter, nullptr, gld));
            QVERIFY(!QFile::exists(gld));
            QVERIFY(f.p.TypDefList.contains(u"Ampel"_qs));
            QVERIFY(!f.doc.isChanged());
            QCOMPARE(f.doc.undoStack().count(), 0);

            onModal<TypeDefinitionDialog>([](TypeDefinitionDialog *d) {
                QVERIFY(d->selectKind(u"Ampel"_qs));
                click(d, u"deleteKind"_qs);
                click(d, u"ok"_qs);
            });
            QVERIFY(EditTypeDefinitions(f.doc, f.prompter, nullptr, gld));
            QVERIFY(!f.p.TypDefList.contains(u"Ampel"_qs));
            QVERIFY(!f.p.TypDefBList.contains(u"Ampel"_qs));
            QVERIFY(f.doc.isChanged());
            QCOMPARE(f.doc.undoStack().count(), 1);

            Project fresh;
            fresh.Kinds.build(kDefaultHardwareFamilies, nullptr);
            BuildKindLists(fresh);
            QVERIFY(ReadGlobalDefinitions(fresh, gld));
            QCOMPARE(UserKinds(fresh).size(), 1);
            QCOMPARE(fresh.TypDefList.find(u"Tor"_qs)->s, u"Tor;1Z:zu;2Z:auf"_qs);
            QVERIFY(!fresh.TypDefList.contains(u"Ampel"_qs));

            f.doc.undoStack().undo();
            QVERIFY(f.p.TypDefList.contains(u"Ampel"_qs));
            QCOMPARE(f.p.TypDefBList.find(u"Ampel"_qs)->s, kinds.at(0).typInfoB());
            QVERIFY(!f.doc.isChanged());
            f.doc.undoStack().redo();
            QVERIFY(!f.p.TypDefList.contains(u"Ampel"_qs));
        }
        QVERIFY(f.prompter.texts().isEmpty());
    }

    void copyDialogCopiesInOneStep()
    {
        Fixture f;
        f.add(u"Licht_EG"_qs, u"Licht"_qs);
        f.add(u"Licht_OG"_qs, u"Licht"_qs);
        f.add(u"An_EG"_qs, u"Makro"_qs, { u"-Licht_EG:=an"_qs, u"-Aus_EG:=1"_qs });
        f.add(u"Aus_EG"_qs, u"Makro"_qs, { u"-Licht_EG:=aus"_qs });
        f.doc.markSaved();
        const QString before = DumpProject(f.p);

        CopyObjectsDialog dlg(f.doc, f.prompter, u"An_EG"_qs);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), u"Objekte/Makros kopieren"_qs);
        QCOMPARE(dlg.sourceList()->selectedItems().size(), 1);
        QVERIFY(dlg.newNameField()->isEnabled());
        dlg.variableField()->setText(u"EG"_qs);
        dlg.replacementField()->setText(u"OG"_qs);
        QCOMPARE(dlg.newNameField()->placeholderText(), u"An_OG"_qs);
        dlg.sourceList()
            ->item(dlg.sourceList()->row(
                dlg.sourceList()->findItems(u"Aus_EG"_qs, Qt::MatchExactly)[0]))
            ->setSelected(true);
        QVERIFY(!dlg.newNameField()->isEnabled()); // two sources: the names follow the rule
        dlg.alsoInPrograms()->setChecked(true);
        QVERIFY(testsupport::screenshot(dlg, u"objdlg_copy"_qs));

        // Into existing objects: An_OG does not exist, so nothing happens.
        dlg.intoExisting()->setChecked(true);
        click(&dlg, u"start"_qs);
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.prompter.texts(), QStringList({ u"Das Objekt An_OG existiert nicht"_qs }));
        QCOMPARE(DumpProject(f.p), before);

        dlg.newObjects()->setChecked(true);
        click(&dlg, u"start"_qs);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(f.p.ObjList.find(u"An_OG"_qs)->AnwList,
            QStringList({ u"-Licht_OG:=an"_qs, u"-Aus_OG:=1"_qs }));
        QCOMPARE(f.p.ObjList.find(u"Aus_OG"_qs)->AnwList, QStringList({ u"-Licht_OG:=aus"_qs }));
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), u"Objekte kopieren"_qs);
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());

        // Cancel, also after choosing, changes nothing.
        f.doc.markChanged();
        onModal<CopyObjectsDialog>([](CopyObjectsDialog *d) {
            d->sourceList()->item(0)->setSelected(true);
            d->newNameField()->setText(u"Kopie"_qs);
            click(d, u"cancel"_qs);
        });
        QVERIFY(!CopyObjects(f.doc, f.prompter));
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(f.doc.isChanged());
        QCOMPARE(f.doc.undoStack().count(), 1);

        onModal<CopyObjectsDialog>([](CopyObjectsDialog *d) {
            d->newNameField()->setText(u"Flur Licht"_qs);
            click(d, u"start"_qs);
        });
        QVERIFY(CopyObjects(f.doc, f.prompter, u"Licht_EG"_qs));
        QCOMPARE(f.p.ObjList.find(u"Flur Licht"_qs)->ObjNam, u"Flur_Licht"_qs);
    }
};

QTEST_MAIN(TestObjectDialogs)
#include "test_object_dialogs.moc"
