// The table model: the new table, merging, inserting and deleting around
// merged cells, splitting, property resolution with styles and fonts, and
// the small utilities and value names.
#include "data/TableTestSupport.h"

#include "components/data/UTableCommon.h"
#include "components/data/UTableUtils.h"
#include "talvik/TalvikError.h"

#include <QSet>

using namespace tabletest;

namespace {

// Pins the geometry and texts of a new table, and what lookups outside it return: a zero rectangle
// or null, with no exception.
TEST(TableModel, NewTableIsThreeByThreeWithHeaderTexts)
{
    TTableRig t;
    const TTableData *data = t.Dao()->GetTableData();
    EXPECT_EQ(data->RowCount(), 3);
    EXPECT_EQ(data->ColCount(), 3);
    // Three columns of 180 make 540, and three rows of 30 make 90. The minimum height of 80 is a
    // separate value, smaller than the actual height.
    EXPECT_EQ(data->TableWidth(), 540);
    EXPECT_EQ(data->TableHeight(), 90);
    EXPECT_EQ(data->TableMinHeight(), 80);
    EXPECT_EQ(t.Texts(), (QStringList{"Column 1|Column 2|Column 3", "||", "||"}));
    EXPECT_EQ(t.Map()->CurrentCells().size(), 9);
    // The row comes first in the call while the rectangle starts with x: column 2 begins at 2 *
    // 180 = 360 and row 1 at 30.
    EXPECT_EQ(data->GetCellArea(1, 2), QRectF(360, 30, 180, 30));
    EXPECT_EQ(data->GetCellArea(3, 0), QRectF(0, 0, 0, 0));
    EXPECT_EQ(data->GetRowArea(-1), QRectF(0, 0, 0, 0));
    EXPECT_EQ(t.Grid()->GetRow(3), nullptr);
    EXPECT_EQ(t.Cell(0, 3), nullptr);
    // Nine cells give nine fields with eight tabs between them. Row ends are not marked, so the
    // column count is needed to read the text back.
    EXPECT_EQ(t.Dao()->GetTableText(), QStringLiteral("Column 1\tColumn 2\tColumn 3\t\t\t\t\t\t"));
}

TEST(TableModel, MergeCombinesTextsAndCoversTheBlock)
{
    TTableRig t;
    t.SetTexts(QStringLiteral("A|B/C|D"));
    ASSERT_TRUE(t.Merge(0, 0, 1, 1));
    TCellWrapper *merged = t.Cell(0, 0);
    // Texts are joined row by row, left to right, with two spaces between them.
    EXPECT_EQ(merged->Text(), QStringLiteral("A  B  C  D"));
    EXPECT_EQ(merged->IndexBounds(), Bounds(0, 0, 1, 1));
    EXPECT_TRUE(merged->IsEnable());
    EXPECT_EQ(merged->Area(), QRectF(0, 0, 360, 60));
    // Each slot of the block leads to the same wrapper, so a lookup by any covered row and column
    // finds the merged cell.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(t.Cell(r, c), merged);
        }
    // The table text repeats the merged text for each slot it covers. With three columns, the
    // block takes fields 0, 1, 3 and 4, and field 2 is the empty cell beside it.
    EXPECT_EQ(t.Dao()->GetTableText().split('\t').mid(0, 5),
              (QStringList{"A  B  C  D", "A  B  C  D", "", "A  B  C  D", "A  B  C  D"}));
    // The absorbed cells are retired, not freed.
    EXPECT_EQ(t.Map()->InvalidCells().size(), 3);
    EXPECT_FALSE(t.Map()->InvalidCells().first()->IsEnable());
}

TEST(TableModel, MergeWithoutCombiningTakesTheFirstText)
{
    TTableRig t;
    t.SetTexts(QStringLiteral("|B/C|D"));
    ASSERT_TRUE(t.Merge(0, 0, 1, 1, false));
    // The top-left cell is empty, so the text comes from the first cell that has one in row order,
    // which is B.
    EXPECT_EQ(t.Cell(0, 0)->Text(), QStringLiteral("B"));
    // The table ends at row 2 and column 2, so a block reaching index 3 is refused outright
    // instead of being cut down to fit.
    EXPECT_FALSE(t.Merge(2, 2, 3, 3));
    EXPECT_FALSE(t.Merge(-1, 0, 0, 0));
}

