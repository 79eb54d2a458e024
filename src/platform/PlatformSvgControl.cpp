/*
 * Turns SVG text into a renderer and paints the drawing in one flat colour. Lines and bytes both
 * end in Load, which wraps the root's content in a group, builds the renderer from that text and
 * records the group's bounds. ViewBox chooses between those bounds and the document's own view
 * box, and Paint fits the chosen rectangle to the control. The setters store a value and repaint
 * without parsing the document again.
 */
#include "platform/PlatformSvgControl.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// Every drawing element of the root wrapped in one group, so the renderer
// can give the bounds of all that is drawn. Empty when there is no root.
QString WrapRootContent(const QString &AText, const QString &AGroupID)
{
    const int open = AText.indexOf(QLatin1String("<svg"));
    if (open < 0)
        return QString();
    // The end of the root's start tag, outside attribute values.
    QChar quote;
    int end = -1;
    // Starts just past "<svg". Quotes are tracked so that a '>' inside an attribute value, as in
    // label="a>b", does not end the tag.
    for (int i = open + 4; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            end = i;
            break;
        }
    }
    if (end < 0)
        return QString();
    // The index is valid because end is at least open + 4. A root that closes itself has no
    // content to wrap.
    if (AText.at(end - 1) == u'/')
        return AText; // an empty document
    // The last closing tag is taken so that nested svg elements stay inside the group. The test
    // below also covers a missing closing tag, where close is -1.
    const int close = AText.lastIndexOf(QLatin1String("</svg"));
    if (close < end)
        return QString();
    // For example, <svg w="1"><path/></svg> becomes <svg w="1"><g
    // id="svg2-content-bounds"><path/></g></svg>.
    return AText.left(end + 1) + QStringLiteral("<g id=\"") + AGroupID + QStringLiteral("\">")
           + AText.mid(end + 1, close - end - 1) + QStringLiteral("</g>") + AText.mid(close);
}

const QString kContentID = QStringLiteral("svg2-content-bounds");

} // namespace

TSVG2Control::TSVG2Control(TControl *AOwner) : TControl(AOwner) {}

// Defined here, where QSvgRenderer is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TSVG2Control::~TSVG2Control() = default;

void TSVG2Control::SetAutoViewBox(bool AValue)
{
    if (FAutoViewBox == AValue)
        return;
    FAutoViewBox = AValue;
    Repaint();
}

void TSVG2Control::SetColor(TAlphaColor AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    Repaint();
}

void TSVG2Control::SetRootFillOpacity(float AValue)
{
    // NaN would pass through the clamp and never compare equal below, so every non-finite value
    // counts as fully opaque.
    AValue = std::isfinite(AValue) ? std::clamp(AValue, 0.0f, 1.0f) : 1.0f;
    if (FRootFillOpacity == AValue)
        return;
    FRootFillOpacity = AValue;
    Repaint();
}

void TSVG2Control::SetFlipHorizontal(bool AValue)
{
    if (FFlipHorizontal == AValue)
        return;
    FFlipHorizontal = AValue;
    Repaint();
}

void TSVG2Control::SetFlipVertical(bool AValue)
{
    if (FFlipVertical == AValue)
        return;
    FFlipVertical = AValue;
    Repaint();
}

bool TSVG2Control::SetSvgLines(const QStringList &ALines)
{
    FLines = ALines;
    return Load(ALines.join(QLatin1Char('\n')));
}

bool TSVG2Control::LoadFromStream(const QByteArray &AStream, QStringConverter::Encoding AEncoding)
{
    QStringDecoder decode(AEncoding);
    const QString text = decode(AStream);
    if (decode.hasError()) {
        // Loading empty text drops the earlier document too, so the lines and the picture stay in
        // step.
        FLines.clear();
        return Load(QString());
    }
    FLines = text.split(QLatin1Char('\n'));
    return Load(text);
}

bool TSVG2Control::Load(const QString &AText)
{
    // The old renderer and bounds go first, so a failed load shows nothing instead of the previous
    // document.
    FRenderer.reset();
    FContentBounds = QRectF();
    const QString wrapped = WrapRootContent(AText, kContentID);
    bool ok = false;
    if (!wrapped.isEmpty()) {
        auto renderer = std::make_unique<QSvgRenderer>(wrapped.toUtf8());
        if (renderer->isValid()) {
            FContentBounds = renderer->boundsOnElement(kContentID);
            FRenderer = std::move(renderer);
            ok = true;
        }
    }
    Repaint();
    return ok;
}

bool TSVG2Control::IsLoaded() const
{
    return FRenderer != nullptr;
}

QRectF TSVG2Control::ViewBox() const
{
    if (!FRenderer)
        return QRectF();
    // A document that draws nothing has empty bounds; its own view box is used then.
    if (FAutoViewBox && FContentBounds.isValid() && !FContentBounds.isEmpty())
        return FContentBounds;
    return FRenderer->viewBoxF();
}

void TSVG2Control::Paint(TCanvas &Canvas)
{
    const QRectF box = ViewBox();
    const int w = static_cast<int>(std::ceil(Width()));
    const int h = static_cast<int>(std::ceil(Height()));
    if (!FRenderer || box.isEmpty() || w <= 0 || h <= 0 || FRootFillOpacity <= 0)
        return;
    QPainter *painter = Canvas.Painter();
    // On a display with ratio 2, a 24 by 24 control is rendered into 48 by 48 pixels, which keeps
    // the edges sharp.
    const qreal scale = std::max<qreal>(1, painter->device() ? painter->device()->devicePixelRatioF() : 1);
    // Rendered apart, then every pixel takes the colour with its coverage.
    QImage image(QSize(static_cast<int>(w * scale), static_cast<int>(h * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        FRenderer->setViewBox(box);
        FRenderer->setAspectRatioMode(Qt::KeepAspectRatio);
        FRenderer->render(&p, QRectF(0, 0, Width(), Height()));
        // SourceIn keeps the fill only in proportion to the alpha already in the image: a
        // half-covered edge pixel gets the colour at half strength, an empty one stays empty.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(0, 0, Width(), Height()), QColor::fromRgba(FColor));
    }
    painter->save();
    // setOpacity replaces the painter's opacity, so both factors are multiplied here.
    painter->setOpacity(AbsoluteOpacity() * FRootFillOpacity);
    QTransform flip;
    // Points are scaled first and shifted afterwards: at width 100, a horizontal flip takes x = 10
    // to -10 and then to 90.
    flip.translate(FFlipHorizontal ? Width() : 0, FFlipVertical ? Height() : 0);
    flip.scale(FFlipHorizontal ? -1 : 1, FFlipVertical ? -1 : 1);
    painter->setTransform(flip, true);
    painter->drawImage(QRectF(0, 0, Width(), Height()), image);
    painter->restore();
}
