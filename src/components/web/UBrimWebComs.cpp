/*
 * Fills the component factory with the widgets of this library. RegisterWebComponents first makes
 * the embedded resources available, then gives the factory one entry per type: the type ID, a
 * creator function and the class's Qt meta-object. The creators are instances of one template,
 * which turns the group into its interface and builds the requested class. When a component is
 * wanted later, the factory can thus go from an ID string to an object without knowing the
 * concrete class.
 */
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

// One function is generated per component class, and all of them share this signature, which lets
// the factory hold them as uniform creators. T must be a component that can be constructed from a
// group interface, type ID, page layer and z-order; otherwise the registration line that names it
// fails to compile.
template <class T>
TBrimComponent *CreateWebCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    // The type ID is handed on to the new object, since the class alone does not tell under which
    // ID it was requested. The result is returned as the common base pointer.
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

// BrimFactory is dereferenced without a check, so the factory object has to exist before this is
// called. A new component class needs an entry here, or its ID has no creator.
void RegisterWebComponents()
{
    // Device pictures, picker icons and drawer thumbnails of this library.
    BRIM_INIT_RESOURCE(WebComResources);
    // The pattern for all entries below. The class is named twice, and both names must agree: the
    // compiler accepts a creator for one class beside the meta-object of another, and the factory
    // would then describe different properties from those the object has. The meta-object is a
    // static member, so its address stays valid for the whole run and gives access to the
    // properties without an instance.
    BrimFactory->RegisterCreator(QStringLiteral("IPhone"), CreateWebCom<TBrimIPhone>, &TBrimIPhone::staticMetaObject);
    // IDs do not simply repeat class names: the plain "Phone" is the Android one.
    BrimFactory->RegisterCreator(QStringLiteral("Phone"), CreateWebCom<TBrimAndroidPhone>, &TBrimAndroidPhone::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IPad"), CreateWebCom<TBrimIPad>, &TBrimIPad::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TabletPC"), CreateWebCom<TBrimAndroidPad>, &TBrimAndroidPad::staticMetaObject);
    // Start of a second set of device shells, built from the Vector classes. Their IDs carry a 2
    // where the first set already uses the plain name.
    BrimFactory->RegisterCreator(QStringLiteral("IPhone2"), CreateWebCom<TBrimVectorIPhone>, &TBrimVectorIPhone::staticMetaObject);
    // No 2 is needed here, because the first Android shell is registered as "Phone".
    BrimFactory->RegisterCreator(QStringLiteral("Android"), CreateWebCom<TBrimVectorAndroid>, &TBrimVectorAndroid::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IPad2"), CreateWebCom<TBrimVectorIPad>, &TBrimVectorIPad::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TabletPC2"), CreateWebCom<TBrimVectorTablet>, &TBrimVectorTablet::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("List"), CreateWebCom<TBrimList>, &TBrimList::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Menu"), CreateWebCom<TBrimMenu>, &TBrimMenu::staticMetaObject);
    // A separate class from "Menu", despite the shared prefix of the IDs.
    BrimFactory->RegisterCreator(QStringLiteral("MenuBar"), CreateWebCom<TBrimMenuBar>, &TBrimMenuBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("LinkBar"), CreateWebCom<TBrimLinkBar>, &TBrimLinkBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ButtonBar"), CreateWebCom<TBrimButtonBar>, &TBrimButtonBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("BreadCrumbs"), CreateWebCom<TBrimBreadCrumbs>, &TBrimBreadCrumbs::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("SiteMap"), CreateWebCom<TBrimSiteMap>, &TBrimSiteMap::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("HotSpot"), CreateWebCom<TBrimHotSpot>, &TBrimHotSpot::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ModalScreen"), CreateWebCom<TBrimModalScreen>, &TBrimModalScreen::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ColorPicker"), CreateWebCom<TBrimColorPicker>, &TBrimColorPicker::staticMetaObject);
    // The short ID stands for TBrimALink, so a search for the ID text alone will not find the
    // class.
    BrimFactory->RegisterCreator(QStringLiteral("Link"), CreateWebCom<TBrimALink>, &TBrimALink::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ToolTip"), CreateWebCom<TBrimTooltip>, &TBrimTooltip::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("NumericStepper"), CreateWebCom<TBrimNumericStepper>, &TBrimNumericStepper::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("DateTimePicker"), CreateWebCom<TBrimDateTimePicker>, &TBrimDateTimePicker::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Search"), CreateWebCom<TBrimSearchBox>, &TBrimSearchBox::staticMetaObject);
    // Separate from "ProgressBar" below, with a class of its own.
    BrimFactory->RegisterCreator(QStringLiteral("CircleProgressBar"), CreateWebCom<TBrimCircleProgresser>, &TBrimCircleProgresser::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ProgressBar"), CreateWebCom<TBrimProgressBar>, &TBrimProgressBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Alert"), CreateWebCom<TBrimAlert>, &TBrimAlert::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TitleWindow"), CreateWebCom<TBrimTitleWindow>, &TBrimTitleWindow::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("BrowserWindow"), CreateWebCom<TBrimBrowserWindow>, &TBrimBrowserWindow::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("GroupBox"), CreateWebCom<TBrimGroupBox>, &TBrimGroupBox::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("HSplitter"), CreateWebCom<TBrimHSplitter>, &TBrimHSplitter::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("VSplitter"), CreateWebCom<TBrimVSplitter>, &TBrimVSplitter::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("HorizontalScrollBar"), CreateWebCom<TBrimHorizontalScrollBar>, &TBrimHorizontalScrollBar::staticMetaObject);
    // The ID has a lower-case b, unlike "HorizontalScrollBar" above. QString compares
    // case-sensitively by default, so lookups have to use exactly this spelling.
    BrimFactory->RegisterCreator(QStringLiteral("VerticalScrollbar"), CreateWebCom<TBrimVerticalScrollbar>, &TBrimVerticalScrollbar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("HRule"), CreateWebCom<TBrimHRule>, &TBrimHRule::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("VRule"), CreateWebCom<TBrimVRule>, &TBrimVRule::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("QRCode"), CreateWebCom<TBrimQRCode>, &TBrimQRCode::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Calendar"), CreateWebCom<TBrimCalendar>, &TBrimCalendar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("VolumeSlider"), CreateWebCom<TBrimVolumeSlider>, &TBrimVolumeSlider::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("VideoPlayer"), CreateWebCom<TBrimVideoPlayer>, &TBrimVideoPlayer::staticMetaObject);
    // The underscore belongs to the ID, though the class name has none.
    BrimFactory->RegisterCreator(QStringLiteral("Media_Control"), CreateWebCom<TBrimMediaControl>, &TBrimMediaControl::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Map"), CreateWebCom<TBrimMap>, &TBrimMap::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("EditToolbar"), CreateWebCom<TBrimEditToolbar>, &TBrimEditToolbar::staticMetaObject);
    // ID and class differ in wording here: "FormattingToolbar" is built by TBrimFormatToolbar.
    BrimFactory->RegisterCreator(QStringLiteral("FormattingToolbar"), CreateWebCom<TBrimFormatToolbar>, &TBrimFormatToolbar::staticMetaObject);

    // Tab bars, accordion, annotations and the retired components.
    BrimFactory->RegisterCreator(QStringLiteral("Tab"), CreateWebCom<TBrimTabBar>, &TBrimTabBar::staticMetaObject);
    // Registered apart from "Tab": turning a tab bar on its side means another component class,
    // not a setting of the same one.
    BrimFactory->RegisterCreator(QStringLiteral("VerticalTabBar"), CreateWebCom<TBrimVerticalTabBar>, &TBrimVerticalTabBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Accordion"), CreateWebCom<TBrimAccordion>, &TBrimAccordion::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("StickyNote"), CreateWebCom<TBrimStickyNote>, &TBrimStickyNote::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("CallOut"), CreateWebCom<TBrimCallOut>, &TBrimCallOut::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("HCurly"), CreateWebCom<TBrimHCurly>, &TBrimHCurly::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("VCurly"), CreateWebCom<TBrimVCurly>, &TBrimVCurly::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("RedX"), CreateWebCom<TBrimRedX>, &TBrimRedX::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ScratchOut"), CreateWebCom<TBrimScratchOut>, &TBrimScratchOut::staticMetaObject);
    // Those types are registered by a function of their own, called from here so that a single
    // RegisterWebComponents call covers them as well.
    RegisterRetiredComponents();

    // Mobile widgets.
    BrimFactory->RegisterCreator(QStringLiteral("Switch"), CreateWebCom<TBrimAndroidSwitch>, &TBrimAndroidSwitch::staticMetaObject);
    // The iOS switch carries the suffix, while the plain "Switch" above is the Android one.
    BrimFactory->RegisterCreator(QStringLiteral("SwitchIOS"), CreateWebCom<TBrimIosSwitch>, &TBrimIosSwitch::staticMetaObject);
    // The brackets are ordinary characters of the ID. They separate two status bars that are two
    // independent classes.
    BrimFactory->RegisterCreator(QStringLiteral("StatusBar(IOS)"), CreateWebCom<TBrimIosStatusBar>, &TBrimIosStatusBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("StatusBar(Android)"), CreateWebCom<TBrimAndroidStatusBar>, &TBrimAndroidStatusBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("NavigationBar"), CreateWebCom<TBrimNavigationBar>, &TBrimNavigationBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Slider"), CreateWebCom<TBrimSlider>, &TBrimSlider::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TextField"), CreateWebCom<TBrimTextField>, &TBrimTextField::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Spinner"), CreateWebCom<TBrimSpinner>, &TBrimSpinner::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("LetterNavigation"), CreateWebCom<TBrimLetterNavigation>, &TBrimLetterNavigation::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Keyboard"), CreateWebCom<TBrimKeyboard>, &TBrimKeyboard::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TableView"), CreateWebCom<TBrimTableView>, &TBrimTableView::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ScopeBar"), CreateWebCom<TBrimScopeBar>, &TBrimScopeBar::staticMetaObject);
    // Only one letter away from "Tab", yet a different class: "Tab" builds TBrimTabBar, "Tabs"
    // builds TBrimAndroidTabs.
    BrimFactory->RegisterCreator(QStringLiteral("Tabs"), CreateWebCom<TBrimAndroidTabs>, &TBrimAndroidTabs::staticMetaObject);
    // Spaces are part of the ID here and in two of the entries below, so code that splits or trims
    // type names must leave them alone.
    BrimFactory->RegisterCreator(QStringLiteral("Top ActionBar"), CreateWebCom<TBrimTopActionBar>, &TBrimTopActionBar::staticMetaObject);
    // The ID is a key, not a caption: changing even one letter makes it a different type, and a
    // request under the present spelling would no longer match this entry.
    BrimFactory->RegisterCreator(QStringLiteral("Contexual ActionBar"), CreateWebCom<TBrimContextBar>, &TBrimContextBar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Control PopOver"), CreateWebCom<TBrimControlPopOver>, &TBrimControlPopOver::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("PointyButton"), CreateWebCom<TBrimPointyButton>, &TBrimPointyButton::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Avatar(Mobile)"), CreateWebCom<TBrimAvatarMobile>, &TBrimAvatarMobile::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TimePicker"), CreateWebCom<TBrimTimePicker>, &TBrimTimePicker::staticMetaObject);
    // Both time pickers stay registered side by side, so a request for "TimePicker" still gives
    // the first class and not this one.
    BrimFactory->RegisterCreator(QStringLiteral("TimePicker2"), CreateWebCom<TBrimTimePicker2>, &TBrimTimePicker2::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("QuickContact"), CreateWebCom<TBrimQuickContact>, &TBrimQuickContact::staticMetaObject);
}
