#include "core/model/module_tree_model.h"

#include <QSet>

#include <algorithm>
#include <utility>

ModuleTreeModel::ModuleTreeModel(ProjectDocument &doc, QObject *parent)
    : QAbstractItemModel(parent)
    , m_doc(doc)
{
    rebuild();
    connect(&doc, &ProjectDocument::aboutToReset, this, &ModuleTreeModel::beginReset);
    connect(&doc, &ProjectDocument::reset, this, &ModuleTreeModel::endReset);
    connect(&doc, &ProjectDocument::listAboutToBeReset, this, [this](ProjectList l) {
        if (l == ProjectList::Modules || l == ProjectList::Devices)
            beginReset();
    });
    connect(&doc, &ProjectDocument::listReset, this, [this](ProjectList l) {
        if (l == ProjectList::Modules || l == ProjectList::Devices) {
            endReset();
        } else if (l == ProjectList::Objects && m_resetDepth == 0) {
            for (const auto &node : m_nodes)
                if (!node->channels.empty())
                    Q_EMIT dataChanged(index(0, ObjectColumn, nodeIndex(*node)),
                        index(int(node->channels.size()) - 1, ObjectColumn, nodeIndex(*node)));
        }
    });
    connect(&doc, &ProjectDocument::recordsAdded, this,
        [this](ProjectList l, qsizetype first, qsizetype last) {
            if (m_resetDepth > 0)
                return;
            if (l == ProjectList::Modules)
                modulesAdded(first, last);
            else if (l == ProjectList::Devices)
                channelsAdded(first, last);
            else if (l == ProjectList::Objects)
                for (qsizetype i = first; i <= last; ++i)
                    objectChanged(m_doc.project().ObjList.at(i));
        });
    connect(&doc, &ProjectDocument::recordsAboutToBeRemoved, this,
        [this](ProjectList l, qsizetype first, qsizetype last) {
            if (m_resetDepth > 0)
                return;
            if (l == ProjectList::Modules) {
                modulesAboutToBeRemoved(first, last);
            } else if (l == ProjectList::Devices) {
                channelsAboutToBeRemoved(first, last);
            } else if (l == ProjectList::Objects) {
                for (qsizetype i = first; i <= last; ++i)
                    if (const TDevice *dev = m_doc.project().ObjList.at(i)->DeviceP)
                        m_unbinding.append(dev);
            }
        });
    connect(&doc, &ProjectDocument::recordsRemoved, this, [this](ProjectList l) {
        if (l != ProjectList::Objects)
            return;
        // The channels may have gone too: they are only looked up, never read.
        const QList<const TDevice *> channels = std::exchange(m_unbinding, {});
        if (m_resetDepth == 0)
            for (const TDevice *dev : channels)
                channelDataChanged(dev);
    });
    auto changed = [this](ProjectList l, qsizetype i) {
        if (m_resetDepth > 0)
            return;
        if (l == ProjectList::Modules) {
            if (Node *node = m_nodeOfModule.value(m_doc.project().ModulList.at(i))) {
                reconcile(*node);
                Q_EMIT dataChanged(nodeIndex(*node), nodeIndex(*node, ColumnCount - 1));
            }
        } else if (l == ProjectList::Devices) {
            channelChanged(i);
        } else if (l == ProjectList::Objects) {
            objectChanged(m_doc.project().ObjList.at(i));
        }
    };
    connect(&doc, &ProjectDocument::recordChanged, this, changed);
    connect(&doc, &ProjectDocument::recordRenamed, this,
        [changed](ProjectList l, qsizetype i, const QString &) { changed(l, i); });
}

ModuleTreeModel::~ModuleTreeModel() = default;

QModelIndex ModuleTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, nullptr);
    return createIndex(row, column, m_nodes[size_t(parent.row())].get());
}

QModelIndex ModuleTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    return nodeIndex(*static_cast<const Node *>(child.internalPointer()));
}

int ModuleTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_nodes.size());
    if (parent.internalPointer() || parent.column() != 0)
        return 0;
    return int(m_nodes[size_t(parent.row())]->channels.size());
}

int ModuleTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

TPSModul *ModuleTreeModel::moduleAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalPointer() || m_resetDepth > 0)
        return nullptr;
    return m_nodes[size_t(index.row())]->module;
}

