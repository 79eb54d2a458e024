/*
 * Keeps a table's selection, applies properties to it, holds the editing commands and moves cell
 * contents through the clipboard. TPropertyService creates and owns the TDataDaoFacade, and the
 * selector and command services take that same facade from it when they are built, so they depend
 * on its lifetime. A click or drag changes the selector's source lists, UpdateSelected derives the
 * combined selection from them, and the property service turns that selection into commands for
 * the table, rows, columns and cells. TEditService reads the same selection to copy cells and to
 * decide where a paste lands. SetService has to link the services before a property can be applied
 * to a selection.
 */
#include "components/data/UTableServices.h"

#include "components/data/UTableCommon.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "libs/vxlib/USysUtilsVcl.h"
#include "resources/UBrimTypes.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Works as a set union that keeps the order of first arrival. Membership is a linear search, so
// the cost grows with the product of both list lengths.
template <class T>
void TableAddMissing(QList<T> &ATarget, const QList<T> &AItems)
{
    for (const T &item : AItems)
        if (!ATarget.contains(item))
            ATarget.append(item);
}

// Takes out each occurrence of an item, and items that the target does not hold have no effect.
template <class T>
void TableRemoveItems(QList<T> &ATarget, const QList<T> &AItems)
{
    for (const T &item : AItems)
        ATarget.removeAll(item);
}

// Drops negative indexes as well as duplicates, so callers can pass an ItemIndex without checking
// it first.
void TableAddIndex(QList<int> &AList, int AIndex)
{
    if (AIndex >= 0 && !AList.contains(AIndex))
        AList.append(AIndex);
}

// Delphi's Trim: characters up to the blank go at both ends.
QString TableServiceTrim(const QString &AText)
{
    // Both scans stop where they meet, so text made up only of blanks gives an empty string.
    // Blanks between words stay: a tab, "a b" and a CR come out as "a b".
    int start = 0;
    int end = static_cast<int>(AText.size());
    while (start < end && AText.at(start).unicode() <= 32)
        ++start;
    while (end > start && AText.at(end - 1).unicode() <= 32)
        --end;
    return AText.mid(start, end - start);
}

} // namespace

// ---------------------------------------------------------------- TSelectorService

TSelectorService::TSelectorService(TPropertyService *APropertyService)
    : UTableServices::TBaseService(APropertyService ? APropertyService->DataDaoFacade() : nullptr)
{
}

// Empties the source lists and the combined cell list but leaves FSelectedRows and FSelectedCols
// to UpdateSelected, which must follow. FLastMouseOnItem is kept on purpose: the Shift branches
// clear first and then still need the anchor.
void TSelectorService::ClearSelected()
{
    FMultiSelectedCells.clear();
    FRangeSelectedCells.clear();
    FMultiSelectedRows.clear();
    FRangeSelectedRows.clear();
    FMultiSelectedCols.clear();
    FRangeSelectedCols.clear();
    FSelectedCells.clear();
}

// The anchor is the fixed end of a Shift selection. FLastMouseOnItem can hold a cell, a row or a
// column, so the cast gives null when the last item was of another kind, and a disabled cell does
// not count either.
TCellWrapper *TSelectorService::AnchorCell() const
{
    auto *cell = dynamic_cast<TCellWrapper *>(FLastMouseOnItem);
    return cell && cell->IsEnable() ? cell : nullptr;
}

// A row serves as anchor only while the table still returns this very object at the row's own
// index, so one that was taken out or replaced is not used.
TRowData *TSelectorService::AnchorRow() const
{
    auto *row = dynamic_cast<TRowData *>(FLastMouseOnItem);
    return row && FDataDaoFacade && FDataDaoFacade->GetRowData(row->ItemIndex()) == row ? row : nullptr;
}

// Same test as AnchorRow, made against the table's columns.
TColData *TSelectorService::AnchorCol() const
{
    auto *col = dynamic_cast<TColData *>(FLastMouseOnItem);
    return col && FDataDaoFacade && FDataDaoFacade->GetColData(col->ItemIndex()) == col ? col : nullptr;
}

// Rebuilds the three combined lists from the six source lists, so it has to run after each change
// to those. Cells arrive in a fixed order: picked rows, row range, picked columns, column range,
// cell range, single cells. TableAddMissing keeps a cell that lies in both a row and a column from
// appearing twice.
void TSelectorService::UpdateSelected()
{
    FSelectedCells.clear();
    FSelectedRows.clear();
    FSelectedCols.clear();
    if (!FDataDaoFacade)
        return;
    QList<TCellWrapper *> cells;
    for (TRowData *row : std::as_const(FMultiSelectedRows)) {
        FDataDaoFacade->GetRowCells(cells, row->ItemIndex());
        // Cells of a picked row leave the single-cell list. Otherwise they would stay selected one
        // by one after the row itself is toggled off. Picked columns do the same below, while
        // range rows and columns leave the list alone.
        TableRemoveItems(FMultiSelectedCells, cells);
        TableAddMissing(FSelectedCells, cells);
        TableAddMissing(FSelectedRows, FMultiSelectedRows);
    }
    for (TRowData *row : std::as_const(FRangeSelectedRows)) {
        FDataDaoFacade->GetRowCells(cells, row->ItemIndex());
        TableAddMissing(FSelectedCells, cells);
        TableAddMissing(FSelectedRows, FRangeSelectedRows);
    }
    for (TColData *col : std::as_const(FMultiSelectedCols)) {
        FDataDaoFacade->GetColCells(cells, col->ItemIndex());
        TableRemoveItems(FMultiSelectedCells, cells);
        TableAddMissing(FSelectedCells, cells);
        TableAddMissing(FSelectedCols, FMultiSelectedCols);
    }
    for (TColData *col : std::as_const(FRangeSelectedCols)) {
        FDataDaoFacade->GetColCells(cells, col->ItemIndex());
        TableAddMissing(FSelectedCells, cells);
        TableAddMissing(FSelectedCols, FRangeSelectedCols);
    }
    // Added last, so a single cell that no row, column or range covers ends up at the tail of the
    // list.
    TableAddMissing(FSelectedCells, FRangeSelectedCells);
    TableAddMissing(FSelectedCells, FMultiSelectedCells);
}

// Finds the cells of the smallest block that holds both cells and cuts through no merged cell.
// With rows 0-1 and columns 0-1 as the start, a cell spanning columns 1-2 widens the block to
// columns 0-2, and the next pass finds nothing wider and returns. A missing cell or facade gives
// an empty list.
QList<TCellWrapper *> TSelectorService::GetCoveringRange(TCellWrapper *AFirst, TCellWrapper *ASecond) const
{
    QList<TCellWrapper *> cells;
    if (!FDataDaoFacade || !AFirst || !ASecond)
        return cells;
    QRect range = TTableHelper::ComboRange(AFirst->IndexBounds(), ASecond->IndexBounds());
    // Widened until every merged cell it touches lies inside it whole.
    for (;;) {
        FDataDaoFacade->GetCellsByIndexBounds(range, cells);
        const QRect wider = TTableHelper::ComboRange(range, FDataDaoFacade->GetCellsIndexBounds(cells, false));
        if (wider == range || cells.isEmpty())
            return cells;
        range = wider;
    }
}

