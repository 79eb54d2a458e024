// The tree: its line grammar, nesting, preview toggling and check
// propagation, damaged files and very deep nesting.
#include "web/WebTestSupport.h"

#include "components/data/UBrimComExtsTree.h"

using namespace webtest;

namespace {

// Builds trees from text and checks the flat node list they produce. Leading dots give the depth
// and a bracket marks a folder, where "[+]" or NtExpansion means collapsed and "[-]" or NtClose
// means open. Nodes are addressed by their position in the text, so ToggleAt(1) and Nodes()[1]
// refer to the second line. Collapsed folders hide nodes only in preview, and the click test
// paints the page before it reads the areas it clicks on.
TBrimTreeEx *TreeMake(TBasicPage &APage, const QString &AText)
{
    // A failed creation is passed on as null for the caller to assert. An empty text is not set at
    // all, so the tree keeps the eight nodes it starts with.
    auto *tree = APage.Create<TBrimTreeEx>(QStringLiteral("Tree"), QPointF(0, 0));
    if (tree && !AText.isEmpty())
        tree->SetText(AText);
    return tree;
}

TEST(DataTree, LinesGiveNodes)
{
    // Depth is the number of leading dots, and one dash before the text is dropped. "..[+]-Deep"
    // gives depth 2, a collapsed folder and "Deep", while "--Item" loses only its first dash.
    struct TTreeLineCase
    {
        QString Line;
        int Depth;
        TBrimTreeEx::TNodeType Type;
        TBrimTreeEx::TNodeIcon Icon;
        QString Text;
    } cases[] = {
        {QStringLiteral(".A"), 1, TBrimTreeEx::NtClose, TBrimTreeEx::NiFile, QStringLiteral("A")},
        {QStringLiteral("[+]X"), 0, TBrimTreeEx::NtExpansion, TBrimTreeEx::NiFolder, QStringLiteral("X")},
        {QStringLiteral("[-]Y"), 0, TBrimTreeEx::NtClose, TBrimTreeEx::NiFolder, QStringLiteral("Y")},
        {QStringLiteral("-Item"), 0, TBrimTreeEx::NtClose, TBrimTreeEx::NiFile, QStringLiteral("Item")},
        {QStringLiteral("--Item"), 0, TBrimTreeEx::NtClose, TBrimTreeEx::NiFile, QStringLiteral("-Item")},
        {QStringLiteral("..[+]-Deep"), 2, TBrimTreeEx::NtExpansion, TBrimTreeEx::NiFolder, QStringLiteral("Deep")},
    };
    for (const TTreeLineCase &c : cases) {
        // A node built alone knows just its own line, so Hierarchy is the raw dot count; the tree
        // corrects it against the lines before.
        const TBrimTreeEx::TNodeData node(c.Line);
        EXPECT_EQ(node.Hierarchy, c.Depth) << c.Line.toStdString();
        EXPECT_EQ(node.NodeType, c.Type) << c.Line.toStdString();
        EXPECT_EQ(node.NodeIcon, c.Icon) << c.Line.toStdString();
        EXPECT_EQ(node.NodeText, c.Text) << c.Line.toStdString();
    }
    // A first line with dots is a root; a line two levels deeper is one deeper.
    TBasicPage page;
    // The raw depths are 1 and 3. They become 0 and 1, as a node can be at most one level below
    // the line before it.
    auto *tree = TreeMake(page, QStringLiteral(".A\r\n...B"));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->Nodes().size(), 2u);
    EXPECT_EQ(tree->Nodes()[0]->Hierarchy, 0);
    EXPECT_EQ(tree->Nodes()[1]->Hierarchy, 1);
    EXPECT_FALSE(tree->Nodes()[0]->IsLeaf);
    EXPECT_EQ(tree->Nodes()[1]->ParentIndex, 0);
    EXPECT_EQ(tree->Nodes()[0]->ChildIndexs(), std::vector<int>{1});
    EXPECT_EQ(LinkCount(tree), 2);
}

TEST(DataTree, PreviewHidesCollapsedFoldersAndTogglesThem)
{
    TBasicPage page;
    auto *tree = TreeMake(page, QString());
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->Nodes().size(), 8u);
    for (const auto &n : tree->Nodes()) {
        EXPECT_TRUE(n->NodeVisiblestate); // the editor shows every node
    }
    tree->SetIsPreview(true);
    // Node 7 lies below node 6, which starts out collapsed.
    EXPECT_FALSE(tree->Nodes()[7]->NodeVisiblestate);
    tree->ToggleAt(6);
    EXPECT_TRUE(tree->Nodes()[7]->NodeVisiblestate);
    // Closing the root hides node 7 too, although its own folder, node 6, is open: one collapsed
    // ancestor is enough.
    tree->ToggleAt(0);
    for (int i = 1; i < 8; ++i) {
        EXPECT_FALSE(tree->Nodes()[i]->NodeVisiblestate) << i;
    }
    tree->ToggleAt(2); // a leaf: nothing
    EXPECT_EQ(tree->Nodes()[2]->NodeType, TBrimTreeEx::NtClose);
    tree->SetIsPreview(false);
}

