/*
 * Stacks several items in one panel so that one of them is in front, switches between them with a
 * move or fade, and draws a picture as a background. The selection is held twice, as an index into
 * Items() and as a pointer, and the methods here work to keep the two in step. SetSelectedIndex
 * prepares the new item, raises it, tells the subclass, and then either marks the page changed or
 * builds the animation commands. The content panel uses scroll areas as items, and each can
 * include another page through a link on its viewport. Titles of included pages come from a finder
 * function that must be registered first.
 */
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimBasicHelpers.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsImage.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>

namespace {

using basichelpers::Byte;
using basichelpers::PutParam;
using basichelpers::FirstLink;

// The finder lives in a function-local static, so it is constructed on first use and can be
// registered during static initialisation of another unit. It is handed out by reference because
// the lookup and the registration must work on the same object.
TIncludedPageFinder &IncludedPageFinder()
{
    static TIncludedPageFinder finder;
    return finder;
}

} // namespace

// An empty page ID or an unregistered finder gives a value-initialised result instead of a call,
// so callers can test the fields of the result without checking for a finder first.
TIncludedPageInfo LookUpIncludedPage(IPageWorkerLayer *ALayer, const QString &APageID)
{
    if (APageID.isEmpty() || !IncludedPageFinder())
        return {};
    return IncludedPageFinder()(ALayer, APageID);
}

// A later registration replaces the earlier one, and registering an empty finder turns the lookups
// off again.
void RegisterIncludedPageFinder(TIncludedPageFinder AFinder)
{
    IncludedPageFinder() = std::move(AFinder);
}

// ====================================================================== base

TBrimContentPanelBase::~TBrimContentPanelBase() = default;

void TBrimContentPanelBase::InitializeCom()
{
    // The interval object must exist from here on, since SetPlayInterval and both XML methods use
    // it without a null test. The arguments are value, minimum, maximum and step.
    FPlayInterval = std::make_unique<TRange>(6000, 1000, 1000000, 500);
    FAniDuration = 200;
    TBrimPanelGroupBase::InitializeCom();
    SetBorderVisible(false);
    SetBorderColor(0xFF666666);
}

// Gives null for an index outside the list, including the -1 that stands for no selection.
// RemoveItem relies on this to clear the selected pointer once the last item has gone.
TBrimComponent *TBrimContentPanelBase::ItemAt(int AIndex) const
{
    return AIndex >= 0 && AIndex < ItemCount() ? Items().at(AIndex) : nullptr;
}

TInteractiveEntry *TBrimContentPanelBase::MainEntry() const
{
    TInteractiveEntries *entries = EntryList();
    return entries ? entries->Items.First() : nullptr;
}

// The move is made in the item's parent control, where the last slot is ControlsCount() - 1, for
// example index 2 of 3 controls. Callers keep using FSelectedIndex afterwards, so raising must not
// change the order of Items().
void TBrimContentPanelBase::RaiseItem(TBrimComponent *AItem)
{
    if (!AItem)
        return;
    if (TControl *parent = AItem->ParentControl())
        parent->MoveControl(AItem, parent->ControlsCount() - 1);
}

// An index outside the list leaves the selection as it is. Preparation comes before raising, so in
// the preview the new item is already off to the side or transparent when it comes to the front.
// Index and pointer are both set before DoSelectedIndexChanged, because overrides read
// FSelectedItem.
void TBrimContentPanelBase::SetSelectedIndex(int AValue)
{
    if (AValue < 0 || AValue >= ItemCount())
        return;
    const int old = FSelectedIndex;
    PrepareItemForSwitch(AValue);
    FSelectedIndex = AValue;
    FSelectedItem = ItemAt(AValue);
    RaiseItem(FSelectedItem);
    DoSelectedIndexChanged(AValue);
    // While editing on a page layer a switch is a change to the document, so the page is marked,
    // but not when the same index is set again. In the other cases the switch is played as an
    // animation.
    if (!IsPreview() && IsPageWorkerLayer()) {
        if (old != AValue && PageLayer())
            PageLayer()->MarkCurrentPageChanged();
    } else {
        BuildSwitchAnimation(old, AValue);
    }
    if (old != AValue && OnSelectedIndexChange)
        OnSelectedIndexChange(old, AValue);
}

// Sets the pair from the pointer without raising, animating or calling DoSelectedIndexChanged, so
// a caller that needs those does them itself, as AddNewItem does. An item that is not in the list
// leaves the index at -1.
void TBrimContentPanelBase::SetSelectedItem(TBrimComponent *AValue)
{
    const int old = FSelectedIndex;
    FSelectedItem = AValue;
    FSelectedIndex = static_cast<int>(Items().indexOf(AValue));
    if (old != FSelectedIndex && OnSelectedIndexChange)
        OnSelectedIndexChange(old, FSelectedIndex);
}

void TBrimContentPanelBase::SetSelectedItemAlias(const QString &AValue)
{
    if (FSelectedItem)
        FSelectedItem->SetAlias(AValue);
}

