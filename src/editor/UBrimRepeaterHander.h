#pragma once
// The buttons the selection frame shows on a selected repeater: a tab below
// it that appends a row, a tab to its right that appends a column, and on the
// cell last pressed a toggle that detaches it from the seed or attaches it
// again. One control carries the three; it takes no hits itself.
#include "components/core/UBrimComIntf.h"
#include "libs/vxlib/USysUtils.h"
#include "platform/PlatformControl.h"

#include <QPointer>

#include <functional>

class TBrimComponent;

class TAppendBtn : public TControl
{
    Q_OBJECT

public:
    explicit TAppendBtn(TControl *AOwner = nullptr);
    TDirection Mode() const { return FMode; }
    void SetMode(TDirection AValue);
    std::function<void(TAppendBtn *Sender)> OnClick;
    bool IsPressed() const { return FIsPressed; }

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void Click() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    TDirection FMode = SmVert;
    bool FIsPressed = false;
};

class TDetachedBtn : public TControl
{
    Q_OBJECT

public:
    explicit TDetachedBtn(TControl *AOwner = nullptr);
    bool IsDetached() const { return FIsDetached; }
    void SetIsDetached(bool AValue);
    TBrimComponent *Com() const;
    void SetCom(TBrimComponent *AValue);
    // The hover hint.
    const QString &Hint() const { return FHint; }
    // Asked while painting: whether the frame is pressed.
    std::function<bool()> IsFramePressed;

    void Click() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

protected:
    void Paint(TCanvas &Canvas) override;

private:
    bool FIsDetached = false;
    QPointer<TBrimComponent> FCom;
    QString FHint;
};

class THander : public TControl
{
    Q_OBJECT

public:
    explicit THander(TControl *AOwner = nullptr);

    TBrimComponent *Com() const;
    void SetCom(TBrimComponent *AValue);
    TAppendBtn *VertBtn() const { return FVertBtn; }
    TAppendBtn *HorBtn() const { return FHorBtn; }
    TDetachedBtn *DetachedButton() const { return FDetachedButton; }
    bool IsMouseDown() const { return FIsMouseDown; }
    std::function<void(TDirection AMode)> OnDispatchHanderMode;

    // Hides and forgets the component.
    void HideHander();
    void HandleMouseDown();
    void HandleMouseUp();
    void UpdateButtons();
    void PlaceDetachedButton();
    void Resize() override;

private:
    IRepeater *Repeater() const;

    QPointer<TBrimComponent> FCom;
    TAppendBtn *FVertBtn;
    TAppendBtn *FHorBtn;
    TDetachedBtn *FDetachedButton;
    bool FIsMouseDown = false;
};
