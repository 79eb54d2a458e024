/*
 * Lets the user scroll a scroll view's content and change its length with bars and end buttons
 * drawn around the view. A press runs ButtonDown, which makes one DoChangeContent step at once;
 * each step arms a single-shot timer whose tick makes the next, until the release clears FPress.
 * Bar movements reach the owner through BarChanged and its two callbacks. The setters of the bar
 * visibility flags only store them, so a call of SetBoundRect or SetContentSize has to follow
 * before the bars and buttons show the change.
 */
#include "editor/UScrollViewController.h"

#include "libs/vxlib/kit/URootUI.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UProjectMessages.h"
#include "talvik/TalvikSystemUtils.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Bars and the squares of the buttons, in view units.
constexpr float BarSize = 16;
// Two units less than a bar, which is also the size of the face Paint draws: a square of 16 less 1
// on each side.
constexpr float ButtonSize = 14;
// The content never grows beyond this many page units.
constexpr float MaxContentUnits = 6000;

} // namespace

// ---------------------------------------------------------------- bar

TScrollViewControllerBar::TScrollViewControllerBar(TScrollViewController *AController, Qt::Orientation AOrientation)
    : TScrollBar(AController), FController(AController)
{
    SetOrientation(AOrientation);
    // A provisional range; SetContentSize replaces it with the content's width or height.
    SetMax(100);
}

// The wheel counts as handled even when the bar is already at its end and does not move.
void TScrollViewControllerBar::MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    FController->BarWheel(this, Shift, WheelDelta);
    Handled = true;
}

// ---------------------------------------------------------------- button

TScrollViewControllerButton::TScrollViewControllerButton(TScrollViewController *AController, int ADirection,
                                                         bool AHorizontal)
    : TControl(AController), FController(AController), FDirection(ADirection), FHorizontal(AHorizontal)
{
    SetSize(ButtonSize, ButtonSize);
    // The button needs the focus to receive the keys that change the step during a hold;
    // ButtonDown gives it the focus.
    SetCanFocus(true);
    // Stays hidden until LayoutButtons shows it together with its bar.
    SetVisible(false);
    setToolTip(ADirection < 0 ? ProjectMsg(msgComScrollViewShrink, "Shorten (Hold Ctrl to speed up)")
                              : ProjectMsg(msgComScrollViewExpand, "Lengthen(Hold Ctrl speed up)"));
}

void TScrollViewControllerButton::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    FController->ButtonDown(this, Button, Shift);
}

void TScrollViewControllerButton::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    FController->ButtonUp(true);
}

// Leaving the button ends the repeat like a release. Coming back with the mouse button still down
// does not resume it, because only a new ButtonDown sets FPress.
void TScrollViewControllerButton::DoMouseLeave()
{
    TControl::DoMouseLeave();
    FController->ButtonUp(false);
}

// Only the modifiers are passed on, so pressing or releasing Ctrl during a hold changes the speed
// of the steps that follow.
void TScrollViewControllerButton::keyPressEvent(QKeyEvent *event)
{
    FController->ButtonKey(true, event->modifiers());
}

void TScrollViewControllerButton::keyReleaseEvent(QKeyEvent *event)
{
    FController->ButtonKey(false, event->modifiers());
}

// ---------------------------------------------------------------- controller

TScrollViewController::TScrollViewController(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
    // The children are placed from the bound rectangle and not from this control's own size, so
    // they may lie outside it.
    SetClipChildren(false);
    FVScrollBar = new TScrollViewControllerBar(this, Qt::Vertical);
    FVScrollBar->SetParentControl(this);
    FHScrollBar = new TScrollViewControllerBar(this, Qt::Horizontal);
    FHScrollBar->SetParentControl(this);
    // Both bars share one handler, since it reads both positions and reports them together.
    FVScrollBar->OnChange = [this]() { BarChanged(); };
    FHScrollBar->OnChange = [this]() { BarChanged(); };
    FLeftBtn = new TScrollViewControllerButton(this, -1, true);
    FRightBtn = new TScrollViewControllerButton(this, 1, true);
    FTopBtn = new TScrollViewControllerButton(this, -1, false);
    FBottomBtn = new TScrollViewControllerButton(this, 1, false);
    for (TControl *b : {static_cast<TControl *>(FLeftBtn), static_cast<TControl *>(FRightBtn),
                        static_cast<TControl *>(FTopBtn), static_cast<TControl *>(FBottomBtn)})
        b->SetParentControl(this);
    UpdateInfo();
}

