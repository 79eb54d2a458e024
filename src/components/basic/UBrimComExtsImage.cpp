/*
 * Implements three picture components: a still image, a cover flow preview with one picture in its
 * front slot, and an animated GIF. Picture paths go through a common permission check before a
 * file is decoded, and a new picture is chosen through handlers registered from outside. The still
 * image borrows its source from a shared cache and derives a second bitmap from it, with fit,
 * flips and outline applied; setters discard or rebuild that bitmap and painting rebuilds it on
 * demand. The GIF stores just its path at first and creates its player at the next paint, preview
 * or show. Initialisation flags keep loading and construction from triggering editor updates or
 * swapping sides.
 */
#include "components/basic/UBrimComExtsImage.h"

#include "pcommon/language/UBrimStrArrays.h"

#include "components/basic/UBrimImageCache.h"
#include "components/core/UBrimComModels.h"
#include "dialogs/UAlert.h"
#include "editor/messages/UBrimDispatchMessage.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Returns a reference to a function-local static, so registration and use share one object that is
// created on first access. It is empty until a handler is registered, which is why callers test it
// before calling.
TImportImageHandler &ImportImageHandler()
{
    static TImportImageHandler handler;
    return handler;
}

TChooseGifHandler &ChooseGifHandler()
{
    static TChooseGifHandler handler;
    return handler;
}

// The largest side of a bitmap the component builds; larger frames are drawn
// from a smaller bitmap, stretched.
constexpr qreal MaxBitmapSide = 8192;

QSizeF PageSizeOf(IPageWorkerLayer *ALayer)
{
    // Without a layer the result is a default QSizeF, which is invalid (-1 by -1), not zero.
    return ALayer ? ALayer->GetComsAvailablePositionArea().size() : QSizeF();
}

// A picture path read from a page that is not allowed is logged and dropped.
bool AcceptPicturePath(const QString &APath, const char *AClass)
{
    // The check comes before any decoding by the callers. A refused path that does not exist is
    // dropped without a log entry; the warning is kept for files that are really there.
    if (IsPictureSourceAllowed(APath))
        return true;
    if (QFileInfo::exists(APath))
        TLogger::GetInstance()->Warn(QString::fromLatin1(AClass) + QStringLiteral(".URL, refused picture path: ")
                                     + APath);
    return false;
}

} // namespace

void RegisterImportImageHandler(TImportImageHandler AHandler)
{
    // Replaces the handler registered before; an empty function turns picture import off again,
    // since LoadImage returns or skips when the handler is empty.
    ImportImageHandler() = std::move(AHandler);
}

void RegisterChooseGifHandler(TChooseGifHandler AHandler)
{
    ChooseGifHandler() = std::move(AHandler);
}

// ====================================================================== image

TBrimImage::TBrimImage(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer,
                       int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
    FBorderStroke = TStrokeBrush(TBrushKind::Solid, 0xFF666666);
    FBorderStroke.Thickness = 1;
}

TBrimImage::~TBrimImage()
{
    // Gives back the cache reference if one is still held; after DoComponentRemovedUINotification
    // there is none and the call does nothing.
    ReleaseSource();
}

void TBrimImage::InitializeCom()
{
    // Both helpers are created ahead of the base initialisation and SetSize, since Resize and the
    // drawing code rely on them. Resize returns early while FRadiusObject is still null.
    FShapeTypeEnum = std::make_unique<TShapeTypeEnum>();
    FRadiusObject = std::make_unique<TRadiusObject>(this);
    TBrimComponent::InitializeCom();
    SetSize(150, 150);
    SetMinSize(QSizeF(1, 1));
    FShapeType = SbRectangle;
    FShapeTypeEnum->SetShapeType(FShapeType);
    FFitMode = fmStretch;
    FShowText = true;
    SetBorderVisible(false);
    // Stays false until the inspector state has been set once. Meanwhile SetSourceBmp leaves the
    // inspector alone and SetRotationAngle does not swap the sides.
    FHasInited = false;
}

float TBrimImage::SceneScale() const
{
    // A missing layer or a scale of zero or less gives 1, so callers can multiply by the result
    // without checking it.
    if (PageLayer()) {
        const float s = PageLayer()->GetScaleValue();
        if (s > 0)
            return s;
    }
    return 1;
}

void TBrimImage::NotifyEditor(const QStringList &ANames)
{
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->NotifyPropertiesChange(this, ANames, false);
}

void TBrimImage::RecordPropertyUndo(const QString &AName, const QVariant &AOld, const QVariant &ANew)
{
    // Mind the order: the parameters arrive as old, new, but the undo entry takes new before old.
    if (PageLayer())
        PageLayer()->AddPropertyUndo({TPropertyUndoEntry{this, AName, ANew, AOld}});
}

void TBrimImage::ReleaseSource()
{
    if (!FSourceBmp)
        return;
    // Each acquired bitmap goes back to the cache exactly once.
    BrimImageCache().DecrementReference(FSourceBmp);
    // Cleared so that a second call, for instance from the destructor, does not return the same
    // reference twice.
    FSourceBmp = nullptr;
}

void TBrimImage::DropDrawingBmp()
{
    // Discarding is enough to request a rebuild: DoBeforePaint creates the bitmap again at the
    // next paint if there is a source.
    FDrawingBmp.reset();
}

void TBrimImage::SetSourceBmp(QImage *AValue)
{
    // Takes over the cache reference that comes with AValue and returns the one held so far. Null
    // is accepted and leaves the component without a picture.
    ReleaseSource();
    FSourceBmp = AValue;
    if (FHasInited) {
        for (const char *name : {"RotationAngle", "BorderVisible", "FitMode", "IsAutoSize", "ShapeTypeEnum"})
            DisplayPropInInspector(QString::fromLatin1(name), true, false);
        // A corner radius has a meaning for rectangles alone, so its two rows follow the shape.
        const bool rect = FShapeType == SbRectangle;
        DisplayPropInInspector(QStringLiteral("Radius"), rect, false);
        DisplayPropInInspector(QStringLiteral("RadiusIsPercent"), rect, false);
        EnablePropInInspector(QStringLiteral("FlipHorizontal"), true);
        EnablePropInInspector(QStringLiteral("FlipVertical"), true);
        NotifyEditor({QStringLiteral("Width")});
    }
    DropDrawingBmp();
    Repaint();
}

