// The light controls components draw with: the path shape with its outline
// kinds, the plain rectangle or ellipse, and the icon in its two modes.
#include "components/basic/UBasicIcon.h"
#include "components/basic/UBasicShape.h"
#include "components/basic/UBrimAtomComs.h"
#include "support/TestSupport.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Renders one control into an image of ASize pixels and returns it. Source and target rectangles
// are equal, so one scene unit is one pixel and the pixel checks below can use control coordinates
// directly.
QImage Draw(TControl *AControl, const QSize &ASize)
{
    QGraphicsScene scene;
    scene.addItem(AControl);
    QImage image(ASize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. After this fill, white in the result means that nothing
    // was drawn there.
    image.fill(Qt::white);
    QPainter p(&image);
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(ASize)), QRectF(QPointF(0, 0), QSizeF(ASize)));
    p.end();
    // The scene owns the items it holds and deletes them when it is destroyed. Callers pass stack
    // objects or ones held by a smart pointer, so without this line the control would be deleted
    // twice.
    scene.removeItem(AControl);
    return image;
}

TEST(BaseShape, PathDataOfEveryKindIsStretchedToTheBounds)
{
    TBaseShape shape;
    shape.SetSize(80, 40);
    shape.SetBorderVisible(false);
    // A size alone gives no outline: until a kind is set, the path stays empty.
    EXPECT_FALSE(shape.HasShape());
    EXPECT_TRUE(shape.StretchedPath().isEmpty());
    for (TShapeType kind : {SbEllipse, SbRectangle, SbDiamond, SbStar, SbParallelogram, SbTriangle})
        for (TRotationAngle dir : {TdZero, TdNinety, TdOneHundredEighty, TdTwoHundredSeventy}) {
            // Four angles for each of six kinds. A quarter turn must not swap the sides: the
            // turned path is still stretched to 80 x 40, not 40 x 80.
            shape.SetRotation(dir);
            shape.SetShapeType(kind);
            EXPECT_EQ(shape.StretchedPath().boundingRect(), QRectF(0, 0, 80, 40)) << kind << " " << dir;
        }
    // "L34 67": numbers separated by a blank read as well.
    const QPainterPath parsed = ParseSvgPathData(QStringLiteral("M0,0 L34 67 L2,2Z"));
    // Four elements: the move to (0,0), the lines to (34,67) and (2,2), and the closing line to
    // (0,0). It is an ASSERT because the next check reads element 1.
    ASSERT_EQ(parsed.elementCount(), 4); // closing adds the line back to the start
    EXPECT_EQ(QPointF(parsed.elementAt(1)), QPointF(34, 67));
}

TEST(BaseShape, RectangleKeepsItsFullRectWhenResizedAndRotationWaitsForItsKind)
{
    TBaseShape shape;
    shape.SetBorderVisible(false);
    shape.SetShapeType(SbRectangle);
    shape.SetSize(30, 10);
    EXPECT_EQ(shape.StretchedPath().boundingRect(), QRectF(0, 0, 30, 10));
    shape.SetRadius(4);
    // The resize comes after the radius is set, so a rounded outline has to follow the new size as
    // well.
    shape.SetSize(60, 20);
    EXPECT_EQ(shape.StretchedPath().boundingRect(), QRectF(0, 0, 60, 20));

    TBaseShape ellipse;
    ellipse.SetShapeType(SbEllipse);
    const QPainterPath before = ellipse.PathData();
    // An ellipse ignores the angle in its path data but keeps it. The triangle set afterwards
    // comes out turned without another SetRotation call.
    ellipse.SetRotation(TdNinety);
    EXPECT_EQ(ellipse.PathData(), before);
    ellipse.SetShapeType(SbTriangle);
    // Apex right: the path's right-most point is at half height.
    EXPECT_EQ(ellipse.PathData().elementAt(1).x, 2);
    EXPECT_EQ(ellipse.PathData().elementAt(1).y, 1);
}

