// The page image cache with the generated page of 2,000 components shown in a
// page worker: a hit (the index entry matches; the picture kept from its
// first read, or in a new session read from the cache folder: the PNG
// decoded the first time, then the pixels kept beside it)
// against the miss that snapshots the same page
// (painted, encoded and written, index entry and page file recorded).
#include "BenchWorkerPage.h"
#include "components/core/UBrimComModels.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace benchpage;

// The page is not part of a project; the adapter is told where it is.
class TBenchCacheAdapter : public TBrimCacheAdapter
{
public:
    TBenchCacheAdapter(TBrimPageWorker *AWorker, TBrimPage *APage) : TBrimCacheAdapter(AWorker, nullptr), FPage(APage) {}
    TBrimPage *GetPage(const QString &APageID) override { return APageID == FPage->ID() ? FPage : nullptr; }

private:
    TBrimPage *FPage;
};

struct TBenchCache
{
    std::unique_ptr<TBenchPage> Page = LoadBenchPage(true);
    QTemporaryDir Folder;
    std::shared_ptr<TBenchCacheAdapter> Adapter;
    std::unique_ptr<TBrimCacheManager> Cache;

    TBenchCache()
    {
        Page->Page->SetRandomCode(QStringLiteral("BenchCode1"));
        Adapter = std::make_shared<TBenchCacheAdapter>(Page->Worker, Page->Page.get());
        Cache = std::make_unique<TBrimCacheManager>(Folder.path(), false);
        Cache->SetCacheAdapter(Adapter);
    }
    TBrimPageCacheQueryParameter Query() const
    {
        TBrimPageCacheQueryParameter q(Page->Page.get());
        q.FOnlyContent = true;
        q.FScale = 0.5f;
        return q;
    }
    // The picture of the query; empty when none came.
    QSize Find()
    {
        TBrimPageCacheQueryParameter q = Query();
        std::unique_ptr<TBrimPageCache> found = Cache->FindPageCache(&q, true);
        return found ? found->Bitmap().size() : QSize();
    }
};

void BM_PageCacheMiss2000(benchmark::State &state)
{
    TBenchCache b;
    for (auto _ : state) {
        b.Cache->Clear();
        if (b.Find().isEmpty())
            state.SkipWithError("no picture");
    }
    state.counters["snapshots"] = b.Adapter->SnapCount();
}

void BM_PageCacheHit2000(benchmark::State &state)
{
    TBenchCache b;
    b.Find();
    const int made = b.Adapter->SnapCount();
    for (auto _ : state)
        if (b.Find().isEmpty())
            state.SkipWithError("no picture");
    if (b.Adapter->SnapCount() != made)
        state.SkipWithError("a hit made a snapshot");
}

// Hits in sessions that did not make the picture. AForgetPixels removes the
// pixels kept beside the PNG before each, so every hit decodes the PNG and
// keeps them again; otherwise the kept pixels are read.
void PageCacheHitsInLaterSessions(benchmark::State &state, bool AForgetPixels)
{
    TBenchCache b;
    b.Find();
    if (!b.Cache->Save())
        state.SkipWithError("index not written");
    const int made = b.Adapter->SnapCount();
    const QString pixels = b.Folder.path() + u'/' + b.Page->Page->ID() + QStringLiteral(".pix");
    for (auto _ : state) {
        state.PauseTiming();
        if (AForgetPixels)
            QFile::remove(pixels);
        b.Cache = std::make_unique<TBrimCacheManager>(b.Folder.path(), false);
        b.Cache->SetCacheAdapter(b.Adapter);
        state.ResumeTiming();
        if (b.Find().isEmpty())
            state.SkipWithError("no picture");
    }
    if (b.Adapter->SnapCount() != made)
        state.SkipWithError("a hit made a snapshot");
    if (!QFileInfo::exists(pixels))
        state.SkipWithError("no pixels kept");
}

// The first hit in a session that did not make the picture: the PNG is
// read and decoded, and its pixels are kept beside it for later sessions.
void BM_PageCacheFirstHitNewSession2000(benchmark::State &state)
{
    PageCacheHitsInLaterSessions(state, true);
}

// A hit in a later session: the pixels kept beside the PNG are read (in one
// session a picture read once is kept decoded).
void BM_PageCacheHitNewSession2000(benchmark::State &state)
{
    PageCacheHitsInLaterSessions(state, false);
}

} // namespace

BENCHMARK(BM_PageCacheMiss2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCacheHit2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCacheFirstHitNewSession2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageCacheHitNewSession2000)->Unit(benchmark::kMillisecond);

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
    {
        // Caches filled on first use (model skins, fonts) land before timing.
        TBenchCache warm;
        warm.Find();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
