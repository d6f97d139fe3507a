// domovia-cli: the workstation's file operations for scripts, benchmarks and tests.

#include "generator.h"
#include "hm_commands.h"

#include "core/engine/code_reader.h"
#include "core/engine/simulation.h"
#include "core/files/ansi_codec.h"
#include "core/files/compiler_sections.h"
#include "core/files/definition_files.h"
#include "core/files/line_coding.h"
#include "core/files/project_diff.h"
#include "core/files/project_dump.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/files/safe_file.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/records.h"
#include "core/time/sun_times.h"
#include "core/workflow/compile_workflow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

void out(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

void err(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fputc('\n', stderr);
}

int usage()
{
    err(QStringLiteral("Aufruf: domovia-cli decode DATEI\n"
                       "       domovia-cli check DATEI\n"
                       "       domovia-cli roundtrip EIN AUS\n"
                       "       domovia-cli dump DATEI\n"
                       "       domovia-cli diff ALT NEU\n"
                       "       domovia-cli generate --objects N [--seed S] AUS\n"
                       "       domovia-cli code-definitions QUELLE.txt ZIEL.VLM\n"
                       "       domovia-cli compile DATEI\n"
                       "       domovia-cli simulate PROJEKT.SPG --from \"JJJJ-MM-TT HH:MM\" --to "
                       "\"JJJJ-MM-TT HH:MM\"\n"
                       "                [--set \"JJJJ-MM-TT HH:MM:SS OBJEKT[.VARIABLE]=WERT\"]... "
                       "[--seed N]\n"
                       "                [--ohne OBJEKT]...\n"
                       "       domovia-cli sun PROJEKT.SPG [--from JJJJ-MM-TT] [--days N]\n"
                       "       domovia-cli hm-devices HOST PORT\n"
                       "       domovia-cli hm-import PROJEKT.SPG HOST PORT AUS.SPG [--virtual]\n"
                       "       domovia-cli hm-listen HOST PORT OWNIP OWNPORT SEKUNDEN"));
    return 2;
}

// The tool ends right after its one job; freeing a project of 100 000 objects record by
// record would only cost time, so the projects stay reachable until the process ends.
Project &freshProject(int which = 0)
{
    static Project *const projects[2] = { new Project, new Project };
    return *projects[which];
}

// A file named on the command line is where the user's shell is, not in the project folder
// the workstation would take for a bare name: so the project, and the code and listing made
// beside it, are found and written there.
QString fromHere(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

void prepare(Project &project, ScriptedPrompter &prompter)
{
    project.setPrompter(&prompter);
    project.EinstData.ProgramDir = QCoreApplication::applicationDirPath();
    // Type definitions and variable type codes in the file come from the kind lists.
    project.Kinds.build(project.EinstData.HardwareFamilies, &prompter);
    BuildKindLists(project);
}

int decode(const QString &path)
{
    QStringList lines;
    QString error;
    if (!linecoding::readDecodedLines(path, lines, error)) {
        err(QStringLiteral("Datei %1 kann nicht gelesen werden: %2").arg(path, error));
        return 2;
    }
    for (const QString &l : lines)
        out(l);
    return 0;
}

int check(const QString &path)
{
    ScriptedPrompter prompter;
    Project &project = freshProject();
    prepare(project, prompter);
    ReadProject(project, path);
    for (const QString &t : prompter.texts())
        out(t);
    out(QStringLiteral("objects=%1 modules=%2 devices=%3 views=%4 users=%5")
            .arg(project.ObjList.count())
            .arg(project.ModulList.count())
            .arg(project.DevList.count())
            .arg(project.ViewList.count())
            .arg(project.UserList.count()));
    return prompter.texts().isEmpty() ? 0 : 1;
}

int roundtrip(const QString &in, const QString &outPath)
{
    ScriptedPrompter prompter;
    Project &project = freshProject();
    prepare(project, prompter);
    const bool read = ReadProject(project, in);
    const bool written = read && WriteProject(project, outPath, WriteMode::Direct);
    for (const QString &t : prompter.texts())
        out(t);
    return read && written && prompter.texts().isEmpty() ? 0 : 1;
}

int generate(const QStringList &args)
{
    int objects = -1;
    quint32 seed = 1;
    QString target;
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--objects") && i + 1 < args.size())
            objects = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt(&ok);
        else if (target.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            target = fromHere(args[i]);
        else
            return usage();
        if (!ok)
            return usage();
    }
    if (objects < 0 || target.isEmpty())
        return usage();
    ScriptedPrompter prompter;
    Project &project = freshProject();
    prepare(project, prompter);
    GenerateProject(project, objects, seed);
    const bool ok = WriteProject(project, target, WriteMode::Direct);
    for (const QString &t : prompter.texts())
        out(t);
    return ok ? 0 : 1;
}

// Reads a project for dump and diff; a file that cannot be read is reported on standard
// error with the reader's messages. Warnings of a file that was read (a wrong checksum) go
// there too, the data are still shown.
bool readForDump(Project &project, const QString &path)
{
    ScriptedPrompter prompter;
    prepare(project, prompter);
    const bool read = ReadProject(project, path);
    project.setPrompter(nullptr);
    if (!read) {
        QString why = prompter.texts().join(QStringLiteral("; "));
        if (why.isEmpty())
            why = QStringLiteral("kein Projekt");
        err(QStringLiteral("Datei %1 kann nicht gelesen werden: %2").arg(path, why));
        return false;
    }
    for (const QString &t : prompter.texts())
        err(QStringLiteral("%1: %2").arg(path, t));
    return true;
}

int dump(const QString &path)
{
    Project &project = freshProject();
    if (!readForDump(project, path))
        return 2;
    const QByteArray utf8 = DumpProject(project).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    return 0;
}

// Exit 0 when both dump the same, 1 when they differ, 2 when one cannot be read.
int diff(const QString &before, const QString &after)
{
    Project &a = freshProject(0);
    Project &b = freshProject(1);
    if (!readForDump(a, before) || !readForDump(b, after))
        return 2;
    const QStringList lines = DiffProjects(a, b);
    for (const QString &l : lines)
        out(l);
    return lines.isEmpty() ? 0 : 1;
}

// Codes a readable source table into a definition file: one row per line, "#" lines and
// blank lines are notes of the source and are left out.
int codeDefinitions(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("Datei %1 kann nicht gelesen werden: %2").arg(source, in.errorString()));
        return 1;
    }
    QStringList rows;
    int lineNo = 0;
    for (const QByteArray &raw : in.readAll().split('\n')) {
        ++lineNo;
        QString line = QString::fromUtf8(raw);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (ansi::decode(ansi::encode(line)) != line) {
            err(QStringLiteral("%1:%2: Zeichen ohne Entsprechung in Windows-1252")
                    .arg(source)
                    .arg(lineNo));
            return 1;
        }
        rows.append(line);
    }
    SafeFileWriter writer(target);
    if (!(writer.open() && writer.write(EncodeDefinitionFile(rows)) && writer.commit())) {
        err(QStringLiteral("Datei %1 kann nicht geschrieben werden: %2")
                .arg(target, writer.errorString()));
        return 1;
    }
    return 0;
}

