/*
 * Shows document nodes as a tree of page and module items and handles their selection, renaming,
 * opening and dragging. The items hold the real state (parent, order, expansion, visibility,
 * selection); the model turns item pointers into Qt indexes, the delegate paints them, and
 * SyncView pushes the state into the Qt view. Structural changes run between BeginUpdate and
 * EndUpdate, which reset the model once, free removed items and then call SyncView. News from the
 * view flows back through selectionChanged and the expanded and collapsed signals, with FSyncing
 * set while the tree itself is writing so that nothing echoes. Mouse and key handlers share a few
 * remembered item pointers, and ForgetItem must clear these before an item dies.
 */
#include "UBrimTreeView.h"

#include <QHelpEvent>

#include "pcommon/pages/UBrimDocumentNode.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikSystemUtils.h"
#include "libs/vxlib/kit/UBrimHints.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

// --- TBrimTreeViewItem -------------------------------------------------------------------

TBrimTreeViewItem::~TBrimTreeViewItem()
{
    // An item owns its children, so deleting one item deletes its whole subtree. An item that
    // should survive must be detached from its parent first.
    qDeleteAll(FChildren);
}

// Position among the siblings, found by a linear search of the parent's list or, without a parent,
// of the tree's top items. A detached item gives -1, which IndexOf turns into an invalid model
// index.
int TBrimTreeViewItem::Index() const
{
    if (FParent)
        return int(FParent->FChildren.indexOf(const_cast<TBrimTreeViewItem *>(this)));
    return FTree ? int(FTree->TopItems().indexOf(const_cast<TBrimTreeViewItem *>(this))) : -1;
}

// Counts from 1: a top item is level 1, its child level 2. UpdateDragMarker relies on this when it
// turns a horizontal position into a level.
int TBrimTreeViewItem::Level() const
{
    int level = 1;
    for (const TBrimTreeViewItem *p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// The search starts at the parent, so an item is not its own descendant, and a null argument gives
// false.
bool TBrimTreeViewItem::IsDescendantOf(const TBrimTreeViewItem *AItem) const
{
    for (const TBrimTreeViewItem *p = FParent; p; p = p->FParent)
        if (p == AItem)
            return true;
    return false;
}

void TBrimTreeViewItem::SetDataSource(TBrimAbstractNode *ANode)
{
    FDataSource = ANode;
    // Without a node the item keeps the type it had.
    if (!ANode)
        return;
    switch (ANode->NodeDataType()) {
    case ndtPageData:
    case ndtMasterPageData:
        FItemType = ItPage;
        break;
    case ndtModuleData:
    case ndtMainModuleData:
        FItemType = ItModule;
        break;
    default:
        RaiseUnknownError();
    }
}

void TBrimTreeViewItem::SetIsExpanded(bool AValue)
{
    FIsExpanded = AValue;
}

// Modules ignore the call, so the open mark, which also drives the bold text and the open icon, is
// set on page items alone.
void TBrimTreeViewItem::SetIsOpenItem(bool AValue)
{
    if (FItemType == ItPage)
        FIsOpenItem = AValue;
}

TTreeIconType TBrimTreeViewItem::IconType() const
{
    if (!FDataSource)
        return titWhite;
    // The arithmetic below needs a status between psWhite and psGray; anything else would land on
    // an icon of another group.
    const int status = int(FDataSource->PageStatus());
    if (status < int(psWhite) || status > int(psGray))
        RaiseUnknownError();
    switch (FDataSource->NodeDataType()) {
    case ndtMainModuleData:
        return titMainModule;
    case ndtModuleData:
        // The icons lie in pairs, closed then open, one pair per status. Status 2 on an expanded
        // module gives titFolderWhite + 2 * 2 + 1, that is titFolderWhite + 5. The order of the
        // status and icon enums must therefore stay in step.
        return TTreeIconType(int(titFolderWhite) + status * 2 + (FIsExpanded ? 1 : 0));
    case ndtPageData:
        return TTreeIconType(int(titWhite) + status * 2 + (FIsOpenItem ? 1 : 0));
    default:
        return titWhite;
    }
}

// Sets the visibility of all descendants but not of the item itself. Hiding also collapses the
// item, its descendants and their nodes; showing them again does not bring the expansion back.
// Only the stored flags change here, and the view's rows follow at the next SyncView.
void TBrimTreeViewItem::SetChildrenVisible(bool AVisible)
{
    for (TBrimTreeViewItem *child : std::as_const(FChildren)) {
        child->SetChildrenVisible(AVisible);
        child->FIsVisible = AVisible;
        if (!AVisible) {
            child->FIsExpanded = false;
            if (child->FDataSource)
                child->FDataSource->SetIsExpanded(false);
        }
    }
    if (!AVisible) {
        FIsExpanded = false;
        if (FDataSource)
            FDataSource->SetIsExpanded(false);
    }
}

// Builds the display text from the node's title and, for modules, the number of pages below. With
// four page nodes of which one is deleted, " (3)" is appended; with none left, the title stands
// alone. An item without a node keeps its text.
void TBrimTreeViewItem::CalcShowText()
{
    if (!FDataSource)
        return;
    int count = 0;
    if (FDataSource->NodeDataType() == ndtModuleData || FDataSource->NodeDataType() == ndtMainModuleData) {
        // A preview tree leaves out pages not meant for the tree, unless this item is set to show
        // all nodes.
        const bool previewOnly = FTree && FTree->IsPreview() && !FIsShowAllNode;
        for (TBrimAbstractNode *n : FDataSource->GetAllVisibleNodes(false)) {
            if (n->NodeDataType() != ndtPageData || n->IsDeleted() || n->IsParentDeleted())
                continue;
            if (previewOnly && !n->IsShowNodeInTree())
                continue;
            ++count;
        }
    }
    FText = FDataSource->TitleWithIndex();
    if (count > 0)
        FText += QStringLiteral(" (%1)").arg(count);
}

// --- TBrimTreeModel ----------------------------------------------------------------------

TBrimTreeModel::TBrimTreeModel(TBrimTreeView *ATree) : QAbstractItemModel(ATree), FTree(ATree) {}

// Each index carries its item as the internal pointer, set by createIndex in index() and IndexOf.
// An index is therefore usable only while its item lives, which is why items are freed after the
// model reset and not before it.
TBrimTreeViewItem *TBrimTreeModel::ItemOf(const QModelIndex &AIndex)
{
    return AIndex.isValid() ? static_cast<TBrimTreeViewItem *>(AIndex.internalPointer()) : nullptr;
}

QModelIndex TBrimTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const TBrimTreeItems &list = parent.isValid() ? ItemOf(parent)->Items() : FTree->TopItems();
    // There is a single column, and a row outside the list gives an invalid index instead of a
    // read past its end.
    if (row < 0 || row >= list.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column, list.at(row));
}

QModelIndex TBrimTreeModel::parent(const QModelIndex &child) const
{
    TBrimTreeViewItem *item = ItemOf(child);
    if (!item || !item->ParentItem())
        return QModelIndex();
    return IndexOf(item->ParentItem());
}

int TBrimTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return parent.isValid() ? ItemOf(parent)->Count() : int(FTree->TopItems().size());
}

