/*
 * The application's main window: it builds the menus and toolbar, runs a one-time start-up
 * sequence on the first timer tick, and then runs a periodic tick that shows the newest log line
 * and writes timed backups. All project state goes through m_doc, which supplies the project, its
 * settings, saving and loading, and the undo stack that the edit menu follows. The central editor,
 * module selection, probe run and message list windows are created on first use, kept, and shown
 * again later. Compiling and running go through a RunWorkflow that reports back through the
 * RunWindows adapter. The communication library, its event text and the central connection are
 * also created only when first needed. Closing asks about unsaved changes, writes the settings
 * only if start-up has run, and then ends the companion programs.
 */
#include "ui/shell/main_window.h"

#include "core/model/locale_format.h"
#include "core/model/wait_ms.h"

#include "core/files/definition_files.h"
#include "core/files/global_definitions.h"
#include "core/files/settings_store.h"
#include "core/hardware/central_connection.h"
#include "core/hardware/com_library.h"
#include "core/hardware/hm_import.h"
#include "core/hardware/program_registry.h"
#include "core/hardware/service_control.h"
#include "core/language/macro_edit_list.h"
#include "core/model/kind_tables.h"
#include "core/model/product.h"
#include "core/model/recorded_edit.h"
#include "ui/editor/central_editor_window.h"
#include "ui/editor/copy_objects_dialog.h"
#include "ui/editor/designated_objects_dialog.h"
#include "ui/editor/heating_profiles_dialog.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/macro_times_dialog.h"
#include "ui/editor/modal_statement_dialogs.h"
#include "ui/editor/new_object_dialog.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/editor/presence_simulation_dialog.h"
#include "ui/editor/references_dialog.h"
#include "ui/editor/sun_settings_dialog.h"
#include "ui/editor/type_definition_dialog.h"
#include "ui/hardware/device_dialogs.h"
#include "ui/hardware/module_selection_window.h"
#include "ui/shell/message_display_dialog.h"
#include "ui/shell/msg_list_window.h"
#include "ui/shell/probe_run_window.h"
#include "ui/shell/project_file_dialog.h"
#include "ui/shell/workstation_compile_ui_window.h"
#include "ui/widgets/eingabe_dialog.h"
#include "ui/widgets/message_box_prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// The first timeout runs the start-up sequence. onTimer tells that tick apart from later ones only
// by the timer's interval, so this value must differ from kPeriodicTickMs.
constexpr int kFirstTickMs = 200;
// After start-up the timer repeats at this period. Autosave is checked only on these ticks, so a
// backup can be due for up to this long before it is written.
constexpr int kPeriodicTickMs = 5000;

// A project whose display name equals this counts as unsaved in isNewProject, so saving it asks
// for a file name first.
const QString kNewName = QStringLiteral("NEU");

} // namespace

// The windows' part in running: the message display, the run and stop commands, the
// "aktiv" panel and the status line.
class TMainF::RunWindows : public RunUi
{
public:
    // This keeps a reference to the window and must not outlive it. run() creates it together with
    // the RunWorkflow that calls it.
    explicit RunWindows(TMainF &window)
        : m_w(window)
    {
    }
    // Compilation counts as successful when compileProject returns a non-empty code file name.
    bool compile(CompileMode mode) override { return !m_w.compileProject(mode).isEmpty(); }
    void showMessage(const QString &text, bool okButton, int ticks) override
    {
        m_w.m_display->showMessage(text, okButton, ticks);
    }
    // Only the active flag is passed on; the text argument is dropped.
    void engineStateChanged(bool active, const QString &) override
    {
        m_w.engineStateChanged(active);
    }
    // Calls must come in pairs. The status saved on true is put back on false, and each override
    // cursor set here must be restored once.
    void setBusy(bool busy) override
    {
        if (busy) {
            m_status = m_w.statusText();
            m_w.setStatus(QStringLiteral("Bitte warten"));
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QGuiApplication::restoreOverrideCursor();
            m_w.setStatus(m_status);
        }
        // Both the build-and-run toolbar button and its menu entry are blocked while busy, so the
        // workflow cannot be started a second time from inside itself.
        m_w.m_wizardBtn->setEnabled(!busy);
        m_w.m_wizardMp->setEnabled(!busy);
    }

private:
    TMainF &m_w;
    // The status text that was shown before the busy state began.
    QString m_status;
};

