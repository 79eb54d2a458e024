/*
 * Runs an interaction as nested workers: a behaviour worker owns target workers, these own command
 * workers, and one manager owns the behaviour workers. Starts go down this tree; ends come back up
 * through OnFinish, and a level is done when as many distinct senders have reported as it has
 * items. Parallel levels start their items in a loop, sequences start the next item from the
 * handler of the previous end. An end can arrive while Start or Terminate is still on the stack,
 * so the loops look at FState again between steps. InstallInteractionRuntime must run first, since
 * it binds the parsers and the starter.
 */
#include "interactions/runtime/UBrimInteractiveWorker.h"

#include "components/basic/UBrimPopupPanel.h"
#include "components/core/UBrimComRunControl.h"
#include "components/core/UBrimComBase.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

void LogRuntimeError(const QString &AWhere, const std::exception &AError)
{
    TLogger::GetInstance()->Error(AWhere + QStringLiteral(": ") + QString::fromUtf8(AError.what()));
}

// Calls the handler of a worker; a copy, since the handler may replace it.
void Report(const TInteractionFinishEvent &AHandler, QObject *ASender, bool IsByTerminate)
{
    if (const TInteractionFinishEvent handler = AHandler)
        handler(ASender, IsByTerminate);
}

// Runs a component's procedure; an error ends in the log, not in the event
// loop.
void RunProc(const TParserProc &AProc, const char *AWhat)
{
    // An unset procedure is a normal case, since a parser may install only some of them.
    if (!AProc)
        return;
    try {
        AProc();
    } catch (const std::exception &e) {
        LogRuntimeError(QString::fromLatin1(AWhat), e);
    }
}

} // namespace

// ====================================================================== command worker

TInteractiveCommandWorker::TInteractiveCommandWorker(TInteractiveCommand *ACommand, TBrimComponent *ATargetCom,
                                                     bool IsDoRecovery)
    : FCommand(ACommand), FCmdName(ACommand ? ACommand->CmdName : QString()), FTargetCom(ATargetCom),
      FIsDoRecovery(IsDoRecovery)
{
    // A name without a parser class leaves FParser null, and Start then reports a terminated end.
    // The name is kept apart from the command so that it can still be read once the command is
    // gone.
    if (const TBrimInteractiveCmdParserClass cls = TInteractiveCommandFactory::GetParserClass(FCmdName)) {
        FParser = cls();
        FParser->Command = ACommand;
        FParser->TargetCom = ATargetCom;
        FParser->IsDoRecovery = IsDoRecovery;
    }
}

// The animations belong to the target component and may outlive this worker. Their OnFinish
// handlers capture this, so they are taken off here.
TInteractiveCommandWorker::~TInteractiveCommandWorker()
{
    FDelayTimer.Stop();
    for (const QPointer<TBrimFloatAni> &a : std::as_const(FAniItems))
        if (a)
            a->OnFinish = nullptr;
}

// Returns false only when the parser rejects the command, and then no end is reported: the caller
// has to settle that. True means that OnFinish has reported the end, perhaps already before the
// return, or will do so later.
bool TInteractiveCommandWorker::Start()
{
    if (FState == wsRunning)
        return true;
    TInteractiveCommand *cmd = FCommand.Get();
    if (!cmd || !FParser) {
        // The command went with rebuilt interaction data.
        Finish(true);
        // True although nothing ran, because the end has been reported; false would make the
        // caller cut off the commands that follow.
        return true;
    }
    FAniItems.clear();
    FFinishedAnis.clear();
    FAnyTerminated = false;
    FState = wsNone;
    // The parser lives as long as the worker. Without this a second run could play a procedure
    // that only the first run installed.
    FParser->DirectProc = nullptr;
    FParser->AniBeginProc = nullptr;
    FParser->AniEndProc = nullptr;
    try {
        FParser->ParseCommand(FAniItems);
    } catch (const std::exception &e) {
        // A target of the wrong kind (read from a damaged file): the caller
        // decides what else runs.
        LogRuntimeError(QStringLiteral("TInteractiveCommandWorker.Start ") + FCmdName, e);
        // The parser may have raised after it had already created some animations.
        ReleaseAnimations();
        return false;
    }
    // Set before anything acts, because RunAnimations, ActDirectly and AniFinished return at once
    // in another state.
    FState = wsRunning;
    // The command itself may go while its animations run: its kind is read
    // now.
    FAnimated = FParser->IsNeedAniWork();
    // Connected once per worker, so a restarted worker does not get the signal twice.
    if (FTargetCom && !FTargetWatch)
        FTargetWatch = connect(FTargetCom.data(), &QObject::destroyed, this, [this] {
            // QObject emits destroyed from within its destructor. The end is reported one clock
            // turn later, so that no handler runs in the middle of the deletion.
            AniClock().CallAfter(0, this, [this] { TargetLost(); });
        });
    const bool animated = FAnimated;
    // An animated command for which the parser made no animations ends at once, without its delay
    // and without its begin and end procedures. It counts as a normal end, so a sequence goes on.
    if (animated && FAniItems.isEmpty()) {
        ReleaseAnimations();
        Finish(false);
        return true;
    }
    const int delay = cmd->UsedDelay;
    // With a delay of 0 the work happens inside Start, and a direct command has then reported its
    // end before Start returns.
    if (delay < 1) {
        if (animated)
            RunAnimations();
        else
            ActDirectly();
        return true;
    }
    // Only the flag is captured, not cmd: the command may be gone when the timer fires.
    FDelayTimer.Start(delay, this, [this, animated] {
        if (animated)
            RunAnimations();
        else
            ActDirectly();
    });
    return true;
}

