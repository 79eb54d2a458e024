// The interaction tree: parameter access and change events, building paths
// with CreateNewTarget, removing targets, deep copies and hit look-ups.
#include "interactions/UBrimInteractiveData.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <gtest/gtest.h>

namespace {

// "Delay" answers 0 even though it is not stored: a command made the same way holds exactly two
// parameters after two are assigned further down. An absent "X" gives the null variant instead.
TEST(InteractionData, CommandValuesAndChangeEvents)
{
    TInteractiveCommand cmd("Move", "");
    EXPECT_EQ(cmd.GetValue("Delay"), QVariant(0));
    EXPECT_TRUE(IsNullVariant(cmd.GetValue("X")));

    QStringList log;
    cmd.OnValueChangeBefore = [&](TInteractiveCommand *) { log << "before"; };
    cmd.OnValueChange = [&](const QString &p, const QVariant &n, const QVariant &o) {
        log << QStringLiteral("%1:%2->%3").arg(p, o.toString(), n.toString());
    };
    cmd.SetValue("X", 5); // missing: nothing is added, nothing fires
    EXPECT_FALSE(cmd.Params.HasParam("X"));
    TInteractiveCommandList list;
    list.Add(new TInteractiveCommand("Move", ""));
    // An empty parameter name is replaced by the command's own name, so this stores "Move" = 1 as
    // the first parameter and "X" becomes the second.
    list.AssignParam("Move", "", 1); // named after the command
    list.AssignParam("Move", "X", 10);
    ASSERT_EQ(list[0]->Params.Count(), 2);
    EXPECT_EQ(list[0]->Params[0]->ParamName, "Move");
    // Assign brings in both parameters but leaves the handlers on cmd alone and fires neither of
    // them. The log compared below therefore holds only the one real change, 10 to 11, with the
    // "before" call ahead of it.
    cmd.Assign(*list[0]);
    cmd.SetValue("X", 10); // equal: silent
    cmd.SetValue("X", 11);
    EXPECT_EQ(log, QStringList({"before", "X:10->11"}));
    EXPECT_EQ(list.GetCmdParamValue("Move", "X"), 10); // the copy is deep
    EXPECT_FALSE(list.GetCmdParamValue("Nope", "X").isValid());
    // No "Scale" command exists yet, so AssignParam adds one. The fourth argument ends up as the
    // description of the command, not of the parameter.
    list.AssignParam("Scale", "S", 2.5, "desc");
    EXPECT_EQ(list.FindByName("Scale")->Descrition, "desc");
    EXPECT_TRUE(list.RemoveCmd("Scale"));
    EXPECT_FALSE(list.RemoveCmd("Scale"));
}

TEST(InteractionData, CreateNewTargetReusesTheEventsFirstBehaviour)
{
    TInteractiveEntry entry;
    // A target needs an ID; an empty one is refused with an exception rather than stored.
    EXPECT_THROW(entry.CreateNewTarget("atClick", "", false), EBrimError);
    const TInteractiveRecord a = entry.CreateNewTarget("atClick", "T1", true);
    ASSERT_EQ(entry.Data.EventItems.Count(), 1);
    EXPECT_EQ(a.Event->BehaviourItems.Count(), 1);
    EXPECT_TRUE(a.Event->IsChecked && a.Behaviour->IsChecked && a.Target->IsChecked);
    EXPECT_EQ(a.Target->Master, a.Behaviour);
    // The path is matched by event type and target ID, so asking again returns the existing
    // target. A new ID such as "T2" is added below the behaviour that is already there, and its
    // checked flag follows the third argument.
    const TInteractiveRecord b = entry.CreateNewTarget("atClick", "T1", false);
    EXPECT_EQ(b.Target, a.Target);
    const TInteractiveRecord c = entry.CreateNewTarget("atClick", "T2", false);
    EXPECT_EQ(c.Behaviour, a.Behaviour);
    EXPECT_FALSE(c.Target->IsChecked);
    EXPECT_EQ(entry.FindTarget("atClick", "T2"), c.Target);
    EXPECT_EQ(entry.FindTarget("atclick", "T2"), nullptr); // exact names
}

TEST(InteractionData, RemovingTheLastTargetRemovesBehaviourAndEvent)
{
    TInteractiveEntry entry;
    entry.CreateNewTarget("atClick", "T1", false);
    entry.CreateNewTarget("atClick", "T2", false);
    entry.CreateNewTarget("atLoad", "T1", false);
    // Removal by ID runs through all events. "atLoad" loses its only target and goes away with its
    // behaviour, while "atClick" stays because "T2" still hangs below it.
    entry.RemoveTargetByID("T1");
    ASSERT_EQ(entry.Data.EventItems.Count(), 1);
    EXPECT_EQ(entry.Data.EventItems[0]->EventType, "atClick");
    entry.RemoveTargetByID("T2");
    EXPECT_EQ(entry.Data.EventItems.Count(), 0);
}

TEST(InteractionData, DeepCopyIsIndependentAndKeepsFlags)
{
    TInteractiveData src;
    src.Title = "t";
    TInteractiveEntry entry;
    TInteractiveRecord r = entry.CreateNewTarget("atClick", "T", true);
    r.Behaviour->IsLoop = true;
    r.Behaviour->IsWait = true;
    r.Target->IsLoop = true;
    r.Target->IsAutoRecovery = true;
    r.Target->ExecMode = emParallel;
    // Set to true so that the false expected in the copy proves something: this flag is left
    // behind by AssignTo, unlike IsLoop and IsAutoRecovery.
    r.Target->ShouldRecovery = true;
    r.Target->AssignParam("Rotate", "Angle", 90);
    entry.Data.Title = "t";
    TInteractiveData copy;
    entry.Data.AssignTo(&copy);
    entry.Data.AssignTo(&copy); // a second copy replaces, not appends
    ASSERT_EQ(copy.EventItems.Count(), 1);
    // Both references point into objects held by copy, so copy must not be assigned or cleared
    // while they are in use.
    const TInteractiveBehaviour &b = *copy.EventItems[0]->BehaviourItems[0];
    EXPECT_TRUE(b.IsLoop && b.IsWait && b.IsChecked);
    const TInteractiveTarget &t = *b.TargetItems[0];
    EXPECT_TRUE(t.IsLoop && t.IsAutoRecovery);
    EXPECT_FALSE(t.ShouldRecovery);
    EXPECT_EQ(t.ExecMode, emParallel);
    // Written straight into the source's parameter. A copy that shared its parameters would now
    // read 45 instead of 90.
    r.Target->CommandItems[0]->Params[0]->Value = 45;
    EXPECT_EQ(t.CommandItems[0]->GetValue("Angle"), 90);
    // Each of the four levels of the tree checks its own destination, so a null pointer raises
    // ETalvikError wherever the copy is started.
    EXPECT_THROW(entry.Data.AssignTo(nullptr), ETalvikError);
    EXPECT_THROW(r.Event->AssignTo(nullptr), ETalvikError);
    EXPECT_THROW(r.Behaviour->AssignTo(nullptr), ETalvikError);
    EXPECT_THROW(r.Target->AssignTo(nullptr), ETalvikError);
}

TEST(InteractionData, EntryLookUpsNeedEventsAndAnArea)
{
    TInteractiveEntries entries;
    TInteractiveEntry *empty = entries.Items.Add(new TInteractiveEntry);
    empty->CreateNewTarget("atClick", "T", false); // events, but area (0,0,0,0)
    TInteractiveEntry *noEvents = entries.Items.Add(new TInteractiveEntry);
    noEvents->Area.Coords = QRectF(0, 0, 50, 50);
    EXPECT_FALSE(entries.HasAvailableEntry());
    // The point lies inside the second entry's area, yet that entry has no events and is passed
    // over.
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(10, 10)), nullptr);
    TInteractiveEntry *good = entries.Items.Add(new TInteractiveEntry);
    good->Area.Coords = QRectF(0, 0, 50, 50);
    good->CreateNewTarget("atClick", "T", false);
    EXPECT_TRUE(entries.HasAvailableEntry());
    // The left and top edges belong to the area and the right edge does not: x = 0 hits, x = 50
    // misses.
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(0, 0)), good);
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(50, 10)), nullptr); // right edge is outside
    // The index counts the unusable entries as well, so the third one added is 2.
    EXPECT_EQ(entries.GetIndexByItem(good), 2);
    // A new area gets a GUID in braces as its ID: 32 hex digits, 4 hyphens and 2 braces make 38
    // characters.
    EXPECT_TRUE(empty->Area.ID.startsWith('{') && empty->Area.ID.size() == 38);
}

