/*
 * Paints the components being edited, and the pages and device shells around them, into pictures.
 * The page functions measure the components and lay the picture out in page units, settle a scale
 * that keeps both sides within BrimMaxPictureSide, and only then touch the worker. Since live
 * components are drawn, their order of steps is fixed: clear the selection, let a
 * TBrimSnapshotGuard note the state, switch flags, grid and overlays off, paint, end the painter,
 * restore. The component functions answer a failure with a null image, while the page functions
 * raise. RegisterPageSnapshots offers both kinds to the worker's picture commands.
 */
#include "pbrimlake/caches/UBrimPageworkerExportBitmapUtil.h"

#include "components/basic/UBrimComExtsShapes.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimGroupExts.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "editor/UBrimShellFrame.h"
#include "editor/UWorkerPictures.h"
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/UPaintItemTree.h"
#include "libs/vxlib/USysUtils.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/caches/UBrimSnapshotGuard.h"
#include "platform/PlatformChildRun.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QGraphicsScene>
#include <QHash>
#include <QSet>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr TAlphaColor SnapBorderColor = 0xFF303030;
constexpr TAlphaColor SnapWatermarkColor = 0x88FFFFFF;
// The background of the worker while a transparent export picture is made.
constexpr quint32 SnapTransparentWorkerColor = 0x00FFFFFF;

qint64 SnapNearest(double AValue)
{
    return RoundHalfEven(AValue);
}

bool SnapIsInvisual(TBrimComponent *ACom)
{
    return BrimFactory->IsInvisualInteractiveCom(ACom->TypeID());
}

bool SnapIsHotSpot(TBrimComponent *ACom)
{
    return ACom->TypeID() == QLatin1String("HotSpot");
}

// Desktop counts as framed here, but SnapWantsDeviceLook leaves it out, so a desktop page gets the
// worker's own frame whatever shell the options name.
bool SnapIsPhoneShellPlatform(TBrimPlatform APlatform)
{
    return APlatform == MtMobile || APlatform == MtPad || APlatform == MtDesktop;
}

// Goes depth first and hands a group over before its children; AGroup itself is not handed over,
// which is what SnapForComAndChildren adds. A null group is an empty one.
void SnapForEachCom(TBrimGroup *AGroup, const std::function<void(TBrimComponent *)> &AProc)
{
    if (!AGroup)
        return;
    for (TBrimComponent *c : AGroup->Items()) {
        AProc(c);
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            SnapForEachCom(g, AProc);
    }
}

// Where a component's own fill leaves nothing of what lies under it: a
// rectangle shape of an opaque colour at full opacity, without its rounded
// corners (what it draws over the fill blends with the fill only). Empty
// for anything else.
QRectF SnapOpaqueRect(TBrimComponent *ACom)
{
    auto *shape = dynamic_cast<TBrimShapeBase *>(ACom);
    if (!shape || shape->ShapeType() != SbRectangle || !ACom->IsShowInParent() || !ACom->IsDrawingEnabled()
        || qAlpha(shape->GetColor()) != 255 || ACom->AbsoluteOpacity() < 1)
        return {};
    // The inset by the radius gives up whole edge strips, not just the corners: a 100 by 50 shape
    // with radius 8 yields 84 by 34 starting at (8, 8). A radius above half a side turns the size
    // negative, which the caller's isEmpty test drops.
    const qreal r = std::max<qreal>(0, shape->FillRadius(shape->RadiusObject()->UsedRadiusValue()));
    return ACom->LocalRect().adjusted(r, r, -r, -r);
}

// The pixels of a picture that opaque components drawn later cover, one
// byte each: what lies wholly under them need not be drawn. A picture too
// large for the map only leaves out what lies outside it.
class TSnapCoverage
{
public:
    explicit TSnapCoverage(const QSize &ASize)
        : FBounds(QPoint(0, 0), ASize), FMapped(qint64(ASize.width()) * ASize.height() <= MaxMappedPixels)
    {
        if (FMapped)
            FMap.assign(size_t(ASize.width()) * size_t(ASize.height()), 0);
    }

    // Whether nothing drawn within ARect (device pixels) could show: it lies
    // outside the picture or every pixel it touches, and one more around it
    // for smoothed edges, is covered.
    bool Covers(const QRectF &ARect) const
    {
        // Rounds outwards, then adds the extra pixel: a span from 10.2 to 19.7 touches pixels 10
        // to 19 and is tested as 9 to 20. Testing too much only costs a needless drawing, testing
        // too little would lose something visible.
        const QRect r = ARect.toAlignedRect().adjusted(-1, -1, 1, 1) & FBounds;
        // This also answers for a picture without a map, so components outside it are still left
        // out there.
        if (r.isEmpty())
            return true;
        if (!FMapped)
            return false;
        // The map holds the rows one after another, and memchr looks for the first byte still 0 in
        // the row's part; one such pixel is enough to need the drawing.
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (std::memchr(&FMap[size_t(y) * size_t(FBounds.width()) + size_t(r.left())], 0, size_t(r.width())))
                return false;
        return true;
    }

    // Marks the pixels that lie wholly inside ARect: a smoothed fill gives
    // those its own colour, whatever lay there (a sixty-fourth of a pixel
    // spared for the rasterizer's fixed point).
    void Add(const QRectF &ARect)
    {
        if (!FMapped || !ARect.isValid())
            return;
        constexpr qreal spare = 1.0 / 64;
        // Rounds inwards, the opposite of Covers. The last corner is one less because a QRect
        // built from two points includes both. An edge exactly on a pixel border loses that pixel
        // to the spare: 10 to 20 marks pixels 11 to 18 only, which errs on the side of drawing
        // more.
        const QRect r = QRect(QPoint(int(std::ceil(ARect.left() + spare)), int(std::ceil(ARect.top() + spare))),
                              QPoint(int(std::floor(ARect.right() - spare)) - 1,
                                     int(std::floor(ARect.bottom() - spare)) - 1)) &
                        FBounds;
        if (r.isEmpty())
            return;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memset(&FMap[size_t(y) * size_t(FBounds.width()) + size_t(r.left())], 1, size_t(r.width()));
    }

private:
    // At one byte a pixel the map stays within 16 MiB; a picture of 4096 by 4096 is the largest
    // square that still gets one.
    static constexpr qint64 MaxMappedPixels = 16 * 1024 * 1024;
    QRect FBounds;
    bool FMapped;
    std::vector<unsigned char> FMap;
};

// Each switch repaints its component: only those that change are switched.
void SnapSetFlags(TBrimComponent *ACom, bool AVisible)
{
    if (ACom->LinkFlagVisible() != AVisible)
        ACom->SetLinkFlagVisible(AVisible);
    if (ACom->InteractiveFlagVisible() != AVisible)
        ACom->SetInteractiveFlagVisible(AVisible);
    if (ACom->RemarkFlagVisible() != AVisible)
        ACom->SetRemarkFlagVisible(AVisible);
}

