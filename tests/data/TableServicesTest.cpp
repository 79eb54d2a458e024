// The table's selection (clicks with Ctrl and Shift, mixed anchors, drags,
// hit tests, keyboard moves), the property service (writes to the
// selection, style, text, lines between cells, row links) and the shared
// edit service (copy and paste of cells, a destroyed table).
#include "data/TableTestSupport.h"

#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"
#include "libs/vxlib/USysUtilsVcl.h"

#include <cmath>
#include <limits>

using namespace tabletest;

namespace {

// Lists the selected slots row by row, as points with the column in x and the row in y. A merged
// cell is listed once for each slot it covers, so the size counts slots and not cells.
QList<QPoint> TableSelectedSlots(TTableRig &ATable)
{
    QList<QPoint> slotList;
    for (int r = 0; r < ATable.Dao()->RowCount(); ++r)
        for (int c = 0; c < ATable.Dao()->ColCount(); ++c)
            if (ATable.Selector.SelectedCells().contains(ATable.Cell(r, c)))
                slotList << QPoint(c, r);
    return slotList;
}

// Shift+click selects the block between the anchor and the clicked cell, and the anchor stays
// where the plain click put it, so a second Shift+click starts again from (0, 0).
TEST(TableSelection, ShiftClickSpansARangeWidenedByMergedCells)
{
    TTableRig t;
    t.Resize(4, 4);
    ASSERT_TRUE(t.Merge(2, 2, 3, 3));
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(0, 0), tsmNormal));
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(2, 1), tsmShift));
    // Rows 0..2 by columns 0..1 make six slots; the merged cell begins at column 2 and is not
    // touched.
    EXPECT_EQ(TableSelectedSlots(t).size(), 6);
    // The merged cell touched by the range is taken whole.
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(2, 2), tsmShift));
    // The clicked cell reaches row 3 and column 3, so the range grows from 3 by 3 to the full 4 by
    // 4. These are 16 slots but only 13 different cells.
    EXPECT_EQ(TableSelectedSlots(t).size(), 16);
    // Four columns of 180 and four rows of 30.
    EXPECT_EQ(t.Selector.SelectedRangeRect(), QRectF(0, 0, 720, 120));
}

TEST(TableSelection, CtrlClicks)
{
    TTableRig t;
    // A row click selects the row and, through it, its three cells; the next check relies on the
    // cells being owned by the row selection.
    ASSERT_TRUE(t.Selector.SelectRow(t.Grid()->GetRow(1), tsmNormal));
    EXPECT_EQ(t.Selector.SelectedCells().size(), 3);
    // A cell in a row picked one by one cannot be toggled on its own.
    EXPECT_FALSE(t.Selector.SelectCell(t.Cell(1, 2), tsmCtrl));
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(0, 0), tsmNormal));
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(1, 1), tsmShift));
    // Range cells and cells picked one by one are kept in separate lists, and the next click moves
    // cells from the first to the second.
    ASSERT_EQ(t.Selector.RangeSelectedCells().size(), 4);
    // Ctrl+click inside the range: the range becomes single cells, less the clicked one.
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(0, 1), tsmCtrl));
    EXPECT_TRUE(t.Selector.RangeSelectedCells().isEmpty());
    EXPECT_EQ(t.Selector.MultiSelectedCells().size(), 3);
    EXPECT_FALSE(t.Selector.SelectedCells().contains(t.Cell(0, 1)));
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(2, 2), tsmCtrl));
    // A Ctrl+click also moves the anchor, so a Shift+click after it would start from (2, 2).
    EXPECT_EQ(t.Selector.Anchor(), t.Cell(2, 2));
    EXPECT_FALSE(t.Selector.SelectCell(nullptr, tsmNormal));
}

