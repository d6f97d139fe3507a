/*
 * Non-modal settings dialog with three pages: views, objects and object groups. Each page shows a
 * list model over the ProjectDocument and changes the project only through projectcmd functions,
 * then selects a row again so the selection follows the change. The optional callbacks in Actions
 * decide which object buttons exist, and the picture and colour choosers fall back to Qt dialogs
 * when none are given. An event filter adds Delete-key deletion on the three lists, Escape
 * clearing of the search field, a double-click unlock for deleting module objects and
 * drag-to-reorder of views.
 */
#include "ui/editor/central_editor_window.h"

#include "core/model/group_list_model.h"
#include "core/model/object_list_model.h"
#include "core/model/project.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/view_group_commands.h"
#include "core/model/view_list_model.h"
#include "ui/widgets/eingabe_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kNoView = QStringLiteral("Keine Ansicht ausgewählt");
const QString kNoEntry = QStringLiteral("Kein Eintrag ausgewählt");

// Example: 0x0000FF gives pure red (255, 0, 0), and 0xFF0000 gives pure blue.
QColor colourOf(quint32 bgr)
{
    // Stored as the old Windows colour value: red in the low byte.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Reverses colourOf and drops alpha, so pure blue (0, 0, 255) is stored as 0xFF0000.
quint32 storedColour(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace

TEinstellF::TEinstellF(
    ProjectDocument &document, Prompter &prompter, Actions actions, QWidget *parent)
    : QDialog(parent)
    , m_doc(document)
    , m_prompter(prompter)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("TEinstellF"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(false);
    // Missing picture and colour choosers are filled in with Qt dialogs, because choosePicture and
    // chooseColor call these callbacks without checking them.
    if (!m_actions.choosePicture)
        m_actions.choosePicture = [this](const QString &folder) {
            QFileDialog dialog(this, QStringLiteral("Bild aussuchen"), folder);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setNameFilter(
                QStringLiteral("Bild-Datei (*.png *.bmp *.jpg *.PNG *.BMP *.JPG)"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            // Cancelling gives an empty string, which choosePicture treats as no change.
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        };
    if (!m_actions.chooseColor)
        m_actions.chooseColor = [this](const QColor &current) -> std::optional<QColor> {
            const QColor c = QColorDialog::getColor(current, this,
                QStringLiteral("Hintergrundfarbe"), QColorDialog::DontUseNativeDialog);
            // A cancelled colour dialog gives an invalid colour, which becomes nullopt so that
            // chooseColor changes nothing.
            return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
        };

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // The tab order fixes the indexes views 0, objects 1 and general 2; showEvent relies on index
    // 1 being the objects page.
    m_pages->addTab(buildViewsPage(), QStringLiteral("&Ansichten"));
    m_pages->addTab(buildObjectsPage(), QStringLiteral("&Objekte"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("All&gemein"));

    auto *close = new QPushButton(QStringLiteral("&Schliessen"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Closing only accepts the dialog; every change was already made through a command when its
    // button was used.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(760, 520);
}

TEinstellF::~TEinstellF() = default;

QPoint TEinstellF::placementBelow(const QRect &mainFrame, int frameWidth)
{
    // Puts the dialog just under the main frame, moved left by two frame widths and down by two
    // frame widths plus 5, with both clamped at 0. Example: a frame at (100, 50) sized 800x600
    // with frameWidth 4 gives (92, 663).
    return QPoint(qMax(0, mainFrame.left() - 2 * frameWidth),
        qMax(0, mainFrame.bottom() + 1 + 2 * frameWidth + 5));
}

// --- objects ---

QPushButton *TEinstellF::objectButton(const QString &text, const QString &hint, const char *name)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    // A tooltip is set only for a non-empty hint.
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QWidget *TEinstellF::buildObjectsPage()
{
    auto *page = new QWidget(this);
    m_objectModel = new ObjectListModel(m_doc, this);
    m_objectFilter = new ObjectFilterModel(*m_objectModel, this);
    // The filter starts with the stored ShowUnused choice; the checkbox later keeps it current.
    m_objectFilter->setShowUnused(m_doc.project().EinstData.ShowUnused);

    m_filter = new QLineEdit(page);
    m_filter->setObjectName(QStringLiteral("objectFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Suchen (Name oder Beschreibung)"));
    m_filter->setClearButtonEnabled(true);
    // The filter catches Escape here so it can clear the search text.
    m_filter->installEventFilter(this);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_objectFilter->setFilterText(text);
        updateCount();
    });
    m_objects = new QListView(page);
    m_objects->setObjectName(QStringLiteral("objectList"));
    m_objects->setToolTip(QStringLiteral("Alle Objekte des Projekts"));
    m_objects->setModel(m_objectFilter);
    m_objects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_objects->setUniformItemSizes(true); // 10 000 rows without measuring each
    m_objects->installEventFilter(this);
    // A double click acts like the edit button and does nothing when no editObject action is set.
    connect(m_objects, &QListView::doubleClicked, this, [this] { editSelected(); });
    m_count = new QLabel(page);
    m_count->setObjectName(QStringLiteral("objectCount"));
    // The count label follows row insertions and removals, resets and layout changes of the filter
    // model, so it stays right whatever changes the list.
    for (const auto signal :
        { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(m_objectFilter, signal, this, [this] { updateCount(); });
    connect(m_objectFilter, &QAbstractItemModel::modelReset, this, [this] { updateCount(); });
    connect(m_objectFilter, &QAbstractItemModel::layoutChanged, this, [this] { updateCount(); });
    auto *left = new QVBoxLayout;
    left->addWidget(m_filter);
    left->addWidget(m_objects, 1);
    left->addWidget(m_count);

    auto *buttons = new QVBoxLayout;
    // Buttons for optional actions exist only when the action is set, so a missing action leaves
    // no dead button.
    if (m_actions.newObject) {
        QPushButton *b = objectButton(QStringLiteral("&Neues Objekt"), QString(), "newObject");
        connect(b, &QPushButton::clicked, this, [this] {
            // newObject returns the new object's key, or an empty string when nothing was made; a
            // new object is selected at once.
            const QString name = m_actions.newObject();
            if (!name.isEmpty())
                selectObject(name);
        });
        buttons->addWidget(b);
    }
    if (m_actions.editObject) {
        QPushButton *b = objectButton(QStringLiteral("&Bearbeiten"), QString(), "editObject");
        connect(b, &QPushButton::clicked, this, [this] { editSelected(); });
        buttons->addWidget(b);
    }
    QPushButton *rename = objectButton(QStringLiteral("Namen än&dern"), QString(), "renameObject");
    connect(rename, &QPushButton::clicked, this, [this] { renameObject(); });
    buttons->addWidget(rename);
    m_deleteObject = objectButton(QStringLiteral("&Löschen"), QString(), "deleteObject");
    connect(m_deleteObject, &QPushButton::clicked, this, [this] { deleteObject(); });
    // The small field beside the delete button: a double click allows deleting objects of
    // a module until the window is shown again.
    m_unlock = new QLabel(page);
    m_unlock->setObjectName(QStringLiteral("unlockField"));
    m_unlock->setFixedSize(14, 14);
    m_unlock->setFrameShape(QFrame::Panel);
    m_unlock->setFrameShadow(QFrame::Sunken);
    m_unlock->setCursor(Qt::PointingHandCursor);
    // Double clicks on this field are caught in eventFilter to unlock deletion.
    m_unlock->installEventFilter(this);
    auto *deleteRow = new QHBoxLayout;
    deleteRow->addWidget(m_deleteObject, 1);
    deleteRow->addWidget(m_unlock);
    buttons->addLayout(deleteRow);
    if (m_actions.copyObjects) {
        QPushButton *b = objectButton(QStringLiteral("&Kopieren"), QString(), "copyObjects");
        connect(b, &QPushButton::clicked, this, [this] { m_actions.copyObjects(); });
        buttons->addWidget(b);
    }
    if (m_actions.typeDefinition) {
        QPushButton *b
            = objectButton(QStringLiteral("&Typdefinition"), QString(), "typeDefinition");
        connect(b, &QPushButton::clicked, this, [this] { m_actions.typeDefinition(); });
        buttons->addWidget(b);
    }
    if (m_actions.specialObjects) {
        QPushButton *b
            = objectButton(QStringLiteral("Spezielle &Objekte"), QString(), "specialObjects");
        connect(b, &QPushButton::clicked, this, [this] { m_actions.specialObjects(); });
        buttons->addWidget(b);
    }
    if (m_actions.moduleSelection) {
        QPushButton *b = objectButton(QStringLiteral("Modulaus&wahl"),
            QStringLiteral("Auswahl der Hardware-Module"), "moduleSelection");
        connect(b, &QPushButton::clicked, this, [this] { m_actions.moduleSelection(); });
        buttons->addWidget(b);
    }
    if (m_actions.showReferences) {
        QPushButton *b = objectButton(QStringLiteral("Be&züge anzeigen"),
            QStringLiteral("Zeigt an in welchen Makros das ausgewählte Objekt verwendet wird"),
            "showReferences");
        connect(b, &QPushButton::clicked, this, [this] {
            // The references action needs a selected object; otherwise an error is shown.
            if (TPSObj *o = selectedObject())
                m_actions.showReferences(*o);
            else
                m_prompter.error(QStringLiteral("Kein Objekt ausgewählt"));
        });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    m_showUnused = new QCheckBox(QStringLiteral("Unbenutzte Objekte anzeigen"), page);
    m_showUnused->setObjectName(QStringLiteral("showUnused"));
    m_showUnused->setChecked(m_doc.project().EinstData.ShowUnused);
    // The choice is written to the document's settings and applied to the filter at once, and the
    // count label is refreshed.
    connect(m_showUnused, &QCheckBox::toggled, this, [this](bool on) {
        m_doc.settings().ShowUnused = on;
        m_objectFilter->setShowUnused(on);
        updateCount();
    });
    buttons->addWidget(m_showUnused);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    updateCount();
    return page;
}

TPSObj *TEinstellF::selectedObject() const
{
    const QModelIndex current = m_objects->currentIndex();
    // A current row that is not also selected counts as no selection, so a row the user deselected
    // is never acted on.
    if (!current.isValid() || !m_objects->selectionModel()->isSelected(current))
        return nullptr;
    return m_objectFilter->objectAt(current);
}

void TEinstellF::selectObject(const QString &key)
{
    const QModelIndex index = m_objectFilter->indexOfKey(key);
    // A key the filter does not show, for example hidden by the search text, leaves the selection
    // as it was.
    if (!index.isValid())
        return;
    m_objects->setCurrentIndex(index);
    m_objects->scrollTo(index);
}

QString TEinstellF::countText() const
{
    return m_count->text();
}

void TEinstellF::updateCount()
{
    const int shown = m_objectFilter->rowCount();
    const qsizetype all = m_doc.project().ObjList.count();
    // Example: 120 of 500 objects shown gives "120 von 500 Objekten", and all 500 shown gives "500
    // Objekte".
    m_count->setText(shown == all ? QStringLiteral("%1 Objekte").arg(shown)
                                  : QStringLiteral("%1 von %2 Objekten").arg(shown).arg(all));
}

void TEinstellF::editSelected()
{
    if (!m_actions.editObject)
        return;
    TPSObj *o = selectedObject();
    if (!o) {
        m_prompter.error(kNoEntry);
        return;
    }
    // The key is taken before the edit so the object can be selected again by key afterwards,
    // whatever the edit does to the rows.
    const QString key = m_doc.project().ObjList.keyAt(m_doc.project().ObjList.indexOfRecord(o));
    m_actions.editObject(*o);
    selectObject(key);
}

void TEinstellF::renameObject()
{
    TPSObj *o = selectedObject();
    if (!o) {
        m_prompter.error(kNoEntry);
        return;
    }
    const Project &p = m_doc.project();
    const QString oldKey = p.ObjList.keyAt(p.ObjList.indexOfRecord(o));
    QString name = oldKey;
    // Cancelling the prompt leaves the object unchanged.
    if (!AskText(m_prompter, QString(), QStringLiteral("Neuer Objektname:"), name, 42, 32, this))
        return;
    // Blanks become underscores before comparing, so "Licht Flur" and "licht_flur" count as the
    // same name.
    const auto normal = [](QString n) { return n.replace(QLatin1Char(' '), QLatin1Char('_')); };
    // An exact key match is tried first; the loop below is a fallback that skips the object
    // itself.
    const TPSObj *holder = p.ObjList.find(name);
    if (!holder) {
        // A key may hold blanks where the statements have "_": look for that spelling too.
        for (const auto &e : p.ObjList)
            if (e.rec.get() != o
                && normal(e.rec->ObjNam).compare(normal(name), Qt::CaseInsensitive) == 0)
                holder = e.rec.get();
    }
    // A match that is the object itself is allowed, so only the letter case of a name can change.
    if (holder && holder != o) {
        m_prompter.error(QStringLiteral("Es gibt schon ein Objekt mit diesem Namen"));
        return;
    }
    // An unchanged or blank name ends quietly, after the clash check.
    if (name == oldKey || name.trimmed().isEmpty())
        return;
    // The selection follows the new name only when the rename command succeeds.
    if (projectcmd::renameObject(m_doc, o, name))
        selectObject(name);
}

void TEinstellF::deleteObject()
{
    TPSObj *o = selectedObject();
    if (!o) {
        m_prompter.error(kNoEntry);
        return;
    }
    // The confirmation, when one is set, is asked before the module check.
    if (m_actions.confirmDelete && !m_actions.confirmDelete(*o))
        return;
    // An object that belongs to a device or module (DeviceP set) can be deleted only after the
    // unlock field was double-clicked since the window was last shown.
    if (o->DeviceP && !m_unlockObjDelete) {
        m_prompter.error(QStringLiteral(
            "Dieses Objekt kann nicht gelöscht werden, weil es zu einem Gerät/Modul gehört."));
        return;
    }
    // The row is kept from before the deletion, and the row above it is then selected, clamped
    // into the new range. Example: deleting row 0 of 5 selects row 0, and deleting row 4 of 5
    // selects row 3.
    const int row = m_objects->currentIndex().row();
    projectcmd::deleteObject(m_doc, o);
    const int rows = m_objectFilter->rowCount();
    if (rows > 0)
        m_objects->setCurrentIndex(m_objectFilter->index(qBound(0, row - 1, rows - 1), 0));
}

// --- views ---

QWidget *TEinstellF::buildViewsPage()
{
    auto *page = new QWidget(this);
    m_viewModel = new ViewListModel(m_doc, this);
    m_views = new QListView(page);
    m_views->setObjectName(QStringLiteral("viewList"));
    m_views->setToolTip(QStringLiteral("Liste der selbst erstellten Ansichten"));
    m_views->setModel(m_viewModel);
    m_views->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_views->installEventFilter(this);
    // The viewport gets the mouse presses and releases, which eventFilter uses to reorder views by
    // dragging.
    m_views->viewport()->installEventFilter(this);
    // A change of current view or a model reset refreshes the preview, colour field and buttons.
    connect(m_views->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { showView(); });
    connect(m_viewModel, &QAbstractItemModel::modelReset, this, [this] { showView(); });

    // Unlike objectButton, this always sets the tooltip and makes the page the parent.
    const auto button = [page](const QString &text, const QString &hint, const char *name) {
        auto *b = new QPushButton(text, page);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    QPushButton *newView
        = button(QStringLiteral("&Neu"), QStringLiteral("Neue Ansicht"), "newView");
    m_renameView = button(QStringLiteral("&Umbenennen"),
        QStringLiteral("markierte Ansicht umbennenen"), "renameView");
    m_deleteView = button(
        QStringLiteral("&Löschen"), QStringLiteral("markierte Ansicht löschen"), "deleteView");
    m_pictureButton = button(QStringLiteral("B&ild aussuchen"),
        QStringLiteral("Bitmap-Bild fur Ansicht aussuchen"), "choosePicture");
    m_removePicture = button(QStringLiteral("Bild en&tfernen"),
        QStringLiteral("Das aktuelle Bild entfernen"), "removePicture");
    m_colourButton = button(QStringLiteral("Hinter&grundfarbe"),
        QStringLiteral("Hintergrundfarbe fur die ausgewahlte Ansicht festlegen"), "chooseColor");
    connect(newView, &QPushButton::clicked, this, [this] { this->newView(); });
    connect(m_renameView, &QPushButton::clicked, this, [this] { renameView(); });
    connect(m_deleteView, &QPushButton::clicked, this, [this] { deleteView(); });
    connect(m_pictureButton, &QPushButton::clicked, this, [this] { choosePicture(); });
    connect(m_removePicture, &QPushButton::clicked, this, [this] { removePicture(); });
    connect(m_colourButton, &QPushButton::clicked, this, [this] { chooseColor(); });

    m_preview = new QLabel(page);
    m_preview->setObjectName(QStringLiteral("picturePreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(240, 160);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_pictureLabel = new QLabel(page);
    m_pictureLabel->setObjectName(QStringLiteral("pictureFile"));
    m_colour = new QLabel(page);
    m_colour->setObjectName(QStringLiteral("colourField"));
    m_colour->setFixedSize(48, 20);
    m_colour->setFrameShape(QFrame::Box);
    m_colour->setAutoFillBackground(true);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b :
        { newView, m_renameView, m_deleteView, m_pictureButton, m_removePicture, m_colourButton })
        buttons->addWidget(b);
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colour);
    colourRow->addStretch(1);
    buttons->addLayout(colourRow);
    buttons->addStretch(1);
    auto *picture = new QVBoxLayout;
    picture->addWidget(m_preview, 1);
    picture->addWidget(m_pictureLabel);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_views, 1);
    layout->addLayout(buttons);
    layout->addLayout(picture, 2);
    // Called once so the buttons start disabled while no view is selected.
    updateViewButtons();
    return page;
}

QString TEinstellF::selectedView() const
{
    const QModelIndex current = m_views->currentIndex();
    const TViewInfo *v = m_viewModel->viewAt(current);
    // Unlike selectedObject, a current view counts here even when its row is not selected; the
    // result is an empty name when there is none.
    return v ? v->Name : QString();
}

void TEinstellF::selectView(int row)
{
    // A row out of range leaves the current index as it is, but the preview is still refreshed;
    // selectView(0) on an empty list only clears it.
    if (row >= 0 && row < m_viewModel->rowCount())
        m_views->setCurrentIndex(m_viewModel->index(row, 0));
    showView();
}

void TEinstellF::updateViewButtons()
{
    const bool selected = !selectedView().isEmpty();
    // The remove-picture button is not handled here: showView enables it only after a picture has
    // loaded.
    for (QPushButton *b : { m_renameView, m_deleteView, m_pictureButton, m_colourButton })
        b->setEnabled(selected);
    m_colour->setVisible(selected);
}

void TEinstellF::showView()
{
    // Everything is cleared first so that an early return leaves no stale picture.
    m_preview->clear();
    m_pictureLabel->clear();
    m_removePicture->setEnabled(false);
    updateViewButtons();
    const TViewInfo *v = m_viewModel->viewAt(m_views->currentIndex());
    if (!v)
        return;
    QPalette pal = m_colour->palette();
    pal.setColor(QPalette::Window, colourOf(v->BKColor));
    m_colour->setPalette(pal);
    if (v->BitmapNam.isEmpty())
        return;
    // StdDir 1 means BitmapNam is a file name inside the project's picture folder; otherwise it is
    // used as a full path, matching what choosePicture stores.
    const QString path = v->StdDir == 1
        ? QDir(m_doc.project().EinstData.pictureDir()).filePath(v->BitmapNam)
        : v->BitmapNam;
    // Names over 50 characters are cut in the middle to the preview's width.
    m_pictureLabel->setText(v->BitmapNam.size() > 50 ? m_pictureLabel->fontMetrics().elidedText(
                                v->BitmapNam, Qt::ElideMiddle, m_preview->width())
                                                     : v->BitmapNam);
    QImageReader reader(path);
    const QImage image = reader.read();
    // A picture that cannot be read is reported each time the view is shown, and the remove button
    // stays disabled.
    if (image.isNull()) {
        m_prompter.error(
            QStringLiteral("Die Datei %1\nist fehlerhaft oder nicht vorhanden").arg(path));
        return;
    }
    // The image is shrunk to 4 pixels less than the label in each direction, keeping its aspect
    // ratio.
    m_preview->setPixmap(QPixmap::fromImage(image.scaled(
        m_preview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_removePicture->setEnabled(true);
}

void TEinstellF::newView()
{
    QString name;
    // The prompt repeats until the name is neither blank nor already used, or until it is
    // cancelled; name keeps the last entry, so it can be corrected.
    while (true) {
        if (!AskText(m_prompter, QString(),
                QStringLiteral("Bezeichnung für neue Ansicht\n(z.B. Erdgeschoss):"), name, 11, 32,
                this))
            return;
        if (name.trimmed().isEmpty())
            m_prompter.error(
                QStringLiteral("Es wurde keine Bezeichnung für die Ansicht eingegeben"));
        else if (m_doc.project().ViewList.find(name.trimmed()))
            m_prompter.error(QStringLiteral("Diese Ansicht existiert schon"));
        else
            break;
    }
    // Without a screen a 1024x768 screen is assumed. The new view gets the screen size less 200
    // each way, so 1920x1080 gives 1720x880.
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    // After the view is made, the last row of the list is selected.
    if (projectcmd::createView(m_doc, name, screen.width() - 200, screen.height() - 200))
        selectView(m_viewModel->rowCount() - 1);
}

void TEinstellF::renameView()
{
    const QString old = selectedView();
    if (old.isEmpty()) {
        m_prompter.error(kNoView);
        return;
    }
    QString name = old;
    if (!AskText(m_prompter, QString(), QStringLiteral("Bitte geben Sie die neue Bezeichnung ein:"),
            name, 11, 32, this))
        return;
    // The row is taken before the rename so the same row can be selected again.
    const int row = m_views->currentIndex().row();
    // A match that is the old view itself, compared without regard to case, is allowed, so the
    // case of the name can change.
    if (name.trimmed().isEmpty())
        m_prompter.error(QStringLiteral("Es wurde keine Bezeichnung für die Ansicht eingegeben"));
    else if (const TViewInfo *other = m_doc.project().ViewList.find(name.trimmed());
             other && other->Name.compare(old, Qt::CaseInsensitive) != 0)
        m_prompter.error(QStringLiteral("Diese Ansicht existiert schon"));
    else if (projectcmd::renameView(m_doc, old, name))
        selectView(row);
}

void TEinstellF::deleteView()
{
    const QString name = selectedView();
    if (name.isEmpty()) {
        m_prompter.error(kNoView);
        return;
    }
    if (m_prompter.question(
            QStringLiteral("Soll die Ansicht wirklich gelöscht werden?"), Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    // After a deletion the first view is selected, and the preview is cleared if none are left.
    if (projectcmd::deleteView(m_doc, name))
        selectView(0);
}

void TEinstellF::choosePicture()
{
    // With no view selected, the first one is picked so the picture has a target.
    if (selectedView().isEmpty() && m_viewModel->rowCount() > 0)
        selectView(0);
    const TViewInfo *v = m_viewModel->viewAt(m_views->currentIndex());
    if (!v) {
        m_prompter.error(kNoView);
        return;
    }
    const QString pictures = m_doc.project().EinstData.pictureDir();
    QString current = v->StdDir == 1 ? QDir(pictures).filePath(v->BitmapNam) : v->BitmapNam;
    // The chooser opens in the folder of the current picture when that file exists, else in the
    // picture folder.
    const QString folder = !v->BitmapNam.isEmpty() && QFileInfo::exists(current)
        ? QFileInfo(current).absolutePath()
        : pictures;
    const QString file = m_actions.choosePicture(folder);
    if (file.isEmpty())
        return;
    // The file must load as an image before it is stored in the view.
    if (QImageReader(file).read().isNull()) {
        m_prompter.error(
            QStringLiteral("Die Datei %1\nist fehlerhaft oder nicht vorhanden").arg(file));
        return;
    }
    // Folders are compared after cleaning the paths and ignoring case. A file in the picture
    // folder is stored as its bare name with StdDir 1, and any other file as its absolute path
    // with StdDir 0.
    const QString fileFolder = QDir::cleanPath(QFileInfo(file).absolutePath()).toUpper();
    const bool inPictureFolder = fileFolder == QDir::cleanPath(pictures).toUpper();
    // The name is copied before the command so the view can be found again by name afterwards; v
    // is not used after the change.
    const QString name = v->Name;
    projectcmd::setViewPicture(m_doc, name,
        inPictureFolder ? QFileInfo(file).fileName() : QFileInfo(file).absoluteFilePath(),
        inPictureFolder ? 1 : 0);
    selectView(int(m_doc.project().ViewList.indexOfRecord(m_doc.project().ViewList.find(name))));
}

void TEinstellF::removePicture()
{
    const QString name = selectedView();
    if (name.isEmpty()) {
        m_prompter.error(kNoView);
        return;
    }
    const int row = m_views->currentIndex().row();
    // An empty name with StdDir 0 removes the picture from the view.
    projectcmd::setViewPicture(m_doc, name, QString(), 0);
    selectView(row);
    m_removePicture->setEnabled(false);
}

void TEinstellF::chooseColor()
{
    const TViewInfo *v = m_viewModel->viewAt(m_views->currentIndex());
    if (!v) {
        m_prompter.error(kNoView);
        return;
    }
    const QString name = v->Name;
    const int row = m_views->currentIndex().row();
    // The dialog starts from the stored colour; when it is cancelled nothing is changed.
    const std::optional<QColor> c = m_actions.chooseColor(colourOf(v->BKColor));
    if (!c)
        return;
    // The chosen colour is turned back into the stored byte order (red in the low byte) before
    // saving.
    projectcmd::setViewColor(m_doc, name, storedColour(*c));
    selectView(row);
}

// --- groups ---

QWidget *TEinstellF::buildGeneralPage()
{
    auto *page = new QWidget(this);
    auto *box = new QGroupBox(QStringLiteral("Objektgruppen"), page);
    m_groupModel = new GroupListModel(m_doc, this);
    // Groups are shown sorted without regard to case through a proxy, so deleteGroup takes the
    // name from the shown text, not from a row number.
    m_groupSorted = new QSortFilterProxyModel(this);
    m_groupSorted->setSourceModel(m_groupModel);
    m_groupSorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_groupSorted->sort(0);
    m_groups = new QListView(box);
    m_groups->setObjectName(QStringLiteral("groupList"));
    m_groups->setModel(m_groupSorted);
    m_groups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groups->installEventFilter(this);
    auto *add = new QPushButton(QStringLiteral("&Neu"), box);
    add->setObjectName(QStringLiteral("newGroup"));
    auto *remove = new QPushButton(QStringLiteral("&Löschen"), box);
    remove->setObjectName(QStringLiteral("deleteGroup"));
    connect(add, &QPushButton::clicked, this, [this] { newGroup(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteGroup(); });
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->addWidget(m_groups, 1);
    boxLayout->addLayout(buttons);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(box, 1);
    layout->addStretch(1);
    return page;
}

void TEinstellF::newGroup()
{
    QString name;
    // Cancelling adds nothing; otherwise the name goes to the command as entered.
    if (!AskText(m_prompter, QString(), QStringLiteral("Neue Gruppe"), name, 11, 32, this))
        return;
    projectcmd::addGroup(m_doc, name);
}

void TEinstellF::deleteGroup()
{
    const QModelIndex current = m_groups->currentIndex();
    // As with objects, the current row must also be selected before anything is deleted.
    if (!current.isValid() || !m_groups->selectionModel()->isSelected(current)) {
        m_prompter.error(kNoEntry);
        return;
    }
    projectcmd::deleteGroup(m_doc, current.data().toString());
}

// --- window ---

void TEinstellF::showEvent(QShowEvent *event)
{
    // Each showing locks module-object deletion again, opens the objects page and selects the
    // first view when none is current.
    m_unlockObjDelete = false;
    m_pages->setCurrentIndex(1);
    if (m_viewModel->rowCount() > 0 && !m_views->currentIndex().isValid())
        selectView(0);
    updateCount();
    QDialog::showEvent(event);
}

bool TEinstellF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Delete on one of the three lists removes that list's selection and uses up the key.
        if (key == Qt::Key_Delete) {
            if (watched == m_objects) {
                deleteObject();
                return true;
            }
            if (watched == m_views) {
                deleteView();
                return true;
            }
            if (watched == m_groups) {
                deleteGroup();
                return true;
            }
        }
        // Escape is used up only while the search field holds text; on an empty field it reaches
        // the dialog as usual.
        if (key == Qt::Key_Escape && watched == m_filter && !m_filter->text().isEmpty()) {
            m_filter->clear();
            return true;
        }
    }
    // A double click on the unlock field allows module-object deletion until the next showEvent.
    if (watched == m_unlock && event->type() == QEvent::MouseButtonDblClick) {
        m_unlockObjDelete = true;
        return true;
    }
    // Dragging a view within the list moves it to the row it is dropped on.
    if (watched == m_views->viewport()
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A left press records the row under the cursor (-1 on empty space) and where the drag
        // began.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragRow = m_views->indexAt(mouse->position().toPoint()).row();
            m_dragStart = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragRow >= 0) {
            const QPoint at = mouse->position().toPoint();
            const int from = m_dragRow;
            m_dragRow = -1;
            // A release farther away than the drag distance moves the view, and a release on empty
            // space targets the last row. Example: dragging row 0 onto row 2 calls moveView(0, 2)
            // and selects row 2. Shorter movements pass on as ordinary clicks.
            if ((at - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
                int to = m_views->indexAt(at).row();
                if (to < 0)
                    to = m_viewModel->rowCount() - 1;
                if (to != from && projectcmd::moveView(m_doc, from, to))
                    selectView(to);
                // Only a real drag is used up, even when the move itself fails.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
