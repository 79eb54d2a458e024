// The repeater's cell synchronisation: repeat IDs tie corresponding
// components of the cells together, and an edit in the attached editing cell
// is repeated in every other attached cell.
#include "components/basic/UBrimComExtsRepeater.h"

#include "components/core/UComXmlHelper.h"
#include "editor/UBrimPageWorker.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

namespace {

using Mode = TCreateComFromXMLZOrderMode;

// Decides whether Subscribe also follows the arrow-point message. A new type with draggable end
// points has to be listed here, or OnArrowPoints will not hear of its edits.
bool IsArrowType(const QString &ATypeID)
{
    return ATypeID == QLatin1String("Arrow") || ATypeID == QLatin1String("Line");
}

// Types that PlaceAt only moves, without setting a size, while their auto-size is on. With
// auto-size off they are placed and sized like the rest.
bool IsSelfSizingType(const QString &ATypeID)
{
    return ATypeID == QLatin1String("Label") || ATypeID == QLatin1String("Link")
           || ATypeID == QLatin1String("Button");
}

// Runs a change on a component with one message class switched off, so that
// the change it raises is not mirrored again.
template <class TMessage, class F>
void Muted(TBrimComponent *ACom, F AChange)
{
    // Only this component and this one message class are switched off. Other messages raised by
    // the change still go out, and handlers drop those whose sender lies outside the editing cell.
    ACom->DisabledExecuteBy<TMessage>();
    try {
        AChange();
    } catch (...) {
        // The class is switched on again before rethrowing, so a failed change does not leave the
        // component mute for later edits. The exception still reaches the caller, which decides
        // whether to skip the cell.
        ACom->EnabledExecuteBy<TMessage>();
        throw;
    }
    ACom->EnabledExecuteBy<TMessage>();
}

// Text form in which OnArrowPoints writes points into the component XML. Coordinates are rounded
// to whole numbers, so (2.6, 7.2) becomes "(3,7)".
QString PointText(const QPointF &P)
{
    return QStringLiteral("(%1,%2)").arg(RoundHalfEven(P.x())).arg(RoundHalfEven(P.y()));
}

} // namespace

// ---------------------------------------------------------------- repeat IDs

TBrimComponent *TBrimRepeater::FindCounterpart(TBrimComponent *AIn, const QString &ARepeatID)
{
    // An empty ID counts as no match. Without this test, a component still lacking an ID would be
    // paired with the first other one that lacks one.
    if (!AIn || ARepeatID.isEmpty())
        return nullptr;
    // AIn itself is tested before its children, so searching a cell for the cell's own ID returns
    // the cell. Callers that must not touch the cell or the group they start from compare the
    // result with it. The search goes depth first and the first match wins.
    if (AIn->RepeatID() == ARepeatID)
        return AIn;
    if (auto *g = dynamic_cast<TBrimGroup *>(AIn))
        for (TBrimComponent *c : g->Items())
            if (TBrimComponent *found = FindCounterpart(c, ARepeatID))
                return found;
    return nullptr;
}

// Fills in missing IDs through the whole subtree, ACom included. IDs already set are kept, since
// replacing one would cut the tie to its counterparts in the other cells.
void TBrimRepeater::CompleteRepeatIDs(TBrimComponent *ACom)
{
    if (!ACom)
        return;
    if (ACom->RepeatID().isEmpty())
        ACom->SetRepeatID(NewGUIDString());
    if (auto *g = dynamic_cast<TBrimGroup *>(ACom))
        for (TBrimComponent *c : g->Items())
            CompleteRepeatIDs(c);
}

// Pairs the two trees by child index, not by type or name, so both must hold their children in the
// same order.
bool TBrimRepeater::CopyRepeatIDs(TBrimComponent *ASource, TBrimComponent *ATarget)
{
    // The ID is written before the structures are compared. When the result is false, the part of
    // the target visited up to the mismatch already carries the source's IDs.
    ATarget->SetRepeatID(ASource->RepeatID());
    auto *source = dynamic_cast<TBrimGroup *>(ASource);
    if (!source)
        return true;
    auto *target = dynamic_cast<TBrimGroup *>(ATarget);
    // Only a target with too few children fails. With 2 children in the source and 3 in the
    // target, the first two are paired, the third keeps its own ID and the result is still true.
    if (!target || target->Items().size() < source->Items().size())
        return false;
    for (int i = 0; i < source->Items().size(); ++i)
        if (!CopyRepeatIDs(source->Items()[i], target->Items()[i]))
            return false;
    return true;
}

// Gives all attached cells the seed's IDs. A cell whose structure differs is detached if another
// cell still follows the seed, and its components without an ID receive fresh ones.
void TBrimRepeater::PropagateRepeatIDsFromSeed()
{
    TBrimRepeaterItem *seed = SeedCell();
    if (!seed)
        return;
    for (TBrimRepeaterItem *c : Cells()) {
        if (c == seed || c->IsDetached())
            continue;
        if (CopyRepeatIDs(seed, c))
            continue;
        if (c->CanDetach())
            c->SetDetachedFlag(true);
        if (!c->Items().isEmpty())
            CompleteRepeatIDs(c);
        // The cell as a whole keeps the seed cell's ID even after a mismatch. Handlers look up the
        // counterpart of the edited group by ID, and that group may be the cell itself.
        c->SetRepeatID(seed->RepeatID());
    }
}

