#pragma once
// "Spezielle Objekte": the project's error, history, system-log and main-switch objects.

#include "core/model/object_references.h"

#include <QDialog>

class ProjectDocument;
class QComboBox;

class DesignatedObjectsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DesignatedObjectsDialog(ProjectDocument &doc, QWidget *parent = nullptr);

    QComboBox *box(SpecialObject which) const { return m_boxes[int(which)]; }

    /// Stores every choice, trimmed, as one undo step (none when nothing changed).
    void accept() override;

private:
    ProjectDocument &m_doc;
    QComboBox *m_boxes[kSpecialObjectCount] = {};
};

/// Runs the dialog modally; true when OK changed the project.
bool EditSpecialObjects(ProjectDocument &doc, QWidget *parent = nullptr);