void TBrimImage::SetURL(const QString &AValue)
{
    // Setting the current URL again does not reload the file; it just refreshes the inspector.
    if (AValue != FURL) {
        FURL = AValue;
        QImage *bitmap = nullptr;
        if (!AValue.isEmpty() && AcceptPicturePath(AValue, "TBrimImage"))
            bitmap = BrimImageCache().GetBitmap(AValue);
        SetSourceBmp(bitmap);
        // A refused or undecodable path is forgotten, so after this block a non-empty FURL implies
        // a source bitmap. The former picture has been released by then too.
        if (!bitmap)
            FURL.clear();
    }
    SetPropInitiaToInspector();
}

void TBrimImage::SetNewBitmap(const QImage &Bmp, const QString &AExtension)
{
    // Empty pictures are ignored and the present picture stays.
    if (Bmp.isNull() || Bmp.width() == 0 || Bmp.height() == 0)
        return;
    // The picture is written to a new temporary file and loaded back through SetURL, so the
    // component refers to it by path and the source comes from the cache like that of any other
    // picture. If writing fails, the exception leaves before the URL is touched.
    const QString path = NewTempPicturePath(AExtension);
    if (!SaveImageAtomic(Bmp, path))
        throw EInOutError(QStringLiteral("Cannot write the picture file ") + path);
    SetURL(path);
}

void TBrimImage::CropSetBitmap(const QImage &ABitmap, const QString &AExtension)
{
    SetNewBitmap(ABitmap, AExtension);
    DropDrawingBmp();
    Repaint();
}

void TBrimImage::CropCopyLookTo(TBrimComponent *ATarget)
{
    // A null target or one of another type is ignored. Appearance is copied, while URL, position,
    // size and border are left as they are on the target.
    auto *target = dynamic_cast<TBrimImage *>(ATarget);
    if (!target)
        return;
    target->SetFitMode(FFitMode);
    target->SetFlipHorizontal(FFlipHorizontal);
    target->SetFlipVertical(FFlipVertical);
    target->SetShapeTypeEnum(FShapeType);
    target->SetRotationAngle(FRotationAngle);
    target->SetRadius(FRadiusObject->Radius());
    target->SetRadiusIsPercent(FRadiusObject->IsPercent());
    target->SetShowText(FShowText);
    target->SetAlpha(Alpha());
}

void TBrimImage::LoadImage()
{
    // The values before the import are kept so that undo entries can be built afterwards from what
    // really changed.
    const QString oldURL = FURL;
    const float oldW = Width(), oldH = Height();
    if (!ImportImageHandler())
        return;
    const bool mobile = IsMobilePlatform();
    TImportImageResult r = ImportImageHandler()(PageSizeOf(PageLayer()), mobile);
    // A result without bitmap or path counts as no choice. The extension comes from the chosen
    // file: "a/photo.png" gives ".png".
    if (!r.Bitmap.isNull() && !r.Path.isEmpty()) {
        const QString ext = QLatin1Char('.') + QFileInfo(r.Path).suffix();
        SetNewBitmap(r.Bitmap, ext);
        // FSourceBmp is tested again because loading the freshly written file may have failed.
        if (r.UseImageSize && FSourceBmp) {
            SetSize(FSourceBmp->width(), FSourceBmp->height());
            NotifyEditor({QStringLiteral("Width"), QStringLiteral("Height")});
        }
    }
    // Entries hold the new value first and the old one second. URL, width and height go to the
    // layer in one call, and a value that ended up unchanged gets no entry.
    QList<TPropertyUndoEntry> entries;
    if (FURL != oldURL)
        entries.append({this, QStringLiteral("URL"), FURL, oldURL});
    if (Width() != oldW)
        entries.append({this, QStringLiteral("Width"), Width(), oldW});
    if (Height() != oldH)
        entries.append({this, QStringLiteral("Height"), Height(), oldH});
    if (!entries.isEmpty() && PageLayer())
        PageLayer()->AddPropertyUndo(entries);
    DropDrawingBmp();
    Repaint();
    // The selection frame, its link point and the assist toolbar take the new size.
    if (!entries.isEmpty())
        if (IPageWorkerLayer *layer = PageLayer())
            layer->updateAssistToolbar();
}

