// Shape geometry: the outline builder, the rectangle's per-side border and
// rounded fill, the radius clamp, equilateral triangles, and the shape
// properties that page XML carries.
#include "BasicFixture.h"
#include "components/basic/UBrimComExtsShapes.h"
#include "components/basic/UBrimComGraphics.h"

#include <QPainterPath>

#include <cmath>

namespace {

using basictest::TBasicPage;

// The comparison yields 0 or 1, so adding it counts the matches. A cubic curve is stored as one
// CurveToElement followed by two CurveToDataElements, which is why counting the first type counts
// whole curves.
int CountElements(const QPainterPath &APath, QPainterPath::ElementType AType)
{
    int n = 0;
    for (int i = 0; i < APath.elementCount(); ++i)
        n += APath.elementAt(i).type == AType;
    return n;
}

// Leaves out the data elements of curves. For a straight-sided outline the result is its corners
// in drawing order; for a curve it holds the first control point and not the end point, so tests
// that need the end of an arc read the path directly.
QList<QPointF> Points(const QPainterPath &APath)
{
    QList<QPointF> points;
    for (int i = 0; i < APath.elementCount(); ++i)
        if (APath.elementAt(i).type != QPainterPath::CurveToDataElement)
            points << QPointF(APath.elementAt(i).x, APath.elementAt(i).y);
    return points;
}

TEST(ShapeOutline, RectangleRadiusIsClampedToHalfTheShorterSide)
{
    // The limit for a 100 x 60 rectangle is 60 / 2 = 30, so a radius of 500 draws the same four
    // arcs as 30 would. With zero width the limit is 0, and no arc is expected although 8 was
    // asked for.
    struct Row {
        QRectF Rect;
        float Radius;
        int Curves; // quarter arcs become cubic curves
        QRectF Bounds;
    } rows[] = {
        {{0, 0, 100, 60}, 0, 0, {0, 0, 100, 60}},
        {{0, 0, 100, 60}, 10, 4, {0, 0, 100, 60}},
        {{0, 0, 100, 60}, 500, 4, {0, 0, 100, 60}}, // a stadium
        {{5, 5, 0, 40}, 8, 0, {5, 5, 0, 40}},       // zero width: coincident points
    };
    for (const Row &row : rows) {
        QPainterPath path;
        BuildShapePath(SbRectangle, row.Rect, TdZero, row.Radius, path);
        EXPECT_EQ(CountElements(path, QPainterPath::CurveToElement), row.Curves) << row.Radius;
        EXPECT_EQ(path.boundingRect(), row.Bounds);
    }
    // The stadium's short sides are fully round: no straight piece at x = 0.
    QPainterPath stadium;
    BuildShapePath(SbRectangle, QRectF(0, 0, 100, 60), TdZero, 500, stadium);
    // With the radius clamped to 30 the left arc is centred on (30, 30). The point (0.5, 5) is
    // about 38.7 away from that centre and falls outside, while (0.5, 30) is 29.5 away and falls
    // inside.
    EXPECT_FALSE(stadium.contains(QPointF(0.5, 5)));
    EXPECT_TRUE(stadium.contains(QPointF(0.5, 30)));
}

TEST(ShapeOutline, TrianglePointsByDirection)
{
    const QRectF r(10, 20, 100, 50);
    // The rectangle runs from (10, 20) to (110, 70), with its middle at x = 60 and y = 45. The tip
    // is at the top middle for TdZero, then at the left, the bottom and the right; the fourth
    // point repeats the first because the outline returns to its start.
    struct Row {
        TRotationAngle Dir;
        QList<QPointF> Points;
    } rows[] = {
        {TdZero, {{10, 70}, {60, 20}, {110, 70}, {10, 70}}},
        {TdNinety, {{10, 45}, {110, 20}, {110, 70}, {10, 45}}},
        {TdOneHundredEighty, {{10, 20}, {110, 20}, {60, 70}, {10, 20}}},
        {TdTwoHundredSeventy, {{10, 20}, {110, 45}, {10, 70}, {10, 20}}},
    };
    for (const Row &row : rows) {
        QPainterPath path;
        BuildShapePath(SbTriangle, r, row.Dir, 0, path);
        // Cutting the list to four points keeps the check to the three corners and the return to
        // the first, whatever closing element may follow.
        EXPECT_EQ(Points(path).mid(0, 4), row.Points) << row.Dir;
    }
}

TEST(ShapeOutline, EveryKindFillsItsRectAndASecondCallReplacesTheFirst)
{
    const QRectF r(0, 0, 100, 100);
    for (TShapeType kind : {SbEllipse, SbRectangle, SbDiamond, SbStar, SbParallelogram, SbTriangle}) {
        QPainterPath path;
        BuildShapePath(kind, r, TdZero, 0, path);
        // The bounds can equal the rectangle only if the outline touches its four sides, so a
        // figure drawn too small or shifted fails here.
        EXPECT_EQ(path.boundingRect(), r) << kind;
    }
    QPainterPath path;
    // The first figure is made larger than the second on purpose: any part of the 300 x 300 star
    // left in the path would stretch the bounds beyond 100 x 100.
    BuildShapePath(SbStar, QRectF(0, 0, 300, 300), TdZero, 0, path);
    BuildShapePath(SbDiamond, r, TdZero, 0, path);
    EXPECT_EQ(path.boundingRect(), r);
    EXPECT_TRUE(path.contains(QPointF(50, 50)));
    // A diamond in this square covers the points whose distances from the centre in x and y add up
    // to at most 50. At (5, 5) they add up to 45 + 45 = 90, so the corner stays empty.
    EXPECT_FALSE(path.contains(QPointF(5, 5)));
    // The value 42 matches no shape kind. The path still holds the diamond at this point, so an
    // empty result shows that the builder clears it before it looks at the kind.
    BuildShapePath(static_cast<TShapeType>(42), r, TdZero, 0, path);
    EXPECT_TRUE(path.isEmpty());
}

// The corner points of the star, the parallelogram and the diamond scale
// with the width and the height each on its own (a rectangle twice as wide
// as high), starting where the outline starts.
TEST(ShapeOutline, CornerPointsScaleWithWidthAndHeightApart)
{
    const QRectF r(10, 20, 200, 100);
    // Turns fractions of the rectangle into page points. For example at(0.66, 0.33) is (10 + 0.66
    // x 200, 20 + 0.33 x 100) = (142, 53); a builder that mixed up width and height would miss it.
    const auto at = [&r](qreal a, qreal b) { return QPointF(r.left() + a * r.width(), r.top() + b * r.height()); };
    const struct
    {
        TShapeType Kind;
        QList<QPointF> Points;
    } rows[] = {
        {SbStar,
         {at(0.5, 0), at(0.66, 0.33), at(1, 0.38), at(0.75, 0.63), at(0.8, 1), at(0.5, 0.83), at(0.2, 1),
          at(0.25, 0.63), at(0, 0.36), at(0.34, 0.33), at(0.5, 0)}},
        {SbParallelogram, {at(0.17, 0), at(1, 0), at(0.83, 1), at(0, 1), at(0.17, 0)}},
        // The figure starts at the left middle (the move to the corner before
        // it leaves no mark).
        {SbDiamond, {at(0, 0.5), at(0.5, 0), at(1, 0.5), at(0.5, 1), at(0, 0.5)}},
    };
    for (const auto &row : rows) {
        QPainterPath path;
        BuildShapePath(row.Kind, r, TdZero, 0, path);
        const QList<QPointF> points = Points(path).mid(0, row.Points.size());
        // Must be fatal: the loop below indexes both lists with the same counter, and a shorter
        // outline would be read past its end.
        ASSERT_EQ(points.size(), row.Points.size()) << row.Kind;
        for (int i = 0; i < points.size(); ++i) {
            // The coordinates come from products of fractions that binary floating point cannot
            // hold exactly, so they are compared with a tiny tolerance instead of for equality.
            EXPECT_NEAR(points[i].x(), row.Points[i].x(), 1e-9) << row.Kind << " point " << i;
            EXPECT_NEAR(points[i].y(), row.Points[i].y(), 1e-9) << row.Kind << " point " << i;
        }
    }
}

// The rounded rectangle runs clockwise from the top edge: top, the top-right
// arc down to the right edge, and so on; a triangle of no known direction is
// an empty outline.
TEST(ShapeOutline, RoundedRectangleRunsClockwiseAndAnUnknownTriangleIsEmpty)
{
    QPainterPath path;
    BuildShapePath(SbRectangle, QRectF(0, 0, 100, 60), TdZero, 10, path);
    ASSERT_GE(path.elementCount(), 2);
    // With radius 10 the top edge is shortened by 10 at both ends, so the straight piece runs from
    // x = 10 to x = 90.
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(10, 0));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(90, 0));
    // The end of the first arc (the last point of its first curve): the top
    // of the right edge, not of the left one.
    int curve = -1;
    for (int i = 0; i < path.elementCount() && curve < 0; ++i)
        if (path.elementAt(i).type == QPainterPath::CurveToElement)
            curve = i;
    ASSERT_GE(curve, 0);
    ASSERT_LT(curve + 2, path.elementCount());
    // A cubic curve takes three elements: the first control point at curve, the second at curve +
    // 1 and the end point at curve + 2. The assertions above make sure that both the curve and its
    // end exist.
    const QPointF end = path.elementAt(curve + 2);
    EXPECT_NEAR(end.x(), 100, 1e-6);
    EXPECT_NEAR(end.y(), 10, 1e-6);
    EXPECT_TRUE(path.contains(QPointF(50, 30)));
    // The top-left arc is centred on (10, 10); (1, 1) is about 12.7 away from it, more than the
    // radius of 10, so it lies outside the fill.
    EXPECT_FALSE(path.contains(QPointF(1, 1)));

    QPainterPath none;
    // The value 7 stands for none of the four directions, so no corners can be chosen.
    BuildShapePath(SbTriangle, QRectF(0, 0, 100, 60), static_cast<TRotationAngle>(7), 0, none);
    EXPECT_TRUE(none.boundingRect().isEmpty());
    EXPECT_FALSE(none.contains(QPointF(50, 30)));
}

