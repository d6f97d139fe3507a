// domovia-gallery PROJECT OUTDIR: opens every window of the workstation on a real project and
// writes one PNG of each into OUTDIR, so that windows can be looked at without clicking
// through the program. It runs on its own settings in a temporary folder and never touches
// the user's.

#include "app/domovia_application.h"
#include "core/hardware/module_builder.h"
#include "core/language/macro_edit_list.h"
#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/object_references.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/recorded_edit.h"
#include "core/workflow/compile_workflow.h"
#include "ui/editor/central_editor_window.h"
#include "ui/editor/condition_dialog.h"
#include "ui/editor/copy_objects_dialog.h"
#include "ui/editor/designated_objects_dialog.h"
#include "ui/editor/email_statement_dialog.h"
#include "ui/editor/file_statement_dialog.h"
#include "ui/editor/heating_profiles_dialog.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/macro_select_dialog.h"
#include "ui/editor/macro_times_dialog.h"
#include "ui/editor/modal_statement_dialogs.h"
#include "ui/editor/new_object_dialog.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/editor/object_action_dialog.h"
#include "ui/editor/object_palette.h"
#include "ui/editor/presence_simulation_dialog.h"
#include "ui/editor/references_dialog.h"
#include "ui/editor/sun_settings_dialog.h"
#include "ui/editor/time_grid.h"
#include "ui/editor/type_definition_dialog.h"
#include "ui/editor/wait_statement_dialog.h"
#include "ui/hardware/device_dialogs.h"
#include "ui/hardware/module_selection_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/message_display_dialog.h"
#include "ui/shell/msg_list_window.h"
#include "ui/shell/probe_run_window.h"
#include "ui/shell/project_file_dialog.h"
#include "ui/shell/wait_window.h"
#include "ui/widgets/eingabe_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// One stream on stderr is shared by every message of the gallery.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Collects the pictures in the output folder together with one index line each, and remembers
// whether any step failed. main's exit code comes from failed().
class Gallery
{
public:
    explicit Gallery(const QString &outDir)
        : m_out(outDir)
    {
    }

