/*
 * Builds the surroundings the export tests share and takes them down again. SetUp() prepares the
 * folder, the user interface and the project factory; a test then calls MakeProject(), which
 * creates project, first page, worker, adapter and cache in that order, each built on the ones
 * before. AddPage() extends the project afterwards. TearDown() goes the other way, so that nothing
 * outlives what it points to.
 */
#pragma once
// A real project of probe pages shown in a page worker, a page image cache in
// a private folder, and a user interface that records what it was asked.
#include "pbrimlake/SnapshotFixture.h"

#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "pcommon/pages/UProjectUserInterface.h"

#include <QTemporaryDir>

namespace exportfixture {

using namespace snapfixture;

// Each call is recorded in a list and returns at once, so no test waits for a user. Set Answer
// before the action that asks; without that the reply is no.
class TExportRecordingUI : public TProjectSilentUserInterface
{
public:
    int YesNo(const QString &AText, const QString &) override
    {
        Questions << AText;
        return Answer;
    }
    void Ok(const QString &AText, const QString &) override { Alerts << AText; }
    void SubmitErrorReport(const QString &AMethod, const QString &AData) override
    {
        Reports << AMethod + QStringLiteral(": ") + AData;
    }
    QStringList Questions;
    QStringList Alerts;
    QStringList Reports;
    int Answer = BrimResultNo;
};

class ExportTest : public SnapshotTest
{
protected:
    void SetUp() override
    {
        SnapshotTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        UI = std::make_shared<TExportRecordingUI>();
        RegisterProjectUserInterface(UI);
        // An instance left from earlier is released first, so that the next one is made by the
        // class registered below.
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    }
    void TearDown() override
    {
        Cache.reset();
        Adapter.reset();
        WorkerTest::TearDown();
        Project.reset();
        TProjectManagerFactory::ReleaseInstance();
        RegisterProjectUserInterface(nullptr);
        SnapshotTest::TearDown();
    }
    // A project of the platform; its first page is called AFirstTitle.
    void MakeProject(TBrimPlatform APlatform, QSize APageSize, const QString &AFirstTitle)
    {
        // A failed ASSERT in here leaves just this function and not the test, which would then run
        // on with members not set.
        Project = std::make_unique<TProjectManager>();
        Project->SetIsUseBackup(false);
        ASSERT_TRUE(Project->CreateNew(nullptr, nullptr, workerfixture::Params(APlatform, APageSize)));
        Doc = Project->Document();
        Doc->MainModule()->SetTitle(QStringLiteral("Proj"));
        First = static_cast<TBrimPage *>(Doc->MainModule()->NodeItems().constFirst());
        First->SetTitle(AFirstTitle);
        Fill(First, Red);
        MakeWorker(APlatform, APageSize);
        ASSERT_TRUE(Worker->LoadPage(First, false, false));
        Adapter = std::make_shared<TBrimCacheAdapter>(Worker, Project.get());
        // The cache files lie below the temporary folder and disappear with it.
        Cache = std::make_unique<TBrimCacheManager>(Dir.path() + QStringLiteral("/cache"), false);
        Cache->SetCacheAdapter(Adapter);
    }
    TBrimPage *AddPage(TBrimAbstractNode *AParent, const QString &ATitle, QRgb AColor)
    {
        TBrimPage *page = Doc->AddPage(AParent, ATitle);
        page->SetTitle(ATitle); // the same title as a sibling is allowed
        Fill(page, AColor);
        return page;
    }
    static void Fill(TBrimPage *APage, QRgb AColor)
    {
        // One probe control covers the whole page, so a page's picture can be told by its colour.
        const QSize size = APage->PageDocument()->PageSize();
        workerfixture::FillControls(*APage, Controls({Probe("A", 0, 0, size.width(), size.height(), AColor)}));
    }

    QTemporaryDir Dir;
    std::shared_ptr<TExportRecordingUI> UI;
    std::unique_ptr<TProjectManager> Project;
    TBrimDocument *Doc = nullptr;
    TBrimPage *First = nullptr;
    std::shared_ptr<TBrimCacheAdapter> Adapter;
    std::unique_ptr<TBrimCacheManager> Cache;
};

} // namespace exportfixture
