/*
 * Drives a drag handle over a repeater's gap and draws the picture of a sync state. UpdateBounds
 * places the handle with its mode, side and lower limit and notes the start position. A press
 * picks the side in HitSizeGrip, moves shift or resize the handle within limits, and the release
 * passes the result to the repeater through ResetLayout, then hides and resets the handle. The
 * sync button is independent: setting its state loads the bitmap that it paints.
 */
#include "editor/UBrimGaper.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

namespace {

constexpr TAlphaColor GapFillColor = 0x20FF0000;
constexpr TAlphaColor BandColor = 0x40999999;
constexpr TAlphaColor EdgeColor = 0xFFFE4066;
constexpr TAlphaColor GreyEdgeColor = 0xFF999999;
constexpr TAlphaColor LabelFillColor = 0x55000000;

TStrokeBrush Pen(TAlphaColor AColor, float AThickness)
{
    TStrokeBrush pen(TBrushKind::Solid, AColor);
    pen.Thickness = AThickness;
    return pen;
}

} // namespace

// ====================================================================== gap handle

TGaper::TGaper(TControl *AOwner) : TSizeMoveControl(AOwner)
{
    SetMinSize(QSizeF(0, 0));
    SetRestrictSize(true);
    SetRestrictSizeWithParentControl(true);
    FFill = TBrush(TBrushKind::Solid, GapFillColor);
    FStroke = Pen(EdgeColor, 1);
    FMode = gmNone;
}

void TGaper::SetRepeaterObj(IRepeater *AValue)
{
    FRepeaterObj = AValue;
    // The interface pointer alone cannot tell when the repeater is destroyed, so the same object
    // is also watched as a QObject. If the cast fails, RepeaterObj returns null even though
    // FRepeaterObj is set.
    FRepeaterObject = dynamic_cast<QObject *>(AValue);
}

IRepeater *TGaper::RepeaterObj() const
{
    return FRepeaterObject ? FRepeaterObj : nullptr;
}

void TGaper::Init(float AHoriGap, float AVertGap)
{
    FMode = gmNone;
    FHoriGap = AHoriGap;
    FVertGap = AVertGap;
}

void TGaper::UpdateBounds(TGaperMode AMode, const QRectF &ABounds, TGaperDownMode APosMode, float AMinPos)
{
    FMode = AMode;
    SetPosition(ABounds.topLeft());
    SetSize(static_cast<float>(ABounds.width()), static_cast<float>(ABounds.height()));
    FMinPos = AMinPos;
    FDownPos = APosMode;
    // The release measures a left or top drag from here, so this must be read after SetPosition.
    FOldPos = Position();
}

float TGaper::ParentWidth() const
{
    return ParentControl() ? ParentControl()->Width() : Width();
}

float TGaper::ParentHeight() const
{
    return ParentControl() ? ParentControl()->Height() : Height();
}

// The strip straddles its edge, half inside and half outside the handle. With a grip size of 4 it
// covers -4 to 4, so even a very narrow gap can be grabbed.
QRectF TGaper::LeftStrip() const
{
    return QRectF(-FGripSize, 0, 2 * FGripSize, Height());
}

QRectF TGaper::RightStrip() const
{
    return QRectF(Width() - FGripSize, 0, 2 * FGripSize, Height());
}

QRectF TGaper::TopStrip() const
{
    return QRectF(0, -FGripSize, Width(), 2 * FGripSize);
}

QRectF TGaper::BottomStrip() const
{
    return QRectF(0, Height() - FGripSize, Width(), 2 * FGripSize);
}

bool TGaper::HitSizeGrip()
{
    FCanSize_L = FCanSize_R = FCanSize_T = FCanSize_B = false;
    const QPointF p = FMouseDownPos;
    if (FMode == gmHori) {
        // On a narrow gap the strips overlap and the left one wins. At width 0 both cover the same
        // place, but the width check refuses the left side, so the press takes the right side and
        // the gap can be opened again.
        if (LeftStrip().contains(p) && Width() > MinSize().width())
            FCanSize_L = true;
        else if (RightStrip().contains(p))
            FCanSize_R = true;
    } else if (FMode == gmVert) {
        if (TopStrip().contains(p) && Height() > MinSize().height())
            FCanSize_T = true;
        else if (BottomStrip().contains(p))
            FCanSize_B = true;
    }
    return FCanSize_L || FCanSize_R || FCanSize_T || FCanSize_B;
}

void TGaper::UpdateHotGrips(const QPointF &APoint)
{
    FHot_L = FMode == gmHori && LeftStrip().contains(APoint);
    FHot_R = FMode == gmHori && !FHot_L && RightStrip().contains(APoint);
    FHot_T = FMode == gmVert && TopStrip().contains(APoint);
    FHot_B = FMode == gmVert && !FHot_T && BottomStrip().contains(APoint);
    Repaint();
    if (FHot_L || FHot_R)
        setCursor(Qt::SizeHorCursor);
    else if (FHot_T || FHot_B)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void TGaper::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseDown(Button, Shift, X, Y);
    FMouseDownPos = QPointF(X, Y);
    FOldMouseDownPos = FMouseDownPos;
    FIsMouseDown = HitSizeGrip();
    FSizing = FIsMouseDown;
    Repaint();
}

