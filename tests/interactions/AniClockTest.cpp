// The animation clock on virtual time and the float animation that runs on
// it: calls in time order, contexts that drop their calls, animation values,
// curves, auto-reverse, loops, stopping and terminating.
#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveTypes.h"
#include "platform/PlatformControl.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixture has the same name as the global function that returns the clock, so the function has
// to be called with a leading "::" inside these tests. The clock is shared by all of them, which
// is why each test switches it over and back.
class AniClock : public ::testing::Test
{
protected:
    // Virtual time moves when Advance is called and not by itself, so the tests don't depend on
    // the speed of the machine. The first test also counts on the time starting at 0 here.
    void SetUp() override { ::AniClock().SetVirtual(true); }
    // The real-time test at the end expects the clock to be back in its normal mode.
    void TearDown() override { ::AniClock().SetVirtual(false); }
    static void Advance(qint64 AMs) { ::AniClock().Advance(AMs); }
};

TEST_F(AniClock, CallsRunInTimeOrderAndOnlyWhenDue)
{
    // The calls are registered as 300, 100, 200, so a log in time order can't come from the order
    // of registration.
    QStringList log;
    ::AniClock().CallAfter(300, nullptr, [&] { log << QStringLiteral("300"); });
    ::AniClock().CallAfter(100, nullptr, [&] {
        log << QStringLiteral("100");
        // A call made by a call runs in the same advance when it falls due.
        ::AniClock().CallAfter(0, nullptr, [&] { log << QStringLiteral("100+0"); });
    });
    const quint64 cancelled = ::AniClock().CallAfter(200, nullptr, [&] { log << QStringLiteral("200"); });
    ::AniClock().Cancel(cancelled);
    // Stops 1 ms short of the first call and then adds that 1 ms, which shows that a call is due
    // at exactly its time and not before.
    Advance(99);
    EXPECT_TRUE(log.isEmpty());
    Advance(1);
    EXPECT_EQ(log, QStringList({"100", "100+0"}));
    Advance(1000);
    EXPECT_EQ(log, QStringList({"100", "100+0", "300"}));
    // 99 + 1 + 1000, so the clock ends at the full time advanced and not at the time of the last
    // call.
    EXPECT_EQ(::AniClock().Now(), 1100);
}

TEST_F(AniClock, ACallWhoseContextIsGoneIsDropped)
{
    // The context call adds 1 and the timer adds 10, so a wrong total tells which of them ran.
    int runs = 0;
    auto *context = new QObject;
    ::AniClock().CallAfter(10, context, [&] { ++runs; });
    TBrimAniTimer timer;
    timer.Start(10, nullptr, [&] { runs += 10; });
    EXPECT_TRUE(timer.IsActive());
    timer.Stop();
    // The context is deleted before its call falls due at 10 ms. The clock must notice this by
    // itself, because nothing cancels the call.
    delete context;
    Advance(100);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(timer.IsActive());
}

TEST_F(AniClock, AFailingCallDoesNotStopTheOthers)
{
    // Both calls are due at 5 ms and the throwing one is registered first, so the counter shows
    // that the exception neither leaves Advance nor ends the round.
    int runs = 0;
    ::AniClock().CallAfter(5, nullptr, [] { throw std::runtime_error("boom"); });
    ::AniClock().CallAfter(5, nullptr, [&] { ++runs; });
    EXPECT_NO_THROW(Advance(10));
    EXPECT_EQ(runs, 1);
}

TEST_F(AniClock, AnimationValuesFollowTheClock)
{
    TControl control;
    control.SetPosition(QPointF(10, 20));
    // The way runs from 10 to 110, so half of it is 10 + 100 * 0.5 = 60. With auto-reverse the
    // value is back at 10 once the way has been run a second time.
    struct Case
    {
        const char *Name;
        bool AutoReverse;
        double At50;
        double At100;
        double AfterEnd;
    };
    for (const Case &c : {Case{"plain", false, 60, 110, 110}, Case{"auto-reverse", true, 60, 110, 10}}) {
        SCOPED_TRACE(c.Name);
        // The previous pass leaves X at its end value, and the start is taken from the current
        // position, so it is put back to 10 first.
        control.SetPosition(QPointF(10, 20));
        TBrimFloatAni ani;
        ani.SetTarget(&control);
        ani.PropertyName = QStringLiteral("Position.X");
        // In seconds, while Advance counts milliseconds: 0.1 is 100 ms.
        ani.Duration = 0.1;
        ani.StartFromCurrent = true;
        ani.StopValue = 110;
        ani.AutoReverse = c.AutoReverse;
        int ends = 0;
        ani.OnFinish = [&](TBrimFloatAni *AAni) {
            // Counts the reports, since the reversed run must report its end once and not at the
            // turning point too.
            ++ends;
            EXPECT_FALSE(AAni->IsFinishByTernimate);
        };
        ani.Start();
        Advance(50);
        EXPECT_DOUBLE_EQ(control.X(), c.At50);
        Advance(50);
        EXPECT_DOUBLE_EQ(control.X(), c.At100);
        // The total is now 250 ms, past the 200 ms that the way there and back takes.
        Advance(150);
        EXPECT_DOUBLE_EQ(control.X(), c.AfterEnd);
        EXPECT_EQ(control.Y(), 20);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(ani.Running());
    }
}

