// Dragging a link point with the mouse: onto a page of the project tree,
// onto a component of the canvas, onto nothing.
#include "LinkDragFixture.h"
#include "support/UserInput.h"

#include "options/UAppRuntimeOptions.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/language/UMessageID.h"

using namespace linkdrag;
using namespace selstandins;

namespace {

// The drop sets two things, the link's page ID and its title, and both must fall into a single
// undo step.
TEST_F(LinkDragManager, DropOnAPageSetsTheTargetAsOneUndoStep)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    ASSERT_EQ(Target(QStringLiteral("T1")), QString());
    const int undoBefore = UndoCount();
    bool draggingSeen = false;
    // Replaces the fixture's handler, so it has to count the start itself. The flag is read here
    // because it is already false again when DragTo returns.
    Manager.OnLinkDragManagerStart = [&](QObject *) {
        ++Starts;
        draggingSeen = TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging"));
    };

    // Row 2 has no node, so the pointer crosses empty tree space first and only the place of the
    // release decides the target.
    DragTo(btn, {TreeRow(2), TreeRow(0)});

    EXPECT_EQ(Target(QStringLiteral("T1")), Second->ID());
    EXPECT_EQ(Com(QStringLiteral("T1"))->LinkList()->Items[0]->Title, QStringLiteral("Second"));
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_TRUE(Prompts.isEmpty());
    EXPECT_EQ(Starts, 1);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(draggingSeen);
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")));
    // The tree's drag mode is switched on once and off once; a missing "off" would show as a
    // shorter list.
    EXPECT_EQ(Host.DragModes, (QList<bool>{true, false}));
    // The sniffer outlives the drag and is merely hidden, so its pointer can still be asked after
    // the release.
    ASSERT_NE(Manager.LinkSniffer(), nullptr);
    EXPECT_FALSE(Manager.LinkSniffer()->isVisible());

    W->UndoManager()->Undo();
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());
}

// Presses and moves by hand instead of through DragTo, because the sniffer has to be looked at
// between the moves.
TEST_F(LinkDragManager, LineColourShowsWhetherATargetIsUnderThePointer)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    const QPoint press = FView->mapFromScene(btn->LocalToAbsolute(QPointF(6.5, 6.5)));
    brim::test::UserPress(FView->viewport(), Qt::LeftButton, {}, press);
    ASSERT_TRUE(Manager.IsDragging());
    TPageLinkSniffer *sniffer = Manager.LinkSniffer();
    // The sniffer works in form coordinates, so the viewport's press point is mapped before the
    // comparison.
    EXPECT_EQ(sniffer->StartPos(), QPointF(FView->viewport()->mapTo(Form.get(), press)));
    QTest::mouseMove(Form.get(), TreeRow(0));
    EXPECT_EQ(sniffer->AnchorPos(), QPointF(TreeRow(0)));
    EXPECT_EQ(sniffer->LineColor(), 0xCCFE4066u);
    // The row's rectangle as the host reports it: y 15 falls in row 0, which is (0, 0, 200, 30).
    EXPECT_EQ(sniffer->ActiveRect(), QRectF(0, 0, 200, 30));
    QTest::mouseMove(Form.get(), TreeRow(1));
    EXPECT_FALSE(sniffer->HasActiveItem()) << "a folder is no target";
    EXPECT_EQ(sniffer->LineColor(), 0xCC41C7D6u);
    // T2 is 120 by 60, so (60, 30) is its centre.
    QTest::mouseMove(Form.get(), FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30)));
    EXPECT_EQ(sniffer->ActiveCom(), Com(QStringLiteral("T2")));
    EXPECT_EQ(sniffer->LineColor(), 0xCCFE4066u);
    // Ends the drag, so that the manager is not still dragging when the fixture is taken down.
    brim::test::UserRelease(Form.get(), Qt::LeftButton, {}, FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30)));
}

TEST_F(LinkDragManager, DropOnAComponentMakesItAnInteractionTarget)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    DragTo(btn, {FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30))});
    ASSERT_EQ(Selected.size(), 1);
    // The last two strings stay empty because a plain component passes no parameter with the drop.
    EXPECT_EQ(Selected[0], (QStringList{"T1", "T2", "", ""}));
    // The target exists because the fixture's handler created it; the manager's part is the call
    // with the right source, entry and target ID.
    EXPECT_NE(Com(QStringLiteral("T1"))->EntryList()->Items[0]->FindTarget(QStringLiteral("atClick"),
                                                                           QStringLiteral("T2")),
              nullptr);
    // An interaction target and a page link are separate: a drop on a component leaves the link's
    // page ID empty.
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());
    EXPECT_TRUE(Prompts.isEmpty());
}

