#pragma once
// Keeps a test away from the user's real settings, configuration folder and credential
// store: both settings hives and XDG_CONFIG_HOME point into a temporary folder for as long as
// the object lives, and no D-Bus session is reachable (so the secrets go to the file store).

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

class SettingsIsolation
{
public:
    SettingsIsolation()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userHive());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, machineHive());
        qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString userHive() const { return m_dir.filePath(QStringLiteral("user")); }
    QString machineHive() const { return m_dir.filePath(QStringLiteral("machine")); }
    QString configDir() const { return m_dir.filePath(QStringLiteral("config")); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
