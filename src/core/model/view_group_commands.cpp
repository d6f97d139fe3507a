#include "core/model/view_group_commands.h"

#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/snapshot_command.h"

#include <QHash>
#include <QUndoCommand>

#include <functional>
#include <vector>

namespace {

std::unique_ptr<TViewInfo> cloneView(const TViewInfo &v)
{
    auto c = std::make_unique<TViewInfo>();
    c->Name = v.Name;
    c->BitmapNam = v.BitmapNam;
    c->StdDir = v.StdDir;
    c->Mode = v.Mode;
    c->ObjCnt = v.ObjCnt;
    c->BKColor = v.BKColor;
    if (v.ListInfoViewP)
        c->ListInfoViewP = std::make_unique<TListViewInfo>(*v.ListInfoViewP);
    c->Top = v.Top;
    c->Left = v.Left;
    c->Width = v.Width;
    c->Height = v.Height;
    c->WindowsState = v.WindowsState;
    return c;
}

struct ViewState
{
    std::vector<std::pair<QString, std::unique_ptr<TViewInfo>>> views;
    QHash<TPSObj *, QList<TPlan>> plans; // only the objects a command touches

    static ViewState of(const Project &p, const QList<TPSObj *> &objects)
    {
        ViewState s;
        for (qsizetype i = 0; i < p.ViewList.count(); ++i)
            s.views.emplace_back(p.ViewList.keyAt(i), cloneView(*p.ViewList.at(i)));
        for (TPSObj *o : objects)
            s.plans.insert(o, o->Plan);
        return s;
    }
    void applyTo(Project &p) const
    {
        p.ViewList.clear();
        for (const auto &[key, view] : views)
            p.ViewList.append(key, cloneView(*view));
        for (auto it = plans.cbegin(); it != plans.cend(); ++it)
            it.key()->Plan = it.value();
    }
};

void applyViews(ProjectDocument &doc, const ViewState &s)
{
    Project &p = DocumentAccess::writable(doc);
    doc.beginResetList(ProjectList::Views);
    s.applyTo(p);
    doc.endResetList(ProjectList::Views);
    for (auto it = s.plans.cbegin(); it != s.plans.cend(); ++it) {
        const qsizetype i = p.ObjList.indexOfRecord(it.key());
        if (i >= 0)
            doc.announceRecordChanged(ProjectList::Objects, i);
    }
}

void applyGroups(ProjectDocument &doc, const QStringList &groups)
{
    doc.beginResetList(ProjectList::Groups);
    DocumentAccess::writable(doc).GroupList = groups;
    doc.endResetList(ProjectList::Groups);
}

// Objects with a placement on the named view.
QList<TPSObj *> placedOn(const Project &p, const QString &view)
{
    QList<TPSObj *> out;
    for (const auto &e : p.ObjList)
        for (const TPlan &plan : e.rec->Plan)
            if (plan.Name == view) {
                out.append(e.rec.get());
                break;
            }
    return out;
}

// Runs change on the project, then pushes it as one command; the change is done again by
// the first redo, so the project must come back to the state before first.
bool changeViews(ProjectDocument &doc, const QString &text, const QList<TPSObj *> &objects,
    const std::function<void(Project &)> &change)
{
    Project &p = DocumentAccess::writable(doc);
    ViewState before = ViewState::of(p, objects);
    change(p);
    ViewState after = ViewState::of(p, objects);
    before.applyTo(p);
    doc.push(
        new SnapshotCommand<ViewState>(doc, text, std::move(before), std::move(after), applyViews));
    return true;
}

qsizetype viewIndex(const Project &p, const QString &name)
{
    const TViewInfo *v = p.ViewList.find(name);
    return v ? p.ViewList.indexOfRecord(v) : -1;
}

} // namespace

namespace projectcmd {

bool createView(ProjectDocument &doc, const QString &name, int width, int height)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || doc.project().ViewList.find(n))
        return false;
    return changeViews(doc, QStringLiteral("Ansicht anlegen"), {}, [&](Project &p) {
        auto v = std::make_unique<TViewInfo>();
        v->Name = n;
        v->BKColor = 0xFFFFFF;
        v->Top = 100;
        v->Left = 100;
        v->Width = width;
        v->Height = height;
        p.ViewList.append(n, std::move(v));
    });
}

