// The table's edit commands: sizes with their limits and Redo, automatic row
// heights, insert and delete, merge and split with their notifications,
// properties at every level, transactions, and undo and redo of every
// command through the table's XML snapshot.
#include "data/TableTestSupport.h"

#include <cmath>
#include <limits>

using namespace tabletest;

namespace {

// Checks the commands that change a table. Each test builds a fresh TTableRig, fills in a
// command's fields, runs Execute and reads the result from the grid, while the rig's table records
// the notifications in Calls. Execute returns false and leaves the table alone when the input is
// refused or nothing would change. A command's own Redo puts back the state from before its last
// Execute, whereas undo and redo for whole tables go through an XML snapshot. A new table has
// three columns of 180 and three rows of 30.
TEST(TableCommands, RowAndColumnSizesKeepTheMinimum)
{
    TTableRig t;
    TBatchAdjustGridCommand *cols = t.Commands.ChangeColWidthCommand();
    // Index 9 lies outside the table. It is passed over and does not stop the change to columns 0
    // and 2.
    cols->MultiIndexList = {0, 2, 9};
    // The minimum is 20, so 19 is refused outright and not raised to the limit.
    cols->NewValue = 19;
    EXPECT_FALSE(cols->Execute());
    cols->NewValue = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(cols->Execute());
    // Sizes are cut down to whole numbers, so 20.9 becomes 20 and just meets the minimum.
    cols->NewValue = 20.9f;
    ASSERT_TRUE(cols->Execute());
    EXPECT_EQ(t.ColWidths(), (QList<float>{20, 180, 20}));
    EXPECT_EQ(t.Table.Calls, (QStringList{"TableAreaChanged"}));
    EXPECT_FALSE(cols->Execute()); // nothing differs any more
    cols->NewValue = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(cols->Execute());
    // The command sets no upper limit: the page limit is the table's own rule.
    cols->NewValue = 99999.5f;
    ASSERT_TRUE(cols->Execute());
    EXPECT_EQ(t.ColWidths(), (QList<float>{99999, 180, 99999}));
    // Goes back one Execute, to the widths of 20, and not to the 180 the table began with.
    ASSERT_TRUE(cols->Redo());
    EXPECT_EQ(t.ColWidths(), (QList<float>{20, 180, 20}));

    TBatchAdjustGridCommand *rows = t.Commands.ChangeRowHeightCommand();
    rows->MultiIndexList = {1};
    rows->NewValue = 55.7f;
    // Setting a height by hand also makes the row fixed. Redo has to bring back both the height
    // and the automatic mode, or the row would no longer follow its text.
    ASSERT_TRUE(rows->Execute());
    EXPECT_EQ(t.RowHeights(), (QList<float>{30, 55, 30}));
    EXPECT_FALSE(t.Grid()->GetRow(1)->IsAutoHeight());
    ASSERT_TRUE(rows->Redo());
    EXPECT_EQ(t.RowHeights(), (QList<float>{30, 30, 30}));
    EXPECT_TRUE(t.Grid()->GetRow(1)->IsAutoHeight());
}

TEST(TableCommands, TableWidthScalesEveryColumn)
{
    struct Case
    {
        QList<float> Widths;
        float NewWidth;
        QList<float> Expected;
    };
    // Columns are scaled by new width over old, in whole numbers: 180 * 500 / 540 is 166.7, and
    // 166 + 167 + 167 makes exactly 500. Scaling 100 to 15 falls under the minimum, so each column
    // gets 20 and the table ends at 60, wider than the 45 asked for.
    const Case cases[] = {
        {{180, 180, 180}, 500, {166, 167, 167}},
        {{100, 100, 100}, 45, {20, 20, 20}},
        {{100, 300}, 800, {200, 600}},
        // No upper limit: far wider than a page.
        {{180, 180, 180}, 9000, {3000, 3000, 3000}},
        // A table without width shares the new width evenly.
        {{0, 0}, 100, {50, 50}},
    };
    for (const Case &c : cases) {
        TTableRig t;
        // The rig starts with three columns, so surplus ones go until the count fits the case.
        while (t.Grid()->ColCount() > c.Widths.size())
            t.Grid()->DoDeleteCol(0);
        for (int i = 0; i < c.Widths.size(); ++i)
            t.Grid()->GetCol(i)->SetItemValue(c.Widths.at(i));
        // The grid was changed directly here and not through a command, so the map has to be
        // rebuilt by hand before a command runs.
        t.Map()->ReBuild();
        TChangeTableWidthCommand *cmd = t.Commands.ChangeTableWidthCommand();
        cmd->NewValue = c.NewWidth;
        ASSERT_TRUE(cmd->Execute()) << c.NewWidth;
        EXPECT_EQ(t.ColWidths(), c.Expected) << c.NewWidth;
        // Guards the case of widths 0 and 0, where scaling by the old width would divide by zero.
        EXPECT_FALSE(std::isnan(t.Dao()->GetTableData()->TableWidth()));
        ASSERT_TRUE(cmd->Redo());
        EXPECT_EQ(t.ColWidths(), c.Widths);
    }
    TTableRig t;
    // 540 is already the width of three columns of 180, so there is nothing to do.
    t.Commands.ChangeTableWidthCommand()->NewValue = 540;
    EXPECT_FALSE(t.Commands.ChangeTableWidthCommand()->Execute());
}

TEST(TableCommands, AdjustingBetweenColumnsKeepsTheTableWidth)
{
    struct Case
    {
        int Index;
        float NewValue;
        bool Changed;
        QList<float> Expected;
    };
    // What one column gains its right neighbour loses: 200 leaves 360 - 200 = 160. The last column
    // has no such neighbour, so the table itself grows, from 540 to 610. Asking for 400 gives 360
    // - 20 = 340. The same width, a width under 20 and an index outside the table change nothing.
    const Case cases[] = {
        {0, 200, true, {200, 160, 180}},
        {2, 250, true, {180, 180, 250}},
        // The neighbour never goes below the minimum width.
        {0, 400, true, {340, 20, 180}},
        {0, 180, false, {180, 180, 180}},
        {0, 19, false, {180, 180, 180}},
        {5, 100, false, {180, 180, 180}},
    };
    for (const Case &c : cases) {
        TTableRig t;
        TAdjustBetweenColCommand *cmd = t.Commands.AdjustColWidthCommand();
        cmd->AdjustIndex = c.Index;
        cmd->NewValue = c.NewValue;
        EXPECT_EQ(cmd->Execute(), c.Changed) << c.Index << " " << c.NewValue;
        EXPECT_EQ(t.ColWidths(), c.Expected) << c.Index << " " << c.NewValue;
        if (c.Changed) {
            ASSERT_TRUE(cmd->Redo());
            EXPECT_EQ(t.ColWidths(), (QList<float>{180, 180, 180}));
        }
    }
}

TEST(TableCommands, AutomaticRowHeightsFollowTheOneRowCells)
{
    TTableRig t;
    t.Cell(0, 0)->SetTextHeight(18);
    t.Cell(0, 1)->SetTextHeight(44.6f);
    t.Cell(1, 0)->SetTextHeight(12);
    ASSERT_TRUE(t.Merge(2, 1, 2, 2) && true);
    t.Resize(4, 3);
    // This cell covers two rows, so its height of 90 can't be assigned to either of them and must
    // not stretch row 2.
    ASSERT_TRUE(t.Merge(2, 0, 3, 0));
    t.Cell(2, 0)->SetTextHeight(90); // merged over two rows: does not count
    TAdjustByTextComamnd *cmd = t.Commands.AdjustRowHeightCommand();
    cmd->MultiIndexList = {0, 1, 2};
    ASSERT_TRUE(cmd->Execute());
    // Row 0 takes its tallest text, 44.6 cut to 44. The text of 12 in row 1 is lower than 30 and
    // does not shrink the row.
    EXPECT_EQ(t.RowHeights(), (QList<float>{44, 30, 30, 30}));
    // A row with a fixed height keeps it.
    t.Grid()->GetRow(0)->SetIsAutoHeight(false);
    // The taller text makes sure that the false below comes from the fixed height and not from an
    // unchanged measure.
    t.Cell(0, 1)->SetTextHeight(80);
    EXPECT_FALSE(cmd->Execute());
    // Switching automatic heights back on measures again; Redo puts the fixed height back.
    TRecoveryAutoHeightCommand *recovery = t.Commands.RecoveryAutoHeightCommand();
    recovery->MultiIndexList = {0};
    ASSERT_TRUE(recovery->Execute());
    EXPECT_EQ(t.RowHeights().first(), 80);
    EXPECT_TRUE(t.Grid()->GetRow(0)->IsAutoHeight());
    ASSERT_TRUE(recovery->Redo());
    EXPECT_EQ(t.RowHeights().first(), 44);
    EXPECT_FALSE(t.Grid()->GetRow(0)->IsAutoHeight());
}

TEST(TableCommands, TableHeightChangesTheLastRowDownToTheMinimum)
{
    TTableRig t;
    TChangeTableHeightCommand *cmd = t.Commands.ChangeTableHeightCommand();
    // Cut to 130, of which the first two rows keep 60, so the last gets 70. It becomes fixed, as
    // with a height set by hand.
    cmd->NewValue = 130.8f;
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(t.RowHeights(), (QList<float>{30, 30, 70}));
    EXPECT_FALSE(t.Grid()->GetRow(2)->IsAutoHeight());
    ASSERT_TRUE(cmd->Redo());
    EXPECT_EQ(t.RowHeights(), (QList<float>{30, 30, 30}));
    EXPECT_TRUE(t.Grid()->GetRow(2)->IsAutoHeight());
    // No upper limit either.
    cmd->NewValue = 9000;
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(t.RowHeights(), (QList<float>{30, 30, 8940}));
    // The last row stops at its minimum of 20 and the others keep their 30, so the table ends at
    // 80 and not at 10.
    cmd->NewValue = 10;
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(t.Dao()->GetTableData()->TableHeight(), 80);
    EXPECT_EQ(t.Dao()->GetTableData()->TableHeight(), t.Dao()->GetTableData()->TableMinHeight());
    EXPECT_FALSE(cmd->Execute()); // already at the minimum
    cmd->NewValue = 80;
    EXPECT_FALSE(cmd->Execute());
}

TEST(TableCommands, InsertAtTheListedPositionAsManyAsAsked)
{
    TTableRig t;
    t.Resize(4, 3);
    t.SetTexts(QStringLiteral("0/1/2/3"));
    TInsertCommand *cmd = t.Commands.InsertRowCommand();
    // The order of the list does not follow the rows. Appending goes behind row 3 and prepending
    // goes before row 1, so new rows land outside the listed range.
    cmd->MultiIndexList = {3, 1};
    cmd->InsertMode = timAppend;
    cmd->InsertNum = 2;
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(t.Dao()->RowCount(), 6);
    EXPECT_EQ(t.Texts().mid(0, 6), (QStringList{"0||", "1||", "2||", "3||", "||", "||"}));
    cmd->InsertMode = timPrepend;
    cmd->InsertNum = 1;
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(t.Texts().at(1), QStringLiteral("||"));
    EXPECT_EQ(t.Texts().at(2), QStringLiteral("1||"));
    // A value outside the enumeration must be refused and not treated as one of the two known
    // modes.
    cmd->InsertMode = static_cast<TTableInsertMode>(7);
    EXPECT_FALSE(cmd->Execute());
    cmd->InsertMode = timAppend;
    cmd->MultiIndexList.clear();
    EXPECT_FALSE(cmd->Execute());
    cmd->MultiIndexList = {0};
    // Asking for no rows is refused, as is an empty list, and the table stays as it is.
    cmd->InsertNum = 0;
    EXPECT_FALSE(cmd->Execute());
    // As many as asked, however far the table then reaches.
    cmd->InsertNum = 400;
    ASSERT_TRUE(cmd->Execute());
    // 4 rows at the start, then 2, 1 and 400 more make 407, each 30 high.
    EXPECT_EQ(t.Dao()->RowCount(), 407);
    EXPECT_EQ(t.Dao()->GetTableData()->TableHeight(), 407 * 30);

    TInsertCommand *cols = t.Commands.InsertColCommand();
    cols->MultiIndexList = {0};
    cols->InsertMode = timPrepend;
    cols->InsertNum = 1;
    ASSERT_TRUE(cols->Execute());
    EXPECT_EQ(t.Dao()->ColCount(), 4);
    // The new first column moves the old cells one place to the right.
    EXPECT_EQ(t.Cell(0, 1)->Text(), QStringLiteral("0"));
}

TEST(TableCommands, DeleteFromTheLargestIndexWithoutRepeats)
{
    TTableRig t;
    t.SetTexts(QStringLiteral("a/b/c"));
    TDeleteCommand *cmd = t.Commands.DeleteRowCommand();
    // Row 2 has to go before row 0. The other way round the rows would move up, index 2 would
    // point past the end and c would be left.
    cmd->MultiIndexList = {0, 2};
    ASSERT_TRUE(cmd->Execute());
    EXPECT_EQ(t.Texts(), (QStringList{"b||"}));
    TTableRig u;
    u.SetTexts(QStringLiteral("a/b/c"));
    // A repeated index counts once. Taken one by one, the second 1 would delete c as well.
    u.Commands.DeleteRowCommand()->MultiIndexList = {1, 1, 1};
    ASSERT_TRUE(u.Commands.DeleteRowCommand()->Execute());
    EXPECT_EQ(u.Texts(), (QStringList{"a||", "c||"}));
    // 5 and -1 are outside the table and are skipped. Of the two rows left one stays, since a
    // table can't lose its last row.
    u.Commands.DeleteRowCommand()->MultiIndexList = {0, 1, 5, -1};
    ASSERT_TRUE(u.Commands.DeleteRowCommand()->Execute());
    EXPECT_EQ(u.Dao()->RowCount(), 1); // the last row stays
    TDeleteCommand *cols = u.Commands.DeleteColCommand();
    // The same rule for columns: all three are listed and one remains.
    cols->MultiIndexList = {0, 1, 2};
    ASSERT_TRUE(cols->Execute());
    EXPECT_EQ(u.Dao()->ColCount(), 1);
}

TEST(TableCommands, MergeAndSplitNotifyTheTable)
{
    TTableRig t;
    TComboCellCommand *combo = t.Commands.ComboCellCommand();
    // The two cells leave a gap at column 1 and don't form a rectangle, so they can't be merged. A
    // single cell is refused as well. Neither try may notify the table.
    combo->MultiCellList = {t.Cell(0, 0), t.Cell(0, 2)};
    EXPECT_FALSE(combo->Execute());
    combo->MultiCellList = {t.Cell(0, 0)};
    EXPECT_FALSE(combo->Execute());
    EXPECT_TRUE(t.Table.Calls.isEmpty());
    combo->MultiCellList = {t.Cell(0, 0), t.Cell(0, 1), t.Cell(1, 0), t.Cell(1, 1)};
    ASSERT_TRUE(combo->Execute());
    EXPECT_EQ(t.Table.Calls, (QStringList{"RefreshSelect", "PropertyChanged:Text", "MatrixChanged"}));
    // The texts are joined with two spaces. The two cells from the second row add nothing here.
    EXPECT_EQ(t.Cell(0, 0)->Text(), QStringLiteral("Column 1  Column 2"));

    t.Table.Calls.clear();
    TSplitCellCommand *split = t.Commands.SplitCellCommand();
    // Neither cell is merged, so there is nothing to split and the table hears nothing.
    split->MultiCellList = {t.Cell(2, 2), t.Cell(0, 2)};
    EXPECT_FALSE(split->Execute());
    EXPECT_TRUE(t.Table.Calls.isEmpty());
    // One merged cell in the list is enough for the split to run, and the plain one beside it does
    // no harm.
    split->MultiCellList = {t.Cell(2, 2), t.Cell(0, 0)};
    ASSERT_TRUE(split->Execute());
    EXPECT_EQ(t.Table.Calls, (QStringList{"RefreshSelect", "PropertyChanged:Text", "MatrixChanged", "ClearSelect",
                                          "PropertyChanged:Text"}));
    // A merged block gives the same cell object at each of its positions, so two different
    // pointers show that the block is really apart.
    EXPECT_NE(t.Cell(1, 1), t.Cell(0, 0));
}

TEST(TableCommands, ATransactionNotifiesOnceAtTheEnd)
{
    TTableRig t;
    TComboCellCommand *combo = t.Commands.ComboCellCommand();
    // From here notifications are held back until EndTransation. The merges themselves take effect
    // at once, and two of them lead to one set of calls.
    combo->BeginTransation();
    combo->MultiCellList = {t.Cell(0, 0), t.Cell(0, 1)};
    ASSERT_TRUE(combo->Execute());
    combo->MultiCellList = {t.Cell(2, 0), t.Cell(2, 1)};
    ASSERT_TRUE(combo->Execute());
    EXPECT_TRUE(t.Table.Calls.isEmpty());
    combo->EndTransation();
    EXPECT_EQ(t.Table.Calls, (QStringList{"RefreshSelect", "PropertyChanged:Text", "MatrixChanged"}));
}

TEST(TableCommands, EachLevelShowsItsValueOverTheLevelsAbove)
{
    TTableRig t;
    TCellWrapper *cell = t.Cell(1, 1);
    // The cell gets a colour of its own first, so that the table's value has something narrower to
    // replace.
    t.Props.AplayVariantProperty(cell, TableProp::CellFillColor, quint32(0xFF000001));
    TSetTablePropCommand *table = t.Commands.SetTableCommonPropCommand();
    table->TableData = t.Dao()->GetTableData();
    table->PropName = TableProp::CellFillColor;
    table->PropValue = quint32(0xFF0000AA);
    ASSERT_TRUE(table->Execute());
    for (int c = 0; c < 3; ++c) {
        // The cell at column 1 has lost its own colour too: a value set for the whole table takes
        // the place of those set below it.
        EXPECT_EQ(t.Cell(1, c)->BackColor(), 0xFF0000AAu);
    }
    TSetRowPropCommand *row = t.Commands.SetRowCommonPropCommand();
    row->MultiIndexList = {1};
    row->PropName = TableProp::CellFillColor;
    row->PropValue = quint32(0xFF00BB00);
    ASSERT_TRUE(row->Execute());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(t.Cell(1, c)->BackColor(), 0xFF00BB00u);
    }
    EXPECT_EQ(t.Cell(0, 0)->BackColor(), 0xFF0000AAu);
    TSetColPropCommand *col = t.Commands.SetColCommonPropCommand();
    col->MultiIndexList = {2};
    col->PropName = TableProp::CellFillColor;
    col->PropValue = quint32(0xFFCC0000);
    ASSERT_TRUE(col->Execute());
    // Column 2 was set after row 1, so where they cross the column's colour shows. The rest of the
    // row keeps the row's colour.
    EXPECT_EQ(t.Cell(1, 2)->BackColor(), 0xFFCC0000u);
    EXPECT_EQ(t.Cell(1, 1)->BackColor(), 0xFF00BB00u);
    EXPECT_TRUE(t.Table.Calls.contains(QStringLiteral("PropertyChanged:CellFillColor")));
    // There is no row 7, so the command has nothing to set and reports false.
    row->MultiIndexList = {7};
    EXPECT_FALSE(row->Execute());
}

