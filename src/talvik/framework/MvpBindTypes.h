#pragma once
// Binding modes and the interface through which an observed control reports
// that the user changed its value.

enum class TBindingMode { bmOneWay, bmTwoWay };

class IBindControlValue
{
public:
    virtual ~IBindControlValue() = default;
    // The user finished changing the bound control's value.
    virtual void ValueChanged() = 0;
};