void TBrimImage::SetRotationAngle(TRotationAngle AValue)
{
    if (AValue == FRotationAngle)
        return;
    const float w = Width(), h = Height();
    const TRotationAngle old = FRotationAngle;
    FRotationAngle = AValue;
    NotifyEditor({QStringLiteral("RotationAngle")});
    // The enumeration counts quarter turns from 0 to 3. A difference of 1 or 3 is a quarter turn,
    // as in 0 to 1 or 3 to 0, and swaps the sides; a difference of 2 is a half turn and keeps
    // them. While a page is read FHasInited is false and nothing is swapped.
    if (std::abs(static_cast<int>(AValue) - static_cast<int>(old)) != 2 && FHasInited) {
        // A quarter turn swaps the sides around the centre.
        const float cx = X() + w / 2, cy = Y() + h / 2;
        // Example: a 200 by 100 component at (100, 100) has its centre at (200, 150). Turned, it
        // is 100 by 200 and starts at (200 - 50, 150 - 100) = (150, 50). Position and size were
        // read before SetSize, which would otherwise spoil the centre.
        float nx = static_cast<float>(RoundHalfEven(cx - h / 2));
        float ny = static_cast<float>(RoundHalfEven(cy - w / 2));
        SetSize(h, w);
        if (PageLayer()) {
            // The layer may correct the position for the turned size, so it gets the height as
            // width and the width as height.
            const QPointF p = PageLayer()->VerifyComPos(nx, ny, h, w);
            nx = static_cast<float>(p.x());
            ny = static_cast<float>(p.y());
        }
        SetPosition(QPointF(nx, ny));
    }
    // Needed for half turns as well: they do not resize the component, yet the outline is built
    // with the angle.
    RebuildDrawingBitmap();
    NotifyEditor({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"), QStringLiteral("Height")});
    Repaint();
}

void TBrimImage::SetShapeTypeEnum(TShapeType AValue)
{
    FShapeType = AValue;
    FShapeTypeEnum->SetShapeType(AValue);
    // The radius rows are usable just for a rectangle that has a picture.
    const bool rect = AValue == SbRectangle && FSourceBmp;
    EnablePropInInspector(QStringLiteral("Radius"), rect);
    EnablePropInInspector(QStringLiteral("RadiusIsPercent"), rect);
    RebuildDrawingBitmap();
    Repaint();
}

void TBrimImage::SetRadius(TRange *AValue)
{
    // The outline is part of the finished bitmap, so a new radius has to rebuild it; a repaint
    // alone would show the old corners.
    FRadiusObject->SetRadius(AValue);
    RebuildDrawingBitmap();
    Repaint();
}

void TBrimImage::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    RebuildDrawingBitmap();
    Repaint();
}

void TBrimImage::SetFlipHorizontal(bool AValue)
{
    if (AValue == FFlipHorizontal)
        return;
    // Flips are baked into the drawing bitmap and not applied while painting, hence the rebuild.
    FFlipHorizontal = AValue;
    RebuildDrawingBitmap();
    Repaint();
}

void TBrimImage::SetFlipVertical(bool AValue)
{
    if (AValue == FFlipVertical)
        return;
    FFlipVertical = AValue;
    RebuildDrawingBitmap();
    Repaint();
}

void TBrimImage::SetFitMode(TImageFitMode AValue)
{
    if (AValue == FFitMode)
        return;
    FFitMode = AValue;
    RebuildDrawingBitmap();
    Repaint();
}

void TBrimImage::SetShowText(bool AValue)
{
    // The caption is drawn by the placeholder and is not part of the bitmap, so a repaint is
    // enough.
    FShowText = AValue;
    Repaint();
}

void TBrimImage::RebuildDrawingBitmap()
{
    // Builds the bitmap that DrawCom shows, in stages: copy the source, choose a pixel size, place
    // the source by fit mode and, for outlined shapes, cut away what lies outside. The old bitmap
    // goes first, so leaving early at any stage makes DrawCom use the placeholder.
    DropDrawingBmp();
    if (!FSourceBmp || FSourceBmp->isNull())
        return;
    try {
        float s = SceneScale();
        // Works on an image of its own, since FSourceBmp belongs to the cache and must not be
        // changed by the flips below.
        auto bmp = std::make_unique<QImage>(FSourceBmp->convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // A rectangle without radius needs no outline, so it is flipped here, ahead of the
        // fitting. Other shapes are flipped later, after fitting and before the outline is cut, so
        // the outline itself is not mirrored.
        const bool plainRect = FShapeType == SbRectangle && FRadiusObject->RadiusValue() == 0;
        if (plainRect) {
            if (FFlipHorizontal)
                FlipBitmap(*bmp, 1);
            if (FFlipVertical)
                FlipBitmap(*bmp, 2);
        }
        const float W = Width(), H = Height();
        // Lowers the scale in whole steps, but not below 1, until both sides fit. For a width of
        // 3000 at scale 4 the sides are 12000, then 9000, then 6000, so scale 2 is used.
        while (s > 1 && (W * s > MaxBitmapSide || H * s > MaxBitmapSide))
            s = std::max(1.0f, s - 1);
        QRectF T(0, 0, W * s, H * s);
        // DrawCom paints quarter turns into a rectangle with swapped sides and rotates the
        // painter. The bitmap is therefore laid out swapped: a 200 by 100 component gives a 100 by
        // 200 target at scale 1.
        if (FRotationAngle == TdNinety || FRotationAngle == TdTwoHundredSeventy)
            T = QRectF(0, 0, T.height(), T.width());
        // Sizes read from a file may be larger than any bitmap can be.
        const qreal cap = std::max(T.width(), T.height()) / MaxBitmapSide;
        // At scale 1 a component can still be too large. 20000 by 5000 gives a cap of about 2.44
        // and a target of 8192 by 2048, keeping the proportions.
        if (cap > 1)
            T = QRectF(0, 0, T.width() / cap, T.height() / cap);
        const int tw = static_cast<int>(std::trunc(T.width())), th = static_cast<int>(std::trunc(T.height()));
        // Less than one whole pixel on a side leaves no drawing bitmap.
        if (tw <= 0 || th <= 0)
            return;
        // The plan has one source rectangle and a list of destinations, and the same source part
        // is drawn into each of them. Areas no destination covers stay transparent.
        const TImageFitPlan plan = PlanImageFit(FFitMode, QRectF(QPointF(0, 0), QSizeF(bmp->size())), T);
        auto fitted = std::make_unique<QImage>(tw, th, QImage::Format_ARGB32_Premultiplied);
        fitted->fill(Qt::transparent);
        {
            QPainter p(fitted.get());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const QRectF &d : plan.Dests)
                p.drawImage(d, *bmp, plan.Source);
        }
        if (!plainRect) {
            // The outlined bitmap takes its size from the unreduced scale and has its own cap.
            // 12000 by 4000 pixels is divided by about 1.46 and becomes 8192 by 2730; at least one
            // pixel per side is kept.
            const float z = SceneScale();
            const int cw = static_cast<int>(RoundHalfEven(W * z)), ch = static_cast<int>(RoundHalfEven(H * z));
            const qreal zc = std::max<qreal>(1, std::max(cw, ch) / MaxBitmapSide);
            const int bw = std::max(1, static_cast<int>(cw / zc)), bh = std::max(1, static_cast<int>(ch / zc));
            auto clipped = std::make_unique<QImage>(bw, bh, QImage::Format_ARGB32_Premultiplied);
            clipped->fill(Qt::transparent);
            {
                QPainter p(clipped.get());
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRectF(0, 0, bw, bh), *fitted);
            }
            if (FFlipHorizontal)
                FlipBitmap(*clipped, 1);
            if (FFlipVertical)
                FlipBitmap(*clipped, 2);
            // The outline is moved in by half the border thickness so that a stroke centred on it
            // stays inside the component. With thickness 1 a side of 150 runs from 0.5 to 149.5.
            QRectF r(0, 0, W, H);
            if (BorderVisible())
                r.adjust(FBorderStroke.Thickness / 2, FBorderStroke.Thickness / 2, -FBorderStroke.Thickness / 2,
                         -FBorderStroke.Thickness / 2);
            BuildShapePath(FShapeType, r, FRotationAngle, FRadiusObject->UsedRadiusValue(), FClipMaskPath);
            {
                // Everything outside the outline becomes transparent.
                QPainter p(clipped.get());
                p.setRenderHint(QPainter::Antialiasing);
                // Lets the path be used in component units: a width of 300 on a 600 pixel bitmap
                // gives a factor of 2. The tiny lower bound avoids dividing by zero.
                p.scale(bw / qMax<qreal>(W, 1e-6), bh / qMax<qreal>(H, 1e-6));
                QPainterPath outside;
                // The area to erase starts one unit beyond the component on each side, so the edge
                // pixels are covered too. In Clear mode the black brush leaves no colour; it just
                // marks what becomes transparent.
                outside.addRect(QRectF(-1, -1, W + 2, H + 2));
                outside = outside.subtracted(FClipMaskPath);
                p.setCompositionMode(QPainter::CompositionMode_Clear);
                p.fillPath(outside, Qt::black);
            }
            fitted = std::move(clipped);
        } else {
            // No outline applies here, and an old one must not linger; DrawCom strokes the border
            // of a plain rectangle from the component's bounds instead.
            FClipMaskPath = QPainterPath();
        }
        // Handed over at the very end, so a half-built bitmap is not visible to DrawCom.
        FDrawingBmp = std::move(fitted);
    } catch (const std::exception &) {
        DropDrawingBmp();
    }
}

