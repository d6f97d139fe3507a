#pragma once
// The views of ViewList by name, in their order (the user orders them), one column.

#include "core/model/project_list_model.h"

class ViewListModel : public ProjectListModel
{
    Q_OBJECT
public:
    explicit ViewListModel(ProjectDocument &doc, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The view of a row, null for an invalid index. Valid until the document next
    /// announces a change of ViewList.
    TViewInfo *viewAt(const QModelIndex &index) const;

protected:
    qsizetype listCount() const override;
};
