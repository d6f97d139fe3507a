/*
 * Builds the channels of catalogue modules in a project and rewrites existing channels when their
 * I/O kind changes. A new module is filled from its type record. For the ranges GetsChannels
 * accepts, BuildChannels makes one object and one device per channel, fetches the module's
 * definition row through a DeviceRowCache, cuts the channel's variant out with VariantRecord, then
 * applies it with ApplyChannelFields followed by ApplySpecialCases. That order matters because the
 * special cases overwrite art, type and system variables the fields set. The two switch functions
 * rerun fetch, cut and apply on an existing channel, and every message or yes/no question goes
 * through the Prompter.
 */
#include "core/hardware/module_builder.h"

#include "core/files/definition_files.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "core/model/state_strings.h"

namespace {

// System identifiers compared with a module's or device's SysID: kHomeMaticSystem picks the sensor
// ExecEvent in a build, kFhzSystem the dimmer's maximum.
constexpr int kFhzSystem = 2000;
constexpr int kHomeMaticSystem = 6000;

const QString kTimeTable = QStringLiteral("Zeittabelle");

QString deviceDataError(const QString &row)
{
    return QStringLiteral("Error reading device data: ") + row;
}

/// A system variable: its name and the text that follows the name.
struct SysVar
{
    const char16_t *name;
    const char16_t *text;
};

/// The first entry replaces SysVars, the rest are appended; the names go to ZInfo.
void setSysVars(TPSObj &obj, TDevice &dev, std::initializer_list<SysVar> vars, bool closeZInfo)
{
    QString sys;
    QStringList names;
    for (const SysVar &v : vars) {
        sys += QString::fromUtf16(v.name) + QString::fromUtf16(v.text);
        names << QString::fromUtf16(v.name);
    }
    // All entries are concatenated and the result replaces SysVars as a whole. ZInfo gets the
    // names joined by ";", with a trailing ";" only when closeZInfo is set: Temperatur and Heizung
    // give "Temperatur;Heizung;" closed and "Temperatur;Heizung" open.
    obj.SysVars = sys;
    dev.ZInfo = names.join(u';') + (closeZInfo ? QStringLiteral(";") : QString());
}

void appendSysVars(TPSObj &obj, TDevice &dev, std::initializer_list<SysVar> vars)
{
    for (const SysVar &v : vars) {
        obj.SysVars += QString::fromUtf16(v.name) + QString::fromUtf16(v.text);
        // Each name is added as ";name" to the existing ZInfo, so the names from setSysVars and
        // from these calls follow in call order.
        dev.ZInfo += u';' + QString::fromUtf16(v.name);
    }
}

/// Number objects that show the rain or energy sums of a channel; existing names are kept.
void createDisplayObjects(
    Project &project, const TPSObj &channelObj, const QString &startVal, quint16 devCode)
{
    const struct
    {
        const char16_t *var;
        quint16 execTime;
    } displays[]
        = { { u"ATag", 512 }, { u"AStunde", 512 }, { u"LTag", 4096 }, { u"LStunde", 2048 } };
    for (const auto &d : displays) {
        const QString var = QString::fromUtf16(d.var);
        // A display is named after the channel object, "_" and the variable, e.g. "Zaehler_ATag".
        // A name already in ObjList is left alone, so answering Yes again creates no duplicates.
        const QString name = channelObj.ObjNam + u'_' + var;
        if (project.ObjList.contains(name))
            continue;
        TPSObj *obj = project.CreateObject(name, true, false);
        // An object the project refuses to create is skipped without a message; the remaining
        // displays are still made.
        if (!obj)
            continue;
        obj->ObjTyp = QStringLiteral("Zahl");
        obj->ObjArt = QLatin1Char('N');
        obj->HdwKind = 0;
        obj->StartVal = startVal;
        // As many decimals as the start value shows, as the project file states them.
        const qsizetype dot = startVal.indexOf(u'.');
        // Decimals are the characters after the dot. "0.00000" has the dot at 1 in a length of 7,
        // giving 5; "0.0" gives 1; no dot gives 0.
        obj->Format = quint8(dot < 0 ? 0 : startVal.size() - dot - 1);
        obj->DevCode = devCode;
        obj->ExecTime = d.execTime;
        // The one AnwList entry has the form "-Zaehler_ATag:=Zaehler.ATag".
        obj->AnwList
            = { u'-' + obj->ObjNam + QStringLiteral(":=") + channelObj.ObjNam + u'.' + var };
    }
}

bool isEnergyMeter(quint32 modId)
{
    return modId == 2750 || modId == 2755 || modId == 2760 || modId == 2761 || modId == 2765
        || modId == 2766;
}

/// The channel number of a device: the digits after ":" of its address, else its place
/// in the module.
int channelNumber(const TDevice &dev)
{
    // lastIndexOf makes only the part after the final colon count: "HM1:2:4" gives 4. Non-digits
    // after it fall through to the module position.
    const qsizetype colon = dev.AdrS.lastIndexOf(u':');
    if (colon >= 0) {
        bool ok = false;
        const int n = dev.AdrS.mid(colon + 1).toInt(&ok);
        if (ok)
            return n;
    }
    if (dev.ModulP)
        return int(dev.ModulP->DeviceList.indexOf(const_cast<TDevice *>(&dev))) + 1;
    // With no address number and no module, the channel counts as 1.
    return 1;
}

/// Parses "(min/max)"; false when the field names no range.
bool numberRange(const QString &field, double &min, double &max)
{
    // The field needs both parentheses and a slash. "(0/100)" passes; "0/100" and "(5)" fail and
    // leave min and max untouched.
    if (!field.startsWith(u'(') || !field.endsWith(u')') || !field.contains(u'/'))
        return false;
    const QString inner = field.mid(1, field.size() - 2);
    const qsizetype slash = inner.indexOf(u'/');
    bool ok = false;
    // Each bound falls back on its own: "(-20/x)" gives min -20 and max 100, "(/50)" gives min 0
    // and max 50.
    min = inner.left(slash).trimmed().toDouble(&ok);
    if (!ok)
        min = 0;
    max = inner.mid(slash + 1).trimmed().toDouble(&ok);
    if (!ok)
        max = 100;
    return true;
}

QString zeroStartValue(int format)
{
    // Format is the number of decimals: 2 gives "0.00", 0 or less gives "0", above 8 gives just
    // "0.".
    if (format <= 0)
        return QStringLiteral("0");
    if (format > 8)
        return QStringLiteral("0.");
    return QStringLiteral("0.") + QString(format, u'0');
}

} // namespace

