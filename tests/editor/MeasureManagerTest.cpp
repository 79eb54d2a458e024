// The measurement manager over a real page worker in its work view: Ctrl
// hovering, dragging the selection, what clears the marks, the status-bar
// switch, and a worker that goes away.
#include "SelectFrameTestFixture.h"
#include "support/UserInput.h"

#include "editor/tools/UMeasureMentManager.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "options/UBrimLakeOptions.h"

#include <QHBoxLayout>
#include <QTest>

#include <algorithm>

namespace {

// A big component under a small one, and two squares 250 apart.
const QByteArray MeasureMgrControls = R"(<controls>
  <control controlID="BIG" controlTypeID="Shape" x="100" y="100" w="300" h="200" zOrder="0"/>
  <control controlID="SMALL" controlTypeID="Shape" x="150" y="150" w="50" h="50" zOrder="1"/>
  <control controlID="A" controlTypeID="Shape" x="20" y="400" w="40" h="40" zOrder="2"/>
  <control controlID="B" controlTypeID="Shape" x="310" y="400" w="40" h="40" zOrder="3"/>
</controls>)";

// The manager exists before the page does: a test calls Build, hands the worker W to M with
// SetPageWorker, and then feeds M pointer and key input in window coordinates. Results are read
// back as numbers through Values, as rectangles through ComBounds and MeasureBoundsRecs, or from
// the overlay controls in Layer.
class MeasureManager : public framefixture::FrameTest
{
protected:
    // The option must be on before the manager is made, because a new manager takes its on or off
    // state from it.
    void SetUp() override
    {
        FrameTest::SetUp();
        GetAppOption()->IsOpenMeasureMent = true;
        M = std::make_unique<TMeasureMentManager>();
    }
    // M is freed ahead of the base fixture's own teardown. The option belongs to the application
    // and outlives a test, so it is put back on here for the tests that follow one which switched
    // it off.
    void TearDown() override
    {
        M.reset();
        GetAppOption()->IsOpenMeasureMent = true;
        FrameTest::TearDown();
    }
    // A content point in the coordinates of the view's window.
    QPointF WindowPoint(const QPointF &AContent) const
    {
        // ViewPoint gives the point in the port's coordinates and mapTo carries it on to the
        // top-level window, which is what MouseDown and MouseMove of the manager are given.
        return QPointF(Port()->mapTo(View->window(), ViewPoint(AContent)));
    }
    // Sorted, so that expectations do not depend on the order in which the manager makes its
    // records; int() drops a fraction.
    QList<int> Values() const
    {
        QList<int> v;
        for (const TMeasureMentRec &r : M->MeasureRecs())
            v << int(r.Value);
        std::sort(v.begin(), v.end());
        return v;
    }
    void CtrlHover(const QPointF &AContent) { M->MouseMove(Qt::ControlModifier, WindowPoint(AContent)); }

    std::unique_ptr<TMeasureMentManager> M;
};

TEST_F(MeasureManager, CtrlOverAComponentWithNothingSelectedShowsTheFourPageEdgeDistances)
{
    Build(MtDesktop, QSize(1024, 768), MeasureMgrControls);
    M->SetPageWorker(W);
    Group()->SelNone(true);
    // B covers x 310 to 350 and y 400 to 440, so its left and top distances are 310 and 400, and
    // the right and bottom ones are the page size less 350 and less 440. With a root group of 1024
    // x 768 that would be 674 and 328.
    CtrlHover(QPointF(330, 420)); // on B
    const QSizeF page = W->RootGroup()->Size();
    QList<int> expected = {310, 400, int(page.width()) - 350, int(page.height()) - 440};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(), expected);
    EXPECT_TRUE(M->IsMeasuring());
    ASSERT_NE(M->Layer(), nullptr);
    EXPECT_EQ(M->Layer()->MeasuringLines().Control(0)->ParentControl(), View->Container())
        << "the overlay lives in the work container";

    // Releasing Ctrl ends it.
    M->KeyUp(Qt::Key_Control, QChar(), Qt::NoModifier);
    // Ending a measurement hides the line but keeps its control, which is why Control(0) can still
    // be asked for its visibility.
    EXPECT_FALSE(M->IsShowing());
    EXPECT_FALSE(M->IsMeasuring());
    EXPECT_FALSE(M->Layer()->MeasuringLines().Control(0)->Visible());

    // So does a move without Ctrl when the release went elsewhere.
    CtrlHover(QPointF(330, 420));
    ASSERT_TRUE(M->IsMeasuring());
    // The pointer stays on the same point of B, so the missing modifier alone has to end the
    // measuring.
    M->MouseMove(Qt::NoModifier, WindowPoint(QPointF(330, 420)));
    EXPECT_FALSE(M->IsMeasuring());
    EXPECT_FALSE(M->IsShowing());
}

