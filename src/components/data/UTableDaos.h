#pragma once
// Everything that reads or changes a table's data from outside the model:
// the data facade (queries over the grid and its cells) and the edit
// commands (sizes, insert and delete, merge and split, properties, XML).
// A command is filled with its parameters, then Execute tells whether the
// table changed; it reports to the table through ITable, which it does not
// own (none is allowed: then nobody is told).
#include "components/core/UBrimComIntf.h"
#include "components/data/UTableModels.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class TDataDaoFacade : public QObject
{
public:
    // A new 3 x 3 table.
    TDataDaoFacade();
    ~TDataDaoFacade() override;

    TTableGrid *TableGrid() const { return FTableGrid.get(); }
    TMatrixCellsMap *MatrixCellsMap() const { return FMatrixCellsMap.get(); }

    TTableData *GetTableData() const { return FTableGrid->TableData(); }
    TRowData *GetRowData(int AIndex) const { return FTableGrid->GetRow(AIndex); }
    TColData *GetColData(int AIndex) const { return FTableGrid->GetCol(AIndex); }
    TCellWrapper *GetCell(int ARow, int ACol) const { return FMatrixCellsMap->GetCell(ARow, ACol); }
    int RowCount() const { return FTableGrid->RowCount(); }
    int ColCount() const { return FTableGrid->ColCount(); }

    // The cells of the slots, row by row, each once; nothing for bounds
    // reaching outside the table.
    void GetCellsByIndexBounds(const QRect &ABounds, QList<TCellWrapper *> &AList) const;
    void GetRowCells(QList<TCellWrapper *> &AList, int ARow) const;
    void GetColCells(QList<TCellWrapper *> &AList, int ACol) const;
    void GetTableCells(QList<TCellWrapper *> &AList) const;
    // Adds (without emptying) the rows (columns) between the two indexes.
    void GetRangeRows(int AFirst, int ASecond, QList<TRowData *> &AList) const;
    void GetRangeCols(int AFirst, int ASecond, QList<TColData *> &AList) const;
    // The union of the enabled cells' bounds; with AMustFill (0,0,0,0) when
    // they do not tile it.
    QRect GetCellsIndexBounds(const QList<TCellWrapper *> &ACells, bool AMustFill) const;
    bool IsCanCombo(const QList<TCellWrapper *> &ACells) const;
    // The neighbour in that direction; the cell itself at the table's edge.
    TCellWrapper *GetNeighborCellData(TCellWrapper *ACell, TPosDirection ADirection, bool AWrap) const;
    // Every slot's text, row by row, joined by TAB.
    QString GetTableText() const;
    qint64 GetTopEditIndex() const;

private:
    std::unique_ptr<TTableGrid> FTableGrid;
    std::unique_ptr<TMatrixCellsMap> FMatrixCellsMap;
};

class TBaseCommand
{
public:
    TBaseCommand(TDataDaoFacade *AFacade, ITable *ATable);
    virtual ~TBaseCommand();
    TBaseCommand(const TBaseCommand &) = delete;
    TBaseCommand &operator=(const TBaseCommand &) = delete;

    bool IsChanged() const { return FIsChanged; }
    void SetIsChanged(bool AValue);
    ITable *TableView() const { return FTableView; }
    bool IsNotifyLocked() const { return FIsNotifyLocked; }

    virtual bool Execute() = 0;
    // Size commands put back what their last Execute changed.
    virtual bool Redo() { return true; }
    // Notifications between the two are given once, at the end.
    virtual void BeginTransation();
    virtual void EndTransation();
    virtual void DoNotifyChanged() {}

protected:
    // Asks every cell's control to measure its text again.
    void NotifyCellsTextChanged();

    bool FIsChanged = false;
    ITable *FTableView;
    TTableGrid *FTableGrid;
    TMatrixCellsMap *FMatrixCellsMap;
    TDataDaoFacade *FDataDaoFacade;
    bool FIsNotifyLocked = false;
};

using TInitCommandParam = std::function<void(TBaseCommand *)>;

class TAdjustGridCommand : public TBaseCommand
{
public:
    using TBaseCommand::TBaseCommand;
};

// The size of the listed rows (IsAdjustRow) or columns.
class TBatchAdjustGridCommand : public TAdjustGridCommand
{
public:
    using TAdjustGridCommand::TAdjustGridCommand;
    QList<int> MultiIndexList;
    float NewValue = 0;
    bool IsAdjustRow = true;
    bool Execute() override;
    bool Redo() override;

protected:
    void SaveOldValues();
    void RestoreOldValues();
    // Index, size and automatic height of each remembered row or column.
    struct TOldValue
    {
        int Index;
        float Value;
        bool AutoHeight;
    };
    QList<TOldValue> FOldValues;
};

// One column's width with the table's width kept: the next column gives or takes the difference.
class TAdjustBetweenColCommand : public TAdjustGridCommand
{
public:
    using TAdjustGridCommand::TAdjustGridCommand;
    int AdjustIndex = -1;
    float NewValue = 0;
    bool Execute() override;
    bool Redo() override;

private:
    float FOldValue = 0;
    float FOldNextValue = -1;
    int FOldIndex = -1;
};

