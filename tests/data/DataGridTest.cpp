// The data grid: its text grammar (cells, markup, sort marks, the column
// line), measuring, the column layout, painting, link areas and its XML.
#include "web/WebTestSupport.h"

#include "components/data/UBrimComExtsDataGrid.h"
#include "talvik/TalvikSystemUtils.h"

using namespace webtest;

namespace {

// Checks the data grid from its text to its layout, pixels, link areas and XML. The text is split
// into rows and cells, a last line in braces gives column shares and alignments, and cells are
// measured so that columns without a share can take their own width. Painting fills in much of
// what the tests read, such as row rectangles and column ratios, so they take a picture before
// they look at the layout. An empty AText keeps the grid's default text.
TBrimDataGrid *NewGrid(TBasicPage &APage, const QString &AText = QString(), const QPointF &APos = QPointF(0, 0))
{
    auto *grid = APage.Create<TBrimDataGrid>(QStringLiteral("DataGrid"), APos);
    EXPECT_TRUE(grid);
    if (grid && !AText.isEmpty())
        grid->SetText(AText);
    return grid;
}

// Some tests drop the picture and call this just for its effect, as painting lays out the grid and
// fills the cells, widths and row rectangles they read next.
QImage GridShot(TBasicPage &APage, TBrimDataGrid *AGrid)
{
    return Shot(APage, AGrid->BoundsRect());
}

TEST(DataGrid, TheDefaultGrid)
{
    TBasicPage page;
    TBrimDataGrid *grid = NewGrid(page);
    EXPECT_EQ(grid->Size(), QSizeF(400, 200));
    EXPECT_TRUE(grid->IsInterlace());
    EXPECT_TRUE(grid->IsShowHead());
    EXPECT_TRUE(grid->ShowVLine());
    EXPECT_FALSE(grid->ShowHLine());
    EXPECT_EQ(grid->InterlaceColor(), 0xFFEEEEEEu);
    EXPECT_EQ(grid->CellPadding(), 6);
    // This must come before the counts and widths below, which are read from the layout that
    // painting leaves behind.
    const QImage image = GridShot(page, grid);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->ColumnCount(), 4);
    EXPECT_TRUE(grid->LastLineIsColumnLine());
    EXPECT_EQ(LinkCount(grid), 6); // the column line has no link
    EXPECT_EQ(grid->CellAligns(), (QStringList{"", "R", "R", "C"}));
    // Shares 4 : 2 : 4 : 2 of the free width.
    const QList<double> &scales = grid->ColumnScales();
    // 4 of 12 shares is 33.3 % and 2 of 12 is 16.7 %. On a width of 400 that rounds to 133 and 67,
    // and the four columns add up to 400 again.
    EXPECT_NEAR(scales.at(0), 100.0 / 3, 1e-9);
    EXPECT_NEAR(scales.at(1), 100.0 / 6, 1e-9);
    EXPECT_EQ(grid->ColumnWidths(), (QList<qreal>{133, 67, 133, 67}));
    // The header is 22 high and the other rows 25, which ends the last row at 147 in a grid of
    // 200. The space below is what the stripe checks at 159 and 184 look at.
    EXPECT_EQ(grid->LayoutRowHeights(), (QList<qreal>{22, 25, 25, 25, 25, 25}));

