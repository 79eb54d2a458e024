// Which of the main window's actions the state of the editor enables and
// shows: the rules over a state snapshot, and the snapshot of a real worker.
#include "app/FormMain.h"
#include "app/FormMainActionEnabling.h"
#include "editor/PageWorkerFixture.h"

#include <gtest/gtest.h>

namespace {

// The value the rules leave for a target's property (the last rule wins);
// -1 when no rule touches it.
int Outcome(const QList<TActionRule> &ARules, const char *ATarget, TActionProp AProp)
{
    // A starting value outside 0 and 1 lets a case tell "no rule spoke" from "switched off"; rows
    // such as Act_Master with nothing selected rely on that.
    int value = -1;
    // The loop must run to the end: with rules setting a property to 1 and later to 0, stopping at
    // the first match would give 1 where the result is 0. Targets are compared by text, so equal
    // names match even when their literals sit at different addresses.
    for (const TActionRule &r : ARules)
        if (qstrcmp(r.Target, ATarget) == 0 && r.Prop == AProp)
            value = r.Value ? 1 : 0;
    return value;
}

// One expected outcome. Value is an int and not a bool because it is compared with what Outcome
// returns, including its third answer.
struct TExpect
{
    const char *Target;
    TActionProp Prop;
    int Value; // 1 on, 0 off, -1 left as it was
};

// One row of the table: Setup changes the state OpenState gives, the rules are evaluated once on
// the result, and each entry of Expect is checked against them. Name appears only in failure
// messages.
struct TRuleCase
{
    const char *Name;
    std::function<void(TActionEnableState &)> Setup;
    std::vector<TExpect> Expect;
};

// The baseline of the rule table: a project open with its document, components on the page, and
// undo, redo and save possible. A row states only what differs from this, so changing a value here
// changes the meaning of the rows that do not set it themselves.
TActionEnableState OpenState()
{
    TActionEnableState s;
    s.Open = s.Manager = s.DocOpen = s.HasPropContainer = true;
    s.Items = true;
    // Three components take the z-orders 0 to 2. The front-most case uses 2 for that reason, and
    // must change along with this count.
    s.ActiveGroupCount = 3;
    s.CanUndo = s.CanRedo = s.CanSave = true;
    return s;
}

using P = TActionProp;

// Runs every row through EvaluateActionRules without a window or a worker. A new rule is covered
// by adding a row, or an entry to the row whose state already triggers it.
TEST(ActionEnablingRules, TableOfMainRules)
{
    const std::vector<TRuleCase> cases = {
        {"no project open",
         [](TActionEnableState &s) { s = TActionEnableState(); },
         {{"Act_ProjectNew", P::Enabled, 1},
          {"Act_Undo", P::Enabled, 0},
          {"Act_Redo", P::Enabled, 0},
          {"Act_SelAllCom", P::Enabled, 0},
          {"Act_PasteCom", P::Enabled, 0},
          {"Act_PrintCurrentPage", P::Enabled, 0},
          {"Act_PrintAllPages", P::Enabled, 0},
          {"Act_ProjectClose", P::Visible, 0},
          {"Act_PasteCom", P::Visible, 0},
          {"Act_ProjectSave", P::Enabled, 0},
          {"Act_AddComToUserlib", P::Visible, -1}}},
        {"back-most of three selected",
         [](TActionEnableState &s) {
             // Z-order 0 is the bottom of the group, so nothing lies below it: both moves towards
             // the back go off while both moves towards the front stay on.
             s.SelCount = 1;
             s.SingleZOrder = 0;
         },
         {{"Act_SendToBack", P::Enabled, 0},
          {"Act_MoveDownLayer", P::Enabled, 0},
          {"Act_BringToFront", P::Enabled, 1},
          {"Act_MoveUpLayer", P::Enabled, 1}}},
        {"front-most of three selected",
         [](TActionEnableState &s) {
             // With ActiveGroupCount 3 the top place is 3 - 1 = 2. A component there cannot go
             // further up, but can still be sent to the back.
             s.SelCount = 1;
             s.SingleZOrder = 2;
         },
         {{"Act_BringToFront", P::Enabled, 0},
          {"Act_MoveUpLayer", P::Enabled, 0},
          {"Act_SendToBack", P::Enabled, 1}}},
        {"two selected",
         [](TActionEnableState &s) { s.SelCount = 2; },
         {{"Act_SendToBack", P::Enabled, 1},
          {"Act_MoveDownLayer", P::Enabled, 1},
          {"Act_BringToFront", P::Enabled, 1},
          {"Act_MoveUpLayer", P::Enabled, 1},
          {"Act_CopyComToBitmap", P::Enabled, 1}}},
        {"single image with a picture",
         [](TActionEnableState &s) {
             // The picture may be transformed (SingleCanTrans), yet Act_TransToImg is expected
             // hidden: it is an image already, and that outweighs the flag.
             s.SelCount = 1;
             s.SingleIsImage = s.SingleHasBitmap = s.SingleCanTrans = true;
         },
         {{"Act_CropImage", P::Visible, 1},
          {"Act_BreakImage", P::Visible, 1},
          {"Act_ImageComInsertPicture", P::Visible, 1},
          {"Act_TransToImg", P::Visible, 0}}},
        {"single image inside a repeater",
         [](TActionEnableState &s) {
             // The same image as in the row above, with only SingleInRepeater added; that one flag
             // takes cropping and breaking away.
             s.SelCount = 1;
             s.SingleIsImage = s.SingleHasBitmap = s.SingleCanTrans = s.SingleInRepeater = true;
         },
         {{"Act_CropImage", P::Visible, 0}, {"Act_BreakImage", P::Visible, 0}, {"Act_TransToImg", P::Visible, 0}}},
        {"single shape may become an image",
         [](TActionEnableState &s) {
             // SingleIsImage is left unset here, which is what turns the conversion on and the
             // image-only crop action off.
             s.SelCount = 1;
             s.SingleCanTrans = true;
         },
         {{"Act_TransToImg", P::Visible, 1}, {"Act_CropImage", P::Visible, 0}}},
        {"shape inside a popup menu stays a shape",
         [](TActionEnableState &s) {
             // The component itself could be converted, but its parent's refusal wins over
             // SingleCanTrans.
             s.SelCount = 1;
             s.SingleCanTrans = s.SingleParentRefusesImage = true;
         },
         {{"Act_TransToImg", P::Visible, 0}}},
        {"team project",
         [](TActionEnableState &s) { s.Team = true; },
         {{"Act_ProjectSaveAs", P::Enabled, 0},
          {"Act_MindMap", P::Visible, 0},
          {"Act_MindMap", P::Enabled, 0},
          {"Act_EnterpriseUpdateToTeamFile", P::Visible, 0},
          {"Act_EnterpriseExportBL", P::Visible, 1},
          {"Act_EnterpriseRevision", P::Enabled, 0}}},
        {"personal project",
         [](TActionEnableState &) {},
         {{"Act_ProjectSaveAs", P::Enabled, 1},
          {"Act_MindMap", P::Visible, 1},
          {"Act_MindMap", P::Enabled, 1},
          {"Act_EnterpriseUpdateToTeamFile", P::Visible, 1},
          {"Act_EnterpriseExportBL", P::Visible, 0},
          {"Act_EnterpriseRevision", P::Enabled, -1},
          {"Act_EnterpriseContributors", P::Enabled, 0}}},
        {"colour picker open",
         [](TActionEnableState &s) { s.PopupOpen = true; },
         {{"Act_Undo", P::Enabled, 0}, {"Act_Redo", P::Enabled, 0}, {"Act_PasteCom", P::Enabled, 1}}},
        {"locked page",
         [](TActionEnableState &s) { s.Locked = true; },
         {{"Act_Undo", P::Enabled, 0}, {"Act_SelAllCom", P::Enabled, 0}, {"Act_PasteCom", P::Enabled, 0}}},
        {"preview",
         [](TActionEnableState &s) { s.Preview = true; },
         {{"Act_ProjectNew", P::Enabled, 0}, {"Act_PasteCom", P::Enabled, 0}, {"Act_PrintCurrentPage", P::Enabled, 0}}},
        {"team sync running holds the preview",
         [](TActionEnableState &s) { s.Team = s.TeamSyncRunning = true; },
         {{"Act_Preview", P::Enabled, 0}}},
        {"selection of a master instance",
         [](TActionEnableState &s) {
             // For a selected instance the two master actions swap: one is shown and the other
             // hidden. The next row selects nothing and expects -1 for both, so their visibility
             // stays as it was.
             s.SelCount = 1;
             s.SingleIsMaster = true;
         },
         {{"Act_UnMaster", P::Visible, 1}, {"Act_Master", P::Visible, 0}}},
        {"nothing selected leaves the master entries",
         [](TActionEnableState &s) { s.SelCount = 0; },
         {{"Act_UnMaster", P::Visible, -1}, {"Act_Master", P::Visible, -1}, {"Act_CopyComToBitmap", P::Enabled, -1}}},
        {"an empty page offers no select all",
         [](TActionEnableState &s) {
             // Both fields are changed to keep the state consistent, since an empty page has
             // neither items nor a count in its active group.
             s.Items = false;
             s.ActiveGroupCount = 0;
         },
         {{"Act_SelAllCom", P::Enabled, 0}}},
        {"nothing to save",
         [](TActionEnableState &s) { s.CanSave = false; },
         {{"Act_ProjectSave", P::Enabled, 0}, {"Btn_Save", P::Enabled, 0}}},
        {"web project has no flowchart",
         [](TActionEnableState &s) { s.Platform = MtWeb; },
         {{"Act_ShowFlowChart", P::Visible, 0}, {"Btn_ExportFlowChart", P::Visible, 0}}},
        {"the template, example and hand-off uploads are hidden with a personal project open",
         [](TActionEnableState &) {},
         {{"Act_ProjectTemplateUpload", P::Visible, 0},
          {"Act_ProjectExampleUpload", P::Visible, 0},
          {"Act_UploadToPeltis", P::Visible, 0},
          {"Act_UploadToPeltis", P::Enabled, 1}}},
        {"the uploads are hidden in a team project",
         [](TActionEnableState &s) { s.Team = true; },
         {{"Act_ProjectTemplateUpload", P::Visible, 0},
          {"Act_ProjectExampleUpload", P::Visible, 0},
          {"Act_UploadToPeltis", P::Visible, 0}}},
        {"the uploads are hidden without a project",
         [](TActionEnableState &s) { s.Open = false; },
         {{"Act_ProjectTemplateUpload", P::Visible, 0},
          {"Act_ProjectExampleUpload", P::Visible, 0},
          {"Act_UploadToPeltis", P::Visible, 0},
          {"Act_UploadToPeltis", P::Enabled, 0}}},
    };
    // The checks inside are EXPECT and not ASSERT, so one wrong row does not hide failures in the
    // rows after it.
    for (const TRuleCase &c : cases) {
        // Built anew for each row; otherwise a flag such as Team or Locked set by one row would
        // leak into the next.
        TActionEnableState s = OpenState();
        c.Setup(s);
        const QList<TActionRule> rules = EvaluateActionRules(s);
        for (const TExpect &e : c.Expect) {
            EXPECT_EQ(Outcome(rules, e.Target, e.Prop), e.Value) << c.Name << ": " << e.Target;
        }
    }
}

// The snapshot a real worker gives, with the page's three components.
class ActionEnablingState : public workerfixture::WorkerTest
{
};

// Takes three snapshots of one page: nothing selected, the back component selected, everything
// selected. The state is a copy and does not follow the worker, so it is collected again after
// each change of selection.
TEST_F(ActionEnablingState, SnapshotFollowsTheSelection)
{
    // Adjacent literals join into one XML text. The shapes lie side by side without overlapping
    // and have z-orders 0, 1 and 2, the same arrangement the rule table assumes.
    const QByteArray three = "<controls>"
                             "<control controlID='S1' controlTypeID='Shape' x='0' y='0' w='40' h='40' zOrder='0'/>"
                             "<control controlID='S2' controlTypeID='Shape' x='50' y='0' w='40' h='40' zOrder='1'/>"
                             "<control controlID='S3' controlTypeID='Shape' x='100' y='0' w='40' h='40' zOrder='2'/>"
                             "</controls>";
    MakeWorker(MtWeb);
    TBrimPage *page = MakePage(QStringLiteral("P1"), QSize(1024, 768), three);
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    TBrimGroup *root = Worker->ActiveGroup();
    // The counts and z-orders checked below mean nothing unless all three controls were loaded, so
    // the test stops here if they were not.
    ASSERT_EQ(root->Items().size(), 3);

    // With a null second argument Manager is expected false while Open is still true, so an open
    // page alone is enough for Open.
    TActionEnableState s = CollectActionEnableState(Worker, nullptr, false, true);
    EXPECT_TRUE(s.Open);
    EXPECT_FALSE(s.Manager);
    EXPECT_TRUE(s.Items);
    EXPECT_EQ(s.SelCount, 0);
    EXPECT_EQ(s.Platform, MtWeb);

    // The back component is looked up by its z-order and not by its place in the list, so the test
    // does not depend on the order Items() returns.
    TBrimComponent *back = nullptr;
    for (TBrimComponent *c : root->Items())
        if (c->ZOrder() == 0)
            back = c;
    ASSERT_TRUE(back);
    root->SelOneItem(back);
    // The third argument is now true, and is expected back as Locked.
    s = CollectActionEnableState(Worker, nullptr, true, true);
    EXPECT_EQ(s.SelCount, 1);
    EXPECT_EQ(s.SingleZOrder, 0);
    EXPECT_EQ(s.ActiveGroupCount, 3);
    EXPECT_TRUE(s.Locked);
    // Feeds a collected snapshot into the rules, which joins the two halves tested separately so
    // far. Z-order 0 of 3 turns off sending to back; bringing to front stays on even though the
    // page is locked.
    const QList<TActionRule> rules = EvaluateActionRules(s);
    EXPECT_EQ(Outcome(rules, "Act_SendToBack", P::Enabled), 0);
    EXPECT_EQ(Outcome(rules, "Act_BringToFront", P::Enabled), 1);
    EXPECT_EQ(Outcome(rules, "Act_SelAllCom", P::Enabled), 0); // locked page

    // The back component is part of this selection too, but its position counts only when it is
    // selected alone, so sending to back is on again.
    root->SelAll();
    s = CollectActionEnableState(Worker, nullptr, false, true);
    EXPECT_EQ(s.SelCount, 3);
    EXPECT_EQ(Outcome(EvaluateActionRules(s), "Act_SendToBack", P::Enabled), 1);
}

// Letters map to component types regardless of case, as "b" and "B" show. A letter without a
// component, a digit or a sign gives an empty name.
TEST(MainWindowKeys, SingleLetterComponentKeys)
{
    const std::pair<const char *, const char *> table[] = {
        {"b", "Button"}, {"B", "Button"}, {"a", "Label"}, {"t", "TextArea"}, {"s", "Shape"},  {"c", "Icon"},
        {"e", "Image"},  {"R", "TextInput"}, {"x", "Line"}, {"z", ""},        {"1", ""},      {"/", ""},
    };
    for (const auto &[letter, model] : table) {
        EXPECT_EQ(TFrm_Main::GetComNameByLetter(QLatin1String(letter)), QLatin1String(model)) << letter;
    }
}

} // namespace
