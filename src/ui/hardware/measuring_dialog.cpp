/*
 * Builds the measuring sensor dialog as a ChannelDialog: a table of value ranges read from the
 * current object's program, inputs for a new range, and, for the FHZ family only, one sensor
 * address field chosen by the module's ModID. Each range is a section of the object's statement
 * list. New and edited ranges open the macro editor on that section, deleting removes it, and the
 * table is then rebuilt from the program. loadPart shows the device's address, ranges, unit and
 * rain counter factor. checkPart validates the FHZ address, and savePart writes it to every
 * channel of the module and keeps the rain factor in IData.
 */
#include "ui/hardware/measuring_dialog.h"

#include "core/files/input_rules.h"
#include "core/hardware/radio_address.h"
#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/editor/modal_statement_dialogs.h"
#include "ui/widgets/float_inp_widget.h"
#include "ui/widgets/fs20_addr_inp_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shown when a rain counter has no positive factor stored in IData.
constexpr int kRainDefault = 295;
// Range bounds are limited to this many characters in the inputs and when they are read or
// removed.
constexpr int kBoundLength = 8;

QString badNumberMessage()
{
    return QStringLiteral("Ungültiges Zahlenformat in Spalte");
}

} // namespace

MeasuringDialog::MeasuringDialog(
    DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range, Family family)
    : ChannelDialog(context, module, range,
        family == Family::Fhz ? QStringLiteral("Sensoren FHZ")
                              : QStringLiteral("Sensoren HomeMatic"))
    , m_family(family)
{
    setObjectName(family == Family::Fhz ? QStringLiteral("fhzMeasuringDialog")
                                        : QStringLiteral("hmMeasuringDialog"));
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("unit"));
    m_ranges = new QTableWidget(0, 2, this);
    m_ranges->setObjectName(QStringLiteral("rangeTable"));
    m_ranges->setHorizontalHeaderLabels({ QStringLiteral("von"), QStringLiteral("bis") });
    m_ranges->verticalHeader()->hide();
    m_ranges->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_ranges->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ranges->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ranges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ranges->setMinimumHeight(160);
    connect(m_ranges, &QTableWidget::cellDoubleClicked, this, [this] { editRange(); });

    m_low = new TFloatInp(this);
    m_low->setObjectName(QStringLiteral("newLow"));
    m_low->setMaxLength(kBoundLength);
    m_high = new TFloatInp(this);
    m_high->setObjectName(QStringLiteral("newHigh"));
    m_high->setMaxLength(kBoundLength);
    m_new = new QPushButton(QStringLiteral("N&euer Bereich"), this);
    m_new->setObjectName(QStringLiteral("newRange"));
    m_edit = new QPushButton(QStringLiteral("&Bereich bearbeiten"), this);
    m_edit->setObjectName(QStringLiteral("editRange"));
    m_delete = new QPushButton(QStringLiteral("Bereich &löschen"), this);
    m_delete->setObjectName(QStringLiteral("deleteRange"));
    connect(m_new, &QPushButton::clicked, this, &MeasuringDialog::newRange);
    connect(m_edit, &QPushButton::clicked, this, &MeasuringDialog::editRange);
    connect(m_delete, &QPushButton::clicked, this, &MeasuringDialog::deleteRange);

    m_rainBox = new QWidget(this);
    m_rainMl = new QLineEdit(m_rainBox);
    m_rainMl->setObjectName(QStringLiteral("rainMl"));
    m_rainMl->setValidator(new QIntValidator(1, 99999, m_rainMl));
    auto *rainRow = new QHBoxLayout(m_rainBox);
    rainRow->setContentsMargins(0, 0, 0, 0);
    rainRow->addWidget(m_rainMl);
    rainRow->addWidget(new QLabel(QStringLiteral("ml je Zähleinheit"), m_rainBox));
    rainRow->addStretch(1);
    // Hidden until loadPart finds a RAIN_COUNTER device.
    m_rainBox->hide();

    auto *newRow = new QHBoxLayout;
    newRow->addWidget(new QLabel(QStringLiteral("von"), this));
    newRow->addWidget(m_low);
    newRow->addWidget(new QLabel(QStringLiteral("bis"), this));
    newRow->addWidget(m_high);
    newRow->addWidget(m_new);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    body()->addWidget(new QLabel(QStringLiteral("Wertebereiche"), this));
    body()->addWidget(m_ranges, 1);
    body()->addWidget(m_unit);
    body()->addLayout(newRow);
    body()->addLayout(buttons);
    body()->addWidget(m_rainBox);
    // Only FHZ dialogs get an address field and teach-in; in HomeMatic dialogs sensorAddressField
    // stays null, so checkPart, savePart and lockPart skip the address.
    if (family == Family::Fhz)
        buildFhzAddress();
    resize(540, 680);
}

