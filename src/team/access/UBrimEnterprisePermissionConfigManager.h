#pragma once
// The look-ups over the permission table: the first rule for an operation
// (and target) decides; no entry or no rule refuses.
#include "UBrimPermissionDocument.h"

class TEnterprisePermissionConfigManager
{
public:
    TEnterprisePermissionConfigManager();
    explicit TEnterprisePermissionConfigManager(std::unique_ptr<TPermissionDocument> ADocument);

    bool HaveTeamPermission(TEnterpriseRole ARole, TOperationName AOperation) const;
    bool HaveTeamPermisionToOther(TEnterpriseRole ARole, TEnterpriseRole AToRole, TOperationName AOperation) const;
    bool HaveProjectPermission(TEnterpriseProjectRole ARole, TOperationName AOperation) const;
    bool HaveProjectPermissionToOther(TEnterpriseProjectRole ARole, TEnterpriseProjectRole AToRole,
                                      TOperationName AOperation) const;

    // The table read from the built-in resource, shared and read-only.
    static const TEnterprisePermissionConfigManager &Default();

private:
    std::unique_ptr<TPermissionDocument> FDocument;
};
