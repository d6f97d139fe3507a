#pragma once
// Compiling from the workstation: writing the work file, running DYCompile, renaming its
// output and turning its listing into messages, plus the error-log list those messages go
// to. No widgets here: the windows take part through CompileUi, and the rules are tested
// without them.

#include "core/model/def_start.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Project;
class Prompter;
struct TEinstData;
struct TPSObj;

/// The error-log list: listing lines and logged program messages, newest last. Not saved
/// with the project; the status line shows its newest line.
class ErrorLog
{
public:
    void clear() { m_lines.clear(); }
    void AddLogLine(const QString &line) { m_lines.append(line); }
    /// Logs text as a program message: date and time, " >", the text.
    void AddProgramMessage(
        const QString &text, const QDateTime &now = QDateTime::currentDateTime());
    const QStringList &lines() const { return m_lines; }
    QString newest() const { return m_lines.isEmpty() ? QString() : m_lines.last(); }

    /// Date and time in the locale's default short date and long time form.
    static QString timeStamp(const QDateTime &now);

private:
    QStringList m_lines;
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

/// One listing line as the workstation reads it.
struct ListingLineForm
{
    QString display; // what the error-log list shows
    QString description; // German description of the error code, empty when none
    QString asRead; // the line as read; cut before "EXP:" for some codes
};

/// Builds the display form of a listing line and finds its description.
ListingLineForm ReadListingLine(const QString &line);

/// The value of "KEY:" in a listing line, up to the next ";"; null when absent.
QString ListingField(const QString &line, const QString &key);

/// Index in lines of the listing line that located a syntax error in the object objName:
/// the newest "SYNTAX ERROR" line whose "Objekt:" value is that name ignoring case, else
/// the newest line; -1 for no lines.
qsizetype LocatedErrorLine(const QStringList &lines, const QString &objName);

/// What the compile workflow needs from the windows.
class CompileUi
{
public:
    virtual ~CompileUi() = default;
    /// The message display with text; OK visible or not; it closes itself after ticks of
    /// 100 ms.
    virtual void showMessage(const QString &text, bool okButton, int ticks) = 0;
    /// The message list window with the error-log list.
    virtual void showMessageList() = 0;
    /// Opens the object definition dialog on obj and returns when it is closed.
    virtual void openObject(TPSObj &obj, const TDefStart &start) = 0;
    /// Waits ms milliseconds; the window stays painted. The default runs a local event loop.
    virtual void wait(int ms);
};

/// Settings the workflow reads; the settings store fills them.
struct CompileSettings
{
    QString programDir; // folder of DYCompile
    bool engineInCentral = false; // "EXECC"
    QString ownIp; // "OWNIP"
    QString engineIp; // "EXECIP"
    /// WriteCompileResult of the settings store, called with the code file's full name.
    std::function<void(const QString &codeFile)> writeCompileResult;
};

/// The compile settings of the workstation's settings; the caller adds writeCompileResult.
CompileSettings CompileSettingsOf(const TEinstData &settings);

/// The syntax error that opened an object, as the object dialog received it.
struct LocatedError
{
    QString object;
    int row = -1;
    QString msg;
};

enum class CompileMode { Run = 1, Transfer = 2 };

class CompileWorkflow
{
public:
    CompileWorkflow(Project &project, ErrorLog &log, CompileUi &ui, CompileSettings settings);

    /// Compile: work file, compiler run, outputs renamed, listing read. Returns success;
    /// the project-changed flag is the same afterwards.
    bool Compile(CompileMode mode);

    /// Full name of the code file of the last successful compile.
    QString lastCodeFile() const { return m_lastCodeFile; }
    /// The syntax error the last compile opened an object for.
    const std::optional<LocatedError> &located() const { return m_located; }

    /// The code file's extension for these settings: "CEX" for a central unit that is not
    /// this PC, "CEP" otherwise.
    static QString codeExtension(const CompileSettings &settings);

private:
    void runCompiler(const QString &workFile);
    bool readListing(const QString &path, bool &success);

    Project &m_project;
    ErrorLog &m_log;
    CompileUi &m_ui;
    CompileSettings m_settings;
    QString m_lastCodeFile;
    std::optional<LocatedError> m_located;
};
