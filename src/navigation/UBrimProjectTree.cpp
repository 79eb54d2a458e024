/*
 * Implements the page tree of a project window: it decides which commands are allowed, carries
 * them out on rows and document nodes together, and draws the hover thumbnail. A command comes in
 * through ExecuteAction, a key or a drop. Its Can... rule reads the selection, FCurrentClickItem
 * and, in a team project, who holds the nodes; then rows and nodes are changed between BeginUpdate
 * and EndUpdate. UpdatePageItemIndex and UpdatePageIndexTile follow a change of structure, and
 * selecting, opening or renaming comes near the end. Two scope objects carry state through an
 * operation: the project status, and how newly made rows are locked. Personal projects can also
 * hand delete and rename to OnRecordStep as undoable steps, which refer to nodes by ID.
 */
#include "UBrimProjectTree.h"

#include "FrameMasterDisplay.h"
#include "FrameTrashDisplay.h"

#include "FormProjectPaste.h"
#include "FormProjectRenameDlg.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimDocumentParams.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectFragment.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QContextMenuEvent>
#include <algorithm>
#include <QKeyEvent>

namespace {
// Counted in UTF-16 units on the text as typed, before trimming. The rename editor gets this limit
// in the constructor and ItemRename checks it again, since the rename dialog's text does not pass
// through that editor.
constexpr int MaxTitleLength = 60;

// The bubble under a row whose new name was refused; one at a time.
void ShowRenameBubble(TBrimTreeView *ATree, TBrimTreeViewItem *AItem, const QString &AText)
{
    // The object name is the key by which the next call finds this bubble. Deleting the old one at
    // once, not later, keeps the lookup from meeting two.
    const QString name = QStringLiteral("__TREE_RENAME_ALERT__");
    if (auto *old = ATree->findChild<TPageRenameAlert *>(name, Qt::FindDirectChildrenOnly))
        delete old;
    auto *alert = new TPageRenameAlert(ATree);
    alert->setObjectName(name);
    alert->MeasureText(AText);
    // visualRect answers in viewport coordinates, but the bubble is a child of the tree itself, so
    // the row is shifted by where the viewport sits inside the tree.
    const QRect row = ATree->visualRect(ATree->TreeModel()->IndexOf(AItem)).translated(ATree->viewport()->pos());
    // A row scrolled partly out to the left has a negative left edge; the bubble then starts at 0
    // so that its beginning stays readable.
    alert->move(std::max(0, row.left()), row.bottom() + 4);
    alert->ShowAlert(AText);
    alert->raise();
}

// Resets the status when an operation ends, also on failure.
class TStatusScope
{
public:
    // The scope ends in psNormal and not in the status it found. An inner scope would therefore
    // end the status of an outer one early, so blocks are kept free of calls that open their own,
    // and the follow-up work comes after the closing brace.
    TStatusScope(TBrimSimpleProjectTree *ATree, TProjectStatus AStatus) : FTree(ATree)
    {
        FTree->SetProjectStatus(AStatus);
    }
    ~TStatusScope() { FTree->SetProjectStatus(TProjectStatus::psNormal); }

private:
    TBrimSimpleProjectTree *FTree;
};

// The root counts as a folder here, so the rules that refuse folders refuse it as well.
bool IsFolderNode(const TBrimAbstractNode *ANode)
{
    return ANode->NodeDataType() == ndtModuleData || ANode->NodeDataType() == ndtMainModuleData;
}

// The wait panel shows for big documents and many pages involved.
bool NeedsWait(int APageCount, int AInvolved)
{
    // Both numbers count. With 20 pages in the document the panel needs 10 involved, with 40 pages
    // 5 are enough; 30 pages with 6 involved show nothing.
    return (APageCount > 19 && AInvolved > 9) || (APageCount > 39 && AInvolved > 4);
}

// Strips spaces and control characters (codes up to 32) from both ends and leaves those in the
// middle alone: a tab, "a b" and a space give "a b". The second loop stops at b, so a text of
// blanks only gives an empty string.
QString TrimControl(const QString &AText)
{
    int b = 0, e = int(AText.size());
    while (b < e && AText.at(b).unicode() < 33)
        ++b;
    while (e > b && AText.at(e - 1).unicode() < 33)
        --e;
    return AText.mid(b, e - b);
}
} // namespace

TBrimProjectTree::TBrimProjectTree(QWidget *AOwner, TProjectManager *AManager) : TBrimSimpleProjectTree(AOwner, AManager)
{
    SetIsDragEnabled(true);
    SetIsUseRepeatClickRename(true);
    // Items selected together are siblings in this mode, which fits the rules below that look at
    // the parent of the first selected item alone.
    SetMultiSelectionMode(MtSameParent);
    // The rename editor takes no more than a title may hold, rather than
    // dropping a longer one without a word.
    setProperty("renameMaxLength", MaxTitleLength);
    // Made without a parent; SetPageZoomerParent gives it one later. Uses of it are guarded by a
    // null test, since a Qt parent deletes its children and may go before the tree does.
    FPageZoomer = new TPageZoomer(nullptr);
    // Hovering a page shows its thumbnail: moves arrive without a button held.
    setMouseTracking(true);
    // A scroll area receives its mouse events through the viewport, so tracking on the tree alone
    // would bring no moves while no button is held.
    viewport()->setMouseTracking(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    InitLockBitmaps();
    // Only a default: whoever replaces OnRenameAlert shows the refusal of a name in another way.
    // ItemRename tests it for being empty before the call.
    OnRenameAlert = [this](TBrimTreeViewItem *AItem, const QString &AText) { ShowRenameBubble(this, AItem, AText); };
}

// Sets how the items made inside it are locked, and puts the old way back.
class TBrimProjectTree::TNewNodeLockScope
{
public:
    // Remembers the mode it found, so these scopes may be nested, unlike TStatusScope.
    // CreatePageItem reads the mode each time it makes a row, so the scope has to be open before
    // the first row is made.
    TNewNodeLockScope(TBrimProjectTree *ATree, TNewNodeLock AMode) : FTree(ATree), FOld(ATree->FNewNodeLock)
    {
        FTree->FNewNodeLock = AMode;
    }
    ~TNewNodeLockScope() { FTree->FNewNodeLock = FOld; }
    TNewNodeLockScope(const TNewNodeLockScope &) = delete;
    TNewNodeLockScope &operator=(const TNewNodeLockScope &) = delete;

private:
    TBrimProjectTree *FTree;
    TNewNodeLock FOld;
};

TBrimProjectTree::~TBrimProjectTree()
{
    // Deleting a null pointer does nothing, which covers a card that went with its parent.
    delete FPageZoomer.data();
}

void TBrimProjectTree::SetPageZoomerParent(QWidget *AParent)
{
    if (FPageZoomer)
        FPageZoomer->setParent(AParent);
}

// Builds the editor line of the hover card. Without a document or team data, and when the editor
// is not the current user, the name stays empty and just the label text is left.
QString TBrimProjectTree::LastEditorText(const TBrimAbstractPage *APage) const
{
    // The current user goes by their own nickname, other members by the
    // name the team data gives them.
    QString name;
    const std::optional<TBrimNodeUser> me = CurrentNodeUser();
    bool isNumber = false;
    // isNumber matters: a member ID that is no number converts to 0, and would otherwise match a
    // page whose last editor is 0.
    const qlonglong myID = me ? me->MemberID.toLongLong(&isNumber) : 0;
    if (me && isNumber && myID == APage->LastEditor())
        name = me->NickName;
    else if (TBrimDocument *doc = Document(); doc && doc->EnterpriseParams())
        name = doc->EnterpriseParams()->GetAuthorName(APage->LastEditor());
    QString text = ProjectMsg(msgEnterpriseProjectTreeLastEditor, "Last editor: %s");
    // The mark is replaced by position, so just the first one is filled and a name that itself
    // contains "%s" is not touched again. A translated text without the mark gets the name added
    // at its end.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    return at >= 0 ? text.replace(at, 2, name) : text + name;
}

// Fills the card and places it beside the tree. With thumbnails switched off in the options it
// returns before anything is touched; a page without a thumbnail empties the card.
void TBrimProjectTree::DisplayThumbInZoomer(TBrimAbstractPage *APage, const QRectF &ADenyRect)
{
    if (!FPageZoomer || !GetAppOption()->Project.IsShowPageThumb)
        return;
    if (!APage || APage->Thumb().isNull()) {
        CloseZoomer();
        return;
    }
    QWidget *host = FPageZoomer->parentWidget();
    // Beside a visible left panel the card starts 6 pixels right of the tree: a tree 240 wide puts
    // it at x = 246. With the panel hidden it starts at 6 from the edge.
    const int x = GetAppOption()->IsLeftPanelVisible ? width() + 6 : 6;
    // The height is that of the tree's top edge in the window's coordinates. mapTo needs the tree
    // to lie inside that window, so the card's parent must belong to the same window as the tree.
    const int y = host ? mapTo(host->window(), QPoint(0, 0)).y() : 0;
    const QRectF popup(QPointF(x, y), QSizeF(FPageZoomer->size()));
    // A card that would cover ADenyRect is not filled or moved; whatever it showed before stays. A
    // null rectangle, as the mouse passes, forbids nothing.
    if (!ADenyRect.isNull() && popup.intersects(ADenyRect))
        return;
    FPageZoomer->SetIsTeam(IsTeam());
    FPageZoomer->SetBitmap(APage->Thumb());
    FPageZoomer->SetTitle(APage->Title());
    // Author and time are set for team projects only, so SetIsTeam has to tell the card beforehand
    // which kind of project it shows.
    if (IsTeam()) {
        FPageZoomer->SetAuthor(LastEditorText(APage));
        FPageZoomer->SetModifiedTime(APage->ModifiedDate());
    }
    FPageZoomer->move(x, y);
}

// The card is emptied by a null image and kept, so the next hover can fill it again without making
// a new one.
void TBrimProjectTree::CloseZoomer()
{
    if (FPageZoomer)
        FPageZoomer->SetBitmap(QImage());
}

// Just page rows show a card. A folder, the root or the empty space below the rows clears it, so
// no card of an earlier row stays behind.
void TBrimProjectTree::mouseMoveEvent(QMouseEvent *e)
{
    TBrimSimpleProjectTree::mouseMoveEvent(e);
    TBrimTreeViewItem *item = ItemAt(e->position().toPoint());
    if (item && item->DataSource() && item->DataSource()->NodeDataType() == ndtPageData)
        DisplayThumbInZoomer(static_cast<TBrimAbstractPage *>(item->DataSource()), QRectF());
    else if (FPageZoomer)
        FPageZoomer->SetBitmap(QImage());
}

void TBrimProjectTree::enterEvent(QEnterEvent *e)
{
    TBrimSimpleProjectTree::enterEvent(e);
    if (FPageZoomer)
        FPageZoomer->SetBitmap(QImage());
    // Entering the tree raises the thumbnail event before a row is hovered; the card can show only
    // what APage->Thumb() already holds at the time of the move.
    if (FProjectManager && FProjectManager->Events())
        FProjectManager->Events()->DoProjectBuildPageThumbEvent();
}

void TBrimProjectTree::leaveEvent(QEvent *e)
{
    TBrimSimpleProjectTree::leaveEvent(e);
    CloseZoomer();
}

void TBrimProjectTree::contextMenuEvent(QContextMenuEvent *e)
{
    // Mouse requests come through the viewport, keyboard ones to the tree.
    const QPoint at = e->reason() == QContextMenuEvent::Mouse ? e->pos() : viewport()->mapFrom(this, e->pos());
    if (ShowContextMenu(at, e->globalPos()))
        e->accept();
    else
        TBrimSimpleProjectTree::contextMenuEvent(e);
}

// Sets the clicked row before the menu opens, because the Can... rules that enable its entries
// read FCurrentClickItem. This happens even when there is no menu; the answer false then lets the
// base class handle the event.
bool TBrimProjectTree::ShowContextMenu(const QPoint &AViewportPos, const QPoint &AScreenPos)
{
    CalcCurrentClickItem(ItemAt(AViewportPos));
    if (!FPopupMenu)
        return false;
    CloseZoomer();
    // popup returns at once, unlike exec, so the clicked row must keep standing in
    // FCurrentClickItem until the chosen action runs.
    FPopupMenu->popup(AScreenPos);
    return true;
}

// Without a document the answer is false, so the rules then follow the path of a personal project.
bool TBrimProjectTree::IsTeam() const
{
    return Document() && Document()->IsTeamProject();
}

bool TBrimProjectTree::IsRoot(const TBrimTreeViewItem *AItem) const
{
    return AItem && IsRootNode(AItem->DataSource());
}

bool TBrimProjectTree::IsRootNode(const TBrimAbstractNode *ANode) const
{
    return ANode && ANode->NodeDataType() == ndtMainModuleData;
}

// Answers whether the list of children that holds ANode may be changed. No parent or the root as
// parent needs no lock; another parent must be held by the current user, which is what
// IsLockedEditor tells.
bool TBrimProjectTree::IsParentEditable(const TBrimAbstractNode *ANode)
{
    const TBrimAbstractNode *parent = ANode ? ANode->ParentNode() : nullptr;
    return !parent || parent->NodeDataType() == ndtMainModuleData || parent->IsLockedEditor();
}

// Holds for the whole selection or not at all. An empty selection passes, so callers that need an
// item test for one themselves. Nodes that are deleted, or lie under a deleted one, count as
// editable without a lock.
bool TBrimProjectTree::IsSelectionEditable() const
{
    if (IsPreviewAppMode)
        return false;
    const TBrimTreeItems &sel = MultiSelected();
    return std::all_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) {
        const TBrimAbstractNode *n = i->DataSource();
        return n->IsDeleted() || n->IsParentDeleted() || n->IsLockedEditor();
    });
}

