// The painters and the text-markup conversion shared by the text widgets.
#include "components/core/UBrimComText.h"

#include "talvik/TalvikSystemUtils.h"

#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

// Replaces the alpha byte with RoundHalfEven(102), which is 0x66, and keeps the RGB bytes:
// 0xFF336699 becomes 0x66336699. The incoming alpha is dropped, not scaled, so a colour that was
// fainter than 0x66 comes out more opaque.
TAlphaColor MakeDisabledColor(TAlphaColor AColor)
{
    return (AColor & 0x00FFFFFFu) | (static_cast<TAlphaColor>(RoundHalfEven(0.4 * 255)) << 24);
}

// Paints from back to front: a white disc, the ring, then the dot when checked. The disc is white
// whatever lies behind the mark.
void DrawRadioMark(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, bool AChecked, float AOpacity)
{
    ACanvas.FillEllipse(ARect, AOpacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    TStrokeBrush ring(TBrushKind::Solid, AColor);
    ring.Thickness = 1;
    // Half the stroke thickness is taken off each side, so the outer edge of the 1 px ring falls
    // on ARect instead of half a pixel outside it.
    ACanvas.DrawEllipse(ARect.adjusted(0.5, 0.5, -0.5, -0.5), AOpacity, ring);
    if (AChecked) {
        // A quarter inset on each side leaves a dot of half the size: 8 px in a 16 px mark.
        const qreal dx = ARect.width() / 4;
        const qreal dy = ARect.height() / 4;
        ACanvas.FillEllipse(ARect.adjusted(dx, dy, -dx, -dy), AOpacity, TBrush(TBrushKind::Solid, AColor));
    }
}

void DrawCheckMark(TCanvas &ACanvas, const QRectF &ARect, TAlphaColor AColor, bool AChecked, float AOpacity)
{
    // The same thickness serves the box and the tick. A width of exactly 20 still gets 1 px.
    const float line = ARect.width() > 20 ? 2.0f : 1.0f;
    ACanvas.FillRect(ARect, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, 0xFFFFFFFF));
    TStrokeBrush stroke(TBrushKind::Solid, AColor);
    stroke.Thickness = line;
    // The frame is moved in by half its own stroke, so that it stays inside ARect with either
    // thickness.
    const qreal h = line / 2.0;
    ACanvas.DrawRect(ARect.adjusted(h, h, -h, -h), 0, 0, AllCorners, AOpacity, stroke);
    if (!AChecked)
        return;
    // The tick keeps a 10% margin inside the box. In a 20 x 20 box at the origin it runs from (2,
    // 10.64) down to (8.4, 15.6) and up to (18, 3.6).
    const qreal mx = ARect.width() * 0.1;
    const qreal my = ARect.height() * 0.1;
    const QRectF r = ARect.adjusted(mx, my, -mx, -my);
    const QPointF p1(r.left(), r.top() + 0.54 * r.height());
    const QPointF p2(r.left() + 0.4 * r.width(), r.top() + 0.85 * r.height());
    const QPointF p3(r.right(), r.top() + 0.1 * r.height());
    ACanvas.DrawLine(p1, p2, AOpacity, stroke);
    ACanvas.DrawLine(p2, p3, AOpacity, stroke);
}

