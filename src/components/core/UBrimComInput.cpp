// Input of a component in the editor and in preview: selection and hovering
// in the editor; clicks, double clicks, right clicks, long presses and
// hovering in preview, which follow page links or start interactions.
#include "components/core/UBrimComBase.h"
#include "components/core/UBrimComInteraction.h"
#include "components/core/UBrimComRunControl.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveCmdFactory.h"

#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCursor>
#include <QElapsedTimer>

namespace {

// Empty until SetComTickSource fills it; ComTickCount then measures with its own clock.
TComTickSource &TickSource()
{
    static TComTickSource source;
    return source;
}

// Returns a reference to the pointer itself, so that registering can assign through it. The input
// object is not owned here and has to be unregistered with nullptr before it goes away.
IBrimComEditorInput *&RegisteredEditorInput()
{
    static IBrimComEditorInput *input = nullptr;
    return input;
}

TInteractionStarter &Starter()
{
    static TInteractionStarter starter;
    return starter;
}

// An event type without a language text is shown under its own type name, so the caption is not
// lost for types this chain does not list.
QString EventCaption(const QString &AEventType)
{
    if (AEventType == ComEventTypes::Click)
        return MessageStrs[msgEventClick];
    if (AEventType == ComEventTypes::LongPress)
        return MessageStrs[msgEventLongPress];
    if (AEventType == ComEventTypes::RightClick)
        return MessageStrs[msgEventRightClick];
    if (AEventType == ComEventTypes::DoubleClick)
        return MessageStrs[msgEventDoubleClick];
    if (AEventType == ComEventTypes::Load)
        return MessageStrs[msgEventLoad];
    return AEventType;
}

// Fills the "%s" places of a language text in order; the texts come from the
// language tables, so they are never used as a printf format.
QString FillTextArgs(QString AText, const QStringList &AArgs)
{
    // The search goes on behind each inserted argument, so a "%s" inside an argument is not filled
    // again. With "%s in %s" and the arguments "A%s" and "B", the first step gives "A%s in %s" and
    // sets from to 3, and the second fills the place at 7: "A%s in B". Surplus arguments are
    // dropped and surplus places stay as they are.
    qsizetype from = 0;
    for (const QString &arg : AArgs) {
        const qsizetype at = AText.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        AText.replace(at, 2, arg);
        from = at + arg.size();
    }
    return AText;
}

// State names handed to ApplyState on press or hover and to RestoreState when it ends; both calls
// of a pair must use the same name.
const QString kStateMouseDown = QStringLiteral("state_mouseDown");
const QString kStateMouseOver = QStringLiteral("state_mouseOver");

// Searches depth first in list order, looking at a child before the child's own children. AGroup
// itself is not compared, so a caller that accepts the group as a match has to test it separately,
// as StartInteraction does. A null or non-group argument ends the recursion with nullptr.
TBrimComponent *FindComByID(TBrimComponent *AGroup, const QString &AID)
{
    auto *group = dynamic_cast<IBrimComGroup *>(AGroup);
    if (!group)
        return nullptr;
    for (TBrimComponent *child : group->GetComItems()) {
        if (child->ID() == AID)
            return child;
        if (TBrimComponent *found = FindComByID(child, AID))
            return found;
    }
    return nullptr;
}

} // namespace

// ====================================================================== registries

void SetComTickSource(TComTickSource ASource)
{
    TickSource() = std::move(ASource);
}

