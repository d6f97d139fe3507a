/*
 * Holds the editing rules for modules and their channels. It builds the value choices of a time
 * entry, converts a four-column time table between grid rows and ";"-joined texts, and moves a
 * module and its channels to a new address or house code. It reads and writes the heating info and
 * the shutter run times kept in a TypInfo field text. It also gives per-module key counts, key row
 * labels, value units and the hub buttons of each edit program. The functions share no state, and
 * each works only on the values passed in.
 */
#include "core/hardware/device_channel_rules.h"

#include "core/model/fields.h"
#include "core/model/records.h"
#include "core/model/state_strings.h"

namespace devrules {

namespace {

// An index past the end gives an empty string, so short rows read as rows with blank cells.
QString cellOf(const QStringList &row, int i)
{
    return i < row.size() ? row.at(i) : QString();
}

/// The channel part of a channel address: from its ":" on, at most 4 characters; ":" and the
/// position when it has none.
QString channelPart(const QString &address, int position)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QLatin1Char(':') + QString::number(position);
    // Example: "ABC:12345" has its colon at 3, so mid(3, 4) gives ":123"; "ABC" at position 2
    // gives ":2".
    return address.mid(colon, 4);
}

// Looks up the entry keyed "<state>V:B". found turns false both when the entry is absent (null)
// and when it is not an integer; the result is then 0, which is what toInt returns on failure.
int secondsOf(const QString &typInfo, int state, bool &found)
{
    const QString entry = fields::keyed(typInfo, QString::number(state) + QStringLiteral("V:B"));
    found = !entry.isNull();
    bool ok = false;
    const int seconds = entry.trimmed().toInt(&ok);
    if (!ok)
        found = false;
    return seconds;
}

} // namespace

QStringList TimeValueChoices(const TPSObj &obj)
{
    const int code = obj.ValCode;
    // From 60 to 300 tenths in steps of 5 this gives 49 texts: "6,0", "6,5" … "30,0".
    if (code == 10000 || code == 10010) {
        QStringList out;
        for (int tenths = 60; tenths <= 300; tenths += 5)
            out << QString::number(tenths / 10) + QLatin1Char(',') + QString::number(tenths % 10);
        return out;
    }
    // The amount above 40000 is the highest level. For example, 40003 gives "Stufe 0" to "Stufe
    // 3", four entries.
    if (code > 40000) {
        QStringList out;
        for (int n = 0; n <= code - 40000; ++n)
            out << QStringLiteral("Stufe ") + QString::number(n);
        return out;
    }
    QStringList states = StateNames(obj.TypInfo);
    // A lock's third state is what the lock reports, nothing to set.
    if (code == 5 && states.size() >= 3)
        states.removeAt(2);
    // Code 6 puts the two fixed choices before the state names.
    if (code == 6)
        states = QStringList { QStringLiteral(" schliessen"), QStringLiteral(" öffnen") } + states;
    return states;
}

QStringList TimeTableFromGrid(const QList<QStringList> &grid)
{
    QStringList rows;
    for (const QStringList &row : grid) {
        // A row needs its first three cells to be set, but the fourth may be empty. A kept row
        // becomes "a;b;c;d".
        if (cellOf(row, 0).isEmpty() || cellOf(row, 1).isEmpty() || cellOf(row, 2).isEmpty())
            continue;
        rows << cellOf(row, 0) + QLatin1Char(';') + cellOf(row, 1) + QLatin1Char(';')
                + cellOf(row, 2) + QLatin1Char(';') + cellOf(row, 3);
    }
    return rows;
}

QList<QStringList> GridFromTimeTable(const QStringList &rows)
{
    QList<QStringList> grid;
    for (const QString &row : rows) {
        QStringList cells = fields::split(row);
        // Padding to four cells and cutting at four gives every grid row the same shape that
        // TimeTableFromGrid reads back.
        while (cells.size() < 4)
            cells << QString();
        grid << cells.mid(0, 4);
    }
    return grid;
}

