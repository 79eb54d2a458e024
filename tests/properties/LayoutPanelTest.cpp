// The layout buttons: which apply to a selection, and that each click is one
// undoable step of the active group.
#include "PropsWorkerFixture.h"
#include "support/UserInput.h"

#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "properties/FrameComLayout.h"

#include <QTest>

namespace {

using propsfixture::Control;

// The fixture gives every test a fresh panel bound to the desktop worker that MakeWorker sets up.
// A test loads components, hands a selection to Panel->Update, clicks real buttons and reads the
// outcome back from the components, the buttons' enabled state or the worker's undo manager.
class LayoutPanelTest : public propsfixture::PropsWorkerTest
{
protected:
    void SetUp() override
    {
        PropsWorkerTest::SetUp();
        MakeWorker(MtDesktop);
        Panel = std::make_unique<TLayoutPanel>();
        Panel->SetPageWorker(Worker);
        Panel->show();
    }
    void TearDown() override
    {
        // The panel was handed the base fixture's worker, so it is destroyed before the base tears
        // down.
        Panel.reset();
        PropsWorkerTest::TearDown();
    }
    // Five buttons in a row, z-orders 0..4 in this order.
    void LoadRow()
    {
        // The figures are X, Y, width and height. The expected positions and sizes further down
        // are worked out from them, so a change here means recalculating those tables.
        LoadControls({Control("A", "Button", 10, 10, 40, 20), Control("B", "Button", 100, 30, 60, 20),
                      Control("C", "Button", 300, 50, 20, 30), Control("D", "Button", 400, 5, 80, 20),
                      Control("E", "Button", 600, 70, 40, 40)});
    }
    QList<bool> Enabled() const
    {
        QList<bool> r;
        for (TVXSpeedButton *b : Panel->Buttons())
            r.append(b->isEnabled());
        return r;
    }
    QList<float> Xs(const QStringList &AIDs)
    {
        QList<float> r;
        for (const QString &id : AIDs)
            r.append(Com(id)->X());
        return r;
    }
    std::unique_ptr<TLayoutPanel> Panel;
};

// The order of Buttons(): 4 size, 6 align, 2 distribute, then front, back,
// forward, backward.
QList<bool> Only(std::initializer_list<int> AOn)
{
    // 4 + 6 + 2 + 4 = 16 flags, all off at first; an index in AOn must stay below 16. Only({}) is
    // the fully disabled panel.
    QList<bool> r(16, false);
    for (int i : AOn)
        r[i] = true;
    return r;
}
constexpr int kFront = 12, kBack = 13, kForward = 14, kBackward = 15;

TEST_F(LayoutPanelTest, EnabledButtonsFollowTheSelection)
{
    LoadRow();
    struct TCase
    {
        const char *Name;
        QStringList Sel;
        QList<bool> Expected;
    };
    // One component has nothing to align with, so the first twelve stay off and only its place in
    // the z-order counts: A at 0 cannot go further back, E at 4 cannot go further forward. Two
    // components switch all sixteen on, although A is at the bottom.
    const QList<TCase> cases = {
        {"nothing", {}, Only({})},
        {"bottom of five", {"A"}, Only({kFront, kForward})},
        {"middle of five", {"C"}, Only({kFront, kBack, kForward, kBackward})},
        {"top of five", {"E"}, Only({kBack, kBackward})},
        {"two", {"A", "D"}, QList<bool>(16, true)},
    };
    for (const TCase &c : cases) {
        Panel->Update(Select(c.Sel));
        EXPECT_EQ(Enabled(), c.Expected) << c.Name;
    }
}

TEST_F(LayoutPanelTest, TheOnlyChildAndInvisibleComponentsDisableEverything)
{
    LoadControls({Control("A", "Button", 10, 10, 40, 20)});
    Panel->Update(Select({"A"}));
    EXPECT_EQ(Enabled(), Only({}));

    // The timer is loaded between two buttons, so it has neighbours on both sides in the z-order.
    // The disabled buttons therefore come from its being invisible, not from its position.
    LoadControls({Control("A", "Button", 10, 10, 40, 20), Control("T", "Timer", 100, 100, 40, 40),
                  Control("B", "Button", 200, 10, 40, 20)});
    ASSERT_TRUE(Com("T"));
    Panel->Update(Select({"T"}));
    EXPECT_EQ(Enabled(), Only({}));
}

TEST_F(LayoutPanelTest, AlignAndDistributeAreOneUndoStepEach)
{
    LoadRow();
    const QStringList ids = {"A", "B", "C", "D", "E"};
    const QList<float> before = Xs(ids);
    struct TCase
    {
        const char *Name;
        TVXSpeedButton *TLayoutPanel::*Button;
        // Right: E's right edge is 600 + 40 = 640, so B goes to 640 - 60 = 580. Distribute: 10 +
        // 40 + 98 = 148, 148 + 60 + 98 = 306, 306 + 20 + 98 = 424. E keeps its 600, although
        // another gap would give 602.
        QList<float> After;
    };
    // Distribute: 5 components from X 10 (width 40) to 600; the inner widths
    // are 60 + 20 + 80 = 160, so the gap is (600 - 50 - 160) / 4 = 97.5,
    // rounded half to even to 98.
    const QList<TCase> cases = {
        {"left", &TLayoutPanel::Spd_Left, {10, 10, 10, 10, 10}},
        {"right", &TLayoutPanel::Spd_Right, {600, 580, 620, 560, 600}},
        {"distribute", &TLayoutPanel::Spd_EqualSpaceHori, {10, 148, 306, 424, 600}},
    };
    for (const TCase &c : cases) {
        Panel->Update(Select(ids));
        TUndoPage *undo = Worker->UndoManager()->CurrentPage();
        // There may be no undo page before the first recorded step, which counts as 0. Reading the
        // header before the click keeps the check relative to whatever earlier cases left.
        const int steps = undo ? undo->Header() : 0;
        brim::test::UserClick(Panel.get()->*c.Button, Qt::LeftButton);
        EXPECT_EQ(Xs(ids), c.After) << c.Name;
        ASSERT_TRUE(Worker->UndoManager()->CurrentPage());
        EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), steps + 1) << c.Name;
        // A single undo must restore all five positions, which also gives the next case the same
        // starting row.
        Worker->UndoManager()->Undo();
        EXPECT_EQ(Xs(ids), before) << c.Name;
    }
}

