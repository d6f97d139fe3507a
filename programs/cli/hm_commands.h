#pragma once
// domovia-cli subcommands that talk to a live BidCoS service through the communication library.

#include <QStringList>

/// hm-devices HOST PORT: prints the device list text; 0, or 1 with the error text.
int HmDevices(const QStringList &args);
/// hm-listen HOST PORT OWNIP OWNPORT SECONDS: registers for events, prints each entry as it
/// arrives for the given time, unregisters; 0, or 1 with the error text.
int HmListen(const QStringList &args);
/// hm-import PROJECT HOST PORT OUT [--virtual]: imports the service's devices into the
/// project and writes it to OUT; one line per device. 0 when the list was read, 1 when the
/// project or the list could not be read or OUT not written, 2 for wrong arguments.
int HmImport(const QStringList &args);
