// The mobile widgets: switches, status and navigation bars, the slider, the
// text field, the spinner and the letter index.
#include "components/web/UBrimComExtsMobile.h"

#include "components/basic/UBrimComExts.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/URootUI.h"
#include "pcommon/language/UBrimStrArrays.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikSystemUtils.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// These two names are both registered in DoInitEventsSupported and fired in DoPreviewClickSwitch,
// so the two places must keep to the same constants.
const QString MobileSwitchOnEvent = QStringLiteral("atSwitchOn");
const QString MobileSwitchOffEvent = QStringLiteral("atSwitchOff");

// The page width on mobile and pad pages, else AOther.
float MobilePageWidth(TBrimComponent *ACom, float AOther)
{
    if (ACom->IsMobilePlatform() && ACom->PageLayer())
        if (TBrimGroup *root = ACom->PageLayer()->GetRootGroup())
            return root->Width();
    return AOther;
}

// Null when the component has no page layer, and null again if the layer has no root group, so
// callers must test the result.
TBrimGroup *MobileRootGroup(TBrimComponent *ACom)
{
    return ACom->PageLayer() ? ACom->PageLayer()->GetRootGroup() : nullptr;
}

// A bar picture drawn by code where the catalogue has none: white glyph
// groups on a transparent strip, laid out so the slicing keeps them whole.
QImage MobileDrawnBar(const QString &AName, const QSize &ASize)
{
    QImage img(ASize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels, so it must be cleared before anything is
    // painted on it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal h = ASize.height();
    if (AName == QLatin1String("navigation")) {
        // back triangle, home circle, recent square
        p.drawPolygon(QPolygonF({QPointF(95, h * 0.3), QPointF(95, h * 0.7), QPointF(63, h * 0.5)}));
        // The circle and the square are outlines, so the fill goes off and a 3 pixel pen comes on.
        // The triangle above needed the opposite, which is why it is drawn first.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(QRectF(164, h * 0.5 - 15, 31, 30));
        p.drawRect(QRectF(266, h * 0.5 - 14, 29, 28));
    } else {
        // signal bars, then battery and time on the right
        const int left = AName == QLatin1String("android") ? 236 : 6;
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QRectF(left + i * 8, h / 2 - 3, 6, 6));
        if (AName == QLatin1String("android")) {
            p.drawRect(QRectF(290, 5, 18, 10));
            p.drawRect(QRectF(312, 6, 21, 8));
        } else {
            p.drawRect(QRectF(254, 6, 40, 8));
            p.drawRect(QRectF(306, 5, 24, 10));
            p.drawRect(QRectF(330, 8, 3, 4));
        }
    }
    return img;
}

} // namespace

// ====================================================================== switches

void TBrimAbstractSwitch::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmHori, SmVert});
    FOn = true;
}

void TBrimAbstractSwitch::SetIsOpen(bool AValue)
{
    if (AValue == FOn)
        return;
    FOn = AValue;
    Repaint();
}

void TBrimAbstractSwitch::SetOnColor(TAlphaColor AValue)
{
    if (AValue == FOnColor)
        return;
    FOnColor = AValue;
    Repaint();
}

void TBrimAbstractSwitch::SetOffColor(TAlphaColor AValue)
{
    if (AValue == FOffColor)
        return;
    FOffColor = AValue;
    Repaint();
}

// The state flips before the event is chosen, so the event names the new state: a click on a
// switch that is on turns it off and sends atSwitchOff.
void TBrimAbstractSwitch::DoPreviewClickSwitch()
{
    SetIsOpen(!FOn);
    TriggerInteraction(FOn ? MobileSwitchOnEvent : MobileSwitchOffEvent, InputState().CurHoverTrigger);
}

void TBrimAbstractSwitch::DoInitEventsSupported(TEventRecoList &AList)
{
    // A switch speaks only of its state: no click events of its own.
    AddSupportedEvent(AList, MobileSwitchOnEvent, {MessageStrs[msgEventSwitchOn], ecExtand, true});
    AddSupportedEvent(AList, MobileSwitchOffEvent, {MessageStrs[msgEventSwitchOff], ecExtand, true});
    AddSupportedEvent(AList, ComEventTypes::Load, {MessageStrs[msgEventLoad], ecBasic, false});
}

void TBrimAbstractSwitch::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("isOpen"), FOn);
    WritePropInt(QStringLiteral("onColor"), FOnColor);
    WritePropInt(QStringLiteral("offColor"), FOffColor);
}

void TBrimAbstractSwitch::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    // The reader is pointed at this component's node again after the base load, so that the reads
    // below are taken from AComNode.
    XmlReader()->SetComXmlNode(AComNode);
    SetIsOpen(ReadPropBool(QStringLiteral("isOpen")));
    // Colours are stored through the integer property calls and cast back to TAlphaColor here.
    SetOnColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("onColor"))));
    SetOffColor(static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("offColor"))));
}

