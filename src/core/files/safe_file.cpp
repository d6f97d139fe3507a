#include "core/files/safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

SafeFileWriter::SafeFileWriter(const QString &target)
    : m_target(target)
{
}

SafeFileWriter::~SafeFileWriter()
{
    abort();
}

bool SafeFileWriter::open()
{
    const QFileInfo fi(m_target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = fi.absoluteDir().filePath(QLatin1Char('.') + fi.fileName()
            + QStringLiteral(".tmp") + QString::number(QRandomGenerator::global()->generate(), 16));
        m_file.setFileName(name);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (QFileInfo::exists(name))
            continue;
        break;
    }
    m_error = m_file.errorString();
    return false;
}

bool SafeFileWriter::write(const QByteArray &bytes)
{
    if (m_failed)
        return false;
    if (m_file.write(bytes) != bytes.size()) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (m_failed || !m_file.isOpen()) {
        abort();
        return false;
    }
    if (!m_file.flush()) {
        m_error = m_file.errorString();
        abort();
        return false;
    }
#ifdef Q_OS_UNIX
    if (::fsync(m_file.handle()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        abort();
        return false;
    }
#endif
    const QString temp = m_file.fileName();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        QFile::remove(temp);
        return false;
    }
    if (!replaceFile(temp, m_target, &m_error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

void SafeFileWriter::abort()
{
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
        std::filesystem::path(to.toStdU16String()), ec);
    if (ec) {
        if (error)
            *error = QString::fromStdString(ec.message());
        return false;
    }
    syncFolderOf(to);
    return true;
}

void syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}