// Ctrl toggles the cell, Shift selects the block between the anchor and the cell, and any other
// key value selects the cell alone. A false result means that the selection was left as it was.
bool TSelectorService::SelectCell(TCellWrapper *ACell, THotKey AHotKey)
{
    if (!ACell)
        return false;
    switch (AHotKey) {
    case tsmCtrl: {
        // A cell whose top row or left column is already picked as a whole is refused:
        // UpdateSelected would strip it from the single-cell list again, so the toggle could have
        // no effect.
        const QRect b = ACell->IndexBounds();
        if (FMultiSelectedRows.contains(FDataDaoFacade->GetRowData(b.top()))
            || FMultiSelectedCols.contains(FDataDaoFacade->GetColData(b.left())))
            return false;
        // Ctrl on a cell inside a range first turns the range into single cells, so that one of
        // them can be toggled off. With the range A, B, C and a click on B, the list becomes A, B,
        // C and then A, C.
        if (FRangeSelectedCells.contains(ACell)) {
            TableAddMissing(FMultiSelectedCells, FRangeSelectedCells);
            FRangeSelectedCells.clear();
        }
        if (!FMultiSelectedCells.contains(ACell)) {
            FMultiSelectedCells.append(ACell);
            FLastMouseOnItem = ACell;
        } else {
            FMultiSelectedCells.removeAll(ACell);
            // A cell that was just deselected must not stay the anchor, or the next Shift click
            // would extend from it.
            if (FLastMouseOnItem == ACell)
                FLastMouseOnItem = nullptr;
        }
        break;
    }
    case tsmShift: {
        ClearSelected();
        // An anchor of another kind (a row or column) starts over from the clicked cell.
        if (TCellWrapper *anchor = AnchorCell()) {
            // The anchor itself is not moved, so repeated Shift clicks all measure from the same
            // cell.
            FRangeSelectedCells = GetCoveringRange(anchor, ACell);
        } else {
            FLastMouseOnItem = ACell;
            FRangeSelectedCells = {ACell};
        }
        break;
    }
    default:
        ClearSelected();
        FLastMouseOnItem = ACell;
        FMultiSelectedCells = {ACell};
        break;
    }
    UpdateSelected();
    return true;
}

// Turns a point in table coordinates into a row and a column by searching the bottom and right
// edges. IndexAtPos gives -1 outside the table, and a lookup that yields no cell is refused by the
// other overload.
bool TSelectorService::SelectCell(THotKey AHotKey, float AX, float AY)
{
    if (!FDataDaoFacade)
        return false;
    const TTableData *table = FDataDaoFacade->GetTableData();
    const int row = IndexAtPos(table->RowsBottomY(), AY);
    const int col = IndexAtPos(table->ColsRightX(), AX);
    return SelectCell(FDataDaoFacade->GetCell(row, col), AHotKey);
}

// Follows the same three cases as SelectCell, but on the row lists. Only the rows are stored here,
// and UpdateSelected looks up their cells.
bool TSelectorService::SelectRow(TRowData *ARow, THotKey AHotKey)
{
    if (!ARow || !FDataDaoFacade)
        return false;
    switch (AHotKey) {
    case tsmCtrl:
        // As with cells, a range that contains the clicked row becomes separate picks before the
        // toggle, so the rest of the range stays selected.
        if (FRangeSelectedRows.contains(ARow)) {
            TableAddMissing(FMultiSelectedRows, FRangeSelectedRows);
            FRangeSelectedRows.clear();
        }
        if (!FMultiSelectedRows.contains(ARow)) {
            FMultiSelectedRows.append(ARow);
            FLastMouseOnItem = ARow;
        } else {
            FMultiSelectedRows.removeAll(ARow);
            if (FLastMouseOnItem == ARow)
                FLastMouseOnItem = nullptr;
        }
        break;
    case tsmShift:
        ClearSelected();
        if (TRowData *anchor = AnchorRow()) {
            // Uses the anchor that survived ClearSelected, and leaves it in place for the next
            // Shift click.
            FDataDaoFacade->GetRangeRows(anchor->ItemIndex(), ARow->ItemIndex(), FRangeSelectedRows);
        } else {
            FLastMouseOnItem = ARow;
            FRangeSelectedRows = {ARow};
        }
        break;
    default:
        ClearSelected();
        FMultiSelectedRows = {ARow};
        FLastMouseOnItem = ARow;
        break;
    }
    UpdateSelected();
    return true;
}

// Column counterpart of SelectRow, with the same toggle, range and anchor rules.
bool TSelectorService::SelectCol(TColData *ACol, THotKey AHotKey)
{
    if (!ACol || !FDataDaoFacade)
        return false;
    switch (AHotKey) {
    case tsmCtrl:
        if (FRangeSelectedCols.contains(ACol)) {
            TableAddMissing(FMultiSelectedCols, FRangeSelectedCols);
            FRangeSelectedCols.clear();
        }
        if (!FMultiSelectedCols.contains(ACol)) {
            FMultiSelectedCols.append(ACol);
            FLastMouseOnItem = ACol;
        } else {
            FMultiSelectedCols.removeAll(ACol);
            if (FLastMouseOnItem == ACol)
                FLastMouseOnItem = nullptr;
        }
        break;
    case tsmShift:
        ClearSelected();
        if (TColData *anchor = AnchorCol()) {
            FDataDaoFacade->GetRangeCols(anchor->ItemIndex(), ACol->ItemIndex(), FRangeSelectedCols);
        } else {
            FLastMouseOnItem = ACol;
            FRangeSelectedCols = {ACol};
        }
        break;
    default:
        ClearSelected();
        FMultiSelectedCols = {ACol};
        FLastMouseOnItem = ACol;
        break;
    }
    UpdateSelected();
    return true;
}

// Stores the whole table as a range of cells, not as rows or columns. SelectedRowIndexes and
// SelectedColIndexes still report them, because they also look for rows and columns whose cells
// are all selected.
void TSelectorService::SelectAll()
{
    ClearSelected();
    FLastSelectCell = nullptr;
    FLastSelectRow = nullptr;
    FLastSelectCol = nullptr;
    if (FDataDaoFacade)
        FDataDaoFacade->GetTableCells(FRangeSelectedCells);
    UpdateSelected();
}

// Returns the index of the interval that holds APos, where edge i is the end of item i and the
// first item starts at 0. With edges 10, 20, 30, 40 and position 25 the search goes from 0..3 to
// 1..3 to 1..2, where 20 <= 25 <= 30 gives 2. An empty list, NaN or a position outside the edges
// gives -1.
int TSelectorService::IndexAtPos(const QList<float> &AEdges, float APos)
{
    if (AEdges.isEmpty() || std::isnan(APos) || APos < 0 || APos > AEdges.last())
        return -1;
    // Bisection over ascending edges; a position on an inner edge goes to the
    // item before it when the search reaches it from below, to the one after
    // it when it is the last interval tried. Edges out of order could keep
    // the search in place, so it ends after as many steps as there are edges.
    qsizetype lo = 0;
    qsizetype hi = AEdges.size() - 1;
    for (qsizetype step = 0; hi >= lo && step <= AEdges.size(); ++step) {
        if (APos <= AEdges.at(lo))
            return static_cast<int>(lo);
        // Testing the upper interval directly is what ends the search: with hi one above lo, mid
        // equals lo and the bounds would no longer move.
        if (hi > 0 && AEdges.at(hi - 1) <= APos && APos <= AEdges.at(hi))
            return static_cast<int>(hi);
        const qsizetype mid = (hi + lo) / 2;
        if (APos < AEdges.at(mid))
            hi = mid;
        else
            lo = mid;
    }
    return -1;
}

// Looks near the row last hovered before falling back to the search over all edges, since a drag
// mostly moves between neighbours. It only reads FLastMouseOnRowIndex; the caller records the new
// row.
int TSelectorService::RowIndexAtY(float AY) const
{
    if (!FDataDaoFacade)
        return -1;
    const TTableData *table = FDataDaoFacade->GetTableData();
    const QList<float> &bottoms = table->RowsBottomY();
    if (bottoms.isEmpty() || std::isnan(AY) || AY < 0 || AY > bottoms.last())
        return -1;
    if (FLastMouseOnRowIndex != -1) {
        const int last = FLastMouseOnRowIndex;
        // The last row is tried first, and QRectF::contains counts the border as inside, so a
        // pointer exactly on a shared edge stays with the row it was in. The x value comes from
        // the row's own centre, which leaves the decision to AY alone.
        for (int i : {last, last - 1, last + 1, last - 2, last + 2}) {
            const QRectF r = table->GetRowArea(i);
            if (i >= 0 && i < table->RowCount() && r.contains(QPointF(r.center().x(), AY)))
                return i;
        }
    }
    return IndexAtPos(bottoms, AY);
}

// Column counterpart of RowIndexAtY: the last column and two on either side are tried before the
// edge search.
int TSelectorService::ColIndexAtX(float AX) const
{
    if (!FDataDaoFacade)
        return -1;
    const TTableData *table = FDataDaoFacade->GetTableData();
    const QList<float> &rights = table->ColsRightX();
    if (rights.isEmpty() || std::isnan(AX) || AX < 0 || AX > rights.last())
        return -1;
    if (FLastMouseOnColIndex != -1) {
        const int last = FLastMouseOnColIndex;
        for (int i : {last, last - 1, last + 1, last - 2, last + 2}) {
            const QRectF r = table->GetColArea(i);
            if (i >= 0 && i < table->ColCount() && r.contains(QPointF(AX, r.center().y())))
                return i;
        }
    }
    return IndexAtPos(rights, AX);
}

