#pragma once
// A plain child control that paints in two steps: prepare, then draw.
#include "platform/PlatformControl.h"

class TAbstractBasicControl : public TControl
{
    Q_OBJECT
public:
    using TControl::TControl;

protected:
    void Paint(TCanvas &Canvas) override;
    virtual void PrepareContent() {}
    virtual void DrawContent(TCanvas &Canvas) {}
};
