/*
 * Implements the project's tree of folders, pages and masters: attributes, child lists, copying,
 * moving to the trash and team locks. A node finds its document by climbing its parents to a root
 * module that holds the pointer, so a detached node has no document and its setters tell nobody.
 * Changes pass through SetIsModified, which renews the change code, date and last editor, and
 * observers hear of them through the document's Notification object. Parents own their children,
 * so a node must leave its parent's list before it is deleted. In team projects deleted nodes can
 * stay in the list with a mark, and NodeItems filters them out.
 */
#include "UBrimDocumentNode.h"

#include "UBrimAbstractDocument.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// The provider lives inside the function so that it exists on first use, even if it is registered
// during static initialization. The reference lets RegisterCurrentUserProvider replace it.
TBrimCurrentUserProvider &UserProvider()
{
    static TBrimCurrentUserProvider provider;
    return provider;
}

constexpr int ChangeCodeLength = 10;

// Answers 0 both without a user and for a member ID that is not a number. The lock queries below
// read 0 as nobody.
int CurrentMemberIDAsInt()
{
    std::optional<TBrimNodeUser> user = CurrentNodeUser();
    if (!user)
        return 0;
    bool ok = false;
    int id = user->MemberID.toInt(&ok);
    return ok ? id : 0;
}

// Cuts every code unit below 33 from both ends, which means the control characters and the space.
// A tab followed by "A b" and a newline becomes "A b"; the inner space stays, and so would a
// no-break space at an end.
QString TrimControlChars(const QString &value)
{
    qsizetype b = 0, e = value.size();
    while (b < e && value.at(b).unicode() < 33)
        ++b;
    while (e > b && value.at(e - 1).unicode() < 33)
        --e;
    return value.mid(b, e - b);
}

} // namespace

void RegisterCurrentUserProvider(TBrimCurrentUserProvider AProvider) { UserProvider() = std::move(AProvider); }

std::optional<TBrimNodeUser> CurrentNodeUser()
{
    // Until a provider is registered the answer is the same as for no signed-in user, so callers
    // need only one check.
    return UserProvider() ? UserProvider()() : std::nullopt;
}


// --- construction ------------------------------------------------------------------

TBrimAbstractNode::TBrimAbstractNode(TBrimAbstractNode *AParentNode, const QString &AID)
{
    AssertTrue(!AID.isEmpty(), QStringLiteral("A node needs an ID."));
    FParentNode = AParentNode;
    FID = AID;
    FRandomCode = RandomString(ChangeCodeLength);
    // The lock record starts cleared, without a lock time: reading the local
    // time for every node made was a measurable part of opening a project.
    // Nobody is told about a node not yet in the tree.
    FLockEditor = TEnterprisePageLockInfo();
}

// Does not take the node out of its parent's list; whoever deletes a node must have detached it
// first, as RemoveNode does.
TBrimAbstractNode::~TBrimAbstractNode()
{
    if (FObservable) {
        FObservable->NotifyObservers(new TBrimNodeReleaseMessage(this), true);
        // Every observer must let go of a released node.
        Q_ASSERT(FObservable->GetObserverCount() == 0);
    }
    // The member list is emptied before the children die, so code reached from their release
    // messages finds no half-deleted siblings here.
    const QList<TBrimAbstractNode *> children = FNodeItems;
    FNodeItems.clear();
    qDeleteAll(children);
}

IObservable *TBrimAbstractNode::Observable()
{
    // The lock lets several threads ask at once and still get the same single object.
    QMutexLocker lock(&FObservableLock);
    if (!FObservable)
        FObservable = NewObservable();
    return FObservable.get();
}

// --- attributes --------------------------------------------------------------------

bool TBrimAbstractNode::DocumentIsTeam() const
{
    TBrimAbstractDocument *doc = GetDocument();
    return doc && doc->IsTeamProject();
}

// True implies that GetDocument is not null, which is why the setters below use the document
// without a further check.
bool TBrimAbstractNode::DocumentCanUpdate() const
{
    TBrimAbstractDocument *doc = GetDocument();
    return doc && doc->CanUpdate();
}

void TBrimAbstractNode::SetTitle(const QString &Value)
{
    if (Value.isEmpty() || Value == FTitle)
        return;
    FTitle = TrimControlChars(Value);
    if (DocumentCanUpdate())
        GetDocument()->Notification()->NotifyTitleChange(this);
    SetIsModified(true);
    FIsSpecialModified = true;
}

