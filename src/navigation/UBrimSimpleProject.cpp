/*
 * Keeps the tree of a project's pages in step with its document: each item carries a document node
 * as its data source. LoadProject builds the items and picks a page; OpenPage makes that page's
 * item the open one, and DoOpenPage passes it on to the project's events and the editor host.
 * Order flows the other way, as UpdatePageItemIndex rewrites the document's child lists from the
 * items. FProjectStatus is shared by these paths: a suspended project ignores clicks, and a
 * read-only one keeps that status for good.
 */
#include "UBrimSimpleProject.h"

#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QScopeGuard>

#include <QHash>

namespace {
// Not owned here. It stays null until a host registers, so DoOpenPage tests it before use, and a
// host that goes away has to register null first.
IPageEditorHost *GPageEditorHost = nullptr;
}

void RegisterPageEditorHost(IPageEditorHost *AHost) { GPageEditorHost = AHost; }
IPageEditorHost *PageEditorHost() { return GPageEditorHost; }

TBrimSimpleProjectTree::TBrimSimpleProjectTree(QWidget *AOwner, TProjectManager *AManager)
    : TBrimTreeView(AOwner), FProjectManager(AManager)
{
    // The assertion vanishes in release builds, which is why Document() and other methods still
    // test the manager for null.
    Q_ASSERT(AManager);
    SetIsUseRepeatClickRename(false);
    SetIsDragEnabled(false);
    SetDragFlagColor(0xFF41C7D6);
    SetDisableDragPromptColor(0xFF41C7D6);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { ItemClick(TBrimTreeModel::ItemOf(i)); });
}

TBrimDocument *TBrimSimpleProjectTree::Document() const
{
    return FProjectManager ? FProjectManager->Document() : nullptr;
}

TBrimAbstractNode *TBrimSimpleProjectTree::NodeByID(const QString &AID) const
{
    TBrimDocument *doc = Document();
    if (!doc)
        return nullptr;
    // Pages dragged out of the Recycle Bin arrive by ID too.
    TBrimAbstractNode *node = doc->FindNodeByID(AID);
    // The trash is asked only for an ID the document itself does not know.
    return node ? node : doc->TrashModule()->FindNodeByID(AID);
}

TBrimTreeViewItem *TBrimSimpleProjectTree::CreatePageItem(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent,
                                                          int AIndex)
{
    auto *item = new TBrimTreeViewItem(this);
    // The item joins the tree only at AddItem below, so when its node cannot be set it is deleted
    // here before the exception goes on.
    try {
        item->SetDataSource(ANode);
    } catch (...) {
        delete item;
        throw;
    }
    // An item made again (the mind map rewrites the tree) keeps its node's mark.
    item->SetIsModified(ANode->IsModified());
    item->CalcShowText();
    // Only team projects have page locks; in other projects the icon gets no click handler.
    if (TBrimDocument *doc = Document(); doc && doc->IsTeamProject())
        item->OnLockImageClick = [this](TBrimTreeViewItem *i) { LockImageClick(i); };
    AddItem(AParent, item, AIndex);
    return item;
}

bool TBrimSimpleProjectTree::ItemLockInfo(const TBrimTreeViewItem *AItem, TItemLockType &AType, QString &AHint) const
{
    TBrimDocument *doc = Document();
    TBrimAbstractNode *node = AItem ? AItem->DataSource() : nullptr;
    // False means there is no lock to show, and AType and AHint are left as they were. The main
    // module is the project's root and shows none.
    if (!doc || !doc->IsTeamProject() || !node || node->NodeDataType() == ndtMainModuleData)
        return false;
    const TEnterprisePageLockInfo &lock = node->LockEidtorInfo();
    // The order of the tests matters: UserID 0 means free, then the user's own lock is picked out,
    // and whatever remains belongs to another member.
    if (lock.UserID == 0) {
        AType = ltUnlock;
        AHint = ProjectMsg(msgEnterpriseProjectTreeClickToLock, "None.\r\nClick to get the editing permission.");
    } else if (node->IsLockedEditor()) {
        AType = ltLockMine;
        AHint = ProjectMsg(msgEnterpriseProjectTreeClickToUnLock, "Click to end editing");
    } else {
        AType = ltLockOthers;
        // The holder's name is put in with replace, so the text is not treated as a format string
        // and a translation may place %s wherever its grammar needs it.
        AHint = ProjectMsg(msgEnterpriseProjectTreeClickToLockByLocked, "%s is editing this page.\r\nClick to get the editing permission.").replace(QStringLiteral("%s"), lock.UserName);
    }
    return true;
}

