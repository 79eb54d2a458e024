/*
 * Declares the base of an open project and the helpers it owns: a finder, a notification adapter
 * and a clone hub, each holding a plain pointer back to the document. A derived class supplies the
 * module trees and the data store through pure virtual methods, and the base builds searching,
 * creating and indexing on top of them. Tree changes pass from the document to the adapter, which
 * forwards them to the registered receiver while the suspend count is zero. The adapter and the
 * clone hub are created on first use, the finder with the document.
 */
#pragma once
// The storage-independent half of an open project: parameters, tree walks,
// the notification gate, the loaded-page manager and the clone hub.
#include "UBrimDocumentNode.h"
#include "UBrimDocumentParams.h"
#include "UBrimPageDataManagement.h"
#include "UBrimPageNode.h"

#include <QMutex>
#include <QStringList>
#include <functional>
#include <memory>

class TBrimAbstractDocument;

// What the project display hears of tree changes.
class IDocumentNotify
{
public:
    virtual ~IDocumentNotify() = default;
    virtual void NotfiyAddNode(TBrimAbstractNode *ANode) = 0;
    // The adapter hands true to its receiver in this call and the next, since it has applied the
    // force rule itself.
    virtual void NotifyRemoveNode(TBrimAbstractNode *ANode, bool AIsForceNotify) = 0;
    virtual void NotifyMoveToTrashNode(TBrimAbstractNode *ANode, bool AIsForceNotify) = 0;
    virtual void NotifyModifiedChange(TBrimAbstractNode *ANode) = 0;
    virtual void NotifyTitleChange(TBrimAbstractNode *ANode) = 0;
    virtual void NotifyNodeLockChange(TBrimAbstractNode *ANode) = 0;
    virtual void NotifyTrashChange() = 0;
};

// Passes notifications to the one registered receiver while the document may notify.
class TBrimDocumentNotifyAdapter : public IDocumentNotify
{
public:
    explicit TBrimDocumentNotifyAdapter(TBrimAbstractDocument *ADocument) : FDocument(ADocument) {}
    // Replaces the earlier receiver, so there is one at a time; an empty pointer stops all
    // forwarding.
    void RegisterDocumentNotify(std::shared_ptr<IDocumentNotify> ADocumentNotify) { FReceiver = std::move(ADocumentNotify); }

    void NotfiyAddNode(TBrimAbstractNode *ANode) override;
    void NotifyRemoveNode(TBrimAbstractNode *ANode, bool AIsForceNotify) override;
    void NotifyMoveToTrashNode(TBrimAbstractNode *ANode, bool AIsForceNotify) override;
    void NotifyModifiedChange(TBrimAbstractNode *ANode) override;
    void NotifyTitleChange(TBrimAbstractNode *ANode) override;
    void NotifyNodeLockChange(TBrimAbstractNode *ANode) override;
    void NotifyTrashChange() override;

private:
    // True when a receiver exists and notifications are not suspended. Forced messages do their
    // own test instead.
    bool Open() const;
    TBrimAbstractDocument *FDocument;
    std::shared_ptr<IDocumentNotify> FReceiver;
};

// Pre-order walks and searches of a document's tree.
class TBrimDocumentFinder
{
public:
    explicit TBrimDocumentFinder(TBrimAbstractDocument *ADocument);

    // With no start node, pages and folders are searched from the main module. The start node
    // itself is not a candidate.
    TBrimAbstractNode *GetFirstNode(TNodeDataType ADataType, TBrimAbstractNode *AFindNode = nullptr) const;
    TBrimAbstractNode *GetFirstVisibleNode(TNodeDataType ADataType, TBrimAbstractNode *AFindNode = nullptr) const;
    TBrimAbstractNode *GetLastNode(TNodeDataType ADataType, TBrimAbstractNode *AFindNode = nullptr) const;
    // Both neighbour searches leave the start node's own subtree for its siblings and ancestors,
    // so they can cross folder borders. They assert a non-null node and a target that is not a
    // root module.
    static TBrimAbstractNode *GetPreviousNode(const TBrimAbstractNode *ANode, TNodeDataType ADataType);
    static TBrimAbstractNode *GetNextNode(const TBrimAbstractNode *ANode, TNodeDataType ADataType);

