#pragma once
// Picking the target component of an interaction. For now: the straight
// arrow the editor draws from a link to the components it drives.
#include "platform/PlatformCanvas.h"

#include <QPointF>

// A line from AStart to AEnd with a two-stroke head at AEnd: each stroke is
// AHeadLength long and leaves the line at AHalfAngle radians. Without a
// stroke brush the canvas's own stroke is used.
void DrawArrowLine(TCanvas &ACanvas, const QPointF &AStart, const QPointF &AEnd, float AHalfAngle,
                   float AHeadLength, const TStrokeBrush *AStroke);
