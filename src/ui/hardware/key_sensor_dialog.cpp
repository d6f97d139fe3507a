/*
 * Builds the push-button sensor dialog as a ChannelDialog: a three-column key table whose row r
 * stands for channel r + 1, macro buttons, an address unlock box and teach-in buttons. Selecting a
 * row selects its channel. loadPart fills the table once and then refreshes the current row. Every
 * edit writes straight into the module's TDevice and TPSObj records, and refreshRow then redraws
 * the affected rows. FS20 addresses are shown and typed as FS20 digits and stored in converted
 * form, while HomeMatic addresses pass through trimmed. m_filling and signal blockers keep table
 * updates from feeding back into channel selection or address storage. The FS20 key assignment is
 * written to the module's ZInfo when the dialog closes, by OK or Cancel alike.
 */
#include "ui/hardware/key_sensor_dialog.h"

#include "core/hardware/radio_address.h"
#include "core/language/macro_edit_list.h"
#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/macro_select_dialog.h"
#include "ui/editor/statement_dialogs.h"
#include "ui/widgets/fs20_addr_inp_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the key table.
enum Column { Key, Macro, Address };

/// The FS20 address cells are edited in the address field of FS20 digits.
class Fs20AddressDelegate : public QStyledItemDelegate
{
public:
    Fs20AddressDelegate(Prompter &prompter, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_prompter(prompter)
    {
    }
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return new TFs20AddrInp(m_prompter, TFs20AddrInp::Mode::Fs20Address, parent);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<TFs20AddrInp *>(editor)->setAddressText(index.data().toString());
    }
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Writing the model fires cellChanged, which passes the digits on to setKeyAddress for
        // conversion, validation and storage.
        model->setData(index, static_cast<TFs20AddrInp *>(editor)->addressText());
    }

private:
    Prompter &m_prompter;
};

} // namespace