void TBrimAndroidSwitch::InitializeCom()
{
    TBrimAbstractSwitch::InitializeCom();
    SetColor(0xFFDDDDDD);
    FOnColor = 0xFF41C7DB;
    FOffColor = 0xFFC0C0C0;
    SetSize(78, 24);
}

// Gives the half that carries the label: the right one when on, the left one when off. At 78 by 24
// with a border, the inside is 76 wide, so each half is 38: off covers x 1 to 39, on covers 39 to
// 77. Without a border the halves are 39 wide.
QRectF TBrimAndroidSwitch::StateRect() const
{
    QRectF r = LocalRect();
    if (BorderVisible())
        r.adjust(1, 1, -1, -1);
    r.setWidth(r.width() / 2);
    if (FOn)
        r.translate(r.width(), 0);
    return r;
}

void TBrimAndroidSwitch::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    FillRoundRect(Canvas.Painter(), LocalRect(), 0, GetColor(), opacity, BorderVisible(), BorderColor());
    const QRectF half = StateRect();
    // A switch squeezed to nothing, or to no more than its border, has no half left to fill or
    // label.
    if (half.width() <= 0 || half.height() <= 0)
        return;
    Canvas.FillRect(half, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, FOn ? FOnColor : FOffColor));
    QFont font(GetDefaultFontFamily());
    font.setPixelSize(14);
    DrawItemText(Canvas, half, FOn ? QStringLiteral("ON") : QStringLiteral("OFF"), font, 0xFFFFFFFF,
                 TTextAlign::Center, TTextAlign::Center, opacity);
}

void TBrimIosSwitch::InitializeCom()
{
    TBrimAbstractSwitch::InitializeCom();
    SetBorderVisible(false);
    SetBorderColor(0xFF666666);
    FOffColor = 0xFFDDDDDD;
    FOnColor = 0xFF4AD662;
    SetIsAutoDrawSkin(false);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetSize(48, 30);
}

// The knob is a square as high as the switch less 1.5 pixels above and below. At 48 by 30 its side
// is 27; it sits at x 1.5 when off and at 48 - 27 - 2 + 0.5 = 19.5 when on, so it ends at 46.5 and
// leaves the same 1.5 gap on either side.
QRectF TBrimIosSwitch::KnobRect() const
{
    const QRectF r = LocalRect().adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal side = r.height();
    const qreal x = FOn ? LocalRect().right() - side - 2 + 0.5 : 1.5;
    return QRectF(x, r.top(), side, side);
}

void TBrimIosSwitch::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const QRectF local = LocalRect();
    // A corner radius of half the height turns the ends into half circles.
    const float r = static_cast<float>(local.height() / 2);
    Canvas.FillRect(local, r, r, AllCorners, opacity, TBrush(TBrushKind::Solid, FOn ? FOnColor : FOffColor));
    // The inset of half a pixel keeps a one pixel outline inside the bounds instead of straddling
    // the edge.
    const QRectF stroke = local.adjusted(0.5, 0.5, -0.5, -0.5);
    if (BorderVisible() && stroke.height() > 0) {
        const float sr = static_cast<float>(stroke.height() / 2);
        Canvas.DrawRect(stroke, sr, sr, AllCorners, opacity, TStrokeBrush(TBrushKind::Solid, BorderColor()));
    }
    const QRectF knob = KnobRect();
    if (knob.width() > 0)
        Canvas.FillEllipse(knob, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
}

// ====================================================================== bars

void TBrimMobileImageBar::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSizeModes(TDirections{SmHori, SmVert});
    TBrimComponent::SetColor(0xFF000000);
    FForegColor = 0xFFFFFFFF;
    FAutoForegColor = true;
    // LoadSource is the derived bar's own. FBgBmp then stays untouched as the source, and each
    // tint is made afresh from it into FDrawingBmp.
    FBgBmp = LoadSource();
}

void TBrimMobileImageBar::PlaceOnPage(float AHeight)
{
    SetSize(MobilePageWidth(this, 340), AHeight);
}

void TBrimMobileImageBar::SetForegroundColor(TAlphaColor AValue)
{
    if (AValue == FForegColor)
        return;
    FForegColor = AValue;
    // An empty FDrawingBmp marks the tint as stale; DoBeforePaint makes a new one before the next
    // drawing.
    FDrawingBmp = QImage();
    Repaint();
}

void TBrimMobileImageBar::SetIsAutoTextColor(bool AValue)
{
    if (AValue == FAutoForegColor)
        return;
    FAutoForegColor = AValue;
    // The inspector must hear of the change, since ForegroundColor can be edited only while the
    // automatic colour is off.
    DoSetPropInitiaToInspector();
    FDrawingBmp = QImage();
    Repaint();
}

