// The one-worker executor: order, withdrawal, interruption.
#include "talvik/UExecutor.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A gate a running procedure waits at until the test opens it.
class TGate
{
public:
    void Open()
    {
        std::lock_guard lock(FLock);
        FOpen = true;
        // The gate stays open once opened, so a procedure that comes to Wait() late passes
        // straight through. The flag is changed under the lock and tested by the waiting
        // predicate, so neither an early Open() nor a spurious wake-up can upset it.
        FChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return FOpen; });
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
};

class ExecutorTest : public ::testing::Test
{
protected:
    // Gives the next test a fresh executor. It runs after the locals of the test body are gone, so
    // procedures that capture them by reference have to be finished before the body ends; the
    // waits in the tests see to that.
    void TearDown() override { TExecutor::Shutdown(); }
};

TEST_F(ExecutorTest, OperationsBeforeTheFirstPostDoNothing)
{
    // Makes sure there is no executor left, whatever ran earlier in the process.
    TExecutor::Shutdown();
    auto task = std::make_shared<TTaskEntity>();
    int done = 0;
    task->DoneProc = [&](const IWorkerTaskPtr &) { ++done; };
    TExecutor::Remove(task);
    TExecutor::TerminateTask(task);
    TExecutor::TerminateAllTask();
    EXPECT_EQ(done, 0);
    // A task that was never posted is not marked or ended by any of the three calls.
    EXPECT_EQ(task->GetState(), stPending);
}

TEST_F(ExecutorTest, ItemsRunOneAtATimeInPostingOrderAndHandResultsToTheUIThread)
{
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::mutex orderLock;
    std::vector<int> ran;
    std::vector<int> delivered;
    bool doneOnUI = true;
    QObject context;
    const auto ui = QThread::currentThread();
    for (int i = 0; i < 6; ++i) {
        TExecutor::PostForUI(
            [&, i](const IWorkerTaskPtr &) {
                // With one worker the counter goes 0, 1, 0; a second item running at the same time
                // would read 2. The short sleep gives such an overlap time to show.
                if (++running > 1)
                    overlapped = true;
                EXPECT_NE(QThread::currentThread(), ui);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                {
                    // ran is filled on the worker thread, so it has a lock; delivered is touched
                    // on the UI thread and needs none.
                    std::lock_guard lock(orderLock);
                    ran.push_back(i);
                }
                --running;
            },
            [&, i](const IWorkerTaskPtr &ATask) {
                // Because of &=, a single delivery on the wrong thread keeps the flag false to the
                // end.
                doneOnUI &= QThread::currentThread() == ui;
                EXPECT_EQ(ATask->GetState(), stDone);
                delivered.push_back(i);
            },
            &context);
    }
    // qWaitFor processes events while it waits, and the results reach the UI thread as events.
    // Blocking this thread instead would keep them from arriving.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 6; }, 60000));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(doneOnUI);
}

TEST_F(ExecutorTest, ResultForAFreedContextIsDropped)
{
    TGate gate;
    std::atomic<bool> ran{false};
    int delivered = 0;
    auto *context = new QObject;
    TExecutor::PostForUI(
        [&](const IWorkerTaskPtr &) {
            gate.Wait();
            ran = true;
        },
        [&](const IWorkerTaskPtr &) { ++delivered; }, context);
    // The item cannot pass the closed gate yet, so the context is surely gone before there is a
    // result to hand over.
    delete context;
    gate.Open();
    // A later item proves the first one has been handed over by then.
    bool later = false;
    QObject alive;
    // Without a work procedure the item still takes its turn, and its result comes after that of
    // the first item.
    TExecutor::PostForUI({}, [&](const IWorkerTaskPtr &) { later = true; }, &alive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 60000));
    EXPECT_TRUE(ran);
    EXPECT_EQ(delivered, 0);
}

