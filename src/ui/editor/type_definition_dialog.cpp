/*
 * Edits a working copy of the user's own object kinds, taken from UserKinds(project) when the
 * dialog is built. The kind list shows these kinds mixed with reserved names, and m_entries holds
 * one Entry per list row in the same order, so a row number indexes both. Picking a kind fills the
 * state list, and picking a state shows its picture. Every action changes only m_kinds, the state
 * list and the picture labels. EditTypeDefinitions passes kinds() on only after OK. Reserved
 * entries show their states but hide the state buttons, and they can't be deleted.
 */
#include "ui/editor/type_definition_dialog.h"

#include "core/files/global_definitions.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "ui/widgets/eingabe_dialog.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Warning shown by each action that needs a selected user kind or state and finds none.
const QString kNoEntry = QStringLiteral("Kein Eintrag ausgewählt");
// Added only to the shown text of reserved entries; Entry::name keeps the bare name, so name
// lookups never see this suffix.
const QString kReserved = QStringLiteral(" - reserviert");

// Gives each button an object name, as the dialog's other widgets get one, so it can be found with
// findChild.
QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TypeDefinitionDialog::TypeDefinitionDialog(const Project &project, Prompter &prompter,
    TextAsker &asker, PictureChooser choosePicture, QWidget *parent)
    : QDialog(parent)
    , m_project(project)
    , m_prompter(prompter)
    , m_asker(asker)
    , m_choosePicture(std::move(choosePicture))
    , m_kinds(UserKinds(project))
{
    setWindowTitle(QStringLiteral("Typendefinition"));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    layout->addLayout(lists);

    auto *kindsBox = new QGroupBox(QStringLiteral("Typen"), this);
    auto *kindsLayout = new QVBoxLayout(kindsBox);
    m_kindList = new QListWidget(kindsBox);
    m_kindList->setObjectName(QStringLiteral("kinds"));
    kindsLayout->addWidget(m_kindList);
    auto *kindButtons = new QHBoxLayout;
    QPushButton *newKindButton = button(kindsBox, QStringLiteral("&Neu"), "newKind");
    m_deleteKind = button(kindsBox, QStringLiteral("&Löschen"), "deleteKind");
    kindButtons->addWidget(newKindButton);
    kindButtons->addWidget(m_deleteKind);
    kindsLayout->addLayout(kindButtons);
    lists->addWidget(kindsBox);

    auto *statesBox = new QGroupBox(QStringLiteral("Zustände"), this);
    auto *statesLayout = new QGridLayout(statesBox);
    m_stateList = new QListWidget(statesBox);
    m_stateList->setObjectName(QStringLiteral("states"));
    statesLayout->addWidget(m_stateList, 0, 0, 6, 1);
    QPushButton *newStateButton = button(statesBox, QStringLiteral("N&eu"), "newState");
    QPushButton *deleteStateButton = button(statesBox, QStringLiteral("Lö&schen"), "deleteState");
    QPushButton *up = button(statesBox, QStringLiteral("Zustand hochschieben"), "stateUp");
    QPushButton *down = button(statesBox, QStringLiteral("Zustand runterschieben"), "stateDown");
    QPushButton *pictureButton = button(statesBox, QStringLiteral("&Bildsymbol"), "picture");
    QPushButton *removeButton = button(statesBox, QStringLiteral("En&tfernen"), "removePicture");
    // The order fixes the layout: button i sits in row i of column 1, beside the state list
    // spanning rows 0 to 5. showKind hides all six buttons together for reserved kinds.
    m_stateButtons = { newStateButton, deleteStateButton, up, down, pictureButton, removeButton };
    for (int i = 0; i < m_stateButtons.size(); ++i)
        statesLayout->addWidget(m_stateButtons[i], i, 1);
    m_picture = new QLabel(statesBox);
    m_picture->setObjectName(QStringLiteral("pictureView"));
    m_picture->setFixedSize(96, 96);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    statesLayout->addWidget(m_picture, 6, 1);
    m_picturePath = new QLabel(statesBox);
    m_picturePath->setObjectName(QStringLiteral("picturePath"));
    m_picturePath->setMinimumWidth(200);
    m_picturePath->setMaximumWidth(360);
    statesLayout->addWidget(m_picturePath, 7, 0, 1, 2);
    lists->addWidget(statesBox, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(newKindButton, &QPushButton::clicked, this, &TypeDefinitionDialog::newKind);
    connect(m_deleteKind, &QPushButton::clicked, this, &TypeDefinitionDialog::deleteKind);
    connect(newStateButton, &QPushButton::clicked, this, &TypeDefinitionDialog::newState);
    connect(deleteStateButton, &QPushButton::clicked, this, &TypeDefinitionDialog::deleteState);
    // The step is the change of the state's index: -1 moves it up, 1 moves it down.
    connect(up, &QPushButton::clicked, this, [this] { moveState(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveState(1); });
    connect(pictureButton, &QPushButton::clicked, this, &TypeDefinitionDialog::choosePicture);
    connect(removeButton, &QPushButton::clicked, this, &TypeDefinitionDialog::removePicture);
    // fillKinds and showKind block these signals while they rebuild a list, and they call the
    // slots themselves, so each runs once per rebuild.
    connect(m_kindList, &QListWidget::currentRowChanged, this, &TypeDefinitionDialog::showKind);
    connect(m_stateList, &QListWidget::currentRowChanged, this, &TypeDefinitionDialog::showPicture);

    fillKinds(QString());
    resize(640, 420);
}

// Rebuilds m_entries and the kind list. Reserved names come from project TypDefList entries whose
// Art is not 2, then from the built-in names. Duplicates are dropped case-insensitively, so
// "knopf" listed by the project hides the built-in "Knopf". User kinds are added without that
// check. The stable sort keeps entries that compare equal in the order they were added. select
// picks the non-reserved entry whose name matches exactly; otherwise row 0, or -1 when there are
// no entries.
void TypeDefinitionDialog::fillKinds(const QString &select)
{
    m_entries.clear();
    QStringList seen;
    auto addReserved = [&](const QString &name) {
        if (seen.contains(name, Qt::CaseInsensitive))
            return;
        seen.append(name);
        m_entries.append({ name + kReserved, name, true });
    };
    for (const auto &e : m_project.TypDefList)
        if (e.rec->Art != 2)
            addReserved(e.key);
    for (const char16_t *name :
        { u"Dimmer", u"TempSensor", u"Zahl", u"Zeichen", u"Knopf", u"Makro" })
        addReserved(QString::fromUtf16(name));
    for (const UserKind &k : std::as_const(m_kinds))
        m_entries.append({ k.name, k.name, false });
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_entries.begin(), m_entries.end(),
        [&](const Entry &a, const Entry &b) { return collator.compare(a.shown, b.shown) < 0; });

    // With the signals blocked, clear and setCurrentRow don't reach showKind while m_entries and
    // the list still differ, so showKind is called once at the end.
    const QSignalBlocker block(m_kindList);
    m_kindList->clear();
    int row = m_entries.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        m_kindList->addItem(m_entries[i].shown);
        if (!select.isEmpty() && !m_entries[i].reserved && m_entries[i].name == select)
            row = i;
    }
    m_kindList->setCurrentRow(row);
    showKind();
}