// The background colour decides the automatic tint of the picture, so the tinted copy has to go
// whenever it changes.
void TBrimMobileImageBar::SetColor(TAlphaColor AValue)
{
    TBrimComponent::SetColor(AValue);
    FDrawingBmp = QImage();
}

// Colour for text drawn beside the picture, such as the clock: the chosen colour, or, when
// automatic, black on a light background and white on a dark one. The picture itself is coloured
// in DoBeforePaint.
TAlphaColor TBrimMobileImageBar::GlyphColor() const
{
    if (!FAutoForegColor)
        return FForegColor;
    return IsLightColor(GetColor()) ? 0xFF000000 : 0xFFFFFFFF;
}

// Centres the picture vertically at its own height, or at the bar's height if that is smaller; the
// width is the bar's. A picture 20 high in a bar of 25 starts at 2.5, or at 2 for a bar that
// truncates the top.
QRectF TBrimMobileImageBar::ImageRect() const
{
    const qreal h = std::min<qreal>(FBgBmp.height(), Height());
    qreal top = (Height() - h) / 2;
    if (TruncatesImageTop())
        top = std::trunc(top);
    return QRectF(0, top, Width(), h);
}

// Makes the tinted copy on demand and keeps it until a setter or a load empties it, so an ordinary
// repaint does not tint again. Without a source picture FDrawingBmp stays empty, and the drawing
// code has to cope with that.
void TBrimMobileImageBar::DoBeforePaint(TCanvas &Canvas)
{
    TBrimComponent::DoBeforePaint(Canvas);
    if (!FDrawingBmp.isNull() || FBgBmp.isNull())
        return;
    FDrawingBmp = FAutoForegColor ? ContrastTintBitmap(FBgBmp, GetColor()) : TintBitmap(FBgBmp, FForegColor);
}

void TBrimMobileImageBar::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    EnablePropInInspector(QStringLiteral("ForegroundColor"), !FAutoForegColor);
}

void TBrimMobileImageBar::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropInt(QStringLiteral("ForegroundColor"), FForegColor);
    WritePropBool(QStringLiteral("IsAutoTextColor"), FAutoForegColor);
}

void TBrimMobileImageBar::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    FForegColor = static_cast<TAlphaColor>(ReadPropInt(QStringLiteral("ForegroundColor")));
    FAutoForegColor = ReadPropBool(QStringLiteral("IsAutoTextColor"));
    // The fields above are set directly, past their setters, so the stale tint must be dropped by
    // hand.
    FDrawingBmp = QImage();
}

namespace {

// Three slices: the ends at their own width, the middle stretched, each
// stretched piece overlapping its neighbours by a pixel.
void MobileDrawSlicedBar(TCanvas &ACanvas, const QImage &AImage, const QRectF &ADest, int ALeft, int ARight,
                         float AOpacity)
{
    const qreal iw = AImage.width(), ih = AImage.height();
    // An empty picture ends here, so the status bars can pass FDrawingBmp without testing it.
    if (iw <= 0 || ih <= 0 || ADest.width() <= 0 || ADest.height() <= 0)
        return;
    // The cuts are held inside the picture and in order, so one narrower than the cuts still gives
    // valid slices. The right cut is clamped from l upwards and depends on l being settled first.
    const qreal l = std::clamp<qreal>(ALeft, 0, iw), r = std::clamp<qreal>(ARight, l, iw);
    const qreal rightW = iw - r;
    ACanvas.DrawBitmap(AImage, QRectF(0, 0, l, ih), QRectF(ADest.left(), ADest.top(), l, ADest.height()), AOpacity);
    ACanvas.DrawBitmap(AImage, QRectF(r, 0, rightW, ih),
                       QRectF(ADest.right() - rightW, ADest.top(), rightW, ADest.height()), AOpacity);
    const qreal midW = ADest.width() - l - rightW;
    // When the target is no wider than the two ends together, or the cuts coincide, there is no
    // middle to draw.
    if (midW > 0 && r > l)
        ACanvas.DrawBitmap(AImage, QRectF(l, 0, r - l, ih),
                           QRectF(ADest.left() + l - 1, ADest.top(), midW + 2, ADest.height()), AOpacity);
}

} // namespace

void TBrimIosStatusBar::InitializeCom()
{
    TBrimMobileImageBar::InitializeCom();
    SetMinSize(QSizeF(260, 16));
    // The size comes after the minimum size, and the 20 matches the height of the drawn picture,
    // which then fills the bar unscaled in height.
    PlaceOnPage(20);
}

