/*
 * Lays out and paints the device shell around a page: a desktop window, a phone or a tablet, with
 * the page background and grid where they apply. Changes of page, platform, orientation, draw mode
 * or OS raise flags and meet in ApplyShellProperties, which works out content size, borders and
 * piece rectangles at once. Pictures and the OnShellChange call wait for a one-shot timer, so a
 * run of changes costs one reload. UpdateShellFace and PrepareSnapshotLook do the same work
 * without waiting. Painting reads the resulting fields and can be split into a part behind the
 * page and a part over it.
 */
#include "editor/UBrimShellFrame.h"

#include "editor/UPageWorkerParams.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "libs/vxlib/USysUtils.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

bool IsPhoneOrTablet(TBrimPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad;
}

// The tolerance is relative to the larger value, one part in 100000, which absorbs float rounding
// but keeps close device ratios apart. Two zeros compare as equal.
bool SameRatio(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

// The notch phone's picture is three times the size of its metrics.
constexpr float NotchPictureWidth = 1245;
// Both piece sizes are in pixels of the notch picture, so they are scaled by frame width / 1245. A
// frame 415 wide gives 1/3, and a piece of about 205.7 by 29.3.
constexpr float NotchPieceWidth = 617;
constexpr float NotchPieceHeight = 88;

} // namespace

static void BrimInitShellFrameResources()
{
    // The function-local static runs its lambda once, however many frames are constructed.
    static const bool done = [] {
        BRIM_INIT_RESOURCE(ShellFrameRes);
        return true;
    }();
    Q_UNUSED(done)
}

TBrimShellFrame::TBrimShellFrame(TControl *AOwner, TBrimWorkerParams *AParams)
    : TControl(AOwner), FWorkerParams(AParams)
{
    BrimInitShellFrameResources();
    // The shell takes no pointer input, so presses reach the controls it lies with even while it
    // is in front of the page.
    SetHitTest(false);
    SetAlign(TAlignLayout::Client);
    if (FWorkerParams)
        SetUseDefaultTheme(FWorkerParams->IsShellFrameDrawDefault());
    // Each start() restarts the pending timer, so several setters called in a row end in a single
    // tick.
    FPropertiesChangeTimer.setInterval(1);
    FPropertiesChangeTimer.setSingleShot(true);
    connect(&FPropertiesChangeTimer, &QTimer::timeout, this, [this] {
        // The flags and the pending mark are copied and cleared before OnShellChange runs. A
        // change made inside that handler therefore raises them afresh and gets its own tick.
        const bool flags = FOSChanged || FDrawModelChanged || FPlatformChanged || FScreenOrientationChanged;
        const bool resized = FChangePending;
        FChangePending = false;
        // A change of size alone keeps the loaded pictures. The order matters when they are
        // reloaded, since the centre rectangles are computed from the picture sizes.
        if (flags || !FPicturesLoaded) {
            LoadPictures();
            CalcCenterRects();
        }
        FOSChanged = FDrawModelChanged = FPlatformChanged = FScreenOrientationChanged = false;
        if ((flags || resized) && OnShellChange)
            OnShellChange(this);
        Repaint();
        if (QGraphicsItem *p = parentItem(); p && p->parentItem())
            p->parentItem()->update();
    });
}

// Builds the resource name from device, part and mode; an empty result means there is no such
// picture. An iOS phone without a notch in wireframe mode gives "iphone_top_center_wireframe" for
// the part "top_center". The part "whole" exists in normal mode only.
QString TBrimShellFrame::PictureName(TShellOS AOS, TShellDrawMode AMode, TBrimPlatform APlatform, bool ANotch,
                                     const QString &APart)
{
    if (!IsPhoneOrTablet(APlatform) || AMode == SmNone)
        return QString();
    const bool phone = APlatform == MtMobile;
    const bool notch = phone && ANotch && AOS == SoIOS;
    const bool whole = APart == QLatin1String("whole");
    if (whole && AMode != SmNormal)
        return QString();
    // The notch phone has a notch piece on top and nothing else of its own.
    if (notch && (AMode != SmNormal || APart == QLatin1String("bottom_center")))
        return QString();
    QString device;
    if (AOS == SoIOS)
        device = notch ? QStringLiteral("iphone_x") : phone ? QStringLiteral("iphone") : QStringLiteral("ipad");
    else
        device = phone ? QStringLiteral("android") : QStringLiteral("tablet");
    QString name = device + QLatin1Char('_') + APart;
    if (AMode == SmWireframe)
        name += QStringLiteral("_wireframe");
    return name;
}

