/*
 * Implements a push button, a single radio button, the shared base of choice groups and the radio
 * button group built on it. InitializeCom sets the defaults, setters store a value and then ask
 * for a repaint, a measurement or a layout, and DrawCom paints from the stored fields. In a group,
 * RequestLayout runs or postpones RecalcLayout, which fits the items into a grid and measures the
 * columns; DrawCom then walks that grid and records the item rectangles for the links and for
 * saving. PropertyToXML and XMLToProperty share their property names, and both radio types hold
 * layouts back while they load.
 */
#include "components/basic/UBrimComExtsButton.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

// ====================================================================== button

TBrimButton::TBrimButton(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                         int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FThickness = std::make_unique<TRange>(1, 1, 16, 1);
    FRadiusObject = std::make_unique<TRadiusObject>(this);
}

// The base runs first so that the button's own defaults are the ones that remain.
void TBrimButton::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetBorderColor(0xFF666666);
    SetHeight(GetDefaultButtonHeight());
    // Derived from the height, so the height has to be set before it. A height of 25 gives 62.5,
    // cut to 62.
    SetWidth(std::trunc(Height() * 2.5f));
    FRadiusObject->InitValue(false, IsMobilePlatform() ? 6 : 4);
    FIsAutoTextColor = false;
    FButtonStatus = BsNormal;
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaMiddle);
}

void TBrimButton::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimButton::InitDefaultText()
{
    // Assigns the field directly, so no text setter runs for the default caption.
    FText = MessageStrs[msgComDefaultTextButton];
}

void TBrimButton::SetButtonStatus(TButtonStatus AValue)
{
    FButtonStatus = AValue;
    Repaint();
}

void TBrimButton::SetRadius(TRange *AValue)
{
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TBrimButton::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TBrimButton::SetThickness(TRange *AValue)
{
    // The values are copied into the button's own range and the caller keeps its object; null
    // leaves the thickness as it was.
    if (AValue)
        FThickness->CopyFrom(AValue);
    // An auto-sized button includes the frame in its size, so a new thickness calls for a new
    // measurement.
    if (IsAutoSize())
        SetNeedMeasureSize(true);
    Repaint();
}

void TBrimButton::SetIsAutoTextColor(bool AValue)
{
    FIsAutoTextColor = AValue;
    // The colour row is locked while the colour is chosen automatically, because PaintTextColor
    // then ignores the stored TextColor.
    EnablePropInInspector(QStringLiteral("TextColor"), !AValue);
    Repaint();
}

// Fits an auto-sized button to its caption. A text of 40.2 by 15.1 rounds up to 41 by 16; with a
// visible frame of 2, which counts on both sides, the button becomes 41 + 12 + 4 = 57 wide and 16
// + 7 + 4 = 27 high. Without auto size the dimensions stay untouched.
void TBrimButton::DoBeforeMeasureSize()
{
    // The font has to be in place before the two measurements, which would otherwise use whatever
    // font was set last.
    ApplyCanvasFont();
    const float w = static_cast<float>(std::ceil(PaddedTextWidth(this, FText)));
    const float h = static_cast<float>(std::ceil(MeasureText(FText).height()));
    if (IsAutoSize()) {
        const float border = BorderVisible() ? 2 * FThickness->Value() : 0;
        SetWidth(w + 12 + border);
        SetHeight(h + 7 + border);
    }
}

// With auto size on, the measurement decides both dimensions, so the size modes are emptied.
// Switching it off brings both directions back, except on a component whose size is locked.
void TBrimButton::DoSetIsAutoSize(bool AValue)
{
    TBrimTextComponent::DoSetIsAutoSize(AValue);
    if (AValue)
        SetSizeModes(TDirections());
    else if (!SizeLocked())
        SetSizeModes(TDirections{SmHori, SmVert});
}

void TBrimButton::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    // Repeats the rule of SetIsAutoTextColor, since loading sets FIsAutoTextColor without going
    // through that setter.
    EnablePropInInspector(QStringLiteral("TextColor"), !FIsAutoTextColor);
}

// The selected state replaces the button's own colour while painting; the stored colour is kept
// for the return to another state.
TAlphaColor TBrimButton::PaintFillColor() const
{
    return FButtonStatus == BsSelected ? 0xFF41C7DB : GetColor();
}

