// Group editing (entering a group, freezing everything outside it, leaving
// it again), hit testing and look-ups over the component tree, grouping and
// ungrouping, and turning a selection into a master and back.
#include "editor/UBrimPageWorker.h"

#include "components/core/UBrimComIntf.h"
#include "components/core/UBrimComText.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "components/core/UBrimStaticComs.h"
#include "components/core/UComXmlHelper.h"
#include "dialogs/UAlert.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimAbstractDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikLogger.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <algorithm>
#include <functional>

namespace {

// Moves the active group up and down the component tree, finds components by point or content, and
// turns selections into groups or masters and back. EditGroup makes a group the FActiveGroup,
// freezes what lies outside it and enlarges it for editing; EndEditGroup reverses this from the
// bounds saved on entry. GroupItem and Master move components into a new container, and
// UnGroupItem and UnMaster lift them out again through LiftChildrenIntoParent. A group keeps its
// children twice, in its item list and as visual children, and both have to change together and
// keep the same order.
const QString LineBreak = QStringLiteral("\r\n");

bool IsInvisualInteractive(TBrimComponent *ACom)
{
    return dynamic_cast<TBrimInvisualInteractiveCom *>(ACom) != nullptr;
}

// Accepts null, so an owner panel can be passed in without a check.
bool IsScrollView(TBrimComponent *ACom)
{
    return ACom && ACom->TypeID() == QLatin1String("ScrollView");
}

// The component's own opacity as stored in its element.
float OwnOpacity(TBrimComponent *ACom)
{
    return ACom->Alpha() ? ACom->Alpha()->Value() : 1.0f;
}

void SortByZOrder(QList<TBrimComponent *> &AList)
{
    // The sort is stable, so components with equal z-orders keep the order they had in the list.
    std::stable_sort(AList.begin(), AList.end(),
                     [](TBrimComponent *a, TBrimComponent *b) { return a->ZOrder() < b->ZOrder(); });
}

// The first component above the highest of the list in its parent, or none.
TBrimComponent *AnchorAbove(TBrimGroup *AParent, const QList<TBrimComponent *> &AList)
{
    // With members at indexes 1 and 3 of five items, top becomes 3 and the anchor is item 4. With
    // a member at index 4 the next index is 5, past the end, so there is no anchor.
    int top = -1;
    for (TBrimComponent *c : AList)
        top = std::max(top, static_cast<int>(AParent->Items().indexOf(c)));
    const int index = top + 1;
    return index < AParent->Items().size() ? AParent->Items()[index] : nullptr;
}

// Takes the components out of the group's list and visual children.
void Detach(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs)
{
    for (TBrimComponent *c : AComs) {
        AGroup->GetComItems().removeOne(c);
        AGroup->RemoveControl(c);
    }
}

// Puts AGroup (already the group's last item) in front of the anchor, in
// the list and among the visual children; without an anchor it stays last.
void PlaceBefore(TBrimGroup *AParent, TBrimComponent *AGroup, TBrimComponent *AAnchor)
{
    if (!AAnchor)
        return;
    QList<TBrimComponent *> &items = AParent->GetComItems();
    // The group is taken out before the anchor's index is read, so that the index fits the
    // shortened list: [a, b, anchor, group] becomes [a, b, anchor], and inserting at 2 gives [a,
    // b, group, anchor]. The anchor itself must still be in the parent.
    items.removeOne(AGroup);
    items.insert(items.indexOf(AAnchor), AGroup);
    AParent->MoveControl(AGroup, AParent->IndexOfControl(AAnchor));
}

void AppendChild(TBrimGroup *AGroup, TBrimComponent *ACom)
{
    // Both insertions go to the end, so the caller's order becomes the stacking order. The
    // component must already be detached from its former parent.
    AGroup->GetComItems().append(ACom);
    AGroup->InsertControl(AGroup->ControlsCount(), ACom);
    ACom->SetParentGroup(AGroup);
}

} // namespace

// ---------------------------------------------------------------- group editing

bool TBrimPageWorker::ActiveGroupIsInEdit()
{
    return FActiveGroup && FActiveGroup != FRootGroup && FActiveGroup->IsEditing();
}

// The light state gives a flat 0.5 whatever the component's own opacity is; the visible state
// falls through to that own value.
float TBrimPageWorker::FrozenOpacity(TBrimComponent *ACom) const
{
    switch (FParams->FreezeState()) {
    case FsInvisible: return 0.0f;
    case FsLightVisible: return 0.5f;
    case FsVisible: break;
    }
    return OwnOpacity(ACom);
}

void TBrimPageWorker::FreezeOutside(TBrimGroup *AGroup)
{
    // Freezes the siblings at each level up to the root. If the root holds A and G1, G1 holds B
    // and G2, and G2 is entered after G1, then B and A are frozen while G1 and G2 are spared as
    // members of the chain.
    for (TBrimGroup *g = AGroup; g && g != FRootGroup; g = g->ParentGroup()) {
        TBrimGroup *parent = g->ParentGroup();
        if (!parent)
            break;
        for (TBrimComponent *c : parent->Items()) {
            // Skipping components that are already frozen keeps the list free of duplicates, which
            // matters because EndEditGroup takes out one entry per component.
            if (FGroupChainItems.contains(c) || FFreezeComItems.contains(c))
                continue;
            c->SetHitTest(false);
            c->SetOpacity(FrozenOpacity(c));
            FFreezeComItems.append(c);
        }
    }
    Repaint();
}

