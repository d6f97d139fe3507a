/*
 * Runs the window where project modules are added from the catalogue, edited, deleted and marked
 * for reset. The left list shows catalogue types, filtered by the system combo box, with a hint
 * and a picture. The right tree shows the project's modules from ModuleTreeModel through the
 * ModuleOrder proxy, with a description panel for the current one. Every change goes through the
 * document's undo stack, as a committed RecordedEdit or through projectcmd::deleteModule, and the
 * model's dataChanged and modelReset signals re-run moduleSelected. m_currentName remembers the
 * shown module so a model reset can select it again; import, name entry and editing use the
 * caller's Actions callbacks when set.
 */
#include "ui/hardware/module_selection_window.h"

#include "core/hardware/module_builder.h"
#include "core/model/module_catalogue.h"
#include "core/model/module_tree_model.h"
#include "core/model/project.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/recorded_edit.h"
#include "ui/editor/references_dialog.h"
#include "ui/widgets/eingabe_dialog.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Shared by all windows: the manual HomeMatic warning appears once until
// resetManualHomeMaticWarning clears the flag again.
bool manualHomeMaticWarned = false;

const QString noEntry = QStringLiteral("Kein Eintrag ausgewählt");

// Modules by name as a German reader sorts them; channels stay in their module's order.
class ModuleOrder : public QSortFilterProxyModel
{
public:
    explicit ModuleOrder(QObject *parent)
        : QSortFilterProxyModel(parent)
    {
        // Case-insensitive with numeric mode, so "Modul 2" sorts before "Modul 10" and "abc" sorts
        // with "ABC".
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        m_collator.setNumericMode(true);
    }

protected:
    // Rows with a valid parent are channels and compare by source row, so they keep their module's
    // order; only top-level module rows are sorted by name.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        if (left.parent().isValid())
            return left.row() < right.row();
        return m_collator.compare(left.data().toString(), right.data().toString()) < 0;
    }

private:
    QCollator m_collator { QLocale(QLocale::German, QLocale::Germany) };
};

} // namespace

void ModuleSelectionWindow::resetManualHomeMaticWarning()
{
    manualHomeMaticWarned = false;
}