void TInteractiveCommandWorker::RunAnimations()
{
    if (FState != wsRunning)
        return;
    if (!FTargetCom) {
        // The target went during the delay: nothing is acted on.
        ReleaseAnimations();
        Finish(true);
        return;
    }
    // Runs before the first animation starts, and after the delay rather than at Start.
    RunProc(FParser->AniBeginProc, "AniBeginProc");
    const TBrimAniList anis = FAniItems;
    // The handlers are attached in a pass of their own, before the first animation starts, so an
    // animation that ends inside its Start is counted too.
    for (const QPointer<TBrimFloatAni> &a : anis)
        if (a) {
            // A duration of 0 is raised to 0.001 so that the animation has an interval to run
            // through; other values stay.
            if (a->Duration == 0)
                a->Duration = 0.001;
            a->OnFinish = [this](TBrimFloatAni *AAni) { AniFinished(AAni); };
        }
    int missing = 0;
    for (const QPointer<TBrimFloatAni> &a : anis) {
        // The procedures of an earlier animation's end may have stopped this run, and then the
        // rest must not start.
        if (FState != wsRunning)
            return;
        if (a)
            a->Start();
        else
            ++missing;
    }
    // Animations freed before they ran count as ended.
    if (missing > 0 && FState == wsRunning && FFinishedAnis.size() + missing >= FAniItems.size()) {
        // With three animations, one freed and two already ended inside Start, 2 + 1 reaches 3 and
        // the run ends here as terminated, since no further end would arrive.
        ReleaseAnimations();
        Finish(true);
    }
}

void TInteractiveCommandWorker::ActDirectly()
{
    if (FState != wsRunning)
        return;
    // A target or command that went during the delay gives a terminated end, and the direct
    // procedure is not run.
    if (!FTargetCom || !FCommand) {
        Finish(true);
        return;
    }
    // Copied because the fire branch runs it after Finish, and a new Start would clear the one in
    // the parser.
    const TParserProc proc = FParser->DirectProc;
    // Here the end is reported before the procedure runs. If this was the target's last command,
    // the target worker is then idle, and IsComBusy no longer refuses an interaction started by
    // that component on its account.
    if (TInteractiveCommandFactory::IsFire(FCmdName)) {
        // The component plays its own interaction: this command is done.
        Finish(false);
        // Looked at again, since the handlers called by Finish may have removed either one.
        if (FTargetCom && FCommand)
            RunProc(proc, "DirectProc");
        return;
    }
    RunProc(proc, "DirectProc");
    Finish(false);
}

// Collects the ends of the animations, counting each animation once. The run ends with the last of
// them, and a single terminated animation makes the whole run a terminated one.
void TInteractiveCommandWorker::AniFinished(TBrimFloatAni *AAni)
{
    if (FState != wsRunning || FFinishedAnis.contains(AAni))
        return;
    FFinishedAnis.insert(AAni);
    if (AAni->IsFinishByTernimate)
        FAnyTerminated = true;
    if (FFinishedAnis.size() < FAniItems.size())
        return;
    // The flag and the end procedure are taken out first; the state is then left before the
    // procedure runs, so nothing it sets off counts towards this run.
    const bool terminated = FAnyTerminated;
    const TParserProc endProc = FParser->AniEndProc;
    ReleaseAnimations();
    FState = wsNone;
    // After a termination the end procedure is skipped, as it belongs to a run that reached its
    // final values.
    if (!terminated && FTargetCom && FAnimated)
        RunProc(endProc, "AniEndProc");
    Finish(terminated);
}

