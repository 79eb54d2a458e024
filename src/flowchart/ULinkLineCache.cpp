/*
 * Splits routed paths into axis-aligned segments and tells whether a new segment would run along a
 * recorded one. Segments are stored by orientation and shared coordinate, so a lookup scans a
 * single line. A vertical and a horizontal segment that merely cross do not count as a hit.
 */
#include "flowchart/ULinkLineCache.h"

#include <stdexcept>

void TLinkSortList::Normalise(QPoint &A, QPoint &B) const
{
    // On an axis-aligned segment one coordinate is equal, so the other alone decides: (5,9)-(5,2)
    // becomes (5,2)-(5,9).
    if (!(A.x() < B.x() || A.y() < B.y()))
        std::swap(A, B);
}

bool TLinkSortList::HasLine(QPoint A, QPoint B) const
{
    Normalise(A, B);
    const int key = FVertical ? A.x() : A.y();
    const auto it = FLines.constFind(key);
    if (it == FLines.constEnd())
        return false;
    const int lo = FVertical ? A.y() : A.x();
    const int hi = FVertical ? B.y() : B.x();
    for (const TLinkLineItem &s : *it) {
        const int slo = FVertical ? s.StartPoint.y() : s.StartPoint.x();
        const int shi = FVertical ? s.EndPoint.y() : s.EndPoint.x();
        // Closed ranges: 0..10 and 10..20 meet at 10 and count as overlapping.
        if (slo <= hi && lo <= shi)
            return true;
    }
    return false;
}

void TLinkSortList::Add(QPoint A, QPoint B)
{
    Normalise(A, B);
    if (HasLine(A, B))
        return;
    FLines[FVertical ? A.x() : A.y()].push_back({A, B});
    ++FCount;
}

void TLinkLineCaches::Clear()
{
    FVerticalLines.Clear();
    FHorizontalLines.Clear();
}

bool TLinkLineCaches::HasLine(const QPoint &A, const QPoint &B) const
{
    if (A.x() == B.x())
        return FVerticalLines.HasLine(A, B);
    if (A.y() == B.y())
        return FHorizontalLines.HasLine(A, B);
    return false;
}

void TLinkLineCaches::AddLine(const QPoint &A, const QPoint &B)
{
    // A zero-length segment lands in the vertical list, where HasLine also looks first; slanted
    // ones are dropped.
    if (A.x() == B.x())
        FVerticalLines.Add(A, B);
    else if (A.y() == B.y())
        FHorizontalLines.Add(A, B);
}

void TLinkLineCaches::AddLinkLine(const TLinkLinePath &ALinkLine)
{
    QPoint previous;
    for (int i = 0; i < ALinkLine.GetCount(); ++i) {
        const TLinkPathPoint &p = ALinkLine.GetItem(i);
        if (p.Kind == TLinkPathPointKind::MoveTo)
            previous = p.Point;
        else if (p.Kind == TLinkPathPointKind::LineTo) {
            AddLine(previous, p.Point);
            previous = p.Point;
        } else
            throw std::runtime_error("UnKnown Error.");
    }
}
