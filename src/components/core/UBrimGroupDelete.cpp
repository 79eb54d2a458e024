// TBrimGroup: deleting children. A user group never keeps a single child:
// deleting down to one dissolves it into its parent, deleting all deletes it.
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QGraphicsScene>
#include <QScopeGuard>

#include <utility>

namespace brimgroupfree {
// The group freeing all its children at the moment: it took each off its
// item list already, so a child being freed need not look for itself there.
thread_local const TBrimComponent *GFreeingAll = nullptr;
} // namespace brimgroupfree

bool TBrimGroup::CanDeleteChildCom()
{
    if (IPageWorkerLayer *layer = PageLayer()) {
        const TPageWorkerStatus status = layer->GetStatus();
        if (status == WsClearingPage || status == WsDestroy)
            return true;
    }
    switch (FEditMode) {
    case emCreateDeleteChildDeny:
    case emReadonly:
        return false;
    case emDeleteLastChildDeny:
        return !FSelItems.isEmpty() && FItems.size() > 1;
    default:
        return !FSelItems.isEmpty();
    }
}

void TBrimGroup::BeforeDelComs(const QList<TBrimComponent *> *AComs)
{
    const QList<TBrimComponent *> &list = AComs ? *AComs : FSelItems;
    if (!list.isEmpty() && OnBeforeDeleteSelComs)
        OnBeforeDeleteSelComs(list);
}

void TBrimGroup::RemoveAndFreeCom(TBrimComponent *ACom, bool IsAddUndo, bool AutoUnGroup)
{
    IPageWorkerLayer *layer = PageLayer();
    if (IsAddUndo && layer)
        layer->AddDeleteUndo({DeleteUndoEntry(ACom)});
    FSelItems.removeOne(ACom);
    FItems.removeOne(ACom);
    RemoveControl(ACom);
    delete ACom;
    ResetComsZOrder();
    if (layer)
        layer->CloseCurveAdjuster();
    if (FItems.size() == 1 && !IsPageWorkerRootGroup() && !dynamic_cast<TBrimRootGroup *>(this) && AutoUnGroup
        && layer) {
        if (layer->GetActiveGroup() == this && !FIsAllowEmpty) {
            layer->EndEditGroup(this, false);
            layer->UnGroup(false);
        } else if (!FIsAllowEmpty) {
            // Frees this group: nothing may touch it afterwards.
            layer->UnGroupItem(this, false);
        }
    }
}

void TBrimGroup::DeleteCom2(TBrimComponent *Com, bool IsAddUndo, bool AutoUnGroup, bool IsUpdateInteraction)
{
    if (!Com || !FItems.contains(Com))
        return;
    IPageWorkerLayer *layer = PageLayer();
    if (OnBeforeDeleteCom)
        OnBeforeDeleteCom(Com, IsUpdateInteraction);
    NotificationComsRemove({Com});
    FIsStopZOrderChangedNotify = true;
    QPointer<TBrimGroup> self(this);
    RemoveAndFreeCom(Com, IsAddUndo, AutoUnGroup);
    if (self) {
        FIsStopZOrderChangedNotify = false;
        NotificationComsZOrderChanged();
    }
    if (layer) {
        layer->CloseCurveAdjuster();
        layer->ContentChanged(nullptr, CcComDeleted);
    }
}

void TBrimGroup::DeleteOneByOne(bool IsAddUndo)
{
    IPageWorkerLayer *layer = PageLayer();
    QList<TDeleteUndoEntry> entries;
    const QList<TBrimComponent *> sel = FSelItems;
    QPointer<TBrimGroup> self(this);
    for (int i = static_cast<int>(sel.size()) - 1; i >= 0 && self; --i) {
        entries.append(DeleteUndoEntry(sel[i]));
        RemoveAndFreeCom(sel[i], false, true);
    }
    if (IsAddUndo && layer)
        layer->AddDeleteUndo(entries);
}

