/*
 * Scrolls a viewport control inside a clipped area, with two bar controls on the desktop or thin
 * fading indicators that the layer paints itself in mobile mode. The layer takes no mouse hits; it
 * listens through application-wide hooks, and each mouse move looks up which layer under the
 * pointer may scroll. Drags and wheel turns on that layer go to ScrollBy, which limits the
 * position, moves the viewport and stores the value. With bars present the stored value passes
 * through the bar, whose OnChange moves the viewport and tells the listener; without them the
 * setters call the listener directly.
 */
#include "components/basic/UScrollLayer.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/kit/URootUI.h"
#include "options/UAppRuntimeOptions.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

using basichelpers::Hooks;

constexpr float BarThickness = 16;
constexpr float CornerSquare = 16;
constexpr float IndicatorThickness = 6;
// Scroll distance of one wheel step, before the scene scale is applied.
constexpr float WheelNotch = 50;

// These helpers build the events for both the constructor and the destructor, so a handler is
// unhooked with the same object and method it was hooked with.
TMouseEvent MouseDownOf(TScrollLay *L)
{
    return TMouseEvent::Of(L, &TScrollLay::HookMouseDown);
}
TMouseEvent MouseUpOf(TScrollLay *L)
{
    return TMouseEvent::Of(L, &TScrollLay::HookMouseUp);
}
TMouseMoveEvent MouseMoveOf(TScrollLay *L)
{
    return TMouseMoveEvent::Of(L, &TScrollLay::HookMouseMove);
}
TMouseWheelEvent MouseWheelOf(TScrollLay *L)
{
    return TMouseWheelEvent::Of(L, &TScrollLay::HookMouseWheel);
}

} // namespace

// ====================================================================== layer

TScrollLay::TScrollLay(TControl *AOwner) : TControl(AOwner)
{
    SetPadding(QMarginsF(0, 0, 0, 0));
    // Presses are meant for the content under the layer; the layer learns of them through the
    // hooks below.
    SetHitTest(false);
    Hooks()->HookMouseDown(MouseDownOf(this), false, false, false);
    Hooks()->HookMouseUp(MouseUpOf(this), false, false, false);
    Hooks()->HookMouseMove(MouseMoveOf(this), false, false, false);
    Hooks()->HookMouseWheel(MouseWheelOf(this), false, false, false);
    FWheelHooked = true;
}

TScrollLay::~TScrollLay()
{
    // Comes first because the hook handlers return early once IsDestroying is true.
    Destroying();
    Hooks()->UnHookMouseDown(MouseDownOf(this));
    Hooks()->UnHookMouseUp(MouseUpOf(this));
    Hooks()->UnHookMouseMove(MouseMoveOf(this));
    Hooks()->UnHookMouseWheel(MouseWheelOf(this));
    // HookMouseWheel may have left this flag raised, and this layer can no longer lower it
    // afterwards.
    Hooks()->SetStopMainMouseWheel(false);
    FFadeTimer.reset();
    FFocusScrollLayer = nullptr;
}

// On the desktop a changed value can also change which bars are needed, so a repaint alone is not
// enough there.
void TScrollLay::Invalidate()
{
    Repaint();
    if (!FIsMobilePlatform)
        UpdateDesktopBars();
}

void TScrollLay::SetTrackAlpha(float AValue)
{
    FTrackAlpha = AValue;
    Invalidate();
}

void TScrollLay::SetIndicatorAlpha(float AValue)
{
    FIndicatorAlpha = AValue;
    Invalidate();
}

void TScrollLay::SetTrackColor(TAlphaColor AValue)
{
    FTrackColor = AValue;
    Invalidate();
}

void TScrollLay::SetIndicatorColor(TAlphaColor AValue)
{
    FIndicatorColor = AValue;
    Invalidate();
}

void TScrollLay::SetTrackMode(TMobileScrollTrackMode AValue)
{
    FTrackMode = AValue;
    Invalidate();
}

void TScrollLay::SetMobileOS(TShellOS AValue)
{
    FMobileOS = AValue;
    Invalidate();
}