// Automatic row heights from the measured texts.
class TAdjustByTextComamnd : public TBatchAdjustGridCommand
{
public:
    TAdjustByTextComamnd(TDataDaoFacade *AFacade, ITable *ATable);
    bool Execute() override;
    float GetRowTextHeight(int ARowIndex) const;
};

class TRecoveryAutoHeightCommand : public TAdjustByTextComamnd
{
public:
    using TAdjustByTextComamnd::TAdjustByTextComamnd;
    bool Execute() override;
    bool Redo() override;

private:
    QList<QPair<int, bool>> FOldAutoHeights;
};

// Every column scaled to a new table width.
class TChangeTableWidthCommand : public TBatchAdjustGridCommand
{
public:
    using TBatchAdjustGridCommand::TBatchAdjustGridCommand;
    float NewValue = 0;
    bool Execute() override;
};

// The last row takes the difference to a new table height.
class TChangeTableHeightCommand : public TBaseCommand
{
public:
    using TBaseCommand::TBaseCommand;
    float NewValue = 0;
    bool Execute() override;
    bool Redo() override;

private:
    TRowData *FRow = nullptr;
    float FOldRowHeight = 0;
    bool FOldAutoHeight = true;
};

class TInsertCommand : public TBaseCommand
{
public:
    using TBaseCommand::TBaseCommand;
    QList<int> MultiIndexList;
    TTableInsertMode InsertMode = timAppend;
    int InsertNum = 1;
    bool Execute() override;

protected:
    virtual bool DoInsert(int AIndex) = 0;
};

class TInsertRowCommand : public TInsertCommand
{
public:
    using TInsertCommand::TInsertCommand;

protected:
    bool DoInsert(int AIndex) override { return FTableGrid->DoInsertRow(AIndex); }
};

class TInsertColCommand : public TInsertCommand
{
public:
    using TInsertCommand::TInsertCommand;

protected:
    bool DoInsert(int AIndex) override { return FTableGrid->DoInsertCol(AIndex); }
};

class TDeleteCommand : public TBaseCommand
{
public:
    using TBaseCommand::TBaseCommand;
    QList<int> MultiIndexList;
    bool Execute() override;

protected:
    virtual bool DoDelete(int AIndex) = 0;
};

class TDeleteRowCommand : public TDeleteCommand
{
public:
    using TDeleteCommand::TDeleteCommand;

protected:
    bool DoDelete(int AIndex) override { return FTableGrid->DoDeleteRow(AIndex); }
};

class TDeleteColCommand : public TDeleteCommand
{
public:
    using TDeleteCommand::TDeleteCommand;

protected:
    bool DoDelete(int AIndex) override { return FTableGrid->DoDeleteCol(AIndex); }
};

class TComboCellCommand : public TBaseCommand
{
public:
    using TBaseCommand::TBaseCommand;
    QList<TCellWrapper *> MultiCellList;
    bool IsComboText = true;
    bool Execute() override;
    void DoNotifyChanged() override;
};

class TSplitCellCommand : public TComboCellCommand
{
public:
    using TComboCellCommand::TComboCellCommand;
    bool Execute() override;
    void DoNotifyChanged() override;
};

// A property at one level; the value shows by clearing the same property's
// flag on the more specific levels beneath.
class TBaseSetCommonPropCommand : public TBaseCommand
{
public:
    using TBaseCommand::TBaseCommand;
    QString PropName;
    QVariant PropValue;
    qint64 TopIndex = 0;
    bool Execute() override;

protected:
    virtual bool DoExecute() = 0;
};

class TSetTablePropCommand : public TBaseSetCommonPropCommand
{
public:
    using TBaseSetCommonPropCommand::TBaseSetCommonPropCommand;
    TBaseDataEnable *TableData = nullptr;

protected:
    bool DoExecute() override;
};

class TSetRowPropCommand : public TBaseSetCommonPropCommand
{
public:
    using TBaseSetCommonPropCommand::TBaseSetCommonPropCommand;
    QList<int> MultiIndexList;

protected:
    bool DoExecute() override;
};

class TSetColPropCommand : public TSetRowPropCommand
{
public:
    using TSetRowPropCommand::TSetRowPropCommand;

protected:
    bool DoExecute() override;
};

class TSetCellPropCommand : public TBaseSetCommonPropCommand
{
public:
    using TBaseSetCommonPropCommand::TBaseSetCommonPropCommand;
    QList<TCellWrapper *> MultiCellList;

protected:
    bool DoExecute() override;
};

// Rows, columns and cells from the table's control element.
class TInitFromXmlCommand : public TBaseCommand
{
public:
    using TBaseCommand::TBaseCommand;
    pugi::xml_node XML;
    bool Execute() override;
};

// Cells, rows and columns into the table's control element.
class TSaveToXmlCommand : public TInitFromXmlCommand
{
public:
    using TInitFromXmlCommand::TInitFromXmlCommand;
    bool Execute() override;
};
