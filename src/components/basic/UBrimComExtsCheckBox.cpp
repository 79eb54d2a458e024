/*
 * Lays out, draws, toggles, saves and loads the single check box and the check box group. The
 * single box keeps its whole state in FStatus. The group parses its item lines into FSelectedList
 * and then toggles that list on clicks, leaving the text alone, so the list and the markers can
 * differ until the text is set again. Both draw through DrawCheckItem and raise the same two
 * events. While a page is read, FIsCanUpdateLayout stays off, and a new measurement or layout is
 * asked for only at the end.
 */
#include "components/basic/UBrimComExtsCheckBox.h"

#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <cmath>

namespace {

// The same two names are declared as supported events and passed to TriggerInteraction; if they
// differed, an interaction bound to the declared name would not match the one raised.
inline const QString CheckedTrue = QStringLiteral("atCheckedChangeTrue");
inline const QString CheckedFalse = QStringLiteral("atCheckedChangeFalse");


} // namespace

// ====================================================================== check box

TBrimCheckBox::TBrimCheckBox(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                             int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    // The ranges are made in the constructor because the getters lend them out and InitializeCom
    // writes into them.
    FSize = std::make_unique<TRange>(13, 6, 64, 1);
    FGap = std::make_unique<TRange>(5, 1, 64, 1);
    FTextDirection = tdRight;
}

void TBrimCheckBox::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    FDefaultSize = IsMobilePlatform() ? 15 : 13;
    FDefaultGap = 5;
    FSize->SetValue(FDefaultSize);
    FGap->SetValue(FDefaultGap);
    SetBorderColor(0xFF666666);
    SetSizeModes(TDirections{SmHori, SmVert});
    FStatus = MfSelected;
    // Turned on only once the size and gap hold their defaults, and before the measurement
    // requested below, which UpdateLayout would otherwise skip.
    FIsCanUpdateLayout = true;
    SetHeight(GetDefaultCheckBoxSize());
    SetWidth(140);
    SetIsForceHitTestInPreview(true);
    SetTextVAlign(VaMiddle);
    SetNeedMeasureSize(true);
}

void TBrimCheckBox::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimCheckBox::InitDefaultText()
{
    // Written straight into the field, so neither SetText nor DoSetText runs for the default.
    FText = MessageStrs[msgComDefaultTextCheckBox];
}

void TBrimCheckBox::DoSetText(const QString &AValue)
{
    // The construction's own empty assignment keeps the default text.
    if (AValue.isEmpty() && CountOfSetText() > 0)
        FText.clear();
}

// Raises no event, so loading a page or setting the property stays silent; DoPreviewClickCheck
// raises the event itself after calling this.
void TBrimCheckBox::SetCheckBoxStatus(TBrimComStatus AValue)
{
    if (FStatus == AValue)
        return;
    FStatus = AValue;
    Repaint();
}

void TBrimCheckBox::SetTextDirection(TBrimTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    FTextDirection = AValue;
    Repaint();
}

void TBrimCheckBox::SetIconSize(TRange *AValue)
{
    // The range object is kept and only takes over values, so pointers lent out by IconSize() stay
    // valid. A null argument leaves the value as it is.
    if (AValue)
        FSize->CopyFrom(AValue);
    SetNeedMeasureSize(true);
    Repaint();
}

void TBrimCheckBox::SetGap(TRange *AValue)
{
    if (AValue)
        FGap->CopyFrom(AValue);
    SetNeedMeasureSize(true);
    Repaint();
}

// Fits the component to its mark and text. It is reached through DoBeforeMeasureSize, so setters
// call SetNeedMeasureSize instead of calling this directly.
void TBrimCheckBox::UpdateLayout()
{
    if (!FIsCanUpdateLayout)
        return;
    // The font has to be in place before the text is measured in the lines below.
    ApplyCanvasFont();
    FTextWidth = static_cast<float>(std::ceil(PaddedTextWidth(this, FText)));
    const float size = FSize->Value();
    if (!FText.isEmpty()) {
        // The width grows but does not shrink while there is text. With size 13, gap 5 and a text
        // 80 wide the need is 98, so a width of 140 stays; a text 150 wide raises it to 168.
        SetWidth(std::max(Width(), size + FGap->Value() + FTextWidth));
        SetHeight(std::max({size, static_cast<float>(std::ceil(MeasureText(FText).height())), Height()}));
    } else {
        // Without text only the square of the mark is left, 13 by 13 at a size of 13, and this is
        // the one path that can make the component smaller.
        SetSize(size, size);
    }
}