void FillModuleFromType(TPSModul &module, const TModuleRec &type)
{
    module.ModTyp = type.ModulTyp;
    module.Bez = type.ModulBez;
    // SysID and CntDev are cut to 16 bits here.
    module.SysID = quint16(type.SysID);
    module.CntDev = quint16(type.CntDev);
    module.ModID = type.ModID;
    module.ResName = type.ResName;
    module.AktModus = 1;
    module.AdrTyp = 1;
    module.SyncInfo = 0;
}

bool GetsChannels(quint32 modID)
{
    // The ranges are inclusive: 2999 and 6000 are in, 3000 and 50501 are not.
    return (modID >= 2000 && modID <= 2999) || (modID >= 6000 && modID <= 6999)
        || (modID >= 50100 && modID <= 50500);
}

QString MakeUniqueChannelName(const Project &project, const QString &proposed)
{
    QString name = proposed;
    for (QChar &c : name)
        if (c == u' ' || c == u':' || c == u'-')
            c = u'_';
    int next = 2;
    const auto taken = [&project](const QString &n) {
        return project.DevList.contains(n) || project.ObjList.contains(n);
    };
    if (!taken(name))
        return name;
    // The counter follows the name with no separator. If "Dim_1" is taken it becomes "Dim_1002",
    // then "Dim_1003"; chop(3) drops the previous three digits each round.
    name += QStringLiteral("002");
    // The search ends at 999 and returns that candidate without testing it again.
    while (taken(name) && next < 999) {
        ++next;
        name.chop(3);
        name += QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0'));
    }
    return name;
}

