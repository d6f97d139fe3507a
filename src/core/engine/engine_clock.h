#pragma once
// The engine's only notion of time: what time it is and a call at a given moment. The dry run
// and the tests use the virtual clock, which jumps from one timer to the next.

#include <QDateTime>
#include <QTimeZone>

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

/// Time stands still until the owner advances it; timers due at the same moment fire in
/// the order they were set.
class VirtualClock : public EngineClock
{
public:
    explicit VirtualClock(const QDateTime &start);

    QDateTime now() const override { return m_now; }
    TimerId callAt(const QDateTime &at, std::function<void()> fire) override;
    void cancel(TimerId id) override;

    /// Fires every timer due up to `end` (timers set on the way included), then stands at
    /// end. A time before now only fires what is already due.
    void runUntil(const QDateTime &end);
    /// The moment of the next timer; invalid when none is set.
    QDateTime nextTimer() const;

private:
    // Keyed by (ms since epoch, sequence) so equal moments keep their order.
    std::map<std::pair<qint64, TimerId>, std::function<void()>> m_timers;
    std::map<TimerId, qint64> m_due;
    QDateTime m_now;
    TimerId m_next = 1;
};

} // namespace engine
