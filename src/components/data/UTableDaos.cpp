/*
 * Reads and changes a table through command objects that work on one grid of rows and columns and
 * one map of cells, both owned by the facade. A command's public fields are filled first, then
 * Execute applies the change and returns whether it took effect. Size commands remember the old
 * values during Execute, and their Redo puts those values back. Changed sizes are followed by
 * Calculate on the grid, and inserted or deleted lines by a rebuild of the map. The view is
 * optional, so it is tested before each notification.
 */
#include "components/data/UTableDaos.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A new size in whole units; false for a value below the minimum or no
// (finite) number.
bool TableSizeValue(float AValue, float &AResult)
{
    if (!std::isfinite(AValue) || AValue < TableMinItemSize)
        return false;
    // The fraction is cut off, not rounded: 24.9 gives 24. On failure AResult is left untouched.
    AResult = std::trunc(AValue);
    return true;
}

} // namespace

// ---------------------------------------------------------------- TDataDaoFacade

TDataDaoFacade::TDataDaoFacade()
    : FTableGrid(std::make_unique<TTableGrid>()), FMatrixCellsMap(std::make_unique<TMatrixCellsMap>(FTableGrid.get()))
{
}

// The map was built with a raw pointer to the grid, so it has to go first. For the same reason the
// grid member must be initialized before the map.
TDataDaoFacade::~TDataDaoFacade()
{
    FMatrixCellsMap.reset();
    FTableGrid.reset();
}

// A range that reaches outside the table is not clipped; it gives an empty list. A cell covering
// several slots is listed once, at the first slot met row by row.
void TDataDaoFacade::GetCellsByIndexBounds(const QRect &ABounds, QList<TCellWrapper *> &AList) const
{
    AList.clear();
    if (ABounds.top() < 0 || ABounds.left() < 0 || ABounds.bottom() > RowCount() - 1
        || ABounds.right() > ColCount() - 1 || ABounds.top() > ABounds.bottom() || ABounds.left() > ABounds.right())
        return;
    for (int r = ABounds.top(); r <= ABounds.bottom(); ++r)
        for (int c = ABounds.left(); c <= ABounds.right(); ++c)
            if (TCellWrapper *cell = GetCell(r, c); cell && !AList.contains(cell))
                AList.append(cell);
}

void TDataDaoFacade::GetRowCells(QList<TCellWrapper *> &AList, int ARow) const
{
    AList.clear();
    if (ARow < 0 || ARow >= RowCount())
        return;
    for (int c = 0; c < ColCount(); ++c)
        if (TCellWrapper *cell = GetCell(ARow, c); cell && !AList.contains(cell))
            AList.append(cell);
}

void TDataDaoFacade::GetColCells(QList<TCellWrapper *> &AList, int ACol) const
{
    AList.clear();
    if (ACol < 0 || ACol >= ColCount())
        return;
    for (int r = 0; r < RowCount(); ++r)
        if (TCellWrapper *cell = GetCell(r, ACol); cell && !AList.contains(cell))
            AList.append(cell);
}

// The set makes the duplicate test quick for a whole table, where searching the list for each slot
// would grow with the square of the cell count. The list keeps the row by row order.
void TDataDaoFacade::GetTableCells(QList<TCellWrapper *> &AList) const
{
    AList.clear();
    QSet<TCellWrapper *> seen;
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
            if (TCellWrapper *cell = GetCell(r, c); cell && !seen.contains(cell)) {
                seen.insert(cell);
                AList.append(cell);
            }
}

// The two ends may come in either order. If one of them lies outside the table, the list is
// returned as it was passed in, neither filled nor cleared.
void TDataDaoFacade::GetRangeRows(int AFirst, int ASecond, QList<TRowData *> &AList) const
{
    const int lo = std::min(AFirst, ASecond);
    const int hi = std::max(AFirst, ASecond);
    if (lo < 0 || hi > RowCount() - 1)
        return;
    for (int i = lo; i <= hi; ++i)
        if (TRowData *row = GetRowData(i); !AList.contains(row))
            AList.append(row);
}

