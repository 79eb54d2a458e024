#include "components/basic/UBrimBasicComs.h"

#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsCheckBox.h"
#include "components/basic/UBrimComExtsLabels.h"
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
    BrimFactory->RegisterCreator(QStringLiteral("Label"), Create<TBrimLabel>);
    BrimFactory->RegisterCreator(QStringLiteral("TextInput"), Create<TBrimTextInput>);
    BrimFactory->RegisterCreator(QStringLiteral("TextArea"), Create<TBrimTextArea>);
    BrimFactory->RegisterCreator(QStringLiteral("LabelTextInput"), Create<TBrimLabelTextInput>);
    BrimFactory->RegisterCreator(QStringLiteral("Button"), Create<TBrimButton>);
    BrimFactory->RegisterCreator(QStringLiteral("RadioButton"), Create<TBrimRadioButton>);
    BrimFactory->RegisterCreator(QStringLiteral("RadioButtonGroup"), Create<TBrimRadioButtonGroup>);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBox"), Create<TBrimCheckBox>);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBoxGroup"), Create<TBrimCheckBoxGroup>);
    BrimFactory->RegisterCreator(QStringLiteral("HSlider"), Create<TBrimHSliderEx>);
    BrimFactory->RegisterCreator(QStringLiteral("VSlider"), Create<TBrimVSliderEx>);
    BrimFactory->RegisterCreator(QStringLiteral("PageControlEx"), Create<TBrimPageControl2>);
    BrimFactory->RegisterCreator(QStringLiteral("PageControl"), Create<TBrimPageControl>);
    BrimFactory->RegisterCreator(QStringLiteral("Shape"), Create<TBrimShape>);
    BrimFactory->RegisterCreator(QStringLiteral("Circle"), Create<TBrimCircle>);
    BrimFactory->RegisterCreator(QStringLiteral("Triangle"), Create<TBrimTriangle>);
}
