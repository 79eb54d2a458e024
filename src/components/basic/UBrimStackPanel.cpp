/*
 * Keeps several scroll views stacked in one panel with one of them in front, and builds an image
 * slider with autoplay and a clickable indicator on top of that. The shown place is FItemIndex, an
 * index into Items(), and SetItemIndex brings that item to the front and tells preview listeners.
 * An animated switch first stores the wanted index, which fills the first interaction entry with
 * commands, and then starts that entry; the start already moves FItemIndex, so the commands must
 * be built before it. The slider drives the same path from a timer or from its indicator, and the
 * end of one switch starts the wait for the next. The indicator covers the whole slider in
 * preview, so it also hands on the clicks it does not use.
 */
#include "components/basic/UBrimStackPanel.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/basic/UBrimContentPanel.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimWorkerMessages.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

using basichelpers::Byte;
using basichelpers::PutParam;

const QString StackCmdSwitch = QStringLiteral("Switch Stack Panel");
const QString StackCmdVisibility = QStringLiteral("Change Visibility");
const QString StackCmdMove = QStringLiteral("Move");

// Every generated command starts from these, whatever the item declares.
void PutStackSwitchDefaults(TInteractiveCommand *ACmd)
{
    // A caller sets its own values after these, so a parameter written twice keeps the caller's
    // value; AniInterpolation has no default here and each branch of MakeSwitchCommands has to set
    // it.
    PutParam(ACmd, QStringLiteral("Delay"), 0);
    PutParam(ACmd, QStringLiteral("AniDuration"), 200);
    PutParam(ACmd, QStringLiteral("AniAutoReverse"), false);
    PutParam(ACmd, QStringLiteral("AniLoop"), false);
    PutParam(ACmd, QStringLiteral("AniInterpolationTypeOut"), false);
}

} // namespace

QString TBrimStackPanel::ItemCaption(int ANumber)
{
    return QStringLiteral("Panel %1").arg(ANumber);
}

TBrimStackPanel::~TBrimStackPanel() = default;

void TBrimStackPanel::InitializeCom()
{
    TBrimPanelGroupBase::InitializeCom();
    FItemIndex = 0;
    FItemCount = 0;
    FCurrentCmdParamValue = 0;
    FAniType = spaNone;
    // The panel can be the target of an interaction but not its source. The slider switches the
    // target side off again in its own InitializeCom.
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(true);
}

void TBrimStackPanel::InitInteractiveCmdsSupported()
{
    TBrimPanelGroupBase::InitInteractiveCmdsSupported();
    // The switch is the panel's only command; its items keep their own.
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    cmds.Clear();
    cmds.doCreateCommandInit(StackCmdSwitch);
    cmds.AssignParam(StackCmdSwitch, QStringLiteral("SelecedIndex"), Byte(0));
    cmds.AssignParam(StackCmdSwitch, QStringLiteral("AniInterpolation"), Byte(aiNone));
}

// ---------------------------------------------------------------- items

int TBrimStackPanel::CountedItems() const
{
    // FItemCount and the list can differ: SetItemCount may lower the count and leave the items in
    // place. With 5 items held and a count of 2 the result is 2, and with a count of 5 but 3 items
    // held it is 3.
    return std::min(FItemCount, static_cast<int>(Items().size()));
}

TBrimScrollView *TBrimStackPanel::GetItem(int AIndex) const
{
    // The bound is the whole item list, not CountedItems, so an item beyond the lowered count can
    // still be fetched. An item that is not a scroll view gives null as well.
    if (AIndex < 0 || AIndex >= Items().size())
        return nullptr;
    return dynamic_cast<TBrimScrollView *>(Items().at(AIndex));
}

TBrimGroup *TBrimStackPanel::VisibleItem() const
{
    // Null is a normal answer here, for instance while the panel has no items yet, and the callers
    // check for it.
    if (FItemIndex < 0 || FItemIndex >= Items().size())
        return nullptr;
    return dynamic_cast<TBrimGroup *>(Items().at(FItemIndex));
}

QStringList TBrimStackPanel::ChildTags() const
{
    QStringList tags;
    for (TBrimComponent *item : Items())
        tags << item->Caption();
    return tags;
}

void TBrimStackPanel::RaiseItem(TBrimComponent *AItem)
{
    // An item that hangs under another parent has no place among this panel's controls and is left
    // alone.
    if (!AItem || AItem->ParentControl() != this)
        return;
    int last = -1;
    // The item rises only to the place of the topmost item, not above every control. With items at
    // places 0, 1 and 2 and an overlay at 3, raising the first moves it to 2 and the overlay stays
    // in front.
    for (TBrimComponent *c : Items())
        last = std::max(last, IndexOfControl(c));
    const int current = IndexOfControl(AItem);
    if (current >= 0 && last > current)
        MoveControl(AItem, last);
}

void TBrimStackPanel::SetItemIndex(int AValue)
{
    if (FItemCount <= 0 || Items().isEmpty())
        return;
    // A negative index names no item: nothing changes.
    if (AValue < 0)
        return;
    // A too large index shows the last counted item: 7 with three items becomes 2. The later steps
    // run even when the index is unchanged, so listeners in preview are told again.
    FItemIndex = std::min(AValue, CountedItems() - 1);
    RaiseItem(Items().at(FItemIndex));
    Repaint();
    DoPreviewItemIndexChanged();
}

// Raising the count makes just the missing items, while lowering it deletes nothing and leaves the
// surplus in Items().
void TBrimStackPanel::SetItemCount(int AValue)
{
    if (AValue == FItemCount)
        return;
    if (AValue > FItemCount) {
        // Items the panel holds already count again before new ones are made.
        const int missing = AValue - static_cast<int>(Items().size());
        for (int i = 0; i < missing; ++i)
            if (!AppendItem())
                break;
    }
    // If creation failed part of the way, the count is cut to the items that exist.
    FItemCount = std::min(AValue, static_cast<int>(Items().size()));
}

// Runs on appending, on Refresh and after loading, so the same item can pass through here several
// times and each step has to bear repetition.
void TBrimStackPanel::PrepareItem(TBrimScrollView *AItem)
{
    if (!AItem)
        return;
    AItem->SetIsIgnoreParentGroupEdit(true);
    AItem->SetEditMode(emNormal);
    AItem->SetIsSupportSetAsSource(false);
    AItem->SetIsSupportSetAsTarget(false);
}

