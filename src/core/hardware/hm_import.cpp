/*
 * Turns the device list of a BidCoS service into the project's modules, channel objects and
 * devices. ImportModules starts the service when needed and calls ImportDeviceList once per port.
 * ImportDeviceList fetches the list through the library and hands its text to
 * ImportDeviceListText, where an Importer walks it record by record. Device records (those with
 * CHILDREN) create a module and one channel per child address, and channel records then fill the
 * devices found at their address. Both kinds share the Importer's address maps and ordinal
 * counter, so a channel record only takes effect after a device has been made at its address, by
 * its device record in this text or by an earlier import.
 */
#include "core/hardware/hm_import.h"

#include "core/hardware/com_library.h"
#include "core/hardware/service_control.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"

#include <QHash>

namespace {

// The size the library may ask for at most on its second call.
constexpr qint64 kMaxDeviceListSize = 32000000;

constexpr quint32 kThermostatIt = 6701; // keeps its third child only
constexpr quint32 kWeatherDisplay = 6660; // keeps its eleventh child
constexpr quint32 kSmokeTeam = 6521; // keeps its second child, named after the team
constexpr quint32 kSiren = 6595; // channel addresses from the suffixes
constexpr quint32 kLedDisplay = 6320; // keys "_B", LEDs "_L" on "@" addresses

/// The value after key up to the next stop character, without surrounding quotes.
QString valueOf(const QString &record, QLatin1String key, QChar stop = u',')
{
    // Only the first occurrence counts; the leading comma in ",TYPE:" keeps it from matching
    // inside ",PARENT_TYPE:". Without a stop character after it, the value runs to the end of the
    // record.
    const qsizetype at = record.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = record.indexOf(stop, start);
    QString value = record.mid(start, end < 0 ? -1 : end - start).trimmed();
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    if (value.endsWith(u'"'))
        value.chop(1);
    return value;
}

// The child addresses between "CHILDREN:{" and the next "}", split at commas, trimmed and
// unquoted: {"A:0", "A:1"} gives A:0 and A:1. No list gives none.
QStringList childrenOf(const QString &record)
{
    QStringList out;
    const QString list = valueOf(record, QLatin1String("CHILDREN:{"), u'}');
    if (list.isEmpty())
        return out;
    for (QString c : list.split(u',')) {
        c = c.trimmed();
        if (c.startsWith(u'"'))
            c.remove(0, 1);
        if (c.endsWith(u'"'))
            c.chop(1);
        out << c;
    }
    return out;
}

struct Suffix
{
    QString name; // appended to the channel name
    QString suffix; // the channel number the siren builds its addresses from
};

// The state of one run over one device-list text: lookup maps of modules and devices by address,
// the device-row cache and the next ordinal number. Everything it creates goes straight into the
// project.
class Importer
{
public:
    Importer(Project &project, const ModuleCatalogue &catalogue, int port,
        const HmImportOptions &options, Prompter &prompter)
        : m_project(project)
        , m_catalogue(catalogue)
        , m_port(port)
        , m_options(options)
        , m_prompter(prompter)
    {
        for (const auto &e : m_project.DevList)
            m_byAddress.insert(e.rec->AdrS, e.rec.get()); // keeps the first of equal addresses
        for (const auto &e : m_project.ModulList)
            if (!e.rec->AdrS.isEmpty() && !m_modules.contains(e.rec->AdrS))
                m_modules.insert(e.rec->AdrS, e.rec.get());
    }

    // Records are the spans from each "[" up to the next "]". A record without a closing bracket
    // runs to the end of the text and is the last one. Records are handled in text order.
    void run(const QString &text, HmImportResult &result)
    {
        qsizetype pos = text.indexOf(u'[');
        while (pos >= 0) {
            const qsizetype end = text.indexOf(u']', pos + 1);
            const QString record = text.mid(pos, end < 0 ? -1 : end - pos);
            handle(record, result);
            if (end < 0)
                break;
            pos = text.indexOf(u'[', end + 1);
        }
    }

private:
    void handle(const QString &record, HmImportResult &result)
    {
        // Records without an ADDRESS are skipped. Addresses starting with BidCoS, in any case, are
        // only taken when importVirtual is set.
        const QString address = valueOf(record, QLatin1String("[ADDRESS:"));
        if (address.isEmpty())
            return;
        if (!m_options.importVirtual
            && address.startsWith(QLatin1String("BidCoS"), Qt::CaseInsensitive))
            return;
        if (record.contains(QLatin1String("CHILDREN:"))) {
            result.devices.append(importDevice(record, address));
            return;
        }
        importChannel(record, address);
        // A channel of an HM-OU-LED16 is applied a second time, to its "@" address, where
        // importDevice put the LED channel of the same key.
        if (valueOf(record, QLatin1String(",PARENT_TYPE:")) == QLatin1String("HM-OU-LED16"))
            importChannel(record, u'@' + address);
    }

