// The single-line inputs (numeric stepper, date picker, search box) and the
// two progress widgets.
#include "components/basic/UBrimComExts.h"
#include "components/core/UBrimComModels.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>

#include <cmath>

namespace {

// A thickness or radius read from a file: not below 0, 0 when no number.
float InputsNonNegative(float AValue)
{
    // Infinity is turned into 0 as well, not only NaN and negative values, so -3 and an infinite
    // value both give 0 while 2.5 stays.
    return std::isfinite(AValue) && AValue > 0 ? AValue : 0;
}

} // namespace

// ====================================================================== numeric stepper

void TBrimNumericStepper::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimNumericStepper::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetSizeModes(TDirections{SmHori, SmVert});
    SetMinSize(QSizeF(10, 16));
    SetSize(75, GetDefaultInputHeight());
}

void TBrimNumericStepper::InitDefaultText()
{
    FText = QStringLiteral("3");
}

void TBrimNumericStepper::DrawCom(TCanvas &Canvas)
{
    constexpr qreal button = 20;
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    // The whole box is painted white first and then only the text part in the component's colour,
    // so the strip with the arrows stays white whatever that colour is.
    Canvas.FillRect(local, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    // The right 20 belong to the arrows. A component no wider than that has no text part and ends
    // after the white background.
    const QRectF textBox(local.left(), local.top(), local.width() - button, local.height());
    if (textBox.width() <= 0)
        return;
    Canvas.FillRect(textBox, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (BorderVisible()) {
        const QRectF frame = local.adjusted(0.5, 0.5, -0.5, -0.5);
        const TStrokeBrush pen(TBrushKind::Solid, BorderColor());
        Canvas.DrawRect(frame, 0, 0, AllCorners, opacity, pen);
        // The divider is measured from the inset frame, so at a width of 75 it stands at 54.5,
        // half a pixel inside the end of the text part at 55.
        const qreal x = frame.right() - button;
        Canvas.DrawLine(QPointF(x, frame.top() + 1), QPointF(x, frame.bottom() - 1), opacity, pen);
    }
    const QRectF text = textBox.adjusted(3, 3, -3, -3);
    if (text.width() > 0 && text.height() > 0) {
        ApplyCanvasFontTo(Canvas.Painter());
        DrawItemText(Canvas, text, FText, CanvasFont(), TextColor(), TTextAlign::Trailing, TTextAlign::Center,
                     opacity);
    }
    // The arrows share a box of 10 by 12, centred in height and 5 from the right edge. At a height
    // of 24 it spans 6 to 18 with its middle at 12: the upper triangle ends at 11 and the lower
    // begins at 13, leaving 2 between them.
    const QRectF box(Width() - 15, (Height() - 12) / 2, 10, 12);
    if (box.left() <= 0)
        return;
    const qreal cx = box.center().x(), cy = box.center().y();
    QPainterPath arrows;
    arrows.addPolygon(QPolygonF({QPointF(cx, box.top()), QPointF(box.right(), cy - 1), QPointF(box.left(), cy - 1)}));
    arrows.closeSubpath();
    arrows.addPolygon(
        QPolygonF({QPointF(box.left(), cy + 1), QPointF(box.right(), cy + 1), QPointF(cx, box.bottom())}));
    arrows.closeSubpath();
    Canvas.FillPath(arrows, opacity, TBrush(TBrushKind::Solid, 0xFF666666));
}

// ====================================================================== date picker

void TBrimDateTimePicker::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimDateTimePicker::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    // The model's own picture is preferred; a drawn one stands in when the model has none, so
    // DrawCom can use the bitmap without testing it.
    FCalendarBmp = webcoms::ModelAsset(this, 0);
    if (FCalendarBmp.isNull())
        FCalendarBmp = webcoms::DrawnPicture(QStringLiteral("calendar"), QSize(128, 128));
    SetSizeModes(TDirections{SmHori, SmVert});
    SetMinSize(QSizeF(10, 24));
    SetSize(4 * GetDefaultInputHeight(), GetDefaultInputHeight());
}

void TBrimDateTimePicker::InitDefaultText()
{
    FText = QStringLiteral("03 / 10 / 2014");
}

// A square at the right edge, centred in height, with the component's height as its side but at
// most 64. At 120 by 30 it covers 90 to 120 across; at a height of 100 it is 64 high, from 18 to
// 82. In a very narrow component the left edge stops at 0, so the picture is squeezed instead of
// leaving the component.
QRectF TBrimDateTimePicker::IconRect() const
{
    const QRectF local = LocalRect();
    const qreal s = std::min<qreal>(local.height(), 64);
    QRectF icon(QPointF(local.right() - s, (local.bottom() - s) / 2), QPointF(local.right(), (local.bottom() + s) / 2));
    if (icon.left() < 0)
        icon.setLeft(0);
    return icon;
}

void TBrimDateTimePicker::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    const QRectF icon = IconRect();
    // Computed again and not taken from the icon's width, because IconRect may have narrowed the
    // icon while the layout below needs the full side.
    const qreal s = std::min<qreal>(local.height(), 64);
    // A white plate under the picture, 1 smaller on each side, shows through wherever the picture
    // is transparent.
    if (icon.width() > 2 && icon.height() > 2)
        Canvas.FillRect(icon.adjusted(1, 1, -1, -1), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    if (icon.width() > 0 && icon.height() > 0)
        Canvas.DrawBitmap(FCalendarBmp, QRectF(FCalendarBmp.rect()), icon, opacity);
    // The text box ends 2 before the icon. At 120 by 30 it is 88 wide; at the minimum of 10 by 24
    // the width would be -16, so the right edge is pulled back to the left one.
    QRectF box(local.left(), local.top(), local.width() - s - 2, local.height());
    if (box.right() < box.left())
        box.setRight(box.left());
    Canvas.FillRect(box, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    // The outline is inset by half a pixel on each side, which leaves nothing to draw in a box 1
    // wide or less.
    if (box.width() > 1)
        Canvas.DrawRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity,
                        TStrokeBrush(TBrushKind::Solid, BorderColor()));
    // The text margin grows with the height: 7.5 on either side at a height of 30, so the text
    // runs from 7.5 to 82.5 in a component 120 wide.
    const qreal quarter = local.height() / 4;
    const QRectF text(QPointF(local.left() + quarter, local.top()), QPointF(local.right() - s - quarter, local.bottom()));
    ApplyCanvasFontTo(Canvas.Painter());
    DrawItemText(Canvas, text, FText, CanvasFont(), TextColor(), TTextAlign::Leading, TTextAlign::Center, opacity);
}

// ====================================================================== search box

TBrimSearchBox::TBrimSearchBox(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FRadiusObject = std::make_unique<TRadiusObject>(this);
}

TBrimSearchBox::~TBrimSearchBox() = default;

void TBrimSearchBox::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimSearchBox::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    FSearchBmp = webcoms::ModelAsset(this, 0);
    if (FSearchBmp.isNull())
        FSearchBmp = webcoms::DrawnPicture(QStringLiteral("magnifier"), QSize(48, 48));
    SetSizeModes(TDirections{SmHori, SmVert});
    SetMinSize(QSizeF(24, 24));
    // The qualified call goes straight to the base setter and bypasses this class's override,
    // which also drops the tinted icon.
    TBrimTextComponent::SetBorderColor(0xFF666666);
    // Kept as a member because DoBeforeMeasureSize uses it later as the lowest automatic height;
    // it must be set before the size is derived from it.
    FDefaultHeight = GetDefaultInputHeight();
    SetSize(4 * FDefaultHeight, FDefaultHeight);
    SetCanInputTextWhenPreview(true);
    FRadiusObject->InitValue(true, 100);
    FTextDirection = tdRight;
}

