/*
 * Channel dialog for actuators of the FHZ or HomeMatic family. Each channel has a time table in a
 * TimeGrid with value, day, clock and duration columns. A heating panel appears when the object's
 * DevCode equals the family's heating code. The FHZ family adds an address input, an interface
 * chooser, an address teach-in button for FS20 addressing and shutter run times. loadPart copies
 * an object's and a device's data into these widgets, and savePart copies them back; cellStored
 * enforces the table's "aus" rule after each edit.
 */
#include "ui/hardware/actuator_dialog.h"

#include "core/hardware/radio_address.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "core/model/state_strings.h"
#include "ui/editor/heating_profiles_dialog.h"
#include "ui/editor/time_grid.h"
#include "ui/widgets/clock_inp_e_widget.h"
#include "ui/widgets/fs20_addr_inp_widget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Indices of the grid columns, in the order the constructor declares them.
enum Column { Value, Day, Clock, Duration };

} // namespace

ActuatorDialog::ActuatorDialog(
    DeviceDialogContext &context, TPSModul &module, devrules::ChannelRange range, Family family)
    : ChannelDialog(context, module, range,
        family == Family::Fhz ? QStringLiteral("Aktoren FHZ") : QStringLiteral("Aktoren HomeMatic"))
    , m_family(family)
{
    setObjectName(family == Family::Fhz ? QStringLiteral("fhzActuatorDialog")
                                        : QStringLiteral("hmActuatorDialog"));
    // The value list is worked out each time its editor opens, from the current object. With no
    // object the list is empty, so TimeGrid opens no editor for that cell.
    m_grid = new TimeGrid(m_ctx.prompter,
        { TimeGrid::choice(
              QString(),
              [this](int) {
                  const TPSObj *obj = currentObject();
                  return obj ? devrules::TimeValueChoices(*obj) : QStringList();
              },
              110),
            TimeGrid::choice(
                QStringLiteral("Tag"), [this](int) { return m_ctx.project.DayNameList; }, 150),
            TimeGrid::clock(QStringLiteral("Uhrzeit"), true, 130),
            TimeGrid::duration(QStringLiteral("Dauer"), 100) },
        this);
    m_grid->setObjectName(QStringLiteral("timeTable"));
    // The grid rows plus the heading line make devrules::kTimeRows shown lines, the count
    // deleteEntry trims back to.
    m_grid->setMinimumRows(devrules::kTimeRows - 1);
    m_grid->setMinimumHeight(220);
    connect(m_grid, &TimeGrid::cellStored, this, &ActuatorDialog::cellStored);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &ActuatorDialog::updateDeleteButton);
    // The grid opens its editors on these signals first; a time editor reports corrections.
    connect(m_grid, &QTableWidget::currentCellChanged, this, &ActuatorDialog::watchTimeEditor);
    connect(m_grid, &QTableWidget::cellClicked, this, &ActuatorDialog::watchTimeEditor);

    m_deleteEntry = new QPushButton(QStringLiteral("Eintrag &löschen"), this);
    m_deleteEntry->setObjectName(QStringLiteral("deleteEntry"));
    m_deleteAll = new QPushButton(QStringLiteral("&Alle löschen"), this);
    m_deleteAll->setObjectName(QStringLiteral("deleteAll"));
    connect(m_deleteEntry, &QPushButton::clicked, this, &ActuatorDialog::deleteEntry);
    connect(m_deleteAll, &QPushButton::clicked, this, &ActuatorDialog::deleteAll);

    m_heating = new QGroupBox(QStringLiteral("Heizung"), this);
    m_heating->setObjectName(QStringLiteral("heatingPanel"));
    m_heatingActor = new QComboBox(m_heating);
    m_heatingActor->setObjectName(QStringLiteral("heatingActor"));
    m_coolingActor = new QComboBox(m_heating);
    m_coolingActor->setObjectName(QStringLiteral("coolingActor"));
    m_heatingProfile = new QSpinBox(m_heating);
    m_heatingProfile->setObjectName(QStringLiteral("heatingProfile"));
    m_heatingProfile->setRange(0, 9);
    m_coolingProfile = new QSpinBox(m_heating);
    m_coolingProfile->setObjectName(QStringLiteral("coolingProfile"));
    m_coolingProfile->setRange(0, 9);
    m_profiles = new QPushButton(QStringLiteral("Profile verwalten"), m_heating);
    m_profiles->setObjectName(QStringLiteral("manageProfiles"));
    // Heating profiles are stored in a project document; without one the button stays disabled.
    m_profiles->setEnabled(m_ctx.document != nullptr);
    connect(m_profiles, &QPushButton::clicked, this, [this] {
        if (m_ctx.document)
            EditHeatingProfiles(*m_ctx.document, this);
    });
    auto *heatingGrid = new QGridLayout(m_heating);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Heizungsaktor"), m_heating), 0, 0);
    heatingGrid->addWidget(m_heatingActor, 0, 1);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Profil"), m_heating), 0, 2);
    heatingGrid->addWidget(m_heatingProfile, 0, 3);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Kühlungsaktor"), m_heating), 1, 0);
    heatingGrid->addWidget(m_coolingActor, 1, 1);
    heatingGrid->addWidget(new QLabel(QStringLiteral("Profil"), m_heating), 1, 2);
    heatingGrid->addWidget(m_coolingProfile, 1, 3);
    heatingGrid->addWidget(m_profiles, 2, 0, 1, 4, Qt::AlignLeft);
    heatingGrid->setColumnStretch(1, 1);
    m_heating->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_deleteEntry);
    buttons->addWidget(m_deleteAll);
    buttons->addStretch(1);
    body()->addWidget(new QLabel(QStringLiteral("Zeit-Tabelle"), this));
    body()->addWidget(m_grid, 1);
    body()->addLayout(buttons);
    body()->addWidget(m_heating);
    // For HomeMatic the FHZ widgets are never created; other methods test m_fhzAddress or
    // m_interface to tell the families apart.
    if (family == Family::Fhz)
        buildFhzPart();
    resize(560, 760);
}