// The flag itself is stored in any case, but the change code, date and editor move only while the
// document accepts updates. A node outside a document therefore keeps its old ones.
void TBrimAbstractNode::SetIsModified(bool Value)
{
    FIsModified = Value;
    if (!DocumentCanUpdate())
        return;
    // Sent for false as well, and before the values below are renewed, so an observer reading them
    // during this notice still sees the previous ones.
    GetDocument()->Notification()->NotifyModifiedChange(this);
    if (Value) {
        FRandomCode = NewRandomString(FRandomCode, ChangeCodeLength);
        FIsDataModified = true;
        FModifiedDate = QDateTime::currentDateTime();
        // Without a user, or with a member ID that is not a number, the former last editor stays.
        if (std::optional<TBrimNodeUser> user = CurrentNodeUser()) {
            bool ok = false;
            int id = user->MemberID.toInt(&ok);
            if (ok)
                FLastEditor = id;
        }
    }
}

void TBrimAbstractNode::SetPageStatus(TBrimPageStatus Value)
{
    if (Value == FPageStatus)
        return;
    FPageStatus = Value;
    SetIsModified(true);
}

// Stamps the date even when the flag is cleared. Unlike SetIsModified it sends no notice and
// leaves the change code and last editor alone.
void TBrimAbstractNode::SetIsDataModified(bool Value)
{
    FIsDataModified = Value;
    FModifiedDate = QDateTime::currentDateTime();
}

// Deleting also collapses the node; clearing the mark does not expand it again.
void TBrimAbstractNode::SetIsDeleted(bool Value)
{
    FIsDeleted = Value;
    if (Value)
        FIsExpanded = false;
}

namespace {
// One counter for the nodes of all documents. Each lock setter below raises it and stores the
// result as the node's stamp, so a caller that remembered LockClock() can find later lock changes
// by their higher stamps.
quint64 GLockClock = 0;
}

quint64 TBrimAbstractNode::LockClock()
{
    return GLockClock;
}

void TBrimAbstractNode::SetLockEidtorInfo(const TEnterprisePageLockInfo &Value)
{
    FLockEditor = Value;
    // Stamped before the notice, so observers already see the new record and stamp together.
    FLockStamp = ++GLockClock;
    if (DocumentCanUpdate())
        GetDocument()->Notification()->NotifyNodeLockChange(this);
}

// Climbs one parent per call, so a node without a parent that holds no document itself answers
// null. Code that detaches a node must fetch the document beforehand.
TBrimAbstractDocument *TBrimAbstractNode::GetDocument() const
{
    return FParentNode ? FParentNode->GetDocument() : nullptr;
}

TBrimAbstractNode *TBrimAbstractNode::GetRootNode() const
{
    return FParentNode ? FParentNode->GetRootNode() : nullptr;
}

// Copies only the title and display state; ID, dates, lock and children are not taken over. The
// folder flag follows this node's own type, not the source's.
void TBrimAbstractNode::AssignFrom(TBrimAbstractNode *ASource)
{
    AssertTrue(ASource != nullptr, QStringLiteral("Nothing to copy from."));
    FTitle = ASource->FTitle;
    FIsExpanded = ASource->FIsExpanded;
    FPageStatus = ASource->FPageStatus;
    FIsShowNode = ASource->FIsShowNode;
    FIsFolder = FNodeDataType == ndtModuleData;
}

// --- outline numbers and titles -----------------------------------------------------

int TBrimAbstractNode::Level() const { return FParentNode ? FParentNode->Level() + 1 : 0; }

// Builds on the parent's stored number, so parents must be numbered before their children. The
// third child under "2" becomes "2.3"; under a root, whose number is empty, it becomes "3".
void TBrimAbstractNode::SetTitleIndex()
{
    if (Level() == 0) {
        FIndexTitle.clear();
        return;
    }
    const QList<TBrimAbstractNode *> siblings = FParentNode->NodeItems();
    // The position is counted in NodeItems, so marked-deleted siblings of a team project take no
    // number. A deleted node is not found there and gets 0, which TitleWithIndex does not show.
    const QString position = QString::number(siblings.indexOf(const_cast<TBrimAbstractNode *>(this)) + 1);
    FIndexTitle = FParentNode->FIndexTitle.isEmpty() ? position : FParentNode->FIndexTitle + u'.' + position;
}

