// The table component: a new table, its row links, its XML (round trip, the
// text base's element names, text distribution), painting of cell lines and
// the outline, and the size rules with the page limit.
#include "basic/BasicFixture.h"

#include "components/data/UBrimComExtsTable.h"
#include "components/data/UTableViews.h"
#include "interactions/UBrimLinksData.h"
#include "libs/vxlib/USysUtils.h"

#include <gtest/gtest.h>

namespace {

using basictest::TBasicPage;

// May return null, so the calling test asserts on the result before using it. The position is set
// again after Create so that the table stands exactly at APos, which the pixel and page limit
// checks count on.
TBrimTable *NewTable(TBasicPage &APage, const QPointF &APos = QPointF(0, 0))
{
    auto *table = APage.Create<TBrimTable>(QStringLiteral("Table"), APos);
    if (table)
        table->SetPosition(APos);
    return table;
}

// Keeps the order of the link list, so one comparison checks the number of links, their titles and
// their order.
QStringList LinkTitles(TBrimComponent *ACom)
{
    QStringList titles;
    for (int i = 0; i < ACom->LinkList()->Count(); ++i)
        titles << ACom->LinkList()->Items[i]->Title;
    return titles;
}

TEST(TableComponent, ANewTableHasTheDefaultGridTextAndOneLinkPerRow)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Size(), QSizeF(540, 90));
    EXPECT_EQ(table->Text(), QStringLiteral("Column 1\tColumn 2\tColumn 3"));
    EXPECT_EQ(table->DataDao()->GetCell(0, 1)->Text(), QStringLiteral("Column 2"));
    // Nothing is merged yet, so 3 rows by 3 columns give one control per cell.
    EXPECT_EQ(table->CellControls().size(), 9);
    EXPECT_EQ(LinkTitles(table), (QStringList{"Row 1", "Row 2", "Row 3"}));
    EXPECT_EQ(table->EntryList()->Count(), 3);
    // A link covers its whole row: the height of 90 over 3 rows is 30 each, so the second row
    // starts at y 30 and spans the full width of 540.
    EXPECT_EQ(table->LinkList()->Items[1]->Area.Coords, QRectF(0, 30, 540, 30));
    EXPECT_EQ(table->Items(), (QStringList{"Row 1", "Row 2", "Row 3"}));
    EXPECT_TRUE(table->BorderVisible());
    EXPECT_EQ(table->Thickness()->Value(), 1);
    // No colour and no text commands: the table is not a text box.
    EXPECT_FALSE(table->InputState().InteractiveCmdsSupported.GetCmdParamValue(QStringLiteral("Set Color"),
                                                                                QStringLiteral("Color"))
                     .isValid());
}

TEST(TableComponent, XmlRoundTripKeepsTheGridAndTheTextBaseDoesNotTurnTableSettingsOn)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page, QPointF(20, 30));
    ASSERT_NE(table, nullptr);
    // Merge (1,0)-(2,1), a text, a style and an outline.
    TSelectorService *sel = table->GetSelectorService();
    // The Shift selection stretches from the first cell to the second, so these two calls take in
    // the 2 by 2 block that ComboCell then merges.
    sel->SelectCell(table->DataDao()->GetCell(1, 0), tsmNormal);
    sel->SelectCell(table->DataDao()->GetCell(2, 1), tsmShift);
    table->ComboCell();
    table->DataDao()->GetCell(2, 2)->SetText(QStringLiteral("x & <y>"));
    table->SetTableStyle(tsInterlace);
    table->SetDashMode(SdDot);
    table->SetTextColor(0xFFFF0000); // the text base's own colour
    const QString saved = page.SaveText();
    EXPECT_TRUE(saved.contains(QStringLiteral("<tableStyle>tsInterlace</tableStyle>")));
    EXPECT_TRUE(saved.contains(QStringLiteral("<dashMode>SdDot</dashMode>")));
    // The merged cell is saved once, with the first and last index of its rows and columns, both
    // inclusive.
    EXPECT_TRUE(saved.contains(QStringLiteral("rows=\"1,2\" cols=\"0,1\"")));
    // The text base's colour is not written where the table-level one goes.
    EXPECT_FALSE(saved.contains(QStringLiteral("<textColor>")));

    TBasicPage other;
    other.LoadText(saved);
    auto *back = dynamic_cast<TBrimTable *>(other.Root->Items().value(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BoundsRect(), table->BoundsRect());
    // Every position inside a merged cell yields the same wrapper, so equal pointers show that the
    // merge survived loading.
    EXPECT_EQ(back->DataDao()->GetCell(1, 0), back->DataDao()->GetCell(2, 1));
    EXPECT_EQ(back->DataDao()->GetCell(2, 2)->Text(), QStringLiteral("x & <y>"));
    EXPECT_EQ(back->TableStyle(), tsInterlace);
    EXPECT_EQ(back->DashMode(), SdDot);
    // SetTextColor was called before saving, yet the loaded table must not take that colour as a
    // table-level setting, which would then apply to its cells.
    EXPECT_FALSE(back->GetTableMode()->IsPropertyEnable(QStringLiteral("TextColor")));
    EXPECT_EQ(back->TableContent(), table->TableContent());
    // Saving the loaded page again must give the identical text. This also catches saved values
    // that the checks above do not name.
    EXPECT_EQ(other.SaveText(), saved);
    EXPECT_EQ(LinkTitles(back), (QStringList{"Row 1", "Row 2", "Row 3"}));
}