void TBrimContentPanelBase::SetPlayInterval(TRange *AValue)
{
    if (AValue)
        FPlayInterval->CopyFromNewDatas(AValue->Value(), AValue->Min(), AValue->Max(), AValue->Frequency());
}

void TBrimContentPanelBase::SetPlayIntervalValue(float AValue)
{
    if (!FPlayInterval)
        FPlayInterval = std::make_unique<TRange>();
    FPlayInterval->CopyFromNewDatas(AValue, 1000, 100000, 500);
}

// The colour is passed on to the selected item, provided it is still in the list. Code that copies
// a colour from the item to the panel calls the TBrimPanelGroupBase version instead, to avoid
// writing it back to the item.
void TBrimContentPanelBase::SetColor(TAlphaColor AValue)
{
    TBrimPanelGroupBase::SetColor(AValue);
    if (FSelectedItem && Items().contains(FSelectedItem))
        FSelectedItem->SetColor(AValue);
}

// Null means the selected item. ChangeComsZOrder takes no item and works on the current selection,
// so the selection is emptied, filled with this one item, and emptied again afterwards.
void TBrimContentPanelBase::MoveItemBy(TBrimComponent *AItem, TComsZOrderMode AMode)
{
    TBrimComponent *item = AItem ? AItem : FSelectedItem;
    if (!item || !Items().contains(item))
        return;
    SelNone(false);
    AddComToSelItems(item);
    ChangeComsZOrder(AMode);
    SelNone(false);
    // The reordering can shift the selected item even when another item was moved, so its index is
    // looked up again. It is then raised, as the new order may have put a different item in front.
    FSelectedIndex = static_cast<int>(Items().indexOf(FSelectedItem ? FSelectedItem : item));
    RaiseItem(FSelectedItem);
}

void TBrimContentPanelBase::MoveItemBackward(TBrimComponent *AItem)
{
    MoveItemBy(AItem, TComsZOrderMode::CzBringBackward);
}

void TBrimContentPanelBase::MoveItemForward(TBrimComponent *AItem)
{
    MoveItemBy(AItem, TComsZOrderMode::CzBringForward);
}

// Sets the starting state of an item about to appear, in the preview alone. For push and slide the
// item waits just past the right edge, at X 300 in a panel 300 wide; for a fade it starts fully
// transparent.
void TBrimContentPanelBase::PrepareItemForSwitch(int AIndex)
{
    if (!IsPreview())
        return;
    TBrimComponent *item = ItemAt(AIndex);
    if (!item)
        return;
    switch (FAniType) {
    case spaPush:
    case spaSlide:
        item->SetX(Width());
        break;
    case spaFade:
        item->SetOpacity(0);
        break;
    case spaNone:
        break;
    }
}

TBrimComponent *TBrimContentPanelBase::CreateItem(const QString &ATypeID)
{
    TBrimComponent *item = CreateNewCom(ATypeID, QPointF(0, 0), false, QString());
    if (item)
        item->SetIsShow(true);
    return item;
}

// Takes ownership of the command and stores the item's XML in it, so it has to run while the item
// still exists and already has the state that undo should bring back. Without an undo manager the
// command is simply dropped.
void TBrimContentPanelBase::RecordItemUndo(std::unique_ptr<TMultiPanelAddCmd> ACmd, TBrimComponent *AItem)
{
    TUndoManager *manager = UndoManagerOf(this);
    if (!manager || !AItem)
        return;
    try {
        ACmd->AddComponent(AItem, GetComXmlText(AItem));
        manager->AddCommand(std::move(ACmd));
    } catch (const std::exception &e) {
        // The edit goes on without its undo step.
        TLogger::GetInstance()->Warn(QStringLiteral("Content panel item undo not recorded: ") +
                                     QString::fromUtf8(e.what()));
    }
}

// Null removes the selected item; an item that is not in the list raises EListError before
// anything is deleted. The old selection is remembered at the start because FSelectedItem may be
// cleared before the new selection is worked out.
void TBrimContentPanelBase::RemoveItem(TBrimComponent *AItem, bool IsAddUndo)
{
    TBrimComponent *selected = FSelectedItem;
    if (!AItem) {
        AItem = FSelectedItem;
        FSelectedItem = nullptr;
    }
    if (AItem) {
        if (!Items().contains(AItem))
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Items().indexOf(AItem)));
        // The undo step needs the item's XML, so it is recorded before the deletion.
        if (IsAddUndo)
            RecordItemUndo(std::make_unique<TMultiPanelDelCmd>(ID()), AItem);
        DeleteCom2(AItem, false, false, false);
    }
    // Another item than the selected one went: the selection stays where it
    // was, whatever its position is now.
    if (selected && selected != AItem && Items().contains(selected)) {
        FSelectedIndex = static_cast<int>(Items().indexOf(selected));
    } else {
        // The index stays put, so the following item moves into the selection, or the new last one
        // if there is none. With three items and index 1 removed, the index remains 1, which was
        // item 2 before. With index 2 removed it becomes 1, and removing the sole item gives -1.
        FSelectedIndex = std::min(FSelectedIndex, ItemCount() - 1);
    }
    FSelectedItem = ItemAt(FSelectedIndex);
    RaiseItem(FSelectedItem);
    DoSelectedIndexChanged(FSelectedIndex);
}

