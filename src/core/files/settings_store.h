#pragma once
// The workstation's settings: the registry on Windows, QSettings' native files elsewhere,
// under the same key paths and value names. The current user's values come first; a few
// keys fall back to the machine-wide values, which are never written.

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

class Project;
class SecretStore;

class SettingsStore
{
public:
    /// secrets keeps the e-mail passwords; null takes the workstation's default store.
    explicit SettingsStore(SecretStore *secrets = nullptr);
    ~SettingsStore();

    /// ReadSettings: fills the project's workstation settings, sun data, mail account and
    /// the two project-wide log values; the connection keys last. Missing values take their
    /// defaults.
    void ReadSettings(Project &project);
    /// WriteSettings: writes every key of the workstation, then the connection settings.
    void WriteSettings(Project &project);
    /// WriteConnectionSettings: connection, shared settings and the transfer file values.
    void WriteConnectionSettings(Project &project);
    /// WriteCompileResult: tells the other programs about the code file just produced.
    void WriteCompileResult(const Project &project, const QString &codeFile);

    /// Where the user's and the machine-wide values are kept (for the user's information).
    QString userLocation() const;

private:
    std::unique_ptr<QSettings> m_user;
    std::unique_ptr<QSettings> m_machine;
    std::unique_ptr<SecretStore> m_ownSecrets;
    SecretStore *m_secrets;
};

/// Where the workstation expects the engine ("EXECIP", "EXECP"), read the way ReadSettings
/// reads the connection; ip empty when the settings name none. Touches no secrets, so the
/// engine can read it without a credential store.
struct EngineEndpoint
{
    QString ip;
    int port = 2110;
    /// "OWNIP": the workstation's own address.
    QString ownIp;
    /// "CENTIP": the central's address, where the BidCoS services run.
    QString centralIp;
};
EngineEndpoint ReadEngineEndpoint();

/// The code file the transfer program picks up when started without one: "TRANSFILE" of
/// "RunloopWin\FILES" in the folder "FILEPATH", read as the project directory is read
/// ("SPG" below programDir for a "\" or empty one). Empty when no file is named.
QString ReadTransferFile(const QString &programDir);

/// The engine's own setting "Runloop/MAIL/CAFILE": a PEM file of authorities the mail
/// server's certificate may come from besides the system's, for a server with a private CA;
/// empty when none is set.
QString ReadEngineMailCaFile();

/// The engine's settings "Runloop/AUDIO/PLAYER" and "Runloop/SPEECH/PROGRAM": the command
/// lines of its audio player and its speech program. Not set: nullopt; set but empty: the
/// outlet is turned off.
struct EngineOutletCommands
{
    std::optional<QString> player;
    std::optional<QString> speech;
};
EngineOutletCommands ReadEngineOutletCommands();

/// The day number the settings keep: days since 30 December 1899.
int SettingsDayNumber(const QDate &date);
