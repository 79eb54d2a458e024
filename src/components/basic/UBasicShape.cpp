#include "components/basic/UBasicShape.h"

#include <algorithm>

TBasicShape::TBasicShape(TControl *AOwner) : TAbstractBasicControl(AOwner), FThickness(std::make_unique<TRange>()) {}

TBasicShape::~TBasicShape() = default;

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
    const QRectF local = LocalRect();
    const TBrush fill(TBrushKind::Solid, FBackgroundColor);
    if (FShapeType == UBasicShape::SbRectangle)
        Canvas.FillRect(local, 0, 0, AllCorners, AbsoluteOpacity(), fill);
    else
        Canvas.FillEllipse(local, AbsoluteOpacity(), fill);
    if (!FBorderVisible)
        return;
    TStrokeBrush stroke(TBrushKind::Solid, FBorderColor);
    stroke.Thickness = std::max(0.0f, FThickness->Value());
    const qreal h = stroke.Thickness / 2.0;
    const QRectF r = local.adjusted(h, h, -h, -h);
    if (FShapeType == UBasicShape::SbRectangle)
        Canvas.DrawRect(r, 0, 0, AllCorners, AbsoluteOpacity(), stroke);
    else
        Canvas.DrawEllipse(r, AbsoluteOpacity(), stroke);
}
