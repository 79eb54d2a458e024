/*
 * Free functions for rectangles, colours, images, scene items and text, with no state kept between
 * calls. The snapshot functions make an image, shift or scale a painter on it and hand the items
 * to PaintItemTree, which walks the tree recursively and paints each item itself instead of asking
 * the scene. Measuring and drawing text both go through layoutLines, so they break lines by the
 * same rules. Drawing functions save the painter and restore it, so a caller's pen, clip and
 * transform survive the call.
 */
#include "libs/vxlib/UGraphicsUtils.h"
#include "libs/vxlib/UPaintItemTree.h"

#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikFileReader.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBrush>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// Ties go upward for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
qreal roundHalfUp(qreal v)
{
    return std::floor(v + 0.5);
}

QImage newTransparent(int w, int h)
{
    // Negative sides become 0, and an image with a zero side is a null image. The fill is needed
    // because QImage leaves new pixels uninitialised.
    QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QGraphicsView *firstView(const QGraphicsItem *item)
{
    // When several views show the scene, the first one alone decides screen positions and pixel
    // ratio.
    if (!item || !item->scene() || item->scene()->views().isEmpty())
        return nullptr;
    return item->scene()->views().first();
}

void drawPiece(QPainter *p, const QImage &img, const QRectF &dst, const QRectF &src)
{
    // Callers compute spans that can come out empty or negative, for example when a target is
    // smaller than the fixed borders; dropping them here saves each caller the test.
    if (dst.width() <= 0 || dst.height() <= 0 || src.width() <= 0 || src.height() <= 0)
        return;
    p->drawImage(dst, img, src);
}

} // namespace

// ---------------------------------------------------------------- geometry

QRect MakeRect(int left, int top, int width, int height) { return QRect(left, top, width, height); }
QRectF MakeRectF(qreal left, qreal top, qreal width, qreal height) { return QRectF(left, top, width, height); }

QRectF ScaleRect(const QRectF &r, qreal f)
{
    return QRectF(r.left() * f, r.top() * f, r.width() * f, r.height() * f);
}

QRectF DeflateRect(const QRectF &r, qreal m)
{
    return r.adjusted(m, m, -m, -m);
}

// Moves only the right and bottom edges: a 20 by 20 rectangle at (10, 10) grown by 5 and 5 stays
// at (10, 10) and becomes 25 by 25.
QRectF GrowRect(const QRectF &r, qreal dx, qreal dy)
{
    return r.adjusted(0, 0, dx, dy);
}

// Position and size are rounded apart, not the edges, so equal sizes stay equal wherever they lie.
// Left 0.4 with width 10.4 gives left 0 and width 10, although the right edge was at 10.8.
QRectF RoundRectF(const QRectF &r)
{
    const qreal w = qreal(RoundHalfEven(r.width()));
    const qreal h = qreal(RoundHalfEven(r.height()));
    return QRectF(qreal(RoundHalfEven(r.left())), qreal(RoundHalfEven(r.top())), w, h);
}

QPointF RoundPointF(const QPointF &p)
{
    return QPointF(roundHalfUp(p.x()), roundHalfUp(p.y()));
}

// Puts the left and top edges on pixel centres: 3.2 becomes 3.5 and 3.7 becomes 4.5. setLeft and
// setTop keep the opposite edge in place, so width and height change by the same shift.
QRectF HalfPixelRect(const QRectF &r)
{
    auto half = [](qreal v) {
        const qreal whole = std::trunc(v);
        const qreal base = (v - whole) <= 0.5 ? whole : qreal(RoundHalfEven(v));
        return base + 0.5;
    };
    QRectF out = r;
    out.setLeft(half(r.left()));
    out.setTop(half(r.top()));
    return out;
}

// Rounds top and bottom only, then insets all four sides by half a pixel so that a pen one unit
// wide covers whole rows. Top 10.3 and bottom 20.8 become 10.5 and 20.5.
QRectF PixelAlignRect(const QRectF &r)
{
    QRectF out = r;
    out.setTop(qreal(RoundHalfEven(r.top())));
    out.setBottom(qreal(RoundHalfEven(r.bottom())));
    return out.adjusted(0.5, 0.5, -0.5, -0.5);
}

void SetControlBounds(QGraphicsWidget *control, const QRectF &rect)
{
    if (control)
        control->setGeometry(rect);
}

QRectF GetControlBounds(const QGraphicsItem *control)
{
    if (!control)
        return {};
    // The position is in the parent's coordinates and only the size of the bounding rectangle is
    // used, so this fits items whose bounding rectangle starts at their own origin.
    return QRectF(control->pos(), control->boundingRect().size());
}

// Maps the corner alone and passes the size through, so a scale between item and scene does not
// reach the size; GetAbsoluteRect maps both corners and does carry it. The control must not be
// null.
QRectF AbsoluteToLocalRect(const QGraphicsItem *control, const QRectF &rect)
{
    return QRectF(control->mapFromScene(rect.topLeft()), rect.size());
}

