/*
 * Drives the SMTP sender against a local test server that records each session as JSON: the lines
 * sent in the clear, the login, and the messages delivered. initTestCase makes certificates once
 * in a temporary folder. trusting() points a sender at one of them, and sendAndWait() runs a
 * single send until its one callback fires. Besides parsing of mail texts and account codes, the
 * tests check that STARTTLS encrypts before login and data, that refused sends leave no
 * credentials or mail commands in the clear, and that a misbehaving server ends the attempt with a
 * message within the timeout.
 */
#include "core/engine/mail_sender.h"
#include "smtp_test_server.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace engine;

class TestMailSender : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certs;
    const QString m_user = QStringLiteral("haus@example.org");
    // The server checks against this password. Its "ß" makes the login carry non-ASCII UTF-8.
    const QString m_password = QStringLiteral("Geheim-42ß");

    // The host is always the local address; each caller picks the port and security.
    MailAccount account(quint16 port, MailAccount::Security security) const
    {
        MailAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port;
        a.security = security;
        a.user = m_user;
        a.password = m_password;
        a.from = QStringLiteral("haus@example.org");
        return a;
    }

    // The file names a CA inside the certificate folder. A file other than the one the server's
    // certificate is made with gives the untrusted case.
    MailOptions trusting(const QString &ca = QStringLiteral("ca.pem")) const
    {
        MailOptions o;
        o.trustedCaFile = QDir(m_certs.path()).filePath(ca);
        o.timeoutMs = 10000;
        return o;
    }

    // Sends and waits; the error text, empty on success.
    static QString sendAndWait(const MailAccount &a, const MailOptions &o, const MailMessage &m)
    {
        // The sender lives on the stack until the callback or the wait ends.
        MailSender sender(a, o);
        bool finished = false;
        QString error;
        sender.send(m, [&](const QString &e) {
            QVERIFY(!finished); // exactly once
            finished = true;
            error = e;
        });
        // 20 s is above the 10 s timeout from trusting(). The marker text matches no expected
        // error.
        if (!QTest::qWaitFor([&] { return finished; }, 20000))
            return QStringLiteral("<kein Ergebnis>");
        return error;
    }

    bool clearTextHolds(const QJsonObject &session, const QString &what) const
    {
        // The search is case-insensitive, over only the lines the server saw unencrypted.
        for (const QJsonValue &v : session.value(QStringLiteral("clear")).toArray())
            if (v.toString().contains(what, Qt::CaseInsensitive))
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(SmtpTestServer::makeCertificates(m_certs.path(), error), qPrintable(error));
    }

    void accountAndTextFromTheCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        // Character 7 separates the subject from the body and the body lines from each other. In
        // the body it becomes "\n".
        const QChar bel(7);
        QTest::newRow("subject and body")
            << QStringLiteral("a@b.de,Alarm") + bel + QStringLiteral("Zeile 1") + bel
                + QStringLiteral("Zeile 2")
            << QStringList { QStringLiteral("a@b.de") } << QStringLiteral("Alarm")
            << QStringLiteral("Zeile 1\nZeile 2") << QString();
        // Addresses separated by "; " come out trimmed.
        QTest::newRow("two addresses")
            << QStringLiteral("a@b.de; c@d.de,Hallo")
            << QStringList { QStringLiteral("a@b.de"), QStringLiteral("c@d.de") }
            << QStringLiteral("Hallo") << QString() << QString();
        QTest::newRow("no address")
            << QStringLiteral(",Hallo") << QStringList() << QString() << QString()
            << QStringLiteral("Keine E-Mail-Adresse angegeben");
        // A CR LF inside the address part rejects the whole text, and the error quotes it.
        QTest::newRow("header injection")
            << QStringLiteral("a@b.de\r\nBcc: x@y.de,Hallo") << QStringList() << QString()
            << QString() << QStringLiteral("Ungültige E-Mail-Adresse \"a@b.de\r\nBcc: x@y.de\"");
    }
    void accountAndTextFromTheCode()
    {
        QFETCH(QString, text);
        QString got;
        const auto m = MailMessageFromText(text, got);
        QTEST(got, "error");
        QFETCH(QStringList, to);
        // An empty recipient list marks the rows where parsing must fail.
        if (to.isEmpty()) {
            QVERIFY(!m);
            return;
        }
        QVERIFY(m);
        QCOMPARE(m->to, to);
        QTEST(m->subject, "subject");
        QTEST(m->body, "body");
    }

    void accountErrors()
    {
        QString error;
        QHash<QString, QString> mail { { QStringLiteral("SMS"),
                                           QStringLiteral("mail.example.org") },
            { QStringLiteral("SMP"), QStringLiteral("465") },
            { QStringLiteral("US"), QStringLiteral("u") },
            { QStringLiteral("PW"), QStringLiteral("p") },
            { QStringLiteral("USS"), QStringLiteral("smtp") },
            { QStringLiteral("PWS"), QStringLiteral("s") },
            { QStringLiteral("MA"), QStringLiteral("haus@example.org") } };
        auto a = MailAccountFromCode(mail, error);
        QVERIFY2(a, qPrintable(error));
        // Port 465 selects implicit TLS.
        QCOMPARE(a->security, MailAccount::Security::ImplicitTls);
        QCOMPARE(a->user, QStringLiteral("smtp")); // the SMTP account before the mailbox's
        QCOMPARE(a->password, QStringLiteral("s"));

        // Without a port, 25 and STARTTLS are chosen.
        mail.remove(QStringLiteral("SMP"));
        a = MailAccountFromCode(mail, error);
        QVERIFY(a);
        QCOMPARE(a->port, 25);
        QCOMPARE(a->security, MailAccount::Security::StartTls);

        // Port 70000 lies beyond 65535, the host is empty, and the address has no "@".
        const QList<std::pair<QString, QString>> bad {
            { QStringLiteral("SMP"), QStringLiteral("70000") },
            { QStringLiteral("SMS"), QString() },
            { QStringLiteral("MA"), QStringLiteral("kein-at") },
        };
        for (const auto &[key, value] : bad) {
            // Each case starts from the valid map, so only one value is broken at a time.
            QHash<QString, QString> broken = mail;
            broken.insert(key, value);
            error.clear();
            QVERIFY2(!MailAccountFromCode(broken, error), qPrintable(key));
            QVERIFY(!error.isEmpty());
        }
    }

    void startTlsSendsOnlyAfterEncryption()
    {
        SmtpTestServer server;
        QVERIFY(server.start(QStringLiteral("starttls"), m_certs.path(), m_user, m_password));
        MailMessage m;
        m.to = QStringList { QStringLiteral("ich@example.org"), QStringLiteral("du@example.org") };
        // A long subject with umlauts and a dash must arrive unchanged.
        m.subject = QStringLiteral("Wassermelder Küche ausgelöst – bitte prüfen, sofort, "
                                   "bevor der Keller voll läuft");
        // These lines are, or begin with, a dot, which SMTP's end-of-data marker makes special.
        // The body must still arrive exactly as sent.
        m.body = QStringLiteral("Erste Zeile\n.\n.Punkt am Anfang\nGrüße vom Haus");
        QCOMPARE(
            sendAndWait(account(server.port(), MailAccount::Security::StartTls), trusting(), m),
            QString());

        const QJsonObject s = server.nextSession();
        QVERIFY(!s.isEmpty());
        // The login succeeded and took place on the encrypted connection.
        QVERIFY(s.value(QStringLiteral("auth")).toObject().value(QStringLiteral("ok")).toBool());
        QVERIFY(
            s.value(QStringLiteral("auth")).toObject().value(QStringLiteral("encrypted")).toBool());
        // Only the greeting and the switch to TLS went in the clear.
        QCOMPARE(s.value(QStringLiteral("clear")).toArray().size(), 2);
        QVERIFY(clearTextHolds(s, QStringLiteral("STARTTLS")));
        const QJsonArray messages = s.value(QStringLiteral("messages")).toArray();
        QCOMPARE(messages.size(), 1);
        const QJsonObject msg = messages[0].toObject();
        QCOMPARE(msg.value(QStringLiteral("from")).toString(), QStringLiteral("haus@example.org"));
        QCOMPARE(msg.value(QStringLiteral("to")).toArray().size(), 2);
        QCOMPARE(msg.value(QStringLiteral("subject")).toString(), m.subject);
        QCOMPARE(msg.value(QStringLiteral("body")).toString(), m.body);
    }

    void implicitTlsWithLogin()
    {
        SmtpTestServer server;
        QVERIFY(server.start(QStringLiteral("implicit"), m_certs.path(), m_user, m_password,
            QStringLiteral("LOGIN")));
        MailMessage m { { QStringLiteral("ich@example.org") }, QStringLiteral("Test"),
            QStringLiteral("Hallo") };
        QCOMPARE(
            sendAndWait(account(server.port(), MailAccount::Security::ImplicitTls), trusting(), m),
            QString());
        const QJsonObject s = server.nextSession();
        // With implicit TLS, nothing at all travels in the clear.
        QCOMPARE(s.value(QStringLiteral("clear")).toArray().size(), 0);
        // The server was started offering LOGIN, and the sender logged in with it.
        QCOMPARE(
            s.value(QStringLiteral("auth")).toObject().value(QStringLiteral("mech")).toString(),
            QStringLiteral("LOGIN"));
        QCOMPARE(s.value(QStringLiteral("messages")).toArray().size(), 1);
    }

    void engineMailGoesWithTheCodesAccount()
    {
        SmtpTestServer server;
        QVERIFY(server.start(QStringLiteral("starttls"), m_certs.path(), m_user, m_password));
        ExecutionProgram program;
        // The account comes from the codes. With a port other than 465 it uses STARTTLS, matching
        // the starttls server.
        program.mail = { { QStringLiteral("SMS"), QStringLiteral("127.0.0.1") },
            { QStringLiteral("SMP"), QString::number(server.port()) },
            { QStringLiteral("USS"), m_user }, { QStringLiteral("PWS"), m_password },
            { QStringLiteral("MA"), QStringLiteral("haus@example.org") } };
        EngineAction action;
        action.what = QStringLiteral("MAIL");
        action.text
            = QStringLiteral("ich@example.org,Fenster offen") + QChar(7) + QStringLiteral("Bad");
        // owner is handed to SendEngineMail and outlives the wait.
        QObject owner;
        bool finished = false;
        QString error;
        SendEngineMail(program, action, trusting(), &owner, [&](const QString &e) {
            finished = true;
            error = e;
        });
        QVERIFY(QTest::qWaitFor([&] { return finished; }, 20000));
        QCOMPARE(error, QString());
        const QJsonObject msg
            = server.nextSession().value(QStringLiteral("messages")).toArray().at(0).toObject();
        QCOMPARE(msg.value(QStringLiteral("subject")).toString(), QStringLiteral("Fenster offen"));
        QCOMPARE(msg.value(QStringLiteral("body")).toString(), QStringLiteral("Bad"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("error");
        // A server without STARTTLS is refused, with no fall back to plain text.
        QTest::newRow("no STARTTLS offered")
            << QStringLiteral("plain") << m_password << QStringLiteral("ca.pem")
            << QStringLiteral("E-Mail nicht gesendet: SMTP-Server 127.0.0.1 bietet keine "
                              "verschlüsselte Verbindung (STARTTLS) an");
        // The server's own reply follows the fixed part of the message.
        QTest::newRow("wrong password")
            << QStringLiteral("starttls") << QStringLiteral("falsch") << QStringLiteral("ca.pem")
            << QStringLiteral("E-Mail nicht gesendet: Anmeldung am SMTP-Server 127.0.0.1 "
                              "fehlgeschlagen: 5.7.8 Authentication credentials invalid");
        // The server's certificate is checked against a CA file that does not match it.
        QTest::newRow("untrusted certificate")
            << QStringLiteral("starttls") << m_password << QStringLiteral("other-ca.pem")
            << QStringLiteral("E-Mail nicht gesendet: Zertifikat des SMTP-Servers 127.0.0.1 "
                              "nicht vertrauenswürdig");
    }
    void refusals()
    {
        QFETCH(QString, mode);
        QFETCH(QString, password);
        QFETCH(QString, ca);
        QFETCH(QString, error);
        SmtpTestServer server;
        QVERIFY(server.start(mode, m_certs.path(), m_user, m_password));
        MailAccount a = account(server.port(), MailAccount::Security::StartTls);
        a.password = password;
        const QString got = sendAndWait(a, trusting(ca),
            MailMessage { { QStringLiteral("ich@example.org") }, QStringLiteral("x"), {} });
        // Compared as a prefix, since more detail may follow.
        QVERIFY2(got.startsWith(error), qPrintable(got));

        const QJsonObject s = server.nextSession();
        QVERIFY(!s.isEmpty());
        QCOMPARE(s.value(QStringLiteral("messages")).toArray().size(), 0);
        QVERIFY(!clearTextHolds(s, QStringLiteral("AUTH")));
        // The PLAIN login token, "\0user\0password" in Base64, never appears in the clear.
        QVERIFY(!clearTextHolds(s,
            QString::fromLatin1(
                (QByteArray(1, '\0') + m_user.toUtf8() + '\0' + password.toUtf8()).toBase64())));
        QVERIFY(!clearTextHolds(s, QStringLiteral("MAIL FROM")));
        // With an untrusted certificate the session ends before any login is recorded.
        if (ca != QLatin1String("ca.pem"))
            QVERIFY(s.value(QStringLiteral("auth")).isNull());
    }

    // A hostile or broken server ends the attempt with a message, never with a crash, a
    // hang or unbounded memory.
    void hostileServers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("endless line")
            << QStringLiteral("endless-line")
            << QStringLiteral("E-Mail nicht gesendet: Antwort des SMTP-Servers 127.0.0.1 zu lang");
        QTest::newRow("endless reply")
            << QStringLiteral("endless-reply")
            << QStringLiteral("E-Mail nicht gesendet: Antwort des SMTP-Servers 127.0.0.1 zu lang");
        QTest::newRow("silent") << QStringLiteral("silent")
                                << QStringLiteral("E-Mail nicht gesendet: Zeitüberschreitung "
                                                  "beim SMTP-Server 127.0.0.1");
        QTest::newRow("garbage") << QStringLiteral("garbage")
                                 << QStringLiteral("E-Mail nicht gesendet: Ungültige Antwort des "
                                                   "SMTP-Servers 127.0.0.1");
        QTest::newRow("reply forged into the encrypted talk")
            << QStringLiteral("injection")
            << QStringLiteral(
                   "E-Mail nicht gesendet: Ungültige Antwort des SMTP-Servers 127.0.0.1");
    }
    void hostileServers()
    {
        QFETCH(QString, mode);
        SmtpTestServer server;
        QVERIFY(server.start(mode, m_certs.path(), m_user, m_password));
        MailOptions o = trusting();
        // One second bounds the "silent" row, well below the 20 s wait.
        o.timeoutMs = 1000;
        // QTEST compares the whole error text, not only a prefix.
        QTEST(sendAndWait(account(server.port(), MailAccount::Security::StartTls), o,
                  MailMessage { { QStringLiteral("ich@example.org") }, QStringLiteral("x"), {} }),
            "error");
    }
};

QTEST_GUILESS_MAIN(TestMailSender)
#include "test_mail_sender.moc"