// The fallback clock starts with the first call, so its values count milliseconds from that moment
// and mean something only as differences. Replacing the source between a press and its release
// would mix two time bases in the click and long press tests.
qint64 ComTickCount()
{
    if (TickSource())
        return TickSource()();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void RegisterComEditorInput(IBrimComEditorInput *AInput)
{
    RegisteredEditorInput() = AInput;
}

IBrimComEditorInput *ComEditorInput()
{
    return RegisteredEditorInput();
}

void RegisterInteractionStarter(TInteractionStarter AStarter)
{
    Starter() = std::move(AStarter);
}

// Returns the starter that was in place, so a caller can install its own for a while and put the
// former one back afterwards.
TInteractionStarter ExchangeInteractionStarter(TInteractionStarter AStarter)
{
    return std::exchange(Starter(), std::move(AStarter));
}

namespace {
TInteractionRunControl &RegisteredRunControl()
{
    static TInteractionRunControl control;
    return control;
}
} // namespace

void RegisterInteractionRunControl(TInteractionRunControl AControl)
{
    RegisteredRunControl() = std::move(AControl);
}

const TInteractionRunControl &InteractionRunControl()
{
    return RegisteredRunControl();
}

// Gives the first match or nullptr. The record still belongs to the list, so the pointer ends with
// the next Delete or Clear that removes it.
TEventReco *TEventRecoList::FindByCaption(const QString &ACaption) const
{
    for (const auto &r : *this)
        if (r->EventCaption == ACaption)
            return r.get();
    return nullptr;
}

TEventReco *TEventRecoList::FindByType(const QString &AEventType) const
{
    for (const auto &r : *this)
        if (r->EventType == AEventType)
            return r.get();
    return nullptr;
}

// The caption is the key, not the event type. A record with a known caption takes the place of the
// old one, so the order of the list stays the same; the index is read before Delete because the
// old pointer is gone afterwards.
void TEventRecoList::AddOrReplace(TEventReco *AReco)
{
    if (TEventReco *old = FindByCaption(AReco->EventCaption)) {
        const int i = IndexOf(old);
        Delete(i);
        Insert(i, AReco);
    } else {
        Add(AReco);
    }
}

// ====================================================================== mode and hit testing

bool TBrimComponent::IsPageWorkerLayer() const
{
    return dynamic_cast<IBrimPageWorker *>(FPageLayer) != nullptr;
}

// The layer's own input goes before the registered one. Both may be missing, so callers have to
// test the result for null.
IBrimComEditorInput *TBrimComponent::EditorInput() const
{
    if (auto *input = dynamic_cast<IBrimComEditorInput *>(FPageLayer))
        return input;
    return ComEditorInput();
}

// Setting the same value again must do nothing: a second switch to preview would save the hit test
// and visibility that preview itself has set, and leaving preview would then restore those instead
// of the editor's values.
void TBrimComponent::SetIsPreview(bool AValue)
{
    if (FIsPreview == AValue)
        return;
    FIsPreview = AValue;
    TBrimComInputState &st = InputState();
    st.CurHoverTrigger.Reset();
    st.HoverIndex = -1;
    DoSetIsPreview(AValue);
}

// Entering saves what leaving puts back, so each saved value has to be read before the lines below
// change it. Components not shown in their parent take no hits during preview.
void TBrimComponent::DoSetIsPreview(bool AValue)
{
    TBrimComInputState &st = InputState();
    if (AValue) {
        st.SavedHitTest = HitTest();
        st.SavedIsShow = FIsShow;
        if (FIsShowInParent)
            UpdatePreviewHitTest();
        else
            SetHitTest(false);
        st.InteractionHasExecuted = true;
        FIsToggled = false;
        SaveStateOldValues();
    } else {
        // A long press still pending from preview would otherwise fire after the return to the
        // editor.
        if (st.LongPressTimer)
            st.LongPressTimer->stop();
        SetIsShow(st.SavedIsShow);
        SetHitTest(st.SavedHitTest);
        RestorePropsForInteraction();
        RestoreAllStates();
    }
}

// Decides whether the component takes the pointer itself in preview. Locked components and those
// exempt from the check keep the hit test they have; forced ones and inner interactive ones are
// always hit.
void TBrimComponent::UpdatePreviewHitTest()
{
    if (FIsLocked || FIsIgnorenalHitTestCheckInPreview)
        return;
    if (FIsForceHitTestInPreview || dynamic_cast<IInnerInteractiveCom *>(this)) {
        SetHitTest(true);
        return;
    }
    // A plain member of a nested group with nothing to do on a click leaves
    // the click to its group.
    const bool inNestedPlainGroup = FParentGroupCom && FParentGroupCom->TypeID() == QLatin1String("__group__")
                                    && FParentGroupCom->ParentGroupCom();
    // For example, a text without link, entry, URL or checked states, placed in a group that
    // itself has a parent group, turns its hit test off, and the press reaches the group. The same
    // text with one available entry keeps its own clicks.
    const bool idle = !HasSkipPageLink() && !HasAvailableEntry() && !HasExternalURL() && !HasAllStatesChecked();
    SetHitTest(!(inNestedPlainGroup && idle));
}

// ====================================================================== mouse

void TBrimComponent::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // Outside the page worker no selection, long press or interaction handling applies; only the
    // base control sees the press.
    if (!IsPageWorkerLayer()) {
        TBrimDispatcherControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (FStatus == MsDisabled)
        return;
    TBrimComInputState &st = InputState();
    FLeftBtnPress = true;
    st.MouseDownPoint = QPointF(X, Y);
    // A tap comes without a move before it: the press itself says where.
    FMousePos = st.MouseDownPoint;
    const bool preview = IsPreview();
    // A press in the editor ends the link hover that MouseMove or DoMouseEnter may have reported.
    if (!preview) {
        TTriggerRecord trigger;
        FillTrigger(trigger, st.MouseDownPoint);
        if (const TComTriggerEvent &leave = LinkLeaveHandler())
            leave(this, trigger);
    }
    // A double press in the editor shares this branch with preview: the component is marked
    // selected directly, and the selection frame and the search for other components in
    // EditModeMouseDown are left out.
    if (Shift.testFlag(TShiftStateFlag::ssDouble) || preview) {
        if (!IsRootGroup())
            FIsSelected = true;
        if (preview && FIsShowInParent) {
            // Made on the first press and reused later; start() on a running timer begins the
            // interval again. The connection has this component as its context, so it ends with
            // the component.
            if (!st.LongPressTimer) {
                st.LongPressTimer = std::make_unique<QTimer>();
                st.LongPressTimer->setSingleShot(true);
                st.LongPressTimer->setInterval(ComLongPressInterval);
                QObject::connect(st.LongPressTimer.get(), &QTimer::timeout, this, [this] { DoLongPress(); });
            }
            st.LongPressTimer->start();
            // PreviewClick subtracts this tick at the release to tell a tap from a long press on
            // mobile platforms.
            st.MouseDownTick = ComTickCount();
            PreviewPress(FMousePos);
            ApplyState(kStateMouseDown);
        }
        TBrimDispatcherControl::MouseDown(Button, Shift, X, Y);
    } else {
        TBrimDispatcherControl::MouseDown(Button, Shift, X, Y);
        if (!FIsEditing && !IsRootGroup()) {
            // With Shift or Ctrl the press only ever adds: a component already selected stays so,
            // and a press outside the selection area or on an invisible interactive component
            // changes nothing.
            if (Shift.testFlag(TShiftStateFlag::ssShift) || Shift.testFlag(TShiftStateFlag::ssCtrl)) {
                if (!FIsSelected && IsPointInSelection(st.MouseDownPoint) && !IsInvisualInteractiveCom())
                    if (IBrimComEditorInput *input = EditorInput())
                        input->AddToSelection(this);
                Repaint();
            } else {
                EditModeMouseDown(Button, Shift, X, Y);
            }
        }
    }
    FIsHovered = false;
    Repaint();
}

// Runs at the press, not at the release: item click first, then check and switch. The trigger has
// to be filled before them, since the events they fire read it from the input state.
void TBrimComponent::PreviewPress(const QPointF &APos)
{
    // The events a press fires (a check, a switch) belong to the item under
    // the press, which a tap reaches without a move before it.
    FillTrigger(InputState().CurHoverTrigger, APos);
    const int index = GetLinkIndexAt(APos);
    if (index >= 0)
        DoPreviewItemClick(index);
    DoPreviewClickCheck();
    DoPreviewClickSwitch();
}

// Finds who gets a plain press in the editor, in this order: this component, a sibling under the
// point, the curve adjuster, the top layer. Without an editor input, or when the selection frame
// refuses the shift state, the press ends here.
void TBrimComponent::EditModeMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    IBrimComEditorInput *input = EditorInput();
    if (!input || !input->SelectionFrameAcceptsShift(Shift))
        return;
    const QPointF local(X, Y);
    const QPointF absolute = LocalToAbsolute(local);
    if (IsPointInSelection(local)) {
        // Selecting comes before passing the press on, so the frame already stands for this
        // component when the press reaches it and a drag can begin with the same press.
        if (FParentGroup && input->ActiveGroupHoldsChild(this)) {
            FParentGroup->SelectOnly(this);
            input->PassToSelectionFrame(Button, Shift, absolute);
        }
        return;
    }
    if (FParentGroup) {
        const QList<TBrimComponent *> &items = FParentGroup->GetComItems();
        // Walks the children from the end of the z-order, so the topmost component under the point
        // wins.
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            TBrimComponent *other = *it;
            if (other == this || !other->Visible())
                continue;
            const QPointF p = other->AbsoluteToLocal(absolute);
            if (other->IsPointInSelection(p)) {
                // The sibling gets the point in its own coordinates. It has just accepted that
                // point as inside its selection area, so its own EditModeMouseDown stops at the
                // first test and does not search the siblings again.
                other->MouseDown(Button, Shift, static_cast<float>(p.x()), static_cast<float>(p.y()));
                return;
            }
        }
        // No component took the press, so it counts as one on empty space and drops the selection
        // before the adjuster or top layer sees it.
        FParentGroup->ClearSelection(true);
    }
    if (!input->TryCurveAdjuster(Button, Shift, absolute))
        input->PassToTopLayer(Button, Shift, absolute);
}

