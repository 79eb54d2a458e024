/*
 * Paints an icon in one colour, either from SVG text or from a bitmap. TBasicIcon's setters store
 * a value, mostly note it as a bit in FPropChangeActions, and ask for a repaint; the work happens
 * in PrepareContent during the next paint. In SVG mode the child TSvgImageControl receives the
 * settings and draws itself. In bitmap mode a tinted, flipped and rotated copy is cached in
 * FDrawingBmp and drawn by DrawContent. Where the icon data brings no usable picture, the
 * application-wide finder registered here is asked.
 */
#include "components/basic/UBasicIcon.h"

#include "libs/vxlib/UGraphicsUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

// A static inside the function is created on first use, so a finder may be registered during
// start-up in whatever order static objects are built.
TIconAssetFinder &Finder()
{
    static TIconAssetFinder finder;
    return finder;
}

} // namespace

void RegisterIconAssetFinder(TIconAssetFinder AFinder)
{
    Finder() = std::move(AFinder);
}

const TIconAssetFinder &IconAssetFinder()
{
    return Finder();
}

// The code becomes at least four upper-case hex digits: font "Foo" with code 0xE12 gives
// "Foo_0E12.svg". Only the digits are upper-cased; the font name keeps its case.
QString SvgAssetFileName(const QString &AFontName, int ACode)
{
    return AFontName + QLatin1Char('_') + QStringLiteral("%1").arg(ACode, 4, 16, QLatin1Char('0')).toUpper()
           + QStringLiteral(".svg");
}

// ---------------------------------------------------------------- SVG control

TSvgImageControl::TSvgImageControl(TControl *AOwner) : TControl(AOwner) {}

