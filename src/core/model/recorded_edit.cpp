/*
 * Collects many direct edits to the object, channel and module lists, the presence-simulation and
 * macro-time lists and the presence switch into one undo command. The constructor snapshots each
 * keyed list as an order of key and record address plus a copy of each record's value. Commit
 * compares that snapshot with the live lists and gives the difference to a RecordedCommand, which
 * swaps whole orders and the values of changed records. Records are matched by address throughout,
 * so a record keeps its identity across undo and redo.
 */
#include "core/model/recorded_edit.h"

#include "core/model/project.h"
#include "core/model/project_document.h"

#include <QHash>
#include <QUndoCommand>

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Snapshot of one keyed list: entries in order with their keys, and a copy of each record's value
// found by its address.
template <typename T> struct ListState
{
    std::vector<std::pair<QString, T *>> order;
    QHash<const T *, T> values;
};

template <typename T> ListState<T> capture(const KeyedList<T> &list)
{
    ListState<T> state;
    state.order.reserve(size_t(list.count()));
    state.values.reserve(list.count());
    for (const auto &e : list) {
        state.order.emplace_back(e.key, e.rec.get());
        state.values.insert(e.rec.get(), *e.rec);
    }
    return state;
}

// What one list looked like before and after, keeping values only of records that changed.
template <typename T> struct ListChange
{
    std::vector<std::pair<QString, T *>> orderBefore;
    std::vector<std::pair<QString, T *>> orderAfter;
    QHash<const T *, T> valuesBefore;
    QHash<const T *, T> valuesAfter;
    // Records not in the list in the state now applied, owned here meanwhile.
    std::vector<std::unique_ptr<T>> detached;

    // Added or reordered entries show up only in the orders, because values are kept only for
    // records that existed before and changed.
    bool isEmpty() const { return orderBefore == orderAfter && valuesBefore.isEmpty(); }
};

// Moves before.order away, so a snapshot can be compared only once. A record added during the edit
// has no old value and gets none stored: it comes back by ownership, not by copy.
template <typename T> ListChange<T> compare(ListState<T> &before, const KeyedList<T> &list)
{
    ListChange<T> change;
    change.orderBefore = std::move(before.order);
    change.orderAfter.reserve(size_t(list.count()));
    for (const auto &e : list) {
        const T *rec = e.rec.get();
        change.orderAfter.emplace_back(e.key, e.rec.get());
        const auto old = before.values.constFind(rec);
        if (old != before.values.cend() && !(*old == *rec)) {
            change.valuesBefore.insert(rec, *old);
            change.valuesAfter.insert(rec, *rec);
        }
    }
    return change;
}

// Puts list into the given order, taking records from the list and from detached; records
// left over go to detached, or are freed when keep is false. Then records take values.
template <typename T>
void applyOrder(KeyedList<T> &list, const std::vector<std::pair<QString, T *>> &order,
    const QHash<const T *, T> &values, std::vector<std::unique_ptr<T>> &detached, bool keep)
{
    // Gathers every record reachable now, from the list and from detached, so an order can take
    // back a record an earlier undo removed. Example: undoing [A,B] to [A,B,C] pools A, B and C,
    // rebuilds [A,B] and moves C to detached; the redo pools A and B from the list, C from
    // detached, and rebuilds [A,B,C].
    std::unordered_map<const T *, std::unique_ptr<T>> pool;
    for (auto &e : list.takeAll())
        pool.emplace(e.rec.get(), std::move(e.rec));
    for (auto &rec : detached)
        pool.emplace(rec.get(), std::move(rec));
    detached.clear();
    std::vector<typename KeyedList<T>::Entry> entries;
    entries.reserve(order.size());
    for (const auto &[key, rec] : order) {
        auto it = pool.find(rec);
        // A record freed meanwhile cannot come back; the edit never frees records.
        if (it == pool.end())
            continue;
        entries.push_back({ key, std::move(it->second) });
        pool.erase(it);
    }
    // With keep false the leftovers stay in pool and are freed when it goes out of scope.
    if (keep)
        for (auto &[rec, owned] : pool)
            detached.push_back(std::move(owned));
    list.setAll(std::move(entries));
    // Values are written through the stored addresses after the list is rebuilt, so every record
    // named in values must still be alive; the keys are stored as const pointers, hence the cast.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        *const_cast<T *>(it.key()) = it.value();
}

// The five lists a recorded command can change; their models get a reset around every apply, since
// order and values may change together.
constexpr ProjectList announced[] = { ProjectList::Objects, ProjectList::Devices,
    ProjectList::Modules, ProjectList::PresenceSimulation, ProjectList::MacroTimes };

void beginReset(ProjectDocument &doc)
{
    for (ProjectList l : announced)
        doc.beginResetList(l);
}

void endReset(ProjectDocument &doc)
{
    for (ProjectList l : announced)
        doc.endResetList(l);
}

} // namespace

// The start snapshot, kept from construction until commit or rollback consumes it.
struct RecordedEdit::State
{
    ListState<TPSObj> objects;
    ListState<TDevice> devices;
    ListState<TPSModul> modules;
    QStringList presence;
    QStringList macroTimes;
    TPSObj *presenceSwitch = nullptr;
};