void TBrimComponent::MouseMove(TShiftState Shift, float X, float Y)
{
    TBrimDispatcherControl::MouseMove(Shift, X, Y);
    FMousePos = QPointF(X, Y);
    if (!FParentGroup)
        return;
    TBrimComInputState &st = InputState();
    // Cleared on each move and found again below in preview, so an index from a former item does
    // not linger once the pointer has left it.
    st.HoverIndex = -1;
    TTriggerRecord trigger;
    FillTrigger(trigger, FMousePos);
    const bool preview = IsPreview();
    const TInteractiveEntries *entries = EntryList();
    if (entries && entries->Count() > 1) {
        // While the pointer stays within the area of the last hover nothing is reported, which
        // keeps the handlers from being called on every move.
        if (!preview && !st.LastHoverLinkArea.contains(FMousePos)) {
            if (trigger.Link != st.LastReportedTrigger.Link || trigger.Entry != st.LastReportedTrigger.Entry) {
                st.LastReportedTrigger = trigger;
                if (const TComTriggerEvent &enter = LinkEnterHandler())
                    enter(this, trigger);
            } else if (const TComTriggerEvent &leave = LinkLeaveHandler()) {
                leave(this, trigger);
            }
        }
        // Leaving one item area for another ends the hover of the first.
        const TTriggerRecord previous = st.LastHoverTrigger;
        st.LastHoverLinkArea = GetHoverLinkArea();
        st.LastHoverTrigger = trigger;
        if (preview && FIsShowInParent && !IsMobilePlatform() && previous.Entry && previous.Entry != trigger.Entry)
            TriggerInteraction(ComEventTypes::MouseLeave, previous);
    }
    st.CurHoverTrigger = trigger;
    if (preview && FIsShowInParent) {
        const bool active = (trigger.Link && trigger.Link->IsValidLink()) || (trigger.Entry && trigger.Entry->IsValidEntry())
                            || HasExternalURL();
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The link's index goes first; the entry's index is used only if the link gave none.
        if (trigger.Link)
            st.HoverIndex = LinkList()->Items.IndexOf(trigger.Link);
        if (st.HoverIndex == -1 && trigger.Entry && entries)
            st.HoverIndex = entries->GetIndexByItem(trigger.Entry);
        Repaint();
        return;
    }
    if (!preview) {
        setCursor(Qt::ArrowCursor);
        // Outside automatic selection the control's bounds may cover points that its selection
        // area does not. On such a point the hover goes to the component that the active group has
        // there.
        if (FSelectionMode != TSelectionMode::SmAuto) {
            if (IsPointInSelection(FMousePos))
                SetIsHovered(true);
            else if (IBrimComEditorInput *input = EditorInput())
                if (TBrimComponent *other = input->ActiveGroupComAt(LocalToAbsolute(FMousePos)))
                    other->SetIsHovered(true);
        }
        Repaint();
    }
}

