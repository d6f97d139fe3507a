/*
 * Checks that the item models over a ProjectDocument stay consistent with the project through
 * every kind of change. The models are the object list, its filter, the groups, the views and the
 * module/channel tree. The helpers build a small house project and change it the way a command
 * must: each edit is wrapped in the document's begin/end calls or followed by an announce call. A
 * table of such changes is pushed as undo commands, and each is done, undone and redone while
 * QAbstractItemModelTester watches every model and Watched compares each model's rows with the
 * project. Further tests run the document's real commands, whole reloads, the object filter and
 * persistent indexes in the tree.
 */
#include "core/model/group_list_model.h"
#include "core/model/module_tree_model.h"
#include "core/model/object_list_model.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/view_list_model.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QUndoCommand>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

using Change = std::function<void(ProjectDocument &)>;

// Stands in for the document's commands: does and undoes a change of the project and
// announces it through the document the way a command has to.
class TestCommand : public QUndoCommand
{
public:
    // Holds only a reference to the document, so the command must not outlive it. QUndoStack::push
    // calls redo once right away, and that is what applies the change.
    TestCommand(ProjectDocument &doc, Change redo, Change undo)
        : m_doc(doc)
        , m_redo(std::move(redo))
        , m_undo(std::move(undo))
    {
    }
    void redo() override { m_redo(m_doc); }
    void undo() override { m_undo(m_doc); }

private:
    ProjectDocument &m_doc;
    Change m_redo;
    Change m_undo;
};

// Creates an object with the given type and used flag without any announcement. Use it only before
// the models exist, inside resetProject, or between an announcement's begin and end.
TPSObj *addObject(Project &p, const QString &name, const QString &kind, bool used = true)
{
    TPSObj *obj = p.CreateObject(name, true, false);
    obj->ObjTyp = kind;
    obj->Used = used;
    return obj;
}

// Links channel and object both ways and copies the object's OrdNo to the channel. It does not
// detach any earlier partner, which the caller has to do, as bindAnnounced does.
void bind(TDevice *dev, TPSObj *obj)
{
    dev->ObjP = obj;
    obj->DeviceP = dev;
    dev->OrdNo = obj->OrdNo;
}

// Adds the channel to the project's device list and places it in the module's own list at position
// at, or at the end when at is negative. The order in DevList and the order under the module are
// therefore independent.
TDevice *addChannel(Project &p, TPSModul *mod, const QString &name, qsizetype at = -1)
{
    TDevice *dev = p.DevList.append(name, std::make_unique<TDevice>());
    dev->DevNam = name;
    dev->DevBez = name + u" Kanal"_qs;
    dev->ModulP = mod;
    mod->DeviceList.insert(at < 0 ? mod->DeviceList.size() : at, dev);
    return dev;
}

// Builds a switch module with a fixed type and description. When bound is set, each channel gets a
// Schalter object of the same name, bound to it.
TPSModul *addModule(Project &p, const QString &name, const QStringList &channels, bool bound)
{
    TPSModul *mod = p.ModulList.append(name, std::make_unique<TPSModul>());
    mod->Name = name;
    mod->ModTyp = u"FS20ST"_qs;
    mod->Bez = u"Schaltaktor"_qs;
    for (const QString &c : channels) {
        TDevice *dev = addChannel(p, mod, c);
        if (bound)
            bind(dev, addObject(p, c, u"Schalter"_qs));
    }
    return mod;
}

TViewInfo *addView(Project &p, const QString &name)
{
    TViewInfo *view = p.ViewList.append(name, std::make_unique<TViewInfo>());
    view->Name = name;
    return view;
}

// Starting project: the objects Flurlicht, Wohnzimmer Licht (unused) and Nacht with a description;
// module Aktor1 with two channels bound to objects of the same name; module Sensor with one
// unbound channel; and two groups and two views.
void fillHouse(Project &p)
{
    addObject(p, u"Flurlicht"_qs, u"Licht"_qs);
    addObject(p, u"Wohnzimmer Licht"_qs, u"Licht"_qs, false);
    addObject(p, u"Nacht"_qs, u"Makro"_qs)->ObjDescr = u"Nachtabsenkung"_qs;
    addModule(p, u"Aktor1"_qs, { u"Aktor1_K1"_qs, u"Aktor1_K2"_qs }, true);
    addModule(p, u"Sensor"_qs, { u"Sensor_K1"_qs }, false);
    p.GroupList = QStringList { u"Erdgeschoss"_qs, u"Aussen"_qs };
    addView(p, u"Erdgeschoss"_qs);
    addView(p, u"Keller"_qs);
}

// Announced changes, as a command would make them.

void appendObject(ProjectDocument &doc, const QString &name, bool used = true)
{
    // Announces one object row at the current end of the list around the creation, matching where
    // the helper expects the new record to land.
    const qsizetype n = doc.project().ObjList.count();
    doc.beginAddRecords(ProjectList::Objects, n, n);
    addObject(DocumentAccess::writable(doc), name, u"Schalter"_qs, used);
    doc.endAddRecords(ProjectList::Objects, n, n);
}