void TBrimPageWorker::ApplyFreezeState()
{
    // Changes the look of what is frozen now; the list itself and the hit testing stay as they
    // are.
    for (TBrimComponent *c : FFreezeComItems)
        c->SetOpacity(FrozenOpacity(c));
}

// AUnGroup is the outermost group of a nested entry and is null on the first call. The root group,
// the group already active and read-only groups are refused.
void TBrimPageWorker::EditGroup(TBrimGroup *AGroup, bool IsAddUndo, TBrimGroup *AUnGroup)
{
    if (!AGroup || AGroup == FRootGroup || AGroup == FActiveGroup || AGroup->EditMode() == emReadonly)
        return;
    bool canGoon = true;
    // The listener can veto here, before any state has changed, so a refusal needs no clean-up.
    if (OnBeforeEditGroup)
        OnBeforeEditGroup(this, AGroup, canGoon, IsAddUndo);
    if (!canGoon)
        return;

    TBrimGroup *previous = FActiveGroup;
    if (previous) {
        previous->SelNone(true);
        previous->SetIsStopEditChangedNotify(true);
        if (IsInvisualInteractive(previous))
            previous->SetIsStopEditChangedNotify(false);
        else
            previous->SetIsEditing(false);
        AGroup->SetGroupPopupMenu(previous->GroupPopupMenu());
    }
    FActiveGroup = AGroup;
    AGroup->SetIsEditing(true);
    if (IsScrollView(AGroup))
        FIsEditingScrollBox = true;
    BeginRepeaterEdit(AGroup);

    // A group directly under the root starts a new chain and a deeper one extends it: entering G1
    // and then G2 gives [G1, G2]. The chain has to be up to date before FreezeOutside, which
    // spares its members.
    if (AGroup->ParentGroup() == FRootGroup)
        FGroupChainItems.clear();
    FGroupChainItems.append(AGroup);
    FreezeOutside(AGroup);

    // Both the origin and the old bounds must be read before the group is resized below. The
    // origin shifts the children, and the bounds are what EndEditGroup restores from.
    const QPointF origin = FRootGroup->mapFromItem(AGroup, QPointF(0, 0));
    AGroup->SetOldBoundBeforeEdit(AGroup->BoundsRect());
    if (AGroup->IsAllowEmpty() && AGroup->Items().isEmpty())
        AGroup->SetEmptyPos(AGroup->Position());
    // While it is edited the group covers the area its children may use;
    // with absolute coordinates that is the whole root group.
    if (TBrimGroup *parent = AGroup->ParentGroup()) {
        const QRectF r = parent->mapRectFromScene(AGroup->GetEditingRect());
        AGroup->SetPosition(r.topLeft());
        AGroup->SetSize(static_cast<float>(r.width()), static_cast<float>(r.height()));
    }
    const bool relative = AGroup->ChildrenCoordinateMode() == cmRelative;
    if (relative)
        AGroup->SetPosOffset(FContent->mapFromItem(AGroup, QPointF(0, 0)));
    // Children with absolute coordinates are shifted by the group's former origin so that they
    // stay put on the page: a child at (10, 5) in a group at (100, 50) under the root goes to
    // (110, 55). Locked children do not become clickable.
    for (TBrimComponent *c : AGroup->Items()) {
        if (!c->Locked())
            c->SetHitTest(true);
        if (!relative)
            c->SetPosition(c->Position() + origin);
    }
    // Measured after the shift, so that EndEditGroup can compare it with the final rectangle and
    // tell how far the content's top left corner has moved.
    AGroup->SetItemsOldAvailablePosBeforeEdit(AGroup->GetAvailableComsRect(AGroup->Items()).topLeft());
    if (IsScrollView(AGroup->OwnerPanel()))
        RefreshScrollViewController(0, 0);
    else
        HideScrollViewController();
    RefreshEditGroupMaskLayer(false);
    AGroup->DispatchEvent(new TBrimGroupEditChangedMessage(true, previous));

    if (TBrimGroup *child = AGroup->GetChildGroupIfIgnoreSelfEdit())
        EditGroup(child, IsAddUndo, AUnGroup ? AUnGroup : AGroup);
    else if (IsAddUndo)
        AddEditGroupUndo(AUnGroup ? AUnGroup : AGroup, egtEditGroup, AGroup);
    if (OnGroupChainChange)
        OnGroupChainChange(this, FGroupChainItems);
}

