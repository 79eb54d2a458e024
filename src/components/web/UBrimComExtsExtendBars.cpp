// The horizontal item bars: menu bar, link bar, button bar and breadcrumbs.
// Their items are the comma-separated parts of the text.
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"

#include <cmath>

namespace {

// A gap read from a file or an editor that is no number counts as the default.
float BarGap(const TRange *AGap)
{
    // Measuring and drawing both take the gap from here, so a value such as NaN becomes 12 in both
    // and the measured width still fits what is drawn.
    return std::isfinite(AGap->Value()) ? AGap->Value() : 12.0f;
}

qreal BarTextWidth(const TBrimTextComponent *ACom, const QString &AText)
{
    return AText.isEmpty() ? 0 : ACom->MeasureText(AText).width();
}

qreal BarTextHeight(const TBrimTextComponent *ACom, const QString &AText)
{
    // An empty item is measured as a space, so a bar whose first item is empty still gets the
    // height of a text line.
    return ACom->MeasureText(AText.isEmpty() ? QStringLiteral(" ") : AText).height();
}

} // namespace

// ====================================================================== menu bar

void TBrimMenuBar::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimMenuBar::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    SetSize(255, GetDefaultBarHeight());
}

void TBrimMenuBar::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextMenuBar];
}

// Only a truly empty value brings the default text; one made of spaces is kept. The default must
// be in place before UpdateItemLinks runs, because the items come from the text.
void TBrimMenuBar::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
}

// With automatic size the user gets no resize directions, since the measured size would override a
// manual one. Switching it off gives both directions back unless the size is locked.
void TBrimMenuBar::DoSetIsAutoSize(bool AValue)
{
    TBrimMultiLinksTextComponent::DoSetIsAutoSize(AValue);
    if (IsAutoSize())
        SetSizeModes(TDirections());
    else if (!SizeLocked())
        SetSizeModes(TDirections{SmHori, SmVert});
}

void TBrimMenuBar::DoBeforeMeasureSize()
{
    TBrimMultiLinksTextComponent::DoBeforeMeasureSize();
    if (!IsAutoSize())
        return;
    // Each item gets 30 on top of its text, the same 15 at either side that DrawCom insets. Padded
    // text widths of 40, 50 and 30 give 120 + 90 = 210.
    qreal w = 0;
    for (const QString &item : Items())
        w += TextWidthPadded(CanvasFont(), item) + 30;
    // The height comes from a fixed sample with a descender, not from the items, so it does not
    // change with their wording. A sample 17.6 high gives 17 + 15 = 32.
    const qreal h = std::trunc(MeasureText(QStringLiteral("^p")).height()) + 15;
    SetSize(static_cast<float>(w), static_cast<float>(h));
}

void TBrimMenuBar::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    QRectF content;
    GetContentRect(content);
    Canvas.FillRect(content, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    const qreal W = Width();
    const QFont font = CanvasFont();
    qreal x = content.left();
    for (int i = 0; i < Items().size(); ++i) {
        const QString &text = Items().at(i);
        const qreal itemW = std::ceil(BarTextWidth(this, text)) + 30;
        // An item that would have no more than its left padding of 15 visible is not drawn and
        // gets an empty area. With a width of 255 and items 100 wide, the third starts at 200 and
        // is cut to 55, while a fourth at 300 is dropped.
        if (W <= x + 15) {
            webcoms::SetItemArea(this, i, QRectF());
        } else {
            const QRectF item(QPointF(x, content.top()), QPointF(std::min(x + itemW, W), content.height()));
            if (i == SelectedIndex())
                Canvas.FillRect(item, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
            // The text is not shortened to fit, so the clip keeps a cut-off item inside its own
            // rectangle. Save and restore must stay paired, or the clip would carry over to the
            // next item.
            Canvas.SaveState();
            Canvas.IntersectClipRect(item);
            DrawItemText(Canvas, item.adjusted(15, 0, -15, 0), text, font, TextColor(), TTextAlign::Leading,
                         TTextAlign::Center, opacity);
            Canvas.RestoreState();
            // The link flag is drawn only when SetItemArea returns true for the item.
            if (webcoms::SetItemArea(this, i, item))
                DrawLinkFlag(Canvas, i);
        }
        x += itemW;
    }
    // The outline comes last so that the item backgrounds do not cover it.
    if (BorderVisible())
        Canvas.DrawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity,
                        TStrokeBrush(TBrushKind::Solid, BorderColor()));
}

