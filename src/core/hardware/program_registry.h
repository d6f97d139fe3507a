#pragma once
// Which companion programs (engine, bridges, visualisation, configuration program) run on this
// PC, and how they are asked to quit. A running companion program holds a lock file named after
// its program path in the user's runtime folder (ProgramInstanceLock); the workstation reads
// these files (ProgramRegistry). The close request is SIGTERM on Unix; the programs turn it
// into a normal quit.

#include <QLockFile>
#include <QString>

#include <memory>

/// The path of the companion program name in programDir, as this platform names executables.
QString ProgramFile(const QString &programDir, const QString &name);
/// An argument as a companion program gets it: the workstation puts arguments in double
/// quotes (the second one may be missing), which are taken off with surrounding blanks.
QString UnquotedArgument(QString arg);

class ProgramRegistry
{
public:
    /// runtimeDir empty: the user's runtime folder.
    explicit ProgramRegistry(const QString &runtimeDir = QString());
    virtual ~ProgramRegistry() = default;

    static QString defaultRuntimeDir();
    const QString &runtimeDir() const { return m_runtimeDir; }

    /// The lock file a program started from programPath holds while it runs.
    QString lockFilePath(const QString &programPath) const;

    /// Process id of the program started from programPath, 0 when none runs. A lock file left
    /// behind by a program that died, or whose process id now belongs to another program,
    /// does not count.
    virtual qint64 runningProcessId(const QString &programPath) const;
    bool isRunning(const QString &programPath) const { return runningProcessId(programPath) != 0; }

    /// Sends the running program its close request. False when none runs or the request could
    /// not be delivered; true says nothing about when it ends.
    virtual bool requestClose(const QString &programPath) const;

private:
    QString m_runtimeDir;
};

/// Held by a companion program for as long as it runs: that is how the workstation sees it.
class ProgramInstanceLock
{
public:
    /// programPath empty: the running executable.
    explicit ProgramInstanceLock(
        const QString &programPath = QString(), const QString &runtimeDir = QString());
    ~ProgramInstanceLock();

    /// False when another instance of the program holds the lock.
    bool acquire();
    void release();
    bool isHeld() const;

    /// Makes the close request quit the application (a SIGTERM handler on Unix). Call once,
    /// after the QCoreApplication exists. False where that is not possible.
    static bool quitOnCloseRequest();

private:
    std::unique_ptr<QLockFile> m_lock;
};
