#pragma once
// How the page editor's curve handles and the editors opened over the page
// for one component meet the components that use them. The editor implements
// the adjuster; arrows and lines implement IBrimCurveCom, so neither side
// needs the other's headers.
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>

class TBrimComponent;

// The page editor's handle layer for the end and control points of an arrow
// or line. The editor implements it; the arrow only talks to it through this,
// so the components stay below the editor.
class ICurveAdjuster
{
public:
    using TChangeEvent = std::function<void(ICurveAdjuster *Sender)>;
    virtual ~ICurveAdjuster() = default;
    // The component being edited (or none).
    virtual TBrimComponent *GetArrow() const = 0;
    virtual void SetArrowRect(const QRectF &ARect) = 0;
    virtual bool GetControlPointVisible() const = 0;
    virtual void SetControlPointVisible(bool AValue) = 0;
    // The three handles in absolute coordinates.
    virtual QPointF GetControlAbsolutePoint() const = 0;
    virtual void SetControlAbsolutePoint(const QPointF &AValue) = 0;
    virtual QPointF GetStartAbsolutePoint() const = 0;
    virtual void SetStartAbsolutePoint(const QPointF &AValue) = 0;
    virtual QPointF GetEndAbsolutePoint() const = 0;
    virtual void SetEndAbsolutePoint(const QPointF &AValue) = 0;
    // Fired on every drag step and once when the drag ends.
    virtual void SetOnChanging(TChangeEvent AEvent) = 0;
    virtual void SetOnChanged(TChangeEvent AEvent) = 0;
    virtual void ShowSelf() = 0;
    virtual bool IsShown() const = 0;
    // A right-button press at an absolute point.
    virtual void ShowPopupMenuAt(const QPointF &AAbsolute) = 0;
};

// Arrows and lines as the page editor attaches its curve adjuster to them.
class IBrimCurveCom
{
public:
    virtual ~IBrimCurveCom() = default;
    virtual ICurveAdjuster *GetCurveAdjuster() const = 0;
    // Null detaches.
    virtual void SetCurveAdjuster(ICurveAdjuster *AValue) = 0;
    // True: held straight (the control handle is hidden).
    virtual bool GetIsCurved() const = 0;
    // A component just made from the toolbox is held straight; no undo step
    // of its own (its creation is the step).
    virtual void HoldStraightAsNew() = 0;
    // Which size rows the property panel offers, after a geometry change.
    virtual void WHVisibleOnInspector() = 0;
    // The line the editor outlines while the component is selected, in its
    // own coordinates, and that outline's thickness.
    virtual QPainterPath GetSelectionPath() const = 0;
    virtual float GetSelectionStrokeThickness() const = 0;
    // Whether the component draws its text; the selection frame turns it off
    // while it carries the component to a new place.
    virtual bool IsDrawTextAllowed() const = 0;
    virtual void SetIsDrawTextAllowed(bool AValue) = 0;
};

// Editors opened over the page for one component (the graffiti editor).
class IComponentEditor
{
public:
    virtual ~IComponentEditor() = default;
    virtual void ShowEditor(TBrimComponent *ACom) = 0;
    virtual void CloseEditor() = 0;
    virtual void AdjustEditorSize() = 0;
};
