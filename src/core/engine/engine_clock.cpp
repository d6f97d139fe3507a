#include "core/engine/engine_clock.h"

namespace engine {

VirtualClock::VirtualClock(const QDateTime &start)
    : m_now(start)
{
}

EngineClock::TimerId VirtualClock::callAt(const QDateTime &at, std::function<void()> fire)
{
    const TimerId id = m_next++;
    const qint64 due = std::max(at.toMSecsSinceEpoch(), m_now.toMSecsSinceEpoch());
    m_timers.emplace(std::make_pair(due, id), std::move(fire));
    m_due.emplace(id, due);
    return id;
}

void VirtualClock::cancel(TimerId id)
{
    const auto it = m_due.find(id);
    if (it == m_due.end())
        return;
    m_timers.erase(std::make_pair(it->second, id));
    m_due.erase(it);
}

QDateTime VirtualClock::nextTimer() const
{
    if (m_timers.empty())
        return {};
    return QDateTime::fromMSecsSinceEpoch(m_timers.begin()->first.first, m_now.timeZone());
}

void VirtualClock::runUntil(const QDateTime &end)
{
    const qint64 last = end.toMSecsSinceEpoch();
    while (!m_timers.empty() && m_timers.begin()->first.first <= last) {
        auto node = m_timers.extract(m_timers.begin());
        m_due.erase(node.key().second);
        m_now = QDateTime::fromMSecsSinceEpoch(node.key().first, m_now.timeZone());
        node.mapped()();
    }
    if (last > m_now.toMSecsSinceEpoch())
        m_now = QDateTime::fromMSecsSinceEpoch(last, m_now.timeZone());
}

} // namespace engine
