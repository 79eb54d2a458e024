/*
 * Declares the node type of the component tree: one list holds the children, with list position
 * standing for z-order, and a second holds the selected ones among them. Commands that arrange the
 * selection read that second list, change the children, then pass undo entries and a change notice
 * to the page layer in one closing step. Interested objects register in per-event listener lists
 * keyed by their address. XML creation and writing also carry elements that could not be built, so
 * they survive a load and save. Derived containers adapt the behaviour through the virtual slots,
 * and the small templates and inline helpers serve code that walks or observes a group.
 */
#pragma once
// A component that holds other components: user groups, the base of every
// container widget and of the root group of a page. It owns its children in
// z-order, keeps the selection among them, creates them from page XML and
// writes them back, deletes and arranges them, and answers hit tests.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComIntf.h"
#include "editor/messages/UBrimDispatchMessage.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TBrimGroup;
class TBrimRootGroup;
class TBrimKeptXml;

enum TGroupChildCoordinateMode : int { cmAbsolute, cmRelative };
enum TComSelectionMode : int { CsSameType, CsMultiType };
// The last two values are passed on to SetComsEqualSpace, which needs at least three selected
// components; the others work from two upwards.
enum TComsAlignment : int {
    CaLeft,
    CaCenter,
    CaRight,
    CaTop,
    CaMiddle,
    CaBottom,
    CaEqualSpaceHori,
    CaEqualSpaceVert
};
// Only the two ByValue modes read the Value argument of ChangeComsSize; the other four take the
// target size from the selection itself.
enum TComsSizeMode : int {
    CsShrikToSmallestHori,
    CsGrowToLargestHori,
    CsByValueHori,
    CsShrikToSmallestVert,
    CsGrowToLargestVert,
    CsByValueVert
};

using TBrimGroupAddChildEvent = std::function<void(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs)>;
using TBrimGroupRemoveChildEvent = std::function<void(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs)>;
using TBrimGroupChildZOrderChangedEvent = std::function<void(TBrimGroup *AGroup)>;
using TBrimGroupSelectedsChangedEvent = std::function<void()>;
using TBrimGroupEditChangedEvent = std::function<void()>;
using TBrimGroupEditingStateChange = std::function<void(TBrimGroup *Sender, bool IsEditState)>;
using TBrimOnComCreated =
    std::function<void(TBrimGroup *AGroup, TBrimComponent *ANewCreatedCom, bool IsSetComEventsIncludeChildren)>;
using TBrimBeforeDeleteCom = std::function<void(TBrimComponent *Com, bool IsUpdateInteraction)>;
using TBrimBeforeDeleteSelComs = std::function<void(const QList<TBrimComponent *> &Coms)>;
using TBrimNotifyEvent = std::function<void(QObject *Sender)>;

// A listener list: one handler per owner object; handlers are called from the
// last added to the first.
template <class TEvent>
class TBrimGroupListeners
{
public:
    // An owner that is already listed keeps its first handler and the new one is dropped. To
    // replace a handler, call Remove before Add.
    void Add(const void *AOwner, TEvent AHandler)
    {
        for (const auto &e : FList)
            if (e.first == AOwner)
                return;
        FList.emplace_back(AOwner, std::move(AHandler));
    }
    // Stopping at the first match is enough because Add lets in one entry per owner. An unknown
    // owner changes nothing.
    void Remove(const void *AOwner)
    {
        for (auto it = FList.begin(); it != FList.end(); ++it)
            if (it->first == AOwner) {
                // The erase invalidates the loop's iterator, so the method has to return here and
                // not go on to the next element.
                FList.erase(it);
                return;
            }
    }
    int Count() const { return static_cast<int>(FList.size()); }
    template <class... TArgs>
    void Notify(TArgs &&...AArgs) const
    {
        // Walks a copy, so a handler may add or remove listeners, itself included, without
        // breaking the loop. The price is that a handler removed during the round is still called
        // in it, and one added during the round waits for the next.
        const auto copy = FList;
        // The arguments go to the handlers as plain lvalues, not forwarded: if the first handler
        // could move from one, the rest would receive an emptied value.
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            it->second(AArgs...);
    }

private:
    // The owner pointer is only compared, not dereferenced. Nothing here notices when an owner
    // dies, so a handler that uses its owner has to be removed first; a stale entry would also
    // make Add refuse a new object placed at the same address.
    std::vector<std::pair<const void *, TEvent>> FList;
};