// Rebuilds the commands of the main entry for one switch. A new index outside the list raises
// EListError, while a panel without an entry is left untouched. The entry is cleared first,
// otherwise commands of the previous switch would run along with the new ones.
void TBrimContentPanelBase::BuildSwitchAnimation(int AOldIndex, int ANewIndex)
{
    TBrimComponent *newItem = ItemAt(ANewIndex);
    if (!newItem)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(ANewIndex));
    TInteractiveEntry *entry = MainEntry();
    if (!entry)
        return;
    entry->Clear();
    // Switching to the item shown already must not hide it.
    TBrimComponent *oldItem = AOldIndex != ANewIndex ? ItemAt(AOldIndex) : nullptr;
    const float w = Width();
    // Both items go back to the origin at full panel size, since an earlier switch may have left
    // them shifted. The old item is null when there was none or when it is the same as the new
    // one.
    for (TBrimComponent *item : {newItem, oldItem})
        if (item) {
            item->SetPosition(QPointF(0, 0));
            item->SetSize(Width(), Height());
        }
    const bool forward = AOldIndex < ANewIndex;
    // Adds one command for the given item to the entry. AddInteractiveCmd fills the record, which
    // is why its target and command are read after the call.
    auto add = [&](TBrimComponent *ATarget, const QString &ACmdName) {
        TInteractiveRecord rec;
        AddInteractiveCmd(entry, StackSwitchEventType, rec, true, ACmdName, ATarget);
        rec.Target->ExecMode = emSequence;
        rec.Target->IsAutoRecovery = false;
        return rec.Command;
    };
    switch (FAniType) {
    case spaPush:
    case spaSlide: {
        newItem->SetVisible(true);
        if (oldItem)
            oldItem->SetVisible(true);
        newItem->SetX(w);
        TInteractiveCommand *cmd = add(newItem, QStringLiteral("Move"));
        PutParam(cmd, QStringLiteral("MoveMode"), Byte(mmMoveTo));
        PutParam(cmd, QStringLiteral("ValueFromCurrent"), false);
        // A higher index comes in from the right and a lower one from the left. In a panel 300
        // wide, going from 0 to 1 moves the new item from 300 to 0, and going from 2 to 1 moves it
        // from -300 to 0.
        PutParam(cmd, QStringLiteral("FromX"), forward ? w : -w);
        PutParam(cmd, QStringLiteral("ToX"), 0.0f);
        PutParam(cmd, QStringLiteral("AniInterpolation"), Byte(aiLinear));
        PutParam(cmd, QStringLiteral("AniDuration"), static_cast<qint32>(FAniDuration));
        // Push also moves the old item out on the opposite side, to -300 when going forward in a
        // panel 300 wide. Slide leaves it in place, and the new item travels over it.
        if (FAniType == spaPush && oldItem) {
            cmd = add(oldItem, QStringLiteral("Move"));
            PutParam(cmd, QStringLiteral("MoveMode"), Byte(mmMoveTo));
            PutParam(cmd, QStringLiteral("ValueFromCurrent"), false);
            PutParam(cmd, QStringLiteral("FromX"), 0.0f);
            PutParam(cmd, QStringLiteral("ToX"), forward ? -w : w);
            PutParam(cmd, QStringLiteral("AniInterpolation"), Byte(aiLinear));
            PutParam(cmd, QStringLiteral("AniAutoReverse"), false);
            PutParam(cmd, QStringLiteral("AniDuration"), static_cast<qint32>(FAniDuration));
        }
        break;
    }
    case spaFade:
    case spaNone: {
        // Fade and no animation share the same show and hide commands. They differ in the
        // interpolation, and a duration and forced start value are given for the fade alone.
        const bool fade = FAniType == spaFade;
        auto visibility = [&](TBrimComponent *ATarget, TCommandVisibility AValue) {
            TInteractiveCommand *cmd = add(ATarget, QStringLiteral("Change Visibility"));
            if (fade)
                PutParam(cmd, QStringLiteral("ForceFromInitValue"), true);
            PutParam(cmd, QStringLiteral("Value"), Byte(AValue));
            PutParam(cmd, QStringLiteral("AniInterpolation"), Byte(fade ? aiLinear : aiNone));
            if (fade)
                PutParam(cmd, QStringLiteral("AniDuration"), static_cast<qint32>(FAniDuration));
        };
        visibility(newItem, vbShow);
        if (oldItem)
            visibility(oldItem, vbHide);
        break;
    }
    }
}

