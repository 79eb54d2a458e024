/*
 * Draws a row of page dots and keeps the lists of links and interaction entries in step with it.
 * Count, size and gap drive the rest: UpdateSize derives the component's width, DotRect places a
 * dot, and DotHitArea widens that rectangle into the area that UpdateItemAreas copies into links
 * and entries. A new count needs both SyncItemLinks and UpdateSize, while a new size or gap needs
 * UpdateSize alone. Loading writes the fields directly and runs both at the end.
 */
#include "components/basic/UBrimComExtsPageControl.h"

#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <cmath>

#include <algorithm>

namespace {

// A value read from a file, brought into the range the dots can be drawn in.
float ClampToRange(const TRange *ARange, qint64 AValue)
{
    // Clamps while the value is still a 64-bit integer, so a huge stored number is cut down before
    // it becomes a float. For a range of 1 to 20, 500 becomes 20 and 0 becomes 1.
    return static_cast<float>(std::clamp<qint64>(AValue, static_cast<qint64>(ARange->Min()),
                                                 static_cast<qint64>(ARange->Max())));
}

} // namespace

TBrimPageControl2::TBrimPageControl2(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                     IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FColumnCount(std::make_unique<TRange>(5, 1, 20, 1)), FSize(std::make_unique<TRange>(10, 5, 200, 1)),
      FGap(std::make_unique<TRange>(30, 1, 200, 1))
{
}

void TBrimPageControl2::InitializeCom()
{
    FPageContrlShape = stRound;
    FStartLeft = 0;
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmVert});
    SetColor(0xFF999999);
    SetBorderVisible(false);
    FSelectedColor = 0xFF41C7DB;
    FSelectedIndex = 3;
    FBrush = TBrush(TBrushKind::Solid, 0xFFFFFFFF);
    SetHeight(40);
    UpdateSize();
    SyncItemLinks();
    SetClipChildren(false);
}

void TBrimPageControl2::NotifyEditor(const QStringList &AProps)
{
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, AProps, false);
}

void TBrimPageControl2::UpdateSize()
{
    FStartLeft = 0;
    const float n = FColumnCount->Value();
    const float size = FSize->Value();
    const float gap = FGap->Value();
    float width = n * size + (n - 1) * gap;
    // Dots narrower than 40 can get wider hit areas, so half a gap is added at each end to hold
    // the outer ones. Five dots of 10 with gap 30 take 5*10 + 4*30 = 170; the margin moves the
    // first dot to 15 and makes the width 200.
    if (size < 40) {
        FStartLeft = gap / 2;
        width += gap;
    }
    SetWidth(width);
    // Grows only: after a dot size of 60 the height stays at 60 when the dots shrink again.
    SetHeight(std::max(Height(), size));
    UpdateItemAreas();
    NotifyEditor({QStringLiteral("Width"), QStringLiteral("Height")});
}

void TBrimPageControl2::SyncItemLinks()
{
    const int n = DotCount();
    TBrimLinks *links = LinkList();
    TInteractiveEntries *entries = EntryList();
    if (links) {
        // Surplus items go from the end, so the remaining dots keep their own links.
        while (links->Count() > n)
            links->Items.Delete(links->Count() - 1);
        while (links->Count() < n)
            AddLink(QString());
        // Titles are rewritten on each run, counting from 1, so a title set elsewhere does not
        // last.
        for (int i = 0; i < n; ++i)
            links->Items[i]->Title = QString::number(i + 1);
    }
    if (entries) {
        while (entries->Count() > n)
            entries->Items.Delete(entries->Count() - 1);
        while (entries->Count() < n)
            AddEntry();
        for (int i = 0; i < n; ++i)
            entries->Items[i]->Title = QString::number(i + 1);
    }
    UpdateItemAreas();
}