// If no prompter is passed, the window creates a message-box prompter and owns it. All prompts
// then reach the user through the document's prompter.
TMainF::TMainF(Prompter *prompter, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainF"));
    setWindowTitle(kProductTitle);
    if (!prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
        prompter = m_ownPrompter.get();
    }
    m_doc.setStorage(&m_storage);
    m_doc.setPrompter(prompter);

    // Defaults until the settings are read.
    TEinstData &e = m_doc.settings();
    e.LocalHost = true;
    e.ExecEInCent = true;
    e.ProjectPassword.clear();
    e.HeatProfiles.clear();
    e.ProgramDir = QCoreApplication::applicationDirPath();
    // Start of the first autosave interval. periodicTick measures minutes from this point.
    m_lastBackup = QDateTime::currentDateTime();

    // The kind tables wait for the start-up sequence: they follow the families the settings name.
    // Left behind by an interrupted update.
    QDir(QDir(e.ProgramDir).filePath(QStringLiteral("_updatetemp"))).removeRecursively();

    // Each replaceable helper has an owned default and a raw pointer that is actually used. The
    // setters below switch the pointer and fall back to the owned object when given null.
    m_settings = std::make_unique<SettingsStore>();
    m_ownChooser = std::make_unique<ProjectFileDialogs>(this);
    m_chooser = m_ownChooser.get();
    m_ownAsker = std::make_unique<EingabeTextAsker>(*prompter, this);
    m_asker = m_ownAsker.get();
    m_ownRegistry = std::make_unique<ProgramRegistry>();
    m_registry = m_ownRegistry.get();
    m_display = new MessageDisplayDialog(this, this);

    // This creates m_toolBar, m_runMenu and the stored buttons, so it must run before the status
    // widgets and the disabling below use them.
    buildActions();

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    m_nameLabel->setMinimumWidth(120);
    m_statusPanel = new QLabel(this);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel1"));
    m_enginePanel = new QLabel(QStringLiteral("aktiv"), this);
    m_enginePanel->setObjectName(QStringLiteral("EnginePanel"));
    m_enginePanel->hide();
    // The name label sits on the left, the status panel takes the remaining width, and the "aktiv"
    // panel stays at the right, hidden until engineStateChanged reports a running engine.
    statusBar()->addWidget(m_nameLabel);
    statusBar()->addWidget(m_statusPanel, 1);
    statusBar()->addPermanentWidget(m_enginePanel);

    // Nothing runs before the start-up sequence has read the settings.
    m_toolBar->setEnabled(false);
    m_runMenu->setEnabled(false);
    showName();
    resize(560, 110);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("ATimer"));
    connect(m_timer, &QTimer::timeout, this, &TMainF::onTimer);
    // Start-up runs only once this timeout arrives, which happens after the constructor has
    // returned and the event loop is running.
    m_timer->start(kFirstTickMs);
}

TMainF::~TMainF()
{
    // Its models read the project, which goes with this window's members before the children.
    delete m_moduleSelection;
    // m_dropMouse is set only while dropMouseMessages has its application-wide filter installed.
    // If the window is destroyed during that time, the filter must not be left pointing at it.
    if (m_dropMouse)
        qApp->removeEventFilter(this);
}

// The catalogue files, the update program and the companion programs are all looked up under this
// directory.
void TMainF::setProgramDir(const QString &dir)
{
    m_doc.settings().ProgramDir = dir;
}

// Passing null restores the window's own dialog-based chooser.
void TMainF::setFileChooser(ProjectFileChooser *chooser)
{
    m_chooser = chooser ? chooser : m_ownChooser.get();
}

void TMainF::setTextAsker(TextAsker *asker)
{
    m_asker = asker ? asker : m_ownAsker.get();
}

void TMainF::setProgramRegistry(ProgramRegistry *registry)
{
    m_registry = registry ? registry : m_ownRegistry.get();
}

// The action is returned so that callers can add a shortcut or keep it for enabling later.
QAction *TMainF::addCommand(
    QMenu *menu, const char *name, const QString &caption, void (TMainF::*slot)())
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Needs m_toolBar to exist. Each button widget gets this window as its event filter, so
// eventFilter can suppress its tooltip when hints are switched off.
QAction *TMainF::addToolButton(
    const char *name, const QString &hint, QIcon icon, void (TMainF::*slot)())
{
    QAction *action = m_toolBar->addAction(icon, hint);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, slot);
    m_toolBar->widgetForAction(action)->installEventFilter(this);
    return action;
}