// The way from an item back to its index. The row is searched anew each time, so the result is
// right after a move, but the cost grows with the number of siblings.
QModelIndex TBrimTreeModel::IndexOf(const TBrimTreeViewItem *AItem) const
{
    if (!AItem)
        return QModelIndex();
    const int row = AItem->Index();
    // A detached item has no row; callers get an invalid index, which the view and the selection
    // ignore.
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, const_cast<TBrimTreeViewItem *>(AItem));
}

QVariant TBrimTreeModel::data(const QModelIndex &index, int role) const
{
    TBrimTreeViewItem *item = ItemOf(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return item->Text();
    case Qt::EditRole:
        // The editor starts with the bare title, not with the display text, so the page count that
        // CalcShowText appends cannot end up in a new name.
        return item->DataSource() ? item->DataSource()->Title() : item->Text();
    default:
        return QVariant();
    }
}

bool TBrimTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TBrimTreeViewItem *item = ItemOf(index);
    if (!item || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // Only a non-empty text of an item the user can see renames it.
    if (!text.isEmpty() && item->OnItemRename && FTree->IsItemInVisualArea(item))
        item->OnItemRename(item, text);
    // Runs whether or not the rename was passed on, so the row shows what the node's title is now
    // and not what was typed.
    item->CalcShowText();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TBrimTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Editable so that a rename the tree starts itself can open its editor;
    // the view's own edit triggers stay off.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

void TBrimTreeModel::Refresh(const TBrimTreeViewItem *AItem)
{
    const QModelIndex i = IndexOf(AItem);
    if (i.isValid())
        emit dataChanged(i, i);
}

// --- TBrimTreeItemDelegate ---------------------------------------------------------------

namespace {
// Fallback colour for an icon that has no picture. It reverses the arithmetic of IconType: offset
// 7 from titFolderWhite gives 7 / 2 = 3, the fourth colour, for the closed and the open icon
// alike.
QColor StatusColor(TTreeIconType AType)
{
    static const QRgb colours[] = {0xFFFFFFFF, 0xFF0E98D3, 0xFF41C7D6, 0xFFE85C00, 0xFFE4BA0E, 0xFF999999};
    // Tested first because the main module has no status pair to compute from.
    if (AType == titMainModule)
        return QColor(0xFF393939);
    const int i = AType >= titFolderWhite ? (AType - titFolderWhite) / 2 : AType / 2;
    // The clamp keeps an unexpected type inside the six colours.
    return QColor::fromRgba(colours[qBound(0, i, 5)]);
}
} // namespace

TBrimTreeItemDelegate::TBrimTreeItemDelegate(TBrimTreeView *ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

void TBrimTreeItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    TBrimTreeViewItem *item = TBrimTreeModel::ItemOf(index);
    if (!item)
        return;
    painter->save();
    // Opacity applies to everything painted after this point, so a cut item is dimmed as a whole
    // until restore().
    if (item->IsCutStatus())
        painter->setOpacity(0.5);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor((0x4041C7D6 & 0xFFFFFF) | 0x40000000));
    const QRect r = option.rect;
    // At the fixed row height of 24 this gives 16, centred with 4 pixels above; a lower row
    // shrinks the icon and keeps 2 pixels on both sides.
    const int iconSize = qMin(16, r.height() - 4);
    const QRect iconRect(r.left() + 2, r.top() + (r.height() - iconSize) / 2, iconSize, iconSize);
    TTreeIconType type = titWhite;
    // IconType raises on an unknown status. Painting must not let that escape into Qt's event
    // loop, so the plain white icon set above is used instead.
    try {
        type = item->IconType();
    } catch (...) {
    }
    if (const QImage *icon = FTree->GetIconBitmap(type)) {
        painter->drawImage(iconRect, *icon);
    } else {
        painter->setPen(QColor(0xFF666666));
        painter->setBrush(StatusColor(type));
        if (item->ItemType() == ItModule)
            painter->drawRect(iconRect.adjusted(0, 2, -1, -2));
        else
            painter->drawRect(iconRect.adjusted(2, 0, -3, -1));
    }
    TItemLockType lockType = ltUnlock;
    QString lockHint;
    if (FTree->ItemLockInfo(item, lockType, lockHint))
        if (const QImage *lock = FTree->GetLockBitmap(lockType))
            painter->drawImage(TBrimTreeView::LockIconRectIn(r), *lock);
    QFont font = option.font;
    font.setBold(item->IsOpenItem());
    painter->setFont(font);
    painter->setPen(QColor(0xFF000000));
    QRect textRect = r.adjusted(iconSize + 8, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->Text());
    if (item->IsModified()) {
        // Measured with the font just set, since bold text is wider and the star would otherwise
        // run into the title.
        const int w = QFontMetrics(font).horizontalAdvance(item->Text());
        painter->drawText(textRect.adjusted(w + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("*"));
    }
    painter->restore();
}

QSize TBrimTreeItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The fixed height fits setUniformRowHeights, where Qt measures one row and uses it for the
    // rest. SlideTick also counts with 24.
    s.setHeight(24);
    return s;
}

QWidget *TBrimTreeItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // The limit comes from the dynamic property "renameMaxLength" on the view; a missing
        // property reads as 0, which leaves the editor's own limit in place.
        if (const int most = option.widget ? option.widget->property("renameMaxLength").toInt() : 0; most > 0)
            edit->setMaxLength(most);
        edit->selectAll();
    }
    return w;
}

// --- TBrimTreeView -----------------------------------------------------------------------

