/*
 * Drives a systemd unit through the systemctl program and turns its answers into ServiceControl's
 * state numbers. Every command goes through run, which checks the unit name, appends it as the
 * last argument, enforces a timeout and records an English reason in m_lastError on failure. Start
 * and stop send a non-blocking request. waitForState then polls queryState until one of two target
 * states appears or the 6 second limit passes.
 */
#include "core/hardware/service_control.h"

#include "core/model/run_process.h"
#include "core/model/wait_ms.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace {

// Unit names as systemd accepts them; a leading "-" would be read as an option.
bool isUnitName(const QString &unit)
{
    // Any character outside this set rejects the name, so only a plain unit name reaches the
    // command line.
    if (unit.isEmpty() || unit.size() > 255 || unit.startsWith(u'-'))
        return false;
    for (QChar c : unit) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u':' || u == u'-' || u == u'_' || u == u'.'
            || u == u'@' || u == u'\\';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

ServiceControl::ServiceControl(const QString &unitName, const QString &systemctl)
    : m_unit(unitName.trimmed())
    , m_systemctl(systemctl)
{
}

bool ServiceControl::run(const QStringList &arguments, int timeoutMs, QByteArray *output)
{
    // The name is checked on every call because m_unit comes from a setting.
    if (!isUnitName(m_unit)) {
        m_lastError = QStringLiteral("invalid unit name \"%1\"").arg(m_unit);
        return false;
    }
    QProcess process;
    process.setProgram(m_systemctl);
    process.setArguments(arguments + QStringList { m_unit });
    // Standard input is the null device, so systemctl cannot wait on input.
    process.setStandardInputFile(QProcess::nullDevice());
    runProcess(process, qMax(1, timeoutMs), UserInput::HeldBack);
    // Still running here means the timeout passed. The process is killed and then reaped for up to
    // a second.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        m_lastError
            = QStringLiteral("%1 %2 did not finish in time").arg(m_systemctl, arguments.value(0));
        return false;
    }
    // This is checked before the exit status, which means nothing for a process that never
    // started.
    if (process.error() == QProcess::FailedToStart) {
        m_lastError = QStringLiteral("cannot run %1: %2").arg(m_systemctl, process.errorString());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput().left(64 * 1024);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_lastError
            = QStringLiteral("%1 %2 failed: %3")
                  .arg(m_systemctl, arguments.value(0),
                      QString::fromLocal8Bit(process.readAllStandardError().left(500)).trimmed());
        return false;
    }
    return true;
}

int ServiceControl::GetServiceState()
{
    return queryState(kCommandTimeoutMs);
}

int ServiceControl::queryState(int timeoutMs)
{
    QByteArray out;
    if (!run({ QStringLiteral("show"), QStringLiteral("--property=LoadState,ActiveState") },
            timeoutMs, &out))
        return kUnknown;
    QByteArray load, active;
    // "show" prints Key=Value lines in any order. mid(10) and mid(12) strip "LoadState=" and
    // "ActiveState=".
    for (const QByteArray &line : out.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith("LoadState="))
            load = l.mid(10);
        else if (l.startsWith("ActiveState="))
            active = l.mid(12);
    }
    // For example, a load state of "not-found" gives kUnknown with "unit … is not-found". An
    // absent line reads as "unknown".
    if (load != "loaded") {
        m_lastError = QStringLiteral("unit %1 is %2")
                          .arg(m_unit, QString::fromLatin1(load.isEmpty() ? "unknown" : load));
        return kUnknown;
    }
    // "reloading" counts as running, and "failed" counts as stopped.
    if (active == "active" || active == "reloading")
        return kRunning;
    if (active == "activating")
        return kStartPending;
    if (active == "deactivating")
        return kStopPending;
    if (active == "inactive" || active == "failed")
        return kStopped;
    m_lastError
        = QStringLiteral("unit %1 in unknown state %2").arg(m_unit, QString::fromLatin1(active));
    return kUnknown;
}

bool ServiceControl::waitForState(int first, int second)
{
    const QDeadlineTimer deadline(kWaitLimitMs);
    for (;;) {
        // A slow query must not stretch the wait, nor count after it.
        const int state = queryState(
            int(qBound<qint64>(1, deadline.remainingTime(), qint64(kCommandTimeoutMs))));
        // Expiry is tested after the query, so a state seen only after the limit does not count.
        if (deadline.hasExpired())
            break;
        if (state == first || state == second)
            return true;
        // Sleeps 250 ms, or less when the deadline is nearer, but never 0.
        waitMs(int(qMin<qint64>(kPollIntervalMs, qMax<qint64>(1, deadline.remainingTime()))),
            UserInput::HeldBack);
    }
    m_lastError
        = QStringLiteral("unit %1 did not change state within %2 ms").arg(m_unit).arg(kWaitLimitMs);
    return false;
}

bool ServiceControl::StartServiceWait()
{
    // --no-block returns at once, as a service start request does; --no-ask-password fails
    // instead of waiting for a password prompt nobody sees.
    if (!run({ QStringLiteral("start"), QStringLiteral("--no-block"),
                 QStringLiteral("--no-ask-password") },
            kCommandTimeoutMs))
        return false;
    // Start-pending already counts as success.
    return waitForState(kStartPending, kRunning);
}

bool ServiceControl::StopServiceWait()
{
    const int state = GetServiceState();
    // Only a running service is stopped. When the state is unknown, the error from queryState
    // stays.
    if (state != kRunning) {
        if (state != kUnknown)
            m_lastError = QStringLiteral("unit %1 is not running").arg(m_unit);
        return false;
    }
    if (!run({ QStringLiteral("stop"), QStringLiteral("--no-block"),
                 QStringLiteral("--no-ask-password") },
            kCommandTimeoutMs))
        return false;
    return waitForState(kStopPending, kStopped);
}