void TBrimShellFrame::LoadPictures()
{
    // All three are cleared first, so a picture the new settings lack cannot survive from the old
    // ones.
    FBorderBmp = QImage();
    FTopCenter = QImage();
    FBottomCenter = QImage();
    // Set before the early return: a platform without pictures counts as loaded too, and the timer
    // does not try again at every tick.
    FPicturesLoaded = true;
    if (!IsPhoneOrTablet(FProjectPlatform))
        return;
    const bool notch = HasNotch();
    const auto load = [&](const QString &APart) {
        const QString name = PictureName(FShellOS, FShellDrawModel, FProjectPlatform, notch, APart);
        if (name.isEmpty())
            return QImage();
        QImage image(QStringLiteral(":/shell/") + name + QStringLiteral(".png"));
        // The files are stored upright. A quarter turn counterclockwise moves the top of the
        // device to the left, which is where CenterPieceRect and LayoutFrame expect it in
        // landscape.
        if (!image.isNull() && FScreenOrientation == MoLandscape)
            image = image.transformed(QTransform().rotate(-90));
        return image;
    };
    FTopCenter = load(QStringLiteral("top_center"));
    FBottomCenter = load(QStringLiteral("bottom_center"));
    FBorderBmp = load(QStringLiteral("whole"));
}

// Gives the place of the top or bottom centre piece inside the border it belongs to, in frame
// coordinates. It depends on its arguments alone.
QRectF TBrimShellFrame::CenterPieceRect(const QSizeF &APicture, const QSizeF &AFrame, const TBounds &APadding,
                                        bool ATop, bool ALandscape, bool ANotch)
{
    const float W = float(AFrame.width());
    const float H = float(AFrame.height());
    const float pw = float(APicture.width());
    const float ph = float(APicture.height());
    // A missing or empty picture has no place (and gives no scale).
    if (pw <= 0 || ph <= 0)
        return QRectF();
    // The padding's Right and Bottom hold the sum of both borders, so Width() is the right border
    // alone and Height() the bottom one.
    const float T = APadding.Top, B = APadding.Height(), L = APadding.Left, R = APadding.Width();
    QRectF r;
    if (!ALandscape) {
        if (ATop && ANotch) {
            // With W = 415 and T = 18 the scale is 1/3 and the piece starts at about (104.7, 17),
            // 207.7 by 29.3. It overlaps the border by one unit, and the two extra units of width
            // make up for the trimming at the end.
            const float k = W / NotchPictureWidth;
            r = QRectF((W - NotchPieceWidth * k) / 2, T - 1, NotchPieceWidth * k + 2, NotchPieceHeight * k);
        } else if (ATop) {
            // The picture is scaled to fill the border's height and centred across the frame. A
            // border of 100 and a picture of 40 by 200 give a scale of 0.5 and a piece of 20 by
            // 100.
            const float k = T / ph;
            r = QRectF((W - pw * k) / 2, (T - ph * k) / 2, pw * k, ph * k);
        } else {
            const float k = B / ph;
            r = QRectF((W - pw * k) / 2, H - B + (B - ph * k) / 2, pw * k, ph * k);
        }
    } else {
        // In landscape the top piece sits in the left border and the bottom piece in the right
        // one. The pictures are already turned, so their width is what has to fill the border.
        if (ATop && ANotch) {
            const float k = H / NotchPictureWidth;
            r = QRectF(L - 1, (H - NotchPieceWidth * k) / 2, NotchPieceHeight * k, NotchPieceWidth * k + 2);
        } else if (ATop) {
            const float k = L / pw;
            r = QRectF((L - pw * k) / 2, (H - ph * k) / 2, pw * k, ph * k);
        } else {
            const float k = R / pw;
            r = QRectF(W - R + (R - pw * k) / 2, (H - ph * k) / 2, pw * k, ph * k);
        }
    }
    // Whole coordinates first, then one unit off each side. A zero border gives scale 0 and so a
    // negative size here, which isEmpty() reports as empty, and the painting skips it.
    const QRectF rounded(std::round(r.left()), std::round(r.top()), std::round(r.width()), std::round(r.height()));
    return rounded.adjusted(1, 1, -1, -1);
}

