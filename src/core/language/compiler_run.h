#pragma once
// One run of the compiler as the DYCompile program does it: read the work file, check and
// compile the project, write the listing and, when there is no fault, the code file.

#include <QString>
#include <QStringList>

struct CompileRunResult
{
    bool success = false; // the listing starts with "SUCCESS"
    bool written = false; // listing (and code file) are on disk
    QString listingFile;
    QString codeFile;
    QStringList listing;
    QString error; // why a file could not be written
};

/// RunCompiler: compiles workFile ("Act_File.$$$") into "Act_File.LST" and, on success,
/// "Act_File.CEX" in the same folder. An old code file of that name is removed first, so a
/// failed run never leaves stale code behind.
CompileRunResult RunCompiler(const QString &workFile);
