#include "editor/UBrimShellFrame.h"

#include "editor/UPageWorkerParams.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

bool IsPhoneOrTablet(TBrimPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad;
}

bool SameRatio(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

TBrimShellFrame::TBrimShellFrame(TControl *AOwner, TBrimWorkerParams *AParams)
    : TControl(AOwner), FWorkerParams(AParams)
{
    SetHitTest(false);
    SetAlign(TAlignLayout::Client);
    if (FWorkerParams)
        SetUseDefaultTheme(FWorkerParams->IsShellFrameDrawDefault());
}

TBrimShellFrame::TDeviceMetrics TBrimShellFrame::MetricsOf(TShellOS AOS, TBrimPlatform APlatform, bool ANotch)
{
    const bool phone = APlatform == MtMobile;
    if (AOS == SoIOS) {
        if (phone && ANotch)
            return {415, 848, 375, 812, 18, 18, 20, 20};
        if (phone)
            return {854, 1771, 760, 1342, 213, 214, 48, 44};
        return {1404, 2000, 1251, 1663, 162, 172, 78, 76};
    }
    if (phone)
        return {756, 1434, 685, 1218, 117, 99, 36, 35};
    return {1009, 1633, 892, 1298, 172, 164, 61, 55};
}

TBrimPageDocument *TBrimShellFrame::PageDocument() const
{
    return FCurrentPage ? FCurrentPage->PageDocument() : nullptr;
}

bool TBrimShellFrame::HasNotch() const
{
    TBrimPageDocument *doc = PageDocument();
    if (FShellOS != SoIOS || !doc || !IsPhoneOrTablet(FProjectPlatform))
        return false;
    const QSize s = doc->DefaultPageSize();
    const int longer = std::max(s.width(), s.height());
    if (longer <= 0)
        return false;
    const float ratio = static_cast<float>(std::min(s.width(), s.height())) / static_cast<float>(longer);
    return SameRatio(ratio, 414.0f / 896.0f) || SameRatio(ratio, 375.0f / 812.0f);
}

void TBrimShellFrame::SetContentSize(const QSizeF &AValue)
{
    if (FContentSize == AValue)
        return;
    FContentSize = AValue;
    FContentRect = QRectF(FContentRect.topLeft(), AValue);
    Repaint();
}

void TBrimShellFrame::RefreshSize(const QSizeF &ASize)
{
    FShellSize = ASize;
    FContentSize = QSizeF(ASize.width() - FFramePadding.Left - FFramePadding.Width(),
                          ASize.height() - FFramePadding.Top - FFramePadding.Height());
    FContentRect = QRectF(QPointF(FFramePadding.Left, FFramePadding.Top), FContentSize);
}

void TBrimShellFrame::SetCurrentPage(TBrimPage *APage)
{
    FCurrentPage = APage;
    TBrimPageDocument *doc = PageDocument();
    if (!doc)
        return;
    FScreenOrientation = doc->ScreenOrientation();
    FProjectPlatform = doc->BrimPlatform();
    // The editor always shows the plain outline; device looks are the preview's.
    FShellDrawModel = SmWireframe;
    FShellOS = SoAndroid;
    FColor = doc->BackgroundColor();
    if (FWorkerParams)
        SetUseDefaultTheme(FWorkerParams->IsShellFrameDrawDefault());
    ApplyShellProperties();
}

void TBrimShellFrame::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    if (IsPhoneOrTablet(FProjectPlatform) && !AValue) {
        FShellDrawModel = SmWireframe;
        FShellOS = SoAndroid;
    }
}

void TBrimShellFrame::SetScreenOrientation(TBrimScreenOrientation AValue)
{
    FScreenOrientation = AValue;
    ApplyShellProperties();
}

void TBrimShellFrame::SetProjectPlatform(TBrimPlatform AValue)
{
    FProjectPlatform = AValue;
    ApplyShellProperties();
}

void TBrimShellFrame::SetShellDrawModel(TShellDrawMode AValue)
{
    FShellDrawModel = AValue;
    ApplyShellProperties();
}

void TBrimShellFrame::SetShellOS(TShellOS AValue)
{
    FShellOS = AValue;
    ApplyShellProperties();
}

void TBrimShellFrame::ApplyShellProperties()
{
    const TBounds oldPadding = FFramePadding;
    const QSizeF oldShell = FShellSize;
    CalcContentSize();
    LayoutFrame();
    Repaint();
    if (oldPadding == FFramePadding && oldShell == FShellSize)
        return;
    // Told one tick later, as the device looks are; the worker re-sizes then.
    if (!FChangePending) {
        FChangePending = true;
        QTimer::singleShot(1, this, [this] {
            FChangePending = false;
            if (OnShellChange)
                OnShellChange(this);
        });
    }
}

