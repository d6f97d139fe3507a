// The engine's side of a code transfer: keys, key files, challenges, the seal, and the code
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

// Gives an empty array when the file cannot be opened, so a missing code file matches neither
// "alter Code" nor the new code.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content and then sets exactly perms, so a test can give a file a loose or
// tight mode.
void writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(f.setPermissions(perms));
}

// Read and write for the owner alone, the mode "chmod 600" gives. The old code file gets it, and
// files the code writes are expected to have it.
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

    // Hands one XML-RPC request straight to the receiver, with no network in between.
    xmlrpc::Response call(CodeReceiver &r, const QString &method, const QVariantList &params = {})
    {
        return r.answer(xmlrpc::Request { method, params });
    }
    // An empty text when the receiver answers with a fault, as it does without a usable key.
    QString challenge(CodeReceiver &r)
    {
        const xmlrpc::Response c = call(r, QStringLiteral("domovia.challenge"));
        return c.isFault ? QString() : c.value.toString();
    }
    // Seals code for challengeText under key with a fresh nonce. key may differ from the
    // receiver's so that tests can check the refusal.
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
        // The same bytes a code file holds: each line encoded and ended with CR LF, then the
        // closing line.
        for (const QString &line : out.code + QStringList { CodeEndLine(out.code) })
            m_code += ansi::encode(line) + "\r\n";
        // A key has kTransferKeyBytes bytes, and two fresh keys differ.
        m_key = NewTransferKey();
        QCOMPARE(m_key.size(), kTransferKeyBytes);
        QVERIFY(NewTransferKey() != m_key);
    }

    // Runs before each test. Each starts with a freshly written key file and a code file holding
    // "alter Code", owner-only, which every refusal check compares against.
    void init()
    {
        QFile::remove(codeFile());
        QFile::remove(keyFile());
        QString error;
        QVERIFY2(WriteTransferKeyFile(keyFile(), m_key, error), qPrintable(error));
        writeFile(codeFile(), "alter Code", kOwnerOnly);
    }

    // Published AES-256-GCM cases (McGrew and Viega, test cases 13, 14 and 16), and any change
    // to what went into a seal keeps it shut.
    void aesGcmVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<QByteArray>("aad");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("sealed"); // ciphertext, then tag
        // Cases 13 and 14 use an all-zero key and nonce.
        const QByteArray zeroKey(32, 0);
        const QByteArray zeroNonce(12, 0);
        // The expected column is kept as lowercase hex and compared with toHex of the seal.
        QTest::newRow("13: nothing") << zeroKey << zeroNonce << QByteArray() << QByteArray()
                                     << QByteArray("530f8afbc74536b9a963b4f1c4cb738b");
        QTest::newRow("14: one zero block")
            << zeroKey << zeroNonce << QByteArray() << QByteArray(16, 0)
            << QByteArray("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
        QTest::newRow("16: with aad, partial block")
            << QByteArray::fromHex(
                   "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308")
            << QByteArray::fromHex("cafebabefacedbaddecaf888")
            << QByteArray::fromHex("feedfacedeadbeeffeedfacedeadbeefabaddad2")
            << QByteArray::fromHex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a3"
                                   "18a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b"
                                   "39")
            << QByteArray("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb"
                          "08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f66276fc6ece0f4e17"
                          "68cddf8853bb2d551b");
    }
    void aesGcmVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, nonce);
        QFETCH(QByteArray, aad);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, sealed);
        QCOMPARE(SealAes256Gcm(key, nonce, aad, plain).toHex(), sealed);
        // The decoded seal must open back to exactly plain.
        const QByteArray seal = QByteArray::fromHex(sealed);
        QCOMPARE(OpenAes256Gcm(key, nonce, aad, seal), std::optional<QByteArray>(plain));

        // A copy with the low bit of one byte flipped.
        auto flipped = [](QByteArray b, qsizetype at) {
            b[at] = char(b[at] ^ 0x01);
            return b;
        };
        // Each change to the key, the nonce, the aad, the tag's last byte or the seal's length
        // must make Open give nothing.
        QVERIFY(!OpenAes256Gcm(flipped(key, 31), nonce, aad, seal));
        QVERIFY(!OpenAes256Gcm(key, flipped(nonce, 0), aad, seal));
        QVERIFY(!OpenAes256Gcm(key, nonce, aad + 'x', seal));
        QVERIFY(!OpenAes256Gcm(key, nonce, aad, flipped(seal, seal.size() - 1))); // tag
        QVERIFY(!OpenAes256Gcm(key, nonce, aad, seal.left(seal.size() - 1)));
        // Only cases with plaintext have a ciphertext byte to flip; in case 13 the seal is the tag
        // alone.
        if (!plain.isEmpty())
            QVERIFY(!OpenAes256Gcm(key, nonce, aad, flipped(seal, 0))); // ciphertext
        // A 16-byte key or a 13-byte nonce gives an empty seal instead of one made with the wrong
        // sizes.
        QVERIFY(SealAes256Gcm(key.left(16), nonce, aad, plain).isEmpty());
        QVERIFY(SealAes256Gcm(key, nonce + 'x', aad, plain).isEmpty());
    }

    // The layout is a contract with other senders: checked against an independent
    // implementation of the same construction (HKDF-SHA256, AES-256-GCM, HMAC-SHA256).
    void sealAndReceiptLayout()
    {
        QByteArray key;
        // Key bytes 0, 1, ..., 31, so the expected bytes below can be made again elsewhere.
        for (int i = 0; i < 32; ++i)
            key += char(i);
        // A 32-digit challenge and a 24-digit nonce, the length NewTransferNonce gives.
        const QString challengeText = u"0123456789abcdef0123456789abcdef"_qs;
        const QString nonce = u"fedcba9876543210fedcba98"_qs;
        const QByteArray code = "DYCODE;1\r\n" + QByteArray(40, 'x');
        const QByteArray sealed = SealTransferCode(key, challengeText, nonce, code);
        // Fixed bytes: any change to how keys are derived or how the seal is laid out changes
        // them.
        QCOMPARE(sealed.toHex(),
            QByteArray("9463dcb41aa491c78335db77d239faf6df632407648a72f03e54c04539cde13dfd419f1"
                       "1dc1b6c7751ab7487a9fb9023e2ee4c5f6281c9ed081d23c3d9c187a4c028"));
        QCOMPARE(
            OpenTransferCode(key, challengeText, nonce, sealed), std::optional<QByteArray>(code));
        // The receipt depends on the key, the challenge and the nonce, not on the code.
        QCOMPARE(TransferReceipt(key, challengeText, nonce),
            QByteArray("3854b6bd57c8626bdd2220c899e0dbf0ebeb76e24775df2693542a6de67d5644"));
        // A fresh nonce each time: the same code never looks the same on the wire.
        const QString n1 = NewTransferNonce();
        QVERIFY(n1.size() == 24 && n1 != NewTransferNonce());
        // Equal content is needed, and so is equal length.
        QVERIFY(SameBytes("abc", "abc"));
        QVERIFY(!SameBytes("abc", "abd"));
        QVERIFY(!SameBytes("abc", "abcd"));
    }

    void parsesKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The key as text; parsing it must give back the same bytes as m_key.
        const QString hex = TransferKeyText(m_key);
        QTest::newRow("as written") << hex << true;
        // Leading blanks, upper case and a trailing line end are accepted.
        QTest::newRow("upper case, blanks, line end")
            << u"  "_qs + hex.toUpper() + u"\n"_qs << true;
        // 64 digits are needed: 63 or 65 are refused, and so is a last digit that is not hex.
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
        // No file is written for this row, so its permissions value goes unused.
        QTest::newRow("missing") << QByteArray() << 0 << u"Kein Übertragungsschlüssel"_qs;
        // Any read right for the group or write right for others is refused with a message asking
        // for chmod 600.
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
        // Removes the key file init wrote, so the "missing" row really has none.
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
        // Even with a challenge that was never handed out, the answer is NoTransferKey.
        const xmlrpc::Response t = send(r, m_code, QStringLiteral("00"), m_key);
        QCOMPARE(t.faultCode, int(NoTransferKey));
        QCOMPARE(readAll(codeFile()), QByteArray("alter Code"));
    }

    void writtenKeyFileIsOwnersOnly()
    {
        // Masked to the owner, group and others bits, the written key file has only the owner's
        // read and write.
        QCOMPARE(QFileInfo(keyFile()).permissions() & kModeBits, kOwnerOnly);
        QString error;
        QCOMPARE(ReadTransferKeyFile(keyFile(), error), std::optional<QByteArray>(m_key));
    }

    void acceptsSealedSoundCode()
    {
        CodeReceiver r({ codeFile(), keyFile() });
        int replaced = 0;
        // Runs when the receiver reports a replaced code; it checks that the file already holds
        // the new code at that point.
        r.onReplaced = [&] {
            // The code is in place before the engine hears of it.
            QCOMPARE(readAll(codeFile()), m_code);
            ++replaced;
        };
        const QString c = challenge(r);
        const QString nonce = NewTransferNonce();
        // The parameters are built by hand so the sealed field can be looked at before sending.
        const QVariantList params = TransferParameters(m_key, c, nonce, m_code);
        // The password in the code never shows on the wire.
        QVERIFY(m_code.contains("DYCODE;1"));
        QVERIFY(!params.at(0).toByteArray().contains("DYCODE;1"));
        const xmlrpc::Response t = call(r, u"domovia.transfer"_qs, params);
        QVERIFY2(!t.isFault, qPrintable(t.faultString));
        // The answer is the receipt as text, which a sender can compute on its own from the key,
        // challenge and nonce.
        QCOMPARE(t.value.toString().toLatin1(), TransferReceipt(m_key, c, nonce));
        QCOMPARE(replaced, 1);
        QCOMPARE(readAll(codeFile()), m_code);
        // The replaced code file is owner-only too.
        QCOMPARE(QFileInfo(codeFile()).permissions() & kModeBits, kOwnerOnly);
    }

    // Whatever is refused leaves the code file and the engine alone.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        // The first six rows change something the seal covers and are all refused with a message
        // naming the signature.
        QTest::newRow("other key") << u"key"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("encrypted code changed on the way")
            << u"code"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("tag changed on the way")
            << u"tag"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("shorter than a tag")
            << u"short"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("nonce changed on the way")
            << u"nonce"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        QTest::newRow("sealed for another open challenge")
            << u"other challenge"_qs << int(NotAuthenticated) << u"Signatur"_qs;
        // A malformed nonce is refused as a bad parameter before any opening is tried.
        QTest::newRow("malformed nonce")
            << u"bad nonce"_qs << int(xmlrpc::InvalidParams) << u"24 Hexadezimalziffern"_qs;
        // Challenges that were never issued, already used, out of date or no longer kept are
        // refused with a message naming the challenge.
        QTest::newRow("challenge made up")
            << u"unknown"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        QTest::newRow("replayed") << u"replay"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        QTest::newRow("expired") << u"expired"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        QTest::newRow("pushed out by newer ones")
            << u"pushed"_qs << int(NotAuthenticated) << u"Challenge"_qs;
        // Correctly sealed but damaged code passes the seal and is then refused by the code check;
        // the old code stays.
        QTest::newRow("damaged, sealed") << u"damaged"_qs << int(CodeRefused)
                                         << u"Ausführungscode abgelehnt, der bisherige bleibt"_qs;
        // The sealed field is one byte longer than kMaxTransferCodeBytes plus a tag.
        QTest::newRow("too large") << u"large"_qs << int(CodeTooLarge) << u"größer als 4 MiB"_qs;
        // The bound is on the code, not on the code with its tag.
        QTest::newRow("4 MiB, sealed")
            << u"largest"_qs << int(CodeRefused) << u"Ausführungscode abgelehnt"_qs;
        // Four parameters with the raw code and a separate signature do not fit the expected
        // parameters.
        QTest::newRow("wrong parameters")
            << u"params"_qs << int(xmlrpc::InvalidParams) << u"Erwartet"_qs;
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(int, fault);
        QFETCH(QString, message);
        // A third value of 0 for the expired row makes the challenge out of date at once. The 4
        // bounds how many challenges stay open, which the pushed row relies on.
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
            // Flips byte 10 of the sealed field, inside the encrypted code.
            flipped[10] = char(flipped[10] ^ 1);
            params[0] = flipped;
            t = call(r, u"domovia.transfer"_qs, params);
        } else if (what == u"tag"_qs || what == u"short"_qs) {
            QVariantList params = TransferParameters(m_key, c, NewTransferNonce(), m_code);
            QByteArray sealed = params[0].toByteArray();
            // The tag row flips the high bit of the last byte, which is in the tag; the short row
            // cuts the field to one byte less than a tag.
            if (what == u"tag"_qs)
                sealed.back() = char(sealed.back() ^ 0x80);
            else
                sealed.truncate(kTransferTagBytes - 1);
            params[0] = sealed;
            t = call(r, u"domovia.transfer"_qs, params);
        } else if (what == u"nonce"_qs) {
            QVariantList params = TransferParameters(m_key, c, NewTransferNonce(), m_code);
            // The nonce is swapped after sealing, so the seal no longer fits it.
            params[2] = NewTransferNonce();
            t = call(r, u"domovia.transfer"_qs, params);
        } else if (what == u"other challenge"_qs) {
            // A second open challenge: the code is sealed for it but sent naming c.
            const QString other = challenge(r);
            QVariantList params = TransferParameters(m_key, other, NewTransferNonce(), m_code);
            params[1] = c; // open too, but not the one it was sealed for
            t = call(r, u"domovia.transfer"_qs, params);
        } else if (what == u"unknown"_qs) {
            // Well-formed, but never handed out by this receiver.
            t = send(r, m_code, u"0123456789abcdef0123456789abcdef"_qs, m_key);
        } else if (what == u"replay"_qs) {
            // The first call must succeed. The flag and the file are then reset so the final
            // checks judge only the replayed second call.
            const QVariantList recorded = TransferParameters(m_key, c, NewTransferNonce(), m_code);
            QVERIFY(!call(r, u"domovia.transfer"_qs, recorded).isFault);
            replaced = false;
            writeFile(codeFile(), "alter Code", kOwnerOnly);
            t = call(r, u"domovia.transfer"_qs, recorded);
        } else if (what == u"expired"_qs) {
            t = send(r, m_code, c, m_key);
        } else if (what == u"pushed"_qs) {
            // Four newer challenges with room for 4 push c, the oldest, out.
            for (int i = 0; i < 4; ++i)
                QVERIFY(!challenge(r).isEmpty());
            t = send(r, m_code, c, m_key);
        } else if (what == u"damaged"_qs) {
            QByteArray damaged = m_code;
            // The middle byte becomes 'x' or 'y', whichever differs from it. The seal is made over
            // the damaged bytes, so only the code check can refuse it.
            damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'x' ? 'y' : 'x';
            t = send(r, damaged, c, m_key);
        } else if (what == u"large"_qs) {
            // Refused before any work is spent on opening it.
            t = call(r, u"domovia.transfer"_qs,
                { QByteArray(kMaxTransferCodeBytes + kTransferTagBytes + 1, 'x'), c,
                    NewTransferNonce() });
        } else if (what == u"largest"_qs) {
            // Exactly kMaxTransferCodeBytes of 'x' passes the size bound, unlike the "large" row,
            // and is then refused as code.
            t = send(r, QByteArray(kMaxTransferCodeBytes, 'x'), c, m_key);
        } else if (what == u"bad nonce"_qs) {
            QVariantList params = TransferParameters(m_key, c, NewTransferNonce(), m_code);
            // 32 hex digits where 24 are expected.
            params[2] = u"0123456789abcdef0123456789abcdef"_qs;
            t = call(r, u"domovia.transfer"_qs, params);
        } else {
            // A sender of the older layout with its separate signature.
            t = call(r, u"domovia.transfer"_qs, { m_code, c, NewTransferNonce(), u"00"_qs });
        }
        QVERIFY(t.isFault);
        QCOMPARE(t.faultCode, fault);
        QVERIFY2(t.faultString.contains(message), qPrintable(t.faultString));
        // No refusal calls onReplaced, and the code file still holds what init wrote.
        QVERIFY(!replaced);
        QCOMPARE(readAll(codeFile()), QByteArray("alter Code"));
    }

    // A refused attempt uses its challenge up: no second guess on the same one.
    void failedAttemptUsesTheChallenge()
    {
        CodeReceiver r({ codeFile(), keyFile() });
        const QString c = challenge(r);
        // A wrong key uses c up, so the right key with the same challenge is refused next.
        QCOMPARE(send(r, m_code, c, NewTransferKey()).faultCode, int(NotAuthenticated));
        const xmlrpc::Response again = send(r, m_code, c, m_key);
        QVERIFY(again.isFault);
        QVERIFY(again.faultString.contains(u"Challenge"_qs));
        // A fresh challenge with the right key still works.
        QVERIFY(!send(r, m_code, challenge(r), m_key).isFault);
    }
};

QTEST_GUILESS_MAIN(TestCodeTransfer)
#include "test_code_transfer.moc"