void TBrimGroup::DeleteSelComs(bool IsAddUndo)
{
    if (!CanDeleteChildCom())
        return;
    IPageWorkerLayer *layer = PageLayer();
    if (!FItems.isEmpty() && !FItems.first()->RepeatID().isEmpty()) {
        const QList<TBrimComponent *> sel = FSelItems;
        DispatchEvent(new TBrimComRemovedFromRepeaterMessage(&sel), true);
        return;
    }
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    BeforeDelComs(nullptr);
    FIsStopZOrderChangedNotify = true;
    NotificationComsRemove(FSelItems);

    const bool isRoot = IsPageWorkerRootGroup() || dynamic_cast<TBrimRootGroup *>(this);
    QPointer<TBrimGroup> self(this);
    if (FSelItems.size() == FItems.size()) {
        if (isRoot) {
            DeleteAllComs(false, IsAddUndo);
            SelNone(true);
        } else if (FIsAllowEmpty) {
            DeleteOneByOne(IsAddUndo);
            if (self)
                SelNone(true);
        } else {
            // The group itself goes.
            TBrimGroup *parent = ParentGroup();
            if (layer)
                layer->EndEditGroup(this, true);
            if (parent) {
                parent->DeleteCom2(this, IsAddUndo, false, false);
                parent->SelNone(true);
                if (!parent->IsAllowEmpty() && parent->Items().size() == 1 && layer
                    && !dynamic_cast<TBrimRootGroup *>(parent) && layer->GetRootGroup() != parent) {
                    layer->EndEditGroup(parent, IsAddUndo);
                    if (parent->ParentGroup() && parent->ParentGroup() == layer->GetActiveGroup())
                        layer->UnGroup(IsAddUndo);
                    else
                        layer->UnGroupItem(parent, false);
                }
            }
            if (layer)
                layer->ContentChanged(nullptr, CcComDeleted);
            return;
        }
    } else if (FItems.size() - FSelItems.size() == 1 && !isRoot && !FIsAllowEmpty) {
        // One undo step: the deletion, the end of editing and the dissolving.
        if (layer)
            layer->BeginUndoBatch();
        QList<TDeleteUndoEntry> entries;
        const QList<TBrimComponent *> sel = FSelItems;
        for (int i = static_cast<int>(sel.size()) - 1; i >= 0; --i) {
            entries.append(DeleteUndoEntry(sel[i]));
            RemoveAndFreeCom(sel[i], false, false);
        }
        if (layer) {
            layer->AddDeleteUndo(entries);
            if (layer->GetActiveGroup() == this)
                layer->EndEditGroup(this, false);
            layer->AddGroupUndo(this, GtUnEditGroup, {});
            TBrimGroup *parent = ParentGroup();
            // The page worker records the dissolving itself, once the remaining
            // child stands in the parent: undo finds it there and builds the
            // group around it again before the deleted children come back.
            // This group is freed here.
            if (parent && parent == layer->GetActiveGroup())
                layer->UnGroup(true);
            else
                layer->UnGroupItem(this, true);
            layer->EndUndoBatch(IsAddUndo);
            if (parent)
                parent->SelNone(true);
            layer->ContentChanged(nullptr, CcComDeleted);
        }
        return;
    } else {
        DeleteOneByOne(IsAddUndo);
        if (self)
            SelNone(true);
    }
    if (!self)
        return;
    if (layer && layer->GetActiveGroup() == this) {
        FIsStopZOrderChangedNotify = false;
        NotificationComsZOrderChanged();
    }
    FIsStopZOrderChangedNotify = false;
    if (layer) {
        layer->ContentChanged(nullptr, CcComDeleted);
        if (TBrimGroup *active = layer->GetActiveGroup())
            active->AdjustChildRect();
    }
}

namespace {

// Timers, carousels and animated pictures stop at every depth: a component
// waiting in the delay queue must not keep running inside a nested group.
void NotifyDelayReleaseDeep(TBrimComponent *ACom)
{
    if (auto *notify = dynamic_cast<IComponentDelayReleaseNotify *>(ACom))
        notify->DoComponentRemovedUINotification();
    if (auto *group = dynamic_cast<TBrimGroup *>(ACom))
        for (TBrimComponent *c : group->Items())
            NotifyDelayReleaseDeep(c);
}

} // namespace

void TBrimGroup::DetachForDelayFree(TBrimComponent *ACom)
{
    NotifyDelayReleaseDeep(ACom);
    if (TControl *parent = ACom->ParentControl())
        parent->RemoveControl(ACom);
}

void TBrimGroup::DeleteAllComs(bool ADelayFreeCom, bool IsAddUndo)
{
    if (!CanDeleteChildCom())
        return;
    auto *root = dynamic_cast<TBrimRootGroup *>(this);
    if (ADelayFreeCom && !root)
        throw EAssertionFailed(QStringLiteral("Only a root group frees removed components later."));
    IPageWorkerLayer *layer = PageLayer();
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    SelNone(true);
    if (layer) {
        layer->CloseCurveAdjuster();
        layer->ClearTextInputer();
    }
    QList<TDeleteUndoEntry> entries;
    const QList<TBrimComponent *> items = FItems;
    // Items the scene's index let go of (a change of clipping above them, as
    // while a page picture is taken, drops a whole tree) wait in a list where
    // each one freed is looked for: freeing a page's worth would grow with
    // the square of its size. Any question about a place has the index take
    // them all in first.
    if (QGraphicsScene *s = scene())
        s->items(scenePos());
    const TBrimComponent *outer = std::exchange(brimgroupfree::GFreeingAll, this);
    auto freeing = qScopeGuard([outer] { brimgroupfree::GFreeingAll = outer; });
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        TBrimComponent *c = items[i];
        if (IsAddUndo)
            entries.append(DeleteUndoEntry(c));
        // Last to first: the child is the list's last one unless freeing an
        // earlier one took it out already.
        if (!FItems.isEmpty() && FItems.constLast() == c)
            FItems.removeLast();
        else
            FItems.removeOne(c);
        if (ADelayFreeCom) {
            DetachForDelayFree(c);
        } else {
            // Freed where it stands: taking each child off the scene before
            // freeing it cost many times the freeing itself.
            delete c;
        }
    }
    freeing.dismiss();
    brimgroupfree::GFreeingAll = outer;
    if (!ADelayFreeCom)
        FreeEmptyRuns();
    if (ADelayFreeCom)
        root->PushComItemsToDelay(items);
    if (IsAddUndo && layer)
        layer->AddDeleteUndo(entries);
    FItems.clear();
    FSelItems.clear();
    if (layer)
        layer->ContentChanged(nullptr, CcComDeletedAll);
}
