// Opening the flowchart of a generated 300-page phone project (ten buttons
// a page, each linking to another page) until its first paint, with every
// thumbnail already in the flowchart cache and with an empty cache, against
// drawing the same 300 cached thumbnails alone (read, decoded and drawn at
// the flowchart's scale), all in one run.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimRootGroup.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "flowchart/UBrimQuickPreviewWorkerLayer.h"
#include "flowchart/UPageFlowChartContent.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentCompatibile.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManagerFactory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds one project in memory and keeps it, with a folder of thumbnails, in a single object that
// the three benchmarks share through FlowBench(). main fills that folder before they run, because
// the cached opening and the plain drawing both read from it. The drawing benchmark queries the
// image cache itself and needs no view.
constexpr int kFlowBenchPages = 300;

// Adds the pages in a first pass and their controls in a second, since a link takes the ID of a
// page that may come later in the list.
std::unique_ptr<TBrimDocument> FlowBenchDocument()
{
    auto doc = std::make_unique<TBrimDocument>();
    doc->ProjectParam()->Params.BrimPlatform = MtMobile;
    doc->ProjectParam()->Params.FDefaultPageSize = QSize(375, 667);
    QList<TBrimPage *> pages;
    for (int i = 0; i < kFlowBenchPages; ++i) {
        TBrimPage *page = doc->AddPage(doc->MainModule(), QStringLiteral("Page %1").arg(i + 1));
        page->PageDocument()->SetPageSize(QSize(375, 667));
        pages.append(page);
    }
    for (int i = 0; i < kFlowBenchPages; ++i) {
        // Declared before the root, so that the root, which is given a pointer to this layer, is
        // destroyed first.
        TBrimQuickPreviewWorkerLayer layer;
        std::unique_ptr<TBrimRootGroup> root(
            TBrimRootGroup::CreateRoot(nullptr, static_cast<IPageWorkerLayer *>(&layer)));
        root->SetSize(375, 667);
        for (int k = 0; k < 10; ++k) {
            TBrimComponent *com = BrimFactory->CreateComponent(QStringLiteral("Button"), root.get(), &layer, -1);
            // Two columns and five rows: k = 9 lands at (200, 500) and ends at (350, 540), inside
            // the page.
            com->SetPosition(QPointF(20 + (k % 2) * 180, 20 + (k / 2) * 120));
            com->SetSize(150, 40);
            const QRectF area(0, 0, 150, 40);
            // Only the first three buttons link. Page index 0 links to indices 1, 14 and 27; index
            // 299 wraps, as 299 * 7 + 1 = 2094 gives 294. No page links to itself, because 6i +
            // 13k + 1 is never a multiple of 300 for k below 3.
            if (k < 3)
                com->AddLink(pages.at((i * 7 + k * 13 + 1) % kFlowBenchPages)->ID(), &area);
        }
        root->SaveControls(pages[i]->PageDocument()->ControlsData());
    }
    return doc;
}

struct TFlowBench
{
    std::unique_ptr<TBrimDocument> Doc = FlowBenchDocument();
    QTemporaryDir Cache;

    // Opens the flowchart and waits for its first complete paint.
    QImage Open(const QString &AFolder)
    {
        TPageFlowScrollView view(nullptr, AFolder);
        view.resize(1600, 1000);
        view.show();
        view.Content()->Params()->LoadFrom(TFlowChartData());
        view.Content()->LoadPages(Doc.get(), Doc->GetAllPages());
        // Loading and routing advance while events are processed, so the loop pumps them until the
        // pages are loaded and at least one routing run has taken place.
        while (!(view.Content()->RoutingRuns() > 0 && view.Content()->IsPagesLoadDone()))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return view.grab().toImage();
    }
    // Every thumbnail into the cache.
    void Fill()
    {
        TPageFlowScrollView view(nullptr, Cache.path());
        view.resize(1600, 1000);
        view.Content()->Params()->LoadFrom(TFlowChartData());
        view.Content()->LoadPages(Doc.get(), Doc->GetAllPages());
        bool done = false;
        // The range covers the full content height, read once loading is done, so that pages far
        // below the 1,000 pixel view are included. The inner callback sets done, which the loop
        // below waits for.
        view.Content()->WaitLoadingDone([&] {
            view.Content()->LoadDataByBaseLine(0, view.Content()->height(), [&] { done = true; });
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TFlowBench &FlowBench()
{
    // Built at the first call, which creates buttons through BrimFactory, so that call must come
    // after the registrations in main.
    static TFlowBench b;
    return b;
}

void BM_FlowChartOpenCached300(benchmark::State &state)
{
    TFlowBench &b = FlowBench();
    for (auto _ : state)
        if (b.Open(b.Cache.path()).isNull())
            state.SkipWithError("no paint");
}

void BM_FlowChartOpenUncached300(benchmark::State &state)
{
    TFlowBench &b = FlowBench();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir empty;
        state.ResumeTiming();
        if (b.Open(empty.path()).isNull())
            state.SkipWithError("no paint");
    }
}

void BM_DrawCachedThumbnails300(benchmark::State &state)
{
    TFlowBench &b = FlowBench();
    TFlowChartImageCache cache(b.Cache.path());
    cache.Load();
    const QList<TBrimPage *> pages = b.Doc->GetAllPages();
    for (auto _ : state) {
        QImage canvas(1600, 1000, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        int drawn = 0;
        for (TBrimPage *page : pages) {
            const QImage thumb = cache.QueryBitmap(page);
            if (thumb.isNull())
                continue;
            // Fifty cells of 75 x 133, about a fifth of the page size. The row wraps, so thumbnail
            // 50 is drawn over thumbnail 0 and all 300 stay on the canvas.
            p.drawImage(QRectF((drawn % 10) * 150, (drawn / 10 % 5) * 200, 75, 133), thumb);
            ++drawn;
        }
        // Missing thumbnails are passed over above, and fewer drawings would make this baseline
        // look faster than it is.
        if (drawn != kFlowBenchPages)
            state.SkipWithError("thumbnails missing from the cache");
    }
}

} // namespace

BENCHMARK(BM_DrawCachedThumbnails300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowChartOpenCached300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowChartOpenUncached300)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    InstallDocumentUpgrade();
    RegisterBasicComponents();
    RegisterWebComponents();
    RegisterDataComponents();
    FlowBench().Fill();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
