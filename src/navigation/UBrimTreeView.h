#pragma once
// The tree control every page tree is built on: items bound to document
// nodes, a model over them for Qt's tree view, a delegate for their looks, a
// multi-selection with rules, the tree clipboard, dragging of the selected
// items with a drop marker, and the page history.
#include "UBrimProjectPageNavigation.h"
#include "pcommon/pages/UTreeVisualArea.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

class TBrimAbstractNode;
class TBrimTreeView;

enum TItemType { ItPage, ItModule };
enum TItemLockType { ltLockMine, ltLockOthers, ltUnlock };
enum TTreeIconType {
    titWhite, titWhiteSelected, titBlue, titBlueSelected, titGreen, titGreenSelected, titRed, titRedSelected,
    titYellow, titYellowSelected, titGray, titGraySelected, titFolderWhite, titFolderWhiteOpen, titFolderBlue,
    titFolderBlueOpen, titFolderGreen, titFolderGreenOpen, titFolderRed, titFolderRedOpen, titFolderYellow,
    titFolderYellowOpen, titFolderGray, titFolderGrayOpen, titMainModule
};
enum TMultiSelection { stNone, stPage, stModule, stMixed };
enum TMultiSelectionMode { MtNone, MtSameItemType, MtSameParent };
enum TClipboardType { CtNone, CtCopyBranch, CtCopySingle, CtCut };
enum TDragMarker { DmAfter, DmEnter };

class TBrimTreeViewItem;
using TBrimTreeItems = QList<TBrimTreeViewItem *>;

// What is being dragged: the tree's own drag list, or a node from elsewhere.
struct TDragSource
{
    bool IsItemList = false;
    TBrimAbstractNode *Node = nullptr;
    bool IsEmpty() const { return !IsItemList && !Node; }
};

struct TDragData
{
    TBrimTreeViewItem *ParentItem = nullptr;
    TBrimTreeViewItem *DestItem = nullptr;
    TDragMarker DragMarker = DmAfter;
    TDragSource DragSource;
};

// One row of the tree; owns its child items.
class TBrimTreeViewItem
{
public:
    explicit TBrimTreeViewItem(TBrimTreeView *ATree) : FTree(ATree) {}
    ~TBrimTreeViewItem();
    TBrimTreeViewItem(const TBrimTreeViewItem &) = delete;
    TBrimTreeViewItem &operator=(const TBrimTreeViewItem &) = delete;

    TBrimTreeView *Tree() const { return FTree; }
    TBrimTreeViewItem *ParentItem() const { return FParent; }
    const TBrimTreeItems &Items() const { return FChildren; }
    int Count() const { return int(FChildren.size()); }
    int Index() const;
    // 1 for a top-level item.
    int Level() const;
    bool IsDescendantOf(const TBrimTreeViewItem *AItem) const;

    TBrimAbstractNode *DataSource() const { return FDataSource; }
    void SetDataSource(TBrimAbstractNode *ANode);
    TItemType ItemType() const { return FItemType; }
    void SetItemType(TItemType AType) { FItemType = AType; }
    QString Text() const { return FText; }
    void SetText(const QString &AText) { FText = AText; }
    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool AValue);
    bool IsVisible() const { return FIsVisible; }
    void SetVisible(bool AValue) { FIsVisible = AValue; }
    bool IsModified() const { return FIsModified; }
    void SetIsModified(bool AValue) { FIsModified = AValue; }
    bool IsCutStatus() const { return FIsCutStatus; }
    void SetIsCutStatus(bool AValue) { FIsCutStatus = AValue; }
    bool IsOpenItem() const { return FIsOpenItem; }
    void SetIsOpenItem(bool AValue);
    bool IsShowAllNode() const { return FIsShowAllNode; }
    void SetIsShowAllNode(bool AValue) { FIsShowAllNode = AValue; }
    TTreeIconType IconType() const;

    void SetChildrenVisible(bool AVisible);
    void CalcShowText();

    std::function<void(TBrimTreeViewItem *, const QString &)> OnItemRename;
    std::function<void(TBrimTreeViewItem *, bool &)> OnItemBeforeRename;
    // A click on the item's lock icon (set while a team project is open).
    std::function<void(TBrimTreeViewItem *)> OnLockImageClick;