// AdrS and SerNo both take the new address. Each channel keeps its own channel part; a channel
// without a ":" gets its one-based position instead. Null entries are skipped.
void ChangeModuleAddress(TPSModul &module, const QString &newAddress)
{
    module.AdrS = newAddress;
    module.SerNo = newAddress;
    for (int i = 0; i < module.DeviceList.size(); ++i) {
        TDevice *dev = module.DeviceList.at(i);
        if (dev)
            dev->AdrS = newAddress + channelPart(dev->AdrS, i + 1);
    }
}

// Renames only when the typed text has a ":" and its part before that differs. For example,
// "XYZ:1" on module "ABC" moves the module to "XYZ" and returns true.
bool ApplySerialPart(TPSModul &module, const QString &typedAddress)
{
    const qsizetype colon = typedAddress.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString serial = typedAddress.left(colon);
    if (serial == module.AdrS)
        return false;
    ChangeModuleAddress(module, serial);
    return true;
}

void ApplyHouseCode(TPSModul &module, const QString &storedAddress)
{
    // The first four characters of the stored address are joined with characters 4 and 5 of each
    // channel address, and anything after those is dropped. For example, "ABCD…" and "WXYZ12x"
    // give "ABCD12".
    const QString houseCode = storedAddress.left(4);
    for (TDevice *dev : module.DeviceList) {
        // A channel without an address of its own has nothing to keep; it stays unset.
        if (dev && dev->AdrS.size() >= 6)
            dev->AdrS = houseCode + dev->AdrS.mid(4, 2);
    }
}

HeatingInfo ParseHeatingInfo(const QString &extHdwInfo)
{
    const QStringList f = fields::split(extHdwInfo);
    // A profile that is not a number or lies outside 0 to 9 reads as 0.
    auto profile = [&](int i) {
        bool ok = false;
        const int n = cellOf(f, i).trimmed().toInt(&ok);
        return ok && n >= 0 && n <= 9 ? n : 0;
    };
    return { cellOf(f, 0), profile(1), cellOf(f, 2), profile(3) };
}

QString FormatHeatingInfo(const HeatingInfo &info)
{
    // This is the reverse of ParseHeatingInfo: the four fields in the same order, joined by ";".
    return info.heatingActor + QLatin1Char(';') + QString::number(info.heatingProfile)
        + QLatin1Char(';') + info.coolingActor + QLatin1Char(';')
        + QString::number(info.coolingProfile);
}

bool ShowsShutterTimes(const TPSObj &obj)
{
    // StateCount - 1 > 2 means at least four states are needed.
    return obj.DevCode == 1300 && StateCount(obj.TypInfo) - 1 > 2;
}

ShutterTimes ParseShutterTimes(const QString &typInfo)
{
    ShutterTimes times;
    bool found = false;
    const int total = secondsOf(typInfo, 1, found);
    // With no valid entry for state 1, the total run time is 20 s.
    times.total = found ? total : 20;
    const int states = StateCount(typInfo);
    int missing = 0;
    for (int n = 2; n <= states; ++n) {
        const int seconds = secondsOf(typInfo, n, found);
        // Each missing state time counts up in fives. For example, states 2 and 3 both missing
        // give 5 and 10, while a valid state between them does not advance the count.
        times.fromTop << (found ? seconds : 5 * ++missing);
    }
    return times;
}

QString ApplyShutterTimes(const QString &typInfo, const ShutterTimes &times)
{
    QStringList f = fields::split(typInfo);
    // set replaces the first field that starts with "<state>V:B". Failing that, it inserts right
    // after the "<state>Z:" field, and only then appends at the end.
    auto set = [&f](int state, int seconds) {
        const QString key = QString::number(state) + QStringLiteral("V:B");
        const QString entry = key + QString::number(seconds);
        for (QString &field : f)
            if (field.startsWith(key)) {
                field = entry;
                return;
            }
        // Missing entries go right behind their state's name.
        const QString stateKey = QString::number(state) + QStringLiteral("Z:");
        for (qsizetype i = 0; i < f.size(); ++i)
            if (f.at(i).startsWith(stateKey)) {
                f.insert(i + 1, entry);
                return;
            }
        f << entry;
    };
    set(1, times.total);
    // Entry i of fromTop belongs to state i + 2, the same mapping ParseShutterTimes reads.
    for (int i = 0; i < times.fromTop.size(); ++i)
        set(i + 2, times.fromTop.at(i));
    return f.join(QLatin1Char(';'));
}

