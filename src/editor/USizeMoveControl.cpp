/*
 * Turns a pointer position into new bounds for a control that is resized by grips on its edges and
 * corners. SizeByPoint picks the steps from the FCanSize flags; a step works out its edges and
 * hands the result to ApplyBounds. Left and top edges change position and length together, right
 * and bottom edges only the length. Points are in the control's own coordinates, and a relative
 * left or top step measures from FMouseDownPos, which must hold the start of the drag by then.
 */
#include "editor/USizeMoveControl.h"

#include <algorithm>

TSizeMoveControl::TSizeMoveControl(TControl *AOwner) : TControl(AOwner) {}

void TSizeMoveControl::ApplySize(const QSizeF &ASize)
{
    SetWidth(static_cast<float>(ASize.width()));
    SetHeight(static_cast<float>(ASize.height()));
}

QRectF TSizeMoveControl::InflateGripRect(const QRectF &ARect) const
{
    // Grips grow by up to 3 units on each side, less on a small control. If GetGripSize2 gives 3,
    // a shorter side of 20 leaves 20 - 18 = 2, one of 18 or less gives 0, and from 21 on it is 3.
    const double c = std::clamp(std::min<double>(Width(), Height()) - GetGripSize2() * 3.0 * 2.0, 0.0, 3.0);
    return ARect.adjusted(-c, -c, c, c);
}

QRectF TSizeMoveControl::GetRestrictRect() const
{
    if (FRestrictSizeWithParentControl) {
        TControl *parent = ParentControl();
        // The parent's area starts at (0, 0) because the control's position is counted in the
        // parent's coordinates. The empty rectangle without a parent is not used as a limit, since
        // IsRestricted is false then.
        return parent ? QRectF(0, 0, parent->Width(), parent->Height()) : QRectF();
    }
    return FRestrictSizeRect;
}

bool TSizeMoveControl::IsRestricted() const
{
    // A control that should keep to its parent but has none keeps to nothing.
    return FRestrictSize && (!FRestrictSizeWithParentControl || ParentControl());
}

// Enlarges one side to reach the ratio of width to height and never reduces the other. With ratio
// 2, 100 x 80 becomes 160 x 80 and 200 x 80 becomes 200 x 100. A height of 0 skips the division
// and is derived from the width.
QSizeF TSizeMoveControl::GetProportionalSize(const QSizeF &ASize) const
{
    // Without a usable ratio the size stays as it is.
    if (!(FRatio > 0))
        return ASize;
    if (ASize.height() > 0 && FRatio >= ASize.width() / ASize.height())
        return QSizeF(ASize.height() * FRatio, ASize.height());
    return QSizeF(ASize.width(), ASize.width() / FRatio);
}

void TSizeMoveControl::ApplyBounds(const QSizeF &ASize, const QPointF &APosition)
{
    // Set before the bounds change, so code that reacts to the new size can already see that a
    // resize is under way.
    FSizing = true;
    ApplySize(ASize);
    SetPosition(APosition);
}

bool TSizeMoveControl::IsAnyGripActive() const
{
    return FCanSize_LT || FCanSize_LB || FCanSize_RT || FCanSize_RB || FCanSize_L || FCanSize_B || FCanSize_R ||
           FCanSize_T;
}

// After this SizeByPoint does nothing until a grip flag is set again.
void TSizeMoveControl::ClearActiveGrips()
{
    FCanSize_LT = FCanSize_LB = FCanSize_RT = FCanSize_RB = false;
    FCanSize_L = FCanSize_B = FCanSize_R = FCanSize_T = false;
}

// ---------------------------------------------------------------- edges

TSizeMoveControl::TEdge TSizeMoveControl::CalcNearEdge(float APoint, float ADown, float AOrigin, float ALength,
                                                       float ARestrictNear, float AMin, bool ARelative) const
{
    // Pos is the moved edge in the parent's coordinates, Len the matching length. For an origin of
    // 100 and length 50, a drag from 2 to 12 gives Pos 110 and Len 40, so the far edge stays at
    // 150.
    TEdge r;
    if (ARelative) {
        r.Pos = AOrigin + (APoint - ADown);
        r.Len = ALength + (ADown - APoint);
    } else {
        // The point is the new edge in local coordinates.
        r.Pos = AOrigin + APoint;
        r.Len = ALength - APoint;
    }
    if (IsRestricted() && r.Pos < ARestrictNear) {
        r.Pos = ARestrictNear;
        // The length grows only by the way left to the limit: with origin 100, length 50 and limit
        // 95, a drag to 90 gives Pos 95 and Len 55.
        r.Len = ARestrictNear >= AOrigin ? ALength : ALength + (AOrigin - r.Pos);
    } else {
        // The far edge stays where it was.
        if (r.Pos > AOrigin + ALength - AMin)
            r.Pos = AOrigin + ALength - AMin;
        // Goes with the limit on Pos above: for origin 100, length 50 and minimum 10, a drag past
        // the far edge ends at Pos 140 and Len 10, which still add up to 150.
        if (r.Len < AMin)
            r.Len = AMin;
    }
    return r;
}

// The near edge is 0 in local coordinates, so the point is itself the new length. An absolute
// point is held to the minimum only. A relative one also stops at the restricting edge: with
// origin 100 and edge 300, a point of 250 gives 200.
float TSizeMoveControl::CalcFarEdge(float APoint, float AOrigin, float ARestrictFar, float AMin,
                                    bool ARelative) const
{
    if (APoint < AMin)
        return AMin;
    if (!ARelative)
        return APoint;
    if (IsRestricted() && APoint > ARestrictFar - AOrigin)
        return ARestrictFar - AOrigin;
    return std::max(APoint, AMin);
}

