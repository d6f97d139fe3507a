#pragma once
// Compiling from the workstation: writing the work file, running DYCompile, renaming its
// output and turning its listing into messages in the error-log list. No widgets here: the
// windows take part through CompileUi, and the rules are tested without them.

#include "core/model/def_start.h"
#include "core/workflow/error_log.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Project;
struct TEinstData;
struct TPSObj;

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
    CompileWorkflow(const Project &project, ErrorLog &log, CompileUi &ui, CompileSettings settings);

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

    const Project &m_project;
    ErrorLog &m_log;
    CompileUi &m_ui;
    CompileSettings m_settings;
    QString m_lastCodeFile;
    std::optional<LocatedError> m_located;
};