void TInteractiveCommandWorker::TargetLost()
{
    // The call comes a clock turn after the target went, and the run may have ended by itself in
    // between.
    if (FState != wsRunning)
        return;
    FDelayTimer.Stop();
    ReleaseAnimations();
    Finish(true);
}

void TInteractiveCommandWorker::ReleaseAnimations()
{
    for (const QPointer<TBrimFloatAni> &a : std::as_const(FAniItems))
        if (a) {
            // The handler goes first, so a released animation can no longer report to this worker.
            a->OnFinish = nullptr;
            // Deletion is deferred because this is also reached from the animation's own OnFinish,
            // where deleting it at once would destroy an object still in use.
            a->deleteLater();
        }
    FAniItems.clear();
    FFinishedAnis.clear();
}

void TInteractiveCommandWorker::Finish(bool IsByTerminate)
{
    // The state is cleared before the report, so a handler finds the worker idle and may start it
    // again.
    FState = wsNone;
    Report(OnFinish, this, IsByTerminate);
}

void TInteractiveCommandWorker::Terminate()
{
    // A command that is not running still reports a terminated end. When a sequence of three is
    // stopped during its second command, the third has not begun; its report here brings the
    // target's count to three.
    if (FState != wsRunning) {
        Finish(true);
        return;
    }
    // The delay is still pending, so the animations have not started and would not report an end
    // themselves.
    if (FDelayTimer.IsActive()) {
        FDelayTimer.Stop();
        ReleaseAnimations();
        Finish(true);
        return;
    }
    // A copy, because the end of the last animation empties FAniItems while this loop is still
    // going.
    const TBrimAniList anis = FAniItems;
    for (const QPointer<TBrimFloatAni> &a : anis) {
        if (FState != wsRunning)
            return;
        if (a && a->Running())
            a->Ternimate();
    }
    // Nothing left that would report the end.
    if (FState == wsRunning) {
        ReleaseAnimations();
        Finish(true);
    }
}

// ====================================================================== target worker

TInteractiveTargetWorker::TInteractiveTargetWorker(TInteractiveTarget *ATarget)
    : FTarget(ATarget), FTargetID(ATarget ? ATarget->TargetID : QString()),
      FTargetCom(ATarget ? ATarget->TargetCom() : nullptr), FSourceCom(ATarget ? ATarget->SourceCom() : nullptr)
{
}

TInteractiveTargetWorker::~TInteractiveTargetWorker() = default;

// Shifts the delays by one place around the list, so that a sequence played backwards keeps its
// pauses. Delays 100, 200, 300 become 200, 300, 100. Run from the back, the third command waits
// 100, the second 300 and the first 200, so the pause between two commands is the same as on the
// way forward. A call with false turns the list back to 100, 200, 300.
void TInteractiveTargetWorker::RotateDelays(bool AToFront)
{
    TInteractiveTarget *t = FTarget.Get();
    if (!t || t->CommandItems.Count() < 2)
        return;
    const int n = t->CommandItems.Count();
    if (AToFront) {
        const int first = t->CommandItems[0]->UsedDelay;
        for (int i = 0; i < n - 1; ++i)
            t->CommandItems[i]->UsedDelay = t->CommandItems[i + 1]->UsedDelay;
        t->CommandItems[n - 1]->UsedDelay = first;
    } else {
        const int last = t->CommandItems[n - 1]->UsedDelay;
        // Goes from the back, so that each value is read before it is overwritten.
        for (int i = n - 1; i > 0; --i)
            t->CommandItems[i]->UsedDelay = t->CommandItems[i - 1]->UsedDelay;
        t->CommandItems[0]->UsedDelay = last;
    }
}

