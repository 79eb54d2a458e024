// Pressing, dragging and releasing the selection frame: moves with grid
// snapping and axis locking, copies by Alt-drag, sizing by the grips, and the
// one undo step each gesture leaves.
#include "SelectFrameTestFixture.h"
#include "support/UserInput.h"

#include "editor/UUndo.h"

#include <QSet>

using framefixture::FrameTest;
using G = TBrimSelectFrame;

namespace {

// Counts the steps by undoing until nothing is left, then redoes the same number to restore the
// page. The components really move back and forth on the way, so read change counters before
// calling this.
int UndoDepth(TBrimPageWorker *AWorker)
{
    int n = 0;
    TUndoManager *m = AWorker->UndoManager();
    while (m->CanUndo()) {
        m->Undo();
        ++n;
    }
    for (int i = 0; i < n; ++i)
        m->Redo();
    return n;
}

} // namespace

// ---------------------------------------------------------------- moving

namespace {

TEST_F(FrameTest, DragMovesTheSelectionAtReleaseAsOneUndoStep)
{
    Build();
    Select({"S1", "S2"});
    // The counters start watching after the selection is made, so they count only what the drag
    // does.
    framefixture::TBoundsCounter b1, b2;
    b1.Watch(Com("S1"));
    b2.Watch(Com("S2"));
    // The first point is the press and the rest are moves, so the total is (180, 150) - (150, 120)
    // = (30, 30), which is added to both components' positions.
    Drag({{150, 120}, {160, 125}, {170, 130}, {180, 150}});
    EXPECT_EQ(Com("S1")->Position(), QPointF(130, 130));
    EXPECT_EQ(Com("S2")->Position(), QPointF(250, 130));
    EXPECT_EQ(F->Position(), QPointF(130, 130));
    // Three moves but one bounds change per component: positions are written at the release, not
    // on the way. This is checked before UndoDepth, whose undo and redo would move the components
    // again.
    EXPECT_EQ(b1.Total(), 1);
    EXPECT_EQ(b2.Total(), 1);

    ASSERT_EQ(UndoDepth(W), 1);
    W->UndoManager()->Undo();
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("S2")->Position(), QPointF(220, 100));
    W->UndoManager()->Redo();
    EXPECT_EQ(Com("S1")->Position(), QPointF(130, 130));
}

TEST_F(FrameTest, ComponentsStayWhileTheDragRuns)
{
    Build();
    Select({"S1"});
    // The gesture is sent in parts instead of through Drag, so that the state between press and
    // release can be examined. In that state the frame has moved by (30, 20) and the component has
    // not.
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint({120, 120}));
    MoveTo({150, 140}, {});
    EXPECT_EQ(F->Position(), QPointF(130, 120));
    EXPECT_TRUE(F->Moving());
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint({150, 140}));
    EXPECT_FALSE(F->Moving());
    EXPECT_EQ(Com("S1")->Position(), QPointF(130, 120));
}

TEST_F(FrameTest, ClickWithoutMovementLeavesNoUndoStepAndNoBoundsMessage)
{
    Build();
    Select({"S1"});
    framefixture::TBoundsCounter bounds;
    bounds.Watch(Com("S1"));
    // A single point means press and release at the same place, without a move between them.
    Drag({{120, 120}});
    EXPECT_EQ(UndoDepth(W), 0);
    EXPECT_EQ(bounds.Total(), 0);
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
}

TEST_F(FrameTest, ComponentThatCannotMoveStaysPut)
{
    Build();
    // One component that cannot move holds the whole selection: S2 could move by (40, 30) but
    // stays as well, and no undo step is left.
    Com("S1")->SetCanMove(false);
    Select({"S1", "S2"});
    Drag({{150, 120}, {190, 150}});
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("S2")->Position(), QPointF(220, 100));
    EXPECT_EQ(UndoDepth(W), 0);
}

