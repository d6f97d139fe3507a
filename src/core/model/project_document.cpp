#include "core/model/project_document.h"

ProjectDocument::ProjectDocument(QObject *parent)
    : QObject(parent)
{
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
    m_stack.setClean();
    announceFlag();
}

void ProjectDocument::push(QUndoCommand *command)
{
    m_stack.push(command);
    announceFlag();
}

void ProjectDocument::resetProject(const std::function<void(Project &)> &fill)
{
    Q_EMIT aboutToReset();
    // Commands hold pointers into the project that is about to go.
    m_stack.clear();
    if (fill)
        fill(m_project);
    m_dirty = false;
    Q_EMIT reset();
    announceFlag();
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