TBrimScrollView *TBrimStackPanel::AppendItem()
{
    // Marks that the panel is adding an item itself; doAfterNewComCreated reads it and then keeps
    // the current index instead of jumping to the last item.
    FAddStatus = true;
    // The former force flag is saved because a caller may have set it already; it is put back both
    // on success and on an exception, so forced creation does not outlast this call.
    const bool force = IsForceCreateChild();
    SetIsForceCreateChild(true);
    TBrimComponent *created = nullptr;
    try {
        created = CreateNewCom(QStringLiteral("ScrollView"), QPointF(0, 0), false, QString());
    } catch (...) {
        SetIsForceCreateChild(force);
        FAddStatus = false;
        throw;
    }
    SetIsForceCreateChild(force);
    FAddStatus = false;
    auto *item = dynamic_cast<TBrimScrollView *>(created);
    if (!item)
        return nullptr;
    // The new item takes the panel's look at this moment. Later border changes reach all items,
    // but a later colour change reaches only the shown one.
    item->SetColor(GetColor());
    item->SetBorderVisible(BorderVisible());
    item->SetBorderColor(BorderColor());
    item->SetHitTest(false);
    // The item is already in the list here, so the first one is called "Panel 1", not "Panel 0".
    item->SetCaption(ItemCaption(static_cast<int>(Items().size())));
    item->SetPosition(QPointF(0, 0));
    item->SetSize(Width(), Height());
    PrepareItem(item);
    // The count has to be refreshed before the index is set, since SetItemIndex limits its value
    // by the count and would otherwise show an earlier item.
    FItemCount = static_cast<int>(Items().size());
    SetItemIndex(FItemCount - 1);
    Repaint();
    return item;
}

void TBrimStackPanel::SetRelationCom(TBrimComponent *AValue)
{
    // Makes one counted item for each link of the related component and names it after the link's
    // title. Clearing the relation with null keeps the present items and captions.
    FRelationCom = AValue;
    if (!AValue)
        return;
    TBrimLinks *links = AValue->LinkList();
    // A component without a link list counts as zero links, which sets the count to 0 but deletes
    // no item.
    const int count = links ? links->Items.Count() : 0;
    SetItemCount(count);
    for (int i = 0; i < count; ++i)
        if (TBrimComponent *item = GetItem(i))
            item->SetCaption(links->Items[i]->Title);
}

// Moves the shown item to another place and then selects that place, so the same item stays in
// view. An index past either end is refused: on the last of three items, ToFrontward asks for 3
// and nothing happens.
void TBrimStackPanel::MoveToIndex(int AIndex)
{
    if (AIndex < 0 || AIndex >= CountedItems())
        return;
    TBrimComponent *shown = VisibleItem();
    if (!shown)
        return;
    shown->DoChangeZOrder(AIndex, true);
    SetItemIndex(AIndex);
}

void TBrimStackPanel::ToFrontward()
{
    MoveToIndex(FItemIndex + 1);
}

void TBrimStackPanel::ToBackward()
{
    // The z-order values stay those of the list places.
    MoveToIndex(FItemIndex - 1);
}

void TBrimStackPanel::RemoveCurrentItem()
{
    TBrimComponent *shown = VisibleItem();
    // The index is remembered before deletion because the choice of the next item is made from the
    // old place.
    const int removed = FItemIndex;
    if (shown) {
        const QList<TBrimComponent *> doomed{shown};
        // The hook and the undo record come before DeleteCom2, since GetComXmlText needs the item
        // while it still exists.
        BeforeDelComs(&doomed);
        if (TUndoManager *undo = UndoManagerOf(this)) {
            try {
                auto cmd = std::make_unique<TMultiPanelDelCmd>(ID());
                cmd->AddComponent(shown, GetComXmlText(shown));
                undo->AddCommand(std::move(cmd));
            } catch (const std::exception &e) {
                // The removal goes on without its undo step.
                TLogger::GetInstance()->Warn(QStringLiteral("Stack panel item undo not recorded: ")
                                             + QString::fromUtf8(e.what()));
            }
        }
        DeleteCom2(shown, false, false, false);
    }
    FItemCount = static_cast<int>(Items().size());
    if (FItemCount == 0) {
        // A stack panel always keeps one item.
        FItemIndex = 0;
        AppendItem();
        return;
    }
    // The item before the removed one is shown; after the first one went,
    // the new first item comes to the front.
    FItemIndex = std::max(0, removed - 1);
    SetItemIndex(FItemIndex);
}

// Brings count, item settings and shown index back in line with the list as it now is. An index of
// 4 with three items left becomes 2, and an empty list gets a new item.
void TBrimStackPanel::Refresh()
{
    FItemCount = static_cast<int>(Items().size());
    for (TBrimComponent *c : Items())
        PrepareItem(dynamic_cast<TBrimScrollView *>(c));
    if (FItemCount == 0) {
        FItemIndex = 0;
        AppendItem();
    } else {
        SetItemIndex(std::clamp(FItemIndex, 0, FItemCount - 1));
    }
    RefreshSelectFrame();
}

// ---------------------------------------------------------------- switching

TInteractiveEntry *TBrimStackPanel::MainEntry() const
{
    TInteractiveEntries *entries = EntryList();
    return entries && !entries->Items.IsEmpty() ? entries->Items.First() : nullptr;
}

// Besides storing the value, this fills the main entry for the switch from the item shown now to
// the wanted one. It has to be called before the interaction starts, as DoStartInteraction moves
// FItemIndex to the new item.
void TBrimStackPanel::SetCurrentCmdParamValue(const QVariant &AValue)
{
    FCurrentCmdParamValue = AValue;
    DoSwitchByCmdParamValue(AValue);
}

void TBrimStackPanel::DoSwitchByCmdParamValue(const QVariant &AValue)
{
    bool ok = false;
    const int index = AValue.toInt(&ok);
    TInteractiveEntry *entry = MainEntry();
    // A value that is no number, an index outside the counted items or a missing entry builds
    // nothing, and the entry keeps the commands it had.
    if (!ok || index < 0 || index >= CountedItems() || !entry)
        return;
    MakeSwitchCommands(index, FItemIndex, FAniType, entry);
}

