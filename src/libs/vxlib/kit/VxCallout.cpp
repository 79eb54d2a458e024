/*
 * Paints a rounded rectangle with a triangular tip as one outline. The setters store a value and
 * ask for a repaint; each paint works the outline out again from the fields and the widget's
 * current size, so nothing cached can go stale.
 */
#include "VxCallout.h"

#include <QPainter>
#include <QPainterPath>

TCalloutRectangle::TCalloutRectangle(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TCalloutRectangle::SetCalloutPosition(TCalloutPosition v) { FPosition = v; update(); }
void TCalloutRectangle::SetCalloutOffset(double v) { FOffset = v; update(); }
void TCalloutRectangle::SetCalloutLength(double v) { FLength = v; update(); }
void TCalloutRectangle::SetCalloutWidth(double v) { FWidth = v; update(); }
void TCalloutRectangle::SetFill(QColor c) { FFill = c; update(); }
void TCalloutRectangle::SetStroke(QColor c) { FStroke = c; update(); }
void TCalloutRectangle::SetRadius(double r) { FRadius = r; update(); }

double TCalloutRectangle::TipStart() const
{
    const bool horizontal = FPosition == TCalloutPosition::Top || FPosition == TCalloutPosition::Bottom;
    const double side = horizontal ? width() : height();
    // With an offset of 0, a side of 100 and a tip width of 23 the tip starts at 38.5, which puts
    // its point at 50.
    return FOffset == 0 ? (side - FWidth) / 2 : FOffset;
}

QPainterPath TCalloutRectangle::Shape() const
{
    // The half-pixel inset keeps a 1-pixel pen inside the widget. At height 60 with a Top tip of
    // length 11, the point lies at y 0.5 and the body runs from 11.5 to 59.5.
    QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double t = TipStart();
    QPolygonF tip;
    switch (FPosition) {
    case TCalloutPosition::Top:
        body.setTop(body.top() + FLength);
        tip << QPointF(t, body.top()) << QPointF(t + FWidth / 2, 0.5) << QPointF(t + FWidth, body.top());
        break;
    case TCalloutPosition::Bottom:
        body.setBottom(body.bottom() - FLength);
        tip << QPointF(t, body.bottom()) << QPointF(t + FWidth / 2, height() - 0.5) << QPointF(t + FWidth, body.bottom());
        break;
    case TCalloutPosition::Left:
        body.setLeft(body.left() + FLength);
        tip << QPointF(body.left(), t) << QPointF(0.5, t + FWidth / 2) << QPointF(body.left(), t + FWidth);
        break;
    case TCalloutPosition::Right:
        body.setRight(body.right() - FLength);
        tip << QPointF(body.right(), t) << QPointF(width() - 0.5, t + FWidth / 2) << QPointF(body.right(), t + FWidth);
        break;
    }
    QPainterPath path;
    path.addRoundedRect(body, FRadius, FRadius);
    QPainterPath tipPath;
    tipPath.addPolygon(tip);
    tipPath.closeSubpath();
    // Uniting the two removes the edge they share; otherwise the stroke would draw a line across
    // the tip's base.
    return path.united(tipPath);
}

void TCalloutRectangle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = Shape();
    p.setBrush(FFill);
    // A fully transparent stroke colour means no outline.
    p.setPen(FStroke.alpha() ? QPen(FStroke, 1) : Qt::NoPen);
    p.drawPath(path);
}