void TBrimSearchBox::SetSearchStatus(TBrimComStatus1 AValue)
{
    if (AValue == FStatus)
        return;
    FStatus = AValue;
    // The cached icon has the disabled fade baked in, so a new state has to discard it;
    // DoBeforePaint builds the next one.
    FTintedIcon = QImage();
    Repaint();
}

// The icon is tinted in the border colour, so the cached one is out of date as soon as that colour
// changes.
void TBrimSearchBox::SetBorderColor(TAlphaColor AValue)
{
    TBrimTextComponent::SetBorderColor(AValue);
    FTintedIcon = QImage();
}

void TBrimSearchBox::SetRadius(TRange *AValue)
{
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TBrimSearchBox::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TBrimSearchBox::SetTextDirection(TBrimTextDirection AValue)
{
    if (AValue == FTextDirection)
        return;
    FTextDirection = AValue;
    Repaint();
}

void TBrimSearchBox::DoSetIsAutoSize(bool AValue)
{
    TBrimTextComponent::DoSetIsAutoSize(AValue);
    if (IsAutoSize())
        SetSizeModes(TDirections());
    else if (!SizeLocked())
        SetSizeModes(TDirections{SmHori, SmVert});
}

void TBrimSearchBox::DoBeforeMeasureSize()
{
    TBrimTextComponent::DoBeforeMeasureSize();
    if (!IsAutoSize())
        return;
    // An empty box keeps its starting width of four input heights instead of shrinking to the
    // icon. Otherwise 30 is added to the padded text, so a text of 80 gives 110.
    const float w = FText.isEmpty() ? 4 * GetDefaultInputHeight()
                                    : static_cast<float>(TextWidthPadded(CanvasFont(), FText)) + 30;
    const float h = std::max(static_cast<float>(std::ceil(MeasureText(FText.isEmpty() ? QStringLiteral(" ") : FText)
                                                              .height())),
                             FDefaultHeight);
    SetSize(w, h);
}

void TBrimSearchBox::Resize()
{
    TBrimTextComponent::Resize();
    // Only a radius given as an absolute length is checked again after a change of size; a
    // percentage is left as it stands.
    if (FRadiusObject && !FRadiusObject->IsPercent())
        FRadiusObject->VerifyRadius();
}

// Builds the tinted icon once and keeps it across paints. SetSearchStatus and SetBorderColor empty
// the cache, and an empty image is the sign to build it anew, so any further property that affects
// the icon must empty it too.
void TBrimSearchBox::DoBeforePaint(TCanvas &Canvas)
{
    TBrimTextComponent::DoBeforePaint(Canvas);
    if (!FTintedIcon.isNull())
        return;
    // The tint keeps each pixel's own alpha, so a disabled icon's fade is
    // applied on top of it, as the faded border and text are.
    FTintedIcon = TintBitmap(FSearchBmp, BorderColor() | 0xFF000000);
    if (FStatus == CsDisabled && !FTintedIcon.isNull()) {
        // A new QImage has undefined pixels, so it is cleared before the tinted icon is painted on
        // it.
        QImage faded(FTintedIcon.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        // The fade is the alpha that MakeDisabledColor gives to opaque black, taken as a share of
        // 255, so an alpha of 128 would draw the icon at about half strength.
        painter.setOpacity(qAlpha(MakeDisabledColor(0xFF000000)) / 255.0);
        painter.drawImage(0, 0, FTintedIcon);
        // Painting has to end before the image is assigned to the cache.
        painter.end();
        FTintedIcon = faded;
    }
}

void TBrimSearchBox::DrawBackground(TCanvas &Canvas, float AOpacity)
{
    // The fill and the outline take the same radius, so their corners match.
    const float r = FRadiusObject->UsedRadiusValue();
    const QRectF local = LocalRect();
    Canvas.FillRect(local, r, r, AllCorners, AOpacity, TBrush(TBrushKind::Solid, GetColor()));
    if (BorderVisible())
        Canvas.DrawRect(local.adjusted(0.5, 0.5, -0.5, -0.5), r, r, AllCorners, AOpacity,
                        TStrokeBrush(TBrushKind::Solid,
                                     FStatus == CsDisabled ? MakeDisabledColor(BorderColor()) : BorderColor()));
}

void TBrimSearchBox::DrawIcon(TCanvas &Canvas, float AOpacity)
{
    if (FTintedIcon.isNull())
        return;
    // Text that runs to the right has the icon in front of it at 8 to 24; in the other direction
    // the icon takes the same strip at the right edge. DrawText reserves 24 on that side, so the
    // two numbers belong together.
    const qreal x = FTextDirection == tdRight ? 8 : Width() - 24;
    Canvas.DrawBitmap(FTintedIcon, QRectF(FTintedIcon.rect()), QRectF(x, (Height() - 16) / 2, 16, 16), AOpacity);
}

void TBrimSearchBox::DrawText(TCanvas &Canvas, float AOpacity)
{
    ApplyCanvasFontTo(Canvas.Painter());
    const TAlphaColor colour = FStatus == CsDisabled ? MakeDisabledColor(TextColor()) : TextColor();
    const QRectF local = LocalRect();
    const QRectF text = FTextDirection == tdRight ? QRectF(QPointF(24, local.top()), QPointF(local.right() - 8, local.bottom()))
                                                  : QRectF(QPointF(8, local.top()), QPointF(local.right() - 24, local.bottom()));
    // The input field is twice the text size high but stays 2 below the component's height. With
    // text size 12 in a box of 120 by 30 it is 24 high and starts at 3; with the icon on the left
    // it begins at 25 and is 86 wide.
    const qreal inputH = std::min<qreal>(2.0 * TextSize(), Height() - 2);
    FInputRect = QRectF(text.left() + 1, std::trunc((Height() - inputH) / 2), text.width() - 2, inputH);
    // While the user types in the preview the stored text is not painted. The return stands after
    // FInputRect is set, so the field's rectangle stays current during typing too.
    if (IsPreview() && IsInputingWhenPreview())
        return;
    const qreal inset = std::trunc(TextSize() / 3.0);
    DrawItemText(Canvas, text.adjusted(inset, 0, -inset, 0), FText, CanvasFont(), colour, TTextAlign::Leading,
                 TTextAlign::Center, AOpacity);
}

// The background goes first, since it fills the whole box and would hide the icon and text.
void TBrimSearchBox::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    DrawBackground(Canvas, opacity);
    DrawIcon(Canvas, opacity);
    DrawText(Canvas, opacity);
}

void TBrimSearchBox::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("state"), TEnumHelper<TBrimComStatus1>::EnumToStr(FStatus));
    WritePropBool(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    WritePropFloat(QStringLiteral("radius"), FRadiusObject->RadiusValue());
    WritePropString(QStringLiteral("textDirection"), TEnumHelper<TBrimTextDirection>::EnumToStr(FTextDirection));
}

