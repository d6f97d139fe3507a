/*
 * Implements both ends of the encrypted code transfer and of the key-proved engine end. Helpers
 * derive a separate key for each purpose from the shared 32-byte key with HKDF-SHA256. They seal
 * and open code with AES-256-GCM, using a challenge text as additional data, and build HMAC-SHA256
 * receipts and end proofs as hex text. CodeReceiver keeps a bounded list of expiring challenges
 * and rereads the key file on every call; a transfer or end request consumes one challenge.
 * TransferCode and EndEngine run the workstation side: they fetch a challenge, send the sealed
 * code or the proof, then check the engine's answer.
 */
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

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <climits>
#include <memory>

namespace engine {

namespace {

// serves() and answer() compare request methods against these two names exactly, with QString
// equality, so case matters.
const QString kChallengeMethod = QStringLiteral("domovia.challenge");
const QString kTransferMethod = QStringLiteral("domovia.transfer");
// Sixteen random bytes give a challenge text of 32 hex digits.
constexpr int kChallengeBytes = 16;
// Caps how much of a key file is read, so ParseTransferKey sees at most 4096 Latin-1 characters
// before trimming.
constexpr qint64 kMaxKeyFileBytes = 4096;
// Every group and other permission bit: ReadTransferKeyFile refuses a key file that carries any of
// them, so only owner bits may be set.
constexpr QFileDevice::Permissions kOthersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

// Fills count bytes from QRandomGenerator::system(), the generator this file uses for keys, nonces
// and challenges.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// Returns true for an empty view; every caller checks the exact length first, so an empty text
// never passes as a key or nonce.
bool isHex(QStringView text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// Deleter that lets CipherContext free the OpenSSL cipher context on every return path of the seal
// and open functions.
struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Reinterprets a view's bytes as the unsigned char pointer that the EVP calls take; the view must
// stay alive for the call.
const auto *bytes(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char *>(v.data());
}

// One key for the seal, one for the receipt, both from the shared key.
QByteArray sealKey(const QByteArray &key)
{
    // The two info strings differ, so HKDF yields unrelated keys for sealing and for receipts
    // although both come from the same shared key.
    return DeriveTransferKey(key, "domovia transfer enc", kTransferKeyBytes);
}
QByteArray receiptKey(const QByteArray &key)
{
    return DeriveTransferKey(key, "domovia transfer receipt", kTransferKeyBytes);
}

// The seal binds the code to the challenge, so it cannot be replayed against another one.
QByteArray sealedData(const QString &challenge)
{
    // Used as GCM additional data, which is authenticated but not encrypted: challenge "abc"
    // becomes the fixed prefix line followed by "abc". Opening with any other challenge then fails
    // the tag check.
    return "domovia.transfer\n" + challenge.toUtf8();
}

// Accepts exactly 24 hex digits (2 × 12) and returns the 12-byte GCM nonce; any other length or a
// non-hex character gives none.
std::optional<QByteArray> nonceBytes(const QString &nonce)
{
    if (nonce.size() != 2 * kTransferNonceBytes || !isHex(nonce))
        return std::nullopt;
    return QByteArray::fromHex(nonce.toLatin1());
}

} // namespace

QString TransferKeySecretName()
{
    return QStringLiteral("RUNLOOPWIN/TransferKey");
}

// 32 fresh random bytes; TransferKeyText turns them into the 64-digit text that the key file and
// the secret store hold.
QByteArray NewTransferKey()
{
    return randomBytes(kTransferKeyBytes);
}

// QByteArray::toHex writes lower-case digits, which ParseTransferKey reads back through fromHex.
QString TransferKeyText(const QByteArray &key)
{
    return QString::fromLatin1(key.toHex());
}

std::optional<QByteArray> ParseTransferKey(QStringView text)
{
    // Trims first, so the newline that WriteTransferKeyFile appends does not break the round trip.
    text = text.trimmed();
    // Requires exactly 64 characters, all hex; without isHex, fromHex would skip invalid
    // characters and return a key of the wrong length.
    if (text.size() != 2 * kTransferKeyBytes || !isHex(text))
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

// Fetches OpenSSL's HKDF on every call and passes SHA256 as digest, the input key, and the info
// when there is one; no salt parameter is given. Failure to fetch, to make a context or to derive,
// and a non-positive length, all return an empty array. SealAes256Gcm and OpenAes256Gcm then
// reject such a key by its size.
QByteArray DeriveTransferKey(QByteArrayView key, QByteArrayView info, int length)
{
    struct KdfFree
    {
        void operator()(EVP_KDF *k) const { EVP_KDF_free(k); }
        void operator()(EVP_KDF_CTX *c) const { EVP_KDF_CTX_free(c); }
    };
    const std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    // When the fetch fails, kdf is null and ctx stays null, so the single check below covers both
    // failures.
    const std::unique_ptr<EVP_KDF_CTX, KdfFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!ctx || length <= 0)
        return {};
    // Kept as a non-const array because OSSL_PARAM_construct_utf8_string takes a char pointer; a
    // size of 0 lets OpenSSL measure the string itself.
    char digest[] = "SHA256";
    // Room for digest, key, the optional info and the end marker.
    OSSL_PARAM params[4];
    OSSL_PARAM *p = params;
    *p++ = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    *p++ = OSSL_PARAM_construct_octet_string(
        OSSL_KDF_PARAM_KEY, const_cast<char *>(key.data()), size_t(key.size()));
    // An empty info is left out rather than passed as a zero-length parameter.
    if (!info.isEmpty())
        *p++ = OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_INFO, const_cast<char *>(info.data()), size_t(info.size()));
    *p = OSSL_PARAM_construct_end();
    QByteArray out(length, Qt::Uninitialized);
    // EVP_KDF_derive reports success only as 1; any other result throws away the uninitialised
    // buffer.
    if (EVP_KDF_derive(
            ctx.get(), reinterpret_cast<unsigned char *>(out.data()), size_t(length), params)
        != 1)
        return {};
    return out;
}

// The output is the ciphertext, as long as plain, followed by the 16-byte tag: 100 bytes of code
// give 116 bytes. The INT_MAX checks keep the lengths within the int parameters of the EVP calls.
QByteArray SealAes256Gcm(
    QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView plain)
{
    if (key.size() != kTransferKeyBytes || nonce.size() != kTransferNonceBytes
        || plain.size() > INT_MAX - kTransferTagBytes || aad.size() > INT_MAX)
        return {};
    const CipherContext ctx(EVP_CIPHER_CTX_new());
    // GCM encrypts byte for byte, so the ciphertext fills the first plain.size() bytes and the tag
    // goes right after it.
    QByteArray out(plain.size() + kTransferTagBytes, Qt::Uninitialized);
    auto *at = reinterpret_cast<unsigned char *>(out.data());
    int n = 0;
    int tail = 0;
    // The chain stops at the first failed OpenSSL step. The additional data goes in with a null
    // output buffer, and empty additional data or empty plain skip their update call. The written
    // count must equal the plain length before the tag is read out, or the whole result is
    // dropped.
    const bool ok = ctx
        && EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), bytes(key), bytes(nonce), nullptr)
        && (aad.isEmpty() || EVP_EncryptUpdate(ctx.get(), nullptr, &n, bytes(aad), int(aad.size())))
        && (plain.isEmpty()
            || EVP_EncryptUpdate(ctx.get(), at, &n, bytes(plain), int(plain.size())))
        && EVP_EncryptFinal_ex(ctx.get(), at + n, &tail) && n + tail == plain.size()
        && EVP_CIPHER_CTX_ctrl(
            ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTransferTagBytes), at + plain.size());
    return ok ? out : QByteArray();
}

