// TBrimGroup: aligning, spacing, sizing and reordering the selected children,
// and hit testing for the page editor.
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "talvik/TalvikSystemUtils.h"

#include <algorithm>

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding happens in double, before
// the value is narrowed to float.
float RoundEven(double v)
{
    return static_cast<float>(RoundHalfEven(v));
}

} // namespace

// ---------------------------------------------------------------- arranging

bool TBrimGroup::MoveSelectedChild(TBrimComponent *ACom, float ANewX, float ANewY,
                                   QList<TPropertyUndoEntry> &AEntries)
{
    // Entries hold the new value first, then the old, and are filled before SetPosition because
    // the old value is read from the component. An unchanged axis gets none: a move from (10, 20)
    // to (10, 35) appends only Y with 35 and 20.
    bool moved = false;
    if (ANewX != ACom->X()) {
        AEntries.append({ACom, QStringLiteral("X"), ANewX, ACom->X()});
        moved = true;
    }
    if (ANewY != ACom->Y()) {
        AEntries.append({ACom, QStringLiteral("Y"), ANewY, ACom->Y()});
        moved = true;
    }
    // Both axes are set in one call, so a diagonal move sends one bounds message; a child already
    // in place sends none.
    if (moved) {
        ACom->SetPosition(QPointF(ANewX, ANewY));
        ACom->DispatchEvent(new TBrimComBoundsChangeMessage(), true);
    }
    return moved;
}

// Common end of the arranging commands. Without a page layer everything is skipped, undo included,
// although the children have already been changed.
void TBrimGroup::FinishArrange(const QList<TPropertyUndoEntry> *AProps, const QList<TOrderUndoEntry> *AOrders)
{
    IPageWorkerLayer *layer = PageLayer();
    if (!layer)
        return;
    // A missing editor only skips the selection refresh; undo and the change notice still follow.
    if (IWorkerEditor *editor = layer->GetWorkerEditor())
        editor->UpdateSelection(true);
    // An empty list is not recorded, so aligning what is already aligned leaves no undo step, yet
    // ContentChanged below is still sent.
    if (AProps && !AProps->isEmpty())
        layer->AddPropertyUndo(*AProps);
    if (AOrders && !AOrders->isEmpty())
        layer->AddOrdersUndo(*AOrders);
    layer->ContentChanged(this, CcComProperyChanged);
}

// Works in two passes: the target line is found from all selected children before the first one
// moves, since positions changed on the way would shift the target.
void TBrimGroup::ChangeComsAlignment(TComsAlignment Mode)
{
    if (FSelItems.size() < 2)
        return;
    if (Mode == CaEqualSpaceHori || Mode == CaEqualSpaceVert) {
        SetComsEqualSpace(Mode);
        return;
    }
    QList<TPropertyUndoEntry> entries;
    const QRectF u = GetAvailableComsRect(FSelItems);
    float target = 0;
    switch (Mode) {
    case CaLeft:
        // Starts from a real component, not from 0, which would win over positive positions here
        // and over negative edges in the right and bottom cases.
        target = FSelItems.first()->X();
        for (TBrimComponent *c : FSelItems)
            target = std::min(target, c->X());
        break;
    case CaCenter:
        // For a joint rectangle with left 10 and width 100 the target is 60; a child 30 wide then
        // gets x = 60 - 15 = 45.
        target = RoundEven(u.left() + u.width() / 2);
        break;
    case CaRight:
        // Compares right edges, not positions: children at 10 with width 50 and at 40 with width
        // 30 give 60 and 70, so the first moves to 20.
        target = FSelItems.first()->X() + FSelItems.first()->Width();
        for (TBrimComponent *c : FSelItems)
            target = std::max(target, c->X() + c->Width());
        break;
    case CaTop:
        target = FSelItems.first()->Y();
        for (TBrimComponent *c : FSelItems)
            target = std::min(target, c->Y());
        break;
    case CaMiddle:
        target = RoundEven(u.top() + u.height() / 2);
        break;
    case CaBottom:
        target = FSelItems.first()->Y() + FSelItems.first()->Height();
        for (TBrimComponent *c : FSelItems)
            target = std::max(target, c->Y() + c->Height());
        break;
    default:
        break;
    }
    for (TBrimComponent *c : FSelItems) {
        float x = c->X(), y = c->Y();
        switch (Mode) {
        case CaLeft: x = target; break;
        case CaCenter: x = target - RoundEven(c->Width() / 2.0); break;
        case CaRight: x = target - c->Width(); break;
        case CaTop: y = target; break;
        case CaMiddle: y = target - RoundEven(c->Height() / 2.0); break;
        case CaBottom: y = target - c->Height(); break;
        default: break;
        }
        MoveSelectedChild(c, x, y, entries);
    }
    FinishArrange(&entries, nullptr);
}

