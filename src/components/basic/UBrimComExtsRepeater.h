#pragma once
// The repeater: one design (the seed) repeated as a grid of cells. Each cell
// is a group holding a copy of the seed's components; an edit in the cell
// being edited is mirrored into every other cell that still follows the seed.
// Corresponding components of attached cells share one repeat ID.
#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComIntfRepeaterSeed.h"
#include "components/core/UBrimGroupExts.h"

#include <QHash>
#include <QPair>
#include <QPointer>

#include <memory>

class TBrimRepeater;

class TBrimRepeaterItem : public TBrimCreateChildableGroup, public IRepeaterItem
{
    Q_OBJECT

public:
    using TBrimCreateChildableGroup::TBrimCreateChildableGroup;

    int ColIndex() const { return FCol; }
    void SetColIndex(int AValue) { FCol = AValue; }
    int RowIndex() const { return FRow; }
    void SetRowIndex(int AValue) { FRow = AValue; }
    TBrimRepeater *Repeater() const;
    bool IsMouseDownItem() const { return FIsMouseDown; }
    void SetIsMouseDownItem(bool AValue);

    // IRepeaterItem
    void SetIsDetached(bool AValue) override;
    bool GetIsDetached() override { return FIsDetached; }
    bool IsDetached() const { return FIsDetached; }
    // Stores the flag alone (loading, propagation).
    void SetDetachedFlag(bool AValue) { FIsDetached = AValue; }
    // True while another cell still follows the seed.
    bool CanDetach();
    // Position and size become the bounds of all components inside.
    void RefreshLayout();

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;

protected:
    void InitializeCom() override;
    QString GetDisplayName() const override;
    void AfterPaint(TCanvas &Canvas) override;
    void DoSetIsPreview(bool AValue) override;
    void doSetIsEditing(bool AValue) override;

private:
    int FCol = 0;
    int FRow = 0;
    bool FIsMouseDown = false;
    bool FIsDetached = false;
};

class TBrimRepeater : public TBrimPanelGroupBase, public IRepeater, public IRepeaterSeed
{
    Q_OBJECT
    Q_PROPERTY(UBrimTypes::TRepeatLayout RepeatLayout READ RepeatLayout WRITE SetRepeatLayout)
    Q_PROPERTY(TRange *RowGap READ RowGap WRITE SetRowGap)
    Q_PROPERTY(TRange *ColumnGap READ ColumnGap WRITE SetColumnGap)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(UBrimTypes::TBrimStrokeDash SeparatorDashMode READ SeparatorDashMode WRITE SetSeparatorDashMode)
    Q_PROPERTY(TRange *SeparatorMargin READ SeparatorMargin WRITE SetSeparatorMargin)
    Q_PROPERTY(TRange *SeparatorThickness READ SeparatorThickness WRITE SetSeparatorThickness)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *CellWidth READ CellWidth WRITE SetCellWidth)
    Q_PROPERTY(TRange *CellHeight READ CellHeight WRITE SetCellHeight)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)

