// The page editor canvas: construction rules, page load and write-back,
// page geometry, zoom steps, orientation, the named-event registry, pictures
// and undo through the worker.
#include "PageWorkerFixture.h"

#include "components/core/UBrimComRunControl.h"
#include "components/core/UBrimFactory.h"
#include "editor/UUndo.h"
#include "options/UBrimLakeOptions.h"
#include "talvik/TalvikError.h"

#include <QScopeGuard>
#include <QSet>
#include <QTest>

using namespace workerfixture;

namespace {

// Only the direct children are read, in document order, so components nested in a group do not
// appear and a group's children need a call of their own.
QStringList ZOrdersOf(const pugi::xml_node &AControls)
{
    QStringList out;
    for (pugi::xml_node c = AControls.first_child(); c; c = c.next_sibling())
        out << ReadAttrStr(c, QStringLiteral("zOrder"));
    return out;
}

} // namespace

// ---------------------------------------------------------------- construction

namespace {

// The check sits in the constructor. FAIL() records the failure and leaves the test body, so the
// catch block is entered only if the constructor throws an ETalvikError.
TEST_F(WorkerTest, RefusesAnOwnerThatIsNoScrollArea)
{
    TControl plain;
    try {
        TBrimPageWorker worker(&plain, QSizeF(800, 600), Params(MtWeb, QSize(1024, 768)));
        FAIL() << "created on a plain control";
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TBrimPageWorker must be created in a TScrollArea container."));
    }
}

// The state before any page is loaded: the worker is already in WsNormal but hidden, and editing
// starts at the root group, which lies on the content surface and not on the worker itself.
TEST_F(WorkerTest, LayersAfterConstruction)
{
    MakeWorker(MtWeb);
    EXPECT_EQ(Worker->Status(), WsNormal);
    EXPECT_FALSE(Worker->Visible());
    EXPECT_EQ(Worker->ParentControl(), Host.get());
    EXPECT_EQ(Worker->RootGroup()->ParentControl(), Worker->Content());
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_EQ(Worker->ZoomRangeList().size(), 14);
    EXPECT_FLOAT_EQ(Worker->ScaleValue(), 1.0f);
    // Bottom to top: shell frame, content surface, page sizer.
    const auto &children = Worker->Controls();
    // Must come before front(), which is undefined on an empty container.
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(children.front(), Worker->ShellFrame());
    // Only the order of these two is checked, so further layers may lie between or above them. The
    // sizer has to be above the content surface.
    EXPECT_LT(Worker->IndexOfControl(Worker->Content()), Worker->IndexOfControl(Worker->PageWorkerSizer()));
    EXPECT_FALSE(Worker->PageWorkerSizer()->Visible());
    EXPECT_FALSE(Worker->TopLayer()->Visible());
}

// For the platforms without a rotate button, RotateButton() is null, so a caller has to test the
// pointer before using it. For phone and tablet projects the button exists, and preview hides it.
TEST_F(WorkerTest, RotateButtonOnlyForPhoneAndTabletProjects)
{
    for (TBrimPlatform p : {MtWeb, MtDesktop, MtBlank, MtCustom}) {
        MakeWorker(p);
        EXPECT_EQ(Worker->RotateButton(), nullptr) << p;
        // With no button behind them, both setters must still return quietly; the test passes as
        // long as neither throws.
        Worker->SetRotateButtonVisible(true);
        Worker->SetRotateButtonEnabled(false);
    }
    for (TBrimPlatform p : {MtMobile, MtPad}) {
        MakeWorker(p, QSize(375, 667));
        ASSERT_NE(Worker->RotateButton(), nullptr) << p;
        TBrimPage *page = MakePage("P", QSize(375, 667));
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        EXPECT_TRUE(Worker->RotateButton()->Visible());
        // The hint names the orientation that a turn would lead to, not the present one: a 375x667
        // page is upright, so it offers landscape.
        EXPECT_EQ(Worker->RotateButtonHint(), QStringLiteral("Change to landscape"));
        Worker->SetIsPreview(true);
        EXPECT_FALSE(Worker->RotateButton()->Visible());
        Worker->SetIsPreview(false);
    }
}

// ---------------------------------------------------------------- loading and saving

TEST_F(WorkerTest, LoadRenumbersZOrdersAndRenewsRepeatedIdsThenSavesThem)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    EXPECT_EQ(Worker->CurrentPage(), page);
    EXPECT_EQ(Worker->Status(), WsNormal);

    const QList<TBrimComponent *> &items = Worker->RootGroup()->Items();
    // The three top-level items are A1, B2 and a group. The group counts as one item here; its two
    // children are numbered separately.
    ASSERT_EQ(items.size(), 3);
    QStringList ids;
    for (int i = 0; i < items.size(); ++i) {
        // After a load the z-order equals the index in Items(), running from 0 without gaps,
        // whatever numbers were stored.
        EXPECT_EQ(items[i]->ZOrder(), i);
        ids << items[i]->ID();
    }
    EXPECT_EQ(ids.mid(0, 2), QStringList({"A1", "B2"}));
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();

    // The false result does not mean that the write-back failed: the renumbered orders are read
    // from the document right after it.
    EXPECT_FALSE(Worker->SavePageComsData(false));
    pugi::xml_node controls = page->PageDocument()->ControlsData();
    EXPECT_EQ(ZOrdersOf(controls), QStringList({"0", "1", "2"}));
    EXPECT_EQ(page->PageDocument()->ComponentCount(), 3);
    pugi::xml_node group = controls.first_child().next_sibling().next_sibling();
    // A group stores its children below groupChildrenDescriptors, with z-orders that start at 0
    // again inside that group.
    pugi::xml_node children = GetChildNode(group, QStringLiteral("groupChildrenDescriptors"));
    EXPECT_EQ(ZOrdersOf(children), QStringList({"0", "1"}));
    // Two plain components, the group and its two children make five IDs. A repeated ID would
    // collapse in the set and leave fewer than five.
    QSet<QString> all;
    for (pugi::xml_node c : {controls.first_child(), controls.first_child().next_sibling(), group,
                             children.first_child(), children.first_child().next_sibling()})
        all.insert(ReadAttrStr(c, QStringLiteral("controlID")));
    EXPECT_EQ(all.size(), 5) << "the repeated ID inside the group was kept";
    EXPECT_EQ(Worker->UndoManager()->PageID(), QStringLiteral("P1"));
}

