// Page transitions on the animation clock and the transition picker of the
// page-link settings.
#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "interactions/runtime/UAnimate.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two plain controls stand for the page that leaves and the page that enters, and TAniUtil
// animates them on a virtual clock, so time passes through Advance or through a play that waits.
// The tests read positions and the number of running animations at exact milliseconds. The picker
// tests further down build on the same fixture, since the tiles run their previews on this clock
// as well.
class Transitions : public ::testing::Test
{
protected:
    std::unique_ptr<TControl> Current = std::make_unique<TControl>();
    std::unique_ptr<TControl> Target = std::make_unique<TControl>();

    void SetUp() override { AniClock().SetVirtual(true); }
    void TearDown() override
    {
        // The controls go first, while the clock is still virtual, so the last 10 ms pass without
        // them. Real time returns at the very end and finds no animation of a test still at work.
        Current.reset();
        Target.reset();
        AniClock().Advance(10);
        AniClock().SetVirtual(false);
    }
    void Pages(const QSizeF &ASize)
    {
        Current->SetSize(static_cast<float>(ASize.width()), static_cast<float>(ASize.height()));
        Target->SetSize(static_cast<float>(ASize.width()), static_cast<float>(ASize.height()));
    }
    static void Advance(qint64 AMs) { AniClock().Advance(AMs); }
};

TEST_F(Transitions, ReverseSwapsPushAndSlideOnly)
{
    const std::pair<TBrimLinkAnimateType, TBrimLinkAnimateType> pairs[] = {
        {AmPushLeft, AmPushRight}, {AmPushUp, AmPushDown}, {AmSlideLeft, AmSlideRight}, {AmSlideUp, AmSlideDown}};
    for (const auto &[a, b] : pairs) {
        // The relation must hold both ways, so that reversing twice gives the first type again.
        EXPECT_EQ(TAniUtil::GetReverseAni(a), b);
        EXPECT_EQ(TAniUtil::GetReverseAni(b), a);
    }
    for (auto same : {AmNone, AmFade, AmIris}) {
        EXPECT_EQ(TAniUtil::GetReverseAni(same), same);
    }
}

TEST_F(Transitions, PushUpOnAPortraitPageTakesHalfAsLongAgain)
{
    Pages(QSizeF(375, 667));
    // A stray position shows that a transition places both pages itself: the old one at the
    // origin, the new one a full page height below.
    Current->SetPosition(QPointF(40, 40));
    TAniUtil::PlayPageAni(AmPushUp, Current.get(), Target.get());
    EXPECT_EQ(Current->Position(), QPointF(0, 0));
    EXPECT_EQ(Target->Position(), QPointF(0, 667));
    // Half of 270 ms, which is the 180 ms of a vertical move made half as long again. Both pages
    // have then covered half of 667, that is 333.5.
    Advance(135);
    EXPECT_NEAR(Target->Y(), 333.5, 0.5);
    EXPECT_NEAR(Current->Y(), -333.5, 0.5);
    Advance(134);
    EXPECT_GT(Target->Y(), 0) << "still moving at 269 ms";
    // One animation for each page, as a push moves both of them.
    EXPECT_EQ(AniClock().RunningAniCount(), 2);
    Advance(1);
    EXPECT_EQ(Target->Y(), 0);
    EXPECT_EQ(Current->Y(), -667);
    EXPECT_EQ(AniClock().RunningAniCount(), 0);
}

TEST_F(Transitions, DurationsByTypeAndPage)
{
    struct Case
    {
        TBrimLinkAnimateType Type;
        QSizeF Page;
        int Ms;
    };
    const Case cases[] = {{AmFade, QSizeF(800, 600), 240},    {AmFade, QSizeF(400, 600), 180},
                          {AmFade, QSizeF(100, 100), 120},    {AmSlideDown, QSizeF(800, 600), 180},
                          {AmSlideLeft, QSizeF(375, 667), 280}, {AmPushRight, QSizeF(375, 667), 280}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Type));
        // The fade gets shorter with the page, from 240 over 180 to 120 ms. The sideways moves
        // take 280 ms on the same portrait page on which a push upwards takes 270.
        Pages(c.Page);
        Target->SetOpacity(1);
        TAniUtil::PlayPageAni(c.Type, Current.get(), Target.get());
        // One millisecond early something must still run, and at the full time nothing may.
        // Together the two checks fix the duration exactly.
        Advance(c.Ms - 1);
        EXPECT_GT(AniClock().RunningAniCount(), 0);
        Advance(1);
        EXPECT_EQ(AniClock().RunningAniCount(), 0);
    }
    EXPECT_EQ(TAniUtil::PageAniDuration(AmNone), 0);
    EXPECT_EQ(TAniUtil::PageAniDuration(AmIris), 280);
}

TEST_F(Transitions, ASecondTransitionTakesTheControlOver)
{
    Pages(QSizeF(400, 300));
    TAniUtil::Play(AmSlideLeft, Current.get(), Target.get(), 1000, false);
    // The first slide has run for a tenth of its time and would pull the target on from the right.
    // The second one must end it, or both would set X and the half-way value of -200 below would
    // not come out.
    Advance(100);
    TAniUtil::Play(AmSlideRight, Current.get(), Target.get(), 1000, false);
    EXPECT_EQ(Target->X(), -400);
    Advance(500);
    EXPECT_NEAR(Target->X(), -200, 0.5);
    Advance(500);
    EXPECT_EQ(Target->X(), 0);
}

