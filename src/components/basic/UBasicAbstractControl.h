#pragma once
// Light controls that components place inside themselves (not page
// components: no type ID, no XML, no place in the component tree). They paint
// in two steps: prepare what to draw, then draw it.
#include "platform/PlatformControl.h"

class TAbstractBasicControl : public TControl
{
    Q_OBJECT

public:
    using TControl::TControl;

protected:
    void Paint(TCanvas &Canvas) override
    {
        TControl::Paint(Canvas);
        PrepareContent(Canvas);
        DrawContent(Canvas);
    }
    virtual void PrepareContent(TCanvas &Canvas) {}
    virtual void DrawContent(TCanvas &Canvas) {}
};
