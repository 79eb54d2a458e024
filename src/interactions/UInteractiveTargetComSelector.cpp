#include "interactions/UInteractiveTargetComSelector.h"

#include <cmath>

void DrawArrowLine(TCanvas &ACanvas, const QPointF &AStart, const QPointF &AEnd, float AHalfAngle,
                   float AHeadLength, const TStrokeBrush *AStroke)
{
    const TStrokeBrush &stroke = AStroke ? *AStroke : ACanvas.Stroke;
    ACanvas.DrawLine(AStart, AEnd, 1, stroke);
    const QPointF d = AEnd - AStart;
    if (d.isNull())
        return;
    // The head points back along the line, opened by the half-angle each way.
    const double back = std::atan2(-d.y(), -d.x());
    for (const double a : {back - AHalfAngle, back + AHalfAngle})
        ACanvas.DrawLine(AEnd, AEnd + QPointF(std::cos(a), std::sin(a)) * AHeadLength, 1, stroke);
}