// The compile workflow's windows on a console: messages go to standard error, the object
// dialog is not opened but remembered by the workflow.
class ConsoleCompileUi : public CompileUi
{
public:
    void showMessage(const QString &text, bool, int) override
    {
        if (held)
            held->append(text);
        else
            err(text);
    }
    void showMessageList() override { }
    void openObject(TPSObj &, const TDefStart &) override { }
    QStringList *held = nullptr; // messages kept back instead of shown
};

// The project compiled by DYCompile as the workstation does it, messages on the console.
// The tool has no workstation behind it: the sun parameters come from the file's "@SUN"
// section when it has one. Returns the code file, empty after a fault. Quiet, a success says
// nothing, so only the dry run's own lines reach standard output.
QString compileToCode(const QString &path, bool quiet = false)
{
    ScriptedPrompter prompter;
    Project &project = freshProject();
    prepare(project, prompter);
    const bool loaded = ReadProject(project, path);
    for (const QString &t : prompter.texts())
        out(t);
    if (!loaded)
        return {};
    CompilerSections sections;
    QString sectionError;
    if (ReadCompilerSections(path, sections, sectionError) && sections.hasSun) {
        TSunData sun = project.SunData;
        if (SunDataOfSection(sections.sun, sun))
            project.SunData = sun;
    }
    prompter.clear();
    ErrorLog log;
    ConsoleCompileUi ui;
    QStringList held;
    if (quiet)
        ui.held = &held;
    // The workstation's settings stay out of it: the code file goes beside the project, and
    // no other program is told about it.
    CompileSettings settings = CompileSettingsOf(project.EinstData);
    CompileWorkflow workflow(project, log, ui, settings);
    const bool ok = workflow.Compile(CompileMode::Run);
    if (ok && quiet)
        return workflow.lastCodeFile();
    for (const QString &t : std::as_const(held))
        err(t);
    for (const QString &t : prompter.texts())
        out(t);
    for (const QString &line : log.lines())
        out(line);
    if (const auto &located = workflow.located())
        out(QStringLiteral("Objekt %1 Zeile %2: %3")
                .arg(located->object)
                .arg(located->row)
                .arg(located->msg));
    return ok ? workflow.lastCodeFile() : QString();
}