// With a bar its value counts, since the bar limits it while FVPosition can hold the raw number.
// With a maximum of 500, a viewport of 200 and the bar at 300, SetVPosition(400) stores 400 but
// the bar stays at 300.
float TScrollLay::VPosition() const
{
    return FVScrollBar ? FVScrollBar->Value() : FVPosition;
}

float TScrollLay::HPosition() const
{
    return FHScrollBar ? FHScrollBar->Value() : FHPosition;
}

// With a bar, the bar's OnChange moves the viewport and calls the listener. Without one, only the
// value is stored and, in mobile mode, the listener is told; ScrollBy and ScrollTo place the
// viewport themselves.
void TScrollLay::SetVPosition(float AValue)
{
    if (AValue == FVPosition)
        return;
    FVPosition = AValue;
    if (FVScrollBar)
        FVScrollBar->SetValue(AValue);
    else if (FIsMobilePlatform && FOnVerScroll)
        FOnVerScroll(this);
    Invalidate();
}

void TScrollLay::SetHPosition(float AValue)
{
    if (AValue == FHPosition)
        return;
    FHPosition = AValue;
    if (FHScrollBar)
        FHScrollBar->SetValue(AValue);
    else if (FIsMobilePlatform && FOnHorScroll)
        FOnHorScroll(this);
    Invalidate();
}

// Takes the full size of the content, not the largest position; the viewport size is subtracted
// where positions are limited.
void TScrollLay::SetMaxValue(const QSizeF &AValue)
{
    FMaxValue = AValue;
    FVerMax = static_cast<float>(AValue.height());
    FHorMax = static_cast<float>(AValue.width());
    if (FVScrollBar)
        FVScrollBar->SetMax(FVerMax);
    if (FHScrollBar)
        FHScrollBar->SetMax(FHorMax);
    Invalidate();
}

void TScrollLay::SetViewportSize(const QSizeF &AValue)
{
    FViewportSize = AValue;
    if (FVScrollBar)
        FVScrollBar->SetViewportSize(static_cast<float>(AValue.height()));
    if (FHScrollBar)
        FHScrollBar->SetViewportSize(static_cast<float>(AValue.width()));
    UpdateDesktopBars();
}

// Creates the bars the first time desktop mode is chosen and keeps them from then on. Switching to
// mobile mode does not delete them, so the code elsewhere tests the bar pointers and not just the
// mode.
void TScrollLay::SetIsMobilePlatform(bool AValue)
{
    FIsMobilePlatform = AValue;
    if (AValue)
        return; // the indicators are painted by the layer itself
    if (!FVScrollBar) {
        FVScrollBar = new TScrollLayBar(this, Qt::Vertical);
        FVScrollBar->SetParentControl(this);
        // The maximum and viewport size have to come before the value, because SetValue limits it
        // by them; with a maximum of 0 every position would become 0. OnChange is connected last,
        // so this setup does not scroll anything.
        FVScrollBar->SetMax(FVerMax);
        FVScrollBar->SetViewportSize(static_cast<float>(FViewportSize.height()));
        FVScrollBar->SetValue(FVPosition);
        FVScrollBar->SetWidth(BarThickness);
        FVScrollBar->SetAlign(TAlignLayout::Right);
        FVScrollBar->OnChange = [this](float v) { VerticalChange(v); };
    }
    if (!FHScrollBar) {
        FHScrollBar = new TScrollLayBar(this, Qt::Horizontal);
        FHScrollBar->SetParentControl(this);
        FHScrollBar->SetMax(FHorMax);
        FHScrollBar->SetViewportSize(static_cast<float>(FViewportSize.width()));
        FHScrollBar->SetValue(FHPosition);
        FHScrollBar->SetHeight(BarThickness);
        FHScrollBar->SetAlign(TAlignLayout::Bottom);
        FHScrollBar->OnChange = [this](float v) { HorizontalChange(v); };
    }
    UpdateDesktopBars();
}

// Runs when the vertical bar's value changes, by its thumb or through SetVPosition. It writes
// FVPosition directly, as going through SetVPosition would lead back to the bar. A value of 120
// puts the viewport at y = -120 and leaves its x alone.
void TScrollLay::VerticalChange(float AValue)
{
    FVPosition = AValue;
    if (FViewport)
        FViewport->SetPosition(QPointF(FViewport->X(), -AValue));
    if (FOnVerScroll)
        FOnVerScroll(this);
}

