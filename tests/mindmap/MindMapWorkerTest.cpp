// The diagram driven with real key and mouse events on its viewport: the key
// table, dragging to reorder and reparent, renaming by a second click and by
// typing, the clipboard and deleting.
#include "MindMapFixture.h"
#include "support/UserInput.h"

#include "libs/vxlib/kit/UPromptWindows.h"
#include "pcommon/language/UMessageID.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

using MindMapKeysTest = MindMapProjectTest;

namespace {

// One row of the key table: a node to start from, a key, and the state expected afterwards. A null
// Start selects the root, and a null SelectedAfter expects the root to be selected still.
struct MindMapKeyCase
{
    const char *Start;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char *SelectedAfter; // the title of the node selected afterwards
    QStringList Map;           // the map afterwards
    bool Editing;              // the selected node's title is being edited
};

// The map as the fixture builds it. Rows that must change nothing use it as their expected map,
// and the test compares with it to decide whether the map should count as modified.
const QStringList MindMapKeyStart = {"Home", "A", "  A1", "  A2", "F", "  P1", "B"};

TEST_F(MindMapKeysTest, KeyTable)
{
    // A new sibling goes to the end of its row, not directly behind the selected node: Return on
    // A1 gives A1, A2, Page. Plain Return leaves the title editor closed at first because a timer
    // opens it later, while the other keys that create a node open it at once. Up and Down stop at
    // the ends of a row, and deleting A1 selects its parent.
    const MindMapKeyCase cases[] = {
        {"A", Qt::Key_Tab, Qt::NoModifier, "Page", {"Home", "A", "  A1", "  A2", "  Page", "F", "  P1", "B"}, true},
        {"A", Qt::Key_Tab, Qt::ControlModifier, "Folder",
         {"Home", "A", "  A1", "  A2", "  Folder", "F", "  P1", "B"}, true},
        {"P1", Qt::Key_Insert, Qt::NoModifier, "Page", {"Home", "A", "  A1", "  A2", "F", "  P1", "    Page", "B"}, true},
        {"A1", Qt::Key_Return, Qt::NoModifier, "Page", {"Home", "A", "  A1", "  A2", "  Page", "F", "  P1", "B"}, false},
        {"A1", Qt::Key_Return, Qt::ControlModifier, "Folder",
         {"Home", "A", "  A1", "  A2", "  Folder", "F", "  P1", "B"}, true},
        {"A1", Qt::Key_Delete, Qt::NoModifier, "A", {"Home", "A", "  A2", "F", "  P1", "B"}, false},
        {"A1", Qt::Key_F2, Qt::NoModifier, "A1", MindMapKeyStart, true},
        {"A1", Qt::Key_Left, Qt::NoModifier, "A", MindMapKeyStart, false},
        {"A", Qt::Key_Right, Qt::NoModifier, "A1", MindMapKeyStart, false},
        {"A2", Qt::Key_Up, Qt::NoModifier, "A1", MindMapKeyStart, false},
        {"A1", Qt::Key_Up, Qt::NoModifier, "A1", MindMapKeyStart, false},
        {"A1", Qt::Key_Down, Qt::NoModifier, "A2", MindMapKeyStart, false},
        {"A2", Qt::Key_Down, Qt::NoModifier, "A2", MindMapKeyStart, false},
        {"B", Qt::Key_Home, Qt::NoModifier, "Home", MindMapKeyStart, false},
        {"Home", Qt::Key_End, Qt::NoModifier, "B", MindMapKeyStart, false},
        // The root has no siblings and cannot be deleted or renamed.
        {nullptr, Qt::Key_Return, Qt::NoModifier, nullptr, MindMapKeyStart, false},
        {nullptr, Qt::Key_Delete, Qt::NoModifier, nullptr, MindMapKeyStart, false},
        {nullptr, Qt::Key_F2, Qt::NoModifier, nullptr, MindMapKeyStart, false},
    };
    for (const MindMapKeyCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Start ? c.Start : "root") << " key " << QKeySequence(c.Key).toString().toStdString()
                                        << " mods " << int(c.Modifiers));
        // The edits of the previous row live in the diagram alone. Dropping the presenter without
        // closing throws them away, so the next row starts from the same project.
        Presenter.reset();
        Closed.clear();
        Open();
        if (c.Start)
            Select(QLatin1String(c.Start));
        else
            Worker()->SetSel(Worker()->RootNode());
        QTest::keyClick(Worker(), c.Key, c.Modifiers);
        EXPECT_EQ(MapLines(), c.Map);
        TNode *sel = Worker()->SelectedNode();
        ASSERT_NE(sel, nullptr);
        if (c.SelectedAfter)
            EXPECT_EQ(sel->Title(), QLatin1String(c.SelectedAfter));
        else {
            EXPECT_EQ(sel, Worker()->RootNode());
        }
        EXPECT_EQ(sel->IsEditTitle(), c.Editing);
        // The flag must follow the tree exactly: moving the selection or just opening the editor
        // with F2 does not count as a change.
        EXPECT_EQ(Worker()->IsModified(), c.Map != MindMapKeyStart);
        EXPECT_TRUE(Closed.isEmpty());
    }
}