// Leaves AGroup and makes its parent the active group, with AGroup selected in it. AUnGroup is the
// group where a chained exit began and is null on the first call.
void TBrimPageWorker::EndEditGroup(TBrimGroup *AGroup, bool IsAddUndo, TBrimGroup *AUnGroup)
{
    // With no edit to end, the mask layer and the scroll controller are still hidden, so neither
    // stays on screen.
    if (!AGroup || AGroup == FRootGroup || !AGroup->IsEditing() || FActiveGroup == FRootGroup) {
        HideEditGroupMaskLayer();
        HideScrollViewController();
        return;
    }
    AGroup->SelNone(false);

    // An auto-sized group is fitted around its children again, but never smaller than its minimum
    // size.
    if (AGroup->IsChildrenLayoutAutoSize()) {
        const QRectF r = AGroup->GetAvailableComsRect(AGroup->Items());
        const QSizeF minSize = AGroup->GetMinSize();
        const double w = std::max(r.width(), minSize.width());
        const double h = std::max(r.height(), minSize.height());
        AGroup->ConfirmSizeModeAndMinSize();
        const QPointF oldPos = AGroup->ItemsOldAvailablePosBeforeEdit();
        const QRectF oldBound = AGroup->OldBoundBeforeEdit();
        // The group moves as far as the top left corner of its content did. With an old corner of
        // (110, 55), old bounds at (100, 50) and a new corner of (130, 55), the group lands at
        // (120, 50).
        AGroup->SetPosition(QPointF(r.left() - oldPos.x() + oldBound.left(), r.top() - oldPos.y() + oldBound.top()));
        AGroup->SetSize(static_cast<float>(w), static_cast<float>(h));
        for (TBrimComponent *c : AGroup->Items()) {
            c->SetHitTest(false);
            // Subtracting the corner of the content makes the positions relative to the group
            // again, so the leftmost child gets x = 0 and the topmost y = 0.
            c->SetPosition(c->Position() - r.topLeft());
            c->SetIsSelected(false);
            // Recorded last, once the group and this child have their new geometry.
            RecordComLayoutRatios(c, 0, 0, AGroup);
        }
    } else {
        // A group of fixed size gets back the bounds it had on entry, wherever its children went.
        // For a group at (100, 50) under the root, a child left at (110, 55) returns to (10, 5).
        const QRectF oldBound = AGroup->OldBoundBeforeEdit();
        const bool relative = AGroup->ChildrenCoordinateMode() == cmRelative;
        for (TBrimComponent *c : AGroup->Items()) {
            c->SetHitTest(false);
            if (!relative)
                c->SetPosition(c->Position() - oldBound.topLeft());
            c->SetIsSelected(false);
        }
        AGroup->SetPosition(oldBound.topLeft());
        AGroup->SetSize(static_cast<float>(oldBound.width()), static_cast<float>(oldBound.height()));
    }

    TBrimGroup *parent = AGroup->ParentGroup() ? AGroup->ParentGroup() : FRootGroup;
    // Thaws just the level that AGroup shares with its siblings. Levels further up stay frozen
    // until the groups on them are left in turn. Hit testing comes back according to the lock, and
    // opacity from the component's own value.
    for (TBrimComponent *c : parent->Items()) {
        if (c == AGroup)
            continue;
        c->SetHitTest(!c->Locked());
        c->SetOpacity(OwnOpacity(c));
        FFreezeComItems.removeOne(c);
    }
    Repaint();

    FGroupChainItems.removeOne(AGroup);
    AGroup->SetIsEditing(false);
    AGroup->SetGroupPopupMenu(nullptr);
    FActiveGroup = parent;
    parent->SelOneItem(AGroup);
    // EditGroup leaves the editing flag of such a parent set when it enters a child, so there is
    // nothing to switch back on.
    if (!IsInvisualInteractive(parent))
        parent->SetIsEditing(true);
    // The mask and the scroll controller are needed only while the new active group is itself a
    // nested group under edit.
    if (IsInvisualInteractive(parent) || parent == FRootGroup) {
        HideEditGroupMaskLayer();
        HideScrollViewController();
    } else {
        RefreshScrollViewController(0, 0);
        RefreshEditGroupMaskLayer(false);
    }

    // Sent after FActiveGroup has changed, so that handlers already find the parent as the active
    // group.
    AGroup->DispatchEvent(new TBrimGroupEditChangedMessage(false, FActiveGroup));
    if (OnGroupChainChange)
        OnGroupChainChange(this, FGroupChainItems);

    // A group that is entered together with its parent is also left together with it. The outer
    // call gets this group as AUnGroup and takes over the undo step and the closing notifications,
    // which is why this call returns before them.
    if (AGroup->IsIgnoreParentGroupEdit()) {
        EndEditGroup(FActiveGroup, IsAddUndo, AUnGroup ? AUnGroup : AGroup);
        return;
    }
    if (IsAddUndo)
        AddEditGroupUndo(AGroup, egtEndEditGroup, AUnGroup ? AUnGroup : AGroup);
    if (IsScrollView(AGroup))
        FIsEditingScrollBox = false;
    EndRepeaterEdit(AGroup);

    if (OnContentChanged)
        OnContentChanged(this, CcContentPropChanged);
    bool canGoon = true;
    // The edit is already over at this point, so the listener's answer in canGoon is not read.
    if (OnAfterEndEditGroup)
        OnAfterEndEditGroup(this, AGroup, canGoon, IsAddUndo);
}

void TBrimPageWorker::EndEditGroup(TBrimGroup *AGroup, bool AIsAddUndo)
{
    EndEditGroup(AGroup, AIsAddUndo, nullptr);
}

void TBrimPageWorker::EndEditAllGroup()
{
    // Each pass leaves at least one level and records its own undo step. Should a pass leave the
    // active group unchanged, the loop stops instead of running forever.
    while (ActiveGroupIsInEdit()) {
        TBrimGroup *g = FActiveGroup;
        EndEditGroup(g, true, nullptr);
        if (FActiveGroup == g)
            break;
    }
    FIsEditingRepeater = false;
}

// ---------------------------------------------------------------- masters while editing

QString TBrimPageWorker::UpdateMasterPromptText(const QStringList &AOtherPagePaths)
{
    // An empty text tells DoBeforeEditMaster that there is nothing to ask.
    if (AOtherPagePaths.isEmpty())
        return QString();
    QString text = MessageStrs[msgProjectUpdateMasterMessages];
    for (int i = 0; i < AOtherPagePaths.size(); ++i) {
        // At most three paths are listed. With five pages the text shows the first three, each on
        // its own line, and then a line with three dots.
        if (i == 3) {
            text += LineBreak + QStringLiteral("...");
            break;
        }
        text += LineBreak + AOtherPagePaths[i];
    }
    return text;
}

