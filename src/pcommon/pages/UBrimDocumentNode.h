/*
 * Declares a tree whose nodes each hold a parent pointer and an ordered list of child pointers,
 * with a small bit set for choosing which node kinds a walk returns. Code that knows only the base
 * class makes further nodes of the same class through the virtual NewInstance. The three root
 * classes store the document pointer and answer GetDocument, GetRootNode and IsRootNode
 * themselves; folders inherit the base versions. Lists returned by value can be kept by the
 * caller, while those returned by reference are the node's own storage.
 */
#pragma once
// The node tree of an open project: pages and folders under the main module,
// the trash, and the masters.
#include "UBrimDocumentParams.h"
#include "talvik/TalvikTypes.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <initializer_list>
#include <optional>

class TBrimAbstractDocument;
class TBrimAbstractPage;
// Declared ahead of its definition because the release message below stores a pointer to it.
class TBrimAbstractNode;

// A set of node kinds.
class TNodeDataTypes
{
public:
    // Gives the empty set: IsEmpty is true and Contains is false for every kind.
    TNodeDataTypes() = default;
    TNodeDataTypes(std::initializer_list<TNodeDataType> kinds)
    {
        // The enumerator's value is its bit position. {ndtPageData, ndtMasterPageData} sets bits 0
        // and 1, so FBits becomes 3; naming a kind twice changes nothing.
        for (TNodeDataType k : kinds)
            FBits |= 1u << k;
    }
    // With FBits at 3, asking for ndtModuleData (value 2) tests 3 & 4, which is 0, so the answer
    // is false.
    bool Contains(TNodeDataType k) const { return (FBits & (1u << k)) != 0; }
    bool IsEmpty() const { return FBits == 0; }
    // Returns the set itself so that several kinds can be added in one chained expression.
    TNodeDataTypes &operator<<(TNodeDataType k)
    {
        FBits |= 1u << k;
        return *this;
    }

private:
    // Relies on the kinds being numbered from 0 without negative values. The highest is now 5; a
    // kind whose value reached the bit width of unsigned would make the shift undefined.
    unsigned FBits = 0;
};

// The signed-in user as the node tree needs it. The account subsystem
// registers the provider; without one nobody is signed in.
struct TBrimNodeUser
{
    // The node fields for author, last editor and lock holder are ints, so this text has to be
    // converted before it is compared with them.
    QString MemberID; // decimal text
    QString NickName;
    QString Email;
};
using TBrimCurrentUserProvider = std::function<std::optional<TBrimNodeUser>()>;
void RegisterCurrentUserProvider(TBrimCurrentUserProvider AProvider);
// An empty optional means nobody is signed in; test it before reading the user.
std::optional<TBrimNodeUser> CurrentNodeUser();

// Sent to a node's observers when the node is freed.
class TBrimNodeReleaseMessage : public TMessageBase
{
public:
    // Carries a bare pointer to a node that is going away. An observer should use it to find and
    // drop its own references, not store it.
    explicit TBrimNodeReleaseMessage(TBrimAbstractNode *ANode) : Value(ANode) {}
    TBrimAbstractNode *Value;
};

class TBrimAbstractNode
{
public:
    TBrimAbstractNode(TBrimAbstractNode *AParentNode, const QString &AID);
    // Virtual because nodes are held and deleted through base pointers; the derived part would
    // otherwise not be destroyed properly.
    virtual ~TBrimAbstractNode();
    // A member-by-member copy would leave two nodes listing the same children. Duplicates are made
    // with Clone or AssignFrom instead.
    TBrimAbstractNode(const TBrimAbstractNode &) = delete;
    TBrimAbstractNode &operator=(const TBrimAbstractNode &) = delete;