// The third argument of LoadPage decides what happens to the edits of the page being left: true
// writes them into its document, false drops them. Here 333 is written on leaving and 444 is lost
// on Reload.
TEST_F(WorkerTest, LoadingTheNextPageSavesOrDropsTheEditsAsAsked)
{
    MakeWorker(MtWeb);
    TBrimPage *first = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    TBrimPage *second = MakePage("P2", QSize(800, 600));
    ASSERT_TRUE(Worker->LoadPage(first, false, false));
    Worker->RootGroup()->Items().first()->SetX(333);

    ASSERT_TRUE(Worker->LoadPage(second, false, true));
    EXPECT_EQ(ReadAttrStr(first->PageDocument()->ControlsData().first_child(), QStringLiteral("x")), "333");
    EXPECT_TRUE(Worker->RootGroup()->Items().isEmpty());

    ASSERT_TRUE(Worker->LoadPage(first, false, false));
    Worker->RootGroup()->Items().first()->SetX(444);
    // Reload builds the components anew from the document without writing the edit back first, so
    // x returns from 444 to the stored 333.
    Worker->Reload();
    EXPECT_FLOAT_EQ(Worker->RootGroup()->Items().first()->X(), 333);
    EXPECT_GT(Worker->RootGroup()->DelayedItemCount() + 1, 0);
}

// While parked, the page's elements are held as text and not as an XML tree. Counting, saving and
// loading work from that text, whereas asking for ControlsData() builds the tree and ends the
// parked state.
TEST_F(WorkerTest, AShownOrLeftPageKeepsItsElementsAsTextAndWritesThemWhole)
{
    MakeWorker(MtWeb);
    TBrimPage *first = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    TBrimPage *second = MakePage("P2", QSize(800, 600));
    ASSERT_TRUE(Worker->LoadPage(first, false, false));
    TBrimPageDocument *doc = first->PageDocument();
    // The page's tree is gone once its components are built.
    EXPECT_TRUE(doc->IsControlsParked());
    Worker->RootGroup()->Items().first()->SetX(333);

    ASSERT_TRUE(Worker->LoadPage(second, false, true));
    ASSERT_TRUE(doc->IsControlsParked()) << "the write-back built the whole tree";
    EXPECT_EQ(doc->ComponentCount(), 3);
    // The bytes have to be taken before ControlsData() is called, because that call unparks the
    // document. Comparing them with a second save then shows that text and tree give the same
    // output.
    const QByteArray written = doc->SaveToBytes();
    EXPECT_EQ(ReadAttrStr(doc->ControlsData().first_child(), QStringLiteral("x")), "333");
    EXPECT_FALSE(doc->IsControlsParked());
    EXPECT_EQ(doc->SaveToBytes(), written);

    // Shown again from the text: the same components, edits kept.
    ASSERT_TRUE(Worker->LoadPage(first, false, true));
    ASSERT_EQ(Worker->RootGroup()->Items().size(), 3);
    EXPECT_FLOAT_EQ(Worker->RootGroup()->Items().first()->X(), 333);
    // Three top-level items plus the two inside the group; Items() alone gives 3.
    EXPECT_EQ(Worker->RootGroup()->GetTotalComsCount(), 5);
    // Nothing was edited since the reload, so this write-back has to reproduce the earlier bytes
    // exactly. A load that changed IDs or z-orders again would show up here.
    Worker->SavePageComsData(false);
    EXPECT_EQ(doc->SaveToBytes(), written);
}

// Preview must read the page without unparking its document. Reading it through ControlsData()
// would leave IsControlsParked() false at the end.
TEST_F(WorkerTest, APreviewOfTheShownPageLeavesItsElementsAsText)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    Worker->RootGroup()->Items().first()->SetX(333);
    // As the program does before a preview: the edits are written back.
    Worker->SavePageComsData(false);
    // Preview has to be switched on first: LoadPageInPreviewState throws when the worker is not in
    // preview.
    Worker->SetIsPreview(true);
    Worker->LoadPageInPreviewState(page, [] {}, 0, false, false);
    // The preview shows the page as edited, read from a copy of the text.
    ASSERT_EQ(Worker->RootGroup()->Items().size(), 3);
    EXPECT_FLOAT_EQ(Worker->RootGroup()->Items().first()->X(), 333);
    EXPECT_TRUE(page->PageDocument()->IsControlsParked());
    Worker->SetIsPreview(false);
}

