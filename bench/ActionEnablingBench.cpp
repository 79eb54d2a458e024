// The main window's idle update of its actions on a page of 2,000 components:
// taking the snapshot of the editor's state and evaluating every rule, with
// nothing, one component or all top-level components selected. Baseline in
// the same run: one keyboard move of the selection (the work of one drag
// step). While a mouse button is held the window does not run the update at
// all; it runs once at the release.
#include "BenchWorkerPage.h"
#include "app/FormMainActionEnabling.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace benchpage;

void RunUpdate(benchmark::State &state, int ASelect)
{
    std::unique_ptr<TBenchPage> b = LoadBenchPage();
    TBrimGroup *root = b->Worker->ActiveGroup();
    if (ASelect == 1)
        root->SelOneItem(root->Items().last());
    else if (ASelect > 1)
        root->SelAll();
    for (auto _ : state) {
        const TActionEnableState s = CollectActionEnableState(b->Worker, nullptr, false, true);
        benchmark::DoNotOptimize(EvaluateActionRules(s));
    }
    state.counters["selected"] = root->SelItems().size();
}

void BM_ActionUpdateNothingSelected(benchmark::State &state) { RunUpdate(state, 0); }
void BM_ActionUpdateOneSelected(benchmark::State &state) { RunUpdate(state, 1); }
void BM_ActionUpdateAllSelected(benchmark::State &state) { RunUpdate(state, 2); }

// Baseline: one step of moving the selected component.
void BM_MoveOneComponentOneStep(benchmark::State &state)
{
    std::unique_ptr<TBenchPage> b = LoadBenchPage();
    TBrimGroup *root = b->Worker->ActiveGroup();
    root->SelOneItem(root->Items().last());
    bool right = true;
    for (auto _ : state) {
        b->Worker->MoveCom(right ? DtRight : DtLeft, false);
        right = !right;
    }
}

} // namespace

BENCHMARK(BM_ActionUpdateNothingSelected)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActionUpdateOneSelected)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActionUpdateAllSelected)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveOneComponentOneStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LanguageManager->LoadDefaultLanguage();
    ComModelManager().Init(BcWireframe);
    if (!ComModelManager().Load())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
