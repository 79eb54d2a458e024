/*
 * Answers whether a role may carry out an operation, using the team and project role lists of a
 * permission document the manager owns. Each query finds the role's entry, then the item for the
 * operation, and says yes only when that item's state is 1. A missing role, a missing item or
 * soNone means no, so whatever isn't listed is refused.
 */
#include "UBrimEnterprisePermissionConfigManager.h"

namespace {

// One template serves both the team and the project list, whose role types differ. The first entry
// for a role wins; null means the role isn't listed.
template <typename TList, typename TRole>
const TAbstractOperationData *PermissionEntry(const TList &AList, TRole ARole)
{
    for (const auto &entry : AList)
        if (entry->Role == ARole)
            return entry.get();
    return nullptr;
}

bool PermissionSingle(const TAbstractOperationData *AEntry, TOperationName AOperation)
{
    if (!AEntry || AOperation == soNone)
        return false;
    // The first item for the operation decides, even when its state isn't 1; later duplicates are
    // not looked at.
    for (const TSingleOperationItem &item : AEntry->SingleList())
        if (item.FOperation == AOperation)
            return item.FState == 1;
    return false;
}

} // namespace

TEnterprisePermissionConfigManager::TEnterprisePermissionConfigManager()
    : FDocument(std::make_unique<TPermissionDocument>())
{
}

// A null document is replaced by one built from an empty byte array, not by the
// default-constructed one the other constructor uses, so FDocument is set either way.
TEnterprisePermissionConfigManager::TEnterprisePermissionConfigManager(std::unique_ptr<TPermissionDocument> ADocument)
    : FDocument(ADocument ? std::move(ADocument) : std::make_unique<TPermissionDocument>(QByteArray()))
{
}

const TEnterprisePermissionConfigManager &TEnterprisePermissionConfigManager::Default()
{
    static const TEnterprisePermissionConfigManager manager;
    return manager;
}

bool TEnterprisePermissionConfigManager::HaveTeamPermission(TEnterpriseRole ARole, TOperationName AOperation) const
{
    return PermissionSingle(PermissionEntry(FDocument->GetTeamList(), ARole), AOperation);
}

bool TEnterprisePermissionConfigManager::HaveTeamPermisionToOther(TEnterpriseRole ARole, TEnterpriseRole AToRole,
                                                                  TOperationName AOperation) const
{
    const TAbstractOperationData *entry = PermissionEntry(FDocument->GetTeamList(), ARole);
    if (!entry || AOperation == soNone)
        return false;
    // An item must match both the operation and the target's role; one for the same operation with
    // another target is passed over.
    for (const TToOtherOperationItem &item : entry->ToOtherList())
        if (item.FOperation == AOperation && item.FTargetTeamRole == AToRole)
            return item.FState == 1;
    return false;
}

bool TEnterprisePermissionConfigManager::HaveProjectPermission(TEnterpriseProjectRole ARole,
                                                               TOperationName AOperation) const
{
    return PermissionSingle(PermissionEntry(FDocument->GetProjectList(), ARole), AOperation);
}

bool TEnterprisePermissionConfigManager::HaveProjectPermissionToOther(TEnterpriseProjectRole ARole,
                                                                      TEnterpriseProjectRole AToRole,
                                                                      TOperationName AOperation) const
{
    const TAbstractOperationData *entry = PermissionEntry(FDocument->GetProjectList(), ARole);
    if (!entry || AOperation == soNone)
        return false;
    for (const TToOtherOperationItem &item : entry->ToOtherList())
        if (item.FOperation == AOperation && item.FTargetProjectRole == AToRole)
            return item.FState == 1;
    return false;
}
