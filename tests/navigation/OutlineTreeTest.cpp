// The outline panel over a real page worker: rows in z-order, selection both
// ways, dragging rows, renaming, visibility and lock icons, groups.
#include "editor/PageWorkerFixture.h"
#include "support/UserInput.h"

#include "components/core/UBrimComBase.h"
#include "navigation/FrameOutlineTreeView.h"
#include "pcommon/pages/UProjectEvents.h"
#include "resources/UBrimTypes.h"
#include "resources/UGlobalTypes.h"
#include "editor/UBrimLockLayer.h"

#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {

using workerfixture::WorkerTest;

// L2 has the highest z-order, so the panel is expected to list L2, L1, L0, the reverse of the
// order in the XML. The tests that reorder, rename or undo compare against that starting list.
const QByteArray ThreeLabels = R"(<controls>
  <control controlID="L0" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="0">
  </control>
  <control controlID="L1" controlTypeID="Label" x="10" y="40" w="100" h="20" zOrder="1">
  </control>
  <control controlID="L2" controlTypeID="Label" x="10" y="70" w="100" h="20" zOrder="2">
  </control>
</controls>)";

// The group lies above L0 and therefore takes the first row. C1 lies above C0 inside it, so once
// the group is open Inner1 comes before Inner0.
const QByteArray WithGroup = R"(<controls>
  <control controlID="L0" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="0">
  </control>
  <control controlID="G1" controlTypeID="__group__" x="200" y="100" w="150" h="90" zOrder="1">
    <groupChildrenDescriptors>
      <control controlID="C0" controlTypeID="Label" x="0" y="0" w="60" h="20" zOrder="0">
      </control>
      <control controlID="C1" controlTypeID="Label" x="50" y="40" w="60" h="20" zOrder="1">
      </control>
    </groupChildrenDescriptors>
  </control>
</controls>)";

// Unlike in WithGroup, the outer group sits at z-order 0 and so has the bottom row. The long-page
// group test depends on this: it appends labels to this page and expects G1 at child index 0, far
// out of view.
const QByteArray Nested = R"(<controls>
  <control controlID="G1" controlTypeID="__group__" x="200" y="100" w="300" h="200" zOrder="0">
    <groupChildrenDescriptors>
      <control controlID="L5" controlTypeID="Label" x="0" y="0" w="60" h="20" zOrder="0"/>
      <control controlID="G2" controlTypeID="__group__" x="50" y="50" w="150" h="90" zOrder="1">
        <groupChildrenDescriptors>
          <control controlID="C0" controlTypeID="Label" x="0" y="0" w="60" h="20" zOrder="0"/>
          <control controlID="C1" controlTypeID="Label" x="50" y="40" w="60" h="20" zOrder="1"/>
        </groupChildrenDescriptors>
      </control>
    </groupChildrenDescriptors>
  </control>
  <control controlID="L0" controlTypeID="Label" x="10" y="10" w="100" h="20" zOrder="1"/>
</controls>)";

// Labels L0 .. L29 (or ACount of them), z-order as numbered.
QByteArray ManyLabels(int ACount = 30)
{
    // Both places marked %1 receive the index, so for i = 3 the label is L3 at z-order 3 and y =
    // 75. The ID number therefore equals the child index, which lets the tests look up a row by
    // the number in its ID.
    QByteArray xml = "<controls>";
    for (int i = 0; i < ACount; ++i)
        xml += QStringLiteral(R"(<control controlID="L%1" controlTypeID="Label" x="10" y="%2" w="100" h="20" zOrder="%1"/>)")
                   .arg(i)
                   .arg(i * 25)
                   .toUtf8();
    return xml + "</controls>";
}

// Puts the outline view over a page held by a real worker. Tests act through the page's own calls
// or through mouse events sent to Port(), run Flush() where work is queued, and then compare
// Rows(), Selected() and OutlineSelected().
class OutlineTreeTest : public WorkerTest
{
protected:
    void TearDown() override
    {
        // The view was given Worker in Open(), so it goes first, and the flush frees its released
        // rows before the base fixture takes down the rest.
        View.reset();
        Flush();
        WorkerTest::TearDown();
    }

    void Open(const QByteArray &AControls)
    {
        // Open() may run several times in one test, since the tables of cases want a fresh page
        // each time. Those loops reset View beforehand, so that no view is left on the worker
        // being replaced here.
        MakeWorker(MtDesktop);
        TBrimPage *page = MakePage(QStringLiteral("P1"), QSize(1024, 768), AControls);
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        // Components of types this library does not build keep their XML
        // as read; the captions are given here.
        const std::pair<const char *, const char *> captions[] = {
            {"L0", "Zero"}, {"L1", "One"}, {"L2", "Two"}, {"G1", "Box"}, {"C0", "Inner0"}, {"C1", "Inner1"},
            {"G2", "Deep"}, {"L5", "Leaf"}};
        // The list covers the IDs of the hand-written pages together. An ID that the current page
        // lacks gives null and is skipped, and the true argument also reaches components inside
        // groups.
        for (const auto &[id, caption] : captions)
            if (TBrimComponent *c = Root()->GetComByID(QLatin1String(id), true))
                c->SetCaption(QLatin1String(caption));
        View = std::make_unique<TOutlineTreeView>();
        View->resize(320, 400);
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        // The view reads its time from Now instead of the system clock, so a test can put two
        // clicks seconds apart without waiting.
        View->TickCount = [this] { return Now; };
        View->SetPageWorker(Worker);
        View->Load(Worker->RootGroup());
        Flush();
    }

