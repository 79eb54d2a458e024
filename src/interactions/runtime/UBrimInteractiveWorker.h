#pragma once
// The interaction runtime of the preview. A trigger on a component hands one
// behaviour to the manager, which plays it as a tree of workers mirroring the
// data: a behaviour worker per started behaviour, a target worker per checked
// target, a command worker per checked command. Command workers parse their
// command, wait for its delay on the animation clock, run its animations or
// its direct action and report upwards; targets run their commands in
// parallel or in sequence, and a target with automatic recovery plays its
// commands backwards with the recorded undo values on every second run.
//
// Components, the interaction data and the animations can go while a run is
// under way (a page is closed, a popup rebuilds its commands). Workers hold
// them weakly, react to their loss on the next clock turn, and touch no data
// and run no hook of a component that is gone.
#include "components/core/UBrimComBase.h"
#include "interactions/UBrimAniClock.h"
#include "interactions/UBrimInteractiveData.h"
#include "interactions/runtime/UBrimInteractiveCmdParse.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>


using TInteractionFinishEvent = std::function<void(QObject *Sender, bool IsByTerminate)>;

// The parts of the interaction tree a worker reads: a pointer and a token
// that tells whether the item still exists.
template <class T>
class TLiveRef
{
public:
    TLiveRef() = default;
    explicit TLiveRef(T *AItem) : FItem(AItem), FLife(AItem ? AItem->Life() : std::weak_ptr<const void>()) {}
    T *Get() const { return FItem && !FLife.expired() ? FItem : nullptr; }
    T *operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T *FItem = nullptr;
    std::weak_ptr<const void> FLife;
};

class TInteractiveCommandWorker : public QObject
{
    Q_OBJECT
public:
    TInteractiveCommandWorker(TInteractiveCommand *ACommand, TBrimComponent *ATargetCom, bool IsDoRecovery);
    ~TInteractiveCommandWorker() override;

    // False when the parser rejects the command: nothing ran and nothing is
    // reported.
    bool Start();
    void Terminate();

    TInteractionFinishEvent OnFinish;
    TInteractiveCommand *Command() const { return FCommand.Get(); }
    QString CmdName() const { return FCmdName; }
    TBrimComponent *TargetCom() const { return FTargetCom; }
    TBrimInteractiveCmdParser *Parser() const { return FParser.get(); }
    TInteractiveWorkStateType State() const { return FState; }
    bool IsDoRecovery() const { return FIsDoRecovery; }
    bool IsDelaying() const { return FDelayTimer.IsActive(); }
    const TBrimAniList &AniItems() const { return FAniItems; }

private:
    void RunAnimations();
    void ActDirectly();
    void AniFinished(TBrimFloatAni *AAni);
    void TargetLost();
    void ReleaseAnimations();
    void Finish(bool IsByTerminate);

    TLiveRef<TInteractiveCommand> FCommand;
    QString FCmdName;
    QPointer<TBrimComponent> FTargetCom;
    std::unique_ptr<TBrimInteractiveCmdParser> FParser;
    TBrimAniTimer FDelayTimer;
    TBrimAniList FAniItems;
    QSet<TBrimFloatAni *> FFinishedAnis;
    bool FAnyTerminated = false;
    bool FAnimated = false;
    TInteractiveWorkStateType FState = wsNone;
    bool FIsDoRecovery = false;
    QMetaObject::Connection FTargetWatch;
};

class TInteractiveTargetWorker : public QObject
{
    Q_OBJECT
public:
    explicit TInteractiveTargetWorker(TInteractiveTarget *ATarget);
    ~TInteractiveTargetWorker() override;

    // False when a command is rejected while starting: the commands started
    // before it keep running, the rest never runs, and the end is left to
    // SettleCut.
    bool Start();
    void Terminate();
    TInteractiveCommandWorker *FindCommand(const QString &ACmdName) const;
    // After a rejected start: ends now when nothing is left running.
    void SettleCut();
    bool RanAnything() const { return !FItems.empty(); }

    TInteractionFinishEvent OnFinish;
    TInteractiveTarget *Target() const { return FTarget.Get(); }
    QString TargetID() const { return FTargetID; }
    TBrimComponent *TargetCom() const { return FTargetCom; }
    TBrimComponent *SourceCom() const { return FSourceCom; }
    TInteractiveWorkStateType State() const { return FState; }
    bool IsRecoveryRun() const { return FIsRecovery; }
    bool TargetItemsTerminating() const { return FTerminating; }
    int ItemFinishCount() const { return static_cast<int>(FFinished.size()); }
    const std::vector<std::unique_ptr<TInteractiveCommandWorker>> &Items() const { return FItems; }

private:
    void CommandFinished(QObject *ASender, bool IsByTerminate);
    void Complete(bool IsByTerminate);
    void Cut(size_t AIndex);
    void RotateDelays(bool AToFront);
    void Finish(bool IsByTerminate);