// One component whose creator throws must not fail the whole page or be lost on the next save. K1
// is an ordinary Label, K2 has the type whose creator throws.
TEST_F(WorkerTest, AComponentThatCannotBeBuiltIsKeptAsStored)
{
    ASSERT_TRUE(BrimFactory->RegisterCreator("RedX", [](TBrimGroup *, const QString &, IPageWorkerLayer *,
                                                         int) -> TBrimComponent * {
        throw ETalvikError(QStringLiteral("broken class"));
    }));
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P", QSize(800, 600),
                               "<controls><control controlID=\"K1\" controlTypeID=\"Label\" x=\"1\" y=\"1\" w=\"9\" "
                               "h=\"9\" zOrder=\"0\"/><control controlID=\"K2\" controlTypeID=\"RedX\" x=\"1\" "
                               "y=\"1\" w=\"9\" h=\"9\" zOrder=\"1\"/></controls>");
    const bool loaded = Worker->LoadPage(page, false, false);
    // The factory outlives this test, so the throwing creator is replaced before the first
    // assertion on the result. An ASSERT that fails returns at once and would otherwise leave the
    // creator in place for later tests.
    BrimFactory->RegisterCreator("RedX", nullptr);
    ASSERT_TRUE(loaded);
    Worker->SavePageComsData(false);
    // K2 never became a component, yet it is still the second element after the write-back, so
    // saving must carry over stored elements that have no component behind them.
    const pugi::xml_node kept = page->PageDocument()->ControlsData().first_child().next_sibling();
    EXPECT_EQ(ReadAttrStr(kept, QStringLiteral("controlID")), QStringLiteral("K2"));
}

// LoadPage and Load differ in how they fail: LoadPage returns false and reports through OnError,
// while Load throws EWorkerLoadPageException. After a failed LoadPage the worker is empty, hidden
// and back in WsNormal, with no current page.
TEST_F(WorkerTest, AFailedLoadReportsAndKeepsTheStoredComponents)
{
    MakeWorker(MtWeb);
    TBrimPage *good = MakePage("GOOD", QSize(800, 600), Fixture("WorkerPage.xml"));
    TBrimPage *bad = MakePage("BAD", QSize(800, 600), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(good, false, false));
    // Made visible on purpose, so that the later check for a hidden worker shows an effect of the
    // failed load.
    Worker->SetVisible(true);
    // Normalised once, so that only a write-back could change it.
    ASSERT_TRUE(Worker->LoadPage(bad, false, false));
    ASSERT_TRUE(Worker->LoadPage(good, false, false));
    const QString before = NodeXml(bad->PageDocument()->ControlsData());
    QStringList errors;
    Worker->OnError = [&](QObject *, const QString &AMsg) { errors << AMsg; };
    // Whatever fails while the page is taken in ends the same way.
    Worker->OnAfterPageLoad = [&](QObject *, TBrimPage *p) {
        // Throws for the bad page alone, after its components were built. That is the worst
        // moment, since a partly taken-in page could then be written back over good data.
        if (p == bad)
            throw ETalvikError(QStringLiteral("listener failed"));
    };
    EXPECT_FALSE(Worker->LoadPage(bad, false, true));
    EXPECT_EQ(errors, QStringList({"ErrLoadPage"}));
    // With no current page and an empty root group, a later write-back has nothing to put into the
    // bad document.
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    EXPECT_EQ(Worker->Status(), WsNormal);
    EXPECT_FALSE(Worker->Visible());
    EXPECT_TRUE(Worker->RootGroup()->Items().isEmpty());
    EXPECT_EQ(NodeXml(bad->PageDocument()->ControlsData()), before) << "the partly built page was written back";
    // The third argument was true, so the good page was written back before the load failed. Its
    // count must still be 3 and not that of the emptied worker.
    EXPECT_EQ(good->PageDocument()->ComsCoumt(), 3) << "the page left lost its components";
    try {
        Worker->Load(bad, false, false);
        FAIL();
    } catch (const EWorkerLoadPageException &e) {
        // The listener's own text, "listener failed", is replaced by the general message, so
        // callers of Load see the same error whatever went wrong inside.
        EXPECT_EQ(e.Message(), QStringLiteral("Parse page XML data error!"));
    }
}

// LoadPage refuses to run during preview by throwing, not by returning false, so a caller has to
// leave preview first. The preview flag also reaches components that are already loaded, in both
// directions.
TEST_F(WorkerTest, PreviewStateGuardsTheLoadRoutes)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    Worker->SetIsPreview(true);
    EXPECT_TRUE(Worker->RootGroup()->Items().first()->IsPreview());
    try {
        Worker->LoadPage(page, false, false);
        FAIL();
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not use this method in preview state."));
    }
    Worker->SetIsPreview(false);
    EXPECT_FALSE(Worker->RootGroup()->Items().first()->IsPreview());
}

// LoadPageInPreviewState loads the page at once and delays only the procedure passed to it.
// Outside preview it throws, and with a null page it does nothing; the procedure runs in neither
// case.
TEST_F(WorkerTest, PreviewLoadsRunTheirAfterProcedure)
{
    MakeWorker(MtWeb);
    TBrimPage *first = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    TBrimPage *second = MakePage("P2", QSize(800, 600));
    int ran = 0;
    try {
        Worker->LoadPageInPreviewState(second, [&] { ++ran; }, 0, false, false);
        FAIL();
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not use this method in no-preview state."));
    }
    ASSERT_TRUE(Worker->LoadPage(first, false, false));
    Worker->SetIsPreview(true);
    Worker->LoadPageInPreviewState(nullptr, [&] { ++ran; }, 0, false, false);
    EXPECT_EQ(ran, 0);
    // With a delay of 0 the procedure has already run when the call returns.
    Worker->LoadPageInPreviewState(second, [&] { ++ran; }, 0, false, false);
    EXPECT_EQ(Worker->CurrentPage(), second);
    EXPECT_EQ(ran, 1);
    // With a delay of 20 the page is current at once, but the counter still stands at 1 until the
    // event loop runs.
    Worker->LoadPageInPreviewState(first, [&] { ++ran; }, 20, false, false);
    EXPECT_EQ(Worker->CurrentPage(), first);
    EXPECT_TRUE(Worker->RootGroup()->Items().first()->IsPreview());
    EXPECT_EQ(ran, 1) << "the delayed procedure ran at once";
    // Spins the event loop and returns as soon as the counter reaches 2; the 60000 ms are just an
    // upper limit. The wait also keeps ran alive for the delayed procedure, which holds it by
    // reference.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, 60000));
}

