// What a user waits for with one large page, measured on the program's own
// paths: the main window opening a project whose page holds the generated
// components until the page area has painted, then closing it (teardown
// timed); and brimtool's render and the image export of that page, each
// from reading the file to the written picture, the worker freed. The page
// size comes from BRIM_BENCH_COMPONENTS (see BenchPage.h); run one size per
// process, since the window's memory per component is read in the process
// (resident memory with the page shown, less before the open, over the
// number of components).
#include "BenchPage.h"
#include "WindowBenchMain.h"
#include "app/FormMain.h"
#include "assets/icons/UIconManager.h"
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/data/UBrimDataComs.h"
#include "components/web/UBrimWebComs.h"
#include "editor/UBrimPageWorker.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "libs/vxlib/USysUtils.h"
#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UBrimProjectTree.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pbrimlake/export/UExportUtils.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/notices/UNoticesManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "properties/UBrimPropConsts.h"
#include "talvik/TalvikTimeZone.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

using namespace benchpage;

QTemporaryDir *GFolder = nullptr;

// A project of one page holding the generated components; APlatform web
// (1,000 x 5,000) or desktop (with the device shell the render draws);
// ADense puts them all in view (see MakeDense).
QString ProjectFile(TBrimPlatform APlatform, bool ADense = false)
{
    const QString name = APlatform == MtWeb ? (ADense ? QStringLiteral("web-dense.bl") : QStringLiteral("web.bl"))
                                            : QStringLiteral("desktop.bl");
    return BenchProjectFile(GFolder->filePath(name), APlatform,
                            APlatform == MtWeb ? QSize(1000, 5000) : QSize(1000, 800), ADense);
}

double ResidentMB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toDouble() * 4096 / 1e6 : 0;
}

void Skip(benchmark::State &AState, const char *AWhy)
{
    AState.SkipWithError(AWhy);
}

// The window: open the project (page shown and the view painted), then close
// it. The outline's rows are built on the turn after the open; the open ends
// with the first paint of the page area, the rows are in before the close.
// The close draws the recent-project thumbnail of the page (the file is
// unchanged), as quitting with the project open does.
void WindowOpenPaintClose(benchmark::State &state, bool ADense)
{
    const QString file = ProjectFile(MtWeb, ADense);
    auto window = std::make_unique<TFrm_Main>();
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();
    double openSum = 0, closeSum = 0, openCpuSum = 0, closeCpuSum = 0, perComKB = 0;
    bool first = true;
    for (auto _ : state) {
        const double before = ResidentMB();
        QElapsedTimer t;
        t.start();
        const double openCpu = CpuMs();
        if (!window->OpenProjectFromFile(file, false) || !window->PageWorker()) {
            Skip(state, "the project did not open");
            break;
        }
        QWidget *port = qobject_cast<QGraphicsView *>(window->PageWorkView())
                            ? qobject_cast<QGraphicsView *>(window->PageWorkView())->viewport()
                            : window->PageWorkView();
        TPaintCounter paints;
        port->installEventFilter(&paints);
        while (paints.Paints == 0 && t.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double open = t.nsecsElapsed() / 1e6;
        openCpuSum += CpuMs() - openCpu;
        port->removeEventFilter(&paints);
        // Whatever the open left queued (the outline's rows) runs before the close.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (first) {
            perComKB = (ResidentMB() - before) * 1e3 / Total();
            first = false;
        }
        t.restart();
        const double closeCpu = CpuMs();
        window->CloseProject(false);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double close = t.nsecsElapsed() / 1e6;
        closeCpuSum += CpuMs() - closeCpu;
        state.SetIterationTime((open + close) / 1e3);
        openSum += open;
        closeSum += close;
    }
    window.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["components"] = Total();
    state.counters["open_paint_ms"] = benchmark::Counter(openSum, benchmark::Counter::kAvgIterations);
    state.counters["close_ms"] = benchmark::Counter(closeSum, benchmark::Counter::kAvgIterations);
    state.counters["open_cpu_ms"] = benchmark::Counter(openCpuSum, benchmark::Counter::kAvgIterations);
    state.counters["close_cpu_ms"] = benchmark::Counter(closeCpuSum, benchmark::Counter::kAvgIterations);
    state.counters["kB_per_com"] = perComKB;
}