void TMainF::buildActions()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->setObjectName(QStringLiteral("DateiMenu"));
    addCommand(file, "Neu1", QStringLiteral("&Neu..."), &TMainF::newProject);
    addCommand(file, "ffnen1", QStringLiteral("Ö&ffnen..."), &TMainF::openProject);
    addCommand(file, "Speichern1", QStringLiteral("&Speichern"), &TMainF::saveProject)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addCommand(
        file, "Speichernunter1", QStringLiteral("Speichern &unter..."), &TMainF::saveAsCommand);
    addCommand(file, "QuickSaveMp", QStringLiteral("Schne&llsicherung"), &TMainF::quickSave)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    QAction *end = file->addAction(QStringLiteral("B&eenden"));
    end->setObjectName(QStringLiteral("EndApp"));
    // Quitting goes through close(), so closeEvent's question about saving and its settings
    // writing apply here too.
    connect(end, &QAction::triggered, this, &QWidget::close);

    buildEditMenu();

    m_runMenu = menuBar()->addMenu(QStringLiteral("&Ausführung"));
    m_runMenu->setObjectName(QStringLiteral("AusfuehrungMenu"));
    addCommand(m_runMenu, "CompileMM", QStringLiteral("&Compilieren"), &TMainF::compile);
    m_wizardMp = addCommand(
        m_runMenu, "WizardMp", QStringLiteral("C&ompilieren und starten"), &TMainF::buildAndRun);
    addCommand(m_runMenu, "ProbelaufMM", QStringLiteral("&Probelauf..."), &TMainF::showProbeRun);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->setObjectName(QStringLiteral("HilfeMenu"));
    addCommand(help, "MessagesHM", QStringLiteral("&Meldungen"), &TMainF::showMessages);
    addCommand(help, "Info1", QStringLiteral("&Info..."), &TMainF::showInfo);

    m_toolBar = addToolBar(QStringLiteral("Werkzeuge"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    QStyle *s = style();
    addToolButton("NewBtn", QStringLiteral("Neues Projekt erstellen"),
        s->standardIcon(QStyle::SP_FileIcon), &TMainF::newProject);
    addToolButton("OpenTBtn", QStringLiteral("Projekt öffnen"),
        s->standardIcon(QStyle::SP_DialogOpenButton), &TMainF::openProject);
    m_saveBtn = addToolButton("SaveBtn", QStringLiteral("Projekt speichern"),
        s->standardIcon(QStyle::SP_DialogSaveButton), &TMainF::saveProject);
    addToolButton("EinstellBtn", QStringLiteral("Programmierung und Einstellungen"),
        s->standardIcon(QStyle::SP_FileDialogDetailedView), &TMainF::showCentralEditor);
    addToolButton("ModulAuswBtn", QStringLiteral("Modulauswahl"),
        s->standardIcon(QStyle::SP_DriveNetIcon), &TMainF::showModuleSelection);
    m_toolBar->addSeparator();
    m_runBtn = addToolButton("RunTBtn", QStringLiteral("Ausführungscode erstellen"),
        s->standardIcon(QStyle::SP_MediaPlay), &TMainF::compile);
    m_wizardBtn = addToolButton("WizardBt",
        QStringLiteral(
            "Ausführungscode erstellen und zur Zentrale übertragen bzw. im PC-Modus starten"),
        s->standardIcon(QStyle::SP_MediaSeekForward), &TMainF::buildAndRun);
    m_endBtn = addToolButton("EndEEBt", QStringLiteral("Ausführung beenden"),
        s->standardIcon(QStyle::SP_MediaStop), &TMainF::stopEngine);
    // The run and stop buttons swap places: engineStateChanged shows one and hides the other.
    m_endBtn->setVisible(false);
    addToolButton("MsgListBtn", QStringLiteral("Meldungen"),
        s->standardIcon(QStyle::SP_MessageBoxInformation), &TMainF::showMessages);
}

// The undo and redo actions follow the document's undo stack entirely through signals; nothing
// else enables them or sets their text.
void TMainF::buildEditMenu()
{
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    edit->setObjectName(QStringLiteral("BearbeitenMenu"));
    QUndoStack &stack = m_doc.undoStack();
    // Captions name the command that would be undone or redone.
    const auto caption = [](const QString &base, const QString &command) {
        // For example, an undo text "Modul bearbeiten" gives "&Rückgängig: Modul bearbeiten",
        // while an empty text leaves just "&Rückgängig".
        return command.isEmpty() ? base : base + QStringLiteral(": ") + command;
    };
    QAction *undo = edit->addAction(QStringLiteral("&Rückgängig"));
    undo->setObjectName(QStringLiteral("Rueckgaengig1"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // canUndoChanged fires only when the state changes, so the state for a still-empty stack has
    // to be set here.
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, &stack, &QUndoStack::undo);
    connect(&stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, undo, [undo, caption](const QString &text) {
        undo->setText(caption(QStringLiteral("&Rückgängig"), text));
    });
    QAction *redo = edit->addAction(QStringLiteral("&Wiederholen"));
    redo->setObjectName(QStringLiteral("Wiederholen1"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Same as for undo: the starting state must be set by hand.
    redo->setEnabled(false);
    connect(redo, &QAction::triggered, &stack, &QUndoStack::redo);
    connect(&stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::redoTextChanged, redo, [redo, caption](const QString &text) {
        redo->setText(caption(QStringLiteral("&Wiederholen"), text));
    });
    edit->addSeparator();
    addCommand(
        edit, "Einstellungen1", QStringLiteral("&Einstellungen..."), &TMainF::showCentralEditor);
    addCommand(
        edit, "Modulauswahl1", QStringLiteral("&Modulauswahl..."), &TMainF::showModuleSelection);
    addCommand(edit, "ObjektProgramm1", QStringLiteral("&Programm eines Objekts..."),
        &TMainF::editObjectProgram);
    addCommand(edit, "MakroZeiten1", QStringLiteral("Aus&führungszeiten von Makros..."),
        &TMainF::editMacroTimes);
    addCommand(edit, "Anwesenheitssimulation1", QStringLiteral("&Anwesenheitssimulation..."),
        &TMainF::editPresenceSimulation);
    addCommand(
        edit, "Heizprofile1", QStringLiteral("&Heizprofile..."), &TMainF::editHeatingProfiles);
    // The settings store takes the new values when the settings are written next.
    QAction *sun = edit->addAction(QStringLiteral("Sonnen&zeiten..."));
    sun->setObjectName(QStringLiteral("Sonnenzeiten1"));
    connect(sun, &QAction::triggered, this,
        [this] { EditSunSettings(m_doc, project().prompter(), this); });
}

// The editor and its callbacks are built once on the first call. Later calls only place and show
// the same window again.
void TMainF::showCentralEditor()
{
    if (!m_centralEditor) {
        TEinstellF::Actions actions;
        // The callbacks read m_centralEditor when they run, so the dialogs they open use the
        // editor as their parent.
        actions.editObject = [this](TPSObj &obj) {
            const EditorContext context { project(), project().prompter(), m_centralEditor };
            EditObject(m_doc, obj, context);
        };
        // A line of the references window opens that program at the line.
        const OpenProgramAt openProgram = [this](const QString &name, int line) {
            if (TPSObj *obj = project().ObjList.find(name)) {
                TDefStart start;
                start.Page = 1;
                start.Code = 2;
                // A line number below 1 is raised to 1 before it is narrowed to quint16.
                start.GPos = quint16(qMax(1, line));
                const EditorContext context { project(), project().prompter(), m_centralEditor };
                EditObject(m_doc, *obj, context, start);
            }
        };
        actions.newObject
            = [this] { return NewObject(m_doc, project().prompter(), {}, false, m_centralEditor); };
        actions.showReferences = [this, openProgram](TPSObj &obj) {
            ShowObjectReferences(
                { project(), project().prompter(), m_centralEditor }, obj.ObjNam, openProgram);
        };
        actions.confirmDelete = [this, openProgram](TPSObj &obj) {
            return ConfirmObjectDelete(
                { project(), project().prompter(), m_centralEditor }, obj.ObjNam, openProgram);
        };
        actions.copyObjects
            = [this] { CopyObjects(m_doc, project().prompter(), {}, m_centralEditor); };
        actions.typeDefinition
            = [this] { EditTypeDefinitions(m_doc, project().prompter(), m_centralEditor); };
        actions.specialObjects = [this] { EditSpecialObjects(m_doc, m_centralEditor); };
        // showModuleSelection always leaves m_moduleSelection set, so the move below can use it.
        actions.moduleSelection = [this] {
            showModuleSelection();
            // At the editor's place, as the editor's own button asks.
            if (m_centralEditor)
                m_moduleSelection->move(m_centralEditor->pos());
        };
        // The editor is a child of the main window, so it is deleted with it. The Qt::Window flag
        // still makes it a separate top-level window.
        m_centralEditor = new TEinstellF(m_doc, project().prompter(), actions, this);
        m_centralEditor->setWindowFlag(Qt::Window);
    }
    placeBelow(m_centralEditor);
}

// Example: a frame width of 580 with a client width of 560 gives a bevel of 10. If the target y is
// 500, the window is 400 high and the screen bottom is 800, the overflow is 100. With the main
// window at y 50 and the screen top at 0, both move up by min(100, 50) = 50, and the remaining
// overflow is accepted.
void TMainF::placeBelow(QWidget *window)
{
    // Below the main window; the main window moves up first when both would not fit.
    const int bevel = (frameGeometry().width() - geometry().width()) / 2;
    QPoint at = TEinstellF::placementBelow(frameGeometry(), bevel);
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const int overflow = at.y() + window->frameGeometry().height() - area.bottom();
        if (overflow > 0 && y() > area.top()) {
            const int up = qMin(overflow, y() - area.top());
            move(x(), y() - up);
            at.ry() -= up;
        }
    }
    window->move(at);
    window->show();
    window->raise();
    window->activateWindow();
}

// Built once and kept, as the central editor is.
void TMainF::showModuleSelection()
{
    if (!m_moduleSelection) {
        ModuleSelectionWindow::Actions actions;
        // The device dialog works on the live project; OK makes it one undo step, anything
        // else puts everything back.
        actions.editModule = [this](TPSModul &module) {
            RecordedEdit edit(m_doc);
            DeviceDialogContext context { edit.project(), m_catalogue, project().prompter() };
            context.parent = m_moduleSelection;
            context.com = &com();
            context.events = &comEvents();
            context.connection = &centralConnection();
            context.registry = m_registry;
            context.document = &m_doc;
            if (!EditModuleDevices(context, module))
                return false;
            // This runs before commit, so the recorded undo step includes the re-keyed lists.
            edit.project().RekeyLists();
            edit.commit(QStringLiteral("Modul bearbeiten"));
            return true;
        };
        // The wait cursor spans the whole import, and the import is committed as a single undo
        // step.
        actions.importModules = [this](bool importVirtual) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            RecordedEdit edit(m_doc);
            ServiceControl service(project().EinstData.ServiceUnit);
            HmImportOptions options;
            options.importVirtual = importVirtual;
            ImportModules(
                edit.project(), m_catalogue, com(), service, options, project().prompter());
            edit.commit(QStringLiteral("Module importieren"));
            QGuiApplication::restoreOverrideCursor();
        };
        m_moduleSelection
            = new ModuleSelectionWindow(m_doc, m_catalogue, project().prompter(), actions, this);
        m_moduleSelection->setWindowFlag(Qt::Window);
    }
    placeBelow(m_moduleSelection);
}

void TMainF::closeCentralEditor()
{
    if (m_centralEditor)
        m_centralEditor->hide();
}

void TMainF::editMacroTimes()
{
    EditMacroTimes(m_doc, project().prompter(), this);
}

// The chooser returns an index into the sorted names. Cancelling or an index outside the list does
// nothing.
void TMainF::editObjectProgram()
{
    // Objects with value ranges are edited range by range from their device dialog.
    QStringList names;
    for (const auto &entry : project().ObjList)
        if (!HasRangeSections(entry.rec->AnwList))
            names << entry.rec->ObjNam;
    localefmt::sortGerman(names);
    TEingabeF choose(project().prompter(), this);
    choose.InpArt = 90;
    choose.InpBez = QStringLiteral("Programm eines Objekts bearbeiten");
    choose.Entries = names;
    if (choose.exec() != QDialog::Accepted || choose.InpWert < 0 || choose.InpWert >= names.size())
        return;
    // The name is looked up again; if the object is gone, nothing is opened.
    TPSObj *obj = project().ObjList.find(names.at(choose.InpWert));
    if (!obj)
        return;
    const EditorContext context { project(), project().prompter(), this };
    ModalStatementDialogs dialogs(context);
    EditObjectProgram(m_doc, *obj, context, dialogs);
}

void TMainF::editPresenceSimulation()
{
    EditPresenceSimulation(m_doc, project().prompter(), this);
}

void TMainF::editHeatingProfiles()
{
    EditHeatingProfiles(m_doc, this);
}

// The first tick runs start-up; every later tick, at the periodic interval, only runs
// periodicTick.
void TMainF::onTimer()
{
    if (m_timer->interval() == kPeriodicTickMs) {
        periodicTick(QDateTime::currentDateTime());
        return;
    }
    // The start-up sequence may wait in local event loops; no tick may run meanwhile.
    m_timer->stop();
    startUp(m_arguments);
    // The timer is restarted before autoStart, so ticks continue even if the engine start waits in
    // an event loop.
    m_timer->start(kPeriodicTickMs);
    autoStart();
}

// The PC engine starts by itself only when execution is not in the central unit, Autostart is set,
// and no engine is already running.
void TMainF::autoStart()
{
    const TEinstData &e = project().EinstData;
    if (e.ExecEInCent || !e.Autostart || engineActive())
        return;
    run().StartPCEngine(true);
    updateWizardCaption();
}

// This runs once: a second call returns false. The steps go in this order: settings, kinds and
// catalogue, message list, engine check, first-run note or update check, window position, call
// counter, global definitions, project load, clock object, security hook, and finally enabling the
// controls.
bool TMainF::startUp(const QStringList &arguments)
{
    if (m_allStarted)
        return false;
    m_allStarted = true;
    Prompter &prompter = project().prompter();
    TEinstData &e = m_doc.settings();

    setStatus(QStringLiteral("Initialisierung") + QStringLiteral(" - ")
        + QStringLiteral("Bitte warten") + QStringLiteral("..."));

    m_doc.workstationStep([&](Project &p) {
        m_settings->ReadSettings(p);
        p.Kinds.build(e.HardwareFamilies, &prompter);
        BuildKindLists(p);
    });
    setWindowTitle(kProductTitle);
    // The catalogue is emptied before the files are read into it.
    m_catalogue = ModuleCatalogue();
    ReadCatalogueFiles(m_catalogue, e.ProgramDir, e.HardwareFamilies, prompter);

    ensureMessageList();
    checkEngine();

    if (e.FirstRun) {
        prompter.information(QStringLiteral("Hinweise beim ersten Programmstart")
            + QLatin1Char('\n')
            + QStringLiteral("Zur Einrichtung der Hardwarekommunikation lesen Sie bitte in den "
                             "Hilfetexten das Kapitel \"Einstellungen nach der Installation\"")
            + QLatin1Char('\n')
            + QStringLiteral("Mit dem Menüpunkt \"Konfigurieren -> Zentralenverbindung "
                             "einrichten\" können Sie alle Einstellungen zur korrekten "
                             "Verbindung mit der Zentrale vornehmen."));
    } else if (SettingsDayNumber(QDate::currentDate()) - e.LastRunDay >= e.UpdateDays) {
        const QString update = ProgramFile(e.ProgramDir, QStringLiteral("DYNXUpdate"));
        if (QFileInfo(update).isFile())
            QProcess::startDetached(update, {});
    }

    // A negative MainTop means no position is stored. The stored left edge is clamped to at least
    // 0.
    if (e.MainTop >= 0)
        move(qMax(0, e.MainLeft), e.MainTop);
    // The counter goes from 100000 back to 0 instead of growing without limit.
    e.CallCnt = e.CallCnt >= 100000 ? 0 : e.CallCnt + 1;
    if (windowFlags() & Qt::WindowStaysOnTopHint) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        // Changing window flags hides a visible widget in Qt, so it has to be shown again.
        show();
    }

    m_doc.workstationStep([](Project &p) { ReadGlobalDefinitions(p); });
    m_bitMapPath.clear();

    // A project named on the command line takes the place of the last one.
    const QString file = arguments.isEmpty() ? e.LoadFile : arguments.first();
    // A name made only of blanks loads nothing.
    if (!file.trimmed().isEmpty())
        loadProject(file);

    m_doc.workstationStep([](Project &p) {
        // A project with no objects gets the clock object.
        if (p.ObjList.isEmpty())
            p.EnsureClockObject();
        p.ProjectData.AnzSA = false;
        p.ProjectData.AnzSU = false;
    });

    // An optional hook that runs after the project is loaded.
    if (m_securityStep)
        m_securityStep(m_doc);
    setStatus(QString());
    m_toolBar->setEnabled(true);
    m_runMenu->setEnabled(true);
    m_runBtn->setEnabled(true);
    // This runs after the run button is enabled, so a failed password step during loading can
    // disable it again.
    applyMenuState();
    showName();
    return true;
}

void TMainF::ensureMessageList()
{
    // Built after the settings are read: it takes its place from the stored geometry.
    if (!m_msgList)
        m_msgList = new TMsgListF(m_log, m_doc.settings().MsgListGeometry, this);
}

// A blank address means the engine runs on this computer.
QString TMainF::engineHost() const
{
    const QString ip = project().EinstData.IPExecE.trimmed();
    return ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip;
}

// Created on first use and parented to the window. comEvents and centralConnection build on it.
ComLibrary &TMainF::com()
{
    if (!m_com)
        m_com = new ComLibrary(this);
    return *m_com;
}

CentralConnection &TMainF::centralConnection()
{
    if (!m_central)
        m_central = std::make_unique<CentralConnection>(com(), comEvents(), project().EinstData);
    return *m_central;
}

ComEventText &TMainF::comEvents()
{
    if (!m_comEvents)
        m_comEvents = new ComEventText(com(), this);
    return *m_comEvents;
}

void TMainF::checkEngine()
{
    run().CheckRunningEngine();
    updateWizardCaption();
}

// The workflow and its UI adapter are created together on first use. At start-up, checkEngine
// normally makes that first call.
RunWorkflow &TMainF::run()
{
    if (!m_run) {
        m_runUi = std::make_unique<RunWindows>(*this);
        m_run = std::make_unique<RunWorkflow>(m_doc, m_log, *m_runUi, com(), *m_registry);
    }
    return *m_run;
}

void TMainF::buildAndRun()
{
    ensureMessageList();
    run().BuildAndRun();
    // Mouse clicks queued while the run was busy are discarded, so they do not trigger commands
    // afterwards.
    dropMouseMessages();
    updateWizardCaption();
}

void TMainF::stopEngine()
{
    run().StopEngine();
    dropMouseMessages();
    updateWizardCaption();
}

// A running engine swaps the build-and-run button for the stop button and shows the "aktiv" panel.
void TMainF::engineStateChanged(bool active)
{
    m_wizardBtn->setVisible(!active);
    m_endBtn->setVisible(active);
    m_enginePanel->setVisible(active);
    updateWizardCaption();
}

// In central mode the entry always transfers. In PC mode it reads as stop while an engine is
// active, and as compile-and-start otherwise.
QString TMainF::wizardCaption() const
{
    if (project().EinstData.ExecEInCent)
        return QStringLiteral("C&ompilieren und übertragen");
    if (engineActive())
        return QStringLiteral("Ausführung &beenden");
    return QStringLiteral("C&ompilieren und starten");
}

void TMainF::updateWizardCaption()
{
    m_wizardMp->setText(wizardCaption());
}

// Example: with AutoSaveMinutes 10 and the last backup at 10:00:00, a tick at 10:09:59 gives
// 599/60 = 9, so no backup; a tick at 10:10:00 gives 10 and writes one.
void TMainF::periodicTick(const QDateTime &now)
{
    if (!m_log.lines().isEmpty())
        setStatus(m_log.newest());
    const TEinstData &e = project().EinstData;
    if (e.AutoSave && m_lastBackup.secsTo(now) / 60 >= e.AutoSaveMinutes) {
        // A failed backup is reported by the writer; the timer goes on.
        m_doc.writeNumberedBackup();
        m_lastBackup = now;
    }
}

void TMainF::loadProject(const QString &fileName)
{
    m_doc.open(fileName, m_asker);
    showName();
    projectPasswordStep();
}

// Run mode 1 means editable. A password check runs only if the project has a password and a check
// hook is set. On failure, central mode clears the project, while PC mode keeps it loaded but
// disables the save and compile buttons.
void TMainF::projectPasswordStep()
{
    m_runMode = 1;
    const QString password = project().EinstData.ProjectPassword;
    if (!password.isEmpty() && m_passwordDialog && !m_passwordDialog(password)) {
        if (project().EinstData.ExecEInCent) {
            m_doc.resetProject([](Project &p) { p.ClearProject(); });
            showName();
        } else {
            m_runMode = 0;
        }
    }
    applyMenuState();
}

void TMainF::applyMenuState()
{
    const bool editable = m_runMode == 1;
    m_saveBtn->setEnabled(editable);
    m_runBtn->setEnabled(editable);
}

// While m_dropMouse is set, every mouse button event to any object is swallowed. Tooltips of the
// watched tool buttons are suppressed when hints are switched off, but the window's own tooltips
// are not.
bool TMainF::eventFilter(QObject *watched, QEvent *event)
{
    if (m_dropMouse) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            break;
        }
    }
    // The hint setting is read when a hint is due, so a changed setting applies at once.
    if (event->type() == QEvent::ToolTip && !project().EinstData.ShowHint && watched != this)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

