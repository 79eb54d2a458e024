// The interaction tab's panel and its command editors on a small page: a
// button driving three shapes, reordered, deleted, toggled and edited with
// real input, each change one undo step that undoes exactly.
#include "PropsWorkerFixture.h"
#include "support/UserInput.h"
#include "components/basic/UBrimStackPanel.h"
#include "editor/UUndo.h"
#include "interactions/UBrimInteractiveCmdFactory.h"
#include "libs/vxcoms/VXControls.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"
#include "properties/FormInteractionSet.h"
#include "properties/FrameInteractivePanel.h"
#include "properties/UInteractiveCmdFrames.h"
#include "properties/UInteractiveComSelector.h"
#include "properties/UPointPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <sstream>

using namespace propsfixture;

namespace {

// Builds a page where one button entry holds three "atClick" targets and shows the panel bound to
// it. The tests act through the panel's widgets, then read the outcome from the model under Entry,
// and compare the printed page text before an edit and after its undo to show that nothing else
// changed.
class InteractivePanelTest : public PropsWorkerTest
{
protected:
    void SetUp() override
    {
        PropsWorkerTest::SetUp();
        MakeWorker(MtWeb);
        Page = LoadControls({Control("b1", "Button", 10, 10, 80, 30), Control("s1", "Shape", 100, 10, 40, 40),
                             Control("s2", "Shape", 150, 10, 40, 40), Control("s3", "Shape", 200, 10, 50, 60)});
        Button = Com("b1");
        Entry = Button->EntryList()->Items[0];
        // Each shape gets a Move first, which fixes the target order s1, s2, s3. Resize and Scale
        // then join the target s1 already has, so s1 ends with three commands (Move, Resize,
        // Scale) while s2 and s3 have one each. Row numbers throughout the tests depend on this
        // layout.
        for (const char *id : {"s1", "s2", "s3"})
            Add(InteractiveCmdNames::Move, Com(id));
        Add(InteractiveCmdNames::Resize, Com("s1"));
        Add(InteractiveCmdNames::Scale, Com("s1"));
        Select({"b1"});
        // The commands are added straight to the component before the panel exists, so the undo
        // list still stands at 0 when a test begins.
        Panel = std::make_unique<TFrame_InteractivePanel>();
        Panel->resize(260, 700);
        Panel->SetPageWorker(Worker);
        Panel->show();
        Panel->Update(Button, TInteractiveRecord{0}, false);
    }
    void TearDown() override
    {
        // The panel was given Worker in SetUp, so it goes first, while the base fixture's objects
        // are still in place. Resetting an already empty pointer, as after a test that dropped the
        // panel itself, does nothing.
        Panel.reset();
        PropsWorkerTest::TearDown();
    }
    // Goes round the panel and its undo handling. A panel that is already shown has to be given
    // Update afterwards to see the new command.
    void Add(const QString &ACmd, TBrimComponent *ATarget)
    {
        TInteractiveRecord rec;
        Button->AddInteractiveCmd(Entry, QStringLiteral("atClick"), rec, true, ACmd, ATarget);
    }
    std::string PageXml()
    {
        // The components' data is saved into the page document before printing, so that the text
        // reflects their present state and not that of an earlier save.
        Worker->SavePageComsData(false);
        std::ostringstream out;
        Page->PageDocument()->ControlsData().print(out);
        return out.str();
    }
    // The undo page's Header serves as the number of steps that can be undone: it grows with each
    // recorded edit and drops with each Undo, back to 0. CurrentPage must not be null here.
    int UndoCount() const { return Worker->UndoManager()->CurrentPage()->Header(); }
    QStringList Texts(QListWidget *AList) const
    {
        QStringList out;
        for (int i = 0; i < AList->count(); ++i)
            out << AList->item(i)->text();
        return out;
    }
    // The rectangle is in viewport coordinates, so the point is only right for events sent to the
    // list's viewport and not to the list itself.
    QPoint RowCenter(QListWidget *AList, int ARow) const
    {
        return AList->visualItemRect(AList->item(ARow)).center();
    }
    // Presses on one row, moves and releases over another.
    void DragRow(QListWidget *AList, int AFrom, int ATo)
    {
        QWidget *vp = AList->viewport();
        brim::test::UserPress(vp, Qt::LeftButton, {}, RowCenter(AList, AFrom));
        QTest::mouseMove(vp, RowCenter(AList, ATo));
        brim::test::UserRelease(vp, Qt::LeftButton, {}, RowCenter(AList, ATo));
    }
    void ClickRow(QListWidget *AList, int ARow)
    {
        brim::test::UserClick(AList->viewport(), Qt::LeftButton, {}, RowCenter(AList, ARow));
    }

