// The horizontal item bars: how their text splits, their sizes, clipping,
// link areas and what they read from a page file.
#include "WebTestSupport.h"

#include "components/web/UBrimComExtsExtend.h"
#include "libs/vxlib/UGraphicsUtils.h"

using namespace webtest;

namespace {

// Builds pages holding one or two item bars, changes their text or settings and compares sizes,
// item rectangles and link areas with widths computed from the bars' own text measurement. That
// keeps the expected numbers independent of the installed fonts. Where link areas or colours
// matter, the page is drawn before they are read. The last test sends clicks through a page view
// in preview mode and checks the selected index.
qreal BarTextW(TBrimTextComponent *ACom, const QString &AText)
{
    return ACom->MeasureText(AText).width();
}

TEST(WebBars, TextSplitsAtCommasKeepingBlanks)
{
    // A full-width comma splits only when the text has no plain comma, as the third case shows.
    // Quotes protect a comma, and a trailing comma adds an empty item.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("File, Edit"), {"File", " Edit"}},
        {QStringLiteral("Home，Pricing，Docs"), {"Home", "Pricing", "Docs"}},
        {QStringLiteral("A，B,C"), {"A，B", "C"}},
        {QStringLiteral("Only one"), {"Only one"}},
        {QStringLiteral("\"a,b\",c"), {"a,b", "c"}},
        {QStringLiteral("a,"), {"a", ""}},
    };
    TBasicPage page;
    auto *bar = page.Create<TBrimMenuBar>(QStringLiteral("MenuBar"));
    ASSERT_TRUE(bar);
    for (const auto &[text, items] : cases) {
        bar->SetText(text);
        EXPECT_EQ(bar->Items(), items) << text.toStdString();
        // Links and entries have to follow the item count on every change of text, also when it
        // shrinks from one case to the next.
        EXPECT_EQ(LinkCount(bar), items.size()) << text.toStdString();
        EXPECT_EQ(EntryCount(bar), items.size()) << text.toStdString();
    }
    // An empty text brings back the default items instead of leaving the bar empty.
    bar->SetText(QString());
    EXPECT_EQ(bar->Items(), (QStringList{"File", " Edit", " View", " Help"}));
}

TEST(WebBars, LinkBarSizesItselfToItsItems)
{
    TBasicPage page;
    auto *bar = page.Create<TBrimLinkBar>(QStringLiteral("LinkBar"), QPointF(0, 0));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Items(), (QStringList{"Home", "Download", " Contact us"}));
    // No resize directions: the width follows from the items, so the user cannot drag it.
    EXPECT_EQ(bar->SizeModes(), TDirections());
    EXPECT_EQ(bar->GetColor(), 0xFF666666u);
    EXPECT_EQ(bar->Gap()->Min(), 10);
    qreal w = 0;
    for (const QString &item : bar->Items())
        w += std::trunc(BarTextW(bar, item));
    // Three items have two gaps between them, each 12 by default. Each text width is truncated
    // before summing, so truncating only the total could give another result.
    EXPECT_EQ(bar->Width(), static_cast<float>(w + 2 * 12));
    EXPECT_EQ(bar->Height(), static_cast<float>(std::ceil(bar->MeasureText(QStringLiteral("Home")).height())));
    Shot(page, QRectF(0, 0, 400, 40));
    const qreal home = std::trunc(BarTextW(bar, QStringLiteral("Home")));
    EXPECT_EQ(LinkArea(bar, 0), QRectF(0, 0, home, bar->Height()));
    // The gap belongs to no link: the second area starts 12 pixels after the first one ends.
    EXPECT_EQ(LinkArea(bar, 1).left(), home + 12);

    // Value 20 within 10 to 40, in steps of 4. The bar must grow at once from 2 * 12 to 2 * 20
    // pixels of gaps.
    TRange gap(20, 10, 40, 4);
    bar->SetGap(&gap);
    EXPECT_EQ(bar->Width(), static_cast<float>(w + 2 * 20));

    // A file's gap is kept even below the reading range's minimum.
    TBasicPage other;
    other.LoadText(ControlsXml(QStringLiteral("LinkBar"), QStringLiteral("<gap>11</gap>")));
    // Gives null for an empty page too, so a failed load stops at the assertion below.
    auto *read = dynamic_cast<TBrimLinkBar *>(other.Root->Items().value(0));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Gap()->Value(), 11);
    // A bar read from a file has a minimum of 12, where a newly created one has 10.
    EXPECT_EQ(read->Gap()->Min(), 12);
    EXPECT_EQ(read->Gap()->Max(), 40);
    EXPECT_EQ(read->Gap()->Frequency(), 4);
}

