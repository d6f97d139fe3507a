#include "core/model/project.h"

#include "core/model/fields.h"
#include "core/model/prompter.h"
#include "core/model/state_strings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString TEinstData::projectDir() const
{
    QString dir = SysLibDAT.trimmed();
    if (dir.isEmpty() || dir == QLatin1String("\\"))
        return QDir(ProgramDir).filePath(QStringLiteral("SPG"));
    return dir;
}

QString TEinstData::pictureDir() const
{
    QString dir = SysLibBMP.trimmed();
    if (dir.isEmpty() || dir == QLatin1String("\\"))
        return QDir(ProgramDir).filePath(QStringLiteral("BMP"));
    return dir;
}

Project::Project(QObject *parent)
    : QObject(parent)
    , m_ownPrompter(std::make_unique<ScriptedPrompter>())
    , m_prompter(m_ownPrompter.get())
{
    DayNameList = ::DayNameList();
}

Project::~Project()
{
    DisposeAll();
}

void Project::setPrompter(Prompter *prompter)
{
    m_prompter = prompter ? prompter : m_ownPrompter.get();
}

TPSObj *Project::CreateObject(const QString &name, bool withOrdNo, bool warn)
{
    auto obj = std::make_unique<TPSObj>();
    TPSObj *raw = ObjList.appendUnique(name, obj);
    if (!raw) {
        if (warn)
            prompter().warning(
                QStringLiteral("Es gibt schon ein Objekt mit diesem Namen: ") + name);
        return nullptr;
    }
    raw->ObjNam = name;
    raw->ObjNam.replace(QLatin1Char(' '), QLatin1Char('_'));
    raw->ObjDescr = name;
    raw->ObjArt = QLatin1Char('U');
    if (withOrdNo)
        raw->OrdNo = NextOrdNo();
    return raw;
}

qint32 Project::NextOrdNo() const
{
    qint32 highest = 0;
    for (const auto &e : ObjList)
        highest = std::max(highest, e.rec->OrdNo);
    return highest + 1;
}

void Project::RekeyLists()
{
    for (qsizetype i = 0; i < ObjList.count(); ++i)
        ObjList.setKey(i, ObjList.at(i)->ObjNam);
    for (qsizetype i = 0; i < DevList.count(); ++i)
        DevList.setKey(i, DevList.at(i)->DevNam);
    for (qsizetype i = 0; i < ModulList.count(); ++i)
        ModulList.setKey(i, ModulList.at(i)->Name);
}

static bool isWordDelimiter(QChar c)
{
    const ushort u = c.unicode();
    return u <= 47 || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || (u >= 123 && u <= 126);
}

QString Project::renameInLine(const QString &line, const QString &oldName, const QString &newName)
{
    if (oldName.isEmpty())
        return line;
    QString result = line;
    qsizetype from = 0;
    while (from <= result.size()) {
        // Case-insensitive per character, so that no case mapping shifts positions.
        const qsizetype pos = result.indexOf(oldName, from, Qt::CaseInsensitive);
        if (pos < 0)
            break;
        const qsizetype end = pos + oldName.size();
        const bool before = pos == 0 || isWordDelimiter(result[pos - 1]);
        const bool after = end >= result.size() || isWordDelimiter(result[end]);
        if (before && after) {
            result.replace(pos, oldName.size(), newName);
            from = pos + newName.size();
        } else {
            from = pos + 1;
        }
    }
    while (!result.isEmpty() && result.back() == QLatin1Char(' '))
        result.chop(1);
    return result;
}

// Replaces field fieldNo of row by newName when it equals oldName ignoring case.
static QString replaceField(
    const QString &row, int fieldNo, const QString &oldName, const QString &newName)
{
    qsizetype start = 0;
    qsizetype length = 0;
    if (!fields::locate(row, fieldNo, start, length)
        || QStringView(row).mid(start, length).compare(oldName, Qt::CaseInsensitive) != 0)
        return row;
    QString out = row;
    out.replace(start, length, newName);
    return out;
}

void Project::RenameInReferences(const QString &oldName, const QString &newName)
{
    for (const auto &e : ObjList)
        for (QString &line : e.rec->AnwList)
            line = renameInLine(line, oldName, newName);
    for (QString &row : AnwSimList)
        row = replaceField(row, 4, oldName, newName);
    for (QString &row : MakroTimeList)
        row = replaceField(row, 3, oldName, newName);
}

void Project::deleteObject(TPSObj *obj)
{
    takeObject(obj);
}

void Project::deleteDevice(TDevice *dev)
{
    takeDevice(dev);
}