namespace {

class RecordedCommand : public QUndoCommand
{
public:
    RecordedCommand(ProjectDocument &doc, const QString &text)
        : m_doc(doc)
    {
        setText(text);
    }

    ListChange<TPSObj> objects;
    ListChange<TDevice> devices;
    ListChange<TPSModul> modules;
    QStringList presenceBefore, presenceAfter, macroTimesBefore, macroTimesAfter;
    TPSObj *switchBefore = nullptr;
    TPSObj *switchAfter = nullptr;

    // Nothing to push when all three lists match, both string lists are equal and the switch
    // points to the same object.
    bool isEmpty() const
    {
        return objects.isEmpty() && devices.isEmpty() && modules.isEmpty()
            && presenceBefore == presenceAfter && macroTimesBefore == macroTimesAfter
            && switchBefore == switchAfter;
    }

    void redo() override
    {
        // Models are reset before the lists are touched, so none reads a record while entries move
        // between list and pool.
        beginReset(m_doc);
        // The first run only tells the windows: the changes are in the project already.
        if (m_done)
            apply(false);
        m_done = true;
        endReset(m_doc);
    }
    void undo() override
    {
        beginReset(m_doc);
        apply(true);
        endReset(m_doc);
    }

private:
    // back selects the start state for undo and the committed state for redo. Records left out of
    // the applied order go to detached, so the command owns them until a later apply puts them
    // back or the command is destroyed.
    void apply(bool back)
    {
        Project &p = DocumentAccess::writable(m_doc);
        applyOrder(p.ObjList, back ? objects.orderBefore : objects.orderAfter,
            back ? objects.valuesBefore : objects.valuesAfter, objects.detached, true);
        applyOrder(p.DevList, back ? devices.orderBefore : devices.orderAfter,
            back ? devices.valuesBefore : devices.valuesAfter, devices.detached, true);
        applyOrder(p.ModulList, back ? modules.orderBefore : modules.orderAfter,
            back ? modules.valuesBefore : modules.valuesAfter, modules.detached, true);
        p.AnwSimList = back ? presenceBefore : presenceAfter;
        p.MakroTimeList = back ? macroTimesBefore : macroTimesAfter;
        p.AnwSimSwitch = back ? switchBefore : switchAfter;
    }

    ProjectDocument &m_doc;
    bool m_done = false;
};

} // namespace

RecordedEdit::RecordedEdit(ProjectDocument &doc)
    : m_doc(doc)
    , m_before(std::make_unique<State>())
{
    const Project &p = doc.project();
    m_before->objects = capture(p.ObjList);
    m_before->devices = capture(p.DevList);
    m_before->modules = capture(p.ModulList);
    m_before->presence = p.AnwSimList;
    m_before->macroTimes = p.MakroTimeList;
    m_before->presenceSwitch = p.AnwSimSwitch;
}

RecordedEdit::~RecordedEdit()
{
    if (!m_done)
        rollback();
}

Project &RecordedEdit::project()
{
    return DocumentAccess::writable(m_doc);
}

bool RecordedEdit::commit(const QString &text)
{
    // A second commit, or a commit after rollback, does nothing and returns false.
    if (m_done)
        return false;
    // Set before comparing so the destructor does not roll back changes now held by the command.
    m_done = true;
    const Project &p = DocumentAccess::writable(m_doc);
    auto command = std::make_unique<RecordedCommand>(m_doc, text);
    command->objects = compare(m_before->objects, p.ObjList);
    command->devices = compare(m_before->devices, p.DevList);
    command->modules = compare(m_before->modules, p.ModulList);
    command->presenceBefore = m_before->presence;
    command->presenceAfter = p.AnwSimList;
    command->macroTimesBefore = m_before->macroTimes;
    command->macroTimesAfter = p.MakroTimeList;
    command->switchBefore = m_before->presenceSwitch;
    command->switchAfter = p.AnwSimSwitch;
    // The snapshot's orders were moved into the command, so the snapshot is dropped here.
    m_before.reset();
    // An empty command is freed without being pushed; the project and the undo stack stay as they
    // are.
    if (command->isEmpty())
        return false;
    // The push runs redo once, and that first redo only sends the reset announcements, since the
    // changes are already in the project.
    m_doc.push(command.release());
    return true;
}

void RecordedEdit::rollback()
{
    if (m_done)
        return;
    m_done = true;
    Project &p = DocumentAccess::writable(m_doc);
    // Models are told before any record is freed, so none keeps reading a record being destroyed.
    beginReset(m_doc);
    std::vector<std::unique_ptr<TPSObj>> objects;
    std::vector<std::unique_ptr<TDevice>> devices;
    std::vector<std::unique_ptr<TPSModul>> modules;
    // Empty vectors and keep false: records added during the edit are freed, and the full value
    // copies return each old record to its start value.
    applyOrder(p.ObjList, m_before->objects.order, m_before->objects.values, objects, false);
    applyOrder(p.DevList, m_before->devices.order, m_before->devices.values, devices, false);
    applyOrder(p.ModulList, m_before->modules.order, m_before->modules.values, modules, false);
    p.AnwSimList = m_before->presence;
    p.MakroTimeList = m_before->macroTimes;
    p.AnwSimSwitch = m_before->presenceSwitch;
    m_before.reset();
    endReset(m_doc);
}
