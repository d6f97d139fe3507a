#include "core/engine/code_transfer.h"

#include "core/engine/code_reader.h"
#include "core/files/safe_file.h"
#include "core/hardware/xmlrpc_call.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

namespace engine {

namespace {

const QString kChallengeMethod = QStringLiteral("domovia.challenge");
const QString kTransferMethod = QStringLiteral("domovia.transfer");
constexpr int kChallengeBytes = 16;
constexpr qint64 kMaxKeyFileBytes = 4096;
constexpr QFileDevice::Permissions kOthersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

xmlrpc::Response fault(int code, const QString &text)
{
    xmlrpc::Response r;
    r.isFault = true;
    r.faultCode = code;
    r.faultString = text;
    return r;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

bool isHex(QStringView text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

QByteArray mac(const QByteArray &key, std::initializer_list<QByteArrayView> parts)
{
    QMessageAuthenticationCode m(QCryptographicHash::Sha256, key);
    for (const QByteArrayView part : parts)
        m.addData(part.data(), part.size());
    return m.result();
}

// One key for the keystream, one for the signatures, both from the shared key.
QByteArray cipherKey(const QByteArray &key)
{
    return mac(key, { "domovia.transfer.cipher" });
}
QByteArray signingKey(const QByteArray &key)
{
    return mac(key, { "domovia.transfer.signature" });
}

} // namespace

QString TransferKeySecretName()
{
    return QStringLiteral("RUNLOOPWIN/TransferKey");
}

QByteArray NewTransferKey()
{
    return randomBytes(kTransferKeyBytes);
}

QString TransferKeyText(const QByteArray &key)
{
    return QString::fromLatin1(key.toHex());
}

std::optional<QByteArray> ParseTransferKey(QStringView text)
{
    text = text.trimmed();
    if (text.size() != 2 * kTransferKeyBytes || !isHex(text))
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

QString NewTransferNonce()
{
    return QString::fromLatin1(randomBytes(kChallengeBytes).toHex());
}

QByteArray TransferCipher(
    const QByteArray &key, const QString &challenge, const QString &nonce, QByteArrayView bytes)
{
    const QByteArray head = challenge.toUtf8() + '\n' + nonce.toUtf8() + '\n';
    QMessageAuthenticationCode m(QCryptographicHash::Sha256, cipherKey(key));
    QByteArray out(bytes.size(), Qt::Uninitialized);
    constexpr qsizetype kBlock = 32;
    for (qsizetype at = 0, block = 0; at < bytes.size(); at += kBlock, ++block) {
        const char counter[4] = { char((block >> 24) & 0xff), char((block >> 16) & 0xff),
            char((block >> 8) & 0xff), char(block & 0xff) };
        m.reset();
        m.addData(head);
        m.addData(counter, 4);
        const QByteArray stream = m.result();
        const qsizetype n = std::min(kBlock, bytes.size() - at);
        for (qsizetype i = 0; i < n; ++i)
            out[at + i] = char(bytes[at + i] ^ stream[i]);
    }
    return out;
}

QByteArray TransferSignature(
    const QByteArray &key, const QString &challenge, const QString &nonce, QByteArrayView encrypted)
{
    return mac(signingKey(key),
        { "domovia.transfer\n", challenge.toUtf8(), "\n", nonce.toUtf8(), "\n", encrypted })
        .toHex();
}

QByteArray TransferReceipt(const QByteArray &key, const QString &challenge, const QString &nonce)
{
    return mac(
        signingKey(key), { "domovia.transfer.ok\n", challenge.toUtf8(), "\n", nonce.toUtf8() })
        .toHex();
}

QVariantList TransferParameters(
    const QByteArray &key, const QString &challenge, const QString &nonce, const QByteArray &code)
{
    const QByteArray encrypted = TransferCipher(key, challenge, nonce, code);
    return { encrypted, challenge, nonce,
        QString::fromLatin1(TransferSignature(key, challenge, nonce, encrypted)) };
}

bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString TransferKeyFileOf(const QString &codeFile)
{
    return QFileInfo(codeFile).absoluteDir().filePath(QStringLiteral("Runloop.key"));
}

std::optional<QByteArray> ReadTransferKeyFile(const QString &path, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("Kein Übertragungsschlüssel eingerichtet (%1 fehlt).").arg(path);
        return std::nullopt;
    }
    if (!info.isFile() || (info.permissions() & kOthersMay)) {
        error = QStringLiteral("Die Schlüsseldatei %1 darf nur für ihren Eigentümer lesbar "
                               "sein (chmod 600); sie wird nicht benutzt.")
                    .arg(path);
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Die Schlüsseldatei %1 kann nicht gelesen werden: %2")
                    .arg(path, f.errorString());
        return std::nullopt;
    }
    const auto key = ParseTransferKey(QString::fromLatin1(f.read(kMaxKeyFileBytes)));
    if (!key) {
        error = QStringLiteral("Die Schlüsseldatei %1 ist ungültig (erwartet: 64 "
                               "Hexadezimalziffern).")
                    .arg(path);
        return std::nullopt;
    }
    return key;
}

bool WriteTransferKeyFile(const QString &path, const QByteArray &key, QString &error)
{
    SafeFileWriter writer(path);
    // Restricted before a single key byte goes in.
    const bool ok = writer.open()
        && QFile::setPermissions(
            writer.tempPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && writer.write(TransferKeyText(key).toLatin1() + '\n') && writer.commit();
    if (!ok)
        error = QStringLiteral("Die Schlüsseldatei %1 kann nicht geschrieben werden: %2")
                    .arg(path, writer.errorString());
    return ok;
}

CodeReceiver::CodeReceiver(Options options)
    : m_options(std::move(options))
{
}

bool CodeReceiver::serves(const QString &method)
{
    return method == kChallengeMethod || method == kTransferMethod;
}

xmlrpc::Response CodeReceiver::answer(const xmlrpc::Request &request)
{
    if (request.method == kChallengeMethod) {
        if (!request.params.isEmpty())
            return fault(xmlrpc::InvalidParams, QStringLiteral("Erwartet: keine Parameter"));
        return challenge();
    }
    if (request.method == kTransferMethod)
        return transfer(request);
    return fault(
        xmlrpc::MethodNotFound, QStringLiteral("Unbekannte Methode: %1").arg(request.method));
}

std::optional<QByteArray> CodeReceiver::key(xmlrpc::Response &refusal) const
{
    QString error;
    auto k = ReadTransferKeyFile(m_options.keyFile, error);
    if (!k)
        refusal = fault(
            NoTransferKey, QStringLiteral("Die Ausführung nimmt keinen Code an: %1").arg(error));
    return k;
}

xmlrpc::Response CodeReceiver::challenge()
{
    // Without a key no challenge either: the sender learns at once what is missing.
    xmlrpc::Response refusal;
    if (!key(refusal))
        return refusal;
    while (m_challenges.size() >= m_options.maxChallenges)
        m_challenges.removeFirst();
    Challenge c { QString::fromLatin1(randomBytes(kChallengeBytes).toHex()),
        QDeadlineTimer(m_options.challengeLifetimeMs) };
    m_challenges.append(c);
    xmlrpc::Response r;
    r.value = c.text;
    return r;
}

bool CodeReceiver::takeChallenge(const QString &text)
{
    bool found = false;
    for (qsizetype i = m_challenges.size() - 1; i >= 0; --i) {
        const Challenge &c = m_challenges.at(i);
        if (c.text == text) {
            found = !c.deadline.hasExpired();
            m_challenges.removeAt(i);
        } else if (c.deadline.hasExpired()) {
            m_challenges.removeAt(i);
        }
    }
    return found;
}

xmlrpc::Response CodeReceiver::transfer(const xmlrpc::Request &request)
{
    const QVariantList &p = request.params;
    if (p.size() != 4 || p.at(0).typeId() != QMetaType::QByteArray
        || p.at(1).typeId() != QMetaType::QString || p.at(2).typeId() != QMetaType::QString
        || p.at(3).typeId() != QMetaType::QString)
        return fault(xmlrpc::InvalidParams,
            QStringLiteral("Erwartet: verschlüsselter Code (base64), Challenge, Nonce, Signatur "
                           "(string)"));
    const QByteArray encrypted = p.at(0).toByteArray();
    const QString challengeText = p.at(1).toString();
    const QString nonce = p.at(2).toString();
    const QByteArray signature = p.at(3).toString().toLatin1().toLower();
    // The nonce keeps the keystream fresh even if a challenge came twice.
    if (nonce.size() != 2 * kChallengeBytes || !isHex(nonce))
        return fault(xmlrpc::InvalidParams,
            QStringLiteral("Die Nonce muss aus 32 "
                           "Hexadezimalziffern bestehen."));

    xmlrpc::Response refusal;
    const auto k = key(refusal);
    if (!k)
        return refusal;
    // Taken whatever follows: a challenge never serves a second attempt.
    if (!takeChallenge(challengeText))
        return fault(NotAuthenticated,
            QStringLiteral("Übertragung abgelehnt: die Challenge ist unbekannt, abgelaufen "
                           "oder schon benutzt."));
    if (encrypted.size() > kMaxTransferCodeBytes)
        return fault(CodeTooLarge,
            QStringLiteral("Übertragung abgelehnt: der Code ist größer als %1 MiB.")
                .arg(kMaxTransferCodeBytes / (1024 * 1024)));
    if (!SameBytes(TransferSignature(*k, challengeText, nonce, encrypted), signature))
        return fault(NotAuthenticated,
            QStringLiteral("Übertragung abgelehnt: die Signatur stimmt nicht (anderer "
                           "Übertragungsschlüssel?)."));

    const QByteArray code = TransferCipher(*k, challengeText, nonce, encrypted);
    QString error;
    if (!ReadExecutionCode(code, error))
        return fault(CodeRefused,
            QStringLiteral("Ausführungscode abgelehnt, der bisherige bleibt: %1").arg(error));

    // The code holds the mail password: restricted before a byte of it is written.
    SafeFileWriter writer(m_options.codeFile);
    const bool written = writer.open()
        && QFile::setPermissions(
            writer.tempPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && writer.write(code) && writer.commit();
    if (!written)
        return fault(CodeNotWritten,
            QStringLiteral("Der Ausführungscode kann nicht geschrieben werden, der bisherige "
                           "bleibt: %1")
                .arg(writer.errorString()));
    if (onReplaced)
        onReplaced();
    xmlrpc::Response r;
    r.value = QString::fromLatin1(TransferReceipt(*k, challengeText, nonce));
    return r;
}

TransferOutcome TransferCode(
    const QString &host, int port, const QByteArray &key, const QByteArray &code, int timeoutMs)
{
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    auto failed = [&](const xmlrpc::CallResult &r, bool sent) {
        TransferOutcome out;
        switch (r.status) {
        case xmlrpc::CallResult::Status::Fault:
            out.status = TransferOutcome::Status::Refused;
            out.message = r.faultCode == xmlrpc::MethodNotFound
                ? QStringLiteral("Die Ausführung unter %1 nimmt keinen Code an (ältere "
                                 "Version?).")
                      .arg(where)
                : r.faultString.left(500);
            return out;
        case xmlrpc::CallResult::Status::Timeout:
            out.message = QStringLiteral("Die Ausführung unter %1 hat nicht rechtzeitig "
                                         "geantwortet.")
                              .arg(where);
            break;
        case xmlrpc::CallResult::Status::BadAnswer:
            out.message = QStringLiteral("Die Ausführung unter %1 hat unverständlich geantwortet.")
                              .arg(where);
            break;
        default:
            out.message
                = QStringLiteral("Die Ausführung unter %1 ist nicht erreichbar.").arg(where);
            break;
        }
        if (sent)
            out.message += QStringLiteral(" Ob der Code übernommen wurde, ist unklar.");
        return out;
    };

    const xmlrpc::CallResult c
        = xmlrpc::call(host, port, kChallengeMethod, {}, timeoutMs, kMaxAnswerBytes);
    if (!c.ok())
        return failed(c, false);
    const QString challengeText = c.value.toString();
    if (c.value.typeId() != QMetaType::QString || challengeText.isEmpty()
        || challengeText.size() > 256) {
        xmlrpc::CallResult bad;
        bad.status = xmlrpc::CallResult::Status::BadAnswer;
        return failed(bad, false);
    }
    const QString nonce = NewTransferNonce();
    const xmlrpc::CallResult t = xmlrpc::call(host, port, kTransferMethod,
        TransferParameters(key, challengeText, nonce, code), timeoutMs, kMaxAnswerBytes);
    if (!t.ok())
        return failed(t, true);
    if (!SameBytes(t.value.toString().toLatin1(), TransferReceipt(key, challengeText, nonce)))
        return { TransferOutcome::Status::NotGenuine,
            QStringLiteral("Die Antwort von %1 trägt nicht die Bestätigung des "
                           "Übertragungsschlüssels: dort antwortet nicht die eigene Ausführung.")
                .arg(where) };
    return { TransferOutcome::Status::Done, QString() };
}

} // namespace engine
