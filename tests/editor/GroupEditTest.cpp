// Entering and leaving groups, freezing what lies outside, hit testing and
// look-ups over the component tree.
#include "PageWorkerFixture.h"

#include "components/core/UBrimComText.h"
#include "editor/UUndo.h"
#include "pcommon/language/UMessageID.h"

#include <QScopeGuard>

using namespace workerfixture;

namespace {

// A (root), G1 (B, G2 (C, D)), E (root).
const QByteArray NestedPage = R"(<controls>
  <control controlID="A" controlTypeID="Shape" x="10" y="10" w="50" h="50"/>
  <control controlID="G1" controlTypeID="__group__" x="100" y="100" w="160" h="160">
    <groupChildrenDescriptors>
      <control controlID="B" controlTypeID="Shape" x="0" y="0" w="50" h="50"/>
      <control controlID="G2" controlTypeID="__group__" x="60" y="60" w="100" h="100">
        <groupChildrenDescriptors>
          <control controlID="C" controlTypeID="Shape" x="0" y="0" w="40" h="40"/>
          <control controlID="D" controlTypeID="Shape" x="50" y="50" w="50" h="50"/>
        </groupChildrenDescriptors>
      </control>
    </groupChildrenDescriptors>
  </control>
  <control controlID="E" controlTypeID="Shape" x="400" y="10" w="50" h="50"/>
</controls>)";

// Children are placed relative to their group. G1 lies at (100, 100), so on the page B starts at
// (100, 100), G2 and C at (160, 160) and D at (210, 210). The points used in the tests follow from
// these sums.
class GroupEditTest : public WorkerTest
{
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        MakeWorker(MtDesktop, QSize(1024, 768));
        TBrimPage *page = MakePage("P", QSize(1024, 768), NestedPage);
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        // Sets a known freeze state, on which the opacity of 0.5 expected for frozen components
        // depends.
        Worker->Params()->SetFreezeState(FsLightVisible);
    }
    // Searches from the root down through nested groups, so C and D are found as well, whichever
    // group is being edited.
    TBrimComponent *Com(const char *AID) { return Worker->RootGroup()->GetComByID(QLatin1String(AID), true); }
    // Gives null when the component is not a group, because of the dynamic cast.
    TBrimGroup *Group(const char *AID) { return dynamic_cast<TBrimGroup *>(Com(AID)); }
    // The IDs are sorted, so comparisons made with this helper say which components are in a list
    // but not in which order.
    QStringList Ids(const QList<TBrimComponent *> &AList)
    {
        QStringList ids;
        for (TBrimComponent *c : AList)
            ids << c->ID();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(GroupEditTest, NestedEditFreezesEveryLevelAndLeavingUnfreezesOnlyItsOwn)
{
    QList<QStringList> chains;
    Worker->OnGroupChainChange = [&](QObject *, const QList<TBrimComponent *> &AItems) {
        QStringList ids;
        for (TBrimComponent *c : AItems)
            ids << c->ID();
        chains << ids;
    };
    // The callback writes to the local list above, while the worker lives longer than this test
    // body. The guard is declared after the list and so runs before the list is destroyed.
    const auto forget = qScopeGuard([this] { Worker->OnGroupChainChange = nullptr; });
    Worker->EditGroup(Group("G1"), false, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), Group("G1"));
    EXPECT_TRUE(Worker->ActiveGroupIsInEdit());
    // Frozen are the components beside the edited group. They take no hits and are dimmed, while
    // B, a child of G1, becomes open to hits.
    EXPECT_EQ(Ids(Worker->FreezeComItems()), (QStringList{"A", "E"}));
    EXPECT_FALSE(Com("A")->HitTest());
    EXPECT_FLOAT_EQ(Com("A")->Opacity(), 0.5f);
    EXPECT_TRUE(Com("B")->HitTest());

    Worker->EditGroup(Group("G2"), false, nullptr);
    EXPECT_EQ(Ids(Worker->GroupChainItems()), (QStringList{"G1", "G2"}));
    // Checked separately because Ids() sorts: the chain runs from the outermost group to the
    // innermost.
    EXPECT_EQ(Worker->GroupChainItems().first()->ID(), "G1");
    // Going into G2 adds its sibling B to those already frozen. Leaving G2 must release B alone
    // and keep A and E frozen for G1.
    EXPECT_EQ(Ids(Worker->FreezeComItems()), (QStringList{"A", "B", "E"}));
    EXPECT_FALSE(Group("G1")->IsEditing()) << "only the innermost group is in editing state";

    Worker->EndEditGroup(Group("G2"), false, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), Group("G1"));
    EXPECT_EQ(Ids(Worker->FreezeComItems()), (QStringList{"A", "E"}));
    EXPECT_TRUE(Com("B")->HitTest());
    EXPECT_FLOAT_EQ(Com("B")->Opacity(), 1.0f);
    EXPECT_TRUE(Group("G1")->IsEditing());
    // Leaving a group selects it in its parent, so the user can go on with the group just edited.
    EXPECT_EQ(Group("G1")->SelItems(), QList<TBrimComponent *>{Com("G2")});

    Worker->EndEditGroup(Group("G1"), false, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), static_cast<TBrimGroup *>(Worker->RootGroup()));
    EXPECT_TRUE(Worker->FreezeComItems().isEmpty());
    EXPECT_TRUE(Worker->GroupChainItems().isEmpty());
    EXPECT_TRUE(Com("A")->HitTest());
    EXPECT_FLOAT_EQ(Com("A")->Opacity(), 1.0f);
    // The callback runs once for each entering and leaving, with the whole chain as it stands
    // afterwards. The last call, back at the root, has an empty list.
    EXPECT_EQ(chains, (QList<QStringList>{{"G1"}, {"G1", "G2"}, {"G1"}, {}}));
}