QString ProposeModuleName(const Project &project, const TModuleRec &type, QString *error)
{
    if (!project.ModulList.contains(type.ModulName))
        return type.ModulName;
    // If "Dimmer" is taken and "Dimmer1" is free, the result is "Dimmer1". The number is not
    // zero-padded, unlike channel suffixes.
    for (int i = 1; i <= 999; ++i) {
        const QString name = type.ModulName + QString::number(i);
        if (!project.ModulList.contains(name))
            return name;
    }
    if (error)
        *error = QStringLiteral("Objekt kann nicht angelegt werden, zu viele Bezeichner \"%1\", "
                                "bitte vergeben Sie eigene Namen")
                     .arg(type.ModulName);
    return {};
}

TPSModul *AddModuleOfType(Project &project, const ModuleCatalogue &catalogue, const QString &typ,
    const QString &name, Prompter &prompter)
{
    if (name.isEmpty() || project.ModulList.contains(name))
        return nullptr;
    auto module = std::make_unique<TPSModul>();
    module->Name = name;
    const TModuleRec *type = catalogue.find(typ);
    if (type) {
        FillModuleFromType(*module, *type);
    } else {
        prompter.error(QStringLiteral("Type not found: ") + typ);
    }
    // ModulList takes ownership, and the pointer it returns is the one BuildChannels stores in
    // each device's ModulP.
    TPSModul *raw = project.ModulList.append(name, std::move(module));
    if (type && GetsChannels(type->ModID)) {
        // Each new module gets a fresh cache, so its definition row is read from file once for all
        // of its channels.
        DeviceRowCache cache;
        BuildChannels(project, *raw, *type, cache, prompter);
    }
    return raw;
}

QString CachedDeviceRow(
    const Project &project, int sysId, quint32 devId, DeviceRowCache &cache, Prompter &prompter)
{
    // The cache is keyed on devId alone. A cache carried from one system to another would return
    // the first file's row for the same identifier.
    if (cache.valid && cache.devId == devId)
        return cache.row;
    const QString row = FindDeviceRow(project.EinstData.ProgramDir,
        QStringLiteral("DEV%1.VLM").arg(sysId), QString::number(devId), prompter);
    cache.devId = devId;
    cache.row = row;
    // An empty row leaves the cache invalid, so the next call with the same devId reads the file
    // again rather than repeating the miss.
    cache.valid = !row.isEmpty();
    return row;
}

QString VariantRecord(
    const QString &row, const QString &key, QChar kind, QString *poss, QChar *detail)
{
    const QStringList fields = row.split(u';');
    // Fields 0 and 1 are never taken as variants. The first later field that starts with key wins,
    // even if nothing follows the key.
    for (qsizetype i = 2; i < fields.size(); ++i) {
        if (!fields[i].startsWith(key))
            continue;
        QString variant = fields[i].mid(key.size());
        if (variant.startsWith(QLatin1String("X{"))) {
            const qsizetype close = variant.indexOf(u'}');
            // close below 3 means either no kinds between the braces ("X{}") or no closing brace
            // at all.
            if (close < 3)
                return {};
            const QString kinds = variant.mid(2, close - 2);
            const QChar chosen = kind.isNull() ? kinds.front() : kind;
            if (!kinds.contains(chosen))
                return {};
            const QString entry = QStringLiteral("{<") + chosen + QStringLiteral(">&");
            const qsizetype start = variant.indexOf(entry, close);
            const qsizetype end = start < 0 ? -1 : variant.indexOf(u'}', start + entry.size());
            if (end < 0)
                return {};
            variant = variant.mid(start + entry.size(), end - start - entry.size());
            if (poss)
                *poss = kinds;
            if (detail)
                *detail = chosen;
        }
        // Plain variants skip the block above, so poss and detail are left as they were. Row
        // "D1;V3;<3>a,b" with key "<3>" gives "D1;x;a;b".
        return fields[0] + QStringLiteral(";x;") + variant.replace(u',', u';');
    }
    return {};
}

