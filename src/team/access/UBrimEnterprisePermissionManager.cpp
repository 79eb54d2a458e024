/*
 * Answers each permission question by handing the role last set, team or project, to the
 * permission table together with the operation. No answer is cached, so a changed role counts from
 * the next question on.
 */
#include "UBrimEnterprisePermissionManager.h"

// The table is kept by reference, so a table passed in must outlive this object.
TBrimEnterprisePermissionManager::TBrimEnterprisePermissionManager(const TEnterprisePermissionConfigManager *AConfig)
    : FConfig(AConfig ? *AConfig : TEnterprisePermissionConfigManager::Default())
{
}

bool TBrimEnterprisePermissionManager::HaveTeamPermission(TOperationName AOperation)
{
    return FConfig.HaveTeamPermission(FUserRole, AOperation);
}

bool TBrimEnterprisePermissionManager::HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation)
{
    return FConfig.HaveTeamPermisionToOther(FUserRole, AToRole, AOperation);
}

bool TBrimEnterprisePermissionManager::HaveProjectPermission(TOperationName AOperation)
{
    return FConfig.HaveProjectPermission(FProjectRole, AOperation);
}

bool TBrimEnterprisePermissionManager::HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole,
                                                                    TOperationName AOperation)
{
    return FConfig.HaveProjectPermissionToOther(FProjectRole, AToRole, AOperation);
}