// ====================================================================== link bar

TBrimLinkBar::TBrimLinkBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                           int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FGap(std::make_unique<TRange>(12, 10, 40, 4))
{
}

// Defined here because the deleter of the unique_ptr needs TRange as a complete type.
TBrimLinkBar::~TBrimLinkBar() = default;

void TBrimLinkBar::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimLinkBar::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    // No resize directions are offered: the size follows from the items and the gap in
    // DoBeforeMeasureSize.
    SetSizeModes(TDirections());
    // This colour is no background here; DrawCom uses it for the selected item's text and for the
    // separator lines.
    SetColor(0xFF666666);
    SetNeedMeasureSize(true);
}

void TBrimLinkBar::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextLinkBar];
}

void TBrimLinkBar::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    Repaint();
}

// Copies into FGap and does not keep the pointer, as XMLToProperty passes the address of a local.
// Null is ignored. The gap is part of the total width, so a new measurement is needed as well as a
// repaint.
void TBrimLinkBar::SetGap(TRange *AValue)
{
    if (!AValue)
        return;
    FGap->CopyFrom(AValue);
    SetNeedMeasureSize(true);
    Repaint();
}

void TBrimLinkBar::DoBeforeMeasureSize()
{
    TBrimMultiLinksTextComponent::DoBeforeMeasureSize();
    const int n = static_cast<int>(Items().size());
    // Without items the old size stays. The return also protects first() below, which needs a
    // non-empty list.
    if (n == 0)
        return;
    qreal w = 0;
    // Widths are cut to whole numbers just as in DrawCom; the two must round alike, or the last
    // item would miss the right edge. Widths of 40.7, 30.2 and 50.9 with a gap of 12 give 40 + 30
    // + 50 + 2 * 12 = 144.
    for (const QString &item : Items())
        w += std::trunc(BarTextWidth(this, item));
    w += (n - 1) * BarGap(FGap.get());
    SetSize(static_cast<float>(w), static_cast<float>(std::ceil(BarTextHeight(this, Items().first()))));
}

void TBrimLinkBar::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    const QFont font = CanvasFont();
    const qreal gap = BarGap(FGap.get());
    const int n = static_cast<int>(Items().size());
    qreal x = 0;
    for (int i = 0; i < n; ++i) {
        const QString &text = Items().at(i);
        const qreal w = std::trunc(BarTextWidth(this, text));
        const QRectF item(QPointF(x, local.top()), QPointF(x + w, local.bottom()));
        DrawItemText(Canvas, item, text, font, i == SelectedIndex() ? GetColor() : TextColor(), TTextAlign::Center,
                     TTextAlign::Center, opacity);
        if (webcoms::SetItemArea(this, i, item))
            DrawLinkFlag(Canvas, i);
        // Separators stand only between items, so the last one has none. For an item from 0 to 40
        // and a gap of 12, the line is centred on 45, covers 44 to 46, and the next item starts at
        // 52.
        if (i < n - 1) {
            TStrokeBrush line(TBrushKind::Solid, GetColor());
            line.Thickness = 2;
            const qreal lx = (x + w) - 1 + gap / 2;
            Canvas.DrawLine(QPointF(lx, local.top() + 1), QPointF(lx, local.bottom() - 1), opacity, line);
        }
        x += w + gap;
    }
}

void TBrimLinkBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("gap"), FGap->Value());
}

void TBrimLinkBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    TRange gap(ReadPropFloat(QStringLiteral("gap")), 12, 40, 4);
    SetGap(&gap);
}

// ====================================================================== button bar

