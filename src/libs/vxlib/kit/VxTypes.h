#pragma once
// Shared types of the control kit.

// A child control of a panel that the panel can check or uncheck.
class IPanelChild
{
public:
    virtual ~IPanelChild() = default;
    virtual bool IsCheckable() = 0;
    virtual bool GetIsChecked() = 0;
    virtual void SetIsChecked(bool Value) = 0;
};

// Where a control sits in its parent. Qt layouts place widgets themselves;
// the kit reads this only where a control's behaviour depends on its edge
// (splitters, auto-sizing).
enum class TAlignLayout {
    None, Top, Left, Right, Bottom, MostTop, MostBottom, MostLeft, MostRight, Client, Contents,
    Center, VertCenter, HorzCenter, Horizontal, Vertical, Scale, Fit, FitLeft, FitRight
};