// Compares case-insensitively and also matches reserved entries; the first match wins.
// setCurrentRow isn't blocked here, so showKind runs through the signal.
bool TypeDefinitionDialog::selectKind(const QString &name)
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_kindList->setCurrentRow(i);
            return true;
        }
    return false;
}

// Null for no row, for a row out of range and for a reserved entry. Otherwise this is a pointer
// into m_kinds, so callers mustn't keep it across an append to m_kinds or a removal from it.
UserKind *TypeDefinitionDialog::currentKind()
{
    const int row = m_kindList->currentRow();
    if (row < 0 || row >= m_entries.size() || m_entries[row].reserved)
        return nullptr;
    for (UserKind &k : m_kinds)
        if (k.name == m_entries[row].name)
            return &k;
    return nullptr;
}

int TypeDefinitionDialog::currentState() const
{
    return m_stateList->currentRow();
}

// For a reserved entry the states are parsed from KindTypInfo, and for a user kind they are its
// own list; with neither, the list stays empty. The state list ends with no current row, so
// showPicture clears both labels.
void TypeDefinitionDialog::showKind()
{
    const int row = m_kindList->currentRow();
    const bool reserved = row >= 0 && row < m_entries.size() && m_entries[row].reserved;
    QStringList states;
    if (reserved)
        states
            = UserKind::fromStrings(KindTypInfo(m_project, m_entries[row].name), QString()).states;
    else if (const UserKind *k = currentKind())
        states = k->states;
    for (QPushButton *b : std::as_const(m_stateButtons))
        b->setVisible(!reserved);
    m_deleteKind->setEnabled(row >= 0 && !reserved);
    const QSignalBlocker block(m_stateList);
    m_stateList->clear();
    m_stateList->addItems(states);
    m_stateList->setCurrentRow(-1);
    showPicture();
}

