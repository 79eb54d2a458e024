// The overlays of a group edited from inside: the mask that dims the rest of
// the page (a click on the dimmed part ends the edit) and the scroll-view
// controller with its bars and its shorten / lengthen buttons.
#include "PageWorkerFixture.h"
#include "support/UserInput.h"

#include "editor/UBrimEditGroupMaskLayer.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UScrollViewController.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace workerfixture;

namespace {

// Opens a group for editing in a real view and checks the two overlays that come with it, using
// rectangles, grabbed pixels and simulated mouse input. The base fixture builds view, worker and
// page in that order, loads the page and keeps the scroll area at hand. The controller fixture
// extends it by placing a scroll-view controller on that area and recording the scroll and size
// changes it reports. Points are given in page or control coordinates and turned into viewport
// points, so clicks and wheel turns take the way real input does.
const QByteArray GroupPage = R"(<controls>
  <control controlID="A" controlTypeID="Shape" x="10" y="10" w="50" h="50"/>
  <control controlID="G" controlTypeID="__group__" x="300" y="200" w="100" h="100">
    <groupChildrenDescriptors>
      <control controlID="C" controlTypeID="Shape" x="0" y="0" w="40" h="40"/>
      <control controlID="D" controlTypeID="Shape" x="60" y="60" w="40" h="40"/>
    </groupChildrenDescriptors>
  </control>
</controls>)";

// A worker in a real (offscreen) view, so that clicks travel the scene.
class EditGroupMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // The component models are loaded before the worker is made and the page is filled with
        // controls.
        ComModelManager().Init(BcWireframe);
        ASSERT_TRUE(ComModelManager().Load());
        View = std::make_unique<TBrimPageWorkView>();
        View->resize(1000, 800);
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        TBrimPageWorkContainer *c = View->Container();
        // Realigns the scroll area whenever the container reports a new size; SetUp does the same
        // by hand once the content size is known.
        c->OnScrollResize = [c](QObject *) { c->ScrollArea()->ReAlign(0, 0); };
        W = new TBrimPageWorker(c->ScrollArea(), c->GetViewAreaSize(), Params(MtDesktop, QSize(800, 600)));
        W->SetScaleList({"50%", "100%", "200%"});
        c->SetWorker(W);
        c->ScrollArea()->SetPosValue(QPointF(0, 0));
        Page = std::make_unique<TBrimPage>(nullptr, QStringLiteral("P"));
        Page->PageDocument()->SetBrimPlatform(MtDesktop);
        Page->PageDocument()->SetPageSize(QSize(800, 600));
        Page->PageDocument()->SetDefaultPageSize(QSize(800, 600));
        FillControls(*Page, GroupPage);
        ASSERT_TRUE(W->LoadPage(Page.get(), false, false));
        W->SetContentSize(QSizeF(800, 600), false);
        c->ScrollArea()->ReAlign(0, 0);
        c->ShowWorker();
        Area = c->ScrollArea();
    }
    void TearDown() override
    {
        // The view goes first, while the page it shows still exists; the page is a member and
        // lives until the fixture is destroyed.
        View.reset();
        // Objects handed to deleteLater wait for an event loop, and none runs between tests, so
        // they are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Gives null when G is missing or is not a group.
    TBrimGroup *Group() { return dynamic_cast<TBrimGroup *>(W->RootGroup()->GetComByID("G", false)); }
    // A page point in the view's viewport.
    QPoint ViewPoint(const QPointF &AContentPoint)
    {
        // Two steps: from the page content to the scene, then from the scene to the viewport.
        const QPointF scene = W->Content()->LocalToAbsolute(AContentPoint);
        return View->mapFromScene(scene);
    }
    QRgb PixelAt(const QImage &AImage, const QPointF &AContentPoint)
    {
        // The viewport point is used directly as a pixel index. That holds while the grabbed image
        // starts at the viewport's corner and has a device pixel ratio of 1.
        return AImage.pixel(ViewPoint(AContentPoint));
    }

    std::unique_ptr<TBrimPageWorkView> View;
    std::unique_ptr<TBrimPage> Page;
    // Set anew in SetUp for each test and not deleted by the fixture itself.
    TBrimPageWorker *W = nullptr;
    TBrimPageWorkScrollArea *Area = nullptr;
};