    EXPECT_EQ(image.pixel(60, 3), Rgb(0xFF999999));            // grey header
    // Odd rows are striped, the header counting as row 0, and the stripes go
    // on below the last row.
    EXPECT_EQ(image.pixel(200, 22 + 12), Rgb(0xFFEEEEEE));
    EXPECT_EQ(image.pixel(200, 47 + 12), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(200, 147 + 12), qRgb(255, 255, 255));
    // The slot from 172 to 197 would be row 7, an odd one, so it is striped although the text has
    // no such row.
    EXPECT_EQ(image.pixel(200, 172 + 12), Rgb(0xFFEEEEEE));
    EXPECT_EQ(image.pixel(134, 100), Rgb(0xFF666666));         // vertical line after column 0
    EXPECT_EQ(image.pixel(100, 46), Rgb(0xFFEEEEEE));          // no horizontal lines
    // Sort arrows: up after "Name", down after "Date of Birth" (right-aligned).
    const auto darkIn = [&](int AX0, int AX1) {
        int n = 0;
        for (int y = 4; y < 18; ++y)
            for (int x = AX0; x < AX1; ++x)
                n += qGray(image.pixel(x, y)) < 120 ? 1 : 0;
        return n;
    };
    // The arrow sits at the right end of the first column: 133 less the padding of 6 and 16 for
    // the mark. The band searched is x 113 to 122.
    EXPECT_GT(darkIn(133 - 6 - 16 + 2, 133 - 6 - 16 + 12), 5);
    // The check boxes of the fourth column: a checked one and the empty one.
    const int boxX = 333 + (67 - 13) / 2;
    // The fourth column starts at 333 and the box of 13 is centred in its 67, so it begins at x
    // 360. This row is striped, so white here shows that the box fills its inside.
    EXPECT_EQ(image.pixel(boxX + 1, 22 + 6 + 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(boxX, 22 + 6 + 6), Rgb(0xFF666666));

    EXPECT_EQ(LinkArea(grid, 0), QRectF(0, 0.01, 400, 22));
    EXPECT_EQ(LinkArea(grid, 2), QRectF(0, 47, 400, 25));
    EXPECT_EQ(grid->RowRects().size(), 6u);
    // The ratio comes from the rounded width, 133 / 400 = 33.25, and so differs from the share of
    // 33.33 above.
    EXPECT_NEAR(grid->ColumnRatios().at(0), 133 * 100.0 / 400, 1e-9);
}

TEST(DataGrid, CellsMarksAndSortMarks)
{
    // Spaces around a mark are ignored and so is the case of its letter, but a space inside the
    // brackets makes the cell plain text.
    const std::pair<QString, TBrimDataGrid::TCellMark> marks[] = {
        {"[]", TBrimDataGrid::cmCheckBox},    {"[x]", TBrimDataGrid::cmCheckBoxChecked},
        {" [X] ", TBrimDataGrid::cmCheckBoxChecked}, {"()", TBrimDataGrid::cmRadio},
        {"(o)", TBrimDataGrid::cmRadioChecked}, {"(O)", TBrimDataGrid::cmRadioChecked},
        {"[ x ]", TBrimDataGrid::cmText},     {"( )", TBrimDataGrid::cmText},
        {"x", TBrimDataGrid::cmText}};
    for (const auto &[cell, mark] : marks) {
        EXPECT_EQ(TBrimDataGrid::CellMarkOf(cell), mark) << cell.toStdString();
    }

    struct TSortCase
    {
        const char *Cell;
        TBrimDataGrid::TSortMark Mark;
        const char *Text;
    };
    // The marks are taken off the end of the cell, in either order when there are two, and the
    // space before them stays in the text. A cell with nothing but a mark leaves an empty text.
    const TSortCase sorts[] = {{"Name ^", TBrimDataGrid::smUp, "Name "},
                               {"Age ^v", TBrimDataGrid::smBoth, "Age "},
                               {"Age v^", TBrimDataGrid::smBoth, "Age "},
                               {"Age V^", TBrimDataGrid::smBoth, "Age "},
                               {"Date v", TBrimDataGrid::smDown, "Date "},
                               {"Plain", TBrimDataGrid::smNone, "Plain"},
                               {"^", TBrimDataGrid::smUp, ""}};
    for (const TSortCase &c : sorts) {
        QString text;
        EXPECT_EQ(TBrimDataGrid::SortMarkOf(QString::fromUtf8(c.Cell), text), c.Mark) << c.Cell;
        EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Cell;
    }

    TBasicPage page;
    // The second line has only full-width commas, so they part its cells. The third has a plain
    // comma too, so that one parts them and the full-width one stays in the text. The typed
    // backslash and r in the last line become a line break inside the cell.
    TBrimDataGrid *grid = NewGrid(page, QStringLiteral("a,b,c\r\nd，e，f\r\ng，h,i\r\n\r\none\\rtwo,x"));
    GridShot(page, grid);
    const QList<QStringList> &cells = grid->Cells();
    EXPECT_EQ(cells.at(0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(cells.at(1), (QStringList{"d", "e", "f"}));
    EXPECT_EQ(cells.at(2), (QStringList{"g，h", "i"}));
    EXPECT_TRUE(cells.at(3).isEmpty());
    EXPECT_EQ(cells.at(4).at(0), QStringLiteral("one\r\ntwo"));
    EXPECT_FALSE(grid->LastLineIsColumnLine());
    // An empty line is a row of 22 at least; a two-line cell makes a taller row.
    EXPECT_EQ(grid->RowHeights().at(3), 22);
    EXPECT_GT(grid->RowHeights().at(4), grid->RowHeights().at(0));
    // The blank line has no cells but is still a row, so it gets a link like the other four.
    EXPECT_EQ(LinkCount(grid), 5);
}

TEST(DataGrid, AColumnLineAloneGetsABlankRowBeforeIt)
{
    TBasicPage page;
    TBrimDataGrid *grid = NewGrid(page, QStringLiteral("{4,2}"));
    EXPECT_EQ(grid->Text(), QStringLiteral("\r\n{4,2}"));
    // Links are counted from the text, before anything is painted. The blank row gives one, and
    // the column line none.
    EXPECT_EQ(LinkCount(grid), 1);
    EXPECT_EQ(EntryCount(grid), 1);
    GridShot(page, grid);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_TRUE(grid->LastLineIsColumnLine());
    // Full-width commas inside the column line count as commas.
    TBrimDataGrid *wide = NewGrid(page, QStringLiteral("a,b\r\n{3，1}"), QPointF(0, 300));
    GridShot(page, wide);
    EXPECT_EQ(wide->ColumnScales(), (QList<double>{75, 25}));
}

TEST(DataGrid, ColumnLines)
{
    struct TCase
    {
        const char *ColumnLine;
        // Percentages of the free width. A 0 means that the column takes its measured width.
        QList<double> Scales;
        QStringList Aligns;
        bool LockFirst; // the first column's measured width is locked
        bool LockLast;
    };
    // Numbers become shares of their sum, so {2L,1} gives two thirds and one third. A column past
    // the end of the line gets share 0 and its measured width is locked. A "-" gives share 0 as
    // well, but its width stays out of the locked sum. Alignment letters come out in upper case.
    const TCase cases[] = {
        {"{0,50,50}", {0, 50, 50}, {"", "", ""}, true, false},
        {"{2L,1}", {200.0 / 3, 100.0 / 3, 0}, {"L", "", ""}, false, true},
        {"{-,1}", {0, 100, 0}, {"", "", ""}, false, true},
        {"{1C,1r,2}", {25, 25, 50}, {"C", "R", ""}, false, false},
    };
    for (const TCase &c : cases) {
        TBasicPage page;
        TBrimDataGrid *grid = NewGrid(page, QStringLiteral("alpha,beta,gamma\r\nx,y,z\r\n") + QLatin1String(c.ColumnLine));
        GridShot(page, grid);
        ASSERT_EQ(grid->ColumnScales().size(), 3) << c.ColumnLine;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(grid->ColumnScales().at(i), c.Scales.at(i), 1e-9) << c.ColumnLine << " column " << i;
        }
        EXPECT_EQ(grid->CellAligns(), c.Aligns) << c.ColumnLine;
        const QList<int> &measured = grid->CellWidths();
        const int lock = (c.LockFirst ? measured.at(0) : 0) + (c.LockLast ? measured.at(2) : 0);
        EXPECT_EQ(grid->LockCellWidth(), lock) << c.ColumnLine;
        const QList<qreal> widths = grid->ColumnWidths();
        // Locked widths come off the 400 first, and the shares divide what is left. With {0,50,50}
        // each of the last two columns gets half of 400 less the first column's measured width.
        const qreal free = 400 - lock;
        for (int i = 0; i < 3; ++i) {
            const qreal expected = c.Scales.at(i) != 0 ? RoundHalfEven(free * c.Scales.at(i) / 100) : measured.at(i);
            EXPECT_EQ(widths.at(i), expected) << c.ColumnLine << " column " << i;
        }
    }
}

TEST(DataGrid, TheSelectedRowAndTheHeader)
{
    TBasicPage page;
    TBrimDataGrid *grid = NewGrid(page, QStringLiteral("H1,H2\r\na,b\r\nc,d"));
    // Index 0 is the header here. The header colour wins while the header is shown, and once it is
    // hidden row 0 shows the selection.
    grid->SetSelectedIndex(0);
    QImage image = GridShot(page, grid);
    EXPECT_EQ(image.pixel(150, 2), Rgb(0xFF999999));
    grid->SetIsShowHead(false);
    // The fallback is true, so this passes only if hiding the header really stored a false for the
    // property.
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("HeaderColor"), true));
    image = GridShot(page, grid);
    EXPECT_EQ(image.pixel(150, 2), Rgb(grid->SelectedColor()));
    // The row height follows the item height once the header is hidden.
    EXPECT_EQ(grid->LayoutRowHeights().first(), 25);
    // With the header hidden the rows are 25 high, so row 2 runs from 50 to 75.
    grid->SetSelectedIndex(2);
    image = GridShot(page, grid);
    EXPECT_EQ(image.pixel(150, 50 + 12), Rgb(grid->SelectedColor()));
    EXPECT_EQ(image.pixel(150, 2), qRgb(255, 255, 255));

