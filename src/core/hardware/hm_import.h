#pragma once
// Importing the devices a BidCoS service knows as modules, channels, objects and devices.
// Works on the live project and tells every message through the prompter; the window and the
// command-line tool call the same functions (the window inside a RecordedEdit).

#include "core/hardware/module_builder.h"

#include <QList>
#include <QString>

class ComLibrary;
class ModuleCatalogue;
class Project;
class Prompter;

struct HmImportOptions
{
    bool importVirtual = false; // "auch virtuelle Module importieren"
};

/// What one import did, for the command-line tool's report and the tests.
struct HmImportResult
{
    struct Device
    {
        QString address;
        QString type;
        QString moduleName; // empty when the type was not found
        int channels = 0;
        bool existed = false; // a module with this address was there already
    };
    bool listRead = false; // false: the service was not reached or answered garbage/"ERROR"
    QString error; // the message told when listRead is false
    QList<Device> devices;
};

/// One interface: fetches the device list from host:port through com, parses it and creates
/// what is missing. Never throws away what earlier imports made; a channel whose object was
/// edited since (EditChanged) is left alone.
HmImportResult ImportDeviceList(Project &project, const ModuleCatalogue &catalogue, ComLibrary &com,
    const QString &host, int port, const HmImportOptions &options, Prompter &prompter);

/// Handles one device-list text as ImportDeviceList does after fetching it (for tests and
/// fuzzing of the parser).
HmImportResult ImportDeviceListText(Project &project, const ModuleCatalogue &catalogue,
    const QString &text, int port, const HmImportOptions &options, Prompter &prompter);

class ServiceControl;

/// The import button: when the execution runs on this PC and the hardware is not switched
/// off, the BidCoS service is started first unless it runs ("Fehler beim Starten des
/// Bidcos-Services" and nothing imported when it cannot be); then the BidCoS interface on
/// port 2001 of CENTIP is imported, and port 2000 too when the execution runs on a central
/// unit. Clears every module's reset mark afterwards. One result per port (rfPort and
/// wiredPort are the service's usual ports unless a test serves them elsewhere).
QList<HmImportResult> ImportModules(Project &project, const ModuleCatalogue &catalogue,
    ComLibrary &com, ServiceControl &service, const HmImportOptions &options, Prompter &prompter,
    int rfPort = 2001, int wiredPort = 2000);