// ModID 2800 to 2820 inclusive uses FHT addressing; this picks the address conversions and whether
// a teach-in button exists.
bool ActuatorDialog::fhtAddress() const
{
    return m_module.ModID >= 2800 && m_module.ModID <= 2820;
}

void ActuatorDialog::buildFhzPart()
{
    m_fhzAddress = new TFs20AddrInp(m_ctx.prompter,
        fhtAddress() ? TFs20AddrInp::Mode::FhtAddress : TFs20AddrInp::Mode::Fs20Address, this);
    m_fhzAddress->setObjectName(QStringLiteral("fhzAddress"));
    useAddressWidget(m_fhzAddress);

    m_interface = new QComboBox(this);
    m_interface->setObjectName(QStringLiteral("interface"));
    for (const auto &e : m_ctx.project.FHZInterfList)
        m_interface->addItem(e.rec->Name);
    auto *label = new QLabel(QStringLiteral("&Interface"), this);
    label->setBuddy(m_interface);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_interface, 1);
    body()->insertLayout(0, row);

    if (!fhtAddress()) {
        // The lambda reads the interface and the address when it is clicked, so it uses the values
        // shown then; with no interface selected it passes an empty text.
        m_setAddress = addTeachInButton(QStringLiteral("Adresse einstellen"),
            QStringLiteral("setAddress"), [this](TeachInContext &c) {
                Fs20SetActuatorAddress(c,
                    m_interface->currentIndex() >= 0 ? m_interface->currentText() : QString(),
                    m_fhzAddress->addressText(), m_setAddress);
            });
        row->addWidget(m_setAddress);
    }

    m_shutter = new QGroupBox(QStringLiteral("Laufzeiten"), this);
    m_shutter->setObjectName(QStringLiteral("shutterTimes"));
    m_shutterForm = new QFormLayout(m_shutter);
    m_shutter->hide();
    body()->addWidget(m_shutter);
}

QList<QSpinBox *> ActuatorDialog::shutterTimes() const
{
    QList<QSpinBox *> out;
    if (m_totalTime)
        out << m_totalTime;
    return out + m_stateTimes;
}

// Removes every form row before rebuilding; removeRow deletes the row's widgets, so the old spin
// box pointers are cleared too. Spin boxes allow 1 to 250 seconds. The label for fromTop[i] uses
// state name i + 1, skipping the first state. Example: 2 times and states a, b, c give labels b
// and c; a missing name shows as empty.
void ActuatorDialog::loadShutter(const TPSObj &obj)
{
    while (m_shutterForm->rowCount() > 0)
        m_shutterForm->removeRow(0);
    m_totalTime = nullptr;
    m_stateTimes.clear();
    const bool shown = devrules::ShowsShutterTimes(obj);
    m_shutter->setVisible(shown);
    if (!shown)
        return;
    auto spin = [this](int seconds) {
        auto *box = new QSpinBox(m_shutter);
        box->setRange(1, 250);
        box->setValue(seconds);
        box->setSuffix(QStringLiteral(" s"));
        return box;
    };
    const devrules::ShutterTimes times = devrules::ParseShutterTimes(obj.TypInfo);
    m_totalTime = spin(times.total);
    m_shutterForm->addRow(QStringLiteral("Gesamtlaufzeit von unten nach oben"), m_totalTime);
    const QStringList states = StateNames(obj.TypInfo);
    for (int i = 0; i < times.fromTop.size(); ++i) {
        QSpinBox *box = spin(times.fromTop.at(i));
        m_stateTimes << box;
        m_shutterForm->addRow(QStringLiteral("Laufzeit von oben: ") + states.value(i + 1), box);
    }
    m_shutterForm->addRow(new QLabel(QStringLiteral("Alle Zeitangaben in Sekunden"), m_shutter));
}