// Replaces the entry's content with the commands for one switch. The new item gets its command
// first and the old one, where it takes part, the second.
void TBrimStackPanel::MakeSwitchCommands(int ANewIndex, int AOldIndex, TStackPanelAniType AAniType,
                                         TInteractiveEntry *AEntry)
{
    TBrimComponent *newItem = GetItem(ANewIndex);
    TBrimComponent *oldItem = AOldIndex != ANewIndex ? GetItem(AOldIndex) : nullptr;
    // Without a separate old item there is nothing to animate against: switching from 2 to 2 falls
    // back to spaNone. The push and fade branches rely on this, because they use oldItem without a
    // check of their own.
    if (!oldItem)
        AAniType = spaNone;
    if (!AEntry || !newItem)
        RaiseError(QStringLiteral("A entry parameter must be assigned."));
    AEntry->Clear();
    auto add = [&](TBrimComponent *ATarget, const QString &ACmdName) {
        TInteractiveRecord rec;
        AddInteractiveCmd(AEntry, StackPanelSwitchEventType, rec, true, ACmdName, ATarget);
        // Each target is set to run its own commands in sequence; the defaults go in before the
        // command is returned, so that the branches below can overwrite them.
        rec.Target->ExecMode = emSequence;
        PutStackSwitchDefaults(rec.Command);
        return rec.Command;
    };
    switch (AAniType) {
    case spaNone: {
        TInteractiveCommand *c = add(newItem, StackCmdVisibility);
        PutParam(c, QStringLiteral("Value"), Byte(vbShow));
        PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiNone));
        if (oldItem) {
            c = add(oldItem, StackCmdVisibility);
            PutParam(c, QStringLiteral("Value"), Byte(vbHide));
            PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiNone));
        }
        break;
    }
    // In a panel 400 wide the new item travels from 400 to 0. With spaPush the old item travels
    // from 0 to -400 at the same time in the table of commands, while with spaSlide it gets no
    // command and stays at 0.
    case spaPush:
    case spaSlide: {
        TInteractiveCommand *c = add(newItem, StackCmdMove);
        PutParam(c, QStringLiteral("MoveMode"), Byte(mmMoveTo));
        PutParam(c, QStringLiteral("ValueFromCurrent"), false);
        PutParam(c, QStringLiteral("FromX"), newItem->Width());
        PutParam(c, QStringLiteral("ToX"), 0.0f);
        PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiLinear));
        if (AAniType == spaPush) {
            c = add(oldItem, StackCmdMove);
            PutParam(c, QStringLiteral("MoveMode"), Byte(mmMoveTo));
            PutParam(c, QStringLiteral("ValueFromCurrent"), false);
            PutParam(c, QStringLiteral("FromX"), 0.0f);
            PutParam(c, QStringLiteral("ToX"), -oldItem->Width());
            PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiLinear));
            PutParam(c, QStringLiteral("AniAutoReverse"), false);
        }
        break;
    }
    // Both items change together, one to shown and one to hidden. The linear interpolation is what
    // sets this apart from spaNone, which uses the same command with aiNone.
    case spaFade: {
        TInteractiveCommand *c = add(newItem, StackCmdVisibility);
        PutParam(c, QStringLiteral("ForceFromInitValue"), true);
        PutParam(c, QStringLiteral("Value"), Byte(vbShow));
        PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiLinear));
        c = add(oldItem, StackCmdVisibility);
        PutParam(c, QStringLiteral("ForceFromInitValue"), true);
        PutParam(c, QStringLiteral("Value"), Byte(vbHide));
        PutParam(c, QStringLiteral("AniInterpolation"), Byte(aiLinear));
        break;
    }
    }
}

void TBrimStackPanel::DoStartInteraction()
{
    // The item is selected at the start, so it lies in front while its commands play. A command
    // value that is not a number leaves the selection as it is.
    TBrimPanelGroupBase::DoStartInteraction();
    bool ok = false;
    const int index = FCurrentCmdParamValue.toInt(&ok);
    if (ok)
        SetItemIndex(index);
}

void TBrimStackPanel::DoPreviewItemIndexChanged()
{
    // Listeners hear of the change only in preview; a slider lying inside an item uses the signal
    // to start or pause its own playing.
    if (IsPreview())
        Q_EMIT PreviewItemIndexChanged(this);
}

void TBrimStackPanel::SetPlayInterval(TRange *AValue)
{
    // The value is copied into the panel's own range, so the caller's object is not kept. Without
    // a range of its own, which the slider creates, the call does nothing.
    if (AValue && FPlayInterval)
        FPlayInterval->SetValue(AValue->Value());
}

// ---------------------------------------------------------------- link dragging

QList<QRectF> TBrimStackPanel::ChildLaySniffRects()
{
    QList<QRectF> rects;
    const float pitch = SniffButtonSize + SniffButtonGap;
    float x = SniffButtonGap;
    float y = SniffButtonGap;
    for (int i = 0; i < CountedItems(); ++i) {
        if (i > 0) {
            x += pitch;
            // The test asks for the button and the gap after it. If the pitch were 24 and the gap
            // 4 in a panel 80 wide, buttons would stand at 4, 28 and 52, and the fourth would go
            // to x 4 in the next row.
            if (x + pitch > Width()) {
                x = SniffButtonGap;
                y += pitch;
            }
        }
        rects << QRectF(x, y, SniffButtonSize, SniffButtonSize);
    }
    return rects;
}

void TBrimStackPanel::BeginWhenSnifferLinkTarget()
{
    // The index is saved on the first call only. A repeated begin during the same drag would
    // otherwise save an item that is merely being previewed, and the end could not return to the
    // original one.
    if (!FIsBeginSniffer)
        FOldItemIndex = FItemIndex;
    FIsBeginSniffer = true;
}

void TBrimStackPanel::PreviewWithLinkDrag(int AIndex)
{
    SetItemIndex(AIndex);
}

// Returns to the saved item but leaves the sniffing state on, so another item can be previewed in
// the same drag; EndWhenSnifferLinkTarget closes that state.
void TBrimStackPanel::StopPreviewWithLinkDrag()
{
    SetItemIndex(FOldItemIndex);
}

void TBrimStackPanel::EndWhenSnifferLinkTarget()
{
    SetItemIndex(FOldItemIndex);
    FIsBeginSniffer = false;
}

// ---------------------------------------------------------------- assist toolbar

TBrimComAssistActionKinds TBrimStackPanel::AssistToolbar_GetKinds()
{
    return TBrimComAssistActionKinds{asList, asUp, asDown};
}

QVariant TBrimStackPanel::AssistToolbar_GetValue(TBrimComAssistActionKind AKind)
{
    // The list's value is the index, not the caption. Kinds with no value here, such as asUp, give
    // an invalid QVariant.
    if (AKind == asList)
        return FItemIndex;
    if (AKind == asColor) {
        TBrimGroup *shown = VisibleItem();
        return shown ? QVariant(static_cast<quint32>(shown->GetColor())) : QVariant();
    }
    return QVariant();
}

void TBrimStackPanel::AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue)
{
    // Adding ends here, before the toolbar update at the bottom, and changes nothing in the panel.
    if (AKind == asAdd)
        return;
    switch (AKind) {
    case asList: {
        // The list hands an index; any other value (a typed name) picks nothing.
        bool ok = false;
        const int index = AValue.toInt(&ok);
        if (ok)
            SetItemIndex(index);
        break;
    }
    case asColor:
        if (TBrimGroup *shown = VisibleItem())
            shown->SetColor(AValue.toUInt());
        break;
    // Up means a higher index, which is nearer the front, so asUp goes with ToFrontward and asDown
    // with the lower index.
    case asUp:
        ToFrontward();
        break;
    case asDown:
        ToBackward();
        break;
    default:
        break;
    }
    if (PageLayer())
        PageLayer()->updateAssistToolbar();
}

// ---------------------------------------------------------------- hooks

void TBrimStackPanel::doCreateNewComChildren()
{
    TBrimPanelGroupBase::doCreateNewComChildren();
    // Children that the base class has made already are kept; the first item is added only when
    // the count is still zero.
    if (FItemCount == 0)
        AppendItem();
}