TEST_F(AniClock, LoopsRunUntilTerminatedAndStopWhereTheyAre)
{
    TControl control;
    TBrimFloatAni ani;
    ani.SetTarget(&control);
    ani.PropertyName = QStringLiteral("Opacity");
    ani.Duration = 0.2;
    ani.StartValue = 0;
    ani.StopValue = 1;
    ani.Loop = true;
    QList<bool> ends;
    ani.OnFinish = [&](TBrimFloatAni *AAni) { ends << AAni->IsFinishByTernimate; };
    ani.Start();
    // Five full loops of 200 ms and 50 ms of the sixth: 50 / 200 = 0.25.
    Advance(1050);
    EXPECT_TRUE(ani.Running());
    EXPECT_NEAR(control.Opacity(), 0.25, 0.01);
    // Now 53 / 200 = 0.265. The tolerance of 0.01 is smaller than the step from 0.25, so a value
    // left over from before these 3 ms would fail.
    Advance(3);
    ani.Ternimate();
    EXPECT_NEAR(control.Opacity(), 0.265, 0.01) << "the value of the moment it was stopped";
    EXPECT_EQ(ends, QList<bool>({true}));
    Advance(500);
    // Later time must not move the value any more, so the animation is really off the clock.
    EXPECT_NEAR(control.Opacity(), 0.265, 0.01);
}

TEST_F(AniClock, StopJumpsToTheEndAsANormalEnd)
{
    TControl control;
    TBrimFloatAni ani;
    ani.SetTarget(&control);
    ani.PropertyName = QStringLiteral("Width");
    ani.Duration = 1;
    ani.StartValue = 0;
    ani.StopValue = 80;
    QList<bool> ends;
    ani.OnFinish = [&](TBrimFloatAni *AAni) { ends << AAni->IsFinishByTernimate; };
    ani.Start();
    Advance(100);
    // After 100 of 1000 ms the width is still far from 80. Stop sets the end value and reports a
    // normal end, whereas Ternimate above keeps the value and sets the flag.
    ani.Stop();
    EXPECT_EQ(control.Width(), 80);
    EXPECT_EQ(ends, QList<bool>({false}));
}

TEST_F(AniClock, CurvesShapeTheWayNotTheEnds)
{
    TControl control;
    for (auto curve : {TBrimFloatAni::itCircular, TBrimFloatAni::itBack, TBrimFloatAni::itElastic,
                       TBrimFloatAni::itBounce}) {
        SCOPED_TRACE(int(curve));
        // Each curve leaves the angle at 90, so it is reset before the next one.
        control.SetRotationAngle(0);
        TBrimFloatAni ani;
        ani.SetTarget(&control);
        ani.PropertyName = QStringLiteral("RotateAngle");
        ani.Duration = 0.2;
        ani.StopValue = 90;
        ani.Interpolation = curve;
        ani.AnimationType = TBrimFloatAni::atOut;
        ani.Start();
        Advance(100);
        // 45 is what a linear run would give at half time.
        EXPECT_NE(control.RotationAngle(), 45.0f) << "not linear";
        Advance(100);
        // Back and elastic curves may pass the end value on the way, but at 200 ms the angle has
        // to be the end value itself.
        EXPECT_FLOAT_EQ(control.RotationAngle(), 90);
    }
}

TEST_F(AniClock, AnAnimationFreedWithItsTargetReportsNothing)
{
    auto *control = new TControl;
    // The control owns the animation, so deleting the control frees both. The pointer must not be
    // used or deleted after that.
    auto *ani = new TBrimFloatAni(control);
    ani->SetTarget(control);
    ani->PropertyName = QStringLiteral("Position.Y");
    ani->Duration = 1;
    ani->StopValue = 50;
    int ends = 0;
    ani->OnFinish = [&](TBrimFloatAni *) { ++ends; };
    ani->Start();
    Advance(100);
    delete control;
    // Goes well past the planned end at 1000 ms. An animation still listed with the clock would be
    // touched here after it was freed.
    Advance(2000);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(::AniClock().RunningAniCount(), 0);
}

TEST(AniClockRealTime, ADueCallRunsFromTheEventLoop)
{
    // On virtual time the event loop would not move the clock, and the wait below would run for
    // its full 60 seconds.
    ASSERT_FALSE(::AniClock().IsVirtual());
    int runs = 0;
    ::AniClock().CallAfter(0, nullptr, [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "never inside the call that schedules it";
    // One pass of the event loop may serve only the posted events ahead of
    // the timer, so the loop is run until the call has come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 60000));
    EXPECT_EQ(runs, 1);
    // A call that has run is also removed from the clock's list.
    EXPECT_EQ(::AniClock().PendingCount(), 0);
}

} // namespace
