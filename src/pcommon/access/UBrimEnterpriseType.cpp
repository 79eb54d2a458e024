#include "UBrimEnterpriseType.h"

#include "libs/vxlib/TalvikValidate.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"

TEnterpriseRole UBrimEnterpriseType::StrToEnterpriseRole(const QString &AText)
{
    if (AText == QLatin1String("owner"))
        return erOwner;
    if (AText == QLatin1String("admin"))
        return erAdmin;
    if (AText == QLatin1String("member"))
        return erMember;
    return erGuest;
}

TEnterpriseRole TEnumConvert::StrToEnterpriseRole(const QString &AText)
{
    if (AText == QLatin1String("erOwner"))
        return erOwner;
    if (AText == QLatin1String("erAdmin"))
        return erAdmin;
    if (AText == QLatin1String("erMember"))
        return erMember;
    return erGuest;
}

QString TEnumConvert::EnumToStr(TEnterpriseRole ARole)
{
    switch (ARole) {
    case erOwner: return QStringLiteral("erOwner");
    case erAdmin: return QStringLiteral("erAdmin");
    case erMember: return QStringLiteral("erMember");
    case erGuest: break;
    }
    return QStringLiteral("erGuest");
}

namespace {
bool Report(const TValidateInputProc &ACallback, int AIndex, TBrimMessageID AMessage)
{
    if (ACallback)
        ACallback(AIndex, MessageStrs[AMessage]);
    return false;
}
} // namespace

bool TEnterpriseLoginInfo::Validate(const TValidateInputProc &ACallback) const
{
    if (!IsEmail(FEmail))
        return Report(ACallback, 0, msgUserInvalidEmail);
    if (!IsPasswordLength(FPassword))
        return Report(ACallback, 1, msgUserLoginPasswordLengthError);
    return true;
}

bool TEnterpriseRegisterInfo::Validate(const TValidateInputProc &ACallback) const
{
    if (!IsEmail(FEmail))
        return Report(ACallback, 0, msgUserInvalidEmail);
    if (!IsPasswordLength(FPassword))
        return Report(ACallback, 1, msgUserLoginPasswordLengthError);
    if (FPassword != FConfirmPassword)
        return Report(ACallback, 2, msgUserPasswordNotSame);
    return true;
}

TAccessManager &TAccessManager::I()
{
    static TAccessManager manager;
    return manager;
}

void TAccessManager::Reset()
{
    FRole = erGuest;
    FProjectRole = eprViewer;
}

TBrimEnterpriseNetManager &TBrimEnterpriseNetManager::I()
{
    static TBrimEnterpriseNetManager manager;
    return manager;
}

void TBrimEnterpriseNetManager::GetMobilePhoneCode(QObject *AOwner, const QString &APhone,
                                                   std::function<void(const QString &)> ASucceed,
                                                   std::function<void(const QString &)> AFail)
{
    auto *http = new THTTP(AOwner, TURLHelper::EnterpriseURL().SendCode(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("phone"), APhone)});
    http->ShowIndicator = false;
    http->OnSuccess = [ASucceed](const QJsonObject &) {
        if (ASucceed)
            ASucceed(MessageStrs[msgUserRegisterSendPhoneCodeSucceedHint]);
    };
    http->OnErrorCode = [AFail](const QString &AText, int ACode) {
        if (AFail)
            AFail(ACode == -1 ? MessageStrs[msgUserRegisterSendPhoneCodeFailedHint] : AText);
    };
    http->Post();
}