void TBrimSearchBox::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetSearchStatus(TEnumHelper<TBrimComStatus1>::StrToEnum(ReadPropString(QStringLiteral("state"))));
    // The radius goes in together with its unit, so the number is not taken under the previous
    // unit. A negative or non-finite number from the file becomes 0.
    FRadiusObject->InitValue(ReadPropBool(QStringLiteral("radiusIsPercent")),
                             InputsNonNegative(ReadPropFloat(QStringLiteral("radius"))));
    SetTextDirection(TEnumHelper<TBrimTextDirection>::StrToEnum(ReadPropString(QStringLiteral("textDirection"))));
    // The setters return early when a value is unchanged and InitValue stands outside them, so the
    // repaint is asked for here.
    Repaint();
}

// ====================================================================== circular progress

TBrimCircleProgresser::TBrimCircleProgresser(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                             IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimTextComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FProgress(std::make_unique<TRange>(70, 0, 100, 10)), FThickness(std::make_unique<TRange>(5, 1, 16, 1))
{
}

TBrimCircleProgresser::~TBrimCircleProgresser() = default;

void TBrimCircleProgresser::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetIsProportionAlways(true);
}

// Takes over the value by copying, so the caller keeps its own range and may pass a local, as
// XMLToProperty does. Null leaves the progress unchanged.
void TBrimCircleProgresser::SetProgress(TRange *AValue)
{
    if (!AValue)
        return;
    FProgress->CopyFrom(AValue);
    Repaint();
}

