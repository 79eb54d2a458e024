/*
 * Checks how dragging grips changes a control's bounds. A table row places the control in a 400 by
 * 300 parent, switches grips on by writing their flags directly, and makes one SizeByPoint call
 * whose resulting bounds are compared. The subclass neutralises grip hit testing, so the row
 * decides which grips act. Plain tests after the table cover defaults, grip inflation, ratio
 * arithmetic and a control with no parent.
 */
#include "editor/USizeMoveControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Replaces what depends on a real mouse: HitSizeGrip finds nothing and UpdateHotGrips does
// nothing, so neither changes the grip flags a test has set.
class TTestSizer : public TSizeMoveControl
{
public:
    using TSizeMoveControl::TSizeMoveControl;
    bool Proportional = false;
    float GetGripSize2() const override { return FGripSize; }
    bool HitSizeGrip() override { return false; }
    void UpdateHotGrips(const QPointF &) override {}
    bool CanSizeProportionally() override { return Proportional; }
};

// Separate bits let one row switch on several grips: gL | gR is 48, and the masks in SizingStep
// turn it into two flags.
enum TGrip { gLT = 1, gLB = 2, gRT = 4, gRB = 8, gL = 16, gR = 32, gT = 64, gB = 128 };

// Start, Expected and RestrictRect are in the parent's coordinates, while Point and Down are
// measured from the control's top left. With Start at x 100, a Point x of 80 is therefore 180 in
// the parent.
struct TSizeCase
{
    const char *Name;
    QRectF Start;     // in the parent (400 by 300)
    int Grips;
    QPointF Point;    // local
    bool Relative;
    QPointF Down;     // the press, local
    bool Proportional;
    QRectF Expected;
    // False leaves the parent as the limit. True swaps it for RestrictRect: a left edge dragged to
    // 100 - 60 = 40 then stops at 50, and the width becomes 100.
    bool RestrictToRect = false;
    QRectF RestrictRect = {};
};

class SizeMoveTest : public ::testing::TestWithParam<TSizeCase>
{
};

TEST_P(SizeMoveTest, SizingStep)
{
    const TSizeCase &c = GetParam();
    TControl parent;
    parent.SetSize(400, 300);
    auto *sizer = new TTestSizer(&parent);
    sizer->SetParentControl(&parent);
    sizer->SetPosition(c.Start.topLeft());
    sizer->SetSize(static_cast<float>(c.Start.width()), static_cast<float>(c.Start.height()));
    if (c.RestrictToRect) {
        sizer->SetRestrictSizeWithParentControl(false);
        sizer->SetRestrictSizeRect(c.RestrictRect);
    }
    sizer->Proportional = c.Proportional;
    // The ratio comes from the starting size, 50 / 40 = 1.25 in the proportional rows. The side
    // that falls short is enlarged: (100, 60) becomes 100 by 80, (60, 100) becomes 125 by 100.
    sizer->FRatio = static_cast<float>(c.Start.width() / c.Start.height());
    sizer->FMouseDownPos = c.Down;
    sizer->FCanSize_LT = c.Grips & gLT;
    sizer->FCanSize_LB = c.Grips & gLB;
    sizer->FCanSize_RT = c.Grips & gRT;
    sizer->FCanSize_RB = c.Grips & gRB;
    sizer->FCanSize_L = c.Grips & gL;
    sizer->FCanSize_R = c.Grips & gR;
    sizer->FCanSize_T = c.Grips & gT;
    sizer->FCanSize_B = c.Grips & gB;
    // Grip flags alone must not count as sizing; SizeByPoint is what turns Sizing on.
    EXPECT_FALSE(sizer->Sizing());
    sizer->SizeByPoint(c.Point, c.Relative);
    EXPECT_EQ(sizer->BoundsRect(), c.Expected);
    EXPECT_TRUE(sizer->Sizing());
    // The point is remembered as passed in, even when the bounds were clamped.
    EXPECT_EQ(sizer->FOldMouseDownPos, c.Point);
}

