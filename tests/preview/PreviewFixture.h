/*
 * Builds a small but complete editor around the preview controller: a new project of three linked
 * pages, a form with the page view, and a worker that shows the first page. A test calls
 * StartPreview(), gives the controller links found with LinkOf(), and moves the clock by hand.
 * Alerts, toasts and ends of the preview are gathered in members. Options, clock, project factory
 * and cache adapter outlive a test, so TearDown() undoes what SetUpProject() set, freeing users
 * before what they use.
 */
#pragma once
// A project of three pages shown in a work view, with the preview controller
// over it; the animation clock runs on virtual time.
#include "components/basic/UBrimBasicComs.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/runtime/UBrimInteractiveWorker.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectManagerFactory.h"
#include "preview/UBrimPreviewController.h"
#include "preview/UTextInputManager.h"
#include "libs/vxlib/USysUtils.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace previewfixture {

// Runs once per process: the flag is static and the services are shared by the fixtures that come
// after.
inline void EnsurePreviewServices()
{
    static bool done = false;
    if (done)
        return;
    brim::test::EnsureInterfaceTexts();
    ComModelManager().Init(BcWireframe);
    ComModelManager().Load();
    RegisterBasicComponents();
    InstallInteractionRuntime();
    RegisterPageSnapshots();
    done = true;
}

// A button element with one page link over all of it.
inline QString LinkButton(const QString &AID, int Y, const QString &ATarget, const char *AAnimate, int ADuration,
                          int ADelay = 0)
{
    // The animation stands on the list as well as on the link, and LinkOf() takes the list's
    // values. LinkButton("ToTwo", 20, id, "AmPushLeft", 300) gives a 120 by 40 button at (20, 20)
    // whose link covers it whole.
    return QStringLiteral("<control controlID=\"%1\" controlTypeID=\"Button\" x=\"20\" y=\"%2\" w=\"120\" h=\"40\" "
                          "zOrder=\"0\"><text>%1</text><links animate=\"%4\" animateDuration=\"%5\" animateAutoDelay=\"%6\">"
                          "<link targetPageID=\"%3\" animate=\"%4\" animateDuration=\"%5\" animateAutoDelay=\"%6\">"
                          "<area coords=\"(0,0,120,40)\"/></link></links></control>")
        .arg(AID)
        .arg(Y)
        .arg(ATarget, QLatin1String(AAnimate))
        .arg(ADuration)
        .arg(ADelay);
}