TDevice *ModuleTreeModel::channelAt(const QModelIndex &index) const
{
    if (!index.isValid() || !index.internalPointer() || m_resetDepth > 0)
        return nullptr;
    return static_cast<const Node *>(index.internalPointer())->channels[size_t(index.row())];
}

QModelIndex ModuleTreeModel::indexOfModule(const TPSModul *module) const
{
    const Node *node = m_nodeOfModule.value(module);
    return node ? nodeIndex(*node) : QModelIndex();
}

QModelIndex ModuleTreeModel::indexOfChannel(const TDevice *channel) const
{
    Node *node = m_nodeOfChannel.value(channel);
    if (!node)
        return {};
    const auto it = std::find(node->channels.begin(), node->channels.end(), channel);
    return createIndex(int(it - node->channels.begin()), 0, node);
}

QVariant ModuleTreeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (const TPSModul *mod = moduleAt(index)) {
        switch (index.column()) {
        case NameColumn:
            return mod->Name;
        case TypeColumn:
            return mod->ModTyp;
        case DescriptionColumn:
            return mod->Bez;
        }
    } else if (const TDevice *dev = channelAt(index)) {
        switch (index.column()) {
        case NameColumn:
            return dev->DevNam;
        case DescriptionColumn:
            return dev->DevBez;
        case ObjectColumn:
            if (dev->ObjP)
                return dev->ObjP->ObjNam;
            break;
        }
    }
    return {};
}

QVariant ModuleTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case TypeColumn:
        return QStringLiteral("Typ");
    case DescriptionColumn:
        return QStringLiteral("Bezeichnung");
    case ObjectColumn:
        return QStringLiteral("Objekt");
    }
    return {};
}

void ModuleTreeModel::beginReset()
{
    if (m_resetDepth++ == 0)
        beginResetModel();
}

void ModuleTreeModel::endReset()
{
    if (m_resetDepth == 0 || --m_resetDepth > 0)
        return;
    rebuild();
    endResetModel();
}

void ModuleTreeModel::rebuild()
{
    m_nodeOfModule.clear();
    m_nodeOfChannel.clear();
    m_unbinding.clear();
    m_nodes.clear();
    const auto &modules = m_doc.project().ModulList;
    m_nodes.reserve(size_t(modules.count()));
    for (const auto &e : modules)
        m_nodes.push_back(makeNode(e.rec.get()));
    renumber(0);
}

std::unique_ptr<ModuleTreeModel::Node> ModuleTreeModel::makeNode(TPSModul *module)
{
    auto node = std::make_unique<Node>();
    node->module = module;
    node->channels.assign(module->DeviceList.begin(), module->DeviceList.end());
    m_nodeOfModule.insert(module, node.get());
    for (const TDevice *dev : node->channels)
        m_nodeOfChannel.insert(dev, node.get());
    return node;
}

void ModuleTreeModel::renumber(size_t from)
{
    for (size_t i = from; i < m_nodes.size(); ++i)
        m_nodes[i]->row = int(i);
}

void ModuleTreeModel::modulesAdded(qsizetype first, qsizetype last)
{
    const auto &modules = m_doc.project().ModulList;
    if (first > qsizetype(m_nodes.size()) || last >= modules.count()) {
        // Announced rows that do not fit what the tree shows: start again rather than lie.
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }
    beginInsertRows(QModelIndex(), int(first), int(last));
    std::vector<std::unique_ptr<Node>> added;
    for (qsizetype i = first; i <= last; ++i)
        added.push_back(makeNode(modules.at(i)));
    m_nodes.insert(m_nodes.begin() + first, std::make_move_iterator(added.begin()),
        std::make_move_iterator(added.end()));
    renumber(size_t(first));
    endInsertRows();
}

void ModuleTreeModel::modulesAboutToBeRemoved(qsizetype first, qsizetype last)
{
    // Found by record, not by position, so that a tree out of step loses the right rows.
    QList<int> rows;
    for (qsizetype i = first; i <= last; ++i)
        if (const Node *node = m_nodeOfModule.value(m_doc.project().ModulList.at(i)))
            rows.append(node->row);
    std::sort(rows.begin(), rows.end());
    while (!rows.isEmpty()) {
        const int end = rows.takeLast();
        int begin = end;
        while (!rows.isEmpty() && rows.last() == begin - 1)
            begin = rows.takeLast();
        beginRemoveRows(QModelIndex(), begin, end);
        for (int r = begin; r <= end; ++r) {
            Node &node = *m_nodes[size_t(r)];
            m_nodeOfModule.remove(node.module);
            for (const TDevice *dev : node.channels)
                if (m_nodeOfChannel.value(dev) == &node)
                    m_nodeOfChannel.remove(dev);
        }
        m_nodes.erase(m_nodes.begin() + begin, m_nodes.begin() + end + 1);
        renumber(size_t(begin));
        endRemoveRows();
    }
}

