#pragma once
// One row of the outline (layers) panel: it mirrors one component of the open
// page and follows it through the component model's listeners. Groups keep
// their children's rows in an indented content area below their own row;
// sub-groups build their rows only when they are entered, so that a large
// page opens with one level of rows. Within a level, a row is a place in its
// parent (its component, its height) until it comes into view, is asked for
// or, for a group, is entered.
#include "platform/PlatformControl.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <functional>

class TBrimComponent;
class TBrimGroup;
class TOutlineTreeItem;
class TOutlineTreeView;

// The panel's state; the rows mirror selection changes and re-lay out their
// parents only in tsNormal.
enum TTreeState { tsLoaded, tsNormal, tsClear, tsAddNode };

// A slow double click on a row asks for renaming (row, its title rectangle).
using TLongDblClick = std::function<void(TOutlineTreeItem *AItem, const QRectF &ATitleRect)>;

class TOutlineTreeItem : public TControl
{
    Q_OBJECT

public:
    explicit TOutlineTreeItem(TOutlineTreeView *ATreeView);
    ~TOutlineTreeItem() override;

    // --- binding
    TBrimComponent *ComData() const;
    void SetComData(TBrimComponent *AValue);
    // The component is bound and still alive.
    bool IsLive() const;
    bool IsReleasedItem() const { return FComDataIsReleased; }
    TBrimGroup *ComGroup() const;
    // The component's parent group, or none.
    TBrimGroup *ComParentGroup() const;

    // --- tree
    TOutlineTreeView *TreeView() const { return FTreeView; }
    TOutlineTreeItem *ParentNode() const { return FParentNode; }
    // Every child row, made now where still missing.
    const QList<TOutlineTreeItem *> &ChildNodes();
    // The child rows made so far, in the same places; the others are null.
    const QList<TOutlineTreeItem *> &MadeChildNodes() const { return FChildrenNodes; }
    int MadeRowCount() const;
    int Count() const { return static_cast<int>(FChildrenNodes.size()); }
    // The component of the child row at an index, made or not.
    TBrimComponent *ChildCom(int AIndex) const;
    // The width the child row at an index needs (measured when it was added,
    // or when it was made).
    float ChildWidth(int AIndex) const { return FChildWidths.value(AIndex); }
    // The child row at an index, made if needed (nil outside the list).
    TOutlineTreeItem *ItemByIndex(int AIndex);
    TOutlineTreeItem *MakeRow(int AIndex);
    TOutlineTreeItem *FindItemByCom(TBrimComponent *ACom);
    // Makes the rows that lie between two heights of the item (item
    // coordinates), in the open groups below it too.
    void MakeRowsIn(float ATop, float ABottom);
    // Re-measures the rows not made yet (captions may have changed).
    void MeasureChildWidths();
    // The deepest row under a point in item coordinates.
    TOutlineTreeItem *ItemByPoint(const QPointF &APoint);
    int Leave() const { return FLeave; }
    void SetLeave(int AValue) { FLeave = AValue; }
    TControl *Title() const { return FTitle; }
    TControl *Content() const { return FContent; }
    // The padlock, made when the row first shows a locked component (else null).
    TControl *LockIcon() const { return FLockPath; }
    bool IsLoaded() const { return FIsLoaded; }
    bool IsLeafItem() const { return FIsLeafItem; }

    void Load() { DoLoad(); }
    void Clear();

    // --- state
    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool AValue);
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool AValue);
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue);
    bool IsEditingGroup() const { return FIsEditing; }
    void SetIsEditing(bool AValue);
    bool IsHoverd() const { return FIsHoverd; }
    // Whether a right click opens the panel's item menu on this row.
    bool HasPopupMenu() const { return FHasPopupMenu; }
    bool IsDoubleClicking = false;

    // --- geometry
    float ItemHeight() const { return FItemHeight; }
    void SetItemHeight(float AValue);
    virtual void ItemHeightChanged(float AValue);
    float OrignalWidth() const { return FOrignalWidth; }
    void MeasureOrignalWidth();
    QRectF TitleRect() const { return FTitleRect; }
    QRectF VisibleRect() const { return FVisibleRect; }
    QRectF ExpandRect() const { return FExpandRect; }
    QPointF LeavePoint() const { return FLeavePoint; }
    // The part of the row right of the group dot, in scene coordinates.
    QRectF TitleAbsoluteRect() const;
    virtual void UpdateChildRect();
    virtual void MeasureBounds();
    void UpdateParentRects();
    // The width of the row and of everything below it.
    void SetItemWidth(float AValue);

    // "Login (Button)": the caption, with the type's name when they differ.
    QString GetDisplayCaption() const;
    static QString DisplayCaptionOf(const TBrimComponent *ACom);
    // The natural width of a row at a depth with that text.
    static float RowWidth(int ALeave, float AItemHeight, const QString &AText);

    // --- pictures
    QImage Thumb();
    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(float AScale);

    TLongDblClick OnLongDblClick;

    // --- pointer input (item coordinates)
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void Click() override;
    void DblClick() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    // A right click at a point of the row; answers whether a menu opened.
    bool ContextPopup(const QPointF &APoint, const QPoint &AScreenPoint);
    // A row being dragged over this row (point in item coordinates).
    bool DragOver(TOutlineTreeItem *ASource, const QPointF &APoint);
    void DragDrop(TOutlineTreeItem *ASource, const QPointF &APoint);
    void DragEnd();
    // Forgets the slow-double-click start.
    void ResetLongDblClick();
    // Closes a pending or open rename of this row without saving.
    void CloseEditorWithoutSave();

    // --- component model listeners
    void OnAddCom(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs);
    void OnRemoveCom(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs);
    void OnComsZOrderChanged(TBrimGroup *AGroup);
    void OnComSelChanged();
    void OnGroupEditChanged();
    void OnComPropertyChanged(TBrimComponent *ACom, const QString &APropName, const QVariant &AValue);
    void ChangeItemIndexByZOrder();

    void TitlePaint(TCanvas &Canvas);
    // The eye cell, group dot and highlight area for the current size.
    void CalcTitleRects();

    // The eye images (normal, disabled, deny, deny-disabled) are the panel's.
    static QPainterPath LockPath();

