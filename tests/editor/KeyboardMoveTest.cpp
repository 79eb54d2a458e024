// Moving and sizing the selection from the keyboard, text size steps, and the
// view-area size rules of the page worker.
#include "SelectFrameTestFixture.h"

#include "components/core/UBrimComText.h"
#include "components/core/UBrimFactory.h"
#include "editor/UUndo.h"

using framefixture::FrameTest;

namespace {

// Runs the page worker's move, size and text size commands on small pages and checks geometry,
// undo state and the view area afterwards. The usual order is to build the page, prepare the
// components, select, then issue the command. Preparing a component directly must leave the undo
// manager empty, because refused commands are recognised by CanUndo staying false. The expected
// numbers rest on the built page, where S1 is 80 x 40 at (100, 100) and S2 starts at (220, 100).
// The function here builds the "Label" components that the text size tests read back.
TBrimComponent *MakeTextCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *ALayer, int AZOrder)
{
    return TBrimComponent::Construct<TBrimTextComponent>(GroupIntf(AGroup), ATypeID, ALayer, AZOrder);
}

} // namespace

// ---------------------------------------------------------------- moves

struct TMoveCase
{
    // Becomes the last part of the test's name through the lambda at the instantiation, so it must
    // be unique in the suite and hold only letters, digits and underscores.
    const char *Name;
    TPosDirection Direction;
    // True steps by the snap grid size, which the test sets to 10; false steps by 1 even though
    // that grid is set.
    bool GridStep;
    QPointF Expected; // S1's new position, from (100, 100)
};

// Each table row runs as a test of its own with a new fixture, so undo entries do not carry over
// between directions.
class KeyMoveTest : public FrameTest, public ::testing::WithParamInterface<TMoveCase>
{
};

namespace {

TEST_P(KeyMoveTest, SelectionMovesOneStepWithUndo)
{
    const TMoveCase &c = GetParam();
    Build();
    W->Params()->SetSnapGridSize(10);
    Select({"S1", "S2"});
    framefixture::TBoundsCounter bounds;
    // Watching starts just before the command, so the total holds only the notifications that the
    // move itself raises.
    bounds.Watch(Com("S1"));
    W->MoveCom(c.Direction, c.GridStep);
    EXPECT_EQ(Com("S1")->Position(), c.Expected);
    // S2 is compared by its offset, so one table row serves both components: "left" must give (-1,
    // 0) for each.
    EXPECT_EQ(Com("S2")->Position() - QPointF(220, 100), c.Expected - QPointF(100, 100));
    EXPECT_EQ(F->Position(), c.Expected);
    // A whole step may report S1's bounds once; a second write of the position that notifies again
    // would fail here.
    EXPECT_EQ(bounds.Total(), 1);
    ASSERT_TRUE(W->UndoManager()->CanUndo());
    // A single undo has to bring both components back, so the move of a selection is one undo
    // step, not one for each component.
    W->UndoManager()->Undo();
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("S2")->Position(), QPointF(220, 100));
}

