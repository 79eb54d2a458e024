// The list and the menu: rows, stripes, separators and link areas; the menu's
// line markup, its measured height and its glyphs; change events and clicks
// on items in the preview.
#include "WebTestSupport.h"

#include "components/web/UBrimComExtsExtend.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

using namespace webtest;

namespace {

// Pins the values of a newly created list, then the way its text turns into items. The sizes and
// colours here are what a fresh list shows in the editor, so a changed default fails at once.
TEST(WebList, NewListAndItsDefaults)
{
    TBasicPage page;
    auto *list = page.Create<TBrimList>(QStringLiteral("List"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Size(), QSizeF(168, 252));
    EXPECT_EQ(list->Items(), (QStringList{"Item1", "Item2", "Item3", "Item4"}));
    EXPECT_EQ(list->ItemHeight()->Value(), 25);
    EXPECT_EQ(list->ItemHeight()->Min(), 16);
    EXPECT_EQ(list->TextPadding(), 10);
    EXPECT_EQ(list->InterlaceColor(), 0xFFEEEEEEu);
    EXPECT_EQ(list->SeparatorColor(), 0xFF666666u);
    // Link areas and entries are kept one per item, so both counts have to follow each change of
    // the text.
    EXPECT_EQ(LinkCount(list), 4);
    EXPECT_EQ(EntryCount(list), 4);
    // An empty text brings the default back.
    list->SetText(QStringLiteral("A\r\nB"));
    EXPECT_EQ(list->Items(), (QStringList{"A", "B"}));
    EXPECT_EQ(LinkCount(list), 2);
    list->SetText(QString());
    EXPECT_EQ(list->Items().size(), 4);
    // Lines holding only white space count as empty too, including the ideographic space U+3000,
    // so the default items return.
    list->SetText(QStringLiteral(" \r\n\u3000"));
    EXPECT_EQ(list->Items().first(), QStringLiteral("Item1"));

    TBasicPage mobile(MtMobile);
    auto *tall = mobile.Create<TBrimList>(QStringLiteral("List"));
    // The default row height depends on the platform of the page: 48 on a mobile page against 25
    // on a desktop page.
    EXPECT_EQ(tall->ItemHeight()->Value(), 48);
}

TEST(WebList, RowsStripesAndLinkAreas)
{
    TBasicPage page;
    auto *list = page.Create<TBrimList>(QStringLiteral("List"), QPointF(0, 0));
    list->SetText(QStringLiteral("A\r\nB\r\nC"));
    list->SetSize(100, 252); // ten rows of 25 inside the border
    list->SetIsInterlace(true);
    list->SetSelectedIndex(1);
    const QImage image = Shot(page, QRectF(0, 0, 100, 252));
    // Samples near the right end, clear of the short item text, and in the middle of the row. Row
    // 2, for example, is read at y = 1 + 50 + 12 = 63.
    const auto rowColour = [&](int ARow) { return image.pixel(95, 1 + ARow * 25 + 12); };
    EXPECT_EQ(rowColour(0), qRgb(255, 255, 255));
    // Rows count from 0 and the odd ones are striped, so row 1 would be a stripe; the selection
    // colour wins over it.
    EXPECT_EQ(rowColour(1), Rgb(list->SelectedColor()));
    EXPECT_EQ(rowColour(2), qRgb(255, 255, 255));
    EXPECT_EQ(rowColour(3), Rgb(0xFFEEEEEE)); // stripes go on below the items
    EXPECT_EQ(rowColour(9), Rgb(0xFFEEEEEE));
    EXPECT_EQ(rowColour(8), qRgb(255, 255, 255));
    // The border takes one pixel on each side, so a row is 100 - 2 = 98 wide and row i starts at y
    // = 1 + 25 * i.
    EXPECT_EQ(LinkArea(list, 0), QRectF(1, 1, 98, 25));
    EXPECT_EQ(LinkArea(list, 2), QRectF(1, 51, 98, 25));
    EXPECT_EQ(LinkCount(list), 3);

    // A row starting below the component has an empty area.
    list->SetSize(100, 40);
    Shot(page, QRectF(0, 0, 100, 40));
    // Row 1 would run from 26 to 51 and is cut at the component's height of 40. Row 2 would start
    // at 51 and gets nothing.
    EXPECT_EQ(LinkArea(list, 1), QRectF(QPointF(1, 26), QPointF(99, 40)));
    EXPECT_TRUE(LinkArea(list, 2).isEmpty());

    // Separators between rows.
    list->SetSize(100, 252);
    // Stripes go off and the selection moves to row 0, so that row 1 is plain white and the sample
    // at (50, 30) can show that the line is confined to one pixel row.
    list->SetIsInterlace(false);
    list->SetSelectedIndex(0);
    list->SetShowSeparator(true);
    list->SetSeparatorColor(0xFF00FF00);
    const QImage lines = Shot(page, QRectF(0, 0, 100, 252));
    // The line closes the first row (its last pixel row).
    EXPECT_EQ(lines.pixel(50, 25), qRgb(0, 255, 0));
    // Row 0 covers y = 1 to 25 and row 1 covers 26 to 50, so the separators lie at 25 and 50,
    // inside the rows they close.
    EXPECT_EQ(lines.pixel(50, 50), qRgb(0, 255, 0));
    EXPECT_EQ(lines.pixel(50, 30), qRgb(255, 255, 255));
}

// Each of the three setters raises OnChange exactly once, which the counter follows step by step.
// The combo box part then checks which properties the panel greys out.
TEST(WebList, ChangeEventAndTheComboBoxSetters)
{
    TBasicPage page;
    auto *list = page.Create<TBrimList>(QStringLiteral("List"));
    int changes = 0;
    list->OnChange = [&](TBrimList *) { ++changes; };
    list->SetText(QStringLiteral("x\r\ny"));
    EXPECT_EQ(changes, 1);
    // The first number is the value and the second the minimum. The setter takes over the limits
    // as well as the value, as the check of Min() shows.
    TRange row(30, 20, 200, 1);
    list->SetItemHeight(&row);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list->ItemHeight()->Min(), 20);
    list->SetSelectedIndex(1);
    EXPECT_EQ(changes, 3);
    // With two items the highest index is 1, so 7 ends there.
    list->SetSelectedIndex(7); // kept inside the items
    EXPECT_EQ(list->SelectedIndex(), 1);

    // The drop-down of a combo box hides most of its rows in the panel.
    list->SetIsInComboBoxChild(true);
    EXPECT_TRUE(page.Editor.Enabled.isEmpty()); // only with IsChangePropInspector
    list->SetIsChangePropInspector(true);
    // The fallback of true makes a missing entry fail as well: the property has to have been
    // disabled explicitly.
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("TextSize"), true));
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("X"), true));
    // Emptying the record first means that the next expectation can be met only by what
    // SetPropInitiaToInspector reports.
    page.Editor.Enabled.clear();
    list->SetPropInitiaToInspector();
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("Y"), true));

    list->SetBorderVisible(false);
    EXPECT_FALSE(list->IsAutoDrawSkin());
    list->SetBorderVisible(true);
    EXPECT_TRUE(list->IsAutoDrawSkin());
}