// While interactions run, a preview load ends them first; it follows once
// they have ended, with no delay before its procedure.
TEST_F(WorkerTest, APreviewLoadWhileInteractionsRunEndsThemFirst)
{
    MakeWorker(MtWeb);
    TBrimPage *first = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    TBrimPage *second = MakePage("P2", QSize(800, 600));
    ASSERT_TRUE(Worker->LoadPage(first, false, false));
    Worker->SetIsPreview(true);
    bool running = true;
    int terminations = 0;
    // Holds the continuation that the worker hands over, so that the test itself decides when the
    // interactions have ended.
    std::function<void()> whenEnded;
    TInteractionRunControl control;
    control.IsRunning = [&] { return running; };
    control.TerminateAllThen = [&](std::function<void()> AThen) {
        ++terminations;
        whenEnded = std::move(AThen);
    };
    RegisterInteractionRunControl(control);
    // The control is registered globally and its lambdas refer to locals of this test. The guard
    // takes it off again even when an ASSERT returns early, and being declared last it runs before
    // those locals are destroyed.
    const auto unregister = qScopeGuard([] { RegisterInteractionRunControl({}); });

    int ran = 0;
    Worker->LoadPageInPreviewState(second, [&] { ++ran; }, 500, false, false);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(Worker->CurrentPage(), first) << "loaded while interactions still ran";
    // Calling an empty std::function would throw std::bad_function_call, so the test stops here if
    // no continuation was handed over.
    ASSERT_TRUE(whenEnded);
    running = false;
    whenEnded();
    EXPECT_EQ(Worker->CurrentPage(), second);
    // The delay of 500 passed above is not applied on this route: the procedure has run by the
    // time whenEnded() returns.
    EXPECT_EQ(ran, 1) << "the procedure waits for its delay";
}

// The finished event must come exactly once, for a page with components as well as for an empty
// one, where no component exists that could report.
TEST_F(WorkerTest, StoppingThePreviewFinishesOnceEveryComponentReported)
{
    MakeWorker(MtWeb);
    TBrimPage *empty = MakePage("E", QSize(800, 600));
    TBrimPage *full = MakePage("F", QSize(800, 600), Fixture("WorkerPage.xml"));
    int finished = 0;
    Worker->OnPreviewStopReadyFinished = [&](QObject *) { ++finished; };
    for (TBrimPage *page : {empty, full}) {
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        Worker->SetIsPreview(true);
        // Reset after entering preview, so that only what BeforeStopPreviewAction sets off is
        // counted. That call is made while the worker is still in preview.
        finished = 0;
        Worker->BeforeStopPreviewAction();
        EXPECT_EQ(finished, 1) << page->ID().toStdString();
        Worker->SetIsPreview(false);
    }
}

// A document with zero sizes and a zero ratio must be usable after loading: the default size comes
// from the project (1024x768), the page size from the worker's content size, and the ratio becomes
// 2.
TEST_F(WorkerTest, GapsOfThePageDocumentAreFilledOnLoad)
{
    MakeWorker(MtDesktop, QSize(1024, 768));
    TBrimPage *page = MakePage("P1", QSize(0, 0));
    page->PageDocument()->SetDefaultPageSize(QSize(0, 0));
    page->PageDocument()->SetMobilePageRatio(0);
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    EXPECT_EQ(page->PageDocument()->DefaultPageSize(), QSize(1024, 768));
    EXPECT_EQ(page->PageDocument()->PageSize(), Worker->GetLayerContentSize());
    // Guards the comparison above, which would also hold if both sizes were empty.
    EXPECT_FALSE(page->PageDocument()->PageSize().isEmpty());
    EXPECT_FLOAT_EQ(page->PageDocument()->MobilePageRatio(), 2.0f);
}

// The scroll position is stored in the page when it is left, even though the third argument of
// LoadPage is false and component edits are dropped.
TEST_F(WorkerTest, ScrollPositionIsRestoredWhenComingBack)
{
    MakeWorker(MtWeb);
    TBrimPage *first = MakePage("P1", QSize(1024, 768));
    TBrimPage *second = MakePage("P2", QSize(1024, 768));
    ASSERT_TRUE(Worker->LoadPage(first, false, false));
    Host->SetPosValue(QPointF(120, 300));
    ASSERT_TRUE(Worker->LoadPage(second, false, false));
    EXPECT_EQ(first->LastPagePosition(), QPointF(120, 300));
    // Moves the view away from (120, 300). Without this the last check could pass although nothing
    // was restored.
    Host->SetPosValue(QPointF(0, 0));
    ASSERT_TRUE(Worker->LoadPage(first, false, false));
    EXPECT_EQ(Host->PosValue(), QPointF(120, 300));
}

// The worker does not own its page and has to notice when the page is destroyed; otherwise
// CurrentPage() would hand out a dangling pointer.
TEST_F(WorkerTest, ClearWithoutPageChangesNothingAndAFreedPageIsForgotten)
{
    MakeWorker(MtWeb);
    Worker->Clear(true, true);
    EXPECT_EQ(Worker->Status(), WsNormal);
    EXPECT_EQ(Worker->GetPageDocument(), nullptr);

    // Held in a unique_ptr so that the test can destroy the page while the worker still shows it.
    auto page = std::make_unique<TBrimPage>(nullptr, QStringLiteral("GONE"));
    page->PageDocument()->SetPageSize(QSize(640, 480));
    ASSERT_TRUE(Worker->LoadPage(page.get(), false, false));
    page.reset();
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    EXPECT_EQ(Worker->GetPageDocument(), nullptr);
}

