#pragma once
// The open project and everything that changes it. ProjectDocument owns the Project, the
// undo stack and the project-changed flag. Windows read the project directly and change it
// only by pushing commands here; item models follow the signals below. After
// aboutToReset() no pointer into the old project may be used until reset().

#include "core/model/project.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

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

    Project &project() { return m_project; }
    const Project &project() const { return m_project; }
    QUndoStack &undoStack() { return m_stack; }

    /// Set by every command and by markChanged(); cleared by a normal save and by a reset.
    bool isChanged() const { return m_dirty || !m_stack.isClean(); }
    /// A change made without a command; it cannot be undone.
    void markChanged();
    /// The project as it stands is saved: the flag clears, undoing makes it set again.
    void markSaved();

    /// Does command and records it for undo; the document owns it afterwards.
    void push(QUndoCommand *command);

    /// Replaces the whole content (new, open): fill runs between aboutToReset() and
    /// reset(), the undo stack is emptied and the flag cleared.
    void resetProject(const std::function<void(Project &)> &fill);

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
    void setDirty(bool dirty);
    void announceFlag();

    Project m_project;
    QUndoStack m_stack;
    bool m_dirty = false;
    bool m_lastAnnounced = false;
};