    /// One picture "<window class>-<what>.png" and its line in the index: file, caption,
    /// what it shows.
    bool shoot(QWidget &w, const QString &what, const QString &shows = QString())
    {
        // Showing, raising and processing events lets the window lay itself out and paint before
        // it is checked and grabbed.
        w.show();
        w.raise();
        QCoreApplication::processEvents();
        // A window that did not become visible or has no width counts as a failure and gets
        // neither a file nor an index line.
        if (!w.isVisible() || w.width() <= 0) {
            err() << "Fenster lässt sich nicht öffnen: " << w.metaObject()->className() << " "
                  << what << Qt::endl;
            m_failed = true;
            return false;
        }
        // A menu is shown under the class of the window it belongs to.
        const QWidget *owner
            = qobject_cast<QMenu *>(&w) && w.parentWidget() ? w.parentWidget()->window() : &w;
        // A menu is named after the window holding it. Every run of characters other than letters,
        // digits, underscore and hyphen becomes one underscore, for example "Objekt A/B" becomes
        // "Objekt_A_B".
        QString name
            = QString::fromLatin1(owner->metaObject()->className()) + QLatin1Char('-') + what;
        name.replace(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}_-]+")), QStringLiteral("_"));
        const QString file = name + QStringLiteral(".png");
        if (!w.grab().save(m_out.filePath(file))) {
            err() << "Bild kann nicht geschrieben werden: " << m_out.filePath(file) << Qt::endl;
            m_failed = true;
            return false;
        }
        // For a menu, the caption is its title without mnemonic ampersands, and for other widgets
        // it is the window title.
        QString caption = w.windowTitle();
        if (auto *menu = qobject_cast<QMenu *>(&w))
            caption = menu->title().remove(QLatin1Char('&'));
        // The index line is file, caption and description separated by tabs. When shows is empty,
        // what is used as the description.
        QString line = file + QLatin1Char('\t') + caption + QLatin1Char('\t')
            + (shows.isEmpty() ? what : shows);
        // Texts of several lines are joined by BEL in statements.
        line.replace(QChar(7), QChar(0xB6));
        // Each written picture's path goes to stdout, one per line.
        m_index << line;
        QTextStream(stdout) << m_out.filePath(file) << Qt::endl;
        return true;
    }
    void fail(const QString &message)
    {
        err() << message << Qt::endl;
        m_failed = true;
    }
    bool failed() const { return m_failed; }
    /// index.txt, written whole beside the pictures.
    bool writeIndex()
    {
        // QSaveFile writes to a temporary file and replaces index.txt only on commit, so a failed
        // run leaves no half-written index.
        QSaveFile f(m_out.filePath(QStringLiteral("index.txt")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        // Every line, including the last, ends in a newline, and an empty index gives a file
        // holding a single newline.
        f.write((m_index.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return f.commit();
    }

private:
    QDir m_out;
    QStringList m_index;
    bool m_failed = false;
};

// The macro editor on the object with the longest program it can open whole, and every
// statement dialog on a line of that program where there is one.
void shootEditors(Gallery &gallery, const Project &project, Prompter &prompter)
{
    // Looks for the object with the most shown lines among those without range sections. Because
    // the comparison is strict, the first object wins a tie, and the start value -1 lets even an
    // object with an empty program be chosen.
    TPSObj *longest = nullptr;
    qsizetype longestMenu = -1;
    for (const auto &entry : project.ObjList) {
        TPSObj *o = entry.rec.get();
        if (HasRangeSections(o->AnwList))
            continue;
        const qsizetype menu = SplitWholeProgram(o->AnwList).shown.size();
        if (menu > longestMenu) {
            longest = o;
            longestMenu = menu;
        }
    }
    // This happens when the project has no objects or every object has range sections.
    if (!longest) {
        err() << "Kein Objekt für den Makro-Editor" << Qt::endl;
        return;
    }
    const EditorContext ctx { project, prompter, nullptr };
    ModalStatementDialogs dialogs(ctx);
    // The editor works on a copy, so the project's object is not changed by preparing it.
    TPSObj edited = *longest;
    MacroEditorDialog editor(ctx, dialogs);
    editor.prepareWholeProgram(edited);
    gallery.shoot(editor, longest->ObjNam, QStringLiteral("Programm von ") + longest->ObjNam);
    // The second picture shows the same program with the program view switched on.
    editor.findChild<QCheckBox *>(QStringLiteral("programToggle"))->setChecked(true);
    gallery.shoot(editor, longest->ObjNam + QStringLiteral("-Programmansicht"),
        QStringLiteral("Programm von ") + longest->ObjNam + QStringLiteral(" mit Programmansicht"));
    editor.hide();

    // The first line of each kind in the program, or a new statement.
    QString condition;
    QString objectLine;
    // Keeps the first block start and the first object statement whose object exists in the
    // project, and later matches are ignored.
    for (const QString &line : SplitWholeProgram(longest->AnwList).shown) {
        const QString t = line.trimmed();
        if (condition.isEmpty() && IsBlockStart(t))
            condition = t;
        if (objectLine.isEmpty() && ClassifyLine(t) == StatementKind::Object
            && ObjectOfStatement(project, t))
            objectLine = t;
    }
    const TPSObj *target = objectLine.isEmpty() ? nullptr : ObjectOfStatement(project, objectLine);
    // Otherwise the first object that offers something to choose.
    for (const QString &name : MacroEditorObjectNames(project)) {
        if (target)
            break;
        const TPSObj *o = project.ObjList.find(name);
        const ObjectActionForm form
            = o ? ObjectActionFormOf(project, *longest, *o) : ObjectActionForm();
        if (!form.actions.isEmpty() || !form.values.isEmpty())
            target = o;
    }
    // With no target at all, there is no picture of the action dialog.
    if (target) {
        ObjectActionDialog action(
            ctx, *longest, *target, objectLine, ObjectNameOfStatement(objectLine));
        gallery.shoot(action, target->ObjNam, objectLine.isEmpty() ? target->ObjNam : objectLine);
    }
    // The remaining statement dialogs open on fixed texts or empty ones, so they do not depend on
    // the project.
    WaitStatementDialog wait(ctx, QStringLiteral("warte 2 Minuten"));
    gallery.shoot(wait, QStringLiteral("warte"), QStringLiteral("warte 2 Minuten"));
    FileStatementDialog audio(ctx, FileMode::Audio, QString());
    gallery.shoot(audio, QStringLiteral("Audio"));
    FileStatementDialog program(ctx, FileMode::Program, QString());
    gallery.shoot(program, QStringLiteral("Programm"));
    MacroSelectDialog call(ctx, MacroSelectMode::Call, QString(), longest->ObjNam);
    gallery.shoot(call, QStringLiteral("Makro_aufrufen"));
    EMailStatementDialog mail(ctx,
        BuildSendMail(QStringLiteral("haus@example.org"),
            { QStringLiteral("Die Haustür ist offen"), QStringLiteral("Bitte prüfen") }));
    gallery.shoot(mail, QStringLiteral("e-mail"));
    // Without a block start in the program, the condition dialog opens on a fixed condition line.
    const QString condLine = condition.isEmpty()
        ? QStringLiteral("wenn Uhrzeit groesser Sonnenuntergang dann")
        : condition;
    ConditionDialog cond(ctx, condLine, [] { return QString(); });
    gallery.shoot(cond, QStringLiteral("Bedingung"), condLine);
}

// The object definition on each page for the first object of every kind present.
void shootObjectDefinitions(Gallery &gallery, const Project &project, Prompter &prompter)
{
    const EditorContext ctx { project, prompter, nullptr };
    QStringList kinds;
    // Only the first object of each ObjTyp is shown, in the list's order.
    for (const auto &entry : project.ObjList) {
        const TPSObj &o = *entry.rec;
        if (kinds.contains(o.ObjTyp))
            continue;
        kinds << o.ObjTyp;
        TObjDefF def(ctx);
        def.prepare(o);
        auto *pages = def.findChild<QTabWidget *>(QStringLiteral("pages"));
        // A missing page widget ends the whole function, not only the current kind.
        if (!pages) {
            gallery.fail(QStringLiteral("Objekt bearbeiten ohne Seiten"));
            return;
        }
        // One picture is taken per tab, named after the object and the tab text without
        // ampersands.
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            const QString page = pages->tabText(i).remove(QLatin1Char('&'));
            gallery.shoot(def, o.ObjNam + QLatin1Char('-') + page,
                QStringLiteral("Seite %1, Objekt %2 (%3)").arg(page, o.ObjNam, o.ObjTyp));
        }
    }
}

// The dialogs around objects: new object, references of the first object something uses,
// copy, type definitions, special objects.
void shootObjectDialogs(Gallery &gallery, TMainF &main, Prompter &prompter)
{
    ProjectDocument &doc = main.document();
    const EditorContext ctx { doc.project(), prompter, nullptr };
    NewObjectDialog created(doc, prompter);
    gallery.shoot(created, QStringLiteral("neu"), QStringLiteral("Neues Objekt"));
    for (const auto &entry : doc.project().ObjList) {
        const QString name = entry.rec->ObjNam;
        // Only the first object that something refers to is shown, and the break ends the loop
        // after it.
        if (FindReferences(doc.project(), name).isEmpty())
            continue;
        ReferencesDialog refs(ctx, { name }, ReferencesDialog::Mode::ConfirmObjectDelete);
        gallery.shoot(
            refs, name, QStringLiteral("Bezüge von ") + name + QStringLiteral(" vor dem Löschen"));
        break;
    }
    CopyObjectsDialog copy(doc, prompter);
    gallery.shoot(copy, QStringLiteral("kopieren"));
    EingabeTextAsker asker(prompter, nullptr);
    TypeDefinitionDialog types(
        doc.project(), prompter, asker, [](const QString &) { return QString(); });
    gallery.shoot(types, QStringLiteral("Typen"));
    DesignatedObjectsDialog special(doc);
    gallery.shoot(special, QStringLiteral("spezielle_Objekte"));
    // The palette is opened on the first view, or on an empty name when the project has none.
    const QString view
        = doc.project().ViewList.count() > 0 ? doc.project().ViewList.at(0)->Name : QString();
    MacroTimesDialog macroTimes(doc, prompter);
    // The first cell is selected only when the grid has rows.
    if (macroTimes.grid()->rowCount() > 0)
        macroTimes.grid()->setCurrentCell(0, 0);
    gallery.shoot(macroTimes, QStringLiteral("Ausführungszeiten"));
    TSelectObjF palette(doc, view);
    gallery.shoot(palette, QStringLiteral("Palette"),
        QStringLiteral("Objekte, die in der Ansicht ") + view + QStringLiteral(" fehlen"));
}

// The presence simulation, once as it opens and once with the device list of its first row
// open, the heating profiles, and the sun settings with their preview.
void shootTimeDialogs(Gallery &gallery, TMainF &main, Prompter &prompter)
{
    ProjectDocument &doc = main.document();
    PresenceSimulationDialog presence(doc, prompter);
    gallery.shoot(presence, QStringLiteral("Tabelle"));
    // Cell 3 of row 0 is opened for editing before the second picture is taken.
    presence.grid()->editCell(0, 3);
    gallery.shoot(
        presence, QStringLiteral("Geräteliste"), QStringLiteral("Geräte der ersten Zeile"));
    HeatingProfilesDialog heating(doc);
    gallery.shoot(heating, QStringLiteral("Profile"));
    SunSettingsDialog sun(doc, prompter);
    // The dialog is widened to at least 900 by 480 so the preview fits.
    sun.resize(sun.sizeHint().expandedTo(QSize(900, 480)));
    gallery.shoot(sun, QStringLiteral("Sonnenzeiten"),
        QStringLiteral("Einstellungen zu Sonnenzeiten mit Vorschau"));
}

// Every page of the central editor, with the first object and the first view selected.
// A day of the house run on the virtual clock, with one input in the evening. The compile
// writes beside the project, so it works on a name in a folder of its own.
void shootProbeRun(Gallery &gallery, TMainF &main)
{
    // The document's file name points into the temporary folder while the probe run compiles, and
    // it is set back to original on both ways out.
    QTemporaryDir work;
    ProjectDocument &doc = main.document();
    const Project &project = main.project();
    const QString original = project.FileName;
    doc.setFileName(work.filePath(QFileInfo(original).fileName()));
    // The probe run is opened through the main window's menu action, as a user would.
    main.findChild<QAction *>(QStringLiteral("ProbelaufMM"))->trigger();
    ProbeRunWindow *w = main.probeRun();
    if (!w) {
        gallery.fail(QStringLiteral("Probelauf lässt sich nicht öffnen"));
        doc.setFileName(original);
        return;
    }
    const QDateTime day(QDate(2026, 6, 20), QTime(0, 0));
    // The run covers one day from midnight.
    w->setPeriod(day, day.addDays(1));
    // A light switched on by hand in the evening, when the house has one.
    for (qsizetype i = 0; i < project.ObjList.count(); ++i) {
        if (project.ObjList.keyAt(i).contains(QLatin1String("Licht"))) {
            w->addInput(day.addSecs(19 * 3600), project.ObjList.keyAt(i), QStringLiteral("an"));
            break;
        }
    }
    // A house that does not compile opens the faulty object; the picture then shows the
    // window without a list.
    QTimer closeDefinition;
    // Every 50 ms any modal dialog is rejected. The timer can fire only while something runs an
    // event loop, such as a dialog opened by start(), so start() cannot stay blocked on it.
    QObject::connect(&closeDefinition, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closeDefinition.start(50);
    const bool ran = w->start();
    closeDefinition.stop();
    // The input's moment rather than the first ticks of the clock; the view scrolls once laid out.
    w->show();
    QCoreApplication::processEvents();
    auto *view = w->findChild<QTableView *>(QStringLiteral("ResultView"));
    const QStringList &lines = w->results().lines();
    // Must match day plus 19 hours in the result format. The first result line with this prefix is
    // scrolled to the top.
    const QString evening = QStringLiteral("2026-06-20 19:00:00");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(evening)) {
            view->scrollTo(w->results().index(int(i), 0), QAbstractItemView::PositionAtTop);
            break;
        }
    }
    gallery.shoot(*w, QStringLiteral("Tageslauf"),
        ran ? QStringLiteral("Probelauf eines Tages")
            : QStringLiteral("Probelauf eines Hauses, das sich nicht übersetzen lässt"));
    w->hide();
    doc.setFileName(original);
}

void shootCentralEditor(Gallery &gallery, TMainF &main)
{
    main.showCentralEditor();
    TEinstellF *editor = main.centralEditor();
    if (!editor) {
        gallery.fail(QStringLiteral("Das Fenster Einstellungen lässt sich nicht öffnen"));
        return;
    }
    // A fixed size keeps the pictures of every page the same.
    editor->resize(820, 560);
    QTabWidget *pages = editor->pages();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QString page = pages->tabText(i);
        page.remove(QLatin1Char('&'));
        gallery.shoot(*editor, page, QStringLiteral("Seite ") + page);
    }
    editor->hide();
}