// Walks from AItem in steps of ADir, which is -1 or 1, to the next shown sibling. From index 3
// with -1, a hidden item at 2 is passed over and the one at 1 is returned. Null means none, or no
// parent.
TBrimTreeViewItem *TBrimProjectTree::VisibleSibling(TBrimTreeViewItem *AItem, int ADir) const
{
    TBrimTreeViewItem *parent = AItem ? AItem->ParentItem() : nullptr;
    if (!parent)
        return nullptr;
    for (int i = AItem->Index() + ADir; i >= 0 && i < parent->Count(); i += ADir)
        if (parent->Items().at(i)->IsVisible())
            return parent->Items().at(i);
    return nullptr;
}

// An empty list answers false, so callers that go on to use first() are covered by this one test.
bool TBrimProjectTree::SameParent(const TBrimTreeItems &AItems) const
{
    if (AItems.isEmpty())
        return false;
    TBrimTreeViewItem *parent = AItems.first()->ParentItem();
    return std::all_of(AItems.cbegin(), AItems.cend(), [parent](TBrimTreeViewItem *i) { return i->ParentItem() == parent; });
}

// Not a mere lookup: it stores the selected item as the clicked one when nothing was clicked, and
// rules asked later see that item.
TBrimTreeViewItem *TBrimProjectTree::ClickedOrSelected()
{
    if (!FCurrentClickItem)
        FCurrentClickItem = Selected();
    return FCurrentClickItem;
}

// Adds to each row made here what this tree needs: the rename hooks, with CanRename as the gate
// before the editor opens, and the lock request for team projects.
TBrimTreeViewItem *TBrimProjectTree::CreatePageItem(TBrimAbstractNode *ANode, TBrimTreeViewItem *AParent, int AIndex)
{
    TBrimTreeViewItem *item = TBrimSimpleProjectTree::CreatePageItem(ANode, AParent, AIndex);
    item->OnItemRename = [this](TBrimTreeViewItem *i, const QString &t) { ItemRename(i, t); };
    item->OnItemBeforeRename = [this](TBrimTreeViewItem *, bool &can) { can = CanRename(); };
    // Only the nnlEach mode asks for a lock per row. In another mode, such as nnlSubtree, nothing
    // is requested here.
    if (FNewNodeLock == nnlEach && IsTeam())
        LockNewNodes({ANode->ID()});
    return item;
}

// A click inside a multi-selection keeps it, so a command can act on the whole block; a click on
// another row selects that row alone. A null item clears the clicked row but leaves the selection
// as it is.
void TBrimProjectTree::CalcCurrentClickItem(TBrimTreeViewItem *AItem)
{
    FCurrentClickItem = AItem;
    if (AItem && !MultiSelected().contains(AItem))
        SelectItems({AItem});
}

// The limit depends on the platform: MtWeb and MtBlank projects reach it at 60 pages, others at
// 100.
bool TBrimProjectTree::IsSavePropAlert() const
{
    TBrimDocument *doc = Document();
    if (!doc)
        return false;
    const int pages = doc->GetAllPageCount();
    const TBrimPlatform platform = doc->ProjectParam()->Params.BrimPlatform;
    return (platform == MtWeb || platform == MtBlank) ? pages > 59 : pages > 99;
}

// Paired with AfterSave. No scope object can be used, since the status must last beyond this call;
// a save that began here stays in psSaving until AfterSave runs.
void TBrimProjectTree::BeforeSave()
{
    SetProjectStatus(TProjectStatus::psSaving);
    UpdatePageItemIndex();
}

void TBrimProjectTree::AfterSave()
{
    SetProjectStatus(TProjectStatus::psNormal);
}

void TBrimProjectTree::UpdatePageItemTitle(TBrimAbstractNode *ANode)
{
    if (TBrimTreeViewItem *item = FindTreeViewItem(ANode)) {
        item->CalcShowText();
        RefreshItem(item);
    }
}

void TBrimProjectTree::UpdatePageModified(TBrimAbstractNode *ANode)
{
    if (TBrimTreeViewItem *item = FindTreeViewItem(ANode)) {
        item->SetIsModified(ANode->IsModified());
        RefreshItem(item);
    }
}

// --- rules -------------------------------------------------------------------------------

bool TBrimProjectTree::CanNewPage() const
{
    // The lock asked for is that of the node which will receive the page. DoCreateNewPage puts it
    // beside a clicked page, so that page's parent counts; under a clicked folder, so the folder
    // itself counts.
    if (IsRunningWorker())
        return false;
    if (!IsTeam())
        return true;
    // Outside the selection the clicked row is the fallback; a team project with neither refuses.
    const TBrimTreeItems &sel = MultiSelected();
    const TBrimTreeViewItem *item = !sel.isEmpty() ? sel.first() : FCurrentClickItem;
    if (!item)
        return false;
    const TBrimAbstractNode *node = item->DataSource();
    if (IsRootNode(node))
        return true;
    if (node->NodeDataType() == ndtPageData)
        return IsParentEditable(node);
    return node->IsLockedEditor();
}

bool TBrimProjectTree::CanNewChildPage() const
{
    // The new page goes inside the selected node, so that node itself must be held, not its
    // parent. An empty selection passes because DoCreateNewPage falls back on the clicked row.
    const TBrimTreeItems &sel = MultiSelected();
    if (sel.size() > 1 || IsRunningWorker())
        return false;
    if (!IsTeam() || sel.isEmpty())
        return true;
    return IsRoot(sel.first()) || sel.first()->DataSource()->IsLockedEditor();
}

bool TBrimProjectTree::CanNewModule() const
{
    if (IsRunningWorker())
        return false;
    // For a team the root and its direct children need no lock. Deeper down both are needed: for
    // page P in folder F, the user must hold P and also F, unless F is the root.
    const TBrimTreeItems &sel = MultiSelected();
    if (!IsTeam() || sel.isEmpty())
        return true;
    const TBrimAbstractNode *node = sel.first()->DataSource();
    if (IsRootNode(node) || IsRootNode(node->ParentNode()))
        return true;
    return node->IsLockedEditor() && IsParentEditable(node);
}

// Grouping needs at least two siblings, the clicked one among them, and a first item that is not a
// folder. In a team project the parent loses children and each item changes its parent, so both
// sides must be held.
bool TBrimProjectTree::CanClassifyToNewModule() const
{
    const TBrimTreeItems &sel = MultiSelected();
    if (IsRunningWorker() || !sel.contains(FCurrentClickItem) || sel.size() < 2
        || sel.first()->ItemType() == ItModule || !SameParent(sel))
        return false;
    return !IsTeam()
        || (IsParentEditable(sel.first()->DataSource())
            && std::all_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) { return i->DataSource()->IsLockedEditor(); }));
}

// The root can't be part of a deletion. For a team the parent must be editable as well, because
// its list of children changes.
bool TBrimProjectTree::CanDelete() const
{
    const TBrimTreeItems &sel = MultiSelected();
    if (IsRunningWorker() || !FCurrentClickItem || !sel.contains(FCurrentClickItem)
        || std::any_of(sel.cbegin(), sel.cend(), [this](TBrimTreeViewItem *i) { return IsRoot(i); }))
        return false;
    return !IsTeam() || (IsParentEditable(sel.first()->DataSource()) && IsSelectionEditable());
}

// Asked twice in a rename: before the editor opens, and again in ItemRename when the text arrives,
// as a lock or a worker may have changed in between. The root has a name to change only in team
// projects.
bool TBrimProjectTree::CanRename() const
{
    if (IsRunningWorker() || MultiSelected().size() != 1 || !FCurrentClickItem)
        return false;
    if (!IsTeam())
        return !IsRoot(FCurrentClickItem);
    // The stand-alone preview holds every page itself.
    return IsRoot(FCurrentClickItem) || IsPreviewAppMode || FCurrentClickItem->DataSource()->IsLockedEditor();
}

bool TBrimProjectTree::CanChangePageStatus() const
{
    const TBrimTreeItems &sel = MultiSelected();
    return !IsRunningWorker() && !sel.isEmpty() && !IsRoot(sel.first()) && (!IsTeam() || IsSelectionEditable());
}

bool TBrimProjectTree::CanShowNode() const
{
    // Falls back on the selected row but, unlike ClickedOrSelected, without storing it. ShowNode
    // asks this rule before it changes a flag.
    const TBrimTreeViewItem *item = FCurrentClickItem ? FCurrentClickItem : Selected();
    // A team project that is read-only (a guest's) hides or shows nothing.
    return item && !IsRoot(item) && (!IsTeam() || (FIsFunctionEnabled && IsSelectionEditable()));
}

bool TBrimProjectTree::CanImportFragment() const
{
    const TBrimTreeItems &sel = MultiSelected();
    if (IsRunningWorker() || sel.size() != 1)
        return false;
    return !IsTeam() || IsRoot(sel.first()) || sel.first()->DataSource()->IsLockedEditor();
}

// Answers the state of the clicked node, not a permission. While a worker runs or nothing is
// clicked it says shown.
bool TBrimProjectTree::IsShowNode() const
{
    if (IsRunningWorker() || !FCurrentClickItem || !FCurrentClickItem->DataSource())
        return true;
    return FCurrentClickItem->DataSource()->IsShowNode();
}

