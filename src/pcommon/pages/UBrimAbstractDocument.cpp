/*
 * Walks, extends and cross-references the node tree of an open project, and decides which tree
 * changes a registered receiver hears of. The finder's static functions do the walking over
 * NodeItems(), and the document's own find and list methods call them with fixed filters on its
 * main or master tree. A new node is set up while notifications are suspended, then attached, then
 * announced through the adapter. Two indexes between pages are kept in step here: which pages link
 * to a page, and how often a page uses a master. The clone hub fills the first one when its
 * outermost bracket closes.
 */
#include "UBrimAbstractDocument.h"

#include <QMutexLocker>

namespace {

// Kinds of the three top modules, which GetNextNode and GetPreviousNode refuse as a target.
bool IsRootKind(TNodeDataType t)
{
    return t == ndtMainModuleData || t == ndtMasterModuleData || t == ndtMainRecoveryModuleData;
}

// Raises for the main and recovery module kinds before a first or last search starts. The master
// module kind passes this check, unlike in IsRootKind.
void CheckSearchKind(TNodeDataType t)
{
    if (t == ndtMainModuleData || t == ndtMainRecoveryModuleData)
        RaiseUnknownError();
}

} // namespace

// --- TBrimDocumentNotifyAdapter -----------------------------------------------------

bool TBrimDocumentNotifyAdapter::Open() const { return FReceiver && FDocument->CanUpdate(); }

// An unforced message is dropped, not queued, while there is no receiver or the suspend count is
// above zero. Nothing is replayed when notifications restart.
void TBrimDocumentNotifyAdapter::NotfiyAddNode(TBrimAbstractNode *ANode)
{
    if (Open())
        FReceiver->NotfiyAddNode(ANode);
}

void TBrimDocumentNotifyAdapter::NotifyRemoveNode(TBrimAbstractNode *ANode, bool AIsForceNotify)
{
    // Force bypasses the suspend count but still needs a receiver. The gate has been decided by
    // this point, so the receiver is handed true whatever the caller passed.
    if (FReceiver && (AIsForceNotify || FDocument->CanUpdate()))
        FReceiver->NotifyRemoveNode(ANode, true);
}

void TBrimDocumentNotifyAdapter::NotifyMoveToTrashNode(TBrimAbstractNode *ANode, bool AIsForceNotify)
{
    if (FReceiver && (AIsForceNotify || FDocument->CanUpdate()))
        FReceiver->NotifyMoveToTrashNode(ANode, true);
}

void TBrimDocumentNotifyAdapter::NotifyModifiedChange(TBrimAbstractNode *ANode)
{
    if (Open())
        FReceiver->NotifyModifiedChange(ANode);
}

void TBrimDocumentNotifyAdapter::NotifyTitleChange(TBrimAbstractNode *ANode)
{
    if (Open())
        FReceiver->NotifyTitleChange(ANode);
}

void TBrimDocumentNotifyAdapter::NotifyNodeLockChange(TBrimAbstractNode *ANode)
{
    if (Open())
        FReceiver->NotifyNodeLockChange(ANode);
}

void TBrimDocumentNotifyAdapter::NotifyTrashChange()
{
    if (Open())
        FReceiver->NotifyTrashChange();
}

// --- TBrimDocumentFinder ---------------------------------------------------------------

TBrimDocumentFinder::TBrimDocumentFinder(TBrimAbstractDocument *ADocument) : FDocument(ADocument)
{
    AssertTrue(ADocument != nullptr, QStringLiteral("The finder needs a document."));
}

// Depth-first search that tests a child before anything below it, so a match higher on the same
// branch wins. Deleted nodes count as matches here; FirstVisibleBelow is the variant that leaves
// them out.
TBrimAbstractNode *TBrimDocumentFinder::FirstBelow(const TBrimAbstractNode *ANode, TNodeDataType ADataType)
{
    const QList<TBrimAbstractNode *> children = ANode->NodeItems();
    for (TBrimAbstractNode *c : children) {
        if (c->NodeDataType() == ADataType)
            return c;
        if (TBrimAbstractNode *found = FirstBelow(c, ADataType))
            return found;
    }
    return nullptr;
}

TBrimAbstractNode *TBrimDocumentFinder::FirstVisibleBelow(const TBrimAbstractNode *ANode, TNodeDataType ADataType)
{
    // A deleted start node hides its whole subtree, even children that do not carry the flag
    // themselves.
    if (ANode->IsDeleted())
        return nullptr;
    const QList<TBrimAbstractNode *> children = ANode->NodeItems();
    for (TBrimAbstractNode *c : children) {
        // Skipping the child also skips everything under it, so a live page inside a deleted
        // folder is not found.
        if (c->IsDeleted())
            continue;
        if (c->NodeDataType() == ADataType)
            return c;
        if (TBrimAbstractNode *found = FirstVisibleBelow(c, ADataType))
            return found;
    }
    return nullptr;
}

