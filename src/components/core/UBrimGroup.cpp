/*
 * Manages the children of a component group: their order, their selection and the states handed
 * down to them. FItems owns the children, and a child's index there is its z-order; FSelItems
 * merely points at some of them. Selection methods update the list and the children's flags first,
 * then tell the listeners and the page layer's editor. Operations on a whole tree find nested
 * groups by dynamic_cast and recurse into them. PageLayer() may be null, so it is tested before
 * use. Starting an edit switches off child clipping from this group upwards, and ending it puts
 * the recorded values back.
 */
#include "components/core/UBrimGroup.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <algorithm>

// ---------------------------------------------------------------- construction

TBrimGroup::TBrimGroup(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                       int AZOrder)
    : TBrimGroupBase(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FEditStroke = TStrokeBrush(TBrushKind::Solid, 0xD0808080);
}

// The base class goes first, so the values set here are the ones that remain.
void TBrimGroup::InitializeCom()
{
    TBrimGroupBase::InitializeCom();
    FIsStopZOrderChangedNotify = false;
    FIsStopEditChangedNotify = false;
    FImmediatelyResolveChildNodes = true;
    FIsAllowChildChangeByResize = true;
    FEditMode = emNormal;
    FIsForceCreateChild = false;
    FChildrenLayoutMode = TAlignLayout{};
    FIsChildrenLayoutAutoSize = true;
    FChildrenCoordinateMode = cmAbsolute;
    FIsAllowEmpty = false;
    FEmptySize = QSizeF(50, 50);
    FPosOffSet = QPointF(0, 0);
    FIsIgnoreParentGroupEdit = false;
    SetMinSize(QSizeF(1, 1));
    SetSizeModes(TDirections{SmHori, SmVert});
    // Every group of a page reports new components to the same handler.
    if (ID() != RootGroupID) {
        // The handler is copied once, at this moment. One assigned to the topmost group later does
        // not reach groups that are already initialised, so it must be set before they are
        // created. A group without a parent finds itself as top and keeps its own handler.
        TBrimGroup *top = this;
        while (TBrimGroup *p = top->ParentGroup())
            top = p;
        if (top != this)
            OnComCreated = top->OnComCreated;
    }
}

// takeLast removes the child from FItems before delete runs, so the list does not hold a child
// that is being destroyed, and the remaining children keep their indexes. FSelItems may still hold
// freed pointers after the loop; it is cleared without reading them.
TBrimGroup::~TBrimGroup()
{
    Destroying();
    // Children last to first, each freed where it stands (it leaves this
    // control as it goes): taking it off the scene first costs far more.
    while (!FItems.isEmpty())
        delete FItems.takeLast();
    FSelItems.clear();
    FGroupClipchildrenRecordList.clear();
}

QString TBrimGroup::GetDisplayName() const
{
    if (Model())
        return Model()->GetDisplayName();
    return BrimFactory->GetGroupDisplayName(TypeID());
}

// ---------------------------------------------------------------- children and z-order

void TBrimGroup::ResetComsZOrder()
{
    // Renumbers before notifying, so listeners already see the final order.
    RenumberZOrdersFrom(0);
    NotificationComsZOrderChanged();
}

// Brings z-orders back in line with list positions after a change at AFrom; children before it
// keep theirs. A negative start counts as 0, and a start past the end does nothing.
void TBrimGroup::RenumberZOrdersFrom(int AFrom)
{
    for (int i = std::max(AFrom, 0); i < FItems.size(); ++i)
        FItems[i]->SetZOrder(i);
}

// Returns -1 for a component that is not a child. ACom must not be null.
int TBrimGroup::ItemIndex(const TBrimComponent *ACom) const
{
    // A child's z-order is its place in the list; check it before searching.
    const int hint = ACom->ZOrder();
    // The z-order is just a guess until the entry at that place proves to be ACom, so a stale
    // number costs a search but gives no wrong index. The range checks must come before the
    // access.
    if (hint >= 0 && hint < FItems.size() && FItems[hint] == ACom)
        return hint;
    return static_cast<int>(FItems.indexOf(ACom));
}