TEST(WebList, ClickingARowInPreviewSelectsItAndTellsTheComboBox)
{
    TBasicPage page;
    auto *list = page.Create<TBrimList>(QStringLiteral("List"), QPointF(40, 30));
    int changes = 0;
    list->OnChange = [&](TBrimList *) { ++changes; };
    TPageView view(page);
    page.Preview = true;
    page.Root->SetIsPreview(true);
    list->SetIsPreview(true);
    // The point is relative to the list, not to the page. Row 2 covers y = 51 to 76, and 1 + 2 *
    // 25 + 10 = 61 falls inside it.
    view.Click(list, QPointF(50, 1 + 2 * 25 + 10));
    EXPECT_EQ(list->SelectedIndex(), 2);
    // Only a lower bound is checked, so the number of notifications per click is left open.
    EXPECT_GE(changes, 1);
    view.Click(list, QPointF(50, 10));
    EXPECT_EQ(list->SelectedIndex(), 0);
    list->SetIsPreview(false);
    page.Root->SetIsPreview(false);
}

TEST(WebMenu, LineMarkup)
{
    struct TCase
    {
        const char *Line;
        bool Separator;
        bool Disabled;
        TMenuLine::TMark Mark;
        bool SubMenu;
        const char *Label;
        const char *Shortcut;
    };
    // Blank lines, "=" and runs of dashes are separators. Otherwise a dash at both ends disables
    // the line and is taken off before the rest is read: "-x Print,Ctrl+P-" gives a disabled item
    // with a check mark, the label Print and the shortcut Ctrl+P. Spaces in front of the ">" stay
    // with the text before it.
    const TCase cases[] = {
        {"-", true, false, TMenuLine::mkNone, false, "", ""},
        {"---", true, false, TMenuLine::mkNone, false, "", ""},
        {"=", true, false, TMenuLine::mkNone, false, "", ""},
        {"   ", true, false, TMenuLine::mkNone, false, "", ""},
        {"-=-", false, true, TMenuLine::mkNone, false, "=", ""},
        {"-Disabled Item-", false, true, TMenuLine::mkNone, false, "Disabled Item", ""},
        {"-a-", false, true, TMenuLine::mkNone, false, "a", ""},
        {"x Toggle Item", false, false, TMenuLine::mkCheck, false, "Toggle Item", ""},
        {"X Toggle Item", false, false, TMenuLine::mkCheck, false, "Toggle Item", ""},
        {"o ", false, false, TMenuLine::mkRadio, false, " ", ""},
        {"O Radio", false, false, TMenuLine::mkRadio, false, "Radio", ""},
        {"Open,Ctrl+O", false, false, TMenuLine::mkNone, false, "Open", "Ctrl+O"},
        {"Open,Ctrl+O >", false, false, TMenuLine::mkNone, true, "Open", "Ctrl+O "},
        {"Save As >", false, false, TMenuLine::mkNone, true, "Save As ", ""},
        {",x", false, false, TMenuLine::mkNone, false, ",", "x"},
        {"-x Print,Ctrl+P-", false, true, TMenuLine::mkCheck, false, "Print", "Ctrl+P"},
    };
    for (const TCase &c : cases) {
        const TMenuLine l = TBrimMenu::ParseLine(QString::fromUtf8(c.Line));
        EXPECT_EQ(l.Separator, c.Separator) << c.Line;
        // The remaining columns of a separator's row in the table are only fillers and are not
        // compared.
        if (c.Separator)
            continue;
        EXPECT_EQ(l.Disabled, c.Disabled) << c.Line;
        EXPECT_EQ(l.Mark, c.Mark) << c.Line;
        EXPECT_EQ(l.SubMenu, c.SubMenu) << c.Line;
        EXPECT_EQ(l.Label, QString::fromUtf8(c.Label)) << c.Line;
        EXPECT_EQ(l.Shortcut, QString::fromUtf8(c.Shortcut)) << c.Line;
    }
}