QRectF LocalToAbsoluteRect(const QGraphicsItem *control, const QRectF &rect)
{
    return QRectF(control->mapToScene(rect.topLeft()), rect.size());
}

QRectF GetAbsoluteRect(const QGraphicsItem *control)
{
    const QRectF local(QPointF(0, 0), control->boundingRect().size());
    return QRectF(control->mapToScene(local.topLeft()), control->mapToScene(local.bottomRight()));
}

// Goes from item to scene, through the view's scroll and zoom, then to the screen. Without a view
// the scene point is returned as it is.
QPointF ControlToScreen(const QGraphicsItem *control, const QPointF &point)
{
    const QPointF scenePt = control->mapToScene(point);
    QGraphicsView *view = firstView(control);
    if (!view)
        return scenePt;
    const QPointF inView = view->viewportTransform().map(scenePt);
    return inView + QPointF(view->viewport()->mapToGlobal(QPoint(0, 0)));
}

// Undoes the steps of ControlToScreen in reverse order; without a view the point is taken as a
// scene point, so the two still cancel out.
QPointF ScreenToControl(const QGraphicsItem *control, const QPointF &point)
{
    QPointF scenePt = point;
    if (QGraphicsView *view = firstView(control)) {
        const QPointF inView = point - QPointF(view->viewport()->mapToGlobal(QPoint(0, 0)));
        scenePt = view->viewportTransform().inverted().map(inView);
    }
    return control->mapFromScene(scenePt);
}

int MaxCornerRadius(const QGraphicsItem *control)
{
    const QSizeF s = control->boundingRect().size();
    return int(std::floor(std::min(s.width(), s.height()) / 2));
}

void FitHeightToChildren(QGraphicsWidget *control)
{
    if (!control || control->childItems().isEmpty())
        return;
    // Starting from 0 means that children above the top edge never make the height negative, and
    // that a control whose children are all hidden is asked to shrink to 0. One with no children
    // at all keeps its height.
    qreal bottom = 0;
    for (const QGraphicsItem *child : control->childItems())
        if (child->isVisible())
            bottom = std::max(bottom, GetControlBounds(child).bottom());
    control->resize(control->size().width(), bottom);
}

void RotatePath(QPainterPath &path, qreal angle)
{
    const QRectF b = path.boundingRect();
    // Qt applies the call written last first: the path's top left corner moves to the origin, then
    // the turn happens about it. A path 10 wide and 20 high turned by 90 degrees therefore lies at
    // x from -20 to 0 and y from 0 to 10.
    QTransform t;
    t.rotate(angle);
    t.translate(-b.left(), -b.top());
    path = t.map(path);
}

// ---------------------------------------------------------------- colours

QRgb ColorWithOpacity(TColorRef color, qreal opacity)
{
    const int a = int(RoundHalfEven(std::clamp(opacity, 0.0, 1.0) * 255));
    // A TColorRef holds red in its lowest byte and blue in the third, the reverse of QRgb:
    // 0x00FF8040 is red 0x40, green 0x80, blue 0xFF. Its top byte is ignored.
    return qRgba(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF), a);
}

// The alpha of the input is dropped, so the top byte of the result is 0.
TColorRef SwapRB(QRgb color)
{
    return TColorRef(qRed(color)) | (TColorRef(qGreen(color)) << 8) | (TColorRef(qBlue(color)) << 16);
}

// The weights follow the eye's sensitivity: full green scores about 150 and is light, full red
// about 76 and is dark. Alpha plays no part.
bool IsLightColor(QRgb color)
{
    return 0.299 * qRed(color) + 0.587 * qGreen(color) + 0.114 * qBlue(color) > 128;
}

QRgb AdjustBrightness(QRgb color, qreal ratio, bool lighten)
{
    // Each channel moves by the given share of its distance to 255 or to 0. With ratio 0.2 a
    // channel of 100 becomes 131 when lightened and 80 when darkened; alpha is kept.
    ratio = std::clamp(ratio, 0.0, 1.0);
    auto adj = [&](int c) {
        return lighten ? c + int(RoundHalfEven(ratio * (255 - c))) : int(RoundHalfEven(c * (1 - ratio)));
    };
    return qRgba(adj(qRed(color)), adj(qGreen(color)), adj(qBlue(color)), qAlpha(color));
}

QString ColorToHex(QRgb color, int digits, bool withHash)
{
    if (digits != 6 && digits != 8)
        RaiseError(QStringLiteral("Digits param error. Must be 6 or 8."));
    // The width given to arg() is only a minimum, so without the mask an opaque colour would still
    // print eight digits when six are asked for. 0xFF336699 gives 336699 or, with alpha first,
    // FF336699.
    const quint32 value = digits == 8 ? quint32(color) : quint32(color) & 0xFFFFFFu;
    const QString hex = QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    return withHash ? QLatin1Char('#') + hex : hex;
}

void SetSolidBrush(QBrush &brush, QRgb color)
{
    brush = QBrush(QColor::fromRgba(color), Qt::SolidPattern);
}

