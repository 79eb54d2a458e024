// The command parsers as the runtime plays them on real components: where a
// command ends, where it is half-way, and where the recovery run of an
// automatically recovering target takes the component back.
#include "RuntimeFixture.h"

#include "components/basic/UBrimComContainers.h"
#include "components/core/UBrimComText.h"
#include "interactions/runtime/UBrimInteractiveCmdParse.h"

#include <functional>

using namespace runtimefixture;

namespace {

// One row of the table. Rows are filled by position, so a new field in the middle shifts every row
// below. Name also becomes the suffix of the generated test name, so it has to be unique and made
// of letters, digits or underscores.
struct TParserCase
{
    const char *Name;
    const char *TypeID;
    QRectF Bounds;
    const char *Command;
    // Overrides on top of what the command declares; AddCmd adds a parameter the command does not
    // have yet. An empty map plays the declared defaults, such as the 200 to the right over 200 ms
    // of a plain Move.
    QMap<QString, QVariant> Params;
    // May be empty. It runs before the command is filed, so a value the command copies from its
    // target at that moment is already the prepared one.
    std::function<void(TBrimComponent *)> Prepare;
    // Checked at the start plus 100 ms (-1 skips), after the run and after
    // the recovery run.
    std::function<double(TBrimComponent *)> Probe;
    double Midway;
    double End;
    double Recovered;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of its raw bytes.
void PrintTo(const TParserCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.Name;
}

class ParserTable : public RuntimePage, public ::testing::WithParamInterface<TParserCase>
{
};

// Plays the same trigger twice. The first run goes forward and is probed half-way and at its end;
// because the target recovers automatically, the second run plays the way back and has to land on
// the starting value.
TEST_P(ParserTable, EndsWhereTheCommandSaysAndRecoversBack)
{
    const TParserCase &c = GetParam();
    TBrimComponent *source = New(QStringLiteral("Button"), QRectF(500, 500, 80, 30));
    TBrimComponent *target = New(QString::fromLatin1(c.TypeID), c.Bounds);
    // New gives null when no component of that type comes back, and everything below dereferences
    // the target.
    ASSERT_NE(target, nullptr);
    if (c.Prepare)
        c.Prepare(target);
    AddCmd(source, target, QString::fromLatin1(c.Command), c.Params);
    // Has to follow AddCmd, since filing the command is what creates the target record that
    // TargetOf looks up. Without the flag the second trigger would play forward again.
    TargetOf(source, target)->IsAutoRecovery = true;
    SetPreview(true);

    Fire(source);
    // A trigger does not start at once but after StartDeferral, so the 100 ms on top are time
    // inside the command. With the declared 200 ms that is the middle: a move from 10 to 210
    // stands at 110.
    Advance(TInteractiveManager::StartDeferral + 100);
    if (c.Midway >= 0) {
        EXPECT_NEAR(c.Probe(target), c.Midway, 0.01) << "half-way";
    }
    // Far longer than any row needs, including the one with a delay of 500 ms, so the probe sees a
    // settled value and the manager is idle before the second trigger.
    Advance(2000);
    EXPECT_NEAR(c.Probe(target), c.End, 0.01) << "end";
    EXPECT_EQ(Manager().State(), wsNone);

    Fire(source);
    Advance(2000);
    EXPECT_NEAR(c.Probe(target), c.Recovered, 0.01) << "recovered";
    // One entry for each of the two runs; false means the run came to its own end and was not
    // terminated.
    EXPECT_EQ(RunEnds, QList<bool>({false, false}));
}

double XOf(TBrimComponent *ACom)
{
    return ACom->X();
}

// Midway values are the even mean of start and end, also where two properties move together.
// Scaled about the centre at 100, the box is 150 wide at factor 1.5, so X is 100 - 75 = 25; at
// factor 2 it is 200 wide and X is 0. Resized about its centre at 60, it is 80 wide half-way with
// X at 20, then 60 wide with X at 30.
INSTANTIATE_TEST_SUITE_P(
    Runtime, ParserTable,
    ::testing::Values(
        // Move by the declared 200 to the right over 200 ms.
        TParserCase{"MoveBy", "Shape", QRectF(10, 20, 100, 40), "Move", {}, nullptr, XOf, 110, 210, 10},
        TParserCase{"MoveByKeepsY", "Shape", QRectF(10, 20, 100, 40), "Move", {},
                    nullptr, [](TBrimComponent *t) { return double(t->Y()); }, 20, 20, 20},
        // Scaled about the centre from 1 to 2: the centre stays at 100.
        TParserCase{"ScaleAboutTheCentre", "Shape", QRectF(50, 0, 100, 100), "Scale",
                    {{"ToScaleX", 2.0}, {"ToScaleY", 2.0}}, nullptr, XOf, 25, 0, 50},
        TParserCase{"ScaleFactor", "Shape", QRectF(50, 0, 100, 100), "Scale", {{"ToScaleX", 2.0}, {"ToScaleY", 2.0}},
                    nullptr, [](TBrimComponent *t) { return double(t->GetScaleX()); }, 1.5, 2, 1},
        // By the component's own height upwards, and by its own width to the left.
        TParserCase{"MoveUpByItsHeight", "Shape", QRectF(10, 100, 100, 50), "Move",
                    {{"MoveMode", int(mmMovePlaceVert)}, {"MovePlaceVert", 2}}, nullptr,
                    [](TBrimComponent *t) { return double(t->Y()); }, 75, 50, 100},
        TParserCase{"MoveLeftByItsWidth", "Shape", QRectF(200, 10, 100, 50), "Move",
                    {{"MoveMode", int(mmMovePlaceHori)}, {"MovePlaceHori", 0}}, nullptr, XOf, 150, 100, 200},
        // Relative factors multiply the current scale: 2 x 1.5.
        TParserCase{"ScaleRelativeToTheCurrentScale", "Shape", QRectF(0, 0, 100, 100), "Scale",
                    {{"ScaleDirection", int(smTopLeft)}, {"ToScaleX", 1.5}, {"ToScaleY", 1.5}},
                    [](TBrimComponent *t) { t->SetScaleX(2); },
                    [](TBrimComponent *t) { return double(t->GetScaleX()); }, 2.5, 3, 2},
        // Anchored at the bottom right, the box grows up and to the left and
        // comes back.
        TParserCase{"ScaleAboutTheBottomRight", "Shape", QRectF(50, 0, 100, 100), "Scale",
                    {{"ScaleDirection", int(smBottomRight)}, {"ToScaleX", 2.0}, {"ToScaleY", 2.0}}, nullptr, XOf, 0,
                    -50, 50},
        // The default top-left anchor only widens: 100 + 50.
        TParserCase{"ResizeFromTheTopLeft", "Shape", QRectF(10, 0, 100, 40), "Resize", {{"ToWidth", 50}}, nullptr,
                    [](TBrimComponent *t) { return double(t->Width()); }, 125, 150, 100},
        TParserCase{"ResizeFromTheTopLeftKeepsX", "Shape", QRectF(10, 0, 100, 40), "Resize", {{"ToWidth", 50}},
                    nullptr, XOf, 10, 10, 10},
        // Resized about the centre from 100 to 60 wide.
        TParserCase{"ResizeAboutTheCentre", "Shape", QRectF(10, 0, 100, 40), "Resize",
                    {{"ResizeDirection", int(rdCenter)}, {"ValueMode", 1}, {"ToWidth", 60}, {"ToHeight", 40}},
                    nullptr, XOf, 20, 30, 10},
        TParserCase{"ResizeWidth", "Shape", QRectF(10, 0, 100, 40), "Resize",
                    {{"ResizeDirection", int(rdCenter)}, {"ValueMode", 1}, {"ToWidth", 60}, {"ToHeight", 40}},
                    nullptr, [](TBrimComponent *t) { return double(t->Width()); }, 80, 60, 100},
        // Relative and counter-clockwise: 30 - 90.
        TParserCase{"RotateCounterClockwise", "Shape", QRectF(0, 0, 100, 40), "Rotate",
                    {{"RotateDirection", int(rmCounterClockwise)}},
                    [](TBrimComponent *t) { t->SetRotateAngle(30); },
                    [](TBrimComponent *t) { return double(t->RotationAngle()); }, -15, -60, 30},
        // The scroll acts when parsed, before its delay.
        TParserCase{"ScrollToTheCentreAtOnce", "ScrollView", QRectF(0, 0, 300, 400), "Scroll Position",
                    {{"ScrollTo", int(spCenter)}, {"Delay", 500}},
                    [](TBrimComponent *t) {
                        // Content of 1000 in a view of 400 leaves 600 to scroll, so the centre is
                        // 300. Without taller content there would be no way to scroll and the row
                        // would prove nothing.
                        static_cast<TBrimScrollView *>(t)->ContentGroup()->SetSize(300, 1000);
                    },
                    [](TBrimComponent *t) { return double(static_cast<TBrimScrollView *>(t)->VertPosition()); },
                    300, 300, 0},
        TParserCase{"SetText", "Label", QRectF(0, 0, 100, 30), "Set Text", {{"ToValue", QStringLiteral("World")}},
                    [](TBrimComponent *t) { static_cast<TBrimTextComponent *>(t)->SetText(QStringLiteral("Hello")); },
                    [](TBrimComponent *t) {
                        // The probe returns a number, so the texts are mapped: the new one to 1,
                        // the old one to 0. Anything else gives -1, which no expected value of
                        // this row matches.
                        const QString text = static_cast<TBrimTextComponent *>(t)->Text();
                        return text == QLatin1String("World") ? 1.0 : text == QLatin1String("Hello") ? 0.0 : -1.0;
                    },
                    1, 1, 0}),
    [](const auto &AInfo) { return std::string(AInfo.param.Name); });

// ---------------------------------------------------------------- single rules

class ParserRules : public RuntimePage
{
};

// Guards against storing a value in its declared type. Cut to eight bits, -300 would become 212,
// 1000 would become 232 and 700 would become 188, so both the distance and the duration would be
// wrong.
TEST_F(ParserRules, ValuesAreNeverNarrowedToTheDeclaredEightBitType)
{
    TBrimComponent *source = New(QStringLiteral("Button"), QRectF(500, 500, 80, 30));
    TBrimComponent *target = New(QStringLiteral("Shape"), QRectF(400, 20, 100, 40));
    TInteractiveCommand *cmd = AddCmd(source, target, QStringLiteral("Move"));
    // Declared as 8-bit values; the user writes wider ones.
    ASSERT_EQ(cmd->GetValue("ByX").typeId(), QMetaType::UChar);
    cmd->SetValue(QStringLiteral("ByX"), -300);
    cmd->SetValue(QStringLiteral("AniDuration"), 1000);
    // The same rule on a bare declaration list, with no component involved: AssignParam must keep
    // 700 as well.
    TInteractiveCommandList declared;
    declared.InitMoveCmd();
    declared.AssignParam(QStringLiteral("Move"), QStringLiteral("ByY"), 700);
    EXPECT_EQ(declared.GetCmdParamValue("Move", "ByY").toInt(), 700);
    SetPreview(true);
    Fire(source);
    // Half of the 1000 ms: 400 - 150 = 250. The remaining 500 ms are covered by the 600 below,
    // which ends at 400 - 300 = 100.
    Advance(TInteractiveManager::StartDeferral + 500);
    EXPECT_NEAR(target->X(), 250, 0.01) << "half of -300 over 1000 ms";
    Advance(600);
    EXPECT_NEAR(target->X(), 100, 0.01);
}

TEST_F(ParserRules, DirectCommandsActAfterTheirDelay)
{
    TBrimComponent *source = New(QStringLiteral("Button"), QRectF(500, 500, 80, 30));
    TBrimComponent *target = New(QStringLiteral("Shape"), QRectF(10, 100, 100, 50));
    // Move up by its own height, at once, after 300 ms.
    AddCmd(source, target, QStringLiteral("Move"),
           {{"MoveMode", int(mmMovePlaceVert)}, {"MovePlaceVert", 2}, {"AniInterpolation", 0}, {"Delay", 300}});
    SetPreview(true);
    Fire(source);
    // One millisecond short of the delay nothing may have moved. The next one brings the whole
    // jump from 100 to 50, with no value in between, and X stays untouched.
    Advance(TInteractiveManager::StartDeferral + 299);
    EXPECT_EQ(target->Y(), 100);
    Advance(1);
    EXPECT_EQ(target->Y(), 50);
    EXPECT_EQ(target->X(), 10);
}

// Automatic recovery is not switched on here, so the second trigger is an ordinary run of the same
// command, which picks its direction from whether the component is shown.
TEST_F(ParserRules, VisibilityToggleFadesOutThenHidesAndFadesBackIn)
{
    TBrimComponent *source = New(QStringLiteral("Button"), QRectF(500, 500, 80, 30));
    TBrimComponent *target = New(QStringLiteral("Shape"), QRectF(0, 0, 100, 40));
    AddCmd(source, target, QStringLiteral("Change Visibility"));
    SetPreview(true);
    Fire(source);
    // Half-way through the fade of 200 ms the component must still be shown; hiding it at the
    // start would cut the fade off. It is hidden only once the fade is over.
    Advance(TInteractiveManager::StartDeferral + 100);
    EXPECT_NEAR(target->Opacity(), 0.5, 0.01);
    EXPECT_TRUE(target->IsShow());
    Advance(200);
    EXPECT_FALSE(target->IsShow());
    EXPECT_TRUE(target->Visible()) << "the framework visibility is left alone";
    Fire(source);
    // Exactly the deferral and no more, so the fade stands at its very beginning. The component
    // has to be shown by then, or the fade in would run unseen.
    Advance(TInteractiveManager::StartDeferral);
    EXPECT_TRUE(target->IsShow()) << "shown when the fade begins";
    Advance(200);
    EXPECT_NEAR(target->Opacity(), 1, 0.01);
    EXPECT_TRUE(target->IsShow());
}

// Selector 9 takes the point as a share of the size: 25 of 100 and 10 of 40 both give 0.25. A side
// of length 0 cannot be divided by, so that axis alone falls back to 0.5. An unknown selector such
// as 42 gives the middle on both axes, while 3 gives the corner at (1, 1).
TEST_F(ParserRules, RotateCustomCentreOnAnEmptySideIsTheMiddle)
{
    EXPECT_EQ(TParser_CmdRotateState::RotationCentre(9, 25, 10, 100, 40), QPointF(0.25, 0.25));
    EXPECT_EQ(TParser_CmdRotateState::RotationCentre(9, 25, 10, 0, 40), QPointF(0.5, 0.25));
    EXPECT_EQ(TParser_CmdRotateState::RotationCentre(9, 25, 10, 100, 0), QPointF(0.25, 0.5));
    EXPECT_EQ(TParser_CmdRotateState::RotationCentre(42, 0, 0, 100, 40), QPointF(0.5, 0.5));
    EXPECT_EQ(TParser_CmdRotateState::RotationCentre(3, 0, 0, 100, 40), QPointF(1, 1));
}

// A command whose parser rejects its target (only a damaged file says so)
// stops the start of its behaviour where it stands: the targets and commands
// started before it keep running, the ones after it never start, and the
// run ends when what started has ended.
TEST_F(ParserRules, ParserThatRejectsItsTargetStopsTheStartWhereItStands)
{
    const struct
    {
        const char *Name;
        const char *Command;
        bool BadTargetFirst;   // the rejecting target comes before the good one
        bool BadCommandFirst;  // the rejected command comes before the target's own move
        TInteractiveExecuteMode Mode;
        // Expected X of the two shapes after the run. Both start at 0, so 100 means the move was
        // played to its end and 0 that the shape stayed where it was. The test also derives from
        // these whether anything should still be running at 200 ms.
        double ShapeX;
        double OtherX;
        // The rejecting target plays its commands in sequence, backwards.
        bool RecoveryRun = false;
    } cases[] = {
        {"rejected target after a started one, in parallel", "Popup State Change", false, true, emParallel, 0, 100},
        {"move before the rejected command of the same target", "Popup State Change", true, false, emParallel, 100, 0},
        {"rejected command opens the first target, in parallel", "Hover", true, true, emParallel, 0, 0},
        {"rejected first target of a sequence", "Scroll Position", true, true, emSequence, 0, 0},
        {"rejected later target of a sequence only has no effect", "Popup State Change", false, true, emSequence, 0,
         100},
        {"rejected first step of a backwards sequence", "Popup State Change", true, false, emParallel, 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each round gets its own three components, so commands filed under an earlier button
        // cannot take part in this one.
        TBrimComponent *source = New(QStringLiteral("Button"), QRectF(500, 500, 80, 30));
        TBrimComponent *shape = New(QStringLiteral("Shape"), QRectF(0, 0, 100, 40));
        TBrimComponent *other = New(QStringLiteral("Shape"), QRectF(0, 100, 100, 40));
        const QMap<QString, QVariant> move{
            {"AniInterpolation", 1}, {"AniDuration", 400}, {"MoveMode", 0}, {"ByX", 100}, {"ByY", 0}};
        const QMap<QString, QVariant> direct{{"AniInterpolation", 0}};
        // Filing order is start order. The other shape is filed either here, before the rejecting
        // target, or further down after it, which decides whether its move gets to start.
        if (!c.BadTargetFirst)
            AddCmd(source, other, QStringLiteral("Move"), move);
        if (c.BadCommandFirst)
            AddCmd(source, shape, QString::fromLatin1(c.Command), direct);
        else
            AddCmd(source, shape, QStringLiteral("Move"), move);
        if (c.BadCommandFirst)
            TargetOf(source, shape)->ExecMode = emParallel;
        else {
            AddCmd(source, shape, QString::fromLatin1(c.Command), direct);
            TargetOf(source, shape)->ExecMode = emParallel;
        }
        if (c.RecoveryRun) {
            // Setting ShouldRecovery by hand makes the very first trigger a recovery run. The
            // sequence is then taken from its last command to its first, so the rejected command,
            // filed after the move, comes up first and the move is never reached.
            TInteractiveTarget *t = TargetOf(source, shape);
            t->ExecMode = emSequence;
            t->IsAutoRecovery = true;
            t->ShouldRecovery = true;
        }
        if (c.BadTargetFirst)
            AddCmd(source, other, QStringLiteral("Move"), move);
        // This mode orders the targets of the behaviour among themselves; the ExecMode set on a
        // target above orders only that target's own commands.
        source->EntryList()->Items[0]->Data.GetEvent(QStringLiteral("atClick"))->BehaviourItems[0]->ExecMode = c.Mode;
        // Runs of earlier rounds have reported here too, and the check below expects exactly one
        // end.
        RunEnds.clear();
        SetPreview(true);
        Fire(source);
        Advance(TInteractiveManager::StartDeferral + 200);
        // A move lasts 400 ms, so any that started is only half done at this point and keeps the
        // run alive. With none started the manager must already be idle.
        const bool running = c.ShapeX != 0 || c.OtherX != 0;
        EXPECT_EQ(Manager().State(), running ? wsRunning : wsNone);
        Advance(400);
        EXPECT_EQ(shape->X(), c.ShapeX);
        EXPECT_EQ(other->X(), c.OtherX);
        EXPECT_EQ(Manager().State(), wsNone) << "the run ends once what started has ended";
        // A rejected command does not count as a termination: the run reports one ordinary end.
        EXPECT_EQ(RunEnds, QList<bool>({false}));
        SetPreview(false);
    }
}

TEST_F(ParserRules, SetColorFollowsTheComponentAndRecovers)
{
    TBrimComponent *source = New(QStringLiteral("Button"), QRectF(500, 500, 80, 30));
    TBrimComponent *target = New(QStringLiteral("Shape"), QRectF(0, 0, 100, 40));
    // Must come before AddCmd, which copies the current colour into FromValue. That copy is the
    // colour the recovery run is expected to restore.
    target->SetColor(0xFF112233);
    TInteractiveCommand *cmd = AddCmd(source, target, QStringLiteral("Set Color"), {{"ToValue", 0xFF445566u}});
    EXPECT_EQ(cmd->GetValue("FromValue").toUInt(), 0xFF112233u) << "copied from the current colour";
    TargetOf(source, target)->IsAutoRecovery = true;
    SetPreview(true);
    Fire(source);
    Advance(50);
    EXPECT_EQ(target->GetColor(), 0xFF445566u);
    Fire(source);
    Advance(50);
    EXPECT_EQ(target->GetColor(), 0xFF112233u);
}

} // namespace