TEST(WebMenu, HeightFollowsTheLinesAndSeparatorsTakeOnePixel)
{
    TBasicPage page;
    auto *menu = page.Create<TBrimMenu>(QStringLiteral("Menu"), QPointF(0, 0));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->Width(), 200);
    EXPECT_EQ(menu->SizeModes(), TDirections{SmHori});
    // The default text: eight items and two separators.
    EXPECT_EQ(menu->Items().size(), 10);
    // Eight items of 25 and two separators of one pixel make 202.
    EXPECT_EQ(menu->Height(), 8 * 25 + 2);
    menu->SetText(QStringLiteral("A\r\n-\r\n---\r\n=\r\n\r\nB"));
    // The lines are A, four separators (the empty line is one of them) and B, which makes 2 * 25 +
    // 4 = 54.
    EXPECT_EQ(menu->Height(), 2 * 25 + 4);

    // A row height of 0 becomes the text height plus 6 on the next measure.
    TRange zero(0, 16, 100, 1);
    menu->SetItemHeight(&zero);
    // The text height depends on the font in use, so the expected row is measured and not written
    // as a number. It is cut to whole pixels before the 6 is added.
    const float row = static_cast<float>(std::trunc(menu->MeasureText(QStringLiteral("^p")).height())) + 6;
    EXPECT_EQ(menu->ItemHeight()->Value(), row);
    EXPECT_EQ(menu->Height(), 2 * row + 4);
}

TEST(WebMenu, PaintsMarksGreyedItemsAndLinkAreas)
{
    TBasicPage page;
    auto *menu = page.Create<TBrimMenu>(QStringLiteral("Menu"), QPointF(0, 0));
    menu->SetText(QStringLiteral("x Checked\r\n-x Greyed-\r\n---\r\no Dot\r\nMore >"));
    menu->SetSelectedIndex(4);
    const QImage image = Shot(page, QRectF(0, 0, 200, menu->Height()));
    int dark = 0, grey = 0;
    // Looks at the mark column, x = 5 to 20, of the first row. Gray values below 160 count as
    // dark; in the greyed row below, pixels that are lighter than that but not white are counted.
    for (int y = 0; y < 25; ++y)
        for (int x = 5; x < 21; ++x)
            dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    for (int y = 25; y < 50; ++y)
        for (int x = 5; x < 21; ++x)
            grey += image.pixel(x, y) != qRgb(255, 255, 255) && qGray(image.pixel(x, y)) >= 160 ? 1 : 0;
    EXPECT_GT(dark, 10);  // the check mark
    EXPECT_GT(grey, 10);  // its grey copy
    EXPECT_EQ(image.pixel(100, 50), Rgb(0xFF666666)); // the separator line
    EXPECT_EQ(image.pixel(150, 51 + 25 + 12), Rgb(menu->SelectedColor()));
    EXPECT_EQ(LinkArea(menu, 0), QRectF(0, 0, 200, 25));
    // A separator cannot be clicked, yet it keeps its place in the link list, so areas and lines
    // share one index.
    EXPECT_TRUE(LinkArea(menu, 2).isEmpty());
    EXPECT_EQ(LinkArea(menu, 3), QRectF(0, 51, 200, 25));

    // Lines past the bottom are not drawn and cannot be clicked.
    auto *cut = page.Create<TBrimMenu>(QStringLiteral("Menu"), QPointF(300, 0));
    cut->SetText(QStringLiteral("A\r\nB\r\nC"));
    TRange row(40, 16, 100, 1);
    cut->SetItemHeight(&row);
    EXPECT_EQ(cut->Height(), 120);
    cut->SetHeight(30);
    Shot(page, QRectF(300, 0, 200, 30));
    // The area is relative to the menu, which stands at x = 300. Unlike a row of the list, the
    // first line keeps its full height of 40 although the menu is only 30 high.
    EXPECT_EQ(LinkArea(cut, 0), QRectF(0, 0, 200, 40));
    EXPECT_TRUE(LinkArea(cut, 1).isEmpty());
    EXPECT_TRUE(LinkArea(cut, 2).isEmpty());
}

} // namespace
