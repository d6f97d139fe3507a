#pragma once
// Rules of the device dialogs that need no widgets: what a channel's time table offers and
// keeps, how a module's address moves to a new device, the heating settings of a channel, the
// shutter running times, the key table's size and headings, the channel ranges of the hubs.
// The dialogs in ui/hardware call these; the tests call them directly.

#include <QList>
#include <QString>
#include <QStringList>

struct TPSModul;
struct TPSObj;

namespace devrules {

/// Minimum rows of the time grid (one of them the heading).
constexpr int kTimeRows = 14;

/// What the value column of obj's time table offers: the states of its TypInfo (a lock's third
/// state left out; for ValCode 6 " schliessen" and " öffnen" first), the temperatures 6,0 to
/// 30,0 for ValCode 10000 and 10010, "Stufe 0" to "Stufe n" above 40000.
QStringList TimeValueChoices(const TPSObj &obj);

/// The time-table rows to store from grid rows (value, day, time, duration): rows whose value,
/// day and time are filled, the four cells joined by ";", in grid order.
QStringList TimeTableFromGrid(const QList<QStringList> &grid);
/// Grid rows of stored rows: four cells each.
QList<QStringList> GridFromTimeTable(const QStringList &rows);

/// A module moved to the device newAddress (its serial part): the module's AdrS and SerNo take
/// it, every channel keeps its own channel part (from its ":" on, at most 4 characters; its
/// 1-based position when it had none).
void ChangeModuleAddress(TPSModul &module, const QString &newAddress);

/// An address typed into one key row: when it holds ":" and its serial part differs from the
/// module's, the module and all channels take the new serial part (each keeping its channel
/// part) and true is returned; false when only the one row is concerned.
bool ApplySerialPart(TPSModul &module, const QString &typedAddress);

/// The module's FS20 house code taken from one channel's stored address (6 hex digits): every
/// channel that has an address gets the first 4 digits of it followed by its own digits 5 and
/// 6; channels without one stay without.
void ApplyHouseCode(TPSModul &module, const QString &storedAddress);

/// The heating settings of a channel (its device's ExtHdwInfo).
struct HeatingInfo
{
    QString heatingActor;
    int heatingProfile = 0;
    QString coolingActor;
    int coolingProfile = 0;
};
/// An unreadable or missing profile number reads as 0.
HeatingInfo ParseHeatingInfo(const QString &extHdwInfo);
QString FormatHeatingInfo(const HeatingInfo &info);

/// Shutter running times in seconds: total bottom to top, and from the top to each state from
/// the second on.
struct ShutterTimes
{
    int total = 20;
    QList<int> fromTop; // state 2, 3, ...
};
/// Whether a shutter of these states shows running times: more than 2 states counted from 2.
bool ShowsShutterTimes(const TPSObj &obj);
/// "1V:B" seconds (20 when unreadable); states without an entry get 5, 10, 15 ... in order.
ShutterTimes ParseShutterTimes(const QString &typInfo);
/// TypInfo with the entries "1V:B" and "nV:B" set to times.
QString ApplyShutterTimes(const QString &typInfo, const ShutterTimes &times);

/// Number of keys a push-button sensor of modID shows; channelCount for the ranges that show
/// every channel.
int KeyCount(quint32 modID, int channelCount);
/// Heading of the key column: "Schalter" for a SENSOR channel, "Kanal " for 6065, else "Taste".
QString KeyHeading(quint32 modID, const QString &valueType);
/// Text of a key row's first cell (1-based key): 6418 names row 18 "Display".
QString KeyRowText(quint32 modID, const QString &heading, int key);

/// The unit shown after "Werte in " for a channel's ValueType; empty when none.
QString UnitOfValueType(const QString &valueType);

/// A channel range of a hub button, 0-based and inclusive; -1/-1 for the whole module.
struct ChannelRange
{
    int first = -1;
    int last = -1;
    bool operator==(const ChannelRange &) const = default;
};

/// What a hub button opens.
enum class HubTarget { Sensor, Actuator, Measuring };
struct HubButton
{
    QString caption;
    HubTarget target = HubTarget::Sensor;
    ChannelRange range;
};
/// The buttons of the hub dialog editPgm shows for modID; empty for no hub.
QList<HubButton> HubButtons(int editPgm, quint32 modID);

/// The FS20 key assignment stored in the module's ZInfo: 0 auto, 1 key pairs, 2 single keys.
enum class KeyAssignment { Auto = 0, Pairs = 1, Single = 2 };

} // namespace devrules
