#pragma once
// The one clock that interaction delays, deferred starts and animations read.
// The program runs it on real time. Tests and brimtool's play command switch
// it to virtual time and move it forward themselves: due calls and animation
// frames then run in time order during Advance, and nothing ever sleeps.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TBrimFloatAni;

class TBrimAniClock : public QObject
{
    Q_OBJECT
public:
    // Animations are drawn this often.
    static constexpr qint64 FrameInterval = 16;

    TBrimAniClock();
    ~TBrimAniClock() override;

    // Milliseconds since the clock started (virtual time starts at 0).
    qint64 Now() const;
    bool IsVirtual() const { return FVirtual; }
    // Switches between virtual and real time. Pending calls and running
    // animations keep their remaining time.
    void SetVirtual(bool AValue);
    // Virtual time only: moves the clock forward, running every call and
    // animation frame that falls due on the way, in time order.
    void Advance(qint64 AMilliseconds);
    // Lets a caller that waits for an animation pass time: on real time it
    // handles events (blocking until one comes), on virtual time it advances
    // one frame.
    void WaitSlice();

    // Runs the procedure once after the time; dropped when the context (if
    // any) is destroyed first. Answers an ID for Cancel.
    quint64 CallAfter(qint64 AMilliseconds, QObject *AContext, std::function<void()> AProc);
    void Cancel(quint64 AId);
    bool IsPending(quint64 AId) const;
    int PendingCount() const { return static_cast<int>(FCalls.size()); }

    // The running animations the clock ticks.
    void AddAni(TBrimFloatAni *AAni);
    void RemoveAni(TBrimFloatAni *AAni);
    int RunningAniCount() const;

private:
    struct TCall
    {
        quint64 Id;
        qint64 Due;
        QPointer<QObject> Context;
        bool HasContext;
        std::function<void()> Proc;
    };

    void Service();
    void Reschedule();
    qint64 NextEventTime(qint64 ALimit) const;
    void Rebase(qint64 AFrom, qint64 ATo);

    QElapsedTimer FReal;
    qint64 FVirtualNow = 0;
    bool FVirtual = false;
    bool FInService = false;
    quint64 FNextId = 1;
    std::vector<TCall> FCalls; // by due time, then by ID
    std::vector<TBrimFloatAni *> FAnis;
    QTimer FWake;
};

// The process-wide clock.
TBrimAniClock &AniClock();

// A one-shot timer on the clock, owned by its user; stopping or freeing it
// drops the pending tick.
class TBrimAniTimer
{
public:
    TBrimAniTimer() = default;
    TBrimAniTimer(const TBrimAniTimer &) = delete;
    TBrimAniTimer &operator=(const TBrimAniTimer &) = delete;
    ~TBrimAniTimer() { Stop(); }

    // The context (may be null) drops the tick when it is destroyed.
    void Start(qint64 AMilliseconds, QObject *AContext, std::function<void()> AProc);
    void Stop();
    bool IsActive() const;
    qint64 Interval() const { return FInterval; }

private:
    quint64 FId = 0;
    qint64 FInterval = 0;
};