void TBrimShellFrame::CalcContentSize()
{
    TBrimPageDocument *doc = PageDocument();
    if (!doc)
        return;
    QSizeF size = doc->DefaultPageSize();
    if ((FProjectPlatform == MtWeb || FProjectPlatform == MtDesktop || FProjectPlatform == MtCustom) &&
        !doc->PageSize().isEmpty())
        size = doc->PageSize();
    if (size.width() == 0 && size.height() == 0) {
        switch (FProjectPlatform) {
        case MtDesktop:
            size = QSizeF(800, 600);
            break;
        case MtWeb:
            size = QSizeF(1100, 6000);
            break;
        case MtCustom:
            size = QSizeF(640, 480);
            break;
        case MtBlank:
            size = QSizeF(6000, 6000);
            break;
        default:
            size = FContentSize;
            break;
        }
    }
    if (IsPhoneOrTablet(FProjectPlatform) && FScreenOrientation != FDefaultScreenOrientation)
        size.transpose();
    FContentSize = size;
}

void TBrimShellFrame::LayoutFrame()
{
    const float cw = static_cast<float>(FContentSize.width());
    const float ch = static_cast<float>(FContentSize.height());
    float l = 0, t = 0, r = 0, b = 0;
    if (FProjectPlatform == MtDesktop) {
        l = 8;
        t = 30;
        r = 8;
        b = 8;
    } else if (IsPhoneOrTablet(FProjectPlatform)) {
        if (FShellDrawModel == SmNone) {
            t = 10;
            b = 10;
        } else {
            const TDeviceMetrics m = MetricsOf(FShellOS, FProjectPlatform, HasNotch());
            const bool landscape = FScreenOrientation == MoLandscape;
            float sx = landscape ? ch / m.InterSizeX : cw / m.InterSizeX;
            float sy = landscape ? cw / m.InterSizeY : ch / m.InterSizeY;
            if (sx > 1) {
                sy /= sx;
                sx = 1;
            }
            if (sy > 1) {
                sx /= sy;
                sy = 1;
            }
            if (!landscape) {
                l = m.BorderLeft * sx;
                t = m.BorderTop * sy;
                r = m.BorderRight * sx;
                b = m.BorderBottom * sy;
            } else {
                l = m.BorderTop * sy;
                t = m.BorderRight * sx;
                r = m.BorderBottom * sy;
                b = m.BorderLeft * sx;
            }
        }
    }
    FFramePadding = TBounds{l, t, l + r, t + b};
    FContentRect = QRectF(std::round(l), std::round(t), std::round(cw), std::round(ch));
    FShellSize = QSizeF(cw + l + r, ch + t + b);
}

void TBrimShellFrame::SetPageworkerScale(float AValue)
{
    FPageworkerScale = AValue;
    Repaint();
}

void TBrimShellFrame::SetIsShowGrid(bool AValue)
{
    FIsShowGrid = AValue;
    Repaint();
}

void TBrimShellFrame::SetGridSize(int AValue)
{
    FGridSize = AValue;
    Repaint();
}

void TBrimShellFrame::SetGridColor(quint32 AValue)
{
    FGridColor = AValue;
    Repaint();
}

void TBrimShellFrame::SetColor(quint32 AValue)
{
    FColor = AValue;
    Repaint();
}

void TBrimShellFrame::SetFillColor(quint32 AValue)
{
    FFillColor = AValue;
    Repaint();
}

void TBrimShellFrame::SetBorderColor(quint32 AValue)
{
    FBorderColor = AValue;
    Repaint();
}

void TBrimShellFrame::SetUseDefaultTheme(bool AValue)
{
    FUseDefaultTheme = AValue;
    if (AValue) {
        FFillColor = 0xFF666666;
        FBorderColor = 0xFF707070;
    } else if (FWorkerParams) {
        FFillColor = FWorkerParams->ShellFrameFillColor();
        FBorderColor = FWorkerParams->ShellFrameStrokeColor();
    }
    Repaint();
}

void TBrimShellFrame::SetDragIndicatorVisible(bool AValue)
{
    FDragIndicatorVisible = AValue;
    Repaint();
}