// Brings index and pointer back into agreement after items were loaded or changed. An index
// outside the list becomes the last item, and where the two disagree the index wins. With index 1
// read from XML and a null pointer, the second item becomes the selected one.
void TBrimContentPanelBase::Refresh()
{
    for (TBrimComponent *item : Items()) {
        item->SetCanEdited(false);
        item->SetCanMove(false);
    }
    if (Items().isEmpty()) {
        FSelectedIndex = -1;
        FSelectedItem = nullptr;
    } else {
        if (FSelectedIndex >= ItemCount() || FSelectedIndex < 0)
            FSelectedIndex = ItemCount() - 1;
        if (!Items().contains(FSelectedItem) || Items().indexOf(FSelectedItem) != FSelectedIndex)
            FSelectedItem = ItemAt(FSelectedIndex);
        RaiseItem(FSelectedItem);
        DoSelectedIndexChanged(FSelectedIndex);
    }
    RefreshSelectFrame();
}

void TBrimContentPanelBase::doAfterNewComCreated()
{
    TBrimPanelGroupBase::doAfterNewComCreated();
    for (TBrimComponent *item : Items()) {
        // Items take the mouse in the preview alone; while editing they are left out of hit
        // testing and cannot be moved or edited on their own.
        item->SetHitTest(IsPreview());
        item->SetCanEdited(false);
        item->SetCanMove(false);
    }
    if ((FSelectedIndex < 0 || FSelectedIndex >= ItemCount()) && ItemCount() > 0)
        SetSelectedIndex(0);
}

void TBrimContentPanelBase::DoSetIsPreview(bool AValue)
{
    TBrimPanelGroupBase::DoSetIsPreview(AValue);
    if (!AValue)
        ClearInteractiveDatas();
}

void TBrimContentPanelBase::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropInt(QStringLiteral("selectedIndex"), FSelectedIndex);
    WritePropString(QStringLiteral("aniType"), StoredEnumName(FAniType));
    // The fraction is cut off, so 6500.9 is stored as 6500.
    WritePropInt(QStringLiteral("playInterval"), static_cast<qint64>(std::trunc(FPlayInterval->Value())));
}

void TBrimContentPanelBase::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The stored number is limited before it is narrowed to int, but it may still exceed the item
    // count. The pointer is therefore cleared, and doAfterNewComCreated or Refresh resolves the
    // index once the items are there.
    FSelectedIndex = static_cast<int>(std::clamp<qint64>(ReadPropInt(QStringLiteral("selectedIndex")), -1, 1 << 20));
    FSelectedItem = nullptr;
    FAniType = StoredEnumOf<TStackPanelAniType>(ReadPropString(QStringLiteral("aniType")));
    FPlayInterval->SetValue(static_cast<float>(ReadPropInt(QStringLiteral("playInterval"))));
}

// ====================================================================== content panel

void TBrimContentPanel::InitializeCom()
{
    FShowScrollBars = true;
    TBrimContentPanelBase::InitializeCom();
    FContentLayout = clAbsolute;
    FCanSwitch = true;
    TBrimPanelGroupBase::SetColor(0xFFFFFFFF);
    SetEditMode(emReadonly);
    FCanVertScroll = true;
    // Horizontal scrolling starts switched off on mobile platforms. These fields are the panel's
    // own copy of the settings; PassItemSettings hands them to the items.
    FCanHoriScroll = !IsMobilePlatform();
    SetIsSupportSetAsTarget(true);
    SetSize(300, 300);
}

// The panel's own link carries the page ID without applying the include. The link on the selected
// item's viewport is the one that SetLinktoChildren marks to be applied.
void TBrimContentPanel::InitNewLink(TBrimLink *ALink)
{
    TBrimContentPanelBase::InitNewLink(ALink);
    ALink->LinkType = ltIncludePage;
    ALink->IsApplyIncludePage = false;
}

void TBrimContentPanel::InitInteractiveCmdsSupported()
{
    TBrimContentPanelBase::InitInteractiveCmdsSupported();
    TInteractiveCommandList &cmds = InteractiveCmdsSupported();
    // Drops the commands set up by the base class, so the switch command is the one left in the
    // list.
    cmds.Clear();
    const QString name = QStringLiteral("Switch Stack Panel");
    cmds.doCreateCommandInit(name);
    cmds.AssignParam(name, QStringLiteral("SelecedIndex"), Byte(0));
    cmds.AssignParam(name, QStringLiteral("AniInterpolation"), Byte(aiNone));
}

void TBrimContentPanel::DoInitEventsSupported(TEventRecoList &AList)
{
    AddSupportedEvent(AList, ComEventTypes::Click, {MessageStrs[msgEventClick], ecBasic, false});
    AddSupportedEvent(AList, ComEventTypes::Load, {MessageStrs[msgEventLoad], ecBasic, false});
}

void TBrimContentPanel::DoSetPropInitiaToInspector()
{
    TBrimContentPanelBase::DoSetPropInitiaToInspector();
    // The colour follows the selected item.
    EnablePropInInspector(QStringLiteral("Color"), false);
    EnablePropInInspector(QStringLiteral("Alpha100"), false);
}