// Splits the last 16 bytes off as the tag and decrypts the rest into out; out is returned only
// after EVP_DecryptFinal_ex has accepted the tag.
std::optional<QByteArray> OpenAes256Gcm(
    QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView sealed)
{
    if (key.size() != kTransferKeyBytes || nonce.size() != kTransferNonceBytes
        || sealed.size() < kTransferTagBytes || sealed.size() > INT_MAX || aad.size() > INT_MAX)
        return std::nullopt;
    const QByteArrayView encrypted = sealed.first(sealed.size() - kTransferTagBytes);
    // Copied into its own buffer because EVP_CTRL_GCM_SET_TAG takes a non-const pointer.
    QByteArray tag = sealed.last(kTransferTagBytes).toByteArray();
    const CipherContext ctx(EVP_CIPHER_CTX_new());
    QByteArray out(encrypted.size(), Qt::Uninitialized);
    auto *at = reinterpret_cast<unsigned char *>(out.data());
    int n = 0;
    int tail = 0;
    // Final checks the tag: only then is a byte of the plain text handed out.
    const bool ok = ctx
        && EVP_DecryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), bytes(key), bytes(nonce), nullptr)
        && (aad.isEmpty() || EVP_DecryptUpdate(ctx.get(), nullptr, &n, bytes(aad), int(aad.size())))
        && (encrypted.isEmpty()
            || EVP_DecryptUpdate(ctx.get(), at, &n, bytes(encrypted), int(encrypted.size())))
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTransferTagBytes), tag.data())
        && EVP_DecryptFinal_ex(ctx.get(), at + n, &tail) == 1 && n + tail == encrypted.size();
    // A wrong key, nonce or additional data and a changed byte all end here the same way, so
    // callers only learn that the seal does not open.
    if (!ok)
        return std::nullopt;
    return out;
}