protected:
    void AfterPaint(TCanvas &Canvas) override;
    virtual void RemoveComNotifies();
    void DoLoad();
    void FreeChildren();
    // The components the child rows are bound to.
    QSet<const TBrimComponent *> BoundComs() const;
    float SlotHeight(int AIndex) const;
    bool SlotSelected(int AIndex) const;
    // Keeps the child places at these indexes, in this order.
    void KeepSlots(const QList<int> &AIndexes);
    TOutlineTreeItem *AddChildItem(TBrimComponent *ACom);
    // A child group without a row was entered or left.
    void GroupEditedBeforeRow(TBrimGroup *AGroup);
    // Drops the listener on the group of a child place that has no row.
    void ForgetUnmadeGroup(int AIndex);
    void SortChildren();
    void RemoveInvalidateItem();
    void AddComNotifies();
    // The component was freed under the row.
    void ComFreed();
    void UnSelected();
    void UpdatePopupMenu();
    void CheckLongDblClick();
    void LayoutLock();
    void ShowLock(bool AValue);

    TControl *FContent = nullptr;
    QString FCaption;
    TControl *FTitle = nullptr;
    int FLeave = -1;
    bool FIsExpanded = false;
    TOutlineTreeItem *FParentNode = nullptr;
    QList<TOutlineTreeItem *> FChildrenNodes;
    // Beside each child row: its component, its top in the content area at
    // the last layout and its natural width.
    QList<QPointer<TBrimComponent>> FChildComs;
    QList<float> FChildTops;
    QList<float> FChildWidths;
    QRectF FVisibleRect;
    QRectF FExpandRect;
    TOutlineTreeView *FTreeView = nullptr;
    bool FIsLoaded = false;
    bool FIsHoverd = false;
    bool FIsLocked = false;
    bool FIsEditing = false;
    quint32 FHoverdColor = 0x1541C7D6;
    quint32 FSelectedColor = 0x4041C7D6;
    quint32 FDefaultColor = 0;
    bool FCanDblClick = false;
    bool FShowVisibleIcon = true;
    TControl *FLockPath = nullptr;
    TControl *FLockLay = nullptr;
    bool FComDataIsReleased = false;
    quint32 FLongDblClickInterval = 0;
    int FClickCount = 0;
    float FOrignalWidth = 0;
    QRectF FTitleRect;
    float FItemHeight = 24;
    bool FIsSelected = false;
    QPointer<TBrimComponent> FComData;
    bool FIsLeafItem = false;
    bool FStartDrag = false;
    bool FIsCanDrag = false;
    bool FAllowDrag = false;
    QPointF FLeavePoint;
    QPointF FDownPos;
    bool FHasPopupMenu = false;
    // The press was the second of a double click.
    bool FDoubleClickPress = false;
    bool FPressedOnItem = false;
    TMouseButton FDownButton = TMouseButton::mbLeft;
    TShiftState FDownShift;
    QMetaObject::Connection FFreeConnection;
};

// The invisible root: bound to the page's root group, its row has no height
// so that the first rows start at the top of the scroll area.
class TOutlineTreeRootItem : public TOutlineTreeItem
{
    Q_OBJECT

public:
    explicit TOutlineTreeRootItem(TOutlineTreeView *ATreeView);
    void ItemHeightChanged(float AValue) override;
    // Makes the root usable again after a clear.
    void Revive() { FComDataIsReleased = false; }

private:
    bool FIsFree = false;
};

// Orders rows by their components' z-orders; rows without a live component
// compare as smaller.
struct TOutlineTreeItemComparer
{
    static int Compare(const TOutlineTreeItem *A, const TOutlineTreeItem *B);
};