// ---------------------------------------------------------------- subscriptions

void TBrimRepeater::Subscribe(TBrimComponent *ACom)
{
    if (!ACom)
        return;
    // Messages reach only components someone follows; the repeater follows
    // what it mirrors.
    ACom->FreeNotification(this);
    // A cell gets no property, state, z-order or bounds listener, because its own place and size
    // belong to the grid and are not an edit to mirror. It is still followed as a group for
    // whatever happens to its content.
    auto *cell = dynamic_cast<TBrimRepeaterItem *>(ACom);
    if (!cell) {
        ACom->AddEventListener<TBrimComPropertyChangeMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnPropertyChange));
        ACom->AddEventListener<TBrimComStateChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnStateChange));
        ACom->AddEventListener<TBrimComZOrderChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnZOrderChange));
        ACom->AddEventListener<TBrimComBoundsChangeMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnBoundsChange));
    }
    if (IsArrowType(ACom->TypeID()))
        ACom->AddEventListener<TBrimArrowPointChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnArrowPoints));
    if (dynamic_cast<IAutoFitCom *>(ACom))
        ACom->AddEventListener<TBrimAutoFitMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnAutoFit));
    // Groups also report creation, removal, grouping, reordering and edit state of their content.
    // The recursion reaches nested groups, so calling Subscribe on a cell covers everything inside
    // it.
    if (auto *g = dynamic_cast<TBrimGroup *>(ACom)) {
        g->AddEventListener<TBrimCreateNewComMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnNewCom));
        g->AddEventListener<TBrimGroupMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnGrouping));
        g->AddEventListener<TBrimUnGroupMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnUnGrouping));
        g->AddEventListener<TBrimGroupChangeComsZOrderMessage>(
            TBrimCustomMessageEvent(this, &TBrimRepeater::OnComsZOrderChanged));
        g->AddEventListener<TBrimComRemovedFromRepeaterMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnRemoved));
        g->AddEventListener<TBrimCreateComsFromXMLMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnComsAddFromXML));
        g->AddEventListener<TBrimGroupEditChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnEditingState));
        for (TBrimComponent *c : g->Items())
            Subscribe(c);
    }
}

// Counterpart of Subscribe over the same subtree. Every message class is removed without repeating
// the type tests, so a listener added in Subscribe needs its matching line here.
void TBrimRepeater::Unsubscribe(TBrimComponent *ACom)
{
    if (!ACom)
        return;
    ACom->RemoveEventListener<TBrimComPropertyChangeMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnPropertyChange));
    ACom->RemoveEventListener<TBrimComStateChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnStateChange));
    ACom->RemoveEventListener<TBrimComZOrderChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnZOrderChange));
    ACom->RemoveEventListener<TBrimComBoundsChangeMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnBoundsChange));
    ACom->RemoveEventListener<TBrimArrowPointChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnArrowPoints));
    ACom->RemoveEventListener<TBrimAutoFitMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnAutoFit));
    ACom->RemoveEventListener<TBrimCreateNewComMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnNewCom));
    ACom->RemoveEventListener<TBrimGroupMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnGrouping));
    ACom->RemoveEventListener<TBrimUnGroupMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnUnGrouping));
    ACom->RemoveEventListener<TBrimGroupChangeComsZOrderMessage>(
        TBrimCustomMessageEvent(this, &TBrimRepeater::OnComsZOrderChanged));
    ACom->RemoveEventListener<TBrimComRemovedFromRepeaterMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnRemoved));
    ACom->RemoveEventListener<TBrimCreateComsFromXMLMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnComsAddFromXML));
    ACom->RemoveEventListener<TBrimGroupEditChangedMessage>(TBrimCustomMessageEvent(this, &TBrimRepeater::OnEditingState));
    if (auto *g = dynamic_cast<TBrimGroup *>(ACom))
        for (TBrimComponent *c : g->Items())
            Unsubscribe(c);
}

