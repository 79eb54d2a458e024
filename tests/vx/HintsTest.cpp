// Hover hints: delay and show timers, placement near the form's edges,
// re-registration and unregistration.
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolTip>
#include <QTest>
#include <gtest/gtest.h>
#include "VxWait.h"
#include "support/UserInput.h"

namespace {

// sendEvent delivers synchronously and runs event filters first, so the bubble and timer can be
// checked right after the call. The real mouse pointer is never moved.
void Enter(QWidget *w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A shown 400 by 300 window with one child control; controlRect is in the form's coordinates. The
// form owns the control, but a test may delete the control earlier. Tests declare the manager
// before the Form, so the form and its control are destroyed while the manager still exists.
struct Form
{
    QWidget form;
    QWidget *control;
    explicit Form(QRect controlRect = QRect(20, 20, 60, 24))
    {
        form.resize(400, 300);
        control = new QWidget(&form);
        control->setGeometry(controlRect);
        form.show();
    }
};

TEST(Hints, ShowsAfterTheDelayAndStaysTheShowTime)
{
    THintManager m;
    Form f;
    m.SetHint(f.control, QStringLiteral("Save the project"));
    EXPECT_EQ(m.DelayOf(f.control), 400);
    EXPECT_EQ(m.TimeShow(), 5000);
    QElapsedTimer clock;
    clock.start();
    Enter(f.control);
    // The bubble is created on entry and stays hidden until the delay has run out.
    ASSERT_NE(m.Bubble(), nullptr);
    EXPECT_FALSE(m.IsBubbleShown());
    // One timer serves both phases: it holds the 400 ms delay now and is reloaded with the 5000 ms
    // show time once the bubble appears.
    EXPECT_EQ(m.Timer().interval(), 400);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    // The 20 ms of slack is 5 % of 400, which is how early Qt's coarse timers may fire.
    EXPECT_GE(clock.elapsed(), 380); // never before the delay
    EXPECT_EQ(m.Bubble()->parentWidget(), &f.form);
    EXPECT_EQ(m.BubbleText()->text(), QStringLiteral("Save the project"));
    EXPECT_EQ(m.Timer().interval(), 5000);
    // Just below the control.
    EXPECT_EQ(m.Bubble()->y(), 20 + 24 + 2);
    // The position names the edge of the bubble that carries the tip: a bubble below its control
    // points up from its top edge.
    EXPECT_EQ(m.Bubble()->CalloutPosition(), TCalloutPosition::Top);
    Leave(f.control);
    EXPECT_FALSE(m.IsBubbleShown());
}

TEST(Hints, OwnDelayAndDynamicShowTime)
{
    THintManager m;
    Form f;
    // The two -1 times leave the defaults in place; the true makes the show time grow with the
    // length of the text.
    m.Init(-1, -1, true, Qt::yellow, Qt::black, Qt::black);
    // A delay given with the hint wins over the common 400 ms, for this control only.
    m.SetHint(f.control, QStringLiteral("twenty characters..."), QString(), 1000);
    EXPECT_EQ(m.DelayOf(f.control), 1000);
    Enter(f.control);
    EXPECT_EQ(m.Timer().interval(), 1000);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    // The text has 20 characters at 45 ms each, so 900 ms are added to the base of 5000, which
    // makes 5900.
    EXPECT_EQ(m.Timer().interval(), 5000 + 20 * 45);
}

TEST(Hints, InitKeepsTimesForZeroOrLess)
{
    THintManager m;
    m.Init(0, -5, false, Qt::white, Qt::black, Qt::black);
    EXPECT_EQ(m.CommonTimeBefore(), 400);
    // After this Init the show time reads 2000, not the 5000 of a manager on which Init was never
    // called. The common delay does stay at 400.
    EXPECT_EQ(m.TimeShow(), 2000);
    m.Init(250, 3000, false, Qt::white, Qt::black, Qt::black);
    EXPECT_EQ(m.CommonTimeBefore(), 250);
    EXPECT_EQ(m.TimeShow(), 3000);
}

TEST(Hints, ClickHidesAndControlStillGetsIt)
{
    THintManager m;
    Form f;
    m.SetHint(f.control, QStringLiteral("x"));
    m.SetHint(f.control, QStringLiteral("y")); // twice: one filter only
    Enter(f.control);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    brim::test::UserClick(f.control, Qt::LeftButton);
    EXPECT_FALSE(m.IsBubbleShown());
    // Hiding does not clear the label, so it can still be read here; the second SetHint replaced
    // the first text.
    EXPECT_EQ(m.BubbleText()->text(), QStringLiteral("y"));
}

TEST(Hints, NearTheRightEdgeTheBubbleShiftsLeft)
{
    THintManager m;
    // The control spans x 370 to 390 in a form 400 wide, so a long bubble cannot start at the
    // control's left edge.
    Form f(QRect(370, 20, 20, 20));
    m.SetHint(f.control, QStringLiteral("A rather long hint text for the edge"));
    Enter(f.control);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    const QRect g = m.Bubble()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the + 1. The bubble must end
    // at 395 or before, which keeps 5 pixels free at the form's edge.
    EXPECT_LE(g.right() + 1, 400 - 5);
    // The tip still points at the control.
    const double tip = g.x() + m.Bubble()->TipStart() + m.Bubble()->CalloutWidth() / 2;
    EXPECT_GE(tip, 370);
    EXPECT_LE(tip, 390);
}

TEST(Hints, NearTheBottomTheBubbleGoesAbove)
{
    THintManager m;
    // The control ends at 280 + 18 = 298. With the gap of 2 a bubble below would start at 300,
    // which is already the form's lower edge.
    Form f(QRect(20, 280, 60, 18));
    m.SetHint(f.control, QStringLiteral("Below would not fit"));
    Enter(f.control);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    EXPECT_EQ(m.Bubble()->CalloutPosition(), TCalloutPosition::Bottom);
    EXPECT_LT(m.Bubble()->geometry().bottom(), 280);
}

TEST(Hints, WideTextIsLimited)
{
    THintManager m;
    Form f;
    // The form is widened so that the limit on the text, and not the form's edge, decides the
    // width.
    f.form.resize(2000, 300);
    m.SetHint(f.control, QString(300, QLatin1Char('W')));
    Enter(f.control);
    // 600 is the widest the text may become, with 6 pixels of padding on either side, 612 in all.
    // The size is settled on entry, so there is no need to wait for the bubble to show.
    EXPECT_EQ(m.Bubble()->width(), 6 + 600 + 6);
}

TEST(Hints, CancelAndFreeUnregister)
{
    THintManager m;
    Form f;
    m.SetHint(f.control, QStringLiteral("x"));
    m.CancelHint(f.control);
    EXPECT_FALSE(m.IsRegistered(f.control));
    Enter(f.control);
    // No hint was entered on this manager yet, so the bubble was never created; a cancelled
    // control does not create it either.
    EXPECT_EQ(m.Bubble(), nullptr);

    m.SetHint(f.control, QStringLiteral("x"));
    Enter(f.control);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    // The control dies while its bubble is showing. The bubble must go and the timer must stop
    // within the delete itself, with no event loop in between, or the timer would later act for a
    // control that no longer exists.
    delete f.control;
    EXPECT_FALSE(m.IsBubbleShown());
    EXPECT_FALSE(m.Timer().isActive());
}

// What Qt sends a widget when the mouse rested on it.
bool AskToolTip(QWidget *w, QPoint at)
{
    QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
    return QApplication::sendEvent(w, &e);
}

TEST(Hints, PlainToolTipsShowInTheBubble)
{
    THintManager m;
    // No hint is registered in this test: the text comes from the widget's own toolTip property,
    // and the form is created only after the takeover.
    m.TakeOverToolTips();
    Form f;
    f.control->setToolTip(QStringLiteral("Plain tip"));
    EXPECT_TRUE(AskToolTip(f.control, QPoint(5, 5)));
    // At once: the system's wait has passed already.
    ASSERT_TRUE(m.IsBubbleShown());
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(m.BubbleText()->text(), QStringLiteral("Plain tip"));
    EXPECT_EQ(m.TipControl(), f.control);
    EXPECT_EQ(m.Bubble()->parentWidget(), &f.form);
    EXPECT_EQ(m.Bubble()->y(), 20 + 24 + 2);
    // Moving within the control keeps it; moving off ends it.
    QTest::mouseMove(&f.form, QPoint(30, 30));
    // The point (30, 30) lies inside the control, which covers x 20 to 80 and y 20 to 44; (300,
    // 200) below lies outside it.
    EXPECT_TRUE(m.IsBubbleShown());
    QTest::mouseMove(&f.form, QPoint(300, 200));
    BRIM_WAIT_TRUE(!m.IsBubbleShown(), 10000);

    // A control without a tip asks nothing.
    auto *bare = new QWidget(&f.form);
    bare->setGeometry(100, 100, 40, 20);
    bare->show();
    AskToolTip(bare, QPoint(5, 5));
    EXPECT_FALSE(m.IsBubbleShown());
}

TEST(Hints, ListEntriesAndMenuEntriesShowTheirTipsInTheBubble)
{
    THintManager m;
    m.TakeOverToolTips();
    Form f;
    auto *list = new QListWidget(&f.form);
    list->setGeometry(100, 20, 200, 120);
    list->addItem(QStringLiteral("first"));
    list->addItem(QStringLiteral("second"));
    list->item(1)->setToolTip(QStringLiteral("The second entry"));
    list->show();
    // bottomLeft() is the last pixel row of the entry, so a gap of 2 puts the bubble at that row +
    // 3. The plain control follows the same rule: its last row is 43, and 43 + 3 equals 20 + 24 +
    // 2.
    const QRect second = list->visualItemRect(list->item(1));
    // Item views receive tool tip events on their viewport, and visualItemRect is in viewport
    // coordinates too.
    EXPECT_TRUE(AskToolTip(list->viewport(), second.center()));
    ASSERT_TRUE(m.IsBubbleShown());
    EXPECT_EQ(m.BubbleText()->text(), QStringLiteral("The second entry"));
    // Below the entry, not below the whole list.
    EXPECT_EQ(m.Bubble()->y(), list->viewport()->mapTo(&f.form, second.bottomLeft()).y() + 3);
    // The first entry has none: the bubble goes, as the system's tip would.
    AskToolTip(list->viewport(), list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(m.IsBubbleShown());

    QMenu menu;
    // A QMenu ignores the tool tips of its actions unless this is set.
    menu.setToolTipsVisible(true);
    QAction *open = menu.addAction(QStringLiteral("Open"));
    open->setToolTip(QStringLiteral("Opens a project file"));
    // QAction::toolTip() falls back to the action's text when no tip was set, so this entry
    // reports "Plain" and not an empty tip.
    QAction *plain = menu.addAction(QStringLiteral("Plain"));
    menu.popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(AskToolTip(&menu, menu.actionGeometry(open).center()));
    ASSERT_TRUE(m.IsBubbleShown());
    EXPECT_EQ(m.BubbleText()->text(), QStringLiteral("Opens a project file"));
    // In a window of its own, so that it may reach beyond the menu.
    EXPECT_EQ(m.Bubble()->parentWidget(), nullptr);
    EXPECT_TRUE(m.Bubble()->windowFlags().testFlag(Qt::ToolTip));
    // An entry whose tip is only its text shows no bubble of it.
    AskToolTip(&menu, menu.actionGeometry(plain).center());
    EXPECT_FALSE(m.IsBubbleShown());
    // Closing the menu ends its entry's bubble.
    EXPECT_TRUE(AskToolTip(&menu, menu.actionGeometry(open).center()));
    ASSERT_TRUE(m.IsBubbleShown());
    menu.close();
    BRIM_WAIT_TRUE(!m.IsBubbleShown(), 10000);
}

TEST(Hints, ApplicationManagerIsShared)
{
    EXPECT_EQ(HintManager(), HintManager());
}

} // namespace