// A picture reference is a source letter followed by a name. 'R' loads the name from the
// ":/pictures/" resources and leaves the path label empty. Any other letter treats the name as a
// file path and shows it elided in the middle to fit 360 pixels. A pixmap that fails to load
// leaves the picture label blank.
void TypeDefinitionDialog::showPicture()
{
    m_picture->clear();
    m_picturePath->clear();
    const UserKind *k = currentKind();
    const int i = currentState();
    if (!k || i < 0 || i >= k->pictures.size() || k->pictures[i].isEmpty())
        return;
    const QString ref = k->pictures[i];
    const QString name = ref.mid(1);
    // Library pictures are the program's own; a file is named with its path.
    const QPixmap pixmap(
        ref.startsWith(QLatin1Char('R')) ? QStringLiteral(":/pictures/") + name : name);
    if (!pixmap.isNull())
        m_picture->setPixmap(pixmap);
    if (!ref.startsWith(QLatin1Char('R')))
        m_picturePath->setText(m_picturePath->fontMetrics().elidedText(
            name, Qt::ElideMiddle, m_picturePath->maximumWidth()));
}

// Guard for actions on a selected state; it warns with kNoEntry and returns false unless a user
// kind and a state are both selected.
bool TypeDefinitionDialog::needState()
{
    if (currentKind() && currentState() >= 0)
        return true;
    m_prompter.warning(kNoEntry);
    return false;
}

// Precondition: a user kind is selected, since k is dereferenced. select is clamped to the last
// state, and an empty list gives -1. Example: deleting index 2 of 3 states leaves 2, and select 2
// becomes 1.
void TypeDefinitionDialog::statesChanged(int select)
{
    const UserKind *k = currentKind();
    const QSignalBlocker block(m_stateList);
    m_stateList->clear();
    m_stateList->addItems(k->states);
    m_stateList->setCurrentRow(select < k->states.size() ? select : int(k->states.size()) - 1);
    showPicture();
}

// The answer is trimmed and may be at most 64 characters; a cancel or a blank name does nothing.
// The name is taken if it is a reserved name, if the project lists it with an Art other than 2, or
// if it matches a working kind case-insensitively.
void TypeDefinitionDialog::newKind()
{
    const std::optional<QString> answer = m_asker.askText(
        QStringLiteral("Neuer Typ"), QStringLiteral("Bezeichnung"), 64, QString());
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;
    // The user kinds of the project are the dialog's own while it is open: one deleted here
    // may be made again.
    const TStrObj *listed = m_project.TypDefList.find(name);
    bool taken = IsReservedKindName(name) || (listed && listed->Art != 2);
    for (const UserKind &k : std::as_const(m_kinds))
        taken = taken || k.name.compare(name, Qt::CaseInsensitive) == 0;
    if (taken) {
        m_prompter.warning(QStringLiteral("Dieser Typ existiert schon oder ist reserviert"));
        return;
    }
    // A new kind starts with no states and no pictures; fillKinds selects it by its exact name.
    m_kinds.append({ name, {}, {} });
    fillKinds(name);
}