TBrimTreeView::TBrimTreeView(QWidget *AParent)
    : QTreeView(AParent), FModel(new TBrimTreeModel(this)), FPageNavigation(std::make_unique<TPageNavigation>())
{
    setModel(FModel);
    setItemDelegate(new TBrimTreeItemDelegate(this));
    header()->hide();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt's own clicks and keys must not open an editor; BeginRename is the way in, since it asks
    // the item first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    viewport()->setAcceptDrops(true);
    // Qt's indicator is switched off because paintEvent draws its own drop line.
    setDropIndicatorShown(false);
    FDragOverTimer.setInterval(1200);
    FContentSlideTimer.setInterval(100);
    FTimer_SlowDoubleClick.setInterval(400);
    FTimer_SlowDoubleClick.setSingleShot(true);
    connect(&FContentSlideTimer, &QTimer::timeout, this, &TBrimTreeView::SlideTick);
    connect(&FTimer_SlowDoubleClick, &QTimer::timeout, this, &TBrimTreeView::SlowClickTimeout);
    // Opens or closes the item under a resting drag. Each drag move restarts the 1200 ms, so the
    // pointer has to stay still that long.
    connect(&FDragOverTimer, &QTimer::timeout, this, [this] {
        if (FMoveOverItem && CanHoverExpand(FMoveOverItem))
            SetItemExpanded(FMoveOverItem, !FMoveOverItem->IsExpanded());
    });
    // Clicks on the expander change the view first, and the item flag follows here. While FSyncing
    // is set the change came from the items and needs no copy back.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (auto *item = TBrimTreeModel::ItemOf(i); item && !FSyncing)
            item->SetIsExpanded(true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (auto *item = TBrimTreeModel::ItemOf(i); item && !FSyncing)
            item->SetIsExpanded(false);
    });
}

TBrimTreeView::~TBrimTreeView()
{
    FTimer_SlowDoubleClick.stop();
    // Owners may already be half destroyed: no selection news from here on.
    blockSignals(true);
    FSyncing = true;
    // The model goes before the items, because the view's indexes hold pointers to them. FSyncing
    // is set above so that selection changes during this step are not read back into the lists.
    setModel(nullptr);
    qDeleteAll(FTopItems);
    // Items waiting here were detached from their parents, so they are not reached through
    // FTopItems and are not deleted twice.
    qDeleteAll(FPendingFree);
}

// Calls may nest: the first one starts the model reset, and the matching last EndUpdate finishes
// it. In between the item lists may change freely, without row-by-row notices to the view.
void TBrimTreeView::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        FModel->BeginReset();
}

void TBrimTreeView::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored. With two nested brackets the first
    // EndUpdate brings the count from 2 to 1 and returns; the second reaches 0 and does the work.
    if (FUpdateCount <= 0 || --FUpdateCount > 0)
        return;
    // The order matters. The reset makes the view drop its old indexes, then the removed items can
    // be deleted, and last SyncView restores expansion, hidden rows and selection, which a reset
    // loses.
    FModel->EndReset();
    qDeleteAll(FPendingFree);
    FPendingFree.clear();
    SyncView();
}

namespace {
// Brackets one structural change.
class TUpdateBracket
{
public:
    explicit TUpdateBracket(TBrimTreeView *ATree) : FTree(ATree) { FTree->BeginUpdate(); }
    // Ending in the destructor closes the bracket on early returns and exceptions too, so the
    // model is not left in the middle of a reset.
    ~TUpdateBracket() { FTree->EndUpdate(); }

private:
    TBrimTreeView *FTree;
};
} // namespace

// Places an item under AParent, or at the top level when that is null; the tree owns it from then
// on. AIndex counts in the list after the item has been taken out of its old place: moving B to 3
// in A, B, C, D first leaves A, C, D, and then gives A, C, D, B. A negative or too large index
// appends.
void TBrimTreeView::AddItem(TBrimTreeViewItem *AParent, TBrimTreeViewItem *AItem, int AIndex)
{
    TUpdateBracket bracket(this);
    if (AItem->FParent || FTopItems.contains(AItem))
        DetachItem(AItem);
    TBrimTreeItems &list = AParent ? AParent->FChildren : FTopItems;
    if (AIndex < 0 || AIndex > list.size())
        list.append(AItem);
    else
        list.insert(AIndex, AItem);
    AItem->FParent = AParent;
}

// Takes the item and its subtree out of the tree without deleting it. The tree no longer owns it,
// so the caller must add it again or pass it to FreeItem. Selection, clipboard and drag lists
// still point to it, which lets a move keep the selection.
void TBrimTreeView::DetachItem(TBrimTreeViewItem *AItem)
{
    if (!AItem)
        return;
    TUpdateBracket bracket(this);
    if (AItem->FParent)
        AItem->FParent->FChildren.removeAll(AItem);
    else
        FTopItems.removeAll(AItem);
    AItem->FParent = nullptr;
}

// Clears each pointer the tree keeps to the item or its descendants. A new member that stores an
// item pointer has to be added here, or it would dangle after FreeItem.
void TBrimTreeView::ForgetItem(TBrimTreeViewItem *AItem)
{
    auto forgetOne = [this](TBrimTreeViewItem *item) {
        if (FOpenItem == item)
            FOpenItem = nullptr;
        if (FMoveOverItem == item)
            FMoveOverItem = nullptr;
        if (FCurrentClickItem == item)
            FCurrentClickItem = nullptr;
        if (FOldMouseDownItem == item)
            FOldMouseDownItem = nullptr;
        if (FSelected == item)
            FSelected = nullptr;
        if (FAnchor == item)
            FAnchor = nullptr;
        // Destination and parent are meaningful only as a pair, so losing one drops both.
        if (FDragData.DestItem == item || FDragData.ParentItem == item) {
            FDragData.DestItem = nullptr;
            FDragData.ParentItem = nullptr;
        }
        FMultiSelected.removeAll(item);
        FInternalMultiSelected.removeAll(item);
        // One lost item empties the whole clipboard or drag list, so that a later paste or drop
        // does not act on part of what was chosen.
        if (FClipboardList.contains(item))
            ClearClipboard();
        if (FDragList.contains(item))
            FDragList.clear();
    };
    std::function<void(TBrimTreeViewItem *)> walk = [&](TBrimTreeViewItem *item) {
        for (TBrimTreeViewItem *c : item->Items())
            walk(c);
        forgetOne(item);
    };
    walk(AItem);
}

// Removes an item for good. It is still readable until the outermost EndUpdate, because the view
// may hold indexes to it until the model reset ends.
void TBrimTreeView::FreeItem(TBrimTreeViewItem *AItem)
{
    if (!AItem)
        return;
    TUpdateBracket bracket(this);
    DetachItem(AItem);
    ForgetItem(AItem);
    FPendingFree.append(AItem);
}

void TBrimTreeView::ClearItems()
{
    TUpdateBracket bracket(this);
    // Works on a copy, since FreeItem takes each item out of FTopItems during the loop.
    const TBrimTreeItems items = FTopItems;
    for (TBrimTreeViewItem *item : items)
        FreeItem(item);
}

// Lists the items from top to bottom, each parent before its children, hidden and collapsed ones
// included. GlobalIndex counts in this order.
TBrimTreeItems TBrimTreeView::AllItems() const
{
    TBrimTreeItems result;
    std::function<void(TBrimTreeViewItem *)> walk = [&](TBrimTreeViewItem *item) {
        result << item;
        for (TBrimTreeViewItem *c : item->Items())
            walk(c);
    };
    for (TBrimTreeViewItem *top : FTopItems)
        walk(top);
    return result;
}