QString TMainF::statusText() const
{
    return m_statusPanel->text();
}

void TMainF::setStatus(const QString &text)
{
    m_statusPanel->setText(text);
}

void TMainF::showName()
{
    const QString name
        = project().FileName.isEmpty() ? QStringLiteral("...") : project().displayName();
    m_nameLabel->setText(name);
}

// A project counts as new if it has no file name or its display name is "NEU".
bool TMainF::isNewProject() const
{
    return project().FileName.isEmpty() || project().displayName() == kNewName;
}

// Returns true when the caller may go on. Unchanged or No continues. Cancel stops. Yes saves,
// using save-as for a new project. If saving to the current file fails, only closing offers
// save-as; otherwise the caller stops.
bool TMainF::askToSave(bool closing)
{
    if (!m_doc.isChanged())
        return true;
    const Prompter::Answer answer = project().prompter().question(
        QStringLiteral("Die letzten Änderungen wurden noch nicht gespeichert.") + QLatin1Char('\n')
            + QStringLiteral("Soll jetzt gespeichert werden ?"),
        Prompter::Buttons::YesNoCancel);
    switch (answer) {
    case Prompter::Answer::Yes:
        if (isNewProject())
            return saveAs();
        if (saveToCurrentFile())
            return true;
        // A failed save never goes on to discard the changes.
        return closing && saveAs();
    case Prompter::Answer::No:
        return true;
    default:
        return false;
    }
}