    // --- identity and attributes ---
    const QString &ID() const { return FID; }
    const QString &Title() const { return FTitle; }
    TNodeDataType NodeDataType() const { return FNodeDataType; }
    // True for the two kinds that are pages; folders and the root kinds give false.
    bool IsPageOrMaster() const { return FNodeDataType == ndtPageData || FNodeDataType == ndtMasterPageData; }
    const QString &RandomCode() const { return FRandomCode; }
    void SetRandomCode(const QString &Value) { FRandomCode = Value; }
    bool IsModified() const { return FIsModified; }
    bool IsSpecialModified() const { return FIsSpecialModified; }
    void SetIsSpecialModified(bool Value) { FIsSpecialModified = Value; }
    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool Value) { FIsExpanded = Value; }
    TBrimPageStatus PageStatus() const { return FPageStatus; }
    void SetPageStatus(TBrimPageStatus Value);
    TBrimAbstractNode *ParentNode() const { return FParentNode; }
    QDateTime CreateDate() const { return FCreateDate; }
    void SetCreateDate(const QDateTime &Value) { FCreateDate = Value; }
    int Author() const { return FAuthor; }
    void SetAuthor(int Value) { FAuthor = Value; }
    bool IsDataModified() const { return FIsDataModified; }
    void SetIsDataModified(bool Value);
    QDateTime ModifiedDate() const { return FModifiedDate; }
    void SetModifiedDate(const QDateTime &Value) { FModifiedDate = Value; }
    bool IsDeleted() const { return FIsDeleted; }
    void SetIsDeleted(bool Value);
    bool IsFolder() const { return FIsFolder; }
    void SetIsFolder(bool Value) { FIsFolder = Value; }
    bool IsShowNode() const { return FIsShowNode; }
    void SetIsShowNode(bool Value) { FIsShowNode = Value; }
    int SyncVersion() const { return FSyncVersion; }
    void SetSyncVersion(int Value) { FSyncVersion = Value; }
    int LastEditor() const { return FLastEditor; }
    void SetLastEditor(int Value) { FLastEditor = Value; }
    // A reference into the node: it follows later changes to the record and ends with the node, so
    // copy it to compare old and new states.
    const TEnterprisePageLockInfo &LockEidtorInfo() const { return FLockEditor; }
    void SetLockEidtorInfo(const TEnterprisePageLockInfo &Value);
    // When the lock record last changed, on the clock of LockClock().
    quint64 LockStamp() const { return FLockStamp; }
    // Ticks at every change of any node's lock record: a lock list asked for
    // at one reading knows nothing of the changes after it.
    static quint64 LockClock();
    bool IsLockRequest() const { return FIsLockRequest; }
    // Observers hear when the node is freed; the list is made on first use.
    IObservable *Observable();
    void SetIsLockRequest(bool Value) { FIsLockRequest = Value; }

    virtual void SetTitle(const QString &Value);
    virtual void SetIsModified(bool Value);
    virtual TBrimAbstractDocument *GetDocument() const;
    virtual TBrimAbstractNode *GetRootNode() const;
    // A plain front for the virtual GetDocument. A subclass changes the answer by overriding
    // GetDocument, not this.
    TBrimAbstractDocument *Document() const { return GetDocument(); }
    TBrimAbstractNode *RootNode() const { return GetRootNode(); }
    virtual void AssignFrom(TBrimAbstractNode *ASource);
    // The virtual constructor: a new node of this node's class.
    virtual TBrimAbstractNode *NewInstance(TBrimAbstractNode *AParentNode, const QString &AID) const = 0;
    virtual QString GetPath() const = 0;

    // --- outline numbers and titles ---
    int Level() const;
    // Returns the stored text as it is; reading it computes nothing.
    const QString &IndexTitle() const { return FIndexTitle; }
    void SetTitleIndex();
    QString TitleWithIndex() const;
    virtual QString GetTreePath(const QString &ADelimiter) const;
    bool IsShowNodeInTree() const;
    bool IsParentDeleted() const;
    bool IsTrashNode() const;
    virtual bool IsRootNode() const { return false; }

    // --- children ---
    // The full child list, deleted nodes included.
    const QList<TBrimAbstractNode *> &AllNodeItems() const { return FNodeItems; }
    // Filtered views share one scratch list per node: copy before calling again.
    const QList<TBrimAbstractNode *> &NodeItems() const;
    const QList<TBrimAbstractNode *> &NodeItemsWithoutHide() const;
    void AddNode(TBrimAbstractNode *ANode, bool AutoRename, bool IsNotify);
    virtual void InsertNode(int AIndex, TBrimAbstractNode *ANode, bool AutoRename, bool IsNotify);
    virtual void RemoveNode(TBrimAbstractNode *ANode, bool IsNeedFree);
    virtual void RemoveAllNode(bool IsNeedFree);
    void MoveToParent(TBrimAbstractNode *AParentNode);
    void MoveToTrash();
    TBrimAbstractNode *FindNodeByID(const QString &AID) const;
    bool IsExistNode(const QString &AID) const { return FindNodeByID(AID) != nullptr; }
    // A title unique among this node's non-deleted children.
    QString MakeUniqueChildTitle(const QString &ATitle) const;

    // --- walks (pre-order) ---
    QList<TBrimAbstractNode *> GetAllNodes(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const;
    // The result is a separate list, unlike the filtered child views, so child lists may change
    // while a caller goes through it. The pointers in it are still only good while their nodes
    // live.
    QList<TBrimAbstractNode *> GetAllNodesWithoutHide(bool IsIncludeSelf, bool IsIncludeDeleted,
                                                      TNodeDataTypes ANodeTypes, bool AIsContainsParentHide) const;
    int GetAllNodeCount(bool IsIncludeSelf, bool IsIncludeDeleted, TNodeDataTypes ANodeTypes) const;
    QList<TBrimAbstractNode *> GetAllVisibleNodes(bool IsIncludeSelf) const;
    int GetAllVisibleNodeCount(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const;
    TBrimAbstractNode *GetFirstNode(TNodeDataType ADataType) const;
    TBrimAbstractNode *GetFirstVisibleNode(TNodeDataType ADataType) const;
    TBrimAbstractNode *GetLastNode(TNodeDataType ADataType) const;
    TBrimAbstractNode *GetPreviousNode(TNodeDataType ADataType) const;
    TBrimAbstractNode *GetNextNode(TNodeDataType ADataType) const;
    QList<TBrimAbstractNode *> GetAllParentsAndChildrenNode() const;

    // --- copies ---
    // Never raises: a failure answers nullptr and leaves nothing behind.
    virtual TBrimAbstractNode *Clone(bool ADeep, bool IsChangeID);

    // --- team-project locks ---
    void SetDefaultLockInfo(bool IsNotified);
    void SetLockInfoIsMine();
    // Virtual so that the roots can answer true without looking at a lock record.
    virtual bool IsLockedEditor() const;
    bool CanLockCurrentPage() const;
    QString GetAllVisibleMyLockNodesID(bool IsIncludeSelf) const;
    QString GetAllVisibleNoLockNodesID(bool IsIncludeSelf) const;

    // --- helpers for the document model ---
    bool DocumentIsTeam() const;
    bool DocumentCanUpdate() const;
    void NotifyTitleUpward();

protected:
    // Team bookkeeping shared by new folders, pages and clones.
    void InitTeamCreation(bool SetModifiedFlag);

    std::shared_ptr<IObservable> FObservable;
    QMutex FObservableLock;
    QString FID;
    QString FTitle;
    QDateTime FCreateDate;
    QString FRandomCode;
    bool FIsExpanded = false;
    TBrimAbstractNode *FParentNode = nullptr;
    // Deleted children stay in here, so an index into this list need not match an index into a
    // filtered view.
    QList<TBrimAbstractNode *> FNodeItems;
    TBrimPageStatus FPageStatus = psWhite;
    bool FIsDeleted = false;
    QDateTime FModifiedDate;
    bool FIsFolder = false;
    bool FIsDataModified = false;
    int FAuthor = 0;
    int FSyncVersion = 0;
    int FLastEditor = 0;
    // The default record has UserID 0, so a node starts out unlocked.
    TEnterprisePageLockInfo FLockEditor;
    quint64 FLockStamp = 0;
    // Mutable because the filtered views are const methods that still have to write their result
    // here. A loop over one view must not ask the same node for another view in its body, since
    // that would refill the list being walked.
    mutable QList<TBrimAbstractNode *> FGetNodeList;
    bool FIsLockRequest = false;
    bool FIsShowNode = true;
    QString FIndexTitle;
    // Starts true: unless something clears it, a newly built node counts as changed.
    bool FIsModified = true;
    bool FIsSpecialModified = false;
    // There is no public setter, so the kind is decided inside the class hierarchy. The default
    // suits a folder.
    TNodeDataType FNodeDataType = ndtModuleData;
};

// Common base of folders and all roots. It adds no members and stays abstract, since NewInstance
// and GetPath are still pure here.
class TBrimAbstractModule : public TBrimAbstractNode
{
public:
    using TBrimAbstractNode::TBrimAbstractNode;
};

// A folder.
class TBrimModule : public TBrimAbstractModule
{
public:
    TBrimModule(TBrimAbstractNode *AParentNode, const QString &AID);
    TBrimAbstractNode *NewInstance(TBrimAbstractNode *AParentNode, const QString &AID) const override;
    // The same text for every folder, whatever its ID, so it cannot identify one.
    QString GetPath() const override { return QStringLiteral("BBX"); }
    void CreateNew();
};

// Shared base of the page root and the trash root. The subclass supplies the kind, and the
// document pointer kept here is what GetDocument answers with.
class TBrimAbstractMainModule : public TBrimModule
{
public:
    TBrimAbstractMainModule(TBrimAbstractDocument *ADocument, TNodeDataType AKind);
    TBrimAbstractDocument *GetDocument() const override { return FDocument; }
    // The method is const but the interface returns a writable node, hence the cast. A caller
    // holding a const root therefore gets a modifiable pointer to it.
    TBrimAbstractNode *GetRootNode() const override { return const_cast<TBrimAbstractMainModule *>(this); }
    // Overridden again because the version inherited from the folder class would otherwise apply
    // to roots.
    TBrimAbstractNode *NewInstance(TBrimAbstractNode *, const QString &) const override;
    bool IsRootNode() const override { return true; }
    bool IsLockedEditor() const override { return true; }
    TBrimAbstractPage *GetFirstPage() const;
    TBrimAbstractPage *GetFirstVisiblePage() const;

protected:
    // Not owned: the class has no destructor that frees it, so the document has to outlive any use
    // of this pointer.
    TBrimAbstractDocument *FDocument;
};

// Root of the page tree.
class TBrimMainModule : public TBrimAbstractMainModule
{
public:
    explicit TBrimMainModule(TBrimAbstractDocument *ADocument);
};

// Root of the trash: a flat list of pages and masters.
class TBrimMainTrashModule : public TBrimAbstractMainModule
{
public:
    explicit TBrimMainTrashModule(TBrimAbstractDocument *ADocument);
    QString GetTreePath(const QString &ADelimiter) const override;
};

class TBrimMasterPage;

// Root of the masters.
class TBrimMainMasterModule : public TBrimAbstractModule
{
public:
    // This root derives from TBrimAbstractModule directly, not from TBrimAbstractMainModule. A
    // cast to the latter fails for it, so test IsRootNode to recognise any root, and make changes
    // to shared root behaviour in both classes.
    explicit TBrimMainMasterModule(TBrimAbstractDocument *ADocument);
    TBrimAbstractDocument *GetDocument() const override { return FDocument; }
    TBrimAbstractNode *GetRootNode() const override { return const_cast<TBrimMainMasterModule *>(this); }
    TBrimAbstractNode *NewInstance(TBrimAbstractNode *, const QString &) const override;
    // Differs from the text that folders and the other two roots return.
    QString GetPath() const override { return QStringLiteral("Master"); }
    bool IsRootNode() const override { return true; }
    bool IsLockedEditor() const override { return true; }
    TAssetSortType SortType() const { return FSortType; }
    void SetSortType(TAssetSortType Value);
    // Gives the masters under their own type, in a list separate from the child list.
    QList<TBrimMasterPage *> ToArray() const;

private:
    // Not owned, as in the other root base.
    TBrimAbstractDocument *FDocument;
    TAssetSortType FSortType = stSortByName;
};
