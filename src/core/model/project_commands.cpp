#include "core/model/project_commands.h"

#include "core/model/fields.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/snapshot_command.h"

#include <QHash>
#include <QUndoCommand>

#include <functional>

namespace {

const QString kExists = QStringLiteral("Es gibt schon ein Objekt mit diesem Namen: ");

QString objectName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char(' '), QLatin1Char('_'));
    return n;
}

// The name is free for obj (null: for a new object); warns when it is not.
bool nameIsFree(const Project &p, const QString &name, const TPSObj *obj)
{
    if (name.trimmed().isEmpty())
        return false;
    const TPSObj *holder = p.ObjList.find(name);
    if (holder && holder != obj) {
        p.prompter().warning(kExists + name);
        return false;
    }
    return true;
}

class DocCommand : public QUndoCommand
{
public:
    DocCommand(ProjectDocument &doc, const QString &text)
        : m_doc(doc)
    {
        setText(text);
    }

protected:
    Project &project() { return DocumentAccess::writable(m_doc); }

    void objectChanged(const TPSObj *obj)
    {
        const qsizetype i = project().ObjList.indexOfRecord(obj);
        if (i >= 0)
            m_doc.announceRecordChanged(ProjectList::Objects, i);
    }
    void deviceChanged(const TDevice *dev)
    {
        const qsizetype i = project().DevList.indexOfRecord(dev);
        if (i >= 0)
            m_doc.announceRecordChanged(ProjectList::Devices, i);
    }
    void moduleChanged(const TPSModul *mod)
    {
        const qsizetype i = project().ModulList.indexOfRecord(mod);
        if (i >= 0)
            m_doc.announceRecordChanged(ProjectList::Modules, i);
    }
    void linksChanged(const RecordLinks &links)
    {
        for (const TPSObj *o : links.objects)
            objectChanged(o);
        for (const TDevice *dev : links.devices)
            deviceChanged(dev);
        if (links.module)
            moduleChanged(links.module);
    }

    // A removed record with what it takes to put it back at its place.
    template <typename T> struct Removed
    {
        qsizetype index = -1;
        QString key;
        std::unique_ptr<T> rec;
        RecordLinks links;
    };

    Removed<TPSObj> takeObject(TPSObj *obj)
    {
        Removed<TPSObj> r;
        r.index = project().ObjList.indexOfRecord(obj);
        r.key = project().ObjList.keyAt(r.index);
        m_doc.beginRemoveRecords(ProjectList::Objects, r.index, r.index);
        r.rec = project().takeObject(obj, &r.links);
        m_doc.endRemoveRecords(ProjectList::Objects, r.index, r.index);
        linksChanged(r.links);
        return r;
    }
    void restoreObject(Removed<TPSObj> &r)
    {
        m_doc.beginAddRecords(ProjectList::Objects, r.index, r.index);
        project().restoreObject(r.index, r.key, std::move(r.rec), r.links);
        m_doc.endAddRecords(ProjectList::Objects, r.index, r.index);
        linksChanged(r.links);
    }
    Removed<TDevice> takeDevice(TDevice *dev)
    {
        Removed<TDevice> r;
        r.index = project().DevList.indexOfRecord(dev);
        r.key = project().DevList.keyAt(r.index);
        m_doc.beginRemoveRecords(ProjectList::Devices, r.index, r.index);
        r.rec = project().takeDevice(dev, &r.links);
        m_doc.endRemoveRecords(ProjectList::Devices, r.index, r.index);
        linksChanged(r.links);
        return r;
    }
    void restoreDevice(Removed<TDevice> &r)
    {
        m_doc.beginAddRecords(ProjectList::Devices, r.index, r.index);
        project().restoreDevice(r.index, r.key, std::move(r.rec), r.links);
        m_doc.endAddRecords(ProjectList::Devices, r.index, r.index);
        linksChanged(r.links);
    }
    Removed<TPSModul> takeModule(TPSModul *mod)
    {
        Removed<TPSModul> r;
        r.index = project().ModulList.indexOfRecord(mod);
        r.key = project().ModulList.keyAt(r.index);
        m_doc.beginRemoveRecords(ProjectList::Modules, r.index, r.index);
        r.rec = project().takeModule(mod, &r.links);
        m_doc.endRemoveRecords(ProjectList::Modules, r.index, r.index);
        linksChanged(r.links);
        return r;
    }
    void restoreModule(Removed<TPSModul> &r)
    {
        m_doc.beginAddRecords(ProjectList::Modules, r.index, r.index);
        project().restoreModule(r.index, r.key, std::move(r.rec), r.links);
        m_doc.endAddRecords(ProjectList::Modules, r.index, r.index);
        linksChanged(r.links);
    }

