/*
 * Makes the basic components known to the component factory. Each entry ties a type ID to a
 * function that builds the component and to the Qt meta object of its class, so the factory
 * receives both without an instance being made here. One function template supplies all the
 * builders. After the last entry, the repeater's check for inserted XML is registered, which ties
 * the insert rules to the same start-up call.
 */
#include "components/basic/UBrimBasicComs.h"

#include "components/basic/UBrimComContainers.h"
#include "components/basic/UBrimCompositeComs.h"
#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimComExtsArrow.h"
#include "components/basic/UBrimComExtsGraffiti.h"
#include "components/basic/UBrimComExtsAvatar.h"
#include "components/basic/UBrimComExtsIconButton.h"
#include "components/basic/UBrimComExtsIcons.h"
#include "components/basic/UBrimComExtsSvg.h"
#include "components/basic/UBrimComExtsImage.h"
#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsCheckBox.h"
#include "components/basic/UBrimComExtsLabels.h"
#include "components/basic/UBrimComExtsPageControl.h"
#include "components/basic/UBrimComExtsRepeater.h"
#include "components/basic/UBrimComExtsShapes.h"
#include "components/basic/UBrimComExtsSlider.h"
#include "components/basic/UBrimComRapid.h"
#include "components/basic/UBrimMaster.h"
#include "components/basic/UBrimPopupPanel.h"
#include "components/basic/UBrimStackPanel.h"
#include "components/basic/UbrimComExtsTimer.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRepeaterInsert.h"
#include "libs/vxlib/USysUtils.h"

