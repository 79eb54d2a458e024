/*
 * Draws a scroll bar and turns presses and thumb drags into a value. The range setters, SetValue
 * and the mouse handlers all go through ApplyValue, which clamps to FMin..MaxValue() and calls
 * OnChange only when the value really changes. ThumbRect derives the thumb from the same state for
 * both painting and hit testing, so the two agree.
 */
#include "platform/PlatformScrollBar.h"

#include <algorithm>

namespace {
constexpr double MinThumbLength = 12;
constexpr TAlphaColor TrackColor = 0xFFF0F0F0;
constexpr TAlphaColor ThumbColor = 0xFFC1C1C1;
} // namespace

TScrollBar::TScrollBar(TControl *AOwner) : TControl(AOwner)
{
    SetSize(100, 16);
}

void TScrollBar::SetOrientation(Qt::Orientation AValue)
{
    FOrientation = AValue;
    Repaint();
}

double TScrollBar::MaxValue() const
{
    // A range of 0 to 100 with a viewport of 30 stops at 70. The outer max keeps the upper bound
    // from falling below FMin, which std::clamp requires.
    return std::max(FMin, FMax - FViewportSize);
}

void TScrollBar::ApplyValue(double AValue)
{
    AValue = std::clamp(AValue, FMin, MaxValue());
    if (AValue == FValue)
        return;
    // Stored before OnChange runs, so a handler reads the new value.
    FValue = AValue;
    Repaint();
    if (OnChange)
        OnChange();
}

void TScrollBar::SetMin(double AValue)
{
    FMin = AValue;
    ApplyValue(FValue);
    // The thumb can change even when the value does not, and ApplyValue then returns without
    // repainting.
    Repaint();
}

void TScrollBar::SetMax(double AValue)
{
    FMax = AValue;
    ApplyValue(FValue);
    Repaint();
}

void TScrollBar::SetViewportSize(double AValue)
{
    FViewportSize = std::max(0.0, AValue);
    ApplyValue(FValue);
    Repaint();
}

void TScrollBar::SetValue(double AValue)
{
    ApplyValue(AValue);
}

double TScrollBar::TrackLength() const
{
    return FOrientation == Qt::Horizontal ? Width() : Height();
}

QRectF TScrollBar::ThumbRect() const
{
    const double range = FMax - FMin;
    const double track = TrackLength();
    // An empty rect means there is nothing to scroll: no thumb is painted and presses are ignored.
    if (range <= 0 || FViewportSize <= 0 || FViewportSize >= range)
        return QRectF();
    const double len = std::max(MinThumbLength, track * FViewportSize / range);
    const double free = std::max(0.0, track - len);
    const double span = MaxValue() - FMin;
    // With track 200, range 0 to 100, viewport 25 and value 30, the thumb is 50 long and starts at
    // 150 * 30 / 75 = 60.
    const double start = span > 0 ? free * (FValue - FMin) / span : 0;
    if (FOrientation == Qt::Horizontal)
        return QRectF(start, 2, len, std::max(0.0, double(Height()) - 4));
    return QRectF(2, start, std::max(0.0, double(Width()) - 4), len);
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState, float X, float Y)
{
    if (Button != TMouseButton::mbLeft)
        return;
    const QRectF thumb = ThumbRect();
    if (thumb.isEmpty())
        return;
    if (thumb.contains(X, Y)) {
        FThumbDrag = true;
        FDragStart = Along(X, Y);
        FDragStartValue = FValue;
        return;
    }
    // A press on the track pages toward the press.
    const double thumbStart = FOrientation == Qt::Horizontal ? thumb.left() : thumb.top();
    const double page = FViewportSize > 0 ? FViewportSize : FSmallChange;
    ApplyValue(Along(X, Y) < thumbStart ? FValue - page : FValue + page);
}

void TScrollBar::MouseMove(TShiftState, float X, float Y)
{
    if (!FThumbDrag)
        return;
    const QRectF thumb = ThumbRect();
    const double thumbLen = FOrientation == Qt::Horizontal ? thumb.width() : thumb.height();
    const double free = TrackLength() - thumbLen;
    if (free <= 0)
        return;
    const double span = MaxValue() - FMin;
    // Reverses the ThumbRect mapping: with those numbers, 30 pixels move the value by 15.
    // Measuring from the press keeps clamped moves from adding up to an offset.
    ApplyValue(FDragStartValue + (Along(X, Y) - FDragStart) * span / free);
}

void TScrollBar::MouseUp(TMouseButton, TShiftState, float, float)
{
    FThumbDrag = false;
}

void TScrollBar::Paint(TCanvas &Canvas)
{
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, 1, TBrush(TBrushKind::Solid, TrackColor));
    const QRectF thumb = ThumbRect();
    if (!thumb.isEmpty())
        Canvas.FillRect(thumb, 3, 3, AllCorners, 1, TBrush(TBrushKind::Solid, ThumbColor));
}