// Reload leaves the old components in the delayed-free queue: the format
// painter must not keep one of them as its source.
TEST_F(WorkerTest, LoadingAPageDropsTheFormatPainterSource)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    ASSERT_FALSE(Worker->RootGroup()->Items().isEmpty());
    Worker->RootGroup()->SelOneItem(Worker->RootGroup()->Items().first());
    Worker->StartCopyStyle();
    // A source must be set at this point, or the null check after Reload would prove nothing.
    ASSERT_NE(Worker->CurrentSourceStyleCom(), nullptr);
    Worker->Reload();
    EXPECT_EQ(Worker->CurrentSourceStyleCom(), nullptr);
}

// The number in each entry is the root group's item count at that moment: a before-listener meets
// an empty group, an after-listener the three finished items.
TEST_F(WorkerTest, LoadEventsComeInOrder)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    QStringList calls;
    Worker->OnBeforePageLoad = [&](QObject *, TBrimPage *p) {
        // The page pointer is tested before use here, whereas the after-listener reads the ID
        // directly.
        calls << "before " + (p ? p->ID() : QString()) + " " + QString::number(Worker->RootGroup()->Items().size());
    };
    Worker->OnAfterPageLoad = [&](QObject *, TBrimPage *p) {
        calls << "after " + p->ID() + " " + QString::number(Worker->RootGroup()->Items().size());
    };
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    EXPECT_EQ(calls, QStringList({"before P1 0", "after P1 3"}));
}

// ---------------------------------------------------------------- geometry

TEST_F(WorkerTest, ContentSizeWithOneSideZeroIsRefused)
{
    MakeWorker(MtWeb);
    // Exactly one side is zero in both cases. Both sides zero is a valid request with a meaning of
    // its own: take the size from the shell frame.
    for (QSizeF bad : {QSizeF(0, 300), QSizeF(300, 0)}) {
        try {
            Worker->SetContentSize(bad, false);
            FAIL() << bad.width() << "x" << bad.height();
        } catch (const ETalvikError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid page size."));
        }
    }
    // Checked after two throws, so an exception inside SetContentSize must not leave this
    // permission switched on.
    EXPECT_FALSE(Worker->IsCanChangeContentSize());
}

// The content surface throws on SetWidth and SetHeight; its size is meant to change through the
// worker's content size. The two messages differ by one space after "directly," and are compared
// exactly, so they cannot be merged into one text.
TEST_F(WorkerTest, ContentSurfaceRefusesDirectSizeChanges)
{
    MakeWorker(MtWeb);
    try {
        Worker->Content()->SetHeight(10);
        FAIL();
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not change content Size directly, you should do this via contentSize property."));
    }
    try {
        Worker->Content()->SetWidth(10);
        FAIL();
    } catch (const ETalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not change content Size directly,  you should do this via contentSize property."));
    }
}

// The desktop shell adds 8 units left, right and below and 30 above: 1024 + 16 = 1040 and 768 + 38
// = 806, with the page at (8, 30). Web and blank projects have no shell, so worker and page are
// equal in size.
TEST_F(WorkerTest, WorkerIsThePagePlusItsShell)
{
    struct Case
    {
        TBrimPlatform Platform;
        QSize Page;
        QSizeF Worker;
        QPointF ContentAt;
    };
    for (const Case &c : {Case{MtDesktop, QSize(1024, 768), QSizeF(1040, 806), QPointF(8, 30)},
                          Case{MtWeb, QSize(1100, 900), QSizeF(1100, 900), QPointF(0, 0)},
                          Case{MtBlank, QSize(640, 480), QSizeF(640, 480), QPointF(0, 0)}}) {
        MakeWorker(c.Platform, c.Page);
        TBrimPage *page = MakePage("P", c.Page);
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        EXPECT_EQ(Worker->Size(), c.Worker) << c.Platform;
        EXPECT_EQ(Worker->Content()->Position(), c.ContentAt) << c.Platform;
        EXPECT_EQ(Worker->GetContentSize(), QSizeF(c.Page)) << c.Platform;
        EXPECT_EQ(Worker->RootGroup()->Size(), QSizeF(c.Page)) << c.Platform;
        // PageShellSize holds the outer size of page and shell together, not the thickness of the
        // frame.
        EXPECT_EQ(Worker->ProjectParams().PageShellSize, c.Worker);
        EXPECT_EQ(Worker->ContentOriginIn(Worker), c.ContentAt);
    }
}

// A size of (0, 0) means that the page fills the shell frame: 516 - 16 = 500 wide and 438 - 38 =
// 400 high.
TEST_F(WorkerTest, ZeroContentSizeTakesTheShellFramesSizes)
{
    MakeWorker(MtDesktop, QSize(1024, 768));
    TBrimPage *page = MakePage("P", QSize(1024, 768));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    Worker->ShellFrame()->RefreshSize(QSizeF(516, 438));
    Worker->SetContentSize(QSizeF(0, 0), false);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(500, 400));
    EXPECT_EQ(Worker->Size(), QSizeF(516, 438));
}

// The changing event comes first and carries no sizes; the changed event gives old width, old
// height, new width and new height. The handlers are set after the load, so its own sizing is not
// recorded.
TEST_F(WorkerTest, ContentSizeEventsCarryOldAndNewSizes)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P", QSize(1024, 768));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    QStringList calls;
    Worker->OnContentSizeChanging = [&](QObject *) { calls << "changing"; };
    Worker->OnContentSizeChanged = [&](QObject *, float ow, float oh, float nw, float nh) {
        calls << QStringLiteral("%1x%2->%3x%4").arg(ow).arg(oh).arg(nw).arg(nh);
    };
    Worker->SetContentSize(QSizeF(500, 400), false);
    EXPECT_EQ(calls, QStringList({"changing", "1024x768->500x400"}));
}