void MeasuringDialog::buildFhzAddress()
{
    const int modId = int(m_module.ModID);
    // Weather sensors pick an address 1..8 from a list, ModIDs 2700..2749 use the HMS address
    // input, and all others take a sensor number from 0 to 255.
    if (WeatherSensorType(modId) >= 0) {
        m_weatherAddress = new QComboBox(this);
        m_weatherAddress->setObjectName(QStringLiteral("sensorAddress"));
        for (int n = 1; n <= 8; ++n)
            m_weatherAddress->addItem(QString::number(n));
        useAddressWidget(m_weatherAddress);
    } else if (modId >= 2700 && modId <= 2749) {
        m_hmsAddress = new TFs20AddrInp(m_ctx.prompter, TFs20AddrInp::Mode::HmsAddress, this);
        m_hmsAddress->setObjectName(QStringLiteral("sensorAddress"));
        useAddressWidget(m_hmsAddress);
    } else {
        m_sensorNumber = new QLineEdit(this);
        m_sensorNumber->setObjectName(QStringLiteral("sensorAddress"));
        m_sensorNumber->setValidator(new QIntValidator(0, 255, m_sensorNumber));
        useAddressWidget(m_sensorNumber);
    }
    // The weather sensors' address is chosen, not received.
    if (m_weatherAddress)
        return;
    QPushButton *receive = addTeachInButton(QStringLiteral("&Adresse empfangen"),
        QStringLiteral("receiveAddress"), [this](TeachInContext &c) {
            // The teach-in reads and writes the address through these callbacks in the field's own
            // form, and stores a received value in the current device's IData.
            FhzSensorReceiveAddressTeachIn(
                c, int(m_module.ModID),
                [this] {
                    if (m_hmsAddress)
                        return m_hmsAddress->addressText().trimmed();
                    // The sensor number is handed over in its converted form; only the converted
                    // text is passed on.
                    const AddressResult stored
                        = SensorNumberToHex(m_sensorNumber->text().trimmed());
                    return stored.text;
                },
                [this](const QString &address) {
                    if (m_hmsAddress) {
                        m_hmsAddress->setAddressText(address);
                    } else {
                        const AddressResult shown = HexToSensorNumber(address);
                        // A received value that does not convert back is shown raw.
                        m_sensorNumber->setText(shown.ok() ? shown.text : address);
                    }
                },
                [this](int value) {
                    if (TDevice *dev = currentDevice())
                        dev->IData = { value };
                });
        });
    auto *row = new QHBoxLayout;
    row->addWidget(receive);
    row->addStretch(1);
    body()->addLayout(row);
}

// In FHZ dialogs exactly one of the three fields exists; null means the dialog has no address
// field.
QWidget *MeasuringDialog::sensorAddressField() const
{
    if (m_weatherAddress)
        return m_weatherAddress;
    if (m_hmsAddress)
        return m_hmsAddress;
    return m_sensorNumber;
}

QString MeasuringDialog::fhzStoredAddress(QString *error) const
{
    AddressResult stored;
    if (m_weatherAddress) {
        // The list index is zero-based, so the first entry means sensor 1.
        stored = WeatherSensorAddress(int(m_module.ModID), m_weatherAddress->currentIndex() + 1);
    } else if (m_hmsAddress) {
        // HMS input must be empty or an integer up to 65535 and is stored in decimal, so "0042"
        // becomes "42" and empty stays empty.
        const QString digits = m_hmsAddress->addressText().trimmed();
        bool ok = digits.isEmpty();
        const int n = digits.toInt(&ok);
        if (!digits.isEmpty() && (!ok || n > 65535))
            stored.error = QStringLiteral("Ungültige Adresse: ") + digits;
        else
            stored.text = digits.isEmpty() ? QString() : QString::number(n);
    } else if (m_sensorNumber) {
        stored = SensorNumberToHex(m_sensorNumber->text().trimmed());
    }
    // error is always written, and is empty when the address could be read.
    if (error)
        *error = stored.error;
    return stored.text;
}

// false is returned only after the error is shown and the address field is focused.
bool MeasuringDialog::checkPart()
{
    if (!sensorAddressField())
        return true;
    QString error;
    fhzStoredAddress(&error);
    if (error.isEmpty())
        return true;
    m_ctx.prompter.error(error);
    sensorAddressField()->setFocus();
    return false;
}

QString MeasuringDialog::unitText() const
{
    return m_unit->text();
}

void MeasuringDialog::fillRanges(const TPSObj &obj)
{
    // The table is always rebuilt from the program, so it mirrors whatever sections
    // ListRangeSections finds.
    const QList<RangeBounds> ranges = ListRangeSections(obj.AnwList);
    m_ranges->setRowCount(int(ranges.size()));
    for (int r = 0; r < ranges.size(); ++r) {
        m_ranges->setItem(r, 0, new QTableWidgetItem(ranges.at(r).low));
        m_ranges->setItem(r, 1, new QTableWidgetItem(ranges.at(r).high));
    }
    const bool any = !ranges.isEmpty();
    // Under the Macros lock the buttons stay disabled; otherwise edit and delete are enabled only
    // while a range exists.
    if (!(m_ctx.permissions & permission::Macros)) {
        m_edit->setEnabled(any);
        m_delete->setEnabled(any);
    }
}