void TDataDaoFacade::GetRangeCols(int AFirst, int ASecond, QList<TColData *> &AList) const
{
    const int lo = std::min(AFirst, ASecond);
    const int hi = std::max(AFirst, ASecond);
    if (lo < 0 || hi > ColCount() - 1)
        return;
    for (int i = lo; i <= hi; ++i)
        if (TColData *col = GetColData(i); !AList.contains(col))
            AList.append(col);
}

// Null, disabled and repeated cells are skipped. With no usable cell the result is the single slot
// at row 0, column 0, not an empty rectangle, so callers cannot tell it from a real range of that
// one slot.
QRect TDataDaoFacade::GetCellsIndexBounds(const QList<TCellWrapper *> &ACells, bool AMustFill) const
{
    QRect result;
    bool any = false;
    int slotCount = 0;
    QSet<const TCellWrapper *> seen;
    for (const TCellWrapper *cell : ACells) {
        if (!cell || !cell->IsEnable() || seen.contains(cell))
            continue;
        seen.insert(cell);
        const QRect b = cell->IndexBounds();
        slotCount += SlotCount(b);
        if (!any) {
            result = b;
            any = true;
        } else {
            result = IndexBounds(std::min(result.left(), b.left()), std::min(result.top(), b.top()),
                                 std::max(result.right(), b.right()), std::max(result.bottom(), b.bottom()));
        }
    }
    if (!any)
        return IndexBounds(0, 0, 0, 0);
    // Cells do not overlap, so equal slot counts mean the rectangle has no gaps. Single cells at
    // (0,0) and (1,1) cover 2 slots, but their bounds hold 4, so the fallback range is returned.
    if (AMustFill && SlotCount(result) != slotCount)
        return IndexBounds(0, 0, 0, 0);
    return result;
}

// At least two distinct enabled cells must fill their bounding rectangle exactly. A cell two
// columns wide above two single cells counts 2 + 1 + 1 = 4 slots in a 2 by 2 range, so they can be
// joined.
bool TDataDaoFacade::IsCanCombo(const QList<TCellWrapper *> &ACells) const
{
    QSet<const TCellWrapper *> distinct;
    int slotCount = 0;
    for (const TCellWrapper *cell : ACells)
        if (cell && cell->IsEnable() && !distinct.contains(cell)) {
            distinct.insert(cell);
            slotCount += SlotCount(cell->IndexBounds());
        }
    if (distinct.size() <= 1)
        return false;
    return SlotCount(GetCellsIndexBounds(ACells, false)) == slotCount;
}

// Steps from the outer edge of the cell's whole range, so a merged cell is left in one move.
// Sideways moves follow its top row and vertical moves its left column. Where no cell is found,
// the same cell is returned; only a null ACell gives null.
TCellWrapper *TDataDaoFacade::GetNeighborCellData(TCellWrapper *ACell, TPosDirection ADirection, bool AWrap) const
{
    if (!ACell)
        return nullptr;
    const QRect b = ACell->IndexBounds();
    int row = 0;
    int col = 0;
    switch (ADirection) {
    case DtLeft:
        row = b.top();
        col = b.left() - 1;
        break;
    case DtUp:
        row = b.top() - 1;
        col = b.left();
        break;
    case DtDown:
        row = b.bottom() + 1;
        col = b.left();
        break;
    case DtRight:
        row = b.top();
        col = b.right() + 1;
        // With three columns, moving right from row 1, column 2 goes to row 2, column 0. For a
        // merged cell the wrap goes below its bottom row. On the last row there is no wrap.
        if (col > ColCount() - 1 && AWrap && b.bottom() + 1 < RowCount()) {
            row = b.bottom() + 1;
            col = 0;
        }
        break;
    default:
        // No such direction: the cell stays where it is.
        return ACell;
    }
    TCellWrapper *cell = GetCell(row, col);
    return cell ? cell : ACell;
}

