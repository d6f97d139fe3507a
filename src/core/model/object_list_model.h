#pragma once
// The objects of ObjList for the central editor: ObjectListModel lists them in project
// order, ObjectFilterModel sorts them by name (alphabetically as the user's language has
// it, ignoring case) and hides unused ones and those that do not match the typed filter.
// Neither keeps a pointer to an object between calls.

#include "core/model/project_list_model.h"

#include <QCollator>
#include <QSortFilterProxyModel>

class ObjectListModel : public ProjectListModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, KindColumn, DescriptionColumn, ColumnCount };
    enum Role {
        /// The list key (the name as typed), by which the object is found again.
        KeyRole = Qt::UserRole + 1,
        UsedRole,
    };

    explicit ObjectListModel(ProjectDocument &doc, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The object of a row of this model, null for an invalid index. Valid until the
    /// document next announces a change of ObjList.
    TPSObj *objectAt(const QModelIndex &index) const;
    /// The row of the object with key (ignoring case), invalid when there is none.
    QModelIndex indexOfKey(const QString &key) const;

protected:
    qsizetype listCount() const override;
};

class ObjectFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ObjectFilterModel(ObjectListModel &source, QObject *parent = nullptr);

    bool showUnused() const { return m_showUnused; }
    /// Objects whose Used flag is off are listed only while this is on.
    void setShowUnused(bool show);
    QString filterText() const { return m_filterText; }
    /// Only objects whose name or description contains text, ignoring case; empty shows all.
    void setFilterText(const QString &text);

    TPSObj *objectAt(const QModelIndex &index) const;
    /// The row of the object with key, invalid when there is none or it is filtered out.
    QModelIndex indexOfKey(const QString &key) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    ObjectListModel &m_source;
    QCollator m_collator;
    bool m_showUnused = false;
    QString m_filterText;
};