TEST(BaseShape, RectangleBackToSquareCornersFillsItsBoundsAtEverySize)
{
    // Radius 0 after a rounded one: the outline is the whole rectangle again
    // and follows every later resize.
    struct Case { bool border; QSizeF size; QRectF drawn; };
    // With a border, the outline is inset by half the border width on each side: width 2 puts the
    // corner at (1,1) and leaves 60 - 2 = 58 by 20 - 2 = 18.
    const Case cases[] = {
        {false, {60, 20}, {0, 0, 60, 20}},
        {false, {15, 45}, {0, 0, 15, 45}},
        {true, {60, 20}, {1, 1, 58, 18}},
    };
    for (const Case &c : cases) {
        TBaseShape shape;
        shape.SetBorderVisible(c.border);
        shape.SetBorderWidth(2);
        shape.SetShapeType(SbRectangle);
        shape.SetSize(30, 10);
        shape.SetRadius(4);
        // The order matters here: the radius goes from 4 back to 0 before the last resize, so a
        // rounded outline left over from the first size would show in the bounds.
        shape.SetRadius(0);
        EXPECT_EQ(shape.Radius(), 0);
        shape.SetSize(c.size.width(), c.size.height());
        EXPECT_EQ(shape.StretchedPath().boundingRect(), c.drawn) << c.size.width() << "x" << c.size.height();
        // No rounding left: the corner point itself is on the outline.
        EXPECT_TRUE(shape.StretchedPath().contains(c.drawn.topLeft() + QPointF(0.01, 0.01)));
    }
    // The drawn pixels reach the far corner after the resize.
    TBaseShape shape;
    shape.SetBorderVisible(false);
    shape.SetColor(0xFF0000FF);
    shape.SetShapeType(SbRectangle);
    shape.SetSize(20, 20);
    shape.SetRadius(5);
    shape.SetRadius(0);
    shape.SetSize(40, 30);
    const QImage image = Draw(&shape, QSize(40, 30));
    EXPECT_EQ(image.pixel(39, 29), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
}

TEST(BaseShape, DownArrowIsABlackTriangleWithItsApexDown)
{
    // The unique_ptr deletes the arrow, which works because Draw takes it out of the scene first.
    std::unique_ptr<TBaseShape> arrow(CreateDownArrowShape(nullptr));
    arrow->SetSize(14, 12);
    EXPECT_EQ(arrow->ShapeType(), SbTriangle);
    EXPECT_EQ(arrow->Rotation(), TdOneHundredEighty);
    EXPECT_FALSE(arrow->BorderVisible());
    const QImage image = Draw(arrow.get(), QSize(14, 12));
    // Pixel (7,2) is in the wide upper part. At (1,10) the triangle has narrowed to about a pixel
    // on either side of x = 7, so the background shows.
    EXPECT_EQ(image.pixel(7, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 10), qRgb(255, 255, 255));
}

TEST(BasicShape, FillAndBorderOfBothKinds)
{
    TBasicShape shape;
    shape.SetSize(40, 40);
    shape.SetBackgroundColor(0xFF00FF00);
    // No kind has been set yet, and the fill reaches the corner pixel: the shape starts as a
    // rectangle.
    EXPECT_EQ(Draw(&shape, {40, 40}).pixel(0, 0), qRgb(0, 255, 0));
    shape.SetShapeType(UBasicShape::SbEllipse);
    TRange thickness(4, 0, 10, 1);
    shape.SetThickness(&thickness);
    shape.SetBorderVisible(true);
    shape.SetBorderColor(0xFFFF0000);
    const QImage image = Draw(&shape, {40, 40});
    // The corner lies outside the ellipse and stays white, the top of the curve shows the border,
    // and the centre shows the fill.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 255, 0));
}

TEST(BasicIcon, ColourIsOpaqueAndTheTwoIconKindsExcludeEachOther)
{
    TBasicIcon icon;
    icon.SetColor(0x80FF0000);
    // The alpha given is replaced by full opacity: 0x80FF0000 is stored as 0xFFFF0000.
    EXPECT_EQ(icon.Color(), 0xFFFF0000u);
    EXPECT_TRUE(icon.PropChangeActions() & TBasicIcon::paSetColor);

    TIconAssetData bitmapIcon;
    bitmapIcon.SetID(QStringLiteral("lib:star"));
    TSvgAssetData svgIcon;
    svgIcon.SetFontName(QStringLiteral("tviconfontB"));
    svgIcon.SetFontCode(0xE904);
    // Bitmap, then SVG, then bitmap again: each setter has to empty the other kind's data, and
    // this order checks both directions.
    icon.SetIconData(&bitmapIcon);
    icon.SetSvgData(&svgIcon);
    EXPECT_TRUE(icon.IconData()->IsEmpty());
    EXPECT_TRUE(icon.IsSvgMode());
    icon.SetIconData(&bitmapIcon);
    EXPECT_TRUE(icon.SvgData()->IsEmpty());
    EXPECT_FALSE(icon.IsSvgMode());
    EXPECT_EQ(SvgAssetFileName(QStringLiteral("tviconfontB"), 0xE904), QStringLiteral("tviconfontB_E904.svg"));
    // The code is written as upper-case hex padded to four digits, so 0x2A becomes 002A.
    EXPECT_EQ(SvgAssetFileName(QStringLiteral("f"), 0x2A), QStringLiteral("f_002A.svg"));
}

TEST(BasicIcon, UnknownBitmapIconDrawsThePlaceholderOutline)
{
    TBasicIcon icon;
    icon.SetSize(100, 100);
    icon.SetColor(0xFF0000FF);
    TIconAssetData missing;
    missing.SetID(QStringLiteral("nowhere"));
    // The data has an ID but no bitmap, so painting leaves DrawingBmp null and draws the outline
    // in the icon's colour.
    icon.SetIconData(&missing);
    const QImage image = Draw(&icon, {100, 100});
    EXPECT_EQ(icon.DrawingBmp(), nullptr);
    // A 2-pixel outline with corners of radius 12.5.
    EXPECT_EQ(image.pixel(50, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(50, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(50, 3), qRgb(255, 255, 255));
    // The rounding cuts this pixel off: its centre is about 15.6 from (12.5, 12.5), more than the
    // radius.
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(BasicIcon, BitmapIconIsTintedAndTurned)
{
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixel(0, 0, qRgba(10, 20, 30, 255)); // one opaque pixel, top-left
    TIconAssetData data;
    data.SetID(QStringLiteral("lib:dot"));
    data.SetBitmap(&source);
    TBasicIcon icon;
    icon.SetSize(20, 20);
    icon.SetIconData(&data);
    icon.SetColor(0xFF00FF00);
    icon.SetRotationAngle(TdNinety);
    // Drawn only for its side effect: painting builds the bitmap that DrawingBmp returns.
    Draw(&icon, {20, 20});
    ASSERT_TRUE(icon.DrawingBmp());
    const QImage &drawn = *icon.DrawingBmp();
    // The quarter turn swaps the sides, 4 x 2 becoming 2 x 4. The tint replaces the source colour
    // (10, 20, 30) and keeps each pixel's alpha.
    EXPECT_EQ(drawn.size(), QSize(2, 4));
    // A quarter turn clockwise takes the top-left pixel to the top-right.
    EXPECT_EQ(drawn.pixel(1, 0), qRgba(0, 255, 0, 255));
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    icon.SetFlipHorizontal(true);
    EXPECT_EQ(icon.DrawingBmp(), nullptr); // rebuilt at the next paint
}

TEST(BasicIcon, SvgFileIsShownThroughTheChildAndLookedUpAgainWhenAlreadyShown)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("icon.svg"));
    ASSERT_TRUE(brim::test::WriteFile(file, QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" "
                                           "viewBox=\"0 0 10 10\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>")));
    TBasicIcon icon;
    icon.SetSize(20, 20);
    icon.SetColor(0xFFFF0000);
    TSvgAssetData svg;
    svg.SetURL(file);
    svg.SetFontName(QStringLiteral("font"));
    svg.SetFontCode(0x41);
    icon.SetSvgData(&svg);
    const QImage image = Draw(&icon, {20, 20});
    ASSERT_TRUE(icon.SvgImage());
    EXPECT_TRUE(icon.SvgImage()->IsValid());
    EXPECT_EQ(icon.SvgImage()->TagString, file);
    EXPECT_FALSE(icon.SvgImage()->Svg().join(QString()).contains(QStringLiteral("viewBox")));
    // Painting has worked off the pending changes, including the colour set before the data.
    EXPECT_EQ(icon.PropChangeActions(), 0);
    // The rect in the file has no fill of its own, so the red comes from the icon's colour.
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));

    QStringList looked;
    // This finder notes each name it is asked for and finds nothing. It holds a reference to the
    // local list, so it has to be replaced before the test ends.
    RegisterIconAssetFinder({[&](const QString &name) -> TBrimSvgAsset * {
                                 looked << name;
                                 return nullptr;
                             },
                             nullptr});
    icon.SetSvgData(&svg);
    Draw(&icon, {20, 20});
    RegisterIconAssetFinder({});
    // Setting the same data again leads to exactly one lookup, under the name built from font and
    // code: 0x41 gives 0041.
    EXPECT_EQ(looked, QStringList{QStringLiteral("font_0041.svg")});
    EXPECT_TRUE(icon.SvgImage()->IsValid()); // the text shown stays
}

} // namespace
