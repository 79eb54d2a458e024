/*
 * Lays a control over the visible part of the page, with handles for the start, end and control
 * point of one arrow. The points are kept in the parent's coordinates, so they stay put when the
 * overlay itself is moved; the mouse and painting work in local ones. A press picks a handle,
 * moves update the point and report through FOnChanging, and the release reports through
 * FOnChanged. Presses that miss the handles are handed to the arrow or, after the overlay has
 * closed, to what lies beneath.
 */
#include "editor/UBrimCurvedLineAdjuster.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimSelectFrame.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>

#include <cmath>

namespace {

// Handle sizes are divided by the zoom and so look the same at any scale: at zoom 2 a radius of 7
// covers 3.5 content units. SnapDistance is compared with content distances directly.
constexpr float HandleRadius = 7;
constexpr float HoverGrow = 2;
constexpr float SnapDistance = 10;
constexpr TAlphaColor AccentColor = 0xFF41C7D6;
constexpr TAlphaColor AccentFaint = 0x4041C7D6;
constexpr TAlphaColor HotColor = 0xFFFE4066;

QRectF Square(const QPointF &P, double AHalf)
{
    return QRectF(P.x() - AHalf, P.y() - AHalf, 2 * AHalf, 2 * AHalf);
}

bool InZone(const QRectF &R, const QPointF &P)
{
    // The edges belong to the zone.
    return P.x() >= R.left() && P.x() <= R.right() && P.y() >= R.top() && P.y() <= R.bottom();
}

} // namespace

// Lines the dragged end up with the other one when they are less than 10 apart on an axis. With
// the other end at (100,100), (106,150) becomes (100,150). The extra comparisons keep snapping
// from putting both ends on one point: (104,105) becomes (100,105), and y is then left alone
// because x already matches.
QPointF SnapToOtherEnd(const QPointF &APointer, const QPointF &AOther)
{
    QPointF P = APointer;
    if (std::abs(APointer.x() - AOther.x()) < SnapDistance && P.y() != AOther.y())
        P.setX(AOther.x());
    if (std::abs(APointer.y() - AOther.y()) < SnapDistance && P.x() != AOther.x())
        P.setY(AOther.y());
    return P;
}

TCurvedLineAdujster::TCurvedLineAdujster(TControl *AOwner) : TControl(AOwner)
{
    SetVisible(false);
}

float TCurvedLineAdujster::Zoom() const
{
    // Stays above zero, because the zones and pen widths divide by it.
    const float s = FPageWorker ? FPageWorker->ScaleValue() : 1.0f;
    return s > 0 ? s : 1.0f;
}

QPointF TCurvedLineAdujster::ToLocal(const QPointF &AContent) const
{
    return AContent - Position();
}

QPointF TCurvedLineAdujster::ToAbsolute(const QPointF &AContent) const
{
    // Without a parent the point passes through unchanged, here and in FromAbsolute.
    return ParentControl() ? ParentControl()->LocalToAbsolute(AContent) : AContent;
}

QPointF TCurvedLineAdujster::FromAbsolute(const QPointF &AAbsolute) const
{
    return ParentControl() ? ParentControl()->AbsoluteToLocal(AAbsolute) : AAbsolute;
}

QRectF TCurvedLineAdujster::PressZone(const QPointF &APoint) const
{
    return Square(APoint, HandleRadius / Zoom());
}

QRectF TCurvedLineAdujster::HoverZone(const QPointF &APoint) const
{
    // Reaches 9 pixels from the point against 7 for a press, so a handle lights up slightly before
    // it can be grabbed.
    return Square(APoint, (HandleRadius + HoverGrow) / Zoom());
}

QRectF TCurvedLineAdujster::MarkerZone(const QPointF &APoint) const
{
    // The drawn marker is half the size of the press zone, which makes small handles easier to
    // hit.
    return Square(APoint, HandleRadius / 2 / Zoom());
}

void TCurvedLineAdujster::SetArrow(TBrimComponent *AValue)
{
    // Stores the arrow only; the three points have to be set separately.
    FArrow = AValue;
}

void TCurvedLineAdujster::SetControlPointVisible(bool AValue)
{
    FIsControlPointVisible = AValue;
    Repaint();
}

void TCurvedLineAdujster::SetControlAbsolutePoint(const QPointF &AValue)
{
    // Converted with the parent's placement at the time of the call.
    FControlPoint = FromAbsolute(AValue);
    Repaint();
}

void TCurvedLineAdujster::SetStartAbsolutePoint(const QPointF &AValue)
{
    FStartPoint = FromAbsolute(AValue);
    Repaint();
}