QImage TBrimIosStatusBar::LoadSource()
{
    QImage img = webcoms::ModelAsset(this, 0);
    return img.isNull() ? MobileDrawnBar(QStringLiteral("ios"), QSize(340, 20)) : img;
}

// Six tenths of the bar's height, at most 12: a bar of 20 gives 12, one of 16 gives 9.6, which
// DrawCom rounds to 10.
float TBrimIosStatusBar::ClockTextSize() const
{
    return std::min<float>(0.6f * Height(), 12);
}

// The leftmost 80 pixels, or the whole bar if it is narrower.
void TBrimIosStatusBar::GetKeyAreaRect(QRectF &ARect) const
{
    ARect = LocalRect();
    ARect.setWidth(std::min<qreal>(ARect.width(), 80));
}

void TBrimIosStatusBar::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    MobileDrawSlicedBar(Canvas, FDrawingBmp, ImageRect(), 105, 250, opacity);
    if (ClockTextSize() <= 0)
        return;
    QFont font(ComModelManager().FontFamily());
    // QFont accepts only pixel sizes above zero, and a very low bar could round down to 0, hence
    // the floor of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::round(ClockTextSize()))));
    DrawItemText(Canvas, LocalRect(), QStringLiteral("4:20 PM"), font, GlyphColor(), TTextAlign::Center,
                 TTextAlign::Center, opacity);
}

void TBrimAndroidStatusBar::InitializeCom()
{
    TBrimMobileImageBar::InitializeCom();
    SetMinSize(QSizeF(260, 16));
    PlaceOnPage(20);
}

QImage TBrimAndroidStatusBar::LoadSource()
{
    QImage img = webcoms::ModelAsset(this, 0);
    return img.isNull() ? MobileDrawnBar(QStringLiteral("android"), QSize(340, 20)) : img;
}

// The rightmost 80 pixels: a bar of 340 gives 260 to 340. A bar of 80 or less is taken whole,
// since moving the left edge would push it below zero.
void TBrimAndroidStatusBar::GetKeyAreaRect(QRectF &ARect) const
{
    ARect = LocalRect();
    if (ARect.width() > 80)
        ARect.setLeft(ARect.width() - 80);
}

void TBrimAndroidStatusBar::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    // Cuts at 1 and 222 leave a left end of one pixel and stretch nearly all of the empty left
    // part, while the glyph groups on the right keep their width.
    MobileDrawSlicedBar(Canvas, FDrawingBmp, ImageRect(), 1, 222, opacity);
}

void TBrimNavigationBar::InitializeCom()
{
    TBrimMobileImageBar::InitializeCom();
    SetMinSize(QSizeF(260, 48));
    // Relies on the base InitializeCom having loaded FBgBmp already.
    PlaceOnPage(static_cast<float>(FBgBmp.height()));
}

QImage TBrimNavigationBar::LoadSource()
{
    QImage img = webcoms::ModelSkin(this);
    if (img.isNull()) {
        // The missing picture is logged and the drawn bar takes its place, so callers do not get
        // an empty image.
        webcoms::LogPictureMissingOnce(TypeID(), QStringLiteral("navigationbar.png"));
        img = MobileDrawnBar(QStringLiteral("navigation"), QSize(360, 48));
    }
    return img;
}

// Height that keeps the picture's proportions at the given width, rounded to a whole pixel. For
// the drawn 360 by 48 bar a width of 400 gives 48 * 400 / 360 = 53.3, so 53.
float TBrimNavigationBar::CalRatioHeightBySpecifiedWidth(float AWidth) const
{
    // The source is never empty (a drawn one stands in), so no division by 0.
    const int w = std::max(1, FBgBmp.width());
    return static_cast<float>(std::nearbyint(static_cast<double>(FBgBmp.height()) * AWidth / w));
}

void TBrimNavigationBar::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, GetColor()));
    if (!FDrawingBmp.isNull())
        Canvas.DrawBitmap(FDrawingBmp, QRectF(FDrawingBmp.rect()), ImageRect(), opacity);
}

// ====================================================================== slider

TBrimSlider::TBrimSlider(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                         int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder),
      FProgress(std::make_unique<TRange>(30, 0, 100, 10))
{
}

// The form manager holds callbacks bound to this object, so they must be taken back before it goes
// away.
TBrimSlider::~TBrimSlider()
{
    UnhookForm();
}

void TBrimSlider::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(240, 26);
    SetMinSize(QSizeF(29, 26));
    SetSizeModes(TDirections{SmHori});
    SetColor(0xFF41C7DB);
}

// Copies the values and leaves ownership with the caller, which is why the methods below can pass
// the address of a local range. Null is ignored.
void TBrimSlider::SetProgress(TRange *AValue)
{
    if (!AValue)
        return;
    FProgress->CopyFrom(AValue);
    Repaint();
}

