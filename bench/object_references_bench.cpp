// Where an object is used, and copying a macro, on generated projects of 1 000 and 10 000
// objects. Run by hand:
//   build/plain/bench/object_references_bench

#include "generator.h"

#include "core/model/kind_tables.h"
#include "core/model/object_copy.h"
#include "core/model/object_references.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

Project &project(int objects)
{
    static ScriptedPrompter prompter;
    static std::map<int, std::unique_ptr<Project>> projects;
    std::unique_ptr<Project> &p = projects[objects];
    if (!p) {
        p = std::make_unique<Project>();
        p->setPrompter(&prompter);
        p->Kinds.build(p->EinstData.HardwareFamilies, &prompter);
        BuildKindLists(*p);
        GenerateProject(*p, objects, 3);
    }
    return *p;
}

// The object used by most lines is the worst case for the list the window fills.
const TPSObj *busiest(const Project &p)
{
    const TPSObj *best = p.ObjList.at(0);
    qsizetype most = -1;
    for (qsizetype i = 0; i < p.ObjList.count() && i < 50; ++i) {
        const qsizetype n = FindReferences(p, p.ObjList.at(i)->ObjNam).size();
        if (n > most) {
            most = n;
            best = p.ObjList.at(i);
        }
    }
    return best;
}

void findReferences(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    const TPSObj *obj = busiest(p);
    qsizetype found = 0;
    for (auto _ : state)
        found = FindReferences(p, obj->ObjNam).size();
    state.counters["lines found"] = double(found);
}

void planCopyOfEveryMacro(benchmark::State &state)
{
    const Project &p = project(int(state.range(0)));
    // The generator names its macros after scenes: every one is copied as a second set.
    CopyRequest request;
    request.variablePart = QStringLiteral("Szene");
    request.replacement = QStringLiteral("Szene2_");
    request.alsoInPrograms = true;
    for (const auto &e : p.ObjList)
        if (e.rec->ObjTyp == QLatin1String("Makro") && e.key.contains(request.variablePart))
            request.sources.append(e.key);
    for (auto _ : state) {
        const CopyPlan plan = PlanCopy(p, request);
        if (!plan.error.isEmpty() || plan.copies.size() != size_t(request.sources.size())) {
            state.SkipWithError(qPrintable(plan.error));
            break;
        }
        benchmark::DoNotOptimize(plan.copies.size());
    }
    state.counters["macros"] = double(request.sources.size());
}

} // namespace

BENCHMARK(findReferences)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(planCopyOfEveryMacro)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