// CanGoon is changed only when the user declines. A group that is no master instance, a prompt
// that is switched off, a master that cannot be found and one used on no other page all let the
// edit proceed without a question.
void TBrimPageWorker::DoBeforeEditMaster(QObject *, TBrimGroup *AGroup, bool &CanGoon, bool)
{
    auto *instance = dynamic_cast<IBrimMasterInstance *>(AGroup);
    if (!instance || !GetAppOption()->IsPromptUpdateMaster || !FCurrentPage)
        return;
    TBrimAbstractDocument *doc = FCurrentPage->Document();
    TBrimMasterPage *master = doc ? doc->FindMasterByID(instance->GetMasterID()) : nullptr;
    if (!master)
        return;
    // In the order of the page tree, so that the list reads the same each time.
    QStringList paths;
    for (TBrimPage *page : doc->GetAllPages())
        if (page != FCurrentPage && master->PageReferences().contains(page->ID()))
            paths << page->GetTreePath(QStringLiteral("/"));
    const QString text = UpdateMasterPromptText(paths);
    if (text.isEmpty())
        return;
    bool askAgain = true;
    bool goOn;
    if (OnPromptUpdateMaster) {
        goOn = OnPromptUpdateMaster(text, askAgain);
    } else {
        const int result = TAlert::PromptAgain({TDialogButtonType::BtOk, TDialogButtonType::BtCancel}, text, askAgain,
                                               QString(), QString(), MessageStrs[msgProjectUpdateMasterPrompt]);
        goOn = result == 1;
    }
    if (!goOn) {
        CanGoon = false;
        return;
    }
    // Reached only after consent, so declining leaves the option as it was, whatever was chosen
    // about being asked again.
    GetAppOption()->IsPromptUpdateMaster = askAgain;
}

// Writes the edited instance back into its master. It must not run while the page is being cleared
// or the worker destroyed, since the group is then closed without the user having finished an
// edit.
void TBrimPageWorker::DoAfterEndEditMaster(QObject *, TBrimGroup *AGroup, bool &, bool)
{
    auto *instance = dynamic_cast<IBrimMasterInstance *>(AGroup);
    if (!instance || FWorkerStatus == WsClearingPage || FWorkerStatus == WsDestroy || !FCurrentPage)
        return;
    FActiveGroup->SelNone(true);
    TBrimAbstractDocument *doc = FCurrentPage->Document();
    TBrimMasterPage *master = doc ? doc->FindMasterByID(instance->GetMasterID()) : nullptr;
    if (!master)
        return;
    // The whole content of the master is replaced by the instance's XML, so the instance edited
    // last decides what the master holds.
    master->MasterDocument()->LoadFromXml(GetComXmlText(AGroup));
    master->SetThumb(CaptureGroupAndSelectIt(AGroup));
    master->SetIsModified(true);
    for (TBrimPage *page : doc->GetAllPages())
        if (master->PageReferences().contains(page->ID()) && page->IsLockedEditor())
            page->SetIsModified(true);
    if (FWorkerStatus != WsNormal)
        return;
    // Every instance on the page shows the master as it is now.
    const QString id = AGroup->ID();
    // Saving comes first so that the reload starts from the edited state. Afterwards the instance
    // is looked up by its ID instead of through AGroup, because a pointer from before the reload
    // cannot be relied on.
    SavePageComsData(false);
    Reload();
    if (TBrimComponent *again = FRootGroup->GetComByID(id, true))
        if (TBrimGroup *parent = again->ParentGroup())
            parent->SelOneItem(again);
}

// ---------------------------------------------------------------- hit testing and look-ups

TBrimComponent *TBrimPageWorker::GetTopMostCom(float RelativelyContentX, float RelativelyContentY,
                                               bool IsIgnoreHitTest, bool IsIgnoreVisible, bool IsIgnoreIShow)
{
    // Goes from the last item, which is drawn on top, to the first. The first group under the
    // point settles the search: if nothing inside it matches, the group itself is the answer and
    // items below it are not tried. Null is returned only when there is no root group; a miss
    // gives the root group.
    std::function<TBrimComponent *(TBrimGroup *, const QPointF &)> walk = [&](TBrimGroup *AGroup,
                                                                               const QPointF &APoint) {
        const QList<TBrimComponent *> &items = AGroup->Items();
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
            TBrimComponent *c = items[i];
            if (dynamic_cast<TBrimBorder *>(c))
                continue;
            // A flag set to true leaves out the components that fail its test: IsIgnoreHitTest
            // skips those with hit testing off, and the other two work likewise.
            if ((IsIgnoreHitTest && !c->HitTest()) || (IsIgnoreVisible && !c->Visible())
                || (IsIgnoreIShow && !c->IsShowInParent()))
                continue;
            if (!c->BoundsRect().contains(APoint))
                continue;
            // The point is carried into the group's coordinates: (120, 60) in a group at (100, 50)
            // becomes (20, 10).
            if (auto *group = dynamic_cast<TBrimGroup *>(c))
                return walk(group, APoint - group->Position());
            return c;
        }
        return static_cast<TBrimComponent *>(AGroup);
    };
    return FRootGroup ? walk(FRootGroup, QPointF(RelativelyContentX, RelativelyContentY)) : nullptr;
}