void TBrimImage::Resize()
{
    TBrimComponent::Resize();
    // The base class can resize the component before InitializeCom has created its helpers.
    if (!FRadiusObject)
        return;
    // The radius is checked against the new size before the rebuild reads it.
    FRadiusObject->VerifyRadius();
    DropDrawingBmp();
    try {
        RebuildDrawingBitmap();
    } catch (...) {
        // RebuildDrawingBitmap handles standard exceptions itself, so just other ones arrive here.
        // The fallback is a plain copy of the source, which DrawCom stretches over the component
        // without fit, flips or outline.
        if (FSourceBmp)
            FDrawingBmp = std::make_unique<QImage>(*FSourceBmp);
    }
    Repaint();
}

void TBrimImage::DoSetIsShowInParent(bool AValue)
{
    TBrimComponent::DoSetIsShowInParent(AValue);
    Repaint();
}

void TBrimImage::DoBeforePaint(TCanvas &Canvas)
{
    TBrimComponent::DoBeforePaint(Canvas);
    // The one place that makes up for DropDrawingBmp. If the rebuild yields nothing, it is tried
    // again at the next paint.
    if (!FDrawingBmp && FSourceBmp)
        RebuildDrawingBitmap();
}

void TBrimImage::DoSetIsAutoSize(bool AValue)
{
    TBrimComponent::DoSetIsAutoSize(AValue);
    if (AValue) {
        // Auto size removes both resize directions and takes the source's pixel size. Switching it
        // off gives the directions back unless the size is locked.
        SetSizeModes(TDirections());
        if (FSourceBmp && !FSourceBmp->isNull())
            SetSize(FSourceBmp->width(), FSourceBmp->height());
    } else if (!SizeLocked()) {
        SetSizeModes(TDirections{SmHori, SmVert});
    }
}

void TBrimImage::DrawPlaceholder(TCanvas &Canvas)
{
    QRectF r;
    GetContentRect(r);
    const float opacity = AbsoluteOpacity();
    TStrokeBrush pen = FBorderStroke;
    pen.Thickness = 0.5f;
    const TBrush fill(TBrushKind::Solid, GetColor());
    switch (FShapeType) {
    case SbEllipse: {
        Canvas.FillEllipse(r, opacity, fill);
        Canvas.DrawEllipse(r, opacity, pen);
        // Inset by a fifth per side, so the cross runs from 30 to 120 in a 150 by 150 ellipse. Its
        // ends then lie inside the curve, where the corners of the full rectangle would not.
        const QRectF in = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
        Canvas.DrawLine(in.topLeft(), in.bottomRight(), opacity, pen);
        Canvas.DrawLine(in.topRight(), in.bottomLeft(), opacity, pen);
        break;
    }
    case SbRectangle: {
        Canvas.FillRect(r, 0, 0, AllCorners, opacity, fill);
        const QRectF in = r.adjusted(3, 3, -3, -3);
        Canvas.DrawLine(in.topLeft(), in.bottomRight(), opacity, pen);
        Canvas.DrawLine(in.topRight(), in.bottomLeft(), opacity, pen);
        pen.Thickness = 1;
        // Half a unit of inset keeps the one unit wide stroke within the content rectangle.
        Canvas.DrawRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
        break;
    }
    default: {
        QPainterPath path;
        BuildShapePath(FShapeType, r, FRotationAngle, 0, path);
        Canvas.DrawPath(path, opacity, pen);
        break;
    }
    }
    if (Caption().isEmpty() || !FShowText)
        return;
    TTextLayoutParams text;
    text.Text = Caption();
    text.Color = 0xFF000000;
    text.HorzAlign = TTextAlign::Center;
    const QSizeF size = TCanvas::TextSize(text, 0);
    // The label gets 5 units of margin on each side: a 40 by 14 text needs a 50 by 24 box. The box
    // is centred and its edges are rounded to whole units.
    QRectF box(0, 0, size.width() + 10, size.height() + 10);
    box.moveCenter(LocalRect().center());
    box = QRectF(QPointF(RoundHalfEven(box.left()), RoundHalfEven(box.top())),
                 QPointF(RoundHalfEven(box.right()), RoundHalfEven(box.bottom())));
    const qreal t = FBorderStroke.Thickness;
    // A box that does not fit between the borders is left out entirely rather than clipped.
    if (!LocalRect().adjusted(t, t, -t, -t).contains(box))
        return;
    box.adjust(0.5, 0.5, -0.5, -0.5);
    Canvas.FillRect(box, 2, 2, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    Canvas.FillText(box, text, opacity);
}

void TBrimImage::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    // Covers both a component without a picture and one whose bitmap could not be built.
    if (!FDrawingBmp || FDrawingBmp->isNull()) {
        DrawPlaceholder(Canvas);
    } else {
        const float W = Width(), H = Height();
        QPainter *p = Canvas.Painter();
        p->save();
        QRectF dest(0, 0, W, H);
        // The painter is moved so that the turned rectangle lands on the component again. For 90
        // degrees a point (x, y) goes to (W - y, x): with W 200 and H 100 the destination is 100
        // by 200, and its corner (100, 200) ends at (0, 100).
        switch (FRotationAngle) {
        case TdNinety:
            p->translate(W, 0);
            p->rotate(90);
            dest = QRectF(0, 0, H, W);
            break;
        case TdOneHundredEighty:
            p->translate(W, H);
            p->rotate(180);
            break;
        case TdTwoHundredSeventy:
            p->translate(0, H);
            p->rotate(270);
            dest = QRectF(0, 0, H, W);
            break;
        default:
            break;
        }
        Canvas.DrawBitmap(*FDrawingBmp, QRectF(QPointF(0, 0), QSizeF(FDrawingBmp->size())), dest, opacity);
        // Undoes the rotation, because the border below is drawn in the component's own
        // coordinates.
        p->restore();
    }
    if (!BorderVisible())
        return;
    TStrokeBrush pen = FBorderStroke;
    pen.Color = BorderColor();
    const float t = pen.Thickness;
    // Uses the same test as RebuildDrawingBitmap, so border and picture agree on whether there is
    // an outline. A plain border is skipped when the component is no larger than the stroke.
    if (FShapeType == SbRectangle && FRadiusObject->RadiusValue() == 0) {
        if (Width() > t && Height() > t)
            Canvas.DrawRect(LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2), 0, 0, AllCorners, opacity, pen);
    } else if (!FClipMaskPath.isEmpty()) {
        Canvas.DrawPath(FClipMaskPath, opacity, pen);
    }
}

