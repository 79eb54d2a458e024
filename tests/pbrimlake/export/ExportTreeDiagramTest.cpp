// The page-tree diagram: both layouts, the gaps by node count, the picture
// written in tiles, background, themes, and editing in a writable worker.
#include "pages/PagesFixture.h"
#include "support/UserInput.h"

#include "pbrimlake/export/UBrimDiagram.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace BrimDiagram {
namespace {

// Gives each test a new document whose main module is titled Demo, plus a temporary directory for
// pictures. A test adds pages to the document first and calls Build afterwards, since the worker
// makes its nodes from the project at that moment.
class DiagramWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CurrentProjectType = ptPersonalProject;
        Doc = std::make_unique<TTestDocument>();
        Doc->MainModule()->SetTitle(QStringLiteral("Demo"));
        ASSERT_TRUE(Dir.isValid());
    }
    // Without an entry page the diagram starts at the main module. Mode, padding and entry are set
    // before BuildFromProject. The padding of 4 is the number the size checks in the tests count
    // on, and AHidden decides whether pages with IsShowNode off get a node.
    std::unique_ptr<TDiagramWorker> Build(TDiagramMode AMode, TBrimAbstractNode *AEntry = nullptr, bool AHidden = true)
    {
        auto w = std::make_unique<TDiagramWorker>();
        w->SetMode(AMode);
        w->SetInnerPadding(4);
        w->SetEntryPage(AEntry ? AEntry : Doc->MainModule());
        w->BuildFromProject(AHidden, false);
        return w;
    }
    // Walks the whole tree without stopping early, so with equal titles the last one visited wins;
    // null means no such node. The node belongs to the worker, so the result must not be used
    // after the worker is gone.
    static TNode *Find(TDiagramWorker *AWorker, const QString &ATitle)
    {
        TNode *found = nullptr;
        TDiagramWorker::EnumItems(AWorker->RootNode(), [&](TNode *n) {
            if (n->Title() == ATitle)
                found = n;
        });
        return found;
    }
    static QImage RenderAll(TDiagramWorkerContent *AContent)
    {
        // Source and target rectangles are the same size, so the content is painted 1:1 without
        // scaling. Fractions of a pixel are cut off.
        QImage img(qFloor(AContent->Width()), qFloor(AContent->Height()), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without the fill, pixels the content leaves
        // unpainted would be random.
        img.fill(Qt::transparent);
        QPainter p(&img);
        AContent->render(&p, QRectF(0, 0, img.width(), img.height()), QRectF(0, 0, img.width(), img.height()),
                         Qt::IgnoreAspectRatio);
        p.end();
        // QImage comparison also looks at the format, so this has to be the same one the tests
        // convert the written file to.
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    // Held by pointer so that a test can swap in a fresh document between passes.
    std::unique_ptr<TTestDocument> Doc;
    QTemporaryDir Dir;
};

TEST_F(DiagramWorkerTest, OneChildMindMapLiesOnOneAxis)
{
    TBrimPage *a = Doc->AddPage(Doc->MainModule(), QStringLiteral("Alpha"));
    Doc->AddPage(a, QStringLiteral("Beta"));
    auto w = Build(dmMindMap);
    TNode *root = w->RootNode();
    TNode *alpha = Find(w.get(), QStringLiteral("Alpha"));
    TNode *beta = Find(w.get(), QStringLiteral("Beta"));
    ASSERT_TRUE(root && alpha && beta);
    EXPECT_NE(dynamic_cast<TRootNode *>(root), nullptr);
    EXPECT_EQ(root->Height(), 40);
    EXPECT_EQ(alpha->Height(), 28);
    EXPECT_EQ(beta->Height(), 20);
    for (TNode *n : {alpha, beta}) {
        EXPECT_EQ(n->ShapeKind(), skRoundRectangle);
        EXPECT_NEAR(n->Bounds().center().y(), root->Bounds().center().y(), 0.5) << n->Title().toStdString();
    }
    // Main-level parents keep twice the horizontal gap.
    EXPECT_EQ(alpha->x(), root->x() + root->Width() + 104);
    // The same 104 holds one level further down, with Alpha as the parent, so the doubled gap is
    // not special to the root.
    EXPECT_EQ(beta->x(), alpha->x() + alpha->Width() + 104);
    // The content holds every node with the padding on both sides.
    EXPECT_GE(w->DiagramContent()->Height(), root->Bounds().bottom() + 4);
    // Beta is the rightmost node, so the content ends 8 past its right edge: the padding of 4
    // counted twice.
    EXPECT_EQ(w->DiagramContent()->Width(), 2 * 4 + beta->Bounds().right());
}

TEST_F(DiagramWorkerTest, GapsFollowTheNodeCount)
{
    const struct
    {
        // Pages counts the folder but not the main module. The rows take one count from each band
        // of gaps; a larger diagram is packed closer, and the mind map gap stays 4 above the tree
        // view gap.
        int Pages;
        qreal Mind, Tree;
    } cases[] = {{3, 12, 8}, {60, 10, 6}, {150, 8, 4}, {201, 6, 2}};
    for (const auto &c : cases) {
        // The workers of the previous pass lived inside the loop body and are already destroyed,
        // so none of them outlives the document it was built from.
        Doc = std::make_unique<TTestDocument>();
        TBrimModule *folder = Doc->AddModule(Doc->MainModule(), QStringLiteral("F"));
        // Starts at 1 because the folder is the first page: 3 gives F, P1 and P2, and with the
        // main module AllPageCount is 4.
        for (int i = 1; i < c.Pages; ++i)
            Doc->AddPage(folder, QStringLiteral("P%1").arg(i));
        auto mind = Build(dmMindMap);
        auto tree = Build(dmTreeView);
        EXPECT_EQ(mind->AllPageCount(), c.Pages + 1);
        EXPECT_EQ(mind->VerticalGap(), c.Mind) << c.Pages;
        EXPECT_EQ(tree->VerticalGap(), c.Tree) << c.Pages;
        // Siblings stand that gap apart: in the tree view one row each.
        TNode *p1 = Find(tree.get(), QStringLiteral("P1"));
        TNode *p2 = Find(tree.get(), QStringLiteral("P2"));
        ASSERT_TRUE(p1 && p2);
        EXPECT_EQ(p2->y() - p1->Bounds().bottom(), c.Tree);
        // The indent of a child is 58 whatever the node count; only the vertical gap shrinks.
        EXPECT_EQ(p1->x(), Find(tree.get(), QStringLiteral("F"))->x() + 58);
        TNode *m1 = Find(mind.get(), QStringLiteral("P1"));
        TNode *m2 = Find(mind.get(), QStringLiteral("P2"));
        EXPECT_EQ(m2->y() - m1->Bounds().bottom(), c.Mind);
    }
}

TEST_F(DiagramWorkerTest, HiddenPagesAndAHiddenEntry)
{
    TBrimModule *folder = Doc->AddModule(Doc->MainModule(), QStringLiteral("F"));
    Doc->AddPage(folder, QStringLiteral("F1"));
    folder->SetIsShowNode(false);
    // The worker is a temporary that dies at the end of the statement, so the found node may only
    // be compared with null here.
    EXPECT_NE(Find(Build(dmMindMap, nullptr, true).get(), QStringLiteral("F1")), nullptr);
    EXPECT_EQ(Find(Build(dmMindMap, nullptr, false).get(), QStringLiteral("F")), nullptr);
    // The hidden folder as entry is still drawn as the root.
    auto w = Build(dmTreeView, folder, false);
    ASSERT_NE(w->RootNode(), nullptr);
    EXPECT_EQ(w->RootNode()->Title(), QStringLiteral("F"));
    // Only the folder is hidden, not F1, so F1 remains as its single child.
    EXPECT_EQ(w->RootNode()->Items().size(), 1);
}

TEST_F(DiagramWorkerTest, TilesMakeTheSameImageAsOneRender)
{
    TBrimPage *a = Doc->AddPage(Doc->MainModule(), QStringLiteral("Across the seam"));
    Doc->AddPage(Doc->MainModule(), QStringLiteral("Second"));
    auto w = Build(dmMindMap);
    // A node across the seam of the first two tiles, a 9000 x 500 content.
    TNode *node = Find(w.get(), a->Title());
    // Moved by hand after the layout. With tiles of 4000 the first seam is at x = 4000, so the
    // node starts 50 before it. Its height is 28, which makes 200 + 14 the middle row for the
    // pixel checks below.
    node->setPos(3950, 200);
    w->DiagramContent()->SetSize(9000, 500);
    const QString file = Dir.filePath(QStringLiteral("wide.png"));
    int tiles = 0;
    ASSERT_EQ(WriteDiagramPicture(w->DiagramContent(), file, 4000, &tiles), QString());
    // A width of 9000 splits into 4000 + 4000 + 1000, and a height of 500 needs a single row.
    EXPECT_EQ(tiles, 3);
    const QImage written = QImage(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(written.size(), QSize(9000, 500));
    const QImage whole = RenderAll(w->DiagramContent());
    EXPECT_TRUE(written == whole);
    // The node really is in the picture on both sides of the seam.
    EXPECT_NE(written.pixel(3995, 200 + 14), 0xFFFFFFFFu);
    EXPECT_NE(written.pixel(4005, 200 + 14), 0xFFFFFFFFu);
}

TEST_F(DiagramWorkerTest, TransparentBackgroundAndBlackTheme)
{
    Doc->AddPage(Doc->MainModule(), QStringLiteral("Page"));
    auto w = Build(dmMindMap);
    w->DiagramContent()->SetFill(QColor(255, 255, 255, 0));
    w->SetTheme(wtBlack);
    // Without the gradient the box is filled with one colour, Color1, which allows an exact pixel
    // comparison below.
    w->SetGradient(false);
    const QString file = Dir.filePath(QStringLiteral("clear.png"));
    ASSERT_EQ(WriteDiagramPicture(w->DiagramContent(), file), QString());
    const QImage img = QImage(file).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
    TNode *page = Find(w.get(), QStringLiteral("Page"));
    const TNodeStyle &s = page->Style();
    EXPECT_EQ(s.Color, 0xFF999999u);
    EXPECT_EQ(s.Color1, 0xFF444444u);
    EXPECT_EQ(s.StrokeColor, 0xFF000000u);
    EXPECT_EQ(s.FontColor, 0xFFFFFFFFu);
    const QRectF r = page->Bounds();
    // Dark grey box, black outline, white title.
    EXPECT_EQ(img.pixel(qRound(r.left() + 4), qRound(r.bottom() - 4)), 0xFF444444u);
    EXPECT_EQ(img.pixel(qRound(r.left()), qRound(r.center().y())), 0xFF000000u);
    // The box has a red value of 68 and the outline 0, so only title pixels can pass 200. The
    // limit lies below 255 to let softened glyph edges count, and the insets keep the outline out
    // of the scan.
    int white = 0;
    for (int x = qRound(r.left() + 8); x < qRound(r.right() - 8); ++x)
        for (int y = qRound(r.top() + 4); y < qRound(r.bottom() - 4); ++y)
            if (qRed(img.pixel(x, y)) > 200)
                ++white;
    EXPECT_GT(white, 5);
    // With the background the corner is opaque white.
    w->DiagramContent()->SetFill(Qt::white);
    ASSERT_EQ(WriteDiagramPicture(w->DiagramContent(), file), QString());
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_ARGB32).pixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(DiagramWorkerTest, EmptyOrHugePicturesAnswerAnErrorText)
{
    auto w = std::make_unique<TDiagramWorker>();
    const QString file = Dir.filePath(QStringLiteral("none.png"));
    EXPECT_FALSE(WriteDiagramPicture(w->DiagramContent(), file).isEmpty()); // nothing built
    w->DiagramContent()->SetSize(0.5, 300);
    EXPECT_FALSE(WriteDiagramPicture(w->DiagramContent(), file).isEmpty());
    // 100000 x 100000 is 10 billion pixels, about 40 GB at four bytes each.
    w->DiagramContent()->SetSize(100000, 100000);
    const QString error = WriteDiagramPicture(w->DiagramContent(), file);
    EXPECT_TRUE(error.contains(QStringLiteral("(100000 * 100000)"))) << error.toStdString();
    // All three refused calls used this file name, so one check shows that none of them left a
    // file behind.
    EXPECT_FALSE(QFile::exists(file));
    // A target that cannot be written is an error text too.
    Doc->AddPage(Doc->MainModule(), QStringLiteral("P"));
    auto built = Build(dmTreeView);
    EXPECT_FALSE(WriteDiagramPicture(built->DiagramContent(), Dir.filePath(QStringLiteral("no/such.png"))).isEmpty());
}

// Adds a shown window over the tree Demo with A (holding A1), B and C, so that real mouse and key
// events reach the worker.
class DiagramEditingTest : public DiagramWorkerTest
{
protected:
    void SetUp() override
    {
        DiagramWorkerTest::SetUp();
        TBrimPage *a = Doc->AddPage(Doc->MainModule(), QStringLiteral("A"));
        Doc->AddPage(a, QStringLiteral("A1"));
        Doc->AddPage(Doc->MainModule(), QStringLiteral("B"));
        Doc->AddPage(Doc->MainModule(), QStringLiteral("C"));
        W = Build(dmMindMap);
        W->resize(900, 500);
        W->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    }
    // Worked out anew on each call, because an edit runs the layout again and moves the nodes.
    QPoint At(TNode *ANode) const { return W->mapFromScene(ANode->Bounds().center()); }
    void Click(TNode *ANode) { brim::test::UserClick(W->viewport(), Qt::LeftButton, {}, At(ANode)); }
    void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = {}) { QTest::keyClick(W.get(), AKey, AMods); }
    // Answers "-" when nothing is selected and also when several nodes are, as SelNode is null in
    // both cases.
    QString Sel() const { return W->SelNode() ? W->SelNode()->Title() : QStringLiteral("-"); }
    // Destroyed before Doc, which belongs to the base class, so the worker never outlives its
    // document.
    std::unique_ptr<TDiagramWorker> W;
};

TEST_F(DiagramEditingTest, KeysSelectAndAddNodes)
{
    Click(Find(W.get(), QStringLiteral("B")));
    EXPECT_EQ(Sel(), QStringLiteral("B"));
    const struct
    {
        // Each step starts from the selection the one before left, so the order matters. Up and
        // Down go between siblings, Home and End to the first and last sibling, Right to a child
        // and Left to the parent.
        Qt::Key Key;
        const char *Selected;
    } moves[] = {{Qt::Key_Down, "C"}, {Qt::Key_Up, "B"}, {Qt::Key_Home, "A"}, {Qt::Key_Right, "A1"},
                 {Qt::Key_Left, "A"}, {Qt::Key_End, "C"}, {Qt::Key_Left, "Demo"}};
    for (const auto &m : moves) {
        Key(m.Key);
        EXPECT_EQ(Sel(), QLatin1String(m.Selected)) << m.Key;
    }
    Click(Find(W.get(), QStringLiteral("A1")));
    Key(Qt::Key_Insert); // a child of A1
    TNode *child = W->SelNode();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Title(), QStringLiteral("New Node"));
    EXPECT_EQ(child->ParentNode()->Title(), QStringLiteral("A1"));
    // Demo is level 0, A is 1 and A1 is 2, so the new node is 3, where the shape turns into a
    // bottom line and the height drops to 16.
    EXPECT_EQ(child->Level(), 3);
    EXPECT_EQ(child->ShapeKind(), skBottomLine);
    EXPECT_EQ(child->Height(), 16);
    Key(Qt::Key_Return); // a sibling after it
    EXPECT_EQ(W->SelNode()->ParentNode(), child->ParentNode());
    EXPECT_EQ(child->ParentNode()->Items().size(), 2);
    Key(Qt::Key_Return, Qt::ControlModifier); // a child again
    EXPECT_EQ(W->SelNode()->Level(), 4);
    // The layout ran again: the new nodes sit right of their parents.
    EXPECT_GT(W->SelNode()->x(), W->SelNode()->ParentNode()->Bounds().right());
    W->SelAll();
    // The five nodes of the fixture plus the three just added.
    EXPECT_EQ(W->SelNodeItems().size(), 8);
    EXPECT_EQ(W->SelNode(), nullptr);
    Key(Qt::Key_Insert); // nothing without a single selection
    EXPECT_EQ(W->SelNodeItems().size(), 8);
    W->SelNone();
    EXPECT_TRUE(W->SelNodeItems().isEmpty());
    // A press on the empty content selects nothing.
    Click(Find(W.get(), QStringLiteral("B")));
    // The point (2, 2) lies within the padding of 4, where no node is placed.
    brim::test::UserClick(W->viewport(), Qt::LeftButton, {}, W->mapFromScene(QPointF(2, 2)));
    EXPECT_TRUE(W->SelNodeItems().isEmpty());
}

