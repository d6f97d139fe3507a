// The central editor on generated projects of 1 000 and 10 000 objects: opening the window
// (object list filled and sorted, views and groups), typing a filter, and reloading the
// project under an open window, and the object definition on the longest program. Runs offscreen.
// Run by hand:
//   QT_QPA_PLATFORM=offscreen build/plain/bench/central_editor_bench

#include "generator.h"

#include "core/model/kind_tables.h"
#include "core/model/object_list_model.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "ui/editor/central_editor_window.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/obj_def_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One ScriptedPrompter for the whole run, built on first call; every ProjectDocument and every
// window here reports to it, so messages from all benchmarks collect in the same object.
ScriptedPrompter &prompter()
{
    static ScriptedPrompter p;
    return p;
}

// One ProjectDocument per object count, generated on the first request and kept until exit. Each
// benchmark calls this before its timed loop, so generating a project of 10 000 objects is not
// counted in openEditor, typeFilter or openObjectDefinition.
ProjectDocument &document(int objects)
{
    // operator[] adds an empty pointer for a count not seen yet, and the check below fills it; a
    // later call with the same count gets the same document back.
    static std::map<int, std::unique_ptr<ProjectDocument>> docs;
    std::unique_ptr<ProjectDocument> &doc = docs[objects];
    if (!doc) {
        doc = std::make_unique<ProjectDocument>();
        doc->setPrompter(&prompter());
        // The same three steps in the same order as reloadUnderOpenWindow repeats: kind tables,
        // then kind lists, then the generated objects.
        doc->resetProject([objects](Project &p) {
            p.Kinds.build(p.EinstData.HardwareFamilies, &prompter());
            BuildKindLists(p);
            GenerateProject(p, objects, 3);
        });
    }
    return *doc;
}

// Each iteration builds, shows and destroys a whole window, so filling and sorting the object list
// and tearing the window down are all timed.
void openEditor(benchmark::State &state)
{
    ProjectDocument &doc = document(int(state.range(0)));
    for (auto _ : state) {
        TEinstellF window(doc, prompter(), {});
        window.show();
        // Runs the work queued by show() inside the timed region, before the row count is read.
        QCoreApplication::processEvents();
        // Needs a QListView child named objectList with a model set. Reading its row count through
        // DoNotOptimize keeps the filled list from being optimised away.
        benchmark::DoNotOptimize(
            window.findChild<QListView *>(QStringLiteral("objectList"))->model()->rowCount());
    }
}

// The window is built once, outside the timing. Each iteration makes four text changes (three
// growing prefixes, then clear), so the filter runs four times, ending on the full list again.
void typeFilter(benchmark::State &state)
{
    ProjectDocument &doc = document(int(state.range(0)));
    TEinstellF window(doc, prompter(), {});
    window.show();
    auto *filter = window.findChild<QLineEdit *>(QStringLiteral("objectFilter"));
    for (auto _ : state) {
        filter->setText(QStringLiteral("l"));
        filter->setText(QStringLiteral("li"));
        filter->setText(QStringLiteral("lic"));
        filter->clear();
        // Drains whatever the four changes queued, so deferred filtering or repainting is measured
        // as well.
        QCoreApplication::processEvents();
    }
}

// Generation sits inside the loop on purpose: the time covers rebuilding the project plus the open
// window's reaction to the reset. Afterwards the cached document holds the last regenerated
// project.
void reloadUnderOpenWindow(benchmark::State &state)
{
    ProjectDocument &doc = document(int(state.range(0)));
    TEinstellF window(doc, prompter(), {});
    window.show();
    const int objects = int(state.range(0));
    for (auto _ : state) {
        doc.resetProject([objects](Project &p) {
            p.Kinds.build(p.EinstData.HardwareFamilies, &prompter());
            BuildKindLists(p);
            GenerateProject(p, objects, 3);
        });
        QCoreApplication::processEvents();
    }
}

// The object definition on the object with the longest program.
void openObjectDefinition(benchmark::State &state)
{
    // The largest program is found once, untimed. Because the comparison is a strict >, the first
    // of several equally long programs wins.
    ProjectDocument &doc = document(int(state.range(0)));
    const TPSObj *largest = nullptr;
    for (const auto &e : doc.project().ObjList)
        if (!largest || e.rec->AnwList.size() > largest->AnwList.size())
            largest = e.rec.get();
    const EditorContext ctx { doc.project(), prompter(), nullptr };
    for (auto _ : state) {
        // Builds, prepares and shows a fresh dialog on each iteration; it is destroyed at the end
        // of the iteration, so teardown is timed too.
        TObjDefF def(ctx);
        def.prepare(*largest);
        def.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(def.programLines().size());
    }
    // Reports how many program lines the chosen object has, so timings at different sizes can be
    // compared per line.
    state.counters["lines"] = double(largest->AnwList.size());
}

BENCHMARK(openEditor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(typeFilter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Only at 10 000 objects, because every iteration regenerates the whole project.
BENCHMARK(reloadUnderOpenWindow)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(openObjectDefinition)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the variable must be set before
    // it. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Removes the benchmark library's own flags from argc/argv before they are used.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