namespace {

// Each use with a class yields a separate plain function of the same signature, so its address can
// be passed to RegisterCreator. The group is converted with GroupIntf before it goes to Construct,
// while the type ID, page layer and Z order pass through unchanged. A component registered here
// therefore has to fit the arguments that Construct passes on for T.
template <class T>
TBrimComponent *CreateBasicCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer, int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

// BrimFactory is used through its pointer without a test, so it must be set before this runs. The
// resources are initialised ahead of the first entry. To add a component, include its header above
// and add one entry here; the header is needed in full, as both the template and staticMetaObject
// use the class itself.
void RegisterBasicComponents()
{
    // The wireframe pictures of this library's components.
    BRIM_INIT_RESOURCE(BasicComResources);
    // The class appears twice in each entry, and both places must name the same one, or the
    // factory would hold a meta object that does not describe what the creator builds. The
    // compiler does not notice a mismatch, since every creator has the same type. A class without
    // its own Q_OBJECT would silently pass the meta object of its base class.
    BrimFactory->RegisterCreator(QStringLiteral("Image"), CreateBasicCom<TBrimImage>, &TBrimImage::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("CoverFlow"), CreateBasicCom<TBrimCoverFlow>, &TBrimCoverFlow::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Gif"), CreateBasicCom<TBrimGif>, &TBrimGif::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Panel"), CreateBasicCom<TBrimPanel>, &TBrimPanel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ScrollArea"), CreateBasicCom<TBrimScrollArea>, &TBrimScrollArea::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ScrollViewPort"), CreateBasicCom<TBrimScrollViewPort>, &TBrimScrollViewPort::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ScrollView"), CreateBasicCom<TBrimScrollView>, &TBrimScrollView::staticMetaObject);
    // The words are in a different order in the ID and in the class name, so a search for one does
    // not find the other.
    BrimFactory->RegisterCreator(QStringLiteral("ScrollViewContentPanel"), CreateBasicCom<TBrimScrollViewPanelContent>, &TBrimScrollViewPanelContent::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IconBar"), CreateBasicCom<TBrimIconbar>, &TBrimIconbar::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TopField"), CreateBasicCom<TBrimTopField>, &TBrimTopField::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("BottomField"), CreateBasicCom<TBrimBottomField>, &TBrimBottomField::staticMetaObject);
    // Both slider IDs lack the Ex that ends their class names.
    BrimFactory->RegisterCreator(QStringLiteral("HSlider"), CreateBasicCom<TBrimHSliderEx>, &TBrimHSliderEx::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("VSlider"), CreateBasicCom<TBrimVSliderEx>, &TBrimVSliderEx::staticMetaObject);
    // Easy to mix up with the next entry: the ID ending in Ex builds TBrimPageControl2, while the
    // plain ID builds TBrimPageControl.
    BrimFactory->RegisterCreator(QStringLiteral("PageControlEx"), CreateBasicCom<TBrimPageControl2>, &TBrimPageControl2::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("PageControl"), CreateBasicCom<TBrimPageControl>, &TBrimPageControl::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Shape"), CreateBasicCom<TBrimShape>, &TBrimShape::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Circle"), CreateBasicCom<TBrimCircle>, &TBrimCircle::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Triangle"), CreateBasicCom<TBrimTriangle>, &TBrimTriangle::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Icon"), CreateBasicCom<TBrimIcon>, &TBrimIcon::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IconButtonCommon"), CreateBasicCom<TBrimIconButtonCommon>, &TBrimIconButtonCommon::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IconLabel2"), CreateBasicCom<TBrimIconLabel2>, &TBrimIconLabel2::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("IconButton2"), CreateBasicCom<TBrimIconButton2>, &TBrimIconButton2::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("AlarmIcon2"), CreateBasicCom<TBrimAlarmIcon2>, &TBrimAlarmIcon2::staticMetaObject);
    // Here the 2 belongs to the ID alone; the class is TBrimAvatarEx. In the icon entries above,
    // the 2 is part of both names.
    BrimFactory->RegisterCreator(QStringLiteral("AvatarEx2"), CreateBasicCom<TBrimAvatarEx>, &TBrimAvatarEx::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Svg"), CreateBasicCom<TBrimSvg>, &TBrimSvg::staticMetaObject);
    // The only class here that lives in a namespace, so it is written with its full name. Both the
    // namespace and its header are spelled Ubrim with a small b, which matters to C++ and to file
    // systems that distinguish case.
    BrimFactory->RegisterCreator(QStringLiteral("Timer"), CreateBasicCom<UbrimComExtsTimer::TBrimTimer>, &UbrimComExtsTimer::TBrimTimer::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Label"), CreateBasicCom<TBrimLabel>, &TBrimLabel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TextInput"), CreateBasicCom<TBrimTextInput>, &TBrimTextInput::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("TextArea"), CreateBasicCom<TBrimTextArea>, &TBrimTextArea::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("LabelTextInput"), CreateBasicCom<TBrimLabelTextInput>, &TBrimLabelTextInput::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Button"), CreateBasicCom<TBrimButton>, &TBrimButton::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("RadioButton"), CreateBasicCom<TBrimRadioButton>, &TBrimRadioButton::staticMetaObject);
    // The group is a component type of its own beside the single button, with its own ID and
    // class, and the check boxes below follow the same pattern.
    BrimFactory->RegisterCreator(QStringLiteral("RadioButtonGroup"), CreateBasicCom<TBrimRadioButtonGroup>, &TBrimRadioButtonGroup::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBox"), CreateBasicCom<TBrimCheckBox>, &TBrimCheckBox::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBoxGroup"), CreateBasicCom<TBrimCheckBoxGroup>, &TBrimCheckBoxGroup::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Master"), CreateBasicCom<TBrimMaster>, &TBrimMaster::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ContentPanel"), CreateBasicCom<TBrimContentPanel>, &TBrimContentPanel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ImageBackground"), CreateBasicCom<TBrimImageBackground>, &TBrimImageBackground::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ImageCarousel"), CreateBasicCom<TBrimImageCarousel>, &TBrimImageCarousel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Arrow"), CreateBasicCom<TBrimArrow>, &TBrimArrow::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Line"), CreateBasicCom<TBrimLine>, &TBrimLine::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Graffiti"), CreateBasicCom<TBrimGraffiti>, &TBrimGraffiti::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("Repeater"), CreateBasicCom<TBrimRepeater>, &TBrimRepeater::staticMetaObject);
    // The item is registered separately from its repeater, so it can be created through the
    // factory by its own ID.
    BrimFactory->RegisterCreator(QStringLiteral("RepeaterItem"), CreateBasicCom<TBrimRepeaterItem>, &TBrimRepeaterItem::staticMetaObject);
    // The content panel and the popup panel are likewise two types, each with its own creator.
    BrimFactory->RegisterCreator(QStringLiteral("PopupPanelContent"), CreateBasicCom<TBrimPopupPanelContent>, &TBrimPopupPanelContent::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("PopupPanel"), CreateBasicCom<TBrimPopupPanel>, &TBrimPopupPanel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("HoverPanel"), CreateBasicCom<TBrimHoverPanel>, &TBrimHoverPanel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("AlertWindow"), CreateBasicCom<TBrimAlertWindow>, &TBrimAlertWindow::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("PopupMenu"), CreateBasicCom<TBrimPopupMenu>, &TBrimPopupMenu::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("SlidingDrawer"), CreateBasicCom<TBrimSlidingDrawer>, &TBrimSlidingDrawer::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("StackPanel"), CreateBasicCom<TBrimStackPanel>, &TBrimStackPanel::staticMetaObject);
    BrimFactory->RegisterCreator(QStringLiteral("ImageSlider"), CreateBasicCom<TBrimImageSlider>, &TBrimImageSlider::staticMetaObject);
    // This class has no TBrim prefix, but it goes through the same template and so has to meet the
    // same demands as the others.
    BrimFactory->RegisterCreator(QStringLiteral("CompositeComboBox"), CreateBasicCom<TCompositeComboBox>, &TCompositeComboBox::staticMetaObject);
    // Copies, fragments and library components dropped into a repeater's
    // item hold only what its cells may hold.
    RegisterRepeaterInsertCheck(&TBrimRepeater::ValidateInsertXML);
}