// Builds a worker for each command that takes part and starts all of them or the first of the
// sequence. False means that a command was rejected and that Cut has shortened the list; the
// caller must then call SettleCut or drop this worker, because no end has been reported for it.
bool TInteractiveTargetWorker::Start()
{
    if (FState == wsRunning)
        return true;
    TInteractiveTarget *t = FTarget.Get();
    if (!t) {
        Finish(true);
        return true;
    }
    FState = wsNone;
    FTerminating = false;
    FCutShort = false;
    FFinished.clear();
    FItems.clear();
    FExecMode = t->ExecMode;
    // Runs alternate when IsAutoRecovery is set: the first plays the commands, Complete turns
    // ShouldRecovery over, and the next run undoes them.
    FIsRecovery = t->IsAutoRecovery && t->ShouldRecovery;
    // Must come before the workers start, since they read UsedDelay; Complete turns the delays
    // back.
    if (FIsRecovery && FExecMode == emSequence)
        RotateDelays(true);
    for (const auto &c : t->CommandItems) {
        // Commands left out here get no worker, so they do not count towards the end of the
        // target.
        if (!c->IsChecked || !TInteractiveCommandFactory::GetParserClass(c->CmdName))
            continue;
        auto worker = std::make_unique<TInteractiveCommandWorker>(c.get(), FTargetCom, FIsRecovery);
        worker->OnFinish = [this](QObject *ASender, bool ATerm) { CommandFinished(ASender, ATerm); };
        FItems.push_back(std::move(worker));
    }
    if (FItems.empty()) {
        Finish(false);
        return true;
    }
    // Set before the first Start, because CommandFinished ignores an end that arrives in another
    // state.
    FState = wsRunning;
    if (FExecMode == emParallel) {
        std::vector<TInteractiveCommandWorker *> items;
        for (const auto &w : FItems)
            items.push_back(w.get());
        for (size_t i = 0; i < items.size(); ++i) {
            // A procedure run inside the previous Start may have stopped this target.
            if (FState != wsRunning)
                break;
            if (!items[i]->Start()) {
                Cut(i);
                return false;
            }
        }
    } else if (!(FIsRecovery ? FItems.back() : FItems.front())->Start()) {
        // The first of a sequence: nothing of it has run.
        Cut(0);
        return false;
    }
    return true;
}

// Drops the rejected command and those after it. If the third of five is rejected, two stay and
// the target is done when both have ended. No end is reported here, only by SettleCut.
void TInteractiveTargetWorker::Cut(size_t AIndex)
{
    // Commands from the rejected one on never ran: they are not waited for.
    FCutShort = true;
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(AIndex), FItems.end());
    if (FItems.empty())
        FState = wsNone;
}

// Reports the end that Cut left open. With no commands left this is at once. If the remaining ones
// had all ended before the rejection, no further end would come, so the target is completed here;
// otherwise CommandFinished completes it later.
void TInteractiveTargetWorker::SettleCut()
{
    if (FItems.empty()) {
        Finish(false);
        return;
    }
    if (FState == wsRunning && FFinished.size() >= static_cast<qsizetype>(FItems.size()))
        Complete(false);
}

void TInteractiveTargetWorker::CommandFinished(QObject *ASender, bool IsByTerminate)
{
    // Late and repeated ends are dropped, such as the one a finished command reports when
    // Terminate reaches it.
    if (FState != wsRunning || FFinished.contains(ASender))
        return;
    FFinished.insert(ASender);
    const int n = static_cast<int>(FItems.size());
    const int done = static_cast<int>(FFinished.size());
    if (done >= n) {
        // The flag passed up is that of the command that ended last.
        Complete(IsByTerminate);
        return;
    }
    // Parallel commands have been started by Start already, and during a termination the loop in
    // Terminate reaches the rest.
    if (FExecMode != emSequence || FTerminating)
        return;
    if (IsByTerminate) {
        // A command of the sequence was stopped: the rest does not run, and
        // the target ends as terminated instead of waiting for ever.
        Terminate();
        return;
    }
    // A recovery run goes backwards. With three commands, after one end the next index is 1 both
    // ways; after two ends it is 2 forwards and 0 (3 - 2 - 1) in recovery.
    const int next = FIsRecovery ? n - done - 1 : done;
    if (next >= 0 && next < n) {
        TInteractiveCommandWorker *w = FItems[static_cast<size_t>(next)].get();
        // Later in a sequence a rejected command only has no effect.
        if (!w->Start())
            CommandFinished(w, false);
    }
}

// Closes a run whose commands have all ended. The recovery turn changes also after a termination,
// and the delays are turned back while FIsRecovery still tells that Start had rotated them.
void TInteractiveTargetWorker::Complete(bool IsByTerminate)
{
    if (TInteractiveTarget *t = FTarget.Get()) {
        t->IsLoop = false;
        // A run cut short is no full run: its recovery turn stays.
        if (t->IsAutoRecovery && !FCutShort) {
            if (FIsRecovery && FExecMode == emSequence)
                RotateDelays(false);
            t->ShouldRecovery = !t->ShouldRecovery;
        }
    }
    Finish(IsByTerminate);
}

void TInteractiveTargetWorker::Finish(bool IsByTerminate)
{
    // FItems is left alone, because this may be called from the end handler of one of those
    // workers.
    FState = wsNone;
    FTerminating = false;
    FFinished.clear();
    Report(OnFinish, this, IsByTerminate);
}