void TScrollLay::HorizontalChange(float AValue)
{
    FHPosition = AValue;
    if (FViewport)
        FViewport->SetPosition(QPointF(-AValue, FViewport->Y()));
    if (FOnHorScroll)
        FOnHorScroll(this);
}

// Shows a bar only when its direction may scroll, the content is larger than the viewport there,
// and bars are wanted at all.
void TScrollLay::UpdateDesktopBars()
{
    if (!FVScrollBar || !FHScrollBar)
        return;
    const bool v = FCanVertScroll && FVerMax > FViewportSize.height() && FShowScrollBars;
    const bool h = FCanHoriScroll && FHorMax > FViewportSize.width() && FShowScrollBars;
    FVScrollBar->SetVisible(v);
    FHScrollBar->SetVisible(h);
    // When both bars show, the horizontal one ends before the vertical one, which leaves a corner
    // that Paint fills.
    FHScrollBar->SetMargins(QMarginsF(0, 0, v && h ? FVScrollBar->Width() : 0, 0));
    Realign();
}

void TScrollLay::SetShowScrollBars(bool AValue)
{
    // Hiding the bars also drops a running fade, so that no indicator lingers in mobile mode.
    if (!AValue) {
        FIndicatorAlpha = 0;
        if (FFadeTimer)
            FFadeTimer->stop();
    }
    FShowScrollBars = AValue;
    // Set here as well, because Invalidate updates the bars in desktop mode only, and bars made
    // earlier may still exist in mobile mode.
    if (FVScrollBar)
        FVScrollBar->SetVisible(AValue && FCanVertScroll && FVerMax > FViewportSize.height());
    if (FHScrollBar)
        FHScrollBar->SetVisible(AValue && FCanHoriScroll && FHorMax > FViewportSize.width());
    Invalidate();
}

void TScrollLay::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    UpdateDesktopBars();
}

void TScrollLay::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    if (FVScrollBar)
        UpdateDesktopBars();
}

void TScrollLay::SetIsAppScroll(bool AValue)
{
    FIsAppScroll = AValue;
    if (AValue) // registering again is a no-op
        Hooks()->HookMouseWheel(MouseWheelOf(this), false, false, false);
}

// Moves by an offset within the range from 0 to content minus viewport: with content of 500, a
// viewport of 200 and a position of 280, an offset of 50 ends at 300. A direction that is switched
// off, or whose content fits, does not move.
void TScrollLay::ScrollBy(float OffsetX, float OffsetY)
{
    if (FIsLocked)
        return;
    // An indicator that is still fading stays painted even if this call does not move its
    // direction; PaintMobile reads these flags.
    FHoriValueIsChange = FIndicatorAlpha > 0;
    FVertValueIsChange = FIndicatorAlpha > 0;
    bool changed = false;
    const float vw = static_cast<float>(FViewportSize.width()), vh = static_cast<float>(FViewportSize.height());
    if (vw < FHorMax && FCanHoriScroll) {
        const float old = HPosition();
        float p = std::max(old + OffsetX, 0.0f);
        p = std::min(p, FHorMax - vw);
        changed = p != old;
        FHoriValueIsChange = FHoriValueIsChange || changed;
        // The viewport is put on a whole pixel while the position keeps its fraction, so small
        // offsets add up instead of being rounded away. If a bar then reports a change,
        // HorizontalChange places the viewport at the exact value.
        if (FViewport)
            FViewport->SetPosition(QPointF(-std::round(p), FViewport->Y()));
        SetHPosition(p);
    }
    if (vh < FVerMax && FCanVertScroll) {
        const float old = VPosition();
        float p = std::min(old + OffsetY, FVerMax - vh);
        p = std::max(p, 0.0f);
        changed = changed || p != old;
        FVertValueIsChange = FVertValueIsChange || p != old;
        if (FViewport)
            FViewport->SetPosition(QPointF(FViewport->X(), -std::round(p)));
        SetVPosition(p);
    }
    if (FIsMobilePlatform && changed)
        ShowIndicators();
}