void TBrimGroup::SetComsEqualSpace(TComsAlignment Mode)
{
    // The two outer components stay where they are, so there must be at least one between them.
    // This also keeps the divisor of the gap at 2 or more.
    if (FSelItems.size() <= 2)
        return;
    if (Mode != CaEqualSpaceHori && Mode != CaEqualSpaceVert)
        RaiseError(QStringLiteral("Invalid params."));
    const bool hori = Mode == CaEqualSpaceHori;
    auto pos = [hori](TBrimComponent *c) { return hori ? c->X() : c->Y(); };
    auto size = [hori](TBrimComponent *c) { return hori ? c->Width() : c->Height(); };
    struct TCenterRec
    {
        TBrimComponent *Com;
        float Pos;
    };
    QList<TCenterRec> recs;
    double sum = 0;
    for (TBrimComponent *c : FSelItems) {
        recs.append({c, pos(c)});
        sum += size(c);
    }
    // A stable sort keeps the selection order of components with equal positions, so the result
    // does not depend on the sort's internals.
    std::stable_sort(recs.begin(), recs.end(), [](const TCenterRec &a, const TCenterRec &b) { return a.Pos < b.Pos; });
    TBrimComponent *first = recs.first().Com;
    TBrimComponent *last = recs.last().Com;
    const double inner = sum - size(first) - size(last);
    // Example: positions 0, 30, 200 with widths 20, 40, 50. The space between the outer two is
    // 180, less the inner 40 leaves 140, so the gap is 70 and the middle one goes to 90. The gap
    // turns negative when the components do not fit, and they then overlap evenly.
    const float gap = RoundEven((pos(last) - (pos(first) + size(first)) - inner) / (recs.size() - 1));
    QList<TPropertyUndoEntry> entries;
    for (int i = 1; i < recs.size() - 1; ++i) {
        TBrimComponent *prev = recs[i - 1].Com;
        TBrimComponent *c = recs[i].Com;
        // Uses the predecessor's position after its move, so the loop has to run in ascending
        // order. The rounding remainder ends up before the last component: 100 split into three
        // gaps gives 33, 33 and 34.
        const float p = pos(prev) + size(prev) + gap;
        MoveSelectedChild(c, hori ? p : c->X(), hori ? c->Y() : p, entries);
    }
    FinishArrange(&entries, nullptr);
}

