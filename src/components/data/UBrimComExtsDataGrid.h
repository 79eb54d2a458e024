/*
 * Settings and results live side by side in this component. Settings come in through setters;
 * results such as the row count, cell texts, widths and row rectangles have getters but no
 * setters, and reflect the last pass over the text. The inline getters hand out stored values and
 * compute nothing, so a new text shows in them after that pass has run. The helpers that judge a
 * single cell or line are static, while drawing is split into body cells, header cells and marks.
 */
#pragma once
// The data grid: a read-only table drawn from its text. One line per row,
// comma-separated cells, an optional header row with sort marks, check-box
// and radio markup in cells, and an optional last line in braces that gives
// each column its width share and alignment.
#include "components/core/UBrimComText.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

class TBrimDataGrid : public TBrimMultiLinksTextComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ GetTextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 InterlaceColor READ InterlaceColor WRITE SetInterlaceColor)
    Q_PROPERTY(bool IsInterlace READ IsInterlace WRITE SetIsInterlace)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool ShowVLine READ ShowVLine WRITE SetShowVLine)
    Q_PROPERTY(bool ShowHLine READ ShowHLine WRITE SetShowHLine)
    Q_PROPERTY(bool IsShowHead READ IsShowHead WRITE SetIsShowHead)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(TRange *DataGridHeaderHeight READ DataGridHeaderHeight WRITE SetDataGridHeaderHeight)
    Q_PROPERTY(quint32 HeaderColor READ HeaderColor WRITE SetHeaderColor)
    Q_PROPERTY(quint32 HeaderTextColor READ HeaderTextColor WRITE SetHeaderTextColor)

public:
    // Markup a cell may hold instead of text.
    enum TCellMark : int { cmText, cmCheckBox, cmCheckBoxChecked, cmRadio, cmRadioChecked };
    // Sort marks at the end of a header cell.
    enum TSortMark : int { smNone, smUp, smDown, smBoth };
    // Column alignment letters of the column line.
    enum TColumnAlign : int { caDefault, caLeft, caCenter, caRight };

    TBrimDataGrid(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                  int AZOrder);
    ~TBrimDataGrid() override;

    // Static and given nothing but the cell text, so it can be called without a grid. A cell
    // without markup is cmText, the zero value.
    static TCellMark CellMarkOf(const QString &ACell);
    // The sort mark of a header cell; AText receives the cell without it.
    static TSortMark SortMarkOf(const QString &ACell, QString &AText);
    // Tests the line it is handed; LastLineIsColumnLine() instead reports the stored finding for
    // the grid's own text.
    static bool IsColumnLine(const QString &ALine);

    TAlphaColor InterlaceColor() const { return FInterlaceColor; }
    void SetInterlaceColor(TAlphaColor AValue);
    bool IsInterlace() const { return FIsInterLace; }
    void SetIsInterlace(bool AValue);
    // The grid keeps ownership through a unique_ptr. A caller must not delete the range or hold it
    // longer than the grid lives, and a value changed through this pointer does not pass through
    // SetItemHeight.
    TRange *ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(TRange *AValue);
    bool ShowVLine() const { return FShowVline; }
    void SetShowVLine(bool AValue);
    bool ShowHLine() const { return FShowHLine; }
    void SetShowHLine(bool AValue);
    bool IsShowHead() const { return FShowHeader; }
    void SetIsShowHead(bool AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    TAlphaColor SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(TAlphaColor AValue);
    // Same ownership rule as ItemHeight().
    TRange *DataGridHeaderHeight() const { return FDataGridHeaderHeight.get(); }
    void SetDataGridHeaderHeight(TRange *AValue);
    TAlphaColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TAlphaColor AValue);
    TAlphaColor HeaderTextColor() const { return FHeaderTextColor; }
    void SetHeaderTextColor(TAlphaColor AValue);

    // What the last measurement and painting found.
    int RowCount() const { return FRowCount; }
    int ColumnCount() const { return FColumnCount; }
    bool LastLineIsColumnLine() const { return FLstIsCfg; }
    // This and the other list getters return references to the members, so the contents change
    // under the caller with the next pass. Copy them if they must outlast it.
    const QList<int> &CellWidths() const { return FCellWidth; }
    const QList<int> &RowHeights() const { return FRowHeight; }
    const QList<double> &ColumnScales() const { return FColumnScale; }
    const QStringList &CellAligns() const { return FCellAlignCfg; }
    int LockCellWidth() const { return FLockCellWidth; }
    // The field behind this getter is spelled FColumnRadio, while FRowRatio, despite its name,
    // holds the rectangles that RowRects() returns.
    const std::vector<double> &ColumnRatios() const { return FColumnRadio; }
    const std::vector<QRectF> &RowRects() const { return FRowRatio; }
    const QList<QStringList> &Cells() const { return FCellItems; }
    // Column widths and row heights as painting lays them out.
    QList<qreal> ColumnWidths() const;
    QList<qreal> LayoutRowHeights() const;
    float CellPadding() const;
    float MarkSize() const;

    // The two XML methods form a pair: a setting added to one has to be added to the other, or it
    // is lost between saving and loading.
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    void InitFromModel() override;
    void InitDefaultText() override;
    void DoBeforePaint(TCanvas &Canvas) override;
    void DoBeforeMeasureSize() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void DoSetText(const QString &AValue) override;
    void DrawCom(TCanvas &Canvas) override;

