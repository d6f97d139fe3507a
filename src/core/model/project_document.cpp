/*
 * ProjectDocument owns the Project and its undo stack and turns new, open, save, save-as,
 * quick-save and numbered-backup requests into resets or writes through an optional storage
 * object. resetProject is the only path that replaces the project: it warns listeners, clears the
 * undo stack before the records its commands point into change, runs the fill step, then resets
 * the backup counter and flags. announceFlag emits changedFlagChanged only when isChanged()
 * differs from the value last announced. The begin/end record methods only forward list changes as
 * signals, so views can follow the commands.
 */
#include "core/model/project_document.h"

#include "core/model/prompter.h"
#include "core/model/text_asker.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Name of an unnamed project: fillNewProject falls back to it, and quickSave treats a project
// shown under it as never saved and hands over to saveAs.
const QString kNewName = QStringLiteral("NEU");

// An empty optional means the user declined; newProject then returns false and leaves the project
// and its undo history untouched.
std::optional<QString> askProjectName(TextAsker &asker)
{
    return asker.askText(
        QStringLiteral("Neues Projekt"), QStringLiteral("Projektname:"), 64, QString());
}

// The steps of a new project once its name is known.
void fillNewProject(Project &project, const QString &answer)
{
    // The trimmed answer names the file, so "  Haus " gives "Haus.SPG" and a blank answer gives
    // "NEU.SPG"; the clock object is added only when the cleared object list is empty.
    project.ClearProject();
    QString name = answer.trimmed();
    if (name.isEmpty())
        name = kNewName;
    project.FileName = name + QStringLiteral(".SPG");
    if (project.ObjList.isEmpty())
        project.EnsureClockObject();
}

// What a project read from a file must hold before anyone works with it.
void settleReadProject(Project &project)
{
    // Presence-simulation rows need their switch, so a file holding rows but no switch gets one.
    if (!project.AnwSimList.isEmpty() && !project.AnwSimSwitch)
        project.EnsurePresenceSwitch();
    if (project.ObjList.isEmpty())
        project.EnsureClockObject();
}

// The current file with its folder: a bare name lives in the project directory.
QString fullFileName(const Project &project)
{
    // A relative "Haus.SPG" with project directory D becomes "D/Haus.SPG".
    if (QFileInfo(project.FileName).isAbsolute())
        return project.FileName;
    return QDir(project.EinstData.projectDir()).filePath(project.FileName);
}

} // namespace

ProjectDocument::ProjectDocument(QObject *parent)
    : QObject(parent)
{
    // Undo and redo can reach or leave the clean index without a push, so that signal also
    // re-announces the flag.
    connect(&m_stack, &QUndoStack::cleanChanged, this, &ProjectDocument::announceFlag);
}

ProjectDocument::~ProjectDocument()
{
    // Commands may point into the project; they go first.
    m_stack.clear();
}

void ProjectDocument::markChanged()
{
    setDirty(true);
}

void ProjectDocument::markSaved()
{
    m_dirty = false;
    // Marking the stack clean makes undoing past this point count as a change again.
    m_stack.setClean();
    announceFlag();
}

void ProjectDocument::push(QUndoCommand *command)
{
    // QUndoStack::push runs the command's redo at once, so the flag may already have changed.
    m_stack.push(command);
    announceFlag();
}

void ProjectDocument::resetProject(const std::function<void(Project &)> &fill)
{
    // Sent before the stack is cleared, while the old project is still whole.
    Q_EMIT aboutToReset();
    // Commands hold pointers into the project that is about to go.
    m_stack.clear();
    if (fill)
        fill(m_project);
    // -1 makes the next writeNumberedBackup rescan the backup files on disk.
    m_backupCounter = -1;
    m_codeUpToDate = false;
    m_dirty = false;
    Q_EMIT reset();
    announceFlag();
}

bool ProjectDocument::newProject(TextAsker &asker)
{
    const std::optional<QString> answer = askProjectName(asker);
    if (!answer)
        return false;
    resetProject([&](Project &p) { fillNewProject(p, *answer); });
    return true;
}

bool ProjectDocument::open(const QString &fileName, TextAsker *askerAfterFailure)
{
    if (fileName.trimmed().isEmpty())
        return false;
    // A file that is no project never costs the open one.
    if (m_storage) {
        // Checked before the reset, so a refused file leaves the current project and its undo
        // history as they were.
        if (const std::optional<QString> refusal = m_storage->notAProject(m_project, fileName)) {
            m_project.prompter().error(*refusal);
            return false;
        }
    }
    bool ok = false;
    // Without storage the project is only cleared and open returns false.
    resetProject([&](Project &p) {
        p.ClearProject();
        if (!m_storage)
            return;
        // Runs inside the reset: the failed project is already emptied.
        const auto startNew = [&] {
            if (!askerAfterFailure)
                return;
            if (const std::optional<QString> answer = askProjectName(*askerAfterFailure))
                fillNewProject(p, *answer);
        };
        ok = m_storage->readProject(p, fileName, startNew);
        if (ok)
            settleReadProject(p);
    });
    return ok;
}

bool ProjectDocument::write(const QString &fileName, WriteMode mode)
{
    // write leaves the changed flag alone; only save calls markSaved, so quick saves and backups
    // keep the project marked changed.
    if (!m_storage || !m_storage->writeProject(m_project, fileName, mode))
        return false;
    // The code file was built from the project as it stood before these changes.
    if (isChanged())
        m_codeUpToDate = false;
    return true;
}

