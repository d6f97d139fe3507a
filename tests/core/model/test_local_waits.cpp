// Waiting in a local event loop: the waits return when they should, and timers and
// processes go on meanwhile.

#include "core/model/run_process.h"
#include "core/model/wait_ms.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

class TestLocalWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitKeepsTimersGoing_data()
    {
        QTest::addColumn<UserInput>("input");
        QTest::newRow("input held back") << UserInput::HeldBack;
        QTest::newRow("input allowed") << UserInput::Allowed;
    }
    void waitKeepsTimersGoing()
    {
        QFETCH(UserInput, input);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(10);
        QElapsedTimer clock;
        clock.start();
        waitMs(200, input);
        QVERIFY(clock.elapsed() >= 190);
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }

    void processRunsToItsEnd()
    {
        QProcess p;
        p.setProgram(QStringLiteral("sh"));
        p.setArguments({ QStringLiteral("-c"), QStringLiteral("echo hallo; exit 3") });
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(0);
        QVERIFY(runProcess(p, -1, UserInput::HeldBack));
        QCOMPARE(p.exitCode(), 3);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("hallo\n"));
        QVERIFY(ticks > 0);
    }

    void processThatCannotStart()
    {
        QProcess p;
        p.setProgram(QStringLiteral("/nonexistent/program"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runProcess(p, -1, UserInput::HeldBack)); // no limit, yet no hang
        QCOMPARE(p.error(), QProcess::FailedToStart);
        QVERIFY(clock.elapsed() < 5000);
    }

    void processOverItsTime()
    {
        QProcess p;
        p.setProgram(QStringLiteral("sleep"));
        p.setArguments({ QStringLiteral("10") });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runProcess(p, 100, UserInput::Allowed));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(p.state() != QProcess::NotRunning); // left to the caller
        p.kill();
        QVERIFY(p.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestLocalWaits)
#include "test_local_waits.moc"
