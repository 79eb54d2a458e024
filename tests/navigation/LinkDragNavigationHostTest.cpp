// The link drag manager's view of the window's project tree.
#include "navigation/ULinkDragNavigationHost.h"
#include "navigation/UBrimTreeView.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Checks the host that translates between a window's coordinates and the rows of its project tree,
// in both directions: from a point to the page under it, and from a page to its row rectangle with
// a mode saying where that row lies. The trees are real and shown, because row rectangles depend
// on layout, expansion and scrolling. The host answers null or false until SetProjectTree gives it
// a tree, and again once the tree is taken away.
TEST(LinkDragNavigationHost, FindsTheTreeRowUnderAWindowPoint)
{
    // The pages outlive the tree that shows them.
    TBrimPage pageA(nullptr, QStringLiteral("A"));
    TBrimPage pageB(nullptr, QStringLiteral("B"));
    QWidget form;
    form.resize(500, 400);
    auto *tree = new TBrimTreeView(&form);
    tree->setGeometry(40, 30, 300, 300);
    auto *root = new TBrimTreeViewItem(tree);
    root->SetItemType(ItModule);
    tree->AddItem(nullptr, root);
    for (TBrimPage *p : {&pageA, &pageB}) {
        auto *item = new TBrimTreeViewItem(tree);
        item->SetDataSource(p);
        tree->AddItem(root, item);
    }
    tree->SetItemExpanded(root, true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    TLinkDragNavigationHost host(&form);
    QRect row;
    // The point lies inside the tree on screen, so null here comes from the host not knowing the
    // tree yet.
    EXPECT_EQ(host.ProjectTreeNodeAt(QPoint(100, 100), row), nullptr) << "no tree yet";
    host.SetProjectTree(tree);
    EXPECT_EQ(host.ProjectTreeControl(), tree);
    EXPECT_EQ(host.OutlineControl(), nullptr);

    TBrimTreeViewItem *second = root->Items().at(1);
    // ItemRect is relative to the tree's viewport while the host works in form coordinates, hence
    // the mapping of both the point and the expected rectangle.
    const QRect inPort = tree->ItemRect(second);
    const QPoint inForm = tree->viewport()->mapTo(&form, inPort.center());
    EXPECT_EQ(host.ProjectTreeNodeAt(inForm, row), &pageB);
    EXPECT_EQ(row, QRect(tree->viewport()->mapTo(&form, inPort.topLeft()), inPort.size()));
    // Below the last row there is none.
    EXPECT_EQ(host.ProjectTreeNodeAt(tree->viewport()->mapTo(&form, QPoint(5, 290)), row), nullptr);
    // Nothing is asserted; both switches only have to run through.
    host.SetProjectTreeDragMode(true);
    host.SetProjectTreeDragMode(false);
}

TEST(LinkDragNavigationHost, PageRowForTargetArrows)
{
    // root > 30 pages, then a collapsed folder holding one more page; a
    // page outside the root and one missing from the tree.
    QList<std::shared_ptr<TBrimPage>> pages;
    // Pages 0 to 29 go under the root, 30 into the collapsed folder and 31 to the top level. They
    // are declared before the form, so they outlive the tree pointing at them.
    for (int i = 0; i < 32; ++i)
        pages << std::make_shared<TBrimPage>(nullptr, QStringLiteral("P%1").arg(i));
    QWidget form;
    form.resize(500, 400);
    auto *tree = new TBrimTreeView(&form);
    // Only 200 pixels high, so that 30 rows do not fit and some lie outside the visible area.
    tree->setGeometry(40, 30, 300, 200);
    auto *root = new TBrimTreeViewItem(tree);
    root->SetItemType(ItModule);
    tree->AddItem(nullptr, root);
    QList<TBrimTreeViewItem *> items;
    for (int i = 0; i < 30; ++i) {
        auto *item = new TBrimTreeViewItem(tree);
        item->SetDataSource(pages[i].get());
        tree->AddItem(root, item);
        items << item;
    }
    auto *folder = new TBrimTreeViewItem(tree);
    folder->SetItemType(ItModule);
    tree->AddItem(root, folder);
    auto *hidden = new TBrimTreeViewItem(tree);
    hidden->SetDataSource(pages[30].get());
    tree->AddItem(folder, hidden);
    auto *top = new TBrimTreeViewItem(tree);
    top->SetDataSource(pages[31].get());
    tree->AddItem(nullptr, top);
    TBrimPage missing(nullptr, QStringLiteral("missing"));
    tree->SetItemExpanded(root, true);
    tree->SetItemExpanded(folder, false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    TLinkDragNavigationHost host(&form);
    host.SetProjectTree(tree);
    // Gives the row in form coordinates at the time of the call, so the result is only valid until
    // the tree scrolls.
    auto inForm = [&](TBrimTreeViewItem *AItem) {
        const QRect r = tree->ItemRect(AItem);
        return QRect(tree->viewport()->mapTo(&form, r.topLeft()), r.size());
    };
    QRect row;
    // Starts at a value other than the one expected first, so amContain can only come from the
    // call.
    TItemInVisualAreaMode mode = amUpOver;
    ASSERT_TRUE(host.ProjectTreePageRow(pages[1].get(), row, mode));
    EXPECT_EQ(row, inForm(items[1]));
    EXPECT_EQ(mode, amContain);

    ASSERT_TRUE(host.ProjectTreePageRow(pages[29].get(), row, mode));
    EXPECT_EQ(mode, amDownOver) << "below the visible rows";

    ASSERT_TRUE(host.ProjectTreePageRow(pages[30].get(), row, mode)) << "in a collapsed folder";
    // The page has no visible row of its own, so the rectangle of the folder that hides it is
    // returned instead.
    EXPECT_EQ(row, inForm(folder));

    // Moves the first rows above the viewport, so the same lookup must now give the opposite
    // direction from page 29 before.
    tree->scrollToBottom();
    ASSERT_TRUE(host.ProjectTreePageRow(pages[0].get(), row, mode));
    EXPECT_EQ(mode, amUpOver) << "above the visible rows";

    EXPECT_FALSE(host.ProjectTreePageRow(pages[31].get(), row, mode)) << "a row without a parent row";
    EXPECT_FALSE(host.ProjectTreePageRow(&missing, row, mode));
    // Page 1 was found earlier, so the false answer comes from the tree having been taken away.
    host.SetProjectTree(nullptr);
    EXPECT_FALSE(host.ProjectTreePageRow(pages[1].get(), row, mode));
}