void ApplyGradientAngle(QBrush &brush, QRgb color, QRgb color1, int angle)
{
    QRgb first = color, second = color1;
    qreal a = angle;
    // The upper half turn is the lower one with the colours exchanged: 225 becomes 45 with the
    // second colour first. The angle has to lie within 0 to 360, as no branch below sets the
    // points otherwise.
    if (a > 180) {
        std::swap(first, second);
        a -= 180;
    }
    auto tanDeg = [](qreal deg) { return std::tan(deg * kPi / 180); };
    QPointF start(0, 0), stop(0, 0);
    // The points lie in a unit square that ObjectMode stretches over the painted shape. The line
    // leaves a top corner at the angle and ends on an opposite side: 30 stops at (1, 0.577) and 60
    // at (0.577, 1), while 120 starts at the top right and stops at (0.423, 1).
    if (a >= 0 && a <= 45) {
        stop = QPointF(1, tanDeg(a));
    } else if (a > 45 && a <= 90) {
        stop = QPointF(1 / tanDeg(a), 1);
    } else if (a > 90 && a <= 135) {
        start = QPointF(1, 0);
        stop = QPointF(1 - tanDeg(a - 90), 1);
    } else if (a > 135 && a <= 180) {
        start = QPointF(1, 0);
        stop = QPointF(0, 1 - tanDeg(a - 135));
    }
    QLinearGradient g(start, stop);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, QColor::fromRgba(first));
    g.setColorAt(1, QColor::fromRgba(second));
    brush = QBrush(g);
}

QRgb GetAvatarColor(const QString &name, QString &initial)
{
    static const QRgb palette[6] = {0xFF9ACB5B, 0xFF47BDD8, 0xFFF4BE48, 0xFF6CC64F, 0xFFF4A852, 0xFFFF7E59};
    // Blank means every character is at or below the space character.
    const bool blank = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= 0x20; });
    // An empty name counts as blank too, since all_of is true for an empty range; this keeps
    // size() - 1 below from going negative.
    if (blank) {
        initial.clear();
        return palette[5];
    }
    // Names with characters that take more than one byte in the system code
    // page (UTF-8 on Linux, so any non-ASCII letter) are short: divide by 2.
    const bool multiByte = name.toUtf8().size() != name.size();
    const int divisor = multiByte ? 2 : 4;
    // Plain ASCII names of 1 to 4 characters take entry 0, 5 to 8 entry 1, and from 21 on the last
    // entry. With divisor 2 the last entry is reached at 11.
    const int index = std::min(int((name.size() - 1) / divisor), 5);
    // The name's own first character, even when it is a blank.
    initial = QLocale().toUpper(name.left(1));
    return palette[index];
}

// ---------------------------------------------------------------- bitmaps

QImage TintBitmap(const QImage &bitmap, QRgb color)
{
    if (bitmap.isNull())
        return {};
    // Works on a copy with colour and alpha kept apart. In the premultiplied format the colour
    // would have to be scaled by each pixel's alpha before it could be written; the format is
    // changed back at the end.
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = color & 0xFFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = (line[x] & 0xFF000000u) | rgb;
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ContrastTintBitmap(const QImage &bitmap, QRgb background)
{
    return TintBitmap(bitmap, IsLightColor(background) ? 0xFF000000u : 0xFFFFFFFFu);
}

QImage ResizeBitmap(const QImage &bitmap, const QSize &size)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return {};
    QImage out = newTransparent(size.width(), size.height());
    // The third value caps the ratio at 1, so small pictures are centred and not enlarged. A 200
    // by 100 bitmap in a 50 by 50 box gets ratio 0.25 and is drawn 50 by 25, 12.5 below the top;
    // the rest stays transparent.
    const qreal ratio = std::min({qreal(size.width()) / bitmap.width(),
                                  qreal(size.height()) / bitmap.height(), qreal(1)});
    const QSizeF drawn(bitmap.width() * ratio, bitmap.height() * ratio);
    const QRectF dst(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(dst, bitmap);
    return out;
}

QImage CropBitmap(const QImage &bitmap, const QRectF &rect)
{
    const QRect r(int(RoundHalfEven(rect.left())), int(RoundHalfEven(rect.top())),
                  int(RoundHalfEven(rect.width())), int(RoundHalfEven(rect.height())));
    // The result has the size asked for even where the rectangle reaches past the bitmap; those
    // parts stay transparent.
    QImage out = newTransparent(r.width(), r.height());
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), bitmap, r);
    return out;
}

