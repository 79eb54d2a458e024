// The vector device frame: its per-type tables, scale factors, screen,
// features, side buttons, status bar and the size-for-content rule.
#include "WebTestSupport.h"

#include "components/web/UShellBox.h"

#include <QPainter>

namespace {

// Renders the box at scale 1 into an image of its own size, so pixel (x, y) is the point (x, y) of
// the box. Anything the box draws outside its size is cut off. The box must have its size set
// before the call.
QImage ShellBoxPicture(TShellBox &ABox)
{
    QGraphicsScene scene;
    scene.addItem(&ABox);
    QImage image(ABox.Size().toSize(), QImage::Format_ARGB32);
    // Magenta shows where the box left a pixel unpainted.
    image.fill(Qt::magenta);
    {
        // The inner block ends the painter before the image is returned.
        QPainter p(&image);
        scene.render(&p, QRectF(QPointF(0, 0), ABox.Size()), QRectF(QPointF(0, 0), ABox.Size()));
    }
    // A scene deletes the items it still holds. The callers keep their boxes on the stack, so the
    // box has to leave before the scene goes out of scope.
    scene.removeItem(&ABox);
    return image;
}

// The value 9 stands for a type outside the enum. It gets the phone's size and margins, but a
// corner radius of 0 instead of 40.
TEST(ShellBox, TablesPerTypeAndAnUnknownTypeFallsBackToThePhone)
{
    struct TCase
    {
        TShellType Type;
        QSizeF Size;
        QMarginsF Margins;
        float Radius;
    };
    const TCase cases[] = {
        {stAndroid, {344, 702}, {18, 63, 18, 90}, 40},
        {stIOS, {340, 702}, {20, 83, 20, 83}, 45},
        {stTablet, {521, 702}, {35, 58, 35, 68}, 25},
        {stIPad, {491, 702}, {32, 67, 32, 67}, 25},
        {static_cast<TShellType>(9), {344, 702}, {18, 63, 18, 90}, 0},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(GetDefaultShellSize(c.Type), c.Size) << c.Type;
        EXPECT_EQ(GetScreenMargins(c.Type), c.Margins) << c.Type;
        EXPECT_EQ(GetShellCornerRadius(c.Type), c.Radius) << c.Type;
    }
    // An unknown type lays out like the phone instead of dividing by zero.
    const TShellLayout unknown =
        TShellBox::ComputeLayout(344, 702, static_cast<TShellType>(9), SmVert, bmDifferent, sSimulation, true);
    EXPECT_EQ(unknown.F.S, 1);
    // The margins come off each side: 344 - 18 = 326 and 702 - 90 = 612.
    EXPECT_EQ(unknown.Screen, QRectF(QPointF(18, 63), QPointF(326, 612)));
}

// Screen is the whole area inside the margins. Content is what remains under the 20 high status
// bar, 63 + 20 = 83. After a paint the box reports the content area, not the full screen.
TEST(ShellBox, AndroidScreenBeforeAndAfterTheStatusBar)
{
    const TShellLayout l = TShellBox::ComputeLayout(344, 702, stAndroid, SmVert, bmDifferent, sSimulation, true);
    EXPECT_EQ(l.Screen, QRectF(QPointF(18, 63), QPointF(326, 612)));
    EXPECT_EQ(l.Content, QRectF(QPointF(18, 83), QPointF(326, 612)));
    EXPECT_EQ(l.StatusBar, QRectF(18, 63, 308, 20));

    TShellBox box;
    box.SetDirection(SmVert);
    box.SetSize(344, 702);
    EXPECT_EQ(box.ScreenRect(), QRectF()); // nothing computed before a paint
    const QImage image = ShellBoxPicture(box);
    EXPECT_EQ(box.ScreenRect(), QRectF(QPointF(18, 83), QPointF(326, 612)));
    // Computing the rectangle directly has to agree with the one the paint stored.
    EXPECT_EQ(box.ComputeScreenRect(), box.ScreenRect());
    EXPECT_EQ(image.pixel(170, 300), qRgb(255, 255, 255));    // screen
    EXPECT_EQ(image.pixel(19, 64), qRgb(0, 0, 0));            // status bar
    EXPECT_EQ(image.pixel(10, 300), webtest::Rgb(0xFFF8F9F9)); // body
    // The red channel tells the two apart: the magenta fill has 255, the body colour 0xF8, which
    // is 248.
    EXPECT_EQ(qRed(image.pixel(1, 1)), 255);                    // outside the round corner
}

TEST(ShellBox, CappedAndUncappedFactors)
{
    // Twice the reference size: margins, slot height, dots and the status
    // bar keep their reference size; the slot length, the key strip and the
    // lens offset keep growing.
    const TShellLayout big = TShellBox::ComputeLayout(688, 1404, stAndroid, SmVert, bmDifferent, sSimulation, true);
    // S and L are the raw ratios, 688 / 344 and 1404 / 702. S1 and L1 are the same ratios capped
    // at 1.
    EXPECT_EQ(big.F.S, 2);
    EXPECT_EQ(big.F.L, 2);
    EXPECT_EQ(big.F.S1, 1);
    EXPECT_EQ(big.F.L1, 1);
    EXPECT_EQ(big.Screen, QRectF(QPointF(18, 63), QPointF(688 - 18, 1404 - 90)));
    // The slot is 64 by 6 at reference size. Its length follows the raw factor to 128 while its
    // height stays 6.
    EXPECT_EQ(big.Slot.size(), QSizeF(128, 6));
    // Half of the 63 high top margin, which did not grow.
    EXPECT_EQ(big.Slot.bottom(), 31.5);
    EXPECT_EQ(big.Lens.size(), QSizeF(12, 12));
    // The offset of 146 doubles with the box, but the 3 added to it does not.
    EXPECT_EQ(big.Lens.center().x(), big.Slot.left() + 146 * 2 + 3);
    EXPECT_EQ(big.KeyStrip.width(), 450);
    EXPECT_EQ(big.KeyStrip.height(), 15);
    EXPECT_EQ(big.StatusBar.height(), 20);

    // Half the reference size: everything shrinks.
    const TShellLayout small = TShellBox::ComputeLayout(172, 351, stAndroid, SmVert, bmDifferent, sSimulation, true);
    EXPECT_EQ(small.F.S1, 0.5f);
    EXPECT_EQ(small.Slot.size(), QSizeF(32, 3));
    EXPECT_EQ(small.StatusBar.height(), 10);
    // The margins halve: 18 to 9, 90 to 45 and 63 to 31.5, which is rounded to 32. The far corner
    // is 172 - 9 = 163 and 351 - 45 = 306.
    EXPECT_EQ(small.Screen, QRectF(QPointF(9, 32), QPointF(163, 306)));
}

// At 344 by 1404 the raw ratios are 1 and 2. bmDifferent keeps both, bmEquality uses the greater
// for both, and bmFiexd ignores the size. bmEqualityMin uses the smaller for both but stops at
// 1.5, as the ratios 3 and 2 show; K stops at 1 there, yet reaches 2 under bmEquality.
TEST(ShellBox, StretchModesReconcileTheFactors)
{
    struct TCase
    {
        float W, H;
        TScreenBorderStretchMode Mode;
        float S, L, K;
    };
    const TCase cases[] = {
        {344, 1404, bmDifferent, 1, 2, 1},
        {344, 1404, bmEquality, 2, 2, 2},
        {344, 1404, bmFiexd, 1, 1, 1},
        {344 * 3, 702 * 3, bmEqualityMin, 1.5, 1.5, 1},
        {344 * 3, 702 * 2, bmEqualityMin, 1.5, 1.5, 1},
        {172, 1404, bmEqualityMin, 0.5, 0.5, 0.5},
    };
    for (const TCase &c : cases) {
        const TShellFactors f = TShellBox::ComputeFactors(c.W, c.H, stAndroid, SmVert, c.Mode);
        EXPECT_EQ(f.S, c.S) << c.W << "x" << c.H << " mode " << c.Mode;
        EXPECT_EQ(f.L, c.L) << c.W << "x" << c.H << " mode " << c.Mode;
        EXPECT_EQ(f.K, c.K) << c.W << "x" << c.H << " mode " << c.Mode;
    }
    // bmEquality scales the margins without a cap.
    const TShellLayout l = TShellBox::ComputeLayout(344, 1404, stAndroid, SmVert, bmEquality, sSimulation, false);
    // The factor 2 doubles the margins 18, 63, 18, 90 to 36, 126, 36, 180.
    EXPECT_EQ(l.Screen, QRectF(QPointF(36, 126), QPointF(344 - 36, 1404 - 180)));
    // Landscape swaps which side is which.
    const TShellFactors turned = TShellBox::ComputeFactors(1404, 344, stAndroid, SmHori, bmDifferent);
    // S now comes from the height, 344 / 344, and L from the width, 1404 / 702.
    EXPECT_EQ(turned.S, 1);
    EXPECT_EQ(turned.L, 2);
    const TShellLayout land = TShellBox::ComputeLayout(702, 344, stAndroid, SmHori, bmDifferent, sSimulation, false);
    // The portrait top margin of 63 moves to the left and the bottom margin of 90 to the right.
    // The slot turns with them, so its right edge takes the place of its bottom edge.
    EXPECT_EQ(land.Screen, QRectF(QPointF(63, 18), QPointF(702 - 90, 344 - 18)));
    EXPECT_EQ(land.Slot.size(), QSizeF(6, 64));
    EXPECT_EQ(land.Slot.right(), 31.5);
}

// Works the other way round from ComputeLayout: the content is given and the margins are added.
// For the first case 300 + 20 + 20 = 340 and 536 + 83 + 83 = 702. A status bar adds 20 to the
// height and moves the content down from 83 to 103.
TEST(ShellBox, CalculateSizeByContentSize)
{
    struct TCase
    {
        QSizeF Content;
        TShellType Type;
        TDirection Direction;
        bool StatusBar;
        TScreenBorderStretchMode Mode;
        QSizeF Size;
        QRectF Screen;
    };
    const TCase cases[] = {
        {{300, 536}, stIOS, SmVert, false, bmEqualityMin, {340, 702}, {20, 83, 300, 536}},
        {{300, 536}, stIOS, SmVert, true, bmEqualityMin, {340, 722}, {20, 103, 300, 536}},
        {{536, 300}, stIOS, SmHori, false, bmEqualityMin, {702, 340}, {83, 20, 536, 300}},
        // A content twice the screen: capped factors keep the margins.
        {{600, 1072}, stIOS, SmVert, false, bmDifferent, {640, 1238}, {20, 83, 600, 1072}},
        {{600, 1072}, stIOS, SmVert, false, bmEqualityMin, {680, 1404}, {40, 166, 600, 1072}},
        {{150, 268}, stIOS, SmVert, false, bmFiexd, {190, 434}, {20, 83, 150, 268}},
    };
    // For the doubled content bmEqualityMin also doubles the margins, giving 600 + 2 * 40 = 680
    // and 1072 + 2 * 166 = 1404. bmDifferent leaves them at 20 and 83, giving 640 by 1238.
    for (const TCase &c : cases) {
        // Filled by the call with the content's place inside the box, in the box's own
        // coordinates.
        QRectF screen;
        const QSizeF size = TShellBox::CalculateSizeByContentSize(c.Content, screen, c.Type, c.Direction, c.StatusBar,
                                                                  c.Mode);
        EXPECT_EQ(size, c.Size) << c.Content.width() << "x" << c.Content.height() << " mode " << c.Mode;
        EXPECT_EQ(screen, c.Screen) << c.Content.width() << "x" << c.Content.height() << " mode " << c.Mode;
    }
}

TEST(ShellBox, ButtonColourFollowsTheBody)
{
    TShellBox box;
    EXPECT_EQ(box.ButtonColor(), 0xFF5A5E5Fu);
    // Light bodies get the darker grey and dark bodies the lighter one, so the buttons stand out
    // from either.
    for (const auto &[body, button] : {std::pair{0xFFF8F9F9u, 0xFF808080u}, std::pair{0xFF333333u, 0xFF999999u},
                                       std::pair{0xFFFFFFFFu, 0xFF808080u}, std::pair{0xFF000000u, 0xFF999999u}}) {
        box.SetShellBackground(body);
        EXPECT_EQ(box.ButtonColor(), button) << std::hex << body;
    }
}

TEST(ShellBox, SideButtonsOnlyOnPhones)
{
    // At the iOS reference size the factors are 1, so the rectangles below are unscaled. The same
    // factors serve the other types.
    const TShellFactors f = TShellBox::ComputeFactors(340, 702, stIOS, SmVert, bmDifferent);
    const QList<QRectF> ios = TShellBox::SideButtonRects(340, 702, stIOS, SmVert, sSimulation, f);
    ASSERT_EQ(ios.size(), 4);
    // The first rectangle starts at the body's right edge. The other three end at its left edge,
    // hence x = -4 with a width of 4.
    EXPECT_EQ(ios.at(0), QRectF(340, 150, 4, 50));
    EXPECT_EQ(ios.at(1), QRectF(-4, 90, 4, 30));
    EXPECT_EQ(ios.at(2), QRectF(-4, 150, 4, 50));
    EXPECT_EQ(ios.at(3), QRectF(-4, 210, 4, 50));
    const QList<QRectF> android = TShellBox::SideButtonRects(344, 702, stAndroid, SmVert, sSimulation, f);
    ASSERT_EQ(android.size(), 2);
    EXPECT_EQ(android.at(0), QRectF(344, 100, 4, 100));
    EXPECT_EQ(android.at(1), QRectF(344, 230, 4, 50));
    EXPECT_TRUE(TShellBox::SideButtonRects(521, 702, stTablet, SmVert, sSimulation, f).isEmpty());
    EXPECT_TRUE(TShellBox::SideButtonRects(491, 702, stIPad, SmVert, sSimulation, f).isEmpty());

    // Drawn outside the body: the box repaints a margin around itself.
    TShellBox box;
    box.SetShellType(stTablet);
    box.SetDirection(SmVert);
    box.SetSize(521, 702);
    const QImage without = ShellBoxPicture(box);
    box.SetShowVolumnButtons(true);
    EXPECT_EQ(ShellBoxPicture(box), without);
    // The margin is 5 on every side, one more than the buttons are wide: 521 + 10 = 531 and 702 +
    // 10 = 712.
    EXPECT_EQ(box.boundingRect(), QRectF(-5, -5, 531, 712));
}

TEST(ShellBox, EveryTypeAndDirectionPaintsAndReportsTheContent)
{
    for (TShellType type : {stAndroid, stIOS, stTablet, stIPad})
        for (TDirection dir : {SmVert, SmHori})
            for (TShellStyle style : {sSimulation, sWireframe}) {
                TShellBox box;
                box.SetShellType(type);
                box.SetDirection(dir);
                box.SetShellStyle(style);
                box.SetShowVolumnButtons(true);
                QSizeF size = GetDefaultShellSize(type);
                // The default sizes are portrait, so landscape swaps width and height.
                if (dir == SmHori)
                    size.transpose();
                box.SetSize(size.width() / 2, size.height() / 2);
                int painted = 0;
                // The callback only counts and draws nothing, so the white found at the centre
                // comes from the box itself.
                box.OnContentPainting = [&](TShellBox *) { ++painted; };
                const QImage image = ShellBoxPicture(box);
                EXPECT_EQ(painted, 1);
                const QRectF screen = box.ScreenRect();
                EXPECT_GT(screen.width(), 0) << type << dir;
                EXPECT_EQ(image.pixel(screen.center().toPoint()), qRgb(255, 255, 255)) << type << dir;
            }
}

} // namespace
