#pragma once
// A flat item model over one list of the document's project. It owns nothing: row i is
// entry i of the list, read live, and the model only turns the document's announcements
// into row signals. Subclasses give the columns.

#include "core/model/project_document.h"

#include <QAbstractTableModel>

class ProjectListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ProjectListModel(ProjectDocument &doc, ProjectList list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

protected:
    /// Number of entries the list holds right now.
    virtual qsizetype listCount() const = 0;
    /// True when row may be read: announced and present in the list. Between a reset's
    /// announcement and its end the old entries may be gone, so nothing may be read.
    bool readable(const QModelIndex &index) const;

    ProjectDocument &m_doc;

private:
    void beginReset();
    void endReset();
    void changed(qsizetype index);

    ProjectList m_list;
    // Rows as announced; the list may already differ between a begin and its end.
    mutable qsizetype m_count = -1;
    int m_resetDepth = 0;
};
