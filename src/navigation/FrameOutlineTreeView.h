#pragma once
// The outline (layers) panel of the main window's right-hand column: a title
// bar and a scrollable tree of rows for the components of the page open in
// the editor. It keeps outline and canvas in step both ways (selection,
// hover, visibility, lock, group editing, z-order), renames in place, moves
// components in z-order by dragging rows, and offers the component commands
// in a context menu.
//
// The rows are controls in the panel's own scene; "absolute" points and
// rectangles of the rows are that scene's coordinates.
#include "navigation/UOutlineTreeItem.h"
#include "options/UOptionEnums.h"
#include "talvik/TalvikTypes.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class TAcrossAction;
class TBrimLockLayer;
class TBrimPageWorker;
class TControlScene;
class TOutlineTreeView;
class QAbstractButton;

enum TOutlineState { otsWorking, otsSuppend };

// The in-place name editor.
class IItemNameEdit
{
public:
    virtual ~IItemNameEdit() = default;
    virtual void ShowEditor(TBrimComponent *ACom, TOutlineTreeItem *AParent, const QRectF &ARect) = 0;
    virtual void HideEditor() = 0;
    virtual TBrimComponent *ComData() = 0;
};

class TItemEdit : public QLineEdit, public IItemNameEdit
{
    Q_OBJECT

public:
    TItemEdit(TOutlineTreeView *ATreeView, QWidget *AParent);
    void ShowEditor(TBrimComponent *ACom, TOutlineTreeItem *AParent, const QRectF &ARect) override;
    void HideEditor() override;
    TBrimComponent *ComData() override;
    TOutlineTreeItem *Row() const { return FRow.data(); }
    // Places the editor over its row again (after scrolling).
    void Reposition();
    // The editor lost the focus (also by Return): the panel commits.
    std::function<void()> OnExit;
    void DoExit();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;

private:
    TOutlineTreeView *FTreeView = nullptr;
    QPointer<TBrimComponent> FComData;
    QPointer<TOutlineTreeItem> FRow;
    QRectF FRect;
};

// The scroll area of the rows.
class TOutlineTreeScrollBox : public QGraphicsView
{
    Q_OBJECT

public:
    TOutlineTreeScrollBox(TOutlineTreeView *ATreeView, TControlScene *AScene, QWidget *AParent);

protected:
    void drawBackground(QPainter *APainter, const QRectF &ARect) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void contextMenuEvent(QContextMenuEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;

private:
    TOutlineTreeView *FTreeView = nullptr;
};

class TOutlineTreeView : public QWidget, public IObserver
{
    Q_OBJECT

public:
    // A one-shot timer that runs its procedure once when it fires.
    class TDelayTimer : public QTimer
    {
    public:
        TDelayTimer(QObject *AParent, int ADelay, std::function<void()> AProc);
        // Restarts the timer (a running one is stopped first).
        void Start();
        // What happens when it fires; tests call it instead of waiting.
        void Fire();

    private:
        std::function<void()> FOnTimerProc;
    };
    // The pending opening of the name editor.
    class TDelayEditorTimer : public TDelayTimer
    {
    public:
        using TDelayTimer::TDelayTimer;
        QPointer<TOutlineTreeItem> Master;
        QRectF MasterBounds;
    };

    explicit TOutlineTreeView(QWidget *AOwner = nullptr);
    ~TOutlineTreeView() override;

    // --- form controls
    QWidget *BackgroundRect = nullptr;
    QWidget *Lay_Toolbar = nullptr;
    QWidget *Rect_Title = nullptr;
    QLabel *Lab_Title = nullptr;
    // A speed button of the control kit (made in UOutlineTreeKit.cpp).
    QAbstractButton *Btn_Opation = nullptr;
    QWidget *Rect_Layout = nullptr;
    QLabel *Img_Restore = nullptr;
    QLabel *Img_Max = nullptr;
    QWidget *Lay_Content = nullptr;
    QMenu *ItemPopupMenu = nullptr;
    QAction *MenuItemCopy = nullptr;
    QAction *MenuItemCopyImg = nullptr;
    QAction *MenuItemCut = nullptr;
    QAction *MenuItemPaste = nullptr;
    QAction *MenuItemClone = nullptr;
    QAction *MenuItemDel = nullptr;
    QAction *MenuItemForward = nullptr;
    QAction *MenuItemBackward = nullptr;
    QAction *Mn_Rename = nullptr;
    QAction *MenuItemLock = nullptr;
    QMenu *PopupMenu_Opation = nullptr;
    QAction *MenuItem_ShowLeaveLine = nullptr;