    HmImportResult::Device importDevice(const QString &record, const QString &address)
    {
        HmImportResult::Device report;
        report.address = address;
        report.type = valueOf(record, QLatin1String(",TYPE:"));
        if (TPSModul *existing = m_modules.value(address)) {
            report.existed = true;
            report.moduleName = existing->Name;
            report.channels = int(existing->DeviceList.size());
            return report;
        }
        const TModuleRec *type = m_catalogue.find(report.type);
        if (!type) {
            m_prompter.error(QStringLiteral("Type not found: ") + report.type);
            return report;
        }

        auto owned = std::make_unique<TPSModul>();
        owned->AdrS = address;
        owned->SerNo = address;
        owned->IPPort = quint16(m_port);
        FillModuleFromType(*owned, *type);
        // Module names are "_" plus the address. The smoke team also drops the address's first
        // character and keeps at most 10 characters before "Gruppe": ABCD gives "_BCDGruppe".
        QString name = u'_' + address;
        if (type->ModID == kSmokeTeam)
            name = u'_' + name.mid(2, 10) + QStringLiteral("Gruppe");
        name = uniqueModuleName(name);
        owned->Name = name;
        TPSModul *module = m_project.ModulList.append(name, std::move(owned));
        m_modules.insert(address, module);

        const quint32 modId = type->ModID;
        QList<Suffix> suffixes;
        // ExtDevInfo is a ";" list of "name#suffix" entries, and at most SpezDevCnt of them are
        // used. The name goes after a channel name; the suffix (at most 5 characters, empty
        // without "#") is used only by the siren.
        if (!type->ExtDevInfo.isEmpty()) {
            const QStringList entries = type->ExtDevInfo.split(u';');
            for (qsizetype i = 0; i < entries.size() && i < type->SpezDevCnt; ++i)
                suffixes.append({ entries[i].section(u'#', 0, 0),
                    entries[i].contains(u'#') ? entries[i].section(u'#', 1).left(5) : QString() });
        }
        // Some types keep one child by 0-based position (2, 10 or 1). When fewer children are
        // listed, none is kept and no channel is made.
        QStringList addresses = childrenOf(record);
        const auto only = [&addresses](qsizetype i) {
            addresses = i < addresses.size() ? QStringList { addresses[i] } : QStringList();
        };
        if (modId == kThermostatIt)
            only(2);
        else if (modId == kWeatherDisplay)
            only(10);
        else if (modId == kSmokeTeam)
            only(1);
        else if (modId == kSiren) {
            // The siren builds its addresses from the device part of its first child plus each
            // suffix: child ABC:1 with suffixes 1 and 2 gives ABC:1 and ABC:2. No children means
            // no channels.
            const QString device = addresses.value(0).section(u':', 0, 0);
            addresses.clear();
            if (!device.isEmpty())
                for (const Suffix &s : suffixes)
                    addresses << device + u':' + s.suffix;
        }

        // Addresses and suffixes are walked side by side. When the addresses run out first, the
        // last address is reused for each suffix left, so several channels share one address:
        // children A:0, A:1 with suffix names _T, _H give A:1_T and A:1_H, both at A:1.
        qsizetype nextAddress = 0, nextSuffix = 0;
        QString current;
        bool stopped = false;
        while (nextAddress < addresses.size() || nextSuffix < suffixes.size()) {
            if (nextAddress < addresses.size()) {
                const QString a = addresses[nextAddress++];
                // Channel 0 is skipped, except for the siren, whose addresses come from the
                // suffixes. A skipped address uses up no suffix.
                if (modId != kSiren && a.endsWith(QLatin1String(":0")))
                    continue;
                current = a;
            } else if (current.isEmpty()) {
                break; // suffixes left but no address to give them
            }
            QString objName = current;
            // The thermostat and the weather display drop the last 2 or 3 characters of the
            // address. The smoke team takes its module name without the "_", at most 16
            // characters.
            if (modId == kThermostatIt)
                objName.chop(2);
            else if (modId == kWeatherDisplay)
                objName.chop(3);
            else if (modId == kSmokeTeam)
                objName = module->Name.mid(1, 16);
            if (nextSuffix < suffixes.size()) {
                if (modId == kSiren || !objName.endsWith(u'0'))
                    objName += suffixes[nextSuffix].name;
                ++nextSuffix;
            }
            if (modId == kLedDisplay)
                objName += QStringLiteral("_B");
            if (!addChannel(*module, objName, current)) {
                stopped = true;
                break;
            }
        }
        // LED channels, for types with more than 16 channels: channel n (17 to CntDev) pairs with
        // key channel n − 16 and takes that key's name with its last two characters replaced by
        // "_L" and its address with "@" in front. The key list is copied first, so channels
        // appended here are not walked.
        if (!stopped && modId == kLedDisplay && type->CntDev > 16) {
            const QList<TDevice *> keys = module->DeviceList;
            for (int n = 17; n <= type->CntDev && n - 17 < keys.size(); ++n) {
                const TDevice *key = keys[n - 17];
                if (!addChannel(*module,
                        key->DevNam.chopped(qMin<qsizetype>(2, key->DevNam.size()))
                            + QStringLiteral("_L"),
                        u'@' + key->AdrS))
                    break;
            }
        }
        // The module is removed only when a failure left it empty. A module that got some channels
        // before the failure stays.
        if (stopped && module->DeviceList.isEmpty()) {
            // Nothing of it could be made: no module without channels stays behind.
            m_modules.remove(address);
            m_project.ModulList.take(m_project.ModulList.indexOfRecord(module));
            return report;
        }
        report.moduleName = module->Name;
        report.channels = int(module->DeviceList.size());
        return report;
    }