KeySensorDialog::KeySensorDialog(
    DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range, Family family)
    : ChannelDialog(context, module, range,
        family == Family::Fs20 ? QStringLiteral("Sensoren FHZ")
                               : QStringLiteral("Tast- und Schaltsensoren  HomeMatic"))
    , m_family(family)
{
    setObjectName(family == Family::Fs20 ? QStringLiteral("fs20SensorDialog")
                                         : QStringLiteral("hmSensorDialog"));
    m_keys = new QTableWidget(0, 3, this);
    m_keys->setObjectName(QStringLiteral("keyTable"));
    m_keys->verticalHeader()->hide();
    m_keys->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keys->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the address column can ever become editable; fillKeys grants that flag only while the
    // unlock box is checked.
    m_keys->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_keys->horizontalHeader()->setSectionResizeMode(Address, QHeaderView::Stretch);
    m_keys->setColumnWidth(Key, 110);
    m_keys->setColumnWidth(Macro, 160);
    m_keys->setMinimumHeight(200);
    if (family == Family::Fs20)
        m_keys->setItemDelegateForColumn(Address, new Fs20AddressDelegate(m_ctx.prompter, m_keys));
    connect(m_keys, &QTableWidget::cellClicked, this, &KeySensorDialog::cellClicked);
    connect(m_keys, &QTableWidget::cellChanged, this, &KeySensorDialog::cellChanged);
    // The guard skips the cell moves that fillKeys and loading make themselves, and moves within
    // the row that is already current, so selecting never reloads the channel it came from.
    connect(m_keys, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && !m_loading && row >= 0 && row + 1 != channel())
            selectChannel(row + 1);
    });

    m_choose = new QPushButton(QStringLiteral("Makro &auswählen"), this);
    m_choose->setObjectName(QStringLiteral("chooseMacro"));
    m_remove = new QPushButton(QStringLiteral("Makro lös&chen"), this);
    m_remove->setObjectName(QStringLiteral("removeMacro"));
    m_edit = new QPushButton(QStringLiteral("Makro &bearbeiten"), this);
    m_edit->setObjectName(QStringLiteral("editMacro"));
    connect(m_choose, &QPushButton::clicked, this, &KeySensorDialog::chooseMacro);
    connect(m_remove, &QPushButton::clicked, this, &KeySensorDialog::removeMacro);
    connect(m_edit, &QPushButton::clicked, this, &KeySensorDialog::editMacro);
    m_unlock = new QCheckBox(QStringLiteral("Adressfelder freigeben"), this);
    m_unlock->setObjectName(QStringLiteral("unlockAddresses"));
    // Refilling the table is how the editable flag on the address cells follows the checkbox.
    connect(m_unlock, &QCheckBox::toggled, this, [this] { fillKeys(); });

    auto *macroButtons = new QHBoxLayout;
    macroButtons->addWidget(m_choose);
    macroButtons->addWidget(m_remove);
    macroButtons->addWidget(m_edit);
    macroButtons->addStretch(1);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(m_unlock);
    addressRow->addStretch(1);
    if (family == Family::Fs20) {
        m_clearAddresses = new QPushButton(QStringLiteral("Alle Adressen &löschen"), this);
        m_clearAddresses->setObjectName(QStringLiteral("clearAddresses"));
        connect(m_clearAddresses, &QPushButton::clicked, this, &KeySensorDialog::clearAllAddresses);
        addressRow->addWidget(m_clearAddresses);

        // The assignment controls sit in their own widget so loadPart can hide them as a whole for
        // keys that do not report presses.
        m_assignmentBox = new QWidget(this);
        m_assignment = new QComboBox(m_assignmentBox);
        m_assignment->setObjectName(QStringLiteral("keyAssignment"));
        m_assignment->addItems({ QStringLiteral("Auto (nach Empfang)"),
            QStringLiteral("Tastenpaar (aus/an)"), QStringLiteral("Einzeltasten") });
        auto *label = new QLabel(QStringLiteral("&Tastenbelegung"), m_assignmentBox);
        label->setBuddy(m_assignment);
        auto *row = new QHBoxLayout(m_assignmentBox);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(label);
        row->addWidget(m_assignment);
        row->addStretch(1);
        // activated fires only on a user choice and not on setCurrentIndex, so loadPart can show
        // the stored value without reassigning keys; the combo index is cast straight to
        // KeyAssignment, so the item order must match that enum.
        connect(m_assignment, &QComboBox::activated, this,
            [this](int index) { assignKeys(devrules::KeyAssignment(index)); });
    }

    auto *teachRow = new QHBoxLayout;
    if (family == Family::HomeMatic) {
        m_receive = addTeachInButton(QStringLiteral("Adresse &empfangen"),
            QStringLiteral("receiveAddress"),
            [this](TeachInContext &c) { HmReceiveAddressTeachIn(c, teachInRows()); });
        m_registerKey = addTeachInButton(QStringLiteral("&Taste registrieren"),
            QStringLiteral("registerKey"), [this](TeachInContext &c) {
                // With no current row, the first key's device is registered.
                const int row = m_keys->currentRow() < 0 ? 0 : m_keys->currentRow();
                if (const TDevice *dev = deviceAt(row + 1))
                    HmRegisterKeyTeachIn(c, dev->AdrS);
            });
        m_registerModule = addTeachInButton(QStringLiteral("M&odul registrieren"),
            QStringLiteral("registerModule"), [this](TeachInContext &c) {
                // Null slots in DeviceList are skipped, so only the addresses of existing devices
                // are sent.
                QStringList addresses;
                for (const TDevice *dev : m_module.DeviceList)
                    if (dev)
                        addresses << dev->AdrS;
                HmRegisterModuleTeachIn(c, addresses);
            });
        teachRow->addWidget(m_receive);
        teachRow->addWidget(m_registerKey);
        teachRow->addWidget(m_registerModule);
    } else {
        m_receive = addTeachInButton(QStringLiteral("Adresse &empfangen"),
            QStringLiteral("receiveAddress"), [this](TeachInContext &c) {
                // The current assignment is handed to the teach-in only while the assignment row
                // is visible; otherwise the function stays empty.
                std::function<teachin::KeyAssignment()> shown;
                if (m_assignmentBox && !m_assignmentBox->isHidden())
                    shown = [this] { return teachin::KeyAssignment(m_assignment->currentIndex()); };
                Fs20ReceiveAddressTeachIn(
                    c, teachInRows(), shown, [this](teachin::KeyAssignment a) { assignKeys(a); });
            });
        teachRow->addWidget(m_receive);
    }
    teachRow->addStretch(1);

    body()->addWidget(m_keys, 1);
    body()->addLayout(teachRow);
    body()->addLayout(macroButtons);
    body()->addLayout(addressRow);
    if (m_assignmentBox)
        body()->addWidget(m_assignmentBox);
    resize(560, 720);
}