// A Shift+click can only extend from an anchor of the same kind. If the anchor is a row and a cell
// is clicked, or the reverse, the click acts like a plain one and sets a new anchor.
TEST(TableSelection, AMixedAnchorStartsOverFromTheClickedItem)
{
    TTableRig t;
    ASSERT_TRUE(t.Selector.SelectRow(t.Grid()->GetRow(2), tsmNormal));
    ASSERT_TRUE(t.Selector.SelectCell(t.Cell(0, 1), tsmShift));
    EXPECT_EQ(TableSelectedSlots(t), (QList<QPoint>{QPoint(1, 0)}));
    EXPECT_EQ(t.Selector.Anchor(), t.Cell(0, 1));
    // The anchor is now a cell, so column 2 is selected alone, with its three cells.
    ASSERT_TRUE(t.Selector.SelectCol(t.Grid()->GetCol(2), tsmShift));
    EXPECT_EQ(t.Selector.SelectedCols().size(), 1);
    EXPECT_EQ(t.Selector.SelectedCells().size(), 3);
    ASSERT_TRUE(t.Selector.SelectRow(t.Grid()->GetRow(0), tsmShift));
    EXPECT_EQ(t.Selector.SelectedRows(), (QList<TRowData *>{t.Grid()->GetRow(0)}));
    // Here the anchor is row 0 and the clicked item is a row too, so the range 0..2 is selected.
    ASSERT_TRUE(t.Selector.SelectRow(t.Grid()->GetRow(2), tsmShift));
    EXPECT_EQ(t.Selector.SelectedRows().size(), 3);
    // An anchor row that left the table counts as none.
    TDeleteCommand *del = t.Commands.DeleteRowCommand();
    del->MultiIndexList = {0};
    ASSERT_TRUE(del->Execute());
    // The selection still refers to the deleted row 0; filtering drops what is no longer in the
    // table before the next click uses it.
    t.Selector.FilterInvalidCell();
    EXPECT_TRUE(t.Selector.SelectedRows().size() <= 2);
    // Two rows are left. Had the deleted anchor still counted, the range could take in more than
    // the clicked row.
    ASSERT_TRUE(t.Selector.SelectRow(t.Grid()->GetRow(1), tsmShift));
    EXPECT_EQ(t.Selector.SelectedRows(), (QList<TRowData *>{t.Grid()->GetRow(1)}));
    QList<int> rows;
    t.Selector.SelectedRowIndexes(rows);
    EXPECT_EQ(rows, (QList<int>{1}));
}