void TBrimShellFrame::CalcCenterRects()
{
    FTopCenterRect = QRectF();
    FBottomCenterRect = QRectF();
    if (!IsPhoneOrTablet(FProjectPlatform) || FShellDrawModel == SmNone)
        return;
    // The control's real size wins over the computed one. Before the control has been sized, the
    // computed shell size stands in for it.
    const QSizeF frame = Width() > 0 && Height() > 0 ? QSizeF(Width(), Height()) : FShellSize;
    const bool landscape = FScreenOrientation == MoLandscape;
    const bool notch = HasNotch();
    FTopCenterRect = CenterPieceRect(FTopCenter.size(), frame, FFramePadding, true, landscape, notch);
    FBottomCenterRect = CenterPieceRect(FBottomCenter.size(), frame, FFramePadding, false, landscape, notch);
}

QRectF TBrimShellFrame::boundingRect() const
{
    // The notch phone's rim reaches a little past the frame in the preview.
    const QRectF r = TControl::boundingRect();
    return FIsPreview && HasNotch() ? r.adjusted(-5, -5, 5, 5) : r;
}

// Applies a complete look at once. Unlike the setters it loads the pictures itself and clears the
// flags, so a tick still pending does not load them a second time. OnShellChange is called even
// when nothing differs.
void TBrimShellFrame::UpdateShellFace(const QSizeF &AContentSize, TBrimScreenOrientation APageScreenOrientation,
                                      TBrimScreenOrientation AProjectScreenOrientation, TShellOS AShellOS,
                                      TShellDrawMode ADrawMode)
{
    bool changed = false;
    if (FScreenOrientation != APageScreenOrientation) {
        FScreenOrientation = APageScreenOrientation;
        FScreenOrientationChanged = changed = true;
    }
    if (FShellOS != AShellOS) {
        FShellOS = AShellOS;
        FOSChanged = changed = true;
    }
    if (FShellDrawModel != ADrawMode) {
        FShellDrawModel = ADrawMode;
        FDrawModelChanged = changed = true;
    }
    // The content size comes in the project's orientation. A page turned against it swaps the
    // sides: 375 by 812 becomes 812 by 375.
    const QSizeF size = APageScreenOrientation != AProjectScreenOrientation ? AContentSize.transposed() : AContentSize;
    if (size != FContentSize) {
        FContentSize = size;
        changed = true;
    }
    prepareGeometryChange();
    // The layout runs before the callback, so that the handler reads the new borders and shell
    // size.
    LayoutFrame();
    if (changed || !FPicturesLoaded) {
        LoadPictures();
        FOSChanged = FDrawModelChanged = FPlatformChanged = FScreenOrientationChanged = false;
    }
    if (OnShellChange)
        OnShellChange(this);
    // The handler may have changed the content size or other inputs, so the layout is worked out
    // again from what it left.
    LayoutFrame();
    FContentRect = QRectF(std::round(FFramePadding.Left), std::round(FFramePadding.Top), std::round(FContentSize.width()),
                          std::round(FContentSize.height()));
    CalcCenterRects();
    Repaint();
}

// Each row holds the outer size, the screen size, the two borders along the height and the two
// along the width. In the notch row 375 + 20 + 20 = 415 and 812 + 18 + 18 = 848. LayoutFrame
// scales these numbers to the actual content.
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

