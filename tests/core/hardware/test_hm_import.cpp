// Importing the device list of the simulated BidCoS service: modules, channels, objects and
// devices of every type the import treats specially, re-imports, refused answers, and the
// parser on broken lists.

#include "bidcos_peer.h"
#include "core/files/definition_files.h"
#include "core/hardware/com_library.h"
#include "core/hardware/hm_import.h"
#include "core/hardware/service_control.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QtTest>

namespace {

// Runs the BidCoS import functions against a BidcosPeer started in a named mode, or against list
// text passed in directly, and checks what ends up in the project's module, device and object
// lists and what the prompter showed. The catalogue is read once in initTestCase and shared by all
// slots. Every slot builds its own Project through prepare, so only that catalogue passes from one
// slot to the next. ScriptedPrompter records each text and hands out queued answers. FakeService
// lets a slot choose whether a service start succeeds and counts the attempts. kLocal is both the
// central address in the settings and the host given to each import.
const QString kProgramDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);
const QString kLocal = QStringLiteral("127.0.0.1");

// Gives a fresh project the settings the imports read: the prompter, the program directory, the
// central address, and kind tables for the families "FHZ;HM;". These are the same families the
// catalogue is read with in initTestCase.
void prepare(Project &p, Prompter &prompter)
{
    p.setPrompter(&prompter);
    p.EinstData.ProgramDir = kProgramDir;
    p.EinstData.IPCentr = kLocal;
    p.Kinds.build(QStringLiteral("FHZ;HM;"), &prompter);
    BuildKindLists(p);
}

// Service control whose state a slot sets directly. StartServiceWait counts each call and moves
// state to kRunning only when starts is true. With starts false the state stays as it was and
// false is returned, which is how serviceAndPorts makes a start fail.
class FakeService : public ServiceControl
{
public:
    int state = kStopped;
    bool starts = true;
    int startCalls = 0;
    int GetServiceState() override { return state; }
    bool StartServiceWait() override
    {
        ++startCalls;
        if (starts)
            state = kRunning;
        return starts;
    }
};

// Channel names of a module in DeviceList order, so a comparison checks the order of the channels
// as well as their names.
QStringList names(const TPSModul &m)
{
    QStringList out;
    for (const TDevice *d : m.DeviceList)
        out << d->DevNam;
    return out;
}

/// A fingerprint of what an import may change, to show that nothing did.
QString fingerprint(const Project &p)
{
    // One line per module (key, address, channel count), one per device (key, address, object
    // type, SysVars, DevCode), and the object count. Any import that adds, drops or rewrites one
    // of these changes the joined string. ObjP is dereferenced for each device in DevList, so each
    // one must have an object.
    QStringList out;
    for (const auto &e : p.ModulList)
        out << e.key + u'/' + e.rec->AdrS + u'/' + QString::number(e.rec->DeviceList.size());
    for (const auto &e : p.DevList)
        out << e.key + u'/' + e.rec->AdrS + u'/' + e.rec->ObjP->ObjTyp + u'/' + e.rec->ObjP->SysVars
                + u'/' + QString::number(e.rec->DevCode);
    out << QString::number(p.ObjList.count());
    return out.join(u'\n');
}

} // namespace

// Each slot builds its own project. Only m_catalogue, filled in initTestCase, and the default
// m_options are shared between slots.
class TestHmImport : public QObject
{
    Q_OBJECT

    ModuleCatalogue m_catalogue;
    HmImportOptions m_options;

