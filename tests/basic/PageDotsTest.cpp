// Page dots: width from count, size and gap, the hit area of every dot, the
// highlight following the dot count, clicks in preview, page XML, and the
// older five-dot picture.
#include "BasicFixture.h"
#include "components/basic/UBrimComExtsPageControl.h"

#include <QGraphicsView>
#include <QTest>

namespace {

using basictest::TBasicPage;

TEST(PageDots, WidthFromCountSizeAndGap)
{
    TBasicPage page;
    auto *dots = page.Create<TBrimPageControl2>(QStringLiteral("PageControlEx"));
    ASSERT_TRUE(dots);
    // Width is count times size, plus the gaps between dots, plus one more gap as side margin
    // while dots are smaller than 40. StartLeft is half that margin: 15 for a gap of 30, and 0 for
    // dots of 40 and up.
    struct Row {
        float Count, Size, Gap;
        float Width, StartLeft;
        QRectF FirstArea;
    } rows[] = {
        // 5 x 10 + 4 x 30 + 30; each area 40 wide and as high as the dots row
        {5, 10, 30, 200, 15, {0, 0, 40, 40}},
        {5, 40, 30, 320, 0, {0, 0, 40, 40}},  // no side margin: areas are the dots
        {3, 50, 10, 170, 0, {0, 0, 50, 50}},
        {2, 10, 4, 28, 2, {0, 0, 14, 50}},    // narrow gaps widen the area to gap + size
        {1, 10, 30, 40, 15, {0, 0, 40, 50}},
    };
    // One control passes through all rows, so the order matters for the height. It grows to 50
    // with the dots of the third row and does not shrink again, which is why the last two rows
    // still expect areas 50 high.
    for (const Row &row : rows) {
        TRange n(row.Count, 1, 20, 1), s(row.Size, 5, 200, 1), g(row.Gap, 1, 200, 1);
        dots->SetDotSize(&s);
        dots->SetGap(&g);
        dots->SetColumnCount(&n);
        EXPECT_EQ(dots->Width(), row.Width) << row.Count << " " << row.Size;
        EXPECT_EQ(dots->StartLeft(), row.StartLeft);
        // Each dot has one link and one entry, and both lists must follow the count with equal
        // areas.
        EXPECT_EQ(dots->LinkList()->Count(), int(row.Count));
        EXPECT_EQ(dots->EntryList()->Count(), int(row.Count));
        EXPECT_EQ(dots->LinkList()->Items[0]->Area.Coords, row.FirstArea);
        EXPECT_EQ(dots->EntryList()->Items[0]->Area.Coords, row.FirstArea);
    }
    EXPECT_TRUE(page.Editor.Notified.contains(QStringLiteral("Width")));
    EXPECT_GT(page.Editor.SelectionUpdates, 0);
}

TEST(PageDots, FewerDotsMoveTheHighlightAndDropTheirLinks)
{
    TBasicPage page;
    auto *dots = page.Create<TBrimPageControl2>(QStringLiteral("PageControlEx"));
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->SelectedIndex(), 3);
    EXPECT_EQ(dots->Items(), (QStringList{"1", "2", "3", "4", "5"}));
    // Gives the fifth dot a target, which has to go when the count falls to three.
    dots->LinkList()->Items[4]->SetTargetPageID(QStringLiteral("P5"));
    TRange three(3, 1, 20, 1);
    dots->SetColumnCount(&three);
    // Index 3 no longer exists among three dots, so the highlight moves to the last one, index 2.
    EXPECT_EQ(dots->SelectedIndex(), 2);
    EXPECT_EQ(dots->LinkList()->Count(), 3);
    EXPECT_EQ(dots->EntryList()->Count(), 3);
    EXPECT_EQ(dots->LinkList()->Items[2]->Title, QStringLiteral("3"));
    EXPECT_EQ(dots->Items(), (QStringList{"1", "2", "3"}));
    // More dots than the range allows are not drawn.
    TRange many(5000000, 1, 20, 1);
    dots->SetColumnCount(&many);
    EXPECT_EQ(dots->ColumnCount()->Value(), 20);
    EXPECT_EQ(dots->LinkList()->Count(), 20);
}

TEST(PageDots, DotsAreCentredAndTheHighlightIsDrawn)
{
    TBasicPage page;
    auto *dots = page.Create<TBrimPageControl2>(QStringLiteral("PageControlEx"), QPointF(0, 0));
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->Size(), QSizeF(200, 40));
    // With a margin of 15 and steps of 10 + 30, dot 3 starts at 15 + 3 x 40 = 135. The top is (40
    // - 10) / 2 = 15.
    EXPECT_EQ(dots->DotRect(0), QRectF(15, 15, 10, 10));
    EXPECT_EQ(dots->DotRect(3), QRectF(135, 15, 10, 10));
    const QImage image = page.Render(QRectF(0, 0, 200, 40));
    // The points are the centre of the highlighted dot 3, the centre of dot 0, and the empty space
    // between dots 0 and 1.
    EXPECT_EQ(image.pixel(140, 20), QColor::fromRgba(0xFF41C7DB).rgb());
    EXPECT_EQ(image.pixel(20, 20), QColor::fromRgba(0xFF999999).rgb());
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 255));
}

