/*
 * Checks helpers for images, painting, text, colours and geometry, mostly by running them on small
 * in-memory images and comparing single pixels with known colours. Canvas and NinePatch build the
 * inputs, Box supplies graphics items with a solid colour, and DarkColumns reduces drawn text to
 * the columns it occupies. In most drawing tests the painter lives in an inner scope, so that it
 * has finished with the image before the pixels are read. The probed coordinates sit on either
 * side of an expected edge, so a shift of one pixel fails the test.
 */
#include <gtest/gtest.h>

#include "libs/vxlib/UGraphicsUtils.h"
#include "support/TestSupport.h"
#include "talvik/TalvikError.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A 9x9 bitmap of nine 3x3 blocks, each its own colour, row by row.
const QRgb kBlock[9] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                        0xFFFF00FF, 0xFF800000, 0xFF008000, 0xFF000080};
// The values are indexes into kBlock and follow its row-by-row order, so TL is 0, C is 4 and BR is
// 8. Reordering either one breaks the pixel checks.
enum { TL, T, TR, L, C, R, BL, B, BR };

// Integer division maps each pixel to its block: (7, 4) gives (4 / 3) * 3 + 7 / 3 = 5, which is R.
QImage NinePatch()
{
    QImage img(9, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            img.setPixel(x, y, kBlock[(y / 3) * 3 + x / 3]);
    return img;
}

// The fill is needed because a QImage created from a size starts with undefined pixels. With the
// transparent default, alpha 0 afterwards means that nothing was drawn there.
QImage Canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

QRgb At(const QImage &img, int x, int y)
{
    return img.pixel(x, y);
}

// An item that fills its local (0,0,w,h) with one colour.
class Box : public QGraphicsItem
{
public:
    // A parent passed here takes ownership of the item, which is why the tests create child boxes
    // with new and never delete them.
    Box(qreal w, qreal h, QColor c, QGraphicsItem *parent = nullptr) : QGraphicsItem(parent), FRect(0, 0, w, h), FColor(c) {}
    QRectF boundingRect() const override { return FRect; }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override { p->fillRect(FRect, FColor); }

private:
    QRectF FRect;
    QColor FColor;
};

// Counts the columns holding at least one pixel with a grey value below 128, and reports the
// leftmost and rightmost of them, or -1 for both if there are none. Alpha is ignored, so a
// transparent black pixel counts as dark and the image must have a light background.
int DarkColumns(const QImage &img, int *first = nullptr, int *last = nullptr)
{
    int count = 0, f = -1, l = -1;
    for (int x = 0; x < img.width(); ++x) {
        bool dark = false;
        for (int y = 0; y < img.height() && !dark; ++y)
            dark = qGray(img.pixel(x, y)) < 128;
        if (dark) {
            ++count;
            l = x;
            if (f < 0)
                f = x;
        }
    }
    if (first)
        *first = f;
    if (last)
        *last = l;
    return count;
}

TEST(GraphicsUtils, NinePatchKeepsCornersAndStretchesEdges)
{
    QImage out = Canvas(30, 24);
    {
        QPainter p(&out);
        // The 3x3 corners keep their size, so on the 30x24 target the stretched part spans columns
        // 3 to 26 and rows 3 to 20.
        DrawBitmapSlices(&p, NinePatch(), QRect(3, 3, 3, 3), ssAll, false, true, false, false, true,
                         QRectF(0, 0, 30, 24), 1);
    }
    struct Probe { int x, y, block; };
    // Columns 2 and 3 lie on either side of the left cut, 26 and 27 on either side of the right
    // one (30 - 3 = 27).
    const Probe probes[] = {
        {0, 0, TL}, {2, 2, TL}, {3, 0, T}, {26, 2, T}, {27, 0, TR}, {29, 2, TR},
        {0, 3, L}, {2, 20, L}, {15, 12, C}, {29, 12, R}, {0, 23, BL}, {15, 22, B}, {29, 23, BR},
    };
    for (const Probe &pr : probes) {
        EXPECT_EQ(At(out, pr.x, pr.y), kBlock[pr.block]) << pr.x << "," << pr.y;
    }

    // Only the top row and no centre: everything below the top stays clear.
    QImage top = Canvas(30, 24);
    {
        QPainter p(&top);
        DrawBitmapSlices(&p, NinePatch(), QRect(3, 3, 3, 3), ssTop, false, true, false, false, false,
                         QRectF(0, 0, 30, 24), 1);
    }
    EXPECT_EQ(At(top, 15, 1), kBlock[T]);
    EXPECT_EQ(qAlpha(At(top, 1, 12)), 0);
    EXPECT_EQ(qAlpha(At(top, 15, 12)), 0);

    // Fit-whole into a smaller box draws the bitmap scaled, nothing else.
    QImage small = Canvas(10, 10);
    {
        QPainter p(&small);
        // The 9x9 bitmap shrinks to 6x6 at (1, 1), two pixels per block, so it covers pixels 1 to
        // 6 in both directions and leaves (8, 8) clear.
        DrawBitmapSlices(&p, NinePatch(), QRect(3, 3, 3, 3), ssAll, true, true, false, false, true,
                         QRectF(1, 1, 6, 6), 1);
    }
    EXPECT_EQ(At(small, 1, 1), kBlock[TL]);
    EXPECT_EQ(At(small, 6, 6), kBlock[BR]);
    EXPECT_EQ(qAlpha(At(small, 8, 8)), 0);
}

// A 9 pixel strip of three blocks is drawn 30 pixels long with different cuts, and each case
// probes one pixel near an expected seam.
TEST(GraphicsUtils, ThreeSliceAlongOneAxis)
{
    QImage src(9, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 2; ++y)
            src.setPixel(x, y, kBlock[x / 3]);
    struct Case { int cut, cut2; bool anchorEnd; int x; int block; };
    // With cuts 3 and 6 both ends keep 3 pixels. With 3 and 3 the first 3 pixels stay and the
    // other 6 stretch over 27, without an overlap: x = 2 is still block 0. With 6 and 6 anchored
    // at the end, the last 3 pixels stay at 27 to 29. A cut of -1 stretches the whole strip, ten
    // pixels per block, so the colour changes between x = 9 and x = 10.
    const Case cases[] = {
        // The stretched middle overlaps each end by one pixel so no seam shows.
        {3, 6, false, 1, 0}, {3, 6, false, 2, 1}, {3, 6, false, 27, 1}, {3, 6, false, 28, 2},
        {3, 3, false, 2, 0}, {3, 3, false, 3, 1}, {3, 3, false, 29, 2},
        {6, 6, true, 26, 1}, {6, 6, true, 27, 2}, // the end piece keeps its length
        {-1, 0, false, 9, 0}, {-1, 0, false, 10, 1},
    };
    for (const Case &c : cases) {
        QImage out = Canvas(30, 2);
        {
            QPainter p(&out);
            // The target height is 0, yet row 1 is probed below, so the call has to come up with a
            // height itself instead of drawing nothing.
            DrawBitmapEx(&p, src, QRectF(0, 0, 30, 0), c.cut, c.cut2, false, 1, c.anchorEnd);
        }
        EXPECT_EQ(At(out, c.x, 1), kBlock[c.block]) << c.cut << "/" << c.cut2 << " at " << c.x;
    }
    QImage column(2, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 2; ++x)
            column.setPixel(x, y, kBlock[y / 3]);
    QImage vert = Canvas(2, 30);
    {
        QPainter p(&vert);
        // The same cuts applied along y: rows 1, 15 and 28 fall in the first end, the stretched
        // middle and the last end.
        DrawBitmapEx(&p, column, QRectF(0, 0, 2, 30), 3, 6, true, 1);
    }
    EXPECT_EQ(At(vert, 0, 1), kBlock[0]);
    EXPECT_EQ(At(vert, 0, 15), kBlock[1]);
    EXPECT_EQ(At(vert, 0, 28), kBlock[2]);
}

// Tinting replaces the colour channels and leaves alpha alone, so the half-transparent pixel stays
// at 128 and the clear one stays clear.
TEST(GraphicsUtils, TintKeepsAlpha)
{
    QImage src = Canvas(2, 1);
    src.setPixel(0, 0, qRgba(255, 0, 0, 128));
    const QImage tinted = TintBitmap(src, 0xFF0000FF).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), 128);
    EXPECT_EQ(qBlue(tinted.pixel(0, 0)), 255);
    EXPECT_EQ(qRed(tinted.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(tinted.pixel(1, 0)), 0);
    // The contrast tint depends on how light the given colour is: white yields black pixels, the
    // dark grey 0x202020 yields white ones, and alpha 128 survives in both.
    EXPECT_EQ(ContrastTintBitmap(src, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32).pixel(0, 0), qRgba(0, 0, 0, 128));
    EXPECT_EQ(ContrastTintBitmap(src, 0xFF202020).convertToFormat(QImage::Format_ARGB32).pixel(0, 0), qRgba(255, 255, 255, 128));
    EXPECT_TRUE(TintBitmap(QImage(), 0xFF000000).isNull());
}

