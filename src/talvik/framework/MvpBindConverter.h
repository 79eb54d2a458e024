#pragma once
// Transforms a bound value on its way between presenter and control.
#include <QVariant>

class TConverterValue
{
public:
    virtual ~TConverterValue() = default;
    // Presenter to control.
    virtual QVariant Convert(const QVariant &value) = 0;
    // Control to presenter; one-way bindings never call it.
    virtual QVariant ConvertBack(const QVariant &value) { return value; }
};
