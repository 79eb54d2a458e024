#pragma once
// The page-lock requests of the open team project as the editor tree needs
// them. The team workspace registers the maker; without one the tree sends
// no lock request.
#include "UBrimDocumentParams.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TBrimAbstractNode;
class TProjectManager;

class IProjectTeamLocks
{
public:
    using TNewVersionProc = std::function<void(bool AHasNewer, const TEnterpriseCallBackInfo &AInfo)>;
    using TLockListProc =
        std::function<void(const QList<TEnterprisePageLockInfo> &ALocks, const TEnterpriseCallBackInfo &AInfo)>;
    using TLockProc = std::function<void(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo)>;

    virtual ~IProjectTeamLocks() = default;
    virtual void EnterpriseCheckNewVersion(TNewVersionProc ACallBackProc) = 0;
    // Without a callback the answer is applied to the tree.
    virtual void EnterpriseGetPagesLockInfo(TLockListProc ACallBackProc) = 0;
    // Without a callback the default answer marks the pages and explains.
    virtual void EnterpriseLockPages(const QString &APagesID, TLockProc ACallBackProc) = 0;
    virtual void EnterpriseUnLockPages(const QString &APagesID) = 0;
    virtual void SetPagesLockRequest(const QString &APagesID) = 0;
    virtual void FreePagesLockRequest(const QString &APagesID) = 0;
    // A guest of the team may look but not take pages.
    virtual bool IsCurrentUserGuest() const = 0;
};

using TProjectTeamLocksMaker = std::function<std::unique_ptr<IProjectTeamLocks>(TProjectManager *)>;
// Null removes the maker.
void RegisterProjectTeamLocks(TProjectTeamLocksMaker AMaker);
// Null without a maker or without a manager.
std::unique_ptr<IProjectTeamLocks> ProjectTeamLocks(TProjectManager *AManager);

// Takes the service's list of page locks for the nodes below ARoot: a node
// it names gets its record, a visible node it leaves out gets none; each node
// changes once. AAskedAt is TBrimAbstractNode::LockClock() when the list was
// asked for: a node whose lock changed since (a page made or locked while the
// answer was under way) keeps what it has, for the list cannot know of it.
void ApplyPageLocks(TBrimAbstractNode *ARoot, const QList<TEnterprisePageLockInfo> &ALocks, quint64 AAskedAt);

// Why a member cannot edit or take a node: the page another member holds
// (the node, else the first one below it) named with its holder. Empty when
// nobody else holds any of them.
QString PageHeldRefusal(const TBrimAbstractNode *ANode);
