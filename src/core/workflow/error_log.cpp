/*
 * Builds time-stamped log lines and the text shown for unexpected errors, and writes that text to
 * a file in a given folder together with the log's newest lines. HandleUnexpectedError shows the
 * text through the prompter first and then writes the file. It ignores the returned path, so a
 * failed write has no visible effect.
 */
#include "core/workflow/error_log.h"

#include "core/files/ansi_codec.h"
#include "core/files/safe_file.h"
#include "core/model/locale_format.h"
#include "core/model/prompter.h"

#include <QDir>

QString ErrorLog::timeStamp(const QDateTime &now)
{
    return localefmt::shortDate(now.date()) + QLatin1Char(' ') + localefmt::longTime(now.time());
}

void ErrorLog::AddProgramMessage(const QString &text, const QDateTime &now)
{
    AddLogLine(timeStamp(now) + QStringLiteral(" >") + text);
}

QString UnexpectedErrorText(const QString &className, const QString &message)
{
    return QStringLiteral("Laufzeitfehler in Modul ") + QStringLiteral("Definitions")
        + QLatin1Char(' ') + QStringLiteral("\r\n") + QStringLiteral(" Klasse:") + className
        + QStringLiteral("->") + QStringLiteral("\r\n") + message;
}

QString WriteErrorLogFile(
    const QString &folder, const ErrorLog &log, const QString &text, const QDateTime &now)
{
    QString stamp = ErrorLog::timeStamp(now);
    stamp.replace(QLatin1Char(':'), QLatin1Char('_'));
    // A date written with slashes would name folders instead of one file.
    stamp.replace(QLatin1Char('/'), QLatin1Char('_'));
    stamp.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString path
        = QDir(folder).filePath(QStringLiteral("MsgError_") + stamp + QStringLiteral(".log"));
    QString content;
    const QStringList &lines = log.lines();
    for (qsizetype i = qMax<qsizetype>(0, lines.size() - 5); i < lines.size(); ++i)
        content += lines.at(i) + QStringLiteral("\r\n");
    // The text gets the same " >" form as AddProgramMessage, but it only goes into the file,
    // because the log is const here.
    content += ErrorLog::timeStamp(now) + QStringLiteral(" >") + text + QStringLiteral("\r\n");
    SafeFileWriter writer(path);
    // Short-circuit order means commit is only reached after open and write succeed, and any
    // failing step yields an empty path.
    if (!writer.open() || !writer.write(ansi::encode(content)) || !writer.commit())
        return QString();
    return path;
}

void HandleUnexpectedError(Prompter &prompter, const ErrorLog &log, const QString &projectDir,
    const QString &className, const QString &message)
{
    const QString text = UnexpectedErrorText(className, message);
    prompter.error(text);
    WriteErrorLogFile(projectDir, log, text);
}
