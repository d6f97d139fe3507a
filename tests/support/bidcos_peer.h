#pragma once
// Starts the simulated BidCoS service (bidcos_peer.py) as a separate process on a free port of
// 127.0.0.1 and ends it again. The peer ends by itself when this process goes away.

#include "core/hardware/xmlrpc_call.h"
#include "core/hardware/xmlrpc_codec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QVariant>

class BidcosPeer
{
public:
    BidcosPeer() = default;
    BidcosPeer(const BidcosPeer &) = delete;
    BidcosPeer &operator=(const BidcosPeer &) = delete;
    ~BidcosPeer() { stop(); }

    static QString scriptPath()
    {
        return QDir::cleanPath(QStringLiteral(DOMOVIA_SOURCE_DIR "/tests/support/bidcos_peer.py"));
    }

    /// Starts the peer in mode (normal, import, many, oversize, error, garbage, raw, silent,
    /// flood) with further arguments (such as "--count", "N"); false when it did not report
    /// its port within 10 s.
    bool start(const QString &mode = QStringLiteral("normal"), const QStringList &more = {})
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("python3"),
            QStringList { QStringLiteral("-u"), scriptPath(), QStringLiteral("--mode"), mode }
                + more);
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(10000);
        QByteArray line;
        while (!deadline.hasExpired()) {
            if (m_process.canReadLine() || m_process.waitForReadyRead(200)) {
                line = m_process.readLine().trimmed();
                if (line.startsWith("PORT ")) {
                    m_port = line.mid(5).toInt();
                    return m_port > 0;
                }
            }
            if (m_process.state() != QProcess::Running)
                return false;
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel(); // the peer ends when its input closes
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    int port() const { return m_port; }
    QProcess &process() { return m_process; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    /// Calls one of the peer's methods (peer.trigger, peer.registrations ...).
    xmlrpc::CallResult call(const QString &method, const QVariantList &params = {}) const
    {
        return xmlrpc::call(QStringLiteral("127.0.0.1"), m_port, method, params, 10000, 1 << 20);
    }

private:
    QProcess m_process;
    int m_port = 0;
};
