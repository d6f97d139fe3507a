#pragma once
// The engine's only notion of time: what time it is and a call at a given moment. The dry run
// and the tests use the virtual clock, which jumps from one timer to the next; the running
// engine uses the real clock, which sleeps in one timer until the earliest call is due.

#include <QDateTime>
#include <QObject>
#include <QSocketNotifier>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace engine {

class EngineClock
{
public:
    using TimerId = quint64;

    virtual ~EngineClock() = default;
    virtual QDateTime now() const = 0;
    /// Calls fire once at `at` (at once, on the next turn, when `at` has passed). The moment
    /// is one on the wall clock: setting the system clock moves it.
    virtual TimerId callAt(const QDateTime &at, std::function<void()> fire) = 0;
    /// A wait of `ms` that lasts that long whatever the wall clock does meanwhile.
    virtual TimerId callIn(qint64 ms, std::function<void()> fire)
    {
        return callAt(now().addMSecs(ms), std::move(fire));
    }
    virtual void cancel(TimerId id) = 0;
};

/// Pending calls by due time; equal moments keep the order they were set in.
class TimerQueue
{
public:
    EngineClock::TimerId add(qint64 dueMs, std::function<void()> fire, bool relative = false);
    void cancel(EngineClock::TimerId id);
    /// Moves the calls added as relative by `deltaMs`; the others keep their moment.
    void shiftRelative(qint64 deltaMs);
    bool empty() const { return m_timers.empty(); }
    qint64 nextDue() const { return m_timers.begin()->first.first; }
    /// Removes and returns the earliest call.
    std::pair<qint64, std::function<void()>> takeFirst();

private:
    struct Entry
    {
        std::function<void()> fire;
        bool relative = false;
    };
    std::map<std::pair<qint64, EngineClock::TimerId>, Entry> m_timers;
    std::map<EngineClock::TimerId, qint64> m_due;
    EngineClock::TimerId m_next = 1;
};

/// Time stands still until the owner advances it.
class VirtualClock : public EngineClock
{
public:
    explicit VirtualClock(const QDateTime &start);

    QDateTime now() const override { return m_now; }
    TimerId callAt(const QDateTime &at, std::function<void()> fire) override;
    void cancel(TimerId id) override { m_queue.cancel(id); }

    /// Fires every timer due up to `end` (timers set on the way included), then stands at
    /// end. A time before now only fires what is already due.
    void runUntil(const QDateTime &end);
    /// The moment of the next timer; invalid when none is set.
    QDateTime nextTimer() const;

private:
    TimerQueue m_queue;
    QDateTime m_now;
};

/// The system clock in the local time zone. Nothing runs between calls: one single-shot
/// timer waits for the earliest one, never longer than an hour. On every wake and every new
/// call the wall clock is compared with the clock of the machine's uptime: a difference that
/// moved by a second or more is a clock set forward or back. Calls for a wall moment keep it:
/// those a forward jump passed fire once, late, in their order; after a backward jump nothing
/// fires twice, since each call fired is gone. Waits (callIn) move with the jump and so last
/// their time. On Linux the kernel also wakes the clock when the system clock is set.
class RealClock : public QObject, public EngineClock
{
public:
    struct Source
    {
        /// Milliseconds since the epoch; empty: the system clock.
        std::function<qint64()> wallMs;
        /// Invalid: the system's local time.
        QTimeZone zone;
        qint64 longestWaitMs = 3600 * 1000;
    };

    explicit RealClock(QObject *parent = nullptr);
    explicit RealClock(Source source, QObject *parent = nullptr);
    ~RealClock() override;

    QDateTime now() const override;
    TimerId callAt(const QDateTime &at, std::function<void()> fire) override;
    TimerId callIn(qint64 ms, std::function<void()> fire) override;
    void cancel(TimerId id) override;

    /// Told the size of every clock jump found (positive: set forward).
    std::function<void(qint64 ms)> onJump;
    /// How often the clock woke up, for the idle figures.
    quint64 wakeUps() const { return m_wakeUps; }

private:
    qint64 wallMs() const;
    void noticeJump();
    void arm();
    void fireDue();
    void watchClockSet();

    Source m_source;
    TimerQueue m_queue;
    QTimer m_timer;
    qint64 m_offset = 0; // wall clock minus uptime clock at the last look
    quint64 m_wakeUps = 0;
    int m_clockSetFd = -1;
    std::unique_ptr<QSocketNotifier> m_clockSet; // gone before its descriptor closes
};

} // namespace engine
