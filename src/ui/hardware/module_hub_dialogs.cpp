/*
 * Builds the module-level dialogs that sit above the channel dialogs. ModulePanelDialog lays out
 * the module type heading, the name field with the address button, an empty body for subclasses
 * and the OK/Cancel buttons. Both OK and every channel button first run storeModuleName, so a
 * clashing name stops them. ModuleHubDialog fills the body with one button per
 * devrules::HubButtons entry. IoModuleDialog fills it with a channel list and a sensor/actuator or
 * kind selector, whose changes go through SwitchIoChannel or SwitchMultiIoKind and then rebuild
 * the list.
 */
#include "ui/hardware/module_hub_dialogs.h"

#include "core/hardware/module_builder.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "ui/hardware/channel_dialog.h"
#include "ui/hardware/device_dialog_kinds.h"
#include "ui/widgets/dialog_buttons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Editing program numbers not listed fall back to the generic caption "Modul"; 6510 and 6511 share
// one caption.
QString hubCaption(int editPgm)
{
    switch (editPgm) {
    case 6301:
        return QStringLiteral("LED Status-Anzeige");
    case 6510:
    case 6511:
        return QStringLiteral("Bewegungsmelder");
    case 6595:
        return QStringLiteral("Sirenen- und Blitzansteuerung");
    case 6651:
        return QStringLiteral("Wetterstation");
    default:
        return QStringLiteral("Modul");
    }
}

// A channel is listed under its object's name when it has one, otherwise under the device's own
// name.
QString channelName(const TDevice &dev)
{
    return dev.ObjP ? dev.ObjP->ObjNam : dev.DevNam;
}

} // namespace

// Returns an empty string for any letter other than O, I, F and V, which lets showSelected skip
// unknown letters among a channel's possible kinds.
QString MultiIoKindName(QChar kind)
{
    switch (kind.unicode()) {
    case u'O':
        return QStringLiteral("Digitalausgang");
    case u'I':
        return QStringLiteral("Digitaleingang");
    case u'F':
        return QStringLiteral("Eingang Frequenz");
    case u'V':
        return QStringLiteral("Analogeingang");
    default:
        return {};
    }
}

ModulePanelDialog::ModulePanelDialog(
    DeviceDialogContext &context, TPSModul &module, const QString &caption)
    : QDialog(context.parent)
    , m_ctx(context)
    , m_module(module)
{
    setWindowTitle(caption);
    auto *head = new QLabel(
        module.ModTyp + (module.Bez.isEmpty() ? QString() : QStringLiteral(" - ") + module.Bez),
        this);
    head->setObjectName(QStringLiteral("moduleType"));
    m_moduleName = new QLineEdit(module.Name, this);
    m_moduleName->setObjectName(QStringLiteral("moduleName"));
    m_moduleName->setMaxLength(32);
    m_changeAddress = new QPushButton(QStringLiteral("Adresse ä&ndern"), this);
    m_changeAddress->setObjectName(QStringLiteral("changeAddress"));
    connect(m_changeAddress, &QPushButton::clicked, this, &ModulePanelDialog::changeAddress);
    // The name field and the address button are disabled together when the Address bit is set in
    // the permissions; the button is also hidden for modules with SysID 2000 or ModID 6320,
    // whatever the permissions.
    const bool locked = (m_ctx.permissions & permission::Address) != 0;
    m_moduleName->setEnabled(!locked);
    m_changeAddress->setEnabled(!locked);
    m_changeAddress->setVisible(module.SysID != 2000 && module.ModID != 6320);

    auto *nameLabel = new QLabel(QStringLiteral("&Modulname"), this);
    nameLabel->setBuddy(m_moduleName);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_moduleName, 1);
    nameRow->addWidget(m_changeAddress);
    // m_body sits between the name row and the OK/Cancel buttons and takes the stretch; subclasses
    // add their content through body().
    m_body = new QVBoxLayout;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addLayout(nameRow);
    layout->addLayout(m_body, 1);
    AddOkCancel(this, layout);
}

bool ModulePanelDialog::storeModuleName()
{
    // An empty entry or the unchanged name writes the stored name back into the field, dropping
    // any surrounding whitespace, and counts as success without renaming anything.
    const QString name = m_moduleName->text().trimmed();
    if (name.isEmpty() || name == m_module.Name) {
        m_moduleName->setText(m_module.Name);
        return true;
    }
    Project &p = m_ctx.project;
    // Only a module other than this one blocks the name; the field is then restored and the caller
    // keeps the dialog open.
    const TPSModul *holder = p.ModulList.find(name);
    if (holder && holder != &m_module) {
        m_ctx.prompter.error(QStringLiteral(
            "Der neue Modulname existiert schon und kann daher nicht verwendet werden."));
        m_moduleName->setText(m_module.Name);
        return false;
    }
    p.RenameModule(m_module, name);
    m_moduleName->setText(name);
    return true;
}