// Extends a row selection while dragging. ARow is the row where the drag began and AX, AY are
// relative to it, so the range runs from ARow to the row under the pointer. During the drag
// FLastMouseOnItem holds the row reached last, not the start. A true result means that the
// selection was rebuilt.
bool TSelectorService::SelectRangeRowByMove(TRowData *ARow, float AX, float AY)
{
    if (!ARow || !FDataDaoFacade)
        return false;
    const QPointF p = ARow->LocalToAbsolute(AX, AY);
    TRowData *anchor = AnchorRow();
    if (!anchor) {
        FLastMouseOnItem = anchor = ARow;
    }
    // Moves inside the row reached last change nothing, which spares a rebuild for each mouse
    // event.
    if (anchor->AreaBound().contains(p))
        return false;
    TRowData *row = FDataDaoFacade->GetRowData(RowIndexAtY(static_cast<float>(p.y())));
    // Stored even when it is null: once the pointer leaves the rows the anchor is forgotten, and
    // the next move begins again from ARow. The selection made so far stays, because ClearSelected
    // comes after the check.
    FLastMouseOnItem = row;
    if (!row)
        return false;
    ClearSelected();
    FDataDaoFacade->GetRangeRows(ARow->ItemIndex(), row->ItemIndex(), FRangeSelectedRows);
    UpdateSelected();
    return true;
}

// Column counterpart of SelectRangeRowByMove, with the range running from ACol to the column under
// the pointer.
bool TSelectorService::SelectRangeColByMove(TColData *ACol, float AX, float AY)
{
    if (!ACol || !FDataDaoFacade)
        return false;
    const QPointF p = ACol->LocalToAbsolute(AX, AY);
    TColData *anchor = AnchorCol();
    if (!anchor) {
        FLastMouseOnItem = anchor = ACol;
    }
    if (anchor->AreaBound().contains(p))
        return false;
    TColData *col = FDataDaoFacade->GetColData(ColIndexAtX(static_cast<float>(p.x())));
    FLastMouseOnItem = col;
    if (!col)
        return false;
    ClearSelected();
    FDataDaoFacade->GetRangeCols(ACol->ItemIndex(), col->ItemIndex(), FRangeSelectedCols);
    UpdateSelected();
    return true;
}

// Extends a cell selection while dragging from ACell. Unlike the row and column versions it
// follows the pointer with a pair of grid indexes and leaves FLastMouseOnItem alone, so a later
// Shift click still uses the earlier anchor.
bool TSelectorService::SelectRangeCellByMove(TCellWrapper *ACell, float AX, float AY)
{
    if (!ACell || !ACell->IsEnable() || !FDataDaoFacade)
        return false;
    const QRectF area = ACell->Area();
    const QPointF p(area.left() + AX, area.top() + AY);
    const QRect b = ACell->IndexBounds();
    // An index of -1 means that no position is recorded yet, so the start cell's top-left position
    // is taken.
    if (FLastMouseOnRowIndex == -1 || FLastMouseOnColIndex == -1) {
        FLastMouseOnRowIndex = b.top();
        FLastMouseOnColIndex = b.left();
    }
    const QRectF last = FDataDaoFacade->GetTableData()->GetCellArea(FLastMouseOnRowIndex, FLastMouseOnColIndex);
    // An empty area cannot hold the pointer, so in that case the position is always worked out
    // afresh.
    if (!last.isEmpty() && last.contains(p))
        return false;
    const int col = ColIndexAtX(static_cast<float>(p.x()));
    const int row = RowIndexAtY(static_cast<float>(p.y()));
    if (col == -1 || row == -1)
        return false;
    ClearSelected();
    // Recorded only after both lookups, which use the old values as their hint, and only for a
    // point inside the table.
    FLastMouseOnRowIndex = row;
    FLastMouseOnColIndex = col;
    FRangeSelectedCells = GetCoveringRange(ACell, FDataDaoFacade->GetCell(row, col));
    UpdateSelected();
    return true;
}

// Moves the selection to a neighbour. It needs exactly one enabled selected cell as its starting
// point and leaves the selection alone when there is no other cell in that direction.
bool TSelectorService::SwitchSelect(TPosDirection ADirection, bool AIsAutoWrap)
{
    TCellWrapper *cell = GetSelOneCell();
    if (!cell || !FDataDaoFacade)
        return false;
    TCellWrapper *next = FDataDaoFacade->GetNeighborCellData(cell, ADirection, AIsAutoWrap);
    if (!next || next == cell)
        return false;
    ClearSelected();
    FMultiSelectedCells = {next};
    FLastMouseOnItem = next;
    UpdateSelected();
    return true;
}

// Drops what the table no longer offers, for instance after it was loaded again. The stored
// pointers are read to decide this, so the cell, row and column objects must still exist when it
// runs.
void TSelectorService::FilterInvalidCell()
{
    // Runs backwards so that removeAt does not shift entries that are still to be visited.
    for (qsizetype i = FSelectedCells.size() - 1; i >= 0; --i) {
        TCellWrapper *cell = FSelectedCells.at(i);
        if (cell->IsEnable())
            continue;
        FSelectedCells.removeAt(i);
        FMultiSelectedCells.removeAll(cell);
        FRangeSelectedCells.removeAll(cell);
    }
    // Rows and columns taken out of the table leave the selection too.
    if (!FDataDaoFacade)
        return;
    // Same identity test as in AnchorRow: an object is gone when its index now leads to a
    // different one or to none.
    auto goneRow = [this](TRowData *ARow) { return FDataDaoFacade->GetRowData(ARow->ItemIndex()) != ARow; };
    auto goneCol = [this](TColData *ACol) { return FDataDaoFacade->GetColData(ACol->ItemIndex()) != ACol; };
    FSelectedRows.removeIf(goneRow);
    FMultiSelectedRows.removeIf(goneRow);
    FRangeSelectedRows.removeIf(goneRow);
    FSelectedCols.removeIf(goneCol);
    FMultiSelectedCols.removeIf(goneCol);
    FRangeSelectedCols.removeIf(goneCol);
}

void TSelectorService::GetSelectedCells(QList<TCellWrapper *> &ACells) const
{
    ACells = FSelectedCells;
}

// Disabled cells are skipped, so one enabled cell among disabled ones still counts as a single
// selection. A second enabled cell gives null, the same answer as for none.
TCellWrapper *TSelectorService::GetSelOneCell() const
{
    TCellWrapper *found = nullptr;
    for (TCellWrapper *cell : FSelectedCells) {
        if (!cell->IsEnable())
            continue;
        if (found)
            return nullptr;
        found = cell;
    }
    return found;
}

bool TSelectorService::IsCanComboCells() const
{
    return FDataDaoFacade && FDataDaoFacade->IsCanCombo(FSelectedCells);
}

// Compares against the table's own cell list, so it does not matter whether the cells were chosen
// singly, as a range or through rows and columns. A table without cells counts as fully selected.
bool TSelectorService::IsSelectedAll() const
{
    if (!FDataDaoFacade)
        return true;
    QList<TCellWrapper *> cells;
    FDataDaoFacade->GetTableCells(cells);
    for (TCellWrapper *cell : std::as_const(cells))
        if (!FSelectedCells.contains(cell))
            return false;
    return true;
}

// Checks only cells chosen as cells. Rows chosen as rows are collected separately by
// SelectedRowIndexes, and cells that are selected through a column do not count here.
bool TSelectorService::IsRowFullySelected(int ARow) const
{
    for (int c = 0; c < FDataDaoFacade->ColCount(); ++c) {
        TCellWrapper *cell = FDataDaoFacade->GetCell(ARow, c);
        if (!FMultiSelectedCells.contains(cell) && !FRangeSelectedCells.contains(cell))
            return false;
    }
    // Without columns the loop finds nothing to object to, so the count keeps an empty row from
    // passing as selected.
    return FDataDaoFacade->ColCount() > 0;
}

