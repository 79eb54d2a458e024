// The graffiti: the text form of its points, the border crossing that
// splits a stroke dragged out of the surface, and the editor's commit,
// cancel and erase.
#include "BasicComsFixture.h"

#include "components/basic/UBrimComExtsGraffiti.h"
#include "talvik/TalvikError.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

using namespace basicfixture;

namespace {

// Counts what a closing editor reports. Changed rises only for property changes, so other content
// notifications do not disturb the expected totals; Marked rises on every call.
class TGraffitiWorker : public groupfakes::TGroupWorker
{
public:
    int Changed = 0;
    int Marked = 0;
    void ContentChanged(QObject *, TPageContentChangedType AType) override
    {
        if (AType == CcComProperyChanged)
            ++Changed;
    }
    void MarkCurrentPageChanged() override { ++Marked; }
};

class GraffitiTest : public ::testing::Test
{
protected:
    TGraffitiWorker Worker;
    TControlScene Scene;
    std::unique_ptr<TBrimRootGroup> Root;
    TBrimGraffiti *G = nullptr;

    void SetUp() override
    {
        Root.reset(TBrimRootGroup::CreateRoot(nullptr, &Worker));
        Root->SetSize(1000, 800);
        Scene.addItem(Root.get());
        Worker.Root = Root.get();
        G = dynamic_cast<TBrimGraffiti *>(Root->CreateNewCom("Graffiti", QPointF(100, 50), false, QString()));
        ASSERT_NE(G, nullptr);
        // The tests rely on this size: it becomes the editor's drawing surface and the area
        // rendered from the scene.
        G->SetSize(200, 100);
    }
    void TearDown() override
    {
        // Deferred deletions run first, while the component tree still exists. The root then goes
        // before Scene, which it was added to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Root.reset();
    }
    // The editor as a double click opens it (here without a page worker to
    // sit on, so it covers the component alone).
    TGraffitiCanvas *OpenEditor()
    {
        auto *editor = new TGraffitiCanvas(G, G->Callback());
        editor->ShowEditor(G);
        return editor;
    }
    // Points are compared as text, so a failed expectation prints the whole list in readable form.
    static QStringList Texts(const QList<TGraffitiPoint> &AList)
    {
        QStringList out;
        for (const TGraffitiPoint &p : AList)
            out << p.WriteString();
        return out;
    }
};

TEST(GraffitiBorderCrossing, FindsWhereTheSegmentLeavesTheSurface)
{
    const QRectF R(10, 10, 100, 50); // l 10, t 10, r 110, b 60
    struct Case
    {
        QPointF A, P, Expected;
        const char *What;
    };
    // Stands for no crossing. It lies outside R, so it cannot be mistaken for a point on the
    // border.
    const QPointF none(-1, -1);
    // A is the inside point and P the outside one. From (50,30) to (70,0) the top at y 10 is
    // reached after 20 of 30 units, giving x 50 + 20 * 20/30. From (20,50) to (0,0) the top would
    // be met at x 4, left of the surface, so the left side counts: x 10 is halfway, giving y 25.
    for (const Case &c : {
             Case{{10, 30}, {0, 0}, {10, 30}, "inside point on the border"},
             Case{{50, 30}, {110, 80}, {110, 80}, "outside point on the border"},
             Case{{50, 30}, {50, 0}, {50, 10}, "straight up"},
             Case{{50, 30}, {50, 70}, {50, 60}, "straight down"},
             Case{{50, 30}, {50, 40}, none, "vertical, still inside"},
             Case{{50, 30}, {0, 30}, {10, 30}, "straight left"},
             Case{{50, 30}, {200, 30}, {110, 30}, "straight right"},
             Case{{50, 30}, {80, 40}, none, "horizontal band, not beyond"},
             Case{{50, 30}, {70, 0}, {50 + 40.0 / 3, 10}, "above, through the top"},
             Case{{20, 50}, {0, 0}, {10, 25}, "above, through the left side"},
             Case{{100, 40}, {140, 80}, {110, 50}, "below, through the right side"},
             Case{{50, 30}, {0, 40}, {10, 38}, "level with it, left"},
             Case{{50, 30}, {150, 50}, {110, 42}, "level with it, right"},
         }) {
        const QPointF got = GraffitiBorderCrossing(c.A, c.P, R);
        EXPECT_NEAR(got.x(), c.Expected.x(), 1e-6) << c.What;
        EXPECT_NEAR(got.y(), c.Expected.y(), 1e-6) << c.What;
    }
}

TEST(GraffitiPoint, TextFormReadsBackAndRefusesBrokenTexts)
{
    struct Case
    {
        const char *Text;
        bool Valid;
        TGraffitiPoint Expected;
    };
    // An unreadable coordinate is taken as 0 and the text still counts as valid, but an unreadable
    // third value, a missing one or missing brackets make the read throw.
    for (const Case &c : {Case{"(1.5,2,2)", true, {1.5f, 2, 2}}, Case{"(x,7,1)", true, {0, 7, 1}},
                          Case{"1,2,1", false, {0, 0, 1}}, Case{"(1,2)", false, {0, 0, 1}},
                          Case{"(1,2,z)", false, {0, 0, 1}}}) {
        // Starting from (9,9,2) shows that a failed read does not keep the old values: the point
        // is left at (0,0,1).
        TGraffitiPoint p(9, 9, 2);
        if (c.Valid)
            EXPECT_NO_THROW(p.ReadString(QString::fromLatin1(c.Text))) << c.Text;
        else {
            EXPECT_THROW(p.ReadString(QString::fromLatin1(c.Text)), EConvertError) << c.Text;
        }
        EXPECT_EQ(p, c.Expected) << c.Text;
    }
    EXPECT_EQ(TGraffitiPoint(1.25f, -3, 2).WriteString(), "(1.25,-3,2)");
}

TEST_F(GraffitiTest, PointListKeepsTheReadablePiecesAndRoundTrips)
{
    // Pieces are read one by one, so the word and the unclosed last piece are dropped without
    // losing the good ones around them.
    G->SetPointListContent(QStringLiteral("(1,2,1)|broken|(3.5,4,2)|(5,6"));
    EXPECT_EQ(G->PointListContent(), "(1,2,1)|(3.5,4,2)");
    EXPECT_EQ(G->PointList().size(), 2);
    const std::string xml = ControlXml(G);
    EXPECT_NE(xml.find("<pointList>(1,2,1)|(3.5,4,2)</pointList>"), std::string::npos) << xml;
    TRange wide(14, 1, 20, 1);
    G->SetStrokeThickness(&wide);
    const std::string again = ControlXml(G);
    EXPECT_NE(again.find("<strokeThickness>14</strokeThickness>"), std::string::npos) << again;
}

TEST_F(GraffitiTest, RenderingGrowsWithTheThickness)
{
    G->SetPointListContent(QStringLiteral("(10,10,1)|(150,80,2)"));
    G->PrepareRendering();
    const QSize thin = G->Rendering().size();
    // Each side is the largest coordinate plus the stroke thickness plus one, here with a
    // thickness of 6. With 20 below, the same sum gives 171 by 101.
    EXPECT_EQ(thin, QSize(150 + 6 + 1, 80 + 6 + 1));
    TRange wide(20, 1, 20, 1);
    G->SetStrokeThickness(&wide);
    EXPECT_TRUE(G->Rendering().isNull()); // dropped with the change
    // The picture has to be prepared again before its size is read, since the thickness change
    // left it null.
    G->PrepareRendering();
    EXPECT_EQ(G->Rendering().size(), QSize(171, 101));
    // The stroke's round end near the largest x is inside the picture.
    EXPECT_GT(qAlpha(G->Rendering().pixel(155, 80)), 0);
}

TEST_F(GraffitiTest, AStrokeDraggedOutAndBackInIsSplitAtTheBorder)
{
    TGraffitiCanvas *editor = OpenEditor();
    EXPECT_EQ(editor->DrawRect().size(), QSizeF(200, 100));
    editor->SurfaceMouseDown(QPointF(10, 10));
    editor->SurfaceMouseMove(QPointF(50, 10));
    editor->SurfaceMouseMove(QPointF(50, -20)); // leaves through the top
    // A move that stays outside adds no point, but its position is remembered as the place the
    // stroke comes back from.
    editor->SurfaceMouseMove(QPointF(60, -30));
    editor->SurfaceMouseMove(QPointF(70, 20)); // back in
    editor->SurfaceMouseUp();
    // The third value is 1 where a stroke begins and 2 where it continues. Leaving adds (50,0) to
    // the first stroke. Coming back from (60,-30) to (70,20) meets y 0 after 30 of 50 units, so x
    // is 60 + 10 * 0.6 = 66, and a new stroke begins there.
    EXPECT_EQ(Texts(editor->Points()),
              QStringList({"(10,10,1)", "(50,10,2)", "(50,0,2)", "(66,0,1)", "(70,20,2)"}));
}

TEST_F(GraffitiTest, OkStoresThePointsMovedByTheIndentAsOneStep)
{
    G->SetPointListContent(QStringLiteral("(12,12,1)|(22,32,2)"));
    TGraffitiCanvas *editor = OpenEditor();
    // The editor works without the indent of 2.
    EXPECT_EQ(Texts(editor->Points()), QStringList({"(10,10,1)", "(20,30,2)"}));
    // Drops whatever the setup recorded, so that only the commit's own entries are counted.
    Worker.Props.clear();
    editor->Ok();
    EXPECT_TRUE(editor->IsClosing());
    // The tests fire the close step themselves instead of waiting for a timer.
    editor->CloseTimerFired();
    // Unchanged points record nothing, but the page is still marked.
    EXPECT_TRUE(Worker.Props.isEmpty());
    EXPECT_EQ(G->PointListContent(), "(12,12,1)|(22,32,2)");
    EXPECT_EQ(Worker.Marked, 1);
    EXPECT_EQ(Worker.Changed, 1);

    editor = OpenEditor();
    editor->Erase();
    editor->Ok();
    editor->CloseTimerFired();
    // Asserted rather than expected, because first() needs a list that is not empty.
    ASSERT_EQ(Worker.Props.size(), 1);
    EXPECT_EQ(Worker.Props.first().PropName, "PointListContent");
    EXPECT_EQ(Worker.Props.first().OldValue.toString(), "(12,12,1)|(22,32,2)");
    EXPECT_EQ(Worker.Props.first().NewValue.toString(), "");
    EXPECT_TRUE(G->PointList().isEmpty());
}

TEST_F(GraffitiTest, CancelKeepsThePointsButStillReportsTheClose)
{
    G->SetPointListContent(QStringLiteral("(12,12,1)|(22,32,2)"));
    TGraffitiCanvas *editor = OpenEditor();
    editor->Erase();
    // The press has no release, so Cancel has to discard a stroke still being drawn as well as the
    // erase.
    editor->SurfaceMouseDown(QPointF(5, 5));
    editor->Cancel();
    editor->CloseTimerFired();
    EXPECT_EQ(G->PointListContent(), "(12,12,1)|(22,32,2)");
    EXPECT_TRUE(Worker.Props.isEmpty());
    // The counts match those of an Ok without changes: closing is reported whatever the outcome,
    // while a property entry needs a real difference.
    EXPECT_EQ(Worker.Marked, 1);
    EXPECT_EQ(Worker.Changed, 1);
}

TEST_F(GraffitiTest, EmptyShowsTheHintInTheEditorAndNothingInPreview)
{
    QImage shown(200, 100, QImage::Format_ARGB32_Premultiplied);
    // Both images start fully transparent, so the pixels counted are those the scene painted. The
    // source area is the component's own place at (100,50), drawn at its real size.
    shown.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&shown);
        Scene.render(&p, QRectF(0, 0, 200, 100), QRectF(100, 50, 200, 100));
    }
    EXPECT_GT(PaintedPixels(shown), 100);
    SetPreviewDeep(G, true);
    QImage preview(200, 100, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    {
        QPainter p(&preview);
        Scene.render(&p, QRectF(0, 0, 200, 100), QRectF(100, 50, 200, 100));
    }
    EXPECT_EQ(PaintedPixels(preview), 0);
}

} // namespace
