#pragma once
// Driving modal dialogs from a test: the action runs once the dialog is up.
#include "support/CaseScope.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vxtest {

// Runs action(dialog) as soon as a modal dialog that AAccept takes is showing.
inline void WhenModalWhere(std::function<bool(QWidget *)> AAccept, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(brim::test::CaseScope());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, AAccept, action] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || !AAccept(w))
            return;
        timer->stop();
        timer->deleteLater();
        // A test that fails to close its dialog must not hang the run.
        if (auto *d = qobject_cast<QDialog *>(w))
            QTimer::singleShot(90000, d, [d] {
                if (d->isVisible())
                    d->done(-1);
            });
        action(w);
    });
    timer->start();
}

// Runs action(dialog) as soon as a modal dialog is showing.
inline void WhenModal(std::function<void(QWidget *)> action)
{
    WhenModalWhere([](QWidget *) { return true; }, std::move(action));
}

// Runs action(dialog) once a modal dialog of type T is showing: a dialog
// opened from inside another one is waited for, not the one behind it.
template <typename T> void WhenModalOf(std::function<void(T *)> action)
{
    WhenModalWhere([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                   [action](QWidget *w) { action(qobject_cast<T *>(w)); });
}

} // namespace vxtest
