#pragma once
// Guide lines: a handle on a ruler and a line across the page, dragged out of
// the rulers; the page keeps their values.
#include "pcommon/pages/UBrimPageDocument.h"
#include "platform/PlatformControl.h"
#include "talvik/TalvikTypes.h"

#include <QPainterPath>
#include <functional>

class TBrimPageWorkContainer;
class TGuideLine;

// Common base of the handles on the rulers.
class TGuideLineBaseButton : public TControl, public IObserver
{
    Q_OBJECT

public:
    // AIsHori: the handle sits on the horizontal ruler (its line is vertical).
    TGuideLineBaseButton(TControl *AOwner, bool AIsHori, TAlphaColor AFillColor, TAlphaColor AStrokeColor);
    ~TGuideLineBaseButton() override;

    QPainterPath HoriPath;
    QPainterPath VertPath;

    bool IsHori() const { return FIsHori; }
    TBrimPageWorkContainer *Container() const { return FContainer; }
    void SetContainer(TBrimPageWorkContainer *AValue) { FContainer = AValue; }
    TAlphaColor ButtonColor() const { return FButtonColor; }
    void SetButtonColor(TAlphaColor AValue);
    TAlphaColor ButtonBorderColor() const { return FButtonBorderColor; }
    void SetButtonBorderColor(TAlphaColor AValue);
    TAlphaColor LockedStrokeColor() const { return FLockedStrokeColor; }
    void SetLockedStrokeColor(TAlphaColor AValue);
    bool IsShow() const { return FIsShow; }
    void SetIsShow(bool AValue);
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue);
    bool IsDrag() const { return FIsDrag; }
    // Locked by the page (a team page the user may not edit).
    bool IsPageLocked() const { return FIsPageLocked; }
    void SetIsPageLocked(bool AValue) { FIsPageLocked = AValue; Repaint(); }
    // The handle cannot be dragged: its own lock or the page's.
    bool IsDragLocked() const { return FIsLocked || FIsPageLocked; }
    // The fill and outline the next paint uses.
    TAlphaColor CurrentFillColor() const;
    TAlphaColor CurrentStrokeColor() const;

    bool PointInObjectLocal(float X, float Y) const override;
    void DoObserverNotify(TMessageBase *message) override;

protected:
    void Paint(TCanvas &Canvas) override;
    // The pointer coordinate along the handle's ruler.
    float Along(const QPointF &p) const { return float(FIsHori ? p.x() : p.y()); }

    QPainterPath FPath;
    bool FIsHori;
    TAlphaColor FButtonColor;
    TAlphaColor FButtonBorderColor;
    TBrimPageWorkContainer *FContainer = nullptr;
    bool FHovered = false;
    TAlphaColor FFillColor;
    TAlphaColor FStrokeColor;
    TAlphaColor FLockedFillColor = 0x80FE4066;
    TAlphaColor FLockedStrokeColor = 0xFFFE4066;
    bool FIsShow = true;
    bool FIsLocked = false;
    bool FIsPageLocked = false;
    bool FIsDrag = false;
    QPointF FMouseDownPos;
};

// The handle of one guide line; owns the line.
class TGuideLineButton : public TGuideLineBaseButton
{
    Q_OBJECT

public:
    TGuideLineButton(TControl *AOwner, bool AIsHori);
    ~TGuideLineButton() override;

    TGuideLine *Line() const { return FLine; }
    TAlphaColor LineColor() const { return FLineColor; }
    void SetLineColor(TAlphaColor AValue);
    // The page value of the line, kept when it is created and when a drag ends.
    float AbsoluteOffsetValue() const { return FAbsolueOffsetValue; }
    void UpdateAbsoluteOffsetValue();
    // The handle's centre along its ruler content.
    float CenterValue() const;
    void SetCenterValue(float AValue);

    std::function<void(TGuideLineButton *)> OnRemove;

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

private:
    friend class TGuideLine;
    float HalfLength() const { return (FIsHori ? Width() : Height()) / 2; }
    // The line's value for the handle's current centre (carrier coordinates).
    float CenterInCarrier() const;

    TGuideLine *FLine = nullptr;
    TAlphaColor FLineColor = 0xFF41C7D6;
    float FAbsolueOffsetValue = 0;
};

// The fixed handle at the start of a ruler: dragging it out makes a new line.
class TGuideLineDefaultButton : public TGuideLineBaseButton
{
    Q_OBJECT

public:
    TGuideLineDefaultButton(TControl *AOwner, bool AIsHori);

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    bool Hovered() const { return FHovered; }
};

// The line across the content area; its input goes to its handle.
class TGuideLine : public TControl
{
    Q_OBJECT

public:
    TGuideLine(TGuideLineButton *AButton, bool AIsHori);

    static constexpr float Thickness = 5;

    bool IsHori() const { return FIsHori; }
    TGuideLineButton *Button() const { return FButton; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    // The line's centre along its axis in the carrier: position + 2.5, rounded.
    float Value() const;
    void SetValue(float AValue);
    // Start of the line along its axis (its position).
    float AxisPos() const { return FIsHori ? X() : Y(); }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    bool FIsHori;
    TAlphaColor FColor = 0xFF41C7D6;
    TGuideLineButton *FButton;
};

// The small label that shows the position of the line being dragged.
class TGuideLineValueShower : public TControl
{
    Q_OBJECT

public:
    TGuideLineValueShower(TBrimPageWorkContainer *AContainer);

    QString Text() const { return FText; }
    const TGuideLineValue &Value() const { return FValue; }
    // Only in pixel ruler mode: update, bring to front, show.
    void Pop(const TGuideLineValue &AValue);
    void Update(const TGuideLineValue &AValue);
    void Close();

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TBrimPageWorkContainer *FContainer;
    TGuideLineValue FValue;
    QString FText;
};
