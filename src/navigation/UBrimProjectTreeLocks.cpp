// Team page locks in the editor tree: the lock commands, the lock icon's
// click and the locking of nodes the member creates. The requests go through
// the team workspace's lock service; their answers come back as lock records
// on the nodes, which the items draw.
#include "UBrimProjectTree.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "pcommon/pages/UProjectTeamLocks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// In milliseconds. Used only for refusals caused by a lock further down the tree; the other
// refusals keep LockToast's default time.
constexpr int kTreeChildLockToastMs = 2000;

QString TreeLockMsgByLock()
{
    return ProjectMsg(msgEnterpriseProjectTreeCannotLockByLockHint,
                      "Unable to get the editing permission for this page is being edited by others.");
}

// The refusal for a node somebody else holds (or holds below it), naming the
// page and its holder.
QString TreeLockRefusal(const TBrimAbstractNode *ANode)
{
    // PageHeldRefusal gives an empty text when it has no holder to name, and the general message
    // stands in, so the user is told something either way.
    const QString named = PageHeldRefusal(ANode);
    return named.isEmpty() ? TreeLockMsgByLock() : named;
}

QString TreeLockMsgBySync()
{
    return ProjectMsg(msgEnterpriseProjectTreeCannotLockBySyncHint, "Please sync the project before any operation.");
}

QString TreeLockMyMemberID()
{
    // An empty result means no member is known, and TreeLockHeldByMe then treats every page as not
    // held by the user.
    const std::optional<TBrimNodeUser> user = CurrentNodeUser();
    return user ? user->MemberID : QString();
}

bool TreeLockHeldByMe(const TBrimAbstractNode *ANode)
{
    // The lock record keeps the holder as a number while the member's ID is text, so the two are
    // compared as decimal text: UserID 57 matches "57". UserID 0 means nobody holds the page and
    // is ruled out first.
    const QString me = TreeLockMyMemberID();
    return ANode->LockEidtorInfo().UserID != 0 && !me.isEmpty() && QString::number(ANode->LockEidtorInfo().UserID) == me;
}

// Appends the comma-separated IDs of a node list text.
void TreeLockAppendIDs(QStringList &AList, const QString &AText)
{
    // Empty parts are dropped, so "a,,b" adds two IDs and an empty text adds none.
    for (const QString &id : AText.split(u',', Qt::SkipEmptyParts))
        AList << id;
}

// A node and every node below it, each child's descendants before the child.
void TreeLockSubtreeIDs(const TBrimAbstractNode *ANode, QStringList &AOut)
{
    // ANode's own ID is not added here: CreatePageItemTree puts it in the list first. For children
    // B (with child C) and D the order is C, B, D.
    for (TBrimAbstractNode *child : ANode->NodeItems()) {
        TreeLockSubtreeIDs(child, AOut);
        AOut << child->ID();
    }
}

// A padlock, closed or open, in one colour.
QImage TreeLockPicture(QRgb AColour, bool AOpen)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is painted on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgba(AColour), 3.2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    if (AOpen) {
        shackle.moveTo(22, 15);
        shackle.lineTo(22, 10);
        shackle.arcTo(QRectF(14, 3, 16, 14), 0, 180);
    } else {
        shackle.moveTo(9, 15);
        shackle.lineTo(9, 11);
        // The arc starts at the left edge (9, 11), where the leg ended, and sweeps clockwise over
        // the top to (23, 11). The right leg then drops to y 15, just inside the body, which
        // starts at y 14.
        shackle.arcTo(QRectF(9, 4, 14, 14), 180, -180);
        shackle.lineTo(23, 15);
    }
    p.drawPath(shackle);
    // The body comes after the shackle and covers the ends of its legs. Without the pen its edge
    // gets no thick outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(AColour));
    p.drawRoundedRect(QRectF(5, 14, 22, 15), 3, 3);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 21), 2.5, 2.5);
    return image;
}

} // namespace

void TBrimProjectTree::InitLockBitmaps()
{
    // These are the three types ItemLockInfo hands out, so a type added there needs a picture here
    // as well.
    AddLockBitmap(ltLockMine, TreeLockPicture(0xFF2E9E4F, false));
    AddLockBitmap(ltLockOthers, TreeLockPicture(0xFFE85C00, false));
    AddLockBitmap(ltUnlock, TreeLockPicture(0xFFA0A0A0, true));
}

bool TBrimProjectTree::HasSyncID() const
{
    // An empty SyncID marks a team project that was never uploaded. Lock requests, the lock icon
    // and the locking of new nodes all stop when this is false.
    TBrimDocument *doc = Document();
    return doc && doc->IsTeamProject() && doc->EnterpriseParams() && !doc->EnterpriseParams()->SyncID.isEmpty();
}