// Reading needs no lock, so a team member may copy pages that others hold. Where the copy may go
// is decided by CanPaste.
bool TBrimProjectTree::CanCopy() const
{
    const TBrimTreeItems &sel = MultiSelected();
    return !IsRunningWorker() && FCurrentClickItem && !sel.isEmpty() && SameParent(sel)
        && std::none_of(sel.cbegin(), sel.cend(), [this](TBrimTreeViewItem *i) { return IsRoot(i); });
}

bool TBrimProjectTree::CanCopyTo() const
{
    return CanCopy() && (!IsTeam() || IsSelectionEditable());
}

bool TBrimProjectTree::CanCut() const
{
    // A cut takes nodes away from their parent, so besides the items the parent must be editable
    // too.
    return CanCopy()
        && (!IsTeam() || (IsParentEditable(MultiSelected().first()->DataSource()) && IsSelectionEditable()));
}

// Copying without children is offered only where it differs from a normal copy: folders are out,
// and at least one selected page must have children.
bool TBrimProjectTree::CanSingleCopy() const
{
    const TBrimTreeItems &sel = MultiSelected();
    if (IsRunningWorker() || !FCurrentClickItem || sel.isEmpty() || !SameParent(sel))
        return false;
    if (std::any_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) { return IsFolderNode(i->DataSource()); }))
        return false;
    return std::any_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) { return i->Count() > 0; });
}

// Clones land beside their originals, so the items must share the parent of the clicked one. For a
// team, items right under the root need no lock; deeper ones need the parent and each item to be
// held.
bool TBrimProjectTree::CanClone() const
{
    const TBrimTreeItems &sel = MultiSelected();
    if (IsRunningWorker() || !FCurrentClickItem || IsRoot(FCurrentClickItem) || !sel.contains(FCurrentClickItem))
        return false;
    TBrimTreeViewItem *parent = FCurrentClickItem->ParentItem();
    if (!std::all_of(sel.cbegin(), sel.cend(), [parent](TBrimTreeViewItem *i) { return i->ParentItem() == parent; }))
        return false;
    if (!IsTeam())
        return true;
    const TBrimAbstractNode *first = sel.first()->DataSource();
    if (IsRootNode(first))
        return false;
    if (IsRootNode(first->ParentNode()))
        return true;
    return IsParentEditable(first)
        && std::all_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) { return i->DataSource()->IsLockedEditor(); });
}

// The same condition as for a single copy, on top of CanClone: no folders, and at least one page
// with children that would be left out.
bool TBrimProjectTree::CanSingleClone() const
{
    const TBrimTreeItems &sel = MultiSelected();
    if (!CanClone() || sel.isEmpty() || !SameParent(sel))
        return false;
    if (std::any_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) { return IsFolderNode(i->DataSource()); }))
        return false;
    return std::any_of(sel.cbegin(), sel.cend(), [](TBrimTreeViewItem *i) { return i->Count() > 0; });
}

// A target inside one of the clipboard's items is refused, since a branch can't go into itself.
// Pasting onto the item itself is refused for a cut but fine for a copy, which then lands beside
// the page or in the folder.
bool TBrimProjectTree::CanPaste() const
{
    const TBrimTreeItems &clip = ClipboardList();
    TBrimTreeViewItem *target = FCurrentClickItem;
    if (IsRunningWorker() || !target || clip.isEmpty() || !SameParent(clip))
        return false;
    for (TBrimTreeViewItem *item : clip) {
        if (target->IsDescendantOf(item))
            return false;
        if (ClipboardType() == CtCut && target == item)
            return false;
    }
    if (!IsTeam() || IsRoot(target))
        return true;
    const TBrimAbstractNode *node = target->DataSource();
    // The lock follows the place of the paste, as in CanNewPage: after a page it is the parent
    // that changes, in a folder the folder itself.
    return node->NodeDataType() == ndtPageData ? IsParentEditable(node) : node->IsLockedEditor();
}

bool TBrimProjectTree::CanMovePrevious()
{
    return !IsRunningWorker() && FCurrentClickItem && CanMoveNodeUp();
}

bool TBrimProjectTree::CanMoveNext()
{
    return !IsRunningWorker() && FCurrentClickItem && CanMoveNodeDown();
}

bool TBrimProjectTree::CanMoveNodeUp()
{
    // Works on a copy, because sorting the tree's own selection would change the order in which it
    // was selected.
    TBrimTreeItems sel = MultiSelected();
    SortItemsByIndex(sel, true);
    if (IsRunningWorker() || sel.isEmpty() || !SameParent(sel) || IsRoot(sel.first()))
        return false;
    // A personal project needs just a place above. A team needs a shown sibling above, and
    // MoveNodeUp relies on this test when it uses that neighbour without checking for null.
    if (!IsTeam())
        return sel.first()->Index() > 0;
    return IsParentEditable(sel.first()->DataSource()) && IsSelectionEditable() && VisibleSibling(sel.first(), -1);
}

bool TBrimProjectTree::CanMoveNodeDown()
{
    // The mirror of CanMoveNodeUp: the last item in index order decides whether there is room
    // below.
    TBrimTreeItems sel = MultiSelected();
    SortItemsByIndex(sel, true);
    if (IsRunningWorker() || sel.isEmpty() || !SameParent(sel) || IsRoot(sel.first()))
        return false;
    TBrimTreeViewItem *parent = sel.last()->ParentItem();
    if (!IsTeam())
        return parent && sel.last()->Index() < parent->Count() - 1;
    return IsParentEditable(sel.first()->DataSource()) && IsSelectionEditable() && VisibleSibling(sel.last(), 1);
}

bool TBrimProjectTree::CanHoverExpand(TBrimTreeViewItem *AItem)
{
    return TBrimTreeView::CanHoverExpand(AItem) && !IsRoot(AItem);
}

bool TBrimProjectTree::CanStartDrag()
{
    // Reads the copied selection, which a drag works on, and refuses the root. After that the
    // tests go from the plain limit to the locks; for a team, only the lock refusals tell the user
    // why.
    const TBrimTreeItems &sel = InternalMultiSelected();
    if (sel.isEmpty() || IsRoot(sel.first()))
        return false;
    if (sel.size() > MaxDragCount) {
        if (IProjectUserInterface *ui = ProjectUI())
            ui->Ok(ProjectMsg(msgProjectDragCountMoreThanSizeAlert,
                              "The number of dragged nodes should be no more than %d.")
                       .replace(QStringLiteral("%d"), QString::number(MaxDragCount)),
                   QString());
        return false;
    }
    if (!IsTeam())
        return true;
    if (!FIsFunctionEnabled)
        return false;
    // Where another member holds the node, the refusal names them after the text.
    const auto withHolder = [](QString AText, const TBrimAbstractNode *ANode) {
        // A UserID of 0 means nobody holds the node. The name is added only when someone does and
        // it isn't the current user; an unheld node gives the plain text.
        if (ANode && ANode->LockEidtorInfo().UserID != 0 && !ANode->IsLockedEditor())
            if (const QString named = PageHeldRefusal(ANode); !named.isEmpty())
                AText += QLatin1Char(' ') + named;
        return AText;
    };
    // The parent is tested before the items, so where both locks are missing the user is told
    // about the parent first.
    const TBrimAbstractNode *parent = sel.first()->DataSource()->ParentNode();
    if (parent && !IsRootNode(parent) && !parent->IsLockedEditor()) {
        LockToast(withHolder(ProjectMsg(msgEnterpriseProjectTreeCannotMoveByParentLock,
                                        "Unable to move this page. Please get the editing permission of it's parent first."),
                             parent));
        return false;
    }
    if (!IsSelectionEditable()) {
        // Finds the first selected item held by another member, so the message can name that
        // member. It stays null when the items are merely not locked by anyone.
        const TBrimAbstractNode *held = nullptr;
        for (TBrimTreeViewItem *item : MultiSelected())
            if (const TBrimAbstractNode *n = item->DataSource(); !held && n->LockEidtorInfo().UserID != 0 && !n->IsLockedEditor())
                held = n;
        LockToast(withHolder(ProjectMsg(msgEnterpriseProjectTreeCannotMoveByLock,
                                        "Unable to move this page. Please get the editing permission of it first."),
                             held));
        return false;
    }
    return true;
}

// A drag carries either rows of this tree or a single node from elsewhere. Rows must not land in
// themselves, in their own branch or right after themselves; a node just has to be there.
bool TBrimProjectTree::CanDrop()
{
    const TDragData &d = DragData();
    if (!d.ParentItem || !d.DestItem)
        return false;
    if (d.DragSource.IsItemList) {
        if (DragList().isEmpty())
            return false;
        for (TBrimTreeViewItem *item : DragList())
            if (d.ParentItem == item || d.ParentItem->IsDescendantOf(item) || item == d.DestItem)
                return false;
    } else if (!d.DragSource.Node) {
        return false;
    }
    // For a team the root needs no lock, neither as the target nor as the parent. Otherwise
    // DmEnter changes the destination's children and DmAfter those of its parent, so that one must
    // be held.
    if (!IsTeam() || IsRoot(d.DestItem) || IsRoot(d.ParentItem))
        return true;
    switch (d.DragMarker) {
    case DmEnter:
        return d.DestItem->DataSource()->IsLockedEditor();
    case DmAfter:
        return d.ParentItem->DataSource()->IsLockedEditor();
    }
    RaiseUnknownError();
}

// --- actions -----------------------------------------------------------------------------

bool TBrimProjectTree::CanExecuteAction(TProjectAction AAction)
{
    // The show flag is still reported while functions are off, because for paShowNode the result
    // is the state of the node and not a permission.
    if (!FIsFunctionEnabled && AAction != paShowNode)
        return false;
    switch (AAction) {
    case paNewPage:
    case paInsertPage:
    case paNewPageFromTemplate:
        return CanNewPage();
    case paNewChildPage:
    case paNewChildModule:
        return CanNewChildPage();
    case paNewModule:
        return CanNewModule();
    case paMoveNext:
        return CanMoveNext();
    case paMovePrivious:
        return CanMovePrevious();
    case paCloneSingle:
        return CanSingleClone();
    case paCopySingle:
        return CanSingleCopy();
    case paNewClassfiyModule:
        return CanClassifyToNewModule();
    case paDelete:
        return CanDelete();
    case paClone:
    case paAddTemplate:
        return CanClone();
    case paRename:
        return CanRename();
    case paCopy:
        return CanCopy();
    case paPaste:
        return CanPaste();
    case paCut:
    case paMoveTo:
        return CanCut();
    case paCopyTo:
        return CanCopyTo();
    case paChangePageStatus:
        return CanChangePageStatus();
    case paShowNode:
        return IsShowNode();
    case paLockPage:
        return CanLockPage();
    case paUnLockPage:
        return CanUnLockPage();
    case paUnlockAllPages:
        return CanUnlockAllPages();
    // Always refused by this rule, while paCreateSpecialPage is always allowed; neither depends on
    // the selection.
    case paImportTemplate:
        return false;
    case paCreateSpecialPage:
        return true;
    case paImportFragment:
        return CanImportFragment();
    }
    RaiseUnknownError();
}

