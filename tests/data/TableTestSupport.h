#pragma once
// A table's services wired together as the table component wires them, with
// a stand-in component that records what the commands tell it.
#include "components/data/UTableServices.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tabletest {

class TTableRecorder : public ITable
{
public:
    QStringList Calls;
    QList<float> Empty;

    const QList<float> &RowHeights() override { return Empty; }
    const QList<float> &ColumnWidths() override { return Empty; }
    bool InsertRow(int, TTableInsertMode, int) override { return false; }
    bool InsertCol(int, TTableInsertMode, int) override { return false; }
    bool DeleteCol(int) override { return false; }
    bool DeleteRow(int) override { return false; }
    void ComboCell() override {}
    void SplitCell() override {}
    void ChangeRowHeight(int, THotKey, float) override {}
    void ChangeColWidth(int, THotKey, float) override {}
    void AutoRowHeight() override {}
    void AdjustRowByText(int) override {}
    void SelectAll() override {}
    void SelectCell(THotKey, float, float) override {}
    void SelectedRowIndexes(QList<int> &) override {}
    void SelectedColIndexes(QList<int> &) override {}
    void LightedRowIndexes(QList<int> &) override {}
    void LightedColIndexes(QList<int> &) override {}
    bool IsSelectedAll() override { return false; }
    bool IsSelectTable() override { return false; }
    void TriggerMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, const QPointF &) override {}
    bool IsOnOtherCom(const QPointF &) override { return false; }
    void SelectedMuitRects(QList<QRectF> &) override {}
    QRectF SelectedRangeRect() override { return QRectF(); }
    void PropertyChanged(const QString &APropName) override { Calls << QStringLiteral("PropertyChanged:") + APropName; }
    void SelectChanged() override { Calls << QStringLiteral("SelectChanged"); }
    void TableAreaChanged() override { Calls << QStringLiteral("TableAreaChanged"); }
    void MatrixChanged() override { Calls << QStringLiteral("MatrixChanged"); }
    void RefreshSelect() override { Calls << QStringLiteral("RefreshSelect"); }
    void SetTableEditor(ITableEditor *) override {}
    ITableEditor *GetEditor() override { return nullptr; }
    QString GetTableInputText() override { return QString(); }
    void SetTableInputText(const QString &) override {}
    void SwitchSelect(TPosDirection) override {}
    bool DeleteSelCellsContent() override { return false; }
    bool CopySelCellsContent() override { return false; }
    bool PasteSelCellsContent() override { return false; }
    void SwitchToCheckTable() override {}
    void ClearSelect() override { Calls << QStringLiteral("ClearSelect"); }
};

// Property, selector and command services of one table.
struct TTableRig
{
    TPropertyService Props;
    TSelectorService Selector{&Props};
    TTableRecorder Table;
    TCommandService Commands{&Props, &Table};

    TTableRig() { Props.SetService(&Selector, &Commands); }

    TDataDaoFacade *Dao() const { return Props.DataDaoFacade(); }
    TTableGrid *Grid() const { return Dao()->TableGrid(); }
    TMatrixCellsMap *Map() const { return Dao()->MatrixCellsMap(); }
    TCellWrapper *Cell(int ARow, int ACol) const { return Dao()->GetCell(ARow, ACol); }
    // The cells' texts, row by row, a row's cells joined by "|".
    QStringList Texts() const
    {
        QStringList rows;
        for (int r = 0; r < Dao()->RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < Dao()->ColCount(); ++c)
                row << Cell(r, c)->Text();
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Texts of the slots, "|" between cells and "/" between rows; the other cells are emptied.
    void SetTexts(const QString &ATexts)
    {
        for (TCellWrapper *cell : Map()->CurrentCells())
            cell->SetText(QString());
        const QStringList rows = ATexts.split(QLatin1Char('/'));
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows.at(r).split(QLatin1Char('|'));
            for (int c = 0; c < cells.size(); ++c)
                if (TCellWrapper *cell = Cell(r, c))
                    cell->SetText(cells.at(c));
        }
    }
    void Resize(int ARows, int ACols)
    {
        while (Grid()->RowCount() < ARows)
            Grid()->DoInsertRow(Grid()->RowCount());
        while (Grid()->ColCount() < ACols)
            Grid()->DoInsertCol(Grid()->ColCount());
        Map()->ReBuild();
    }
    bool Merge(int ATop, int ALeft, int ABottom, int ARight, bool ACombine = true)
    {
        return Map()->ComboCell(IndexBounds(ALeft, ATop, ARight, ABottom), ACombine);
    }
    QList<float> RowHeights() const { return Dao()->GetTableData()->RowHeights(); }
    QList<float> ColWidths() const { return Dao()->GetTableData()->ColWidths(); }
};

inline QRect Bounds(int ALeft, int ATop, int ARight, int ABottom)
{
    return IndexBounds(ALeft, ATop, ARight, ABottom);
}

} // namespace tabletest