void ModulePanelDialog::changeAddress()
{
    AskAndChangeModuleAddress(m_ctx, m_module, this);
}

void ModulePanelDialog::accept()
{
    // A refused name leaves the dialog open instead of closing it.
    if (!storeModuleName())
        return;
    QDialog::accept();
}

bool ModulePanelDialog::openChannels(devrules::HubTarget target, devrules::ChannelRange range)
{
    // Storing first means the channel dialog sees the current module name, and a clashing name
    // cancels opening it.
    if (!storeModuleName())
        return false;
    // The copy leaves the caller's context untouched while making this panel the parent of the
    // channel dialog.
    DeviceDialogContext sub = m_ctx;
    sub.parent = this;
    const bool ok = OpenChannelDialog(sub, m_module, target, range);
    // The field is reloaded from the module so it shows whatever name the module carries after the
    // channel dialog returns.
    m_moduleName->setText(m_module.Name);
    return ok;
}

ModuleHubDialog::ModuleHubDialog(DeviceDialogContext &context, TPSModul &module, int editPgm)
    : ModulePanelDialog(context, module, hubCaption(editPgm))
{
    setObjectName(QStringLiteral("hubDialog"));
    auto *row = new QHBoxLayout;
    // b is captured by value in the lambda, so each button keeps its own target and range after
    // the loop moves on.
    for (const devrules::HubButton &b : devrules::HubButtons(editPgm, module.ModID)) {
        auto *button = new QPushButton(b.caption, this);
        button->setMinimumWidth(140);
        m_buttons << button;
        row->addWidget(button);
        connect(
            button, &QPushButton::clicked, this, [this, b] { openChannels(b.target, b.range); });
    }
    row->addStretch(1);
    body()->addSpacing(8);
    body()->addLayout(row);
    body()->addStretch(1);
}

