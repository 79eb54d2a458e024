#include "components/basic/UBasicIcon.h"

#include "libs/vxlib/UGraphicsUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

TIconAssetFinder &Finder()
{
    static TIconAssetFinder finder;
    return finder;
}

// Every drawing element of the root wrapped in one group, so the renderer can
// give the bounds of all that is drawn. Empty when there is no root element.
QString WrapRootContent(const QString &AText, const QString &AGroupID)
{
    const int open = AText.indexOf(QLatin1String("<svg"));
    if (open < 0)
        return QString();
    QChar quote;
    int end = -1;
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
    if (AText.at(end - 1) == u'/')
        return AText; // an empty document
    const int close = AText.lastIndexOf(QLatin1String("</svg"));
    if (close < end)
        return QString();
    return AText.left(end + 1) + QStringLiteral("<g id=\"") + AGroupID + QStringLiteral("\">")
           + AText.mid(end + 1, close - end - 1) + QStringLiteral("</g>") + AText.mid(close);
}

const QString kContentID = QStringLiteral("svg-image-content");

} // namespace

void RegisterIconAssetFinder(TIconAssetFinder AFinder)
{
    Finder() = std::move(AFinder);
}

const TIconAssetFinder &IconAssetFinder()
{
    return Finder();
}

QString SvgAssetFileName(const QString &AFontName, int ACode)
{
    return AFontName + QLatin1Char('_') + QStringLiteral("%1").arg(ACode, 4, 16, QLatin1Char('0')).toUpper()
           + QStringLiteral(".svg");
}

// ---------------------------------------------------------------- SVG control

TSvgImageControl::TSvgImageControl(TControl *AOwner) : TControl(AOwner) {}

TSvgImageControl::~TSvgImageControl() = default;

void TSvgImageControl::SetSvg(const QStringList &ALines)
{
    FSvg = ALines;
    FRenderer.reset();
    FViewBox = QRectF();
    const QString wrapped = WrapRootContent(ALines.join(QLatin1Char('\n')), kContentID);
    if (!wrapped.isEmpty()) {
        auto renderer = std::make_unique<QSvgRenderer>(wrapped.toUtf8());
        if (renderer->isValid()) {
            const QRectF content = renderer->boundsOnElement(kContentID);
            FViewBox = content.isValid() && !content.isEmpty() ? content : renderer->viewBoxF();
            FRenderer = std::move(renderer);
        }
    }
    Repaint();
}

void TSvgImageControl::SetColor(TAlphaColor AValue)
{
    if (FColor == AValue)
        return;
    FColor = AValue;
    Repaint();
}

void TSvgImageControl::SetFillOpacity(float AValue)
{
    AValue = std::isfinite(AValue) ? std::clamp(AValue, 0.0f, 1.0f) : 1.0f;
    if (FFillOpacity == AValue)
        return;
    FFillOpacity = AValue;
    Repaint();
}

void TSvgImageControl::SetFlipHorizontal(bool AValue)
{
    if (FFlipHorizontal == AValue)
        return;
    FFlipHorizontal = AValue;
    Repaint();
}

void TSvgImageControl::SetFlipVertical(bool AValue)
{
    if (FFlipVertical == AValue)
        return;
    FFlipVertical = AValue;
    Repaint();
}

void TSvgImageControl::Paint(TCanvas &Canvas)
{
    const int w = static_cast<int>(std::ceil(Width()));
    const int h = static_cast<int>(std::ceil(Height()));
    if (!FRenderer || FViewBox.isEmpty() || w <= 0 || h <= 0 || FFillOpacity <= 0)
        return;
    // Rendered apart, then every pixel takes the colour with its coverage.
    QImage image(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        FRenderer->setViewBox(FViewBox);
        FRenderer->setAspectRatioMode(Qt::KeepAspectRatio);
        FRenderer->render(&p, QRectF(0, 0, w, h));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), QColor::fromRgba(FColor));
    }
    if (FFlipHorizontal || FFlipVertical)
        image = image.mirrored(FFlipHorizontal, FFlipVertical);
    Canvas.DrawBitmap(image, QRectF(image.rect()), QRectF(0, 0, w, h), AbsoluteOpacity() * FFillOpacity);
}

// ---------------------------------------------------------------- icon

TBasicIcon::TBasicIcon(TControl *AOwner)
    : TAbstractBasicControl(AOwner), FIconData(std::make_unique<TIconAssetData>()),
      FSvgData(std::make_unique<TSvgAssetData>())
{
}

TBasicIcon::~TBasicIcon() = default;