// Rebuilds a cell from the first other attached cell. It does nothing when there is no such cell,
// and it leaves the detached flag of ACell as it is, so the caller has to set that.
void TBrimRepeater::RestoreCellFromSeed(TBrimRepeaterItem *ACell)
{
    TBrimRepeaterItem *seed = nullptr;
    // ACell is skipped even if it is attached; otherwise it could be chosen as its own source and
    // be emptied and refilled from itself.
    for (TBrimRepeaterItem *c : Cells())
        if (c != ACell && !c->IsDetached()) {
            seed = c;
            break;
        }
    if (!ACell || !seed)
        return;
    QString xml = QStringLiteral("<controls>");
    for (TBrimComponent *c : seed->Items())
        xml += ComXmlText(c);
    xml += QStringLiteral("</controls>");
    // The seed's components stay alive beside the copy, so the control IDs in the text are reset
    // before anything is created from it.
    TComXmlHelper::ResetControlIDs(xml, 0);
    // Listeners go first, so that emptying the cell is not taken for a user's deletion and
    // repeated in the other cells by OnRemoved.
    Unsubscribe(ACell);
    // A separate list is needed because the deletions below change the cell's item list while it
    // is being walked.
    const QList<TBrimComponent *> own = ACell->Items();
    ACell->BeforeDelComs(&own);
    ACell->NotificationComsRemove(own);
    for (TBrimComponent *c : own)
        ACell->DeleteCom2(c, false, false, false);
    QList<TBrimComponent *> created;
    ACell->CreateComItemsByXMLStr(xml, &created, QPointF(0, 0), Mode::zmAuto, false);
    // The copies were created from the seed's items in order, so pairing by index gives each the
    // right ID. Subscribing comes last, which keeps the creation itself from being handled as an
    // edit.
    CopyRepeatIDs(seed, ACell);
    Subscribe(ACell);
}

// ---------------------------------------------------------------- helpers

QList<TBrimRepeaterItem *> TBrimRepeater::OtherCells() const
{
    // With no cell being edited the comparison excludes nothing, and all attached cells are
    // returned. Handlers that clear FEditingItem therefore have to finish mirroring first.
    QList<TBrimRepeaterItem *> list;
    for (TBrimRepeaterItem *c : Cells())
        if (c != FEditingItem && !c->IsDetached())
            list << c;
    return list;
}

// Gate for nearly all handlers: edits in a detached cell stay in that cell. FEditingItem is a
// QPointer and turns null when the cell is destroyed, so the test also covers a deleted cell.
bool TBrimRepeater::EditingAttached() const
{
    return FEditingItem && !FEditingItem->IsDetached();
}

// Climbs from the component to the cell directly under this repeater. A cell belonging to a
// repeater nested inside is passed over because its parent is another group, and the climb goes on
// to the outer cell. A cell passed in returns itself.
TBrimRepeaterItem *TBrimRepeater::CellOf(TBrimComponent *ACom) const
{
    for (TBrimComponent *c = ACom; c; c = c->ParentGroup())
        if (auto *cell = dynamic_cast<TBrimRepeaterItem *>(c))
            if (cell->ParentGroup() == this)
                return cell;
    return nullptr;
}

// While a group is being edited, its children's positions include an offset that the mirrored
// groups do not have. With a position of (120, 80) and an offset of (100, 50), the counterpart
// belongs at (20, 30).
QPointF TBrimRepeater::PosInEditingFrame(TBrimComponent *ACom) const
{
    TBrimGroup *g = ACom->ParentGroup();
    if (g && g->IsEditing())
        return ACom->Position() - g->ItemsOldAvailablePosBeforeEdit();
    return ACom->Position();
}

// Moves and sizes the counterpart of one component in one cell. ARect is in the coordinates of the
// counterpart's parent group. A missing counterpart is ignored, and so is the cell itself, whose
// bounds are set by the grid.
void TBrimRepeater::PlaceAt(TBrimRepeaterItem *ACell, const QString &ARepeatID, const QRectF &ARect,
                            bool AChildrenFollow)
{
    TBrimComponent *c = FindCounterpart(ACell, ARepeatID);
    if (!c || c == ACell)
        return;
    auto *g = dynamic_cast<TBrimGroup *>(c);
    const bool follow = g ? g->IsAllowChildChangeByResize() : false;
    // Resizing a group may drag its children along. Callers that place the children separately, or
    // want them left alone, pass false; the group's former setting is put back at the end.
    if (g && !AChildrenFollow)
        g->SetIsAllowChildChangeByResize(false);
    Muted<TBrimComBoundsChangeMessage>(c, [&] {
        if (IsSelfSizingType(c->TypeID()) && c->IsAutoSize()) {
            // Self-sizing texts keep their size and follow their alignment.
            const QVariant h = c->GetComponentPropValue(QStringLiteral("TextHAlignEnum"));
            const QString align = h.toString();
            // Default is left alignment. For a rectangle from 10 to 110 and a text 40 wide, a
            // centred text lands at 60 - 20 = 40 and a right-aligned one at 110 - 40 = 70, so
            // texts of different length keep the same anchor in each cell.
            float x = static_cast<float>(ARect.left());
            if (align.contains(QLatin1String("Center")))
                x = static_cast<float>(RoundHalfEven(ARect.center().x()) - c->Width() / 2);
            else if (align.contains(QLatin1String("Right")) || align.contains(QLatin1String("Trailing")))
                x = static_cast<float>(ARect.right() - c->Width());
            c->SetPosition(QPointF(x, ARect.top()));
        } else {
            c->SetPosition(ARect.topLeft());
            c->SetSize(static_cast<float>(ARect.width()), static_cast<float>(ARect.height()));
        }
    });
    if (g)
        g->SetIsAllowChildChangeByResize(follow);
}

