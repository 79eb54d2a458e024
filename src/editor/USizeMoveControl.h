#pragma once
// Base of every editor control the user sizes by grips. It owns the sizing
// geometry: from the active grips and a pointer position it computes the new
// bounds, keeps them inside a restriction rectangle and above a minimum size,
// optionally keeps the aspect ratio on corner grips, and applies them. Mouse
// handling (which grip was hit, when sizing starts and ends) is left to the
// descendants.
#include "platform/PlatformControl.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class TSizeMoveControl : public TControl
{
    Q_OBJECT

public:
    explicit TSizeMoveControl(TControl *AOwner = nullptr);

    bool RestrictSize() const { return FRestrictSize; }
    void SetRestrictSize(bool AValue) { FRestrictSize = AValue; }
    bool RestrictSizeWithParentControl() const { return FRestrictSizeWithParentControl; }
    void SetRestrictSizeWithParentControl(bool AValue) { FRestrictSizeWithParentControl = AValue; }
    QRectF RestrictSizeRect() const { return FRestrictSizeRect; }
    void SetRestrictSizeRect(const QRectF &AValue) { FRestrictSizeRect = AValue; }
    QSizeF MinSize() const { return FMinSize; }
    void SetMinSize(const QSizeF &AValue) { FMinSize = AValue; }
    bool Sizing() const { return FSizing; }
    float GripSize2() const { return GetGripSize2(); }

    // Applies a new size: width, then height.
    virtual void ApplySize(const QSizeF &ASize);
    // The grip half-size in the control's own coordinates.
    virtual float GetGripSize2() const = 0;
    // Tests FMouseDownPos against the grips and sets the flag of the grip hit.
    virtual bool HitSizeGrip() = 0;
    // Hover test of a local point: hot flags, repaint, cursor.
    virtual void UpdateHotGrips(const QPointF &APoint) = 0;
    // Whether a corner drag keeps the aspect ratio.
    virtual bool CanSizeProportionally() { return false; }

    // Enlarges a grip's hit rectangle by min(W, H) - GripSize2 * 6, clamped
    // to 0..3, on every side.
    QRectF InflateGripRect(const QRectF &ARect) const;
    // One sizing step toward a local point for every active grip, in the
    // order left-top, left-bottom, right-top, right-bottom, left, right, top,
    // bottom; each step sees the bounds the previous one left.
    void SizeByPoint(const QPointF &APoint, bool ARelative);
    QRectF GetRestrictRect() const;
    QSizeF GetProportionalSize(const QSizeF &ASize) const;
    void ApplyBounds(const QSizeF &ASize, const QPointF &APosition);
    bool IsAnyGripActive() const;
    void ClearActiveGrips();

    // The single edge and corner steps.
    void SizeLeft(const QPointF &APoint, bool ARelative);
    void SizeTop(const QPointF &APoint, bool ARelative);
    void SizeRight(const QPointF &APoint, bool ARelative);
    void SizeBottom(const QPointF &APoint, bool ARelative);
    void SizeLeftTop(const QPointF &APoint, bool ARelative);
    void SizeLeftBottom(const QPointF &APoint, bool ARelative);
    void SizeRightTop(const QPointF &APoint, bool ARelative);
    void SizeRightBottom(const QPointF &APoint, bool ARelative);

    // State that descendants set and read.
    bool FCanSize = true;
    bool FCanMove = false;
    bool FIsMouseDown = false;
    float FGripSize = 3;
    bool FIsProportionSizing = false;
    QPointF FOldMouseDownPos;
    QPointF FMouseDownPos;
    float FRatio = 0;
    bool FCanSize_LT = false, FCanSize_LB = false, FCanSize_RT = false, FCanSize_RB = false;
    bool FCanSize_L = false, FCanSize_B = false, FCanSize_R = false, FCanSize_T = false;
    bool FHot_LT = false, FHot_LB = false, FHot_RT = false, FHot_RB = false;
    bool FHot_L = false, FHot_B = false, FHot_R = false, FHot_T = false;

protected:
    bool FSizing = false;

private:
    struct TEdge
    {
        float Pos;
        float Len;
    };
    // Horizontal and vertical edge computations: new position and length.
    TEdge CalcNearEdge(float APoint, float ADown, float AOrigin, float ALength, float ARestrictNear, float AMin,
                       bool ARelative) const;
    float CalcFarEdge(float APoint, float AOrigin, float ARestrictFar, float AMin, bool ARelative) const;
    TEdge CalcLeftEdge(const QPointF &P, bool ARelative) const;
    TEdge CalcTopEdge(const QPointF &P, bool ARelative) const;
    float CalcRightEdge(const QPointF &P, bool ARelative) const;
    float CalcBottomEdge(const QPointF &P, bool ARelative) const;
    // Whether there is a restriction to keep to.
    bool IsRestricted() const;
    void SizeCorner(const QPointF &APoint, bool ARelative, bool ALeft, bool ATop);

    bool FRestrictSize = true;
    bool FRestrictSizeWithParentControl = true;
    QSizeF FMinSize{4, 4};
    QRectF FRestrictSizeRect;
};
