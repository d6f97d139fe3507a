// The module selection on real widgets: every shipped module type added by hand, saved,
// loaded again and compiled by the real DYCompile; asking for names; deleting a module that
// programs use; reset marks; every change one undo step.

#include "core/files/definition_files.h"
#include "core/files/project_diff.h"
#include "core/files/project_dump.h"
#include "core/files/project_file_storage.h"
#include "core/files/project_writer.h"
#include "core/hardware/module_builder.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/state_strings.h"
#include "modal_support.h"
#include "test_support.h"
#include "ui/editor/references_dialog.h"
#include "ui/hardware/module_selection_window.h"

#include <QApplication>
#include <QFrame>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// The families are separated by semicolons with a trailing one; the same string feeds the
// catalogue read and every project set up here, so both see the same families.
const QString families = QStringLiteral("FHZ;HM;ELDAT;");

using testsupport::whenUp;

// The prompter is attached before resetProject, so any message raised while the kinds are built
// reaches the test's prompter; the project is cleared first, and the kind lists, built from the
// kinds, come after Kinds.build.
void setUp(ProjectDocument &doc, Prompter &prompter)
{
    DocumentAccess::writable(doc).setPrompter(&prompter);
    doc.resetProject([&prompter](Project &p) {
        p.ClearProject();
        p.EinstData.ProgramDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);
        p.EinstData.HardwareFamilies = families;
        p.Kinds.build(families, &prompter);
        BuildKindLists(p);
        p.EnsureClockObject();
    });
}

// A missing button fails the test with its name as the message, but QVERIFY2 only returns from
// this helper, so the caller keeps running.
void click(QWidget &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The match needs the type followed by " - ", so a type whose name is the start of a longer one
// cannot pick the longer row; when nothing matches it returns -1, and setCurrentRow(-1) then
// clears the selection.
int rowOfType(QListWidget *list, const QString &typ)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(typ + QStringLiteral(" - ")))
            return i;
    return -1;
}

} // namespace

// The catalogue is read once in initTestCase and every test function shares it read-only.
class TestModuleSelection : public QObject
{
    Q_OBJECT

    ModuleCatalogue m_catalogue;

private Q_SLOTS:
    void initTestCase()
    {
        // Expected message texts are German, so the locale is pinned before anything is read.
        testsupport::pinGermanLocale();
        ScriptedPrompter prompter;
        ReadCatalogueFiles(m_catalogue, QStringLiteral(DOMOVIA_PROGRAM_DIR), families, prompter);
        // Reading the catalogue must raise no message at all; any text that appears is joined into
        // the failure message.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        QVERIFY(m_catalogue.count() >= 60);
    }
    // The HomeMatic warning is asked only once per program run; the flag is reset before each test
    // so every test starts by seeing it again.
    void init() { ModuleSelectionWindow::resetManualHomeMaticWarning(); }