// Replaces the controls in the page's data. A worker that has already loaded the page has to load
// it again to show them. A failed assertion returns from this function alone, and the caller goes
// on.
inline void FillPage(TBrimPage *APage, const QStringList &AControls)
{
    pugi::xml_document src;
    const QByteArray xml = (QStringLiteral("<controls>") + AControls.join(QString()) + QStringLiteral("</controls>")).toUtf8();
    ASSERT_TRUE(LoadXmlDocument(src, xml));
    pugi::xml_node controls = APage->PageDocument()->ControlsData();
    ASSERT_TRUE(controls);
    ClearXmlNode(controls);
    // append_copy() makes deep copies, so the page keeps nothing of src, which ends with this
    // call.
    for (pugi::xml_node c = src.document_element().first_child(); c; c = c.next_sibling())
        controls.append_copy(c);
}

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpProject(MtMobile, QSize(375, 667)); }
    // Separate from SetUp() so that a derived fixture can choose platform and page size.
    void SetUpProject(TBrimPlatform APlatform, QSize ASize)
    {
        EnsurePreviewServices();
        AniClock().SetVirtual(true);
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
        // These handlers are static and capture this, so TearDown() must clear them before the
        // fixture is destroyed.
        TBrimPreviewController::SetAlertProc([this](const QString &AText) { Alerts << AText; });
        TBrimPreviewController::SetToastProc([this](const QString &AText, int ADuration) {
            Toasts << QStringLiteral("%1/%2").arg(AText).arg(ADuration);
        });
        TProjectManagerFactory::ReleaseInstance();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        Project = std::make_unique<TProjectManager>();
        Project->SetIsUseBackup(false);
        TBrimProjectParams params;
        params.BrimPlatform = APlatform;
        params.FDefaultPageSize = ASize;
        params.PageRatio = 2;
        params.ScreenOrientation = MoPortrait;
        ASSERT_TRUE(Project->CreateNew(nullptr, nullptr, params));
        TBrimDocument *doc = Project->Document();
        P1 = static_cast<TBrimPage *>(doc->MainModule()->NodeItems().constFirst());
        // The pages must exist before FillPage() runs, since the links are written with their IDs.
        P2 = doc->AddPage(doc->MainModule(), QStringLiteral("Two"));
        P3 = doc->AddPage(doc->MainModule(), QStringLiteral("Three"));
        P1->SetTitle(QStringLiteral("One"));
        FillPage(P1, {LinkButton("ToTwo", 20, P2->ID(), "AmPushLeft", 300),
                      LinkButton("ToThreeFade", 80, P3->ID(), "AmFade", 200),
                      LinkButton("ToThreeNone", 140, P3->ID(), "AmNone", 200),
                      LinkButton("ToGone", 200, QStringLiteral("no-such-page"), "AmPushLeft", 200),
                      LinkButton("ToTwoLater", 260, P2->ID(), "AmPushLeft", 100, 200)});
        FillPage(P2, {LinkButton("TwoToThree", 20, P3->ID(), "AmFade", 200)});
        FillPage(P3, {LinkButton("Back", 20, LinkTargetBack, "AmNone", 0)});

        Form = std::make_unique<QWidget>();
        Form->resize(1200, 800);
        View = new TBrimPageWorkView(Form.get());
        View->setGeometry(0, 0, 1200, 800);
        Container = View->Container();
        Worker = new TBrimPageWorker(Container->ScrollArea(), Container->GetViewAreaSize(), params);
        Container->SetWorker(Worker);
        Worker->SetScaleList({"50%", "100%", "200%"});
        Worker->Params()->LoadFromOptions();
        ASSERT_TRUE(Worker->LoadPage(P1, false, false));
        // The adapter gets the worker and the project, so it is taken away again before either is
        // freed.
        CacheManager()->SetCacheAdapter(std::make_shared<TBrimCacheAdapter>(Worker, Project.get()));
    }
    void TearDown() override
    {
        // A test may have stopped the preview itself; if it failed halfway, the preview is stopped
        // here while the editor still exists.
        if (Controller && Controller->IsStarted())
            Controller->Stop();
        delete Controller.data();
        TTextInputManager::FreeSelf();
        InteractiveManager().TerminateAll();
        if (TBrimCacheManager *c = ExistingCacheManager())
            c->SetCacheAdapter(nullptr);
        // The form goes before the project, as the worker in its view still shows a page of that
        // project.
        Form.reset();
        Project.reset();
        TProjectManagerFactory::ReleaseInstance();
        AniClock().Advance(50);
        InteractiveManager().ClearTrashPool();
        AniClock().SetVirtual(false);
        TBrimPreviewController::SetAlertProc(nullptr);
        TBrimPreviewController::SetToastProc(nullptr);
        GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    }
    // A started preview, continued as the host does after its delay.
    void StartPreview(bool AShow = true)
    {
        if (AShow) {
            Form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        }
        Controller = new TBrimPreviewController(Form.get());
        Controller->SetPageWorkContainer(Container);
        Controller->SetPageWorker(Worker);
        Controller->SetProjectManager(Project.get());
        Controller->OnEndPreviewAfter = [this] { ++Ends; };
        Controller->Start(1000);
        AniClock().Advance(1000);
        Controller->ContinueAndShow();
        QApplication::processEvents();
    }
    // Looks in the page now shown, so LinkOf("ToTwo") gives null once the preview is on Two.
    TBrimComponent *Com(const QString &AID) const
    {
        for (TBrimComponent *c : Worker->RootGroup()->Items())
            if (c->ID() == AID)
                return c;
        return nullptr;
    }
    // The component's first link with the list's animation, as the window hands it on.
    const TBrimLink *LinkOf(const QString &AID) const
    {
        TBrimComponent *c = Com(AID);
        if (!c || !c->LinkList() || !c->LinkList()->HasLinks())
            return nullptr;
        TBrimLink *link = c->LinkList()->Items[0];
        // Writes into the component's own link. The pointer returned is to an item of its list and
        // must not be kept past a change of page.
        link->Animate = c->LinkList()->Animate();
        link->AnimateDuration = c->LinkList()->AnimateDuration();
        return link;
    }
    QString Current() const { return Worker->CurrentPage() ? Worker->CurrentPage()->Title() : QString(); }
    QStringList Titles(const QStringList &AIDs) const
    {
        QStringList r;
        // An ID without a page stays as it is, so a failed comparison shows it.
        for (const QString &id : AIDs)
            r << (Project->Document()->FindPageByID(id) ? Project->Document()->FindPageByID(id)->Title() : id);
        return r;
    }

    std::unique_ptr<TProjectManager> Project;
    TBrimPage *P1 = nullptr;
    TBrimPage *P2 = nullptr;
    TBrimPage *P3 = nullptr;
    std::unique_ptr<QWidget> Form;
    TBrimPageWorkView *View = nullptr;
    TBrimPageWorkContainer *Container = nullptr;
    TBrimPageWorker *Worker = nullptr;
    // QPointer turns null when the controller is deleted, which TearDown() checks before using it.
    QPointer<TBrimPreviewController> Controller;
    QStringList Alerts;
    QStringList Toasts;
    int Ends = 0;
};

} // namespace previewfixture