    // Horizontal lines go on every item height down to the bottom.
    grid->SetShowHLine(true);
    // Stripes are turned off so that they can't be mixed up with the lines checked below.
    grid->SetIsInterlace(false);
    EXPECT_FALSE(page.Editor.Enabled.value(QStringLiteral("InterlaceColor"), true));
    image = GridShot(page, grid);
    // (The selected row is filled over the line along its top.)
    for (int y : {25, 75, 100, 125, 150, 175}) {
        EXPECT_EQ(image.pixel(150, y), Rgb(0xFF666666)) << y;
    }
    EXPECT_EQ(image.pixel(150, 60), Rgb(grid->SelectedColor()));
}

TEST(DataGrid, AutoSizeFitsTheMeasuredCells)
{
    TBasicPage page;
    TBrimDataGrid *grid = NewGrid(page, QStringLiteral("Name,Age\r\nAnna,32\r\nTwo\\rlines,x"));
    // Turning this on measures and resizes at once, without a picture being taken. No direction is
    // left for sizing by hand until it is turned off.
    grid->SetIsAutoSize(true);
    EXPECT_EQ(grid->SizeModes(), TDirections());
    int w = 0;
    for (int cw : grid->CellWidths())
        w += cw;
    // Each row counts with at least 25, the first one too, and the two-line cell adds its larger
    // measured height.
    qreal h = 0;
    for (int rh : grid->RowHeights())
        h += std::max(rh, 25);
    EXPECT_EQ(grid->Width(), w);
    EXPECT_EQ(grid->Height(), h);
    EXPECT_GT(grid->RowHeights().at(2), 25);
    grid->SetIsAutoSize(false);
    EXPECT_EQ(grid->SizeModes(), (TDirections{SmHori, SmVert}));
}

