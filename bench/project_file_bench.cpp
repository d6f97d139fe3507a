// Load and save of generated projects of growing size. Run by hand:
//   build/test-plain/bench/project_file_bench --benchmark_counters_tabular=true

#include "generator.h"

#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// One temporary directory holds every file of the run; it is removed when the static is destroyed
// at exit.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// One generated file per size, made on first use.
QString projectFile(int objects)
{
    // Caches paths per size, so each size is generated and written only once per run.
    static std::map<int, QString> files;
    auto it = files.find(objects);
    if (it != files.end())
        return it->second;
    ScriptedPrompter prompter;
    Project project;
    project.setPrompter(&prompter);
    // The project is generated straight away, without kind tables or kind lists.
    GenerateProject(project, objects, 1);
    const QString path = workDir().filePath(QStringLiteral("bench_%1.SPG").arg(objects));
    if (!WriteProject(project, path, WriteMode::Direct))
        qFatal("cannot write %s", qPrintable(path));
    files[objects] = path;
    return path;
}

void BM_Load(benchmark::State &state)
{
    const QString path = projectFile(int(state.range(0)));
    // The file size is measured once and used for the throughput figure.
    const qint64 bytes = QFileInfo(path).size();
    for (auto _ : state) {
        ScriptedPrompter prompter;
        Project project;
        project.setPrompter(&prompter);
        // Each iteration builds a fresh project and prompter, so their construction and
        // destruction are timed. A load counts as failed if the prompter collected any message.
        if (!ReadProject(project, path) || !prompter.texts().isEmpty())
            state.SkipWithError("load reported a message");
        benchmark::DoNotOptimize(project.ObjList.count());
    }
    // Bytes per iteration times iterations gives load throughput; file_MB uses 10^6 bytes per MB.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

// Reads the file once, untimed, then writes the same project over saved.SPG on each iteration. All
// sizes share that one target file.
void BM_Save(benchmark::State &state)
{
    const QString path = projectFile(int(state.range(0)));
    ScriptedPrompter prompter;
    Project project;
    project.setPrompter(&prompter);
    ReadProject(project, path);
    const QString target = workDir().filePath(QStringLiteral("saved.SPG"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!WriteProject(project, target, WriteMode::Direct))
            state.SkipWithError("save failed");
        // The size comes from the latest write and feeds the throughput figure.
        bytes = QFileInfo(target).size();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

} // namespace

BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