QRectF TBrimPageControl2::DotRect(int AIndex) const
{
    const float size = FSize->Value();
    const qreal x = LocalRect().left() + FStartLeft + AIndex * (size + FGap->Value());
    // Centred on a whole pixel: height 40 and size 10 give 15. When the dot is taller than the
    // component, max pins it to the top edge instead of using a negative offset.
    const qreal y = std::max<qreal>(0, static_cast<qreal>(RoundHalfEven((Height() - size) / 2.0)));
    return QRectF(x, y, size, size);
}

QRectF TBrimPageControl2::DotHitArea(int AIndex) const
{
    const QRectF dot = DotRect(AIndex);
    QRectF area(dot.left(), 0, dot.width(), Height());
    // The wanted width never exceeds gap plus size, the distance from dot to dot, so neighbouring
    // areas do not overlap before rounding. Size 10 and gap 30 give 40, which adds 15 on each
    // side; a dot of size 60 keeps its own width.
    const qreal wanted = std::min<qreal>(FGap->Value() + FSize->Value(), 40);
    if (area.width() < wanted) {
        const qreal grow = (wanted - area.width()) / 2;
        area.adjust(-grow, 0, grow, 0);
    }
    return RoundRectF(area);
}

// The areas follow the geometry, so links are hit correctly before the
// first paint too.
void TBrimPageControl2::UpdateItemAreas()
{
    TBrimLinks *links = LinkList();
    TInteractiveEntries *entries = EntryList();
    const int n = DotCount();
    for (int i = 0; i < n; ++i) {
        const QRectF area = DotHitArea(i);
        // The lists can be shorter than the dot count, since loading calls UpdateSize before
        // SyncItemLinks; the index checks cover that. An entry with a matching link is updated
        // after the link's area is set, one without gets the rectangle directly.
        if (links && i < links->Count()) {
            links->Items[i]->Area.Coords = area;
            if (entries && i < entries->Count())
                SyncInteractiveEntryArea(i);
        } else if (entries && i < entries->Count()) {
            entries->Items[i]->Area.Coords = area;
        }
    }
}

void TBrimPageControl2::Resize()
{
    TBrimComponent::Resize();
    UpdateItemAreas();
}

void TBrimPageControl2::SetColumnCount(TRange *AValue)
{
    if (!AValue)
        return;
    const float value = std::clamp(AValue->Value(), FColumnCount->Min(), FColumnCount->Max());
    FColumnCount->SetValue(value);
    // Keeps the highlight on an existing dot: with index 3 and a new count of 3, it moves to 2,
    // the last one.
    if (value <= FSelectedIndex)
        FSelectedIndex = static_cast<int>(std::trunc(value - 1));
    // Items are matched to the new count first, so that the areas UpdateSize writes also reach
    // links and entries just added.
    SyncItemLinks();
    UpdateSize();
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->UpdateSelection(false);
    Repaint();
}

void TBrimPageControl2::SetDotSize(TRange *AValue)
{
    if (!AValue || AValue->Value() == FSize->Value())
        return;
    FSize->SetValue(std::clamp(AValue->Value(), FSize->Min(), FSize->Max()));
    UpdateSize();
    Repaint();
}

void TBrimPageControl2::SetGap(TRange *AValue)
{
    if (!AValue || AValue->Value() == FGap->Value())
        return;
    FGap->SetValue(std::clamp(AValue->Value(), FGap->Min(), FGap->Max()));
    UpdateSize();
    Repaint();
}

void TBrimPageControl2::SetSelectedIndex(int AValue)
{
    if (FSelectedIndex == AValue)
        return;
    FSelectedIndex = AValue;
    Repaint();
}

void TBrimPageControl2::SetSelectedColor(TAlphaColor AValue)
{
    if (FSelectedColor == AValue)
        return;
    FSelectedColor = AValue;
    Repaint();
}

void TBrimPageControl2::SetPageContrlShape(TBrimPageControlShape AValue)
{
    FPageContrlShape = AValue;
    Repaint();
}

QStringList TBrimPageControl2::Items()
{
    FItems.clear();
    for (int i = 1; i <= DotCount(); ++i)
        FItems.append(QString::number(i));
    return FItems;
}