// FS20 addresses that cannot be converted are shown raw rather than blanked.
QString KeySensorDialog::shownAddress(const TDevice &dev) const
{
    if (m_family == Family::HomeMatic)
        return dev.AdrS;
    const AddressResult shown = HexToFs20(dev.AdrS);
    return shown.ok() ? shown.text : dev.AdrS;
}

QString KeySensorDialog::storedAddress(const QString &shown, QString *error) const
{
    // HomeMatic input is never rejected; only the FS20 conversion can set error.
    if (m_family == Family::HomeMatic)
        return shown.trimmed();
    const AddressResult stored = Fs20ToHex(shown);
    if (!stored.ok() && error)
        *error = stored.error;
    return stored.text;
}

// Wraps the key table in callbacks so the teach-in functions can walk and fill rows without
// knowing the widget; setAddress goes through setKeyAddress, so received addresses are converted
// and stored like typed ones.
TeachInRows KeySensorDialog::teachInRows()
{
    TeachInRows rows;
    rows.count = [this] { return m_keys->rowCount(); };
    rows.current = [this] { return m_keys->currentRow(); };
    rows.setCurrent = [this](int row) { m_keys->setCurrentCell(row, Address); };
    rows.address = [this](int row) {
        const QTableWidgetItem *item = m_keys->item(row, Address);
        return item ? item->text() : QString();
    };
    rows.setAddress = [this](int row, const QString &address) { setKeyAddress(row, address); };
    return rows;
}

void KeySensorDialog::showTeachInButtons()
{
    // m_registerKey and m_registerModule exist only in the HomeMatic family, so FS20 dialogs
    // return here.
    if (!m_registerKey)
        return;
    // The display key module registers whole; its keys are not registered one by one.
    const bool wholeModule = m_module.ModID == 6430;
    const TDevice *dev = currentDevice();
    m_registerModule->setVisible(wholeModule);
    // The single-key button shows only for a current device with BusTyp 2001 on a module other
    // than ModID 6430.
    m_registerKey->setVisible(!wholeModule && dev && dev->BusTyp == 2001);
}

void KeySensorDialog::fillKeys()
{
    m_filling = true;
    const QSignalBlocker block(m_keys);
    // ModID 6418 gets one row more than KeyCount gives, still capped at the channel count; for
    // example with 4 channels and a KeyCount of 3 it gets min(4, 3 + 1) = 4 rows, where other
    // modules get 3.
    const int extra = m_module.ModID == 6418 ? 1 : 0;
    const int rows
        = qMin(channelCount(), devrules::KeyCount(m_module.ModID, channelCount()) + extra);
    const TDevice *first = deviceAt(1);
    const QString heading
        = devrules::KeyHeading(m_module.ModID, first ? first->ValueType : QString());
    m_keys->setHorizontalHeaderLabels(
        { heading.trimmed(), QStringLiteral("Makro"), QStringLiteral("Adresse") });
    m_keys->setRowCount(rows);
    // Items are created only where missing, so a refill reuses the existing items.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c)
            if (!m_keys->item(r, c))
                m_keys->setItem(r, c, new QTableWidgetItem);
        m_keys->item(r, Key)->setText(devrules::KeyRowText(m_module.ModID, heading, r + 1));
        for (int c : { Key, Macro })
            m_keys->item(r, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Qt::ItemFlags addressFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_unlock->isChecked())
            addressFlags |= Qt::ItemIsEditable;
        m_keys->item(r, Address)->setFlags(addressFlags);
        refreshRow(r);
    }
    // The current channel is selected only when it has a row; a channel beyond the key rows leaves
    // the selection as it is.
    if (channel() - 1 < rows)
        m_keys->setCurrentCell(
            channel() - 1, m_keys->currentColumn() < 0 ? 0 : m_keys->currentColumn());
    m_filling = false;
}

void KeySensorDialog::refreshRow(int row)
{
    const TDevice *dev = deviceAt(row + 1);
    // Rows without a device and devices beyond the table are left untouched.
    if (!dev || row >= m_keys->rowCount())
        return;
    const QSignalBlocker block(m_keys);
    m_keys->item(row, Macro)
        ->setText(dev->ObjP ? ProgramSummary(dev->ObjP->AnwList) : QStringLiteral("frei"));
    m_keys->item(row, Address)->setText(shownAddress(*dev));
}

