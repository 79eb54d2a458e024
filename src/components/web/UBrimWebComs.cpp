#include "components/web/UBrimWebComs.h"

#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/web/UBrimComExtsExtend.h"
#include "components/web/UBrimComExtsLayouts.h"
#include "components/web/UBrimComExtsMobile.h"
#include "components/web/UBrimComExtsPhoneShell.h"
#include "components/web/UBrimComExtsStatics.h"
#include "components/web/UBrimComExtsComment.h"
#include "components/web/UBrimComExtsTabs.h"
#include "components/web/UBrimComExtsAbandon.h"
#include "libs/vxlib/USysUtils.h"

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
    BRIM_INIT_RESOURCE(WebComResources);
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

    // Tab bars, accordion, annotations and the retired components.
    BrimFactory->RegisterCreator(QStringLiteral("Tab"), CreateWebCom<TBrimTabBar>);
    BrimFactory->RegisterCreator(QStringLiteral("VerticalTabBar"), CreateWebCom<TBrimVerticalTabBar>);
    BrimFactory->RegisterCreator(QStringLiteral("Accordion"), CreateWebCom<TBrimAccordion>);
    BrimFactory->RegisterCreator(QStringLiteral("StickyNote"), CreateWebCom<TBrimStickyNote>);
    BrimFactory->RegisterCreator(QStringLiteral("CallOut"), CreateWebCom<TBrimCallOut>);
    BrimFactory->RegisterCreator(QStringLiteral("HCurly"), CreateWebCom<TBrimHCurly>);
    BrimFactory->RegisterCreator(QStringLiteral("VCurly"), CreateWebCom<TBrimVCurly>);
    BrimFactory->RegisterCreator(QStringLiteral("RedX"), CreateWebCom<TBrimRedX>);
    BrimFactory->RegisterCreator(QStringLiteral("ScratchOut"), CreateWebCom<TBrimScratchOut>);
    RegisterRetiredComponents();

    // Mobile widgets.
    BrimFactory->RegisterCreator(QStringLiteral("Switch"), CreateWebCom<TBrimAndroidSwitch>);
    BrimFactory->RegisterCreator(QStringLiteral("SwitchIOS"), CreateWebCom<TBrimIosSwitch>);
    BrimFactory->RegisterCreator(QStringLiteral("StatusBar(IOS)"), CreateWebCom<TBrimIosStatusBar>);
    BrimFactory->RegisterCreator(QStringLiteral("StatusBar(Android)"), CreateWebCom<TBrimAndroidStatusBar>);
    BrimFactory->RegisterCreator(QStringLiteral("NavigationBar"), CreateWebCom<TBrimNavigationBar>);
    BrimFactory->RegisterCreator(QStringLiteral("Slider"), CreateWebCom<TBrimSlider>);
    BrimFactory->RegisterCreator(QStringLiteral("TextField"), CreateWebCom<TBrimTextField>);
    BrimFactory->RegisterCreator(QStringLiteral("Spinner"), CreateWebCom<TBrimSpinner>);
    BrimFactory->RegisterCreator(QStringLiteral("LetterNavigation"), CreateWebCom<TBrimLetterNavigation>);
    BrimFactory->RegisterCreator(QStringLiteral("Keyboard"), CreateWebCom<TBrimKeyboard>);
    BrimFactory->RegisterCreator(QStringLiteral("TableView"), CreateWebCom<TBrimTableView>);
    BrimFactory->RegisterCreator(QStringLiteral("ScopeBar"), CreateWebCom<TBrimScopeBar>);
    BrimFactory->RegisterCreator(QStringLiteral("Tabs"), CreateWebCom<TBrimAndroidTabs>);
    BrimFactory->RegisterCreator(QStringLiteral("Top ActionBar"), CreateWebCom<TBrimTopActionBar>);
    BrimFactory->RegisterCreator(QStringLiteral("Contexual ActionBar"), CreateWebCom<TBrimContextBar>);
    BrimFactory->RegisterCreator(QStringLiteral("Control PopOver"), CreateWebCom<TBrimControlPopOver>);
    BrimFactory->RegisterCreator(QStringLiteral("PointyButton"), CreateWebCom<TBrimPointyButton>);
    BrimFactory->RegisterCreator(QStringLiteral("Avatar(Mobile)"), CreateWebCom<TBrimAvatarMobile>);
    BrimFactory->RegisterCreator(QStringLiteral("TimePicker"), CreateWebCom<TBrimTimePicker>);
    BrimFactory->RegisterCreator(QStringLiteral("TimePicker2"), CreateWebCom<TBrimTimePicker2>);
    BrimFactory->RegisterCreator(QStringLiteral("QuickContact"), CreateWebCom<TBrimQuickContact>);
}