void TBrimStackPanel::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    for (TBrimComponent *c : Items()) {
        // The items take mouse hits only in preview; while editing, a hit has to reach the panel
        // instead.
        c->SetHitTest(IsPreview());
        PrepareItem(dynamic_cast<TBrimScrollView *>(c));
    }
    FItemCount = static_cast<int>(Items().size());
    if (FItemCount == 0) {
        // A panel read without items gets one, as a new panel has.
        FItemIndex = 0;
        AppendItem();
        return;
    }
    // While AppendItem is creating a child the index is left to it. In other cases the last item
    // is shown, so a panel with three items opens at index 2.
    if (FAddStatus)
        SetItemIndex(FItemIndex);
    else
        SetItemIndex(FItemCount - 1);
}

void TBrimStackPanel::DoSetIsPreview(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsPreview(AValue);
    if (AValue)
        return;
    // Playing a switch leaves items shifted, hidden or faint, for example at x -400 after a push.
    // Every item is put back, not just the shown one, so that editing starts from a clean stack.
    for (TBrimComponent *item : Items()) {
        item->SetPosition(QPointF(0, 0));
        item->SetVisible(true);
        item->SetOpacity(1);
    }
    ClearInteractiveDatas();
}

void TBrimStackPanel::DoSetPropInitiaToInspector()
{
    TBrimPanelGroupBase::DoSetPropInitiaToInspector();
    EnablePropInInspector(QStringLiteral("IsCommentCom"), false);
    EnablePropInInspector(QStringLiteral("ExternalURL"), false);
    EnablePropInInspector(QStringLiteral("Color"), false);
}

void TBrimStackPanel::SetColor(TAlphaColor AValue)
{
    TBrimPanelGroupBase::SetColor(AValue);
    // Only the item in front takes the colour, so items can differ in colour. The border setters
    // treat all items alike.
    if (TBrimGroup *shown = VisibleItem())
        shown->SetColor(AValue);
}

void TBrimStackPanel::SetBorderColor(TAlphaColor AValue)
{
    TBrimPanelGroupBase::SetBorderColor(AValue);
    for (TBrimComponent *item : Items())
        item->SetBorderColor(AValue);
}

void TBrimStackPanel::DoSetBorderVisible(bool AValue)
{
    TBrimPanelGroupBase::DoSetBorderVisible(AValue);
    for (TBrimComponent *item : Items())
        item->SetBorderVisible(AValue);
}

void TBrimStackPanel::ResizeItems()
{
    // Hidden items are resized too; otherwise one brought to the front later would still have the
    // old size.
    for (TBrimComponent *item : Items())
        item->SetSize(Width(), Height());
}

void TBrimStackPanel::Resize()
{
    TBrimPanelGroupBase::Resize();
    ResizeItems();
}

TBrimComponent *TBrimStackPanel::DoFindTopInteractiveTargetCom(TBrimComponent *ASelCom, const QPointF &AbsolutePos)
{
    // Only the shown item is searched, since the items behind it cover the same area. If nothing
    // inside matches, the panel itself is the target, provided the point is within it.
    TBrimGroup *shown = VisibleItem();
    TBrimComponent *result = shown ? shown->DoFindTopInteractiveTargetCom(ASelCom, AbsolutePos) : nullptr;
    if (!result && AbsoluteRect().contains(AbsolutePos))
        result = this;
    return result;
}

TBrimGroup *TBrimStackPanel::GetChildGroupIfIgnoreSelfEdit()
{
    return VisibleItem();
}

// ---------------------------------------------------------------- page XML

void TBrimStackPanel::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::PropertyToXML(AComNode);
    // The property calls below take no node, so the reader has to be set to this component's node
    // first; the same holds for each of the XML methods here.
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(QStringLiteral("aniType"), StoredEnumName(FAniType));
}

void TBrimStackPanel::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FAniType = StoredEnumOf<TStackPanelAniType>(ReadPropString(QStringLiteral("aniType")));
}

// ====================================================================== image slider

namespace {

bool IsSliderImage(TBrimComponent *ACom)
{
    return ACom && ACom->TypeID() == QLatin1String("Image");
}

TBrimGroup *SliderItemContent(TBrimScrollView *AItem)
{
    return AItem ? AItem->ContentGroup() : nullptr;
}

} // namespace

TBrimImageSlider::~TBrimImageSlider()
{
    Stop();
    // The callbacks given to the contents capture this slider, so they have to be removed before
    // it goes. The guarded pointers skip contents that were destroyed earlier.
    for (const QPointer<TBrimGroup> &content : FWatchedContents)
        if (content)
            content->RemoveComsAddNotify(this);
}

void TBrimImageSlider::InitializeCom()
{
    TBrimStackPanel::InitializeCom();
    // A plain stack panel has no range here; PlayTimerInterval and SetPlayInterval therefore both
    // check the pointer.
    FPlayInterval = std::make_unique<TRange>(3000, MinPlayInterval, 1000000, 500);
    FIsAutoPlay = true;
    FIndicatorType = SiCircle;
    FIndicatorColor = 0xFFFFFFFF;
    FIndicatorDirection = sidBottom;
    // Autoplay needs both FIsAutoPlay, the user's setting, and this flag, the permission of the
    // moment, which is granted only in preview and only while the slider is in view.
    FIsCanStart = false;
    SetIsSupportSetAsTarget(false);
    SetSize(400, 100);
    // A page cleared under a playing slider stops it; the connection goes
    // with the slider.
    connect(PageWorkerMessages(), &TPageWorkerMessageHub::ClearPageWorker, this, [this] { ClearPageWorker(); });
}

void TBrimImageSlider::ClearPageWorker()
{
    Stop();
}

// ---------------------------------------------------------------- settings

void TBrimImageSlider::SetIsAutoPlay(bool AValue)
{
    FIsAutoPlay = AValue;
    EnablePropInInspector(QStringLiteral("PlayInterval"), AValue);
}

void TBrimImageSlider::DoSetPropInitiaToInspector()
{
    TBrimStackPanel::DoSetPropInitiaToInspector();
    // Selected again, the interval row says whether it plays.
    EnablePropInInspector(QStringLiteral("PlayInterval"), FIsAutoPlay);
}

void TBrimImageSlider::SetIndicatorType(TImageSliderIndicatorType AValue)
{
    FIndicatorType = AValue;
    // The indicator exists only in preview. The field above keeps the value for it, and
    // DoSetIsPreview hands it over when the indicator is made.
    if (FSliderIndicator)
        FSliderIndicator->SetIndicatorType(AValue);
}

void TBrimImageSlider::SetIndicatorColor(TAlphaColor AValue)
{
    FIndicatorColor = AValue;
    if (FSliderIndicator)
        FSliderIndicator->SetIndicatorColor(AValue);
}

void TBrimImageSlider::SetIndicatorDirection(TImageSliderIndicatorDirection AValue)
{
    FIndicatorDirection = AValue;
    if (FSliderIndicator)
        FSliderIndicator->SetIndicatorDirection(AValue);
}

// ---------------------------------------------------------------- autoplay