    QString uniqueModuleName(const QString &name) const
    {
        QString out = name;
        for (int i = 2; m_project.ModulList.contains(out); ++i)
            out = name + QString::number(i);
        return out;
    }

    // Creates the object and its device, links them to each other and to the module, and numbers
    // both from the cached counter. Returns false, after telling the prompter, when the project
    // refuses the object.
    bool addChannel(TPSModul &module, const QString &proposed, const QString &address)
    {
        const QString name = MakeUniqueChannelName(m_project, proposed);
        // The next ordinal number is counted here: asking the project for it scans every
        // object, once per channel of a list that may hold thousands.
        if (m_nextOrdNo == 0)
            m_nextOrdNo = m_project.NextOrdNo();
        TPSObj *obj = m_project.CreateObject(name, false, false);
        if (!obj) {
            m_prompter.error(QStringLiteral("Fehler bei Objekterstellung"));
            return false;
        }
        obj->OrdNo = m_nextOrdNo++;
        obj->ObjDescr = name;
        auto owned = std::make_unique<TDevice>();
        owned->ObjP = obj;
        owned->OrdNo = obj->OrdNo;
        owned->DevNam = name;
        owned->AdrS = address;
        owned->IPPort = module.IPPort;
        owned->DevBez = obj->ObjDescr;
        owned->ModulP = &module;
        owned->DevID = module.ModID;
        owned->HdwInterf = module.HdwInterf;
        owned->ExtPtr = nullptr;
        TDevice *dev = m_project.DevList.append(name, std::move(owned));
        module.DeviceList.append(dev);
        obj->DeviceP = dev;
        // Only the first channel made at an address is mapped. Later channels sharing that address
        // are reached through the module's list in importChannel.
        if (!m_byAddress.contains(address))
            m_byAddress.insert(address, dev);
        return true;
    }

