// The worker's display parameters (what each write applies and stores) and
// the lock layer over a page that may not be edited.
#include "editor/UBrimLockLayer.h"
#include "editor/UPageWorkerParams.h"
#include "options/UBrimLakeOptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Checks which notifications the worker parameter setters send and what they leave in the
// application options, then how the lock layers take input, open their card and react to its link.
// The receiver and the OnChange handler append to one shared list, so a test compares both the set
// of calls and their order. The options are a global object reached through GetAppOption, so the
// parameter tests start by resetting it.
class TRecordingReceiver : public IPageWorkerParams
{
public:
    QStringList Calls;
    void ApplyParamChange() override { Calls << "change"; }
    void ApplySnapAlignLinesColor() override { Calls << "snapColor"; }
    void ApplyFreezeState() override { Calls << "freeze"; }
    void ApplyIsDispalyLinkArea() override { Calls << "linkArea"; }
    void ApplyIsDisplayLinkAreaWhenHover() override { Calls << "linkHover"; }
    void ApplyIsDisplayCommentComs() override { Calls << "comments"; }
};

class WorkerParams : public ::testing::Test
{
protected:
    // Values stored by one test would otherwise carry over into the next. Params is a member of
    // the fixture, so it already exists when the options are reset here.
    void SetUp() override
    {
        *GetAppOption() = TAppOption();
        Params.OnChange = [this](TBrimWorkerParams *) { Receiver.Calls << "onChange"; };
    }
    TRecordingReceiver Receiver;
    // Params keeps working with the receiver's address, so Receiver is declared first: it is built
    // before Params and destroyed after it.
    TBrimWorkerParams Params{&Receiver};
};

TEST_F(WorkerParams, WritingTheStoredValueDoesNothing)
{
    // A copy, not a reference, so the checks at the end compare with the state before the writes.
    const TWorkerData before = GetAppOption()->Worker;
    // Each setter gets its own getter's result, and the list is checked once at the end, so one
    // stray call from any of them fails the test. SetIsDisplayCommentComs is left out because it
    // applies even an unchanged value.
    Params.SetSnapAlignLineColor(Params.SnapAlignLineColor());
    Params.SetIsShellFrameDrawDefault(Params.IsShellFrameDrawDefault());
    Params.SetFreezeState(Params.FreezeState());
    Params.SetIsShowGrid(Params.IsShowGrid());
    Params.SetSnapGridSize(Params.SnapGridSize());
    Params.SetIsSnapToGrid(Params.IsSnapToGrid());
    Params.SetIsDisplayLinkAreaWhenHover(Params.IsDisplayLinkAreaWhenHover());
    Params.SetShellFrameFillColor(Params.ShellFrameFillColor());
    Params.SetGridLineColor(Params.GridLineColor());
    Params.SetIsSnapAlign(Params.IsSnapAlign());
    Params.SetShellFrameStrokeColor(Params.ShellFrameStrokeColor());
    Params.SetIsDisplayLinkArea(Params.IsDisplayLinkArea());
    Params.SetMultiComAdjustBoundMode(Params.MultiComAdjustBoundMode());
    Params.SetBackgroundColor(Params.BackgroundColor());
    EXPECT_TRUE(Receiver.Calls.isEmpty()) << Receiver.Calls.join(",").toStdString();
    EXPECT_EQ(GetAppOption()->Worker.GridLineColor, before.GridLineColor);
    EXPECT_EQ(GetAppOption()->Worker.IsSnapAlign, before.IsSnapAlign);
}

TEST_F(WorkerParams, EachWriteAppliesAndStoresWhatItShould)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Write;
        // The exact calls expected, in order. An empty list means the value is stored without
        // notifying anyone, as in the mode row.
        QStringList Calls;
        // Rows that return true here check only the calls and make no claim about the options.
        std::function<bool()> Stored;
    };
    // A reference, so the Stored checks read the options as they are after the write.
    TWorkerData &w = GetAppOption()->Worker;
    const std::vector<Case> cases = {
        {"comments", [&] { Params.SetIsDisplayCommentComs(false); }, {"comments"}, [] { return true; }},
        {"linkArea", [&] { Params.SetIsDisplayLinkArea(false); }, {"change", "onChange", "linkArea"}, [] { return true; }},
        {"freeze", [&] { Params.SetFreezeState(FsVisible); }, {"change", "onChange", "freeze"},
         [&] { return w.GroupFreezeBgTransparency == FsVisible; }},
        {"mode", [&] { Params.SetMultiComAdjustBoundMode(csmWhole); }, {}, [&] { return w.MultiComAdjustBoundMode == csmWhole; }},
        {"snapColor", [&] { Params.SetSnapAlignLineColor(0xFF112233); }, {"change", "onChange", "snapColor"},
         [&] { return w.SnapLineColor == 0xFF112233; }},
        {"grid", [&] { Params.SetIsShowGrid(true); }, {"change", "onChange"}, [&] { return w.IsShowGrid; }},
        {"gridSize", [&] { Params.SetSnapGridSize(20); }, {"change", "onChange"}, [&] { return w.GridSize == 20; }},
        {"background", [&] { Params.SetBackgroundColor(0xFF000000); }, {"change", "onChange"}, [] { return true; }},
    };
    for (const Case &c : cases) {
        // All rows share one Params and one list, so the calls of the previous row must be dropped
        // first.
        Receiver.Calls.clear();
        c.Write();
        EXPECT_EQ(Receiver.Calls, c.Calls) << c.Name;
        EXPECT_TRUE(c.Stored()) << c.Name;
    }
    // An unchanged comment setting is still applied.
    Receiver.Calls.clear();
    Params.SetIsDisplayCommentComs(false);
    EXPECT_EQ(Receiver.Calls, QStringList({"comments"}));
}