    // Runs the queued and 1 ms deferred work and frees released rows.
    static void Flush()
    {
        // Two rounds, because work run in the first may queue more work or release further rows.
        // Deferred deletes are sent explicitly, as waiting alone need not deliver those requested
        // outside an event loop.
        for (int i = 0; i < 2; ++i) {
            QTest::qWait(5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    TBrimGroup *Root() const { return Worker->RootGroup(); }
    // The position in the page's undo history, or 0 when there is no undo page. It steps back on
    // Undo(), so tests compare it with a value taken earlier rather than with a fixed number.
    int UndoDepth() const
    {
        TUndoPage *page = Worker->UndoManager()->CurrentPage();
        return page ? page->Header() : 0;
    }
    TBrimComponent *Com(const char *AID) const { return Root()->GetComByID(QLatin1String(AID), true); }

    // The shown rows top to bottom, indented by depth.
    QStringList Rows() const
    {
        QStringList rows;
        // Children are kept in ascending z-order, so walking the list backwards gives the order on
        // screen. Children of a collapsed row are skipped even if they are loaded. A row at depth
        // 1 gets two leading spaces, as in "  Inner1". The std::function is what lets the lambda
        // call itself.
        std::function<void(TOutlineTreeItem *)> walk = [&](TOutlineTreeItem *AItem) {
            const QList<TOutlineTreeItem *> &children = AItem->ChildNodes();
            for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
                TOutlineTreeItem *c = children[i];
                rows << QString(c->Leave() * 2, QLatin1Char(' ')) + c->ComData()->Caption();
                if (c->IsExpanded())
                    walk(c);
            }
        };
        walk(View->RootItem());
        return rows;
    }

    TOutlineTreeItem *Row(const char *AID) const
    {
        // Searches depth first by component and does not look at whether a parent is expanded. A
        // component whose row is not loaded, such as C0 before its group is entered, gives null.
        TBrimComponent *com = Com(AID);
        std::function<TOutlineTreeItem *(TOutlineTreeItem *)> find = [&](TOutlineTreeItem *AItem) -> TOutlineTreeItem * {
            for (TOutlineTreeItem *c : AItem->ChildNodes()) {
                if (c->ComData() == com)
                    return c;
                if (TOutlineTreeItem *deeper = find(c))
                    return deeper;
            }
            return nullptr;
        };
        TOutlineTreeItem *row = find(View->RootItem());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a pointer. The caller still receives the null.
        EXPECT_NE(row, nullptr) << "no row for " << AID;
        return row;
    }

    // A point of a row (row coordinates) in the scroll area's viewport.
    QPoint At(TOutlineTreeItem *ARow, QPointF APoint = QPointF(120, 12)) const
    {
        // Two steps: row coordinates to scene coordinates, then scene to viewport, which takes the
        // current scroll position into account. A point computed before scrolling is stale
        // afterwards.
        return View->ContentScollBox()->mapFromScene(ARow->LocalToAbsolute(APoint));
    }
    // Mouse events go to the viewport, since that is the widget a Qt scroll area receives them
    // through.
    QWidget *Port() const { return View->ContentScollBox()->viewport(); }

    void ClickRow(TOutlineTreeItem *ARow, Qt::KeyboardModifiers AMods = {}, QPointF APoint = QPointF(120, 12))
    {
        // The point defaults to a spot on the title, away from the eye icon. Pass another one, in
        // row coordinates, to hit a different part of the row.
        brim::test::UserClick(Port(), Qt::LeftButton, AMods, At(ARow, APoint));
        Flush();
    }

    QStringList Selected() const
    {
        // Reads the active group, so after a group is entered this lists the selection inside it
        // and not that of the page root. Sorting keeps the expected lists independent of the order
        // of selection.
        QStringList ids;
        for (TBrimComponent *c : Worker->ActiveGroup()->SelItems())
            ids << c->ID();
        ids.sort();
        return ids;
    }
    // The panel's own idea of the selection, taken from its rows. Comparing it with Selected()
    // shows whether both sides agree.
    QStringList OutlineSelected() const
    {
        QStringList ids;
        for (TOutlineTreeItem *i : View->MultiSelectedItems())
            ids << i->ComData()->ID();
        ids.sort();
        return ids;
    }

    std::unique_ptr<TOutlineTreeView> View;
    // Simulated milliseconds. TwoSlowClicksOnASelectedRowStartRenaming is the one test that
    // advances it; in the others all clicks happen at the same instant.
    quint32 Now = 100000;
};

TEST_F(OutlineTreeTest, RowsListTheTopMostComponentFirst)
{
    Open(ThreeLabels);
    EXPECT_EQ(Rows(), (QStringList{"Two", "One", "Zero"}));
    // Rows are laid out top to bottom in that order.
    EXPECT_LT(Row("L2")->AbsoluteRect().top(), Row("L1")->AbsoluteRect().top());
    EXPECT_LT(Row("L1")->AbsoluteRect().top(), Row("L0")->AbsoluteRect().top());
    // The type is added in brackets because the caption "Zero" differs from the type name "Label".
    EXPECT_EQ(Row("L0")->GetDisplayCaption(), QStringLiteral("Zero (Label)"));
}

TEST_F(OutlineTreeTest, DisplayCaptionNamesTheTypeOnlyWhenItDiffers)
{
    Open(ThreeLabels);
    TBrimComponent *c = Com("L1");
    const QString type = c->DisplayName();
    // The row has already been built, so these checks also show that the display caption follows
    // later changes. An empty caption falls back to the type name, without brackets.
    c->SetCaption(type);
    EXPECT_EQ(Row("L1")->GetDisplayCaption(), type);
    c->SetCaption(QString());
    EXPECT_EQ(Row("L1")->GetDisplayCaption(), type);
}

// Drop points (upper or lower half of a target row) and the z-order they give.
struct DropCase
{
    const char *Source;
    const char *Target;
    bool LowerHalf;
    QStringList Rows;
};

TEST_F(OutlineTreeTest, DroppingARowMovesItInZOrderAndOneUndoRestoresIt)
{
    // In the first case L0 goes from z-order 0 to 2 and the other two move down by one, which puts
    // Zero first. The last two cases drop a row where it already is.
    const DropCase cases[] = {
        {"L0", "L2", false, {"Zero", "Two", "One"}}, // to the top
        {"L0", "L2", true, {"Two", "Zero", "One"}},  // below the top row
        {"L2", "L0", true, {"One", "Zero", "Two"}},  // to the bottom
        {"L2", "L1", false, {"Two", "One", "Zero"}}, // above its own neighbour: no change
        {"L1", "L0", false, {"Two", "One", "Zero"}}, // just above the row below it: no change
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(std::string(c.Source) + " onto " + c.Target + (c.LowerHalf ? " lower" : " upper"));
        // The old view must be gone before Open() replaces the worker it refers to.
        View.reset();
        Open(ThreeLabels);
        const int undoBefore = UndoDepth();
        TOutlineTreeItem *target = Row(c.Target);
        // A y of 6 falls in the upper half of the target row and 18 in the lower half. DropItem()
        // takes scene coordinates, hence the conversion.
        const QPointF at = target->LocalToAbsolute(QPointF(100, c.LowerHalf ? 18 : 6));
        View->DropItem(Row(c.Source), at);
        Flush();
        EXPECT_EQ(Rows(), c.Rows);
        EXPECT_TRUE(Worker->CheckPageInvariants().isEmpty()) << Worker->CheckPageInvariants().join("; ").toStdString();
        // A drop that changes nothing must not leave an undo step. The case ends here, as there is
        // no step of its own to undo.
        if (c.Rows == QStringList{"Two", "One", "Zero"}) {
            EXPECT_EQ(UndoDepth(), undoBefore);
            continue;
        }
        ASSERT_EQ(UndoDepth(), undoBefore + 1);
        Worker->UndoManager()->Undo();
        Flush();
        EXPECT_EQ(Rows(), (QStringList{"Two", "One", "Zero"}));
        // The list alone shows relative order; these two check that the z-order numbers themselves
        // are back.
        EXPECT_EQ(Com("L0")->ZOrder(), 0);
        EXPECT_EQ(Com("L2")->ZOrder(), 2);
    }
}

TEST_F(OutlineTreeTest, DraggingARowWithTheMouseReordersIt)
{
    Open(ThreeLabels);
    const QPoint from = At(Row("L0"));
    // A y of 4 is in the upper half of L2, so the expected result equals the first DropCase: L0
    // above L2.
    const QPoint to = At(Row("L2"), QPointF(120, 4));
    brim::test::UserPress(Port(), Qt::LeftButton, {}, from);
    // Moves with the button held, as a drag does.
    for (const QPoint &p : {from + QPoint(0, -6), QPoint(to.x(), (from.y() + to.y()) / 2), to}) {
        // A move has no button that caused it, so the first button argument is NoButton, while the
        // second reports the left button as held down.
        QMouseEvent move(QEvent::MouseMove, p, Port()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Port(), &move);
    }
    // The point (0, 0) stands for "no marker". It must differ from that during the drag and return
    // to it after the release.
    EXPECT_NE(View->DropPoint(), QPointF(0, 0)) << "no drop marker while over a row";
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, to);
    Flush();
    EXPECT_EQ(Rows(), (QStringList{"Zero", "Two", "One"}));
    EXPECT_EQ(View->DropPoint(), QPointF(0, 0));
    Worker->UndoManager()->Undo();
    Flush();
    EXPECT_EQ(Rows(), (QStringList{"Two", "One", "Zero"}));
}

TEST_F(OutlineTreeTest, SelectingInTheOutlineSelectsOnTheCanvasAndBack)
{
    Open(ThreeLabels);
    ClickRow(Row("L1"));
    EXPECT_EQ(Selected(), QStringList{"L1"});
    EXPECT_TRUE(Com("L1")->IsSelected());

    // Ctrl adds a row, a plain click on an unselected row selects it alone.
    ClickRow(Row("L2"), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (QStringList{"L1", "L2"}));
    EXPECT_EQ(OutlineSelected(), (QStringList{"L1", "L2"}));
    // Ctrl on a row that is already selected takes it out again and leaves the others alone.
    ClickRow(Row("L2"), Qt::ControlModifier);
    EXPECT_EQ(Selected(), QStringList{"L1"});
    ClickRow(Row("L0"));
    EXPECT_EQ(Selected(), QStringList{"L0"});
    EXPECT_FALSE(Row("L1")->IsSelected());

    // The canvas selecting is mirrored in the rows.
    Root()->SelOneItem(Com("L2"));
    // There is no Flush() in between: the rows are expected to follow the canvas within the call
    // itself.
    EXPECT_EQ(OutlineSelected(), QStringList{"L2"});
    EXPECT_TRUE(Row("L2")->IsSelected());
    EXPECT_FALSE(Row("L0")->IsSelected());
    Root()->SelNone(true);
    EXPECT_TRUE(OutlineSelected().isEmpty());
    EXPECT_FALSE(Row("L2")->IsSelected());

    // A press on empty space below the rows clears both sides.
    Root()->SelOneItem(Com("L0"));
    // Three rows fill well under half of the 400 pixel panel, so a point 10 pixels above the
    // bottom edge hits no row.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, QPoint(150, Port()->height() - 10));
    Flush();
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_TRUE(OutlineSelected().isEmpty());
}

TEST_F(OutlineTreeTest, RemovingASelectedHoveredRenamedComponentLeavesNothingBehind)
{
    Open(ThreeLabels);
    ClickRow(Row("L1"));
    QTest::mouseMove(Port(), At(Row("L1")));
    Flush();
    // Hover, selection and the open editor each tie the view to the same row. All three are set up
    // before the delete, so that one removal has to release them together.
    ASSERT_EQ(View->HoverItem(), Row("L1"));
    View->ShowItemEditor(Row("L1"), Row("L1")->TitleRect());
    ASSERT_TRUE(View->Editor()->isVisible());
    ASSERT_EQ(OutlineSelected(), QStringList{"L1"});

    Root()->DeleteCom2(Com("L1"), true, false, false);
    // The flush frees the removed row, so a reference still held by the view would point to a
    // deleted object in the checks that follow.
    Flush();
    EXPECT_EQ(Rows(), (QStringList{"Two", "Zero"}));
    EXPECT_TRUE(View->MultiSelectedItems().isEmpty());
    EXPECT_EQ(View->HoverItem(), nullptr);
    EXPECT_FALSE(View->Editor()->isVisible());
    EXPECT_FALSE(View->IsEditing);
    // The rows still react after the removal.
    QTest::mouseMove(Port(), At(Row("L0")));
    ClickRow(Row("L0"));
    EXPECT_EQ(Selected(), QStringList{"L0"});
}

TEST_F(OutlineTreeTest, PendingRenameOfARemovedComponentNeverOpens)
{
    Open(ThreeLabels);
    View->StartDelayEditor(Row("L1"), Row("L1")->TitleRect());
    ASSERT_TRUE(View->DelayEditorTimer()->isActive());
    Root()->DeleteCom2(Com("L1"), true, false, false);
    Flush();
    EXPECT_FALSE(View->DelayEditorTimer()->isActive());
    // Fires the stopped timer by hand, which shows that it no longer has a row to open the editor
    // on, and not merely that it was stopped.
    View->DelayEditorTimer()->Fire();
    // Null is accepted too, since no rename has been opened in this view and the editor may not
    // exist yet.
    EXPECT_TRUE(View->Editor() == nullptr || !View->Editor()->isVisible());
}

// Two plain clicks on one row, the given milliseconds apart.
struct SlowClickCase
{
    quint32 Gap;
    bool Renames;
};

TEST_F(OutlineTreeTest, TwoSlowClicksOnASelectedRowStartRenaming)
{
    // The first click selects the row and the second one counts only within a time window. It
    // opens somewhere after 300 ms and closes after 1999 ms, at 2500 ms at the latest; a shorter
    // gap is too quick and a longer one is two separate clicks.
    const SlowClickCase cases[] = {{300, false}, {1000, true}, {1999, true}, {2500, false}};
    for (const SlowClickCase &c : cases) {
        SCOPED_TRACE(c.Gap);
        View.reset();
        Open(ThreeLabels);
        ClickRow(Row("L1"));
        Now += c.Gap;
        ClickRow(Row("L1"));
        TOutlineTreeView::TDelayEditorTimer *timer = View->DelayEditorTimer();
        // The timer may not exist yet, so it is tested for null first. The rename must still be
        // waiting after the short flush in ClickRow(), and for this very row.
        const bool pending = timer && timer->isActive() && timer->Master == Row("L1");
        EXPECT_EQ(pending, c.Renames);
        if (!pending)
            continue;
        timer->Fire();
        ASSERT_TRUE(View->Editor()->isVisible());
        // The editor holds the bare caption, not the display form "One (Label)".
        EXPECT_EQ(View->Editor()->text(), QStringLiteral("One"));
    }
}

TEST_F(OutlineTreeTest, LeavingTheNameEditorRenamesWithOneUndoStep)
{
    Open(ThreeLabels);
    ClickRow(Row("L1"));
    // Works on the current selection, which is why the row is clicked first.
    ASSERT_TRUE(View->StartEditSelectedName());
    View->Editor()->setText(QStringLiteral("Login"));
    const int undoBefore = UndoDepth();
    View->EndEditName();
    EXPECT_EQ(Com("L1")->Caption(), QStringLiteral("Login"));
    EXPECT_FALSE(View->Editor()->isVisible());
    EXPECT_EQ(Rows(), (QStringList{"Two", "Login", "Zero"}));
    ASSERT_EQ(UndoDepth(), undoBefore + 1);
    Worker->UndoManager()->Undo();
    Flush();
    EXPECT_EQ(Com("L1")->Caption(), QStringLiteral("One"));

    // An unchanged name records nothing.
    View->ShowItemEditor(Row("L1"), Row("L1")->TitleRect());
    View->EndEditName();
    EXPECT_EQ(UndoDepth(), undoBefore);
}

TEST_F(OutlineTreeTest, EyeIconTogglesVisibilityWithUndo)
{
    Open(ThreeLabels);
    TOutlineTreeItem *row = Row("L1");
    // VisibleRect() is in row coordinates, the form ClickRow() takes, so its centre can be passed
    // on as it is.
    const QPointF eye = row->VisibleRect().center();
    ASSERT_FALSE(row->VisibleRect().isEmpty());
    ClickRow(row, {}, eye);
    EXPECT_FALSE(Com("L1")->IsShow());
    EXPECT_TRUE(Selected().isEmpty()) << "the eye does not select";
    EXPECT_TRUE(Worker->CurrentPage()->IsModified());
    ClickRow(row, {}, eye);
    EXPECT_TRUE(Com("L1")->IsShow());
    // The two clicks made two steps. Undoing the second hides the component again, and undoing the
    // first shows it.
    Worker->UndoManager()->Undo();
    EXPECT_FALSE(Com("L1")->IsShow());
    Worker->UndoManager()->Undo();
    EXPECT_TRUE(Com("L1")->IsShow());
}

TEST_F(OutlineTreeTest, LockedRowIgnoresClicksAndItsPadlockUnlocksWithUndo)
{
    Open(ThreeLabels);
    Com("L1")->SetIsLocked(true, false);
    TOutlineTreeItem *row = Row("L1");
    ASSERT_TRUE(row->IsLocked());
    // The icon's visibility is read from the control that holds it; that control is hidden again
    // after unlocking while the icon object remains.
    ASSERT_TRUE(row->LockIcon()->ParentControl()->Visible());
    EXPECT_FALSE(row->HasPopupMenu());
    ClickRow(row);
    EXPECT_TRUE(Selected().isEmpty());
    ClickRow(row, {}, row->VisibleRect().center());
    EXPECT_TRUE(Com("L1")->IsShow()) << "a locked row's eye does nothing";

    // The icon's rectangle is already in scene coordinates, so it is mapped straight to the
    // viewport instead of going through At().
    const QPoint padlock = View->ContentScollBox()->mapFromScene(row->LockIcon()->AbsoluteRect().center());
    brim::test::UserClick(Port(), Qt::LeftButton, {}, padlock);
    Flush();
    EXPECT_FALSE(Com("L1")->Locked());
    EXPECT_FALSE(row->IsLocked());
    EXPECT_FALSE(row->LockIcon()->ParentControl()->Visible());
    // The click that unlocks also selects the row, unlike a click on the eye.
    EXPECT_EQ(Selected(), QStringList{"L1"});
    Worker->UndoManager()->Undo();
    Flush();
    EXPECT_TRUE(Com("L1")->Locked());

    // A row gets its padlock when its component is locked while it is shown.
    TOutlineTreeItem *other = Row("L2");
    EXPECT_EQ(other->LockIcon(), nullptr) << "a row of an unlocked component has no padlock";
    Com("L2")->SetIsLocked(true, false);
    // The padlock is expected as soon as SetIsLocked() returns, without a flush, and the checks
    // below compare its place and size with those of L1's.
    ASSERT_NE(other->LockIcon(), nullptr);
    EXPECT_TRUE(other->LockIcon()->ParentControl()->Visible());
    EXPECT_TRUE(other->Title()->AbsoluteRect().contains(other->LockIcon()->AbsoluteRect()));
    EXPECT_EQ(row->LockIcon()->AbsoluteRect().size(), other->LockIcon()->AbsoluteRect().size());
    EXPECT_TRUE(Row("L1")->IsLocked());
}

TEST_F(OutlineTreeTest, GroupRowsExpandWhenTheGroupIsEntered)
{
    Open(WithGroup);
    // One level only until the group is entered.
    EXPECT_EQ(Rows(), (QStringList{"Box", "Zero"}));
    TOutlineTreeItem *group = Row("G1");
    EXPECT_FALSE(group->IsLeafItem());
    // The group is known to have children, so its row is no leaf, but rows for them have not been
    // loaded yet.
    EXPECT_FALSE(group->IsLoaded());

    // A double click as the system delivers it: click, double-click press, release.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, At(group));
    brim::test::UserDClick(Port(), Qt::LeftButton, {}, At(group));
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, At(group));
    Flush();
    ASSERT_EQ(Worker->ActiveGroup(), Com("G1"));
    EXPECT_TRUE(group->IsExpanded());
    EXPECT_EQ(Rows(), (QStringList{"Box", "  Inner1", "  Inner0", "Zero"}));
    // The child rows sit between the group row and the next row.
    EXPECT_LT(group->Title()->AbsoluteRect().top(), Row("C1")->AbsoluteRect().top());
    // Neighbouring rows may share an edge, with one row's bottom equal to the next one's top.
    // Adding 1 allows that and still catches an overlap.
    EXPECT_LT(Row("C0")->AbsoluteRect().bottom(), Row("L0")->AbsoluteRect().top() + 1);