    void setStringList(ProjectList list, QStringList &target, const QStringList &value)
    {
        if (target == value)
            return;
        m_doc.beginResetList(list);
        target = value;
        m_doc.endResetList(list);
    }

    ProjectDocument &m_doc;
};

// Adds a record made once and kept across undo, so that pointers to it stay valid.
class AddObjectCommand : public DocCommand
{
public:
    AddObjectCommand(
        ProjectDocument &doc, const QString &text, std::function<TPSObj *(Project &)> make)
        : DocCommand(doc, text)
        , m_make(std::move(make))
    {
    }
    void redo() override
    {
        const qsizetype i = project().ObjList.count();
        m_doc.beginAddRecords(ProjectList::Objects, i, i);
        if (m_removed.rec)
            project().restoreObject(i, m_removed.key, std::move(m_removed.rec), m_removed.links);
        else
            m_obj = m_make(project());
        m_doc.endAddRecords(ProjectList::Objects, i, i);
    }
    void undo() override { m_removed = takeObject(m_obj); }
    TPSObj *object() const { return m_obj; }

private:
    std::function<TPSObj *(Project &)> m_make;
    TPSObj *m_obj = nullptr;
    Removed<TPSObj> m_removed;
};

class DeleteObjectCommand : public DocCommand
{
public:
    DeleteObjectCommand(ProjectDocument &doc, TPSObj *obj)
        : DocCommand(doc, QStringLiteral("Objekt löschen"))
        , m_obj(obj)
    {
    }
    // The macro-time rows that start the object go with it: a row naming a missing macro
    // would fail every compile.
    void redo() override
    {
        Project &p = project();
        m_macroTimes = p.MakroTimeList;
        QStringList rows = p.MakroTimeList;
        const QString name = m_obj->ObjNam;
        rows.removeIf([&](const QString &row) { return fields::field(row, 3) == name; });
        setStringList(ProjectList::MacroTimes, p.MakroTimeList, rows);
        m_removed = takeObject(m_obj);
    }
    void undo() override
    {
        restoreObject(m_removed);
        setStringList(ProjectList::MacroTimes, project().MakroTimeList, m_macroTimes);
    }

private:
    TPSObj *m_obj;
    Removed<TPSObj> m_removed;
    QStringList m_macroTimes;
};

