/*
 * Converts team roles, project roles and operations between enum values and their texts, and team
 * roles to and from numbers. For team roles and operations the enum value is the index into a text
 * table, so the tables and the enums must keep the same order. The readers named Known, and the
 * one for operations, report an unknown text as no value, while the other role conversions fall
 * back to a fixed role.
 */
#include "UOperationTypes.h"

#include <array>

namespace {

// Indexed by TEnterpriseRole: erOwner is 0 and picks "owner", erGuest is 3 and picks "guest".
const std::array<const char *, 4> KServiceRoleTexts = {"owner", "admin", "member", "guest"};
const std::array<const char *, 4> KRoleIdentifiers = {"erOwner", "erAdmin", "erMember", "erGuest"};

// Indexed by TOperationName, so a new operation goes to the same place in both lists. Too many
// names do not compile, but too few do and leave null pointers at the end.
const std::array<const char *, KOperationCount> KOperationNames = {
    "soNone", "soIconLib", "soExportPicture", "soExportHtml", "soExportApp", "soExportTree",
    "soExportPageFlowPicture", "soPrint", "soCloudSync", "soCloudRelease", "soCopyAsBitmap", "soSaveAsImage",
    "soUserLib", "soRevision", "soEnterprise", "soComStyleLibManager", "soComStyleLibAdd", "soComStyleLibUpdate",
    "soComStyleLibRemove", "soComStyleLibShare", "soComStyleLibSync", "soComStyleAdd", "soComStyleRemove",
    "soTeamManager", "soMemberAdd", "soMemberRemove", "soMemberEditInfo", "soMemberSetAdmin",
    "soMemberRemoveAdmin", "soMemberIncrease", "soCompanyEditInfo", "soGroupEditInfo", "soGroupAdd",
    "soGroupRemove", "soGroupMember", "soProjectCreate", "soProjectPublish", "soProjectNotify", "soProjectShare",
    "soProjectPassword", "soProjectCopyURL", "soProjectOpen", "soProjectRevision", "soProjectRemove",
    "soProjectMember", "soProjectMemberInvite", "soProjectMemberRemove", "soProjectMemberChangeOwner",
    "soUploadPeltis"};

} // namespace

namespace UOperationTypes {

std::optional<TEnterpriseRole> KnownRoleFromText(const QString &AText, TRoleTextKind AKind)
{
    for (int i = 0; i < 4; ++i) {
        // Service texts must match exactly, so "Owner" is unknown there, while "EROWNER" is
        // accepted as an identifier.
        const bool same = AKind == rtService
                              ? AText == QLatin1String(KServiceRoleTexts[size_t(i)])
                              : AText.compare(QLatin1String(KRoleIdentifiers[size_t(i)]), Qt::CaseInsensitive) == 0;
        if (same)
            return TEnterpriseRole(i);
    }
    return std::nullopt;
}

TEnterpriseRole RoleFromText(const QString &AText, TRoleTextKind AKind)
{
    return KnownRoleFromText(AText, AKind).value_or(erGuest);
}

QString RoleToText(TEnterpriseRole ARole, TRoleTextKind AKind)
{
    // An enum variable can hold a value outside its names after a cast. Such a value is taken as
    // erGuest, which keeps the index within the tables.
    const int i = ARole >= erOwner && ARole <= erGuest ? int(ARole) : int(erGuest);
    return QLatin1String(AKind == rtService ? KServiceRoleTexts[size_t(i)] : KRoleIdentifiers[size_t(i)]);
}

int RoleToNumber(TEnterpriseRole ARole)
{
    // Numbers start at 1 and enum values at 0, so erAdmin, value 1, gives 2.
    return ARole >= erOwner && ARole <= erGuest ? int(ARole) + 1 : int(erGuest) + 1;
}

TEnterpriseRole RoleFromNumber(qint64 ANumber)
{
    // The range is tested on the full 64-bit number before the cast, so a huge number cannot be
    // cut down to a valid role. 2 gives erAdmin; 0 and 5 give erGuest.
    return ANumber >= 1 && ANumber <= 4 ? TEnterpriseRole(ANumber - 1) : erGuest;
}

std::optional<TEnterpriseProjectRole> KnownProjectRoleFromText(const QString &AText, TRoleTextKind AKind)
{
    // The service text for prMember is "contributor", so "member", valid as a team role, is
    // unknown here.
    if (AKind == rtService) {
        if (AText == QLatin1String("owner"))
            return prOwner;
        if (AText == QLatin1String("contributor"))
            return prMember;
        return std::nullopt;
    }
    if (AText.compare(QLatin1String("prOwner"), Qt::CaseInsensitive) == 0)
        return prOwner;
    if (AText.compare(QLatin1String("prMember"), Qt::CaseInsensitive) == 0)
        return prMember;
    return std::nullopt;
}

QString ProjectRoleToText(TEnterpriseProjectRole ARole, TRoleTextKind AKind)
{
    if (AKind == rtService)
        return ARole == prOwner ? QStringLiteral("owner") : QStringLiteral("contributor");
    return ARole == prOwner ? QStringLiteral("prOwner") : QStringLiteral("prMember");
}

QString OperationToText(TOperationName AOperation)
{
    const int i = int(AOperation);
    // A value outside the table gives an empty text.
    return i >= 0 && i < KOperationCount ? QLatin1String(KOperationNames[size_t(i)]) : QString();
}

std::optional<TOperationName> OperationFromText(const QString &AText)
{
    // The position found is the enum value. The text "soNone" is a known name and gives soNone,
    // which differs from the empty result for an unknown one.
    for (int i = 0; i < KOperationCount; ++i)
        if (AText.compare(QLatin1String(KOperationNames[size_t(i)]), Qt::CaseInsensitive) == 0)
            return TOperationName(i);
    return std::nullopt;
}

} // namespace UOperationTypes