void TBrimCircleProgresser::SetThickness(TRange *AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TBrimCircleProgresser::SetIndicatorColor(TAlphaColor AValue)
{
    if (AValue == FIndicatorColor)
        return;
    FIndicatorColor = AValue;
    Repaint();
}

void TBrimCircleProgresser::SetTrackColor(TAlphaColor AValue)
{
    if (AValue == FTrackColor)
        return;
    FTrackColor = AValue;
    Repaint();
}

void TBrimCircleProgresser::DoSetPropInitiaToInspector()
{
    TBrimTextComponent::DoSetPropInitiaToInspector();
    // The label is made from the progress in LabelText and FText is not painted, so the Text
    // property is switched off in the inspector.
    DisplayPropInInspector(QStringLiteral("Text"), false, true);
}

void TBrimCircleProgresser::InitInteractiveCmdsSupported()
{
    // The component's own list without the text command.
    TBrimComponent::InitInteractiveCmdsSupported();
    InteractiveCmdsSupported().InitSetTextColorCmd(static_cast<quint32>(TextColor()));
}

float TBrimCircleProgresser::PaintThickness() const
{
    return InputsNonNegative(FThickness->Value());
}

// Fractions are cut, not rounded, so 69.9 shows as "69%" and a full hundred does not appear early.
QString TBrimCircleProgresser::LabelText() const
{
    return QString::number(static_cast<int>(std::trunc(ProgressForDrawing(FProgress->Value())))) + QLatin1Char('%');
}

// Builds the coloured part of the ring as a closed outline: clockwise along the outer circle from
// the top, inwards to the inner circle, then back along that to the top. The ring lies in the
// largest centred square; with a side of 100 and a thickness of 5 the radii are 50 and 45.
QPainterPath TBrimCircleProgresser::BuildIndicatorPath() const
{
    const float progress = ProgressForDrawing(FProgress->Value());
    const QRectF local = LocalRect();
    const qreal side = std::min(local.width(), local.height());
    const QRectF square = RoundRectF(QRectF(local.center().x() - side / 2, local.center().y() - side / 2, side, side));
    const QRectF inner = square.adjusted(PaintThickness(), PaintThickness(), -PaintThickness(), -PaintThickness());
    const qreal R = std::trunc(square.width() / 2);
    // A thickness above half the side would make the inner radius negative; at 0 the ring becomes
    // a full pie.
    const qreal r = std::max<qreal>(0, std::trunc(inner.width() / 2));
    const QPointF c = inner.center();
    const QRectF outerBox(c.x() - R, c.y() - R, 2 * R, 2 * R);
    const QRectF innerBox(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // A complete ring has no ends to join, so it is made of two circles, and the odd-even rule
    // leaves the inner one open.
    if (progress >= 100) {
        path.addEllipse(outerBox);
        path.addEllipse(innerBox);
        return path;
    }
    if (progress <= 0)
        return path;
    // Screen angles grow clockwise from three o'clock; the painter's grow
    // the other way.
    const qreal sweep = progress * 3.6;
    path.moveTo(c.x(), square.top());
    // 90 is the top in the painter's angles and the negative sweep runs clockwise. At 25 percent
    // the sweep is 90, which ends at three o'clock.
    path.arcTo(outerBox, 90, -sweep);
    // Turns the end of the sweep into a screen angle for the point on the inner circle. At 25
    // percent it is 0, so the line goes to the centre plus r to the right, and the inner arc then
    // runs 90 back up to the top.
    const qreal a = (sweep - 90) * M_PI / 180;
    path.lineTo(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r);
    path.arcTo(innerBox, -(sweep - 90), sweep);
    path.closeSubpath();
    return path;
}

void TBrimCircleProgresser::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    // Both radii come from the width alone, so the track fits only a square component;
    // SetIsProportionAlways in InitializeCom goes with this.
    const QRectF inner = local.adjusted(PaintThickness(), PaintThickness(), -PaintThickness(), -PaintThickness());
    const qreal outerR = std::trunc(local.width() / 2);
    const qreal innerR = std::max<qreal>(0, std::trunc(inner.width() / 2));
    const QPointF c = local.center();
    QPainterPath track;
    track.setFillRule(Qt::OddEvenFill);
    track.addEllipse(c, outerR, outerR);
    track.addEllipse(c, innerR, innerR);
    Canvas.FillPath(track, opacity, TBrush(TBrushKind::Solid, FTrackColor));
    // The indicator is painted over the full track, so the track colour shows only on the part not
    // yet reached.
    Canvas.FillPath(BuildIndicatorPath(), opacity, TBrush(TBrushKind::Solid, FIndicatorColor));
    ApplyCanvasFontTo(Canvas.Painter());
    const qreal W = Width();
    // The label box is three quarters of the width in both directions with an eighth left around
    // it: at a width of 100 it runs from 12.5 to 87.5.
    DrawItemText(Canvas, QRectF(W * 0.25 / 2, W * 0.25 / 2, W * 0.75, W * 0.75), LabelText(), CanvasFont(),
                 TextColor(), TTextAlign::Center, TTextAlign::Center, opacity);
}

void TBrimCircleProgresser::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("value"), FProgress->Value());
    WritePropFloat(QStringLiteral("thickness"), FThickness->Value());
    WritePropInt(QStringLiteral("indicatorColor"), static_cast<quint32>(FIndicatorColor));
    WritePropInt(QStringLiteral("trackColor"), static_cast<quint32>(FTrackColor));
}

