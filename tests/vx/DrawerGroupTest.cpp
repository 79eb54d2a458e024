// The drawer group: which drawer is open, where the drawers end up after the
// animation, the events, and content replacement.
#include "VxWait.h"
#include "support/UserInput.h"
#include "libs/vxcoms/VXDrawerGroup.h"
#include "libs/vxcoms/VXControlsList.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixture for a drawer group with its host: it fills the group with n list boxes, shows it and
// records each OnItemOpened sender. Opening or closing a drawer starts animations, so cases change
// the state, call Settle and only then compare geometry; state such as OpenItemIndex is read from
// the group itself. Closed drawers shrink to their titles and the open one takes the remaining
// height. The callback captures this, so a Group must stay where it was built.
struct Group
{
    QWidget host;
    TBrimDrawerGroup *group;
    std::vector<QObject *> opened;
    explicit Group(int n = 3, int height = 300)
    {
        group = new TBrimDrawerGroup(&host);
        group->resize(200, height);
        group->OnItemOpened = [this](QObject *s) { opened.push_back(s); };
        for (int i = 0; i < n; ++i)
            group->AddItem(QStringLiteral("Drawer %1").arg(i), new TVXListBox);
        host.resize(200, height);
        host.show();
    }
    bool Settle()
    {
        return vxtest::WaitUntil([this] { return group->RunningAnimations() == 0; });
    }
    // Geometry is relative to the group, not to the host or the screen.
    QRect G(int i) const { return group->Items()[i]->geometry(); }
};

// Drawers before the open one stack from the top, those after it from the bottom. With 300 high
// and three titles of 30, the content gets 300 - 90 = 210 and the open drawer 240 with its title.
TEST(DrawerGroup, OpenDrawerFillsTheSpaceTheClosedOnesLeave)
{
    struct Case
    {
        int open;
        std::vector<QRect> rects;
    };
    const Case cases[] = {
        {1, {QRect(0, 0, 200, 30), QRect(0, 30, 200, 240), QRect(0, 270, 200, 30)}},
        {0, {QRect(0, 0, 200, 240), QRect(0, 240, 200, 30), QRect(0, 270, 200, 30)}},
        {2, {QRect(0, 0, 200, 30), QRect(0, 30, 200, 30), QRect(0, 60, 200, 240)}},
    };
    for (const Case &c : cases) {
        // A new group for each case, so no open state or geometry carries over.
        Group g;
        g.group->OpenItem(g.group->Items()[c.open]);
        ASSERT_TRUE(g.Settle());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.G(i), c.rects[i]) << "open " << c.open << " item " << i;
        }
        EXPECT_EQ(g.group->OpenItemIndex(), c.open);
        // The content fills the drawer below its title.
        EXPECT_EQ(g.group->Items()[c.open]->ContentTargetCtrl()->height(), 210);
        // The final placement holds when the group is resized.
        g.group->resize(200, 400);
        // No Settle after the resize: the new layout must be in place at once, the open drawer
        // taking all of the extra 100.
        EXPECT_EQ(g.G(c.open).height(), 340);
        // QRect::bottom is y + height - 1, so 399 means flush with the lower edge at 400.
        EXPECT_EQ(g.G(2).bottom(), 399);
    }
}

TEST(DrawerGroup, UnequalTitleHeightsStackFromBothEnds)
{
    Group g(3, 300);
    // Only the last title grows, so the space is worked out from each title's own height: 300 - 50
    // - 30 leaves 220 for the open drawer.
    g.group->Items()[2]->SetTitleHeight(50);
    g.group->SetOpenItemIndex(0);
    ASSERT_TRUE(g.Settle());
    EXPECT_EQ(g.G(1), QRect(0, 220, 200, 30));
    EXPECT_EQ(g.G(2), QRect(0, 250, 200, 50));
    EXPECT_EQ(g.G(0), QRect(0, 0, 200, 220));
}