QString TBrimAbstractNode::TitleWithIndex() const
{
    TBrimAbstractDocument *doc = GetDocument();
    bool showIndex = doc && doc->ProjectParam()->Params.FIsShowIndexTitle;
    if (FIsDeleted || IsParentDeleted() || !showIndex || FIndexTitle.isEmpty())
        return FTitle;
    return FIndexTitle + u' ' + FTitle;
}

QString TBrimAbstractNode::GetTreePath(const QString &ADelimiter) const
{
    if (!FParentNode)
        return FTitle;
    return FParentNode->GetTreePath(ADelimiter) + ADelimiter + FTitle;
}

// One hidden ancestor hides the whole branch. The root's own show flag is not consulted.
bool TBrimAbstractNode::IsShowNodeInTree() const
{
    if (!FParentNode)
        return true;
    return FIsShowNode && FParentNode->IsShowNodeInTree();
}

bool TBrimAbstractNode::IsParentDeleted() const
{
    for (TBrimAbstractNode *p = FParentNode; p; p = p->FParentNode)
        if (p->FIsDeleted)
            return true;
    return false;
}

bool TBrimAbstractNode::IsTrashNode() const
{
    TBrimAbstractDocument *doc = GetDocument();
    return doc && doc->TrashModule() && GetRootNode() == doc->TrashModule();
}

// --- children ------------------------------------------------------------------------

const QList<TBrimAbstractNode *> &TBrimAbstractNode::NodeItems() const
{
    // Outside team projects this is the live child list. In a team project it is a buffer refilled
    // on every call, shared with NodeItemsWithoutHide, so copy the result before recursing into
    // code that may ask this node again or change the tree.
    if (CurrentProjectType != ptTeamProject)
        return FNodeItems;
    FGetNodeList.clear();
    for (TBrimAbstractNode *n : FNodeItems)
        if (!n->FIsDeleted && !n->IsParentDeleted())
            FGetNodeList.append(n);
    return FGetNodeList;
}

const QList<TBrimAbstractNode *> &TBrimAbstractNode::NodeItemsWithoutHide() const
{
    const bool team = CurrentProjectType == ptTeamProject;
    FGetNodeList.clear();
    for (TBrimAbstractNode *n : FNodeItems) {
        if (!n->IsShowNodeInTree())
            continue;
        if (team && (n->FIsDeleted || n->IsParentDeleted()))
            continue;
        FGetNodeList.append(n);
    }
    return FGetNodeList;
}

void TBrimAbstractNode::AddNode(TBrimAbstractNode *ANode, bool AutoRename, bool IsNotify)
{
    InsertNode(-1, ANode, AutoRename, IsNotify);
}

// Strips trailing digits and counts up from the bare name. With "Page12" the result is "Page" if
// that is free, otherwise "Page1", "Page2" and so on. A title of digits only, such as "12", is
// first tried as it stands.
QString TBrimAbstractNode::MakeUniqueChildTitle(const QString &ATitle) const
{
    static const QRegularExpression trailingDigits(QStringLiteral("[0-9]\\d*$"));
    auto taken = [this](const QString &title) {
        // Hidden children count as taken, deleted ones do not, so a deleted node's title can be
        // used again.
        return std::any_of(FNodeItems.cbegin(), FNodeItems.cend(),
                           [&](TBrimAbstractNode *n) { return !n->FIsDeleted && n->FTitle == title; });
    };
    QString base = ATitle;
    QRegularExpressionMatch m = trailingDigits.match(ATitle);
    if (m.hasMatch())
        base = ATitle.left(m.capturedStart());
    QString candidate = base.isEmpty() ? ATitle : base;
    if (!IsValidFileName(candidate, false)) {
        candidate += u'1';
        if (!IsValidFileName(candidate, false))
            candidate.prepend(u'_');
    }
    int counter = 1;
    while (taken(candidate)) {
        candidate = base + QString::number(counter);
        ++counter;
    }
    return candidate;
}