void TCurvedLineAdujster::SetEndAbsolutePoint(const QPointF &AValue)
{
    FEndPoint = FromAbsolute(AValue);
    Repaint();
}

void TCurvedLineAdujster::ShowSelf()
{
    // Does nothing without a worker or in preview, so callers need not check first.
    if (!FPageWorker || FPageWorker->IsPreview())
        return;
    const QRectF r = FPageWorker->GetActualVisualWorkContentRect();
    // Covers the rectangle visible at this moment; after scrolling or zooming it has to be called
    // again to match.
    SetPosition(r.topLeft());
    SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
    SetVisible(true);
    BringToFront();
    Repaint();
}

void TCurvedLineAdujster::CloseSelf()
{
    // Ends a running drag without FOnChanged; the release that follows finds DgNone and returns.
    FDragType = DgNone;
    SetVisible(false);
}

bool TCurvedLineAdujster::ArrowHitAt(const QPointF &ALocal) const
{
    if (!FArrow)
        return false;
    return FArrow->ContainSelectionPoints(FArrow->AbsoluteToLocal(LocalToAbsolute(ALocal)));
}

bool TCurvedLineAdujster::IsArrowCurved() const
{
    // The cast gives null both for a missing arrow and for one without the curve interface, and
    // either counts as not curved.
    auto *curve = dynamic_cast<IBrimCurveCom *>(FArrow.data());
    return curve && curve->GetIsCurved();
}

void TCurvedLineAdujster::ShowPopupMenu(const QPointF &APos)
{
    const QPointF screen = LocalToAbsolute(APos);
    if (ArrowHitAt(APos))
        ShowComPopupMenu(screen);
    else
        ShowPagePopupMenu(screen);
}

void TCurvedLineAdujster::ShowComPopupMenu(const QPointF &AScreenPos)
{
    // A set handler replaces the built-in popup and is called even when the menu is null.
    if (OnPopupMenu)
        OnPopupMenu(FComPopupMenu, AScreenPos);
    else if (FComPopupMenu)
        FComPopupMenu->popup(AScreenPos.toPoint());
}

void TCurvedLineAdujster::ShowPagePopupMenu(const QPointF &AScreenPos)
{
    if (OnPopupMenu)
        OnPopupMenu(FPagePopupMenu, AScreenPos);
    else if (FPagePopupMenu)
        FPagePopupMenu->popup(AScreenPos.toPoint());
}

// Handles are tested in the order control point, start, end, so the earlier one wins where zones
// overlap. A hidden control point cannot be grabbed.
void TCurvedLineAdujster::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    const QPointF p(X, Y);
    // Kept for DblClick, which receives no position.
    FMousePoint = p;
    const bool inArrow = ArrowHitAt(p);
    if (FIsControlPointVisible && InZone(PressZone(ControlPoint()), p))
        FDragType = DgControlPoint;
    else if (InZone(PressZone(StartPoint()), p))
        FDragType = DgStartPoint;
    else if (InZone(PressZone(EndPoint()), p))
        FDragType = DgEndPoint;
    else
        FDragType = DgNone;
    if (FDragType != DgNone)
        return;
    const QPointF absolute = LocalToAbsolute(p);
    if (inArrow && FArrow) {
        const QPointF q = FArrow->AbsoluteToLocal(absolute);
        // A right press on the arrow opens the menu and is not passed on to the arrow.
        if (Button == TMouseButton::mbRight) {
            ShowPopupMenu(p);
            return;
        }
        FArrow->MouseDown(Button, Shift, static_cast<float>(q.x()), static_cast<float>(q.y()));
        return;
    }
    // From here the press belongs to something else. The absolute position was taken before
    // closing, and the event is translated into the receiver's own coordinates.
    CloseSelf();
    TBrimGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    TBrimComponent *top = active ? active->GetTopZOrderCom(absolute, true) : nullptr;
    if (!top) {
        // On empty ground the press goes to the group that holds the arrow; the active group
        // stands in only when no arrow is set.
        TControl *target = FArrow ? static_cast<TControl *>(FArrow->ParentGroupCom()) : active;
        if (target) {
            const QPointF q = target->AbsoluteToLocal(absolute);
            target->MouseDown(Button, Shift, static_cast<float>(q.x()), static_cast<float>(q.y()));
        }
        if (Button == TMouseButton::mbRight)
            ShowPagePopupMenu(absolute);
    } else if (top != FArrow.data()) {
        const QPointF q = top->AbsoluteToLocal(absolute);
        top->MouseDown(Button, Shift, static_cast<float>(q.x()), static_cast<float>(q.y()));
    }
    if (NotSelfAreaMouseDown) {
        bool missed = false;
        NotSelfAreaMouseDown(this, Button, Shift, X, Y, missed);
    }
}

