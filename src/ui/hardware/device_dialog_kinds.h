#pragma once
// Which dialog a module's EditPgm opens, and opening a channel dialog on a range, for the
// hubs and the I/O dialogs that open further dialogs on parts of their module.

#include "core/hardware/device_channel_rules.h"

#include <memory>

class QDialog;
struct DeviceDialogContext;
struct TPSModul;

enum class DialogKind {
    None,
    FhzActuator,
    Fs20Sensor,
    FhzMeasuring,
    HmActuator,
    HmSensor,
    HmMeasuring,
    Hub,
    IoModule,
    MultiIo,
};

DialogKind DialogKindOf(int editPgm);

/// The actuator, push-button sensor or measuring dialog of module's family on range, loaded.
std::unique_ptr<QDialog> CreateChannelDialog(DeviceDialogContext &context, TPSModul &module,
    devrules::HubTarget target, devrules::ChannelRange range);
/// Opens the actuator, push-button sensor or measuring dialog of module's family on range
/// modally; true on OK.
bool OpenChannelDialog(DeviceDialogContext &context, TPSModul &module, devrules::HubTarget target,
    devrules::ChannelRange range);
