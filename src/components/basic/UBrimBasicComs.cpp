#include "components/basic/UBrimBasicComs.h"

#include "components/basic/UBrimComExtsButton.h"
#include "components/basic/UBrimComExtsCheckBox.h"
#include "components/basic/UBrimComExtsLabels.h"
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
    BrimFactory->RegisterCreator(QStringLiteral("Label"), CreateBasicCom<TBrimLabel>);
    BrimFactory->RegisterCreator(QStringLiteral("TextInput"), CreateBasicCom<TBrimTextInput>);
    BrimFactory->RegisterCreator(QStringLiteral("TextArea"), CreateBasicCom<TBrimTextArea>);
    BrimFactory->RegisterCreator(QStringLiteral("LabelTextInput"), CreateBasicCom<TBrimLabelTextInput>);
    BrimFactory->RegisterCreator(QStringLiteral("Button"), CreateBasicCom<TBrimButton>);
    BrimFactory->RegisterCreator(QStringLiteral("RadioButton"), CreateBasicCom<TBrimRadioButton>);
    BrimFactory->RegisterCreator(QStringLiteral("RadioButtonGroup"), CreateBasicCom<TBrimRadioButtonGroup>);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBox"), CreateBasicCom<TBrimCheckBox>);
    BrimFactory->RegisterCreator(QStringLiteral("CheckBoxGroup"), CreateBasicCom<TBrimCheckBoxGroup>);
}