TEST(TableModel, InsertingRowsInsideAndBesideAMergedCell)
{
    struct Case
    {
        // The new row goes in before this index, so an index equal to the row count appends.
        int Index;
        QRect Bounds;
    };
    // The cell covers rows 0..2 of column 0.
    const Case cases[] = {{1, Bounds(0, 0, 0, 3)}, {2, Bounds(0, 0, 0, 3)}, {0, Bounds(0, 1, 0, 3)},
                          {3, Bounds(0, 0, 0, 2)}};
    // An insert at 1 or 2 falls inside the cell and stretches it to rows 0..3. At 0 it pushes the
    // cell down to rows 1..3, and at 3 the row lands below and the cell keeps its bounds.
    for (const Case &c : cases) {
        TTableRig t;
        ASSERT_TRUE(t.Merge(0, 0, 2, 0));
        TCellWrapper *merged = t.Cell(0, 0);
        ASSERT_TRUE(t.Grid()->DoInsertRow(c.Index));
        // The insert works on the grid; the map is rebuilt before slots are looked up by their new
        // indexes.
        t.Map()->ReBuild();
        EXPECT_EQ(merged->IndexBounds(), c.Bounds) << "insert at " << c.Index;
        EXPECT_EQ(t.Cell(c.Bounds.top(), 0), merged);
        EXPECT_EQ(t.Dao()->RowCount(), 4);
        // Every slot has a cell after the rebuild.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 3; ++col) {
                EXPECT_NE(t.Cell(r, col), nullptr);
            }
    }
    TTableRig t;
    EXPECT_FALSE(t.Grid()->DoInsertRow(-1));
    // With three rows, 3 is the last index accepted, since it appends; 4 would leave a gap.
    EXPECT_FALSE(t.Grid()->DoInsertRow(4));
}

TEST(TableModel, DeletingTheRowsOfAMergedCellRetiresIt)
{
    TTableRig t;
    t.Resize(4, 3);
    t.SetTexts(QStringLiteral("a|b|c/d|e|f/g|h|i/j|k|l"));
    ASSERT_TRUE(t.Merge(0, 0, 2, 0));
    TCellWrapper *merged = t.Cell(0, 0);
    // Going from the bottom up keeps the indexes still to be deleted valid. Counting up would skip
    // rows, because the ones below move up after each deletion.
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(t.Grid()->DoDeleteRow(i));
    }
    t.Map()->ReBuild();
    EXPECT_FALSE(merged->IsEnable());
    EXPECT_TRUE(t.Map()->InvalidCells().contains(merged));
    EXPECT_EQ(t.Texts(), (QStringList{"j|k|l"}));
    EXPECT_EQ(t.Grid()->InvalidRows().size(), 3);
    // A removed row is kept in the invalid list with index -1, so code that still holds a pointer
    // to it can tell that it has left the table.
    EXPECT_EQ(t.Grid()->InvalidRows().first()->ItemIndex(), -1);
    // The last row and column stay.
    EXPECT_FALSE(t.Grid()->DoDeleteRow(0));
    // Three columns allow two deletions; the third call would remove the last column and is
    // refused.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(t.Grid()->DoDeleteCol(0));
    }
    EXPECT_FALSE(t.Grid()->DoDeleteCol(0));
}

TEST(TableModel, SplitLeavesTheTextTopLeftAndNewEmptyCells)
{
    TTableRig t;
    t.SetTexts(QStringLiteral("x|y|z/u|v|w"));
    ASSERT_TRUE(t.Merge(0, 0, 1, 2));
    TCellWrapper *merged = t.Cell(0, 0);
    // Flag and value are set separately, and the fill takes effect only with both. It gives the
    // split something that could wrongly spread to the new cells.
    merged->SetPropertyEnable(TableProp::CellFillColor, true);
    merged->SetVariantProperty(TableProp::CellFillColor, quint32(0xFF112233));
    ASSERT_TRUE(t.Map()->SplitCell(merged));
    EXPECT_EQ(t.Cell(0, 0), merged);
    EXPECT_EQ(merged->IndexBounds(), Bounds(0, 0, 0, 0));
    EXPECT_EQ(merged->BackColor(), 0xFF112233u);
    QList<TCellWrapper *> fresh;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            if (r || c)
                fresh << t.Cell(r, c);
    // The 2 by 3 block has six slots. Without the kept top-left cell there must be five different
    // wrappers, so a wrapper shared by two slots would make the set smaller.
    EXPECT_EQ(QSet<TCellWrapper *>(fresh.begin(), fresh.end()).size(), 5);
    for (TCellWrapper *cell : fresh) {
        EXPECT_TRUE(cell->Text().isEmpty());
        EXPECT_EQ(cell->BackColor(), 0xFFFFFFFFu);
        EXPECT_FALSE(cell->IsPropertyEnable(TableProp::CellFillColor));
    }
    // After the split the cell covers a single slot, so there is nothing left to split.
    EXPECT_FALSE(t.Map()->SplitCell(merged));
}