TEST(WebBars, MenuBarClipsItsItemsAtItsWidth)
{
    TBasicPage page;
    auto *bar = page.Create<TBrimMenuBar>(QStringLiteral("MenuBar"), QPointF(0, 0));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Size(), QSizeF(255, 48));
    bar->SetText(QStringLiteral("File,Edit,View,Help"));
    // Expected item widths: the text rounded up plus 30 pixels of padding.
    QList<qreal> widths;
    for (const QString &item : bar->Items())
        widths << std::ceil(BarTextW(bar, item)) + 30;
    // Wide enough for the first item and part of the second only.
    const qreal W = widths.at(0) + 20;
    bar->SetSize(static_cast<float>(W), 30);
    Shot(page, QRectF(0, 0, 300, 40));
    EXPECT_EQ(LinkArea(bar, 0), QRectF(0, 0, widths.at(0), 30));
    // The second item gets only the 20 pixels that are left, so its link is cut at the bar's right
    // edge. Items that start beyond the edge have no link at all.
    EXPECT_EQ(LinkArea(bar, 1), QRectF(QPointF(widths.at(0), 0), QPointF(W, 30)));
    EXPECT_TRUE(LinkArea(bar, 2).isEmpty());
    EXPECT_TRUE(LinkArea(bar, 3).isEmpty());
    // Only 15 pixels left: the second item is not drawn either.
    bar->SetSize(static_cast<float>(widths.at(0) + 15), 30);
    Shot(page, QRectF(0, 0, 300, 40));
    EXPECT_TRUE(LinkArea(bar, 1).isEmpty());

    // Auto size: padded widths, and the user cannot resize it.
    bar->SetIsAutoSize(true);
    EXPECT_EQ(bar->SizeModes(), TDirections());
    qreal auto_w = 0;
    for (const QString &item : bar->Items())
        auto_w += TextWidthPadded(bar->CanvasFont(), item) + 30;
    // Auto size uses a different, wider text measure than the drawing widths above, which is why
    // the total must exceed their sum.
    EXPECT_EQ(bar->Width(), static_cast<float>(auto_w));
    EXPECT_GT(bar->Width(), static_cast<float>(widths.at(0) + widths.at(1) + widths.at(2) + widths.at(3)));
    EXPECT_EQ(bar->Height(), static_cast<float>(std::trunc(bar->MeasureText(QStringLiteral("^p")).height()) + 15));
    bar->SetIsAutoSize(false);
    // Switching auto size off gives both resize directions back.
    EXPECT_EQ(bar->SizeModes(), (TDirections{SmHori, SmVert}));
}

