#pragma once
// The kit's list box, from which items are dragged onto other controls with a
// thumbnail following the pointer, and its combo box that ignores the wheel.
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPointF>
#include <QSize>

enum class TDragThumbType { TbNone, TbCenter, TbLeft, TbLeftTop };

// Gives the thumbnail of an item; the picture stays the provider's.
class IListBoxItemDragThumb
{
public:
    virtual ~IListBoxItemDragThumb() = default;
    virtual QImage GetDragThumb(QListWidgetItem *Item) = 0;
};

// The dragged object when the item itself is the drag source: items of a
// list widget are not objects of their own.
class TListBoxDragItem : public QObject
{
    Q_OBJECT
public:
    TListBoxDragItem(QListWidget *list, QListWidgetItem *item) : QObject(list), ListBox(list), Item(item) {}
    QListWidget *ListBox;
    QListWidgetItem *Item;
};

// The item data role that holds the object dragged when
// IsUseItemDataToDragSource is set.
constexpr int ListItemDataRole = Qt::UserRole + 1;

class TVXListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TVXListBox(QWidget *parent = nullptr);

    int GetMultiCount() const;
    void RegisterItemDragThumb(IListBoxItemDragThumb *ADragThumb) { FItemDragThumb = ADragThumb; }

    TDragThumbType DragThumbType() const { return FDragThumbType; }
    void SetDragThumbType(TDragThumbType t) { FDragThumbType = t; }
    QPointF DragThumbOffset() const { return FDragThumbOffset; }
    void SetDragThumbOffset(QPointF p) { FDragThumbOffset = p; }
    QSize ThumbSize() const { return FThumbSize; }
    void SetThumbSize(QSize s) { FThumbSize = s; }
    bool IsUseItemDataToDragSource() const { return FUseItemDataToDragSource; }
    void SetIsUseItemDataToDragSource(bool v) { FUseItemDataToDragSource = v; }
    bool IsShowSnapToGuide() const { return FIsShowSnapToGuide; }
    void SetIsShowSnapToGuide(bool v) { FIsShowSnapToGuide = v; }
    bool AllowDrag() const { return FAllowDrag; }
    void SetAllowDrag(bool v) { FAllowDrag = v; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu *m) { FPopupMenu = m; }

    bool IsDragging() const { return FIsDrag; }
    // Forgets a press or a drag from the list (its owner ended it).
    void ClearDragState()
    {
        FStartDrag = false;
        FIsDrag = false;
    }
    bool IsPressed() const { return FStartDrag; }
    // The thumbnail of an item as a drag from it would show it.
    QImage MakeThumbnail(QListWidgetItem *item);
    // The offset the last drag start computed (local to the item).
    QPointF LastThumbOffset() const { return FLastOffset; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void StartDrag(QListWidgetItem *item, QPointF AGlobalPoint);

    bool FStartDrag = false;
    bool FIsDrag = false;
    QPointF FDragPoint;
    TDragThumbType FDragThumbType = TDragThumbType::TbCenter;
    QPointF FDragThumbOffset;
    QSize FThumbSize;
    IListBoxItemDragThumb *FItemDragThumb = nullptr;
    bool FIsShowSnapToGuide = false;
    bool FUseItemDataToDragSource = false;
    bool FAllowDrag = false;
    QPointer<QMenu> FPopupMenu;
    QPointF FLastOffset;
};

class TVxComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TVxComboBox(QWidget *parent = nullptr) : QComboBox(parent) {}

protected:
    // The wheel never changes the choice; it goes on to the parent.
    void wheelEvent(QWheelEvent *e) override;
};
