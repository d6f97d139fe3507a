#include "core/engine/engine_clock.h"

#include <chrono>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#endif

namespace engine {

namespace {

// Less than this between wall clock and uptime is the kernel's slewing, not a jump.
constexpr qint64 kJumpMs = 1000;

// Counts on through suspend, so a suspended machine is no clock jump and a wait ends on
// waking if its time passed while asleep.
qint64 uptimeMs()
{
#ifdef Q_OS_LINUX
    timespec ts {};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

EngineClock::TimerId TimerQueue::add(qint64 dueMs, std::function<void()> fire, bool relative)
{
    const EngineClock::TimerId id = m_next++;
    m_timers.emplace(std::make_pair(dueMs, id), Entry { std::move(fire), relative });
    m_due.emplace(id, dueMs);
    return id;
}

void TimerQueue::shiftRelative(qint64 deltaMs)
{
    std::vector<decltype(m_timers)::node_type> moved;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        auto here = it++;
        if (here->second.relative)
            moved.push_back(m_timers.extract(here));
    }
    for (auto &node : moved) {
        const EngineClock::TimerId id = node.key().second;
        const qint64 due = node.key().first + deltaMs;
        node.key() = std::make_pair(due, id);
        m_due[id] = due;
        m_timers.insert(std::move(node));
    }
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
    return { node.key().first, std::move(node.mapped().fire) };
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
    : RealClock(Source {}, parent)
{
}

RealClock::RealClock(Source source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        ++m_wakeUps;
        fireDue();
    });
    m_offset = wallMs() - uptimeMs();
    if (!m_source.wallMs)
        watchClockSet();
}

RealClock::~RealClock()
{
    m_clockSet.reset();
#ifdef Q_OS_LINUX
    if (m_clockSetFd >= 0)
        ::close(m_clockSetFd);
#endif
}

qint64 RealClock::wallMs() const
{
    return m_source.wallMs ? m_source.wallMs() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime RealClock::now() const
{
    return m_source.zone.isValid() ? QDateTime::fromMSecsSinceEpoch(wallMs(), m_source.zone)
                                   : QDateTime::fromMSecsSinceEpoch(wallMs());
}

EngineClock::TimerId RealClock::callAt(const QDateTime &at, std::function<void()> fire)
{
    noticeJump();
    const TimerId id = m_queue.add(at.toMSecsSinceEpoch(), std::move(fire));
    arm();
    return id;
}

EngineClock::TimerId RealClock::callIn(qint64 ms, std::function<void()> fire)
{
    noticeJump();
    const TimerId id = m_queue.add(wallMs() + std::max<qint64>(ms, 0), std::move(fire), true);
    arm();
    return id;
}

void RealClock::cancel(TimerId id)
{
    m_queue.cancel(id);
    arm();
}

void RealClock::noticeJump()
{
    const qint64 offset = wallMs() - uptimeMs();
    const qint64 jump = offset - m_offset;
    m_offset = offset;
    if (std::abs(jump) < kJumpMs)
        return;
    m_queue.shiftRelative(jump);
    if (onJump)
        onJump(jump);
}

void RealClock::arm()
{
    if (m_queue.empty()) {
        m_timer.stop();
        return;
    }
    const qint64 wait = m_queue.nextDue() - wallMs();
    m_timer.start(int(std::clamp<qint64>(wait, 0, m_source.longestWaitMs)));
}

void RealClock::fireDue()
{
    noticeJump();
    // Calls set while firing wait for the next turn, so a call that sets itself again for
    // "now" cannot keep the event loop from other work.
    const qint64 now = wallMs();
    std::vector<std::function<void()>> due;
    while (!m_queue.empty() && m_queue.nextDue() <= now)
        due.push_back(m_queue.takeFirst().second);
    for (auto &fire : due)
        fire();
    arm();
}

// The kernel cancels a timer of the wall clock marked so whenever someone sets the clock;
// its descriptor then becomes readable, and the clock looks again at once instead of on its
// next hourly wake.
void RealClock::watchClockSet()
{
#ifdef Q_OS_LINUX
    m_clockSetFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockSetFd < 0)
        return;
    const auto setTrap = [fd = m_clockSetFd] {
        itimerspec never {};
        never.it_value.tv_sec = std::numeric_limits<time_t>::max();
        return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr)
            == 0;
    };
    if (!setTrap()) {
        ::close(m_clockSetFd);
        m_clockSetFd = -1;
        return;
    }
    m_clockSet = std::make_unique<QSocketNotifier>(m_clockSetFd, QSocketNotifier::Read);
    connect(m_clockSet.get(), &QSocketNotifier::activated, this, [this, setTrap] {
        quint64 expirations = 0;
        // ECANCELED is the news; the trap has to be set again to hear the next one.
        if (::read(m_clockSetFd, &expirations, sizeof expirations) < 0 && errno != ECANCELED
            && errno != EAGAIN) {
            m_clockSet->setEnabled(false); // the hourly wake still notices jumps
            return;
        }
        setTrap();
        ++m_wakeUps;
        fireDue();
    });
#endif
}

} // namespace engine