TBrimButtonBar::TBrimButtonBar(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimMultiLinksTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FThickness(std::make_unique<TRange>(1, 1, 16, 1))
{
}

TBrimButtonBar::~TBrimButtonBar() = default;

void TBrimButtonBar::InitFromModel()
{
    TBrimMultiLinksTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimButtonBar::InitializeCom()
{
    TBrimMultiLinksTextComponent::InitializeCom();
    SetBorderColor(0xFF666666);
    SetColor(0x00FFFFFF);
    // Selected text starts in the normal text colour, so this has to follow the base
    // initialisation above.
    FSelectedTextColor = TextColor();
    // The width is 340 unless a mobile page has a root group, whose width is then taken. Both the
    // page layer and the group may be null, which leaves 340.
    float width = 340;
    if (IsMobilePlatform() && PageLayer())
        if (TBrimGroup *root = PageLayer()->GetRootGroup())
            width = root->Width();
    SetSize(width, GetDefaultButtonHeight());
}

void TBrimButtonBar::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextButtonBar];
}

void TBrimButtonBar::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    Repaint();
}

void TBrimButtonBar::SetThickness(TRange *AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TBrimButtonBar::SetSelectedTextColor(TAlphaColor AValue)
{
    FSelectedTextColor = AValue;
    Repaint();
}

// The stroke width for both layout and painting: 0 with the border hidden, otherwise at least 1
// and at most the range's maximum. With a maximum of 16, a value of 0.5 becomes 1 and 20 becomes
// 16. The inner max keeps the upper limit from falling below 1.
float TBrimButtonBar::PaintThickness() const
{
    if (!BorderVisible())
        return 0;
    const float t = AtLeast(FThickness->Value(), 1);
    return std::min(t, std::max(1.0f, FThickness->Max()));
}

// Gives the centre line of an item's outline, inset by half the stroke so the stroke stays within
// the component. Neighbours share an edge, so the border between two items is not doubled. An
// index out of range, or a bar without items, gives an empty rectangle and avoids the division by
// zero.
QRectF TBrimButtonBar::ItemRect(int AIndex) const
{
    const int n = static_cast<int>(Items().size());
    if (n <= 0 || AIndex < 0 || AIndex >= n)
        return QRectF();
    const qreal W = Width();
    const qreal t = PaintThickness();
    const qreal w = std::trunc(W / n);
    QRectF r(AIndex * w + t / 2, t / 2, w, Height() - t);
    // The last item takes what the whole-number widths leave over. For a width of 340, six items
    // and a stroke of 2, each is 56 wide; the last starts at 281 and would end at 337, but is
    // stretched to 339.
    if (AIndex == n - 1)
        r.setRight(W - t / 2);
    return r;
}

void TBrimButtonBar::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    const float t = PaintThickness();
    const QFont font = CanvasFont();
    for (int i = 0; i < Items().size(); ++i) {
        const QRectF r = ItemRect(i);
        // The selected background goes under the item's own outline. It covers half of the edge
        // shared with the item before, which the outline then draws again.
        if (i == SelectedIndex())
            Canvas.FillRect(r, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, SelectedColor()));
        if (t > 0) {
            TStrokeBrush line(TBrushKind::Solid, BorderColor());
            line.Thickness = t;
            Canvas.DrawRect(r, 0, 0, AllCorners, opacity, line);
        }
        DrawItemText(Canvas, r, Items().at(i), font, i == SelectedIndex() ? FSelectedTextColor : TextColor(),
                     TTextAlign::Center, TTextAlign::Center, opacity);
        if (webcoms::SetItemArea(this, i, r))
            DrawLinkFlag(Canvas, i);
    }
}

void TBrimButtonBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
    WritePropInt(QStringLiteral("selectedTextColor"), static_cast<quint32>(FSelectedTextColor));
}

void TBrimButtonBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimMultiLinksTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The temporary starts as a copy of the current range, so only the value read differs when
    // SetThickness copies it back.
    TRange thickness;
    thickness.CopyFrom(FThickness.get());
    thickness.SetValue(ReadPropFloat(QStringLiteral("thickness")));
    SetThickness(&thickness);
    SetSelectedTextColor(ColorOfInt(ReadPropInt(QStringLiteral("selectedTextColor"))));
}

// ====================================================================== breadcrumbs