// What one command does to a table, given the table.
struct TUndoCase
{
    const char *Name;
    // Prepares the table as needed, runs one command and returns what Execute said. The loop below
    // requires true, so each case must really change something.
    std::function<bool(TTableRig &)> Run;
};

TEST(TableCommands, EveryCommandUndoesAndRedoesThroughTheSnapshot)
{
    const TUndoCase cases[] = {
        {"row height",
         [](TTableRig &t) {
             auto *c = t.Commands.ChangeRowHeightCommand();
             c->MultiIndexList = {1};
             c->NewValue = 64;
             return c->Execute();
         }},
        {"column width",
         [](TTableRig &t) {
             auto *c = t.Commands.ChangeColWidthCommand();
             c->MultiIndexList = {0, 2};
             c->NewValue = 77;
             return c->Execute();
         }},
        {"between columns",
         [](TTableRig &t) {
             auto *c = t.Commands.AdjustColWidthCommand();
             c->AdjustIndex = 1;
             c->NewValue = 100;
             return c->Execute();
         }},
        {"row heights by text",
         [](TTableRig &t) {
             // The text has to be taller than the row's 30, or the command would find nothing to
             // change.
             t.Cell(0, 0)->SetTextHeight(52);
             auto *c = t.Commands.AdjustRowHeightCommand();
             c->MultiIndexList = {0};
             return c->Execute();
         }},
        {"automatic heights again",
         [](TTableRig &t) {
             // Rows begin in automatic mode, so this one is fixed first to give the command a mode
             // to switch back.
             t.Grid()->GetRow(2)->SetIsAutoHeight(false);
             t.Cell(2, 0)->SetTextHeight(61);
             auto *c = t.Commands.RecoveryAutoHeightCommand();
             c->MultiIndexList = {2};
             return c->Execute();
         }},
        {"table width",
         [](TTableRig &t) {
             t.Commands.ChangeTableWidthCommand()->NewValue = 300;
             return t.Commands.ChangeTableWidthCommand()->Execute();
         }},
        {"table height",
         [](TTableRig &t) {
             t.Commands.ChangeTableHeightCommand()->NewValue = 150;
             return t.Commands.ChangeTableHeightCommand()->Execute();
         }},
        {"insert rows",
         [](TTableRig &t) {
             auto *c = t.Commands.InsertRowCommand();
             c->MultiIndexList = {1};
             c->InsertMode = timAppend;
             c->InsertNum = 3;
             return c->Execute();
         }},
        {"insert columns",
         [](TTableRig &t) {
             auto *c = t.Commands.InsertColCommand();
             c->MultiIndexList = {0};
             c->InsertMode = timPrepend;
             c->InsertNum = 1;
             return c->Execute();
         }},
        {"delete rows",
         [](TTableRig &t) {
             auto *c = t.Commands.DeleteRowCommand();
             c->MultiIndexList = {0, 2};
             return c->Execute();
         }},
        {"delete columns",
         [](TTableRig &t) {
             auto *c = t.Commands.DeleteColCommand();
             // Column 1 is part of the merged cell in the first row, so this also tests a deletion
             // that cuts through a merge.
             c->MultiIndexList = {1};
             return c->Execute();
         }},
        {"merge",
         [](TTableRig &t) {
             auto *c = t.Commands.ComboCellCommand();
             // A full block of two by two that stays clear of the cells already merged in row 0.
             c->MultiCellList = {t.Cell(1, 1), t.Cell(1, 2), t.Cell(2, 1), t.Cell(2, 2)};
             return c->Execute();
         }},
        {"split",
         [](TTableRig &t) {
             auto *c = t.Commands.SplitCellCommand();
             // Relies on the loop having merged the first two cells of row 0 before the case runs.
             // Without that the split would be refused.
             c->MultiCellList = {t.Cell(0, 0)};
             return c->Execute();
         }},
        {"table property",
         [](TTableRig &t) {
             auto *c = t.Commands.SetTableCommonPropCommand();
             c->PropName = TableProp::TextColor;
             c->PropValue = quint32(0xFF336699);
             return c->Execute();
         }},
        {"row property",
         [](TTableRig &t) {
             auto *c = t.Commands.SetRowCommonPropCommand();
             c->MultiIndexList = {2};
             c->PropName = TableProp::CellLineWidth;
             c->PropValue = 3;
             c->TopIndex = 40;
             return c->Execute();
         }},
        {"column property",
         [](TTableRig &t) {
             auto *c = t.Commands.SetColCommonPropCommand();
             c->MultiIndexList = {0};
             c->PropName = TableProp::TextVAlign;
             c->PropValue = int(VaBottom);
             return c->Execute();
         }},
        {"cell property",
         [](TTableRig &t) {
             auto *c = t.Commands.SetCellCommonPropCommand();
             c->MultiCellList = {t.Cell(2, 2)};
             c->PropName = TableProp::Text;
             c->PropValue = QStringLiteral("typed");
             c->TopIndex = 41;
             return c->Execute();
         }},
        {"read from XML",
         [](TTableRig &t) {
             pugi::xml_document doc;
             EXPECT_TRUE(LoadXmlDocument(doc, "<c><rows><row height=\"50\"/></rows><cols><col/></cols></c>"));
             auto *c = t.Commands.InitFromXmlCommand();
             // The node is only a handle into doc, so Execute has to run while doc is still alive.
             // The text describes a single cell in a row of 50, which replaces the table of three
             // by three.
             c->XML = doc.document_element();
             return c->Execute();
         }},
    };
    for (const TUndoCase &c : cases) {
        TTableRig t;
        t.SetTexts(QStringLiteral("a|b|c/d|e|f/g|h|i"));
        // Each case starts with a merged cell, so the snapshot has to carry merges as well as
        // texts and sizes.
        ASSERT_TRUE(t.Merge(0, 0, 0, 1));
        // The snapshot is taken after the setup but before the case runs. What a case prepares for
        // itself is therefore undone along with its command.
        const QString before = t.Props.SaveToXmlText();
        ASSERT_TRUE(c.Run(t)) << c.Name;
        const QString after = t.Props.SaveToXmlText();
        // If a change did not show in the XML, reading the old snapshot could not undo it, and the
        // later checks would pass for nothing.
        EXPECT_NE(before, after) << c.Name;
        const QStringList textsAfter = t.Texts();
        // Undo: the old snapshot is read into the changed table, and saving again must give the
        // same text to the letter.
        ASSERT_TRUE(t.Props.ReadFromXmlText(before)) << c.Name;
        EXPECT_EQ(t.Props.SaveToXmlText(), before) << c.Name;
        // Both positions of the merged cell show its joined text, so the merge has come back and
        // not just the words.
        EXPECT_EQ(t.Texts().first(), QStringLiteral("a  b|a  b|c")) << c.Name;
        // Redo: the later snapshot goes into the table that has just been undone, again compared
        // by its XML and its texts.
        ASSERT_TRUE(t.Props.ReadFromXmlText(after)) << c.Name;
        EXPECT_EQ(t.Props.SaveToXmlText(), after) << c.Name;
        EXPECT_EQ(t.Texts(), textsAfter) << c.Name;
    }
}

