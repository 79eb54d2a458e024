#pragma once
// The permission facade every team and library dialog asks: it holds the
// signed-in user's team and project roles and can show the refusal itself.
#include "team/access/UBrimEnterprisePermissionManager.h"

#include <functional>
#include <memory>

class TAccessManager
{
public:
    static TAccessManager &I();

    void SetUserRoleInfo(TEnterpriseRole ARole);
    void SetUserProjectRoleInfo(TEnterpriseProjectRole ARole);
    TEnterpriseRole UserRole() const { return FPermission->UserRole(); }
    TEnterpriseProjectRole UserProjectRole() const { return FPermission->ProjectRole(); }
    // The signed-in user's team (0: none), set with the team role.
    void SetUserTeamID(qint64 AID) { FTeamID = AID; }
    qint64 UserTeamID() const { return FTeamID; }
    // Back to a guest and contributor of no team (after a logout).
    void Reset();

    bool HaveTeamPermission(TOperationName AOperation, bool AIsAlertPrompt = false);
    bool HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation, bool AIsAlertPrompt = false);
    bool HaveProjectPermission(TOperationName AOperation, bool AIsAlertPrompt = false);
    bool HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation,
                                      bool AIsAlertPrompt = false);
    // The project role decides; on a project of the user's own team the team
    // role may grant it too. Team id 0 (no team) never counts as own.
    bool HaveTeamProjectPermission(TOperationName AOperation, qint64 AProjectTeamID, bool AIsAlertPrompt = false);

    // Shows a refusal; the common alert box unless replaced (tests).
    std::function<void(const QString &)> OnRefusal;

private:
    TAccessManager();
    void Refuse(bool AIsAlertPrompt, bool ATeam);

    std::unique_ptr<TBrimEnterprisePermissionManager> FPermission;
    qint64 FTeamID = 0;
};