private:
    friend class TBrimTreeView;
    TBrimTreeView *FTree;
    TBrimTreeViewItem *FParent = nullptr;
    TBrimTreeItems FChildren;
    TBrimAbstractNode *FDataSource = nullptr;
    TItemType FItemType = ItPage;
    QString FText;
    bool FIsExpanded = false;
    bool FIsVisible = true;
    bool FIsModified = false;
    bool FIsCutStatus = false;
    bool FIsOpenItem = false;
    bool FIsShowAllNode = false;
};

// The model Qt's view reads: one row per item, the item as internal pointer.
class TBrimTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TBrimTreeModel(TBrimTreeView *ATree);
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    QModelIndex IndexOf(const TBrimTreeViewItem *AItem) const;
    static TBrimTreeViewItem *ItemOf(const QModelIndex &AIndex);
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void Refresh(const TBrimTreeViewItem *AItem);

private:
    TBrimTreeView *FTree;
};

// Looks of a row: status icon, text (bold when open), modified marker, cut
// items at half opacity.
class TBrimTreeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TBrimTreeItemDelegate(TBrimTreeView *ATree);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TBrimTreeView *FTree;
};

class TBrimTreeView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int MaxDragCount = 100;
    static constexpr int DragThreshold = 4;
    static inline const char *ItemsMimeType = "application/x-brim-tree-items";
    static inline const char *NodeMimeType = "application/x-brim-node-id";

    explicit TBrimTreeView(QWidget *AParent = nullptr);
    ~TBrimTreeView() override;

    // --- items ---
    TBrimTreeModel *TreeModel() const { return FModel; }
    const TBrimTreeItems &TopItems() const { return FTopItems; }
    TBrimTreeViewItem *RootItem() const { return FTopItems.isEmpty() ? nullptr : FTopItems.first(); }
    // Adds an item under a parent (null: top level) at an index (-1: the end).
    void AddItem(TBrimTreeViewItem *AParent, TBrimTreeViewItem *AItem, int AIndex = -1);
    // Takes an item out of its parent without freeing it.
    void DetachItem(TBrimTreeViewItem *AItem);
    // Detaches and frees an item with its subtree; the tree forgets it everywhere.
    void FreeItem(TBrimTreeViewItem *AItem);
    void ClearItems();
    // Structural changes are bracketed; the view is rebuilt at the outer end.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }
    // All items in tree order (depth first), or only visible ones.
    TBrimTreeItems AllItems() const;
    int GlobalIndex(const TBrimTreeViewItem *AItem) const;
    TBrimTreeViewItem *FindTreeViewItem(const TBrimAbstractNode *APageItem) const;
    TBrimTreeViewItem *ItemAt(const QPoint &AViewportPos) const;
    QRect ItemRect(const TBrimTreeViewItem *AItem) const;
    void RefreshItem(const TBrimTreeViewItem *AItem);
    void SetItemExpanded(TBrimTreeViewItem *AItem, bool AValue);

    // --- icons ---
    void AddIconBitmap(TTreeIconType AType, const QImage &ABitmap) { FIconBmps.insert(AType, ABitmap); }
    const QImage *GetIconBitmap(TTreeIconType AType) const;
    void AddLockBitmap(TItemLockType AType, const QImage &ABitmap) { FLockBmps.insert(AType, ABitmap); }
    const QImage *GetLockBitmap(TItemLockType AType) const;

    // --- selection ---
    TMultiSelection MultiSelection() const;
    TMultiSelectionMode MultiSelectionMode() const { return FMultiSelectionMode; }
    void SetMultiSelectionMode(TMultiSelectionMode AValue) { FMultiSelectionMode = AValue; }
    const TBrimTreeItems &MultiSelected() const { return FMultiSelected; }
    QList<TBrimAbstractNode *> MultiSelectedDataSource() const;
    TBrimTreeViewItem *Selected() const { return FSelected; }
    void SetSelected(TBrimTreeViewItem *AItem);
    // Adds an item to the selection (multi-select).
    void AddSelected(TBrimTreeViewItem *AItem);
    virtual void ClearSelection();
    virtual void SelectItems(const TBrimTreeItems &AItems);
    bool CanMultiSelectItem(const TBrimTreeViewItem *AItem) const;
    void CopyMultiSelected() { FInternalMultiSelected = FMultiSelected; }
    const TBrimTreeItems &InternalMultiSelected() const { return FInternalMultiSelected; }
    TBrimTreeViewItem *CurrentClickItem() const { return FCurrentClickItem; }
    void SetCurrentClickItem(TBrimTreeViewItem *AItem) { FCurrentClickItem = AItem; }
    virtual void SortItemsByIndex(TBrimTreeItems &AList, bool AAscending) const;

    // --- open page and history ---
    TBrimTreeViewItem *OpenItem() const { return FOpenItem; }
    void SetOpenItem(TBrimTreeViewItem *AItem);
    TPageNavigation *PageNavigation() const { return FPageNavigation.get(); }
    std::function<void()> OnOpenPage;
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue) { FIsPreview = AValue; }

    // --- clipboard ---
    TClipboardType ClipboardType() const { return FClipboardType; }
    void SetClipboardType(TClipboardType AType);
    const TBrimTreeItems &ClipboardList() const { return FClipboardList; }
    virtual void ClearClipboard();

    // --- rename ---
    bool IsUseRepeatClickRename() const { return FIsUseRepeatClickRename; }
    void SetIsUseRepeatClickRename(bool AValue) { FIsUseRepeatClickRename = AValue; }
    // Starts in-place editing when the item's before-rename hook grants it.
    bool BeginRename(TBrimTreeViewItem *AItem);
    // A second slow click on the clicked item is waiting to start renaming.
    bool IsRenamePending() const { return FTimer_SlowDoubleClick.isActive(); }
    // Milliseconds that time the slow second click; tests step it by hand.
    std::function<qint64()> ClickClock = [] { return QDateTime::currentMSecsSinceEpoch(); };

    // --- visible area ---
    bool IsItemInVisualArea(const TBrimTreeViewItem *AItem) const;
    TItemInVisualAreaMode IsItemInVisualAreaDetail(const TBrimTreeViewItem *AItem) const;
    static TItemInVisualAreaMode VisualAreaDetail(const QRect &AVisible, const QRect &AItem);

    // --- dragging ---
    // Whether a pointer at APos has left the press square around APress.
    static bool IsOutsideDragSquare(const QPoint &APress, const QPoint &APos);
    const TDragData &DragData() const { return FDragData; }
    const TBrimTreeItems &DragList() const { return FDragList; }
    // Drop marker for a pointer over an item; APoint is in content coordinates
    // with x counted from the left of the first level.
    bool UpdateDragMarker(TBrimTreeViewItem *AItem, const QPoint &APoint);
    static QPoint ContentPointFor(const TBrimTreeView *ATree, const QPoint &AViewportPos);
    void ResetDragData() { FDragData = TDragData(); }
    void SetDragSource(const TDragSource &ASource) { FDragData.DragSource = ASource; }
    // Runs a drop on the current drag data (used by the view's drop handler).
    bool PerformDrop(const TDragSource &ASource);
    void OpenSlideMode() { FContentSlideTimer.start(); }
    void CloseSlideMode() { FContentSlideTimer.stop(); }
    void OpenMoveOverMode() { FIsMoveOverEnable = true; }
    void CloseMoveOverMode() { FIsMoveOverEnable = false; }
    TBrimTreeViewItem *MoveOverItem() const { return FMoveOverItem; }
    QRgb DragFlagColor() const { return FDragFlagColor; }
    void SetDragFlagColor(QRgb AValue) { FDragFlagColor = AValue; }
    QRgb DisableDragPromptColor() const { return FDisableDragPromptColor; }
    void SetDisableDragPromptColor(QRgb AValue) { FDisableDragPromptColor = AValue; }
    // The in-form drag: by default a QDrag; tests and hosts may replace it.
    std::function<void(const TBrimTreeItems &)> DragService;
    bool IsDragEnabled() const { return FIsDragEnabled; }
    void SetIsDragEnabled(bool AValue) { FIsDragEnabled = AValue; }

    // Puts the multi-selected items back under a parent at recorded indexes.
    void RestoreItems(TBrimTreeViewItem *AParent, const QList<int> &AIndexes);
    void InsertItemsAt(TBrimTreeViewItem *AParent, const TBrimTreeItems &AItems, const QList<int> &AIndexes);

    // --- lock icons ---
    // Whether the item shows a lock icon, with its kind and hover hint.
    virtual bool ItemLockInfo(const TBrimTreeViewItem *, TItemLockType &, QString &) const { return false; }
    // Where the lock icon of an item sits (viewport coordinates); empty when
    // it shows none.
    QRect LockIconRect(const TBrimTreeViewItem *AItem) const;
    static QRect LockIconRectIn(const QRect &ARowRect);

    // --- hooks for the derived trees ---
    virtual bool CanHoverExpand(TBrimTreeViewItem *AItem) { return AItem && AItem->ItemType() == ItModule; }
    virtual int GetSlideStep() { return 30; }
    virtual void DoOpenPage();
    virtual bool CanStartDrag() { return FInternalMultiSelected.size() <= MaxDragCount; }
    virtual bool CanMoveNodeUp() { return false; }
    virtual bool CanMoveNodeDown() { return false; }
    virtual void MoveNodeUp() {}
    virtual void MoveNodeDown() {}
    virtual void MoveItemsToParent(const TBrimTreeItems &, TBrimTreeViewItem *) {}
    virtual bool CanDrop() { return false; }
    virtual void DoDrop(const TDragSource &) {}

