#pragma once
// The editor's project tree: every page action of the menus, the project
// panel, the context menu and the keyboard, with the rules that enable them.
#include "UBrimSimpleProject.h"
#include "UPageZoomer.h"

#include <QMenu>
#include <QPointer>

class TBrimPage;
class TBrimModule;

enum TCreatePositionType { cpAfter, cpEnter, cpInsert };
enum TCreateNewPageAfterOpenType { cnpOpenNewPage, cnpNotOpenNewPage };

class TBrimProjectTree : public TBrimSimpleProjectTree
{
    Q_OBJECT
public:
    TBrimProjectTree(QWidget *AOwner, TProjectManager *AManager);
    ~TBrimProjectTree() override;

    bool CanExecuteAction(TProjectAction AAction) override;
    void *ExecuteAction(TProjectAction AAction, void *AData) override;
    void BeforeSave() override;
    void AfterSave() override;
    void UpdatePageItemTitle(TBrimAbstractNode *ANode) override;
    void UpdatePageModified(TBrimAbstractNode *ANode) override;
    TBrimTreeViewItem *CreatePageItem(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent, int AIndex = -1) override;
    void CalcCurrentClickItem(TBrimTreeViewItem *AItem);
    void DisplayThumbInZoomer(TBrimAbstractPage *APage, const QRectF &ADenyRect) override;
    void CloseZoomer() override;
    // The control that hosts the thumbnail popup (the main window).
    void SetPageZoomerParent(QWidget *AParent);
    TPageZoomer *PageZoomer() const { return FPageZoomer; }
    bool IsSavePropAlert() const;
    // The menu a right click on the tree pops up (the host's page menu); none
    // shows no menu.
    void SetPopupMenu(QMenu *AMenu) { FPopupMenu = AMenu; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    // The item under the point becomes the clicked one (selected when it is
    // not among the selection), then the menu pops up at the screen point;
    // true when a menu was shown.
    bool ShowContextMenu(const QPoint &AViewportPos, const QPoint &AScreenPos);

    // --- rules ---
    bool CanNewPage() const;
    bool CanNewChildPage() const;
    bool CanNewModule() const;
    bool CanClassifyToNewModule() const;
    bool CanDelete() const;
    bool CanRename() const;
    bool CanChangePageStatus() const;
    bool CanShowNode() const;
    bool CanImportFragment() const;
    bool CanCopy() const;
    bool CanCopyTo() const;
    bool CanCut() const;
    bool CanSingleCopy() const;
    bool CanClone() const;
    bool CanSingleClone() const;
    bool CanPaste() const;
    bool CanMovePrevious();
    bool CanMoveNext();
    bool IsShowNode() const;

    // --- operations ---
    TBrimPage *CreateNewPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                             const std::function<void(TBrimPage *)> &AProc = {});
    TBrimPage *CreateNewChildPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                                  const std::function<void(TBrimPage *)> &AProc = {});
    TBrimModule *CreateNewModule(TCreatePositionType APosition);
    TBrimModule *CreateNewChildModule(TCreatePositionType APosition);
    TBrimPage *CreateSpecialNewPage();
    void CreateClassifyNewModule();
    void RenameItem(bool IsMacEnterRename);
    void ItemRename(TBrimTreeViewItem *AItem, const QString &AText);
    void DeleteItem();
    void ShowNode(bool AIsShow);
    void ChangePageStatus(TBrimPageStatus AValue);
    void OpenNextPage();
    void OpenPreviousPage();

    void Copy(bool ACopyBranch);
    void Cut();
    void Paste();
    void CopyTo();
    void MoveTo();
    QStringList GetClipboardItemIds() const;
    void CloneItems(bool ACloneBranch);
    // Clones the open page (without its children) right after it, titled
    // ATitle unless that is empty; AProc gets the clone before it is shown.
    // False when the page may not be cloned.
    bool CloneCurrentPage(const std::function<void(TBrimPage *)> &AProc, TCreateNewPageAfterOpenType AOpenType,
                          const QString &ATitle);
    void MoveItemToPrivious() { MoveNodeUp(); }
    void MoveItemToNext() { MoveNodeDown(); }
    // Brings a trashed page back under ATarget; answers the node now in the
    // tree (the page itself, or a copy when its ID was taken), or null.
    TBrimAbstractNode *RestoreFromTrash(TBrimAbstractNode *ANode, TBrimAbstractNode *ATarget);
    void AfterImportFragment(TBrimAbstractNode *AParent, const QList<TBrimAbstractNode *> *ANodes) override;

    // The target chooser of copy-to and move-to (the paste dialog unless
    // replaced): answers a node ID or empty.
    std::function<QString(TClipboardType)> ChoosePasteTarget;
    QString AskPasteTarget(TClipboardType AType);
    // Shown when a rename is refused (the text of the bubble).
    std::function<void(TBrimTreeViewItem *, const QString &)> OnRenameAlert;
    // A deletion or a rename was made: how to take it back and do it again
    // (the host puts it on the editor's undo history).
    std::function<void(std::function<void()> AUndo, std::function<void()> ARedo)> OnRecordStep;

    // --- team page locks ---
    bool CanLockPage() const;
    bool CanUnLockPage() const;
    bool CanUnlockAllPages() const;
    // A null node means the selection.
    void LockPage(TBrimAbstractNode *ANode);
    void UnLockPage(TBrimAbstractNode *ANode);
    void UnlockAllPages();
    void LockImageClick(TBrimTreeViewItem *AItem) override;
    TBrimTreeViewItem *CreatePageItemTree(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent, int AIndex,
                                          const std::function<void(TBrimTreeViewItem *)> &AProc = {}) override;
    // The toasts of the lock commands (text, milliseconds or 0 for the
    // default); the toast on the active form unless replaced.
    std::function<void(const QString &, int)> OnLockToast;

    // --- drag and drop, moves ---
    bool CanHoverExpand(TBrimTreeViewItem *AItem) override;
    bool CanStartDrag() override;
    bool CanMoveNodeUp() override;
    bool CanMoveNodeDown() override;
    void MoveNodeUp() override;
    void MoveNodeDown() override;
    void MoveItemsToParent(const TBrimTreeItems &AItems, TBrimTreeViewItem *ATarget) override;
    bool CanDrop() override;
    void DoDrop(const TDragSource &ASource) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    // Starting to rename hides the page popup, which shows the old title.
    bool edit(const QModelIndex &AIndex, EditTrigger ATrigger, QEvent *AEvent) override;