// 12 random bytes as 24 lower-case hex digits, the form nonceBytes requires; the same text travels
// in the request and enters the receipt.
QString NewTransferNonce()
{
    return QString::fromLatin1(randomBytes(kTransferNonceBytes).toHex());
}

QByteArray SealTransferCode(
    const QByteArray &key, const QString &challenge, const QString &nonce, QByteArrayView code)
{
    // An unreadable nonce makes the result empty, the same as an OpenSSL failure.
    const auto iv = nonceBytes(nonce);
    if (!iv)
        return {};
    // Seals under the derived seal key, never the shared key itself, with the challenge bound in
    // as additional data.
    return SealAes256Gcm(sealKey(key), *iv, sealedData(challenge), code);
}

std::optional<QByteArray> OpenTransferCode(
    const QByteArray &key, const QString &challenge, const QString &nonce, QByteArrayView sealed)
{
    const auto iv = nonceBytes(nonce);
    if (!iv)
        return std::nullopt;
    // Mirrors SealTransferCode step by step, so only the same key, challenge and nonce open the
    // seal.
    return OpenAes256Gcm(sealKey(key), *iv, sealedData(challenge), sealed);
}

// HMAC-SHA256 under the receipt key over a fixed prefix line, the challenge and the nonce,
// separated by newlines, returned as 64 hex digits. Each challenge and nonce pair gives a
// different receipt.
QByteArray TransferReceipt(const QByteArray &key, const QString &challenge, const QString &nonce)
{
    QMessageAuthenticationCode m(QCryptographicHash::Sha256, receiptKey(key));
    m.addData("domovia.transfer.ok\n" + challenge.toUtf8() + '\n' + nonce.toUtf8());
    return m.result().toHex();
}

QByteArray EndProof(const QByteArray &key, const QString &challenge)
{
    // A third derived key keeps an end proof apart from a receipt and a seal key made from the
    // same shared key.
    QMessageAuthenticationCode m(
        QCryptographicHash::Sha256, DeriveTransferKey(key, "domovia end", kTransferKeyBytes));
    // The message carries 300, the first parameter EndEngine sends with the end request, together
    // with the challenge.
    m.addData("domovia.runloop.300\n" + challenge.toUtf8());
    return m.result().toHex();
}

QVariantList TransferParameters(
    const QByteArray &key, const QString &challenge, const QString &nonce, const QByteArray &code)
{
    // The list order, sealed bytes then challenge then nonce, matches the types
    // CodeReceiver::transfer checks. An empty list tells TransferCode that sealing failed.
    const QByteArray sealed = SealTransferCode(key, challenge, nonce, code);
    if (sealed.isEmpty())
        return {};
    return { sealed, challenge, nonce };
}

// ORs the XOR of every byte pair, so the loop always covers the full length whatever position
// differs. Only a length mismatch returns early.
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
    // Always the fixed file name in the code file's absolute directory: code at dir/code.txt gives
    // dir/Runloop.key.
    return QFileInfo(codeFile).absoluteDir().filePath(QStringLiteral("Runloop.key"));
}

// Checks in order: the file exists, it is a regular file with no group or other bits, it can be
// opened, and it holds a valid key. Each failure sets a German error and returns none.
std::optional<QByteArray> ReadTransferKeyFile(const QString &path, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("Kein Übertragungsschlüssel eingerichtet (%1 fehlt).").arg(path);
        return std::nullopt;
    }
    // Permissions are checked before the file is opened, so a key file open to others is refused
    // even when its key is valid.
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
    // Reads at most kMaxKeyFileBytes as Latin-1; ParseTransferKey trims and demands 64 hex digits.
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
    // Opens with owner-only access, writes the key text plus a newline and commits; the chain
    // stops at the first failed step, and the writer's error text goes into the German message.
    const bool ok = writer.open(SafeFileWriter::Access::OwnerOnly)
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
    // True only for the two names answer() handles; answer() itself returns MethodNotFound for any
    // other.
    return method == kChallengeMethod || method == kTransferMethod;
}

