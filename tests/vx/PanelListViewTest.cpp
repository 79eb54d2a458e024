// The overflow toolbar: which tools fit, the overflow button's place, the
// list of hidden tools and what choosing one of them does.
#include "VxWait.h"
#include "libs/vxcoms/VxPanelListView.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lays out a TVxPanel with tools 24 pixels wide and checks which stay in the row and which move
// behind the overflow button. PanelFixture adds the tools first, then calls Loaded and a forced
// RefreshControlList, so each test starts from a finished layout. A tool that does not fit is
// hidden, enters PopupList and gets a ListView row whose TagObject points back to it. Tests find a
// tool's row through that link and pass it to ItemClicked.
struct PanelFixture
{
    QWidget host;
    TVxPanel *panel;
    QList<TVXSpeedButton *> tools;
    explicit PanelFixture(int width, int count = 5)
    {
        // The host owns the panel and the panel owns the tools, so the raw pointers here need no
        // delete.
        panel = new TVxPanel(&host);
        panel->resize(width, 24);
        for (int i = 0; i < count; ++i) {
            auto *b = new TVXSpeedButton(panel);
            b->setFixedSize(24, 24);
            b->setProperty("TagString", QStringLiteral("Tool %1").arg(i));
            tools.append(b);
        }
        panel->Loaded();
        panel->RefreshControlList();
    }
};

TEST(VxPanel, WideEnoughShowsAllToolsAndNoButton)
{
    // The last tool ends at 120 and 20 more are reserved for the button: exactly 140, so equality
    // still counts as fitting.
    PanelFixture f(5 * 24 + 20);
    EXPECT_TRUE(f.panel->MoreButton()->isHidden());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(f.tools[i]->isHidden());
        EXPECT_EQ(f.tools[i]->x(), 24 * i);
    }
    EXPECT_TRUE(f.panel->PopupList().isEmpty());
}

TEST(VxPanel, ExactFitWithoutButtonRoomMovesLastToolIntoList)
{
    // All five tools would fit in 120, but the reserve applies regardless: 96 + 20 is 116 and
    // fits, 120 + 20 does not.
    PanelFixture f(5 * 24);
    ASSERT_EQ(f.panel->PopupList().size(), 1);
    EXPECT_EQ(f.panel->PopupList()[0], f.tools[4]);
    EXPECT_TRUE(f.tools[4]->isHidden());
    EXPECT_FALSE(f.panel->MoreButton()->isHidden());
    EXPECT_EQ(f.panel->MoreButton()->x(), 4 * 24 + 2); // where the first hidden tool began
}

TEST(VxPanel, NarrowPanelListsTheRestInOrder)
{
    PanelFixture f(70);
    // 24 + 20 fits, 48 + 20 fits, 72 + 20 does not.
    ASSERT_EQ(f.panel->PopupList().size(), 3);
    TPanelListView *lv = f.panel->ListView();
    ASSERT_EQ(lv->Items.size(), 3);
    EXPECT_EQ(lv->Items[0]->Text(), QStringLiteral("Tool 2"));
    EXPECT_EQ(lv->Items[2]->TagObject, f.tools[4]);
    EXPECT_EQ(lv->Items[1]->height(), 24);
    double widest = 0;
    for (auto *i : lv->Items)
        widest = std::max(widest, i->MeasureWidth());
    EXPECT_EQ(f.panel->Popup()->width(), int(std::ceil(widest + 20)));
    EXPECT_EQ(f.panel->Popup()->height(), 3 * 24 + 4);
}

TEST(VxPanel, SmallWidthChangesDoNotRelayoutButForcedDoes)
{
    PanelFixture f(70);
    // The offset of 3 is a marker that lasts only as long as no layout places the tool again.
    f.tools[0]->move(0, 3);
    f.panel->resize(70, 24); // same rounded width
    EXPECT_EQ(f.tools[0]->y(), 3);
    // A plain hide() does not survive a forced layout; keeping a tool out takes the accept
    // function, as in the next test.
    f.tools[1]->hide();
    f.panel->RefreshControlList();
    EXPECT_FALSE(f.tools[1]->isHidden()); // forced layout shows accepted tools
}

