// The tree control, the page history and the rename dialog on their own.
#include "navigation/FormProjectRenameDlg.h"
#include "support/UserInput.h"
#include "navigation/UBrimProjectPageNavigation.h"
#include "navigation/UBrimTreeView.h"
#include "navigation/UPageZoomer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// With 51 pages opened and room for 50, the oldest, "1", falls out and the list runs from "2" to
// "51". Opening pages this way leaves nothing to go forward to.
TEST(PageNavigation, KeepsTheNewest50Entries)
{
    TPageNavigation nav;
    for (int i = 1; i <= 51; ++i)
        nav.SetLastOpenPage(QString::number(i));
    ASSERT_EQ(nav.PreviousPages().size(), 50);
    EXPECT_EQ(nav.PreviousPages().first(), QStringLiteral("2"));
    EXPECT_EQ(nav.GetPreviousPageID(), QStringLiteral("51"));
    EXPECT_EQ(nav.GetNextPageID(), QString());
    EXPECT_FALSE(nav.CanNext());
}

// The history may hold a page more than once. From A, B, A the call with false removes only the
// last A and leaves A, B; after A is added again, the call with true removes both and leaves B.
TEST(PageNavigation, RemovingTheNewestOrEveryOccurrence)
{
    TPageNavigation nav;
    for (const char *id : {"A", "B", "A"})
        nav.SetLastOpenPage(id);
    nav.RemovePreviousPage("A", false);
    EXPECT_EQ(nav.PreviousPages(), (QStringList{"A", "B"}));
    nav.SetLastOpenPage("A");
    nav.RemovePreviousPage("A", true);
    EXPECT_EQ(nav.PreviousPages(), QStringList{"B"});
    nav.SetNextOpenPage("B");
    // RemovePage works on both directions: B is in the back list and in the forward list here, and
    // both are empty afterwards.
    nav.RemovePage("B");
    EXPECT_FALSE(nav.CanNext());
    EXPECT_FALSE(nav.CanPrevious());
}