void TBrimSlider::SetProgressValue(float AValue)
{
    // Limits are set to 0 and 100 again, while the frequency is carried over from the present
    // range.
    TRange r(AValue, 0, 100, FProgress->Frequency());
    SetProgress(&r);
}

// The stored value may lie outside the range, so what is drawn goes through here: 150 draws as
// 100. The finite test is needed because clamping passes NaN through; infinity also becomes 0, not
// 100.
float TBrimSlider::DrawnProgress() const
{
    const float p = FProgress->Value();
    return std::isfinite(p) ? std::clamp(p, 0.f, 100.f) : 0.f;
}

// The knob is as wide as the slider is high, so its centre travels over the width less the height.
// At 240 by 26 and a progress of 30, 214 * 0.3 = 64.2 rounds to 64, plus 13 gives 77. A slider
// narrower than its height keeps the centre at half the height.
float TBrimSlider::KnobCentre() const
{
    const float h = Height();
    const float track = std::max(0.f, Width() - h);
    return static_cast<float>(std::nearbyint(track * DrawnProgress() / 100)) + h / 2;
}

void TBrimSlider::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const float w = Width(), h = Height();
    const float p = DrawnProgress();
    const float cx = KnobCentre();
    TStrokeBrush line(TBrushKind::Solid, GetColor());
    line.Thickness = 2;
    // The coloured line ends and the grey one begins at the knob's centre. At 0 or 100 the line
    // with no length to show is left out.
    if (p > 0)
        Canvas.DrawLine(QPointF(1, h / 2), QPointF(cx, h / 2), opacity, line);
    if (p < 100) {
        line.Color = 0xFF666666;
        Canvas.DrawLine(QPointF(cx, h / 2), QPointF(w - 1, h / 2), opacity, line);
    }
    const QRectF knob(cx - h / 2, 0, h, h);
    Canvas.FillEllipse(knob, 0.8f * opacity, TBrush(TBrushKind::Solid, GetColor()));
    // The solid core is 8 pixels in from the knob's edge, so a 26 pixel knob has a core of 10 and
    // a knob of 16 or less has none.
    const QRectF centre = knob.adjusted(8, 8, -8, -8);
    if (centre.width() > 0)
        Canvas.FillEllipse(centre, opacity, TBrush(TBrushKind::Solid, GetColor()));
}

void TBrimSlider::SliderMouseDown(float X, float Y)
{
    const float w = Width(), h = Height();
    // Presses come through hooks on the form, so those outside the slider must be turned away
    // before they start a drag.
    if (!LocalRect().contains(QPointF(X, Y)))
        return;
    float p = w > h ? X / (w - h) * 100 : 0;
    if (X < h / 2)
        p = 0;
    else if (X > w - h)
        p = 100;
    SetProgressValue(std::clamp(p, 0.f, 100.f));
    // From here until the release, moves change the progress. The scroll stop set next is paired
    // with the one cleared in SliderMouseUp or, if the hooks go first, in UnhookForm.
    FMouseState = true;
    RootUI()->Manager()->SetStopScrollWhenDrag(true);
}

// A drag has no bounds test, unlike the press: the pointer may leave the slider, its height is
// ignored, and positions past either end hold the progress at 0 or 100.
void TBrimSlider::SliderMouseMove(float X, float Y)
{
    Q_UNUSED(Y);
    if (FMouseState) {
        const float w = Width(), h = Height();
        float p;
        if (X < h / 2)
            p = 0;
        else if (X > w - h / 2)
            p = 100;
        else
            p = w > h ? std::clamp(X / (w - h) * 100, 0.f, 100.f) : 0;
        SetProgressValue(p);
    }
    Repaint();
}

void TBrimSlider::SliderMouseUp()
{
    FMouseState = false;
    RootUI()->Manager()->SetStopScrollWhenDrag(false);
}

// Turns a form position into the slider's own coordinates. On false ALocal is left unset, so the
// callers drop the event.
bool TBrimSlider::FormToLocal(QObject *Sender, float X, float Y, QPointF &ALocal) const
{
    QPointF scene;
    if (!FormPointToScene(this, Sender, X, Y, scene))
        return false;
    ALocal = AbsoluteToLocal(scene);
    return true;
}