// The notch is recognised by the proportions of the document's default page size, not by a device
// name, and only while the shell OS is iOS.
bool TBrimShellFrame::HasNotch() const
{
    TBrimPageDocument *doc = PageDocument();
    if (FShellOS != SoIOS || !doc || !IsPhoneOrTablet(FProjectPlatform))
        return false;
    const QSize s = doc->DefaultPageSize();
    // Shorter over longer side makes the test independent of orientation. The check for zero keeps
    // an empty page size out of the division.
    const int longer = std::max(s.width(), s.height());
    if (longer <= 0)
        return false;
    const float ratio = static_cast<float>(std::min(s.width(), s.height())) / static_cast<float>(longer);
    // The two ratios, about 0.46205 and 0.46182, differ by more than SameRatio allows, so both are
    // needed. A page of 390 by 844 has about 0.46209 and matches neither.
    return SameRatio(ratio, 414.0f / 896.0f) || SameRatio(ratio, 375.0f / 812.0f);
}

// Replaces the content size and its rectangle only; borders and shell size keep their values until
// LayoutFrame runs.
void TBrimShellFrame::SetContentSize(const QSizeF &AValue)
{
    if (FContentSize == AValue)
        return;
    FContentSize = AValue;
    FContentRect = QRectF(FContentRect.topLeft(), AValue);
    Repaint();
}

// The reverse of LayoutFrame: the outer size is given and the current borders are taken off. A
// desktop shell of 816 by 638 leaves 800 by 600, with borders of 8, 30, 8 and 8.
void TBrimShellFrame::RefreshSize(const QSizeF &ASize)
{
    FShellSize = ASize;
    FContentSize = QSizeF(ASize.width() - FFramePadding.Left - FFramePadding.Width(),
                          ASize.height() - FFramePadding.Top - FFramePadding.Height());
    FContentRect = QRectF(QPointF(FFramePadding.Left, FFramePadding.Top), FContentSize);
    CalcCenterRects();
}

void TBrimShellFrame::SetCurrentPage(TBrimPage *APage)
{
    FCurrentPage = APage;
    TBrimPageDocument *doc = PageDocument();
    // Without a document the former look stays as it is and no tick is started.
    if (!doc)
        return;
    // Raises the flag only on a real difference and never lowers it, so a change still waiting for
    // the timer is not lost.
    const auto take = [](auto &AField, auto AValue, bool &AFlag) {
        if (AField != AValue) {
            AField = AValue;
            AFlag = true;
        }
    };
    take(FScreenOrientation, doc->ScreenOrientation(), FScreenOrientationChanged);
    take(FProjectPlatform, doc->BrimPlatform(), FPlatformChanged);
    if (FIsPreview) {
        take(FShellDrawModel, GetAppOption()->Preview.PreviewShellDrawMode, FDrawModelChanged);
        take(FShellOS, GetAppOption()->Preview.PreviewShellOS, FOSChanged);
    } else {
        // The editor always shows the plain outline; device looks are the preview's.
        take(FShellDrawModel, SmWireframe, FDrawModelChanged);
        take(FShellOS, SoAndroid, FOSChanged);
    }
    FColor = doc->BackgroundColor();
    if (FWorkerParams)
        SetUseDefaultTheme(FWorkerParams->IsShellFrameDrawDefault());
    ApplyShellProperties();
}

void TBrimShellFrame::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    prepareGeometryChange();
    if (!IsPhoneOrTablet(FProjectPlatform))
        return;
    if (AValue) {
        SetShellDrawModel(GetAppOption()->Preview.PreviewShellDrawMode);
    } else {
        // The flags are compared before the fields are overwritten. Setting both fields directly
        // needs one ApplyShellProperties instead of the two that the setters would run.
        FDrawModelChanged |= FShellDrawModel != SmWireframe;
        FOSChanged |= FShellOS != SoAndroid;
        FShellDrawModel = SmWireframe;
        FShellOS = SoAndroid;
        ApplyShellProperties();
    }
}

void TBrimShellFrame::SetScreenOrientation(TBrimScreenOrientation AValue)
{
    // Or-ing keeps a change that is still pending: a second call with the same value before the
    // tick must not cancel the reload.
    FScreenOrientationChanged |= FScreenOrientation != AValue;
    FScreenOrientation = AValue;
    ApplyShellProperties();
}

