#pragma once
// The small interfaces around the page worker that are not component hooks:
// what its display parameters call on it, and what it needs of the scroll
// area it lives in. The component-side interfaces (IWorkerEditor,
// IPageWorkerLayer) are in components/core/UBrimComHooks.h.
#include <QPointF>

class TControl;

// Called by the display parameters after one of them changed.
class IPageWorkerParams
{
public:
    virtual ~IPageWorkerParams() = default;
    virtual void ApplyParamChange() = 0;
    virtual void ApplySnapAlignLinesColor() = 0;
    virtual void ApplyFreezeState() = 0;
    virtual void ApplyIsDispalyLinkArea() = 0;
    virtual void ApplyIsDisplayLinkAreaWhenHover() = 0;
    virtual void ApplyIsDisplayCommentComs() = 0;
};

// The scroll area that holds a page worker. The worker refuses any other
// owner: zooming, page sizing and the top layer all rely on it. The editor's
// scroll area implements it with bars; a headless host without bars serves
// page rendering outside the editor.
class IBrimPageWorkScrollArea
{
public:
    virtual ~IBrimPageWorkScrollArea() = default;
    // The area as a control (the worker's visual parent).
    virtual TControl *ScrollAreaControl() = 0;
    // Re-computes the bars from the worker's size and position; a positive
    // offset lets the view follow a growing edge.
    virtual void ReAlign(float AOffsetX, float AOffsetY) = 0;
    // The visible width and height, less the bars that are shown.
    virtual float ClientWidth() const = 0;
    virtual float ClientHeight() const = 0;
    // The bar values (page units).
    virtual QPointF PosValue() const = 0;
    virtual void SetPosValue(const QPointF &AValue) = 0;
    virtual bool HasHoriScroll() const = 0;
    virtual bool HasVertScroll() const = 0;
};