TEST_F(EditGroupMaskTest, MaskLeavesAHoleForTheGroupAndAClickBesideItEndsTheEdit)
{
    TBrimEditGroupMaskLayer *mask = W->EditGroupMaskLayer();
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->Visible());
    // Lets pending paints finish, so that the grabbed picture shows the page in its settled state.
    QApplication::processEvents();
    const QImage before = View->grab().toImage();
    W->EditGroup(Group(), false, nullptr);
    ASSERT_EQ(W->ActiveGroup(), Group());
    ASSERT_TRUE(mask->Visible());
    EXPECT_EQ(mask->ParentControl(), Area);
    EXPECT_EQ(mask->MaskRect(), mask->LocalRect());
    const QPointF origin = W->ContentOriginIn(Area);
    // The hole is the group's frame drawn in by 1 on each side: 300 + 1 = 301, 200 + 1 = 201 and
    // 100 - 2 = 98.
    EXPECT_EQ(mask->HollowRect(), QRectF(origin + QPointF(301, 201), QSizeF(98, 98)));

    QApplication::processEvents();
    const QImage shot = View->grab().toImage();
    // The first point lies inside G, in the gap between C, which ends at (340, 240), and D, which
    // starts at (360, 260). The second lies on bare page, away from A and G.
    const QPointF inHole(350, 250), outside(600, 500);
    EXPECT_EQ(PixelAt(shot, inHole), PixelAt(before, inHole)) << "the group shows through the hole";
    EXPECT_LT(qGray(PixelAt(shot, outside)), qGray(PixelAt(before, outside))) << "the page around it is dimmed";

    brim::test::UserClick(View->viewport(), Qt::LeftButton, {}, ViewPoint(outside));
    // Ending the edit makes the root group the active one again.
    EXPECT_EQ(W->ActiveGroup(), static_cast<TBrimGroup *>(W->RootGroup()));
    EXPECT_FALSE(mask->Visible());
    EXPECT_TRUE(mask->IsHollowEmpty());
}

TEST_F(EditGroupMaskTest, MaskFollowsScrollingAndZoom)
{
    W->EditGroup(Group(), false, nullptr);
    TBrimEditGroupMaskLayer *mask = W->EditGroupMaskLayer();
    W->ApplyScale(2.0f);
    const QPointF origin = W->ContentOriginIn(Area);
    // At 200% the frame doubles but the inset stays at 1: 300 * 2 + 1 = 601, 200 * 2 + 1 = 401 and
    // 100 * 2 - 2 = 198.
    EXPECT_EQ(mask->HollowRect(), QRectF(origin + QPointF(601, 401), QSizeF(198, 198)));
    Area->SetPosValue(QPointF(100, 50));
    // Setting the position is followed by Scroll, after which content and mask are expected at
    // their new place.
    W->Scroll();
    const QPointF scrolled = W->ContentOriginIn(Area);
    // Makes sure that the content really moved, otherwise the next check would repeat the one
    // before.
    EXPECT_NE(scrolled, origin);
    EXPECT_EQ(mask->HollowRect(), QRectF(scrolled + QPointF(601, 401), QSizeF(198, 198)));
    W->EndEditGroup(Group(), false, nullptr);
    EXPECT_FALSE(mask->Visible());
}

// ---------------------------------------------------------------- scroll-view controller

class ScrollViewControllerTest : public EditGroupMaskTest
{
protected:
    void SetUp() override
    {
        EditGroupMaskTest::SetUp();
        Ctl = new TScrollViewController(Area);
        Ctl->SetParentControl(Area);
        Ctl->SetSize(Area->ClientWidth(), Area->ClientHeight());
        Ctl->SetProjectPlatform(MtWeb);
        Ctl->SetOnScroll([this](QObject *, float h, float v, float, float) { Scrolls << QPointF(h, v); });
        // Connected before the size is set below, yet the plus button test finds a single entry. A
        // size set from code is therefore not reported, while one changed by a button is.
        Ctl->SetOnChangeContentSize([this](QObject *, const QSizeF &s) { Sizes << s; });
        Ctl->SetBoundRect(QRectF(100, 100, 300, 200));
        // Larger than the 300 by 200 view in both directions, so both bars have something to
        // scroll.
        Ctl->SetContentSize(QSizeF(600, 900));
    }
    // Presses without releasing, which keeps the button held until Release is called. The point
    // (7, 7) is near the middle of a button 16 wide.
    void Press(TControl *AButton, Qt::KeyboardModifiers AMods = {})
    {
        brim::test::UserPress(View->viewport(), Qt::LeftButton, AMods,
                          View->mapFromScene(AButton->LocalToAbsolute(QPointF(7, 7))));
    }
    void Release(TControl *AButton)
    {
        brim::test::UserRelease(View->viewport(), Qt::LeftButton, {},
                            View->mapFromScene(AButton->LocalToAbsolute(QPointF(7, 7))));
    }