TAlphaColor TBrimButton::PaintTextColor() const
{
    if (!FIsAutoTextColor)
        return TextColor();
    // Black goes on a light colour and white on a dark one, both fully opaque.
    return IsLightColor(GetColor()) ? 0xFF000000 : 0xFFFFFFFF;
}

// Paints back to front: fill, frame, then text, so the frame covers the edge of the fill.
void TBrimButton::DrawCom(TCanvas &Canvas)
{
    const QRectF local = LocalRect();
    const float opacity = AbsoluteOpacity();
    const float radius = FRadiusObject->UsedRadiusValue();
    Canvas.FillRect(local, radius, radius, AllCorners, opacity, TBrush(TBrushKind::Solid, PaintFillColor()));
    ApplyCanvasFontTo(Canvas.Painter());
    QRectF textRect = local;
    if (BorderVisible()) {
        const qreal t = FThickness->Value();
        TStrokeBrush pen(TBrushKind::Solid, BorderColor());
        pen.Thickness = static_cast<float>(t);
        // The path is inset by half the thickness so that a stroke centred on it stays inside the
        // button. With a thickness of 4 on 100 by 40, the path runs from (2, 2) to (98, 38), and
        // the text below gets the area from (4, 4) to (96, 36).
        Canvas.DrawRect(local.adjusted(t / 2, t / 2, -t / 2, -t / 2), radius, radius, AllCorners, opacity, pen);
        textRect = local.adjusted(t, t, -t, -t);
    }
    TTextLayoutParams text;
    text.Text = FText;
    text.Font = CanvasFont();
    text.Color = PaintTextColor();
    text.WordWrap = GetTextWordWrap();
    text.HorzAlign = HAlignToTextAlign(GetTextHAlign());
    text.VertAlign = VAlignToTextAlign(GetTextVAlign());
    Canvas.FillText(textRect, text, opacity);
}

void TBrimButton::Resize()
{
    TBrimTextComponent::Resize();
    // The radius is checked after the base has handled the new size; the test allows for a resize
    // before the radius object exists.
    if (FRadiusObject)
        FRadiusObject->VerifyRadius();
}

// The names written here are the ones XMLToProperty reads, so a renamed property has to change in
// both methods.
void TBrimButton::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("radius"), FRadiusObject->RadiusValue());
    WritePropBool(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    WritePropString(QStringLiteral("buttonStatus"), TEnumHelper<TButtonStatus>::EnumToStr(FButtonStatus));
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
    WritePropBool(QStringLiteral("isAutoTextColor"), FIsAutoTextColor);
}

void TBrimButton::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    // Set again after the base has read its part, so that the reads below work on this component's
    // node.
    XmlReader()->SetComXmlNode(AComNode);
    const float radius = ReadPropFloat(QStringLiteral("radius"));
    // A radius that is negative, infinite or not a number is loaded as 0, which means square
    // corners.
    FRadiusObject->InitValue(ReadPropBool(QStringLiteral("radiusIsPercent")),
                             std::isfinite(radius) && radius > 0 ? radius : 0);
    FButtonStatus = TEnumHelper<TButtonStatus>::StrToEnum(ReadPropString(QStringLiteral("buttonStatus")));
    FThickness->SetValue(ClampToRange(ReadPropFloat(QStringLiteral("thickness")), FThickness.get(), 1));
    FIsAutoTextColor = ReadPropBool(QStringLiteral("isAutoTextColor"));
    // The fields above are filled without their setters, so a single repaint here covers them all.
    Repaint();
}

// ====================================================================== radio button

void TBrimRadioButton::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    // Kept in a field because XMLToProperty uses it again as the default for the saved size.
    FDefaultSize = IsMobilePlatform() ? 15 : 13;
    // The range is created here and not in a constructor, which is why SetIconSize and
    // UpdateLayout test it for null. Drawing and saving use it untested and so need this method to
    // have run.
    FIconSize = std::make_unique<TRange>(FDefaultSize, 6, 1000, 1);
    FTextIconGap = 5;
    FTextDirection = tdRight;
    FIsCanUpdateLayout = true;
    SetNeedMeasureSize(true);
    SetSizeModes(TDirections{SmHori, SmVert});
    SetWidth(120);
    SetHeight(GetDefaultRadioButtonSize());
    FStatus = MfSelected;
    SetBorderColor(0xFF666666);
    SetIsForceHitTestInPreview(true);
}