TEST_F(MindMapKeysTest, NewSiblingStartsEditingAfterFourHundredMilliseconds)
{
    Open();
    Select("A1");
    QTest::keyClick(Worker(), Qt::Key_Return);
    TNode *fresh = Worker()->SelectedNode();
    ASSERT_EQ(fresh->Title(), QStringLiteral("Page"));
    ASSERT_TRUE(Worker()->NewSiblingTimer()->isActive());
    // The ticks are called by hand so the test need not wait. Three are too early, and the fourth
    // opens the editor and stops the timer.
    for (int i = 0; i < 3; ++i)
        Worker()->NewSiblingTimerTick();
    EXPECT_FALSE(fresh->IsEditTitle());
    Worker()->NewSiblingTimerTick();
    EXPECT_TRUE(fresh->IsEditTitle());
    EXPECT_FALSE(Worker()->NewSiblingTimer()->isActive());
    // Moved away in time: the timer ends without editing.
    QTest::keyClick(fresh->Editor(), Qt::Key_Escape);
    // Escape has closed the first editor, so this Return reaches the diagram and makes another
    // sibling with a timer of its own.
    QTest::keyClick(Worker(), Qt::Key_Return);
    TNode *second = Worker()->SelectedNode();
    // Up moves the selection off the new page. The four ticks that would have opened its editor
    // then find another node selected and leave it closed.
    QTest::keyClick(Worker(), Qt::Key_Up);
    for (int i = 0; i < 4; ++i)
        Worker()->NewSiblingTimerTick();
    EXPECT_FALSE(second->IsEditTitle());
}

TEST_F(MindMapKeysTest, EscapeClosesAndLaterKeysAreIgnored)
{
    Open();
    Select("A1");
    QTest::keyClick(Worker(), Qt::Key_Escape);
    EXPECT_EQ(Closed, QStringList({"unchanged"}));
    EXPECT_TRUE(Presenter->IsReleased());
    // The presenter still exists after closing, so its nodes can be read, but it is released.
    // Delete would have removed A1 and Insert would have added a page if the keys still worked.
    QTest::keyClick(Worker(), Qt::Key_Delete);
    QTest::keyClick(Worker(), Qt::Key_Insert);
    EXPECT_EQ(MapLines(), MindMapKeyStart);
    EXPECT_FALSE(Worker()->NewSiblingTimer()->isActive());
}