void TBrimSimpleProjectTree::UpdateItemLockInfo(TBrimAbstractNode *ANode)
{
    // A node without an item in the tree is passed over, so callers need not check first.
    if (TBrimTreeViewItem *item = FindTreeViewItem(ANode))
        RefreshItem(item);
}

TBrimTreeViewItem *TBrimSimpleProjectTree::CreatePageItemTree(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent,
                                                              int AIndex,
                                                              const std::function<void(TBrimTreeViewItem *)> &AProc)
{
    // The item is made and shown to AProc before its children exist, so AProc sees parents before
    // children and cannot count on child items yet.
    TBrimTreeViewItem *item = CreatePageItem(ANode, AParent, AIndex);
    if (AProc)
        AProc(item);
    // A copy of the list, so the loop is not disturbed if AProc changes the node's children.
    const QList<TBrimAbstractNode *> children = ANode->NodeItems();
    for (TBrimAbstractNode *child : children)
        CreatePageItemTree(child, item, -1, AProc);
    return item;
}

void TBrimSimpleProjectTree::ItemClick(TBrimTreeViewItem *AItem)
{
    // The test is on the selected item and not on AItem, so a caller such as LockImageClick has to
    // select the item first. Folders and the root do nothing here.
    if (FProjectStatus == TProjectStatus::psSuspended || !Selected() || Selected()->ItemType() != ItPage)
        return;
    // With IsUserControlClick set the tree opens nothing itself and leaves the click to
    // OnItemClick.
    if (!IsUserControlClick) {
        SetOpenItem(Selected());
        setFocus();
    } else if (OnItemClick) {
        OnItemClick(AItem);
    }
}

