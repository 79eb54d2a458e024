#include "components/web/UBrimWebComs.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimComExtsLayouts.h"
#include "components/web/UBrimComExtsPhoneShell.h"
#include "components/web/UBrimComExtsStatics.h"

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
    BrimFactory->RegisterCreator(QStringLiteral("HotSpot"), CreateWebCom<TBrimHotSpot>);
    BrimFactory->RegisterCreator(QStringLiteral("ModalScreen"), CreateWebCom<TBrimModalScreen>);
    BrimFactory->RegisterCreator(QStringLiteral("ColorPicker"), CreateWebCom<TBrimColorPicker>);
    BrimFactory->RegisterCreator(QStringLiteral("Link"), CreateWebCom<TBrimALink>);
    BrimFactory->RegisterCreator(QStringLiteral("ToolTip"), CreateWebCom<TBrimTooltip>);
    BrimFactory->RegisterCreator(QStringLiteral("NumericStepper"), CreateWebCom<TBrimNumericStepper>);
    BrimFactory->RegisterCreator(QStringLiteral("DateTimePicker"), CreateWebCom<TBrimDateTimePicker>);
    BrimFactory->RegisterCreator(QStringLiteral("Search"), CreateWebCom<TBrimSearchBox>);
    BrimFactory->RegisterCreator(QStringLiteral("CircleProgressBar"), CreateWebCom<TBrimCircleProgresser>);
    BrimFactory->RegisterCreator(QStringLiteral("ProgressBar"), CreateWebCom<TBrimProgressBar>);
    BrimFactory->RegisterCreator(QStringLiteral("Alert"), CreateWebCom<TBrimAlert>);
    BrimFactory->RegisterCreator(QStringLiteral("TitleWindow"), CreateWebCom<TBrimTitleWindow>);
    BrimFactory->RegisterCreator(QStringLiteral("BrowserWindow"), CreateWebCom<TBrimBrowserWindow>);
    BrimFactory->RegisterCreator(QStringLiteral("GroupBox"), CreateWebCom<TBrimGroupBox>);
    BrimFactory->RegisterCreator(QStringLiteral("HSplitter"), CreateWebCom<TBrimHSplitter>);
    BrimFactory->RegisterCreator(QStringLiteral("VSplitter"), CreateWebCom<TBrimVSplitter>);
    BrimFactory->RegisterCreator(QStringLiteral("HorizontalScrollBar"), CreateWebCom<TBrimHorizontalScrollBar>);
    BrimFactory->RegisterCreator(QStringLiteral("VerticalScrollbar"), CreateWebCom<TBrimVerticalScrollbar>);
    BrimFactory->RegisterCreator(QStringLiteral("HRule"), CreateWebCom<TBrimHRule>);
    BrimFactory->RegisterCreator(QStringLiteral("VRule"), CreateWebCom<TBrimVRule>);
    BrimFactory->RegisterCreator(QStringLiteral("QRCode"), CreateWebCom<TBrimQRCode>);
    BrimFactory->RegisterCreator(QStringLiteral("Calendar"), CreateWebCom<TBrimCalendar>);
    BrimFactory->RegisterCreator(QStringLiteral("VolumeSlider"), CreateWebCom<TBrimVolumeSlider>);
    BrimFactory->RegisterCreator(QStringLiteral("VideoPlayer"), CreateWebCom<TBrimVideoPlayer>);
    BrimFactory->RegisterCreator(QStringLiteral("Media_Control"), CreateWebCom<TBrimMediaControl>);
    BrimFactory->RegisterCreator(QStringLiteral("Map"), CreateWebCom<TBrimMap>);
    BrimFactory->RegisterCreator(QStringLiteral("EditToolbar"), CreateWebCom<TBrimEditToolbar>);
    BrimFactory->RegisterCreator(QStringLiteral("FormattingToolbar"), CreateWebCom<TBrimFormatToolbar>);
}
