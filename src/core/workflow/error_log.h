#pragma once
// The error-log list and the handler of unexpected errors. The log holds the compiler's
// listing lines and logged program messages; it is not saved with the project. The main
// window owns the one log, the message windows and the compile workflow write to it.

#include <QDateTime>
#include <QString>
#include <QStringList>

class Prompter;

/// The error-log list: listing lines and logged program messages, newest last. Not saved
/// with the project; the status line shows its newest line.
class ErrorLog
{
public:
    void clear()
    {
        m_lines.clear();
        m_locatedLine = -1;
    }
    void AddLogLine(const QString &line) { m_lines.append(line); }
    /// Logs text as a program message: date and time, " >", the text.
    void AddProgramMessage(
        const QString &text, const QDateTime &now = QDateTime::currentDateTime());
    const QStringList &lines() const { return m_lines; }
    QString newest() const { return m_lines.isEmpty() ? QString() : m_lines.last(); }

    /// Index of the listing line whose syntax error opened an object, -1 when none; set by
    /// the compile workflow, forgotten by clear().
    qsizetype locatedLine() const { return m_locatedLine; }
    void setLocatedLine(qsizetype index) { m_locatedLine = index; }

    /// Date and time in the locale's default short date and long time form.
    static QString timeStamp(const QDateTime &now);

private:
    QStringList m_lines;
    qsizetype m_locatedLine = -1;
};

/// The text of an unexpected error: the module, the class at which it surfaced, the message.
QString UnexpectedErrorText(const QString &className, const QString &message);

/// Writes "MsgError_" + date and time (":" as "_") + ".log" into folder: the newest five
/// lines of log, then the time-stamped text. Returns the file written, empty when it could
/// not be created.
QString WriteErrorLogFile(const QString &folder, const ErrorLog &log, const QString &text,
    const QDateTime &now = QDateTime::currentDateTime());

/// The top-level handler of unexpected errors: shows the text, then writes the log file
/// into the project directory (silently skipped when that fails). The program goes on.
void HandleUnexpectedError(Prompter &prompter, const ErrorLog &log, const QString &projectDir,
    const QString &className, const QString &message);
