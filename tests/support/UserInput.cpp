#include "support/UserInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace brim::test {

namespace {

QString Describe(const QWidget *AWidget)
{
    if (!AWidget)
        return QStringLiteral("(none)");
    QString name = QString::fromLatin1(AWidget->metaObject()->className());
    if (!AWidget->objectName().isEmpty())
        name += QStringLiteral(" \"") + AWidget->objectName() + u'"';
    return name;
}

QPoint PointIn(const QWidget *AWidget, QPoint APos)
{
    return APos.isNull() ? AWidget->rect().center() : APos;
}

// A window a modal dialog keeps input from: not the dialog, not one of its
// own windows and not a popup (menus opened from the dialog).
bool BlockedByModal(const QWidget *AWindow)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || AWindow == modal || AWindow->windowType() == Qt::Popup || AWindow->windowType() == Qt::ToolTip)
        return false;
    for (const QWidget *w = AWindow->parentWidget(); w; w = w->parentWidget())
        if (w == modal)
            return false;
    return true;
}

// Why the widget could not take the pointer's events at all: hidden, or
// behind a modal dialog.
QString WhyUnreachable(const QWidget *AWidget)
{
    if (!AWidget)
        return QStringLiteral("there is no widget");
    // The widget that is hidden itself is named: a shown widget in a hidden
    // parent is not visible either.
    for (const QWidget *w = AWidget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->isHidden())
            return w == AWidget ? QStringLiteral("it is hidden")
                                : QStringLiteral("its parent %1 is hidden").arg(Describe(w));
    if (!AWidget->isVisible())
        return QStringLiteral("it is not shown");
    if (BlockedByModal(AWidget->window()))
        return QStringLiteral("the modal dialog %1 is in front").arg(Describe(QApplication::activeModalWidget()));
    return QString();
}

// A press or click must land where a user can point; a release or a move
// goes to the widget that took the press wherever the pointer is (a drag
// may end outside it), so only that widget must be there.
bool Checked(QWidget *AWidget, QPoint APos, const char *AWhat, bool APointed = true)
{
    const QString why = APointed ? WhyUnclickable(AWidget, APos) : WhyUnreachable(AWidget);
    if (why.isEmpty())
        return true;
    ADD_FAILURE() << AWhat << " refused: a user could not reach " << Describe(AWidget).toStdString() << " at ("
                  << (AWidget ? PointIn(AWidget, APos).x() : 0) << ", " << (AWidget ? PointIn(AWidget, APos).y() : 0)
                  << "): " << why.toStdString();
    return false;
}

} // namespace

QString WhyUnclickable(const QWidget *AWidget, QPoint APos)
{
    if (const QString why = WhyUnreachable(AWidget); !why.isEmpty())
        return why;
    const QPoint pos = PointIn(AWidget, APos);
    if (!AWidget->rect().contains(pos))
        return QStringLiteral("the point lies outside the widget (%1 x %2)").arg(AWidget->width()).arg(AWidget->height());
    const QWidget *window = AWidget->window();
    // Every parent shows only what lies inside it (scroll areas, clipped panels).
    for (const QWidget *w = AWidget->parentWidget(); w && !AWidget->isWindow();
         w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QPoint inParent = AWidget->mapTo(w, pos);
        if (!w->rect().contains(inParent))
            return w == window ? QStringLiteral("the point lies outside its window")
                               : QStringLiteral("the point lies outside what %1 shows").arg(Describe(w));
    }
    if (AWidget != window) {
        const QWidget *hit = window->childAt(AWidget->mapTo(window, pos));
        if (hit != AWidget && !(hit && AWidget->isAncestorOf(hit)))
            return QStringLiteral("%1 (in %2) lies on top of it there")
                .arg(Describe(hit ? hit : window), Describe(hit ? hit->parentWidget() : nullptr));
    }
    return QString();
}

bool IsUserClickable(const QWidget *AWidget, QPoint APos)
{
    return WhyUnclickable(AWidget, APos).isEmpty();
}

bool UserClick(QWidget *AWidget, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers, QPoint APos, int ADelay)
{
    if (!Checked(AWidget, APos, "click"))
        return false;
    QTest::mouseClick(AWidget, AButton, AModifiers, PointIn(AWidget, APos), ADelay);
    return true;
}

bool UserClickThroughWindow(QWidget *AWidget, Qt::MouseButton AButton, QPoint APos)
{
    if (!Checked(AWidget, APos, "click"))
        return false;
    QWidget *top = AWidget->window();
    QWindow *window = top->windowHandle();
    if (!window) {
        ADD_FAILURE() << "click refused: " << Describe(top).toStdString() << " has no window";
        return false;
    }
    QTest::mouseClick(window, AButton, {}, window->mapFromGlobal(AWidget->mapToGlobal(PointIn(AWidget, APos))));
    return true;
}

bool UserHover(QWidget *AWidget, QPoint APos)
{
    if (!Checked(AWidget, APos, "hover"))
        return false;
    QWidget *top = AWidget->window();
    QWindow *window = top->windowHandle();
    if (!window) {
        ADD_FAILURE() << "hover refused: " << Describe(top).toStdString() << " has no window";
        return false;
    }
    QTest::mouseMove(window, window->mapFromGlobal(AWidget->mapToGlobal(PointIn(AWidget, APos))));
    return true;
}

bool UserDClick(QWidget *AWidget, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers, QPoint APos, int ADelay)
{
    if (!Checked(AWidget, APos, "double click"))
        return false;
    QTest::mouseDClick(AWidget, AButton, AModifiers, PointIn(AWidget, APos), ADelay);
    return true;
}

bool UserPress(QWidget *AWidget, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers, QPoint APos, int ADelay)
{
    if (!Checked(AWidget, APos, "press"))
        return false;
    QTest::mousePress(AWidget, AButton, AModifiers, PointIn(AWidget, APos), ADelay);
    return true;
}

bool UserRelease(QWidget *AWidget, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers, QPoint APos, int ADelay)
{
    if (!Checked(AWidget, APos, "release", false))
        return false;
    QTest::mouseRelease(AWidget, AButton, AModifiers, PointIn(AWidget, APos), ADelay);
    return true;
}

bool UserMove(QWidget *AWidget, QPoint APos, int ADelay)
{
    if (!Checked(AWidget, APos, "mouse move", false))
        return false;
    QTest::mouseMove(AWidget, PointIn(AWidget, APos), ADelay);
    return true;
}

bool UserWheel(QWidget *AWidget, QPoint APos, QPoint AAngleDelta, Qt::KeyboardModifiers AModifiers)
{
    if (!Checked(AWidget, APos, "wheel"))
        return false;
    // As the window system delivers it: to the deepest widget under the
    // point, marked spontaneous, so that the application first hands the
    // focus to a widget that takes it from the wheel.
    const QPoint pos = PointIn(AWidget, APos);
    const QPoint global = AWidget->mapToGlobal(pos);
    QWidget *target = AWidget->childAt(pos);
    if (!target)
        target = AWidget;
    const QPoint local = target->mapFromGlobal(global);
    QWheelEvent wheel(QPointF(local), QPointF(global), QPoint(), AAngleDelta, Qt::NoButton, AModifiers,
                      Qt::NoScrollPhase, false);
    // Each turn has its own time, as the window system stamps it.
    static QElapsedTimer clock;
    static quint64 last = 0;
    if (!clock.isValid())
        clock.start();
    last = std::max<quint64>(last + 1, quint64(clock.elapsed()) + 1);
    wheel.setTimestamp(last);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
    return true;
}

} // namespace brim::test
