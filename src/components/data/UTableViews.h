/*
 * Declares the controls laid over a table for editing, and the editor that owns the state they act
 * on. Each control derived from TCustomTableEditControl keeps a pointer to its TTableEditor and
 * takes mouse events, while the editor declares the matching operations: selecting by press or
 * move, resizing and appending by drag, and opening the memo or a menu. Frames, bar items and
 * boundary handles hold a pointer to the row, column or cell data they stand for, null until set.
 * The editor keeps them in lists, reaches its table through ITable, and has one field for the
 * pressed adjuster.
 */
#pragma once
// The in-canvas table editor: it lies over a table being edited cell by
// cell, with a header bar of row numbers and one of column letters, a
// select-all corner, handles on the row and column boundaries, append
// buttons below the last row and right of the last column, one transparent
// frame per cell, the selection, a memo for a cell's text and a context
// menu. It changes no table data itself: everything goes through the
// table (ITable) and its services, and every edit is one undo step there.
//
// The editor and its table refer to each other without owning: binding and
// unbinding, and the destruction of either, clear both links.
#include "components/core/UBrimComIntf.h"
#include "components/data/UTableCommon.h"
#include "components/data/UTableServices.h"
#include "editor/UBrimSelectFrame.h"

#include <QAction>
#include <QGraphicsTextItem>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <QMenu>
// Declared before the namespace opens: inside UTableViews the same line would introduce a
// different class, and FTableCom would no longer point to the real table type.
class TBrimTable;

// In the unit's namespace: the repeater's handle bar has an append button of
// the same name.
namespace UTableViews {

class TTableEditor;

// Base of the child controls. The editor pointer is neither owned nor tracked, so a control must
// not be used after its editor has gone.
class TCustomTableEditControl : public TControl
{
    Q_OBJECT

public:
    explicit TCustomTableEditControl(TTableEditor *AMaster);
    TTableEditor *Master() const { return FMaster; }
    THotKey HotKey() const { return FHotKey; }
    static THotKey HotKeyOf(TShiftState AShift);

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

protected:
    TTableEditor *FMaster;
    THotKey FHotKey = tsmNormal;
};

class TSelectableControl : public TCustomTableEditControl
{
    Q_OBJECT

public:
    using TCustomTableEditControl::TCustomTableEditControl;
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool AValue);

protected:
    // The fill of the current state.
    virtual TAlphaColor ApplyStateFill() const;
    bool FIsSelected = false;
};

class TGlobalBtn : public TSelectableControl
{
    Q_OBJECT

public:
    explicit TGlobalBtn(TTableEditor *AMaster);
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;
};

// Common base of cell frames and bar items. The editor's selection and menu methods take a
// TBaseItem, so one press, move or right-click path serves rows, columns and cells, and the editor
// has to tell the kinds apart itself.
class TBaseItem : public TSelectableControl
{
    Q_OBJECT

public:
    explicit TBaseItem(TTableEditor *AMaster);
    // Empty until someone assigns it. Calling an empty std::function throws
    // std::bad_function_call, so test it before the call.
    std::function<void(TBaseItem *)> OnPopupMenuEvent;
    bool MousePressed() const { return FMousePressed; }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    bool FMousePressed = false;
    QPointF FOldDownPos;
};

class TCellCoverFrame : public TBaseItem
{
    Q_OBJECT

public:
    explicit TCellCoverFrame(TTableEditor *AMaster);
    TCellWrapper *CellData() const { return FCellData; }
    void SetCellData(TCellWrapper *AValue);
    bool IsDbClicked() const { return FIsDbClicked; }
    bool IsOnOtherCom() const { return FIsOnOtherCom; }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DblClick() override;
    // Qt keeps item bounds in the scene's index, so whatever this result depends on may change
    // only after prepareGeometryChange; otherwise old pixels and wrong hit tests can remain.
    QRectF boundingRect() const override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    // A member by value, so it dies with the frame and cannot fire into a deleted one.
    QTimer FTimer;
    // Null until SetCellData. A plain pointer does not reset itself when the cell object goes, so
    // it has to be rebound or cleared before that happens.
    TCellWrapper *FCellData = nullptr;
    bool FIsDbClicked = false;
    bool FIsOnOtherCom = false;
};

