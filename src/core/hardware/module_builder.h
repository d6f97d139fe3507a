#pragma once
// Putting catalogue modules into a project: names, the module record, its channels with their
// objects and devices, filled from the device definition file of the module's system. Every
// function works on the live project and tells its messages through the prompter; callers
// that need undo wrap the work in a RecordedEdit.

#include <QString>

class ModuleCatalogue;
class Project;
class Prompter;
struct TDevice;
struct TModuleRec;
struct TPSModul;
struct TPSObj;

/// The device definition row fetched last, so that channels of one type read it once.
struct DeviceRowCache
{
    quint32 devId = 0;
    bool valid = false;
    QString row;
};

/// A new module takes its type's code, designation, system, channel count, identifier and
/// picture; mode and address kind 1, no synchronisation.
void FillModuleFromType(TPSModul &module, const TModuleRec &type);

/// True for the module ranges whose channels are built on creation.
bool GetsChannels(quint32 modID);

/// Blanks, ":" and "-" become "_"; a name taken in DevList or ObjList gets "002", "003" ...
QString MakeUniqueChannelName(const Project &project, const QString &proposed);

/// The name offered for a new module of type: ModulName, else ModulName1 .. ModulName999.
/// Empty with error set ("Objekt kann nicht angelegt werden, zu viele Bezeichner ...") when all
/// are taken.
QString ProposeModuleName(const Project &project, const TModuleRec &type, QString *error);

/// Creates a module named name of the catalogue type typ, appends it to ModulList and, for the
/// ranges that get channels, builds them. A type missing from the catalogue gives "Type not
/// found: <typ>" and a module with its name only. Returns the module (null only when name is
/// empty or taken).
TPSModul *AddModuleOfType(Project &project, const ModuleCatalogue &catalogue, const QString &typ,
    const QString &name, Prompter &prompter);

/// Builds the channels of a new module of type; stops at the first error, keeping what was
/// built. False when it stopped on an error.
bool BuildChannels(Project &project, TPSModul &module, const TModuleRec &type,
    DeviceRowCache &cache, Prompter &prompter);

/// I/O module channel switched to sensor (true) or actuator: re-applies the "<I>"/"<O>"
/// variant of the channel's definition record. False with "Error reading device data: ..."
/// told when the record has no such variant; nothing changes then.
bool SwitchIoChannel(Project &project, TDevice &channel, bool sensor, Prompter &prompter);

/// Multi-I/O channel given the kind letter kind ("O", "I", "F", "V"): HdwDetail takes it and
/// the finer entry of the channel's variant is applied as the import applies it. False with
/// the message told when the record has no such entry; nothing changes then.
bool SwitchMultiIoKind(Project &project, TDevice &channel, QChar kind, Prompter &prompter);

// The pieces building, importing and switching share.

/// Where a channel record is applied: the three differ in a few rules (empty art, the
/// sensor's ExecEvent, the last field).
enum class ChannelFill {
    Build, // a module created by hand
    Import, // a channel record of the device import
    Switch, // an I/O channel switched between sensor and actuator
};

/// The device definition row for devId from the file of system sysId ("DEV<sysId>.VLM"
/// beside the program); the cached row when it is the same identifier. Empty when there
/// is none (problems reading the file are told).
QString CachedDeviceRow(
    const Project &project, int sysId, quint32 devId, DeviceRowCache &cache, Prompter &prompter);

/// The record of the variant key ("<3>", "<I>", "<0#2>") of a definition row: its first
/// field, ";x;" and the variant's fields with "," turned into ";". A variant of selectable
/// kinds ("X{OI}{<O>&...}{<I>&...}") gives the entry of kind, or of its first kind when
/// kind is null; poss and detail then take the kinds offered and the one chosen. Empty
/// when the row has no such variant or entry.
QString VariantRecord(const QString &row, const QString &key, QChar kind = QChar(),
    QString *poss = nullptr, QChar *detail = nullptr);

/// Applies the ";"-separated fields 3 to 16 of record to channel and its object (fields 3
/// to 15 for Switch). False with the message told when the record cannot serve (the import
/// needs field 6); nothing changes then.
bool ApplyChannelFields(Project &project, TDevice &channel, const QString &record, ChannelFill fill,
    Prompter &prompter);

/// The system variables and extra settings that depend on DevCode, ValueType and the
/// module type (display questions included). Build and Import differ as the import needs.
void ApplySpecialCases(Project &project, TDevice &channel, ChannelFill fill, Prompter &prompter);