void TBrimSimpleProjectTree::LoadProject(bool AIsShowAllNode)
{
    TBrimDocument *doc = Document();
    if (!doc)
        return;
    SetProjectStatus(TProjectStatus::psOpening);
    struct TReset
    {
        TBrimSimpleProjectTree *Tree;
        // Runs on every way out, the exceptions below included, so the project cannot be left in
        // the opening state.
        ~TReset() { Tree->SetProjectStatus(TProjectStatus::psNormal); }
    } reset{this};
    const bool team = doc->IsTeamProject();
    QString lastID;
    try {
        const QString projectID = FProjectManager->ID();
        // There is no break, so the last match wins; UpdateLastOpenPage appends, which makes that
        // the newest entry.
        for (const TProjectLastOpenPageBean &bean : GetAppOption()->Project.LastOpenPages)
            if (bean.ProjectID.compare(projectID, Qt::CaseInsensitive) == 0)
                lastID = bean.PageID;
        // The remembered page may have been hidden or deleted since. Only a page that can be shown
        // is marked, and build below selects the marked page.
        if (TBrimPage *page = doc->FindPageByID(lastID))
            if ((page->IsShowNode() || AIsShowAllNode) && (!team || (!page->IsDeleted() && !page->IsParentDeleted())))
                page->SetIsLastOpen(true);
    } catch (const std::exception &) {
        // Each stage of loading throws its own text, so the message tells whether remembering the
        // page, building the tree or opening the page failed.
        throw ETalvikError(QStringLiteral("SetlastOpenPage Error!"));
    }
    try {
        BeginUpdate();
        // The selection is dropped before the items it refers to are removed.
        ClearSelection();
        ClearItems();
        TBrimMainModule *root = doc->MainModule();
        TBrimTreeViewItem *rootItem = CreatePageItem(root, nullptr);
        rootItem->SetIsShowAllNode(AIsShowAllNode);
        std::function<void(TBrimAbstractNode *, TBrimTreeViewItem *)> build = [&](TBrimAbstractNode *node,
                                                                                 TBrimTreeViewItem *parent) {
            const QList<TBrimAbstractNode *> children = node->AllNodeItems();
            for (TBrimAbstractNode *child : children) {
                TBrimTreeViewItem *item = CreatePageItem(child, parent);
                item->SetIsShowAllNode(AIsShowAllNode);
                // Nobody else has a project that was never uploaded.
                if (team && doc->EnterpriseParams()->SyncID.isEmpty())
                    child->SetLockInfoIsMine();
                if (child->NodeDataType() == ndtPageData && static_cast<TBrimPage *>(child)->IsLastOpen()
                    && (!team || (!child->IsDeleted() && !child->IsParentDeleted())))
                    SelectItems({item});
                child->SetTitleIndex();
                build(child, item);
                // Expanded only after build has added the children below it.
                item->SetIsExpanded(child->IsExpanded());
                // Hidden nodes get an item too, and it is merely made invisible.
                // UpdatePageItemIndex rebuilds the child lists from the items, so a node left
                // without one would drop out of the document when the order is saved.
                if ((team && child->IsDeleted()) || (!AIsShowAllNode && !child->IsShowNodeInTree())) {
                    item->SetVisible(false);
                    item->SetIsExpanded(false);
                }
            }
        };
        build(root, rootItem);
        // A root with children opens even if it was stored collapsed: with IsExpanded false and
        // three children it is expanded.
        rootItem->SetIsExpanded(root->IsExpanded() || rootItem->Count() > 0);
        UpdatePageIndexTile();
        EndUpdate();
    } catch (const std::exception &) {
        // Closes the update that the exception cut short. The test keeps BeginUpdate and EndUpdate
        // paired when the exception came after EndUpdate.
        if (IsUpdating())
            EndUpdate();
        throw ETalvikError(QStringLiteral("InitTreeView Error!"));
    }
    try {
        auto selectFirstPage = [&] {
            // In a team project deleted pages stay in the document with hidden items, so the first
            // visible page is wanted there and not simply the first.
            TBrimAbstractPage *first = team ? doc->GetFirstVisiblePage() : doc->GetFirstPage();
            if (TBrimTreeViewItem *item = FindTreeViewItem(first))
                SelectItems({item});
        };
        if (MultiSelected().isEmpty())
            selectFirstPage();
        if (MultiSelected().isEmpty()) {
            // Still nothing selected means there is no page to show, so one is created. The action
            // is given no item of its own, hence the root is selected beforehand.
            SelectItems({RootItem()});
            // The page is created in the normal state, since the opening state would otherwise
            // last until this method ends.
            SetProjectStatus(TProjectStatus::psNormal);
            ExecuteAction(paCreateSpecialPage, nullptr);
            selectFirstPage();
        }
        // A folder or the root may be what is selected; only a page is opened.
        if (Selected() && Selected()->ItemType() == ItPage)
            OpenPage(static_cast<TBrimAbstractPage *>(Selected()->DataSource()));
    } catch (const std::exception &) {
        throw ETalvikError(QStringLiteral("SetSelectedAndOpenStatus Error!"));
    }
}

void TBrimSimpleProjectTree::OpenPage(TBrimAbstractPage *APage)
{
    TBrimTreeViewItem *item = FindTreeViewItem(APage);
    if (!item)
        return;
    // A page already open and selected is just scrolled into view, without being opened a second
    // time.
    if (item == OpenItem() && item == Selected()) {
        scrollTo(TreeModel()->IndexOf(item));
        return;
    }
    // Every collapsed parent up to the root is expanded first, since scrollTo cannot bring a row
    // into view inside a closed branch.
    for (TBrimTreeViewItem *p = item->ParentItem(); p; p = p->ParentItem())
        if (!p->IsExpanded())
            SetItemExpanded(p, true);
    // Selected before it becomes the open item, so DoOpenPage finds the two in agreement and need
    // not select again.
    if (Selected() != item)
        SelectItems({item});
    SetOpenItem(item);
    scrollTo(TreeModel()->IndexOf(item));
}

void TBrimSimpleProjectTree::OpenPage(const QString &APageID)
{
    if (TBrimDocument *doc = Document())
        OpenPage(doc->FindPageByID(APageID));
}

void TBrimSimpleProjectTree::EnsurePageVisualArea(TBrimAbstractPage *APage)
{
    // Without a page given, the one currently open is brought back into view.
    OpenPage(APage ? APage : GetCurrentOpenPage());
}