void TBrimImage::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    // Picture properties are enabled while there is a picture, and the caption switch is shown
    // while there is none. Auto size is also barred for a component with a repeat ID.
    const bool hasPicture = FSourceBmp && !FURL.isEmpty();
    for (const char *name : {"RotationAngle", "BorderVisible", "FitMode", "FlipHorizontal", "FlipVertical"})
        EnablePropInInspector(QString::fromLatin1(name), hasPicture);
    EnablePropInInspector(QStringLiteral("Radius"), hasPicture && FShapeType == SbRectangle);
    EnablePropInInspector(QStringLiteral("RadiusIsPercent"), hasPicture && FShapeType == SbRectangle);
    EnablePropInInspector(QStringLiteral("IsAutoSize"), hasPicture && RepeatID().isEmpty());
    DisplayPropInInspector(QStringLiteral("ShowText"), !hasPicture, false);
    // From here on, changes of the source update the inspector and quarter turns swap the sides.
    FHasInited = true;
}

void TBrimImage::FitToWidth()
{
    if (!FSourceBmp || FSourceBmp->isNull() || FSourceBmp->width() == 0)
        return;
    // Keeps the width and derives the height: a 400 by 300 source at width 200 gives 150. The cast
    // comes first so that the division is not done in integers.
    SetHeight(static_cast<float>(FSourceBmp->height()) / FSourceBmp->width() * Width());
}

void TBrimImage::FitToHeight()
{
    if (!FSourceBmp || FSourceBmp->isNull() || FSourceBmp->height() == 0)
        return;
    // The counterpart with the height kept: the same 400 by 300 source at height 150 gives a width
    // of 200.
    SetWidth(static_cast<float>(FSourceBmp->width()) / FSourceBmp->height() * Height());
}

void TBrimImage::ActualSize()
{
    if (!FSourceBmp || FSourceBmp->isNull())
        return;
    SetSize(FSourceBmp->width(), FSourceBmp->height());
}

void TBrimImage::AutoFitWithValue(const QString &AValue)
{
    if (!QFileInfo::exists(AValue))
        return;
    // The mode is set without its setter, which would rebuild the bitmap of the picture about to
    // be replaced.
    FFitMode = fmFill;
    SetURL(AValue);
    // Requested again because the new source may have another size, which DoSetIsAutoSize takes
    // over.
    if (IsAutoSize())
        SetIsAutoSize(true);
}

void TBrimImage::DoComponentRemovedUINotification()
{
    // A removed component object may live on, so its bitmap and its cache reference are given up
    // now and not just in the destructor.
    DropDrawingBmp();
    ReleaseSource();
}

TBrimComAssistActionKinds TBrimImage::AssistToolbar_GetKinds()
{
    // Without a picture there is nothing to turn, flip or crop, so choosing one is the sole
    // action. A component with a repeat ID gets no crop or break.
    if (FURL.isEmpty())
        return {asImg};
    if (!RepeatID().isEmpty())
        return {asImg, asRotation, asHFlip, asVFlip};
    return {asCrop, asBreak, asImg, asRotation, asHFlip, asVFlip};
}

void TBrimImage::AssistToolbar_SetValue(TBrimComAssistActionKind AKind, const QVariant &AValue)
{
    QString name;
    QVariant oldValue, newValue;
    switch (AKind) {
    case asImg:
        // LoadImage records its own undo entries and updates the toolbar, so the common tail is
        // skipped.
        LoadImage();
        return;
    case asRotation: {
        name = QStringLiteral("RotationAngle");
        oldValue = RotationAngleToStr(FRotationAngle);
        // Steps to the next quarter turn and wraps around: (3 + 1) % 4 is 0. The new value is read
        // back after the setter, so undo gets what was really stored.
        SetRotationAngle(static_cast<TRotationAngle>((static_cast<int>(FRotationAngle) + 1) % 4));
        newValue = RotationAngleToStr(FRotationAngle);
        break;
    }
    case asHFlip:
        name = QStringLiteral("FlipHorizontal");
        oldValue = FFlipHorizontal;
        SetFlipHorizontal(!FFlipHorizontal);
        newValue = FFlipHorizontal;
        break;
    case asVFlip:
        name = QStringLiteral("FlipVertical");
        oldValue = FFlipVertical;
        SetFlipVertical(!FFlipVertical);
        newValue = FFlipVertical;
        break;
    default:
        return;
    }
    RecordPropertyUndo(name, oldValue, newValue);
    DispatchEvent(new TBrimComPropertyChangeMessage(name, newValue, nullptr, false), true);
    NotifyEditor({name});
    if (IPageWorkerLayer *layer = PageLayer())
        layer->updateAssistToolbar();
}

void TBrimImage::DoDoubleClickAfterSelected(float, float)
{
    LoadImage();
}

bool TBrimImage::DoExecuteReturnKey()
{
    // The handler ignores the coordinates, so zeros will do.
    DoDoubleClickAfterSelected(0, 0);
    return false;
}

void TBrimImage::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("rotationAngle"), RotationAngleToStr(FRotationAngle));
    WritePropString(QStringLiteral("clipShapeType"), ShapeTypeToStr(FShapeType));
    WritePropFloat(QStringLiteral("radius"), FRadiusObject->RadiusValue());
    WritePropBool(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    WritePropString(QStringLiteral("URL"), FURL);
    WritePropBool(QStringLiteral("flipHorizontal"), FFlipHorizontal);
    WritePropBool(QStringLiteral("flipVertical"), FFlipVertical);
    WritePropString(QStringLiteral("fitMode"), TEnumHelper<TImageFitMode>::EnumToStr(FFitMode));
    WritePropBool(QStringLiteral("showText"), FShowText);
}