// The popup triangle in a bar item's corner.
class TBarPopupButton : public TControl
{
    Q_OBJECT

public:
    explicit TBarPopupButton(TControl *AOwner);
    std::function<void()> OnClick;
    TAlphaColor FillColor() const { return FFillColor; }
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TAlphaColor FFillColor = 0xFF666666;
};

// TRowBarItem and TColumnBarItem supply the index and the caption, and pass imRow or imColumn up
// through the constructor. The mode therefore always fits the class and needs no setter.
class TBaseBarItem : public TBaseItem
{
    Q_OBJECT

public:
    TBaseBarItem(TTableEditor *AMaster, TBarItemMode AMode);
    TBarItemMode BarItemMode() const { return FBarItemMode; }
    bool IsLighted() const { return FIsLighted; }
    void SetIsLighted(bool AValue);
    void SetIsShowPopupBtn(bool AValue);
    TBarPopupButton *PopupBtn() const { return FPopupBtn; }
    // The row's or column's index, -1 while unbound.
    virtual int ItemIndex() const = 0;
    virtual QString Caption() const = 0;

protected:
    TAlphaColor ApplyStateFill() const override;
    void Paint(TCanvas &Canvas) override;
    virtual void PaintExtra(TCanvas &Canvas) {}
    void Resize() override;

    // This pointer and the mode below have no default value, so the constructor must set both
    // before a paint or a resize can read them.
    TBarPopupButton *FPopupBtn;
    TBarItemMode FBarItemMode;
    bool FIsLighted = false;
};

class TRowBarItem : public TBaseBarItem
{
    Q_OBJECT

public:
    explicit TRowBarItem(TTableEditor *AMaster) : TBaseBarItem(AMaster, imRow) {}
    TRowData *RowData() const { return FRowData; }
    void SetRowData(TRowData *AValue);
    // Asks the row data on each call instead of keeping a number, so there is no copy here to
    // update when rows move.
    int ItemIndex() const override { return FRowData ? FRowData->ItemIndex() : -1; }
    // Captions count from 1: index 0 shows "1" and index 11 shows "12". An unbound item has index
    // -1 and shows "0".
    QString Caption() const override { return QString::number(ItemIndex() + 1); }
    void UpdatePosition();

private:
    TRowData *FRowData = nullptr;
};

class TColumnBarItem : public TBaseBarItem
{
    Q_OBJECT

public:
    explicit TColumnBarItem(TTableEditor *AMaster) : TBaseBarItem(AMaster, imColumn) {}
    TColData *ColData() const { return FColData; }
    void SetColData(TColData *AValue);
    int ItemIndex() const override { return FColData ? FColData->ItemIndex() : -1; }
    // Returns the stored letters, unlike the row caption, which is computed on the call. When a
    // column's index changes, FColNum has to be rebuilt or the old letters stay on show.
    QString Caption() const override { return FColNum; }
    void UpdatePosition();
    // "A" for 0, "Z" for 25, "AA" for 26, "ZZ" for 701, "AAA" for 702.
    static QString ColumnLetters(int AIndex);

private:
    TColData *FColData = nullptr;
    QString FColNum;
};

// Common drag base of the boundary handles and the append buttons. The press and move handlers are
// declared here; a subclass reacts through the three hooks and adds its own MouseUp, where the two
// kinds differ.
class TSizeAdjuster : public TCustomTableEditControl
{
    Q_OBJECT

public:
    explicit TSizeAdjuster(TTableEditor *AMaster);
    bool IsHoriDirection() const { return FIsHoriDirection; }
    void SetIsHoriDirection(bool AValue);
    bool IsPushOther() const { return FIsPushOther; }
    void SetIsPushOther(bool AValue) { FIsPushOther = AValue; }
    float Offset() const { return FOffset; }
    float DValue() const { return FDValue; }
    const QRectF &SizeRect() const { return FSizeRect; }
    float MaxSizeValue() const { return FMaxSizeValue; }
    // Only stores the limit: an offset already reached in a running drag is not cut back here.
    void SetMaxSizeValue(float AValue) { FMaxSizeValue = AValue; }
    TBaseMultiData *MultiData() const { return FMultiData; }
    void SetMultiData(TBaseMultiData *AValue);
    bool IsPressed() const { return FIsMousePressed; }
    // Clears the press.
    void Reset();

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;

protected:
    virtual void DirectionChanged() = 0;
    virtual void MultiDataChanged() = 0;
    // After each move while pressed.
    virtual void AfterDragMove() = 0;