// Column counterpart of IsRowFullySelected, including the guard against a table without rows.
bool TSelectorService::IsColFullySelected(int ACol) const
{
    for (int r = 0; r < FDataDaoFacade->RowCount(); ++r) {
        TCellWrapper *cell = FDataDaoFacade->GetCell(r, ACol);
        if (!FMultiSelectedCells.contains(cell) && !FRangeSelectedCells.contains(cell))
            return false;
    }
    return FDataDaoFacade->RowCount() > 0;
}

// Lists the rows that are selected as a whole, whether picked as rows or covered cell by cell. The
// result has no duplicates but follows the order of selection, so it is not necessarily ascending.
void TSelectorService::SelectedRowIndexes(QList<int> &ARowIndexes) const
{
    ARowIndexes.clear();
    for (const TRowData *row : FMultiSelectedRows)
        TableAddIndex(ARowIndexes, row->ItemIndex());
    for (const TRowData *row : FRangeSelectedRows)
        TableAddIndex(ARowIndexes, row->ItemIndex());
    if (!FDataDaoFacade)
        return;
    for (int r = 0; r < FDataDaoFacade->RowCount(); ++r)
        if (IsRowFullySelected(r))
            TableAddIndex(ARowIndexes, r);
}

// Column counterpart of SelectedRowIndexes, with the same unsorted result.
void TSelectorService::SelectedColIndexes(QList<int> &AColIndexes) const
{
    AColIndexes.clear();
    for (const TColData *col : FMultiSelectedCols)
        TableAddIndex(AColIndexes, col->ItemIndex());
    for (const TColData *col : FRangeSelectedCols)
        TableAddIndex(AColIndexes, col->ItemIndex());
    if (!FDataDaoFacade)
        return;
    for (int c = 0; c < FDataDaoFacade->ColCount(); ++c)
        if (IsColFullySelected(c))
            TableAddIndex(AColIndexes, c);
}

// Lists the rows that the selection touches, even if only one cell of a row is selected. This is
// wider than SelectedRowIndexes, which wants the whole row.
void TSelectorService::GetRowIndexesByCells(QList<int> &ARowIndexes) const
{
    ARowIndexes.clear();
    if (!FDataDaoFacade)
        return;
    // A selected column crosses the full height of the table, so the answer is all rows and the
    // other lists need no look.
    if (!FMultiSelectedCols.isEmpty() || !FRangeSelectedCols.isEmpty()) {
        for (int r = 0; r < FDataDaoFacade->RowCount(); ++r)
            ARowIndexes.append(r);
        return;
    }
    for (const TRowData *row : FMultiSelectedRows)
        TableAddIndex(ARowIndexes, row->ItemIndex());
    for (const TRowData *row : FRangeSelectedRows)
        TableAddIndex(ARowIndexes, row->ItemIndex());
    for (const QList<TCellWrapper *> *list : {&FMultiSelectedCells, &FRangeSelectedCells})
        for (const TCellWrapper *cell : *list) {
            if (!cell->IsEnable())
                continue;
            const QRect b = cell->IndexBounds();
            // A merged cell counts for each row it spans: bounds from row 1 to row 2 add both 1
            // and 2.
            for (int r = b.top(); r <= b.bottom(); ++r)
                TableAddIndex(ARowIndexes, r);
        }
}

// Mirror of GetRowIndexesByCells: a selected row touches all columns, and otherwise each column
// spanned by a selected cell is added.
void TSelectorService::GetColIndexesByCells(QList<int> &AColIndexes) const
{
    AColIndexes.clear();
    if (!FDataDaoFacade)
        return;
    if (!FMultiSelectedRows.isEmpty() || !FRangeSelectedRows.isEmpty()) {
        for (int c = 0; c < FDataDaoFacade->ColCount(); ++c)
            AColIndexes.append(c);
        return;
    }
    for (const TColData *col : FMultiSelectedCols)
        TableAddIndex(AColIndexes, col->ItemIndex());
    for (const TColData *col : FRangeSelectedCols)
        TableAddIndex(AColIndexes, col->ItemIndex());
    for (const QList<TCellWrapper *> *list : {&FMultiSelectedCells, &FRangeSelectedCells})
        for (const TCellWrapper *cell : *list) {
            if (!cell->IsEnable())
                continue;
            const QRect b = cell->IndexBounds();
            for (int c = b.left(); c <= b.right(); ++c)
                TableAddIndex(AColIndexes, c);
        }
}

// Appends to ARects without clearing it, so the caller decides whether to start with an empty
// list. Each picked item gives its own rectangle, while ranges are handled by SelectedRangeRect.
void TSelectorService::SelectedMuitRects(QList<QRectF> &ARects) const
{
    for (const TCellWrapper *cell : FMultiSelectedCells)
        ARects.append(cell->Area());
    for (const TRowData *row : FMultiSelectedRows)
        ARects.append(row->AreaBound());
    for (const TColData *col : FMultiSelectedCols)
        ARects.append(col->AreaBound());
}

// Gives one rectangle around the range selection. The kinds are tried in the order cells, rows,
// columns, and the first that yields an area decides; the others are not mixed in.
QRectF TSelectorService::SelectedRangeRect() const
{
    auto unite = [](QRectF &ATarget, const QRectF &AArea) {
        if (!AArea.isEmpty())
            ATarget = ATarget.isNull() ? AArea : ATarget.united(AArea);
    };
    QRectF result;
    for (const TCellWrapper *cell : FRangeSelectedCells)
        if (cell->IsEnable())
            unite(result, cell->Area());
    if (!result.isEmpty() || !FDataDaoFacade)
        return result;
    const TTableData *table = FDataDaoFacade->GetTableData();
    for (const TRowData *row : FRangeSelectedRows)
        unite(result, table->GetRowArea(row->ItemIndex()));
    if (!result.isEmpty())
        return result;
    for (const TColData *col : FRangeSelectedCols)
        unite(result, table->GetColArea(col->ItemIndex()));
    return result;
}

// Finds how large the editor must be to show its text, starting from the cell's own area. Wrapped
// text grows downwards and is measured by height; unwrapped text grows to the right, and
// ATextHeight is then compared with the width. The result can reach beyond the table when the
// neighbours run out.
QRectF TSelectorService::GetExtendEditingRect(TCellWrapper *AEditingCell, float ATextHeight) const
{
    if (!AEditingCell || !FDataDaoFacade)
        return QRectF();
    QRectF rect = AEditingCell->Area();
    const bool wrap = AEditingCell->TextWordWrap();
    TCellWrapper *cell = AEditingCell;
    // A bounded number of steps: each one at least doubles what is left to cover.
    for (int step = 0; step < 64; ++step) {
        const qreal extent = wrap ? rect.height() : rect.width();
        // Written as a negated comparison so that a NaN size also ends the loop.
        if (!(extent < ATextHeight))
            break;
        TCellWrapper *next = FDataDaoFacade->GetNeighborCellData(cell, wrap ? DtDown : DtRight, false);
        if (!next || next == cell) {
            // Doubling zero would never get anywhere, so an empty extent takes the wanted size at
            // once. Otherwise, at the table's edge, a width of 40 for a need of 150 goes to 80 and
            // then 160.
            if (extent <= 0) {
                wrap ? rect.setHeight(ATextHeight) : rect.setWidth(ATextHeight);
                break;
            }
            wrap ? rect.setHeight(extent * 2) : rect.setWidth(extent * 2);
        } else {
            rect = rect.united(next->Area());
        }
        cell = next ? next : cell;
    }
    return rect;
}

// ---------------------------------------------------------------- TPropertyService

TPropertyService::TPropertyService()
    : UTableServices::TBaseService(new TDataDaoFacade), FDefaultThinckness(std::make_unique<TRange>(1, 1, 5, 1)),
      FDefaultCellRange(std::make_unique<TRange>(1, 20, 1000, 1))
{
}

// The facade was created in the constructor and its pointer is shared with the selector and
// command services, so those must not use it after this point.
TPropertyService::~TPropertyService()
{
    delete FDataDaoFacade;
}

// The services are linked after construction because they need this service's facade first. Until
// then AplayVariantProperty does nothing, while reading and saving XML still work through local
// commands.
void TPropertyService::SetService(TSelectorService *ASelectorService, TCommandService *ACommandService)
{
    FSelectorService = ASelectorService;
    FCommandService = ACommandService;
}