// The name label is refreshed whether or not the save worked.
bool TMainF::saveToCurrentFile()
{
    const bool ok = m_doc.save();
    showName();
    return ok;
}

bool TMainF::saveAs()
{
    // An empty choice means the user cancelled, and false is returned.
    const QString name = m_chooser->chooseSaveAs(project());
    if (name.isEmpty())
        return false;
    const bool ok = m_doc.saveAs(name);
    showName();
    return ok;
}

void TMainF::newProject()
{
    if (!askToSave(false))
        return;
    closeCentralEditor();
    if (!m_doc.newProject(*m_asker))
        return;
    // A new project has no password step, so it is always editable.
    m_runMode = 1;
    applyMenuState();
    showName();
}

void TMainF::openProject()
{
    closeCentralEditor();
    if (!askToSave(false))
        return;
    const QString name = m_chooser->chooseOpen(project());
    if (name.isEmpty())
        return;
    m_doc.open(name, m_asker);
    showName();
    projectPasswordStep();
}

// The save result is not checked: global definitions and settings are written either way.
void TMainF::saveProject()
{
    if (isNewProject())
        saveAs();
    else
        saveToCurrentFile();
    showName();
    WriteGlobalDefinitions(project());
    m_doc.workstationStep([this](Project &p) { m_settings->WriteSettings(p); });
}

