#pragma once
// The tree control bound to one project: one item per node of the page tree,
// selection and open page kept in step with the document, and the project
// display the rest of the application talks to.
#include "UBrimTreeView.h"

#include "pcommon/pages/UBrimProjectDisplay.h"

class TProjectManager;
class TBrimDocument;

// Where the tree asks the page editor to show a page; the editor registers
// itself. Without one, opening a page only raises the page-change event.
class IPageEditorHost
{
public:
    virtual ~IPageEditorHost() = default;
    virtual void OpenPageInEditor(TBrimAbstractPage *APage) = 0;
};
void RegisterPageEditorHost(IPageEditorHost *AHost);
IPageEditorHost *PageEditorHost();

class TBrimSimpleProjectTree : public TBrimTreeView, public IProjectDisplay
{
    Q_OBJECT
public:
    TBrimSimpleProjectTree(QWidget *AOwner, TProjectManager *AManager);
    // Opening a page with more components than this shows a wait message.
    static constexpr int OpeningPageInfoLimit = 200;

    TProjectManager *ProjectManager() const { return FProjectManager; }
    TBrimDocument *Document() const;
    bool IsUserControlClick = false;
    bool IsAssociationManagerStatus = true;
    std::function<void(TBrimTreeViewItem *)> OnItemClick;

    virtual TBrimTreeViewItem *CreatePageItem(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent, int AIndex = -1);
    // The item with its whole subtree; every created item is handed to AProc.
    virtual TBrimTreeViewItem *CreatePageItemTree(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent, int AIndex,
                                                  const std::function<void(TBrimTreeViewItem *)> &AProc = {});
    // The lock icon of an item was clicked (team projects only).
    virtual void LockImageClick(TBrimTreeViewItem *) {}
    // Team project: every node but the root shows its lock state.
    bool ItemLockInfo(const TBrimTreeViewItem *AItem, TItemLockType &AType, QString &AHint) const override;
    // Clicking an item (hooked by the host to the view's click).
    void ItemClick(TBrimTreeViewItem *AItem);
    bool IsRunningWorker() const { return FProjectStatus != TProjectStatus::psNormal; }

    // --- IProjectDisplay ---
    bool CanExecuteAction(TProjectAction) override { return false; }
    void *ExecuteAction(TProjectAction, void *) override { return nullptr; }
    void DisplayThumbInZoomer(TBrimAbstractPage *, const QRectF &) override {}
    void CloseZoomer() override {}
    void OpenPage(TBrimAbstractPage *APage) override;
    void OpenPage(const QString &APageID) override;
    void EnsurePageVisualArea(TBrimAbstractPage *APage) override;
    int GetSelectedPageCount() override;
    int GetSelectedModuleWithoutChildCount() override;
    void UpdatePageModified(TBrimAbstractNode *) override {}
    void LoadProject(bool AIsShowAllNode) override;
    TBrimAbstractPage *GetCurrentOpenPage() override;
    void UpdatePageItemIndex() override;
    void UpdatePageIndexTile() override;
    QWidget *GetParent() override { return parentWidget(); }
    QWidget *GetControl() override { return this; }
    TProjectStatus GetProjectStatus() override { return FProjectStatus; }
    void SetProjectStatus(TProjectStatus AStatus) override;
    void EndReadOnly() override
    {
        if (FProjectStatus == TProjectStatus::psReadonly)
            FProjectStatus = TProjectStatus::psNormal;
    }
    void BeforeSave() override {}
    void AfterSave() override {}
    void BeforeImportFragment() override {}
    void AfterImportFragment(TBrimAbstractNode *, const QList<TBrimAbstractNode *> *) override {}
    void RefreshSelectedPages() override;
    QList<TBrimAbstractNode *> GetSelectedPages() override { return FSelectedPageItems; }
    void UpdatePageItemTitle(TBrimAbstractNode *) override {}
    void UpdateItemLockInfo(TBrimAbstractNode *ANode) override;
    void UpdateLastOpenPage() override;
    void UpdatePageItem(TBrimAbstractNode *, bool) override {}
    void SetIsFunctionEnabled(bool AValue) override { FIsFunctionEnabled = AValue; }
    bool IsFunctionEnabled() const { return FIsFunctionEnabled; }

    void DoOpenPage() override;

protected:
    TBrimAbstractNode *NodeByID(const QString &AID) const override;

    TProjectManager *FProjectManager;
    QList<TBrimAbstractNode *> FSelectedPageItems;
    TProjectStatus FProjectStatus = TProjectStatus::psNormal;
    bool FIsFunctionEnabled = true;
};