// Unlike GetTopMostCom it enters a group whatever the group's own hit test says, and goes on to
// the items below when the find is rejected. A clickable child in an unclickable group can
// therefore be found.
TBrimComponent *TBrimPageWorker::GetTopMostCom2(float RelativelyContentX, float RelativelyContentY,
                                                bool IsIgnoreHitTest)
{
    std::function<TBrimComponent *(TBrimGroup *, const QPointF &)> walk = [&](TBrimGroup *AGroup,
                                                                               const QPointF &APoint) {
        const QList<TBrimComponent *> &items = AGroup->Items();
        for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
            TBrimComponent *c = items[i];
            if (!c->BoundsRect().contains(APoint))
                continue;
            if (auto *group = dynamic_cast<TBrimGroup *>(c)) {
                // Never null, because the walk falls back to the group it was given. That group
                // then has to pass the hit test like any other find.
                TBrimComponent *found = walk(group, APoint - group->Position());
                if (IsIgnoreHitTest && !found->HitTest())
                    continue;
                return found;
            }
            if (IsIgnoreHitTest && !c->HitTest())
                continue;
            return c;
        }
        return static_cast<TBrimComponent *>(AGroup);
    };
    return FRootGroup ? walk(FRootGroup, QPointF(RelativelyContentX, RelativelyContentY)) : nullptr;
}

bool TBrimPageWorker::IsTopComOnPos(const QPointF &AMousePos)
{
    if (!FActiveGroup || FActiveGroup->SelItems().size() != 1)
        return false;
    TBrimComponent *top = FActiveGroup->GetTopZOrderCom(AMousePos, true);
    // True only if the single selected component is also the topmost one at the position, not
    // merely somewhere under it.
    return top && top == FActiveGroup->SelItems().first();
}

QString TBrimPageWorker::GetComsText(bool IsWhole, bool IsIncludeHideCom, const QRectF &AbsoluteRect)
{
    QStringList texts;
    std::function<void(TBrimGroup *)> walk = [&](TBrimGroup *AGroup) {
        for (TBrimComponent *c : AGroup->Items()) {
            // AbsoluteRect counts only when IsWhole is false. Visibility is asked of the text
            // itself, not of the groups around it, so a shown text in a hidden group is collected
            // too.
            if (auto *text = dynamic_cast<TBrimTextComponent *>(c))
                if ((text->IsShow() || IsIncludeHideCom)
                    && (IsWhole || text->GetAbsoluteRect().intersects(AbsoluteRect)) && !text->Text().isEmpty())
                    texts << text->Text();
            if (auto *group = dynamic_cast<TBrimGroup *>(c))
                walk(group);
        }
    };
    if (FRootGroup)
        walk(FRootGroup);
    return texts.join(LineBreak);
}

void TBrimPageWorker::DblClick()
{
    TSizeMoveControl::DblClick();
    if (FIsPreview || !FActiveGroup || !scene() || scene()->views().isEmpty())
        return;
    // The double click brings no coordinates, so the cursor's global position is mapped through
    // the viewport of the scene's first view into the scene.
    QGraphicsView *view = scene()->views().first();
    const QPointF scenePos = view->mapToScene(view->viewport()->mapFromGlobal(QCursor::pos()));
    // Only a double click on the shell beside the page reaches the group.
    if (!FContent->BoundsRect().contains(AbsoluteToLocal(scenePos)))
        static_cast<TControl *>(FActiveGroup)->DblClick();
}

pugi::xml_node TBrimPageWorker::FindMasterControlNode(const QString &AMasterID)
{
    TBrimAbstractDocument *doc = FCurrentPage ? FCurrentPage->Document() : nullptr;
    TBrimMasterPage *master = doc ? doc->FindMasterByID(AMasterID) : nullptr;
    // Without a page, a document or a matching master the caller gets an empty node, which tests
    // as false.
    return master ? master->MasterDocument()->MasterCtrlData() : pugi::xml_node();
}

// ---------------------------------------------------------------- grouping

QRectF TBrimPageWorker::SelectionBoundsIn(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs)
{
    return AGroup->GetAvailableComsRect(AComs);
}

// Groups the selection of the active group. The removal and creation messages are switched off
// meanwhile, so that one group message stands for the whole change. Both have to be switched on
// again on every way out, exceptions included.
TBrimGroup *TBrimPageWorker::Group(bool IsAddUndo, const QString &ANewGroupID)
{
    TBrimGroup *A = FActiveGroup;
    if (!A)
        return nullptr;
    A->DisabledExecuteBy<TBrimComRemovedMessage>();
    A->DisabledExecuteBy<TBrimCreateNewComMessage>();
    // A second copy is needed because GroupItem empties the list it is given, while the message
    // still has to name the members.
    const QList<TBrimComponent *> copied = A->SelItems();
    QList<TBrimComponent *> list = A->SelItems();
    TBrimGroup *group = nullptr;
    try {
        group = GroupItem(list, IsAddUndo, ANewGroupID);
    } catch (...) {
        A->EnabledExecuteBy<TBrimComRemovedMessage>();
        A->EnabledExecuteBy<TBrimCreateNewComMessage>();
        throw;
    }
    if (group)
        A->DispatchEvent(new TBrimGroupMessage(group, &copied));
    A->EnabledExecuteBy<TBrimComRemovedMessage>();
    A->EnabledExecuteBy<TBrimCreateNewComMessage>();
    return group;
}