TEST_F(WorkerParams, LinkAreaWritesLeaveTheOptionsAlone)
{
    // Set to the opposite of the value written next, so a setter that wrote through to the options
    // would turn it false.
    GetAppOption()->Preview.IsPreviewDisplayLinkArea = true;
    Params.SetIsDisplayLinkArea(false);
    Params.SetIsDisplayLinkAreaWhenHover(true);
    EXPECT_TRUE(GetAppOption()->Preview.IsPreviewDisplayLinkArea);
    EXPECT_FALSE(GetAppOption()->Preview.IsPreviewLinkAreaWhenHover);
}

TEST_F(WorkerParams, FilledFromDefaultOptions)
{
    Params.LoadFromOptions();
    EXPECT_TRUE(Params.IsSnapAlign());
    EXPECT_FALSE(Params.IsShowGrid());
    EXPECT_EQ(Params.SnapGridSize(), 10);
    EXPECT_FALSE(Params.IsDisplayLinkArea());
    EXPECT_EQ(Params.SnapAlignLineColor(), 0xff41c7d6u);
    EXPECT_EQ(Params.GridLineColor(), 0xff41c7d6u);
    EXPECT_TRUE(Params.IsShellFrameDrawDefault());
    EXPECT_EQ(Params.BackgroundColor(), 0xffffffffu);
}

// ---------------------------------------------------------------- lock layer

class LockLayer : public ::testing::Test
{
protected:
    void SetUp() override { brim::test::EnsureInterfaceTexts(); }
};

TEST_F(LockLayer, LockStateDecidesWhetherInputPasses)
{
    TBrimLockLayer layer;
    EXPECT_TRUE(layer.IsLocked());
    // Unlocking first and then locking again shows that both answers follow the state in each
    // direction, not just the initial value.
    layer.SetIsLocked(false);
    EXPECT_FALSE(layer.HitTest());
    EXPECT_FALSE(layer.CanFocus());
    layer.SetIsLocked(true);
    EXPECT_TRUE(layer.HitTest());
    EXPECT_TRUE(layer.CanFocus());
}

TEST_F(LockLayer, CardOpensOnAClickAndEveryLockChangeClosesIt)
{
    TControl area;
    area.SetSize(800, 600);
    auto *layer = new TBrimPageWorkerLockLayer(&area);
    layer->SetParentControl(&area);
    layer->SetSize(800, 600);
    EXPECT_FALSE(layer->IsCardVisible());
    // For a card centred in 800 by 600, this corner means a size of 240 by 150: (800 - 240) / 2 =
    // 280 and (600 - 150) / 2 = 225.
    EXPECT_EQ(layer->Card()->Position(), QPointF(280, 225));
    layer->Click();
    ASSERT_TRUE(layer->IsCardVisible());
    EXPECT_EQ(layer->Text(), QStringLiteral("The current page can't be edited."));
    EXPECT_EQ(layer->LinkText(), QStringLiteral("Click here to edit."));
    // The layer is already locked, yet the card closes: this setter must not return early on an
    // unchanged value.
    layer->SetIsLocked(true);
    EXPECT_FALSE(layer->IsCardVisible());

    layer->ShowCard();
    layer->CloseIcon()->Click();
    EXPECT_FALSE(layer->IsCardVisible());

    // x = 900 lies outside the 800 wide layer, so the card stays closed; the point (10, 10) below
    // lies inside and opens it.
    layer->DragLeave(QPointF(900, 10));
    EXPECT_FALSE(layer->IsCardVisible());
    layer->DragLeave(QPointF(10, 10));
    EXPECT_TRUE(layer->IsCardVisible());
}

TEST_F(LockLayer, TheLinkAsksButDoesNotUnlock)
{
    TBrimPageWorkerLockLayer layer;
    int asked = 0;
    // The handler only counts, so the layer still being locked afterwards shows that a click on
    // the link leaves the decision to the handler.
    layer.OnChangeLock = [&](QObject *) { ++asked; };
    layer.ShowCard();
    layer.LockText()->Click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(layer.IsLocked());
    EXPECT_EQ(layer.LockIconColor(), 0xFF444444u);
    layer.SetIsCanUnLock(false);
    EXPECT_EQ(layer.LockIconColor(), 0xFFFD5402u);
    EXPECT_TRUE(layer.LockText()->Visible());
}

} // namespace
