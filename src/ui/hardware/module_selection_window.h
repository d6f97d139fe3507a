#pragma once
// The module selection: the catalogue on the left, the project's modules on the right. Adds
// modules by hand (with their channels and objects), imports them from a central unit, opens
// a module's device dialog, deletes modules and keeps the reset marks. Every change is one
// undo command on the document.

#include <QWidget>

#include <functional>
#include <optional>

class ModuleCatalogue;
class ModuleTreeModel;
class ProjectDocument;
class Prompter;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
struct TModuleRec;
struct TPSModul;

class ModuleSelectionWindow : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        /// The device dialog of module; true when left with OK (the caller records the edit).
        std::function<bool(TPSModul &module)> editModule;
        /// "Module importieren" (with the virtual check box's state).
        std::function<void(bool importVirtual)> importModules;
        /// The name for a new module, proposal shown first; nothing when cancelled.
        std::function<std::optional<QString>(const QString &proposal)> askName;
    };

    ModuleSelectionWindow(ProjectDocument &doc, const ModuleCatalogue &catalogue,
        Prompter &prompter, Actions actions, QWidget *parent = nullptr);
    ~ModuleSelectionWindow() override;

    /// The warning before a HomeMatic type is added by hand comes once per program run.
    static void resetManualHomeMaticWarning();

    void AddModule();
    void DeleteModuleChecked();
    void DeleteAllModules();
    void EditModule();
    void ResetAllModules();
    /// Toggles the reset mark of the selected module.
    void toggleResetMark();

    /// The module selected in the list, or null.
    TPSModul *selectedModule() const;
    /// Selects the module called name (ignoring case); false when the list lacks it.
    bool selectModule(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillCatalogueList();
    void catalogueSelected();
    void moduleSelected();
    const TModuleRec *selectedType() const;
    void showPicture(QLabel *label, const QString &resName);

    ProjectDocument &m_doc;
    const ModuleCatalogue &m_catalogue;
    Prompter &m_prompter;
    Actions m_actions;

    QLabel *m_systemLabel;
    QComboBox *m_system;
    QListWidget *m_catalogueList;
    QLabel *m_hint;
    QLabel *m_typePicture;
    QPushButton *m_add;
    QPushButton *m_import;
    QCheckBox *m_importVirtual;
    ModuleTreeModel *m_model;
    QSortFilterProxyModel *m_sorted;
    QTreeView *m_modules;
    QFrame *m_description;
    QLabel *m_moduleType;
    QLabel *m_moduleBez;
    QLabel *m_modulePicture;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QPushButton *m_deleteAll;
    QPushButton *m_resetAll;
    QString m_currentName; // the module last shown, chosen again after a reset
};