    bool FIsHoriDirection = true;
    bool FIsPushOther = false;
    bool FIsMousePressed = false;
    QPointF FMouseDownPos;
    QPointF FOldPosition;
    float FOffset = 0;
    float FDValue = 0;
    QRectF FSizeRect;
    float FMaxSizeValue = 1000;
    TBaseMultiData *FMultiData = nullptr;
};

class TSeparateLine : public TSizeAdjuster
{
    Q_OBJECT

public:
    explicit TSeparateLine(TTableEditor *AMaster);
    bool IsDbClicked() const { return FIsDbClicked; }
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DblClick() override;

protected:
    void DirectionChanged() override;
    void MultiDataChanged() override;
    void AfterDragMove() override;

private:
    QTimer FTimer;
    bool FIsDbClicked = false;
};

class TAppendBtn : public TSizeAdjuster
{
    Q_OBJECT

public:
    explicit TAppendBtn(TTableEditor *AMaster);
    float NewItemValue() const { return FNewItemValue; }
    int AppendCount() const { return FAppendCount; }
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void DirectionChanged() override;
    void MultiDataChanged() override;
    void AfterDragMove() override;
    void Paint(TCanvas &Canvas) override;

private:
    // Lets the editor write FNewItemValue and FAppendCount directly; both have a getter but no
    // setter.
    friend class TTableEditor;
    float FNewItemValue = 30;
    int FAppendCount = 0;
};

// The memo's text item: it takes the keys and shows the caret.
class TEditControl;
class TMemoTextItem : public QGraphicsTextItem
{
public:
    explicit TMemoTextItem(TEditControl *AOwner);
    // Moves the caret to a point of the memo (AExtend keeps the anchor).
    void PlaceCaret(const QPointF &APoint, bool AExtend);

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool sceneEvent(QEvent *AEvent) override;

private:
    TEditControl *FOwner;
};

// The cell text memo.
class TEditControl : public TControl
{
    Q_OBJECT

public:
    explicit TEditControl(TTableEditor *AMaster);
    TCellWrapper *CellData() const { return FCellData; }
    // Only records the cell. The text is set separately through SetText, so changing one without
    // the other would pair a text with the wrong cell.
    void SetCellData(TCellWrapper *AValue) { FCellData = AValue; }
    TMemoTextItem *TextItem() const { return FTextItem; }
    TTableEditor *Master() const { return FMaster; }
    // Line breaks as CR LF.
    QString Text() const;
    void SetText(const QString &AText);
    void SetWordWrap(bool AValue);
    bool WordWrap() const { return FWordWrap; }
    void SelectAllText();
    void CaretToEnd();
    void FocusText();

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;
    void Resize() override;

private:
    TTableEditor *FMaster;
    TCellWrapper *FCellData = nullptr;
    TMemoTextItem *FTextItem;
    bool FWordWrap = true;
};

class IEditAction
{
public:
    virtual ~IEditAction() = default;
    virtual TEditAction EditAction() = 0;
    virtual int GetItemIndex() = 0;
    virtual void SetItemIndex(int AValue) = 0;
};

// QAction has to stay the first base: Qt's meta-object compiler requires the QObject class to come
// first when there are several bases.
class TMenuItemEx : public QAction, public IEditAction
{
    Q_OBJECT

public:
    TMenuItemEx(QObject *AParent, const TMenuItemConfig &AConfig, int AItemIndex);
    TEditAction EditAction() override { return Action; }
    int GetItemIndex() override { return FItemIndex; }
    void SetItemIndex(int AValue) override { FItemIndex = AValue; }
    TEditAction Action = eaNone;

private:
    int FItemIndex = 0;
};