TEST(ShapeBorder, SidesWithoutBorderLoseTheirCornersAndTheirLines)
{
    // No top and no left, radius 10: two lines joined by one arc.
    const QPainterPath border = BuildRectBorderPath(QRectF(0, 0, 100, 60), TShapeBorderModes{bmRight, bmBottom}, 10);
    // A single move means that the two sides form one unbroken stroke: along the bottom from (0,
    // 60), round the bottom-right corner and up the right side to (100, 0). The outer ends run
    // right to the corners because the radius is not taken off there.
    EXPECT_EQ(CountElements(border, QPainterPath::MoveToElement), 1);
    EXPECT_EQ(CountElements(border, QPainterPath::LineToElement), 2);
    EXPECT_EQ(CountElements(border, QPainterPath::CurveToElement), 1);
    const QList<QPointF> pts = Points(border);
    EXPECT_EQ(pts.first(), QPointF(0, 60));
    EXPECT_EQ(pts.last(), QPointF(100, 0));
    // A corner is rounded only where both sides that meet in it have a border. Right and bottom
    // share the bottom-right corner, so the fill gets that one.
    EXPECT_EQ(RoundedFillCorners(TShapeBorderModes{bmRight, bmBottom}), TCorners(TCorner::BottomRight));

    // All sides, radius 0: straight lines only, the path is not closed.
    const QPainterPath plain =
        BuildRectBorderPath(QRectF(0, 0, 100, 60), TShapeBorderModes{bmLeft, bmTop, bmRight, bmBottom}, 0);
    EXPECT_EQ(CountElements(plain, QPainterPath::CurveToElement), 0);
    EXPECT_EQ(CountElements(plain, QPainterPath::LineToElement), 4);
    EXPECT_EQ(RoundedFillCorners(TShapeBorderModes{bmLeft, bmTop, bmRight, bmBottom}), AllCorners);
}

