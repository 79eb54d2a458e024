// Turning a selection into a group and dissolving it again, with undo and
// redo keeping every component ID.
#include "PageWorkerFixture.h"

#include "editor/UUndo.h"

using namespace workerfixture;

namespace {

// Box i lies at (20 + 50i, 10 + 20i) and measures 40 by 30, so Z1 is at (70, 30) and Z3 at (170,
// 70). The boxes stand in a staircase with no overlap.
QByteArray Boxes(int ACount)
{
    QByteArray xml = "<controls>";
    for (int i = 0; i < ACount; ++i)
        xml += QStringLiteral("<control controlID=\"Z%1\" controlTypeID=\"Shape\" x=\"%2\" y=\"%3\" w=\"40\" h=\"30\"/>")
                   .arg(i)
                   .arg(20 + 50 * i)
                   .arg(10 + 20 * i)
                   .toUtf8();
    return xml + "</controls>";
}

// The page is not loaded in SetUp(): each test calls Open() with as many boxes as it needs, and
// must do so before using the other helpers.
class GroupingTest : public WorkerTest
{
protected:
    void Open(const QByteArray &AControls)
    {
        MakeWorker(MtDesktop, QSize(1024, 768));
        TBrimPage *page = MakePage("P", QSize(1024, 768), AControls);
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
    }
    TBrimGroup *Root() { return Worker->RootGroup(); }
    TBrimComponent *Com(const QString &AID) { return Root()->GetComByID(AID, true); }
    void Select(const QStringList &AIDs)
    {
        // Clears the old selection first, then adds the components in the order given, which lets
        // a test select against the page order.
        Root()->SelNone(false);
        for (const QString &id : AIDs)
            Root()->AddComToSelItems(Com(id));
    }
    // Keeps the order of the list, since the order of the components is part of what these tests
    // check.
    static QStringList Ids(const QList<TBrimComponent *> &AList)
    {
        QStringList ids;
        for (TBrimComponent *c : AList)
            ids << c->ID();
        return ids;
    }
    static QList<int> ZOrders(const QList<TBrimComponent *> &AList)
    {
        QList<int> z;
        for (TBrimComponent *c : AList)
            z << c->ZOrder();
        return z;
    }
    // Each child's position in page coordinates.
    QList<QPointF> PagePositions(const QStringList &AIDs)
    {
        QList<QPointF> out;
        for (const QString &id : AIDs)
            out << Root()->mapFromItem(Com(id), QPointF(0, 0));
        return out;
    }
};

TEST_F(GroupingTest, GroupingTakesTheSelectionOutAndPutsTheGroupAboveIt)
{
    Open(Boxes(5));
    // Z1 ends at (110, 60) and Z3 at (210, 100), so a group tight around both runs from (70, 30)
    // to (210, 100).
    const QList<QPointF> before = PagePositions({"Z1", "Z3"});
    // Selected in reverse on purpose: the members must end up in page order, Z1 before Z3, not in
    // the order of selection.
    Select({"Z3", "Z1"});
    TBrimGroup *group = Worker->Group(true, QString());
    ASSERT_NE(group, nullptr);
    // The group takes the place of its topmost member, Z3, so it sits above Z2 and below Z4. The
    // z-orders are then numbered again without gaps.
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z2", group->ID(), "Z4"}));
    EXPECT_EQ(ZOrders(Root()->Items()), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(Ids(group->Items()), (QStringList{"Z1", "Z3"}));
    EXPECT_EQ(ZOrders(group->Items()), (QList<int>{0, 1}));
    EXPECT_EQ(Com("Z1")->ParentGroup(), group);
    EXPECT_FALSE(Com("Z1")->HitTest());
    // The group covers its members, which stay where they were on the page.
    EXPECT_EQ(group->BoundsRect(), QRectF(QPointF(70, 30), QPointF(210, 100)));
    EXPECT_EQ(PagePositions({"Z1", "Z3"}), before);
    EXPECT_EQ(Root()->SelItems(), QList<TBrimComponent *>{group});
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();
}

TEST_F(GroupingTest, UndoAndRedoOfGroupingKeepEveryID)
{
    Open(Boxes(5));
    Select({"Z1", "Z3"});
    // The ID is kept and not the pointer, because undo takes the group off the page. After redo
    // the group is looked up again by that ID.
    const QString groupID = Worker->Group(true, QString())->ID();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z1", "Z2", "Z3", "Z4"}));
    EXPECT_EQ(PagePositions({"Z1"}), (QList<QPointF>{QPointF(70, 30)}));
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty());
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z2", groupID, "Z4"}));
    auto *group = dynamic_cast<TBrimGroup *>(Com(groupID));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Ids(group->Items()), (QStringList{"Z1", "Z3"}));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z1", "Z2", "Z3", "Z4"}));
}

