/*
 * Maps a catalogue type's EditPgm number to a dialog kind and builds the matching dialog for a
 * module. CreateModuleDialog finds the module's type by ModTyp, classifies its EditPgm with
 * DialogKindOf, and builds one of three things: a channel dialog over a default range, a hub
 * dialog or an I/O dialog. Channel dialogs take their FHZ/FS20 or HomeMatic family from the
 * module's SysID and are loaded with Init before they are returned. EditModuleDevices and
 * OpenChannelDialog run the built dialog modally and report whether it closed with OK.
 */
#include "ui/hardware/device_dialogs.h"

#include "core/model/module_catalogue.h"
#include "core/model/records.h"
#include "ui/hardware/actuator_dialog.h"
#include "ui/hardware/device_dialog_kinds.h"
#include "ui/hardware/key_sensor_dialog.h"
#include "ui/hardware/measuring_dialog.h"
#include "ui/hardware/module_hub_dialogs.h"

std::unique_ptr<QDialog> CreateChannelDialog(DeviceDialogContext &context, TPSModul &module,
    devrules::HubTarget target, devrules::ChannelRange range)
{
    // SysID 2000 selects the FHZ/FS20 family of each dialog; every other SysID gets the HomeMatic
    // one.
    const bool fhz = module.SysID == 2000;
    std::unique_ptr<ChannelDialog> dialog;
    switch (target) {
    case devrules::HubTarget::Actuator:
        dialog = std::make_unique<ActuatorDialog>(context, module, range,
            fhz ? ActuatorDialog::Family::Fhz : ActuatorDialog::Family::HomeMatic);
        break;
    case devrules::HubTarget::Sensor:
        dialog = std::make_unique<KeySensorDialog>(context, module, range,
            fhz ? KeySensorDialog::Family::Fs20 : KeySensorDialog::Family::HomeMatic);
        break;
    case devrules::HubTarget::Measuring:
        dialog = std::make_unique<MeasuringDialog>(context, module, range,
            fhz ? MeasuringDialog::Family::Fhz : MeasuringDialog::Family::HomeMatic);
        break;
    }
    // Init runs here, so callers get a dialog that is already filled, which they can inspect
    // before or instead of showing it.
    dialog->Init();
    return dialog;
}

bool OpenChannelDialog(DeviceDialogContext &context, TPSModul &module, devrules::HubTarget target,
    devrules::ChannelRange range)
{
    // The dialog is a temporary destroyed at the end of this statement; the edits it made to the
    // live project remain.
    return CreateChannelDialog(context, module, target, range)->exec() == QDialog::Accepted;
}

// The tests run in this order and all ranges are inclusive; for example 2150 gives FhzActuator,
// while 6655 gives None because it lies past 6650, is not 6660 and is not one of the hub numbers.
DialogKind DialogKindOf(int editPgm)
{
    if (editPgm >= 2001 && editPgm <= 2201)
        return DialogKind::FhzActuator;
    if (editPgm == 2401)
        return DialogKind::Fs20Sensor;
    if (editPgm == 2701 || editPgm == 2702 || editPgm == 2750)
        return DialogKind::FhzMeasuring;
    if (editPgm >= 6001 && editPgm <= 6201)
        return DialogKind::HmActuator;
    if (editPgm == 6401)
        return DialogKind::HmSensor;
    if ((editPgm >= 6601 && editPgm <= 6650) || editPgm == 6660)
        return DialogKind::HmMeasuring;
    if (editPgm == 6801 || editPgm == 6805)
        return DialogKind::IoModule;
    if (editPgm == 6995)
        return DialogKind::MultiIo;
    if (editPgm == 6301 || editPgm == 6510 || editPgm == 6511 || editPgm == 6595 || editPgm == 6651
        || editPgm == 6999)
        return DialogKind::Hub;
    return DialogKind::None;
}

std::unique_ptr<QDialog> CreateModuleDialog(DeviceDialogContext &context, TPSModul &module)
{
    // The ModTyp lookup wins; ModID is tried only when no type matches ModTyp, and with neither
    // found no dialog is made.
    const TModuleRec *type = context.catalogue.find(module.ModTyp);
    if (!type)
        type = context.catalogue.findByModID(module.ModID);
    if (!type)
        return nullptr;
    using enum devrules::HubTarget;
    switch (DialogKindOf(type->EditPgm)) {
    case DialogKind::FhzActuator:
    case DialogKind::HmActuator:
        // A default-constructed range is passed here; the ranged form is what hubs and I/O dialogs
        // use for parts of their module.
        return CreateChannelDialog(context, module, Actuator, {});
    case DialogKind::Fs20Sensor:
    case DialogKind::HmSensor:
        return CreateChannelDialog(context, module, Sensor, {});
    case DialogKind::FhzMeasuring:
    case DialogKind::HmMeasuring:
        return CreateChannelDialog(context, module, Measuring, {});
    case DialogKind::Hub:
        // The hub dialog receives the EditPgm itself, since several different numbers map to Hub.
        return std::make_unique<ModuleHubDialog>(context, module, type->EditPgm);
    case DialogKind::IoModule:
        return std::make_unique<IoModuleDialog>(
            context, module, IoModuleDialog::Kind::SensorActuator);
    case DialogKind::MultiIo:
        return std::make_unique<IoModuleDialog>(context, module, IoModuleDialog::Kind::MultiIo);
    case DialogKind::None:
        break;
    }
    return nullptr;
}

bool EditModuleDevices(DeviceDialogContext &context, TPSModul &module)
{
    std::unique_ptr<QDialog> dialog = CreateModuleDialog(context, module);
    // A type without a dialog returns false without showing anything, the same result as leaving
    // with Cancel.
    return dialog && dialog->exec() == QDialog::Accepted;
}
