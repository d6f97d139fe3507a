// Modules created by hand from the shipped catalogue: channel names, the channel records
// applied to devices and objects, the special cases, switching I/O channels, and a project
// holding one module of every type that survives writing, reading and compiling.

#include "core/files/definition_files.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/hardware/module_builder.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/workflow/compile_workflow.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds modules by hand from the shipped catalogue, either through AddModuleOfType or through
// BuildChannels on a module appended directly, and checks the fields copied into modules, channels
// and their objects. initTestCase reads the catalogue once for the families "FHZ;HM;ELDAT;", which
// every project repeats in prepare. type looks up a catalogue record and ends the run if it is
// absent. The slots cover name proposal and uniqueness, the fields of each record, rain and energy
// display objects, a build stopping at its first error, and switching I/O channels. The last slot
// adds one module of every catalogue type, writes and reads the project back, and compiles it
// through CompileWorkflow with SilentUi.
const QString kProgramDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);

// Same settings as the import slots use, plus the ELDAT family and without a central address.
void prepare(Project &p, Prompter &prompter)
{
    p.setPrompter(&prompter);
    p.EinstData.ProgramDir = kProgramDir;
    p.Kinds.build(QStringLiteral("FHZ;HM;ELDAT;"), &prompter);
    BuildKindLists(p);
}

// Compile UI that only records. Shown messages and the names of opened objects go into messages,
// which becomes part of the failure text if compiling fails. The message list and waiting do
// nothing.
class SilentUi : public CompileUi
{
public:
    QStringList messages;
    void showMessage(const QString &text, bool, int) override { messages << text; }
    void showMessageList() override { }
    void openObject(TPSObj &obj, const TDefStart &) override { messages << obj.ObjNam; }
    void wait(int) override { }
};

// Channel names in DeviceList order. Inside the test class the slot of the same name hides this
// function, so it is called there as ::channelNames.
QStringList channelNames(const TPSModul &m)
{
    QStringList out;
    for (const TDevice *d : m.DeviceList)
        out << d->DevNam;
    return out;
}

} // namespace

class TestModuleBuilder : public QObject
{
    Q_OBJECT

    ModuleCatalogue m_catalogue;

    // Returns a reference into the catalogue. A caller that stores the result in a plain
    // TModuleRec variable gets a copy it may change freely. qFatal ends the whole run, not only
    // the slot.
    const TModuleRec &type(const char *typ)
    {
        const TModuleRec *t = m_catalogue.find(QString::fromLatin1(typ));
        if (!t)
            qFatal("type %s missing from the catalogue", typ);
        return *t;
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        ScriptedPrompter prompter;
        ReadCatalogueFiles(m_catalogue, kProgramDir, QStringLiteral("FHZ;HM;ELDAT;"), prompter);
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
    }

    void channelNames()
    {
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);

        // Keller002, Keller004 and Keller004002 exist first. So of the four channels, "Keller002"
        // takes the counter suffix 002, while "Keller004" needs 003 because 002 is also taken.
        QVERIFY(p.CreateObject(QStringLiteral("Keller002"), true, false));
        QVERIFY(p.CreateObject(QStringLiteral("Keller004"), true, false));
        QVERIFY(p.CreateObject(QStringLiteral("Keller004002"), true, false));
        TPSModul *keller = AddModuleOfType(
            p, m_catalogue, QStringLiteral("HM-RC-4"), QStringLiteral("Keller"), prompter);
        QVERIFY(keller);
        QCOMPARE(::channelNames(*keller),
            QStringList(
                { u"Keller001"_qs, u"Keller002002"_qs, u"Keller003"_qs, u"Keller004003"_qs }));
        // Each channel is linked both ways with its object, shares its name and ordinal number,
        // belongs to the module, carries ID 6406, and is found in DevList under its name.
        for (const TDevice *d : keller->DeviceList) {
            QVERIFY(d->ObjP && d->ObjP->DeviceP == d);
            QCOMPARE(d->ObjP->ObjNam, d->DevNam);
            QCOMPARE(d->OrdNo, d->ObjP->OrdNo);
            QCOMPARE(d->ModulP, keller);
            QCOMPARE(d->DevID, 6406u);
            QCOMPARE(p.DevList.find(d->DevNam), d);
        }

