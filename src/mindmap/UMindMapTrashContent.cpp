/*
 * Shows the trashed pages as draggable thumbnails and keeps their IDs in FTrashPageList, the list
 * the view is redrawn from. BuildFromProject fills both from the document's trash module and must
 * run first, since page lookups go through the project it stores. RecycleNode and DragTrashNode
 * then change only the ID list and redraw, leaving the document's modules as they are. CheckNodes
 * turns the IDs back into pages for the caller.
 */
#include "UMindMapTrashContent.h"

#include "UMindMapContent.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "talvik/TalvikError.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

TTrashContent::TTrashContent(QWidget *AParent) : TVXListBox(AParent)
{
    setObjectName(QStringLiteral("MindMapTrash"));
    setViewMode(QListView::IconMode);
    setIconSize(QSize(100, 100));
    setGridSize(QSize(120, 120));
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // Must follow setMovement: Static movement switches dragging off in QListView.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The standard item drag carries the page ID; the kit's own drag is for the page canvas.
    SetAllowDrag(false);
}

// Searches the main module before the trash, because a page recycled in the map can still sit in
// the main module. The type check guards the cast, so the ID of a master gives null.
TBrimPage *TTrashContent::FindPage(const QString &AID) const
{
    TBrimDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return nullptr;
    TBrimAbstractNode *n = doc->MainModule() ? doc->MainModule()->FindNodeByID(AID) : nullptr;
    if (!n && doc->TrashModule())
        n = doc->TrashModule()->FindNodeByID(AID);
    return n && n->NodeDataType() == ndtPageData ? static_cast<TBrimPage *>(n) : nullptr;
}

void TTrashContent::AddItem(TBrimPage *APage)
{
    // A page without a thumbnail is shown on white; the placeholder is never
    // stored into the page, so its real thumbnail is still made later.
    QImage thumb = APage->Thumb();
    if (thumb.isNull()) {
        thumb = QImage(120, 120, QImage::Format_ARGB32);
        thumb.fill(Qt::white);
    }
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), APage->Title(), this);
    // mimeData reads the ID back from this role when a drag starts.
    item->setData(Qt::UserRole, APage->ID());
    item->setToolTip(APage->Title());
}

void TTrashContent::BuildFromProject(TProjectManager *AProjectManager)
{
    // A null project or a document without a trash module leaves both the view and the ID list
    // empty.
    FProjectManager = AProjectManager;
    FTrashPageList.clear();
    clear();
    TBrimDocument *doc = AProjectManager ? AProjectManager->Document() : nullptr;
    if (!doc || !doc->TrashModule())
        return;
    const QList<TBrimAbstractNode *> items = doc->TrashModule()->NodeItems();
    for (TBrimAbstractNode *n : items) {
        // Masters in the trash stay where they are; the map lists pages only.
        if (n->NodeDataType() != ndtPageData)
            continue;
        AddItem(static_cast<TBrimPage *>(n));
        FTrashPageList << n->ID();
    }
}

bool TTrashContent::RecycleNode(const QStringList &AIDs)
{
    if (AIDs.isEmpty())
        return false;
    // IDs already listed are skipped: [A, B] with B and C recycled becomes [A, B, C].
    for (const QString &id : AIDs)
        if (!FTrashPageList.contains(id))
            FTrashPageList << id;
    FreshTrash();
    return true;
}

void TTrashContent::DragTrashNode(const QString &APageID)
{
    ClearDragState();
    // An ID that is not listed removes nothing, so the redraw is skipped.
    if (FTrashPageList.removeAll(APageID) > 0)
        FreshTrash();
}

void TTrashContent::FreshTrash()
{
    clear();
    for (const QString &id : std::as_const(FTrashPageList)) {
        TBrimPage *page = FindPage(id);
        if (!page)
            throw ETalvikError(QStringLiteral("TTrashContent.FreshTrash Page not find"));
        AddItem(page);
    }
}

// Keeps the list's order and throws on an ID without a page, so the caller never gets a shortened
// list.
QList<TBrimPage *> TTrashContent::CheckNodes() const
{
    QList<TBrimPage *> pages;
    for (const QString &id : FTrashPageList) {
        TBrimPage *page = FindPage(id);
        if (!page)
            throw ETalvikError(QStringLiteral("TTrashContent CheckNodes Failed."));
        pages << page;
    }
    return pages;
}

QStringList TTrashContent::mimeTypes() const { return {MindMapTrashPageMime}; }

QMimeData *TTrashContent::mimeData(const QList<QListWidgetItem *> &AItems) const
{
    // Qt starts no drag when the mime data is null.
    if (AItems.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // Single selection means the first item is the whole drag.
    data->setData(MindMapTrashPageMime, AItems.first()->data(Qt::UserRole).toString().toUtf8());
    return data;
}

// Reordering inside the list is refused.
void TTrashContent::dropEvent(QDropEvent *AEvent) { AEvent->ignore(); }
