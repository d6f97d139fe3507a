#pragma once
// Mail from the engine: a small asynchronous SMTP client. The connection is always encrypted
// (implicit TLS, or STARTTLS before anything else is said); a server that offers neither gets
// no password and no message. Certificates are checked against the system's authorities plus,
// if given, one more authority (a home server's own).

#include "core/engine/code_reader.h"
#include "core/engine/engine.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace engine {

struct MailAccount
{
    enum class Security { StartTls, ImplicitTls };

    QString host;
    quint16 port = 25;
    Security security = Security::StartTls;
    bool authenticate = true;
    QString user;
    QString password;
    QString from;
};

struct MailMessage
{
    QStringList to;
    QString subject;
    QString body;
};

struct MailOptions
{
    QString trustedCaFile; // PEM; empty: the system's authorities only
    int timeoutMs = 60000; // per server reply
};

/// The account of a code's "MAIL" records; none with a German message when it is unusable.
/// Port 465 means implicit TLS, every other port STARTTLS.
std::optional<MailAccount> MailAccountFromCode(const QHash<QString, QString> &mail, QString &error);
/// The engine's mail text "address[;address...],line<BEL>line...": the first line is the
/// subject, the others the body.
std::optional<MailMessage> MailMessageFromText(const QString &text, QString &error);

/// The message as it goes after DATA: headers, quoted-printable UTF-8 body, dot-stuffed,
/// lines ending in CRLF, closed by the lone dot.
QByteArray MailData(const MailAccount &account, const MailMessage &message);

class MailSender : public QObject
{
public:
    /// done gets an empty text on success, else a German message.
    using Done = std::function<void(const QString &error)>;

    MailSender(MailAccount account, MailOptions options, QObject *parent = nullptr);
    ~MailSender() override;

    /// Starts sending; done is called exactly once, later, from the event loop.
    void send(const MailMessage &message, Done done);

private:
    enum class Step {
        Idle,
        Greeting,
        Ehlo,
        StartTls,
        EhloSecure,
        AuthPlain,
        AuthLogin,
        AuthUser,
        AuthPassword,
        MailFrom,
        RcptTo,
        Data,
        Body,
        Quit,
        Done
    };

    void onReadyRead();
    void onReply(int code, const QStringList &lines);
    void command(const QByteArray &line, Step next);
    void startAuthOrMail();
    void fail(const QString &text);
    void finish(const QString &error);
    QString serverText(const QStringList &lines) const;

    MailAccount m_account;
    MailOptions m_options;
    MailMessage m_message;
    Done m_done;
    QSslSocket m_socket;
    QTimer m_timer;
    Step m_step = Step::Idle;
    QByteArray m_buffer;
    QStringList m_replyLines;
    QStringList m_extensions;
    int m_recipient = 0;
    bool m_sslErrors = false;
    QString m_sslErrorText;
};

/// The hookup for a program running an Engine: sends a "MAIL" action with the account the
/// code carries. The sender lives under parent and removes itself when done; done gets an
/// empty text on success, else a German message (also when the account or text is unusable).
void SendEngineMail(const ExecutionProgram &program, const EngineAction &action,
    const MailOptions &options, QObject *parent, MailSender::Done done);

} // namespace engine