void TBrimSimpleProjectTree::DoOpenPage()
{
    TBrimTreeView::DoOpenPage();
    TBrimTreeViewItem *item = OpenItem();
    if (!item || item->ItemType() != ItPage || !item->DataSource())
        return;
    auto *page = static_cast<TBrimAbstractPage *>(item->DataSource());
    // A large page takes a while to open: say so meanwhile.
    bool showInfo = false;
    if (IsAssociationManagerStatus && FProjectStatus != TProjectStatus::psSuspended && FProjectManager
        && FProjectManager->WorkerStatus() == TWorkerStatus::psNormal && page->NodeDataType() == ndtPageData) {
        TBrimPageDocument *pageDoc = static_cast<TBrimPage *>(page)->PageDocument();
        // The count must exceed the limit: a page with exactly OpeningPageInfoLimit components
        // opens without the message.
        if (pageDoc && pageDoc->ComsCoumt() > OpeningPageInfoLimit) {
            TPopInfo::ShowPopInfo(GetMainForm(), MessageStrs[msgProjectOpeningPage]);
            showInfo = true;
        }
    }
    // Removes the message on every way out, so a handler or editor that throws does not leave it
    // on the screen.
    const auto releaseInfo = qScopeGuard([showInfo] {
        if (showInfo)
            TPopInfo::ReleaseSelf();
    });
    // Without this flag the tree only changes its own open item; neither the project's events nor
    // the editor hear of it.
    if (IsAssociationManagerStatus) {
        if (FProjectManager && FProjectManager->Events())
            FProjectManager->Events()->DoProjectPageChangeEvent(page, PmNone);
        if (GPageEditorHost)
            GPageEditorHost->OpenPageInEditor(page);
        // Master pages get here too, and only ndtPageData nodes are TBrimPage, so the type is
        // tested before the cast.
        if (page->NodeDataType() == ndtPageData)
            static_cast<TBrimPage *>(page)->SetIsLastOpen(true);
    }
    if (Selected() != item)
        SelectItems({item});
}

int TBrimSimpleProjectTree::GetSelectedPageCount()
{
    RefreshSelectedPages();
    int count = 0;
    std::function<void(TBrimAbstractNode *)> walk = [&](TBrimAbstractNode *n) {
        // A deleted node ends its branch, so nothing below it counts. A selected folder with three
        // pages, one of them deleted, gives 2.
        if (n->IsDeleted())
            return;
        if (n->NodeDataType() == ndtPageData)
            ++count;
        const QList<TBrimAbstractNode *> children = n->AllNodeItems();
        for (TBrimAbstractNode *c : children)
            walk(c);
    };
    for (TBrimAbstractNode *n : std::as_const(FSelectedPageItems))
        walk(n);
    return count;
}

int TBrimSimpleProjectTree::GetSelectedModuleWithoutChildCount()
{
    RefreshSelectedPages();
    // Counts the selected folders themselves: one folder holding two others gives 1 unless those
    // are selected as well.
    return int(std::count_if(FSelectedPageItems.cbegin(), FSelectedPageItems.cend(),
                             [](TBrimAbstractNode *n) { return n->NodeDataType() == ndtModuleData; }));
}

TBrimAbstractPage *TBrimSimpleProjectTree::GetCurrentOpenPage()
{
    TBrimTreeViewItem *item = OpenItem();
    // Null when nothing is open or the open item is neither a page nor a master.
    if (!item || !item->DataSource() || !item->DataSource()->IsPageOrMaster())
        return nullptr;
    return static_cast<TBrimAbstractPage *>(item->DataSource());
}