    // Selecting a child row selects inside the group.
    ClickRow(Row("C0"));
    EXPECT_EQ(Selected(), QStringList{"C0"});

    Worker->EndEditGroup(Worker->ActiveGroup(), true);
    Flush();
    EXPECT_EQ(Worker->ActiveGroup(), Root());
    // The same row object is checked before and after, so leaving the group closes the row instead
    // of replacing it.
    EXPECT_FALSE(group->IsExpanded());
    EXPECT_EQ(Rows(), (QStringList{"Box", "Zero"}));
}

TEST_F(OutlineTreeTest, ReadonlyGroupNeverExpands)
{
    Open(WithGroup);
    auto *g = dynamic_cast<TBrimGroup *>(Com("G1"));
    ASSERT_NE(g, nullptr);
    g->SetEditMode(emReadonly);
    // The edit mode was changed after Open() had built the rows, so the page is loaded again and
    // the row is looked up afresh.
    View->Load(Root());
    Flush();
    TOutlineTreeItem *row = Row("G1");
    EXPECT_TRUE(row->IsLeafItem());
    // Even a direct call must be refused. The empty ExpandRect() below means there is no arrow
    // area to click either.
    row->SetIsExpanded(true);
    EXPECT_FALSE(row->IsExpanded());
    EXPECT_TRUE(row->ExpandRect().isEmpty());
}