TScrollViewController::~TScrollViewController()
{
    // Stops a pending tick before the members it uses are destroyed; the timer itself is a child
    // object and is deleted by the QObject base.
    StopAutoTimer();
}

// Each bar runs along the outside of the view and leaves 16 units free at both ends for the
// buttons. A view at (100, 50) of 300 x 200 puts the vertical bar at (400, 66) with height 168 and
// the horizontal one at (116, 250) with width 268. In a parent 260 high, 250 is not below 244, so
// the horizontal bar moves up to y = 34.
void TScrollViewController::SetBoundRect(const QRectF &AValue)
{
    FBoundRect = AValue;
    const QRectF r = AValue;
    const QSizeF p = ParentControl() ? ParentControl()->Size() : Size();
    FVScrollBar->SetPosition(QPointF(r.right(), r.top() + BarSize));
    // A view less than 32 units high would give a negative length, so the bar shrinks to 0
    // instead.
    FVScrollBar->SetSize(BarSize, std::max<double>(0, r.height() - 2 * BarSize));
    FVScrollBar->SetViewportSize(r.height() - 2);
    FHScrollBar->SetPosition(QPointF(r.left() + BarSize, r.bottom()));
    FHScrollBar->SetSize(std::max<double>(0, r.width() - 2 * BarSize), BarSize);
    FHScrollBar->SetViewportSize(r.width() - 2);
    // No room below or to the right: the bar goes to the other side.
    if (r.bottom() >= p.height() - BarSize)
        FHScrollBar->SetPosition(QPointF(FHScrollBar->X(), r.top() - BarSize));
    if (r.right() >= p.width() - BarSize)
        FVScrollBar->SetPosition(QPointF(r.left() - BarSize, FVScrollBar->Y()));
    // Has to come after the side changes above, because the buttons take their places from the
    // final bar positions.
    LayoutButtons();
    Repaint();
}

// Buttons fill the gaps at the bar ends: a horizontal bar at x = 116 with width 268 puts the left
// button at 100 and the right one at 384.
void TScrollViewController::LayoutButtons()
{
    FHScrollBar->SetVisible(FIsShowHScrollBar);
    FVScrollBar->SetVisible(FIsShowVScrollBar);
    FLeftBtn->SetVisible(FHScrollBar->Visible());
    FRightBtn->SetVisible(FHScrollBar->Visible());
    FTopBtn->SetVisible(FVScrollBar->Visible());
    FBottomBtn->SetVisible(FVScrollBar->Visible());
    const TScrollBar *h = FHScrollBar;
    const TScrollBar *v = FVScrollBar;
    FLeftBtn->SetPosition(QPointF(h->X() - BarSize, h->Y()));
    FRightBtn->SetPosition(QPointF(h->X() + h->Width(), h->Y()));
    FTopBtn->SetPosition(QPointF(v->X(), v->Y() - BarSize));
    FBottomBtn->SetPosition(QPointF(v->X(), v->Y() + v->Height()));
}

// Does not call FOnChangeContentSize, so an owner can set the size here without getting its own
// change back.
void TScrollViewController::SetContentSize(const QSizeF &AValue)
{
    FContentSize = AValue;
    FHScrollBar->SetMax(AValue.width());
    FVScrollBar->SetMax(AValue.height());
    UpdateInfo();
    LayoutButtons();
}

// A hidden bar counts as position 0, whatever value it still holds. The answer comes from the bar
// and not from FHScrollValue, so user scrolling is included.
float TScrollViewController::HScrollValue() const
{
    return FHScrollBar && FHScrollBar->Visible() ? static_cast<float>(FHScrollBar->Value()) : 0.0f;
}