bool TBrimProjectTree::IsTeamModified() const
{
    // While this is true UnLockPage and UnlockAllPages refuse and ask for a sync, so pages are not
    // given back with changes the team has not received.
    TBrimDocument *doc = Document();
    return doc && doc->EnterpriseParams() && doc->EnterpriseParams()->IsModified;
}

void TBrimProjectTree::LockToast(const QString &AText, int ADuration)
{
    // A handler set in OnLockToast takes the message over completely; the standard toast appears
    // only without one.
    if (OnLockToast)
        OnLockToast(AText, ADuration);
    else
        TToast::ShowToast(AText, true, ADuration);
}

// --- rules -------------------------------------------------------------------------------

bool TBrimProjectTree::CanLockPage() const
{
    const TBrimTreeItems &sel = MultiSelected();
    if (!HasSyncID() || IsRunningWorker() || !FCurrentClickItem || sel.isEmpty() || IsRoot(FCurrentClickItem))
        return false;
    // One held page anywhere in the selection is enough to refuse, even when the holder is the
    // user: with three pages selected and one of them already locked, the answer is false.
    if (std::any_of(sel.cbegin(), sel.cend(),
                    [](TBrimTreeViewItem *i) { return i->DataSource()->LockEidtorInfo().UserID != 0; }))
        return false;
    // Only the clicked item is asked whether it can be locked; the rest of the selection has just
    // been checked for holders.
    return FCurrentClickItem->DataSource()->CanLockCurrentPage();
}

bool TBrimProjectTree::CanUnLockPage() const
{
    // Looks at the clicked item alone. UnLockPage sorts out the other selected items itself and
    // skips those the user does not hold.
    return HasSyncID() && !IsRunningWorker() && FCurrentClickItem && !MultiSelected().isEmpty()
        && TreeLockHeldByMe(FCurrentClickItem->DataSource());
}

bool TBrimProjectTree::CanUnlockAllPages() const
{
    // Asks for a team project but not for a SyncID, so the command can still be called without
    // one; UnlockAllPages then answers with the sync message.
    TBrimDocument *doc = Document();
    if (!IsTeam() || !doc)
        return false;
    const QList<TBrimAbstractNode *> nodes = doc->MainModule()->GetAllVisibleNodes(false);
    return std::any_of(nodes.cbegin(), nodes.cend(), [](TBrimAbstractNode *n) { return TreeLockHeldByMe(n); });
}

// --- locking -----------------------------------------------------------------------------

void TBrimProjectTree::LockPage(TBrimAbstractNode *ANode)
{
    // Locking takes three steps, each started by the answer to the one before: check for a newer
    // version, refresh the lock records, then ask for the lock in LockAfterRefresh. A null ANode
    // stands for the whole selection.
    std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(FProjectManager);
    if (!locks)
        return;
    // The node may go while the requests run: it is found again by its ID.
    const QString nodeID = ANode ? ANode->ID() : QString();
    // The answers may arrive after the tree is gone. QPointer turns null then, so each callback
    // tests it before touching the tree.
    QPointer<TBrimProjectTree> self(this);
    locks->EnterpriseCheckNewVersion([self, nodeID](bool AHasNewer, const TEnterpriseCallBackInfo &AInfo) {
        if (!self)
            return;
        if (AInfo.Code != 0) {
            // Without a word from the service (it could not be reached) the
            // user still learns why the page stays locked.
            self->LockToast(AInfo.ServerMessage.isEmpty()
                                ? ProjectMsg(msgConnectionNetworkError, "Network connection error.")
                                : AInfo.ServerMessage);
            return;
        }
        if (AHasNewer) {
            self->LockToast(ProjectMsg(msgEnterpriseProjectTreeCannotLockByNewVersionHint,
                                       "A new version is detected. Please sync the project before editing."));
            return;
        }
        // The service object that began the check belongs to LockPage's scope, so the second
        // request gets one of its own.
        std::unique_ptr<IProjectTeamLocks> refresh = ProjectTeamLocks(self->FProjectManager);
        if (!refresh)
            return;
        // Read before the request goes out, so ApplyPageLocks gets the time of asking and not the
        // time the answer came in.
        const quint64 askedAt = TBrimAbstractNode::LockClock();
        refresh->EnterpriseGetPagesLockInfo(
            [self, nodeID, askedAt](const QList<TEnterprisePageLockInfo> &ALocks, const TEnterpriseCallBackInfo &AInfo2) {
                if (!self || AInfo2.Code != 0)
                    return;
                TBrimDocument *doc = self->Document();
                if (!doc)
                    return;
                // The records must be on the nodes before LockAfterRefresh runs, because
                // CanLockPage and the refusals read them from there.
                ApplyPageLocks(doc->MainModule(), ALocks, askedAt);
                self->LockAfterRefresh(nodeID);
            });
    });
}