TEST(ShapeRadius, ClampedByTheShortSideAndWidenedForTheFill)
{
    TBasicPage page;
    auto *shape = page.Create<TBrimShape>(QStringLiteral("Shape"));
    ASSERT_TRUE(shape);
    shape->SetSize(100, 60);
    TRange thickness(2, 1, 16, 1);
    shape->SetThickness(&thickness);
    // Half the shorter side is 30. In pixels the kept value is cut to that: 40 becomes 30. As a
    // percentage it is cut to 100 and then taken of the 30, so 50 gives 15 and 250 gives 30. The
    // fill radius is 4 more at thickness 2, as in 10 to 14, but stays within 30, and a radius of 0
    // remains 0 so that square corners stay square.
    struct Row {
        float Asked;
        bool Percent;
        float Kept;
        float Used;
        float Fill;
    } rows[] = {
        {10, false, 10, 10, 14},
        {40, false, 30, 30, 30},
        {0, false, 0, 0, 0},
        {50, true, 50, 15, 19},
        {250, true, 100, 30, 30},
    };
    for (const Row &row : rows) {
        // The mode is set before the radius because the limit depends on it: 50 is a valid
        // percentage here but too many pixels.
        shape->SetRadiusIsPercent(row.Percent);
        TRange radius(row.Asked, 0, 100000, 4);
        shape->SetRadius(&radius);
        EXPECT_EQ(shape->Radius()->Value(), row.Kept) << row.Asked;
        EXPECT_EQ(shape->RadiusObject()->UsedRadiusValue(), row.Used) << row.Asked;
        EXPECT_EQ(shape->FillRadius(shape->RadiusObject()->UsedRadiusValue()), row.Fill) << row.Asked;
    }
    // Making the shape smaller clamps again.
    shape->SetRadiusIsPercent(false);
    TRange radius(30, 0, 100000, 4);
    shape->SetRadius(&radius);
    // Half the shorter side is now 20, so the stored radius of 30 is cut by the resize itself,
    // without a new call of SetRadius.
    shape->SetSize(40, 40);
    EXPECT_EQ(shape->Radius()->Value(), 20);
    EXPECT_TRUE(page.Editor.Notified.contains(QStringLiteral("Radius")));
}

