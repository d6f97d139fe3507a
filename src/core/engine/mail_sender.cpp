/*
 * Sends one e-mail over SMTP, either with TLS from the start or after STARTTLS.
 * MailAccountFromCode builds the account from the program's mail settings, MailMessageFromText
 * splits an action text into recipients, subject and body, and MailData renders the dot-stuffed
 * DATA payload. MailSender runs the dialogue as a state machine: each command sets m_step to the
 * reply it waits for, onReadyRead cuts the server's bytes into checked replies, and onReply sends
 * the next command. Every path ends in finish, which calls the done callback at most once.
 * SendEngineMail ties these together and disposes of the sender.
 */
#include "core/engine/mail_sender.h"

#include <QDateTime>
#include <QFile>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace engine {

namespace {

// A hostile server must not make us hold unbounded data: RFC 5321 allows 512 bytes per
// reply line, generous limits above that still cost nothing.
constexpr qsizetype kMaxLine = 4096;
// Upper bound on the lines of one multi-line reply.
constexpr int kMaxReplyLines = 100;

bool safeAddress(const QString &a)
{
    if (a.isEmpty() || a.size() > 254 || !a.contains(u'@'))
        return false;
    for (const QChar c : a)
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == u'<' || c == u'>' || c == u','
            || c == u';')
            return false;
    return true;
}

// Printable ASCII up to 70 characters is sent as it stands; anything else becomes a sequence of
// base64 encoded words.
QByteArray encodedWord(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            ascii = false;
    if (ascii && text.size() <= 70)
        return text.toLatin1();
    // Encoded words of at most 45 bytes of UTF-8, never splitting a character.
    QByteArray out;
    QByteArray chunk;
    // Each further encoded word starts on a continuation line (CRLF and a space), which folds the
    // header.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one piece, so its four UTF-8 bytes always stay in the same
        // chunk.
        qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString piece = text.mid(i, len);
        // Control characters never reach a header.
        if (piece.size() == 1 && piece[0].unicode() < 0x20)
            piece = QStringLiteral(" ");
        const QByteArray bytes = piece.toUtf8();
        // 45 bytes become 60 base64 characters, so each word is at most 10 + 60 + 2 = 72
        // characters long.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += len - 1;
    }
    flush();
    return out;
}

// Turns CRLF and lone CR into LF, encodes each line on its own and joins the lines with CRLF.
QByteArray quotedPrintable(const QString &body)
{
    QByteArray out;
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QList<QByteArray> lines = text.toUtf8().split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray &line = lines[n];
        QByteArray encoded;
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            const bool last = i + 1 == line.size();
            QByteArray piece;
            // '=' and bytes outside 33..126 are escaped. Space and tab are literal except as a
            // line's last byte, so "a b " becomes "a b=20".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece = QByteArray(1, char(c));
            else
                piece = '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
            // A soft break keeps each encoded line at no more than 75 characters plus the trailing
            // '=', so 76 in all.
            if (column + piece.size() > 75) {
                encoded += "=\r\n";
                column = 0;
            }
            encoded += piece;
            column += int(piece.size());
        }
        out += encoded;
        if (n + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

} // namespace

// Reads the host from SMS, the port from SMP and the login from USS/PWS or else US/PW. The sender
// address comes from MA. The first invalid setting sets error and gives nothing.
std::optional<MailAccount> MailAccountFromCode(const QHash<QString, QString> &mail, QString &error)
{
    MailAccount a;
    a.host = mail.value(QStringLiteral("SMS")).trimmed();
    if (a.host.isEmpty()) {
        error = QStringLiteral("Kein SMTP-Server im E-Mail-Konto eingetragen");
        return std::nullopt;
    }
    const QString port = mail.value(QStringLiteral("SMP")).trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        const uint p = port.toUInt(&ok);
        // Non-numbers, 0 and values above 65535 are rejected; an empty SMP keeps MailAccount's
        // default port.
        if (!ok || p == 0 || p > 65535) {
            error = QStringLiteral("Ungültiger SMTP-Port \"%1\"").arg(port);
            return std::nullopt;
        }
        a.port = quint16(p);
    }
    // Only port 465 starts encrypted; every other port starts in clear text and must then offer
    // STARTTLS, or onReply fails.
    a.security
        = a.port == 465 ? MailAccount::Security::ImplicitTls : MailAccount::Security::StartTls;
    // Authentication stays on unless SMA is exactly "0", so a missing key also means on.
    a.authenticate = mail.value(QStringLiteral("SMA")).trimmed() != QLatin1String("0");
    a.user = mail.value(QStringLiteral("USS"));
    a.password = mail.value(QStringLiteral("PWS"));
    if (a.user.isEmpty()) { // no separate SMTP account: the mailbox's own
        a.user = mail.value(QStringLiteral("US"));
        a.password = mail.value(QStringLiteral("PW"));
    }
    a.from = mail.value(QStringLiteral("MA")).trimmed();
    if (!safeAddress(a.from)) {
        error = QStringLiteral("Ungültige eigene E-Mail-Adresse \"%1\"").arg(a.from);
        return std::nullopt;
    }
    // This is checked after the fallback to US, so a user under either key is enough.
    if (a.authenticate && a.user.isEmpty()) {
        error = QStringLiteral("Kein Benutzer für die Anmeldung am SMTP-Server eingetragen");
        return std::nullopt;
    }
    return a;
}

