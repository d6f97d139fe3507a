#pragma once
// The modules of ModulList in project order with their channels below them, each channel
// with the name of the object bound to it. The model mirrors the tree's shape (which
// module holds which channels) so that it can say what went away after a record is freed;
// the fields are read live. A mirrored record is dropped when its removal is announced,
// before the record goes, so the model never reads a freed record.

#include "core/model/project_document.h"

#include <QAbstractItemModel>
#include <QHash>

#include <memory>
#include <vector>

class ModuleTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, TypeColumn, DescriptionColumn, ObjectColumn, ColumnCount };

    explicit ModuleTreeModel(ProjectDocument &doc, QObject *parent = nullptr);
    ~ModuleTreeModel() override;

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The module of a top-level row, null otherwise. Valid until the document next
    /// announces a change of ModulList.
    TPSModul *moduleAt(const QModelIndex &index) const;
    /// The channel of a row below a module, null otherwise. Valid until the document next
    /// announces a change of DevList or ModulList.
    TDevice *channelAt(const QModelIndex &index) const;
    /// The row of a module or a channel, invalid when the tree does not show it.
    QModelIndex indexOfModule(const TPSModul *module) const;
    QModelIndex indexOfChannel(const TDevice *channel) const;

private:
    struct Node
    {
        TPSModul *module = nullptr;
        std::vector<TDevice *> channels;
        int row = 0;
    };

    void beginReset();
    void endReset();
    void rebuild();
    std::unique_ptr<Node> makeNode(TPSModul *module);
    void renumber(size_t from);
    void modulesAboutToBeRemoved(qsizetype first, qsizetype last);
    void modulesAdded(qsizetype first, qsizetype last);
    void channelsAboutToBeRemoved(qsizetype first, qsizetype last);
    void channelsAdded(qsizetype first, qsizetype last);
    void channelChanged(qsizetype index);
    void objectChanged(const TPSObj *obj);
    void objectsChanged(const QList<const TDevice *> &channels);
    // Brings a node's channels in line with its module's DeviceList without reading any
    // channel that has left it.
    void reconcile(Node &node);
    void removeChannelRows(Node &node, int first, int last);
    void channelDataChanged(const TDevice *channel);
    QModelIndex nodeIndex(const Node &node, int column = 0) const;

    ProjectDocument &m_doc;
    std::vector<std::unique_ptr<Node>> m_nodes;
    QHash<const TPSModul *, Node *> m_nodeOfModule;
    QHash<const TDevice *, Node *> m_nodeOfChannel;
    QList<const TDevice *> m_unbinding; // channels of objects announced to go
    int m_resetDepth = 0;
};