TEST(TableComponent, AComponentTextWithOneItemPerSlotOverridesTheCellTexts)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page);
    ASSERT_NE(table, nullptr);
    QString saved = page.SaveText();
    // The component text holds one slot per cell, row by row and split by tabs: 8 tabs make 9
    // slots, the last 6 empty. It stands URL-encoded in the saved page, so both the search and the
    // replacements are encoded too.
    const QString text = URLEncode(QStringLiteral("Column 1\tColumn 2\tColumn 3\t\t\t\t\t\t"));
    // Needed because replace does nothing when the text is not found, and the two loads below
    // would then test an unchanged page.
    ASSERT_TRUE(saved.contains(text));
    QString nine = saved;
    nine.replace(text, URLEncode(QStringLiteral("a\tb\tc\td\te\tf\tg\th\ti")));
    TBasicPage one;
    one.LoadText(nine);
    auto *back = dynamic_cast<TBrimTable *>(one.Root->Items().value(0));
    ASSERT_NE(back, nullptr);
    // Slots run row by row, so cell (2,2) takes slot 2 * 3 + 2 = 8, counted from 0, which is the
    // ninth item.
    EXPECT_EQ(back->DataDao()->GetCell(2, 2)->Text(), QStringLiteral("i"));
    QString three = saved;
    three.replace(text, URLEncode(QStringLiteral("a\tb\tc")));
    TBasicPage two;
    two.LoadText(three);
    back = dynamic_cast<TBrimTable *>(two.Root->Items().value(0));
    ASSERT_NE(back, nullptr);
    // Three items do not match nine cells, so the component text is not spread over the grid and
    // the cell keeps its own saved text instead of "a".
    EXPECT_EQ(back->DataDao()->GetCell(0, 0)->Text(), QStringLiteral("Column 1"));
}

TEST(TableComponent, CellLinesFallOnTheHalfPixelAndTheOutlineHoversInEditMode)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page, QPointF(10, 10));
    ASSERT_NE(table, nullptr);
    table->SetBorderColor(0xFF0000FF);
    page.Root->SelNone(false);
    const QImage image = page.Render(QRectF(0, 0, 600, 120));
    // The line between row 0 and row 1 is drawn at y = 30.5 (pixel row 40).
    EXPECT_EQ(image.pixelColor(200, 40), QColor(0xC5, 0xC5, 0xC5));
    // The next pixel row is still white, so the line fills one row of pixels and is not smeared
    // over two. x = 200 lies clear of the column line near x = 190.
    EXPECT_EQ(image.pixelColor(200, 41), QColor(Qt::white));
    // The outline in its own colour.
    EXPECT_EQ(image.pixelColor(10, 60), QColor(0, 0, 255));

    table->SetTableStyle(tsHiddenLine);
    const QImage hidden = page.Render(QRectF(0, 0, 600, 120));
    // The hidden line style drops the lines between cells, while the outline, checked next, is
    // still painted.
    EXPECT_EQ(hidden.pixelColor(200, 40), QColor(Qt::white));
    EXPECT_EQ(hidden.pixelColor(10, 60), QColor(0, 0, 255));
}

