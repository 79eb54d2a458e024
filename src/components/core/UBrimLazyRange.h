#pragma once
#include "resources/UBrimTypes.h"

#include <memory>

// A value range made on first use. A TRange is a QObject (some 150 bytes on
// the heap with its private data); most components never hand theirs out,
// so until someone asks for the object only its four numbers are kept.
class TBrimLazyRange
{
public:
    TBrimLazyRange(float AFrequency, float AMin, float AMax, float AValue)
        : FFrequency(AFrequency), FMin(AMin), FMax(AMax), FValue(AValue)
    {
    }
    TBrimLazyRange(const TBrimLazyRange &) = delete;
    TBrimLazyRange &operator=(const TBrimLazyRange &) = delete;

    // The object, made now if it was not yet; it keeps the numbers from then on.
    TRange *Get() const
    {
        if (!FRange)
            FRange = std::make_unique<TRange>(FValue, FMin, FMax, FFrequency);
        return FRange.get();
    }
    // Whether the object has been asked for (diagnostics and tests).
    bool IsMade() const { return FRange != nullptr; }
    float Value() const { return FRange ? FRange->Value() : FValue; }
    float Min() const { return FRange ? FRange->Min() : FMin; }
    float Max() const { return FRange ? FRange->Max() : FMax; }
    float Frequency() const { return FRange ? FRange->Frequency() : FFrequency; }
    void SetValue(float AValue)
    {
        if (FRange)
            FRange->SetValue(AValue);
        else
            FValue = AValue;
    }
    void SetMax(float AMax)
    {
        if (FRange)
            FRange->SetMax(AMax);
        else
            FMax = AMax;
    }
    void SetBounds(float AFrequency, float AMin, float AMax)
    {
        if (FRange) {
            FRange->SetFrequency(AFrequency);
            FRange->SetMax(AMax);
            FRange->SetMin(AMin);
        } else {
            FFrequency = AFrequency;
            FMin = AMin;
            FMax = AMax;
        }
    }
    // All four numbers of another range (nothing for none or itself).
    void CopyFrom(const TRange *ASource)
    {
        if (!ASource || ASource == FRange.get())
            return;
        if (FRange) {
            FRange->CopyFrom(ASource);
            return;
        }
        FFrequency = ASource->Frequency();
        FMin = ASource->Min();
        FMax = ASource->Max();
        FValue = ASource->Value();
    }

private:
    mutable std::unique_ptr<TRange> FRange;
    float FFrequency;
    float FMin;
    float FMax;
    float FValue;
};