// A component and, for a group, everything below it.
void SnapForComAndChildren(TBrimComponent *ACom, const std::function<void(TBrimComponent *)> &AProc)
{
    AProc(ACom);
    if (auto *g = dynamic_cast<TBrimGroup *>(ACom))
        SnapForEachCom(g, AProc);
}

// The smallest rectangle around both; an empty start takes the other as it is.
void SnapWiden(QRectF &ABounds, bool &AHasAny, const QRectF &ARect)
{
    if (!AHasAny) {
        ABounds = ARect;
        AHasAny = true;
        return;
    }
    // Written out because QRectF::united passes over a null rectangle, whereas here a bound
    // without size must still count: a point at (50, 80) joined to (0, 0)-(10, 10) gives (0,
    // 0)-(50, 80). For the same reason AHasAny, and not an empty ABounds, marks the start.
    ABounds = QRectF(QPointF(std::min(ABounds.left(), ARect.left()), std::min(ABounds.top(), ARect.top())),
                     QPointF(std::max(ABounds.right(), ARect.right()), std::max(ABounds.bottom(), ARect.bottom())));
}

QImage SnapNewPicture(int AWidth, int AHeight, QRgb AFill)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        RaiseTalvikError(QStringLiteral("Not enough memory for the picture."));
    // A new QImage holds whatever was in its memory, so it has to be filled even when it is to be
    // transparent. AFill is an ordinary ARGB value; going through QColor lets Qt convert it to the
    // premultiplied format.
    image.fill(QColor::fromRgba(AFill));
    return image;
}

// ATransform maps the control's own coordinates straight to picture pixels. It replaces the
// painter's transform instead of adding to it, so a caller has to put the control's position into
// it, and the former transform is set again afterwards.
void SnapPaint(QPainter &APainter, TControl *AControl, const QTransform &ATransform)
{
    const QTransform before = APainter.transform();
    APainter.setTransform(ATransform);
    PaintItemTree(&APainter, AControl, true);
    APainter.setTransform(before);
}

// The root group's children for a picture of one of its top-level
// components while all the others are hidden: the component (or the run that
// holds it) among whatever else the group holds, in stacking order. Runs that
// hold hidden components only are left out.
class TSnapRootChildren
{
public:
    // Built once for a picture and used for each of its components. It keeps plain pointers to the
    // root's child items, so the root's children must not be added, removed or reordered while it
    // is in use.
    TSnapRootChildren(TBrimRootGroup *ARoot, const QList<TBrimComponent *> &ATop)
    {
        const QSet<const QGraphicsItem *> top(ATop.cbegin(), ATop.cend());
        const QList<QGraphicsItem *> all = ARoot->childItems();
        for (qsizetype i = 0; i < all.size(); ++i) {
            QGraphicsItem *k = all.at(i);
            // The place is noted for items that are left out of FOthers too, because With needs it
            // to put one of them back in order.
            FPlace.insert(k, i);
            if (top.contains(k))
                continue;
            const QList<QGraphicsItem *> held = k->childItems();
            // A run that holds a top-level component next to something else stays in FOthers, as
            // the other thing must still be drawn. An empty run is dropped, since all_of holds for
            // no items.
            const bool hiddenOnly = IsControlChildRun(k) &&
                                    std::all_of(held.cbegin(), held.cend(),
                                                [&](const QGraphicsItem *c) { return top.contains(c); });
            if (!hiddenOnly)
                FOthers.append(k);
        }
    }
    QList<QGraphicsItem *> With(TBrimComponent *ACom) const
    {
        // A component inside a run has the run as its parent, and the run is what the root lists.
        // Otherwise the parent is the root itself, which is not among its own children, and the
        // component stands for itself.
        QGraphicsItem *holder = ACom->parentItem();
        if (!FPlace.contains(holder))
            holder = ACom;
        QList<QGraphicsItem *> children = FOthers;
        if (!children.contains(holder)) {
            const qsizetype place = FPlace.value(holder, -1);
            // Inserts before the first item with a higher place: with others at places 0, 3 and 5,
            // a holder from place 4 goes between the last two. A holder without a known place gets
            // -1 and goes to the front, under the rest.
            auto at = std::find_if(children.begin(), children.end(),
                                   [&](QGraphicsItem *k) { return FPlace.value(k) > place; });
            children.insert(at, holder);
        }
        return children;
    }

private:
    QHash<const QGraphicsItem *, qsizetype> FPlace;
    QList<QGraphicsItem *> FOthers;
};

// The pixel ratio of the scene's first view; a worker without a scene or a view counts as 1, so
// the result can be divided by.
float SnapSceneScale(TBrimPageWorker *AWorker)
{
    if (QGraphicsScene *scene = AWorker->Scene()) {
        const QList<QGraphicsView *> views = scene->views();
        if (!views.isEmpty() && views.first()->devicePixelRatioF() > 0)
            return static_cast<float>(views.first()->devicePixelRatioF());
    }
    return 1.0f;
}

// A page without a colour of its own is white.
quint32 SnapPageBackground(TBrimPageWorker *AWorker)
{
    TBrimPageDocument *doc = AWorker->GetPageDocument();
    const quint32 color = doc ? doc->BackgroundColor() : 0;
    // A colour value of 0 means that none was set, as it does when the worker has no document.
    return color ? color : 0xFFFFFFFF;
}

void SnapCheckScale(float AScale)
{
    // The test is negated so that NaN, which fails any comparison, is refused along with zero and
    // negative values; infinity needs the second test.
    if (!(AScale > 0) || !std::isfinite(AScale))
        RaiseTalvikError(QStringLiteral("Invalid picture scale."));
}

void SnapDrawBorder(QPainter &APainter, const QSize &ASize, double AScale)
{
    // The line follows the scale in whole pixels but never vanishes: scale 2 gives 2 pixels, scale
    // 0.4 rounds to 0 and is raised to 1.
    const double t = static_cast<double>(std::max<qint64>(1, SnapNearest(AScale)));
    QPen pen(QColor::fromRgba(SnapBorderColor));
    pen.setWidthF(t);
    pen.setJoinStyle(Qt::MiterJoin);
    APainter.save();
    APainter.setTransform(QTransform());
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    APainter.setOpacity(1);
    // A pen paints half its width to either side of the path, so the path is moved in by half: a
    // line of 2 pixels runs 1 pixel inside the edge and fills exactly the two outermost ones.
    // Without this half of it would fall outside the picture.
    APainter.drawRect(QRectF(QPointF(0, 0), QSizeF(ASize)).adjusted(t / 2, t / 2, -t / 2, -t / 2));
    APainter.restore();
}

// Clears the selection before the guard looks at the worker, so that the
// cleared selection (which is not given back) is what the guard remembers.
void SnapClearSelection(TBrimPageWorker *AWorker)
{
    if (TBrimGroup *active = AWorker->ActiveGroup())
        active->SelNone(true);
    // While a group is being edited the active group is not the root, and both can hold a
    // selection; the comparison spares the root a second pass when they are the same.
    if (TBrimRootGroup *root = AWorker->RootGroup(); root && root != AWorker->ActiveGroup())
        root->SelNone(true);
}