TEST(GraphicsUtils, BitmapReshaping)
{
    // 200x100 scales to 64x32 and is centred in the square, leaving (64 - 32) / 2 = 16 clear rows
    // above and below. The red band is therefore rows 16 to 47.
    QImage wide = Canvas(200, 100, Qt::red);
    MakeSquareThumbnail(wide, 64);
    ASSERT_EQ(wide.size(), QSize(64, 64));
    EXPECT_EQ(qAlpha(wide.pixel(32, 15)), 0);
    EXPECT_EQ(wide.pixel(32, 16), qRgb(255, 0, 0));
    EXPECT_EQ(wide.pixel(32, 47), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(wide.pixel(32, 48)), 0);

    // The 10x10 image keeps its size and is centred at ((30 - 10) / 2, (20 - 10) / 2) = (10, 5),
    // so it covers x 10 to 19 and y 5 to 14.
    const QImage resized = ResizeBitmap(Canvas(10, 10, Qt::blue), QSize(30, 20)); // never enlarged
    ASSERT_EQ(resized.size(), QSize(30, 20));
    EXPECT_EQ(qAlpha(resized.pixel(9, 9)), 0);
    EXPECT_EQ(resized.pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(resized.pixel(19, 14), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(resized.pixel(20, 15)), 0);
    EXPECT_TRUE(ResizeBitmap(QImage(), QSize(5, 5)).isNull());

    QImage fit = Canvas(100, 40);
    // With the flag the proportions hold: 100x40 is halved to 50x20.
    FitBitmap(fit, QSize(50, 50), true);
    EXPECT_EQ(fit.size(), QSize(50, 20));
    // Without it each side is limited separately: 50 drops to 30, while 20 already fits and stays.
    FitBitmap(fit, QSize(30, 30), false);
    EXPECT_EQ(fit.size(), QSize(30, 20));

    QImage rot = Canvas(20, 10, Qt::green);
    RotateBitmap(rot, 90);
    EXPECT_EQ(rot.size(), QSize(10, 20));

    QImage flip = NinePatch();
    // The flips accumulate on one image. Mode 1 mirrors left to right and brings TR to the origin,
    // mode 2 then mirrors top to bottom and brings BR there, and mode 0 changes nothing.
    FlipBitmap(flip, 1);
    EXPECT_EQ(flip.pixel(0, 0), kBlock[TR]);
    FlipBitmap(flip, 2);
    EXPECT_EQ(flip.pixel(0, 0), kBlock[BR]);
    FlipBitmap(flip, 0);
    EXPECT_EQ(flip.pixel(0, 0), kBlock[BR]);

    const QImage crop = CropBitmap(NinePatch(), QRectF(3, 3, 3, 3));
    EXPECT_EQ(crop.size(), QSize(3, 3));
    EXPECT_EQ(crop.pixel(1, 1), kBlock[C]);
}

TEST(GraphicsUtils, LoadersReportBadInput)
{
    QTemporaryDir tmp;
    // The 2x2 size marks the image as untouched: it must survive both failed loads below.
    QImage img = Canvas(2, 2, Qt::red);
    try {
        // A null target throws before anything is loaded. The try block is used because the
        // message is checked too, and FAIL() ends the test if no exception arrives.
        LoadBitmapFromFile(nullptr, tmp.path() + QStringLiteral("/x.png"));
        FAIL();
    } catch (const EBrimError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UnKnown Error."));
    }
    // A path with no file is ignored silently, whereas a file that exists but can't be decoded
    // throws EInOutError. Neither changes the image.
    LoadBitmapFromFile(&img, tmp.path() + QStringLiteral("/missing.png"));
    EXPECT_EQ(img.size(), QSize(2, 2));
    const QString bad = tmp.path() + QStringLiteral("/bad.png");
    ASSERT_TRUE(brim::test::WriteFile(bad, "not an image"));
    EXPECT_THROW(LoadBitmapFromFile(&img, bad), EInOutError);
    EXPECT_EQ(img.size(), QSize(2, 2));
    const QString good = tmp.path() + QStringLiteral("/good.png");
    ASSERT_TRUE(NinePatch().save(good));
    LoadBitmapFromFile(&img, good);
    EXPECT_EQ(img.pixel(8, 8), kBlock[BR]);

    // The plain loader throws for an unknown resource name; the Try variant swallows that, even
    // with a null target.
    EXPECT_ANY_THROW(LoadBitmapFromRes(&img, QStringLiteral("NO_SUCH_RESOURCE")));
    EXPECT_NO_THROW(TryLoadBitmapFromRes(&img, QStringLiteral("NO_SUCH_RESOURCE")));
    EXPECT_NO_THROW(TryLoadBitmapFromRes(nullptr, QStringLiteral("NO_SUCH_RESOURCE")));
}

TEST(GraphicsUtils, Snapshots)
{
    Box left(10, 10, Qt::red), right(10, 10, Qt::blue);
    right.setPos(20, 5);
    // The snapshot covers the union of both items: x from 0 to 30 and y from 0 to 15. The gap
    // between them, such as (15, 5), stays transparent.
    const QImage snap = SnapControls({&left, &right});
    ASSERT_EQ(snap.size(), QSize(30, 15));
    EXPECT_EQ(snap.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(snap.pixel(25, 10), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(snap.pixel(15, 5)), 0);
    EXPECT_TRUE(SnapControls({}).isNull());

    Box root(40, 20, Qt::red);
    auto *child = new Box(20, 20, Qt::blue, &root);
    child->setPos(20, 0);
    // At a scale, on the background colour.
    const QImage part = SnapRootGroupRect(&root, QRectF(10, 0, 20, 20), QSizeF(), 2, 0xFFFFFFFF);
    ASSERT_EQ(part.size(), QSize(40, 40));
    EXPECT_EQ(part.pixel(5, 20), qRgb(255, 0, 0));
    EXPECT_EQ(part.pixel(35, 20), qRgb(0, 0, 255));
    // Fitted into a target size, centred on transparency.
    const QImage thumb = SnapRootGroupRect(&root, QRectF(0, 0, 40, 20), QSizeF(20, 20), 1, 0);
    ASSERT_EQ(thumb.size(), QSize(20, 20));
    EXPECT_EQ(qAlpha(thumb.pixel(5, 2)), 0);
    EXPECT_EQ(thumb.pixel(5, 10), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(15, 10), qRgb(0, 0, 255));
    EXPECT_TRUE(SnapRootGroupRect(&root, QRectF(), QSizeF(), 1, 0).isNull());
}

TEST(GraphicsUtils, RoundRectsAndPixelLines)
{
    QImage img = Canvas(20, 20);
    {
        QPainter p(&img);
        // The fill has to come first, because the two lines are painted over it and checked
        // against its red.
        FillRoundRect(&p, QRectF(0, 0, 20, 20), 6, 0xFFFF0000, 1, true, 0xFF0000FF);
        // Vertical without the flag, horizontal with it: each covers one pixel line.
        DrawPixelLine(&p, QPointF(9.6, 3), QPointF(9.6, 17), 0xFF00FF00, 1, false);
        DrawPixelLine(&p, QPointF(3, 15), QPointF(8, 15), 0xFF000000, 1, true);
    }
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);       // rounded corner
    EXPECT_EQ(img.pixel(10, 0), qRgb(0, 0, 255)); // border on the deflated rectangle
    EXPECT_EQ(img.pixel(5, 10), qRgb(255, 0, 0));
    // x = 9.6 must land entirely in column 10. Red in columns 9 and 11 shows that the line isn't
    // smeared over its neighbours.
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(9, 10), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(11, 10), qRgb(255, 0, 0));
    // With the flag, the line at y = 15 covers row 14 and leaves row 15 red.
    EXPECT_EQ(img.pixel(5, 14), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(5, 15), qRgb(255, 0, 0));
}