int TBrimTreeView::GlobalIndex(const TBrimTreeViewItem *AItem) const
{
    return int(AllItems().indexOf(const_cast<TBrimTreeViewItem *>(AItem)));
}

TBrimTreeViewItem *TBrimTreeView::FindTreeViewItem(const TBrimAbstractNode *APageItem) const
{
    if (!APageItem)
        return nullptr;
    // Rebuilds the full list and searches it linearly, so in a loop over many nodes the cost
    // multiplies.
    for (TBrimTreeViewItem *item : AllItems())
        if (item->DataSource() == APageItem)
            return item;
    return nullptr;
}

TBrimTreeViewItem *TBrimTreeView::ItemAt(const QPoint &AViewportPos) const
{
    return TBrimTreeModel::ItemOf(indexAt(AViewportPos));
}

// In viewport coordinates; invalid for an item that is detached or lies under a collapsed parent.
QRect TBrimTreeView::ItemRect(const TBrimTreeViewItem *AItem) const
{
    return visualRect(FModel->IndexOf(AItem));
}

void TBrimTreeView::RefreshItem(const TBrimTreeViewItem *AItem)
{
    FModel->Refresh(AItem);
}

void TBrimTreeView::SetItemExpanded(TBrimTreeViewItem *AItem, bool AValue)
{
    if (!AItem)
        return;
    AItem->SetIsExpanded(AValue);
    // During an update the view is left alone, as its indexes are not valid then; the closing
    // SyncView applies the flag. Otherwise FSyncing keeps the view's signal from writing the same
    // value back.
    if (!IsUpdating()) {
        FSyncing = true;
        setExpanded(FModel->IndexOf(AItem), AValue);
        FSyncing = false;
    }
}

// The view follows the items: expansion, hidden rows and selection.
void TBrimTreeView::SyncView()
{
    FSyncing = true;
    std::function<void(TBrimTreeViewItem *)> walk = [&](TBrimTreeViewItem *item) {
        const QModelIndex i = FModel->IndexOf(item);
        setRowHidden(i.row(), i.parent(), !item->IsVisible());
        setExpanded(i, item->IsExpanded() && item->Count() > 0);
        for (TBrimTreeViewItem *c : item->Items())
            walk(c);
    };
    for (TBrimTreeViewItem *top : FTopItems)
        walk(top);
    QItemSelection sel;
    for (TBrimTreeViewItem *item : std::as_const(FMultiSelected)) {
        const QModelIndex i = FModel->IndexOf(item);
        // A selected item that is detached at the moment has an invalid index, which the selection
        // skips.
        sel.select(i, i);
    }
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the keyboard position only; otherwise setting the current row could replace
    // the selection just made.
    if (FSelected)
        selectionModel()->setCurrentIndex(FModel->IndexOf(FSelected), QItemSelectionModel::NoUpdate);
    FSyncing = false;
    viewport()->update();
}

// The pointer leads into the map itself, so it must be used before the map changes. Null means no
// picture, and the delegate then draws a coloured box.
const QImage *TBrimTreeView::GetIconBitmap(TTreeIconType AType) const
{
    auto it = FIconBmps.constFind(AType);
    return it == FIconBmps.cend() ? nullptr : &it.value();
}

const QImage *TBrimTreeView::GetLockBitmap(TItemLockType AType) const
{
    auto it = FLockBmps.constFind(AType);
    return it == FLockBmps.cend() ? nullptr : &it.value();
}

// --- selection ---------------------------------------------------------------------------

TMultiSelection TBrimTreeView::MultiSelection() const
{
    // The empty case comes first because all_of is true for an empty list and would report pages.
    if (FMultiSelected.isEmpty())
        return stNone;
    const bool allPages = std::all_of(FMultiSelected.cbegin(), FMultiSelected.cend(),
                                      [](TBrimTreeViewItem *i) { return i->ItemType() == ItPage; });
    const bool allModules = std::all_of(FMultiSelected.cbegin(), FMultiSelected.cend(),
                                        [](TBrimTreeViewItem *i) { return i->ItemType() == ItModule; });
    return allPages ? stPage : allModules ? stModule : stMixed;
}

// Follows the order in which the items were chosen and has one entry per item, null for an item
// without a node.
QList<TBrimAbstractNode *> TBrimTreeView::MultiSelectedDataSource() const
{
    QList<TBrimAbstractNode *> result;
    for (TBrimTreeViewItem *item : FMultiSelected)
        result << item->DataSource();
    return result;
}

bool TBrimTreeView::CanMultiSelectItem(const TBrimTreeViewItem *AItem) const
{
    if (!AItem)
        return false;
    if (FMultiSelected.isEmpty())
        return true;
    // The first chosen item sets the rule for the rest: under MtSameItemType, a selection begun
    // with a page takes only pages under the same parent.
    const TBrimTreeViewItem *first = FMultiSelected.first();
    switch (FMultiSelectionMode) {
    case MtNone:
        return true;
    case MtSameParent:
        return AItem->ParentItem() == first->ParentItem();
    case MtSameItemType:
        return AItem->ParentItem() == first->ParentItem() && AItem->ItemType() == first->ItemType();
    }
    return false;
}

// Adds the item to the selection and makes it the main one; it does not replace what was selected.
// A caller that wants it alone clears FMultiSelected first, as SetOpenItem does. Null resets only
// the main item.
void TBrimTreeView::SetSelected(TBrimTreeViewItem *AItem)
{
    FSelected = AItem;
    if (AItem) {
        FCurrentClickItem = AItem;
        if (!FMultiSelected.contains(AItem))
            FMultiSelected.append(AItem);
        // Selecting another item calls off a rename that waits for its slow second click.
        if (FOldMouseDownItem && FOldMouseDownItem != AItem)
            FOldMouseDownItem = nullptr;
    }
    if (!IsUpdating())
        SyncView();
    emit SelectionChangedByTree();
}

void TBrimTreeView::AddSelected(TBrimTreeViewItem *AItem)
{
    if (AItem && !FMultiSelected.contains(AItem))
        FMultiSelected.append(AItem);
    if (!IsUpdating())
        SyncView();
}

void TBrimTreeView::ClearSelection()
{
    FMultiSelected.clear();
    FSelected = nullptr;
    if (!IsUpdating())
        SyncView();
    emit SelectionChangedByTree();
}

// Replaces the selection, dropping nulls and duplicates and keeping the given order; the first
// item becomes the main one. The list is taken as it is, without asking CanMultiSelectItem.
void TBrimTreeView::SelectItems(const TBrimTreeItems &AItems)
{
    FMultiSelected.clear();
    for (TBrimTreeViewItem *item : AItems)
        if (item && !FMultiSelected.contains(item))
            FMultiSelected.append(item);
    FSelected = FMultiSelected.isEmpty() ? nullptr : FMultiSelected.first();
    if (FSelected)
        FCurrentClickItem = FSelected;
    if (!IsUpdating())
        SyncView();
    emit SelectionChangedByTree();
}

