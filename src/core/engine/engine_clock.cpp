#include "core/engine/engine_clock.h"

namespace engine {

namespace {
constexpr qint64 kLongestWaitMs = 3600 * 1000;
}

EngineClock::TimerId TimerQueue::add(qint64 dueMs, std::function<void()> fire)
{
    const EngineClock::TimerId id = m_next++;
    m_timers.emplace(std::make_pair(dueMs, id), std::move(fire));
    m_due.emplace(id, dueMs);
    return id;
}

void TimerQueue::cancel(EngineClock::TimerId id)
{
    const auto it = m_due.find(id);
    if (it == m_due.end())
        return;
    m_timers.erase(std::make_pair(it->second, id));
    m_due.erase(it);
}

std::pair<qint64, std::function<void()>> TimerQueue::takeFirst()
{
    auto node = m_timers.extract(m_timers.begin());
    m_due.erase(node.key().second);
    return { node.key().first, std::move(node.mapped()) };
}

VirtualClock::VirtualClock(const QDateTime &start)
    : m_now(start)
{
}

EngineClock::TimerId VirtualClock::callAt(const QDateTime &at, std::function<void()> fire)
{
    return m_queue.add(
        std::max(at.toMSecsSinceEpoch(), m_now.toMSecsSinceEpoch()), std::move(fire));
}

QDateTime VirtualClock::nextTimer() const
{
    if (m_queue.empty())
        return {};
    return QDateTime::fromMSecsSinceEpoch(m_queue.nextDue(), m_now.timeZone());
}

void VirtualClock::runUntil(const QDateTime &end)
{
    const qint64 last = end.toMSecsSinceEpoch();
    while (!m_queue.empty() && m_queue.nextDue() <= last) {
        auto [due, fire] = m_queue.takeFirst();
        m_now = QDateTime::fromMSecsSinceEpoch(due, m_now.timeZone());
        fire();
    }
    if (last > m_now.toMSecsSinceEpoch())
        m_now = QDateTime::fromMSecsSinceEpoch(last, m_now.timeZone());
}

RealClock::RealClock(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RealClock::fireDue);
}

EngineClock::TimerId RealClock::callAt(const QDateTime &at, std::function<void()> fire)
{
    const TimerId id = m_queue.add(at.toMSecsSinceEpoch(), std::move(fire));
    arm();
    return id;
}

void RealClock::cancel(TimerId id)
{
    m_queue.cancel(id);
    arm();
}

void RealClock::arm()
{
    if (m_queue.empty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = m_queue.nextDue() - QDateTime::currentMSecsSinceEpoch();
    m_timer.start(int(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}

void RealClock::fireDue()
{
    // Calls set while firing wait for the next turn, so a call that sets itself again for
    // "now" cannot keep the event loop from other work.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<std::function<void()>> due;
    while (!m_queue.empty() && m_queue.nextDue() <= now)
        due.push_back(m_queue.takeFirst().second);
    for (auto &fire : due)
        fire();
    arm();
}

} // namespace engine