TEST(TableComponent, CellWidthOnAMergedCellWalksItsColumnsAndCapsThePage)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->InsertCol(2, timAppend, 1));
    TSelectorService *sel = table->GetSelectorService();
    // Four columns of 100; cell (0,0)-(0,2) merged; columns 0..3 lighted.
    for (int c = 0; c < 4; ++c)
        table->ChangeColWidth(c, tsmNormal, 100);
    // With Ctrl the width goes to all columns, not just column 0, which levels whatever the single
    // changes in the loop shifted between neighbours.
    table->ChangeColWidth(0, tsmCtrl, 100);
    ASSERT_EQ(table->ColumnWidths(), (QList<float>{100, 100, 100, 100}));
    sel->SelectCell(table->DataDao()->GetCell(0, 0), tsmNormal);
    sel->SelectCell(table->DataDao()->GetCell(0, 2), tsmShift);
    table->ComboCell();
    sel->SelectCell(table->DataDao()->GetCell(1, 3), tsmNormal);
    sel->SelectCell(table->DataDao()->GetCell(0, 0), tsmCtrl);
    // The value read is that of the merged cell, three columns of 100, and not the 100 of the cell
    // at (1,3).
    ASSERT_EQ(table->CellWidth()->Value(), 300);
    TRange w(150, 20, 1000, 1);
    table->SetCellWidth(&w);
    // The merged cell must shrink from 300 to 150. Column 0 gives 80 and stops at the lower bound
    // of 20, column 1 gives the remaining 70 and ends at 30, and column 2 keeps 100: 20 + 30 + 100
    // = 150. Column 3, lighted by the other selected cell, changes as well.
    EXPECT_EQ(table->ColumnWidths(), (QList<float>{20, 30, 100, 50}));

    // A width that would pass 6000 on the page is refused.
    TRange wide(1000, 20, 1000, 1);
    // From x = 5000 only 1000 is left on the page. The merged cell would fill that alone, and
    // column 3 comes on top. The call then changes no width at all rather than fitting the columns
    // in.
    table->SetX(5000);
    table->SetCellWidth(&wide);
    EXPECT_EQ(table->ColumnWidths(), (QList<float>{20, 30, 100, 50}));
}

TEST(TableComponent, CellHeightOnAMergedCellWalksItsRowsAndCapsThePage)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page);
    ASSERT_NE(table, nullptr);
    // A new table has three rows, so one pass is enough. A failed insert leaves the test through
    // the assertion, so the loop cannot run on.
    while (table->DataDao()->RowCount() < 4) {
        ASSERT_TRUE(table->InsertRow(table->DataDao()->RowCount() - 1, timAppend, 1));
    }
    TSelectorService *sel = table->GetSelectorService();
    // Four rows of 100 at the top; cell (0,0)-(2,0) merged; rows 0..3 lighted.
    for (int r = 0; r < 4; ++r)
        table->ChangeRowHeight(r, tsmNormal, 100);
    table->ChangeRowHeight(0, tsmCtrl, 100);
    ASSERT_EQ(table->RowHeights().mid(0, 4), (QList<float>{100, 100, 100, 100}));
    sel->SelectCell(table->DataDao()->GetCell(0, 0), tsmNormal);
    sel->SelectCell(table->DataDao()->GetCell(2, 0), tsmShift);
    table->ComboCell();
    sel->SelectCell(table->DataDao()->GetCell(3, 1), tsmNormal);
    sel->SelectCell(table->DataDao()->GetCell(0, 0), tsmCtrl);
    ASSERT_EQ(table->CellHeight()->Value(), 300);
    TRange h(150, 20, 1000, 1);
    table->SetCellHeight(&h);
    // The same walk as for widths, from the top row down: 100 becomes 20, then 30, and the third
    // row keeps 100, which adds up to the 150 asked for.
    EXPECT_EQ(table->RowHeights().mid(0, 4), (QList<float>{20, 30, 100, 50}));

    // A height that would pass 6000 on the page is refused.
    TRange tall(1000, 20, 1000, 1);
    table->SetY(5000);
    table->SetCellHeight(&tall);
    EXPECT_EQ(table->RowHeights().mid(0, 4), (QList<float>{20, 30, 100, 50}));
}

