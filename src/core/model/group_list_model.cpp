/*
 * Exposes the project's GroupList as a flat, one-column list model. Rows are read straight from
 * the document on each call, the display role gives the group text at the row, and the header
 * reads "Gruppe".
 */
#include "core/model/group_list_model.h"

GroupListModel::GroupListModel(ProjectDocument &doc, QObject *parent)
    : ProjectListModel(doc, ProjectList::Groups, parent)
{
}

qsizetype GroupListModel::listCount() const
{
    return m_doc.project().GroupList.size();
}

int GroupListModel::columnCount(const QModelIndex &parent) const
{
    // Items have no children, so any valid parent gets 0 columns and the model stays a flat list.
    return parent.isValid() ? 0 : 1;
}

QVariant GroupListModel::data(const QModelIndex &index, int role) const
{
    // Only the display role is served, and only for indexes that readable() accepts. Those are the
    // only indexes that reach the at() call.
    if (role != Qt::DisplayRole || !readable(index))
        return {};
    return m_doc.project().GroupList.at(index.row());
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QStringLiteral("Gruppe");
}
