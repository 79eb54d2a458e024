/*
 * Answers whether the signed-in user may do an operation by passing the question to the permission
 * manager it owns, and reports a denial through one shared routine. The roles live in that
 * manager, while the user's team ID is kept here beside them. Both have to be set before the
 * checks reflect the user, and a check returns its result whether or not a refusal was shown.
 */
#include "UAccessManager.h"

#include "dialogs/UAlert.h"
#include "pcommon/language/UMessageID.h"

TAccessManager::TAccessManager() : FPermission(std::make_unique<TBrimEnterprisePermissionManager>()) {}

TAccessManager &TAccessManager::I()
{
    static TAccessManager manager;
    return manager;
}

void TAccessManager::SetUserRoleInfo(TEnterpriseRole ARole)
{
    FPermission->SetUserRoleInfo(ARole);
}

void TAccessManager::SetUserProjectRoleInfo(TEnterpriseProjectRole ARole)
{
    FPermission->SetUserProjectRoleInfo(ARole);
}

// Clears the team ID along with both roles; a leftover ID would still let
// HaveTeamProjectPermission consult the team role for that team's projects.
void TAccessManager::Reset()
{
    FPermission->SetUserRoleInfo(erGuest);
    FPermission->SetUserProjectRoleInfo(prMember);
    FTeamID = 0;
}

void TAccessManager::Refuse(bool AIsAlertPrompt, bool ATeam)
{
    if (!AIsAlertPrompt)
        return;
    const QString text = MessageStrs[ATeam ? msgEnterpriseNoTeamPermissions : msgEnterpriseNoProjectPermissions];
    if (OnRefusal)
        OnRefusal(text);
    else
        TAlert::Ok(text);
}

bool TAccessManager::HaveTeamPermission(TOperationName AOperation, bool AIsAlertPrompt)
{
    const bool allowed = FPermission->HaveTeamPermission(AOperation);
    if (!allowed)
        Refuse(AIsAlertPrompt, true);
    return allowed;
}

bool TAccessManager::HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation, bool AIsAlertPrompt)
{
    const bool allowed = FPermission->HaveTeamPermisionToOther(AToRole, AOperation);
    if (!allowed)
        Refuse(AIsAlertPrompt, true);
    return allowed;
}

bool TAccessManager::HaveProjectPermission(TOperationName AOperation, bool AIsAlertPrompt)
{
    const bool allowed = FPermission->HaveProjectPermission(AOperation);
    if (!allowed)
        Refuse(AIsAlertPrompt, false);
    return allowed;
}

bool TAccessManager::HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation,
                                                  bool AIsAlertPrompt)
{
    const bool allowed = FPermission->HaveProjectPermissionToOther(AToRole, AOperation);
    if (!allowed)
        Refuse(AIsAlertPrompt, false);
    return allowed;
}

bool TAccessManager::HaveTeamProjectPermission(TOperationName AOperation, qint64 AProjectTeamID, bool AIsAlertPrompt)
{
    bool allowed = FPermission->HaveProjectPermission(AOperation);
    // With FTeamID 7, a project of team 7 gets this second chance and one of team 8 does not. The
    // test for > 0 keeps two zeros from matching.
    if (!allowed && AProjectTeamID > 0 && AProjectTeamID == FTeamID)
        allowed = FPermission->HaveTeamPermission(AOperation);
    if (!allowed)
        Refuse(AIsAlertPrompt, false);
    return allowed;
}
