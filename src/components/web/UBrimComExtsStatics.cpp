// The static skin components.
#include "components/web/UBrimComExtsStatics.h"

#include "components/web/UBrimWebHelpers.h"
#include "libs/vxlib/UGraphicsUtils.h"

#include <cmath>

void TBrimStaticSkinCom::DrawCustomSkin(TCanvas &Canvas)
{
    // A component without a model skin draws nothing here. The log call is the once-only kind
    // because painting repeats.
    if (UsesModelSkin()) {
        webcoms::LogPictureMissingOnce(TypeID(), QStringLiteral("skin"));
        webcoms::DrawMissingPicture(Canvas, LocalRect(), AbsoluteOpacity());
    }
}

void TBrimQRCode::InitializeCom()
{
    TBrimStaticSkinCom::InitializeCom();
    // Set after the base call so that this size wins over one the base may have set.
    SetSize(120, 120);
}

void TBrimCalendar::InitializeCom()
{
    TBrimStaticSkinCom::InitializeCom();
    SetIsAutoDrawSkin(true);
    SetSize(180, 150);
    // May be null; DrawCom then paints the placeholder instead.
    FBgBmp = webcoms::ModelAsset(this, 0);
}

void TBrimCalendar::DrawCom(TCanvas &Canvas)
{
    TBrimStaticSkinCom::DrawCom(Canvas);
    if (FBgBmp.isNull()) {
        webcoms::DrawMissingPicture(Canvas, LocalRect(), AbsoluteOpacity());
        return;
    }
    // Stretches the whole picture to the component without keeping its proportions: a 360 x 150
    // picture at 180 x 150 is halved in width only.
    Canvas.DrawBitmap(FBgBmp, QRectF(FBgBmp.rect()), LocalRect(), AbsoluteOpacity());
}

void TBrimVolumeSlider::InitializeCom()
{
    TBrimStaticSkinCom::InitializeCom();
    SetSizeModes(TDirections{SmHori});
    FVolumeBmp = webcoms::ModelAsset(this, 0);
    if (FVolumeBmp.isNull())
        SetSize(70, 18);
    else
        SetSize(FVolumeBmp.width(), FVolumeBmp.height());
}

void TBrimVolumeSlider::DrawCom(TCanvas &Canvas)
{
    TBrimStaticSkinCom::DrawCom(Canvas);
    if (FVolumeBmp.isNull()) {
        webcoms::DrawMissingPicture(Canvas, LocalRect(), AbsoluteOpacity());
        return;
    }
    // 49 and 65 are fixed here and not derived from FVolumeBmp, so replacing the asset does not
    // adjust them.
    DrawBitmapEx(Canvas.Painter(), FVolumeBmp, LocalRect(), 49, 65, false, AbsoluteOpacity());
}

void TBrimVideoPlayer::InitializeCom()
{
    TBrimStaticSkinCom::InitializeCom();
    FBmp = webcoms::ModelAsset(this, 0);
    // Must come from the same asset index as FBmp, because ScreenRect combines the two.
    FScale9 = webcoms::ModelAssetScale9(this, 0);
    if (FBmp.isNull())
        SetSize(295, 197);
    else
        SetSize(FBmp.width(), FBmp.height());
}

QRectF TBrimVideoPlayer::ScreenRect() const
{
    if (FBmp.isNull())
        return QRectF();
    // Top and bottom margins keep their picture size while the middle grows. With a picture 197
    // high, top 30 and bottom 160, the lower margin is 37, so a 400 x 300 player gives (2, 30) to
    // (398, 263).
    return QRectF(QPointF(2, FScale9.top()), QPointF(Width() - 2, Height() - (FBmp.height() - FScale9.bottom())));
}

void TBrimVideoPlayer::DrawCom(TCanvas &Canvas)
{
    TBrimStaticSkinCom::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    if (FBmp.isNull()) {
        webcoms::DrawMissingPicture(Canvas, LocalRect(), opacity);
        return;
    }
    const QRectF screen = ScreenRect();
    // A small player can turn the rectangle inside out: at height 60 those margins give bottom 23
    // above top 30. The white goes down first so the frame is drawn over it.
    if (screen.width() > 0 && screen.height() > 0)
        Canvas.FillRect(screen, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    // Corners scale down on a player smaller than its picture.
    DrawBitmapSlices(Canvas.Painter(), FBmp, webcoms::NinePatchCentre(FScale9), ssAll, false, false, true, true, false,
                     LocalRect(), opacity);
}

void TBrimMediaControl::InitializeCom()
{
    TBrimStaticSkinCom::InitializeCom();
    SetSize(108, 34);
}

void TBrimMap::InitializeCom()
{
    TBrimStaticSkinCom::InitializeCom();
    SetSize(200, 180);
}

void TBrimToolbarBase::InitializeCom()
{
    TBrimStaticSkinCom::InitializeCom();
    SetSizeModes(TDirections{SmHori});
    const QImage skin = webcoms::ModelSkin(this);
    const QSizeF size = skin.isNull() ? QSizeF(MeasuredSize()) : QSizeF(skin.size());
    // Without a usable size, the size and minimum left by the base stay in place.
    if (size.width() > 0 && size.height() > 0) {
        SetSize(size.width(), size.height());
        SetMinSize(size);
    }
}

void TBrimToolbarBase::DrawComSkin(TCanvas &Canvas)
{
    // White goes under the skin, so it shows through wherever the skin is transparent.
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    TBrimStaticSkinCom::DrawComSkin(Canvas);
}