void TBrimImage::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // The stored size already is the turned one: reading must not swap it.
    FHasInited = false;
    // A component with a repeat ID must not size itself by its picture, so auto size is switched
    // off before anything is loaded.
    if (!RepeatID().isEmpty())
        SetIsAutoSize(false);
    SetRotationAngle(StrToRotationAngle(ReadPropString(QStringLiteral("rotationAngle"))));
    FShapeType = StrToShapeType(ReadPropString(QStringLiteral("clipShapeType")));
    FShapeTypeEnum->SetShapeType(FShapeType);
    float radius = ReadPropFloat(QStringLiteral("radius"));
    // Not-a-number, infinite and negative radii from a page become 0, so -5 gives square corners.
    if (!std::isfinite(radius) || radius < 0)
        radius = 0;
    FRadiusObject->InitValue(ReadPropBool(QStringLiteral("radiusIsPercent")), radius);
    FHasInited = true;
    // Fields are set directly from here on, since the setters would rebuild the bitmap for each
    // value. SetURL follows once they are in place.
    FFlipHorizontal = ReadPropBool(QStringLiteral("flipHorizontal"));
    FFlipVertical = ReadPropBool(QStringLiteral("flipVertical"));
    FFitMode = TEnumHelper<TImageFitMode>::StrToEnum(ReadPropString(QStringLiteral("fitMode")));
    FShowText = ReadPropBool(QStringLiteral("showText"));
    SetURL(ReadPropString(QStringLiteral("URL")));
    // Whatever the page stored, the border is off after reading.
    SetBorderVisible(false);
    // SetURL does nothing to the bitmap if the URL is unchanged, so it is dropped here to make the
    // next paint use the values just read.
    DropDrawingBmp();
}

// ====================================================================== cover flow

namespace {
// The front cover's slot in the built-in wireframe picture, in its pixels.
const QRectF CoverFlowSlot(QPointF(310, 45), QPointF(683, 337));
// The size the slot above is measured against; the slot takes 373 by 292 of these pixels.
const QSizeF CoverFlowPictureSize(992, 404);
} // namespace

void TBrimCoverFlow::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(482, 197);
}

const QImage *TBrimCoverFlow::BackgroundBitmap(QRectF *ASlot) const
{
    *ASlot = CoverFlowSlot;
    // The slot has already been preset, so it is usable even when null is returned. A model
    // picture replaces the built-in slot if its Scale9 area has a positive width and height. The
    // bitmap stays the property of the asset.
    TBrimComModel *model = ComModelManager().FindModel(TypeID());
    if (!model || model->ImageAssetData().isEmpty())
        return nullptr;
    TBrimModelAssetData *asset = model->ImageAssetData().first();
    QImage *bitmap = asset->GetResourceBitmap();
    if (!bitmap || bitmap->isNull())
        return nullptr;
    if (asset->Scale9().width() > 0 && asset->Scale9().height() > 0)
        *ASlot = asset->Scale9();
    return bitmap;
}

QRectF TBrimCoverFlow::PictureRect() const
{
    QRectF content;
    GetContentRect(content);
    // Room for the scroll bar, 14 high, and a gap of 2. DrawCom takes off the same amount, and the
    // two must match or the picture leaves its slot.
    if (ShowHorizontalScrollBar())
        content.setBottom(content.bottom() - (14 + 2));
    QRectF slot;
    const QImage *bg = BackgroundBitmap(&slot);
    const QSizeF picture = bg ? QSizeF(bg->size()) : CoverFlowPictureSize;
    // The two axes are scaled separately because the background is stretched over the content in
    // the same way. For a content of 482 by 197 and the built-in slot the picture starts at about
    // (150.6, 21.9) and measures about 181 by 142.
    const qreal sx = content.width() / picture.width(), sy = content.height() / picture.height();
    return QRectF(content.left() + slot.left() * sx, content.top() + slot.top() * sy, slot.width() * sx,
                  slot.height() * sy);
}

void TBrimCoverFlow::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    QRectF content;
    GetContentRect(content);
    if (ShowHorizontalScrollBar())
        content.setBottom(content.bottom() - (14 + 2));
    QRectF slot;
    // The background goes first, so the picture lies on top of its slot.
    if (const QImage *bg = BackgroundBitmap(&slot))
        Canvas.DrawBitmap(*bg, QRectF(QPointF(0, 0), QSizeF(bg->size())), content, Opacity());
    if (!FImage.isNull())
        Canvas.DrawBitmap(FImage, QRectF(QPointF(0, 0), QSizeF(FImage.size())), PictureRect(), AbsoluteOpacity());
    if (ShowHorizontalScrollBar()) {
        const qreal W = Width(), H = Height();
        // The bar takes the middle two thirds along the bottom edge: for a width of 482 it runs
        // from about 80 to 402.
        SetHorizontalScrollBarRect(QRectF(QPointF(W / 6, H - 14), QPointF(5 * W / 6, H)));
    }
}

void TBrimCoverFlow::ShowBitmap(const QImage *ABitmap)
{
    // The component holds a QImage of its own, so callers may pass the address of a local. Null
    // clears the picture.
    FImage = ABitmap ? *ABitmap : QImage();
    if (FHasInited)
        if (PageLayer())
            if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
                editor->NotifyPropertiesChange(this, {QStringLiteral("Width")}, false);
    SetPropInitiaToInspector();
    Repaint();
}

void TBrimCoverFlow::SetURL(const QString &AValue)
{
    if (AValue != FURL) {
        FURL = AValue;
        QImage bitmap;
        if (!AValue.isEmpty() && AcceptPicturePath(AValue, "TBrimCoverFlow")) {
            QImageReader reader(AValue);
            // Applies the orientation stored in the picture's metadata, so a photo taken sideways
            // appears upright.
            reader.setAutoTransform(true);
            bitmap = reader.read();
        }
        // As with the still image, a path that yields no picture is forgotten.
        if (bitmap.isNull()) {
            FURL.clear();
            ShowBitmap(nullptr);
        } else {
            ShowBitmap(&bitmap);
        }
    }
    SetPropInitiaToInspector();
}

void TBrimCoverFlow::LoadImage()
{
    const QString oldURL = FURL;
    if (ImportImageHandler()) {
        TImportImageResult r = ImportImageHandler()(PageSizeOf(PageLayer()), IsMobilePlatform());
        if (!r.Bitmap.isNull() && !r.Path.isEmpty()) {
            // The decoded bitmap is already at hand, so the path is assigned directly and the file
            // is not read back through SetURL.
            FURL = NewTempPicturePath(QLatin1Char('.') + QFileInfo(r.Path).suffix());
            if (SaveImageAtomic(r.Bitmap, FURL)) {
                ShowBitmap(&r.Bitmap);
            } else {
                FURL.clear();
            }
        }
    }
    if (FURL != oldURL && PageLayer())
        PageLayer()->AddPropertyUndo({TPropertyUndoEntry{this, QStringLiteral("URL"), FURL, oldURL}});
    SetPropInitiaToInspector();
}

