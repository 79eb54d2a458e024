#pragma once
// The repeater's gap handle: a small sizing control the selection frame keeps
// as a hidden child. The repeater places it over the gap under the pointer;
// dragging it changes the gap (right or bottom side) or the cell size (left
// or top side), applied when the drag ends. The same unit holds the sync
// button that shows a team project's synchronisation state.
#include "components/core/UBrimComIntf.h"
#include "editor/USizeMoveControl.h"

#include <QImage>
#include <QPointer>

#include <functional>

class TGaper : public TSizeMoveControl, public IGaper
{
    Q_OBJECT

public:
    explicit TGaper(TControl *AOwner = nullptr);

    TGaperMode Mode() const { return FMode; }
    TGaperDownMode DownPos() const { return FDownPos; }
    float MinPos() const { return FMinPos; }
    float HoriGap() const { return FHoriGap; }
    float VertGap() const { return FVertGap; }
    void SetRepeaterObj(IRepeater *AValue);
    IRepeater *RepeaterObj() const;
    std::function<void(QObject *Sender)> OnChanged;

    // IGaper
    void Init(float AHoriGap, float AVertGap) override;
    void UpdateBounds(TGaperMode AMode, const QRectF &ABounds, TGaperDownMode APosMode, float AMinPos) override;
    void SetReferencePoint(float AValue) override { FReferencePoint = AValue; }
    float GetHitTolerance() override { return FGripSize; }

    void ShowSelf() { SetVisible(true); }
    void HideSelf() { SetVisible(false); }
    void DispatchMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) { MouseDown(Button, Shift, X, Y); }

    // --- TSizeMoveControl
    float GetGripSize2() const override { return FGripSize; }
    bool HitSizeGrip() override;
    void UpdateHotGrips(const QPointF &APoint) override;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    QRectF boundingRect() const override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QRectF LeftStrip() const;
    QRectF RightStrip() const;
    QRectF TopStrip() const;
    QRectF BottomStrip() const;
    float ParentWidth() const;
    float ParentHeight() const;

    TBrush FFill;
    TStrokeBrush FStroke;
    TGaperMode FMode = gmNone;
    float FVertGap = 0;
    float FHoriGap = 0;
    float FMinPos = 0;
    TGaperDownMode FDownPos = dpTop;
    QPointF FOldPos;
    // The repeater is a component: the pointer clears itself when it goes.
    QPointer<QObject> FRepeaterObject;
    IRepeater *FRepeaterObj = nullptr;
    float FReferencePoint = 0;
};

class TSyncButton : public TControl
{
    Q_OBJECT

public:
    explicit TSyncButton(TControl *AOwner = nullptr);
    TSyncState SyncState() const { return FSyncState; }
    void SetSyncState(TSyncState AValue);
    const QImage &Bitmap() const { return FBitmap; }

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TSyncState FSyncState = SyNone;
    QImage FBitmap;
};