namespace {

enum class TItemMark { Radio, Check };

// Common body of DrawRadioItem and DrawCheckItem. It places the mark on one side and gives the
// caption the remaining width less the gap. With an item 100 wide, a mark of 16 and a gap of 4,
// the caption is 80 wide. A null AMarkSize counts as a mark of size 0.
void DrawMarkItem(TItemMark AKind, TCanvas &ACanvas, TBrimTextComponent *ACom, const QRectF &AItemRect,
                  const TRange *AMarkSize, bool AChecked, TAlphaColor ACaptionColor, THoriAlign AAlign, int ASide,
                  const QString &ACaption, TAlphaColor AMarkColor, TBrimComStatus AStatus, float AGap)
{
    if (!ACom)
        return;
    // Both colours are dimmed before anything is drawn, so mark and caption fade alike.
    if (AStatus == MfDisabled || AStatus == MfSelectedAndDisabled) {
        AMarkColor = MakeDisabledColor(AMarkColor);
        ACaptionColor = MakeDisabledColor(ACaptionColor);
    }
    // Brings the component's canvas font up to date; the caption below takes its font from
    // CanvasFont().
    ACom->ApplyCanvasFontTo(ACanvas.Painter());
    const qreal s = AMarkSize ? AMarkSize->Value() : 0;
    const qreal w = AItemRect.width();
    const qreal h = AItemRect.height();
    qreal top = (h - s) / 2;
    // A check box gets a whole-pixel offset inside the item: height 21 and mark 16 give 2.5, cut
    // to 2. The radio mark is rounded further down instead.
    if (AKind == TItemMark::Check)
        top = std::trunc(top);
    QRectF mark;
    QRectF caption;
    // Side 1 puts the mark on the left; any other value puts it on the right edge.
    if (ASide == 1) {
        mark = QRectF(0, top, s, s);
        caption = QRectF(s + AGap, 0, w - s - AGap, h);
    } else {
        mark = QRectF(w - s, top, s, s);
        caption = QRectF(0, 0, w - s - AGap, h);
    }
    // Both rectangles were laid out from (0, 0) and move to the item's place together.
    mark.translate(AItemRect.topLeft());
    caption.translate(AItemRect.topLeft());
    const float opacity = ACom->AbsoluteOpacity();
    if (AKind == TItemMark::Radio) {
        // Rounded after the move, so a fractional item position is evened out as well as the
        // offset inside the item.
        mark = QRectF(std::round(mark.left()), std::round(mark.top()), std::round(mark.width()),
                      std::round(mark.height()));
        DrawRadioMark(ACanvas, mark, AMarkColor, AChecked, opacity);
    } else {
        DrawCheckMark(ACanvas, mark, AMarkColor, AChecked, opacity);
    }
    TTextLayoutParams text;
    text.Text = ACaption;
    text.Font = ACom->CanvasFont();
    text.Color = ACaptionColor;
    text.WordWrap = false;
    // Any alignment other than centre and right is laid out as leading.
    text.HorzAlign = AAlign == HaCenter ? TTextAlign::Center
                     : AAlign == HaRight ? TTextAlign::Trailing
                                         : TTextAlign::Leading;
    text.VertAlign = TTextAlign::Center;
    ACanvas.FillText(caption, text, opacity);
}

constexpr TAlphaColor ScrollStroke = 0xFF666666;
constexpr TAlphaColor ScrollBox = 0xFFDDDDDD;

// The thumb of a bar laid along x: track from start to end, thickness across.
void ThumbSpan(qreal ATrackStart, qreal ATrackLength, float APercent, qreal &AStart, qreal &ALength)
{
    // The thumb takes 40% of the track, rounded to whole pixels.
    ALength = static_cast<qreal>(RoundHalfEven(0.4 * ATrackLength));
    // The percentage runs over the part of the track the thumb leaves free. A track of 100
    // starting at 20 has a thumb of 40, and 50% puts it at 20 + 30 = 50. APercent is not clamped:
    // outside 0 to 100 the thumb leaves the track.
    AStart = ATrackStart + static_cast<qreal>(RoundHalfEven(APercent * (ATrackLength - ALength) / 100.0));
}

} // namespace

void DrawRadioItem(TCanvas &ACanvas, TBrimTextComponent *ACom, const QRectF &AItemRect, const TRange *AMarkSize,
                   bool AChecked, TAlphaColor ACaptionColor, THoriAlign AAlign, int ASide, const QString &ACaption,
                   TAlphaColor AMarkColor, TBrimComStatus AStatus, float AGap)
{
    DrawMarkItem(TItemMark::Radio, ACanvas, ACom, AItemRect, AMarkSize, AChecked, ACaptionColor, AAlign, ASide,
                 ACaption, AMarkColor, AStatus, AGap);
}

