/*
 * Paints a translucent sheet over the mask rectangle with a hole at the hollow one. Each setter
 * stores its value and repaints; Paint rebuilds the kept path from both rectangles.
 */
#include "editor/UBrimEditGroupMaskLayer.h"

#include "components/core/UBrimGroup.h"
#include "editor/UBrimPageWorker.h"

TBrimEditGroupMaskLayer::TBrimEditGroupMaskLayer(TControl *AOwner) : TControl(AOwner)
{
    SetHitTest(false);
    SetCanFocus(false);
}

void TBrimEditGroupMaskLayer::SetHollowRect(const QRectF &AValue)
{
    FHollowRect = AValue;
    Repaint();
}

void TBrimEditGroupMaskLayer::SetMaskRect(const QRectF &AValue)
{
    FMaskRect = AValue;
    Repaint();
}

void TBrimEditGroupMaskLayer::SetMaskColor(TAlphaColor AValue)
{
    FMaskColor = AValue;
    Repaint();
}

void TBrimEditGroupMaskLayer::SetMaskAlpha(float AValue)
{
    FMaskAlpha = AValue;
    Repaint();
}

void TBrimEditGroupMaskLayer::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->SelNone(true);
}

void TBrimEditGroupMaskLayer::Paint(TCanvas &Canvas)
{
    // Cleared before the early return, so an empty hollow leaves an empty path and not the shape
    // painted before.
    FPath = QPainterPath();
    if (IsHollowEmpty())
        return;
    // A point inside both rectangles counts twice under the odd-even rule and stays clear.
    FPath.setFillRule(Qt::OddEvenFill);
    FPath.addRect(FMaskRect);
    FPath.addRect(FHollowRect);
    Canvas.FillPath(FPath, FMaskAlpha, TBrush(TBrushKind::Solid, FMaskColor));
}
