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

// Fails the test (and leaves it) when the condition does not come about in
// time. Qt's QTRY_ macros only record into QTest's own log, which gtest never
// reads, so a timeout there passed silently.
#define BRIM_WAIT_TRUE(cond, ceilingMs) \
    ASSERT_TRUE(vxtest::WaitUntil([&] { return bool(cond); }, (ceilingMs))) << "waited for: " #cond