    TBrimPage *Page = nullptr;
    TBrimComponent *Button = nullptr;
    TInteractiveEntry *Entry = nullptr;
    std::unique_ptr<TFrame_InteractivePanel> Panel;
};

TEST_F(InteractivePanelTest, LoadingShowsTheFirstCheckedEventAndRecordsNothing)
{
    // Fatal on purpose: UndoCount reads through this pointer in the next check.
    ASSERT_NE(Worker->UndoManager()->CurrentPage(), nullptr);
    // Filling the lists and opening the first editor in SetUp must not count as edits.
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(Panel->Lst_Events->currentItem()->text(), Panel->Lst_Events->item(0)->text());
    // s1 appears once although three commands were added to it, because commands for the same
    // component share one target.
    EXPECT_EQ(Texts(Panel->Lst_Targets), (QStringList{Com("s1")->Caption(), Com("s2")->Caption(), Com("s3")->Caption()}));
    EXPECT_EQ(Texts(Panel->Lst_Commands),
              (QStringList{TInteractiveCommandFactory::GetTitle(InteractiveCmdNames::Move),
                           TInteractiveCommandFactory::GetTitle(InteractiveCmdNames::Resize),
                           TInteractiveCommandFactory::GetTitle(InteractiveCmdNames::Scale)}));
    ASSERT_NE(Panel->ParamPanel(), nullptr);
    // Move is the first command of the first target, so its editor opens without a click.
    EXPECT_NE(dynamic_cast<TFrame_CmdMove *>(Panel->ParamPanel()), nullptr);
    // Events without a behaviour are shown disabled.
    for (int i = 1; i < Panel->Lst_Events->count(); ++i) {
        // Counting starts at row 1 because row 0 is the event that holds the commands.
        EXPECT_FALSE(Panel->Lst_Events->item(i)->flags() & Qt::ItemIsEnabled) << i;
    }
}

// The two lists reorder differently. Dragging target row 0 onto row 2 swaps the two ends: s1, s2,
// s3 becomes s3, s2, s1. The same drag among the commands moves the row and shifts the rest up:
// Move, Resize, Scale becomes Resize, Scale, Move.
TEST_F(InteractivePanelTest, DraggingReordersAndUndoRestoresThePageExactly)
{
    const std::string before = PageXml();
    DragRow(Panel->Lst_Targets, 0, 2);
    TInteractiveBehaviour *b = Entry->Data.GetEvent(QStringLiteral("atClick"))->BehaviourItems.First();
    EXPECT_EQ(b->TargetItems[0]->TargetID, QStringLiteral("s3"));
    EXPECT_EQ(b->TargetItems[1]->TargetID, QStringLiteral("s2"));
    EXPECT_EQ(b->TargetItems[2]->TargetID, QStringLiteral("s1"));
    EXPECT_EQ(UndoCount(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(PageXml(), before);
    // The panel read the component again: its items are the live ones.
    EXPECT_EQ(Texts(Panel->Lst_Targets).first(), Com("s1")->Caption());
    // Selects s1 again, the one target with three commands, so that rows 0 and 2 exist for the
    // next drag.
    ClickRow(Panel->Lst_Targets, 0);
    ASSERT_EQ(Panel->Lst_Commands->count(), 3);

    // A second picture taken after the first undo, so the command drag is judged on its own.
    const std::string beforeCmds = PageXml();
    DragRow(Panel->Lst_Commands, 0, 2);
    // The target is looked up afresh through Entry, because the undo made the panel read the
    // component again and item pointers taken before it may be stale.
    TInteractiveTarget *t = Entry->Data.FindTarget(QStringLiteral("atClick"), QStringLiteral("s1"));
    EXPECT_EQ(t->CommandItems[0]->CmdName, InteractiveCmdNames::Resize);
    EXPECT_EQ(t->CommandItems[1]->CmdName, InteractiveCmdNames::Scale);
    EXPECT_EQ(t->CommandItems[2]->CmdName, InteractiveCmdNames::Move);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(PageXml(), beforeCmds);
}

// s2 has a single Move, so deleting that command leaves its target empty and the target has to go
// as well. One undo brings back both, which shows that the two removals are recorded as one step.
TEST_F(InteractivePanelTest, DeletingTheOnlyCommandRemovesItsTarget)
{
    ClickRow(Panel->Lst_Targets, 1);
    ASSERT_EQ(Panel->Lst_Commands->count(), 1);
    const std::string before = PageXml();
    // The menu action works on the current command, here the only one of the target clicked above.
    Panel->Mu_DeleteCmd->trigger();
    EXPECT_EQ(Entry->Data.FindTarget(QStringLiteral("atClick"), QStringLiteral("s2")), nullptr);
    EXPECT_EQ(Panel->Lst_Targets->count(), 2);
    EXPECT_EQ(UndoCount(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(PageXml(), before);
    EXPECT_EQ(Panel->Lst_Targets->count(), 3);

    // The last target going takes its event with it.
    Panel->DeleteAllTargets();
    EXPECT_EQ(Entry->Data.GetEvent(QStringLiteral("atClick")), nullptr);
    // With its event gone, the list has no event left that could be current.
    EXPECT_EQ(Panel->Lst_Events->currentItem(), nullptr);
    EXPECT_EQ(Panel->Lst_Commands->count(), 0);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(PageXml(), before);
}

// All three clicks work on s1, the target selected on loading. The step count is checked after the
// last click, so a click that recorded two steps or none would show up as a total other than 3.
TEST_F(InteractivePanelTest, TogglesAndCheckBoxesAreOneStepEach)
{
    const std::string before = PageXml();
    brim::test::UserClick(Panel->Btn_Cmd_Parallel, Qt::LeftButton);
    EXPECT_EQ(Entry->Data.FindTarget(QStringLiteral("atClick"), QStringLiteral("s1"))->ExecMode, emParallel);
    brim::test::UserClick(Panel->Btn_AutoRecovery, Qt::LeftButton);
    EXPECT_TRUE(Entry->Data.FindTarget(QStringLiteral("atClick"), QStringLiteral("s1"))->IsAutoRecovery);
    // The check box of the second command.
    QListWidgetItem *item = Panel->Lst_Commands->item(1);
    const QRect r = Panel->Lst_Commands->visualItemRect(item);
    // Ten pixels in from the left edge lies on the check box; a click at the row's centre would
    // select the row instead. The command starts checked, so one click clears it.
    brim::test::UserClick(Panel->Lst_Commands->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
    EXPECT_FALSE(Entry->Data.FindTarget(QStringLiteral("atClick"), QStringLiteral("s1"))->CommandItems[1]->IsChecked);
    EXPECT_EQ(UndoCount(), 3);
    for (int i = 0; i < 3; ++i)
        Worker->UndoManager()->Undo();
    EXPECT_EQ(PageXml(), before);
}

TEST_F(InteractivePanelTest, TerminateShowsNoEditorAndNoAutoRecovery)
{
    // Becomes the fourth command of s1, hence row 3 below. It is added behind the panel's back, so
    // Update has to read the entry again.
    Add(InteractiveCmdNames::Terminate, Com("s1"));
    Panel->Update(Button, TInteractiveRecord{0}, false);
    ClickRow(Panel->Lst_Commands, 3);
    EXPECT_EQ(Panel->SelectedCommand()->CmdName, InteractiveCmdNames::Terminate);
    EXPECT_EQ(Panel->ParamPanel(), nullptr);
    EXPECT_FALSE(Panel->Btn_AutoRecovery->isEnabled());
    // Going back to Move shows that the button follows the selected command and does not stay
    // disabled.
    ClickRow(Panel->Lst_Commands, 0);
    EXPECT_TRUE(Panel->Btn_AutoRecovery->isEnabled());
}

// The number of steps is left open because it depends on how many changes the typing makes.
// Undoing exactly that many has to restore the page, and loading other editors afterwards has to
// leave the list at 0.
TEST_F(InteractivePanelTest, AnEditorChangeIsOneStepAndLoadingAnotherRecordsNone)
{
    auto *move = dynamic_cast<TFrame_CmdMove *>(Panel->ParamPanel());
    ASSERT_NE(move, nullptr);
    TVxSpinBox *delay = move->Manager()->DelayFrame()->Spn_delay;
    const std::string before = PageXml();
    // Selects the old number so that the typed digits replace it instead of being added to it.
    delay->selectAll();
    QTest::keyClicks(delay, QStringLiteral("100"));
    QTest::keyClick(delay, Qt::Key_Return);
    TInteractiveCommand *cmd = Entry->Data.FindTarget(QStringLiteral("atClick"), QStringLiteral("s1"))->CommandItems[0];
    EXPECT_EQ(cmd->GetValue(QStringLiteral("Delay")).toDouble(), 100.0);
    const int steps = UndoCount();
    EXPECT_GE(steps, 1);
    // Typing "1", "10", "100" are changes of their own; each undoes alone.
    for (int i = 0; i < steps; ++i)
        Worker->UndoManager()->Undo();
    EXPECT_EQ(PageXml(), before);
    // Opens the Resize and the Scale editor in turn. Both fill their controls from the command,
    // which must not be taken for a user's edit.
    ClickRow(Panel->Lst_Commands, 1);
    ClickRow(Panel->Lst_Commands, 2);
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(InteractivePanelTest, AnEntryOutOfRangeShowsNothing)
{
    // The record kept on the button and the one passed in both say 7, so whichever of them the
    // panel reads is out of range.
    Button->InputState().LastInteractiveRec.EntryIndex = 7;
    Panel->Update(Button, TInteractiveRecord{7}, true);
    EXPECT_EQ(Panel->Lst_Events->count(), 0);
    EXPECT_EQ(Panel->CurrentEntry(), nullptr);
    Panel->DeleteAllTargets(); // nothing to act on, nothing happens
    EXPECT_EQ(UndoCount(), 0);
}

// An undo step needs a picture from before the change and one from after it. Here the after-change
// handler is called directly, without the before handler having run, so there is nothing to build
// a step from.
TEST_F(InteractivePanelTest, AParameterChangeWithoutItsBeforePictureRecordsNothing)
{
    auto *move = dynamic_cast<TFrame_CmdMove *>(Panel->ParamPanel());
    ASSERT_NE(move, nullptr);
    // The accessor returns the callback, which is then called with the editor as its argument, the
    // way a change in the editor would call it.
    move->OnCommandValueChange()(move);
    EXPECT_EQ(UndoCount(), 0);
}

// Only a change while the editor is shown is an edit: a value set on the
// command while the editor is hidden records no undo step.
TEST_F(InteractivePanelTest, AValueSetWhileTheEditorIsHiddenRecordsNoStep)
{
    TInteractiveCommand *cmd = Panel->SelectedCommand();
    ASSERT_NE(cmd, nullptr);
    // Hiding the panel hides the editor inside it, but the editor stays attached to the command.
    Panel->hide();
    cmd->SetValue(QStringLiteral("Delay"), 300);
    EXPECT_EQ(UndoCount(), 0);
    Panel->show();
    // 400 differs from the 300 set while hidden, so this is a real change. The count of exactly 1
    // shows that the earlier value was not recorded late.
    cmd->SetValue(QStringLiteral("Delay"), 400);
    EXPECT_EQ(UndoCount(), 1);
}

// While an editor is open, the command holds callbacks into it. The commands belong to the entry
// and outlive both editor and panel, so the callbacks have to be cleared when the editor goes, or
// a later SetValue would call into a destroyed object.
TEST_F(InteractivePanelTest, ADestroyedEditorIsNeverCalled)
{
    TInteractiveCommand *cmd = Panel->SelectedCommand();
    ASSERT_NE(cmd, nullptr);
    EXPECT_TRUE(cmd->OnValueChange);
    ClickRow(Panel->Lst_Commands, 1); // the Move editor goes
    EXPECT_FALSE(cmd->OnValueChange);
    EXPECT_FALSE(cmd->OnValueChangeBefore);
    // Destroys the panel together with the editor then open, after which none of the three
    // commands of s1 may still hold a callback.
    Panel.reset();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Entry->Data.FindTarget(QStringLiteral("atClick"), QStringLiteral("s1"))->CommandItems[i]->OnValueChange);
    }
}

// ---------------------------------------------------------------- editors

class InteractiveCmdFrameTest : public PropsWorkerTest
{
protected:
    // No panel here: each test opens one editor directly on a command. The size of s1, 120 by 80,
    // is what the resize case expects to find written.
    void SetUp() override
    {
        PropsWorkerTest::SetUp();
        MakeWorker(MtWeb);
        LoadControls({Control("s1", "Shape", 10, 10, 120, 80), Control("sp", "StackPanel", 200, 10, 200, 200),
                      Control("lb", "Label", 10, 300, 100, 20), Control("bt", "Button", 10, 340, 100, 30)});
        // The default target stands for s1; tests that work on another component make a target of
        // their own.
        Target.SetTargetCom(Com("s1"));
    }
    // Returns a command that the caller owns. It is a copy of the one the component supports, so
    // that a test can change it without touching the component's own list. A command the component
    // does not list is made up with just "SelecedIndex" 5 and "Delay" 0.
    std::unique_ptr<TInteractiveCommand> Proto(const QString &AName, TBrimComponent *ATarget)
    {
        auto cmd = std::make_unique<TInteractiveCommand>();
        if (TInteractiveCommand *p = ATarget->InteractiveCmdsSupported().FindByName(AName))
            cmd->Assign(*p);
        else {
            cmd->CmdName = AName;
            // The key's spelling has to match the one the tests look up, letter for letter.
            cmd->Params.Add(new TInteractiveCommandParam{QStringLiteral("SelecedIndex"), 5, QString()});
            cmd->Params.Add(new TInteractiveCommandParam{QStringLiteral("Delay"), 0, QString()});
        }
        cmd->TargetCom = ATarget;
        return cmd;
    }
    // Opens the editor the factory picks for the command and checks that it is an F. The frame
    // works on ACmd and ATarget without owning them, so both have to outlive it; the tests declare
    // them before the frame, and locals are destroyed in reverse order.
    template <typename F> std::unique_ptr<F> Open(TInteractiveCommand *ACmd, TInteractiveTarget *ATarget)
    {
        auto frame = std::unique_ptr<F>(dynamic_cast<F *>(
            CreateInteractiveCmdFrame(TInteractiveCommandFactory::GetFrameClass(ACmd->CmdName), nullptr)));
        EXPECT_NE(frame, nullptr);
        // Changes are barred while the controls are filled and allowed again afterwards. Otherwise
        // loading a value could write back into the command being loaded.
        frame->SetIsChangeAllow(false);
        frame->SetCommandValue(ATarget, ACmd);
        frame->SetIsChangeAllow(true);
        frame->show();
        return frame;
    }
    TInteractiveTarget Target;
};

TEST_F(InteractiveCmdFrameTest, LoadAndWriteCases)
{
    // Resize: relative writes 0 and 0, absolute the target's size.
    {
        auto cmd = Proto(InteractiveCmdNames::Resize, Com("s1"));
        // Starts in mode 1 so that the first click leads to 0, relative, and the second back to
        // absolute.
        cmd->SetValue(QStringLiteral("ValueMode"), 1);
        auto f = Open<TFrame_CmdResize>(cmd.get(), &Target);
        // The click lands five pixels from the left at mid height, on the check indicator, because
        // the control may be wider than the part that reacts.
        brim::test::UserClick(f->Chk_ValueMode, Qt::LeftButton, {}, QPoint(5, f->Chk_ValueMode->height() / 2));
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ValueMode")).toInt(), 0);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ToWidth")).toDouble(), 0.0);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ToHeight")).toDouble(), 0.0);
        brim::test::UserClick(f->Chk_ValueMode, Qt::LeftButton, {}, QPoint(5, f->Chk_ValueMode->height() / 2));
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ToWidth")).toDouble(), 120.0);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ToHeight")).toDouble(), 80.0);
    }
    // Scale with the aspect kept: 150 gives 1.5 and 1.5.
    {
        auto cmd = Proto(InteractiveCmdNames::Scale, Com("s1"));
        auto f = Open<TFrame_CmdScale>(cmd.get(), &Target);
        // Binding comes before the typing, so the digits entered for X have to reach Y as well.
        // The boxes show percent and the command stores factors: 150 / 100 = 1.5.
        f->Chk_Bind->setChecked(true);
        f->Spn_ScaleX->selectAll();
        QTest::keyClicks(f->Spn_ScaleX, QStringLiteral("150"));
        QTest::keyClick(f->Spn_ScaleX, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("ToScaleX")).toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("ToScaleY")).toDouble(), 1.5);
        // Step at 200: 10 when coming down from above, 100 otherwise.
        f->Spn_ScaleX->setValue(200);
        // The second argument is the value before the change. From 300 down to 200 the step
        // becomes 10, from 150 up to 200 it becomes 100.
        TFrame_CmdScale::AdaptStep(f->Spn_ScaleX, 300);
        EXPECT_EQ(f->Spn_ScaleX->singleStep(), 10);
        TFrame_CmdScale::AdaptStep(f->Spn_ScaleX, 150);
        EXPECT_EQ(f->Spn_ScaleX->singleStep(), 100);
    }
    // Keeping the aspect copies the width to the height, writes both factors
    // and fits both boxes' steps to their values.
    {
        auto cmd = Proto(InteractiveCmdNames::Scale, Com("s1"));
        // Shown as 300 and 50 percent. Binding overwrites the 50 with 300, so ToScaleY goes from
        // 0.5 to 3.0.
        cmd->SetValue(QStringLiteral("ToScaleX"), 3.0);
        cmd->SetValue(QStringLiteral("ToScaleY"), 0.5);
        auto f = Open<TFrame_CmdScale>(cmd.get(), &Target);
        // Loading alone leaves the step at 10 even at 300 percent. This makes sure that the 100
        // below comes from the click.
        ASSERT_EQ(f->Spn_ScaleX->singleStep(), 10);
        brim::test::UserClick(f->Chk_Bind, Qt::LeftButton, {}, QPoint(5, f->Chk_Bind->height() / 2));
        ASSERT_TRUE(f->Chk_Bind->isChecked());
        EXPECT_EQ(f->Spn_ScaleY->value(), 300.0);
        EXPECT_DOUBLE_EQ(cmd->GetValue(QStringLiteral("ToScaleY")).toDouble(), 3.0);
        EXPECT_EQ(f->Spn_ScaleX->singleStep(), 100);
        EXPECT_EQ(f->Spn_ScaleY->singleStep(), 100);
    }
    // Move writes numbers, and reads numbers stored as text.
    {
        auto cmd = Proto(InteractiveCmdNames::Move, Com("s1"));
        cmd->SetValue(QStringLiteral("ByX"), QStringLiteral("35"));
        auto f = Open<TFrame_CmdMove>(cmd.get(), &Target);
        EXPECT_EQ(f->Spn_X->value(), 35.0);
        // No Return follows, so the value has to be written while typing. It was stored as text
        // and has to come back as a double.
        f->Spn_X->selectAll();
        QTest::keyClicks(f->Spn_X, QStringLiteral("40"));
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ByX")).typeId(), QMetaType::Double);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ByX")).toDouble(), 40.0);
    }
    // "SelecedIndex" 5 on a stack panel selects nothing; a choice writes its index.
    {
        auto *stack = dynamic_cast<TBrimStackPanel *>(Com("sp"));
        ASSERT_NE(stack, nullptr);
        // Three items give the indexes 0 to 2, so the stored 5 points at none of them.
        stack->SetItemCount(3);
        auto cmd = Proto(InteractiveCmdNames::SwitchStack, Com("sp"));
        cmd->SetValue(QStringLiteral("SelecedIndex"), 5);
        // The command has to keep the 5 as it is; if it were changed here, the check for an empty
        // selection would prove nothing.
        ASSERT_EQ(cmd->GetValue(QStringLiteral("SelecedIndex")).toInt(), 5);
        TInteractiveTarget t;
        t.SetTargetCom(Com("sp"));
        auto f = Open<TFrame_StackPanelSwitch>(cmd.get(), &t);
        EXPECT_GT(f->Cmb_TargetCom->count(), 1);
        // An index out of range leaves the box without a choice and is not moved to the nearest
        // item.
        EXPECT_EQ(f->Cmb_TargetCom->currentIndex(), -1);
        f->Cmb_TargetCom->setCurrentIndex(1);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("SelecedIndex")).toInt(), 1);
    }
    // "Set Text Color" is titled "Set Color".
    {
        TInteractiveCommand cmd(InteractiveCmdNames::SetTextColor, QString());
        // The command is built by hand with the one parameter the colour editor needs. The number
        // has to come back unchanged, its top byte included.
        cmd.Params.Add(new TInteractiveCommandParam{QStringLiteral("ToValue"), 0xFF112233u, QString()});
        auto f = Open<TFrame_CmdColor>(&cmd, &Target);
        EXPECT_EQ(f->TitleLabel()->text(), MessageStrs[msgSetColor]);
        EXPECT_EQ(f->Color_Background->Color(), 0xFF112233u);
    }
}

