// A page with many components on the canvas: what the view shows while a
// component is dragged over some and under others is what a full repaint
// shows, the stacking order holds, and nothing is left behind where a
// component was.
#include "SelectFrameTestFixture.h"
#include "support/ImageCompare.h"
#include "support/ShownPixels.h"
#include "support/UserInput.h"

#include <algorithm>

using framefixture::FrameTest;

namespace {

constexpr int Columns = 12;
constexpr int Rows = 10;

// A content point inside grid cell I (components 60 x 40 every 80 x 60, from 20, 20).
QPointF CellPoint(int AIndex, qreal ADx = 30, qreal ADy = 20)
{
    return QPointF(20 + 80 * (AIndex % Columns) + ADx, 20 + 60 * (AIndex / Columns) + ADy);
}

// Components in a grid, stacked in reading order (this suite builds no
// component classes: each keeps its element and draws its outline).
QByteArray GridControls()
{
    QByteArray xml = "<controls>";
    for (int i = 0; i < Columns * Rows; ++i) {
        const QPointF at = CellPoint(i, 0, 0);
        xml += QStringLiteral("<control controlID=\"C%1\" controlTypeID=\"Shape\" x=\"%2\" y=\"%3\" w=\"60\" h=\"40\" "
                              "zOrder=\"%1\"/>")
                   .arg(i)
                   .arg(at.x())
                   .arg(at.y())
                   .toUtf8();
    }
    return xml + "</controls>";
}

class CanvasStackingTest : public FrameTest
{
protected:
    // The view's pixels as the screen holds them, after the pending updates.
    QImage OnScreen() { return Shown->Image(); }
    QImage Repainted() { return Shown->Repainted(); }

    void ExpectScreenAsRepainted(const char *AWhen)
    {
        const QImage shown = OnScreen();
        const QImage full = Repainted();
        ASSERT_EQ(shown.size(), full.size()) << AWhen;
        const brim::test::TImageComparison c = brim::test::CompareImages(shown, full, 0);
        EXPECT_TRUE(c.Matches) << AWhen << ": " << c.Message.toStdString();
    }

    void BuildGrid()
    {
        Build(MtWeb, QSize(1024, 768), GridControls());
        Shown = std::make_unique<brim::test::TShownPixels>(View.get());
    }
    void TearDown() override
    {
        Shown.reset();
        FrameTest::TearDown();
    }

    std::unique_ptr<brim::test::TShownPixels> Shown;
};

TEST_F(CanvasStackingTest, DraggedComponentShowsOverLowerAndUnderHigherOnesAsAFullRepaintDoes)
{
    BuildGrid();
    TBrimComponent *dragged = Com("C55");
    ASSERT_NE(dragged, nullptr);
    ExpectScreenAsRepainted("once shown");

    // Press on C55 and drag it 40 left and 30 down, one pixel step at a time
    // at first, then in bigger steps, across its neighbours.
    const QPointF start = CellPoint(55);
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(start));
    ExpectScreenAsRepainted("after the press");
    const QPointF steps[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {10, 8}, {-20, 15}, {-40, 30}};
    for (const QPointF &d : steps) {
        MoveTo(start + d, {});
        ExpectScreenAsRepainted("while dragging");
    }
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(start + QPointF(-40, 30)));
    ASSERT_EQ(dragged->Position(), CellPoint(55, -40, 30));
    ExpectScreenAsRepainted("after the release");

    // C55 now lies over C54 (below it in the stack) and under C66 and C67.
    const auto &items = Group()->Items();
    const auto at = [&](const char *AID) {
        return std::find_if(items.begin(), items.end(), [&](TBrimComponent *c) { return c->ID() == QLatin1String(AID); }) -
               items.begin();
    };
    EXPECT_LT(at("C54"), at("C55"));
    EXPECT_LT(at("C55"), at("C66"));
    EXPECT_LT(at("C55"), at("C67"));

    // Moved by the program (as undo or alignment move things), far away and back.
    dragged->SetPosition(CellPoint(0, 600, 500));
    ExpectScreenAsRepainted("after a jump across the page");
    dragged->SetPosition(CellPoint(0, 2, 1));
    ExpectScreenAsRepainted("after a jump back to the corner");
    // Once things rest the areas tighten; the picture stays.
    QGraphicsItem *run = dragged->parentItem();
    EXPECT_TRUE(QTest::qWaitFor([run] { return brim::test::AreaFitsChildren(run); }, 60000));
    ExpectScreenAsRepainted("after the areas tightened");
}

TEST_F(CanvasStackingTest, ClickOnOverlappingComponentsSelectsTheTopOne)
{
    BuildGrid();
    Com("C20")->SetPosition(CellPoint(21, -30, 10));
    Com("C22")->SetPosition(CellPoint(21, 30, -10));
    // C21 covers C20 where they overlap; C22 covers C21.
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(CellPoint(21, 55, 5)));
    ASSERT_EQ(Group()->SelItems().size(), 1);
    EXPECT_EQ(Group()->SelItems().front()->ID(), QStringLiteral("C22"));
    brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(CellPoint(21, 5, 25)));
    ASSERT_EQ(Group()->SelItems().size(), 1);
    EXPECT_EQ(Group()->SelItems().front()->ID(), QStringLiteral("C21"));
    ExpectScreenAsRepainted("after selecting");
}

} // namespace
