#pragma once
// Transitional: shared value types that the foundation is about to provide.
// Removed as soon as they are in the tree.
#include <QObject>
#include <QString>
#include <QVariant>

#if __has_include("resources/UGlobalTypes.h")
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"
#else
namespace UGlobalTypes {
Q_NAMESPACE
enum TBrimLinkAnimateType : int { AmNone, AmPushLeft, AmPushRight, AmPushUp, AmPushDown, AmSlideLeft, AmSlideRight, AmSlideUp, AmSlideDown, AmFade, AmIris };
Q_ENUM_NS(TBrimLinkAnimateType)
} // namespace UGlobalTypes
using namespace UGlobalTypes;
struct TKeyValue
{
    QString Key;
    QVariant Value;
};
#endif