TEST(PageDots, ClickingADotInPreviewHighlightsIt)
{
    TBasicPage page;
    auto *dots = page.Create<TBrimPageControl2>(QStringLiteral("PageControlEx"), QPointF(40, 30));
    ASSERT_TRUE(dots);
    QGraphicsView view(&page.Scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setSceneRect(0, 0, 800, 600);
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Turns a point inside the control into one on the viewport, so the clicks stay right although
    // the control sits at (40, 30).
    const auto at = [&](const QPointF &ALocal) { return view.mapFromScene(dots->LocalToAbsolute(ALocal)); };

    // In the editor a click selects, it does not change the page.
    basictest::HoverTo(view.viewport(), at({20, 20}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at({20, 20}));
    EXPECT_EQ(dots->SelectedIndex(), 3);

    // Preview is switched on for the page, the root and the control itself; all three are needed
    // before the clicks below are tried.
    page.Preview = true;
    page.Root->SetIsPreview(true);
    dots->SetIsPreview(true);
    // Dot 1 spans 55..65; its area reaches 40 wide, from 40 to 80.
    for (const auto &[x, index] : {std::pair{42.0, 1}, std::pair{20.0, 0}, std::pair{178.0, 4}}) {
        basictest::HoverTo(view.viewport(), at({x, 35}));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at({x, 35}));
        EXPECT_EQ(dots->SelectedIndex(), index) << x;
    }
    const QImage image = page.Render(QRectF(40, 30, 200, 40));
    // The last click chose dot 4, whose centre is 15 + 4 x 40 + 5 = 180; dot 3 at 140 is back to
    // the plain colour.
    EXPECT_EQ(image.pixel(180, 20), QColor::fromRgba(0xFF41C7DB).rgb());
    EXPECT_EQ(image.pixel(140, 20), QColor::fromRgba(0xFF999999).rgb());
    dots->SetIsPreview(false);
    page.Root->SetIsPreview(false);
}

TEST(PageDots, PageXml)
{
    TBasicPage page;
    page.Create(QStringLiteral("PageControlEx"));
    const QString fresh = page.SaveText();
    // A control left at its defaults writes none of these elements, and the first row below shows
    // that reading without them gives the defaults back.
    for (const char *name : {"<gap>", "<size>", "<columnCount>", "<selectedIndex>", "<shapeType>", "<selectedColor>"}) {
        EXPECT_FALSE(fresh.contains(QLatin1String(name))) << name;
    }

    // Child elements put into the page and the values expected after reading. An unknown shape
    // name falls back to round. Out-of-range numbers go to the nearest limit: size -20 becomes 5,
    // gap 99999 becomes 200, and index -900 becomes -1, meaning no dot is highlighted.
    struct Row {
        const char *Children;
        float Count, Size, Gap;
        int Selected;
        TBrimPageControlShape Shape;
        TAlphaColor SelectedColor;
    } rows[] = {
        {"", 5, 10, 30, 3, stRound, 0xFF41C7DB},
        {"<columnCount>8</columnCount><size>12</size><gap>6</gap><selectedIndex>7</selectedIndex>"
         "<shapeType>stSquare</shapeType><selectedColor>4278255360</selectedColor>",
         8, 12, 6, 7, stSquare, 0xFF00FF00},
        {"<shapeType>stTriangle</shapeType>", 5, 10, 30, 3, stRound, 0xFF41C7DB},
        // Mended: counts and sizes outside what can be drawn.
        {"<columnCount>5000000</columnCount><size>-20</size><gap>99999</gap><selectedIndex>-900</selectedIndex>",
         20, 5, 200, -1, stRound, 0xFF41C7DB},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Children);
        TBasicPage read;
        read.LoadText(basictest::ControlsXml(QStringLiteral("PageControlEx"), QString::fromLatin1(row.Children)));
        auto *dots = dynamic_cast<TBrimPageControl2 *>(read.Root->Items().value(0));
        ASSERT_TRUE(dots);
        EXPECT_EQ(dots->ColumnCount()->Value(), row.Count);
        EXPECT_EQ(dots->DotSize()->Value(), row.Size);
        EXPECT_EQ(dots->Gap()->Value(), row.Gap);
        EXPECT_EQ(dots->SelectedIndex(), row.Selected);
        EXPECT_EQ(dots->PageContrlShape(), row.Shape);
        EXPECT_EQ(dots->SelectedColor(), row.SelectedColor);
        EXPECT_EQ(dots->LinkList()->Count(), int(row.Count));
        // The second row gives 8 x 12 + 7 x 6 + 6 = 144, with the last 6 as side margin because
        // the dots are smaller than 40.
        const float expectedWidth =
            row.Count * row.Size + (row.Count - 1) * row.Gap + (row.Size < 40 ? row.Gap : 0);
        EXPECT_EQ(dots->Width(), expectedWidth);
    }
}

TEST(PageDots, OlderFiveDotPicture)
{
    TBasicPage page;
    auto *old = page.Create(QStringLiteral("PageControl"), QPointF(0, 0));
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->SizeModes().IsEmpty());
    const QImage image = page.Render(QRectF(0, 0, 80, 12));
    EXPECT_EQ(image.pixel(57, 6), QColor::fromRgba(0xFF41C7D6).rgb());
    EXPECT_EQ(image.pixel(6, 6), qRgb(0xDD, 0xDD, 0xDD));
    EXPECT_EQ(image.pixel(14, 6), qRgb(255, 255, 255));
    // Saving, loading into a new page and saving again must give the same text, so nothing is lost
    // or added on the way.
    EXPECT_EQ(page.SaveText(), [&] {
        TBasicPage again;
        again.LoadText(page.SaveText());
        return again.SaveText();
    }());
}

} // namespace