void TScrollViewController::SetHScrollValue(float AValue)
{
    FHScrollValue = AValue;
    FHScrollBar->SetValue(AValue);
}

float TScrollViewController::VScrollValue() const
{
    return FVScrollBar && FVScrollBar->Visible() ? static_cast<float>(FVScrollBar->Value()) : 0.0f;
}

void TScrollViewController::SetVScrollValue(float AValue)
{
    FVScrollValue = AValue;
    FVScrollBar->SetValue(AValue);
}

void TScrollViewController::SetScaleValue(float AValue)
{
    FScaleValue = AValue;
    UpdateInfo();
    Repaint();
}

void TScrollViewController::UpdateInfo()
{
    // A scale of 0 is treated as 1 to avoid a division by zero. A content width of 480 at scale
    // 1.5 is shown as 320.
    const float scale = FScaleValue == 0 ? 1.0f : FScaleValue;
    FInfo = QStringLiteral("w : ") + QString::number(RoundHalfEven(FContentSize.width() / scale))
            + QStringLiteral("  h : ") + QString::number(RoundHalfEven(FContentSize.height() / scale));
}

void TScrollViewController::BarChanged()
{
    const float newH = static_cast<float>(RoundHalfEven(HScrollValue()));
    const float newV = static_cast<float>(RoundHalfEven(VScrollValue()));
    // The first callback gets the position before the move in its first two values and zeros in
    // the other two; the second callback gets both the new and the old position.
    if (FOnScrollBefore)
        FOnScrollBefore(this, FOldHScrollValue, FOldVScrollValue, 0, 0);
    if (FOnScroll)
        FOnScroll(this, newH, newV, FOldHScrollValue, FOldVScrollValue);
    // Updated only after both callbacks, which need the previous position. The callbacks run even
    // when rounding leaves the position unchanged.
    FOldHScrollValue = newH;
    FOldVScrollValue = newV;
}

void TScrollViewController::BarWheel(TScrollViewControllerBar *ABar, TShiftState AShift, int AWheelDelta)
{
    Q_UNUSED(ABar);
    RootUI()->Manager()->SetStopMainMouseWheel(true);
    // A wheel delta of 120 moves the content by 36 view units, or by 120 with Ctrl held. A
    // positive delta lowers the scroll value.
    const float delta = AWheelDelta * (AShift.testFlag(TShiftStateFlag::ssCtrl) ? 1.0f : 0.3f);
    TScrollBar *bar = AShift.testFlag(TShiftStateFlag::ssShift) ? static_cast<TScrollBar *>(FHScrollBar)
                                                               : static_cast<TScrollBar *>(FVScrollBar);
    bar->SetValue(std::clamp<double>(bar->Value() - delta, 0, bar->Max()));
}

void TScrollViewController::StopAutoTimer()
{
    if (FAutoTimer)
        FAutoTimer->stop();
}

void TScrollViewController::AutoScroll(std::function<void()> AProc)
{
    // Created on first use. It is single-shot, so every repeat has to arm it again, which lets the
    // delay differ from step to step.
    if (!FAutoTimer) {
        FAutoTimer = new QTimer(this);
        FAutoTimer->setSingleShot(true);
        connect(FAutoTimer, &QTimer::timeout, this, [this]() { AutoTimerTick(); });
    }
    // The held state is tested again when the procedure runs, because AutoTimerTick can also be
    // called directly after a release.
    FOnTimerProc = [this, AProc = std::move(AProc)]() {
        if (FPress && AProc)
            AProc();
    };
    FAutoTimer->setInterval(FDelay);
    FAutoTimer->start();
}

void TScrollViewController::AutoTimerTick()
{
    if (FOnTimerProc) {
        // Runs a copy: the step arms the timer again and so assigns FOnTimerProc, which would
        // destroy the function while it is still running.
        const auto proc = FOnTimerProc;
        proc();
    }
}