// Mirror image of FirstBelow: children are taken from last to first, and what lies below a child
// is tried before the child itself. With pages A and B, where B holds page C, the search enters B,
// finds C and answers C; B would be the answer if nothing below it matched.
TBrimAbstractNode *TBrimDocumentFinder::LastBelow(const TBrimAbstractNode *ANode, TNodeDataType ADataType)
{
    const QList<TBrimAbstractNode *> children = ANode->NodeItems();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        TBrimAbstractNode *c = children.at(i);
        if (TBrimAbstractNode *found = LastBelow(c, ADataType))
            return found;
        if (c->NodeDataType() == ADataType)
            return c;
    }
    return nullptr;
}

// Shared body of the two first-node searches, which differ in the ASearch function they pass.
// Pages and folders start from the main module when no start node is given, and a missing module
// gives null rather than an error.
TBrimAbstractNode *TBrimDocumentFinder::FirstOfKind(TNodeDataType ADataType, TBrimAbstractNode *AFindNode,
                                                    TBrimAbstractNode *(*ASearch)(const TBrimAbstractNode *,
                                                                                  TNodeDataType)) const
{
    CheckSearchKind(ADataType);
    if (ADataType == ndtPageData || ADataType == ndtModuleData) {
        TBrimAbstractNode *start = AFindNode ? AFindNode : FDocument->MainModule();
        return start ? ASearch(start, ADataType) : nullptr;
    }
    if (AFindNode)
        return ASearch(AFindNode, ADataType);
    return FDocument->MasterModule() ? LastBelow(FDocument->MasterModule(), ndtMasterPageData) : nullptr;
}

TBrimAbstractNode *TBrimDocumentFinder::GetFirstNode(TNodeDataType ADataType, TBrimAbstractNode *AFindNode) const
{
    return FirstOfKind(ADataType, AFindNode, &FirstBelow);
}

TBrimAbstractNode *TBrimDocumentFinder::GetFirstVisibleNode(TNodeDataType ADataType, TBrimAbstractNode *AFindNode) const
{
    return FirstOfKind(ADataType, AFindNode, &FirstVisibleBelow);
}

TBrimAbstractNode *TBrimDocumentFinder::GetLastNode(TNodeDataType ADataType, TBrimAbstractNode *AFindNode) const
{
    CheckSearchKind(ADataType);
    TBrimAbstractNode *start = AFindNode;
    // The default start depends on the kind: pages and folders live under the main module, other
    // kinds are looked up under the master module. The casts give both branches of the conditional
    // one common pointer type.
    if (!start)
        start = (ADataType == ndtPageData || ADataType == ndtModuleData)
                    ? static_cast<TBrimAbstractNode *>(FDocument->MainModule())
                    : static_cast<TBrimAbstractNode *>(FDocument->MasterModule());
    return start ? LastBelow(start, ADataType) : nullptr;
}

// Looks below the node first, then through its later siblings, then through the later siblings of
// each ancestor, until the root has no parent to climb to. Deleted nodes are not filtered out.
// Null means nothing further on matches.
TBrimAbstractNode *TBrimDocumentFinder::GetNextNode(const TBrimAbstractNode *ANode, TNodeDataType ADataType)
{
    AssertTrue(ANode != nullptr, QStringLiteral("GetNextNode needs a node."));
    AssertTrue(!IsRootKind(ADataType), QStringLiteral("GetNextNode can not look for a root module."));
    if (TBrimAbstractNode *found = FirstBelow(ANode, ADataType))
        return found;
    for (const TBrimAbstractNode *cur = ANode; cur->ParentNode(); cur = cur->ParentNode()) {
        const QList<TBrimAbstractNode *> siblings = cur->ParentNode()->NodeItems();
        // indexOf gives -1 when the parent does not list the node. The start index is then 0, and
        // the test i > 0 stops the loop, so the siblings are not searched from the beginning by
        // mistake.
        for (qsizetype i = siblings.indexOf(const_cast<TBrimAbstractNode *>(cur)) + 1; i > 0 && i < siblings.size(); ++i) {
            TBrimAbstractNode *s = siblings.at(i);
            if (TBrimAbstractNode *found = FirstBelow(s, ADataType))
                return found;
            if (s->NodeDataType() == ADataType)
                return s;
        }
    }
    return nullptr;
}