void TBrimProjectTree::LockAfterRefresh(const QString &ANodeID)
{
    TBrimDocument *doc = Document();
    if (!doc)
        return;
    TBrimAbstractNode *node = nullptr;
    // An empty ID means the selection. An ID that is no longer found means the node went
    // meanwhile, and nothing is locked; falling through to the selection would lock pages nobody
    // asked for.
    if (!ANodeID.isEmpty()) {
        node = doc->MainModule()->FindNodeByID(ANodeID);
        if (!node)
            return;
    }
    if (!CanLockPage()) {
        if (!node) {
            const TBrimTreeItems sel = MultiSelected();
            LockToast(TreeLockRefusal(sel.isEmpty() ? nullptr : sel.first()->DataSource()));
        } else if (node->LockEidtorInfo().UserID != 0) {
            // A page the user already holds needs neither a request nor a message.
            if (!TreeLockHeldByMe(node))
                LockToast(TreeLockRefusal(node));
        } else {
            // Something below is held: by another member, who is named.
            const QString named = PageHeldRefusal(node);
            if (!named.isEmpty())
                LockToast(named, kTreeChildLockToastMs);
            else if (node->NodeDataType() == ndtModuleData)
                LockToast(ProjectMsg(msgEnterpriseProjectTreeCannotLockGroupByChildLockHint,
                                     "This folder is temporarily not editable for a child folder/page is being edited."),
                          kTreeChildLockToastMs);
            else
                LockToast(ProjectMsg(msgEnterpriseProjectTreeCannotLockPageByChildLockHint,
                                     "This page is temporarily not editable for a child folder/page is being edited."),
                          kTreeChildLockToastMs);
        }
        return;
    }
    QStringList ids;
    if (node) {
        // A request for this node is still open, so a second one is not sent.
        if (node->IsLockRequest())
            return;
        if (!node->CanLockCurrentPage()) {
            LockToast(TreeLockRefusal(node));
            return;
        }
        TreeLockAppendIDs(ids, node->GetAllVisibleNoLockNodesID(true));
    } else {
        const TBrimTreeItems sel = MultiSelected();
        if (!sel.first()->DataSource()->CanLockCurrentPage()) {
            LockToast(TreeLockRefusal(sel.first()->DataSource()));
            return;
        }
        // One item with an open request calls off the whole batch, before anything is sent.
        for (TBrimTreeViewItem *item : sel) {
            if (item->DataSource()->IsLockRequest())
                return;
            TreeLockAppendIDs(ids, item->DataSource()->GetAllVisibleNoLockNodesID(true));
        }
    }
    // Selected items can lie inside one another, so the same ID may have been collected twice.
    ids.removeDuplicates();
    if (ids.isEmpty())
        return;
    if (std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(FProjectManager))
        locks->EnterpriseLockPages(ids.join(u','), {});
}

void TBrimProjectTree::UnLockPage(TBrimAbstractNode *ANode)
{
    if (!CanUnLockPage())
        return;
    if (IsTeamModified()) {
        LockToast(TreeLockMsgBySync());
        return;
    }
    QStringList ids;
    // The climb to the enclosing folders below starts here: at the given node, or at the first
    // selected item.
    TBrimAbstractNode *first = ANode;
    if (ANode) {
        if (ANode->IsLockRequest())
            return;
        TreeLockAppendIDs(ids, ANode->GetAllVisibleMyLockNodesID(true));
    } else {
        const TBrimTreeItems sel = MultiSelected();
        if (std::any_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) { return i->DataSource()->IsLockRequest(); }))
            return;
        // The selection may mix pages held by the user with free ones or those of others; only the
        // user's own are given back.
        for (TBrimTreeViewItem *item : sel)
            if (TreeLockHeldByMe(item->DataSource()))
                TreeLockAppendIDs(ids, item->DataSource()->GetAllVisibleMyLockNodesID(true));
        first = sel.first()->DataSource();
    }
    // A folder cannot stay held above a page given back; a page above it is
    // a page of its own and stays with its holder.
    for (TBrimAbstractNode *p = first->ParentNode(); p && p->NodeDataType() != ndtMainModuleData; p = p->ParentNode())
        if (p->NodeDataType() == ndtModuleData)
            ids << p->ID();
    // For page P in folder B inside folder A the list is now P, B, A. The climb passes over pages
    // and ends at the main module, which is never sent. A folder may also have come in through the
    // selection, hence the removal of duplicates.
    ids.removeDuplicates();
    if (ids.isEmpty())
        return;
    if (std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(FProjectManager))
        locks->EnterpriseUnLockPages(ids.join(u','));
}