// Null covers both an index outside the list and an item that is not a scroll area, so callers
// need a single test.
TBrimScrollArea *TBrimContentPanel::ItemArea(int AIndex) const
{
    return dynamic_cast<TBrimScrollArea *>(ItemAt(AIndex));
}

TBrimScrollArea *TBrimContentPanel::SelectedArea() const
{
    return dynamic_cast<TBrimScrollArea *>(FSelectedItem);
}

void TBrimContentPanel::PassItemSettings(TBrimScrollArea *AArea)
{
    AArea->SetCanHoriScroll(FCanHoriScroll);
    AArea->SetCanVertScroll(FCanVertScroll);
    AArea->SetContentLayout(FContentLayout);
    AArea->SetShowScrollBars(FShowScrollBars);
}

void TBrimContentPanel::SetContentLayout(TBrimContentLayout AValue)
{
    FContentLayout = AValue;
    for (int i = 0; i < ItemCount(); ++i)
        if (TBrimScrollArea *area = ItemArea(i))
            area->SetContentLayout(AValue);
}

void TBrimContentPanel::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    for (int i = 0; i < ItemCount(); ++i)
        if (TBrimScrollArea *area = ItemArea(i)) {
            area->SetCanHoriScroll(FCanHoriScroll);
            area->SetCanVertScroll(FCanVertScroll);
        }
}

void TBrimContentPanel::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    for (int i = 0; i < ItemCount(); ++i)
        if (TBrimScrollArea *area = ItemArea(i)) {
            area->SetCanHoriScroll(FCanHoriScroll);
            area->SetCanVertScroll(FCanVertScroll);
        }
}

void TBrimContentPanel::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    for (int i = 0; i < ItemCount(); ++i)
        if (TBrimScrollArea *area = ItemArea(i))
            area->SetShowScrollBars(AValue);
}

void TBrimContentPanel::Resize()
{
    TBrimContentPanelBase::Resize();
    for (TBrimComponent *item : Items()) {
        item->SetPosition(QPointF(0, 0));
        item->SetSize(Width(), Height());
    }
}

void TBrimContentPanel::AfterPaint(TCanvas &Canvas)
{
    if (!IsPreview())
        TBrimContentPanelBase::AfterPaint(Canvas);
}

void TBrimContentPanel::AddItem()
{
    AddNewItem(true);
}

// Creates a scroll area, selects it and brings it to the front without an animation. If creation
// fails, nothing is changed. The undo flag is false when the item is made as part of a new panel.
void TBrimContentPanel::AddNewItem(bool AIsAddUndo)
{
    auto *area = dynamic_cast<TBrimScrollArea *>(CreateItem(QStringLiteral("ScrollArea")));
    if (!area)
        return;
    SetSelectedItem(area);
    area->SetPosition(QPointF(0, 0));
    area->SetSize(Width(), Height());
    RaiseItem(area);
    area->SetHitTest(false);
    // The new item is already counted, so the third one is numbered 3.
    const QString name = MessageStrs[msgLayer] + QLatin1Char(' ') + QString::number(ItemCount());
    area->SetAlias(name);
    area->SetCaption(name);
    area->SetBorderVisible(false);
    area->SetCanHoriScroll(FCanHoriScroll);
    area->SetCanVertScroll(FCanVertScroll);
    area->SetEditMode(emReadonly);
    area->SetIsSupportSetAsTarget(false);
    area->SetCanMove(false);
    area->SetCanEdited(false);
    DoSelectedIndexChanged(FSelectedIndex);
    // Recorded last, so that the stored XML holds the name, size and flags set above.
    if (AIsAddUndo)
        RecordItemUndo(std::make_unique<TMultiPanelAddCmd>(ID()), area);
}

// Deletes the panel a moment later rather than at once, because the caller may still be running
// inside it: AssistToolbar_SetValue uses the panel again after the delete action. The parent is
// the timer's context, so the call is dropped if the parent goes first, and the QPointer covers
// the panel going first.
void TBrimContentPanel::DeleteSelfLater()
{
    TBrimGroup *parent = ParentGroup();
    if (!parent)
        return;
    QPointer<TBrimContentPanel> self(this);
    QTimer::singleShot(1, parent, [parent, self] {
        if (!self)
            return;
        // Only the panel goes, whatever else was selected meanwhile.
        parent->SelOneItem(self.data());
        parent->DeleteSelComs(true);
    });
}

void TBrimContentPanel::RemoveSelectedItem()
{
    if (IsDestroying())
        return;
    // Removing the last remaining item takes the whole panel away, so this path does not leave an
    // empty panel behind.
    if (ItemCount() < 2)
        DeleteSelfLater();
    else
        RemoveItem(FSelectedItem, true);
}