void TBrimCoverFlow::DoDoubleClickAfterSelected(float, float)
{
    LoadImage();
}

bool TBrimCoverFlow::DoExecuteReturnKey()
{
    DoDoubleClickAfterSelected(0, 0);
    return false;
}

void TBrimCoverFlow::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    // Scroll progress has no effect to show without the bar.
    EnablePropInInspector(QStringLiteral("HScrollProgress"), ShowHorizontalScrollBar());
    FHasInited = true;
}

void TBrimCoverFlow::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("URL"), FURL);
}

void TBrimCoverFlow::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    SetURL(ReadPropString(QStringLiteral("URL")));
}

// ====================================================================== GIF

TBrimGif::TBrimGif(IBrimComGroup *AParentGroup, const QString &AComTypeID, IPageWorkerLayer *APageLayer, int AZOrder)
    : TBrimComponent(AParentGroup, AComTypeID, APageLayer, AZOrder)
{
}

TBrimGif::~TBrimGif()
{
    // Stops the movie before its owner goes away.
    ClearPlayer();
}

void TBrimGif::InitializeCom()
{
    TBrimComponent::InitializeCom();
    SetSize(150, 150);
}

TGIFState TBrimGif::ValidateGIF(const QString &AFileName, QSizeF &ImageSize)
{
    // Cheap checks come first: the file, its size, then its frames. A size equal to the limit is
    // refused, while a frame count equal to the limit passes. ImageSize is written just when
    // frames were counted, so callers must cope with an untouched value.
    const QFileInfo info(AFileName);
    if (!info.isFile())
        return gsNoFile;
    if (info.size() >= MaxGifFileSize)
        return gsFileSizeOut;
    QImageReader reader(AFileName, "gif");
    // Files that cannot be read as GIF share the state for too many frames, and so its message.
    if (!reader.canRead())
        return gsCountOut;
    const int count = reader.imageCount();
    if (count > MaxGifFrameCount || count < 0)
        return gsCountOut;
    if (count == 0) {
        // No frame found: either a GIF without pictures, or one the reader
        // cannot parse.
        return reader.read().isNull() ? gsCountOut : gsNormal;
    }
    if (count >= 1) {
        const QSize size = reader.size();
        if (!size.isValid())
            return gsCountOut;
        ImageSize = QSizeF(size);
    }
    return gsNormal;
}

QString TBrimGif::GifStateMessage(TGIFState AState)
{
    switch (AState) {
    case gsNoFile:
        return MessageStrs[msgGifLoadFileFailedHint];
    case gsFileSizeOut:
        return MessageStrs[msgGifMaxFileSizeHint];
    case gsCountOut:
        return MessageStrs[msgGifMaxFrameCountHint];
    default:
        return QString();
    }
}

bool TBrimGif::CheckGifFile(const QString &AFileName, QSizeF &Size)
{
    // For files picked by the user, who gets an alert. EnsureLoaded calls ValidateGIF directly, so
    // that painting does not open a dialog.
    const TGIFState state = ValidateGIF(AFileName, Size);
    if (state == gsNormal)
        return true;
    TAlert::Ok(GifStateMessage(state));
    return false;
}

void TBrimGif::ClearPlayer()
{
    // Clearing the loaded flag along with the player lets EnsureLoaded start over.
    if (FGifPlayer)
        FGifPlayer->stop();
    FGifPlayer.reset();
    FGifSize = QSizeF();
    FIsLoaded = false;
}

void TBrimGif::SetURL(const QString &AValue)
{
    if (AValue != FURL) {
        FURL = AValue;
        // The file is not opened here. The flag makes EnsureLoaded read it at the next paint,
        // preview or show, where the path is checked as well.
        FIsLoaded = false;
        Repaint();
    }
    SetPropInitiaToInspector();
}

QSizeF TBrimGif::SourceBitmapSize() const
{
    // Zero by zero stands for no usable picture, and the fitting methods test for it.
    return FGifPlayer && FGifPlayer->frameCount() != 0 ? FGifSize : QSizeF(0, 0);
}

bool TBrimGif::IsPlaying() const
{
    return FGifPlayer && FGifPlayer->state() == QMovie::Running;
}

QImage TBrimGif::CurrentFrame() const
{
    return FGifPlayer ? FGifPlayer->currentImage() : QImage();
}

void TBrimGif::EnsureLoaded()
{
    if (FURL.isEmpty()) {
        ClearPlayer();
        return;
    }
    // Returns at once when the current URL is loaded, so it is cheap to call at every paint. A
    // file that does not exist yet is looked for again next time.
    if (FIsLoaded || !QFileInfo::exists(FURL))
        return;
    try {
        // A file named by a page is read only from the allowed folders and
        // only within the limits a chosen GIF must meet.
        QSizeF size;
        if (!AcceptPicturePath(FURL, "TBrimGif") || ValidateGIF(FURL, size) != gsNormal)
            return;
        auto player = std::make_unique<QMovie>(FURL, "gif");
        // Jumping to the first frame decodes it, so there is an image to draw even if the
        // animation does not run.
        if (!player->isValid() || !player->jumpToFrame(0))
            return;
        player->setCacheMode(QMovie::CacheAll);
        // With this component as context object, Qt ends the connection when either side is
        // destroyed.
        QObject::connect(player.get(), &QMovie::frameChanged, this, [this] { Repaint(); });
        FGifPlayer = std::move(player);
        // ValidateGIF may accept a file without reporting a size; the first frame then supplies
        // it.
        FGifSize = size.isEmpty() ? QSizeF(FGifPlayer->currentImage().size()) : size;
        // Set before ApplyAutoSize, whose resize asks for a repaint, so a nested call finds the
        // player ready.
        FIsLoaded = true;
        ApplyAutoSize();
        // Animation belongs to the preview; in the editor the first frame stands still.
        if (IsPreview() && IsShowInParent())
            FGifPlayer->start();
        Repaint();
    } catch (const std::exception &) {
        FGifPlayer.reset();
        FIsLoaded = false;
    }
}

void TBrimGif::ApplyAutoSize()
{
    const QSizeF size = SourceBitmapSize();
    if (IsAutoSize() && !size.isEmpty())
        SetSize(size.width(), size.height());
    // The selection is refreshed even if the size was not touched.
    if (PageLayer())
        if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
            editor->UpdateSelection(true);
}

void TBrimGif::DoBeforePaint(TCanvas &Canvas)
{
    TBrimComponent::DoBeforePaint(Canvas);
    EnsureLoaded();
}

