/*
 * Creates a fresh project and writes extra copies of it: a time-stamped quick-save copy and a ring
 * of numbered backups beside the project file. Both go through WriteProject in direct mode. The
 * ring position is kept in project.BackupCounter, and a negative value makes the next
 * WriteNumberedBackup work it out from the files on disk.
 */
#include "core/files/project_backups.h"

#include "core/files/project_writer.h"
#include "core/model/project.h"
#include "core/model/text_asker.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The current file with its folder: a bare name lives in the project directory.
QString fullFileName(const Project &project)
{
    if (QFileInfo(project.FileName).isAbsolute())
        return project.FileName;
    return QDir(project.EinstData.projectDir()).filePath(project.FileName);
}

} // namespace

bool NewProject(Project &project, TextAsker &asker)
{
    const std::optional<QString> answer = asker.askText(
        QStringLiteral("Neues Projekt"), QStringLiteral("Projektname:"), 64, QString());
    if (!answer)
        return false;
    project.ClearProject();
    QString name = answer->trimmed();
    // A blank or all-space name becomes NEU, the name QuickSave treats as not yet named.
    if (name.isEmpty())
        name = QStringLiteral("NEU");
    project.FileName = name + QStringLiteral(".SPG");
    if (project.ObjList.isEmpty())
        project.EnsureClockObject();
    project.setChanged(false); // a new project starts unchanged
    return true;
}

QString QuickSaveName(const Project &project, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Year, then two-digit month, day, hour, minute and second, giving name_YYYYMMDD-hhmmss.SPG in
    // the project directory.
    const QString stamp = QString::asprintf("%d%.02d%.02d-%.02d%.02d%.02d", d.year(), d.month(),
        d.day(), t.hour(), t.minute(), t.second());
    return QDir(project.EinstData.projectDir())
        .filePath(project.displayName() + u'_' + stamp + QStringLiteral(".SPG"));
}

bool QuickSave(Project &project, const QDateTime &now, const std::function<bool()> &saveAs)
{
    // An unnamed project gets no stamped copy; it goes through saveAs, and without one nothing is
    // written and the result is false.
    if (project.displayName() == QLatin1String("NEU"))
        return saveAs ? saveAs() : false;
    const bool changed = project.isChanged();
    QDir().mkpath(project.EinstData.projectDir());
    const bool ok = WriteProject(project, QuickSaveName(project, now), WriteMode::Direct);
    project.setChanged(changed);
    return ok;
}

QString NumberedBackupName(const Project &project, int n)
{
    const QString full = fullFileName(project);
    // Drops the last four characters, the extension: /p/Haus.SPG with n 2 gives /p/Haus_#2.SPG.
    return full.left(full.size() - 4) + QStringLiteral("_#") + QString::number(n)
        + QStringLiteral(".SPG");
}

bool WriteNumberedBackup(Project &project)
{
    // At least one slot, even when SaveFilesCount is 0 or negative.
    const int count = std::max(1, project.EinstData.SaveFilesCount);
    if (project.BackupCounter < 0) {
        // A missing number is filled first; when all exist the oldest is overwritten next.
        int counter = 0;
        QDateTime oldest;
        for (int n = 1; n <= count; ++n) {
            const QFileInfo info(NumberedBackupName(project, n));
            if (!info.exists()) {
                // Example with count 3: if files 1 and 2 exist and 3 is missing, counter becomes 2
                // and the write goes to 3. If all three exist and 2 is the oldest, counter becomes
                // 1 and the write goes to 2.
                counter = n - 1;
                break;
            }
            const QDateTime modified = info.lastModified();
            if (!oldest.isValid() || modified < oldest) {
                oldest = modified;
                counter = n - 1;
            }
        }
        project.BackupCounter = counter;
    }
    // The slot scan above runs even without changes; a file name of four characters or less has no
    // stem before the extension.
    if (!project.isChanged() || project.FileName.size() <= 4)
        return false;
    // Steps to the next slot, wrapping from count back to 1.
    project.BackupCounter = project.BackupCounter >= count ? 1 : project.BackupCounter + 1;
    // The flag is put back to whatever it was before WriteProject, so a backup does not count as
    // saving the project.
    const bool changed = project.isChanged();
    const bool ok = WriteProject(
        project, NumberedBackupName(project, project.BackupCounter), WriteMode::Direct);
    project.setChanged(changed);
    return ok;
}