void TMainF::saveAsCommand()
{
    saveAs();
    // This runs even when the save-as dialog was cancelled.
    m_doc.setCodeUpToDate(false);
}

void TMainF::quickSave()
{
    // The callback lets quickSave fall back to a save-as dialog, and its result.
    m_doc.quickSave(QDateTime::currentDateTime(), [this] { return saveAs(); });
    showName();
}

void TMainF::compile()
{
    compileCode();
}

// The toolbar is disabled so that no other command starts during compilation. Returns the code
// file name, or an empty string on failure.
QString TMainF::compileCode()
{
    m_toolBar->setEnabled(false);
    const QString code = compileProject(CompileMode::Run);
    dropMouseMessages();
    updateWizardCaption();
    m_toolBar->setEnabled(true);
    return code;
}

QString TMainF::compileProject(CompileMode mode)
{
    // WorkstationCompileUi takes the message list by reference, so the list must exist first.
    ensureMessageList();
    CompileSettings settings = CompileSettingsOf(project().EinstData);
    settings.writeCompileResult
        = [this](const QString &codeFile) { m_settings->WriteCompileResult(project(), codeFile); };
    WorkstationCompileUi ui(
        *m_display, *m_msgList, m_log, [this](TPSObj &obj, const TDefStart &start) {
            const EditorContext context { project(), project().prompter(), this };
            EditObject(m_doc, obj, context, start);
        });
    CompileWorkflow flow(project(), m_log, ui, std::move(settings));
    return flow.Compile(mode) ? flow.lastCodeFile() : QString();
}