void TBrimRadioButton::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimRadioButton::DoSetText(const QString &AValue)
{
    // The construction's own empty assignment keeps the default text.
    if (AValue.isEmpty() && CountOfSetText() > 0)
        FText.clear();
}

// An unchanged state returns early and saves a repaint.
void TBrimRadioButton::SetCheckBoxStatus(TBrimComStatus AValue)
{
    if (FStatus == AValue)
        return;
    FStatus = AValue;
    Repaint();
}

// A repaint is enough here: UpdateLayout adds up text, mark and gap, and that sum is the same on
// either side.
void TBrimRadioButton::SetTextDirection(TBrimTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    FTextDirection = AValue;
    Repaint();
}

void TBrimRadioButton::SetIconSize(TRange *AValue)
{
    if (AValue && FIconSize)
        FIconSize->CopyFrom(AValue);
    // Asked for even when the value was null or unchanged.
    SetNeedMeasureSize(true);
}

// Enlarges the radio button until mark and text fit, and never shrinks it. With a mark of 13, a
// gap of 5 and a text 50.3 wide, the need is 51 + 13 + 5 = 69: a width of 60 grows to 69, while
// 120 stays.
void TBrimRadioButton::UpdateLayout()
{
    if (!FIsCanUpdateLayout || !FIconSize)
        return;
    ApplyCanvasFont();
    const float size = FIconSize->Value();
    // A fixed sample is measured in place of the caption, so an empty caption still gets the
    // height of a text line.
    const float h = std::max(static_cast<float>(std::ceil(MeasureText(QStringLiteral("^p")).height())), size);
    if (Height() < h)
        SetHeight(h);
    const float w = static_cast<float>(std::ceil(MeasureText(FText).width())) + size + FTextIconGap;
    if (Width() < w)
        SetWidth(w);
}

// Uses the same drawing routine as the items of the radio button group, so a change to that
// routine shows in both.
void TBrimRadioButton::DrawCom(TCanvas &Canvas)
{
    DrawRadioItem(Canvas, this, LocalRect(), FIconSize.get(), IsChecked(), TextColor(), GetTextHAlign(),
                  ChoiceMarkSide(FTextDirection), FText, BorderColor(), FStatus, FTextIconGap);
}

void TBrimRadioButton::DoPreviewClickCheck()
{
    TBrimTextComponent::DoPreviewClickCheck();
    // Clicking a button that is already selected changes nothing, and states other than MfEnabled
    // do not react here.
    if (FStatus == MfEnabled)
        SetCheckBoxStatus(MfSelected);
}

void TBrimRadioButton::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("state"), TEnumHelper<TBrimComStatus>::EnumToStr(FStatus));
    WritePropString(QStringLiteral("textDirection"), TEnumHelper<TBrimTextDirection>::EnumToStr(FTextDirection));
    WritePropFloat(QStringLiteral("size"), FIconSize->Value());
}

void TBrimRadioButton::XMLToProperty(pugi::xml_node AComNode)
{
    // Holds UpdateLayout back, because growing the component from half-read values would overwrite
    // the loaded size.
    FIsCanUpdateLayout = false;
    try {
        TBrimTextComponent::XMLToProperty(AComNode);
        XmlReader()->SetComXmlNode(AComNode);
        FStatus = TEnumHelper<TBrimComStatus>::StrToEnum(ReadPropString(QStringLiteral("state")));
        FTextDirection = TEnumHelper<TBrimTextDirection>::StrToEnum(ReadPropString(QStringLiteral("textDirection")));
        TRange size;
        // The temporary range takes over the bounds first, since SetIconSize copies a whole range
        // and not just its value.
        size.CopyFrom(FIconSize.get());
        size.SetValue(ClampToRange(ReadPropFloat(QStringLiteral("size")), FIconSize.get(), FDefaultSize));
        SetIconSize(&size);
    } catch (...) {
        // The flag must be restored before the exception travels on, or this component would never
        // update its layout again.
        FIsCanUpdateLayout = true;
        throw;
    }
    FIsCanUpdateLayout = true;
    Repaint();
}