TEST_F(MeasureManager, CtrlOverAComponentUnderTheSelectionMeasuresOnlyOutsideIt)
{
    Build(MtDesktop, QSize(1024, 768), MeasureMgrControls);
    M->SetPageWorker(W);
    Select({"SMALL"});
    // Showing and measuring are separate states: here there is nothing to draw, yet the manager
    // still counts as measuring because Ctrl is held.
    CtrlHover(QPointF(175, 175)); // inside SMALL, over BIG which lies below it
    EXPECT_FALSE(M->IsShowing());
    EXPECT_TRUE(M->IsMeasuring()) << "Ctrl keeps link arrows away even without a target";

    // SMALL covers 150 to 200 both ways and BIG covers x 100 to 400, y 100 to 300. That leaves 50
    // on the left, 50 at the top, 400 - 200 = 200 on the right and 300 - 200 = 100 at the bottom.
    CtrlHover(QPointF(300, 250)); // on BIG, outside SMALL
    // SMALL lies inside BIG: its distances to BIG's four edges.
    EXPECT_EQ(Values(), (QList<int>{50, 50, 100, 200}));
    EXPECT_EQ(M->ComBounds(), QList<QRectF>{Com("BIG")->BoundsRect()});
    ASSERT_FALSE(M->MeasureBoundsRecs().isEmpty()) << "Ctrl outlines the selection";
    EXPECT_EQ(M->MeasureBoundsRecs().last().RelativeBounds, Com("SMALL")->BoundsRect());

    // Another component beside the selection: one line between them.
    Select({"A"});
    CtrlHover(QPointF(330, 420));
    // A ends at x 60 and B starts at x 310, which makes 250. Both have the same top and height, so
    // there is no vertical distance to add a second value.
    EXPECT_EQ(Values(), QList<int>{250});
}

TEST_F(MeasureManager, AOnePixelDragShowsNothingTwoPixelsDo)
{
    Build();
    M->SetPageWorker(W);
    Select({"S1"});
    const QPointF press(140, 120);
    // The frame gets the press first and the manager second, and the moves below keep that order:
    // the manager measures the frame where the move has already put it.
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(press));
    M->MouseDown(WindowPoint(press));
    MoveTo(press + QPointF(1, 0), {});
    M->MouseMove(Qt::NoModifier, WindowPoint(press + QPointF(1, 0)));
    // The frame is already dragging after one pixel, so the empty result comes from the manager's
    // own threshold and not from a drag that never began.
    ASSERT_TRUE(F->Moving());
    EXPECT_FALSE(M->IsShowing());

    MoveTo(press + QPointF(2, 0), {});
    M->MouseMove(Qt::NoModifier, WindowPoint(press + QPointF(2, 0)));
    EXPECT_TRUE(M->IsShowing());
    // S2 to the right (centres level) and B1 below (left edges level).
    EXPECT_EQ(M->ComBounds(), (QList<QRectF>{Com("B1")->BoundsRect(), Com("S2")->BoundsRect()}));
    // S1 covers x 100 to 180 and y 100 to 140. Moved right by two its edge is at 182, which leaves
    // 38 to S2 at x 220; the 160 down to B1 at y 300 does not change with a sideways move.
    EXPECT_EQ(Values(), (QList<int>{38, 160})) << "from the frame moved by two";

    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(press + QPointF(2, 0)));
    M->MouseUp();
    EXPECT_FALSE(M->IsShowing());
    // The release also resets the remembered press point, so the next move does not measure from
    // an old one.
    EXPECT_EQ(M->DownPoint(), QPointF(0, 0));
}