// Steps backwards in pre-order. With page A holding pages B and C, followed by page D: from D the
// answer is C, from C it is B, and from B it is the parent A.
TBrimAbstractNode *TBrimDocumentFinder::GetPreviousNode(const TBrimAbstractNode *ANode, TNodeDataType ADataType)
{
    AssertTrue(ANode != nullptr, QStringLiteral("GetPreviousNode needs a node."));
    AssertTrue(!IsRootKind(ADataType), QStringLiteral("GetPreviousNode can not look for a root module."));
    for (const TBrimAbstractNode *cur = ANode; cur->ParentNode(); cur = cur->ParentNode()) {
        TBrimAbstractNode *parent = cur->ParentNode();
        const QList<TBrimAbstractNode *> siblings = parent->NodeItems();
        // A node its parent does not list gives -2 here, so the loop is skipped and the parent is
        // tested next.
        for (qsizetype i = siblings.indexOf(const_cast<TBrimAbstractNode *>(cur)) - 1; i >= 0; --i) {
            TBrimAbstractNode *s = siblings.at(i);
            if (TBrimAbstractNode *found = LastBelow(s, ADataType))
                return found;
            if (s->NodeDataType() == ADataType)
                return s;
        }
        // A parent comes before its children in pre-order, so it is tested once the earlier
        // siblings are used up.
        if (parent->NodeDataType() == ADataType)
            return parent;
    }
    return nullptr;
}

namespace {

// Appends matches in pre-order. The deleted test applies to each node on its own and does not stop
// the descent: with includeDeleted false, a deleted folder is left out while an unflagged page
// inside it is still collected.
void CollectAll(const TBrimAbstractNode *node, bool includeDeleted, TNodeDataTypes types,
                QList<TBrimAbstractNode *> &out)
{
    const QList<TBrimAbstractNode *> children = node->NodeItems();
    for (TBrimAbstractNode *c : children) {
        if (types.Contains(c->NodeDataType()) && (includeDeleted || !c->IsDeleted()))
            out.append(c);
        CollectAll(c, includeDeleted, types, out);
    }
}

// Same walk as CollectAll with one more condition on each node. A node that fails it is left out,
// but its children are still visited and judged by themselves.
void CollectWithoutHide(const TBrimAbstractNode *node, bool includeDeleted, TNodeDataTypes types,
                        bool containsParentHide, QList<TBrimAbstractNode *> &out)
{
    const QList<TBrimAbstractNode *> children = node->NodeItems();
    for (TBrimAbstractNode *c : children) {
        // The flag picks which of the node's two display tests applies; both filters above it in
        // the tree stay with the node's own methods.
        bool shown = containsParentHide ? c->IsShowNode() : c->IsShowNodeInTree();
        if (types.Contains(c->NodeDataType()) && (includeDeleted || !c->IsDeleted()) && shown)
            out.append(c);
        CollectWithoutHide(c, includeDeleted, types, containsParentHide, out);
    }
}

// Prunes at a deleted node instead of stepping over it, so nothing below one is reported. A null
// types pointer means every kind is accepted, which differs from an empty set.
void CollectVisible(const TBrimAbstractNode *node, const TNodeDataTypes *types, QList<TBrimAbstractNode *> &out)
{
    const QList<TBrimAbstractNode *> children = node->NodeItems();
    for (TBrimAbstractNode *c : children) {
        if (c->IsDeleted())
            continue;
        if (!types || types->Contains(c->NodeDataType()))
            out.append(c);
        CollectVisible(c, types, out);
    }
}

} // namespace

// A null start gives an empty list, so callers may pass a module that does not exist. The start
// node must pass the same kind and deleted filters as its descendants to be included.
QList<TBrimAbstractNode *> TBrimDocumentFinder::GetAllNodes(const TBrimAbstractNode *ANode, bool IsIncludeDeleted,
                                                            bool IsIncludeSelf, TNodeDataTypes ANodeTypes)
{
    QList<TBrimAbstractNode *> out;
    if (!ANode)
        return out;
    if (IsIncludeSelf && ANodeTypes.Contains(ANode->NodeDataType()) && (IsIncludeDeleted || !ANode->IsDeleted()))
        out.append(const_cast<TBrimAbstractNode *>(ANode));
    CollectAll(ANode, IsIncludeDeleted, ANodeTypes, out);
    return out;
}