// ====================================================================== choice groups

TBrimChoiceGroupBase::TBrimChoiceGroupBase(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                           IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FIconSize = std::make_unique<TRange>(13, 6, 1000, 1);
    FItemHeight = std::make_unique<TRange>(16, 10, 1000, 1);
    FColumnCount = std::make_unique<TRange>(1, 1, 1000, 1);
    FRowGap = std::make_unique<TRange>(10, 1, 1000, 2);
    FColumnGap = std::make_unique<TRange>(10, 1, 1000, 5);
}

TBrimChoiceGroupBase::~TBrimChoiceGroupBase() = default;

void TBrimChoiceGroupBase::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

namespace {
// Copies into the group's own range; a null on either side leaves everything unchanged, and the
// source stays with the caller.
void CopyRangeValue(TRange *ATarget, const TRange *ASource)
{
    if (ATarget && ASource)
        ATarget->CopyFrom(ASource);
}
} // namespace

void TBrimChoiceGroupBase::SetIconSize(TRange *AValue)
{
    CopyRangeValue(FIconSize.get(), AValue);
    RequestLayout(true);
}

void TBrimChoiceGroupBase::SetItemHeight(TRange *AValue)
{
    CopyRangeValue(FItemHeight.get(), AValue);
    RequestLayout(true);
}

// Like the other range setters, asks for a layout even if the value is the same or null.
void TBrimChoiceGroupBase::SetColumnCount(TRange *AValue)
{
    CopyRangeValue(FColumnCount.get(), AValue);
    RequestLayout(true);
}

void TBrimChoiceGroupBase::SetRowGap(TRange *AValue)
{
    CopyRangeValue(FRowGap.get(), AValue);
    RequestLayout(true);
}

void TBrimChoiceGroupBase::SetColumnGap(TRange *AValue)
{
    CopyRangeValue(FColumnGap.get(), AValue);
    RequestLayout(true);
}

void TBrimChoiceGroupBase::SetTextDirection(TBrimTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    FTextDirection = AValue;
    RequestLayout(true);
}

void TBrimChoiceGroupBase::RebuildItems()
{
    UpdateItemLinks(0, true);
    // UpdateItemLinks keeps the index inside the items.
    Repaint();
}

// Chooses when a layout runs. On a page worker layer it runs at once and nothing stays pending;
// elsewhere the request is remembered in FIsResetLayout and DoBeforePaint carries it out, so
// several changes in a row cost one layout. A call with false never cancels a request that is
// pending elsewhere.
void TBrimChoiceGroupBase::RequestLayout(bool ADo)
{
    if (IsPageWorkerLayer()) {
        if (ADo) {
            RecalcLayout();
            Repaint();
        }
        FIsResetLayout = false;
    } else {
        FIsResetLayout = FIsResetLayout || ADo;
        if (ADo)
            Repaint();
    }
}