bool ApplyChannelFields(
    Project &project, TDevice &dev, const QString &record, ChannelFill fill, Prompter &prompter)
{
    TPSObj *obj = dev.ObjP;
    if (!obj)
        return false;
    const QStringList f = record.split(u';');
    // f.value yields an empty string past the end, so a short record reads as empty fields and
    // zero numbers rather than failing.
    const auto field = [&f](int n) { return f.value(n - 1); }; // fields count from 1
    const auto number = [&field](int n) { return field(n).trimmed().toInt(); };
    // This check and the null object are the only false returns. Both happen before anything is
    // written, which is what lets callers treat false as no change.
    if (fill == ChannelFill::Import && field(6).isEmpty()) {
        prompter.error(QStringLiteral("Error reading device data: ") + dev.DevNam
            + QStringLiteral(" Config-Data: ") + record);
        return false;
    }

    const QString art = field(3);
    // Only the first character of field 3 is kept. An empty field keeps the old art, except in an
    // import, which blanks it.
    if (!art.isEmpty())
        obj->ObjArt = art.front();
    else if (fill == ChannelFill::Import)
        obj->ObjArt = QLatin1Char(' ');
    dev.HdwTyp = quint8(number(4));
    obj->HdwTyp = quint16(number(4));
    // Format is clamped to 0..255 before the byte cast, and zeroStartValue builds the start value
    // from it.
    obj->Format = quint8(qBound(0, number(5), 255));

    double min = 0, max = 0;
    // A range in field 6 makes the object a number with that range and a zero start value. Without
    // one, type, range and start value keep their earlier values.
    const bool isNumber = numberRange(field(6), min, max);
    if (isNumber) {
        obj->minVal = min;
        obj->maxVal = max;
        obj->ObjTyp = QStringLiteral("Zahl");
        obj->StartVal = zeroStartValue(obj->Format);
    }
    obj->HdwKind = quint16(number(7));
    dev.DevCode = quint16(number(8));
    obj->DevCode = dev.DevCode;
    obj->ValCode = quint16(number(9));
    if (obj->ValCode > 99) {
        double low = obj->minVal, high = obj->maxVal;
        // ValueRange may replace the bounds for a ValCode above 99. It starts from the current
        // bounds (from field 6 or from before), and they stay as they are when it returns false.
        if (ValueRange(obj->ValCode, low, high)) {
            obj->minVal = low;
            obj->maxVal = high;
        }
    }
    dev.FormatData = quint8(number(10));
    dev.TypeCode = field(11);
    dev.ValueType = field(12);
    obj->HdwConfirm = quint16(number(13));
    dev.BusTyp = number(14);

    const QString pictures = field(15);
    // For numbers, field 15 is "name@type": "Wert@Temperatur" gives ValueName "Wert" and type
    // "Temperatur", while "Wert@" keeps type "Zahl". Both type-info strings are cleared.
    if (isNumber) {
        const qsizetype at = pictures.indexOf(u'@');
        dev.ValueName = at < 0 ? pictures : pictures.left(at);
        if (at >= 0 && at + 1 < pictures.size())
            obj->ObjTyp = pictures.mid(at + 1);
        obj->TypInfo.clear();
        obj->TypInfoB.clear();
    } else if (!pictures.isEmpty()) {
        // Other objects take the "~"-separated type info as ";"-separated TypInfoB, whose first
        // part is the type. Without field 15, the type code supplies both strings if it resolves.
        obj->TypInfoB = QString(pictures).replace(u'~', u';');
        obj->ObjTyp = obj->TypInfoB.section(u';', 0, 0);
        obj->TypInfo = KindTypInfo(project, obj->ObjTyp);
    } else if (!dev.TypeCode.isEmpty()) {
        const QString typeString = TypeStringOfCode(project, dev.TypeCode);
        if (!typeString.isEmpty()) {
            obj->ObjTyp = typeString.section(u';', 0, 0);
            obj->TypInfo = KindTables::typInfoOfTypeString(typeString);
            obj->TypInfoB = KindTypInfoB(project, obj->ObjTyp);
        }
    }

    // Bit 0 of field 16 marks sabotage. A switch never reads this field, so it neither sets nor
    // clears the sabotage settings.
    if (fill != ChannelFill::Switch && (number(16) & 1)) {
        obj->SysVars = QStringLiteral("Sabotage&-6&0&20&2&");
        dev.ZInfo = QStringLiteral("Sabotage");
        obj->BitInfos |= 4;
    }
    if (dev.HdwTyp == 2 && dev.ValueType == QLatin1String("PRESS"))
        obj->AllVal = 3;

    // SysID is refreshed from the module first because the Build rule below chooses by it.
    if (dev.ModulP)
        dev.SysID = dev.ModulP->SysID;
    const bool sensor = dev.HdwTyp == 2;
    switch (fill) {
    case ChannelFill::Build:
        // In a build, actuators get 0, and sensors get 4 on the HomeMatic system and 5 elsewhere.
        obj->ExecEvent = !sensor ? 0 : dev.SysID == kHomeMaticSystem ? 4 : 5;
        break;
    case ChannelFill::Import:
        // An import clears 0x8000, then sets sensors by DevCode: 10 and above give 5, 9 and below
        // give 1. Actuators keep their imported value.
        if (obj->ExecEvent == 0x8000)
            obj->ExecEvent = 0;
        if (sensor)
            obj->ExecEvent = dev.DevCode > 9 ? 5 : 1;
        break;
    case ChannelFill::Switch:
        obj->ExecEvent = sensor ? 5 : 0;
        break;
    }
    return true;
}