// Jumps to a position and, unlike ScrollBy, clears both flags first, so only a direction that
// really moved shows its indicator.
void TScrollLay::ScrollTo(float X, float Y)
{
    if (FIsLocked)
        return;
    X = std::clamp(X, 0.0f, std::max(FHorMax, 0.0f));
    Y = std::clamp(Y, 0.0f, std::max(FVerMax, 0.0f));
    FHoriValueIsChange = false;
    FVertValueIsChange = false;
    bool changed = false;
    if (FCanHoriScroll) {
        changed = X != FHPosition;
        FHoriValueIsChange = changed;
        SetHPosition(X);
    }
    if (FCanVertScroll) {
        changed = changed || Y != VPosition();
        // Compared before SetVPosition, since afterwards the old position is gone.
        FVertValueIsChange = Y != VPosition();
        SetVPosition(Y);
    }
    // The viewport is placed here as well because without bars the setters do not move it.
    if (FViewport) {
        if (FCanHoriScroll)
            FViewport->SetPosition(QPointF(-X, FViewport->Y()));
        if (FCanVertScroll)
            FViewport->SetPosition(QPointF(FViewport->X(), -Y));
    }
    if (FIsMobilePlatform && changed)
        ShowIndicators();
}

// Puts the indicators at their starting opacity and, with auto-hide, starts the fade. Each scroll
// calls this again, so the fade begins anew while scrolling goes on. Without auto-hide they stay
// at the starting opacity.
void TScrollLay::ShowIndicators()
{
    if (FVerMax <= FViewportSize.height() || FAniDuration == 0)
        return;
    if (!FShowScrollBars) {
        FTrackAlpha = 0;
        FIndicatorAlpha = 0;
        return;
    }
    FTrackAlpha = FStartAlpha;
    FIndicatorAlpha = FStartAlpha;
    if (FAutoHide) {
        if (!FFadeTimer) {
            FFadeTimer = std::make_unique<QTimer>();
            FFadeTimer->setInterval(20);
            QObject::connect(FFadeTimer.get(), &QTimer::timeout, this, [this] { FadeTick(); });
        }
        FFadeTimer->start();
    }
    Invalidate();
}

// Lowers both opacities in equal steps so that the fade lasts about FAniDuration milliseconds.
// With a start of 1, a duration of 400 and ticks of 20, there are 20 steps of 0.05. The timer
// stops once the indicator's opacity is used up.
void TScrollLay::FadeTick()
{
    const float interval = FFadeTimer ? static_cast<float>(FFadeTimer->interval()) : 0;
    if (FIndicatorAlpha > 0 && FAniDuration != 0 && interval != 0) {
        const float step = FStartAlpha / (FAniDuration / interval);
        FTrackAlpha -= step;
        FIndicatorAlpha -= step;
        Invalidate();
    }
    if (FIndicatorAlpha <= 0 && FFadeTimer)
        FFadeTimer->stop();
}

bool TScrollLay::CanTakeScroll() const
{
    const bool larger = FVerMax > FViewportSize.height() || FHorMax > FViewportSize.width();
    return larger && (FCanVertScroll || FCanHoriScroll);
}

bool TScrollLay::MainPointToScene(QObject *Sender, float X, float Y, QPointF &AScenePoint) const
{
    return FormPointToScene(this, Sender, X, Y, AScenePoint);
}