TEST_F(GroupEditTest, FreezeStatesSetTheOpacityOfFrozenComponents)
{
    // An own opacity other than 1 tells the states apart: FsVisible keeps 0.7, while
    // FsLightVisible sets a fixed 0.5 and not half of 0.7.
    Com("A")->Alpha()->SetValue(0.7f);
    struct Case
    {
        TFreezeState State;
        float Expected;
    };
    Worker->EditGroup(Group("G1"), false, nullptr);
    // Changing the state while editing applies it to everything frozen.
    for (const Case &c : {Case{FsInvisible, 0.0f}, Case{FsVisible, 0.7f}, Case{FsLightVisible, 0.5f}}) {
        Worker->Params()->SetFreezeState(c.State);
        EXPECT_FLOAT_EQ(Com("A")->Opacity(), c.Expected) << c.State;
        // Freezing blocks hits in each of the three states, even when the component looks
        // unchanged under FsVisible.
        EXPECT_FALSE(Com("A")->HitTest());
    }
    Worker->EndEditGroup(Group("G1"), false, nullptr);
    // The last state had set the opacity to 0.5, so the component's own value must have been kept
    // apart from the one shown while frozen.
    EXPECT_FLOAT_EQ(Com("A")->Opacity(), 0.7f) << "back to its own opacity";
}

TEST_F(GroupEditTest, ChildrenUseRootCoordinatesWhileEditedAndKeepTheirPlacesAfter)
{
    Worker->EditGroup(Group("G1"), false, nullptr);
    // While the group is edited its position is added to its children's: B goes from (0, 0) to
    // (100, 100) and G2 from (60, 60) to (160, 160). Leaving takes it off again.
    EXPECT_EQ(Com("B")->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("G2")->Position(), QPointF(160, 160));
    Worker->EndEditGroup(Group("G1"), false, nullptr);
    EXPECT_EQ(Com("G1")->Position(), QPointF(100, 100));
    EXPECT_EQ(Com("B")->Position(), QPointF(0, 0));
    EXPECT_EQ(Com("G2")->Position(), QPointF(60, 60));

    // A child moved while editing moves the group, not its neighbours.
    Worker->EditGroup(Group("G1"), false, nullptr);
    // Given in root coordinates, as G1 is being edited. On leaving, the group is fitted round B at
    // (90, 95) and G2, which ends at (260, 260), and that gives a size of 170 by 165.
    Com("B")->SetPosition(QPointF(90, 95));
    Worker->EndEditGroup(Group("G1"), false, nullptr);
    EXPECT_EQ(Com("G1")->Position(), QPointF(90, 95));
    EXPECT_EQ(Com("B")->Position(), QPointF(0, 0));
    // G2 stays at (160, 160) on the page. Its place in the group changes only because the group's
    // origin moved: 160 - 90 = 70 and 160 - 95 = 65.
    EXPECT_EQ(Com("G2")->Position(), QPointF(70, 65));
    EXPECT_EQ(Com("G1")->Size(), QSizeF(170, 165));
}

TEST_F(GroupEditTest, RefusedOrReadOnlyEditsChangeNothing)
{
    Group("G1")->SetEditMode(emReadonly);
    Worker->EditGroup(Group("G1"), true, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), static_cast<TBrimGroup *>(Worker->RootGroup()));
    // Back to normal, so that the next refusal can come only from the callback.
    Group("G1")->SetEditMode(emNormal);

    // The handler refuses by clearing the flag it gets by reference. The edit must then stop
    // before anything is frozen or an undo step is recorded.
    Worker->OnBeforeEditGroup = [](QObject *, TBrimGroup *, bool &CanGoon, bool) { CanGoon = false; };
    Worker->EditGroup(Group("G1"), true, nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), static_cast<TBrimGroup *>(Worker->RootGroup()));
    EXPECT_TRUE(Worker->FreezeComItems().isEmpty());
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
}