void TInteractiveTargetWorker::Terminate()
{
    if (FState != wsRunning) {
        Finish(true);
        return;
    }
    // Set before the loop; otherwise the first end reported would make CommandFinished start the
    // next command of the sequence.
    FTerminating = true;
    std::vector<TInteractiveCommandWorker *> items;
    for (const auto &w : FItems)
        items.push_back(w.get());
    for (TInteractiveCommandWorker *w : items) {
        if (FState != wsRunning)
            return;
        w->Terminate();
    }
}

TInteractiveCommandWorker *TInteractiveTargetWorker::FindCommand(const QString &ACmdName) const
{
    for (const auto &w : FItems)
        if (w->CmdName() == ACmdName)
            return w.get();
    return nullptr;
}

// ====================================================================== behaviour worker

TInteractiveWorker::TInteractiveWorker(TBrimComponent *ASourceCom) : FSource(ASourceCom)
{
    // The ID is a GUID without braces, followed by "_source_" and the class name of the source, or
    // by a lone "_" when there is no source.
    FID = NewGUIDString();
    FID.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    FID += ASourceCom ? QStringLiteral("_source_") + QString::fromLatin1(ASourceCom->metaObject()->className())
                      : QStringLiteral("_");
    if (ASourceCom)
        // A source that goes takes its interaction data with it: the run
        // stops on the next clock turn.
        connect(ASourceCom, &QObject::destroyed, this, [this] {
            AniClock().CallAfter(0, this, [this] {
                if (FState == wsRunning)
                    Terminate();
            });
        });
}

TInteractiveWorker::~TInteractiveWorker() = default;

void TInteractiveWorker::Reset()
{
    FState = wsNone;
    FTerminating = false;
    FFinished.clear();
}

// Builds a worker for each checked target and starts them by the behaviour's mode. A null
// behaviour or a worker already running returns without any report; otherwise the end comes
// through OnFinish, also when an error is raised.
void TInteractiveWorker::Start(TInteractiveBehaviour *ABehaviour)
{
    FBehaviour = TLiveRef<TInteractiveBehaviour>(ABehaviour);
    if (!ABehaviour || FState == wsRunning)
        return;
    Reset();
    FItems.clear();
    try {
        FExecMode = ABehaviour->ExecMode;
        for (const auto &t : ABehaviour->TargetItems) {
            if (!t->IsChecked)
                continue;
            auto worker = std::make_unique<TInteractiveTargetWorker>(t.get());
            worker->OnFinish = [this](QObject *ASender, bool ATerm) { TargetFinished(ASender, ATerm); };
            // The target learns its source before a command acts on it.
            if (TBrimComponent *com = t->TargetCom())
                com->SetInteractiveSourceCom(FSource);
            FItems.push_back(std::move(worker));
        }
        if (FItems.empty()) {
            Finish(false);
            return;
        }
        // As with the commands, the state comes first, so that an end inside Start is counted.
        FState = wsRunning;
        if (FExecMode == emParallel) {
            std::vector<TInteractiveTargetWorker *> items;
            for (const auto &w : FItems)
                items.push_back(w.get());
            for (size_t i = 0; i < items.size(); ++i) {
                if (FState != wsRunning)
                    break;
                if (!items[i]->Start()) {
                    // What started before the rejected command keeps
                    // running; nothing after it starts.
                    Cut(i);
                    return;
                }
            }
        } else if (!FItems.front()->Start()) {
            Cut(0);
        }
    } catch (const std::exception &e) {
        LogRuntimeError(QStringLiteral("TInteractiveWorker.Start"), e);
        // Reported as an end, so the manager does not wait for ever.
        Finish(false);
    }
}

// Shortens the behaviour after a target's Start returned false. A rejected target at index 1 is
// kept, leaving two items, if RanAnything holds, because its earlier commands are still to be
// waited for; otherwise only the target at index 0 stays.
void TInteractiveWorker::Cut(size_t AIndex)
{
    TInteractiveTargetWorker *rejected = FItems[AIndex].get();
    const size_t keep = rejected->RanAnything() ? AIndex + 1 : AIndex;
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(keep), FItems.end());
    if (FItems.empty()) {
        // Nothing ran: the end is reported, so the manager does not wait.
        Finish(false);
        return;
    }
    // Called after the list is shortened, so that an end reported from here is compared with the
    // new count.
    if (keep > AIndex)
        rejected->SettleCut();
    // SettleCut may already have ended the behaviour, hence the state. This covers targets that
    // had all ended before the cut, after which no handler would be called again.
    if (FState == wsRunning && FFinished.size() >= static_cast<qsizetype>(FItems.size())) {
        if (TInteractiveBehaviour *b = FBehaviour.Get())
            b->IsLoop = false;
        Finish(false);
    }
}