void TBrimComponent::DoMouseEnter()
{
    TBrimDispatcherControl::DoMouseEnter();
    if (!FParentGroup)
        return;
    FIsHovered = true;
    Repaint();
    const TBrimLinks *links = LinkList();
    // With several links the hover depends on which item lies under the pointer, and that is known
    // only in MouseMove.
    if (!links || links->Count() > 1)
        return;
    TTriggerRecord trigger;
    // Entering brings no position, so the top left corner of the first link's area serves as the
    // point to look up. Without links the trigger stays empty, and the interactions started with
    // it find no entry.
    if (links->HasLinks())
        FillTrigger(trigger, links->Items[0]->Area.Coords.topLeft());
    if (IsPreview() && FIsShowInParent) {
        if (!IsMobilePlatform()) {
            TriggerInteraction(ComEventTypes::MouseEnter, trigger);
            TriggerInteraction(ComEventTypes::MouseHovered, trigger);
        }
        ApplyState(kStateMouseOver);
    } else if (const TComTriggerEvent &enter = LinkEnterHandler()) {
        enter(this, trigger);
    }
}

void TBrimComponent::DoMouseLeave()
{
    TBrimDispatcherControl::DoMouseLeave();
    TBrimComInputState &st = InputState();
    st.HoverIndex = -1;
    if (!FParentGroup)
        return;
    FIsHovered = false;
    Repaint();
    if (IsPreview() && FIsShowInParent) {
        if (!IsMobilePlatform()) {
            TriggerInteraction(ComEventTypes::MouseLeave, st.CurHoverTrigger);
            // MouseHovered is sent on entering and again here on leaving, whereas MouseEnter and
            // MouseLeave mark one side each.
            TriggerInteraction(ComEventTypes::MouseHovered, st.CurHoverTrigger);
        }
        RestoreState(kStateMouseOver);
    }
    // Called in both modes and with an empty record, which tells the handler that no link or entry
    // is under the pointer any more.
    if (const TComTriggerEvent &leave = LinkLeaveHandler())
        leave(this, TTriggerRecord());
}