TEST(Triangle, EquilateralHeightsFollowTheSideThatStays)
{
    // The height of an equilateral triangle is its side times the square root of 3, divided by 2,
    // rounded to whole pixels: 100 gives 86.6 and so 87, 87 gives 75.3 and so 75.
    struct Row {
        float Side;
        int Other;
    } rows[] = {{100, 87}, {87, 75}, {40, 35}, {2, 2}, {1, 1}, {0, 0}};
    for (const Row &row : rows) {
        EXPECT_EQ(EquilateralHeight(row.Side), row.Other) << row.Side;
    }

    TBasicPage page;
    auto *tri = page.Create<TBrimTriangle>(QStringLiteral("Triangle"));
    ASSERT_TRUE(tri);
    tri->SetSize(100, 30);
    // Choosing the type resizes at once: the tip points up, so the width of 100 is the side that
    // stays and the height goes from 30 to 87.
    tri->SetTriangleType(ttEquilateral);
    EXPECT_EQ(tri->Size(), QSizeF(100, 87));
    EXPECT_TRUE(tri->IsProportionAlways());
    tri->SetTriangleDirection(TdNinety);
    // Now the side stands upright. The height of 87 stays and the width follows as 75.
    EXPECT_EQ(tri->Size(), QSizeF(75, 87));
    tri->SetTriangleDirection(TdOneHundredEighty);
    // The width is the side again, but it starts from the present 75, which gives 64.95 and so 65.
    // Turning back therefore does not restore the former size.
    EXPECT_EQ(tri->Size(), QSizeF(75, 65));
    EXPECT_TRUE(page.Editor.Notified.contains(QStringLiteral("Height")));
    tri->SetTriangleType(ttNormal);
    EXPECT_FALSE(tri->IsProportionAlways());
    tri->SetTriangleDirection(TdZero);
    EXPECT_EQ(tri->Size(), QSizeF(75, 65)); // only equilateral triangles resize
}

TEST(Triangle, PathCornersPerTypeAndDirection)
{
    const QRectF r(0, 0, 40, 20);
    // The right angle is the middle point of the three: at the bottom left for TdZero, and at the
    // top right after half a turn.
    EXPECT_EQ(Points(BuildTrianglePath(r, ttRightAngle, TdZero)).mid(0, 3),
              (QList<QPointF>{{0, 0}, {0, 20}, {40, 20}}));
    EXPECT_EQ(Points(BuildTrianglePath(r, ttRightAngle, TdOneHundredEighty)).mid(0, 3),
              (QList<QPointF>{{40, 20}, {40, 0}, {0, 0}}));
    EXPECT_EQ(Points(BuildTrianglePath(r, ttNormal, TdNinety)).mid(0, 3),
              (QList<QPointF>{{0, 10}, {40, 20}, {40, 0}}));
    // The path builder fills the rectangle it is given even for ttEquilateral. Here that is 40 x
    // 20, whose sides are not equal, so keeping the proportion is left to the component's size.
    EXPECT_EQ(Points(BuildTrianglePath(r, ttEquilateral, TdTwoHundredSeventy)).mid(0, 3),
              (QList<QPointF>{{40, 10}, {0, 0}, {0, 20}}));
}

