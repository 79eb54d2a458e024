#pragma once
// The data behind a table: table-level settings, rows with heights, columns
// with widths, cells (merged or not) with texts, fonts and borders, the grid
// that lays them out and the matrix that tells which cell covers each slot.
//
// A cell does not store its row and column numbers: it keeps the row and
// column objects it covers, and its position follows from where those stand
// in the grid. Inserting or deleting rows and columns thereby moves, grows
// and shrinks merged cells without index arithmetic on the cells.
//
// Rows, columns and cells taken out of the table are kept (retired) until
// their owner goes, so references held elsewhere never dangle.
#include "components/data/UTableUtils.h"
#include "platform/PlatformCanvas.h"
#include "resources/UBrimTypes.h"
#include "talvik/TalvikFonts.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class QObject;
class TBrimFontInfo;
class TBrimLink;
class TInteractiveEntry;
class TTableGrid;

// The largest size a table may reach on the page, and the smallest row
// height or column width the editing commands accept.
constexpr float TableMaxExtent = 6000;
constexpr float TableMinItemSize = 20;
constexpr float TableDefaultRowHeight = 30;
constexpr float TableDefaultColWidth = 180;
// A row or column read without a usable size.
constexpr float TableXmlRowHeight = 30;
constexpr float TableXmlColWidth = 100;

// Name conversions of the table XML (shared forms of the page format).
// Unknown names raise EConvertError.
TFontStyles StringToFontStyles(const QString &AText);
// The same, skipping names that are no font style.
TFontStyles StringToFontStylesLenient(const QString &AText);
// Any other text gives HaLeft (VaTop).
THoriAlign StringToHoriAlign(const QString &AText);
TVertAlign StringToVertAlign(const QString &AText);
QString HoriAlignToString(THoriAlign AValue);
QString VertAlignToString(TVertAlign AValue);
QString StrokeDashToString(TBrimStrokeDash AValue);

// One border line of a cell.
struct TCellLine
{
    QPointF StartPoint;
    QPointF EndPoint;
    bool IsShow = true;
    TAlphaColor Color = 0xFFC5C5C5;
    TBrimStrokeDash DashMode = SdSolid;
    float Thinckness = 1;
};

// Properties by name, for the table, a row, a column or a cell.
class TBaseData
{
public:
    TBaseData();
    virtual ~TBaseData();
    TBaseData(const TBaseData &) = delete;
    TBaseData &operator=(const TBaseData &) = delete;

    const QRectF &AreaBound() const { return FAreaBound; }
    void SetAreaBound(const QRectF &AValue) { FAreaBound = AValue; }
    virtual bool Contains(const QPointF &APoint) const;
    virtual QPointF LocalToAbsolute(float AX, float AY) const;

    virtual void SetVariantProperty(const QString &AName, const QVariant &AValue);
    // The same; a border property also takes the edit stamp.
    void SetVariantProperty(const QString &AName, const QVariant &AValue, qint64 AEditIndex);
    // The object's own value, else the vocabulary's default.
    virtual QVariant GetVariantProperty(const QString &AName) const;

    // The data elements of this object inside ANode.
    virtual void ReadFromXML(const pugi::xml_node &ANode);
    virtual void SaveToXML(pugi::xml_node ANode);

    qint64 EditIndex() const { return FEditIndex; }
    void SetEditIndex(qint64 AValue) { FEditIndex = AValue; }
    const QMap<QString, QVariant> &PropertyMap() const { return FPropertyMap; }

protected:
    QRectF FAreaBound;
    QMap<QString, QVariant> FPropertyMap;
    qint64 FEditIndex = 0;
};

// Which properties were set on this very object.
enum TDataFlag : int {
    dfBackColor,
    dfFontSize,
    dfTextHAlign,
    dfTextVAlign,
    dfTextColor,
    dfTextWordWrap,
    dfFontFamily,
    dfFontWeight,
    dfFontStyles,
    dfBorderVisible,
    dfBorderColor,
    dfBorderLineWidth,
    dfBorderDashMode,
    dfEditIndex,
    dfCount
};

