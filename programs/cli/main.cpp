// domovia-cli: the workstation's file operations for scripts, benchmarks and tests.

#include "generator.h"

#include "model/project.h"
#include "persistence/line_coding.h"
#include "persistence/project_reader.h"
#include "persistence/project_writer.h"
#include "model/prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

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
                       "       domovia-cli generate --objects N [--seed S] AUS"));
    return 2;
}

// The tool ends right after its one job; freeing a project of 100 000 objects record by
// record would only cost time, so the project stays reachable until the process ends.
Project &freshProject()
{
    static Project *const project = new Project;
    return *project;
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
            target = args[i];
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString cmd = args.first();
    if (cmd == QLatin1String("decode") && args.size() == 2)
        return decode(args[1]);
    if (cmd == QLatin1String("check") && args.size() == 2)
        return check(args[1]);
    if (cmd == QLatin1String("roundtrip") && args.size() == 3)
        return roundtrip(args[1], args[2]);
    if (cmd == QLatin1String("generate"))
        return generate(args.mid(1));
    return usage();
}