// A negative or too large index appends. The node is not taken out of another parent's list;
// MoveToParent does that first.
void TBrimAbstractNode::InsertNode(int AIndex, TBrimAbstractNode *ANode, bool AutoRename, bool IsNotify)
{
    AssertTrue(ANode != nullptr, QStringLiteral("Can not insert a nil node."));
    if (AutoRename) {
        bool clash = std::any_of(FNodeItems.cbegin(), FNodeItems.cend(), [&](TBrimAbstractNode *n) {
            return !n->FIsDeleted && n->FTitle == ANode->FTitle;
        });
        if (clash)
            ANode->SetTitle(MakeUniqueChildTitle(ANode->FTitle));
    }
    // A node already in the list is taken out first so that it never appears twice. The index then
    // counts in the shortened list: with A, B, C, inserting A at 2 finds two entries left and
    // gives B, C, A.
    const qsizetype oldIndex = FNodeItems.indexOf(ANode);
    if (oldIndex >= 0)
        FNodeItems.removeAt(oldIndex);
    // In a team project a node already listed goes back to its old place whatever index was asked
    // for.
    if (DocumentIsTeam() && oldIndex >= 0)
        FNodeItems.insert(oldIndex, ANode);
    else if (AIndex < 0 || AIndex >= FNodeItems.size())
        FNodeItems.append(ANode);
    else
        FNodeItems.insert(AIndex, ANode);
    ANode->FParentNode = this;
    if (IsNotify) {
        // Adding to a team project also revives a node that was marked deleted.
        if (DocumentIsTeam()) {
            ANode->SetIsDataModified(true);
            ANode->FModifiedDate = QDateTime::currentDateTime();
            ANode->SetIsDeleted(false);
        }
        SetIsModified(true);
        NotifyTitleUpward();
    }
}

// Tells of this node and each ancestor up to the root, and stops at the first one whose document
// is missing or takes no updates.
void TBrimAbstractNode::NotifyTitleUpward()
{
    for (TBrimAbstractNode *n = this; n; n = n->FParentNode) {
        if (!n->DocumentCanUpdate())
            return;
        n->GetDocument()->Notification()->NotifyTitleChange(n);
    }
}

namespace {

// Lists children before their parent, so the removal notices run from the leaves upward.
void CollectPostOrder(TBrimAbstractNode *node, QList<TBrimAbstractNode *> &out)
{
    const QList<TBrimAbstractNode *> children = node->NodeItems();
    for (TBrimAbstractNode *c : children)
        CollectPostOrder(c, out);
    out.append(node);
}

} // namespace

void TBrimAbstractNode::RemoveNode(TBrimAbstractNode *ANode, bool IsNeedFree)
{
    if (!ANode || !FNodeItems.contains(ANode))
        return;
    // The document is reached through this node: the removed node loses its parent.
    TBrimAbstractDocument *doc = GetDocument();
    // Must come before the detaching below, since afterwards the node has no document and would
    // get no new change code or date.
    ANode->SetIsModified(true);
    FNodeItems.removeAll(ANode);
    ANode->FParentNode = nullptr;
    // Without IsNeedFree the caller becomes the owner of the detached node, and this node is not
    // marked modified.
    if (IsNeedFree) {
        QList<TBrimAbstractNode *> subtree;
        CollectPostOrder(ANode, subtree);
        // All notices go out while the whole subtree is still allocated, so observers may look at
        // any node in it. The IDs of pages and masters are also handed to the document as removed
        // items.
        for (TBrimAbstractNode *n : std::as_const(subtree)) {
            if (doc && n->IsPageOrMaster())
                doc->AddRemoveItem(n->FID);
            if (doc)
                doc->Notification()->NotifyRemoveNode(n, true);
        }
        delete ANode;
        SetIsModified(true);
    }
    NotifyTitleUpward();
}

void TBrimAbstractNode::RemoveAllNode(bool IsNeedFree)
{
    // Runs backwards so that removals do not shift entries still to come. The inner check covers a
    // list that shrank further during the notices.
    for (qsizetype i = FNodeItems.size() - 1; i >= 0; --i)
        if (i < FNodeItems.size())
            RemoveNode(FNodeItems.at(i), IsNeedFree);
}

