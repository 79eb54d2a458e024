#include "UProjectTeamLocks.h"

#include "UBrimDocumentNode.h"

#include <QHash>

namespace {
TProjectTeamLocksMaker &TeamLocksMaker()
{
    static TProjectTeamLocksMaker maker;
    return maker;
}
} // namespace

void RegisterProjectTeamLocks(TProjectTeamLocksMaker AMaker)
{
    TeamLocksMaker() = std::move(AMaker);
}

std::unique_ptr<IProjectTeamLocks> ProjectTeamLocks(TProjectManager *AManager)
{
    if (!AManager || !TeamLocksMaker())
        return nullptr;
    return TeamLocksMaker()(AManager);
}

void ApplyPageLocks(TBrimAbstractNode *ARoot, const QList<TEnterprisePageLockInfo> &ALocks, quint64 AAskedAt)
{
    if (!ARoot)
        return;
    QHash<QString, TEnterprisePageLockInfo> byPage;
    for (const TEnterprisePageLockInfo &lock : ALocks)
        byPage.insert(lock.PageID, lock);
    for (TBrimAbstractNode *n : ARoot->GetAllVisibleNodes(false)) {
        const auto lock = byPage.constFind(n->ID());
        if (n->LockStamp() > AAskedAt) {
            if (lock != byPage.cend())
                byPage.erase(lock);
        } else if (lock == byPage.cend()) {
            n->SetDefaultLockInfo(true);
        } else {
            n->SetLockEidtorInfo(*lock);
            byPage.erase(lock);
        }
    }
    // Records of nodes the tree does not show are kept on them too.
    for (const TEnterprisePageLockInfo &lock : std::as_const(byPage))
        if (TBrimAbstractNode *n = ARoot->FindNodeByID(lock.PageID); n && n->LockStamp() <= AAskedAt)
            n->SetLockEidtorInfo(lock);
}