TEST(InteractionData, TerminateCommandIsFoundByResolvedTarget)
{
    TInteractiveEntries entries;
    TInteractiveEntry *entry = entries.Items.Add(new TInteractiveEntry);
    TInteractiveRecord r = entry->CreateNewTarget("atClick", "T", false);
    auto *com = reinterpret_cast<TBrimComponent *>(&entries); // only compared, never used
    r.Target->AssignParam("Terminate", "", true);
    EXPECT_FALSE(entries.HasTerminateCmd(com));
    // SetTargetCom also hands the component to the commands already in the target. Until then the
    // ID "T" alone does not let HasTerminateCmd match.
    r.Target->SetTargetCom(com);
    EXPECT_EQ(r.Target->CommandItems[0]->TargetCom, com);
    EXPECT_TRUE(entries.HasTerminateCmd(com));
    EXPECT_TRUE(entry->RemoveInteractiveCmd("atClick", "T", "Terminate"));
    EXPECT_FALSE(entries.HasTerminateCmd(com));
}

} // namespace

namespace {

TEST(InteractionData, FloatAnimationEndsOnceWhetherRunningOrNot)
{
    QObject holder;
    holder.setProperty("v", 0.0);
    // The first round skips Start, so Ternimate has to report the end for an animation that was
    // not running too.
    for (bool running : {false, true}) {
        TBrimFloatAni ani;
        ani.SetTarget(&holder);
        ani.PropertyName = QStringLiteral("v");
        ani.StopValue = 1;
        ani.Duration = 100;
        QList<bool> ends;
        ani.OnFinish = [&](TBrimFloatAni *sender) { ends << sender->IsFinishByTernimate; };
        if (running)
            ani.Start();
        EXPECT_EQ(ani.Running(), running);
        ani.Ternimate();
        // Exactly one entry means one OnFinish call, and its value shows that IsFinishByTernimate
        // is already set when the handler runs.
        EXPECT_EQ(ends, QList<bool>({true})) << running;
        EXPECT_FALSE(ani.Running());
    }
}

} // namespace