TEST_F(LinkDragManager, DropOnAContentPanelItemPassesItsIndex)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    // Rows of 20 pixels, 30 apart, from (10, 10) inside the panel.
    DragTo(btn, {FormPointOfCom(QStringLiteral("CP"), QPointF(50, 10 + 2 * 30 + 10))});
    // The drop was at y 80. Row 2 starts at 10 + 2 * 30 = 70 and is 20 high, so 80 is its middle,
    // and the index passed on counts from zero.
    ASSERT_EQ(Selected.size(), 1);
    EXPECT_EQ(Selected[0], (QStringList{"T1", "CP", "SelecedIndex", "2"}));

    // Beside the rows: no target and no prompt.
    DragTo(btn, {FormPointOfCom(QStringLiteral("CP"), QPointF(215, 115))});
    // The panel is 220 by 120, so (215, 115) is still inside it, but the last row ends at y 90.
    // The size stays at the 1 left by the first drop.
    EXPECT_EQ(Selected.size(), 1);
    EXPECT_TRUE(Prompts.isEmpty());
}

// Three drags share one set of records, so the expected counts add up from one step to the next.
TEST_F(LinkDragManager, DropOnNothingPromptsUnlessSwitchedOff)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    DragTo(btn, {TreeRow(1)});
    ASSERT_EQ(Prompts.size(), 1) << "a folder is no target";
    EXPECT_EQ(Prompts[0], MessageStrs[msgLinkNoTargetPage]);
    EXPECT_EQ(PromptTypes[0], soInteraction);
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());

    // With the project panel hidden its pages cannot be reached.
    Manager.SetProjectPanelVisible(false);
    // The same drop that sets the target while the panel is visible now counts as a miss and
    // prompts a second time.
    DragTo(btn, {TreeRow(0)});
    EXPECT_EQ(Prompts.size(), 2);
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());

    Manager.SetProjectPanelVisible(true);
    GetAppOption()->Worker.IsDisplayBadLinkFrm = false;
    // Row 3 has no node, so this is a miss too, but with the option off the prompt count stays at
    // 2.
    DragTo(btn, {TreeRow(3)});
    EXPECT_EQ(Prompts.size(), 2);
    // Each drag reports its end, whether or not it found a target or showed a prompt.
    EXPECT_EQ(Ends, 3);
}

TEST_F(LinkDragManager, RightButtonStartsNoDrag)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    DragTo(btn, {TreeRow(0)}, Qt::RightButton);
    EXPECT_EQ(Starts, 0);
    // The sniffer is made by a drag, so a null pointer shows that none was begun.
    EXPECT_EQ(Manager.LinkSniffer(), nullptr);
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());
}

TEST_F(LinkDragManager, IncludePageLinksReachPagesOnly)
{
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("IP"));
    // T2 is a valid target for T1's link point, so the refusal here comes from the source being an
    // include page. The prompt's type tells the two kinds of source apart.
    DragTo(btn, {FormPointOfCom(QStringLiteral("T2"), QPointF(60, 30))});
    EXPECT_TRUE(Selected.isEmpty());
    ASSERT_EQ(Prompts.size(), 1);
    EXPECT_EQ(PromptTypes[0], soIncludePage);
    DragTo(btn, {TreeRow(0)});
    EXPECT_EQ(Target(QStringLiteral("IP")), Second->ID());
}

} // namespace

namespace {

TEST_F(LinkDragManager, WithoutTheChangeHandlerTheLinkStaysAsItIs)
{
    // A change nobody records would have no undo step.
    TBrimLinkDragButton *btn = SelectAndHook(QStringLiteral("T1"));
    // Removed after the hook-up, so everything but the final change is in place. The drag still
    // runs to its end, which the count of 1 below shows.
    Manager.OnLinkPropertyChange = nullptr;
    const int undoBefore = UndoCount();
    DragTo(btn, {TreeRow(2), TreeRow(0)});
    EXPECT_EQ(Target(QStringLiteral("T1")), QString());
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(Ends, 1);
}

// Needs no window or fixture. The refused strings are other schemes, a bare path, an empty string
// and an https address without a host; each must give false.
TEST(LinkPointHelp, OnlyWebAddressesAreOpened)
{
    for (const char *address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "", "https://",
                                "ftp://example.com/x", "smb://host/share"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(OpenLinkPointHelp(QString::fromLatin1(address)));
    }
    EXPECT_TRUE(LinkPointHelpAddress().startsWith(QStringLiteral("https://")));
}

} // namespace