TEST(ShapeProperties, TriangleDirectionOnlyForTheTriangleKindButKeptFromXml)
{
    TBasicPage page;
    auto *shape = page.Create<TBrimShape>(QStringLiteral("Shape"));
    ASSERT_TRUE(shape);
    shape->SetShapeType(SbEllipse);
    // The setter ignores a direction while the kind is not a triangle, so the value stays TdZero;
    // after the change of kind the same call takes effect.
    shape->SetTriangleDirection(TdNinety);
    EXPECT_EQ(shape->TriangleDirection(), TdZero);
    shape->SetShapeType(SbTriangle);
    shape->SetTriangleDirection(TdNinety);
    EXPECT_EQ(shape->TriangleDirection(), TdNinety);

    TBasicPage read;
    read.LoadText(basictest::ControlsXml(QStringLiteral("Shape"), QStringLiteral("<shapeBorderType>SbEllipse</shapeBorderType>"
                                                                                 "<triangleType>TdTwoHundredSeventy</triangleType>")));
    // For an empty list value(0) gives null, so a page that failed to load ends in the assertion
    // and not in a bad access.
    auto *ellipse = dynamic_cast<TBrimShape *>(read.Root->Items().value(0));
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(ellipse->ShapeType(), SbEllipse);
    // Loading does not go through the same refusal as the setter above: the direction stored with
    // an ellipse survives.
    EXPECT_EQ(ellipse->TriangleDirection(), TdTwoHundredSeventy);
    EXPECT_FALSE(ellipse->ClipChildren());
    EXPECT_FALSE(ellipse->IsSnapAlignInnerRect());
}

