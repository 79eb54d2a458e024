/*
 * Starts drags of list items from plain mouse events and hands them to the main form, along with a
 * picture of the item. A press stores its point, a move far enough from it calls StartDrag, and
 * that works out the pointer offset, builds the thumbnail and source object and passes them to the
 * form. FStartDrag and FIsDrag carry the state between these events; a release clears both. A
 * context menu request first settles the selection under the pointer.
 */
#include "VXControlsList.h"

#include "UBrimForm.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/VxTheme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TVXListBox::TVXListBox(QWidget *parent) : QListWidget(parent)
{
    // Dragging is the list box's own; the view's drag and drop stays off.
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

int TVXListBox::GetMultiCount() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            ++n;
    return n;
}

void TVXListBox::mousePressEvent(QMouseEvent *e)
{
    QListWidget::mousePressEvent(e);
    FStartDrag = true;
    FIsDrag = false;
    FDragPoint = e->position();
}

void TVXListBox::mouseMoveEvent(QMouseEvent *e)
{
    QListWidget::mouseMoveEvent(e);
    // Looked up at the press point, since the pointer may already be over another row. The move
    // must exceed 4 pixels on one axis: (5, 0) starts a drag, (4, 4) does not.
    QListWidgetItem *item = itemAt(FDragPoint.toPoint());
    const QPointF d = e->position() - FDragPoint;
    if (item && FAllowDrag && !FIsDrag && FStartDrag && !selectedItems().isEmpty() &&
        (e->buttons() & Qt::LeftButton) && (std::abs(d.x()) > 4 || std::abs(d.y()) > 4))
        StartDrag(item, e->globalPosition());
}

QImage TVXListBox::MakeThumbnail(QListWidgetItem *item)
{
    const QColor guide = VxTheme::Argb(VxTheme::Accent);
    if (FItemDragThumb) {
        const QImage src = FItemDragThumb->GetDragThumb(item);
        if (!FIsShowSnapToGuide)
            return src.copy();
        // The guide lines go onto a new image, so the provider's picture is not drawn on.
        QImage img(src.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.drawImage(0, 0, src);
        p.setPen(QPen(guide, 1));
        p.drawLine(QPointF(0, 0.5), QPointF(img.width(), 0.5));
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, img.height()));
        return img;
    }
    const QRect r = visualItemRect(item);
    QImage itemImg(qMax(1, r.width()), qMax(1, r.height()), QImage::Format_ARGB32_Premultiplied);
    itemImg.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is returned or drawn into the
        // thumbnail.
        QPainter p(&itemImg);
        viewport()->render(&p, QPoint(), QRegion(r), QWidget::DrawChildren);
    }
    if (FDragThumbOffset.isNull())
        return itemImg;
    if (FThumbSize.width() <= 0 || FThumbSize.height() <= 0)
        return QImage();
    QImage thumb(FThumbSize, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter p(&thumb);
    p.setOpacity(0.5);
    const QSizeF ts(FThumbSize);
    // If the cut-out would reach the row picture's edge, the whole row is scaled into the
    // thumbnail instead. A 200 by 20 row with a 100 by 20 thumbnail and offset (10, 0) does so, as
    // 20 + 0 >= 20.
    if (ts.width() + FDragThumbOffset.x() >= itemImg.width() || ts.height() + FDragThumbOffset.y() >= itemImg.height())
        p.drawImage(QRectF(1, 1, ts.width() - 1, ts.height() - 1), itemImg);
    else
        p.drawImage(QRectF(QPointF(0, 0), ts), itemImg, QRectF(FDragThumbOffset, ts));
    p.setOpacity(1);
    QPen pen(guide, 1, Qt::DashLine);
    p.setPen(pen);
    p.drawRect(QRectF(0.5, 0.5, ts.width() - 1, ts.height() - 1));
    return thumb;
}

void TVXListBox::StartDrag(QListWidgetItem *item, QPointF AGlobalPoint)
{
    setCurrentItem(item);
    item->setSelected(true);
    const QRect r = visualItemRect(item);
    QPointF offset;
    switch (FDragThumbType) {
    case TDragThumbType::TbNone:
        // Keeps the spot where the item was grabbed; the other types use a fixed point of the row,
        // such as (100, 10) for the centre of a 200 by 20 row.
        offset = FDragPoint - QPointF(r.topLeft());
        break;
    case TDragThumbType::TbCenter:
        offset = QPointF(r.width() / 2.0, r.height() / 2.0);
        break;
    case TDragThumbType::TbLeft:
        offset = QPointF(0, r.height() / 2.0);
        break;
    case TDragThumbType::TbLeftTop:
        offset = QPointF(0, 0);
        break;
    }
    FLastOffset = offset;
    auto *form = qobject_cast<TBrimForm *>(GetMainForm());
    if (form)
        form->SetDragThumbOffset(-offset);
    else if (QWidget *w = window())
        w->setProperty("TagString",
                       QStringLiteral("(%1,%2)").arg(qRound(offset.x())).arg(qRound(offset.y())));
    const QImage thumb = MakeThumbnail(item);
    QObject *source = nullptr;
    if (FUseItemDataToDragSource)
        source = item->data(ListItemDataRole).value<QObject *>();
    else {
        // Clears the source objects of earlier drags. deleteLater keeps them alive until control
        // returns to the event loop.
        for (auto *old : findChildren<TListBoxDragItem *>(Qt::FindDirectChildrenOnly))
            old->deleteLater();
        source = new TListBoxDragItem(this, item);
    }
    if (form)
        form->FMBeginDragDrop(source, thumb, 1, AGlobalPoint);
    FIsDrag = true;
}

void TVXListBox::mouseReleaseEvent(QMouseEvent *e)
{
    QListWidget::mouseReleaseEvent(e);
    FStartDrag = false;
    FIsDrag = false;
}

void TVXListBox::focusOutEvent(QFocusEvent *e)
{
    QListWidget::focusOutEvent(e);
    if (FIsDrag) {
        FStartDrag = false;
        if (auto *form = qobject_cast<TBrimForm *>(GetMainForm()))
            form->FMStopDrop();
    }
}

void TVXListBox::contextMenuEvent(QContextMenuEvent *e)
{
    setUpdatesEnabled(false);
    if (QListWidgetItem *it = itemAt(e->pos())) {
        // A right click inside a multiple selection keeps it; one on an unselected item replaces
        // it.
        if (!it->isSelected())
            clearSelection();
        it->setSelected(true);
        // NoUpdate moves the current item without touching the selection just made.
        selectionModel()->setCurrentIndex(indexFromItem(it), QItemSelectionModel::NoUpdate);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
    setUpdatesEnabled(true);
    if (FPopupMenu)
        FPopupMenu->popup(e->globalPos());
}

// An ignored wheel event is passed by Qt to the parent, so a scroll area around the box keeps
// scrolling.
void TVxComboBox::wheelEvent(QWheelEvent *e) { e->ignore(); }
