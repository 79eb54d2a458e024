#pragma once
// A rectangle with a pointed tip on one side, the body of hint bubbles,
// prompts and callout panels. The tip starts CalloutOffset pixels from the
// left (or top) end of its side; an offset of 0 centres it.
#include <QColor>
#include <QPainterPath>
#include <QWidget>

enum class TCalloutPosition { Top, Left, Bottom, Right };

class TCalloutRectangle : public QWidget
{
    Q_OBJECT
public:
    explicit TCalloutRectangle(QWidget *parent = nullptr);

    TCalloutPosition CalloutPosition() const { return FPosition; }
    void SetCalloutPosition(TCalloutPosition v);
    double CalloutOffset() const { return FOffset; }
    void SetCalloutOffset(double v);
    double CalloutLength() const { return FLength; }
    void SetCalloutLength(double v);
    double CalloutWidth() const { return FWidth; }
    void SetCalloutWidth(double v);
    QColor Fill() const { return FFill; }
    void SetFill(QColor c);
    QColor Stroke() const { return FStroke; }
    void SetStroke(QColor c);
    double Radius() const { return FRadius; }
    void SetRadius(double r);

    // The x (or y) of the tip's start on its side, after centring.
    double TipStart() const;
    // The outline that is filled: body and tip.
    QPainterPath Shape() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TCalloutPosition FPosition = TCalloutPosition::Top;
    double FOffset = 0;
    double FLength = 11;
    double FWidth = 23;
    QColor FFill = Qt::white;
    QColor FStroke = Qt::black;
    double FRadius = 0;
};