TEST(DataGrid, PageXml)
{
    TBasicPage page;
    TBrimDataGrid *grid = NewGrid(page);
    GridShot(page, grid);
    // The rectangles are written as JSON inside XML, where quotes are escaped. They are turned
    // back here so that the expected text can be compared as it stands.
    QString xml = ControlText(grid).replace(QLatin1String("&quot;"), QLatin1String("\""));
    // From the rounded widths: 133 / 400 is 33.25, written as 33.3, and 67 / 400 is 16.75, written
    // as 16.8.
    EXPECT_TRUE(xml.contains(QStringLiteral("<columnRatio>{33.3,16.8,33.3,16.8}</columnRatio>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<itemRect>[{\"left\":0,\"top\":0,\"right\":400,\"bottom\":22},"
                                            "{\"left\":0,\"top\":22,\"right\":400,\"bottom\":47}")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<showVLine>"))); // equal to the type's default

    // Heights from a file are kept as read; painting holds them to the minimum.
    TBasicPage other;
    // The text is percent-encoded and holds the rows a,b and c,d. The rectangles and the second
    // ratio can't be read on purpose: the first must give an empty list, the other a 0, without
    // stopping the load.
    other.LoadText(ControlsXml(QStringLiteral("DataGrid"),
                               QStringLiteral("<text>a%2Cb%0D%0Ac%2Cd</text><itemHeight>0</itemHeight>"
                                              "<headerHeight>-3</headerHeight><showHLine>True</showHLine>"
                                              "<itemRect>not json</itemRect><columnRatio>{12.5,x}</columnRatio>"),
                               100, 120));
    auto *read = dynamic_cast<TBrimDataGrid *>(other.Root->Items().value(0));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ItemHeight()->Value(), 0);
    EXPECT_EQ(read->DataGridHeaderHeight()->Value(), -3);
    EXPECT_TRUE(read->RowRects().empty());
    EXPECT_EQ(read->ColumnRatios(), (std::vector<double>{12.5, 0}));
    Shot(other, QRectF(10, 10, 100, 120));
    // Painting raises both 0 and -3 to 22 for the layout, but leaves the stored heights alone, so
    // the XML below writes back what was read.
    EXPECT_EQ(read->LayoutRowHeights(), (QList<qreal>{22, 22}));
    EXPECT_EQ(read->RowRects().size(), 2u);
    xml = ControlText(read);
    EXPECT_TRUE(xml.contains(QStringLiteral("<itemHeight>0</itemHeight>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<headerHeight>-3</headerHeight>")));

    // A zero width gives finite shares and nothing to draw.
    read->SetWidth(0);
    Shot(other, QRectF(0, 0, 200, 200));
    for (double r : read->ColumnRatios()) {
        EXPECT_TRUE(std::isfinite(r));
    }
}

TEST(DataGrid, ClickingARowInPreviewSelectsIt)
{
    TBasicPage page;
    TBrimDataGrid *grid = NewGrid(page, QString(), QPointF(20, 20));
    TPageView view(page);
    // The page, its root and the grid are all put in preview before the click, since a row is
    // selected by clicking in that mode.
    page.Preview = true;
    page.Root->SetIsPreview(true);
    grid->SetIsPreview(true);
    // The point counts from the grid's own corner. y 82 lies in row 3, which runs from 72 to 97.
    // Counted from the page it would be 62 in the grid, and so row 2.
    view.Click(grid, QPointF(200, 22 + 25 + 25 + 10));
    EXPECT_EQ(grid->SelectedIndex(), 3);
    grid->SetIsPreview(false);
    page.Root->SetIsPreview(false);
}

} // namespace
