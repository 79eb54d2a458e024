#include "components/basic/UBrimBasicComs.h"

#include "components/basic/UBrimComExtsPageControl.h"
#include "components/basic/UBrimComExtsShapes.h"
#include "components/basic/UBrimComExtsSlider.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"

namespace {

template <class T>
TBrimComponent *Create(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

void RegisterBasicComponents()
{
    BrimFactory->RegisterCreator(QStringLiteral("HSlider"), Create<TBrimHSliderEx>);
    BrimFactory->RegisterCreator(QStringLiteral("VSlider"), Create<TBrimVSliderEx>);
    BrimFactory->RegisterCreator(QStringLiteral("PageControlEx"), Create<TBrimPageControl2>);
    BrimFactory->RegisterCreator(QStringLiteral("PageControl"), Create<TBrimPageControl>);
    BrimFactory->RegisterCreator(QStringLiteral("Shape"), Create<TBrimShape>);
    BrimFactory->RegisterCreator(QStringLiteral("Circle"), Create<TBrimCircle>);
    BrimFactory->RegisterCreator(QStringLiteral("Triangle"), Create<TBrimTriangle>);
}
