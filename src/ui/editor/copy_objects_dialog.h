#pragma once
// "Objekte/Makros kopieren": copies chosen objects and macros under names whose variable
// characters change, or copies macro programs into existing objects, as one undo step.

#include <QDialog>

class ProjectDocument;
class Prompter;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

class CopyObjectsDialog : public QDialog
{
    Q_OBJECT
public:
    /// preselected: the object chosen in the caller's list, or empty.
    CopyObjectsDialog(ProjectDocument &doc, Prompter &prompter, const QString &preselected = {},
        QWidget *parent = nullptr);

    QListWidget *sourceList() const { return m_sources; }
    QLineEdit *variableField() const { return m_variable; }
    QLineEdit *replacementField() const { return m_replacement; }
    QCheckBox *alsoInPrograms() const { return m_alsoInPrograms; }
    QRadioButton *intoExisting() const { return m_intoExisting; }
    QRadioButton *newObjects() const { return m_newObjects; }
    QLineEdit *newNameField() const { return m_newName; }

    /// "Kopieren starten": copies, or tells why not and stays open.
    void accept() override;

private:
    void updateFields();
    void saveProject();

    ProjectDocument &m_doc;
    Prompter &m_prompter;
    QListWidget *m_sources;
    QLineEdit *m_variable;
    QLineEdit *m_replacement;
    QCheckBox *m_alsoInPrograms;
    QRadioButton *m_intoExisting;
    QRadioButton *m_newObjects;
    QLineEdit *m_newName;
};

/// Runs the dialog modally; true when it copied.
bool CopyObjects(ProjectDocument &doc, Prompter &prompter, const QString &preselected = {},
    QWidget *parent = nullptr);
