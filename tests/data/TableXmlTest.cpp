// The table's XML: what a new table writes, round trips, recovery from
// missing and damaged values, per-side borders of older files, and the
// text form an undo step keeps.
#include "data/TableTestSupport.h"

#include "libs/vxlib/USysUtils.h"
#include "support/TestSupport.h"

#include <QFile>

using namespace tabletest;

namespace {

// Each test builds its own TTableRig and works on it through the property service. LoadTableXml
// parses text and hands the top element to ReadFromXML, while SaveTableXml adds a control element
// and lets SaveToXML fill it. Checks look at the written nodes, at the cells read back, or at
// both. ExpectUsableTable is the common last step for damaged and incomplete input; it merges the
// whole table, so checks on single cells and texts have to come before it.
QString TableXmlFixture(const char *AName)
{
    QFile file(QStringLiteral(BRIM_TESTS_DIR "/data/fixtures/") + QString::fromLatin1(AName));
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value. If
    // the file does not open, the failure is recorded under its name and the text comes back
    // empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << AName;
    return QString::fromUtf8(file.readAll());
}

// Reads the control element of the text into the table.
void LoadTableXml(TTableRig &ATable, const QString &AXml)
{
    pugi::xml_document doc;
    // A failed parse leaves only this helper, not the calling test, so the test runs on with the
    // table as it was before the call.
    ASSERT_TRUE(LoadXmlDocument(doc, AXml.toUtf8()));
    // The top element is passed on whatever its name is; the tests load both "control" and "c"
    // roots.
    ATable.Props.ReadFromXML(doc.document_element());
}

// The table written into a fresh control element.
QString SaveTableXml(TTableRig &ATable, pugi::xml_document *AKeep = nullptr)
{
    pugi::xml_document local;
    // Node handles point into their document, so a test that wants to inspect nodes passes its own
    // AKeep, which outlives this call. AKeep should be empty: a second root would be added after
    // the first, and document_element() would still return the first.
    pugi::xml_document &doc = AKeep ? *AKeep : local;
    pugi::xml_node root = doc.append_child("control");
    ATable.Props.SaveToXML(root);
    return XmlDocumentText(doc);
}

TEST(TableXml, NewTableWritesNineCellsThreeRowsThreeColumns)
{
    TTableRig t;
    pugi::xml_document doc;
    SaveTableXml(t, &doc);
    const pugi::xml_node root = doc.document_element();
    QStringList ranges;
    int withText = 0;
    for (const pugi::xml_node &cell : root.child("cells").children("cell")) {
        // Both attributes hold "first,last", inclusive. The joined key is rows before columns, so
        // "0,0/1,1" is the single cell in row 0, column 1.
        ranges << QString::fromUtf8(cell.attribute("rows").value()) + QLatin1Char('/')
                + QString::fromUtf8(cell.attribute("cols").value());
        // Counts the cells that carry a text element at all; of the nine cells only three have
        // one.
        withText += cell.child("text") ? 1 : 0;
        EXPECT_FALSE(cell.child("textHeight"));
        EXPECT_TRUE(cell.child("font"));
    }
    // The order matters as well as the content: cells are written row by row, left to right.
    EXPECT_EQ(ranges, (QStringList{"0,0/0,0", "0,0/1,1", "0,0/2,2", "1,1/0,0", "1,1/1,1", "1,1/2,2", "2,2/0,0",
                                   "2,2/1,1", "2,2/2,2"}));
    EXPECT_EQ(withText, 3);
    int rows = 0;
    for (const pugi::xml_node &row : root.child("rows").children("row")) {
        EXPECT_STREQ(row.attribute("height").value(), "30");
        EXPECT_STREQ(row.child_value("isAutoRowHeight"), "True");
        ++rows;
    }
    EXPECT_EQ(rows, 3);
    int cols = 0;
    for (const pugi::xml_node &col : root.child("cols").children("col")) {
        EXPECT_STREQ(col.attribute("width").value(), "180");
        ++cols;
    }
    EXPECT_EQ(cols, 3);
    // The table-level font elements are always written; the others only when set.
    EXPECT_STREQ(root.child_value("textStyles"), "[]");
    EXPECT_FALSE(root.child("backColor"));
}

TEST(TableXml, WritingReadingAndWritingAgainGivesTheSameXml)
{
    TTableRig t;
    t.Resize(4, 4);
    // The first row mixes XML special characters, a non-ASCII letter and a tab, all of which must
    // come through escaping unchanged. It has three texts for four columns, so cell (0, 3) stays
    // empty.
    t.SetTexts(QStringLiteral("a b&<c>|é\t?|x/1|2|3|4/5|6|7|8/9|10|11|12"));
    // Merge takes top and left first: rows 1 to 2, columns 0 to 1, so one cell covers four slots.
    ASSERT_TRUE(t.Merge(1, 0, 2, 1));
    t.Grid()->GetRow(0)->SetItemValue(37.5f);
    t.Grid()->GetRow(2)->SetIsAutoHeight(false);
    t.Grid()->GetCol(3)->SetItemValue(64);
    // The row and column items were changed directly on the grid, so the cell map is rebuilt by
    // hand, as Resize does.
    t.Map()->ReBuild();
    t.Cell(3, 3)->SetTextHeight(44);
    // From here on properties are set at row, column, cell and table level, so that each level has
    // something to write and to read back.
    TSetRowPropCommand *rows = t.Commands.SetRowCommonPropCommand();
    rows->MultiIndexList = {0};
    rows->PropName = TableProp::CellFillColor;
    rows->PropValue = quint32(0xFF123456);
    ASSERT_TRUE(rows->Execute());
    TSetColPropCommand *cols = t.Commands.SetColCommonPropCommand();
    cols->MultiIndexList = {2};
    cols->PropName = TableProp::TextAlign;
    cols->PropValue = int(HaRight);
    ASSERT_TRUE(cols->Execute());
    t.Props.AplayVariantProperty(t.Cell(3, 3), TableProp::CellLineColor, quint32(0xFFAA0000));
    t.Props.AplayVariantProperty(t.Cell(3, 3), TableProp::TextFontStyles, QStringLiteral("[fsUnderline]"));
    TSetTablePropCommand *table = t.Commands.SetTableCommonPropCommand();
    table->PropName = TableProp::TextSize;
    table->PropValue = 15;
    ASSERT_TRUE(table->Execute());

    const QString first = SaveTableXml(t);
    TTableRig back;
    LoadTableXml(back, first);
    const QString second = SaveTableXml(back);
    // Equal texts show that writing is stable, but a value dropped by the first save would be
    // missing from both. The checks below therefore compare the loaded table with the values set
    // above.
    EXPECT_EQ(first, second);

    EXPECT_EQ(back.Texts(), t.Texts());
    EXPECT_EQ(back.RowHeights(), (QList<float>{37.5f, 30, 30, 30}));
    EXPECT_EQ(back.ColWidths(), (QList<float>{180, 180, 180, 64}));
    EXPECT_FALSE(back.Grid()->GetRow(2)->IsAutoHeight());
    // Bounds takes left before top, the other way round from Merge: columns 0 to 1, rows 1 to 2.
    // Slot (2, 1) is the far corner of the merged cell and must report the whole range.
    EXPECT_EQ(back.Cell(2, 1)->IndexBounds(), Bounds(0, 1, 1, 2));
    // The colour was set on row 0 only, so the cell gets it from its row; in the same way the
    // alignment of (3, 2) comes from column 2.
    EXPECT_EQ(back.Cell(0, 3)->BackColor(), 0xFF123456u);
    EXPECT_EQ(back.Cell(3, 2)->TextHAlign(), HaRight);
    EXPECT_EQ(back.Cell(3, 3)->BorderColor(), 0xFFAA0000u);
    EXPECT_EQ(back.Cell(3, 3)->EditIndex(), t.Cell(3, 3)->EditIndex());
    EXPECT_EQ(back.Cell(3, 3)->TextHeight(), 44);
    EXPECT_TRUE(back.Cell(3, 3)->FontStyles().testFlag(fsUnderline));
    // The size was set on the table alone and has to reach a cell that has none of its own.
    EXPECT_EQ(back.Cell(1, 1)->FontSize(), 15);
    // Edit stamps go on above the largest one read.
    EXPECT_GT(back.Props.PeekTopCellEditIndex(), back.Dao()->GetTopEditIndex());
    // The font elements set their flags when read (the documented difference).
    EXPECT_TRUE(back.Grid()->GetRow(1)->IsFlag(dfFontStyles));
    // The source table never had this flag set on the row, so the flag in the loaded table comes
    // from reading. The saved text is the same either way.
    EXPECT_FALSE(t.Grid()->GetRow(1)->IsFlag(dfFontStyles));
}

TEST(TableXml, AMergedCellIsWrittenOnce)
{
    TTableRig t;
    // The leading "/" leaves row 0 empty and puts "m" in row 1, column 0, the top left slot of the
    // range merged next.
    t.SetTexts(QStringLiteral("/m"));
    ASSERT_TRUE(t.Merge(1, 0, 2, 1));
    pugi::xml_document doc;
    SaveTableXml(t, &doc);
    int count = 0;
    for (const pugi::xml_node &cell : doc.document_element().child("cells").children("cell")) {
        if (QString::fromUtf8(cell.child_value("text")) == QLatin1String("m")) {
            EXPECT_STREQ(cell.attribute("rows").value(), "1,2");
            EXPECT_STREQ(cell.attribute("cols").value(), "0,1");
        }
        ++count;
    }
    // Nine slots less the four merged ones, plus the one cell that covers them: 9 - 4 + 1 = 6.
    EXPECT_EQ(count, 6);
    // The table text goes by slot, not by cell, so the merged text appears once for each of its
    // four slots.
    EXPECT_EQ(t.Dao()->GetTableText().count(QLatin1String("m")), 4);
}

TEST(TableXml, MissingValuesReadAsTheirDefaults)
{
    TTableRig t;
    LoadTableXml(t, QStringLiteral("<control><cells><cell><text>only</text></cell></cells>"
                                   "<rows><row/><row height=\"45.5\"/></rows><cols><col/></cols></control>"));
    EXPECT_EQ(t.RowHeights(), (QList<float>{30, 45.5f}));
    // A column without a width reads as 100, which is not the 180 a new table writes for its
    // columns.
    EXPECT_EQ(t.ColWidths(), (QList<float>{100}));
    EXPECT_TRUE(t.Grid()->GetRow(0)->IsAutoHeight());
    // The cell element has no rows or cols attribute and lands in the first slot.
    EXPECT_EQ(t.Cell(0, 0)->Text(), QStringLiteral("only"));
    EXPECT_EQ(t.Cell(0, 0)->TextHeight(), 30);
    EXPECT_EQ(t.Cell(0, 0)->TextHAlign(), HaCenter);
    // No cell element covers row 1, yet the slot still has a cell, with an empty text.
    EXPECT_EQ(t.Cell(1, 0)->Text(), QString());
}

// Damaged tables load into a usable table: the layout holds, merging and
// saving work, every slot is covered by a cell that covers it.
void ExpectUsableTable(TTableRig &ATable)
{
    const TTableData *data = ATable.Dao()->GetTableData();
    // Fatal, because the loops and the last comparison need at least one row and one column.
    ASSERT_GE(data->RowCount(), 1);
    ASSERT_GE(data->ColCount(), 1);
    EXPECT_EQ(ATable.Map()->MatrixRowCount(), data->RowCount());
    for (int r = 0; r < data->RowCount(); ++r)
        for (int c = 0; c < data->ColCount(); ++c) {
            const TCellWrapper *cell = ATable.Cell(r, c);
            ASSERT_NE(cell, nullptr);
            // The bounds hold columns as x and rows as y, hence QPoint(c, r). A merged cell is met
            // once for each slot it covers and must contain every one of them.
            EXPECT_TRUE(cell->IndexBounds().contains(QPoint(c, r))) << r << "," << c;
        }
    EXPECT_GT(data->TableWidth(), 0);
    EXPECT_FALSE(SaveTableXml(ATable).isEmpty());
    // Changes the table: everything is selected and merged into one cell. The result of Execute is
    // not checked, and in a 1 by 1 table the final comparison sets the only slot against itself.
    ATable.Selector.SelectAll();
    TComboCellCommand *combo = ATable.Commands.ComboCellCommand();
    ATable.Selector.GetSelectedCells(combo->MultiCellList);
    combo->Execute();
    EXPECT_EQ(ATable.Cell(data->RowCount() - 1, data->ColCount() - 1), ATable.Cell(0, 0));
}

TEST(TableXml, DamagedElementsFallBack)
{
    TTableRig t;
    LoadTableXml(t, TableXmlFixture("table-damaged.xml"));
    EXPECT_EQ(t.RowHeights(), (QList<float>{30, 30}));
    // A width that is no number or not positive falls back; a large one is a width.
    EXPECT_EQ(t.ColWidths(), (QList<float>{100, 100, 1e9f}));
    EXPECT_TRUE(t.Grid()->GetRow(0)->IsAutoHeight());
    // "tall" and "clipped" each show up in both rows because their cells span rows 0 and 1; the
    // text is listed once per slot.
    EXPECT_EQ(t.Texts(), (QStringList{"tall|at origin|clipped", "tall||clipped"}));
    EXPECT_TRUE(t.Cell(0, 0)->FontStyles().testFlag(fsBold));
    EXPECT_EQ(t.Cell(0, 2)->IndexBounds(), Bounds(2, 0, 2, 1));
    const TTableData *data = t.Dao()->GetTableData();
    // The table's own alignment has to count as set, and not merely return a default when asked.
    EXPECT_TRUE(data->IsPropertyEnable(TableProp::TextAlign));
    EXPECT_EQ(data->GetVariantProperty(TableProp::TextAlign).toInt(), int(HaLeft));
    ExpectUsableTable(t);
}

// A table whose XML lists no rows or columns gets one for every row and
// column a cell starts in; a span reaching further (a damaged "0,99999") is
// held to those instead of making the table as large as the span says.
TEST(TableXml, TablesWithoutRowsOrColumnsGetOneForEachRowAndColumnACellStartsIn)
{
    struct Case
    {
        const char *Xml;
        int Rows;
        int Cols;
        QStringList Texts;
    };
    // In the first case cells start at rows 0 and 2 and columns 0 and 3, giving 3 by 4 with empty
    // slots between. The reversed range "2,0" yields a single row. In the last case the starts are
    // rows 0 and 1 and columns 0 and 1, so the table is 2 by 2; the span of "d" is cut to rows 0
    // to 1 and covers all four slots, leaving none to "e".
    const Case cases[] = {
        {"<c><cells><cell rows=\"0,0\" cols=\"0,0\"><text>a</text></cell>"
         "<cell rows=\"2,2\" cols=\"3,3\"><text>z</text></cell></cells></c>",
         3, 4, {"a|||", "|||", "|||z"}},
        {"<c><cells><cell rows=\"2,0\" cols=\"0,0\"><text>r</text></cell></cells><cols><col width=\"50\"/></cols></c>",
         1, 1, {"r"}},
        {"<c/>", 1, 1, {""}},
        {"<c><cells><cell rows=\"0,99999\" cols=\"0,0\"><text>d</text></cell></cells></c>", 1, 1, {"d"}},
        {"<c><cells><cell rows=\"0,99999\" cols=\"0,1\"><text>d</text></cell>"
         "<cell rows=\"1,1\" cols=\"1,1\"><text>e</text></cell></cells></c>", 2, 2, {"d|d", "d|d"}},
    };
    for (const Case &c : cases) {
        TTableRig t;
        LoadTableXml(t, QString::fromLatin1(c.Xml));
        EXPECT_EQ(t.Dao()->RowCount(), c.Rows) << c.Xml;
        EXPECT_EQ(t.Dao()->ColCount(), c.Cols) << c.Xml;
        EXPECT_EQ(t.Texts(), c.Texts) << c.Xml;
        ExpectUsableTable(t);
        // What is written back is as small as the table.
        EXPECT_LT(SaveTableXml(t).size(), 8000) << c.Xml;
    }
}

TEST(TableXml, PerSideBordersSurviveSaveAndReload)
{
    TTableRig t;
    LoadTableXml(t, TableXmlFixture("table-old-borders.xml"));
    TCellWrapper *left = t.Cell(0, 0);
    // The flag decides where GetCellLine takes its lines from, so the checks on single sides mean
    // nothing without it.
    ASSERT_TRUE(left->IsOldVersion);
    EXPECT_EQ(left->GetCellLine(DtLeft).Color, 0xFFFF0000u);
    EXPECT_EQ(left->GetCellLine(DtLeft).Thinckness, 2);
    EXPECT_EQ(left->GetCellLine(DtRight).Color, 0xFFC5C5C5u);
    EXPECT_TRUE(left->GetCellLine(DtUp).IsShow);
    EXPECT_FALSE(t.Cell(0, 1)->GetCellLine(DtUp).IsShow);
    EXPECT_EQ(t.Cell(0, 1)->GetCellLine(DtDown).DashMode, SdDot);
    // The flag belongs to a cell, not to the table: old and current cells can stand side by side.
    EXPECT_FALSE(t.Cell(1, 0)->IsOldVersion);

    const QString saved = SaveTableXml(t);
    // Colours are written as unsigned decimals: 4294901760 is 0xFFFF0000, the left colour checked
    // above.
    EXPECT_TRUE(saved.contains(QLatin1String("<leftBorderColor>4294901760</leftBorderColor>")));
    TTableRig back;
    LoadTableXml(back, saved);
    ASSERT_TRUE(back.Cell(0, 0)->IsOldVersion);
    EXPECT_EQ(back.Cell(0, 0)->GetCellLine(DtLeft).Color, 0xFFFF0000u);
    EXPECT_EQ(back.Cell(0, 1)->GetCellLine(DtDown).DashMode, SdDot);
    EXPECT_EQ(SaveTableXml(back), saved);

    // Once a border of the cell is edited, its own settings take over.
    back.Props.AplayVariantProperty(back.Cell(0, 0), TableProp::CellLineColor, quint32(0xFF00FF00));
    EXPECT_FALSE(back.Cell(0, 0)->IsOldVersion);
    EXPECT_EQ(back.Cell(0, 0)->GetCellLine(DtLeft).Color, 0xFF00FF00u);
    // Searches the whole text, so no cell at all may still write this element.
    EXPECT_FALSE(SaveTableXml(back).contains(QLatin1String("leftBorderColor")));
    // A row's border edit clears the cell's own flag, and the old lines too.
    TSetRowPropCommand *rows = back.Commands.SetRowCommonPropCommand();
    rows->MultiIndexList = {0};
    rows->PropName = TableProp::CellLineVisible;
    rows->PropValue = false;
    ASSERT_TRUE(rows->Execute());
    EXPECT_FALSE(back.Cell(0, 1)->IsOldVersion);
    EXPECT_FALSE(back.Cell(0, 1)->GetCellLine(DtUp).IsShow);
}

TEST(TableXml, SnapshotTextRestoresTheTableAndRefusesDamagedText)
{
    TTableRig t;
    t.SetTexts(QStringLiteral("p|q"));
    // Rows 0 to 1 of column 0 become one cell, so the snapshot has to carry a merge as well as
    // texts and a style.
    ASSERT_TRUE(t.Merge(0, 0, 1, 0));
    t.Props.AplayTableProperty(QStringLiteral("TableStyle"), int(tsInterlace));
    const QString snapshot = t.Props.SaveToXmlText();
    TTableRig other;
    ASSERT_TRUE(other.Props.ReadFromXmlText(snapshot));
    EXPECT_EQ(other.Props.SaveToXmlText(), snapshot);
    EXPECT_EQ(other.Dao()->GetTableData()->Style(), tsInterlace);
    // Both slots must return the same cell object, not two cells with equal content.
    EXPECT_EQ(other.Cell(1, 0), other.Cell(0, 0));

    // A cut off document, an empty text, plain text and a document type with an entity are all
    // refused.
    for (const char *damaged : {"<table><rows>", "", "not xml at all", "<!DOCTYPE x [<!ENTITY e \"e\">]><x>&e;</x>"}) {
        // Declared inside the loop so that a message from the previous text cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(other.Props.ReadFromXmlText(QString::fromLatin1(damaged), &error)) << damaged;
        EXPECT_TRUE(error.startsWith(QLatin1String("The table data is damaged"))) << error.toStdString();
        // A refused text must leave the table as the last good snapshot set it, with nothing half
        // read.
        EXPECT_EQ(other.Props.SaveToXmlText(), snapshot);
    }
}

} // namespace