void SnapRequirePage(TBrimPageWorker *AWorker)
{
    if (!AWorker || !AWorker->RootGroup() || !AWorker->Content())
        RaiseTalvikError(QStringLiteral("There is no page to draw."));
}

// Phone and tablet shells take the look the options ask for, drawn as the
// preview draws that device. The defaults (Android outline) are the editor's
// own look, which the worker paints itself.
bool SnapWantsDeviceLook(TBrimPlatform APlatform, const TExportOptions &AOptions)
{
    return (APlatform == MtMobile || APlatform == MtPad)
           && !(AOptions.ShellOS == SoAndroid && AOptions.ShellDrawMode == SmWireframe);
}

// A frame of its own for the picture: the worker's frame keeps its editor
// look and the worker its size.
std::unique_ptr<TBrimShellFrame> SnapDeviceLook(TBrimPageWorker *AWorker, const TExportOptions &AOptions)
{
    auto look = std::make_unique<TBrimShellFrame>(nullptr, AWorker->Params());
    look->PrepareSnapshotLook(AWorker->CurrentPage(), AWorker->ProjectParams().ScreenOrientation,
                              AWorker->GetContentSize(), AOptions.ShellOS, AOptions.ShellDrawMode);
    return look;
}

void SnapPaintLook(QPainter &APainter, TBrimShellFrame *ALook, const QPointF &AAt, double AScale,
                   TBrimShellFrame::TPaintPart APart)
{
    APainter.save();
    APainter.setTransform(QTransform::fromTranslate(AAt.x(), AAt.y()) * QTransform::fromScale(AScale, AScale));
    TCanvas canvas(&APainter);
    ALook->PaintPart(canvas, APart);
    APainter.restore();
}

} // namespace

// ---------------------------------------------------------------- options

void TExportOptions::SetBitmapType(TBitmapType AValue)
{
    FBitmapType = AValue;
    // JPEG has no alpha channel, so the type wins over transparency in whichever order the two
    // setters are called. The wish is forgotten, not put aside: going from JPG back to another
    // type leaves the background opaque until it is asked for again.
    if (AValue == BtJPG)
        FIsTransparentBackground = false;
}

void TExportOptions::SetIsTransparentBackground(bool AValue)
{
    FIsTransparentBackground = AValue && FBitmapType != BtJPG;
}

// ---------------------------------------------------------------- components