// AComs is used up: it is sorted by z-order and is empty after a successful call. The members are
// expected to share one parent, as only the first one's is looked at.
TBrimGroup *TBrimPageWorker::GroupItem(QList<TBrimComponent *> &AComs, bool IsAddUndo, const QString &ANewGroupID)
{
    if (AComs.isEmpty() || !AComs.first()->ParentGroup())
        return nullptr;
    TBrimGroup *P = AComs.first()->ParentGroup();
    SortByZOrder(AComs);
    std::unique_ptr<TGroupCmd> cmd;
    if (IsAddUndo) {
        cmd = std::make_unique<TGroupCmd>();
        cmd->SetGroupType(GtGroup);
        for (TBrimComponent *c : AComs)
            cmd->AddComponent(c);
    }
    // Chosen before the new group is created, because the group joins the parent as its last item
    // and could otherwise be taken for its own anchor.
    TBrimComponent *anchor = AnchorAbove(P, AComs);
    const bool isActive = P == FActiveGroup;
    const bool relative = P->ChildrenCoordinateMode() == cmRelative;
    QRectF bounds = isActive ? SelectionBoundsIn(P, AComs) : P->GetAvailableComsRect(AComs);
    // Where each member sits on the page, for groups with relative coordinates.
    QList<QPointF> absolute;
    // Read while the members still belong to P; after the move the same call would answer relative
    // to the new group.
    for (TBrimComponent *c : AComs)
        absolute << c->LocalToAbsolute(QPointF(0, 0));

    auto *group = dynamic_cast<TBrimGroup *>(
        BrimFactory->CreateComponent(QStringLiteral("__group__"), P, P->PageLayer(), -1));
    if (!group)
        return nullptr;
    group->OnComCreated = P->OnComCreated;
    group->OnBeforeDeleteSelComs = P->OnBeforeDeleteSelComs;

    const QList<TBrimComponent *> moved = AComs;
    Detach(P, moved);
    P->NotificationComsRemove(moved);
    AComs.clear();

    // Runs after Detach, so the anchor's index no longer counts the members that have left.
    PlaceBefore(P, group, anchor);
    if (!ANewGroupID.isEmpty())
        group->_ResetID_(ANewGroupID);
    if (P->OnComCreated)
        P->OnComCreated(P, group, false);
    // The previous setting is kept and put back instead of a plain false, so a caller that had
    // already stopped the notifications finds them still stopped.
    const bool stop = P->IsStopZOrdeChangedNotify();
    P->SetIsStopZOrdeChangedNotify(true);
    P->ResetComsZOrder();
    P->NotificationComsAdd({group});
    P->SetIsStopZOrdeChangedNotify(stop);

    group->GetComItems().clear();
    group->SetMinSize(QSizeF(1, 1));
    group->SetPosition(bounds.topLeft());
    group->SetSize(static_cast<float>(bounds.width()), static_cast<float>(bounds.height()));

    bool allComments = true;
    for (int i = 0; i < moved.size(); ++i) {
        TBrimComponent *c = moved[i];
        // The z-orders start again from 0 in sorted order, so the members stack inside the group
        // as they did outside it.
        c->SetZOrder(i);
        c->SetIsSelected(false);
        AppendChild(group, c);
        // Members at (30, 40) and (80, 60) have bounds starting at (30, 40) and go to (0, 0) and
        // (50, 20). With relative coordinates in the active group, the saved page position is
        // converted instead.
        if (relative && isActive)
            c->SetPosition(group->AbsoluteToLocal(absolute[i]));
        else
            c->SetPosition(c->Position() - bounds.topLeft());
        c->SetHitTest(false);
        allComments = allComments && c->IsCommentCom();
    }
    // One member that is not a comment is enough to make the group an ordinary one.
    group->SetIsCommentCom(allComments);
    group->ConfirmSizeModeAndMinSize();
    for (TBrimComponent *c : moved)
        RecordComLayoutRatios(c, 0, 0, group);
    if (isActive)
        P->SelOneItem(group);
    // Handed over only now, when the command knows its group. If the factory fails earlier, the
    // command is simply dropped and no undo step appears.
    if (cmd) {
        cmd->SetGroupCom(group);
        FUndoRecorder.AddCommand(std::move(cmd));
    }
    if (OnContentChanged)
        OnContentChanged(this, CcContentPropChanged);
    return group;
}

// Works only when exactly one component is selected and it is a group; otherwise AResult is not
// touched either.
void TBrimPageWorker::UnGroup(bool IsAddUndo, bool IsSelComsAfterUnGroup, QList<TBrimComponent *> *AResult)
{
    TBrimGroup *A = FActiveGroup;
    if (!A || A->SelItems().size() != 1)
        return;
    auto *group = dynamic_cast<TBrimGroup *>(A->SelItems().first());
    if (!group)
        return;
    // Both IDs are copied now because UnGroupItem deletes the group, and the message sent
    // afterwards needs them.
    const QString groupRepeatID = group->RepeatID();
    const QString activeRepeatID = A->RepeatID();
    A->DisabledExecuteBy<TBrimCreateNewComMessage>();
    A->DisabledExecuteBy<TBrimComRemovedMessage>();
    try {
        // A repeater's cells become plain groups before it is dissolved.
        if (auto *repeater = dynamic_cast<IRepeater *>(group))
            repeater->ReleaseRepeat();
        UnGroupItem(group, IsAddUndo, AResult, IsSelComsAfterUnGroup);
    } catch (...) {
        A->EnabledExecuteBy<TBrimCreateNewComMessage>();
        A->EnabledExecuteBy<TBrimComRemovedMessage>();
        throw;
    }
    // A handler may have changed the active group during the work, in which case the message is
    // not sent.
    if (FActiveGroup == A)
        A->DispatchEvent(new TBrimUnGroupMessage(activeRepeatID, groupRepeatID));
    A->EnabledExecuteBy<TBrimCreateNewComMessage>();
    A->EnabledExecuteBy<TBrimComRemovedMessage>();
}