class RenameObjectCommand : public DocCommand
{
public:
    RenameObjectCommand(ProjectDocument &doc, TPSObj *obj, const QString &newName)
        : DocCommand(doc, QStringLiteral("Objekt umbenennen"))
        , m_obj(obj)
        , m_newKey(newName)
    {
    }
    void redo() override
    {
        Project &p = project();
        const qsizetype i = p.ObjList.indexOfRecord(m_obj);
        m_oldKey = p.ObjList.keyAt(i);
        m_oldName = m_obj->ObjNam;
        m_oldDescr = m_obj->ObjDescr;
        m_oldPresence = p.AnwSimList;
        m_oldMacroTimes = p.MakroTimeList;
        m_oldPrograms.clear();
        for (const auto &e : p.ObjList)
            m_oldPrograms.append({ e.rec.get(), e.rec->AnwList });

        TDevice *channel = m_obj->DeviceP;
        const qsizetype channelRow = channel ? p.DevList.indexOfRecord(channel) : -1;
        const QString channelKey = channelRow >= 0 ? p.DevList.keyAt(channelRow) : QString();
        m_oldChannelName = channel ? channel->DevNam : QString();
        p.RenameObject(*m_obj, m_newKey);
        if (channelRow >= 0)
            m_doc.announceRecordRenamed(ProjectList::Devices, channelRow, channelKey);
        // Only what changed is kept and announced: a rename touches few programs.
        QList<Program> changed;
        for (const Program &prog : std::as_const(m_oldPrograms))
            if (prog.obj->AnwList != prog.lines)
                changed.append(prog);
        m_oldPrograms = changed;
        announce(i, m_oldKey);
    }
    void undo() override
    {
        Project &p = project();
        const qsizetype i = p.ObjList.indexOfRecord(m_obj);
        const QString renamedKey = p.ObjList.keyAt(i);
        p.ObjList.setKey(i, m_oldKey);
        m_obj->ObjNam = m_oldName;
        m_obj->ObjDescr = m_oldDescr;
        if (TDevice *channel = m_obj->DeviceP)
            setChannelName(p, channel, m_oldChannelName);
        for (const Program &prog : std::as_const(m_oldPrograms))
            prog.obj->AnwList = prog.lines;
        setRows(p.AnwSimList, m_oldPresence, ProjectList::PresenceSimulation);
        setRows(p.MakroTimeList, m_oldMacroTimes, ProjectList::MacroTimes);
        announce(i, renamedKey);
    }

private:
    struct Program
    {
        TPSObj *obj;
        QStringList lines;
    };

    // The channel list is keyed by the channel's name; the file stores that key.
    void setChannelName(Project &p, TDevice *channel, const QString &name)
    {
        channel->DevNam = name;
        const qsizetype row = p.DevList.indexOfRecord(channel);
        if (row >= 0) {
            const QString before = p.DevList.keyAt(row);
            p.DevList.setKey(row, name);
            m_doc.announceRecordRenamed(ProjectList::Devices, row, before);
        }
    }

    void setRows(QStringList &rows, const QStringList &value, ProjectList list)
    {
        for (qsizetype r = 0; r < rows.size() && r < value.size(); ++r)
            if (rows[r] != value[r]) {
                rows[r] = value[r];
                m_doc.announceRecordChanged(list, r);
            }
    }

    void announce(qsizetype index, const QString &previousKey)
    {
        m_doc.announceRecordRenamed(ProjectList::Objects, index, previousKey);
        for (const Program &prog : std::as_const(m_oldPrograms))
            if (prog.obj != m_obj)
                objectChanged(prog.obj);
        const Project &p = project();
        // Renaming changes fields in place, never the number of rows.
        for (qsizetype r = 0; r < p.AnwSimList.size(); ++r)
            if (p.AnwSimList[r] != m_oldPresence.value(r))
                m_doc.announceRecordChanged(ProjectList::PresenceSimulation, r);
        for (qsizetype r = 0; r < p.MakroTimeList.size(); ++r)
            if (p.MakroTimeList[r] != m_oldMacroTimes.value(r))
                m_doc.announceRecordChanged(ProjectList::MacroTimes, r);
    }

    TPSObj *m_obj;
    QString m_newKey;
    QString m_oldKey;
    QString m_oldName;
    QString m_oldDescr;
    QString m_oldChannelName;
    QStringList m_oldPresence;
    QStringList m_oldMacroTimes;
    QList<Program> m_oldPrograms;
};