TEST_F(GroupEditTest, EndingAllLevelsRecordsOneStepPerLevel)
{
    Worker->EditGroup(Group("G1"), false, nullptr);
    Worker->EditGroup(Group("G2"), false, nullptr);
    int afterEnd = 0;
    Worker->OnAfterEndEditGroup = [&](QObject *, TBrimGroup *, bool &, bool) { ++afterEnd; };
    // Leaves G2 first and then G1, with one callback for each level.
    Worker->EndEditAllGroup();
    EXPECT_EQ(Worker->ActiveGroup(), static_cast<TBrimGroup *>(Worker->RootGroup()));
    EXPECT_EQ(afterEnd, 2);
    // The handler refers to a local counter, so it is removed before the test ends.
    Worker->OnAfterEndEditGroup = nullptr;
    Worker->UndoManager()->Undo();
    // Undo runs backwards through the steps: the first one takes back leaving G1, the second takes
    // back leaving G2, and the whole chain is open again.
    EXPECT_EQ(Worker->ActiveGroup(), Group("G1"));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), Group("G2"));
    EXPECT_EQ(Ids(Worker->GroupChainItems()), (QStringList{"G1", "G2"}));
}

TEST_F(GroupEditTest, EnteringRecordsAnUndoStepThatLeavesAgain)
{
    Worker->EditGroup(Group("G1"), true, nullptr);
    ASSERT_TRUE(Worker->UndoManager()->CanUndo());
    // Undoing the entering step leaves the group, and redo enters it again, so the active group is
    // part of what undo restores.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Worker->ActiveGroup(), static_cast<TBrimGroup *>(Worker->RootGroup()));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Worker->ActiveGroup(), Group("G1"));
}

// ---------------------------------------------------------------- hit testing

TEST_F(GroupEditTest, TopMostComponentWalksIntoGroups)
{
    struct Case
    {
        QPointF At;
        const char *Expected; // nullptr: the root group
    };
    // In page coordinates B covers (100, 100) to (150, 150) and D covers (210, 210) to (260, 260).
    // (205, 165) falls between C, which ends at x = 200, and D, so G2 itself is the answer.
    for (const Case &c : {Case{QPointF(700, 700), nullptr}, Case{QPointF(20, 20), "A"},
                          Case{QPointF(110, 110), "B"}, Case{QPointF(220, 220), "D"},
                          // inside G2's bounds but on none of its children
                          Case{QPointF(205, 165), "G2"}}) {
        TBrimComponent *found = Worker->GetTopMostCom(c.At.x(), c.At.y(), false, false, false);
        if (c.Expected)
            EXPECT_EQ(found, Com(c.Expected)) << c.Expected;
        else {
            EXPECT_EQ(found, static_cast<TBrimComponent *>(Worker->RootGroup()));
        }
    }
    Com("D")->SetVisible(false);
    // With the fourth argument true a hidden component is passed over and the group behind it is
    // found. With false the hidden D is still returned.
    EXPECT_EQ(Worker->GetTopMostCom(220, 220, false, true, false), Com("G2"));
    EXPECT_EQ(Worker->GetTopMostCom(220, 220, false, false, false), Com("D"));
}

TEST_F(GroupEditTest, TopMostComponentWithHitTestsPassesOverWhatCannotBeHit)
{
    // Hit testing is switched on for the whole path first, so that the calls below, which switch
    // it off, are the only reason for a component to be passed over.
    for (const char *id : {"G1", "G2", "D"})
        Com(id)->SetHitTest(true);
    Com("D")->SetHitTest(false);
    EXPECT_EQ(Worker->GetTopMostCom2(220, 220, false), Com("D"));
    EXPECT_EQ(Worker->GetTopMostCom2(220, 220, true), Com("G2"));
    Com("G2")->SetHitTest(false);
    Com("G1")->SetHitTest(false);
    // With no group on the path open to hits, the search falls back to the root group and does not
    // return null.
    EXPECT_EQ(Worker->GetTopMostCom2(220, 220, true), static_cast<TBrimComponent *>(Worker->RootGroup()));
}

TEST_F(GroupEditTest, TopComOnPositionIsTheSingleSelectedOne)
{
    const QPointF onA = Com("A")->LocalToAbsolute(QPointF(5, 5));
    Worker->RootGroup()->SelOneItem(Com("A"));
    EXPECT_TRUE(Worker->IsTopComOnPos(onA));
    Worker->RootGroup()->SelOneItem(Com("E"));
    EXPECT_FALSE(Worker->IsTopComOnPos(onA));
    Worker->RootGroup()->SelAll();
    // A is selected here too, but not alone, and that is enough for the answer to be false.
    EXPECT_FALSE(Worker->IsTopComOnPos(onA));
}

