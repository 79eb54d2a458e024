/*
 * Connects the page editor's work view to the main window through callbacks, so the window can
 * answer drags, file drops and context menus without knowing the editor's types.
 * CreatePageWorkView makes the view, and the setters later store callbacks in it; where one is
 * unset, the view falls back to its base behaviour or does nothing. Points are turned into scene
 * coordinates before a callback gets them. Where a lock layer lies under the pointer, the
 * drag-over and menu callbacks are not called.
 */
#include "UWorkArea.h"

#include "editor/UBrimPageWorkContainer.h"
#include "libs/vxcoms/UBrimForm.h"
#include "platform/PlatformControl.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMimeData>
#include <QUrl>

namespace {
// The work view as a target of the main window's own drag and drop.
class TMainPageWorkView : public TBrimPageWorkView, public IBrimDragTarget
{
public:
    explicit TMainPageWorkView(QWidget *AParent) : TBrimPageWorkView(AParent)
    {
        // The viewport is a child widget covering the view and is what desktop drags meet first,
        // so it has to accept drops as well as the view.
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
    }
    TWorkViewDragOver Over;
    TWorkViewDragDrop Drop;
    TWorkViewCanDropFiles CanDropFiles;
    TWorkViewDropFiles DropFiles;
    TWorkViewContextMenu ContextMenu;
    TWorkViewLockedDrop LockedDrop;

    void DragOver(const TDragObject &Data, QPointF Point, TDragOperation &Operation) override
    {
        // The lock layer takes no drop: the release ends the drag over it.
        if (LockLayerAt(ToScene(Point)))
            return;
        // The callback works on a plain int, so its signature needs no platform type. The value
        // goes in as the caller set it and comes back unchanged when no callback is set.
        int op = int(Operation);
        if (Over)
            Over(Data.Source, ToScene(Point), op);
        Operation = TDragOperation(op);
    }
    void DragDrop(const TDragObject &Data, QPointF Point) override
    {
        if (Drop)
            Drop(Data.Source, ToScene(Point));
    }
    void DragLeave(QPointF Point) override
    {
        // A drag that ends over the lock layer arrives here rather than in DragDrop. Away from a
        // layer there is nothing to do; over one, the layer hears of it first and LockedDrop
        // follows.
        const QPointF at = ToScene(Point);
        TBrimPageWorkerLockLayer *layer = LockLayerAt(at);
        if (!layer)
            return;
        layer->DragLeave(layer->AbsoluteToLocal(at));
        if (LockedDrop)
            LockedDrop();
    }

protected:
    static QStringList LocalFiles(const QMimeData *AData)
    {
        QStringList files;
        if (AData && AData->hasUrls())
            for (const QUrl &url : AData->urls())
                if (url.isLocalFile())
                    files << url.toLocalFile();
        return files;
    }
    // Offers a copy when the dragged files may land on the page and refuses
    // other files; false leaves anything else to the view.
    bool AcceptFiles(QDropEvent *e)
    {
        const QStringList files = LocalFiles(e->mimeData());
        // False means the event was not handled here, so the caller passes it to the base view;
        // true means it was settled, whether accepted or refused.
        if (files.isEmpty() || !CanDropFiles)
            return false;
        // A refused file drag still returns true. Returning false would hand it to the base view,
        // which could accept it after all.
        if (!CanDropFiles(files)) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        // A locked page has no menu: the layer over it takes the pointer.
        if (LockLayerAt(mapToScene(e->pos()))) {
            e->accept();
            return;
        }
        // The position of this event is already in viewport coordinates, so it goes to mapToScene
        // directly, without ToScene. When the callback shows no menu, the base view gets the
        // event.
        if (ContextMenu && ContextMenu(mapToScene(e->pos()), e->globalPos())) {
            e->accept();
            EndPressTakenByMenu(e);
            return;
        }
        TBrimPageWorkView::contextMenuEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (!AcceptFiles(e))
            TBrimPageWorkView::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        if (!AcceptFiles(e))
            TBrimPageWorkView::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent *e) override
    {
        const QStringList files = LocalFiles(e->mimeData());
        // The files are checked again at the drop itself, since the answer given during the last
        // move may no longer hold.
        if (files.isEmpty() || !DropFiles || !CanDropFiles || !CanDropFiles(files)) {
            TBrimPageWorkView::dropEvent(e);
            return;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        DropFiles(files, mapToScene(e->position().toPoint()));
    }

private:
    // The menu opens on the press and takes its release: the canvas would
    // keep the press's control as the one that gets the next click.
    void EndPressTakenByMenu(QContextMenuEvent *e)
    {
        auto *controls = dynamic_cast<TControlScene *>(scene());
        TControl *pressed = controls ? controls->Captured() : nullptr;
        // A menu opened from the keyboard has no mouse press behind it, so there is no capture to
        // end.
        if (!pressed || e->reason() != QContextMenuEvent::Mouse)
            return;
        // The capture is cleared before MouseUp, so the control's release handler already finds
        // the scene without a captured control. The release is given in the control's own
        // coordinates, with no button still held.
        controls->SetCaptured(nullptr);
        const QPointF p = pressed->AbsoluteToLocal(mapToScene(e->pos()));
        pressed->MouseUp(TMouseButton::mbRight, TControlScene::ShiftStateOf(e->modifiers(), Qt::NoButton),
                         static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
    // The point comes in the view's coordinates; the scene is seen through the viewport.
    QPointF ToScene(QPointF APoint) const
    {
        return mapToScene(viewport()->mapFrom(this, APoint.toPoint()));
    }
};
} // namespace

QWidget *CreatePageWorkView(QWidget *AParent)
{
    auto *view = new TMainPageWorkView(AParent);
    view->setObjectName(QStringLiteral("PageWorkView"));
    view->Container()->SetIsShowRuler(true);
    // Without a layout the view is still a child of AParent, but its size is left to the caller.
    if (AParent && AParent->layout())
        AParent->layout()->addWidget(view);
    return view;
}

TBrimPageWorkContainer *PageWorkContainerOf(QWidget *AView)
{
    // Gives null for a null widget or one that is not a page work view.
    auto *view = qobject_cast<TBrimPageWorkView *>(AView);
    return view ? view->Container() : nullptr;
}

void SetPageWorkViewContextMenu(QWidget *AView, TWorkViewContextMenu AMenu)
{
    // The view class is local to this unit and declares no Q_OBJECT, so qobject_cast could not
    // tell it from its base; dynamic_cast can. Other widgets are ignored.
    if (auto *view = dynamic_cast<TMainPageWorkView *>(AView))
        view->ContextMenu = std::move(AMenu);
}

void SetPageWorkViewFileDrop(QWidget *AView, TWorkViewCanDropFiles ACanDrop, TWorkViewDropFiles ADrop)
{
    if (auto *view = dynamic_cast<TMainPageWorkView *>(AView)) {
        view->CanDropFiles = std::move(ACanDrop);
        view->DropFiles = std::move(ADrop);
    }
}

void SetPageWorkViewDropTarget(QWidget *AView, TWorkViewDragOver AOver, TWorkViewDragDrop ADrop,
                               TWorkViewLockedDrop ALockedDrop)
{
    if (auto *view = dynamic_cast<TMainPageWorkView *>(AView)) {
        view->Over = std::move(AOver);
        view->Drop = std::move(ADrop);
        view->LockedDrop = std::move(ALockedDrop);
    }
}