IoModuleDialog::IoModuleDialog(DeviceDialogContext &context, TPSModul &module, Kind kind)
    : ModulePanelDialog(context, module,
        kind == Kind::MultiIo ? QStringLiteral("Multi-IO-Modul")
                              : QStringLiteral("Ein/Ausgabe-Modul"))
    , m_kind(kind)
{
    setObjectName(
        kind == Kind::MultiIo ? QStringLiteral("multiIoDialog") : QStringLiteral("ioDialog"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("channelList"));
    m_list->setMinimumHeight(200);
    connect(m_list, &QListWidget::currentRowChanged, this, &IoModuleDialog::showSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &IoModuleDialog::editChannel);

    m_kindBox = new QGroupBox(QStringLiteral("Geräteart"), this);
    auto *kindLayout = new QVBoxLayout(m_kindBox);
    // The I/O kind uses two radio buttons in a button group, which makes them exclusive; multi-I/O
    // uses a combo box whose item data is the kind letter, refilled per channel in showSelected.
    if (kind == Kind::SensorActuator) {
        m_sensor = new QRadioButton(QStringLiteral("&Sensor"), m_kindBox);
        m_sensor->setObjectName(QStringLiteral("sensor"));
        m_actuator = new QRadioButton(QStringLiteral("A&ktor"), m_kindBox);
        m_actuator->setObjectName(QStringLiteral("actuator"));
        kindLayout->addWidget(m_sensor);
        kindLayout->addWidget(m_actuator);
        auto *group = new QButtonGroup(this);
        group->addButton(m_sensor);
        group->addButton(m_actuator);
        connect(m_sensor, &QRadioButton::clicked, this, [this] { setSensor(true); });
        connect(m_actuator, &QRadioButton::clicked, this, [this] { setSensor(false); });
    } else {
        m_kinds = new QComboBox(m_kindBox);
        m_kinds->setObjectName(QStringLiteral("kind"));
        kindLayout->addWidget(m_kinds);
        // activated fires only for a user choice, so the programmatic refill in showSelected does
        // not trigger a kind switch.
        connect(m_kinds, &QComboBox::activated, this, [this](int index) {
            const QString letter = m_kinds->itemData(index).toString();
            if (!letter.isEmpty())
                setKind(letter.at(0));
        });
    }
    kindLayout->addStretch(1);
    const bool locked = (m_ctx.permissions & permission::Macros) != 0;
    m_kindBox->setEnabled(!locked);

    auto *edit = new QPushButton(QStringLiteral("&Bearbeiten"), this);
    edit->setObjectName(QStringLiteral("editChannel"));
    connect(edit, &QPushButton::clicked, this, &IoModuleDialog::editChannel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(edit);
    if (kind == Kind::MultiIo) {
        auto *actuators = new QPushButton(QStringLiteral("Schalt&aktoren"), this);
        actuators->setObjectName(QStringLiteral("actuators"));
        connect(actuators, &QPushButton::clicked, this, [this] {
            // Passes the fixed range {0, 13} rather than the selected channel.
            openChannels(devrules::HubTarget::Actuator, { 0, 13 });
        });
        buttons->addWidget(actuators);
    }
    buttons->addStretch(1);

    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addWidget(m_kindBox);
    body()->addLayout(row, 1);
    body()->addLayout(buttons);
    fillList();
    resize(520, 420);
}

void IoModuleDialog::fillList()
{
    // currentRow is -1 with nothing selected; qMax turns that into 0. The row is clamped further
    // down, e.g. row 4 of a list that shrinks to 3 entries becomes row 2.
    const int keep = qMax(0, m_list->currentRow());
    // m_filling makes showSelected ignore the currentRowChanged signals that clear() and addItem
    // emit while m_shown and the list are out of step.
    m_filling = true;
    m_list->clear();
    m_shown.clear();
    // m_shown holds the device of each list row in the same order, because the multi-I/O list
    // skips channels and its rows no longer match DeviceList indexes.
    for (TDevice *dev : m_module.DeviceList) {
        if (!dev)
            continue;
        QString text;
        if (m_kind == Kind::SensorActuator) {
            const bool actuator = dev->ObjP && dev->ObjP->HdwTyp == 1;
            text = channelName(*dev) + QStringLiteral(" - ")
                + (actuator ? QStringLiteral("Aktor") : QStringLiteral("Sensor"));
        } else {
            // Only channels the import found switchable are listed.
            if (dev->HdwPoss.trimmed().isEmpty())
                continue;
            text = channelName(*dev) + QStringLiteral(" - ") + MultiIoKindName(dev->HdwDetail);
        }
        m_shown << dev;
        m_list->addItem(text);
    }
    m_filling = false;
    if (m_list->count() > 0)
        m_list->setCurrentRow(qMin(keep, m_list->count() - 1));
    // Called directly so the selector is also updated when the list stays empty and no row signal
    // arrives.
    showSelected();
}

TDevice *IoModuleDialog::selectedDevice() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_shown.size() ? m_shown.at(row) : nullptr;
}

void IoModuleDialog::showSelected()
{
    if (m_filling)
        return;
    const TDevice *dev = selectedDevice();
    // The kind box is enabled only with a selected channel and without the Macros permission bit,
    // replacing the constructor's setting on each selection.
    m_kindBox->setEnabled(dev && !(m_ctx.permissions & permission::Macros));
    if (!dev)
        return;
    if (m_kind == Kind::SensorActuator) {
        const bool actuator = dev->ObjP && dev->ObjP->HdwTyp == 1;
        // The blockers keep the programmatic check changes and the refill from emitting the
        // buttons' and combo box's signals.
        const QSignalBlocker a(m_sensor), b(m_actuator);
        m_sensor->setChecked(!actuator);
        m_actuator->setChecked(actuator);
    } else {
        const QSignalBlocker block(m_kinds);
        m_kinds->clear();
        for (QChar letter : dev->HdwPoss) {
            const QString name = MultiIoKindName(letter);
            if (!name.isEmpty())
                m_kinds->addItem(name, QString(letter));
        }
        // findData returns -1 when the channel's current letter is not among its possible ones,
        // which leaves the combo box without a current item.
        m_kinds->setCurrentIndex(m_kinds->findData(QString(dev->HdwDetail)));
    }
}

void IoModuleDialog::setSensor(bool sensor)
{
    TDevice *dev = selectedDevice();
    if (!dev)
        return;
    SwitchIoChannel(m_ctx.project, *dev, sensor, m_ctx.prompter);
    // The list text depends on the channel's object and kind, so the list is rebuilt after the
    // switch.
    fillList();
}

void IoModuleDialog::setKind(QChar kind)
{
    TDevice *dev = selectedDevice();
    // Choosing the letter the channel already has does nothing, so no switch is made.
    if (!dev || dev->HdwDetail == kind)
        return;
    SwitchMultiIoKind(m_ctx.project, *dev, kind, m_ctx.prompter);
    fillList();
}

void IoModuleDialog::editChannel()
{
    TDevice *dev = selectedDevice();
    if (!dev)
        return;
    // The range uses the device's index in the module's full DeviceList, not its list row, since
    // the multi-I/O list can skip channels; {index, index} limits the channel dialog to this one
    // channel.
    const int index = int(m_module.DeviceList.indexOf(dev));
    devrules::HubTarget target = devrules::HubTarget::Sensor;
    if (m_kind == Kind::SensorActuator) {
        if (dev->ObjP && dev->ObjP->HdwTyp == 1)
            target = devrules::HubTarget::Actuator;
    } else if (dev->HdwDetail == QLatin1Char('F') || dev->HdwDetail == QLatin1Char('V')) {
        target = devrules::HubTarget::Measuring;
    } else if (dev->HdwDetail == QLatin1Char('O')) {
        target = devrules::HubTarget::Actuator;
    }
    openChannels(target, { index, index });
    // Rebuilt afterwards so names or kinds changed in the channel dialog show up.
    fillList();
}