signals:
    void SelectionChangedByTree();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

    void StartDrag();
    TDragSource SourceOf(const QMimeData *AMime, QObject *ASource) const;
    virtual TBrimAbstractNode *NodeByID(const QString &) const { return nullptr; }
    void SyncView();
    void ForgetItem(TBrimTreeViewItem *AItem);
    void SlideTick();
    void SlowClickTimeout();
    void SelectRange(TBrimTreeViewItem *AFrom, TBrimTreeViewItem *ATo);
    void StepSelection(bool AUp);

    TBrimTreeModel *FModel;
    TBrimTreeItems FTopItems;
    TBrimTreeItems FPendingFree;
    int FUpdateCount = 0;
    bool FSyncing = false;
    QHash<int, QImage> FLockBmps;
    QHash<int, QImage> FIconBmps;
    TMultiSelectionMode FMultiSelectionMode = MtSameParent;
    TBrimTreeViewItem *FOpenItem = nullptr;
    TBrimTreeViewItem *FSelected = nullptr;
    TBrimTreeViewItem *FAnchor = nullptr;
    TBrimTreeItems FMultiSelected;
    TBrimTreeItems FInternalMultiSelected;
    TBrimTreeItems FDragList;
    TClipboardType FClipboardType = CtNone;
    TBrimTreeItems FClipboardList;
    TBrimTreeViewItem *FCurrentClickItem = nullptr;
    bool FStartDrag = false;
    QPoint FMouseDownPoint;
    bool FPopupMenuHasShow = false;
    QRgb FDragFlagColor = 0xFFFE4066;
    QRgb FDisableDragPromptColor = 0xFFFE4066;
    bool FOldSelected = false;
    bool FMultiSelectKey = false;
    QTimer FDragOverTimer;
    bool FIsUseDragOverTimer = false;
    QTimer FContentSlideTimer;
    TBrimTreeViewItem *FMoveOverItem = nullptr;
    bool FIsMoveOverEnable = false;
    QTimer FTimer_SlowDoubleClick;
    TBrimTreeViewItem *FOldMouseDownItem = nullptr;
    qint64 FClickOnTheIntervalTime = 0;
    bool FIsUseRepeatClickRename = true;
    TDragData FDragData;
    bool FShowDragPropmtLine = false;
    std::unique_ptr<TPageNavigation> FPageNavigation;
    bool FIsPreview = false;
    bool FIsDragEnabled = true;
    bool FPressing = false;
    bool FLockIconPressed = false;
};