// A null target leaves an attached node where it is. Titles are not made unique, so the new parent
// may end up with two equal ones.
void TBrimAbstractNode::MoveToParent(TBrimAbstractNode *AParentNode)
{
    if (AParentNode && AParentNode != FParentNode) {
        if (TBrimAbstractNode *old = FParentNode) {
            // Marked here because RemoveNode without freeing does not mark the parent.
            old->SetIsModified(true);
            old->RemoveNode(this, false);
        }
        AParentNode->AddNode(this, false, true);
        SetIsModified(true);
        AParentNode->SetIsModified(true);
    } else if (AParentNode == FParentNode) {
        SetIsModified(true);
    }
}

namespace {

// Detaches the pages and masters of a node's subtree into `collected` (children
// last to first, each child's subtree first) and frees the folders.
void DetachForTrash(TBrimAbstractDocument *doc, TBrimAbstractNode *node, QList<TBrimAbstractNode *> &collected)
{
    const QList<TBrimAbstractNode *> children = node->AllNodeItems();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        TBrimAbstractNode *child = children.at(i);
        // The child's own subtree goes first, so a page has already lost its children when the
        // assertion below checks it.
        DetachForTrash(doc, child, collected);
        if (child->IsPageOrMaster()) {
            AssertTrue(child->AllNodeItems().isEmpty(), QStringLiteral("A page keeps children on its way to the trash."));
            collected.append(child);
            if (doc)
                doc->Notification()->NotifyMoveToTrashNode(child, true);
            node->RemoveNode(child, false);
        }
    }
    // Only folders remain at this point, and they are freed.
    node->RemoveAllNode(true);
}

} // namespace

void TBrimAbstractNode::MoveToTrash()
{
    // Root modules belong to their document and never move.
    if (IsTrashNode() || IsRootNode())
        return;
    TBrimAbstractDocument *doc = GetDocument();
    if (!doc || !doc->TrashModule())
        return;
    // Recorded before the subtree is taken apart, while the node still has its children and its
    // place.
    if (doc->IsTeamProject() && doc->DeletedModule())
        doc->DeletedModule()->AddDeleteNodeByNode(this);
    TBrimAbstractNode *formerParent = FParentNode;
    QList<TBrimAbstractNode *> collected;
    DetachForTrash(doc, this, collected);
    if (IsPageOrMaster()) {
        collected.append(this);
        doc->Notification()->NotifyMoveToTrashNode(this, true);
        if (formerParent)
            formerParent->RemoveNode(this, false);
    } else if (formerParent) {
        // Frees this node. From here on only the local variables may be used, not members.
        formerParent->RemoveNode(this, true);
    } else {
        delete this;
    }
    // Collecting ran backwards; reversing restores reading order. With pages P1 and P2, where P2
    // holds P3, the list is P3, P2, P1 and becomes P1, P2, P3.
    std::reverse(collected.begin(), collected.end());
    // Every page lands directly under the trash module, so the former nesting is not kept.
    for (TBrimAbstractNode *n : std::as_const(collected))
        n->MoveToParent(doc->TrashModule());
    doc->Notification()->NotifyTrashChange();
    if (formerParent)
        formerParent->NotifyTitleUpward();
}

// Searches depth first through the unfiltered lists, so deleted and hidden nodes are found too.
// The node itself is not tested.
TBrimAbstractNode *TBrimAbstractNode::FindNodeByID(const QString &AID) const
{
    for (TBrimAbstractNode *c : FNodeItems) {
        if (c->FID == AID)
            return c;
        if (TBrimAbstractNode *found = c->FindNodeByID(AID))
            return found;
    }
    return nullptr;
}

// --- walks --------------------------------------------------------------------------

