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
#include "libs/vxlib/USysUtils.h"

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
    BRIM_INIT_RESOURCE(BasicComResources);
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
    BrimFactory->RegisterCreator(QStringLiteral("Icon"), CreateBasicCom<TBrimIcon>);
    BrimFactory->RegisterCreator(QStringLiteral("IconButtonCommon"), CreateBasicCom<TBrimIconButtonCommon>);
    BrimFactory->RegisterCreator(QStringLiteral("IconLabel2"), CreateBasicCom<TBrimIconLabel2>);
    BrimFactory->RegisterCreator(QStringLiteral("IconButton2"), CreateBasicCom<TBrimIconButton2>);
    BrimFactory->RegisterCreator(QStringLiteral("AlarmIcon2"), CreateBasicCom<TBrimAlarmIcon2>);
    BrimFactory->RegisterCreator(QStringLiteral("AvatarEx2"), CreateBasicCom<TBrimAvatarEx>);
    BrimFactory->RegisterCreator(QStringLiteral("Svg"), CreateBasicCom<TBrimSvg>);
    BrimFactory->RegisterCreator(QStringLiteral("Timer"), CreateBasicCom<UbrimComExtsTimer::TBrimTimer>);
    BrimFactory->RegisterCreator(QStringLiteral("Label"), CreateBasicCom<TBrimLabel>);
    BrimFactory->RegisterCreator(QStringLiteral("TextInput"), CreateBasicCom<TBrimTextInput>);
    BrimFactory->RegisterCreator(QStringLiteral("TextArea"), CreateBasicCom<TBrimTextArea>);
    BrimFactory->RegisterCreator(QStringLiteral("LabelTextInput"), CreateBasicCom<TBrimLabelTextInput>);
    BrimFactory->RegisterCreator(QStringLiteral("Button"), CreateBasicCom<TBrimButton>);
    BrimFactory->RegisterCreator(QStringLiteral("RadioButton"), CreateBasicCom<TBrimRadioButton>);
    BrimFactory->RegisterCreator(QStringLiteral("RadioButtonGroup"), CreateBasicCom<TBrimRadioButtonGroup>);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBox"), CreateBasicCom<TBrimCheckBox>);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBoxGroup"), CreateBasicCom<TBrimCheckBoxGroup>);
    BrimFactory->RegisterCreator(QStringLiteral("Master"), CreateBasicCom<TBrimMaster>);
    BrimFactory->RegisterCreator(QStringLiteral("ContentPanel"), CreateBasicCom<TBrimContentPanel>);
    BrimFactory->RegisterCreator(QStringLiteral("ImageBackground"), CreateBasicCom<TBrimImageBackground>);
    BrimFactory->RegisterCreator(QStringLiteral("ImageCarousel"), CreateBasicCom<TBrimImageCarousel>);
    BrimFactory->RegisterCreator(QStringLiteral("Arrow"), CreateBasicCom<TBrimArrow>);
    BrimFactory->RegisterCreator(QStringLiteral("Line"), CreateBasicCom<TBrimLine>);
    BrimFactory->RegisterCreator(QStringLiteral("Graffiti"), CreateBasicCom<TBrimGraffiti>);
    BrimFactory->RegisterCreator(QStringLiteral("Repeater"), CreateBasicCom<TBrimRepeater>);
    BrimFactory->RegisterCreator(QStringLiteral("RepeaterItem"), CreateBasicCom<TBrimRepeaterItem>);
    BrimFactory->RegisterCreator(QStringLiteral("PopupPanelContent"), CreateBasicCom<TBrimPopupPanelContent>);
    BrimFactory->RegisterCreator(QStringLiteral("PopupPanel"), CreateBasicCom<TBrimPopupPanel>);
    BrimFactory->RegisterCreator(QStringLiteral("HoverPanel"), CreateBasicCom<TBrimHoverPanel>);
    BrimFactory->RegisterCreator(QStringLiteral("AlertWindow"), CreateBasicCom<TBrimAlertWindow>);
    BrimFactory->RegisterCreator(QStringLiteral("PopupMenu"), CreateBasicCom<TBrimPopupMenu>);
    BrimFactory->RegisterCreator(QStringLiteral("SlidingDrawer"), CreateBasicCom<TBrimSlidingDrawer>);
    BrimFactory->RegisterCreator(QStringLiteral("StackPanel"), CreateBasicCom<TBrimStackPanel>);
    BrimFactory->RegisterCreator(QStringLiteral("ImageSlider"), CreateBasicCom<TBrimImageSlider>);
    BrimFactory->RegisterCreator(QStringLiteral("CompositeComboBox"), CreateBasicCom<TCompositeComboBox>);
}
