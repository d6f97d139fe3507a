#pragma once
// The object groups of GroupList in project order, one column. The central editor shows
// them sorted: put a sorting proxy in front.

#include "core/model/project_list_model.h"

class GroupListModel : public ProjectListModel
{
    Q_OBJECT
public:
    explicit GroupListModel(ProjectDocument &doc, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    qsizetype listCount() const override;
};