void TGaper::MouseMove(TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseMove(Shift, X, Y);
    if (FIsMouseDown) {
        if (FMode == gmVert && Y == FMouseDownPos.y())
            return;
        if (FMode == gmHori && X == FMouseDownPos.x())
            return;
    }
    if (FIsMouseDown && FMode == gmVert && FDownPos == dpTop) {
        // The pointer is turned into parent coordinates and checked before any resizing. With
        // FMinPos 40, a handle at 45 and a local Y of -10 the pointer is at 35, so the handle
        // stops at 40 and the move ends here.
        const float py = this->Y() + Y;
        if (py < FMinPos) {
            SetPosition(QPointF(this->X(), FMinPos));
            return;
        }
        // The far end is checked with the travel since the press: top 480, height 20 and travel 5
        // make 505, which in a parent 500 high puts the handle at 480.
        if (this->Y() + Height() + (Y - FMouseDownPos.y()) > ParentHeight()) {
            SetPosition(QPointF(this->X(), ParentHeight() - Height()));
            return;
        }
    } else if (FIsMouseDown && FMode == gmHori && FDownPos == dpLeft) {
        const float px = this->X() + X;
        if (px < FMinPos) {
            SetPosition(QPointF(FMinPos, this->Y()));
            return;
        }
        if (this->X() + Width() + (X - FMouseDownPos.x()) > ParentWidth()) {
            SetPosition(QPointF(ParentWidth() - Width(), this->Y()));
            return;
        }
    }
    if (!(Shift & (TShiftStateFlag::ssShift | TShiftStateFlag::ssAlt | TShiftStateFlag::ssCtrl
                   | TShiftStateFlag::ssLeft | TShiftStateFlag::ssRight | TShiftStateFlag::ssMiddle)))
        UpdateHotGrips(QPointF(X, Y));
    if (FIsMouseDown && Shift.testFlag(TShiftStateFlag::ssLeft)) {
        const bool moved = FMode == gmHori ? X != FOldMouseDownPos.x() : Y != FOldMouseDownPos.y();
        if (moved) {
            // The size is noted before SizeByPoint and put back for a left or top drag, so that
            // whatever it does to the size, just the shift remains.
            const float w = Width(), h = Height();
            SizeByPoint(QPointF(X, Y), true);
            // A left or top handle moves; it does not grow.
            if (FCanSize_L)
                SetWidth(w);
            if (FCanSize_T)
                SetHeight(h);
        }
        Repaint();
        if (ParentControl())
            ParentControl()->Repaint();
    }
}

void TGaper::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TSizeMoveControl::MouseUp(Button, Shift, X, Y);
    FIsMouseDown = false;
    ClearActiveGrips();
    FHot_L = FHot_R = FHot_T = FHot_B = false;
    FSizing = false;
    HideSelf();
    if (FMode == gmNone)
        return;
    float value = 0;
    bool changed = false;
    if (FMode == gmHori) {
        FHoriGap = Width();
        // A left or top drag reports how far the handle moved, a right or bottom one the new size:
        // moved from 100 to 112 gives 12, while a gap widened from 20 to 28 gives 28.
        value = FDownPos == dpLeft ? static_cast<float>(this->X() - FOldPos.x()) : Width();
        // X is local, and a handle that follows the pointer keeps it nearly constant, so a left
        // drag is judged by its shift instead.
        changed = FDownPos == dpLeft ? value != 0 : X != FMouseDownPos.x();
    } else {
        FVertGap = Height();
        value = FDownPos == dpTop ? static_cast<float>(this->Y() - FOldPos.y()) : Height();
        changed = FDownPos == dpTop ? value != 0 : Y != FMouseDownPos.y();
    }
    const TGaperMode mode = FMode;
    const TGaperDownMode pos = FDownPos;
    // A repeater that has been destroyed gets no layout change, and OnChanged is not called
    // either. With a live one OnChanged runs even when the drag changed nothing.
    if (IRepeater *r = RepeaterObj()) {
        if (changed)
            r->ResetLayout(mode == gmVert ? SmVert : SmHori, value, pos);
        if (OnChanged)
            OnChanged(this);
    }
    HideSelf();
    // Back to the idle state, in which Paint draws nothing and a further release stops before the
    // repeater is touched.
    UpdateBounds(gmNone, QRectF(), dpTop, 0);
}

QRectF TGaper::boundingRect() const
{
    const QRectF local = LocalRect();
    // The number is centred on the dragged edge, so about half of it lies outside the handle and
    // needs this margin.
    if (FDownPos == dpRight || FDownPos == dpBottom)
        return local.adjusted(-50, -50, 50, 50);
    // The band reaches back to where the handle was placed.
    return local.united(QRectF(-X(), -Y(), ParentWidth(), ParentHeight())).adjusted(-4, -4, 4, 4);
}