TEST(ShapeProperties, XmlNamesAndDefaults)
{
    struct Row {
        const char *Type;
        const char *Children;
        // The check gets the component by its base type and casts it to the class that belongs to
        // the element name of its row, so the two must be changed together.
        std::function<void(TBrimComponent *)> Check;
    } rows[] = {
        {"Shape", "<dashMode>SdWavy</dashMode><thickness>900</thickness>",
         [](TBrimComponent *c) {
             auto *s = static_cast<TBrimShape *>(c);
             EXPECT_EQ(s->DashMode(), SdSolid);
             EXPECT_EQ(s->Thickness()->Value(), 16); // mended: more cannot be drawn
             EXPECT_EQ(s->ShapeType(), SbRectangle);
         }},
        {"Circle", "", // a circle without its kind reads as the default kind of shapes
         [](TBrimComponent *c) { EXPECT_EQ(static_cast<TBrimCircle *>(c)->ShapeType(), SbRectangle); }},
        {"Shape", "<radius>-40</radius><borderMode>[bmTop,bmNowhere]</borderMode>",
         [](TBrimComponent *c) {
             auto *s = static_cast<TBrimShape *>(c);
             EXPECT_EQ(s->Radius()->Value(), 0);
             // A list of names is mended entry by entry: the unknown bmNowhere is dropped and
             // bmTop is kept.
             EXPECT_EQ(s->BorderModes(), TShapeBorderModes{bmTop});
         }},
        {"Triangle", "<triangleType>ttWhatever</triangleType><dashMode>x</dashMode><thickness>-3</thickness>",
         [](TBrimComponent *c) {
             auto *t = static_cast<TBrimTriangle *>(c);
             EXPECT_EQ(t->TriangleType(), ttNormal);
             EXPECT_EQ(t->DashMode(), SdSolid);
             EXPECT_EQ(t->Thickness()->Value(), 1);
         }},
        {"Triangle", "<triangleType>ttEquilateral</triangleType>",
         [](TBrimComponent *c) {
             auto *t = static_cast<TBrimTriangle *>(c);
             EXPECT_TRUE(t->IsProportionAlways());
             // A side of 50 would ask for a height of 43. Loading must not apply the rule, or
             // opening a page would change its layout.
             EXPECT_EQ(t->Size(), QSizeF(50, 30)); // kept as stored
         }},
    };
    for (const Row &row : rows) {
        // Adds the XML of the row to any failure inside the check, which otherwise would not show
        // which row it came from.
        SCOPED_TRACE(row.Children);
        TBasicPage page;
        page.LoadText(basictest::ControlsXml(QString::fromLatin1(row.Type), QString::fromLatin1(row.Children), 50, 30));
        ASSERT_EQ(page.Root->Items().size(), 1);
        row.Check(page.Root->Items()[0]);
    }

    // A new circle writes its kind; a new shape writes none of its defaults.
    TBasicPage page;
    page.Create(QStringLiteral("Circle"));
    page.Create(QStringLiteral("Shape"));
    const QString xml = page.SaveText();
    // The kind has to be in the XML because a circle without it is read back as a rectangle. The
    // count of one also shows that the plain shape did not write it.
    EXPECT_EQ(xml.count(QStringLiteral("<shapeBorderType>SbEllipse</shapeBorderType>")), 1);
    EXPECT_FALSE(xml.contains(QStringLiteral("SbRectangle")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<thickness>")));
}

TEST(ShapeProperties, ScrollBarTakesItsBreadthFromTheText)
{
    TBasicPage page;
    auto *shape = page.Create<TBrimShape>(QStringLiteral("Shape"));
    ASSERT_TRUE(shape);
    shape->SetSize(200, 100);
    TRange thickness(2, 1, 16, 1);
    shape->SetThickness(&thickness);
    // The border of 2 is taken off on both sides: 200 - 4 = 196 and 100 - 4 = 96. A scroll bar
    // then takes 14 more from its own direction, giving 182 in width and 82 in height.
    EXPECT_EQ(shape->TextRect(), QRectF(2, 2, 196, 96));
    shape->SetShowVerticalScrollBar(true);
    EXPECT_EQ(shape->TextRect(), QRectF(2, 2, 182, 96));
    shape->SetShowHorizontalScrollBar(true);
    EXPECT_EQ(shape->TextRect(), QRectF(2, 2, 182, 82));
    shape->SetBorderVisible(false);
    // Without a border the text starts at the corner and the bars alone are taken off: 200 - 14 =
    // 186 and 100 - 14 = 86.
    EXPECT_EQ(shape->TextRect(), QRectF(0, 0, 186, 86));
}

TEST(ShapeProperties, RowsEnabledByKind)
{
    TBasicPage page;
    auto *shape = page.Create<TBrimShape>(QStringLiteral("Shape"));
    ASSERT_TRUE(shape);
    shape->SetShapeType(SbTriangle);
    EXPECT_TRUE(page.Editor.Enabled.value(QStringLiteral("TriangleDirection")));
    // The second argument is the answer for a row that was not reported. Passing true makes a
    // missing entry fail here, just as the default of false does for the rows expected to be
    // enabled.
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("Radius"), true));
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("BorderMode"), true));
    shape->SetShapeType(SbRectangle);
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("TriangleDirection"), true));
    EXPECT_TRUE(page.Editor.Enabled.value(QStringLiteral("Radius")));
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("VScrollProgress"), true));
    EXPECT_TRUE(shape->ClipChildren());
}

TEST(ShapePaint, RectangleFillKeepsSquareCornersWhereSidesHaveNoBorder)
{
    TBasicPage page;
    auto *shape = page.Create<TBrimShape>(QStringLiteral("Shape"), QPointF(0, 0));
    ASSERT_TRUE(shape);
    shape->SetSize(100, 60);
    // Colours carry the alpha in the highest byte, so this is opaque blue, the qRgb(0, 0, 255)
    // looked for below.
    shape->SetColor(0xFF0000FF);
    TRange radius(10, 0, 100000, 4);
    shape->SetRadius(&radius);
    shape->SetBorderModes(TShapeBorderModes{bmRight, bmBottom});
    const QImage image = page.Render(QRectF(0, 0, 100, 60));
    // Square top-left, top-right and bottom-left; round bottom-right.
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(98, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 58), qRgb(0, 0, 255));
    // The page's white shows through here: the arc is centred on (90, 50), and this pixel lies
    // about 12 away from it, beyond the radius of 10.
    EXPECT_EQ(image.pixel(98, 58), qRgb(255, 255, 255));
    // The border runs along the bottom and the right only.
    EXPECT_EQ(image.pixel(50, 59), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(image.pixel(99, 20), qRgb(0x66, 0x66, 0x66));
    // The top side has no border, so the blue fill reaches the very first row of pixels.
    EXPECT_EQ(image.pixel(50, 0), qRgb(0, 0, 255));
}

} // namespace
