#pragma once
// A scroll bar control: a value between Min and Max − ViewportSize, a thumb
// sized by the viewport, dragging the thumb and paging on the track.
#include "platform/PlatformControl.h"

#include <functional>

class TScrollBar : public TControl
{
    Q_OBJECT

public:
    explicit TScrollBar(TControl *AOwner = nullptr);

    Qt::Orientation Orientation() const { return FOrientation; }
    void SetOrientation(Qt::Orientation AValue);

    double Min() const { return FMin; }
    void SetMin(double AValue);
    double Max() const { return FMax; }
    void SetMax(double AValue);
    // The part of Min..Max that is visible; the value never passes Max − ViewportSize.
    double ViewportSize() const { return FViewportSize; }
    void SetViewportSize(double AValue);
    double Value() const { return FValue; }
    void SetValue(double AValue);
    double SmallChange() const { return FSmallChange; }
    void SetSmallChange(double AValue) { FSmallChange = AValue; }

    // After every change of the value, also the clamping after a range change.
    std::function<void()> OnChange;

    // The thumb in local coordinates (empty when there is nothing to scroll).
    QRectF ThumbRect() const;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    double MaxValue() const;
    void ApplyValue(double AValue);
    double Along(float X, float Y) const { return FOrientation == Qt::Horizontal ? X : Y; }
    double TrackLength() const;

    Qt::Orientation FOrientation = Qt::Horizontal;
    double FMin = 0;
    double FMax = 100;
    double FViewportSize = 0;
    double FValue = 0;
    double FSmallChange = 10;
    bool FThumbDrag = false;
    double FDragStart = 0;
    double FDragStartValue = 0;
};