void TBrimComponent::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (IsRootGroup())
        return;
    FMousePos = QPointF(X, Y);
    TBrimDispatcherControl::MouseUp(Button, Shift, X, Y);
    if (!IsPreview() || !FIsShowInParent) {
        FLeftBtnPress = false;
        return;
    }
    // The pressed look is taken back before the hover look is applied, since the pointer is still
    // over the component at the release.
    RestoreState(kStateMouseDown);
    ApplyState(kStateMouseOver);
    if (!InputState().IsStopTriggerInteractionByMouseUp)
        PreviewClick(Button, FMousePos);
    // Cleared only after PreviewClick, because CheckDoubleClick reads it to see whether this
    // release had a press.
    FLeftBtnPress = false;
    FIsSelected = false;
}

void TBrimComponent::DblClick()
{
    TBrimDispatcherControl::DblClick();
}

// Turns a release into events. Mobile platforms know click and long press and ignore the button;
// others tell left from right and look for double clicks.
void TBrimComponent::PreviewClick(TMouseButton AButton, const QPointF &APos)
{
    TBrimComInputState &st = InputState();
    FillTrigger(st.CurHoverTrigger, APos);
    if (IsMobilePlatform()) {
        // Works once: the flag is used up by this release, which counts as a click however long
        // the press lasted.
        if (st.IsIgnoreLongPress) {
            st.IsIgnoreLongPress = false;
            FireClick(false);
            return;
        }
        if (ComTickCount() - st.MouseDownTick > ComLongPressClickLimit)
            return; // the long press has run
        if (st.LongPressTimer)
            st.LongPressTimer->stop();
        FireClick(false);
        return;
    }
    if (AButton == TMouseButton::mbRight) {
        TriggerInteraction(ComEventTypes::RightClick, st.CurHoverTrigger);
        return;
    }
    if (AButton != TMouseButton::mbLeft)
        return;
    if (st.LongPressTimer)
        st.LongPressTimer->stop();
    // CheckDoubleClick changes the click count and the last release time, so it must run exactly
    // once for each left release.
    FireClick(CheckDoubleClick());
}

// The first release stores its time and sets the count to 1; the second compares. If the gap lies
// strictly between the two limits, it is a double click and the count is back at 0, so a third
// quick click starts a new pair. Otherwise the second release becomes the first of the next pair.
// A gap equal to either limit does not count.
bool TBrimComponent::CheckDoubleClick()
{
    TBrimComInputState &st = InputState();
    const qint64 now = ComTickCount();
    if (FDblClickCount == 1) {
        FDblClickCount = 0;
        const qint64 gap = now - st.LastReleaseTick;
        if (gap > ComDblClickMinGap && gap < ComDblClickMaxGap)
            return true;
        st.LastReleaseTick = now;
        FDblClickCount = 1;
        return false;
    }
    if (!FLeftBtnPress)
        return false;
    st.LastReleaseTick = now;
    FDblClickCount = 1;
    return false;
}

// Click is offered first, on the second release of a double click too. DoubleClick follows only
// when no page link was scheduled by Click, so a link is not followed and an interaction started
// for the same release. An external URL is reported in either case.
void TBrimComponent::FireClick(bool AIsDouble)
{
    const TTriggerRecord trigger = InputState().CurHoverTrigger;
    bool scheduled = false;
    if ((trigger.Link && trigger.Link->IsValidLink()) || (trigger.Entry && trigger.Entry->IsValidEntry()))
        scheduled = TriggerInteraction(ComEventTypes::Click, trigger);
    if (AIsDouble && !scheduled)
        TriggerInteraction(ComEventTypes::DoubleClick, trigger);
    if (HasExternalURL())
        if (const TComNotifyEvent &ev = ExternalLinkHandler())
            ev(this);
}

