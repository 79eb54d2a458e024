/*
 * Implements a row of the outline tree, which mirrors one component, and the root row that holds
 * the top level. A row keeps its children as slots in parallel lists (row, component, top, width)
 * that share one index, and MakeRow creates the row control of a slot only when it is shown or
 * asked for. Listeners on the component add, drop and reorder slots; UpdateParentRects then lays
 * out again from the changed row up to the root. For the pointer, MouseDown records the press, and
 * MouseMove, MouseUp and Click decide from that record what the tree view is asked to do.
 */
#include "navigation/UOutlineTreeItem.h"

#include "components/core/UBrimComBase.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/kit/VxTheme.h"
#include "navigation/FrameOutlineTreeView.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

constexpr quint32 DotColor = 0xFF1B1B1B;
constexpr quint32 LockedColor = 0xFF999999;
constexpr quint32 FrameLineColor = 0xFF41C7D6;
constexpr quint32 EyeCellColor = 0xFFE5E5E5;
constexpr quint32 EyeLineColor = 0xFFB9B9B9;

using VxTheme::Argb;

// The row itself: painted by its item, transparent for the pointer.
class TOutlineTitle : public TControl
{
public:
    explicit TOutlineTitle(TOutlineTreeItem *AItem) : TControl(AItem), FItem(AItem) { SetHitTest(false); }

protected:
    void Paint(TCanvas &Canvas) override { FItem->TitlePaint(Canvas); }

private:
    TOutlineTreeItem *FItem;
};

// The padlock of a locked row; a click unlocks the component.
class TOutlineLockIcon : public TControl
{
public:
    TOutlineLockIcon(TControl *AOwner, std::function<void()> AOnClick) : TControl(AOwner), FOnClick(std::move(AOnClick))
    {
        // The size of the box that LockPath draws in.
        SetSize(12, 12);
        setCursor(Qt::PointingHandCursor);
    }
    void Click() override
    {
        if (FOnClick)
            FOnClick();
    }

protected:
    void Paint(TCanvas &Canvas) override
    {
        QPainter *p = Canvas.Painter();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(Argb(0xFF1B1B1B));
        p->drawPath(TOutlineTreeItem::LockPath());
        p->restore();
    }

private:
    std::function<void()> FOnClick;
};

// Turns a std::exception from the body into an EBrimError that carries only the name of the
// operation; the first message is not passed on. Exceptions of other kinds go through unchanged.
template <class F>
void Rethrow(const char *AOperation, F AProc)
{
    try {
        AProc();
    } catch (const std::exception &) {
        throw EBrimError(QString::fromLatin1(AOperation));
    }
}

} // namespace

// ---------------------------------------------------------------- construction

TOutlineTreeItem::TOutlineTreeItem(TOutlineTreeView *ATreeView) : TControl(nullptr), FTreeView(ATreeView)
{
    // Without a tree view the row keeps the default height of the member.
    if (FTreeView)
        FItemHeight = FTreeView->ItemHeight();
    FTitle = new TOutlineTitle(this);
    FTitle->SetParentControl(this);
    FTitle->SetClipChildren(true);
    FContent = new TControl(this);
    FContent->SetParentControl(this);
    FContent->SetHitTest(false);
    FContent->SetClipChildren(true);
    FContent->SetPosition(QPointF(0, FItemHeight));
    FTitle->SetSize(0, FItemHeight);
    SetSize(0, FItemHeight);
}

TOutlineTreeItem::~TOutlineTreeItem()
{
    Destroying();
    // Children first: each one drops its own listeners.
    FreeChildren();
    // Needs FComData to find the component, so the pointer is cleared only at the end.
    RemoveComNotifies();
    if (FTreeView)
        FTreeView->ItemDestroyed(this);
    FComData = nullptr;
}

TOutlineTreeRootItem::TOutlineTreeRootItem(TOutlineTreeView *ATreeView) : TOutlineTreeItem(ATreeView)
{
    // Level -1 gives the children level 0, so the top rows start without an indent.
    FLeave = -1;
    FIsExpanded = true;
    ItemHeightChanged(FItemHeight);
}

void TOutlineTreeRootItem::ItemHeightChanged(float AValue)
{
    // The base version hands the height down to the child rows, but also gives the title that
    // height. The root shows no title, so title and content offset go back to 0 and the total is
    // computed once more without it.
    TOutlineTreeItem::ItemHeightChanged(AValue);
    FTitle->SetHeight(0);
    FContent->SetPosition(QPointF(0, 0));
    UpdateChildRect();
}

// ---------------------------------------------------------------- binding

TBrimComponent *TOutlineTreeItem::ComData() const
{
    return FComData.data();
}

bool TOutlineTreeItem::IsLive() const
{
    // Two conditions, because a row can be let go while its component still exists: OnRemoveCom
    // sets the flag first, and the pointer turns null by itself when the component is destroyed.
    return !FComDataIsReleased && FComData;
}

TBrimGroup *TOutlineTreeItem::ComGroup() const
{
    return IsLive() ? dynamic_cast<TBrimGroup *>(FComData.data()) : nullptr;
}

TBrimGroup *TOutlineTreeItem::ComParentGroup() const
{
    return IsLive() ? FComData->ParentGroup() : nullptr;
}

void TOutlineTreeItem::ShowLock(bool AValue)
{
    // Made for the first locked component the row shows: most rows never
    // need the padlock's two controls.
    if (!FLockLay) {
        if (!AValue)
            return;
        FLockLay = new TControl(FTitle);
        FLockLay->SetParentControl(FTitle);
        FLockLay->SetHitTest(false);
        QPointer<TOutlineTreeItem> self(this);
        FLockPath = new TOutlineLockIcon(FLockLay, [self] {
            if (!self || !self->IsLive() || !self->FTreeView)
                return;
            // A click unlocks only while the row's parent is the active group; elsewhere the
            // padlock is just a sign.
            TBrimGroup *active = self->FTreeView->ActiveGroup();
            if (active && self->ComParentGroup() == active)
                self->FTreeView->UnlockItem(self);
        });
        FLockPath->SetParentControl(FLockLay);
        if (FTreeView)
            FLockPath->setToolTip(FTreeView->UnLockHint());
        LayoutLock();
    }
    FLockLay->SetVisible(AValue);
}

void TOutlineTreeItem::SetComData(TBrimComponent *AValue)
{
    // The old listeners must go before FComData is replaced, since RemoveComNotifies finds the
    // component through it.
    if (FComData != AValue) {
        RemoveComNotifies();
        QObject::disconnect(FFreeConnection);
    }
    FComData = AValue;
    // With null the row is only unbound; caption, lock and edit flags keep their last values.
    if (!AValue)
        return;
    FCaption = AValue->Caption();
    FIsLocked = AValue->Locked();
    ShowLock(AValue->Locked() && AValue->CanEdited());
    TBrimGroup *parent = AValue->ParentGroup();
    FIsEditing = parent && parent->IsEditing();
    // The component's free notification: the row must never touch it again.
    FFreeConnection = QObject::connect(AValue, &QObject::destroyed, this, [this] { ComFreed(); });
    AddComNotifies();
    // Comes last because the menu flag is derived from the lock and edit flags set above.
    UpdatePopupMenu();
}