std::optional<MailMessage> MailMessageFromText(const QString &text, QString &error)
{
    const qsizetype comma = text.indexOf(u',');
    const QString addresses = comma < 0 ? text : text.left(comma);
    MailMessage m;
    // Empty items such as those from ";;" are skipped, but a single invalid address rejects the
    // whole message.
    for (const QString &a : addresses.split(u';', Qt::SkipEmptyParts)) {
        const QString address = a.trimmed();
        if (!safeAddress(address)) {
            error = QStringLiteral("Ungültige E-Mail-Adresse \"%1\"").arg(address);
            return std::nullopt;
        }
        m.to << address;
    }
    if (m.to.isEmpty()) {
        error = QStringLiteral("Keine E-Mail-Adresse angegeben");
        return std::nullopt;
    }
    if (comma >= 0) {
        QStringList lines = text.mid(comma + 1).split(QChar(7));
        m.subject = lines.takeFirst();
        m.body = lines.join(u'\n');
    }
    return m;
}

QByteArray MailData(const MailAccount &account, const MailMessage &message)
{
    // A random 64-bit hex number and the sender's domain form the Message-ID.
    QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    // The account's sender address always holds an '@', because MailAccountFromCode checked it.
    const QString domain = account.from.mid(account.from.indexOf(u'@') + 1);
    QByteArray text;
    text += "From: <" + account.from.toUtf8() + ">\r\n";
    text += "To: ";
    for (qsizetype i = 0; i < message.to.size(); ++i)
        text += (i ? ",\r\n <" : "<") + message.to[i].toUtf8() + '>';
    text += "\r\n";
    text += "Subject: " + encodedWord(message.subject) + "\r\n";
    text += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    text += "Message-ID: <" + id + '@' + domain.toUtf8() + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n";
    text += "\r\n";
    text += quotedPrintable(message.body);

    QByteArray out;
    // Normalises every line end to CRLF and doubles a leading '.' so that a body line "." cannot
    // end DATA early. The final ".\r\n" is the terminator.
    for (const QByteArray &line : text.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.startsWith('.'))
            out += '.';
        out += l + "\r\n";
    }
    out += ".\r\n";
    return out;
}

MailSender::MailSender(MailAccount account, MailOptions options, QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_options(std::move(options))
{
    // One timer serves as the timeout for every step; command() restarts it, and when it fires the
    // send fails.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("Zeitüberschreitung beim SMTP-Server %1").arg(m_account.host));
    });
    connect(&m_socket, &QSslSocket::readyRead, this, &MailSender::onReadyRead);
    // Keeps the error texts so that errorOccurred can put them into its message.
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        // Never ignored: the handshake fails and errorOccurred reports it.
        m_sslErrors = true;
        QStringList texts;
        for (const QSslError &e : errors)
            texts << e.errorString();
        m_sslErrorText = texts.join(QStringLiteral("; "));
    });
    connect(&m_socket, &QSslSocket::encrypted, this, [this] {
        // After STARTTLS, the extensions known before encryption are dropped and EHLO is sent
        // again. With implicit TLS the step is still Greeting, and the server's greeting moves
        // things on.
        if (m_step == Step::StartTls) {
            m_step = Step::EhloSecure;
            command("EHLO " + QHostInfo::localHostName().toUtf8().left(200), Step::EhloSecure);
        }
    });
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // Errors before send or after finish, including the abort in fail and in the destructor,
        // are ignored.
        if (m_step == Step::Done || m_step == Step::Idle)
            return;
        if (m_sslErrors)
            fail(QStringLiteral("Zertifikat des SMTP-Servers %1 nicht vertrauenswürdig: %2")
                     .arg(m_account.host, m_sslErrorText));
        else if (m_step == Step::Quit)
            finish({});
        else
            fail(QStringLiteral("Verbindung zum SMTP-Server %1 fehlgeschlagen: %2")
                     .arg(m_account.host, m_socket.errorString()));
    });
}

