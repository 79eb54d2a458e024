#pragma once
// Driving the modal dialogs a click opens: a poller finds the first dialog of
// a type once it is shown and runs the test's steps on it, while the click
// that opened it waits in the dialog's own event loop.
#include "dialogs/UDialogForm.h"
#include "support/UserInput.h"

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

// Whether a user can reach AWidget now: enabled, and clickable by the checks
// of UserClick.
inline bool IsReachable(QWidget *AWidget)
{
    return AWidget && AWidget->isEnabled() && IsUserClickable(AWidget);
}

// A click with the mouse on a widget a user can reach; false, with nothing
// sent and no failure, otherwise (for closing what may already be gone).
inline bool ClickReachable(QWidget *AWidget, QPoint AAt = {})
{
    return IsReachable(AWidget) && UserClick(AWidget, Qt::LeftButton, {}, AAt);
}

} // namespace brim::test