        TPSModul *flur = AddModuleOfType(p, m_catalogue, QStringLiteral("HM-LC-Sw1-FM"),
            QStringLiteral("Flur-Licht 1"), prompter);
        // A single-channel module gives its channel the module name itself, with '-' and the space
        // turned into '_'.
        QCOMPARE(::channelNames(*flur), QStringList { u"Flur_Licht_1"_qs });

        // This copied record has two channels and ExtDevInfo "_A#x;_B#y". The part of each entry
        // before '#' is appended to the module name, giving Sw_A and Sw_B. The module goes into
        // ModulList by hand before BuildChannels fills it.
        TModuleRec sw = type("HM-LC-Sw4-DR");
        sw.CntDev = 2;
        sw.ExtDevInfo = QStringLiteral("_A#x;_B#y");
        auto swModule = std::make_unique<TPSModul>();
        swModule->Name = QStringLiteral("Sw");
        swModule->ModID = sw.ModID;
        swModule->SysID = quint16(sw.SysID);
        TPSModul *swRaw = p.ModulList.append(u"Sw"_qs, std::move(swModule));
        DeviceRowCache cache;
        QVERIFY(BuildChannels(p, *swRaw, sw, cache, prompter));
        QCOMPARE(::channelNames(*swRaw), QStringList({ u"Sw_A"_qs, u"Sw_B"_qs }));