// Moves AGroup's children, last first, into AParent at AGroup's index so
// they end up in their former order where AGroup was; returns them in that
// order. Dissolving a plain group also hands on its comment flag and makes
// the children visible and movable; a master leaves those as they are.
QList<TBrimComponent *> TBrimPageWorker::LiftChildrenIntoParent(TBrimGroup *AGroup, TBrimGroup *AParent,
                                                               bool AIsPlainGroup, QList<TBrimComponent *> *AResult)
{
    // The index stays fixed while children are taken from the end. With [a, G, b] and children x
    // and y in G, y goes in at 1, then x at 1, giving [a, x, y, G, b]. G stays in the list for the
    // caller to remove.
    const int index = static_cast<int>(AParent->Items().indexOf(AGroup));
    TControl *before = AGroup;
    QList<TBrimComponent *> moved;
    QList<TBrimComponent *> &children = AGroup->GetComItems();
    while (!children.isEmpty()) {
        TBrimComponent *c = children.takeLast();
        // Each child goes in front of the one lifted before it, so the visual children end up in
        // the same order as the item list.
        AParent->InsertControl(AParent->IndexOfControl(before), c);
        before = c;
        AParent->GetComItems().insert(index, c);
        c->SetParentGroup(AParent);
        if (AIsPlainGroup)
            c->SetIsCommentCom(AGroup->IsCommentCom());
        // A child at (10, 5) in a group at (100, 50) goes to (110, 55), so it does not move on the
        // page. The group must keep its position until the loop is done.
        c->SetPosition(c->Position() + AGroup->Position());
        c->SetHitTest(!c->Locked());
        if (AIsPlainGroup) {
            c->SetVisible(true);
            c->SetCanMove(true);
        }
        // The caller's list is filled last child first, the reverse of the list returned.
        if (AResult)
            AResult->append(c);
        moved.prepend(c);
    }
    return moved;
}

// Deletes AGroup, so no caller may use its pointer afterwards.
void TBrimPageWorker::UnGroupItem(TBrimGroup *AGroup, bool IsAddUndo, QList<TBrimComponent *> *AResult,
                                  bool IsSelComsAfterUnGroup)
{
    if (!AGroup || !AGroup->ParentGroup())
        return;
    TBrimGroup *P = AGroup->ParentGroup();
    std::unique_ptr<TGroupCmd> cmd;
    if (IsAddUndo) {
        cmd = std::make_unique<TGroupCmd>();
        cmd->SetGroupType(GtUnGroup);
        // The command takes in the group while it still exists and still holds its children.
        cmd->SetGroupCom(AGroup);
    }
    P->SelNone(false);

    const QList<TBrimComponent *> moved = LiftChildrenIntoParent(AGroup, P, true, AResult);
    const QList<TBrimComponent *> marked = IsSelComsAfterUnGroup ? moved : QList<TBrimComponent *>();
    if (cmd)
        for (TBrimComponent *c : moved)
            cmd->AddComponent(c);

    P->NotificationComsAdd(moved);
    P->NotificationComsRemove({AGroup});
    // The group leaves the item list and the visual children before it is deleted, so that the
    // parent keeps no pointer to a dead object.
    P->GetComItems().removeOne(AGroup);
    const QList<TBrimComponent *> gone{AGroup};
    P->BeforeDelComs(&gone);
    P->RemoveControl(AGroup);
    delete AGroup;

    P->ResetComsZOrder();
    P->NotificationComsZOrderChanged();
    // The children are selected only if the parent is the active group, and the change is
    // announced once after the loop.
    if (P == FActiveGroup && !marked.isEmpty()) {
        for (TBrimComponent *c : marked)
            P->AddComToSelItems(c);
        P->NotificationComsSelecteChanged();
        UpdateSelection(true);
    }
    if (cmd)
        FUndoRecorder.AddCommand(std::move(cmd));
    if (OnContentChanged)
        OnContentChanged(this, CcContentPropChanged);
}

// ---------------------------------------------------------------- masters

void TBrimPageWorker::CacheAllMasterChildItems(const QList<TBrimComponent *> &AComs)
{
    FAllMasterChildItems.append(AComs);
}