TEST_F(OutlineTreeTest, ComponentsAddedOnTheCanvasGetSelectedRows)
{
    Open(ThreeLabels);
    QList<TBrimComponent *> made;
    Root()->ImportCom(QStringLiteral(R"(<controls><control controlID="N1" controlTypeID="Label" x="5" y="5" w="40" h="20"/></controls>)"),
                      &made, QPointF(0, 0));
    ASSERT_EQ(made.size(), 1);
    made.first()->SetCaption(QStringLiteral("New"));
    Flush();
    EXPECT_EQ(Rows().first(), QStringLiteral("New"));
    EXPECT_EQ(Rows().size(), 4);
    // Uses the ID of the component that was made, so the check does not depend on the import
    // keeping "N1". The XML gives no z-order, and the new component is expected on top.
    EXPECT_EQ(OutlineSelected(), QStringList{made.first()->ID()});
}

TEST_F(OutlineTreeTest, ClearCancelsAQueuedBuildAndFreesCleanly)
{
    Open(ThreeLabels);
    // Load() queues its build, and Clear() comes before the event loop can run it. Without the
    // cancel, the flush would fill the panel again.
    View->Load(Root());
    View->Clear();
    Flush();
    EXPECT_TRUE(Rows().isEmpty());
    // A cleared panel no longer follows the old page.
    Root()->SelOneItem(Com("L1"));
    EXPECT_TRUE(View->MultiSelectedItems().isEmpty());
    View->SetOutlineState(otsSuppend);
    // Loading while suspended builds no rows. After the switch back to working the page is loaded
    // once more.
    View->Load(Root());
    Flush();
    EXPECT_TRUE(Rows().isEmpty());
    View->SetOutlineState(otsWorking);
    View->Load(Root());
    Flush();
    EXPECT_EQ(Rows().size(), 3);
}