struct TBrimGroupClipChilrenRecord
{
    // QPointer turns null by itself when the group is destroyed, so a record may outlive its
    // group. Test it before putting the value back.
    QPointer<TBrimGroup> Group;
    bool ClipChilrenValue = false;
};

// A control element the creation pass could not build: kept as it was and
// written back after the same number of children as when it was read.
struct TBrimSkippedElement
{
    // Counted in built children: with 2, the element is written after the second child and before
    // the third.
    int AnchorIndex = 0;
    // The XML type is only forward declared in this header. shared_ptr accepts that because its
    // deleter is fixed at creation, while unique_ptr would need the full type wherever a record is
    // destroyed. Copies of a record share one XML object.
    std::shared_ptr<TBrimKeptXml> Xml;
};

// Sent when a group has created its deferred children.
class TScrollAreaThreadLoadedMessage : public TBrimCustomMessage
{
};

// Adds no behaviour, only a separate Qt meta type between the plain component and the group, with
// the component's constructors passed through.
class TBrimGroupBase : public TBrimComponent
{
    Q_OBJECT

public:
    using TBrimComponent::TBrimComponent;
};

// The base that derives from QObject has to stay first in the list, as Qt's moc requires. The
// group interface comes second, and AsGroup and AsComponent lead from it back to the full object.
class TBrimGroup : public TBrimGroupBase, public IBrimComGroup
{
    Q_OBJECT
    Q_PROPERTY(float Width READ GetWidth WRITE SetWidth)
    Q_PROPERTY(float Height READ GetHeight WRITE SetHeight)

public:
    // The undo record of a child about to be deleted.
    static TDeleteUndoEntry DeleteUndoEntry(TBrimComponent *ACom);
    TBrimGroup(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder);
    ~TBrimGroup() override;

    // --- IBrimComGroup
    TBrimGroup *AsGroup() override { return this; }
    TBrimComponent *AsComponent() override { return this; }
    // Hands out the live list, not a copy. A caller that edits it goes straight to FItems and
    // sends no notification, and must leave positions and z-orders in agreement.
    QList<TBrimComponent *> &GetComItems() override { return FItems; }
    void ReorderChildZOrders() override { ResetComsZOrder(); }
    bool GetIsInEditMode() override { return IsEditing(); }
    void ClearSelection(bool ANotify) override;
    void SelectOnly(TBrimComponent *ACom) override { SelOneItem(ACom); }

    // --- properties
    const QList<TBrimComponent *> &Items() const { return FItems; }
    const QList<TBrimComponent *> &SelItems() const { return FSelItems; }
    bool IsStopZOrdeChangedNotify() const { return FIsStopZOrderChangedNotify; }
    void SetIsStopZOrdeChangedNotify(bool AValue) { FIsStopZOrderChangedNotify = AValue; }
    bool IsStopEditChangedNotify() const { return FIsStopEditChangedNotify; }
    void SetIsStopEditChangedNotify(bool AValue) { FIsStopEditChangedNotify = AValue; }
    bool ImmediatelyResolveChildNodes() const { return FImmediatelyResolveChildNodes; }
    void SetImmediatelyResolveChildNodes(bool AValue) { FImmediatelyResolveChildNodes = AValue; }
    bool IsAllowChildChangeByResize() const { return FIsAllowChildChangeByResize; }
    void SetIsAllowChildChangeByResize(bool AValue) { FIsAllowChildChangeByResize = AValue; }
    TModeGroupEditMode EditMode() const { return FEditMode; }
    void SetEditMode(TModeGroupEditMode AValue) { FEditMode = AValue; }
    bool IsForceCreateChild() const { return FIsForceCreateChild; }
    void SetIsForceCreateChild(bool AValue) { FIsForceCreateChild = AValue; }
    TAlignLayout ChildrenLayoutMode() const { return FChildrenLayoutMode; }
    void SetChildrenLayoutMode(TAlignLayout AValue) { FChildrenLayoutMode = AValue; }
    bool IsChildrenLayoutAutoSize() const { return FIsChildrenLayoutAutoSize; }
    void SetIsChildrenLayoutAutoSize(bool AValue) { FIsChildrenLayoutAutoSize = AValue; }
    TGroupChildCoordinateMode ChildrenCoordinateMode() const { return FChildrenCoordinateMode; }
    void SetChildrenCoordinateMode(TGroupChildCoordinateMode AValue) { FChildrenCoordinateMode = AValue; }
    bool IsAllowEmpty() const { return FIsAllowEmpty; }
    void SetIsAllowEmpty(bool AValue) { FIsAllowEmpty = AValue; }
    QSizeF EmptySize() const { return FEmptySize; }
    void SetEmptySize(const QSizeF &AValue) { FEmptySize = AValue; }
    QPointF EmptyPos() const { return FEmptyPos; }
    void SetEmptyPos(const QPointF &AValue) { FEmptyPos = AValue; }
    QPointF PosOffset() const { return FPosOffSet; }
    void SetPosOffset(const QPointF &AValue) { FPosOffSet = AValue; }
    bool IsIgnoreParentGroupEdit() const { return FIsIgnoreParentGroupEdit; }
    void SetIsIgnoreParentGroupEdit(bool AValue) { FIsIgnoreParentGroupEdit = AValue; }
    QRectF OldBoundBeforeEdit() const { return FOldBoundBeforeEdit; }
    void SetOldBoundBeforeEdit(const QRectF &AValue) { FOldBoundBeforeEdit = AValue; }
    QPointF ItemsOldAvailablePosBeforeEdit() const { return FItemsOldAvailablePosBeforeEdit; }
    void SetItemsOldAvailablePosBeforeEdit(const QPointF &AValue) { FItemsOldAvailablePosBeforeEdit = AValue; }
    QObject *GroupPopupMenu() const { return FGroupPopupMenu; }
    void SetGroupPopupMenu(QObject *AValue);
    QObject *PopupMenu() const { return FPopupMenu; }
    TBrimGroup *ContentPanel() { return GetContentPanel(); }
    TBrimGroup *OwnerPanel() { return GetOwnerPanel(); }
    // Elements kept as read because they could not be built.
    const std::vector<TBrimSkippedElement> &SkippedElements() const { return FSkippedElements; }