MailSender::~MailSender()
{
    // Marking Done first keeps abort from reporting, so the callback never runs from the
    // destructor.
    m_step = Step::Done;
    m_socket.abort();
}

void MailSender::send(const MailMessage &message, Done done)
{
    m_message = message;
    m_done = std::move(done);
    // Setup failures are reported through a zero-delay timer, so done always runs after send has
    // returned and never inside it.
    if (!QSslSocket::supportsSsl()) {
        m_step = Step::Greeting;
        QTimer::singleShot(
            0, this, [this] { fail(QStringLiteral("Keine TLS-Unterstützung vorhanden")); });
        return;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // The peer must present a valid certificate, and TLS 1.2 is the minimum. A CA file adds to the
    // default authorities rather than replacing them.
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    if (!m_options.trustedCaFile.isEmpty()) {
        const QList<QSslCertificate> cas
            = QSslCertificate::fromPath(m_options.trustedCaFile, QSsl::Pem);
        if (cas.isEmpty()) {
            m_step = Step::Greeting;
            QTimer::singleShot(0, this, [this] {
                fail(QStringLiteral("Zertifikatsdatei %1 nicht lesbar")
                         .arg(m_options.trustedCaFile));
            });
            return;
        }
        conf.addCaCertificates(cas);
    }
    m_socket.setSslConfiguration(conf);
    // 0 means an unlimited socket buffer; the line limits in onReadyRead bound what is held.
    m_socket.setReadBufferSize(0);
    m_step = Step::Greeting;
    // This first timeout covers connecting and the greeting.
    m_timer.start(m_options.timeoutMs);
    if (m_account.security == MailAccount::Security::ImplicitTls)
        m_socket.connectToHostEncrypted(m_account.host, m_account.port);
    else
        m_socket.connectToHost(m_account.host, m_account.port);
}

// Cuts the buffer at LF. Each line needs a three-digit code from 200 to 599 and a space or hyphen
// after it, and all lines of one reply must share a code. A hyphen continues a reply and a space
// ends it. The loop stops once finish has run.
void MailSender::onReadyRead()
{
    if (m_step == Step::Done)
        return;
    m_buffer += m_socket.readAll();
    while (m_step != Step::Done) {
        const qsizetype nl = m_buffer.indexOf('\n');
        if (nl < 0) {
            // A partial line over 4096 bytes fails at once instead of waiting for its end.
            if (m_buffer.size() > kMaxLine)
                fail(QStringLiteral("Antwort des SMTP-Servers %1 zu lang").arg(m_account.host));
            return;
        }
        QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxLine) {
            fail(QStringLiteral("Antwort des SMTP-Servers %1 zu lang").arg(m_account.host));
            return;
        }
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        // A bare "250" counts as the last line of a reply.
        const char sep = line.size() > 3 ? line[3] : ' ';
        // "250-PIPELINING" then "250 OK" gives one reply of two lines with code 250; "250-X"
        // followed by "550 Y" fails.
        if (line.size() < 3 || !ok || code < 200 || code > 599 || (sep != ' ' && sep != '-')
            || (!m_replyLines.isEmpty()
                && m_replyLines.first().left(3) != QLatin1String(line.left(3)))) {
            fail(QStringLiteral("Ungültige Antwort des SMTP-Servers %1").arg(m_account.host));
            return;
        }
        m_replyLines << QString::fromUtf8(line);
        if (m_replyLines.size() > kMaxReplyLines) {
            fail(QStringLiteral("Antwort des SMTP-Servers %1 zu lang").arg(m_account.host));
            return;
        }
        if (sep == '-')
            continue;
        const QStringList lines = std::exchange(m_replyLines, {});
        // After STARTTLS nothing sent in the clear may be taken for the encrypted talk.
        if (m_step == Step::StartTls && code == 220 && !m_buffer.isEmpty()) {
            fail(QStringLiteral("Ungültige Antwort des SMTP-Servers %1").arg(m_account.host));
            return;
        }
        onReply(code, lines);
    }
}