void DrawCheckItem(TCanvas &ACanvas, TBrimTextComponent *ACom, const QRectF &AItemRect, const TRange *AMarkSize,
                   bool AChecked, TAlphaColor ACaptionColor, THoriAlign AAlign, int ASide, const QString &ACaption,
                   TAlphaColor AMarkColor, TBrimComStatus AStatus, float AGap)
{
    DrawMarkItem(TItemMark::Check, ACanvas, ACom, AItemRect, AMarkSize, AChecked, ACaptionColor, AAlign, ASide,
                 ACaption, AMarkColor, AStatus, AGap);
}

// The track is what remains between two square end boxes, with 2 px kept free above and below. A
// 200 x 20 bar has a track of 160 starting at 20; at 50% the 64 px thumb starts at 68.
QRectF HScrollBarThumbRect(const QRectF &ARect, float APercent)
{
    const qreal box = ARect.height();
    const QRectF track(ARect.left() + box, ARect.top() + 2, ARect.width() - 2 * box, ARect.height() - 4);
    qreal start = 0, length = 0;
    ThumbSpan(track.left(), track.width(), APercent, start, length);
    return QRectF(start, track.top(), length, track.height());
}

// Same calculation with the axes swapped. DrawVScrollBar gets its thumb by rotating the horizontal
// bar, so a change to the margins or box size in one function has to be made in the other too.
QRectF VScrollBarThumbRect(const QRectF &ARect, float APercent)
{
    const qreal box = ARect.width();
    const QRectF track(ARect.left() + 2, ARect.top() + box, ARect.width() - 4, ARect.height() - 2 * box);
    qreal start = 0, length = 0;
    ThumbSpan(track.top(), track.height(), APercent, start, length);
    return QRectF(track.left(), start, track.width(), length);
}

// The frame is drawn after the background, boxes and separators so that their fills do not cover
// it.
void DrawHScrollBar(TCanvas &ACanvas, const QRectF &ARect, float APercent, float AOpacity)
{
    const TBrush white(TBrushKind::Solid, 0xFFFFFFFF);
    const TBrush dark(TBrushKind::Solid, ScrollStroke);
    TStrokeBrush stroke(TBrushKind::Solid, ScrollStroke);
    stroke.Thickness = 1;
    ACanvas.FillRect(ARect, 0, 0, AllCorners, AOpacity, white);
    const qreal box = ARect.height();
    const QRectF left(ARect.left(), ARect.top(), box, box);
    const QRectF right(ARect.right() - box, ARect.top(), box, box);
    ACanvas.FillRect(left, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, ScrollBox));
    ACanvas.FillRect(right, 0, 0, AllCorners, AOpacity, TBrush(TBrushKind::Solid, ScrollBox));
    ACanvas.DrawLine(left.topRight(), left.bottomRight(), AOpacity, stroke);
    ACanvas.DrawLine(right.topLeft(), right.bottomLeft(), AOpacity, stroke);
    QPointF c = left.center();
    // FillPolygon is given no brush here, so the arrow colour is set through the canvas's Fill
    // first.
    ACanvas.Fill = dark;
    // The tip lies 4 px left of the box centre and the base 3 px right of it, 8 px high. The other
    // arrow is its mirror image.
    ACanvas.FillPolygon(QPolygonF({QPointF(c.x() - 4, c.y()), QPointF(c.x() + 3, c.y() - 4), QPointF(c.x() + 3, c.y() + 4)}),
                        AOpacity);
    c = right.center();
    ACanvas.FillPolygon(QPolygonF({QPointF(c.x() + 4, c.y()), QPointF(c.x() - 3, c.y() - 4), QPointF(c.x() - 3, c.y() + 4)}),
                        AOpacity);
    ACanvas.DrawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5), 0, 0, AllCorners, AOpacity, stroke);
    ACanvas.FillRect(HScrollBarThumbRect(ARect, APercent), 0, 0, AllCorners, AOpacity, dark);
}