void TBrimSlider::FormMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X,
                                float Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    QPointF p;
    if (FormToLocal(Sender, X, Y, p))
        SliderMouseDown(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TBrimSlider::FormMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y)
{
    Q_UNUSED(Shift);
    QPointF p;
    if (FormToLocal(Sender, X, Y, p))
        SliderMouseMove(static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void TBrimSlider::FormMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    // Releases elsewhere on the form arrive here too. Without the test each would clear the
    // manager's shared scroll stop, though this slider had not set it.
    if (FMouseState)
        SliderMouseUp();
}

void TBrimSlider::HookForm()
{
    // Entering preview twice must not register the callbacks twice; FHooked keeps hooking and
    // unhooking in step.
    if (FHooked)
        return;
    TFormUIManager *m = RootUI()->Manager();
    m->HookMouseDown(TMouseEvent::Of(this, &TBrimSlider::FormMouseDown), false, false, false);
    m->HookMouseMove(TMouseMoveEvent::Of(this, &TBrimSlider::FormMouseMove), false, false, false);
    m->HookMouseUp(TMouseEvent::Of(this, &TBrimSlider::FormMouseUp), false, false, false);
    FHooked = true;
}

void TBrimSlider::UnhookForm()
{
    if (!FHooked)
        return;
    // The manager is fetched only after the FHooked test, so a slider that was never hooked does
    // not touch it, not even in its destructor.
    TFormUIManager *m = RootUI()->Manager();
    // The callbacks are built from the same object and methods as in HookForm. A change to one
    // list must be made in the other.
    m->UnHookMouseDown(TMouseEvent::Of(this, &TBrimSlider::FormMouseDown));
    m->UnHookMouseMove(TMouseMoveEvent::Of(this, &TBrimSlider::FormMouseMove));
    m->UnHookMouseUp(TMouseEvent::Of(this, &TBrimSlider::FormMouseUp));
    // If the hooks go in the middle of a drag, the release will no longer arrive, so the scroll
    // stop has to be lifted here.
    if (FMouseState)
        m->SetStopScrollWhenDrag(false);
    FMouseState = false;
    FHooked = false;
}

// The hooks live exactly as long as preview mode, so dragging does nothing while the page is being
// edited.
void TBrimSlider::DoSetIsPreview(bool AValue)
{
    TBrimComponent::DoSetIsPreview(AValue);
    if (AValue)
        HookForm();
    else
        UnhookForm();
}

void TBrimSlider::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropFloat(QStringLiteral("progress"), FProgress->Value());
}

void TBrimSlider::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Kept as read; drawing holds it to 0..100.
    TRange r(ReadPropFloat(QStringLiteral("progress")), 0, 100, FProgress->Frequency());
    SetProgress(&r);
}

// ====================================================================== text field

void TBrimTextField::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimTextField::InitDefaultText()
{
    FText = MessageStrs[msgComDefaultTextTextFiled];
}

void TBrimTextField::InitializeCom()
{
    FShowIcon = true;
    TBrimTextComponent::InitializeCom();
    SetTextVAlign(VaBottom);
    SetMinSize(QSizeF(50, 24));
    SetIsAutoDrawSkin(false);
    SetSizeModes(TDirections{SmHori});
    FSendIcon = webcoms::ModelAsset(this, 0);
    // Without a catalogue picture a 128 by 128 one is drawn; DrawCom scales either down to 24 by
    // 24.
    if (FSendIcon.isNull())
        FSendIcon = webcoms::DrawnPicture(QStringLiteral("send"), QSize(128, 128));
    SetSize(MobilePageWidth(this, 340), GetDefaultInputHeight());
    SetCanInputTextWhenPreview(true);
    FCanInput = true;
}

// An optional minus, an integer part, an optional dot and further digits: 12.5, -0.75 and 7. pass,
// while .5, +3, 1e5 and a lone minus do not. The expression is static, so it is built once and
// shared by all the fields.
bool TBrimTextField::IsNumberText(const QString &AText)
{
    static const QRegularExpression number(QStringLiteral("^-?([1-9]+\\d*|0)\\.?\\d*$"));
    return number.match(AText).hasMatch();
}

// In number mode, text that is not a number is replaced: abc becomes 123. Empty text is left
// alone, so the placeholder can still show. FText is assigned directly, hence the editor has to be
// told separately.
void TBrimTextField::CheckNumberText()
{
    if (FInputModel != emNumber || FText.isEmpty() || IsNumberText(FText))
        return;
    FText = QStringLiteral("123");
    // Forced: when the panel itself switched the field to numbers, its text
    // row must show the replaced text too.
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, {QStringLiteral("Text")}, true);
}

// Checks FText and not the argument, so it counts on the new text having been stored before the
// call.
void TBrimTextField::DoSetText(const QString &AValue)
{
    Q_UNUSED(AValue);
    CheckNumberText();
    Repaint();
}

void TBrimTextField::SetShowIcon(bool AValue)
{
    FShowIcon = AValue;
    Repaint();
}

// Keeps the saved property and the base class's preview input flag equal; setting one alone would
// let them drift apart.
void TBrimTextField::SetCanInput(bool AValue)
{
    FCanInput = AValue;
    SetCanInputTextWhenPreview(AValue);
}