void TBrimCheckBox::DrawCom(TCanvas &Canvas)
{
    DrawCheckItem(Canvas, this, LocalRect(), FSize.get(), IsChecked(), TextColor(), GetTextHAlign(),
                  ChoiceMarkSide(FTextDirection), FText, BorderColor(), FStatus, FGap->Value());
}

void TBrimCheckBox::DoPreviewClickCheck()
{
    // After the base handling, a click swaps MfEnabled and MfSelected. The two disabled states
    // leave through the last branch with no change and no event.
    TBrimTextComponent::DoPreviewClickCheck();
    if (FStatus == MfEnabled)
        SetCheckBoxStatus(MfSelected);
    else if (FStatus == MfSelected)
        SetCheckBoxStatus(MfEnabled);
    else
        return;
    // FStatus already holds the new state here: a click on an MfEnabled box makes it MfSelected
    // and so raises CheckedTrue.
    TriggerInteraction(FStatus == MfSelected ? CheckedTrue : CheckedFalse, InputState().CurHoverTrigger);
}

void TBrimCheckBox::DoInitEventsSupported(TEventRecoList &AList)
{
    TBrimTextComponent::DoInitEventsSupported(AList);
    AddSupportedEvent(AList, CheckedTrue, {MessageStrs[msgEventCheckTrue], ecExtand, true});
    AddSupportedEvent(AList, CheckedFalse, {MessageStrs[msgEventCheckFalse], ecExtand, true});
    AddSupportedEvent(AList, ComEventTypes::Load, {MessageStrs[msgEventLoad], ecBasic, false});
}

void TBrimCheckBox::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    // The property names here must match those in XMLToProperty, or the value is lost on the next
    // load.
    WritePropString(QStringLiteral("state"), TEnumHelper<TBrimComStatus>::EnumToStr(FStatus));
    WritePropString(QStringLiteral("textDirection"), TEnumHelper<TBrimTextDirection>::EnumToStr(FTextDirection));
    WritePropFloat(QStringLiteral("gap"), FGap->Value());
    WritePropFloat(QStringLiteral("size"), FSize->Value());
}

void TBrimCheckBox::XMLToProperty(pugi::xml_node AComNode)
{
    // The size and gap setters would lay out with half-read values.
    FIsCanUpdateLayout = false;
    // An exception must not leave the flag off, since UpdateLayout would then return early on
    // every later measurement; the handler restores it and passes the error on.
    try {
        TBrimTextComponent::XMLToProperty(AComNode);
        XmlReader()->SetComXmlNode(AComNode);
        SetCheckBoxStatus(TEnumHelper<TBrimComStatus>::StrToEnum(ReadPropString(QStringLiteral("state"))));
        SetTextDirection(TEnumHelper<TBrimTextDirection>::StrToEnum(ReadPropString(QStringLiteral("textDirection"))));
        // Goes straight into the range and bypasses SetIconSize. ClampToRange holds the file's
        // value to the range, with the default size as its fallback.
        FSize->SetValue(ClampToRange(ReadPropFloat(QStringLiteral("size")), FSize.get(), FDefaultSize));
        FGap->SetValue(ClampToRange(ReadPropFloat(QStringLiteral("gap")), FGap.get(), FDefaultGap));
    } catch (...) {
        FIsCanUpdateLayout = true;
        throw;
    }
    FIsCanUpdateLayout = true;
    SetNeedMeasureSize(true);
    Repaint();
}

// ====================================================================== check box group