TEST_F(DiagramEditingTest, DropsMoveANodeButNeverIntoItsOwnSubtree)
{
    auto drag = [this](TNode *AFrom, TNode *ATo) {
        brim::test::UserPress(W->viewport(), Qt::LeftButton, {}, At(AFrom));
        QTest::mouseMove(W->viewport(), At(ATo));
        brim::test::UserRelease(W->viewport(), Qt::LeftButton, {}, At(ATo));
    };
    TNode *a = Find(W.get(), QStringLiteral("A"));
    TNode *a1 = Find(W.get(), QStringLiteral("A1"));
    TNode *c = Find(W.get(), QStringLiteral("C"));
    drag(a, a1); // into its own subtree: refused
    EXPECT_EQ(a->ParentNode(), W->RootNode());
    EXPECT_EQ(a1->ParentNode(), a);
    // A refused drop must also clear the mark on the node the mouse was over.
    EXPECT_FALSE(a1->IsTarget());
    drag(a, a); // onto itself: refused
    EXPECT_EQ(a->ParentNode(), W->RootNode());
    drag(a, c); // under C, with levels and shapes made again
    EXPECT_EQ(a->ParentNode(), c);
    EXPECT_EQ(c->Items().last(), a);
    // A goes from level 1 to 2 and takes A1 along from 2 to 3, which is why A1 changes its shape
    // too.
    EXPECT_EQ(a->Level(), 2);
    EXPECT_EQ(a1->Level(), 3);
    EXPECT_EQ(a1->ShapeKind(), skBottomLine);
    EXPECT_GT(a->x(), c->Bounds().right());
}

TEST_F(DiagramEditingTest, AReadOnlyWorkerIgnoresEditing)
{
    W->SetReadonly(true);
    TNode *b = Find(W.get(), QStringLiteral("B"));
    Click(b);
    EXPECT_TRUE(W->SelNodeItems().isEmpty());
    // Selecting from code still works in a read-only worker. It gives Insert and Down a node to
    // act on; with no selection, Insert would add nothing even in a writable worker.
    W->SelectOnly(b);
    Key(Qt::Key_Insert);
    Key(Qt::Key_Down);
    // In a writable worker Down would have moved the selection on to C.
    EXPECT_EQ(Sel(), QStringLiteral("B"));
    EXPECT_TRUE(b->Items().isEmpty());
}

} // namespace
} // namespace BrimDiagram
