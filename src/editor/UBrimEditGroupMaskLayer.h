#pragma once
// The layer that dims the page around a group being edited from inside: it
// lies over the scroll area and leaves a hole where the group is. It takes
// no hits, so the canvas below keeps the mouse.
#include "platform/PlatformControl.h"

#include <QPainterPath>
#include <QRectF>

class TBrimPageWorker;

class TBrimEditGroupMaskLayer : public TControl
{
    Q_OBJECT

public:
    explicit TBrimEditGroupMaskLayer(TControl *AOwner = nullptr);

    // The hole; nothing is drawn while it is the empty rectangle.
    QRectF HollowRect() const { return FHollowRect; }
    void SetHollowRect(const QRectF &AValue);
    // The dimmed area (the layer's own rectangle).
    QRectF MaskRect() const { return FMaskRect; }
    void SetMaskRect(const QRectF &AValue);
    TAlphaColor MaskColor() const { return FMaskColor; }
    void SetMaskColor(TAlphaColor AValue);
    float MaskAlpha() const { return FMaskAlpha; }
    void SetMaskAlpha(float AValue);
    void SetPageWorker(TBrimPageWorker *AValue) { FPageWorker = AValue; }
    // The dimmed shape as last painted (empty when nothing is drawn).
    const QPainterPath &MaskPath() const { return FPath; }
    bool IsHollowEmpty() const { return FHollowRect == QRectF(0, 0, 0, 0) || FHollowRect.isNull(); }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QRectF FHollowRect;
    QPainterPath FPath;
    TAlphaColor FMaskColor = 0xff000000;
    float FMaskAlpha = 0.08f;
    TBrimPageWorker *FPageWorker = nullptr;
    QRectF FMaskRect;
};