void *TBrimProjectTree::ExecuteAction(TProjectAction AAction, void *AData)
{
    // Does not ask CanExecuteAction. Methods such as Copy, DeleteItem and CloneItems test their
    // own rule and do nothing when refused, so a null result can mean refused as well as nothing
    // to return.
    switch (AAction) {
    case paNewPage:
    case paNewPageFromTemplate:
        // The pointer leaves as void*, so a caller has to cast it back to the exact type,
        // TBrimPage here and TBrimModule for the folder actions.
        return CreateNewPage(cpAfter, cnpOpenNewPage);
    case paInsertPage:
        return CreateNewPage(cpInsert, cnpOpenNewPage);
    case paNewChildPage:
        return CreateNewChildPage(cpEnter, cnpOpenNewPage);
    case paNewModule:
        return CreateNewModule(cpAfter);
    case paNewChildModule:
        return CreateNewChildModule(cpEnter);
    case paMoveNext:
        MoveItemToNext();
        return nullptr;
    case paMovePrivious:
        MoveItemToPrivious();
        return nullptr;
    case paCloneSingle:
        CloneItems(false);
        return nullptr;
    case paCopySingle:
        Copy(false);
        return nullptr;
    case paNewClassfiyModule:
        CreateClassifyNewModule();
        return nullptr;
    case paDelete:
        DeleteItem();
        return nullptr;
    case paClone:
        CloneItems(true);
        return nullptr;
    case paRename:
        RenameItem(false);
        return nullptr;
    case paCopy:
        Copy(true);
        return nullptr;
    case paPaste:
        Paste();
        return nullptr;
    case paCut:
        Cut();
        return nullptr;
    case paCopyTo:
        CopyTo();
        return nullptr;
    case paMoveTo:
        MoveTo();
        return nullptr;
    case paChangePageStatus:
        // AData is read by the action: a TBrimPageStatus here, a bool for paShowNode and a QString
        // for paImportTemplate. Null skips the work; another type behind the pointer would be read
        // as if it were the right one.
        if (AData)
            ChangePageStatus(*static_cast<TBrimPageStatus *>(AData));
        return nullptr;
    case paShowNode:
        if (AData)
            ShowNode(*static_cast<bool *>(AData));
        return nullptr;
    case paLockPage:
        LockPage(nullptr);
        return nullptr;
    case paUnLockPage:
        UnLockPage(nullptr);
        return nullptr;
    case paUnlockAllPages:
        UnlockAllPages();
        return nullptr;
    case paImportTemplate:
        if (AData && FProjectManager && FProjectManager->Fragment())
            FProjectManager->Fragment()->ImportFragment(*static_cast<QString *>(AData));
        return nullptr;
    case paCreateSpecialPage:
        return CreateSpecialNewPage();
    case paImportFragment:
        if (FProjectManager && FProjectManager->Fragment())
            FProjectManager->Fragment()->ImportFragment();
        return nullptr;
    // Has a rule in CanExecuteAction but no work here, so asking for it ends in the error below.
    case paAddTemplate:
        break;
    }
    RaiseUnknownError();
}

// --- creating ----------------------------------------------------------------------------

TBrimPage *TBrimProjectTree::CreateNewPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                                           const std::function<void(TBrimPage *)> &AProc)
{
    // The rule and the work are kept apart, so that the page and child page commands share
    // DoCreateNewPage while each asks about its own place.
    return CanNewPage() ? DoCreateNewPage(APosition, AOpenType, AProc) : nullptr;
}

TBrimPage *TBrimProjectTree::CreateNewChildPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                                                const std::function<void(TBrimPage *)> &AProc)
{
    return CanNewChildPage() ? DoCreateNewPage(APosition, AOpenType, AProc) : nullptr;
}

TBrimPage *TBrimProjectTree::DoCreateNewPage(TCreatePositionType APosition, TCreateNewPageAfterOpenType AOpenType,
                                             const std::function<void(TBrimPage *)> &AProc)
{
    // Makes the node first and then its row, because CreatePageItem needs the node and its ID.
    // Null means nothing was clicked or selected.
    TBrimTreeViewItem *clicked = ClickedOrSelected();
    if (!clicked)
        return nullptr;
    TBrimPage *page = nullptr;
    TBrimTreeViewItem *item = nullptr;
    {
        TStatusScope status(this, TProjectStatus::psNewing);
        TBrimTreeViewItem *parent = nullptr;
        const bool clickedIsPage = clicked->DataSource()->NodeDataType() == ndtPageData;
        switch (APosition) {
        case cpEnter:
            parent = clicked;
            break;
        case cpAfter:
        case cpInsert:
            // Only a page has siblings made for it; with a folder or the root clicked, cpAfter and
            // cpInsert both put the page inside.
            parent = clickedIsPage ? clicked->ParentItem() : clicked;
            break;
        default:
            RaiseUnknownError();
        }
        page = Document()->AddPage(parent->DataSource(), QString());
        // cpInsert takes the clicked page's own place and pushes it down: clicked at index 2, the
        // new page gets 2. Otherwise -1 names no place of its own.
        const int index = (APosition == cpInsert && clickedIsPage) ? clicked->Index() : -1;
        TNewNodeLockScope lock(this, nnlEach);
        item = CreatePageItem(page, parent, index);
        // A closed parent would hide the new row, which is about to be selected and renamed.
        if (!parent->IsExpanded())
            SetItemExpanded(parent, true);
        // AProc sees the page in the tree but before it is selected or opened, so what it fills in
        // is there when the page is shown.
        if (AProc)
            AProc(page);
    }
    // Outside the block on purpose: the status is back to normal before the page opens and its
    // rename editor starts.
    FinishNewPageItem(item, AOpenType);
    return page;
}

TBrimModule *TBrimProjectTree::CreateNewModule(TCreatePositionType APosition)
{
    return CanNewModule() ? DoCreateNewModule(APosition) : nullptr;
}

TBrimModule *TBrimProjectTree::CreateNewChildModule(TCreatePositionType APosition)
{
    // Uses the rule for child pages, since a folder put inside the selection needs the same lock
    // as a page would.
    return CanNewChildPage() ? DoCreateNewModule(APosition) : nullptr;
}