TScrollLay *TScrollLay::FindLayerAt(const QPointF &AScenePoint) const
{
    QGraphicsScene *s = scene();
    if (!s)
        return nullptr;
    // The control the mouse is over, then its containers outwards: the first
    // one that can scroll takes the mouse.
    TControl *com = nullptr;
    if (auto *controls = qobject_cast<TControlScene *>(s)) {
        com = controls->ControlAtPoint(AScenePoint);
    } else {
        // In another kind of scene the topmost visible item that is a control and takes hits is
        // used.
        for (QGraphicsItem *item : s->items(AScenePoint, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
            auto *c = dynamic_cast<TControl *>(item);
            if (c && item->isVisible() && c->HitTest()) {
                com = c;
                break;
            }
        }
    }
    for (TControl *c = com; c;) {
        // The search ends at the root group, which is not asked for a layer itself.
        if (dynamic_cast<TBrimRootGroup *>(c))
            break;
        // A layer that cannot scroll is passed over, so a list that fits inside a longer page
        // leaves the mouse to the page.
        if (auto *owner = dynamic_cast<IScrollLayerOwner *>(c))
            if (TScrollLay *layer = owner->OfferedScrollLayer(); layer && layer->CanTakeScroll())
                return layer;
        c = c->ParentControl();
    }
    return nullptr;
}

// Starts a content drag, without scrolling yet. Presses on the outermost pixel of the layer are
// ignored.
void TScrollLay::HookMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X,
                               float Y)
{
    if (IsDestroying())
        return;
    QPointF p;
    if (!MainPointToScene(Sender, X, Y, p))
        return;
    const QRectF r = AbsoluteRect().adjusted(1, 1, -1, -1);
    if (!r.contains(p))
        return;
    // A press on a visible bar belongs to that bar; taking it here too would drag the content
    // along with the thumb.
    for (TScrollLayBar *bar : {FVScrollBar, FHScrollBar})
        if (bar && bar->isVisible() && bar->AbsoluteRect().contains(p))
            return;
    FPress = true;
    // Kept in the event's own coordinates and not in scene ones, because HookMouseMove subtracts
    // its X and Y from it.
    FDownPos = QPointF(X, Y);
}

// The release is not checked for its place, so a drag also ends when the pointer has left the
// layer.
void TScrollLay::HookMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, float, float)
{
    if (!IsDestroying())
        FPress = false;
}

void TScrollLay::HookMouseMove(QObject *Sender, Qt::KeyboardModifiers, float X, float Y)
{
    if (Hooks()->StopScrollWhenDrag() || IsDestroying())
        return;
    QPointF p;
    FHasLastScenePos = MainPointToScene(Sender, X, Y, p);
    // The wheel handler does not use a pointer position of its own, so it relies on the one
    // remembered here.
    FLastScenePos = p;
    FFocusScrollLayer = FHasLastScenePos ? FindLayerAt(p) : nullptr;
    // Only the layer found under the pointer is dragged, so an outer layer that noted the same
    // press stays still while an inner one scrolls.
    if ((!FIsAppScroll || !Hooks()->StopContentMouseWheel()) && FPress && FFocusScrollLayer == this) {
        const float dx = FCanHoriScroll ? static_cast<float>(FDownPos.x() - X) : 0;
        // The content follows the pointer: pressed at y = 200 and moved to 180 gives +20, which
        // scrolls further down.
        const float dy = static_cast<float>(FDownPos.y() - Y);
        if (dy != 0 || (dx != 0 && FCanHoriScroll)) {
            ScrollBy(dx, dy);
            // The next move is measured from here, so each offset covers only the distance since
            // the last scroll.
            FDownPos = QPointF(X, Y);
        }
    }
}

// Scrolls the layer that the last mouse move found, and raises the stop flag while it takes the
// wheel. A layer that is not the one found leaves the flag alone when another holds the focus, so
// it does not undo that layer's choice.
void TScrollLay::HookMouseWheel(QObject *, Qt::KeyboardModifiers Shift, int WheelDelta, bool &)
{
    if (FIsLocked || IsDestroying())
        return;
    if (!FFocusScrollLayer)
        Hooks()->SetStopMainMouseWheel(false);
    if (FFocusScrollLayer != this)
        return;
    Hooks()->SetStopMainMouseWheel(false);
    if (!FHasLastScenePos || !AbsoluteRect().contains(FLastScenePos))
        return;
    Hooks()->SetStopMainMouseWheel(true);
    // Only the sign of the delta is used: a negative one scrolls towards the end of the content.
    int step = WheelDelta < 0 ? 1 : -1;
    // Below a scale of 1 the truncated step would be 0 and the wheel dead.
    const int scaled = static_cast<int>(std::trunc(FSceneScale * step));
    // A scale of 2.5 is cut to 2 steps, or 100 units; at 0.5 the result is 0 and the single step
    // of 50 units is kept.
    if (scaled != 0)
        step = scaled;
    float dx = 0, dy = 0;
    // With Shift held the wheel scrolls sideways if that is allowed; otherwise it falls through to
    // vertical scrolling.
    if (FCanHoriScroll && Shift.testFlag(Qt::ShiftModifier))
        dx = step * WheelNotch;
    else if (FCanVertScroll)
        dy = step * WheelNotch;
    ScrollBy(dx, dy);
}

