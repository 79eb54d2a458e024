#pragma once
// Frees removed components later, one batch per timer tick, so a removal made
// inside a component's own handler never frees it under its own feet. Never
// more than two batches wait after a tick.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class TBrimComponentDelayFreeQueue : public QObject
{
    Q_OBJECT

public:
    explicit TBrimComponentDelayFreeQueue(QObject *AOwner = nullptr);
    ~TBrimComponentDelayFreeQueue() override;

    // Takes ownership of the objects; an empty list does nothing.
    void PushDelayFreeQueue(const QList<QObject *> &AList);
    int DelayFreeTime() const { return FDelayFreeTime; }
    void SetDelayFreeTime(int AValue);
    // Frees every waiting batch now.
    void Clear();

    int BatchCount() const { return static_cast<int>(FInstanceList.size()); }
    bool IsTimerActive() const { return FTimer->isActive(); }
    // Milliseconds until the next tick, -1 with the timer off.
    int RemainingTime() const { return FTimer->remainingTime(); }
    // The tick handler; public so that tests and the root group can drive it.
    void DoTimer();

private:
    void FreeOldestBatch();

    QTimer *FTimer;
    int FDelayFreeTime = 3000;
    // A batch may hold an object that an earlier one already freed (a group
    // and its child): guarded pointers keep such an object from being freed
    // twice.
    QList<QList<QPointer<QObject>>> FInstanceList;
};