void TScrollViewController::ButtonDown(TScrollViewControllerButton *AButton, TMouseButton AMouseButton,
                                       TShiftState AShift)
{
    // Must be set before DoChangeContent, which does nothing without it. A press of another mouse
    // button stops a running repeat but starts none.
    FPress = true;
    StopAutoTimer();
    if (AMouseButton != TMouseButton::mbLeft)
        return;
    AButton->SetFocus();
    FStep = AShift.testFlag(TShiftStateFlag::ssCtrl) ? 10 : 1;
    FScrollDirection = AButton->Direction();
    // The first repeat waits 300 ms, so a short click makes a single step; later repeats use the
    // shorter delay set in DoChangeContent.
    FDelay = 300;
    DoChangeContent(AButton->IsHorizontal());
}

void TScrollViewController::ButtonUp(bool ARepaint)
{
    FPress = false;
    StopAutoTimer();
    if (ARepaint)
        Repaint();
}

// Releasing another key while Ctrl is still down keeps the step at 10; the step falls back to 1
// once Ctrl is no longer reported.
void TScrollViewController::ButtonKey(bool ADown, Qt::KeyboardModifiers AModifiers)
{
    const bool ctrl = AModifiers.testFlag(Qt::ControlModifier);
    if (ADown)
        FStep = ctrl ? 10 : 1;
    else if (!ctrl)
        FStep = 1;
}

void TScrollViewController::DoChangeContent(bool AHorizontal)
{
    if (!FPress)
        return;
    // The signed step in view units: a minus button with Ctrl held gives -10, a plus button
    // without it gives 1.
    const int d = FScrollDirection * FStep;
    QSizeF size = FContentSize;
    if (AHorizontal)
        size.setWidth(size.width() + d);
    else
        size.setHeight(size.height() + d);
    // Never smaller than the scroll view itself, never beyond the page limit.
    // The bound rectangle is the view shrunk by 1 on each side.
    const QRectF box = FBoundRect.adjusted(-1, -1, 1, 1);
    // The limit is scaled to view units: at zoom 0.5 the content may reach 3000. The view's own
    // size is applied last, so it wins if it is larger than the limit. Both sides are limited,
    // although a step changes only one.
    size.setWidth(std::max<double>(std::min<double>(size.width(), MaxContentUnits * FScaleValue), box.width()));
    size.setHeight(std::max<double>(std::min<double>(size.height(), MaxContentUnits * FScaleValue), box.height()));
    // The owner hears of the new size first and decides nothing here; without a handler the
    // content keeps its size.
    if (FOnChangeContentSize) {
        FOnChangeContentSize(this, size);
        SetContentSize(size);
    }
    // Scrolls by the same amount, so the end being moved stays in view. This follows
    // SetContentSize because the bar needs its new maximum before it can reach the added length.
    if (AHorizontal)
        SetHScrollValue(HScrollValue() + d);
    else
        SetVScrollValue(VScrollValue() + d);
    Repaint();
    // Tested again because a callback above may have ended the press in the meantime.
    if (FPress)
        AutoScroll([this, AHorizontal]() {
            // Set before the step, since the step arms the timer with FDelay: repeats after the
            // first come 5 ms apart.
            FDelay = 5;
            DoChangeContent(AHorizontal);
        });
}

// The caption sits above the view's top left corner, or above the horizontal bar when that bar was
// moved to the top. If it would then leave the overlay at the top, it goes just under the bar. For
// a view top of 50, a bar at y = 34 and a text 14 high, the top is 18 and, after the shift, 13.
QRectF TScrollViewController::CaptionRect(const QSizeF &ATextSize) const
{
    const QRectF r = FBoundRect;
    QRectF caption(QPointF(r.left(), r.top() - ATextSize.height()), ATextSize);
    if (FHScrollBar->Visible() && FHScrollBar->Y() < r.top())
        caption.moveTopLeft(QPointF(r.left(), FHScrollBar->Y() - FHScrollBar->Height()));
    // Matches the 5 units by which Paint widens the background, so above a view with its bar
    // below, the background touches the view's left and top edges.
    caption.translate(5, -5);
    if (caption.top() < 0)
        caption.moveTopLeft(QPointF(r.left(), FHScrollBar->Y() + FHScrollBar->Height() + 5));
    return caption;
}