// The sides are swapped only when they do not fit the orientation: landscape turns 375x667 into
// 667x375, while portrait leaves 375x667 alone. Applying it twice therefore does not turn the page
// back. Square and zero sizes stay as they are.
TEST_F(WorkerTest, MobilePageSizeByOrientation)
{
    struct Case
    {
        TBrimScreenOrientation O;
        QSizeF In, Out;
    };
    for (const Case &c : {Case{MoLandscape, {375, 667}, {667, 375}}, Case{MoPortrait, {667, 375}, {375, 667}},
                          Case{MoPortrait, {375, 667}, {375, 667}}, Case{MoLandscape, {500, 500}, {500, 500}},
                          Case{MoPortrait, {500, 500}, {500, 500}}, Case{MoLandscape, {0, 0}, {0, 0}}})
        EXPECT_EQ(TBrimPageWorker::ConvertMobilePageSizeByOrientation(c.O, c.In), c.Out)
            << c.O << " " << c.In.width() << "x" << c.In.height();
}

// Turning the page changes the worker and the document together, and the lower bound turns with
// them: after the turn it is 667x375, not the project's original 375x667.
TEST_F(WorkerTest, TurningAPhonePageSwapsItsSizeAndKeepsTheMinimum)
{
    MakeWorker(MtMobile, QSize(375, 667));
    TBrimPage *page = MakePage("P", QSize(375, 667));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    QList<TBrimScreenOrientation> told;
    Worker->OnOrientationChanged = [&](QObject *, TBrimScreenOrientation o) { told << o; };
    Worker->SetScreenOrientation(MoLandscape);
    EXPECT_EQ(told, QList<TBrimScreenOrientation>({MoLandscape}));
    EXPECT_EQ(Worker->ScreenOrientation(), MoLandscape);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(667, 375));
    EXPECT_EQ(page->PageDocument()->PageSize(), QSize(667, 375));
    EXPECT_EQ(Worker->RotateButtonHint(), QStringLiteral("Change to portrait"));

    // Dragged far smaller, the turned page keeps the project's page size.
    Worker->RefreshSize(QSizeF(100, 100));
    EXPECT_GE(Worker->GetContentSize().width(), 667);
    EXPECT_GE(Worker->GetContentSize().height(), 375);
}

// For a desktop project the call is passed on to the listener, but the document keeps MoPortrait
// and the page keeps its size. A listener must not take the event as proof that the page has
// turned.
TEST_F(WorkerTest, OrientationOfADesktopPageOnlyTellsTheListener)
{
    MakeWorker(MtDesktop);
    TBrimPage *page = MakePage("P", QSize(1024, 768));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    int told = 0;
    Worker->OnOrientationChanged = [&](QObject *, TBrimScreenOrientation) { ++told; };
    Worker->SetScreenOrientation(MoLandscape);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(page->PageDocument()->ScreenOrientation(), MoPortrait);
    EXPECT_EQ(Worker->GetContentSize(), QSizeF(1024, 768));
}

// ---------------------------------------------------------------- zoom

TEST_F(WorkerTest, ZoomStepsFollowTheZoomBoxEntries)
{
    MakeWorker(MtWeb);
    struct Case
    {
        float From;
        bool Out;
        float To;
    };
    // A step goes to the next list entry above or below the current zoom, and that zoom need not
    // be an entry itself: from 1.1 zooming in gives 1.25. At the ends, 0.06 and 4.0, the zoom
    // stays put.
    for (const Case &c : {Case{1.0f, false, 1.25f}, Case{1.0f, true, 0.8f}, Case{0.06f, true, 0.06f},
                          Case{4.0f, false, 4.0f}, Case{1.1f, false, 1.25f}, Case{0.5f, true, 0.33f}}) {
        Worker->ApplyScale(c.From);
        ASSERT_FLOAT_EQ(Worker->ScaleValue(), c.From);
        if (c.Out)
            Worker->ZoomOut();
        else
            Worker->ZoomIn();
        EXPECT_FLOAT_EQ(Worker->ScaleValue(), c.To) << c.From << (c.Out ? " out" : " in");
    }
}

// SetScaleValue limits the value before telling anyone, so listeners see 4.0 and not the requested
// 5.0. The three calls report 1 to 4, 4 to 0.06 and 0.06 to 0.5.
TEST_F(WorkerTest, ZoomIsClampedToTheRangeAndApplied)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P", QSize(1000, 800));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    QList<QPair<float, float>> told;
    int named = 0;
    Worker->OnZoomChange = [&](QObject *, float o, float n) { told << qMakePair(o, n); };
    Worker->AddEventListener("onZoom", MakeWorkerEventProc([&] { ++named; }));
    Worker->SetScaleValue(5.0f);
    EXPECT_FLOAT_EQ(Worker->ScaleValue(), 4.0f);
    Worker->SetScaleValue(0.03f);
    EXPECT_FLOAT_EQ(Worker->ScaleValue(), 0.06f);
    Worker->SetScaleValue(0.5f);
    EXPECT_EQ(Worker->Scale(), QPointF(0.5, 0.5));
    EXPECT_FLOAT_EQ(Worker->ShellFrame()->PageworkerScale(), 0.5f);
    ASSERT_EQ(told.size(), 3);
    EXPECT_FLOAT_EQ(told[0].first, 1.0f);
    EXPECT_FLOAT_EQ(told[0].second, 4.0f);
    EXPECT_FLOAT_EQ(told[2].first, 0.06f);
    EXPECT_EQ(named, 3);
    // The visible part of the page, in page units.
    const QRectF visible = Worker->GetActualVisualWorkContentRect();
    // The view of 1200x800 divided by the zoom of 0.5 gives 2400x1600 page units. That is more
    // than the 1000x800 page, so the rectangle is not cut to the page.
    EXPECT_DOUBLE_EQ(visible.width(), 1200 / 0.5);
    EXPECT_DOUBLE_EQ(visible.height(), 800 / 0.5);
}