// Takes the entry under the point where the press began, even if the pointer has moved since. It
// calls StartInteraction directly, so a page link on the area does not hold it back; without an
// entry nothing starts.
void TBrimComponent::DoLongPress()
{
    TBrimComInputState &st = InputState();
    if (st.LongPressTimer)
        st.LongPressTimer->stop();
    const TInteractiveEntries *entries = EntryList();
    StartInteraction(ComEventTypes::LongPress, entries ? entries->GetEntryByMousePoint(st.MouseDownPoint) : nullptr,
                     nullptr);
}

// ====================================================================== triggers and interactions

bool TBrimComponent::TriggerInteraction(const QString &AEventType, const TTriggerRecord &ATrigger,
                                        bool IsForceExecInteraction)
{
    if (FPageLayer && FPageLayer->GetIsLoadingContentPanelData())
        return false;
    if (!ATrigger.Link || IsForceExecInteraction) {
        StartInteraction(AEventType, ATrigger.Entry, nullptr);
        return false;
    }
    const TPageLinkEventType linkEvent = ATrigger.Link->EventType;
    const bool matches = (AEventType == ComEventTypes::Click && linkEvent == AtClick)
                         || (AEventType == ComEventTypes::RightClick && linkEvent == AtRightClick)
                         || (AEventType == ComEventTypes::DoubleClick && linkEvent == AtDoubleClick);
    bool result = false;
    if (matches && !dynamic_cast<IIncludePage *>(this)) {
        const quint64 serial = ATrigger.Link->Serial;
        // On the animation clock, as every other deferred start of preview.
        AniClock().CallAfter(
            ComLinkFollowDelay, this,
            [this, serial] {
                // The link may have gone with a new link list meanwhile (a
                // new one may sit at its address): found by its serial.
                const TBrimLinks *links = LinkList();
                TBrimLink *link = nullptr;
                for (int i = 0; links && i < links->Items.Count() && !link; ++i)
                    if (links->Items[i]->Serial == serial)
                        link = links->Items[i];
                if (!link)
                    return;
                if (const TComLinkEvent &ev = TriggerLinkHandler())
                    ev(this, link);
            });
        result = true;
    }
    // Under a page link only the pointer entering or leaving still runs the
    // area's interaction; every other event belongs to the link.
    if (AEventType == ComEventTypes::MouseEnter || AEventType == ComEventTypes::MouseLeave)
        StartInteraction(AEventType, ATrigger.Entry, nullptr);
    return result;
}

// Works in two passes: all targets are looked up first, and only then are they bound. A missing
// target therefore ends the call before any target has been changed. Without an entry, a checked
// event of this type or a behaviour, it returns quietly.
void TBrimComponent::StartInteraction(const QString &AEventType, TInteractiveEntry *AEntry, TBrimComponent *RootSource)
{
    if (!AEntry)
        return;
    TInteractiveBehaviour *behaviour = nullptr;
    QList<QPair<TInteractiveTarget *, TBrimComponent *>> bound;
    try {
        TInteractiveEvent *event = nullptr;
        // Only the first checked event of the type counts, and below only its first behaviour;
        // further ones are not run.
        for (const auto &e : AEntry->Data.EventItems)
            if (e->IsChecked && e->EventType == AEventType) {
                event = e.get();
                break;
            }
        if (!event || event->BehaviourItems.IsEmpty())
            return;
        behaviour = event->BehaviourItems.First();
        TBrimComponent *root = GetGroupGroup();
        for (const auto &t : behaviour->TargetItems) {
            // The root is compared here because FindComByID looks only at what lies below it.
            TBrimComponent *com = t->TargetID == root->ID() ? root : FindComByID(root, t->TargetID);
            if (!com)
                return; // a target is gone: nothing starts
            bound.append({t.get(), com});
        }
    } catch (const std::exception &) {
        return;
    }
    for (const auto &[target, com] : bound) {
        target->SetTargetCom(com);
        target->SetSourceCom(this);
        target->SetRootSourceCom(RootSource);
        // Each start takes the delay afresh from the command's "Delay" value; a value that does
        // not convert to a number gives 0.
        for (const auto &c : target->CommandItems)
            c->UsedDelay = c->GetValue(QStringLiteral("Delay")).toInt();
    }
    // Own preparation, then the observer, then the starter: both have run before the behaviour
    // begins. Without a registered starter the targets are bound but nothing is played.
    DoStartInteraction();
    if (const TComNotifyEvent &ev = InputState().OnInteractionStart)
        ev(this);
    if (Starter())
        Starter()(AEventType, this, RootSource, behaviour);
}

