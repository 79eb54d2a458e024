#pragma once
// How the page editor's transform gives a new repeater its first cell. Kept
// apart from the repeater's other interfaces: only the transform needs it.
#include <QString>

class IRepeaterSeed
{
public:
    virtual ~IRepeaterSeed() = default;
    // Builds the first cell from the seed's copy sheet (a top-level plain
    // group becomes the cell); any failure raises.
    virtual void CreateSeed(const QString &ASeedXMLStr, float ASeedHeight, float ASeedWidth) = 0;
};