void TBrimCircleProgresser::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Starting from a copy of the current range means the file replaces the value alone, before
    // SetProgress copies the range back.
    TRange progress;
    progress.CopyFrom(FProgress.get());
    progress.SetValue(ReadPropFloat(QStringLiteral("value")));
    SetProgress(&progress);
    TRange thickness;
    thickness.CopyFrom(FThickness.get());
    thickness.SetValue(ReadPropFloat(QStringLiteral("thickness")));
    SetThickness(&thickness);
    SetIndicatorColor(ColorOfInt(ReadPropInt(QStringLiteral("indicatorColor"))));
    SetTrackColor(ColorOfInt(ReadPropInt(QStringLiteral("trackColor"))));
}

// ====================================================================== progress bar

TBrimProgressBar::TBrimProgressBar(IBrimComGroup *AParentGroup, const QString &AComTypeID,
                                   IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FProgress(std::make_unique<TRange>(30, 0, 100, 10))
{
}

TBrimProgressBar::~TBrimProgressBar() = default;

void TBrimProgressBar::InitializeCom()
{
    TBrimComponent::InitializeCom();
    FStripeBmp = webcoms::ModelAsset(this, 0);
    if (FStripeBmp.isNull())
        FStripeBmp = webcoms::DrawnPicture(QStringLiteral("stripe"), QSize(25, 11));
    SetSize(100, 20);
}

void TBrimProgressBar::SetProgress(TRange *AValue)
{
    if (!AValue)
        return;
    FProgress->CopyFrom(AValue);
    Repaint();
}

void TBrimProgressBar::SetBarStyle(TBrimProgressStyle AValue)
{
    if (AValue == FBarStyle)
        return;
    FBarStyle = AValue;
    // Which properties the inspector offers depends on the style, so it has to be refreshed after
    // FBarStyle has changed.
    DoSetPropInitiaToInspector();
    Repaint();
}

void TBrimProgressBar::SetIndicatorColor(TAlphaColor AValue)
{
    if (AValue == FIndicatorColor)
        return;
    FIndicatorColor = AValue;
    Repaint();
}

void TBrimProgressBar::SetTrackColor(TAlphaColor AValue)
{
    if (AValue == FTrackColor)
        return;
    FTrackColor = AValue;
    Repaint();
}

void TBrimProgressBar::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    // The striped style paints neither the progress nor the indicator colour, so both are offered
    // for the bar style only.
    const bool bar = FBarStyle == MfBar;
    DisplayPropInInspector(QStringLiteral("Progress"), bar, false);
    DisplayPropInInspector(QStringLiteral("IndicatorColor"), bar, true);
}