    // Fills the channel devices at a record's address from the device row of their type, choosing
    // each device's variant as the row's selector says. Records whose address has no device are
    // ignored.
    void importChannel(const QString &record, const QString &address)
    {
        TDevice *first = m_byAddress.value(address);
        if (!first)
            return;
        TPSModul *module = first->ModulP;
        // Devices sharing an address take their variants in the order of their module's
        // channels. The project lists need not keep that order once a project was saved and
        // read, and a re-import would hand a humidity channel the temperature's variant.
        if (module)
            for (TDevice *d : std::as_const(module->DeviceList))
                if (d->AdrS == address) {
                    first = d;
                    break;
                }
        const int sysId = module ? module->SysID : first->SysID;
        const QString row = CachedDeviceRow(m_project, sysId, first->DevID, m_cache, m_prompter);
        if (row.isEmpty()) {
            m_prompter.error(
                QStringLiteral("Error reading device ID: ") + QString::number(first->DevID));
            return;
        }
        // The row's second ";" field, the selector, decides the variant key: "ALL" takes the whole
        // row, a trailing S the channel number, a trailing X the address suffix and device
        // position, a V the direction, a Y the channel number with hardware details, and anything
        // else the device position.
        const QString selector = row.section(u';', 1, 1);

        // The devices this record serves: the first and, for shared addresses, the ones
        // after it in its module with the same address.
        qsizetype serves = 1;
        // Only selectors of the last two kinds serve several devices. Their count is the selector
        // without its last character, at least 1: "2X" serves 2, while "3" reads as 0 and so
        // serves 1.
        const bool shared = selector != QLatin1String("ALL") && !selector.endsWith(u'S')
            && !selector.contains(u'V') && !selector.contains(u'Y');
        if (shared)
            serves = qMax<qsizetype>(1, selector.chopped(1).toInt());
        QList<TDevice *> devices { first };
        // Starting from the first device, the module's devices with this address are taken in
        // module order until serves is reached or another address follows.
        if (module && serves > 1) {
            qsizetype i = module->DeviceList.indexOf(first);
            if (i >= 0) {
                devices.clear();
                for (; i < module->DeviceList.size() && devices.size() < serves; ++i) {
                    if (module->DeviceList[i]->AdrS == address)
                        devices << module->DeviceList[i];
                    else if (!devices.isEmpty())
                        break;
                }
            }
        }

        bool ok = false;
        const int recordDirection = valueOf(record, QLatin1String("DIRECTION:")).toInt(&ok);
        const QString addressSuffix = address.section(u':', -1);
        for (qsizetype k = 0; k < devices.size(); ++k) {
            TDevice &dev = *devices[k];
            TPSObj *obj = dev.ObjP;
            // Devices without an object, and objects edited since an earlier import, stay as they
            // are. Their position k still counts for the next device's variant.
            if (!obj || obj->EditChanged)
                continue;
            const bool at = dev.AdrS.startsWith(u'@');
            // "@" devices (the LED channels) always count as direction 1, and their channel number
            // is raised by 16: suffix 3 gives channel 19.
            const int direction = at ? 1 : (ok ? recordDirection : 0);
            dev.AdrTyp = 1;
            dev.FormatMsg = 0;
            dev.DevCode = 0;
            dev.ExtPtr = nullptr;
            obj->Format = 0;

            int channel = addressSuffix.toInt();
            if (at)
                channel += 16;
            QString record2;
            QString poss;
            QChar detail;
            bool fine = true;
            if (selector == QLatin1String("ALL")) {
                record2 = row;
            } else if (selector.endsWith(u'S')) {
                record2 = VariantRecord(row, QStringLiteral("<%1>").arg(channel));
            } else if (selector.endsWith(u'X')) {
                record2
                    = VariantRecord(row, QStringLiteral("<%1#%2>").arg(addressSuffix).arg(k + 1));
            } else if (selector.contains(u'V')) {
                record2 = VariantRecord(
                    row, direction == 1 ? QStringLiteral("<I>") : QStringLiteral("<O>"));
            } else if (selector.contains(u'Y')) {
                record2 = VariantRecord(
                    row, QStringLiteral("<%1>").arg(channel), QChar(), &poss, &detail);
                if (!record2.isEmpty() && !detail.isNull()) {
                    dev.HdwPoss = poss;
                    dev.HdwDetail = detail;
                }
            } else {
                record2 = VariantRecord(row, QStringLiteral("<%1>").arg(k + 1));
            }
            // A missing variant or a failed field fill ends the whole record, so the devices after
            // this one are not filled.
            if (record2.isEmpty()) {
                m_prompter.error(QStringLiteral("Error reading device data: ") + row);
                fine = false;
            }
            if (!fine
                || !ApplyChannelFields(m_project, dev, record2, ChannelFill::Import, m_prompter))
                return;
            // The regulator channel repeats the thermostat; its settings stay with channel 1.
            if (dev.DevCode == 10010 && dev.AdrS.endsWith(u'2'))
                return;
            // ApplySpecialCases may add display objects whose ordinal numbers the cached counter
            // does not know. When the object count changed, the counter is read again; it stays 0
            // when no channel has asked for one yet.
            const qsizetype objects = m_project.ObjList.count();
            ApplySpecialCases(m_project, dev, ChannelFill::Import, m_prompter);
            if (m_nextOrdNo > 0 && m_project.ObjList.count() != objects)
                m_nextOrdNo = m_project.NextOrdNo(); // display objects took numbers
        }
    }