TEST_F(Transitions, AWaitingPlayEndsWhenAControlIsDestroyed)
{
    Pages(QSizeF(400, 300));
    // This has to be scheduled before the play, because the play does not return until it has
    // finished waiting. The clock runs on during the wait and deletes the target at 100 ms.
    AniClock().CallAfter(100, nullptr, [this] { Target.reset(); });
    TAniUtil::Play(AmPushLeft, Current.get(), Target.get(), 1000, true);
    EXPECT_EQ(Target, nullptr);
    // The play returned soon after the loss of the target instead of sitting out its 1000 ms.
    EXPECT_LT(AniClock().Now(), 200);
    // Waiting passes the time of the transition.
    Target = std::make_unique<TControl>();
    Pages(QSizeF(400, 300));
    const qint64 start = AniClock().Now();
    TAniUtil::Play(AmFade, Current.get(), Target.get(), 100, true);
    // The wait goes on past the end of the transition: at least 150 ms for a fade of 100. The
    // opacity is therefore final when the call returns.
    EXPECT_GE(AniClock().Now() - start, 150);
    EXPECT_EQ(Target->Opacity(), 1);
}

// ---------------------------------------------------------------- picker

class TransitionPicker : public Transitions
{
protected:
    QWidget Window;
    TAniSelector *Selector = nullptr;
    QList<TBrimLinkAnimateType> Chosen;

    void SetUp() override
    {
        Transitions::SetUp();
        Window.resize(400, 60);
        // The window is the parent and deletes the selector.
        Selector = new TAniSelector(&Window);
        Selector->setGeometry(0, 0, 400, 60);
        Selector->SetGaps(6, 6);
        Selector->OnItemSelectedChange = [this](QObject *, TAniSelectorItem *AItem) { Chosen << AItem->AniType(); };
        TBrimLinkAnimateTypes all;
        // This relies on AmNone being the first and AmIris the last value, without gaps. The list
        // handed over starts with none and contains the iris, so the order and the omission tested
        // below are the selector's own doing.
        for (int i = AmNone; i <= AmIris; ++i)
            all << TBrimLinkAnimateType(i);
        Selector->SetData(all);
        Window.show();
        // A fatal failure in SetUp keeps the test body from running, so no mouse event is sent to
        // a window that is not shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
};

// Eleven types go in: none, four pushes, four slides, fade and iris. Ten tiles come out.
TEST_F(TransitionPicker, OffersTenTilesWithNoneLastAndNoIris)
{
    ASSERT_EQ(Selector->Items().size(), 10);
    EXPECT_EQ(Selector->Items().first()->AniType(), AmPushLeft);
    EXPECT_EQ(Selector->Items().last()->AniType(), AmNone);
    EXPECT_EQ(Selector->ItemOf(AmIris), nullptr);
    for (TAniSelectorItem *item : Selector->Items()) {
        EXPECT_EQ(item->size(), QSize(20, 20));
        EXPECT_FALSE(item->Img().isNull()) << int(item->AniType());
    }
    // One row, 6 apart.
    EXPECT_EQ(Selector->Items().at(1)->x(), 26);
    Selector->SetData({AmNone});
    EXPECT_EQ(Selector->Items().size(), 1);
}

TEST_F(TransitionPicker, HoveringATilePreviewsItsTransitionAndLeavingResetsIt)
{
    TAniSelectorItem *tile = Selector->ItemOf(AmSlideLeft);
    QTest::mouseMove(tile, QPoint(10, 10));
    ASSERT_TRUE(tile->IsPreviewing());
    EXPECT_TRUE(tile->Target()->Visible());
    // The small target page waits just outside the right edge of the tile, which is 20 wide.
    EXPECT_EQ(tile->Target()->X(), 20);
    Advance(250);
    EXPECT_NEAR(tile->Target()->X(), 10, 0.1) << "half of the 500 ms preview";
    const QImage midway = tile->grab().toImage();
    // Half-way the target covers the tile from x = 10 on, so column 15 shows its colour and column
    // 3 still that of the tile.
    EXPECT_EQ(midway.pixel(15, 2), QColor::fromRgba(TAniSelectorItem::TargetColor).rgb());
    EXPECT_EQ(midway.pixel(3, 2), QColor::fromRgba(TAniSelectorItem::TileColor).rgb());
    // The row of tiles ends at 254, so this point lies on the selector but on no tile.
    QTest::mouseMove(Selector, QPoint(390, 50));
    EXPECT_FALSE(tile->IsPreviewing());
    EXPECT_EQ(tile->Target()->X(), 20);
    EXPECT_EQ(tile->Current()->X(), 0);
    Advance(500);
    EXPECT_EQ(tile->Target()->X(), 20) << "the preview stopped with the leave";
}

TEST_F(TransitionPicker, PressingATileSelectsItAlone)
{
    TAniSelectorItem *fade = Selector->ItemOf(AmFade);
    TAniSelectorItem *none = Selector->ItemOf(AmNone);
    QTest::mouseClick(fade, Qt::LeftButton);
    EXPECT_TRUE(fade->Selected());
    EXPECT_EQ(Selector->SelItem(), fade);
    EXPECT_EQ(Selector->AniType(), AmFade);
    EXPECT_EQ(fade->FillColor(), TAniSelectorItem::SelectedColor);
    EXPECT_EQ(fade->TargetFillColor(), TAniSelectorItem::SelectedColor);
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_FALSE(fade->Selected());
    EXPECT_EQ(fade->FillColor(), TAniSelectorItem::TileColor);
    EXPECT_EQ(fade->TargetFillColor(), TAniSelectorItem::TargetColor);
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_EQ(Chosen, QList<TBrimLinkAnimateType>({AmFade, AmNone})) << "a second press changes nothing";
    Selector->SetAniType(AmPushDown);
    // Setting the type from code moves the selection just as a press does.
    EXPECT_EQ(Selector->SelItem()->AniType(), AmPushDown);
}

} // namespace