void removeObject(ProjectDocument &doc, const QString &key)
{
    Project &p = DocumentAccess::writable(doc);
    // The row index is looked up before the object is deleted, since it cannot be found
    // afterwards.
    const qsizetype i = p.ObjList.indexOf(key);
    doc.beginRemoveRecords(ProjectList::Objects, i, i);
    p.deleteObject(p.ObjList.at(i));
    doc.endRemoveRecords(ProjectList::Objects, i, i);
}

// Rebinds a channel, or leaves it unbound when no object of that name is found. The channel record
// is always announced as changed, and the new object as well when there is one.
void bindAnnounced(ProjectDocument &doc, const QString &channel, const QString &object)
{
    Project &p = DocumentAccess::writable(doc);
    TDevice *dev = p.DevList.find(channel);
    TPSObj *obj = p.ObjList.find(object);
    // The previous object loses its back link first, so it does not keep pointing at a channel
    // that no longer points at it.
    if (dev->ObjP)
        dev->ObjP->DeviceP = nullptr;
    if (obj)
        bind(dev, obj);
    else
        dev->ObjP = nullptr;
    doc.announceRecordChanged(ProjectList::Devices, p.DevList.indexOfRecord(dev));
    if (obj)
        doc.announceRecordChanged(ProjectList::Objects, p.ObjList.indexOfRecord(obj));
}

// Rekeys the record in place, so its row index stays the same. ObjNam gets blanks turned into
// underscores while ObjDescr keeps the typed name, so "Flur Licht" gives ObjNam "Flur_Licht". The
// former key is passed to announceRecordRenamed.
void renameObject(ProjectDocument &doc, const QString &from, const QString &to)
{
    Project &p = DocumentAccess::writable(doc);
    const qsizetype i = p.ObjList.indexOf(from);
    TPSObj *obj = p.ObjList.at(i);
    const QString oldKey = p.ObjList.keyAt(i);
    p.ObjList.setKey(i, to);
    obj->ObjNam = QString(to).replace(u' ', u'_');
    obj->ObjDescr = to;
    doc.announceRecordRenamed(ProjectList::Objects, i, oldKey);
}

// Changes only the Used flag and announces the record as changed. For the filter model this has to
// become hiding or showing the row.
void setUsed(ProjectDocument &doc, const QString &key, bool used)
{
    Project &p = DocumentAccess::writable(doc);
    const qsizetype i = p.ObjList.indexOf(key);
    p.ObjList.at(i)->Used = used;
    doc.announceRecordChanged(ProjectList::Objects, i);
}

// The module first, then each channel with its object.
void addModuleAnnounced(ProjectDocument &doc, const QString &name, const QStringList &channels)
{
    Project &p = DocumentAccess::writable(doc);
    const qsizetype m = p.ModulList.count();
    doc.beginAddRecords(ProjectList::Modules, m, m);
    TPSModul *mod = addModule(p, name, {}, false);
    doc.endAddRecords(ProjectList::Modules, m, m);
    // For each channel, the object is announced and added before its channel, so the channel row
    // appears with its object already present.
    for (const QString &c : channels) {
        const qsizetype o = p.ObjList.count();
        doc.beginAddRecords(ProjectList::Objects, o, o);
        TPSObj *obj = addObject(p, c, u"Schalter"_qs);
        doc.endAddRecords(ProjectList::Objects, o, o);
        const qsizetype d = p.DevList.count();
        doc.beginAddRecords(ProjectList::Devices, d, d);
        bind(addChannel(p, mod, c), obj);
        doc.endAddRecords(ProjectList::Devices, d, d);
    }
}

// Channels and objects first, the module they hang on last.
void addModuleChannelsFirst(ProjectDocument &doc, const QString &name, const QStringList &channels)
{
    Project &p = DocumentAccess::writable(doc);
    // The module stays outside the project until the end. The channels point at it through
    // mod.get() while this function still owns it.
    auto mod = std::make_unique<TPSModul>();
    mod->Name = name;
    const qsizetype o = p.ObjList.count();
    const qsizetype d = p.DevList.count();
    const qsizetype n = channels.size();
    // Both ranges are opened before any record is added and closed in reverse order, so the
    // Devices announcement nests inside the Objects one. With two channels the ranges are rows
    // o..o+1 and d..d+1.
    doc.beginAddRecords(ProjectList::Objects, o, o + n - 1);
    doc.beginAddRecords(ProjectList::Devices, d, d + n - 1);
    for (const QString &c : channels)
        bind(addChannel(p, mod.get(), c), addObject(p, c, u"Schalter"_qs));
    doc.endAddRecords(ProjectList::Devices, d, d + n - 1);
    doc.endAddRecords(ProjectList::Objects, o, o + n - 1);
    // Only now does the module join ModulList, so the tree sees channel rows arrive before the
    // module they belong to.
    const qsizetype m = p.ModulList.count();
    doc.beginAddRecords(ProjectList::Modules, m, m);
    p.ModulList.append(name, std::move(mod));
    doc.endAddRecords(ProjectList::Modules, m, m);
}