TSizeMoveControl::TEdge TSizeMoveControl::CalcLeftEdge(const QPointF &P, bool ARelative) const
{
    return CalcNearEdge(static_cast<float>(P.x()), static_cast<float>(FMouseDownPos.x()), X(), Width(),
                        static_cast<float>(GetRestrictRect().left()), static_cast<float>(FMinSize.width()),
                        ARelative);
}

TSizeMoveControl::TEdge TSizeMoveControl::CalcTopEdge(const QPointF &P, bool ARelative) const
{
    return CalcNearEdge(static_cast<float>(P.y()), static_cast<float>(FMouseDownPos.y()), Y(), Height(),
                        static_cast<float>(GetRestrictRect().top()), static_cast<float>(FMinSize.height()),
                        ARelative);
}

float TSizeMoveControl::CalcRightEdge(const QPointF &P, bool ARelative) const
{
    return CalcFarEdge(static_cast<float>(P.x()), X(), static_cast<float>(GetRestrictRect().right()),
                       static_cast<float>(FMinSize.width()), ARelative);
}

float TSizeMoveControl::CalcBottomEdge(const QPointF &P, bool ARelative) const
{
    return CalcFarEdge(static_cast<float>(P.y()), Y(), static_cast<float>(GetRestrictRect().bottom()),
                       static_cast<float>(FMinSize.height()), ARelative);
}

// ---------------------------------------------------------------- steps

void TSizeMoveControl::SizeLeft(const QPointF &APoint, bool ARelative)
{
    const TEdge e = CalcLeftEdge(APoint, ARelative);
    ApplyBounds(QSizeF(e.Len, Height()), QPointF(e.Pos, Y()));
    FOldMouseDownPos = APoint;
}

void TSizeMoveControl::SizeTop(const QPointF &APoint, bool ARelative)
{
    const TEdge e = CalcTopEdge(APoint, ARelative);
    ApplyBounds(QSizeF(Width(), e.Len), QPointF(X(), e.Pos));
    FOldMouseDownPos = APoint;
}

void TSizeMoveControl::SizeRight(const QPointF &APoint, bool ARelative)
{
    ApplyBounds(QSizeF(CalcRightEdge(APoint, ARelative), Height()), Position());
    FOldMouseDownPos = APoint;
}

void TSizeMoveControl::SizeBottom(const QPointF &APoint, bool ARelative)
{
    ApplyBounds(QSizeF(Width(), CalcBottomEdge(APoint, ARelative)), Position());
    FOldMouseDownPos = APoint;
}

void TSizeMoveControl::SizeCorner(const QPointF &APoint, bool ARelative, bool ALeft, bool ATop)
{
    // Both axes are worked out from the current bounds before anything is written, so neither
    // result depends on the other.
    double x = X(), y = Y(), w, h;
    if (ALeft) {
        const TEdge e = CalcLeftEdge(APoint, ARelative);
        x = e.Pos;
        w = e.Len;
    } else {
        w = CalcRightEdge(APoint, ARelative);
    }
    if (ATop) {
        const TEdge e = CalcTopEdge(APoint, ARelative);
        y = e.Pos;
        h = e.Len;
    } else {
        h = CalcBottomEdge(APoint, ARelative);
    }
    QSizeF size(w, h);
    if (CanSizeProportionally()) {
        // The correction may enlarge a side, so a left or top grip has to move the position back
        // by the same amount. At x = 100, 80 x 80 with ratio 2 becomes 160 x 80; x moves to 20 and
        // the right edge stays at 180.
        size = GetProportionalSize(size);
        // The corner opposite the grip stays where it was.
        if (ALeft)
            x += w - size.width();
        if (ATop)
            y += h - size.height();
    }
    ApplyBounds(size, QPointF(x, y));
    FOldMouseDownPos = APoint;
}

void TSizeMoveControl::SizeLeftTop(const QPointF &APoint, bool ARelative)
{
    SizeCorner(APoint, ARelative, true, true);
}

void TSizeMoveControl::SizeLeftBottom(const QPointF &APoint, bool ARelative)
{
    SizeCorner(APoint, ARelative, true, false);
}

void TSizeMoveControl::SizeRightTop(const QPointF &APoint, bool ARelative)
{
    SizeCorner(APoint, ARelative, false, true);
}

// Moves only the two far edges, so the position stays and a ratio correction needs no shift.
void TSizeMoveControl::SizeRightBottom(const QPointF &APoint, bool ARelative)
{
    SizeCorner(APoint, ARelative, false, false);
}

// The tests are independent: every flag that is set takes its step, in this order, and a later
// step starts from the bounds an earlier one has written.
void TSizeMoveControl::SizeByPoint(const QPointF &APoint, bool ARelative)
{
    if (FCanSize_LT)
        SizeLeftTop(APoint, ARelative);
    if (FCanSize_LB)
        SizeLeftBottom(APoint, ARelative);
    if (FCanSize_RT)
        SizeRightTop(APoint, ARelative);
    if (FCanSize_RB)
        SizeRightBottom(APoint, ARelative);
    if (FCanSize_L)
        SizeLeft(APoint, ARelative);
    if (FCanSize_R)
        SizeRight(APoint, ARelative);
    if (FCanSize_T)
        SizeTop(APoint, ARelative);
    if (FCanSize_B)
        SizeBottom(APoint, ARelative);
}