void BM_WindowOpenPaintClose(benchmark::State &state) { WindowOpenPaintClose(state, false); }
void BM_WindowOpenPaintCloseDense(benchmark::State &state) { WindowOpenPaintClose(state, true); }

// brimtool render: the file read and opened, the page shown in a worker,
// drawn with its shell on its background and written as PNG, the worker freed.
void ToolRender(benchmark::State &state, TBrimPlatform APlatform)
{
    const QString file = ProjectFile(APlatform);
    const QString out = GFolder->filePath(QStringLiteral("render.png"));
    for (auto _ : state) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            Skip(state, "no project");
            break;
        }
        TBrimDocument doc;
        QBuffer buffer;
        buffer.setData(f.readAll());
        buffer.open(QIODevice::ReadOnly);
        doc.Open(buffer, omRead, QStringLiteral("Bench"));
        auto *page = static_cast<TBrimPage *>(doc.MainModule()->NodeItems().constFirst());
        QImage image;
        {
            TBrimPageRenderHost host;
            auto *worker = new TBrimPageWorker(&host, host.Size(), doc.ProjectParam()->Params);
            if (!worker->LoadPage(page, false, false)) {
                Skip(state, "the page did not load");
                break;
            }
            const TExportOptions options = TExportOptions::PagePicture(1);
            image = TExportBitmapUtil::SnapBitmapWithImg(worker, options);
        }
        QSaveFile saved(out);
        if (image.isNull() || !saved.open(QIODevice::WriteOnly) || !image.save(&saved, "PNG") || !saved.commit())
            Skip(state, "no picture");
    }
    state.counters["components"] = Total();
}

void BM_ToolRenderWeb(benchmark::State &state) { ToolRender(state, MtWeb); }
void BM_ToolRenderDesktop(benchmark::State &state) { ToolRender(state, MtDesktop); }

// The image export of the page, as the program's "Export to images" runs it
// for a project of one page: the page shown in the worker, pictured through
// a new page image cache and copied out; the project opened and the worker
// freed within the time.
void BM_ImageExportOnePage(benchmark::State &state)
{
    const QString file = ProjectFile(MtWeb);
    for (auto _ : state) {
        auto project = std::make_unique<TProjectManager>();
        project->SetIsUseBackup(false);
        if (!project->OpenProject(nullptr, nullptr, file, false) || !project->Document()) {
            Skip(state, "the project did not open");
            break;
        }
        auto host = std::make_unique<TBrimPageRenderHost>();
        auto *worker = new TBrimPageWorker(host.get(), host->Size(), project->Document()->ProjectParam()->Params);
        QTemporaryDir cacheDir;
        bool failed = false;
        {
            TBrimCacheManager cache(cacheDir.path(), false);
            cache.SetCacheAdapter(std::make_shared<TBrimCacheAdapter>(worker, project.get()));
            TExportPictureSetting s;
            s.FilePath = cacheDir.filePath(QStringLiteral("export"));
            s.Scale = 1;
            s.IncludOutComs = true;
            s.IncludeCommentComs = true;
            s.IncludeOutCommentComs = true;
            s.IShowHidePage = true;
            TExportPicture e(worker, {project->Document()->MainModule()});
            e.SetSetting(s);
            e.SetCacheManager(&cache);
            e.ConfirmOverwrite = [] { return true; };
            e.FailProc = [&failed](const QString &) { failed = true; };
            e.Start();
            failed = failed || e.WrittenFiles().size() != 1;
            cache.SetCacheAdapter(nullptr);
        }
        host.reset();
        project.reset();
        if (failed)
            Skip(state, "the export failed");
    }
    state.counters["components"] = Total();
}

} // namespace

BENCHMARK(BM_WindowOpenPaintClose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowOpenPaintCloseDense)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolRenderWeb)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ToolRenderDesktop)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImageExportOnePage)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv, GFolder);
}