void ActuatorDialog::initialised()
{
    if (m_family == Family::Fhz && m_ctx.project.FHZInterfList.isEmpty())
        m_ctx.prompter.information(noFhzInterfaceText());
}

// Only the FHZ family has an address to check. An address that won't convert to hex shows the
// conversion's error, focuses the field and blocks OK.
bool ActuatorDialog::checkPart()
{
    if (!m_fhzAddress)
        return true;
    const QString shown = m_fhzAddress->addressText();
    const AddressResult stored = fhtAddress() ? FhtToHex(shown) : Fs20ToHex(shown);
    if (!stored.ok()) {
        m_ctx.prompter.error(stored.error);
        m_fhzAddress->setFocus();
        return false;
    }
    return true;
}

// The base accept can still reject; only a dialog that was accepted copies the chosen interface to
// every non-null device of the module.
void ActuatorDialog::accept()
{
    if (m_interface && !checkPart())
        return;
    ChannelDialog::accept();
    if (result() != QDialog::Accepted || !m_interface || m_interface->currentIndex() < 0)
        return;
    const QString chosen = m_interface->currentText();
    for (TDevice *dev : m_module.DeviceList)
        if (dev)
            dev->HdwInterf = chosen;
}

quint16 ActuatorDialog::heatingCode() const
{
    return m_family == Family::Fhz ? 10020 : 10010;
}

bool ActuatorDialog::heatingShown() const
{
    const TPSObj *obj = currentObject();
    return obj && obj->DevCode == heatingCode();
}

// Candidates are objects with ObjArt 'U' and InternObj 0 that have fewer than 3 states. HomeMatic
// takes only HdwTyp 1, and FHZ drops HdwKind 1. Each box starts with an empty entry, so no actor
// can be chosen.
void ActuatorDialog::fillHeatingActors()
{
    QStringList names;
    for (const auto &e : m_ctx.project.ObjList) {
        const TPSObj &o = *e.rec;
        if (o.ObjArt != QLatin1Char('U') || o.InternObj != 0 || StateCount(o.TypInfo) >= 3)
            continue;
        if (m_family == Family::HomeMatic ? o.HdwTyp != 1 : o.HdwKind == 1)
            continue;
        names << o.ObjNam;
    }
    for (QComboBox *box : { m_heatingActor, m_coolingActor }) {
        box->clear();
        box->addItem(QString());
        box->addItems(names);
    }
}

// An address that fails to convert shows empty. The interface is matched by text, else the first
// entry is selected, else none. The teach-in button is hidden for heating objects.
void ActuatorDialog::loadPart(TPSObj &obj, TDevice &dev)
{
    if (m_fhzAddress) {
        const AddressResult shown = fhtAddress() ? HexToFht(dev.AdrS) : HexToFs20(dev.AdrS);
        m_fhzAddress->setAddressText(shown.ok() ? shown.text : QString());
        const int at = m_interface->findText(dev.HdwInterf);
        m_interface->setCurrentIndex(at >= 0 ? at : (m_interface->count() > 0 ? 0 : -1));
        loadShutter(obj);
    }
    m_grid->setRows(devrules::GridFromTimeTable(obj.timeTable()));
    updateDeleteButton();
    const bool heating = obj.DevCode == heatingCode();
    m_heating->setVisible(heating);
    if (m_setAddress)
        m_setAddress->setVisible(!heating);
    if (heating) {
        fillHeatingActors();
        const devrules::HeatingInfo info = devrules::ParseHeatingInfo(dev.ExtHdwInfo);
        auto choose = [](QComboBox *box, const QString &name) {
            const int at = box->findText(name);
            if (at >= 0) {
                box->setCurrentIndex(at);
            } else {
                // A name the list does not offer is kept rather than silently dropped.
                box->addItem(name);
                box->setCurrentIndex(box->count() - 1);
            }
        };
        choose(m_heatingActor, info.heatingActor);
        choose(m_coolingActor, info.coolingActor);
        m_heatingProfile->setValue(info.heatingProfile);
        m_coolingProfile->setValue(info.coolingProfile);
    }
}

