#pragma once
// The services a table keeps its behaviour in: the selection of cells, rows
// and columns; the property service, which owns the table's data and
// applies properties, the style and the text, lists the lines between
// cells and reads and writes the table XML; the command service with one
// object of each edit command; and the application-wide edit service for
// copy and paste of cells, which follows the table that last received the
// table editor and forgets it when that table goes.
#include "components/data/UTableDaos.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include <pugixml.hpp>

class TBrimLinks;
class TInteractiveEntries;
class TRange;
class TPropertyService;
class TSelectorService;
class TCommandService;

namespace UTableServices {
// The base of the table's services (in the unit's namespace: the instance
// service of the application shell has a base of the same name).
class TBaseService : public QObject
{
public:
    explicit TBaseService(TDataDaoFacade *AFacade) : FDataDaoFacade(AFacade) {}
    TDataDaoFacade *DataDaoFacade() const { return FDataDaoFacade; }

protected:
    TDataDaoFacade *FDataDaoFacade;
};
} // namespace UTableServices

class TSelectorService : public UTableServices::TBaseService
{
public:
    explicit TSelectorService(TPropertyService *APropertyService);

    // The effective selection, recomputed after every change.
    const QList<TCellWrapper *> &SelectedCells() const { return FSelectedCells; }
    const QList<TRowData *> &SelectedRows() const { return FSelectedRows; }
    const QList<TColData *> &SelectedCols() const { return FSelectedCols; }
    const QList<TCellWrapper *> &MultiSelectedCells() const { return FMultiSelectedCells; }
    const QList<TCellWrapper *> &RangeSelectedCells() const { return FRangeSelectedCells; }
    // The cell, row or column last clicked (or dragged over).
    TBaseData *Anchor() const { return FLastMouseOnItem; }

    void ClearSelected();
    bool SelectCell(TCellWrapper *ACell, THotKey AHotKey);
    // X and Y in table coordinates.
    bool SelectCell(THotKey AHotKey, float AX, float AY);
    bool SelectRow(TRowData *ARow, THotKey AHotKey);
    bool SelectCol(TColData *ACol, THotKey AHotKey);
    void SelectAll();
    // Drags; X and Y local to the row, column or cell where the drag began.
    bool SelectRangeRowByMove(TRowData *ARow, float AX, float AY);
    bool SelectRangeColByMove(TColData *ACol, float AX, float AY);
    bool SelectRangeCellByMove(TCellWrapper *ACell, float AX, float AY);
    bool SwitchSelect(TPosDirection ADirection, bool AIsAutoWrap);
    // Drops cells (and rows and columns) that are no longer in the table.
    void FilterInvalidCell();

    void GetSelectedCells(QList<TCellWrapper *> &ACells) const;
    TCellWrapper *GetSelOneCell() const;
    bool IsCanComboCells() const;
    bool IsSelectedAll() const;
    void SelectedRowIndexes(QList<int> &ARowIndexes) const;
    void SelectedColIndexes(QList<int> &AColIndexes) const;
    // The rows (columns) the selection touches.
    void GetRowIndexesByCells(QList<int> &ARowIndexes) const;
    void GetColIndexesByCells(QList<int> &AColIndexes) const;
    void SelectedMuitRects(QList<QRectF> &ARects) const;
    QRectF SelectedRangeRect() const;
    QRectF GetExtendEditingRect(TCellWrapper *AEditingCell, float ATextHeight) const;

    // The index of the first edge at or beyond the position; -1 outside.
    static int IndexAtPos(const QList<float> &AEdges, float APos);
    int RowIndexAtY(float AY) const;
    int ColIndexAtX(float AX) const;

private:
    void UpdateSelected();
    QList<TCellWrapper *> GetCoveringRange(TCellWrapper *AFirst, TCellWrapper *ASecond) const;
    TRowData *AnchorRow() const;
    TColData *AnchorCol() const;
    TCellWrapper *AnchorCell() const;
    bool IsRowFullySelected(int ARow) const;
    bool IsColFullySelected(int ACol) const;

    QList<TCellWrapper *> FSelectedCells;
    QList<TRowData *> FSelectedRows;
    QList<TColData *> FSelectedCols;
    TCellWrapper *FLastSelectCell = nullptr;
    QList<TCellWrapper *> FMultiSelectedCells;
    QList<TCellWrapper *> FRangeSelectedCells;
    int FLastMouseOnRowIndex = -1;
    int FLastMouseOnColIndex = -1;
    TBaseData *FLastMouseOnItem = nullptr;
    TRowData *FLastSelectRow = nullptr;
    QList<TRowData *> FMultiSelectedRows;
    QList<TRowData *> FRangeSelectedRows;
    TColData *FLastSelectCol = nullptr;
    QList<TColData *> FMultiSelectedCols;
    QList<TColData *> FRangeSelectedCols;
};

class TPropertyService : public UTableServices::TBaseService
{
public:
    // A new 3 x 3 table.
    TPropertyService();
    ~TPropertyService() override;