std::unique_ptr<TPSObj> Project::takeObject(TPSObj *obj, RecordLinks *links)
{
    const qsizetype idx = ObjList.indexOfRecord(obj);
    if (idx < 0)
        return nullptr;
    RecordLinks found;
    for (const auto &e : ObjList)
        if (e.rec->MainP == obj) {
            e.rec->MainP = nullptr;
            found.objects.append(e.rec.get());
        }
    for (const auto &e : DevList)
        if (e.rec->ObjP == obj) {
            e.rec->ObjP = nullptr;
            found.devices.append(e.rec.get());
        }
    if (AnwSimSwitch == obj) {
        AnwSimSwitch = nullptr;
        found.presenceSwitch = true;
    }
    if (links)
        *links = found;
    return ObjList.take(idx);
}

void Project::restoreObject(
    qsizetype index, const QString &key, std::unique_ptr<TPSObj> obj, const RecordLinks &links)
{
    TPSObj *raw = ObjList.insert(index, key, std::move(obj));
    for (TPSObj *o : links.objects)
        o->MainP = raw;
    for (TDevice *d : links.devices)
        d->ObjP = raw;
    if (links.presenceSwitch)
        AnwSimSwitch = raw;
}

std::unique_ptr<TDevice> Project::takeDevice(TDevice *dev, RecordLinks *links)
{
    const qsizetype idx = DevList.indexOfRecord(dev);
    if (idx < 0)
        return nullptr;
    RecordLinks found;
    for (const auto &e : ObjList)
        if (e.rec->DeviceP == dev) {
            e.rec->DeviceP = nullptr;
            found.objects.append(e.rec.get());
        }
    if (TPSModul *mod = dev->ModulP) {
        found.module = mod;
        for (qsizetype i = 0; i < mod->DeviceList.size(); ++i)
            if (mod->DeviceList[i] == dev)
                found.positions.append(i);
        mod->DeviceList.removeAll(dev);
    }
    if (links)
        *links = found;
    return DevList.take(idx);
}

void Project::restoreDevice(
    qsizetype index, const QString &key, std::unique_ptr<TDevice> dev, const RecordLinks &links)
{
    TDevice *raw = DevList.insert(index, key, std::move(dev));
    for (TPSObj *o : links.objects)
        o->DeviceP = raw;
    if (links.module)
        for (qsizetype pos : links.positions)
            links.module->DeviceList.insert(pos, raw);
}

std::unique_ptr<TPSModul> Project::takeModule(TPSModul *mod, RecordLinks *links)
{
    const qsizetype idx = ModulList.indexOfRecord(mod);
    if (idx < 0)
        return nullptr;
    // Channels of other modules never point here, but a hand-made file may have done so.
    RecordLinks found;
    for (const auto &e : DevList)
        if (e.rec->ModulP == mod) {
            e.rec->ModulP = nullptr;
            found.devices.append(e.rec.get());
        }
    if (links)
        *links = found;
    return ModulList.take(idx);
}

void Project::restoreModule(
    qsizetype index, const QString &key, std::unique_ptr<TPSModul> mod, const RecordLinks &links)
{
    TPSModul *raw = ModulList.insert(index, key, std::move(mod));
    for (TDevice *d : links.devices)
        d->ModulP = raw;
}

void Project::DeleteModule(const QString &name)
{
    const qsizetype idx = ModulList.indexOf(name);
    if (idx < 0)
        return;
    TPSModul *mod = ModulList.at(idx);
    const QList<TDevice *> channels = mod->DeviceList;
    for (TDevice *dev : channels) {
        if (TPSObj *obj = dev->ObjP) {
            const QString objName = obj->ObjNam;
            MakroTimeList.removeIf(
                [&](const QString &row) { return fields::field(row, 3) == objName; });
            deleteObject(obj);
        }
        deleteDevice(dev);
    }
    takeModule(mod);
}

void Project::ClearProject()
{
    PicDefList.clear();
    // Every module, channel and object goes, so there is no pointer left to clear one by
    // one; deleting module by module would cost quadratic time on large projects.
    AnwSimSwitch = nullptr;
    ModulList.clear();
    DevList.clear();
    ObjList.clear();
    AnwSimList.clear();
    MakroTimeList.clear();
    GroupList.clear();
    ViewList.clear();
    // Users, security passwords and the project's macro and switch names belong to the
    // project file they came from; keeping them would mix two projects.
    UserList.clear();
    EinstData.ProjectPassword.clear();
    EinstData.ProjectPasswordFlag = false;
    AppUserPassword.clear();
    HeatProfiles.clear();
    Security = TSecurityData();
    const bool sysLog = ProjectData.SysLog;
    const qint32 historyLevel = ProjectData.HistoryLevel;
    ProjectData = TProjectData();
    ProjectData.SysLog = sysLog; // workstation settings, not project values
    ProjectData.HistoryLevel = historyLevel;
    FileName.clear();
    DebugList.clear();
}