void ApplySpecialCases(Project &project, TDevice &dev, ChannelFill fill, Prompter &prompter)
{
    TPSObj *obj = dev.ObjP;
    if (!obj)
        return;
    const bool import = fill == ChannelFill::Import;
    // Without a module, the device's own DevID and SysID are used instead of the module's.
    const quint32 modId = dev.ModulP ? dev.ModulP->ModID : dev.DevID;
    const int sysId = dev.ModulP ? dev.ModulP->SysID : dev.SysID;

    // The DevCode cases form one chain and the first match wins. A HdwTyp 1 channel gets the
    // time-table switch only when no earlier case matched.
    if (dev.DevCode == 1010) {
        obj->ObjArt = QLatin1Char('S');
        obj->ObjTyp = QStringLiteral("Zeichen");
        setSysVars(*obj, dev,
            { { u"PfeilUnten", u"&-7&0&8&11&ARROW_DOWN;" },
                { u"PfeilOben", u"&-7&0&8&11&ARROW_UP;" },
                { u"Beleuchtung", u"&-1&0&8&11&BACKLIGHT;" }, { u"Beep", u"&-1&0&8&11&BEEP;" },
                { u"Klingel", u"&-7&0&8&11&BELL;" }, { u"Rollo", u"&-7&0&8&11&BLIND;" },
                { u"Licht", u"&-7&0&8&11&BULB;" }, { u"Uhr", u"&-7&0&8&11&CLOCK;" },
                { u"Tür", u"&-7&0&8&11&DOOR;" }, { u"Telefon", u"&-7&0&8&11&PHONE;" },
                { u"Szene", u"&-7&0&8&11&SCENE;" }, { u"Schalter", u"&-7&0&8&11&SWITCH;" },
                { u"Einheit", u"&-1&0&8&11&UNIT;" }, { u"Fenster", u"&-7&0&8&11&WINDOW;" } },
            false);
    } else if (dev.DevCode == 1200) {
        obj->ObjArt = QLatin1Char('N');
        obj->ObjTyp = QStringLiteral("Dimmer");
        obj->minVal = 0;
        // The dimmer tops out at 16 only outside an import on the FHZ system; an import always
        // gets 100.
        obj->maxVal = !import && sysId == kFhzSystem ? 16 : 100;
        obj->AllVal = 0.01;
        obj->SysVars = WithTimeTableSwitch(obj->SysVars);
    } else if (dev.DevCode == 10010) {
        obj->ObjArt = QLatin1Char('N');
        obj->ObjTyp = QStringLiteral("Raumthermostat");
        obj->minVal = 6;
        obj->maxVal = 30;
        // The import and build sets use the same names and differ only in the numbers within the
        // variable texts. Both close ZInfo with ";".
        if (import)
            setSysVars(*obj, dev,
                { { u"Temperatur", u"&-2&0.0&16&51;" }, { u"Luftfeuchtigkeit", u"&-1&0&16&53;" },
                    { u"TCTemperatur", u"&-2&0.0&0&51;" }, { u"Heizung", u"&-1&1&0&2;" },
                    { u"Kuehlung", u"&-1&1&0&2;" } },
                true);
        else
            setSysVars(*obj, dev,
                { { u"Temperatur", u"&-2&0.0&144&51;" }, { u"Luftfeuchtigkeit", u"&-1&0&144&53;" },
                    { u"TCTemperatur", u"&-2&0.0&144&51;" }, { u"Heizung", u"&-1&1&0&2;" },
                    { u"Kuehlung", u"&-1&1&0&2;" } },
                true);
    } else if (dev.DevCode == 10020 && !import) {
        // This case applies only outside an import. An imported 10020 channel is tested against
        // the remaining cases instead.
        obj->ObjArt = QLatin1Char('N');
        obj->ObjTyp = QStringLiteral("Raumthermostat");
        obj->minVal = 6;
        obj->maxVal = 30;
        setSysVars(*obj, dev,
            { { u"Temperatur", u"&-2&0.0&144&51;" }, { u"TCTemperatur", u"&-2&0.0&144&51;" },
                { u"Fenster", u"&-1&0&144&WINDOW;" }, { u"Modus", u"&-1&0&152&RTMODE;" },
                { u"VentilPos", u"&-1&0&144&80;" }, { u"KomfTemp", u"&-2&0&144&51;" },
                { u"AbsenkTemp", u"&-2&0&144&51;" } },
            true);
    } else if (dev.DevCode == 55 && dev.ValueType == QLatin1String("RAIN_COUNTER")) {
        setSysVars(*obj, dev,
            { { u"ATag", u"&-2&0&36&55&;" }, { u"AStunde", u"&-2&0&36&55&;" },
                { u"LTag", u"&-2&0&36&55&;" }, { u"LStunde", u"&-2&0&36&55&;" } },
            false);
        // IData is set for imports and for device 2910 whatever the fill.
        if (import || dev.DevID == 2910)
            dev.IData = { 295 };
        // The question is asked once per matching channel. Yes creates the four displays with one
        // decimal and keeps any that already exist.
        if (prompter.question(
                QStringLiteral(
                    "Sollen die Anzeigeobjekte für Regenmengen automatisch erstellt werden?"),
                Prompter::Buttons::YesNo)
            == Prompter::Answer::Yes)
            createDisplayObjects(project, *obj, QStringLiteral("0.0"), 55);
    } else if (dev.HdwTyp == 1) {
        obj->SysVars = WithTimeTableSwitch(obj->SysVars);
    }

    // This block is separate from the DevCode chain. Its setSysVars replaces any SysVars set
    // above, and it runs only outside an import.
    if (!import && isEnergyMeter(modId)) {
        // The gas meters 2761 and 2766 get a different sum text from the other meters.
        const bool gas = modId == 2761 || modId == 2766;
        const char16_t *sum = gas ? u"&-2&0&36&75&;" : u"&-2&0&36&71&;";
        setSysVars(*obj, dev,
            { { u"ATag", sum }, { u"AStunde", sum }, { u"LTag", sum }, { u"LStunde", sum },
                { u"StandLTag", sum }, { u"StandLStunde", sum },
                { u"ZeitLStunde", u"&-1&0&36&100&;" } },
            false);
        // The extra variables are appended after the seven set above, in this order.
        if (modId == 2760 || modId == 2761)
            appendSysVars(*obj, dev,
                { { u"Gesamtzeit", u"&-1&0&36&100&;" }, { u"Gesamtimpulse", u"&-1&0&36&100&;" },
                    { u"Zählerkonstante", u"&-1&0&36&100&;" } });
        if (modId == 2755 || modId == 2765)
            appendSysVars(
                *obj, dev, { { u"Durchschnitt", u"&-2&0&36&71&;" }, { u"Max", u"&-2&0&36&71&;" } });
        if (modId == 2766)
            appendSysVars(
                *obj, dev, { { u"Durchschnitt", u"&-2&0&36&75&;" }, { u"Max", u"&-2&0&36&75&;" } });
        // These displays start at "0.00000", i.e. five decimals, and take DevCode 71 for every
        // meter, gas included.
        if (prompter.question(QStringLiteral("Sollen die Anzeigeobjekte für dieses Energiemodul "
                                             "automatisch erstellt werden?"),
                Prompter::Buttons::YesNo)
            == Prompter::Answer::Yes)
            createDisplayObjects(project, *obj, QStringLiteral("0.00000"), 71);
    }

    // The address is set last, after the branches above that test DevID.
    if (dev.DevID == 2910)
        dev.AdrS = QStringLiteral("WS71");
}