void KeySensorDialog::loadPart(TPSObj &, TDevice &dev)
{
    // The table is built on the first load only; later loads refresh just the current row.
    if (m_keys->rowCount() == 0)
        fillKeys();
    const int row = channel() - 1;
    if (row < m_keys->rowCount()) {
        const QSignalBlocker block(m_keys);
        refreshRow(row);
        // Signals are blocked here, so moving the current cell does not call selectChannel again.
        m_keys->setCurrentCell(row, qMax(0, m_keys->currentColumn()));
    }
    showTeachInButtons();
    if (m_assignmentBox) {
        // Only keys that report presses can be paired; the others count as automatic.
        const bool press = dev.ValueType == QLatin1String("PRESS");
        m_assignmentBox->setVisible(press);
        // A ZInfo outside 0..2 falls back to 0 (Auto); for example a stored 5 shows Auto, and keys
        // that are not PRESS always show Auto.
        const int stored = m_module.ZInfo >= 0 && m_module.ZInfo <= 2 ? m_module.ZInfo : 0;
        m_assignment->setCurrentIndex(press ? stored : 0);
    }
}

// Nothing to copy back: each edit in this dialog has already written its record directly.
void KeySensorDialog::savePart(TPSObj &, TDevice &)
{
}

void KeySensorDialog::lockPart(quint32 bits)
{
    // Controls are only disabled here; this method never enables them again.
    if (bits & permission::Macros) {
        for (QWidget *w : std::initializer_list<QWidget *> { m_keys, m_choose, m_remove, m_edit })
            w->setEnabled(false);
    }
    if (bits & permission::Address) {
        m_unlock->setEnabled(false);
        if (m_clearAddresses)
            m_clearAddresses->setEnabled(false);
    }
}

void KeySensorDialog::addressChanged()
{
    // Every row is redrawn, since the change may touch the address of any channel.
    for (int r = 0; r < m_keys->rowCount(); ++r)
        refreshRow(r);
}

void KeySensorDialog::cellClicked(int, int column)
{
    // The hint appears only while the address fields are locked.
    if (column == Address && !m_unlock->isChecked())
        m_ctx.prompter.information(
            QStringLiteral("Die Adresse sollte nur in Ausnahmefällen manuell geändert werden.\nUm "
                           "dieses Feld ändern zu können müssen Sie die Adressfelder freigeben"));
}

void KeySensorDialog::cellChanged(int row, int column)
{
    // Cell writes in fillKeys and refreshRow happen under signal blockers, and m_filling also
    // guards the fill, so only user and delegate edits are stored.
    if (column == Address && !m_filling)
        setKeyAddress(row, m_keys->item(row, Address)->text());
}

void KeySensorDialog::setKeyAddress(int row, const QString &address)
{
    TDevice *dev = deviceAt(row + 1);
    if (!dev)
        return;
    QString error;
    const QString stored = storedAddress(address, &error);
    // On an unreadable address the error is shown and the row is redrawn from the record, which
    // throws away the typed text.
    if (!error.isEmpty()) {
        m_ctx.prompter.error(error);
        refreshRow(row);
        return;
    }
    // For HomeMatic, when ApplySerialPart accepts the address for the module, every row is
    // redrawn; otherwise only this device's AdrS is set.
    if (m_family == Family::HomeMatic && devrules::ApplySerialPart(m_module, stored)) {
        for (int r = 0; r < m_keys->rowCount(); ++r)
            refreshRow(r);
    } else {
        dev->AdrS = stored;
        refreshRow(row);
    }
    // The base class's address field keeps showing the current channel, whether or not the edited
    // row is that channel.
    if (dev == currentDevice())
        m_address->setText(dev->AdrS);
    else if (TDevice *shown = currentDevice())
        m_address->setText(shown->AdrS);
}

