// Hover hints: delay and show timers, placement near the form's edges,
// re-registration and unregistration.
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxlib/kit/VxCallout.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include "VxWait.h"

namespace {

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
    ASSERT_NE(m.Bubble(), nullptr);
    EXPECT_FALSE(m.IsBubbleShown());
    EXPECT_EQ(m.Timer().interval(), 400);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    EXPECT_GE(clock.elapsed(), 380); // never before the delay
    EXPECT_EQ(m.Bubble()->parentWidget(), &f.form);
    EXPECT_EQ(m.BubbleText()->text(), QStringLiteral("Save the project"));
    EXPECT_EQ(m.Timer().interval(), 5000);
    // Just below the control.
    EXPECT_EQ(m.Bubble()->y(), 20 + 24 + 2);
    EXPECT_EQ(m.Bubble()->CalloutPosition(), TCalloutPosition::Top);
    Leave(f.control);
    EXPECT_FALSE(m.IsBubbleShown());
}

TEST(Hints, OwnDelayAndDynamicShowTime)
{
    THintManager m;
    Form f;
    m.Init(-1, -1, true, Qt::yellow, Qt::black, Qt::black);
    m.SetHint(f.control, QStringLiteral("twenty characters..."), QString(), 1000);
    EXPECT_EQ(m.DelayOf(f.control), 1000);
    Enter(f.control);
    EXPECT_EQ(m.Timer().interval(), 1000);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    EXPECT_EQ(m.Timer().interval(), 5000 + 20 * 45);
}

TEST(Hints, InitKeepsTimesForZeroOrLess)
{
    THintManager m;
    m.Init(0, -5, false, Qt::white, Qt::black, Qt::black);
    EXPECT_EQ(m.CommonTimeBefore(), 400);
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
    QTest::mouseClick(f.control, Qt::LeftButton);
    EXPECT_FALSE(m.IsBubbleShown());
    EXPECT_EQ(m.BubbleText()->text(), QStringLiteral("y"));
}

TEST(Hints, NearTheRightEdgeTheBubbleShiftsLeft)
{
    THintManager m;
    Form f(QRect(370, 20, 20, 20));
    m.SetHint(f.control, QStringLiteral("A rather long hint text for the edge"));
    Enter(f.control);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    const QRect g = m.Bubble()->geometry();
    EXPECT_LE(g.right() + 1, 400 - 5);
    // The tip still points at the control.
    const double tip = g.x() + m.Bubble()->TipStart() + m.Bubble()->CalloutWidth() / 2;
    EXPECT_GE(tip, 370);
    EXPECT_LE(tip, 390);
}

TEST(Hints, NearTheBottomTheBubbleGoesAbove)
{
    THintManager m;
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
    f.form.resize(2000, 300);
    m.SetHint(f.control, QString(300, QLatin1Char('W')));
    Enter(f.control);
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
    EXPECT_EQ(m.Bubble(), nullptr);

    m.SetHint(f.control, QStringLiteral("x"));
    Enter(f.control);
    BRIM_WAIT_TRUE(m.IsBubbleShown(), 10000);
    delete f.control;
    EXPECT_FALSE(m.IsBubbleShown());
    EXPECT_FALSE(m.Timer().isActive());
}

TEST(Hints, ApplicationManagerIsShared)
{
    EXPECT_EQ(HintManager(), HintManager());
}

} // namespace
