#pragma once
// Where the workstation keeps passwords: the desktop's credential store when one answers,
// otherwise a file that only the user can read. Never the settings in the clear.

#include <QString>

#include <memory>
#include <optional>

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    /// The stored secret, or nothing when none is stored under key.
    virtual std::optional<QString> load(const QString &key) = 0;
    /// False when the secret could not be kept.
    virtual bool store(const QString &key, const QString &value) = 0;
    virtual bool remove(const QString &key) = 0;
};

/// Secrets in one file readable and writable by its owner only (mode 0600), written safely.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(const QString &path);
    std::optional<QString> load(const QString &key) override;
    bool store(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    QString path() const { return m_path; }

private:
    bool readAll(QList<std::pair<QString, QString>> &entries) const;
    bool writeAll(const QList<std::pair<QString, QString>> &entries) const;
    QString m_path;
};

/// The desktop's credential store (Secret Service, KWallet, Windows credentials) through
/// qtkeychain; falls back to the file store for good once the credential store fails.
class KeychainSecretStore : public SecretStore
{
public:
    KeychainSecretStore(
        const QString &service, std::unique_ptr<SecretStore> fallback, int timeoutMs = 5000);
    ~KeychainSecretStore() override;
    std::optional<QString> load(const QString &key) override;
    bool store(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    /// True while the credential store answers.
    bool usingKeychain() const { return m_keychainUsable; }

private:
    QString m_service;
    std::unique_ptr<SecretStore> m_fallback;
    int m_timeoutMs;
    bool m_keychainUsable;
};

/// The store the workstation uses: the credential store, or the user's secrets file.
std::unique_ptr<SecretStore> DefaultSecretStore();
/// The fall-back secrets file in the user's configuration folder.
QString DefaultSecretsFile();
