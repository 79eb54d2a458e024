// Containers and popups played by the runtime on virtual time: a stack
// panel's push switch, an image slider's autoplay round and its stop by a
// "Terminate", and the popups opened, toggled, clicked and terminated.
#include "RuntimeFixture.h"

#include "components/basic/UBrimPopupPanel.h"
#include "components/basic/UBrimStackPanel.h"

#include <QImage>
#include <QTemporaryDir>

using namespace runtimefixture;

namespace {

// googletest builds a new fixture object for each test, so every test has its own temporary
// directory, deleted with its pictures when the fixture goes.
class ContainerPlay : public RuntimePage
{
protected:
    TBrimComponent *Button(float AX = 500) { return New(QStringLiteral("Button"), QRectF(AX, 500, 80, 30)); }
    template <class T>
    T *Make(const QString &ATypeID, const QPointF &APos = QPointF(0, 0))
    {
        // The cast gives null when the type ID creates some other class, which is why the tests
        // assert the pointer before using it.
        return dynamic_cast<T *>(Root->CreateNewCom(ATypeID, APos, false, QString()));
    }
    // A page of that platform and size.
    void Page(TBrimPlatform APlatform, float AWidth, float AHeight)
    {
        // Call this before making a popup: the size and place of an alert's content are already
        // worked out when it is created.
        Worker.Platform = APlatform;
        Root->SetSize(AWidth, AHeight);
    }
    QStringList Pictures(int ACount)
    {
        QStringList files;
        for (int i = 0; i < ACount; ++i) {
            QImage picture(40, 20, QImage::Format_ARGB32);
            // Opaque colours that differ from picture to picture: 0xFF003040, then 0xFF006080, and
            // so on.
            picture.fill(0xFF000000u | static_cast<quint32>(0x3040 * (i + 1)));
            const QString path = Dir.filePath(QStringLiteral("p%1.png").arg(i));
            picture.save(path, "PNG");
            files << path;
        }
        return files;
    }
    QTemporaryDir Dir;
};

// ---------------------------------------------------------------- stack panel

TEST_F(ContainerPlay, APushSwitchMovesBothItemsLinearlyIn200ms)
{
    TBrimComponent *button = Button();
    auto *panel = Make<TBrimStackPanel>(QStringLiteral("StackPanel"), QPointF(20, 20));
    ASSERT_NE(panel, nullptr);
    panel->SetSize(300, 200);
    // Two appended items are enough for index 2 to exist because the panel already comes with an
    // item.
    panel->AppendItem();
    panel->AppendItem();
    panel->SetItemIndex(0);
    panel->SetAniType(spaPush);
    TBrimComponent *first = panel->GetItem(0);
    TBrimComponent *third = panel->GetItem(2);
    // The parameter name has to keep this spelling, here and in the loop below, because parameters
    // are found by their exact names. The command is kept so that its index can be changed between
    // clicks.
    TInteractiveCommand *cmd = AddCmd(button, panel, QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 2}});
    SetPreview(true);
    Fire(button);
    // The click's deferral, then the switch's own.
    Advance(2 * TInteractiveManager::StartDeferral);
    EXPECT_EQ(panel->ItemIndex(), 2) << "the new item is in front while the commands play";
    Advance(100);
    // Half of the 200 ms has passed. The panel is 300 wide, so the new item has come from 300 to
    // 150 and the old one has gone from 0 to -150.
    EXPECT_NEAR(third->X(), 150, 0.5);
    EXPECT_NEAR(first->X(), -150, 0.5);
    Advance(100);
    EXPECT_EQ(third->X(), 0);
    EXPECT_EQ(first->X(), -300);
    EXPECT_EQ(Manager().State(), wsNone);

    // The shown item again: no switch runs; outside the items: nothing.
    for (int index : {2, 5, -1}) {
        SCOPED_TRACE(index);
        cmd->SetValue(QStringLiteral("SelecedIndex"), index);
        // Emptied before each click, so that the size counts only the runs this click causes.
        RunEnds.clear();
        Fire(button);
        Advance(500);
        EXPECT_EQ(panel->ItemIndex(), 2);
        EXPECT_EQ(RunEnds.size(), 1) << "only the button's own run";
    }
    SetPreview(false);
    // Leaving the preview puts the moved item back from -300 to its place in the design.
    EXPECT_EQ(first->X(), 0);
}

// ---------------------------------------------------------------- image slider