public:
    using TBrimPanelGroupBase::TBrimPanelGroupBase;
    ~TBrimRepeater() override;

    // --- data
    float ItemWidth() const { return FItemWidth; }
    float ItemHeight() const { return FItemHeight; }
    float HoriGap() const { return FHoriGap; }
    void SetHoriGap(float AValue);
    float VertGap() const { return FVertGap; }
    void SetVertGap(float AValue);
    int Cols() const { return FCols; }
    int Rows() const { return FRows; }
    TRepeatLayout RepeatLayout() const { return FRepeatLayout; }
    void SetRepeatLayout(TRepeatLayout AValue);
    TRange *RowGap() const { return FRowGap.get(); }
    void SetRowGap(TRange *AValue);
    TRange *ColumnGap() const { return FColumnGap.get(); }
    void SetColumnGap(TRange *AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    TBrimStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TBrimStrokeDash AValue);
    TBrimStrokeDash SeparatorDashMode() const { return FSeparatorDashMode; }
    void SetSeparatorDashMode(TBrimStrokeDash AValue);
    TRange *SeparatorMargin() const { return FSeparatorMargin.get(); }
    void SetSeparatorMargin(TRange *AValue);
    TRange *SeparatorThickness() const { return FSeparatorThickness.get(); }
    void SetSeparatorThickness(TRange *AValue);
    TRange *Thickness() const { return FThickness.get(); }
    void SetThickness(TRange *AValue);
    TRange *CellWidth() const { return FCellWidth.get(); }
    void SetCellWidth(TRange *AValue);
    TRange *CellHeight() const { return FCellHeight.get(); }
    void SetCellHeight(TRange *AValue);
    const QString &SeedXML() const { return FSeedXML; }
    bool CanCreateItems() const { return FCanCreateItems; }
    void SetCanCreateItems(bool AValue) { FCanCreateItems = AValue; }
    TBrimRepeaterItem *EditingItem() const { return FEditingItem; }
    bool IsOpen() const { return FIsOpen; }
    TBrimRepeaterItem *DownRepeaterItem() const { return FDownItem; }

    // The cells in child order.
    QList<TBrimRepeaterItem *> Cells() const;
    TBrimRepeaterItem *CellAt(int ARow, int ACol) const;
    // The first attached cell, else the first cell.
    TBrimRepeaterItem *SeedCell() const;
    int AttachedCount() const;
    // Border offset of the cells: the border thickness while it is shown.
    float BorderOffset() const;

    // --- operations
    void CreateSeed(const QString &ASeedXMLStr, float ASeedHeight, float ASeedWidth) override;
    void AppendRow() override;
    void AppendColumn() override;
    void ResetLayout(TDirection AMode, float AGap, TGaperDownMode ADownPos) override;
    void UpdateGaperRect(IGaper *AGaper, TControl *ASelFrame, const QPointF &APos) override;
    void TriggerMouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y) override;
    IRepeaterItem *DownItem() override { return FDownItem.data(); }
    TRepeatLayout GetRepeatLayout() override { return FRepeatLayout; }
    void ReleaseRepeat() override;
    void ShowTips() override;
    void DoDoubleClickAfterSelected(float X, float Y) override;
    TBrimGroup *GetChildGroupIfIgnoreSelfEdit() override;
    static bool ValidateInsertComType(const QString &ATypeID);
    static bool ValidateInsertXML(const QString &AXmlStr);
    // Where the prompt goes (tests replace it): returns whether to ask again.
    static void SetTipsProc(std::function<bool(const QString &AText)> AProc);

    // Lays the cells out on the grid.
    void LayoutCells();
    // Size from rows, columns, cell size, gaps and border.
    void FitSizeToGrid();
    // Layout, fitting and the editor's overlay, with cell creation held off.
    void FullUpdate(bool AHoldCreate = true);
    void RegenerateCells();
    void RefreshSeedXML();

    // --- cell synchronisation
    static TBrimComponent *FindCounterpart(TBrimComponent *AIn, const QString &ARepeatID);
    static void CompleteRepeatIDs(TBrimComponent *ACom);
    // False when the structures differ.
    static bool CopyRepeatIDs(TBrimComponent *ASource, TBrimComponent *ATarget);
    void PropagateRepeatIDsFromSeed();
    void Subscribe(TBrimComponent *ACom);
    void Unsubscribe(TBrimComponent *ACom);
    // Replaces a cell's content by the seed's.
    void RestoreCellFromSeed(TBrimRepeaterItem *ACell);
    void SetEditingItem(TBrimRepeaterItem *AItem) { FEditingItem = AItem; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(pugi::xml_node AComNode) override;
    void doAfterNewComCreated() override;

protected:
    void InitializeCom() override;
    QString GetDisplayName() const override;
    void DrawCom(TCanvas &Canvas) override;
    void AfterPaint(TCanvas &Canvas) override;
    void Resize() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;

private:
    friend class TBrimRepeaterItem;
    IRepeaterEditor *Editor() const;
    bool OnEditorCanvas() const;
    void AssignProp(const QString &APropName, const QVariant &AValue);
    void ApplyInspectorRules();
    // Lays the cells out and fits the size to the grid; with AHoldCreate the
    // resize neither creates nor removes cells.
    void LayOutAndFit(bool AHoldCreate);
    // After a gap, cell size or border setting: no content adjustment on the
    // next layout, then LayOutAndFit (with ACanvasOnly only on the editor
    // canvas) and a repaint.
    void GridSettingChanged(bool ACanvasOnly, bool AHoldCreate);
    void NormaliseCells();
    void AdjustItemPos();
    // Every attached cell except the editing one.
    QList<TBrimRepeaterItem *> OtherCells() const;
    bool EditingAttached() const;
    TBrimRepeaterItem *CellOf(TBrimComponent *ACom) const;
    QPointF PosInEditingFrame(TBrimComponent *ACom) const;
    void PlaceAt(TBrimRepeaterItem *ACell, const QString &ARepeatID, const QRectF &ARect, bool AChildrenFollow);
    TBrimRepeaterItem *NewCellFromSeed(int ARow, int ACol);

    // --- message handlers
    void OnPropertyChange(TBrimCustomMessage *AMessage);
    void OnStateChange(TBrimCustomMessage *AMessage);
    void OnZOrderChange(TBrimCustomMessage *AMessage);
    void OnBoundsChange(TBrimCustomMessage *AMessage);
    void OnArrowPoints(TBrimCustomMessage *AMessage);
    void OnAutoFit(TBrimCustomMessage *AMessage);
    void OnNewCom(TBrimCustomMessage *AMessage);
    void OnComsAddFromXML(TBrimCustomMessage *AMessage);
    void OnComsZOrderChanged(TBrimCustomMessage *AMessage);
    void OnRemoved(TBrimCustomMessage *AMessage);
    void OnEditingState(TBrimCustomMessage *AMessage);
    void OnGrouping(TBrimCustomMessage *AMessage);
    void OnUnGrouping(TBrimCustomMessage *AMessage);

    float FItemWidth = 0;
    float FItemHeight = 0;
    TStrokeBrush FGaperStroke;
    float FHoriGap = 20;
    float FVertGap = 20;
    std::unique_ptr<TRange> FCellWidth;
    std::unique_ptr<TRange> FCellHeight;
    QString FSeedXML;
    QPointer<TBrimRepeaterItem> FEditingItem;
    int FCols = 0;
    int FRows = 0;
    TRepeatLayout FRepeatLayout = rlTile;
    bool FCanCreateItems = false;
    std::unique_ptr<TRange> FRowGap;
    std::unique_ptr<TRange> FColumnGap;
    bool FShowSeparator = false;
    TAlphaColor FSeparatorColor = 0xFFD0D0D0;
    std::unique_ptr<TRange> FSeparatorThickness;
    TBrimStrokeDash FDashMode = SdSolid;
    TBrimStrokeDash FSeparatorDashMode = SdSolid;
    std::unique_ptr<TRange> FSeparatorMargin;
    std::unique_ptr<TRange> FThickness;
    QPointer<TBrimRepeaterItem> FDownItem;
    bool FIsOpen = false;
    bool FNeedAdjustItemPos = false;
    bool FInLayout = false;
    // Cells removed by shrinking the grid, by row and column.
    QHash<QPair<int, int>, QString> FRemovedCells;
};
