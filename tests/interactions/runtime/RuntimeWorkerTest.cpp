// The interaction runtime's workers and manager: sequences and automatic
// recovery, termination, the busy and load guards, the start deferral, and
// components freed while their interaction runs.
#include "RuntimeFixture.h"

#include "components/basic/UBrimContentPanel.h"
#include "components/basic/UBrimPopupPanel.h"

using namespace runtimefixture;

namespace {

// The tests build components on a page, connect them with AddCmd, switch the preview on, fire an
// event and move the clock by hand, then read positions, Manager().State() and RunEnds. RunEnds
// gets one entry when the last active run is over, not one per worker: true after a termination,
// false after a natural end. A fired run does not begin at once but after
// TInteractiveManager::StartDeferral, so the times in the tests have to allow for it.
class Runtime : public RuntimePage
{
protected:
    TBrimComponent *Button(float AX = 500) { return New(QStringLiteral("Button"), QRectF(AX, 500, 80, 30)); }
    // With the default position X starts at 0, so the X read after a move is the distance covered:
    // 200 after one default move, 400 after two.
    TBrimComponent *Shape(float AX = 0, float AY = 0)
    {
        return New(QStringLiteral("Shape"), QRectF(AX, AY, 100, 40));
    }
    static QList<int> Delays(TInteractiveTarget *ATarget)
    {
        // UsedDelay is the delay a run applied, which differs from the configured Delay once a
        // sequence plays backwards. The list follows the order of the items, not the order of
        // play.
        QList<int> d;
        for (const auto &c : ATarget->CommandItems)
            d << c->UsedDelay;
        return d;
    }
};

TEST_F(Runtime, SequenceWithRecoveryPlaysBackwardsWithRotatedDelays)
{
    TBrimComponent *source = Button();
    TBrimComponent *target = Shape();
    // Three direct moves of 1, 10 and 100 after 0, 300 and 600 ms.
    int i = 0;
    // The steps 1, 10 and 100 make every sum name the moves behind it: 11 is the first two, 111
    // all three.
    for (int by : {1, 10, 100})
        AddCmd(source, target, QStringLiteral("Move"), {{"ByX", by}, {"AniInterpolation", 0}, {"Delay", 300 * i++}});
    TInteractiveTarget *t = TargetOf(source, target);
    ASSERT_EQ(t->ExecMode, emSequence);
    t->IsAutoRecovery = true;
    SetPreview(true);

    Fire(source);
    Advance(TInteractiveManager::StartDeferral);
    EXPECT_EQ(target->X(), 1);
    Advance(300);
    EXPECT_EQ(target->X(), 11);
    // In a sequence a delay counts from the end of the step before, so the third move comes at 300
    // + 600 = 900 ms, not at 600.
    Advance(600);
    EXPECT_EQ(target->X(), 111);
    EXPECT_EQ(Manager().State(), wsNone);

    // Backwards: the third at once, the second after 600, the first after 300.
    Fire(source);
    Advance(TInteractiveManager::StartDeferral);
    EXPECT_EQ(target->X(), 11);
    // Item order again: the first command now waits 300, the second 600 and the third 0. The 600
    // ms that lay between the second and third moves forwards lie between them backwards too.
    EXPECT_EQ(Delays(t), QList<int>({300, 600, 0}));
    // Stopping at 599 and then adding 1 ms pins the step to its exact millisecond; the pair 299
    // and 1 below does the same.
    Advance(599);
    EXPECT_EQ(target->X(), 11);
    Advance(1);
    EXPECT_EQ(target->X(), 1);
    Advance(299);
    EXPECT_EQ(target->X(), 1);
    Advance(1);
    EXPECT_EQ(target->X(), 0);
    EXPECT_EQ(Delays(t), QList<int>({0, 300, 600}));
    EXPECT_FALSE(t->ShouldRecovery) << "the next trigger plays forwards again";
    EXPECT_EQ(RunEnds, QList<bool>({false, false}));
}

TEST_F(Runtime, TerminateStopsAnotherSourcesAnimationButNotItsOwn)
{
    TBrimComponent *a = Button(300);
    TBrimComponent *b = Button(500);
    TBrimComponent *target = Shape();
    AddCmd(a, target, QStringLiteral("Move"), {{"AniDuration", 1000}});
    // B turns the target and stops everything else on it. Every component
    // declares "Terminate" to act directly.
    AddCmd(b, target, QStringLiteral("Rotate"), {{"AniDuration", 1000}});
    TInteractiveCommand *stop = AddCmd(b, target, QStringLiteral("Terminate"));
    ASSERT_TRUE(stop->Params.HasParam(QStringLiteral("AniInterpolation")));
    EXPECT_EQ(stop->GetValue(QStringLiteral("AniInterpolation")).toInt(), 0);
    // Targets start as sequences, where Terminate would wait until the turn of 1000 ms had ended.
    // In parallel both commands begin together.
    TargetOf(b, target)->ExecMode = emParallel;
    SetPreview(true);

    Fire(a);
    Advance(TInteractiveManager::StartDeferral + 500);
    // The default move covers 200, so 500 of 1000 ms give 100.
    EXPECT_NEAR(target->X(), 100, 0.01);
    Fire(b);
    Advance(TInteractiveManager::StartDeferral);
    const float stoppedAt = target->X();
    // A's move goes on while B waits out its deferral and covers another 2, which is 10 ms at 0.2
    // per ms. The stop takes effect when B's worker starts, not when B is fired.
    EXPECT_NEAR(stoppedAt, 102, 0.01);
    EXPECT_EQ(RunEnds, QList<bool>()) << "B still runs";
    Advance(2000);
    EXPECT_EQ(target->X(), stoppedAt) << "A's move stopped where it was";
    EXPECT_NEAR(target->RotationAngle(), 90, 0.01) << "B's own turn played to its end";
    // Two workers ran, but there is one entry, made when B finished. It is false although A's move
    // was cut short.
    EXPECT_EQ(RunEnds, QList<bool>({false}));
}

// The counterpart of the test above: B has no Terminate for the target, so its click is dropped
// and not queued. Had it run late, Y would have become 100 within the 1000 ms that follow.
TEST_F(Runtime, WithoutTerminateABusyTargetRefusesAnotherSource)
{
    TBrimComponent *a = Button(300);
    TBrimComponent *b = Button(500);
    TBrimComponent *target = Shape();
    AddCmd(a, target, QStringLiteral("Move"), {{"AniDuration", 400}});
    AddCmd(b, target, QStringLiteral("Move"), {{"ByX", 0}, {"ByY", 100}});
    SetPreview(true);
    Fire(a);
    Advance(100);
    Fire(b);
    Advance(1000);
    EXPECT_EQ(target->X(), 200);
    EXPECT_EQ(target->Y(), 0);
}

TEST_F(Runtime, ABusySourceIsRefused)
{
    TBrimComponent *source = Button();
    TBrimComponent *target = Shape();
    AddCmd(source, target, QStringLiteral("Move"), {{"AniDuration", 400}});
    SetPreview(true);
    Fire(source);
    Advance(100);
    EXPECT_TRUE(Manager().IsComBusy(source));
    Fire(source);
    Advance(1000);
    // A second run would have added another 200, because moves are relative to the present
    // position.
    EXPECT_EQ(target->X(), 200);
    EXPECT_EQ(RunEnds, QList<bool>({false}));
    // Idle again: the next click runs.
    Fire(source);
    Advance(1000);
    EXPECT_EQ(target->X(), 400);
}

TEST_F(Runtime, LoadRunsOncePerTargetWhileInteractionsRun)
{
    TBrimComponent *a = Button(300);
    TBrimComponent *b = Button(500);
    TBrimComponent *target = Shape();
    for (TBrimComponent *source : {a, b})
        AddCmd(source, target, QStringLiteral("Move"), {{"ByX", 50}}, QStringLiteral("atLoad"));
    SetPreview(true);
    Fire(a, QStringLiteral("atLoad"));
    Fire(b, QStringLiteral("atLoad"));
    // The target is listed as soon as the event is fired, before the deferral has passed. That is
    // why the second source is refused although no worker runs yet.
    EXPECT_EQ(Manager().LoadingTargetList(), QStringList({target->ID()}));
    Advance(1000);
    EXPECT_EQ(target->X(), 50);
    EXPECT_TRUE(Manager().LoadingTargetList().isEmpty());
    // The guard holds for the time of the run, not for the whole preview: once the list is empty,
    // a further load event moves the target from 50 to 100.
    Fire(b, QStringLiteral("atLoad"));
    Advance(1000);
    EXPECT_EQ(target->X(), 100);
}

TEST_F(Runtime, TerminateAllDuringTheDeferralCreatesNoWorker)
{
    TBrimComponent *source = Button();
    TBrimComponent *target = Shape();
    AddCmd(source, target, QStringLiteral("Move"));
    SetPreview(true);
    Fire(source);
    // One millisecond before the start is due, the run exists as a pending call. TerminateAll has
    // to cancel that too, or the move would begin after everything was reported as stopped.
    Advance(TInteractiveManager::StartDeferral - 1);
    Manager().TerminateAll();
    Advance(1000);
    EXPECT_EQ(Manager().ActiveCount(), 0);
    EXPECT_EQ(Manager().State(), wsNone);
    EXPECT_EQ(target->X(), 0);
}

TEST_F(Runtime, AWorkersEndCountsOnceWhenItIsTerminatedAgain)
{
    TBrimComponent *a = Button(300);
    TBrimComponent *b = Button(500);
    TBrimComponent *fast = Shape(0, 0);
    TBrimComponent *slow = Shape(0, 100);
    AddCmd(a, fast, QStringLiteral("Move"), {{"AniDuration", 100}});
    AddCmd(b, slow, QStringLiteral("Move"), {{"AniDuration", 1000}});
    SetPreview(true);
    Fire(a);
    Fire(b);
    Advance(300);
    // The fast move ended after about 110 ms, yet its worker is still counted here and can be
    // found by its source. ActiveCount is therefore no measure of what is still moving; State()
    // is.
    ASSERT_EQ(Manager().ActiveCount(), 2);
    TInteractiveWorker *finished = Manager().FindWorkerBySourceCom(a);
    ASSERT_NE(finished, nullptr);
    ASSERT_EQ(finished->State(), wsNone);
    // If ending a finished worker lowered the count of running ones again, the manager would
    // report the end of all runs while the slow move still plays.
    Manager().TerminateWorker(finished);
    Manager().TerminateWorker(finished);
    EXPECT_EQ(Manager().State(), wsRunning) << "B still runs";
    EXPECT_TRUE(RunEnds.isEmpty());
    Advance(1000);
    EXPECT_NEAR(slow->X(), 200, 0.01);
    EXPECT_EQ(RunEnds, QList<bool>({false}));
}

TEST_F(Runtime, ATargetFreedDuringItsDelayOrAnimationEndsItsCommandAsTerminated)
{
    for (bool duringDelay : {true, false}) {
        SCOPED_TRACE(duringDelay ? "delay" : "animation");
        // RunEnds carries over from one round to the next, so it is emptied before each.
        RunEnds.clear();
        TBrimComponent *source = Button();
        TBrimComponent *target = Shape();
        AddCmd(source, target, QStringLiteral("Move"), {{"Delay", 300}});
        SetPreview(true);
        Fire(source);
        // The deferral of 10 ms and the delay of 300 ms end at 310 ms: at 100 the command still
        // waits, at 400 the move is 90 ms old.
        Advance(duringDelay ? 100 : 400);
        delete target;
        Advance(2000);
        EXPECT_EQ(Manager().State(), wsNone);
        // A lost target counts as a termination, so the end is still reported and the source
        // becomes free.
        EXPECT_EQ(RunEnds, QList<bool>({true}));
        EXPECT_FALSE(Manager().IsComBusy(source));
        delete source;
    }
}

TEST_F(Runtime, ASourceFreedMidRunStopsItsRunWithoutHooks)
{
    // 5 ms falls inside the deferral, when no worker exists yet; at 100 ms the move is under way
    // and has covered about 45 of its 200.
    for (int when : {5, 100}) {
        SCOPED_TRACE(when);
        RunEnds.clear();
        TBrimComponent *source = Button();
        TBrimComponent *target = Shape();
        AddCmd(source, target, QStringLiteral("Move"), {{"AniDuration", 400}});
        SetPreview(true);
        Fire(source);
        Advance(when);
        delete source;
        Advance(1000);
        EXPECT_EQ(Manager().State(), wsNone);
        EXPECT_LT(target->X(), 200) << "the move stopped";
        EXPECT_FALSE(Manager().IsComBusy(target));
        delete target;
    }
}

TEST_F(Runtime, RebuiltInteractionDataDoesNotBreakARunningWorker)
{
    TBrimComponent *source = Button();
    TBrimComponent *target = Shape();
    AddCmd(source, target, QStringLiteral("Move"), {{"AniDuration", 400}});
    // With automatic recovery the end of a run also concerns the target's recovery state, so the
    // worker's last step is tried after the data has been cleared, not just its animation.
    TargetOf(source, target)->IsAutoRecovery = true;
    SetPreview(true);
    Fire(source);
    Advance(100);
    // The worker has 300 ms and more still to play. It must reach its end without relying on the
    // interaction data it was started from.
    source->ClearInteractiveDatas();
    Advance(1000);
    EXPECT_EQ(Manager().State(), wsNone);
    EXPECT_EQ(RunEnds, QList<bool>({false}));
}

TEST_F(Runtime, APopupCommandOpensThePopupThroughItsOwnInteraction)
{
    TBrimComponent *button = Button();
    auto *popup = dynamic_cast<TBrimPopupPanelBase *>(Root->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(0, 0),
                                                                         false, QString()));
    ASSERT_NE(popup, nullptr);
    popup->SetAniType(dnFade);
    // The button's command merely asks for the new state. The popup then plays its opening as an
    // interaction with itself as the source, which is why the button is idle and the popup busy
    // further down.
    AddCmd(button, popup, QStringLiteral("Popup State Change"), {{"Value", int(psPopup)}});
    SetPreview(true);
    Fire(button);
    Advance(TInteractiveManager::StartDeferral);
    // Reported done before the popup starts: the button is free again.
    EXPECT_FALSE(Manager().IsComBusy(button));
    // The popup's own run passes through a second deferral before its fade begins. After 100 ms
    // the opacity is 0.5, so the fade takes 200 ms.
    Advance(TInteractiveManager::StartDeferral + 100);
    EXPECT_TRUE(Manager().IsComBusy(popup));
    EXPECT_NEAR(popup->Content()->Opacity(), 0.5, 0.01) << "half-way through the fade";
    // A click outside waits while the runtime plays.
    popup->HandleRootMouseDown(QPointF(790, 590));
    EXPECT_TRUE(popup->IsOpening());
    // The remaining 100 ms of the fade and some to spare. The checks that follow show that the
    // earlier click outside was ignored and not kept for later.
    Advance(200);
    EXPECT_TRUE(popup->Content()->IsShow());
    EXPECT_TRUE(popup->Content()->Visible());
    EXPECT_TRUE(popup->IsMouseDownHooked());
    EXPECT_EQ(popup->InteractiveSourceCom(), button);
    // The same click as before now closes the popup, because nothing is playing any more.
    popup->HandleRootMouseDown(QPointF(790, 590));
    Advance(100);
    EXPECT_FALSE(popup->Content()->Visible());
}

