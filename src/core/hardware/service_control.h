#pragma once
// The BidCoS service, controlled through systemd: states are read with "systemctl show" and
// reported in the numbering the callers test (4: running), start and stop requests are sent
// without blocking and then watched for at most 6 seconds. Every wait keeps the event loop
// running. The unit name is a setting; the systemctl program can be replaced (tests use a fake).

#include <QString>
#include <QStringList>

class ServiceControl
{
public:
    /// States as the callers number them; -1 when the state cannot be read.
    static constexpr int kUnknown = -1;
    static constexpr int kStopped = 1;
    static constexpr int kStartPending = 2;
    static constexpr int kStopPending = 3;
    static constexpr int kRunning = 4;

    static constexpr int kWaitLimitMs = 6000;
    static constexpr int kPollIntervalMs = 250;
    static constexpr int kCommandTimeoutMs = 5000;

    static QString defaultUnitName() { return QStringLiteral("bidcos.service"); }

    explicit ServiceControl(const QString &unitName = defaultUnitName(),
        const QString &systemctl = QStringLiteral("systemctl"));
    virtual ~ServiceControl() = default;

    const QString &unitName() const { return m_unit; }
    /// English description of the last failure.
    const QString &lastError() const { return m_lastError; }

    /// The service's current state, or kUnknown when systemctl fails or the unit does not exist.
    virtual int GetServiceState();
    /// Starts the service; true when it reached start-pending or running within 6 seconds.
    virtual bool StartServiceWait();
    /// Stops the running service; false when it was not running or the request failed, true
    /// when it reached stop-pending or stopped within 6 seconds.
    virtual bool StopServiceWait();

private:
    bool run(const QStringList &arguments, int timeoutMs, QByteArray *output = nullptr);
    int queryState(int timeoutMs);
    bool waitForState(int first, int second);

    QString m_unit;
    QString m_systemctl;
    QString m_lastError;
};
