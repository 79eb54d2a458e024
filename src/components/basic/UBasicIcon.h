#pragma once
// An icon of the icon libraries drawn inside a control: an SVG icon of an
// icon font, rendered by a child SVG control, or a bitmap icon tinted with
// the icon colour (flipped and turned as asked). TIconContent holds the icon
// and does the preparing and drawing for whichever control shows it: the
// light TBasicIcon control and the page's icon component.
#include "components/basic/UBasicAbstractControl.h"
#include "components/core/UWorkerTypes.h"
#include "platform/PlatformSvgControl.h"
#include "resources/UBrimTypes.h"

#include <QFlags>
#include <QPointer>

#include <functional>
#include <memory>

class TIconContent
{
public:
    enum TPropChangeAction {
        paSetfontIcon = 1,
        paSetColor = 2,
        paSetFlipVertical = 4,
        paSetFlipHorizontal = 8,
        paSetRotation = 16,
    };
    Q_DECLARE_FLAGS(TPropChangeActions, TPropChangeAction)

    // The host shows the icon: it parents the SVG child and is repainted.
    explicit TIconContent(TControl *AHost);
    ~TIconContent();
    TIconContent(const TIconContent &) = delete;
    TIconContent &operator=(const TIconContent &) = delete;

    TAlphaColor Color() const { return FColor; }
    // Stored opaque.
    void SetColor(TAlphaColor AValue);
    bool FlipHorizontal() const { return FFlipHorizontal; }
    bool SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FFlipVertical; }
    bool SetFlipVertical(bool AValue);
    TRotationAngle RotationAngle() const { return FRotationAngle; }
    bool SetRotationAngle(TRotationAngle AValue);
    TIconAssetData *IconData() const { return FIconData.get(); }
    // Nothing given clears the bitmap icon; an icon given clears the SVG icon.
    void SetIconData(IIconAssetData *AData);
    TSvgAssetData *SvgData() const { return FSvgData.get(); }
    void SetSvgData(ISvgAssetData *AData);
    bool IsSvgMode() const { return !FSvgData->IsEmpty(); }
    TPropChangeActions PendingActions() const { return FPropChangeActions; }
    void AddPendingAction(TPropChangeAction AAction) { FPropChangeActions |= AAction; }

    // Bitmap mode: hides the SVG child and drops the drawing bitmap; then the
    // host repaints. The hook runs before the repaint.
    void Invalidate();
    std::function<void()> OnInvalidate;

    TSVG2Control *SvgImage() const { return FSvgImage; }
    void SetSvgImageVisible(bool AValue);
    // Keeps the SVG child on the host's size.
    void Resize();
    // Creates the SVG child when the icon is an SVG icon and there is none.
    void EnsureSvgImage();
    // Before painting: applies pending changes to the SVG child, or builds the
    // drawing bitmap.
    void Prepare();
    // The placeholder outline, the drawing bitmap, or nothing (SVG mode).
    void Draw(TCanvas &Canvas, const QRectF &ARect, float AOpacity);
    const QImage *DrawingBmp() const { return FDrawingBmp.get(); }

private:
    void PrepareSvg();
    void PrepareBitmap();
    bool LoadSvgFile(const QString &AURL);

    TControl *FHost;
    std::unique_ptr<QImage> FDrawingBmp;
    std::unique_ptr<TIconAssetData> FIconData;
    std::unique_ptr<TSvgAssetData> FSvgData;
    TRotationAngle FRotationAngle = TdZero;
    bool FFlipHorizontal = false;
    bool FFlipVertical = false;
    QPointer<TSVG2Control> FSvgImage;
    TPropChangeActions FPropChangeActions;
    TAlphaColor FColor = 0xFF666666;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TIconContent::TPropChangeActions)

class TBasicIcon : public TAbstractBasicControl
{
    Q_OBJECT

public:
    explicit TBasicIcon(TControl *AOwner = nullptr);
    ~TBasicIcon() override;

    TAlphaColor Color() const { return FContent.Color(); }
    void SetColor(TAlphaColor AValue) { FContent.SetColor(AValue); }
    bool FlipHorizontal() const { return FContent.FlipHorizontal(); }
    void SetFlipHorizontal(bool AValue) { FContent.SetFlipHorizontal(AValue); }
    bool FlipVertical() const { return FContent.FlipVertical(); }
    void SetFlipVertical(bool AValue) { FContent.SetFlipVertical(AValue); }
    TRotationAngle RotationAngle() const { return FContent.RotationAngle(); }
    void SetRotationAngle(TRotationAngle AValue) { FContent.SetRotationAngle(AValue); }
    TIconAssetData *IconData() const { return FContent.IconData(); }
    void SetIconData(IIconAssetData *AData) { FContent.SetIconData(AData); }
    TSvgAssetData *SvgData() const { return FContent.SvgData(); }
    void SetSvgData(ISvgAssetData *AData) { FContent.SetSvgData(AData); }
    void SetSvgImageVisible(bool AValue) { FContent.SetSvgImageVisible(AValue); }
    TIconContent &Content() { return FContent; }

protected:
    void PrepareContent(TCanvas &Canvas) override { FContent.Prepare(); }
    void DrawContent(TCanvas &Canvas) override { FContent.Draw(Canvas, LocalRect(), AbsoluteOpacity()); }
    void Resize() override
    {
        TAbstractBasicControl::Resize();
        FContent.Resize();
    }

private:
    TIconContent FContent;
};
