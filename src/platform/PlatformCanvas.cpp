/*
 * Draws shapes, pictures and text through a QPainter, using the brush, pen and text types of this
 * program. The rectangle, ellipse, line and polygon calls build a QPainterPath and end in FillPath
 * or DrawPath, where the brush or pen is converted and the painter's state set and restored. Calls
 * without a brush argument use the canvas's current Fill or Stroke. Text takes another way:
 * TextSize and FillText both get their lines from LayOut, which keeps finished layouts in a cache
 * on the GUI thread, so measuring a text and then painting it at the same width lays it out once.
 */
#include "platform/PlatformCanvas.h"

#include <QCache>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <QThread>

#include <cmath>

namespace {

QBrush ToQBrush(const TBrush &b)
{
    switch (b.Kind) {
    case TBrushKind::None:
        return Qt::NoBrush;
    case TBrushKind::Solid:
        return QBrush(AlphaColorToQColor(b.Color));
    case TBrushKind::Gradient: {
        QLinearGradient g = b.Gradient;
        // In ObjectMode the gradient's points are fractions of the painted shape, so (0,0) to
        // (1,1) runs from its top left to its bottom right whatever its size.
        g.setCoordinateMode(QGradient::ObjectMode);
        return QBrush(g);
    }
    case TBrushKind::Bitmap:
        return b.Bitmap.isNull() ? QBrush(Qt::NoBrush) : QBrush(b.Bitmap);
    }
    return Qt::NoBrush;
}

QPen ToQPen(const TStrokeBrush &s)
{
    // A width of 0 must be caught here, because Qt draws such a pen as a one-pixel line instead of
    // nothing.
    if (s.Kind == TBrushKind::None || s.Thickness <= 0)
        return Qt::NoPen;
    QPen pen(ToQBrush(s), s.Thickness);
    switch (s.Dash) {
    case TStrokeDash::Solid: pen.setStyle(Qt::SolidLine); break;
    case TStrokeDash::Dash: pen.setStyle(Qt::DashLine); break;
    case TStrokeDash::Dot: pen.setStyle(Qt::DotLine); break;
    case TStrokeDash::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case TStrokeDash::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case TStrokeDash::Custom:
        // Qt wants dash and gap lengths in pairs, measured in pen widths: {3, 1} with a thickness
        // of 2 gives dashes of 6 and gaps of 2. A list that is too short or odd leaves the line
        // solid.
        if (s.CustomDash.size() >= 2 && s.CustomDash.size() % 2 == 0)
            pen.setDashPattern(s.CustomDash);
        break;
    }
    pen.setCapStyle(s.Cap == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(s.Join == TStrokeJoin::Round   ? Qt::RoundJoin
                     : s.Join == TStrokeJoin::Bevel ? Qt::BevelJoin
                                                    : Qt::MiterJoin);
    return pen;
}

} // namespace

// The painter is kept as a plain pointer and used by each drawing call, so it must stay active as
// long as the canvas draws.
TCanvas::TCanvas(QPainter *painter) : FPainter(painter)
{
    Fill = TBrush(TBrushKind::Solid, 0xFFE0E0E0);
    Stroke = TStrokeBrush(TBrushKind::Solid, 0xFF000000);
}

// Builds the outline clockwise from the top edge. Each corner call draws the straight edge leading
// to the corner and then the corner itself, so the order of the four calls matters.
QPainterPath TCanvas::RoundRectPath(const QRectF &r, float xRadius, float yRadius, TCorners corners,
                                    TCornerType type)
{
    QPainterPath path;
    // Radii are held to half the side, so that two neighbouring corners cannot overlap. A 100 by
    // 20 rectangle with both radii 16 gets rx 16 and ry 10. Negative radii become 0 and give a
    // plain rectangle.
    const qreal rx = std::min<qreal>(std::max<qreal>(xRadius, 0), r.width() / 2);
    const qreal ry = std::min<qreal>(std::max<qreal>(yRadius, 0), r.height() / 2);
    if (rx <= 0 || ry <= 0 || corners == TCorners()) {
        path.addRect(r);
        return path;
    }
    auto corner = [&](TCorner c, QPointF at, QPointF from, QPointF to, qreal startAngle) {
        // from/to: the points where the straight edges end next to this corner
        if (!(corners & c)) {
            path.lineTo(at);
            return;
        }
        path.lineTo(from);
        switch (type) {
        case TCornerType::Round: {
            // The arc is a quarter of an ellipse lying inside the rectangle against this corner.
            // Qt counts angles anticlockwise from three o'clock, so -90 goes clockwise: at the top
            // right from 90, the top, to 0, the right side.
            QRectF arc(at.x() == r.left() ? r.left() : r.right() - 2 * rx,
                       at.y() == r.top() ? r.top() : r.bottom() - 2 * ry, 2 * rx, 2 * ry);
            path.arcTo(arc, startAngle, -90);
            break;
        }
        case TCornerType::Bevel:
            path.lineTo(to);
            break;
        case TCornerType::InnerRound: {
            QRectF arc(at.x() - rx, at.y() - ry, 2 * rx, 2 * ry);
            // concave quarter circle centred on the corner itself
            path.arcTo(arc, startAngle + 90, 90);
            break;
        }
        case TCornerType::InnerLine:
            // square notch cut into the corner
            path.lineTo(from + to - at);
            // With the corner at (100,0), from (90,0) and to (100,10), the notch's inner point is
            // (90,10); this line leads from there back to the edge.
            path.lineTo(to);
            break;
        }
    };
    // Starts where the top left corner will end, so that closing the path adds no stray edge.
    path.moveTo(r.left() + ((corners & TCorner::TopLeft) ? rx : 0), r.top());
    corner(TCorner::TopRight, r.topRight(), QPointF(r.right() - rx, r.top()),
           QPointF(r.right(), r.top() + ry), 90);
    corner(TCorner::BottomRight, r.bottomRight(), QPointF(r.right(), r.bottom() - ry),
           QPointF(r.right() - rx, r.bottom()), 0);
    corner(TCorner::BottomLeft, r.bottomLeft(), QPointF(r.left() + rx, r.bottom()),
           QPointF(r.left(), r.bottom() - ry), 270);
    corner(TCorner::TopLeft, r.topLeft(), QPointF(r.left(), r.top() + ry),
           QPointF(r.left() + rx, r.top()), 180);
    path.closeSubpath();
    return path;
}

void TCanvas::FillRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                       TCornerType type)
{
    FillRect(r, xRadius, yRadius, corners, opacity, Fill, type);
}

