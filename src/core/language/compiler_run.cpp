#include "core/language/compiler_run.h"

#include "core/files/ansi_codec.h"
#include "core/files/line_coding.h"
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

bool writeTextFile(const QString &path, const QStringList &lines, QString &error)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    SafeFileWriter writer(path);
    if (!writer.open() || !writer.write(ansi::encode(text)) || !writer.commit()) {
        error = writer.errorString();
        return false;
    }
    return true;
}

// The lines the compiler-only sections need, decoded; all other lines are skipped without
// being converted, so a large work file costs little beyond the project reader's pass.
bool readSectionLines(const QString &path, QStringList &lines, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    bool coded = false;
    bool keep = false;
    quint8 key = 0;
    quint32 sum = 0;
    for (qsizetype lineNo = 1; !f.atEnd(); ++lineNo) {
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (lineNo == 1) {
            coded = linecoding::isCodedHeader(line);
            if (coded)
                key = linecoding::keyOfHeader(line);
            continue;
        }
        if (coded)
            linecoding::decodeLine(line, key, sum);
        const bool marker = line.startsWith('@') || line.startsWith('&');
        if (marker)
            keep = line == "@TYPEDEF" || line == "@SUN" || line == "&MD";
        if (marker || keep || line.startsWith("HDWIP="))
            lines.append(ansi::decode(line));
    }
    if (f.error() != QFileDevice::NoError) {
        error = f.errorString();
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
    const QString base = info.completeBaseName();
    result.listingFile = folder.filePath(base + QStringLiteral(".LST"));
    result.codeFile = folder.filePath(base + QStringLiteral(".CEX"));
    QFile::remove(result.codeFile);

    Project project;
    ScriptedPrompter prompter;
    project.setPrompter(&prompter);
    QStringList lines;
    QString readError;
    const bool read = info.isFile() && ReadProject(project, workFile)
        && readSectionLines(workFile, lines, readError);
    // Any message of the reader means a damaged work file: compiling it would hide that.
    if (!read || !prompter.messages().isEmpty()) {
        result.listing << QStringLiteral(
            "Ausführungscode nicht erstellt: Projektdatei %1 nicht lesbar")
                              .arg(QDir::toNativeSeparators(workFile));
        for (const QString &m : prompter.texts())
            result.listing << m;
        if (!readError.isEmpty())
            result.listing << readError;
        result.written = writeTextFile(result.listingFile, result.listing, result.error);
        return result;
    }

    const CompileOutput out = CompileProject(project, ScanCompilerSections(lines));
    if (out.errors.isEmpty()) {
        QStringList code = out.code;
        code << CodeEndLine(code);
        result.listing << QStringLiteral("SUCCESS")
                       << QStringLiteral("Ausführungscode %1: %2 Objekte, %3 Befehle")
                              .arg(QFileInfo(result.codeFile).fileName())
                              .arg(out.objects)
                              .arg(out.instructions);
        if (!writeTextFile(result.codeFile, code, result.error))
            result.listing[0] = QStringLiteral("Ausführungscode nicht erstellt: ") + result.error;
        else
            result.success = true;
    } else {
        result.listing
            << QStringLiteral("Ausführungscode nicht erstellt: %1 Fehler").arg(out.errors.size());
        for (const CompileMessage &m : out.errors)
            result.listing << ListingLine(m);
    }
    QString listingError;
    result.written = writeTextFile(result.listingFile, result.listing, listingError);
    if (!result.written) {
        result.error = listingError;
        result.success = false;
    }
    return result;
}