TEST_F(ContainerPlay, TheSliderPlaysEachIntervalAfterTheLastSwitchAndWraps)
{
    auto *slider = Make<TBrimImageSlider>(QStringLiteral("ImageSlider"));
    ASSERT_NE(slider, nullptr);
    slider->AppendImage(Pictures(3));
    slider->SetAniType(spaPush);
    TRange interval(1000, 1000, 1000000, 500);
    slider->SetPlayInterval(&interval);
    SetPreview(true);
    // Entering the preview starts the autoplay; no click is needed.
    ASSERT_TRUE(slider->IsPlayTimerEnabled());
    ASSERT_NE(slider->SliderIndicator(), nullptr);
    for (int expected : {1, 2, 0}) {
        SCOPED_TRACE(expected);
        // This uses up exactly one interval. The tick turns the timer off, and it is turned on
        // again only when the switch is done, so a round lasts 1000 ms plus the start deferral and
        // the 200 ms of the switch. After the last picture the index returns to 0.
        Advance(1000);
        EXPECT_FALSE(slider->IsPlayTimerEnabled()) << "no tick while the switch plays";
        Advance(TInteractiveManager::StartDeferral + 200);
        EXPECT_EQ(slider->ItemIndex(), expected);
        EXPECT_EQ(slider->SliderIndicator()->ItemIndex(), expected);
        EXPECT_EQ(slider->GetItem(expected)->X(), 0);
        EXPECT_TRUE(slider->IsPlayTimerEnabled());
    }
    SetPreview(false);
    // HasPlayTimer asks whether there is a timer at all and IsPlayTimerEnabled whether it is
    // ticking. During a switch it only pauses, but the end of the preview removes it.
    EXPECT_FALSE(slider->HasPlayTimer());
    EXPECT_EQ(slider->ItemIndex(), 0);
}

TEST_F(ContainerPlay, ATerminateStopsASlidersSwitchAndItsAutoplay)
{
    TBrimComponent *button = Button();
    auto *slider = Make<TBrimImageSlider>(QStringLiteral("ImageSlider"));
    ASSERT_NE(slider, nullptr);
    slider->AppendImage(Pictures(2));
    slider->SetAniType(spaFade);
    // The command is aimed at the slider's items, not at the slider itself, and must still stop
    // both the running switch and the autoplay.
    for (TBrimComponent *item : slider->Items())
        AddCmd(button, item, QStringLiteral("Terminate"));
    TRange interval(1000, 1000, 1000000, 500);
    slider->SetPlayInterval(&interval);
    SetPreview(true);
    // One interval up to the tick, the deferral of the switch, then 50 ms into the fade.
    Advance(1000 + TInteractiveManager::StartDeferral + 50);
    ASSERT_TRUE(Manager().IsComBusy(slider)) << "the fade is under way";
    Fire(button);
    Advance(TInteractiveManager::StartDeferral);
    EXPECT_FALSE(slider->HasPlayTimer());
    // Long enough for several intervals of 1000 ms, so an autoplay that started again would show
    // up here.
    Advance(5000);
    EXPECT_FALSE(Manager().IsComBusy(slider));
    EXPECT_FALSE(slider->HasPlayTimer()) << "stopped for the rest of the preview";
}

// ---------------------------------------------------------------- popups

TEST_F(ContainerPlay, AnAlertOnAPortraitPhoneOpensCentredTwoThirdsWide)
{
    Page(MtMobile, 360, 640);
    TBrimComponent *button = New(QStringLiteral("Button"), QRectF(10, 580, 80, 30));
    auto *alert = Make<TBrimAlertWindow>(QStringLiteral("AlertWindow"));
    ASSERT_NE(alert, nullptr);
    // Two thirds of 360 is 240, which leaves (360 - 240) / 2 = 60 on each side. With a height of
    // 156 the top is at (640 - 156) / 2 = 242.
    EXPECT_EQ(alert->Content()->BoundsRect(), QRectF(60, 242, 240, 156));
    AddCmd(button, alert, QStringLiteral("Popup State Change"), {{"Value", int(psPopup)}});
    SetPreview(true);
    Fire(button);
    Advance(2 * TInteractiveManager::StartDeferral + 200);
    EXPECT_TRUE(alert->IsOpened());
    EXPECT_TRUE(alert->Content()->Visible());
    // While it is open, the content is a child of the page root, so its bounds are page
    // coordinates and match the rectangle from before the preview.
    EXPECT_EQ(alert->Content()->ParentControl(), Root.get());
    EXPECT_EQ(alert->Content()->BoundsRect(), QRectF(60, 242, 240, 156));
    ASSERT_NE(alert->Alert(), nullptr);
    EXPECT_EQ(alert->Alert()->TypeID(), QStringLiteral("Alert"));
    EXPECT_TRUE(alert->Background()->Visible()) << "an alert dims the page";
}