TEST_F(Runtime, SwitchingAContentPanelChecksTheIndex)
{
    TBrimComponent *button = Button();
    auto *panel = dynamic_cast<TBrimContentPanel *>(Root->CreateNewCom(QStringLiteral("ContentPanel"), QPointF(0, 0),
                                                                       false, QString()));
    ASSERT_NE(panel, nullptr);
    panel->AddItem();
    panel->AddItem();
    const int items = static_cast<int>(panel->Items().size());
    ASSERT_GE(items, 2);
    panel->SetSelectedIndex(0);
    TInteractiveCommand *cmd = AddCmd(button, panel, QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 1}});
    SetPreview(true);
    Fire(button);
    Advance(500);
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    // Out of range: the index stays.
    cmd->SetValue(QStringLiteral("SelecedIndex"), items + 3);
    Fire(button);
    Advance(500);
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    EXPECT_EQ(Manager().State(), wsNone);
}

// A behaviour and a target never repeat: their loop flags read false after
// the first run. A move of no duration still animates (over a thousandth of
// a second) and reports its end.
TEST_F(Runtime, ARunClearsTheLoopFlagsAndAZeroDurationStillEnds)
{
    TBrimComponent *source = Button();
    TBrimComponent *target = Shape();
    AddCmd(source, target, QStringLiteral("Move"), {{"ByX", 50}, {"AniDuration", 0}});
    TInteractiveTarget *t = TargetOf(source, target);
    // Loop flags exist on two levels, the behaviour of the event and the target below it, and both
    // are set to show that neither makes the run repeat: X stays at 50.
    TInteractiveBehaviour *b = source->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"))->BehaviourItems[0];
    b->IsLoop = true;
    t->IsLoop = true;
    SetPreview(true);
    Fire(source);
    Advance(TInteractiveManager::StartDeferral);
    EXPECT_EQ(Manager().State(), wsRunning) << "the move animates";
    Advance(1);
    EXPECT_EQ(target->X(), 50);
    EXPECT_EQ(Manager().State(), wsNone);
    EXPECT_EQ(RunEnds, QList<bool>({false}));
    EXPECT_FALSE(b->IsLoop);
    EXPECT_FALSE(t->IsLoop);
}