// Handles two properties directly on the table data, without a command: the table style, which
// also resets colours and lines, and the table text, which is spread over the cells. Other names
// are ignored.
void TPropertyService::AplayTableProperty(const QString &APropName, const QVariant &AValue)
{
    TTableData *table = FDataDaoFacade->GetTableData();
    TTableGrid *grid = FDataDaoFacade->TableGrid();
    if (APropName == QLatin1String("TableStyle")) {
        const int v = AValue.toInt();
        // A number outside the range of the enum falls back to tsNone instead of being cast to an
        // invalid style.
        const TTableStyle style = v >= tsNone && v <= tsHiddenLine ? static_cast<TTableStyle>(v) : tsNone;
        table->SetStyle(style);
        // Refers to the member list FCells, which the next GetAllCells call refills, so that
        // method must not be called while these loops run.
        const QList<TCellWrapper *> &cells = GetAllCells();
        // These styles define the fill through the table and its rows, so fills set on cells and
        // columns are switched off. The title style colours row 0; the interlaced style colours
        // rows 1, 3, 5 and so on.
        if (style == tsNone || style == tsTitle || style == tsInterlace) {
            table->SetVariantProperty(TableProp::CellFillColor, quint32(0xFFFFFFFF));
            for (TCellWrapper *cell : cells)
                cell->SetPropertyEnable(TableProp::CellFillColor, false);
            for (int i = 0; i < grid->RowCount(); ++i) {
                TRowData *row = grid->GetRow(i);
                if (style == tsTitle && i == 0) {
                    row->SetVariantProperty(TableProp::CellFillColor, quint32(0xFF999999));
                    row->SetPropertyEnable(TableProp::CellFillColor, true);
                } else if (style == tsInterlace && i % 2 == 1) {
                    row->SetVariantProperty(TableProp::CellFillColor, quint32(0xFFEEEEEE));
                    row->SetPropertyEnable(TableProp::CellFillColor, true);
                } else {
                    row->SetPropertyEnable(TableProp::CellFillColor, false);
                }
            }
            for (TColData *col : grid->Cols())
                col->SetPropertyEnable(TableProp::CellFillColor, false);
        }
        // Here the lines are brought back to a visible standard on the cells and switched off on
        // rows and columns. The hidden styles do not hide anything at this point: the two
        // GetDiliver methods leave lines out according to the table's style.
        if (style == tsNone || style == tsHiddenRowLine || style == tsHiddenColLine || style == tsHiddenLine) {
            for (TCellWrapper *cell : cells) {
                cell->SetVariantProperty(TableProp::CellLineVisible, true);
                cell->SetVariantProperty(TableProp::CellLineColor, quint32(0xFFC5C5C5));
                cell->SetVariantProperty(TableProp::CellLineWidth, 1);
                cell->SetVariantProperty(TableProp::CellLineDashMode, int(SdSolid));
            }
            for (const QString &name : {TableProp::CellLineVisible, TableProp::CellLineColor, TableProp::CellLineWidth, TableProp::CellLineDashMode}) {
                for (TRowData *row : grid->Rows())
                    row->SetPropertyEnable(name, false);
                for (TColData *col : grid->Cols())
                    col->SetPropertyEnable(name, false);
            }
        }
    } else if (APropName == TableProp::Text) {
        const QString text = AValue.toString();
        table->SetText(text);
        const QStringList items = text.split(QLatin1Char('\t'));
        const int cols = FDataDaoFacade->ColCount();
        for (int i = 0; i < FDataDaoFacade->RowCount(); ++i)
            for (int j = 0; j < cols; ++j) {
                // Items fill the grid row by row: with 3 columns, row 1 and column 1 take item 4.
                // A position without a cell still uses up its item, and cells after the last item
                // keep their text. The cast comes before the multiplication so that the product
                // cannot overflow an int.
                const qsizetype k = static_cast<qsizetype>(i) * cols + j;
                if (k >= items.size())
                    return;
                if (TCellWrapper *cell = FDataDaoFacade->GetCell(i, j))
                    cell->SetText(items.at(k));
            }
    }
}

// Collects the current selection and hands it to the overload that runs the commands. The table
// itself is set only if the selection covers all its cells.
void TPropertyService::AplayVariantProperty(const QString &APropName, const QVariant &AValue)
{
    if (!FSelectorService || !FCommandService)
        return;
    QList<int> rows;
    QList<int> cols;
    QList<TCellWrapper *> cells;
    FSelectorService->SelectedRowIndexes(rows);
    FSelectorService->SelectedColIndexes(cols);
    FSelectorService->GetSelectedCells(cells);
    AplayVariantProperty(APropName, AValue, FSelectorService->IsSelectedAll(), rows, cols, cells);
}

// Acts as if the whole table were selected, without touching the selection. The cells are copied
// into a local list, so a refill of FCells while the commands run does no harm.
void TPropertyService::AplayVariantPropertyToAll(const QString &APropName, const QVariant &AValue)
{
    QList<int> rows;
    QList<int> cols;
    for (int r = 0; r < FDataDaoFacade->RowCount(); ++r)
        rows << r;
    for (int c = 0; c < FDataDaoFacade->ColCount(); ++c)
        cols << c;
    const QList<TCellWrapper *> cells = GetAllCells();
    AplayVariantProperty(APropName, AValue, true, rows, cols, cells);
}

// Applies one value on up to four levels, in the order table, rows, columns, cells. The row,
// column and cell commands run even with an empty list, and each asks for its own TopIndex.
void TPropertyService::AplayVariantProperty(const QString &APropName, const QVariant &AValue, bool AWhole,
                                            const QList<int> &ARows, const QList<int> &ACols,
                                            const QList<TCellWrapper *> &ACells)
{
    if (!FCommandService)
        return;
    if (AWhole) {
        TSetTablePropCommand *cmd = FCommandService->SetTableCommonPropCommand();
        cmd->TableData = FDataDaoFacade->GetTableData();
        cmd->PropName = APropName;
        cmd->PropValue = AValue;
        cmd->Execute();
    }
    TSetRowPropCommand *rows = FCommandService->SetRowCommonPropCommand();
    // The command service holds one object of each kind, which keeps its values from the last use,
    // so list, name, value and index must all be set again before Execute.
    rows->MultiIndexList = ARows;
    rows->PropName = APropName;
    rows->PropValue = AValue;
    rows->TopIndex = GetTopCellEditIndex();
    rows->Execute();
    TSetColPropCommand *cols = FCommandService->SetColCommonPropCommand();
    cols->MultiIndexList = ACols;
    cols->PropName = APropName;
    cols->PropValue = AValue;
    cols->TopIndex = GetTopCellEditIndex();
    cols->Execute();
    TSetCellPropCommand *cells = FCommandService->SetCellCommonPropCommand();
    cells->MultiCellList = ACells;
    cells->PropName = APropName;
    cells->PropValue = AValue;
    cells->TopIndex = GetTopCellEditIndex();
    cells->Execute();
}

// Sets one cell only, leaving the selection and the row, column and table levels out of it.
void TPropertyService::AplayVariantProperty(TCellWrapper *ACell, const QString &APropName, const QVariant &AValue)
{
    if (!FCommandService || !ACell)
        return;
    TSetCellPropCommand *cmd = FCommandService->SetCellCommonPropCommand();
    cmd->MultiCellList = {ACell};
    cmd->PropName = APropName;
    cmd->PropValue = AValue;
    cmd->TopIndex = GetTopCellEditIndex();
    cmd->Execute();
}

// The last cell of the list speaks for the whole selection, so differing values are not detected.
// With no cell, the general default of the property is returned.
QVariant TPropertyService::CheckVariantProperty(const QList<TCellWrapper *> &ASelectedCells,
                                                const QString &APropName) const
{
    if (!ASelectedCells.isEmpty() && ASelectedCells.last())
        return ASelectedCells.last()->GetPropertyToShow(APropName);
    return TTableUtils::GetDefaultProperty(APropName);
}