void TOutlineTreeItem::AddComNotifies()
{
    TBrimComponent *com = FComData.data();
    if (!com)
        return;
    // Each row listens for property changes; the five group listeners are added only when the
    // component is a group. They are registered under this row's pointer, which is the key
    // RemoveComNotifies removes them by.
    com->AddPropertyChangeNotify(TBrimComPropertyChangeEvent(this, &TOutlineTreeItem::OnComPropertyChanged));
    if (auto *group = dynamic_cast<TBrimGroup *>(com)) {
        group->AddComsAddNotify(this, [this](TBrimGroup *g, const QList<TBrimComponent *> &l) { OnAddCom(g, l); });
        group->AddComsRemoveNotify(this,
                                   [this](TBrimGroup *g, const QList<TBrimComponent *> &l) { OnRemoveCom(g, l); });
        group->AddComsZOrderChangedNotify(this, [this](TBrimGroup *g) { OnComsZOrderChanged(g); });
        group->AddComsSelectedChangedNotify(this, [this] { OnComSelChanged(); });
        group->AddGroupEditChangedNotify(this, [this] { OnGroupEditChanged(); });
    }
}

void TOutlineTreeItem::RemoveComNotifies()
{
    // The root's listeners go too: a panel freed before the page must not
    // leave its handlers on the page's root group.
    TBrimComponent *com = FComData.data();
    if (!com || com->IsDestroying())
        return;
    // A row below the root that is already released stops here, so whoever releases a row has to
    // call this before setting FComDataIsReleased, as OnRemoveCom does.
    if (FComDataIsReleased && FParentNode)
        return;
    com->RemovePropertyChangeNotify(TBrimComPropertyChangeEvent(this, &TOutlineTreeItem::OnComPropertyChanged));
    if (auto *group = dynamic_cast<TBrimGroup *>(com)) {
        group->RemoveComsAddNotify(this);
        group->RemoveComsRemoveNotify(this);
        group->RemoveComsZOrderChangedNotify(this);
        group->RemoveComsSelectedChangedNotify(this);
        group->RemoveGroupEditChangedNotify(this);
    }
}

void TOutlineTreeItem::ComFreed()
{
    // Only the pointer is left; the listeners went with the component.
    FComDataIsReleased = true;
    FComData = nullptr;
    CloseEditorWithoutSave();
    if (FTreeView)
        FTreeView->ItemReleased(this);
}

void TOutlineTreeItem::CloseEditorWithoutSave()
{
    if (FTreeView)
        FTreeView->CloseEditorOf(this);
}

// ---------------------------------------------------------------- children

TOutlineTreeItem *TOutlineTreeItem::ItemByIndex(int AIndex)
{
    return MakeRow(AIndex);
}

TOutlineTreeItem *TOutlineTreeItem::FindItemByCom(TBrimComponent *ACom)
{
    // A hit creates the row if it does not exist yet, so this look-up can add a control. ChildCom
    // gives the component of a slot without that effect.
    if (!ACom)
        return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (FChildComs[i] == ACom)
            return MakeRow(i);
    return nullptr;
}

const QList<TOutlineTreeItem *> &TOutlineTreeItem::ChildNodes()
{
    // Creates the rows of all slots first. An entry can still be null where the component of a
    // slot has been destroyed.
    for (int i = 0; i < Count(); ++i)
        MakeRow(i);
    return FChildrenNodes;
}

TBrimComponent *TOutlineTreeItem::ChildCom(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FChildComs[AIndex].data() : nullptr;
}

int TOutlineTreeItem::MadeRowCount() const
{
    return static_cast<int>(std::count_if(FChildrenNodes.cbegin(), FChildrenNodes.cend(),
                                          [](const TOutlineTreeItem *c) { return c != nullptr; }));
}

bool TOutlineTreeItem::SlotSelected(int AIndex) const
{
    // Indexes outside the list count as not selected. TitlePaint relies on this when it asks for
    // the neighbours of the first and the last row.
    if (AIndex < 0 || AIndex >= Count())
        return false;
    if (const TOutlineTreeItem *c = FChildrenNodes[AIndex])
        return c->IsSelected();
    // A row not made yet shows its component's selection when made.
    return FChildComs[AIndex] && FChildComs[AIndex]->IsSelected();
}

float TOutlineTreeItem::SlotHeight(int AIndex) const
{
    // Does not check the index; callers pass one inside the list.
    if (const TOutlineTreeItem *c = FChildrenNodes[AIndex])
        return c->Height();
    // A row not made yet is a closed row; one whose component is gone takes no room.
    return FChildComs[AIndex] ? FItemHeight : 0;
}

void TOutlineTreeItem::MakeRowsIn(float ATop, float ABottom)
{
    // The range is in this row's own coordinates. A closed row, or one fully outside the range,
    // makes nothing.
    if (!FIsExpanded || ABottom < 0 || ATop > Height())
        return;
    const float titleH = FTitle->Height();
    for (int i = 0; i < Count() && i < FChildTops.size(); ++i) {
        const float top = titleH + FChildTops[i];
        if (top > ABottom || top + SlotHeight(i) < ATop)
            continue;
        // Child positions count from the content area, which starts below the title, so both
        // offsets come off. With a title of 20 and a child at 40, the range 70 to 100 becomes 10
        // to 40 inside the child.
        if (TOutlineTreeItem *c = MakeRow(i))
            c->MakeRowsIn(ATop - static_cast<float>(c->Y()) - titleH, ABottom - static_cast<float>(c->Y()) - titleH);
    }
}

TOutlineTreeItem *TOutlineTreeItem::ItemByPoint(const QPointF &APoint)
{
    // The point is in this row's coordinates. A point on the title hits this row itself, one below
    // it is passed on to the children, and null means nothing was hit.
    if (APoint.x() < 0 || APoint.y() < 0 || APoint.x() > Width() || APoint.y() > Height())
        return nullptr;
    const float titleH = FTitle->Height();
    if (APoint.y() < titleH)
        return this;
    if (!FIsExpanded)
        return nullptr;
    const QPointF inContent(APoint.x(), APoint.y() - titleH);
    for (int i = 0; i < Count(); ++i) {
        TOutlineTreeItem *c = FChildrenNodes[i];
        // A row not made yet is made when the point falls on its place.
        if (!c && i < FChildTops.size() && inContent.y() >= FChildTops[i] &&
            inContent.y() <= FChildTops[i] + SlotHeight(i))
            c = MakeRow(i);
        // Rows that were let go are hidden at once but freed later; skipping them keeps a point
        // from finding one.
        if (!c || !c->Visible())
            continue;
        if (TOutlineTreeItem *hit = c->ItemByPoint(QPointF(inContent.x(), inContent.y() - c->Y())))
            return hit;
    }
    return nullptr;
}

void TOutlineTreeItem::FreeChildren()
{
    // Last to first: each row is then the last child of the content area,
    // which takes it out without looking through the others.
    for (int i = 0; i < Count(); ++i)
        ForgetUnmadeGroup(i);
    // The list is emptied before the first delete, so code reached from a child's destructor
    // cannot walk over rows already freed. The unmade slots were handled above, while the lists
    // still matched by index.
    const QList<TOutlineTreeItem *> children = std::exchange(FChildrenNodes, {});
    FChildComs.clear();
    FChildTops.clear();
    FChildWidths.clear();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        delete *it;
}

void TOutlineTreeItem::Clear()
{
    FreeChildren();
    // Lets the next DoLoad fill the slots again from the group.
    FIsLoaded = false;
    UpdateChildRect();
}

QSet<const TBrimComponent *> TOutlineTreeItem::BoundComs() const
{
    QSet<const TBrimComponent *> coms;
    coms.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        const TOutlineTreeItem *c = FChildrenNodes[i];
        // For a row that exists its own pointer counts, not the slot's: OnRemoveCom clears the
        // row's pointer at once, and such a component must not count as shown.
        if (c ? c->FComData != nullptr : FChildComs[i] != nullptr)
            coms.insert(c ? c->FComData.data() : FChildComs[i].data());
    }
    return coms;
}

