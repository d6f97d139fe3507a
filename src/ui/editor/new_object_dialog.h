#pragma once
// "Neues Objekt anlegen": name, description and kind of a new object; OK creates it as one
// undo step and stays open while the input is refused.

#include <QDialog>

class ProjectDocument;
class Prompter;
class QComboBox;
class QLineEdit;
class TExtInpEdt;

class NewObjectDialog : public QDialog
{
    Q_OBJECT
public:
    /// viewName: the view the object is placed on (empty for none); hasPicture: the caller
    /// shows the object with a picture, so its placement keeps its width.
    NewObjectDialog(ProjectDocument &doc, Prompter &prompter, const QString &viewName = {},
        bool hasPicture = false, QWidget *parent = nullptr);

    /// The name of the object created by OK; empty before.
    QString createdName() const { return m_created; }

    TExtInpEdt *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QComboBox *kindBox() const { return m_kind; }

    void accept() override;

private:
    ProjectDocument &m_doc;
    Prompter &m_prompter;
    QString m_viewName;
    bool m_hasPicture;
    QString m_created;
    TExtInpEdt *m_name;
    QLineEdit *m_description;
    QComboBox *m_kind;
};

/// Runs the dialog modally; the new object's name, or an empty text after Cancel.
QString NewObject(ProjectDocument &doc, Prompter &prompter, const QString &viewName = {},
    bool hasPicture = false, QWidget *parent = nullptr);