QList<TBrimAbstractNode *> TBrimDocumentFinder::GetAllNodesWithoutHide(const TBrimAbstractNode *ANode,
                                                                       bool IsIncludeDeleted, bool IsIncludeSelf,
                                                                       TNodeDataTypes ANodeTypes,
                                                                       bool AIsContainsParentHide)
{
    QList<TBrimAbstractNode *> out;
    // The start node is tested with IsShowNodeInTree whatever AIsContainsParentHide says; the flag
    // affects the descendants only. A start that fails gives an empty list even when IsIncludeSelf
    // is false.
    if (!ANode || !ANode->IsShowNodeInTree())
        return out;
    if (IsIncludeSelf && ANodeTypes.Contains(ANode->NodeDataType()) && (IsIncludeDeleted || !ANode->IsDeleted()))
        out.append(const_cast<TBrimAbstractNode *>(ANode));
    CollectWithoutHide(ANode, IsIncludeDeleted, ANodeTypes, AIsContainsParentHide, out);
    return out;
}

// Takes nodes of every kind, the start node included on request without a kind test. A null or
// deleted start gives an empty list.
QList<TBrimAbstractNode *> TBrimDocumentFinder::GetAllVisibleNodes(const TBrimAbstractNode *ANode, bool IsIncludeSelf)
{
    QList<TBrimAbstractNode *> out;
    if (!ANode || ANode->IsDeleted())
        return out;
    if (IsIncludeSelf)
        out.append(const_cast<TBrimAbstractNode *>(ANode));
    CollectVisible(ANode, nullptr, out);
    return out;
}

QList<TBrimAbstractNode *> TBrimDocumentFinder::GetAllVisibleNodes(const TBrimAbstractNode *ANode, bool IsIncludeSelf,
                                                                   TNodeDataTypes ANodeTypes)
{
    QList<TBrimAbstractNode *> out;
    if (!ANode || ANode->IsDeleted())
        return out;
    if (IsIncludeSelf && ANodeTypes.Contains(ANode->NodeDataType()))
        out.append(const_cast<TBrimAbstractNode *>(ANode));
    CollectVisible(ANode, &ANodeTypes, out);
    return out;
}

// Lists deleted pages too, and ANode itself if it is a page. The downcast rests on the ndtPageData
// filter, so the two must change together.
QList<TBrimPage *> TBrimDocumentFinder::GetAllPages(const TBrimAbstractNode *ANode)
{
    QList<TBrimPage *> pages;
    for (TBrimAbstractNode *n : GetAllNodes(ANode, true, true, {ndtPageData}))
        pages.append(static_cast<TBrimPage *>(n));
    return pages;
}

int TBrimDocumentFinder::GetAllNodeCount(const TBrimAbstractNode *ANode, bool IsIncludeDeleted, bool IsIncludeSelf,
                                         TNodeDataTypes ANodeTypes)
{
    return int(GetAllNodes(ANode, IsIncludeDeleted, IsIncludeSelf, ANodeTypes).size());
}

int TBrimDocumentFinder::GetAllVisibleNodeCount(const TBrimAbstractNode *ANode, bool IsIncludeSelf,
                                                TNodeDataTypes ANodeTypes)
{
    return int(GetAllVisibleNodes(ANode, IsIncludeSelf, ANodeTypes).size());
}

// Deleted pages are counted, but ANode itself is not. When ANode is a page, the result is one less
// than the length of GetAllPages for the same node.
int TBrimDocumentFinder::GetAllPageCount(const TBrimAbstractNode *ANode)
{
    return GetAllNodeCount(ANode, true, false, {ndtPageData});
}

// --- TBrimDeletedNodesModule ---------------------------------------------------------------

TBrimDeletedNodesModule::~TBrimDeletedNodesModule()
{
    // The module owns the records in both lists; pointers handed out by FindNodeData end with it.
    qDeleteAll(PageItems);
    qDeleteAll(MasterItems);
}

TBrimDeletedNodeData *TBrimDeletedNodesModule::FindNodeData(const QString &AID,
                                                            const QList<TBrimDeletedNodeData *> &AItems)
{
    for (TBrimDeletedNodeData *d : AItems)
        if (d->ID == AID)
            return d;
    return nullptr;
}