    // Unlike the listener lists below, these are single callbacks: assigning one replaces the
    // former. They start empty, and calling an empty std::function throws, so test before the
    // call.
    TBrimGroupEditingStateChange OnEditingStateChange;
    TBrimNotifyEvent OnSelectedItemChange;
    TBrimOnComCreated OnComCreated;
    TBrimBeforeDeleteCom OnBeforeDeleteCom;
    TBrimBeforeDeleteSelComs OnBeforeDeleteSelComs;

    // --- children and z-order
    void ResetComsZOrder();
    void MoveComToZOrder(TBrimComponent *ACom, int ToZOrder);
    void SetInvisualComsBringtoFront();
    TBrimRootGroup *RootGroup();

    // --- look-up and counting
    TBrimComponent *GetComByID(const QString &AComID, bool UseRecursion);
    virtual TBrimComponent *GetComByAlias(const QString &Alias);
    void GetAllChildComs(QList<TBrimComponent *> &AList);
    int GetComCount();
    // This and the next name both return GetComCount, so a change to that method changes all three
    // counts together.
    int GetAllChildComCount() { return GetComCount(); }
    int GetTotalComsCount() { return GetComCount(); }
    TBrimComponent *GetSelOneItem() const;
    TComSelectionMode GetComSelecionMode() const;
    // Passes on the component's own BoundsRect unchanged. ACom is dereferenced, so it must not be
    // null.
    QRectF GetRotationRect(TBrimComponent *ACom) const { return ACom->BoundsRect(); }
    virtual QRectF GetAvailableComsRect(const QList<TBrimComponent *> &Coms);
    // Goes through the virtual GetAvailableComsRect, so an override there also moves the centre
    // and middle targets of ChangeComsAlignment and the area tested by EndEditGroupByClick.
    QRectF GetSelComsRect() { return GetAvailableComsRect(FSelItems); }
    virtual QRectF GetContentAbsoluteBounds();
    virtual QRectF GetEditingRect();
    virtual TBrimGroup *GetChildGroupIfIgnoreSelfEdit();
    bool SelItemsCanMove() const;
    bool SelItemsCanSize() const;
    QImage MakeScreenShotForSelComs();

    // --- selection
    void AddComToSelItems(TBrimComponent *Com);
    void RemoveComToSelItems(TBrimComponent *Com);
    void SelNone(bool IsUpadteSelection);
    void SelOneItem(TBrimComponent *ACom);
    void SelAll();
    void SelCurrentItems();
    void RefreshSels();