    void SetService(TSelectorService *ASelectorService, TCommandService *ACommandService);
    TSelectorService *SelectorService() const { return FSelectorService; }
    TCommandService *CommandService() const { return FCommandService; }
    void InitTableProperty() {}

    // "TableStyle" and "Text"; other names do nothing.
    void AplayTableProperty(const QString &APropName, const QVariant &AValue);
    // To the whole table (when all is selected), the selected rows, columns and cells.
    void AplayVariantProperty(const QString &APropName, const QVariant &AValue);
    void AplayVariantProperty(TCellWrapper *ACell, const QString &APropName, const QVariant &AValue);
    // To the whole table, every row, column and cell, whatever is selected.
    void AplayVariantPropertyToAll(const QString &APropName, const QVariant &AValue);
    QVariant CheckVariantProperty(const QList<TCellWrapper *> &ASelectedCells, const QString &APropName) const;
    QVariant GetTableProperty(const QString &APropName) const;

    const QList<TCellWrapper *> &GetAllCells();
    const QList<float> &GetRowHeights() const { return FDataDaoFacade->GetTableData()->RowHeights(); }
    const QList<float> &GetColWidths() const { return FDataDaoFacade->GetTableData()->ColWidths(); }
    QRectF GetRowRectByIndex(int ARowIndex) const { return FDataDaoFacade->GetTableData()->GetRowArea(ARowIndex); }
    float TableWidth() const { return FDataDaoFacade->GetTableData()->TableWidth(); }
    float TableHeight() const { return FDataDaoFacade->GetTableData()->TableHeight(); }
    QSizeF GetTableMinSize() const;
    // The next edit stamp (each call takes a new one).
    qint64 GetTopCellEditIndex() { return FTopCellEditIndex++; }
    qint64 PeekTopCellEditIndex() const { return FTopCellEditIndex; }
    bool IsShow() const { return FIsShow; }
    void SetIsShow(bool AValue) { FIsShow = AValue; }
    TRange *DefaultThinckness() const { return FDefaultThinckness.get(); }
    TRange *DefaultCellRange() const { return FDefaultCellRange.get(); }

    // The lines between vertically (horizontally) neighbouring cells, with
    // their end points, as they are painted.
    void GetDiliverHoriLine(QList<TCellLine> &ALines) const;
    void GetDiliverVerTCellLine(QList<TCellLine> &ALines) const;

    // The table data, cells, rows and columns in the table's control element.
    void ReadFromXML(const pugi::xml_node &AComNode);
    void SaveToXML(pugi::xml_node AComNode);
    // The whole table (with its style) as one XML text, and back: what an
    // undo step keeps. Text that is no XML gives false with the reason and
    // leaves the table as it is.
    QString SaveToXmlText();
    bool ReadFromXmlText(const QString &AText, QString *AError = nullptr);

    // Every row gets its own interaction entry and page link, in row order.
    void UpdateInteractiveLinks(TInteractiveEntries &AEntries, TBrimLinks &ALinks);

private:
    void AplayVariantProperty(const QString &APropName, const QVariant &AValue, bool AWhole, const QList<int> &ARows,
                              const QList<int> &ACols, const QList<TCellWrapper *> &ACells);
    QList<TCellWrapper *> FCells;
    TSelectorService *FSelectorService = nullptr;
    TCommandService *FCommandService = nullptr;
    qint64 FTopCellEditIndex = 1;
    bool FIsShow = true;
    std::unique_ptr<TRange> FDefaultThinckness;
    std::unique_ptr<TRange> FDefaultCellRange;
};

class TCommandService : public UTableServices::TBaseService
{
public:
    TCommandService(TPropertyService *APropertyService, ITable *ATable);
    ~TCommandService() override;

    ITable *Table() const { return FTable; }
    TBatchAdjustGridCommand *ChangeRowHeightCommand() const { return FChangeRowHeightCommand.get(); }
    TBatchAdjustGridCommand *ChangeColWidthCommand() const { return FChangeColWidthCommand.get(); }
    TAdjustBetweenColCommand *AdjustColWidthCommand() const { return FAdjustColWidthCommand.get(); }
    TAdjustByTextComamnd *AdjustRowHeightCommand() const { return FAdjustRowHeightCommand.get(); }
    TRecoveryAutoHeightCommand *RecoveryAutoHeightCommand() const { return FRecoveryAutoHeightCommand.get(); }
    TChangeTableWidthCommand *ChangeTableWidthCommand() const { return FChangeTableWidthCommand.get(); }
    TChangeTableHeightCommand *ChangeTableHeightCommand() const { return FChangeTableHeightCommand.get(); }
    TInsertCommand *InsertRowCommand() const { return FInsertRowCommand.get(); }
    TInsertCommand *InsertColCommand() const { return FInsertColCommand.get(); }
    TDeleteCommand *DeleteRowCommand() const { return FDeleteRowCommand.get(); }
    TDeleteCommand *DeleteColCommand() const { return FDeleteColCommand.get(); }
    TComboCellCommand *ComboCellCommand() const { return FComboCellCommand.get(); }
    TSplitCellCommand *SplitCellCommand() const { return FSplitCellCommand.get(); }
    TSetTablePropCommand *SetTableCommonPropCommand() const { return FSetTableCommonPropCommand.get(); }
    TSetRowPropCommand *SetRowCommonPropCommand() const { return FSetRowCommonPropCommand.get(); }
    TSetColPropCommand *SetColCommonPropCommand() const { return FSetColCommonPropCommand.get(); }
    TSetCellPropCommand *SetCellCommonPropCommand() const { return FSetCellCommonPropCommand.get(); }
    TInitFromXmlCommand *InitFromXmlCommand() const { return FInitFromXmlCommand.get(); }
    TSaveToXmlCommand *SaveToXmlCommand() const { return FSaveToXmlCommand.get(); }

