// The router of link lines: walls, corridors, the four routing cases, the
// sideways shifts against earlier lines, segment overlap and hit areas.
#include "flowchart/UMapArray.h"

#include <gtest/gtest.h>

namespace {

// A grid of R x C cells of 100 x 100 pages with gaps of AInterval, laid out
// as the content does: the item equals the page area and the default cell.
void FlowRouterGrid(TFlowChartMaps &AMaps, int ARows, int AColumns, int AInterval = 100, int APage = 100)
{
    AMaps.Clear();
    AMaps.SetHorizontalInterval(AInterval);
    AMaps.SetVerticalInterval(AInterval);
    AMaps.SetDefaultPageSize(QSize(APage, APage));
    AMaps.SetWidth(AInterval + AColumns * (APage + AInterval));
    AMaps.SetHeight(AInterval + ARows * (APage + AInterval));
    AMaps.Coords().SetSize(ARows, AColumns);
    for (int r = 0; r < ARows; ++r)
        for (int c = 0; c < AColumns; ++c) {
            const int x = AInterval + c * (APage + AInterval);
            const int y = AInterval + r * (APage + AInterval);
            TCoordItem &item = AMaps.Coords().GetItem2(r, c);
            item.BoundRect = item.DefaultRect = item.ActualRect = TFlowRect(x, y, x + APage, y + APage);
        }
    AMaps.RefreshMapData();
}

QList<QPoint> FlowRouterPoints(const TLinkLinePath &APath) { return APath.Points(); }

TEST(FlowRouter, MapWallsAndCorridors)
{
    TFlowChartMaps maps;
    FlowRouterGrid(maps, 1, 2);
    // Outline walls include the right and bottom lines.
    EXPECT_EQ(maps.MapData().GetItem(100, 150), TMapArray::IsWallWay);
    EXPECT_EQ(maps.MapData().GetItem(200, 150), TMapArray::IsWallWay);
    EXPECT_EQ(maps.MapData().GetItem(150, 200), TMapArray::IsWallWay);
    EXPECT_EQ(maps.MapData().GetItem(150, 150), TMapArray::IsRouteWay);
    // Trunk points in the middle of the gaps and margins.
    EXPECT_EQ(maps.TrunkArray().GetItem(0, 0).Point, QPoint(50, 50));
    EXPECT_EQ(maps.TrunkArray().GetItem(1, 0).Point, QPoint(250, 50));
    EXPECT_EQ(maps.TrunkArray().GetItem(2, 1).Point, QPoint(450, 250));
    EXPECT_EQ(maps.MapData().GetItem(250, 150), TMapArray::IsTrunkWay);
    EXPECT_EQ(maps.MapData().GetItem(10, 250), TMapArray::IsTrunkWay);
    EXPECT_EQ(maps.WalkToTrunk(QPoint(150, 150), mdUp), QPoint(150, 50));
    EXPECT_EQ(maps.WalkToTrunk(QPoint(150, 150), mdRight), QPoint(250, 150));
}

TEST(FlowRouter, BadGridsEndTheRun)
{
    TFlowChartMaps maps;
    maps.SetHorizontalInterval(0);
    maps.SetVerticalInterval(100);
    maps.SetWidth(300);
    maps.SetHeight(300);
    maps.Coords().SetSize(1, 1);
    EXPECT_THROW(maps.RefreshMapData(), EFlowRouteError);
    // A wall in a margin cell.
    maps.SetHorizontalInterval(100);
    maps.Coords().GetItem2(0, 0).BoundRect = TFlowRect(98, 98, 200, 200);
    maps.Coords().GetItem2(0, 0).DefaultRect = TFlowRect(100, 100, 200, 200);
    try {
        maps.RefreshMapData();
        ADD_FAILURE() << "a wall in the margin was accepted";
    } catch (const EFlowRouteError &) {
        ADD_FAILURE() << "wrong error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "流程图数据生成策略存在问题");
    }
    // A map beyond the memory bound is refused before anything is allocated.
    maps.SetWidth(1 << 20);
    maps.SetHeight(1 << 20);
    EXPECT_THROW(maps.RefreshMapData(), EFlowRouteError);
    EXPECT_EQ(maps.MapData().Width(), 0);
    EXPECT_THROW(maps.Coords().GetItem2(5, 0), EFlowRouteError);
    FlowRouterGrid(maps, 1, 1);
    // Walking off the map without meeting a corridor.
    maps.MapData().SetSize(10, 10);
    EXPECT_THROW(maps.WalkToTrunk(QPoint(5, 5), mdLeft), EFlowRouteError);
}

TEST(FlowRouter, RoutingCases)
{
    struct Case
    {
        const char *Name;
        int Rows, Columns;
        TFlowRect Start;
        int SR, SC, ER, EC;
        QList<QPoint> Expected;
        TFlowRect EndActual = {}; // the target's page area when it differs from its cell
    };
    const QList<Case> cases = {
        // Neighbours in a row, the link within the target's height: one straight line.
        {"two-point line", 1, 2, TFlowRect(140, 140, 160, 160), 0, 0, 0, 1, {{150, 150}, {300, 150}}},
        // The link above the target's top: up to the corridor, over, down into the top edge.
        {"same row above", 1, 2, TFlowRect(140, 100, 160, 110), 0, 0, 0, 1,
         {{150, 105}, {150, 50}, {350, 50}, {350, 150}}, TFlowRect(300, 150, 400, 200)},
        // Right to left in a row enters the right edge.
        {"same row leftwards", 1, 2, TFlowRect(340, 140, 360, 160), 0, 1, 0, 0, {{350, 150}, {200, 150}}},
        // A page linking to itself from its left half.
        {"self-link", 1, 1, TFlowRect(110, 110, 130, 130), 0, 0, 0, 0,
         {{120, 120}, {50, 120}, {50, 160}, {100, 160}}},
        // Adjacent rows, link in the lower half: straight down.
        {"same column down", 2, 1, TFlowRect(140, 180, 160, 190), 0, 0, 1, 0, {{150, 185}, {150, 300}}},
        // Link in the upper half of the upper page: detour by the side corridor.
        {"same column detour", 2, 1, TFlowRect(110, 110, 130, 120), 0, 0, 1, 0,
         {{120, 115}, {50, 115}, {50, 350}, {100, 350}}},
        // Across rows and columns.
        {"across", 2, 2, TFlowRect(170, 140, 190, 160), 0, 0, 1, 1,
         {{180, 150}, {250, 150}, {250, 250}, {350, 250}, {350, 300}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TFlowChartMaps maps;
        FlowRouterGrid(maps, c.Rows, c.Columns);
        if (!c.EndActual.IsEmpty())
            maps.Coords().GetItem2(c.ER, c.EC).ActualRect = c.EndActual;
        auto path = maps.GetLinkLinePath(c.Start, c.SR, c.SC, c.ER, c.EC);
        ASSERT_TRUE(path);
        EXPECT_EQ(FlowRouterPoints(*path), c.Expected);
        EXPECT_EQ(path->GetItem(0).Kind, TLinkPathPointKind::MoveTo);
        EXPECT_EQ(path->StartRect(), c.Start);
    }
}

TEST(FlowRouter, ShiftsAwayFromEarlierLines)
{
    // Four lines from the same link area share the vertical corridor x = 325:
    // the later ones step +20, -20, +40 from it.
    TFlowChartMaps maps;
    FlowRouterGrid(maps, 2, 2, 150, 100);
    const TFlowRect start(220, 190, 240, 210);
    QList<int> xs;
    for (int i = 0; i < 4; ++i) {
        auto path = maps.GetLinkLinePath(start, 0, 0, 1, 1);
        xs.append(path->GetItem(2).Point.x());
        // The line stays orthogonal: the shifted corner keeps the first segment horizontal.
        EXPECT_EQ(path->GetItem(1).Point.y(), path->GetItem(0).Point.y());
        EXPECT_EQ(path->GetItem(1).Point.x(), path->GetItem(2).Point.x());
    }
    EXPECT_EQ(xs, (QList<int>{325, 345, 305, 365}));
}

TEST(FlowRouter, NarrowGapTestsOnlyFivePixels)
{
    // Interval 40: the limit is 10, so only +5 and -5 are tried, then the
    // segment keeps its place.
    TFlowChartMaps maps;
    FlowRouterGrid(maps, 2, 2, 40, 100);
    const TFlowRect start(110, 70, 130, 90);
    // Corridor between the columns: x = 40 + 100 + 20 = 160.
    QList<int> xs;
    for (int i = 0; i < 4; ++i)
        xs.append(maps.GetLinkLinePath(start, 0, 0, 1, 1)->GetItem(2).Point.x());
    EXPECT_EQ(xs, (QList<int>{160, 165, 155, 160}));
}

TEST(FlowRouter, SegmentOverlapAndHitAreas)
{
    TLinkLineCaches caches;
    caches.AddLine(QPoint(0, 5), QPoint(10, 5));
    struct Case
    {
        QPoint A, B;
        bool Overlaps;
    };
    const QList<Case> cases = {
        {{20, 5}, {30, 5}, false}, // same line, apart
        {{10, 5}, {20, 5}, true},  // touching at an end
        {{30, 5}, {5, 5}, true},   // reversed, covering
        {{0, 6}, {10, 6}, false},  // another line
        {{5, 0}, {5, 10}, false},  // vertical crossing is not an overlap
        {{0, 0}, {10, 10}, false}, // diagonal pairs never overlap
    };
    for (const Case &c : cases) {
        EXPECT_EQ(caches.HasLine(c.A, c.B), c.Overlaps) << c.A.x() << "," << c.A.y() << " " << c.B.x();
    }
    caches.AddLine(QPoint(0, 0), QPoint(10, 10));
    EXPECT_EQ(caches.Count(), 1);

    TLinkLinePath path;
    path.SetStartRect(TFlowRect(90, 40, 110, 60));
    path.MoveTo(QPoint(100, 50));
    path.LineTo(QPoint(100, 200));
    path.BuildLinkArea();
    ASSERT_EQ(path.LinkArea().size(), 2);
    EXPECT_EQ(path.LinkArea().at(0), TFlowRect(89, 39, 111, 61));
    EXPECT_EQ(path.LinkArea().at(1), TFlowRect(98, 49, 102, 201));
    EXPECT_TRUE(path.ContainPoint(QPoint(101, 150)));
    EXPECT_FALSE(path.ContainPoint(QPoint(102, 150)));
}

} // namespace