TEST(VxPanel, RejectedToolIsHiddenAndNeverListed)
{
    // At 40 pixels not even one tool fits (24 + 20 is 44), so all accepted tools are listed and a
    // wrongly listed tool 3 would show up.
    PanelFixture f(40);
    f.panel->RefreshControlList([&](QWidget *w) { return w != f.tools[3]; });
    EXPECT_TRUE(f.tools[3]->isHidden());
    for (auto *i : f.panel->ListView()->Items) {
        EXPECT_NE(i->TagObject, f.tools[3]);
    }
    EXPECT_EQ(f.panel->ControlList().size(), 4);
}

TEST(VxPanel, LoadOrderDecidesTheRow)
{
    PanelFixture f(300, 3);
    // Raising changes the child order after the fixture's layout, yet tool 0 must keep its first
    // place.
    f.tools[0]->raise(); // child order now 1, 2, 0 (after the panel's own parts)
    f.panel->RefreshControlList();
    EXPECT_EQ(f.tools[0]->x(), 0);
    EXPECT_EQ(f.tools[2]->x(), 48);
}

TEST(VxPanel, CheckableToolFromListRunsClickAndFlipsCheck)
{
    PanelFixture f(40);
    TVXSpeedButton *t = f.tools[4];
    t->SetCanChecked(true);
    int clicks = 0, checks = 0;
    QObject::connect(t, &QAbstractButton::clicked, [&] { ++clicks; });
    t->OnCheckChanged = [&](QObject *) { ++checks; };
    TPanelListViewItem *item = nullptr;
    for (auto *i : f.panel->ListView()->Items)
        if (i->TagObject == t)
            item = i;
    ASSERT_NE(item, nullptr);
    f.panel->ItemClicked(item);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(t->IsChecked());
    EXPECT_EQ(checks, 1);
}

TEST(VxPanel, ToolWithActionRunsTheAction)
{
    PanelFixture f(40);
    QAction action;
    int runs = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
    // The action is set after the rows were built and no refresh follows, yet the existing row
    // must run it, and only once.
    f.tools[3]->SetAction(&action);
    for (auto *i : f.panel->ListView()->Items)
        if (i->TagObject == f.tools[3])
            f.panel->ItemClicked(i);
    EXPECT_EQ(runs, 1);
}

TEST(VxPanel, ListLabelsFollowTagStringsWhenOpened)
{
    PanelFixture f(40);
    ASSERT_TRUE(vxtest::ShowActive(&f.host));
    // Changed after the layout, so the new label can appear only if the rows are updated by the
    // time the list is open.
    f.tools[4]->setProperty("TagString", QStringLiteral("Trash"));
    f.panel->OpenMore();
    EXPECT_TRUE(f.panel->Popup()->isVisible());
    EXPECT_EQ(f.panel->ListView()->Items.back()->Text(), QStringLiteral("Trash"));
    f.panel->ItemClicked(f.panel->ListView()->Items.back());
    EXPECT_FALSE(f.panel->Popup()->isVisible());
}

TEST(VxPanel, RemovedToolLeavesTheLists)
{
    PanelFixture f(40);
    // ControlList must drop the entry, not just hold a null pointer. The fixture's own list still
    // has the old address, so index 4 must not be used from here on.
    delete f.tools[4];
    for (const auto &p : f.panel->ControlList()) {
        EXPECT_FALSE(p.isNull());
    }
    EXPECT_EQ(f.panel->ControlList().size(), 4);
}

TEST(PanelListViewItem, HoverSelects)
{
    TPanelListView lv;
    TPanelListViewItem *i = lv.CreateItem();
    EXPECT_FALSE(i->IsSelected());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(i, &enter);
    EXPECT_TRUE(i->IsSelected());
    lv.ClearSelection();
    EXPECT_FALSE(i->IsSelected());
    lv.Clear();
    EXPECT_TRUE(lv.Items.isEmpty());
}

} // namespace