xmlrpc::Response CodeReceiver::answer(const xmlrpc::Request &request)
{
    if (request.method == kChallengeMethod) {
        // The challenge method must come without parameters.
        if (!request.params.isEmpty())
            return xmlrpc::faultResponse(
                xmlrpc::InvalidParams, QStringLiteral("Erwartet: keine Parameter"));
        return challenge();
    }
    if (request.method == kTransferMethod)
        return transfer(request);
    return xmlrpc::faultResponse(
        xmlrpc::MethodNotFound, QStringLiteral("Unbekannte Methode: %1").arg(request.method));
}

// Without a key file, any end request passes. With one, the key must be readable, the second and
// third parameters must be strings, and the challenge must be live and unused with a matching
// EndProof; every refusal fills refusal.
bool CodeReceiver::mayEnd(const QVariantList &params, xmlrpc::Response &refusal)
{
    if (!QFileInfo::exists(m_options.keyFile))
        return true;
    const std::optional<QByteArray> k = key(refusal);
    if (!k)
        return false;
    if (params.size() != 3 || params.at(1).typeId() != QMetaType::QString
        || params.at(2).typeId() != QMetaType::QString) {
        refusal = xmlrpc::faultResponse(NotAuthenticated,
            QStringLiteral("Beenden abgelehnt: diese Ausführung hat einen Übertragungsschlüssel "
                           "und wird nur mit ihm beendet."));
        return false;
    }
    const QString challengeText = params.at(1).toString();
    // takeChallenge runs first and removes the challenge even when the proof then fails, so one
    // challenge allows a single end attempt.
    if (!takeChallenge(challengeText)
        || !SameBytes(params.at(2).toString().toLatin1(), EndProof(*k, challengeText))) {
        refusal = xmlrpc::faultResponse(NotAuthenticated,
            QStringLiteral("Beenden abgelehnt: Challenge oder Nachweis des "
                           "Übertragungsschlüssels stimmt nicht."));
        return false;
    }
    return true;
}

// Rereads and checks the key file on every call; on failure refusal gets a NoTransferKey fault
// carrying the German reason.
std::optional<QByteArray> CodeReceiver::key(xmlrpc::Response &refusal) const
{
    QString error;
    auto k = ReadTransferKeyFile(m_options.keyFile, error);
    if (!k)
        refusal = xmlrpc::faultResponse(
            NoTransferKey, QStringLiteral("Die Ausführung nimmt keinen Code an: %1").arg(error));
    return k;
}

xmlrpc::Response CodeReceiver::challenge()
{
    // Without a key no challenge either: the sender learns at once what is missing.
    xmlrpc::Response refusal;
    if (!key(refusal))
        return refusal;
    // New challenges are appended, so the oldest sit at the front; entries are removed from there
    // until one more fits.
    while (m_challenges.size() >= m_options.maxChallenges)
        m_challenges.removeFirst();
    // 32 hex digits from 16 random bytes, with a deadline that starts now and lasts
    // challengeLifetimeMs (60 s by default).
    Challenge c { QString::fromLatin1(randomBytes(kChallengeBytes).toHex()),
        QDeadlineTimer(m_options.challengeLifetimeMs) };
    m_challenges.append(c);
    xmlrpc::Response r;
    r.value = c.text;
    return r;
}

// Walks backwards, so removeAt never shifts entries still to be visited. A matching entry is
// removed whether or not it expired but counts only while still live. Expired entries that do not
// match are swept out along the way.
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

