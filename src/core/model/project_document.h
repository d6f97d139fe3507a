#pragma once
// The open project and everything that changes it. ProjectDocument owns the Project, the
// undo stack, the project-changed flag and the life cycle (new, open, save, save as, quick
// save, numbered backups). Windows read the project directly and change it only through the
// commands of project_commands.h; item models follow the signals below. After
// aboutToReset() no pointer into the old project may be used until reset(). The file format
// is reached through a ProjectStorage that the files room provides.

#include "core/model/project.h"
#include "core/model/project_storage.h"

#include <QDateTime>
#include <QObject>
#include <QUndoStack>

#include <functional>

class TextAsker;

/// The lists of the project whose changes are announced.
enum class ProjectList {
    Objects,
    Devices,
    Modules,
    Groups,
    Views,
    PresenceSimulation,
    MacroTimes,
    Users,
    Interfaces,
};

class ProjectDocument : public QObject
{
    Q_OBJECT
public:
    explicit ProjectDocument(QObject *parent = nullptr);
    ~ProjectDocument() override;

    /// The project as it stands. Changing it goes through the commands (push) or a
    /// RecordedEdit; the writable project is theirs alone (DocumentAccess).
    const Project &project() const { return m_project; }
    /// The workstation's settings: kept in the settings store, not project content, so a
    /// change neither marks the project changed nor can be undone.
    TEinstData &settings() { return m_project.EinstData; }
    /// The prompter the project's operations tell their failures through.
    void setPrompter(Prompter *prompter) { m_project.setPrompter(prompter); }
    QUndoStack &undoStack() { return m_stack; }

    /// Where files are read and written; the caller keeps it alive. Without one every open
    /// and save fails.
    void setStorage(ProjectStorage *storage) { m_storage = storage; }

    /// The code file was built from the project as it stands; cleared by a reset and by a
    /// write of changes.
    bool codeUpToDate() const { return m_codeUpToDate; }
    void setCodeUpToDate(bool upToDate) { m_codeUpToDate = upToDate; }
    /// Number of the numbered backup written last; -1 while not yet known.
    int backupCounter() const { return m_backupCounter; }

    /// Set by every command and by markChanged(); cleared by a normal save and by a reset.
    bool isChanged() const { return m_dirty || !m_stack.isClean(); }
    /// A change made without a command; it cannot be undone.
    void markChanged();
    /// The project as it stands is saved: the flag clears, undoing makes it set again.
    void markSaved();

    /// The file the project is saved to; the content stays as it is.
    void setFileName(const QString &fileName) { m_project.FileName = fileName; }

    /// Does command and records it for undo; the document owns it afterwards.
    void push(QUndoCommand *command);

    /// Replaces the whole content (new, open): fill runs between aboutToReset() and
    /// reset(), the undo stack is emptied and the flag cleared.
    void resetProject(const std::function<void(Project &)> &fill);
    /// A step of the workstation on its own part of the project: reading and writing its
    /// settings, kind tables and global definitions, and what a start resets. Not a change
    /// of the user's: nothing is marked changed and nothing can be undone.
    void workstationStep(const std::function<void(Project &)> &step) { step(m_project); }

    // Life cycle. Failures are told through the project's prompter.

    /// Asks for the name of a new project; false (and nothing changed) when cancelled.
    /// Otherwise the project is emptied and named; its file goes to the project directory.
    bool newProject(TextAsker &asker);
    /// Empties the project and reads fileName. An empty name does nothing. When a line
    /// fails the project is emptied and, with an asker, a new project is started. A project
    /// read whole gets the presence switch its rows need and, when it has no object, the
    /// clock object.
    bool open(const QString &fileName, TextAsker *askerAfterFailure = nullptr);
    /// Saves to the current file with rotation of the previous versions.
    bool save();
    /// Saves under chosenName; an existing file is overwritten only when the user answers
    /// Yes. False when refused, cancelled or failed; the file name then stays.
    bool saveAs(const QString &chosenName);
    /// Writes a time-stamped copy; a project still called "NEU" goes through saveAs instead.
    /// Neither the changed flag nor the file name changes.
    bool quickSave(const QDateTime &now, const std::function<bool()> &saveAs);
    /// Writes the next backup of the ring when the project has unsaved changes. False when
    /// nothing was written or the write failed; the flag stays as it was.
    bool writeNumberedBackup();

    // Announcements, called by the commands around their change of a list.
    void beginAddRecords(ProjectList list, qsizetype first, qsizetype last);
    void endAddRecords(ProjectList list, qsizetype first, qsizetype last);
    void beginRemoveRecords(ProjectList list, qsizetype first, qsizetype last);
    void endRemoveRecords(ProjectList list, qsizetype first, qsizetype last);
    void beginResetList(ProjectList list);
    void endResetList(ProjectList list);
    void announceRecordChanged(ProjectList list, qsizetype index);
    void announceRecordRenamed(ProjectList list, qsizetype index, const QString &oldKey);

Q_SIGNALS:
    void aboutToReset();
    void reset();
    void recordsAboutToBeAdded(ProjectList list, qsizetype first, qsizetype last);
    void recordsAdded(ProjectList list, qsizetype first, qsizetype last);
    void recordsAboutToBeRemoved(ProjectList list, qsizetype first, qsizetype last);
    void recordsRemoved(ProjectList list, qsizetype first, qsizetype last);
    /// The whole list changed (reordered, filled again); rows may have come and gone.
    void listAboutToBeReset(ProjectList list);
    void listReset(ProjectList list);
    /// Fields of the record at index changed, its key stayed.
    void recordChanged(ProjectList list, qsizetype index);
    /// The record at index got a new key (its old key given); its fields may have changed.
    void recordRenamed(ProjectList list, qsizetype index, const QString &oldKey);
    void changedFlagChanged(bool changed);

private:
    friend class DocumentAccess;
    void setDirty(bool dirty);
    void announceFlag();
    bool write(const QString &fileName, WriteMode mode);

    Project m_project;
    QUndoStack m_stack;
    ProjectStorage *m_storage = nullptr;
    bool m_dirty = false;
    bool m_lastAnnounced = false;
    bool m_codeUpToDate = false;
    int m_backupCounter = -1;
};

/// The writable project, for the undo commands and the recorded edit of this room alone.
class DocumentAccess
{
public:
    static Project &writable(ProjectDocument &doc) { return doc.m_project; }
};

/// The quick-save file name for the project at time now.
QString QuickSaveName(const Project &project, const QDateTime &now);
/// Name of numbered backup n of the current project file.
QString NumberedBackupName(const Project &project, int n);
/// Folder the save-as dialog starts in: the project directory, also when the current
/// name has no folder of its own.
QString SaveAsStartFolder(const Project &project);
