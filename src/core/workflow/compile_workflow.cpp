#include "core/workflow/compile_workflow.h"

#include "core/files/ansi_codec.h"
#include "core/files/project_writer.h"
#include "core/files/safe_file.h"
#include "core/language/listing.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/run_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString kCompilerCode = QStringLiteral("Act_File.CEX");
const QString kCompilerListing = QStringLiteral("Act_File.LST");

QStringList textLines(const QByteArray &bytes)
{
    QString text = ansi::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// --- the workflow ---

void CompileUi::wait(int ms)
{
    waitMs(ms, UserInput::HeldBack);
}

CompileSettings CompileSettingsOf(const TEinstData &settings)
{
    CompileSettings s;
    s.programDir = settings.ProgramDir;
    s.engineInCentral = settings.ExecEInCent;
    s.ownIp = settings.IPAdrOwn;
    s.engineIp = settings.IPExecE;
    return s;
}

CompileWorkflow::CompileWorkflow(
    const Project &project, ErrorLog &log, CompileUi &ui, CompileSettings settings)
    : m_project(project)
    , m_log(log)
    , m_ui(ui)
    , m_settings(std::move(settings))
{
}

QString CompileWorkflow::codeExtension(const CompileSettings &settings)
{
    return settings.engineInCentral && settings.ownIp != settings.engineIp ? QStringLiteral("CEX")
                                                                           : QStringLiteral("CEP");
}

void CompileWorkflow::runCompiler(const QString &workFile)
{
    QString program = QDir(m_settings.programDir).filePath(QStringLiteral("DYCompile"));
    QString folder = QDir::toNativeSeparators(QDir(m_settings.programDir).absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    QProcess proc;
#ifdef Q_OS_WIN
    program += QStringLiteral(".exe");
    // The compiler's own command line: both arguments quoted, the second quote left open.
    proc.setNativeArguments(
        QLatin1Char('"') + QDir::toNativeSeparators(workFile) + QStringLiteral("\" \"") + folder);
    proc.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
#else
    proc.setArguments({ workFile, folder });
#endif
    proc.setProgram(program);
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.setStandardOutputFile(QProcess::nullDevice());

    // No time limit: the compiler ends on its own. The window keeps painting, but takes no
    // input until the compiler is done.
    runProcess(proc, -1, UserInput::HeldBack);
}

bool CompileWorkflow::Compile(CompileMode mode)
{
    Prompter &prompter = m_project.prompter();
    m_located.reset();

    // 1. The work file.
    m_log.clear();
    const bool written = WriteProject(m_project, m_project.FileName, WriteMode::Compile);
    if (!written) {
        prompter.error(QStringLiteral("Fehler beim Speichern der Datei.")
            + QStringLiteral(" Bearbeitung abgebrochen."));
        return false;
    }

    // 2. A bare file name lives in the project directory; the project keeps its name.
    QString fileName = m_project.FileName;
    if (!fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')))
        fileName = QDir(m_project.EinstData.projectDir()).filePath(fileName);
    const QDir folder = QFileInfo(fileName).absoluteDir();
    QString base = QFileInfo(fileName).fileName();
    base.chop(qMin<qsizetype>(4, base.size()));
    const QString listing = folder.filePath(base + QStringLiteral(".LST"));
    const QString compilerCode = folder.filePath(kCompilerCode);

    // 3. No stale output may pass for the new one.
    QFile::remove(listing);
    QFile::remove(compilerCode);

    // 4.
    runCompiler(WorkFileOf(m_project, fileName));

    // 5. The code file; the previous one goes only when there is a new one.
    if (QFile::exists(compilerCode)) {
        const QString codeFile
            = folder.filePath(base + QLatin1Char('.') + codeExtension(m_settings));
        if (replaceFile(compilerCode, codeFile)) {
            m_lastCodeFile = codeFile;
            if (m_settings.writeCompileResult)
                m_settings.writeCompileResult(codeFile);
        } else {
            prompter.error(
                QStringLiteral("Fehler beim Erstellen der Datei %1 . Daten sind in Datei %2")
                    .arg(QDir::toNativeSeparators(codeFile),
                        QDir::toNativeSeparators(compilerCode)));
        }
    }

    // 6. The listing.
    QFile::rename(folder.filePath(kCompilerListing), listing);
    bool success = false;
    if (!readListing(listing, success)) {
        prompter.error(
            QStringLiteral("Datei %1 nicht gefunden").arg(QDir::toNativeSeparators(listing)));
        return false;
    }
    if (m_located)
        return false;

    // 8.
    if (!success) {
        m_ui.showMessageList();
        return false;
    }
    const QString done = QStringLiteral("Ausführungscode erfolgreich erstellt");
    m_log.AddProgramMessage(done);
    if (mode == CompileMode::Run) {
        m_ui.showMessage(done, true, 26);
    } else {
        m_ui.showMessage(done, false, 21);
        m_ui.wait(2000);
    }
    return true;
}

// 7. Every line goes to the error log. The first syntax error of a known object opens it,
// once the whole listing is in the log: the faults after it are shown too.
bool CompileWorkflow::readListing(const QString &path, bool &success)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = textLines(file.readAll());
    file.close();
    TPSObj *located = nullptr;
    TDefStart start;
    qsizetype locatedLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const ListingLineForm form = ReadListingLine(line);
        m_log.AddLogLine(form.display);
        if (i == 0)
            success = line.trimmed() == QLatin1String("SUCCESS");
        if (located || !line.startsWith(QLatin1String("SYNTAX ERROR")))
            continue;
        const QString object = ListingField(form.asRead, QStringLiteral("OBJECT:"));
        bool rowOk = false;
        int row = ListingField(form.asRead, QStringLiteral("ROW:")).toInt(&rowOk);
        if (!rowOk)
            row = -1;
        const QString text = ListingField(form.asRead, QStringLiteral("TEXT:"));
        const QString exp = ListingField(form.asRead, QStringLiteral("EXP:"));
        for (const auto &e : m_project.ObjList) {
            if (e.key.toUpper() == object) {
                located = e.rec.get();
                break;
            }
        }
        if (!located)
            continue;
        start.Code = 2;
        start.Page = 1;
        start.GPos = quint16(row);
        start.Msg = QStringLiteral("Syntaxfehler in Zeile: ") + text;
        if (!form.description.isEmpty())
            start.Msg += QStringLiteral(" - ") + form.description;
        if (!exp.isEmpty())
            start.Msg
                += QStringLiteral("- ") + QStringLiteral("Ausdruck") + QStringLiteral(": ") + exp;
        m_located = LocatedError { located->ObjNam, row, start.Msg };
        locatedLine = m_log.lines().size() - 1;
    }
    if (located) {
        m_log.setLocatedLine(locatedLine);
        m_ui.openObject(*located, start);
    }
    return true;
}