void TBrimCheckBoxGroup::InitializeCom()
{
    // Set before anything else so that a raise of the item height during initialization is not
    // reported to the editor.
    FIsFirstDisplay = true;
    // Allows icons up to 1000, where the single box stops at 64. The range is used before the base
    // call, so it must already exist when InitializeCom starts.
    FIconSize->CopyFromNewDatas(13, 6, 1000, 1);
    TBrimChoiceGroupBase::InitializeCom();
    FItemHeight->SetValue(GetDefaultCheckBoxSize());
    FDefaultSize = IsMobilePlatform() ? 15 : 13;
    FIconSize->SetValue(FDefaultSize);
    FDefaultGap = 10;
    FTextIconGap = 5;
    FIsCanUpdateLayout = true;
    SetSizeModes(TDirections{SmHori});
    FSelectedIndex = -1;
    FTextDirection = tdRight;
    const int n = static_cast<int>(FTextItemsList.size());
    // One column of n items with gaps of 10 between them: three items 20 high need 2 * 10 + 3 * 20
    // = 80.
    SetSize(150, static_cast<float>((n - 1) * 10 + n * FItemHeight->Value()));
    SetClipChildren(true);
    FIsResetLayout = true;
    SetIsForceHitTestInPreview(true);
}

void TBrimCheckBoxGroup::InitFromModel()
{
    // Calls TBrimMultiLinksTextComponent directly, past the override in TBrimChoiceGroupBase, so a
    // change made in that override does not reach this group.
    TBrimMultiLinksTextComponent::InitFromModel();
    FItemHeight->SetValue(GetDefaultCheckBoxSize());
    InitDefaultText();
}

void TBrimCheckBoxGroup::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextCheckBoxGroup];
}

TBrimComStatus TBrimCheckBoxGroup::ParseItem(const QString &ALine, QString &AText)
{
    // The lower-case copy serves only to find the marker, so "[X]" works as well as "[x]"; the
    // shown text is cut from the line in its own case.
    const QString line = ALine.trimmed();
    const QString lower = line.toLower();
    struct TMarker
    {
        const char *Text;
        TBrimComStatus Status;
        bool Dashed;
    };
    static const TMarker markers[] = {
        {"-[ ]", MfDisabled, true}, {"-[]", MfDisabled, true}, {"-[x]", MfSelectedAndDisabled, true},
        {"[x]", MfSelected, false}, {"[ ]", MfEnabled, false},  {"[]", MfEnabled, false},
    };
    for (const TMarker &m : markers) {
        const QString marker = QLatin1String(m.Text);
        if (!lower.startsWith(marker))
            continue;
        if (m.Dashed) {
            // A dashed marker counts only with a closing dash. "-[x] Tea-" has 9 characters and a
            // marker of 4, so mid(4, 4) gives " Tea" and the text is "Tea". "-[x] Tea" matches no
            // marker and is shown whole as an enabled, unchecked item.
            if (line.size() <= marker.size() || !line.endsWith(QLatin1Char('-')))
                continue;
            AText = LeftTrimmedText(line.mid(marker.size(), line.size() - marker.size() - 1));
        } else {
            AText = LeftTrimmedText(line.mid(marker.size()));
        }
        return m.Status;
    }
    AText = line;
    return MfEnabled;
}

QString TBrimCheckBoxGroup::DisplayText(const QString &ALine) const
{
    QString text;
    ParseItem(ALine, text);
    return text;
}

void TBrimCheckBoxGroup::RebuildCheckedList()
{
    // Starts again from the markers, so toggles made by clicks are dropped. The list gets one
    // entry for each line of FTextItemsList, and both are read with the same index.
    FSelectedList.clear();
    QString text;
    for (const QString &line : FTextItemsList) {
        const TBrimComStatus s = ParseItem(line, text);
        FSelectedList.append(s == MfSelected || s == MfSelectedAndDisabled);
    }
}

void TBrimCheckBoxGroup::DoSetText(const QString &AValue)
{
    // Must come first: the checked list and the column limit below are both derived from
    // FTextItemsList.
    RebuildItems();
    RebuildCheckedList();
    // No more columns than items, so five lines allow five; an empty text still allows one.
    FColumnCount->SetMax(std::max(1.0f, static_cast<float>(FTextItemsList.size())));
}

void TBrimCheckBoxGroup::DoSetSelectedIndex()
{
    // The index arrives as a click request. It is copied and reset before the range check, so the
    // reset also happens when the request is refused.
    const int i = FSelectedIndex;
    // A toggle is an action, not a state: the index is not kept, so a saved
    // page never toggles an item again when it is read.
    FSelectedIndex = -1;
    if (i < 0 || i >= FSelectedList.size())
        return;
    QString text;
    // The marker decides only whether the item is disabled; the current tick comes from
    // FSelectedList. After one click "[x] Tea" is unchecked although its line still reads "[x]".
    const TBrimComStatus s = ParseItem(FTextItemsList.value(i), text);
    if (s == MfDisabled || s == MfSelectedAndDisabled)
        return;
    FSelectedList[i] = !FSelectedList[i];
    Repaint();
    // Raised after the list has changed, so the event and anything that asks IsItemChecked agree.
    TriggerInteraction(FSelectedList[i] ? CheckedTrue : CheckedFalse, InputState().CurHoverTrigger);
}

