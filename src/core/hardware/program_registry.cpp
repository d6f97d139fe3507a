/*
 * Tracks which companion program is running and asks it to quit, and lets a companion program mark
 * itself as running. Both sides build the same lock file path from a program's canonical path, so
 * the lock a ProgramInstanceLock takes in the companion is the file ProgramRegistry reads in the
 * workstation. On Unix a program counts as running when the lock's owner pid is alive and
 * /proc/<pid>/exe points at the same program. Elsewhere it counts as running when the lock cannot
 * be taken. requestClose sends SIGTERM, and quitOnCloseRequest turns that signal into
 * QCoreApplication::quit through a socket pair read in the event loop.
 */
#include "core/hardware/program_registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// When the file does not exist, canonicalFilePath is empty, so the cleaned absolute path is used
// instead and a missing program still maps to one fixed lock name.
QString canonicalProgramPath(const QString &programPath)
{
    const QFileInfo info(programPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

#ifdef Q_OS_UNIX
bool processAlive(qint64 pid)
{
    // Signal 0 only probes. EPERM means the process exists but belongs to another user, so it
    // still counts as alive.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Guards against a process id that was handed on after the program died.
bool processRunsProgram(qint64 pid, const QString &canonicalPath)
{
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
    // If /proc/self/exe exists but the pid's entry does not, the comparison below meets an empty
    // path and rejects the pid.
    if (!exe.exists() && !QFileInfo::exists(QStringLiteral("/proc/self/exe")))
        return true; // no /proc to ask: believe the live process
    return exe.canonicalFilePath() == canonicalPath;
}

int g_closeRequestPipe[2] = { -1, -1 };

// Only write() runs in the handler. The byte comes out of the other end of the socket pair in
// quitOnCloseRequest's notifier.
void onCloseRequest(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_closeRequestPipe[0], &byte, 1);
}
#endif

} // namespace

ProgramRegistry::ProgramRegistry(const QString &runtimeDir)
    : m_runtimeDir(runtimeDir.isEmpty() ? defaultRuntimeDir() : runtimeDir)
{
}

QString ProgramRegistry::defaultRuntimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString ProgramRegistry::lockFilePath(const QString &programPath) const
{
    const QString canonical = canonicalProgramPath(programPath);
    // The name shows which program it is; the hash keeps programs of the same name in
    // different folders apart.
    QString name = QFileInfo(canonical).fileName().left(64);
    // The name part is cut to 64 characters first, then any disallowed character is replaced, e.g.
    // "Engine Main" becomes "Engine_Main".
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-')
            c = u'_';
    }
    const QByteArray hash
        = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(m_runtimeDir)
        .filePath(QStringLiteral("domovia-%1-%2.lock").arg(name, QString::fromLatin1(hash)));
}

qint64 ProgramRegistry::runningProcessId(const QString &programPath) const
{
    const QLockFile lock(lockFilePath(programPath));
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app))
        return 0;
    // A lock written on another host cannot be checked against local processes, so it does not
    // count.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return 0;
#ifdef Q_OS_UNIX
    if (!processAlive(pid) || !processRunsProgram(pid, canonicalProgramPath(programPath)))
        return 0;
    return pid;
#else
    // Elsewhere a lock that cannot be taken is held by a live process.
    QLockFile probe(lockFilePath(programPath));
    // A stale time of 0 keeps the probe from treating an old lock as stale by age. If tryLock
    // succeeds, nobody held the lock, so it is released at once.
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return 0;
    }
    return pid;
#endif
}

bool ProgramRegistry::requestClose(const QString &programPath) const
{
    const qint64 pid = runningProcessId(programPath);
    if (pid == 0)
        return false;
#ifdef Q_OS_UNIX
    // True only says the signal was sent.
    return ::kill(pid_t(pid), SIGTERM) == 0;
#else
    return false;
#endif
}

ProgramInstanceLock::ProgramInstanceLock(const QString &programPath, const QString &runtimeDir)
{
    const ProgramRegistry registry(runtimeDir);
    const QString path
        = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    // This is the same canonicalising lockFilePath the workstation uses, so both sides agree on
    // the file name.
    m_lock = std::make_unique<QLockFile>(registry.lockFilePath(path));
    // The lock lasts as long as the program, however long that is; only a dead owner makes
    // it stale.
    m_lock->setStaleLockTime(0);
}

ProgramInstanceLock::~ProgramInstanceLock() = default;

bool ProgramInstanceLock::acquire()
{
    if (m_lock->isLocked())
        return true;
    // The runtime folder may not exist yet. tryLock(0) fails at once instead of waiting for
    // another instance to let go.
    QDir().mkpath(QFileInfo(m_lock->fileName()).absolutePath());
    return m_lock->tryLock(0);
}

void ProgramInstanceLock::release()
{
    m_lock->unlock();
}

bool ProgramInstanceLock::isHeld() const
{
    return m_lock->isLocked();
}

bool ProgramInstanceLock::quitOnCloseRequest()
{
#ifdef Q_OS_UNIX
    // The pair already exists, so a second call changes nothing.
    if (g_closeRequestPipe[0] >= 0)
        return true;
    // The notifier needs the application as parent and event loop. CLOEXEC keeps started child
    // programs from inheriting the pair.
    if (!QCoreApplication::instance()
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_closeRequestPipe) != 0)
        return false;
    // The signal handler only writes a byte; the quit happens in the event loop.
    auto *notifier = new QSocketNotifier(
        g_closeRequestPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char byte;
        [[maybe_unused]] const auto got = ::read(g_closeRequestPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onCloseRequest;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
#else
    return false;
#endif
}

QString UnquotedArgument(QString arg)
{
    // Example: "\"abc \"" becomes "abc", and "\"abc" also becomes "abc".
    if (arg.startsWith(QLatin1Char('"')))
        arg.remove(0, 1);
    if (arg.endsWith(QLatin1Char('"')))
        arg.chop(1);
    return arg.trimmed();
}

QString ProgramFile(const QString &programDir, const QString &name)
{
#ifdef Q_OS_WIN
    return QDir(programDir).filePath(name + QStringLiteral(".exe"));
#else
    return QDir(programDir).filePath(name);
#endif
}