// Checks run in this order: parameter shape and nonce format, answered as InvalidParams without
// touching the challenge list; a readable key; the challenge, which is consumed; the size; the
// seal; the code's contents. Only then is the file written. Every failure before the write leaves
// the code file as it was.
xmlrpc::Response CodeReceiver::transfer(const xmlrpc::Request &request)
{
    const QVariantList &p = request.params;
    if (p.size() != 3 || p.at(0).typeId() != QMetaType::QByteArray
        || p.at(1).typeId() != QMetaType::QString || p.at(2).typeId() != QMetaType::QString)
        return xmlrpc::faultResponse(xmlrpc::InvalidParams,
            QStringLiteral("Erwartet: verschlüsselter Code (base64), Challenge, Nonce (string)"));
    const QByteArray sealed = p.at(0).toByteArray();
    const QString challengeText = p.at(1).toString();
    const QString nonce = p.at(2).toString();
    // The nonce is checked before the challenge is consumed, so a malformed request leaves the
    // challenge usable.
    if (!nonceBytes(nonce))
        return xmlrpc::faultResponse(xmlrpc::InvalidParams,
            QStringLiteral("Die Nonce muss aus %1 Hexadezimalziffern bestehen.")
                .arg(2 * kTransferNonceBytes));

    xmlrpc::Response refusal;
    const auto k = key(refusal);
    if (!k)
        return refusal;
    // Taken whatever follows: a challenge never serves a second attempt.
    if (!takeChallenge(challengeText))
        return xmlrpc::faultResponse(NotAuthenticated,
            QStringLiteral("Übertragung abgelehnt: die Challenge ist unbekannt, abgelaufen "
                           "oder schon benutzt."));
    // The bound is the largest code plus its 16-byte tag, 4 MiB + 16 bytes; the message states it
    // as 4 MiB.
    if (sealed.size() > kMaxTransferCodeBytes + kTransferTagBytes)
        return xmlrpc::faultResponse(CodeTooLarge,
            QStringLiteral("Übertragung abgelehnt: der Code ist größer als %1 MiB.")
                .arg(kMaxTransferCodeBytes / (1024 * 1024)));
    const std::optional<QByteArray> opened = OpenTransferCode(*k, challengeText, nonce, sealed);
    if (!opened)
        return xmlrpc::faultResponse(NotAuthenticated,
            QStringLiteral("Übertragung abgelehnt: die Signatur stimmt nicht (anderer "
                           "Übertragungsschlüssel?)."));
    const QByteArray &code = *opened;

    QString error;
    // The decrypted code must pass ReadExecutionCode before it may replace the file.
    if (!ReadExecutionCode(code, error))
        return xmlrpc::faultResponse(CodeRefused,
            QStringLiteral("Ausführungscode abgelehnt, der bisherige bleibt: %1").arg(error));

    // The code holds the mail password.
    SafeFileWriter writer(m_options.codeFile);
    const bool written
        = writer.open(SafeFileWriter::Access::OwnerOnly) && writer.write(code) && writer.commit();
    if (!written)
        return xmlrpc::faultResponse(CodeNotWritten,
            QStringLiteral("Der Ausführungscode kann nicht geschrieben werden, der bisherige "
                           "bleibt: %1")
                .arg(writer.errorString()));
    // onReplaced runs only after commit succeeded, so its owner finds the new file in place when
    // it restarts.
    if (onReplaced)
        onReplaced();
    xmlrpc::Response r;
    // Computed only after the write, so a matching receipt tells the sender both that the key is
    // right and that the code was written.
    r.value = QString::fromLatin1(TransferReceipt(*k, challengeText, nonce));
    return r;
}

namespace {

// Caps the size of every answer this file accepts from the engine through xmlrpc::call.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

// What a failed call means to the user. notServed: the text when the engine does not know the
// method (an older version); afterSending: added when the request may have arrived.
TransferOutcome failedCall(const QString &where, const xmlrpc::CallResult &r,
    const QString &notServed, const QString &afterSending = {})
{
    TransferOutcome out;
    // Only a Fault maps to Refused and returns at once, with the engine's fault text cut to 500
    // characters. Timeout, bad answer and any other status keep the default NoAnswer and may get
    // the afterSending note.
    switch (r.status) {
    case xmlrpc::CallResult::Status::Fault:
        out.status = TransferOutcome::Status::Refused;
        out.message = r.faultCode == xmlrpc::MethodNotFound ? notServed : r.faultString.left(500);
        return out;
    case xmlrpc::CallResult::Status::Timeout:
        out.message = QStringLiteral("Die Ausführung unter %1 hat nicht rechtzeitig geantwortet.")
                          .arg(where);
        break;
    case xmlrpc::CallResult::Status::BadAnswer:
        out.message
            = QStringLiteral("Die Ausführung unter %1 hat unverständlich geantwortet.").arg(where);
        break;
    default:
        out.message = QStringLiteral("Die Ausführung unter %1 ist nicht erreichbar.").arg(where);
        break;
    }
    if (!afterSending.isEmpty())
        out.message += u' ' + afterSending;
    return out;
}

// A challenge of the engine; none with failure set when the call fails or its answer is no
// challenge of ours.
std::optional<QString> askChallenge(
    const QString &host, int port, int timeoutMs, xmlrpc::CallResult &failure)
{
    // The call result is written straight into failure, so on a transport failure the caller
    // already holds its status.
    failure = xmlrpc::call(host, port, kChallengeMethod, {}, timeoutMs, kMaxAnswerBytes);
    if (!failure.ok())
        return std::nullopt;
    const QString text = failure.value.toString();
    // The answer must be a non-empty string of at most 256 characters; anything else is marked
    // BadAnswer, which failedCall reports as an unintelligible answer.
    if (failure.value.typeId() != QMetaType::QString || text.isEmpty() || text.size() > 256) {
        failure.status = xmlrpc::CallResult::Status::BadAnswer;
        return std::nullopt;
    }
    return text;
}

} // namespace