// Takes over the selected item's colour, then splits by mode. The preview builds a switch; the
// editor brings the panel's link and the item's title in line with the page included by the new
// selection.
void TBrimContentPanel::DoSelectedIndexChanged(int AIndex)
{
    if (FSelectedItem)
        TBrimPanelGroupBase::SetColor(FSelectedItem->GetColor());
    if (IsPreview()) {
        if (FCanSwitch && AIndex >= 0 && AIndex < ItemCount()) {
            // The flag blocks further switches from here until doAfterInteractionFinish sets it
            // again, or until the preview is started anew.
            FCanSwitch = false;
            // The item before the new one is taken as the old one, wrapping at the start: of three
            // items, index 0 comes after 2, and index 2 after 1.
            BuildSwitchAnimation(AIndex == 0 ? ItemCount() - 1 : AIndex - 1, AIndex);
        }
        return;
    }
    TBrimScrollArea *area = SelectedArea();
    TBrimLink *own = FirstLink(this);
    TBrimLink *included = area ? FirstLink(area->ViewPort()) : nullptr;
    // The panel's link mirrors the page of the selected item, so it shows a different page ID
    // after each change of selection.
    if (own && included)
        own->SetTargetPageID(included->TargetPageID());
    if (included)
        RefreshIncludedTitle(included->TargetPageID());
}

// A page that is found gives its title to the area as prompt, alias and caption, unless it is the
// page being edited. A page that is not found clears the prompt but keeps an existing alias; an
// empty alias becomes a numbered name, counted from 1.
void TBrimContentPanel::RefreshIncludedTitle(const QString &APageID)
{
    TBrimScrollArea *area = SelectedArea();
    if (!area || IsPreview())
        return;
    const TIncludedPageInfo info = LookUpIncludedPage(PageLayer(), APageID);
    if (info.Found) {
        if (!info.IsCurrentPage) {
            area->SetPromptTextWhenEmpty(info.Title);
            area->SetAlias(info.Title);
            area->SetCaption(info.Title);
        }
    } else {
        area->SetPromptTextWhenEmpty(QString());
        if (area->Alias().isEmpty())
            area->SetAlias(MessageStrs[msgLayer] + QLatin1Char(' ') +
                           QString::number(Items().indexOf(area) + 1));
    }
    area->Repaint();
}

// Passes the page chosen on the panel's link down to the selected item. If the current page is
// chosen, the choice is refused and the link is set back: an item that includes page A keeps A,
// and the panel's link returns to A as well. If the item itself pointed at the current page, both
// end up empty.
void TBrimContentPanel::SetLinktoChildren(TBrimLink *ALink)
{
    TBrimScrollArea *area = SelectedArea();
    TBrimLink *itemLink = area ? FirstLink(area->ViewPort()) : nullptr;
    if (!ALink || !itemLink)
        return;
    itemLink->LinkType = ltIncludePage;
    itemLink->IsApplyIncludePage = true;
    if (!LookUpIncludedPage(PageLayer(), ALink->TargetPageID()).IsCurrentPage) {
        itemLink->SetTargetPageID(ALink->TargetPageID());
        RefreshIncludedTitle(ALink->TargetPageID());
        return;
    }
    // A page cannot include itself: the item keeps what it included.
    if (LookUpIncludedPage(PageLayer(), itemLink->TargetPageID()).IsCurrentPage)
        itemLink->SetTargetPageID(QString());
    ALink->SetTargetPageID(itemLink->TargetPageID());
}

void TBrimContentPanel::doCreateNewComChildren()
{
    TBrimContentPanelBase::doCreateNewComChildren();
    // The first item belongs to the new panel: one undo step removes both.
    if (Items().isEmpty())
        AddNewItem(false);
}

void TBrimContentPanel::doAfterNewComCreated()
{
    TBrimContentPanelBase::doAfterNewComCreated();
    for (int i = 0; i < ItemCount(); ++i) {
        TBrimScrollArea *area = ItemArea(i);
        if (!area)
            continue;
        area->SetEditMode(emReadonly);
        area->SetIsSupportSetAsTarget(false);
        area->SetHitTest(IsPreview());
        area->SetIsShow(IsShow());
        area->SetBorderVisible(false);
        PassItemSettings(area);
        area->SetPosition(QPointF(0, 0));
        area->SetSize(Width(), Height());
    }
    // The base class has already dealt with an index outside the list. What remains is a valid
    // index read from XML whose pointer is still null, and selecting it sets the pointer.
    if (!FSelectedItem && ItemCount() > 0)
        SetSelectedIndex(FSelectedIndex == -1 ? 0 : FSelectedIndex);
}

void TBrimContentPanel::Refresh()
{
    for (int i = 0; i < ItemCount(); ++i)
        if (TBrimScrollArea *area = ItemArea(i)) {
            area->SetEditMode(emReadonly);
            area->SetIsSupportSetAsTarget(false);
            area->SetHitTest(IsPreview());
            PassItemSettings(area);
            area->SetPosition(QPointF(0, 0));
            area->SetSize(Width(), Height());
        }
    // Called last, since it raises the selected item and runs DoSelectedIndexChanged, which should
    // find the areas already sized and configured.
    TBrimContentPanelBase::Refresh();
}