    // --- listeners (one handler per owner object)
    void AddComsAddNotify(const void *AOwner, TBrimGroupAddChildEvent AEvent) { FAddChildEvents.Add(AOwner, std::move(AEvent)); }
    void RemoveComsAddNotify(const void *AOwner) { FAddChildEvents.Remove(AOwner); }
    void AddComsRemoveNotify(const void *AOwner, TBrimGroupRemoveChildEvent AEvent) { FRemoveChildEvents.Add(AOwner, std::move(AEvent)); }
    void RemoveComsRemoveNotify(const void *AOwner) { FRemoveChildEvents.Remove(AOwner); }
    void AddComsZOrderChangedNotify(const void *AOwner, TBrimGroupChildZOrderChangedEvent AEvent) { FChangeChildZOrderEvents.Add(AOwner, std::move(AEvent)); }
    void RemoveComsZOrderChangedNotify(const void *AOwner) { FChangeChildZOrderEvents.Remove(AOwner); }
    void AddComsSelectedChangedNotify(const void *AOwner, TBrimGroupSelectedsChangedEvent AEvent) { FSelChangedEvents.Add(AOwner, std::move(AEvent)); }
    void RemoveComsSelectedChangedNotify(const void *AOwner) { FSelChangedEvents.Remove(AOwner); }
    void AddGroupEditChangedNotify(const void *AOwner, TBrimGroupEditChangedEvent AEvent) { FEditChangedEvents.Add(AOwner, std::move(AEvent)); }
    void RemoveGroupEditChangedNotify(const void *AOwner) { FEditChangedEvents.Remove(AOwner); }
    void NotificationComsAdd(const QList<TBrimComponent *> &AComs);
    void NotificationComsRemove(const QList<TBrimComponent *> &AComs);
    void NotificationComsZOrderChanged();
    void NotificationComsSelecteChanged();
    void NotificationGroupEditChanged();

    // --- locks
    void LockComs();
    void UnLockCom(TBrimComponent *Com, bool IsAddUndo);
    void UnLockComSize(TBrimComponent *Com, bool IsAddUndo);
    void LockComsSizeSwitch();

    // --- other
    void SetCanDisplayPopupMenu(bool Value);
    void BeforeStopPreviewAction();
    void ChildStopPreviewFinished(TBrimComponent *ACom);
    bool doBeforeSkipPage() override;
    void Clear() {}
    void ClearOtherHovers(TBrimComponent *AChild);
    void OnSelfDblClick(QObject *Sender);
    void ConfirmSizeModeAndMinSize();

    // --- creation from XML and back
    void CreateComItemsByXMLStr(const QString &XMLStr, QList<TBrimComponent *> *AResultList,
                                const QPointF &OffsetPos, TCreateComFromXMLZOrderMode ZOrderMode,
                                bool IsForceAsRepeater);
    // An element of a group's list, handed over once it is read or written.
    using TElementHandOver = std::function<void(pugi::xml_node)>;
    // ARead, when given, gets each element of ComItemsNode once it is read
    // (built or kept) and may remove it from its tree.
    void CreateComItemsByXMLNode(pugi::xml_node ComItemsNode, QList<TBrimComponent *> *AResultList,
                                 const QPointF &OffsetPos, TCreateComFromXMLZOrderMode ZOrderMode,
                                 bool IsForceAsRepeater, const TElementHandOver &ARead = {});
    void ResolveChildNodes();
    virtual TBrimComponent *CreateNewCom(const QString &TypeID, const QPointF &Pos, bool IsAddUndo,
                                         const QString &AAlias);
    void ImportCom(const QString &XMLDataStr, QList<TBrimComponent *> *List, const QPointF &Pos);
    void CloneCom(const QPointF &Offset);
    TBrimComponent *ImportImage(const QString &URL, const QPointF &Pos, bool AddUndo);
    QString GetComXmlDataSheet(TBrimComponent *ASourceCom);
    QString GetComsXmlDataSheet(const QList<TBrimComponent *> &ASourceComList);
    QString GetSelComXmlDataSheets();
    // Whether the creation pass builds an element of this type here.
    bool AcceptsChildType(const QString &ATypeID);
    void PropertyToXML(pugi::xml_node AComNode) override;
    // One control element per child (and the elements kept as read). With
    // AWritten, each element is handed over as soon as it is complete (it
    // may be printed and removed before the next is written).
    void WriteChildrenXml(pugi::xml_node AParent, const TElementHandOver &AWritten = {});
    void XMLToProperty(pugi::xml_node AComNode) override;