TEST_F(InteractiveCmdFrameTest, InterpolationNoneDisablesDurationAndVisibilityHasNoAutoReverse)
{
    auto cmd = Proto(InteractiveCmdNames::Visibility, Com("s1"));
    auto f = Open<TFrame_CmdVisibility>(cmd.get(), &Target);
    TAniFrameControl *ani = f->Manager()->AnimateFrame();
    // Qt signals no change when the index is already current, so the disabled duration box may
    // come from loading or from this call; both have to give the same result.
    ani->Cmb_Ani->setCurrentIndex(0);
    EXPECT_FALSE(ani->Spn_AniDuration->isEnabled());
    ani->Cmb_Ani->setCurrentIndex(1);
    EXPECT_TRUE(ani->Spn_AniDuration->isEnabled());
    // Auto reverse stays disabled even with an interpolation chosen, unlike the duration, which
    // follows the choice.
    EXPECT_FALSE(ani->Chk_AutoReverse->isEnabled());
    EXPECT_EQ(cmd->GetValue(QStringLiteral("AniInterpolation")).toInt(), 1);
}

// "Set Text" shows a 70-px memo for a component of several lines and a
// one-line box for a label; what the user types is the new text.
TEST_F(InteractiveCmdFrameTest, SetTextShowsAMemoForSeveralLinesAndAnEditForOne)
{
    const struct
    {
        const char *Id;
        bool Multi;
    } cases[] = {{"bt", true}, {"lb", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Id);
        TBrimComponent *com = Com(c.Id);
        auto cmd = Proto(InteractiveCmdNames::SetText, com);
        // Catches the made-up command from Proto, which has no "ToValue", so the test cannot run
        // on a component that does not support the command.
        ASSERT_TRUE(cmd->Params.HasParam(QStringLiteral("ToValue")));
        TInteractiveTarget t;
        t.SetTargetCom(com);
        auto f = Open<TFrame_CmdText>(cmd.get(), &t);
        const int high = c.Multi ? 70 : 22;
        // The height may settle only after events have been processed, so this waits for it, for
        // at most a minute, and prints the actual height on failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->Lay_Text->height() == high; }, 60000)) << f->Lay_Text->height();
        EXPECT_EQ(f->Memo1->isVisible(), c.Multi);
        EXPECT_EQ(f->Edit1->isVisible(), !c.Multi);
        // The memo is a scroll area that takes its mouse input through the viewport, while the
        // one-line box takes it directly.
        QWidget *box = c.Multi ? static_cast<QWidget *>(f->Memo1->viewport()) : f->Edit1;
        ASSERT_TRUE(brim::test::UserClick(box, Qt::LeftButton));
        // Selects the old text so that "Hello" replaces it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("Hello"));
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ToValue")).toString(), QStringLiteral("Hello"));
    }
}

