// The image export of a generated project of 100 pages (each picture made
// anew: the page shown in the worker, drawn, written to the cache and copied
// out), next to what brimtool render does for each of the same pages in the
// same run (show the page, draw it, write the PNG).
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "editor/UBrimPageWorker.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pbrimlake/export/UExportUtils.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "libs/vxlib/USysUtils.h"

#include <QApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>

namespace {

// Sets up one project, worker and output folder in TExportBenchProject and lets both benchmarks
// drive that same worker over the same 100 pages. The export benchmark passes the main module to
// the exporter and checks how many files come out, while the other loops over the stored page list
// itself. Both report pages as items, so their rates can be compared directly.
constexpr int ExportBenchPages = 100;
constexpr int ExportBenchControls = 50;

// Lays the controls out ten to a row in 96 x 48 cells, which leaves 8 pixels between them. Index
// 49 sits at (864, 192) and ends at (952, 232), within the 1024 x 800 page, and 49 % 3 = 1 makes
// it a Button. The page number in the ID keeps IDs distinct across pages.
void ExportBenchControl(pugi::xml_node AControls, int APage, int AIndex)
{
    pugi::xml_node c = AControls.append_child("control");
    const QByteArray id = QStringLiteral("C%1-%2").arg(APage).arg(AIndex).toUtf8();
    c.append_attribute("controlID") = id.constData();
    c.append_attribute("controlTypeID") = AIndex % 3 == 0 ? "Label" : (AIndex % 3 == 1 ? "Button" : "Shape");
    c.append_attribute("x") = (AIndex % 10) * 96;
    c.append_attribute("y") = (AIndex / 10) * 48;
    c.append_attribute("w") = 88;
    c.append_attribute("h") = 40;
    c.append_attribute("zOrder") = AIndex;
    c.append_child("text").text() = QStringLiteral("Item %1 of page %2").arg(AIndex).arg(APage).toUtf8().constData();
}

// Members are destroyed in reverse order: the host goes before the project and takes its worker
// with it, so the worker is gone while the pages it shows still exist.
struct TExportBenchProject
{
    std::unique_ptr<TProjectManager> Project = std::make_unique<TProjectManager>();
    std::unique_ptr<TBrimPageRenderHost> Host = std::make_unique<TBrimPageRenderHost>();
    TBrimPageWorker *Worker = nullptr;
    QList<TBrimPage *> Pages;
    QTemporaryDir Folder;

    TExportBenchProject()
    {
        Project->SetIsUseBackup(false);
        TBrimProjectParams params;
        params.BrimPlatform = MtWeb;
        params.FDefaultPageSize = QSize(1024, 800);
        Project->CreateNew(nullptr, nullptr, params);
        TBrimDocument *doc = Project->Document();
        doc->MainModule()->SetTitle(QStringLiteral("Bench"));
        TBrimAbstractNode *folder = doc->MainModule();
        for (int p = 0; p < ExportBenchPages; ++p) {
            // A new section starts at every tenth page, so page 10 opens Section 1. Page 0 is the
            // one CreateNew made and stays directly in the main module, leaving Section 0 with
            // pages 1 to 9. The cast below needs that page to be still the module's first child
            // after the section was added.
            if (p % 10 == 0)
                folder = doc->AddModule(doc->MainModule(), QStringLiteral("Section %1").arg(p / 10));
            TBrimPage *page = p == 0 ? static_cast<TBrimPage *>(doc->MainModule()->NodeItems().constFirst())
                                     : doc->AddPage(folder, QStringLiteral("Page %1").arg(p));
            pugi::xml_node controls = page->PageDocument()->ControlsData();
            // Removes whatever the page already holds, so that it ends up with exactly 50
            // controls.
            ClearXmlNode(controls);
            for (int i = 0; i < ExportBenchControls; ++i)
                ExportBenchControl(controls, p, i);
            Pages << page;
        }
        Worker = new TBrimPageWorker(Host.get(), Host->Size(), params);
        Worker->LoadPage(Pages.constFirst(), false, false);
    }
};

// Made in main, before timing, and freed before the application.
TExportBenchProject *GExportBenchProject = nullptr;

TExportBenchProject &ExportBenchProject() { return *GExportBenchProject; }

void BM_ImageExport100Pages(benchmark::State &state)
{
    TExportBenchProject &b = ExportBenchProject();
    TBrimDocument *doc = b.Project->Document();
    int written = 0;
    for (auto _ : state) {
        // Every picture is made again: a new, empty cache each time.
        QTemporaryDir cacheDir;
        TBrimCacheManager cache(cacheDir.path(), false);
        cache.SetCacheAdapter(std::make_shared<TBrimCacheAdapter>(b.Worker, b.Project.get()));
        TExportPictureSetting s;
        s.FilePath = b.Folder.path() + QStringLiteral("/export");
        s.Scale = 1;
        s.IncludOutComs = true;
        s.IncludeCommentComs = true;
        s.IncludeOutCommentComs = true;
        s.IShowHidePage = true;
        TExportPicture e(b.Worker, {doc->MainModule()});
        e.SetSetting(s);
        e.SetCacheManager(&cache);
        // The export path is the same in each pass, so later passes can meet files from earlier
        // ones; the fixed yes lets them go on without a question.
        e.ConfirmOverwrite = [] { return true; };
        bool failed = false;
        e.FailProc = [&failed](const QString &) { failed = true; };
        e.Start();
        written = static_cast<int>(e.WrittenFiles().size());
        // One picture per page is expected, so a wrong count fails the run even when no failure
        // was reported.
        if (failed || written != ExportBenchPages)
            state.SkipWithError("the export failed");
        cache.SetCacheAdapter(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * ExportBenchPages);
    state.counters["pages"] = written;
}

void BM_RenderEachPage100Pages(benchmark::State &state)
{
    TExportBenchProject &b = ExportBenchProject();
    for (auto _ : state) {
        for (int i = 0; i < b.Pages.size(); ++i) {
            // brimtool render: show the page, draw it with its shell on its
            // background, write the PNG.
            if (!b.Worker->LoadPage(b.Pages.at(i), false, false)) {
                state.SkipWithError("a page did not load");
                break;
            }
            const TExportOptions options = TExportOptions::PagePicture(1);
            const QImage image = TExportBitmapUtil::SnapBitmapWithImg(b.Worker, options);
            // QSaveFile puts the picture under its final name only at commit, so the commit
            // belongs to the timed work. A null image stops the chain before the file is opened.
            QSaveFile file(b.Folder.path() + QStringLiteral("/render-%1.png").arg(i));
            if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
                state.SkipWithError("a page was not written");
        }
    }
    state.SetItemsProcessed(state.iterations() * ExportBenchPages);
}

} // namespace

// Measured in wall-clock time, so that waiting for the disk counts as well as processor time.
BENCHMARK(BM_ImageExport100Pages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderEachPage100Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Both variables are set before QApplication is made, since Qt picks its platform plugin
    // there.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LanguageManager->LoadDefaultLanguage();
    ComModelManager().Init(BcWireframe);
    if (!ComModelManager().Load())
        return 1;
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    RegisterBasicComponents();
    RegisterPageSnapshots();
    // The constructor already loads a page into a worker, so the application object and the
    // registrations above have to be in place by now.
    auto project = std::make_unique<TExportBenchProject>();
    GExportBenchProject = project.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GExportBenchProject = nullptr;
    return 0;
}
