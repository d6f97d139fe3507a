#pragma once
// The engine's only notion of time: what time it is and a call at a given moment. The dry run
// and the tests use the virtual clock, which jumps from one timer to the next; the running
// engine uses the real clock, which sleeps in one timer until the earliest call is due.

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <map>
#include <utility>

namespace engine {

class EngineClock
{
public:
    using TimerId = quint64;

    virtual ~EngineClock() = default;
    virtual QDateTime now() const = 0;
    /// Calls fire once at `at` (at once, on the next turn, when `at` has passed).
    virtual TimerId callAt(const QDateTime &at, std::function<void()> fire) = 0;
    virtual void cancel(TimerId id) = 0;
};

/// Pending calls by due time; equal moments keep the order they were set in.
class TimerQueue
{
public:
    EngineClock::TimerId add(qint64 dueMs, std::function<void()> fire);
    void cancel(EngineClock::TimerId id);
    bool empty() const { return m_timers.empty(); }
    qint64 nextDue() const { return m_timers.begin()->first.first; }
    /// Removes and returns the earliest call.
    std::pair<qint64, std::function<void()>> takeFirst();

private:
    std::map<std::pair<qint64, EngineClock::TimerId>, std::function<void()>> m_timers;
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
/// timer waits for the earliest one. A wait is cut into pieces of at most an hour, so a
/// system clock set forward or back is noticed within the hour.
class RealClock : public QObject, public EngineClock
{
public:
    explicit RealClock(QObject *parent = nullptr);

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    TimerId callAt(const QDateTime &at, std::function<void()> fire) override;
    void cancel(TimerId id) override;

private:
    void arm();
    void fireDue();

    TimerQueue m_queue;
    QTimer m_timer;
};

} // namespace engine