TEST_F(LayoutPanelTest, SizeButtonsMatchTheLargestOrSmallest)
{
    LoadRow();
    Panel->Update(Select({"A", "B", "C"}));
    // The widths are 40, 60 and 20, so all become 60. The heights are 20, 20 and 30, so the shrink
    // below makes them 20; it works on the same selection without another Update.
    brim::test::UserClick(Panel->Spd_HoriGrow, Qt::LeftButton);
    EXPECT_EQ((QList<float>{Com("A")->Width(), Com("B")->Width(), Com("C")->Width()}), (QList<float>{60, 60, 60}));
    brim::test::UserClick(Panel->Spd_VertShrink, Qt::LeftButton);
    EXPECT_EQ((QList<float>{Com("A")->Height(), Com("B")->Height(), Com("C")->Height()}),
              (QList<float>{20, 20, 20}));
}

TEST_F(LayoutPanelTest, BringToFrontRefreshesTheZOrderButtons)
{
    LoadRow();
    Panel->Update(Select({"B"}));
    ASSERT_TRUE(Panel->Spd_BringtoFront->isEnabled());
    brim::test::UserClick(Panel->Spd_BringtoFront, Qt::LeftButton);
    EXPECT_EQ(Com("B")->ZOrder(), 4);
    // There is no Update between the click and this check: the panel has to refresh its buttons
    // itself once B has moved from 1 to 4.
    EXPECT_EQ(Enabled(), Only({kBack, kBackward}));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("B")->ZOrder(), 1);
}

TEST_F(LayoutPanelTest, WithoutAWorkerAClickChangesNothing)
{
    LoadRow();
    // With a worker, aligning A and B to the left would move B from 100 to 10, so an unchanged 100
    // shows that the click did nothing.
    Panel->SetPageWorker(nullptr);
    Panel->Update(Select({"A", "B"}));
    brim::test::UserClick(Panel->Spd_Left, Qt::LeftButton);
    EXPECT_EQ(Com("B")->X(), 100);
}

TEST_F(LayoutPanelTest, HintsCarryTheActionShortcut)
{
    // The callback must be in place before InitialHints builds the texts. An empty answer leaves
    // the brackets out, as the hint of Spd_Right shows.
    Panel->ShortcutOf = [](const QString &AName) {
        return AName == QLatin1String("Act_ComLeftAlign") ? QStringLiteral("Ctrl+L") : QString();
    };
    Panel->InitialHints();
    EXPECT_EQ(HintManager()->HintOf(Panel->Spd_Left), QStringLiteral("Align left (Ctrl+L)"));
    EXPECT_EQ(HintManager()->HintOf(Panel->Spd_Right), QStringLiteral("Align right"));
    EXPECT_EQ(HintManager()->HintOf(Panel->Spd_VertGrow), QStringLiteral("Max vertical width"));
}

} // namespace