void TBrimShellFrame::SetProjectPlatform(TBrimPlatform AValue)
{
    FPlatformChanged |= FProjectPlatform != AValue;
    FProjectPlatform = AValue;
    ApplyShellProperties();
}

void TBrimShellFrame::SetShellDrawModel(TShellDrawMode AValue)
{
    FDrawModelChanged |= FShellDrawModel != AValue;
    FShellDrawModel = AValue;
    ApplyShellProperties();
}

void TBrimShellFrame::SetShellOS(TShellOS AValue)
{
    FOSChanged |= FShellOS != AValue;
    FShellOS = AValue;
    ApplyShellProperties();
}

// The common end of the property changes. The content size comes first, the borders follow from it
// and the centre rectangles from the borders; changing this order would compute with stale values.
void TBrimShellFrame::ApplyShellProperties()
{
    // The notch phone's rounded screen corners and notch cover the page.
    if (FIsPreview && HasNotch()) {
        BringToFront();
        FInFront = true;
    } else if (FInFront) {
        SendToBack();
        FInFront = false;
    }
    // The old borders and size are kept to find out whether the layout moved. If so, the tick
    // calls OnShellChange even with no flag raised.
    const TBounds oldPadding = FFramePadding;
    const QSizeF oldShell = FShellSize;
    prepareGeometryChange();
    CalcContentSize();
    LayoutFrame();
    CalcCenterRects();
    if (oldPadding != FFramePadding || oldShell != FShellSize)
        FChangePending = true;
    // The pictures follow one tick later; the worker re-sizes then.
    FPropertiesChangeTimer.start();
    Repaint();
}

// Picks the page size from the document, with a fixed fallback per platform. Without a document
// the content size stays unchanged.
void TBrimShellFrame::CalcContentSize()
{
    TBrimPageDocument *doc = PageDocument();
    if (!doc)
        return;
    // Web, desktop and custom projects may override the default by the page's own size, but only
    // if both its sides are positive.
    QSizeF size = doc->DefaultPageSize();
    if ((FProjectPlatform == MtWeb || FProjectPlatform == MtDesktop || FProjectPlatform == MtCustom) &&
        !doc->PageSize().isEmpty())
        size = doc->PageSize();
    // A damaged page may hold a negative size: it counts as none.
    if (size.width() <= 0 && size.height() <= 0) {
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
    // The default size is given in the default orientation, so a phone or tablet page standing the
    // other way swaps its sides.
    if (IsPhoneOrTablet(FProjectPlatform) && FScreenOrientation != FDefaultScreenOrientation)
        size.transpose();
    FContentSize = size;
}

// Derives borders, content rectangle and shell size from the content size. An Android phone page
// of 360 by 640 scales the metrics by 360 / 685 and 640 / 1218, about 0.525 each, giving borders
// of about 18.9 left, 61.5 top, 18.4 right and 52 bottom.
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
            // The metrics describe the upright device. In landscape its width is therefore
            // measured against the content's height, and its height against the content's width.
            float sx = landscape ? ch / m.InterSizeX : cw / m.InterSizeX;
            float sy = landscape ? cw / m.InterSizeY : ch / m.InterSizeY;
            // Borders shrink with a small page but never grow past their metrics. Scales of 2 and
            // 1 become 1 and 0.5: the larger is cut to 1 and the other keeps its proportion to it.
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
                // The counterclockwise turn of the pictures, applied to the borders: top goes to
                // the left, right to the top, bottom to the right and left to the bottom.
                l = m.BorderTop * sy;
                t = m.BorderRight * sx;
                r = m.BorderBottom * sy;
                b = m.BorderLeft * sx;
            }
        }
    }
    // Right and Bottom store the sums l + r and t + b. Code that needs a single right or bottom
    // border has to read Width() or Height().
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

// The default theme uses fixed greys, otherwise the colours come from the worker's parameters.
// Without parameters the current colours stay.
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