int KeyCount(quint32 modID, int channelCount)
{
    // The listed module ids have a fixed key count; every other id uses channelCount.
    switch (modID) {
    case 6051:
    case 6110:
    case 6210:
        return 2;
    case 6061:
        return 12;
    case 6065:
    case 6510:
    case 6511:
    case 6651:
    case 6801:
    case 6805:
        return 1;
    case 6320:
        return 16;
    case 6401:
    case 6402:
        return 50;
    case 6418:
        return 17;
    case 6595:
        return 3;
    default:
        return channelCount;
    }
}

QString KeyHeading(quint32 modID, const QString &valueType)
{
    // The trailing space of "Kanal " is harmless, because KeyRowText trims the heading before
    // adding the number.
    if (modID == 6065)
        return QStringLiteral("Kanal ");
    if (valueType == QLatin1String("SENSOR"))
        return QStringLiteral("Schalter");
    return QStringLiteral("Taste");
}

QString KeyRowText(quint32 modID, const QString &heading, int key)
{
    // For module 6418 the row with key 18 is labelled "Display" instead of a key number.
    if (modID == 6418 && key == 18)
        return QStringLiteral("Display");
    return heading.trimmed() + QLatin1Char(' ') + QString::number(key);
}

QString UnitOfValueType(const QString &valueType)
{
    if (valueType == QLatin1String("TEMPERATURE"))
        return QStringLiteral("°C");
    if (valueType == QLatin1String("HUMIDITY"))
        return QStringLiteral("%");
    if (valueType == QLatin1String("RAIN_COUNTER"))
        return QStringLiteral("l/m2");
    if (valueType == QLatin1String("WIND_SPEED"))
        return QStringLiteral("km/h");
    if (valueType == QLatin1String("SUNSHINEDURATION"))
        return QStringLiteral("Stunden");
    // An unlisted value type gets an empty unit.
    return {};
}

QList<HubButton> HubButtons(int editPgm, quint32 modID)
{
    using enum HubTarget;
    // Each button names its target kind and a channel range. Edit programs without a case get no
    // buttons.
    switch (editPgm) {
    case 6301:
        return { { QStringLiteral("&Taster"), Sensor, { 0, 15 } },
            { QStringLiteral("&LEDs"), Actuator, { 16, 31 } } };
    case 6510:
    case 6511:
        return { { QStringLiteral("Bewegungssensor"), Sensor, { 0, 0 } },
            { QStringLiteral("Helligkeit"), Measuring, { 1, 1 } } };
    case 6595:
        return { { QStringLiteral("Sirene / Blitz"), Actuator, { 0, 1 } },
            { QStringLiteral("Sensoren"), Sensor, { 2, 4 } } };
    case 6651:
        return { { QStringLiteral("&Analogensoren"), Measuring, {} },
            { QStringLiteral("&Regendetektor"), Sensor, { 3, 3 } } };
    case 6999: {
        QList<HubButton> out;
        if (modID == 6051 || modID == 6110 || modID == 6210)
            out << HubButton { QStringLiteral("&Schaltsensoren"), Sensor, { 0, 1 } };
        else if (modID == 6061)
            out << HubButton { QStringLiteral("&Schaltsensoren"), Sensor, { 0, 11 } };
        ChannelRange actuators;
        if (modID == 6051)
            actuators = { 2, 3 };
        else if (modID == 6061)
            actuators = { 12, 18 };
        else if (modID == 6110 || modID == 6210)
            actuators = { 2, 2 };
        else if (modID == 6355)
            actuators = { 0, 0 };
        // The "Aktoren" button is added only when actuators.first is not negative. For module ids
        // that set no range above, the default ChannelRange therefore decides whether the button
        // appears.
        if (actuators.first >= 0)
            out << HubButton { QStringLiteral("&Aktoren"), Actuator, actuators };
        if (modID == 6355)
            out << HubButton { QStringLiteral("&Analogsensoren"), Measuring, { 1, 1 } };
        return out;
    }
    default:
        return {};
    }
}

} // namespace devrules