// Name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. In LeftThenRight the left edge moves to 120, and the right grip then measures its
// 20 from that new edge, so the right edge ends at 140.
INSTANTIATE_TEST_SUITE_P(
    Table, SizeMoveTest,
    ::testing::Values(
        // The left grip dragged past the right edge: left edge at right edge
        // minus the minimum width, width at the minimum.
        TSizeCase{"LeftPastRightEdge", {100, 100, 50, 40}, gL, {80, 20}, false, {}, false, {146, 100, 4, 40}},
        TSizeCase{"LeftPastRightEdgeRelative", {100, 100, 50, 40}, gL, {90, 20}, true, {0, 20}, false,
                  {146, 100, 4, 40}},
        TSizeCase{"LeftRelativeKeepsGrabOffset", {100, 100, 50, 40}, gL, {-28, 20}, true, {2, 20}, false,
                  {70, 100, 80, 40}},
        // Crossing the restriction's left side puts the edge on it.
        TSizeCase{"LeftStopsAtRestriction", {10, 100, 50, 40}, gL, {-30, 20}, false, {}, false, {0, 100, 60, 40}},
        // Started left of the restriction: the width stays.
        TSizeCase{"LeftStartedOutsideKeepsWidth", {-5, 100, 50, 40}, gL, {-10, 20}, false, {}, false,
                  {0, 100, 50, 40}},
        TSizeCase{"LeftStopsAtExplicitRect", {100, 100, 50, 40}, gL, {-60, 20}, false, {}, false,
                  {50, 100, 100, 40}, true, {50, 50, 300, 200}},
        TSizeCase{"TopPastBottomEdge", {100, 100, 50, 40}, gT, {10, 70}, false, {}, false, {100, 136, 50, 4}},
        // A right drag left of the minimum width gives exactly the minimum.
        TSizeCase{"RightBelowMinimum", {100, 100, 50, 40}, gR, {2, 10}, true, {}, false, {100, 100, 4, 40}},
        TSizeCase{"RightNegative", {100, 100, 50, 40}, gR, {-30, 10}, false, {}, false, {100, 100, 4, 40}},
        TSizeCase{"RightStopsAtParent", {100, 100, 50, 40}, gR, {350, 10}, true, {}, false, {100, 100, 300, 40}},
        TSizeCase{"RightNotRelativeIsUnrestricted", {100, 100, 50, 40}, gR, {350, 10}, false, {}, false,
                  {100, 100, 350, 40}},
        TSizeCase{"BottomStopsAtParent", {100, 100, 50, 40}, gB, {10, 500}, true, {}, false, {100, 100, 50, 200}},
        // Proportional corners keep the ratio and the opposite corner.
        TSizeCase{"RightBottomProportional", {100, 100, 50, 40}, gRB, {100, 60}, true, {}, true,
                  {100, 100, 100, 80}},
        TSizeCase{"RightBottomProportionalKeepsHeight", {100, 100, 50, 40}, gRB, {60, 100}, true, {}, true,
                  {100, 100, 125, 100}},
        TSizeCase{"LeftTopProportional", {100, 100, 50, 40}, gLT, {-50, -10}, false, {}, true, {50, 60, 100, 80}},
        TSizeCase{"LeftBottomProportional", {100, 100, 50, 40}, gLB, {-50, 60}, false, {}, true,
                  {50, 100, 100, 80}},
        TSizeCase{"RightTopProportional", {100, 100, 50, 40}, gRT, {100, -10}, false, {}, true, {100, 60, 100, 80}},
        TSizeCase{"LeftTopFree", {100, 100, 50, 40}, gLT, {-50, -10}, false, {}, false, {50, 90, 100, 50}},
        // Several grips: left runs before right, each on the bounds left by
        // the one before.
        TSizeCase{"LeftThenRight", {100, 100, 50, 40}, gL | gR, {20, 10}, false, {}, false, {120, 100, 20, 40}},
        TSizeCase{"TopThenBottom", {100, 100, 50, 40}, gT | gB, {10, 15}, false, {}, false, {100, 115, 50, 15}}),
    [](const ::testing::TestParamInfo<TSizeCase> &info) { return std::string(info.param.Name); });

TEST(SizeMoveControl, CreationDefaults)
{
    TTestSizer sizer;
    EXPECT_TRUE(sizer.FCanSize);
    EXPECT_FALSE(sizer.FIsProportionSizing);
    EXPECT_EQ(sizer.FGripSize, 3.0f);
    EXPECT_EQ(sizer.MinSize(), QSizeF(4, 4));
    EXPECT_TRUE(sizer.RestrictSize());
    EXPECT_TRUE(sizer.RestrictSizeWithParentControl());
    EXPECT_FALSE(sizer.IsAnyGripActive());
}

// The shorter side limits the growth in these rows: 18 by 50 gets nothing, 20 by 20 gets 2. The
// four sides grow equally, so 2 turns the 6 by 6 grip at (5, 5) into 10 by 10 at (3, 3).
TEST(SizeMoveControl, InflateGripRectTable)
{
    struct
    {
        float W, H;
        double Added;
    } cases[] = {{10, 100, 0}, {100, 100, 3}, {20, 20, 2}, {18, 50, 0}};
    for (const auto &c : cases) {
        TTestSizer sizer;
        sizer.SetSize(c.W, c.H);
        const QRectF grip(5, 5, 6, 6);
        EXPECT_EQ(sizer.InflateGripRect(grip), grip.adjusted(-c.Added, -c.Added, c.Added, c.Added))
            << c.W << "x" << c.H;
    }
}

TEST(SizeMoveControl, ProportionalSizeAndActiveGrips)
{
    TTestSizer sizer;
    sizer.FRatio = 2;
    EXPECT_EQ(sizer.GetProportionalSize(QSizeF(100, 100)), QSizeF(200, 100));
    EXPECT_EQ(sizer.GetProportionalSize(QSizeF(300, 100)), QSizeF(300, 150));
    // A ratio of zero hands the size back unchanged.
    sizer.FRatio = 0;
    EXPECT_EQ(sizer.GetProportionalSize(QSizeF(30, 10)), QSizeF(30, 10));
    sizer.FCanSize_B = true;
    EXPECT_TRUE(sizer.IsAnyGripActive());
    sizer.ClearActiveGrips();
    EXPECT_FALSE(sizer.IsAnyGripActive());
}

// The restriction flags are on by default, yet without a parent there is nothing to stop at: the
// left edge goes from 10 to -20 while the right edge stays at 60.
TEST(SizeMoveControl, WithoutParentNothingRestricts)
{
    TTestSizer sizer;
    sizer.SetPosition(QPointF(10, 10));
    sizer.SetSize(50, 40);
    sizer.FCanSize_L = true;
    sizer.SizeByPoint(QPointF(-30, 0), false);
    EXPECT_EQ(sizer.BoundsRect(), QRectF(-20, 10, 80, 40));
}

} // namespace