// ---------------------------------------------------------------- grid snapping

struct TGridCase
{
    const char *Name;
    QPointF Start;
    // The raw pointer movement before any snapping, in page units.
    QPointF Delta;
    QPointF Expected;
};

class GridMoveTest : public FrameTest, public ::testing::WithParamInterface<TGridCase>
{
};

TEST_P(GridMoveTest, FrameMovesOntoTheGrid)
{
    const TGridCase &c = GetParam();
    Build();
    // Placed before it is selected, so that the frame starts from the case's position.
    Com("S1")->SetPosition(c.Start);
    Select({"S1"});
    W->Params()->SetSnapGridSize(10);
    W->Params()->SetIsSnapToGrid(true);
    // The target is calculated directly, without mouse events. The leading false stands for Ctrl
    // not being held, which would switch the grid off.
    EXPECT_EQ(F->CalcMoveTarget(false, float(c.Delta.x()), float(c.Delta.y()), F->Width(), F->Height()),
              c.Expected);
}

// With a grid of 10, an axis that is off the grid goes to the line it passes: 13 + 8 = 21 passes
// 20, while 13 + 5 = 18 reaches no line and stays at 13. Meanwhile an axis already on the grid
// waits, even for a movement of 25. With both axes on the grid, only whole steps count, cut toward
// zero: 17 gives 10, -12 gives -10 and 9 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, GridMoveTest,
    ::testing::Values(TGridCase{"off_grid_past_the_next_line", {13, 30}, {8, 0}, {20, 30}},
                      TGridCase{"off_grid_short_of_the_next_line", {13, 30}, {5, 0}, {13, 30}},
                      TGridCase{"off_grid_back_past_the_line", {13, 30}, {-4, 0}, {10, 30}},
                      TGridCase{"off_grid_y_does_not_move", {13, 30}, {8, 25}, {20, 30}},
                      TGridCase{"only_y_off_grid", {20, 33}, {30, 8}, {20, 40}},
                      TGridCase{"on_grid_whole_steps", {20, 30}, {17, -12}, {30, 20}},
                      TGridCase{"on_grid_small_step", {20, 30}, {9, 9}, {20, 30}}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(FrameTest, GridSnappedDragEndsOnAGridLine)
{
    Build();
    Com("S1")->SetPosition(QPointF(13, 30));
    Select({"S1"});
    W->Params()->SetSnapGridSize(10);
    W->Params()->SetIsSnapToGrid(true);
    // The press at (40, 40) lies inside S1, and the 8 units take its left edge from 13 past the
    // line at 20.
    Drag({{40, 40}, {48, 40}});
    EXPECT_EQ(Com("S1")->Position(), QPointF(20, 30));
}

// Showing the grid and snapping to it are two settings: the canvas draws
// the grid by the one and a drag snaps by the other.
TEST_F(FrameTest, TheGridIsDrawnAndSnappedToByTwoSeparateSettings)
{
    Build();
    W->Params()->SetSnapGridSize(10);
    struct Case
    {
        bool Show, Snap;
        QPointF Expected; // S1 from (13, 30), dragged 8 to the right
    };
    // Showing the grid alone leaves the plain sum 13 + 8 = 21; both cases with snapping on end at
    // 20. The position is set again in each pass because the previous drag moved S1.
    for (const Case &c : {Case{true, false, {21, 30}}, Case{false, true, {20, 30}}, Case{true, true, {20, 30}}}) {
        SCOPED_TRACE(std::string("show ") + (c.Show ? "on" : "off") + ", snap " + (c.Snap ? "on" : "off"));
        Com("S1")->SetPosition(QPointF(13, 30));
        Select({"S1"});
        W->Params()->SetIsShowGrid(c.Show);
        W->Params()->SetIsSnapToGrid(c.Snap);
        EXPECT_EQ(W->ShellFrame()->IsShowGrid(), c.Show);
        Drag({{40, 40}, {48, 40}});
        EXPECT_EQ(Com("S1")->Position(), c.Expected);
    }
}

TEST_F(FrameTest, MoveTargetIsRoundedHalvesToEvenUnlessCtrlIsHeld)
{
    Build();
    Select({"S1"}); // at (100, 100)
    // Two halves are needed to tell the rounding rule: 102.5 goes down to 102 and 103.5 goes up to
    // 104, the even neighbour both times.
    EXPECT_EQ(F->CalcMoveTarget(false, 2.5f, 3.5f, 80, 40), QPointF(102, 104));
    EXPECT_EQ(F->CalcMoveTarget(true, 2.5f, 3.5f, 80, 40), QPointF(102.5, 103.5));
    W->Params()->SetIsSnapToGrid(true);
    EXPECT_EQ(F->CalcMoveTarget(true, 7.25f, 3, 80, 40), QPointF(107.25, 103)) << "no grid with Ctrl";
}

// ---------------------------------------------------------------- axis lock and free moves

struct TAxisCase
{
    const char *Name;
    QPointF Delta;
    QPointF Expected; // S1's new position, from (100, 100)
};

class ShiftDragTest : public FrameTest, public ::testing::WithParamInterface<TAxisCase>
{
};

TEST_P(ShiftDragTest, ShiftLocksTheMoveToOneAxis)
{
    const TAxisCase &c = GetParam();
    Build();
    Select({"S1"});
    const QPointF from(120, 120);
    // Shift at the press would toggle the selection; it is pressed during the drag.
    Drag({from, from + c.Delta}, {}, Qt::ShiftModifier, Qt::ShiftModifier);
    EXPECT_EQ(Com("S1")->Position(), c.Expected);
}

// The axis with the larger distance wins, whatever its sign: -25 against -5 keeps the horizontal
// part and drops the vertical one. Equal distances count as horizontal.
INSTANTIATE_TEST_SUITE_P(Axes, ShiftDragTest,
                         ::testing::Values(TAxisCase{"mostly_right", {30, 10}, {130, 100}},
                                           TAxisCase{"mostly_down", {10, 30}, {100, 130}},
                                           TAxisCase{"tie_goes_horizontal", {20, 20}, {120, 100}},
                                           TAxisCase{"left_and_up", {-25, -5}, {75, 100}}),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(FrameTest, CtrlDragMovesFreelyWithoutGridOrRounding)
{
    Build();
    Select({"S1"});
    // The zoom is chosen to produce a fraction, 3 / 0.8 = 3.75. At 100 % a whole pixel is a whole
    // unit, and missing rounding could not be seen.
    W->ApplyScale(0.8f); // 3 view pixels are 3.75 units
    W->Params()->SetSnapGridSize(10);
    // The grid is switched on so that the result also shows Ctrl overriding it; a snapped drag
    // could not end at 103.75.
    W->Params()->SetIsSnapToGrid(true);
    // Worked out after the zoom is set, since the view position of a page point depends on it.
    const QPoint from = ViewPoint({120, 120});
    brim::test::UserPress(Port(), Qt::LeftButton, {}, from);
    // Built by hand so that the move carries both the held left button and Ctrl. The changed
    // button is NoButton, as Qt expects for a move.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(3, 0), Port()->mapToGlobal(from + QPoint(3, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(Port(), &move);
    brim::test::UserRelease(Port(), Qt::LeftButton, Qt::ControlModifier, from + QPoint(3, 0));
    EXPECT_DOUBLE_EQ(Com("S1")->X(), 103.75);
    EXPECT_DOUBLE_EQ(Com("S1")->Y(), 100);
}

// ---------------------------------------------------------------- copy by Alt-drag

TEST_F(FrameTest, AltDragCopiesWithNewIDsAndLeavesTheSources)
{
    Build();
    Select({"S1", "S2"});
    const int before = Group()->Items().size();
    // Alt is held at the press, during the moves and at the release. The total movement is (10,
    // 60), so the copies belong at (110, 160) and (230, 160).
    Drag({{150, 120}, {150, 170}, {160, 180}}, Qt::AltModifier, Qt::AltModifier, Qt::AltModifier);
    ASSERT_EQ(Group()->Items().size(), before + 2);
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("S2")->Position(), QPointF(220, 100));

    QSet<QString> ids;
    // A set drops duplicates, so it is as large as the item list only if no ID occurs twice.
    for (TBrimComponent *c : Group()->Items())
        ids.insert(c->ID());
    EXPECT_EQ(ids.size(), Group()->Items().size()) << "copies get IDs of their own";
    // After the release the selection consists of the copies, no longer of the sources.
    const QList<TBrimComponent *> copies = Group()->SelItems();
    ASSERT_EQ(copies.size(), 2);
    for (TBrimComponent *c : copies) {
        EXPECT_NE(c->ID(), QStringLiteral("S1"));
        EXPECT_NE(c->ID(), QStringLiteral("S2"));
    }
    // The positions are compared as a sum, (340, 320), so the test does not depend on which copy
    // comes first in the selection.
    EXPECT_EQ(copies[0]->Position() + copies[1]->Position(), QPointF(110 + 230, 160 + 160));
}

TEST_F(FrameTest, AltDragUnderFourUnitsCopiesNothing)
{
    Build();
    Select({"S1"});
    const int before = Group()->Items().size();
    // The pointer moves 3 units on both axes, one short of the limit. The gesture then does
    // nothing at all: it does not turn into a move, and the frame returns to its start.
    Drag({{120, 120}, {123, 117}}, Qt::AltModifier, Qt::AltModifier, Qt::AltModifier);
    EXPECT_EQ(Group()->Items().size(), before);
    EXPECT_EQ(F->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
}

TEST_F(FrameTest, ReleasingAltDuringTheDragMovesInstead)
{
    Build();
    Select({"S1"});
    const int before = Group()->Items().size();
    brim::test::UserPress(Port(), Qt::LeftButton, Qt::AltModifier, ViewPoint({120, 120}));
    MoveTo({140, 130}, Qt::AltModifier);
    EXPECT_TRUE(F->Cloning());
    // A move without Alt turns the running copy into an ordinary move. The distance still counts
    // from the press, so S1 ends (30, 20) further on.
    MoveTo({150, 140}, {});
    EXPECT_FALSE(F->Cloning());
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint({150, 140}));
    EXPECT_EQ(Group()->Items().size(), before);
    EXPECT_EQ(Com("S1")->Position(), QPointF(130, 120));
}

TEST_F(FrameTest, AltLetGoOnlyAtTheReleaseCancelsTheCopy)
{
    Build();
    Select({"S1"});
    const int before = Group()->Items().size();
    // Alt is held through the last move and missing only at the release. Unlike letting go during
    // the drag, this neither copies nor moves, although (40, 40) is far beyond the copy limit.
    Drag({{120, 120}, {160, 160}}, Qt::AltModifier, Qt::AltModifier, {});
    EXPECT_EQ(Group()->Items().size(), before);
    EXPECT_EQ(F->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
}

// ---------------------------------------------------------------- toggling

TEST_F(FrameTest, ShiftClickTogglesAComponentInTheSelection)
{
    Build();
    Select({"S1", "S2"});
    // S2's middle, away from the grips.
    Drag({{250, 130}}, Qt::ShiftModifier, Qt::ShiftModifier, Qt::ShiftModifier);
    ASSERT_EQ(Group()->SelItems().size(), 1);
    EXPECT_EQ(Group()->SelItems().first(), Com("S1"));
}

// ---------------------------------------------------------------- pressing another component

TEST_F(FrameTest, PressOnAnUnselectedComponentInsideTheFrameGrabsItAlone)
{
    Build();
    Select({"S1", "S3"}); // the frame spans S2 as well
    // Makes sure the press really lands inside the frame; otherwise the test would pass without
    // covering the case it is for.
    ASSERT_TRUE(F->BoundsRect().contains(QPointF(250, 130)));
    Drag({{250, 130}, {260, 140}, {270, 150}});
    ASSERT_EQ(Group()->SelItems().size(), 1);
    EXPECT_EQ(Group()->SelItems().first(), Com("S2"));
    EXPECT_EQ(Com("S2")->Position(), QPointF(240, 120));
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
    // The frame has shrunk from the span of S1 and S3 to S2's own 60 x 60 and has moved along with
    // it by (20, 20).
    EXPECT_EQ(F->BoundsRect(), QRectF(240, 120, 60, 60));
}

// ---------------------------------------------------------------- snapping to other components

TEST_F(FrameTest, MoveSnapsToTheTopOfANeighbour)
{
    Build();
    // The grid is not switched on here, so the last two units can come only from the alignment.
    W->Params()->SetIsSnapAlign(true);
    Select({"S1"});
    // S1's top would come to 128; S3's top is at 130.
    Drag({{120, 120}, {120, 148}});
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 130));
}