INSTANTIATE_TEST_SUITE_P(Directions, KeyMoveTest,
                         ::testing::Values(TMoveCase{"left", DtLeft, false, {99, 100}},
                                           TMoveCase{"right", DtRight, false, {101, 100}},
                                           TMoveCase{"up", DtUp, false, {100, 99}},
                                           TMoveCase{"down", DtDown, false, {100, 101}},
                                           TMoveCase{"down_by_grid", DtDown, true, {100, 110}},
                                           TMoveCase{"left_by_grid", DtLeft, true, {90, 100}}),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// With S1 in the top-left corner of the allowed area, both the step of one to the left and the
// grid step up are cut to nothing. A move of zero must neither notify nor leave an undo entry that
// would do nothing.
TEST_F(FrameTest, MoveAtTheAreaEdgeRecordsNothing)
{
    Build();
    const QRectF area = W->GetComsAvailablePositionArea();
    Com("S1")->SetPosition(area.topLeft());
    Select({"S1"});
    framefixture::TBoundsCounter bounds;
    bounds.Watch(Com("S1"));
    W->MoveCom(DtLeft, false);
    W->MoveCom(DtUp, true);
    EXPECT_EQ(Com("S1")->Position(), area.topLeft());
    EXPECT_FALSE(W->UndoManager()->CanUndo());
    EXPECT_EQ(bounds.Total(), 0);
}

// A step too long for the room left is shortened, not refused: the grid asks for 10, only 4 units
// remain, so S1 moves by 4.
TEST_F(FrameTest, GridStepStopsAtTheBottomLimit)
{
    Build();
    const QRectF area = W->GetComsAvailablePositionArea();
    // 4 units above the lowest place S1 may take.
    const float y = float(area.bottom() - 40 - 4);
    Com("S1")->SetPosition(QPointF(100, y));
    Select({"S1"});
    W->Params()->SetSnapGridSize(10);
    W->MoveCom(DtDown, true);
    // Compared as floats because the area's edge need not be a whole number, so adding 4 may
    // round.
    EXPECT_FLOAT_EQ(Com("S1")->Y(), y + 4);
}

// One component that cannot move holds back the whole selection, so the distances between the
// selected components stay as they were.
TEST_F(FrameTest, SelectionWithAComponentThatCannotMoveIsNotMoved)
{
    Build();
    Com("S2")->SetCanMove(false);
    Select({"S1", "S2"});
    W->MoveCom(DtRight, false);
    EXPECT_EQ(Com("S1")->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("S2")->Position(), QPointF(220, 100));
    EXPECT_FALSE(W->UndoManager()->CanUndo());
}

// ---------------------------------------------------------------- one-pixel sizes

struct TSizeCase
{
    const char *Name;
    TPosDirection Direction;
    QSizeF Expected; // S1 from 80 x 40
};

class KeySizeTest : public FrameTest, public ::testing::WithParamInterface<TSizeCase>
{
};

TEST_P(KeySizeTest, SelectionGrowsOrShrinksByOnePixel)
{
    const TSizeCase &c = GetParam();
    Build();
    Select({"S1"});
    framefixture::TBoundsCounter bounds;
    bounds.Watch(Com("S1"));
    W->SizeComByOnePixel(c.Direction);
    EXPECT_EQ(Com("S1")->Size(), c.Expected);
    EXPECT_EQ(F->Size(), c.Expected);
    EXPECT_EQ(bounds.Total(), 1);
    W->UndoManager()->Undo();
    EXPECT_EQ(Com("S1")->Size(), QSizeF(80, 40));
}

// "lower" and "higher" speak of the height, not the place: DtUp takes one pixel off, 40 to 39, and
// DtDown adds one, 40 to 41.
INSTANTIATE_TEST_SUITE_P(Directions, KeySizeTest,
                         ::testing::Values(TSizeCase{"narrower", DtLeft, {79, 40}},
                                           TSizeCase{"wider", DtRight, {81, 40}},
                                           TSizeCase{"lower", DtUp, {80, 39}},
                                           TSizeCase{"higher", DtDown, {80, 41}}),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(FrameTest, OnePixelSizeKeepsToMinimumAndArea)
{
    Build();
    // The minimum width equals the present width, so going from 80 to 79 is refused. The minimum
    // height of 4 plays no part.
    Com("S1")->SetMinSize(QSizeF(80, 4));
    Select({"S1"});
    W->SizeComByOnePixel(DtLeft);
    EXPECT_EQ(Com("S1")->Width(), 80);
    EXPECT_FALSE(W->UndoManager()->CanUndo());

    const QRectF area = W->GetComsAvailablePositionArea();
    // Puts S1's right edge exactly on the area's edge, so there is no room for an 81st pixel. The
    // undo check below also needs the first half of the test to have recorded nothing.
    Com("S1")->SetX(float(area.right() - 80));
    W->SizeComByOnePixel(DtRight);
    EXPECT_EQ(Com("S1")->Width(), 80);
    EXPECT_FALSE(W->UndoManager()->CanUndo());
}

// Each component is passed over for a different reason: S1 has its size locked, S2 sizes itself,
// and S3 allows vertical sizing only.
TEST_F(FrameTest, OnePixelSizeSkipsLockedAutoAndOtherAxisComponents)
{
    Build();
    Com("S1")->SetSizeLocked(true);
    Com("S2")->SetIsAutoSize(true);
    TDirections vertOnly;
    vertOnly.Include(SmVert);
    Com("S3")->SetSizeModes(vertOnly);
    Select({"S1", "S2", "S3"});
    W->SizeComByOnePixel(DtRight);
    EXPECT_EQ(Com("S1")->Width(), 80);
    EXPECT_EQ(Com("S2")->Width(), 60);
    EXPECT_EQ(Com("S3")->Width(), 50);
    EXPECT_FALSE(W->UndoManager()->CanUndo());
    // Now S3 can follow and grows from 30 to 31 while S1 stays at 40. Unlike a move, sizing skips
    // the unfit components and still changes the rest.
    W->SizeComByOnePixel(DtDown);
    EXPECT_EQ(Com("S3")->Height(), 31);
    EXPECT_EQ(Com("S1")->Height(), 40);
}

// ---------------------------------------------------------------- text size

class TextSizeTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Has to be registered before BuildTexts runs, since its page names this type.
        ASSERT_TRUE(BrimFactory->RegisterCreator("Label", MakeTextCom));
    }
    void TearDown() override
    {
        // The base tear-down runs first, so the creator is replaced only after the fixture has
        // finished with it.
        FrameTest::TearDown();
        BrimFactory->RegisterCreator("Label", nullptr);
    }
    void BuildTexts()
    {
        Build(MtDesktop, QSize(1024, 768), R"(<controls>
          <control controlID="T1" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="0"/>
          <control controlID="T2" controlTypeID="Label" x="10" y="40" w="100" h="20" zOrder="1"/>
          <control controlID="S" controlTypeID="Shape" x="10" y="70" w="100" h="20" zOrder="2"/>
        </controls>)");
        // Size and SetSize use an unchecked static_cast, so the type is proved here once. S is a
        // Shape and must not be passed to them.
        ASSERT_NE(dynamic_cast<TBrimTextComponent *>(Com("T1")), nullptr);
    }
    static int Size(TBrimComponent *ACom) { return static_cast<TBrimTextComponent *>(ACom)->TextSize(); }
    static void SetSize(TBrimComponent *ACom, int AValue)
    {
        static_cast<TBrimTextComponent *>(ACom)->SetTextSize(AValue);
    }
};

