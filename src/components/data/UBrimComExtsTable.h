#pragma once
// The table component: a grid of cells of different sizes, merged cells,
// per-cell text formats, fills and border lines, a table style and an outer
// border. The cell data lives in the table's services (UTableServices); the
// component shows every cell through a child control, paints the lines
// between cells and its outline itself, maps the cell properties of the
// selection to its published properties, keeps one page link and one
// interaction entry per row, and is driven by the in-canvas table editor
// through ITable. Every edit made through the editor is one undo step of
// the page (a snapshot of the table content before and after it).
#include "components/core/UBrimComText.h"
#include "components/data/UTableServices.h"
#include "editor/UBrimSelectFrame.h"

#include <QFont>
#include <QList>
#include <QPointer>

#include <memory>

class TBrimTable;

// The control that shows one cell; all input falls through to the table
// and its editor.
class TCellControlBase : public TControl
{
    Q_OBJECT

public:
    explicit TCellControlBase(TControl *AOwner);
    ~TCellControlBase() override;

    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles AValue);
    const QString &FontFamily() const { return FFontFamily; }
    void SetFontFamily(const QString &AValue);
    TCellWrapper *CellData() const { return FCellData; }
    void SetCellData(TCellWrapper *AValue);
    void SetTableData(TTableData *AValue) { FTableData = AValue; }
    std::function<void(QObject *)> OnChanged;

    void UpdateRect();
    // Measures the cell's text again (the row fitting uses the result).
    void AdjustTextHeight(TCellData *ASender);
    virtual QRectF GetTextRect() const;
    // The font a cell is painted and measured with (size kept in a sane range).
    static QFont PaintFont(const TCellWrapper *ACell);

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TFontStyles FFontStyles;
    QString FFontFamily;
    TCellWrapper *FCellData = nullptr;
    TTableData *FTableData = nullptr;
};

class TTextCell : public TCellControlBase
{
    Q_OBJECT

public:
    using TCellControlBase::TCellControlBase;
};

class TBrimTable : public TBrimTextComponent, public IWideSelBorderCom, public ITable
{
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ GetTextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordWrap WRITE SetTextWordWrap)
    Q_PROPERTY(quint32 CellFillColor READ CellFillColor WRITE SetCellFillColor)
    Q_PROPERTY(bool CellLineVisible READ CellLineVisible WRITE SetCellLineVisible)
    Q_PROPERTY(quint32 CellLineColor READ CellLineColor WRITE SetCellLineColor)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash CellLineDashMode READ CellLineDashMode WRITE SetCellLineDashMode)
    Q_PROPERTY(TRange *CellLineWidth READ CellLineWidth WRITE SetCellLineWidth)
    Q_PROPERTY(TRange *CellWidth READ CellWidth WRITE SetCellWidth)
    Q_PROPERTY(TRange *CellHeight READ CellHeight WRITE SetCellHeight)
    Q_PROPERTY(UBrimTypes::TTableStyle TableStyle READ TableStyle WRITE SetTableStyle)
    Q_PROPERTY(QString TextFontFamily READ CellFontFamily WRITE SetCellFontFamily)
    Q_PROPERTY(quint32 TextColor READ CellTextColor WRITE SetCellTextColor)
    Q_PROPERTY(int TextSize READ CellTextSize WRITE SetCellTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ CellStylesEnum WRITE SetCellStylesEnum)
    Q_PROPERTY(QString FontWeightStyle READ GetFontWeightStyle WRITE SetFontWeightStyle)
    Q_PROPERTY(QStringList Items READ Items)
    // The whole table as XML: what an undo step keeps.
    Q_PROPERTY(QString _TableContent READ TableContent WRITE SetTableContent)

