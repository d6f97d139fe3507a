#include "core/model/object_list_model.h"

ObjectListModel::ObjectListModel(ProjectDocument &doc, QObject *parent)
    : ProjectListModel(doc, ProjectList::Objects, parent)
{
}

qsizetype ObjectListModel::listCount() const
{
    return m_doc.project().ObjList.count();
}

int ObjectListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

TPSObj *ObjectListModel::objectAt(const QModelIndex &index) const
{
    return readable(index) ? m_doc.project().ObjList.at(index.row()) : nullptr;
}

QModelIndex ObjectListModel::indexOfKey(const QString &key) const
{
    const qsizetype row = m_doc.project().ObjList.indexOf(key);
    return row < 0 || row >= rowCount() ? QModelIndex() : index(int(row), 0);
}

QVariant ObjectListModel::data(const QModelIndex &index, int role) const
{
    const TPSObj *obj = objectAt(index);
    if (!obj)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return obj->ObjNam;
        case KindColumn:
            return obj->ObjTyp;
        case DescriptionColumn:
            return obj->ObjDescr;
        }
        break;
    case KeyRole:
        return m_doc.project().ObjList.keyAt(index.row());
    case UsedRole:
        return obj->Used;
    }
    return {};
}

QVariant ObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case KindColumn:
        return QStringLiteral("Typ");
    case DescriptionColumn:
        return QStringLiteral("Beschreibung");
    }
    return {};
}

ObjectFilterModel::ObjectFilterModel(ObjectListModel &source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    setSourceModel(&source);
    sort(ObjectListModel::NameColumn);
}

void ObjectFilterModel::setShowUnused(bool show)
{
    if (show == m_showUnused)
        return;
    m_showUnused = show;
    invalidateFilter();
}

void ObjectFilterModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    invalidateFilter();
}

TPSObj *ObjectFilterModel::objectAt(const QModelIndex &index) const
{
    return m_source.objectAt(mapToSource(index));
}

QModelIndex ObjectFilterModel::indexOfKey(const QString &key) const
{
    return mapFromSource(m_source.indexOfKey(key));
}

bool ObjectFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const TPSObj *obj = m_source.objectAt(m_source.index(sourceRow, 0, sourceParent));
    if (!obj)
        return false;
    if (!obj->Used && !m_showUnused)
        return false;
    return m_filterText.isEmpty() || obj->ObjNam.contains(m_filterText, Qt::CaseInsensitive)
        || obj->ObjDescr.contains(m_filterText, Qt::CaseInsensitive);
}

static const QString &sortText(const TPSObj &obj, int column)
{
    switch (column) {
    case ObjectListModel::KindColumn:
        return obj.ObjTyp;
    case ObjectListModel::DescriptionColumn:
        return obj.ObjDescr;
    }
    return obj.ObjNam;
}

bool ObjectFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Straight from the records: going through QVariant costs more than the comparison.
    const TPSObj *l = m_source.objectAt(left);
    const TPSObj *r = m_source.objectAt(right);
    if (!l || !r)
        return QSortFilterProxyModel::lessThan(left, right);
    return m_collator.compare(sortText(*l, left.column()), sortText(*r, left.column())) < 0;
}