// ---------------------------------------------------------------- look-ups

TEST_F(GroupEditTest, GroupIdPathFindsComponentsWithEitherComma)
{
    struct Case
    {
        QString Path;
        QString ID;
        const char *Expected; // nullptr: none; "" the root group
    };
    // The path names groups from the root down, and the ID is looked up directly in the last one:
    // C is not found from the root because it sits in G2. An empty ID means the last group itself.
    // An unknown or empty part of the path gives null.
    for (const Case &c : {Case{"", "", ""}, Case{"", "A", "A"}, Case{"", "C", nullptr}, Case{"G1,G2", "D", "D"},
                          Case{QStringLiteral("G1\uFF0CG2"), "D", "D"}, Case{"G1,G2", "", "G2"},
                          Case{"G1,X", "D", nullptr}, Case{",G1", "", nullptr}}) {
        TBrimComponent *found = Worker->GetComByGroupIDPath(c.Path, c.ID, false);
        // The null case has to be tested first, since the next branch reads the first character.
        if (!c.Expected)
            EXPECT_EQ(found, nullptr) << c.Path.toStdString();
        else if (!*c.Expected)
            EXPECT_EQ(found, static_cast<TBrimComponent *>(Worker->RootGroup()));
        else {
            EXPECT_EQ(found, Com(c.Expected)) << c.Path.toStdString();
        }
    }
}

TEST_F(GroupEditTest, MissingGroupIsCreatedInTheActiveGroupWhenAsked)
{
    Worker->EditGroup(Group("G1"), false, nullptr);
    const int before = static_cast<int>(Group("G1")->Items().size());
    // NOPE does not exist and the last argument asks for it to be made. The new group goes into
    // G1, which is the active group here.
    TBrimComponent *made = Worker->GetComByGroupIDPath("G1,NOPE", "", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeID(), "__group__");
    EXPECT_EQ(made->ParentGroup(), Group("G1"));
    EXPECT_EQ(Group("G1")->Items().size(), before + 1);
}

TEST_F(GroupEditTest, PageTextJoinsTheShownTextComponentsInWalkOrder)
{
    auto text = [&](TBrimGroup *AGroup, const QString &AText, QPointF APos) {
        auto *t = TBrimComponent::Construct<TBrimTextComponent>(GroupIntf(AGroup), QStringLiteral("Label"),
                                                                 static_cast<IPageWorkerLayer *>(Worker), -1);
        t->SetText(AText);
        t->SetPosition(APos);
        t->SetSize(40, 20);
        return t;
    };
    text(Worker->RootGroup(), "one", QPointF(0, 300));
    text(Group("G2"), "two", QPointF(0, 0));
    TBrimTextComponent *hidden = text(Worker->RootGroup(), "three", QPointF(500, 500));
    hidden->SetIsShow(false);
    // The order follows the component tree and not the time of creation: G1, which holds "two",
    // comes before the label added to the root later.
    EXPECT_EQ(Worker->GetComsText(true, false, QRectF()), "two\r\none");
    EXPECT_EQ(Worker->GetComsText(true, true, QRectF()), "two\r\none\r\nthree");
    const QRectF aroundOne = QRectF(Worker->RootGroup()->LocalToAbsolute(QPointF(0, 300)), QSizeF(10, 10));
    // With the first argument false only texts that meet the rectangle count. The rectangle is 10
    // by 10 and the label 40 by 20, so touching part of a text is enough.
    EXPECT_EQ(Worker->GetComsText(false, true, aroundOne), "one");
}

TEST(UpdateMasterPrompt, ListsThreePagesThenDots)
{
    // The message texts must be loaded before the heading is read from MessageStrs.
    brim::test::EnsureInterfaceTexts();
    const QString head = MessageStrs[msgProjectUpdateMasterMessages];
    EXPECT_TRUE(TBrimPageWorker::UpdateMasterPromptText({}).isEmpty());
    EXPECT_EQ(TBrimPageWorker::UpdateMasterPromptText({"A/B"}), head + "\r\nA/B");
    EXPECT_EQ(TBrimPageWorker::UpdateMasterPromptText({"1", "2", "3"}), head + "\r\n1\r\n2\r\n3");
    // Dots appear only from the fourth page on: three pages are listed in full, and five give the
    // first three and the dots.
    EXPECT_EQ(TBrimPageWorker::UpdateMasterPromptText({"1", "2", "3", "4", "5"}), head + "\r\n1\r\n2\r\n3\r\n...");
}

} // namespace