QList<TBrimAbstractNode *> TBrimAbstractNode::GetAllNodes(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const
{
    return TBrimDocumentFinder::GetAllNodes(this, true, IsIncludeSelf, ANodeTypes);
}

QList<TBrimAbstractNode *> TBrimAbstractNode::GetAllNodesWithoutHide(bool IsIncludeSelf, bool IsIncludeDeleted,
                                                                     TNodeDataTypes ANodeTypes,
                                                                     bool AIsContainsParentHide) const
{
    // The finder takes the deleted flag before the self flag, the reverse of this method's order.
    // Both are bool, so the compiler would not notice a swap.
    return TBrimDocumentFinder::GetAllNodesWithoutHide(this, IsIncludeDeleted, IsIncludeSelf, ANodeTypes,
                                                       AIsContainsParentHide);
}

int TBrimAbstractNode::GetAllNodeCount(bool IsIncludeSelf, bool IsIncludeDeleted, TNodeDataTypes ANodeTypes) const
{
    return TBrimDocumentFinder::GetAllNodeCount(this, IsIncludeDeleted, IsIncludeSelf, ANodeTypes);
}

QList<TBrimAbstractNode *> TBrimAbstractNode::GetAllVisibleNodes(bool IsIncludeSelf) const
{
    return TBrimDocumentFinder::GetAllVisibleNodes(this, IsIncludeSelf);
}

int TBrimAbstractNode::GetAllVisibleNodeCount(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const
{
    return TBrimDocumentFinder::GetAllVisibleNodeCount(this, IsIncludeSelf, ANodeTypes);
}

TBrimAbstractNode *TBrimAbstractNode::GetFirstNode(TNodeDataType ADataType) const
{
    TBrimAbstractDocument *doc = GetDocument();
    // The first and last searches go through the document's finder and need an attached node; the
    // previous and next searches below are static calls and do not make this check.
    AssertTrue(doc != nullptr, QStringLiteral("The node belongs to no document."));
    return doc->Finder()->GetFirstNode(ADataType, const_cast<TBrimAbstractNode *>(this));
}

TBrimAbstractNode *TBrimAbstractNode::GetFirstVisibleNode(TNodeDataType ADataType) const
{
    TBrimAbstractDocument *doc = GetDocument();
    AssertTrue(doc != nullptr, QStringLiteral("The node belongs to no document."));
    return doc->Finder()->GetFirstVisibleNode(ADataType, const_cast<TBrimAbstractNode *>(this));
}

TBrimAbstractNode *TBrimAbstractNode::GetLastNode(TNodeDataType ADataType) const
{
    TBrimAbstractDocument *doc = GetDocument();
    AssertTrue(doc != nullptr, QStringLiteral("The node belongs to no document."));
    return doc->Finder()->GetLastNode(ADataType, const_cast<TBrimAbstractNode *>(this));
}

TBrimAbstractNode *TBrimAbstractNode::GetPreviousNode(TNodeDataType ADataType) const
{
    return TBrimDocumentFinder::GetPreviousNode(this, ADataType);
}

TBrimAbstractNode *TBrimAbstractNode::GetNextNode(TNodeDataType ADataType) const
{
    return TBrimDocumentFinder::GetNextNode(this, ADataType);
}

QList<TBrimAbstractNode *> TBrimAbstractNode::GetAllParentsAndChildrenNode() const
{
    if (!FParentNode)
        return {};
    // Climbs to the ancestor just below the main module and lists its whole visible branch, so
    // siblings and their children are included as well. A root answers an empty list.
    const TBrimAbstractNode *top = this;
    while (top->FParentNode && top->FParentNode->NodeDataType() != ndtMainModuleData)
        top = top->FParentNode;
    return TBrimDocumentFinder::GetAllVisibleNodes(top, true);
}

// --- copies ---------------------------------------------------------------------------

void TBrimAbstractNode::InitTeamCreation(bool SetModifiedFlag)
{
    FAuthor = CurrentMemberIDAsInt();
    FCreateDate = QDateTime::currentDateTime();
    FModifiedDate = FCreateDate;
    FIsDeleted = false;
    // Sets the field directly, without the notice and new change code that SetIsModified would
    // bring.
    if (SetModifiedFlag)
        FIsModified = true;
    FSyncVersion = 0;
    FLastEditor = FAuthor;
}

// The copy points to the same parent but is not in that parent's list; the caller has to insert
// it. Any exception, also from a child, ends in a null answer.
TBrimAbstractNode *TBrimAbstractNode::Clone(bool ADeep, bool IsChangeID)
{
    TBrimAbstractNode *clone = nullptr;
    TBrimAbstractDocument *doc = GetDocument();
    try {
        const QString newID = IsChangeID ? NewGUIDString() : FID;
        // The parent pointer gives the copy access to the document before it is inserted, which
        // the team steps below rely on. Root modules answer null here and so can not be copied.
        clone = NewInstance(FParentNode, newID);
        AssertTrue(clone != nullptr, QStringLiteral("This node can not be copied."));
        clone->AssignFrom(this);
        if (DocumentIsTeam()) {
            clone->InitTeamCreation(false);
            clone->SetIsModified(true);
            clone->FSyncVersion = 0;
            clone->FLastEditor = clone->FAuthor;
            clone->SetLockInfoIsMine();
        }
        if (ADeep) {
            const QList<TBrimAbstractNode *> children = NodeItems();
            for (TBrimAbstractNode *c : children) {
                // The child's copy first points to the original parent; AddNode below gives it the
                // new one. Each nested call sends its own add notice, so observers hear of
                // children before their parent.
                TBrimAbstractNode *childClone = c->Clone(ADeep, IsChangeID);
                if (!childClone)
                    throw EBrimError(QStringLiteral("Can not copy the node %1.").arg(c->FTitle));
                clone->AddNode(childClone, true, true);
            }
        }
        if (clone->IsPageOrMaster() && doc) {
            doc->CloneHubs()->AddClonePair(FID, clone->FID);
            doc->CloneHubs()->RegisterClone(clone);
        }
    } catch (...) {
        // Also frees the child copies already added, since the copy owns them.
        delete clone;
        clone = nullptr;
    }
    NotifyTitleUpward();
    if (clone && doc)
        doc->Notification()->NotfiyAddNode(clone);
    return clone;
}

// --- team-project locks ----------------------------------------------------------------

void TBrimAbstractNode::SetDefaultLockInfo(bool IsNotified)
{
    FLockEditor = TEnterprisePageLockInfo();
    FLockEditor.LockTime = QDateTime::currentDateTime();
    FLockStamp = ++GLockClock;
    if (IsNotified && DocumentCanUpdate())
        GetDocument()->Notification()->NotifyNodeLockChange(this);
}

// Does nothing outside team projects or in preview. Without a current user only the page ID is
// set, with no new stamp and no notice.
void TBrimAbstractNode::SetLockInfoIsMine()
{
    if (IsPreviewAppMode || !DocumentIsTeam())
        return;
    FLockEditor.PageID = FID;
    if (std::optional<TBrimNodeUser> user = CurrentNodeUser()) {
        bool ok = false;
        int id = user->MemberID.toInt(&ok);
        FLockEditor.UserID = ok ? id : 0;
        FLockEditor.UserName = user->NickName;
        FLockEditor.UserEmail = user->Email;
        FLockEditor.LockTime = QDateTime::currentDateTime();
        FLockStamp = ++GLockClock;
        if (DocumentCanUpdate())
            GetDocument()->Notification()->NotifyNodeLockChange(this);
    }
}

// Outside team projects and in preview nobody competes for a page, so each node counts as held by
// the current user.
bool TBrimAbstractNode::IsLockedEditor() const
{
    if (CurrentProjectType != ptTeamProject || IsPreviewAppMode)
        return true;
    std::optional<TBrimNodeUser> user = CurrentNodeUser();
    return user && QString::number(FLockEditor.UserID) == user->MemberID;
}

bool TBrimAbstractNode::CanLockCurrentPage() const
{
    std::optional<TBrimNodeUser> user = CurrentNodeUser();
    const QString me = user ? user->MemberID : QString();
    // A node is free or already mine. Without a user the text is empty and matches no number, so
    // only an unlocked node passes.
    if (FLockEditor.UserID != 0 && QString::number(FLockEditor.UserID) != me)
        return false;
    const QList<TBrimAbstractNode *> below = TBrimDocumentFinder::GetAllVisibleNodes(this, false);
    // Any lock on a visible node below refuses, including one of the user's own.
    return std::none_of(below.cbegin(), below.cend(),
                        [](TBrimAbstractNode *n) { return n->FLockEditor.UserID != 0; });
}

// Joins the IDs with commas, empty if there are none. Outside team projects this lists all visible
// nodes, because IsLockedEditor is then true for each.
QString TBrimAbstractNode::GetAllVisibleMyLockNodesID(bool IsIncludeSelf) const
{
    QStringList ids;
    for (TBrimAbstractNode *n : TBrimDocumentFinder::GetAllVisibleNodes(this, IsIncludeSelf))
        if (n->IsLockedEditor())
            ids.append(n->FID);
    return ids.join(u',');
}

QString TBrimAbstractNode::GetAllVisibleNoLockNodesID(bool IsIncludeSelf) const
{
    QStringList ids;
    for (TBrimAbstractNode *n : TBrimDocumentFinder::GetAllVisibleNodes(this, IsIncludeSelf))
        if (n->FLockEditor.UserID == 0)
            ids.append(n->FID);
    return ids.join(u',');
}

// --- modules ------------------------------------------------------------------------------

TBrimModule::TBrimModule(TBrimAbstractNode *AParentNode, const QString &AID) : TBrimAbstractModule(AParentNode, AID)
{
    FNodeDataType = ndtModuleData;
}

TBrimAbstractNode *TBrimModule::NewInstance(TBrimAbstractNode *AParentNode, const QString &AID) const
{
    return new TBrimModule(AParentNode, AID);
}

void TBrimModule::CreateNew()
{
    if (DocumentIsTeam())
        InitTeamCreation(true);
    SetLockInfoIsMine();
}

// Has no parent, so the stored document pointer is what ties the whole tree to its document. The
// module constructor sets the plain folder type first; the body replaces it.
TBrimAbstractMainModule::TBrimAbstractMainModule(TBrimAbstractDocument *ADocument, TNodeDataType AKind)
    : TBrimModule(nullptr, NewGUIDString()), FDocument(ADocument)
{
    FNodeDataType = AKind;
}

TBrimAbstractNode *TBrimAbstractMainModule::NewInstance(TBrimAbstractNode *, const QString &) const
{
    return nullptr; // root modules are never copied
}

TBrimAbstractPage *TBrimAbstractMainModule::GetFirstPage() const
{
    // The cast relies on the finder answering only nodes of the page type; null stays null.
    return static_cast<TBrimAbstractPage *>(TBrimDocumentFinder::FirstBelow(this, ndtPageData));
}

TBrimAbstractPage *TBrimAbstractMainModule::GetFirstVisiblePage() const
{
    return static_cast<TBrimAbstractPage *>(TBrimDocumentFinder::FirstVisibleBelow(this, ndtPageData));
}

TBrimMainModule::TBrimMainModule(TBrimAbstractDocument *ADocument)
    : TBrimAbstractMainModule(ADocument, ndtMainModuleData)
{
}

TBrimMainTrashModule::TBrimMainTrashModule(TBrimAbstractDocument *ADocument)
    : TBrimAbstractMainModule(ADocument, ndtMainRecoveryModuleData)
{
}

// Starts the path of everything below with the title in brackets, as in "[Bin]/Page" for the
// delimiter "/".
QString TBrimMainTrashModule::GetTreePath(const QString &) const { return u'[' + FTitle + u']'; }

TBrimMainMasterModule::TBrimMainMasterModule(TBrimAbstractDocument *ADocument)
    : TBrimAbstractModule(nullptr, NewGUIDString()), FDocument(ADocument)
{
    FNodeDataType = ndtMasterModuleData;
}

TBrimAbstractNode *TBrimMainMasterModule::NewInstance(TBrimAbstractNode *, const QString &) const { return nullptr; }

// Sorts the stored list once. InsertNode does not look at the sort type, so masters added later
// stay where they were put until this is called again.
void TBrimMainMasterModule::SetSortType(TAssetSortType Value)
{
    FSortType = Value;
    if (Value == stSortByName) {
        std::stable_sort(FNodeItems.begin(), FNodeItems.end(), [](TBrimAbstractNode *a, TBrimAbstractNode *b) {
            return a->Title().compare(b->Title(), Qt::CaseInsensitive) < 0;
        });
    } else {
        // Oldest first; masters made on the same day keep their order.
        std::stable_sort(FNodeItems.begin(), FNodeItems.end(), [](TBrimAbstractNode *a, TBrimAbstractNode *b) {
            return a->CreateDate().date() < b->CreateDate().date();
        });
    }
}

QList<TBrimMasterPage *> TBrimMainMasterModule::ToArray() const
{
    QList<TBrimMasterPage *> masters;
    // Reads NodeItems, so in a team project masters marked deleted are left out.
    for (TBrimAbstractNode *n : NodeItems())
        if (n->NodeDataType() == ndtMasterPageData)
            masters.append(static_cast<TBrimMasterPage *>(n));
    return masters;
}
