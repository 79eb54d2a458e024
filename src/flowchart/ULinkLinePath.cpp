/*
 * Keeps a line as a list of points and derives thin rectangles from it for hit-testing.
 * BuildLinkArea has to run after the last change to the points or the start rectangle, because
 * ContainPoint reads only the rectangles.
 */
#include "flowchart/ULinkLinePath.h"

void TLinkLinePath::Clear()
{
    FPathList.clear();
    FStartRect = TFlowRect();
}

void TLinkLinePath::MoveTo(const QPoint &APoint) { FPathList.append({TLinkPathPointKind::MoveTo, APoint}); }
void TLinkLinePath::LineTo(const QPoint &APoint) { FPathList.append({TLinkPathPointKind::LineTo, APoint}); }

QPoint TLinkLinePath::FirstPoint() const { return FPathList.isEmpty() ? QPoint(0, 0) : FPathList.first().Point; }
QPoint TLinkLinePath::LastPoint() const { return FPathList.isEmpty() ? QPoint(0, 0) : FPathList.last().Point; }

QList<QPoint> TLinkLinePath::Points() const
{
    QList<QPoint> r;
    r.reserve(FPathList.size());
    for (const TLinkPathPoint &p : FPathList)
        r.append(p.Point);
    return r;
}

void TLinkLinePath::BuildLinkArea()
{
    FLinkArea.clear();
    FLinkArea.append(FStartRect.Inflated(1, 1));
    for (int i = 1; i < FPathList.size(); ++i) {
        const QPoint p = FPathList.at(i - 1).Point;
        const QPoint q = FPathList.at(i).Point;
        // For a horizontal or vertical segment this puts the smaller coordinate first: (50,10) to
        // (20,10) is turned into 20,10,50,10.
        TFlowRect r = (p.x() < q.x() || p.y() < q.y()) ? TFlowRect(p.x(), p.y(), q.x(), q.y())
                                                       : TFlowRect(q.x(), q.y(), p.x(), p.y());
        const bool vertical = p.x() == q.x();
        const bool horizontal = p.y() == q.y();
        // A straight segment has no thickness, so it gets 2 across its direction and 1 along it,
        // which makes it easier to click.
        FLinkArea.append(r.Inflated(vertical ? 2 : 1, horizontal ? 2 : 1));
    }
}

bool TLinkLinePath::ContainPoint(const QPoint &APoint) const
{
    for (const TFlowRect &r : FLinkArea)
        if (r.Contains(APoint))
            return true;
    return false;
}
