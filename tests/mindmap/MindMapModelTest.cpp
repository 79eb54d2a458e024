// Themes, node sizes and shapes, the layout's gaps, zoom limits and the
// export tiles.
#include "MindMapFixture.h"
#include "support/UserInput.h"

#include "talvik/TalvikError.h"

#include <QFontMetricsF>

namespace {

struct MindMapThemeCase
{
    TWorkerTheme Theme;
    // Strong fills folders and draws outlines and links, while Light fills pages. Both are written
    // as alpha, red, green, blue, with the alpha at FF for opaque.
    QRgb Strong;
    QRgb Light;
    const char *Name;
};

const MindMapThemeCase MindMapThemeCases[] = {
    {wtBlue, 0xFF73A1BF, 0xFFEEF3F6, "wtBlue"},   {wtGreen, 0xFF73BF76, 0xFFEEF6EE, "wtGreen"},
    {wtYellow, 0xFFB08D00, 0xFFFBF7E5, "wtYellow"}, {wtRed, 0xFFBF7373, 0xFFF6EEEE, "wtRed"},
    {wtGrey, 0xFF8A8A8A, 0xFFDFDFDF, "wtGrey"},   {wtBlack, 0xFF000000, 0xFFE6E6E6, "wtBlack"},
};

TEST(MindMapStyle, EachThemeGivesItsColours)
{
    for (const MindMapThemeCase &c : MindMapThemeCases) {
        SCOPED_TRACE(c.Name);
        TNodeStyle s;
        s.SetTheme(c.Theme);
        EXPECT_EQ(s.Theme(), c.Theme);
        EXPECT_EQ(s.BackgroundColor, 0xFFFFFFFFu);
        EXPECT_EQ(s.ModulColor, c.Strong);
        EXPECT_EQ(s.ModulStrokeColor, c.Strong);
        EXPECT_EQ(s.LinkColor, c.Strong);
        EXPECT_EQ(s.ModulFontColor, 0xFFFFFFFFu);
        EXPECT_EQ(s.PageColor, c.Light);
        EXPECT_EQ(s.PageStrokeColor, c.Strong);
        EXPECT_EQ(s.PageFontColor, 0xFF000000u);
        // The name is what the options store, so it has to lead back to the same theme in both
        // directions.
        EXPECT_EQ(WorkerThemeName(c.Theme), QLatin1String(c.Name));
        EXPECT_EQ(WorkerThemeFromName(QLatin1String(c.Name)), c.Theme);
    }
    // An unknown name falls back to blue, so a strange value in the options still gives a usable
    // map. A number outside the six themes throws instead.
    EXPECT_EQ(WorkerThemeFromName(QStringLiteral("wtPurple")), wtBlue);
    TNodeStyle s;
    EXPECT_THROW(s.SetTheme(TWorkerTheme(6)), ETalvikError);
}

TEST(MindMapStyle, NewStyleStartsWithoutColours)
{
    TNodeStyle s;
    // A style has no usable colours until SetTheme runs: zero is fully transparent black. The font
    // and the line settings do have defaults from the start.
    EXPECT_EQ(s.PageColor, 0u);
    EXPECT_TRUE(s.IsGradient);
    EXPECT_EQ(s.FontSize, 12);
    EXPECT_EQ(s.StrokeThickness, 1u);
    EXPECT_TRUE(s.BorderVisible);
    EXPECT_FALSE(s.FontName.isEmpty());
}

TEST(MindMapStyle, SizeFollowsTheLevel)
{
    TNodeStyle s;
    // The expected text width is measured with the style's own font at 12 pixels, the default
    // size, and rounded before the padding is added. Fixed numbers would depend on the fonts
    // installed.
    const qreal text = qRound(QFontMetricsF([&] {
                                  QFont f(s.FontName);
                                  f.setPixelSize(12);
                                  return f;
                              }())
                                  .horizontalAdvance(QStringLiteral("Home")));
    const struct
    {
        int Level;
        qreal Height;
        qreal Pad;
    } cases[] = {{0, 40, 50}, {1, 32, 40}, {2, 24, 30}, {3, 20, 20}, {7, 20, 20}};
    // The padding is the total for both sides: at level 1 the width is the text plus 40. Level 7
    // gives the same as level 3, so sizes stop shrinking there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Level);
        EXPECT_EQ(TNode::HeightFor(c.Level), c.Height);
        EXPECT_EQ(TNode::WidthFor(QStringLiteral("Home"), s, c.Level), text + c.Pad);
    }
}