int TBrimImageSlider::PlayTimerInterval() const
{
    const float value = FPlayInterval ? FPlayInterval->Value() : 0;
    // NaN, infinity and values below the minimum all give MinPlayInterval. Others are rounded, so
    // 3000.6 becomes 3001, and the cap of 1000000000 keeps the result within an int.
    if (!std::isfinite(value) || value < MinPlayInterval)
        return MinPlayInterval;
    return static_cast<int>(std::min<double>(std::lround(value), 1000000000.0));
}

void TBrimImageSlider::Start()
{
    // With fewer than two items there is nothing to switch to, so no timer is made.
    if (Items().size() < 2)
        return;
    if (!FPlayTimer)
        FPlayTimer = std::make_unique<TBrimAniTimer>();
    // The flag is set again on every start, since each tick clears it. It also makes a late tick
    // after Pause harmless to the shown item.
    FPlayTimerEnabled = true;
    FPlayTimer->Start(PlayTimerInterval(), this, [this] { PlayTimerTick(); });
}

// Keeps the timer object for a quick restart, whereas Stop destroys it; both can be called when no
// timer exists.
void TBrimImageSlider::Pause()
{
    if (!FPlayTimer)
        return;
    FPlayTimerEnabled = false;
    FPlayTimer->Stop();
}

void TBrimImageSlider::Stop()
{
    Pause();
    FPlayTimer.reset();
}

void TBrimImageSlider::PlayTimerTick()
{
    if (!FPlayTimerEnabled)
        return;
    // The finish of the switch starts the next interval.
    FPlayTimerEnabled = false;
    const int count = CountedItems();
    if (count <= 0)
        return;
    // Autoplay runs in a ring: after index 2 of three items the next is 3, which becomes 0.
    int next = ItemIndex() + 1;
    if (next >= count)
        next = 0;
    SwitchTo(next);
}

void TBrimImageSlider::SwitchTo(int AIndex)
{
    if (ItemCount() <= 1)
        return;
    // The order matters: this call builds the commands from the item still shown, and the next one
    // plays them.
    SetCurrentCmdParamValue(AIndex);
    StartInteraction(StackPanelSwitchEventType, MainEntry(), nullptr);
    if (FSliderIndicator)
        FSliderIndicator->BringToFront();
}

void TBrimImageSlider::IndicatorIndexChanged(int AIndex)
{
    // A click on no dot arrives as -1 and a click on the present one as the same index; neither
    // interrupts the running interval.
    if (AIndex == -1 || AIndex == ItemIndex())
        return;
    // Stops the waiting interval, so that the timer does not switch again right after the user's
    // choice. The finish of this switch starts a full new interval if autoplay is allowed.
    Pause();
    SwitchTo(AIndex);
}

void TBrimImageSlider::doAfterInteractionFinish(bool IsByTerminate)
{
    TBrimStackPanel::doAfterInteractionFinish(IsByTerminate);
    bool ok = false;
    const int index = CurrentCmdParamValue().toInt(&ok);
    if (ok) {
        SetItemIndex(index);
        // The dot changes once the switch has ended, and it takes ItemIndex() rather than the raw
        // command value, because SetItemIndex may have limited it.
        if (FSliderIndicator)
            FSliderIndicator->SetItemIndex(ItemIndex());
    }
    // An interrupted switch ends autoplay and frees the timer; a normal end leads to the next
    // wait.
    if (IsByTerminate)
        Stop();
    else if (FIsAutoPlay && FIsCanStart)
        Start();
}

// ---------------------------------------------------------------- the enclosing stack panel

TBrimStackPanel *TBrimImageSlider::FindEnclosingStackPanel() const
{
    TBrimGroup *parent = ParentGroup();
    // A slider lying directly on the page has no panel that could hide it, so the search is
    // skipped.
    if (!parent || dynamic_cast<TBrimRootGroup *>(parent)
        || (PageLayer() && parent == PageLayer()->GetRootGroup()))
        return nullptr;
    // The nearest panel wins when several are nested. Another image slider counts too, as it is
    // itself a stack panel.
    for (TBrimGroup *g = parent; g; g = g->ParentGroup())
        if (auto *panel = dynamic_cast<TBrimStackPanel *>(g))
            return panel;
    return nullptr;
}

bool TBrimImageSlider::IsInsideShownItemOf(TBrimStackPanel *APanel) const
{
    if (!APanel)
        return false;
    // child trails one step behind g. For a slider in the content of item 2, child is item 2 when
    // g reaches the panel, and that is what is compared with the shown item.
    const TBrimComponent *child = this;
    for (TBrimGroup *g = ParentGroup(); g; g = g->ParentGroup()) {
        if (g == APanel)
            return child == APanel->VisibleItem();
        child = g;
    }
    return false;
}

void TBrimImageSlider::EnclosingItemChanged(TBrimStackPanel *APanel)
{
    // Permission is withdrawn first and given back only at the end, so a switch finishing in a
    // hidden slider does not start the timer again.
    FIsCanStart = false;
    if (!IsInsideShownItemOf(APanel) || Items().size() < 2) {
        // A slider that goes out of view returns to its first picture, and its dot with it, so it
        // begins from the start when its item is shown again.
        Pause();
        SetItemIndex(0);
        if (FSliderIndicator)
            FSliderIndicator->SetItemIndex(0);
        return;
    }
    if (FIsAutoPlay) {
        FIsCanStart = true;
        Start();
    }
}

// ---------------------------------------------------------------- pictures

void TBrimImageSlider::LayoutImage(TBrimComponent *AImage, TBrimScrollView *AItem)
{
    if (!AImage)
        return;
    // Position and size are set by hand before the alignment, so the picture has the item's area
    // at once. Without an item only the alignment is applied.
    if (AItem) {
        AImage->SetPosition(QPointF(0, 0));
        AImage->SetSize(AItem->Width(), AItem->Height());
    }
    AImage->SetAlign(TAlignLayout::Client);
}

void TBrimImageSlider::PrepareItem(TBrimScrollView *AItem)
{
    TBrimStackPanel::PrepareItem(AItem);
    if (!AItem)
        return;
    AItem->SetAlign(TAlignLayout::Client);
    // Sideways scrolling is off in the items, since a sideways drag on the slider is read as a
    // swipe to another picture.
    AItem->SetCanHoriScroll(false);
    AItem->SetShowScrollBarInEditing(false);
    if (auto *content = dynamic_cast<TBrimScrollViewPanelContent *>(SliderItemContent(AItem))) {
        content->SetAlign(TAlignLayout::Client);
        content->SetIsSupportUsesScrollWhenEdit(false);
    }
    WatchItem(AItem);
}

void TBrimImageSlider::WatchItem(TBrimScrollView *AItem)
{
    TBrimGroup *content = SliderItemContent(AItem);
    if (!content)
        return;
    // Lets the slider fit pictures that are added to the item by other ways than AppendImage, such
    // as an edit by the user.
    content->AddComsAddNotify(this, [this](TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs) {
        ItemComAdded(AGroup, AComs);
    });
    // Each content is listed once, however often its item is prepared; the destructor walks this
    // list to remove the callbacks.
    if (!FWatchedContents.contains(content))
        FWatchedContents << content;
}

