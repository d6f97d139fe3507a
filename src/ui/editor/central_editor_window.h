#pragma once
// TEinstellF "Einstellungen": the central editor of the project's views, objects and object
// groups. Its lists are the core item models over the document; every change it makes is an
// undo command of the document. The dialogs it opens for single objects are handed in as
// actions, so a button exists only once its dialog does.

#include <QDialog>

#include <functional>
#include <optional>

class GroupListModel;
class ObjectFilterModel;
class ObjectListModel;
class ProjectDocument;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class ViewListModel;
struct TPSObj;

class TEinstellF : public QDialog
{
    Q_OBJECT

public:
    /// What the object buttons open; an empty function leaves its button out.
    struct Actions
    {
        /// "&Neues Objekt": the new object's name, or empty when none was made.
        std::function<QString()> newObject;
        /// "&Bearbeiten": the object definition of obj.
        std::function<void(TPSObj &obj)> editObject;
        /// "Be&züge anzeigen": where obj is used, display only.
        std::function<void(TPSObj &obj)> showReferences;
        /// Before deleting: true when obj may go (no references, or the user insists).
        std::function<bool(TPSObj &obj)> confirmDelete;
        std::function<void()> copyObjects;
        std::function<void()> typeDefinition;
        std::function<void()> specialObjects;
        /// "Modulaus&wahl": the module selection, shown at the editor's place.
        std::function<void()> moduleSelection;
        /// The picture file for a view, started in folder; empty when cancelled.
        std::function<QString(const QString &folder)> choosePicture;
        /// A colour for a view, started at the current one.
        std::function<std::optional<QColor>(const QColor &current)> chooseColor;
    };

    TEinstellF(
        ProjectDocument &document, Prompter &prompter, Actions actions, QWidget *parent = nullptr);
    ~TEinstellF() override;

    /// Below the main window: top = its bottom + twice its frame width + 5, left = its left
    /// minus twice its frame width, both at least 0.
    static QPoint placementBelow(const QRect &mainFrame, int frameWidth);

    QTabWidget *pages() const { return m_pages; }
    /// The object selected in the list, null when none is.
    TPSObj *selectedObject() const;
    void selectObject(const QString &key);
    /// The text under the object list: how many objects it shows.
    QString countText() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildViewsPage();
    QWidget *buildObjectsPage();
    QWidget *buildGeneralPage();
    QPushButton *objectButton(const QString &text, const QString &hint, const char *name);

    void renameObject();
    void deleteObject();
    void editSelected();
    void updateCount();

    QString selectedView() const;
    void selectView(int row);
    void showView();
    void newView();
    void renameView();
    void deleteView();
    void choosePicture();
    void removePicture();
    void chooseColor();
    void updateViewButtons();

    void newGroup();
    void deleteGroup();

    ProjectDocument &m_doc;
    Prompter &m_prompter;
    Actions m_actions;
    bool m_unlockObjDelete = false;

    QTabWidget *m_pages;
    // Objects
    ObjectListModel *m_objectModel;
    ObjectFilterModel *m_objectFilter;
    QLineEdit *m_filter;
    QListView *m_objects;
    QLabel *m_count;
    QCheckBox *m_showUnused;
    QPushButton *m_deleteObject = nullptr;
    QLabel *m_unlock = nullptr;
    // Views
    ViewListModel *m_viewModel;
    QListView *m_views;
    QLabel *m_preview;
    QLabel *m_pictureLabel;
    QLabel *m_colour;
    QPushButton *m_renameView;
    QPushButton *m_deleteView;
    QPushButton *m_pictureButton;
    QPushButton *m_removePicture;
    QPushButton *m_colourButton;
    int m_dragRow = -1;
    QPoint m_dragStart;
    // Groups
    GroupListModel *m_groupModel;
    QSortFilterProxyModel *m_groupSorted;
    QListView *m_groups;
};