// ---------------------------------------------------------------- sizing by the grips

struct TSizeDragCase
{
    const char *Name;
    G::TGrip Grip;
    // The whole movement, measured from the centre of the grip.
    QPointF Delta;
    bool Shift;
    QRectF Expected; // S1 from (100, 100, 80, 40)
};

class GripDragTest : public FrameTest, public ::testing::WithParamInterface<TSizeDragCase>
{
};

TEST_P(GripDragTest, GripDragSizesTheComponentAsOneUndoStep)
{
    const TSizeDragCase &c = GetParam();
    Build();
    Select({"S1"});
    // GripCenter is relative to the frame, so the frame's position is added to get a page point.
    const QPointF grip = F->Position() + F->GripCenter(c.Grip);
    const Qt::KeyboardModifiers mods = c.Shift ? Qt::ShiftModifier : Qt::NoModifier;
    // The move is split at its midpoint so that the grip passes through an intermediate size,
    // which must not leave a step of its own. Shift is left out at the press, where it would
    // toggle the selection.
    Drag({grip, grip + c.Delta / 2, grip + c.Delta}, {}, mods, mods);
    EXPECT_EQ(Com("S1")->BoundsRect(), c.Expected);
    EXPECT_EQ(F->BoundsRect(), c.Expected);
    EXPECT_FALSE(F->Sizing());
    ASSERT_TRUE(W->UndoManager()->CanUndo());
    W->UndoManager()->Undo();
    EXPECT_EQ(Com("S1")->BoundsRect(), QRectF(100, 100, 80, 40));
    // Nothing is left after one undo, so the gesture made exactly one step.
    EXPECT_FALSE(W->UndoManager()->CanUndo());
}