// Works like GroupItem but with a master instance as the container, and then ties that instance to
// a master in the document. Passing the ID of a dissolved instance in ANewGroupID brings back its
// former master.
TBrimGroup *TBrimPageWorker::Master(bool IsAddUndo, const QString &ANewGroupID)
{
    TBrimGroup *A = FActiveGroup;
    if (!A || A->SelItems().isEmpty())
        return nullptr;
    QList<TBrimComponent *> selected = A->SelItems();
    SortByZOrder(selected);
    std::unique_ptr<TGroupCmd> cmd;
    if (IsAddUndo) {
        cmd = std::make_unique<TGroupCmd>();
        cmd->SetGroupType(GtMaster);
        for (TBrimComponent *c : selected)
            cmd->AddComponent(c);
    }
    const QRectF bounds = SelectionBoundsIn(A, selected);
    const bool stop = A->IsStopZOrdeChangedNotify();
    A->SetIsStopZOrdeChangedNotify(true);
    TBrimComponent *anchor = AnchorAbove(A, selected);

    TBrimComponent *created = BrimFactory->CreateComponent(QStringLiteral("Master"), A, A->PageLayer(), -1);
    auto *master = dynamic_cast<TBrimGroup *>(created);
    auto *instance = dynamic_cast<IBrimMasterInstance *>(created);
    if (!master || !instance) {
        // No master instances in this build: nothing changes.
        if (created) {
            // The factory has already put the component into the active group, so it has to leave
            // both lists before it is deleted. The selected components have not been touched yet
            // at this stage.
            A->GetComItems().removeOne(created);
            A->RemoveControl(created);
            delete created;
        }
        A->SetIsStopZOrdeChangedNotify(stop);
        return nullptr;
    }

    // From here on the selection is changed; the checks that can give up come before this step.
    Detach(A, selected);
    A->BeforeDelComs(nullptr);
    A->SelNone(false);
    PlaceBefore(A, master, anchor);
    if (!ANewGroupID.isEmpty())
        master->_ResetID_(ANewGroupID);
    if (A->OnComCreated)
        A->OnComCreated(A, master, false);
    A->ResetComsZOrder();

    master->GetComItems().clear();
    master->SetMinSize(QSizeF(1, 1));
    master->SetPosition(bounds.topLeft());
    master->SetSize(static_cast<float>(bounds.width()), static_cast<float>(bounds.height()));
    for (int i = 0; i < selected.size(); ++i) {
        TBrimComponent *c = selected[i];
        c->SetZOrder(i);
        c->SetIsSelected(false);
        c->SetPosition(c->Position() - bounds.topLeft());
        c->SetHitTest(false);
        AppendChild(master, c);
    }
    master->ConfirmSizeModeAndMinSize();
    for (TBrimComponent *c : selected)
        RecordComLayoutRatios(c, 0, 0, master);
    A->NotificationComsRemove(selected);
    A->NotificationComsAdd({master});
    A->SetIsStopZOrdeChangedNotify(stop);
    A->SelOneItem(master);
    if (cmd) {
        cmd->SetGroupCom(master);
        FUndoRecorder.AddCommand(std::move(cmd));
    }
    if (OnContentChanged)
        OnContentChanged(this, CcContentPropChanged);

    // Without a document the instance stays on the page but is given no master ID.
    TBrimAbstractDocument *doc = FCurrentPage ? FCurrentPage->Document() : nullptr;
    if (!doc)
        return master;
    // Undo and redo bring an instance back onto the master it showed, which
    // stays in the project, instead of adding a copy.
    TBrimMasterPage *node = nullptr;
    // UnMaster stores the instance's ID with the ID of its master. If instance m1 showed master X,
    // calling this with m1 finds X again. If X has since left the document, the search gives null
    // and a new master is added below.
    if (!ANewGroupID.isEmpty())
        if (const auto it = FDissolvedMasterIDs.constFind(ANewGroupID); it != FDissolvedMasterIDs.constEnd())
            node = doc->FindMasterByID(it.value());
    if (!node)
        node = doc->AddMaster(QString());
    // Notifications are held until the thumbnail, the ID and the content are all set, and are
    // restarted on the failure path too.
    doc->SuspendNotification();
    try {
        node->SetThumb(CaptureGroupAndSelectIt(master));
        instance->SetMasterID(node->ID());
        // Taken after the master ID is set, so the XML comes from an instance that already carries
        // it.
        node->MasterDocument()->LoadFromXml(GetComXmlText(master));
    } catch (...) {
        doc->RestartNotification();
        throw;
    }
    doc->RestartNotification();
    node->SetIsModified(true);
    return master;
}

// Replaces the one selected master instance by its children and deletes it. The master in the
// document stays as it is.
void TBrimPageWorker::UnMaster(bool IsAddUndo, bool IsSelComsAfterUnMaster, QList<TBrimComponent *> *AResult)
{
    TBrimGroup *A = FActiveGroup;
    if (!A || A->SelItems().size() != 1)
        return;
    TBrimComponent *selected = A->SelItems().first();
    auto *master = dynamic_cast<TBrimGroup *>(selected);
    auto *instance = dynamic_cast<IBrimMasterInstance *>(selected);
    if (!master || !instance)
        return;
    // Stored before the instance is deleted, since both IDs are read from it. Master looks them up
    // when the instance is to come back.
    FDissolvedMasterIDs.insert(master->ID(), instance->GetMasterID());
    std::unique_ptr<TGroupCmd> cmd;
    if (IsAddUndo) {
        cmd = std::make_unique<TGroupCmd>();
        cmd->SetGroupType(GtUnMaster);
        cmd->SetGroupCom(master);
    }
    const bool stop = A->IsStopZOrdeChangedNotify();
    A->SetIsStopZOrdeChangedNotify(true);
    A->SelNone(false);

    const QList<TBrimComponent *> moved = LiftChildrenIntoParent(master, A, false, AResult);
    const QList<TBrimComponent *> marked = IsSelComsAfterUnMaster ? moved : QList<TBrimComponent *>();
    if (cmd)
        for (TBrimComponent *c : moved)
            cmd->AddComponent(c);

    // As in UnGroupItem, the instance is out of both lists before the delete, and the removal is
    // announced while it still exists.
    A->GetComItems().removeOne(master);
    const QList<TBrimComponent *> gone{master};
    A->BeforeDelComs(&gone);
    A->NotificationComsRemove(gone);
    A->NotificationComsAdd(moved);
    A->RemoveControl(master);
    delete master;

    // The former setting is put back first, so the renumbering of z-orders runs under it, whereas
    // Master renumbers while notifications are stopped.
    A->SetIsStopZOrdeChangedNotify(stop);
    A->ResetComsZOrder();
    if (!marked.isEmpty()) {
        for (TBrimComponent *c : marked)
            A->AddComToSelItems(c);
        A->NotificationComsSelecteChanged();
        UpdateSelection(true);
    }
    if (cmd)
        FUndoRecorder.AddCommand(std::move(cmd));
    if (OnContentChanged)
        OnContentChanged(this, CcContentPropChanged);
}