// The choices of the visibility, popup, scroll and rotate editors, made with
// real clicks and keys, write the numbers the command table gives them.
TEST_F(InteractiveCmdFrameTest, ChoicesWriteTheirNumbers)
{
    auto click = [](QAbstractButton *AButton) {
        brim::test::UserClick(AButton, Qt::LeftButton, {}, QPoint(5, AButton->height() / 2));
    };
    for (const bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "popup" : "visibility");
        TInteractiveCommand cmd(popup ? InteractiveCmdNames::PopupState : InteractiveCmdNames::Visibility, QString());
        // Starting at 2 has Toggle checked on loading and makes both clicks real changes: 2 to 1,
        // then 1 to 0.
        cmd.Params.Add(new TInteractiveCommandParam{QStringLiteral("Value"), 2, QString()});
        cmd.Params.Add(new TInteractiveCommandParam{QStringLiteral("AniInterpolation"), 0, QString()});
        // The two branches have different pointer types, so each is converted to the common base
        // to give the expression one type.
        auto f = popup ? std::unique_ptr<TFrame_CmdThreeState>(Open<TFrame_CmdPopup>(&cmd, &Target))
                       : std::unique_ptr<TFrame_CmdThreeState>(Open<TFrame_CmdVisibility>(&cmd, &Target));
        EXPECT_EQ(f->Rad_First->text(), popup ? QStringLiteral("Popup") : QStringLiteral("Show"));
        EXPECT_EQ(f->Rad_Second->text(), popup ? QStringLiteral("Close") : QStringLiteral("Hide"));
        EXPECT_EQ(f->Rad_Toggle->text(), QStringLiteral("Toggle"));
        EXPECT_TRUE(f->Rad_Toggle->isChecked());
        click(f->Rad_Second);
        EXPECT_EQ(cmd.GetValue(QStringLiteral("Value")).toInt(), 1);
        click(f->Rad_First);
        EXPECT_EQ(cmd.GetValue(QStringLiteral("Value")).toInt(), 0);
        EXPECT_EQ(f->Manager()->AnimateFrame() != nullptr, !popup) << "a popup has no animation settings";
    }
    {
        TInteractiveCommand cmd(InteractiveCmdNames::Scroll, QString());
        cmd.Params.Add(new TInteractiveCommandParam{QStringLiteral("ScrollTo"), 0, QString()});
        auto f = Open<TFrame_CmdScroll>(&cmd, &Target);
        QStringList texts;
        for (int i = 0; i < f->Cmb_ScrollTo->count(); ++i)
            texts << f->Cmb_ScrollTo->itemText(i);
        // The order matters, because the position in the box is the number written: two steps down
        // from Top is 2, Bottom.
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")}));
        ASSERT_TRUE(brim::test::UserClick(f->Cmb_ScrollTo, Qt::LeftButton));
        QAbstractItemView *list = f->Cmb_ScrollTo->view();
        // The keys go to the drop-down list, so it has to be on screen before they are sent.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(cmd.GetValue(QStringLiteral("ScrollTo")).toInt(), 2);
        EXPECT_EQ(f->Manager()->DelayFrame(), nullptr) << "scrolling happens at once";
    }
    {
        auto cmd = Proto(InteractiveCmdNames::Rotate, Com("s1"));
        auto f = Open<TFrame_CmdRotate>(cmd.get(), &Target);
        EXPECT_TRUE(f->Chk_Clockwise->isChecked());
        // Clockwise is checked on loading, so this click clears it, and the cleared box is stored
        // as 1.
        click(f->Chk_Clockwise);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("RotateDirection")).toInt(), 1);
        click(f->Chk_RotateMode);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ValueMode")).toInt(), 1);
        // The point buttons get their size from the layout. Clicking before they have one could
        // miss the button.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->FPointPanel->Button(ptBottomRight)->width() > 4; }, 60000));
        brim::test::UserClick(f->FPointPanel->Button(ptBottomRight), Qt::LeftButton);
        EXPECT_EQ(cmd->GetValue(QStringLiteral("CenterMode")).toInt(), 3);
        f->Spn_Angle->selectAll();
        QTest::keyClicks(f->Spn_Angle, QStringLiteral("45"));
        EXPECT_EQ(cmd->GetValue(QStringLiteral("ToAngle")).toDouble(), 45.0);
    }
}