void TBrimImageSlider::ItemComAdded(TBrimGroup *AGroup, const QList<TBrimComponent *> &AComs)
{
    // The group that reports is the content of a scroll view, so the item whose size the picture
    // takes is its parent.
    auto *item = dynamic_cast<TBrimScrollView *>(AGroup ? AGroup->ParentGroup() : nullptr);
    for (TBrimComponent *com : AComs) {
        if (IsSliderImage(com)) {
            LayoutImage(com, item);
        } else if (AGroup) {
            // Anything other than a picture keeps its own place and size and is just selected.
            AGroup->SelOneItem(com);
            RefreshSelectFrame();
        }
    }
}

TBrimScrollView *TBrimImageSlider::AppendItem()
{
    TBrimScrollView *item = TBrimStackPanel::AppendItem();
    if (item)
        PrepareItem(item);
    return item;
}

// Fills an item with a picture under BackgroundImageAlias, the name by which GetBackgroundImages
// and the indicator find it again. Null means that there was no item or that the picture could not
// be created.
TBrimComponent *TBrimImageSlider::CreateBackgroundImage(TBrimScrollView *AItem, const QString &AFile)
{
    if (!AItem)
        return nullptr;
    TBrimComponent *image = AItem->CreateNewContextCom(QStringLiteral("Image"), QPointF(0, 0),
                                                        BackgroundImageAlias, false);
    if (!image)
        return nullptr;
    LayoutImage(image, AItem);
    // No size handles, no hits and no focus: while editing, the picture acts as the item's
    // background. Preview turns hits and focus on again.
    image->SetSizeModes(TDirections());
    image->SetHitTest(false);
    image->SetCanFocus(false);
    image->SetIsSupportSetAsTarget(false);
    // Locked as a loaded picture is, so that saving and reading agree.
    image->SetIsLocked(true, false);
    image->SetComponentPropValue(QStringLiteral("URL"), AFile);
    return image;
}

void TBrimImageSlider::AppendImage(const QStringList &AFiles)
{
    auto cmd = std::make_unique<TMultiPanelAddCmd>(ID());
    QStringList files = AFiles;
    auto record = [&](TBrimComponent *ACom) {
        if (ACom)
            cmd->AddComponent(ACom, GetComXmlText(ACom));
    };
    // A new slider already has one empty item, and the first file goes there. Three files thus
    // give three items, not four; if the item holds anything, all three get items of their own.
    if (!files.isEmpty() && Items().size() == 1) {
        TBrimScrollView *only = GetItem(0);
        TBrimGroup *content = SliderItemContent(only);
        // For this file only the picture is recorded for undo, as the item was there before;
        // below, the whole new item is recorded.
        if (content && content->Items().isEmpty())
            record(CreateBackgroundImage(only, files.takeFirst()));
    }
    for (const QString &file : std::as_const(files)) {
        TBrimScrollView *item = AppendItem();
        if (!item)
            break;
        // The picture goes in before the item is recorded, so that the item's XML text contains
        // it.
        CreateBackgroundImage(item, file);
        record(item);
    }
    if (TUndoManager *undo = UndoManagerOf(this)) {
        try {
            undo->AddCommand(std::move(cmd));
        } catch (const std::exception &e) {
            // The pictures stay; only their undo step is lost.
            TLogger::GetInstance()->Warn(QStringLiteral("Image slider undo not recorded: ")
                                         + QString::fromUtf8(e.what()));
        }
    }
}

// Items without such a picture are left out, so a position in this list need not be the index of
// the item.
QList<TBrimComponent *> TBrimImageSlider::GetBackgroundImages() const
{
    QList<TBrimComponent *> images;
    for (TBrimComponent *c : Items())
        if (TBrimGroup *content = SliderItemContent(dynamic_cast<TBrimScrollView *>(c)))
            if (TBrimComponent *image = content->GetComByAlias(BackgroundImageAlias))
                images << image;
    return images;
}

void TBrimImageSlider::doAfterNewComCreated()
{
    TBrimStackPanel::doAfterNewComCreated();
    // Gives loaded pictures the same settings as CreateBackgroundImage gives new ones. All
    // pictures directly in an item are fitted, but only those with the background alias are
    // locked.
    for (TBrimComponent *c : Items()) {
        auto *item = dynamic_cast<TBrimScrollView *>(c);
        PrepareItem(item);
        if (TBrimGroup *content = SliderItemContent(item))
            for (TBrimComponent *child : content->Items())
                if (IsSliderImage(child)) {
                    LayoutImage(child, item);
                    child->SetSizeModes(TDirections());
                    child->SetHitTest(false);
                    child->SetCanFocus(false);
                    child->SetIsSupportSetAsTarget(false);
                    if (child->Alias() == BackgroundImageAlias)
                        child->SetIsLocked(true, false);
                }
    }
}

// ---------------------------------------------------------------- preview

void TBrimImageSlider::DoSetIsPreview(bool AValue)
{
    TBrimStackPanel::DoSetIsPreview(AValue);
    // The old connection is dropped in both directions of the change, so entering preview twice
    // does not call EnclosingItemChanged twice for one signal.
    disconnect(FEnclosingConnection);
    if (AValue) {
        TBrimStackPanel *enclosing = FindEnclosingStackPanel();
        if (enclosing) {
            FEnclosingConnection = connect(enclosing, &TBrimStackPanel::PreviewItemIndexChanged, this,
                                           [this](TBrimStackPanel *APanel) { EnclosingItemChanged(APanel); });
            // Inside a stack panel the slider may play only while its item is the shown one; later
            // changes arrive through the signal connected above.
            FIsCanStart = IsInsideShownItemOf(enclosing);
        } else {
            FIsCanStart = true;
        }
        // Loading leaves the last item in front, so preview has to select the first one itself.
        // This comes before the indicator is made, which then starts with the right dot.
        SetItemIndex(0);
        delete FSliderIndicator.data();
        auto *indicator = new TSliderIndicator(this);
        FSliderIndicator = indicator;
        indicator->SetIndicatorType(FIndicatorType);
        indicator->SetIndicatorColor(FIndicatorColor);
        indicator->SetIndicatorDirection(FIndicatorDirection);
        indicator->SetCount(CountedItems());
        indicator->SetItemIndex(ItemIndex());
        indicator->BringToFront();
        // Set after the indicator has its values, so the callback serves user input only.
        indicator->OnIndexChange = [this](int AIndex) { IndicatorIndexChanged(AIndex); };
        if (FIsAutoPlay && FIsCanStart)
            Start();
        for (TBrimComponent *image : GetBackgroundImages()) {
            // In preview the pictures may have interactions of their own, to which the indicator
            // passes clicks.
            image->SetHitTest(true);
            image->SetCanFocus(true);
        }
        return;
    }
    Stop();
    FIsCanStart = false;
    SetItemIndex(0);
    if (TBrimComponent *first = GetItem(0))
        first->SetPosition(QPointF(0, 0));
    delete FSliderIndicator.data();
    for (TBrimComponent *image : GetBackgroundImages()) {
        image->SetHitTest(false);
        image->SetCanFocus(false);
    }
}

