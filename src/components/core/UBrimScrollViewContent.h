#pragma once
// The content panel of a scroll-view component, as the page editor's
// scroll-view controller sees it while the content is edited.
#include <QPointF>

class IBrimScrollViewContent
{
public:
    virtual ~IBrimScrollViewContent() = default;
    // Whether the content is scrolled by the controller while edited.
    virtual bool IsScrollEditable() = 0;
    virtual QPointF GetScrollPos() = 0;
    virtual void SetScrollPosition(const QPointF &AValue) = 0;
    virtual bool GetCanHoriScroll() = 0;
    virtual bool GetCanVertScroll() = 0;
};
