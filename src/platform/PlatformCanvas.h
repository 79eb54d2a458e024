#pragma once
// The painting surface handed to controls: a thin layer over QPainter with the
// operations components draw with. Every operation takes the opacity it is
// drawn at; that value is the effective opacity and is set on the painter as
// it is, never multiplied with what the painter already holds.
#include <QColor>
#include <QFlags>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// 32-bit ARGB colour.
using TAlphaColor = quint32;

inline QColor AlphaColorToQColor(TAlphaColor c)
{
    return QColor::fromRgba(c);
}
inline TAlphaColor QColorToAlphaColor(const QColor &c)
{
    return c.rgba();
}

enum class TBrushKind { None, Solid, Gradient, Bitmap };

// A fill: a solid colour, a gradient whose stops run across the filled shape,
// or a bitmap stretched over it.
struct TBrush
{
    TBrushKind Kind = TBrushKind::Solid;
    TAlphaColor Color = 0xFF000000;
    // Coordinates in 0..1 of the filled shape's bounds.
    QLinearGradient Gradient{QPointF(0, 0), QPointF(0, 1)};
    QImage Bitmap;

    TBrush() = default;
    TBrush(TBrushKind kind, TAlphaColor color) : Kind(kind), Color(color) {}
};

enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
enum class TStrokeCap { Flat, Round };
enum class TStrokeJoin { Miter, Round, Bevel };

// An outline: a brush with thickness, dash pattern, caps and joins.
struct TStrokeBrush : TBrush
{
    float Thickness = 1;
    TStrokeDash Dash = TStrokeDash::Solid;
    QVector<qreal> CustomDash; // in units of the thickness
    TStrokeCap Cap = TStrokeCap::Flat;
    TStrokeJoin Join = TStrokeJoin::Miter;

    TStrokeBrush() = default;
    TStrokeBrush(TBrushKind kind, TAlphaColor color) : TBrush(kind, color) {}
};

enum class TCorner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8 };
Q_DECLARE_FLAGS(TCorners, TCorner)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCorners)
inline constexpr TCorners AllCorners = TCorners(15);

enum class TCornerType { Round, Bevel, InnerRound, InnerLine };

enum class TTextAlign { Leading, Center, Trailing };

// Text to lay out in a rectangle. Lines break at word boundaries when
// WordWrap is set; an overlong single word is broken where it must be.
struct TTextLayoutParams
{
    QString Text;
    QFont Font;
    TAlphaColor Color = 0xFF000000;
    TTextAlign HorzAlign = TTextAlign::Leading;
    TTextAlign VertAlign = TTextAlign::Center;
    bool WordWrap = false;
    bool RightToLeft = false;
    // Distance from one line's top to the next; 0 keeps the font's own.
    qreal LineHeight = 0;
};

class TCanvas
{
public:
    explicit TCanvas(QPainter *painter);

    QPainter *Painter() const { return FPainter; }

    // The brushes used by the operations that do not take one.
    TBrush Fill;
    TStrokeBrush Stroke;

    // A rectangle with the given corners rounded (others square).
    static QPainterPath RoundRectPath(const QRectF &r, float xRadius, float yRadius,
                                      TCorners corners, TCornerType type = TCornerType::Round);

    void FillRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                  TCornerType type = TCornerType::Round);
    void FillRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                  const TBrush &brush, TCornerType type = TCornerType::Round);
    void DrawRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                  TCornerType type = TCornerType::Round);
    void DrawRect(const QRectF &r, float xRadius, float yRadius, TCorners corners, float opacity,
                  const TStrokeBrush &stroke, TCornerType type = TCornerType::Round);
    void FillEllipse(const QRectF &r, float opacity);
    void FillEllipse(const QRectF &r, float opacity, const TBrush &brush);
    void DrawEllipse(const QRectF &r, float opacity);
    void DrawEllipse(const QRectF &r, float opacity, const TStrokeBrush &stroke);
    void FillPath(const QPainterPath &path, float opacity);
    void FillPath(const QPainterPath &path, float opacity, const TBrush &brush);
    void DrawPath(const QPainterPath &path, float opacity);
    void DrawPath(const QPainterPath &path, float opacity, const TStrokeBrush &stroke);
    void DrawLine(const QPointF &p1, const QPointF &p2, float opacity);
    void DrawLine(const QPointF &p1, const QPointF &p2, float opacity, const TStrokeBrush &stroke);
    void FillPolygon(const QPolygonF &polygon, float opacity);

    // Draws the source part of the bitmap into dest; highSpeed draws without
    // smoothing.
    void DrawBitmap(const QImage &bitmap, const QRectF &source, const QRectF &dest, float opacity,
                    bool highSpeed = false);

    // Lays the text out inside r and draws it.
    void FillText(const QRectF &r, const TTextLayoutParams &text, float opacity);
    // Size the text takes when laid out at most maxWidth wide (no limit at <= 0).
    static QSizeF TextSize(const TTextLayoutParams &text, qreal maxWidth);

    void SaveState();
    void RestoreState();
    void IntersectClipRect(const QRectF &r);

private:
    QPainter *FPainter;
};