// Writes one entry per slot, with an empty one where there is no cell, so the number of entries is
// always rows times columns. Rows are parted by a tab too, not by a line break.
QString TDataDaoFacade::GetTableText() const
{
    QStringList texts;
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) {
            const TCellWrapper *cell = GetCell(r, c);
            texts << (cell ? cell->Text() : QString());
        }
    return texts.join(QLatin1Char('\t'));
}

// The highest edit index among the current cells, or 0 when there are none or none is above 0.
qint64 TDataDaoFacade::GetTopEditIndex() const
{
    qint64 top = 0;
    for (const TCellWrapper *cell : FMatrixCellsMap->CurrentCells())
        top = std::max(top, cell->EditIndex());
    return top;
}

// ---------------------------------------------------------------- TBaseCommand

TBaseCommand::TBaseCommand(TDataDaoFacade *AFacade, ITable *ATable)
    : FTableView(ATable), FTableGrid(AFacade->TableGrid()), FMatrixCellsMap(AFacade->MatrixCellsMap()),
      FDataDaoFacade(AFacade)
{
}

TBaseCommand::~TBaseCommand() = default;

// Notifies at once through the virtual DoNotifyChanged, so the flag must be stored before that
// call; the overrides in this file read it.
void TBaseCommand::SetIsChanged(bool AValue)
{
    FIsChanged = AValue;
    DoNotifyChanged();
}

// A plain flag, not a counter: with nested calls, the first EndTransation already lifts the lock.
void TBaseCommand::BeginTransation()
{
    FIsNotifyLocked = true;
}

// The lock has to be lifted before notifying, or the overrides would return early and the notice
// held back during the transaction would be lost.
void TBaseCommand::EndTransation()
{
    FIsNotifyLocked = false;
    DoNotifyChanged();
}

// Calls the text handler of each distinct cell once, so a merged cell is not notified per slot.
// Cells without a handler are passed over.
void TBaseCommand::NotifyCellsTextChanged()
{
    QList<TCellWrapper *> cells;
    FDataDaoFacade->GetTableCells(cells);
    for (TCellWrapper *cell : std::as_const(cells))
        if (cell->OnTextPropertyChange)
            cell->OnTextPropertyChange(nullptr);
}

// ---------------------------------------------------------------- sizes

void TBatchAdjustGridCommand::SaveOldValues()
{
    // Starts afresh on each call, so only the latest run can be undone. Indexes without a row or
    // column are left out, and columns store false because they have no automatic height.
    FOldValues.clear();
    for (int index : std::as_const(MultiIndexList)) {
        if (IsAdjustRow) {
            if (const TRowData *row = FTableGrid->GetRow(index))
                FOldValues.append({index, row->ItemValue(), row->IsAutoHeight()});
        } else if (const TColData *col = FTableGrid->GetCol(index)) {
            FOldValues.append({index, col->ItemValue(), false});
        }
    }
}

void TBatchAdjustGridCommand::RestoreOldValues()
{
    // Backwards, so that an index listed twice ends with its first remembered value.
    for (qsizetype i = FOldValues.size() - 1; i >= 0; --i) {
        const TOldValue &old = FOldValues.at(i);
        if (IsAdjustRow) {
            if (TRowData *row = FTableGrid->GetRow(old.Index)) {
                row->SetItemValue(old.Value);
                row->SetIsAutoHeight(old.AutoHeight);
            }
        } else if (TColData *col = FTableGrid->GetCol(old.Index)) {
            col->SetItemValue(old.Value);
        }
    }
}