TEST_F(MeasureManager, DraggingACopyMeasuresItAgainstTheCopiedComponentsAndOutlinesBoth)
{
    Build();
    M->SetPageWorker(W);
    Select({"S1"});
    const QPointF press(140, 120);
    brim::test::UserPress(Port(), Qt::LeftButton, Qt::AltModifier, ViewPoint(press));
    M->MouseDown(WindowPoint(press));
    // Alt is held from the press to the release, which makes the frame drag a copy while S1 stays
    // where it is.
    for (const QPointF &to : {press + QPointF(0, 40), press + QPointF(0, 80)}) {
        MoveTo(to, Qt::AltModifier);
        M->MouseMove(Qt::AltModifier, WindowPoint(to));
    }
    ASSERT_TRUE(F->Cloning());
    // The copy at y 180: B1 below (left edges level) and S1 itself above.
    const QRectF copy(100, 180, 80, 40);
    EXPECT_EQ(M->ComBounds(), (QList<QRectF>{Com("B1")->BoundsRect(), Com("S1")->BoundsRect()}));
    // The copy covers y 180 to 220: 180 - 140 = 40 up to the bottom of S1, and 300 - 220 = 80 down
    // to B1.
    EXPECT_EQ(Values(), (QList<int>{40, 80}));
    // The order matters: the moving copy comes first and without a size, the component it was
    // copied from second and with its size.
    ASSERT_EQ(M->MeasureBoundsRecs().size(), 2);
    EXPECT_EQ(M->MeasureBoundsRecs()[0].RelativeBounds, copy);
    EXPECT_FALSE(M->MeasureBoundsRecs()[0].NeedMeasureSize);
    EXPECT_EQ(M->MeasureBoundsRecs()[1].RelativeBounds, Com("S1")->BoundsRect());
    EXPECT_TRUE(M->MeasureBoundsRecs()[1].NeedMeasureSize);
    const TMeasureRectangles &outlines = M->Layer()->MeasureRectangles();
    ASSERT_EQ(outlines.Count(), 2);
    EXPECT_TRUE(outlines.Control(0)->Visible());
    EXPECT_TRUE(outlines.Control(1)->Visible());
    // Outline controls are sized in overlay pixels, so the 80 x 40 of S1 is multiplied by the
    // worker's zoom.
    EXPECT_EQ(outlines.Control(1)->Size(), QSizeF(80, 40) * W->ScaleValue());

    brim::test::UserRelease(Port(), Qt::LeftButton, Qt::AltModifier, ViewPoint(press + QPointF(0, 80)));
    M->MouseUp();
    EXPECT_FALSE(M->IsShowing());
    EXPECT_FALSE(outlines.Control(0)->Visible());
}

