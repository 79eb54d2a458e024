#pragma once
// A table's services wired together as the table component wires them, with
// a stand-in component that records what the commands tell it.
#include "support/TableNoOps.h"
#include "components/data/UTableServices.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tabletest {

class TTableRecorder : public brim::test::TTableNoOps
{
public:
    QStringList Calls;

    void PropertyChanged(const QString &APropName) override { Calls << QStringLiteral("PropertyChanged:") + APropName; }
    void SelectChanged() override { Calls << QStringLiteral("SelectChanged"); }
    void TableAreaChanged() override { Calls << QStringLiteral("TableAreaChanged"); }
    void MatrixChanged() override { Calls << QStringLiteral("MatrixChanged"); }
    void RefreshSelect() override { Calls << QStringLiteral("RefreshSelect"); }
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