TBrimBreadCrumbs::TBrimBreadCrumbs(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                   IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder), FGap(std::make_unique<TRange>(12, 12, 40, 4))
{
}

TBrimBreadCrumbs::~TBrimBreadCrumbs() = default;

void TBrimBreadCrumbs::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimBreadCrumbs::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetSizeModes(TDirections());
    SetNeedMeasureSize(true);
}

void TBrimBreadCrumbs::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextBreadCrumbs];
}

void TBrimBreadCrumbs::DoSetText(const QString &AValue)
{
    if (AValue.isEmpty())
        InitDefaultText();
    UpdateItemLinks(1, true);
    Repaint();
}

void TBrimBreadCrumbs::SetGap(TRange *AValue)
{
    if (!AValue)
        return;
    FGap->CopyFrom(AValue);
    SetNeedMeasureSize(true);
    Repaint();
}

namespace {

// The size of the separator picture, or 8 by 10 for the chevron drawn in its place. Measuring and
// drawing both ask here, so they agree whichever is used.
QSizeF CrumbGlyphSize()
{
    return SeparatorBitmap.isNull() ? QSizeF(8, 10) : QSizeF(SeparatorBitmap.size());
}

} // namespace

void TBrimBreadCrumbs::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    const int n = static_cast<int>(Items().size());
    if (n == 0)
        return;
    // Widths are rounded up here and in DrawCom alike. Items of 30.2 and 25.6 with a gap of 12
    // give 31 + 26 + 12 = 69.
    qreal w = 0;
    for (const QString &item : Items())
        w += std::ceil(BarTextWidth(this, item));
    w += (n - 1) * BarGap(FGap.get());
    // The row is never lower than the separator glyph, so a small font does not cut it off.
    const qreal h = std::max(CrumbGlyphSize().height(), std::ceil(BarTextHeight(this, Items().first())));
    SetSize(static_cast<float>(w), static_cast<float>(h));
}

void TBrimBreadCrumbs::DrawCom(TCanvas &Canvas)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const int n = static_cast<int>(Items().size());
    if (n == 0)
        return;
    const float opacity = AbsoluteOpacity();
    const qreal H = Height();
    const qreal gap = BarGap(FGap.get());
    const qreal h = std::ceil(BarTextHeight(this, Items().first()));
    const QSizeF glyph = CrumbGlyphSize();
    QFont linkFont = CanvasFont();
    linkFont.setUnderline(true);
    qreal x = 0;
    for (int i = 0; i < n; ++i) {
        const QString &text = Items().at(i);
        // The last crumb is set apart from the links before it: no underline, fixed black in place
        // of the text colour, and no separator after it.
        const bool last = i == n - 1;
        const qreal w = std::ceil(BarTextWidth(this, text));
        const QRectF r(x, std::floor((H - h) / 2), w, h);
        DrawItemText(Canvas, r, text, last ? CanvasFont() : linkFont, last ? 0xFF000000 : TextColor(),
                     TTextAlign::Leading, TTextAlign::Center, opacity);
        if (webcoms::SetItemArea(this, i, r))
            DrawLinkFlag(Canvas, i);
        if (!last) {
            // The glyph is centred in the gap. After a crumb from 0 to 31 with a gap of 12, the
            // middle is 37, so a glyph 8 wide covers 33 to 41 and the next crumb starts at 43.
            const QRectF g(x + w + gap / 2 - glyph.width() / 2, (H - glyph.height()) / 2, glyph.width(),
                           glyph.height());
            if (!SeparatorBitmap.isNull()) {
                Canvas.DrawBitmap(SeparatorBitmap, QRectF(SeparatorBitmap.rect()), g, opacity);
            } else {
                webcoms::LogGlyphMissingOnce(QStringLiteral("separator"));
                webcoms::DrawChevron(Canvas, g, 0xFF666666, opacity);
            }
        }
        x += w + gap;
    }
}

void TBrimBreadCrumbs::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("gap"), FGap->Value());
}

void TBrimBreadCrumbs::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    TRange gap(ReadPropFloat(QStringLiteral("gap")), 12, 40, 4);
    SetGap(&gap);
}