void TOutlineTreeItem::DoLoad()
{
    TBrimGroup *group = ComGroup();
    // Loading happens once, except while the group is being edited and the number of slots differs
    // from its number of items; then the missing ones are added.
    if (FIsLoaded && !(group && group->IsEditing() && Count() != group->Items().size()))
        return;
    FIsLoaded = true;
    if (!group)
        return;
    // Rows already there are kept; one look-up table instead of a search per child.
    const QSet<const TBrimComponent *> shown = BoundComs();
    for (TBrimComponent *c : group->Items())
        if (!shown.contains(c))
            AddChildItem(c);
}

TOutlineTreeItem *TOutlineTreeItem::AddChildItem(TBrimComponent *ACom)
{
    const int z = ACom->ZOrder();
    // The z-order is the slot index as long as it falls inside the list; otherwise the slot goes
    // to the end. With 3 slots, z 1 inserts between the first and the second, while z 3 or -1
    // appends.
    const int at = z >= 0 && z < Count() ? z : Count();
    // The four lists must get their entry at the same index. The top is only a placeholder until
    // the next layout, and std::min keeps its insert inside a list that may be shorter at this
    // moment.
    FChildrenNodes.insert(at, nullptr);
    FChildComs.insert(at, ACom);
    FChildTops.insert(std::min<qsizetype>(at, FChildTops.size()), 0);
    FChildWidths.insert(at, RowWidth(FLeave + 1, FItemHeight, DisplayCaptionOf(ACom)));
    // Rows are made when shown or asked for; a group entered before its row
    // is made gets it then.
    if (auto *group = dynamic_cast<TBrimGroup *>(ACom)) {
        QPointer<TOutlineTreeItem> self(this);
        QPointer<TBrimGroup> entered(group);
        // Registered under the parent's pointer, because there is no row yet to listen.
        // ForgetUnmadeGroup takes it off again when the row is made or the slot is dropped.
        group->AddGroupEditChangedNotify(this, [self, entered] {
            if (self && entered)
                self->GroupEditedBeforeRow(entered.data());
        });
    }
    // No row exists at this point, so there is nothing to return; MakeRow gives the row for the
    // index.
    return nullptr;
}

void TOutlineTreeItem::GroupEditedBeforeRow(TBrimGroup *AGroup)
{
    // Only entering a group needs its row. Leaving one that never had a row changes nothing to be
    // seen.
    if (!AGroup->IsEditing() || !IsLive())
        return;
    const qsizetype at = FChildComs.indexOf(AGroup);
    if (at < 0 || FChildrenNodes[at])
        return;
    // The new row's own listener was not there for this change.
    if (TOutlineTreeItem *row = MakeRow(static_cast<int>(at)))
        row->OnGroupEditChanged();
}

void TOutlineTreeItem::ForgetUnmadeGroup(int AIndex)
{
    // With a row made, the parent's listener is already gone and the row has its own, so only
    // empty slots are handled.
    if (FChildrenNodes[AIndex])
        return;
    auto *group = dynamic_cast<TBrimGroup *>(FChildComs[AIndex].data());
    if (group && !group->IsDestroying())
        group->RemoveGroupEditChangedNotify(this);
}

TOutlineTreeItem *TOutlineTreeItem::MakeRow(int AIndex)
{
    // Returns the row of a slot, creating it on first use. The result is null for an index outside
    // the list and for a slot whose component is gone, so callers test it.
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    if (TOutlineTreeItem *made = FChildrenNodes[AIndex])
        return made;
    TBrimComponent *ACom = FChildComs[AIndex].data();
    if (!ACom)
        return nullptr;
    // Swaps the parent's listener for the row's own, which SetComData adds below; with both in
    // place, one change of edit mode would be handled twice.
    ForgetUnmadeGroup(AIndex);
    auto *item = new TOutlineTreeItem(FTreeView);
    item->SetParentControl(FContent);
    item->FParentNode = this;
    // The level is part of the row width, so it has to be set before anything is measured.
    item->FLeave = FLeave + 1;
    item->SetComData(ACom);
    // Set directly instead of through SetIsSelected, which would look for the row in the parent's
    // list, where it is not stored yet.
    item->FIsSelected = ACom->IsSelected();
    FChildrenNodes[AIndex] = item;
    item->SetItemHeight(FItemHeight);
    auto *group = dynamic_cast<TBrimGroup *>(ACom);
    // A read-only group counts as a leaf, and SetIsExpanded refuses to open a leaf.
    item->FIsLeafItem = !group || group->EditMode() == emReadonly;
    // A new row starts closed and is therefore as high as SlotHeight assumed for the empty slot.
    // That is why making a row needs no new layout and can be done while scrolling or searching
    // for a point.
    item->FIsExpanded = false;
    item->FContent->SetVisible(false);
    item->OnLongDblClick = OnLongDblClick;
    item->MeasureOrignalWidth();
    FChildWidths[AIndex] = item->FOrignalWidth;
    item->SetItemWidth(Width());
    if (AIndex < FChildTops.size())
        item->SetPosition(QPointF(0, FChildTops[AIndex]));
    return item;
}

void TOutlineTreeItem::OnAddCom(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs)
{
    if (!FTreeView || FTreeView->StopCreate() || !IsLive())
        return;
    TBrimGroup *group = ComGroup();
    // A group below the root takes new slots only while it is edited; DoLoad fetches the others
    // when it is entered. The root row takes them at any time.
    if (FParentNode && group && !group->IsEditing())
        return;
    Q_UNUSED(AGroup);
    // While this state lasts, OnComSelChanged and UpdateParentRects return at once, so the tree is
    // not laid out or reselected for each component. It must be back to tsNormal before the
    // UpdateParentRects below, or the new slots would get no place.
    FTreeView->SetTreeState(tsAddNode);
    BeginUpdate();
    QSet<const TBrimComponent *> shown = BoundComs();
    for (TBrimComponent *c : AComs)
        if (c && !shown.contains(c)) {
            // Remembered at once, so a component named twice in the list still gets one slot.
            shown.insert(c);
            AddChildItem(c);
        }
    FTreeView->SetTreeState(tsNormal);
    UpdateParentRects();
    EndUpdate();
    FTreeView->UpdateItemsWidth();
}

void TOutlineTreeItem::OnRemoveCom(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs)
{
    Q_UNUSED(AGroup);
    Rethrow("TOutlineTreeItem.OnRemoveCom", [&] {
        BeginUpdate();
        const QSet<const TBrimComponent *> removed(AComs.cbegin(), AComs.cend());
        QList<int> kept;
        kept.reserve(Count());
        // Collects the slots that stay from last to first, and the list is turned round
        // afterwards: dropping slot 1 of 4 gives 3, 2, 0 and then 0, 2, 3.
        for (int i = Count() - 1; i >= 0; --i) {
            TOutlineTreeItem *child = FChildrenNodes[i];
            if (!child) {
                // A row never made has nothing to let go of.
                if (!FChildComs[i] || !removed.contains(FChildComs[i].data()))
                    kept.append(i);
                continue;
            }
            if (!child->FComData || !removed.contains(child->FComData.data())) {
                kept.append(i);
                continue;
            }
            // The row lets go of its component at once; it is freed later.
            child->RemoveComNotifies();
            // Without this the later destruction of the component would call ComFreed on a row
            // that has already let go of it.
            QObject::disconnect(child->FFreeConnection);
            child->FComDataIsReleased = true;
            child->FHasPopupMenu = false;
            // The tree view is told while the row still holds its component pointer; the pointer
            // is cleared only after that.
            if (FTreeView)
                FTreeView->ItemReleased(child);
            child->FComData = nullptr;
            child->ResetLongDblClick();
            child->CloseEditorWithoutSave();
            child->SetVisible(false);
            child->Release();
        }
        // One pass over the list, however many rows went.
        std::reverse(kept.begin(), kept.end());
        KeepSlots(kept);
        UpdateParentRects();
        EndUpdate();
        if (FTreeView)
            FTreeView->UpdateItemsWidth();
    });
}