TEST(ProjectRenameDlg, RefusesNamesThatCannotBeFileNames)
{
    TFrm_ProjectRenameDlg dlg;
    struct TCase
    {
        QString Text;
        bool Ok, Bubble;
    };
    // Names with a slash or with a dot at either end are refused with a prompt. A name of blanks
    // only disables the button and shows no prompt. Blanks around a valid name are accepted.
    const QList<TCase> cases = {
        {"a/b", false, true}, {".x", false, true}, {"x.", false, true}, {"   ", false, false},
        {"Name", true, false}, {" Name ", true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        dlg.SetProjectTilte(c.Text);
        EXPECT_EQ(dlg.Btn_OK->isEnabled(), c.Ok);
        // isHidden() reads the label's own flag. The dialog is never shown, so isVisible() would
        // be false in every case.
        EXPECT_EQ(!dlg.Lbl_Prompt->isHidden(), c.Bubble);
    }
    // The last case set " Name ", so this also shows that the title is handed out trimmed.
    EXPECT_EQ(dlg.ProjectTilte(), QStringLiteral("Name"));
}

TEST(ProjectRenameDlg, TakesNo61stCharacter)
{
    TFrm_ProjectRenameDlg dlg;
    dlg.SetProjectTilte(QString());
    // Typed key by key, so the limit is tested as a user would meet it: the 61st key has no
    // effect.
    QTest::keyClicks(dlg.Edt_ProjectTitle, QString(61, 'k'));
    EXPECT_EQ(dlg.Edt_ProjectTitle->text(), QString(60, 'k'));
}

namespace {
// A bare tree of pages under one folder, shown offscreen.
struct TTreeFixture
{
    TBrimTreeView Tree;
    TBrimTreeViewItem *Root = nullptr;
    // Drags counts how often a drag was started, DragCount holds the number of items in the latest
    // one.
    int Drags = 0;
    int DragCount = 0;

    explicit TTreeFixture(int APages)
    {
        Tree.resize(300, 400);
        Root = new TBrimTreeViewItem(&Tree);
        Root->SetItemType(ItModule);
        Root->SetText("root");
        Tree.AddItem(nullptr, Root);
        for (int i = 0; i < APages; ++i) {
            auto *item = new TBrimTreeViewItem(&Tree);
            item->SetText(QStringLiteral("p%1").arg(i));
            Tree.AddItem(Root, item);
        }
        // The pages need a place on screen, because Centre() takes the pointer position from their
        // rectangles.
        Tree.SetItemExpanded(Root, true);
        // Stands in for the real drag, which would run an event loop of its own; here the start is
        // only recorded.
        Tree.DragService = [this](const TBrimTreeItems &items) {
            ++Drags;
            DragCount = int(items.size());
        };
        Tree.show();
        (void)QTest::qWaitForWindowExposed(&Tree);
    }
    QPoint Centre(int i) const { return Tree.ItemRect(Root->Items().at(i)).center(); }
};
} // namespace

TEST(TreeDrag, NeedsToLeaveTheFourPixelSquare)
{
    struct TCase
    {
        QPoint Offset;
        bool Drags;
    };
    // The square isn't symmetrical: on each axis -4 to 3 is inside, while -5 and 4 are outside.
    // The cases sit on both sides of each of these edges.
    const QList<TCase> cases = {
        {{-4, 0}, false}, {{0, -4}, false}, {{3, 3}, false},
        {{-5, 0}, true},  {{4, 0}, true},   {{0, 4}, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.Offset.x()).arg(c.Offset.y()).toStdString());
        TTreeFixture f(3);
        const QPoint p = f.Centre(1);
        brim::test::UserPress(f.Tree.viewport(), Qt::LeftButton, {}, p);
        // The event is built by hand so that the left button counts as held during the move. A
        // move has no button of its own, hence NoButton as the first of the two.
        QMouseEvent move(QEvent::MouseMove, p + c.Offset, f.Tree.viewport()->mapToGlobal(p + c.Offset),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(f.Tree.viewport(), &move);
        EXPECT_EQ(f.Drags, c.Drags ? 1 : 0);
        // Ends the press in each case, whether or not a drag was started.
        brim::test::UserRelease(f.Tree.viewport(), Qt::LeftButton, {}, p + c.Offset);
    }
}

// A selection of 100 can be dragged, one of 101 starts no drag at all; it isn't cut down to 100.
// The move of 10 pixels is well beyond the start distance, so only the number of items decides.
TEST(TreeDrag, AtMostAHundredItems)
{
    for (int count : {100, 101}) {
        SCOPED_TRACE(count);
        TTreeFixture f(count);
        f.Tree.SelectItems(f.Root->Items());
        // The press lands on an item that is already selected and must keep the whole selection,
        // or the drag would carry one item instead of 100.
        const QPoint p = f.Centre(0);
        brim::test::UserPress(f.Tree.viewport(), Qt::LeftButton, {}, p);
        QMouseEvent move(QEvent::MouseMove, p + QPoint(10, 0), f.Tree.viewport()->mapToGlobal(p + QPoint(10, 0)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(f.Tree.viewport(), &move);
        EXPECT_EQ(f.Drags, count <= 100 ? 1 : 0);
        if (count <= 100) {
            EXPECT_EQ(f.DragCount, count);
        }
        brim::test::UserRelease(f.Tree.viewport(), Qt::LeftButton, {}, p);
    }
}

// The marker depends on the half of the row the pointer is in and on how far right it is. The
// vertical position picks the row, the horizontal one picks the level, measured in steps of the
// indentation.
TEST(TreeDrag, DropMarkerFollowsThePointer)
{
    TTreeFixture f(3);
    // a folder with a child, to reach into
    auto *child = new TBrimTreeViewItem(&f.Tree);
    child->SetText("c");
    f.Tree.AddItem(f.Root->Items().at(1), child);
    f.Tree.SetItemExpanded(f.Root->Items().at(1), true);
    const int step = f.Tree.indentation();
    // Gives a point one pixel inside the upper or lower edge of a row, so the half is never in
    // doubt; x is used as given.
    auto at = [&](TBrimTreeViewItem *item, int x, bool upper) {
        const QRect r = f.Tree.ItemRect(item);
        return QPoint(x, upper ? r.top() + 1 : r.bottom() - 1);
    };
    TBrimTreeViewItem *p1 = f.Root->Items().at(1);
    // lower half, within one step right of the item's own indentation: after it
    ASSERT_TRUE(f.Tree.UpdateDragMarker(p1, at(p1, step + 2, false)));
    EXPECT_EQ(f.Tree.DragData().DragMarker, DmAfter);
    EXPECT_EQ(f.Tree.DragData().DestItem, p1);
    EXPECT_EQ(f.Tree.DragData().ParentItem, f.Root);
    // far right: into it
    ASSERT_TRUE(f.Tree.UpdateDragMarker(p1, at(p1, 5 * step, false)));
    EXPECT_EQ(f.Tree.DragData().DragMarker, DmEnter);
    EXPECT_EQ(f.Tree.DragData().DestItem, p1);
    // upper half of a first child: the target is the parent
    ASSERT_TRUE(f.Tree.UpdateDragMarker(child, at(child, 5 * step, true)));
    EXPECT_EQ(f.Tree.DragData().DragMarker, DmEnter);
    EXPECT_EQ(f.Tree.DragData().DestItem, p1);
    // left of the child's level: after an ancestor at the pointer's level
    ASSERT_TRUE(f.Tree.UpdateDragMarker(child, at(child, 0, false)));
    // At x = 0 the pointer is at the outermost level, so the target climbs from the child past its
    // parent to the root.
    EXPECT_EQ(f.Tree.DragData().DragMarker, DmAfter);
    EXPECT_EQ(f.Tree.DragData().DestItem, f.Root);
    // the base control refuses every drop and changes nothing
    EXPECT_FALSE(f.Tree.PerformDrop(TDragSource{true, nullptr}));
    EXPECT_EQ(f.Root->Items().at(1), p1);
}

// An item counts as contained when at least half of it shows. Of 24 pixels, the top at -10 leaves
// 14 visible and is enough; -14 leaves 10 and counts as above, and a top at 90 leaves 10 and
// counts as below.
TEST(TreeView, VisualAreaCountsAHalfVisibleItem)
{
    const QRect v(0, 0, 100, 100);
    EXPECT_EQ(TBrimTreeView::VisualAreaDetail(v, QRect(0, 10, 100, 24)), amContain);
    EXPECT_EQ(TBrimTreeView::VisualAreaDetail(v, QRect(0, -10, 100, 24)), amContain);
    EXPECT_EQ(TBrimTreeView::VisualAreaDetail(v, QRect(0, -14, 100, 24)), amUpOver);
    EXPECT_EQ(TBrimTreeView::VisualAreaDetail(v, QRect(0, 90, 100, 24)), amDownOver);
}

// Freeing an item must also take it out of the selection, which would otherwise keep a pointer to
// a deleted item. An unselected item leaves the count at 2, a selected one brings it to 1.
TEST(TreeView, RemovingAClipboardItemEmptiesTheClipboard)
{
    TTreeFixture f(3);
    f.Tree.SelectItems({f.Root->Items().at(0), f.Root->Items().at(1)});
    EXPECT_EQ(f.Tree.MultiSelection(), stPage);
    // rename is only granted by a handler
    EXPECT_FALSE(f.Tree.BeginRename(f.Root->Items().at(0)));
    f.Tree.FreeItem(f.Root->Items().at(2));
    EXPECT_EQ(f.Tree.MultiSelected().size(), 2);
    f.Tree.FreeItem(f.Root->Items().at(0));
    EXPECT_EQ(f.Tree.MultiSelected().size(), 1);
}

// The popup is the thumbnail plus a fixed margin: 200 x 150 grows by 24 each way to 224 x 174, and
// by 72 to 272 x 222 for a team. ThumbHeight() doesn't change with the team flag.
TEST(PageZoomer, SizesItselfToTheThumbnail)
{
    struct TCase
    {
        bool Team;
        QSize Size;
    };
    for (const TCase &c : {TCase{false, QSize(224, 174)}, TCase{true, QSize(272, 222)}}) {
        TPageZoomer zoomer;
        zoomer.SetIsTeam(c.Team);
        QImage thumb(200, 150, QImage::Format_ARGB32);
        thumb.fill(Qt::red);
        zoomer.SetBitmap(thumb);
        EXPECT_EQ(zoomer.size(), c.Size);
        EXPECT_EQ(zoomer.ThumbHeight(), 116);
        EXPECT_FALSE(zoomer.isHidden());
        thumb.fill(Qt::blue); // the popup keeps its own copy
        EXPECT_EQ(zoomer.Bitmap().pixelColor(0, 0), QColor(Qt::red));
        // A null image hides the popup again.
        zoomer.SetBitmap(QImage());
        EXPECT_TRUE(zoomer.isHidden());
    }
}

} // namespace