TEST_F(OutlineTreeTest, RowsSelectedOnTheCanvasScrollIntoView)
{
    Open(ManyLabels());
    // Thirty rows need far more than 200 pixels, so the list has to scroll and its two ends cannot
    // be in view together.
    View->resize(320, 200);
    Flush();
    QScrollBar *bar = View->ContentScollBox()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Compares in scene coordinates and asks for the whole row: one that is partly cut off counts
    // as not visible.
    auto visible = [this](const char *AID) {
        const QRectF port = View->ContentScollBox()->mapToScene(Port()->rect()).boundingRect();
        return port.contains(Row(AID)->AbsoluteRect());
    };
    ASSERT_FALSE(visible("L0")) << "the bottom row starts out of view";
    Root()->SelOneItem(Com("L0"));
    ASSERT_TRUE(View->DelayScrollTimer()->isActive());
    // Fired by hand so that the test need not wait for the interval.
    View->DelayScrollTimer()->Fire();
    EXPECT_TRUE(visible("L0"));
    EXPECT_FALSE(visible("L29"));
    Root()->SelOneItem(Com("L29"));
    View->DelayScrollTimer()->Fire();
    EXPECT_TRUE(visible("L29"));
    // A row already in view does not scroll.
    const int at = bar->value();
    // L28 is the row next to L29, which was just scrolled to, so it is already in view and no
    // scroll may be scheduled.
    Root()->SelOneItem(Com("L28"));
    EXPECT_FALSE(View->DelayScrollTimer()->isActive());
    EXPECT_EQ(bar->value(), at);
}