void TOutlineTreeItem::OnComsZOrderChanged(TBrimGroup *AGroup)
{
    Q_UNUSED(AGroup);
    ChangeItemIndexByZOrder();
    if (FTreeView)
        FTreeView->ScrollToItems(FTreeView->MultiSelectedItems());
}

void TOutlineTreeItem::ChangeItemIndexByZOrder()
{
    Rethrow("TOutlineTreeItem.ChangeItemIndexByZOrder", [&] {
        if (FComDataIsReleased)
            return;
        // Two cases. A row with a component, or the root, sorts its own children. A row whose
        // component has gone takes itself out of its parent instead and lets the parent sort.
        if (FComData || !FParentNode) {
            SortChildren();
            UpdateChildRect();
            // Other components may now stand where the view is.
            if (FTreeView)
                FTreeView->MakeRowsInView();
            return;
        }
        // Kept in a local, as FParentNode is cleared before the parent is asked to sort. The slot
        // goes first, so the parent no longer knows this row when Release is called.
        TOutlineTreeItem *parent = FParentNode;
        QList<int> kept;
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->FChildrenNodes[i] != this)
                kept.append(i);
        parent->KeepSlots(kept);
        SetParentControl(nullptr);
        FParentNode = nullptr;
        parent->ChangeItemIndexByZOrder();
        Release();
    });
}

void TOutlineTreeItem::SortChildren()
{
    try {
        // Slots without a component go first, because the comparison below reads the z-order from
        // the component.
        RemoveInvalidateItem();
        // Rows not made yet are ordered by their components as well.
        const auto live = [this](int i) {
            const TOutlineTreeItem *c = FChildrenNodes[i];
            return c ? c->IsLive() : FChildComs[i] != nullptr;
        };
        // Sorts slot numbers, not rows, so that KeepSlots can put all parallel lists into the same
        // order. Z-orders 2, 0, 1 give the numbers 1, 2, 0.
        QList<int> order(Count());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (!live(a) || !live(b))
                return true;
            return FChildComs[a]->ZOrder() < FChildComs[b]->ZOrder();
        });
        KeepSlots(order);
    } catch (const std::exception &e) {
        throw EBrimError(QStringLiteral("TOutlineTreeItem.SortChildren.\r\n") + QString::fromUtf8(e.what()));
    }
}

void TOutlineTreeItem::RemoveInvalidateItem()
{
    try {
        QList<int> kept;
        kept.reserve(Count());
        for (int i = 0; i < Count(); ++i) {
            TOutlineTreeItem *c = FChildrenNodes[i];
            if (!c) {
                // A row not made yet goes only with its component.
                if (FChildComs[i])
                    kept.append(i);
            } else if (c->ParentControl() != FContent) {
                c->Release();
            } else {
                kept.append(i);
            }
        }
        if (kept.size() != Count())
            KeepSlots(kept);
    } catch (const std::exception &e) {
        throw EBrimError(QStringLiteral("TOutlineTreeItem.RemoveInvalidateItem.\r\n") + QString::fromUtf8(e.what()));
    }
}

// The list says both which slots stay and in what order, so it serves for removing and for
// sorting. Each index must be valid and appear once. Rows in dropped slots are not freed here;
// that is left to the caller.
void TOutlineTreeItem::KeepSlots(const QList<int> &AIndexes)
{
    QList<bool> kept(Count(), false);
    for (int i : AIndexes)
        kept[i] = true;
    // Has to run before the lists are replaced, since ForgetUnmadeGroup looks the group up by its
    // old index. Otherwise the parent's listener would stay on a group it no longer shows.
    for (int i = 0; i < Count(); ++i)
        if (!kept[i])
            ForgetUnmadeGroup(i);
    QList<TOutlineTreeItem *> items;
    QList<QPointer<TBrimComponent>> coms;
    QList<float> widths;
    items.reserve(AIndexes.size());
    coms.reserve(AIndexes.size());
    widths.reserve(AIndexes.size());
    for (int i : AIndexes) {
        items.append(FChildrenNodes[i]);
        coms.append(FChildComs[i]);
        widths.append(FChildWidths[i]);
    }
    FChildrenNodes = std::move(items);
    FChildComs = std::move(coms);
    FChildWidths = std::move(widths);
    // The places follow at the next layout.
    FChildTops.resize(FChildrenNodes.size());
}

int TOutlineTreeItemComparer::Compare(const TOutlineTreeItem *A, const TOutlineTreeItem *B)
{
    if (!A || !B || !A->IsLive() || !B->IsLive())
        return -1;
    const int a = A->ComData()->ZOrder(), b = B->ComData()->ZOrder();
    return a < b ? -1 : (a == b ? 0 : 1);
}

// ---------------------------------------------------------------- mirrored state

void TOutlineTreeItem::OnComSelChanged()
{
    // Selection changes made while the tree is adding rows are left out here.
    if (!FTreeView || FTreeView->TreeState() != tsNormal || !IsLive())
        return;
    Rethrow("TOutlineTreeItem.OnComSelChanged", [&] {
        TBrimGroup *group = ComGroup();
        if (!group)
            return;
        // An empty selection ends a name being edited and clears the rows; any other opens this
        // row, so that the selected children can be seen.
        if (group->SelItems().isEmpty())
            UnSelected();
        else
            SetIsExpanded(true);
        FTreeView->ClearSelection(false);
        QList<TOutlineTreeItem *> selected;
        const QSet<const TBrimComponent *> sels(group->SelItems().cbegin(), group->SelItems().cend());
        for (int i = 0; i < Count(); ++i) {
            TOutlineTreeItem *c = FChildrenNodes[i];
            // A row not made yet is made once its component is selected.
            if (!c && FChildComs[i] && sels.contains(FChildComs[i].data()))
                c = MakeRow(i);
            if (!c)
                continue;
            const bool sel = c->FComData && sels.contains(c->FComData.data());
            // Set on the other rows as well, which is what clears rows that are no longer
            // selected.
            c->SetIsSelected(sel);
            if (sel)
                selected << c;
        }
        for (TOutlineTreeItem *c : selected)
            FTreeView->AddToMultiSelection(c);
        FTreeView->ScrollToItems(selected);
    });
}

void TOutlineTreeItem::UnSelected()
{
    if (FTreeView)
        FTreeView->EndEditName();
    // Empty slots need nothing: they take the selection from their component when the row is made.
    for (TOutlineTreeItem *c : FChildrenNodes)
        if (c)
            c->SetIsSelected(false);
}