    // IsIncludeDeleted judges each node by its own flag, so live nodes below a deleted one are
    // still listed. GetAllVisibleNodes cuts off the whole branch instead.
    static QList<TBrimAbstractNode *> GetAllNodes(const TBrimAbstractNode *ANode, bool IsIncludeDeleted,
                                                  bool IsIncludeSelf, TNodeDataTypes ANodeTypes);
    static QList<TBrimAbstractNode *> GetAllNodesWithoutHide(const TBrimAbstractNode *ANode, bool IsIncludeDeleted,
                                                             bool IsIncludeSelf, TNodeDataTypes ANodeTypes,
                                                             bool AIsContainsParentHide);
    static QList<TBrimAbstractNode *> GetAllVisibleNodes(const TBrimAbstractNode *ANode, bool IsIncludeSelf);
    static QList<TBrimAbstractNode *> GetAllVisibleNodes(const TBrimAbstractNode *ANode, bool IsIncludeSelf,
                                                         TNodeDataTypes ANodeTypes);
    static QList<TBrimPage *> GetAllPages(const TBrimAbstractNode *ANode);
    static int GetAllNodeCount(const TBrimAbstractNode *ANode, bool IsIncludeDeleted, bool IsIncludeSelf,
                               TNodeDataTypes ANodeTypes);
    // Builds the full node list to take its size, so keep the list when both are needed.
    static int GetAllVisibleNodeCount(const TBrimAbstractNode *ANode, bool IsIncludeSelf, TNodeDataTypes ANodeTypes);
    static int GetAllPageCount(const TBrimAbstractNode *ANode);

    // Searches below a node (the node itself is not tested).
    static TBrimAbstractNode *FirstBelow(const TBrimAbstractNode *ANode, TNodeDataType ADataType);
    // A deleted node, the start included, closes off everything beneath it.
    static TBrimAbstractNode *FirstVisibleBelow(const TBrimAbstractNode *ANode, TNodeDataType ADataType);
    static TBrimAbstractNode *LastBelow(const TBrimAbstractNode *ANode, TNodeDataType ADataType);

private:
    // Without a start node a master search answers the last master.
    TBrimAbstractNode *FirstOfKind(TNodeDataType ADataType, TBrimAbstractNode *AFindNode,
                                   TBrimAbstractNode *(*ASearch)(const TBrimAbstractNode *, TNodeDataType)) const;
    // Not owned; the document owns the finder and so outlives it.
    TBrimAbstractDocument *FDocument;
};

// Tombstone of a node deleted from a team project.
class TBrimDeletedNodeData
{
public:
    QString ID;
    QString Title;
    // Set for a node that is neither a page nor a master.
    bool IsFloder = false;
    bool IsDeleted = false;
    int LastEditor = 0;
    // False by default, but true in records made by AddDeleteNodeByNode.
    bool IsModified = false;
    QDateTime ModifiedDate;
    QDateTime CreatedateDate;
    int Author = 0;
    // Copied from the node. AddDeleteNodeByNode makes no record for version 0, so its records
    // carry another value.
    int SyncVersion = 0;
    TNodeDataType NodeDataType = ndtPageData;
};

// Owns the records of deleted nodes and frees them in its destructor.
class TBrimDeletedNodesModule
{
public:
    TBrimDeletedNodesModule() = default;
    ~TBrimDeletedNodesModule();
    // Copying is barred because two modules would free the same records.
    TBrimDeletedNodesModule(const TBrimDeletedNodesModule &) = delete;
    TBrimDeletedNodesModule &operator=(const TBrimDeletedNodesModule &) = delete;

    QList<TBrimDeletedNodeData *> PageItems;
    QList<TBrimDeletedNodeData *> MasterItems;