    TScrollViewController *Ctl = nullptr;
    QList<QPointF> Scrolls;
    QList<QSizeF> Sizes;
};

TEST_F(ScrollViewControllerTest, BarsAndButtonsSitAlongTheView)
{
    // The bar starts at the right edge, 100 + 300 = 400, and leaves 16 at either end for a button:
    // 100 + 16 = 116 and 200 - 32 = 168.
    EXPECT_EQ(Ctl->VScrollBar()->BoundsRect(), QRectF(400, 116, 16, 168));
    // The same along the bottom edge: 100 + 200 = 300 and 300 - 32 = 268.
    EXPECT_EQ(Ctl->HScrollBar()->BoundsRect(), QRectF(116, 300, 268, 16));
    EXPECT_EQ(Ctl->LeftBtn()->Position(), QPointF(100, 300));
    EXPECT_EQ(Ctl->RightBtn()->Position(), QPointF(384, 300));
    EXPECT_EQ(Ctl->TopBtn()->Position(), QPointF(400, 100));
    EXPECT_EQ(Ctl->BottomBtn()->Position(), QPointF(400, 284));
    EXPECT_EQ(Ctl->Info(), "w : 600  h : 900");
    // No room below the view: the horizontal bar goes above it.
    Ctl->SetBoundRect(QRectF(100, Area->ClientHeight() - 110, 300, 100));
    // The view ends 10 above the lower edge of the area, too little for a bar of 16, so the bar
    // moves above the view's top: 110 + 16 = 126.
    EXPECT_EQ(Ctl->HScrollBar()->Y(), Area->ClientHeight() - 126);
    Ctl->SetScaleValue(0.5f);
    // The content size is given in zoomed units and the text shows it without zoom: 301 / 0.5 =
    // 602 and 451 / 0.5 = 902.
    Ctl->SetContentSize(QSizeF(301, 451));
    EXPECT_EQ(Ctl->Info(), "w : 602  h : 902") << "sides divided by the zoom, halves to even";
    Ctl->SetContentSize(QSizeF(303, 453));
    EXPECT_EQ(Ctl->Info(), "w : 606  h : 906");
}

TEST_F(ScrollViewControllerTest, HeldPlusButtonLengthensAtOnceThenRepeats)
{
    Press(Ctl->BottomBtn());
    ASSERT_TRUE(Ctl->IsPressing());
    // The press itself makes the first step, before any timer tick.
    EXPECT_EQ(Sizes, (QList<QSizeF>{QSizeF(600, 901)}));
    EXPECT_EQ(Ctl->ContentSize(), QSizeF(600, 901));
    EXPECT_EQ(Ctl->AutoTimerInterval(), 300) << "the first repeat waits";
    // The tick is called by hand, so the test need not wait for the real timer.
    Ctl->AutoTimerTick();
    EXPECT_EQ(Ctl->ContentSize(), QSizeF(600, 902));
    EXPECT_EQ(Ctl->AutoTimerInterval(), 5) << "then it runs fast";
    Release(Ctl->BottomBtn());
    EXPECT_FALSE(Ctl->IsPressing());
    EXPECT_FALSE(Ctl->IsAutoTimerActive());
    Ctl->AutoTimerTick();
    EXPECT_EQ(Ctl->ContentSize(), QSizeF(600, 902)) << "a stray tick after release changes nothing";

    Press(Ctl->RightBtn(), Qt::ControlModifier);
    // The width grows from 600 to 610, while the height keeps the 902 reached with the other
    // button.
    EXPECT_EQ(Ctl->ContentSize(), QSizeF(610, 902)) << "ten units with Ctrl";
    Release(Ctl->RightBtn());
}