TransferOutcome EndEngine(const QString &host, int port, const QByteArray &key, int timeoutMs)
{
    // Two calls in a row: one for a challenge, then the end method with 300, the challenge and its
    // EndProof.
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const QString notServed
        = QStringLiteral("Die Ausführung unter %1 kennt das geschützte Beenden nicht (ältere "
                         "Version?).")
              .arg(where);
    xmlrpc::CallResult c;
    const std::optional<QString> challenge = askChallenge(host, port, timeoutMs, c);
    if (!challenge)
        return failedCall(where, c, notServed);
    const xmlrpc::CallResult e = xmlrpc::call(host, port, QStringLiteral("domovia.runloop"),
        { 300, *challenge, QString::fromLatin1(EndProof(key, *challenge)) }, timeoutMs,
        kMaxAnswerBytes);
    if (!e.ok())
        return failedCall(where, e, notServed);
    // An answer whose text is empty counts as a refusal rather than as success.
    if (e.value.toString().isEmpty())
        return {
            TransferOutcome::Status::Refused,
            QStringLiteral("Die Ausführung unter %1 hat das Beenden nicht angenommen.").arg(where)
        };
    return { TransferOutcome::Status::Done, QString() };
}

TransferOutcome TransferCode(
    const QString &host, int port, const QByteArray &key, const QByteArray &code, int timeoutMs)
{
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const QString notServed
        = QStringLiteral("Die Ausführung unter %1 nimmt keinen Code an (ältere Version?).")
              .arg(where);
    xmlrpc::CallResult c;
    const std::optional<QString> challenge = askChallenge(host, port, timeoutMs, c);
    if (!challenge)
        return failedCall(where, c, notServed);
    const QString &challengeText = *challenge;
    // A fresh nonce for every transfer gives each request its own GCM nonce and its own receipt.
    const QString nonce = NewTransferNonce();
    const QVariantList params = TransferParameters(key, challengeText, nonce, code);
    // An empty list comes only from a failed seal, before anything was sent.
    if (params.isEmpty())
        return { TransferOutcome::Status::NoAnswer,
            QStringLiteral("Der Code kann nicht verschlüsselt werden (OpenSSL); es wurde nichts "
                           "übertragen.") };
    const xmlrpc::CallResult t
        = xmlrpc::call(host, port, kTransferMethod, params, timeoutMs, kMaxAnswerBytes);
    // Once the transfer was sent, a failure that is not a fault leaves open whether the code was
    // taken, hence the added sentence.
    if (!t.ok())
        return failedCall(
            where, t, notServed, QStringLiteral("Ob der Code übernommen wurde, ist unklar."));
    // Compares the answer with the receipt computed locally; whoever answered without the shared
    // key cannot produce it, which is reported as NotGenuine.
    if (!SameBytes(t.value.toString().toLatin1(), TransferReceipt(key, challengeText, nonce)))
        return { TransferOutcome::Status::NotGenuine,
            QStringLiteral("Die Antwort von %1 trägt nicht die Bestätigung des "
                           "Übertragungsschlüssels: dort antwortet nicht die eigene Ausführung.")
                .arg(where) };
    return { TransferOutcome::Status::Done, QString() };
}

} // namespace engine