    // --- properties
    float ItemHeight() const { return FItemHeight; }
    bool ShowNodeIcon() const { return FShowNodeIcon; }
    void SetShowNodeIcon(bool AValue) { FShowNodeIcon = AValue; }
    TOutlineTreeItem *Selected() const { return FSelected.data(); }
    TBrimPageWorker *PageWorker() const;
    void SetPageWorker(TBrimPageWorker *AValue);
    TAcrossAction *CopyAction = nullptr;
    TAcrossAction *CutAction = nullptr;
    TAcrossAction *CopyImgAction = nullptr;
    TAcrossAction *CloneAction = nullptr;
    TAcrossAction *PasteAction = nullptr;
    TAcrossAction *BackWardAction = nullptr;
    TAcrossAction *ForwardAction = nullptr;
    TAcrossAction *LockAction = nullptr;
    TAcrossAction *UnLockAction = nullptr;
    TAcrossAction *DelAction = nullptr;
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool AValue) { FAllowDrag = AValue; }
    bool IsMultiSelect() const { return FIsMultiSelect; }
    const QList<TOutlineTreeItem *> &MultiSelectedItems() const { return FMultiSelectedItems; }
    bool DelayLoad() const { return FDelayLoad; }
    bool AutoExpand() const { return FAutoExpand; }
    bool ShowLeaveLine() const { return FShowLeaveLine; }
    void SetShowLeaveLine(bool AValue);
    bool ShowVisibleIcon() const { return FShowVisibleIcon; }
    int SelCount() const { return static_cast<int>(FMultiSelectedItems.size()); }
    std::function<void(TLibsExpandState AState)> OnExpandChanged;
    TLibsExpandState ExpandState() const { return FExpandState; }
    QWidget *ExpandIcon() const { return Rect_Layout; }
    TOutlineState OutlineState() const { return FOutlineState; }
    void SetOutlineState(TOutlineState AValue) { FOutlineState = AValue; }
    bool IsDragToClone = false;
    bool IsEditing = false;

    TOutlineTreeRootItem *RootItem() const { return FRootItem; }
    TTreeState TreeState() const { return FTreeState; }
    void SetTreeState(TTreeState AValue) { FTreeState = AValue; }
    bool StopCreate() const { return FStopCreate; }
    bool IsLocked() const { return FIsLocked; }
    TOutlineTreeItem *HoverItem() const { return FHoverdItem.data(); }
    TOutlineTreeScrollBox *ContentScollBox() const { return FContentScollBox; }
    TBrimLockLayer *LockLayer() const { return FLockLayer; }
    TItemEdit *Editor() const { return FEdit; }
    TDelayEditorTimer *DelayEditorTimer() const { return FDelayEditorTimer; }
    TDelayTimer *DelayScrollTimer() const { return FDelayScrollTimer; }
    int PendingScroll() const { return FPendingScroll; }
    QPointF DropPoint() const { return FDropPoint; }
    // The page worker's active group, or none.
    TBrimGroup *ActiveGroup() const;
    // Milliseconds of a monotonic clock; tests hand in their own.
    std::function<quint32()> TickCount;
    QString UnLockHint() const;
    float HorizontalScroll() const;
    // The eye image for a row: shown in its parent or hidden by it, locked.
    const QImage &EyeImage(bool AShownInParent, bool ALocked) const;

    // --- operations
    void ResetStringResource();
    void BindAction();
    void Load(TBrimGroup *ARootGroup);
    void Clear();
    void ForceClearAll();
    bool StartEditSelectedName();
    void SetExpandState(TLibsExpandState AState);
    TOutlineTreeItem *FindInteractiveTargetItemByAbsolutePoint(const QPointF &APoint);
    QRectF AbsoluteRectByPoint(const QPointF &APoint);
    TOutlineTreeItem *ItemAtPoint(const QPointF &APoint);
    // A point of the panel in the rows' scene.
    QPointF FrameToAbsolute(const QPointF &APoint) const;
    QPointF AbsoluteToFrame(const QPointF &APoint) const;

    // --- selection and hover
    void ItemClick(TOutlineTreeItem *AItem, TShiftState AShift);
    void DoUpdateItemSelected();
    void ClearSelection(bool AAlsoCanvas);
    void AddToMultiSelection(TOutlineTreeItem *AItem);
    void SetHoverItem(TOutlineTreeItem *AItem);
    void ScrollToItems(const QList<TOutlineTreeItem *> &AItems);
    void DoDelayScroll(float ADelta);
    void UpdateItemsWidth();

