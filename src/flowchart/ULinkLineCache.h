#pragma once
// The straight segments of the lines routed since the last map refresh, so
// that a new line can step aside from them.
#include "flowchart/ULinkLinePath.h"

#include <QHash>
#include <QPoint>

#include <vector>

struct TLinkLineItem
{
    QPoint StartPoint;
    QPoint EndPoint;
};

// Segments of one orientation, grouped by the line they lie on (x of a
// vertical segment, y of a horizontal one).
class TLinkSortList
{
public:
    explicit TLinkSortList(bool AVertical) : FVertical(AVertical) {}
    void Add(QPoint AStartPoint, QPoint AEndPoint);
    // A recorded segment on the same line shares at least one point with it
    // (segments that only touch at an end overlap).
    bool HasLine(QPoint AStartPoint, QPoint AEndPoint) const;
    void Clear() { FLines.clear(); FCount = 0; }
    int Count() const { return FCount; }

private:
    void Normalise(QPoint &A, QPoint &B) const;
    bool FVertical;
    QHash<int, std::vector<TLinkLineItem>> FLines;
    int FCount = 0;
};

class TLinkLineCaches
{
public:
    void Clear();
    bool HasLine(const QPoint &AStartPoint, const QPoint &AEndPoint) const;
    void AddLine(const QPoint &AStartPoint, const QPoint &AEndPoint);
    void AddLinkLine(const TLinkLinePath &ALinkLine);
    int Count() const { return FVerticalLines.Count() + FHorizontalLines.Count(); }

private:
    TLinkSortList FVerticalLines{true};
    TLinkSortList FHorizontalLines{false};
};