bool BuildChannels(Project &project, TPSModul &module, const TModuleRec &type,
    DeviceRowCache &cache, Prompter &prompter)
{
    const QStringList suffixes
        = type.ExtDevInfo.isEmpty() ? QStringList() : type.ExtDevInfo.split(u';');
    // Channels are numbered from 1 to CntDev. A CntDev of 0 or less builds nothing and returns
    // true.
    for (int i = 1; i <= type.CntDev; ++i) {
        QString name = module.Name;
        // A single channel takes the module name alone. Several channels get "001", "002" and so
        // on, or, with ExtDevInfo "_L#a;_R#b", the part before "#" of the i-th entry ("_L", "_R");
        // a missing entry adds nothing.
        if (type.CntDev > 1) {
            if (type.ExtDevInfo.isEmpty())
                name += QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            else
                name += suffixes.value(i - 1).section(u'#', 0, 0);
        }
        name = MakeUniqueChannelName(project, name);

        TPSObj *obj = project.CreateObject(name, true, false);
        if (!obj) {
            prompter.error(QStringLiteral("Fehler bei Objekterstellung"));
            return false;
        }
        auto owned = std::make_unique<TDevice>();
        owned->ObjP = obj;
        owned->OrdNo = obj->OrdNo;
        owned->DevNam = name;
        owned->DevBez = name;
        owned->HdwInterf = module.HdwInterf;
        owned->DevID = module.ModID;
        owned->ModulP = &module;
        owned->ExtPtr = nullptr;
        owned->HdwDetail = QLatin1Char(' ');
        // The device is registered in DevList and in the module, and linked to its object, before
        // its row is read. A failed row therefore leaves this channel in the project half filled.
        TDevice *dev = project.DevList.append(name, std::move(owned));
        module.DeviceList.append(dev);
        obj->DeviceP = dev;

        // Every channel uses module.ModID as its DevID, so only the first channel reads the file
        // and the rest hit the cache.
        const QString row = CachedDeviceRow(project, module.SysID, dev->DevID, cache, prompter);
        if (row.isEmpty()) {
            prompter.error(
                QStringLiteral("Error reading device ID: ") + QString::number(dev->DevID));
            return false;
        }
        QString record = row;
        // The second field selects the record. "ALL" uses the whole row for every channel; a
        // selector containing "V" uses the one character after it as the key for every channel
        // ("V3" gives "<3>"); anything else gives each channel its position, "<1>", "<2>" and so
        // on.
        const QString selector = row.section(u';', 1, 1);
        if (selector != QLatin1String("ALL")) {
            const qsizetype v = selector.indexOf(u'V');
            const QString key
                = v >= 0 ? u'<' + selector.mid(v + 1, 1) + u'>' : QStringLiteral("<%1>").arg(i);
            // HdwPoss and HdwDetail change only for selectable-kind variants.
            record = VariantRecord(row, key, QChar(), &dev->HdwPoss, &dev->HdwDetail);
            if (record.isEmpty()) {
                prompter.error(deviceDataError(row));
                return false;
            }
        }
        // Fields come first and special cases second, because the special cases overwrite art,
        // type and system variables that the fields set.
        if (!ApplyChannelFields(project, *dev, record, ChannelFill::Build, prompter))
            return false;
        ApplySpecialCases(project, *dev, ChannelFill::Build, prompter);
    }
    return true;
}