void TBrimGroup::ChangeComsSize(TComsSizeMode Mode, float Value)
{
    if (FSelItems.isEmpty())
        return;
    const bool hori = Mode == CsShrikToSmallestHori || Mode == CsGrowToLargestHori || Mode == CsByValueHori;
    float t = 0;
    switch (Mode) {
    case CsShrikToSmallestHori:
    case CsGrowToLargestHori:
        t = FSelItems.first()->Width();
        for (TBrimComponent *c : FSelItems)
            t = Mode == CsShrikToSmallestHori ? std::min(t, c->Width()) : std::max(t, c->Width());
        break;
    case CsShrikToSmallestVert:
    case CsGrowToLargestVert:
        t = FSelItems.first()->Height();
        for (TBrimComponent *c : FSelItems)
            t = Mode == CsShrikToSmallestVert ? std::min(t, c->Height()) : std::max(t, c->Height());
        break;
    case CsByValueHori:
    case CsByValueVert: {
        if (Value <= 0)
            return;
        t = Value;
        const QRectF area = PageLayer() ? PageLayer()->GetComsAvailablePositionArea() : QRectF();
        // Looks for the component that starts furthest right or down. If the new size fits there,
        // those that start earlier end inside the same limit too.
        TBrimComponent *ref = FSelItems.first();
        for (TBrimComponent *c : FSelItems)
            if ((hori ? c->X() : c->Y()) > (hori ? ref->X() : ref->Y()))
                ref = c;
        if (PageLayer()) {
            // With the area ending at 800 and the reference at 700, a value of 150 is cut to 100
            // for the whole selection.
            if (hori && Value + ref->X() > area.right())
                t = static_cast<float>(area.right() - ref->X());
            if (!hori && Value + ref->Y() > area.bottom())
                t = static_cast<float>(area.bottom() - ref->Y());
        }
        break;
    }
    }
    QList<TPropertyUndoEntry> entries;
    for (TBrimComponent *c : FSelItems) {
        // Both old sizes are read before any setter runs, because the proportional case below
        // changes the second side as well.
        const float oldW = c->Width(), oldH = c->Height();
        if (hori) {
            c->SetWidth(t);
            // Records the width read back after the setter, so the entry holds what the component
            // really took, which may differ from t.
            entries.append({c, QStringLiteral("Width"), c->Width(), oldW});
            // Such a component gets the same number for both sides: a width of 120 also makes it
            // 120 high.
            if (c->IsProportionAlways()) {
                c->SetHeight(t);
                entries.append({c, QStringLiteral("Height"), c->Height(), oldH});
            }
        } else {
            c->SetHeight(t);
            entries.append({c, QStringLiteral("Height"), c->Height(), oldH});
            if (c->IsProportionAlways()) {
                c->SetWidth(t);
                entries.append({c, QStringLiteral("Width"), c->Width(), oldW});
            }
        }
    }
    FinishArrange(&entries, nullptr);
}

void TBrimGroup::ChangeComsZOrder(TComsZOrderMode Mode)
{
    if (FSelItems.isEmpty())
        return;
    const int top = static_cast<int>(FItems.size()) - 1;
    // Selected z-orders 2, 3, 4 form a block; 2, 4 do not. A block already at the end it is moving
    // to has nowhere to go, while a selection with gaps may still close up there.
    bool consecutive = true;
    for (int i = 1; i < FSelItems.size(); ++i)
        if (FSelItems[i]->ZOrder() != FSelItems[i - 1]->ZOrder() + 1)
            consecutive = false;
    if (consecutive) {
        const bool up = Mode == TComsZOrderMode::CzBringToFront || Mode == TComsZOrderMode::CzBringForward;
        if (up && FSelItems.last()->ZOrder() == top)
            return;
        if (!up && FSelItems.first()->ZOrder() == 0)
            return;
    }
    // The moves run on a copy with the old z-orders noted beside it, so the index pairs stay
    // matched until the undo entries are built.
    const QList<TBrimComponent *> sel = FSelItems;
    QList<int> noted;
    for (TBrimComponent *c : sel)
        noted.append(c->ZOrder());
    FIsStopZOrderChangedNotify = true;
    QRectF r;
    for (TBrimComponent *c : sel)
        r = r.isNull() ? c->BoundsRect() : r.united(c->BoundsRect());
    switch (Mode) {
    case TComsZOrderMode::CzBringToFront:
        // Taking them from the lowest up leaves the last one topmost and keeps their order among
        // themselves; sending to back runs the other way for the same reason.
        for (TBrimComponent *c : sel)
            c->DoChangeZOrder(top, false);
        break;
    case TComsZOrderMode::CzSendToBack:
        for (int i = static_cast<int>(sel.size()) - 1; i >= 0; --i)
            sel[i]->DoChangeZOrder(0, false);
        break;
    case TComsZOrderMode::CzBringForward: {
        const int lastZ = sel.last()->ZOrder();
        int t = top;
        // Looks for the nearest child above that overlaps the selection's joint rectangle, as
        // passing one that does not overlap would change nothing visible. With the selection
        // ending at 2 and only child 4 overlapping, the step is 2; without any overlap it goes to
        // the top.
        for (int i = lastZ + 1; i <= top; ++i)
            if (FItems[i]->BoundsRect().intersects(r)) {
                t = i;
                break;
            }
        const int step = t - lastZ;
        // The highest goes first: with 1 and 2 selected and a step of 2, child 2 goes to 4, then
        // child 1 to 3. In the reverse order the first move would shift the second child before
        // its own z-order is read.
        for (int i = static_cast<int>(sel.size()) - 1; i >= 0; --i)
            if (sel[i]->ZOrder() != top)
                sel[i]->DoChangeZOrder(sel[i]->ZOrder() + step, false);
        break;
    }
    case TComsZOrderMode::CzBringBackward: {
        const int firstZ = sel.first()->ZOrder();
        int t = 0;
        for (int i = firstZ - 1; i >= 0; --i)
            if (FItems[i]->BoundsRect().intersects(r)) {
                t = i;
                break;
            }
        const int step = t - firstZ;
        for (TBrimComponent *c : sel)
            if (c->ZOrder() != 0)
                c->DoChangeZOrder(c->ZOrder() + step, false);
        break;
    }
    }
    // Has to run before the undo entries are built, since it may shift z-orders again and the
    // entries must hold the final ones.
    SetInvisualComsBringtoFront();
    QList<TOrderUndoEntry> orders;
    const bool forward = Mode == TComsZOrderMode::CzBringToFront || Mode == TComsZOrderMode::CzBringForward;
    for (int k = 0; k < sel.size(); ++k) {
        const int i = forward ? k : static_cast<int>(sel.size()) - 1 - k;
        // Here the old z-order comes before the new one, the opposite of the property entries.
        orders.append({sel[i], noted[i], sel[i]->ZOrder()});
    }
    FIsStopZOrderChangedNotify = false;
    NotificationComsZOrderChanged();
    DispatchEvent(new TBrimGroupChangeComsZOrderMessage(Mode), true);
    FinishArrange(nullptr, &orders);
}

