#pragma once
// Writes a file so that a crash or a full disk never loses its previous version: the new
// content goes to a temporary file beside the target, is flushed and synced, and only
// then renamed over the target. A write killed before its rename leaves its temporary file
// behind; the next write to the same target that succeeds removes it.

#include <QByteArray>
#include <QFile>
#include <QString>

class SafeFileWriter
{
public:
    /// Who may read the file. OwnerOnly creates the temporary file readable and writable by
    /// its owner alone, so no other user can open it while the secret goes in; the rename
    /// keeps the mode.
    enum class Access { Default, OwnerOnly };

    explicit SafeFileWriter(const QString &target);
    ~SafeFileWriter(); // removes the temporary file unless committed

    /// Creates the temporary file; false with errorString() when the folder is not writable.
    bool open(Access access = Access::Default);
    bool write(const QByteArray &bytes);
    /// Flush, sync, close and rename over the target; false leaves the target untouched.
    bool commit();
    void abort();

    QString errorString() const { return m_error; }
    QString tempPath() const { return m_file.fileName(); }

private:
    QString m_target;
    QFile m_file;
    QString m_error;
    bool m_failed = false;
};

/// Removes what writes to target left when they were killed: the hidden temporary files
/// ".NAME.tmp" plus hex digits beside it that no running write holds. Nothing else is
/// touched. Returns how many were removed.
int removeLeftoverTempFiles(const QString &target);

/// Renames from to to, replacing to; syncs the folder. False with error set on failure.
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr);
/// Syncs the folder that holds path so that renames in it survive a crash.
void syncFolderOf(const QString &path);
