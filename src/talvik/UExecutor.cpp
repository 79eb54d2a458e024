/*
 * Runs posted tasks one after another on a single background thread that is started by the first
 * post. A task moves from the waiting list to the running list and leaves it after its done
 * procedure; both lists and the quit flag are guarded by FWorkerGuard. Run and done procedures are
 * called outside that guard, so they may call the executor themselves. Cancelling a waiting task
 * runs its done procedure on the cancelling thread, whereas a running task is only marked and has
 * to look at its state itself.
 */
#include "talvik/UExecutor.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>

// shared_from_this needs the task to be held by a shared_ptr already, as Post does with
// make_shared.
void TTaskEntity::TaskRuning()
{
    if (RuningProc)
        RuningProc(shared_from_this());
}

void TTaskEntity::TaskDone()
{
    if (DoneProc)
        DoneProc(shared_from_this());
}

namespace {

void RunDone(const IWorkerTaskPtr &ATask)
{
    // An exception leaving the worker's thread function would end the process, so standard ones
    // are logged here.
    try {
        ATask->TaskDone();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("Executor done procedure error. info = ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

TBrimThreadPool::TBrimThreadPool()
{
    FWorker = std::thread([this] { DoCreateThread(); });
}

TBrimThreadPool::~TBrimThreadPool()
{
    {
        // The flag is set under the guard so that the worker cannot miss it between testing its
        // condition and going to sleep. Tasks still waiting are dropped without their done
        // procedure.
        std::lock_guard lock(FWorkerGuard);
        FIsQuit = true;
        for (auto &t : FTaskRuningList)
            t->SetState(stInterrupt);
    }
    FWorkerEvent.notify_all();
    // Wait for the worker so nothing it uses is freed under it.
    if (FWorker.joinable())
        FWorker.join();
}

void TBrimThreadPool::AddTask(const IWorkerTaskPtr &ATask)
{
    AssertTrue(ATask != nullptr, QStringLiteral("The task is not assigned."));
    {
        std::lock_guard lock(FWorkerGuard);
        // The state is set before the task is queued, since the worker runs only tasks it finds in
        // stWaiting.
        ATask->SetState(stWaiting);
        FTaskWaitingList.push_back(ATask);
    }
    FWorkerEvent.notify_one();
}

void TBrimThreadPool::DoCreateThread()
{
    for (;;) {
        IWorkerTaskPtr task;
        {
            std::unique_lock lock(FWorkerGuard);
            // The condition also covers spurious wake-ups and tasks queued before the wait began.
            // Quitting is tested first, so a filled queue does not delay the end.
            FWorkerEvent.wait(lock, [this] { return FIsQuit || !FTaskWaitingList.empty(); });
            if (FIsQuit)
                return;
            task = FTaskWaitingList.front();
            FTaskWaitingList.pop_front();
            // Both lists change under one lock, so TerminateTask finds a picked task in one of
            // them at any moment.
            FTaskRuningList.push_back(task);
        }
        // TerminateTask may have marked the task since it was picked; its run procedure is then
        // skipped, but the done procedure still follows.
        if (task->GetState() == stWaiting) {
            task->SetState(stRuning);
            try {
                task->TaskRuning();
            } catch (...) {
                // A failing item must not stop the worker.
            }
            task->SetState(stDone);
        }
        RunDone(task);
        std::lock_guard lock(FWorkerGuard);
        FTaskRuningList.erase(std::remove(FTaskRuningList.begin(), FTaskRuningList.end(), task),
                              FTaskRuningList.end());
    }
}

void TBrimThreadPool::RemoveTask(const IWorkerTaskPtr &ATask)
{
    if (!ATask)
        return;
    bool removed = false;
    {
        std::lock_guard lock(FWorkerGuard);
        const auto it = std::find(FTaskWaitingList.begin(), FTaskWaitingList.end(), ATask);
        if (it != FTaskWaitingList.end()) {
            FTaskWaitingList.erase(it);
            removed = true;
        }
    }
    // Whoever takes the task off the waiting list under the guard runs its done procedure, so the
    // worker cannot run it as well. A task already picked is left alone.
    if (removed)
        RunDone(ATask);
}

void TBrimThreadPool::TerminateTask(const IWorkerTaskPtr &ATask)
{
    if (!ATask)
        return;
    bool removed = false;
    {
        std::lock_guard lock(FWorkerGuard);
        const auto it = std::find(FTaskWaitingList.begin(), FTaskWaitingList.end(), ATask);
        if (it != FTaskWaitingList.end()) {
            FTaskWaitingList.erase(it);
            ATask->SetState(stInterrupt);
            removed = true;
        } else if (std::find(FTaskRuningList.begin(), FTaskRuningList.end(), ATask) != FTaskRuningList.end()) {
            ATask->SetState(stInterrupt);
        }
    }
    // Outside the guard, so a done procedure may post again.
    if (removed)
        RunDone(ATask);
}

void TBrimThreadPool::TerminateAllTask()
{
    std::deque<IWorkerTaskPtr> moved;
    {
        std::lock_guard lock(FWorkerGuard);
        for (auto &t : FTaskRuningList)
            if (t->GetState() == stRuning)
                t->SetState(stInterrupt);
        // Swapping empties the queue in one step, and tasks posted from the done procedures below
        // go into the fresh queue instead of being cancelled too.
        moved.swap(FTaskWaitingList);
    }
    // The newest goes first: with A, B, C waiting, the done procedures run for C, B, A.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        (*it)->SetState(stInterrupt);
        RunDone(*it);
    }
}

namespace {

std::mutex GPoolLock;
std::unique_ptr<TBrimThreadPool> GPool;

void ShutdownAtExit()
{
    TExecutor::Shutdown();
}


// Without ACreate the answer may be null, which lets the cancelling calls do nothing rather than
// start a worker.
TBrimThreadPool *CurrentPool(bool ACreate)
{
    std::lock_guard lock(GPoolLock);
    if (!GPool && ACreate) {
        GPool = std::make_unique<TBrimThreadPool>();
        // Stop the worker before the application object goes.
        if (QCoreApplication::instance())
            qAddPostRoutine(ShutdownAtExit);
    }
    return GPool.get();
}

} // namespace

IWorkerTaskPtr TExecutor::Post(TTaskProc ATaskRuningProc, TTaskProc ATaskDoneProc)
{
    auto task = std::make_shared<TTaskEntity>();
    task->RuningProc = std::move(ATaskRuningProc);
    task->DoneProc = std::move(ATaskDoneProc);
    CurrentPool(true)->AddTask(task);
    return task;
}

IWorkerTaskPtr TExecutor::PostForUI(TTaskProc ATaskRuningProc, TTaskProc ATaskDoneProc, QObject *AContext)
{
    QPointer<QObject> context(AContext);
    // Posted to the application object and checked there: the context may be
    // freed on the UI thread at any moment while the worker runs.
    auto done = [context, ATaskDoneProc = std::move(ATaskDoneProc)](const IWorkerTaskPtr &ATask) {
        // Without an application object there is no event loop to deliver to, so the done
        // procedure is dropped.
        if (!ATaskDoneProc || !QCoreApplication::instance())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context, ATaskDoneProc, ATask] {
                // This runs on the application object's thread; a null or already destroyed
                // context skips the procedure.
                if (context)
                    ATaskDoneProc(ATask);
            },
            Qt::QueuedConnection);
    };
    return Post(std::move(ATaskRuningProc), std::move(done));
}

void TExecutor::Remove(const IWorkerTaskPtr &ATask)
{
    if (auto *pool = CurrentPool(false))
        pool->RemoveTask(ATask);
}

void TExecutor::TerminateTask(const IWorkerTaskPtr &ATask)
{
    if (auto *pool = CurrentPool(false))
        pool->TerminateTask(ATask);
}

void TExecutor::TerminateAllTask()
{
    if (auto *pool = CurrentPool(false))
        pool->TerminateAllTask();
}

void TExecutor::Shutdown()
{
    // Declared outside the locked block, so the pool is destroyed after GPoolLock is released. Its
    // destructor waits for the running task, and a procedure of that task calling Post would
    // otherwise block on the lock forever.
    std::unique_ptr<TBrimThreadPool> pool;
    {
        std::lock_guard lock(GPoolLock);
        pool = std::move(GPool);
    }
}