// Compares positions among siblings, so the result is the order on screen only for items of one
// parent. Items of different parents with equal positions keep their given order.
void TBrimTreeView::SortItemsByIndex(TBrimTreeItems &AList, bool AAscending) const
{
    std::stable_sort(AList.begin(), AList.end(), [AAscending](TBrimTreeViewItem *a, TBrimTreeViewItem *b) {
        return AAscending ? a->Index() < b->Index() : a->Index() > b->Index();
    });
}

void TBrimTreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (FSyncing)
        return;
    // The user changed the view's selection: keep the order in which items
    // were chosen and refuse those the selection rules do not admit.
    TBrimTreeItems now;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        now << TBrimTreeModel::ItemOf(i);
    TBrimTreeItems kept;
    for (TBrimTreeViewItem *item : std::as_const(FMultiSelected))
        if (now.contains(item))
            kept << item;
    // Items no longer selected leave before new ones are tested. After a plain click elsewhere the
    // list is thus empty, and the first new item is admitted whatever its parent or type.
    FMultiSelected = kept;
    for (TBrimTreeViewItem *item : std::as_const(now))
        if (!FMultiSelected.contains(item) && CanMultiSelectItem(item))
            FMultiSelected << item;
    TBrimTreeViewItem *current = TBrimTreeModel::ItemOf(currentIndex());
    // The main item must belong to the selection: if the current row was refused, the last
    // admitted item takes its place.
    FSelected = FMultiSelected.contains(current) ? current : (FMultiSelected.isEmpty() ? nullptr : FMultiSelected.last());
    if (FSelected)
        FCurrentClickItem = FSelected;
    // Some items were refused, so the view shows more than the list holds. If page A is chosen and
    // a module is added under MtSameItemType, the view has 2 and the list 1. The correction is
    // queued because the selection model is still in the middle of this change.
    if (FMultiSelected.size() != now.size())
        QMetaObject::invokeMethod(this, [this] { SyncView(); }, Qt::QueuedConnection);
    emit SelectionChangedByTree();
}

// --- open page ---------------------------------------------------------------------------

void TBrimTreeView::SetOpenItem(TBrimTreeViewItem *AItem)
{
    if (AItem == FOpenItem)
        return;
    if (FOpenItem) {
        FOpenItem->SetIsOpenItem(false);
        if (FOpenItem->DataSource())
            FPageNavigation->SetLastOpenPage(FOpenItem->DataSource()->ID());
        RefreshItem(FOpenItem);
    }
    if (AItem && FSelected != AItem) {
        FMultiSelected.clear();
        // This emits SelectionChangedByTree while FOpenItem still points to the old item, so a
        // listener that reads it does not see the new page yet.
        SetSelected(AItem);
    }
    FOpenItem = AItem;
    if (AItem) {
        AItem->SetIsOpenItem(true);
        RefreshItem(AItem);
    }
    DoOpenPage();
}

void TBrimTreeView::DoOpenPage()
{
    if (OnOpenPage)
        OnOpenPage();
}

// --- clipboard ---------------------------------------------------------------------------

void TBrimTreeView::SetClipboardType(TClipboardType AType)
{
    FClipboardType = AType;
    for (TBrimTreeViewItem *item : std::as_const(FClipboardList)) {
        item->SetIsCutStatus(AType == CtCut);
        RefreshItem(item);
    }
}

void TBrimTreeView::ClearClipboard()
{
    // The list is emptied before the items are touched, and the loop runs over the copy.
    const TBrimTreeItems items = FClipboardList;
    FClipboardList.clear();
    FClipboardType = CtNone;
    for (TBrimTreeViewItem *item : items) {
        item->SetIsCutStatus(false);
        RefreshItem(item);
    }
}

// --- rename ------------------------------------------------------------------------------

bool TBrimTreeView::BeginRename(TBrimTreeViewItem *AItem)
{
    if (!AItem)
        return false;
    // Refused by default: an item without an OnItemBeforeRename handler cannot be renamed.
    bool canRename = false;
    if (AItem->OnItemBeforeRename)
        AItem->OnItemBeforeRename(AItem, canRename);
    if (!canRename)
        return false;
    ClearClipboard();
    const QModelIndex i = FModel->IndexOf(AItem);
    // The row must be in view, because setData passes a name on only for an item the user can see.
    scrollTo(i);
    // AllEditTriggers makes Qt open the editor although the view's own triggers are off.
    return edit(i, QAbstractItemView::AllEditTriggers, nullptr);
}

void TBrimTreeView::SlowClickTimeout()
{
    FTimer_SlowDoubleClick.stop();
    // Renames only if the same item is still the last one clicked and no button is down; a press
    // meanwhile means the user has started something else.
    if (FOldMouseDownItem && FOldMouseDownItem == FCurrentClickItem && !FPressing)
        BeginRename(FOldMouseDownItem);
    FOldMouseDownItem = nullptr;
}

// --- visible area ------------------------------------------------------------------------

bool TBrimTreeView::IsItemInVisualArea(const TBrimTreeViewItem *AItem) const
{
    const QRect r = ItemRect(AItem);
    return r.isValid() && viewport()->rect().intersects(r);
}

// A row cut by the edge still counts as contained when its middle is inside. In a viewport of
// height 100, a row of height 24 at top 80 has its middle at 92 and is contained; at top 90 the
// middle is 102 and the answer is amDownOver.
TItemInVisualAreaMode TBrimTreeView::VisualAreaDetail(const QRect &V, const QRect &R)
{
    if (V.contains(R))
        return amContain;
    if (R.intersects(V)) {
        const int middle = R.top() + R.height() / 2;
        if (middle > V.top() && middle < V.bottom())
            return amContain;
    }
    return R.top() < V.top() ? amUpOver : amDownOver;
}

TItemInVisualAreaMode TBrimTreeView::IsItemInVisualAreaDetail(const TBrimTreeViewItem *AItem) const
{
    return VisualAreaDetail(viewport()->rect(), ItemRect(AItem));
}

// --- mouse and keys ----------------------------------------------------------------------

QRect TBrimTreeView::LockIconRectIn(const QRect &ARowRect)
{
    const int size = qMin(16, ARowRect.height() - 4);
    return QRect(ARowRect.right() - size - 4, ARowRect.top() + (ARowRect.height() - size) / 2, size, size);
}

QRect TBrimTreeView::LockIconRect(const TBrimTreeViewItem *AItem) const
{
    TItemLockType type = ltUnlock;
    QString hint;
    // Empty when no icon is drawn, so a lock without a picture takes neither clicks nor hints.
    if (!AItem || !ItemLockInfo(AItem, type, hint) || !GetLockBitmap(type))
        return {};
    const QRect row = ItemRect(AItem);
    return row.isValid() ? LockIconRectIn(row) : QRect();
}