    // --- deletion
    bool CanDeleteChildCom();
    void BeforeDelComs(const QList<TBrimComponent *> *AComs);
    void DeleteSelComs(bool IsAddUndo);
    void DeleteCom2(TBrimComponent *Com, bool IsAddUndo, bool AutoUnGroup, bool IsUpdateInteraction);
    void DeleteAllComs(bool ADelayFreeCom, bool IsAddUndo);

    // --- arranging the selection
    void ChangeComsAlignment(TComsAlignment Mode);
    void SetComsEqualSpace(TComsAlignment Mode);
    void ChangeComsSize(TComsSizeMode Mode, float Value);
    void ChangeComsZOrder(TComsZOrderMode Mode);

    // --- hit testing
    TBrimComponent *GetTopZOrderCom(const QPointF &AbsolutePos, bool IsIgnoreLockedCom);
    // P is in this group's own coordinates, unlike the position taken by GetTopZOrderCom, which is
    // absolute. Passing one for the other hits the wrong place as soon as the group is offset or
    // scaled.
    TBrimComponent *FindLockedComByPoint(const QPointF &P);
    // The recursive search itself. FindTopInteractiveTargetCom calls it with the first selected
    // component of the active group, then narrows the answer to something that may be a target.
    virtual TBrimComponent *DoFindTopInteractiveTargetCom(TBrimComponent *ASelCom, const QPointF &AbsolutePos);
    virtual void FindTopInteractiveTargetCom(const QPointF &AbsolutePos, TBrimComponent *&ResultCom);
    void EndEditGroupByClick(float X, float Y);
    void GroupMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y, bool AIsDoubleClick = false);

    // --- virtual slots
    virtual void DoAdjustChildrenLayout();
    virtual void RefreshMasterInstanceShow();
    virtual void doInitNewCom() {}
    virtual void doAfterNewComCreated();
    virtual bool IsCurrentEditGroup();
    virtual void OffsetSelection(float AX, float AY, bool DoChange);
    virtual void RefreshSelectFrame();
    // Returns the group itself by default. A container that keeps its content in an inner group
    // overrides this, and ContentPanel, the public way in, follows the override.
    virtual TBrimGroup *GetContentPanel() { return this; }
    virtual TBrimGroup *GetOwnerPanel() { return ParentGroup(); }
    virtual void AdjustChildRect() {}
    virtual void doChildComMoved() {}
    virtual void doChildComSized() {}

    // Display states handed down to the children.
    void SetIsDrawNoShowStateAll(bool AValue);
    void SetIsShowLinkAreaWhenHoverAll(bool AValue);
    // Public way to the protected virtual DoSetLinkAreaOpacity, so outside code can have the
    // opacity applied again without a value changing.
    void ApplyLinkAreaOpacity() { DoSetLinkAreaOpacity(); }

protected:
    // Answers for the group's own element; which of the elements inside it stay is asked one by
    // one through KeepsXmlChildAfterReading.
    bool KeepsXmlAfterReading() const override { return true; }
    bool KeepsXmlChildAfterReading(const pugi::xml_node &AChild) const override;
    void InitializeCom() override;
    QString GetDisplayName() const override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetLinkAreaOpacity() override;
    void DrawSelection(TCanvas &Canvas) override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void DblClick() override;

    // Removes one child and frees it (shared by the deletions).
    void RemoveAndFreeCom(TBrimComponent *ACom, bool IsAddUndo, bool AutoUnGroup);
    static void DetachForDelayFree(TBrimComponent *ACom);
    static QString ComXmlText(TBrimComponent *ACom);
    bool IsPageWorkerRootGroup();