class AddModuleCommand : public DocCommand
{
public:
    AddModuleCommand(ProjectDocument &doc, std::unique_ptr<TPSModul> module,
        std::vector<std::unique_ptr<TDevice>> channels)
        : DocCommand(doc, QStringLiteral("Modul hinzufügen"))
        , m_mod(module.get())
    {
        m_module.key = module->Name;
        m_module.rec = std::move(module);
        m_mod->DeviceList.clear();
        for (auto &c : channels) {
            c->ModulP = m_mod;
            m_mod->DeviceList.append(c.get());
            Removed<TDevice> r;
            r.key = c->DevNam;
            r.rec = std::move(c);
            m_channels.push_back(std::move(r));
        }
    }
    void redo() override
    {
        Project &p = project();
        m_module.index = p.ModulList.count();
        restoreModule(m_module);
        for (Removed<TDevice> &c : m_channels) {
            c.index = p.DevList.count();
            restoreDevice(c);
        }
    }
    void undo() override
    {
        // Straight out of DevList: the module keeps its channel list for the next redo.
        Project &p = project();
        for (qsizetype k = qsizetype(m_channels.size()) - 1; k >= 0; --k) {
            Removed<TDevice> &c = m_channels[size_t(k)];
            const qsizetype i = p.DevList.indexOfRecord(m_mod->DeviceList.at(k));
            c.key = p.DevList.keyAt(i);
            m_doc.beginRemoveRecords(ProjectList::Devices, i, i);
            c.rec = p.DevList.take(i);
            m_doc.endRemoveRecords(ProjectList::Devices, i, i);
        }
        m_module = takeModule(m_mod);
    }
    TPSModul *module() const { return m_mod; }

private:
    TPSModul *m_mod;
    Removed<TPSModul> m_module;
    std::vector<Removed<TDevice>> m_channels;
};

class DeleteModuleCommand : public DocCommand
{
public:
    DeleteModuleCommand(ProjectDocument &doc, TPSModul *mod)
        : DocCommand(doc, QStringLiteral("Modul löschen"))
        , m_mod(mod)
    {
    }
    void redo() override
    {
        Project &p = project();
        m_macroTimes = p.MakroTimeList;
        QStringList rows = p.MakroTimeList;
        const QList<TDevice *> channels = m_mod->DeviceList;
        for (TDevice *dev : channels) {
            if (TPSObj *obj = dev->ObjP) {
                const QString name = obj->ObjNam;
                rows.removeIf([&](const QString &row) { return fields::field(row, 3) == name; });
                m_objects.push_back(takeObject(obj));
            } else {
                m_objects.emplace_back();
            }
            m_channels.push_back(takeDevice(dev));
        }
        setStringList(ProjectList::MacroTimes, p.MakroTimeList, rows);
        m_module = takeModule(m_mod);
    }
    void undo() override
    {
        restoreModule(m_module);
        // Backwards, so that every record returns to the index it was taken from.
        while (!m_channels.empty()) {
            restoreDevice(m_channels.back());
            m_channels.pop_back();
            if (m_objects.back().rec)
                restoreObject(m_objects.back());
            m_objects.pop_back();
        }
        setStringList(ProjectList::MacroTimes, project().MakroTimeList, m_macroTimes);
    }

private:
    TPSModul *m_mod;
    Removed<TPSModul> m_module;
    std::vector<Removed<TDevice>> m_channels;
    std::vector<Removed<TPSObj>> m_objects; // one per channel, empty for an unbound one
    QStringList m_macroTimes;
};

// Records changed in place: the states before and after are whole copies, so undo and redo
// are exact whatever the change touched.
class RecordsCommand : public DocCommand
{
public:
    RecordsCommand(ProjectDocument &doc, const QString &text)
        : DocCommand(doc, text)
    {
    }
    void remember(TPSObj *obj)
    {
        if (obj && !m_objects.contains(obj))
            m_objects.insert(obj, { *obj, *obj });
    }
    void remember(TDevice *dev)
    {
        if (dev && !m_devices.contains(dev))
            m_devices.insert(dev, { *dev, *dev });
    }
    /// The state redo sets, edited by the caller before the first push.
    TPSObj &after(TPSObj *obj) { return m_objects[obj].second; }
    TDevice &after(TDevice *dev) { return m_devices[dev].second; }
    void setNewKey(TPSObj *obj, const QString &key) { m_newKey = { obj, key }; }

