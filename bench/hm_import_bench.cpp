// Importing the device list of a BidCoS service with many devices: fetched from the simulated
// service through the communication library, parsed, and every module, channel, object and
// device created and filled from the device definitions. Run by hand:
//   build/test-plain/bench/hm_import_bench --benchmark_counters_tabular=true

#include "bidcos_peer.h"

#include "core/files/definition_files.h"
#include "core/hardware/com_library.h"
#include "core/hardware/hm_import.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

const QString kProgramDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);

// The simulated service and the catalogue are set up once per benchmark run. If the service fails
// to start, the benchmark is skipped.
void BM_ImportDeviceList(benchmark::State &state)
{
    const int devices = int(state.range(0));
    BidcosPeer peer;
    if (!peer.start(
            QStringLiteral("many"), { QStringLiteral("--count"), QString::number(devices) })) {
        state.SkipWithError("the simulated BidCoS service did not start");
        return;
    }
    ScriptedPrompter prompter;
    ModuleCatalogue catalogue;
    ReadCatalogueFiles(catalogue, kProgramDir, QStringLiteral("FHZ;HM;"), prompter);
    ComLibrary com;
    qsizetype channels = 0;
    for (auto _ : state) {
        // Building the empty project is untimed, so each iteration measures only ImportDeviceList:
        // fetching, parsing and creating the records.
        state.PauseTiming();
        auto project = std::make_unique<Project>();
        project->setPrompter(&prompter);
        project->EinstData.ProgramDir = kProgramDir;
        project->Kinds.build(project->EinstData.HardwareFamilies, &prompter);
        BuildKindLists(*project);
        state.ResumeTiming();

        const HmImportResult r = ImportDeviceList(*project, catalogue, com,
            QStringLiteral("127.0.0.1"), peer.port(), HmImportOptions(), prompter);

        state.PauseTiming();
        // Stops with an error unless the list was read and both the device count and the module
        // count equal the requested number.
        if (!r.listRead || r.devices.size() != devices || project->ModulList.count() != devices) {
            state.SkipWithError("the import did not create every module");
            break;
        }
        // DevList holds one entry per channel, so this is the number of channels created.
        channels = project->DevList.count();
        // Destroying the filled project is also kept out of the timing.
        project.reset();
        state.ResumeTiming();
    }
    state.counters["devices"] = devices;
    state.counters["channels"] = double(channels);
}
// Real time, because time spent waiting on the service process does not show up as CPU time of
// this process.
BENCHMARK(BM_ImportDeviceList)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program with status 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
