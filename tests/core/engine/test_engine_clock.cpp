// The clocks: timers fire in time order, equal moments in the order they were set, timers
// set while firing are honoured, cancelled ones never fire. The real clock keeps wall
// moments and waits apart when the system clock is set forward or back.

#include "core/engine/engine_clock.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>

using namespace engine;

namespace {

// A system clock a test can set: the real time plus an offset. The clock looks every 50 ms
// instead of every hour, so a jump is noticed within the test's patience.
struct SettableWallClock
{
    std::shared_ptr<std::atomic<qint64>> offset = std::make_shared<std::atomic<qint64>>(0);

    RealClock::Source source() const
    {
        RealClock::Source s;
        s.wallMs = [offset = offset] { return QDateTime::currentMSecsSinceEpoch() + *offset; };
        s.zone = QTimeZone::utc();
        s.longestWaitMs = 50;
        return s;
    }
    void jump(qint64 ms) { *offset += ms; }
};

constexpr qint64 kHour = 3600 * 1000;

} // namespace

class TestEngineClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firesInOrderAndFollowsChains()
    {
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc());
        VirtualClock clock(start);
        QStringList log;
        const auto note = [&](const char *what) {
            log << QStringLiteral("%1 %2").arg(
                clock.now().toString(QStringLiteral("HH:mm:ss")), QLatin1String(what));
        };
        clock.callAt(start.addSecs(60), [&] { note("b"); });
        clock.callAt(start.addSecs(10), [&] {
            note("a");
            // A timer set while firing, due before the others.
            clock.callAt(clock.now().addSecs(5), [&] { note("a+5"); });
        });
        clock.callAt(start.addSecs(60), [&] { note("c"); });
        const auto gone = clock.callAt(start.addSecs(30), [&] { note("cancelled"); });
        clock.callAt(start.addSecs(-100), [&] { note("past"); });
        clock.callAt(start.addSecs(3600), [&] { note("later"); });
        clock.cancel(gone);
        clock.cancel(gone);

        clock.runUntil(start.addSecs(120));
        QCOMPARE(log,
            QStringList({ QStringLiteral("08:00:00 past"), QStringLiteral("08:00:10 a"),
                QStringLiteral("08:00:15 a+5"), QStringLiteral("08:01:00 b"),
                QStringLiteral("08:01:00 c") }));
        QCOMPARE(clock.now(), start.addSecs(120));
        QCOMPARE(clock.nextTimer(), start.addSecs(3600));
    }

    // The real clock waits in the event loop and fires each call once, at or after its
    // moment, the earliest first.
    void realClockFiresOnTime()
    {
        RealClock clock;
        QStringList log;
        QList<qint64> lateness;
        const QDateTime start = clock.now();
        const auto call = [&](int ms, const char *name) {
            const QDateTime due = start.addMSecs(ms);
            return clock.callAt(due, [&, due, name] {
                log << QLatin1String(name);
                lateness << due.msecsTo(clock.now());
            });
        };
        call(150, "c");
        call(50, "a");
        const auto gone = call(100, "cancelled");
        call(-1000, "past");
        call(120, "b");
        clock.cancel(gone);
        QTRY_COMPARE(log.size(), 4);
        QCOMPARE(log,
            QStringList({ QStringLiteral("past"), QStringLiteral("a"), QStringLiteral("b"),
                QStringLiteral("c") }));
        for (const qint64 late : std::as_const(lateness))
            QVERIFY(late >= 0);
        QTest::qWait(100);
        QCOMPARE(log.size(), 4);
    }

    // Forward: the moments jumped over fire once, late, in their order; a moment still ahead
    // waits; a wait set before the jump lasts its time.
    void forwardJumpFiresPassedMomentsOnce()
    {
        SettableWallClock wall;
        RealClock clock(wall.source());
        QList<qint64> jumps;
        clock.onJump = [&](qint64 ms) { jumps << ms; };
        QStringList log;
        const QDateTime start = clock.now();
        clock.callAt(start.addMSecs(2 * kHour), [&] { log << QStringLiteral("2h"); });
        clock.callAt(start.addMSecs(kHour), [&] { log << QStringLiteral("1h"); });
        clock.callAt(start.addMSecs(5 * kHour), [&] { log << QStringLiteral("5h"); });
        QElapsedTimer real;
        real.start();
        qint64 waited = -1;
        clock.callIn(400, [&] {
            waited = real.elapsed();
            log << QStringLiteral("wait");
        });
        wall.jump(3 * kHour);
        QTRY_COMPARE(log.size(), 2);
        QCOMPARE(log, QStringList({ QStringLiteral("1h"), QStringLiteral("2h") }));
        QTRY_COMPARE(log.size(), 3);
        QCOMPARE(log.last(), QStringLiteral("wait"));
        QVERIFY2(waited >= 400 && waited < 1400, qPrintable(QString::number(waited)));
        QTest::qWait(200);
        QCOMPARE(log.size(), 3);
        QCOMPARE(jumps.size(), 1);
        QVERIFY(qAbs(jumps.first() - 3 * kHour) < 1000);
    }

    // Back: what fired does not fire again, a wall moment moves away with the clock, a wait
    // still ends after its own time and not an hour later.
    void backwardJumpFiresNothingTwice()
    {
        SettableWallClock wall;
        RealClock clock(wall.source());
        QStringList log;
        const QDateTime start = clock.now();
        // Sets itself again for an hour later, as a time-table row does after firing.
        std::function<void(QDateTime)> row = [&](const QDateTime &at) {
            clock.callAt(at, [&, at] {
                log << QStringLiteral("row %1").arg(start.msecsTo(at));
                row(at.addMSecs(kHour));
            });
        };
        row(start.addMSecs(100));
        QTRY_COMPARE(log.size(), 1);
        wall.jump(-kHour / 2);
        clock.callAt(clock.now().addMSecs(kHour / 2 + 300), [&] { log << QStringLiteral("wall"); });
        QElapsedTimer real;
        real.start();
        qint64 waited = -1;
        clock.callIn(300, [&] {
            waited = real.elapsed();
            log << QStringLiteral("wait");
        });
        wall.jump(-kHour);
        QTRY_COMPARE(log.size(), 2);
        QCOMPARE(log, QStringList({ QStringLiteral("row 100"), QStringLiteral("wait") }));
        QVERIFY2(waited >= 300 && waited < 1300, qPrintable(QString::number(waited)));
        // Set forward past the row's next hour: the wall moment and that hour come once,
        // nothing from before repeats.
        wall.jump(kHour + kHour / 2 + kHour);
        QTRY_COMPARE(log.size(), 4);
        QCOMPARE(
            log.mid(2), QStringList({ QStringLiteral("wall"), QStringLiteral("row 3600100") }));
        QTest::qWait(200);
        QCOMPARE(log.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestEngineClock)
#include "test_engine_clock.moc"