void DrawVScrollBar(TCanvas &ACanvas, const QRectF &ARect, float APercent, float AOpacity)
{
    // The horizontal bar turned by 90 degrees: its start goes to the top.
    QPainter *painter = ACanvas.Painter();
    // Leaves before SaveState, so that each saved state has its restore.
    if (!painter)
        return;
    ACanvas.SaveState();
    // With the origin at the top right corner and a quarter turn clockwise, a local point (x, y)
    // lands at (right - y, top + x). Width and height are therefore swapped in the call below, and
    // the left arrow ends up pointing upwards.
    painter->translate(ARect.right(), ARect.top());
    painter->rotate(90);
    DrawHScrollBar(ACanvas, QRectF(0, 0, ARect.height(), ARect.width()), APercent, AOpacity);
    ACanvas.RestoreState();
}

// Returns the plain text a reader would see. For example, *b* \*a\* first has its escaped stars
// parked, then loses the unescaped pair around b, and ends as b *a*.
QString StripTextMarkup(const QString &AText)
{
    // The replacements run in this order; escaped delimiters are parked as
    // tokens first so that the styled-run patterns leave them alone.
    struct TStep
    {
        const char *Pattern;
        const char *Replacement;
    };
    // Ampersands are encoded before the other steps and decoded after the styled runs. A pair such
    // as &x& is thus reduced to x, while the single one in R&D finds no partner and comes back
    // unchanged.
    static const TStep steps[] = {
        {R"(&)", "&amp;"},
        {R"(\\\\\*|\\\*)", "|~escb~|"},
        {R"(\\\\\[|\\\[)", "|~escll~|"},
        {R"(\\\\\]|\\\])", "|~esclr~|"},
        {R"(\\\\\-|\\\-)", "|~escd~|"},
        {R"(\\\&amp;|\\&amp;)", "|~escamp~|"},
        {R"(\*\*)", "|~escst~|"},
        {R"((^|[\( \\\r\t\n;\-\*\[\]])_(([^ ].*?)[^ ]?)_|(^|[\( \\r\t\n;\-\*\[\]])_(([^ ].*?)[^ ]?)_)", "\\2"},
        {R"((^|[\( \\\r\t\n>;\-\[\]])\*(([^ ].*?)[^ ]?)\*|(^|[\( \\r\t\n>;\-\[\]])\*(([^ ].*?)[^ ]?)\*)", "\\2"},
        {R"((^|[\( \\\r\t\n>;\-])\[(([^ ].*?)[^ ]?)\]|(^|[\( \\r\t\n>;\-])\[(([^ ].*?)[^ ]?)\])", "\\2"},
        {R"((^|[\( \\\r\t\n>;\-])\-(([^ ].*?)[^ ]?)\-|(^|[\( \\r\t\n>;\-])\-(([^ ].*?)[^ ]?)\-)", "\\2"},
        {R"(&amp;(([^ ].*?)[^ ]?)&amp;|&amp;(([^ ].*?)[^ ]?)&amp;)", "\\1"},
        {R"(\{color:#?(.*?)\}(.*?)\{color\}|\{color:#?(.*?)\}(.*?)\{color\})", "\\2"},
        {R"(&amp;)", "&"},
        {R"(\|\~escst\~\||\|\~escst\~\|)", "**"},
        {R"(\|\~escb\~\||\|\~escb\~\|)", "*"},
        {R"(\|\~escll\~\||\|\~escll\~\|)", "["},
        {R"(\|\~esclr\~\||\|\~esclr\~\|)", "]"},
        {R"(\|\~escd\~\||\|\~escd\~\|)", "-"},
        {R"(\|\~escamp\~\||\|\~escamp\~\|)", "&"},
    };
    // Compiled once, on the first call. The list keeps the order of steps, because the loop below
    // pairs pattern and replacement by index.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const TStep &s : steps)
            list.append(QRegularExpression(QString::fromLatin1(s.Pattern)));
        return list;
    }();
    QString text = AText;
    for (qsizetype i = 0; i < patterns.size(); ++i)
        text.replace(patterns[i], QString::fromLatin1(steps[i].Replacement));
    return text;
}
