#include "core/time/time_tables.h"

#include "core/model/locale_format.h"
#include "core/model/project.h"
#include "core/model/state_strings.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace timetable {

namespace {

QString cell(const QStringList &row, int i)
{
    return row.value(i).trimmed();
}

QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

QStringList MacroChoices(const Project &project)
{
    QStringList names;
    for (const auto &e : project.ObjList) {
        const TPSObj &o = *e.rec;
        if (o.Used && o.InternObj == 0 && o.HdwTyp != 1)
            names << o.ObjNam;
    }
    localefmt::sortGerman(names);
    return names;
}

const QStringList &ObjectDays()
{
    static const QStringList days { QStringLiteral("Täglich"), QStringLiteral("Montag"),
        QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
        QStringLiteral("Freitag"), QStringLiteral("Samstag"), QStringLiteral("Sonntag"),
        QStringLiteral("Montag-Freitag"), QStringLiteral("Samstag/Sonntag") };
    return days;
}

bool HasTimeTable(const TPSObj &obj)
{
    if (obj.HdwTyp == 2)
        return false;
    return obj.ObjArt == QLatin1Char('U') || obj.ObjArt == QLatin1Char('M')
        || obj.ObjTyp == QLatin1String("Dimmer") || obj.ObjTyp == QLatin1String("Raumthermostat");
}

bool HasDuration(const TPSObj &obj)
{
    return obj.ValCode == 2;
}

bool HasValue(const TPSObj &obj)
{
    return obj.ObjTyp != QLatin1String("Makro");
}

QStringList ValueChoices(const TPSObj &obj)
{
    const int code = obj.ValCode;
    if (obj.ObjArt == QLatin1Char('U')) {
        QStringList states = StateNames(obj.TypInfo);
        // A lock's third state is what the lock reports, nothing to set.
        if (code == 5 && states.size() >= 3)
            states.removeAt(2);
        return states;
    }
    if (code == 40 || code == 40000)
        return numbers(0, int(std::lround(obj.maxVal)));
    if (code >= 40001 && code <= 41000)
        return numbers(0, code - 40000);
    if (code == 10000 || code == 10010) {
        QStringList out;
        for (int tenths = 60; tenths <= 300; tenths += 5)
            out << QString::number(tenths / 10) + QLatin1Char(',') + QString::number(tenths % 10);
        return out;
    }
    return {};
}

QString DurationRefusal(const QString &value, const QString &duration)
{
    if (value.trimmed() == QLatin1String("aus") && !duration.trimmed().isEmpty())
        return QStringLiteral("Ausschalten für eine bestimmte Dauer wird nicht unterstützt");
    return {};
}

QStringList ObjectRows(const QList<QStringList> &grid)
{
    QStringList rows;
    for (const QStringList &row : grid) {
        const QString day = cell(row, 1), time = cell(row, 2);
        if (day.isEmpty() || time.isEmpty())
            continue;
        const QString value = cell(row, 0).isEmpty() ? QStringLiteral(" ") : cell(row, 0);
        rows << value + QLatin1Char(';') + day + QLatin1Char(';') + time + QLatin1Char(';')
                + cell(row, 3);
    }
    return rows;
}

bool DayCovers(const QString &day, QDate date)
{
    // Bits from Saturday (1) up to Sunday (64); Qt counts Monday 1 .. Sunday 7.
    static const int bit[8] = { 0, 32, 16, 8, 4, 2, 1, 64 };
    const int mask = DayMask(day.trimmed());
    return mask < 128 && date.isValid() && (mask & bit[date.dayOfWeek()]) != 0;
}

namespace {

// A local time the autumn change shows twice means its first showing; Qt may hand out either.
QDateTime FirstOccurrence(const QDateTime &moment)
{
    const QTimeZone zone = moment.timeZone();
    const QTimeZone::OffsetData change = zone.previousTransition(moment.addSecs(1));
    if (!change.atUtc.isValid())
        return moment;
    const int fold = zone.offsetFromUtc(change.atUtc.addSecs(-1)) - change.offsetFromUtc;
    if (fold <= 0)
        return moment;
    const QDateTime earlier = moment.addSecs(-fold);
    const QDateTime shown = earlier.toTimeZone(zone);
    return shown.date() == moment.date() && shown.time() == moment.time() ? earlier : moment;
}

} // namespace

QList<QDateTime> NextFirings(const QString &day, const QString &time, const QDateTime &after,
    int count, const SunLookup &sun)
{
    QList<QDateTime> out;
    const QString t = time.trimmed();
    const bool sunrise = t == QLatin1String("Sonnenaufgang");
    const bool sunset = t == QLatin1String("Sonnenuntergang");
    int seconds = 0;
    if (!sunrise && !sunset && !ParseTimeOfDay(t, seconds))
        return out;
    if ((sunrise || sunset) && !sun)
        return out;
    const QTimeZone zone = after.timeZone();
    QDate date = after.date();
    for (int i = 0; i <= 366 && out.size() < count; ++i, date = date.addDays(1)) {
        if (!DayCovers(day, date))
            continue;
        QTime at = QTime(0, 0).addSecs(seconds);
        if (sunrise || sunset) {
            const std::optional<QTime> event = sun(date, sunrise);
            if (!event)
                continue;
            at = *event;
        }
        QDateTime moment(date, at, zone);
        if (!moment.isValid() || moment.time() != at) {
            // The spring change skips this time: it fires when the clock jumps.
            const QTimeZone::OffsetData jump
                = zone.nextTransition(QDateTime(date, QTime(0, 0), zone));
            if (jump.atUtc.isValid())
                moment = jump.atUtc.toTimeZone(zone);
        }
        moment = FirstOccurrence(moment);
        if (moment > after)
            out << moment;
    }
    return out;
}

} // namespace timetable
