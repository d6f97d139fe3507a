#include "ui/hardware/device_dialogs.h"

#include "core/model/module_catalogue.h"
#include "core/model/records.h"
#include "ui/hardware/actuator_dialog.h"
#include "ui/hardware/device_dialog_kinds.h"
#include "ui/hardware/key_sensor_dialog.h"
#include "ui/hardware/measuring_dialog.h"
#include "ui/hardware/module_hub_dialogs.h"

bool OpenChannelDialog(DeviceDialogContext &context, TPSModul &module, devrules::HubTarget target,
    devrules::ChannelRange range)
{
    const bool fhz = module.SysID == 2000;
    switch (target) {
    case devrules::HubTarget::Actuator: {
        ActuatorDialog dialog(context, module, range,
            fhz ? ActuatorDialog::Family::Fhz : ActuatorDialog::Family::HomeMatic);
        dialog.Init();
        return dialog.exec() == QDialog::Accepted;
    }
    case devrules::HubTarget::Sensor: {
        KeySensorDialog dialog(context, module, range,
            fhz ? KeySensorDialog::Family::Fs20 : KeySensorDialog::Family::HomeMatic);
        dialog.Init();
        return dialog.exec() == QDialog::Accepted;
    }
    case devrules::HubTarget::Measuring: {
        MeasuringDialog dialog(context, module, range,
            fhz ? MeasuringDialog::Family::Fhz : MeasuringDialog::Family::HomeMatic);
        dialog.Init();
        return dialog.exec() == QDialog::Accepted;
    }
    }
    return false;
}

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

bool EditModuleDevices(DeviceDialogContext &context, TPSModul &module)
{
    const TModuleRec *type = context.catalogue.find(module.ModTyp);
    if (!type)
        type = context.catalogue.findByModID(module.ModID);
    if (!type)
        return false;
    using enum devrules::HubTarget;
    switch (DialogKindOf(type->EditPgm)) {
    case DialogKind::FhzActuator:
    case DialogKind::HmActuator:
        return OpenChannelDialog(context, module, Actuator, {});
    case DialogKind::Fs20Sensor:
    case DialogKind::HmSensor:
        return OpenChannelDialog(context, module, Sensor, {});
    case DialogKind::FhzMeasuring:
    case DialogKind::HmMeasuring:
        return OpenChannelDialog(context, module, Measuring, {});
    case DialogKind::Hub: {
        ModuleHubDialog dialog(context, module, type->EditPgm);
        return dialog.exec() == QDialog::Accepted;
    }
    case DialogKind::IoModule: {
        IoModuleDialog dialog(context, module, IoModuleDialog::Kind::SensorActuator);
        return dialog.exec() == QDialog::Accepted;
    }
    case DialogKind::MultiIo: {
        IoModuleDialog dialog(context, module, IoModuleDialog::Kind::MultiIo);
        return dialog.exec() == QDialog::Accepted;
    }
    case DialogKind::None:
        break;
    }
    return false;
}