// Rebuilds the item grid and a second grid of cell widths with the same rows and columns, then
// sets the group's height. DrawCom relies on both grids, so they have to be renewed together.
void TBrimChoiceGroupBase::RecalcLayout()
{
    if (!FIsCanUpdateLayout)
        return;
    // All text measurements below depend on this font.
    ApplyCanvasFont();
    // A column count below 1 never reaches the grid: the setters and the
    // page reader keep the range's minimum.
    const int c = std::max(1, static_cast<int>(std::lround(FColumnCount->Value())));
    if (!FGridData)
        FGridData = std::make_unique<TGridData>();
    FGridData->FitData(FTextItemsList, c, TGridData::dfLefRight);
    if (!FGridBounds)
        FGridBounds = std::make_unique<TGridData>();
    FGridBounds->Clear();
    const int r = FGridData->GetRowCount();

    // A row must hold the tallest of a text line, the mark and the set item height. With a text of
    // 18.4, a mark of 13 and an item height of 16, the result is 19.
    const float h = std::max({static_cast<float>(std::ceil(MeasureText(QStringLiteral("^p")).height())),
                              FIconSize->Value(), FItemHeight->Value()});
    if (h > FItemHeight->Value()) {
        // The raised height is stored in the property itself, so it remains after a later change
        // to a smaller font and is saved with the page.
        FItemHeight->SetValue(h);
        DoItemHeightRaised();
    }

    // Measures the text as shown, without its markers. A text 40.2 wide with a mark of 13 and a
    // gap of 5 needs 13 + 5 + 41 = 59; an item without visible text counts as 0, and cells without
    // an item are skipped.
    auto widestIn = [&](int col) {
        qreal widest = 0;
        for (int row = 0; row < r; ++row) {
            const QVariant cell = FGridData->GetCell(row, col);
            if (!cell.isValid())
                continue;
            const QString shown = DisplayText(cell.toString());
            const qreal w = shown.isEmpty() ? 0
                                            : FIconSize->Value() + FTextIconGap +
                                                  std::ceil(PaddedTextWidth(this, shown));
            widest = std::max(widest, w);
        }
        return widest;
    };
    if (c <= 1) {
        // One column spans the group as the user sized it, whatever the text.
        for (int row = 0; row < r; ++row)
            FGridBounds->SetCell(row, 0, static_cast<double>(Width()));
    } else {
        // Each column as wide as its widest item; the group keeps the width
        // the user gave it (only its height follows the layout).
        for (int col = 0; col < c; ++col) {
            const qreal widest = widestIn(col);
            for (int row = 0; row < r; ++row)
                if (FGridData->GetCell(row, col).isValid())
                    FGridBounds->SetCell(row, col, static_cast<double>(widest));
        }
    }
    // There is one gap fewer than rows: three rows of 16 with gaps of 10 give 48 + 20 = 68. A
    // group without rows keeps its height, as the formula would turn negative.
    if (r > 0)
        SetHeight(static_cast<float>(r * FItemHeight->Value() + (r - 1) * FRowGap->Value()));
}

// Carries out a postponed layout just before painting, so that DrawCom finds current grids.
void TBrimChoiceGroupBase::DoBeforePaint(TCanvas &Canvas)
{
    TBrimMultiLinksTextComponent::DoBeforePaint(Canvas);
    if (FIsResetLayout) {
        RecalcLayout();
        FIsResetLayout = false;
    }
}

// Paints the items row by row and records where each one lies. The link areas and FItemRect are
// renewed here, so after a layout they stay at their old values until the next painting.
void TBrimChoiceGroupBase::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    if (!FGridData)
        RecalcLayout();
    // The grid is still missing when layouts are held back during loading; returning here also
    // keeps the rectangles read so far.
    if (!FGridData)
        return;
    const int r = FGridData->GetRowCount();
    const int c = std::max(1, static_cast<int>(std::trunc(FColumnCount->Value())));
    FItemRect.clear();
    TBrimLinks *links = LinkList();
    qreal y = 0;
    int i = 0;
    const int count = static_cast<int>(FTextItemsList.size());
    for (int row = 0; row < r; ++row) {
        qreal x = 0;
        // The item count is tested too, since the last row may be partly filled and the list may
        // have become shorter since the grid was built.
        for (int col = 0; col < c && i < count; ++col) {
            const QVariant bound = FGridBounds ? FGridBounds->GetCell(row, col) : QVariant();
            const qreal w = bound.isValid() ? bound.toDouble() : 0;
            QRectF item(x, y, w, FItemHeight->Value());
            // A single column follows the current width, so resizing the group needs no new
            // layout.
            if (c == 1)
                item.setWidth(Width());
            DrawItem(Canvas, i, item, DisplayText(FTextItemsList.at(i)));
            if (links && i < links->Count()) {
                links->Items[i]->Area.Coords = item;
                SyncInteractiveEntryArea(i);
            }
            FItemRect.append(item);
            // Cells of one column share a width, which keeps the columns aligned. With a first
            // column of 60 and a gap of 10, the second starts at 70.
            x += item.width() + FColumnGap->Value();
            ++i;
        }
        y += FItemHeight->Value() + FRowGap->Value();
    }
}