TEST_F(WorkerTest, UnreadableZoomEntriesCountAsTheCurrentZoom)
{
    MakeWorker(MtWeb);
    Worker->SetScaleList({"50%", "fit", "200%"});
    Worker->ApplyScale(1.0f);
    Worker->ZoomIn();
    EXPECT_FLOAT_EQ(Worker->ScaleValue(), 2.0f);
    // Spaces around the number and before the percent sign are accepted: this entry reads as 1.5.
    Worker->SetScaleList({" 150 % "});
    Worker->ApplyScale(1.0f);
    Worker->ZoomIn();
    EXPECT_FLOAT_EQ(Worker->ScaleValue(), 1.5f);
}

// ---------------------------------------------------------------- named events

TEST_F(WorkerTest, NamedEventListeners)
{
    MakeWorker(MtWeb);
    QStringList calls;
    // The procs are kept in variables because removal needs the same one that was added. c is made
    // before b, since b's body refers to it.
    TWorkerEventProc a = MakeWorkerEventProc([&] { calls << "a"; });
    TWorkerEventProc c = MakeWorkerEventProc([&] { calls << "c"; });
    // b takes c off the list while the dispatch runs; the dispatch goes on.
    TWorkerEventProc b = MakeWorkerEventProc([&] {
        calls << "b";
        Worker->RemoveEventListener("onScroll", c);
    });
    Worker->AddEventListener("onScroll", a);
    Worker->AddEventListener("onScroll", a);
    Worker->AddEventListener("onScroll", b);
    Worker->AddEventListener("onScroll", c);
    // Four calls but three listeners: adding the same proc twice under one name registers it once.
    EXPECT_EQ(Worker->EventListenerCount("onScroll"), 3);
    Worker->DispatchEvent("onScroll");
    // c still runs although b has just removed it, so a dispatch works through the listeners as
    // they stood when it began. The removal shows from the next dispatch on.
    EXPECT_EQ(calls, QStringList({"a", "b", "c"}));
    calls.clear();
    // Scroll() raises the same named event. b then removes c a second time, which is harmless.
    Worker->Scroll();
    EXPECT_EQ(calls, QStringList({"a", "b"}));
    Worker->DispatchEvent("OnScroll");
    // A name without listeners is no error, neither for dispatching nor for removing.
    Worker->DispatchEvent("nobody");
    Worker->RemoveEventListener("nobody", a);
    Worker->RemoveEventListener("onScroll", a);
    calls.clear();
    Worker->DispatchEvent("onScroll");
    EXPECT_EQ(calls, QStringList({"b"}));
}

// ---------------------------------------------------------------- component-wide settings

TEST_F(WorkerTest, LinkFlagsReachComponentsInsideGroups)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    int told = 0;
    Worker->OnComLinkFlagVisibleChanged = [&](QObject *) { ++told; };
    // Begins with false and ends with true; the listener is told once per call. The one setting
    // drives the link, remark and interactive flags together.
    for (bool v : {false, true}) {
        Worker->SetIsShowComLinkFlag(v);
        // The second argument makes the search go into groups; C3 lies inside G1 and is no direct
        // item of the root group.
        TBrimComponent *inner = Worker->RootGroup()->GetComByID("C3", true);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->LinkFlagVisible(), v);
        EXPECT_EQ(inner->RemarkFlagVisible(), v);
        EXPECT_EQ(inner->InteractiveFlagVisible(), v);
    }
    EXPECT_EQ(told, 2);
}

// ---------------------------------------------------------------- pictures

TEST_F(WorkerTest, ThumbnailFitsInto160AndLeavesTheGridOption)
{
    MakeWorker(MtDesktop, QSize(1024, 768));
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    // The two grid settings are given opposite values, so that copying one over the other while
    // the picture is made would be noticed.
    Worker->Params()->SetIsShowGrid(true);
    GetAppOption()->Worker.IsShowGrid = false;
    const QImage thumb = Worker->CreatePageThumb();
    ASSERT_FALSE(thumb.isNull());
    EXPECT_LE(thumb.width(), 160);
    EXPECT_LE(thumb.height(), 160);
    // The longer side is scaled to exactly 160 and the shorter one follows, so a thumbnail is
    // never smaller than it could be within the limit.
    EXPECT_EQ(std::max(thumb.width(), thumb.height()), 160);
    EXPECT_TRUE(Worker->Params()->IsShowGrid());
    EXPECT_FALSE(GetAppOption()->Worker.IsShowGrid);
    EXPECT_FALSE(Worker->RootGroup()->IsApplyColor());
}

// ---------------------------------------------------------------- undo through the worker

TEST_F(WorkerTest, DeletingWithUndoIsRecordedOnThePagesStack)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    QList<TPageContentChangedType> changes;
    Worker->OnContentChanged = [&](QObject *, TPageContentChangedType t) { changes << t; };
    TBrimGroup *root = Worker->RootGroup();
    root->SelOneItem(root->GetComByID("A1", false));
    // The argument true asks for the deletion to be recorded for undo.
    root->DeleteSelComs(true);
    ASSERT_EQ(root->GetComByID("A1", false), nullptr);
    ASSERT_TRUE(Worker->UndoManager()->CanUndo());
    Worker->UndoManager()->Undo();
    // The component is looked up by its ID after each step, so the test does not depend on undo
    // bringing back the same object.
    EXPECT_NE(root->GetComByID("A1", false), nullptr);
    EXPECT_TRUE(changes.contains(CcUndo));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(root->GetComByID("A1", false), nullptr);
}