void TypeDefinitionDialog::deleteKind()
{
    const UserKind *k = currentKind();
    if (!k) {
        m_prompter.warning(kNoEntry);
        return;
    }
    const int row = m_kindList->currentRow();
    // The name is captured by value because removeIf may move the element k points to.
    m_kinds.removeIf([name = k->name](const UserKind &u) { return u.name == name; });
    fillKinds(QString());
    // Keeps the selection at the deleted kind's position, or on the new last row; an empty list
    // gives -1.
    m_kindList->setCurrentRow(qMin(row, m_kindList->count() - 1));
}

void TypeDefinitionDialog::newState()
{
    UserKind *k = currentKind();
    if (!k) {
        m_prompter.warning(kNoEntry);
        return;
    }
    const std::optional<QString> answer = m_asker.askText(
        QStringLiteral("Neuer Zustand:"), QStringLiteral("Bezeichnung"), 32, QString());
    const QString state = answer ? answer->trimmed() : QString();
    if (state.isEmpty())
        return;
    // states and pictures stay parallel: each new state gets an empty picture reference at the
    // same index.
    k->states.append(state);
    k->pictures.append(QString());
    statesChanged(int(k->states.size()) - 1);
}

void TypeDefinitionDialog::deleteState()
{
    if (!needState())
        return;
    const int i = currentState();
    // statesChanged(i) then selects the state that moved up into i, or the new last state.
    currentKind()->removeState(i);
    statesChanged(i);
}

void TypeDefinitionDialog::moveState(int step)
{
    if (!needState())
        return;
    const int i = currentState();
    // The selection follows the state only when swapStates reports that it swapped.
    if (currentKind()->swapStates(i, i + step))
        statesChanged(i + step);
}

// Does nothing without a chooser. A result of one character or fewer, such as the empty text
// returned on cancel, leaves the picture unchanged.
void TypeDefinitionDialog::choosePicture()
{
    if (!needState() || !m_choosePicture)
        return;
    UserKind *k = currentKind();
    const int i = currentState();
    const QString chosen = m_choosePicture(k->pictures[i]);
    if (chosen.size() > 1) {
        k->pictures[i] = chosen;
        showPicture();
    }
}

void TypeDefinitionDialog::removePicture()
{
    if (!needState())
        return;
    // Only the picture reference is emptied; the state and its index stay.
    currentKind()->pictures[currentState()].clear();
    showPicture();
}

// Offers every library picture as "Description  (Name)". InpWert is the chosen index. A cancel or
// an index out of range returns an empty text, and otherwise the name prefixed with 'R', which
// showPicture loads from the resources.
QString ChooseLibraryPicture(Prompter &prompter, QWidget *parent, const QString &current)
{
    TEingabeF f(prompter, parent);
    f.InpArt = 90;
    f.InpBez = QStringLiteral("Bildsymbol");
    const QList<TPictureInfo> &pictures = KindTables::pictureList();
    for (const TPictureInfo &pic : pictures)
        f.Entries.append(pic.Description + QStringLiteral("  (") + pic.Name + QLatin1Char(')'));
    Q_UNUSED(current);
    if (f.exec() != QDialog::Accepted || f.InpWert < 0 || f.InpWert >= pictures.size())
        return QString();
    return QLatin1Char('R') + pictures.at(f.InpWert).Name;
}

// Cancel returns false and changes nothing. After OK, setUserKinds is called before the file is
// written, and the write's result is returned.
bool EditTypeDefinitions(
    ProjectDocument &doc, Prompter &prompter, QWidget *parent, const QString &path)
{
    const Project &project = doc.project();
    EingabeTextAsker asker(prompter, parent);
    TypeDefinitionDialog dlg(
        project, prompter, asker,
        [&prompter, parent](
            const QString &current) { return ChooseLibraryPicture(prompter, parent, current); },
        parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    projectcmd::setUserKinds(doc, dlg.kinds());
    return path.isEmpty() ? WriteGlobalDefinitions(project) : WriteGlobalDefinitions(project, path);
}
