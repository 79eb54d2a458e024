/*
 * Paints a solid rectangle or ellipse over the whole local rectangle, then an optional border on
 * top of it. The setters store a value and ask for a repaint, and DrawContent builds its brushes
 * afresh from those fields.
 */
#include "components/basic/UBasicShape.h"

TBasicShape::TBasicShape(TControl *AOwner) : TAbstractBasicControl(AOwner), FThickness(std::make_unique<TRange>()) {}

void TBasicShape::SetBackgroundColor(TAlphaColor AValue)
{
    if (FBackgroundColor == AValue)
        return;
    FBackgroundColor = AValue;
    Repaint();
}

void TBasicShape::SetBorderColor(TAlphaColor AValue)
{
    if (FBorderColor == AValue)
        return;
    FBorderColor = AValue;
    Repaint();
}

void TBasicShape::SetBorderVisible(bool AValue)
{
    if (FBorderVisible == AValue)
        return;
    FBorderVisible = AValue;
    Repaint();
}

// A null AValue keeps the current thickness but still repaints.
void TBasicShape::SetThickness(const TRange *AValue)
{
    if (AValue)
        FThickness->CopyFrom(AValue);
    Repaint();
}

void TBasicShape::SetShapeType(UBasicShape::TBasicShapeType AValue)
{
    if (FShapeType == AValue)
        return;
    FShapeType = AValue;
    Repaint();
}

void TBasicShape::DrawContent(TCanvas &Canvas)
{
    const QRectF r = LocalRect();
    const TBrush fill(TBrushKind::Solid, FBackgroundColor);
    if (FShapeType == UBasicShape::SbRectangle)
        Canvas.FillRect(r, 0, 0, AllCorners, AbsoluteOpacity(), fill);
    else
        Canvas.FillEllipse(r, AbsoluteOpacity(), fill);
    if (!FBorderVisible)
        return;
    TStrokeBrush stroke(TBrushKind::Solid, FBorderColor);
    stroke.Thickness = FThickness->Value();
    // A stroke is centred on its outline, so the outline moves in by half the thickness. A
    // thickness of 4 on a 100 by 60 control gives a 96 by 56 outline.
    const qreal h = stroke.Thickness / 2.0;
    const QRectF inner = r.adjusted(h, h, -h, -h);
    if (FShapeType == UBasicShape::SbRectangle)
        Canvas.DrawRect(inner, 0, 0, AllCorners, AbsoluteOpacity(), stroke);
    else
        Canvas.DrawEllipse(inner, AbsoluteOpacity(), stroke);
}