TEST_F(MeasureManager, AltWithCtrlTheWheelAndScrollingClear)
{
    Build(MtDesktop, QSize(1024, 2000), MeasureMgrControls);
    M->SetPageWorker(W);
    Select({"A"});
    struct TCase
    {
        const char *Name;
        std::function<void()> Clear;
    };
    // The lambdas run inside the loop, so WindowPoint is worked out at the scroll position of that
    // moment. The wheel case calls Cancel directly, and the scroll case calls W->Scroll() itself
    // after moving the area.
    const TCase cases[] = {
        {"Alt with Ctrl", [this] { M->MouseMove(Qt::ControlModifier | Qt::AltModifier, WindowPoint({330, 420})); }},
        {"wheel", [this] { M->Cancel(); }},
        {"scroll", [this] { W->ScrollArea()->SetPosValue(QPointF(0, 40)); W->Scroll(); }},
        {"move without Ctrl", [this] { M->MouseMove(Qt::NoModifier, WindowPoint({330, 420})); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The scroll case leaves the area at 40, so each round starts again from the top.
        W->ScrollArea()->SetPosValue(QPointF(0, 0));
        CtrlHover(QPointF(330, 420));
        // Without marks on show first, the checks after Clear would pass without proving anything.
        ASSERT_TRUE(M->IsShowing());
        c.Clear();
        EXPECT_FALSE(M->IsShowing());
        EXPECT_FALSE(M->Layer()->MeasuringLines().Control(0)->Visible());
    }
}

TEST_F(MeasureManager, A250UnitGapAt200PercentIsA500PixelLineLabelled250)
{
    Build(MtDesktop, QSize(1024, 768), MeasureMgrControls);
    M->SetPageWorker(W);
    W->ApplyScale(2);
    View->Container()->ScrollArea()->ReAlign(0, 0);
    // At 200 % the row with A and B starts at 400 * 2 = 800 pixels, so the area is scrolled down
    // towards it.
    W->ScrollArea()->SetPosValue(QPointF(0, 300));
    Select({"A"});
    CtrlHover(QPointF(330, 420));
    ASSERT_EQ(Values(), QList<int>{250});
    TMeasuringLine *line = M->Layer()->MeasuringLines().Control(0);
    ASSERT_NE(line, nullptr);
    // The line is as long as the zoomed gap, 250 * 2, while the label keeps the page value.
    EXPECT_EQ(line->Width(), 500);
    EXPECT_EQ(line->LabelText(), QStringLiteral("250"));
}

TEST_F(MeasureManager, TheStatusBarSwitchTurnsItOffAndRemembersIt)
{
    Build(MtDesktop, QSize(1024, 768), MeasureMgrControls);
    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    row->addStretch(1);
    bar.resize(400, 26);
    M->SetPageWorker(W);
    M->InsertControlButton(&bar);
    // The second call must find the button already there and add nothing.
    M->InsertControlButton(&bar);
    ASSERT_EQ(bar.findChildren<TVXSpeedButton *>().size(), 1) << "once only";
    TVXSpeedButton *btn = M->MeasureSwitchBtn();
    ASSERT_NE(btn, nullptr);
    EXPECT_TRUE(btn->IsChecked());
    EXPECT_TRUE(W->IsMeasuring());
    // The hint names what a click will do, not the present state, so it reads the opposite way
    // after the click.
    EXPECT_EQ(HintManager()->HintOf(btn), QStringLiteral("Disable specs"));

    Select({"A"});
    CtrlHover(QPointF(330, 420));
    ASSERT_TRUE(M->IsShowing());
    bar.show();
    brim::test::UserClick(btn, Qt::LeftButton);
    EXPECT_FALSE(btn->IsChecked());
    EXPECT_FALSE(M->IsOpenMeasureMent());
    EXPECT_FALSE(M->IsShowing()) << "switching off clears";
    EXPECT_FALSE(W->IsMeasuring());
    // The click writes the new state to the application option as well, which is how the manager
    // made at the end of this test comes up switched off.
    EXPECT_FALSE(GetAppOption()->IsOpenMeasureMent);
    EXPECT_EQ(HintManager()->HintOf(btn), QStringLiteral("Enable specs"));
    CtrlHover(QPointF(330, 420));
    EXPECT_FALSE(M->IsShowing()) << "off: moves do nothing";

    // A new manager starts from the option.
    TMeasureMentManager next;
    EXPECT_FALSE(next.IsOpenMeasureMent());
}

TEST_F(MeasureManager, AFreedWorkerIsForgottenWithItsOverlayAndButton)
{
    Build(MtDesktop, QSize(1024, 768), MeasureMgrControls);
    QWidget bar;
    new QHBoxLayout(&bar);
    M->SetPageWorker(W);
    M->InsertControlButton(&bar);
    Select({"A"});
    CtrlHover(QPointF(330, 420));
    ASSERT_TRUE(M->IsShowing());
    // A QPointer turns null when its object is deleted, so it can tell later whether the overlay
    // went with the worker.
    QPointer<TMeasureMentLayer> layer = M->Layer();

    // The container lets go of the worker before it is deleted. The fixture's own pointers to the
    // worker and its frame are cleared right after, so that nothing in the teardown follows them.
    View->Container()->SetWorker(nullptr);
    delete W;
    W = nullptr;
    Worker = nullptr;
    F = nullptr;
    EXPECT_EQ(M->PageWorker(), nullptr);
    EXPECT_TRUE(layer.isNull());
    EXPECT_EQ(M->MeasureSwitchBtn(), nullptr);
    EXPECT_TRUE(bar.findChildren<TVXSpeedButton *>().isEmpty());
    EXPECT_FALSE(M->IsShowing());
    // Input without a worker is harmless.
    M->MouseDown(QPointF(10, 10));
    M->MouseMove(Qt::ControlModifier, QPointF(20, 20));
    M->KeyUp(Qt::Key_Control, QChar(), Qt::ControlModifier);
    M->MouseUp();
    EXPECT_FALSE(M->IsShowing());
}

} // namespace
