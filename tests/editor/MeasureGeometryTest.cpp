// Which neighbours the measurement tool measures: the nearest roughly
// aligned sibling per direction, the chains of siblings that repeat the
// selection's gap, and the records that carry the result.
#include "editor/tools/UMeasureMentControls.h"
#include "editor/tools/UMeasureMentType.h"

#include <gtest/gtest.h>

namespace {

// IsInvisual keeps its default here; a test that needs it sets it on the returned value.
TMeasureSibling MeasureGeoSib(qreal X, qreal Y, qreal W, qreal H, bool ALocked = false)
{
    TMeasureSibling s;
    s.Bounds = QRectF(X, Y, W, H);
    s.IsLocked = ALocked;
    return s;
}

// The selection: 100 x 40 at (100, 200); left 100, centre x 150, right 200,
// top 200, centre y 220, bottom 240.
const QRectF MeasureGeoSel(100, 200, 100, 40);

TEST(MeasureGeometry, AlignRelationTakesTheFirstNearEdgePairInTestOrder)
{
    struct TCase
    {
        const char *Name;
        QRectF R;
        int Code;
    };
    // Several pairs can be near at once, and then the order of testing decides. In the second case
    // the centre (95) and the right edge (110) are both within 15 of the selection's left edge at
    // 100, and the centre's code 2 wins. In the third the left edges give 1 although the centres,
    // 252 and 150, are far apart.
    const TCase cases[] = {
        {"centres x near", QRectF(135, 0, 40, 10), 5},                 // cx 155
        {"centre on the selection's left", QRectF(80, 0, 30, 10), 2}, // cx 95
        {"left edges near, centre far", QRectF(102, 0, 300, 10), 1},
        {"right edges near only", QRectF(-100, 0, 295, 10), 9},
        {"tops near", QRectF(400, 205, 20, 100), 10},
        {"bottoms near only", QRectF(400, 100, 20, 145), 18},
        {"nothing near", QRectF(400, 0, 20, 20), 0},
        {"just 15 apart is not near", QRectF(115, 500, 300, 10), 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(GetAlignRelation(c.R, MeasureGeoSel), c.Code);
    }
    // The usual tolerance is 15 and is itself excluded: 14.9 apart is near, 15 is not. With a
    // tolerance of 0 equal values still count as near.
    EXPECT_TRUE(MeasureIsNear(10, 24.9));
    EXPECT_FALSE(MeasureIsNear(10, 25));
    EXPECT_TRUE(MeasureIsNear(3, 3, 0));
    EXPECT_FALSE(MeasureIsNear(3, 3.01, 0));
}

TEST(MeasureGeometry, ATouchingSiblingIsNeverMeasured)
{
    // One object serves all the calls, so each calculation has to replace the result of the one
    // before.
    TMeasureBounds bounds;
    const QRectF cases[] = {
        QRectF(100, 240, 100, 30), // on the bottom edge, same extent
        QRectF(130, 240, 40, 30),  // on the bottom edge, narrower than the selection
        QRectF(200, 210, 50, 50),  // on the right edge
        QRectF(60, 160, 40, 40),   // corner to corner
    };
    for (const QRectF &r : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(r.x()).arg(r.y()).toStdString());
        TMeasureSibling s;
        s.Bounds = r;
        CalcMeasureBounds({s}, MeasureGeoSel, &bounds);
        EXPECT_TRUE(bounds.ComRelativeBounds().isEmpty());
    }
    // Two units away the same sibling is measured.
    CalcMeasureBounds({MeasureGeoSib(130, 242, 40, 30)}, MeasureGeoSel, &bounds);
    EXPECT_EQ(bounds.ComRelativeBounds(), QList<QRectF>{QRectF(130, 242, 40, 30)});
}

TEST(MeasureGeometry, ALeftAlignedNeighbourBeatsANearerCentreAlignedOne)
{
    const TMeasureSibling leftAligned = MeasureGeoSib(102, 50, 300, 30); // code 1, bottom 80
    const TMeasureSibling centred = MeasureGeoSib(130, 120, 40, 30);     // code 5, bottom 150
    ASSERT_EQ(GetAlignRelation(leftAligned.Bounds, MeasureGeoSel), 1);
    ASSERT_EQ(GetAlignRelation(centred.Bounds, MeasureGeoSel), 5);
    TMeasureBounds bounds;
    // The centred sibling is only 200 - 150 = 50 away and the left-aligned one 200 - 80 = 120, yet
    // the lower code wins. Distance is compared only between equals.
    CalcMeasureBounds({centred, leftAligned}, MeasureGeoSel, &bounds);
    EXPECT_EQ(bounds.ComRelativeBounds(), QList<QRectF>{leftAligned.Bounds});
    // Of two siblings with the same priority the nearer one is measured.
    const TMeasureSibling nearerLeftAligned = MeasureGeoSib(104, 100, 300, 30);
    // Both have code 1, so the gaps decide: 200 - 130 = 70 against 120. The nearer one stands
    // second in the list, so the order of input does not help it.
    CalcMeasureBounds({leftAligned, nearerLeftAligned}, MeasureGeoSel, &bounds);
    EXPECT_EQ(bounds.ComRelativeBounds(), QList<QRectF>{nearerLeftAligned.Bounds});
}

TEST(MeasureGeometry, AnIdenticalCentreEndsTheSearch)
{
    TMeasureBounds bounds;
    const QRectF sel = MeasureGeoSel;
    // The first sibling would be measured on its own. The second has its centre at (150, 220),
    // exactly that of the selection, and this empties the whole result, including what the first
    // would have given.
    CalcMeasureBounds({MeasureGeoSib(100, 100, 100, 40), MeasureGeoSib(125, 210, 50, 20)}, MeasureGeoSel, &bounds,
                      &sel);
    EXPECT_TRUE(bounds.ComRelativeBounds().isEmpty()) << "not even the selection itself";
    EXPECT_TRUE(bounds.EqualSpacingRecs().isEmpty());
}

TEST(MeasureGeometry, GapsOf20And22GiveOneSpacingLineAndThe40GapIsPassedOver)
{
    // Stacked above the selection (top 200): gaps 20, 22, 40.
    const TMeasureSibling a = MeasureGeoSib(100, 150, 100, 30); // bottom 180, gap 20
    const TMeasureSibling b = MeasureGeoSib(100, 98, 100, 30);  // bottom 128, gap 22
    const TMeasureSibling c = MeasureGeoSib(100, 28, 100, 30);  // bottom 58, gap 40
    TMeasureBounds bounds;
    // Passed out of order on purpose: the chain has to be found by position, not by place in the
    // list.
    CalcMeasureBounds({c, a, b}, MeasureGeoSel, &bounds);
    EXPECT_EQ(bounds.ComRelativeBounds(), QList<QRectF>{a.Bounds});
    // The chain is followed upwards from the selection. The gap of 22 is close enough to the first
    // gap of 20 to count as a repeat, while 98 - 58 = 40 is not and adds no line.
    ASSERT_EQ(bounds.EqualSpacingRecs().size(), 1);
    const TEqualSpacingRec &rec = bounds.EqualSpacingRecs().first();
    EXPECT_EQ(rec.Direction, TMesureLineDirection::Vert);
    EXPECT_EQ(rec.StartPoint, QPointF(150, 128)) << "from the second sibling's bottom";
    EXPECT_EQ(rec.EndPoint, QPointF(150, 150)) << "to the first sibling's top";
    // The record shows its own length, 150 - 128 = 22, and not the 20 it was compared with.
    EXPECT_EQ(rec.Text(), QStringLiteral("22"));
}

TEST(MeasureGeometry, LockedSiblingsAreNeitherMeasuredNorCountedForSpacing)
{
    const TMeasureSibling a = MeasureGeoSib(100, 150, 100, 30);
    // Its bottom is at 130, which leaves a gap of 20 to the other sibling, the same as that one's
    // gap to the selection. Unlocked it would give a spacing line.
    const TMeasureSibling lockedB = MeasureGeoSib(100, 100, 100, 30, true);
    TMeasureBounds bounds;
    CalcMeasureBounds({lockedB, a}, MeasureGeoSel, &bounds);
    EXPECT_EQ(bounds.ComRelativeBounds(), QList<QRectF>{a.Bounds});
    EXPECT_TRUE(bounds.EqualSpacingRecs().isEmpty());

    // The sibling that was measured above, now locked and alone, to show that locking also rules
    // out the nearest neighbour.
    const TMeasureSibling lockedA = MeasureGeoSib(100, 150, 100, 30, true);
    CalcMeasureBounds({lockedA}, MeasureGeoSel, &bounds);
    EXPECT_TRUE(bounds.ComRelativeBounds().isEmpty());
}

TEST(MeasureGeometry, NeighboursOnEverySideAndTheSelectionLast)
{
    // Top-aligned to the right, bottom-aligned to the left, centred below.
    const TMeasureSibling right = MeasureGeoSib(300, 203, 40, 150);
    const TMeasureSibling left = MeasureGeoSib(10, 190, 40, 48);
    const TMeasureSibling below = MeasureGeoSib(140, 300, 20, 20);
    // Centred above the selection with a gap of 80, it would be the neighbour on that side; the
    // flag set next is what keeps it out.
    TMeasureSibling invisual = MeasureGeoSib(140, 100, 20, 20);
    invisual.IsInvisual = true;
    TMeasureBounds bounds;
    const QRectF sel(100, 200, 100, 40);
    CalcMeasureBounds({right, left, below, invisual}, MeasureGeoSel, &bounds, &sel);
    // The result has its own order, here below, left, right, whatever the order of input. The
    // rectangle given as the last argument is added at the end.
    EXPECT_EQ(bounds.ComRelativeBounds(), (QList<QRectF>{below.Bounds, left.Bounds, right.Bounds, sel}));
}

TEST(MeasureGeometry, RecordsRoundTheirValuesAndOrderTheirPoints)
{
    // The points are swapped so that the smaller x comes first, and the value loses its sign and
    // is rounded: -249.6 becomes 250.
    const TMeasureMentRec r = TMeasureMentRec::Create(QPointF(300, 10), QPointF(50, 10), -249.6f);
    EXPECT_EQ(r.StartPoint, QPointF(50, 10));
    EXPECT_EQ(r.Value, 250);
    EXPECT_EQ(r.Width(), 250);
    EXPECT_FALSE(r.IsVertical());
    const TMeasureMentRec v = TMeasureMentRec::Create(QPointF(5, 90), QPointF(5, 20), 70);
    EXPECT_TRUE(v.IsVertical());
    EXPECT_EQ(v.StartPoint, QPointF(5, 20));
    EXPECT_EQ(v.TopLeft(), QPoint(5, 20));

    const TEqualSpacingRec s = TEqualSpacingRec::Create(QPointF(40, 7), QPointF(10, 7));
    EXPECT_EQ(s.Direction, TMesureLineDirection::Hori);
    EXPECT_EQ(s.Value, 30);
    // Points are scaled first and then shifted: 10 * 2 + 100 = 120 and 7 * 2 + 50 = 64. The other
    // end lands at x 180, so the length becomes 60.
    const TEqualSpacingRec moved = s.MovedToOverlay(2, QPointF(100, 50));
    EXPECT_EQ(moved.StartPoint, QPointF(120, 64));
    EXPECT_EQ(moved.Value, 60) << "the overlay length; the shown value is recomputed";

    TSortBoundsList list;
    list << QRectF(0, 0, 10, 10) << QRectF(0, 50, 10, 10) << QRectF(0, 20, 10, 10);
    // Sorting puts the nearest candidate first as seen from the selection: for siblings above it
    // the lowest one (y 50), for siblings below it the highest (y 0).
    list.SortByDirection(TMeasurePosition::top);
    EXPECT_EQ(list.first(), QRectF(0, 50, 10, 10));
    list.SortByDirection(TMeasurePosition::bottom);
    EXPECT_EQ(list.first(), QRectF(0, 0, 10, 10));
}

} // namespace