// Prepares a frame for drawing straight away, with no tick to wait for. The preview flag and the
// default orientation are set before SetCurrentPage, which reads both on its way through the
// layout.
void TBrimShellFrame::PrepareSnapshotLook(TBrimPage *APage, TBrimScreenOrientation AProjectOrientation,
                                          const QSizeF &AContentSize, TShellOS AOS, TShellDrawMode AMode)
{
    FIsPreview = true;
    FDefaultScreenOrientation = AProjectOrientation;
    SetCurrentPage(APage);
    const TBrimScreenOrientation orientation = PageDocument() ? PageDocument()->ScreenOrientation() : MoPortrait;
    // The size is the page's as it stands: nothing is turned.
    UpdateShellFace(AContentSize, orientation, orientation, AOS, AMode);
    // SetCurrentPage started the timer. Everything is done by now, and a late tick would only call
    // OnShellChange and repaint again.
    FPropertiesChangeTimer.stop();
    if (!FPicturesLoaded) {
        LoadPictures();
        FOSChanged = FDrawModelChanged = FPlatformChanged = FScreenOrientationChanged = false;
    }
    SetSize(static_cast<float>(std::round(FShellSize.width())), static_cast<float>(std::round(FShellSize.height())));
    // Needed once more, as the centre rectangles follow the control's real size, which has just
    // been set.
    CalcCenterRects();
}

// Tells whether an OverPage pass has anything to draw: the vector phone's notch, or the notch
// picture once it is loaded and has a place.
bool TBrimShellFrame::HasPartOverPage() const
{
    if (!FIsPreview || !IsPhoneOrTablet(FProjectPlatform) || !HasNotch() || FShellDrawModel == SmNone)
        return false;
    if (FShellDrawModel == SmWireframe && FProjectPlatform == MtMobile)
        return true; // the vector phone's notch
    return !FTopCenter.isNull() && !FTopCenterRect.isEmpty();
}

void TBrimShellFrame::Paint(TCanvas &Canvas)
{
    PaintPart(Canvas, TPaintPart::All);
}

