#pragma once
// Holds the signed-in user's current roles and asks the table for them.
// Before a role is set the user counts as a guest and a contributor.
#include "UBrimEnterprisePermissionConfigManager.h"

class TBrimEnterprisePermissionManager : public IPermissionAccess
{
public:
    // Null: the built-in table.
    explicit TBrimEnterprisePermissionManager(const TEnterprisePermissionConfigManager *AConfig = nullptr);

    void SetUserRoleInfo(TEnterpriseRole ARole) override { FUserRole = ARole; }
    void SetUserProjectRoleInfo(TEnterpriseProjectRole ARole) override { FProjectRole = ARole; }
    bool HaveTeamPermission(TOperationName AOperation) override;
    bool HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation) override;
    bool HaveProjectPermission(TOperationName AOperation) override;
    bool HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation) override;

    TEnterpriseRole UserRole() const { return FUserRole; }
    TEnterpriseProjectRole ProjectRole() const { return FProjectRole; }

private:
    const TEnterprisePermissionConfigManager &FConfig;
    TEnterpriseRole FUserRole = erGuest;
    TEnterpriseProjectRole FProjectRole = prMember;
};