// Applies one size to all listed rows or columns. Old values are saved before the first write, and
// the grid is calculated once after the last one.
bool TBatchAdjustGridCommand::Execute()
{
    float value = 0;
    if (!TableSizeValue(NewValue, value))
        return false;
    SaveOldValues();
    bool changed = false;
    for (int index : std::as_const(MultiIndexList)) {
        if (IsAdjustRow) {
            // Setting a height by hand switches off automatic height, otherwise the next fit to
            // the text would replace it. A row that already has this height keeps its flag.
            if (TRowData *row = FTableGrid->GetRow(index); row && row->ItemValue() != value) {
                row->SetItemValue(value);
                row->SetIsAutoHeight(false);
                changed = true;
            }
        } else if (TColData *col = FTableGrid->GetCol(index); col && col->ItemValue() != value) {
            col->SetItemValue(value);
            changed = true;
        }
    }
    if (changed) {
        FTableGrid->Calculate();
        // Only a new column width is passed on to the cells as a text change; row heights skip
        // this step.
        if (!IsAdjustRow)
            NotifyCellsTextChanged();
        if (FTableView)
            FTableView->TableAreaChanged();
    }
    return changed;
}

// Puts back the sizes remembered by Execute, then repeats the same calculation and notifications.
// It returns true even when nothing was remembered.
bool TBatchAdjustGridCommand::Redo()
{
    RestoreOldValues();
    FTableGrid->Calculate();
    if (!IsAdjustRow)
        NotifyCellsTextChanged();
    if (FTableView)
        FTableView->TableAreaChanged();
    return true;
}

// Moves the border between a column and its right neighbour: what one gains the other loses. The
// last column has no neighbour and simply changes its own width.
bool TAdjustBetweenColCommand::Execute()
{
    float value = 0;
    TColData *col = FTableGrid->GetCol(AdjustIndex);
    if (!TableSizeValue(NewValue, value) || !col)
        return false;
    const float width = col->ItemValue();
    TColData *next = FTableGrid->GetCol(AdjustIndex + 1);
    // The neighbour gives no more than it can spare above the minimum width.
    if (next && value - width > next->ItemValue() - TableMinItemSize)
        value = std::trunc(width + std::max(0.0f, next->ItemValue() - TableMinItemSize));
    const float diff = value - width;
    if (diff == 0)
        return false;
    FOldIndex = AdjustIndex;
    FOldValue = width;
    // No real width is negative, so -1 records that there was no neighbour and Redo leaves the
    // next column alone.
    FOldNextValue = next ? next->ItemValue() : -1;
    col->SetItemValue(value);
    if (next)
        next->SetItemValue(std::trunc(next->ItemValue() - diff));
    FTableGrid->Calculate();
    NotifyCellsTextChanged();
    return true;
}

bool TAdjustBetweenColCommand::Redo()
{
    if (TColData *col = FTableGrid->GetCol(FOldIndex)) {
        col->SetItemValue(FOldValue);
        if (TColData *next = FTableGrid->GetCol(FOldIndex + 1); next && FOldNextValue >= 0)
            next->SetItemValue(FOldNextValue);
        FTableGrid->Calculate();
        NotifyCellsTextChanged();
    }
    return true;
}

TAdjustByTextComamnd::TAdjustByTextComamnd(TDataDaoFacade *AFacade, ITable *ATable)
    : TBatchAdjustGridCommand(AFacade, ATable)
{
    IsAdjustRow = true;
}

// Starts from the default height, so a fitted row never gets lower than that. Cells spanning
// several rows are ignored because their text height does not belong to one row, and heights that
// are not finite are skipped.
float TAdjustByTextComamnd::GetRowTextHeight(int ARowIndex) const
{
    float height = TableDefaultRowHeight;
    QList<TCellWrapper *> cells;
    FDataDaoFacade->GetRowCells(cells, ARowIndex);
    for (const TCellWrapper *cell : std::as_const(cells)) {
        const QRect b = cell->IndexBounds();
        if (b.bottom() == b.top() && std::isfinite(cell->TextHeight()))
            height = std::max(height, cell->TextHeight());
    }
    return height;
}

// Fits the listed rows to their text, but only those whose automatic height is on. Rows with a
// height set by hand are left as they are.
bool TAdjustByTextComamnd::Execute()
{
    IsAdjustRow = true;
    SaveOldValues();
    bool changed = false;
    for (int index : std::as_const(MultiIndexList)) {
        TRowData *row = FTableGrid->GetRow(index);
        if (!row || !row->IsAutoHeight())
            continue;
        const float height = std::trunc(GetRowTextHeight(index));
        if (height != row->ItemValue()) {
            row->SetItemValue(height);
            changed = true;
        }
    }
    if (changed)
        FTableGrid->Calculate();
    return changed;
}