    void redo() override { apply(false); }
    void undo() override { apply(true); }

private:
    void apply(bool back)
    {
        for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
            *it.key() = back ? it->first : it->second;
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it)
            *it.key() = back ? it->first : it->second;
        if (m_newKey.first) {
            Project &p = project();
            const qsizetype i = p.ObjList.indexOfRecord(m_newKey.first);
            const QString previous = p.ObjList.keyAt(i);
            if (!back)
                m_oldKey = previous;
            p.ObjList.setKey(i, back ? m_oldKey : m_newKey.second);
            m_doc.announceRecordRenamed(ProjectList::Objects, i, previous);
        }
        for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
            if (it.key() != m_newKey.first)
                objectChanged(it.key());
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it)
            deviceChanged(it.key());
    }

    QHash<TPSObj *, std::pair<TPSObj, TPSObj>> m_objects;
    QHash<TDevice *, std::pair<TDevice, TDevice>> m_devices;
    std::pair<TPSObj *, QString> m_newKey { nullptr, QString() };
    QString m_oldKey;
};

// Appends new records and replaces existing ones together. The added records are made once
// and kept across undo, so pointers to them stay valid.
class AddAndChangeCommand : public DocCommand
{
public:
    AddAndChangeCommand(ProjectDocument &doc, const QString &text,
        std::vector<projectcmd::ObjectCopy> added,
        const QList<std::pair<TPSObj *, TPSObj>> &changed, const QStringList &macroTimes)
        : DocCommand(doc, text)
        , m_macroTimesBefore(doc.project().MakroTimeList)
        , m_macroTimesAfter(doc.project().MakroTimeList + macroTimes)
    {
        for (auto &a : added) {
            m_objects.append(a.record.get());
            Removed<TPSObj> r;
            r.key = a.key;
            r.rec = std::move(a.record);
            m_added.push_back(std::move(r));
        }
        for (const auto &[obj, record] : changed) {
            TPSObj after = record;
            after.DeviceP = obj->DeviceP;
            m_changed.append({ obj, { *obj, after } });
        }
    }
    void redo() override
    {
        for (Removed<TPSObj> &r : m_added) {
            r.index = project().ObjList.count();
            restoreObject(r);
        }
        for (const auto &[obj, states] : std::as_const(m_changed)) {
            *obj = states.second;
            objectChanged(obj);
        }
        setStringList(ProjectList::MacroTimes, project().MakroTimeList, m_macroTimesAfter);
    }
    void undo() override
    {
        setStringList(ProjectList::MacroTimes, project().MakroTimeList, m_macroTimesBefore);
        for (const auto &[obj, states] : std::as_const(m_changed)) {
            *obj = states.first;
            objectChanged(obj);
        }
        for (qsizetype i = m_objects.size() - 1; i >= 0; --i)
            m_added[size_t(i)] = takeObject(m_objects.at(i));
    }
    const QList<TPSObj *> &objects() const { return m_objects; }

private:
    QList<TPSObj *> m_objects;
    std::vector<Removed<TPSObj>> m_added;
    QList<std::pair<TPSObj *, std::pair<TPSObj, TPSObj>>> m_changed;
    QStringList m_macroTimesBefore;
    QStringList m_macroTimesAfter;
};

class ProjectDataCommand : public DocCommand
{
public:
    ProjectDataCommand(ProjectDocument &doc, const QString &text, const TProjectData &data)
        : DocCommand(doc, text)
        , m_before(doc.project().ProjectData)
        , m_after(data)
    {
    }
    void redo() override { project().ProjectData = m_after; }
    void undo() override { project().ProjectData = m_before; }

private:
    TProjectData m_before;
    TProjectData m_after;
};

bool sameProjectData(const TProjectData &a, const TProjectData &b)
{
    return a.AnzSA == b.AnzSA && a.AnzSU == b.AnzSU && a.SysLog == b.SysLog
        && a.DebugOn == b.DebugOn && a.HistoryLevel == b.HistoryLevel
        && a.SabotageMacro == b.SabotageMacro && a.LowBatMacro == b.LowBatMacro
        && a.ComErrMacro == b.ComErrMacro && a.GeneralErrMacro == b.GeneralErrMacro
        && a.HistoryLevelObj == b.HistoryLevelObj && a.SysLogSwitch == b.SysLogSwitch
        && a.MainSwitchHeating == b.MainSwitchHeating && a.MainSwitchCooling == b.MainSwitchCooling;
}

} // namespace