void TBrimComponent::doAfterInteractionFinish(bool IsByTerminate)
{
    Q_UNUSED(IsByTerminate)
    if (const TComNotifyEvent &ev = InputState().OnInteractionFinish)
        ev(this);
}

// If a property is recorded as 10 and later, in the middle of a run, as 20, the entry stays 10,
// and RestorePropsForInteraction goes back to 10.
void TBrimComponent::RecordInteractivePropValue(const QString &APropName, const QVariant &AValue)
{
    TBrimComInputState &st = InputState();
    for (const auto &p : st.InteractivePropDictionary)
        if (p.first == APropName)
            return; // the first value recorded is the one to go back to
    st.InteractivePropDictionary.append({APropName, AValue});
}

void TBrimComponent::RestorePropsForInteraction()
{
    TBrimComInputState &st = InputState();
    // The list is emptied before the values are set, so a setter that records again writes into a
    // new list and not into the one being walked. The value under IgnoreRestorePropName is dropped
    // without being set.
    const auto values = std::exchange(st.InteractivePropDictionary, {});
    for (const auto &[name, value] : values)
        if (name != st.IgnoreRestorePropName)
            SetComponentPropValue(name, value);
}

// The new record is handed to the list; one with the same caption is replaced, so adding an event
// twice leaves the later settings.
void TBrimComponent::AddSupportedEvent(TEventRecoList &AList, const QString &AEventType,
                                       const TEventRecoParams &AParams)
{
    auto *reco = new TEventReco;
    reco->EventType = AEventType;
    reco->EventCaption = AParams.Caption;
    reco->EventCategory = AParams.Category;
    reco->IsMust = AParams.IsMust;
    AList.AddOrReplace(reco);
}

void TBrimComponent::AddCommonEvents(TEventRecoList &AList)
{
    auto add = [&](const QString &type) { AddSupportedEvent(AList, type, {EventCaption(type), ecBasic, false}); };
    add(ComEventTypes::Click);
    if (IsMobilePlatform()) {
        add(ComEventTypes::LongPress);
    } else {
        add(ComEventTypes::RightClick);
        add(ComEventTypes::DoubleClick);
    }
    add(ComEventTypes::Load);
}

void TBrimComponent::DoInitEventsSupported(TEventRecoList &AList)
{
    AddCommonEvents(AList);
}

// Clears first, so the result depends only on this component and not on what the caller's list
// held. QueryCommonEvents does the same but bypasses DoInitEventsSupported.
void TBrimComponent::QueryEventsSupported(TEventRecoList &AList)
{
    AList.Clear();
    DoInitEventsSupported(AList);
}

void TBrimComponent::QueryCommonEvents(TEventRecoList &AList)
{
    AList.Clear();
    AddCommonEvents(AList);
}

// Keeps the events that the target supports too, matched by caption, and those marked IsMust.
// Without a target all events of this component stay.
void TBrimComponent::QueryInteractiveEventsSupported(TEventRecoList &AEvents, TBrimComponent *ATargetCom)
{
    QueryEventsSupported(AEvents);
    if (!ATargetCom)
        return;
    TEventRecoList targetEvents;
    ATargetCom->QueryTargetEventsSupported(targetEvents);
    // Runs backwards because Delete moves the later items down. With click, right click, double
    // click and load, and a target offering only click and load, indexes 2 and 1 are removed and
    // the other two stay.
    for (int i = AEvents.Count() - 1; i >= 0; --i)
        if (!AEvents[i]->IsMust && !targetEvents.FindByCaption(AEvents[i]->EventCaption))
            AEvents.Delete(i);
}