// Records a whole subtree, children before their parent, by copying values out of the nodes. The
// records hold no pointer to the nodes, so those may be freed afterwards.
void TBrimDeletedNodesModule::AddDeleteNodeByNode(TBrimAbstractNode *ANode)
{
    if (!ANode)
        return;
    const QList<TBrimAbstractNode *> children = ANode->NodeItems();
    for (TBrimAbstractNode *c : children)
        AddDeleteNodeByNode(c);
    // A node with sync version 0 gets no record, and neither does an ID already listed, so
    // repeated calls add no duplicates. The children were handled above, so they are recorded even
    // when this node is skipped.
    if (ANode->SyncVersion() == 0 || FindNodeData(ANode->ID(), PageItems))
        return;
    auto *d = new TBrimDeletedNodeData;
    d->ID = ANode->ID();
    d->Title = ANode->Title();
    d->IsFloder = !ANode->IsPageOrMaster();
    d->IsDeleted = true;
    d->Author = ANode->Author();
    d->SyncVersion = ANode->SyncVersion();
    d->IsModified = true;
    d->LastEditor = ANode->LastEditor();
    d->CreatedateDate = ANode->CreateDate();
    d->ModifiedDate = ANode->ModifiedDate();
    d->NodeDataType = ANode->NodeDataType();
    PageItems.append(d);
}

// --- TBrimCloneNodeHubs ----------------------------------------------------------------------

void TBrimCloneNodeHubs::BeforeClone()
{
    // Only the outermost bracket starts from empty lists. A nested one must keep the pairs
    // gathered so far, because links are re-pointed for all of them together.
    if (FReferenceCount == 0) {
        FCloneNewItems.clear();
        FIdDictionary.clear();
    }
    ++FReferenceCount;
}

// A second pair for the same source replaces the first, so links follow the latest copy.
void TBrimCloneNodeHubs::AddClonePair(const QString &ASourceID, const QString &ACloneID)
{
    FIdDictionary.insert(ASourceID, ACloneID);
}

void TBrimCloneNodeHubs::RegisterClone(TBrimAbstractNode *AClone)
{
    AssertTrue(AClone != nullptr, QStringLiteral("Can not register a nil clone."));
    // Folders hold no links to rewrite, so they are ignored. Pages are kept as bare pointers and
    // must stay alive until the outermost AfterClone.
    if (!AClone->IsPageOrMaster())
        return;
    auto *page = static_cast<TBrimAbstractPage *>(AClone);
    if (!FCloneNewItems.contains(page))
        FCloneNewItems.append(page);
}

QString TBrimCloneNodeHubs::GetCloneID(const QString &ASourceID) const { return FIdDictionary.value(ASourceID); }

// Closes one bracket; the links are rewritten when the count reaches zero. If page A links to page
// B and they are copied as A2 and B2, the link in A2 still names B until this pass turns it into
// B2. Waiting for the last bracket matters because B may be copied after A.
void TBrimCloneNodeHubs::AfterClone()
{
    if (FReferenceCount > 0)
        --FReferenceCount;
    if (FReferenceCount != 0)
        return;
    const QList<TBrimAbstractPage *> clones = FCloneNewItems;
    for (TBrimAbstractPage *clone : clones) {
        TBrimAbstractPageDocument *doc = clone->AbstractPageDocument();
        if (!doc)
            continue;
        doc->TraversalAllLink([&](const QString &controlID, pugi::xml_node link) {
            const QString target = ReadAttrStr(link, QStringLiteral("targetPageID"), QString());
            const QString cloneTarget = FIdDictionary.value(target);
            // A link whose target was not copied finds no pair and keeps pointing at the original
            // page.
            if (target.isEmpty() || cloneTarget.isEmpty())
                return;
            WriteAttrStr(link, QStringLiteral("targetPageID"), cloneTarget);
            TBrimAbstractPage *targetNode = FDocument->FindPageByID(cloneTarget);
            // A target may be a page or a master, and each lookup covers one kind.
            if (!targetNode)
                targetNode = FDocument->FindMasterByID(cloneTarget);
            if (!targetNode)
                return;
            // The target records who links to it. CleanLinkPageReferenceWhenRemovePage depends on
            // these entries to find the pages to repair when the target goes away.
            TBrimComLinkSource *entry = targetNode->LinkSources()->CreateComLinkSource();
            entry->SetComID(controlID);
            entry->SetSourcePageID(clone->ID());
        });
    }
    // Drops the page pointers and IDs, so nothing is held between one copy operation and the next.
    FCloneNewItems.clear();
    FIdDictionary.clear();
}

// --- TBrimAbstractDocument ----------------------------------------------------------------------

TBrimAbstractDocument::TBrimAbstractDocument()
    : FFinder(std::make_unique<TBrimDocumentFinder>(this)),
      FPageDataManagement(std::make_shared<TBrimDocumentPageDataManagement>()),
      FPageParam(std::make_unique<TBrimPageParam>()),
      FProjectParam(std::make_unique<TBrimProjectParam>()),
      FPreviewParam(std::make_unique<TBrimPreviewParam>()),
      FColorParams(std::make_unique<TBrimColorParams>()),
      FEnterpriseParam(std::make_unique<TBrimEnterpriseParam>())
{
    FPageDataManagement->SetWorkerMode(wmManualManagement);
    // The callback captures this and calls a pure virtual method. It must therefore not run before
    // the derived class is built or after it has been destroyed.
    FPageDataManagement->RegisterCleanPageDataEvent([this](TBrimAbstractPage *page) { SavePageToDataStore(page); });
}

