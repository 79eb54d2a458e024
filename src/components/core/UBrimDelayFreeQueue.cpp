/*
 * Deletes objects later, in batches, instead of at the moment they are handed over. Each non-empty
 * push becomes one batch, and a timer tick frees the oldest ones first. The timer runs only while
 * batches wait, and clearing the queue frees everything at once.
 */
#include "components/core/UBrimDelayFreeQueue.h"

#include "talvik/TalvikLogger.h"

TBrimComponentDelayFreeQueue::TBrimComponentDelayFreeQueue(QObject *AOwner)
    : QObject(AOwner), FTimer(new QTimer(this))
{
    FTimer->setInterval(FDelayFreeTime);
    connect(FTimer, &QTimer::timeout, this, &TBrimComponentDelayFreeQueue::DoTimer);
}

TBrimComponentDelayFreeQueue::~TBrimComponentDelayFreeQueue()
{
    Clear();
    FTimer->stop();
}

void TBrimComponentDelayFreeQueue::PushDelayFreeQueue(const QList<QObject *> &AList)
{
    if (AList.isEmpty())
        return;
    QList<QPointer<QObject>> batch;
    batch.reserve(AList.size());
    // A QPointer turns null if its object is destroyed elsewhere during the wait, and deleting
    // null later does nothing.
    for (QObject *o : AList)
        batch.append(QPointer<QObject>(o));
    FInstanceList.append(batch);
    // Switched on, not started again: pushes coming faster than the interval
    // must not keep the waiting batches from ever being freed.
    if (!FTimer->isActive())
        FTimer->start();
}

void TBrimComponentDelayFreeQueue::SetDelayFreeTime(int AValue)
{
    if (AValue == FDelayFreeTime)
        return;
    FDelayFreeTime = AValue;
    FTimer->setInterval(AValue);
}

void TBrimComponentDelayFreeQueue::FreeOldestBatch()
{
    // The batch leaves the list before its objects are deleted, so a destructor that pushes to or
    // clears this queue never meets the batch being freed.
    QList<QPointer<QObject>> batch = FInstanceList.takeFirst();
    while (!batch.isEmpty()) {
        QPointer<QObject> o = batch.takeFirst();
        delete o.data();
    }
}

void TBrimComponentDelayFreeQueue::DoTimer()
{
    // Runs on every way out of the tick, after the batches are freed, so the timer state follows
    // what is left in the list.
    struct TTimerState
    {
        TBrimComponentDelayFreeQueue *Q;
        ~TTimerState()
        {
            if (Q->FInstanceList.isEmpty())
                Q->FTimer->stop();
            else if (!Q->FTimer->isActive())
                Q->FTimer->start();
        }
    } finally{this};
    if (!FInstanceList.isEmpty()) {
        FreeOldestBatch();
        TLogger::GetInstance()->Trace(QStringLiteral("TBrimComponentDelayFreeQueue free one, Count = ")
                                      + QString::number(FInstanceList.size()));
    }
    // Limits the backlog: with five batches waiting, the step above frees one and this loop two
    // more, leaving two.
    while (FInstanceList.size() > 2)
        FreeOldestBatch();
}

void TBrimComponentDelayFreeQueue::Clear()
{
    // Stops the timer after the loop, because a destructor run there may push a batch and start it
    // again.
    struct TStop
    {
        QTimer *T;
        ~TStop() { T->stop(); }
    } finally{FTimer};
    while (!FInstanceList.isEmpty())
        FreeOldestBatch();
}