bool TRecoveryAutoHeightCommand::Execute()
{
    FOldAutoHeights.clear();
    // The flags must be on before the base runs, because it skips rows without them.
    for (int index : std::as_const(MultiIndexList))
        if (TRowData *row = FTableGrid->GetRow(index)) {
            FOldAutoHeights.append({index, row->IsAutoHeight()});
            row->SetIsAutoHeight(true);
        }
    // The heights remembered by the base are those after the flags were switched on.
    const bool changed = TAdjustByTextComamnd::Execute();
    // The base saved the flag as already on, so the true one is written back. A fixed row of
    // height 50 is saved as 50 with true and corrected to 50 with false.
    for (TOldValue &old : FOldValues)
        for (const auto &flag : std::as_const(FOldAutoHeights))
            if (flag.first == old.Index)
                old.AutoHeight = flag.second;
    return changed;
}

bool TRecoveryAutoHeightCommand::Redo()
{
    TAdjustByTextComamnd::Redo();
    // Backwards, so the first remembered flag wins. A row listed twice was remembered as false,
    // then true, and must end with false.
    for (qsizetype i = FOldAutoHeights.size() - 1; i >= 0; --i)
        if (TRowData *row = FTableGrid->GetRow(FOldAutoHeights.at(i).first))
            row->SetIsAutoHeight(FOldAutoHeights.at(i).second);
    return true;
}

// Scales all columns in proportion to the new width, in whole units and never below the minimum.
// All columns are put in the index list so that the base's SaveOldValues remembers each width.
bool TChangeTableWidthCommand::Execute()
{
    const TTableData *table = FTableGrid->TableData();
    const int count = FTableGrid->ColCount();
    if (!std::isfinite(NewValue) || count == 0)
        return false;
    const float newWidth = NewValue;
    const float oldWidth = table->TableWidth();
    if (newWidth == oldWidth)
        return false;
    IsAdjustRow = false;
    MultiIndexList.clear();
    for (int i = 0; i < count; ++i)
        MultiIndexList.append(i);
    SaveOldValues();
    QList<float> planned;
    float target = 0;
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        // A table without width shares the new width evenly.
        const float share = oldWidth > 0 ? FTableGrid->GetCol(i)->ItemValue() * (newWidth / oldWidth)
                                         : newWidth / static_cast<float>(count);
        target += share;
        // The fraction cut from one column carries over to the next. Three columns of 100 reduced
        // to 200 get 66, 67 and 67, provided the minimum is lower. The last column takes what is
        // left.
        float w = i == count - 1 ? std::trunc(newWidth - sum) : std::trunc(target - sum);
        w = std::max(w, TableMinItemSize);
        sum += w;
        planned.append(w);
    }
    // Columns raised to the minimum can push the sum over the goal, and the excess is taken from
    // the left on. With a minimum of 10, widths 10, 100, 10 reduced to 60 are planned as 10, 45,
    // 10; the excess of 5 makes the middle one 40. If all reach the minimum, the table stays wider
    // than asked.
    float excess = sum - newWidth;
    for (int i = 0; i < count && excess > 0; ++i) {
        float next = planned.at(i) - excess;
        if (next <= TableMinItemSize)
            next = TableMinItemSize;
        excess -= planned.at(i) - next;
        planned[i] = next;
    }
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        TColData *col = FTableGrid->GetCol(i);
        const float w = std::trunc(planned.at(i));
        if (col->ItemValue() != w) {
            col->SetItemValue(w);
            changed = true;
        }
    }
    if (changed) {
        FTableGrid->Calculate();
        NotifyCellsTextChanged();
    }
    return changed;
}

