#pragma once
// Many changes to objects, channels and modules made directly on the live project (a module
// built with its channels, an import, a device dialog stepping through channels) become one
// undo command. The edit notes the three lists and the records' values when it starts; commit
// compares and pushes one command holding only what was added or changed; rollback puts the
// project back as it was. Records may be added, changed, renamed and reordered meanwhile, not
// deleted (deleting goes through the document's own commands).

#include <QString>
#include <QStringList>

#include <memory>

class ProjectDocument;
class Project;

class RecordedEdit
{
public:
    explicit RecordedEdit(ProjectDocument &doc);
    /// Rolls back unless committed.
    ~RecordedEdit();
    RecordedEdit(const RecordedEdit &) = delete;
    RecordedEdit &operator=(const RecordedEdit &) = delete;

    Project &project();

    /// Pushes one undo command named text when anything changed; true when it pushed. The
    /// windows over the lists are told by the command's first run.
    bool commit(const QString &text);
    /// Puts the project back as it was at the start; records added meanwhile are freed.
    void rollback();

    struct State;

private:
    ProjectDocument &m_doc;
    std::unique_ptr<State> m_before;
    bool m_done = false;
};