void TBasicIcon::SetColor(TAlphaColor AValue)
{
    FColor = AValue | 0xFF000000u;
    FPropChangeActions |= paSetColor;
    InvalidateIcon();
}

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

void TBasicIcon::SetIconData(IIconAssetData *AData)
{
    if (AData) {
        FSvgData->Clear();
        if (AData != FIconData.get())
            FIconData->Assign(AData);
    } else {
        FIconData->Clear();
    }
    InvalidateIcon();
}

void TBasicIcon::SetSvgData(ISvgAssetData *AData)
{
    FPropChangeActions |= paSetfontIcon;
    if (AData) {
        FIconData->Clear();
        if (AData != FSvgData.get())
            FSvgData->Assign(AData);
    } else {
        FSvgData->Clear();
    }
    InvalidateIcon();
}

void TBasicIcon::InvalidateIcon()
{
    if (!IsSvgMode()) {
        if (FSvgImage)
            FSvgImage->SetVisible(false);
        FDrawingBmp.reset();
    }
    Repaint();
}

void TBasicIcon::SetSvgImageVisible(bool AVisible)
{
    if (FSvgImage)
        FSvgImage->SetVisible(AVisible);
}

void TBasicIcon::Resize()
{
    TAbstractBasicControl::Resize();
    if (FSvgImage)
        FSvgImage->SetSize(Width(), Height());
}

void TBasicIcon::EnsureSvgImage()
{
    if (FSvgImage)
        return;
    FSvgImage = new TSvgImageControl(this);
    FSvgImage->SetParentControl(this);
    FSvgImage->SetSize(Width(), Height());
    FSvgImage->SetPosition(QPointF(0, 0));
    FSvgImage->SetHitTest(false);
    FSvgImage->SetVisible(false);
}

void TBasicIcon::PrepareContent()
{
    if (IsSvgMode())
        PrepareSvg();
    else if (!FDrawingBmp && !FIconData->IsEmpty())
        PrepareBitmap();
}

bool TBasicIcon::LoadSvgFile(const QString &AURL)
{
    QFile file(AURL);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return true; // an empty file loads nothing
    const QByteArray stripped = RemoveSvgSizeAttributes(bytes);
    if (stripped.isEmpty())
        return false;
    const QStringList before = FSvgImage->Svg();
    FSvgImage->SetSvg(QString::fromUtf8(stripped).split(QLatin1Char('\n')));
    if (!FSvgImage->IsValid()) {
        FSvgImage->SetSvg(before);
        return false;
    }
    FSvgImage->TagString = AURL;
    return true;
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
        const QString url = FSvgData->GetURL();
        bool loaded = false;
        if (!url.isEmpty() && url != FSvgImage->TagString && QFileInfo::exists(url))
            loaded = LoadSvgFile(url);
        if (!loaded && IconAssetFinder().FindSvgAsset)
            if (TBrimSvgAsset *asset = IconAssetFinder().FindSvgAsset(
                    SvgAssetFileName(FSvgData->GetFontName(), FSvgData->GetFontCode())))
                FSvgImage->SetSvg(asset->Svg());
    }
    if (FPropChangeActions != 0) {
        FPropChangeActions = 0;
        FSvgImage->SetVisible(true);
        FSvgImage->Repaint();
    }
}

void TBasicIcon::PrepareBitmap()
{
    const QImage *bitmap = FIconData->GetBitmap();
    if ((!bitmap || bitmap->isNull()) && IconAssetFinder().FindPngAsset)
        if (TBrimIconAsset *asset = IconAssetFinder().FindPngAsset(FIconData->GetID())) {
            FIconData->SetBitmap(&asset->Bitmap());
            FIconData->SetURL(asset->URL());
            bitmap = FIconData->GetBitmap();
        }
    if (!bitmap || bitmap->isNull())
        return;
    auto drawing = std::make_unique<QImage>(TintBitmap(*bitmap, FColor));
    if (FFlipHorizontal)
        FlipBitmap(*drawing, 1);
    if (FFlipVertical)
        FlipBitmap(*drawing, 2);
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
    const QRectF local = LocalRect();
    if (!FDrawingBmp) {
        TStrokeBrush stroke(TBrushKind::Solid, FColor);
        stroke.Thickness = Width() > 64 ? 2 : 1;
        const float radius = Width() * 0.125f;
        Canvas.DrawRect(DeflateRect(local, stroke.Thickness / 2.0), radius, radius, AllCorners, AbsoluteOpacity(),
                        stroke);
        return;
    }
    if (FDrawingBmp->width() != 0)
        Canvas.DrawBitmap(*FDrawingBmp, QRectF(FDrawingBmp->rect()), local, AbsoluteOpacity());
}