struct TTextCase
{
    const char *Name;
    int Start;
    bool Increase;
    int Expected;
};

class TextSizeStepTest : public TextSizeTest, public ::testing::WithParamInterface<TTextCase>
{
};

TEST_P(TextSizeStepTest, TextSizeStepsStayWithinEightToSeventyTwo)
{
    const TTextCase &c = GetParam();
    BuildTexts();
    SetSize(Com("T1"), c.Start);
    // The Shape is selected as well, to show that a component of another kind does not stop the
    // text from changing.
    Select({"T1", "S"});
    if (c.Increase)
        W->SetComPropSizeIncrease();
    else
        W->SetComPropSizeDecrease();
    EXPECT_EQ(Size(Com("T1")), c.Expected);
    // An undo entry exists exactly when the size changed: 71 to 72 records one, 72 staying at 72
    // does not.
    EXPECT_EQ(W->UndoManager()->CanUndo(), c.Expected != c.Start);
}

INSTANTIATE_TEST_SUITE_P(Steps, TextSizeStepTest,
                         ::testing::Values(TTextCase{"grow", 12, true, 13}, TTextCase{"shrink", 12, false, 11},
                                           TTextCase{"top_stays", 72, true, 72},
                                           TTextCase{"to_the_top", 71, true, 72},
                                           TTextCase{"bottom_stays", 8, false, 8},
                                           TTextCase{"to_the_bottom", 9, false, 8}),
                         [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(TextSizeTest, LockedTextKeepsItsSizeAndUndoRestoresTheOthers)
{
    BuildTexts();
    SetSize(Com("T1"), 20);
    SetSize(Com("T2"), 30);
    Select({"T1", "T2"});
    // T2 is locked after Select, so the selection is made while it is still unlocked.
    Com("T2")->SetIsLocked(true, false);
    W->SetComPropSizeIncrease();
    EXPECT_EQ(Size(Com("T1")), 21);
    EXPECT_EQ(Size(Com("T2")), 30);
    W->UndoManager()->Undo();
    EXPECT_EQ(Size(Com("T1")), 20);
}

// ---------------------------------------------------------------- view area

struct TViewCase
{
    const char *Name;
    TBrimPlatform Platform;
    QSizeF Given;
    QSizeF Stored;
};

class ViewAreaTest : public FrameTest, public ::testing::WithParamInterface<TViewCase>
{
};

// A size with a zero side is ignored. Mobile and pad sizes lower than 700 are scaled up with their
// proportions kept: 400 x 600 grows by 700 / 600 to 466.67 x 700, and 300 x 350 doubles to 600 x
// 700. Desktop sizes are stored as given.
TEST_P(ViewAreaTest, ViewAreaSizeRules)
{
    const TViewCase &c = GetParam();
    Build(c.Platform, QSize(400, 600));
    // Sets a known size first, so that an ignored call shows as 900 x 800 still being there. Its
    // height is over 700, so the mobile and pad rule leaves it alone.
    W->SetViewAreaSize(QSizeF(900, 800));
    W->SetViewAreaSize(c.Given);
    EXPECT_NEAR(W->ViewAreaSize().width(), c.Stored.width(), 0.01);
    EXPECT_NEAR(W->ViewAreaSize().height(), c.Stored.height(), 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewAreaTest,
    ::testing::Values(TViewCase{"zero_height_ignored", MtDesktop, {500, 0}, {900, 800}},
                      TViewCase{"zero_width_ignored", MtMobile, {0, 500}, {900, 800}},
                      TViewCase{"desktop_kept", MtDesktop, {400, 600}, {400, 600}},
                      TViewCase{"mobile_raised_to_700", MtMobile, {400, 600}, {466.67, 700}},
                      TViewCase{"pad_raised_to_700", MtPad, {300, 350}, {600, 700}},
                      TViewCase{"mobile_tall_kept", MtMobile, {400, 900}, {400, 900}}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(FrameTest, ScrollAreaRectanglesLeaveOutTheBars)
{
    Build(MtDesktop, QSize(3000, 3000));
    const QRectF whole = W->ScrollAreaAbsoluteRect();
    const QRectF client = W->ScrollAreaAbsoluteClientRect();
    // The shared corner means the bars take their room from the right and the bottom.
    EXPECT_EQ(client.topLeft(), whole.topLeft());
    EXPECT_LT(client.width(), whole.width()) << "a vertical bar takes room";
    EXPECT_LT(client.height(), whole.height());
    // An empty rectangle would also pass the "smaller than" check on the width, so it is ruled out
    // here.
    EXPECT_GT(client.width(), 0);
}

} // namespace
