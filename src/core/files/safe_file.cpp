/*
 * Writes a target file through a hidden temporary file beside it, and renames that file over the
 * target only after its bytes are flushed and synced. SafeFileWriter is used in this order: open,
 * then write any number of times, then commit. abort or the destructor drops the temporary file
 * while it is still open. Every temporary name follows one pattern, so removeLeftoverTempFiles can
 * find what killed writes left behind. On Unix, a lock on each open temporary file tells a running
 * write apart from a leftover.
 */
#include "core/files/safe_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QString kTempInfix = QStringLiteral(".tmp");

QString tempPrefix(const QFileInfo &target)
{
    return QLatin1Char('.') + target.fileName() + kTempInfix;
}

// Our temporary names end in the hex form of a random 32-bit number.
bool isOurTempName(const QString &name, const QString &prefix)
{
    if (!name.startsWith(prefix))
        return false;
    // Only the prefix plus one to eight lowercase hex digits matches, which is what
    // QString::number(…, 16) gives for a 32-bit value. ".home.spg.tmp1a2b" matches;
    // ".home.spg.tmp.bak" does not.
    const QStringView digits = QStringView(name).mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    for (const QChar c : digits)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

#ifdef Q_OS_UNIX
// A running write holds a lock on its temporary file; the kernel drops it when the writer
// dies, so a file nobody holds is a leftover.
bool removeIfNobodyWrites(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    // The non-blocking lock succeeds only when no open writer holds the file. The lock ends with
    // close().
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}
#else
bool removeIfNobodyWrites(const QString &path)
{
    return QFile::remove(path);
}
#endif

} // namespace

SafeFileWriter::SafeFileWriter(const QString &target)
    : m_target(target)
{
}

SafeFileWriter::~SafeFileWriter()
{
    abort();
}

bool SafeFileWriter::open(Access access)
{
    const QFileInfo fi(m_target);
    // NewOnly refuses an existing name, so a random name that collides never overwrites another
    // write's file.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = fi.absoluteDir().filePath(
            tempPrefix(fi) + QString::number(QRandomGenerator::global()->generate(), 16));
        m_file.setFileName(name);
        const bool opened = access == Access::OwnerOnly
            ? m_file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            : m_file.open(mode);
        if (opened) {
#ifdef Q_OS_UNIX
            // Marks the file as being written, so that no other write takes it for a leftover.
            ::flock(m_file.handle(), LOCK_EX | LOCK_NB);
#endif
            return true;
        }
        // A failure on a name that exists is a collision, and the loop tries a new random name, up
        // to eight times. Any other failure, such as an unwritable folder, ends the loop at once.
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
    // A short write counts as a failure. m_failed then makes every later write() refuse and
    // commit() abort.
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
    // The data reaches the disk before the rename, so a crash can never leave the target replaced
    // by a file with lost contents.
    if (::fsync(m_file.handle()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        abort();
        return false;
    }
#endif
    const QString temp = m_file.fileName();
    m_file.close();
    // Close can fail on a last buffered write. abort() does nothing to a closed file, so the
    // temporary file is removed by hand here and below.
    if (m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        QFile::remove(temp);
        return false;
    }
    if (!replaceFile(temp, m_target, &m_error)) {
        QFile::remove(temp);
        return false;
    }
    // This write's own temporary file is already renamed away, so the sweep only meets files of
    // other writes, and it skips those still locked.
    removeLeftoverTempFiles(m_target);
    return true;
}

void SafeFileWriter::abort()
{
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
}

int removeLeftoverTempFiles(const QString &target)
{
    const QFileInfo fi(target);
    const QString prefix = tempPrefix(fi);
    int removed = 0;
    QDirIterator it(fi.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo candidate = it.fileInfo();
        if (isOurTempName(candidate.fileName(), prefix) && !candidate.isSymLink()
            && removeIfNobodyWrites(candidate.filePath()))
            ++removed;
    }
    return removed;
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