TEST(DrawerGroup, ALayoutLeavesRoomForEveryTitle)
{
    // Seven sections in a laid-out panel made as short as the layout allows:
    // the title of each closed section is still there to click.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new TBrimDrawerGroup;
    layout->addWidget(group);
    for (int i = 0; i < 7; ++i)
        group->AddItem(QStringLiteral("Drawer %1").arg(i), new TVXListBox)->SetTitleHeight(25);
    group->SetOpenItemIndex(0);
    // Asks for far less than seven titles need (7 x 25 = 175); the group's minimum size has to
    // make the layout refuse it.
    host.resize(200, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(vxtest::WaitUntil([group] { return group->RunningAnimations() == 0; }));
    EXPECT_GE(group->height(), 7 * 25);
    // Starts at 1 because drawer 0 is the open one.
    for (int i = 1; i < 7; ++i) {
        TBrimDrawerTitle *title = group->Items()[i]->Title();
        EXPECT_TRUE(brim::test::IsUserClickable(title, QPoint(40, 12)))
            << "section " << i << ": " << brim::test::WhyUnclickable(title, QPoint(40, 12)).toStdString();
    }
    // A user opens the last one with a click on its title.
    ASSERT_TRUE(brim::test::UserClick(group->Items()[6]->Title(), Qt::LeftButton, {}, QPoint(40, 12)));
    ASSERT_TRUE(vxtest::WaitUntil([group] { return group->RunningAnimations() == 0; }));
    EXPECT_EQ(group->OpenItemIndex(), 6);
}

TEST(DrawerGroup, ClickingTitlesOpensAndClosesWithEvents)
{
    Group g;
    // The click goes to the title, which is the part that toggles a drawer.
    QTest::mouseClick(g.group->Items()[1]->Title(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(g.Settle());
    EXPECT_EQ(g.group->OpenItemIndex(), 1);
    EXPECT_TRUE(g.group->Items()[1]->Title()->IsOpen());
    QTest::mouseClick(g.group->Items()[2]->Title(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(g.Settle());
    EXPECT_EQ(g.group->OpenItemIndex(), 2);
    // At most one drawer is open: opening 2 has closed 1.
    EXPECT_FALSE(g.group->Items()[1]->IsOpen());
    // Clicking the open drawer closes it: all stack at the top.
    QTest::mouseClick(g.group->Items()[2]->Title(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(g.Settle());
    EXPECT_EQ(g.group->OpenItemIndex(), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.G(i), QRect(0, 30 * i, 200, 30));
    }
    // Three clicks, three events: closing a drawer by its title raises OnItemOpened too, with the
    // closed drawer as sender.
    ASSERT_EQ(g.opened.size(), 3u);
    EXPECT_EQ(g.opened[2], g.group->Items()[2]);
}

TEST(DrawerGroup, OpenItemIndexByCodeRaisesNoEvent)
{
    Group g;
    g.group->SetOpenItemIndex(1);
    ASSERT_TRUE(g.Settle());
    g.group->SetOpenItemIndex(-1);
    EXPECT_EQ(g.group->OpenItemIndex(), -1);
    g.group->SetOpenItemIndex(5);
    // An index past the last drawer ends as -1, nothing open, rather than raising an error.
    EXPECT_EQ(g.group->OpenItemIndex(), -1);
    // Only clicks on titles report; a caller that sets the index gets no callback and can't
    // trigger itself.
    EXPECT_TRUE(g.opened.empty());
    EXPECT_EQ(g.G(2), QRect(0, 60, 200, 30));
}

// Ownership of the old content goes back to the caller, which has to delete it; the new content
// becomes a child of the item's container.
TEST(DrawerGroup, ReplacingContentUnparentsWithoutFreeing)
{
    Group g(1);
    TBrimDrawerItem *item = g.group->Items()[0];
    // QPointer turns null if the widget is destroyed, which is how the case can tell unparenting
    // from freeing.
    QPointer<QWidget> old = item->ContentTargetCtrl();
    auto *fresh = new QListWidget;
    item->SetContentTargetCtrl(fresh);
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(fresh->parentWidget(), item->ContentContainer());
    delete old.data();
}

TEST(DrawerGroup, TitleAndArrow)
{
    TBrimDrawerItem item;
    EXPECT_EQ(item.height(), 20);
    EXPECT_EQ(item.TitleText(), QStringLiteral("Title"));
    const int before = item.Title()->RepaintCount();
    item.SetTitleText(QStringLiteral("Title"));
    // Setting the same text must not cost a repaint; a different one costs exactly one.
    EXPECT_EQ(item.Title()->RepaintCount(), before);
    item.SetTitleText(QStringLiteral("Basic"));
    EXPECT_EQ(item.Title()->RepaintCount(), before + 1);
    // Closed, the arrow points right, with its tip at (2.5, 2.5).
    EXPECT_EQ(item.Title()->ArrowShape(), QPolygonF({QPointF(0, 0), QPointF(0, 5), QPointF(2.5, 2.5)}));
    item.SetIsOpen(true);
    // Open, it becomes a right-angled triangle filling the lower right corner of a 5 x 5 box.
    EXPECT_EQ(item.Title()->ArrowShape(), QPolygonF({QPointF(0, 5), QPointF(5, 5), QPointF(5, 0)}));
    item.SetTitleHeight(44);
    // The item has no content here, so even when open it is as high as its title.
    EXPECT_EQ(item.height(), 44);
    EXPECT_EQ(item.Title()->height(), 44);
}

} // namespace
