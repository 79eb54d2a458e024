// A page with many components on the canvas: what the view shows while a
// component is dragged over some and under others is what a full repaint
// shows, the stacking order holds, and nothing is left behind where a
// component was.
#include "SelectFrameTestFixture.h"
#include "support/ImageCompare.h"
#include "support/UserInput.h"

#include <QScreen>

using framefixture::FrameTest;

namespace {

constexpr int Columns = 12;
constexpr int Rows = 10;

// A content point inside grid cell I (components 60 x 40 every 80 x 60, from 20, 20).
QPointF CellPoint(int AIndex, qreal ADx = 30, qreal ADy = 20)
{
    return QPointF(20 + 80 * (AIndex % Columns) + ADx, 20 + 60 * (AIndex / Columns) + ADy);
}

// Shapes in a grid, each with a fill of its own, stacked in reading order.
QByteArray GridControls()
{
    QByteArray xml = "<controls>";
    for (int i = 0; i < Columns * Rows; ++i) {
        const QPointF at = CellPoint(i, 0, 0);
        const QColor fill = QColor::fromHsv((i * 37) % 360, 200, 230);
        xml += QStringLiteral("<control controlID=\"C%1\" controlTypeID=\"Shape\" x=\"%2\" y=\"%3\" w=\"60\" h=\"40\" "
                              "zOrder=\"%1\"><color>%4</color></control>")
                   .arg(i)
                   .arg(at.x())
                   .arg(at.y())
                   .arg(fill.rgba())
                   .toUtf8();
    }
    return xml + "</controls>";
}

class CanvasStackingTest : public FrameTest
{
protected:
    // The view's pixels as the screen holds them, after the pending updates.
    QImage OnScreen()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QScreen *screen = View->screen();
        const QPoint at = Port()->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
        return screen->grabWindow(0).toImage().copy(QRect(at, Port()->size())).convertToFormat(QImage::Format_RGB32);
    }
    // The same view painted again in full.
    QImage Repainted() const { return Port()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void ExpectScreenAsRepainted(const char *AWhen)
    {
        const QImage shown = OnScreen();
        const QImage full = Repainted();
        ASSERT_EQ(shown.size(), full.size()) << AWhen;
        const brim::test::TImageComparison c = brim::test::CompareImages(shown, full, 0);
        EXPECT_TRUE(c.Matches) << AWhen << ": " << c.Message.toStdString();
    }

    QRgb PixelAt(const QImage &AImage, const QPointF &AContent) const { return AImage.pixel(ViewPoint(AContent)); }
};

TEST_F(CanvasStackingTest, DraggedComponentShowsOverLowerAndUnderHigherOnesAsAFullRepaintDoes)
{
    Build(MtDesktop, QSize(1024, 768), GridControls());
    TBrimComponent *dragged = Com("C55");
    ASSERT_NE(dragged, nullptr);
    const QImage before = OnScreen();
    // Each component's own colour, read where it overlaps nothing.
    const QRgb own55 = PixelAt(before, CellPoint(55));
    const QRgb own54 = PixelAt(before, CellPoint(54));
    const QRgb own66 = PixelAt(before, CellPoint(66));
    const QRgb own67 = PixelAt(before, CellPoint(67));
    ASSERT_NE(own55, own54);
    ASSERT_NE(own55, own66);
    ASSERT_NE(own55, own67);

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
    const QImage after = OnScreen();
    EXPECT_EQ(PixelAt(after, CellPoint(54, 50, 35)), own55) << "over the lower neighbour";
    EXPECT_EQ(PixelAt(after, CellPoint(66, 50, 5)), own66) << "under the higher neighbour";
    EXPECT_EQ(PixelAt(after, CellPoint(67, 10, 5)), own67) << "under the higher neighbour";
    EXPECT_EQ(PixelAt(after, CellPoint(55, -5, 50)), own55) << "where only the moved component lies";
    EXPECT_EQ(PixelAt(after, CellPoint(55, 40, 5)), PixelAt(before, CellPoint(55, 40, -12)))
        << "the old place shows the page again";

    // Moved by the program (as undo or alignment move things), far away and back.
    dragged->SetPosition(CellPoint(0, 600, 500));
    ExpectScreenAsRepainted("after a jump across the page");
    dragged->SetPosition(CellPoint(0, 2, 1));
    ExpectScreenAsRepainted("after a jump back to the corner");
    // Once things rest the areas tighten; the picture stays.
    QGraphicsItem *run = dragged->parentItem();
    EXPECT_TRUE(QTest::qWaitFor([run] { return run->boundingRect() == run->childrenBoundingRect(); }, 5000));
    ExpectScreenAsRepainted("after the areas tightened");
}

TEST_F(CanvasStackingTest, ClickOnOverlappingComponentsSelectsTheTopOne)
{
    Build(MtDesktop, QSize(1024, 768), GridControls());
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