// The module selection with the catalogue and the project's modules, the first of each chosen.
void shootModuleSelection(Gallery &gallery, TMainF &main)
{
    main.showModuleSelection();
    ModuleSelectionWindow *window = main.moduleSelection();
    if (!window) {
        gallery.fail(QStringLiteral("Die Modulauswahl lässt sich nicht öffnen"));
        return;
    }
    gallery.shoot(*window, QStringLiteral("Modulauswahl"));
    window->hide();
}

// One device dialog of every kind, on a module of the project or, where the project has none
// of that type, on one added to the gallery's copy.
void shootDeviceDialogs(Gallery &gallery, TMainF &main, Prompter &prompter)
{
    // The modules added for the pictures go again with the edit.
    RecordedEdit edit(main.document());
    Project &project = edit.project();
    const ModuleCatalogue &catalogue = main.catalogue();
    const QStringList types = { QStringLiteral("HM-LC-Sw4-DR"), QStringLiteral("HM-CC-TC"),
        QStringLiteral("FS20AS4"), QStringLiteral("FS20RSU"), QStringLiteral("FS20S4"),
        QStringLiteral("KS300-2"), QStringLiteral("HMS100TF"), QStringLiteral("HM-RC-4"),
        QStringLiteral("HM-WDS10-TH-O"), QStringLiteral("HM-OU-LED16"),
        QStringLiteral("HM-Sec-MDIR"), QStringLiteral("HM-Sec-SFA-SM"),
        QStringLiteral("HM-WDS100-C6-O"), QStringLiteral("HMW-LC-Sw2-DR"),
        QStringLiteral("HMW-IO-4-FM"), QStringLiteral("HMW-IO-12-Sw14-DR") };
    // The first module of each type in the project is used. If there is none and the catalogue
    // knows the type, a module is added under a proposed name. An unknown type with no module is
    // recorded as a failure and the loop goes on.
    for (const QString &typ : types) {
        TPSModul *module = nullptr;
        for (const auto &e : project.ModulList)
            if (e.rec->ModTyp == typ) {
                module = e.rec.get();
                break;
            }
        const TModuleRec *type = catalogue.find(typ);
        if (!module && type) {
            QString error;
            const QString name = ProposeModuleName(project, *type, &error);
            module = AddModuleOfType(project, catalogue, typ, name, prompter);
        }
        if (!module) {
            gallery.fail(QStringLiteral("Modul kann nicht angelegt werden: ") + typ);
            continue;
        }
        // The dialog gets the edited project, and the main window's document is set as well.
        DeviceDialogContext context { project, catalogue, prompter, &main };
        context.document = &main.document();
        std::unique_ptr<QDialog> dialog = CreateModuleDialog(context, *module);
        if (!dialog) {
            gallery.fail(QStringLiteral("Kein Gerätedialog für ") + typ);
            continue;
        }
        gallery.shoot(*dialog, typ, module->Name + QStringLiteral(" (") + typ + QLatin1Char(')'));
        dialog->hide();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display, the offscreen platform is used so the windows can still be grabbed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DomoviaApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        err() << "Aufruf: domovia-gallery PROJEKT.SPG AUSGABEORDNER" << Qt::endl;
        return 2;
    }
    // The absolute path is compared later with the loaded project's file name.
    const QString project = QFileInfo(args[1]).absoluteFilePath();
    if (!QFileInfo::exists(project)) {
        err() << "Projektdatei nicht gefunden: " << project << Qt::endl;
        return 1;
    }
    if (!QDir().mkpath(args[2])) {
        err() << "Ausgabeordner kann nicht angelegt werden: " << args[2] << Qt::endl;
        return 2;
    }

    // QSettings in user and system scope, XDG config and the D-Bus session bus are all pointed
    // into the temporary folder or at a path that does not exist, so the run neither reads nor
    // writes the user's settings. Everything before DomoviaApplication is only checked after it
    // has been created.
    QTemporaryDir settings;
    if (!settings.isValid()) {
        err() << "Kein temporärer Ordner für die Einstellungen" << Qt::endl;
        return 2;
    }
    QSettings::setPath(
        QSettings::NativeFormat, QSettings::UserScope, settings.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
        settings.filePath(QStringLiteral("machine")));
    qputenv("XDG_CONFIG_HOME", settings.filePath(QStringLiteral("config")).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");

    Gallery gallery(args[2]);
    // Every question asked during the run gets the answer No. The texts asked are kept and printed
    // when the project fails to load.
    ScriptedPrompter prompter(Prompter::Answer::No);

    TMainF main(&prompter);
    main.setProgramDir(QCoreApplication::applicationDirPath());
    main.resize(1000, 700);
    // A false result is only logged. Whether the project loaded is judged by its file name below.
    if (!main.startUp({ project }))
        err() << "Der Start des Hauptfensters lief schon" << Qt::endl;
    if (QFileInfo(main.project().FileName).absoluteFilePath() != project) {
        err() << "Projekt kann nicht geladen werden: " << project;
        for (const QString &text : prompter.texts())
            err() << "\n  " << text;
        err() << Qt::endl;
        return 1;
    }
    gallery.shoot(main, main.project().displayName());
    // Only the menu bar's direct child menus are shown, each popped up at the lower left of the
    // menu bar.
    const auto menus = main.menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    for (QMenu *menu : menus) {
        QString name = menu->title();
        name.remove(QLatin1Char('&'));
        // The menu bar's own overflow menu has no title.
        if (menu->actions().isEmpty() || name.isEmpty())
            continue;
        menu->popup(main.mapToGlobal(QPoint(0, main.menuBar()->height())));
        gallery.shoot(*menu, QStringLiteral("Menü_") + name, QStringLiteral("Menü ") + name);
        menu->hide();
    }

    MessageDisplayDialog display(&main);
    display.showMessage(
        QStringLiteral("Projekt %1 geladen").arg(main.project().displayName()), true, 0);
    gallery.shoot(display, QStringLiteral("Meldung"));
    display.hide();

    main.errorLog().AddProgramMessage(QStringLiteral("Projekt %1 mit %2 Objekten geladen")
                                          .arg(main.project().displayName())
                                          .arg(main.project().ObjList.count()));
    TEinstData::Geometry geometry;
    TMsgListF list(main.errorLog(), geometry);
    list.ShowList();
    gallery.shoot(list, QStringLiteral("Meldungen"));
    list.hide();

    WaitWindow wait;
    wait.start(QStringLiteral("Bitte warten..."));
    gallery.shoot(wait, QStringLiteral("Bitte_warten"));
    wait.finish();

    TEingabeF text(prompter);
    text.InpArt = 10;
    text.InpAnz = 30;
    text.InpBez = QStringLiteral("Projektname");
    text.InpStr = main.project().displayName();
    gallery.shoot(text, QStringLiteral("Text"));
    text.hide();

    TEingabeF choice(prompter);
    choice.InpArt = 90;
    choice.InpBez = QStringLiteral("Objekt wählen");
    // The choice list holds at most the first 40 object keys.
    for (qsizetype i = 0; i < main.project().ObjList.count() && i < 40; ++i)
        choice.Entries.append(main.project().ObjList.keyAt(i));
    gallery.shoot(choice, QStringLiteral("Liste"));
    choice.hide();

    // The file dialogs have the main window as parent and are only hidden after their pictures are
    // taken.
    QFileDialog *open = CreateOpenProjectDialog(main.project(), &main);
    gallery.shoot(*open, QStringLiteral("Öffnen"));
    open->hide();
    QFileDialog *saveAs = CreateSaveProjectAsDialog(main.project(), &main);
    gallery.shoot(*saveAs, QStringLiteral("Speichern_unter"));
    saveAs->hide();

    // Nothing of the gallery's run is saved: the project stays as it was on disk.
    main.hide();
    shootEditors(gallery, main.project(), prompter);
    shootCentralEditor(gallery, main);
    shootModuleSelection(gallery, main);
    shootObjectDefinitions(gallery, main.project(), prompter);
    shootObjectDialogs(gallery, main, prompter);
    shootTimeDialogs(gallery, main, prompter);
    shootDeviceDialogs(gallery, main, prompter);
    // The probe run comes last because it changes the document's file name for the time it runs.
    shootProbeRun(gallery, main);
    if (!gallery.writeIndex())
        gallery.fail(QStringLiteral("index.txt kann nicht geschrieben werden"));
    // Exit code 1 when any picture, dialog or the index failed, otherwise 0.
    return gallery.failed() ? 1 : 0;
}