// False just when there are as many columns as items, so that all of them stand in one row.
bool TBrimChoiceGroupBase::IsInvalidDragButtonOverTop()
{
    return static_cast<int>(FColumnCount->Value()) != FTextItemsList.size();
}

// False just when the items stand in a single column.
bool TBrimChoiceGroupBase::IsInvalidDragButtonOverRight()
{
    return static_cast<int>(FColumnCount->Value()) != 1;
}

// Reads one layout number and makes it usable: a value that is not finite becomes the fallback,
// and the rest is forced into the range. A saved row gap of 0.2 with a minimum of 1 becomes 1, and
// 2.6 columns become 3.
void TBrimChoiceGroupBase::ReadLayoutValue(TRange *ARange, const QString &AName, float AFallback)
{
    float v = ReadPropFloat(AName);
    if (!std::isfinite(v))
        v = AFallback;
    // The column count's maximum follows the item count; the file may hold
    // more columns than items, which lays out as one row.
    const bool columns = ARange == FColumnCount.get();
    // std::clamp requires its lower bound not to exceed the upper one; taking the larger of both
    // limits guarantees that even if the range's maximum lies below its minimum.
    v = std::clamp(v, ARange->Min(), columns ? 1000.0f : std::max(ARange->Min(), ARange->Max()));
    if (columns)
        v = std::round(v); // whole columns: the layout rounds, the painting truncates
    ARange->SetValue(v);
}

// Writes edges, not sizes: an item at (70, 26), 45 wide and 16 high, has right 115 and bottom 42.
// Edges are rounded, so fractions are lost on saving; an empty list gives [].
QString TBrimChoiceGroupBase::ItemRectsToJSON(const QList<QRectF> &ARects)
{
    QStringList parts;
    for (const QRectF &r : ARects)
        parts << QStringLiteral("{\"left\":%1,\"top\":%2,\"right\":%3,\"bottom\":%4}")
                     .arg(RoundHalfEven(r.left()))
                     .arg(RoundHalfEven(r.top()))
                     .arg(RoundHalfEven(r.right()))
                     .arg(RoundHalfEven(r.bottom()));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Counterpart of ItemRectsToJSON. Text that does not parse or is no array gives an empty list; a
// missing edge reads as 0.
QList<QRectF> TBrimChoiceGroupBase::ItemRectsFromJSON(const QString &AText)
{
    QList<QRectF> rects;
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8());
    if (!doc.isArray())
        return rects;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        rects.append(QRectF(QPointF(o.value(QLatin1String("left")).toDouble(), o.value(QLatin1String("top")).toDouble()),
                            QPointF(o.value(QLatin1String("right")).toDouble(),
                                    o.value(QLatin1String("bottom")).toDouble())));
    }
    return rects;
}

// Saves the rectangles of the last painting, or the loaded ones if the group has not been painted
// since.
void TBrimChoiceGroupBase::WriteItemRects()
{
    WritePropString(QStringLiteral("itemRect"), ItemRectsToJSON(FItemRect));
}

void TBrimChoiceGroupBase::ReadItemRects()
{
    FItemRect = ItemRectsFromJSON(ReadPropString(QStringLiteral("itemRect")));
}

// ---------------------------------------------------------------- radio button group

void TBrimRadioButtonGroup::InitializeCom()
{
    TBrimChoiceGroupBase::InitializeCom();
    FDefaultSize = IsMobilePlatform() ? 15 : 13;
    FIconSize->SetValue(FDefaultSize);
    FItemHeight->SetValue(GetDefaultRadioButtonSize());
    FDefaultGap = 10;
    FTextIconGap = 5;
    FTextDirection = tdRight;
    FIsCanUpdateLayout = true;
    SetNeedMeasureSize(true);
    // Just the width is left to the user, because RecalcLayout sets the height.
    SetSizeModes(TDirections{SmHori});
    SetBorderColor(0xFF666666);
    // Makes the first painting run a layout, which replaces the estimated height below.
    FIsResetLayout = true;
    const int n = static_cast<int>(FTextItemsList.size());
    // Assumes one column with the default gap of 10: three items give two gaps, 20 in all, plus
    // three item heights.
    SetSize(120, static_cast<float>((n - 1) * 10 + n * FItemHeight->Value()));
    SetClipChildren(true);
    SetIsForceHitTestInPreview(true);
}

