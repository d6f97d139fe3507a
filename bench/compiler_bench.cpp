// Compiling generated projects of growing size, where every second object has a main
// object (the earlier object beside it), so that per-object look-ups of other records show.
// Run by hand:
//   build/plain/bench/compiler_bench --benchmark_counters_tabular=true

#include "generator.h"

#include "core/files/line_coding.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/language/program_compiler.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct Input
{
    Project project;
    CompilerSections sections;
};

// One generated project per size, made on first use: written as the work file and read
// back as DYCompile reads it, so that the type definitions and sections are the real ones.
const Input &input(int objects)
{
    static std::map<int, std::unique_ptr<Input>> inputs;
    static ScriptedPrompter prompter;
    std::unique_ptr<Input> &in = inputs[objects];
    if (in)
        return *in;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Act_File.$$$"));
    {
        Project generated;
        generated.setPrompter(&prompter);
        // The type definitions of the file come from the kind lists.
        generated.Kinds.build(generated.EinstData.HardwareFamilies, &prompter);
        BuildKindLists(generated);
        GenerateProject(generated, objects, 1);
        for (qsizetype i = 1; i < generated.ObjList.count(); i += 2)
            generated.ObjList.at(i)->MainP = generated.ObjList.at(i - 1);
        if (!WriteProject(generated, path, WriteMode::Direct))
            qFatal("cannot write %s", qPrintable(path));
    }
    in = std::make_unique<Input>();
    in->project.setPrompter(&prompter);
    QStringList lines;
    QString error;
    if (!ReadProject(in->project, path) || !linecoding::readDecodedLines(path, lines, error))
        qFatal("cannot read %s", qPrintable(path));
    in->sections = ScanCompilerSections(lines);
    return *in;
}

void BM_Compile(benchmark::State &state)
{
    const Input &in = input(int(state.range(0)));
    qsizetype lines = 0;
    for (auto _ : state) {
        const CompileOutput out = CompileProject(in.project, in.sections);
        if (!out.errors.isEmpty())
            state.SkipWithError(qPrintable(ListingLine(out.errors.first())));
        lines = out.code.size();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["code_lines"] = double(lines);
}

} // namespace

BENCHMARK(BM_Compile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