// Draws the shell for one pass. OverPage draws the notch alone and returns; the other passes draw
// the border, the centre pieces, the page background and the grid, in that order.
void TBrimShellFrame::PaintPart(TCanvas &Canvas, TPaintPart APart)
{
    const float W = Width();
    const float H = Height();
    if (W * H == 0)
        return;
    // A scale of 0 counts as 1, because the line width divides by it. At scale 2 the outline is
    // 0.5 thick and so stays one pixel on screen.
    const float s = FPageworkerScale == 0 ? 1.0f : FPageworkerScale;
    const QRectF content(QPointF(FFramePadding.Left, FFramePadding.Top), FContentSize);
    const TAlphaColor outline = FIsPreview ? 0xFFE0E0E0 : FBorderColor;
    const float thick = 1.0f / s;
    // The notch piece of the bezel-less phone lies over the page.
    const bool notchPiece = FIsPreview && HasNotch();
    if (APart == TPaintPart::OverPage) {
        if (!HasPartOverPage())
            return;
        if (FShellDrawModel == SmWireframe && FProjectPlatform == MtMobile)
            PaintVectorPhone(Canvas, s, APart);
        else
            Canvas.DrawBitmap(FTopCenter, QRectF(FTopCenter.rect()), FTopCenterRect, AbsoluteOpacity());
        return;
    }

    if (!FBorderBmp.isNull()) {
        const QRectF whole = LocalRect();
        if (HasNotch()) {
            // Eight slices: the corners keep their shape at any size.
            const float sw = FBorderBmp.width(), sh = FBorderBmp.height();
            // A corner of 180 picture pixels lands on 60 units, matching the picture's triple
            // size. Only the strips between the corners stretch with the frame.
            const float c = 180, d = 60;
            const float xs[] = {0, c, sw - c, sw}, ys[] = {0, c, sh - c, sh};
            const float xd[] = {0, d, float(W) - d, float(W)}, yd[] = {0, d, float(H) - d, float(H)};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    // The middle cell is left out, since this frame can lie in front of the page
                    // and would cover it.
                    if (i == 1 && j == 1)
                        continue;
                    Canvas.DrawBitmap(FBorderBmp, QRectF(QPointF(xs[i], ys[j]), QPointF(xs[i + 1], ys[j + 1])),
                                      QRectF(QPointF(xd[i], yd[j]), QPointF(xd[i + 1], yd[j + 1])), AbsoluteOpacity());
                }
        } else {
            Canvas.DrawBitmap(FBorderBmp, QRectF(FBorderBmp.rect()), whole, AbsoluteOpacity());
        }
    } else if (FProjectPlatform == MtDesktop) {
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
        // Right is 16 for the desktop borders, so the cross starts at W - 24 and 11 down, 8 by 8.
        // The title ends at W - 44, clear of it.
        const QRectF c(W - 8 - FFramePadding.Right, (FFramePadding.Top - 8) / 2, 8, 8);
        Canvas.DrawLine(c.topLeft(), c.bottomRight(), AbsoluteOpacity(), cross);
        Canvas.DrawLine(c.topRight(), c.bottomLeft(), AbsoluteOpacity(), cross);
    } else if (IsPhoneOrTablet(FProjectPlatform) && FShellDrawModel == SmWireframe && FIsPreview &&
               FProjectPlatform == MtMobile && HasNotch()) {
        PaintVectorPhone(Canvas, s, APart);
    } else if (IsPhoneOrTablet(FProjectPlatform) && FShellDrawModel == SmWireframe) {
        QSize projectSize;
        if (TBrimPageDocument *doc = PageDocument())
            projectSize = doc->DefaultPageSize();
        // The corner radius follows the shorter side of the project's page: 360 gives 22.5, or 60
        // on an iOS phone. Without a page size 384 is used.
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
            // Bottom holds both borders: the grip sits about halfway down the bottom one.
            const float gt = std::floor(H - FFramePadding.Bottom / 4 - 5);
            // Three lines, 5 units apart, around the middle one. Equal borders of 50 make Bottom
            // 100, so the middle line is about 25 above the lower edge.
            for (float y : {gt, gt + 5, gt + 10})
                Canvas.DrawLine(QPointF(gl, y), QPointF(gl + 40, y), AbsoluteOpacity(), grip);
            TStrokeBrush cam(TBrushKind::Solid, 0xFFFAFAFA);
            // The dot sits in the middle of the top border, which is the left one in landscape.
            const QPointF centre = FScreenOrientation == MoLandscape ? QPointF(FFramePadding.Left / 2, H / 2)
                                                                     : QPointF(W / 2, FFramePadding.Top / 2);
            Canvas.DrawEllipse(QRectF(centre - QPointF(2.5, 2.5), QSizeF(5, 5)), AbsoluteOpacity(), cam);
        }
    }

    if (FIsPreview && IsPhoneOrTablet(FProjectPlatform)) {
        // The BehindPage pass skips the notch piece because the OverPage pass draws it above the
        // page.
        if (!FTopCenter.isNull() && !FTopCenterRect.isEmpty() && !(notchPiece && APart == TPaintPart::BehindPage))
            Canvas.DrawBitmap(FTopCenter, QRectF(FTopCenter.rect()), FTopCenterRect, AbsoluteOpacity());
        if (!FBottomCenter.isNull() && !FBottomCenterRect.isEmpty())
            Canvas.DrawBitmap(FBottomCenter, QRectF(FBottomCenter.rect()), FBottomCenterRect, AbsoluteOpacity());
    }

    // A phone or tablet preview gets no background here: with a notch the frame is in front, and
    // the fill would hide the page.
    if (!(FIsPreview && IsPhoneOrTablet(FProjectPlatform)))
        Canvas.FillRect(content, 0, 0, AllCorners, AbsoluteOpacity(), TBrush(TBrushKind::Solid, FColor));

    if (!FIsPreview && FIsShowGrid && FGridSize >= 1) {
        // Grid lines get thinner in page units only when zoomed in: 0.5 at scale 2, but 1 at scale
        // 0.5.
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

// Draws the notch phone from paths made in fixed units and fitted to the frame and the content, so
// it needs no picture and stays sharp at any zoom.
void TBrimShellFrame::PaintVectorPhone(TCanvas &Canvas, float AScale, TPaintPart APart)
{
    const float w = std::max(1.0f, 1.0f / AScale);
    const bool landscape = FScreenOrientation == MoLandscape;
    // The bezel-less body (413 by 842 units) with its side buttons.
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 0, 407, 842), 62, 62);
    body.addRoundedRect(QRectF(0, 150, 4, 30), 1.5, 1.5);
    body.addRoundedRect(QRectF(0, 200, 4, 60), 1.5, 1.5);
    body.addRoundedRect(QRectF(0, 272, 4, 60), 1.5, 1.5);
    body.addRoundedRect(QRectF(409, 230, 4, 96), 1.5, 1.5);
    // The side buttons overlap the body by one unit. The winding rule keeps that overlap filled,
    // and simplified() joins the shapes into one outline without inner edges for the stroke.
    body.setFillRule(Qt::WindingFill);
    body = body.simplified();
    // The screen with the notch.
    QPainterPath screen;
    screen.addRoundedRect(QRectF(20, 16, 374, 810), 44, 44);
    QPainterPath cut;
    // The notch hangs from the screen's upper edge at 16, is 24.6 deep and has its two lower
    // corners rounded by 10.
    cut.moveTo(130.7, 16);
    cut.lineTo(285.2, 16);
    cut.lineTo(285.2, 16 + 24.6 - 10);
    cut.quadTo(285.2, 16 + 24.6, 275.2, 16 + 24.6);
    cut.lineTo(140.7, 16 + 24.6);
    cut.quadTo(130.7, 16 + 24.6, 130.7, 16 + 24.6 - 10);
    cut.closeSubpath();
    screen = screen.subtracted(cut);

    // Turns the path in landscape, then stretches its bounding box onto the target, each axis by
    // its own factor. A path without area gives an empty one, which avoids dividing by zero.
    const auto fit = [landscape](const QPainterPath &APath, const QRectF &ATarget) {
        QPainterPath p = APath;
        if (landscape)
            p = QTransform().rotate(-90).map(p);
        const QRectF b = p.boundingRect();
        if (b.width() <= 0 || b.height() <= 0)
            return QPainterPath();
        QTransform t;
        // Qt applies these steps to a point from last to first: to the origin, then scaled, then
        // moved to the target. The turned path has negative coordinates, which the shift to the
        // origin removes.
        t.translate(ATarget.left(), ATarget.top());
        t.scale(ATarget.width() / b.width(), ATarget.height() / b.height());
        t.translate(-b.left(), -b.top());
        return t.map(p);
    };
    // The body is drawn in by half a pen width so that its stroke stays inside the frame.
    const QPainterPath bodyPath = fit(body, LocalRect().adjusted(w / 2, w / 2, -w / 2, -w / 2));
    const QRectF content(QPointF(FFramePadding.Left, FFramePadding.Top), FContentSize);
    // The screen is widened by half a pen width, so that its stroke runs along the outside of the
    // content and does not cover the page's edge.
    const QPainterPath screenPath = fit(screen, content.adjusted(-w / 2, -w / 2, w / 2, w / 2));
    const TBrush fill(TBrushKind::Solid, GetAppOption()->Preview.PreviewBackgroundColor);
    TStrokeBrush stroke(TBrushKind::Solid, 0xFFFAFAFA);
    stroke.Thickness = w;
    if (APart == TPaintPart::OverPage) {
        // Only the notch: the screen's whole outline less the screen itself.
        QPainterPath whole;
        whole.addRoundedRect(QRectF(20, 16, 374, 810), 44, 44);
        // The notch does not reach the screen's corners, so both outlines have the same bounding
        // box and fit maps them alike. That is why the subtraction leaves just the notch.
        const QPainterPath notch = fit(whole, content.adjusted(-w / 2, -w / 2, w / 2, w / 2)).subtracted(screenPath);
        Canvas.FillPath(notch, AbsoluteOpacity(), fill);
        Canvas.DrawPath(notch, AbsoluteOpacity(), stroke);
        return;
    }
    // The frame lies over the page: only the rim around the screen is filled.
    Canvas.FillPath(bodyPath.subtracted(screenPath), AbsoluteOpacity(), fill);
    Canvas.DrawPath(bodyPath, AbsoluteOpacity(), stroke);
    Canvas.DrawPath(screenPath, AbsoluteOpacity(), stroke);
}