TEST(TableModel, StyleFillsShowWhereNothingIsSetExplicitly)
{
    TTableRig t;
    t.Resize(6, 3);
    TTableData *data = t.Dao()->GetTableData();
    data->SetStyle(tsTitle);
    EXPECT_EQ(t.Cell(0, 1)->BackColor(), 0xFF999999u);
    EXPECT_EQ(t.Cell(1, 1)->BackColor(), 0xFFFFFFFFu);
    data->SetStyle(tsInterlace);
    // Interlacing counts rows from zero: even rows stay white and odd ones turn grey.
    const TAlphaColor expected[] = {0xFFFFFFFF, 0xFFEEEEEE, 0xFFFFFFFF, 0xFFEEEEEE, 0xFFFFFFFF, 0xFFEEEEEE};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(t.Cell(r, 0)->BackColor(), expected[r]) << "row " << r;
    }
    // An explicit fill on the row beats the style: row 1 was grey by interlacing and now shows
    // green, though nothing was set on the cell itself.
    TRowData *row1 = t.Grid()->GetRow(1);
    row1->SetVariantProperty(TableProp::CellFillColor, quint32(0xFF00FF00));
    row1->SetPropertyEnable(TableProp::CellFillColor, true);
    EXPECT_EQ(t.Cell(1, 0)->BackColor(), 0xFF00FF00u);
}

TEST(TableModel, NewCellsTakeTheFontOfTheirRowOrColumn)
{
    TTableRig t;
    t.SetTexts(QStringLiteral("a|b"));
    ASSERT_TRUE(t.Merge(0, 0, 0, 1));
    TCellWrapper *existing = t.Cell(1, 1);
    const QString oldFamily = existing->FontFamily();
    TRowData *row0 = t.Grid()->GetRow(0);
    // The row gets its font while slot (0, 1) is still covered by the merge, so the cell freed by
    // the split is created after the row's setting exists.
    row0->SetVariantProperty(TableProp::TextFontStyles, QStringLiteral("[fsItalic]"));
    row0->SetPropertyEnable(TableProp::TextFontStyles, true);
    ASSERT_TRUE(t.Map()->SplitCell(t.Cell(0, 0)));
    TCellWrapper *freed = t.Cell(0, 1);
    EXPECT_TRUE(freed->FontStyles().testFlag(fsItalic));
    // The row sets only the styles, yet the new cell has its font family flag on as well.
    EXPECT_TRUE(freed->IsPropertyEnable(TableProp::TextFontFamily));
    // A row's font is taken over when a cell is created, not looked up on reading as a fill is.
    // The surviving cell of the same row therefore stays upright.
    EXPECT_FALSE(t.Cell(0, 0)->FontStyles().testFlag(fsItalic));
    EXPECT_EQ(existing->FontFamily(), oldFamily);
    EXPECT_FALSE(existing->FontStyles().testFlag(fsItalic));
}

