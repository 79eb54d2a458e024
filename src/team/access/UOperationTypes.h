#pragma once
// Team and project roles, the operations a role may be granted, and the
// one conversion of role texts. The service links this too, so a role is
// read the same way on both sides. Every unknown or missing role text is a
// guest: a role never grants more than was written.
#include <QString>

#include <optional>

enum TEnterpriseRole { erOwner, erAdmin, erMember, erGuest };
// A user's role in one team project: contributor or owner.
enum TEnterpriseProjectRole { prMember, prOwner };

enum TOperationName {
    soNone, soIconLib, soExportPicture, soExportHtml, soExportApp, soExportTree, soExportPageFlowPicture, soPrint,
    soCloudSync, soCloudRelease, soCopyAsBitmap, soSaveAsImage, soUserLib, soRevision, soEnterprise,
    soComStyleLibManager, soComStyleLibAdd, soComStyleLibUpdate, soComStyleLibRemove, soComStyleLibShare,
    soComStyleLibSync, soComStyleAdd, soComStyleRemove, soTeamManager, soMemberAdd, soMemberRemove,
    soMemberEditInfo, soMemberSetAdmin, soMemberRemoveAdmin, soMemberIncrease, soCompanyEditInfo, soGroupEditInfo,
    soGroupAdd, soGroupRemove, soGroupMember, soProjectCreate, soProjectPublish, soProjectNotify, soProjectShare,
    soProjectPassword, soProjectCopyURL, soProjectOpen, soProjectRevision, soProjectRemove, soProjectMember,
    soProjectMemberInvite, soProjectMemberRemove, soProjectMemberChangeOwner, soUploadPeltis
};
inline constexpr int KOperationCount = int(soUploadPeltis) + 1;

namespace UOperationTypes {

// How a role is written: the service's texts ("owner" ... "guest",
// case-sensitive), the identifiers files and the permission table use
// ("erOwner" ..., any letter case), or the service's numbers (owner 1 ...
// guest 4).
enum TRoleTextKind { rtService, rtIdentifier };

// The one reader of role texts: an unknown, empty or missing text gives
// erGuest, never erOwner.
TEnterpriseRole RoleFromText(const QString &AText, TRoleTextKind AKind);
// The same, but tells an unknown text apart (none) for readers that refuse it.
std::optional<TEnterpriseRole> KnownRoleFromText(const QString &AText, TRoleTextKind AKind);
QString RoleToText(TEnterpriseRole ARole, TRoleTextKind AKind);
// Owner 1, admin 2, member 3, guest 4; anything else is a guest.
int RoleToNumber(TEnterpriseRole ARole);
TEnterpriseRole RoleFromNumber(qint64 ANumber);

// Project roles: the service's "owner" and "contributor"; identifiers
// "prOwner" and "prMember". Unknown texts are contributors (prMember).
std::optional<TEnterpriseProjectRole> KnownProjectRoleFromText(const QString &AText, TRoleTextKind AKind);
QString ProjectRoleToText(TEnterpriseProjectRole ARole, TRoleTextKind AKind);

// Operation identifiers ("soMemberAdd"); a name compares without regard to
// case, an unknown one gives none.
QString OperationToText(TOperationName AOperation);
std::optional<TOperationName> OperationFromText(const QString &AText);

} // namespace UOperationTypes

// The permission questions of the team workspace, answered for the roles
// last set.
class IPermissionAccess
{
public:
    virtual ~IPermissionAccess() = default;
    virtual void SetUserRoleInfo(TEnterpriseRole ARole) = 0;
    virtual void SetUserProjectRoleInfo(TEnterpriseProjectRole ARole) = 0;
    virtual bool HaveTeamPermission(TOperationName AOperation) = 0;
    virtual bool HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation) = 0;
    virtual bool HaveProjectPermission(TOperationName AOperation) = 0;
    virtual bool HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation) = 0;
};
