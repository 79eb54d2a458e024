#pragma once
// The base form of the main window: an in-form drag and drop whose thumbnail
// follows the mouse and whose drag events go to the control under the mouse,
// without the desktop's drag and drop.
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QWidget>

#include <optional>

class QLabel;

// What is being dragged.
struct TDragObject
{
    QObject *Source = nullptr;
};

enum class TDragOperation { None, Move, Copy, Link };

// A control that takes part in the in-form drag.
class IBrimDragTarget
{
public:
    virtual ~IBrimDragTarget() = default;
    virtual void DragOver(const TDragObject &Data, QPointF Point, TDragOperation &Operation) = 0;
    virtual void DragDrop(const TDragObject &Data, QPointF Point) = 0;
    // The drag left the control, or ended over it without a drop (the
    // control offered none); the point is the mouse's, in the control.
    virtual void DragLeave(QPointF Point) = 0;
};

class TBrimForm : public QWidget
{
    Q_OBJECT
public:
    explicit TBrimForm(QWidget *parent = nullptr);
    ~TBrimForm() override;

    // Starts an in-form drag of AObject with Bitmap as its picture. Scale is
    // the caller's scene scale; it changes nothing here. AGlobalPoint is where
    // the mouse event that started the drag happened: the control under it is
    // offered the drag at once, since a quick gesture (or a busy program that
    // merges mouse moves) may bring no further move before the release.
    void FMBeginDragDrop(QObject *AObject, const QImage &Bitmap, float Scale,
                         std::optional<QPointF> AGlobalPoint = std::nullopt);
    // Marks the drag as ended without dropping; the next mouse move over the
    // form hides the thumbnail and resets the cursor, a release drops nothing.
    void FMStopDrop();

    QPointF DragThumbOffset() const { return FDragThumbOffset; }
    void SetDragThumbOffset(QPointF p) { FDragThumbOffset = p; }
    bool IsDragDrop() const { return FIsDragDrop; }
    QLabel *DragThumbImage() const { return FDragThumbImage; }
    QWidget *DragControl() const { return FDragControlWidget; }
    TDragOperation DragOperation() const { return FDragOperation; }

    // The form's drag handling for a mouse move or release at a point in the
    // form's coordinates (the event filter calls these while a drag runs).
    void DragMouseMove(QPointF p);
    void DragMouseUp(QPointF p);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    IBrimDragTarget *TargetAt(QPointF p, QWidget **widget) const;
    void EndDrag();
    void Watch(bool on);

    QLabel *FDragThumbImage = nullptr;
    TDragObject FDragObject;
    bool FIsDragDrop = false;
    QPointer<QWidget> FDragControlWidget;
    IBrimDragTarget *FDragControl = nullptr;
    QPointF FDragThumbOffset;
    QCursor FOldCursor;
    TDragOperation FDragOperation = TDragOperation::None;
    bool FWatching = false;
};