void TBrimCheckBoxGroup::SetTextDirection(TBrimTextDirection AValue)
{
    FTextDirection = AValue;
    RequestLayout(true);
}

void TBrimCheckBoxGroup::DoBeforePaint(TCanvas &Canvas)
{
    // The flag falls only after the base call, so an item height raised during the first paint
    // preparation still goes unreported.
    TBrimChoiceGroupBase::DoBeforePaint(Canvas);
    FIsFirstDisplay = false;
}

void TBrimCheckBoxGroup::DoItemHeightRaised()
{
    if (!FIsFirstDisplay)
        TBrimChoiceGroupBase::DoItemHeightRaised();
}

void TBrimCheckBoxGroup::DoInitEventsSupported(TEventRecoList &AList)
{
    TBrimChoiceGroupBase::DoInitEventsSupported(AList);
    AddSupportedEvent(AList, CheckedTrue, {MessageStrs[msgEventCheckTrue], ecExtand, true});
    AddSupportedEvent(AList, CheckedFalse, {MessageStrs[msgEventCheckFalse], ecExtand, true});
    AddSupportedEvent(AList, ComEventTypes::Load, {MessageStrs[msgEventLoad], ecBasic, false});
}

void TBrimCheckBoxGroup::DrawItem(TCanvas &Canvas, int AIndex, const QRectF &ARect, const QString &AText)
{
    QString text;
    // The marker's status and the live tick are passed separately, because s can still be
    // MfSelected for an item that a click has unchecked.
    const TBrimComStatus s = ParseItem(FTextItemsList.value(AIndex), text);
    DrawCheckItem(Canvas, this, ARect, FIconSize.get(), IsItemChecked(AIndex), TextColor(), GetTextHAlign(),
                  ChoiceMarkSide(FTextDirection), AText, BorderColor(), s, FTextIconGap);
}

void TBrimCheckBoxGroup::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimChoiceGroupBase::PropertyToXML(AComNode);
    // No checked list is written: the initial ticks are part of the text, and toggles made in the
    // preview are not saved.
    WritePropFloat(QStringLiteral("rowGap"), FRowGap->Value());
    WritePropFloat(QStringLiteral("columnGap"), FColumnGap->Value());
    WritePropString(QStringLiteral("textDirection"), TEnumHelper<TBrimTextDirection>::EnumToStr(FTextDirection));
    WritePropFloat(QStringLiteral("size"), FIconSize->Value());
    WritePropFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    WritePropFloat(QStringLiteral("columnCount"), FColumnCount->Value());
    WriteItemRects();
}

void TBrimCheckBoxGroup::XMLToProperty(pugi::xml_node AComNode)
{
    FIsCanUpdateLayout = false;
    try {
        TBrimChoiceGroupBase::XMLToProperty(AComNode);
        XmlReader()->SetComXmlNode(AComNode);
        ReadLayoutValue(FRowGap.get(), QStringLiteral("rowGap"), 10);
        ReadLayoutValue(FColumnGap.get(), QStringLiteral("columnGap"), 10);
        // Set through the field, since SetTextDirection would request a layout before the
        // remaining values are read.
        FTextDirection = TEnumHelper<TBrimTextDirection>::StrToEnum(ReadPropString(QStringLiteral("textDirection")));
        ReadLayoutValue(FIconSize.get(), QStringLiteral("size"), FDefaultSize);
        ReadLayoutValue(FItemHeight.get(), QStringLiteral("itemHeight"), GetDefaultCheckBoxSize());
        ReadLayoutValue(FColumnCount.get(), QStringLiteral("columnCount"), 1);
        ReadItemRects();
    } catch (...) {
        FIsCanUpdateLayout = true;
        throw;
    }
    FIsCanUpdateLayout = true;
    // With the flag on again, this marks the layout to be made anew from the complete set of
    // values.
    FIsResetLayout = true;
    Repaint();
}