void TCanvas::FillRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                       const TBrush &brush, TCornerType type)
{
    FillPath(RoundRectPath(r, xRadius, yRadius, corners, type), opacity, brush);
}

void TCanvas::DrawRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                       TCornerType type)
{
    DrawRect(r, xRadius, yRadius, corners, opacity, Stroke, type);
}

// The stroke is centred on the outline, so a thickness of 2 reaches 1 outside r. Callers that must
// stay within r have to shrink it first.
void TCanvas::DrawRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                       const TStrokeBrush &stroke, TCornerType type)
{
    DrawPath(RoundRectPath(r, xRadius, yRadius, corners, type), opacity, stroke);
}

void TCanvas::FillEllipse(const QRectF &r, float opacity)
{
    FillEllipse(r, opacity, Fill);
}

void TCanvas::FillEllipse(const QRectF &r, float opacity, const TBrush &brush)
{
    QPainterPath p;
    p.addEllipse(r);
    FillPath(p, opacity, brush);
}

void TCanvas::DrawEllipse(const QRectF &r, float opacity)
{
    DrawEllipse(r, opacity, Stroke);
}

void TCanvas::DrawEllipse(const QRectF &r, float opacity, const TStrokeBrush &stroke)
{
    QPainterPath p;
    p.addEllipse(r);
    DrawPath(p, opacity, stroke);
}

void TCanvas::FillPath(const QPainterPath &path, float opacity)
{
    FillPath(path, opacity, Fill);
}

void TCanvas::FillPath(const QPainterPath &path, float opacity, const TBrush &brush)
{
    if (brush.Kind == TBrushKind::None)
        return;
    // Saving and restoring keeps the opacity and the render hint from leaking into later calls.
    // setOpacity replaces the painter's opacity and does not multiply it, so an opacity set
    // outside has no effect here.
    FPainter->save();
    FPainter->setOpacity(opacity);
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPainter->fillPath(path, ToQBrush(brush));
    FPainter->restore();
}

void TCanvas::DrawPath(const QPainterPath &path, float opacity)
{
    DrawPath(path, opacity, Stroke);
}

void TCanvas::DrawPath(const QPainterPath &path, float opacity, const TStrokeBrush &stroke)
{
    const QPen pen = ToQPen(stroke);
    // ToQPen gives NoPen for a stroke without a kind or thickness, and the painter is then left
    // untouched.
    if (pen.style() == Qt::NoPen)
        return;
    FPainter->save();
    FPainter->setOpacity(opacity);
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPainter->strokePath(path, pen);
    FPainter->restore();
}

void TCanvas::DrawLine(const QPointF &p1, const QPointF &p2, float opacity)
{
    DrawLine(p1, p2, opacity, Stroke);
}

void TCanvas::DrawLine(const QPointF &p1, const QPointF &p2, float opacity, const TStrokeBrush &stroke)
{
    QPainterPath p(p1);
    p.lineTo(p2);
    DrawPath(p, opacity, stroke);
}