// ---------------------------------------------------------------- handlers

void TBrimRepeater::OnPropertyChange(TBrimCustomMessage *AMessage)
{
    // Repeats a changed property in the counterparts by reading the current value from the sender,
    // since the message is used only for the name and the force flag.
    auto *m = static_cast<TBrimComPropertyChangeMessage *>(AMessage);
    auto *com = dynamic_cast<TBrimComponent *>(m->Sender());
    if (!com || !EditingAttached() || CellOf(com) != FEditingItem)
        return;
    const QString name = m->PropName();
    // Position and size are left to OnBoundsChange. Content such as "Text" or "IconData" may
    // differ from cell to cell, so it is mirrored only when the message forces it; other
    // properties pass straight through.
    const bool pass = !(name == QLatin1String("X") || name == QLatin1String("Y") || name == QLatin1String("Width")
                        || name == QLatin1String("Height"))
                      && (m->IsForceApply()
                          || !QStringList{"Text", "MultilineText", "RemarkText", "IconData", "IconAsset", "URL",
                                          "ExternalURL", "AlarmText"}
                                  .contains(name));
    if (pass) {
        // The two lock properties are read and written through their own accessors, not by name.
        // The same two cases must appear in the reading part here and in the writing part below.
        QVariant value;
        if (name == QLatin1String("Locked"))
            value = com->Locked();
        else if (name == QLatin1String("SizeLocked"))
            value = com->SizeLocked();
        else
            value = com->GetComponentPropValue(name);
        // The update bracket covers all cells. Errors from single cells are swallowed inside the
        // loop, so EndUpdate is reached and the bracket stays balanced.
        BeginUpdate();
        for (TBrimRepeaterItem *cell : OtherCells()) {
            TBrimComponent *cp = FindCounterpart(cell, com->RepeatID());
            if (!cp)
                continue;
            try {
                Muted<TBrimComPropertyChangeMessage>(cp, [&] {
                    if (name == QLatin1String("Locked"))
                        cp->SetIsLocked(value.toBool(), false);
                    else if (name == QLatin1String("SizeLocked"))
                        cp->SetSizeLocked(value.toBool());
                    else
                        cp->SetComponentPropValue(name, value);
                });
            } catch (...) {
                // A cell that cannot take the value keeps its own.
            }
        }
        EndUpdate();
    }
    // Runs even if the property was not mirrored, because a cell's own text can still change its
    // size and has to be taken into the layout and the seed XML.
    FullUpdate();
    RefreshSeedXML();
}

void TBrimRepeater::OnStateChange(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimComStateChangedMessage *>(AMessage);
    auto *com = dynamic_cast<TBrimComponent *>(m->Sender());
    if (!com || !m->State() || !EditingAttached() || CellOf(com) != FEditingItem)
        return;
    // No muting is needed against a loop here: a state message raised by a counterpart comes from
    // a cell other than the editing one and is dropped by the test above.
    for (TBrimRepeaterItem *cell : OtherCells())
        if (TBrimComponent *cp = FindCounterpart(cell, com->RepeatID()))
            cp->States().UpdateItem(m->State());
}

void TBrimRepeater::OnZOrderChange(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimComZOrderChangedMessage *>(AMessage);
    auto *com = dynamic_cast<TBrimComponent *>(m->Sender());
    if (!com || !EditingAttached() || CellOf(com) != FEditingItem)
        return;
    // The same index is used in each counterpart's parent, which gives the same stacking as long
    // as the cells hold their children in the same order.
    for (TBrimRepeaterItem *cell : OtherCells()) {
        TBrimComponent *cp = FindCounterpart(cell, com->RepeatID());
        if (!cp || !cp->ParentGroup())
            continue;
        Muted<TBrimComZOrderChangedMessage>(cp, [&] { cp->ParentGroup()->MoveComToZOrder(cp, m->NewZOrder()); });
    }
}

void TBrimRepeater::OnBoundsChange(TBrimCustomMessage *AMessage)
{
    auto *com = dynamic_cast<TBrimComponent *>(AMessage->Sender());
    if (!com || !EditingAttached() || CellOf(com) != FEditingItem)
        return;
    TBrimGroup *group = com->ParentGroup();
    // In a group with automatic layout the content decides the size. The remembered bounds take
    // over the new size but keep their position, so they do not hold a size from before the
    // change.
    if (group && group->IsChildrenLayoutAutoSize()) {
        QRectF old = group->OldBoundBeforeEdit();
        old.setSize(group->GetAvailableComsRect(group->Items()).size());
        group->SetOldBoundBeforeEdit(old);
    }
    QRectF rect(PosInEditingFrame(com), com->Size());
    // A cell's only component cannot shift against anything, so moving it moves the whole
    // repeater. Dragged to (15, 5), it returns to (0, 0), the repeater and its remembered bounds
    // shift by (15, 5), and the others are placed at (0, 0).
    if (group == FEditingItem && FEditingItem->Items().size() == 1) {
        const QPointF p = com->Position();
        com->SetPosition(QPointF(0, 0));
        SetOldBoundBeforeEdit(OldBoundBeforeEdit().translated(p));
        SetPosition(Position() + p);
        rect.moveTopLeft(QPointF(0, 0));
    }
    // Children follow here, so resizing a group in the editing cell scales the mirrored groups'
    // content under their own resize setting.
    for (TBrimRepeaterItem *cell : OtherCells())
        PlaceAt(cell, com->RepeatID(), rect, true);
    FullUpdate();
    RefreshSeedXML();
}