private:
    // The creation pass can reach the private members, so a change to the child list, the skipped
    // elements or the private helpers has to be checked against that class too.
    friend class TBrimGroupCreatePass;
    // ARead points to the caller's callback and is null when no hand-over is wanted; the callback
    // has to live until the call returns.
    void DoCreateComItems(TBrimGroup *P, pugi::xml_node N, QList<TBrimComponent *> *L, const QPointF &O,
                          TCreateComFromXMLZOrderMode M, bool F, bool AIsPreview,
                          const TElementHandOver *ARead = nullptr);
    void KeepSkippedElement(pugi::xml_node AElement, int AAnchorIndex, const QString &AReason);
    // Once the children are made, the copy of their elements in our own is
    // not read again (writing rebuilds it from the children): freed.
    void DropChildrenXmlCopy();
    int ItemIndex(const TBrimComponent *ACom) const;
    void RenumberZOrdersFrom(int AFrom);
    void DockNewMobileCom(TBrimComponent *ACom);
    void DeleteOneByOne(bool IsAddUndo);
    // Moves one child and appends to the caller's list instead of recording undo itself; the
    // caller passes the finished list to FinishArrange after the last child.
    bool MoveSelectedChild(TBrimComponent *ACom, float ANewX, float ANewY, QList<TPropertyUndoEntry> &AEntries);
    // Either list may be null when the command has no entries of that kind: alignment and sizing
    // pass only properties, reordering passes only orders.
    void FinishArrange(const QList<TPropertyUndoEntry> *AProps, const QList<TOrderUndoEntry> *AOrders);

    // A plain flag, not a counter. ChangeComsZOrder raises it for its moves and lowers it at the
    // end whatever it was before, so a caller that had raised it finds it lowered afterwards.
    bool FIsStopZOrderChangedNotify = false;
    TBrimGroupListeners<TBrimGroupAddChildEvent> FAddChildEvents;
    TBrimGroupListeners<TBrimGroupRemoveChildEvent> FRemoveChildEvents;
    TBrimGroupListeners<TBrimGroupChildZOrderChangedEvent> FChangeChildZOrderEvents;
    TBrimGroupListeners<TBrimGroupSelectedsChangedEvent> FSelChangedEvents;
    TBrimGroupListeners<TBrimGroupEditChangedEvent> FEditChangedEvents;
    TStrokeBrush FEditStroke;
    // The z-order of a child has to equal its index here, from 0 to size minus 1. ChangeComsZOrder
    // relies on it when it uses z-orders as indexes and takes the last index as the top.
    QList<TBrimComponent *> FItems;
    // Holds pointers to children that are also in FItems, so a child must leave this list before
    // it is freed. Reordering expects ascending z-order: a selection listed as 3, 2 is not seen as
    // one block.
    QList<TBrimComponent *> FSelItems;
    QPointF FMousePoint;
    QObject *FGroupPopupMenu = nullptr;
    QObject *FPopupMenu = nullptr;
    TAlignLayout FChildrenLayoutMode{};
    bool FIsChildrenLayoutAutoSize = true;
    QRectF FOldBoundBeforeEdit;
    QPointF FItemsOldAvailablePosBeforeEdit;
    TModeGroupEditMode FEditMode = emNormal;
    bool FIsAllowEmpty = false;
    TGroupChildCoordinateMode FChildrenCoordinateMode = cmAbsolute;
    QPointF FPosOffSet;
    bool FIsIgnoreParentGroupEdit = false;
    QPointF FEmptyPos;
    QSizeF FEmptySize{50, 50};
    bool FIsForceCreateChild = false;
    bool FIsAllowChildChangeByResize = true;
    std::vector<TBrimGroupClipChilrenRecord> FGroupClipchildrenRecordList;
    bool FImmediatelyResolveChildNodes = true;
    bool FIsStopEditChangedNotify = false;
    std::vector<TBrimSkippedElement> FSkippedElements;
};

// The group interface of a group pointer (null stays null).
inline IBrimComGroup *GroupIntf(TBrimGroup *AGroup)
{
    // The interface is the second base, so this conversion shifts the address; the compiler does
    // that and keeps null as null. A reinterpret_cast or a detour through void* would give a wrong
    // pointer.
    return AGroup;
}

// Calls AProc for every component below AGroup, parents before their children.
template <class F>
void ForEachComDeep(TBrimGroup *AGroup, F AProc)
{
    // Ends the walk quietly for a null group. AGroup itself is not passed to AProc, only what lies
    // below it: with children A and B, and A1 inside A, the order is A, A1, B.
    if (!AGroup)
        return;
    // Loops over the live list, so AProc must not add or remove children of the group being
    // walked, nor free c, which is still used after the call. To delete, collect first and delete
    // after the walk.
    for (TBrimComponent *c : AGroup->Items()) {
        AProc(c);
        // AProc is passed by value to each nested group, so a counter stored inside the functor
        // would lose what deeper levels add. Capture results by reference instead.
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            ForEachComDeep(g, AProc);
    }
}