int compile(const QString &path)
{
    return compileToCode(path).isEmpty() ? 1 : 0;
}

// A dry run of the project on a virtual clock: every state change with its reason.
int simulate(const QStringList &args)
{
    QString path;
    QDateTime from, to;
    QList<engine::SimulatedInput> inputs;
    QStringList leftOut;
    quint32 seed = 0;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto moment = [&](const QString &text, const QString &format) {
        const QDateTime t = QDateTime::fromString(text.trimmed(), format);
        return t.isValid() ? QDateTime(t.date(), t.time(), zone) : QDateTime();
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool option = a.startsWith(QLatin1String("--"));
        if (!option) {
            if (!path.isEmpty())
                return usage();
            path = fromHere(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            err(QStringLiteral("%1 ohne Wert").arg(a));
            return 2;
        }
        const QString value = args[++i];
        if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
            const QDateTime t = moment(value, QStringLiteral("yyyy-MM-dd HH:mm"));
            if (!t.isValid()) {
                err(QStringLiteral(
                    "Ungültiger Zeitpunkt bei %1: \"%2\" (erwartet JJJJ-MM-TT HH:MM)")
                        .arg(a, value));
                return 2;
            }
            (a == QLatin1String("--from") ? from : to) = t;
        } else if (a == QLatin1String("--set")) {
            const QDateTime t = moment(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QString rest = value.mid(20);
            const qsizetype eq = rest.indexOf(QLatin1Char('='));
            if (!t.isValid() || value.size() < 20 || value[19] != QLatin1Char(' ') || eq <= 0) {
                err(QStringLiteral("Ungültige Eingabe bei --set: \"%1\" (erwartet \"JJJJ-MM-TT "
                                   "HH:MM:SS OBJEKT=WERT\")")
                        .arg(value));
                return 2;
            }
            inputs.append({ t, rest.left(eq).trimmed(), rest.mid(eq + 1) });
        } else if (a == QLatin1String("--ohne")) {
            leftOut << value.trimmed();
        } else if (a == QLatin1String("--seed")) {
            bool ok = false;
            seed = value.toUInt(&ok);
            if (!ok) {
                err(QStringLiteral("Ungültiger Startwert bei --seed: \"%1\"").arg(value));
                return 2;
            }
        } else {
            return usage();
        }
    }
    if (path.isEmpty() || !from.isValid() || !to.isValid())
        return usage();
    if (to < from) {
        err(QStringLiteral("--to liegt vor --from"));
        return 2;
    }
    for (const engine::SimulatedInput &in : std::as_const(inputs)) {
        if (in.at < from || in.at > to) {
            err(QStringLiteral("Eingabe um %1 liegt außerhalb des Zeitraums")
                    .arg(in.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            return 2;
        }
    }
    const QString codeFile = compileToCode(path, true);
    if (codeFile.isEmpty())
        return 1;
    QString error;
    const std::optional<engine::ExecutionProgram> program
        = engine::ReadExecutionCodeFile(codeFile, error);
    if (!program) {
        err(error);
        return 1;
    }
    const engine::SimulationResult result
        = engine::Simulate(*program, from, to, inputs, seed, leftOut);
    if (!result.error.isEmpty()) {
        err(result.error);
        return 2;
    }
    // One write for the whole list: a week may hold a hundred thousand lines.
    QByteArray text;
    for (const QString &line : result.changes)
        text += line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    for (const QString &m : result.messages)
        err(QStringLiteral("Meldung: ") + m);
    return 0;
}

// A time of day to the nearest minute; the last minute of the day does not round over
// into the next one.
QString clockMinutes(const std::optional<QTime> &time)
{
    if (!time)
        return QStringLiteral("--:--");
    const int minutes = std::min((QTime(0, 0).secsTo(*time) + 30) / 60, 24 * 60 - 1);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The sun times of the project's "@SUN" section on the local clock (TZ is honoured), one
// line a day, corrections and limits applied.
int sun(const QStringList &args)
{
    constexpr int kMaxDays = 3660;
    QString path;
    QDate from = QDate::currentDate();
    int days = 1;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--from") || a == QLatin1String("--days")) {
            const QString value = i + 1 < args.size() ? args[++i] : QString();
            if (a == QLatin1String("--from")) {
                from = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
                if (!from.isValid()) {
                    err(QStringLiteral("Ungültiges Datum bei --from: \"%1\" (erwartet JJJJ-MM-TT)")
                            .arg(value));
                    return 1;
                }
            } else {
                bool ok = false;
                days = value.toInt(&ok);
                if (!ok || days < 1 || days > kMaxDays) {
                    err(QStringLiteral("Ungültige Anzahl Tage bei --days: \"%1\" (1 bis %2)")
                            .arg(value)
                            .arg(kMaxDays));
                    return 1;
                }
            }
        } else if (path.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            path = fromHere(a);
        } else {
            return usage();
        }
    }
    if (path.isEmpty())
        return usage();
    CompilerSections sections;
    QString error;
    if (!ReadCompilerSections(path, sections, error)) {
        err(QStringLiteral("Datei %1 kann nicht gelesen werden: %2").arg(path, error));
        return 1;
    }
    if (!sections.hasSun) {
        err(QStringLiteral("Datei %1 enthält keine Sonnendaten (Abschnitt @SUN)").arg(path));
        return 1;
    }
    TSunData data;
    if (!SunDataOfSection(sections.sun, data)) {
        err(QStringLiteral("Datei %1: geografische Länge oder Breite nicht lesbar").arg(path));
        return 1;
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (int d = 0; d < days; ++d) {
        const QDate date = from.addDays(d);
        const SunTimes t = sunTimes(data, date, zone);
        out(QStringLiteral("%1 Sonnenaufgang %2 Sonnenuntergang %3")
                .arg(date.toString(QStringLiteral("yyyy-MM-dd")), clockMinutes(t.sunrise),
                    clockMinutes(t.sunset)));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.first();
    if (cmd == QLatin1String("decode") && args.size() == 2)
        return decode(fromHere(args[1]));
    if (cmd == QLatin1String("check") && args.size() == 2)
        return check(fromHere(args[1]));
    if (cmd == QLatin1String("roundtrip") && args.size() == 3)
        return roundtrip(fromHere(args[1]), fromHere(args[2]));
    if (cmd == QLatin1String("dump") && args.size() == 2)
        return dump(fromHere(args[1]));
    if (cmd == QLatin1String("diff") && args.size() == 3)
        return diff(fromHere(args[1]), fromHere(args[2]));
    if (cmd == QLatin1String("generate"))
        return generate(args.mid(1));
    if (cmd == QLatin1String("hm-devices") && args.size() == 3)
        return HmDevices(args.mid(1));
    if (cmd == QLatin1String("hm-import")) {
        const int r = HmImport(args.mid(1));
        return r == 2 ? usage() : r;
    }
    if (cmd == QLatin1String("hm-listen") && args.size() == 6)
        return HmListen(args.mid(1));
    if (cmd == QLatin1String("compile") && args.size() == 2)
        return compile(fromHere(args[1]));
    if (cmd == QLatin1String("sun"))
        return sun(args.mid(1));
    if (cmd == QLatin1String("simulate"))
        return simulate(args.mid(1));
    if (cmd == QLatin1String("code-definitions") && args.size() == 3)
        return codeDefinitions(fromHere(args[1]), fromHere(args[2]));
    return usage();
}