TEST_F(GroupingTest, GroupingTheTopmostAppendsTheGroup)
{
    Open(Boxes(4));
    Select({"Z2", "Z3"});
    // False as the first argument means that no undo step is recorded, and the given ID is used as
    // it stands.
    TBrimGroup *group = Worker->Group(false, QStringLiteral("GIVEN"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ID(), "GIVEN");
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z1", "GIVEN"}));
    EXPECT_EQ(Root()->IndexOfControl(group), Root()->IndexOfControl(Com("Z1")) + 1);
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
}

TEST_F(GroupingTest, UngroupingPutsTheChildrenBackInOrderWhereTheGroupWas)
{
    Open(Boxes(5));
    Select({"Z1", "Z2", "Z3"});
    TBrimGroup *group = Worker->Group(false, QString());
    const QString groupID = group->ID();
    const QList<QPointF> before = PagePositions({"Z1", "Z2", "Z3"});
    // UnGroup() works on the selection, so the group has to be the selected component.
    Root()->SelOneItem(group);
    QList<TBrimComponent *> result;
    Worker->UnGroup(true, true, &result);
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z1", "Z2", "Z3", "Z4"}));
    EXPECT_EQ(ZOrders(Root()->Items()), (QList<int>{0, 1, 2, 3, 4}));
    // The place among the child controls is checked as well as Items(), because the two orders
    // must agree.
    EXPECT_EQ(Root()->IndexOfControl(Com("Z2")), Root()->IndexOfControl(Com("Z1")) + 1);
    EXPECT_EQ(Root()->IndexOfControl(Com("Z3")), Root()->IndexOfControl(Com("Z2")) + 1);
    EXPECT_EQ(PagePositions({"Z1", "Z2", "Z3"}), before);
    EXPECT_EQ(Ids(Root()->SelItems()), (QStringList{"Z1", "Z2", "Z3"}));
    // The list passed in is filled in the order of removal, while the page and the selection keep
    // the normal order.
    EXPECT_EQ(Ids(result), (QStringList{"Z3", "Z2", "Z1"})) << "taken from the last to the first";
    EXPECT_TRUE(Com("Z1")->HitTest());
    EXPECT_EQ(Com("Z1")->ParentGroup(), Root());

    Worker->UndoManager()->Undo();
    auto *again = dynamic_cast<TBrimGroup *>(Com(groupID));
    ASSERT_NE(again, nullptr) << "undo brings the group back with its ID";
    EXPECT_EQ(Ids(again->Items()), (QStringList{"Z1", "Z2", "Z3"}));
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", groupID, "Z4"}));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z1", "Z2", "Z3", "Z4"}));
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty());
}

TEST_F(GroupingTest, UngroupingWithoutSelectingLeavesTheSelectionEmpty)
{
    Open(Boxes(3));
    Select({"Z0", "Z1"});
    Worker->Group(false, QString());
    // The group made just before is still selected, so it is the one dissolved. The second
    // argument, false, leaves its children unselected.
    Worker->UnGroup(false, false, nullptr);
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{"Z0", "Z1", "Z2"}));
}

TEST_F(GroupingTest, CommentFlagsFollowTheMembers)
{
    struct Case
    {
        QString Comments;
        QStringList Members;
        bool Expected;
    };
    // A group counts as a comment only if all its members do. One flagged box out of two is not
    // enough, and after ungrouping Z0 even loses the flag it had.
    for (const Case &c : {Case{"Z0,Z1", {"Z0", "Z1"}, true}, Case{"Z0", {"Z0", "Z1"}, false},
                          Case{"", {"Z0", "Z1"}, false}}) {
        Open(Boxes(3));
        // Empty parts are skipped, or the case without comments would look up a component with an
        // empty ID.
        for (const QString &id : c.Comments.split(',', Qt::SkipEmptyParts))
            Com(id)->SetIsCommentCom(true);
        Select(c.Members);
        TBrimGroup *group = Worker->Group(false, QString());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->IsCommentCom(), c.Expected) << c.Comments.toStdString();
        // Ungrouping hands the group's flag to every child.
        Root()->SelOneItem(group);
        Worker->UnGroup(false, true, nullptr);
        for (const QString &id : c.Members) {
            EXPECT_EQ(Com(id)->IsCommentCom(), c.Expected) << id.toStdString();
        }
        // Each case starts from a fresh page. The plain pointer is cleared before the host goes,
        // so it never points to a worker that is gone.
        Worker = nullptr;
        Host.reset();
    }
}

TEST_F(GroupingTest, NothingToGroupOrDissolveChangesNothing)
{
    Open(Boxes(3));
    QList<TBrimComponent *> empty;
    EXPECT_EQ(Worker->GroupItem(empty, true, QString()), nullptr);
    Root()->SelNone(false);
    EXPECT_EQ(Worker->Group(true, QString()), nullptr);
    // A plain component is no group; a group is no master.
    Root()->SelOneItem(Com("Z0"));
    Worker->UnGroup(true, true, nullptr);
    Select({"Z0", "Z1"});
    TBrimGroup *group = Worker->Group(false, QString());
    Root()->SelOneItem(group);
    Worker->UnMaster(true, true, nullptr);
    EXPECT_EQ(Ids(Root()->Items()), (QStringList{group->ID(), "Z2"}));
    // The calls that had nothing to do were asked to record a step, yet none may appear. The one
    // real grouping passes false and so adds none either.
    EXPECT_FALSE(Worker->UndoManager()->CanUndo());
}

TEST_F(GroupingTest, GroupingInsideAnEditedGroup)
{
    Open(Boxes(4));
    Select({"Z0", "Z1", "Z2"});
    TBrimGroup *outer = Worker->Group(false, QStringLiteral("OUTER"));
    const QList<QPointF> before = PagePositions({"Z1", "Z2"});
    // Makes OUTER the active group, so the next Group() call takes its members from OUTER's
    // selection and puts the new group there.
    Worker->EditGroup(outer, false, nullptr);
    outer->SelNone(false);
    outer->AddComToSelItems(Com("Z1"));
    outer->AddComToSelItems(Com("Z2"));
    TBrimGroup *inner = Worker->Group(true, QStringLiteral("INNER"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ParentGroup(), outer);
    EXPECT_EQ(Ids(outer->Items()), (QStringList{"Z0", "INNER"}));
    Worker->EndEditAllGroup();
    // Z1 and Z2 now lie two groups deep. Their page positions must still equal those taken before
    // the inner group existed.
    EXPECT_EQ(PagePositions({"Z1", "Z2"}), before);
    EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty());
}

} // namespace
