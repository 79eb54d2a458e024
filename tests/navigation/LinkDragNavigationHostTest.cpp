// The link drag manager's view of the window's project tree.
#include "navigation/ULinkDragNavigationHost.h"
#include "navigation/UBrimTreeView.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_EQ(host.ProjectTreeNodeAt(QPoint(100, 100), row), nullptr) << "no tree yet";
    host.SetProjectTree(tree);
    EXPECT_EQ(host.ProjectTreeControl(), tree);
    EXPECT_EQ(host.OutlineControl(), nullptr);

    TBrimTreeViewItem *second = root->Items().at(1);
    const QRect inPort = tree->ItemRect(second);
    const QPoint inForm = tree->viewport()->mapTo(&form, inPort.center());
    EXPECT_EQ(host.ProjectTreeNodeAt(inForm, row), &pageB);
    EXPECT_EQ(row, QRect(tree->viewport()->mapTo(&form, inPort.topLeft()), inPort.size()));
    // Below the last row there is none.
    EXPECT_EQ(host.ProjectTreeNodeAt(tree->viewport()->mapTo(&form, QPoint(5, 290)), row), nullptr);
    host.SetProjectTreeDragMode(true);
    host.SetProjectTreeDragMode(false);
}
