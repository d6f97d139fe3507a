// The companion program in these tests is this test executable itself, started again with
// "--companion": it holds its instance lock until its close request arrives.

#include "core/hardware/program_registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

// Runs in the child process and reports each outcome by exit code: 3 when another instance already
// holds the lock, 4 when the close request cannot be tied to quitting, 5 when the event loop ends
// with an error or the lock is no longer held, and 0 otherwise.
int runCompanion(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The first argument is left empty and the lock folder comes from argv[2]; the tests then find
    // this lock under the executable's own path, self().
    ProgramInstanceLock lock(QString(), QString::fromLocal8Bit(argv[2]));
    if (!lock.acquire())
        return 3;
    if (!ProgramInstanceLock::quitOnCloseRequest())
        return 4;
    // Printed only after the lock is taken and the close handling is installed, so the parent
    // never checks the registry too early; the flush pushes the line through the pipe at once
    // instead of leaving it in the stdio buffer.
    std::puts("LOCKED");
    std::fflush(stdout);
    const int rc = app.exec();
    // Checked after exec() returns, so a close request must end the event loop while the lock is
    // still held.
    return rc == 0 && lock.isHeld() ? 0 : 5;
}

} // namespace

class TestProgramRegistry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString self() const { return QCoreApplication::applicationFilePath(); }

    bool startCompanion(QProcess &p)
    {
        p.start(self(), { QStringLiteral("--companion"), m_dir.path() });
        // The first output line must read exactly LOCKED, so a child that fails to lock and exits
        // without printing never passes.
        return p.waitForStarted(5000) && p.waitForReadyRead(10000)
            && p.readLine().trimmed() == "LOCKED";
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The shared folder is still empty here, since QTest runs the slots in declaration order; with
    // no lock file the registry reports nothing: not running, process id 0 and no close sent.
    void nothingRunsWithoutALockFile()
    {
        const ProgramRegistry registry(m_dir.path());
        QVERIFY(!registry.isRunning(self()));
        QCOMPARE(registry.runningProcessId(self()), 0);
        QVERIFY(!registry.requestClose(self()));
    }

    // The program name stays in the file name, ".." parts are resolved before the path becomes a
    // name, and a different folder or program name gives a different file.
    void lockFileIsNamedAfterTheProgramPath()
    {
        const ProgramRegistry registry(m_dir.path());
        const QString bridge = registry.lockFilePath(QStringLiteral("/opt/domovia/FHZ2000Bridge"));
        QVERIFY(bridge.startsWith(m_dir.path() + u'/'));
        QVERIFY(bridge.contains(QStringLiteral("FHZ2000Bridge")));
        QCOMPARE(
            registry.lockFilePath(QStringLiteral("/opt/domovia/../domovia/FHZ2000Bridge")), bridge);
        QVERIFY(registry.lockFilePath(QStringLiteral("/opt/other/FHZ2000Bridge")) != bridge);
        QVERIFY(registry.lockFilePath(QStringLiteral("/opt/domovia/Runloop")) != bridge);
    }

    void runningProgramIsSeenAndEndsOnItsCloseRequest()
    {
        const ProgramRegistry registry(m_dir.path());
        QProcess companion;
        QVERIFY(startCompanion(companion));
        QVERIFY(registry.isRunning(self()));
        QCOMPARE(registry.runningProcessId(self()), companion.processId());
        QVERIFY(QFile::exists(registry.lockFilePath(self())));

        // A second instance does not get the lock.
        QProcess second;
        // Exit code 3 from runCompanion means acquire() failed.
        second.start(self(), { QStringLiteral("--companion"), m_dir.path() });
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 3);

        QVERIFY(registry.requestClose(self()));
        QVERIFY(companion.waitForFinished(10000));
        QCOMPARE(companion.exitStatus(), QProcess::NormalExit);
        QCOMPARE(companion.exitCode(), 0); // quit through its event loop, lock still held then
        // A normal exit leaves no lock file behind.
        QVERIFY(!QFile::exists(registry.lockFilePath(self())));
        QVERIFY(!registry.isRunning(self()));
    }

    void lockOfADeadProgramDoesNotCount()
    {
        const ProgramRegistry registry(m_dir.path());
        QProcess companion;
        QVERIFY(startCompanion(companion));
        // A kill skips the child's cleanup, so the lock file stays, yet the registry reports the
        // program as not running because the recorded process is gone.
        companion.kill();
        QVERIFY(companion.waitForFinished(5000));
        QVERIFY(QFile::exists(registry.lockFilePath(self()))); // left behind
        QVERIFY(!registry.isRunning(self()));
        QVERIFY(!registry.requestClose(self()));

        // The next instance takes the stale lock over.
        QVERIFY(startCompanion(companion));
        QVERIFY(registry.isRunning(self()));
        QVERIFY(registry.requestClose(self()));
        QVERIFY(companion.waitForFinished(10000));
    }

    void lockHeldByAnotherProgramDoesNotCount()
    {
        // This process is alive but is not the program the lock is named after, as with a
        // process id handed on after the program died.
        const QString bridge = m_dir.filePath(QStringLiteral("FHZ2000Bridge"));
        // The lock is named after the program file but held by the test process, whose executable
        // has a different path.
        ProgramInstanceLock lock(bridge, m_dir.path());
        QVERIFY(lock.acquire());
        const ProgramRegistry registry(m_dir.path());
        QVERIFY(QFile::exists(registry.lockFilePath(bridge)));
        QVERIFY(!registry.isRunning(bridge));
        QVERIFY(!registry.requestClose(bridge));
        lock.release();
        QVERIFY(!QFile::exists(registry.lockFilePath(bridge)));
    }
};

int main(int argc, char *argv[])
{
    // Exactly two arguments with "--companion" first switch this binary into the child role before
    // any QTest setup; every other command line runs the tests.
    if (argc == 3 && std::strcmp(argv[1], "--companion") == 0)
        return runCompanion(argc, argv);
    QCoreApplication app(argc, argv);
    TestProgramRegistry test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_program_registry.moc"