void TBrimGif::Resize()
{
    TBrimComponent::Resize();
    Repaint();
}

void TBrimGif::DrawCom(TCanvas &Canvas)
{
    TBrimComponent::DrawCom(Canvas);
    const float opacity = AbsoluteOpacity();
    if (!FURL.isEmpty()) {
        // Once a URL is set the placeholder is no longer drawn, even while no frame is available.
        const QImage frame = CurrentFrame();
        if (!frame.isNull() && IsShowInParent())
            Canvas.DrawBitmap(frame, QRectF(QPointF(0, 0), QSizeF(frame.size())), LocalRect(), opacity);
        return;
    }
    QRectF r;
    GetContentRect(r);
    TStrokeBrush pen(TBrushKind::Solid, 0xFF666666);
    pen.Thickness = 1;
    Canvas.FillRect(r, 0, 0, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    Canvas.DrawRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, opacity, pen);
    const QRectF in = r.adjusted(3, 3, -3, -3);
    Canvas.DrawLine(in.topLeft(), in.bottomRight(), opacity, pen);
    Canvas.DrawLine(in.topRight(), in.bottomLeft(), opacity, pen);
    TTextLayoutParams text;
    text.Text = QStringLiteral("Gif");
    text.HorzAlign = TTextAlign::Center;
    const QSizeF size = TCanvas::TextSize(text, 0);
    QRectF box(0, 0, size.width() + 10, size.height() + 10);
    box.moveCenter(LocalRect().center());
    box = QRectF(QPointF(RoundHalfEven(box.left()), RoundHalfEven(box.top())),
                 QPointF(RoundHalfEven(box.right()), RoundHalfEven(box.bottom())));
    // As with the still image, a label that does not fit inside the one unit border is omitted.
    if (!LocalRect().adjusted(1, 1, -1, -1).contains(box))
        return;
    box.adjust(0.5, 0.5, -0.5, -0.5);
    Canvas.FillRect(box, 2, 2, AllCorners, opacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    Canvas.FillText(box, text, opacity);
}

void TBrimGif::DoSetIsAutoSize(bool AValue)
{
    TBrimComponent::DoSetIsAutoSize(AValue);
    if (!AValue) {
        SetSizeModes(TDirections{SmHori, SmVert});
        return;
    }
    SetSizeModes(TDirections());
    // Before the player exists there is no size to take; EnsureLoaded applies it after loading.
    if (FGifPlayer && FGifPlayer->frameCount() != 0)
        ApplyAutoSize();
}

void TBrimGif::DoSetIsPreview(bool AValue)
{
    TBrimComponent::DoSetIsPreview(AValue);
    if (!IsShow())
        return;
    if (AValue) {
        EnsureLoaded();
        if (FGifPlayer)
            FGifPlayer->start();
    } else if (FGifPlayer) {
        // Leaving the preview rewinds, so the editor shows the first frame and not the one reached
        // by chance.
        FGifPlayer->stop();
        FGifPlayer->jumpToFrame(0);
    }
}

void TBrimGif::DoSetIsShowInParent(bool AValue)
{
    TBrimComponent::DoSetIsShowInParent(AValue);
    if (AValue && IsPreview() && !FURL.isEmpty()) {
        EnsureLoaded();
        if (FGifPlayer) {
            // Showing it again restarts the animation.
            FGifPlayer->stop();
            FGifPlayer->start();
        }
    }
}

void TBrimGif::DoSetPropInitiaToInspector()
{
    TBrimComponent::DoSetPropInitiaToInspector();
    EnablePropInInspector(QStringLiteral("IsAutoSize"), !FURL.isEmpty());
}

void TBrimGif::FitToWidth()
{
    const QSizeF s = SourceBitmapSize();
    // An empty size would divide by zero. Otherwise a 320 by 240 GIF at width 160 gets a height of
    // 120.
    if (s.isEmpty() || FURL.isEmpty())
        return;
    SetHeight(static_cast<float>(Width() * s.height() / s.width()));
}

void TBrimGif::FitToHeight()
{
    const QSizeF s = SourceBitmapSize();
    if (s.isEmpty() || FURL.isEmpty())
        return;
    SetWidth(static_cast<float>(Height() * s.width() / s.height()));
}

void TBrimGif::ActualSize()
{
    const QSizeF s = SourceBitmapSize();
    if (s.isEmpty())
        return;
    SetSize(s.width(), s.height());
}

QString TBrimGif::ChooseGif()
{
    if (!ChooseGifHandler())
        return QString();
    const QString chosen = ChooseGifHandler()();
    if (chosen.isEmpty())
        return QString();
    try {
        // The chosen file is copied first and the copy is checked, so what was checked is what
        // gets loaded. The target is removed beforehand because QFile::copy does not overwrite. An
        // empty result covers both cancelling and failure.
        const QString target = NewTempPicturePath(QStringLiteral(".gif"));
        QFile::remove(target);
        if (!QFile::copy(chosen, target))
            return QString();
        QSizeF size;
        if (!CheckGifFile(target, size))
            return QString();
        SetSize(size.width(), size.height());
        return target;
    } catch (const std::exception &) {
        return QString();
    }
}

void TBrimGif::LoadImage()
{
    try {
        const QString oldURL = FURL;
        const QString path = ChooseGif();
        if (!path.isEmpty())
            SetURL(path);
        // Cancelling leaves the URL as it was, so there is neither an undo entry nor a
        // notification.
        if (FURL != oldURL) {
            if (PageLayer()) {
                PageLayer()->AddPropertyUndo({TPropertyUndoEntry{this, QStringLiteral("URL"), FURL, oldURL}});
                if (IWorkerEditor *editor = PageLayer()->GetWorkerEditor())
                    editor->NotifyPropertiesChange(this, {QStringLiteral("URL")}, false);
            }
        }
        Repaint();
    } catch (const std::exception &) {
        RaiseUnknownError();
    }
}

void TBrimGif::DoDoubleClickAfterSelected(float, float)
{
    LoadImage();
}

void TBrimGif::PropertyToXML(pugi::xml_node AComNode)
{
    TBrimComponent::PropertyToXML(AComNode);
    WritePropString(QStringLiteral("URL"), FURL);
}

void TBrimGif::XMLToProperty(pugi::xml_node AComNode)
{
    TBrimComponent::XMLToProperty(AComNode);
    XmlReader()->SetComXmlNode(AComNode);
    // Just stores the path; permission and limits are checked by EnsureLoaded before the file is
    // played.
    SetURL(ReadPropString(QStringLiteral("URL")));
}