void TOutlineTreeItem::OnGroupEditChanged()
{
    if (!IsLive() || !FTreeView)
        return;
    Rethrow("TOutlineTreeItem.OnGroupEditChanged", [&] {
        TBrimGroup *group = ComGroup();
        if (!group)
            return;
        const bool editing = group->IsEditing();
        if (editing) {
            // Fills the slots first, because the steps below walk over the children.
            DoLoad();
            SetIsSelected(false);
            // A sub-group entered straight from the canvas was in edit mode
            // before its row existed.
            for (int i = 0; i < Count(); ++i) {
                auto *sub = dynamic_cast<TBrimGroup *>(FChildComs[i].data());
                if (!sub || !sub->IsEditing())
                    continue;
                // Goes down through nested groups that are already in edit mode. A row that is
                // already open is not handled again, which ends the descent there.
                if (TOutlineTreeItem *c = MakeRow(i); c && c->ComGroup() && !c->IsExpanded())
                    c->OnGroupEditChanged();
            }
        }
        // Only rows that exist are told; one made later reads the edit state of its parent group
        // in SetComData.
        for (TOutlineTreeItem *c : FChildrenNodes)
            if (c)
                c->SetIsEditing(editing);
        // The row of the page's root group does not open or close with its edit mode; other groups
        // open when entered and close when left.
        if (!dynamic_cast<TBrimRootGroup *>(group))
            SetIsExpanded(editing);
        MeasureBounds();
        FTreeView->UpdateItemsWidth();
        FAllowDrag = editing;
        // Rows to scroll to: the selected children on entering, the first and last child if none
        // is selected, and the row itself on leaving. With one child both indexes are 0 and the
        // row is added once; with no child MakeRow returns null twice.
        QList<TOutlineTreeItem *> toShow;
        if (editing) {
            const QSet<const TBrimComponent *> sels(group->SelItems().cbegin(), group->SelItems().cend());
            for (TOutlineTreeItem *c : std::as_const(FChildrenNodes))
                if (c && c->FComData && sels.contains(c->FComData.data()))
                    toShow << c;
            // All the rows: the first and the last one mark where they are.
            if (toShow.isEmpty())
                for (int i : {0, Count() - 1})
                    if (TOutlineTreeItem *c = MakeRow(i); c && !toShow.contains(c))
                        toShow << c;
        } else {
            toShow << this;
        }
        FTreeView->ScrollToItems(toShow);
        // The row may be gone when the timer fires, hence the guarded pointer. Until then Click on
        // a child row still sees the flag and ignores that click.
        QPointer<TOutlineTreeItem> self(this);
        CallByTimeOut(31, [self] {
            if (self)
                self->IsDoubleClicking = false;
        }, this);
    });
}

void TOutlineTreeItem::OnComPropertyChanged(TBrimComponent *ACom, const QString &APropName, const QVariant &AValue)
{
    Q_UNUSED(ACom);
    if (!IsLive())
        return;
    // Only these three properties show in a row. A new caption changes the width the tree needs,
    // visibility changes the eye rectangle, and the lock changes padlock, colour and menu.
    if (APropName == QLatin1String("Caption")) {
        FCaption = FComData->Caption();
        FTitle->Repaint();
        MeasureOrignalWidth();
        if (FTreeView)
            FTreeView->UpdateItemsWidth();
    } else if (APropName == QLatin1String("IsShow")) {
        CalcTitleRects();
        FTitle->Repaint();
    } else if (APropName == QLatin1String("Locked")) {
        const bool locked = AValue.toBool();
        SetIsLocked(locked);
        ShowLock(locked && FComData->CanEdited());
        FTitle->Repaint();
    }
}

void TOutlineTreeItem::SetIsExpanded(bool AValue)
{
    // A request to open a leaf is treated as a request to close it.
    const bool value = AValue && !FIsLeafItem;
    if (value == FIsExpanded)
        return;
    FIsExpanded = value;
    FContent->SetVisible(value);
    // Opening a row also opens its parents, up to the first one already open; closing leaves them
    // as they are.
    if (value && FParentNode)
        FParentNode->SetIsExpanded(true);
    UpdateParentRects();
}

void TOutlineTreeItem::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    FTitle->Repaint();
    UpdatePopupMenu();
}

void TOutlineTreeItem::SetIsEditing(bool AValue)
{
    FIsEditing = AValue;
    UpdatePopupMenu();
}

void TOutlineTreeItem::UpdatePopupMenu()
{
    // Derived from three flags, so each method that changes one of them while the row is in use
    // calls this again or, like OnRemoveCom, clears the result itself.
    FHasPopupMenu = !FIsLocked && FIsEditing && !FComDataIsReleased;
}

void TOutlineTreeItem::SetIsSelected(bool AValue)
{
    if (FIsSelected == AValue)
        return;
    FIsSelected = AValue;
    FTitle->Repaint();
    // The rows right above and below draw the shared frame of adjacent selected rows.
    if (FParentNode) {
        const QList<TOutlineTreeItem *> &siblings = FParentNode->FChildrenNodes;
        // Gives -1 if the row is not in the list. The test of at in the loop matters then, since
        // at + 1 would be 0 and repaint an unrelated row.
        const qsizetype at = siblings.indexOf(this);
        for (qsizetype i : {at - 1, at + 1})
            if (at >= 0 && i >= 0 && i < siblings.size() && siblings[i])
                siblings[i]->FTitle->Repaint();
    }
}

// ---------------------------------------------------------------- geometry

void TOutlineTreeItem::SetItemHeight(float AValue)
{
    FItemHeight = AValue;
    if (FLockLay)
        FLockLay->SetWidth(AValue);
    MeasureOrignalWidth();
    // Virtual, so the root can keep its title at height 0.
    ItemHeightChanged(AValue);
}

void TOutlineTreeItem::ItemHeightChanged(float AValue)
{
    FTitle->SetHeight(AValue);
    FContent->SetPosition(QPointF(0, AValue));
    LayoutLock();
    CalcTitleRects();
    // The children take the new height first, each updating its own subtree, because
    // UpdateChildRect then adds up their heights.
    for (TOutlineTreeItem *c : FChildrenNodes)
        if (c)
            c->SetItemHeight(AValue);
    UpdateChildRect();
}

void TOutlineTreeItem::LayoutLock()
{
    if (!FLockLay)
        return;
    const float h = FTitle->Height();
    // A cell as wide as a row is high at the right end of the title, with the 12 by 12 icon
    // centred in it: a height of 24 leaves 6 on each side.
    FLockLay->SetPosition(QPointF(FTitle->Width() - FItemHeight, 0));
    FLockLay->SetSize(FItemHeight, h);
    FLockPath->SetPosition(QPointF((FItemHeight - 12) / 2, (h - 12) / 2));
}

void TOutlineTreeItem::SetItemWidth(float AValue)
{
    // All rows below get the same full width. The indent is not a position but is painted, from
    // the level, in CalcTitleRects.
    SetWidth(AValue);
    FTitle->SetWidth(AValue);
    FContent->SetWidth(AValue);
    LayoutLock();
    CalcTitleRects();
    for (TOutlineTreeItem *c : FChildrenNodes)
        if (c)
            c->SetItemWidth(AValue);
}

void TOutlineTreeItem::UpdateChildRect()
{
    float h = 0;
    FChildTops.resize(Count());
    // The last slot is placed on top, so the component with the highest z-order comes first. Three
    // closed rows of 20 get the tops 40, 20 and 0 for slots 0, 1 and 2; the content is 60 high and
    // the row 80 with its title. A closed row is only as high as its title.
    if (FIsExpanded)
        for (int i = Count() - 1; i >= 0; --i) {
            TOutlineTreeItem *c = FChildrenNodes[i];
            FChildTops[i] = h;
            if (!c) {
                h += SlotHeight(i);
                continue;
            }
            c->SetPosition(QPointF(0, h));
            h += c->Height();
        }
    FContent->SetHeight(h);
    SetHeight(FTitle->Height() + h);
}

