/*
 * Keeps secrets either in a line-based file or in the desktop's credential store through
 * qtkeychain, both behind the SecretStore interface. FileSecretStore reads the whole file into
 * key/value pairs, changes the list, and writes it all back through SafeFileWriter with owner-only
 * access. KeychainSecretStore runs one keychain job per call in a local event loop with a
 * time-out. After its first failure or time-out it stops using the credential store and hands
 * every later call to its fallback store. DefaultSecretStore joins the two, with the file store as
 * the fallback.
 */
#include "core/files/secret_store.h"

#include "core/files/safe_file.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#ifdef DOMOVIA_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {
// A file above 1 MiB makes readAll fail, and with it every load, store and remove.
constexpr qint64 kMaxSecretsFileBytes = 1 << 20;
}

FileSecretStore::FileSecretStore(const QString &path)
    : m_path(path)
{
}

bool FileSecretStore::readAll(QList<std::pair<QString, QString>> &entries) const
{
    entries.clear();
    QFile f(m_path);
    // A missing file is an empty store, not an error, so the first store() creates it.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSecretsFileBytes)
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // Each line is "KEY VALUE", both parts base64. A line with no space, or with a space
        // first, is skipped. A line whose parts fail to decode is dropped silently.
        const qsizetype eq = line.indexOf(' ');
        if (eq <= 0)
            continue;
        // Both sides are base64 so that no key or secret can break the line structure.
        const auto key = QByteArray::fromBase64Encoding(
            line.left(eq), QByteArray::AbortOnBase64DecodingErrors);
        const auto value = QByteArray::fromBase64Encoding(
            line.mid(eq + 1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (key && value)
            entries.append({ QString::fromUtf8(*key), QString::fromUtf8(*value) });
    }
    return true;
}

bool FileSecretStore::writeAll(const QList<std::pair<QString, QString>> &entries) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QByteArray bytes;
    for (const auto &[key, value] : entries)
        bytes += key.toUtf8().toBase64() + ' ' + value.toUtf8().toBase64() + '\n';
    SafeFileWriter writer(m_path);
    // Each store() or remove() rewrites the whole file, and a failed write leaves the previous
    // file as it was.
    return writer.open(SafeFileWriter::Access::OwnerOnly) && writer.write(bytes) && writer.commit();
}

std::optional<QString> FileSecretStore::load(const QString &key)
{
    QList<std::pair<QString, QString>> entries;
    if (!readAll(entries))
        return std::nullopt;
    for (const auto &[k, v] : entries)
        if (k == key)
            return v;
    return std::nullopt;
}

bool FileSecretStore::store(const QString &key, const QString &value)
{
    QList<std::pair<QString, QString>> entries;
    if (!readAll(entries))
        return false;
    bool found = false;
    // Every entry with the key is updated, so duplicate lines stay in step.
    for (auto &entry : entries)
        if (entry.first == key) {
            entry.second = value;
            found = true;
        }
    if (!found)
        entries.append({ key, value });
    return writeAll(entries);
}

bool FileSecretStore::remove(const QString &key)
{
    QList<std::pair<QString, QString>> entries;
    if (!readAll(entries))
        return false;
    const qsizetype before = entries.size();
    entries.removeIf([&](const auto &e) { return e.first == key; });
    // When nothing matched, the file is not rewritten and the call succeeds.
    return entries.size() == before || writeAll(entries);
}

KeychainSecretStore::KeychainSecretStore(
    const QString &service, std::unique_ptr<SecretStore> fallback, int timeoutMs)
    : m_service(service)
    , m_fallback(std::move(fallback))
    , m_timeoutMs(timeoutMs)
    ,
#ifdef DOMOVIA_HAVE_KEYCHAIN
    m_keychainUsable(true)
#else
    m_keychainUsable(false)
#endif
{
}

KeychainSecretStore::~KeychainSecretStore() = default;

#ifdef DOMOVIA_HAVE_KEYCHAIN
namespace {

// Runs a keychain job to its end or the time-out without blocking the window's events.
bool runJob(QKeychain::Job &job, int timeoutMs)
{
    // The job lives on the caller's stack, so it must not delete itself.
    job.setAutoDelete(false);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    job.start();
    // finished can already be set during job.start(), so the loop runs only when the job has not
    // ended yet. A time-out quits the loop with finished still false.
    if (!finished)
        loop.exec();
    return finished;
}

} // namespace
#endif

std::optional<QString> KeychainSecretStore::load(const QString &key)
{
#ifdef DOMOVIA_HAVE_KEYCHAIN
    if (m_keychainUsable) {
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        if (runJob(job, m_timeoutMs)) {
            if (job.error() == QKeychain::NoError)
                return job.textData();
            // A missing entry is not a failure: the keychain stays in use, and the file may still
            // hold a copy written earlier.
            if (job.error() == QKeychain::EntryNotFound)
                return m_fallback ? m_fallback->load(key) : std::nullopt;
        }
        // A time-out or any other error switches this store to the fallback for the rest of its
        // life, so later calls skip the keychain and its wait.
        m_keychainUsable = false;
    }
#endif
    return m_fallback ? m_fallback->load(key) : std::nullopt;
}

bool KeychainSecretStore::store(const QString &key, const QString &value)
{
#ifdef DOMOVIA_HAVE_KEYCHAIN
    if (m_keychainUsable) {
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setTextData(value);
        if (runJob(job, m_timeoutMs) && job.error() == QKeychain::NoError) {
            // A copy left in the file from a time without credential store must go.
            if (m_fallback)
                m_fallback->remove(key);
            return true;
        }
        // From here on the secret goes to the file. Without a fallback, store() returns false.
        m_keychainUsable = false;
    }
#endif
    return m_fallback && m_fallback->store(key, value);
}

bool KeychainSecretStore::remove(const QString &key)
{
    bool ok = true;
#ifdef DOMOVIA_HAVE_KEYCHAIN
    if (m_keychainUsable) {
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(key);
        if (!runJob(job, m_timeoutMs)
            || (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)) {
            m_keychainUsable = false;
            ok = false;
        }
    }
#endif
    // Both stores are asked to remove, so a copy in either one goes. The result is true only when
    // neither failed.
    if (m_fallback)
        ok = m_fallback->remove(key) && ok;
    return ok;
}

QString DefaultSecretsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Velmarin/DomoviaNX.secrets"));
}

std::unique_ptr<SecretStore> DefaultSecretStore()
{
    // The file store is owned by the keychain store and answers whenever the credential store
    // cannot.
    return std::make_unique<KeychainSecretStore>(
        QStringLiteral("DomoviaNX"), std::make_unique<FileSecretStore>(DefaultSecretsFile()));
}