TBrimModule *TBrimProjectTree::DoCreateNewModule(TCreatePositionType APosition)
{
    // Differs from pages in one point: a clicked folder gets the new folder beside it with
    // cpAfter, not inside. Only the root, which has no parent, takes it in.
    TBrimTreeViewItem *clicked = ClickedOrSelected();
    if (!clicked)
        return nullptr;
    TBrimModule *module = nullptr;
    TBrimTreeViewItem *item = nullptr;
    {
        TStatusScope status(this, TProjectStatus::psNewing);
        TBrimTreeViewItem *parent = nullptr;
        switch (APosition) {
        case cpEnter:
            parent = clicked;
            break;
        case cpAfter:
        case cpInsert:
            parent = IsRoot(clicked) ? clicked : clicked->ParentItem();
            break;
        default:
            RaiseUnknownError();
        }
        module = Document()->AddModule(parent->DataSource(), QString());
        module->SetPageStatus(psGreen);
        TNewNodeLockScope lock(this, nnlEach);
        item = CreatePageItem(module, parent);
        if (!parent->IsExpanded())
            SetItemExpanded(parent, true);
        // StartRename below acts only when exactly one item is selected, so the new folder has to
        // be the whole selection by then.
        SelectItems({item});
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    StartRename(item);
    return module;
}

TBrimPage *TBrimProjectTree::CreateSpecialNewPage()
{
    // Always puts the page inside the clicked node. Unlike DoCreateNewPage it does not select,
    // open or rename it, so the page on show stays, and the order numbers are not renewed here.
    TBrimTreeViewItem *clicked = ClickedOrSelected();
    if (!clicked)
        return nullptr;
    TStatusScope status(this, TProjectStatus::psNewing);
    TBrimPage *page = Document()->AddPage(clicked->DataSource(), QString());
    TNewNodeLockScope lock(this, nnlEach);
    CreatePageItem(page, clicked);
    if (!clicked->IsExpanded())
        SetItemExpanded(clicked, true);
    return page;
}

void TBrimProjectTree::CreateClassifyNewModule()
{
    if (!FCurrentClickItem || !CanClassifyToNewModule())
        return;
    TStatusScope status(this, TProjectStatus::psClassifing);
    // Takes a copy of the selection to work on, as the selection itself may change while the rows
    // move.
    CopyMultiSelected();
    TBrimTreeItems sel = InternalMultiSelected();
    TBrimTreeViewItem *parentItem = FCurrentClickItem->ParentItem();
    TBrimAbstractNode *parentNode = sel.first()->DataSource()->ParentNode();
    TBrimModule *module = nullptr;
    QList<int> indexes;
    TBrimTreeItems moved;
    TBrimTreeViewItem *newItem = nullptr;
    try {
        module = Document()->AddModule(parentNode, QString());
        module->SetPageStatus(psGreen);
        // Runs backwards and inserts at 0, which keeps the order: of A, B, C first C goes in, then
        // B before it, then A. RemoveNode gets false because the node lives on in the new folder.
        for (int i = int(sel.size()) - 1; i >= 0; --i) {
            TBrimAbstractNode *n = sel.at(i)->DataSource();
            n->ParentNode()->RemoveNode(n, false);
            module->InsertNode(0, n, false, true);
        }
        BeginUpdate();
        // Made by hand instead of through CreatePageItem, so the hooks that method sets are
        // repeated here, and the lock is asked for separately further down.
        newItem = new TBrimTreeViewItem(this);
        newItem->SetDataSource(module);
        newItem->OnItemRename = [this](TBrimTreeViewItem *i, const QString &t) { ItemRename(i, t); };
        newItem->OnItemBeforeRename = [this](TBrimTreeViewItem *, bool &can) { can = CanRename(); };
        if (IsTeam())
            newItem->OnLockImageClick = [this](TBrimTreeViewItem *i) { LockImageClick(i); };
        for (TBrimTreeViewItem *item : std::as_const(sel)) {
            indexes << item->Index();
            moved << item;
            AddItem(newItem, item);
        }
        AddItem(parentItem, newItem);
        newItem->SetIsExpanded(true);
        EndUpdate();
        module->SetIsModified(true);
        if (IsTeam())
            LockNewNodes({module->ID()});
        UpdatePageItemIndex();
        UpdatePageIndexTile();
        // Numbers first, then the selection, then the rename, which needs the new folder as the
        // only selected item.
        SelectItems({newItem});
        StartRename(newItem);
    } catch (const std::exception &) {
        BeginUpdate();
        for (int i = 0; i < moved.size(); ++i)
            AddItem(parentItem, moved.at(i), indexes.at(i));
        if (newItem && !newItem->ParentItem())
            delete newItem;
        EndUpdate();
        UpdatePageItemIndex();
        if (IProjectUserInterface *ui = ProjectUI())
            ui->Ok(ProjectMsg(msgProjectClassifyNewModuleError, "Classification failed."), QString());
    }
}

// --- rename ------------------------------------------------------------------------------

void TBrimProjectTree::StartRename(TBrimTreeViewItem *AItem)
{
    // With several items selected nothing happens, which is why cloning or pasting a block never
    // opens an editor.
    if (AItem && MultiSelected().size() == 1)
        BeginRename(AItem);
}

void TBrimProjectTree::FinishNewPageItem(TBrimTreeViewItem *AItem, TCreateNewPageAfterOpenType AOpenType)
{
    // The numbers and titles are renewed for each new page; selecting, opening and renaming happen
    // only with cnpOpenNewPage. The selection has to come before StartRename, which checks it.
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    if (AOpenType == cnpOpenNewPage) {
        SelectItems({AItem});
        SetOpenItem(AItem);
        StartRename(AItem);
    }
}

void TBrimProjectTree::RenameItem(bool IsMacEnterRename)
{
    if (!CanRename())
        return;
    // Just the root of a team project gets past here. Personal projects never reach the dialog,
    // since CanRename refuses their root.
    if (!IsTeam() || !IsRoot(FCurrentClickItem)) {
        StartRename(FCurrentClickItem);
        return;
    }
    // A team project's name is asked for in a dialog.
    if (IsMacEnterRename)
        return;
    // Kept in a local because the dialog runs its own event loop, during which FCurrentClickItem
    // may change. ItemRename checks the rule again afterwards.
    TBrimTreeViewItem *root = FCurrentClickItem;
    TFrm_ProjectRenameDlg dialog(window());
    dialog.SetProjectTilte(root->DataSource()->Title());
    if (dialog.exec() == mrOk)
        ItemRename(root, dialog.ProjectTilte());
}

void TBrimProjectTree::ItemRename(TBrimTreeViewItem *AItem, const QString &AText)
{
    // The common end of the row editor and the dialog. A refused text leaves the node alone and
    // has the row show the stored title again.
    if (!AItem || !CanRename())
        return;
    TBrimAbstractNode *node = AItem->DataSource();
    if (!IsValidFileName(AText)) {
        if (OnRenameAlert)
            OnRenameAlert(AItem, ProjectMsg(msgProjectRenamePageErrorByFormat,
                                            "Page title can't contain signs like \\ / : * ? \" , < > |"));
        AItem->CalcShowText();
        return;
    }
    // Measured before trimming, so 60 letters and one trailing space make 61 and are refused.
    if (AText.size() > MaxTitleLength) {
        AItem->CalcShowText();
        return;
    }
    const QString before = node->Title();
    ApplyTitle(node, TrimControl(AText));
    if (IsTeam() && IsRoot(AItem)) {
        if (TBrimDocument *doc = Document()) {
            // The root's title is also the project's name in a team project, so it is written to
            // the project parameters and marked there.
            doc->EnterpriseParams()->IsProjectTileModified = true;
            doc->ProjectParam()->Title = node->Title();
        }
    }
    // The node ignores an empty or unchanged title: then there is no step.
    if (node->Title() != before && OnRecordStep && !IsTeam()) {
        // The steps may outlive the tree, hence the guarded pointer. They hold the ID and not the
        // node, because a delete and its undo can remove the node or make another in its place.
        QPointer<TBrimProjectTree> self(this);
        const QString id = node->ID();
        const QString after = node->Title();
        OnRecordStep([self, id, before] { if (self) self->ApplyTitle(self->NodeOfID(id), before); },
                     [self, id, after] { if (self) self->ApplyTitle(self->NodeOfID(id), after); });
    }
}

// Looks among live nodes only. One that lies in the trash gives null, and RestoreTrashed uses that
// to tell whether a page is back already.
TBrimAbstractNode *TBrimProjectTree::NodeOfID(const QString &AID) const
{
    TBrimDocument *doc = Document();
    if (!doc || AID.isEmpty())
        return nullptr;
    if (AID == doc->MainModule()->ID())
        return doc->MainModule();
    return doc->MainModule()->FindNodeByID(AID);
}

void TBrimProjectTree::ApplyTitle(TBrimAbstractNode *ANode, const QString &ATitle)
{
    // The one way a title changes: rename, undo and redo all pass here, so the event, the row and
    // the hover card stay in step. A null node, from an ID that is gone, is ignored.
    if (!ANode)
        return;
    ANode->SetTitle(ATitle);
    ANode->SetIsSpecialModified(true);
    if (ANode->NodeDataType() == ndtPageData && FProjectManager && FProjectManager->Events())
        FProjectManager->Events()->DoProjectPageChangeEvent(static_cast<TBrimAbstractPage *>(ANode), PmRename);
    if (TBrimTreeViewItem *item = FindTreeViewItem(ANode)) {
        item->CalcShowText();
        RefreshItem(item);
    }
    // The page popup showed the old title; the next hover shows the new one.
    CloseZoomer();
}

bool TBrimProjectTree::edit(const QModelIndex &AIndex, EditTrigger ATrigger, QEvent *AEvent)
{
    // The hover card is cleared only when the base class really opened an editor, so that it
    // doesn't stand beside the row while its title changes.
    const bool editing = TBrimSimpleProjectTree::edit(AIndex, ATrigger, AEvent);
    if (editing)
        CloseZoomer();
    return editing;
}

// --- delete ------------------------------------------------------------------------------

void TBrimProjectTree::DeleteItem()
{
    // Focus goes back to the tree on the ways out shown here, so the keyboard keeps working on it.
    // Without a user interface to ask, the answer counts as yes.
    if (!CanDelete()) {
        setFocus();
        return;
    }
    IProjectUserInterface *ui = ProjectUI();
    const int answer = ui ? ui->YesNo(ProjectMsg(msgSureWantToDeleteSingle,
                                                 "Are you sure you want to delete the selected item(s)?"),
                                      QString())
                          : BrimResultYes;
    if (answer != BrimResultYes && answer != BrimResultOK) {
        setFocus();
        return;
    }
    setFocus();
    // The copy is what gets deleted; the live selection is cleared on the way.
    CopyMultiSelected();
    const QList<TTrashedNode> records = DoDeleteItems(InternalMultiSelected());
    // Undo puts the pages back where they were (a personal project's: a
    // team's deletions are the team's to sync).
    if (!records.isEmpty() && OnRecordStep && !IsTeam()) {
        QPointer<TBrimProjectTree> self(this);
        // Both lists are shared by the two steps. Undo fills restored with the IDs that came back,
        // redo finds those and writes fresh records into state. Fresh ones are needed because a
        // folder is made anew on undo and need not have its former ID.
        auto state = std::make_shared<QList<TTrashedNode>>(records);
        auto restored = std::make_shared<QStringList>();
        OnRecordStep(
            [self, state, restored] {
                if (!self)
                    return;
                restored->clear();
                for (TBrimAbstractNode *n : self->RestoreTrashed(*state))
                    *restored << n->ID();
            },
            [self, state, restored] {
                if (!self)
                    return;
                TBrimTreeItems items;
                for (const QString &id : std::as_const(*restored))
                    if (TBrimTreeViewItem *item = self->FindTreeViewItem(self->NodeOfID(id)))
                        items << item;
                // When none of the nodes can be found any more, the old records stay as they are.
                if (!items.isEmpty())
                    *state = self->DoDeleteItems(items);
            });
    }
    setFocus();
}

QList<TBrimProjectTree::TTrashedNode> TBrimProjectTree::DoDeleteItems(const TBrimTreeItems &AItems)
{
    QList<TTrashedNode> records;
    // Deletes the rows, moves the nodes to the trash, and returns what RestoreTrashed needs to put
    // them back. It asks neither a rule nor the user, since redo calls it as well.
    if (AItems.isEmpty())
        return records;
    {
        TStatusScope status(this, TProjectStatus::psDeleting);
        // An item whose parent goes too goes with it.
        TBrimTreeItems sel;
        // With folder F and its page P both given, only F stays in the list: freeing F's row takes
        // P's along, and a second pass would touch a freed row.
        for (TBrimTreeViewItem *item : AItems) {
            bool inside = false;
            for (TBrimTreeViewItem *p = item->ParentItem(); p && !inside; p = p->ParentItem())
                inside = AItems.contains(p);
            if (!inside)
                sel << item;
        }
        std::sort(sel.begin(), sel.end(), [](TBrimTreeViewItem *a, TBrimTreeViewItem *b) {
            return a->ParentItem() == b->ParentItem() ? a->Index() < b->Index() : a < b;
        });
        // Where each node stands, the tops first in their order, each with its
        // subtree after it.
        for (TBrimTreeViewItem *item : sel) {
            // Recorded before anything is removed, so siblings at 1 and 2 are noted as 1 and 2. A
            // parent is noted before its children because the restore needs the parent to be there
            // first.
            std::function<void(TBrimAbstractNode *, bool)> note = [&](TBrimAbstractNode *n, bool ATop) {
                TBrimAbstractNode *parent = n->ParentNode();
                TTrashedNode r;
                r.ID = n->ID();
                r.ParentID = parent ? parent->ID() : QString();
                r.Index = parent ? static_cast<int>(parent->AllNodeItems().indexOf(n)) : 0;
                r.IsFolder = !n->IsPageOrMaster();
                r.Title = n->Title();
                r.IsTop = ATop;
                records << r;
                for (TBrimAbstractNode *c : n->AllNodeItems())
                    note(c, false);
            };
            note(item->DataSource(), true);
        }
        // Read now, since the rows are freed below and could no longer tell their parent or place.
        TBrimTreeViewItem *parentItem = sel.first()->ParentItem();
        const int firstIndex = sel.first()->Index();
        BeginUpdate();
        for (TBrimTreeViewItem *item : sel) {
            TBrimAbstractNode *node = item->DataSource();
            if (item == OpenItem())
                FOpenItem = nullptr;
            // Runs for the node and for each page beneath it. The event goes out while the page is
            // still in place; then it leaves the navigation history, and the open row is forgotten
            // if it belonged to that page.
            auto removePage = [this](TBrimAbstractNode *n) {
                if (n->NodeDataType() != ndtPageData)
                    return;
                if (FProjectManager && FProjectManager->Events())
                    FProjectManager->Events()->DoProjectPageChangeEvent(static_cast<TBrimAbstractPage *>(n), PmRemove);
                PageNavigation()->RemovePage(n->ID());
                if (FOpenItem && FOpenItem->DataSource() == n)
                    FOpenItem = nullptr;
            };
            removePage(node);
            for (TBrimAbstractNode *n : node->GetAllNodes(false, {ndtPageData}))
                removePage(n);
            // The node pointer was taken from the row before this line frees it. The node itself
            // lives on and goes to the trash.
            FreeItem(item);
            node->MoveToTrash();
        }
        // Drops the selection so that it can't go on pointing at rows just freed.
        ClearSelection();
        EndUpdate();
        UpdatePageItemIndex();
        UpdatePageIndexTile();
        // Only when the open page was deleted. Of 5 rows, deleting index 2 gives the row that
        // moved up to 2; deleting index 4 gives the one at 3; with no sibling left it is the
        // parent.
        if (!OpenItem() && parentItem) {
            TBrimTreeViewItem *candidate = nullptr;
            if (firstIndex < parentItem->Count())
                candidate = parentItem->Items().at(firstIndex);
            else if (firstIndex - 1 >= 0 && firstIndex - 1 < parentItem->Count())
                candidate = parentItem->Items().at(firstIndex - 1);
            else
                candidate = parentItem;
            TBrimAbstractNode *target = nullptr;
            // A folder can't be opened, so the next page after it is taken, then the one before
            // it, and at last the first page of the document.
            if (candidate->DataSource()->NodeDataType() == ndtPageData)
                target = candidate->DataSource();
            else if ((target = candidate->DataSource()->GetNextNode(ndtPageData)) == nullptr
                     && (target = candidate->DataSource()->GetPreviousNode(ndtPageData)) == nullptr)
                target = Document()->GetFirstPage();
            if (target)
                OpenPage(static_cast<TBrimAbstractPage *>(target));
        }
    }
    if (OpenItem()) {
        SelectItems({OpenItem()});
    } else {
        // No page could be opened. The clicked row is set to the root first because
        // DoCreateNewPage starts from it, and it may still point at a freed row. Then a new page
        // is made, if CanNewPage allows it.
        FCurrentClickItem = RootItem();
        SelectItems({RootItem()});
        CreateNewPage(cpAfter, cnpOpenNewPage);
        if (Selected())
            SetOpenItem(Selected());
    }
    return records;
}

QList<TBrimAbstractNode *> TBrimProjectTree::RestoreTrashed(const QList<TTrashedNode> &ARecords)
{
    QList<TBrimAbstractNode *> tops;
    TBrimDocument *doc = Document();
    if (!doc)
        return tops;
    TBrimAbstractNode *trash = doc->TrashModule();
    // Maps the recorded ID to the node that now stands for it. A folder made anew is found under
    // its old ID this way, so its children still get the right parent.
    QHash<QString, TBrimAbstractNode *> made;
    for (const TTrashedNode &r : ARecords) {
        TBrimAbstractNode *parent = made.value(r.ParentID, nullptr);
        if (!parent)
            parent = NodeOfID(r.ParentID);
        // Without its parent a record is skipped, and so are its children unless their own parent
        // can be found.
        if (!parent)
            continue;
        TBrimAbstractNode *node = nullptr;
        if (r.IsFolder) {
            // A folder is not kept in the bin: one of its title comes back.
            node = doc->AddModule(parent, r.Title);
            // AddModule chose the place itself; the folder is taken out again, not deleted, and
            // goes in at its recorded index below like a page.
            parent->RemoveNode(node, false);
        } else {
            node = trash ? trash->FindNodeByID(r.ID) : nullptr;
            // Gone for good from the bin, or back already.
            if (!node || NodeOfID(r.ID))
                continue;
            if (TBrimAbstractNode *holder = node->ParentNode())
                holder->RemoveNode(node, false);
            node->SetIsDeleted(false);
        }
        // The parent may have fewer children than at the time of the delete: a recorded index of 5
        // among 3 children becomes 3.
        parent->InsertNode(std::clamp(r.Index, 0, static_cast<int>(parent->AllNodeItems().size())), node, false, true);
        node->SetIsModified(true);
        parent->SetIsModified(true);
        made.insert(r.ID, node);
        if (r.IsTop)
            tops << node;
    }
    if (tops.isEmpty())
        return tops;
    BeginUpdate();
    for (TBrimAbstractNode *node : std::as_const(tops)) {
        // Rows are made only for the tops, each with its whole branch. If the parent has no row,
        // the branch is shown under the root.
        TBrimTreeViewItem *parentItem = FindTreeViewItem(node->ParentNode());
        if (!parentItem)
            parentItem = RootItem();
        const int index = static_cast<int>(node->ParentNode()->AllNodeItems().indexOf(node));
        CreatePageItemTree(node, parentItem, index);
    }
    EndUpdate();
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    doc->Notification()->NotifyTrashChange();
    // The first page that came back is shown, as after a drop from the bin.
    for (TBrimAbstractNode *node : std::as_const(tops)) {
        TBrimAbstractNode *page = node->NodeDataType() == ndtPageData ? node : node->GetFirstNode(ndtPageData);
        if (page) {
            OpenPage(static_cast<TBrimAbstractPage *>(page));
            if (TBrimTreeViewItem *item = FindTreeViewItem(page))
                SelectItems({item});
            break;
        }
    }
    return tops;
}

// --- show flag, status, history ----------------------------------------------------------

void TBrimProjectTree::ShowNode(bool AIsShow)
{
    if (!CanShowNode())
        return;
    CopyMultiSelected();
    // Nodes that already have the wanted flag are passed over, so they are not marked as modified
    // for nothing.
    for (TBrimTreeViewItem *item : InternalMultiSelected()) {
        TBrimAbstractNode *node = item->DataSource();
        if (node->IsShowNode() != AIsShow) {
            node->SetIsShowNode(AIsShow);
            node->SetIsModified(true);
            RefreshItem(item);
        }
    }
}

void TBrimProjectTree::ChangePageStatus(TBrimPageStatus AValue)
{
    if (!CanChangePageStatus())
        return;
    // FSelectedPageItems is renewed right before its use, since the list doesn't follow the
    // selection by itself.
    RefreshSelectedPages();
    for (TBrimAbstractNode *node : std::as_const(FSelectedPageItems)) {
        node->SetPageStatus(AValue);
        RefreshItem(FindTreeViewItem(node));
    }
}

void TBrimProjectTree::OpenNextPage()
{
    const QString id = PageNavigation()->GetNextPageID();
    TBrimAbstractPage *open = GetCurrentOpenPage();
    // Nothing to do at the end of the history, or when the entry is the page already open.
    if (id.isEmpty() || (open && open->ID() == id))
        return;
    TBrimAbstractNode *node = Document()->MainModule()->FindNodeByID(id);
    if (node && node->NodeDataType() == ndtPageData)
        OpenPage(static_cast<TBrimAbstractPage *>(node));
}

void TBrimProjectTree::OpenPreviousPage()
{
    const QString id = PageNavigation()->GetPreviousPageID();
    TBrimAbstractPage *open = GetCurrentOpenPage();
    if (id.isEmpty() || (open && open->ID() == id))
        return;
    // Searched among the live nodes, and it must be a page, so a history entry that went to the
    // trash opens nothing.
    TBrimAbstractNode *node = Document()->MainModule()->FindNodeByID(id);
    if (!node || node->NodeDataType() != ndtPageData)
        return;
    // Going back must allow going forward again. With B open and A before it, A is opened first;
    // then B is taken off the previous list and set as the next page. Its ID is read beforehand,
    // while B is still the open page.
    const QString left = open ? open->ID() : QString();
    OpenPage(static_cast<TBrimAbstractPage *>(node));
    if (!left.isEmpty()) {
        PageNavigation()->RemovePreviousPage(left, false);
        PageNavigation()->SetNextOpenPage(left);
    }
}

// --- clipboard ---------------------------------------------------------------------------

void TBrimProjectTree::Copy(bool ACopyBranch)
{
    if (!CanCopy())
        return;
    // The clipboard holds the rows themselves, and clones are made only when pasting, so changes
    // made to a page after the copy are in the pasted one.
    ClearClipboard();
    CopyMultiSelected();
    FClipboardList = InternalMultiSelected();
    SetClipboardType(ACopyBranch ? CtCopyBranch : CtCopySingle);
}

void TBrimProjectTree::Cut()
{
    if (!CanCut())
        return;
    // Nothing moves yet: the rows are only noted, and a later ClearClipboard leaves them where
    // they are.
    ClearClipboard();
    CopyMultiSelected();
    FClipboardList = InternalMultiSelected();
    SetClipboardType(CtCut);
}

QStringList TBrimProjectTree::GetClipboardItemIds() const
{
    QStringList ids;
    for (TBrimTreeViewItem *item : ClipboardList())
        ids << item->DataSource()->ID();
    return ids;
}

void TBrimProjectTree::Paste()
{
    // The rule covers what the two paste methods take for granted: a target, a filled clipboard
    // and items with one parent.
    if (!CanPaste())
        return;
    TStatusScope status(this, TProjectStatus::psPasting);
    switch (ClipboardType()) {
    case CtCopyBranch:
        DoPasteCopy(true);
        break;
    case CtCopySingle:
        DoPasteCopy(false);
        break;
    case CtCut:
        DoPasteCut();
        break;
    case CtNone:
        break;
    }
    setFocus();
}

void TBrimProjectTree::Fail(const QString &AMethod, const QString &AText)
{
    // Logged in any case; the report and the message need a user interface. AMethod is the name
    // under which the failure is filed.
    TLogger::GetInstance()->Error(AMethod);
    if (IProjectUserInterface *ui = ProjectUI()) {
        ui->SubmitErrorReport(AMethod, QString());
        ui->Ok(AText, QString());
    }
}

void TBrimProjectTree::DoPasteCopy(bool ABranch)
{
    // Pastes clones in two passes, first all nodes and then all rows, so a clone that fails leaves
    // no half-built rows behind.
    TBrimDocument *doc = Document();
    int involved = 0;
    for (TBrimTreeViewItem *item : ClipboardList())
        involved += (item->DataSource()->NodeDataType() == ndtPageData ? 1 : 0)
            + item->DataSource()->GetAllNodeCount(false, false, {ndtPageData});
    IProjectUserInterface *ui = ProjectUI();
    const bool wait = NeedsWait(doc->GetAllPageCount(), involved);
    if (wait && ui)
        ui->ShowBusy(ProjectMsg(msgProjectCopyingPage, "Copying page. Please wait..."));
    // The last selected item gives the place, the clicked one only if nothing is selected; CopyTo
    // clears the selection to make use of that. Whether clones go after or into it is judged by
    // the clicked row.
    TBrimTreeViewItem *anchor = MultiSelected().isEmpty() ? FCurrentClickItem : MultiSelected().last();
    const bool afterAnchor = FCurrentClickItem->DataSource()->NodeDataType() == ndtPageData;
    TBrimTreeViewItem *target = afterAnchor ? anchor->ParentItem() : anchor;
    // With the anchor at index 2 the clones get 3, 4 and so on; inside a folder -1 leaves the
    // place open.
    int insertAt = afterAnchor ? anchor->Index() + 1 : -1;
    TBrimTreeItems clip = ClipboardList();
    SortItemsByIndex(clip, true);
    QList<TBrimAbstractNode *> clones;
    TBrimTreeItems created;
    TBrimTreeItems tops;
    BeginUpdate();
    try {
        // BeforeClone and AfterClone form a pair around the whole batch. The inner try exists to
        // close the pair when a clone throws, before the outer handler takes the nodes back.
        doc->CloneHubs()->BeforeClone();
        try {
            for (TBrimTreeViewItem *item : std::as_const(clip)) {
                TBrimAbstractNode *clone = item->DataSource()->Clone(ABranch, true);
                if (!clone)
                    throw EBrimError(QStringLiteral("Page Item is nil"));
                target->DataSource()->AddNode(clone, true, true);
                clones << clone;
            }
        } catch (...) {
            doc->CloneHubs()->AfterClone();
            throw;
        }
        doc->CloneHubs()->AfterClone();
        // A paste makes each item on its own, and each asks for its lock.
        TNewNodeLockScope lock(this, nnlEach);
        for (TBrimAbstractNode *clone : std::as_const(clones)) {
            TBrimTreeViewItem *item = CreatePageItemTree(clone, target, afterAnchor ? insertAt++ : -1,
                                                         [&created](TBrimTreeViewItem *i) { created << i; });
            item->SetIsExpanded(false);
            tops << item;
        }
        EndUpdate();
        // Selected after EndUpdate, when the rows are in place. A single page is also opened; a
        // folder or several items are not.
        SelectItems(tops);
        if (tops.size() == 1 && tops.first()->ItemType() == ItPage)
            SetOpenItem(tops.first());
    } catch (const std::exception &) {
        // Undoes the rows first and then the nodes they show. Only rows directly under the target,
        // or not yet placed, are freed here; nested ones belong to a row that is freed itself.
        for (int i = int(created.size()) - 1; i >= 0; --i)
            if (!created.at(i)->ParentItem() || created.at(i)->ParentItem() == target)
                FreeItem(created.at(i));
        for (TBrimAbstractNode *clone : std::as_const(clones))
            target->DataSource()->RemoveNode(clone, true);
        EndUpdate();
        Fail(QStringLiteral("TBrimProjectTree.DoPasteCopy"), ProjectMsg(msgProjectClonePageError, "Project clone failed."));
    }
    // Reached after success and after a handled failure alike, so the numbers are right and the
    // wait panel goes away both times.
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    if (wait && ui)
        ui->HideBusy();
}

void TBrimProjectTree::DoPasteCut()
{
    IProjectUserInterface *ui = ProjectUI();
    int involved = 0;
    for (TBrimTreeViewItem *item : ClipboardList())
        involved += (item->DataSource()->NodeDataType() == ndtPageData ? 1 : 0)
            + item->DataSource()->GetAllNodeCount(false, false, {ndtPageData});
    const bool wait = NeedsWait(Document()->GetAllPageCount(), involved);
    if (wait && ui)
        ui->ShowBusy(ProjectMsg(msgProjectMovingPage, "Moving page. Please wait..."));
    TBrimTreeViewItem *clicked = FCurrentClickItem;
    const bool afterClicked = clicked->DataSource()->NodeDataType() == ndtPageData;
    TBrimTreeViewItem *target = afterClicked ? clicked->ParentItem() : clicked;
    // One parent is enough to remember, since CanPaste accepted only a clipboard of siblings.
    TBrimTreeViewItem *sourceParent = ClipboardList().first()->ParentItem();
    TBrimTreeItems items = ClipboardList();
    SortItemsByIndex(items, true);
    QList<int> oldIndexes;
    // Noted while all rows are still in place; the rollback below needs these positions.
    for (TBrimTreeViewItem *item : std::as_const(items))
        oldIndexes << item->Index();
    BeginUpdate();
    try {
        // Take the items out first so that the anchor's index is final.
        for (TBrimTreeViewItem *item : std::as_const(items))
            DetachItem(item);
        // Example: the clicked page is at 4 and a cut sibling at 1. After the detach the page
        // stands at 3, so the item goes in at 4, right behind it.
        int next = afterClicked ? clicked->Index() + 1 : -1;
        for (TBrimTreeViewItem *item : std::as_const(items)) {
            AddItem(target, item, afterClicked ? next++ : -1);
            target->DataSource()->SetIsModified(true);
            item->DataSource()->SetIsModified(true);
        }
        sourceParent->DataSource()->SetIsModified(true);
        EndUpdate();
        SelectItems(items);
    } catch (const std::exception &) {
        // All rows are taken out before any goes back. Put back in ascending order, each finds the
        // earlier ones in place, so the old indexes fit again.
        for (TBrimTreeViewItem *item : std::as_const(items))
            DetachItem(item);
        for (int i = 0; i < items.size(); ++i)
            AddItem(sourceParent, items.at(i), oldIndexes.at(i));
        EndUpdate();
        Fail(QStringLiteral("TBrimProjectTree.DoPasetCut"), ProjectMsg(msgProjectMovePageError, "Failed to paste."));
    }
    // A cut can be pasted once. DoPasteCopy leaves the clipboard alone, so a copy can be pasted
    // again and again.
    ClearClipboard();
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    if (wait && ui)
        ui->HideBusy();
}

QString TBrimProjectTree::AskPasteTarget(TClipboardType AType)
{
    // ChoosePasteTarget, when set, stands in for the dialog. An empty ID means that no target was
    // chosen.
    if (ChoosePasteTarget)
        return ChoosePasteTarget(AType);
    TFrmProjectPaste dialog(window(), AType, this);
    return dialog.exec() == mrOk ? dialog.ID() : QString();
}

void TBrimProjectTree::CopyTo()
{
    Copy(true);
    const QString id = AskPasteTarget(CtCopyBranch);
    if (TBrimAbstractNode *node = id.isEmpty() ? nullptr : Document()->FindNodeByID(id))
        if (TBrimTreeViewItem *item = FindTreeViewItem(node)) {
            // DoPasteCopy prefers the selection as its anchor, so the old one must go for the
            // chosen node to count. MoveTo needs no such step, because DoPasteCut looks at the
            // clicked row only.
            ClearSelection();
            FCurrentClickItem = item;
            Paste();
        }
    // Also after a cancelled dialog, so that nothing copied for this command is left to paste.
    ClearClipboard();
}

void TBrimProjectTree::MoveTo()
{
    Cut();
    const QString id = AskPasteTarget(CtCut);
    if (TBrimAbstractNode *node = id.isEmpty() ? nullptr : Document()->FindNodeByID(id))
        if (TBrimTreeViewItem *item = FindTreeViewItem(node)) {
            FCurrentClickItem = item;
            Paste();
        }
    // As in CopyTo, this runs whether or not a target was chosen; a cut that was not pasted leaves
    // its rows where they were.
    ClearClipboard();
}

// --- clone -------------------------------------------------------------------------------

void TBrimProjectTree::CloneItems(bool ACloneBranch)
{
    if (!CanClone())
        return;
    TBrimDocument *doc = Document();
    IProjectUserInterface *ui = ProjectUI();
    // Tells the code after the block whether there is something to rename, as the rename has to
    // wait until the cloning status is over.
    bool anyCreated = false;
    {
        TStatusScope status(this, TProjectStatus::psCloning);
        const bool wait = NeedsWait(doc->GetAllPageCount(), GetSelectedPageCount());
        if (wait && ui)
            ui->ShowBusy(ProjectMsg(msgProjectCloningPage, "Cloning page. Please wait..."));
        // Raised for the open page before any node is cloned, so listeners can save it first.
        if (TBrimAbstractPage *open = GetCurrentOpenPage(); open && FProjectManager && FProjectManager->Events())
            FProjectManager->Events()->DoProjectPageChangeEvent(open, PmOnlySave);
        CopyMultiSelected();
        TBrimTreeItems sel = InternalMultiSelected();
        SortItemsByIndex(sel, true);
        // The clones form one block behind the last selected item: with 1 and 3 selected they go
        // to 4 and 5.
        int insertAt = sel.last()->Index() + 1;
        TBrimTreeViewItem *target = sel.first()->ParentItem();
        QList<TBrimAbstractNode *> clones;
        TBrimTreeItems created, tops;
        BeginUpdate();
        try {
            doc->CloneHubs()->BeforeClone();
            try {
                for (TBrimTreeViewItem *item : std::as_const(sel)) {
                    TBrimAbstractNode *clone = item->DataSource()->Clone(ACloneBranch, true);
                    if (!clone)
                        throw EBrimError(QStringLiteral("Page Item is nil"));
                    // Marked as held by the current user before the clone joins the parent, so it
                    // is never in the tree without that mark.
                    clone->SetLockInfoIsMine();
                    target->DataSource()->AddNode(clone, true, true);
                    clones << clone;
                }
            } catch (...) {
                doc->CloneHubs()->AfterClone();
                throw;
            }
            doc->CloneHubs()->AfterClone();
            // With nnlSubtree CreatePageItem asks for no lock per row, unlike in a paste, where
            // each row asks for its own.
            TNewNodeLockScope lock(this, nnlSubtree);
            for (TBrimAbstractNode *clone : std::as_const(clones)) {
                TBrimTreeViewItem *item = CreatePageItemTree(clone, target, insertAt++,
                                                             [&created](TBrimTreeViewItem *i) { created << i; });
                item->SetIsExpanded(false);
                item->CalcShowText();
                tops << item;
            }
            EndUpdate();
            // Hidden before the selection and the opening of the page; the failure path has its
            // own call for the same reason, so each way hides the panel once.
            if (wait && ui)
                ui->HideBusy();
            SelectItems(tops);
            if (tops.size() == 1 && tops.first()->ItemType() == ItPage)
                SetOpenItem(tops.first());
            anyCreated = !tops.isEmpty();
        } catch (const std::exception &) {
            // Freeing the top rows takes their branches along; after that the cloned nodes leave
            // the parent.
            for (TBrimTreeViewItem *item : std::as_const(tops))
                FreeItem(item);
            for (TBrimAbstractNode *clone : std::as_const(clones))
                target->DataSource()->RemoveNode(clone, true);
            EndUpdate();
            if (wait && ui)
                ui->HideBusy();
            Fail(QStringLiteral("TBrimProjectTree.CloneItems"), ProjectMsg(msgProjectCloneError, "Project clone failed."));
        }
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    // The clones are selected by now. StartRename acts on a single one and ignores a block.
    if (anyCreated)
        StartRename(Selected());
}

bool TBrimProjectTree::CloneCurrentPage(const std::function<void(TBrimPage *)> &AProc,
                                        TCreateNewPageAfterOpenType AOpenType, const QString &ATitle)
{
    // Works on the open page, whatever is selected or clicked. False means that it was refused or
    // that no clone was made.
    TBrimTreeViewItem *open = OpenItem();
    if (IsRunningWorker() || !open || IsRoot(open) || open->ItemType() != ItPage)
        return false;
    TBrimAbstractNode *node = open->DataSource();
    // For a team a page right under the root may be cloned freely; deeper down both its parent and
    // the page must be held.
    if (IsTeam() && !IsRootNode(node->ParentNode()) && !(IsParentEditable(node) && node->IsLockedEditor()))
        return false;
    TBrimTreeViewItem *parent = open->ParentItem();
    TBrimTreeViewItem *item = nullptr;
    {
        TStatusScope status(this, TProjectStatus::psCloning);
        if (FProjectManager && FProjectManager->Events())
            if (auto *page = dynamic_cast<TBrimAbstractPage *>(node))
                FProjectManager->Events()->DoProjectPageChangeEvent(page, PmOnlySave);
        TBrimDocument *doc = Document();
        doc->CloneHubs()->BeforeClone();
        TBrimAbstractNode *clone = nullptr;
        try {
            // False leaves the subpages out. An exception is passed on to the caller after the
            // hubs are closed, and the status is reset by its scope.
            clone = node->Clone(false, true);
        } catch (...) {
            doc->CloneHubs()->AfterClone();
            throw;
        }
        doc->CloneHubs()->AfterClone();
        if (!clone)
            return false;
        clone->SetLockInfoIsMine();
        // Set before the row is made, so the row and AProc see the final title. An empty ATitle
        // keeps the one the clone brought.
        if (!ATitle.isEmpty())
            clone->SetTitle(ATitle);
        parent->DataSource()->AddNode(clone, true, true);
        TNewNodeLockScope lock(this, nnlEach);
        item = CreatePageItem(clone, parent, open->Index() + 1);
        item->CalcShowText();
        if (AProc)
            if (auto *page = dynamic_cast<TBrimPage *>(clone))
                AProc(page);
    }
    FinishNewPageItem(item, AOpenType);
    return true;
}

// --- moving up and down ------------------------------------------------------------------

void TBrimProjectTree::MoveItemToIndex(TBrimTreeViewItem *AItem, int AIndex)
{
    // AIndex counts without the item itself: in A B C D, moving B to 3 first leaves A C D and then
    // gives A C D B.
    TBrimTreeViewItem *parent = AItem->ParentItem();
    DetachItem(AItem);
    AddItem(parent, AItem, AIndex);
}

void TBrimProjectTree::MoveNodeUp()
{
    if (!CanMoveNodeUp())
        return;
    {
        TStatusScope status(this, TProjectStatus::psMoving);
        CopyMultiSelected();
        TBrimTreeItems sel = InternalMultiSelected();
        SortItemsByIndex(sel, true);
        TBrimTreeViewItem *parent = sel.first()->ParentItem();
        BeginUpdate();
        if (IsTeam()) {
            // Hidden siblings are stepped over: the block goes above the
            // nearest shown one.
            TBrimTreeViewItem *neighbour = VisibleSibling(sel.first(), -1);
            const int neighbourOld = neighbour->Index();
            int index = neighbourOld;
            for (TBrimTreeViewItem *item : std::as_const(sel))
                MoveItemToIndex(item, index++);
            MoveItemToIndex(neighbour, neighbourOld + int(sel.size()));
        } else {
            // Here moving the one neighbour is enough: in X A B with A and B selected, X goes to
            // index 2, which gives A B X.
            TBrimTreeViewItem *neighbour = parent->Items().at(sel.first()->Index() - 1);
            const int lastOld = sel.last()->Index();
            DetachItem(neighbour);
            AddItem(parent, neighbour, lastOld);
        }
        EndUpdate();
        SelectItems(sel);
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
}

void TBrimProjectTree::MoveNodeDown()
{
    if (!CanMoveNodeDown())
        return;
    {
        TStatusScope status(this, TProjectStatus::psMoving);
        CopyMultiSelected();
        TBrimTreeItems sel = InternalMultiSelected();
        SortItemsByIndex(sel, true);
        TBrimTreeViewItem *parent = sel.first()->ParentItem();
        const int firstOld = sel.first()->Index();
        BeginUpdate();
        if (IsTeam()) {
            TBrimTreeViewItem *neighbour = VisibleSibling(sel.last(), 1);
            // Example with h hidden: in A B h N with A and B selected, the distance is 3 - 1 = 2.
            // B goes to 3 and A to 2, then N to 0, which gives N h A B.
            const int distance = neighbour->Index() - sel.last()->Index();
            // From the last item to the first, so that a moved item doesn't shift those whose
            // index is still to be read.
            for (auto it = sel.crbegin(); it != sel.crend(); ++it)
                MoveItemToIndex(*it, (*it)->Index() + distance);
            MoveItemToIndex(neighbour, firstOld);
        } else {
            // Again one neighbour moves instead of the block: in A B Y the row Y goes to index 0,
            // which gives Y A B.
            TBrimTreeViewItem *neighbour = parent->Items().at(sel.last()->Index() + 1);
            DetachItem(neighbour);
            AddItem(parent, neighbour, firstOld);
        }
        EndUpdate();
        SelectItems(sel);
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
}

// --- drop --------------------------------------------------------------------------------

void TBrimProjectTree::DoDrop(const TDragSource &ASource)
{
    // Rows of this tree only change their place; a node that comes from elsewhere has no row yet
    // and needs one made.
    if (ASource.IsItemList)
        DoDropTreeItems();
    else if (ASource.Node)
        DoDropNode(ASource.Node);
}

void TBrimProjectTree::DoDropTreeItems()
{
    // Copied by value, because the rows move and the tree's own drag data might change meanwhile.
    const TDragData d = DragData();
    TBrimTreeItems items = DragList();
    SortItemsByIndex(items, true);
    TBrimTreeViewItem *oldParent = items.first()->ParentItem();
    QList<int> oldIndexes;
    for (TBrimTreeViewItem *item : std::as_const(items))
        oldIndexes << item->Index();
    BeginUpdate();
    try {
        for (TBrimTreeViewItem *item : std::as_const(items))
            DetachItem(item);
        // Inserted from last to first, each right behind the destination, whose index is read anew
        // each time. With it at 2, B goes to 3 and then A to 3, so A stands before B.
        if (d.DragMarker == DmAfter && d.DestItem != d.ParentItem) {
            for (int i = int(items.size()) - 1; i >= 0; --i)
                AddItem(d.ParentItem, items.at(i), d.DestItem->Index() + 1);
        } else if (d.DragMarker == DmEnter && d.DestItem->IsExpanded()) {
            // An open folder shows its children right below the drop mark, so the items become its
            // first children. In the remaining cases they are added without an index.
            for (int i = int(items.size()) - 1; i >= 0; --i)
                AddItem(d.ParentItem, items.at(i), 0);
        } else {
            for (TBrimTreeViewItem *item : std::as_const(items))
                AddItem(d.ParentItem, item);
        }
    } catch (const std::exception &) {
        for (TBrimTreeViewItem *item : std::as_const(items))
            DetachItem(item);
        for (int i = 0; i < items.size(); ++i)
            AddItem(oldParent, items.at(i), oldIndexes.at(i));
    }
    // A parent that lost its last child is closed, so that it doesn't stay marked as expanded with
    // nothing beneath it.
    if (oldParent && oldParent->Count() == 0)
        oldParent->SetIsExpanded(false);
    EndUpdate();
    MoveItemsToParent(items, d.ParentItem);
    SelectItems(items);
}

void TBrimProjectTree::MoveItemsToParent(const TBrimTreeItems &AItems, TBrimTreeViewItem *ATarget)
{
    // The rows have moved by now and the nodes follow. Only then are the numbers renewed, as they
    // depend on both. The clipboard is emptied because its rows may no longer be siblings.
    for (TBrimTreeViewItem *item : AItems)
        item->DataSource()->MoveToParent(ATarget->DataSource());
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    if (RootItem())
        RootItem()->CalcShowText();
    ClearClipboard();
}

// A page comes back from the trash. It keeps its ID (so links to it work
// again) unless a live page took that ID meanwhile; then a copy with new IDs
// comes back and the original stays in the trash.
TBrimAbstractNode *TBrimProjectTree::RestoreFromTrash(TBrimAbstractNode *ANode, TBrimAbstractNode *ATarget)
{
    TBrimDocument *doc = Document();
    bool idTaken = false;
    // The whole branch is checked, and against master pages too: one taken ID anywhere in it sends
    // the branch down the clone path.
    for (TBrimAbstractNode *n : ANode->GetAllNodes(true, TNodeDataTypes{ndtPageData, ndtModuleData, ndtMasterPageData}))
        if (doc->MainModule()->FindNodeByID(n->ID()) || doc->FindMasterByID(n->ID()))
            idTaken = true;
    // A node that is not in the trash is cloned as well, so its source is left as it was.
    if (ANode->IsTrashNode() && !idTaken) {
        for (TBrimAbstractNode *n : ANode->GetAllNodes(true, TNodeDataTypes{ndtPageData, ndtModuleData}))
            n->SetIsDeleted(false);
        ANode->MoveToParent(ATarget);
        return ANode;
    }
    doc->CloneHubs()->BeforeClone();
    TBrimAbstractNode *node = ANode->Clone(true, true);
    doc->CloneHubs()->AfterClone();
    // A failed clone gives null, and DoDropNode then stops before it touches the rows.
    if (node)
        ATarget->AddNode(node, true, true);
    return node;
}

void TBrimProjectTree::DoDropNode(TBrimAbstractNode *ANode)
{
    const TDragData d = DragData();
    TBrimAbstractNode *node = RestoreFromTrash(ANode, d.ParentItem->DataSource());
    if (!node)
        return;
    // The same three places as for dropped rows: behind the destination, first in an open folder,
    // or -1 for no place of its own.
    int index = -1;
    if (d.DragMarker == DmAfter && d.DestItem != d.ParentItem)
        index = d.DestItem->Index() + 1;
    else if (d.DragMarker == DmEnter && d.DestItem->IsExpanded())
        index = 0;
    BeginUpdate();
    {
        TNewNodeLockScope lock(this, nnlSubtree);
        CreatePageItemTree(node, d.ParentItem, index);
    }
    EndUpdate();
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    // Told after the row exists, so the trash list drops its entries only once the page is back in
    // the tree.
    if (FProjectManager && FProjectManager->TrashDisplay())
        FProjectManager->TrashDisplay()->EnableDragAndRemoveSelectedItems();
    if (node->NodeDataType() == ndtPageData)
        OpenPage(static_cast<TBrimAbstractPage *>(node));
}

// Pages imported or restored under a node get their items.
void TBrimProjectTree::AfterImportFragment(TBrimAbstractNode *AParent, const QList<TBrimAbstractNode *> *ANodes)
{
    if (!AParent || !ANodes)
        return;
    TBrimTreeViewItem *parentItem = FindTreeViewItem(AParent);
    // Checked before BeginUpdate, so the exception can't leave the tree with its updates switched
    // off.
    if (!parentItem)
        throw EBrimError(QStringLiteral("UnKnown Error."));
    BeginUpdate();
    {
        TNewNodeLockScope lock(this, nnlSubtree);
        for (TBrimAbstractNode *node : *ANodes)
            if (node && !FindTreeViewItem(node))
                CreatePageItemTree(node, parentItem, -1);
    }
    EndUpdate();
    UpdatePageItemIndex();
    UpdatePageIndexTile();
}

// --- keys --------------------------------------------------------------------------------

void TBrimProjectTree::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    // With Alt the arrows walk the page history. When there is nowhere to go the key is not taken
    // and reaches the base class as usual.
    if (m & Qt::AltModifier) {
        if (e->key() == Qt::Key_Left && PageNavigation()->CanPrevious()) {
            OpenPreviousPage();
            setFocus();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Right && PageNavigation()->CanNext()) {
            OpenNextPage();
            setFocus();
            e->accept();
            return;
        }
    }
    // Meta counts like Control, so the shortcuts work with either key.
    const bool ctrl = m & (Qt::ControlModifier | Qt::MetaModifier);
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && ctrl) {
        // With Shift a folder is made, without it a page. Taken before the base class sees the
        // key, so its own handling of Enter stays out.
        if (m & Qt::ShiftModifier)
            CreateNewModule(cpAfter);
        else
            CreateNewPage(cpAfter, cnpOpenNewPage);
        e->accept();
        return;
    }
    // The tree's clipboard never reaches the system clipboard, so the view's
    // own copy key handling must not see these.
    if (ctrl) {
        switch (e->key()) {
        case Qt::Key_C:
            Copy(true);
            e->accept();
            return;
        case Qt::Key_D:
            CloneItems(true);
            e->accept();
            return;
        case Qt::Key_V:
            Paste();
            e->accept();
            return;
        case Qt::Key_X:
            Cut();
            e->accept();
            return;
        default:
            break;
        }
    }
    // Only keys not used above get here. Escape and F2 act after the base class has had them, so
    // its handling comes first.
    TBrimSimpleProjectTree::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Escape:
        ClearClipboard();
        break;
    case Qt::Key_F2:
        RenameItem(false);
        break;
    default:
        break;
    }
}

void TBrimProjectTree::keyReleaseEvent(QKeyEvent *e)
{
    TBrimSimpleProjectTree::keyReleaseEvent(e);
    // Deletes when the key is released, not when it is pressed, and through DeleteItem, so the
    // rule and the question apply.
    if (e->key() == Qt::Key_Delete)
        DeleteItem();
}

void TBrimProjectTree::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base class is not called: a double click only opens or closes the row, and nothing else
    // that the view ties to it happens.
    if (TBrimTreeViewItem *item = ItemAt(e->position().toPoint()))
        SetItemExpanded(item, !item->IsExpanded());
}

// --- factory -----------------------------------------------------------------------------

std::unique_ptr<IProjectDisplay> TBrimProjectTreeFactory::CreateProjectDisplay(TProjectManager *AManager,
                                                                               QWidget *AParent)
{
    // The caller owns the display through the returned pointer. If AParent is also its Qt parent,
    // that parent deletes its children, so the pointer should be let go before AParent goes.
    return std::make_unique<TBrimProjectTree>(AParent, AManager);
}

std::unique_ptr<IMasterDisplay> TBrimProjectTreeFactory::CreateMasterDisplay(TProjectManager *AManager,
                                                                             QWidget *AParent)
{
    return std::make_unique<TFrame_MasterDisplay>(AParent, AManager);
}

std::unique_ptr<ITrashDisplay> TBrimProjectTreeFactory::CreateTrashDisplay(TProjectManager *AManager, QWidget *AParent)
{
    return std::make_unique<TFrame_TrashDisplay>(AParent, AManager);
}