QImage TExportBitmapUtil::SnapBitmap(TBrimComponent *AControl, float AScale)
{
    if (!AControl)
        return QImage();
    try {
        SnapCheckScale(AScale);
        // The valid bound (parent coordinates) in the component's own.
        const QRectF r = AControl->mapRectFromParent(AControl->GetValidBound());
        double s = AScale;
        // The scale is lowered for both sides alike, which keeps the proportions: were the limit
        // 10000, a component of 400 by 20000 at scale 1 would be drawn at 0.5, as 200 by 10000.
        // The picture can thus be smaller than AScale promises, and the caller is not told.
        if (r.width() * s > BrimMaxPictureSide || r.height() * s > BrimMaxPictureSide)
            s = std::min(BrimMaxPictureSide / r.width(), BrimMaxPictureSide / r.height());
        const qint64 w = SnapNearest(r.width() * s);
        const qint64 h = SnapNearest(r.height() * s);
        // A component thinner than half a pixel at this scale, say 0.4 wide at scale 1, rounds to
        // no width and has no picture.
        if (w <= 0 || h <= 0)
            return QImage();
        TBrimSnapshotGuard guard;
        SnapForComAndChildren(AControl, [&](TBrimComponent *c) {
            // The guard must see a component before its flags are switched, or it would remember
            // the switched state as the one to give back.
            guard.KeepCom(c);
            SnapSetFlags(c, false);
        });
        QImage image = SnapNewPicture(static_cast<int>(w), static_cast<int>(h), 0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The bound's corner may lie left of or above the component's origin: with r starting at
        // (-10, 0) everything moves 10 units right, so that the overhang starts at pixel 0.
        SnapPaint(painter, AControl, QTransform::fromTranslate(-r.left(), -r.top()) * QTransform::fromScale(s, s));
        painter.end();
        return image;
    } catch (...) {
        return QImage();
    }
}

namespace {
QImage SnapListPicture(const QList<TBrimComponent *> &AControls, const std::function<bool(TBrimComponent *)> &ACounts,
                       const QRectF &ABounds, double AScale, const QSize &ASize);
} // namespace

QImage TExportBitmapUtil::SnapBitmap(const QList<TBrimComponent *> &AControls, bool AIgnoreInVisibleComs,
                                     float AScale)
{
    // One test decides both which components are measured and which are drawn, so the picture has
    // room for exactly those in it. Without AIgnoreInVisibleComs hidden components count too; null
    // entries are passed over either way.
    const auto counts = [AIgnoreInVisibleComs](TBrimComponent *c) {
        return c && (!AIgnoreInVisibleComs || (c->IsShow() && c->Visible() && !SnapIsInvisual(c)));
    };
    QRectF bounds;
    bool any = false;
    // Each bound is taken in the coordinates of its component's parent, so the components have to
    // share a parent for their distances in the picture to be right.
    for (TBrimComponent *c : AControls)
        if (counts(c))
            SnapWiden(bounds, any, c->GetValidBound());
    // A bad scale gives a null image here instead of an error, the same as a list in which nothing
    // counts.
    if (!any || !(AScale > 0) || !std::isfinite(AScale))
        return QImage();
    double s = AScale;
    if (bounds.width() * s > BrimMaxPictureSide || bounds.height() * s > BrimMaxPictureSide)
        s = std::min(BrimMaxPictureSide / bounds.width(), BrimMaxPictureSide / bounds.height());
    const qint64 w = SnapNearest(bounds.width() * s);
    const qint64 h = SnapNearest(bounds.height() * s);
    if (w <= 0 || h <= 0)
        return QImage();

    try {
        return SnapListPicture(AControls, counts, bounds, s, QSize(static_cast<int>(w), static_cast<int>(h)));
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TExportBitmapUtil.SnapBitmap: ") + QString::fromUtf8(e.what()));
        return QImage();
    }
}

namespace {

QImage SnapListPicture(const QList<TBrimComponent *> &AControls, const std::function<bool(TBrimComponent *)> &ACounts,
                       const QRectF &ABounds, double AScale, const QSize &ASize)
{
    // Declared before the image and the painter, so that also on an exception the painter is gone
    // before the image it paints on, and both before the guard.
    TBrimSnapshotGuard guard;
    QImage image = SnapNewPicture(ASize.width(), ASize.height(), 0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (TBrimComponent *c : AControls) {
        // The list order is the stacking order of the picture: later components are painted over
        // earlier ones, wherever they stand in the page.
        if (!ACounts(c))
            continue;
        SnapForComAndChildren(c, [&](TBrimComponent *x) {
            guard.KeepCom(x);
            SnapSetFlags(x, false);
            x->SetIsSelected(false);
        });
        // A listed component may be hidden when the caller asked for hidden ones as well, so it is
        // shown for its picture. Only the component itself is; those below it keep their own
        // visibility.
        c->SetVisible(true);
        if (!c->IsShow())
            c->SetIsShow(true);
        // From the component's own coordinates to its parent's, rotation included, then to the
        // common corner, then to pixels. A component at (30, 40) with bounds starting at (30, 20)
        // and scale 2 has its origin at (0, 20) in units and (0, 40) in pixels.
        const QTransform t = c->itemTransform(c->parentItem())
                             * QTransform::fromTranslate(-ABounds.left(), -ABounds.top())
                             * QTransform::fromScale(AScale, AScale);
        SnapPaint(painter, c, t);
    }
    painter.end();
    return image;
}

} // namespace

std::unique_ptr<TBrimComSnapBmpData> TExportBitmapUtil::SnapComBmpData(TBrimComponent *ACom, float AScale)
{
    // Only markups get data. The picture inside may still be null when SnapBitmap could not draw
    // the component, so a result that is not null does not promise an image.
    if (!ACom || !ACom->IsCommentCom())
        return nullptr;
    return std::make_unique<TBrimComSnapBmpData>(SnapBitmap(ACom, AScale), ACom->Position());
}

void TExportBitmapUtil::ChangeAdditionalVisible(TBrimGroup *AGroup, bool AVisible)
{
    // AVisible is only a request: the one option for link flags decides for link, interactive and
    // remark flags together, and with it off all three stay hidden. No guard is involved, so the
    // change lasts.
    const bool shown = AVisible && GetAppOption()->Worker.IsShowComLinkFlag;
    SnapForEachCom(AGroup, [shown](TBrimComponent *c) { SnapSetFlags(c, shown); });
}

// Shows the worker as it stands: nothing is switched off, so editing aids that are visible get
// into the picture. The two sides are scaled separately, so a size of other proportions distorts:
// 800 by 600 into 400 by 400 uses 0.5 across and 0.667 down.
QImage TExportBitmapUtil::SnapPageworkerBitmap(TBrimPageWorker *APageWorker, const QSize &ABitmapSize)
{
    if (!APageWorker || ABitmapSize.isEmpty() || APageWorker->Width() <= 0 || APageWorker->Height() <= 0)
        return QImage();
    QImage image = SnapNewPicture(ABitmapSize.width(), ABitmapSize.height(), 0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    SnapPaint(painter, APageWorker,
              QTransform::fromScale(ABitmapSize.width() / double(APageWorker->Width()),
                                    ABitmapSize.height() / double(APageWorker->Height())));
    painter.end();
    return image;
}

TExportBitmapUtil::TShellPictures TExportBitmapUtil::SnapShellPictures(TBrimPageWorker *APageWorker,
                                                                       const TExportOptions &AOptions)
{
    SnapRequirePage(APageWorker);
    SnapCheckScale(AOptions.Scale);
    TShellPictures out;
    const TBrimPlatform platform = APageWorker->ProjectParams().BrimPlatform;
    if (!SnapIsPhoneShellPlatform(platform))
        return out;
    const std::unique_ptr<TBrimShellFrame> look =
        SnapWantsDeviceLook(platform, AOptions) ? SnapDeviceLook(APageWorker, AOptions) : nullptr;
    const QSizeF page = APageWorker->GetContentSize();
    const TBounds padding = APageWorker->ShellFramePadding();
    // Where SnapBitmapWithImg puts the page.
    out.Screen = look ? look->ContentRect()
                      : QRectF(QPointF(std::trunc(padding.Left), std::trunc(padding.Top)), page);
    const QSizeF size = look ? QSizeF(look->Width(), look->Height())
                             : QSizeF(APageWorker->Width(), APageWorker->Height());
    if (!(size.width() > 0) || !(size.height() > 0))
        return out;
    double k = AOptions.Scale;
    if (size.width() * k > BrimMaxPictureSide || size.height() * k > BrimMaxPictureSide)
        k = std::min(BrimMaxPictureSide / size.width(), BrimMaxPictureSide / size.height());
    const int w = static_cast<int>(std::max<qint64>(1, SnapNearest(size.width() * k)));
    const int h = static_cast<int>(std::max<qint64>(1, SnapNearest(size.height() * k)));
    // Both parts are drawn on pictures of the same size, so one can be laid exactly over the
    // other. The worker's own frame has no parts and ignores APart, which is why Over is made for
    // a device look only.
    const auto paint = [&](TBrimShellFrame::TPaintPart APart) {
        QImage image = SnapNewPicture(w, h, 0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (look) {
            SnapPaintLook(painter, look.get(), QPointF(0, 0), k, APart);
        } else {
            TCanvas canvas(&painter);
            APageWorker->PaintShellFrame(canvas, QRectF(QPointF(0, 0), size), static_cast<float>(k));
        }
        painter.end();
        return image;
    };
    out.Behind = paint(TBrimShellFrame::TPaintPart::BehindPage);
    if (look && look->HasPartOverPage())
        out.Over = paint(TBrimShellFrame::TPaintPart::OverPage);
    return out;
}

// ---------------------------------------------------------------- the page picture of image files

QImage TExportBitmapUtil::SnapBitmapWithImg(TBrimPageWorker *APageWorker, const TExportOptions &AOptions)
{
    float scale = 0;
    return SnapBitmapWithImg(APageWorker, AOptions, scale);
}

// Paints component by component, not the worker as a whole, and so decides for each one whether it
// belongs in the picture. OImgScale receives the scale really used, from which a caller turns page
// units into pixels; the early return for an empty area leaves it as it was.
QImage TExportBitmapUtil::SnapBitmapWithImg(TBrimPageWorker *APageWorker, const TExportOptions &AOptions,
                                            float &OImgScale)
{
    SnapRequirePage(APageWorker);
    SnapCheckScale(AOptions.Scale);
    TBrimRootGroup *root = APageWorker->RootGroup();
    TBrimPageWorkerContent *content = APageWorker->Content();
    const TBrimPlatform platform = APageWorker->ProjectParams().BrimPlatform;
    const bool framed = SnapIsPhoneShellPlatform(platform);
    const bool mobileOrPad = platform == MtMobile || platform == MtPad;
    const bool transparent = AOptions.IsTransparentBackground();
    const bool jpg = AOptions.BitmapType() == BtJPG;
    const QMarginsF m = AOptions.Margin;

    // The used area: top-level components; on framed pages only those on the
    // page, markups wherever they lie.
    QRectF page(0, 0, content->Width(), content->Height());
    // One unit of tolerance, so that a component whose bound just crosses the page's edge still
    // counts. This concerns the size only: a component left out of the used area is still drawn as
    // far as the picture, or with a shell the page, reaches.
    const QRectF grown = page.adjusted(-1, -1, 1, 1);
    QRectF used;
    bool any = false;
    for (TBrimComponent *c : root->Items()) {
        if (SnapIsInvisual(c))
            continue;
        const QRectF valid = c->GetValidBound();
        if (!c->IsCommentCom()) {
            if (framed && !grown.contains(valid))
                continue;
        } else if (!AOptions.IsIncludeCommentComs) {
            continue;
        }
        SnapWiden(used, any, valid);
    }
    if (!(used.width() > 0) || !(used.height() > 0))
        used = QRectF(0, 0, 0, 0);

    // B: the picture in page units; P: the page in it; O: where page (0, 0)
    // lands; H: the shell.
    const bool withShell = AOptions.IsIncludeDeviceShell && framed;
    const std::unique_ptr<TBrimShellFrame> look =
        withShell && SnapWantsDeviceLook(platform, AOptions) ? SnapDeviceLook(APageWorker, AOptions) : nullptr;
    const TBounds padding = APageWorker->ShellFramePadding();
    // The device look puts the page exactly into its screen.
    const double sl = look ? look->ContentRect().left() : std::trunc(padding.Left);
    const double st = look ? look->ContentRect().top() : std::trunc(padding.Top);
    const double workerW = look ? look->Width() : APageWorker->Width();
    const double workerH = look ? look->Height() : APageWorker->Height();
    QRectF b = page;
    QRectF shell;
    QPointF origin(0, 0);
    switch (platform) {
    case MtCustom:
        // The page and its margins alone set the size: 800 by 600 with margins of 10 gives 820 by
        // 620 with the page at (10, 10). Components beyond that are cut off.
        b = QRectF(QPointF(-m.left(), -m.top()), QPointF(page.right() + m.right(), page.bottom() + m.bottom()));
        page.translate(m.left(), m.top());
        origin = page.topLeft();
        break;
    case MtBlank:
        if (AOptions.IsExportValidRect) {
            // The used area is moved to the margin's corner: components from (50, 30) to (250,
            // 130) with margins of 10 give a picture of 220 by 120, and page (0, 0) lands at (-40,
            // -20), outside it.
            page.translate(-used.left() + m.left(), -used.top() + m.top());
            b = QRectF(QPointF(used.left() - m.left(), used.top() - m.top()),
                       QPointF(used.right() + m.right(), used.bottom() + m.bottom()));
            origin = page.topLeft();
        }
        break;
    case MtWeb:
        if (AOptions.IsExportValidRect) {
            if (used.left() < 0) {
                page.translate(-used.left(), 0);
                origin.setX(page.left());
            }
            // At least as wide as the worker, and as high as the components reach down. With a
            // worker 1000 wide, components from -20 to 900 across and down to 500, and top and
            // bottom margins of 10, the picture is 1020 by 520 and page (0, 0) lands at (20, 10).
            // The side margins play no part.
            const double width = std::max(workerW, used.right()) - std::min(used.left(), 0.0);
            const double height = used.bottom() + m.top() + m.bottom();
            b = QRectF(0, 0, width, height);
            page.translate(0, m.top());
            origin.setY(origin.y() + m.top());
        }
        break;
    default: {
        // Components and markups reaching beyond the page or the shell widen
        // the picture on that side, and everything moves along with it.
        double left, top, right, bottom, pageX, pageY;
        if (withShell) {
            // The shell takes up an overhang before the picture grows. With the page 20 units
            // inside the shell, a markup at -15 changes nothing, while one at -30 makes left -10:
            // the picture is 10 wider, the shell starts at 10 and the page at 30.
            left = std::min(0.0, sl + used.left());
            top = std::min(0.0, st + used.top());
            right = std::max(workerW, sl + used.right());
            bottom = std::max(workerH, st + used.bottom());
            pageX = sl - left;
            pageY = st - top;
            shell = QRectF(-left, -top, workerW, workerH);
        } else {
            // Without a shell any overhang widens the picture: on a page of 375 by 667, a markup
            // from -15 to 100 across makes it 390 wide and puts the page at 15.
            left = std::min(0.0, used.left());
            top = std::min(0.0, used.top());
            right = std::max(page.right(), used.right());
            bottom = std::max(page.bottom(), used.bottom());
            pageX = -left;
            pageY = -top;
        }
        b = QRectF(0, 0, right - left, bottom - top);
        page.moveTo(pageX, pageY);
        origin = page.topLeft();
        break;
    }
    }

    double k = AOptions.Scale;
    const bool fixedWidth = AOptions.Width != 0 && mobileOrPad;
    bool heightLimited = false;
    if (b.width() > 0 && b.height() > 0 && fixedWidth) {
        // For phones and tablets a given width replaces the scale: an area 390 wide with Width 780
        // is drawn at 2. When that would make it too high the height decides, and heightLimited
        // keeps the width from being forced further down.
        k = AOptions.Width / b.width();
        if (SnapNearest(b.height() * k) > BrimMaxPictureSide) {
            k = BrimMaxPictureSide / b.height();
            heightLimited = true;
        }
    }
    // Only web and blank pages may come out empty, for want of components. They get a small plain
    // picture, for the web the worker's width by one unit, so that the caller still has an image;
    // for the others an empty area is an error.
    if (!(b.width() > 0) || !(b.height() > 0)) {
        if (platform != MtWeb && platform != MtBlank)
            RaiseTalvikError(QStringLiteral("The page picture would be empty."));
        double width = 100;
        double height = 100;
        if (platform == MtWeb) {
            width = workerW * k;
            height = k;
        }
        const int w = static_cast<int>(std::clamp(std::ceil(width), 1.0, double(BrimMaxPictureSide)));
        const int h = static_cast<int>(std::clamp(std::ceil(height), 1.0, double(BrimMaxPictureSide)));
        return SnapNewPicture(w, h, jpg ? 0xFFFFFFFF : transparent ? 0 : SnapPageBackground(APageWorker));
    }
    // Fitted at once: a picture drawn at the page's scale and then found too
    // wide would be drawn twice.
    if (AOptions.FitWidth > 0 && !fixedWidth)
        k = AOptions.FitWidth / b.width();
    if (b.width() * k > BrimMaxPictureSide || b.height() * k > BrimMaxPictureSide)
        k = std::min(BrimMaxPictureSide / b.width(), BrimMaxPictureSide / b.height());
    // Rounding must not carry a side past the limit; if it would, the fraction is dropped.
    const auto side = [](double APixels) {
        const qint64 n = SnapNearest(APixels);
        return n <= BrimMaxPictureSide ? n : static_cast<qint64>(std::trunc(APixels));
    };
    qint64 w = side(b.width() * k);
    qint64 h = side(b.height() * k);
    // This cuts rows off the bottom and leaves the scale alone: 400 by 3000 pixels with MaxHeight
    // 300 keeps the top 300 rows at full width.
    if (AOptions.MaxHeight > 0)
        h = std::min<qint64>(h, AOptions.MaxHeight);
    const qint64 wanted = SnapNearest(AOptions.Width);
    // Evens out a difference from rounding, so that the file has exactly the width asked for. Not
    // after the height has lowered the scale: the drawing is narrower then, and forcing the width
    // would leave an empty strip beside it.
    if (fixedWidth && wanted != w && wanted > 0 && wanted < BrimMaxPictureSide && !heightLimited)
        w = wanted;
    if (w <= 0 || h <= 0)
        RaiseTalvikError(QStringLiteral("The page picture would be empty."));
    // Made before the selection is cleared or a component switched, so that running out of memory
    // leaves the worker untouched. JPG pictures start out white, because what nothing paints over
    // could not stay transparent in the file.
    QImage image = SnapNewPicture(static_cast<int>(w), static_cast<int>(h), jpg ? 0xFFFFFFFF : 0);

    SnapClearSelection(APageWorker);
    const QList<TBrimComponent *> top = root->Items();
    const auto placed = [&](TBrimComponent *c) {
        return c->itemTransform(content) * QTransform::fromTranslate(origin.x(), origin.y())
               * QTransform::fromScale(k, k);
    };
    const auto drawn = [&](TBrimComponent *c) {
        return !SnapIsInvisual(c) && !SnapIsHotSpot(c) && (!c->IsCommentCom() || AOptions.IsIncludeCommentComs);
    };
    // A picture of the top rows (the recent-project thumbnail) switches and
    // draws only the components that can show in it: not those outside it
    // (a long page costs what the rows hold), nor those that opaque
    // components above them cover wholly (most of a crowded page). It takes
    // what one paints to lie within its bounds and its children's, as the
    // view does when it repaints part of the page; text that runs over a
    // component's sides is not bounded, so other pictures draw everything.
    const bool rowsOnly = AOptions.MaxHeight > 0 && !withShell;
    QList<TBrimComponent *> reached;
    QList<QTransform> reachedAt;
    if (!withShell) {
        // Only the top rows use the map: a whole export makes none.
        TSnapCoverage coverage(rowsOnly ? image.size() : QSize());
        // From the topmost component down, since only what lies above can cover another. Each
        // component kept adds its opaque part to the map before those under it are tested.
        for (qsizetype i = top.size() - 1; i >= 0; --i) {
            TBrimComponent *c = top.at(i);
            if (!drawn(c))
                continue;
            const QTransform at = placed(c);
            if (rowsOnly && coverage.Covers(at.mapRect(c->boundingRect() | c->childrenBoundingRect())))
                continue;
            reached.append(c);
            reachedAt.append(at);
            // Under a rotation or shear mapRect gives the box around the turned fill, whose
            // corners the fill does not reach; marking them would drop components that show there.
            // Moving and scaling keep the rectangle exact.
            if (rowsOnly && at.type() <= QTransform::TxScale)
                if (const QRectF opaque = SnapOpaqueRect(c); !opaque.isEmpty())
                    coverage.Add(at.mapRect(opaque));
        }
        // Collected from the top down but painted from the bottom up; both lists are turned so
        // that they still match by index.
        std::reverse(reached.begin(), reached.end());
        std::reverse(reachedAt.begin(), reachedAt.end());
    }
    TBrimSnapshotGuard guard;
    guard.KeepWorker(APageWorker);
    guard.KeepCom(root);
    if (!withShell) {
        // Only the components that will be switched are noted, so a thumbnail of a long page does
        // not pay for the whole page. With a shell each component is switched, hence the whole
        // tree there.
        for (TBrimComponent *c : reached)
            SnapForComAndChildren(c, [&guard](TBrimComponent *x) { guard.KeepCom(x); });
    } else {
        guard.KeepTree(root);
    }
    guard.HideOverlays();
    APageWorker->Params()->SetIsShowGrid(false);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (look) {
        SnapPaintLook(painter, look.get(), shell.topLeft() * k, k, TBrimShellFrame::TPaintPart::BehindPage);
    } else if (withShell) {
        TCanvas canvas(&painter);
        APageWorker->PaintShellFrame(canvas, shell, static_cast<float>(k));
    }
    if (!transparent) {
        // On framed pages only the page gets the colour, and what markups add around it stays
        // transparent, or white in a JPG. Elsewhere the margins take the page's colour too.
        const QRectF fill = framed ? page : QRectF(QPointF(0, 0), b.size());
        painter.fillRect(QRectF(fill.left() * k, fill.top() * k, fill.width() * k, fill.height() * k),
                         QColor::fromRgba(SnapPageBackground(APageWorker)));
    }

    // Components hidden in the editor need no switch: their hidden-state
    // drawing is an editing aid, which no picture draws (the guard's output
    // scope).
    const auto forPicture = [](TBrimComponent *c) {
        if (auto *panel = dynamic_cast<TBrimPanelGroupBase *>(c))
            panel->SetVirtualBorderVisible(false);
        if (SnapIsHotSpot(c))
            c->SetVisible(false);
        SnapSetFlags(c, false);
    };
    if (!withShell) {
        for (TBrimComponent *c : reached)
            SnapForComAndChildren(c, forPicture);
    } else {
        SnapForEachCom(root, forPicture);
    }

    if (!withShell) {
        for (qsizetype i = 0; i < reached.size(); ++i) {
            TBrimComponent *c = reached.at(i);
            c->SetIsSelected(false);
            if (c->IsHovered())
                c->SetIsHovered(false);
            c->SetVisible(true);
            SnapPaint(painter, c, reachedAt.at(i));
        }
    } else {
        // Each component is drawn through the page area, clipped to it;
        // markups may reach into the shell.
        for (TBrimComponent *c : top)
            c->SetVisible(false);
        const QTransform t = QTransform::fromTranslate(page.left(), page.top()) * QTransform::fromScale(k, k);
        const TSnapRootChildren rootChildren(root, top);
        for (TBrimComponent *c : top) {
            if (SnapIsInvisual(c) || SnapIsHotSpot(c))
                continue;
            c->SetIsSelected(false);
            if (c->IsHovered())
                c->SetIsHovered(false);
            if (!drawn(c))
                continue;
            c->SetVisible(true);
            // The whole page area, where the root group's hidden children
            // are not walked again for each component; markups are not
            // clipped to it.
            const QTransform before = painter.transform();
            painter.setTransform(t);
            PaintItemTree(&painter, content, true, root, rootChildren.With(c), !c->IsCommentCom());
            painter.setTransform(before);
            // Hidden again at once, or the next pass would paint it a second time over its
            // neighbours, which would show wherever it is translucent.
            c->SetVisible(false);
        }
    }
    // The notch lies over the page, as in the preview.
    if (look && look->HasPartOverPage())
        SnapPaintLook(painter, look.get(), shell.topLeft() * k, k, TBrimShellFrame::TPaintPart::OverPage);
    if (AOptions.IsIncludeBorderLine)
        SnapDrawBorder(painter, image.size(), k);
    painter.end();
    guard.Restore();
    OImgScale = static_cast<float>(k);
    return image;
}

// ---------------------------------------------------------------- the page picture of the export path

namespace {

// The union of the valid bounds of every component, groups entered (page
// coordinates); the empty rectangle for an empty page.
QRectF SnapAllComsBounds(TBrimGroup *AGroup)
{
    QRectF bounds;
    bool any = false;
    // A child's bound is relative to its group, so the positions on the way down are added up: a
    // child at (10, 5) in a group at (100, 50) counts at (110, 55). The function object lets the
    // walk call itself.
    const std::function<void(TBrimGroup *, QPointF)> walk = [&](TBrimGroup *AParent, QPointF AOffset) {
        for (TBrimComponent *c : AParent->Items()) {
            SnapWiden(bounds, any, c->GetValidBound().translated(AOffset));
            if (auto *g = dynamic_cast<TBrimGroup *>(c))
                walk(g, AOffset + g->Position());
        }
    };
    walk(AGroup, QPointF(0, 0));
    return any ? bounds : QRectF(0, 0, 0, 0);
}

// Switches every component for the picture; the guard gives the rest back.
void SnapExportVisibilityPass(TBrimGroup *AGroup, bool AIsRoot, const TExportOptions &AOptions, const QRectF &APage)
{
    for (TBrimComponent *c : AGroup->Items()) {
        SnapSetFlags(c, false);
        // Every component is shown first and the exceptions are hidden after, so the outcome does
        // not depend on what was visible before. A markup that is not wanted ends its branch here,
        // since nothing below a hidden component is painted.
        c->SetVisible(true);
        if (c->IsCommentCom() && !AOptions.IsIncludeCommentComs) {
            c->SetVisible(false);
            continue;
        }
        if (AOptions.IsIncludeOverBoundsCommentComs) {
            // Full strength apart from the component's own transparency (a
            // group edit dims the others).
            c->SetOpacity(c->Alpha() ? c->Alpha()->Value() : 1.0f);
        } else if (AIsRoot && c->IsCommentCom() && !APage.contains(c->BoundsRect())) {
            c->SetVisible(false);
        }
        if (auto *g = dynamic_cast<TBrimGroup *>(c))
            SnapExportVisibilityPass(g, false, AOptions, APage);
    }
}

// Unlike SnapBitmapWithImg this paints the page area or the whole worker in one go, so it decides
// what shows by switching components beforehand. The branches below choose the control to paint,
// its place (at) and the picture's size (w, h), all in page units.
QImage DoSnapBitmapWithExport(TBrimPageWorker *AWorker, const TExportOptions &AOptions, QPointF &AOffset)
{
    SnapRequirePage(AWorker);
    SnapCheckScale(AOptions.Scale);
    const double d = SnapSceneScale(AWorker);
    double k = AOptions.Scale / d;
    TBrimRootGroup *root = AWorker->RootGroup();
    TBrimPageWorkerContent *content = AWorker->Content();
    const TBrimPlatform platform = AWorker->ProjectParams().BrimPlatform;
    const bool transparent = AOptions.IsTransparentBackground();
    const QRectF v = SnapAllComsBounds(root);
    const bool vEmpty = !(v.width() > 0) || !(v.height() > 0);
    // A device look stands in for the worker's frame: its size and screen.
    const std::unique_ptr<TBrimShellFrame> look =
        AOptions.IsIncludeDeviceShell && SnapWantsDeviceLook(platform, AOptions) ? SnapDeviceLook(AWorker, AOptions)
                                                                                : nullptr;
    const double W = look ? look->Width() : AWorker->Width();
    const double Hh = look ? look->Height() : AWorker->Height();
    const double CW = content->Width();
    const double CH = content->Height();
    TBounds S = AWorker->ShellFramePadding();
    if (look) {
        S.Left = static_cast<float>(look->ContentRect().left());
        S.Top = static_cast<float>(look->ContentRect().top());
    }

    AOffset = v.topLeft();
    TControl *control = content;
    QPointF at(0, 0);
    double w = CW;
    double h = CH;
    if (SnapIsPhoneShellPlatform(platform)) {
        if (AOptions.IsIncludeOverBoundsComs && AOptions.IsIncludeDeviceShell) {
            // With a worker 415 wide, the page 20 inside it and components from -50 to 300, w is
            // max(395, 300) + 50 = 445 and at.x is 50 - 20 = 30. Page x 0 then lies at 30 + 20 =
            // 50, and the leftmost component at 0.
            w = std::max(W - S.Left, v.right()) + (v.left() < -S.Left ? std::abs(v.left()) : S.Left);
            h = std::max(Hh - S.Top, v.bottom()) + (v.top() < -S.Top ? std::abs(v.top()) : S.Top);
            at = QPointF(v.left() + S.Left < 0 ? std::abs(v.left()) - S.Left : 0,
                         v.top() + S.Top < 0 ? std::abs(v.top()) - S.Top : 0);
            AOffset = QPointF(-S.Left, -S.Top);
            control = AWorker;
        } else if (AOptions.IsIncludeOverBoundsComs) {
            // A page 375 wide with components from -15 to 400 gives w 415 and at.x 15, and AOffset
            // keeps -15 as the page position of the picture's left edge. When nothing lies left of
            // the page the picture starts at the page's edge, so a positive offset is set to 0.
            w = std::max(CW, v.right()) - std::min(v.left(), 0.0);
            h = std::max(CH, v.bottom()) - std::min(v.top(), 0.0);
            at = QPointF(v.left() < 0 ? std::abs(v.left()) : 0, v.top() < 0 ? std::abs(v.top()) : 0);
            if (v.left() > 0)
                AOffset.setX(0);
            if (v.top() > 0)
                AOffset.setY(0);
        } else if (AOptions.IsIncludeDeviceShell) {
            w = W;
            h = Hh;
            control = AWorker;
            AOffset = QPointF(-S.Left, -S.Top);
        } else {
            AOffset = QPointF(0, 0);
        }
    } else if (platform == MtWeb) {
        // The height follows the lowest component and not the page; a page without components gets
        // 100, and components that all end above the page's top get 1, so there is always
        // something to draw on.
        h = vEmpty ? 100 : (v.bottom() > 1 ? v.bottom() : 1);
        w = W;
        AOffset = QPointF(0, 0);
        if (AOptions.IsIncludeOverBoundsCommentComs || AOptions.IsIncludeOverBoundsComs) {
            w = std::max(W, v.right()) - std::min(v.left(), 0.0);
            at = QPointF(std::abs(std::min(v.left(), 0.0)), 0);
            AOffset.setX(std::min(v.left(), 0.0));
        }
        // For a transparent picture the page area is painted without the worker around it, whose
        // background would otherwise fill the picture.
        control = transparent ? static_cast<TControl *>(content) : AWorker;
    } else if (platform == MtBlank) {
        w = std::max(v.width(), 1.0);
        h = std::max(v.height(), 1.0);
        // The components' corner moves to the picture's: bounds from (50, 30) to (250, 130) give
        // 200 by 100 with the page at (-50, -30).
        at = QPointF(-v.left(), -v.top());
        if (vEmpty) {
            w = h = 100;
            at = QPointF(0, 0);
        }
        control = transparent ? static_cast<TControl *>(content) : AWorker;
    } else {
        control = transparent ? static_cast<TControl *>(content) : AWorker;
    }

    // Pixels per unit, lowered so that neither side passes the limit.
    double kd = k * d;
    if (!(w > 0) || !(h > 0))
        RaiseTalvikError(QStringLiteral("The page picture would be empty."));
    if (w * kd > BrimMaxPictureSide || h * kd > BrimMaxPictureSide) {
        kd = std::min(BrimMaxPictureSide / w, BrimMaxPictureSide / h);
        k = kd / d;
    }
    const qint64 bw = SnapNearest(w * kd);
    const qint64 bh = SnapNearest(h * kd);
    if (bw <= 0 || bh <= 0)
        RaiseTalvikError(QStringLiteral("The page picture would be empty."));
    const bool lookPainted = look && control == AWorker;
    const QRectF placed(at * kd, (lookPainted ? QSizeF(W, Hh) : QSizeF(control->Width(), control->Height())) * kd);
    QImage image = SnapNewPicture(static_cast<int>(bw), static_cast<int>(bh),
                                  AOptions.BitmapType() == BtJPG ? 0xFFFFFFFF : 0);

    SnapClearSelection(AWorker);
    TBrimSnapshotGuard guard;
    guard.KeepWorker(AWorker);
    guard.KeepCom(root);
    guard.KeepTree(root);
    guard.HideOverlays();
    // Comes after the guard has noted the worker's state and before the visibility pass, so that
    // the pass has the last word on what shows.
    if (!AWorker->IsPreview())
        AWorker->SetIsPreview(true);
    // Entering the preview state shows the editing aids it keeps for itself.
    guard.HideOverlays();
    SnapExportVisibilityPass(root, true, AOptions, QRectF(0, 0, CW + 1, CH + 1));
    if (transparent)
        AWorker->Params()->SetBackgroundColor(SnapTransparentWorkerColor);
    AWorker->Params()->SetIsShowGrid(false);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!transparent) {
        // The page area is opaque also when the worker is painted around it.
        const QRectF page = lookPainted       ? look->ContentRect()
                            : control == AWorker ? content->BoundsRect()
                                                 : content->LocalRect();
        painter.fillRect(QRectF(placed.topLeft() + page.topLeft() * kd, page.size() * kd),
                         QColor::fromRgba(SnapPageBackground(AWorker)));
    }
    if (lookPainted) {
        // The device behind, the page in its screen, the notch over it.
        SnapPaintLook(painter, look.get(), placed.topLeft(), kd, TBrimShellFrame::TPaintPart::BehindPage);
        const QPointF screen = placed.topLeft() + look->ContentRect().topLeft() * kd;
        SnapPaint(painter, content, QTransform::fromScale(kd, kd) * QTransform::fromTranslate(screen.x(), screen.y()));
        if (look->HasPartOverPage())
            SnapPaintLook(painter, look.get(), placed.topLeft(), kd, TBrimShellFrame::TPaintPart::OverPage);
    } else {
        // The corner of placed is already in pixels, so the shift follows the scaling.
        SnapPaint(painter, control,
                  QTransform::fromScale(kd, kd) * QTransform::fromTranslate(placed.left(), placed.top()));
    }
    if (AOptions.IsIncludeBorderLine)
        SnapDrawBorder(painter, image.size(), kd);
    const QString mark = AOptions.Watermark.trimmed();
    if (!mark.isEmpty()) {
        TTextLayoutParams text;
        text.Text = mark;
        text.Font.setFamily(GetDefaultFontFamily());
        text.Font.setPixelSize(36);
        text.Color = SnapWatermarkColor;
        text.HorzAlign = TTextAlign::Leading;
        text.VertAlign = TTextAlign::Center;
        text.WordWrap = false;
        TTextLayoutParams probe = text;
        // The line height is measured on letters that reach far up and down, not on the mark, so
        // that the mark sits at the same height whatever letters it has.
        probe.Text = QStringLiteral("^p");
        const double textHeight = TCanvas::TextSize(probe, 0).height();
        // In page units, as the painter is scaled by kd: a picture 1334 pixels high at kd 2 is 667
        // units, and the line ends at 637. The font grows with the scale too, 36 units being 72
        // pixels here.
        const double bottom = bh / kd - 30;
        painter.save();
        painter.setTransform(QTransform::fromScale(kd, kd));
        TCanvas canvas(&painter);
        canvas.FillText(QRectF(QPointF(30, bottom - textHeight), QPointF(bw / kd - 30, bottom)), text, 1);
        painter.restore();
    }
    painter.end();
    guard.Restore();
    return image;
}

} // namespace

// Reports the error and passes it on, so a caller still has to handle it. AOffset is of use only
// after a normal return.
QImage SnapBitmapWithExport(TBrimPageWorker *APageWorker, const TExportOptions &AOptions, QPointF &AOffset)
{
    try {
        return DoSnapBitmapWithExport(APageWorker, AOptions, AOffset);
    } catch (const std::exception &e) {
        ProjectUI()->SubmitErrorReport(QStringLiteral("UBrimPageworkerExportBitmapUtil.SnapBitmapWithExport"),
                                       QString::fromUtf8(e.what()));
        throw;
    }
}

QImage SnapExportBitmap(TBrimPageWorker *APageWorker, const TExportOptions &AOptions)
{
    QPointF offset;
    return SnapBitmapWithExport(APageWorker, AOptions, offset);
}

// ---------------------------------------------------------------- the worker's picture commands

namespace {

// Holds no state and only forwards, so one instance can serve all workers.
class TBrimWorkerPictureMaker : public IWorkerPictureMaker
{
public:
    QImage SnapComponent(TBrimComponent *ACom, float AScale) override
    {
        return TExportBitmapUtil::SnapBitmap(ACom, AScale);
    }
    QImage SnapComponents(const QList<TBrimComponent *> &AComs, bool AIgnoreInvisible, float AScale) override
    {
        return TExportBitmapUtil::SnapBitmap(AComs, AIgnoreInvisible, AScale);
    }
    QImage SnapPage(TBrimPageWorker *AWorker, const TWorkerPictureOptions &AOptions) override
    {
        // What is not set here, such as the bitmap type, the shell's look and the watermark, keeps
        // the defaults of TExportOptions. Transparency goes through its setter, which checks it
        // against the bitmap type.
        TExportOptions options;
        options.Scale = AOptions.Scale;
        options.SetIsTransparentBackground(AOptions.IsBgTransparent);
        options.IsIncludeBorderLine = AOptions.IsAddBorder;
        // The sense is turned round: asking for the content only means leaving the shell out.
        options.IsIncludeDeviceShell = !AOptions.OnlyContent;
        options.IsIncludeOverBoundsComs = AOptions.IsIncludeOutComs;
        options.IsIncludeCommentComs = AOptions.IsIncludeCommentComs;
        options.IsIncludeOverBoundsCommentComs = AOptions.IsIncludeOutCommentComs;
        return SnapExportBitmap(AWorker, options);
    }
    void ChangeAdditionalVisible(TBrimGroup *AGroup, bool AVisible) override
    {
        TExportBitmapUtil::ChangeAdditionalVisible(AGroup, AVisible);
    }
};

} // namespace

// The maker's class is local to the code above, so this call is how the worker's commands come to
// use it; it has to run before they are expected to make pictures this way.
void RegisterPageSnapshots()
{
    RegisterWorkerPictureMaker(std::make_shared<TBrimWorkerPictureMaker>());
}