void TBrimRepeater::OnArrowPoints(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimArrowPointChangedMessage *>(AMessage);
    auto *com = dynamic_cast<TBrimComponent *>(m->Sender());
    if (!com || !EditingAttached() || CellOf(com) != FEditingItem)
        return;
    for (TBrimRepeaterItem *cell : OtherCells()) {
        TBrimComponent *cp = FindCounterpart(cell, com->RepeatID());
        if (!cp)
            continue;
        // The counterpart is written out, its three points are replaced, and it is read back.
        // Everything else therefore keeps the counterpart's own values, while the points arrive
        // rounded to whole numbers.
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("control");
        cp->PropertyToXML(n);
        WriteChildStr(n, QStringLiteral("controlPoint"), PointText(m->ControllPoint()));
        WriteChildStr(n, QStringLiteral("startPoint"), PointText(m->StartPoint()));
        WriteChildStr(n, QStringLiteral("endPoint"), PointText(m->EndPoint()));
        Muted<TBrimArrowPointChangedMessage>(cp, [&] { cp->XMLToProperty(n); });
    }
}

void TBrimRepeater::OnAutoFit(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimAutoFitMessage *>(AMessage);
    auto *com = dynamic_cast<TBrimComponent *>(m->Sender());
    if (!com || !m->AutoFitMethod() || !EditingAttached() || CellOf(com) != FEditingItem)
        return;
    for (TBrimRepeaterItem *cell : OtherCells()) {
        // A missing counterpart and one that cannot auto-fit are both skipped by the cast below,
        // since casting a null pointer gives null.
        TBrimComponent *cp = FindCounterpart(cell, com->RepeatID());
        if (auto *fit = dynamic_cast<IAutoFitCom *>(cp))
            Muted<TBrimAutoFitMessage>(cp, [&] { m->AutoFitMethod()(fit, m->AutoFitParams(), false); });
    }
}

void TBrimRepeater::OnNewCom(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimCreateNewComMessage *>(AMessage);
    TBrimGroup *group = m->Group();
    TBrimComponent *newCom = m->NewCom();
    if (!group || !newCom || !EditingAttached() || CellOf(group) != FEditingItem)
        return;
    // IDs have to be complete before the XML is taken below, because nothing later in this method
    // assigns any to the copies.
    CompleteRepeatIDs(group);
    Subscribe(newCom);
    // The new component may sit in a nested group, so its place is worked out through absolute
    // coordinates and expressed relative to the editing cell, a frame that all cells share.
    const QPointF absolute = newCom->LocalToAbsolute(QPointF(0, 0));
    const QPointF inCell = FEditingItem->AbsoluteToLocal(absolute);
    QString xml = QStringLiteral("<controls>") + ComXmlText(newCom) + QStringLiteral("</controls>");
    for (TBrimRepeaterItem *cell : OtherCells()) {
        // If the group has no counterpart in a cell, the copy goes directly into the cell instead
        // of being lost.
        TBrimGroup *target = dynamic_cast<TBrimGroup *>(FindCounterpart(cell, group->RepeatID()));
        if (!target)
            target = cell;
        QString copy = xml;
        TComXmlHelper::ResetControlIDs(copy, 0);
        QList<TBrimComponent *> created;
        try {
            Muted<TBrimCreateNewComMessage>(
                target, [&] { target->CreateComItemsByXMLStr(copy, &created, QPointF(0, 0), Mode::zmAuto, false); });
        } catch (...) {
            // A cell that fails is left out, and the remaining cells still get their copy.
            continue;
        }
        // For a nested target the point is converted from cell to group coordinates. With inCell
        // at (50, 40) and an unscaled group at (30, 10) in the cell, the copy is placed at (20,
        // 30).
        QPointF pos = inCell;
        if (target != cell)
            pos = target->AbsoluteToLocal(cell->LocalToAbsolute(inCell));
        for (TBrimComponent *c : created) {
            // Copies outside the editing cell take no mouse hits of their own. Children are then
            // held still while the frame is sized, as the copied XML already has them in place.
            c->SetHitTest(false);
            auto *g = dynamic_cast<TBrimGroup *>(c);
            const bool follow = g ? g->IsAllowChildChangeByResize() : false;
            if (g)
                g->SetIsAllowChildChangeByResize(false);
            c->SetPosition(pos);
            c->SetSize(newCom->Width(), newCom->Height());
            if (g)
                g->SetIsAllowChildChangeByResize(follow);
        }
        // Subscribed only after creation and placement, and from the target downwards, so that the
        // new copies are followed too.
        Subscribe(target);
    }
    FullUpdate();
    RefreshSeedXML();
}