// Ignores null and components that are not children.
void TBrimGroup::MoveComToZOrder(TBrimComponent *ACom, int ToZOrder)
{
    if (!ACom || !FItems.contains(ACom))
        return;
    ACom->DoChangeZOrder(ToZOrder, true);
    // Runs after the move because the moved component may have been placed above the invisible
    // ones. It can therefore end below ToZOrder, while the message sent further down carries the
    // requested value.
    SetInvisualComsBringtoFront();
    // NotificationComsZOrderChanged returns at once while this flag is set, so it is cleared to
    // let the notice out. A caller that had set it must set it again after this call.
    FIsStopZOrderChangedNotify = false;
    NotificationComsZOrderChanged();
    ACom->DispatchEvent(new TBrimComZOrderChangedMessage(ToZOrder), true);
    if (PageLayer())
        PageLayer()->ContentChanged(this, CcComProperyChanged);
}

// Collects the components first, so that no z-order is changed while the loop still walks FItems.
// They are then sent to the last index one after another in their old order: the first ends below
// the second.
void TBrimGroup::SetInvisualComsBringtoFront()
{
    QList<TBrimComponent *> invisual;
    for (TBrimComponent *c : FItems)
        if (dynamic_cast<TBrimInvisualInteractiveCom *>(c))
            invisual.append(c);
    for (TBrimComponent *c : invisual)
        c->DoChangeZOrder(static_cast<int>(FItems.size()) - 1, false);
}

// Climbs the parent controls as long as they are groups. If the topmost one is not a root group,
// its owning group component gets one more try. Failure raises an error, so callers use the result
// without a null test.
TBrimRootGroup *TBrimGroup::RootGroup()
{
    TBrimComponent *c = this;
    while (auto *p = dynamic_cast<TBrimGroup *>(c->ParentControl()))
        c = p;
    if (auto *root = dynamic_cast<TBrimRootGroup *>(c))
        return root;
    if (auto *root = dynamic_cast<TBrimRootGroup *>(c->ParentGroupCom()))
        return root;
    RaiseError(QStringLiteral("Brimlake internal error, not find root group!"));
}

// ---------------------------------------------------------------- look-up and counting

TBrimComponent *TBrimGroup::GetComByID(const QString &AComID, bool UseRecursion)
{
    // Depth-first in z-order: a child is compared before its own descendants, and the first match
    // wins. The group itself is not compared, and without recursion neither are grandchildren.
    for (TBrimComponent *c : FItems) {
        if (c->ID() == AComID)
            return c;
        if (UseRecursion)
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                if (TBrimComponent *found = g->GetComByID(AComID, true))
                    return found;
    }
    return nullptr;
}

// Looks at direct children alone; if two share an alias, the lower one in z-order is returned.
TBrimComponent *TBrimGroup::GetComByAlias(const QString &Alias)
{
    for (TBrimComponent *c : FItems)
        if (c->Alias() == Alias)
            return c;
    return nullptr;
}

// Puts the contents of a group before the group itself: for children G (holding a and b) and c the
// list gets a, b, G, c. AList is appended to, not cleared, and this group is not part of it.
void TBrimGroup::GetAllChildComs(QList<TBrimComponent *> &AList)
{
    for (TBrimComponent *c : FItems) {
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            g->GetAllChildComs(AList);
        AList.append(c);
    }
}

// Nested groups count as well as their contents: G holding a and b, next to c, makes 4. This group
// is not counted.
int TBrimGroup::GetComCount()
{
    int n = 0;
    for (TBrimComponent *c : FItems) {
        ++n;
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            n += g->GetComCount();
    }
    return n;
}

// Null stands for both an empty selection and one of several components.
TBrimComponent *TBrimGroup::GetSelOneItem() const
{
    return FSelItems.size() == 1 ? FSelItems.first() : nullptr;
}

// Compares each type ID with the first one. An empty selection never enters the loop and counts as
// one type.
TComSelectionMode TBrimGroup::GetComSelecionMode() const
{
    for (TBrimComponent *c : FSelItems)
        if (c->TypeID() != FSelItems.first()->TypeID())
            return CsMultiType;
    return CsSameType;
}