void ModuleTreeModel::channelsAboutToBeRemoved(qsizetype first, qsizetype last)
{
    for (qsizetype i = first; i <= last; ++i) {
        const TDevice *dev = m_doc.project().DevList.at(i);
        if (Node *node = m_nodeOfChannel.value(dev)) {
            const auto it = std::find(node->channels.begin(), node->channels.end(), dev);
            const int row = int(it - node->channels.begin());
            removeChannelRows(*node, row, row);
        }
    }
}

void ModuleTreeModel::channelsAdded(qsizetype first, qsizetype last)
{
    QList<Node *> nodes;
    for (qsizetype i = first; i <= last; ++i)
        if (Node *node = m_nodeOfModule.value(m_doc.project().DevList.at(i)->ModulP))
            if (!nodes.contains(node))
                nodes.append(node);
    for (Node *node : nodes)
        reconcile(*node);
}

void ModuleTreeModel::channelChanged(qsizetype index)
{
    const TDevice *dev = m_doc.project().DevList.at(index);
    Node *before = m_nodeOfChannel.value(dev);
    Node *now = m_nodeOfModule.value(dev->ModulP);
    if (before && before != now)
        reconcile(*before);
    if (now)
        reconcile(*now);
    channelDataChanged(dev);
}

void ModuleTreeModel::objectChanged(const TPSObj *obj)
{
    if (obj->DeviceP)
        channelDataChanged(obj->DeviceP);
}

void ModuleTreeModel::reconcile(Node &node)
{
    const QList<TDevice *> &live = node.module->DeviceList;
    const QSet<const TDevice *> present(live.begin(), live.end());
    auto &rows = node.channels;
    for (int r = int(rows.size()) - 1; r >= 0; --r) {
        if (present.contains(rows[size_t(r)]))
            continue;
        int begin = r;
        while (begin > 0 && !present.contains(rows[size_t(begin) - 1]))
            --begin;
        removeChannelRows(node, begin, r);
        r = begin;
    }
    // What stayed must keep its order; a reordered module is shown again from scratch.
    qsizetype j = 0;
    for (const TDevice *dev : rows) {
        while (j < live.size() && live[j] != dev)
            ++j;
        if (j == live.size()) {
            removeChannelRows(node, 0, int(rows.size()) - 1);
            break;
        }
        ++j;
    }
    size_t r = 0;
    for (qsizetype i = 0; i < live.size();) {
        if (r < rows.size() && rows[r] == live[i]) {
            ++r;
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < live.size() && (r >= rows.size() || rows[r] != live[i]))
            ++i;
        const int count = int(i - begin);
        beginInsertRows(nodeIndex(node), int(r), int(r) + count - 1);
        rows.insert(rows.begin() + qsizetype(r), live.begin() + begin, live.begin() + i);
        for (qsizetype k = begin; k < i; ++k)
            m_nodeOfChannel.insert(live[k], &node);
        endInsertRows();
        r += size_t(count);
    }
}

void ModuleTreeModel::removeChannelRows(Node &node, int first, int last)
{
    if (first > last)
        return;
    beginRemoveRows(nodeIndex(node), first, last);
    for (int r = first; r <= last; ++r)
        if (m_nodeOfChannel.value(node.channels[size_t(r)]) == &node)
            m_nodeOfChannel.remove(node.channels[size_t(r)]);
    node.channels.erase(node.channels.begin() + first, node.channels.begin() + last + 1);
    endRemoveRows();
}

void ModuleTreeModel::channelDataChanged(const TDevice *channel)
{
    const QModelIndex first = indexOfChannel(channel);
    if (first.isValid())
        Q_EMIT dataChanged(first, first.siblingAtColumn(ColumnCount - 1));
}

QModelIndex ModuleTreeModel::nodeIndex(const Node &node, int column) const
{
    return createIndex(node.row, column, nullptr);
}