void TBrimTextField::SetPlaceHolder(const QString &AValue)
{
    FPlaceHolder = AValue;
    Repaint();
}

void TBrimTextField::SetInputModel(TEditInputModel AValue)
{
    FInputModel = AValue;
    // Switching to numbers can make the present text invalid, so it is checked at once and not at
    // the next edit.
    CheckNumberText();
    Repaint();
}

void TBrimTextField::SetStatus(TBrimComStatus2 AValue)
{
    TBrimTextComponent::SetStatus(AValue);
    // The icon's tint depends on the status, so the tinted copy is dropped and DoBeforePaint makes
    // it again.
    FSendIconTmp = QImage();
}

void TBrimTextField::GetKeyAreaRect(QRectF &ARect) const
{
    ARect = QRectF(QPointF(std::max<qreal>(Width() - 80, 0), 0), QPointF(Width(), Height()));
}

void TBrimTextField::InitInteractiveCmdsSupported()
{
    InitInputBoxCmdsSupported();
}

void TBrimTextField::DoBeforePaint(TCanvas &Canvas)
{
    TBrimTextComponent::DoBeforePaint(Canvas);
    if (FSendIconTmp.isNull() && !FSendIcon.isNull())
        FSendIconTmp = TintBitmap(FSendIcon, Status() == MsDisabled ? 0xFFCCCCCC : 0xFF666666);
}

void TBrimTextField::DrawCom(TCanvas &Canvas)
{
    if (FSendIconTmp.isNull())
        return;
    const float opacity = AbsoluteOpacity();
    const bool disabled = Status() == MsDisabled;
    ApplyCanvasFontTo(Canvas.Painter());
    const qreal w = Width(), h = Height();
    qreal tr = w;
    if (FShowIcon) {
        Canvas.DrawBitmap(FSendIconTmp, QRectF(FSendIconTmp.rect()), QRectF(w - 24, h - 24, 24, 24), opacity);
        // Text and underline stop 6 pixels short of the 24 pixel icon: a field of 340 gives 310
        // with the icon and the full 340 without it.
        tr = w - 24 - 6;
    }
    const QRectF text(6, 3, tr - 12, h - 6);
    // A shallow bracket 5 pixels high along the bottom, open at the top. The half pixel inset
    // lines the stroke up with whole pixels.
    const QRectF under = QRectF(0, h - 5, tr, 5).adjusted(0.5, 0.5, -0.5, -0.5);
    if (under.width() > 0) {
        QPainterPath bracket;
        bracket.moveTo(under.topLeft());
        bracket.lineTo(under.bottomLeft());
        bracket.lineTo(under.bottomRight());
        bracket.lineTo(under.topRight());
        Canvas.DrawPath(bracket, opacity, TStrokeBrush(TBrushKind::Solid, disabled ? 0xFFCCCCCC : 0xFF666666));
    }
    // Worked out before the return below, so the input area is up to date even while the user is
    // typing in it and the painted text is left out.
    FInputRect = text.adjusted(-3, -2, 3, 2);
    FInputRect.moveTop(2);
    if (IsPreview() && IsInputingWhenPreview())
        return;
    if (text.width() <= 0 || text.height() <= 0)
        return;
    const QString shown = FText.trimmed();
    QString out = shown;
    TAlphaColor colour = TextColor();
    if (shown.isEmpty()) {
        // Text of nothing but spaces counts as empty and gives way to the placeholder. In password
        // mode the placeholder is still shown in plain letters, since the dots are drawn for real
        // text only.
        out = FPlaceHolder;
        colour = 0xFFAAAAAA;
    }
    if (disabled)
        colour = 0xFFCCCCCC;
    const TTextAlign align = HAlignToTextAlign(GetTextHAlign());
    if (FInputModel == emPassword && !shown.isEmpty()) {
        Canvas.Painter()->setPen(QColor::fromRgba(colour));
        DrawPasswordDots(Canvas, text, shown, opacity, align);
        return;
    }
    DrawItemText(Canvas, text, out, CanvasFont(), colour, align, TTextAlign::Trailing, opacity);
}

void TBrimTextField::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimTextComponent::PropertyToXML(AComNode);
    WritePropBool(QStringLiteral("showIcon"), FShowIcon);
    WritePropBool(QStringLiteral("canInput"), FCanInput);
    // Encoded on writing and decoded in XMLToProperty; the two must stay a pair.
    WritePropString(QStringLiteral("placeHolder"), URLEncode(FPlaceHolder));
    WritePropString(QStringLiteral("inputModel"), TEnumHelper<TEditInputModel>::EnumToStr(FInputModel));
}

