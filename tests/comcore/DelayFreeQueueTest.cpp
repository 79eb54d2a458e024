/*
 * Checks a queue that frees batches of objects some time after they are pushed. A test pushes
 * lists of objects that log their own destruction, calls DoTimer by hand in place of waiting, and
 * compares the log, the number of waiting batches and the state of the timer. The log must outlive
 * the queue, since a dying queue still frees what waits in it.
 */
#include <gtest/gtest.h>

#include "components/core/UBrimDelayFreeQueue.h"

#include <QStringList>
#include <QTest>

namespace {

// Objects that record the order in which they are freed.
struct TFreed
{
    QStringList Order;

    // Names the objects by prefix and index, so ("a", 2) gives a0 and a1. The lambda holds a
    // pointer to this TFreed and runs from the object's destructor, so the TFreed must not go
    // first.
    QList<QObject *> Batch(const QString &prefix, int count, QObject *parent = nullptr)
    {
        QList<QObject *> list;
        for (int i = 0; i < count; ++i) {
            auto *o = new QObject(parent);
            const QString name = prefix + QString::number(i);
            QObject::connect(o, &QObject::destroyed, [this, name] { Order << name; });
            list << o;
        }
        return list;
    }
};

TEST(DelayFreeQueue, EachTickFreesTheOldestBatchAndTrimsTheBacklogToTwo)
{
    struct TCase
    {
        int Batches;
        QList<int> WaitingAfterTicks;
    };
    // With five batches the first tick takes the count from 5 to 2, freeing a, b and c at once;
    // with three it frees only a.
    for (const TCase &c : {TCase{3, {2, 1, 0}}, TCase{5, {2, 1, 0}}, TCase{1, {0}}}) {
        TFreed freed;
        TBrimComponentDelayFreeQueue q;
        for (int b = 0; b < c.Batches; ++b)
            q.PushDelayFreeQueue(freed.Batch(QString(QChar('a' + b)), 2));
        EXPECT_TRUE(q.IsTimerActive());
        for (int waiting : c.WaitingAfterTicks) {
            q.DoTimer();
            EXPECT_EQ(q.BatchCount(), waiting) << c.Batches;
        }
        EXPECT_FALSE(q.IsTimerActive());
        // Pushed order, oldest batch first, each batch front to back.
        QStringList expected;
        for (int b = 0; b < c.Batches; ++b)
            expected << QString(QChar('a' + b)) + "0" << QString(QChar('a' + b)) + "1";
        EXPECT_EQ(freed.Order, expected);
    }
}

TEST(DelayFreeQueue, EmptyPushDoesNothingAndSameTimeKeepsTimer)
{
    TBrimComponentDelayFreeQueue q;
    q.PushDelayFreeQueue({});
    EXPECT_EQ(q.BatchCount(), 0);
    EXPECT_FALSE(q.IsTimerActive());
    q.SetDelayFreeTime(3000);
    EXPECT_FALSE(q.IsTimerActive());
    q.SetDelayFreeTime(10);
    EXPECT_EQ(q.DelayFreeTime(), 10);
}

// A push while the timer runs leaves it running as it was: batches pushed
// more often than the interval are still freed on time.
TEST(DelayFreeQueue, APushWhileTheTimerRunsDoesNotStartItAgain)
{
    TFreed freed;
    TBrimComponentDelayFreeQueue q;
    q.SetDelayFreeTime(60000);
    q.PushDelayFreeQueue(freed.Batch("a", 1));
    ASSERT_TRUE(q.IsTimerActive());
    // At least 50 ms must have passed, or a restarted timer would show the same remaining time as
    // one left alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return q.RemainingTime() <= 60000 - 50; }, 60000)) << q.RemainingTime();
    const int before = q.RemainingTime();
    q.PushDelayFreeQueue(freed.Batch("b", 1));
    EXPECT_TRUE(q.IsTimerActive());
    EXPECT_LE(q.RemainingTime(), before);
    EXPECT_EQ(q.BatchCount(), 2);
}

TEST(DelayFreeQueue, DestroyingAndClearingFreeEverythingWaiting)
{
    TFreed freed;
    {
        TBrimComponentDelayFreeQueue q;
        q.PushDelayFreeQueue(freed.Batch("a", 2));
        q.PushDelayFreeQueue(freed.Batch("b", 1));
    }
    EXPECT_EQ(freed.Order, (QStringList{"a0", "a1", "b0"}));

    TBrimComponentDelayFreeQueue q;
    q.PushDelayFreeQueue(freed.Batch("c", 1));
    q.Clear();
    EXPECT_EQ(q.BatchCount(), 0);
    EXPECT_FALSE(q.IsTimerActive());
    EXPECT_EQ(freed.Order.last(), "c0");
}

TEST(DelayFreeQueue, AnObjectFreedWithAnEarlierOneIsNotFreedTwice)
{
    TFreed freed;
    TBrimComponentDelayFreeQueue q;
    QList<QObject *> parent = freed.Batch("p", 1);
    // Qt emits destroyed before it deletes the children, so p0 is logged ahead of c0. The second
    // tick then meets a batch whose only object is already gone.
    QList<QObject *> child = freed.Batch("c", 1, parent[0]); // freed with its parent
    q.PushDelayFreeQueue(parent);
    q.PushDelayFreeQueue(child);
    q.DoTimer();
    q.DoTimer();
    EXPECT_EQ(freed.Order, (QStringList{"p0", "c0"}));
    EXPECT_EQ(q.BatchCount(), 0);
}

} // namespace
