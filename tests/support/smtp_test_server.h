/*
 * Generates the test certificates first and then starts the server process against them.
 * makeCertificates runs openssl several times, one step after another, and each step's output
 * files feed the next step. start launches the Python server and reads the listening port from the
 * first line on its standard output. nextSession reads the following lines, one per finished
 * connection, from that same output. A single QProcess member carries the whole line protocol, so
 * start must succeed before port or nextSession mean anything. stop, which the destructor also
 * calls, ends the process.
 */
#pragma once
// Starts the test SMTP server (smtp_test_server.py) as a separate process on a free port of
// 127.0.0.1. Its certificates are made at test time with the openssl command line: a test
// authority, a server certificate for 127.0.0.1 signed by it, and a second authority that
// signed nothing (for a client that must not trust the server).

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// Wraps one server process. It cannot be copied because it owns the process that it stops on
// destruction.
class SmtpTestServer
{
public:
    SmtpTestServer() = default;
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;
    // Stops the process so a server that is still running does not outlive the test that started
    // it.
    ~SmtpTestServer() { stop(); }

    /// Makes ca.pem, server.pem, server.key and other-ca.pem in folder; false with the
    /// openssl output in error.
    static bool makeCertificates(const QString &folder, QString &error)
    {
        const QDir d(folder);
        // server.ext carries the extensions of the server certificate. It is written before any
        // openssl step because the final signing step reads it through -extfile.
        QFile ext(d.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n");
        ext.close();
        // These arguments are shared by every key-making step: a new elliptic-curve key on the
        // prime256v1 curve, and -nodes so the key is stored unencrypted and can be loaded without
        // a passphrase.
        const QStringList ec { QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes") };
        // Builds the arguments for a self-signed authority valid for 2 days, marked CA:TRUE and
        // allowed to sign certificates. The name gives both the file names and the common name,
        // for example "ca" gives ca.key, ca.pem and /CN=ca.
        const auto ca = [&](const QString &name) {
            return QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ec
                + QStringList { QStringLiteral("-keyout"),
                      d.filePath(name + QStringLiteral(".key")), QStringLiteral("-out"),
                      d.filePath(name + QStringLiteral(".pem")), QStringLiteral("-days"),
                      QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                      QStringLiteral("-addext"),
                      QStringLiteral("basicConstraints=critical,CA:TRUE"),
                      QStringLiteral("-addext"),
                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") };
        };
        // The steps run in this order because the last step signs server.csr with ca.pem and
        // ca.key, which the steps before it create. other-ca is made but is never used to sign
        // anything.
        const QList<QStringList> steps {
            ca(QStringLiteral("ca")),
            ca(QStringLiteral("other-ca")),
            QStringList { QStringLiteral("req") } + ec
                + QStringList { QStringLiteral("-keyout"), d.filePath(QStringLiteral("server.key")),
                    QStringLiteral("-out"), d.filePath(QStringLiteral("server.csr")),
                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1") },
            QStringList { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                d.filePath(QStringLiteral("server.csr")), QStringLiteral("-CA"),
                d.filePath(QStringLiteral("ca.pem")), QStringLiteral("-CAkey"),
                d.filePath(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
                QStringLiteral("-out"), d.filePath(QStringLiteral("server.pem")),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                d.filePath(QStringLiteral("server.ext")) },
        };
        for (const QStringList &args : steps) {
            QProcess p;
            // Standard error is merged into standard output so that readAll below also captures
            // openssl's error text.
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral("openssl"), args);
            // A step counts as failed when it does not finish within 30 s, when it crashes, or
            // when it exits with a code other than 0. The first failure ends the loop.
            if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit
                || p.exitCode() != 0) {
                // errorString is added so the message still says something when openssl could not
                // be started at all and produced no output.
                error = QString::fromUtf8(p.readAll()) + p.errorString();
                return false;
            }
        }
        return true;
    }

    /// mode: starttls, implicit or plain; certificates from makeCertificates' folder.
    bool start(const QString &mode, const QString &certFolder, const QString &user,
        const QString &password, const QString &auth = QStringLiteral("PLAIN LOGIN"))
    {
        const QDir d(certFolder);
        // The server's standard error goes straight to the test's own error output. Only standard
        // output stays in the process, for the PORT and SESSION lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -u makes Python's output unbuffered, so each line reaches nextLine as soon as the server
        // prints it rather than when a buffer fills.
        m_process.start(QStringLiteral("python3"),
            { QStringLiteral("-u"),
                QDir::cleanPath(
                    QStringLiteral(DOMOVIA_SOURCE_DIR "/tests/support/smtp_test_server.py")),
                QStringLiteral("--mode"), mode, QStringLiteral("--cert"),
                d.filePath(QStringLiteral("server.pem")), QStringLiteral("--key"),
                d.filePath(QStringLiteral("server.key")), QStringLiteral("--user"), user,
                QStringLiteral("--password"), password, QStringLiteral("--auth"), auth });
        if (!m_process.waitForStarted(10000))
            return false;
        // The server's first line announces its port. For example, "PORT 40123" has the
        // five-character prefix removed and is parsed as 40123.
        const QByteArray line = nextLine(10000);
        if (!line.startsWith("PORT "))
            return false;
        // toUInt gives 0 for text that is not a number, so a garbled port line makes start return
        // false.
        m_port = quint16(line.mid(5).toUInt());
        return m_port > 0;
    }

    /// The record of the next connection to end: "clear" (lines received unencrypted),
    /// "auth", "messages"; empty after 10 s without one.
    QJsonObject nextSession()
    {
        const QByteArray line = nextLine(10000);
        if (!line.startsWith("SESSION "))
            return {};
        // "SESSION " is eight characters long, and the rest of the line is parsed as JSON. Text
        // that is not a JSON object yields an empty object.
        return QJsonDocument::fromJson(line.mid(8)).object();
    }

    void stop()
    {
        // Returns at once when the process never started or has already ended, so calling stop
        // explicitly and then again from the destructor does no harm.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The server first gets end-of-input on its standard input. It is killed only if it has
        // not exited 3 s later.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    quint16 port() const { return m_port; }

private:
    // Polls in waits of at most 100 ms. It returns the next complete line trimmed of surrounding
    // whitespace, or an empty array when the deadline passes or the process has stopped.
    QByteArray nextLine(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            // Buffered lines are checked before the process state, so a line that arrived just
            // before the server exited is still returned.
            if (m_process.canReadLine())
                return m_process.readLine().trimmed();
            if (m_process.state() != QProcess::Running)
                return {};
            m_process.waitForReadyRead(100);
        }
        return {};
    }

    QProcess m_process;
    // Stays 0 until start has read a valid port line.
    quint16 m_port = 0;
};