// Only ever shrinks. A 400 by 100 bitmap fitted into 100 by 50 becomes 100 by 25 with the aspect
// kept, and 100 by 50 without it, each side then being capped separately.
void FitBitmap(QImage &bitmap, const QSize &size, bool keepAspect)
{
    const int w = bitmap.width(), h = bitmap.height();
    if (bitmap.isNull() || (w <= size.width() && h <= size.height()))
        return;
    QSize target;
    if (keepAspect) {
        const qreal ratio = std::min(qreal(size.width()) / w, qreal(size.height()) / h);
        if (ratio >= 1)
            return;
        target = QSize(int(RoundHalfEven(w * ratio)), int(RoundHalfEven(h * ratio)));
    } else {
        target = QSize(std::min(w, size.width()), std::min(h, size.height()));
    }
    // A very flat bitmap can round to a side of 0: 1000 by 1 into 100 by 100 gives a height of
    // 0.1. Raising each side to at least 1 avoids a null image.
    bitmap = bitmap.scaled(target.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void MakeSquareThumbnail(QImage &bitmap, int size)
{
    if (bitmap.isNull())
        return;
    FitBitmap(bitmap, QSize(size, size), true);
    // The square takes the longer side after fitting, not the size asked for: a 20 by 10 bitmap
    // with size 64 becomes 20 by 20, with the picture 5 pixels down.
    const int side = std::max(bitmap.width(), bitmap.height());
    QImage out = newTransparent(side, side);
    QPainter p(&out);
    p.drawImage(QPoint((side - bitmap.width()) / 2, (side - bitmap.height()) / 2), bitmap);
    p.end();
    bitmap = out;
}

void RotateBitmap(QImage &bitmap, qreal angle)
{
    if (bitmap.isNull() || angle == 0)
        return;
    QTransform t;
    t.rotate(angle);
    const QRectF box = t.mapRect(QRectF(QPointF(0, 0), QSizeF(bitmap.size())));
    // The new image is the box around the turned picture. The small addition stops a side that
    // comes out a hair under a whole number from losing a pixel to floor.
    QImage out = newTransparent(int(std::floor(box.width() + 1e-9)), int(std::floor(box.height() + 1e-9)));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin goes to the middle of the new image before the turn, and the bitmap is drawn
    // around that origin, so it turns about its own centre.
    p.translate(out.width() / 2.0, out.height() / 2.0);
    p.rotate(angle);
    p.drawImage(QPointF(-bitmap.width() / 2.0, -bitmap.height() / 2.0), bitmap);
    p.end();
    bitmap = out;
}

// Mode 1 swaps left and right, mode 2 top and bottom; other values leave the bitmap as it is.
void FlipBitmap(QImage &bitmap, int mode)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return;
    if (mode == 1)
        bitmap = bitmap.mirrored(true, false);
    else if (mode == 2)
        bitmap = bitmap.mirrored(false, true);
}

void LoadBitmapFromFile(QImage *bitmap, const QString &fileName)
{
    if (!bitmap)
        RaiseUnknownError();
    // A missing file is not an error here and leaves the target untouched, while a file that
    // exists but cannot be decoded raises.
    if (!QFile::exists(fileName))
        return;
    QImage img;
    if (!img.load(fileName))
        throw EInOutError(QStringLiteral("Cannot read the image \"%1\".").arg(fileName));
    *bitmap = img;
}

void LoadBitmapFromRes(QImage *bitmap, const QString &resourceName)
{
    if (!bitmap)
        RaiseUnknownError();
    const std::unique_ptr<QIODevice> stream = GetResourceStream(resourceName);
    // Decoding goes into a local image, so the caller's bitmap is replaced only after success.
    QImage img;
    if (!img.loadFromData(stream->readAll()))
        throw EInOutError(QStringLiteral("Cannot read the image resource \"%1\".").arg(resourceName));
    *bitmap = img;
}

// Swallows whatever the load raises. The bitmap then keeps its earlier picture, so a caller can
// set a fallback before the call.
void TryLoadBitmapFromRes(QImage *bitmap, const QString &resourceName)
{
    if (!bitmap)
        return;
    try {
        LoadBitmapFromRes(bitmap, resourceName);
    } catch (...) {
    }
}

namespace {

// The children one item paints with instead of all of its own, and whether
// the top item clips its children (its own flag is left alone: changing it
// moves the whole tree in the scene's index, twice per picture).
struct TChildrenOverride
{
    // With the defaults no real item equals Parent or Top, so each item paints its own children
    // and follows its own clip flag.
    const QGraphicsItem *Parent = nullptr;
    const QList<QGraphicsItem *> *Children = nullptr;
    const QGraphicsItem *Top = nullptr;
    bool TopClips = false;
};

// Needed ahead because this function and PaintItemChildren call each other.
void PaintItemTreeAt(QPainter *painter, QGraphicsItem *item, const TChildrenOverride &over);

// Keeps save and restore paired when an item's painting raises.
class TPaintStateKeeper
{
public:
    explicit TPaintStateKeeper(QPainter *painter) : FPainter(painter) { FPainter->save(); }
    ~TPaintStateKeeper() { FPainter->restore(); }
    TPaintStateKeeper(const TPaintStateKeeper &) = delete;
    TPaintStateKeeper &operator=(const TPaintStateKeeper &) = delete;

private:
    QPainter *FPainter;
};

// Children are tested against their parent, so that a tree painted while an
// ancestor is hidden keeps the children's own visibility.
void PaintItemChildren(QPainter *painter, QGraphicsItem *item, const QList<QGraphicsItem *> &children, bool behind,
                       const TChildrenOverride &over)
{
    for (QGraphicsItem *child : children) {
        // A negative z value or the flag puts a child beneath its parent. The function runs once
        // before and once after the parent paints, and this test gives each child to exactly one
        // of the two runs.
        const bool isBehind = child->zValue() < 0 || (child->flags() & QGraphicsItem::ItemStacksBehindParent);
        if (isBehind != behind || !child->isVisibleTo(item))
            continue;
        // Saved per child, so that one child's clip, transform and opacity do not reach the next.
        // The clip must be set before the child's transform is added, because shape() is in the
        // parent's coordinates.
        TPaintStateKeeper keep(painter);
        if (item == over.Top ? over.TopClips : bool(item->flags() & QGraphicsItem::ItemClipsChildrenToShape))
            painter->setClipPath(item->shape(), Qt::IntersectClip);
        painter->setTransform(child->itemTransform(item), true);
        // Opacities multiply down the tree: a child at 0.5 inside a child at 0.5 is drawn at 0.25.
        painter->setOpacity(painter->opacity() * child->opacity());
        PaintItemTreeAt(painter, child, over);
    }
}

void PaintItemTreeAt(QPainter *painter, QGraphicsItem *item, const TChildrenOverride &over)
{
    // One copy of the child list (in stacking order) for both passes.
    const QList<QGraphicsItem *> children = item == over.Parent ? *over.Children : item->childItems();
    PaintItemChildren(painter, item, children, true, over);
    {
        QStyleOptionGraphicsItem option;
        // The whole bounding rectangle is declared exposed, so an item that paints only its
        // exposed part still paints in full.
        option.exposedRect = item->boundingRect();
        option.rect = option.exposedRect.toAlignedRect();
        TPaintStateKeeper keep(painter);
        item->paint(painter, &option, nullptr);
    }
    PaintItemChildren(painter, item, children, false, over);
}

} // namespace

void PaintItemTree(QPainter *painter, QGraphicsItem *item, bool paintHidden)
{
    if (!item || (!paintHidden && !item->isVisible()))
        return;
    // The top item's own position, transform and opacity are not applied; it is drawn with its
    // origin at the painter's current origin, and callers shift the painter first.
    PaintItemTreeAt(painter, item, {});
}

void PaintItemTree(QPainter *painter, QGraphicsItem *item, bool paintHidden, const QGraphicsItem *parent,
                   const QList<QGraphicsItem *> &children, bool clipsChildren)
{
    if (!item || (!paintHidden && !item->isVisible()))
        return;
    // Only the address of the list is kept, which is enough because painting ends before the
    // return. The list is drawn in the order given, so it has to be in stacking order already.
    PaintItemTreeAt(painter, item, {parent, &children, item, clipsChildren});
}

QImage SnapControls(const QList<QGraphicsItem *> &controls)
{
    if (controls.isEmpty())
        return {};
    const QGraphicsView *view = firstView(controls.first());
    return SnapControls(controls, view ? view->devicePixelRatioF() : 1.0);
}

QImage SnapControls(const QList<QGraphicsItem *> &controls, qreal scale)
{
    if (controls.isEmpty() || scale <= 0)
        return {};
    try {
        // The bounds are joined in parent coordinates, so the controls should be siblings for
        // their relative places to come out right.
        QRectF bounds;
        for (const QGraphicsItem *c : controls)
            bounds = bounds.isNull() ? GetControlBounds(c) : bounds.united(GetControlBounds(c));
        // Sides round up so that no partial pixel is lost: 100.5 units at scale 1.5 need 150.75
        // pixels and get 151. With the ratio set before the painter starts, the drawing below
        // works in unscaled units.
        QImage out = newTransparent(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
        out.setDevicePixelRatio(scale);
        QPainter p(&out);
        for (QGraphicsItem *c : controls) {
            p.save();
            p.translate(GetControlBounds(c).topLeft() - bounds.topLeft());
            PaintItemTree(&p, c);
            p.restore();
        }
        return out;
    } catch (...) {
        return {};
    }
}

QImage SnapRootGroupRect(QGraphicsItem *rootGroup, const QRectF &rect, const QSizeF &targetSize,
                         qreal scale, QRgb background)
{
    if (!rootGroup || (rect.x() == 0 && rect.y() == 0 && rect.width() == 0 && rect.height() == 0))
        return {};
    try {
        const QSizeF groupSize = rootGroup->boundingRect().size();
        // With a target size, scale and background go unused: the group is painted at its natural
        // size and the wanted part is then scaled onto a transparent image.
        if (targetSize.width() > 0 && targetSize.height() > 0) {
            QImage snap = newTransparent(int(RoundHalfEven(groupSize.width())), int(RoundHalfEven(groupSize.height())));
            {
                // The inner block ends the painter before the snapshot is read.
                QPainter p(&snap);
                PaintItemTree(&p, rootGroup);
            }
            QImage out = newTransparent(int(RoundHalfEven(targetSize.width())), int(RoundHalfEven(targetSize.height())));
            // Not capped at 1, so small parts are enlarged: a 50 by 20 part in a 200 by 200 target
            // gets ratio 4 and is drawn 200 by 80, 60 below the top.
            const qreal ratio = std::min(out.width() / rect.width(), out.height() / rect.height());
            const QSizeF drawn = rect.size() * ratio;
            const QRectF dst(QPointF((out.width() - drawn.width()) / 2, (out.height() - drawn.height()) / 2), drawn);
            QPainter p(&out);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(dst, snap, rect);
            return out;
        }
        if (scale <= 0)
            return {};
        QImage snap(int(RoundHalfEven(groupSize.width() * scale)), int(RoundHalfEven(groupSize.height() * scale)),
                    QImage::Format_ARGB32_Premultiplied);
        snap.fill(QColor::fromRgba(background));
        snap.setDevicePixelRatio(scale);
        {
            QPainter p(&snap);
            PaintItemTree(&p, rootGroup);
        }
        // copy() counts physical pixels, so the rectangle is scaled first and then limited to the
        // snapshot. Both edges are truncated before subtracting: 10.6 and 30.4 give start 10 and
        // width 20.
        const qreal left = std::max(rect.left() * scale, 0.0);
        const qreal top = std::max(rect.top() * scale, 0.0);
        const qreal right = std::min(rect.right() * scale, qreal(snap.width()));
        const qreal bottom = std::min(rect.bottom() * scale, qreal(snap.height()));
        const QRect part(int(left), int(top), int(right) - int(left), int(bottom) - int(top));
        if (part.width() <= 0 || part.height() <= 0)
            return {};
        QImage out = snap.copy(part);
        out.setDevicePixelRatio(scale);
        return out;
    } catch (...) {
        return {};
    }
}

void DrawBitmapSlices(QPainter *canvas, const QImage &bitmap, const QRect &center, int sides,
                      bool fitWhole, bool highSpeed, bool overlap, bool shrinkBorders,
                      bool drawCenter, const QRectF &dest, qreal opacity)
{
    if (!canvas || bitmap.isNull())
        return;
    const qreal W = bitmap.width(), H = bitmap.height();
    const qreal L = center.left(), T = center.top();
    // Computed from left plus width because QRect::right() and bottom() return one less than the
    // true edge.
    const qreal R = center.left() + center.width(), B = center.top() + center.height();
    const qreal left = dest.left(), top = dest.top(), right = dest.right(), bottom = dest.bottom();

    canvas->save();
    canvas->setOpacity(opacity);
    canvas->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    const auto piece = [&](qreal dl, qreal dt, qreal dr, qreal db, qreal sl, qreal st, qreal sr, qreal sb) {
        drawPiece(canvas, bitmap, QRectF(QPointF(dl, dt), QPointF(dr, db)), QRectF(QPointF(sl, st), QPointF(sr, sb)));
    };

    // The whole bitmap is squeezed only when the target is smaller in both directions; otherwise
    // the slices are drawn.
    if (fitWhole && dest.width() < W && dest.height() < H) {
        drawPiece(canvas, bitmap, dest, QRectF(0, 0, W, H));
        canvas->restore();
        return;
    }
    // Shrinks the borders with the target when asked: a 40 wide bitmap in a 20 wide target gives
    // 0.5, so a border of 10 is drawn 5 wide.
    const qreal SX = shrinkBorders && dest.width() < W ? dest.width() / W : 1;
    const qreal SY = shrinkBorders && dest.height() < H ? dest.height() / H : 1;
    // With overlap the stretched pieces reach one unit further into their neighbours, which hides
    // seams between them.
    const qreal O = overlap ? 1 : 0;
    const qreal edgeTop = top + T * SY - O, edgeBottom = bottom - (H - B) * SY + O;
    const qreal rightX = right - (W - R) * SX;

    if ((sides & ssLeft) && L != 0)
        piece(left, edgeTop, left + L * SX, edgeBottom, 0, T, L, B);

    // One row of corners and edge: source rows sy0..sy1 into dy0..dy1.
    const auto row = [&](qreal sy0, qreal sy1, qreal dy0, qreal dy1) {
        if (L > 0)
            piece(left, dy0, left + L * SX, dy1, 0, sy0, L, sy1);
        // When the left and right borders already pass each other there is no room for an edge,
        // and the right corner is left out with it.
        const qreal el = left + L * SX - O, er = rightX + O;
        if (er - el < 0)
            return;
        piece(el, dy0, er, dy1, L, sy0, R, sy1);
        piece(rightX, dy0, right, dy1, R, sy0, W, sy1);
    };
    if ((sides & ssTop) && T != 0)
        row(0, T, top, top + T * SY);
    if ((sides & ssRight) && R != W && rightX >= 0)
        piece(rightX, edgeTop, right, edgeBottom, R, T, W, B);
    if ((sides & ssBottom) && B != H)
        row(B, H, bottom - (H - B) * SY - (B != 0 ? O : 0), bottom);

    if (drawCenter) {
        const qreal cl = std::trunc(left + L - O);
        const qreal cr = std::round(right - (W - R) + O);
        piece(cl, top + T - O, cr, bottom - (H - B) + O, L, T, R, B);
    }
    canvas->restore();
}

void DrawBitmapEx(QPainter *canvas, const QImage &bitmap, const QRectF &destIn, int cut, int cut2,
                  bool vertical, qreal opacity, bool anchorEnd)
{
    if (!canvas || bitmap.isNull())
        return;
    QRectF dest = destIn;
    if (dest.width() <= 0)
        dest.setWidth(bitmap.width());
    if (dest.height() <= 0)
        dest.setHeight(bitmap.height());

    canvas->save();
    canvas->setOpacity(opacity);
    canvas->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal n = vertical ? bitmap.height() : bitmap.width(); // natural length
    const qreal start = vertical ? dest.top() : dest.left();
    const qreal len = vertical ? dest.height() : dest.width();
    // A span [a, b) of the source axis into [c, d) of the destination axis.
    const auto span = [&](qreal a, qreal b, qreal c, qreal d) {
        if (vertical)
            drawPiece(canvas, bitmap, QRectF(dest.left(), c, dest.width(), d - c), QRectF(0, a, bitmap.width(), b - a));
        else
            drawPiece(canvas, bitmap, QRectF(c, dest.top(), d - c, dest.height()), QRectF(a, 0, b - a, bitmap.height()));
    };
    // Cuts past the end of the bitmap are pulled back to its length, so no span starts beyond it.
    const qreal C = std::min<qreal>(cut, n), D = std::min<qreal>(cut2, n);
    if (cut < 0) {
        span(0, n, start, start + len);
    } else if (C >= D) {
        // Two pieces: one keeps its natural length and the other takes the rest. For a length of
        // 30, cut 10 and a target of 100, the first 10 stay 10 long and the remaining 20 fill 90;
        // with anchorEnd the last 20 stay and the first 10 fill 80.
        if (!anchorEnd) {
            span(0, C, start, start + C);
            span(C, n, start + C, start + len);
        } else {
            span(C, n, start + len - (n - C), start + len);
            span(0, C, start, start + len - (n - C));
        }
    } else {
        // Both ends keep their natural length and the middle stretches, reaching one unit under
        // each end. With length 30, cuts 10 and 20 and a target of 100, the middle covers 9 to 91.
        span(0, C, start, start + C);
        span(D, n, start + len - (n - D), start + len);
        span(C, D, start + C - 1, start + len - (n - D) + 1);
    }
    canvas->restore();
}

// ---------------------------------------------------------------- canvas drawing and text

void FillRoundRect(QPainter *canvas, const QRectF &rect, qreal radius, QRgb fillColor, qreal opacity,
                   bool drawBorder, QRgb borderColor)
{
    canvas->save();
    canvas->setOpacity(opacity);
    canvas->setRenderHint(QPainter::Antialiasing);
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(QColor::fromRgba(fillColor));
    canvas->drawRoundedRect(rect, radius, radius);
    if (drawBorder) {
        canvas->setBrush(Qt::NoBrush);
        canvas->setPen(QPen(QColor::fromRgba(borderColor), 1));
        // Inset by half the pen width, so that the outer side of the border meets the edge of the
        // fill instead of spilling past it.
        canvas->drawRoundedRect(DeflateRect(rect, 0.5), radius, radius);
    }
    canvas->restore();
}

void DrawPixelLine(QPainter *canvas, const QPointF &from, const QPointF &to, QRgb color, qreal opacity,
                   bool flag)
{
    QPointF a = RoundPointF(from), b = RoundPointF(to);
    // Set, both ends share one vertical offset, which suits horizontal lines: (0, 10) to (100, 10)
    // is drawn at height 9.5 from 0.5 to 99.5. Unset, they share the horizontal offset instead,
    // which suits vertical lines.
    if (flag) {
        a += QPointF(0.5, -0.5);
        b += QPointF(-0.5, -0.5);
    } else {
        a += QPointF(0.5, 0.5);
        b += QPointF(0.5, -0.5);
    }
    canvas->save();
    canvas->setOpacity(opacity);
    canvas->setRenderHint(QPainter::Antialiasing, false);
    canvas->setPen(QPen(QColor::fromRgba(color), 1, Qt::SolidLine, Qt::FlatCap));
    canvas->drawLine(a, b);
    canvas->restore();
}

namespace {

// Cuts the text so that it and an ellipsis fit the width; by words when asked.
QString trimToWidth(const QFontMetricsF &fm, const QString &text, qreal width, TTextTrimming trimming)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    QString cut = fm.elidedText(text, Qt::ElideRight, width);
    if (trimming == TTextTrimming::Word && cut.endsWith(ellipsis)) {
        QString body = cut.left(cut.size() - 1);
        const qsizetype space = body.lastIndexOf(QLatin1Char(' '));
        // Steps back to the last blank only when the cut fell inside a word: "hello wor" out of
        // "hello world" becomes "hello" with the ellipsis. A first word too long for the width
        // stays cut by characters.
        if (space > 0 && space + 1 < text.size() && !text.at(body.size()).isSpace())
            body = body.left(space);
        cut = body.trimmed() + ellipsis;
    }
    return cut;
}

struct LaidLine
{
    QString text;
    qreal height;
    qreal width; // without trailing blanks
};

// Lines of the text as the layout breaks them at the width (no break when
// width <= 0); explicit line breaks are kept.
QList<LaidLine> layoutLines(const QFont &font, const QString &text, qreal width, bool wrap)
{
    QList<LaidLine> lines;
    QString t = text;
    // The pair is replaced first, since otherwise its two characters would count as two line
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &para : t.split(QLatin1Char('\n'))) {
        const qsizetype before = lines.size();
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Without wrapping the paragraph stays on one line whatever the width.
            line.setLineWidth(std::max(width, 1.0));
            lines << LaidLine{para.mid(line.textStart(), line.textLength()), line.height(), line.naturalTextWidth()};
        }
        layout.endLayout();
        // A paragraph that yields no line still gets one blank entry of font height, so it keeps
        // its place in the total.
        if (lines.size() == before)
            lines << LaidLine{QString(), QFontMetricsF(font).height(), 0};
    }
    return lines;
}

} // namespace