// Each channel's object, then the channel, then the module, each freed on the spot.
void deleteModuleAnnounced(ProjectDocument &doc, const QString &name)
{
    Project &p = DocumentAccess::writable(doc);
    TPSModul *mod = p.ModulList.find(name);
    // The loop runs over a copy of the channel list, so removing channels cannot disturb it.
    const QList<TDevice *> channels = mod->DeviceList;
    for (TDevice *dev : channels) {
        // A bound object goes first, through removeObject with its own announcement and found by
        // its key, before its channel is removed.
        if (dev->ObjP)
            removeObject(doc, p.ObjList.keyAt(p.ObjList.indexOfRecord(dev->ObjP)));
        const qsizetype d = p.DevList.indexOfRecord(dev);
        doc.beginRemoveRecords(ProjectList::Devices, d, d);
        p.deleteDevice(dev);
        doc.endRemoveRecords(ProjectList::Devices, d, d);
    }
    const qsizetype m = p.ModulList.indexOfRecord(mod);
    doc.beginRemoveRecords(ProjectList::Modules, m, m);
    // take hands back ownership, and the returned pointer is dropped at once, freeing the module
    // after the rows are announced as removed.
    p.ModulList.take(m);
    doc.endRemoveRecords(ProjectList::Modules, m, m);
}

void insertChannel(ProjectDocument &doc, const QString &module, const QString &name, int at)
{
    Project &p = DocumentAccess::writable(doc);
    // The new channel is announced at the end of the device list, even when it sits at position at
    // within its module.
    const qsizetype d = p.DevList.count();
    doc.beginAddRecords(ProjectList::Devices, d, d);
    addChannel(p, p.ModulList.find(module), name, at);
    doc.endAddRecords(ProjectList::Devices, d, d);
}

void removeChannel(ProjectDocument &doc, const QString &name)
{
    Project &p = DocumentAccess::writable(doc);
    const qsizetype d = p.DevList.indexOf(name);
    doc.beginRemoveRecords(ProjectList::Devices, d, d);
    p.deleteDevice(p.DevList.at(d));
    doc.endRemoveRecords(ProjectList::Devices, d, d);
}

// Reverses a module's channels without any row announcements; only the module record is announced
// as changed. The tree therefore has to pick up the new order from that single change. Applied
// twice it restores the order, so it serves as its own undo.
void reverseChannels(ProjectDocument &doc, const QString &module)
{
    Project &p = DocumentAccess::writable(doc);
    TPSModul *mod = p.ModulList.find(module);
    std::reverse(mod->DeviceList.begin(), mod->DeviceList.end());
    doc.announceRecordChanged(ProjectList::Modules, p.ModulList.indexOfRecord(mod));
}

void reverseObjects(ProjectDocument &doc)
{
    Project &p = DocumentAccess::writable(doc);
    // Inside one list reset, every key and record is taken out from the front and appended back in
    // reverse. The records stay the same objects while their order flips, and a second call
    // restores the original order.
    doc.beginResetList(ProjectList::Objects);
    std::vector<std::pair<QString, std::unique_ptr<TPSObj>>> taken;
    while (!p.ObjList.isEmpty()) {
        const QString key = p.ObjList.keyAt(0);
        taken.emplace_back(key, p.ObjList.take(0));
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        p.ObjList.append(it->first, std::move(it->second));
    doc.endResetList(ProjectList::Objects);
}

// Replaces the whole group list inside one reset, so the models refetch all group rows at once.
void setGroups(ProjectDocument &doc, const QStringList &groups)
{
    doc.beginResetList(ProjectList::Groups);
    DocumentAccess::writable(doc).GroupList = groups;
    doc.endResetList(ProjectList::Groups);
}

// Inserts one group at a given position, announced as a single row there, so rows after it shift
// down by one.
void insertGroup(ProjectDocument &doc, qsizetype at, const QString &name)
{
    doc.beginAddRecords(ProjectList::Groups, at, at);
    DocumentAccess::writable(doc).GroupList.insert(at, name);
    doc.endAddRecords(ProjectList::Groups, at, at);
}

void removeGroup(ProjectDocument &doc, qsizetype at)
{
    doc.beginRemoveRecords(ProjectList::Groups, at, at);
    DocumentAccess::writable(doc).GroupList.removeAt(at);
    doc.endRemoveRecords(ProjectList::Groups, at, at);
}

void appendView(ProjectDocument &doc, const QString &name)
{
    const qsizetype n = doc.project().ViewList.count();
    doc.beginAddRecords(ProjectList::Views, n, n);
    addView(DocumentAccess::writable(doc), name);
    doc.endAddRecords(ProjectList::Views, n, n);
}

void removeView(ProjectDocument &doc, const QString &name)
{
    const qsizetype i = doc.project().ViewList.indexOf(name);
    doc.beginRemoveRecords(ProjectList::Views, i, i);
    // The taken view is dropped at once, after removal has begun and before it is announced as
    // finished.
    DocumentAccess::writable(doc).ViewList.take(i);
    doc.endRemoveRecords(ProjectList::Views, i, i);
}

void renameView(ProjectDocument &doc, const QString &from, const QString &to)
{
    // Changes the key and the Name in place and announces the rename under the former key; the row
    // index stays the same.
    Project &p = DocumentAccess::writable(doc);
    const qsizetype i = p.ViewList.indexOf(from);
    p.ViewList.setKey(i, to);
    p.ViewList.at(i)->Name = to;
    doc.announceRecordRenamed(ProjectList::Views, i, from);
}

// What each model shows, read through the model and read from the project directly.

QString cells(const QAbstractItemModel &m, int row, const QModelIndex &parent = {})
{
    // Joins the display text of every column of one row with '|'. Empty cells still leave their
    // separator, and the expected strings rely on that.
    QStringList out;
    for (int c = 0; c < m.columnCount(parent); ++c)
        out << m.index(row, c, parent).data().toString();
    return out.join(u'|');
}

// Flattens a model into one string per top-level row, followed by that row's children indented by
// two blanks. It goes only one level deep, which is enough for the module tree.
QStringList shown(const QAbstractItemModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        out << cells(m, r);
        const QModelIndex parent = m.index(r, 0);
        for (int c = 0; c < m.rowCount(parent); ++c)
            out << u"  "_qs + cells(m, c, parent);
    }
    return out;
}

