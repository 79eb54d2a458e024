#pragma once
// The router of the flowchart's link lines. A pixel map of the content marks
// every thumbnail outline as a wall and the middle lines of the gaps as
// corridors; a line is a handful of straight walks that end on a corridor,
// and each new line steps aside from the segments of the lines before it.
// Everything here works on plain values and runs on one thread.
#include "flowchart/ULinkLineCache.h"
#include "flowchart/ULinkLinePath.h"

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

enum TMapDirection { mdLeft, mdUp, mdRight, mdDown };

// A broken contract inside the router (an index outside the map or grid, a
// walk leaving the map, zero gaps): it ends the routing run.
class EFlowRouteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TMapArray
{
public:
    static constexpr std::int8_t IsRouteWay = 0;
    static constexpr std::int8_t IsWallWay = 1;
    static constexpr std::int8_t IsTrunkWay = 2;
    // The most cells a map may hold (one byte each).
    static constexpr std::int64_t MaxCells = std::int64_t(256) * 1024 * 1024;

    void SetSize(int AWidth, int AHeight);
    void Clear();
    std::int8_t GetItem(int X, int Y) const;
    void SetItem(int X, int Y, std::int8_t AValue);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    void Check(int X, int Y) const;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::int8_t> FData;
};

struct TCoordItem
{
    TFlowRect BoundRect;
    TFlowRect DefaultRect;
    TFlowRect ActualRect;
};

class TPageCoordinateArray
{
public:
    void SetSize(int ARow, int AColumn);
    void Clear();
    TCoordItem &GetItem2(int ARow, int AColumn);
    const TCoordItem &GetItem2(int ARow, int AColumn) const;
    int Row() const { return FRow; }
    int Column() const { return FColumn; }

private:
    int FColumn = 0;
    int FRow = 0;
    std::vector<TCoordItem> FDataArray;
};

struct TTrunkItem
{
    QPoint Point;
};

class TTrunkPointArray
{
public:
    void SetSize(int AWidth, int AHeight);
    void Clear();
    TTrunkItem &GetItem(int X, int Y);
    const TTrunkItem &GetItem(int X, int Y) const;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TTrunkItem> FDataArray;
};

class TFlowChartMaps
{
public:
    void Clear();
    // Clears the segment records and builds the map, the trunk points and
    // the corridors; raises on an inconsistent grid.
    void RefreshMapData();
    // Routes one line from a link area on the page of the start cell to the
    // page of the end cell; records its segments.
    std::unique_ptr<TLinkLinePath> GetLinkLinePath(const TFlowRect &AStartRect, int AStartRow, int AStartColumn,
                                                   int AEndRow, int AEndColumn);

    int HorizontalInterval() const { return FHorizontalInterval; }
    void SetHorizontalInterval(int AValue) { FHorizontalInterval = AValue; }
    int VerticalInterval() const { return FVerticalInterval; }
    void SetVerticalInterval(int AValue) { FVerticalInterval = AValue; }
    QSize DefaultPageSize() const { return FDefaultPageSize; }
    void SetDefaultPageSize(const QSize &AValue) { FDefaultPageSize = AValue; }
    int Width() const { return FWidth; }
    void SetWidth(int AValue) { FWidth = AValue; }
    int Height() const { return FHeight; }
    void SetHeight(int AValue) { FHeight = AValue; }
    TMapArray &MapData() { return FMapData; }
    TPageCoordinateArray &Coords() { return FCoordsArray; }
    TTrunkPointArray &TrunkArray() { return FTrunkArray; }
    TLinkLineCaches &LinkLineCaches() { return FLinkLineCaches; }

    // Steps from APoint (itself first) until a corridor cell.
    QPoint WalkToTrunk(const QPoint &APoint, TMapDirection ADirection) const;

private:
    void BuildTrunkPoints();
    void CheckMargins() const;
    void CheckTrunkPoints() const;
    void MarkTrunkWays();
    void RouteSamePage(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S);
    void RouteSameColumn(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S, const TFlowRect &E, int AStartRow,
                         int AEndRow);
    void RouteSameRow(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S, const TFlowRect &E, int ARow,
                      int AStartColumn, int AEndColumn);
    void RouteAcross(TLinkLinePath &APath, const QPoint &C, const TFlowRect &S, const TFlowRect &E, int AStartRow,
                     int AEndRow);
    void AdjustLinkLine(TLinkLinePath &APath) const;
    void ShiftVerticalSegment(const QPoint &O, QPoint &P1, QPoint &P2) const;
    void ShiftHorizontalSegment(const QPoint &O, QPoint &P1, QPoint &P2) const;

    TMapArray FMapData;
    TPageCoordinateArray FCoordsArray;
    TLinkLineCaches FLinkLineCaches;
    TTrunkPointArray FTrunkArray;
    int FVerticalInterval = 0;
    int FHorizontalInterval = 0;
    int FWidth = 0;
    int FHeight = 0;
    QSize FDefaultPageSize;
};