    // Linear search by ID; null when there is no match. The result stays owned by the list's
    // module.
    static TBrimDeletedNodeData *FindNodeData(const QString &AID, const QList<TBrimDeletedNodeData *> &AItems);
    void AddDeleteNodeByNode(TBrimAbstractNode *ANode);
};

// Re-points links between pages copied inside one BeforeClone/AfterClone bracket.
class TBrimCloneNodeHubs
{
public:
    explicit TBrimCloneNodeHubs(TBrimAbstractDocument *ADocument) : FDocument(ADocument) {}
    // Brackets may nest, and each call needs its AfterClone. Pairs and clones belong between the
    // two, since the outermost BeforeClone empties both lists.
    void BeforeClone();
    void AfterClone();
    void AddClonePair(const QString &ASourceID, const QString &ACloneID);
    void RegisterClone(TBrimAbstractNode *AClone);
    // Gives an empty string for an ID without a pair. The pairs are gone once the outermost
    // bracket has closed, so ask before that.
    QString GetCloneID(const QString &ASourceID) const;
    int ReferenceCount() const { return FReferenceCount; }

private:
    TBrimAbstractDocument *FDocument;
    int FReferenceCount = 0;
    // Pages and masters whose links are to be rewritten; not owned, each listed once.
    QList<TBrimAbstractPage *> FCloneNewItems;
    QHash<QString, QString> FIdDictionary;
};

// Abstract base whose derived class owns the trees. Module accessors may give null, and the
// methods here test for that before walking.
class TBrimAbstractDocument
{
public:
    TBrimAbstractDocument();
    virtual ~TBrimAbstractDocument();
    TBrimAbstractDocument(const TBrimAbstractDocument &) = delete;
    TBrimAbstractDocument &operator=(const TBrimAbstractDocument &) = delete;

    // These pure virtual accessors must not be reached from this class's constructor or
    // destructor, when the derived part does not exist.
    virtual IDocumentDataStore *GetDocumentDataStore() = 0;
    virtual TBrimMainModule *GetMainModule() const = 0;
    virtual TBrimMainMasterModule *GetMasterModule() const = 0;
    virtual TBrimMainTrashModule *GetTrashModule() const = 0;
    virtual TBrimDeletedNodesModule *GetDeletedModule() const = 0;
    // Binds a freshly loaded page's image references to the document's images.
    virtual void ResolvePageImagePaths(TBrimAbstractPage *APage) = 0;
    // Writes a page back into the data store and recycles it.
    virtual void SavePageToDataStore(TBrimAbstractPage *APage) = 0;
    // Each suspend needs one restart, also on an exception path. An override has to keep the count
    // in this class going, because CanUpdate reads it.
    virtual void SuspendNotification();
    virtual void RestartNotification();
    // Called when a page is marked as the one last open.
    virtual void PageBecameLastOpen(TBrimPage *APage) {}

    TBrimMainModule *MainModule() const { return GetMainModule(); }
    TBrimMainMasterModule *MasterModule() const { return GetMasterModule(); }
    TBrimMainTrashModule *TrashModule() const { return GetTrashModule(); }
    TBrimDeletedNodesModule *DeletedModule() const { return GetDeletedModule(); }

    bool IsModified() const;
    void SetIsModified(bool Value);
    bool CanUpdate() const { return FRefUpdateCount == 0; }
    // Decides whether FindPageByID and FindMasterByID hide deleted nodes.
    bool IsTeamProject() const { return FProjectParam->ProjectType == ptTeamProject; }

    TBrimDocumentNotifyAdapter *Notification();
    void RegisterDocumentNotify(std::shared_ptr<IDocumentNotify> ADocumentNotify);
    void RegisterUpdateNotify(std::shared_ptr<IDocumentUpdateNotify> AUpdateNotify) { FDocumentUpdateNotify = std::move(AUpdateNotify); }
    // Null until RegisterUpdateNotify has been called, so test it before use.
    IDocumentUpdateNotify *DocumentUpdateNotify() const { return FDocumentUpdateNotify.get(); }
    // Created on the first call without a lock, unlike the adapter.
    TBrimCloneNodeHubs *CloneHubs();
    TBrimDocumentFinder *Finder() const { return FFinder.get(); }
    IDocumentPageDataManagement *PageDataManagement() const { return FPageDataManagement.get(); }