private:
    float BodyRowMin() const;
    float HeaderRowMin() const;
    // The width divisions use (never below the minimum width).
    qreal SafeWidth() const;
    void ParseColumnLine(const QString &ALine, double &ASum);
    void DrawBodyCell(TCanvas &Canvas, const QString &AText, int AColumn, qreal AX, qreal AY, qreal AH,
                      qreal AColumnWidth, bool ASelected, float AOpacity);
    // Unlike DrawBodyCell this takes no top edge and no selected flag, so a caller can place a
    // header cell sideways but cannot move it down or light it.
    void DrawHeaderCell(TCanvas &Canvas, const QString &AText, int AColumn, qreal AX, qreal AH, qreal AColumnWidth,
                        float AOpacity);
    TTextAlign ColumnAlign(int AColumn) const;
    void DrawMark(TCanvas &Canvas, TCellMark AMark, const QRectF &ABox, float AOpacity);

    TAlphaColor FInterlaceColor = 0xFFEEEEEE;
    // As constructed, a grid has striping, vertical lines and the header row switched on and
    // horizontal lines off.
    bool FIsInterLace = true;
    // Has no initializer here, so it is null until a range is created for it, and ItemHeight()
    // would hand out that null.
    std::unique_ptr<TRange> FItemHeight;
    bool FShowVline = true;
    bool FShowHLine = false;
    bool FShowHeader = true;
    // Whole numbers, whereas ColumnWidths() returns qreal values that can carry fractions; do not
    // expect the two to match exactly.
    QList<int> FCellWidth;
    QList<int> FRowHeight;
    QList<QStringList> FCellItems;
    int FRowCount = 0;
    int FColumnCount = 0;
    int FTextMeasureWidth = 0;
    bool FLstIsCfg = false;
    QList<double> FColumnScale;
    std::vector<double> FColumnRadio;
    std::vector<QRectF> FRowRatio;
    int FLockCellWidth = 0;
    QStringList FCellAlignCfg;
    TAlphaColor FSeparatorColor = 0xFF666666;
    bool FIsAllow = false;
    // Null until created, like FItemHeight.
    std::unique_ptr<TRange> FDataGridHeaderHeight;
    TAlphaColor FHeaderTextColor = 0xFF000000;
    TAlphaColor FHeaderColor = 0xFF999999;
    TAlphaColor FSelectedTextColor = 0xFF000000;
    bool FIsParsed = false;
};