void DrawTextLayout(QPainter *canvas, const QString &text, const QRectF &rect, Qt::Alignment hAlign,
                    Qt::Alignment vAlign, TTextTrimming trimming, bool wordWrap, bool rightToLeft,
                    qreal opacity)
{
    if (!canvas || text.isEmpty())
        return;
    const QFont font = canvas->font();
    const QFontMetricsF fm(font);
    QList<LaidLine> lines = layoutLines(font, text, rect.width(), wordWrap);
    if (trimming != TTextTrimming::None) {
        // Keep the lines that fit; the last kept one shows where the text goes on.
        qreal used = 0;
        int keep = 0;
        while (keep < lines.size() && (keep == 0 || used + lines[keep].height <= rect.height())) {
            used += lines[keep].height;
            ++keep;
        }
        const bool cut = keep < lines.size();
        // The next line's text is joined on so that the last line fills up to the box edge instead
        // of ending where wrapping broke it. The added ellipsis marks the cut even when the joined
        // text fits.
        QString last = lines[keep - 1].text;
        if (cut)
            last += QStringLiteral(" ") + lines[keep].text;
        lines = lines.mid(0, keep);
        lines.last().text = cut ? trimToWidth(fm, last + QString(QChar(0x2026)), rect.width(), trimming)
                                : trimToWidth(fm, last, rect.width(), trimming);
        for (LaidLine &l : lines)
            l.text = trimToWidth(fm, l.text, rect.width(), trimming);
    }
    qreal total = 0;
    for (const LaidLine &l : lines)
        total += l.height;
    // Text taller than the box starts above it when centred: 50 in a box of 30 begins 10 above the
    // top.
    qreal y = rect.top();
    if (vAlign & Qt::AlignVCenter)
        y += (rect.height() - total) / 2;
    else if (vAlign & Qt::AlignBottom)
        y += rect.height() - total;

    canvas->save();
    // Multiplies with the painter's present opacity, whereas FillRoundRect, DrawPixelLine and the
    // two bitmap drawing functions replace it.
    canvas->setOpacity(canvas->opacity() * opacity);
    canvas->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Lines that do not fit spill over the box unless trimming was asked for.
    const int flags = int(hAlign) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    for (const LaidLine &l : lines) {
        canvas->drawText(QRectF(rect.left(), y, rect.width(), l.height), flags, l.text);
        y += l.height;
    }
    canvas->restore();
}