    TLiveRef<TInteractiveTarget> FTarget;
    QString FTargetID;
    QPointer<TBrimComponent> FTargetCom;
    QPointer<TBrimComponent> FSourceCom;
    std::vector<std::unique_ptr<TInteractiveCommandWorker>> FItems;
    QSet<QObject *> FFinished;
    TInteractiveWorkStateType FState = wsNone;
    TInteractiveExecuteMode FExecMode = emSequence;
    bool FIsRecovery = false;
    bool FTerminating = false;
    bool FCutShort = false;
};

class TInteractiveWorker : public QObject
{
    Q_OBJECT
public:
    explicit TInteractiveWorker(TBrimComponent *ASourceCom);
    ~TInteractiveWorker() override;

    void Start(TInteractiveBehaviour *ABehaviour);
    void Terminate();
    TInteractiveCommandWorker *FindCommand(const QString &ACmdName) const;

    TInteractionFinishEvent OnFinish;
    const QString &ID() const { return FID; }
    TBrimComponent *Source() const { return FSource; }
    TInteractiveBehaviour *Behaviour() const { return FBehaviour.Get(); }
    TInteractiveWorkStateType State() const { return FState; }
    bool TargetItemsTerminating() const { return FTerminating; }
    int ItemFinishCount() const { return static_cast<int>(FFinished.size()); }
    const std::vector<std::unique_ptr<TInteractiveTargetWorker>> &Items() const { return FItems; }

private:
    void TargetFinished(QObject *ASender, bool IsByTerminate);
    void StartTarget(size_t AIndex);
    void Cut(size_t AIndex);
    void Finish(bool IsByTerminate);
    void Reset();

    QString FID;
    QPointer<TBrimComponent> FSource;
    TLiveRef<TInteractiveBehaviour> FBehaviour;
    std::vector<std::unique_ptr<TInteractiveTargetWorker>> FItems;
    QSet<QObject *> FFinished;
    TInteractiveWorkStateType FState = wsNone;
    TInteractiveExecuteMode FExecMode = emParallel;
    bool FTerminating = false;
};

class TInteractiveManager : public QObject
{
    Q_OBJECT
public:
    // The start of a behaviour waits this long (the click that caused it is
    // handled first).
    static constexpr int StartDeferral = 10;

    TInteractiveManager();
    ~TInteractiveManager() override;

    // RootSource is accepted and not used.
    void Start(const QString &AEventType, TBrimComponent *ASourceCom, TInteractiveBehaviour *Bahaviour,
               TBrimComponent *RootSource);
    void TerminateAll();
    void TerminateWorker(TInteractiveWorker *AWorker);
    void TerminateHoveredWorker(TBrimComponent *ASourceCom);
    void TerminateWorkerByTargetCom(TBrimComponent *ATerminateSourceCom, TBrimComponent *ATargetCom);
    void RegisterExtraFinishProc(std::function<void()> AProc);
    TInteractiveWorker *FindWorkerBySourceCom(TBrimComponent *ASourceCom) const;
    void ClearTrashPool();

    // A component is busy while a running worker plays a behaviour of it or
    // animates it as a target.
    bool IsComBusy(const TBrimComponent *ACom) const;

    TInteractiveWorkStateType State() const { return FState; }
    bool IsTerminate() const { return FIsTerminate; }
    int ItemFinishCount() const { return static_cast<int>(FFinished.size()); }
    const QStringList &LoadingTargetList() const { return FLoadingTargetList; }
    int ActiveCount() const { return static_cast<int>(FActive.size()); }
    int TrashCount() const { return static_cast<int>(FTrash.size()); }
    const std::vector<std::unique_ptr<TInteractiveWorker>> &ActiveWorkers() const { return FActive; }
    // Every component the running workers aim at, in start order.
    QList<TBrimComponent *> RunningTargets() const;

    TInteractionFinishEvent OnFinish;
    std::function<void()> TerminateFinishProc;

private:
    void DeferredStart(QPointer<TBrimComponent> ASource, TLiveRef<TInteractiveBehaviour> ABehaviour,
                       QPointer<TBrimComponent> AFirstTarget);
    void WorkerFinished(QObject *ASender, bool IsByTerminate);
    void ParkIdleWorkers();

    TInteractiveWorkStateType FState = wsNone;
    bool FIsTerminate = false;
    QStringList FLoadingTargetList;
    std::vector<std::unique_ptr<TInteractiveWorker>> FActive;
    std::vector<std::unique_ptr<TInteractiveWorker>> FTrash;
    std::vector<std::function<void()>> FExtraFinishProcs;
    QSet<QObject *> FFinished;
};

// The runtime of the program.
TInteractiveManager &InteractiveManager();

// Makes the runtime the components' interaction starter and the popups'
// busy test, and binds the parsers to the command table.
void InstallInteractionRuntime();