// Draws the header-bar outline, the lines between bar items, the guide of
// a boundary drag and the preview of an append drag above the children.
class TTableEditorOverlay : public TControl
{
    Q_OBJECT

public:
    explicit TTableEditorOverlay(TTableEditor *AMaster);
    // Follows the editor's size and the drag in progress.
    void UpdateArea();

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TTableEditor *FMaster;
};

// TControl comes first for the same meta-object reason as in TMenuItemEx. The other two bases are
// separate interfaces, so the table and the selection frame can each work with just one of them.
class TTableEditor : public TControl, public ITableEditor, public ISelFrameTableEditor
{
    Q_OBJECT

public:
    explicit TTableEditor(TControl *AOwner);
    ~TTableEditor() override;

    // --- binding
    ITable *Master() override { return FMaster; }
    void SetMaster(ITable *AValue) override;
    // Turns null by itself when the table object is destroyed, because FTableCom is a QPointer.
    // Callers must check the result.
    TBrimTable *Table() const { return FTableCom.data(); }
    TPropertyService *PropertyService() const { return FPropertyService; }
    TSelectorService *SelectorService() const { return FSelectorSevice; }
    TTableData *TableData() const { return FTableData; }
    float EditorWidth() const { return FEditorWidth; }
    float EditorHeight() const { return FEditorHeight; }
    bool IsInputerPopup() const { return FIsInputerPopup; }
    bool IsQuikeEdit() const { return FIsQuikeEdit; }
    void SetIsQuikeEdit(bool AValue) { FIsQuikeEdit = AValue; }

    // --- children
    TGlobalBtn *GlobalBtn() const { return FGlobalBtn; }
    TAppendBtn *AppendRowBtn() const { return FAppendRowBtn; }
    TAppendBtn *AppendColBtn() const { return FAppendColBtn; }
    TEditControl *EditControl() const { return FEditControl; }
    // The menu is held weakly too: once it has been deleted this returns null instead of a
    // dangling pointer.
    QMenu *PopupMenu() const { return FPopupMenu.data(); }
    // Hands out the editor's own list, not a copy, as the list getters below do. Do not keep the
    // reference or an iterator in use across a rebuild of the children.
    const QList<QList<TCellCoverFrame *>> &CellCoverFrames() const { return FCellCoverFrames; }
    TCellCoverFrame *CoverFrame(int ARow, int ACol) const;
    const QList<TRowBarItem *> &RowBarItems() const { return FRowBarItems; }
    const QList<TColumnBarItem *> &ColBarItems() const { return FColBarItems; }
    const QList<TSeparateLine *> &RowSeparates() const { return FRowSeparates; }
    const QList<TSeparateLine *> &ColSeparates() const { return FColSeparates; }
    const QList<TMenuItemEx *> &MenuItems() const { return FMenuItems; }
    TSizeAdjuster *PressedSeparate() const { return FPressedAdjuster; }
    void SetPressedSeparate(TSizeAdjuster *AValue);

    // ITableEditor
    void Refresh() override;
    void RefreshSelect() override;
    void Unbundling() override;
    void HideSelf() override;
    void ShowSelf() override;
    void CloseTextInputer() override;
    void DispatchCellClick(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, float AX, float AY) override;

    // ISelFrameTableEditor
    TControl *EditorControl() override { return this; }
    void FocusSelf() override;
    bool IsEditingCells() override;
    bool HasKeyboard() override;