bool TBrimTreeView::viewportEvent(QEvent *e)
{
    // Hints are shown for the lock icon alone. Other tool-tip requests end here too, so Qt shows
    // none of its own for the rows.
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        TBrimTreeViewItem *item = ItemAt(help->pos());
        TItemLockType type = ltUnlock;
        QString hint;
        if (item && LockIconRect(item).contains(help->pos()) && ItemLockInfo(item, type, hint)) {
            HintManager()->ShowHintAt(viewport(), LockIconRect(item),
                                      QString(hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            return true;
        }
        e->ignore();
        return true;
    }
    return QTreeView::viewportEvent(e);
}

void TBrimTreeView::mousePressEvent(QMouseEvent *e)
{
    FPressing = true;
    FPopupMenuHasShow = false;
    // The release of a modifier key may have gone to another widget; a press without modifiers
    // corrects the flag.
    if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier)))
        FMultiSelectKey = false;
    FMouseDownPoint = e->position().toPoint();
    FStartDrag = true;
    TBrimTreeViewItem *item = ItemAt(FMouseDownPoint);
    // The lock icon is a button of its own: no selection change, no drag.
    if (item && e->button() == Qt::LeftButton && item->OnLockImageClick
        && LockIconRect(item).contains(FMouseDownPoint)) {
        FStartDrag = false;
        FLockIconPressed = true;
        // A press on the lock is no click on the row: it never counts
        // towards a slow second click that renames.
        FOldMouseDownItem = nullptr;
        FTimer_SlowDoubleClick.stop();
        FCurrentClickItem = item;
        item->OnLockImageClick(item);
        e->accept();
        return;
    }
    // A press on one of several selected items keeps the selection so that
    // the whole selection can be dragged.
    if (item && e->button() == Qt::LeftButton && FMultiSelected.size() > 1 && FMultiSelected.contains(item)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        FCurrentClickItem = item;
        // Qt's handler is left out on purpose, as it would reduce the selection to the pressed row
        // before a drag can begin.
        return;
    }
    QTreeView::mousePressEvent(e);
    if (item)
        FCurrentClickItem = item;
}

// The square includes its left and top limits but not its right and bottom ones: were the
// threshold 4, a press at x = 100 would count as resting from 96 to 103.
bool TBrimTreeView::IsOutsideDragSquare(const QPoint &APress, const QPoint &APos)
{
    return APos.x() < APress.x() - DragThreshold || APos.x() >= APress.x() + DragThreshold
        || APos.y() < APress.y() - DragThreshold || APos.y() >= APress.y() + DragThreshold;
}

void TBrimTreeView::mouseMoveEvent(QMouseEvent *e)
{
    FContentSlideTimer.stop();
    const QPoint pos = e->position().toPoint();
    if ((e->buttons() & Qt::LeftButton) && FStartDrag && FIsDragEnabled && !FMouseDownPoint.isNull()
        && ItemAt(FMouseDownPoint) && IsOutsideDragSquare(FMouseDownPoint, pos)) {
        // Cleared before anything else so that one press starts at most one drag.
        FStartDrag = false;
        CopyMultiSelected();
        if (CanStartDrag())
            StartDrag();
        return;
    }
    if (e->buttons() & Qt::LeftButton)
        return; // no rubber-band selection while the button is down
    QTreeView::mouseMoveEvent(e);
}

void TBrimTreeView::mouseReleaseEvent(QMouseEvent *e)
{
    FPressing = false;
    FStartDrag = false;
    if (FLockIconPressed) {
        // The view never saw the press: its release would click a stale row.
        FLockIconPressed = false;
        FOldMouseDownItem = nullptr;
        e->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(e);
    TBrimTreeViewItem *item = ItemAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && item && FMultiSelected.size() > 1 && FMultiSelected.contains(item)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && IsOutsideDragSquare(FMouseDownPoint, FMouseDownPoint + QPoint(DragThreshold, 0)) == false) {
        // a click without drag on one of several selected items selects it alone
        SelectItems({item});
    }
    if (!FIsUseRepeatClickRename || e->button() != Qt::LeftButton || !item) {
        FOldMouseDownItem = nullptr;
        return;
    }
    // A slow second click on the same item starts a rename. Releases at 1000 and 1700 are 700
    // apart, so the timer starts and SlowClickTimeout follows 400 ms later. A release at 1200
    // would be only 200 apart, a normal double click, and counts as a new first click.
    const qint64 now = ClickClock();
    const qint64 elapsed = now - FClickOnTheIntervalTime;
    if (item == FOldMouseDownItem && elapsed >= 400 && elapsed <= 2000) {
        if (FTimer_SlowDoubleClick.isActive())
            FTimer_SlowDoubleClick.stop();
        else
            FTimer_SlowDoubleClick.start();
    } else {
        FOldMouseDownItem = item;
        FClickOnTheIntervalTime = now;
    }
}

// Selects the visible siblings between the two items, ends included, in either direction: from 4
// to 1 takes 1 to 4. ATo becomes the main item. Without a start item, or with different parents,
// only ATo is selected.
void TBrimTreeView::SelectRange(TBrimTreeViewItem *AFrom, TBrimTreeViewItem *ATo)
{
    if (!AFrom || !ATo || AFrom->ParentItem() != ATo->ParentItem()) {
        SelectItems({ATo});
        return;
    }
    const TBrimTreeItems &siblings = AFrom->ParentItem() ? AFrom->ParentItem()->Items() : FTopItems;
    int a = AFrom->Index(), b = ATo->Index();
    TBrimTreeItems range;
    for (int i = qMin(a, b); i <= qMax(a, b); ++i)
        if (siblings.at(i)->IsVisible())
            range << siblings.at(i);
    FMultiSelected.clear();
    for (TBrimTreeViewItem *item : std::as_const(range))
        FMultiSelected << item;
    FSelected = ATo;
    FCurrentClickItem = ATo;
    SyncView();
    emit SelectionChangedByTree();
}