    TBrimPageParam *PageParam() const { return FPageParam.get(); }
    TBrimProjectParam *ProjectParam() const { return FProjectParam.get(); }
    TBrimPreviewParam *PreviewParam() const { return FPreviewParam.get(); }
    TBrimColorParams *ColorParams() const { return FColorParams.get(); }
    TBrimEnterpriseParam *EnterpriseParams() const { return FEnterpriseParam.get(); }

    // IDs of pages and masters freed from the tree since the last read or write.
    QStringList &RemoveItems() { return FRemoveItems; }
    // Keeps each ID once, however often it is added.
    void AddRemoveItem(const QString &AID);

    // --- searching ---
    TBrimAbstractNode *FindNodeByID(const QString &AID) const;
    // Ignores the deleted flags, whereas FindPageByID honours them in team projects.
    TBrimPage *FindAllPageByID(const QString &AID) const;
    TBrimPage *FindPageByID(const QString &AID) const;
    TBrimMasterPage *FindMasterByID(const QString &AID) const;
    QList<TBrimAbstractNode *> GetAllNodes(TNodeDataTypes ANodeTypes) const;
    QList<TBrimPage *> GetAllPages() const;
    int GetAllPageCount() const;
    QList<TBrimPage *> GetAllPagesWithoutHide(bool AIsContainParentHide) const;
    TBrimAbstractPage *GetFirstPage() const;
    TBrimAbstractPage *GetFirstVisiblePage() const;
    void TraverseAllNodes(const std::function<void(TBrimAbstractNode *)> &AProc, TNodeDataTypes ADataTypes,
                          bool ATraverseRecovery) const;
    void TraverseAllPages(const std::function<void(TBrimPage *)> &AProc) const;

    // --- creating ---
    TBrimPage *AddPage(TBrimAbstractNode *AParentNode, const QString &ATitle);
    // Here and in its neighbours an empty title takes the default for the kind. The parent is
    // handed the new node, and the returned pointer is for use, not for deletion.
    TBrimModule *AddModule(TBrimAbstractNode *AParentNode, const QString &ATitle);
    TBrimMasterPage *AddMaster(const QString &ATitle);

    // --- cross-page indexes ---
    void RefreshMasterReferenceInPage(TBrimPage *APage);
    void RemoveMasterReferenceByRemovePageID(const QString &APageID);
    void CleanLinkPageReferenceWhenRemovePage(TBrimAbstractPage *APage);

private:
    // Its body stands in the source file, so it can be instantiated only there, as the three Add
    // methods do.
    template <typename TNode>
    TNode *AddNodeOf(TBrimAbstractNode *AParentNode, const QString &ATitle, const QString &ADefaultTitle);

    // Number of open suspends; zero lets notifications through.
    int FRefUpdateCount = 0;
    std::unique_ptr<TBrimDocumentFinder> FFinder;
    std::unique_ptr<TBrimDocumentNotifyAdapter> FNotifyAdapter;
    std::shared_ptr<IDocumentPageDataManagement> FPageDataManagement;
    std::shared_ptr<IDocumentUpdateNotify> FDocumentUpdateNotify;
    std::unique_ptr<TBrimCloneNodeHubs> FCloneHubs;
    QStringList FRemoveItems;
    std::unique_ptr<TBrimPageParam> FPageParam;
    std::unique_ptr<TBrimProjectParam> FProjectParam;
    std::unique_ptr<TBrimPreviewParam> FPreviewParam;
    std::unique_ptr<TBrimColorParams> FColorParams;
    std::unique_ptr<TBrimEnterpriseParam> FEnterpriseParam;
    // Guards the first creation of FNotifyAdapter and no other member.
    QMutex FLock;
};
