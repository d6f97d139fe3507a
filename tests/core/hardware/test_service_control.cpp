// ServiceControl against fixtures/fake_systemctl.sh, a stand-in that keeps the unit's state in
// files of a temporary folder; the tests really run it.

#include "core/hardware/service_control.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// Each test runs the real ServiceControl against a copied script whose answers are set by small
// files written with put(); calls() then shows which commands reached it.
class TestServiceControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the executable copy inside the current temporary folder, handed to ServiceControl in
    // place of systemctl.
    QString m_systemctl;

    // Overwrites one control file of the fake with the given content and a trailing newline.
    void put(const char *name, const QByteArray &content)
    {
        QFile f(m_dir->filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content + '\n');
    }

    // Empty text when nothing has been called yet and the file does not exist.
    QString calls() const
    {
        QFile f(m_dir->filePath(QStringLiteral("calls")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private Q_SLOTS:
    // Runs before every test, so each one starts with a fresh folder, a freshly copied script and
    // the defaults below: unit bidcos.service, state inactive.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A copy with the execute bit set, whatever the checkout kept.
        m_systemctl = m_dir->filePath(QStringLiteral("systemctl"));
        QVERIFY(QFile::copy(
            testsupport::fixtureDir().filePath(QStringLiteral("fake_systemctl.sh")), m_systemctl));
        QVERIFY(QFile::setPermissions(m_systemctl, QFile::ReadOwner | QFile::ExeOwner));
        // Tells the fake which folder holds its control files and its call log.
        qputenv("FAKE_SYSTEMCTL_DIR", m_dir->path().toLocal8Bit());
        put("unit", "bidcos.service");
        put("state", "inactive");
    }

    void statesAreNumberedAsTheCallersTestThem_data()
    {
        QTest::addColumn<QByteArray>("activeState");
        QTest::addColumn<int>("state");
        // Reloading counts as running and failed as stopped; any word not listed maps to kUnknown.
        QTest::newRow("active") << QByteArray("active") << ServiceControl::kRunning;
        QTest::newRow("reloading") << QByteArray("reloading") << ServiceControl::kRunning;
        QTest::newRow("activating") << QByteArray("activating") << ServiceControl::kStartPending;
        QTest::newRow("deactivating") << QByteArray("deactivating") << ServiceControl::kStopPending;
        QTest::newRow("inactive") << QByteArray("inactive") << ServiceControl::kStopped;
        QTest::newRow("failed") << QByteArray("failed") << ServiceControl::kStopped;
        QTest::newRow("unknown word") << QByteArray("maintenance") << ServiceControl::kUnknown;
    }
    void statesAreNumberedAsTheCallersTestThem()
    {
        QFETCH(QByteArray, activeState);
        QFETCH(int, state);
        put("state", activeState);
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        QCOMPARE(service.GetServiceState(), state);
        // One state query is a single show call for both properties and nothing else.
        QCOMPARE(calls(), QStringLiteral("show --property=LoadState,ActiveState bidcos.service\n"));
    }

    void stateIsUnknownWhenTheServiceCannotBeAsked()
    {
        put("state", "active");
        // The fake knows only the unit named in its "unit" file, so asking about another unit
        // fails, and the error passes on the "not-found" load state.
        ServiceControl otherUnit(QStringLiteral("rfd.service"), m_systemctl);
        QCOMPARE(otherUnit.GetServiceState(), ServiceControl::kUnknown);
        QVERIFY(otherUnit.lastError().contains(QStringLiteral("not-found")));

        ServiceControl noProgram(
            QStringLiteral("bidcos.service"), m_dir->filePath(QStringLiteral("missing")));
        QCOMPARE(noProgram.GetServiceState(), ServiceControl::kUnknown);
        // Without a program to run, starting fails as well.
        QVERIFY(!noProgram.StartServiceWait());

        // An option in disguise never reaches systemctl.
        ServiceControl option(QStringLiteral("--user"), m_systemctl);
        // A name starting with "--" also yields kUnknown.
        QCOMPARE(option.GetServiceState(), ServiceControl::kUnknown);
        QVERIFY(!calls().contains(QStringLiteral("--user")));
    }

    void startIsDoneWhenTheServiceIsStarting()
    {
        put("on-start", "activating");
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        // With --no-block systemctl returns at once, and the start counts as done as soon as the
        // state reads activating.
        QVERIFY(service.StartServiceWait());
        QVERIFY(calls().startsWith(
            QStringLiteral("start --no-block --no-ask-password bidcos.service\n")));
        QCOMPARE(service.GetServiceState(), ServiceControl::kStartPending);
    }

    void startWaitsForTheStateToChange()
    {
        put("on-start", "inactive");
        // Here the state stays inactive after the start and only turns active later; the test
        // expects at least three poll intervals, less 50 ms of timer slack, and four show queries
        // in all.
        put("later", "3 active");
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(service.StartServiceWait());
        QVERIFY(clock.elapsed() >= 3 * ServiceControl::kPollIntervalMs - 50);
        QCOMPARE(calls().count(QStringLiteral("show ")), 4);
    }

    void serviceThatDoesNotStartWithinSixSecondsCountsAsNotStarted()
    {
        put("on-start", "inactive");
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        // The ticker fires every 100 ms; at least 40 ticks during the wait show that
        // StartServiceWait keeps handling events while it polls.
        int ticks = 0; // the window goes on meanwhile
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(100);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!service.StartServiceWait());
        const qint64 took = clock.elapsed();
        // The wait must last the full limit but end within 3 s after it.
        QVERIFY2(took >= ServiceControl::kWaitLimitMs && took < ServiceControl::kWaitLimitMs + 3000,
            qPrintable(QString::number(took)));
        QVERIFY2(ticks >= 40, qPrintable(QString::number(ticks)));
        // The error names the limit in milliseconds.
        QVERIFY(service.lastError().contains(QStringLiteral("6000 ms")));
    }

    void stateReadTooLateDoesNotCount()
    {
        // The first query answers "inactive" after 4 s; the second would answer "active"
        // after 8 s, beyond the limit.
        put("on-start", "inactive");
        put("later", "1 active");
        put("show-delay", "4");
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!service.StartServiceWait());
        const qint64 took = clock.elapsed();
        // The bound shows the wait is not stretched to the 8 s the second answer would need.
        QVERIFY2(took < ServiceControl::kWaitLimitMs + 1500, qPrintable(QString::number(took)));
    }

    void refusedRequestsFailAtOnce_data()
    {
        QTest::addColumn<bool>("start");
        QTest::newRow("start") << true;
        QTest::newRow("stop") << false;
    }
    void refusedRequestsFailAtOnce()
    {
        QFETCH(bool, start);
        put("state", start ? "inactive" : "active");
        put(start ? "on-start" : "on-stop", "refuse");
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        QElapsedTimer clock;
        clock.start();
        // A refused request fails without polling, well inside the 3 s bound, and the error passes
        // on the fake's "Access denied" text.
        QVERIFY(!(start ? service.StartServiceWait() : service.StopServiceWait()));
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY2(service.lastError().contains(QStringLiteral("Access denied")),
            qPrintable(service.lastError()));
    }

    void stopOfARunningService_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("stopping") << QByteArray("deactivating");
        QTest::newRow("stopped") << QByteArray("inactive");
    }
    // Stop succeeds whether the service is still deactivating or already inactive afterwards.
    void stopOfARunningService()
    {
        QFETCH(QByteArray, after);
        put("state", "active");
        put("on-stop", after);
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        QVERIFY(service.StopServiceWait());
        QVERIFY(
            calls().contains(QStringLiteral("stop --no-block --no-ask-password bidcos.service\n")));
    }

    void stopOfAServiceThatIsNotRunningFails()
    {
        put("state", "inactive");
        put("on-stop", "inactive");
        ServiceControl service(QStringLiteral("bidcos.service"), m_systemctl);
        // The state is read first, and a service that is not running gets no stop command at all.
        QVERIFY(!service.StopServiceWait());
        QVERIFY(!calls().contains(QStringLiteral("stop ")));
    }
};

QTEST_GUILESS_MAIN(TestServiceControl)
#include "test_service_control.moc"