// Creates a target for the event in the entry and gives it one command. ARecord returns the parts
// just made; its Command points to the object that the target's command list also holds, so it
// must not be deleted through the record.
void TBrimComponent::AddInteractiveCmd(TInteractiveEntry *AEntry, const QString &AEventType,
                                       TInteractiveRecord &ARecord, bool IsChecked, const QString &ACmdName,
                                       TBrimComponent *ATargetCom)
{
    if (!AEntry || !ATargetCom)
        RaiseError(QStringLiteral("A entry parameter must be assigned."));
    ARecord = AEntry->CreateNewTarget(AEventType, ATargetCom->ID(), IsChecked);
    const TInteractiveEntries *entries = EntryList();
    ARecord.EntryIndex = entries ? entries->GetIndexByItem(AEntry) : -1;
    auto *cmd = new TInteractiveCommand;
    TInteractiveCommandList &supportedCmds = ATargetCom->InteractiveCmdsSupported();
    // Refreshed before the copy, so that the new command starts with the target's present values,
    // such as its colour, and not with those from when the list was set up.
    ATargetCom->RefreshInteractiveCmdValues(supportedCmds);
    if (const TInteractiveCommand *supported = supportedCmds.FindByName(ACmdName))
        cmd->Assign(*supported);
    else
        cmd->CmdName = ACmdName;
    // Only ever switches the flag on: with IsChecked false the command keeps what it copied from
    // the supported one.
    if (IsChecked)
        cmd->IsChecked = true;
    ARecord.Command = cmd;
    ARecord.Target->CommandItems.Add(cmd);
    ARecord.Target->SetTargetCom(ATargetCom);
    ARecord.Target->IsAutoRecovery = false;
}

void TBrimComponent::ClearInteractiveDatas()
{
    if (TInteractiveEntries *entries = EntryList()) {
        // The list does not stay empty: a fresh entry over the local rect takes the place of the
        // old ones.
        entries->Clear();
        NewEntryOverLocalRect();
    }
}

void TBrimComponent::RemoveInteractiveTargetByID(const QString &TargetID)
{
    TInteractiveRecord &last = InputState().LastInteractiveRec;
    // Has to come before the removal below, as the test reads the target that the removal may
    // free.
    if (!last.Target || last.Target->TargetID == TargetID)
        last.Reset();
    if (TInteractiveEntries *entries = MadeEntryList())
        for (const auto &e : entries->Items)
            e->RemoveTargetByID(TargetID);
}

bool TBrimComponent::HasTerminteCmd(TBrimComponent *TargetCom) const
{
    const TInteractiveEntries *entries = MadeEntryList();
    // Targets of behaviours that have not run yet are not resolved: their
    // IDs count as well.
    return entries && TargetCom
           && (entries->HasTerminateCmd(TargetCom) || entries->HasTerminateCmdForID(TargetCom->ID()));
}

TBrimComponent *TBrimComponent::InteractiveSourceCom() const
{
    return InputState().InteractiveSourceCom;
}

void TBrimComponent::SetInteractiveSourceCom(TBrimComponent *AValue)
{
    InputState().InteractiveSourceCom = AValue;
}

// The colour declared here is the one at the time of the call; RefreshInteractiveCmdValues brings
// it up to date later.
void TBrimComponent::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    cmds.InitVisibilityCmd();
    cmds.InitMoveCmd();
    cmds.InitScaleCmd();
    cmds.InitResizeCmd();
    cmds.InitRotateCmd();
    cmds.InitSetColorCmd(GetColor());
}

void TBrimComponent::RefreshInteractiveCmdValues(TInteractiveCommandList &ACmds)
{
    ACmds.UpdateDeclaredValue(InteractiveCmdNames::SetColor, static_cast<quint32>(GetColor()));
}

// A refusal usually carries a text for the user in AMessage; for a null target the text stays
// empty.
bool TBrimComponent::QueryCanSetAsInteractiveTarget(TInteractiveEntry *AEntry, const QString &AEventType,
                                                    QString &AMessage, const QString &ACmdName,
                                                    TBrimComponent *ATargetCom)
{
    Q_UNUSED(ACmdName)
    AMessage.clear();
    if (!ATargetCom)
        return false;
    if (!ATargetCom->FIsSupportSetAsTarget) {
        AMessage = MessageStrs[msgInteractionNotSuportAsTarget];
        return false;
    }
    // A popup panel can be the target only once for the same event type of an entry. The message
    // names the entry only when there are several to tell apart.
    if (AEntry && dynamic_cast<IBrimPopupPanelCom *>(ATargetCom) && AEntry->FindTarget(AEventType, ATargetCom->ID())) {
        const TInteractiveEntries *entries = EntryList();
        if (entries && entries->Count() == 1)
            AMessage = FillTextArgs(MessageStrs[msgInteractionNotSupportPopupPanelUnique], {DisplayName()});
        else
            AMessage = FillTextArgs(MessageStrs[msgInteractionNotSupportPopupPanelUniqueEntry],
                                      {DisplayName(), AEntry->Title});
        return false;
    }
    return true;
}

