// The engine's side of a code transfer: keys, key files, challenges, signatures, and the code
// file that only an authenticated, sound code replaces.

#include "core/engine/code_transfer.h"
#include "core/files/ansi_codec.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(f.setPermissions(perms));
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Owner, group and others; the "user" bits of Qt only repeat the owner's for us.
constexpr int kModeBits = 0x7077;

} // namespace

class TestCodeTransfer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_code; // sound code of the fixture house
    QByteArray m_key;

    QString codeFile() const { return m_dir.filePath(QStringLiteral("Haus.CEP")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("Runloop.key")); }

    xmlrpc::Response call(CodeReceiver &r, const QString &method, const QVariantList &params = {})
    {
        return r.answer(xmlrpc::Request { method, params });
    }
    QString challenge(CodeReceiver &r)
    {
        const xmlrpc::Response c = call(r, QStringLiteral("domovia.challenge"));
        return c.isFault ? QString() : c.value.toString();
    }
    xmlrpc::Response send(CodeReceiver &r, const QByteArray &code, const QString &challengeText,
        const QByteArray &key)
    {
        return call(r, QStringLiteral("domovia.transfer"),
            TransferParameters(key, challengeText, NewTransferNonce(), code));
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
        Project project;
        ScriptedPrompter prompter;
        project.setPrompter(&prompter);
        house::build(project);
        const CompileOutput out = CompileProject(project, CompilerSections {});
        QVERIFY(out.errors.isEmpty());
        for (const QString &line : out.code + QStringList { CodeEndLine(out.code) })
            m_code += ansi::encode(line) + "\r\n";
        m_key = NewTransferKey();
        QCOMPARE(m_key.size(), kTransferKeyBytes);
        QVERIFY(NewTransferKey() != m_key);
    }

    void init()
    {
        QFile::remove(codeFile());
        QFile::remove(keyFile());
        QString error;
        QVERIFY2(WriteTransferKeyFile(keyFile(), m_key, error), qPrintable(error));
        writeFile(codeFile(), "alter Code", kOwnerOnly);
    }

    // The layout is a contract with other senders: checked against an independent
    // implementation of the same construction, over two keystream blocks.
    void cipherSignatureAndReceiptLayout()
    {
        QByteArray key;
        for (int i = 0; i < 32; ++i)
            key += char(i);
        const QString challengeText = u"0123456789abcdef0123456789abcdef"_qs;
        const QString nonce = u"fedcba9876543210fedcba9876543210"_qs;
        const QByteArray code = "DYCODE;1\r\n" + QByteArray(40, 'x');
        const QByteArray encrypted = TransferCipher(key, challengeText, nonce, code);
        QCOMPARE(encrypted.toHex(),
            QByteArray("8d03aaba6eb15b573786da23c8cf7104b02fe20be27ea1db3068041b43dedc557088b58fe"
                       "f6567646066ea024bba547e22f4"));
        QCOMPARE(TransferCipher(key, challengeText, nonce, encrypted), code);
        QCOMPARE(TransferSignature(key, challengeText, nonce, encrypted),
            QByteArray("63844a253399f2116009dae58fdc43400396116affd2ad427d161fdbbcf55228"));
        QCOMPARE(TransferReceipt(key, challengeText, nonce),
            QByteArray("ddf29d18623e049f9f34048fd80070f8b23c6828cfbde75bf62e83a96abafab6"));
        QVERIFY(SameBytes("abc", "abc"));
        QVERIFY(!SameBytes("abc", "abd"));
        QVERIFY(!SameBytes("abc", "abcd"));
    }

    void parsesKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QString hex = TransferKeyText(m_key);
        QTest::newRow("as written") << hex << true;
        QTest::newRow("upper case, blanks, line end")
            << u"  "_qs + hex.toUpper() + u"\n"_qs << true;
        QTest::newRow("one digit short") << hex.left(63) << false;
        QTest::newRow("one digit more") << hex + u"0"_qs << false;
        QTest::newRow("not hex") << hex.left(63) + u"g"_qs << false;
        QTest::newRow("empty") << QString() << false;
    }
    void parsesKeys()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto key = ParseTransferKey(text);
        QCOMPARE(bool(key), valid);
        if (valid)
            QCOMPARE(*key, m_key);
    }

    void keyFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("message");
        const QByteArray hex = TransferKeyText(m_key).toLatin1();
        QTest::newRow("missing") << QByteArray() << 0 << u"Kein Übertragungsschlüssel"_qs;
        QTest::newRow("group may read")
            << hex << int(kOwnerOnly | QFileDevice::ReadGroup) << u"chmod 600"_qs;
        QTest::newRow("anyone may write")
            << hex << int(kOwnerOnly | QFileDevice::WriteOther) << u"chmod 600"_qs;
        QTest::newRow("malformed")
            << QByteArray("geheim\n") << int(kOwnerOnly) << u"ist ungültig"_qs;
    }
    void keyFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, permissions);
        QFETCH(QString, message);
        QFile::remove(keyFile());
        if (!content.isEmpty())
            writeFile(keyFile(), content, QFileDevice::Permissions(permissions));
        QString error;
        QVERIFY(!ReadTransferKeyFile(keyFile(), error));
        QVERIFY2(error.contains(message), qPrintable(error));

        // No usable key: every call is refused, and the code stays.
        CodeReceiver r({ codeFile(), keyFile() });
        const xmlrpc::Response c = call(r, QStringLiteral("domovia.challenge"));
        QVERIFY(c.isFault);
        QCOMPARE(c.faultCode, int(NoTransferKey));
        QVERIFY(c.faultString.contains(message));
        const xmlrpc::Response t = send(r, m_code, QStringLiteral("00"), m_key);
        QCOMPARE(t.faultCode, int(NoTransferKey));
        QCOMPARE(readAll(codeFile()), QByteArray("alter Code"));
    }

    void writtenKeyFileIsOwnersOnly()
    {
        QCOMPARE(QFileInfo(keyFile()).permissions() & kModeBits, kOwnerOnly);
        QString error;
        QCOMPARE(ReadTransferKeyFile(keyFile(), error), std::optional<QByteArray>(m_key));
    }

    void acceptsSignedSoundCode()
    {
        CodeReceiver r({ codeFile(), keyFile() });
        int replaced = 0;
        r.onReplaced = [&] {
            // The code is in place before the engine hears of it.
            QCOMPARE(readAll(codeFile()), m_code);
            ++replaced;
        };
        const QString c = challenge(r);
        const QString nonce = NewTransferNonce();
        const QVariantList params = TransferParameters(m_key, c, nonce, m_code);
        // The password in the code never shows on the wire.
        QVERIFY(m_code.contains("DYCODE;1"));
        QVERIFY(!params.at(0).toByteArray().contains("DYCODE;1"));
        const xmlrpc::Response t = call(r, u"domovia.transfer"_qs, params);
        QVERIFY2(!t.isFault, qPrintable(t.faultString));
        QCOMPARE(t.value.toString().toLatin1(), TransferReceipt(m_key, c, nonce));
        QCOMPARE(replaced, 1);
        QCOMPARE(readAll(codeFile()), m_code);
        QCOMPARE(QFileInfo(codeFile()).permissions() & kModeBits, kOwnerOnly);
    }

    // Whatever is refused leaves the code file and the engine alone.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("other key") << u"key"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("encrypted code changed on the way")
            << u"code"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("nonce changed on the way")
            << u"nonce"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("malformed nonce")
            << u"bad nonce"_qs << int(xmlrpc::InvalidParams) << u"32 Hexadezimalziffern"_qs;
        QTest::newRow("challenge made up")
            << u"unknown"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        QTest::newRow("replayed") << u"replay"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        QTest::newRow("expired") << u"expired"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        QTest::newRow("pushed out by newer ones")
            << u"pushed"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        QTest::newRow("damaged, signed") << u"damaged"_qs << int(CodeRefused)
                                         << u"Ausführungscode abgelehnt, der bisherige bleibt"_qs;
        QTest::newRow("too large, signed")
            << u"large"_qs << int(CodeTooLarge) << u"größer als 4 MiB"_qs;
        QTest::newRow("wrong parameters")
            << u"params"_qs << int(xmlrpc::InvalidParams) << u"Erwartet"_qs;
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(int, fault);
        QFETCH(QString, message);
        CodeReceiver r({ codeFile(), keyFile(), what == u"expired"_qs ? 0 : 60000, 4 });
        bool replaced = false;
        r.onReplaced = [&] { replaced = true; };
        const QString c = challenge(r);
        QVERIFY(!c.isEmpty());
        xmlrpc::Response t;
        if (what == u"key"_qs) {
            t = send(r, m_code, c, NewTransferKey());
        } else if (what == u"code"_qs) {
            QVariantList params = TransferParameters(m_key, c, NewTransferNonce(), m_code);
            QByteArray flipped = params[0].toByteArray();
            flipped[10] = char(flipped[10] ^ 1);
            params[0] = flipped;
            t = call(r, u"domovia.transfer"_qs, params);
        } else if (what == u"nonce"_qs) {
            QVariantList params = TransferParameters(m_key, c, NewTransferNonce(), m_code);
            params[2] = NewTransferNonce(); // signed for another keystream
            t = call(r, u"domovia.transfer"_qs, params);
        } else if (what == u"unknown"_qs) {
            t = send(r, m_code, u"0123456789abcdef0123456789abcdef"_qs, m_key);
        } else if (what == u"replay"_qs) {
            const QVariantList recorded = TransferParameters(m_key, c, NewTransferNonce(), m_code);
            QVERIFY(!call(r, u"domovia.transfer"_qs, recorded).isFault);
            replaced = false;
            writeFile(codeFile(), "alter Code", kOwnerOnly);
            t = call(r, u"domovia.transfer"_qs, recorded);
        } else if (what == u"expired"_qs) {
            t = send(r, m_code, c, m_key);
        } else if (what == u"pushed"_qs) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(!challenge(r).isEmpty());
            t = send(r, m_code, c, m_key);
        } else if (what == u"damaged"_qs) {
            QByteArray damaged = m_code;
            damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'x' ? 'y' : 'x';
            t = send(r, damaged, c, m_key);
        } else if (what == u"large"_qs) {
            // Refused before any keystream is spent on it.
            t = call(r, u"domovia.transfer"_qs,
                { QByteArray(kMaxTransferCodeBytes + 1, 'x'), c, NewTransferNonce(), u"00"_qs });
        } else if (what == u"bad nonce"_qs) {
            QVariantList params = TransferParameters(m_key, c, u"0"_qs, m_code);
            t = call(r, u"domovia.transfer"_qs, params);
        } else {
            t = call(r, u"domovia.transfer"_qs, { m_code, c, NewTransferNonce() });
        }
        QVERIFY(t.isFault);
        QCOMPARE(t.faultCode, fault);
        QVERIFY2(t.faultString.contains(message), qPrintable(t.faultString));
        QVERIFY(!replaced);
        QCOMPARE(readAll(codeFile()), QByteArray("alter Code"));
    }

    // A refused attempt uses its challenge up: no second guess on the same one.
    void failedAttemptUsesTheChallenge()
    {
        CodeReceiver r({ codeFile(), keyFile() });
        const QString c = challenge(r);
        QCOMPARE(send(r, m_code, c, NewTransferKey()).faultCode, int(NotAuthenticated));
        const xmlrpc::Response again = send(r, m_code, c, m_key);
        QVERIFY(again.isFault);
        QVERIFY(again.faultString.contains(u"Challenge"_qs));
        QVERIFY(!send(r, m_code, challenge(r), m_key).isFault);
    }
};

QTEST_GUILESS_MAIN(TestCodeTransfer)
#include "test_code_transfer.moc"
