/*
 * Refills a component's command list from scratch and bounds numbers read from a file, testing for
 * non-finite values first because std::clamp would let a NaN through.
 */
#include "components/basic/UBrimComExtsCommon.h"

#include <algorithm>
#include <cmath>

void DeclareInteractiveCmds(TBrimComponent *ACom, const QStringList &ACmdNames, TAlphaColor AColor)
{
    TInteractiveCommandList &cmds = ACom->InteractiveCmdsSupported();
    cmds.Clear();
    for (const QString &name : ACmdNames)
        cmds.InitCmdByName(name, static_cast<quint32>(AColor));
}

float ClampReadValue(float AValue, float AMin, float AMax, float AFallback)
{
    if (!std::isfinite(AValue))
        return AFallback;
    return std::clamp(AValue, AMin, AMax);
}