QRectF TBrimGroup::GetAvailableComsRect(const QList<TBrimComponent *> &Coms)
{
    if (Coms.isEmpty()) {
        // An auto-sized group that may be empty keeps a place and size of its own, 50 by 50 unless
        // changed, so it does not collapse to nothing.
        if (FIsChildrenLayoutAutoSize && FIsAllowEmpty)
            return QRectF(FEmptyPos, FEmptySize);
        return QRectF(0, 0, 0, 0);
    }
    QRectF r = GetRotationRect(Coms.first());
    for (TBrimComponent *c : Coms)
        r = r.united(GetRotationRect(c));
    return r;
}

QRectF TBrimGroup::GetContentAbsoluteBounds()
{
    // An empty group that is allowed to be so has no children to measure and answers with the
    // whole area of the root group.
    if (FIsAllowEmpty && FItems.isEmpty()) {
        TBrimComponent *root = RootGroup();
        const QPointF tl = root->LocalToAbsolute(QPointF(0, 0));
        return QRectF(tl, QSizeF(root->Width(), root->Height()));
    }
    qreal l = 1000000, t = 1000000, r = 0, b = 0;
    for (TBrimComponent *c : FItems) {
        const QRectF a = c->AbsoluteRect();
        l = std::min(l, a.left());
        t = std::min(t, a.top());
        r = std::max(r, a.right());
        b = std::max(b, a.bottom());
    }
    // Kept as corners: without children left and top lie above right and bottom.
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// With relative child coordinates the editing area is the group itself, otherwise that of the
// whole root group.
QRectF TBrimGroup::GetEditingRect()
{
    if (FChildrenCoordinateMode == cmRelative)
        return AbsoluteRect();
    return RootGroup()->AbsoluteRect();
}

// The loop does not stop at a match, so among several the last one, which is the topmost, is
// returned. Null means there is none.
TBrimGroup *TBrimGroup::GetChildGroupIfIgnoreSelfEdit()
{
    TBrimGroup *result = nullptr;
    for (TBrimComponent *c : FItems)
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            if (g->Visible() && g->IsIgnoreParentGroupEdit())
                result = g;
    return result;
}

// The empty case needs its own test, because std::all_of gives true for an empty range.
bool TBrimGroup::SelItemsCanMove() const
{
    if (FSelItems.isEmpty())
        return false;
    return std::all_of(FSelItems.begin(), FSelItems.end(), [](TBrimComponent *c) { return c->CanMove(); });
}

// A component counts as sizable if it has at least one size direction. As above, an empty
// selection must be refused explicitly.
bool TBrimGroup::SelItemsCanSize() const
{
    if (FSelItems.isEmpty())
        return false;
    return std::all_of(FSelItems.begin(), FSelItems.end(), [](TBrimComponent *c) { return !c->SizeModes().IsEmpty(); });
}

QImage TBrimGroup::MakeScreenShotForSelComs()
{
    if (FSelItems.isEmpty())
        return QImage();
    // A copy is needed, since SelNone empties FSelItems. It runs before the picture is taken so
    // that the components are drawn unselected, and the selection is not restored here.
    const QList<TBrimComponent *> coms = FSelItems;
    SelNone(true);
    QList<QGraphicsItem *> controls;
    for (TBrimComponent *c : coms)
        controls.append(c);
    return SnapControls(controls);
}

// ---------------------------------------------------------------- selection

void TBrimGroup::AddComToSelItems(TBrimComponent *Com)
{
    // Changes the list and the flag without telling listeners or the editor, so a caller can add
    // several components and report once.
    if (!Com)
        return;
    // A duplicate entry would make GetSelOneItem see two components where there is one.
    if (!FSelItems.contains(Com))
        FSelItems.append(Com);
    Com->SetIsSelected(true);
}

void TBrimGroup::RemoveComToSelItems(TBrimComponent *Com)
{
    if (!Com)
        return;
    FSelItems.removeOne(Com);
    Com->SetIsSelected(false);
}

void TBrimGroup::ClearSelection(bool ANotify)
{
    SelNone(ANotify);
}

// Deselects every child, not just those in FSelItems, so a flag set without a list entry is reset
// too. The parameter governs the editor update and the repaint; listeners are notified either way.
void TBrimGroup::SelNone(bool IsUpadteSelection)
{
    IPageWorkerLayer *layer = PageLayer();
    if (layer)
        layer->CloseColorBoxPopup();
    // Without a layer or a current page the method ends here with the selection untouched. SelAll
    // clears FSelItems itself for that reason.
    if (!layer || !layer->HasCurrentPage())
        return;
    FSelItems.clear();
    for (TBrimComponent *c : FItems)
        c->SetIsSelected(false);
    if (IsUpadteSelection) {
        if (IWorkerEditor *editor = layer->GetWorkerEditor())
            editor->UpdateSelection(true);
        Repaint();
    }
    NotificationComsSelecteChanged();
}

// Null is allowed and leaves nothing selected. Otherwise ACom should be a child of this group: the
// flag is set while walking FItems, but the list entry is added without checking.
void TBrimGroup::SelOneItem(TBrimComponent *ACom)
{
    FSelItems.clear();
    for (TBrimComponent *c : FItems)
        c->SetIsSelected(c == ACom);
    if (ACom)
        FSelItems.append(ACom);
    NotificationComsSelecteChanged();
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->UpdateSelection(true);
    Repaint();
}

void TBrimGroup::SelAll()
{
    SelNone(false);
    FSelItems.clear();
    // A sole child may be selected even if it is an invisible interactive component. Among several
    // children those are left out, so that selecting all picks the visible ones.
    if (FItems.size() == 1) {
        TBrimComponent *c = FItems.first();
        if (!c->Locked() && c->CanEdited())
            FSelItems.append(c);
    } else {
        for (TBrimComponent *c : FItems)
            if (!c->Locked() && c->CanEdited() && !dynamic_cast<TBrimInvisualInteractiveCom *>(c))
                FSelItems.append(c);
    }
    SelCurrentItems();
}

// Finishes a selection that was already put in FSelItems: sorts it, sets the flags and reports it.
void TBrimGroup::SelCurrentItems()
{
    if (FSelItems.isEmpty()) {
        SelNone(true);
        return;
    }
    // The list then follows z-order and not the order in which components were added; SelOneItem
    // and the first-entry comparisons do not depend on it, but undo and editor code see a steady
    // order.
    std::stable_sort(FSelItems.begin(), FSelItems.end(),
                     [](TBrimComponent *a, TBrimComponent *b) { return a->ZOrder() < b->ZOrder(); });
    if (FSelItems.size() == 1) {
        // The pointer is passed by value, so SelOneItem may clear FSelItems before it uses it.
        SelOneItem(FSelItems.first());
        return;
    }
    // Flags are set here but not cleared for the other children. SelAll has done that through
    // SelNone; any other caller has to see to it first.
    for (TBrimComponent *c : FSelItems)
        c->SetIsSelected(true);
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->UpdateSelection(true);
    NotificationComsSelecteChanged();
}

// Passes false, where the methods that change the selection pass true, and notifies no listeners.
void TBrimGroup::RefreshSels()
{
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->UpdateSelection(false);
}

// ---------------------------------------------------------------- listeners

void TBrimGroup::NotificationComsAdd(const QList<TBrimComponent *> &AComs)
{
    FAddChildEvents.Notify(this, AComs);
}

void TBrimGroup::NotificationComsRemove(const QList<TBrimComponent *> &AComs)
{
    FRemoveChildEvents.Notify(this, AComs);
}

void TBrimGroup::NotificationComsZOrderChanged()
{
    if (FIsStopZOrderChangedNotify || IsPreview())
        return;
    FChangeChildZOrderEvents.Notify(this);
}

// In preview the selection can still change, but neither the listeners nor OnSelectedItemChange
// hear of it.
void TBrimGroup::NotificationComsSelecteChanged()
{
    if (IsPreview())
        return;
    FSelChangedEvents.Notify();
    if (OnSelectedItemChange)
        OnSelectedItemChange(this);
}

void TBrimGroup::NotificationGroupEditChanged()
{
    FEditChangedEvents.Notify();
}

// ---------------------------------------------------------------- locks

void TBrimGroup::LockComs()
{
    if (FSelItems.isEmpty())
        return;
    // Works on a copy, so the loop and the undo entry cover the same components even if locking
    // one alters the selection.
    const QList<TBrimComponent *> coms = FSelItems;
    // Each component is switched on its own: one locked and one unlocked component trade states
    // rather than ending up alike.
    for (TBrimComponent *c : coms)
        c->SetIsLocked(!c->Locked(), true);
    if (IPageWorkerLayer *layer = PageLayer()) {
        layer->AddLockUndo(coms, LtLock);
        layer->MarkCurrentPageChanged();
    }
}

void TBrimGroup::UnLockCom(TBrimComponent *Com, bool IsAddUndo)
{
    if (!Com)
        return;
    Com->SetIsLocked(false, true);
    if (IsAddUndo && PageLayer())
        PageLayer()->AddLockUndo({Com}, LtUnLock);
}

void TBrimGroup::UnLockComSize(TBrimComponent *Com, bool IsAddUndo)
{
    if (!Com)
        return;
    Com->SetSizeLocked(false);
    if (IsAddUndo && PageLayer())
        PageLayer()->AddLockSizeUndo({Com});
}

// Switches each selected component separately, like LockComs, and records them in one undo step.
// The list runs from last selected to first.
void TBrimGroup::LockComsSizeSwitch()
{
    if (FSelItems.isEmpty())
        return;
    QList<TBrimComponent *> coms;
    for (int i = static_cast<int>(FSelItems.size()) - 1; i >= 0; --i) {
        TBrimComponent *c = FSelItems[i];
        c->SetSizeLocked(!c->SizeLocked());
        coms.append(c);
    }
    if (!coms.isEmpty() && PageLayer())
        PageLayer()->AddLockSizeUndo(coms);
    RefreshSelectFrame();
}

// ---------------------------------------------------------------- other operations

void TBrimGroup::SetGroupPopupMenu(QObject *AValue)
{
    FGroupPopupMenu = AValue;
    FPopupMenu = AValue;
}

// Hiding parks the current menu in FGroupPopupMenu and showing fetches it from there. If nothing
// is parked, showing leaves FPopupMenu as it is.
void TBrimGroup::SetCanDisplayPopupMenu(bool Value)
{
    if (Value) {
        if (FGroupPopupMenu)
            FPopupMenu = FGroupPopupMenu;
    } else {
        FGroupPopupMenu = FPopupMenu;
        FPopupMenu = nullptr;
    }
}

void TBrimGroup::BeforeStopPreviewAction()
{
    QList<TBrimComponent *> all;
    GetAllChildComs(all);
    for (TBrimComponent *c : all) {
        // Set before the action starts, because an action that finishes at once reports back
        // during the call. The lambda holds this group, which must outlive the actions.
        c->InputState().OnBeforeStopPreviewFinished = [this](TBrimComponent *ACom) { ChildStopPreviewFinished(ACom); };
        c->RunBeforeStopPreviewAction();
    }
}

void TBrimGroup::ChildStopPreviewFinished(TBrimComponent *)
{
    TBrimRootGroup *root = RootGroup();
    if (root->OnBeforeStopPreviewAllFinished)
        root->OnBeforeStopPreviewAllFinished(root);
}

// Stops at the first child that refuses, so the children after it are not asked. A group without
// children agrees.
bool TBrimGroup::doBeforeSkipPage()
{
    for (TBrimComponent *c : FItems)
        if (!c->doBeforeSkipPage())
            return false;
    return true;
}

// Null for AChild clears the hover state of every child. Deeper levels are not touched.
void TBrimGroup::ClearOtherHovers(TBrimComponent *AChild)
{
    for (TBrimComponent *c : FItems)
        if (c != AChild && c->IsHovered())
            c->SetIsHovered(false);
}

// Ends the edit of whichever group the layer has active, which need not be the one that was
// double-clicked. Nothing happens in preview or without a page layer.
void TBrimGroup::OnSelfDblClick(QObject *)
{
    IPageWorkerLayer *layer = PageLayer();
    if (!IsPageWorkerLayer() || !layer || layer->GetIsPreview())
        return;
    TBrimGroup *active = layer->GetActiveGroup();
    if (active && active->IsEditing())
        layer->EndEditGroup(active, true);
}

// Derives the group's size directions and minimum size from its children. Example: a fixed child
// of 80 by 20 needs all of that; one that sizes horizontally, 120 by 30 with minimum 40 by 10,
// needs 40 by 30. The group gets minimum 80 by 30 and the horizontal direction.
void TBrimGroup::ConfirmSizeModeAndMinSize()
{
    if (!FIsChildrenLayoutAutoSize)
        return;
    // Masters and composite components keep the directions they already have; their minimum size
    // is still updated.
    const bool keepModes = TBrimFactory::IsMasterType(TypeID()) || dynamic_cast<ICompositeCom *>(this);
    TDirections modes;
    qreal needW = 0, needH = 0;
    for (TBrimComponent *c : FItems) {
        const TDirections m = c->SizeModes();
        if (m.Contains(SmHori))
            modes.Include(SmHori);
        if (m.Contains(SmVert))
            modes.Include(SmVert);
        const qreal w = c->Width(), h = c->Height();
        const QSizeF ms = c->MinSize();
        qreal nw = 0, nh = 0;
        // Where a child cannot shrink in a direction, its present size there is the need; where it
        // can, its minimum size is.
        if (m.IsEmpty()) {
            nw = w;
            nh = h;
        } else if (m.Contains(SmHori) && !m.Contains(SmVert)) {
            nw = ms.width();
            nh = std::max(h, ms.height());
        } else if (m.Contains(SmVert) && !m.Contains(SmHori)) {
            nw = std::max(w, ms.width());
            nh = ms.height();
        } else {
            nw = ms.width();
            nh = ms.height();
        }
        // Takes the largest need, not the sum, and does not look at the children's positions.
        needW = std::max(needW, nw);
        needH = std::max(needH, nh);
    }
    if (!keepModes)
        SetSizeModes(modes);
    // Fractions are cut off: a need of 80.7 becomes 80. Without children the minimum is 0 by 0.
    SetMinSize(QSizeF(std::trunc(needW), std::trunc(needH)));
}

// ---------------------------------------------------------------- display states and edit mode

void TBrimGroup::DoSetIsShowInParent(bool AValue)
{
    // The base stores the new state first, since the children are evaluated against it in the
    // loop.
    TBrimGroupBase::DoSetIsShowInParent(AValue);
    for (TBrimComponent *c : FItems)
        c->SetIsShow(c->IsShow()); // re-evaluates against the group's state
}

void TBrimGroup::DoSetIsShow(bool AValue)
{
    TBrimGroupBase::DoSetIsShow(AValue);
}

void TBrimGroup::SetIsDrawNoShowStateAll(bool AValue)
{
    // Each switch repaints its component: only those that change are switched.
    if (IsDrawNoShowState() != AValue)
        SetIsDrawNoShowState(AValue);
    // Nested groups are entered even when their own state already matches, as a component further
    // down may still differ.
    for (TBrimComponent *c : FItems) {
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            g->SetIsDrawNoShowStateAll(AValue);
        else if (c->IsDrawNoShowState() != AValue)
            c->SetIsDrawNoShowState(AValue);
    }
}

void TBrimGroup::SetIsShowLinkAreaWhenHoverAll(bool AValue)
{
    SetIsShowLinkAreaWhenHover(AValue);
    for (TBrimComponent *c : FItems) {
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            g->SetIsShowLinkAreaWhenHoverAll(AValue);
        else
            c->SetIsShowLinkAreaWhenHover(AValue);
    }
}

void TBrimGroup::DoSetLinkAreaOpacity()
{
    TBrimGroupBase::DoSetLinkAreaOpacity();
    for (TBrimComponent *c : FItems)
        c->SetLinkAreaOpacity(LinkAreaOpacity());
}

void TBrimGroup::DrawSelection(TCanvas &Canvas)
{
    // Only a group whose children are being edited shows its own frame.
    TBrimGroup *parent = ParentGroup();
    // A group without a parent draws no frame. The parent must also be its own content panel, not
    // just be in editing state.
    if (parent && parent->GetContentPanel() == parent && parent->IsEditing())
        TBrimGroupBase::DrawSelection(Canvas);
}

void TBrimGroup::DoSetIsPreview(bool AValue)
{
    TBrimGroupBase::DoSetIsPreview(AValue);
    RefreshMasterInstanceShow();
}

void TBrimGroup::RefreshMasterInstanceShow()
{
    // Limited to groups whose XML element carries a masterID. The value passed is the one already
    // set: the call is there to apply it again after the preview state has changed.
    if (!ReadAttrStr(OwnXmlNode(), QStringLiteral("masterID")).isEmpty())
        DoSetIsShow(IsShow());
}

// Applies the group's unchanged state again, because DoSetIsShowInParent passes it to all children
// and so reaches the new one.
void TBrimGroup::doAfterNewComCreated()
{
    DoSetIsShowInParent(IsShowInParent());
}

bool TBrimGroup::IsCurrentEditGroup()
{
    return PageLayer() && PageLayer()->GetActiveGroup() == this;
}

void TBrimGroup::OffsetSelection(float AX, float AY, bool DoChange)
{
    if (PageLayer())
        PageLayer()->OffsetSelection(AX, AY, DoChange);
}

void TBrimGroup::RefreshSelectFrame()
{
    if (PageLayer())
        PageLayer()->RefreshSelectFrame();
}

void TBrimGroup::doSetIsEditing(bool AValue)
{
    TBrimGroupBase::doSetIsEditing(AValue);
    // The stop flag holds for one change: it is reset right after, so a caller sets it before each
    // change it wants to keep quiet.
    if (!FIsStopEditChangedNotify)
        NotificationGroupEditChanged();
    FIsStopEditChangedNotify = false;
    if (AValue) {
        FGroupClipchildrenRecordList.clear();
        // Ancestors are included because any of them could cut off what is edited. The old value
        // must be recorded before clipping is switched off, or there would be nothing to restore.
        for (TBrimGroup *g = this; g; g = g->ParentGroup()) {
            FGroupClipchildrenRecordList.push_back({g, g->ClipChildren()});
            g->SetClipChildren(false);
        }
    } else {
        // Nested edits unwind if they end innermost first. An inner group that starts while an
        // outer one is edited records the outer as not clipped and puts that back; the outer's own
        // record then restores its first value.
        for (const TBrimGroupClipChilrenRecord &r : FGroupClipchildrenRecordList)
            if (r.Group)
                r.Group->SetClipChildren(r.ClipChilrenValue);
        FGroupClipchildrenRecordList.clear();
    }
    // Called last, when clipping already matches the new state.
    if (OnEditingStateChange)
        OnEditingStateChange(this, AValue);
}

// Children stay where they are while the group is being edited, and without a page layer there is
// nothing to do the adjusting.
void TBrimGroup::DoAdjustChildrenLayout()
{
    if (IsEditing() || !FIsChildrenLayoutAutoSize || !PageLayer())
        return;
    for (TBrimComponent *c : FItems)
        PageLayer()->AdjustComBound(c, this);
}

void TBrimGroup::Resize()
{
    TBrimGroupBase::Resize();
    // Sizes set while the component is still being created do not move children.
    // FIsAllowChildChangeByResize lets code resize the group later on and leave the children
    // alone.
    if (!IsCreateRuning() && FIsAllowChildChangeByResize)
        DoAdjustChildrenLayout();
}

void TBrimGroup::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // The page's own handling of a press on the group's empty area runs
    // first: it clears the selection, and the group's own press then selects
    // the group (an empty panel is all empty area).
    GroupMouseDown(Button, Shift, X, Y, false);
    TBrimGroupBase::MouseDown(Button, Shift, X, Y);
}

void TBrimGroup::MouseMove(TShiftState Shift, float X, float Y)
{
    TBrimGroupBase::MouseMove(Shift, X, Y);
    FMousePoint = QPointF(X, Y);
}

void TBrimGroup::DblClick()
{
    TBrimGroupBase::DblClick();
    OnSelfDblClick(this);
}

// Asks the layer which group is its root instead of testing for the class TBrimRootGroup; without
// a layer the answer is false.
bool TBrimGroup::IsPageWorkerRootGroup()
{
    return PageLayer() && PageLayer()->GetRootGroup() == this;
}