// ---------------------------------------------------------------- hit testing

TBrimComponent *TBrimGroup::GetTopZOrderCom(const QPointF &AbsolutePos, bool IsIgnoreLockedCom)
{
    TBrimComponent *result = nullptr;
    for (TBrimComponent *c : FItems) {
        if (IsIgnoreLockedCom && c->Locked())
            continue;
        // The point is converted into each child's own coordinates before the test. Only direct
        // children are looked at, and of those hit the highest z-order wins.
        if (c->ContainSelectionPoints(c->AbsoluteToLocal(AbsolutePos)))
            if (!result || c->ZOrder() > result->ZOrder())
                result = c;
    }
    return result;
}

TBrimComponent *TBrimGroup::FindLockedComByPoint(const QPointF &P)
{
    const QPointF abs = LocalToAbsolute(P);
    const float scale = PageLayer() ? PageLayer()->GetScaleValue() : 1.0f;
    TBrimComponent *top = nullptr;
    for (TBrimComponent *c : FItems) {
        if (!c->CanEdited())
            continue;
        // Built in absolute coordinates, so the size is multiplied by the page scale: at scale 2 a
        // child 50 wide covers 100.
        QRectF r(c->LocalToAbsolute(QPointF(0, 0)), QSizeF(c->Width() * scale, c->Height() * scale));
        // Widens thin shapes by 2.5 on each side, so a flat line of height 0 can be hit within a
        // band 5 high.
        if (c->TypeID() == QLatin1String("Arrow") || c->TypeID() == QLatin1String("Line"))
            r.adjust(-2.5, -2.5, 2.5, 2.5);
        if (r.contains(abs) && (!top || c->ZOrder() > top->ZOrder()))
            top = c;
    }
    // The lock is tested only on the topmost hit: a locked component covered by an unlocked one is
    // not reported.
    return top && top->Locked() ? top : nullptr;
}