// The application-wide filter is installed for a single processEvents pass, so mouse clicks
// already queued are discarded while other pending events are handled normally.
void TMainF::dropMouseMessages()
{
    m_dropMouse = true;
    qApp->installEventFilter(this);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
    m_dropMouse = false;
}

void TMainF::showProbeRun()
{
    // Kept when closed: the period and inputs are there again for the next try.
    if (!m_probeRun) {
        m_probeRun = new ProbeRunWindow(
            project(), project().prompter(), [this] { return compileCode(); }, this);
        // The clock object is set every few seconds and would bury everything else.
        if (project().ObjList.find(QStringLiteral("Uhr")))
            m_probeRun->setLeftOut(QStringLiteral("Uhr"));
    }
    m_probeRun->show();
    m_probeRun->raise();
    m_probeRun->activateWindow();
}

void TMainF::showMessages()
{
    ensureMessageList();
    m_msgList->ShowList();
}

// Shows the product title and release in a single information prompt.
void TMainF::showInfo()
{
    project().prompter().information(
        kProductTitle + QLatin1Char('\n') + QStringLiteral("Version ") + kProductRelease);
}

// Forwards the error together with the log and the project directory.
void TMainF::handleUnexpectedError(const QString &className, const QString &message)
{
    HandleUnexpectedError(
        project().prompter(), m_log, project().EinstData.projectDir(), className, message);
}