void TBrimTreeView::StepSelection(bool AUp)
{
    const TBrimTreeItems all = AllItems();
    TBrimTreeItems visible;
    for (TBrimTreeViewItem *item : all) {
        bool shown = item->IsVisible();
        // A row is on screen only if each of its ancestors is visible and expanded; its own flag
        // is not enough.
        for (TBrimTreeViewItem *p = item->ParentItem(); p && shown; p = p->ParentItem())
            shown = p->IsVisible() && p->IsExpanded();
        if (shown)
            visible << item;
    }
    if (visible.isEmpty())
        return;
    int i = FSelected ? int(visible.indexOf(FSelected)) : -1;
    // Stops at both ends without wrapping. With no main item on screen, i is -1 and either key
    // goes to the first row.
    i = AUp ? qMax(i < 0 ? 0 : i - 1, 0) : qMin(i + 1, int(visible.size()) - 1);
    TBrimTreeViewItem *next = visible.at(i);
    if (!FMultiSelectKey) {
        FAnchor = next;
        SelectItems({next});
    } else if (CanMultiSelectItem(next)) {
        // The range grows or shrinks at the end the step is on: it runs from
        // the far end of the present selection, or from its near end when the
        // step lands back inside it.
        TBrimTreeViewItem *lowest = nullptr, *highest = nullptr;
        for (TBrimTreeViewItem *item : std::as_const(FMultiSelected)) {
            if (!lowest || item->Index() < lowest->Index())
                lowest = item;
            if (!highest || item->Index() > highest->Index())
                highest = item;
        }
        if (lowest) {
            const bool inside = FMultiSelected.contains(next);
            // With 2 to 4 selected and 4 the main item, Down reaches 5, outside, so the range runs
            // from 2 to 5. Up reaches 3, inside, so it runs from 2 to 3 and the selection shrinks.
            FAnchor = AUp ? (inside ? lowest : highest) : (inside ? highest : lowest);
        } else if (!FAnchor) {
            FAnchor = FSelected;
        }
        SelectRange(FAnchor, next);
    }
    scrollTo(FModel->IndexOf(next));
}

void TBrimTreeView::keyPressEvent(QKeyEvent *e)
{
    FPopupMenuHasShow = false;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control || e->key() == Qt::Key_Meta) {
        FMultiSelectKey = true;
        FOldSelected = FMultiSelected.size() > 1;
        FAnchor = FSelected;
    } else {
        // A modifier may have gone down or up where the tree did not hear it
        // (the rename editor takes key releases): the keys held now count.
        FMultiSelectKey = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
    }
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            if (e->key() == Qt::Key_Up)
                MoveNodeUp();
            else
                MoveNodeDown();
        } else {
            StepSelection(e->key() == Qt::Key_Up);
        }
        e->accept();
        return;
    case Qt::Key_Home:
    case Qt::Key_End: {
        TBrimTreeItems all = AllItems();
        // Reversing the list lets End use the same search as Home: the first visible item found is
        // then the last one in the tree.
        if (e->key() == Qt::Key_End)
            std::reverse(all.begin(), all.end());
        for (TBrimTreeViewItem *item : all)
            if (item->IsVisible()) {
                SelectItems({item});
                break;
            }
        e->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && FSelected
            && FSelected->ItemType() == ItPage && FSelected != FOpenItem) {
            SetOpenItem(FSelected);
            // Opening a page may move the focus to another widget; the tree takes it back so that
            // the arrow keys go on working here.
            setFocus();
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(e);
}

void TBrimTreeView::keyReleaseEvent(QKeyEvent *e)
{
    FPopupMenuHasShow = false;
    if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control || e->key() == Qt::Key_Meta)
        FMultiSelectKey = false;
    QTreeView::keyReleaseEvent(e);
}

void TBrimTreeView::focusOutEvent(QFocusEvent *e)
{
    // Scrolling and hover expansion belong to a drag over this tree and must not run on after the
    // focus has gone.
    FContentSlideTimer.stop();
    FDragOverTimer.stop();
    QTreeView::focusOutEvent(e);
}

// --- dragging ----------------------------------------------------------------------------

void TBrimTreeView::StartDrag()
{
    FDragList = FMultiSelected;
    // The selection is in the order of clicking; the drag carries its items in sibling order so
    // that they land in the order shown.
    SortItemsByIndex(FDragList, true);
    FDragData.DragSource.IsItemList = true;
    FDragData.DragSource.Node = nullptr;
    FContentSlideTimer.start();
    // A drag takes over the mouse, and the tree may not see the release that would clear this
    // flag. Left set, it would block later renames in SlowClickTimeout.
    FPressing = false;
    // A set DragService replaces Qt's drag completely.
    if (DragService) {
        DragService(FDragList);
        return;
    }
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    // The content only marks the format; SourceOf checks the source object and does not read the
    // bytes.
    mime->setData(ItemsMimeType, QByteArray::number(quintptr(this)));
    drag->setMimeData(mime);
    QRect bounds;
    for (TBrimTreeViewItem *item : std::as_const(FDragList))
        bounds = bounds.united(ItemRect(item));
    if (bounds.isValid()) {
        QPixmap image = viewport()->grab(bounds);
        drag->setPixmap(image);
        // Puts the pointer at the same spot on the picture as it was on the rows when pressed.
        drag->setHotSpot(FMouseDownPoint - bounds.topLeft());
    }
    drag->exec(Qt::MoveAction);
}

TDragSource TBrimTreeView::SourceOf(const QMimeData *AMime, QObject *ASource) const
{
    TDragSource source;
    // Item lists are accepted only from this tree itself, since the dragged items are found in its
    // own FDragList. Nodes from elsewhere come by ID.
    if (AMime->hasFormat(ItemsMimeType) && ASource == this) {
        source.IsItemList = true;
    } else if (AMime->hasFormat(NodeMimeType)) {
        source.Node = NodeByID(QString::fromUtf8(AMime->data(NodeMimeType)));
    }
    return source;
}

QPoint TBrimTreeView::ContentPointFor(const TBrimTreeView *ATree, const QPoint &AViewportPos)
{
    // The view draws the first level one indentation in when roots carry an
    // expander; the marker counts from the first level's left edge.
    const int shift = ATree->rootIsDecorated() ? ATree->indentation() : 0;
    // Only x is converted; y stays in viewport coordinates, as UpdateDragMarker compares it with
    // ItemRect. With x = 50, a scroll of 30 and a decorated indentation of 20, the result is 60.
    return QPoint(AViewportPos.x() + ATree->horizontalScrollBar()->value() - shift, AViewportPos.y());
}

