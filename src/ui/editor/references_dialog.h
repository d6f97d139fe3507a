#pragma once
// The references window: the statement lines that use an object, shown for information or
// before the object (or a module with its objects) is deleted.

#include "core/model/object_references.h"
#include "ui/editor/editor_context.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

/// Opens the program of an object at a line (index in its AnwList, from 0).
using OpenProgramAt = std::function<void(const QString &objectName, int line)>;

class ReferencesDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { ShowOnly, ConfirmObjectDelete, ConfirmModuleDelete };

    /// names: the object searched for, or every object of a module being deleted.
    ReferencesDialog(const EditorContext &context, const QStringList &names, Mode mode,
        OpenProgramAt openProgram = {});

    /// Searches again (after a program was edited).
    void search();
    /// The lines found; -1 once the user chose to delete anyway.
    int count() const { return m_count; }
    const QList<ObjectReference> &references() const { return m_refs; }

    QListWidget *list() const { return m_list; }
    QLabel *headLine() const { return m_head; }
    QPushButton *deleteAnyway() const { return m_deleteAnyway; }

private:
    void openEntry(int row);

    EditorContext m_context;
    QStringList m_names;
    Mode m_mode;
    OpenProgramAt m_openProgram;
    QList<ObjectReference> m_refs;
    int m_count = 0;
    QLabel *m_head;
    QListWidget *m_list;
    QPushButton *m_deleteAnyway;
};

/// "Be&züge anzeigen": the references of the object called name, for information.
void ShowObjectReferences(
    const EditorContext &context, const QString &name, const OpenProgramAt &openProgram = {});

/// Before deleting the object called name: true when nothing uses it or the user chose
/// "Löschen obwohl Bezüge vorhanden sind"; the window shows only when something uses it.
bool ConfirmObjectDelete(
    const EditorContext &context, const QString &name, const OpenProgramAt &openProgram = {});

/// The same before deleting a module, over the names of the objects of its channels.
bool ConfirmModuleDelete(const EditorContext &context, const QStringList &objectNames,
    const OpenProgramAt &openProgram = {});
