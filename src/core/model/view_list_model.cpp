#include "core/model/view_list_model.h"

ViewListModel::ViewListModel(ProjectDocument &doc, QObject *parent)
    : ProjectListModel(doc, ProjectList::Views, parent)
{
}

qsizetype ViewListModel::listCount() const
{
    return m_doc.project().ViewList.count();
}

int ViewListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

TViewInfo *ViewListModel::viewAt(const QModelIndex &index) const
{
    return readable(index) ? m_doc.project().ViewList.at(index.row()) : nullptr;
}

QVariant ViewListModel::data(const QModelIndex &index, int role) const
{
    const TViewInfo *view = viewAt(index);
    if (!view || role != Qt::DisplayRole)
        return {};
    return view->Name;
}

QVariant ViewListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QStringLiteral("Ansicht");
}
