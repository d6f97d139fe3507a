/*
 * Main window that holds the one Project, gives it a prompter and a settings store, loads project
 * files and shows the project name with its object, module and view counts in a central label. The
 * constructor builds the kind tables from the default hardware families, so the window works
 * before startUp. startUp then reads the settings, rebuilds those tables from the families the
 * settings name, reads the global definitions and opens a project. Each load empties the project
 * first and refreshes the title and label afterwards.
 */
#include "shell/main_window.h"

#include "persistence/global_definitions.h"
#include "persistence/project_reader.h"
#include "persistence/settings_store.h"
#include "shell/message_box_prompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

TMainF::TMainF(Prompter *prompter, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainF"));
    setWindowTitle(QStringLiteral("DomoviaNX Studio"));
    // Without a supplied prompter the window makes a message-box prompter, and m_ownPrompter keeps
    // it for the window's lifetime.
    if (!prompter) {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
        prompter = m_ownPrompter.get();
    }
    m_project.setPrompter(prompter);
    m_project.EinstData.ProgramDir = QCoreApplication::applicationDirPath();
    m_project.Kinds.build(m_project.EinstData.HardwareFamilies, prompter);
    BuildKindLists(m_project);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("ProjectSummary"));
    m_summary->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_summary);
    resize(800, 560);
    updateView();
}

TMainF::~TMainF() = default;

void TMainF::startUp(const QStringList &arguments)
{
    // The settings store is created here, so openProject called before startUp writes no settings.
    if (!m_settings)
        m_settings = std::make_unique<SettingsStore>();
    m_settings->ReadSettings(m_project);
    // The kind tables follow the hardware families the settings name.
    m_project.Kinds.build(m_project.EinstData.HardwareFamilies, &m_project.prompter());
    BuildKindLists(m_project);
    ReadGlobalDefinitions(m_project);
    // A project named on the command line takes the place of the last one.
    const QString file = arguments.isEmpty() ? m_project.EinstData.LoadFile : arguments.first();
    if (!file.isEmpty())
        openProject(file);
    else
        updateView();
}

bool TMainF::openProject(const QString &fileName)
{
    m_project.ClearProject();
    const bool ok = ReadProject(m_project, fileName);
    // Settings are written only after a successful load that left a file name, so a failed or
    // refused file leaves the stored settings as they were.
    if (ok && !m_project.FileName.isEmpty() && m_settings)
        m_settings->WriteSettings(m_project);
    updateView();
    return ok;
}

void TMainF::updateView()
{
    const QString name = m_project.displayName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("DomoviaNX Studio")
                                  : QStringLiteral("DomoviaNX Studio - ") + name);
    if (name.isEmpty()) {
        m_summary->setText(QStringLiteral("Kein Projekt geladen"));
        return;
    }
    // Example: count(1, "Objekt", "Objekte") gives "1 Objekt", and count(3, ...) gives "3
    // Objekte".
    const auto count = [](qsizetype n, const char *one, const char *many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    m_summary->setText(QStringLiteral("Projekt %1\n%2, %3, %4")
                           .arg(name, count(m_project.ObjList.count(), "Objekt", "Objekte"),
                                count(m_project.ModulList.count(), "Modul", "Module"),
                                count(m_project.ViewList.count(), "Ansicht", "Ansichten")));
}