// Only the first key press in the window's lifetime beeps.
void TMainF::keyPressEvent(QKeyEvent *event)
{
    if (!m_keyBeeped) {
        m_keyBeeped = true;
        project().prompter().beep();
    }
    QMainWindow::keyPressEvent(event);
}

void TMainF::showEvent(QShowEvent *event)
{
    // The caption depends on the settings and the engine state, so it is refreshed each time the
    // window is shown.
    updateWizardCaption();
    QMainWindow::showEvent(event);
}

// If the save question is cancelled, the window stays open. The timer is stopped so that no tick
// runs while the window is closing.
void TMainF::closeEvent(QCloseEvent *event)
{
    if (!askToSave(true)) {
        event->ignore();
        return;
    }
    // Before the settings were read, writing them would replace them with defaults.
    if (m_allStarted) {
        TEinstData &e = m_doc.settings();
        e.MainTop = y();
        e.MainLeft = x();
        if (m_msgList)
            m_msgList->storeGeometry();
        WriteGlobalDefinitions(project());
        m_doc.workstationStep([this](Project &p) { m_settings->WriteSettings(p); });
        endCompanionPrograms();
    }
    m_timer->stop();
    event->accept();
}

// This runs only in PC mode with no active engine. A close request always goes to Viewdeck. Each
// running bridge is sent ENDPGM on its own port, and a result below 1 is reported as an error.
void TMainF::endCompanionPrograms()
{
    const TEinstData &e = project().EinstData;
    if (e.ExecEInCent || engineActive())
        return;
    m_registry->requestClose(ProgramFile(e.ProgramDir, QStringLiteral("Viewdeck")));
    struct Bridge
    {
        QString program;
        int port;
        QString error;
    };
    const Bridge bridges[] = {
        { QStringLiteral("FHZ2000Bridge"), 12000,
            QStringLiteral("Error sending END to FHZ2000-Interface") },
        { QStringLiteral("FHZ1xxxBridge"), 12001,
            QStringLiteral("Error sending END to FHZ1xxx-Interface") },
    };
    // Only running bridges are asked: a bridge that is not there has nothing to end.
    QStringList running;
    for (const Bridge &b : bridges) {
        const QString path = ProgramFile(e.ProgramDir, b.program);
        if (!m_registry->isRunning(path))
            continue;
        running.append(path);
        if (com().Command(QStringLiteral("ENDPGM"), engineHost(), b.port) < 1)
            project().prompter().error(b.error);
    }
    if (running.isEmpty())
        return;
    // After the first pause of 1.7 s, each bridge is polled up to 50 times, 200 ms apart, so one
    // bridge can add up to 10 s and two bridges about 21.7 s in all.
    waitMs(1700, UserInput::Allowed);
    for (const QString &path : running) {
        // Bounded, so that a bridge that ignores its close request cannot hold the shut-down.
        for (int i = 0; i < 50 && m_registry->isRunning(path); ++i) {
            m_registry->requestClose(path);
            waitMs(200, UserInput::Allowed);
        }
    }
}