namespace projectcmd {

TPSObj *createObject(ProjectDocument &doc, const QString &name)
{
    if (!nameIsFree(doc.project(), name, nullptr))
        return nullptr;
    auto *cmd = new AddObjectCommand(doc, QStringLiteral("Objekt anlegen"),
        [name](Project &p) { return p.CreateObject(name, true, false); });
    doc.push(cmd);
    return cmd->object();
}

bool renameObject(ProjectDocument &doc, TPSObj *obj, const QString &newName)
{
    if (!obj || !nameIsFree(doc.project(), newName, obj))
        return false;
    if (const TDevice *channel = obj->DeviceP) {
        // Two channels under one name would be merged into one when the file is read again.
        const TDevice *holder = doc.project().DevList.find(objectName(newName));
        if (holder && holder != channel) {
            doc.project().prompter().warning(
                QStringLiteral("Es gibt schon ein Gerät mit diesem Namen: ") + objectName(newName));
            return false;
        }
    }
    doc.push(new RenameObjectCommand(doc, obj, newName));
    return true;
}

TPSObj *copyObject(ProjectDocument &doc, const TPSObj *source, const QString &newName)
{
    if (!source || !nameIsFree(doc.project(), newName, nullptr))
        return nullptr;
    const TPSObj definition = *source;
    auto *cmd = new AddObjectCommand(
        doc, QStringLiteral("Objekt kopieren"), [definition, newName](Project &p) {
            auto copy = std::make_unique<TPSObj>(definition);
            copy->ObjNam = objectName(newName);
            copy->ObjDescr = newName;
            copy->OrdNo = p.NextOrdNo();
            // A channel carries one object; the copy starts unbound.
            copy->DeviceP = nullptr;
            return p.ObjList.append(newName, std::move(copy));
        });
    doc.push(cmd);
    return cmd->object();
}

void deleteObject(ProjectDocument &doc, TPSObj *obj)
{
    if (obj && doc.project().ObjList.indexOfRecord(obj) >= 0)
        doc.push(new DeleteObjectCommand(doc, obj));
}

TPSModul *addModule(ProjectDocument &doc, std::unique_ptr<TPSModul> module,
    std::vector<std::unique_ptr<TDevice>> channels)
{
    const Project &p = doc.project();
    if (!module || module->Name.isEmpty() || p.ModulList.contains(module->Name))
        return nullptr;
    QStringList names;
    for (const auto &c : channels) {
        if (!c || c->DevNam.isEmpty() || p.DevList.contains(c->DevNam)
            || names.contains(c->DevNam, Qt::CaseInsensitive))
            return nullptr;
        names.append(c->DevNam);
    }
    auto *cmd = new AddModuleCommand(doc, std::move(module), std::move(channels));
    doc.push(cmd);
    return cmd->module();
}

bool deleteModule(ProjectDocument &doc, const QString &name)
{
    TPSModul *mod = doc.project().ModulList.find(name);
    if (!mod)
        return false;
    doc.push(new DeleteModuleCommand(doc, mod));
    return true;
}

void bindObject(ProjectDocument &doc, TPSObj *obj, TDevice *channel)
{
    if (!channel)
        return;
    auto *cmd = new RecordsCommand(doc, QStringLiteral("Objekt zuordnen"));
    TPSObj *previousObj = channel->ObjP;
    TDevice *previousChannel = obj ? obj->DeviceP : nullptr;
    cmd->remember(channel);
    cmd->remember(obj);
    cmd->remember(previousObj);
    cmd->remember(previousChannel);
    if (previousObj && previousObj != obj && previousObj->DeviceP == channel)
        cmd->after(previousObj).DeviceP = nullptr;
    if (previousChannel && previousChannel != channel && previousChannel->ObjP == obj)
        cmd->after(previousChannel).ObjP = nullptr;
    TDevice &dev = cmd->after(channel);
    dev.ObjP = obj;
    if (obj) {
        TPSObj &o = cmd->after(obj);
        // Channels and objects find each other by ordinal number in the file.
        if (o.OrdNo == 0)
            o.OrdNo = doc.project().NextOrdNo();
        o.DeviceP = channel;
        dev.OrdNo = o.OrdNo;
        dev.HdwTyp = quint8(o.HdwTyp & 0xFF);
    }
    doc.push(cmd);
}

bool setObjectRecord(ProjectDocument &doc, TPSObj *obj, const TPSObj &edited)
{
    if (!obj)
        return false;
    const bool renamed = edited.ObjNam != obj->ObjNam;
    if (renamed && !nameIsFree(doc.project(), edited.ObjNam, obj))
        return false;
    auto *cmd = new RecordsCommand(doc, QStringLiteral("Objekt bearbeiten"));
    cmd->remember(obj);
    TPSObj &after = cmd->after(obj);
    after = edited;
    after.DeviceP = obj->DeviceP;
    if (renamed)
        cmd->setNewKey(obj, edited.ObjNam);
    doc.push(cmd);
    return true;
}

TPSObj *addNewObject(ProjectDocument &doc, const QString &key, std::unique_ptr<TPSObj> record)
{
    if (!record)
        return nullptr;
    std::vector<ObjectCopy> added;
    added.push_back({ key, std::move(record) });
    TPSObj *obj = added.front().record.get();
    if (key.trimmed().isEmpty() || doc.project().ObjList.contains(key))
        return nullptr;
    doc.push(new AddAndChangeCommand(
        doc, QStringLiteral("Neues Objekt anlegen"), std::move(added), {}, {}));
    return obj;
}

bool copyObjects(ProjectDocument &doc, std::vector<ObjectCopy> copies,
    const QList<std::pair<TPSObj *, TPSObj>> &targets, const QStringList &macroTimes)
{
    const Project &p = doc.project();
    if (copies.empty() && targets.isEmpty())
        return false;
    QStringList keys;
    for (const ObjectCopy &c : copies) {
        if (!c.record || c.key.trimmed().isEmpty() || p.ObjList.contains(c.key)
            || keys.contains(c.key, Qt::CaseInsensitive))
            return false;
        keys.append(c.key);
    }
    for (const auto &t : targets)
        if (!t.first || p.ObjList.indexOfRecord(t.first) < 0)
            return false;
    doc.push(new AddAndChangeCommand(
        doc, QStringLiteral("Objekte kopieren"), std::move(copies), targets, macroTimes));
    return true;
}

bool setProjectData(ProjectDocument &doc, const TProjectData &data)
{
    if (sameProjectData(doc.project().ProjectData, data))
        return false;
    doc.push(new ProjectDataCommand(doc, QStringLiteral("Spezielle Objekte festlegen"), data));
    return true;
}

namespace {

// A user kind compares by what the type lists store of it.
QStringList storedKinds(const QList<UserKind> &kinds)
{
    QStringList out;
    for (const UserKind &k : kinds)
        out << k.name << k.typInfo() << k.typInfoB();
    return out;
}

void applyUserKinds(ProjectDocument &doc, const QList<UserKind> &kinds)
{
    SetUserKinds(DocumentAccess::writable(doc), kinds);
}

} // namespace

bool setUserKinds(ProjectDocument &doc, const QList<UserKind> &kinds)
{
    QList<UserKind> before = UserKinds(doc.project());
    if (storedKinds(before) == storedKinds(kinds))
        return false;
    doc.push(new SnapshotCommand<QList<UserKind>>(
        doc, QStringLiteral("Typdefinitionen ändern"), std::move(before), kinds, applyUserKinds));
    return true;
}

} // namespace projectcmd