TEST(TableModel, CellPropertiesAndFlags)
{
    TTableRig t;
    TCellWrapper *cell = t.Cell(1, 1);
    int notified = 0;
    cell->OnTextPropertyChange = [&](TCellData *) { ++notified; };
    cell->SetVariantProperty(TableProp::TextSize, 20);
    cell->SetVariantProperty(TableProp::CellFillColor, quint32(0xFF010203));
    // Two properties were written but only the text size counts as a text property; the fill does
    // not raise the callback.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(cell->FontSize(), 12); // no flag: the default shows
    cell->SetPropertyEnable(TableProp::TextSize, true);
    EXPECT_EQ(cell->FontSize(), 20);
    // A border flag carries the edit-index flag.
    cell->SetPropertyEnable(TableProp::CellLineColor, true);
    EXPECT_TRUE(cell->IsFlag(dfEditIndex));
    cell->SetVariantProperty(TableProp::CellLineColor, quint32(0xFF0000FF), 7);
    EXPECT_EQ(cell->EditIndex(), 7);
    // The last argument is an edit index, and only the border write stores it. The text colour
    // passes 9, but the cell keeps 7.
    cell->SetVariantProperty(TableProp::TextColor, quint32(0xFF0000FF), 9);
    EXPECT_EQ(cell->EditIndex(), 7);
    EXPECT_EQ(cell->GetVariantProperty(TableProp::CellWidth).toDouble(), 180.0);
    EXPECT_FALSE(cell->IsPropertyEnable(QStringLiteral("NoSuchProperty")));
    EXPECT_FALSE(TTableUtils::GetDefaultProperty(QStringLiteral("NoSuchProperty")).isValid());

    TCellWrapper *target = t.Cell(2, 2);
    // The paste carries the text properties together with their flags, so the size 20 really shows
    // in the target.
    target->PasteTextFrom(*cell->CopyCellData());
    EXPECT_EQ(target->FontSize(), 20);
    EXPECT_TRUE(target->IsPropertyEnable(TableProp::TextSize));
    EXPECT_EQ(target->BackColor(), 0xFFFFFFFFu); // fill is not pasted
}

TEST(TableUtils, IndexRangesAndNames)
{
    // Anything but two numbers with one comma gives (0, 0), so a malformed string cannot be told
    // from a real "0,0".
    const std::pair<const char *, QPoint> ranges[] = {
        {"2,5", QPoint(2, 5)}, {"7", QPoint(0, 0)}, {"1,2,3", QPoint(0, 0)}, {"a,1", QPoint(0, 0)}, {"", QPoint(0, 0)}};
    for (const auto &[text, range] : ranges) {
        EXPECT_EQ(TTableUtils::GetIndexRange(QString::fromLatin1(text)), range) << text;
    }
    EXPECT_EQ(TTableUtils::RectToRowRangeStr(Bounds(1, 2, 3, 4)), QStringLiteral("2,4"));
    EXPECT_EQ(TTableUtils::RectToColRangeStr(Bounds(1, 2, 3, 4)), QStringLiteral("1,3"));
    EXPECT_EQ(FontStylesToString(TFontStyles(fsBold) | fsUnderline), QStringLiteral("[fsBold,fsUnderline]"));
    EXPECT_EQ(StringToFontStyles(QStringLiteral("[fsBold,fsUnderline]")), TFontStyles(fsBold) | fsUnderline);
    // The strict parser throws on an unknown style name, while the lenient one drops that name and
    // keeps the rest.
    EXPECT_THROW(StringToFontStyles(QStringLiteral("[fsWide]")), EConvertError);
    EXPECT_EQ(StringToFontStylesLenient(QStringLiteral("[fsWide,fsItalic]")), TFontStyles(fsItalic));
    // An unknown alignment name falls back to the left without an exception.
    EXPECT_EQ(StringToHoriAlign(QStringLiteral("Center")), HaLeft);
    EXPECT_EQ(StringToVertAlign(QStringLiteral("VaBottom")), VaBottom);
    EXPECT_EQ(StrokeDashToString(SdDashDot), QStringLiteral("SdDashDot"));
    EXPECT_EQ(TTableUtils::GetDefaultProperty(TableProp::CellWidth).toDouble(), 180.0);
    EXPECT_TRUE(TTableUtils::IsTextHeightProp(TableProp::FontWeightStyle));
    EXPECT_FALSE(TTableUtils::IsTextHeightProp(TableProp::TextColor));
    // The result is the smallest block holding both: columns 0..1 and rows 1..3.
    EXPECT_EQ(TTableHelper::ComboRange(Bounds(1, 1, 1, 1), Bounds(0, 2, 0, 3)), Bounds(0, 1, 1, 3));
    // GetIndex reads the number before the comma and reports failure as -1, which cannot be
    // mistaken for a valid index.
    EXPECT_EQ(TTableHelper::GetIndex(QStringLiteral("2,3")), 2);
    EXPECT_EQ(TTableHelper::GetIndex(QStringLiteral("x,3")), -1);
}

} // namespace