void TBrimRepeater::OnComsAddFromXML(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimCreateComsFromXMLMessage *>(AMessage);
    auto *group = dynamic_cast<TBrimGroup *>(m->Sender());
    if (!group || !EditingAttached() || CellOf(group) != FEditingItem)
        return;
    // The components were added to the group before the message arrived, so following the group
    // again picks them up.
    Subscribe(group);
    int failed = 0;
    for (TBrimRepeaterItem *cell : OtherCells()) {
        auto *target = dynamic_cast<TBrimGroup *>(FindCounterpart(cell, group->RepeatID()));
        if (!target)
            continue;
        // Each cell works on its own copy, because resetting the control IDs changes the text.
        QString xml = m->XMLStr();
        QList<TBrimComponent *> created;
        try {
            TComXmlHelper::ResetControlIDs(xml, static_cast<int>(target->Items().size()));
            target->CreateComItemsByXMLStr(xml, &created, m->Point(), m->ZorderMode(), false);
        } catch (...) {
            ++failed;
            continue;
        }
        Subscribe(target);
        for (TBrimComponent *c : target->Items())
            c->SetHitTest(false);
        // The selection in the edited group stands for the components just added. Their
        // counterparts are moved to the same bounds, with children held still because the XML
        // already placed them.
        for (TBrimComponent *sel : group->SelItems())
            PlaceAt(cell, sel->RepeatID(), QRectF(PosInEditingFrame(sel), sel->Size()), false);
    }
    FullUpdate();
    // The error is raised only after all cells were tried and the layout was updated. If one of
    // three cells fails, the other two still receive the components.
    if (failed > 0)
        RaiseError(QStringLiteral("TBrimRepeater.OnComsAddFromXML : The XML data is too old !!!"));
}

void TBrimRepeater::OnComsZOrderChanged(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimGroupChangeComsZOrderMessage *>(AMessage);
    auto *group = dynamic_cast<TBrimGroup *>(m->Sender());
    if (!group || !EditingAttached() || CellOf(group) != FEditingItem)
        return;
    for (TBrimRepeaterItem *cell : OtherCells()) {
        auto *target = dynamic_cast<TBrimGroup *>(FindCounterpart(cell, group->RepeatID()));
        if (!target)
            continue;
        // ChangeComsZOrder works on the selection, so the counterparts of the selected components
        // are selected for the moment and the selection is cleared again afterwards.
        Muted<TBrimGroupChangeComsZOrderMessage>(target, [&] {
            target->SelNone(false);
            for (TBrimComponent *sel : group->SelItems())
                if (TBrimComponent *cp = FindCounterpart(target, sel->RepeatID()); cp && cp != target)
                    target->AddComToSelItems(cp);
            // The mirrored moves raise z-order messages of their own.
            for (TBrimComponent *c : target->SelItems())
                c->DisabledExecuteBy<TBrimComZOrderChangedMessage>();
            target->ChangeComsZOrder(m->ZorderMode());
            for (TBrimComponent *c : target->SelItems())
                c->EnabledExecuteBy<TBrimComZOrderChangedMessage>();
            target->SelNone(false);
        });
    }
}