TEST(TableSelection, HitTestsStayInRangeForAnyEdges)
{
    struct Case
    {
        // Each value is the end of an item, in ascending order; the first item starts at 0.
        QList<float> Edges;
        float Pos;
        int Expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An end edge belongs to its item, so 30 gives 0 and 31 gives 1. Positions before 0 or past
    // the last edge, an empty list and NaN all give -1, which callers must test before indexing.
    const Case cases[] = {
        {{30, 60, 90}, 0, 0},   {{30, 60, 90}, 30, 0},  {{30, 60, 90}, 31, 1}, {{30, 60, 90}, 90, 2},
        {{30, 60, 90}, 91, -1}, {{30, 60, 90}, -1, -1}, {{}, 5, -1},           {{30, 60, 90}, nan, -1},
        {{50}, 20, 0},
        // On an inner edge: the item before it when the search comes from
        // below, the one after it when it is the last interval tried.
        {{30, 60, 90}, 60, 2},  {{30, 60, 90, 120}, 60, 1}, {{30, 60, 90, 120}, 90, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TSelectorService::IndexAtPos(c.Edges, c.Pos), c.Expected) << c.Pos;
    }
    // Edges out of order still give an index of the list.
    const QList<float> shuffled = {90, 10, 60, 20, 95};
    // The positions run from 0 to the last edge, 95. Only the range of the result is checked,
    // since an unsorted list has no right answer.
    for (float pos = 0; pos <= 95; pos += 5) {
        const int i = TSelectorService::IndexAtPos(shuffled, pos);
        EXPECT_TRUE(i >= -1 && i < shuffled.size()) << pos;
    }
    TTableRig t;
    // x 200 lies in column 1 (180 to 360) and y 45 in row 1 (30 to 60).
    EXPECT_TRUE(t.Selector.SelectCell(tsmNormal, 200, 45));
    EXPECT_EQ(TableSelectedSlots(t), (QList<QPoint>{QPoint(1, 1)}));
    // The table is 540 wide, so 600 hits no cell and the click is refused.
    EXPECT_FALSE(t.Selector.SelectCell(tsmNormal, 600, 45));
    EXPECT_EQ(t.Selector.RowIndexAtY(89), 2);
    EXPECT_EQ(t.Selector.ColIndexAtX(-3), -1);
}

// The drag methods return true only when the selection changes, so mouse moves within one cell
// cause no further work.
TEST(TableSelection, DragsSelectRangesOfCellsRowsAndColumns)
{
    TTableRig t;
    TCellWrapper *start = t.Cell(0, 0);
    EXPECT_FALSE(t.Selector.SelectRangeCellByMove(start, 10, 10)); // still in the first cell
    // The point (200, 40) lies in cell (1, 1), so the range from (0, 0) holds four cells.
    ASSERT_TRUE(t.Selector.SelectRangeCellByMove(start, 200, 40));
    EXPECT_EQ(TableSelectedSlots(t).size(), 4);
    EXPECT_FALSE(t.Selector.SelectRangeCellByMove(start, 210, 45)); // same cell as before
    EXPECT_FALSE(t.Selector.SelectRangeCellByMove(start, 2000, 40)); // outside the table
    TRowData *row0 = t.Grid()->GetRow(0);
    t.Selector.SelectRow(row0, tsmNormal);
    // y 70 is in row 2, so the drag from row 0 takes in all three rows.
    ASSERT_TRUE(t.Selector.SelectRangeRowByMove(row0, 5, 70));
    EXPECT_EQ(t.Selector.SelectedRows().size(), 3);
    TColData *col2 = t.Grid()->GetCol(2);
    t.Selector.SelectCol(col2, tsmNormal);
    // Positions are relative to the dragged item, not to the table: 100 to the left of column 2,
    // which begins at 360, is column 1. So two columns are selected, not three.
    ASSERT_TRUE(t.Selector.SelectRangeColByMove(col2, -100, 5));
    EXPECT_EQ(t.Selector.SelectedCols().size(), 2);
}

TEST(TableSelection, KeysMoveASingleSelectedCell)
{
    TTableRig t;
    TEditService service;
    // Moving the selection writes nothing to the table, so no command service is bound here.
    service.SetSelectorService(&t.Selector);
    service.SetDataDaoFacade(t.Dao());
    struct Case
    {
        // Points hold the column in x and the row in y, the reverse of the argument order of Cell.
        QPoint From;
        int Key;
        QPoint To;
        bool Moved;
    };
    const Case cases[] = {
        {{2, 0}, 0x09, {0, 1}, true},  // Tab wraps to the next row
        {{2, 0}, 0x27, {2, 0}, false}, // Right stops at the end
        {{1, 1}, 0x0D, {1, 2}, true},  // Return moves down
        {{1, 1}, 0x41, {2, 1}, true},  // any other key moves right
        {{0, 0}, 0x25, {0, 0}, false},
        {{0, 1}, 0x26, {0, 0}, true},
        {{2, 2}, 0x09, {2, 2}, false}, // no row to wrap to
    };
    for (const Case &c : cases) {
        t.Selector.SelectCell(t.Cell(c.From.y(), c.From.x()), tsmNormal);
        EXPECT_EQ(service.SwitchSelect(c.Key), c.Moved) << c.Key;
        // A key that cannot move leaves the old cell selected; the selection is not lost at the
        // border.
        EXPECT_EQ(TableSelectedSlots(t), (QList<QPoint>{c.To})) << c.Key;
    }
    // A value outside the direction enum gives back the starting cell.
    EXPECT_EQ(t.Dao()->GetNeighborCellData(t.Cell(1, 1), static_cast<TPosDirection>(9), true), t.Cell(1, 1));
}

TEST(TableSelection, SelectingEveryCellWritesToTheWholeTable)
{
    TTableRig t;
    // The first click is a plain one and clears what was selected before; the others add their
    // cell with Ctrl. No row, column or range selection is involved.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.Selector.SelectCell(t.Cell(r, c), r || c ? tsmCtrl : tsmNormal);
    ASSERT_TRUE(t.Selector.IsSelectedAll());
    // Edit indexes decide which of several borders or settings is newer, so the test notes the
    // counter first. The write below advances it by three, not by one for each of the nine cells.
    const qint64 stamp = t.Props.PeekTopCellEditIndex();
    t.Props.AplayVariantProperty(TableProp::TextSize, 18);
    // With every cell selected, the property is set on the table itself.
    EXPECT_TRUE(t.Dao()->GetTableData()->IsPropertyEnable(TableProp::TextSize));
    EXPECT_EQ(t.Props.PeekTopCellEditIndex(), stamp + 3);
    QList<int> rows;
    t.Selector.SelectedRowIndexes(rows);
    EXPECT_EQ(rows, (QList<int>{0, 1, 2}));
    EXPECT_EQ(t.Props.CheckVariantProperty(t.Selector.SelectedCells(), TableProp::TextSize).toInt(), 18);
    // With no cells to ask, the answer is the default 12, even though the table now holds 18.
    EXPECT_EQ(t.Props.CheckVariantProperty({}, TableProp::TextSize).toInt(), 12);
}

TEST(TableSelection, LightedIndexesAndEditingRect)
{
    TTableRig t;
    ASSERT_TRUE(t.Merge(0, 0, 1, 0));
    t.Selector.SelectCell(t.Cell(0, 0), tsmNormal);
    QList<int> rows, cols;
    t.Selector.GetRowIndexesByCells(rows);
    t.Selector.GetColIndexesByCells(cols);
    // One selected cell lights both rows it spans, but only one column.
    EXPECT_EQ(rows, (QList<int>{0, 1}));
    EXPECT_EQ(cols, (QList<int>{0}));
    // The height grows by whole cell heights. For 100, the merged cell adds two of its 60 and gets
    // 180, while the single cell adds three of its 30 and gets 120; both match 100 divided by the
    // height, rounded to nearest.
    EXPECT_EQ(t.Selector.GetExtendEditingRect(t.Cell(0, 0), 100), QRectF(0, 0, 180, 180));
    EXPECT_EQ(t.Selector.GetExtendEditingRect(t.Cell(2, 1), 100), QRectF(180, 60, 180, 120));
    EXPECT_EQ(t.Selector.GetExtendEditingRect(nullptr, 100), QRectF());
    t.Selector.SelectCol(t.Grid()->GetCol(1), tsmNormal);
    // The list still holds 0 and 1 from the call above; the result shows that it is refilled, not
    // appended to.
    t.Selector.GetRowIndexesByCells(rows);
    EXPECT_EQ(rows, (QList<int>{0, 1, 2}));
    QList<QRectF> rects;
    t.Selector.SelectedMuitRects(rects);
    // A selected column comes out as one rectangle, not as one for each of its cells.
    EXPECT_EQ(rects, (QList<QRectF>{QRectF(180, 0, 180, 90)}));
    // After a merge the selection drops cells that left the table.
    t.Selector.SelectAll();
    ASSERT_TRUE(t.Merge(1, 1, 2, 2));
    t.Selector.FilterInvalidCell();
    // Merging retires three of the selected wrappers. They stay allocated, so the enabled flag
    // tells them from cells still in the table.
    for (TCellWrapper *cell : t.Selector.SelectedCells()) {
        EXPECT_TRUE(cell->IsEnable());
    }
}

TEST(TableProperties, StyleTextLinesAndRowLinks)
{
    TTableRig t;
    // An explicit fill is set before the style to show that applying a style through the service
    // replaces it: cell (1, 1) ends up white again.
    t.Props.AplayVariantProperty(t.Cell(1, 1), TableProp::CellFillColor, quint32(0xFF010101));
    t.Props.AplayTableProperty(QStringLiteral("TableStyle"), int(tsTitle));
    EXPECT_EQ(t.Cell(0, 2)->BackColor(), 0xFF999999u);
    EXPECT_EQ(t.Cell(1, 1)->BackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(t.Props.GetTableProperty(QStringLiteral("TableStyle")).toInt(), int(tsTitle));

    t.Props.AplayVariantProperty(t.Cell(1, 1), TableProp::CellLineColor, quint32(0xFF00FF00));
    QList<TCellLine> lines;
    t.Props.GetDiliverHoriLine(lines);
    // Only lines between rows are given, in one piece per column: two dividers by three columns
    // make six. The outer frame is not part of the list.
    ASSERT_EQ(lines.size(), 6);
    // Between rows 0 and 1 in column 1 the newer border of the lower cell wins.
    EXPECT_EQ(lines.at(1).Color, 0xFF00FF00u);
    EXPECT_EQ(lines.at(1).StartPoint, QPointF(180, 30));
    EXPECT_EQ(lines.at(1).EndPoint, QPointF(360, 30));
    EXPECT_EQ(lines.at(0).Color, 0xFFC5C5C5u);
    t.Props.GetDiliverVerTCellLine(lines);
    EXPECT_EQ(lines.size(), 6);
    // The hidden-line style puts the border colour back to the default and leaves no dividers.
    // Both calls must also empty the list they receive, which held six lines from before.
    t.Props.AplayTableProperty(QStringLiteral("TableStyle"), int(tsHiddenLine));
    EXPECT_EQ(t.Cell(1, 1)->BorderColor(), 0xFFC5C5C5u);
    t.Props.GetDiliverHoriLine(lines);
    EXPECT_TRUE(lines.isEmpty());
    t.Props.GetDiliverVerTCellLine(lines);
    EXPECT_TRUE(lines.isEmpty());

    // Tabs fill the cells in row order and wrap at the column count, so the fourth text lands in
    // row 1. Cells past the last text are empty.
    t.Props.AplayTableProperty(TableProp::Text, QStringLiteral("a\tb\tc\td"));
    EXPECT_EQ(t.Texts(), (QStringList{"a|b|c", "d||", "||"}));
    EXPECT_EQ(t.Props.GetTableMinSize(), QSizeF(60, 80));

    TInteractiveEntries entries;
    TBrimLinks links;
    // Entries and links are parallel lists: item i of each belongs to row i. They must be changed
    // together.
    for (int i = 0; i < 3; ++i) {
        entries.Items.Add(new TInteractiveEntry)->Title = QString::number(i);
        links.Items.Add(new TBrimLink)->Title = QString::number(i);
    }
    t.Props.UpdateInteractiveLinks(entries, links);
    EXPECT_EQ(t.Grid()->GetRow(2)->Link, links.Items.Items(2));
    // A row inserted at the top takes the entry appended for it.
    TInsertCommand *ins = t.Commands.InsertRowCommand();
    ins->MultiIndexList = {0};
    ins->InsertMode = timPrepend;
    ins->InsertNum = 1;
    ASSERT_TRUE(ins->Execute());
    entries.Items.Add(new TInteractiveEntry)->Title = QStringLiteral("new");
    links.Items.Add(new TBrimLink)->Title = QStringLiteral("new");
    t.Props.UpdateInteractiveLinks(entries, links);
    QStringList titles;
    for (const auto &e : entries.Items)
        titles << e->Title;
    EXPECT_EQ(titles, (QStringList{"new", "0", "1", "2"}));
    EXPECT_EQ(t.Grid()->GetRow(0)->Link->Title, QStringLiteral("new"));
    // Deleting rows trims the lists; fewer items than rows never reach past them.
    TDeleteCommand *del = t.Commands.DeleteRowCommand();
    del->MultiIndexList = {0, 1};
    ASSERT_TRUE(del->Execute());
    t.Props.UpdateInteractiveLinks(entries, links);
    // Two of the four rows are gone, so both lists shrink to two items.
    EXPECT_EQ(entries.Count(), 2);
    EXPECT_EQ(links.Count(), 2);
    TInteractiveEntries few;
    TBrimLinks none;
    t.Resize(6, 3);
    // Six rows meet two empty lists. The update does not add the missing items, so the count stays
    // zero.
    t.Props.UpdateInteractiveLinks(few, none);
    EXPECT_EQ(few.Count(), 0);
}

// The shared service bound to a table as the table does when it receives the editor.
void BindTableEditService(TEditService &AService, TTableRig &ATable)
{
    // The service holds pointers into the rig and owns none of it; rebinding to another rig
    // replaces all three.
    AService.SetSelectorService(&ATable.Selector);
    AService.SetCommandService(&ATable.Commands);
    AService.SetDataDaoFacade(ATable.Dao());
}

// The plain click must come first, because it sets the anchor from which the Shift+click spans the
// block. Merged cells can make the result larger than the corners given.
void SelectTableBlock(TTableRig &ATable, int ATop, int ALeft, int ABottom, int ARight)
{
    ATable.Selector.SelectCell(ATable.Cell(ATop, ALeft), tsmNormal);
    ATable.Selector.SelectCell(ATable.Cell(ABottom, ARight), tsmShift);
}

TEST(TableEdit, CopyGivesTheMergedTextOnce)
{
    TTableRig t;
    TEditService service;
    BindTableEditService(service, t);
    t.SetTexts(QStringLiteral("A|/c|d"));
    ASSERT_TRUE(t.Merge(0, 0, 0, 1, false));
    SelectTableBlock(t, 0, 0, 1, 1);
    // The call returns false although the copy is made, as the checks below show, so the result
    // does not tell whether anything was copied.
    EXPECT_FALSE(service.CopySelCellsContent());
    // The covered slot adds neither text nor a tab, so the first line is just A. Rows are parted
    // by a carriage return and a line feed.
    EXPECT_EQ(service.CopyText(), QStringLiteral("A\r\nc\td"));
    EXPECT_EQ(GetClipboardText(), service.CopyText());
    EXPECT_EQ(service.ComboRanges(), (QList<QRect>{Bounds(0, 0, 1, 0)}));

    t.SetTexts(QStringLiteral("a|b|c/d|e|f/g|h|d"));
    // The split has to come before the second SetTexts, so that slot (0, 1) has a cell of its own
    // to take its text.
    t.Map()->SplitCell(t.Cell(0, 0));
    t.SetTexts(QStringLiteral("a|b|c/d|e|f/g|h|d"));
    t.Selector.SelectCell(t.Cell(0, 0), tsmNormal);
    t.Selector.SelectCell(t.Cell(2, 2), tsmCtrl);
    service.CopySelCellsContent();
    // The two corners give a structure of three entries, but the text has only two lines of two
    // fields: row 1 and column 1, where nothing is selected, leave no trace in it.
    ASSERT_EQ(service.CopyStructure().size(), 3);
    EXPECT_EQ(service.CopyText(), QStringLiteral("a\t\r\n\td"));
}

TEST(TableEdit, PasteTilesTheCopyOverTheSelection)
{
    struct Case
    {
        QRect Selection;
        QStringList Texts;
    };
    // A 2 by 2 copy is repeated as often as it fits whole. Five rows by three columns take two
    // tiles down and one across, leaving row 4 and column 2 alone. A single selected cell takes
    // the full copy from there on, and in the last corner only the part inside the table is
    // written.
    const Case cases[] = {
        {Bounds(0, 0, 2, 4), {"a|b|", "c|d|", "a|b|", "c|d|", "||"}},
        {Bounds(1, 1, 1, 1), {"||", "|a|b", "|c|d", "||", "||"}},
        {Bounds(2, 4, 2, 4), {"||", "||", "||", "||", "||a"}},
    };
    for (const Case &c : cases) {
        TTableRig t;
        t.Resize(5, 3);
        TEditService service;
        BindTableEditService(service, t);
        t.SetTexts(QStringLiteral("a|b/c|d"));
        SelectTableBlock(t, 0, 0, 1, 1);
        service.CopySelCellsContent();
        // Clearing the source texts leaves only what the paste writes, so leftovers cannot pass
        // for pasted cells.
        t.SetTexts(QString());
        SelectTableBlock(t, c.Selection.top(), c.Selection.left(), c.Selection.bottom(), c.Selection.right());
        EXPECT_TRUE(service.PasteSelCellsContent());
        EXPECT_EQ(t.Texts(), c.Texts) << c.Selection.top() << "," << c.Selection.left();
    }
}

TEST(TableEdit, PasteOfTextFromAnotherProgram)
{
    TTableRig t;
    TEditService service;
    BindTableEditService(service, t);
    t.SetTexts(QString());
    t.Selector.SelectCell(t.Cell(1, 1), tsmNormal);
    // The clipboard now differs from the service's own copy, so the text itself is parsed: tabs
    // part the columns, line ends the rows, and the blank lines at the end add no rows.
    SetClipboardText(QStringLiteral("a\tb\r\nc\td\r\n\r\n"));
    ASSERT_TRUE(service.PasteSelCellsContent());
    EXPECT_EQ(t.Texts(), (QStringList{"||", "|a|b", "|c|d"}));
    // Lines ended by a line feed alone, and no selection: from the top-left cell.
    t.Selector.ClearSelected();
    SetClipboardText(QStringLiteral(" x \ny"));
    ASSERT_TRUE(service.PasteSelCellsContent());
    // Spaces around a text are trimmed. Row 1 keeps a and b from the first paste, because this
    // text is only one column wide.
    EXPECT_EQ(t.Texts().mid(0, 2), (QStringList{"x||", "y|a|b"}));
    // After trimming there is nothing to paste, and the call reports that with false.
    SetClipboardText(QStringLiteral(" \r\n"));
    EXPECT_FALSE(service.PasteSelCellsContent());
}

TEST(TableEdit, OneCopiedCellGoesToEverySelectedCellWithItsFormat)
{
    TTableRig t;
    TEditService service;
    BindTableEditService(service, t);
    t.SetTexts(QStringLiteral("src"));
    t.Props.AplayVariantProperty(t.Cell(0, 0), TableProp::TextColor, quint32(0xFFFF0000));
    t.Selector.SelectCell(t.Cell(0, 0), tsmNormal);
    service.CopySelCellsContent();
    t.Selector.SelectCell(t.Cell(1, 0), tsmNormal);
    // The targets are not adjacent, so they form no block to tile; the single copied cell is
    // written to each of them.
    t.Selector.SelectCell(t.Cell(2, 2), tsmCtrl);
    ASSERT_TRUE(service.PasteSelCellsContent());
    for (TCellWrapper *cell : {t.Cell(1, 0), t.Cell(2, 2)}) {
        EXPECT_EQ(cell->Text(), QStringLiteral("src"));
        EXPECT_EQ(cell->TextColor(), 0xFFFF0000u);
    }
}

TEST(TableEdit, CopiedMergesPasteOnlyWhereEveryTileFits)
{
    TTableRig t;
    t.Resize(4, 4);
    TEditService service;
    BindTableEditService(service, t);
    t.SetTexts(QStringLiteral("m|/x|y"));
    ASSERT_TRUE(t.Merge(0, 0, 0, 1, false));
    SelectTableBlock(t, 0, 0, 1, 1);
    service.CopySelCellsContent();
    // Onto (2,2): the copy fits and is merged there, with its texts.
    t.Table.Calls.clear();
    t.Selector.SelectCell(t.Cell(2, 2), tsmNormal);
    ASSERT_TRUE(service.PasteSelCellsContent());
    EXPECT_EQ(t.Cell(2, 2), t.Cell(2, 3));
    EXPECT_EQ(t.Cell(2, 2)->Text(), QStringLiteral("m"));
    EXPECT_EQ(t.Cell(3, 3)->Text(), QStringLiteral("y"));
    // The paste merges cells and writes several texts, yet the table is told of the changed matrix
    // just once.
    EXPECT_EQ(t.Table.Calls.count(QStringLiteral("MatrixChanged")), 1);
    // Onto (3,3) the merge would reach outside the table; onto row 2, column 1
    // it would cut the merged cell at (2,2): nothing changes at all.
    for (const QPoint &at : {QPoint(3, 3), QPoint(1, 2)}) {
        // The whole table is compared as XML, so a partial write to any cell, merge or property
        // would show, not only a changed text.
        const QString before = t.Props.SaveToXmlText();
        t.Selector.SelectCell(t.Cell(at.y(), at.x()), tsmNormal);
        EXPECT_FALSE(service.PasteSelCellsContent());
        EXPECT_EQ(t.Props.SaveToXmlText(), before);
    }
}

TEST(TableEdit, ADestroyedTableLeavesCopyAndPasteHarmless)
{
    // Repeated calls return the same instance, which is why its pointers and its copy can outlive
    // a single table.
    TEditService *service = UTableServices::EditService();
    ASSERT_EQ(service, UTableServices::EditService());
    auto first = std::make_unique<TTableRig>();
    first->SetTexts(QStringLiteral("p|q/r|s"));
    ASSERT_TRUE(first->Merge(0, 0, 0, 1, false));
    BindTableEditService(*service, *first);
    SelectTableBlock(*first, 0, 0, 1, 1);
    service->CopySelCellsContent();
    // Destroying the rig must reset the service's three pointers; otherwise the next copy or paste
    // would reach into freed objects.
    first.reset();
    EXPECT_EQ(service->SelectorService(), nullptr);
    EXPECT_EQ(service->CommandService(), nullptr);
    EXPECT_EQ(service->DataDaoFacade(), nullptr);
    // Paste into none, and into a table that has not received the editor.
    TTableRig second;
    const QString before = second.Props.SaveToXmlText();
    // The second table has a selection, but the service is not bound to it, so each call below
    // must return false and leave it unchanged.
    second.Selector.SelectCell(second.Cell(0, 0), tsmNormal);
    EXPECT_FALSE(service->PasteSelCellsContent());
    EXPECT_FALSE(service->CopySelCellsContent());
    EXPECT_FALSE(service->SwitchSelect(0x27));
    EXPECT_EQ(second.Props.SaveToXmlText(), before);
    // The copy itself belongs to the service and can still go to another table.
    BindTableEditService(*service, second);
    // The copy was taken from a table that no longer exists, so it must hold its own texts and
    // merged ranges and not pointers to the old cells.
    ASSERT_TRUE(service->PasteSelCellsContent());
    EXPECT_EQ(second.Cell(0, 1), second.Cell(0, 0));
    EXPECT_EQ(second.Cell(1, 1)->Text(), QStringLiteral("s"));
    // The shared instance is released at the end so that its copy and bindings do not carry over
    // into other tests; the local pointer is not used after this.
    UTableServices::FreeEditService();
}

} // namespace