// SettleCut reports the end at once or leaves it to the commands still running. Either way
// TargetFinished hears of it and moves the sequence on.
void TInteractiveWorker::StartTarget(size_t AIndex)
{
    TInteractiveTargetWorker *w = FItems[AIndex].get();
    // Later in a sequence a rejected command only has no effect.
    if (!w->Start())
        w->SettleCut();
}

void TInteractiveWorker::TargetFinished(QObject *ASender, bool IsByTerminate)
{
    if (FState != wsRunning || FFinished.contains(ASender))
        return;
    FFinished.insert(ASender);
    const int n = static_cast<int>(FItems.size());
    const int done = static_cast<int>(FFinished.size());
    if (done >= n) {
        if (TInteractiveBehaviour *b = FBehaviour.Get())
            b->IsLoop = false;
        Finish(IsByTerminate);
        return;
    }
    if (FExecMode != emSequence || FTerminating)
        return;
    // Terminate also reaches the targets not yet started, and their reports complete the count.
    if (IsByTerminate) {
        // One target of the sequence was stopped: the behaviour ends as
        // terminated instead of waiting for ever.
        Terminate();
        return;
    }
    // Targets run forwards, also in recovery. The number of ends is the next index: after the
    // first of three, index 1 starts.
    StartTarget(static_cast<size_t>(done));
}

void TInteractiveWorker::Finish(bool IsByTerminate)
{
    Reset();
    Report(OnFinish, this, IsByTerminate);
}

void TInteractiveWorker::Terminate()
{
    // An idle worker still reports a terminated end; the manager drops it if that worker has been
    // counted.
    if (FState != wsRunning) {
        Finish(true);
        return;
    }
    // Keeps TargetFinished from starting the next target while the loop below stops them one by
    // one.
    FTerminating = true;
    std::vector<TInteractiveTargetWorker *> items;
    for (const auto &w : FItems)
        items.push_back(w.get());
    for (TInteractiveTargetWorker *w : items) {
        if (FState != wsRunning)
            return;
        w->Terminate();
    }
}

TInteractiveCommandWorker *TInteractiveWorker::FindCommand(const QString &ACmdName) const
{
    for (const auto &t : FItems)
        if (TInteractiveCommandWorker *c = t->FindCommand(ACmdName))
            return c;
    return nullptr;
}

// ====================================================================== manager

TInteractiveManager::TInteractiveManager()
{
    // The clock must outlive the manager's timers.
    AniClock();
}

TInteractiveManager::~TInteractiveManager()
{
    // The handlers go first, so that no worker reports to a manager that is being destroyed.
    for (const auto &w : FActive)
        w->OnFinish = nullptr;
    FActive.clear();
    ClearTrashPool();
}

TInteractiveManager &InteractiveManager()
{
    static TInteractiveManager manager;
    return manager;
}

// A component is busy as the source of a running worker or as the target of a running target
// worker. A target that has ended is free again, even while the rest of its behaviour runs.
bool TInteractiveManager::IsComBusy(const TBrimComponent *ACom) const
{
    if (!ACom)
        return false;
    for (const auto &w : FActive) {
        if (w->State() != wsRunning)
            continue;
        if (w->Source() == ACom)
            return true;
        for (const auto &t : w->Items())
            if (t->State() == wsRunning && t->TargetCom() == ACom)
                return true;
    }
    return false;
}

// Checks whether the interaction may run and puts it off by StartDeferral; no worker exists yet
// when this returns.
void TInteractiveManager::Start(const QString &AEventType, TBrimComponent *ASourceCom,
                                TInteractiveBehaviour *Bahaviour, TBrimComponent *RootSource)
{
    Q_UNUSED(RootSource)
    if (!Bahaviour || !ASourceCom || IsComBusy(ASourceCom))
        return;
    TInteractiveTarget *first = nullptr;
    // Counting down leaves the first target in first. One busy target refuses the whole start,
    // unless the source has a command that terminates what runs on it.
    for (int i = Bahaviour->TargetItems.Count() - 1; i >= 0; --i) {
        TInteractiveTarget *t = Bahaviour->TargetItems[i];
        first = t;
        TBrimComponent *com = t->TargetCom();
        if (com && IsComBusy(com) && !ASourceCom->HasTerminteCmd(com))
            return;
    }
    // A second load event for the same first target is ignored until the list is cleared at the
    // end of the runs or by a dropped start.
    if (AEventType == QLatin1String("atLoad") && first) {
        const QString id = first->TargetCom() ? first->TargetCom()->ID() : first->TargetID;
        if (FLoadingTargetList.contains(id))
            return;
        FLoadingTargetList.append(id);
    }
    // A TerminateAll during the deferral sets the flag again, and DeferredStart then drops this
    // start.
    FIsTerminate = false;
    QPointer<TBrimComponent> source = ASourceCom;
    // The source, the behaviour and the target may go before the deferred call, so only references
    // that notice this are handed over.
    TLiveRef<TInteractiveBehaviour> behaviour(Bahaviour);
    QPointer<TBrimComponent> firstCom = first ? first->TargetCom() : nullptr;
    AniClock().CallAfter(StartDeferral, this,
                         [this, source, behaviour, firstCom] { DeferredStart(source, behaviour, firstCom); });
}

