/*
 * Runs a drag inside one window. FMBeginDragDrop shows the thumbnail and installs an
 * application-wide event filter, which feeds moves and releases over the form's widgets to
 * DragMouseMove and DragMouseUp. A move offers the drag to the target under the mouse and keeps
 * its answer in FDragOperation; a release drops there unless the answer was None. FIsDragDrop
 * tells whether a drag is running, and the filter may outlive it until the thumbnail is hidden.
 */
#include "UBrimForm.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

TBrimForm::TBrimForm(QWidget *parent) : QWidget(parent)
{
    FDragThumbImage = new QLabel(this);
    // childAt passes over widgets with this attribute, so the thumbnail does not hide the target
    // beneath it.
    FDragThumbImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FDragThumbImage->hide();
}

TBrimForm::~TBrimForm() { Watch(false); }

void TBrimForm::Watch(bool on)
{
    if (on == FWatching)
        return;
    FWatching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TBrimForm::FMBeginDragDrop(QObject *AObject, const QImage &Bitmap, float, std::optional<QPointF> AGlobalPoint)
{
    FDragObject.Source = AObject;
    FDragThumbImage->resize(Bitmap.size());
    FDragThumbImage->setPixmap(QPixmap::fromImage(Bitmap));
    FDragThumbImage->raise();
    const QPointF p = mapFromGlobal(AGlobalPoint.value_or(QPointF(QCursor::pos())));
    FDragThumbImage->move((p + FDragThumbOffset).toPoint());
    FDragThumbImage->show();
    FIsDragDrop = true;
    FOldCursor = cursor();
    setCursor(Qt::DragMoveCursor);
    // Mouse moves go to whichever control holds the mouse; the form follows
    // them through an application filter while the drag runs.
    Watch(true);
    if (AGlobalPoint)
        DragMouseMove(p);
}

void TBrimForm::FMStopDrop()
{
    // Only marks the drag as ended: the thumbnail goes with the next mouse
    // move over the form, and the drag-over control stays as it is.
    FIsDragDrop = false;
}

IBrimDragTarget *TBrimForm::TargetAt(QPointF p, QWidget **widget) const
{
    // The search climbs from the innermost child, so a label inside a target panel leads to the
    // panel. The form itself is not considered.
    QWidget *w = childAt(p.toPoint());
    for (; w && w != this; w = w->parentWidget())
        if (auto *t = dynamic_cast<IBrimDragTarget *>(w)) {
            *widget = w;
            return t;
        }
    *widget = nullptr;
    return nullptr;
}

void TBrimForm::EndDrag()
{
    FIsDragDrop = false;
    unsetCursor();
    FDragThumbImage->hide();
}

void TBrimForm::DragMouseMove(QPointF p)
{
    if (!FIsDragDrop) {
        if (FDragThumbImage->isVisible())
            EndDrag();
        Watch(false);
        return;
    }
    FDragThumbImage->move((p + FDragThumbOffset).toPoint());
    QWidget *w = nullptr;
    IBrimDragTarget *target = TargetAt(p, &w);
    if (!target)
        return;
    // FDragControlWidget turns null when its widget is destroyed; FDragControl does not, so it is
    // used after that check.
    if (FDragControlWidget && FDragControl && FDragControlWidget != w)
        FDragControl->DragLeave(FDragControlWidget->mapFrom(this, p));
    FDragControlWidget = w;
    FDragControl = target;
    // The answer is cleared before the target is asked, so it has to accept anew at every move.
    FDragOperation = TDragOperation::None;
    try {
        target->DragOver(FDragObject, w->mapFrom(this, p), FDragOperation);
    } catch (...) {
        // A faulty drop target must not end the drag.
    }
}

void TBrimForm::DragMouseUp(QPointF p)
{
    if (FIsDragDrop) {
        if (FDragControlWidget && FDragControl) {
            if (FDragOperation != TDragOperation::None) {
                QWidget *w = nullptr;
                IBrimDragTarget *found = TargetAt(p, &w);
                if (found && w == FDragControlWidget) {
                    // Cleared before the handler runs, so that a mouse move processed inside
                    // DragDrop is not taken as part of the drag.
                    FIsDragDrop = false;
                    found->DragDrop(FDragObject, w->mapFrom(this, p));
                } else if (found) {
                    found->DragLeave(w->mapFrom(this, p));
                }
            } else {
                FDragControl->DragLeave(FDragControlWidget->mapFrom(this, p));
            }
        }
        EndDrag();
        setCursor(FOldCursor);
    }
    FIsDragDrop = false;
    // After FMStopDrop the thumbnail is still showing, and the filter stays to hide it at the next
    // move.
    if (!FDragThumbImage->isVisible())
        Watch(false);
}

bool TBrimForm::eventFilter(QObject *obj, QEvent *e)
{
    if (FWatching && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease)) {
        auto *w = qobject_cast<QWidget *>(obj);
        if (w && (w == this || isAncestorOf(w))) {
            auto *me = static_cast<QMouseEvent *>(e);
            const QPointF p = mapFromGlobal(me->globalPosition());
            if (e->type() == QEvent::MouseMove) {
                // Read beforehand because DragOver may end the drag. Moves of a running drag are
                // swallowed; a release still goes on to the control.
                const bool dragging = FIsDragDrop;
                DragMouseMove(p);
                return dragging;
            }
            DragMouseUp(p);
        }
    }
    return QWidget::eventFilter(obj, e);
}