TEST(TableCommands, CommandsWithoutATableTellNobody)
{
    // Commands made without a table (as a snapshot read is) tell nobody.
    TPropertyService props;
    TCommandService commands(&props, nullptr);
    TComboCellCommand *combo = commands.ComboCellCommand();
    TDataDaoFacade *dao = props.DataDaoFacade();
    // Two cells, one above the other, form a rectangle, so the merge is valid and would notify a
    // table if there were one.
    combo->MultiCellList = {dao->GetCell(0, 0), dao->GetCell(1, 0)};
    EXPECT_TRUE(combo->Execute());
    // The callback receives the new command and sets its fields before the caller gets it. The
    // cast in it relies on this service making a command that changes sizes, which the
    // dynamic_cast below confirms.
    std::unique_ptr<TBaseCommand> made =
        commands.CreateCommand(QStringLiteral("any"), [](TBaseCommand *ACmd) {
            static_cast<TBatchAdjustGridCommand *>(ACmd)->NewValue = 44;
        });
    auto *batch = dynamic_cast<TBatchAdjustGridCommand *>(made.get());
    ASSERT_NE(batch, nullptr);
    batch->MultiIndexList = {0};
    EXPECT_TRUE(batch->Execute());
    // The height of row 0 has changed, so the command made here works on rows and not on columns.
    EXPECT_EQ(dao->GetTableData()->RowHeights().first(), 44);
}

} // namespace
