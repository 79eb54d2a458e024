#pragma once
// A control with many children keeps them in runs of neighbours: graphics
// items between the control and its children that paint nothing themselves
// (see TControl in PlatformControl.cpp).
class QGraphicsItem;

bool IsControlChildRun(const QGraphicsItem *AItem);