TEST(GraphicsUtils, TextMeasuring)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    // Expected widths come from the metrics of the same font, so they don't rely on fixed glyph
    // sizes. The pixel size is set explicitly because the padding check further down depends on
    // it.
    const QFontMetricsF fm(font);
    // Text made only of blanks measures as nothing, not as one empty line, while a maximum width
    // of 0 is rejected with an exception.
    EXPECT_EQ(MeasureTextSize(font, QStringLiteral(" \t\r\n "), 100), QSize(0, 0));
    EXPECT_THROW(MeasureTextSize(font, QStringLiteral("x"), 0), EBrimError);

    const QSize one = MeasureTextSize(font, QStringLiteral("Hello"), 500);
    const int helloWidth = int(std::ceil(fm.horizontalAdvance(QStringLiteral("Hello"))));
    EXPECT_NEAR(one.width(), helloWidth, 1);
    const QSize two = MeasureTextSize(font, QStringLiteral("Hello\nWorld"), 500);
    const QSize gap = MeasureTextSize(font, QStringLiteral("Hello\n\nWorld"), 500);
    const QSize jp = MeasureTextSize(font, QStringLiteral("jp"), 500);
    // An empty line in the middle takes up a full line: three lines are as tall as two plus a
    // single one, give or take a pixel of rounding.
    EXPECT_NEAR(gap.height(), two.height() + jp.height(), 1);
    // Narrow boxes wrap at words: taller, never wider than the box.
    const QSize wrapped = MeasureTextSize(font, QStringLiteral("one two three four five six"), 60);
    EXPECT_GT(wrapped.height(), one.height() * 2);
    // The bound is 55, five less than the width passed in, so wrapped text has to leave some room
    // inside the box.
    EXPECT_LE(wrapped.width(), 55);

    // An empty string gets no padding either: the result is 0, not 5.
    EXPECT_EQ(TextWidthPadded(font, QString()), 0);
    EXPECT_EQ(TextWidthPadded(font, QStringLiteral("Hello")), helloWidth + 5); // ceil(14 / 3)
}

