/*
 * Gives a table where queries answer with empty, false or null and commands drop their arguments.
 * Nothing passed in is remembered, so a setter never changes what its getter returns. A derived
 * class that needs the two to agree has to override both. Since every method is marked override, a
 * changed signature in ITable stops the build here instead of leaving a stray method behind.
 */
#pragma once
// A table interface that does nothing: stand-in components and recorders
// override only what their test looks at.
#include "components/core/UBrimComIntf.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace brim::test {

class TTableNoOps : public ITable
{
public:
    // A member, because the two size getters return references and need a list that outlives the
    // call. Both return this same list: a test that puts 20 into it gets one row and one column of
    // 20.
    QList<float> NoSizes;

    const QList<float> &RowHeights() override { return NoSizes; }
    const QList<float> &ColumnWidths() override { return NoSizes; }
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
    // This and the three list queries after it leave the caller's list as it was, without clearing
    // it: a list that held 3 still holds 3.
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
    void PropertyChanged(const QString &) override {}
    void SelectChanged() override {}
    void TableAreaChanged() override {}
    void MatrixChanged() override {}
    void RefreshSelect() override {}
    void SetTableEditor(ITableEditor *) override {}
    // Stays null even after SetTableEditor, so callers must check it before use.
    ITableEditor *GetEditor() override { return nullptr; }
    QString GetTableInputText() override { return QString(); }
    void SetTableInputText(const QString &) override {}
    void SwitchSelect(TPosDirection) override {}
    bool DeleteSelCellsContent() override { return false; }
    bool CopySelCellsContent() override { return false; }
    bool PasteSelCellsContent() override { return false; }
    void SwitchToCheckTable() override {}
    void ClearSelect() override {}
};

} // namespace brim::test