void TInteractiveManager::ParkIdleWorkers()
{
    for (auto it = FActive.begin(); it != FActive.end();) {
        if ((*it)->State() == wsNone) {
            FFinished.remove(it->get());
            // Idle workers are moved, not destroyed; ClearTrashPool frees them later.
            FTrash.push_back(std::move(*it));
            it = FActive.erase(it);
        } else {
            ++it;
        }
    }
}

// Repeats the checks of Start, because two starts for one source can both pass them before either
// has a worker. The second is then turned away here.
void TInteractiveManager::DeferredStart(QPointer<TBrimComponent> ASource, TLiveRef<TInteractiveBehaviour> ABehaviour,
                                        QPointer<TBrimComponent> AFirstTarget)
{
    // A start that creates no worker leaves the manager running only for
    // the workers that still run (their ends must still be counted), and
    // drops its load guard when nothing runs that would clear it.
    auto dropped = [this] {
        for (const auto &w : FActive)
            if (w->State() == wsRunning)
                return;
        FState = wsNone;
        FFinished.clear();
        FLoadingTargetList.clear();
    };
    if (!ASource) {
        dropped();
        return;
    }
    // A busy first target is let through when the source stops what runs on
    // it, as at the start itself.
    const bool targetBusy = AFirstTarget && IsComBusy(AFirstTarget) && !ASource->HasTerminteCmd(AFirstTarget);
    if (targetBusy || IsComBusy(ASource)) {
        LogVariant(AFirstTarget ? AFirstTarget->TypeID() : ASource->TypeID());
        dropped();
        return;
    }
    ParkIdleWorkers();
    // Only workers that have not ended are left in FActive, so counting begins anew.
    FFinished.clear();
    // The behaviour may have gone with rebuilt interaction data meanwhile.
    TInteractiveBehaviour *behaviour = ABehaviour.Get();
    if (FIsTerminate || !behaviour) {
        dropped();
        return;
    }
    auto worker = std::make_unique<TInteractiveWorker>(ASource);
    TInteractiveWorker *w = worker.get();
    // The worker is listed and the manager marked as running before the start. A behaviour without
    // checked targets ends inside w->Start, and WorkerFinished would ignore that end if FState
    // were still wsNone.
    FActive.push_back(std::move(worker));
    FState = wsRunning;
    w->OnFinish = [this](QObject *ASender, bool ATerm) { WorkerFinished(ASender, ATerm); };
    w->Start(behaviour);
}

void TInteractiveManager::WorkerFinished(QObject *ASender, bool IsByTerminate)
{
    // A worker's end counts once, also when a finished worker is terminated.
    if (FState == wsNone || FFinished.contains(ASender))
        return;
    FFinished.insert(ASender);
    auto *worker = static_cast<TInteractiveWorker *>(ASender);
    if (TBrimComponent *source = worker->Source()) {
        // An error from the component is logged here, so the ends are still counted.
        try {
            source->doAfterInteractionFinish(IsByTerminate);
        } catch (const std::exception &e) {
            LogRuntimeError(QStringLiteral("doAfterInteractionFinish"), e);
        }
    }
    // The manager is done only when all the active workers have reported. The flag it passes on is
    // that of the last one.
    for (const auto &w : FActive)
        if (!FFinished.contains(w.get()))
            return;
    FState = wsNone;
    FFinished.clear();
    // The list is emptied before the procedures run: each runs once, and one registered meanwhile
    // waits for the next end.
    const std::vector<std::function<void()>> extra = std::exchange(FExtraFinishProcs, {});
    for (const auto &proc : extra)
        RunProc(proc, "extra finish procedure");
    Report(OnFinish, this, IsByTerminate);
    // Cleared after OnFinish, so a load event raised by that handler for a listed target is still
    // ignored.
    FLoadingTargetList.clear();
    if (IsByTerminate)
        RunProc(TerminateFinishProc, "TerminateFinishProc");
}

