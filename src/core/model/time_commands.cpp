#include "core/model/time_commands.h"

#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/snapshot_command.h"

namespace {

void applyMacroTimes(ProjectDocument &doc, const QStringList &rows)
{
    doc.beginResetList(ProjectList::MacroTimes);
    DocumentAccess::writable(doc).MakroTimeList = rows;
    doc.endResetList(ProjectList::MacroTimes);
}

void applyPresence(ProjectDocument &doc, const QStringList &rows)
{
    doc.beginResetList(ProjectList::PresenceSimulation);
    DocumentAccess::writable(doc).AnwSimList = rows;
    doc.endResetList(ProjectList::PresenceSimulation);
}

void applyHeating(ProjectDocument &doc, const QString &profiles)
{
    DocumentAccess::writable(doc).HeatProfiles = profiles;
}

void applySun(ProjectDocument &doc, const TSunData &data)
{
    DocumentAccess::writable(doc).SunData = data;
}

bool sameSun(const TSunData &a, const TSunData &b)
{
    return a.PostalCode == b.PostalCode && a.Longitude == b.Longitude && a.Latitude == b.Latitude
        && a.SunriseCorr == b.SunriseCorr && a.SunsetCorr == b.SunsetCorr
        && a.SunriseEarliest == b.SunriseEarliest && a.SunriseLatest == b.SunriseLatest
        && a.SunsetEarliest == b.SunsetEarliest && a.SunsetLatest == b.SunsetLatest;
}

template <typename State>
bool push(ProjectDocument &doc, const char16_t *text, State before, State after,
    void (*apply)(ProjectDocument &, const State &))
{
    doc.push(new SnapshotCommand<State>(
        doc, QString::fromUtf16(text), std::move(before), std::move(after), apply));
    return true;
}

} // namespace

namespace projectcmd {

bool setMacroTimes(ProjectDocument &doc, const QStringList &rows)
{
    const QStringList &now = doc.project().MakroTimeList;
    return now != rows && push(doc, u"Ausführungszeiten ändern", now, rows, applyMacroTimes);
}

bool setPresenceSimulation(ProjectDocument &doc, const QStringList &rows)
{
    const QStringList &now = doc.project().AnwSimList;
    return now != rows && push(doc, u"Anwesenheitssimulation ändern", now, rows, applyPresence);
}

bool setHeatingProfiles(ProjectDocument &doc, const QString &profiles)
{
    const QString &now = doc.project().HeatProfiles;
    return now != profiles && push(doc, u"Heizprofile ändern", now, profiles, applyHeating);
}

bool setSunData(ProjectDocument &doc, const TSunData &data)
{
    const TSunData &now = doc.project().SunData;
    return !sameSun(now, data) && push(doc, u"Sonnenzeiten ändern", now, data, applySun);
}

} // namespace projectcmd