void TBrimTextField::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimTextComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetShowIcon(ReadPropBool(QStringLiteral("showIcon")));
    SetCanInput(ReadPropBool(QStringLiteral("canInput")));
    SetPlaceHolder(URLDecode(ReadPropString(QStringLiteral("placeHolder"))));
    // The text of the file is kept as it stands.
    FInputModel = TEnumHelper<TEditInputModel>::StrToEnum(ReadPropString(QStringLiteral("inputModel")));
    // Set after the base load, so the text sits at the bottom whatever alignment that load left
    // behind.
    SetTextVAlign(VaBottom);
}

// ====================================================================== spinner

void TBrimSpinner::InitFromModel()
{
    TBrimTextComponent::InitFromModel();
    InitDefaultText();
}

void TBrimSpinner::InitDefaultText()
{
    FText = MessageStrs[msgComTitleSpinner];
}

void TBrimSpinner::InitializeCom()
{
    TBrimTextComponent::InitializeCom();
    SetMinSize(QSizeF(50, 24));
    SetSizeModes(TDirections{SmHori});
    SetIsAutoDrawSkin(false);
    SetSize(MobilePageWidth(this, 340), GetDefaultInputHeight());
}

// A right-angled triangle in the bottom right corner, 11 pixels along each leg, with the right
// angle at (w, h - 1).
QPolygonF TBrimSpinner::TrianglePoints() const
{
    const qreal w = Width(), h = Height();
    return QPolygonF({QPointF(w - 11, h - 1), QPointF(w, h - 1), QPointF(w, h - 12)});
}

void TBrimSpinner::DrawCom(TCanvas &Canvas)
{
    const float opacity = AbsoluteOpacity();
    const bool disabled = Status() == MsDisabled;
    const TAlphaColor c = disabled ? 0xFFCCCCCC : 0xFF666666;
    const qreal w = Width(), h = Height();
    const QRectF band = QRectF(0, h - 12, w, 12).adjusted(0.5, 0.5, -0.5, -0.5);
    Canvas.DrawLine(band.bottomLeft(), band.bottomRight(), opacity, TStrokeBrush(TBrushKind::Solid, c));
    QPainterPath tri;
    tri.addPolygon(TrianglePoints());
    tri.closeSubpath();
    Canvas.FillPath(tri, opacity, TBrush(TBrushKind::Solid, c));
    ApplyCanvasFontTo(Canvas.Painter());
    // The row height is measured from a fixed sample with a high and a low glyph, so the text does
    // not shift with its content and an empty text still has a height.
    const qreal th = std::ceil(MeasureText(QStringLiteral("^p")).height());
    // The row ends 20 pixels before the right edge, which leaves 9 clear of the triangle, and 5
    // above the bottom line.
    const QRectF text(QPointF(5, h - th - 5), QPointF(w - 20, h - 5));
    if (text.width() > 0 && text.height() > 0)
        DrawItemText(Canvas, text, FText, CanvasFont(), disabled ? 0xFFCCCCCC : TextColor(),
                     HAlignToTextAlign(GetTextHAlign()), TTextAlign::Center, opacity);
}

// ====================================================================== letter index

void TBrimLetterNavigation::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetColor(0xFF666666);
    TBrimGroup *root = MobileRootGroup(this);
    // On a mobile page the width follows the page height: 568 / 27.3 = 20.8, cut to 20. Otherwise
    // it is 16. The floor of 1 below covers a page too low to give a whole pixel.
    const float w = IsMobilePlatform() && root ? std::trunc(root->Height() / 27.3f) : 16;
    SetSize(std::max(1.f, w), 475);
}

// Three quarters of one of 26 equal cells: a height of 475 gives 18.27 * 0.75 = 13.7, so 14.
// Heights of about 17 or less round to 0, and DrawCom then draws nothing, as a font cannot have
// that pixel size.
int TBrimLetterNavigation::LetterFontSize() const
{
    return static_cast<int>(std::nearbyint(Height() / 26 * 0.75));
}

void TBrimLetterNavigation::GetKeyAreaRect(QRectF &ARect) const
{
    ARect = LocalRect();
    ARect.setHeight(std::min<qreal>(ARect.height(), 80));
}

void TBrimLetterNavigation::DrawCom(TCanvas &Canvas)
{
    const int size = LetterFontSize();
    if (size <= 0)
        return;
    const float opacity = AbsoluteOpacity();
    QFont font(ComModelManager().FontFamily());
    font.setPixelSize(size);
    // The cell height assumes 26 letters whatever FText holds: a shorter text leaves room at the
    // bottom and a longer one runs past it.
    const qreal ch = Height() / 26.0;
    QRectF cell(0, 0, Width(), ch);
    for (const QChar letter : FText) {
        DrawItemText(Canvas, cell, QString(letter), font, GetColor(), TTextAlign::Center, TTextAlign::Center,
                     opacity);
        cell.translate(0, ch);
    }
}