void TInteractiveManager::TerminateAll()
{
    // Set even when nothing runs, because a deferred start may be pending and must be dropped.
    FIsTerminate = true;
    if (FState != wsRunning)
        return;
    // A list of its own, since the procedures run at an end may change FActive.
    std::vector<TInteractiveWorker *> workers;
    for (const auto &w : FActive)
        workers.push_back(w.get());
    for (TInteractiveWorker *w : workers)
        w->Terminate();
}

void TInteractiveManager::TerminateWorker(TInteractiveWorker *AWorker)
{
    // The pointer is only compared until it is found in FActive, so one that has left the list is
    // not followed.
    for (const auto &w : FActive)
        if (w.get() == AWorker) {
            AWorker->Terminate();
            return;
        }
}

void TInteractiveManager::TerminateHoveredWorker(TBrimComponent *ASourceCom)
{
    for (const auto &w : FActive)
        if (w->Source() == ASourceCom && w->FindCommand(InteractiveCmdNames::Hover)) {
            w->Terminate();
            return;
        }
}

void TInteractiveManager::TerminateWorkerByTargetCom(TBrimComponent *ATerminateSourceCom, TBrimComponent *ATargetCom)
{
    if (FState != wsRunning || !ATargetCom)
        return;
    try {
        const QString id = ATargetCom->ID();
        QList<QPointer<TInteractiveTargetWorker>> found;
        // Targets are matched by ID, and those started by the terminating source itself are
        // spared. They are collected first, because ending one may change the lists searched here;
        // a worker destroyed meanwhile reads as null.
        for (const auto &w : FActive)
            for (const auto &t : w->Items())
                if (t->TargetID() == id && t->SourceCom() != ATerminateSourceCom && !found.contains(t.get()))
                    found << t.get();
        for (const QPointer<TInteractiveTargetWorker> &t : found)
            if (t)
                t->Terminate();
    } catch (const std::exception &e) {
        LogRuntimeError(QStringLiteral("TerminateWorkerByTargetCom"), e);
    }
}

void TInteractiveManager::RegisterExtraFinishProc(std::function<void()> AProc)
{
    FExtraFinishProcs.push_back(std::move(AProc));
}

TInteractiveWorker *TInteractiveManager::FindWorkerBySourceCom(TBrimComponent *ASourceCom) const
{
    for (const auto &w : FActive)
        if (w->Source() == ASourceCom)
            return w.get();
    return nullptr;
}

// Destroys the parked workers, so it must not be called from code that one of them is still
// running.
void TInteractiveManager::ClearTrashPool()
{
    try {
        for (const auto &w : FTrash)
            w->OnFinish = nullptr;
        FTrash.clear();
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TInteractiveManager.ClearTrashPool Error!"));
    }
    FTrash.clear();
}

// Lists each target component of the active workers once, whatever the state of its worker.
QList<TBrimComponent *> TInteractiveManager::RunningTargets() const
{
    QList<TBrimComponent *> result;
    for (const auto &w : FActive)
        for (const auto &t : w->Items())
            if (TBrimComponent *c = t->TargetCom())
                if (!result.contains(c))
                    result << c;
    return result;
}

// Connects this runtime to the rest of the program. The parsers are bound first: without a parser
// class a command gets no worker, and a behaviour would end without doing anything.
void InstallInteractionRuntime()
{
    RegisterInteractiveCmdParsers();
    RegisterInteractionStarter([](const QString &AEventType, TBrimComponent *ASourceCom, TBrimComponent *ARootSource,
                                  TInteractiveBehaviour *ABehaviour) {
        InteractiveManager().Start(AEventType, ASourceCom, ABehaviour, ARootSource);
    });
    RegisterPopupRuntimeBusy([] { return InteractiveManager().State() == wsRunning; });
    TInteractionRunControl control;
    control.IsRunning = [] { return InteractiveManager().State() == wsRunning; };
    control.TerminateAllThen = [](std::function<void()> AThen) {
        // The procedure stays in place after its run; the flag keeps a later
        // termination from running it again.
        auto done = std::make_shared<bool>(false);
        // Installed before TerminateAll, as the ends can arrive inside that call. The flag is
        // shared, so copies of the procedure count as one and AThen runs at most once.
        InteractiveManager().TerminateFinishProc = [done, AThen = std::move(AThen)] {
            if (std::exchange(*done, true))
                return;
            AThen();
        };
        InteractiveManager().TerminateAll();
    };
    RegisterInteractionRunControl(std::move(control));
}