TEST(GraphicsUtils, TextLayoutAlignsAndTrims)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    const auto draw = [&](Qt::Alignment h, TTextTrimming trim, const QString &text, qreal width) {
        // White background, since DarkColumns would count transparent pixels as dark. The image is
        // wider than the text box, which starts at x = 10, so text running over the right edge
        // shows up.
        QImage img = Canvas(200, 40, Qt::white);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        DrawTextLayout(&p, text, QRectF(10, 0, width, 20), h, Qt::AlignVCenter, trim, false, false, 1);
        return img;
    };
    int first = 0, last = 0;
    EXPECT_GT(DarkColumns(draw(Qt::AlignLeft, TTextTrimming::None, QStringLiteral("Hi"), 180), &first, &last), 3);
    EXPECT_GE(first, 10);
    EXPECT_LT(first, 15);
    EXPECT_GT(DarkColumns(draw(Qt::AlignRight, TTextTrimming::None, QStringLiteral("Hi"), 180), &first, &last), 3);
    EXPECT_GT(first, 150);
    EXPECT_LE(last, 190);
    const QString longText = QStringLiteral("a rather long sentence that cannot fit");
    // The box ends at 10 + 80 = 90, so a last dark column above 90 means overflow. Only the column
    // positions matter here, not the count.
    DarkColumns(draw(Qt::AlignLeft, TTextTrimming::None, longText, 80), &first, &last);
    EXPECT_GT(last, 90); // overflows without trimming
    EXPECT_GT(DarkColumns(draw(Qt::AlignLeft, TTextTrimming::Character, longText, 80), &first, &last), 40);
    EXPECT_LE(last, 90);
    EXPECT_GT(last, 70); // trimmed to the box, not emptied
    // Trimming at a word can drop more text than trimming at a character, hence the lower minimum
    // of 20 columns.
    EXPECT_GT(DarkColumns(draw(Qt::AlignLeft, TTextTrimming::Word, longText, 80), &first, &last), 20);
    EXPECT_LE(last, 90);
}