// The area inside the border, one unit in on each side when the border is visible. The bar, the
// stripes and the stripe count all use it, so the contents do not paint over the border.
QRectF TBrimProgressBar::InnerRect() const
{
    return BorderVisible() ? LocalRect().adjusted(1, 1, -1, -1) : LocalRect();
}

// How many stripe pictures fit across, to the nearest whole number: 98 / 25 = 3.92 gives 4, and an
// exact half goes to the even number. A picture without width gives 0 and avoids the division by
// zero.
int TBrimProgressBar::StripeCount() const
{
    if (FStripeBmp.width() <= 0)
        return 0;
    const qreal w = InnerRect().width();
    return w > 0 ? static_cast<int>(RoundHalfEven(w / FStripeBmp.width())) : 0;
}

void TBrimProgressBar::DrawBar(TCanvas &Canvas, float AOpacity)
{
    const float progress = ProgressForDrawing(FProgress->Value());
    if (progress <= 0)
        return;
    const QRectF inner = InnerRect();
    // The right edge is a share of the inner right edge, counted from 0. With an inner area from 1
    // to 99, 30 percent ends at 29.7 and 100 percent at 99. At 1 percent it would end at 0.99,
    // left of the start, and the test below then draws nothing.
    const QRectF bar(QPointF(inner.left(), inner.top()), QPointF(progress / 100 * inner.right(), inner.bottom()));
    if (bar.width() > 0 && bar.height() > 0)
        Canvas.FillRect(bar, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, FIndicatorColor));
}

