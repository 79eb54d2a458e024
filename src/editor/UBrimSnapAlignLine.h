#pragma once
// A thin line on the page's content surface that shows where a dragged
// selection snapped to. It draws along its left side (vertical lines) or its
// top side (horizontal lines), one screen pixel thick at every zoom, and never
// takes the pointer.
#include "platform/PlatformControl.h"

class TBrimPageWorker;

class TBrimSnapAlignLine : public TControl
{
    Q_OBJECT

public:
    // AVertical: a line 1 wide that draws along its left side; otherwise 1
    // high, drawing along its top side.
    TBrimSnapAlignLine(TBrimPageWorker *AOwner, bool AVertical, quint32 AColor);

    bool IsVertical() const { return FVertical; }
    quint32 Color() const { return FColor; }
    void SetColor(quint32 AValue);
    // The stroke thickness in content units: 1 / zoom.
    float Thickness() const;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TBrimPageWorker *FWorker;
    bool FVertical;
    quint32 FColor;
};