TEST_F(Runtime, TheEndOfAllRunsCallsTheExtraProceduresOnce)
{
    TBrimComponent *source = Button();
    TBrimComponent *target = Shape();
    AddCmd(source, target, QStringLiteral("Move"), {{"AniLoop", true}});
    SetPreview(true);
    int extra = 0;
    int terminated = 0;
    // The two kinds of callback differ in lifetime: procedures registered here are dropped after
    // their first call, while TerminateFinishProc stays set and is called again at the second
    // TerminateAll.
    Manager().RegisterExtraFinishProc([&] { ++extra; });
    Manager().TerminateFinishProc = [&] { ++terminated; };
    Fire(source);
    Advance(5000);
    EXPECT_EQ(Manager().State(), wsRunning) << "a looping command runs until it is stopped";
    EXPECT_EQ(extra, 0);
    Manager().TerminateAll();
    EXPECT_EQ(RunEnds, QList<bool>({true}));
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(terminated, 1);
    Fire(source);
    Advance(100);
    Manager().TerminateAll();
    EXPECT_EQ(extra, 1) << "the extra procedures run once";
    EXPECT_EQ(terminated, 2);
}

TEST_F(Runtime, ASequenceWhoseStepIsTerminatedEndsInsteadOfWaiting)
{
    TBrimComponent *a = Button(300);
    TBrimComponent *b = Button(500);
    TBrimComponent *first = Shape(0, 0);
    TBrimComponent *second = Shape(0, 100);
    AddCmd(a, first, QStringLiteral("Move"), {{"AniDuration", 1000}});
    AddCmd(a, second, QStringLiteral("Move"), {{"AniDuration", 1000}});
    // This mode belongs to the behaviour, so it orders the targets: second begins when first is
    // done. The mode on a target, as in the first test, orders the commands within it.
    a->EntryList()->Items.First()->Data.GetEvent(QStringLiteral("atClick"))->BehaviourItems.First()->ExecMode =
        emSequence;
    AddCmd(b, first, QStringLiteral("Terminate"));
    SetPreview(true);
    Fire(a);
    Advance(500);
    // B may act on the busy target because its command is a Terminate. It stops the first step
    // half-way, at a point where the sequence is waiting for that step's end.
    Fire(b);
    Advance(2000);
    EXPECT_EQ(Manager().State(), wsNone);
    EXPECT_FALSE(Manager().IsComBusy(a)) << "the source can be clicked again";
    EXPECT_EQ(second->X(), 0) << "the rest of the sequence does not run";
    Fire(a);
    // Two steps of 1000 ms and the deferral fit into 3000 ms, so this time the sequence plays
    // through to the second shape.
    Advance(3000);
    EXPECT_NEAR(second->X(), 200, 0.01);
}

TEST_F(Runtime, ALoadStartDroppedWithItsSourceLeavesNoGuardBehind)
{
    TBrimComponent *a = Button(300);
    TBrimComponent *b = Button(500);
    TBrimComponent *target = Shape();
    for (TBrimComponent *source : {a, b})
        AddCmd(source, target, QStringLiteral("Move"), {{"ByX", 50}}, QStringLiteral("atLoad"));
    SetPreview(true);
    Fire(a, QStringLiteral("atLoad"));
    // The target is already guarded but the run has not begun. Deleting the source cancels the
    // start, and the guard has to go with it; otherwise the load event of b would be refused and X
    // would stay 0.
    delete a;
    Advance(100);
    EXPECT_TRUE(Manager().LoadingTargetList().isEmpty());
    Fire(b, QStringLiteral("atLoad"));
    Advance(1000);
    EXPECT_EQ(target->X(), 50);
}

} // namespace
