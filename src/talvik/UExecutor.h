#pragma once
// Background work items run one at a time, in posting order, on a single
// worker thread. Items can be withdrawn while waiting or asked to stop.
#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

enum TTaskState { stPending, stWaiting, stRuning, stInterrupt, stDone };

class IWorkerTask
{
public:
    virtual ~IWorkerTask() = default;
    virtual void SetState(TTaskState AState) = 0;
    virtual TTaskState GetState() const = 0;
    virtual void TaskRuning() = 0;
    virtual void TaskDone() = 0;
};

using IWorkerTaskPtr = std::shared_ptr<IWorkerTask>;
using TTaskProc = std::function<void(const IWorkerTaskPtr &ATask)>;

class TDefaultTaskEntity : public IWorkerTask, public std::enable_shared_from_this<TDefaultTaskEntity>
{
public:
    void SetState(TTaskState AState) override { FState = AState; }
    TTaskState GetState() const override { return FState; }

private:
    std::atomic<TTaskState> FState{stPending};
};

class TTaskEntity : public TDefaultTaskEntity
{
public:
    void TaskRuning() override;
    void TaskDone() override;

    TTaskProc RuningProc;
    TTaskProc DoneProc;
};

class TBrimThreadPool
{
public:
    TBrimThreadPool();
    ~TBrimThreadPool();

    void AddTask(const IWorkerTaskPtr &ATask);
    void RemoveTask(const IWorkerTaskPtr &ATask);
    void TerminateTask(const IWorkerTaskPtr &ATask);
    void TerminateAllTask();

    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value; }
    int MaxSize() const { return FMaxSize; }
    void SetMaxSize(int Value) { FMaxSize = Value; }

private:
    void DoCreateThread();

    bool FIsQuit = false;
    int FMinSize = 1;
    int FMaxSize = 4;
    std::mutex FWorkerGuard;
    std::condition_variable FWorkerEvent;
    std::deque<IWorkerTaskPtr> FTaskWaitingList;
    std::deque<IWorkerTaskPtr> FTaskRuningList;
    std::thread FWorker;
};

class TExecutor
{
public:
    static IWorkerTaskPtr Post(TTaskProc ATaskRuningProc, TTaskProc ATaskDoneProc);
    // As Post, but the done procedure runs on the thread of AContext (the UI
    // thread), and not at all when AContext is freed first.
    static IWorkerTaskPtr PostForUI(TTaskProc ATaskRuningProc, TTaskProc ATaskDoneProc, QObject *AContext);
    static void Remove(const IWorkerTaskPtr &ATask);
    static void TerminateTask(const IWorkerTaskPtr &ATask);
    static void TerminateAllTask();
    // Stops the worker and frees the pool; the next Post makes a new one.
    static void Shutdown();
};