bool ProjectDocument::save()
{
    if (!write(m_project.FileName, WriteMode::Save))
        return false;
    markSaved();
    return true;
}

bool ProjectDocument::saveAs(const QString &chosenName)
{
    if (chosenName.trimmed().isEmpty())
        return false;
    // Any answer other than Yes cancels without touching the file name.
    if (QFileInfo::exists(chosenName)) {
        const Prompter::Answer a = m_project.prompter().question(
            QStringLiteral("Dieses Projekt existiert schon !\nSoll es überschrieben werden ?"),
            Prompter::Buttons::YesNo);
        if (a != Prompter::Answer::Yes)
            return false;
    }
    const QString previous = m_project.FileName;
    m_project.FileName = chosenName;
    if (!save()) {
        // The project still lives under its old name; a failed save must not rename it.
        m_project.FileName = previous;
        return false;
    }
    return true;
}

bool ProjectDocument::quickSave(const QDateTime &now, const std::function<bool()> &saveAs)
{
    // Without a saveAs callback an unnamed project is not saved and false comes back.
    if (m_project.displayName() == kNewName)
        return saveAs ? saveAs() : false;
    // The project directory may not exist yet, and the quick-save file is written into it.
    QDir().mkpath(m_project.EinstData.projectDir());
    return write(QuickSaveName(m_project, now), WriteMode::Direct);
}

bool ProjectDocument::writeNumberedBackup()
{
    const Project &p = m_project;
    // At least one backup slot, even when SaveFilesCount is zero or negative.
    const int count = std::max(1, p.EinstData.SaveFilesCount);
    if (m_backupCounter < 0) {
        // A missing number is filled first; when all exist the oldest is overwritten next.
        int counter = 0;
        QDateTime oldest;
        // With count 3: files 1 and 2 exist and 3 is missing, so counter becomes 2 and the next
        // write goes to 3; if all exist and file 2 is oldest, counter becomes 1 and file 2 is
        // overwritten.
        for (int n = 1; n <= count; ++n) {
            const QFileInfo info(NumberedBackupName(p, n));
            if (!info.exists()) {
                counter = n - 1;
                break;
            }
            const QDateTime modified = info.lastModified();
            if (!oldest.isValid() || modified < oldest) {
                oldest = modified;
                counter = n - 1;
            }
        }
        m_backupCounter = counter;
    }
    // The scan runs even when nothing gets written; a name of four characters or fewer leaves
    // nothing before the suffix that NumberedBackupName cuts off.
    if (!isChanged() || p.FileName.size() <= 4)
        return false;
    // Wraps around: counter 3 with count 3 writes slot 1 next.
    m_backupCounter = m_backupCounter >= count ? 1 : m_backupCounter + 1;
    return write(NumberedBackupName(p, m_backupCounter), WriteMode::Direct);
}

void ProjectDocument::beginAddRecords(ProjectList list, qsizetype first, qsizetype last)
{
    Q_EMIT recordsAboutToBeAdded(list, first, last);
}

void ProjectDocument::endAddRecords(ProjectList list, qsizetype first, qsizetype last)
{
    Q_EMIT recordsAdded(list, first, last);
}

void ProjectDocument::beginRemoveRecords(ProjectList list, qsizetype first, qsizetype last)
{
    Q_EMIT recordsAboutToBeRemoved(list, first, last);
}

void ProjectDocument::endRemoveRecords(ProjectList list, qsizetype first, qsizetype last)
{
    Q_EMIT recordsRemoved(list, first, last);
}

void ProjectDocument::beginResetList(ProjectList list)
{
    Q_EMIT listAboutToBeReset(list);
}

void ProjectDocument::endResetList(ProjectList list)
{
    Q_EMIT listReset(list);
}

void ProjectDocument::announceRecordChanged(ProjectList list, qsizetype index)
{
    Q_EMIT recordChanged(list, index);
}

void ProjectDocument::announceRecordRenamed(
    ProjectList list, qsizetype index, const QString &oldKey)
{
    Q_EMIT recordRenamed(list, index, oldKey);
}

void ProjectDocument::setDirty(bool dirty)
{
    m_dirty = dirty;
    announceFlag();
}

void ProjectDocument::announceFlag()
{
    const bool changed = isChanged();
    if (changed == m_lastAnnounced)
        return;
    m_lastAnnounced = changed;
    Q_EMIT changedFlagChanged(changed);
}

QString QuickSaveName(const Project &project, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Year, then two-digit month and day, a dash, and two-digit hour, minute and second.
    const QString stamp = QString::asprintf("%d%.02d%.02d-%.02d%.02d%.02d", d.year(), d.month(),
        d.day(), t.hour(), t.minute(), t.second());
    return QDir(project.EinstData.projectDir())
        .filePath(project.displayName() + u'_' + stamp + QStringLiteral(".SPG"));
}

QString NumberedBackupName(const Project &project, int n)
{
    const QString full = fullFileName(project);
    // Replaces the last four characters, so "Haus.SPG" in folder D with n 2 gives "D/Haus_#2.SPG".
    return full.left(full.size() - 4) + QStringLiteral("_#") + QString::number(n)
        + QStringLiteral(".SPG");
}

QString SaveAsStartFolder(const Project &project)
{
    return project.EinstData.projectDir();
}