TBrimAbstractDocument::~TBrimAbstractDocument() = default;

void TBrimAbstractDocument::SuspendNotification() { ++FRefUpdateCount; }

// Undoes one SuspendNotification. Calls nest, so after two suspends the first restart leaves the
// gate closed. The count stops at zero, so a surplus restart cannot unbalance later pairs.
void TBrimAbstractDocument::RestartNotification()
{
    if (FRefUpdateCount > 0)
        --FRefUpdateCount;
}

// One changed module among the three is enough, and a missing module counts as unchanged.
bool TBrimAbstractDocument::IsModified() const
{
    return (MainModule() && MainModule()->IsModified()) || (MasterModule() && MasterModule()->IsModified())
           || (TrashModule() && TrashModule()->IsModified());
}

// Passes the value to the main module only, while IsModified also asks the master and trash
// modules.
void TBrimAbstractDocument::SetIsModified(bool Value)
{
    if (MainModule())
        MainModule()->SetIsModified(Value);
}

TBrimDocumentNotifyAdapter *TBrimAbstractDocument::Notification()
{
    // The lock covers the first creation of the adapter, so two threads asking at once get the
    // same one. It does not cover later calls on the returned pointer.
    QMutexLocker lock(&FLock);
    if (!FNotifyAdapter)
        FNotifyAdapter = std::make_unique<TBrimDocumentNotifyAdapter>(this);
    return FNotifyAdapter.get();
}

void TBrimAbstractDocument::RegisterDocumentNotify(std::shared_ptr<IDocumentNotify> ADocumentNotify)
{
    Notification()->RegisterDocumentNotify(std::move(ADocumentNotify));
}

TBrimCloneNodeHubs *TBrimAbstractDocument::CloneHubs()
{
    if (!FCloneHubs)
        FCloneHubs = std::make_unique<TBrimCloneNodeHubs>(this);
    return FCloneHubs.get();
}

void TBrimAbstractDocument::AddRemoveItem(const QString &AID)
{
    if (!FRemoveItems.contains(AID))
        FRemoveItems.append(AID);
}

// The main tree is asked first and the master tree only when that finds nothing. The trash module
// is not searched.
TBrimAbstractNode *TBrimAbstractDocument::FindNodeByID(const QString &AID) const
{
    TBrimAbstractNode *n = MainModule() ? MainModule()->FindNodeByID(AID) : nullptr;
    if (!n && MasterModule())
        n = MasterModule()->FindNodeByID(AID);
    return n;
}

// Looks in the main tree without testing the deleted flags. An ID that belongs to a folder gives
// null.
TBrimPage *TBrimAbstractDocument::FindAllPageByID(const QString &AID) const
{
    TBrimAbstractNode *n = MainModule() ? MainModule()->FindNodeByID(AID) : nullptr;
    return n && n->NodeDataType() == ndtPageData ? static_cast<TBrimPage *>(n) : nullptr;
}

TBrimPage *TBrimAbstractDocument::FindPageByID(const QString &AID) const
{
    TBrimPage *p = FindAllPageByID(AID);
    // In a team project a page counts as gone when it or a parent is deleted. Other projects skip
    // this test, so there the result equals FindAllPageByID.
    if (p && IsTeamProject() && (p->IsDeleted() || p->IsParentDeleted()))
        return nullptr;
    return p;
}

TBrimMasterPage *TBrimAbstractDocument::FindMasterByID(const QString &AID) const
{
    TBrimAbstractNode *n = MasterModule() ? MasterModule()->FindNodeByID(AID) : nullptr;
    if (!n || n->NodeDataType() != ndtMasterPageData)
        return nullptr;
    // Same rule as in FindPageByID: deleted masters are hidden in team projects only.
    if (IsTeamProject() && (n->IsDeleted() || n->IsParentDeleted()))
        return nullptr;
    return static_cast<TBrimMasterPage *>(n);
}

QList<TBrimAbstractNode *> TBrimAbstractDocument::GetAllNodes(TNodeDataTypes ANodeTypes) const
{
    // Leaves out deleted nodes and the main module itself, whereas GetAllPages below includes
    // deleted pages.
    return TBrimDocumentFinder::GetAllNodes(MainModule(), false, false, ANodeTypes);
}