void TBrimPageControl2::DrawCom(TCanvas &Canvas)
{
    TStrokeBrush stroke(TBrushKind::Solid, BorderColor());
    stroke.Thickness = 1;
    const float opacity = AbsoluteOpacity();
    const int n = DotCount();
    for (int i = 0; i < n; ++i) {
        FBrush.Color = i == FSelectedIndex ? FSelectedColor : GetColor();
        const QRectF dot = DotRect(i);
        if (FPageContrlShape == stRound)
            Canvas.FillEllipse(dot, opacity, FBrush);
        else
            Canvas.FillRect(dot, 0, 0, AllCorners, opacity, FBrush);
        if (BorderVisible()) {
            // A stroke is centred on its path, so with thickness 1 the path moves in by 0.5 to
            // keep the line inside the dot.
            const QRectF inner = DeflateRect(dot, 0.5);
            if (FPageContrlShape == stRound)
                Canvas.DrawEllipse(inner, opacity, stroke);
            else
                Canvas.DrawRect(inner, 0, 0, AllCorners, opacity, stroke);
        }
    }
    UpdateItemAreas();
}

void TBrimPageControl2::DoPreviewItemClick(int AIndex)
{
    TBrimComponent::DoPreviewItemClick(AIndex);
    if (AIndex < FColumnCount->Value())
        SetSelectedIndex(AIndex);
}

void TBrimPageControl2::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    // The names written here must match those read in XMLToProperty. The ranges are stored as
    // whole numbers, so 10.7 is saved as 10.
    WritePropInt(QStringLiteral("gap"), static_cast<qint64>(std::trunc(FGap->Value())));
    WritePropInt(QStringLiteral("size"), static_cast<qint64>(std::trunc(FSize->Value())));
    WritePropInt(QStringLiteral("columnCount"), static_cast<qint64>(std::trunc(FColumnCount->Value())));
    WritePropInt(QStringLiteral("selectedIndex"), FSelectedIndex);
    WritePropString(QStringLiteral("shapeType"), TEnumHelper<TBrimPageControlShape>::EnumToStr(FPageContrlShape));
    WritePropInt(QStringLiteral("selectedColor"), static_cast<quint32>(FSelectedColor));
}

void TBrimPageControl2::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Counts and sizes outside their ranges (a damaged file) are brought
    // back to what can be drawn.
    FGap->SetValue(ClampToRange(FGap.get(), ReadPropInt(QStringLiteral("gap"))));
    FSize->SetValue(ClampToRange(FSize.get(), ReadPropInt(QStringLiteral("size"))));
    FColumnCount->SetValue(ClampToRange(FColumnCount.get(), ReadPropInt(QStringLiteral("columnCount"))));
    // -1 is allowed and highlights no dot. The upper bound is the largest possible count, not the
    // loaded one, so an index past the last dot is kept and highlights nothing either.
    FSelectedIndex = static_cast<int>(
        std::clamp<qint64>(ReadPropInt(QStringLiteral("selectedIndex")), -1, static_cast<qint64>(FColumnCount->Max())));
    FPageContrlShape = TEnumHelper<TBrimPageControlShape>::StrToEnum(ReadPropString(QStringLiteral("shapeType")));
    FSelectedColor = static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("selectedColor")));
    UpdateSize();
    SyncItemLinks();
    Repaint();
}

// ---------------------------------------------------------------- the older picture

void TBrimPageControl::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{});
    // Five dots of 12 placed 17 apart end at 4*17 + 12 = 80, which is this width; DrawCom repeats
    // the numbers, so change both together.
    SetSize(80, 12);
}

void TBrimPageControl::DrawCom(TCanvas &Canvas)
{
    for (int i = 0; i < 5; ++i) {
        // The fourth dot is highlighted. Both colours are fixed, so the component's own colour has
        // no effect on the picture.
        const TBrush fill(TBrushKind::Solid, i == 3 ? 0xFF41C7D6 : 0xFFDDDDDD);
        Canvas.FillEllipse(QRectF(i * 17, 0, 12, 12), AbsoluteOpacity(), fill);
    }
}