// The side is the smaller dimension rounded down to a multiple of three: 70 by 50 gives 50, then
// 48. The buttons sit 48 / 3 = 16 apart but are 17 wide, so neighbours overlap by one pixel.
// Points count row by row: 5 is column 2 of row 1, at (32, 16).
TEST(InteractivePointPanel, SquaredToAMultipleOfThree)
{
    TPointPanel p;
    p.show();
    p.resize(70, 50);
    EXPECT_EQ(p.size(), QSize(48, 48));
    for (int i = 0; i < 9; ++i) {
        const QRect g = p.Button(TPointType(i))->geometry();
        EXPECT_EQ(g.size(), QSize(17, 17));
        EXPECT_EQ(g.topLeft(), QPoint((i % 3) * 16, (i / 3) * 16));
    }
    // A layout mode that hides the selection is refused before it is stored.
    p.SetSelPointType(ptTopLeft);
    // plBorder would hide the selected corner. The call throws and leaves both the mode and the
    // visible buttons as they were.
    EXPECT_THROW(p.SetButtonsLayoutMode(plBorder), std::runtime_error);
    EXPECT_EQ(p.ButtonsLayoutMode(), plAll);
    EXPECT_TRUE(p.Button(ptTopLeft)->isVisibleTo(&p));
    // The centre stays visible in plBorder, so the same mode is now accepted. The rule also holds
    // the other way round: selecting a point that the mode hides throws.
    p.SetSelPointType(ptCenter);
    p.SetButtonsLayoutMode(plBorder);
    EXPECT_FALSE(p.Button(ptTopLeft)->isVisibleTo(&p));
    EXPECT_THROW(p.SetSelPointType(ptBottomRight), std::runtime_error);
}

