#pragma once
// Mouse input as a user gives it. QTest delivers an event to any widget,
// also one that is hidden, outside its window or under another widget, so a
// test can pass on a control no user could reach. These routines check
// first: the widget and every parent shown, no modal dialog in front of its
// window, and for a click, double click or press the point inside the
// widget, inside its window and inside what every parent shows of it, with
// no other widget of the window on top there. When a user could not do it,
// nothing is sent, the test gets a failure that says why, and the answer is
// false (so callers may write ASSERT_TRUE(UserClick(button))).
//
// The arguments are those of QTest::mouseClick and its kin; a null point is
// the widget's centre.
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace brim::test {

// Why a user could not click the widget at the point now; empty when one could.
QString WhyUnclickable(const QWidget *AWidget, QPoint APos = QPoint());
// True when a user could click there now (the checks above, without failing).
bool IsUserClickable(const QWidget *AWidget, QPoint APos = QPoint());

bool UserClick(QWidget *AWidget, Qt::MouseButton AButton = Qt::LeftButton, Qt::KeyboardModifiers AModifiers = {},
               QPoint APos = QPoint(), int ADelay = -1);
bool UserDClick(QWidget *AWidget, Qt::MouseButton AButton = Qt::LeftButton, Qt::KeyboardModifiers AModifiers = {},
                QPoint APos = QPoint(), int ADelay = -1);
bool UserPress(QWidget *AWidget, Qt::MouseButton AButton = Qt::LeftButton, Qt::KeyboardModifiers AModifiers = {},
               QPoint APos = QPoint(), int ADelay = -1);
bool UserRelease(QWidget *AWidget, Qt::MouseButton AButton = Qt::LeftButton, Qt::KeyboardModifiers AModifiers = {},
                 QPoint APos = QPoint(), int ADelay = -1);
// The click delivered as the window system delivers it: to the widget's
// window at the widget's point, so that the window picks the widget (and a
// right click brings the context menu event); with the checks of UserClick.
bool UserClickThroughWindow(QWidget *AWidget, Qt::MouseButton AButton, QPoint APos = QPoint());
// The pointer brought over the point with no button held, as the window
// system delivers it: the window picks the widget under it and sends the
// leave and enter events of the widgets it crossed.
bool UserHover(QWidget *AWidget, QPoint APos = QPoint());
// A release and a move go to the widget that took the press wherever the
// pointer is (a drag may end outside it): for them the widget must only be
// shown and not behind a modal dialog.
bool UserMove(QWidget *AWidget, QPoint APos = QPoint(), int ADelay = -1);
// A turn of the wheel over the point (120 a notch; negative turns towards
// the user, which scrolls down), with the checks of UserClick, delivered as
// the window system delivers it.
bool UserWheel(QWidget *AWidget, QPoint APos, QPoint AAngleDelta, Qt::KeyboardModifiers AModifiers = {});

} // namespace brim::test