// Strips code and separator from each line and joins the rest, capped at 300 characters for the
// error text.
QString MailSender::serverText(const QStringList &lines) const
{
    QStringList texts;
    for (const QString &l : lines)
        texts << l.mid(4).trimmed();
    return texts.join(u' ').left(300);
}

void MailSender::command(const QByteArray &line, Step next)
{
    // The step is set before writing, so the reply is matched to the command that caused it.
    m_step = next;
    m_timer.start(m_options.timeoutMs);
    m_socket.write(line + "\r\n");
}

void MailSender::onReply(int code, const QStringList &lines)
{
    // Each step accepts only its expected code; any other code fails with the server's own text.
    const QString server = serverText(lines);
    const QByteArray helo = "EHLO " + QHostInfo::localHostName().toUtf8().left(200);
    switch (m_step) {
    case Step::Greeting:
        if (code != 220)
            return fail(QStringLiteral("SMTP-Server %1 lehnt die Verbindung ab: %2")
                            .arg(m_account.host, server));
        return command(helo, Step::Ehlo);
    case Step::Ehlo:
    case Step::EhloSecure: {
        if (code != 250)
            return fail(
                QStringLiteral("SMTP-Server %1 lehnt EHLO ab: %2").arg(m_account.host, server));
        m_extensions.clear();
        // The first EHLO line is the greeting, and later lines are extensions in upper case, e.g.
        // "250-AUTH PLAIN LOGIN" gives "AUTH PLAIN LOGIN".
        for (qsizetype i = 1; i < lines.size(); ++i)
            m_extensions << lines[i].mid(4).trimmed().toUpper();
        // On an unencrypted connection STARTTLS is required, so no mail goes out in clear text.
        if (!m_socket.isEncrypted()) {
            if (!m_extensions.contains(QLatin1String("STARTTLS")))
                return fail(QStringLiteral("SMTP-Server %1 bietet keine verschlüsselte Verbindung "
                                           "(STARTTLS) an")
                                .arg(m_account.host));
            return command("STARTTLS", Step::StartTls);
        }
        return startAuthOrMail();
    }
    case Step::StartTls:
        if (code != 220)
            return fail(
                QStringLiteral("SMTP-Server %1 lehnt STARTTLS ab: %2").arg(m_account.host, server));
        // The handshake gets a fresh timeout, and the encrypted signal resumes the dialogue.
        m_timer.start(m_options.timeoutMs);
        m_socket.startClientEncryption();
        return;
    // PLAIN ends with 235 directly. LOGIN runs AuthLogin (334), then the user, AuthUser (334),
    // then the password, AuthPassword (235).
    case Step::AuthPlain:
    case Step::AuthPassword:
        if (code != 235)
            return fail(QStringLiteral("Anmeldung am SMTP-Server %1 fehlgeschlagen: %2")
                            .arg(m_account.host, server));
        return command("MAIL FROM:<" + m_account.from.toUtf8() + '>', Step::MailFrom);
    case Step::AuthLogin:
        if (code != 334)
            return fail(QStringLiteral("Anmeldung am SMTP-Server %1 fehlgeschlagen: %2")
                            .arg(m_account.host, server));
        return command(m_account.user.toUtf8().toBase64(), Step::AuthUser);
    case Step::AuthUser:
        if (code != 334)
            return fail(QStringLiteral("Anmeldung am SMTP-Server %1 fehlgeschlagen: %2")
                            .arg(m_account.host, server));
        return command(m_account.password.toUtf8().toBase64(), Step::AuthPassword);
    case Step::MailFrom:
        if (code != 250)
            return fail(QStringLiteral("SMTP-Server %1 lehnt den Absender ab: %2")
                            .arg(m_account.host, server));
        m_recipient = 0;
        // This needs at least one recipient, which MailMessageFromText ensures.
        return command("RCPT TO:<" + m_message.to[0].toUtf8() + '>', Step::RcptTo);
    case Step::RcptTo:
        if (code != 250 && code != 251)
            return fail(QStringLiteral("SMTP-Server %1 lehnt den Empfänger %2 ab: %3")
                            .arg(m_account.host, m_message.to[m_recipient], server));
        // Recipients go one at a time, each waiting for its own 250 or 251.
        if (++m_recipient < m_message.to.size())
            return command("RCPT TO:<" + m_message.to[m_recipient].toUtf8() + '>', Step::RcptTo);
        return command("DATA", Step::Data);
    case Step::Data:
        if (code != 354)
            return fail(QStringLiteral("SMTP-Server %1 lehnt die Nachricht ab: %2")
                            .arg(m_account.host, server));
        // The whole payload, terminator included, goes out in one write.
        m_step = Step::Body;
        m_timer.start(m_options.timeoutMs);
        m_socket.write(MailData(m_account, m_message));
        return;
    case Step::Body:
        if (code != 250)
            return fail(QStringLiteral("SMTP-Server %1 lehnt die Nachricht ab: %2")
                            .arg(m_account.host, server));
        // Accepted: the answer to QUIT no longer matters.
        m_socket.write("QUIT\r\n");
        m_socket.disconnectFromHost();
        return finish({});
    default:
        return fail(QStringLiteral("Unerwartete Antwort des SMTP-Servers %1").arg(m_account.host));
    }
}

