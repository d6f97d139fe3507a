// The clocks: timers fire in time order, equal moments in the order they were set, timers
// set while firing are honoured, cancelled ones never fire.

#include "core/engine/engine_clock.h"

#include <QtTest>

using namespace engine;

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
};

QTEST_GUILESS_MAIN(TestEngineClock)
#include "test_engine_clock.moc"