// A long page: the panel makes the rows it shows, and the others once they
// come into view, are selected on the canvas or move in z-order.
TEST_F(OutlineTreeTest, ALongPageMakesTheRowsInViewAndTheOthersWhenNeeded)
{
    Open(ManyLabels(400));
    TOutlineTreeItem *root = View->RootItem();
    ASSERT_EQ(root->Count(), 400);
    // Indexed by z-order like the component list, with null where a row has not been made. It is
    // read again after later steps, which expect to find the rows made since.
    const QList<TOutlineTreeItem *> &made = root->MadeChildNodes();
    EXPECT_GT(root->MadeRowCount(), 0);
    EXPECT_LT(root->MadeRowCount(), 40) << "a panel 400 pixels high shows some 17 rows";
    // The top-most component's row is at the top of the panel; the bottom
    // one is far out of view.
    EXPECT_NE(made.constLast(), nullptr);
    EXPECT_EQ(made.constFirst(), nullptr);
    const auto inView = [this](TOutlineTreeItem *ARow) {
        const QRectF port = View->ContentScollBox()->mapToScene(Port()->rect()).boundingRect();
        return ARow && port.contains(ARow->AbsoluteRect());
    };

    // Selected on the canvas: the row is made, selected and scrolled to,
    // and the rows around it that come into view are made with it.
    Root()->SelOneItem(Com("L3"));
    // The row exists before the scroll runs. L4 beside it is checked after the timer has fired, as
    // it is made by coming into view.
    ASSERT_NE(made.at(3), nullptr);
    EXPECT_EQ(OutlineSelected(), QStringList{QStringLiteral("L3")});
    ASSERT_TRUE(View->DelayScrollTimer()->isActive());
    View->DelayScrollTimer()->Fire();
    EXPECT_TRUE(inView(made.at(3)));
    ASSERT_TRUE(inView(made.at(4)));
    ClickRow(made.at(4));
    EXPECT_EQ(Selected(), QStringList{QStringLiteral("L4")});

    // The wheel back to the top: the rows there are in view again.
    QScrollBar *bar = View->ContentScollBox()->verticalScrollBar();
    // The limit on the number of wheel steps ends the loop even if the bar stops moving; the
    // assertion below then reports it.
    for (int i = 0; i < 400 && bar->value() > 0; ++i)
        brim::test::UserWheel(Port(), QPoint(100, 100), QPoint(0, 120));
    ASSERT_EQ(bar->value(), 0);
    EXPECT_TRUE(inView(made.constLast()));

    // A component moved to the top from far below: its row leads the list.
    Root()->MoveComToZOrder(Com("L1"), 399);
    Flush();
    ASSERT_NE(made.constLast(), nullptr);
    EXPECT_EQ(made.constLast()->ComData(), Com("L1"));
    // Read after the checks on the made rows, because here a row is expected for each of the 400
    // components, including those out of view.
    const QList<TOutlineTreeItem *> &all = root->ChildNodes();
    ASSERT_EQ(all.size(), 400);
    for (int i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1]->ComData()->ZOrder(), all[i]->ComData()->ZOrder()) << i;
    EXPECT_LT(made.constLast()->AbsoluteRect().top(), all.at(398)->AbsoluteRect().top());
}