// The last row takes the whole difference: a table of 200 with a last row of 40, asked for 230,
// gives that row 70. An empty table has no last row and returns false.
bool TChangeTableHeightCommand::Execute()
{
    TTableData *table = FTableGrid->TableData();
    TRowData *last = FTableGrid->GetRow(FTableGrid->RowCount() - 1);
    if (!std::isfinite(NewValue) || !last)
        return false;
    const float diff = NewValue - table->TableHeight();
    if (diff == 0)
        return false;
    // The last row keeps at least the minimum height.
    const float height = std::max(std::trunc(last->ItemValue() + diff), TableMinItemSize);
    if (height == last->ItemValue())
        return false;
    // Remembered only after all early exits, so a refused change keeps the earlier values for
    // Redo. The row is kept by pointer because its index can shift when rows are inserted or
    // deleted.
    FRow = last;
    FOldRowHeight = last->ItemValue();
    FOldAutoHeight = last->IsAutoHeight();
    last->SetItemValue(height);
    last->SetIsAutoHeight(false);
    FTableGrid->Calculate();
    return true;
}

bool TChangeTableHeightCommand::Redo()
{
    // Only while the row is still in the table.
    if (FRow && FTableGrid->Rows().contains(FRow)) {
        FRow->SetItemValue(FOldRowHeight);
        FRow->SetIsAutoHeight(FOldAutoHeight);
        FTableGrid->Calculate();
    }
    return true;
}

// ---------------------------------------------------------------- structure

bool TInsertCommand::Execute()
{
    if (MultiIndexList.isEmpty() || (InsertMode != timPrepend && InsertMode != timAppend))
        return false;
    const int count = InsertNum;
    if (count <= 0)
        return false;
    QList<int> sorted = MultiIndexList;
    std::sort(sorted.begin(), sorted.end());
    // With indexes 4 and 2 selected, appending inserts at 5 and prepending at 2, whatever the
    // order of selection.
    const int position = InsertMode == timAppend ? sorted.last() + 1 : sorted.first();
    bool any = false;
    // The call stands left of the "or" so that it still runs after an earlier success; swapped,
    // only the first insertion would happen.
    for (int i = 0; i < count; ++i)
        any = DoInsert(position) || any;
    if (any)
        FMatrixCellsMap->ReBuild();
    return any;
}

// Deletes from the highest index down, so the lower ones still to come keep their meaning. Repeats
// are removed first: with 1, 3, 3 a second deletion at 3 would hit the line that moved up.
bool TDeleteCommand::Execute()
{
    QList<int> sorted = MultiIndexList;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    bool any = false;
    for (qsizetype i = sorted.size() - 1; i >= 0; --i)
        any = DoDelete(sorted.at(i)) || any;
    if (any)
        FMatrixCellsMap->ReBuild();
    return any;
}

bool TComboCellCommand::Execute()
{
    if (MultiCellList.size() <= 1)
        return false;
    // A selection with gaps comes back as a single slot, which the next test refuses along with
    // real single slots.
    const QRect bounds = FDataDaoFacade->GetCellsIndexBounds(MultiCellList, true);
    if (bounds.right() == bounds.left() && bounds.bottom() == bounds.top())
        return false;
    SetIsChanged(FMatrixCellsMap->ComboCell(bounds, IsComboText));
    return FIsChanged;
}

// Stays silent inside a transaction; EndTransation calls it again, so several changes can end in
// one refresh.
void TComboCellCommand::DoNotifyChanged()
{
    if (!FIsChanged || FIsNotifyLocked || !FTableView)
        return;
    FTableView->RefreshSelect();
    FTableView->PropertyChanged(TableProp::Text);
    FTableView->MatrixChanged();
}

// Cells covering a single slot have nothing to split and are skipped, as are null and disabled
// ones. The view is told once, after the loop.
bool TSplitCellCommand::Execute()
{
    bool any = false;
    for (TCellWrapper *cell : std::as_const(MultiCellList)) {
        if (!cell || !cell->IsEnable() || SlotCount(cell->IndexBounds()) <= 1)
            continue;
        any = FMatrixCellsMap->SplitCell(cell) || any;
    }
    SetIsChanged(any);
    return any;
}