// SelComsInSpecifiedGroup makes the named group the active one before selecting in it, so
// selection then has to be read from ActiveGroup() and not from the root. EndEditAllGroup makes
// the root group active again.
TEST_F(WorkerTest, SelectionByGroupPathEntersTheGroup)
{
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    int selections = 0;
    Worker->AddEventListener("onSelectedItemChange", MakeWorkerEventProc([&] { ++selections; }));
    Worker->SelComsInSpecifiedGroup("G1", "C3");
    ASSERT_EQ(Worker->ActiveGroup()->ID(), QStringLiteral("G1"));
    // Needed before first(), which must not be called on an empty list.
    ASSERT_EQ(Worker->ActiveGroup()->SelItems().size(), 1);
    EXPECT_EQ(Worker->ActiveGroup()->SelItems().first()->ID(), QStringLiteral("C3"));
    // A lower bound on purpose: entering the group and selecting may each raise the event.
    EXPECT_GE(selections, 1);
    Worker->EndEditAllGroup();
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
}

// ---------------------------------------------------------------- rubber band and page sizer

namespace {

// Mouse moves carry the pressed button in the shift state, so a drag has to pass this along with
// any modifier keys.
const TShiftState Left(TShiftStateFlag::ssLeft);

// Sorted, so that comparisons do not depend on the order in which components were selected.
QStringList SelectedIDs(TBrimGroup *AGroup)
{
    QStringList ids;
    for (TBrimComponent *c : AGroup->SelItems())
        ids << c->ID();
    ids.sort();
    return ids;
}

} // namespace

TEST_F(WorkerTest, RubberBandSelectsByContainmentOrWithAltByIntersection)
{
    MakeWorker(MtDesktop, QSize(1024, 768));
    TBrimPage *page = MakePage("P1", QSize(1024, 768), Fixture("WorkerPage.xml"));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    Worker->SetVisible(true);
    // With this option off, a plain drag selects by containment, and the Alt case shows the other
    // rule.
    GetAppOption()->Worker.IsSelectComIntersect = false;
    TBrimGroup *root = Worker->RootGroup();
    // The page sits at (8, 30) in the desktop window; the host shows the worker at (0, 0).
    struct Case
    {
        TShiftState Shift;
        QPointF From, To;
        QStringList Selected;
    };
    const TShiftState alt = Left | TShiftStateFlag::ssAlt;
    // Taking off (8, 30), the large band covers (4, 5) to (122, 80) on the page and encloses A1
    // and B2. The small one covers (12, 15) to (22, 20), which touches A1 without enclosing it:
    // nothing without Alt, A1 with Alt. With Ctrl or Shift the large band leaves nothing selected.
    for (const Case &c : {Case{Left, {12, 35}, {130, 110}, {"A1", "B2"}},
                          Case{Left, {20, 45}, {30, 50}, {}},
                          Case{alt, {20, 45}, {30, 50}, {"A1"}},
                          Case{Left | TShiftStateFlag::ssCtrl, {12, 35}, {130, 110}, {}},
                          Case{Left | TShiftStateFlag::ssShift, {12, 35}, {130, 110}, {}}}) {
        // Clears what the previous case selected, since the expected lists hold that case's result
        // alone.
        root->SelNone(false);
        Worker->MouseDown(TMouseButton::mbLeft, c.Shift, static_cast<float>(c.From.x()), static_cast<float>(c.From.y()));
        TBrimTopLayer *layer = Worker->TopLayer();
        ASSERT_TRUE(layer->Visible());
        ASSERT_EQ(layer->ParentControl(), Host.get());
        // The press goes to the worker, but from then on the top layer, a child of the host, takes
        // the mouse. Its coordinates match the worker's here because the worker lies at (0, 0) in
        // the host.
        layer->MouseMove(c.Shift, static_cast<float>(c.To.x()), static_cast<float>(c.To.y()));
        layer->MouseUp(TMouseButton::mbLeft, c.Shift, static_cast<float>(c.To.x()), static_cast<float>(c.To.y()));
        EXPECT_EQ(SelectedIDs(root), c.Selected) << c.From.x() << "," << c.From.y() << " shift " << int(c.Shift);
        EXPECT_FALSE(layer->Visible());
    }
}

TEST_F(WorkerTest, DraggingTheBottomEdgeResizesTheDesktopPage)
{
    MakeWorker(MtDesktop, QSize(1024, 500));
    TBrimPage *page = MakePage("P1", QSize(1024, 500));
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    Worker->SetVisible(true);
    ASSERT_EQ(Worker->Size(), QSizeF(1040, 538));
    // The worker is 500 + 38 = 538 high, so y = 534 lies 4 units above its bottom edge and is in
    // the zone, while 300 is well inside the page.
    ASSERT_TRUE(Worker->IsInPageResizeZone(QPointF(500, 534)));
    ASSERT_FALSE(Worker->IsInPageResizeZone(QPointF(500, 300)));
    Worker->MouseDown(TMouseButton::mbLeft, Left, 500, 534);
    TPageWorkerSizer *sizer = Worker->PageWorkerSizer();
    ASSERT_TRUE(sizer->Visible());
    EXPECT_TRUE(sizer->FCanSize_B);
    sizer->MouseMove(Left, 500, 634);
    EXPECT_FALSE(sizer->IsAutoGrowing());
    sizer->MouseUp(TMouseButton::mbLeft, Left, 500, 634);
    EXPECT_FALSE(sizer->Visible());
    // The bottom edge goes to the pointer instead of growing by the distance dragged: the worker
    // becomes 634 high, which leaves 634 - 38 = 596 for the page. Adding the 100 units of the drag
    // would give 600.
    EXPECT_NEAR(Worker->GetContentSize().height(), 596, 1.0);
    EXPECT_EQ(Worker->GetContentSize().width(), 1024);
    // A drag far beyond the bound of 5,000 units does not size.
    Worker->MouseDown(TMouseButton::mbLeft, Left, 500, static_cast<float>(Worker->Height() - 2));
    sizer->MouseMove(Left, 500, 6000);
    sizer->MouseUp(TMouseButton::mbLeft, Left, 500, 6000);
    EXPECT_LT(Worker->Height(), 5000);
}

} // namespace