void TBrimRepeater::OnRemoved(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimComRemovedFromRepeaterMessage *>(AMessage);
    auto *group = dynamic_cast<TBrimGroup *>(m->Sender());
    // Tests FEditingItem itself instead of EditingAttached, because deletions in a detached cell
    // are carried out here as well.
    if (!group || !m->ComList() || !FEditingItem || CellOf(group) != FEditingItem)
        return;
    // IDs are collected up front, since the deletions below destroy the components the message's
    // list points to.
    QStringList ids;
    for (TBrimComponent *c : *m->ComList())
        ids << c->RepeatID();
    // Unlike the other handlers, this one includes the editing cell: the components are still
    // there when the message arrives, and the loop below deletes them in it and in all attached
    // cells alike.
    QList<TBrimRepeaterItem *> cells;
    if (FEditingItem->IsDetached())
        cells << FEditingItem;
    else
        for (TBrimRepeaterItem *c : Cells())
            if (!c->IsDetached())
                cells << c;
    const bool detached = FEditingItem->IsDetached();
    for (TBrimRepeaterItem *cell : cells) {
        try {
            // In a detached cell the IDs need not be unique: delete what the
            // user selected there.
            TBrimGroup *target = nullptr;
            if (detached)
                target = group;
            else
                target = dynamic_cast<TBrimGroup *>(FindCounterpart(cell, group->RepeatID()));
            if (!target)
                continue;
            // The list is complete before the first deletion, as deleting changes the target's
            // items. In attached cells only direct children of the target with a matching ID are
            // taken.
            const QList<TBrimComponent *> doomed = [&] {
                QList<TBrimComponent *> list;
                if (detached) {
                    list = *m->ComList();
                } else {
                    for (TBrimComponent *c : target->Items())
                        if (ids.contains(c->RepeatID()))
                            list << c;
                }
                return list;
            }();
            for (TBrimComponent *c : doomed) {
                Unsubscribe(c);
                Muted<TBrimComRemovedFromRepeaterMessage>(cell, [&] { target->DeleteCom2(c, false, false, false); });
            }
        } catch (...) {
            // The cell keeps what could not be removed.
        }
    }
    IPageWorkerLayer *layer = PageLayer();
    // An empty attached cell leaves the repeater with nothing to repeat, so the repeater itself is
    // removed. A detached cell may be empty without that consequence.
    if (FEditingItem && FEditingItem->Items().isEmpty() && !FEditingItem->IsDetached()) {
        TBrimGroup *parent = ParentGroup();
        // Editing is closed level by level until the repeater's parent or the root is active,
        // because the repeater is about to be deleted from that parent. If closing a level changes
        // nothing, the loop stops instead of running forever.
        if (layer)
            while (layer->GetActiveGroup() && layer->GetActiveGroup() != parent
                   && layer->GetActiveGroup() != layer->GetRootGroup()) {
                TBrimGroup *before = layer->GetActiveGroup();
                layer->EndEditGroup(before, false);
                if (layer->GetActiveGroup() == before)
                    break;
            }
        if (parent) {
            parent->SelNone(false);
            // Frees this repeater: nothing may touch it afterwards.
            parent->DeleteCom2(this, true, false, true);
        }
        return;
    }
    // Removing components can shift those that remain in the active group, so their counterparts
    // are placed again. Children are held still, as only the frames are compared here.
    if (EditingAttached() && layer && layer->GetActiveGroup()) {
        for (TBrimComponent *c : layer->GetActiveGroup()->Items())
            for (TBrimRepeaterItem *cell : OtherCells())
                PlaceAt(cell, c->RepeatID(), QRectF(PosInEditingFrame(c), c->Size()), false);
    }
    FullUpdate();
}

void TBrimRepeater::OnEditingState(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimGroupEditChangedMessage *>(AMessage);
    auto *group = dynamic_cast<TBrimGroup *>(m->Sender());
    if (!group)
        return;
    // A cell of a nested repeater has another parent and is treated below as an ordinary group
    // inside the editing cell.
    auto *cell = dynamic_cast<TBrimRepeaterItem *>(group);
    if (cell && cell->ParentGroup() != this)
        cell = nullptr;
    if (m->IsEdit()) {
        if (cell) {
            FEditingItem = cell;
            FIsOpen = true;
            FNeedAdjustItemPos = true;
        }
        return;
    }
    if (cell) {
        // Union of the children's bounds. A null result means there is nothing with an extent, and
        // the cell is then left as it is.
        const QRectF r = [&] {
            QRectF b;
            for (TBrimComponent *c : cell->Items())
                b = b.isNull() ? c->BoundsRect() : b.united(c->BoundsRect());
            return b;
        }();
        // The content is moved so that it starts at (0, 0), and the repeater takes up the
        // difference, so nothing moves on the page. With bounds starting at (-10, 5), the children
        // shift by (10, -5) and the repeater by (-10, 5). While the repeater is itself being
        // edited, its remembered bounds are shifted instead.
        if (!r.isNull() && r.topLeft() != QPointF(0, 0)) {
            for (TBrimComponent *c : cell->Items())
                c->SetPosition(c->Position() - r.topLeft());
            if (IsEditing())
                SetOldBoundBeforeEdit(OldBoundBeforeEdit().translated(r.topLeft()));
            else
                SetPosition(Position() + r.topLeft());
        }
        // Runs after the shift to (0, 0) and before FEditingItem is cleared, since OtherCells
        // relies on it to leave out the source cell.
        if (cell == FEditingItem && !cell->IsDetached())
            for (TBrimComponent *c : cell->Items())
                for (TBrimRepeaterItem *other : OtherCells())
                    PlaceAt(other, c->RepeatID(), c->BoundsRect(), false);
        RefreshSeedXML();
        // The closing message may come from a cell that is no longer the editing one; only the
        // current one ends the session. FullUpdate then already sees the repeater as closed.
        if (cell == FEditingItem) {
            FIsOpen = false;
            FEditingItem = nullptr;
            FullUpdate();
        }
        return;
    }
    if (EditingAttached() && CellOf(group) == FEditingItem) {
        // The frame is placed first with its children following, then each direct child gets its
        // exact bounds. In the opposite order, resizing the frame could move the children again.
        for (TBrimRepeaterItem *other : OtherCells()) {
            PlaceAt(other, group->RepeatID(), QRectF(PosInEditingFrame(group), group->Size()), true);
            for (TBrimComponent *c : group->Items())
                PlaceAt(other, c->RepeatID(), c->BoundsRect(), false);
        }
        FullUpdate();
    }
}