TEST(WebBars, ButtonBarSplitsItsWidth)
{
    TBasicPage page;
    auto *bar = page.Create<TBrimButtonBar>(QStringLiteral("ButtonBar"), QPointF(0, 0));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Size(), QSizeF(340, 28));
    EXPECT_EQ(bar->GetColor(), 0x00FFFFFFu);
    EXPECT_EQ(bar->Items().size(), 3);
    // The outline insets the items by half a pixel on each side, so (340 - 1) / 3 = 113 pixels per
    // item, starting at 0.5, 113.5 and 226.5.
    EXPECT_EQ(bar->ItemRect(0), QRectF(0.5, 0.5, 113, 27));
    EXPECT_EQ(bar->ItemRect(1), QRectF(113.5, 0.5, 113, 27));
    EXPECT_EQ(bar->ItemRect(2), QRectF(QPointF(226.5, 0.5), QPointF(339.5, 27.5)));
    TRange thick(4, 1, 16, 1);
    bar->SetThickness(&thick);
    bar->SetText(QStringLiteral("Only"));
    // A thickness of 4 insets by half of it: 340 - 4 = 336 wide and 28 - 4 = 24 high. Without a
    // border the item fills the whole bar.
    EXPECT_EQ(bar->ItemRect(0), QRectF(2, 2, 336, 24));
    bar->SetBorderVisible(false);
    EXPECT_EQ(bar->ItemRect(0), QRectF(0, 0, 340, 28));
    bar->SetSelectedIndex(0);
    const QImage image = Shot(page, QRectF(0, 0, 340, 28));
    // Near the corner, away from the centre of the bar, so the fill is sampled and not the
    // caption.
    EXPECT_EQ(image.pixel(5, 5), Rgb(bar->SelectedColor()));
    EXPECT_EQ(LinkArea(bar, 0), bar->ItemRect(0));

    // The same bar starts out larger on a mobile page.
    TBasicPage mobile(MtMobile);
    auto *wide = mobile.Create<TBrimButtonBar>(QStringLiteral("ButtonBar"));
    EXPECT_EQ(wide->Size(), QSizeF(800, 48));
}

TEST(WebBars, BreadcrumbsNeverLowerThanTheChevron)
{
    TBasicPage page;
    auto *crumbs = page.Create<TBrimBreadCrumbs>(QStringLiteral("BreadCrumbs"), QPointF(0, 0));
    ASSERT_TRUE(crumbs);
    EXPECT_EQ(crumbs->Items(), (QStringList{"Home", "Software", "Download", "Brimlake"}));
    EXPECT_EQ(crumbs->TextColor(), 0xFF256BA9u);
    qreal w = 0;
    for (const QString &item : crumbs->Items())
        w += std::ceil(BarTextW(crumbs, item));
    // Four crumbs leave three gaps of 12. Text widths are rounded up here, unlike in the link bar,
    // which truncates them.
    EXPECT_EQ(crumbs->Width(), static_cast<float>(w + 3 * 12));
    crumbs->SetTextSize(2);
    // Text of size 2 is lower than the chevron, so the height stops at 10. At size 30 the text is
    // taller and decides the height.
    EXPECT_EQ(crumbs->Height(), 10);
    crumbs->SetTextSize(30);
    EXPECT_EQ(crumbs->Height(), static_cast<float>(std::ceil(crumbs->MeasureText(QStringLiteral("Home")).height())));
    // The last crumb is plain black, the others links in the text colour.
    crumbs->SetTextSize(14);
    const QImage image = Shot(page, QRectF(0, 0, crumbs->Width(), crumbs->Height()));
    // Smoothed glyph edges have mixed colours, so the whole image is searched for at least one
    // pixel of each exact colour.
    bool black = false, blue = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            black = black || image.pixel(x, y) == qRgb(0, 0, 0);
            blue = blue || image.pixel(x, y) == Rgb(0xFF256BA9);
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(blue);
}

TEST(WebBars, ClickingAnItemInPreviewSelectsIt)
{
    TBasicPage page;
    auto *bar = page.Create<TBrimButtonBar>(QStringLiteral("ButtonBar"), QPointF(20, 40));
    auto *links = page.Create<TBrimLinkBar>(QStringLiteral("LinkBar"), QPointF(20, 120));
    TPageView view(page);
    // Preview is switched on separately for the page, its root and each bar.
    page.Preview = true;
    page.Root->SetIsPreview(true);
    bar->SetIsPreview(true);
    links->SetIsPreview(true);
    // The point is relative to the bar: x = 300 falls in the third item, which spans 226.5 to
    // 339.5.
    view.Click(bar, QPointF(300, 14));
    EXPECT_EQ(bar->SelectedIndex(), 2);
    view.Click(links, LinkArea(links, 1).center());
    EXPECT_EQ(links->SelectedIndex(), 1);
    bar->SetIsPreview(false);
    links->SetIsPreview(false);
    page.Root->SetIsPreview(false);
}

} // namespace