void TScrollLay::Paint(TCanvas &Canvas)
{
    if (FIsMobilePlatform) {
        PaintMobile(Canvas, LocalRect());
        return;
    }
    if (Height() == 0 || FVerMax == 0)
        return;
    const bool v = FVScrollBar && FVScrollBar->Visible();
    const bool h = FHScrollBar && FHScrollBar->Visible();
    if (!v && !h)
        return;
    // Fills the bottom right square that the horizontal bar leaves free when both bars show.
    Canvas.FillRect(QRectF(Width() - CornerSquare, Height() - CornerSquare, CornerSquare, CornerSquare), 0, 0,
                    AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, FTrackColor));
}

void TScrollLay::PaintMobile(TCanvas &Canvas, const QRectF &R)
{
    if (FVerMax == 0 || Height() == 0 || FHorMax == 0 || Width() == 0)
        return;
    // The thumb covers the same share of the layer as the layer does of the content. With a height
    // of 200 and content of 500 the ratio is 2.5, so the thumb is 80 long. At position 150 it
    // starts at 60, and at the last position, 300, it starts at 120 and ends exactly at 200.
    const float a = FVerMax / Height();
    const float top = std::abs(VPosition() / a);
    const float vlen = Height() / a;
    const float b = FHorMax / Width();
    const float left = std::abs(HPosition() / b);
    const float hlen = Width() / b;
    if (!std::isfinite(top) || !std::isfinite(vlen) || !std::isfinite(left) || !std::isfinite(hlen))
        return;
    const bool ios = TAppRuntimeOptions::GetProperties(QStringLiteral("previewAppOS")).toInt() == 0;
    const float radius = ios ? IndicatorThickness / 2 : 0;
    const float opacity = AbsoluteOpacity();
    // The groove fills the whole strip and the line is one unit wide along its middle; any other
    // track mode draws nothing behind the thumb.
    const auto track = [&](const QRectF &strip, bool vertical) {
        const TBrush brush(TBrushKind::Solid, FTrackColor);
        if (FTrackMode == TMobileScrollTrackMode::StGroove) {
            Canvas.FillRect(strip, radius, radius, AllCorners, opacity * FTrackAlpha, brush);
        } else if (FTrackMode == TMobileScrollTrackMode::StLine) {
            const QRectF line = vertical ? QRectF(strip.center().x() - 0.5, strip.top() + 0.5, 1, strip.height() - 1)
                                         : QRectF(strip.left() + 0.5, strip.center().y() - 0.5, strip.width() - 1, 1);
            Canvas.FillRect(line, 0, 0, AllCorners, opacity * FTrackAlpha, brush);
        }
    };
    const TBrush thumb(TBrushKind::Solid, FIndicatorColor);
    if (FCanVertScroll && FVertValueIsChange && FShowScrollBars) {
        const QRectF strip(R.right() - IndicatorThickness, R.top(), IndicatorThickness, R.height());
        track(strip, true);
        Canvas.FillRect(QRectF(strip.left(), top, strip.width(), vlen), radius, radius, AllCorners,
                        opacity * FIndicatorAlpha, thumb);
    }
    if (FCanHoriScroll && FHoriValueIsChange && FShowScrollBars) {
        const QRectF strip(R.left(), R.bottom() - IndicatorThickness, R.width(), IndicatorThickness);
        track(strip, false);
        Canvas.FillRect(QRectF(left, strip.top(), hlen, strip.height()), radius, radius, AllCorners,
                        opacity * FIndicatorAlpha, thumb);
    }
}