TBrimComponent *TBrimGroup::DoFindTopInteractiveTargetCom(TBrimComponent *ASelCom, const QPointF &AbsolutePos)
{
    auto contains = [](TBrimGroup *g, TBrimComponent *c) {
        for (TBrimComponent *p = c ? c->ParentGroup() : nullptr; p; p = p->ParentGroup())
            if (p == g)
                return true;
        return false;
    };
    TBrimComponent *result = nullptr;
    for (int i = static_cast<int>(FItems.size()) - 1; i >= 0; --i) {
        TBrimComponent *c = FItems[i];
        if (c->TypeID() == QLatin1String("Border"))
            continue;
        if (c->ContainSelectionPoints(c->AbsoluteToLocal(AbsolutePos))) {
            result = c;
            break;
        }
        // An editing group around the selected component is kept as a fallback even when the point
        // misses it. The loop goes on, so a lower child that is really hit replaces it.
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            if (g->IsEditing() && contains(g, ASelCom))
                result = g;
    }
    if (auto *g = dynamic_cast<TBrimGroup *>(result)) {
        QString path;
        if (ASelCom)
            ASelCom->GetGroupPathToRootGroup(path);
        const QStringList ancestors = path.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Descends only into groups that hold the selected component, are among its ancestors, or
        // are scroll views, their direct child groups or panels; any other group is taken as a
        // whole.
        const bool searchFurther = g != ASelCom
                                   && (contains(g, ASelCom) || g->TypeID() == QLatin1String("ScrollView")
                                       || (g->ParentGroup() && g->ParentGroup()->TypeID() == QLatin1String("ScrollView"))
                                       || g->TypeID() == QLatin1String("Panel") || ancestors.contains(g->ID()));
        if (searchFurther)
            if (TBrimComponent *inner = g->DoFindTopInteractiveTargetCom(ASelCom, AbsolutePos))
                result = inner;
    }
    // With no child hit, a nested group answers with itself if the point is inside it, while the
    // root group leaves the result null.
    if (!result && !dynamic_cast<TBrimRootGroup *>(this) && AbsoluteRect().contains(AbsolutePos))
        result = this;
    return result;
}

void TBrimGroup::FindTopInteractiveTargetCom(const QPointF &AbsolutePos, TBrimComponent *&ResultCom)
{
    ResultCom = nullptr;
    TBrimGroup *active = PageLayer() ? PageLayer()->GetActiveGroup() : nullptr;
    if (!active || active->SelItems().isEmpty())
        return;
    TBrimComponent *source = active->SelItems().first();
    ResultCom = DoFindTopInteractiveTargetCom(source, AbsolutePos);
    // Climbs to the nearest ancestor that may be a target; running out of parents ends the loop
    // with null.
    while (ResultCom && !ResultCom->IsSupportSetAsTarget())
        ResultCom = ResultCom->ParentGroup();
    if (dynamic_cast<TBrimRootGroup *>(ResultCom))
        ResultCom = nullptr;
    // A child with the same local rectangle as its master-type parent hides that parent
    // completely, so the parent is returned in its place.
    if (ResultCom && ResultCom->ParentGroup() && TBrimFactory::IsMasterType(ResultCom->ParentGroup()->TypeID())
        && ResultCom->LocalRect() == ResultCom->ParentGroup()->LocalRect())
        ResultCom = ResultCom->ParentGroup();
}

void TBrimGroup::EndEditGroupByClick(float X, float Y)
{
    IPageWorkerLayer *layer = PageLayer();
    if (!layer || layer->GetIsPreview())
        return;
    TBrimGroup *active = layer->GetActiveGroup();
    if (!active || !active->IsEditing())
        return;
    // Compares the click with the joint rectangle of the active group's children, so a click in a
    // gap between them keeps the group in editing.
    if (!active->GetAvailableComsRect(active->Items()).contains(QPointF(X, Y)))
        layer->EndEditGroup(active, true);
}

void TBrimGroup::GroupMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y, bool AIsDoubleClick)
{
    IPageWorkerLayer *layer = PageLayer();
    if (!IsPageWorkerLayer() || !layer || AIsDoubleClick || layer->GetIsPreview())
        return;
    // A press on a visible, unlocked child is left to that child; hidden and locked ones let it
    // through to the page.
    for (TBrimComponent *c : FItems)
        if (c->BoundsRect().contains(QPointF(X, Y)) && c->Visible() && !c->Locked())
            return;
    if (!IsEditing()) {
        if (layer->GetActiveGroup() == this)
            return;
        // The state has to be exactly the left button: left together with Ctrl or Shift is ignored
        // here. A group in editing skips this test.
        if (Shift != TShiftState(TShiftStateFlag::ssLeft))
            return;
    }
    const QPointF abs = LocalToAbsolute(QPointF(X, Y));
    layer->WorkerMouseDown(Button, Shift, abs);
}