ModuleSelectionWindow::ModuleSelectionWindow(ProjectDocument &doc, const ModuleCatalogue &catalogue,
    Prompter &prompter, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_catalogue(catalogue)
    , m_prompter(prompter)
    , m_actions(std::move(actions))
{
    setWindowTitle(QStringLiteral("Modulauswahl"));
    setObjectName(QStringLiteral("ModuleSelectionWindow"));
    const QString families = doc.project().EinstData.HardwareFamilies;

    // Left: the catalogue.
    auto *catalogueBox = new QVBoxLayout;
    auto *systemRow = new QHBoxLayout;
    m_systemLabel = new QLabel(QStringLiteral("System"), this);
    m_system = new QComboBox(this);
    m_system->setObjectName(QStringLiteral("systemBox"));
    // The item data is the SysID to filter by; 0 shows every type.
    m_system->addItem(QStringLiteral("Alle"), 0);
    if (families.contains(QLatin1String("HM;")))
        m_system->addItem(QStringLiteral("HomeMatic"), 6000);
    if (families.contains(QLatin1String("FHZ;")))
        m_system->addItem(QStringLiteral("FHZ2000"), 2000);
    m_systemLabel->setBuddy(m_system);
    systemRow->addWidget(m_systemLabel);
    systemRow->addWidget(m_system, 1);
    // The system row appears only when the families string is longer than 6 characters: "HM;FHZ;"
    // has 7 and shows it, while "HM;" or "FHZ;" alone hides it.
    const bool showSystem = families.size() > 6;
    m_systemLabel->setVisible(showSystem);
    m_system->setVisible(showSystem);
    catalogueBox->addLayout(systemRow);
    auto *catalogueLabel = new QLabel(QStringLiteral("Modul&katalog"), this);
    m_catalogueList = new QListWidget(this);
    m_catalogueList->setObjectName(QStringLiteral("catalogueList"));
    catalogueLabel->setBuddy(m_catalogueList);
    catalogueBox->addWidget(catalogueLabel);
    catalogueBox->addWidget(m_catalogueList, 1);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("catalogueHint"));
    m_hint->setWordWrap(true);
    catalogueBox->addWidget(m_hint);
    m_typePicture = new QLabel(this);
    m_typePicture->setObjectName(QStringLiteral("cataloguePicture"));
    m_typePicture->setFixedHeight(120);
    m_typePicture->setAlignment(Qt::AlignCenter);
    catalogueBox->addWidget(m_typePicture);
    auto *importRow = new QHBoxLayout;
    m_import = new QPushButton(QStringLiteral("Module importieren"), this);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_importVirtual = new QCheckBox(QStringLiteral("auch virtuelle Module importieren"), this);
    m_importVirtual->setObjectName(QStringLiteral("importVirtual"));
    importRow->addWidget(m_import);
    importRow->addWidget(m_importVirtual, 1);
    catalogueBox->addLayout(importRow);
    // Import is offered only when the families contain HomeMatic.
    const bool homeMatic = families.contains(QLatin1String("HM;"));
    m_import->setVisible(homeMatic);
    m_importVirtual->setVisible(homeMatic);

    // Middle: moving a type across.
    auto *middle = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("&Übernehmen >>"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setToolTip(QStringLiteral("das im linken Listfenster ausgewählte Modul übernehmen"));
    middle->addStretch(1);
    middle->addWidget(m_add);
    middle->addStretch(1);

    // Right: the project's modules.
    auto *moduleBox = new QVBoxLayout;
    auto *modulesLabel = new QLabel(QStringLiteral("&Module des Projekts"), this);
    // The tree shows the proxy, so view indexes must be mapped to source indexes before asking the
    // model for a module.
    m_model = new ModuleTreeModel(doc, this);
    m_sorted = new ModuleOrder(this);
    m_sorted->setSourceModel(m_model);
    m_modules = new QTreeView(this);
    m_modules->setObjectName(QStringLiteral("moduleList"));
    m_modules->setModel(m_sorted);
    m_modules->setSortingEnabled(true);
    // Sorting is on the name column, ascending; ModuleOrder decides the order within it.
    m_modules->sortByColumn(ModuleTreeModel::NameColumn, Qt::AscendingOrder);
    m_modules->setSelectionMode(QAbstractItemView::SingleSelection);
    m_modules->setUniformRowHeights(true);
    m_modules->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_modules->header()->setStretchLastSection(true);
    m_modules->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter gives the tree's Delete key the meaning of deleting the current module (see
    // eventFilter).
    m_modules->installEventFilter(this);
    modulesLabel->setBuddy(m_modules);
    moduleBox->addWidget(modulesLabel);
    moduleBox->addWidget(m_modules, 1);
    m_description = new QFrame(this);
    m_description->setObjectName(QStringLiteral("moduleDescription"));
    m_description->setFrameShape(QFrame::StyledPanel);
    m_description->setAutoFillBackground(true);
    auto *descriptionLayout = new QGridLayout(m_description);
    m_moduleType = new QLabel(m_description);
    m_moduleType->setObjectName(QStringLiteral("moduleType"));
    m_moduleBez = new QLabel(m_description);
    m_moduleBez->setObjectName(QStringLiteral("moduleDesignation"));
    m_moduleBez->setWordWrap(true);
    m_modulePicture = new QLabel(m_description);
    m_modulePicture->setObjectName(QStringLiteral("modulePicture"));
    m_modulePicture->setFixedSize(120, 120);
    m_modulePicture->setAlignment(Qt::AlignCenter);
    descriptionLayout->addWidget(new QLabel(QStringLiteral("Typ:"), m_description), 0, 0);
    descriptionLayout->addWidget(m_moduleType, 0, 1);
    descriptionLayout->addWidget(m_moduleBez, 1, 0, 1, 2);
    descriptionLayout->addWidget(m_modulePicture, 0, 2, 2, 1);
    descriptionLayout->setColumnStretch(1, 1);
    moduleBox->addWidget(m_description);

    auto *buttons = new QGridLayout;
    m_edit = new QPushButton(QStringLiteral("&Bearbeiten"), this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_delete = new QPushButton(QStringLiteral("Modul &löschen"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_deleteAll = new QPushButton(QStringLiteral("&Alle Module löschen"), this);
    m_deleteAll->setObjectName(QStringLiteral("deleteAllButton"));
    m_resetAll = new QPushButton(QStringLiteral("Alle Module &reseten"), this);
    m_resetAll->setObjectName(QStringLiteral("resetAllButton"));
    auto *close = new QPushButton(QStringLiteral("&Schliessen"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(m_edit, 0, 0);
    buttons->addWidget(m_delete, 0, 1);
    buttons->addWidget(m_deleteAll, 0, 2);
    buttons->addWidget(m_resetAll, 1, 0);
    buttons->addWidget(close, 1, 2);
    moduleBox->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(catalogueBox, 1);
    layout->addLayout(middle);
    layout->addLayout(moduleBox, 1);

    setTabOrder(m_system, m_catalogueList);
    setTabOrder(m_catalogueList, m_import);
    setTabOrder(m_import, m_importVirtual);
    setTabOrder(m_importVirtual, m_add);
    setTabOrder(m_add, m_modules);
    setTabOrder(m_modules, m_edit);
    setTabOrder(m_edit, m_delete);
    setTabOrder(m_delete, m_deleteAll);
    setTabOrder(m_deleteAll, m_resetAll);
    setTabOrder(m_resetAll, close);

    // Changing the system refills the catalogue list and selects its first entry.
    connect(m_system, &QComboBox::currentIndexChanged, this, [this] { FillCatalogueList(); });
    connect(
        m_catalogueList, &QListWidget::currentRowChanged, this, [this] { catalogueSelected(); });
    connect(m_catalogueList, &QListWidget::itemDoubleClicked, this, [this] { AddModule(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddModule(); });
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_actions.importModules)
            m_actions.importModules(m_importVirtual->isChecked());
        moduleSelected();
    });
    connect(m_modules->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { moduleSelected(); });
    connect(m_modules, &QTreeView::doubleClicked, this, [this] { EditModule(); });
    // A right-click selects the row under the cursor and toggles its module's reset mark; clicks
    // on empty space are ignored.
    connect(m_modules, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_modules->indexAt(at);
        if (!index.isValid())
            return;
        m_modules->setCurrentIndex(index);
        toggleResetMark();
    });
    connect(m_edit, &QPushButton::clicked, this, [this] { EditModule(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteModuleChecked(); });
    connect(m_deleteAll, &QPushButton::clicked, this, [this] { DeleteAllModules(); });
    connect(m_resetAll, &QPushButton::clicked, this, [this] { ResetAllModules(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The description follows changes of the shown module (an edit, an undo).
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { moduleSelected(); });
    // A reset (a recorded edit, an undo) loses the current row: the same module stays chosen.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // If the remembered module no longer exists, the first row is taken; with an empty project
        // nothing is selected and the panel clears.
        if (!selectModule(m_currentName) && m_sorted->rowCount() > 0)
            m_modules->setCurrentIndex(m_sorted->index(0, 0));
        moduleSelected();
    });

    // The catalogue is filled first so its hint and picture are in place before the module panel
    // is set.
    FillCatalogueList();
    if (m_sorted->rowCount() > 0)
        m_modules->setCurrentIndex(m_sorted->index(0, 0));
    moduleSelected();
    resize(1000, 560);
}

ModuleSelectionWindow::~ModuleSelectionWindow() = default;

void ModuleSelectionWindow::FillCatalogueList()
{
    // currentData is the SysID stored with the chosen system item, 0 for all.
    const int system = m_system->currentData().toInt();
    m_catalogueList->clear();
    // Each item stores its catalogue index, because filtering makes list rows differ from
    // catalogue positions: with entries 0 to 2 filtered out, row 0 holds index 3.
    for (qsizetype i = 0; i < m_catalogue.count(); ++i) {
        const TModuleRec &type = m_catalogue.at(i);
        if (system != 0 && type.SysID != system)
            continue;
        auto *item = new QListWidgetItem(type.ModulTyp + QStringLiteral(" - ") + type.ModulBez);
        item->setData(Qt::UserRole, int(i));
        m_catalogueList->addItem(item);
    }
    if (m_catalogueList->count() > 0)
        m_catalogueList->setCurrentRow(0);
    catalogueSelected();
}

const TModuleRec *ModuleSelectionWindow::selectedType() const
{
    const QListWidgetItem *item = m_catalogueList->currentItem();
    if (!item)
        return nullptr;
    // The pointer refers into the catalogue itself, which this window only reads.
    return &m_catalogue.at(item->data(Qt::UserRole).toInt());
}

void ModuleSelectionWindow::showPicture(QLabel *label, const QString &resName)
{
    // Blue is the transparent colour of the module pictures; larger ones are scaled down only.
    QPixmap picture;
    // An empty resource name leaves the pixmap null, which hides the label below.
    if (!resName.isEmpty()) {
        QImage image(QStringLiteral(":/pictures/") + resName);
        if (!image.isNull()) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            const QRgb blue = qRgb(0, 0, 255);
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                // Masking with 0xFFFFFF compares only the colour and ignores alpha; writing 0
                // makes the matching pixel fully transparent.
                for (int x = 0; x < image.width(); ++x)
                    if ((line[x] & 0xFFFFFF) == (blue & 0xFFFFFF))
                        line[x] = 0;
            }
            picture = QPixmap::fromImage(image);
            // The room is the label's size at the time of the call, so the scale follows the
            // current layout.
            const QSize room = label->size();
            if (picture.width() > room.width() || picture.height() > room.height())
                picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    label->setPixmap(picture);
    // A null picture, from no name or an image that fails to load, hides the label so the layout
    // closes the gap.
    label->setVisible(!picture.isNull());
}

void ModuleSelectionWindow::catalogueSelected()
{
    const TModuleRec *type = selectedType();
    m_hint->setText(type ? type->ModulBez : QString());
    showPicture(m_typePicture, type ? type->ResName : QString());
}

TPSModul *ModuleSelectionWindow::selectedModule() const
{
    const QModelIndex index = m_modules->currentIndex();
    if (!index.isValid())
        return nullptr;
    // Column 0 is taken so any clicked column maps to the same row; a channel row is replaced by
    // its parent, so a selected channel acts on its module.
    QModelIndex source = m_sorted->mapToSource(index.siblingAtColumn(0));
    if (source.parent().isValid())
        source = source.parent();
    return m_model->moduleAt(source);
}

bool ModuleSelectionWindow::selectModule(const QString &name)
{
    // False when no project module has the name or the model has no row for it; the current
    // selection then stays as it was.
    const TPSModul *module = m_doc.project().ModulList.find(name);
    if (!module)
        return false;
    const QModelIndex index = m_sorted->mapFromSource(m_model->indexOfModule(module));
    if (!index.isValid())
        return false;
    m_modules->setCurrentIndex(index);
    return true;
}

void ModuleSelectionWindow::moduleSelected()
{
    const TPSModul *module = selectedModule();
    // m_currentName changes only when a module is selected, so a model reset with no current row
    // still finds the last one shown.
    if (module)
        m_currentName = module->Name;
    m_moduleType->setText(module ? module->ModTyp : QString());
    // The type is known by its identifier; modules of older files may carry only the type code.
    const TModuleRec *type = module ? m_catalogue.findByModID(module->ModID) : nullptr;
    if (module && !type)
        type = m_catalogue.find(module->ModTyp);
    m_moduleBez->setText(type ? type->ModulBez : QString());
    showPicture(m_modulePicture, type ? type->ResName : QString());
    QPalette palette = this->palette();
    // A module marked Reseted gets a yellow panel background; otherwise the window's own palette
    // is applied, undoing an earlier yellow.
    if (module && module->Reseted)
        palette.setColor(QPalette::Window, Qt::yellow);
    m_description->setPalette(palette);
}

void ModuleSelectionWindow::AddModule()
{
    const TModuleRec *type = selectedType();
    if (!type) {
        m_prompter.error(noEntry);
        return;
    }
    // Only types with SysID 6000, the value the system box lists as HomeMatic, trigger the
    // warning. The flag is set before asking, so the warning comes once even if the answer is No.
    if (type->SysID == 6000 && !manualHomeMaticWarned) {
        manualHomeMaticWarned = true;
        const QString question = QStringLiteral(
            "Die manuelle Modulauswahl ist nur sinnvoll für spezielle Fälle zum Einpflegen von "
            "Modulen die noch nicht angelernt wurden. Sie müssen dann später nach Anlernen des "
            "Moduls manuell eine Adresse eingeben.\nIm Normalfall erfolgt das Anlegen von "
            "Modulen über die Importfunktion. Wollen Sie trotzdem fortfahren?");
        if (m_prompter.question(question, Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
            return;
    }
    QString error;
    // ProposeModuleName yields an empty name with an error text when it cannot propose one, and
    // adding stops there.
    QString name = ProposeModuleName(m_doc.project(), *type, &error);
    if (name.isEmpty()) {
        m_prompter.error(error);
        return;
    }
    // Asks until a usable name is entered or the user cancels; a refused entry becomes the
    // proposal of the next round.
    for (;;) {
        std::optional<QString> entered;
        // The caller's askName replaces the built-in text dialog; an empty optional means cancel.
        if (m_actions.askName) {
            entered = m_actions.askName(name);
        } else {
            QString text = name;
            if (AskText(m_prompter, QStringLiteral("Eingabe"),
                    QStringLiteral("Bezeichnung für das Modul"), text, 2, 64, this))
                entered = text;
        }
        if (!entered)
            return;
        name = *entered;
        // Only trailing spaces are removed: "Keller  " becomes "Keller", while leading spaces
        // stay.
        while (name.endsWith(u' '))
            name.chop(1);
        if (name.isEmpty()) {
            m_prompter.error(QStringLiteral("Kein Name eingegeben"));
            continue;
        }
        if (m_doc.project().ModulList.contains(name)) {
            m_prompter.error(QStringLiteral("Dieser Eintrag existiert schon"));
            continue;
        }
        break;
    }
    // The module is created on the RecordedEdit's project, and the whole change is committed as
    // one undo step named "Modul hinzufügen".
    RecordedEdit edit(m_doc);
    AddModuleOfType(edit.project(), m_catalogue, type->ModulTyp, name, m_prompter);
    edit.commit(QStringLiteral("Modul hinzufügen"));
    // Selecting by name after the commit makes the new module current even after the model reset
    // handler re-selected the previous one.
    selectModule(name);
}

void ModuleSelectionWindow::DeleteModuleChecked()
{
    TPSModul *module = selectedModule();
    if (!module) {
        m_prompter.error(noEntry);
        return;
    }
    // The names of the objects behind the module's channels go to ConfirmModuleDelete, which can
    // stop the deletion before the yes/no question.
    QStringList objects;
    for (const TDevice *channel : module->DeviceList)
        if (channel->ObjP)
            objects << channel->ObjP->ObjNam;
    if (!ConfirmModuleDelete({ m_doc.project(), m_prompter, this }, objects))
        return;
    if (m_prompter.question(
            QStringLiteral("Soll das Modul wirklich gelöscht werden?"), Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    // The row is read before deleting, since the deletion changes the model; for a channel row its
    // module's row is used. Afterwards the row above is chosen: deleting row 3 selects row 2,
    // deleting row 0 selects the new row 0.
    const int row = m_modules->currentIndex().parent().isValid()
        ? m_modules->currentIndex().parent().row()
        : m_modules->currentIndex().row();
    projectcmd::deleteModule(m_doc, module->Name);
    if (m_sorted->rowCount() > 0)
        m_modules->setCurrentIndex(m_sorted->index(qMax(0, row - 1), 0));
    moduleSelected();
}

void ModuleSelectionWindow::DeleteAllModules()
{
    if (m_prompter.question(
            QStringLiteral("Es sollen alle Module gelöscht werden, wollen Sie fortfahren?"),
            Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    // Names are collected first because each deleteModule changes ModulList, which must not happen
    // while it is being iterated.
    QStringList names;
    for (const auto &e : m_doc.project().ModulList)
        names << e.rec->Name;
    if (names.isEmpty())
        return;
    // The macro makes all deletions one undo step; an empty project returns before it, so no empty
    // step is pushed.
    m_doc.undoStack().beginMacro(QStringLiteral("Alle Module löschen"));
    for (const QString &name : names)
        projectcmd::deleteModule(m_doc, name);
    m_doc.undoStack().endMacro();
    moduleSelected();
}

void ModuleSelectionWindow::EditModule()
{
    // With no current row the first module in the tree is taken.
    if (!m_modules->currentIndex().isValid() && m_sorted->rowCount() > 0)
        m_modules->setCurrentIndex(m_sorted->index(0, 0));
    TPSModul *module = selectedModule();
    if (!module) {
        m_prompter.error(noEntry);
        return;
    }
    // Without an editModule callback nothing is edited and the selection stays as it was.
    if (!m_actions.editModule)
        return;
    // The old name is the fallback when the edit was accepted but no row is found under the
    // module's current name.
    const QString before = module->Name;
    const bool accepted = m_actions.editModule(*module);
    // The caller's edit may have renamed the module; the list follows the project.
    if (accepted && !selectModule(module->Name))
        selectModule(before);
    moduleSelected();
}

void ModuleSelectionWindow::ResetAllModules()
{
    // One RecordedEdit clears EditChanged on every channel's object and sets Reseted on every
    // module, so undo reverts all of it as a single step.
    RecordedEdit edit(m_doc);
    for (const auto &e : edit.project().ModulList) {
        for (TDevice *channel : e.rec->DeviceList)
            if (channel->ObjP)
                channel->ObjP->EditChanged = false;
        e.rec->Reseted = true;
    }
    edit.commit(QStringLiteral("Alle Module reseten"));
    moduleSelected();
}

void ModuleSelectionWindow::toggleResetMark()
{
    TPSModul *module = selectedModule();
    if (!module)
        return;
    RecordedEdit edit(m_doc);
    // Each call flips the mark; the undo caption names the new state.
    module->Reseted = !module->Reseted;
    edit.commit(module->Reseted ? QStringLiteral("Modul zum Reset markieren")
                                : QStringLiteral("Reset-Markierung entfernen"));
    moduleSelected();
}

bool ModuleSelectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only Delete key presses on the module tree are consumed; every other event passes on to the
    // base class.
    if (watched == m_modules && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteModuleChecked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
