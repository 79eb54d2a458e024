/*
 * Finds what lies under a point in the project tree or the outline, and where the row of a given
 * page is. Points come in and rectangles go out in main window coordinates; each lookup converts
 * to its panel and back. The panels are held as QPointer, so one that was destroyed reads as null,
 * and a lookup then returns null or false and leaves the output rectangle alone.
 */
#include "navigation/ULinkDragNavigationHost.h"

#include "navigation/FrameOutlineTreeView.h"
#include "navigation/UBrimTreeView.h"
#include "navigation/UOutlineTreeItem.h"

void TLinkDragNavigationHost::SetProjectTree(TBrimTreeView *ATree)
{
    FTree = ATree;
}

void TLinkDragNavigationHost::SetOutline(TOutlineTreeView *AOutline)
{
    FOutline = AOutline;
}

QWidget *TLinkDragNavigationHost::ProjectTreeControl()
{
    return FTree.data();
}

QWidget *TLinkDragNavigationHost::OutlineControl()
{
    return FOutline.data();
}

void TLinkDragNavigationHost::SetProjectTreeDragMode(bool AOn)
{
    if (!FTree)
        return;
    if (AOn) {
        FTree->OpenSlideMode();
        FTree->OpenMoveOverMode();
    } else {
        FTree->CloseSlideMode();
        FTree->CloseMoveOverMode();
    }
}

TBrimAbstractNode *TLinkDragNavigationHost::ProjectTreeNodeAt(const QPoint &APoint, QRect &ARowRect)
{
    if (!FTree || !FMainForm)
        return nullptr;
    QWidget *port = FTree->viewport();
    TBrimTreeViewItem *item = FTree->ItemAt(port->mapFrom(FMainForm, APoint));
    if (!item)
        return nullptr;
    const QRect row = FTree->ItemRect(item);
    ARowRect = QRect(port->mapTo(FMainForm, row.topLeft()), row.size());
    return item->DataSource();
}

TBrimComponent *TLinkDragNavigationHost::OutlineTargetAt(const QPoint &APoint, QRect &ATitleRect)
{
    if (!FOutline || !FMainForm)
        return nullptr;
    // Two conversions: main window to outline widget, then frame to absolute, in which the rows
    // are searched. The way back below reverses both.
    const QPointF absolute = FOutline->FrameToAbsolute(QPointF(FOutline->mapFrom(FMainForm, APoint)));
    TOutlineTreeItem *item = FOutline->FindInteractiveTargetItemByAbsolutePoint(absolute);
    if (!item || !item->ComData())
        return nullptr;
    const QRectF title = item->Title()->AbsoluteRect();
    const QPointF topLeft = FOutline->AbsoluteToFrame(title.topLeft());
    const QPointF bottomRight = FOutline->AbsoluteToFrame(title.bottomRight());
    ATitleRect = QRect(FOutline->mapTo(FMainForm, topLeft.toPoint()), FOutline->mapTo(FMainForm, bottomRight.toPoint()));
    return item->ComData();
}

bool TLinkDragNavigationHost::ProjectTreePageRow(TBrimAbstractNode *APage, QRect &ARowRect, TItemInVisualAreaMode &AMode)
{
    if (!FTree || !FMainForm || !APage)
        return false;
    TBrimTreeViewItem *item = FTree->FindTreeViewItem(APage);
    if (!item || !item->ParentItem())
        return false;
    // Inside a collapsed folder the arrow points at the nearest row shown.
    TBrimTreeViewItem *shown = item;
    // The walk goes up to the top without stopping, so the outermost collapsed folder wins: for a
    // page in B inside A, both collapsed, the row is A's.
    for (TBrimTreeViewItem *p = item->ParentItem(); p; p = p->ParentItem())
        if (!p->IsExpanded())
            shown = p;
    // The mode is asked for the page's own item, while the rectangle is that of the row shown in
    // its place.
    AMode = FTree->IsItemInVisualAreaDetail(item);
    QWidget *port = FTree->viewport();
    const QRect row = FTree->ItemRect(shown);
    ARowRect = QRect(port->mapTo(FMainForm, row.topLeft()), row.size());
    return true;
}
