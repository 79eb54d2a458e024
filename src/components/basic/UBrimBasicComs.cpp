#include "components/basic/UBrimBasicComs.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimComExtsPageControl.h"
#include "components/basic/UBrimComExtsShapes.h"
#include "components/basic/UBrimComExtsSlider.h"
#include "components/basic/UBrimComRapid.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"

namespace {

template <class T>
TBrimComponent *CreateBasicCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

void RegisterBasicComponents()
{
    // The wireframe pictures of this library's components.
    Q_INIT_RESOURCE(BasicComResources);
    BrimFactory->RegisterCreator(QStringLiteral("Image"), CreateBasicCom<TBrimImage>);
    BrimFactory->RegisterCreator(QStringLiteral("CoverFlow"), CreateBasicCom<TBrimCoverFlow>);
    BrimFactory->RegisterCreator(QStringLiteral("Gif"), CreateBasicCom<TBrimGif>);
    BrimFactory->RegisterCreator(QStringLiteral("Panel"), CreateBasicCom<TBrimPanel>);
    BrimFactory->RegisterCreator(QStringLiteral("ScrollArea"), CreateBasicCom<TBrimScrollArea>);
    BrimFactory->RegisterCreator(QStringLiteral("ScrollViewPort"), CreateBasicCom<TBrimScrollViewPort>);
    BrimFactory->RegisterCreator(QStringLiteral("ScrollView"), CreateBasicCom<TBrimScrollView>);
    BrimFactory->RegisterCreator(QStringLiteral("ScrollViewContentPanel"), CreateBasicCom<TBrimScrollViewPanelContent>);
    BrimFactory->RegisterCreator(QStringLiteral("IconBar"), CreateBasicCom<TBrimIconbar>);
    BrimFactory->RegisterCreator(QStringLiteral("HSlider"), CreateBasicCom<TBrimHSliderEx>);
    BrimFactory->RegisterCreator(QStringLiteral("VSlider"), CreateBasicCom<TBrimVSliderEx>);
    BrimFactory->RegisterCreator(QStringLiteral("PageControlEx"), CreateBasicCom<TBrimPageControl2>);
    BrimFactory->RegisterCreator(QStringLiteral("PageControl"), CreateBasicCom<TBrimPageControl>);
    BrimFactory->RegisterCreator(QStringLiteral("Shape"), CreateBasicCom<TBrimShape>);
    BrimFactory->RegisterCreator(QStringLiteral("Circle"), CreateBasicCom<TBrimCircle>);
    BrimFactory->RegisterCreator(QStringLiteral("Triangle"), CreateBasicCom<TBrimTriangle>);
}
