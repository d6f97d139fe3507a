/*
 * Turns a work file into a listing file and, when compiling finds no error, a code file beside it.
 * RunCompiler derives both paths from the work file's base name and removes any old code file. It
 * then reads the project and its compiler sections, with a scripted prompter that collects every
 * reader message, and compiles. Both files go through writeTextFile. The result reports whether
 * the run succeeded, whether the listing reached disk and why a write failed.
 */
#include "core/language/compiler_run.h"

#include "core/files/ansi_codec.h"
#include "core/files/compiler_sections.h"
#include "core/files/project_reader.h"
#include "core/files/safe_file.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Every line, the last included, ends in "\r\n"; the text is ANSI-encoded and goes to disk only
// through commit, so a failed open, write or commit leaves the writer's message in error and
// returns false.
bool writeTextFile(
    const QString &path, const QStringList &lines, QString &error, bool ownerOnly = false)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    SafeFileWriter writer(path);
    if (!writer.open(
            ownerOnly ? SafeFileWriter::Access::OwnerOnly : SafeFileWriter::Access::Default)) {
        error = writer.errorString();
        return false;
    }
    if (!writer.write(ansi::encode(text)) || !writer.commit()) {
        error = writer.errorString();
        return false;
    }
    return true;
}

} // namespace

CompileRunResult RunCompiler(const QString &workFile)
{
    CompileRunResult result;
    const QFileInfo info(workFile);
    const QDir folder = info.absoluteDir();
    // completeBaseName drops only the last suffix, so "Act_File.$$$" gives "Act_File.LST" and
    // "Act_File.CEX".
    const QString base = info.completeBaseName();
    result.listingFile = folder.filePath(base + QStringLiteral(".LST"));
    result.codeFile = folder.filePath(base + QStringLiteral(".CEX"));
    // Removed before anything is read, so every early return below leaves no code file behind.
    QFile::remove(result.codeFile);

    Project project;
    ScriptedPrompter prompter;
    project.setPrompter(&prompter);
    CompilerSections sections;
    QString readError;
    // Short-circuit order: the project is read only from an existing file, and the sections only
    // after the project was read.
    const bool read = info.isFile() && ReadProject(project, workFile)
        && ReadCompilerSections(workFile, sections, readError);
    // Any message of the reader means a damaged work file: compiling it would hide that.
    if (!read || !prompter.messages().isEmpty()) {
        result.listing << QStringLiteral(
            "Ausführungscode nicht erstellt: Projektdatei %1 nicht lesbar")
                              .arg(QDir::toNativeSeparators(workFile));
        for (const QString &m : prompter.texts())
            result.listing << m;
        if (!readError.isEmpty())
            result.listing << readError;
        // success stays false here; written tells only whether the listing reached disk.
        result.written = writeTextFile(result.listingFile, result.listing, result.error);
        return result;
    }

    const CompileOutput out = CompileProject(project, sections);
    if (out.errors.isEmpty()) {
        QStringList code = out.code;
        // The end line is derived from the code before it is appended.
        code << CodeEndLine(code);
        result.listing << QStringLiteral("SUCCESS")
                       << QStringLiteral("Ausführungscode %1: %2 Objekte, %3 Befehle")
                              .arg(QFileInfo(result.codeFile).fileName())
                              .arg(out.objects)
                              .arg(out.instructions);
        // The code carries the mail account's password.
        if (!writeTextFile(result.codeFile, code, result.error, true))
            result.listing[0] = QStringLiteral("Ausführungscode nicht erstellt: ") + result.error;
        else
            result.success = true;
    } else {
        result.listing
            << QStringLiteral("Ausführungscode nicht erstellt: %1 Fehler").arg(out.errors.size());
        for (const CompileMessage &m : out.errors)
            result.listing << ListingLine(m);
    }
    // A code-file error already in result.error survives a successful listing write; a failed
    // listing write overrides it and clears success, so success needs both files on disk.
    QString listingError;
    result.written = writeTextFile(result.listingFile, result.listing, listingError);
    if (!result.written) {
        result.error = listingError;
        result.success = false;
    }
    return result;
}