void MailSender::startAuthOrMail()
{
    if (!m_account.authenticate)
        return command("MAIL FROM:<" + m_account.from.toUtf8() + '>', Step::MailFrom);
    // Mechanisms are collected from both "AUTH x y" and "AUTH=x y" lines. PLAIN is preferred over
    // LOGIN.
    QStringList mechanisms;
    for (const QString &e : std::as_const(m_extensions))
        if (e.startsWith(QLatin1String("AUTH ")) || e.startsWith(QLatin1String("AUTH=")))
            mechanisms << e.mid(5).split(u' ', Qt::SkipEmptyParts);
    if (mechanisms.contains(QLatin1String("PLAIN"))) {
        // The user and password, each preceded by NUL, sent in one command: user "u" and password
        // "p" give "\0u\0p" in base64.
        const QByteArray token
            = '\0' + m_account.user.toUtf8() + '\0' + m_account.password.toUtf8();
        return command("AUTH PLAIN " + token.toBase64(), Step::AuthPlain);
    }
    if (mechanisms.contains(QLatin1String("LOGIN")))
        return command("AUTH LOGIN", Step::AuthLogin);
    fail(QStringLiteral("SMTP-Server %1 bietet keine unterstützte Anmeldung (PLAIN, LOGIN) an")
             .arg(m_account.host));
}

void MailSender::fail(const QString &text)
{
    if (m_step == Step::Done)
        return;
    // Abort drops the connection at once without a QUIT; errorOccurred ignores it because finish
    // sets Done.
    m_socket.abort();
    finish(QStringLiteral("E-Mail nicht gesendet: ") + text);
}

void MailSender::finish(const QString &error)
{
    // Only the first outcome counts. The callback is moved out before it is called, so it runs
    // once even if it starts something that ends up here again.
    if (m_step == Step::Done)
        return;
    m_step = Step::Done;
    m_timer.stop();
    m_buffer.clear();
    if (m_done) {
        const Done done = std::exchange(m_done, {});
        done(error);
    }
}

void SendEngineMail(const ExecutionProgram &program, const EngineAction &action,
    const MailOptions &options, QObject *parent, MailSender::Done done)
{
    QString error;
    // The account is checked first; a message text is only parsed for a valid account, and error
    // holds the first failure.
    const std::optional<MailAccount> account = MailAccountFromCode(program.mail, error);
    const std::optional<MailMessage> message
        = account ? MailMessageFromText(action.text, error) : std::nullopt;
    if (!account || !message) {
        // Bad settings are reported after a zero delay, like send's own setup failures, so done
        // never runs inside this call.
        QTimer::singleShot(
            0, parent, [done, error] { done(QStringLiteral("E-Mail nicht gesendet: ") + error); });
        return;
    }
    auto *sender = new MailSender(*account, options, parent);
    // The sender is deleted with deleteLater, because the callback runs inside its own finish.
    sender->send(*message, [sender, done](const QString &e) {
        sender->deleteLater();
        done(e);
    });
}

} // namespace engine