TEST_F(MindMapKeysTest, CopyPastedTwiceGivesTwoAndCutIntoOwnBranchIsRefused)
{
    Open();
    Select("A");
    QTest::keyClick(Worker(), Qt::Key_X, Qt::ControlModifier);
    Select("A1");
    // A1 lies inside the cut branch, and pasting there would hang A below its own child. The
    // command is disabled and the key does nothing, and the branch stays on the clipboard for a
    // paste elsewhere.
    EXPECT_FALSE(Worker()->CanExecuteAction(maPasteChild));
    QTest::keyClick(Worker(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(MapLines(), MindMapKeyStart);
    EXPECT_EQ(Worker()->ClipboardType(), CtCut);

    Select("A2");
    // Copying replaces the pending cut, so A stays where it is from here on.
    QTest::keyClick(Worker(), Qt::Key_C, Qt::ControlModifier);
    Select("F");
    QTest::keyClick(Worker(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(Worker(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(MapLines(), QStringList({"Home", "A", "  A1", "  A2", "F", "  P1", "  A2", "  A2", "B"}));
    // The list is P1, A2, A2, so index 1 is the first copy. A copy keeps the page ID of its
    // source, and FIsSourceNode is what tells the two apart. Node("A2") finds the source because
    // A's branch comes before F.
    const QList<TNode *> underF = Node("F")->FItems;
    EXPECT_FALSE(underF.at(1)->FIsSourceNode);
    EXPECT_EQ(underF.at(1)->FPageID, Node("A2")->FPageID);
    EXPECT_TRUE(Worker()->IsModified());

    // A cut branch moves once and the clipboard empties.
    Select("A");
    QTest::keyClick(Worker(), Qt::Key_X, Qt::ControlModifier);
    Select("B");
    QTest::keyClick(Worker(), Qt::Key_V, Qt::ControlModifier);
    // The whole branch moves with its order kept, and the copies under F stay. A now sits at level
    // 2 below B, so A1 goes from level 2 to level 3.
    EXPECT_EQ(MapLines(), QStringList({"Home", "F", "  P1", "  A2", "  A2", "B", "  A", "    A1", "    A2"}));
    EXPECT_EQ(Node("A")->opacity(), 1.0);
    EXPECT_EQ(Worker()->ClipboardType(), CtNone);
    EXPECT_EQ(Node("A1")->Level(), 3);
}

TEST_F(MindMapKeysTest, DeletingTheRootsLastChildLeavesAPageInTitleEditing)
{
    Open();
    // Deleting A takes A1 and A2 along and deleting F takes P1. The map may not end up empty, so
    // removing B, the last one, brings in a new page.
    for (const char *title : {"Home", "A", "F", "B"}) {
        Select(QLatin1String(title));
        QTest::keyClick(Worker(), Qt::Key_Delete);
    }
    EXPECT_EQ(MapLines(), QStringList({"Page"}));
    EXPECT_TRUE(Node("Page")->IsEditTitle());
    EXPECT_FALSE(Node("Page")->FIsSourceNode);
    // The six are Home, A, A1, A2, P1 and B. The folder F is not a page and is not listed, and the
    // new page is not in the project yet.
    EXPECT_EQ(Presenter->TrashContent()->TrashPageList().size(), 7); // T and the six deleted pages
}

TEST_F(MindMapKeysTest, TitlesTakeSixtyCharactersAndRefuseBadNames)
{
    Open();
    Select("A1");
    QTest::keyClick(Worker(), Qt::Key_F2);
    QLineEdit *edit = Node("A1")->Editor();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    edit->clear();
    // One character more than the limit is typed, and the editor drops the last one. The rename
    // then has to store the full sixty.
    QTest::keyClicks(edit, QString(61, QLatin1Char('x')));
    EXPECT_EQ(edit->text().size(), 60);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Worker()->SelectedNode()->Title(), QString(60, QLatin1Char('x')));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(Worker()->IsModified());

    // A forbidden name keeps the old title and shows the alert, while an empty or blank one keeps
    // the old title silently. The accepted name has to stay last, because after it no node is
    // called A2.
    const struct
    {
        const char *Typed;
        const char *TitleAfter;
        bool Alert;
    } cases[] = {
        {"a/b", "A2", true}, {"x?", "A2", true}, {".hidden", "A2", true}, {"   ", "A2", false},
        {"", "A2", false},   {"Good one", "Good one", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        // The alert is a child of the diagram and is found by its object name. One left from the
        // case before could still be visible and would spoil a case that expects none. Deleting
        // null is harmless when there is none.
        delete Worker()->findChild<TPageRenameAlert *>(QStringLiteral("__MINDMAP_RENAME_ALERT__"));
        TNode *node = Node("A2") ? Node("A2") : Node("Good one");
        Worker()->SetSel(node);
        QTest::keyClick(Worker(), Qt::Key_F2);
        ASSERT_TRUE(node->IsEditTitle());
        node->Editor()->clear();
        QTest::keyClicks(node->Editor(), QString::fromUtf8(c.Typed));
        QTest::keyClick(node->Editor(), Qt::Key_Return);
        EXPECT_FALSE(node->IsEditTitle());
        EXPECT_EQ(node->Title(), QString::fromUtf8(c.TitleAfter));
        auto *alert = Worker()->findChild<TPageRenameAlert *>(QStringLiteral("__MINDMAP_RENAME_ALERT__"));
        // An alert that exists but is hidden counts as no alert, so both conditions are needed.
        EXPECT_EQ(alert != nullptr && alert->isVisible(), c.Alert);
        if (alert) {
            EXPECT_EQ(alert->TextLabel()->text(), MessageStrs[msgProjectRenamePageErrorByFormat]);
        }
        if (c.TitleAfter == QLatin1String("Good one"))
            break;
    }
}

using MindMapMouseTest = MindMapProjectTest;

namespace {

// A press and a release as the window system delivers them, without the
// double-click the test library would make of two quick clicks.
void MindMapClick(QWidget *AViewport, QPoint APos)
{
    // The event needs the position in the viewport and on the screen. The last button argument is
    // the state after the event, so the press lists the left button and the release lists none.
    const QPointF global = AViewport->mapToGlobal(QPointF(APos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(APos), global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(AViewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(APos), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(AViewport, &release);
}

} // namespace

TEST_F(MindMapMouseTest, DragReordersAndReparents)
{
    Open();
    // A2 dropped just above A1, on no node: A2 goes before A1.
    const QPoint above = Worker()->mapFromScene(Node("A1")->Bounds().center() - QPointF(0, 16));
    // A1 is 24 high, so 16 above its centre is 4 pixels above its top edge, in the empty space.
    // Were a node there, the drop would reparent A2 and not reorder it.
    ASSERT_EQ(Worker()->NodeAt(Worker()->mapToScene(above)), nullptr);
    brim::test::UserPress(Viewport(), Qt::LeftButton, {}, CentreOf(Node("A2")));
    // The move between press and release is what makes this a drag, and the drop position decides
    // the new place. Above A1 and under the same parent, the result is A2 before A1.
    QTest::mouseMove(Viewport(), above);
    brim::test::UserRelease(Viewport(), Qt::LeftButton, {}, above);
    EXPECT_EQ(MapLines(), QStringList({"Home", "A", "  A2", "  A1", "F", "  P1", "B"}));
    EXPECT_TRUE(Worker()->IsModified());

    // A1 dropped on the folder F becomes its last child.
    brim::test::UserPress(Viewport(), Qt::LeftButton, {}, CentreOf(Node("A1")));
    // The first drop laid the map out again, so the positions are worked out afresh.
    const QPoint onF = CentreOf(Node("F"));
    QTest::mouseMove(Viewport(), onF);
    // The node under the pointer is marked as the target while the button is down, and the release
    // must clear the mark even though the drop succeeded.
    EXPECT_TRUE(Node("F")->IsTarget());
    brim::test::UserRelease(Viewport(), Qt::LeftButton, {}, onF);
    EXPECT_EQ(MapLines(), QStringList({"Home", "A", "  A2", "F", "  P1", "  A1", "B"}));
    EXPECT_FALSE(Node("F")->IsTarget());
    EXPECT_TRUE(Node("A1")->IsModified());
}

TEST_F(MindMapMouseTest, DropOntoItselfOrADescendantChangesNothing)
{
    Open();
    // The pairs are a page onto itself, a page onto its child and a folder onto its page.
    // Accepting one of the last two would make a branch its own descendant.
    const struct
    {
        const char *Dragged;
        const char *Target;
    } cases[] = {{"A", "A"}, {"A", "A1"}, {"F", "P1"}};
    // No second click renames between the drags.
    Worker()->Clock = [] { return qint64(0); };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dragged << " onto " << c.Target);
        brim::test::UserPress(Viewport(), Qt::LeftButton, {}, CentreOf(Node(QLatin1String(c.Dragged))));
        const QPoint to = CentreOf(Node(QLatin1String(c.Target))) + QPoint(1, 1);
        // The pointer first goes well away and then comes back. When A is dropped on itself, going
        // straight to the target would move it by one pixel, too little to count as a drag.
        QTest::mouseMove(Viewport(), to + QPoint(20, 20));
        QTest::mouseMove(Viewport(), to);
        brim::test::UserRelease(Viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(MapLines(), MindMapKeyStart);
        EXPECT_FALSE(Worker()->IsModified());
    }
}

TEST_F(MindMapMouseTest, SecondClickRenamesOnlyBetweenFourHundredAndTwoThousandMilliseconds)
{
    const struct
    {
        qint64 Delay;
        bool Renames;
    } cases[] = {{300, false}, {500, true}, {1999, true}, {2500, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Delay);
        Presenter.reset();
        Open();
        // The diagram reads its time through Clock, so raising this variable stands in for
        // waiting. With 500 added the second click comes at 100500 and renames; with 2500 added it
        // comes too late.
        qint64 now = 100000;
        Worker()->Clock = [&now] { return now; };
        const QPoint at = CentreOf(Node("A1"));
        MindMapClick(Viewport(), at);
        // The first click must not open the editor, whatever the delay that follows.
        EXPECT_FALSE(Node("A1")->IsEditTitle());
        now += c.Delay;
        MindMapClick(Viewport(), at);
        EXPECT_EQ(Node("A1")->IsEditTitle(), c.Renames);
    }
}

TEST_F(MindMapMouseTest, DoubleClickOnAPageClosesWithItsID)
{
    Open();
    // The ID is read before the double click, while the map is still open. Nothing was edited, so
    // the entry reads "unchanged:" followed by that ID.
    const QString id = Node("A2")->FPageID;
    brim::test::UserDClick(Viewport(), Qt::LeftButton, {}, CentreOf(Node("A2")));
    EXPECT_EQ(Closed, QStringList({"unchanged:" + id}));
    EXPECT_FALSE(Worker()->IsEnable());
}

TEST_F(MindMapMouseTest, DoubleClickOnAFolderOrTheRootDoesNothing)
{
    Open();
    // Neither node is a page, so there is nothing to open. The map has to stay enabled after the
    // first double click for the second one to mean anything.
    brim::test::UserDClick(Viewport(), Qt::LeftButton, {}, CentreOf(Node("F")));
    brim::test::UserDClick(Viewport(), Qt::LeftButton, {}, CentreOf(Worker()->RootNode()));
    EXPECT_TRUE(Closed.isEmpty());
    EXPECT_TRUE(Worker()->IsEnable());
}

TEST_F(MindMapMouseTest, ContextMenuSelectsTheNodeAndEnablesItsCommands)
{
    Open();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, CentreOf(Node("A1")), Viewport()->mapToGlobal(CentreOf(Node("A1"))));
    // The menu has to open without blocking: sendEvent must return with it still visible, or the
    // checks below could not run.
    QApplication::sendEvent(Viewport(), &menu);
    EXPECT_EQ(Worker()->SelectedNode(), Node("A1"));
    TFrame_MindMap *frame = Presenter->Frame();
    EXPECT_TRUE(frame->PopupMenu1->isVisible());
    EXPECT_TRUE(frame->Act_Delete->isEnabled());
    // Nothing has been copied or cut, so there is nothing to paste and the command is disabled.
    EXPECT_FALSE(frame->Act_PasteChild->isEnabled());
    // The entries in their order, each with the key shown beside it (after the
    // tab); Rename is the menu's own addition.
    QStringList shown;
    for (QAction *a : frame->PopupMenu1->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown, QStringList({"New child page", "New page\tEnter", "New child folder", "New folder", "-",
                                  "Rename\tF2", "Delete\tDelete", "-", "Copy\tCtrl+C", "Cut\tCtrl+X", "-",
                                  "Paste\tCtrl+V"}));
    frame->PopupMenu1->hide();
    // The command acts on the selected node. The right click selected A1, so the new page appears
    // under it.
    frame->Act_NewChild->trigger();
    EXPECT_EQ(MapLines(), QStringList({"Home", "A", "  A1", "    Page", "  A2", "F", "  P1", "B"}));
}

TEST_F(MindMapMouseTest, DragNearTheEdgeScrollsAndTheTimerStopsWithThePresenter)
{
    Open();
    // Wide padding and threefold zoom make the map larger than the viewport. Without that the
    // scroll bar would have no room to move.
    Worker()->SetInnerPadding(200);
    Worker()->Layout();
    Worker()->SetContentScale(3);
    QTest::qWait(0);
    ASSERT_GT(Worker()->verticalScrollBar()->maximum(), 100);
    Worker()->SetSel(Node("Home"));
    Worker()->verticalScrollBar()->setValue(0);
    Worker()->ensureVisible(Node("Home")->Bounds(), 0, 0);
    // ensureVisible may already have scrolled to bring Home into view, so the start is read here
    // and not taken as zero.
    const int start = Worker()->verticalScrollBar()->value();
    const QPoint from = CentreOf(Node("Home"));
    ASSERT_TRUE(Viewport()->rect().contains(from));
    brim::test::UserPress(Viewport(), Qt::LeftButton, {}, from);
    // Ten pixels from the lower edge is close enough to start the automatic scrolling while the
    // button is held.
    const QPoint nearBottom(from.x(), Viewport()->height() - 10);
    QTest::mouseMove(Viewport(), nearBottom);
    ASSERT_NE(Worker()->AutoScrollTimer(), nullptr);
    EXPECT_TRUE(Worker()->AutoScrollTimer()->isActive());
    Worker()->AutoScrollTick();
    Worker()->AutoScrollTick();
    // Each tick scrolls 20 pixels, so two of them give 40.
    EXPECT_EQ(Worker()->verticalScrollBar()->value(), start + 40);
    // Closing stops it: no tick reaches the nodes after that.
    Presenter->Release();
    EXPECT_FALSE(Worker()->AutoScrollTimer()->isActive());
    // The timer has stopped, and a tick that still arrives must do nothing, even though the button
    // was not released.
    Worker()->AutoScrollTick();
    EXPECT_EQ(Worker()->verticalScrollBar()->value(), start + 40);
}

} // namespace