void TBrimRadioButtonGroup::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextRadioButtonGroup];
}

void TBrimRadioButtonGroup::DoSetText(const QString &AValue)
{
    RebuildItems();
}

// Strips the typed marker from a line. Markers are compared in lower case, so "(O) Red" and "(o)
// Red" both show "Red". A marker with a leading dash needs a closing dash as well: "-(o) Red-"
// shows "Red", while "-(o) Red" is shown as typed.
QString TBrimRadioButtonGroup::DisplayText(const QString &ALine) const
{
    const QString line = ALine.trimmed();
    const QString lower = line.toLower();
    for (const char *m : {"-( )", "-()", "-(o)"}) {
        const QString marker = QLatin1String(m);
        // The length test keeps a line that is nothing but the marker from being cut.
        if (lower.startsWith(marker) && line.size() > marker.size() && line.endsWith(QLatin1Char('-')))
            return LeftTrimmedText(line.left(line.size() - 1).mid(marker.size()));
    }
    for (const char *m : {"(o)", "( )", "()"}) {
        const QString marker = QLatin1String(m);
        if (lower.startsWith(marker))
            return LeftTrimmedText(line.mid(marker.size()));
    }
    return line;
}

void TBrimRadioButtonGroup::DoInitEventsSupported(TEventRecoList &AList)
{
    // The base version is not called, so any further event for this group has to be added here.
    AddSupportedEvent(AList, ComEventTypes::Click, {MessageStrs[msgEventClick], ecBasic, false});
    AddSupportedEvent(AList, ComEventTypes::Load, {MessageStrs[msgEventLoad], ecBasic, false});
}

// The mark follows from comparing the index with SelectedIndex(), so at most one item is drawn as
// selected.
void TBrimRadioButtonGroup::DrawItem(TCanvas &Canvas, int AIndex, const QRectF &ARect, const QString &AText)
{
    DrawRadioItem(Canvas, this, ARect, FIconSize.get(), AIndex == SelectedIndex(), TextColor(), GetTextHAlign(),
                  ChoiceMarkSide(FTextDirection), AText, BorderColor(), MfEnabled, FTextIconGap);
}

void TBrimRadioButtonGroup::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimChoiceGroupBase::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("textDirection"), TEnumHelper<TBrimTextDirection>::EnumToStr(FTextDirection));
    WritePropFloat(QStringLiteral("rowGap"), FRowGap->Value());
    WritePropFloat(QStringLiteral("columnGap"), FColumnGap->Value());
    WritePropFloat(QStringLiteral("columnCount"), FColumnCount->Value());
    WritePropFloat(QStringLiteral("size"), FIconSize->Value());
    WritePropFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    WriteItemRects();
}

void TBrimRadioButtonGroup::XMLToProperty(pugi::xml_node AComNode)
{
    // The layout waits until every layout value is read.
    FIsCanUpdateLayout = false;
    try {
        TBrimChoiceGroupBase::XMLToProperty(AComNode);
        XmlReader()->SetComXmlNode(AComNode);
        FTextDirection = TEnumHelper<TBrimTextDirection>::StrToEnum(ReadPropString(QStringLiteral("textDirection")));
        ReadLayoutValue(FRowGap.get(), QStringLiteral("rowGap"), 10);
        ReadLayoutValue(FColumnGap.get(), QStringLiteral("columnGap"), 10);
        ReadLayoutValue(FColumnCount.get(), QStringLiteral("columnCount"), 1);
        ReadLayoutValue(FIconSize.get(), QStringLiteral("size"), FDefaultSize);
        ReadLayoutValue(FItemHeight.get(), QStringLiteral("itemHeight"), GetDefaultRadioButtonSize());
        ReadItemRects();
    } catch (...) {
        // Without this reset a failed load would leave RecalcLayout blocked for good.
        FIsCanUpdateLayout = true;
        throw;
    }
    FIsCanUpdateLayout = true;
    // Requests made while reading had no effect on the grids, so the layout is marked as pending
    // again for the next painting.
    FIsResetLayout = true;
    Repaint();
}
