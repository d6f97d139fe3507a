#pragma once
// Handing execution code to an engine over its port. The code holds the mail password, and it
// decides what the house does: so it crosses the network encrypted, and the engine takes it
// only from a sender that proves the key both sides keep. Both come from one AES-256-GCM seal
// (OpenSSL) under a key derived from the shared one, a nonce of the sender, and bound to a
// challenge the engine handed out. A challenge serves once and only for a minute, so a
// recorded transfer cannot be played again; the engine's answer proves the key in turn.
// Layout, bounds and faults are in docs/wire.md.
//
// The workstation keeps the key in its secret store; the engine in a key file beside its code
// file, readable by its owner only. The receiver owns nothing of the running engine: it checks,
// writes the code file and tells its owner, who restarts on the new code.

#include "core/hardware/xmlrpc_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariantList>

#include <functional>
#include <optional>

namespace engine {

constexpr qsizetype kTransferKeyBytes = 32;
/// Largest code a transfer carries: its base64 text must fit the engine's request bound.
constexpr qsizetype kMaxTransferCodeBytes = 4 * 1024 * 1024;

/// Name of the key in the workstation's secret store.
QString TransferKeySecretName();

/// Fault codes of domovia.challenge and domovia.transfer besides the XML-RPC ones.
enum TransferFault {
    NoTransferKey = 1, // the engine has no usable key
    NotAuthenticated = 2, // unknown, used or expired challenge, or a seal that does not open
    CodeRefused = 3, // the code is damaged or of an unknown version
    CodeTooLarge = 4,
    CodeNotWritten = 5, // the engine could not write its code file; the old one stays
    EngineEnding = 6, // the engine is ending or restarting
};

/// kTransferKeyBytes bytes of the system's random source.
QByteArray NewTransferKey();
/// The key as 64 lower-case hex digits.
QString TransferKeyText(const QByteArray &key);
/// 64 hex digits, blanks around them allowed; none for anything else.
std::optional<QByteArray> ParseTransferKey(QStringView text);

constexpr qsizetype kTransferNonceBytes = 12;
constexpr qsizetype kTransferTagBytes = 16;

/// HKDF-SHA256 of key without salt: length bytes for info. Empty if OpenSSL fails.
QByteArray DeriveTransferKey(QByteArrayView key, QByteArrayView info, int length);
/// AES-256-GCM: plain encrypted under a 32-byte key and a 12-byte nonce, followed by the
/// 16-byte tag over it and aad. Empty for keys or nonces of another size or if OpenSSL fails.
QByteArray SealAes256Gcm(
    QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView plain);
/// The plain text of a seal; none unless key, nonce and aad are the sealer's and not a bit of
/// the seal changed.
std::optional<QByteArray> OpenAes256Gcm(
    QByteArrayView key, QByteArrayView nonce, QByteArrayView aad, QByteArrayView sealed);

/// A fresh nonce of the sender: 24 hex digits of the system's random source.
QString NewTransferNonce();
/// The code sealed for the transfer under challenge and nonce (hex): encrypted code and tag.
/// Empty if it cannot be sealed.
QByteArray SealTransferCode(
    const QByteArray &key, const QString &challenge, const QString &nonce, QByteArrayView code);
/// The code of a seal; none unless it was sealed with key for challenge and nonce, unchanged.
std::optional<QByteArray> OpenTransferCode(
    const QByteArray &key, const QString &challenge, const QString &nonce, QByteArrayView sealed);
/// The engine's answer to an accepted transfer, as 64 lower-case hex digits.
QByteArray TransferReceipt(const QByteArray &key, const QString &challenge, const QString &nonce);
/// The parameters of domovia.transfer for code: sealed code, challenge, nonce. Empty if the
/// code cannot be sealed.
QVariantList TransferParameters(
    const QByteArray &key, const QString &challenge, const QString &nonce, const QByteArray &code);
/// Proof that whoever asks the engine to end (domovia.runloop 300) holds the key: 64 lower-case
/// hex digits over a challenge of the engine.
QByteArray EndProof(const QByteArray &key, const QString &challenge);
/// Equal bytes, taking the same time wherever they differ.
bool SameBytes(QByteArrayView a, QByteArrayView b);

/// The key file of an engine that runs codeFile: "Runloop.key" in the same folder.
QString TransferKeyFileOf(const QString &codeFile);
/// The key of a key file; none with a German message when it is missing, malformed, or
/// readable or writable by anyone but its owner.
std::optional<QByteArray> ReadTransferKeyFile(const QString &path, QString &error);
/// Writes key to path readable and writable by its owner only. False with a German message.
bool WriteTransferKeyFile(const QString &path, const QByteArray &key, QString &error);

/// The engine's side: hands out challenges, checks a transfer and replaces the code file.
class CodeReceiver
{
public:
    struct Options
    {
        QString codeFile; // replaced by an accepted transfer
        QString keyFile; // read at every call, so a key set up later counts at once
        int challengeLifetimeMs = 60000;
        int maxChallenges = 16; // a further one pushes out the oldest
    };

    explicit CodeReceiver(Options options);

    static bool serves(const QString &method);

    /// Whether domovia.runloop with these parameters (300, then challenge and proof) may end
    /// the engine: always while it has no key file; with one only for an unused challenge and
    /// its EndProof. Otherwise refusal holds the fault to answer.
    bool mayEnd(const QVariantList &params, xmlrpc::Response &refusal);

    /// Answers domovia.challenge and domovia.transfer. Damaged or unauthenticated code leaves
    /// the code file as it was; accepted code is in place (synced) before onReplaced runs, and
    /// the answer is its receipt.
    xmlrpc::Response answer(const xmlrpc::Request &request);

    std::function<void()> onReplaced;

private:
    struct Challenge
    {
        QString text;
        QDeadlineTimer deadline;
    };

    xmlrpc::Response challenge();
    xmlrpc::Response transfer(const xmlrpc::Request &request);
    std::optional<QByteArray> key(xmlrpc::Response &refusal) const;
    bool takeChallenge(const QString &text);

    Options m_options;
    QList<Challenge> m_challenges;
};

/// The workstation's side: what became of a transfer.
struct TransferOutcome
{
    enum class Status {
        Done,
        Refused, // the engine answered with a fault
        NoAnswer, // not reachable, no or no sensible answer
        NotGenuine, // an answer without the key's receipt: not our engine
    };
    Status status = Status::NoAnswer;
    QString message; // German; empty when Done
};

/// Asks the engine at host:port to end, proving key against one of its challenges. Done once
/// the engine has agreed.
TransferOutcome EndEngine(const QString &host, int port, const QByteArray &key, int timeoutMs);

/// Asks host:port for a challenge and sends code sealed with key. Blocks in a local event
/// loop; each call waits at most timeoutMs.
TransferOutcome TransferCode(
    const QString &host, int port, const QByteArray &key, const QByteArray &code, int timeoutMs);

} // namespace engine