    // A new size command for the caller, set up by AInit.
    std::unique_ptr<TBaseCommand> CreateCommand(const QString &ACommandName, const TInitCommandParam &AInit);

private:
    ITable *FTable;
    std::unique_ptr<TBatchAdjustGridCommand> FChangeRowHeightCommand;
    std::unique_ptr<TBatchAdjustGridCommand> FChangeColWidthCommand;
    std::unique_ptr<TAdjustBetweenColCommand> FAdjustColWidthCommand;
    std::unique_ptr<TAdjustByTextComamnd> FAdjustRowHeightCommand;
    std::unique_ptr<TRecoveryAutoHeightCommand> FRecoveryAutoHeightCommand;
    std::unique_ptr<TChangeTableWidthCommand> FChangeTableWidthCommand;
    std::unique_ptr<TChangeTableHeightCommand> FChangeTableHeightCommand;
    std::unique_ptr<TInsertCommand> FInsertRowCommand;
    std::unique_ptr<TInsertCommand> FInsertColCommand;
    std::unique_ptr<TDeleteCommand> FDeleteRowCommand;
    std::unique_ptr<TDeleteCommand> FDeleteColCommand;
    std::unique_ptr<TComboCellCommand> FComboCellCommand;
    std::unique_ptr<TSplitCellCommand> FSplitCellCommand;
    std::unique_ptr<TSetTablePropCommand> FSetTableCommonPropCommand;
    std::unique_ptr<TSetRowPropCommand> FSetRowCommonPropCommand;
    std::unique_ptr<TSetColPropCommand> FSetColCommonPropCommand;
    std::unique_ptr<TSetCellPropCommand> FSetCellCommonPropCommand;
    std::unique_ptr<TInitFromXmlCommand> FInitFromXmlCommand;
    std::unique_ptr<TSaveToXmlCommand> FSaveToXmlCommand;
};

// Copy and paste of cells with their merges and text formats, and keyboard
// moves of a single selected cell. The table it works on is held weakly:
// once that table is gone, copy and paste do nothing.
class TEditService
{
public:
    TEditService();
    ~TEditService();
    TEditService(const TEditService &) = delete;
    TEditService &operator=(const TEditService &) = delete;

    TSelectorService *SelectorService() const { return FSelectorService.data(); }
    void SetSelectorService(TSelectorService *AValue) { FSelectorService = AValue; }
    TCommandService *CommandService() const { return FCommandService.data(); }
    void SetCommandService(TCommandService *AValue) { FCommandService = AValue; }
    TDataDaoFacade *DataDaoFacade() const { return FDataDaoFacade.data(); }
    void SetDataDaoFacade(TDataDaoFacade *AValue) { FDataDaoFacade = AValue; }

    // Always false (the text goes to the clipboard).
    bool CopySelCellsContent();
    // True when any cell received a text.
    bool PasteSelCellsContent();
    // Arrows, Return and Tab move a single selected cell; other keys move right.
    bool SwitchSelect(int AKey);

    const QString &CopyText() const { return FCopyText; }
    const QList<QList<TCellData *>> &CopyStructure() const { return FCopyStructure; }
    const QList<QRect> &ComboRanges() const { return FComboRanges; }

private:
    void BuildCopyStructure();
    QString CopyStructureToText() const;
    void ClearCopy();
    QRect SelectedBounds() const;
    QRect FitPasteRect(const QRect &ARect) const;
    bool PasteCopyStructure(QRect ARect);
    bool PasteText(QRect ARect, const QString &AText);

    QPointer<TSelectorService> FSelectorService;
    QPointer<TCommandService> FCommandService;
    QPointer<TDataDaoFacade> FDataDaoFacade;
    QList<QList<TCellData *>> FCopyStructure;
    std::vector<std::unique_ptr<TCellData>> FCellDatas;
    QList<QRect> FComboRanges;
    QString FCopyText;
};

namespace UTableServices {
// The shared edit service, made on first use.
TEditService *EditService();
// Frees it (the main window does at shutdown).
void FreeEditService();
} // namespace UTableServices