void TBrimProjectTree::UnlockAllPages()
{
    if (!CanUnlockAllPages())
        return;
    if (IsTeamModified() || !HasSyncID()) {
        LockToast(TreeLockMsgBySync());
        return;
    }
    QStringList ids;
    // Goes through the main module's nodes and ignores the selection, using the same test as
    // CanUnlockAllPages.
    for (TBrimAbstractNode *n : Document()->MainModule()->GetAllVisibleNodes(false))
        if (TreeLockHeldByMe(n))
            ids << n->ID();
    if (ids.isEmpty())
        return;
    if (std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(FProjectManager))
        locks->EnterpriseUnLockPages(ids.join(u','));
}

void TBrimProjectTree::LockImageClick(TBrimTreeViewItem *AItem)
{
    if (!AItem || !AItem->DataSource())
        return;
    // The item is selected and made the clicked one first, because CanLockPage, CanUnLockPage and
    // ItemClick work from that state and not from AItem.
    ClearSelection();
    SelectItems({AItem});
    SetCurrentClickItem(AItem);
    // The lock sits on the row: the page it belongs to opens as on any
    // click of the row, so the canvas shows what is being locked.
    ItemClick(AItem);
    std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(FProjectManager);
    // A guest's click still opens the page, as it has by now, but goes no further.
    if (!locks || locks->IsCurrentUserGuest())
        return;
    if (!HasSyncID()) {
        LockToast(TreeLockMsgBySync());
        return;
    }
    if (FProjectManager->CanSave())
        FProjectManager->Save();
    // The save may rebuild nothing, but the item is looked up again to be safe.
    TBrimAbstractNode *node = AItem->DataSource();
    if (node->IsLockRequest())
        return;
    // The icon is a toggle. A page held by somebody else also goes to LockPage: the records are
    // refreshed there, so a lock released meanwhile can be had, and otherwise the refusal names
    // the holder.
    if (TreeLockHeldByMe(node))
        UnLockPage(node);
    else
        LockPage(node);
}

// --- new nodes ---------------------------------------------------------------------------

void TBrimProjectTree::LockNewNodes(const QStringList &AIDs)
{
    // A project never uploaded has nobody else: its new nodes are the
    // member's already.
    if (AIDs.isEmpty() || !HasSyncID())
        return;
    std::unique_ptr<IProjectTeamLocks> locks = ProjectTeamLocks(FProjectManager);
    if (!locks)
        return;
    QPointer<TBrimProjectTree> self(this);
    TProjectManager *manager = FProjectManager;
    // The request mark is taken off the pages whatever the answer's code is; otherwise
    // IsLockRequest could keep blocking them after a failure.
    locks->EnterpriseLockPages(AIDs.join(u','), [self, manager](const QString &APagesID, const TEnterpriseCallBackInfo &) {
        if (!self)
            return;
        if (std::unique_ptr<IProjectTeamLocks> free = ProjectTeamLocks(manager))
            free->FreePagesLockRequest(APagesID);
    });
}

TBrimTreeViewItem *TBrimProjectTree::CreatePageItemTree(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent, int AIndex,
                                                        const std::function<void(TBrimTreeViewItem *)> &AProc)
{
    if (FNewNodeLock != nnlSubtree || !IsTeam())
        return TBrimSimpleProjectTree::CreatePageItemTree(ANode, AParent, AIndex, AProc);
    // The base method calls CreatePageItemTree again for each child. With the flag off those calls
    // go straight to the base, so the whole subtree is locked with one request instead of one per
    // level.
    FNewNodeLock = nnlNone;
    TBrimTreeViewItem *item = nullptr;
    try {
        item = TBrimSimpleProjectTree::CreatePageItemTree(ANode, AParent, AIndex, AProc);
    } catch (...) {
        // Restored before the exception travels on, so that nodes created later are still locked.
        FNewNodeLock = nnlSubtree;
        throw;
    }
    FNewNodeLock = nnlSubtree;
    // The node comes first and its descendants follow. The request is sent only once all their
    // items exist.
    QStringList ids{ANode->ID()};
    TreeLockSubtreeIDs(ANode, ids);
    LockNewNodes(ids);
    return item;
}
