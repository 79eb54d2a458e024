#pragma once
// Shared types of the control kit.
#include "platform/PlatformAlign.h"

// A child control of a panel that the panel can check or uncheck.
class IPanelChild
{
public:
    virtual ~IPanelChild() = default;
    virtual bool IsCheckable() = 0;
    virtual bool GetIsChecked() = 0;
    virtual void SetIsChecked(bool Value) = 0;
};