TEST(TableComponent, RowDragsWithCtrlAreCappedAtThePageLimit)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->InsertRow(2, timAppend, 17));
    ASSERT_EQ(table->DataDao()->RowCount(), 20);
    table->SetY(5000);
    // Twenty rows of 100 would end at 5000 + 2000 = 7000. The 1000 left on the page is shared out
    // instead, 50 for each row. Unlike SetCellHeight, which refuses a height that does not fit,
    // this call reduces it.
    table->ChangeRowHeight(3, tsmCtrl, 100);
    for (float h : table->RowHeights()) {
        EXPECT_EQ(h, 50);
    }
    EXPECT_EQ(table->Height(), 1000);
}

TEST(TableComponent, ContentOperationsAndColumnLetters)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page);
    ASSERT_NE(table, nullptr);
    // With no cell selected the call reports false and leaves the texts alone.
    EXPECT_FALSE(table->DeleteSelCellsContent());
    EXPECT_EQ(table->DataDao()->GetCell(0, 0)->Text(), QStringLiteral("Column 1"));
    table->SelectAll();
    EXPECT_FALSE(table->CopySelCellsContent());
    EXPECT_TRUE(table->DeleteSelCellsContent());
    EXPECT_EQ(table->DataDao()->GetCell(0, 0)->Text(), QString());
    // A single-cell table emptied keeps its empty text.
    EXPECT_EQ(table->Text(), QStringLiteral("\t\t\t\t\t\t\t\t"));

    using UTableViews::TColumnBarItem;
    // The index counts from 0 and the letters have no zero digit: 26 names of one letter cover 0
    // to 25, 26 * 26 = 676 names of two letters cover 26 to 701, and 702 starts the names of
    // three. The checks sit on both sides of these turns.
    EXPECT_EQ(TColumnBarItem::ColumnLetters(0), QStringLiteral("A"));
    EXPECT_EQ(TColumnBarItem::ColumnLetters(25), QStringLiteral("Z"));
    EXPECT_EQ(TColumnBarItem::ColumnLetters(26), QStringLiteral("AA"));
    EXPECT_EQ(TColumnBarItem::ColumnLetters(701), QStringLiteral("ZZ"));
    EXPECT_EQ(TColumnBarItem::ColumnLetters(702), QStringLiteral("AAA"));
    EXPECT_EQ(TColumnBarItem::ColumnLetters(703), QStringLiteral("AAB"));
}

TEST(TableComponent, AMalformedFontSizeStillPaints)
{
    TBasicPage page;
    TBrimTable *table = NewTable(page);
    ASSERT_NE(table, nullptr);
    QString saved = page.SaveText();
    // A cell whose font size is no number reads as 0.
    saved.replace(QStringLiteral("<cell rows=\"0,0\" cols=\"0,0\">"),
                  QStringLiteral("<cell rows=\"0,0\" cols=\"0,0\"><fontSize>huge</fontSize>"));
    TBasicPage other;
    other.LoadText(saved);
    auto *back = dynamic_cast<TBrimTable *>(other.Root->Items().value(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->DataDao()->GetCell(0, 0)->FontSize(), 0);
    // QFont accepts only pixel sizes above 0, so PaintFont raises the 0 that was read to 1.
    EXPECT_EQ(TCellControlBase::PaintFont(back->DataDao()->GetCell(0, 0)).pixelSize(), 1);
    const QImage image = other.Render(QRectF(0, 0, 600, 100));
    EXPECT_FALSE(image.isNull());
}

} // namespace