void TSplitCellCommand::DoNotifyChanged()
{
    TComboCellCommand::DoNotifyChanged();
    // Tested again because the base may have returned early without saying so. The selection is
    // cleared after the base has refreshed it.
    if (!FIsChanged || FIsNotifyLocked || !FTableView)
        return;
    FTableView->ClearSelect();
    FTableView->PropertyChanged(TableProp::Text);
}

// ---------------------------------------------------------------- properties

bool TBaseSetCommonPropCommand::Execute()
{
    if (!DoExecute())
        return false;
    if (FTableView)
        FTableView->PropertyChanged(PropName);
    return true;
}

// Sets the value on the table and switches the property off on all rows, columns and cells, so
// that none of them still counts as having its own. An explicitly given TableData takes the place
// of the grid's own.
bool TSetTablePropCommand::DoExecute()
{
    TBaseDataEnable *table = TableData ? TableData : FTableGrid->TableData();
    table->SetVariantProperty(PropName, PropValue);
    table->SetPropertyEnable(PropName, true);
    for (TRowData *row : FTableGrid->Rows())
        row->SetPropertyEnable(PropName, false);
    for (TColData *col : FTableGrid->Cols())
        col->SetPropertyEnable(PropName, false);
    for (TCellWrapper *cell : FMatrixCellsMap->CurrentCells())
        cell->SetPropertyEnable(PropName, false);
    return true;
}

// Switches the property on for each listed row and off for the cells in it. Column flags are not
// touched; TopIndex is handed over with the value. Indexes without a row are skipped, and the
// result is false if none was found.
bool TSetRowPropCommand::DoExecute()
{
    bool any = false;
    QList<TCellWrapper *> cells;
    for (int index : std::as_const(MultiIndexList)) {
        TRowData *row = FTableGrid->GetRow(index);
        if (!row)
            continue;
        row->SetVariantProperty(PropName, PropValue, TopIndex);
        row->SetPropertyEnable(PropName, true);
        FDataDaoFacade->GetRowCells(cells, index);
        for (TCellWrapper *cell : std::as_const(cells))
            cell->SetPropertyEnable(PropName, false);
        any = true;
    }
    return any;
}

// The counterpart for columns: the cells of each column lose their own setting, while the row
// flags stay as they are.
bool TSetColPropCommand::DoExecute()
{
    bool any = false;
    QList<TCellWrapper *> cells;
    for (int index : std::as_const(MultiIndexList)) {
        TColData *col = FTableGrid->GetCol(index);
        if (!col)
            continue;
        col->SetVariantProperty(PropName, PropValue, TopIndex);
        col->SetPropertyEnable(PropName, true);
        FDataDaoFacade->GetColCells(cells, index);
        for (TCellWrapper *cell : std::as_const(cells))
            cell->SetPropertyEnable(PropName, false);
        any = true;
    }
    return any;
}

// Cells are the finest level, so there is nothing below to switch off. The row, column and table
// settings stay unchanged.
bool TSetCellPropCommand::DoExecute()
{
    bool any = false;
    for (TCellWrapper *cell : std::as_const(MultiCellList)) {
        if (!cell)
            continue;
        cell->SetPropertyEnable(PropName, true);
        cell->SetVariantProperty(PropName, PropValue, TopIndex);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------- XML

bool TInitFromXmlCommand::Execute()
{
    if (!XML)
        return false;
    // The map works on the grid, so rows and columns are read before the cells.
    FTableGrid->ReadFromXML(XML);
    FMatrixCellsMap->ReadFromXML(XML);
    return true;
}

// Without a target node nothing is written and the result is false. Cells are written before the
// grid, the reverse of the reading order.
bool TSaveToXmlCommand::Execute()
{
    if (!XML)
        return false;
    FMatrixCellsMap->SaveToXML(XML);
    FTableGrid->SaveToXML(XML);
    return true;
}
