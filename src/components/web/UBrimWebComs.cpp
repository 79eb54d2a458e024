#include "components/web/UBrimWebComs.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimComExtsPhoneShell.h"

namespace {

template <class T>
TBrimComponent *CreateWebCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

void RegisterWebComponents()
{
    // Device pictures, picker icons and drawer thumbnails of this library.
    Q_INIT_RESOURCE(WebComResources);
    BrimFactory->RegisterCreator(QStringLiteral("IPhone"), CreateWebCom<TBrimIPhone>);
    BrimFactory->RegisterCreator(QStringLiteral("Phone"), CreateWebCom<TBrimAndroidPhone>);
    BrimFactory->RegisterCreator(QStringLiteral("IPad"), CreateWebCom<TBrimIPad>);
    BrimFactory->RegisterCreator(QStringLiteral("TabletPC"), CreateWebCom<TBrimAndroidPad>);
    BrimFactory->RegisterCreator(QStringLiteral("IPhone2"), CreateWebCom<TBrimVectorIPhone>);
    BrimFactory->RegisterCreator(QStringLiteral("Android"), CreateWebCom<TBrimVectorAndroid>);
    BrimFactory->RegisterCreator(QStringLiteral("IPad2"), CreateWebCom<TBrimVectorIPad>);
    BrimFactory->RegisterCreator(QStringLiteral("TabletPC2"), CreateWebCom<TBrimVectorTablet>);
    BrimFactory->RegisterCreator(QStringLiteral("List"), CreateWebCom<TBrimList>);
    BrimFactory->RegisterCreator(QStringLiteral("Menu"), CreateWebCom<TBrimMenu>);
    BrimFactory->RegisterCreator(QStringLiteral("MenuBar"), CreateWebCom<TBrimMenuBar>);
    BrimFactory->RegisterCreator(QStringLiteral("LinkBar"), CreateWebCom<TBrimLinkBar>);
    BrimFactory->RegisterCreator(QStringLiteral("ButtonBar"), CreateWebCom<TBrimButtonBar>);
    BrimFactory->RegisterCreator(QStringLiteral("BreadCrumbs"), CreateWebCom<TBrimBreadCrumbs>);
    BrimFactory->RegisterCreator(QStringLiteral("SiteMap"), CreateWebCom<TBrimSiteMap>);
}