void TBrimProgressBar::DrawStripes(TCanvas &Canvas, float AOpacity)
{
    const QRectF inner = InnerRect();
    if (inner.width() <= 0 || inner.height() <= 0 || FStripeBmp.isNull())
        return;
    // With room for one picture at most, it is stretched over the area instead of being repeated.
    if (StripeCount() <= 1) {
        Canvas.DrawBitmap(FStripeBmp, QRectF(FStripeBmp.rect()), inner, AOpacity);
        return;
    }
    // The tile is as high as the component, rounded, and held between 1 and 100000 so the image
    // can neither be empty nor grow without limit.
    const int tileH = std::max<int>(1, static_cast<int>(std::min<qint64>(RoundHalfEven(Height()), 100000)));
    // The scaled tile is kept between paints and made again only when the height changes. Its
    // width stays that of the picture, so a wider bar shows more stripes, not broader ones.
    if (FStripeTile.isNull() || FStripeTile.height() != tileH) {
        FStripeTile = QImage(FStripeBmp.width(), tileH, QImage::Format_ARGB32_Premultiplied);
        FStripeTile.fill(Qt::transparent);
        QPainter p(&FStripeTile);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(FStripeTile.rect()), FStripeBmp);
    }
    QPainter *painter = Canvas.Painter();
    painter->save();
    // Multiplies the opacity already set on the painter instead of replacing it; the restore below
    // brings the old one back.
    painter->setOpacity(painter->opacity() * AOpacity);
    QBrush brush(FStripeTile);
    // A textured brush starts its pattern at the painter's origin, so it is moved to begin at the
    // inner corner.
    brush.setTransform(QTransform::fromTranslate(inner.left(), inner.top()));
    painter->fillRect(inner, brush);
    painter->restore();
}

void TBrimProgressBar::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    FillRoundRect(Canvas.Painter(), LocalRect(), 0, FTrackColor, opacity, BorderVisible(), BorderColor());
    if (FBarStyle == MfBar)
        DrawBar(Canvas, opacity);
    else
        DrawStripes(Canvas, opacity);
}

void TBrimProgressBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("progress"), FProgress->Value());
    WritePropString(QStringLiteral("barStyle"), TEnumHelper<TBrimProgressStyle>::EnumToStr(FBarStyle));
    WritePropInt(QStringLiteral("trackColor"), static_cast<quint32>(FTrackColor));
    WritePropInt(QStringLiteral("indicatorColor"), static_cast<quint32>(FIndicatorColor));
}

void TBrimProgressBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The values go straight into the members, past the setters, so one repaint at the end covers
    // them all. Unlike SetBarStyle, this does not refresh the inspector.
    FProgress->SetValue(ReadPropFloat(QStringLiteral("progress")));
    FBarStyle = TEnumHelper<TBrimProgressStyle>::StrToEnum(ReadPropString(QStringLiteral("barStyle")));
    FTrackColor = ColorOfInt(ReadPropInt(QStringLiteral("trackColor")));
    FIndicatorColor = ColorOfInt(ReadPropInt(QStringLiteral("indicatorColor")));
    Repaint();
}