void TBrimRepeater::OnGrouping(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimGroupMessage *>(AMessage);
    auto *parent = dynamic_cast<TBrimGroup *>(m->Sender());
    TBrimGroup *newGroup = m->NewGroup();
    if (!parent || !newGroup || !m->ComList() || !EditingAttached() || CellOf(parent) != FEditingItem)
        return;
    // One fresh ID for the new group, handed to each mirrored group below, so that later edits of
    // the group find their counterparts.
    newGroup->SetRepeatID(NewGUIDString());
    Subscribe(newGroup);
    // Grouping outside the active group is the page editor's own.
    auto *worker = dynamic_cast<TBrimPageWorker *>(PageLayer());
    for (TBrimRepeaterItem *cell : OtherCells()) {
        auto *target = dynamic_cast<TBrimGroup *>(FindCounterpart(cell, parent->RepeatID()));
        if (!target)
            target = cell;
        // All members must have a counterpart directly inside the target. On the first miss the
        // loop stops, the count falls short, for example 1 of 3, and no partial group is made.
        QList<TBrimComponent *> members;
        for (TBrimComponent *c : *m->ComList()) {
            TBrimComponent *cp = FindCounterpart(target, c->RepeatID());
            if (!cp || cp == target || cp->ParentGroup() != target)
                break;
            members << cp;
        }
        TBrimGroup *mirrored = nullptr;
        if (worker && members.size() == m->ComList()->size()) {
            // Grouping takes components out of the target and adds a new group to it, so the
            // removal and creation messages are muted along with the grouping one. They are
            // switched on again whether or not the call fails.
            target->DisabledExecuteBy<TBrimGroupMessage>();
            target->DisabledExecuteBy<TBrimComRemovedFromRepeaterMessage>();
            target->DisabledExecuteBy<TBrimCreateNewComMessage>();
            try {
                mirrored = worker->GroupItem(members, false, QString());
            } catch (...) {
                mirrored = nullptr;
            }
            target->EnabledExecuteBy<TBrimGroupMessage>();
            target->EnabledExecuteBy<TBrimComRemovedFromRepeaterMessage>();
            target->EnabledExecuteBy<TBrimCreateNewComMessage>();
        }
        if (mirrored) {
            mirrored->SetRepeatID(newGroup->RepeatID());
            mirrored->SetHitTest(false);
            Subscribe(mirrored);
        } else if (!CopyRepeatIDs(FEditingItem, cell) && cell->CanDetach()) {
            // A cell whose content no longer matches keeps it as its own.
            cell->SetDetachedFlag(true);
        }
    }
    // With false, cell creation is not held off, so fitting the size may add or remove cells.
    // After a change within a cell the other handlers keep it held.
    FullUpdate(false);
}

void TBrimRepeater::OnUnGrouping(TBrimCustomMessage *AMessage)
{
    auto *m = static_cast<TBrimUnGroupMessage *>(AMessage);
    auto *parent = dynamic_cast<TBrimGroup *>(AMessage->Sender());
    if (!parent || !EditingAttached() || CellOf(parent) != FEditingItem)
        return;
    IPageWorkerLayer *layer = PageLayer();
    for (TBrimRepeaterItem *cell : OtherCells()) {
        // Found by the ID in the message, because the group in the editing cell is the one being
        // dissolved. The search may return null or the cell itself, and neither is ungrouped.
        auto *group = dynamic_cast<TBrimGroup *>(FindCounterpart(cell, m->UnGroupRepeatID()));
        bool done = false;
        if (layer && group && group != cell && group->ParentGroup()) {
            // The parent is fetched before ungrouping, as the group cannot be asked for it
            // afterwards. The muting and the hit-test pass below both work on the parent.
            TBrimGroup *holder = group->ParentGroup();
            holder->DisabledExecuteBy<TBrimUnGroupMessage>();
            holder->DisabledExecuteBy<TBrimComRemovedFromRepeaterMessage>();
            holder->DisabledExecuteBy<TBrimCreateNewComMessage>();
            try {
                layer->UnGroupItem(group, false);
                done = true;
            } catch (...) {
            }
            holder->EnabledExecuteBy<TBrimUnGroupMessage>();
            holder->EnabledExecuteBy<TBrimComRemovedFromRepeaterMessage>();
            holder->EnabledExecuteBy<TBrimCreateNewComMessage>();
            // The lifted components stay where they are, untouched by hand.
            for (TBrimComponent *c : holder->Items())
                c->SetHitTest(false);
        }
        // Where ungrouping was not possible, the cell's IDs are matched to the editing cell by
        // position. If the structures differ, the cell is detached with its content, provided
        // another cell still follows the seed.
        if (!done && !CopyRepeatIDs(FEditingItem, cell) && cell->CanDetach())
            cell->SetDetachedFlag(true);
    }
    FullUpdate(false);
}
