#pragma once
// The scroll layer: a transparent control laid over a container in preview
// that moves another control (the viewport) by the negated scroll offsets.
// It scrolls on drag and wheel, which it receives through the window-wide
// input hooks, and shows desktop scroll bars or thin mobile indicators that
// fade out.
#include "platform/PlatformControl.h"
#include "resources/UBrimTypes.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class TScrollLay;
class TScrollLayBar;

enum class TMobileScrollTrackMode { StLine, StGroove, StNone };

// A container that may offer its scroll layer to the wheel and drag.
class IScrollLayerOwner
{
public:
    virtual ~IScrollLayerOwner() = default;
    virtual TScrollLay *OfferedScrollLayer() = 0;
};

using TScrollLayNotify = std::function<void(QObject *Sender)>;

class TScrollLay : public TControl
{
    Q_OBJECT

public:
    explicit TScrollLay(TControl *AOwner);
    ~TScrollLay() override;

    float TrackAlpha() const { return FTrackAlpha; }
    void SetTrackAlpha(float AValue);
    float IndicatorAlpha() const { return FIndicatorAlpha; }
    void SetIndicatorAlpha(float AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    bool IsMobilePlatform() const { return FIsMobilePlatform; }
    void SetIsMobilePlatform(bool AValue);
    float VPosition() const;
    void SetVPosition(float AValue);
    float HPosition() const;
    void SetHPosition(float AValue);
    QSizeF MaxValue() const { return FMaxValue; }
    void SetMaxValue(const QSizeF &AValue);
    QSizeF ViewportSize() const { return FViewportSize; }
    void SetViewportSize(const QSizeF &AValue);
    TMobileScrollTrackMode TrackMode() const { return FTrackMode; }
    void SetTrackMode(TMobileScrollTrackMode AValue);
    TShellOS MobileOS() const { return FMobileOS; }
    void SetMobileOS(TShellOS AValue);
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool AValue) { FAutoHide = AValue; }
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    TControl *ViewPort() const { return FViewport; }
    void SetViewPort(TControl *AValue) { FViewport = AValue; }
    const TScrollLayNotify &OnVerScroll() const { return FOnVerScroll; }
    void SetOnVerScroll(TScrollLayNotify AValue) { FOnVerScroll = std::move(AValue); }
    const TScrollLayNotify &OnHorScroll() const { return FOnHorScroll; }
    void SetOnHorScroll(TScrollLayNotify AValue) { FOnHorScroll = std::move(AValue); }
    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool IsAppScroll() const { return FIsAppScroll; }
    void SetIsAppScroll(bool AValue);
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue) { FIsLocked = AValue; }
    bool IsFocused() const { return FIsFocused; }
    void SetIsFocused(bool AValue) { FIsFocused = AValue; }
    QObject *PageWorker() const { return FPageWorker; }
    void SetPageWorker(QObject *AValue) { FPageWorker = AValue; }
    TScrollLay *FocusScrollLayer() const { return FFocusScrollLayer; }
    bool VertValueIsChange() const { return FVertValueIsChange; }
    bool HoriValueIsChange() const { return FHoriValueIsChange; }
    TScrollLayBar *VScrollBar() const { return FVScrollBar; }
    TScrollLayBar *HScrollBar() const { return FHScrollBar; }
    // The scene scale the wheel step is multiplied by (1 when unset).
    void SetSceneScale(float AValue) { FSceneScale = AValue; }

    void ScrollBy(float OffsetX, float OffsetY);
    void ScrollTo(float X, float Y);

    // The window-wide hooks (main-window client coordinates).
    void HookMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void HookMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, float X, float Y);
    void HookMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, float X, float Y);
    void HookMouseWheel(QObject *Sender, Qt::KeyboardModifiers Shift, int WheelDelta, bool &Handled);

    // Whether the layer would take the wheel: content larger than the view
    // and a direction it may scroll.
    bool CanTakeScroll() const;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    void Invalidate();
    void UpdateDesktopBars();
    void ShowIndicators();
    void FadeTick();
    void VerticalChange(float AValue);
    void HorizontalChange(float AValue);
    // The scene point of main-window client coordinates; false when no view
    // of the layer's scene lies there.
    bool MainPointToScene(QObject *Sender, float X, float Y, QPointF &AScenePoint) const;
    TScrollLay *FindLayerAt(const QPointF &AScenePoint) const;
    void PaintMobile(TCanvas &Canvas, const QRectF &R);

    TScrollLayBar *FVScrollBar = nullptr;
    TScrollLayBar *FHScrollBar = nullptr;
    QSizeF FViewportSize;
    bool FIsMobilePlatform = false;
    TAlphaColor FTrackColor = 0xFFF0F0F0;
    TAlphaColor FIndicatorColor = 0xFF000000;
    float FTrackAlpha = 0;
    float FIndicatorAlpha = 0;
    float FVerMax = 0;
    float FHorMax = 0;
    TScrollLayNotify FOnHorScroll;
    TScrollLayNotify FOnVerScroll;
    float FVPosition = 0;
    float FHPosition = 0;
    TMobileScrollTrackMode FTrackMode = TMobileScrollTrackMode::StNone;
    TShellOS FMobileOS = SoIOS;
    std::unique_ptr<QTimer> FFadeTimer;
    bool FAutoHide = true;
    bool FShowScrollBars = true;
    QSizeF FMaxValue;
    QPointer<TControl> FViewport;
    float FAniDuration = 1000;
    float FStartAlpha = 0.3f;
    bool FPress = false;
    QPointF FDownPos;
    bool FIsAppScroll = false;
    bool FIsFocused = false;
    bool FIsLocked = true;
    bool FCanVertScroll = false;
    bool FCanHoriScroll = false;
    bool FVertValueIsChange = false;
    bool FHoriValueIsChange = false;
    QPointer<TScrollLay> FFocusScrollLayer;
    QPointer<QObject> FPageWorker;
    float FSceneScale = 1;
    bool FHooked = false;
    bool FWheelHooked = false;
    // Where the last mouse move was, in scene coordinates.
    QPointF FLastScenePos;
    bool FHasLastScenePos = false;
};

// A desktop scroll bar of the layer: a track with a thumb that can be dragged.
class TScrollLayBar : public TControl
{
    Q_OBJECT

public:
    TScrollLayBar(TControl *AOwner, Qt::Orientation AOrientation);
    float Value() const { return FValue; }
    void SetValue(float AValue);
    float Max() const { return FMax; }
    void SetMax(float AValue);
    float ViewportSize() const { return FViewportSize; }
    void SetViewportSize(float AValue);
    Qt::Orientation Orientation() const { return FOrientation; }
    std::function<void(float)> OnChange;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    QRectF ThumbRect() const;
    float Length() const;

    Qt::Orientation FOrientation;
    float FValue = 0;
    float FMax = 0;
    float FViewportSize = 0;
    bool FDragging = false;
    float FDragOffset = 0;
};