namespace {

// The automatic view box: the part of the drawing that has content, found
// by drawing it once.
QRectF ContentBox(QSvgRenderer &ARenderer)
{
    const QRectF box = ARenderer.viewBoxF();
    if (box.isEmpty())
        return box;
    constexpr int probe = 256;
    // The longer side of the drawing becomes 256 pixels, so the content edges are found to within
    // one such pixel.
    const qreal scale = probe / std::max(box.width(), box.height());
    const QSize size(std::max(1, qRound(box.width() * scale)), std::max(1, qRound(box.height() * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        ARenderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // Each bound starts beyond the opposite edge, so the first visible pixel sets all four. If
    // right is still -1, the drawing is blank and its full box is used.
    int left = size.width(), top = size.height(), right = -1, bottom = -1;
    for (int y = 0; y < size.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return box;
    // Converts pixels back to drawing units; the + 1 counts the last pixel as well. For a 32x16
    // box the scale is 8, and content in columns 64 to 191 gives x = 8 and width 16.
    return QRectF(box.left() + left / scale, box.top() + top / scale, (right - left + 1) / scale,
                  (bottom - top + 1) / scale);
}

} // namespace

// Validity and view box are worked out once here, because finding the box needs a full trial
// drawing. Paint then relies on both and only parses FData again.
void TSvgImageControl::SetSvg(const QStringList &ALines)
{
    FSvg = ALines;
    FData = ALines.join(QLatin1Char('\n')).toUtf8();
    QSvgRenderer renderer(FData);
    FValid = renderer.isValid();
    FViewBox = FValid ? ContentBox(renderer) : QRectF();
    Repaint();
}

void TSvgImageControl::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    Repaint();
}

void TSvgImageControl::SetFillOpacity(float AValue)
{
    FFillOpacity = AValue;
    Repaint();
}

void TSvgImageControl::SetFlipHorizontal(bool AValue)
{
    FFlipHorizontal = AValue;
    Repaint();
}

void TSvgImageControl::SetFlipVertical(bool AValue)
{
    FFlipVertical = AValue;
    Repaint();
}

void TSvgImageControl::Paint(TCanvas &Canvas)
{
    if (!FValid || Width() < 1 || Height() < 1)
        return;
    QSvgRenderer renderer(FData);
    if (!FViewBox.isEmpty())
        renderer.setViewBox(FViewBox);
    // The image keeps its proportions inside the control, centred.
    QSizeF box = renderer.viewBoxF().size();
    if (box.isEmpty())
        box = Size();
    // A 16x8 drawing in a 48x48 control becomes 48x24 and is placed 12 down from the top.
    box.scale(Size(), Qt::KeepAspectRatio);
    const QSize pixels(std::max(1, qRound(box.width())), std::max(1, qRound(box.height())));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // SourceIn keeps the alpha of what was drawn and replaces its colour, so a drawing with
        // several colours comes out as one shape in FColor.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), QColor::fromRgba(FColor));
    }
    if (FFlipHorizontal || FFlipVertical)
        image = image.mirrored(FFlipHorizontal, FFlipVertical);
    const QRectF dest((Width() - box.width()) / 2, (Height() - box.height()) / 2, box.width(), box.height());
    Canvas.DrawBitmap(image, QRectF(image.rect()), dest, AbsoluteOpacity() * FFillOpacity);
}

// ---------------------------------------------------------------- icon

TBasicIcon::TBasicIcon(TControl *AOwner)
    : TAbstractBasicControl(AOwner), FIconData(std::make_unique<TIconAssetData>()),
      FSvgData(std::make_unique<TSvgAssetData>())
{
}

TBasicIcon::~TBasicIcon() = default;

// The alpha byte is forced to full, so 0x8041C7D6 is stored as 0xFF41C7D6; transparency comes from
// the control's opacity instead.
void TBasicIcon::SetColor(TAlphaColor AValue)
{
    FColor = AValue | 0xFF000000u;
    FPropChangeActions |= paSetColor;
    InvalidateIcon();
}

// The bit stays set until PrepareSvg clears it, so a change made in bitmap mode still reaches the
// SVG child later.
void TBasicIcon::SetFlipHorizontal(bool AValue)
{
    if (FFlipHorizontal == AValue)
        return;
    FFlipHorizontal = AValue;
    FPropChangeActions |= paSetFlipHorizontal;
    InvalidateIcon();
}

void TBasicIcon::SetFlipVertical(bool AValue)
{
    if (FFlipVertical == AValue)
        return;
    FFlipVertical = AValue;
    FPropChangeActions |= paSetFlipVertical;
    InvalidateIcon();
}

void TBasicIcon::SetRotationAngle(TRotationAngle AValue)
{
    if (FRotationAngle == AValue)
        return;
    FRotationAngle = AValue;
    FPropChangeActions |= paSetRotation;
    InvalidateIcon();
}

// New bitmap data clears the SVG data, and SetSvgData does the reverse, so one source is filled at
// a time. Null clears only the bitmap data.
void TBasicIcon::SetIconData(IIconAssetData *AData)
{
    if (AData) {
        FSvgData->Clear();
        FIconData->Assign(AData);
    } else {
        FIconData->Clear();
    }
    InvalidateIcon();
}

void TBasicIcon::EnsureSvgImage()
{
    if (FSvgImage)
        return;
    FSvgImage = new TSvgImageControl(this);
    FSvgImage->SetParentControl(this);
    FSvgImage->SetPosition(QPointF(0, 0));
    FSvgImage->SetSize(Width(), Height());
    FSvgImage->SetHitTest(false);
    FSvgImage->SetVisible(false);
}

void TBasicIcon::SetSvgData(ISvgAssetData *AData)
{
    // Only this bit makes PrepareSvg look for the drawing again; colour or flip changes reuse the
    // one already loaded.
    FPropChangeActions |= paSetfontIcon;
    if (AData) {
        // Made here rather than while painting, which must not add items.
        EnsureSvgImage();
        FIconData->Clear();
        FSvgData->Assign(AData);
    } else {
        FSvgData->Clear();
    }
    InvalidateIcon();
}

void TBasicIcon::SetSvgImageVisible(bool AVisible)
{
    if (FSvgImage)
        FSvgImage->SetVisible(AVisible);
}

// Colour, flips and rotation are baked into FDrawingBmp, so outside SVG mode it must be dropped
// for the next paint to rebuild it.
void TBasicIcon::InvalidateIcon()
{
    if (!IsSvgMode()) {
        if (FSvgImage)
            FSvgImage->SetVisible(false);
        FDrawingBmp.reset();
    }
    Repaint();
}

// The cached bitmap needs no rebuild on a resize, because DrawContent stretches it to the control.
void TBasicIcon::Resize()
{
    TAbstractBasicControl::Resize();
    if (FSvgImage)
        FSvgImage->SetSize(Width(), Height());
}

void TBasicIcon::PrepareContent()
{
    if (IsSvgMode())
        PrepareSvg();
    else if (!FDrawingBmp && !FIconData->IsEmpty())
        PrepareBitmap();
}

void TBasicIcon::PrepareSvg()
{
    EnsureSvgImage();
    FSvgImage->SetSize(Width(), Height());
    FSvgImage->SetFillOpacity(AbsoluteOpacity());
    FSvgImage->SetColor(FColor);
    if (FPropChangeActions & paSetFlipVertical)
        FSvgImage->SetFlipVertical(FFlipVertical);
    if (FPropChangeActions & paSetFlipHorizontal)
        FSvgImage->SetFlipHorizontal(FFlipHorizontal);
    if (FPropChangeActions & paSetfontIcon) {
        bool loaded = false;
        const QString url = FSvgData->GetURL();
        if (!url.isEmpty() && QFileInfo::exists(url) && url != FSvgImage->TagString) {
            QFile file(url);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                if (bytes.isEmpty()) {
                    loaded = true; // an empty file loads nothing
                } else {
                    const QByteArray cleaned = RemoveSvgSizeAttributesOrEmpty(bytes);
                    // Content that is empty after cleaning or does not parse leaves loaded false,
                    // and the lookup by font name and code below gets its turn.
                    if (!cleaned.isEmpty() && QSvgRenderer(cleaned).isValid()) {
                        FSvgImage->SetSvg(QString::fromUtf8(cleaned).split(QLatin1Char('\n')));
                        FSvgImage->TagString = url;
                        loaded = true;
                    }
                }
            }
        }
        if (!loaded && IconAssetFinder().FindSvgAsset) {
            const QString name = SvgAssetFileName(FSvgData->GetFontName(), FSvgData->GetFontCode());
            if (TBrimSvgAsset *asset = IconAssetFinder().FindSvgAsset(name))
                FSvgImage->SetSvg(asset->Svg());
        }
    }
    // All bits are cleared together, so later paints skip the flips and the loading until a setter
    // runs again.
    if (FPropChangeActions != 0) {
        FPropChangeActions = 0;
        FSvgImage->SetVisible(true);
        FSvgImage->Repaint();
    }
}

void TBasicIcon::PrepareBitmap()
{
    const QImage *bitmap = FIconData->GetBitmap();
    if ((!bitmap || bitmap->isNull()) && IconAssetFinder().FindPngAsset) {
        if (TBrimIconAsset *asset = IconAssetFinder().FindPngAsset(FIconData->GetID())) {
            const QImage copy = asset->Bitmap();
            // The found picture is stored in FIconData, so a rebuild after a colour change does
            // not need the finder again.
            FIconData->SetBitmap(&copy);
            FIconData->SetURL(asset->URL());
            bitmap = FIconData->GetBitmap();
        }
    }
    if (!bitmap || bitmap->isNull())
        return;
    // Tinting produces a new image and leaves the source as it was, so every colour change starts
    // from the original pixels.
    auto drawing = std::make_unique<QImage>(TintBitmap(*bitmap, FColor));
    if (FFlipHorizontal)
        FlipBitmap(*drawing, 1);
    if (FFlipVertical)
        FlipBitmap(*drawing, 2);
    // The turn must follow the flips. An arrow pointing right, flipped horizontally and then
    // turned by 90 degrees, ends up opposite to one turned first and flipped afterwards.
    switch (FRotationAngle) {
    case TdNinety:
        RotateBitmap(*drawing, 90);
        break;
    case TdOneHundredEighty:
        RotateBitmap(*drawing, 180);
        break;
    case TdTwoHundredSeventy:
        RotateBitmap(*drawing, 270);
        break;
    default:
        break;
    }
    FDrawingBmp = std::move(drawing);
}

void TBasicIcon::DrawContent(TCanvas &Canvas)
{
    if (IsSvgMode())
        return;
    // Without a picture a rounded outline stands in. At width 80 the line is 2 thick and the
    // radius 10; at 24 they are 1 and 3. Shrinking the rectangle by half the thickness keeps the
    // line inside the control.
    if (!FDrawingBmp) {
        TStrokeBrush stroke(TBrushKind::Solid, FColor);
        stroke.Thickness = Width() > 64 ? 2 : 1;
        const QRectF r = DeflateRect(LocalRect(), stroke.Thickness / 2.0);
        const float radius = Width() * 0.125f;
        Canvas.DrawRect(r, radius, radius, AllCorners, AbsoluteOpacity(), stroke);
        return;
    }
    // The bitmap fills the whole control and is stretched if the proportions differ, unlike the
    // SVG child, which keeps them.
    if (FDrawingBmp->width() != 0)
        Canvas.DrawBitmap(*FDrawingBmp, QRectF(FDrawingBmp->rect()), LocalRect(), AbsoluteOpacity());
}