public:
    TBrimTable(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimTable() override;

    TPropertyService *GetPropertyService() const { return FPropertyService.get(); }
    TSelectorService *GetSelectorService() const { return FSelectorService.get(); }
    TCommandService *GetCommandService() const { return FCommandService.get(); }
    TTableData *GetTableMode() const { return FTable; }
    TDataDaoFacade *DataDao() const { return FPropertyService->DataDaoFacade(); }
    const QList<TCellControlBase *> &CellControls() const { return FCellControls; }
    bool IsLoaded() const { return FIsLoaded; }

    // --- published
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    TAlphaColor CellFillColor() const;
    void SetCellFillColor(TAlphaColor AValue);
    bool CellLineVisible() const;
    void SetCellLineVisible(bool AValue);
    TAlphaColor CellLineColor() const;
    void SetCellLineColor(TAlphaColor AValue);
    TBrimStrokeDash CellLineDashMode() const;
    void SetCellLineDashMode(TBrimStrokeDash AValue);
    TRange *CellLineWidth() const;
    void SetCellLineWidth(TRange *AValue);
    TRange *CellWidth() const;
    void SetCellWidth(TRange *AValue);
    TRange *CellHeight() const;
    void SetCellHeight(TRange *AValue);
    TTableStyle TableStyle() const;
    void SetTableStyle(TTableStyle AValue);
    QString CellFontFamily() const;
    void SetCellFontFamily(const QString &AValue);
    TAlphaColor CellTextColor() const;
    void SetCellTextColor(TAlphaColor AValue);
    int CellTextSize() const;
    void SetCellTextSize(int AValue);
    TFontStylesEnum *CellStylesEnum();
    void SetCellStylesEnum(TFontStylesEnum *AValue);
    QString GetFontWeightStyle() const override;
    void SetFontWeightStyle(const QString &AValue) override;
    void SetTextHAlign(THoriAlign AValue) override;
    void SetTextVAlign(TVertAlign AValue) override;
    THoriAlign GetTextHAlign() const override;
    TVertAlign GetTextVAlign() const override;
    bool GetTextWordWrap() const override;
    QString TableContent() const;
    void SetTableContent(const QString &AValue);

    // The width and height rules of the cell properties (W or H for the
    // anchor cell); false when they would pass the page limit.
    bool ApplyCellWidth(float AValue);
    bool ApplyCellHeight(float AValue);
    bool ApplyCellExtent(bool AIsRow, float AValue);

    // The editor clears the link when it goes first.
    void ForgetEditor(ITableEditor *AEditor);

    // Everything between BeginEdit and EndEdit is one undo step (recorded
    // when the table content changed).
    void BeginEdit();
    void EndEdit();

    // ITable
    const QList<float> &RowHeights() override;
    const QList<float> &ColumnWidths() override;
    bool InsertRow(int ARowIndex, TTableInsertMode AMode, int ARowCount) override;
    bool InsertCol(int AColIndex, TTableInsertMode AMode, int AColCount) override;
    bool DeleteCol(int AColIndex) override;
    bool DeleteRow(int ARowIndex) override;
    void ComboCell() override;
    void SplitCell() override;
    void ChangeRowHeight(int ARowIndex, THotKey AHotKey, float ANewHeight) override;
    void ChangeColWidth(int AColIndex, THotKey AHotKey, float ANewWidth) override;
    void AutoRowHeight() override;
    void AdjustRowByText(int ARowIndex) override;
    void SelectAll() override;
    void SelectCell(THotKey AHotKey, float AX, float AY) override;
    void SelectedRowIndexes(QList<int> &ARowIndexes) override;
    void SelectedColIndexes(QList<int> &AColIndexes) override;
    void LightedRowIndexes(QList<int> &ARowIndexes) override;
    void LightedColIndexes(QList<int> &AColIndexes) override;
    bool IsSelectedAll() override;
    bool IsSelectTable() override { return FIsSelectedTable; }
    void TriggerMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF &AMousePos) override;
    bool IsOnOtherCom(const QPointF &AMousePos) override;
    void SelectedMuitRects(QList<QRectF> &ARects) override;
    QRectF SelectedRangeRect() override;
    void PropertyChanged(const QString &APropName) override;
    void SelectChanged() override;
    void TableAreaChanged() override;
    void MatrixChanged() override;
    void RefreshSelect() override;
    void SetTableEditor(ITableEditor *AEditor) override;
    ITableEditor *GetEditor() override { return FEditor; }
    QString GetTableInputText() override { return GetInputText(); }
    void SetTableInputText(const QString &AText) override { SetInputText(AText); }
    void SwitchSelect(TPosDirection ADirection) override;
    bool DeleteSelCellsContent() override;
    bool CopySelCellsContent() override;
    bool PasteSelCellsContent() override;
    void SwitchToCheckTable() override;
    void ClearSelect() override;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

    // The edit rules' page limit.
    static constexpr float MaxPageExtent = 6000;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void DoSetText(const QString &AValue) override;
    void DoSetTextWordWrap() override;
    void DoDoubleClickAfterSelected(float X, float Y) override;
    void DrawFirstLinkFlag(TCanvas &Canvas) override {}
    void AfterPaint(TCanvas &Canvas) override;
    void Resize() override;

private:
    // The cell value of a property name: the last selected cell's, else the
    // first cell's (the default for a table without cells).
    QVariant CellValue(const QString &AName) const;
    // Applies a property to the selection, or to every cell when none is selected.
    void ApplyCellValue(const QString &AName, const QVariant &AValue);
    void ResetMinSize() { SetMinSize(QSizeF(4, 4)); }
    void RebuildCellControls();
    void UpdateCellControlRects();
    void UpdateComSize();
    void UpdateRowLinks();
    void UpdateRowLinkAreas();
    void UpdateCellPropRows();
    void SetIsSelectTable(bool AValue);
    void DrawCellLines(TCanvas &Canvas);
    void DrawTableBorder(TCanvas &Canvas);
    void MarkPageModified();
    // The rows (columns) of a size change: all for Ctrl and Shift, else the
    // selected ones, or just the given index when it is not among them.
    QList<int> SizeIndexes(int AIndex, THotKey AHotKey, bool ARows);
    // After the whole content was replaced (undo, redo).
    void ContentReplaced();

    std::unique_ptr<TPropertyService> FPropertyService;
    std::unique_ptr<TSelectorService> FSelectorService;
    std::unique_ptr<TCommandService> FCommandService;
    ITableEditor *FEditor = nullptr;
    QList<TCellControlBase *> FCellControls;
    TTableData *FTable = nullptr;
    bool FIsSelectedTable = false;
    bool FIsLoaded = false;
    std::unique_ptr<TRange> FThickness;
    TBrimStrokeDash FDashMode = SdSolid;
    // Ranges handed to the property panel (values of the anchor cell).
    std::unique_ptr<TRange> FCellLineWidthRange;
    std::unique_ptr<TRange> FCellWidthRange;
    std::unique_ptr<TRange> FCellHeightRange;
    std::unique_ptr<TFontStylesEnum> FCellStylesEnum;
    int FEditDepth = 0;
    QString FEditBefore;
    bool FApplyingContent = false;
};