void TGaper::Paint(TCanvas &Canvas)
{
    if (FMode == gmNone)
        return;
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    const bool nearSide = FDownPos == dpTop || FDownPos == dpLeft;
    // 1. Fill or band.
    if (!nearSide) {
        Canvas.FillRect(local, 0, 0, AllCorners, opacity, FFill);
    } else if (FDownPos == dpLeft) {
        // The band's fixed end in local coordinates. Placed at 100 with a reference point of 30
        // and now at 150, a is -20 and the band runs from -20 to 0; back at 110, a is 20 and it
        // runs from 0 to 20. The min and max keep the rectangle from turning inside out.
        const float a = static_cast<float>(FOldPos.x()) + FReferencePoint - X();
        Canvas.FillRect(QRectF(QPointF(std::min(a, 0.0f), 0), QPointF(std::max(a, 0.0f), Height())), 0, 0, AllCorners,
                        opacity, TBrush(TBrushKind::Solid, BandColor));
    } else {
        const float a = static_cast<float>(FOldPos.y()) + FReferencePoint - Y();
        Canvas.FillRect(QRectF(QPointF(0, std::min(a, 0.0f)), QPointF(Width(), std::max(a, 0.0f))), 0, 0, AllCorners,
                        opacity, TBrush(TBrushKind::Solid, BandColor));
    }
    // 2. The dragged edge.
    const float t = FIsMouseDown ? 2 : 1;
    const TStrokeBrush edge = Pen(nearSide ? GreyEdgeColor : EdgeColor, t);
    QRectF r = local;
    if (FDownPos == dpTop)
        r.translate(0, 1);
    else if (FDownPos == dpLeft)
        r.translate(1, 0);
    if (FMode == gmVert) {
        const double y = FDownPos == dpTop ? r.top() : r.bottom();
        Canvas.DrawLine(QPointF(r.left() + t / 2, y), QPointF(r.right() - t / 2, y), opacity, edge);
    } else {
        const double x = FDownPos == dpLeft ? r.left() : r.right();
        Canvas.DrawLine(QPointF(x, r.top() + t / 2), QPointF(x, r.bottom() - t / 2), opacity, edge);
    }
    // 3. The far side of a moved edge.
    if (FDownPos == dpTop)
        Canvas.DrawLine(QPointF(0, Height() - 0.5), QPointF(Width(), Height() - 0.5), opacity, Pen(EdgeColor, 1));
    else if (FDownPos == dpLeft)
        Canvas.DrawLine(QPointF(Width() - 0.5, 0), QPointF(Width() - 0.5, Height()), opacity, Pen(EdgeColor, 1));
    // 4. The gap as a number.
    if (!nearSide) {
        TTextLayoutParams text;
        text.Text = QString::number(RoundHalfEven(FMode == gmHori ? Width() : Height()));
        text.Font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        text.Font.setPointSizeF(10);
        text.Color = 0xFFFFFFFF;
        text.HorzAlign = TTextAlign::Center;
        text.VertAlign = TTextAlign::Center;
        const QRectF measured = QFontMetricsF(text.Font).boundingRect(QRectF(0, 0, 1000, 12),
                                                                      Qt::AlignLeft | Qt::AlignVCenter, text.Text);
        // The text gets 3 units of room on each side and the box a whole size: a measured width of
        // 14.2 gives a box 20 wide.
        const double w = std::round(measured.width() + 6), h = std::round(measured.height() + 6);
        QRectF box(0, 0, w, h);
        if (FMode == gmHori)
            box.moveCenter(QPointF(Width(), Height() / 2));
        else
            box.moveCenter(QPointF(Width() / 2, Height()));
        Canvas.FillRect(box, 2, 2, AllCorners, opacity, TBrush(TBrushKind::Solid, LabelFillColor));
        Canvas.FillText(box, text, opacity);
    }
}

// ====================================================================== sync button

TSyncButton::TSyncButton(TControl *AOwner) : TControl(AOwner)
{
    FSyncState = SyNone;
    SetHitTest(true);
}

void TSyncButton::SetSyncState(TSyncState AValue)
{
    if (AValue == FSyncState)
        return;
    FSyncState = AValue;
    FBitmap = QImage();
    // SyNone leaves the bitmap null, which Paint skips. SyFinish has its own picture, and the
    // remaining states share the other one.
    if (AValue != SyNone)
        FBitmap = LoadBitmapFromResourceKey(AValue == SyFinish ? QStringLiteral("sync_state_none")
                                                               : QStringLiteral("sync_state_except"));
    Repaint();
}

void TSyncButton::Paint(TCanvas &Canvas)
{
    if (!FBitmap.isNull())
        Canvas.DrawBitmap(FBitmap, QRectF(FBitmap.rect()), LocalRect(), 1);
}