struct TLimitCase
{
    const char *Name;
    bool Plus;
    // Start and Expected are both zoomed sizes, as SetContentSize takes them.
    QSizeF Start;
    float Scale;
    QSizeF Expected;
};

class ControllerLimitTest : public ScrollViewControllerTest, public ::testing::WithParamInterface<TLimitCase>
{
};

TEST_P(ControllerLimitTest, ContentStaysBetweenTheViewAndTheLimit)
{
    const TLimitCase &c = GetParam();
    // The zoom is set before the size, because the upper limit depends on it.
    Ctl->SetScaleValue(c.Scale);
    Ctl->SetContentSize(c.Start);
    TControl *button = c.Plus ? static_cast<TControl *>(Ctl->RightBtn()) : static_cast<TControl *>(Ctl->LeftBtn());
    Press(button, Qt::ControlModifier);
    // The press and five ticks make six steps. The cases are 18, 20 and 10 away from their bounds,
    // so steps of ten would run past them if nothing stopped the size.
    for (int i = 0; i < 5; ++i)
        Ctl->AutoTimerTick();
    Release(button);
    EXPECT_EQ(Ctl->ContentSize(), c.Expected);
}

// At zoom 0.5 the limit of 6000 units becomes 6000 * 0.5 = 3000. The height stays at 900 in all
// three cases, since the left and right buttons change the width alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerLimitTest,
    // The bound rectangle is the view shrunk by 1 on each side: a 302 wide view.
    ::testing::Values(TLimitCase{"MinusStopsAtTheViewWidth", false, QSizeF(320, 900), 1, QSizeF(302, 900)},
                      TLimitCase{"PlusStopsAt6000Units", true, QSizeF(5980, 900), 1, QSizeF(6000, 900)},
                      TLimitCase{"LimitScalesWithZoom", true, QSizeF(2990, 900), 0.5f, QSizeF(3000, 900)}),
    [](const ::testing::TestParamInfo<TLimitCase> &AInfo) { return std::string(AInfo.param.Name); });

struct TWheelCase
{
    const char *Name;
    Qt::KeyboardModifiers Mods;
    // Horizontal value first, then vertical.
    QPointF Expected;
};

class ControllerWheelTest : public ScrollViewControllerTest, public ::testing::WithParamInterface<TWheelCase>
{
};

TEST_P(ControllerWheelTest, WheelOverABarScrollsThatBar)
{
    // Halfway across the vertical bar, which is 16 wide, and 40 down its length of 168.
    const QPoint at = View->mapFromScene(Ctl->VScrollBar()->LocalToAbsolute(QPointF(8, 40)));
    // An angle of -120 is one notch towards the user, which must raise the scroll value. The pixel
    // delta is left empty, as with an ordinary mouse wheel.
    QWheelEvent ev(QPointF(at), QPointF(View->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   GetParam().Mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View->viewport(), &ev);
    ASSERT_FALSE(Scrolls.isEmpty());
    EXPECT_EQ(Scrolls.last(), GetParam().Expected);
    // The values reported to the callback and those kept by the controller must agree.
    EXPECT_EQ(QPointF(Ctl->HScrollValue(), Ctl->VScrollValue()), GetParam().Expected);
}

// The same notch moves 36 plainly and the full 120 with Ctrl. Shift keeps the plain step but sends
// it to the horizontal bar, although the mouse is over the vertical one.
INSTANTIATE_TEST_SUITE_P(Cases, ControllerWheelTest,
                         ::testing::Values(TWheelCase{"Plain", {}, QPointF(0, 36)},
                                           TWheelCase{"Ctrl", Qt::ControlModifier, QPointF(0, 120)},
                                           TWheelCase{"ShiftMovesTheOtherBar", Qt::ShiftModifier, QPointF(36, 0)}),
                         [](const ::testing::TestParamInfo<TWheelCase> &AInfo) {
                             return std::string(AInfo.param.Name);
                         });

} // namespace
