/*
 * Brings a server's answer about page locks onto the page tree and words the refusal shown when
 * someone else holds a page. The lock service itself comes from a registered maker; without a
 * maker or a manager the caller gets null and has to check for it.
 */
#include "UProjectTeamLocks.h"

#include "UBrimDocumentNode.h"
#include "pcommon/language/UMessageID.h"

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
    // If a page has several records, the last one in the list wins.
    for (const TEnterprisePageLockInfo &lock : ALocks)
        byPage.insert(lock.PageID, lock);
    for (TBrimAbstractNode *n : ARoot->GetAllVisibleNodes(false)) {
        const auto lock = byPage.constFind(n->ID());
        // The node's lock changed after the request, so the answer is out of date for it: asked at
        // 5, a node stamped 7 keeps its state, one stamped 5 is overwritten.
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

namespace {
// Searches depth first, the node before its children, and returns the first one held by another
// user; a UserID of 0 counts as not held.
const TBrimAbstractNode *HeldByOther(const TBrimAbstractNode *ANode)
{
    if (!ANode)
        return nullptr;
    if (ANode->LockEidtorInfo().UserID != 0 && !ANode->IsLockedEditor())
        return ANode;
    for (const TBrimAbstractNode *child : ANode->NodeItems())
        if (const TBrimAbstractNode *held = HeldByOther(child))
            return held;
    return nullptr;
}
} // namespace

QString PageHeldRefusal(const TBrimAbstractNode *ANode)
{
    const TBrimAbstractNode *held = HeldByOther(ANode);
    if (!held)
        return QString();
    const TEnterprisePageLockInfo &lock = held->LockEidtorInfo();
    QString holder = lock.UserName.trimmed();
    if (holder.isEmpty())
        holder = lock.UserEmail.trimmed();
    if (holder.isEmpty())
        holder = QString::number(lock.UserID);
    QString text = MessageStrs[msgEnterprisePageHeldByOther];
    if (text.isEmpty())
        text = QStringLiteral("\"%s\" is being edited by %s. Ask them to release its editing permission first.");
    // One placeholder at a time: a title may hold "%s" itself.
    const qsizetype first = text.indexOf(QLatin1String("%s"));
    // The title's place is marked and filled last. With title "A%s" and holder "Ann" the title
    // stays "A%s"; put in first, it would become "AAnn".
    if (first >= 0)
        text.replace(first, 2, QStringLiteral("\x01"));
    text.replace(QLatin1String("%s"), holder);
    text.replace(QChar(0x01), held->Title());
    return text;
}