void MeasuringDialog::loadPart(TPSObj &obj, TDevice &dev)
{
    if (m_weatherAddress) {
        // WeatherSensorNumber counts from 1; results below 1 select the first entry.
        m_weatherAddress->setCurrentIndex(qMax(0, WeatherSensorNumber(dev.AdrS) - 1));
    } else if (m_hmsAddress) {
        m_hmsAddress->setAddressText(dev.AdrS.trimmed());
    } else if (m_sensorNumber) {
        const AddressResult shown = HexToSensorNumber(dev.AdrS);
        // A stored address that does not convert leaves the field empty.
        m_sensorNumber->setText(shown.ok() ? shown.text : QString());
    }
    fillRanges(obj);
    const QString unit = devrules::UnitOfValueType(dev.ValueType);
    m_unit->setText(unit.isEmpty() ? QString() : QStringLiteral("Werte in ") + unit);
    const bool rain = dev.ValueType == QLatin1String("RAIN_COUNTER");
    m_rainBox->setVisible(rain);
    if (rain)
        m_rainMl->setText(QString::number(
            dev.IData.isEmpty() || dev.IData.first() <= 0 ? kRainDefault : dev.IData.first()));
}

void MeasuringDialog::savePart(TPSObj &, TDevice &dev)
{
    // The address is written only when it reads without error.
    if (sensorAddressField()) {
        QString error;
        const QString stored = fhzStoredAddress(&error);
        // One radio sensor reports all its channels under one address.
        if (error.isEmpty())
            for (TDevice *channel : m_module.DeviceList)
                if (channel)
                    channel->AdrS = stored;
    }
    // Only rain counters keep a factor, and only a positive integer replaces the first IData
    // entry; empty or invalid input leaves the stored value as it was.
    if (m_rainBox->isHidden())
        return;
    bool ok = false;
    const int ml = m_rainMl->text().toInt(&ok);
    if (!ok || ml <= 0)
        return;
    if (dev.IData.isEmpty())
        dev.IData.append(ml);
    else
        dev.IData[0] = ml;
}

void MeasuringDialog::lockPart(quint32 bits)
{
    if (sensorAddressField() && (bits & permission::Address))
        sensorAddressField()->setEnabled(false);
    if (bits & permission::Macros)
        for (QWidget *w :
            std::initializer_list<QWidget *> { m_ranges, m_low, m_high, m_new, m_edit, m_delete })
            w->setEnabled(false);
    if (bits & permission::RangeMacro)
        m_macroButton->setEnabled(false);
}

bool MeasuringDialog::readBound(const QString &text, QString &bound)
{
    const QString t = text.trimmed();
    // Bounds must be non-empty numbers as accepted by isLocalNumber; valid ones are cut to
    // kBoundLength characters, so "123456789" becomes "12345678".
    if (t.isEmpty() || !inputrules::isLocalNumber(t)) {
        m_ctx.prompter.error(badNumberMessage());
        return false;
    }
    bound = t.left(kBoundLength);
    return true;
}

bool MeasuringDialog::openRange(TPSObj &obj, QString low, QString high)
{
    const EditorContext editor { m_ctx.project, m_ctx.prompter, this };
    ModalStatementDialogs modal(editor);
    // Injected statement dialogs are used when given, otherwise the modal set built here; both
    // live only for this call.
    StatementDialogs &dialogs = m_ctx.statementDialogs ? *m_ctx.statementDialogs : modal;
    MacroEditorDialog macroEditor(editor, dialogs);
    const bool ok = macroEditor.OpenRange(obj, low, high);
    // The table is refilled whatever OpenRange returns.
    fillRanges(obj);
    return ok;
}

void MeasuringDialog::newRange()
{
    TPSObj *obj = currentObject();
    QString low, high;
    if (!obj || !readBound(m_low->text(), low) || !readBound(m_high->text(), high))
        return;
    // The new-range inputs are cleared only when the editor ends with OK, so a cancelled range
    // keeps the typed bounds.
    if (openRange(*obj, low, high)) {
        m_low->clear();
        m_high->clear();
    }
}

void MeasuringDialog::editRange()
{
    TPSObj *obj = currentObject();
    const int row = m_ranges->currentRow();
    if (!obj || row < 0)
        return;
    openRange(*obj, m_ranges->item(row, 0)->text(), m_ranges->item(row, 1)->text());
}

void MeasuringDialog::deleteRange()
{
    TPSObj *obj = currentObject();
    const int row = m_ranges->currentRow();
    if (!obj || row < 0)
        return;
    // Both bounds are cut to kBoundLength, the same limit readBound applies to new bounds.
    MacroEditorDialog::RemoveRange(*obj, m_ranges->item(row, 0)->text().left(kBoundLength),
        m_ranges->item(row, 1)->text().left(kBoundLength));
    fillRanges(*obj);
}