TEST_F(ContainerPlay, ADrawerFromTheRightSlidesInAndBackOut)
{
    Page(MtMobile, 375, 667);
    TBrimComponent *button = New(QStringLiteral("Button"), QRectF(10, 600, 80, 30));
    auto *drawer = Make<TBrimSlidingDrawer>(QStringLiteral("SlidingDrawer"));
    ASSERT_NE(drawer, nullptr);
    drawer->SetDrawerSlideDirection(sdRight);
    ASSERT_EQ(drawer->Content()->Width(), 300);
    AddCmd(button, drawer, QStringLiteral("Popup State Change"), {{"Value", int(psToggle)}});
    SetPreview(true);
    Fire(button);
    Advance(2 * TInteractiveManager::StartDeferral);
    // Both deferrals are over but no animation time has passed. The content is 300 wide and
    // travels from 375 to 375 - 300 = 75, which puts it at 225 after 100 of the 200 ms.
    EXPECT_EQ(drawer->Content()->X(), 375) << "it starts just outside the right edge";
    Advance(100);
    EXPECT_NEAR(drawer->Content()->X(), 225, 0.5);
    Advance(100);
    EXPECT_EQ(drawer->Content()->X(), 75);
    EXPECT_TRUE(drawer->IsOpened());
    // The same toggle command now finds the drawer open and closes it.
    Fire(button);
    Advance(2 * TInteractiveManager::StartDeferral + 100);
    EXPECT_NEAR(drawer->Content()->X(), 225, 0.5) << "hiding moves it back by its width";
    Advance(100);
    EXPECT_FALSE(drawer->IsOpened());
    EXPECT_FALSE(drawer->Content()->Visible());
}

TEST_F(ContainerPlay, ToggleTwiceOpensAndClosesAndAClickInsideKeepsItOpen)
{
    TBrimComponent *button = Button();
    auto *popup = Make<TBrimPopupPanelBase>(QStringLiteral("PopupPanel"));
    ASSERT_NE(popup, nullptr);
    AddCmd(button, popup, QStringLiteral("Popup State Change"), {{"Value", int(psToggle)}});
    SetPreview(true);
    Fire(button);
    Advance(2 * TInteractiveManager::StartDeferral + 200);
    ASSERT_TRUE(popup->IsOpened());
    ASSERT_TRUE(popup->Content()->Visible());
    // Taken while the popup is open. The rectangle is used again for the outside click after it
    // has been closed and reopened.
    const QRectF content = popup->Content()->AbsoluteRect();
    // The mouse press goes directly to the popup's own handler, so no button command is involved.
    popup->HandleRootMouseDown(content.center());
    Advance(500);
    EXPECT_TRUE(popup->IsOpened()) << "a click inside the content keeps it";
    Fire(button);
    Advance(2 * TInteractiveManager::StartDeferral + 200);
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_FALSE(popup->Content()->Visible());
    // Open again; a click outside closes it.
    Fire(button);
    Advance(2 * TInteractiveManager::StartDeferral + 200);
    ASSERT_TRUE(popup->IsOpened());
    popup->HandleRootMouseDown(QPointF(content.right() + 20, content.bottom() + 20));
    Advance(2 * TInteractiveManager::StartDeferral + 200);
    EXPECT_FALSE(popup->IsOpened());
}

TEST_F(ContainerPlay, ATerminateOnItsContentClosesAnOpeningPopup)
{
    TBrimComponent *opener = Button(300);
    TBrimComponent *stopper = Button(500);
    auto *popup = Make<TBrimPopupPanelBase>(QStringLiteral("PopupPanel"));
    ASSERT_NE(popup, nullptr);
    popup->SetAniType(dnFade);
    TRange slow(1000, 0, 1000000, 100);
    popup->SetAniDuration(&slow);
    AddCmd(opener, popup, QStringLiteral("Popup State Change"), {{"Value", int(psPopup)}});
    // The opening command addresses the popup, but the Terminate addresses its content. Stopping
    // the content has to close the popup that owns it.
    AddCmd(stopper, popup->Content(), QStringLiteral("Terminate"));
    SetPreview(true);
    Fire(opener);
    // With a fade of 1000 ms the popup is still busy after 300 ms, although it already reports
    // itself as opened.
    Advance(2 * TInteractiveManager::StartDeferral + 300);
    ASSERT_TRUE(popup->IsOpened());
    ASSERT_TRUE(Manager().IsComBusy(popup));
    Fire(stopper);
    // Only the click's own deferral is waited for, plus a small margin: the Terminate closes the
    // popup without a second deferral and without a closing animation.
    Advance(TInteractiveManager::StartDeferral + 10);
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_FALSE(popup->IsMouseDownHooked());
    // Longer than the rest of the interrupted fade, so a leftover step of it that reopened the
    // popup would be noticed.
    Advance(2000);
    EXPECT_FALSE(popup->IsOpened());
}

} // namespace
