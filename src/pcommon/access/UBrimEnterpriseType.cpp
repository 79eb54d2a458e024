/*
 * Turns what the service and the files hold as text or JSON into typed team records, and checks
 * the login and registration input. Role texts go through UOperationTypes in two spellings, one
 * for the service and one for stored identifiers. A member array becomes a list of records, where
 * a field that is absent keeps its default and a role text that is not known stops the reading.
 * The two checks end at the first fault and hand its index and message to the caller's callback.
 */
#include "UBrimEnterpriseType.h"

#include "libs/vxlib/TalvikValidate.h"
#include "pcommon/language/UMessageID.h"

#include "talvik/TalvikError.h"

#include <QJsonObject>
#include <QMetaEnum>

TEnterpriseRole UBrimEnterpriseType::StrToEnterpriseRole(const QString &AText)
{
    return UOperationTypes::RoleFromText(AText, UOperationTypes::rtService);
}

QString UBrimEnterpriseType::EnterpriseRoleToStr(TEnterpriseRole ARole)
{
    return UOperationTypes::RoleToText(ARole, UOperationTypes::rtService);
}

QString UBrimEnterpriseType::EnterpriseRoleDisplayText(TEnterpriseRole ARole)
{
    switch (ARole) {
    case erOwner: return MessageStrs[msgEnterpriseMemberRoleOwner];
    case erAdmin: return MessageStrs[msgEnterpriseMemberRoleAdmin];
    case erMember: return MessageStrs[msgEnterpriseMemberRoleMember];
    // The guest shares the return below, so a value outside the enum also gets the guest text.
    case erGuest: break;
    }
    return MessageStrs[msgEnterpriseMemberRoleGuest];
}

void UBrimEnterpriseType::ParseMemberList(QList<TEnterpriseMember> &AList, const QJsonArray &AArray)
{
    AList.clear();
    for (const QJsonValue &value : AArray) {
        // Every element starts empty: a missing role never inherits the
        // role of the element before it.
        TEnterpriseMember m;
        // An element that is no object reads as an empty one and is still appended, with ID 0 and
        // the guest role.
        const QJsonObject o = value.toObject();
        m.FID = o.value(QStringLiteral("id")).toInteger();
        m.FName = o.value(QStringLiteral("name")).toString();
        m.FEmail = o.value(QStringLiteral("email")).toString();
        if (o.contains(QStringLiteral("teamRole"))) {
            const auto role = UOperationTypes::KnownRoleFromText(o.value(QStringLiteral("teamRole")).toString(),
                                                                 UOperationTypes::rtService);
            if (!role)
                throw EConvertError(QStringLiteral("UnKnown Error."));
            m.FRole = *role;
        }
        if (o.contains(QStringLiteral("teamGroup")))
            m.FGroupInfo.FGroupID = o.value(QStringLiteral("teamGroup")).toInteger();
        if (o.contains(QStringLiteral("teamGroupName")))
            m.FGroupInfo.FGroupName = o.value(QStringLiteral("teamGroupName")).toString();
        if (o.contains(QStringLiteral("role"))) {
            const QJsonValue role = o.value(QStringLiteral("role"));
            // Tested before the conversion, as toString() would turn a number into an empty text
            // and hide the wrong type.
            if (!role.isString())
                throw EConvertError(QStringLiteral("Type error!"));
            const auto projectRole = UOperationTypes::KnownProjectRoleFromText(role.toString(), UOperationTypes::rtService);
            if (!projectRole)
                throw EConvertError(QStringLiteral("UnKnown Error."));
            m.FProjectRole = *projectRole;
            m.FIsProjectOwner = *projectRole == prOwner;
        }
        AList.append(m);
    }
}

QString UBrimEnterpriseType::MembersToEmails(const QList<TEnterpriseMember> &AMembers)
{
    QStringList emails;
    for (const TEnterpriseMember &m : AMembers)
        emails << m.FEmail;
    return emails.join(QLatin1Char(','));
}

QDateTime UBrimEnterpriseType::ParseUtcTime(const QString &AText)
{
    // "2024-01-02T10:00:00+08:00" gives 02:00:00 UTC. A text without an offset is taken as local
    // time before toUTC().
    QDateTime t = QDateTime::fromString(AText, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(AText, Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}

TBrimPlatform UBrimEnterpriseType::PlatformFromName(const QString &AName)
{
    static const char *const names[] = {"MtMobile", "MtPad", "MtWeb", "MtDesktop", "MtBlank", "MtCustom"};
    // The index is cast to the enum, so the names must stay in the order of TBrimPlatform: "mtweb"
    // matches index 2 and returns TBrimPlatform(2).
    for (int i = 0; i < 6; ++i)
        if (AName.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return TBrimPlatform(i);
    return MtMobile;
}

TEnterpriseRole TEnumConvert::StrToEnterpriseRole(const QString &AText)
{
    return UOperationTypes::RoleFromText(AText, UOperationTypes::rtIdentifier);
}

QString TEnumConvert::EnumToStr(TEnterpriseRole ARole)
{
    return UOperationTypes::RoleToText(ARole, UOperationTypes::rtIdentifier);
}

namespace {
// Returns false so that a check can report and fail in one statement; an empty callback just skips
// the report.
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
    // Compared last: index 2 is reported only for a password whose own length has passed.
    if (FPassword != FConfirmPassword)
        return Report(ACallback, 2, msgUserPasswordNotSame);
    return true;
}