// An address that fails to convert leaves AdrS unchanged. A non-empty FS20 address also sets the
// house code of the whole module. The chosen interface goes to the device and the module. rows()
// stores an open grid editor first, so its text reaches the time table.
void ActuatorDialog::savePart(TPSObj &obj, TDevice &dev)
{
    if (m_fhzAddress) {
        const QString shown = m_fhzAddress->addressText();
        const AddressResult stored = fhtAddress() ? FhtToHex(shown) : Fs20ToHex(shown);
        if (stored.ok()) {
            dev.AdrS = stored.text;
            // The channels of an FS20 module share its house code.
            if (!fhtAddress() && !stored.text.isEmpty())
                devrules::ApplyHouseCode(m_module, stored.text);
        }
        if (m_interface->currentIndex() >= 0) {
            dev.HdwInterf = m_interface->currentText();
            m_module.HdwInterf = dev.HdwInterf;
        }
        if (m_totalTime) {
            devrules::ShutterTimes times;
            times.total = m_totalTime->value();
            for (const QSpinBox *box : m_stateTimes)
                times.fromTop << box->value();
            obj.TypInfo = devrules::ApplyShutterTimes(obj.TypInfo, times);
        }
    }
    obj.timeTable() = devrules::TimeTableFromGrid(m_grid->rows());
    obj.SysVars = WithTimeTableSwitch(obj.SysVars);
    if (obj.DevCode == heatingCode())
        dev.ExtHdwInfo = devrules::FormatHeatingInfo({ m_heatingActor->currentText(),
            m_heatingProfile->value(), m_coolingActor->currentText(), m_coolingProfile->value() });
}

void ActuatorDialog::lockPart(quint32 bits)
{
    if (m_fhzAddress && (bits & permission::Address)) {
        m_fhzAddress->setEnabled(false);
        m_interface->setEnabled(false);
    }
    if (bits & permission::TimeTable) {
        m_grid->setEnabled(false);
        m_deleteEntry->setEnabled(false);
        m_deleteAll->setEnabled(false);
    }
}

// Turning off ("aus") for a set duration is refused: a duration entered on an "aus" row is reset
// to its old value, and setting the value to "aus" clears the duration. setCell doesn't emit
// cellStored, so these corrections don't call this slot again.
void ActuatorDialog::cellStored(int row, int column, const QString &oldValue)
{
    const QString value = m_grid->cell(row, Value);
    if (column == Duration) {
        if (value.trimmed() == QLatin1String("aus") && !m_grid->cell(row, Duration).isEmpty()) {
            m_ctx.prompter.error(
                QStringLiteral("Ausschalten für eine bestimmte Dauer wird nicht unterstützt"));
            m_grid->setCell(row, Duration, oldValue);
        }
    } else if (column == Value && value.trimmed() == QLatin1String("aus")) {
        m_grid->setCell(row, Duration, QString());
    }
    updateDeleteButton();
}

// Both grid signals can report the same open editor, and UniqueConnection keeps it from being
// connected twice.
void ActuatorDialog::watchTimeEditor()
{
    if (auto *time = qobject_cast<TClockInpE *>(m_grid->editor()))
        connect(time, &TClockInpE::timeCorrected, this, &ActuatorDialog::timeCorrected,
            Qt::UniqueConnection);
}

// Value 1 shows the correction message; any other value clears the status.
void ActuatorDialog::timeCorrected(int, int value)
{
    if (value == 1)
        showStatus(QStringLiteral(
            "Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert"));
    else
        showStatus(QString());
}

// Example: one grid row counts as 2 shown lines, fewer than 3, so deleting stays disabled.
void ActuatorDialog::updateDeleteButton()
{
    // Counted with the heading row, as the table is shown.
    m_deleteEntry->setEnabled(
        !(m_ctx.permissions & permission::TimeTable) && m_grid->rowCount() + 1 >= 3);
}

// deleteRow empties the row and moves the rows below it up. If the grid then shows more than
// kTimeRows lines with the heading, its last row is removed.
void ActuatorDialog::deleteEntry()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    m_grid->deleteRow(row);
    if (m_grid->rowCount() + 1 > devrules::kTimeRows)
        m_grid->removeRow(m_grid->rowCount() - 1);
    updateDeleteButton();
}

void ActuatorDialog::deleteAll()
{
    if (m_grid->clearAllConfirmed())
        updateDeleteButton();
}