TEST(MindMapStyle, ExportTilesCutAtFourThousand)
{
    const struct
    {
        int W, H;
        // Tiles run from left to right or from top to bottom and the last one takes the rest: 9000
        // gives 4000, 4000 and 1000. Exactly 4000 stays one tile, 4001 adds a tile one pixel wide,
        // and an empty picture gives none.
        QList<QRect> Tiles;
    } cases[] = {
        {9000, 300, {QRect(0, 0, 4000, 300), QRect(4000, 0, 4000, 300), QRect(8000, 0, 1000, 300)}},
        {4000, 4000, {QRect(0, 0, 4000, 4000)}},
        {4001, 10, {QRect(0, 0, 4000, 10), QRect(4000, 0, 1, 10)}},
        {10, 8001, {QRect(0, 0, 10, 4000), QRect(0, 4000, 10, 4000), QRect(0, 8000, 10, 1)}},
        {0, 100, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        EXPECT_EQ(TDiagramWorker::ExportTiles(c.W, c.H), c.Tiles);
    }
}

using MindMapLayoutTest = MindMapProjectTest;

TEST_F(MindMapLayoutTest, BuildsTheTreeWithHiddenPagesAndWithoutTheTrash)
{
    Open();
    // B is hidden in the project but belongs in the map, while T from the trash must be absent.
    // Building the tree is not an edit, so the map starts unmodified.
    EXPECT_EQ(MapLines(), QStringList({"Home", "A", "  A1", "  A2", "F", "  P1", "B"}));
    EXPECT_TRUE(Node("A1")->FIsSourceNode);
    EXPECT_FALSE(Node("F")->IsPage());
    EXPECT_EQ(Node("A1")->Level(), 2);
    EXPECT_EQ(Worker()->RootNode()->Title(), Manager->Document()->MainModule()->Title());
    EXPECT_FALSE(Worker()->IsModified());
}

TEST_F(MindMapLayoutTest, GapsAreWideUpToLevelTwoAndNarrowBelow)
{
    Open();
    // A chain down to level 4: A1 (2) -> X (3) -> Y (4).
    Select("A1");
    Worker()->NewChildNode();
    // Editing is ended before the title is set, and the new node stays selected, so the next
    // NewChildNode goes one level deeper.
    Worker()->SelectedNode()->SetIsEditTitle(false);
    Worker()->SelectedNode()->SetTitle(QStringLiteral("X"));
    Worker()->NewChildNode();
    Worker()->SelectedNode()->SetIsEditTitle(false);
    Worker()->SelectedNode()->SetTitle(QStringLiteral("Y"));
    // The titles were set from code and a node's width follows its title, so the positions are
    // worked out again before they are measured.
    Worker()->Layout();
    // The gap runs from the parent's right edge to the child's left edge. It depends on the
    // parent's level: 104 for parents up to level 2, and 52 from X at level 3 to Y at level 4.
    auto gap = [](TNode *parent, TNode *child) { return child->x() - (parent->x() + parent->Width()); };
    TNode *root = Worker()->RootNode();
    EXPECT_EQ(gap(root, Node("A")), 104);
    EXPECT_EQ(gap(Node("A"), Node("A1")), 104);
    EXPECT_EQ(gap(Node("A1"), Node("X")), 104);
    EXPECT_EQ(gap(Node("X"), Node("Y")), 52);
    // Pages from level 3 are underlined; a single child shares its parent's line.
    EXPECT_EQ(Node("X")->ShapeKind(), skBottomLine);
    EXPECT_EQ(Node("A1")->ShapeKind(), skRoundRectangle);
    EXPECT_EQ(Node("Y")->Bounds().bottom(), Node("X")->Bounds().bottom());
    // A1 has the single child X: X sits on A1's vertical middle.
    EXPECT_EQ(Node("X")->Bounds().bottom(), qRound(Node("A1")->Bounds().center().y()));
    // A folder at level 3 keeps its box.
    Select("P1");
    Worker()->NewChildModul();
    Worker()->SelectedNode()->SetIsEditTitle(false);
    EXPECT_EQ(Worker()->SelectedNode()->Level(), 3);
    EXPECT_EQ(Worker()->SelectedNode()->ShapeKind(), skRoundRectangle);
}

TEST_F(MindMapLayoutTest, SiblingsStackTwelvePixelsApartAndRootIsCentred)
{
    Open();
    const qreal p = Worker()->InnerPadding();
    TNode *root = Worker()->RootNode();
    EXPECT_EQ(root->x(), p);
    // With a scope of 184 and a root height of 40, the root starts (184 - 40) / 2 = 72 below the
    // padding.
    EXPECT_EQ(root->y(), qRound((root->FScope - root->Height()) / 2) + p);
    // Leaves: Home, A1, A2, P1, B (heights 32, 24, 24, 24, 32) with four 12 px gaps.
    EXPECT_EQ(root->FScope, 32 + 24 + 24 + 24 + 32 + 4 * 12);
    EXPECT_EQ(Node("A2")->y() - Node("A1")->Bounds().bottom(), 12);
    // Each row of the root starts below the whole subtree of the row before.
    EXPECT_EQ(Node("Home")->y(), p);
    // Home takes 32 and the gap 12, which makes 44. A's children need 24 + 12 + 24 = 60, and A, 32
    // high, is centred on them, 14 further down, so it starts at p + 58.
    EXPECT_EQ(Node("A")->y(), p + 44 + (60 - 32) / 2);
    // The rows above B are Home with 44, A's branch with 60 + 12 = 72, and F with 44. F's row is
    // set by F itself, 32 high, because its child P1 has just 24. B therefore starts at p + 160.
    EXPECT_EQ(Node("B")->y(), p + 44 + 72 + 44);
    // The bounds already include the padding at the top and left, and twice the padding is added
    // beyond the outermost node.
    EXPECT_EQ(Worker()->ContentSize().height(), 2 * p + Node("B")->Bounds().bottom());
    qreal right = 0;
    TDiagramWorker::EnumItems(root, [&right](TNode *n) { right = qMax(right, n->Bounds().right()); });
    EXPECT_EQ(Worker()->ContentSize().width(), 2 * p + right);
}

TEST_F(MindMapLayoutTest, ZoomButtonsStopAtTenthAndThreefold)
{
    Open();
    TFrame_MindMap *frame = Presenter->Frame();
    for (int i = 0; i < 12; ++i)
        brim::test::UserClick(frame->Btn_ScaleSubstract, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Worker()->ContentScale(), 0.1);
    EXPECT_EQ(frame->Txt_ScaleDisplay->text(), QStringLiteral("10%"));
    for (int i = 0; i < 35; ++i)
        brim::test::UserClick(frame->Btn_ScaleAdd, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Worker()->ContentScale(), 3.0);
    EXPECT_EQ(frame->Txt_ScaleDisplay->text(), QStringLiteral("300%"));
    // 0.1005 lies inside the limits, so this shows the scale being rounded and not clamped.
    Worker()->SetContentScale(0.1005);
    EXPECT_DOUBLE_EQ(Worker()->ContentScale(), 0.1);
}

TEST_F(MindMapLayoutTest, ThemeBoxRecoloursEveryNodeAndGradientFollows)
{
    Open();
    TFrame_MindMap *frame = Presenter->Frame();
    // The theme is chosen by its enum value, so the entries of the box must stand in the order of
    // TWorkerTheme.
    frame->Cmb_Theme->setCurrentIndex(int(wtBlack));
    EXPECT_EQ(Node("F")->Style().ModulColor, 0xFF000000u);
    EXPECT_EQ(Node("F")->Style().ModulFontColor, 0xFFFFFFFFu);
    EXPECT_EQ(Node("A1")->Style().PageColor, 0xFFE6E6E6u);
    EXPECT_EQ(Worker()->BackgroundColor(), 0xFFFFFFFFu);
    // The first click has to turn the gradient on and the second off, so the box must start
    // unchecked with default options.
    brim::test::UserClick(frame->Chk_Gradient, Qt::LeftButton);
    EXPECT_TRUE(Node("A1")->Style().IsGradient);
    brim::test::UserClick(frame->Chk_Gradient, Qt::LeftButton);
    EXPECT_FALSE(Node("A1")->Style().IsGradient);
    // Closing stores the choice in the options.
    brim::test::UserClick(frame->Btn_Close, Qt::LeftButton);
    // The theme is stored by name, not by number. SetUp puts the options back, so black does not
    // leak into the next test.
    EXPECT_EQ(GetAppOption()->MindMap.Theme, QStringLiteral("wtBlack"));
}

TEST_F(MindMapLayoutTest, CutDimsTheWholeBranchUntilTheClipboardEmpties)
{
    Open();
    Select("A");
    // Cutting only marks the branch: the nodes stay in the map at half opacity until a paste moves
    // them. Copying F replaces the clipboard, which cancels the cut and restores A and its
    // children.
    Worker()->Cut();
    EXPECT_EQ(Node("A")->opacity(), 0.5);
    EXPECT_EQ(Node("A2")->opacity(), 0.5);
    EXPECT_EQ(Node("F")->opacity(), 1.0);
    Select("F");
    Worker()->Copy();
    EXPECT_EQ(Node("A2")->opacity(), 1.0);
    EXPECT_EQ(Worker()->ClipboardType(), CtCopyBranch);
}

} // namespace
