#include "components/basic/UBasicIcon.h"

#include "components/basic/UBrimComAssets.h"
#include "libs/vxlib/UGraphicsUtils.h"

#include <QFile>
#include <QFileInfo>

TIconContent::TIconContent(TControl *AHost)
    : FHost(AHost), FIconData(std::make_unique<TIconAssetData>()), FSvgData(std::make_unique<TSvgAssetData>())
{
}

TIconContent::~TIconContent() = default;

void TIconContent::SetColor(TAlphaColor AValue)
{
    FColor = AValue | 0xFF000000u;
    FPropChangeActions |= paSetColor;
    Invalidate();
}

bool TIconContent::SetFlipHorizontal(bool AValue)
{
    if (FFlipHorizontal == AValue)
        return false;
    FFlipHorizontal = AValue;
    FPropChangeActions |= paSetFlipHorizontal;
    Invalidate();
    return true;
}

bool TIconContent::SetFlipVertical(bool AValue)
{
    if (FFlipVertical == AValue)
        return false;
    FFlipVertical = AValue;
    FPropChangeActions |= paSetFlipVertical;
    Invalidate();
    return true;
}

bool TIconContent::SetRotationAngle(TRotationAngle AValue)
{
    if (FRotationAngle == AValue)
        return false;
    FRotationAngle = AValue;
    FPropChangeActions |= paSetRotation;
    Invalidate();
    return true;
}

void TIconContent::SetIconData(IIconAssetData *AData)
{
    if (AData) {
        FSvgData->Clear();
        if (AData != FIconData.get())
            FIconData->Assign(AData);
    } else {
        FIconData->Clear();
    }
    Invalidate();
}

void TIconContent::SetSvgData(ISvgAssetData *AData)
{
    FPropChangeActions |= paSetfontIcon;
    if (AData) {
        FIconData->Clear();
        if (AData != FSvgData.get())
            FSvgData->Assign(AData);
    } else {
        FSvgData->Clear();
    }
    Invalidate();
}

void TIconContent::Invalidate()
{
    if (!IsSvgMode()) {
        if (FSvgImage)
            FSvgImage->SetVisible(false);
        FDrawingBmp.reset();
    }
    if (OnInvalidate)
        OnInvalidate();
    FHost->Repaint();
}

void TIconContent::SetSvgImageVisible(bool AValue)
{
    if (FSvgImage)
        FSvgImage->SetVisible(AValue);
}

void TIconContent::Resize()
{
    if (FSvgImage)
        FSvgImage->SetSize(FHost->Width(), FHost->Height());
}

void TIconContent::EnsureSvgImage()
{
    if (FSvgImage)
        return;
    auto *svg = new TSVG2Control(FHost);
    svg->SetParentControl(FHost);
    svg->SetAutoViewBox(true);
    svg->SetSize(FHost->Width(), FHost->Height());
    svg->SetPosition(QPointF(0, 0));
    svg->SetHitTest(false);
    svg->SetVisible(false);
    FSvgImage = svg;
}

void TIconContent::Prepare()
{
    if (IsSvgMode())
        PrepareSvg();
    else if (!FDrawingBmp && !FIconData->IsEmpty())
        PrepareBitmap();
}

bool TIconContent::LoadSvgFile(const QString &AURL)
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
    const QStringList before = FSvgImage->SvgLines();
    if (!FSvgImage->SetSvgLines(QString::fromUtf8(stripped).split(QLatin1Char('\n')))) {
        FSvgImage->SetSvgLines(before);
        return false;
    }
    FSvgImage->TagString = AURL;
    return true;
}

void TIconContent::PrepareSvg()
{
    EnsureSvgImage();
    FSvgImage->SetSize(FHost->Width(), FHost->Height());
    FSvgImage->SetRootFillOpacity(FHost->AbsoluteOpacity());
    FSvgImage->SetColor(FColor);
    if (FPropChangeActions.testFlag(paSetFlipVertical))
        FSvgImage->SetFlipVertical(FFlipVertical);
    if (FPropChangeActions.testFlag(paSetFlipHorizontal))
        FSvgImage->SetFlipHorizontal(FFlipHorizontal);
    if (FPropChangeActions.testFlag(paSetfontIcon)) {
        const QString url = FSvgData->GetURL();
        bool loaded = false;
        // Files only from where components may read them.
        if (!url.isEmpty() && url != FSvgImage->TagString && IsComAssetPathAllowed(url) && QFileInfo::exists(url))
            loaded = LoadSvgFile(url);
        if (!loaded)
            if (TBrimSvgAsset *asset =
                    FindSvgIconAsset(SvgIconAssetName(FSvgData->GetFontName(), FSvgData->GetFontCode())))
                FSvgImage->SetSvgLines(asset->Svg());
    }
    if (FPropChangeActions.toInt() != 0) {
        FPropChangeActions = {};
        FSvgImage->SetVisible(true);
        FSvgImage->Repaint();
    }
}

void TIconContent::PrepareBitmap()
{
    const QImage *bitmap = nullptr;
    const QString url = FIconData->GetURL();
    if (url.isEmpty() || IsComAssetPathAllowed(url))
        bitmap = FIconData->GetBitmap();
    else
        FIconData->SetURL(QString());
    if (!bitmap || bitmap->isNull()) {
        bitmap = nullptr;
        if (TBrimIconAsset *asset = FindPngIconAsset(FIconData->GetID())) {
            FIconData->SetBitmap(&asset->Bitmap());
            FIconData->SetURL(asset->URL());
            bitmap = FIconData->GetBitmap();
        }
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

void TIconContent::Draw(TCanvas &Canvas, const QRectF &ARect, float AOpacity)
{
    if (IsSvgMode())
        return;
    if (!FDrawingBmp) {
        TStrokeBrush stroke(TBrushKind::Solid, FColor);
        stroke.Thickness = ARect.width() > 64 ? 2 : 1;
        const float radius = static_cast<float>(ARect.width() * 0.125);
        Canvas.DrawRect(DeflateRect(ARect, stroke.Thickness / 2.0), radius, radius, AllCorners, AOpacity, stroke);
        return;
    }
    if (FDrawingBmp->width() != 0)
        Canvas.DrawBitmap(*FDrawingBmp, QRectF(FDrawingBmp->rect()), ARect, AOpacity);
}

TBasicIcon::TBasicIcon(TControl *AOwner) : TAbstractBasicControl(AOwner), FContent(this) {}

TBasicIcon::~TBasicIcon() = default;