// Places the children as UpdateChildRect does, but measures each child's whole subtree first and
// leaves out rows whose component has been released.
void TOutlineTreeItem::MeasureBounds()
{
    float h = 0;
    FChildTops.resize(Count());
    if (FIsExpanded)
        for (int i = Count() - 1; i >= 0; --i) {
            TOutlineTreeItem *c = FChildrenNodes[i];
            FChildTops[i] = h;
            if (!c) {
                h += SlotHeight(i);
                continue;
            }
            if (c->FComDataIsReleased)
                continue;
            c->MeasureBounds();
            c->SetPosition(QPointF(0, h));
            h += c->Height();
        }
    FContent->SetHeight(h);
    SetHeight(FTitle->Height() + h);
}

void TOutlineTreeItem::UpdateParentRects()
{
    if (!FTreeView || FTreeView->TreeState() != tsNormal)
        return;
    // Each height contains the heights of the children, so a change has to travel from this row up
    // to the root in this order.
    for (TOutlineTreeItem *i = this; i; i = i->FParentNode)
        i->UpdateChildRect();
    FTreeView->ContentBoundsChanged();
}

float TOutlineTreeItem::RowWidth(int ALeave, float AItemHeight, const QString &AText)
{
    // Indent, a fixed 20 and one row height, plus the text with 5 percent added. Level 2, height
    // 24 and a text width of 100 give 40 + 20 + 24 + 105 = 189. The font size must match the 12
    // pixels TitlePaint draws with.
    float w = static_cast<float>(ALeave * 20 + 20) + AItemHeight;
    if (!AText.isEmpty()) {
        QFont f;
        f.setPixelSize(12);
        w += 1.05f * static_cast<float>(TextWidthPadded(f, AText));
    }
    return w;
}

void TOutlineTreeItem::MeasureOrignalWidth()
{
    FOrignalWidth = RowWidth(FLeave, FItemHeight, GetDisplayCaption());
}

void TOutlineTreeItem::MeasureChildWidths()
{
    // Refreshes only the slots without a row; a row that exists measures itself in
    // MeasureOrignalWidth.
    for (int i = 0; i < Count(); ++i)
        if (!FChildrenNodes[i])
            FChildWidths[i] = RowWidth(FLeave + 1, FItemHeight, DisplayCaptionOf(FChildComs[i].data()));
}

QRectF TOutlineTreeItem::TitleAbsoluteRect() const
{
    QRectF r = FTitle->AbsoluteRect();
    // Leaves out the eye and the indent. The left edge is the one last computed by CalcTitleRects.
    r.setLeft(r.left() + FTitleRect.left());
    return r;
}

QString TOutlineTreeItem::GetDisplayCaption() const
{
    return IsLive() ? DisplayCaptionOf(FComData.data()) : QString();
}

QString TOutlineTreeItem::DisplayCaptionOf(const TBrimComponent *ACom)
{
    if (!ACom)
        return QString();
    const QString caption = ACom->Caption();
    const QString name = ACom->DisplayName();
    // An empty caption gives the name alone, caption Start with name Button1 gives "Start
    // (Button1)", and two equal texts are shown once.
    if (caption.isEmpty())
        return name;
    if (caption != name)
        return caption + QStringLiteral(" (") + name + QLatin1Char(')');
    return caption;
}

// ---------------------------------------------------------------- painting

QPainterPath TOutlineTreeItem::LockPath()
{
    // Shackle over a body, 12 x 12.
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 5.5, 9, 6.5), 1, 1);
    QPainterPath shackle;
    shackle.addRoundedRect(QRectF(3, 0.5, 6, 8), 3, 3);
    QPainterPath hole;
    hole.addRoundedRect(QRectF(4.5, 2, 3, 5), 1.5, 1.5);
    QPainterPath keyhole;
    keyhole.addEllipse(QPointF(6, 8.5), 1, 1);
    // The hole turns the upper shape into a ring before it joins the body; the keyhole is cut
    // last, so it goes through the joined shape.
    return (body.united(shackle.subtracted(hole))).subtracted(keyhole);
}

void TOutlineTreeItem::CalcTitleRects()
{
    // Computes the areas that both painting and the pointer methods use. With height 24, level 1,
    // no scroll and the eye shown, the eye spans 4 to 20, x0 is 24, the box spans 49 to 59, the
    // dot 51 to 57, and the title area starts at 59.
    const float H = FTitle->Height(), W = FTitle->Width();
    const float scrollX = FTreeView ? FTreeView->HorizontalScroll() : 0;
    const QRectF eye((H - 16) / 2 + scrollX, (H - 16) / 2, 16, 16);
    FVisibleRect = eye;
    if (FShowVisibleIcon && IsLive() && FComData->IsShow())
        FVisibleRect = QRectF(std::round(eye.left()), std::round(eye.top()), std::round(eye.width()),
                              std::round(eye.height()))
                           .adjusted(-0.5, -0.5, 0.5, 0.5);
    const float x0 = FShowVisibleIcon ? static_cast<float>(eye.right()) + 4 : 2;
    const QRectF box(FLeave * 20 + x0 + 5, (H - 10) / 2, 10, 10);
    // An empty rectangle means there is no dot: TitlePaint then draws none, and Click finds no
    // point inside it.
    FExpandRect = !FIsLeafItem && IsLive() ? box.adjusted(2, 2, -2, -2) : QRectF();
    // Where the dashed line from the parent ends: at the left edge of the box, or at its right
    // edge for a leaf, which has no dot to meet.
    FLeavePoint = QPointF(box.left(), box.center().y());
    if (FIsLeafItem)
        FLeavePoint.rx() += box.width();
    FTitleRect = QRectF(box.right(), 0, std::max(0.0, W - box.right()), H);
}