void TCurvedLineAdujster::MouseMove(TShiftState Shift, float X, float Y)
{
    TControl::MouseMove(Shift, X, Y);
    const QPointF p(X, Y);
    FIsControlPointHot = FIsControlPointVisible && InZone(HoverZone(ControlPoint()), p);
    FIsStartPointHot = InZone(HoverZone(StartPoint()), p);
    FIsEndPointHot = InZone(HoverZone(EndPoint()), p);
    if (FDragType != DgNone) {
        // Goes through absolute coordinates to reach the parent's system, in which the points are
        // stored.
        const QPointF content = FromAbsolute(LocalToAbsolute(p));
        if (IsArrowCurved()) {
            if (FDragType == DgStartPoint)
                FStartPoint = SnapToOtherEnd(content, FEndPoint);
            else if (FDragType == DgEndPoint)
                FEndPoint = SnapToOtherEnd(content, FStartPoint);
            // In this branch the control point is derived from the ends: (0,0) and (100,40) put it
            // at (50,20).
            FControlPoint = QPointF(FStartPoint.x() + (FEndPoint.x() - FStartPoint.x()) / 2,
                                    FStartPoint.y() + (FEndPoint.y() - FStartPoint.y()) / 2);
        } else if (FDragType == DgControlPoint) {
            FControlPoint = content;
        } else if (FDragType == DgStartPoint) {
            FStartPoint = content;
        } else {
            FEndPoint = content;
        }
        // Runs on each move during a drag, after the points are updated, so the handler can read
        // the new values.
        if (FOnChanging)
            FOnChanging(this);
        if (FPageWorker)
            FPageWorker->ContentChanged(this, CcComProperyChanged);
    }
    // The overlay lies above the components, so it sets their hover state for them. Locked ones
    // count as not hit, and the setter is called only on a change.
    if (TBrimGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr) {
        const QPointF absolute = LocalToAbsolute(p);
        for (TBrimComponent *c : active->Items()) {
            const bool hit = !c->Locked() && c->ContainSelectionPoints(c->AbsoluteToLocal(absolute));
            if (c->IsHovered() != hit)
                c->SetIsHovered(hit);
        }
    }
    Repaint();
}

void TCurvedLineAdujster::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    if (FDragType == DgNone)
        return;
    // Cleared before FOnChanged, so the handler sees the drag as finished. A press and release on
    // a handle without movement reports as well.
    FDragType = DgNone;
    Repaint();
    if (FOnChanged)
        FOnChanged(this);
}

void TCurvedLineAdujster::DblClick()
{
    TControl::DblClick();
    if (ArrowHitAt(FMousePoint) && FPageWorker && FPageWorker->SelectFrame())
        FPageWorker->SelectFrame()->FrameDblClick();
}

void TCurvedLineAdujster::Paint(TCanvas &Canvas)
{
    const float s = Zoom();
    const float opacity = AbsoluteOpacity();
    // The guide lines turn from faint to full colour while the control point is dragged. They are
    // drawn even when its marker is hidden.
    TStrokeBrush line(TBrushKind::Solid, FDragType == DgControlPoint ? AccentColor : AccentFaint);
    line.Thickness = 1 / s;
    Canvas.DrawLine(ControlPoint(), StartPoint(), opacity, line);
    Canvas.DrawLine(ControlPoint(), EndPoint(), opacity, line);
    if (FIsControlPointVisible) {
        QRectF r = MarkerZone(ControlPoint());
        // At scale 1 the 7x7 marker shrinks by half a unit per side to 6x6, which leaves room for
        // the one-pixel outline centred on its edge.
        if (s == 1)
            r.adjust(0.5, 0.5, -0.5, -0.5);
        const TAlphaColor c = FIsControlPointHot ? HotColor : AccentColor;
        TStrokeBrush pen(TBrushKind::Solid, c);
        pen.Thickness = 1 / s;
        Canvas.FillRect(r, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, c));
        Canvas.DrawRect(r, 0, 0, AllCorners, opacity, pen);
    }
    TStrokeBrush outline(TBrushKind::Solid, 0xFF000000);
    outline.Thickness = 1 / s;
    // Painted last so that the end markers lie over the guide lines and the control point.
    for (const auto &[point, hot] : {std::pair{StartPoint(), FIsStartPointHot}, std::pair{EndPoint(), FIsEndPointHot}}) {
        const QRectF r = MarkerZone(point);
        Canvas.FillEllipse(r, opacity, TBrush(TBrushKind::Solid, hot ? HotColor : AccentColor));
        Canvas.DrawEllipse(r, opacity, outline);
    }
}