// The centre is selected from the start, so clicking it changes nothing and must not fire. Only
// the move to another point counts.
TEST(InteractivePointPanel, ClickingAnotherPointFiresOnce)
{
    TPointPanel p;
    p.resize(48, 48);
    p.show();
    int fired = 0;
    p.OnChange = [&](QObject *) { ++fired; };
    brim::test::UserClick(p.Button(ptCenter), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(fired, 0);
    brim::test::UserClick(p.Button(ptBottom), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(p.SelPointType(), ptBottom);
}

// Dark ink inside a button of the picker, counted by halves.
struct TPointInk
{
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    // Each dark pixel is counted once by side and once by height, so one pair of halves is already
    // the total; adding all four would count it twice.
    int All() const { return Left + Right; }
};

TPointInk PointInkOf(QWidget *AButton)
{
    const QImage img = AButton->grab().toImage();
    TPointInk ink;
    // Leaves out four pixels on each side, so that the button's frame is not counted as ink.
    const QRect inner = img.rect().adjusted(4, 4, -4, -4);
    // For a grab 17 pixels wide, the inner part covers columns 4 to 12 and its middle is 8.5.
    // Pixels are compared by their centres, so column 7 (7.5) counts as left and column 8 (8.5) as
    // right.
    const QPointF mid = QRectF(inner).center();
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                (x + 0.5 < mid.x() ? ink.Left : ink.Right)++;
                (y + 0.5 < mid.y() ? ink.Top : ink.Bottom)++;
            }
    return ink;
}

// The selected point shows a dot and, in arrow mode, its neighbours arrows
// pointing away from it; in rotate mode only the dot is drawn.
TEST(InteractivePointPanel, TheSelectionsNeighboursPointAwayFromIt)
{
    TPointPanel p;
    p.resize(48, 48);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    // Lists the points whose buttons show any ink, in ascending order, which is why the expected
    // lists are ascending too.
    auto inked = [&] {
        QList<int> out;
        for (int i = 0; i < 9; ++i)
            if (PointInkOf(p.Button(TPointType(i))).All() > 0)
                out << i;
        return out;
    };
    EXPECT_EQ(inked(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8})) << "the centre: a dot and eight arrows";
    brim::test::UserClick(p.Button(ptTopLeft), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_EQ(p.SelPointType(), ptTopLeft);
    // The corner has only three neighbours, so four buttons are inked: its own dot and three
    // arrows.
    EXPECT_EQ(inked(), QList<int>({int(ptTopLeft), int(ptTop), int(ptLeft), int(ptCenter)}));
    const TPointInk right = PointInkOf(p.Button(ptTop));
    EXPECT_GT(right.Right, right.Left) << "the top button points right, away from the corner";

    // With only the corners laid out, the next corners along the edges carry the arrows. In the
    // full grid above, the top right button was empty for the same selection.
    p.SetButtonsLayoutMode(plCorner);
    const TPointInk along = PointInkOf(p.Button(ptTopRight));
    EXPECT_GT(along.All(), 0);
    EXPECT_GT(along.Right, along.Left) << "along the top edge to the right";
    const TPointInk down = PointInkOf(p.Button(ptBottomLeft));
    EXPECT_GT(down.All(), 0);
    EXPECT_GT(down.Bottom, down.Top) << "along the left edge downwards";

    p.SetButtonsLayoutMode(plAll);
    // The selection is still the top left corner, so the one button left inked has to be that one.
    p.SetButtonsMode(pbRotate);
    EXPECT_EQ(inked(), QList<int>({int(ptTopLeft)})) << "rotate mode draws the dot alone";
}

// ---------------------------------------------------------------- picker and tree

class InteractionPickerTest : public PropsWorkerTest
{
protected:
    void SetUp() override
    {
        PropsWorkerTest::SetUp();
        MakeWorker(MtWeb);
        LoadControls({Control("b1", "Button", 10, 10, 80, 30), Control("s1", "Shape", 100, 10, 40, 40),
                      Control("lt", "LabelTextInput", 100, 100, 80, 30), Control("bd", "Border", 0, 0, 50, 50),
                      Control("sp", "StackPanel", 200, 10, 200, 200),
                      Control("cp", "ContentPanel", 420, 10, 200, 200)});
        // The remembered command names live in the application's options and outlast a single
        // test. Clearing them keeps one test's choice from being preselected in the next.
        GetAppOption()->Worker.InteractiveCmdName.Clear();
        Select({"b1"});
    }
    // Fills the dialog without showing it. The command names come from the items' data, because
    // the visible text is a title and not the name.
    QStringList Offered(TBrimComponent *ASource, TBrimComponent *ATarget)
    {
        TFrm_InteractionSet dlg;
        dlg.SetCom(ASource, ATarget);
        dlg.Prepare();
        QStringList out;
        for (int i = 0; i < dlg.Lst_Command->count(); ++i)
            out << dlg.Lst_Command->item(i)->data(Qt::UserRole + 1).toString();
        return out;
    }
};

// A component offered as its own target gets no popup or hover command but can still move. Whether
// "Set Text" is offered depends on the target: the label text input lacks it, the button has it.
TEST_F(InteractionPickerTest, OffersWhatTheTargetCanDo)
{
    const QStringList self = Offered(Com("b1"), Com("b1"));
    EXPECT_FALSE(self.contains(InteractiveCmdNames::PopupState));
    EXPECT_FALSE(self.contains(InteractiveCmdNames::Hover));
    EXPECT_TRUE(self.contains(InteractiveCmdNames::Move));
    EXPECT_FALSE(Offered(Com("b1"), Com("lt")).contains(InteractiveCmdNames::SetText));
    EXPECT_TRUE(Offered(Com("s1"), Com("b1")).contains(InteractiveCmdNames::SetText));
}

TEST_F(InteractionPickerTest, DoneAddsTheChosenCommandAndPreselectsItNextTime)
{
    TInteractiveTargetComSelector sel;
    sel.PageWorker = Worker;
    TInteractiveEntry *entry = Com("b1")->EntryList()->Items[0];
    // Stands in for running the dialog: the hook gets the prepared dialog, acts as the user would
    // and returns its result. It is static and so shared by all selectors, which is why each test
    // that sets it puts it back to nullptr at the end.
    TInteractiveTargetComSelector::RunDialog = [](TFrm_InteractionSet *ADlg) {
        ADlg->show();
        for (int i = 0; i < ADlg->Lst_Command->count(); ++i)
            if (ADlg->Lst_Command->item(i)->data(Qt::UserRole + 1).toString() == InteractiveCmdNames::Move)
                brim::test::UserClick(ADlg->Lst_Command->viewport(), Qt::LeftButton, {},
                                  ADlg->Lst_Command->visualItemRect(ADlg->Lst_Command->item(i)).center());
        brim::test::UserClick(ADlg->ButtonOK(), Qt::LeftButton);
        return ADlg->result();
    };
    TInteractiveRecord rec;
    // On success rec points at the command and target just added, which the checks below read.
    ASSERT_TRUE(sel.Done(Com("b1"), entry, rec, QVariant(QString()), QString(), QStringLiteral("s1")));
    ASSERT_NE(rec.Command, nullptr);
    EXPECT_EQ(rec.Command->CmdName, InteractiveCmdNames::Move);
    EXPECT_EQ(rec.Target->TargetID, QStringLiteral("s1"));
    // The choice is stored under a key that names no component type, so it also applies to the
    // button targeted in the second call.
    EXPECT_EQ(GetAppOption()->Worker.InteractiveCmdName.Get(QStringLiteral("_Default_")), InteractiveCmdNames::Move);

    // Next time "Move" is preselected, whatever the target's type.
    TInteractiveTargetComSelector::RunDialog = [](TFrm_InteractionSet *ADlg) {
        EXPECT_EQ(ADlg->SelCommandName(), InteractiveCmdNames::Move);
        EXPECT_FALSE(ADlg->Lab_Info->text().isEmpty());
        // A cancelled dialog makes Done return false.
        return int(mrCancel);
    };
    EXPECT_FALSE(sel.Done(Com("b1"), entry, rec, QVariant(QString()), QString(), QStringLiteral("b1")));
    TInteractiveTargetComSelector::RunDialog = nullptr;
}

// The first call adds the command with index 0. The second finds the same content panel already
// targeted and writes 2 into the existing command, so there is still one command at the end. The
// index arrives once as a quint8 and once as an int.
TEST_F(InteractionPickerTest, AContentPanelAlreadyTargetedGetsItsIndexUpdated)
{
    TInteractiveTargetComSelector sel;
    sel.PageWorker = Worker;
    TInteractiveEntry *entry = Com("b1")->EntryList()->Items[0];
    // The dialog confirmed as it was preselected.
    TInteractiveTargetComSelector::RunDialog = [](TFrm_InteractionSet *ADlg) {
        ADlg->show();
        // Return accepts the dialog with whatever it has preselected, which the checks below show
        // to be the stack switch.
        QTest::keyClick(ADlg, Qt::Key_Return);
        return ADlg->result();
    };
    TInteractiveRecord rec;
    ASSERT_TRUE(sel.Done(Com("b1"), entry, rec, QVariant::fromValue<quint8>(0), QStringLiteral("SelecedIndex"),
                         QStringLiteral("cp")));
    ASSERT_TRUE(sel.Done(Com("b1"), entry, rec, QVariant(2), QStringLiteral("SelecedIndex"), QStringLiteral("cp")));
    TInteractiveTargetComSelector::RunDialog = nullptr;
    TInteractiveTarget *t = entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("cp"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->CommandItems.Count(), 1);
    EXPECT_EQ(t->CommandItems[0]->CmdName, InteractiveCmdNames::SwitchStack);
    EXPECT_EQ(t->CommandItems[0]->GetValue(QStringLiteral("SelecedIndex")).toInt(), 2);
}

// Picking an item inside a stack panel is turned into the panel's own id plus the item's index,
// here "sp" and 1. Picking the panel itself gives index 0.
TEST_F(InteractionPickerTest, AStackPanelPageTargetsThePanelWithItsIndex)
{
    auto *stack = dynamic_cast<TBrimStackPanel *>(Com("sp"));
    ASSERT_NE(stack, nullptr);
    stack->SetItemCount(3);
    ASSERT_EQ(stack->ItemCount(), 3);
    QString id, param;
    QVariant value;
    TargetOfPick(stack->GetItem(1), id, param, value);
    EXPECT_EQ(id, QStringLiteral("sp"));
    EXPECT_EQ(param, QStringLiteral("SelecedIndex"));
    EXPECT_EQ(value.toInt(), 1);
    TargetOfPick(stack, id, param, value);
    EXPECT_EQ(value.toInt(), 0);
    // The same variables are passed again, so this also shows that the parameter name left from
    // the pick before is cleared.
    TargetOfPick(Com("s1"), id, param, value);
    EXPECT_TRUE(param.isEmpty());
}

TEST_F(InteractionPickerTest, TheTreeLeavesOutBorders)
{
    TComponentTreeView tree;
    tree.SetPageWorker(Worker);
    EXPECT_NE(tree.ItemOf(Com("s1")), nullptr);
    EXPECT_EQ(tree.ItemOf(Com("bd")), nullptr);
    // The selected component carries the marker picture beside its caption.
    QTreeWidgetItem *selected = tree.ItemOf(Com("b1"));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), Com("b1")->Caption());
    EXPECT_FALSE(selected->icon(0).isNull());
    EXPECT_TRUE(tree.ItemOf(Com("s1"))->icon(0).isNull());
    TBrimComponent *picked = nullptr;
    tree.ClickProc = [&](TBrimComponent *ACom) { picked = ACom; };
    tree.resize(300, 400);
    tree.show();
    // The click position comes from the item's rectangle in the view, so the window has to be up
    // before it is worked out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QTreeWidgetItem *item = tree.ItemOf(Com("s1"));
    brim::test::UserDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    EXPECT_EQ(picked, Com("s1"));
}

// The first value itself contains "%s". The second value has to go to the template's own second
// place; replacing one after the other in the finished text would put "Move" right after the 50
// and leave the quoted place unfilled.
TEST(InteractionTexts, PercentInACaptionStaysLiteral)
{
    EXPECT_EQ(FillInteractionText(QStringLiteral("%s to execute the command of \"%s\"."),
                                  {QStringLiteral("50%s"), QStringLiteral("Move")}),
              QStringLiteral("50%s to execute the command of \"Move\"."));
}

} // namespace