TEST_F(OutlineTreeTest, TeamPageLockBlocksTheRows)
{
    struct LockCase
    {
        TBrimProjectType Project;
        bool CanEdit;
        bool Blocked;
    };
    // Blocking takes both conditions: a team project and no right to edit. The personal project
    // stays usable even with CanEdit false.
    const LockCase cases[] = {{ptTeamProject, false, true}, {ptTeamProject, true, false}, {ptPersonalProject, false, false}};
    // The project type is a global shared with other tests, so it is put back after the loop.
    const TBrimProjectType saved = CurrentProjectType;
    for (const LockCase &c : cases) {
        // Packs both values into one number for the failure message: the tens hold the project
        // type and the last digit is 1 when editing is allowed.
        SCOPED_TRACE(int(c.Project) * 10 + int(c.CanEdit));
        View.reset();
        Open(ThreeLabels);
        CurrentProjectType = c.Project;
        PageLockedMessages()->NotifyObservers(new TBrimPageLockedMessage(c.CanEdit), true);
        EXPECT_EQ(View->LockLayer()->IsLocked(), c.Blocked);
        ClickRow(Row("L1"));
        EXPECT_EQ(Selected().isEmpty(), c.Blocked);
    }
    CurrentProjectType = saved;
}

TEST_F(OutlineTreeTest, ContextMenuOpensOnlyOnEditableRowsOfTheActiveGroup)
{
    Open(WithGroup);
    Com("L0")->SetIsLocked(true, false);
    struct MenuCase
    {
        const char *ID;
        bool OnEye;
        bool Opens;
    };
    const MenuCase cases[] = {{"G1", false, true}, {"G1", true, false}, {"L0", false, false}};
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(std::string(c.ID) + (c.OnEye ? " eye" : ""));
        TOutlineTreeItem *row = Row(c.ID);
        const QPointF at = c.OnEye ? row->VisibleRect().center() : QPointF(120, 12);
        // The point is in row coordinates. The second case hits the eye of an otherwise editable
        // row, and the third uses the row locked above.
        EXPECT_EQ(row->ContextPopup(at, QPoint(0, 0)), c.Opens);
        EXPECT_EQ(View->ItemPopupMenu->isVisible(), c.Opens);
        // Hidden after each case, so that an open menu does not carry over into the next
        // visibility check.
        View->ItemPopupMenu->hide();
        Flush();
        // The menu acts on the row it opened on.
        if (c.Opens) {
            EXPECT_EQ(Selected(), QStringList{c.ID});
        }
    }
}