TEST(DataTree, ChecksPropagateDownAndUp)
{
    TBasicPage page;
    // By index: 0 is R, 1 is F, 2 and 3 are a and b inside F, and 4 is c next to F.
    auto *tree = TreeMake(page, QStringLiteral("[-]R\r\n.[-]F\r\n..a\r\n..b\r\n.c"));
    tree->SetCheckBoxVisible(true);
    tree->CheckAt(1);
    EXPECT_EQ(tree->Nodes()[2]->CheckBoxCheckeState, Checked);
    EXPECT_EQ(tree->Nodes()[3]->CheckBoxCheckeState, Checked);
    // F is fully checked but c is not, so the root is only half checked.
    EXPECT_EQ(tree->Nodes()[0]->CheckBoxCheckeState, HalfCheacked);
    tree->CheckAt(4);
    // With c checked as well, both children of the root are full, and so is the root.
    EXPECT_EQ(tree->Nodes()[0]->CheckBoxCheckeState, Checked);
    // The box was checked, so this clears it. F keeps b and turns half, and that half state
    // carries on up to the root.
    tree->CheckAt(2);
    EXPECT_EQ(tree->Nodes()[1]->CheckBoxCheckeState, HalfCheacked);
    EXPECT_EQ(tree->Nodes()[0]->CheckBoxCheckeState, HalfCheacked);
    tree->CheckAt(0); // a half box becomes unchecked, and so does all below it
    for (const auto &n : tree->Nodes()) {
        EXPECT_EQ(n->CheckBoxCheckeState, NoChecked);
    }
}

TEST(DataTree, PreviewClicksFollowTheExpanderAndTheDoubleClickRule)
{
    TBasicPage page;
    auto *tree = TreeMake(page, QStringLiteral("[-]Root\r\n.a\r\n.b"));
    tree->SetCheckBoxVisible(true);
    TPageView view(page);
    Shot(page, QRectF(0, 0, 400, 400));
    page.Preview = true;
    page.Root->SetIsPreview(true);
    tree->SetIsPreview(true);
    // Painted again after the switch to preview, before the node areas are read.
    Shot(page, QRectF(0, 0, 400, 400));
    const QRectF expander = tree->Nodes()[0]->NodeArea;
    ASSERT_FALSE(expander.isEmpty());
    view.Click(tree, expander.center());
    // The folder was open, so one click collapses it and hides its children.
    EXPECT_EQ(tree->Nodes()[0]->NodeType, TBrimTreeEx::NtExpansion);
    EXPECT_FALSE(tree->Nodes()[1]->NodeVisiblestate);
    // A double click on the expander toggles once (through the press).
    const QPoint at = view.View.mapFromScene(tree->LocalToAbsolute(expander.center()));
    QTest::mouseDClick(view.View.viewport(), Qt::LeftButton, {}, at);
    Shot(page, QRectF(0, 0, 400, 400));
    // Kept as the starting state for the next step, which only asks that a double click on the row
    // changes it.
    const TBrimTreeEx::TNodeType afterExpander = tree->Nodes()[0]->NodeType;
    // A double click on the row's text toggles the folder.
    const QRectF row = tree->Nodes()[0]->ItemArea;
    const QPoint text = view.View.mapFromScene(tree->LocalToAbsolute(QPointF(row.right() - 20, row.center().y())));
    QTest::mouseDClick(view.View.viewport(), Qt::LeftButton, {}, text);
    EXPECT_NE(tree->Nodes()[0]->NodeType, afterExpander);
    // The check box ticks.
    Shot(page, QRectF(0, 0, 400, 400));
    view.Click(tree, tree->Nodes()[0]->CheckBoxArea.center());
    EXPECT_EQ(tree->Nodes()[0]->CheckBoxCheckeState, Checked);
    tree->SetIsPreview(false);
    page.Root->SetIsPreview(false);
}

TEST(DataTree, DamagedValuesAndDeepNestingLoadAndPaint)
{
    TBasicPage page;
    page.LoadText(ControlsXml(QStringLiteral("Tree"),
                              QStringLiteral("<itemHeight>-50</itemHeight><iconSize>9999</iconSize>"
                                             "<iconStyle>isRound</iconStyle>")));
    auto *tree = dynamic_cast<TBrimTreeEx *>(page.Root->Items().value(0));
    ASSERT_TRUE(tree);
    // The unknown style name falls back to the square icons.
    EXPECT_EQ(tree->NodeIconStyle(), isSquare);
    EXPECT_NO_THROW(Shot(page, QRectF(0, 0, 400, 400)));
    // The height of -50 is raised to 16, so rows still have an area to paint and click.
    EXPECT_EQ(tree->Nodes()[1]->ItemArea.height(), 16);

    QString deep;
    // Line i has i dots, so each node is the only child of the one before: a single chain of 5000
    // levels. Work that recursed once per level would nest thousands of calls deep.
    for (int i = 0; i < 5000; ++i)
        deep += QString(i, QLatin1Char('.')) + QStringLiteral("[-]n\r\n");
    tree->SetText(deep);
    ASSERT_EQ(tree->Nodes().size(), 5000u);
    EXPECT_EQ(tree->Nodes().back()->Hierarchy, 4999);
    tree->SetCheckBoxVisible(true);
    tree->CheckAt(4999);
    // The check climbs through all 4999 ancestors. Each has one child, so each becomes fully
    // checked, never half.
    EXPECT_EQ(tree->Nodes()[0]->CheckBoxCheckeState, Checked);
    tree->SetIsPreview(true);
    tree->ToggleAt(0);
    // Collapsing the root has to reach the deepest node.
    EXPECT_FALSE(tree->Nodes().back()->NodeVisiblestate);
    tree->SetIsPreview(false);
    EXPECT_NO_THROW(Shot(page, QRectF(0, 0, 400, 400)));
}

} // namespace
