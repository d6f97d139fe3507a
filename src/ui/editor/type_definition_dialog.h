#pragma once
// "Typendefinition": the user's own object kinds with their states and state pictures. The
// kinds belong to the workstation and live in the global definitions file, not in the
// project: OK writes that file at once and leaves the project and its undo steps alone.

#include "core/model/object_references.h"

#include <QDialog>

#include <functional>

class Project;
class ProjectDocument;
class Prompter;
class QLabel;
class QListWidget;
class QPushButton;
class TextAsker;

/// Picks a picture for a state: the picture reference (source letter and name) or an empty
/// text when the user cancelled. current is the state's picture so far.
using PictureChooser = std::function<QString(const QString &current)>;

class TypeDefinitionDialog : public QDialog
{
    Q_OBJECT
public:
    /// Works on a copy of project's user kinds; kinds() hands the result back.
    TypeDefinitionDialog(const Project &project, Prompter &prompter, TextAsker &asker,
        PictureChooser choosePicture, QWidget *parent = nullptr);

    const QList<UserKind> &kinds() const { return m_kinds; }

    QListWidget *kindList() const { return m_kindList; }
    QListWidget *stateList() const { return m_stateList; }
    QLabel *picture() const { return m_picture; }
    QLabel *picturePath() const { return m_picturePath; }
    /// Selects the list entry of a kind by name; false when it is not listed.
    bool selectKind(const QString &name);

private:
    struct Entry
    {
        QString shown;
        QString name;
        bool reserved = false;
    };

    void fillKinds(const QString &select);
    void showKind();
    void showPicture();
    UserKind *currentKind();
    int currentState() const;
    bool needState();
    void statesChanged(int select);

    void newKind();
    void deleteKind();
    void newState();
    void deleteState();
    void moveState(int step);
    void choosePicture();
    void removePicture();

    const Project &m_project;
    Prompter &m_prompter;
    TextAsker &m_asker;
    PictureChooser m_choosePicture;
    QList<UserKind> m_kinds;
    QList<Entry> m_entries;
    QListWidget *m_kindList;
    QListWidget *m_stateList;
    QPushButton *m_deleteKind;
    QList<QPushButton *> m_stateButtons;
    QLabel *m_picture;
    QLabel *m_picturePath;
};

/// The picture selection over the program's picture library.
QString ChooseLibraryPicture(Prompter &prompter, QWidget *parent, const QString &current);

/// Runs the dialog modally. OK puts the user kinds into the project's kind lists as one undo
/// step (the project file holds them) and writes the global definitions file (to path, or to
/// its usual place when path is empty); true then.
bool EditTypeDefinitions(
    ProjectDocument &doc, Prompter &prompter, QWidget *parent = nullptr, const QString &path = {});