// ====================================================================== desktop bar

TScrollLayBar::TScrollLayBar(TControl *AOwner, Qt::Orientation AOrientation)
    : TControl(AOwner), FOrientation(AOrientation)
{
}

float TScrollLayBar::Length() const
{
    return FOrientation == Qt::Vertical ? Height() : Width();
}

// Limits the value to the scrollable range and reports only real changes. OnChange therefore
// receives the limited value, and setting the current value again does not call it.
void TScrollLayBar::SetValue(float AValue)
{
    AValue = std::clamp(AValue, 0.0f, std::max(0.0f, FMax - FViewportSize));
    if (AValue == FValue)
        return;
    FValue = AValue;
    Repaint();
    if (OnChange)
        OnChange(FValue);
}

// Leaves the value as it is and does not call OnChange; the limit applies at the next SetValue.
void TScrollLayBar::SetMax(float AValue)
{
    FMax = AValue;
    Repaint();
}

void TScrollLayBar::SetViewportSize(float AValue)
{
    FViewportSize = AValue;
    Repaint();
}

QRectF TScrollLayBar::ThumbRect() const
{
    const float len = Length();
    if (FMax <= 0 || len <= 0)
        return QRectF();
    // The thumb's length is the visible share of the content, but at least 16 so that it can still
    // be grabbed. With a bar of 200, a maximum of 1000 and a viewport of 250 it is 50 long; at
    // value 375 of 750 it starts at half of the free 150, which is 75.
    const float thumb = std::max(16.0f, len * std::min(1.0f, FViewportSize / FMax));
    // At least 1, so that content that fits does not divide by zero; the thumb then fills the bar
    // and starts at 0.
    const float range = std::max(1.0f, FMax - FViewportSize);
    const float pos = (len - thumb) * std::clamp(FValue / range, 0.0f, 1.0f);
    return FOrientation == Qt::Vertical ? QRectF(2, pos, Width() - 4, thumb) : QRectF(pos, 2, thumb, Height() - 4);
}

void TScrollLayBar::MouseDown(TMouseButton Button, TShiftState, float X, float Y)
{
    if (Button != TMouseButton::mbLeft)
        return;
    const QRectF thumb = ThumbRect();
    const float at = FOrientation == Qt::Vertical ? Y : X;
    const float thumbStart = static_cast<float>(FOrientation == Qt::Vertical ? thumb.top() : thumb.left());
    const float thumbLen = static_cast<float>(FOrientation == Qt::Vertical ? thumb.height() : thumb.width());
    FDragging = true;
    // Grabbing the thumb keeps the pointer at the same spot on it. A press beside it uses half its
    // length, so the MouseMove call below centres the thumb under the pointer at once; FDragging
    // has to be set before that.
    FDragOffset = thumb.contains(QPointF(X, Y)) ? at - thumbStart : thumbLen / 2;
    MouseMove(TShiftState(), X, Y);
}

// Reverses ThumbRect: with 150 free, a thumb start of 75 gives 0.5 of the range of 750, so the
// value is 375.
void TScrollLayBar::MouseMove(TShiftState, float X, float Y)
{
    if (!FDragging)
        return;
    const QRectF thumb = ThumbRect();
    const float thumbLen = static_cast<float>(FOrientation == Qt::Vertical ? thumb.height() : thumb.width());
    const float free = Length() - thumbLen;
    // A thumb as long as the bar, or longer through its minimum length, leaves no room to drag and
    // would make the division below invalid.
    if (free <= 0)
        return;
    const float at = (FOrientation == Qt::Vertical ? Y : X) - FDragOffset;
    SetValue(std::clamp(at / free, 0.0f, 1.0f) * std::max(0.0f, FMax - FViewportSize));
}

void TScrollLayBar::MouseUp(TMouseButton, TShiftState, float, float)
{
    FDragging = false;
}

void TScrollLayBar::Paint(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFF0F0F0));
    const QRectF thumb = ThumbRect();
    // With no content or no length the thumb is empty and just the groove is painted.
    if (!thumb.isEmpty())
        Canvas.FillRect(thumb, 3, 3, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFC1C1C1));
}