QList<TBrimPage *> TBrimAbstractDocument::GetAllPages() const { return TBrimDocumentFinder::GetAllPages(MainModule()); }

int TBrimAbstractDocument::GetAllPageCount() const { return TBrimDocumentFinder::GetAllPageCount(MainModule()); }

QList<TBrimPage *> TBrimAbstractDocument::GetAllPagesWithoutHide(bool AIsContainParentHide) const
{
    QList<TBrimPage *> pages;
    for (TBrimAbstractNode *n :
         TBrimDocumentFinder::GetAllNodesWithoutHide(MainModule(), false, false, {ndtPageData}, AIsContainParentHide))
        pages.append(static_cast<TBrimPage *>(n));
    return pages;
}

TBrimAbstractPage *TBrimAbstractDocument::GetFirstPage() const
{
    return MainModule() ? MainModule()->GetFirstPage() : nullptr;
}

TBrimAbstractPage *TBrimAbstractDocument::GetFirstVisiblePage() const
{
    return MainModule() ? MainModule()->GetFirstVisiblePage() : nullptr;
}

// Calls AProc for each node of the wanted kinds, main tree first, then the trash module if asked,
// then the masters. Deleted nodes are included. The trash module is visited only when pages or
// folders are among the kinds.
void TBrimAbstractDocument::TraverseAllNodes(const std::function<void(TBrimAbstractNode *)> &AProc,
                                             TNodeDataTypes ADataTypes, bool ATraverseRecovery) const
{
    AssertTrue(!ADataTypes.Contains(ndtMainModuleData) && !ADataTypes.Contains(ndtMasterModuleData),
               QStringLiteral("Root modules are not walked."));
    if (!AProc)
        return;
    // An empty set stands for pages and folders; masters must be asked for by name.
    if (ADataTypes.IsEmpty())
        ADataTypes = {ndtPageData, ndtModuleData};
    auto walk = [&](const TBrimAbstractNode *root) {
        if (!root)
            return;
        // The nodes of a tree are gathered before the first call, so AProc may add or move nodes
        // without disturbing the walk. It must not free a node that is still to come, because the
        // list holds plain pointers.
        QList<TBrimAbstractNode *> nodes;
        std::function<void(const TBrimAbstractNode *)> visit = [&](const TBrimAbstractNode *n) {
            const QList<TBrimAbstractNode *> children = n->NodeItems();
            for (TBrimAbstractNode *c : children) {
                if (ADataTypes.Contains(c->NodeDataType()))
                    nodes.append(c);
                visit(c);
            }
        };
        visit(root);
        for (TBrimAbstractNode *n : std::as_const(nodes))
            AProc(n);
    };
    if (ADataTypes.Contains(ndtPageData) || ADataTypes.Contains(ndtModuleData)) {
        walk(MainModule());
        if (ATraverseRecovery)
            walk(TrashModule());
    }
    if (ADataTypes.Contains(ndtMasterPageData))
        walk(MasterModule());
}

void TBrimAbstractDocument::TraverseAllPages(const std::function<void(TBrimPage *)> &AProc) const
{
    // This test is needed here, because the lambda passed on below is never empty and would hide a
    // missing AProc from TraverseAllNodes.
    if (!AProc)
        return;
    TraverseAllNodes([&](TBrimAbstractNode *n) { AProc(static_cast<TBrimPage *>(n)); }, {ndtPageData}, false);
}

template <typename TNode>
TNode *TBrimAbstractDocument::AddNodeOf(TBrimAbstractNode *AParentNode, const QString &ATitle,
                                        const QString &ADefaultTitle)
{
    // The node is a bare pointer until AddNode has attached it, so the outer handler has to delete
    // it if any later step throws.
    auto *node = new TNode(AParentNode, NewGUIDString());
    try {
        node->CreateNew();
        // Setting the title and folder flag of a node that is not yet in the tree should not reach
        // the receiver. The inner handler restores the count on an exception; otherwise the
        // document would stay silent for good.
        SuspendNotification();
        try {
            node->SetTitle(ATitle.isEmpty() ? ADefaultTitle : ATitle);
            node->SetIsFolder(node->NodeDataType() == ndtModuleData);
        } catch (...) {
            RestartNotification();
            throw;
        }
        RestartNotification();
        // The gate is reopened and the node attached before it is announced, so the receiver finds
        // it already in its parent. If a caller has suspended notifications as well, the message
        // is dropped.
        AParentNode->AddNode(node, true, true);
        Notification()->NotfiyAddNode(node);
    } catch (...) {
        // The exception may come after AddNode, for instance from the receiver, so the node is
        // taken out of the parent before it is deleted. Otherwise the parent could keep a dangling
        // pointer.
        AParentNode->RemoveNode(node, false);
        delete node;
        throw;
    }
    return node;
}

