#pragma once
// An icon of the icon libraries drawn inside a component: an SVG icon shown
// by a child SVG control, or a bitmap icon tinted, flipped and turned.
#include "components/basic/UBasicAbstractControl.h"
#include "components/basic/UBrimComGraphics.h"
#include "components/core/UWorkerTypes.h"

#include <QStringList>

#include <functional>
#include <memory>

// The icon libraries, as the icon controls look assets up in them. The icon
// subsystem registers its manager; without one nothing is found.
struct TIconAssetFinder
{
    // By file name: font name, "_", the code as four or more hexadecimal
    // digits and ".svg".
    std::function<TBrimSvgAsset *(const QString &AName)> FindSvgAsset;
    std::function<TBrimIconAsset *(const QString &AID)> FindPngAsset;
};
void RegisterIconAssetFinder(TIconAssetFinder AFinder);
const TIconAssetFinder &IconAssetFinder();
// "tviconfontB_E904.svg" for font "tviconfontB" and code 0xE904.
QString SvgAssetFileName(const QString &AFontName, int ACode);

// Renders SVG text with an automatic view box, recoloured by Color (every
// painted pixel takes the colour, its coverage kept), at a fill opacity and
// optionally mirrored. TagString is the file it shows.
class TSvgImageControl : public TControl
{
    Q_OBJECT
public:
    explicit TSvgImageControl(TControl *AOwner = nullptr);

    const QStringList &Svg() const { return FSvg; }
    void SetSvg(const QStringList &ALines);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    float FillOpacity() const { return FFillOpacity; }
    void SetFillOpacity(float AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    QString TagString;
    // Whether the text parsed as SVG.
    bool IsValid() const { return FValid; }

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QStringList FSvg;
    QByteArray FData;
    QRectF FViewBox;
    bool FValid = false;
    TAlphaColor FColor = 0xFF000000;
    float FFillOpacity = 1;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
};

class TBasicIcon : public TAbstractBasicControl
{
    Q_OBJECT
public:
    enum TPropChangeAction : int {
        paSetfontIcon = 1,
        paSetColor = 2,
        paSetFlipVertical = 4,
        paSetFlipHorizontal = 8,
        paSetRotation = 16
    };

    explicit TBasicIcon(TControl *AOwner = nullptr);
    ~TBasicIcon() override;

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    void SetFlipVertical(bool AValue);
    TRotationAngle RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(TRotationAngle AValue);
    TIconAssetData *IconData() const { return FIconData.get(); }
    void SetIconData(IIconAssetData *AData);
    TSvgAssetData *SvgData() const { return FSvgData.get(); }
    void SetSvgData(ISvgAssetData *AData);
    void SetSvgImageVisible(bool AVisible);

    bool IsSvgMode() const { return !FSvgData->IsEmpty(); }
    int PropChangeActions() const { return FPropChangeActions; }
    TSvgImageControl *SvgImage() const { return FSvgImage; }
    const QImage *DrawingBmp() const { return FDrawingBmp.get(); }

protected:
    void PrepareContent() override;
    void DrawContent(TCanvas &Canvas) override;
    void Resize() override;

private:
    void InvalidateIcon();
    void EnsureSvgImage();
    void PrepareSvg();
    void PrepareBitmap();

    std::unique_ptr<QImage> FDrawingBmp;
    std::unique_ptr<TIconAssetData> FIconData;
    std::unique_ptr<TSvgAssetData> FSvgData;
    TRotationAngle FRotationAngle = TdZero;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
    TSvgImageControl *FSvgImage = nullptr;
    int FPropChangeActions = 0;
    TAlphaColor FColor = 0xFF000000;
};