    // --- what the children ask
    bool IsOnOtherCom(const QPointF &APos);
    bool IsClickOtherCom(TMouseButton AButton, TShiftState AShift, const QPointF &APos);
    void SelectByPressed(TBaseItem *ASender, THotKey AHotKey);
    void SelectByPressedMove(TBaseItem *ASender, float X, float Y);
    void SelectByRightClick(TBaseItem *AItem);
    void PopupMenuByItem(TBaseItem *AItem);
    void PopupTextInputer(TCellWrapper *ACell);
    void InputerChangeTracking();
    // Keys of the open memo; true when taken.
    bool InputerKeyDown(int AKey, Qt::KeyboardModifiers AShift);
    void SwitchSelectByKey(int AKey);
    void ItemClick(QObject *ASender);
    void UpdateByDragSeparate(TSizeAdjuster *ASeparate);
    void ChangeByDrag(TSeparateLine *ASeparateLine);
    void AplaySeparateDbClick(TSeparateLine *ASepate);
    void UpdateByDragAppend(TAppendBtn *AAppendBtn);
    void AppendByDrag(TAppendBtn *AAppendBtn);
    void UpdateBarStates();

    // The three menus.
    const QList<TMenuItemConfig> &RowMenuItems() const { return FRowMenuItems; }
    const QList<TMenuItemConfig> &ColMenuItems() const { return FColMenuItems; }
    const QList<TMenuItemConfig> &CellMenuItems() const { return FCellMenuItems; }

    // Geometry of the header bars.
    static constexpr float SelectAllX = -48;
    // The header constants belong together: -48 + RowBarWidth 40 = -8 and -28 + ColBarHeight 20 =
    // -8, which leaves the same 8 units before the origin on both axes. Change an offset and its
    // bar size as a pair.
    static constexpr float SelectAllY = -28;
    static constexpr float RowBarWidth = 40;
    static constexpr float ColBarHeight = 20;

    QRectF boundingRect() const override;

protected:
    void Paint(TCanvas &Canvas) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool sceneEvent(QEvent *AEvent) override;
    void Resize() override;

private:
    void ClearReferences();
    void UpdateBarItems();
    void UpdateSeparates();
    void UpdateBarDatas();
    void UpdateCellCoverFrames();
    void UpdateButtonsPosition();
    void CreatePopupMenuItems(const QList<TMenuItemConfig> &AConfigs, int AItemIndex);
    void InitMenuConfigs();
    bool EditorKeyDown(int AKey, const QString &AText, Qt::KeyboardModifiers AShift);
    // Runs an edit of the bound table as one undo step.
    template <class F>
    void TableEdit(F AEdit);

    // A plain interface pointer cannot notice that its target has died, while FTableCom can. Both
    // must be set and cleared together, or the editor would call through a dangling FMaster.
    ITable *FMaster = nullptr;
    QPointer<TBrimTable> FTableCom;
    TPropertyService *FPropertyService = nullptr;
    TSelectorService *FSelectorSevice = nullptr;
    TTableData *FTableData = nullptr;
    float FEditorWidth = 0;
    float FEditorHeight = 0;
    bool FIsInputerPopup = false;
    bool FIsQuikeEdit = false;
    QString FInputerOpenText;
    // These five child pointers have no default value, so the constructor must create all of them
    // before an event or a virtual such as Resize can reach them.
    TGlobalBtn *FGlobalBtn;
    TAppendBtn *FAppendRowBtn;
    TAppendBtn *FAppendColBtn;
    TEditControl *FEditControl;
    TTableEditorOverlay *FOverlay;
    QPointer<QMenu> FPopupMenu;
    QList<QList<TCellCoverFrame *>> FCellCoverFrames;
    QList<TRowBarItem *> FRowBarItems;
    QList<TColumnBarItem *> FColBarItems;
    QList<TSeparateLine *> FRowSeparates;
    QList<TSeparateLine *> FColSeparates;
    QList<TMenuItemEx *> FMenuItems;
    // Typed as the common base because the pressed adjuster may be a boundary handle or an append
    // button. One pointer is enough, as only one can be dragged at a time.
    TSizeAdjuster *FPressedAdjuster = nullptr;
    QList<TMenuItemConfig> FRowMenuItems;
    QList<TMenuItemConfig> FColMenuItems;
    QList<TMenuItemConfig> FCellMenuItems;
};

} // namespace UTableViews

// Lets every selection frame create its table editor.
void RegisterTableEditor();
