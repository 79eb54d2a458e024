#pragma once
// The handles of the selected arrow or line: its start and end point and,
// for a curve, its control point. While shown the layer covers the visible
// part of the page and takes every press there; presses beside the handles
// go on to the arrow, to the component under the pointer or to the page.
#include "components/core/UBrimCurveIntf.h"
#include "components/core/UBrimComBase.h"
#include "platform/PlatformControl.h"

#include <QMenu>
#include <QPointer>
#include <QRectF>

#include <functional>

class TBrimPageWorker;

enum TDragType : int { DgNone, DgControlPoint, DgStartPoint, DgEndPoint };

// A press beside the handles: (sender, button, shift, x, y, missed).
using TMouseEventMissing = std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, float X,
                                              float Y, bool &Missed)>;

// Snaps P, dragged to the pointer APointer, onto the other end AOther: within
// 10 units of its x the segment turns vertical, else within 10 of its y
// horizontal.
QPointF SnapToOtherEnd(const QPointF &APointer, const QPointF &AOther);

class TCurvedLineAdujster : public TControl, public ICurveAdjuster
{
    Q_OBJECT
public:
    explicit TCurvedLineAdujster(TControl *AOwner);

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    void SetPageWorker(TBrimPageWorker *AValue) { FPageWorker = AValue; }
    void SetArrow(TBrimComponent *AValue);
    QMenu *ComPopupMenu() const { return FComPopupMenu; }
    void SetComPopupMenu(QMenu *AValue) { FComPopupMenu = AValue; }
    QMenu *PagePopupMenu() const { return FPagePopupMenu; }
    void SetPagePopupMenu(QMenu *AValue) { FPagePopupMenu = AValue; }
    TMouseEventMissing NotSelfAreaMouseDown;
    TDragType DragType() const { return FDragType; }
    const QRectF &ArrowRect() const { return FArrowRect; }
    // The three handles' hit geometry at the current zoom, in adjuster
    // coordinates: press zone, hover zone and drawn marker.
    QRectF PressZone(const QPointF &APoint) const;
    QRectF HoverZone(const QPointF &APoint) const;
    QRectF MarkerZone(const QPointF &APoint) const;
    // The handles in adjuster coordinates.
    QPointF ControlPoint() const { return ToLocal(FControlPoint); }
    QPointF StartPoint() const { return ToLocal(FStartPoint); }
    QPointF EndPoint() const { return ToLocal(FEndPoint); }
    bool IsControlPointHot() const { return FIsControlPointHot; }
    bool IsStartPointHot() const { return FIsStartPointHot; }
    bool IsEndPointHot() const { return FIsEndPointHot; }

    void CloseSelf();
    void ShowPopupMenu(const QPointF &APos);
    void ShowComPopupMenu(const QPointF &AScreenPos);
    void ShowPagePopupMenu(const QPointF &AScreenPos);
    // Tests replace the popping up of a menu; by default the menu is shown.
    std::function<void(QMenu *AMenu, const QPointF &AScreenPos)> OnPopupMenu;

    // ICurveAdjuster
    TBrimComponent *GetArrow() const override { return FArrow.data(); }
    void SetArrowRect(const QRectF &ARect) override { FArrowRect = ARect; }
    bool GetControlPointVisible() const override { return FIsControlPointVisible; }
    void SetControlPointVisible(bool AValue) override;
    QPointF GetControlAbsolutePoint() const override { return ToAbsolute(FControlPoint); }
    void SetControlAbsolutePoint(const QPointF &AValue) override;
    QPointF GetStartAbsolutePoint() const override { return ToAbsolute(FStartPoint); }
    void SetStartAbsolutePoint(const QPointF &AValue) override;
    QPointF GetEndAbsolutePoint() const override { return ToAbsolute(FEndPoint); }
    void SetEndAbsolutePoint(const QPointF &AValue) override;
    void SetOnChanging(TChangeEvent AEvent) override { FOnChanging = std::move(AEvent); }
    void SetOnChanged(TChangeEvent AEvent) override { FOnChanged = std::move(AEvent); }
    void ShowSelf() override;
    bool IsShown() const override { return Visible(); }
    void ShowPopupMenuAt(const QPointF &AAbsolute) override { ShowPopupMenu(AbsoluteToLocal(AAbsolute)); }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DblClick() override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    float Zoom() const;
    // Handles are kept in the content surface's coordinates, so that moving
    // the layer (scrolling) does not move them on the page.
    QPointF ToLocal(const QPointF &AContent) const;
    QPointF ToAbsolute(const QPointF &AContent) const;
    QPointF FromAbsolute(const QPointF &AAbsolute) const;
    bool ArrowHitAt(const QPointF &ALocal) const;
    bool IsArrowCurved() const;

    TChangeEvent FOnChanging;
    TChangeEvent FOnChanged;
    QPointF FControlPoint;
    QPointF FEndPoint;
    QPointF FStartPoint;
    TDragType FDragType = DgNone;
    bool FIsControlPointHot = false;
    bool FIsStartPointHot = false;
    bool FIsEndPointHot = false;
    bool FIsControlPointVisible = true;
    QRectF FArrowRect;
    TBrimPageWorker *FPageWorker = nullptr;
    QPointer<TBrimComponent> FArrow;
    QPointF FMousePoint;
    QPointer<QMenu> FComPopupMenu;
    QPointer<QMenu> FPagePopupMenu;
};