// An unknown name gives an invalid QVariant, which a caller can tell from a real value.
QVariant TPropertyService::GetTableProperty(const QString &APropName) const
{
    const TTableData *table = FDataDaoFacade->GetTableData();
    if (APropName == QLatin1String("TableStyle"))
        return static_cast<int>(table->Style());
    if (APropName == QLatin1String("IsShow"))
        return table->IsShow();
    return QVariant();
}

// The returned reference stays tied to FCells, so its contents change with the next call. Copy the
// list if it has to last longer.
const QList<TCellWrapper *> &TPropertyService::GetAllCells()
{
    FDataDaoFacade->GetTableCells(FCells);
    return FCells;
}

QSizeF TPropertyService::GetTableMinSize() const
{
    const TTableData *table = FDataDaoFacade->GetTableData();
    return QSizeF(table->ColCount() * TableMinItemSize, table->TableMinHeight());
}

// Builds the horizontal lines between rows, one segment for each column, and leaves out the
// table's outer border. A table of 3 rows and 2 columns without merged cells gives 4 segments.
// Styles that hide row lines give an empty list.
void TPropertyService::GetDiliverHoriLine(QList<TCellLine> &ALines) const
{
    ALines.clear();
    const TTableData *table = FDataDaoFacade->GetTableData();
    if (table->Style() == tsHiddenRowLine || table->Style() == tsHiddenLine)
        return;
    for (int r = 0; r + 1 < FDataDaoFacade->RowCount(); ++r)
        for (int c = 0; c < FDataDaoFacade->ColCount(); ++c) {
            const TCellWrapper *upper = FDataDaoFacade->GetCell(r, c);
            const TCellWrapper *lower = FDataDaoFacade->GetCell(r + 1, c);
            // The same cell on both sides means that a merged cell crosses this border, and no
            // line may cut through it.
            if (!upper || !lower || upper == lower)
                continue;
            // Both neighbours can define the shared border, and the higher EditIndex wins: with 3
            // above and 5 below, the lower cell's top line is used. Equal values go to the upper
            // cell.
            TCellLine line = upper->EditIndex() < lower->EditIndex() ? lower->GetCellLine(DtUp)
                                                                     : upper->GetCellLine(DtDown);
            const QRectF a = table->GetCellArea(r, c);
            // The position comes from the grid area and not from the cell, so the edge of a merged
            // cell is made of several segments.
            line.StartPoint = QPointF(a.left(), a.bottom());
            line.EndPoint = QPointF(a.left() + a.width(), a.bottom());
            ALines.append(line);
        }
}

// Vertical counterpart of GetDiliverHoriLine: lines between columns, one segment for each row,
// with the left cell winning when the EditIndex values are equal.
void TPropertyService::GetDiliverVerTCellLine(QList<TCellLine> &ALines) const
{
    ALines.clear();
    const TTableData *table = FDataDaoFacade->GetTableData();
    if (table->Style() == tsHiddenColLine || table->Style() == tsHiddenLine)
        return;
    for (int r = 0; r < FDataDaoFacade->RowCount(); ++r)
        for (int c = 0; c + 1 < FDataDaoFacade->ColCount(); ++c) {
            const TCellWrapper *left = FDataDaoFacade->GetCell(r, c);
            const TCellWrapper *right = FDataDaoFacade->GetCell(r, c + 1);
            if (!left || !right || left == right)
                continue;
            TCellLine line = left->EditIndex() < right->EditIndex() ? right->GetCellLine(DtLeft)
                                                                    : left->GetCellLine(DtRight);
            const QRectF a = table->GetCellArea(r, c);
            line.StartPoint = QPointF(a.right(), a.top());
            line.EndPoint = QPointF(a.right(), a.top() + a.height());
            ALines.append(line);
        }
}

// Loads the table's own data first and then lets a command read the same node. The edit counter
// and the selection are brought into line afterwards, since both depend on the loaded contents.
void TPropertyService::ReadFromXML(const pugi::xml_node &AComNode)
{
    FDataDaoFacade->GetTableData()->ReadFromXML(AComNode);
    // Stands in for the shared command, so that a table can be loaded without a command service.
    TInitFromXmlCommand local(FDataDaoFacade, nullptr);
    TInitFromXmlCommand *cmd = FCommandService ? FCommandService->InitFromXmlCommand() : &local;
    cmd->XML = AComNode;
    cmd->Execute();
    // An xml_node is only a handle into its document. The shared command outlives this call, so it
    // must not keep a handle to a document that the caller may free.
    cmd->XML = pugi::xml_node();
    // The counter must lie above the loaded indexes, or later edits would lose against old
    // borders. A loaded maximum of 12 lifts a counter of 4 to 13, while a counter of 20 stays.
    FTopCellEditIndex = std::max(FTopCellEditIndex, FDataDaoFacade->GetTopEditIndex() + 1);
    if (FSelectorService)
        FSelectorService->FilterInvalidCell();
}

void TPropertyService::SaveToXML(pugi::xml_node AComNode)
{
    FDataDaoFacade->GetTableData()->SaveToXML(AComNode);
    TSaveToXmlCommand local(FDataDaoFacade, nullptr);
    TSaveToXmlCommand *cmd = FCommandService ? FCommandService->SaveToXmlCommand() : &local;
    cmd->XML = AComNode;
    cmd->Execute();
    cmd->XML = pugi::xml_node();
}

// Writes the style as a child of the root itself, under the name that ReadFromXmlText looks for.
// The two methods have to keep the same layout.
QString TPropertyService::SaveToXmlText()
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("table");
    WriteChildStr(root, QStringLiteral("tableStyle"),
                  TEnumHelper<TTableStyle>::EnumToStr(FDataDaoFacade->GetTableData()->Style()));
    SaveToXML(root);
    return XmlDocumentText(doc, false);
}