    // --- groups, visibility, lock
    void ItemDblClick(TOutlineTreeItem *AItem);
    void ItemExpandeChange(TOutlineTreeItem *AItem);
    void DoEndEditGroup(TBrimGroup *AGroup);
    void ToggleComVisible(TOutlineTreeItem *AItem);
    void UnlockItem(TOutlineTreeItem *AItem);

    // --- renaming
    void StartDelayEditor(TOutlineTreeItem *AItem, const QRectF &ARect);
    void ShowItemEditor(TOutlineTreeItem *AItem, const QRectF &ARect);
    void EndEditName();
    bool SetComProperty(QObject *AObject, const QString &APropName, const QVariant &AValue);
    void CloseEditorOf(TOutlineTreeItem *AItem);

    // --- dragging rows
    void BeginItemDrag(TOutlineTreeItem *AItem);
    TOutlineTreeItem *DragSource() const { return FDragSource.data(); }
    void DragMoveTo(const QPointF &AAbsolute);
    void DragDropAt(const QPointF &AAbsolute);
    void UpdateDropFlag(TOutlineTreeItem *ARow, const QPointF &APoint);
    void ClearDropFlag();
    // Drops a row at a point of the rows' scene.
    void DropItem(TOutlineTreeItem *ASource, const QPointF &AAbsolute);

    // --- called by the rows
    void ItemReleased(TOutlineTreeItem *AItem);
    void ItemDestroyed(TOutlineTreeItem *AItem);
    void PopupItemMenu(const QPoint &AScreenPoint);
    void ContentBoundsChanged();
    // Makes the rows that lie in the scroll area's view.
    void MakeRowsInView();
    void PressOnEmptySpace();
    void DblClickOnEmptySpace();
    void MouseMoveOverFrame(const QPointF &AAbsolute);
    void MouseLeaveFrame();
    void ScrollBoxResized();

    void DoObserverNotify(TMessageBase *AMessage) override;
    // Re-measures and redraws every row (captions may have changed).
    void RefreshRows();

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void ScrollCanvasToSelection();
    void BuildForm();
    void DoLoad(TBrimGroup *ARootGroup);
    void RunRootLoad(QPointer<TBrimGroup> ARootGroup);
    void EditorExit();
    void OptionsPopup();
    void ToggleExpandState();
    void PaintDropFlag(QPainter &APainter);
    bool ItemInScope(TOutlineTreeItem *AItem) const;
    static bool IsInvisualInteractive(TOutlineTreeItem *AItem);

    friend class TOutlineDropLayer;

    TLibsExpandState FExpandState = esNormal;
    TTreeState FTreeState = tsNormal;
    TOutlineTreeRootItem *FRootItem = nullptr;
    TOutlineTreeScrollBox *FContentScollBox = nullptr;
    TControlScene *FScene = nullptr;
    TBrimLockLayer *FLockLayer = nullptr;
    TDelayEditorTimer *FDelayEditorTimer = nullptr;
    QWidget *FDropFlagLayer = nullptr;
    bool FStopAutoScroll = false;
    QPointF FDropPoint;
    float FItemHeight = 24;
    bool FShowNodeIcon = false;
    QPointer<TOutlineTreeItem> FSelected;
    QPointer<TBrimPageWorker> FPageWorker;
    QPointer<TOutlineTreeItem> FHoverdItem;
    bool FIsMultiSelect = true;
    QList<TOutlineTreeItem *> FMultiSelectedItems;
    bool FAllowDrag = true;
    bool FDelayLoad = true;
    bool FAutoExpand = true;
    bool FShowLeaveLine = false;
    bool FStopCreate = false;
    bool FShowVisibleIcon = true;
    TDelayTimer *FDelayScrollTimer = nullptr;
    int FPendingScroll = 0;
    TItemEdit *FEdit = nullptr;
    float FMaxWidth = 0;
    bool FIsLocked = false;
    TOutlineState FOutlineState = otsWorking;
    QImage FShowNormalIcon, FShowDisableIcon, FShowDenyIcon, FShowDisableDenyIcon;
    QPointer<TOutlineTreeItem> FDragSource;
    QPointer<TOutlineTreeItem> FDragTarget;
    QImage FDragImage;
    // Bumped by every clear, so that a queued build of an older load does nothing.
    int FLoadGeneration = 0;
    std::shared_ptr<const std::function<void()>> FWorkerSelListener;
};

// The last outline panel created (none after it was freed); the link-drag
// feature of the editor asks it for the row under the pointer.
TOutlineTreeView *CurrentOutlineTreeView();