void TBrimContentPanel::PrepareItemForSwitch(int AIndex)
{
    TBrimContentPanelBase::PrepareItemForSwitch(AIndex);
    if (!IsPreview())
        return;
    if (TBrimScrollArea *area = ItemArea(AIndex)) {
        // The content is loaded before the switch begins, so the area is not empty while it moves
        // or fades in. doAfterInteractionFinish clears the areas that are no longer selected.
        area->LoadContent();
        if (!IsShowInParent())
            area->SetVisible(false);
    }
}

// Entering the preview loads the selected area and lets the items take the mouse. Leaving it
// restores visibility, position and opacity, clears the selected area's content and puts that area
// back in front.
void TBrimContentPanel::DoSetIsPreview(bool AValue)
{
    TBrimContentPanelBase::DoSetIsPreview(AValue);
    for (int i = 0; i < ItemCount(); ++i)
        if (TBrimScrollArea *area = ItemArea(i)) {
            area->SetHitTest(AValue);
            area->SetContentLayout(FContentLayout);
            if (!AValue) {
                // The switches of the preview hid and moved items.
                area->SetVisible(true);
                area->SetPosition(QPointF(0, 0));
                area->SetOpacity(1);
            }
        }
    DoSetIsShowInParent(IsShowInParent());
    TBrimScrollArea *selected = SelectedArea();
    if (AValue) {
        // A preview that ended in the middle of a switch would have left this flag off and blocked
        // the first switch of the next one.
        FCanSwitch = true;
        if (selected) {
            selected->LoadContent();
            selected->SetOpacity(1);
        }
        for (int i = 0; i < ItemCount(); ++i)
            if (TBrimScrollArea *area = ItemArea(i))
                area->RefreshContentLayout();
    } else {
        if (selected)
            selected->ClearContent();
        RaiseItem(selected);
    }
}

// Settles the items once a switch has ended, whether it ran out or was terminated. The selected
// item alone stays visible, the others give up their loaded content, and all return to the origin,
// since a push leaves the old item a full panel width away.
void TBrimContentPanel::doAfterInteractionFinish(bool IsByTerminate)
{
    TBrimContentPanelBase::doAfterInteractionFinish(IsByTerminate);
    FCanSwitch = true;
    for (int i = 0; i < ItemCount(); ++i) {
        TBrimComponent *item = ItemAt(i);
        const bool shown = item == FSelectedItem;
        item->SetVisible(shown);
        if (!shown)
            if (TBrimScrollArea *area = ItemArea(i))
                area->ClearContent();
        item->SetPosition(QPointF(0, 0));
        item->SetSize(Width(), Height());
    }
}

TBrimComAssistActionKinds TBrimContentPanel::AssistToolbar_GetKinds()
{
    return {asList, asAdd, asColor, asDelete, asUp, asDown};
}

// The list action reports the selected index and the colour action the selected item's colour, or
// the panel's own when nothing is selected. Other actions have no value and give an invalid
// QVariant.
QVariant TBrimContentPanel::AssistToolbar_GetValue(TBrimComAssistActionKind AKind)
{
    if (AKind == asList)
        return static_cast<qint32>(FSelectedIndex);
    if (AKind == asColor)
        return static_cast<quint32>(FSelectedItem ? FSelectedItem->GetColor() : GetColor());
    return QVariant();
}

void TBrimContentPanel::AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue)
{
    switch (AKind) {
    case asList:
        SetSelectedIndex(AValue.toInt());
        break;
    case asColor:
        if (FSelectedItem) {
            FSelectedItem->SetColor(static_cast<TAlphaColor>(AValue.toUInt()));
            TBrimPanelGroupBase::SetColor(FSelectedItem->GetColor());
        }
        break;
    case asAdd:
        AddItem();
        break;
    case asDelete:
        RemoveSelectedItem();
        break;
    case asUp:
        MoveItemForward(nullptr);
        break;
    case asDown:
        MoveItemBackward(nullptr);
        break;
    default:
        // An unknown action changes nothing, so it also skips the toolbar update below.
        return;
    }
    if (IPageWorkerLayer *layer = PageLayer())
        layer->updateAssistToolbar();
}

void TBrimContentPanel::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimContentPanelBase::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(QStringLiteral("contentLayout"), StoredEnumName(FContentLayout));
    WritePropBool(QStringLiteral("canHoriScroll"), FCanHoriScroll);
    WritePropBool(QStringLiteral("canVertScroll"), FCanVertScroll);
    WritePropBool(QStringLiteral("showScrollBars"), FShowScrollBars);
}