TEST_F(OutlineTreeTest, LinkTargetIsTheDeepestRowThatMayBeATarget)
{
    Open(WithGroup);
    // The group has to be entered first, otherwise C0 has no row to find.
    Worker->EditGroup(dynamic_cast<TBrimGroup *>(Com("G1")), false, nullptr);
    Flush();
    const QPointF inner = Row("C0")->Title()->AbsoluteRect().center();
    EXPECT_EQ(View->FindInteractiveTargetItemByAbsolutePoint(inner), Row("C0"));
    Com("C0")->SetIsSupportSetAsTarget(false);
    // The point has not moved, but C0 may no longer be a target, so the search falls back to the
    // row of the group around it.
    EXPECT_EQ(View->FindInteractiveTargetItemByAbsolutePoint(inner), Row("G1"));
    EXPECT_EQ(View->FindInteractiveTargetItemByAbsolutePoint(QPointF(10, 5000)), nullptr);
}

TEST_F(OutlineTreeTest, NestedGroupsOpenAndCloseAlongTheEditedChain)
{
    Open(Nested);
    EXPECT_EQ(Rows(), (QStringList{"Zero", "Box"}));
    Worker->EditGroup(dynamic_cast<TBrimGroup *>(Com("G1")), true, nullptr);
    Flush();
    EXPECT_EQ(Rows(), (QStringList{"Zero", "Box", "  Deep", "  Leaf"}));
    Worker->EditGroup(dynamic_cast<TBrimGroup *>(Com("G2")), true, nullptr);
    Flush();
    // Inner1 and Inner0 come between Deep and Leaf, because a group's children follow its row
    // directly.
    EXPECT_EQ(Rows(), (QStringList{"Zero", "Box", "  Deep", "    Inner1", "    Inner0", "  Leaf"}));
    ClickRow(Row("C1"));
    EXPECT_EQ(Selected(), QStringList{"C1"});

    Worker->EndEditGroup(Worker->ActiveGroup(), true);
    Flush();
    EXPECT_EQ(Worker->ActiveGroup(), Com("G1"));
    // Leaving G2 closes that row alone. G1 is now the active group and stays open.
    EXPECT_EQ(Rows(), (QStringList{"Zero", "Box", "  Deep", "  Leaf"}));
    // Undo walks the chain back in again.
    Worker->UndoManager()->Undo();
    Flush();
    EXPECT_EQ(Worker->ActiveGroup(), Com("G2"));
    EXPECT_TRUE(Row("G2")->IsExpanded());
}

// A group at the bottom of a long page has no row until it is needed. Entered
// from the canvas, it gets its row then, open on its children; the rows
// inside follow the canvas, and a group deleted and brought back by undo
// before its row was made is entered the same way.
TEST_F(OutlineTreeTest, AGroupEnteredBeforeItsRowIsMadeOpensInThePanel)
{
    QByteArray labels = ManyLabels(200);
    // Strips the outer tags so the labels can be placed inside another page, and renames L0 to M0
    // and so on, since Nested already uses L0 and L5.
    labels.replace("<controls>", "").replace("</controls>", "").replace("controlID=\"L", "controlID=\"M");
    const QByteArray tail = labels + QByteArray("</controls>");
    QByteArray xml = Nested;
    // Nested has a single closing tag of this kind, as its inner lists use another element. The
    // labels go in before it, giving 2 + 200 = 202 top-level components.
    xml.replace("</controls>", tail);
    Open(xml);
    TOutlineTreeItem *root = View->RootItem();
    ASSERT_EQ(root->Count(), 202);
    auto *box = dynamic_cast<TBrimGroup *>(Com("G1"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(root->ChildCom(0), box);

    // Captures box by reference, so the second call at the end enters the group found again after
    // the undo and not the deleted one.
    const auto enter = [&] {
        Worker->EditGroup(box, true, nullptr);
        Flush();
        TOutlineTreeItem *row = root->MadeChildNodes().constFirst();
        EXPECT_NE(row, nullptr);
        EXPECT_TRUE(row && row->ComData() == box && row->IsExpanded());
        return row;
    };
    ASSERT_EQ(root->MadeChildNodes().constFirst(), nullptr) << "the group's row is far out of view";
    TOutlineTreeItem *row = enter();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Count(), 2);
    // The row was made when the group was entered, yet it already knows both children: L5 at index
    // 0 and G2 at index 1.
    EXPECT_EQ(row->ChildCom(1), Com("G2"));
    box->SelOneItem(Com("L5"));
    EXPECT_EQ(OutlineSelected(), QStringList{"L5"});
    ASSERT_TRUE(View->DelayScrollTimer()->isActive());
    View->DelayScrollTimer()->Fire();
    const QRectF port = View->ContentScollBox()->mapToScene(Port()->rect()).boundingRect();
    EXPECT_TRUE(port.contains(row->MadeChildNodes().constFirst()->AbsoluteRect()));
    Worker->EndEditGroup(box, true);
    Flush();
    EXPECT_FALSE(row->IsExpanded());

    // Deleted while its row is out of view again, then brought back.
    View->Load(Root());
    Flush();
    ASSERT_EQ(root->MadeChildNodes().constFirst(), nullptr);
    Root()->DeleteCom2(box, true, false, false);
    Flush();
    ASSERT_EQ(root->Count(), 201);
    Worker->UndoManager()->Undo();
    Flush();
    // Looked up again, because the pointer held before the delete must not be assumed to be the
    // restored component.
    box = dynamic_cast<TBrimGroup *>(Com("G1"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(root->Count(), 202);
    ASSERT_EQ(root->ChildCom(0), box);
    Root()->SelNone(false);
    Flush();
    enter();
}

} // namespace