// ---------------------------------------------------------------- page XML

void TBrimImageSlider::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimStackPanel::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The fraction is cut off, not rounded: 3000.7 is stored as 3000.
    WritePropInt(QStringLiteral("playInterval"), static_cast<qint64>(std::trunc(FPlayInterval->Value())));
    WritePropString(QStringLiteral("indicatorType"), StoredEnumName(FIndicatorType));
    WritePropString(QStringLiteral("indicatorDirection"), StoredEnumName(FIndicatorDirection));
    // The panel lets users choose it: kept like the carousel's (the default is
    // the colour a new slider gets, so older pages read as before).
    WritePropInt(QStringLiteral("indicatorColor"), static_cast<quint32>(FIndicatorColor));
    WritePropString(QStringLiteral("animate"), StoredEnumName(AniType()));
    WritePropBool(QStringLiteral("isAutoPlay"), FIsAutoPlay);
}

void TBrimImageSlider::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimStackPanel::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FPlayInterval->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("playInterval"))));
    FIndicatorType = StoredEnumOf<TImageSliderIndicatorType>(ReadPropString(QStringLiteral("indicatorType")));
    FIndicatorDirection =
        StoredEnumOf<TImageSliderIndicatorDirection>(ReadPropString(QStringLiteral("indicatorDirection")));
    SetIndicatorColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("indicatorColor"))));
    // The base class has already read aniType into the same setting; this value is read later and
    // is the one that counts.
    SetAniType(StoredEnumOf<TStackPanelAniType>(ReadPropString(QStringLiteral("animate"))));
    FIsAutoPlay = ReadPropBool(QStringLiteral("isAutoPlay"));
}

// ====================================================================== slider indicator

TBrimImageSlider::TSliderIndicator::TSliderIndicator(TBrimImageSlider *ASlider) : TControl(ASlider), FSlider(ASlider)
{
    FStroke = TStrokeBrush(TBrushKind::Solid, 0xFFFFFFFF);
    SetParentControl(ASlider);
    // The indicator spans the whole slider, not just the dots, because it also has to catch swipes
    // and the pointer near the side edges.
    SetAlign(TAlignLayout::Contents);
    SetPosition(QPointF(0, 0));
    TControl::SetSize(ASlider->Width(), ASlider->Height());
    SetHitTest(true);
}

void TBrimImageSlider::TSliderIndicator::SetCount(int AValue)
{
    FCount = std::max(0, AValue);
    // The areas stay empty until the next layout, and an empty rectangle contains no point, so
    // DotAt finds nothing in between.
    FIndicatorRects.assign(static_cast<size_t>(FCount), QRectF());
    Repaint();
}

void TBrimImageSlider::TSliderIndicator::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    Repaint();
}

void TBrimImageSlider::TSliderIndicator::SetIndicatorType(TImageSliderIndicatorType AValue)
{
    FIndicatorType = AValue;
    Repaint();
}

void TBrimImageSlider::TSliderIndicator::SetIndicatorColor(TAlphaColor AValue)
{
    FIndicatorColor = AValue;
    Repaint();
}

void TBrimImageSlider::TSliderIndicator::SetIndicatorDirection(TImageSliderIndicatorDirection AValue)
{
    FIndicatorDirection = AValue;
    Repaint();
}

// Works out the areas of dots and chevrons from the present size. Painting and the mouse handlers
// each call it first, so what is clicked matches what is drawn even after a resize.
void TBrimImageSlider::TSliderIndicator::LayoutIndicators()
{
    FIndicatorRects.assign(static_cast<size_t>(FCount), QRectF());
    const float w = Width();
    const float h = Height();
    // The last pitch counts 10 less, so the row is centred without its trailing gap. If DotPitch
    // were 20, three dots would make a run of 50, and in a width of 400 they would start at 175,
    // 195 and 215.
    const float run = FCount * DotPitch - 10;
    for (int i = 0; i < FCount; ++i) {
        float x = 0;
        float y = 0;
        switch (FIndicatorDirection) {
        case sidTop:
            x = std::trunc((w - run) / 2) + i * DotPitch;
            y = 10;
            break;
        case sidBottom:
            x = std::trunc((w - run) / 2) + i * DotPitch;
            y = std::trunc(h - DotPitch);
            break;
        case sidLeft:
            x = 10;
            y = std::trunc((h - run) / 2) + i * DotPitch;
            break;
        case sidRight:
            x = std::trunc(w - DotPitch);
            y = std::trunc((h - run) / 2) + i * DotPitch;
            break;
        }
        FIndicatorRects[static_cast<size_t>(i)] = QRectF(x, y, DotSize, DotSize);
    }
    // Chevrons belong to the top and bottom layouts only; with the dots at a side, both areas stay
    // empty.
    const bool vertical = FIndicatorDirection == sidLeft || FIndicatorDirection == sidRight;
    const float cy = h / 2;
    // A chevron catches clicks only while it shows.
    FBackRect = !vertical && FIsShowLeftSkip ? QRectF(0, cy - ChevronSide / 2, ChevronSide, ChevronSide) : QRectF();
    FNextRect = !vertical && FIsShowRightSkip ? QRectF(w - ChevronSide, cy - ChevronSide / 2, ChevronSide, ChevronSide)
                                              : QRectF();
}

void TBrimImageSlider::TSliderIndicator::Paint(TCanvas &Canvas)
{
    LayoutIndicators();
    DrawIndicators(Canvas);
    DrawSkipArrows(Canvas);
}

void TBrimImageSlider::TSliderIndicator::DrawIndicators(TCanvas &Canvas)
{
    const TBrush fill(TBrushKind::Solid, FIndicatorColor);
    // Half the dot's size as corner radius makes the square a circle; with 0 it stays a square,
    // which the number type also uses.
    const float radius = FIndicatorType == SiCircle ? DotSize / 2 : 0;
    for (int i = 0; i < FCount; ++i) {
        const QRectF r = FIndicatorRects[static_cast<size_t>(i)];
        const bool highlighted = i == FItemIndex;
        // The current dot is grown by 1 on each side and painted at 0.8 instead of 0.4 opacity.
        // The area used for clicks keeps its normal size.
        Canvas.FillRect(highlighted ? r.adjusted(-1, -1, 1, 1) : r, radius, radius, AllCorners,
                        highlighted ? 0.8f : 0.4f, fill);
        if (FIndicatorType == SiNumber) {
            TTextLayoutParams text;
            text.Text = QString::number(i + 1);
            text.Font.setFamily(GetDefaultFontFamily());
            text.Font.setPixelSize(12);
            text.Color = 0xFF000000;
            text.HorzAlign = TTextAlign::Center;
            text.VertAlign = TTextAlign::Center;
            Canvas.FillText(r, text, 0.8f);
        }
    }
}