QStringList names(const QAbstractItemModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 0).data().toString();
    return out;
}

// Expected object rows, built straight from the project: name, type and description joined by '|',
// the column layout compared against ObjectListModel.
QStringList objectsOf(const Project &p)
{
    QStringList out;
    for (const auto &e : p.ObjList)
        out << e.rec->ObjNam + u'|' + e.rec->ObjTyp + u'|' + e.rec->ObjDescr;
    return out;
}

QStringList viewsOf(const Project &p)
{
    QStringList out;
    for (const auto &e : p.ViewList)
        out << e.rec->Name;
    return out;
}

// Expected tree rows. A module row is name, type and description followed by an empty fourth cell.
// A channel row has an empty second cell, and the bound object's ObjNam, or nothing, last.
QStringList modulesOf(const Project &p)
{
    QStringList out;
    for (const auto &e : p.ModulList) {
        const TPSModul &mod = *e.rec;
        out << mod.Name + u'|' + mod.ModTyp + u'|' + mod.Bez + u'|';
        for (const TDevice *dev : mod.DeviceList)
            out << u"  "_qs + dev->DevNam + u"||"_qs + dev->DevBez + u'|'
                    + (dev->ObjP ? dev->ObjP->ObjNam : QString());
    }
    return out;
}

// Every model over one document, each watched by a tester that stops the test at the first
// signal or answer that breaks the item-model rules.
struct Watched
{
    // Declaration order matters: filtered is built on objects, so objects must be declared before
    // it, and doc before every model. Each model gets a fatal tester, so a broken sequence of
    // signals aborts the test where it happens.
    explicit Watched(ProjectDocument &d)
        : doc(d)
        , objects(d)
        , filtered(objects)
        , groups(d)
        , views(d)
        , modules(d)
    {
        for (QAbstractItemModel *m : std::initializer_list<QAbstractItemModel *> {
                 &objects, &filtered, &groups, &views, &modules })
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    // Every model shows what the project holds now.
    bool inStep(const char *when) const
    {
        const Project &p = doc.project();
        // The filter model is checked only by its row count against the number of used objects,
        // because it hides unused ones unless told otherwise.
        const bool ok = shown(objects) == objectsOf(p) && shown(groups) == p.GroupList
            && shown(views) == viewsOf(p) && shown(modules) == modulesOf(p)
            && filtered.rowCount() == usedCount();
        if (!ok)
            qWarning() << when << "\nObjekte" << shown(objects) << objectsOf(p) << "\nGruppen"
                       << shown(groups) << p.GroupList << "\nAnsichten" << shown(views)
                       << viewsOf(p) << "\nModule" << shown(modules) << modulesOf(p);
        return ok;
    }

    qsizetype usedCount() const
    {
        qsizetype n = 0;
        for (const auto &e : doc.project().ObjList)
            n += e.rec->Used ? 1 : 0;
        return n;
    }

    // A snapshot of all models as strings, for comparing the states before and after a change. The
    // filter contributes its names only.
    QStringList everything() const
    {
        return shown(objects) + names(filtered) + shown(groups) + shown(views) + shown(modules);
    }

    ProjectDocument &doc;
    ObjectListModel objects;
    ObjectFilterModel filtered;
    GroupListModel groups;
    ViewListModel views;
    ModuleTreeModel modules;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// One table row: the label used as the test row name, the change, and the change that reverses it.
struct Step
{
    const char *name;
    Change redo;
    Change undo;
};

const std::vector<Step> &steps()
{
    // After an undo the models need only match the project again, not restore the old row order.
    // The redo must then reproduce exactly what the first run showed.
    static const std::vector<Step> table {
        { "Objekt anlegen", [](ProjectDocument &d) { appendObject(d, u"Neu"_qs); },
            [](ProjectDocument &d) { removeObject(d, u"Neu"_qs); } },
        { "gebundenes Objekt löschen", [](ProjectDocument &d) { removeObject(d, u"Aktor1_K1"_qs); },
            [](ProjectDocument &d) {
                // The recreated object is appended, not put back at its old row, and the channel
                // is then rebound by name.
                appendObject(d, u"Aktor1_K1"_qs);
                bindAnnounced(d, u"Aktor1_K1"_qs, u"Aktor1_K1"_qs);
            } },
        { "gebundenes Objekt umbenennen",
            [](ProjectDocument &d) { renameObject(d, u"Aktor1_K2"_qs, u"Flur Licht"_qs); },
            [](ProjectDocument &d) { renameObject(d, u"Flur Licht"_qs, u"Aktor1_K2"_qs); } },
        { "Objekt unbenutzt", [](ProjectDocument &d) { setUsed(d, u"Flurlicht"_qs, false); },
            [](ProjectDocument &d) { setUsed(d, u"Flurlicht"_qs, true); } },
        { "Objektliste neu geordnet", reverseObjects, reverseObjects },
        { "Gruppe in der Mitte", [](ProjectDocument &d) { insertGroup(d, 1, u"Keller"_qs); },
            [](ProjectDocument &d) { removeGroup(d, 1); } },
        { "erste Gruppe gelöscht", [](ProjectDocument &d) { removeGroup(d, 0); },
            [](ProjectDocument &d) { insertGroup(d, 0, u"Erdgeschoss"_qs); } },
        { "Gruppen sortiert",
            [](ProjectDocument &d) {
                setGroups(d, { u"Aussen"_qs, u"Erdgeschoss"_qs });
            },
            [](ProjectDocument &d) {
                setGroups(d, { u"Erdgeschoss"_qs, u"Aussen"_qs });
            } },
        { "Ansicht angelegt", [](ProjectDocument &d) { appendView(d, u"Garten"_qs); },
            [](ProjectDocument &d) { removeView(d, u"Garten"_qs); } },
        { "erste Ansicht gelöscht", [](ProjectDocument &d) { removeView(d, u"Erdgeschoss"_qs); },
            [](ProjectDocument &d) { appendView(d, u"Erdgeschoss"_qs); } },
        { "Ansicht umbenannt",
            [](ProjectDocument &d) { renameView(d, u"Keller"_qs, u"Untergeschoss"_qs); },
            [](ProjectDocument &d) { renameView(d, u"Untergeschoss"_qs, u"Keller"_qs); } },
        { "Modul vor seinen Kanälen",
            [](ProjectDocument &d) {
                addModuleAnnounced(d, u"Dimmer"_qs, { u"Dimmer_K1"_qs, u"Dimmer_K2"_qs });
            },
            [](ProjectDocument &d) { deleteModuleAnnounced(d, u"Dimmer"_qs); } },
        { "Kanäle vor ihrem Modul",
            [](ProjectDocument &d) {
                addModuleChannelsFirst(d, u"Dimmer"_qs, { u"Dimmer_K1"_qs, u"Dimmer_K2"_qs });
            },
            [](ProjectDocument &d) { deleteModuleAnnounced(d, u"Dimmer"_qs); } },
        { "Modul mit gebundenen Kanälen gelöscht",
            [](ProjectDocument &d) { deleteModuleAnnounced(d, u"Aktor1"_qs); },
            [](ProjectDocument &d) {
                addModuleAnnounced(d, u"Aktor1"_qs, { u"Aktor1_K1"_qs, u"Aktor1_K2"_qs });
            } },
        { "Kanal gebunden",
            [](ProjectDocument &d) { bindAnnounced(d, u"Sensor_K1"_qs, u"Flurlicht"_qs); },
            [](ProjectDocument &d) { bindAnnounced(d, u"Sensor_K1"_qs, QString()); } },
        { "Kanal in der Mitte",
            [](ProjectDocument &d) { insertChannel(d, u"Aktor1"_qs, u"Aktor1_K3"_qs, 1); },
            [](ProjectDocument &d) { removeChannel(d, u"Aktor1_K3"_qs); } },
        { "Kanäle umgedreht", [](ProjectDocument &d) { reverseChannels(d, u"Aktor1"_qs); },
            [](ProjectDocument &d) { reverseChannels(d, u"Aktor1"_qs); } },
    };
    return table;
}

} // namespace

class TestItemModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void changesDoneUndoneRedone_data()
    {
        QTest::addColumn<int>("step");
        for (size_t i = 0; i < steps().size(); ++i)
            QTest::newRow(steps()[i].name) << int(i);
    }