void TScrollViewController::Paint(TCanvas &Canvas)
{
    const TBrush face(TBrushKind::Solid, 0xffdddddd);
    const TBrush mark(TBrushKind::Solid, 0xff444444);
    auto paintButton = [&](const TScrollViewControllerButton *AButton) {
        const QRectF sq = QRectF(AButton->Position(), QSizeF(BarSize, BarSize)).adjusted(1, 1, -1, -1);
        Canvas.FillRect(sq, 2, 2, AllCorners, 1, face);
        const QPointF c = sq.center();
        Canvas.FillRect(QRectF(sq.left() + 2, c.y() - 1, sq.width() - 4, 2), 0, 0, AllCorners, 1, mark);
        // The second stroke turns the minus into a plus for the lengthening buttons.
        if (AButton->Direction() > 0)
            Canvas.FillRect(QRectF(c.x() - 1, sq.top() + 2, 2, sq.height() - 4), 0, 0, AllCorners, 1, mark);
    };
    if (FHScrollBar->Visible()) {
        paintButton(FLeftBtn);
        paintButton(FRightBtn);
    }
    if (FVScrollBar->Visible()) {
        paintButton(FTopBtn);
        paintButton(FBottomBtn);
    }
    if (FHScrollBar->Visible() || FVScrollBar->Visible()) {
        TTextLayoutParams text;
        text.Text = FInfo;
        text.Font.setPixelSize(12);
        text.Color = 0xff000000;
        const QRectF caption = CaptionRect(TCanvas::TextSize(text, 0));
        Canvas.FillRect(caption.adjusted(-5, -5, 5, 5), 0, 0, AllCorners, 0.4f, TBrush(TBrushKind::Solid, 0xffffffff));
        Canvas.FillText(caption, text, 1);
    }
    // Where the scroll view's own bars will be (not on phones and tablets).
    if (FProjectPlatform == MtMobile || FProjectPlatform == MtPad)
        return;
    const QRectF r = FBoundRect;
    // These strips stand for bars inside the page and grow with the zoom, 32 units at zoom 2,
    // while the overlay's own bars stay at 16.
    const float w = BarSize * FScaleValue;
    const bool wider = FContentSize.width() > r.width();
    const bool taller = FContentSize.height() > r.height();
    // A strip appears only where the content is larger than the view and the overlay's bar for
    // that direction is shown.
    const bool vStrip = FVScrollBar->Visible() && taller;
    const bool hStrip = FHScrollBar->Visible() && wider;
    const TBrush light(TBrushKind::Solid, 0xaaffffff);
    TStrokeBrush dashed(TBrushKind::Solid, 0xaaff0000);
    dashed.Dash = TStrokeDash::Dash;
    // The corner square where the strips meet; when both are drawn, each is shortened by w to
    // leave it free.
    if (wider || taller)
        Canvas.FillRect(QRectF(QPointF(r.right() - w, r.bottom() - w), r.bottomRight()), 0, 0, AllCorners, 1, light);
    if (vStrip) {
        QRectF s = QRectF(QPointF(r.right() - w, r.top()), QPointF(r.right() - 1, r.bottom())).adjusted(0.5, 0.5, -0.5, -0.5);
        if (hStrip)
            s.setBottom(s.bottom() - w);
        Canvas.FillRect(s, 0, 0, AllCorners, 1, light);
        Canvas.DrawRect(s, 0, 0, AllCorners, 1, dashed);
    }
    if (hStrip) {
        QRectF s = QRectF(QPointF(r.left(), r.bottom() - w), QPointF(r.right(), r.bottom() - 1)).adjusted(0.5, 0.5, -0.5, -0.5);
        if (vStrip)
            s.setRight(s.right() - w);
        Canvas.FillRect(s, 0, 0, AllCorners, 1, light);
        Canvas.DrawRect(s, 0, 0, AllCorners, 1, dashed);
    }
}