// Works out where a drop would go and stores it in FDragData. The vertical half picks the target
// row: the lower half means the item itself, the upper half the one before it. The horizontal
// position then chooses between after an ancestor, after the target or into it. On false the
// stored data is unchanged.
bool TBrimTreeView::UpdateDragMarker(TBrimTreeViewItem *AItem, const QPoint &APoint)
{
    if (!AItem)
        return false;
    const int step = qMax(1, indentation());
    const QRect r = ItemRect(AItem);
    const int px = APoint.x();
    const int py = APoint.y() - r.top();
    TBrimTreeViewItem *target = AItem;
    if (py < r.height() / 2) {
        TBrimTreeViewItem *parent = AItem->ParentItem();
        const TBrimTreeItems &siblings = parent ? parent->Items() : FTopItems;
        const int idx = AItem->Index();
        if (idx > 0) {
            target = siblings.at(idx - 1);
            while (!target->IsVisible() && target->IsExpanded() && target->Count() > 0)
                target = target->Items().last();
        } else if (parent) {
            target = parent;
        } else {
            // Above the first top item there is nothing to drop after.
            return false;
        }
    }
    // Left edge of the target's level. With a step of 20 and a target on level 3 this is 40: x =
    // 25 gives level 2, after the target's parent; x = 55 is within one step, after the target; x
    // = 70 goes into it.
    const int tx = (target->Level() - 1) * step;
    if (px <= tx) {
        const int level = px / step + 1;
        TBrimTreeViewItem *dest = target;
        while (dest->ParentItem() && dest->Level() > level)
            dest = dest->ParentItem();
        FDragData.DragMarker = DmAfter;
        FDragData.DestItem = dest;
        // A top item stands in as its own parent, so ParentItem is set whenever this method
        // returns true.
        FDragData.ParentItem = dest->ParentItem() ? dest->ParentItem() : dest;
    } else if (px - tx <= step) {
        FDragData.DragMarker = DmAfter;
        FDragData.DestItem = target;
        FDragData.ParentItem = target->ParentItem() ? target->ParentItem() : target;
    } else {
        FDragData.DragMarker = DmEnter;
        FDragData.DestItem = target;
        FDragData.ParentItem = target;
    }
    return true;
}

void TBrimTreeView::dragEnterEvent(QDragEnterEvent *e)
{
    const TDragSource source = SourceOf(e->mimeData(), e->source());
    if (source.IsEmpty()) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

void TBrimTreeView::dragMoveEvent(QDragMoveEvent *e)
{
    const QPoint pos = e->position().toPoint();
    TBrimTreeViewItem *item = ItemAt(pos);
    const TDragSource source = SourceOf(e->mimeData(), e->source());
    // A list drag has its source set by StartDrag already; only a node coming from outside has to
    // be noted here.
    if (source.Node)
        FDragData.DragSource = source;
    FMoveOverItem = item;
    if (FIsUseDragOverTimer)
        FDragOverTimer.start();
    FShowDragPropmtLine = item && UpdateDragMarker(item, ContentPointFor(this, pos));
    if (item) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
    viewport()->update();
}

void TBrimTreeView::dragLeaveEvent(QDragLeaveEvent *e)
{
    FShowDragPropmtLine = false;
    viewport()->update();
    QTreeView::dragLeaveEvent(e);
}

// Carries out the drop that UpdateDragMarker prepared, if CanDrop agrees, and returns whether it
// did. The drag data is reset in both cases.
bool TBrimTreeView::PerformDrop(const TDragSource &ASource)
{
    FDragData.DragSource = ASource;
    FOldMouseDownItem = nullptr;
    bool dropped = false;
    if (CanDrop()) {
        // Parent and items are kept in locals because the drag list is emptied, and the drag data
        // may change, before they are used again.
        TBrimTreeViewItem *parent = FDragData.ParentItem;
        const TBrimTreeItems dragged = FDragList;
        DoDrop(ASource);
        FDragList.clear();
        dropped = true;
        // A closed module is opened so that the dropped items can be seen.
        if (parent && parent->ItemType() == ItModule && !parent->IsExpanded())
            SetItemExpanded(parent, true);
        if (ASource.IsItemList)
            SelectItems(dragged);
    }
    ResetDragData();
    return dropped;
}

void TBrimTreeView::dropEvent(QDropEvent *e)
{
    FShowDragPropmtLine = false;
    FContentSlideTimer.stop();
    const QPoint pos = e->position().toPoint();
    TBrimTreeViewItem *item = ItemAt(pos);
    const TDragSource source = SourceOf(e->mimeData(), e->source());
    if (item && !source.IsEmpty()) {
        // Computed again for the release point, which may differ from the last drag move.
        UpdateDragMarker(item, ContentPointFor(this, pos));
        PerformDrop(source);
    } else {
        ResetDragData();
    }
    // The items were moved here, never by the view itself.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    viewport()->update();
}

void TBrimTreeView::SlideTick()
{
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(p))
        return;
    const int h = 24;
    QScrollBar *bar = verticalScrollBar();
    // Scrolls near the edges: in a viewport 300 high, below y = 264 it goes down and above y = 24
    // up. The scroll bar itself stops at its ends.
    if (p.y() > viewport()->height() - h * 3 / 2)
        bar->setValue(bar->value() + GetSlideStep());
    else if (p.y() < h)
        bar->setValue(bar->value() - GetSlideStep());
}

void TBrimTreeView::paintEvent(QPaintEvent *e)
{
    // The rows come first so that the drop line lies on top of them.
    QTreeView::paintEvent(e);
    if (!FShowDragPropmtLine || !FDragData.DestItem || !FDragData.ParentItem)
        return;
    TBrimTreeViewItem *dest = FDragData.DestItem;
    if (FDragData.DragMarker == DmAfter)
        while (dest->IsExpanded() && dest->Count() > 0)
            dest = dest->Items().last();
    QRect r = ItemRect(dest);
    int left = ItemRect(FDragData.DestItem).left();
    if (FDragData.DragMarker == DmEnter || (FDragData.DestItem == RootItem()))
        left += indentation() + 20;
    QPainter painter(viewport());
    painter.setPen(QColor::fromRgba(CanDrop() ? FDragFlagColor : FDisableDragPromptColor));
    painter.drawLine(left, r.bottom(), r.right(), r.bottom());
    painter.drawEllipse(QRect(left - 3, r.bottom() - 3, 6, 6));
}

// --- putting items back ------------------------------------------------------------------

void TBrimTreeView::RestoreItems(TBrimTreeViewItem *AParent, const QList<int> &AIndexes)
{
    TUpdateBracket bracket(this);
    try {
        for (int i = 0; i < FMultiSelected.size() && i < AIndexes.size(); ++i) {
            TBrimTreeViewItem *item = FMultiSelected.at(i);
            DetachItem(item);
            AddItem(AParent, item, AIndexes.at(i));
        }
    } catch (...) {
    }
}

void TBrimTreeView::InsertItemsAt(TBrimTreeViewItem *AParent, const TBrimTreeItems &AItems, const QList<int> &AIndexes)
{
    TUpdateBracket bracket(this);
    try {
        // All items leave before the first returns, so the indexes are not shifted by items still
        // in place. Putting B and D back at 1 and 3 into A, C gives A, B, C and then A, B, C, D.
        // This needs ascending indexes, and one for each item, since an item without one would
        // remain detached.
        for (TBrimTreeViewItem *item : AItems)
            DetachItem(item);
        for (int i = 0; i < AItems.size() && i < AIndexes.size(); ++i)
            AddItem(AParent, AItems.at(i), AIndexes.at(i));
    } catch (...) {
    }
}