TEST_F(ExecutorTest, RemovedWaitingItemNeverRunsAndIsDoneOnceOnTheCallingThread)
{
    TGate gate;
    std::atomic<bool> firstStarted{false};
    TExecutor::Post(
        [&](const IWorkerTaskPtr &) {
            // Set before waiting at the gate, this tells the test that the only worker is
            // occupied, so the second item must still be in the queue when it is removed.
            firstStarted = true;
            gate.Wait();
        },
        {});
    std::atomic<bool> secondRan{false};
    std::atomic<int> secondDone{0};
    std::thread::id doneThread;
    IWorkerTaskPtr second = TExecutor::Post([&](const IWorkerTaskPtr &) { secondRan = true; },
                                            [&](const IWorkerTaskPtr &) {
                                                ++secondDone;
                                                doneThread = std::this_thread::get_id();
                                            });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstStarted.load(); }, 60000));
    TExecutor::Remove(second);
    // Remove() runs the done procedure itself before it returns, so no waiting is needed here.
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(doneThread, std::this_thread::get_id());
    // Removal leaves the state at stWaiting, whereas termination sets stInterrupt.
    EXPECT_EQ(second->GetState(), stWaiting);
    TExecutor::Remove(second); // no longer queued: nothing happens
    gate.Open();
    std::atomic<bool> after{false};
    // Items run in posting order, so once this third one has run, the second would have run too
    // had it still been queued.
    TExecutor::Post([&](const IWorkerTaskPtr &) { after = true; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.load(); }, 60000));
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(secondDone, 1);
}

TEST_F(ExecutorTest, TerminateAllInterruptsTheRunningItemAndEndsTheWaitingOnesLastFirst)
{
    std::atomic<bool> started{false};
    std::atomic<bool> sawInterrupt{false};
    std::atomic<TTaskState> runningEnd{stPending};
    IWorkerTaskPtr running = TExecutor::Post(
        [&](const IWorkerTaskPtr &ATask) {
            started = true;
            // Interruption is only a mark on the task. The procedure has to look at the state and
            // return by itself; without the mark this loop would never end.
            while (ATask->GetState() != stInterrupt)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawInterrupt = true;
        },
        [&](const IWorkerTaskPtr &ATask) { runningEnd = ATask->GetState(); });
    std::vector<int> order;
    std::vector<TTaskState> states;
    std::atomic<int> waitingRan{0};
    for (int i = 1; i <= 2; ++i)
        TExecutor::Post([&](const IWorkerTaskPtr &) { ++waitingRan; },
                        [&, i](const IWorkerTaskPtr &ATask) {
                            order.push_back(i);
                            states.push_back(ATask->GetState());
                        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 60000));
    TExecutor::TerminateAllTask();
    // The items were queued as 1, 2 and are ended from the back, giving 2, 1. Checking without a
    // wait shows that their done procedures ran inside the call.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(states, (std::vector<TTaskState>{stInterrupt, stInterrupt}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runningEnd.load() != stPending; }, 60000));
    EXPECT_TRUE(sawInterrupt);
    // The mark does not last: the procedure saw stInterrupt, but the state is stDone by the time
    // the done procedure is called.
    EXPECT_EQ(runningEnd, stDone);
    EXPECT_EQ(waitingRan, 0);
}

TEST_F(ExecutorTest, TerminateTaskMarksTheRunningItemAndEndsAWaitingOne)
{
    TGate gate;
    std::atomic<bool> started{false};
    std::atomic<TTaskState> seen{stPending};
    IWorkerTaskPtr first = TExecutor::Post(
        [&](const IWorkerTaskPtr &ATask) {
            started = true;
            gate.Wait();
            seen = ATask->GetState();
        },
        {});
    int waitingDone = 0;
    IWorkerTaskPtr waiting = TExecutor::Post({}, [&](const IWorkerTaskPtr &ATask) {
        ++waitingDone;
        // A done procedure may post again without locking the pool up.
        TExecutor::Post({}, {});
        EXPECT_EQ(ATask->GetState(), stInterrupt);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 60000));
    TExecutor::TerminateTask(waiting);
    EXPECT_EQ(waitingDone, 1);
    // The mark has to be set while the item is held at the gate, since the procedure reads its
    // state right after passing it.
    TExecutor::TerminateTask(first);
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.load() != stPending; }, 60000));
    EXPECT_EQ(seen, stInterrupt);
}

TEST_F(ExecutorTest, AFailingItemDoesNotStopTheWorker)
{
    std::atomic<TTaskState> failedEnd{stPending};
    std::atomic<bool> nextRan{false};
    TExecutor::Post([](const IWorkerTaskPtr &) { throw std::runtime_error("boom"); },
                    [&](const IWorkerTaskPtr &ATask) { failedEnd = ATask->GetState(); });
    TExecutor::Post([&](const IWorkerTaskPtr &) { nextRan = true; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextRan.load(); }, 60000));
    // The worker finishes the first item, done procedure included, before it starts the next, so
    // failedEnd is set by now. A failed item also ends as stDone; the state alone does not reveal
    // the exception.
    EXPECT_EQ(failedEnd, stDone);
}

} // namespace
