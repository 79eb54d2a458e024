#pragma once
// Waiting for the event loop to bring something about (animations, timers),
// with a generous ceiling so a fault fails instead of hanging.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <functional>

namespace vxtest {

inline bool WaitUntil(const std::function<bool()> &cond, int ceilingMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ceilingMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Shows a top-level window and makes it the active one, so focus works.
inline bool ShowActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

} // namespace vxtest