void TBrimShellFrame::Paint(TCanvas &Canvas)
{
    const float W = Width();
    const float H = Height();
    if (W * H == 0)
        return;
    const float s = FPageworkerScale == 0 ? 1.0f : FPageworkerScale;
    const QRectF content(QPointF(FFramePadding.Left, FFramePadding.Top), FContentSize);
    const TAlphaColor outline = FIsPreview ? 0xFFE0E0E0 : FBorderColor;
    const float thick = 1.0f / s;

    if (FProjectPlatform == MtDesktop) {
        const QRectF r = LocalRect();
        Canvas.FillRect(r, 6, 6, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, 0xFF505050));
        TStrokeBrush stroke(TBrushKind::Solid, outline);
        stroke.Thickness = thick;
        Canvas.DrawRect(r.adjusted(thick / 2, thick / 2, -thick / 2, -thick / 2), 6, 6, AllCorners,
                        AbsoluteOpacity(), stroke);
        if (FCurrentPage) {
            TTextLayoutParams title;
            title.Text = FCurrentPage->Title();
            title.Color = 0xFFFFFFFF;
            Canvas.FillText(QRectF(QPointF(10, 5), QPointF(W - 28 - FFramePadding.Right, 20)), title,
                            AbsoluteOpacity());
        }
        TStrokeBrush cross(TBrushKind::Solid, 0xAAFFFFFF);
        cross.Thickness = 2;
        cross.Join = TStrokeJoin::Bevel;
        const QRectF c(W - 8 - FFramePadding.Right, (FFramePadding.Top - 8) / 2, 8, 8);
        Canvas.DrawLine(c.topLeft(), c.bottomRight(), AbsoluteOpacity(), cross);
        Canvas.DrawLine(c.topRight(), c.bottomLeft(), AbsoluteOpacity(), cross);
    } else if (IsPhoneOrTablet(FProjectPlatform) && FShellDrawModel == SmWireframe) {
        QSize projectSize;
        if (TBrimPageDocument *doc = PageDocument())
            projectSize = doc->DefaultPageSize();
        const float side = projectSize.isEmpty() ? 384.0f
                                                 : static_cast<float>(std::min(projectSize.width(), projectSize.height()));
        const bool iosPhone = FShellOS == SoIOS && FProjectPlatform == MtMobile;
        const float radius = side / (iosPhone ? 6.0f : 16.0f);
        const QRectF r = LocalRect().adjusted(thick / 2, thick / 2, -thick / 2, -thick / 2);
        if (!FIsPreview)
            Canvas.FillRect(r, radius, radius, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, FFillColor));
        TStrokeBrush stroke(TBrushKind::Solid, outline);
        stroke.Thickness = thick;
        Canvas.DrawRect(r, radius, radius, AllCorners, AbsoluteOpacity(), stroke);
        if (!FIsPreview && FDragIndicatorVisible) {
            TStrokeBrush grip(TBrushKind::Solid, 0xFFFAFAFA);
            grip.Thickness = 2;
            const float gl = W / 2 - 20 + 1;
            const float gt = std::floor(H - FFramePadding.Height() / 4 - 5);
            for (float y : {gt, gt + 5, gt + 10})
                Canvas.DrawLine(QPointF(gl, y), QPointF(gl + 40, y), AbsoluteOpacity(), grip);
            TStrokeBrush cam(TBrushKind::Solid, 0xFFFAFAFA);
            const QPointF centre = FScreenOrientation == MoLandscape ? QPointF(FFramePadding.Left / 2, H / 2)
                                                                     : QPointF(W / 2, FFramePadding.Top / 2);
            Canvas.DrawEllipse(QRectF(centre - QPointF(2.5, 2.5), QSizeF(5, 5)), AbsoluteOpacity(), cam);
        }
    }

    if (!(FIsPreview && IsPhoneOrTablet(FProjectPlatform)))
        Canvas.FillRect(content, 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, FColor));

    if (!FIsPreview && FIsShowGrid && FGridSize >= 1) {
        const float t = 1.0f / std::max(s, 1.0f);
        const float x0 = std::round(content.left());
        const float y0 = std::round(content.top());
        TStrokeBrush line(TBrushKind::Solid, FGridColor);
        line.Thickness = t;
        int k = 1;
        for (float x = x0 + FGridSize; x < content.right(); x = x0 + (++k) * FGridSize)
            Canvas.DrawLine(QPointF(x - t / 2, y0 + 1), QPointF(x - t / 2, content.bottom() - 1),
                            AbsoluteOpacity() * (k % 4 == 0 ? 1.0f : 0.3f), line);
        k = 1;
        for (float y = y0 + FGridSize; y < content.bottom(); y = y0 + (++k) * FGridSize)
            Canvas.DrawLine(QPointF(x0 + 1, y - t / 2), QPointF(content.right() - 1, y - t / 2),
                            AbsoluteOpacity() * (k % 4 == 0 ? 1.0f : 0.3f), line);
    }
}