    // The models exist before the project is loaded, so the initial fill reaches them only through
    // resetProject. Each step must visibly change something. After undo every model must match the
    // project, and after redo the models must show exactly the state of the first run.
    void changesDoneUndoneRedone()
    {
        QFETCH(int, step);
        ProjectDocument doc;
        Watched w(doc);
        doc.resetProject(fillHouse);
        QVERIFY(w.inStep("geladen"));
        const QStringList before = w.everything();

        const Step &s = steps()[size_t(step)];
        // The document takes the command; push runs redo, which performs the step.
        doc.push(new TestCommand(doc, s.redo, s.undo));
        QVERIFY(w.inStep("getan"));
        const QStringList done = w.everything();
        QVERIFY(done != before);
        doc.undoStack().undo();
        QVERIFY(w.inStep("zurückgenommen"));
        doc.undoStack().redo();
        QVERIFY(w.inStep("wiederholt"));
        QCOMPARE(w.everything(), done);
    }

    // A load replaces every record: nothing may be read from the old project afterwards
    // (the sanitizer run catches a model that still does).
    void resetsReplaceEverything()
    {
        ProjectDocument doc;
        // Here the project is filled directly before any model exists, so the models start from
        // its contents without any announcement.
        fillHouse(DocumentAccess::writable(doc));
        Watched w(doc);
        QVERIFY(w.inStep("vorher"));
        // Persistent indexes on the first module's first channel and on the first object; a reload
        // must invalidate both.
        QPersistentModelIndex channel = w.modules.index(0, 0, w.modules.index(0, 0));
        QPersistentModelIndex object = w.objects.index(0, 0);
        QVERIFY(channel.isValid() && object.isValid());

        QSignalSpy resets(&w.modules, &QAbstractItemModel::modelReset);
        doc.resetProject([](Project &p) {
            p.ClearProject();
            fillHouse(p);
            addModule(p, u"Rollo"_qs, { u"Rollo_K1"_qs }, true);
        });
        // A load gives exactly one modelReset, not a series of row changes.
        QCOMPARE(resets.count(), 1);
        QVERIFY(!channel.isValid() && !object.isValid());
        QVERIFY(w.inStep("neu geladen"));
        // The rows are Aktor1, Sensor and the added Rollo.
        QCOMPARE(w.modules.rowCount(), 3);

        // A cleared project must leave every model with no rows at all.
        doc.resetProject([](Project &p) { p.ClearProject(); });
        QVERIFY(w.inStep("geleert"));
        QCOMPARE(
            w.modules.rowCount() + w.objects.rowCount() + w.groups.rowCount() + w.views.rowCount(),
            0);
    }