class TBaseDataEnable : public TBaseData
{
public:
    // The flag of a vocabulary name; dfCount for any other name.
    static TDataFlag FlagOfProperty(const QString &AName);

    bool IsFlag(TDataFlag AFlag) const { return AFlag >= 0 && AFlag < dfCount && FFlags[AFlag]; }
    // A border flag also writes the edit-index flag.
    void SetFlag(TDataFlag AFlag, bool AValue);
    bool IsPropertyEnable(const QString &AName) const { return IsFlag(FlagOfProperty(AName)); }
    void SetPropertyEnable(const QString &AName, bool AValue);
    void SetAllPropertyEnable(bool AValue);
    // Every mapped property, the fourteen flags and the edit stamp of AOther.
    void CopyDataFrom(const TBaseDataEnable &AOther);

    void ReadFromXML(const pugi::xml_node &ANode) override;
    void SaveToXML(pugi::xml_node ANode) override;

protected:
    // A border flag was written (cells drop their per-side lines).
    virtual void DoBorderFlagWritten() {}

private:
    bool FFlags[dfCount] = {};
};

// A row or a column.
class TBaseMultiData : public TBaseDataEnable
{
public:
    float ItemValue() const { return FItemValue; }
    void SetItemValue(float AValue) { FItemValue = AValue; }
    bool IsInvalid() const { return FIsInvalid; }
    void SetIsInvalid(bool AValue) { FIsInvalid = AValue; }
    // The position in the grid; -1 once taken out of it.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue) { FItemIndex = AValue; }

protected:
    float FItemValue = 0;
    bool FIsInvalid = false;
    int FItemIndex = -1;
};

class TRowData : public TBaseMultiData
{
public:
    explicit TRowData(float AHeight);
    bool IsAutoHeight() const { return FIsAutoHeight; }
    void SetIsAutoHeight(bool AValue) { FIsAutoHeight = AValue; }
    void ReadFromXML(const pugi::xml_node &ANode) override;
    void SaveToXML(pugi::xml_node ANode) override;

    // The interaction entry and page link the table keeps for this row (not owned).
    TInteractiveEntry *Interactive = nullptr;
    TBrimLink *Link = nullptr;

private:
    bool FIsAutoHeight = true;
};

class TColData : public TBaseMultiData
{
public:
    explicit TColData(float AWidth);
    void ReadFromXML(const pugi::xml_node &ANode) override;
    void SaveToXML(pugi::xml_node ANode) override;
};

// The data of one cell.
class TCellData : public TBaseDataEnable
{
public:
    TCellData();
    ~TCellData() override;

    using TBaseData::SetVariantProperty;
    void SetVariantProperty(const QString &AName, const QVariant &AValue) override;
    QVariant GetVariantProperty(const QString &AName) const override;

    const QString &Text() const { return FText; }
    void SetText(const QString &AValue);
    float TextHeight() const { return FTextHeight; }
    void SetTextHeight(float AValue) { FTextHeight = AValue; }
    TBrimFontInfo *FontInfo() const { return FFontInfo.get(); }
    // The control that shows the cell (not owned).
    QObject *CellControl() const { return FCellControl; }
    void SetCellControl(QObject *AValue) { FCellControl = AValue; }

    // Raised after the text or a property that changes the text's size
    // changed; the sender is the cell (none when the table asks for a new
    // measurement).
    std::function<void(TCellData *ASender)> OnTextPropertyChange;
    bool CanTriggerNotify() const { return FCanTriggerNotify; }

    // The text and the eight text-format values of AOther, with their flags;
    // fill and borders stay.
    void PasteTextFrom(const TCellData &AOther);

    void ReadFromXML(const pugi::xml_node &ANode) override;
    void SaveToXML(pugi::xml_node ANode) override;