void TBrimImageSlider::TSliderIndicator::DrawSkipArrows(TCanvas &Canvas)
{
    // Works on a copy, so the thickness set here does not change the stored stroke.
    TStrokeBrush stroke = FStroke;
    stroke.Thickness = 5;
    auto chevron = [&](const QRectF &AArea, bool ABack) {
        if (AArea.isEmpty())
            return;
        // The arrow takes the middle third of the area's width: in an area 30 wide it is inset by
        // 10 on both sides, and by 5 at the top and bottom.
        const float third = static_cast<float>(AArea.width()) / 3;
        const QRectF r = AArea.adjusted(third, 5, -third, -5);
        QPainterPath path;
        if (ABack) {
            path.moveTo(r.topRight());
            path.lineTo(r.left(), r.center().y());
            path.lineTo(r.bottomRight());
        } else {
            path.moveTo(r.topLeft());
            path.lineTo(r.right(), r.center().y());
            path.lineTo(r.bottomLeft());
        }
        Canvas.DrawPath(path, 0.5f, stroke);
    };
    chevron(FBackRect, true);
    chevron(FNextRect, false);
}

QImage TBrimImageSlider::TSliderIndicator::MakeScreenshotWithNotScenceScale()
{
    return MakeScreenshotScaleSize(QSizeF(Width(), Height()));
}

QImage TBrimImageSlider::TSliderIndicator::MakeScreenshotScaleSize(const QSizeF &ASize)
{
    // At least one pixel each way, so a zero size still gives a valid image to paint on.
    const QSize size = ASize.toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The painter is scaled instead of the control: 400 by 100 drawn into 200 by 50 uses a factor
    // of 0.5, and the layout stays that of the real size. A control without area would divide by
    // zero and is left unscaled.
    if (Width() > 0 && Height() > 0)
        painter.scale(ASize.width() / Width(), ASize.height() / Height());
    TCanvas canvas(&painter);
    Paint(canvas);
    painter.end();
    return image;
}

int TBrimImageSlider::TSliderIndicator::DotAt(const QPointF &APos) const
{
    for (size_t i = 0; i < FIndicatorRects.size(); ++i)
        if (FIndicatorRects[i].contains(APos))
            return static_cast<int>(i);
    return -1;
}

// Forwards a press to the component beneath the indicator and later the release to that same
// component, even if the pointer has moved off it. Positions go through absolute coordinates,
// since each component expects its own.
void TBrimImageSlider::TSliderIndicator::PassOn(TMouseButton AButton, TShiftState AShift, const QPointF &APos,
                                                bool AIsDown)
{
    if (!AIsDown) {
        if (TBrimComponent *target = FPassedTo) {
            const QPointF p = target->AbsoluteToLocal(LocalToAbsolute(APos));
            target->MouseUp(AButton, AShift, static_cast<float>(p.x()), static_cast<float>(p.y()));
        }
        FPassedTo = nullptr;
        return;
    }
    const QPointF absolute = LocalToAbsolute(APos);
    TBrimComponent *target = FSlider->DoFindTopInteractiveTargetCom(nullptr, absolute);
    TBrimGroup *shown = FSlider->VisibleItem();
    auto *shownView = dynamic_cast<TBrimScrollView *>(shown);
    // A hit on the slider, the shown item or its content means that no component of its own lies
    // there; the press then goes to the background picture, if the item has one.
    const bool isContainer = !target || target == FSlider || target == shown
                             || (shownView && target == shownView->ContentGroup());
    if (isContainer) {
        target = nullptr;
        if (TBrimGroup *content = SliderItemContent(shownView))
            target = content->GetComByAlias(BackgroundImageAlias);
    }
    FPassedTo = target;
    if (target) {
        const QPointF p = target->AbsoluteToLocal(absolute);
        target->MouseDown(AButton, AShift, static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
}

void TBrimImageSlider::TSliderIndicator::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (Button != TMouseButton::mbLeft)
        return;
    LayoutIndicators();
    const QPointF pos(X, Y);
    // A press outside dots and chevrons may become a swipe or a click, which is not known until
    // the release. It is passed on already now, while a press on a dot or chevron stays with the
    // indicator.
    FCanGest = !(FBackRect.contains(pos) || FNextRect.contains(pos) || DotAt(pos) >= 0);
    FDownPosition = pos;
    FPressed = true;
    if (FCanGest)
        PassOn(Button, Shift, pos, true);
}

void TBrimImageSlider::TSliderIndicator::MouseMove(TShiftState Shift, float X, float Y)
{
    // During a drag with the left button the chevrons stay as they were, so none appears under a
    // swipe that reaches the edge.
    if (Shift.testFlag(TShiftStateFlag::ssLeft))
        return;
    FIsShowLeftSkip = X < ChevronSide;
    // The left edge takes precedence, so in a slider narrower than two chevrons both never show
    // together.
    FIsShowRightSkip = !FIsShowLeftSkip && X > Width() - ChevronSide;
    LayoutIndicators();
    Repaint();
}

void TBrimImageSlider::TSliderIndicator::DoMouseLeave()
{
    TControl::DoMouseLeave();
    FIsShowLeftSkip = false;
    FIsShowRightSkip = false;
    FCanGest = false;
    LayoutIndicators();
    Repaint();
}

void TBrimImageSlider::TSliderIndicator::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // A release counts only after a press that began on the indicator.
    if (Button != TMouseButton::mbLeft || !FPressed)
        return;
    FPressed = false;
    LayoutIndicators();
    const QPointF pos(X, Y);
    int target = -1;
    const bool swipe = FCanGest;
    if (FCanGest) {
        FCanGest = false;
        const float dx = static_cast<float>(X - FDownPosition.x());
        // A drag to the left goes forward, one to the right goes back. Unlike autoplay this stops
        // at the ends: on the last of three items, min(3, 2) stays at 2.
        if (dx < -SwipeDistance)
            target = std::min(FItemIndex + 1, FCount - 1);
        else if (dx > SwipeDistance)
            target = std::max(FItemIndex - 1, 0);
    } else if (FBackRect.contains(pos)) {
        target = std::max(FItemIndex - 1, 0);
    } else if (FNextRect.contains(pos)) {
        target = std::min(FItemIndex + 1, FCount - 1);
    } else {
        target = DotAt(pos);
    }
    // The handlers called below may end the preview and delete this indicator, so the guard is
    // checked before it is touched again.
    QPointer<TSliderIndicator> self = this;
    if (target >= 0) {
        // Once the drag counts as a swipe, the pressed component is forgotten and gets no release,
        // so the same gesture does not also act as a click on it.
        FPassedTo = nullptr;
        if (OnIndexChange)
            OnIndexChange(target);
    } else if (swipe) {
        // The drag was too short for a swipe, so it ends as an ordinary click on the component
        // that got the press.
        PassOn(Button, Shift, pos, false);
    }
    if (self)
        BringToFront();
}
