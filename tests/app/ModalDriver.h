#pragma once
// Driving the modal dialogs a click opens: a poller finds the first dialog of
// a type once it is shown and runs the test's steps on it, while the click
// that opened it waits in the dialog's own event loop.
#include "dialogs/UDialogForm.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace brim::test {

// Runs ADrive once on the first shown modal dialog of type T; a dialog the
// steps leave open is closed with Cancel, so that a failed step ends the test.
template <class T>
std::unique_ptr<QTimer> DriveModal(bool &ADone, std::function<void(T *)> ADrive)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, t, [t, &ADone, ADrive] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || ADone)
            return;
        t->stop();
        ADone = true;
        QPointer<T> guard(dialog);
        ADrive(dialog);
        if (guard && guard->isVisible())
            guard->done(mrCancel);
    });
    timer->start();
    return timer;
}

// Whether a user can see AWidget and reach it: shown, enabled, of some size
// and not cut away by its window.
inline bool IsReachable(QWidget *AWidget)
{
    if (!AWidget || !AWidget->isVisible() || !AWidget->isEnabled() || AWidget->width() < 2 || AWidget->height() < 2)
        return false;
    const QRect inWindow(AWidget->mapTo(AWidget->window(), QPoint(0, 0)), AWidget->size());
    return AWidget->window()->rect().contains(inWindow.center());
}

// A click with the mouse on a widget a user can reach; false otherwise.
inline bool ClickReachable(QWidget *AWidget, QPoint AAt = {})
{
    if (!IsReachable(AWidget))
        return false;
    QTest::mouseClick(AWidget, Qt::LeftButton, {}, AAt.isNull() ? AWidget->rect().center() : AAt);
    return true;
}

} // namespace brim::test