namespace {

// A page, a folder or the main module can hold new pages and folders. Masters and the other root
// modules fail the assertion.
void CheckPageParent(TBrimAbstractNode *AParentNode)
{
    AssertTrue(AParentNode != nullptr, QStringLiteral("A new node needs a parent."));
    const TNodeDataType k = AParentNode->NodeDataType();
    AssertTrue(k == ndtPageData || k == ndtModuleData || k == ndtMainModuleData,
               QStringLiteral("Pages and folders belong to the page tree."));
}

} // namespace

TBrimPage *TBrimAbstractDocument::AddPage(TBrimAbstractNode *AParentNode, const QString &ATitle)
{
    CheckPageParent(AParentNode);
    return AddNodeOf<TBrimPage>(AParentNode, ATitle, MessageStrs[msgPage]);
}

TBrimModule *TBrimAbstractDocument::AddModule(TBrimAbstractNode *AParentNode, const QString &ATitle)
{
    CheckPageParent(AParentNode);
    return AddNodeOf<TBrimModule>(AParentNode, ATitle, MessageStrs[msgModule]);
}

TBrimMasterPage *TBrimAbstractDocument::AddMaster(const QString &ATitle)
{
    AssertTrue(MasterModule() != nullptr, QStringLiteral("The document has no master module."));
    return AddNodeOf<TBrimMasterPage>(MasterModule(), ATitle, MessageStrs[msgMaster]);
}

// Brings the masters' page counts in line with what the page uses now. If the page uses M1 twice
// and its old record says M1 once and M2 once, M1 is set to 2 and M2 loses its entry for this
// page.
void TBrimAbstractDocument::RefreshMasterReferenceInPage(TBrimPage *APage)
{
    AssertTrue(APage != nullptr, QStringLiteral("No page to refresh."));
    const QHash<QString, int> counts = APage->PageDocument()->GetMasterReference();
    const QString pageID = APage->ID();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        TBrimMasterPage *master = FindMasterByID(it.key());
        // Every master the page names must be found. Since FindMasterByID hides deleted masters in
        // team projects, a reference to one raises here too, and masters handled earlier in the
        // loop keep their new counts.
        if (!master)
            RaiseUnknownError();
        // A count that is already right is not written again.
        auto existing = master->PageReferences().constFind(pageID);
        if (existing == master->PageReferences().cend() || existing.value() != it.value())
            master->AddPageReference(pageID, it.value());
    }
    if (!MasterModule())
        return;
    // Second half of the update: masters that still list the page although it no longer uses them.
    // Without it their entries would outlive the last use.
    for (TBrimMasterPage *master : MasterModule()->ToArray())
        if (master->PageReferences().contains(pageID) && !counts.contains(master->ID()))
            master->RemovePageReference(pageID);
}

void TBrimAbstractDocument::RemoveMasterReferenceByRemovePageID(const QString &APageID)
{
    if (!MasterModule())
        return;
    for (TBrimMasterPage *master : MasterModule()->ToArray())
        master->RemovePageReference(APageID);
}

// Clears links that point at a page about to go. The page's link sources name the candidates, so
// the whole project need not be scanned.
void TBrimAbstractDocument::CleanLinkPageReferenceWhenRemovePage(TBrimAbstractPage *APage)
{
    AssertTrue(APage != nullptr, QStringLiteral("No page to clean."));
    const QString targetID = APage->ID();
    const QList<TBrimComLinkSource *> entries = APage->LinkSources()->Items();
    for (TBrimComLinkSource *entry : entries) {
        TBrimAbstractNode *n = FindNodeByID(entry->SourcePageID());
        // The source page may be gone since the entry was made; such an entry is passed over.
        if (!n || !n->IsPageOrMaster())
            continue;
        auto *source = static_cast<TBrimAbstractPage *>(n);
        bool changed = false;
        source->AbstractPageDocument()->TraversalAllLink([&](const QString &, pugi::xml_node link) {
            // Entries can be out of date, so each link is compared with the page's ID before it is
            // cleared. Links of the same source to other pages stay as they are.
            if (ReadAttrStr(link, QStringLiteral("targetPageID"), QString()) == targetID) {
                WriteAttrStr(link, QStringLiteral("targetPageID"), QString());
                changed = true;
            }
        });
        // Marks the source once, and only if a link was cleared. A second entry for the same
        // source finds nothing left and changes nothing.
        if (changed)
            source->SetIsModified(true);
    }
}