void TOutlineTreeItem::TitlePaint(TCanvas &Canvas)
{
    QPainter *p = Canvas.Painter();
    const float H = FTitle->Height(), W = FTitle->Width();
    if (H <= 0)
        return;
    // Computed again on each paint, as the eye area depends on the horizontal scroll position.
    CalcTitleRects();
    p->save();
    const bool live = IsLive();
    const float scrollX = FTreeView ? FTreeView->HorizontalScroll() : 0;
    // 1. eye cell and left offset
    const QRectF eye((H - 16) / 2 + scrollX, (H - 16) / 2, 16, 16);
    const float x0 = FShowVisibleIcon ? static_cast<float>(eye.right()) + 4 : 2;
    if (FDefaultColor)
        p->fillRect(QRectF(H, 0, W - H, H), Argb(FDefaultColor));
    // 2. group dot
    const QRectF box(FLeave * 20 + x0 + 5, (H - 10) / 2, 10, 10);
    if (!FExpandRect.isEmpty()) {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(Argb(FIsLocked ? LockedColor : DotColor));
        p->drawEllipse(FExpandRect);
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    // 3. highlight
    const bool selected = live ? (FIsSelected && FComData->IsSelected()) : FIsSelected;
    if (selected) {
        p->fillRect(FTitleRect, Argb(FSelectedColor));
        QPen pen(Argb(FrameLineColor), 1);
        p->setPen(pen);
        const QRectF r = FTitleRect.adjusted(0.5, 0.5, -0.5, -0.5);
        p->drawLine(r.topLeft(), r.bottomLeft());
        p->drawLine(r.topRight(), r.bottomRight());
        // Higher slots stand further up, so index + 1 is the row above. With slots 1 and 2
        // selected, slot 2 draws only the top line and slot 1 only the bottom one, and the two
        // share a single frame.
        const int index = FParentNode ? static_cast<int>(FParentNode->FChildrenNodes.indexOf(this)) : -1;
        if (!FParentNode || !FParentNode->SlotSelected(index + 1))
            p->drawLine(r.topLeft(), r.topRight());
        if (!FParentNode || !FParentNode->SlotSelected(index - 1))
            p->drawLine(r.bottomLeft(), r.bottomRight());
    } else if (FIsHoverd) {
        p->fillRect(FTitleRect, Argb(FHoverdColor));
    }
    // 4. caption
    if (live) {
        QFont f = p->font();
        f.setPixelSize(12);
        f.setBold(selected);
        p->setFont(f);
        p->setPen(Argb(FIsLocked ? LockedColor : DotColor));
        p->setOpacity(Opacity());
        // Keeps H - 4 free on the right, where the padlock has its cell.
        const QRectF textRect(box.right() + 5, 0, std::max(0.0, W - (H - 4) - (box.right() + 5)), H);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetDisplayCaption());
        p->setOpacity(1);
    }
    // 5. eye cell
    if (FShowVisibleIcon) {
        const QRectF cell(scrollX, 0, H, H);
        p->fillRect(cell, Argb(EyeCellColor));
        p->setPen(QPen(Argb(EyeLineColor), 1));
        p->drawLine(QPointF(cell.right() - 0.5, 0), QPointF(cell.right() - 0.5, H));
        QRectF snapped(std::round(eye.left()), std::round(eye.top()), std::round(eye.width()),
                       std::round(eye.height()));
        snapped.adjust(-0.5, -0.5, 0.5, 0.5);
        // A visible component shows the eye picture, chosen by its visibility in the parent and
        // the lock; a hidden one shows an empty box with darker top and left edges. A released row
        // gets just the cell.
        if (live && FComData->IsShow()) {
            if (FTreeView) {
                const QImage &img = FTreeView->EyeImage(FComData->IsShowInParent(), FIsLocked);
                if (!img.isNull())
                    p->drawImage(snapped.adjusted(1, 1, -1, -1), img);
            }
        } else if (live) {
            const QRectF r = snapped.adjusted(3, 3, -3, -3);
            p->setOpacity(FIsLocked ? 0.8 * Opacity() : Opacity());
            p->setPen(QPen(Argb(0xFF999999), 1));
            p->drawLine(r.topLeft(), r.topRight());
            p->drawLine(r.topLeft(), r.bottomLeft());
            p->setPen(QPen(Argb(0xFFFAFAFA), 1));
            p->drawLine(r.topRight(), r.bottomRight());
            p->drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    p->restore();
}

void TOutlineTreeItem::AfterPaint(TCanvas &Canvas)
{
    if (!FTreeView || !FTreeView->ShowLeaveLine() || !FIsExpanded || FChildrenNodes.isEmpty())
        return;
    QPainter *p = Canvas.Painter();
    p->save();
    QPen pen(Argb(EyeLineColor), 1, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({2, 2});
    p->setPen(pen);
    const float titleH = FTitle->Height();
    if (!FExpandRect.isEmpty()) {
        const float x = std::round(FExpandRect.center().x() + FExpandRect.width() / 5) + 0.5f;
        const float y = std::round(FExpandRect.bottom() + 1) + 0.5f;
        // Slot 0 is the lowest row on screen, so the vertical line ends at its middle. If that row
        // is not made yet, the stored top of the slot is used.
        TOutlineTreeItem *first = FChildrenNodes.first();
        const float firstTop = first ? static_cast<float>(first->Y()) : FChildTops.value(0);
        const float bottom = titleH + firstTop + FItemHeight / 2;
        p->drawLine(QPointF(x, y), QPointF(x, bottom));
        for (TOutlineTreeItem *c : FChildrenNodes) {
            // Slots without a row get no branch; they have no stored point for the line to end at.
            if (!c || !c->Visible())
                continue;
            const float cy = titleH + static_cast<float>(c->Y()) + c->FItemHeight / 2;
            p->drawLine(QPointF(x, cy), QPointF(c->FLeavePoint.x(), cy));
        }
    }
    p->restore();
}

QImage TOutlineTreeItem::Thumb()
{
    // Paints the title as a leaf without the eye, so the picture holds neither dot nor eye cell,
    // and puts both flags back afterwards. The size is at least 1 by 1, since QPainter cannot
    // paint on an empty image.
    const bool leaf = FIsLeafItem, eye = FShowVisibleIcon;
    FIsLeafItem = true;
    FShowVisibleIcon = false;
    QImage image(QSize(std::max(1, static_cast<int>(Width())), std::max(1, static_cast<int>(FTitle->Height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        TCanvas canvas(&painter);
        TitlePaint(canvas);
    }
    FIsLeafItem = leaf;
    FShowVisibleIcon = eye;
    return image;
}

QImage TOutlineTreeItem::MakeScreenshotScaleSize(float AScale)
{
    // Every row of the picture is there to be drawn.
    MakeRowsIn(0, Height());
    const QRectF r = AbsoluteRect();
    QImage image(QSize(std::max(1, static_cast<int>(std::ceil(r.width() * AScale))),
                       std::max(1, static_cast<int>(std::ceil(r.height() * AScale)))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A row that is in no scene gives a transparent picture of the right size.
    if (scene()) {
        QPainter painter(&image);
        scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())), r);
    }
    return image;
}

QImage TOutlineTreeItem::MakeScreenshotWithNotScenceScale()
{
    return MakeScreenshotScaleSize(1);
}

// ---------------------------------------------------------------- pointer input

void TOutlineTreeItem::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // Exceptions stop inside the pointer methods, because Qt does not support letting them pass
    // through its event handling.
    try {
        FDownPos = QPointF(X, Y);
        FDownButton = Button;
        FDownShift = Shift;
        // Read and cleared by Click, so one press leads to one action at most.
        FPressedOnItem = true;
        FDoubleClickPress = Shift.testFlag(TShiftStateFlag::ssDouble);
        if (!IsLive()) {
            FCanDblClick = false;
            FIsCanDrag = false;
            return;
        }
        const bool onEye = FVisibleRect.contains(FDownPos);
        FCanDblClick = !onEye;
        TBrimGroup *active = FTreeView ? FTreeView->ActiveGroup() : nullptr;
        // A drag can start only from an unlocked row directly in the active group, and not from
        // the eye, where a press switches visibility.
        FIsCanDrag = !FIsLocked && active && ComParentGroup() == active && !onEye;
    } catch (const std::exception &) {
    }
}

void TOutlineTreeItem::MouseMove(TShiftState Shift, float X, float Y)
{
    try {
        // Once the drag runs, this row still receives the moves and passes them on to the tree
        // view in absolute coordinates.
        if (FTreeView && FTreeView->DragSource() == this) {
            FTreeView->DragMoveTo(LocalToAbsolute(QPointF(X, Y)));
            return;
        }
        if (!FParentNode || !IsLive() || !FIsCanDrag) {
            unsetCursor();
            return;
        }
        if (!FIsLocked && FVisibleRect.contains(QPointF(X, Y)))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        if (Shift.testFlag(TShiftStateFlag::ssShift) || Shift.testFlag(TShiftStateFlag::ssCtrl))
            return;
        if (!Shift.testFlag(TShiftStateFlag::ssLeft) || FIsLocked || !FTreeView || !FTreeView->AllowDrag())
            return;
        // A small move is still a click.
        if (QLineF(FDownPos, QPointF(X, Y)).length() < 4)
            return;
        TBrimGroup *active = FTreeView->ActiveGroup();
        TBrimGroup *parent = ComParentGroup();
        if (!active || parent != active)
            return;
        // A drag carries one component, so a larger selection, or one without this component, is
        // first reduced to this one.
        if (!FComData->IsSelected() || active->SelItems().size() != 1)
            active->SelOneItem(FComData.data());
        if (FTreeView->SelCount() == 1 && FIsEditing) {
            FStartDrag = true;
            // Keeps later moves of the same press from starting the drag again.
            FIsCanDrag = false;
            FTreeView->BeginItemDrag(this);
        }
    } catch (const std::exception &) {
    }
}

void TOutlineTreeItem::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    try {
        if (FTreeView && FTreeView->DragSource() == this) {
            FTreeView->DragDropAt(LocalToAbsolute(QPointF(X, Y)));
            // The press ended as a drop, so a Click that follows must not select the row or switch
            // its visibility as well.
            FPressedOnItem = false;
        }
        FStartDrag = false;
        FIsCanDrag = false;
        if (FTreeView)
            FTreeView->ClearDropFlag();
        IsDoubleClicking = false;
    } catch (const std::exception &) {
    }
}

void TOutlineTreeItem::Click()
{
    try {
        if (!IsLive() || !FTreeView)
            return;
        // Taken and cleared before the early returns below, so a press that is ignored does not
        // count for a later click.
        const bool pressed = FPressedOnItem;
        FPressedOnItem = false;
        // The press was the second of a double click, which DblClick handles; this click is
        // dropped and the slow click count starts over.
        if (FDoubleClickPress) {
            FDoubleClickPress = false;
            ResetLongDblClick();
            return;
        }
        // Entering a group by double click can put a child row under the pointer; the click that
        // then reaches it is ignored once.
        if (FParentNode && FParentNode->IsDoubleClicking) {
            FParentNode->IsDoubleClicking = false;
            return;
        }
        if (FIsLocked)
            return;
        // The first click on an unselected row selects it and starts a new count, so clicks made
        // before do not add up with it.
        if (!FIsSelected)
            ResetLongDblClick();
        if (pressed) {
            // The place of the press decides, not that of the release: on the eye it switches
            // visibility, on the dot it does nothing, elsewhere it selects.
            if (FVisibleRect.contains(FDownPos)) {
                FTreeView->ToggleComVisible(this);
                FTitle->Repaint();
            } else if (!FExpandRect.contains(FDownPos)) {
                FTreeView->ItemClick(this, FDownShift);
            }
        }
        const bool plain = !FDownShift.testFlag(TShiftStateFlag::ssShift) &&
                           !FDownShift.testFlag(TShiftStateFlag::ssCtrl) && FDownButton != TMouseButton::mbRight;
        if (plain && FTitleRect.contains(FDownPos))
            CheckLongDblClick();
        else
            FLongDblClickInterval = 0;
    } catch (const std::exception &) {
    }
}

void TOutlineTreeItem::ResetLongDblClick()
{
    FClickCount = 0;
    FLongDblClickInterval = 0;
}

void TOutlineTreeItem::CheckLongDblClick()
{
    if (!FCanDblClick || !FTreeView)
        return;
    ++FClickCount;
    const quint32 now = FTreeView->TickCount();
    // Unsigned subtraction stays right when the counter wraps: from 4294967196 to 100 gives 200.
    const quint32 elapsed = now - FLongDblClickInterval;
    // Two slow clicks count as a pair when more than 400 and less than 2000 ms lie between them.
    // Clicks at 1000 and 1700 fire; clicks at 1000 and 1300 do not, and the count starts again
    // from 1300. An interval value of 0 means there was no first click.
    if (FLongDblClickInterval != 0 && elapsed > 400 && elapsed < 2000) {
        if (FClickCount % 2 == 0) {
            TBrimGroup *parent = ComParentGroup();
            if (!FIsLocked && parent && parent->IsEditing() && OnLongDblClick)
                OnLongDblClick(this, FTitleRect);
            FClickCount = 0;
            FLongDblClickInterval = 0;
            return;
        }
    }
    FClickCount = 1;
    FLongDblClickInterval = now;
}

void TOutlineTreeItem::DblClick()
{
    try {
        if (!IsLive() || FIsLocked || !FCanDblClick || !FTreeView)
            return;
        // Set before the tree view acts, since entering the group may bring up child rows whose
        // Click looks at this flag.
        IsDoubleClicking = true;
        FTreeView->ItemDblClick(this);
    } catch (const std::exception &) {
    }
}

void TOutlineTreeItem::DoMouseEnter()
{
    TControl::DoMouseEnter();
    try {
        if (!FTreeView)
            return;
        if (!IsLive()) {
            // A released row must not become the hover row, and it also ends the hover of the row
            // before it.
            FTreeView->SetHoverItem(nullptr);
            return;
        }
        FIsHoverd = true;
        FTitle->Repaint();
        FTreeView->SetHoverItem(this);
    } catch (const std::exception &) {
    }
}

void TOutlineTreeItem::DoMouseLeave()
{
    TControl::DoMouseLeave();
    try {
        if (!IsLive())
            return;
        FIsHoverd = false;
        FTitle->Repaint();
        FComData->SetIsHovered(false);
        // Another row may already have become the hover row; only the one still registered may
        // clear it.
        if (FTreeView && FTreeView->HoverItem() == this)
            FTreeView->SetHoverItem(nullptr);
    } catch (const std::exception &) {
    }
}

bool TOutlineTreeItem::ContextPopup(const QPointF &APoint, const QPoint &AScreenPoint)
{
    if (!FTreeView)
        return false;
    // A name being edited is finished first, even if no menu opens afterwards.
    FTreeView->EndEditName();
    if (!IsLive() || FIsLocked || FVisibleRect.contains(APoint) || !FTitleRect.contains(APoint))
        return false;
    // The menu belongs to the direct children of the active group; the group's own row and rows
    // elsewhere return false.
    TBrimGroup *active = FTreeView->ActiveGroup();
    if (!active || FComData.data() == active || ComParentGroup() != active)
        return false;
    // Selects the row before the menu opens, so the menu works on the row under the pointer. A row
    // already selected is left alone, which keeps a multiple selection.
    if (!FIsSelected)
        FTreeView->ItemClick(this, TShiftState());
    if (!FHasPopupMenu)
        return false;
    FTreeView->PopupItemMenu(AScreenPoint);
    return true;
}

bool TOutlineTreeItem::DragOver(TOutlineTreeItem *ASource, const QPointF &APoint)
{
    if (!IsLive() || FComData->Locked() || !ASource || !FTreeView)
        return false;
    // Rows can be dropped only among their siblings, with the root row as the one other source
    // accepted. The drop mark moves only for an accepted source.
    const bool accepted = ASource->FParentNode == FParentNode || ASource == FTreeView->RootItem();
    if (accepted)
        FTreeView->UpdateDropFlag(this, APoint);
    return accepted;
}

void TOutlineTreeItem::DragDrop(TOutlineTreeItem *ASource, const QPointF &APoint)
{
    // The point is local to this row, while the tree view works in absolute coordinates, as for
    // the drag calls in MouseMove and MouseUp.
    if (FTreeView)
        FTreeView->DropItem(ASource, LocalToAbsolute(APoint));
}

void TOutlineTreeItem::DragEnd()
{
    if (FTreeView)
        FTreeView->ClearDropFlag();
    FStartDrag = false;
    FIsCanDrag = false;
}