void TCanvas::FillPolygon(const QPolygonF &polygon, float opacity)
{
    QPainterPath p;
    p.addPolygon(polygon);
    p.closeSubpath();
    FillPath(p, opacity, Fill);
}

void TCanvas::DrawBitmap(const QImage &bitmap, const QRectF &source, const QRectF &dest, float opacity,
                         bool highSpeed)
{
    if (bitmap.isNull() || dest.isEmpty())
        return;
    FPainter->save();
    FPainter->setOpacity(opacity);
    // highSpeed turns smoothing off: scaling is faster, but the result is coarser. The source
    // rectangle is in the picture's own pixels and is stretched to dest whatever its proportions.
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    FPainter->drawImage(dest, bitmap, source);
    FPainter->restore();
}

namespace {

// Lines of the laid-out text; returns the height used.
qreal LayoutLines(QTextLayout &layout, const TTextLayoutParams &text, qreal maxWidth)
{
    QTextOption opt;
    // When wrapping, a word wider than the line is broken inside. Otherwise only the line
    // separators already in the text end a line, as also happens when maxWidth is 0 or less.
    opt.setWrapMode(text.WordWrap && maxWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                  : QTextOption::ManualWrap);
    opt.setTextDirection(text.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(opt);
    layout.setFont(text.Font);
    layout.beginLayout();
    qreal y = 0;
    const qreal leading = QFontMetricsF(text.Font).leading();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (text.WordWrap && maxWidth > 0)
            line.setLineWidth(maxWidth);
        else
            line.setNumColumns(INT_MAX / 2);
        // A fixed line height replaces both the font's height and its leading: three lines at 20
        // make 60.
        if (text.LineHeight > 0) {
            line.setPosition(QPointF(0, y));
            y += text.LineHeight;
            continue;
        }
        // Leading goes between lines and not above the first: three lines of 15 with a leading of
        // 2 make 15 + 17 + 17 = 49.
        y += leading > 0 && y > 0 ? leading : 0;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// A text laid out once for its font, options and width; painting the same
// text again (every repaint of a component under a dragged one) reuses its
// lines and shaped glyphs.
struct TLaidOutText
{
    QTextLayout Layout;
    qreal Height = 0;
};

struct TLaidOutKey
{
    QString Text;
    QFont Font;
    qreal Width;
    qreal LineHeight;
    bool Wrap;
    bool RightToLeft;
    // Colour, opacity and alignment are not compared, because FillText applies them while drawing.
    // A new setting that changes the line breaks or positions must be added here and to qHash.
    bool operator==(const TLaidOutKey &O) const
    {
        return Width == O.Width && LineHeight == O.LineHeight && Wrap == O.Wrap && RightToLeft == O.RightToLeft &&
               Text == O.Text && Font == O.Font;
    }
};

size_t qHash(const TLaidOutKey &AKey, size_t ASeed = 0)
{
    // The two booleans share one number, 0 to 3, so that their four combinations hash differently.
    const int flags = (AKey.Wrap ? 1 : 0) | (AKey.RightToLeft ? 2 : 0);
    return qHashMulti(ASeed, AKey.Text, AKey.Font, AKey.Width, AKey.LineHeight, flags);
}

// Enough for the components a drag repaints on a crowded page; kept small
// since every entry holds its glyphs.
constexpr int LaidOutTextsKept = 1024;

QCache<TLaidOutKey, TLaidOutText> *GLaidOutTexts = nullptr;

void FreeLaidOutTexts()
{
    // The pointer is reset as well, since LaidOutTexts and the font-change handler test it to
    // learn whether a cache exists.
    delete GLaidOutTexts;
    GLaidOutTexts = nullptr;
}

// The cache serves the GUI thread only (pictures made on other threads lay
// out their text each time); it goes with the application, and is emptied
// when the fonts on offer change.
QCache<TLaidOutKey, TLaidOutText> *LaidOutTexts()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // This comes before GLaidOutTexts is touched: neither the pointer nor the cache has a lock, so
    // other threads must not reach them.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (GLaidOutTexts)
        return GLaidOutTexts;
    // No new cache is made while the application closes down, as the routine that frees it may
    // have run already.
    if (QCoreApplication::closingDown())
        return nullptr;
    GLaidOutTexts = new QCache<TLaidOutKey, TLaidOutText>(LaidOutTextsKept);
    qAddPostRoutine(FreeLaidOutTexts);
    // Kept lines hold glyphs shaped with the old fonts, so they are dropped. The null test covers
    // a change reported after the cache was freed.
    QObject::connect(app, &QGuiApplication::fontDatabaseChanged, [] {
        if (GLaidOutTexts)
            GLaidOutTexts->clear();
    });
    return GLaidOutTexts;
}

// The laid-out text for ALines (line breaks already made line separators);
// AOwn holds it when the cache does not.
const TLaidOutText &LayOut(const QString &ALines, const TTextLayoutParams &text, qreal maxWidth,
                           std::unique_ptr<TLaidOutText> &AOwn)
{
    // This must be the same condition as in LayoutLines; otherwise the key would describe another
    // layout than the one made.
    const bool wrap = text.WordWrap && maxWidth > 0;
    QCache<TLaidOutKey, TLaidOutText> *cache = LaidOutTexts();
    TLaidOutKey key;
    if (cache) {
        // Without wrapping the width plays no part.
        key = TLaidOutKey{ALines, text.Font, wrap ? maxWidth : 0, text.LineHeight, wrap, text.RightToLeft};
        if (const TLaidOutText *hit = cache->object(key))
            return *hit;
    }
    auto laid = std::make_unique<TLaidOutText>();
    laid->Layout.setText(ALines);
    laid->Height = LayoutLines(laid->Layout, text, maxWidth);
    if (cache) {
        TLaidOutText *kept = laid.release();
        // The cache owns the entry from here on. Each entry costs 1, so a new one fits, and those
        // unused longest are dropped when the limit is passed. The returned reference therefore
        // holds only until a later insertion or a clearing; callers finish with it before laying
        // out another text.
        cache->insert(std::move(key), kept);
        return *kept;
    }
    // Without a cache the caller's pointer owns the layout, so it must outlive the returned
    // reference.
    AOwn = std::move(laid);
    return *AOwn;
}

} // namespace

QSizeF TCanvas::TextSize(const TTextLayoutParams &text, qreal maxWidth)
{
    QString s = text.Text;
    // QTextLayout breaks lines at the separator character, not at "\n". FillText makes the same
    // change, so both calls find the same cache entry.
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    std::unique_ptr<TLaidOutText> own;
    const TLaidOutText &laid = LayOut(s, text, maxWidth, own);
    const QTextLayout &layout = laid.Layout;
    const qreal h = laid.Height;
    qreal w = 0;
    // The width is that of the widest line, not maxWidth: text wrapped at 200 whose longest line
    // takes 150 reports 150.
    for (int i = 0; i < layout.lineCount(); ++i)
        w = std::max(w, layout.lineAt(i).naturalTextWidth());
    return QSizeF(w, h);
}

// Wraps at the rectangle's width but does not clip, so text that is too tall runs out of r.
void TCanvas::FillText(const QRectF &r, const TTextLayoutParams &text, float opacity)
{
    if (text.Text.isEmpty())
        return;
    QString s = text.Text;
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    std::unique_ptr<TLaidOutText> own;
    const TLaidOutText &laid = LayOut(s, text, r.width(), own);
    const QTextLayout &layout = laid.Layout;
    const qreal h = laid.Height;
    qreal top = r.top();
    // For a height of 100 and text of 40, centring moves the top by 30 and trailing by 60. Text of
    // 140 gives -20 when centred and overflows equally above and below.
    if (text.VertAlign == TTextAlign::Center)
        top += (r.height() - h) / 2;
    else if (text.VertAlign == TTextAlign::Trailing)
        top += r.height() - h;
    FPainter->save();
    FPainter->setOpacity(opacity);
    FPainter->setPen(AlphaColorToQColor(text.Color));
    FPainter->setFont(text.Font);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const qreal lw = line.naturalTextWidth();
        qreal left = r.left();
        // For right-to-left text leading means the right edge, so the two sides are swapped;
        // centring stays. This h is the alignment and hides the text height of the same name
        // outside the loop.
        const TTextAlign h = text.RightToLeft && text.HorzAlign != TTextAlign::Center
                                 ? (text.HorzAlign == TTextAlign::Leading ? TTextAlign::Trailing
                                                                          : TTextAlign::Leading)
                                 : text.HorzAlign;
        if (h == TTextAlign::Center)
            left += (r.width() - lw) / 2;
        else if (h == TTextAlign::Trailing)
            left += r.width() - lw;
        // draw adds the line's own position to the point given. That places each line at its y
        // below the common top, while the x is taken out again because left already holds the full
        // offset.
        line.draw(FPainter, QPointF(left - line.x(), top));
    }
    FPainter->restore();
}

// Calls must be paired with RestoreState and may be nested. The drawing calls balance their own
// saving, so they can stand between the two.
void TCanvas::SaveState()
{
    FPainter->save();
}

void TCanvas::RestoreState()
{
    FPainter->restore();
}

// The clip can only shrink: a second call keeps the area common to both rectangles. To get a
// larger area back, call SaveState before and RestoreState afterwards.
void TCanvas::IntersectClipRect(const QRectF &r)
{
    FPainter->setClipRect(r, Qt::IntersectClip);
}
