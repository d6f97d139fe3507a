/*
 * Turns the document's announcements into Qt model signals for one list. Whole-project and
 * whole-list resets become a model reset, additions and removals become row insertions and
 * removals, and a changed or renamed record becomes dataChanged over its whole row. The row count
 * is a cached copy refreshed at each end step, so views see the count as announced even while the
 * list already differs. Resets nest through a depth counter, and row signals arriving inside a
 * reset are dropped because the reset's end recounts anyway.
 */
#include "core/model/project_list_model.h"

ProjectListModel::ProjectListModel(ProjectDocument &doc, ProjectList list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_doc(doc)
    , m_list(list)
{
    // A project reset and a reset of this list share one depth counter, so a list reset inside a
    // project reset opens no second model reset.
    connect(&doc, &ProjectDocument::aboutToReset, this, &ProjectListModel::beginReset);
    connect(&doc, &ProjectDocument::reset, this, &ProjectListModel::endReset);
    connect(&doc, &ProjectDocument::listAboutToBeReset, this, [this](ProjectList l) {
        if (l == m_list)
            beginReset();
    });
    connect(&doc, &ProjectDocument::listReset, this, [this](ProjectList l) {
        if (l == m_list)
            endReset();
    });
    connect(&doc, &ProjectDocument::recordsAboutToBeAdded, this,
        [this](ProjectList l, qsizetype first, qsizetype last) {
            if (l == m_list && m_resetDepth == 0)
                beginInsertRows(QModelIndex(), int(first), int(last));
        });
    connect(&doc, &ProjectDocument::recordsAdded, this, [this](ProjectList l) {
        if (l != m_list || m_resetDepth > 0)
            return;
        // Recounted before endInsertRows so that views asking rowCount during the end step see the
        // new size.
        m_count = listCount();
        endInsertRows();
    });
    connect(&doc, &ProjectDocument::recordsAboutToBeRemoved, this,
        [this](ProjectList l, qsizetype first, qsizetype last) {
            if (l == m_list && m_resetDepth == 0)
                beginRemoveRows(QModelIndex(), int(first), int(last));
        });
    connect(&doc, &ProjectDocument::recordsRemoved, this, [this](ProjectList l) {
        if (l != m_list || m_resetDepth > 0)
            return;
        m_count = listCount();
        endRemoveRows();
    });
    connect(&doc, &ProjectDocument::recordChanged, this, [this](ProjectList l, qsizetype i) {
        if (l == m_list)
            changed(i);
    });
    connect(&doc, &ProjectDocument::recordRenamed, this,
        [this](ProjectList l, qsizetype i, const QString &) {
            if (l == m_list)
                changed(i);
        });
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The subclass is not built while the base's constructor runs: counted on first use.
    if (m_count < 0)
        m_count = listCount();
    return int(m_count);
}

bool ProjectListModel::readable(const QModelIndex &index) const
{
    // Both counts are checked: a row the live list has already lost before its removal is ended is
    // never read.
    return index.isValid() && m_resetDepth == 0 && index.row() < rowCount()
        && index.row() < listCount();
}

void ProjectListModel::beginReset()
{
    if (m_resetDepth++ == 0)
        beginResetModel();
}

void ProjectListModel::endReset()
{
    // An end without a matching begin is ignored; at depth 2 the first end only lowers it to 1,
    // and the second recounts and ends the model reset.
    if (m_resetDepth == 0 || --m_resetDepth > 0)
        return;
    m_count = listCount();
    endResetModel();
}

void ProjectListModel::changed(qsizetype index)
{
    // Dropped during a reset, since the reset's end makes views read every row again.
    if (m_resetDepth > 0 || index < 0 || index >= rowCount())
        return;
    Q_EMIT dataChanged(this->index(int(index), 0), this->index(int(index), columnCount() - 1));
}
