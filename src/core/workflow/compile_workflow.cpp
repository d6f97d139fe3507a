#include "core/workflow/compile_workflow.h"

#include "core/files/ansi_codec.h"
#include "core/files/project_writer.h"
#include "core/files/safe_file.h"
#include "core/model/locale_format.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString kCompilerCode = QStringLiteral("Act_File.CEX");
const QString kCompilerListing = QStringLiteral("Act_File.LST");

void replaceFirst(QString &text, QLatin1String what, const QString &with)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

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

// --- error log ---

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
    content += ErrorLog::timeStamp(now) + QStringLiteral(" >") + text + QStringLiteral("\r\n");
    SafeFileWriter writer(path);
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

// --- listing ---

QString ListingField(const QString &line, const QString &key)
{
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype from = at + key.size();
    const qsizetype end = line.indexOf(QLatin1Char(';'), from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

ListingLineForm ReadListingLine(const QString &line)
{
    ListingLineForm f;
    f.asRead = line;
    f.display = line;
    replaceFirst(f.display, QLatin1String("OBJECT:"), QStringLiteral("Objekt:"));
    replaceFirst(f.display, QLatin1String("ROW:"), QStringLiteral("Zeile :"));
    replaceFirst(f.display, QLatin1String("TEXT:"), QStringLiteral("Text:"));
    replaceFirst(f.display, QLatin1String("EXP:"), QStringLiteral("Text:"));

    // Block errors, tested on the display form; 261, 262 and 265 drop the expression.
    struct BlockRow
    {
        const char *codes[3];
        const char16_t *text;
        bool cut;
    };
    static const BlockRow blockRows[] = {
        { { "ERROR:250" }, u"endewenn fehlt", false },
        { { "ERROR:261" }, u"endewenn ohne zugehöriges wenn", true },
        { { "ERROR:262", "ERROR:265" }, u"sonst ohne zugehöriges wenn", true },
        { { "ERROR:251", "ERROR:266" }, u"endewenn ohne zugehöriges wenn", false },
        { { "ERROR:252", "ERROR:263", "ERROR:264" }, u"dann fehlt in Wenn-Bedingung", false },
    };
    for (const BlockRow &row : blockRows) {
        for (const char *code : row.codes) {
            if (code && f.display.contains(QLatin1String(code))) {
                f.description = QString::fromUtf16(row.text);
                replaceFirst(f.display, QLatin1String("ERROR:"), QStringLiteral("Fehler "));
                if (row.cut) {
                    const qsizetype exp = f.asRead.indexOf(QLatin1String("EXP:"));
                    if (exp >= 0)
                        f.asRead.truncate(exp);
                }
                f.display += QStringLiteral(" - ") + f.description;
                return f;
            }
        }
    }
    if (f.display.contains(QLatin1String("ERROR:999"))) {
        f.description = QStringLiteral("Zuwenig Speicher");
        replaceFirst(f.display, QLatin1String("ERROR:"), QStringLiteral("Fehler - "));
        f.display += QStringLiteral(" - ") + f.description;
        return f;
    }

    static const struct
    {
        const char *code;
        const char16_t *text;
    } rows[] = {
        { "SYNTAX ERROR 100;", u"Fehlendes Hochkomma" },
        { "ERROR 201;", u"Objektname nicht gefunden" },
        { "ERROR:209;", u"Falscher Objekttyp" },
        { "ERROR 240;", u"Unerwarteter Ausdruck" },
        { "ERROR 225;", u"offene Klammer erwartet" },
        { "ERROR 227;", u"Schliessende Klammer erwartet" },
        { "ERROR 222;", u"Klammer zu fehlt" },
        { "ERROR 220;", u"Fehler in Ausdruck" },
        { "ERROR 221;", u"Fehlender Operator in Ausdruck" },
        { "ERROR 230;", u"Konstante ist hier unzulässig" },
        { "ERROR 216;", u"Komma erwartet" },
        { "ERROR 256;", u"fehlerhafter Vergleichsoperator" },
    };
    for (const auto &row : rows) {
        if (line.contains(QLatin1String(row.code))) {
            f.description = QString::fromUtf16(row.text);
            f.display += QStringLiteral(" - ") + f.description;
            break;
        }
    }
    return f;
}

// --- the workflow ---

void CompileUi::wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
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
    Project &project, ErrorLog &log, CompileUi &ui, CompileSettings settings)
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
    QEventLoop loop;
    QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&proc, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    proc.start();
    if (proc.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool CompileWorkflow::Compile(CompileMode mode)
{
    Prompter &prompter = m_project.prompter();
    m_located.reset();

    // 1. The work file.
    const bool changed = m_project.isChanged();
    m_log.clear();
    const bool written = WriteProject(m_project, m_project.FileName, WriteMode::Compile);
    m_project.setChanged(changed);
    if (!written) {
        prompter.error(QStringLiteral("Fehler beim Speichern der Datei.")
            + QStringLiteral(" Bearbeitung abgebrochen."));
        return false;
    }

    // 2. A bare file name lives in the project directory.
    QString &fileName = m_project.FileName;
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
        QFile::remove(codeFile);
        if (QFile::rename(compilerCode, codeFile)) {
            syncFolderOf(codeFile);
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

// 7. Every line goes to the error log; the first syntax error of a known object opens it.
bool CompileWorkflow::readListing(const QString &path, bool &success)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = textLines(file.readAll());
    file.close();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const ListingLineForm form = ReadListingLine(line);
        m_log.AddLogLine(form.display);
        if (i == 0)
            success = line.trimmed() == QLatin1String("SUCCESS");
        if (!line.startsWith(QLatin1String("SYNTAX ERROR")))
            continue;
        const QString object = ListingField(form.asRead, QStringLiteral("OBJECT:"));
        bool rowOk = false;
        int row = ListingField(form.asRead, QStringLiteral("ROW:")).toInt(&rowOk);
        if (!rowOk)
            row = -1;
        const QString text = ListingField(form.asRead, QStringLiteral("TEXT:"));
        const QString exp = ListingField(form.asRead, QStringLiteral("EXP:"));
        TPSObj *obj = nullptr;
        for (const auto &e : m_project.ObjList) {
            if (e.key.toUpper() == object) {
                obj = e.rec.get();
                break;
            }
        }
        if (!obj)
            continue;
        TDefStart start;
        start.Code = 2;
        start.Page = 1;
        start.GPos = quint16(row);
        start.Msg = QStringLiteral("Syntaxfehler in Zeile: ") + text;
        if (!form.description.isEmpty())
            start.Msg += QStringLiteral(" - ") + form.description;
        if (!exp.isEmpty())
            start.Msg
                += QStringLiteral("- ") + QStringLiteral("Ausdruck") + QStringLiteral(": ") + exp;
        m_located = LocatedError { obj->ObjNam, row, start.Msg };
        m_ui.openObject(*obj, start);
        return true;
    }
    return true;
}

qsizetype LocatedErrorLine(const QStringList &lines, const QString &objName)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1String("SYNTAX ERROR"))
            && ListingField(line, QStringLiteral("Objekt:")).compare(objName, Qt::CaseInsensitive)
                == 0)
            return i;
    }
    return lines.size() - 1;
}