// Side grips ignore the other axis: the right grip turns 80 into 110 and drops the 25 downward.
// Left and top grips move the origin and keep the far edge, so -20 gives x 80 and width 100. With
// Shift, width 80 + 40 = 120 sets height 60; from the left top the far corner (180, 140) holds,
// which puts the origin at (60, 80).
INSTANTIATE_TEST_SUITE_P(
    Grips, GripDragTest,
    ::testing::Values(TSizeDragCase{"right_bottom", G::GripRB, {20, 10}, false, {100, 100, 100, 50}},
                      TSizeDragCase{"right", G::GripR, {30, 25}, false, {100, 100, 110, 40}},
                      TSizeDragCase{"bottom", G::GripB, {30, 24}, false, {100, 100, 80, 64}},
                      TSizeDragCase{"left", G::GripL, {-20, 5}, false, {80, 100, 100, 40}},
                      TSizeDragCase{"top", G::GripT, {0, 10}, false, {100, 110, 80, 30}},
                      TSizeDragCase{"left_top", G::GripLT, {10, 10}, false, {110, 110, 70, 30}},
                      // Shift keeps 2 : 1; the height follows the width here.
                      TSizeDragCase{"right_bottom_proportional", G::GripRB, {40, 5}, true, {100, 100, 120, 60}},
                      // The opposite corner stays where it was.
                      TSizeDragCase{"left_top_proportional", G::GripLT, {-40, -4}, true, {60, 80, 120, 60}}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// Sizing on the grid: once the pointer is off the grid on either axis, both
// axes go to a grid line (up for a right or bottom grip, else down).
TEST_F(FrameTest, SizingOffTheGridSnapsBothAxesToTheGrid)
{
    Build();
    W->Params()->SetSnapGridSize(10);
    W->Params()->SetIsSnapToGrid(true);
    struct Case
    {
        const char *Name;
        QPointF Delta; // from the right-bottom grip at (180, 140)
        QRectF Expected;
    };
    // The pointer at (193, 150) gives a corner at (200, 160): Y is already on a line but still
    // goes up a full step because X is off. In the same way (190, 143) gives (200, 150).
    for (const Case &c : {Case{"x_off_the_grid", {13, 10}, {100, 100, 100, 60}},
                          Case{"y_off_the_grid", {10, 3}, {100, 100, 100, 50}},
                          Case{"both_off_the_grid", {13, 3}, {100, 100, 100, 50}}}) {
        SCOPED_TRACE(c.Name);
        // Position and size are both restored, since the previous pass left S1 larger, and the
        // frame is then selected anew around it.
        Com("S1")->SetPosition(QPointF(100, 100));
        Com("S1")->SetSize(80, 40);
        Select({"S1"});
        const QPointF grip = F->Position() + F->GripCenter(G::GripRB);
        // The expected rectangles are worked out from this corner, so a different start should
        // fail here and not as a wrong size.
        ASSERT_EQ(grip, QPointF(180, 140));
        Drag({grip, grip + c.Delta});
        EXPECT_EQ(Com("S1")->BoundsRect(), c.Expected);
    }
}

TEST_F(FrameTest, LeftGripDraggedPastTheRightEdgeStopsAtTheMinimumWidth)
{
    Build();
    Com("S1")->SetMinSize(QSizeF(10, 10));
    Select({"S1"});
    const QPointF grip = F->Position() + F->GripCenter(G::GripL);
    // The pointer ends at 250, beyond the right edge at 180. The width stops at 10 and the right
    // edge holds, so the left edge ends at 170 and the component does not flip over.
    Drag({grip, grip + QPointF(150, 0)});
    EXPECT_EQ(Com("S1")->BoundsRect(), QRectF(170, 100, 10, 40));
}

TEST_F(FrameTest, MultiSelectionSizesEveryComponentInProportion)
{
    Build();
    Select({"S1", "S2"}); // (100, 100) to (280, 160)
    const QPointF grip = F->Position() + F->GripCenter(G::GripR);
    // The frame is 180 wide and gains 180, a factor of 2. S2 starts 120 from the left edge, so it
    // lands at 100 + 240 = 340 with width 120. Heights stay, as the right grip changes only the
    // width.
    Drag({grip, grip + QPointF(180, 0)});
    // Twice as wide: every component's place and width double from the left edge.
    EXPECT_EQ(F->BoundsRect(), QRectF(100, 100, 360, 60));
    EXPECT_EQ(Com("S1")->BoundsRect(), QRectF(100, 100, 160, 40));
    EXPECT_EQ(Com("S2")->BoundsRect(), QRectF(340, 100, 120, 60));
    // A single undo restores S2's place and width together.
    W->UndoManager()->Undo();
    EXPECT_EQ(Com("S2")->BoundsRect(), QRectF(220, 100, 60, 60));
}

} // namespace
