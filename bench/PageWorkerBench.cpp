// The page editor canvas with a page of 2,000 components: loading the page
// into the worker and painting it the first time, and repainting the view
// while one component moves. Baselines measured in the same run: the load
// without painting, and painting or repainting the empty page.
#include "BenchWorkerPage.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace benchpage;

// The visible part of the page painted once, as a view's first paint does.
void PaintView(TBrimPageRenderHost &AHost, QImage &ATarget)
{
    QPainter p(&ATarget);
    AHost.RenderScene()->render(&p, QRectF(ATarget.rect()), QRectF(0, 0, ATarget.width(), ATarget.height()));
}

// Baseline: the page loaded into the worker, not painted.
void LoadAndMaybePaint(benchmark::State &state, bool APaint)
{
    QImage view(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TBrimPage> page = MakePage(true);
        auto host = std::make_unique<TBrimPageRenderHost>();
        auto *worker = new TBrimPageWorker(host.get(), host->Size(), WebParams());
        state.ResumeTiming();
        if (!worker->LoadPage(page.get(), false, false) || worker->RootGroup()->GetTotalComsCount() != Total())
            state.SkipWithError("load failed");
        if (APaint) {
            worker->SetVisible(true);
            PaintView(*host, view);
        }
        state.PauseTiming();
        host.reset();
        page.reset();
        state.ResumeTiming();
    }
}

void BM_WorkerLoad2000(benchmark::State &state)
{
    LoadAndMaybePaint(state, false);
}

void BM_WorkerLoadAndFirstPaint2000(benchmark::State &state)
{
    LoadAndMaybePaint(state, true);
}

// The page loaded and painted once; run alone with BRIM_BENCH_FRESH set, it
// is the first open of the page in a fresh process (time, and the peak
// memory /usr/bin/time reports).
void BM_FreshLoadAndFirstPaint(benchmark::State &state)
{
    LoadAndMaybePaint(state, true);
}

// Baseline: the empty page painted the same way.
void BM_FirstPaintEmptyPage(benchmark::State &state)
{
    QImage view(1200, 800, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<TBenchPage> b = LoadBenchPage(false);
    TBrimPageRenderHost &host = *b->Host;
    TBrimPageWorker *worker = b->Worker;
    worker->SetVisible(true);
    for (auto _ : state)
        PaintView(host, view);
}

void BM_WorkerFirstPaint2000(benchmark::State &state)
{
    QImage view(1200, 800, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<TBenchPage> b = LoadBenchPage(true);
    TBrimPageRenderHost &host = *b->Host;
    TBrimPageWorker *worker = b->Worker;
    worker->SetVisible(true);
    for (auto _ : state)
        PaintView(host, view);
}

// Counts the paints a widget receives.
class TPaintCounter : public QObject
{
public:
    int Count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

// One component moves by a pixel per step; the view repaints what changed,
// as it does while the user drags.
void RepaintWhileMoving(benchmark::State &state, bool AFilled)
{
    std::unique_ptr<TBenchPage> b = LoadBenchPage(AFilled);
    TBrimPageRenderHost &host = *b->Host;
    TBrimPageWorker *worker = b->Worker;
    worker->SetVisible(true);
    TBrimGroup *root = worker->RootGroup();
    // A top-level component inside the visible part of the page.
    TBrimComponent *moving = root->Items().size() > GroupCount() + 5 ? root->Items()[GroupCount() + 5] : nullptr;
    // On a large page that one lies below the view: bring it into sight.
    if (moving)
        moving->SetY(480);
    QGraphicsView view(host.RenderScene());
    view.resize(1200, 800);
    view.setSceneRect(0, 0, 1200, 800);
    TPaintCounter paints;
    view.viewport()->installEventFilter(&paints);
    view.show();
    QApplication::processEvents();
    paints.Count = 0;
    float x = 0;
    for (auto _ : state) {
        x = x > 300 ? 0 : x + 1;
        if (moving)
            moving->SetX(x);
        else
            worker->Content()->Repaint();
        // The scene reports the changed area; the view paints only that.
        QApplication::processEvents();
    }
    if (paints.Count < state.iterations())
        state.SkipWithError("the view did not repaint every step");
    state.counters["paints"] = paints.Count;
}

void BM_RepaintWhileMoving2000(benchmark::State &state)
{
    RepaintWhileMoving(state, true);
}

void BM_RepaintEmptyPage(benchmark::State &state)
{
    RepaintWhileMoving(state, false);
}

} // namespace

BENCHMARK(BM_WorkerLoad2000)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_WorkerLoadAndFirstPaint2000)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_FreshLoadAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstPaintEmptyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerFirstPaint2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintEmptyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWhileMoving2000)->Unit(benchmark::kMillisecond);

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
    // The page's shapes and labels are built as the program builds them (left
    // out, they would stand as kept elements of an unknown type).
    RegisterBasicComponents();
    // BRIM_BENCH_TREE: a shown page's elements stay a tree, as they did.
    if (qEnvironmentVariableIsSet("BRIM_BENCH_TREE"))
        TBrimControlsParking::SetEnabled(false);
    if (!qEnvironmentVariableIsSet("BRIM_BENCH_FRESH")) {
        // One load first, so that caches filled on first use (model skins,
        // fonts) do not land on whichever benchmark runs first.
        LoadBenchPage(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
