/*
 * Drags the selection frame to chosen points of the scroll area and checks when the worker starts,
 * advances and stops scrolling by itself. The tests build a page taller than the view and normally
 * select S1, so that the frame lies over it. AutoScrollByDrag then gets a point in frame
 * coordinates and answers whether scrolling runs. Ticks are called by hand, so no test waits for
 * the timer.
 */
#include "SelectionStandInsTest.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimSelectFrame.h"

using namespace selstandins;

namespace {

class AutoScroll : public SelectionFixture
{
protected:
    // A drag point given in scroll-area coordinates, as the frame passes it.
    QPointF FramePointAt(const QPointF &AAreaPoint) const
    {
        TControl *area = C->ScrollArea()->ScrollAreaControl();
        // The result depends on where the frame stands now, so select or move the frame first and
        // convert the point afterwards.
        return W->SelectFrame()->AbsoluteToLocal(area->LocalToAbsolute(AAreaPoint));
    }
    float ClientW() const { return C->ScrollArea()->ClientWidth(); }
    float ClientH() const { return C->ScrollArea()->ClientHeight(); }
};

TEST_F(AutoScroll, StartsNearTheEdgeOnlyForWebAndBlankPages)
{
    struct TCase
    {
        TBrimPlatform Platform;
        int Where; // 0 bottom, 1 top, 2 right, 3 middle
        bool Runs;
        bool Hori;
        bool Vert;
        bool Forward;
    } cases[] = {
        {MtWeb, 0, true, false, true, true},     {MtWeb, 1, true, false, true, false},
        {MtWeb, 2, false, false, false, false},  {MtWeb, 3, false, false, false, false},
        {MtBlank, 2, true, true, false, true},   {MtBlank, 0, true, false, true, true},
        {MtDesktop, 0, false, false, false, false},
        {MtMobile, 0, false, false, false, false},
    };
    for (const TCase &c : cases) {
        Build(c.Platform, QSize(1024, 3000));
        Select({"S1"}); // frame at 300,150 of 100 x 60
        ASSERT_TRUE(W->SelectFrame()->Visible());
        QPointF at;
        switch (c.Where) {
        case 0: at = QPointF(ClientW() / 2, ClientH() - 10); break;
        case 1: at = QPointF(ClientW() / 2, 10); break;
        case 2: at = QPointF(ClientW() - 10, ClientH() / 2); break;
        default: at = QPointF(ClientW() / 2, ClientH() / 2); break;
        }
        // The deltas are 3,3 in all cases, even at the top edge, where scrolling runs backward.
        // There the edge decides the direction, not the sign of the movement.
        const bool runs = W->AutoScrollByDrag(FramePointAt(at), 3, 3);
        EXPECT_EQ(runs, c.Runs) << c.Platform << " at " << c.Where;
        EXPECT_EQ(W->IsAutoScrolling(), c.Runs) << c.Platform << " at " << c.Where;
        EXPECT_EQ(W->IsAutoScrollTimerActive(), c.Runs) << c.Platform << " at " << c.Where;
        EXPECT_EQ(W->AutoScrollDirections().Hori, c.Hori) << c.Platform << " at " << c.Where;
        EXPECT_EQ(W->AutoScrollDirections().Vert, c.Vert) << c.Platform << " at " << c.Where;
        // Forward has no meaning without a running scroll; the false in those rows is just a
        // filler.
        if (c.Runs) {
            EXPECT_EQ(W->AutoScrollDirections().Forward, c.Forward) << c.Platform << " at " << c.Where;
        }
        W->StopAutoScroll();
        // Takes the view and worker down before the next case builds its own. The fixture calls it
        // once more after the test, when the pointers are already null.
        TearDown();
    }
}

TEST_F(AutoScroll, EachTickMovesFrameAndViewUntilTheLimit)
{
    Build(MtWeb, QSize(1024, 3000));
    Select({"S1"});
    TBrimSelectFrame *frame = W->SelectFrame();
    ASSERT_TRUE(W->AutoScrollByDrag(FramePointAt(QPointF(ClientW() / 2, ClientH() - 5)), 0, 4));
    // Read after the start, so that the two ticks alone account for the difference: 10 each, 20
    // together, for the frame and the view alike.
    const float y0 = frame->Y();
    const QPointF pos0 = C->ScrollArea()->PosValue();
    W->AutoScrollTick();
    W->AutoScrollTick();
    EXPECT_FLOAT_EQ(frame->Y(), y0 + 20);
    EXPECT_FLOAT_EQ(frame->X(), 300) << "only the vertical direction";
    EXPECT_NEAR(C->ScrollArea()->PosValue().y(), pos0.y() + 20, 0.01);

    // Beyond 6000 the frame stays where it is.
    frame->SetPosition(QPointF(frame->X(), 5950));
    // The top at 5950 is still below the limit, but with the height of 60 the frame already ends
    // at 6010, so the tick must not add its 10.
    W->AutoScrollTick();
    EXPECT_FLOAT_EQ(frame->Y(), 5950);

    // Moving back away from the edge stops it.
    frame->SetPosition(QPointF(300, 150));
    EXPECT_FALSE(W->AutoScrollByDrag(FramePointAt(QPointF(ClientW() / 2, ClientH() / 2)), 0, -4));
    EXPECT_FALSE(W->IsAutoScrolling());
    EXPECT_FALSE(W->IsAutoScrollTimerActive());
    EXPECT_TRUE(W->AutoScrollDirections().IsEmpty());
}

// Emptying the worker for the next page ends a running auto-scroll: the timer
// stops and no direction is left, so nothing keeps moving on the next page.
TEST_F(AutoScroll, ClearingThePageStopsTheTimer)
{
    Build(MtWeb, QSize(1024, 3000));
    Select({"S1"});
    ASSERT_TRUE(W->AutoScrollByDrag(FramePointAt(QPointF(ClientW() / 2, ClientH() - 5)), 0, 4));
    ASSERT_TRUE(W->IsAutoScrollTimerActive());
    W->Clear(false, false);
    EXPECT_FALSE(W->IsAutoScrolling());
    EXPECT_FALSE(W->IsAutoScrollTimerActive());
    EXPECT_TRUE(W->AutoScrollDirections().IsEmpty());
}

TEST_F(AutoScroll, NeverWhileAGroupIsEdited)
{
    Build(MtWeb, QSize(1024, 3000));
    W->SelComsInSpecifiedGroup(QStringLiteral("G1"), QStringLiteral("C1"));
    ASSERT_NE(W->ActiveGroup(), W->RootGroup());
    // The same point starts scrolling in the tests above, so the refusal here comes from the group
    // being edited.
    EXPECT_FALSE(W->AutoScrollByDrag(FramePointAt(QPointF(ClientW() / 2, ClientH() - 5)), 0, 4));
    EXPECT_FALSE(W->IsAutoScrolling());
}

} // namespace