bool renameView(ProjectDocument &doc, const QString &oldName, const QString &newName)
{
    const Project &p = doc.project();
    const qsizetype i = viewIndex(p, oldName);
    const QString n = newName.trimmed();
    if (i < 0 || n.isEmpty())
        return false;
    const TViewInfo *holder = p.ViewList.find(n);
    if (holder && holder != p.ViewList.at(i))
        return false;
    const QString old = p.ViewList.at(i)->Name;
    if (old == n)
        return false;
    return changeViews(
        doc, QStringLiteral("Ansicht umbenennen"), placedOn(p, old), [&](Project &pr) {
            for (const auto &e : pr.ObjList)
                for (TPlan &plan : e.rec->Plan)
                    if (plan.Name == old)
                        plan.Name = n;
            pr.ViewList.at(i)->Name = n;
            pr.ViewList.setKey(i, n);
        });
}

bool deleteView(ProjectDocument &doc, const QString &name)
{
    const Project &p = doc.project();
    const qsizetype i = viewIndex(p, name);
    if (i < 0)
        return false;
    const QString old = p.ViewList.at(i)->Name;
    return changeViews(doc, QStringLiteral("Ansicht löschen"), placedOn(p, old), [&](Project &pr) {
        for (const auto &e : pr.ObjList)
            for (TPlan &plan : e.rec->Plan)
                if (plan.Name == old)
                    plan.Name.clear();
        pr.ViewList.take(i);
    });
}

bool moveView(ProjectDocument &doc, qsizetype from, qsizetype to)
{
    const Project &p = doc.project();
    const qsizetype n = p.ViewList.count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    return changeViews(doc, QStringLiteral("Ansicht verschieben"), {}, [&](Project &pr) {
        const QString key = pr.ViewList.keyAt(from);
        std::unique_ptr<TViewInfo> v = pr.ViewList.take(from);
        pr.ViewList.insert(to, key, std::move(v));
    });
}

bool setViewPicture(
    ProjectDocument &doc, const QString &name, const QString &bitmapNam, quint8 stdDir)
{
    const Project &p = doc.project();
    const qsizetype i = viewIndex(p, name);
    if (i < 0)
        return false;
    const TViewInfo *v = p.ViewList.at(i);
    if (v->BitmapNam == bitmapNam && v->StdDir == stdDir)
        return false;
    return changeViews(doc, QStringLiteral("Hintergrundbild"), {}, [&](Project &pr) {
        pr.ViewList.at(i)->BitmapNam = bitmapNam;
        pr.ViewList.at(i)->StdDir = stdDir;
    });
}

bool setViewColor(ProjectDocument &doc, const QString &name, quint32 color)
{
    const Project &p = doc.project();
    const qsizetype i = viewIndex(p, name);
    if (i < 0 || p.ViewList.at(i)->BKColor == color)
        return false;
    return changeViews(doc, QStringLiteral("Hintergrundfarbe"), {},
        [&](Project &pr) { pr.ViewList.at(i)->BKColor = color; });
}

bool addGroup(ProjectDocument &doc, const QString &name)
{
    const QString n = name.trimmed();
    const QStringList &groups = doc.project().GroupList;
    if (n.isEmpty() || groups.contains(n, Qt::CaseInsensitive))
        return false;
    QStringList after = groups;
    after.append(n);
    after.sort(Qt::CaseInsensitive);
    doc.push(new SnapshotCommand<QStringList>(
        doc, QStringLiteral("Gruppe anlegen"), groups, after, applyGroups));
    return true;
}

bool deleteGroup(ProjectDocument &doc, const QString &name)
{
    const QStringList &groups = doc.project().GroupList;
    const qsizetype i = groups.indexOf(name);
    if (i < 0)
        return false;
    QStringList after = groups;
    after.removeAt(i);
    doc.push(new SnapshotCommand<QStringList>(
        doc, QStringLiteral("Gruppe löschen"), groups, after, applyGroups));
    return true;
}

} // namespace projectcmd
