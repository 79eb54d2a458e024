// The selection frame's structure: following the selection, grip geometry,
// which grips a press may size, its hit area, minimum sizes and hover.
#include "SelectFrameTestFixture.h"

#include <QCursor>

using framefixture::FrameTest;
using G = TBrimSelectFrame;

namespace {

// Builds the set of axes a component may be sized on. With both flags false the set stays empty,
// which the tests below use for a component of fixed size.
TDirections Modes(bool AHori, bool AVert)
{
    TDirections d;
    if (AHori)
        d.Include(SmHori);
    if (AVert)
        d.Include(SmVert);
    return d;
}

} // namespace

// ---------------------------------------------------------------- following the selection

namespace {

// The expected rectangle is the union of the two components: S1 starts at (100, 100) and S3 ends
// at (370, 160), which gives 270 x 60. S2 lies between them but is not selected. An empty
// selection both hides the frame and resets its bounds to zero, so no old rectangle is left
// behind.
TEST_F(FrameTest, RefreshCoversTheSelectionAndHidesWhenItIsEmpty)
{
    Build();
    Select({"S1", "S3"});
    EXPECT_TRUE(F->Visible());
    EXPECT_EQ(F->BoundsRect(), QRectF(100, 100, 270, 60));
    EXPECT_EQ(F->ParentControl(), W->Content());
    EXPECT_EQ(W->Content()->Controls().back(), F) << "the frame lies above the components";

    Select({});
    EXPECT_FALSE(F->Visible());
    EXPECT_EQ(F->BoundsRect(), QRectF(0, 0, 0, 0));
}

// Selecting normally moves the focus to the frame, counted here through OnFocused. While the
// window says a value comes from the inspector, a change of selection must leave the focus alone,
// so the count stays at 1 after the second Select. The flag has to be set before that Select,
// because the focus is decided during it.
TEST_F(FrameTest, RefreshFocusesTheFrameUnlessAValueComesFromTheInspector)
{
    Build();
    int focused = 0;
    F->OnFocused = [&](QObject *) { ++focused; };
    Select({"S1"});
    EXPECT_EQ(focused, 1);
    W->SetIsValueFromInspector(true);
    Select({"S2"});
    EXPECT_EQ(focused, 1);
    W->SetIsValueFromInspector(false);
}

// ---------------------------------------------------------------- grip geometry

struct TGripCase
{
    G::TGrip Grip;
    // In the frame's own coordinates, with (0, 0) at its top left corner.
    QPointF Centre;
};

class GripGeometryTest : public FrameTest, public ::testing::WithParamInterface<TGripCase>
{
};

// Checks the drawn square and the larger hit square around the same centre. At scale 1 the drawn
// square reaches 3 to each side. The hit square adds the clamped 3 and so reaches 6, which gives
// 12 x 12.
TEST_P(GripGeometryTest, CentresSitOnTheEdgesAndSquaresHaveTheGripHalfSize)
{
    Build();
    Select({"S1"}); // 80 x 40
    const TGripCase &c = GetParam();
    EXPECT_EQ(F->GripCenter(c.Grip), c.Centre);
    EXPECT_EQ(F->GripRect(c.Grip), QRectF(c.Centre - QPointF(3, 3), QSizeF(6, 6)));
    // 40 - 3 * 6 = 22, clamped to 3 on every side for hit tests.
    EXPECT_EQ(F->GripHitRect(c.Grip), QRectF(c.Centre - QPointF(6, 6), QSizeF(12, 12)));
}

INSTANTIATE_TEST_SUITE_P(
    Grips, GripGeometryTest,
    ::testing::Values(TGripCase{G::GripL, {0, 20}}, TGripCase{G::GripT, {40, 0}}, TGripCase{G::GripR, {80, 20}},
                      TGripCase{G::GripB, {40, 40}}, TGripCase{G::GripLT, {0, 0}}, TGripCase{G::GripRT, {80, 0}},
                      TGripCase{G::GripRB, {80, 40}}, TGripCase{G::GripLB, {0, 40}}));

// The grip half size is divided by the scale to look the same on screen: 3 / 0.5 = 6 and 3 / 2 =
// 1.5. The absolute rectangle has to grow beyond the frame as well, here by 20 at scale 0.5, so
// that it has room for grips that stick out.
TEST_F(FrameTest, GripsKeepTheirScreenSizeAtEveryZoom)
{
    Build();
    Select({"S1"});
    W->ApplyScale(0.5f);
    EXPECT_FLOAT_EQ(F->GripSize2(), 6);
    const QRectF abs = F->AbsoluteRect();
    const QRectF grown = F->GetAbsoluteRect();
    EXPECT_DOUBLE_EQ(abs.left() - grown.left(), 20);
    EXPECT_DOUBLE_EQ(grown.bottom() - abs.bottom(), 20);
    W->ApplyScale(2.0f);
    EXPECT_FLOAT_EQ(F->GripSize2(), 1.5f);
}

// The counterpart of the enlarged hit squares above. For a height of 12 the spare room is 12 - 3 *
// 6 = -6, so nothing is added and the hit square equals the drawn one. Otherwise the grips of a
// thin frame would crowd out the area used for moving it.
TEST_F(FrameTest, SmallFramesGetNoEnlargedGripAreas)
{
    Build(MtDesktop, QSize(1024, 768), R"(<controls>
      <control controlID="T" controlTypeID="Shape" x="100" y="100" w="100" h="12" zOrder="0"/></controls>)");
    Select({"T"});
    EXPECT_EQ(F->GripHitRect(G::GripRB), F->GripRect(G::GripRB));
}

// ---------------------------------------------------------------- grips a press may size

struct TModesCase
{
    const char *Name;
    bool Hori, Vert;
    // Which grips a press on the grip's centre arms (in the order L T R B LT RT RB LB).
    bool Armed[8];
};

class GripModesTest : public FrameTest, public ::testing::WithParamInterface<TModesCase>
{
};

// Edge grips need the sizing mode of their own axis, while corner grips need both axes at once.
// That is why "hori" arms L and R but no corner, and "vert" arms T and B but no corner.
TEST_P(GripModesTest, SizeModesDecideTheGripsThatSize)
{
    const TModesCase &m = GetParam();
    Build();
    Com("S1")->SetSizeModes(Modes(m.Hori, m.Vert));
    Select({"S1"});
    // The order must match the order of Armed, as both are read with the same index.
    const G::TGrip all[] = {G::GripL, G::GripT, G::GripR, G::GripB, G::GripLT, G::GripRT, G::GripRB, G::GripLB};
    for (int i = 0; i < 8; ++i) {
        // HitSizeGrip leaves the grip it finds armed, so the flags are cleared before the next
        // grip is tried. It takes its point from FMouseDownPos, which stands in for a real press
        // here.
        F->ClearActiveGrips();
        F->FMouseDownPos = F->GripCenter(all[i]);
        EXPECT_EQ(F->HitSizeGrip(), m.Armed[i]) << "grip " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GripModesTest,
    ::testing::Values(TModesCase{"both", true, true, {true, true, true, true, true, true, true, true}},
                      TModesCase{"hori", true, false, {true, false, true, false, false, false, false, false}},
                      TModesCase{"vert", false, true, {false, true, false, true, false, false, false, false}},
                      TModesCase{"none", false, false, {false, false, false, false, false, false, false, false}}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// A corner grip has its own flag and does not set the flags of the two edges it joins. The
// direction queries still answer for both of its axes: RT counts as right and as top, with
// FCanSize_R and FCanSize_T left false.
TEST_F(FrameTest, PressOnAGripArmsThatGripOnly)
{
    Build();
    Select({"S1"});
    F->FMouseDownPos = F->GripCenter(G::GripRT);
    ASSERT_TRUE(F->HitSizeGrip());
    EXPECT_TRUE(F->FCanSize_RT);
    EXPECT_TRUE(F->IsRightSizingDirection());
    EXPECT_TRUE(F->IsTopSizingDirection());
    EXPECT_FALSE(F->IsLeftSizingDirection());
    EXPECT_FALSE(F->IsBottomSizingDirection());
    EXPECT_FALSE(F->FCanSize_R || F->FCanSize_T || F->FCanSize_LT || F->FCanSize_RB);
}

// S1 is sizable on both axes here, so the refusal at the right edge comes from proportional sizing
// alone. An edge drag changes one axis and could not keep the ratio by itself.
TEST_F(FrameTest, ProportionalSizingLeavesOnlyTheCorners)
{
    Build();
    Select({"S1"});
    F->FIsProportionSizing = true;
    F->FMouseDownPos = F->GripCenter(G::GripR);
    EXPECT_FALSE(F->HitSizeGrip());
    F->FMouseDownPos = F->GripCenter(G::GripRB);
    EXPECT_TRUE(F->HitSizeGrip());
    F->FIsProportionSizing = false;
}

// When no selected component can be sized on either axis, the corner offers no grip and a press
// there falls through to moving.
TEST_F(FrameTest, FixedSizeMultiSelectionOffersNoGripButMovedOnCornerPress)
{
    Build();
    for (const char *id : {"S1", "S2"})
        Com(id)->SetSizeModes(TDirections());
    Select({"S1", "S2"});
    ASSERT_TRUE(F->AllComsIsFixedSize());
    F->FMouseDownPos = F->GripCenter(G::GripRB);
    EXPECT_FALSE(F->HitSizeGrip());

    // A press there moves the selection instead.
    const QPointF corner = F->Position() + F->GripCenter(G::GripRB) - QPointF(1, 1);
    // The press lies one unit inside the bottom right corner, and the two moves add up to 20 to
    // the right. S1 therefore goes from x = 100 to 120, and its unchanged size shows that the drag
    // was not taken as sizing.
    Drag({corner, corner + QPointF(10, 0), corner + QPointF(20, 0)});
    EXPECT_EQ(Com("S1")->Position(), QPointF(120, 100));
    EXPECT_EQ(Com("S1")->Size(), QSizeF(80, 40));
}

// ---------------------------------------------------------------- hit area

struct THitCase
{
    const char *Name;
    QPointF Point; // local, frame 80 x 40
    bool Inside;
};

class FrameHitTest : public FrameTest, public ::testing::WithParamInterface<THitCase>
{
};

// The frame's hit area is its rectangle plus the drawn grip squares, not the enlarged hit squares.
// A point at -3.5 lies beyond the half size of 3, and (40, 44) is past the bottom grip, which ends
// at 43, though both would fall within the enlarged reach of 6. The point (-2.5, 10) lies between
// the left top grip, which ends at y = 3, and the left grip, which starts at y = 17.
TEST_P(FrameHitTest, TheFrameTakesItsRectAndItsGripSquares)
{
    Build();
    Select({"S1"});
    const THitCase &c = GetParam();
    EXPECT_EQ(F->PointInObjectLocal(float(c.Point.x()), float(c.Point.y())), c.Inside);
}

INSTANTIATE_TEST_SUITE_P(Points, FrameHitTest,
                         ::testing::Values(THitCase{"middle", {40, 20}, true}, THitCase{"corner", {80, 40}, true},
                                           THitCase{"grip_outside_left_top", {-2.5, -2.5}, true},
                                           THitCase{"grip_outside_right", {82.5, 20}, true},
                                           THitCase{"beside_the_grip", {-2.5, 10}, false},
                                           THitCase{"beyond_the_grip", {-3.5, -3.5}, false},
                                           THitCase{"below", {40, 44}, false}),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// The hot area answers by geometry alone, even for a component without any sizing mode. The offset
// of (4, 4) from the grip's centre lies outside the drawn square of half size 3 but inside the
// enlarged one of 6, so this also shows which square is used. Points are passed in absolute
// coordinates.
TEST_F(FrameTest, SizeHotAreaIgnoresSizeModes)
{
    Build();
    Com("S1")->SetSizeModes(TDirections());
    Select({"S1"});
    const QPointF onGrip = F->LocalToAbsolute(F->GripCenter(G::GripB) + QPointF(4, 4));
    const QPointF off = F->LocalToAbsolute(QPointF(20, 20));
    EXPECT_TRUE(F->IsSizeHotContainPoint(onGrip));
    EXPECT_FALSE(F->IsSizeHotContainPoint(off));
}

// ---------------------------------------------------------------- minimum size

struct TMinCase
{
    const char *Name;
    // Indexed by component, in the order S1, S2, S3.
    bool Hori[3], Vert[3];
    QSizeF Min;
    bool Fixed;
};

class MinSizeTest : public FrameTest, public ::testing::WithParamInterface<TMinCase>
{
};

// On an axis where a component can be sized it needs its own minimum, and on an axis where it
// cannot it needs its present size. The frame takes the largest need on each axis separately, so
// width and height may come from different components. The selection counts as fixed when none of
// its components can be sized on either axis; one sizable axis is enough to make it false, as in
// "mixed".
TEST_P(MinSizeTest, MultiSelectionTakesTheLargestNeedPerAxis)
{
    // S1 80 x 40, S2 60 x 60, S3 50 x 30, each with a minimum of 20 x 10.
    const TMinCase &c = GetParam();
    Build();
    const char *ids[] = {"S1", "S2", "S3"};
    for (int i = 0; i < 3; ++i) {
        Com(ids[i])->SetSizeModes(Modes(c.Hori[i], c.Vert[i]));
        Com(ids[i])->SetMinSize(QSizeF(20, 10));
    }
    Select({"S1", "S2", "S3"});
    EXPECT_EQ(F->MinSize(), c.Min);
    EXPECT_EQ(F->AllComsIsFixedSize(), c.Fixed);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MinSizeTest,
    ::testing::Values(
        TMinCase{"all_fixed", {false, false, false}, {false, false, false}, QSizeF(80, 60), true},
        TMinCase{"all_sizable", {true, true, true}, {true, true, true}, QSizeF(20, 10), false},
        // S1 fixed (80 x 40), S2 width only (20, 60), S3 height only (50, 10).
        TMinCase{"mixed", {false, true, false}, {false, false, true}, QSizeF(80, 60), false},
        // S2 width only keeps its height 60; S3 height only keeps its width 50.
        TMinCase{"hori_and_vert", {true, true, false}, {true, false, true}, QSizeF(50, 60), false}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// With one component its minimum is passed on unchanged, even if it is fixed. The rule for several
// components would give its present size of 80 x 40 here instead of 33 x 7.
TEST_F(FrameTest, SingleSelectionTakesTheComponentsMinimum)
{
    Build();
    Com("S1")->SetMinSize(QSizeF(33, 7));
    Com("S1")->SetSizeModes(TDirections());
    Select({"S1"});
    EXPECT_EQ(F->MinSize(), QSizeF(33, 7));
    EXPECT_TRUE(F->AllComsIsFixedSize());
}

// ---------------------------------------------------------------- values typed for a multi-selection

TEST_F(FrameTest, TypedPositionMovesEverySelectedComponent)
{
    Build();
    Select({"S1", "S2"});
    F->ChangeSelComBound(QStringLiteral("X"), 150);
    EXPECT_EQ(F->X(), 150);
    EXPECT_EQ(Com("S1")->X(), 150);
    EXPECT_EQ(Com("S2")->X(), 270);
    F->ChangeSelComBound(QStringLiteral("Y"), 90);
    EXPECT_EQ(Com("S1")->Y(), 90);
    EXPECT_EQ(Com("S2")->Y(), 90);
}

// The lowest size accepted is 1. Smaller values leave the frame as it was rather than being raised
// to 1, as the unchanged width after 0 and the height of 60 after -5 show.
TEST_F(FrameTest, TypedWidthBelowOneIsIgnored)
{
    Build();
    Select({"S1", "S2"});
    const float w = F->Width();
    F->ChangeSelComBound(QStringLiteral("Width"), 0);
    EXPECT_EQ(F->Width(), w);
    F->ChangeSelComBound(QStringLiteral("Width"), 1);
    EXPECT_EQ(F->Width(), 1);
    F->ChangeSelComBound(QStringLiteral("Height"), -5);
    EXPECT_EQ(F->Height(), 60);
}

// ---------------------------------------------------------------- what a press means

struct TShiftCase
{
    const char *Name;
    TShiftState Shift;
    // Whether the bottom right grip is hot when the press comes.
    bool CornerHot;
    bool Available;
};

class HitAvailableTest : public FrameTest, public ::testing::WithParamInterface<TShiftCase>
{
};

// Shift is accepted when a corner grip is hot, where it can mean proportional sizing, and refused
// elsewhere. The "ctrl" case has a hot corner on purpose, to show that this does not let Ctrl
// through. Two buttons at once and double clicks are refused too.
TEST_P(HitAvailableTest, OnlyPlainPressesAltAndShiftOnACornerAreFrameOperations)
{
    Build();
    Select({"S1"});
    const TShiftCase &c = GetParam();
    F->FHot_RB = c.CornerHot;
    EXPECT_EQ(F->HitAvailable(c.Shift), c.Available);
}

using SF = TShiftStateFlag;
INSTANTIATE_TEST_SUITE_P(
    Shifts, HitAvailableTest,
    ::testing::Values(TShiftCase{"left", TShiftState(SF::ssLeft), false, true},
                      TShiftCase{"right", TShiftState(SF::ssRight), false, true},
                      TShiftCase{"left_and_right", SF::ssLeft | SF::ssRight, false, false},
                      TShiftCase{"alt", SF::ssLeft | SF::ssAlt, false, true},
                      TShiftCase{"shift_off_corner", SF::ssLeft | SF::ssShift, false, false},
                      TShiftCase{"shift_on_corner", SF::ssLeft | SF::ssShift, true, true},
                      TShiftCase{"ctrl", SF::ssLeft | SF::ssCtrl, true, false},
                      TShiftCase{"double", SF::ssLeft | SF::ssDouble, false, false}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// ---------------------------------------------------------------- hover

TEST_F(FrameTest, HoverMarksTheGripAndSetsItsCursor)
{
    Build();
    Select({"S1"});
    struct
    {
        QPointF Point;
        Qt::CursorShape Cursor;
    } cases[] = {{{80, 40}, Qt::SizeFDiagCursor}, {{0, 40}, Qt::SizeBDiagCursor}, {{80, 20}, Qt::SizeHorCursor},
                 {{40, 0}, Qt::SizeVerCursor},    {{40, 20}, Qt::ArrowCursor}};
    for (const auto &c : cases) {
        F->UpdateHotGrips(c.Point);
        EXPECT_EQ(F->cursor().shape(), c.Cursor) << c.Point.x() << "," << c.Point.y();
    }
    // The hot flag is tested both ways, as leaving the grip has to clear it again.
    F->UpdateHotGrips(QPointF(80, 40));
    EXPECT_TRUE(F->FHot_RB);
    F->UpdateHotGrips(QPointF(40, 20));
    EXPECT_FALSE(F->FHot_RB);
}

// Hovering follows the same rule as pressing: in proportional mode an edge grip neither turns hot
// nor changes the cursor, while a corner does both.
TEST_F(FrameTest, ShiftHoverNeverMakesEdgeGripsHot)
{
    Build();
    Select({"S1"});
    F->FIsProportionSizing = true;
    F->UpdateHotGrips(QPointF(80, 20));
    EXPECT_FALSE(F->FHot_R);
    EXPECT_EQ(F->cursor().shape(), Qt::ArrowCursor);
    F->UpdateHotGrips(QPointF(80, 40));
    EXPECT_TRUE(F->FHot_RB);
    EXPECT_EQ(F->cursor().shape(), Qt::SizeFDiagCursor);
}

// With horizontal sizing alone, the top grip stays cold and the left grip turns hot, so the cursor
// does not promise a sizing that a press would refuse.
TEST_F(FrameTest, HoverMarksEdgeGripsOfAComponentOnlyOnItsSizingAxis)
{
    Build();
    Com("S1")->SetSizeModes(Modes(true, false));
    Select({"S1"});
    F->UpdateHotGrips(QPointF(40, 0));
    EXPECT_FALSE(F->FHot_T);
    F->UpdateHotGrips(QPointF(0, 20));
    EXPECT_TRUE(F->FHot_L);
    EXPECT_EQ(F->cursor().shape(), Qt::SizeHorCursor);
}

} // namespace