bool SwitchIoChannel(Project &project, TDevice &channel, bool sensor, Prompter &prompter)
{
    // Each call gets a fresh cache, so every switch reads the definition file anew.
    DeviceRowCache cache;
    const int sysId = channel.ModulP ? channel.ModulP->SysID : channel.SysID;
    const QString row = CachedDeviceRow(project, sysId, channel.DevID, cache, prompter);
    const QString key = sensor ? QStringLiteral("<I>") : QStringLiteral("<O>");
    // Only rows whose selector contains "V" carry I/O variants; other rows fail with the message
    // before anything is applied. The lookup uses a null kind, so a selectable variant yields its
    // first kind.
    const QString record
        = row.section(u';', 1, 1).contains(u'V') ? VariantRecord(row, key) : QString();
    if (record.isEmpty()) {
        prompter.error(deviceDataError(row));
        return false;
    }
    // The Switch fill leaves the sabotage settings alone and uses the plain sensor rule for
    // ExecEvent.
    return ApplyChannelFields(project, channel, record, ChannelFill::Switch, prompter);
}

bool SwitchMultiIoKind(Project &project, TDevice &channel, QChar kind, Prompter &prompter)
{
    DeviceRowCache cache;
    const int sysId = channel.ModulP ? channel.ModulP->SysID : channel.SysID;
    const QString row = CachedDeviceRow(project, sysId, channel.DevID, cache, prompter);
    QString poss;
    QChar detail;
    // The channel's own number picks the variant: an address ending ":3" looks for "<3>".
    const QString record = VariantRecord(
        row, QStringLiteral("<%1>").arg(channelNumber(channel)), kind, &poss, &detail);
    // detail is set only by selectable-kind variants. So a plain variant fails here, just as a
    // kind that is not offered does.
    if (record.isEmpty() || detail != kind) {
        prompter.error(deviceDataError(row));
        return false;
    }
    // The record is applied with the import's rules, so field 6 must be present. HdwPoss and
    // HdwDetail are set only after that succeeds.
    if (!ApplyChannelFields(project, channel, record, ChannelFill::Import, prompter))
        return false;
    channel.HdwPoss = poss;
    channel.HdwDetail = kind;
    return true;
}