    // Finds a module by its address AdrS, not by its list key, and returns the first match or
    // nullptr. The slots use nullptr to prove that no module was made for an address.
    TPSModul *module(const Project &p, const QString &address)
    {
        for (const auto &e : p.ModulList)
            if (e.rec->AdrS == address)
                return e.rec.get();
        return nullptr;
    }

private Q_SLOTS:
    // Pins the German locale for the whole run and requires that reading the catalogue raises no
    // prompt. Any texts it did raise become the failure message.
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        ScriptedPrompter prompter;
        ReadCatalogueFiles(m_catalogue, kProgramDir, QStringLiteral("FHZ;HM;"), prompter);
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    }

    void specialTypes()
    {
        BidcosPeer peer;
        // In mode "import" the peer serves the list whose modules are checked below; a failed
        // start ends the slot at once.
        QVERIFY(peer.start(QStringLiteral("import")));
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        ComLibrary com;
        // Only one answer is queued. The import asks the rain-display question once, as the first
        // text in the comparison below, and this Yes is what creates the NEQ0000006 display object
        // checked next.
        prompter.queueAnswer(Prompter::Answer::Yes); // the rain display objects
        const HmImportResult r
            = ImportDeviceList(p, m_catalogue, com, kLocal, peer.port(), m_options, prompter);
        QVERIFY(r.listRead);
        QVERIFY(p.ObjList.find(u"NEQ0000006_1_Regenmenge_LTag"_qs));
        QSet<qint32> ordNos;
        // Ordinal numbers must be positive and unique over every object in the project, the rain
        // displays included. The key of an offending object becomes the failure message.
        for (const auto &e : p.ObjList) {
            QVERIFY2(e.rec->OrdNo > 0 && !ordNos.contains(e.rec->OrdNo), qPrintable(e.key));
            ordNos.insert(e.rec->OrdNo);
        }
        // Apart from the question, the only text is the report of the unknown type
        // HM-XYZ-UNBEKANNT; the list still counts as read.
        QCOMPARE(prompter.texts(),
            QStringList(
                { u"Sollen die Anzeigeobjekte für Regenmengen automatisch erstellt werden?"_qs,
                    u"Type not found: HM-XYZ-UNBEKANNT"_qs }));

        // Every device record is reported; the virtual one is left out.
        QCOMPARE(r.devices.size(), 13);
        // There are 13 reports but only 12 modules. The last report, REQ0000010, carries an empty
        // module name and gets no module, and no module exists for the BidCoS-RF interface.
        QVERIFY(!module(p, u"BidCoS-RF"_qs));
        QCOMPARE(r.devices.last().address, u"REQ0000010"_qs);
        QCOMPARE(r.devices.last().moduleName, QString());
        QVERIFY(!module(p, u"REQ0000010"_qs));
        QCOMPARE(p.ModulList.count(), 12);

        // A plain device: the module record and its one channel field by field.
        TPSModul *sw = module(p, u"ABC0000001"_qs);
        QVERIFY(sw);
        // The module name is the serial with a leading underscore, and IPPort is the port the list
        // was read from.
        QCOMPARE(sw->Name, u"_ABC0000001"_qs);
        QCOMPARE(sw->SerNo, u"ABC0000001"_qs);
        QCOMPARE(int(sw->IPPort), peer.port());
        QCOMPARE(sw->ModTyp, u"HM-LC-Sw1-Pl"_qs);
        QCOMPARE(sw->ModID, 6002u);
        QCOMPARE(sw->SysID, 6000);
        QCOMPARE(sw->AktModus, 1);
        QCOMPARE(sw->AdrTyp, 1);
        // A single channel is named after its address with ':' turned into '_', so "ABC0000001:1"
        // becomes "ABC0000001_1". The channel takes its port, ID, address type and system ID from
        // the module.
        QCOMPARE(names(*sw), QStringList { u"ABC0000001_1"_qs });
        const TDevice *d = sw->DeviceList[0];
        QCOMPARE(d->AdrS, u"ABC0000001:1"_qs);
        QCOMPARE(d->IPPort, sw->IPPort);
        QCOMPARE(d->DevBez, u"ABC0000001_1"_qs);
        QCOMPARE(d->DevID, 6002u);
        QCOMPARE(d->ModulP, sw);
        QCOMPARE(d->AdrTyp, 1);
        QCOMPARE(d->SysID, 6000);
        // Device and object point at each other and share one ordinal number.
        QCOMPARE(d->ObjP->DeviceP, d);
        QCOMPARE(d->ObjP->ObjDescr, u"ABC0000001_1"_qs);
        QCOMPARE(d->ObjP->ObjTyp, u"EAGeraet"_qs);
        QCOMPARE(d->ObjP->SysVars, u"Zeittabelle&4&1&0&1&"_qs);
        QCOMPARE(d->ObjP->ExecEvent, 0);
        QCOMPARE(d->OrdNo, d->ObjP->OrdNo);

        // Expected channel names per module address, in channel order. Suffixes such as "_unten"
        // or "_0_Sabotage" follow the channel number. The "*" of "*JEQ0000003" stays in the
        // address but not in any name.
        struct Row
        {
            const char16_t *address;
            QStringList channels;
        };
        const Row rows[] = {
            { u"ABC0000002", { u"ABC0000002_1_unten"_qs, u"ABC0000002_2_oben"_qs } },
            { u"ABC0000003", { u"ABC0000003_1"_qs, u"ABC0000003_2"_qs } },
            { u"MEQ0000001", { u"MEQ0000001"_qs } },
            { u"IEQ0000002",
                { u"IEQ0000002_Temp"_qs, u"IEQ0000002_Feuchte"_qs, u"IEQ0000002_Luftdruck"_qs } },
            { u"*JEQ0000003", { u"JEQ0000003Gruppe"_qs } },
            { u"KEQ0000004",
                { u"KEQ0000004_1_Sirene"_qs, u"KEQ0000004_2_Blitz"_qs, u"KEQ0000004_0_Sabotage"_qs,
                    u"KEQ0000004_0_Netz"_qs, u"KEQ0000004_0_Batterie"_qs } },
            { u"OEQ0000007",
                { u"OEQ0000007_1_K1"_qs, u"OEQ0000007_2_K2"_qs, u"OEQ0000007_3_K3"_qs,
                    u"OEQ0000007_4_K4"_qs } },
        };
        for (const Row &row : rows) {
            const TPSModul *m = module(p, QString::fromUtf16(row.address));
            QVERIFY2(m, qPrintable(QString::fromUtf16(row.address)));
            QCOMPARE(names(*m), row.channels);
        }
        // For this module the name is "_" plus its first channel name, whereas ABC0000001 got "_"
        // plus its address.
        QCOMPARE(module(p, u"*JEQ0000003"_qs)->Name, u"_JEQ0000003Gruppe"_qs);

        // Keys: sensors of a small DevCode, PRESS with AllVal 3.
        d = module(p, u"ABC0000002"_qs)->DeviceList[1];
        QCOMPARE(d->ValueType, u"PRESS"_qs);
        QCOMPARE(d->ObjP->ExecEvent, 1);
        QCOMPARE(d->ObjP->AllVal, 3.0);

        // The old thermostat: channel 1 takes the thermostat, channel 2 stops before it.
        const TPSModul *tc = module(p, u"ABC0000003"_qs);
        QCOMPARE(tc->DeviceList[0]->ObjP->ObjTyp, u"Raumthermostat"_qs);
        QCOMPARE(tc->DeviceList[0]->ObjP->SysVars,
            u"Temperatur&-2&0.0&16&51;Luftfeuchtigkeit&-1&0&16&53;TCTemperatur&-2&0.0&0&51;"
            "Heizung&-1&1&0&2;Kuehlung&-1&1&0&2;"_qs);
        QCOMPARE(tc->DeviceList[0]->ZInfo,
            u"Temperatur;Luftfeuchtigkeit;TCTemperatur;Heizung;Kuehlung;"_qs);
        QCOMPARE(tc->DeviceList[1]->DevCode, 10010);
        QCOMPARE(tc->DeviceList[1]->ObjP->SysVars, QString());

        // The newer wall thermostat keeps its third child only and has no thermostat case here.
        d = module(p, u"MEQ0000001"_qs)->DeviceList[0];
        QCOMPARE(d->AdrS, u"MEQ0000001:2"_qs);
        QCOMPARE(d->ObjP->ObjTyp, u"Raumthermostat"_qs);
        QCOMPARE(d->DevCode, 10020);
        QCOMPARE(d->ObjP->SysVars, u"Zeittabelle&4&1&0&1&"_qs);

        // The weather display: three devices on its eleventh child, one variant each.
        const TPSModul *wdc = module(p, u"IEQ0000002"_qs);
        QStringList values;
        for (const TDevice *c : wdc->DeviceList) {
            QCOMPARE(c->AdrS, u"IEQ0000002:10"_qs);
            QCOMPARE(c->ObjP->ExecEvent, 5);
            values << c->ValueType;
        }
        QCOMPARE(values, QStringList({ u"TEMPERATURE"_qs, u"HUMIDITY"_qs, u"AIR_PRESSURE"_qs }));

        // The "*" stays in the channel address, unlike in the channel and module names.
        QCOMPARE(module(p, u"*JEQ0000003"_qs)->DeviceList[0]->AdrS, u"*JEQ0000003:1"_qs);
        QCOMPARE(module(p, u"*JEQ0000003"_qs)->DeviceList[0]->ObjP->ObjTyp, u"Rauchmelder"_qs);

        // The siren: addresses built from the suffixes, three sensors sharing channel 0.
        const TPSModul *siren = module(p, u"KEQ0000004"_qs);
        QStringList sirenAddresses, sirenValues;
        for (const TDevice *c : siren->DeviceList) {
            sirenAddresses << c->AdrS;
            sirenValues << c->ValueType;
        }
        QCOMPARE(sirenAddresses,
            QStringList({ u"KEQ0000004:1"_qs, u"KEQ0000004:2"_qs, u"KEQ0000004:0"_qs,
                u"KEQ0000004:0"_qs, u"KEQ0000004:0"_qs }));
        QCOMPARE(sirenValues,
            QStringList({ u"STATE"_qs, u"STATE"_qs, u"ERROR_SABOTAGE"_qs, u"ERROR_POWER"_qs,
                u"LOWBAT"_qs }));

        // The LED display: keys "_B", LEDs "_L" on "@" addresses with the variants after 16.
        const TPSModul *led = module(p, u"LEQ0000005"_qs);
        QCOMPARE(led->DeviceList.size(), 32);
        QCOMPARE(led->DeviceList[0]->DevNam, u"LEQ0000005_1_B"_qs);
        QCOMPARE(led->DeviceList[0]->ValueType, u"PRESS"_qs);
        QCOMPARE(led->DeviceList[15]->DevNam, u"LEQ0000005_16_B"_qs);
        QCOMPARE(led->DeviceList[16]->DevNam, u"LEQ0000005_1_L"_qs);
        QCOMPARE(led->DeviceList[16]->AdrS, u"@LEQ0000005:1"_qs);
        QCOMPARE(led->DeviceList[31]->DevNam, u"LEQ0000005_16_L"_qs);
        QCOMPARE(led->DeviceList[31]->AdrS, u"@LEQ0000005:16"_qs);
        QCOMPARE(led->DeviceList[31]->ValueType, u"LED_STATUS"_qs);
        QCOMPARE(led->DeviceList[31]->HdwTyp, 1);

        // The combined weather sensor: eight devices on one address, the rain counter third.
        const TPSModul *oc3 = module(p, u"NEQ0000006"_qs);
        QCOMPARE(oc3->DeviceList.size(), 8);
        const TDevice *rain = oc3->DeviceList[2];
        QCOMPARE(rain->DevNam, u"NEQ0000006_1_Regenmenge"_qs);
        QCOMPARE(rain->AdrS, u"NEQ0000006:1"_qs);
        QCOMPARE(rain->IData, QList<qint32> { 295 });
        QCOMPARE(rain->ObjP->SysVars,
            u"ATag&-2&0&36&55&;AStunde&-2&0&36&55&;LTag&-2&0&36&55&;LStunde&-2&0&36&55&;"_qs);
        QCOMPARE(oc3->DeviceList[3]->ValueType, u"RAINING"_qs);

        // I/O by direction, and the selectable kinds of the multi-I/O module.
        const TPSModul *io = module(p, u"PEQ0000008"_qs);
        QCOMPARE(io->DeviceList[0]->HdwTyp, 2);
        QCOMPARE(io->DeviceList[1]->HdwTyp, 1);
        const TPSModul *multi = module(p, u"QEQ0000009"_qs);
        QCOMPARE(multi->DeviceList.size(), 26);
        QCOMPARE(multi->DeviceList[0]->HdwPoss, u"OI"_qs);
        QCOMPARE(multi->DeviceList[0]->HdwDetail, u'O');
        QCOMPARE(multi->DeviceList[14]->HdwPoss, u"IV"_qs);
        QCOMPARE(multi->DeviceList[14]->HdwDetail, u'I');
        QCOMPARE(multi->DeviceList[14]->ValueType, u"PRESS"_qs);
    }

    // Importing the same list a second time must not duplicate modules or overwrite an object
    // marked EditChanged, but it does rewrite an unmarked one. Afterwards, with every module
    // marked Reseted and no object marked, ImportModules applies the definitions again.
    void reimportKeepsEditedChannels()
    {
        BidcosPeer peer;
        QVERIFY(peer.start(QStringLiteral("import")));
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        ComLibrary com;
        ImportDeviceList(p, m_catalogue, com, kLocal, peer.port(), m_options, prompter);
        const qsizetype modules = p.ModulList.count(), devices = p.DevList.count();

        // ABC0000001_1 is marked EditChanged, so its type, maxVal and SysVars must survive.
        // OEQ0000007_2_K2 is changed without the mark, so it is expected back from the
        // definitions.
        TPSObj *edited = p.ObjList.find(u"ABC0000001_1"_qs);
        edited->EditChanged = true;
        edited->ObjTyp = QStringLiteral("Licht");
        edited->maxVal = 7;
        edited->SysVars = QStringLiteral("Eigen&1&");
        TPSObj *plain = p.ObjList.find(u"OEQ0000007_2_K2"_qs);
        plain->SysVars.clear();
        plain->ObjTyp = QStringLiteral("Licht");

        const HmImportResult again
            = ImportDeviceList(p, m_catalogue, com, kLocal, peer.port(), m_options, prompter);
        QCOMPARE(p.ModulList.count(), modules);
        QCOMPARE(p.DevList.count(), devices);
        // Every device reported on the second run either matched an existing one or had no module,
        // so nothing new was created.
        for (const auto &d : again.devices)
            QVERIFY(d.existed || d.moduleName.isEmpty());
        QCOMPARE(edited->ObjTyp, u"Licht"_qs);
        QCOMPARE(edited->maxVal, 7.0);
        QCOMPARE(edited->SysVars, u"Eigen&1&"_qs);
        // The unmarked object gets the switch variables back, and its type becomes the first ';'
        // field of the RELAIS type string.
        QCOMPARE(plain->SysVars, u"Zeittabelle&4&1&0&1&"_qs);
        QCOMPARE(plain->ObjTyp, TypeStringOfCode(p, u"RELAIS"_qs).section(u';', 0, 0));

        // After a reset the definitions apply again; the import clears the reset marks.
        for (const auto &m : p.ModulList) {
            m.rec->Reseted = true;
            for (TDevice *c : m.rec->DeviceList)
                c->ObjP->EditChanged = false;
        }
        FakeService service;
        service.state = ServiceControl::kRunning;
        // The peer port is passed for both interfaces, yet without the central-unit setting only
        // one result comes back. The service already reports kRunning, so no start is tried.
        const QList<HmImportResult> results = ImportModules(
            p, m_catalogue, com, service, m_options, prompter, peer.port(), peer.port());
        QCOMPARE(results.size(), 1);
        QCOMPARE(service.startCalls, 0);
        QCOMPARE(edited->ObjTyp, u"EAGeraet"_qs);
        // ObjTyp returns to the definition, while the earlier SysVars text is kept and the switch
        // variables are appended after a ';'.
        QCOMPARE(edited->SysVars, u"Eigen&1&;Zeittabelle&4&1&0&1&"_qs); // the switch is added
        for (const auto &m : p.ModulList)
            QVERIFY(!m.rec->Reseted);
    }

    void serviceAndPorts()
    {
        // Mode "normal" serves the RF list, and mode "many" with "--count 3" serves the wired one.
        // Which lists get read depends on each project's settings below.
        BidcosPeer rf, wired;
        QVERIFY(rf.start(QStringLiteral("normal")));
        QVERIFY(wired.start(QStringLiteral("many"), { u"--count"_qs, u"3"_qs }));
        ComLibrary com;

        // The service must run on this PC; it is started, and a failed start stops all.
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        // When the start fails, the import shows one error text, returns a single result with
        // listRead false, and adds no module.
        FakeService broken;
        broken.starts = false;
        const QList<HmImportResult> none = ImportModules(
            p, m_catalogue, com, broken, m_options, prompter, rf.port(), wired.port());
        QCOMPARE(prompter.texts(), QStringList { u"Fehler beim Starten des Bidcos-Services"_qs });
        QCOMPARE(none.size(), 1);
        QVERIFY(!none[0].listRead);
        QCOMPARE(p.ModulList.count(), 0);

        // A default FakeService is stopped and starts when asked. There is one start attempt, then
        // only the RF list is read into the still empty project.
        FakeService service;
        ImportModules(p, m_catalogue, com, service, m_options, prompter, rf.port(), wired.port());
        QCOMPARE(service.startCalls, 1);
        QCOMPARE(p.ModulList.count(), 3); // the BidCoS-RF interface only

        // The execution on a central unit: no service here, and the wired interface too.
        Project central;
        prepare(central, prompter);
        // With ExecEInCent set, the service is never started, even though untouched would refuse.
        // Both interfaces are read, giving two results and 6 modules, with XEQ0000003 tied to the
        // wired port.
        central.EinstData.ExecEInCent = true;
        FakeService untouched;
        untouched.starts = false;
        const QList<HmImportResult> both = ImportModules(
            central, m_catalogue, com, untouched, m_options, prompter, rf.port(), wired.port());
        QCOMPARE(untouched.startCalls, 0);
        QCOMPARE(both.size(), 2);
        QCOMPARE(central.ModulList.count(), 6);
        QVERIFY(module(central, u"XEQ0000003"_qs));
        QCOMPARE(int(module(central, u"XEQ0000003"_qs)->IPPort), wired.port());

        // Hardware switched off: no service either.
        Project off;
        prepare(off, prompter);
        // HardwareDisabled also skips the service, yet the RF list is still read, giving the same
        // 3 modules as the run on this PC.
        off.EinstData.HardwareDisabled = true;
        ImportModules(
            off, m_catalogue, com, untouched, m_options, prompter, rf.port(), wired.port());
        QCOMPARE(untouched.startCalls, 0);
        QCOMPARE(off.ModulList.count(), 3);
    }

    void refusedAnswersChangeNothing_data()
    {
        // Each row names a peer mode whose answer the import must refuse: a fault reply, a reply
        // that is not XML, and one that is not HTTP.
        QTest::addColumn<QString>("mode");
        QTest::newRow("fault") << QStringLiteral("error");
        QTest::newRow("no XML") << QStringLiteral("garbage");
        QTest::newRow("no HTTP") << QStringLiteral("raw");
    }

    void refusedAnswersChangeNothing()
    {
        QFETCH(QString, mode);
        BidcosPeer peer;
        QVERIFY(peer.start(mode));
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        ComLibrary com;
        com.setCallTimeout(2000);
        // The module added first makes the fingerprint cover a non-empty project. Clearing the
        // prompter drops whatever adding it raised, so only the import's message is counted.
        QVERIFY(AddModuleOfType(p, m_catalogue, u"HM-LC-Sw1-FM"_qs, u"Vorher"_qs, prompter));
        prompter.clear();
        const QString before = fingerprint(p);
        const HmImportResult r
            = ImportDeviceList(p, m_catalogue, com, kLocal, peer.port(), m_options, prompter);
        // A refused answer gives listRead false and an error starting with "ERROR". That error is
        // shown once, as an Error message with the same text. There are no device reports, and the
        // fingerprint equals the one taken before.
        QVERIFY(!r.listRead);
        QVERIFY2(r.error.startsWith(u"ERROR"_qs), qPrintable(r.error));
        QCOMPARE(prompter.messages().size(), 1);
        QCOMPARE(prompter.messages()[0].kind, Prompter::Kind::Error);
        QCOMPARE(prompter.texts()[0], r.error);
        QVERIFY(r.devices.isEmpty());
        QCOMPARE(fingerprint(p), before);
    }

    void oversizeListIsFetchedAgain()
    {
        BidcosPeer peer;
        QVERIFY(peer.start(QStringLiteral("oversize")));
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        ComLibrary com;
        // A direct DeviceList call into a buffer of kDeviceListBufferSize returns a length above
        // that size, showing that this list does not fit the buffer.
        QByteArray probe(ComLibrary::kDeviceListBufferSize, '\0');
        QVERIFY(com.DeviceList(probe, ComLibrary::kDeviceListBufferSize, 0, kLocal, peer.port())
            > ComLibrary::kDeviceListBufferSize);
        const HmImportResult r
            = ImportDeviceList(p, m_catalogue, com, kLocal, peer.port(), m_options, prompter);
        // The import still reads the whole list: the 13 reports and 12 modules of specialTypes
        // plus 900 more of each, up to XEQ0000900.
        QVERIFY(r.listRead);
        QCOMPARE(r.devices.size(), 13 + 900);
        QCOMPARE(p.ModulList.count(), 12 + 900);
        QVERIFY(module(p, u"XEQ0000900"_qs));
    }

    void parsedText_data()
    {
        // Each row gives list text, whether virtual devices are wanted, and the DevList keys
        // expected, in order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("virtuals");
        QTest::addColumn<QStringList>("channels");

        // Children ending in ":0" make no channel, so HM-RC-4 gets only channels 1 and 2.
        QTest::newRow("channel 0 skipped")
            << QStringLiteral("[ADDRESS:\"ADR0000001\",TYPE:\"HM-RC-4\",CHILDREN:{\"ADR0000001:0\","
                              "\"ADR0000001:1\",\"ADR0000001:2\"},FLAGS:1]")
            << false << QStringList({ u"ADR0000001_1"_qs, u"ADR0000001_2"_qs });
        // Text before the first "[" is skipped, and a last record without "]" is still read.
        QTest::newRow("unterminated last record") << QStringLiteral(
            "xx[ADDRESS:\"A1\",TYPE:\"HM-LC-Sw1-FM\",CHILDREN:{\"A1:0\",\"A1:1\"}")
                                                  << false << QStringList { u"A1_1"_qs };
        // The address "bidcos-wired" is virtual. It is skipped by default and imported when
        // importVirtual is set, with both '-' and ':' in its channel name turned into '_'.
        QTest::newRow("virtual skipped") << QStringLiteral(
            "[ADDRESS:\"bidcos-wired\",TYPE:\"HMW-RCV-50\",CHILDREN:{\"bidcos-wired:1\"}]")
                                         << false << QStringList();
        QTest::newRow("virtual wanted") << QStringLiteral(
            "[ADDRESS:\"bidcos-wired\",TYPE:\"HMW-RCV-50\",CHILDREN:{\"bidcos-wired:1\"}]")
                                        << true << QStringList { u"bidcos_wired_1"_qs };
        // A channel record (one with PARENT_TYPE) that has no device record makes no channel.
        QTest::newRow("channel without device") << QStringLiteral(
            "[ADDRESS:\"ZZ:1\",TYPE:\"SWITCH\",PARENT_TYPE:\"HM-LC-Sw1-FM\",DIRECTION:2]")
                                                << false << QStringList();
        // Each broken text, the empty one included, serves as its own row name and must make no
        // channel.
        for (const char *broken : { "", "[", "]]][[[", "[ADDRESS:", "[ADDRESS:\"\",CHILDREN:{",
                 "[ADDRESS:\"Q\",TYPE:\"HM-LC-Sw1-FM\",CHILDREN:{",
                 "[ADDRESS:\"Q\",TYPE:,CHILDREN:}" })
            QTest::newRow(broken) << QString::fromLatin1(broken) << false << QStringList();
    }

    void parsedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, virtuals);
        QFETCH(QStringList, channels);
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        HmImportOptions options;
        options.importVirtual = virtuals;
        // The text is parsed directly with port 2001, so no peer is needed.
        const HmImportResult r
            = ImportDeviceListText(p, m_catalogue, text, 2001, options, prompter);
        // Even broken text counts as a read list. The only prompt texts allowed are "Type not
        // found" reports.
        QVERIFY(r.listRead);
        QStringList made;
        for (const auto &e : p.DevList)
            made << e.key;
        QCOMPARE(made, channels);
        for (const QString &t : prompter.texts())
            QVERIFY2(t.startsWith(u"Type not found: "_qs), qPrintable(t));
    }

    // A device whose first channel object cannot be created leaves no module behind; the
    // devices after it are still imported.
    void failedDeviceIsDiscarded()
    {
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        // Takes A1_1 and every counter form of it from A1_1002 to A1_1999, so no name is left for
        // A1's channel object.
        QVERIFY(p.CreateObject(u"A1_1"_qs, true, false));
        for (int i = 2; i <= 999; ++i)
            QVERIFY(p.CreateObject(
                QStringLiteral("A1_1%1").arg(i, 3, 10, QLatin1Char('0')), true, false));
        const qsizetype objects = p.ObjList.count();
        // The records are A1, then its channel record A1:1, then B2; the two device records give
        // the two reports.
        const HmImportResult r = ImportDeviceListText(p, m_catalogue,
            QStringLiteral(
                "[ADDRESS:\"A1\",TYPE:\"HM-LC-Sw1-FM\",CHILDREN:{\"A1:1\"}]"
                "[ADDRESS:\"A1:1\",TYPE:\"SWITCH\",PARENT_TYPE:\"HM-LC-Sw1-FM\",DIRECTION:2]"
                "[ADDRESS:\"B2\",TYPE:\"HM-LC-Sw1-FM\",CHILDREN:{\"B2:1\"}]"),
            2001, m_options, prompter);
        // There is one error text. A1 is reported with an empty module name and leaves no module
        // behind, B2 is imported, and exactly one object is added, B2's channel.
        QCOMPARE(prompter.texts(), QStringList { u"Fehler bei Objekterstellung"_qs });
        QCOMPARE(r.devices.size(), 2);
        QCOMPARE(r.devices[0].moduleName, QString());
        QVERIFY(!module(p, u"A1"_qs));
        QVERIFY(module(p, u"B2"_qs));
        QCOMPARE(p.ModulList.count(), 1);
        QCOMPARE(p.ObjList.count(), objects + 1);
    }
};

QTEST_GUILESS_MAIN(TestHmImport)
#include "test_hm_import.moc"