    // Per-side borders of cells from older files, drawn and written back
    // until a border of the cell is edited.
    bool IsOldVersion = false;
    TCellLine LeftBorderLine;
    TCellLine TopBorderLine;
    TCellLine RightBorderLine;
    TCellLine BottomBorderLine;

protected:
    void ResetToDefaults();
    void ReadOldBorders(const pugi::xml_node &ANode);
    void DoBorderFlagWritten() override { IsOldVersion = false; }
    void NotifyTextPropertyChange();

private:
    QObject *FCellControl = nullptr;
    bool FCanTriggerNotify = true;
    std::unique_ptr<TBrimFontInfo> FFontInfo;
    QString FText;
    float FTextHeight = 30;
    // The per-side elements as read, written back unchanged.
    QList<QPair<QString, QString>> FOldBorderTexts;
};

// A cell placed in the table, merged or not.
class TCellWrapper : public TCellData
{
public:
    // The cell over the given ranges (first, last) of columns and rows;
    // indexes without a row or column are skipped.
    TCellWrapper(TTableGrid *AGrid, const QPoint &AColRange, const QPoint &ARowRange);

    const QList<TRowData *> &Rows() const { return FRows; }
    const QList<TColData *> &Cols() const { return FCols; }
    TTableGrid *Grid() const { return FGridDao; }

    // The value the cell shows: its own, else its rows' and columns', else
    // the table's, else the default.
    QVariant GetPropertyToShow(const QString &AName) const;
    using TCellData::SetVariantProperty;
    QVariant GetVariantProperty(const QString &AName) const override;

    TAlphaColor BackColor() const;
    int FontSize() const;
    THoriAlign TextHAlign() const;
    TVertAlign TextVAlign() const;
    TAlphaColor TextColor() const;
    bool TextWordWrap() const;
    QString FontWeight() const;
    TFontStyles FontStyles() const;
    QString FontFamily() const;
    bool BorderVisible() const;
    TAlphaColor BorderColor() const;
    float BorderLineWidth() const;
    TBrimStrokeDash BorderDashMode() const;
    qint64 ShownEditIndex() const;

    // Re-anchors the cell's rows and columns on the grid.
    void ResetIndexBounds();
    // Inclusive index bounds; (0,0,0,0) when the rows or columns have gaps.
    QRect IndexBounds() const;
    bool IsEnable() const;
    int RowCount() const;
    int ColCount() const;
    QRectF Area() const;
    TCellLine GetCellLine(TPosDirection ADirection) const;
    // A plain copy of the text and its shown text format (the caller owns it).
    std::unique_ptr<TCellData> CopyCellData() const;

    // Used by the matrix when merging and splitting.
    void SetRowsAndCols(const QList<TRowData *> &ARows, const QList<TColData *> &ACols);
    void AddRowCol(TRowData *ARow, TColData *ACol);
    void ClearRowsAndCols();

private:
    void InheritFont();

    QList<TRowData *> FRows;
    QList<TColData *> FCols;
    TTableGrid *FGridDao;
};

// The table-level data and the computed geometry.
class TTableData : public TBaseDataEnable
{
public:
    const QList<QList<QRectF>> &CellBoundsMatrix() const { return FCellBoundMatrix; }
    const QList<QRectF> &RowBounds() const { return FRowBounds; }
    const QList<QRectF> &ColBounds() const { return FColBounds; }
    const QList<float> &RowHeights() const { return FRowHeights; }
    const QList<float> &ColWidths() const { return FColWidths; }
    const QList<float> &RowsBottomY() const { return FRowsBottomY; }
    const QList<float> &ColsRightX() const { return FColsRightX; }
    int RowCount() const { return FRowCount; }
    int ColCount() const { return FColCount; }
    float TableWidth() const { return FTableWidth; }
    float TableHeight() const { return FTableHeight; }
    float TableMinHeight() const { return FTableMinHeight; }

    TTableStyle Style() const { return FStyle; }
    void SetStyle(TTableStyle AValue) { FStyle = AValue; }
    bool IsShow() const { return FIsShow && FIsParentShow; }
    void SetIsShow(bool AValue) { FIsShow = AValue; }
    void SetIsParentShow(bool AValue) { FIsParentShow = AValue; }
    const QString &Text() const { return FText; }
    void SetText(const QString &AValue) { FText = AValue; }