TEST(GraphicsUtils, Colours)
{
    // Six digits drop the alpha channel and eight keep it, with leading zeros preserved as in 0A.
    // A digit count of 7 throws.
    EXPECT_EQ(ColorToHex(0xFF112233, 6, true), QStringLiteral("#112233"));
    EXPECT_EQ(ColorToHex(0xFF112233, 8, false), QStringLiteral("FF112233"));
    EXPECT_EQ(ColorToHex(0x0A0B0C0D, 8, true), QStringLiteral("#0A0B0C0D"));
    EXPECT_THROW(ColorToHex(0xFF112233, 7, true), EBrimError);
    EXPECT_TRUE(IsLightColor(0xFFFFFFFF));
    EXPECT_FALSE(IsLightColor(qRgb(128, 128, 128)));
    // The amount is limited to the range 0 to 1: 7 acts like 1 and gives black, -1 acts like 0 and
    // changes nothing. Alpha 0x80 is kept throughout.
    EXPECT_EQ(AdjustBrightness(0x80123456, 1, true), 0x80FFFFFFu);
    EXPECT_EQ(AdjustBrightness(0x80123456, 7, false), 0x80000000u);
    EXPECT_EQ(AdjustBrightness(0xFF646464, -1, true), 0xFF646464u);
    EXPECT_EQ(AdjustBrightness(0xFF000000, 0.5, true), 0xFF808080u); // 127.5 rounds to even
    // SwapRB also clears alpha. ColorWithOpacity takes its colour in that swapped order and swaps
    // it back, adding the alpha: 0.5 * 255 = 127.5 becomes 0x80.
    EXPECT_EQ(SwapRB(0xFF112233), 0x00332211u);
    EXPECT_EQ(ColorWithOpacity(0x00332211, 0.5), 0x80112233u);

    // Returns the gradient's end points and hands out its first and last colours. Everything is
    // copied out because the gradient belongs to the local brush. The cast relies on
    // ApplyGradientAngle having set a linear gradient.
    const auto points = [](int angle, QRgb &c0, QRgb &c1) {
        QBrush b;
        ApplyGradientAngle(b, 0xFFFF0000, 0xFF0000FF, angle);
        const auto *g = static_cast<const QLinearGradient *>(b.gradient());
        c0 = g->stops().first().second.rgba();
        c1 = g->stops().last().second.rgba();
        return std::make_pair(g->start(), g->finalStop());
    };
    QRgb a0, a1, b0, b1;
    const auto p90 = points(90, a0, a1);
    // 270 degrees is expected to share the end x of 90 degrees with the two colours exchanged, so
    // the direction is turned by swapping stops.
    const auto p270 = points(270, b0, b1);
    EXPECT_NEAR(p90.second.x(), p270.second.x(), 1e-9);
    EXPECT_EQ(p90.second.y(), 1);
    EXPECT_EQ(a0, b1);
    EXPECT_EQ(a1, b0);
    EXPECT_EQ(points(0, a0, a1).second, QPointF(1, 0));
    EXPECT_EQ(points(135, a0, a1).first, QPointF(1, 0));

    QString initial;
    EXPECT_EQ(GetAvatarColor(QStringLiteral("alexander"), initial), 0xFFF4BE48u); // 9 letters: index 2
    EXPECT_EQ(initial, QStringLiteral("A"));
    EXPECT_EQ(GetAvatarColor(QStringLiteral("张小明"), initial), 0xFF47BDD8u); // index 1
    EXPECT_EQ(GetAvatarColor(QString(40, QLatin1Char('x')), initial), 0xFFFF7E59u); // capped at 5
    // A blank name gets the same colour as the capped one. The variable still holds a letter from
    // an earlier call, so the last check proves that it is cleared.
    EXPECT_EQ(GetAvatarColor(QStringLiteral("  "), initial), 0xFFFF7E59u);
    EXPECT_TRUE(initial.isEmpty());
}

