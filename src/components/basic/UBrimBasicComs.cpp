#include "components/basic/UBrimBasicComs.h"

#include "components/basic/UBrimComExtsAvatar.h"
#include "components/basic/UBrimComExtsIconButton.h"
#include "components/basic/UBrimComExtsIcons.h"
#include "components/basic/UBrimComExtsSvg.h"
#include "components/basic/UbrimComExtsTimer.h"
#include "components/core/UBrimFactory.h"
#include "components/core/UBrimGroup.h"

namespace {

template <class T>
TBrimComponent *CreateBasicCom(TBrimGroup *AGroup, const QString &ATypeID, IPageWorkerLayer *APageLayer,
                               int AZOrder)
{
    return TBrimComponent::Construct<T>(GroupIntf(AGroup), ATypeID, APageLayer, AZOrder);
}

} // namespace

void RegisterBasicComponents()
{
    BrimFactory->RegisterCreator(QStringLiteral("Icon"), CreateBasicCom<TBrimIcon>);
    BrimFactory->RegisterCreator(QStringLiteral("IconButtonCommon"), CreateBasicCom<TBrimIconButtonCommon>);
    BrimFactory->RegisterCreator(QStringLiteral("IconLabel2"), CreateBasicCom<TBrimIconLabel2>);
    BrimFactory->RegisterCreator(QStringLiteral("IconButton2"), CreateBasicCom<TBrimIconButton2>);
    BrimFactory->RegisterCreator(QStringLiteral("AlarmIcon2"), CreateBasicCom<TBrimAlarmIcon2>);
    BrimFactory->RegisterCreator(QStringLiteral("AvatarEx2"), CreateBasicCom<TBrimAvatarEx>);
    BrimFactory->RegisterCreator(QStringLiteral("Svg"), CreateBasicCom<TBrimSvg>);
    BrimFactory->RegisterCreator(QStringLiteral("Timer"), CreateBasicCom<UbrimComExtsTimer::TBrimTimer>);
}