void KeySensorDialog::chooseMacro()
{
    TPSObj *obj = currentObject();
    if (!obj)
        return;
    const QString summary = ProgramSummary(obj->AnwList);
    // A program counts as a lone macro call when it has exactly one statement whose summary is not
    // "ja"; only an empty program or such a call may be replaced.
    const bool onlyCall = obj->AnwList.size() == 1 && summary != QLatin1String("ja");
    if (!obj->AnwList.isEmpty() && !onlyCall) {
        m_ctx.prompter.error(QStringLiteral(
            "Es kann nur ein Makro ausgewählt werden, wenn keine Anweisungen vorhanden sind"));
        return;
    }
    const QString oldLine = onlyCall ? summary : QString();
    QString chosen;
    if (m_ctx.statementDialogs) {
        // Injected statement dialogs take precedence; without them the real macro selector runs
        // against the project.
        chosen = m_ctx.statementDialogs->selectMacro(MacroSelectMode::Choose, oldLine, obj->ObjNam);
    } else {
        const EditorContext editor { m_ctx.project, m_ctx.prompter, this };
        chosen = SelectMacro(editor, MacroSelectMode::Choose, oldLine, obj->ObjNam);
    }
    chosen = chosen.trimmed();
    // An empty choice, such as a cancelled selection, leaves the program untouched.
    if (chosen.isEmpty())
        return;
    // The whole program is replaced by a single call of the chosen macro.
    obj->AnwList = JoinWholeProgram({ BuildCallMacro(chosen) }, {});
    refreshRow(channel() - 1);
}

void KeySensorDialog::removeMacro()
{
    TPSObj *obj = currentObject();
    if (!obj)
        return;
    const qsizetype count = obj->AnwList.size();
    if (count == 0) {
        m_ctx.prompter.information(QStringLiteral("Kein Makro zur Auswahl vorhanden"));
        return;
    }
    // A single statement is removed without asking; a longer program needs a Yes.
    if (count > 1
        && m_ctx.prompter.question(
               QStringLiteral("Das Makro hat %1 Anweisungen, soll es wirklich gelöscht werden?")
                   .arg(count),
               Prompter::Buttons::YesNo)
            != Prompter::Answer::Yes)
        return;
    obj->AnwList.clear();
    refreshRow(channel() - 1);
}

void KeySensorDialog::editMacro()
{
    if (TPSObj *obj = currentObject()) {
        editObject(*obj, 2);
        // The row is redrawn after editing because the program may have changed.
        refreshRow(channel() - 1);
    }
}

void KeySensorDialog::clearAllAddresses()
{
    // Every device of the module is cleared, not only the rows shown, together with the base
    // class's address field.
    for (TDevice *dev : m_module.DeviceList)
        if (dev)
            dev->AdrS.clear();
    m_address->clear();
    for (int r = 0; r < m_keys->rowCount(); ++r)
        refreshRow(r);
}

void KeySensorDialog::assignKeys(devrules::KeyAssignment assignment)
{
    if (m_assignment)
        m_assignment->setCurrentIndex(int(assignment));
    // Auto only sets the combo box; records change only for the other two choices.
    if (assignment == devrules::KeyAssignment::Auto)
        return;
    const bool pairs = assignment == devrules::KeyAssignment::Pairs;
    const QString kind = pairs ? QStringLiteral("Schalter") : QStringLiteral("Taster2");
    const QString typInfo = TypInfoOf(m_ctx.project, kind);
    const QString typInfoB = TypInfoBOf(m_ctx.project, kind);
    for (TDevice *dev : m_module.DeviceList) {
        if (!dev)
            continue;
        // Pairs give DevCode 2, object type "Schalter" and AllVal 0; single keys give DevCode 1,
        // "Taster2" and AllVal 3; this is applied to every device of the module, with the type
        // info looked up in the project for that object type.
        dev->DevCode = pairs ? 2 : 1;
        if (TPSObj *obj = dev->ObjP) {
            obj->DevCode = dev->DevCode;
            obj->ObjTyp = kind;
            obj->AllVal = pairs ? 0 : 3;
            obj->TypInfo = typInfo;
            obj->TypInfoB = typInfoB;
        }
    }
}

void KeySensorDialog::storeAssignment()
{
    if (m_assignment)
        m_module.ZInfo = m_assignmentBox->isHidden() ? 0 : m_assignment->currentIndex();
}

void KeySensorDialog::accept()
{
    // The assignment is stored before either close, so it stays even on Cancel, like the other
    // edits already made to the project.
    storeAssignment();
    ChannelDialog::accept();
}

void KeySensorDialog::reject()
{
    storeAssignment();
    ChannelDialog::reject();
}