TEST(GraphicsUtils, Geometry)
{
    // Halves round upwards, also below zero: -1.5 becomes -1 and 2.5 becomes 3.
    EXPECT_EQ(RoundPointF(QPointF(-1.5, 2.5)), QPointF(-1, 3));
    EXPECT_EQ(RoundPointF(QPointF(-1.6, 0.49)), QPointF(-2, 0));
    // The top-left corner goes to the rounded value plus a half: 1.3 to 1.5 and 2.7 to 3.5. The
    // corner at (10, 10) comes out unchanged.
    EXPECT_EQ(HalfPixelRect(QRectF(QPointF(1.3, 2.7), QPointF(10, 10))), QRectF(QPointF(1.5, 3.5), QPointF(10, 10)));
    // The axes differ: the x edges move inwards by 0.5 (1.2 to 1.7, 9.7 to 9.2), while the y edges
    // land on half pixels (1.4 to 1.5, 9.6 to 9.5).
    EXPECT_EQ(PixelAlignRect(QRectF(QPointF(1.2, 1.4), QPointF(9.7, 9.6))), QRectF(QPointF(1.7, 1.5), QPointF(9.2, 9.5)));
    // The edges are rounded, not the size: the right edge 11.1 becomes 11 and the left 0.6 becomes
    // 1, giving width 10, where rounding 10.5 itself would give 11.
    EXPECT_EQ(RoundRectF(QRectF(0.6, 0.4, 10.5, 9.5)), QRectF(1, 0, 10, 10));
    EXPECT_EQ(ScaleRect(QRectF(1, 2, 3, 4), 2), QRectF(2, 4, 6, 8));
    EXPECT_EQ(GrowRect(QRectF(1, 2, 3, 4), 1, 2), QRectF(1, 2, 4, 6));

    QPainterPath path;
    path.addRect(10, 20, 4, 2);
    // The path is moved to the origin before it turns: 4x2 at (0, 0) rotates to x from -2 to 0 and
    // y from 0 to 4. The old position (10, 20) is lost.
    RotatePath(path, 90);
    const QRectF b = path.boundingRect();
    EXPECT_NEAR(b.width(), 2, 1e-9);
    EXPECT_NEAR(b.height(), 4, 1e-9);
    EXPECT_NEAR(b.left(), -2, 1e-9);
    EXPECT_NEAR(b.top(), 0, 1e-9);

    Box parent(30, 8, Qt::red);
    parent.setPos(100, 50);
    auto *a = new Box(10, 12, Qt::red, &parent);
    a->setPos(0, 3);
    EXPECT_EQ(GetAbsoluteRect(a), QRectF(100, 53, 10, 12));
    // The child's absolute origin is (100, 50 + 3), so 105 - 100 = 5 and 60 - 53 = 7.
    EXPECT_EQ(AbsoluteToLocalRect(a, QRectF(105, 60, 4, 4)), QRectF(5, 7, 4, 4));
    EXPECT_EQ(LocalToAbsoluteRect(a, QRectF(5, 7, 4, 4)), QRectF(105, 60, 4, 4));
    // Half of the shorter side: 10 / 2.
    EXPECT_EQ(MaxCornerRadius(a), 5);
    EXPECT_EQ(ControlToScreen(a, QPointF(1, 1)), QPointF(101, 54)); // no view: scene point
    EXPECT_EQ(ScreenToControl(a, QPointF(101, 54)), QPointF(1, 1));

    QGraphicsWidget panel;
    SetControlBounds(&panel, QRectF(5, 6, 50, 10));
    EXPECT_EQ(GetControlBounds(&panel), QRectF(5, 6, 50, 10));
    FitHeightToChildren(&panel); // no children: unchanged
    EXPECT_EQ(panel.size().height(), 10);
    auto *shown = new QGraphicsWidget(&panel);
    SetControlBounds(shown, QRectF(0, 20, 10, 15));
    auto *hidden = new QGraphicsWidget(&panel);
    // If the hidden child counted, the height would be 80 + 15 = 95. The visible one alone gives
    // 20 + 15 = 35.
    SetControlBounds(hidden, QRectF(0, 80, 10, 15));
    hidden->hide();
    FitHeightToChildren(&panel);
    EXPECT_EQ(panel.size().height(), 35);
    shown->hide();
    // Having children that are all hidden differs from having none: the height collapses to 0
    // instead of staying as it is.
    FitHeightToChildren(&panel);
    EXPECT_EQ(panel.size().height(), 0);
}

} // namespace
