/*
 * Turns a grid of page rectangles into a pixel map and routes lines over it. Sizes, intervals and
 * grid cells must be filled before RefreshMapData, which draws walls, computes the trunk points in
 * the gaps and then draws corridors through them. GetLinkLinePath then picks one of four route
 * shapes from the two cells' positions, shifts the line off occupied segments and records it. The
 * result therefore depends on the order in which lines are requested.
 */
#include "flowchart/UMapArray.h"

#include <cmath>
#include <cstdlib>

namespace {

// Nearest integer, halves to the even neighbour.
int FlowNear(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

// Throws in release builds too, unlike assert, so the caller can catch a broken precondition and
// end the run.
void FlowAssert(bool ACondition, const char *AWhat)
{
    if (!ACondition)
        throw EFlowRouteError(AWhat);
}

} // namespace

// ---------------------------------------------------------------- map

void TMapArray::SetSize(int AWidth, int AHeight)
{
    // Clearing first means a rejected size leaves a 0 by 0 map, on which every cell access throws.
    Clear();
    FlowAssert(AWidth >= 0 && AHeight >= 0, "negative map size");
    // The product is taken in 64 bits because two valid ints can overflow 32: 50000 by 50000 is
    // 2.5 billion.
    FlowAssert(std::int64_t(AWidth) * AHeight <= MaxCells, "flowchart map too large");
    FWidth = AWidth;
    FHeight = AHeight;
    FData.assign(static_cast<size_t>(std::int64_t(AWidth) * AHeight), IsRouteWay);
}

void TMapArray::Clear()
{
    FWidth = FHeight = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity, which
    // can be as much as MaxCells bytes.
    std::vector<std::int8_t>().swap(FData);
}

void TMapArray::Check(int X, int Y) const
{
    // This check also ends a WalkToTrunk that meets no corridor: the step off the map throws.
    FlowAssert(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight, "map index out of range");
}

std::int8_t TMapArray::GetItem(int X, int Y) const
{
    Check(X, Y);
    return FData[static_cast<size_t>(X) + static_cast<size_t>(Y) * FWidth];
}

void TMapArray::SetItem(int X, int Y, std::int8_t AValue)
{
    Check(X, Y);
    FData[static_cast<size_t>(X) + static_cast<size_t>(Y) * FWidth] = AValue;
}

// ---------------------------------------------------------------- grid cells

void TPageCoordinateArray::SetSize(int ARow, int AColumn)
{
    Clear();
    FlowAssert(ARow >= 0 && AColumn >= 0, "negative grid size");
    FRow = ARow;
    FColumn = AColumn;
    FDataArray.resize(static_cast<size_t>(ARow) * AColumn);
}

void TPageCoordinateArray::Clear()
{
    FRow = FColumn = 0;
    FDataArray.clear();
}

TCoordItem &TPageCoordinateArray::GetItem2(int ARow, int AColumn)
{
    FlowAssert(ARow >= 0 && ARow < FRow && AColumn >= 0 && AColumn < FColumn, "grid index out of range");
    return FDataArray[static_cast<size_t>(AColumn) + static_cast<size_t>(ARow) * FColumn];
}

const TCoordItem &TPageCoordinateArray::GetItem2(int ARow, int AColumn) const
{
    // The cast lets both overloads share one bounds check; the other overload changes nothing
    // itself.
    return const_cast<TPageCoordinateArray *>(this)->GetItem2(ARow, AColumn);
}

void TTrunkPointArray::SetSize(int AWidth, int AHeight)
{
    Clear();
    FlowAssert(AWidth >= 0 && AHeight >= 0, "negative trunk size");
    FWidth = AWidth;
    FHeight = AHeight;
    FDataArray.resize(static_cast<size_t>(AWidth) * AHeight);
}

void TTrunkPointArray::Clear()
{
    FWidth = FHeight = 0;
    FDataArray.clear();
}

TTrunkItem &TTrunkPointArray::GetItem(int X, int Y)
{
    FlowAssert(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight, "trunk index out of range");
    return FDataArray[static_cast<size_t>(X) + static_cast<size_t>(Y) * FWidth];
}

const TTrunkItem &TTrunkPointArray::GetItem(int X, int Y) const
{
    return const_cast<TTrunkPointArray *>(this)->GetItem(X, Y);
}

// ---------------------------------------------------------------- maps

void TFlowChartMaps::Clear()
{
    FTrunkArray.Clear();
    FMapData.Clear();
}

void TFlowChartMaps::RefreshMapData()
{
    // Recorded segments belong to the previous layout and would push new lines away from places
    // that are now free.
    FLinkLineCaches.Clear();
    FMapData.SetSize(FWidth, FHeight);
    for (int r = 0; r < FCoordsArray.Row(); ++r)
        for (int c = 0; c < FCoordsArray.Column(); ++c) {
            const TFlowRect b = FCoordsArray.GetItem2(r, c).BoundRect;
            if (b.IsEmpty())
                continue;
            // Only the outline becomes wall, with Right and Bottom included, so a rectangle must
            // end at least one pixel before the map's width and height or SetItem throws.
            for (int x = b.Left; x <= b.Right; ++x) {
                FMapData.SetItem(x, b.Top, TMapArray::IsWallWay);
                FMapData.SetItem(x, b.Bottom, TMapArray::IsWallWay);
            }
            for (int y = b.Top; y <= b.Bottom; ++y) {
                FMapData.SetItem(b.Left, y, TMapArray::IsWallWay);
                FMapData.SetItem(b.Right, y, TMapArray::IsWallWay);
            }
        }
    // The order matters: the margin check inside BuildTrunkPoints looks for walls, and corridors
    // drawn earlier could have covered them.
    BuildTrunkPoints();
    MarkTrunkWays();
}

void TFlowChartMaps::CheckMargins() const
{
    const int h = FHorizontalInterval;
    const int W = FWidth;
    const int H = FHeight;
    // Four probes just inside the outer margin, one near each corner. With h = 100, W = 1001 and H
    // = 800 they are (98,98), (902,98), (902,701) and (98,701); a wall on one of them means an
    // item reaches into the margin.
    const QPoint cells[] = {{h - 2, h - 2}, {W - h + 1, h - 2}, {W - h + 1, H - h + 1}, {h - 2, H - h + 1}};
    for (const QPoint &p : cells)
        if (FMapData.GetItem(p.x(), p.y()) == TMapArray::IsWallWay)
            throw std::runtime_error("流程图数据生成策略存在问题");
}

void TFlowChartMaps::BuildTrunkPoints()
{
    FlowAssert(FHorizontalInterval != 0 && FVerticalInterval != 0, "zero interval");
    CheckMargins();
    const int rows = FCoordsArray.Row();
    const int columns = FCoordsArray.Column();
    // Gaps surround the cells, so there is one more trunk point than cells each way: 3 columns and
    // 2 rows give 4 by 3 points.
    FTrunkArray.SetSize(columns + 1, rows + 1);
    if (rows == 0 || columns == 0)
        return;
    // a is the right edge of the column before and d the bottom of the row above, both 0 at the
    // border. Each point is the middle of the gap: with lefts at 100 and 400 and a width of 200, x
    // becomes 50 and then 350.
    double a = 0;
    for (int c = 0; c < columns; ++c) {
        double d = 0;
        for (int r = 0; r < rows; ++r) {
            const TFlowRect D = FCoordsArray.GetItem2(r, c).DefaultRect;
            FTrunkArray.GetItem(c, r).Point = QPoint(FlowNear((D.Left - a) / 2 + a), FlowNear((D.Top - d) / 2 + d));
            d = D.Bottom;
        }
        const TFlowRect last = FCoordsArray.GetItem2(rows - 1, c).DefaultRect;
        // Below the last row the gap reaches to the map's bottom: d = 700 in a height of 1000
        // gives 850.
        FTrunkArray.GetItem(c, rows).Point =
            QPoint(FlowNear((last.Left - a) / 2 + a), FlowNear((FHeight - d) / 2 + d));
        a = last.Right;
    }
    {
        // The loop above covers the gap to the left of each column; this block adds the points in
        // the right margin, between the last column and the map's width.
        const int c = columns - 1;
        a = FCoordsArray.GetItem2(rows - 1, c).DefaultRect.Right;
        double d = 0;
        for (int r = 0; r < rows; ++r) {
            const TFlowRect D = FCoordsArray.GetItem2(r, c).DefaultRect;
            FTrunkArray.GetItem(columns, r).Point =
                QPoint(FlowNear((FWidth - a) / 2 + a), FlowNear((D.Top - d) / 2 + d));
            d = D.Bottom;
        }
        FTrunkArray.GetItem(columns, rows).Point =
            QPoint(FlowNear((FWidth - a) / 2 + a), FlowNear((FHeight - d) / 2 + d));
    }
    CheckTrunkPoints();
}

// MarkTrunkWays takes a vertical corridor's x from the first row of points and a horizontal
// corridor's y from the first column. A first row of mixed heights or a first column of mixed x
// values is rejected here.
void TFlowChartMaps::CheckTrunkPoints() const
{
    const int y0 = FTrunkArray.GetItem(0, 0).Point.y();
    for (int x = 0; x < FTrunkArray.Width(); ++x)
        if (FTrunkArray.GetItem(x, 0).Point.y() != y0)
            throw std::runtime_error("UnKnown Error.");
    const int x0 = FTrunkArray.GetItem(0, 0).Point.x();
    for (int y = 0; y < FTrunkArray.Height(); ++y)
        if (FTrunkArray.GetItem(0, y).Point.x() != x0)
            throw std::runtime_error("UnKnown Error.");
}

void TFlowChartMaps::MarkTrunkWays()
{
    const int tw = FTrunkArray.Width();
    const int th = FTrunkArray.Height();
    if (tw < 2 || th < 2)
        return;
    // Horizontal corridors cross the full width and overwrite what is there, with no wall test,
    // unlike the vertical ones below.
    for (int r = 0; r < th; ++r) {
        const int y = FTrunkArray.GetItem(0, r).Point.y();
        for (int x = 0; x < FWidth; ++x)
            FMapData.SetItem(x, y, TMapArray::IsTrunkWay);
    }
    const int rows = th - 1;
    // The end is exclusive: the cell at ATo is not tested.
    auto noWall = [this](int X, int AFrom, int ATo) {
        for (int y = AFrom; y < ATo; ++y)
            if (FMapData.GetItem(X, y) == TMapArray::IsWallWay)
                return false;
        return true;
    };
    for (int c = 0; c < tw; ++c) {
        const int X = FTrunkArray.GetItem(c, 0).Point.x();
        QPoint previous(X, 0);
        // A vertical corridor is drawn stretch by stretch, from the top to trunk row 1, then from
        // row to row. A wide item lying across the gap blocks its own stretch and leaves the
        // others open.
        for (int r = 1; r <= rows - 1; ++r) {
            const QPoint current = FTrunkArray.GetItem(c, r).Point;
            if (noWall(previous.x(), previous.y(), current.y()))
                for (int y = previous.y(); y <= current.y(); ++y)
                    FMapData.SetItem(X, y, TMapArray::IsTrunkWay);
            previous = current;
        }
        // The last stretch starts at the last inner trunk row, or at 0 when there is a single page
        // row, and ends one pixel above the map's bottom row.
        if (noWall(previous.x(), previous.y(), FHeight - 1))
            for (int y = previous.y(); y <= FHeight - 2; ++y)
                FMapData.SetItem(X, y, TMapArray::IsTrunkWay);
    }
}

// Walls do not stop the walk, which is needed because it starts on or inside a page and has to
// cross that page's outline. A start already on a corridor is returned unchanged.
QPoint TFlowChartMaps::WalkToTrunk(const QPoint &APoint, TMapDirection ADirection) const
{
    int dx = 0, dy = 0;
    switch (ADirection) {
    case mdLeft: dx = -1; break;
    case mdUp: dy = -1; break;
    case mdRight: dx = 1; break;
    case mdDown: dy = 1; break;
    default: throw std::runtime_error("UnKnown Error.");
    }
    QPoint p = APoint;
    while (FMapData.GetItem(p.x(), p.y()) != TMapArray::IsTrunkWay)
        p += QPoint(dx, dy);
    return p;
}

std::unique_ptr<TLinkLinePath> TFlowChartMaps::GetLinkLinePath(const TFlowRect &AStartRect, int AStartRow,
                                                               int AStartColumn, int AEndRow, int AEndColumn)
{
    const QPoint C = AStartRect.Center();
    const TFlowRect S = FCoordsArray.GetItem2(AStartRow, AStartColumn).ActualRect;
    const TFlowRect E = FCoordsArray.GetItem2(AEndRow, AEndColumn).ActualRect;
    auto path = std::make_unique<TLinkLinePath>();
    path->MoveTo(C);
    path->SetStartRect(AStartRect);
    path->SetIsAdjustLine(true);
    // The same cell also matches the column and the row test, so it has to be tried first.
    if (AStartRow == AEndRow && AStartColumn == AEndColumn)
        RouteSamePage(*path, C, S);
    else if (AStartColumn == AEndColumn)
        RouteSameColumn(*path, C, S, E, AStartRow, AEndRow);
    else if (AStartRow == AEndRow)
        RouteSameRow(*path, C, S, E, AStartRow, AStartColumn, AEndColumn);
    else
        RouteAcross(*path, C, S, E, AStartRow, AEndRow);
    // A line of two points is a direct connection whose ends are fixed by the link and the target,
    // so it is not shifted.
    if (path->IsAdjustLine() && path->GetCount() > 2)
        AdjustLinkLine(*path);
    // The click area needs the shifted points, and recording comes last: a line recorded before
    // its adjustment would find its own segments occupied.
    path->BuildLinkArea();
    FLinkLineCaches.AddLinkLine(*path);
    return path;
}

// A link to its own page leaves on the side nearer to the link and comes back on that side,
// halfway to the far edge. With S from 100 to 500, C.y = 200 returns at 350 and C.y = 400 at 250.
void TFlowChartMaps::RouteSamePage(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S)
{
    const bool left = C.x() < S.Center().x();
    const TMapDirection dir = left ? mdLeft : mdRight;
    QPoint T(left ? S.Left : S.Right, 0);
    if (C.y() < S.Center().y())
        T.setY(static_cast<int>((C.y() + S.Bottom) / 2.0));
    else
        T.setY(static_cast<int>((C.y() + S.Top) / 2.0));
    APath.LineTo(WalkToTrunk(C, dir));
    APath.LineTo(WalkToTrunk(T, dir));
    APath.LineTo(T);
}

void TFlowChartMaps::RouteSameColumn(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S, const TFlowRect &E,
                                     int AStartRow, int AEndRow)
{
    const bool lower = AEndRow > AStartRow;
    // A direct vertical line is tried only between neighbouring rows and when the link lies in the
    // half of its page that faces the target.
    if (std::abs(AEndRow - AStartRow) == 1 && (lower ? S.Center().y() < C.y() : S.Center().y() >= C.y())) {
        const QPoint T(C.x(), lower ? E.Top : E.Bottom);
        // T lies on the target's edge, so the rectangle is grown by 1 before the test; what
        // remains to decide is whether C.x falls within the target's width.
        if (E.Inflated(1, 1).Contains(T)) {
            APath.LineTo(T);
            return;
        }
    }
    // Otherwise the line goes sideways to a corridor, along it to the target's middle height, and
    // back into the target on the same side.
    const bool left = C.x() < S.Center().x();
    const QPoint W = WalkToTrunk(C, left ? mdLeft : mdRight);
    APath.LineTo(W);
    APath.LineTo(QPoint(W.x(), E.Center().y()));
    APath.LineTo(QPoint(left ? E.Left : E.Right, E.Center().y()));
}

void TFlowChartMaps::RouteSameRow(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S, const TFlowRect &E,
                                  int ARow, int AStartColumn, int AEndColumn)
{
    bool clear = true;
    // Only cells strictly between the two columns count, so neighbouring columns are clear without
    // a single test.
    for (int c = std::min(AStartColumn, AEndColumn) + 1; c < std::max(AStartColumn, AEndColumn); ++c)
        if (!FCoordsArray.GetItem2(ARow, c).BoundRect.IsEmpty()) {
            clear = false;
            break;
        }
    if (clear) {
        const QPoint T(AStartColumn < AEndColumn ? E.Left : E.Right, C.y());
        // The link's height may miss a shorter target; the detour below is then used although the
        // way is clear.
        if (E.Inflated(1, 1).Contains(T)) {
            APath.LineTo(T);
            return;
        }
    }
    // The detour leaves through the nearer of top and bottom, follows that corridor to the
    // target's middle and enters by the same kind of edge.
    const bool up = C.y() < S.Center().y();
    const QPoint W = WalkToTrunk(C, up ? mdUp : mdDown);
    APath.LineTo(W);
    APath.LineTo(QPoint(E.Center().x(), W.y()));
    APath.LineTo(QPoint(E.Center().x(), up ? E.Top : E.Bottom));
}

void TFlowChartMaps::RouteAcross(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S, const TFlowRect &E,
                                 int AStartRow, int AEndRow)
{
    const QPoint W1 = WalkToTrunk(C, C.x() < S.Center().x() ? mdLeft : mdRight);
    APath.LineTo(W1);
    QPoint T, W2;
    // A target in a lower row is entered from above and one in a higher row from below. The walk
    // starts at the target and goes outwards, which finds the corridor W2 that the vertical part
    // must reach.
    if (AStartRow < AEndRow) {
        T = QPoint(E.Center().x(), E.Top);
        W2 = WalkToTrunk(T, mdUp);
    } else {
        T = QPoint(E.Center().x(), E.Bottom);
        W2 = WalkToTrunk(T, mdDown);
    }
    APath.LineTo(QPoint(W1.x(), W2.y()));
    APath.LineTo(W2);
    APath.LineTo(T);
}

// A is the unshifted start of a segment and K the same point after the previous segment's shift;
// direction is judged on unshifted points. From (50,0), (50,100), (80,100), a shift of 20 in x
// stores (70,0) and carries (70,100) into the next segment, so the corner stays joined. The first
// segment is never tested and just grows or shrinks with point 1.
void TFlowChartMaps::AdjustLinkLine(TLinkLinePath &APath) const
{
    TLinkPathPoint A = APath.GetItem(1);
    TLinkPathPoint K = A;
    for (int i = 2; i < APath.GetCount(); ++i) {
        const TLinkPathPoint B = APath.GetItem(i);
        QPoint P1 = K.Point;
        QPoint P2 = B.Point;
        if (A.Point.x() == B.Point.x())
            ShiftVerticalSegment(A.Point, P1, P2);
        else if (A.Point.y() == B.Point.y())
            ShiftHorizontalSegment(A.Point, P1, P2);
        APath.SetItem(i - 1, {K.Kind, P1});
        A = B;
        K = {B.Kind, P2};
    }
    // The loop writes the start of each segment, so the last point is still waiting in K.
    APath.SetItem(APath.GetCount() - 1, K);
}

// Tries offsets from O, alternating plus and minus, until the cache reports no line there. An
// interval of 100 gives a limit of 40: +20 and -20 are tried, +40 is refused, and the step halves
// to 10.
void TFlowChartMaps::ShiftVerticalSegment(const QPoint &O, QPoint &P1, QPoint &P2) const
{
    QPoint S = P1, E = P2;
    int step = 20, k = 1;
    bool alternate = false;
    while (FLinkLineCaches.HasLine(S, E)) {
        int x;
        if (alternate) {
            x = O.x() - step * k;
            alternate = false;
            ++k;
        } else {
            x = O.x() + step * k;
            alternate = true;
        }
        S.setX(x);
        E.setX(x);
        const int limit = static_cast<int>(FHorizontalInterval / 2.0 - 10);
        // Reaching the limit would bring the line close to the pages. The search goes back to the
        // original place with half the step but keeps its sign, so the next offset after a refused
        // +40 is -10.
        if (std::abs(x - O.x()) >= limit) {
            step /= 2;
            k = 1;
            S = P1;
            E = P2;
        }
        // After steps of 20, 10 and 5 the search gives up and leaves the segment where it was,
        // overlapping; this also bounds the loop.
        if (step < 5) {
            S = P1;
            E = P2;
            break;
        }
    }
    P1 = S;
    P2 = E;
}

// The same search along y, limited by the vertical interval: 200 gives 90, so offsets up to 80 are
// tried with the first step.
void TFlowChartMaps::ShiftHorizontalSegment(const QPoint &O, QPoint &P1, QPoint &P2) const
{
    QPoint S = P1, E = P2;
    int step = 20, k = 1;
    bool alternate = false;
    while (FLinkLineCaches.HasLine(S, E)) {
        int y;
        if (alternate) {
            y = O.y() - step * k;
            alternate = false;
            ++k;
        } else {
            y = O.y() + step * k;
            alternate = true;
        }
        S.setY(y);
        E.setY(y);
        const int limit = FVerticalInterval / 2 - 10;
        if (std::abs(y - O.y()) >= limit) {
            step /= 2;
            k = 1;
            S = P1;
            E = P2;
        }
        if (step < 5) {
            S = P1;
            E = P2;
            break;
        }
    }
    P1 = S;
    P2 = E;
}
