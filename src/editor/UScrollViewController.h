#pragma once
// The overlay that edits a scroll-view component's content from inside: two
// scroll bars along the scroll view move the content, and minus and plus
// buttons at the bar ends shorten or lengthen the scrollable content,
// repeating while held. Sizes are in view units (page units times zoom).
#include "platform/PlatformControl.h"
#include "platform/PlatformScrollBar.h"
#include "resources/UBrimTypes.h"

#include <QRectF>
#include <QSizeF>
#include <QTimer>

#include <functional>

class TScrollViewController;

using TScrollViewControllerScrollEvent =
    std::function<void(QObject *Sender, float NewHValue, float NewVValue, float OldHValue, float OldVValue)>;
using TScrollViewControllerChangeSizeEvent = std::function<void(QObject *Sender, const QSizeF &Value)>;

// A scroll bar of the controller: the wheel over it scrolls it alone.
class TScrollViewControllerBar : public TScrollBar
{
    Q_OBJECT

public:
    TScrollViewControllerBar(TScrollViewController *AController, Qt::Orientation AOrientation);
    void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled) override;

private:
    TScrollViewController *FController;
};

// A minus (left, top) or plus (right, bottom) button at a bar end.
class TScrollViewControllerButton : public TControl
{
    Q_OBJECT

public:
    TScrollViewControllerButton(TScrollViewController *AController, int ADirection, bool AHorizontal);
    int Direction() const { return FDirection; }
    bool IsHorizontal() const { return FHorizontal; }
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseLeave() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    TScrollViewController *FController;
    int FDirection;
    bool FHorizontal;
};

class TScrollViewController : public TControl
{
    Q_OBJECT

public:
    explicit TScrollViewController(TControl *AOwner = nullptr);
    ~TScrollViewController() override;

    // The scroll view in the parent's coordinates; lays the bars and buttons out.
    QRectF BoundRect() const { return FBoundRect; }
    void SetBoundRect(const QRectF &AValue);
    QSizeF ContentSize() const { return FContentSize; }
    void SetContentSize(const QSizeF &AValue);
    float HScrollValue() const;
    void SetHScrollValue(float AValue);
    float VScrollValue() const;
    void SetVScrollValue(float AValue);
    float ScaleValue() const { return FScaleValue; }
    void SetScaleValue(float AValue);
    bool IsShowHScrollBar() const { return FIsShowHScrollBar; }
    void SetIsShowHScrollBar(bool AValue) { FIsShowHScrollBar = AValue; }
    bool IsShowVScrollBar() const { return FIsShowVScrollBar; }
    void SetIsShowVScrollBar(bool AValue) { FIsShowVScrollBar = AValue; }
    void SetProjectPlatform(TBrimPlatform AValue) { FProjectPlatform = AValue; }
    void SetOnScroll(TScrollViewControllerScrollEvent AValue) { FOnScroll = std::move(AValue); }
    void SetOnScrollBefore(TScrollViewControllerScrollEvent AValue) { FOnScrollBefore = std::move(AValue); }
    void SetOnChangeContentSize(TScrollViewControllerChangeSizeEvent AValue) { FOnChangeContentSize = std::move(AValue); }

    // The size caption, "w : 320  h : 900".
    const QString &Info() const { return FInfo; }
    void UpdateInfo();
    void StopAutoTimer();
    bool IsAutoTimerActive() const { return FAutoTimer && FAutoTimer->isActive(); }
    int AutoTimerInterval() const { return FAutoTimer ? FAutoTimer->interval() : 0; }
    // One repeat tick (the timer's timeout).
    void AutoTimerTick();
    // One change step of the content size.
    void DoChangeContent(bool AHorizontal);
    // Arms the repeat timer with a procedure that runs while a button is held.
    void AutoScroll(std::function<void()> AProc);

    TScrollViewControllerBar *HScrollBar() const { return FHScrollBar; }
    TScrollViewControllerBar *VScrollBar() const { return FVScrollBar; }
    TScrollViewControllerButton *LeftBtn() const { return FLeftBtn; }
    TScrollViewControllerButton *RightBtn() const { return FRightBtn; }
    TScrollViewControllerButton *TopBtn() const { return FTopBtn; }
    TScrollViewControllerButton *BottomBtn() const { return FBottomBtn; }
    int Step() const { return FStep; }
    bool IsPressing() const { return FPress; }

    // Called by the buttons and bars.
    void ButtonDown(TScrollViewControllerButton *AButton, TMouseButton AMouseButton, TShiftState AShift);
    void ButtonUp(bool ARepaint);
    void ButtonKey(bool ADown, Qt::KeyboardModifiers AModifiers);
    void BarWheel(TScrollViewControllerBar *ABar, TShiftState AShift, int AWheelDelta);

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void LayoutButtons();
    void BarChanged();
    QRectF CaptionRect(const QSizeF &ATextSize) const;

    TScrollViewControllerBar *FVScrollBar;
    TScrollViewControllerBar *FHScrollBar;
    TScrollViewControllerButton *FLeftBtn;
    TScrollViewControllerButton *FRightBtn;
    TScrollViewControllerButton *FTopBtn;
    TScrollViewControllerButton *FBottomBtn;
    QRectF FBoundRect;
    TScrollViewControllerScrollEvent FOnScroll;
    TScrollViewControllerScrollEvent FOnScrollBefore;
    TScrollViewControllerChangeSizeEvent FOnChangeContentSize;
    float FVScrollValue = 0;
    float FHScrollValue = 0;
    float FOldVScrollValue = 0;
    float FOldHScrollValue = 0;
    QSizeF FContentSize;
    bool FIsShowHScrollBar = true;
    bool FIsShowVScrollBar = true;
    bool FPress = false;
    int FStep = 1;
    int FScrollDirection = 1;
    QString FInfo;
    TBrimPlatform FProjectPlatform = MtMobile;
    float FScaleValue = 1;
    QTimer *FAutoTimer = nullptr;
    std::function<void()> FOnTimerProc;
    int FDelay = 500;
    bool FSettingValue = false;
};