    // Each type of the catalogue once, named as proposed: the project keeps them through a
    // save and a load, and the compiler takes it.
    void everyTypeAddedSavedReloadedCompiled()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Every question is answered Yes, so the HomeMatic warning and each display offer are
        // accepted without scripting.
        ScriptedPrompter prompter(Prompter::Answer::Yes);
        ProjectDocument doc;
        FileProjectStorage storage;
        doc.setStorage(&storage);
        setUp(doc, prompter);
        QStringList proposals;
        ModuleSelectionWindow::Actions actions;
        // Each proposed name is accepted unchanged, so module names follow the window's proposals.
        actions.askName = [&proposals](const QString &proposal) -> std::optional<QString> {
            proposals << proposal;
            return proposal;
        };
        ModuleSelectionWindow window(doc, m_catalogue, prompter, actions);
        window.show();
        auto *list = window.findChild<QListWidget *>(QStringLiteral("catalogueList"));
        // The list holds exactly one row per catalogue type, so walking the rows adds every type
        // once.
        QCOMPARE(list->count(), int(m_catalogue.count()));
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentRow(i);
            click(window, "addButton");
        }
        const Project &p = doc.project();
        QCOMPARE(p.ModulList.count(), m_catalogue.count());
        // Each add is exactly one undo step, which lets a single undo at the end remove only the
        // last module.
        QCOMPARE(doc.undoStack().count(), int(m_catalogue.count()));
        // The only messages are the questions: the HomeMatic warning once and the offers of
        // display objects.
        for (const ScriptedPrompter::Message &m : prompter.messages())
            QVERIFY2(m.kind == Prompter::Kind::Question, qPrintable(m.text));
        // Only one copy of the warning appears, although many HomeMatic types are added, because
        // of the once-per-run flag.
        QVERIFY(prompter.texts().count(QStringLiteral(
                    "Die manuelle Modulauswahl ist nur sinnvoll für spezielle Fälle zum "
                    "Einpflegen von Modulen die noch nicht angelernt wurden. Sie müssen dann "
                    "später nach Anlernen des Moduls manuell eine Adresse eingeben.\nIm "
                    "Normalfall erfolgt das Anlegen von Modulen über die Importfunktion. Wollen "
                    "Sie trotzdem fortfahren?"))
            == 1);
        int channels = 0;
        // For every module: its name equals its key in the list; types that get channels have
        // exactly CntDev of them; each channel is linked both ways to its object and back to its
        // module; and channel and object share the ordinal number.
        for (const auto &e : p.ModulList) {
            const TModuleRec *type = m_catalogue.find(e.rec->ModTyp);
            QVERIFY2(type, qPrintable(e.rec->ModTyp));
            QCOMPARE(e.rec->Name, e.key);
            if (GetsChannels(type->ModID))
                QCOMPARE(e.rec->DeviceList.size(), qsizetype(type->CntDev));
            channels += int(e.rec->DeviceList.size());
            for (const TDevice *d : e.rec->DeviceList) {
                QVERIFY(d->ObjP && d->ObjP->DeviceP == d && d->ModulP == e.rec.get());
                QCOMPARE(d->OrdNo, d->ObjP->OrdNo);
            }
        }
        // Every channel of every module appears in the project's device list, and together they
        // exceed 150.
        QCOMPARE(p.DevList.count(), qsizetype(channels));
        QVERIFY(channels > 150);

        const QString file = dir.filePath(QStringLiteral("Module.SPG"));
        QVERIFY(doc.saveAs(file));
        // The reloaded document gets its own prompter so that any message raised by loading fails
        // the test on its own.
        ProjectDocument reloaded;
        reloaded.setStorage(&storage);
        ScriptedPrompter quiet;
        setUp(reloaded, quiet);
        QVERIFY(reloaded.open(file));
        QVERIFY2(quiet.texts().isEmpty(), qPrintable(quiet.texts().join(u'\n')));
        // Record by record and field by field; the file keeps its own order of the objects, and
        // the writer derives the largest value of state objects from their states.
        for (const auto &e : p.ObjList)
            if (e.rec->ObjArt == QLatin1Char('U'))
                e.rec->maxVal = StateCount(e.rec->TypInfo);
        // The file has no place for a module's designation and address kind (both come from
        // the catalogue).
        QStringList differences = DiffProjects(p, reloaded.project());
        // Only module lines about the designation or the address kind are dropped; any other
        // difference fails the test.
        differences.removeIf([](const QString &line) {
            return line.startsWith(QStringLiteral("Modul "))
                && (line.contains(QStringLiteral(": Bezeichnung: "))
                    || line.contains(QStringLiteral(": Adresstyp: ")));
        });
        // At most the first 40 differences are printed so the failure message stays readable.
        QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 40).join(u'\n')));
        // The reloaded project, not the one in memory, is handed to DYCompile, which must exit
        // with 0.
        QCOMPARE(testsupport::compileWithDYCompile(reloaded.project(), dir.path()), 0);

        // The last one added goes with one undo.
        doc.undoStack().undo();
        QCOMPARE(p.ModulList.count(), m_catalogue.count() - 1);
    }

    void namesAreAskedAndChecked()
    {
        ScriptedPrompter prompter;
        ProjectDocument doc;
        setUp(doc, prompter);
        QList<std::optional<QString>> answers;
        QStringList proposals;
        ModuleSelectionWindow::Actions actions;
        // Answers are taken from the front of the queue; an empty queue gives nullopt, which
        // cancels the add.
        actions.askName = [&](const QString &proposal) -> std::optional<QString> {
            proposals << proposal;
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
        ModuleSelectionWindow window(doc, m_catalogue, prompter, actions);
        auto *list = window.findChild<QListWidget *>(QStringLiteral("catalogueList"));
        // The first catalogue type with SysID 2000 and a single channel.
        const TModuleRec *fs20 = nullptr;
        for (const TModuleRec &m : m_catalogue)
            if (m.SysID == 2000 && m.CntDev == 1 && !fs20)
                fs20 = &m;
        QVERIFY(fs20);
        list->setCurrentRow(rowOfType(list, fs20->ModulTyp));

        answers = { fs20->ModulName + QStringLiteral("   ") };
        click(window, "addButton");
        QVERIFY(doc.project().ModulList.contains(fs20->ModulName)); // trailing blanks dropped
        // Traced: the name is taken, so the window proposes name+"1"; the empty answer is refused
        // and proposed again as empty; the duplicate is refused and proposed again as itself; then
        // nullopt cancels, so the project keeps one module.
        answers = { QString(), fs20->ModulName, std::nullopt };
        click(window, "addButton");
        QCOMPARE(prompter.texts(),
            QStringList({ QStringLiteral("Kein Name eingegeben"),
                QStringLiteral("Dieser Eintrag existiert schon") }));
        QCOMPARE(proposals,
            QStringList({ fs20->ModulName, fs20->ModulName + u'1', QString(), fs20->ModulName }));
        QCOMPARE(doc.project().ModulList.count(), 1);

        // HomeMatic types by hand: asked once per program run, "Nein" ends.
        prompter.clear();
        // The first catalogue type with SysID 6000, which this test adds by hand.
        const TModuleRec *hm = nullptr;
        for (const TModuleRec &m : m_catalogue)
            if (m.SysID == 6000 && !hm)
                hm = &m;
        list->setCurrentRow(rowOfType(list, hm->ModulTyp));
        // Answering No to the warning ends the add before any name is asked, leaving one question
        // message.
        prompter.queueAnswer(Prompter::Answer::No);
        click(window, "addButton");
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.messages().first().kind, Prompter::Kind::Question);
        answers = { QStringLiteral("Taster Flur") };
        // The second add asks no warning again, so the message count stays 1, and the answered
        // name is used.
        click(window, "addButton");
        QCOMPARE(prompter.messages().size(), 1);
        QVERIFY(doc.project().ModulList.contains(QStringLiteral("Taster Flur")));

        // With no row selected, the add only reports that nothing is chosen.
        list->setCurrentRow(-1);
        prompter.clear();
        click(window, "addButton");
        QCOMPARE(prompter.texts(), QStringList { QStringLiteral("Kein Eintrag ausgewählt") });
    }

    // A module whose channel object a program uses goes only after the references window was
    // left with "Löschen obwohl Bezüge vorhanden sind" and the question answered with Yes.
    void deletingAUsedModule()
    {
        ScriptedPrompter prompter;
        ProjectDocument doc;
        setUp(doc, prompter);
        ModuleSelectionWindow::Actions actions;
        // Every name asked is answered "Licht", so the module and its channel object both carry
        // that name.
        actions.askName = [](const QString &) { return std::optional(QStringLiteral("Licht")); };
        ModuleSelectionWindow window(doc, m_catalogue, prompter, actions);
        window.show();
        auto *list = window.findChild<QListWidget *>(QStringLiteral("catalogueList"));
        const TModuleRec *single = nullptr;
        for (const TModuleRec &m : m_catalogue)
            if (m.SysID == 2000 && m.CntDev == 1 && !single)
                single = &m;
        list->setCurrentRow(rowOfType(list, single->ModulTyp));
        click(window, "addButton");
        Project &p = DocumentAccess::writable(doc);
        QVERIFY(p.ObjList.contains(QStringLiteral("Licht")));
        // A macro whose instruction assigns to Licht, which makes the module's channel object used
        // by a program.
        TPSObj *macro = p.CreateObject(QStringLiteral("Abends"), true, false);
        macro->ObjArt = QLatin1Char('M');
        macro->AnwList = { QStringLiteral("-Licht:=an") };
        QVERIFY(window.selectModule(QStringLiteral("Licht")));
        // Snapshot taken before each delete attempt; every refused delete must leave the project
        // identical to it.
        const QString dump = DumpProject(p);

        bool shown = false;
        // The handler runs once the modal references dialog is up; rejecting it must end the
        // delete without any question.
        whenUp<ReferencesDialog>([&shown](ReferencesDialog *d) {
            shown = true;
            QCOMPARE(d->windowTitle(),
                QStringLiteral("Das Modul wird verwendet und kann nicht gelöscht werden"));
            d->reject();
        });
        prompter.clear();
        click(window, "deleteButton");
        QVERIFY(shown);
        QVERIFY(prompter.texts().isEmpty());
        QCOMPARE(DumpProject(p), dump);

        whenUp<ReferencesDialog>([](ReferencesDialog *d) { d->deleteAnyway()->click(); });
        // Deleting anyway still asks for confirmation; answering No leaves the project unchanged.
        prompter.queueAnswer(Prompter::Answer::No);
        click(window, "deleteButton");
        QCOMPARE(prompter.texts(),
            QStringList { QStringLiteral("Soll das Modul wirklich gelöscht werden?") });
        QCOMPARE(DumpProject(p), dump);

        whenUp<ReferencesDialog>([](ReferencesDialog *d) { d->deleteAnyway()->click(); });
        prompter.queueAnswer(Prompter::Answer::Yes);
        click(window, "deleteButton");
        QVERIFY(!p.ModulList.contains(QStringLiteral("Licht")));
        QVERIFY(!p.ObjList.contains(QStringLiteral("Licht")));
        // One undo restores module, channel object and references exactly as in the snapshot.
        doc.undoStack().undo();
        QCOMPARE(DumpProject(p), dump);

        prompter.clear();
        prompter.queueAnswer(Prompter::Answer::Yes);
        click(window, "deleteAllButton");
        QCOMPARE(prompter.texts(),
            QStringList {
                QStringLiteral("Es sollen alle Module gelöscht werden, wollen Sie fortfahren?") });
        QCOMPARE(p.ModulList.count(), 0);
        prompter.clear();
        // A delete with no module left only reports that nothing is selected; the single undo
        // after it restores the snapshot.
        click(window, "deleteButton");
        QCOMPARE(prompter.texts(), QStringList { QStringLiteral("Kein Eintrag ausgewählt") });
        doc.undoStack().undo();
        QCOMPARE(DumpProject(p), dump);
    }

    // "Alle Module reseten" makes the next import complete every channel again: the marks
    // show in yellow and go with one undo.
    void resetMarks()
    {
        ScriptedPrompter prompter(Prompter::Answer::Yes);
        ProjectDocument doc;
        setUp(doc, prompter);
        ModuleSelectionWindow::Actions actions;
        actions.askName = [](const QString &p) { return std::optional(p); };
        ModuleSelectionWindow window(doc, m_catalogue, prompter, actions);
        window.show();
        auto *list = window.findChild<QListWidget *>(QStringLiteral("catalogueList"));
        // The first SysID 6000 type with several channels that also gets its channels, so the
        // reset has more than one mark to clear.
        const TModuleRec *multi = nullptr;
        for (const TModuleRec &m : m_catalogue)
            if (m.SysID == 6000 && m.CntDev > 1 && GetsChannels(m.ModID) && !multi)
                multi = &m;
        list->setCurrentRow(rowOfType(list, multi->ModulTyp));
        click(window, "addButton");
        TPSModul *module = doc.project().ModulList.at(0);
        // Every channel object is marked as edited so the reset has marks to clear and the undo
        // has marks to restore.
        for (TDevice *d : module->DeviceList)
            d->ObjP->EditChanged = true;
        QVERIFY(window.selectModule(module->Name));
        auto *description = window.findChild<QFrame *>(QStringLiteral("moduleDescription"));
        QVERIFY(description->palette().color(QPalette::Window) != QColor(Qt::yellow));

        // The reset clears every edit mark, sets Reseted and colours the description yellow in one
        // step.
        click(window, "resetAllButton");
        QVERIFY(module->Reseted);
        for (TDevice *d : module->DeviceList)
            QVERIFY(!d->ObjP->EditChanged);
        QCOMPARE(description->palette().color(QPalette::Window), QColor(Qt::yellow));
        // Undo brings back Reseted false, every edit mark and the previous colour.
        doc.undoStack().undo();
        QVERIFY(!module->Reseted);
        for (TDevice *d : module->DeviceList)
            QVERIFY(d->ObjP->EditChanged);
        QVERIFY(description->palette().color(QPalette::Window) != QColor(Qt::yellow));

        window.toggleResetMark();
        QVERIFY(module->Reseted);
        window.toggleResetMark();
        QVERIFY(!module->Reseted);
        // Three steps: the add and the two toggles; the reset undone above no longer counts once a
        // new step is pushed after it.
        QCOMPARE(doc.undoStack().count(), 3);
    }
};

QTEST_MAIN(TestModuleSelection)
#include "test_module_selection.moc"