    Project &m_project;
    const ModuleCatalogue &m_catalogue;
    int m_port;
    const HmImportOptions &m_options;
    Prompter &m_prompter;
    DeviceRowCache m_cache;
    QHash<QString, TDevice *> m_byAddress; // the first channel of each address
    qint32 m_nextOrdNo = 0; // 0 until the first channel asks
    QHash<QString, TPSModul *> m_modules; // modules by address
};

} // namespace

HmImportResult ImportDeviceListText(Project &project, const ModuleCatalogue &catalogue,
    const QString &text, int port, const HmImportOptions &options, Prompter &prompter)
{
    HmImportResult result;
    result.listRead = true;
    Importer(project, catalogue, port, options, prompter).run(text, result);
    return result;
}

// The library fills buffer and returns 0 when the list fitted. Otherwise the text is either an
// ERROR message or r is taken as the size wanted, and the call is repeated once with r + 8 bytes.
// Any failure sets error and leaves listRead false with no devices.
HmImportResult ImportDeviceList(Project &project, const ModuleCatalogue &catalogue, ComLibrary &com,
    const QString &host, int port, const HmImportOptions &options, Prompter &prompter)
{
    HmImportResult result;
    const auto fail = [&](const QString &text) {
        prompter.error(text);
        result.error = text;
        return result;
    };
    QByteArray buffer(ComLibrary::kDeviceListBufferSize, '\0');
    int r = com.DeviceList(buffer, ComLibrary::kDeviceListBufferSize, 0, host, port);
    if (r != 0) {
        const QString text = ComLibrary::bufferText(buffer);
        if (text.startsWith(QLatin1String("ERROR")))
            return fail(text);
        // Negative sizes, and sizes where r + 8 would reach kMaxDeviceListSize, are refused, so
        // the second buffer stays below 32000000 bytes.
        if (r < 0 || qint64(r) + 8 >= kMaxDeviceListSize)
            return fail(QStringLiteral("Speicherüberlauf"));
        const int size = r + 8;
        buffer = QByteArray(size, '\0');
        r = com.DeviceList(buffer, size, 0, host, port);
        if (r != 0)
            return fail(QStringLiteral("Speicherüberlauf"));
    }
    return ImportDeviceListText(
        project, catalogue, ComLibrary::bufferText(buffer), port, options, prompter);
}

QList<HmImportResult> ImportModules(Project &project, const ModuleCatalogue &catalogue,
    ComLibrary &com, ServiceControl &service, const HmImportOptions &options, Prompter &prompter,
    int rfPort, int wiredPort)
{
    const TEinstData &e = project.EinstData;
    if (!e.ExecEInCent && !e.HardwareDisabled
        && service.GetServiceState() != ServiceControl::kRunning && !service.StartServiceWait()) {
        HmImportResult failed;
        failed.error = QStringLiteral("Fehler beim Starten des Bidcos-Services");
        prompter.error(failed.error);
        return { failed };
    }
    QList<HmImportResult> results;
    results << ImportDeviceList(project, catalogue, com, e.IPCentr, rfPort, options, prompter);
    if (e.ExecEInCent)
        results << ImportDeviceList(
            project, catalogue, com, e.IPCentr, wiredPort, options, prompter);
    // Reset marks are cleared on every module, even when an import failed.
    for (const auto &m : project.ModulList)
        m.rec->Reseted = false;
    return results;
}