        // A name taken by another channel counts as well as one taken by an object.
        QCOMPARE(MakeUniqueChannelName(p, QStringLiteral("sw:a")), QStringLiteral("sw_a002"));
        QVERIFY(prompter.texts().isEmpty());
    }

    void moduleNames()
    {
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        TModuleRec schalter = type("HM-LC-Sw1-FM");
        schalter.ModulName = QStringLiteral("Schalter");
        QString error;
        // ModulName is proposed as it stands while it is free; once it is taken, a counter
        // starting at 1 is appended.
        QCOMPARE(ProposeModuleName(p, schalter, &error), QStringLiteral("Schalter"));
        QVERIFY(AddModuleOfType(
            p, m_catalogue, schalter.ModulTyp, QStringLiteral("Schalter"), prompter));
        QCOMPARE(ProposeModuleName(p, schalter, &error), QStringLiteral("Schalter1"));
        // A taken or empty name creates nothing.
        QVERIFY(!AddModuleOfType(
            p, m_catalogue, schalter.ModulTyp, QStringLiteral("schalter"), prompter));
        QVERIFY(!AddModuleOfType(p, m_catalogue, schalter.ModulTyp, QString(), prompter));
        QCOMPARE(p.ModulList.count(), 1);

        // With Schalter1 to Schalter999 taken, no counter is left, so the proposal is empty and
        // error receives the message.
        for (int i = 1; i <= 999; ++i) {
            auto m = std::make_unique<TPSModul>();
            m->Name = QStringLiteral("Schalter%1").arg(i);
            const QString key = m->Name;
            p.ModulList.append(key, std::move(m));
        }
        QCOMPARE(ProposeModuleName(p, schalter, &error), QString());
        QCOMPARE(error,
            QStringLiteral("Objekt kann nicht angelegt werden, zu viele Bezeichner \"Schalter\", "
                           "bitte vergeben Sie eigene Namen"));
    }

    void modulesWithoutChannels()
    {
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        // SL01 (ID 11005) is created with no channels, and so with no objects.
        TPSModul *light = AddModuleOfType(
            p, m_catalogue, QStringLiteral("SL01"), QStringLiteral("Licht"), prompter);
        QVERIFY(light);
        QCOMPARE(light->ModID, 11005u);
        QVERIFY(light->DeviceList.isEmpty());
        QCOMPARE(p.ObjList.count(), 0);

        // An unknown type still creates a module, with an empty type and ID 0, and reports "Type
        // not found".
        TPSModul *unknown = AddModuleOfType(
            p, m_catalogue, QStringLiteral("HM-GIBTS-NICHT"), QStringLiteral("Neu"), prompter);
        QVERIFY(unknown);
        QCOMPARE(prompter.texts(), QStringList { u"Type not found: HM-GIBTS-NICHT"_qs });
        QCOMPARE(unknown->ModTyp, QString());
        QCOMPARE(unknown->ModID, 0u);
        QVERIFY(unknown->DeviceList.isEmpty());
        QCOMPARE(p.ModulList.count(), 2);
    }

    void recordFields()
    {
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        // add ends the run when a type yields no module or no channels, so later checks never
        // index an empty list.
        const auto add = [&](const char *typ, const char *name) {
            TPSModul *m = AddModuleOfType(
                p, m_catalogue, QString::fromLatin1(typ), QString::fromLatin1(name), prompter);
            if (!m || m->DeviceList.isEmpty())
                qFatal("%s not built", typ);
            return m;
        };

        // A HomeMatic light actuator: states from its picture list, time-table switch.
        TPSModul *m = add("HM-LC-Sw1-FM", "Licht");
        QCOMPARE(m->ModTyp, u"HM-LC-Sw1-FM"_qs);
        QCOMPARE(m->Bez, type("HM-LC-Sw1-FM").ModulBez);
        QCOMPARE(m->SysID, 6000);
        QCOMPARE(m->AktModus, 1);
        QCOMPARE(m->AdrTyp, 1);
        QCOMPARE(m->ResName, u"MOD_Unterputz"_qs);
        // This output channel (HdwTyp 1) runs on bus 2001 with system ID 6000. TypInfoB holds the
        // catalogue's picture list after the type name, and TypInfo holds the kind-table entry of
        // its ObjTyp.
        TDevice *d = m->DeviceList[0];
        TPSObj *o = d->ObjP;
        QCOMPARE(o->ObjArt, u'U');
        QCOMPARE(d->HdwTyp, 1);
        QCOMPARE(o->HdwTyp, 1);
        QCOMPARE(o->HdwKind, 2);
        QCOMPARE(o->ValCode, 2);
        QCOMPARE(d->TypeCode, u"LIGHT"_qs);
        QCOMPARE(d->ValueType, u"STATE"_qs);
        QCOMPARE(o->HdwConfirm, 1);
        QCOMPARE(d->BusTyp, 2001);
        QCOMPARE(d->SysID, 6000);
        QCOMPARE(o->ObjTyp, u"Licht"_qs);
        QCOMPARE(o->TypInfoB, u"Licht;1B:RUP_BulbSa;2B:RUP_BulbSe;OZ:1"_qs);
        QCOMPARE(o->TypInfo, KindTypInfo(p, u"Licht"_qs));
        QVERIFY(!o->TypInfo.isEmpty());
        QCOMPARE(o->SysVars, u"Zeittabelle&4&1&0&1&"_qs);
        QCOMPARE(o->ExecEvent, 0);
        // ' ' is the HdwDetail of a channel with no selectable kinds; compare the 'I' of the
        // multi-I/O channel below.
        QCOMPARE(d->HdwDetail, u' ');

        // No picture list: the states follow the type code.
        d = add("HM-LC-Sw4-DR", "Relais")->DeviceList[2];
        QCOMPARE(d->DevNam, u"Relais_K3"_qs);
        QCOMPARE(d->ObjP->ObjTyp, TypeStringOfCode(p, u"RELAIS"_qs).section(u';', 0, 0));
        QVERIFY(!d->ObjP->TypInfo.isEmpty());

        // Key sensors: PRESS keys get AllVal 3; the sensor's ExecEvent depends on the family.
        d = add("HM-PB-2-WM55", "Taster")->DeviceList[1];
        QCOMPARE(d->DevNam, u"Taster_oben"_qs);
        QCOMPARE(d->ObjP->AllVal, 3.0);
        QCOMPARE(d->ObjP->ExecEvent, 4);
        // The key object carries no variables.
        QCOMPARE(d->ObjP->SysVars, QString());
        QCOMPARE(add("FS20S4", "FsTaster")->DeviceList[0]->ObjP->ExecEvent, 5);

        // Sabotage flag.
        o = add("HM-Sec-SC", "Fenster")->DeviceList[0]->ObjP;
        QCOMPARE(o->SysVars, u"Sabotage&-6&0&20&2&"_qs);
        QCOMPARE(o->DeviceP->ZInfo, u"Sabotage"_qs);
        QCOMPARE(o->BitInfos & 4, 4);

        // A number channel: range, start value, value name and kind.
        d = add("HM-WDS10-TH-O", "Klima")->DeviceList[0];
        o = d->ObjP;
        QCOMPARE(o->ObjArt, u'N');
        QCOMPARE(o->ObjTyp, u"TempSensor"_qs);
        QCOMPARE(o->minVal, -20.0);
        QCOMPARE(o->maxVal, 70.0);
        QCOMPARE(o->Format, 1);
        // The start value follows the channel's format: one decimal here, three for the ESA2000LED
        // counter.
        QCOMPARE(o->StartVal, u"0.0"_qs);
        QCOMPARE(d->ValueName, u"Temperatur"_qs);
        QCOMPARE(o->ValCode, 151);
        QCOMPARE(d->FormatData, 2);
        QCOMPARE(add("ESA2000LED", "Zaehler")->DeviceList[0]->ObjP->StartVal, u"0.000"_qs);

        // Dimmers: 16 steps on the FHZ family, 100 on HomeMatic.
        o = add("FS20DI", "FsDimmer")->DeviceList[0]->ObjP;
        QCOMPARE(o->ObjTyp, u"Dimmer"_qs);
        QCOMPARE(o->maxVal, 16.0);
        QCOMPARE(o->AllVal, 0.01);
        QCOMPARE(o->SysVars, u"Zeittabelle&4&1&0&1&"_qs);
        QCOMPARE(add("HM-LC-Dim1T-FM", "HmDimmer")->DeviceList[0]->ObjP->maxVal, 100.0);

        // Thermostats.
        d = add("HM-CC-TC", "Regler")->DeviceList[0];
        QCOMPARE(d->ObjP->ObjTyp, u"Raumthermostat"_qs);
        QCOMPARE(d->ObjP->minVal, 6.0);
        QCOMPARE(d->ObjP->maxVal, 30.0);
        QCOMPARE(d->ObjP->SysVars,
            u"Temperatur&-2&0.0&144&51;Luftfeuchtigkeit&-1&0&144&53;TCTemperatur&-2&0.0&144&51;"
            "Heizung&-1&1&0&2;Kuehlung&-1&1&0&2;"_qs);
        QCOMPARE(d->ZInfo, u"Temperatur;Luftfeuchtigkeit;TCTemperatur;Heizung;Kuehlung;"_qs);
        d = add("FHT80b", "Fht")->DeviceList[0];
        QCOMPARE(
            d->ZInfo, u"Temperatur;TCTemperatur;Fenster;Modus;VentilPos;KomfTemp;AbsenkTemp;"_qs);
        QVERIFY(d->ObjP->SysVars.startsWith(u"Temperatur&-2&0.0&144&51;TCTemperatur"_qs));
        QVERIFY(d->ObjP->SysVars.contains(u"Modus&-1&0&152&RTMODE;"_qs));

        // The display of the remote control.
        d = add("HM-RC-19", "Fernbedienung")->DeviceList[17];
        QCOMPARE(d->DevCode, 1010);
        QCOMPARE(d->ObjP->ObjArt, u'S');
        QCOMPARE(d->ObjP->ObjTyp, u"Zeichen"_qs);
        QVERIFY(d->ObjP->SysVars.startsWith(u"PfeilUnten&-7&0&8&11&ARROW_DOWN;PfeilOben"_qs));
        QVERIFY(d->ObjP->SysVars.endsWith(u"Einheit&-1&0&8&11&UNIT;Fenster&-7&0&8&11&WINDOW;"_qs));
        QCOMPARE(d->ZInfo.split(u';').size(), 14);
        QVERIFY(d->ZInfo.contains(u"Tür"_qs));

        // The selectable I/O channel starts with its first kind.
        d = add("HMW-IO-12-Sw14-DR", "Multi")->DeviceList[20];
        QCOMPARE(d->HdwPoss, u"IF"_qs);
        QCOMPARE(d->HdwDetail, u'I');
        QCOMPARE(d->ObjP->ObjTyp, u"Taster2"_qs);

        // Among all the modules added in this slot, the only question raised is the energy-module
        // one, and no answer was queued for it.
        QCOMPARE(prompter.texts(),
            QStringList {
                u"Sollen die Anzeigeobjekte für dieses Energiemodul automatisch erstellt werden?"_qs });
    }

    void rainAndEnergyDisplays()
    {
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        // With this Yes, KS300-2 asks the rain question and creates four display objects. Every
        // channel shares the address WS71, and index 3 is the rain counter.
        prompter.queueAnswer(Prompter::Answer::Yes);
        TPSModul *ks = AddModuleOfType(
            p, m_catalogue, QStringLiteral("KS300-2"), QStringLiteral("Wetter"), prompter);
        QCOMPARE(prompter.texts(),
            QStringList {
                u"Sollen die Anzeigeobjekte für Regenmengen automatisch erstellt werden?"_qs });
        TDevice *rain = ks->DeviceList[3];
        QCOMPARE(rain->DevNam, u"Wetter_Regenmenge"_qs);
        QCOMPARE(rain->IData, QList<qint32> { 295 });
        QCOMPARE(rain->ObjP->SysVars,
            u"ATag&-2&0&36&55&;AStunde&-2&0&36&55&;LTag&-2&0&36&55&;LStunde&-2&0&36&55&;"_qs);
        for (const TDevice *d : ks->DeviceList)
            QCOMPARE(d->AdrS, u"WS71"_qs);
        // Display objects and their ExecTime: 512 for ATag and AStunde, 4096 for LTag, 2048 for
        // LStunde.
        const struct
        {
            const char16_t *name;
            int execTime;
        } expected[] = { { u"Wetter_Regenmenge_ATag", 512 }, { u"Wetter_Regenmenge_AStunde", 512 },
            { u"Wetter_Regenmenge_LTag", 4096 }, { u"Wetter_Regenmenge_LStunde", 2048 } };
        // Each is a Zahl with DevCode 55, the code in the rain variables, and a single assignment
        // from the matching variable. For example, Wetter_Regenmenge_LTag gets
        // "-Wetter_Regenmenge_LTag:=Wetter_Regenmenge.LTag", the part after the last '_' naming
        // the variable.
        for (const auto &e : expected) {
            const TPSObj *o = p.ObjList.find(QString::fromUtf16(e.name));
            QVERIFY2(o, qPrintable(QString::fromUtf16(e.name)));
            QCOMPARE(o->ObjTyp, u"Zahl"_qs);
            QCOMPARE(o->ObjArt, u'N');
            QCOMPARE(o->StartVal, u"0.0"_qs);
            QCOMPARE(o->DevCode, 55);
            QCOMPARE(int(o->ExecTime), e.execTime);
            QVERIFY(o->OrdNo > 0);
            QCOMPARE(o->AnwList,
                QStringList {
                    u'-' + o->ObjNam + u":=Wetter_Regenmenge."_qs + o->ObjNam.section(u'_', -1) });
        }

        // Energy meter, answered No: the variables, no display objects.
        prompter.clear();
        const qsizetype objects = p.ObjList.count();
        TPSModul *gas = AddModuleOfType(
            p, m_catalogue, QStringLiteral("ESA1000GAS"), QStringLiteral("Gas"), prompter);
        QCOMPARE(prompter.texts(),
            QStringList {
                u"Sollen die Anzeigeobjekte für dieses Energiemodul automatisch erstellt werden?"_qs });
        QCOMPARE(p.ObjList.count(), objects + 1);
        const TDevice *g = gas->DeviceList[0];
        QVERIFY(g->ObjP->SysVars.startsWith(u"ATag&-2&0&36&75&;AStunde&-2&0&36&75&;"_qs));
        QVERIFY(g->ObjP->SysVars.endsWith(
            u"ZeitLStunde&-1&0&36&100&;Gesamtzeit&-1&0&36&100&;Gesamtimpulse&-1&0&36&100&;"
            "Zählerkonstante&-1&0&36&100&;"_qs));
        QCOMPARE(g->ZInfo,
            u"ATag;AStunde;LTag;LStunde;StandLTag;StandLStunde;ZeitLStunde;Gesamtzeit;"
            "Gesamtimpulse;Zählerkonstante"_qs);

        prompter.clear();
        // A Yes for EM1000-EM creates displays such as Monitor_ATag, with five decimals and
        // DevCode 71, the code in the meter's variables.
        prompter.queueAnswer(Prompter::Answer::Yes);
        TPSModul *em = AddModuleOfType(
            p, m_catalogue, QStringLiteral("EM1000-EM"), QStringLiteral("Monitor"), prompter);
        QVERIFY(em->DeviceList[0]->ObjP->SysVars.endsWith(
            u"Durchschnitt&-2&0&36&71&;Max&-2&0&36&71&;"_qs));
        const TPSObj *day = p.ObjList.find(u"Monitor_ATag"_qs);
        QVERIFY(day);
        QCOMPARE(day->StartVal, u"0.00000"_qs);
        QCOMPARE(day->DevCode, 71);
    }

    void buildStopsAtTheFirstError()
    {
        // Each build reports its first error through the prompter, returns false and leaves what
        // it already made in place.
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);

        // No definition row for the identifier.
        TModuleRec missing = type("HM-RC-4");
        missing.ModID = 6998;
        auto m = std::make_unique<TPSModul>();
        m->Name = QStringLiteral("Fehlt");
        m->ModID = missing.ModID;
        m->SysID = 6000;
        TPSModul *raw = p.ModulList.append(u"Fehlt"_qs, std::move(m));
        DeviceRowCache cache;
        QVERIFY(!BuildChannels(p, *raw, missing, cache, prompter));
        QCOMPARE(prompter.texts(), QStringList { u"Error reading device ID: 6998"_qs });
        QCOMPARE(raw->DeviceList.size(), 1); // the channel made before the error stays
        QVERIFY(p.ModulList.contains(u"Fehlt"_qs));

        // A fourth channel where the row has three variants.
        prompter.clear();
        // The failing build still leaves four channels, the third typed TuerFenster. Its message
        // quotes the whole row, which is read here with FindDeviceRow for key 6150 of DEV6000.VLM.
        // The row cache from the first build is reused.
        TModuleRec tc = type("HM-CC-TC");
        tc.CntDev = 4;
        auto m2 = std::make_unique<TPSModul>();
        m2->Name = QStringLiteral("Vier");
        m2->ModID = tc.ModID;
        m2->SysID = 6000;
        raw = p.ModulList.append(u"Vier"_qs, std::move(m2));
        QVERIFY(!BuildChannels(p, *raw, tc, cache, prompter));
        const QString row = FindDeviceRow(kProgramDir, u"DEV6000.VLM"_qs, u"6150"_qs, prompter);
        QCOMPARE(prompter.texts(), QStringList { u"Error reading device data: "_qs + row });
        QCOMPARE(raw->DeviceList.size(), 4);
        QCOMPARE(raw->DeviceList[2]->ObjP->ObjTyp, u"TuerFenster"_qs);
    }

    void switchingChannels()
    {
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        TPSModul *io = AddModuleOfType(
            p, m_catalogue, QStringLiteral("HMW-IO-4-FM"), QStringLiteral("EA"), prompter);
        // Switching to input rewrites device and object together. Switching back restores the
        // output's Relais type and ExecEvent 0, and neither switch raises a prompt.
        TDevice &ch = *io->DeviceList[1];
        QCOMPARE(ch.HdwTyp, 1); // "VO": channels start as outputs
        QVERIFY(SwitchIoChannel(p, ch, true, prompter));
        QCOMPARE(ch.HdwTyp, 2);
        QCOMPARE(ch.ObjP->HdwTyp, 2);
        QCOMPARE(ch.ObjP->ObjTyp, u"Taster2"_qs);
        QCOMPARE(ch.ObjP->ExecEvent, 5);
        QCOMPARE(ch.ValueType, u"PRESS"_qs);
        QVERIFY(SwitchIoChannel(p, ch, false, prompter));
        QCOMPARE(ch.HdwTyp, 1);
        QCOMPARE(ch.ObjP->ObjTyp, u"Relais"_qs);
        QCOMPARE(ch.ObjP->ExecEvent, 0);
        QVERIFY(prompter.texts().isEmpty());

        // A row without direction variants refuses and changes nothing.
        TDevice &light = *AddModuleOfType(
            p, m_catalogue, QStringLiteral("HM-LC-Sw1-FM"), QStringLiteral("Licht"), prompter)
                              ->DeviceList[0];
        // A copy of the object taken before the refused switch, to show that type and ExecEvent
        // stay untouched. The message quotes row 6001.
        const TPSObj before = *light.ObjP;
        QVERIFY(!SwitchIoChannel(p, light, true, prompter));
        const QString row = FindDeviceRow(kProgramDir, u"DEV6000.VLM"_qs, u"6001"_qs, prompter);
        QCOMPARE(prompter.texts(), QStringList { u"Error reading device data: "_qs + row });
        QCOMPARE(light.HdwTyp, 1);
        QCOMPARE(light.ObjP->ObjTyp, before.ObjTyp);
        QCOMPARE(light.ObjP->ExecEvent, before.ExecEvent);

        // Multi-I/O: channel 15 offers I and V.
        prompter.clear();
        // Channel 15 (index 14) offers "IV". Choosing V turns it into a numeric VALUE object with
        // maxVal 1000 and ExecEvent 5. F is not among its kinds, so that switch fails with a
        // message quoting the row, and V and the numeric object remain.
        TPSModul *multi = AddModuleOfType(
            p, m_catalogue, QStringLiteral("HMW-IO-12-Sw14-DR"), QStringLiteral("Multi"), prompter);
        TDevice &in15 = *multi->DeviceList[14];
        QCOMPARE(in15.HdwPoss, u"IV"_qs);
        QVERIFY(SwitchMultiIoKind(p, in15, u'V', prompter));
        QCOMPARE(in15.HdwDetail, u'V');
        QCOMPARE(in15.ObjP->ObjArt, u'N');
        QCOMPARE(in15.ObjP->maxVal, 1000.0);
        QCOMPARE(in15.ValueType, u"VALUE"_qs);
        QCOMPARE(in15.ObjP->ExecEvent, 5);
        QVERIFY(!SwitchMultiIoKind(p, in15, u'F', prompter));
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY(prompter.texts()[0].startsWith(u"Error reading device data: 6065;Y;"_qs));
        QCOMPARE(in15.HdwDetail, u'V');
        QCOMPARE(in15.ObjP->ObjArt, u'N');
    }

    // One module of every shipped type in one project: written, read back and compiled.
    void everyTypeWritesReadsAndCompiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A default Yes answers every display question. Each catalogue type gets a proposed name,
        // and CntDev channels are expected only when GetsChannels accepts its ID.
        ScriptedPrompter prompter(Prompter::Answer::Yes);
        Project p;
        prepare(p, prompter);
        int channels = 0;
        for (const TModuleRec &t : m_catalogue) {
            QString error;
            const QString name = ProposeModuleName(p, t, &error);
            QVERIFY2(!name.isEmpty(), qPrintable(error));
            TPSModul *m = AddModuleOfType(p, m_catalogue, t.ModulTyp, name, prompter);
            QVERIFY2(m, qPrintable(t.ModulTyp));
            QCOMPARE(m->DeviceList.size(), GetsChannels(t.ModID) ? t.CntDev : 0);
            channels += int(m->DeviceList.size());
        }
        // The display questions are the only prompts allowed while adding.
        for (const QString &t : prompter.texts())
            QVERIFY2(t.startsWith(u"Sollen die Anzeigeobjekte"_qs), qPrintable(t));
        QCOMPARE(p.ModulList.count(), m_catalogue.count());
        QCOMPARE(p.DevList.count(), channels);

        const QString file = dir.filePath(u"Alle.SPG"_qs);
        p.FileName = file;
        // The project is written directly to a temporary directory, with FileName pointing at the
        // same file.
        QVERIFY(WriteProject(p, file, WriteMode::Direct));

        ScriptedPrompter readPrompter;
        Project back;
        prepare(back, readPrompter);
        // The read-back project has its own prompter, which must stay silent.
        QVERIFY(ReadProject(back, file));
        QVERIFY2(readPrompter.texts().isEmpty(), qPrintable(readPrompter.texts().join(u'\n')));
        QCOMPARE(back.ModulList.count(), p.ModulList.count());
        QCOMPARE(back.DevList.count(), p.DevList.count());
        QCOMPARE(back.ObjList.count(), p.ObjList.count());
        // Each written channel must exist after reading, with an object of the same type and
        // variables and the same DevCode.
        for (const auto &e : p.DevList) {
            const TDevice *d = back.DevList.find(e.key);
            QVERIFY2(d && d->ObjP, qPrintable(e.key));
            QCOMPARE(d->ObjP->ObjTyp, e.rec->ObjP->ObjTyp);
            QCOMPARE(d->ObjP->SysVars, e.rec->ObjP->SysVars);
            QCOMPARE(d->DevCode, e.rec->DevCode);
        }

        back.FileName = file;
        ErrorLog log;
        SilentUi ui;
        CompileSettings settings;
        settings.programDir = kProgramDir;
        CompileWorkflow flow(back, log, ui, settings);
        const bool compiled = flow.Compile(CompileMode::Run);
        // The failure text joins the compile log, the UI messages and the reader's prompts.
        QVERIFY2(compiled,
            qPrintable(log.lines().join(u'\n') + u'\n' + ui.messages.join(u'\n') + u'\n'
                + readPrompter.texts().join(u'\n')));
        // A successful Run compile must also leave a non-empty code file.
        QVERIFY(QFileInfo(flow.lastCodeFile()).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestModuleBuilder)
#include "test_module_builder.moc"