// The tree is the authority on order: the document's child lists are rebuilt
// from the items.
void TBrimSimpleProjectTree::UpdatePageItemIndex()
{
    TBrimDocument *doc = Document();
    if (!doc)
        return;
    // The parents whose children changed order: the order is the user's
    // change and is saved, so they are marked modified once notifications run.
    QList<TBrimAbstractNode *> reordered;
    // Taking nodes out and putting them back would otherwise announce half-built lists. Both ways
    // out, the catch included, must restart the notifications.
    doc->SuspendNotification();
    try {
        std::function<void(TBrimTreeViewItem *)> walk = [&](TBrimTreeViewItem *item) {
            TBrimAbstractNode *node = item->DataSource();
            node->SetIsExpanded(item->IsExpanded());
            QList<TBrimAbstractNode *> wanted;
            for (TBrimTreeViewItem *c : item->Items())
                wanted << c->DataSource();
            const QList<TBrimAbstractNode *> &have = node->AllNodeItems();
            // Compared by hand: comparing two empty lists hands a null buffer to memcmp.
            if (wanted.size() != have.size() || !std::equal(wanted.cbegin(), wanted.cend(), have.cbegin())) {
                // With items B, A over a document list A, B the node lands here; equal lists are
                // left alone, so an unchanged order marks nothing modified.
                reordered << node;
                // A page only moved keeps its entry in the file as it is.
                QHash<TBrimAbstractNode *, bool> flags;
                // A copy, because RemoveNode changes the node's own list while the loop runs.
                const QList<TBrimAbstractNode *> old = node->AllNodeItems();
                for (TBrimAbstractNode *n : old) {
                    flags.insert(n, n->IsModified());
                    node->RemoveNode(n, false);
                }
                for (TBrimAbstractNode *n : std::as_const(wanted)) {
                    // A node that came from another parent was not in the old list, so its mark is
                    // noted now, before the move can change it.
                    if (!flags.contains(n))
                        flags.insert(n, n->IsModified());
                    // Taken from its former parent first, so that no node stands in two child
                    // lists.
                    if (n->ParentNode() && n->ParentNode() != node)
                        n->ParentNode()->RemoveNode(n, false);
                    node->AddNode(n, false, false);
                }
                // Only nodes that were unmodified before and ended up under this parent are reset;
                // a mark set by a real edit survives the move.
                for (auto it = flags.cbegin(); it != flags.cend(); ++it)
                    if (!it.value() && it.key()->ParentNode() == node)
                        it.key()->SetIsModified(false);
            }
            for (TBrimTreeViewItem *c : item->Items()) {
                // The title index is set once this level has its final order, and before the walk
                // goes deeper.
                c->DataSource()->SetTitleIndex();
                walk(c);
            }
        };
        if (TBrimTreeViewItem *root = RootItem())
            walk(root);
    } catch (...) {
        doc->RestartNotification();
        throw;
    }
    doc->RestartNotification();
    for (TBrimAbstractNode *node : std::as_const(reordered)) {
        // A page's own content is unchanged: its tree carries the mark.
        TBrimAbstractNode *marked = node->IsPageOrMaster() ? node->RootNode() : node;
        if (marked)
            marked->SetIsModified(true);
    }
}

void TBrimSimpleProjectTree::UpdatePageIndexTile()
{
    for (TBrimTreeViewItem *item : AllItems())
        item->CalcShowText();
    // One repaint after all the texts are computed, not one for each item.
    viewport()->update();
}

void TBrimSimpleProjectTree::SetProjectStatus(TProjectStatus AStatus)
{
    // Read-only is final: every later status is ignored, including the opening and normal states
    // LoadProject sets.
    if (FProjectStatus == TProjectStatus::psReadonly)
        return;
    FProjectStatus = AStatus;
}

void TBrimSimpleProjectTree::RefreshSelectedPages()
{
    // A snapshot of the selection. The counting methods take a new one each time, so it must not
    // be relied on after the selection changes.
    FSelectedPageItems = MultiSelectedDataSource();
}

void TBrimSimpleProjectTree::UpdateLastOpenPage()
{
    try {
        // Comes before the early return, so the order reaches the document even when no page is
        // open.
        UpdatePageItemIndex();
        if (!FProjectManager || !OpenItem() || !OpenItem()->DataSource())
            return;
        QList<TProjectLastOpenPageBean> &list = GetAppOption()->Project.LastOpenPages;
        const QString projectID = FProjectManager->ID();
        // The project's old entry goes before the new one is appended, so each project appears
        // once and the list runs from oldest to newest.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const TProjectLastOpenPageBean &b) {
                                      return b.ProjectID.compare(projectID, Qt::CaseInsensitive) == 0;
                                  }),
                   list.end());
        TProjectLastOpenPageBean bean;
        bean.ProjectID = projectID;
        bean.PageID = OpenItem()->DataSource()->ID();
        list.append(bean);
        // Trims from the front, so with 21 entries the project remembered longest ago is
        // forgotten.
        while (list.size() > 20)
            list.removeFirst();
    } catch (const std::exception &e) {
        // Remembering the page is a convenience: report, but let closing go on.
        const QString module = QStringLiteral("TBrimSimpleProjectTree.UpdateLastOpenPage");
        TLogger::GetInstance()->Error(module + QStringLiteral(": ") + ErrorText(e));
        // The log entry is written first, since there may be no user interface to take the report.
        if (IProjectUserInterface *ui = ProjectUI())
            ui->SubmitErrorReport(module, ErrorText(e));
    }
}
