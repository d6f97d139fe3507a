// domovia-gallery PROJECT OUTDIR: opens every window of the workstation on a real project and
// writes one PNG of each into OUTDIR, so that windows can be looked at without clicking
// through the program. It runs on its own settings in a temporary folder and never touches
// the user's.

#include "app/domovia_application.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/workflow/compile_workflow.h"
#include "ui/shell/main_window.h"
#include "ui/shell/message_display_dialog.h"
#include "ui/shell/msg_list_window.h"
#include "ui/shell/project_file_dialog.h"
#include "ui/shell/wait_window.h"
#include "ui/widgets/eingabe_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

class Gallery
{
public:
    explicit Gallery(const QString &outDir)
        : m_out(outDir)
    {
    }

    bool shoot(QWidget &w, const QString &name)
    {
        w.show();
        w.raise();
        QCoreApplication::processEvents();
        const QString file = m_out.filePath(name + QStringLiteral(".png"));
        if (!w.grab().save(file)) {
            err() << "Bild kann nicht geschrieben werden: " << file << Qt::endl;
            m_failed = true;
            return false;
        }
        QTextStream(stdout) << file << Qt::endl;
        return true;
    }
    bool failed() const { return m_failed; }

private:
    QDir m_out;
    bool m_failed = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DomoviaApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        err() << "Aufruf: domovia-gallery PROJEKT.SPG AUSGABEORDNER" << Qt::endl;
        return 2;
    }
    const QString project = QFileInfo(args[1]).absoluteFilePath();
    if (!QFileInfo::exists(project)) {
        err() << "Projektdatei nicht gefunden: " << project << Qt::endl;
        return 2;
    }
    if (!QDir().mkpath(args[2])) {
        err() << "Ausgabeordner kann nicht angelegt werden: " << args[2] << Qt::endl;
        return 2;
    }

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
    ScriptedPrompter prompter(Prompter::Answer::No);

    TMainF main(&prompter);
    main.setProgramDir(QCoreApplication::applicationDirPath());
    main.resize(1000, 700);
    if (!main.startUp({ project }))
        err() << "Der Start des Hauptfensters lief schon" << Qt::endl;
    gallery.shoot(main, QStringLiteral("main_window"));
    const auto menus = main.menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    for (QMenu *menu : menus) {
        QString name = menu->title();
        name.remove(QLatin1Char('&'));
        // The menu bar's own overflow menu has no title.
        if (menu->actions().isEmpty() || name.isEmpty())
            continue;
        menu->popup(main.mapToGlobal(QPoint(0, main.menuBar()->height())));
        gallery.shoot(*menu, QStringLiteral("main_window_menu_") + name.toLower());
        menu->hide();
    }

    MessageDisplayDialog display(&main);
    display.showMessage(
        QStringLiteral("Projekt %1 geladen").arg(main.project().displayName()), true, 0);
    gallery.shoot(display, QStringLiteral("message_display"));
    display.hide();

    main.errorLog().AddProgramMessage(QStringLiteral("Projekt %1 mit %2 Objekten geladen")
                                          .arg(main.project().displayName())
                                          .arg(main.project().ObjList.count()));
    TEinstData::Geometry geometry;
    TMsgListF list(main.errorLog(), geometry);
    list.ShowList();
    gallery.shoot(list, QStringLiteral("msg_list_window"));
    list.hide();

    WaitWindow wait;
    wait.start(QStringLiteral("Bitte warten..."));
    gallery.shoot(wait, QStringLiteral("wait_window"));
    wait.finish();

    TEingabeF text(prompter);
    text.InpArt = 10;
    text.InpAnz = 30;
    text.InpBez = QStringLiteral("Projektname");
    text.InpStr = main.project().displayName();
    gallery.shoot(text, QStringLiteral("eingabe_text"));
    text.hide();

    TEingabeF choice(prompter);
    choice.InpArt = 90;
    choice.InpBez = QStringLiteral("Objekt wählen");
    for (qsizetype i = 0; i < main.project().ObjList.count() && i < 40; ++i)
        choice.Entries.append(main.project().ObjList.keyAt(i));
    gallery.shoot(choice, QStringLiteral("eingabe_list"));
    choice.hide();

    QFileDialog *open = CreateOpenProjectDialog(main.project(), &main);
    gallery.shoot(*open, QStringLiteral("open_project_dialog"));
    open->hide();
    QFileDialog *saveAs = CreateSaveProjectAsDialog(main.project(), &main);
    gallery.shoot(*saveAs, QStringLiteral("save_project_as_dialog"));
    saveAs->hide();

    // Nothing of the gallery's run is saved: the project stays as it was on disk.
    main.hide();
    return gallery.failed() ? 1 : 0;
}