void Project::EnsureClockObject()
{
    TPSObj *obj = CreateObject(QStringLiteral("Uhr"), true, false);
    if (!obj)
        return;
    obj->ObjTyp = QStringLiteral("Zeichen");
    obj->ObjArt = QLatin1Char('S');
    obj->HdwKind = 0;
    obj->ExecTime = 32;
    obj->InternObj = 130;
    obj->AnwList.append(QStringLiteral("-Uhr:=UHRZEIT"));
}

void Project::RenameObject(TPSObj &obj, const QString &newKey)
{
    const QString oldName = obj.ObjNam;
    QString newName = newKey;
    newName.replace(QLatin1Char(' '), QLatin1Char('_'));
    const qsizetype at = ObjList.indexOfRecord(&obj);
    if (at >= 0)
        ObjList.setKey(at, newKey);
    // A description nobody wrote is the name, so it follows the name.
    if (obj.ObjDescr == oldName)
        obj.ObjDescr = newName;
    obj.ObjNam = newName;
    // The channel list is keyed by the channel's name; the file stores that key.
    if (TDevice *channel = obj.DeviceP) {
        channel->DevNam = newName;
        const qsizetype row = DevList.indexOfRecord(channel);
        if (row >= 0)
            DevList.setKey(row, newName);
    }
    RenameInReferences(oldName, newName);
}

void Project::RenameModule(TPSModul &module, const QString &name)
{
    module.Name = name;
    const qsizetype at = ModulList.indexOfRecord(&module);
    if (at >= 0)
        ModulList.setKey(at, name);
}

void Project::EnsurePresenceSwitch()
{
    TPSObj *obj = ObjList.find(QStringLiteral("Anwesenheitssimulation"));
    if (!obj) {
        obj = CreateObject(QStringLiteral("Anwesenheitssimulation"), true, false);
        if (!obj)
            return;
        MakePresenceSwitch(*obj);
    }
    AnwSimSwitch = obj;
}

void Project::MakePresenceSwitch(TPSObj &obj) const
{
    obj.ObjTyp = QStringLiteral("Schalter");
    obj.TypInfo = TypInfoOf(*this, obj.ObjTyp);
    obj.ObjArt = QLatin1Char('U');
    obj.HdwKind = 1;
    obj.InternObj = 1;
}

void Project::DisposeAll()
{
    AnwSimSwitch = nullptr;
    ModulList.clear();
    DevList.clear();
    ObjList.clear();
    PicDefList.clear();
    TypDefList.clear();
    TypDefBList.clear();
    KindList.clear();
    UserList.clear();
    ViewList.clear();
    FHZInterfList.clear();
}

void Project::bindDevicesByOrdNo()
{
    // Same outcome as pairing every object with every channel of equal OrdNo in list
    // order (the later pair wins on both sides), without the quadratic cost.
    QHash<qint32, TPSObj *> lastObj;
    for (const auto &e : ObjList)
        lastObj.insert(e.rec->OrdNo, e.rec.get());
    QHash<qint32, TDevice *> lastDev;
    for (const auto &e : DevList)
        lastDev.insert(e.rec->OrdNo, e.rec.get());
    for (const auto &e : ObjList) {
        TPSObj *obj = e.rec.get();
        if (TDevice *dev = lastDev.value(obj->OrdNo, nullptr))
            obj->DeviceP = dev;
    }
    for (const auto &e : DevList) {
        TDevice *dev = e.rec.get();
        if (TPSObj *obj = lastObj.value(dev->OrdNo, nullptr)) {
            dev->ObjP = obj;
            dev->HdwTyp = quint8(obj->HdwTyp & 0xFF);
        }
    }
}

void Project::resolveMainObjects()
{
    for (const auto &e : ObjList) {
        TPSObj *obj = e.rec.get();
        if (!obj->MainObjStr.isEmpty()) {
            TPSObj *main = ObjList.find(obj->MainObjStr);
            obj->MainP = main != obj ? main : nullptr;
        }
    }
}

QString Project::displayName() const
{
    const QString base = QFileInfo(FileName).fileName();
    const qsizetype dot = base.indexOf(QLatin1Char('.'));
    return dot < 0 ? base : base.left(dot);
}