// Text that cannot be parsed, or that has no root element, returns false before the table is
// touched. AError may be null if the caller does not want the message.
bool TPropertyService::ReadFromXmlText(const QString &AText, QString *AError)
{
    pugi::xml_document doc;
    QString error;
    if (!LoadXmlDocument(doc, AText.toUtf8(), &error) || !doc.document_element()) {
        if (AError)
            *AError = QStringLiteral("The table data is damaged: %1").arg(error.isEmpty() ? QStringLiteral("no element")
                                                                                           : error);
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    // Sets the style value alone. AplayTableProperty would also reset colours and lines, which
    // here come from the XML.
    FDataDaoFacade->GetTableData()->SetStyle(
        TEnumHelper<TTableStyle>::StrToEnum(ReadChildStr(root, QStringLiteral("tableStyle"))));
    ReadFromXML(root);
    return true;
}

// Brings both lists into row order, so that the item at index i belongs to row i, after rows were
// inserted, removed or moved. Rows remember their items by pointer, which is how an item is found
// again when its row has a new index.
void TPropertyService::UpdateInteractiveLinks(TInteractiveEntries &AEntries, TBrimLinks &ALinks)
{
    const QList<TRowData *> &rows = FDataDaoFacade->TableGrid()->Rows();
    auto &entries = AEntries.Items;
    auto &links = ALinks.Items;
    // References no longer in the lists are forgotten.
    for (TRowData *row : rows) {
        if (row->Interactive && entries.IndexOf(row->Interactive) < 0)
            row->Interactive = nullptr;
        if (row->Link && links.IndexOf(row->Link) < 0)
            row->Link = nullptr;
    }
    // With no references at all there is nothing to follow, so items are paired with rows by
    // position, and rows beyond the end of a list get null.
    const bool any = std::any_of(rows.begin(), rows.end(),
                                 [](const TRowData *ARow) { return ARow->Interactive || ARow->Link; });
    if (!any) {
        for (int i = 0; i < rows.size(); ++i) {
            rows.at(i)->Interactive = i < entries.Count() ? entries.Items(i) : nullptr;
            rows.at(i)->Link = i < links.Count() ? links.Items(i) : nullptr;
        }
    }
    // Holds the items that already belong to a row, so they are neither given to a second row nor
    // deleted at the end.
    QSet<const void *> owned;
    for (const TRowData *row : rows) {
        if (row->Interactive)
            owned.insert(row->Interactive);
        if (row->Link)
            owned.insert(row->Link);
    }
    int ke = entries.Count() - 1;
    int kl = links.Count() - 1;
    for (int i = 0; i < rows.size(); ++i) {
        TRowData *row = rows.at(i);
        // With rows A, N, B and entries e0, e1, e2, where A holds e0 and B holds e1, the new row N
        // takes e2. The exchange below then gives the order e0, e2, e1, which matches the rows.
        if (!row->Interactive && !row->Link) {
            // A row inserted since the last run takes an item from the end.
            while (ke >= 0 && owned.contains(entries.Items(ke)))
                --ke;
            while (kl >= 0 && owned.contains(links.Items(kl)))
                --kl;
            if (ke >= 0) {
                row->Interactive = entries.Items(ke--);
                owned.insert(row->Interactive);
            }
            if (kl >= 0) {
                row->Link = links.Items(kl--);
                owned.insert(row->Link);
            }
        }
        // Swapping instead of inserting keeps the list length, and the item pushed away is found
        // again by IndexOf when its own row is reached.
        if (row->Interactive)
            entries.Exchange(entries.IndexOf(row->Interactive), i);
        if (row->Link)
            links.Exchange(links.IndexOf(row->Link), i);
    }
    // Items of removed rows have been swapped towards the end and are deleted from there. If the
    // middle of three rows is gone, e0, e1, e2 becomes e0, e2, e1 and e1 is deleted. An item that
    // a row still holds stops the loop.
    while (entries.Count() > rows.size()) {
        const int last = entries.Count() - 1;
        if (owned.contains(entries.Items(last)))
            break;
        entries.Delete(last);
    }
    while (links.Count() > rows.size()) {
        const int last = links.Count() - 1;
        if (owned.contains(links.Items(last)))
            break;
        links.Delete(last);
    }
}

// ---------------------------------------------------------------- TCommandService

TCommandService::TCommandService(TPropertyService *APropertyService, ITable *ATable)
    : UTableServices::TBaseService(APropertyService->DataDaoFacade()), FTable(ATable)
{
    // Builds one reusable command of each kind on the same facade and table. The property service
    // must not be null, as its facade is read in the initializer list.
    TDataDaoFacade *f = FDataDaoFacade;
    FChangeRowHeightCommand = std::make_unique<TBatchAdjustGridCommand>(f, ATable);
    // Row height and column width share one command class, and this flag alone decides which of
    // the two an object adjusts.
    FChangeRowHeightCommand->IsAdjustRow = true;
    FChangeColWidthCommand = std::make_unique<TBatchAdjustGridCommand>(f, ATable);
    FChangeColWidthCommand->IsAdjustRow = false;
    FAdjustColWidthCommand = std::make_unique<TAdjustBetweenColCommand>(f, ATable);
    FAdjustRowHeightCommand = std::make_unique<TAdjustByTextComamnd>(f, ATable);
    FRecoveryAutoHeightCommand = std::make_unique<TRecoveryAutoHeightCommand>(f, ATable);
    FChangeTableWidthCommand = std::make_unique<TChangeTableWidthCommand>(f, ATable);
    FChangeTableHeightCommand = std::make_unique<TChangeTableHeightCommand>(f, ATable);
    FInsertRowCommand = std::make_unique<TInsertRowCommand>(f, ATable);
    FInsertColCommand = std::make_unique<TInsertColCommand>(f, ATable);
    FDeleteRowCommand = std::make_unique<TDeleteRowCommand>(f, ATable);
    FDeleteColCommand = std::make_unique<TDeleteColCommand>(f, ATable);
    FComboCellCommand = std::make_unique<TComboCellCommand>(f, ATable);
    FSplitCellCommand = std::make_unique<TSplitCellCommand>(f, ATable);
    FSetTableCommonPropCommand = std::make_unique<TSetTablePropCommand>(f, ATable);
    FSetRowCommonPropCommand = std::make_unique<TSetRowPropCommand>(f, ATable);
    FSetColCommonPropCommand = std::make_unique<TSetColPropCommand>(f, ATable);
    FSetCellCommonPropCommand = std::make_unique<TSetCellPropCommand>(f, ATable);
    FInitFromXmlCommand = std::make_unique<TInitFromXmlCommand>(f, ATable);
    FSaveToXmlCommand = std::make_unique<TSaveToXmlCommand>(f, ATable);
}

TCommandService::~TCommandService() = default;

// Gives the caller a new command to own, separate from the shared ones held as members. AInit may
// be empty; if set, it fills in the command before it is returned.
std::unique_ptr<TBaseCommand> TCommandService::CreateCommand(const QString &, const TInitCommandParam &AInit)
{
    auto cmd = std::make_unique<TBatchAdjustGridCommand>(FDataDaoFacade, FTable);
    if (AInit)
        AInit(cmd.get());
    return cmd;
}

// ---------------------------------------------------------------- TEditService

TEditService::TEditService() = default;

TEditService::~TEditService() = default;

// FCopyStructure holds plain pointers to the copies owned by FCellDatas, so the two have to be
// emptied together. FCopyText stays, and PasteCopyStructure therefore checks for an empty
// structure.
void TEditService::ClearCopy()
{
    FCopyStructure.clear();
    FCellDatas.clear();
    FComboRanges.clear();
}

// The bounds are inclusive indexes, so the fallback of four zeros means the single top-left cell,
// not an empty area.
QRect TEditService::SelectedBounds() const
{
    return FDataDaoFacade && FSelectorService
        ? FDataDaoFacade->GetCellsIndexBounds(FSelectorService->SelectedCells(), false)
        : IndexBounds(0, 0, 0, 0);
}

// Lays the selection out as a grid of pointers, in which all positions of a merged cell point to
// the same copy and positions that are not selected stay null. The callers have to make sure that
// a selector is present.
void TEditService::BuildCopyStructure()
{
    const QRect r = SelectedBounds();
    ClearCopy();
    const int rows = r.bottom() - r.top() + 1;
    const int cols = r.right() - r.left() + 1;
    for (int i = 0; i < rows; ++i)
        FCopyStructure.append(QList<TCellData *>(cols, nullptr));
    for (TCellWrapper *cell : FSelectorService->SelectedCells()) {
        if (!cell->IsEnable())
            continue;
        // Makes the bounds relative to the top-left corner of the selection: a cell at row 3 and
        // column 2 in a selection starting at row 2 and column 1 lands at 1, 1. The merged ranges
        // are stored in this form so that they can be moved to any paste position.
        const QRect b = cell->IndexBounds().translated(-r.left(), -r.top());
        FCellDatas.push_back(cell->CopyCellData());
        TCellData *copy = FCellDatas.back().get();
        for (int i = std::max(0, b.top()); i <= b.bottom() && i < rows; ++i)
            for (int j = std::max(0, b.left()); j <= b.right() && j < cols; ++j)
                FCopyStructure[i][j] = copy;
        if (b.right() > b.left() || b.bottom() > b.top())
            FComboRanges.append(b);
    }
}

// Writes the grid as text with tabs between fields and CR LF between lines. The text of a merged
// cell appears once, at its bottom-right position.
QString TEditService::CopyStructureToText() const
{
    QString text;
    const int rows = static_cast<int>(FCopyStructure.size());
    for (int i = 0; i < rows; ++i) {
        const QList<TCellData *> &row = FCopyStructure.at(i);
        const int cols = static_cast<int>(row.size());
        for (int j = 0; j < cols; ++j) {
            const TCellData *p = row.at(j);
            // Positions whose lower or right neighbour shows the same copy are skipped together
            // with their separator. A cell A merged over two columns, followed by B, gives A, one
            // tab and B.
            if (i < rows - 1 && j < FCopyStructure.at(i + 1).size() && FCopyStructure.at(i + 1).at(j) == p)
                continue;
            if (j < cols - 1 && row.at(j + 1) == p)
                continue;
            if (p)
                text += p->Text();
            if (j < cols - 1)
                text += QLatin1Char('\t');
            else if (i < rows - 1)
                text += QStringLiteral("\r\n");
        }
    }
    return text;
}

bool TEditService::CopySelCellsContent()
{
    if (!FSelectorService || !FDataDaoFacade || FSelectorService->SelectedCells().isEmpty())
        return false;
    BuildCopyStructure();
    // Remembered so that a paste can compare it with the clipboard and recognise this service's
    // own copy.
    FCopyText = CopyStructureToText();
    SetClipboardText(FCopyText);
    return false;
}

// Fits the target to whole repeats of the copied block while its top-left corner stays in place.
// The result may reach past the table; pasting skips positions without a cell.
QRect TEditService::FitPasteRect(const QRect &ARect) const
{
    const int h = static_cast<int>(FCopyStructure.size());
    const int w = h > 0 ? static_cast<int>(FCopyStructure.first().size()) : 0;
    if (h <= 0 || w <= 0)
        return ARect;
    const int rows = ARect.bottom() - ARect.top() + 1;
    const int cols = ARect.right() - ARect.left() + 1;
    // Integer division rounds down to full repeats: 5 selected rows and a block of 2 give 4, while
    // 1 selected row still gives 2.
    const int fitRows = rows > h ? rows / h * h : h;
    const int fitCols = cols > w ? cols / w * w : w;
    return IndexBounds(ARect.left(), ARect.top(), ARect.left() + fitCols - 1, ARect.top() + fitRows - 1);
}

// If the clipboard still holds the text of the last copy, the stored cells and merges are used.
// Any other text came from elsewhere and is pasted as plain text.
bool TEditService::PasteSelCellsContent()
{
    if (!FSelectorService || !FDataDaoFacade)
        return false;
    const QRect r = SelectedBounds();
    const QString text = GetClipboardText();
    if (text != FCopyText)
        return PasteText(r, text);
    return PasteCopyStructure(r);
}

// Repeats the copied block over the target in two stages: all merges are checked first and only
// then carried out, followed by the texts. A false result from the checks leaves the table
// unchanged.
bool TEditService::PasteCopyStructure(QRect ARect)
{
    if (FCopyStructure.isEmpty() || FCopyStructure.first().isEmpty())
        return false;
    const int h = static_cast<int>(FCopyStructure.size());
    const int w = static_cast<int>(FCopyStructure.first().size());
    // One copied cell fills the selected cells directly, so the selection may have any shape and
    // needs no fitting to a rectangle.
    if (h == 1 && w == 1 && FCopyStructure.first().first()) {
        const TCellData *source = FCopyStructure.first().first();
        bool any = false;
        for (TCellWrapper *cell : FSelectorService->SelectedCells()) {
            cell->PasteTextFrom(*source);
            any = true;
        }
        return any;
    }
    ARect = FitPasteRect(ARect);
    // Every copied merge, in every tile, must fit the table and be possible
    // before anything changes.
    QList<QRect> merges;
    QList<TCellWrapper *> cells;
    for (int top = ARect.top(); top + h - 1 <= ARect.bottom(); top += h)
        for (int left = ARect.left(); left + w - 1 <= ARect.right(); left += w)
            for (const QRect &range : std::as_const(FComboRanges)) {
                const QRect target = range.translated(left, top);
                FDataDaoFacade->GetCellsByIndexBounds(target, cells);
                // The cells found must cover exactly the target. A target that no cell answers
                // for, or whose cells cover another area, cannot become the same merged cell.
                if (cells.isEmpty() || FDataDaoFacade->GetCellsIndexBounds(cells, true) != target)
                    return false;
                // A single cell that already covers the target needs no merge.
                if (cells.size() > 1)
                    merges.append(target);
            }
    TComboCellCommand *combo = FCommandService ? FCommandService->ComboCellCommand() : nullptr;
    if (!merges.isEmpty() && !combo)
        return false;
    // The transaction spans the merges and the texts. There must be no early return before
    // EndTransation, or it would stay open.
    if (combo)
        combo->BeginTransation();
    for (const QRect &target : std::as_const(merges)) {
        FDataDaoFacade->GetCellsByIndexBounds(target, combo->MultiCellList);
        // Switched off for these merges and set back to true at the end, since other users share
        // this command object.
        combo->IsComboText = false;
        combo->Execute();
    }
    bool any = false;
    for (int n = 0; n <= ARect.bottom() - ARect.top(); ++n)
        for (int c = 0; c <= ARect.right() - ARect.left(); ++c) {
            const QList<TCellData *> &row = FCopyStructure.at(n % h);
            // The remainders repeat the block: with 2 copied rows, target row 3 takes source row
            // 1. Positions that were not part of the copied selection are null and leave the
            // target cell as it is.
            const TCellData *source = c % w < row.size() ? row.at(c % w) : nullptr;
            TCellWrapper *cell = FDataDaoFacade->GetCell(ARect.top() + n, ARect.left() + c);
            if (source && cell) {
                cell->PasteTextFrom(*source);
                any = true;
            }
        }
    if (combo) {
        combo->IsComboText = true;
        combo->EndTransation();
    }
    return any;
}

// Splits plain text into lines and tab-separated fields and repeats them over the target. Text
// with nothing but blanks changes nothing and returns false.
bool TEditService::PasteText(QRect ARect, const QString &AText)
{
    QString text = AText;
    // A line break at the end of the text would otherwise count as one more, empty line and clear
    // a row of cells.
    while (!text.isEmpty() && text.back().unicode() < 33)
        text.chop(1);
    if (text.isEmpty())
        return false;
    // Lines end with CR LF, or with LF or CR alone as other programs write them.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lineTexts = text.split(lineBreak);
    QList<QStringList> lines;
    qsizetype m = 0;
    for (const QString &line : lineTexts) {
        lines.append(line.split(QLatin1Char('\t')));
        m = std::max(m, lines.last().size());
    }
    if (lines.isEmpty() || m == 0)
        return false;
    const int rows = static_cast<int>(lines.size());
    const int cols = static_cast<int>(lines.first().size());
    const int rectRows = ARect.bottom() - ARect.top() + 1;
    const int rectCols = ARect.right() - ARect.left() + 1;
    // Same rounding as in FitPasteRect: whole repeats of the text block, at least one, from the
    // unchanged top-left corner.
    ARect = IndexBounds(ARect.left(), ARect.top(), ARect.left() + (rectCols > cols ? rectCols / cols * cols : cols) - 1,
                        ARect.top() + (rectRows > rows ? rectRows / rows * rows : rows) - 1);
    qsizetype line = lines.size() - 1;
    qsizetype field = m - 1;
    bool any = false;
    for (int r = ARect.bottom(); r >= ARect.top(); --r) {
        for (int c = ARect.right(); c >= ARect.left(); --c) {
            if (TCellWrapper *cell = FDataDaoFacade->GetCell(r, c)) {
                const QStringList &fields = lines.at(line);
                // A line with fewer fields than the longest one gives empty text for the rest,
                // which clears those cells.
                cell->SetText(field < fields.size() ? TableServiceTrim(fields.at(field)) : QString());
                any = true;
            }
            if (--field < 0)
                field = m - 1;
        }
        if (--line < 0)
            line = lines.size() - 1;
    }
    return any;
}

// Turns a key code into a move of the selected cell. Only 0x09 asks for wrapping, and a code that
// is not listed moves right without it.
bool TEditService::SwitchSelect(int AKey)
{
    if (!FSelectorService)
        return false;
    switch (AKey) {
    case 0x25: return FSelectorService->SwitchSelect(DtLeft, false);
    case 0x26: return FSelectorService->SwitchSelect(DtUp, false);
    case 0x27: return FSelectorService->SwitchSelect(DtRight, false);
    case 0x28:
    case 0x0D: return FSelectorService->SwitchSelect(DtDown, false);
    case 0x09: return FSelectorService->SwitchSelect(DtRight, true);
    default: return FSelectorService->SwitchSelect(DtRight, false);
    }
}

namespace UTableServices {

namespace {
// Returns a reference to the one static pointer, so that EditService and FreeEditService work on
// the same object.
std::unique_ptr<TEditService> &SharedEditService()
{
    static std::unique_ptr<TEditService> service;
    return service;
}
} // namespace

// Creates the service on first use, and again on the first call after FreeEditService. The caller
// gets a borrowed pointer and must not delete it.
TEditService *EditService()
{
    std::unique_ptr<TEditService> &service = SharedEditService();
    if (!service)
        service = std::make_unique<TEditService>();
    return service.get();
}

// Destroys the service along with the copied cells. Pointers obtained from EditService earlier are
// invalid from here on, and calling this without a service does nothing.
void FreeEditService()
{
    SharedEditService().reset();
}

} // namespace UTableServices