private:
    // "Last editor: ..." of a team page's thumbnail.
    QString LastEditorText(const TBrimAbstractPage *APage) const;
    // A node deleted into the bin: where it stood, so that Undo puts it back.
    struct TTrashedNode
    {
        QString ID;
        QString ParentID;
        int Index = 0;
        bool IsFolder = false;
        QString Title;
        bool IsTop = false;
    };
    // Deletes the items without asking; the records of what went where.
    QList<TTrashedNode> DoDeleteItems(const TBrimTreeItems &AItems);
    // Puts trashed nodes back; the top ones restored (folders made anew).
    QList<TBrimAbstractNode *> RestoreTrashed(const QList<TTrashedNode> &ARecords);
    TBrimAbstractNode *NodeOfID(const QString &AID) const;
    // A title set again by Undo or Redo, as a rename sets it.
    void ApplyTitle(TBrimAbstractNode *ANode, const QString &ATitle);
    // How the creating paths lock what they make in a team project: each
    // item on its own, or one list for an item with its subtree.
    enum TNewNodeLock { nnlNone, nnlEach, nnlSubtree };
    class TNewNodeLockScope;
    bool HasSyncID() const;
    bool IsTeamModified() const;
    void LockNewNodes(const QStringList &AIDs);
    void LockAfterRefresh(const QString &ANodeID);
    void LockToast(const QString &AText, int ADuration = 0);
    void InitLockBitmaps();

    TNewNodeLock FNewNodeLock = nnlNone;
    bool IsTeam() const;
    // Team rules: the node's parent may be edited by the member (no parent,
    // the project root, or a parent the member holds); every selected node
    // that is not deleted is held by the member (never in a stand-alone preview).
    static bool IsParentEditable(const TBrimAbstractNode *ANode);
    bool IsSelectionEditable() const;
    bool IsRootNode(const TBrimAbstractNode *ANode) const;
    // The nearest shown sibling above (ADir -1) or below (+1) an item.
    TBrimTreeViewItem *VisibleSibling(TBrimTreeViewItem *AItem, int ADir) const;
    TBrimPage *DoCreateNewPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                               const std::function<void(TBrimPage *)> &AProc);
    TBrimModule *DoCreateNewModule(TCreatePositionType APosition);
    void MoveItemToIndex(TBrimTreeViewItem *AItem, int AIndex);
    bool IsRoot(const TBrimTreeViewItem *AItem) const;
    bool SameParent(const TBrimTreeItems &AItems) const;
    TBrimTreeViewItem *ClickedOrSelected();
    void StartRename(TBrimTreeViewItem *AItem);
    // Renumbers the pages and, when asked, opens the new page's row for renaming.
    void FinishNewPageItem(TBrimTreeViewItem *AItem, TCreateNewPageAfterOpenType AOpenType);
    void DoPasteCopy(bool ABranch);
    void DoPasteCut();
    void DoDropTreeItems();
    void DoDropNode(TBrimAbstractNode *ANode);
    void Fail(const QString &AMethod, const QString &AText);
    void Finish();

    QPointer<TPageZoomer> FPageZoomer;
    QPointer<QMenu> FPopupMenu;
};

// The project manager's maker of the editor tree (the master list and the
// trash stay headless until their panels exist).
class TBrimProjectTreeFactory : public IProjectDisplayFactory
{
public:
    std::unique_ptr<IProjectDisplay> CreateProjectDisplay(TProjectManager *AManager, QWidget *AParent) override;
    std::unique_ptr<IMasterDisplay> CreateMasterDisplay(TProjectManager *AManager, QWidget *AParent) override;
    std::unique_ptr<ITrashDisplay> CreateTrashDisplay(TProjectManager *AManager, QWidget *AParent) override;
};