    void objectFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unused");
        QTest::addColumn<QStringList>("expected");
        // Sorted by name, upper and lower case and umlauts as a German reader expects.
        QTest::newRow("alle benutzten") << QString() << false
                                        << QStringList { u"Ärger"_qs, u"aussenlicht"_qs,
                                               u"Flurlicht"_qs, u"Nacht"_qs, u"Zähler"_qs };
        // With unused objects shown, Aktor1_K1, Aktor1_K2 and Wohnzimmer_Licht appear as well, in
        // their sorted places.
        QTest::newRow("auch unbenutzte")
            << QString() << true
            << QStringList { u"Aktor1_K1"_qs, u"Aktor1_K2"_qs, u"Ärger"_qs, u"aussenlicht"_qs,
                   u"Flurlicht"_qs, u"Nacht"_qs, u"Wohnzimmer_Licht"_qs, u"Zähler"_qs };
        // The name matches without regard to case: "LICHT" finds aussenlicht and Flurlicht.
        QTest::newRow("Name ohne Gross/klein")
            << u"LICHT"_qs << false << QStringList { u"aussenlicht"_qs, u"Flurlicht"_qs };
        // "absenk" matches only Nacht's description Nachtabsenkung, so descriptions are searched
        // as well as names.
        QTest::newRow("Beschreibung") << u"absenk"_qs << false << QStringList { u"Nacht"_qs };
        // The shown name is Wohnzimmer_Licht, so the blank in "zimmer l" has to match somewhere
        // other than ObjNam.
        QTest::newRow("Beschreibung mit Leerzeichen, unbenutzt")
            << u"zimmer l"_qs << true << QStringList { u"Wohnzimmer_Licht"_qs };
        QTest::newRow("Umlaut") << u"ä"_qs << false << QStringList { u"Ärger"_qs, u"Zähler"_qs };
        QTest::newRow("nichts") << u"Garage"_qs << true << QStringList();
    }

    void objectFilter()
    {
        QFETCH(QString, text);
        QFETCH(bool, unused);
        QFETCH(QStringList, expected);
        ProjectDocument doc;
        doc.resetProject([](Project &p) {
            fillHouse(p);
            addObject(p, u"Zähler"_qs, u"Zahl"_qs);
            addObject(p, u"aussenlicht"_qs, u"Licht"_qs);
            addObject(p, u"Ärger"_qs, u"Zeichen"_qs);
            for (const QString &c : { u"Aktor1_K1"_qs, u"Aktor1_K2"_qs })
                p.ObjList.find(c)->Used = false;
        });
        ObjectListModel objects(doc);
        ObjectFilterModel filtered(objects);
        QAbstractItemModelTester tester(
            &filtered, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The unused flag is set to the opposite value first and changed back after the text. This
        // checks that switching the flag and typing text in any order gives the same list.
        filtered.setShowUnused(!unused);
        filtered.setFilterText(text);
        filtered.setShowUnused(unused);
        QCOMPARE(names(filtered), expected);
        // Typing on and deleting again comes back to the same list.
        filtered.setFilterText(text + u"xyz"_qs);
        QCOMPARE(filtered.rowCount(), 0);
        filtered.setFilterText(text);
        QCOMPARE(names(filtered), expected);
        // objectAt must map each filtered row to the very record whose name that row shows.
        for (int r = 0; r < filtered.rowCount(); ++r)
            QCOMPARE(filtered.objectAt(filtered.index(r, 0))->ObjNam, expected[r]);
    }

    // Changes of the shown fields move, hide and show rows of the filtered list.
    void objectFilterFollowsChanges()
    {
        ProjectDocument doc;
        doc.resetProject(fillHouse);
        ObjectListModel objects(doc);
        ObjectFilterModel filtered(objects);
        QAbstractItemModelTester tester(
            &filtered, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Unused objects are hidden by default, so Wohnzimmer Licht is missing from the start
        // list.
        const QStringList start { u"Aktor1_K1"_qs, u"Aktor1_K2"_qs, u"Flurlicht"_qs, u"Nacht"_qs };
        QCOMPARE(names(filtered), start);

        setUsed(doc, u"Flurlicht"_qs, false);
        QCOMPARE(names(filtered), QStringList({ u"Aktor1_K1"_qs, u"Aktor1_K2"_qs, u"Nacht"_qs }));
        // The rename moves the row from the front to the end of the sorted list.
        renameObject(doc, u"Aktor1_K1"_qs, u"Zentrale"_qs);
        QCOMPARE(names(filtered), QStringList({ u"Aktor1_K2"_qs, u"Nacht"_qs, u"Zentrale"_qs }));
        // indexOfKey ignores case when it finds the renamed key, and gives an invalid index for an
        // object the filter hides.
        QCOMPARE(filtered.indexOfKey(u"zentrale"_qs).row(), 2);
        QVERIFY(!filtered.indexOfKey(u"Flurlicht"_qs).isValid());
        // Both a record change and an appended object must make rows appear, each at its sorted
        // position.
        setUsed(doc, u"Wohnzimmer Licht"_qs, true);
        appendObject(doc, u"Bad"_qs);
        QCOMPARE(names(filtered),
            QStringList({ u"Aktor1_K2"_qs, u"Bad"_qs, u"Nacht"_qs, u"Wohnzimmer_Licht"_qs,
                u"Zentrale"_qs }));
        QCOMPARE(filtered.objectAt(filtered.indexOfKey(u"Wohnzimmer Licht"_qs)),
            doc.project().ObjList.find(u"Wohnzimmer Licht"_qs));
    }

    // The document's own commands, each done, undone and redone with every model watching.
    void realCommands_data()
    {
        QTest::addColumn<int>("command");
        // The row numbers map by position to the cases of the switch in realCommands, so both must
        // stay in the same order.
        const char *names[] = { "anlegen", "umbenennen", "kopieren", "gebundenes löschen",
            "Modul hinzufügen", "Modul löschen", "neu zuordnen", "lösen", "bearbeiten" };
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }

    void realCommands()
    {
        QFETCH(int, command);
        ProjectDocument doc;
        Watched w(doc);
        doc.resetProject(fillHouse);
        Project &p = DocumentAccess::writable(doc);
        const QStringList before = w.everything();
        // Every command must add exactly one entry to the undo stack, so each change has to be a
        // single undoable step.
        const int depth = doc.undoStack().count();
        switch (command) {
        case 0:
            QVERIFY(projectcmd::createObject(doc, u"Bad Licht"_qs));
            break;
        case 1:
            QVERIFY(
                projectcmd::renameObject(doc, p.ObjList.find(u"Aktor1_K2"_qs), u"Flur Licht"_qs));
            break;
        case 2:
            QVERIFY(projectcmd::copyObject(doc, p.ObjList.find(u"Nacht"_qs), u"Morgen"_qs));
            break;
        case 3:
            projectcmd::deleteObject(doc, p.ObjList.find(u"Aktor1_K1"_qs));
            break;
        // The command takes over the module and its channels; only DevNam is set for each channel.
        case 4: {
            auto mod = std::make_unique<TPSModul>();
            mod->Name = u"Dimmer"_qs;
            std::vector<std::unique_ptr<TDevice>> channels;
            for (const QString &c : { u"Dimmer_K1"_qs, u"Dimmer_K2"_qs }) {
                channels.push_back(std::make_unique<TDevice>());
                channels.back()->DevNam = c;
            }
            QVERIFY(projectcmd::addModule(doc, std::move(mod), std::move(channels)));
            break;
        }
        case 5:
            QVERIFY(projectcmd::deleteModule(doc, u"Aktor1"_qs));
            break;
        case 6:
            projectcmd::bindObject(
                doc, p.ObjList.find(u"Aktor1_K1"_qs), p.DevList.find(u"Sensor_K1"_qs));
            break;
        case 7:
            // A null object unbinds the channel Aktor1_K2 from its object.
            projectcmd::bindObject(doc, nullptr, p.DevList.find(u"Aktor1_K2"_qs));
            break;
        case 8: {
            TPSObj *obj = p.ObjList.find(u"Flurlicht"_qs);
            // A whole replacement record that changes name, description, type and Used flag in one
            // command.
            TPSObj edited;
            edited.ObjNam = u"Dielenlicht"_qs;
            edited.ObjDescr = u"Diele"_qs;
            edited.ObjTyp = u"Dimmer"_qs;
            edited.Used = false;
            QVERIFY(projectcmd::setObjectRecord(doc, obj, edited));
            break;
        }
        }
        QCOMPARE(doc.undoStack().count(), depth + 1);
        QVERIFY(w.inStep("getan"));
        const QStringList done = w.everything();
        QVERIFY(done != before);
        doc.undoStack().undo();
        QVERIFY(w.inStep("zurückgenommen"));
        // Unlike the table-driven test, a real command's undo must bring every model back to
        // exactly what it showed before.
        QCOMPARE(w.everything(), before);
        doc.undoStack().redo();
        QVERIFY(w.inStep("wiederholt"));
        QCOMPARE(w.everything(), done);
    }

    // Rows below a module keep following their channel while channels come and go around
    // them; rows of a removed module or channel are gone for good.
    void treeKeepsTrackOfRows()
    {
        ProjectDocument doc;
        doc.resetProject(fillHouse);
        ModuleTreeModel tree(doc);
        QAbstractItemModelTester tester(
            &tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
        Project &p = DocumentAccess::writable(doc);
        // Aktor1's second channel, at row 1 under its module.
        QPersistentModelIndex second = tree.indexOfChannel(p.DevList.find(u"Aktor1_K2"_qs));
        QPersistentModelIndex sensor = tree.indexOfModule(p.ModulList.find(u"Sensor"_qs));
        QCOMPARE(second.row(), 1);
        QCOMPARE(
            QModelIndex(second).siblingAtColumn(ModuleTreeModel::ObjectColumn).data().toString(),
            u"Aktor1_K2"_qs);

        // Inserting a channel at the front moves the persistent index to row 2, still on the same
        // channel.
        insertChannel(doc, u"Aktor1"_qs, u"Aktor1_K0"_qs, 0);
        QCOMPARE(second.row(), 2);
        QCOMPARE(tree.channelAt(second), p.DevList.find(u"Aktor1_K2"_qs));
        // Renaming the bound object must emit exactly one dataChanged, whose top-left cell is the
        // channel's row.
        QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
        renameObject(doc, u"Aktor1_K2"_qs, u"Flur Licht"_qs);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), QModelIndex(second));
        QCOMPARE(
            QModelIndex(second).siblingAtColumn(ModuleTreeModel::ObjectColumn).data().toString(),
            u"Flur_Licht"_qs);
        // Deleting the bound object keeps the channel row but empties its object cell, and emits a
        // second dataChanged on that row.
        removeObject(doc, u"Flur Licht"_qs);
        QVERIFY(second.isValid());
        QCOMPARE(
            QModelIndex(second).siblingAtColumn(ModuleTreeModel::ObjectColumn).data(), QVariant());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed[1][0].toModelIndex(), QModelIndex(second));

        // Deleting Aktor1 invalidates its channel rows for good and moves Sensor up to row 0.
        deleteModuleAnnounced(doc, u"Aktor1"_qs);
        QVERIFY(!second.isValid());
        QCOMPARE(sensor.row(), 0);
        QCOMPARE(tree.moduleAt(sensor), p.ModulList.find(u"Sensor"_qs));
        // Removing Sensor's only channel leaves the module row in place, with no children.
        removeChannel(doc, u"Sensor_K1"_qs);
        QCOMPARE(tree.rowCount(sensor), 0);
    }
};

QTEST_GUILESS_MAIN(TestItemModels)
#include "test_item_models.moc"