int TextWidthPadded(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    // pixelSize() is -1 for a font set in points, and the point size then stands in. Both parts
    // round up separately: a width of 50.2 at size 12 gives 51 + 4 = 55.
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + int(std::ceil(size / 3));
}

QSize MeasureTextSize(const QFont &font, const QString &text, qreal maxWidth)
{
    if (maxWidth <= 0)
        RaiseError(QStringLiteral("Width is too small!"));
    if (TrimBlanksAndControls(text).isEmpty())
        return QSize(0, 0);
    const auto measure = [&](const QString &line, qreal width) {
        qreal w = 0, h = 0;
        for (const LaidLine &l : layoutLines(font, line, width, true)) {
            w = std::max(w, l.width);
            h += l.height;
        }
        // Caps the height that one source line may add, however often it wraps.
        return QSizeF(w, std::min(h, 10000.0));
    };
    QStringList lines;
    SplitText(lines, 0, text);
    qreal width = 0, height = 0;
    QString last;
    for (const QString &raw : std::as_const(lines)) {
        const QString t = TrimBlanksAndControls(raw);
        last = t.isEmpty() ? QStringLiteral("jp") : t;
        const QSizeF s = measure(last, maxWidth - 10);
        width = std::max(width, s.width());
        height += s.height();
    }
    // The last line is measured once more with a slightly wider limit, and the result only raises
    // the totals, never adds to them.
    if (!lines.isEmpty()) {
        const QSizeF s = measure(last, maxWidth - 5);
        width = std::max(width, s.width());
        height = std::max(height, s.height());
    }
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}