void TBrimContentPanel::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimContentPanelBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FContentLayout = StoredEnumOf<TBrimContentLayout>(ReadPropString(QStringLiteral("contentLayout")));
    FCanHoriScroll = ReadPropBool(QStringLiteral("canHoriScroll"));
    FCanVertScroll = ReadPropBool(QStringLiteral("canVertScroll"));
    // The setter is used here to pass the value on to items that exist already. The three fields
    // above are set directly and reach the items through PassItemSettings, in doAfterNewComCreated
    // or Refresh.
    SetShowScrollBars(ReadPropBool(QStringLiteral("showScrollBars")));
}

// ====================================================================== image background

TBrimImageBackground::~TBrimImageBackground() = default;

void TBrimImageBackground::InitializeCom()
{
    TBrimPanelGroupBase::InitializeCom();
    SetColor(0x00000000);
    SetEditMode(emNormal);
    SetBorderVisible(false);
}

void TBrimImageBackground::SetURL(const QString &AValue)
{
    // The same path is not read again, so a file whose content changed under an unchanged name
    // keeps showing the picture loaded before.
    if (AValue == FURL)
        return;
    FURL = AValue;
    FIsLoaded = false;
    LoadPicture();
}

// The picture is kept as a file, because the XML stores a path and not pixels. Each call uses a
// fresh GUID as the file name, so SetURL sees a new path and loads it. An empty image is ignored,
// and a failed write raises an error with the previous picture still in place.
void TBrimImageBackground::SetBitmap(const QImage &ABitmap)
{
    if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0)
        return;
    const QString folder = GetTempDir();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + NewGUIDString() + QStringLiteral(".png");
    if (!SaveImageAtomic(ABitmap, path, "PNG"))
        throw EInOutError(QStringLiteral("Cannot write the picture file ") + path);
    SetURL(path);
}

void TBrimImageBackground::SetFitMode(TImageCarouselFitMode AValue)
{
    if (AValue == FFitMode)
        return;
    FFitMode = AValue;
    Repaint();
}

void TBrimImageBackground::LoadPicture()
{
    // Dropped first, so a missing, refused or unreadable file leaves no picture rather than the
    // old one.
    FBitmap.reset();
    // Only pictures where the program keeps them are read; a page names
    // whatever path it likes.
    if (!FURL.isEmpty() && QFileInfo::exists(FURL)) {
        if (IsPictureSourceAllowed(FURL)) {
            QFile file(FURL);
            QImage image;
            if (file.open(QIODevice::ReadOnly) && image.loadFromData(file.readAll()) && !image.isNull())
                FBitmap = std::make_unique<QImage>(std::move(image));
        } else {
            TLogger::GetInstance()->Warn(QStringLiteral("TBrimImageBackground.URL, refused picture path: ") + FURL);
        }
    }
    // Set even when nothing could be loaded. DrawCom tests it, and without it a bad path would be
    // tried again at each paint.
    FIsLoaded = true;
    Repaint();
}

// Gives the part of the picture to draw, in picture pixels. Stretching uses the whole picture.
// Otherwise the larger of the two scales is taken, so the panel is fully covered and the overflow
// is cut evenly on both sides. A 400 by 200 picture in a 100 by 100 panel has scales 0.25 and 0.5;
// 0.5 wins, giving a 200 by 200 part starting at X 100, Y 0.
QRectF TBrimImageBackground::SourceRect() const
{
    if (!FBitmap || Width() <= 0 || Height() <= 0)
        return QRectF();
    const qreal pw = FBitmap->width(), ph = FBitmap->height();
    if (FFitMode == fmStretchFit)
        return QRectF(0, 0, pw, ph);
    const qreal s = std::max(Width() / pw, Height() / ph);
    const qreal sw = Width() / s, sh = Height() / s;
    // Halves go to even, so an odd overflow is cut the same way every time.
    return QRectF(std::nearbyint((pw - sw) / 2), std::nearbyint((ph - sh) / 2), sw, sh);
}

void TBrimImageBackground::DrawCom(TCanvas &Canvas)
{
    TBrimPanelGroupBase::DrawCom(Canvas);
    if (Width() <= 0 || Height() <= 0)
        return;
    // Covers a component that is painted before any path was set. One attempt is enough, and the
    // flag matters here because LoadPicture itself asks for another repaint.
    if (!FBitmap && !FIsLoaded)
        LoadPicture();
    if (!FBitmap)
        return;
    Canvas.DrawBitmap(*FBitmap, SourceRect(), LocalRect(), AbsoluteOpacity());
}

void TBrimImageBackground::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::PropertyToXML(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    WritePropString(QStringLiteral("URL"), FURL);
}

void TBrimImageBackground::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimPanelGroupBase::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetURL(ReadPropString(QStringLiteral("URL")));
    // Comes after the base class has read its properties, so a border stored in the XML is
    // switched off again.
    SetBorderVisible(false);
}

// The aliases follow the order of Items(), so a name's position in the result is the index that
// SetSelectedIndex expects.
QStringList TBrimContentPanel::LinkDragItemAliases()
{
    QStringList result;
    for (TBrimComponent *item : Items())
        result << item->Alias();
    return result;
}