    // Stored areas; the empty rectangle outside the table.
    QRectF GetCellArea(int ARow, int ACol) const;
    QRectF GetRowArea(int ARow) const;
    QRectF GetColArea(int ACol) const;

private:
    friend class TTableGrid;
    QList<QList<QRectF>> FCellBoundMatrix;
    QList<QRectF> FRowBounds;
    QList<QRectF> FColBounds;
    QList<float> FRowHeights;
    QList<float> FColWidths;
    QList<float> FRowsBottomY;
    QList<float> FColsRightX;
    int FRowCount = 0;
    int FColCount = 0;
    float FTableWidth = 0;
    float FTableHeight = 0;
    float FTableMinHeight = 0;
    TTableStyle FStyle = tsNone;
    bool FIsShow = true;
    bool FIsParentShow = true;
    QString FText;
};

// The rows and columns in display order, and the table data.
class TTableGrid
{
public:
    // Three rows of 30 and three columns of 180, laid out.
    TTableGrid();
    ~TTableGrid();
    TTableGrid(const TTableGrid &) = delete;
    TTableGrid &operator=(const TTableGrid &) = delete;

    TTableData *TableData() const { return FTable.get(); }
    const QList<TRowData *> &Rows() const { return FRows; }
    const QList<TColData *> &Cols() const { return FCols; }
    const QList<TRowData *> &InvalidRows() const { return FInvalidRows; }
    const QList<TColData *> &InvalidCols() const { return FInvalidCols; }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    int ColCount() const { return static_cast<int>(FCols.size()); }
    TRowData *GetRow(int AIndex) const;
    TColData *GetCol(int AIndex) const;

    // Recomputes every area, size and position from the heights and widths.
    void Calculate();

    bool DoInsertRow(int AIndex);
    bool DoInsertCol(int AIndex);
    bool DoDeleteRow(int AIndex);
    bool DoDeleteCol(int AIndex);

    // Replaces the rows and columns by those of the "rows" and "cols"
    // elements. A table without any gets enough of them for the cells of
    // the "cells" element (at least one each).
    void ReadFromXML(const pugi::xml_node &ANode);
    void SaveToXML(pugi::xml_node ANode);

private:
    void RetireAll();
    void ClearAll();

    std::unique_ptr<TTableData> FTable;
    QList<TRowData *> FRows;
    QList<TColData *> FCols;
    QList<TRowData *> FInvalidRows;
    QList<TColData *> FInvalidCols;
};

// For every slot, the cell that covers it.
class TMatrixCellsMap
{
public:
    // The initial cells of a new table (the header texts in row 0).
    explicit TMatrixCellsMap(TTableGrid *AGrid);
    ~TMatrixCellsMap();
    TMatrixCellsMap(const TMatrixCellsMap &) = delete;
    TMatrixCellsMap &operator=(const TMatrixCellsMap &) = delete;

    TTableGrid *Grid() const { return FGridDao; }
    TCellWrapper *GetCell(int ARow, int ACol) const;
    const QList<TCellWrapper *> &CurrentCells() const { return FCurrentCells; }
    const QList<TCellWrapper *> &InvalidCells() const { return FInvalidCells; }
    int MatrixRowCount() const { return static_cast<int>(FMatrix.size()); }

    // Lays the grid out and rebuilds the matrix.
    void ReBuild();
    bool ComboCell(const QRect &ABounds, bool ACombineTexts);
    bool SplitCell(TCellWrapper *ACell);
    // Retires every cell and reads the cells of the "cells" element.
    void ReadFromXML(const pugi::xml_node &ANode);
    void SaveToXML(pugi::xml_node ANode);

private:
    void CreateDefaultCells();
    void RebuildMatrix();
    void PlaceCells();
    void FillEmptySlots();
    void Retire(TCellWrapper *ACell);

    TTableGrid *FGridDao;
    QList<QList<TCellWrapper *>> FMatrix;
    QList<TCellWrapper *> FInvalidCells;
    QList<TCellWrapper *> FCurrentCells;
};
