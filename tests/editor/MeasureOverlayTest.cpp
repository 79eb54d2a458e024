// The controls that draw the measurement: distance lines with their values,
// cut at the view, and the collections that reuse their controls.
#include "editor/tools/UMeasureMentControls.h"
#include "platform/PlatformControl.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Works without a manager or a page: records go straight into the overlay classes, whose controls
// become children of a plain 800 x 600 control in a scene. The layers and collections are locals
// of the tests, so they are gone before TearDown frees Parent.
class MeasureOverlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Parent = std::make_unique<TControl>();
        Parent->SetSize(800, 600);
        Scene.addItem(Parent.get());
    }
    // addItem gave the scene ownership of the parent. removeItem hands it back, so that the
    // unique_ptr is the one to free it.
    void TearDown() override
    {
        Scene.removeItem(Parent.get());
        Parent.reset();
    }
    // The parent drawn as the view shows it.
    QImage Render()
    {
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Source and target rectangles are equal, so a pixel of the picture has the same
        // coordinates as a point of the parent.
        Scene.render(&p, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600));
        return image;
    }
    // Counts the reddish pixels in an area, both edges included. White fails on green and blue and
    // black fails on red, so neither the background nor dark text counts; the limits leave room
    // for softened edges.
    static int AccentPixels(const QImage &AImage, const QRect &AArea)
    {
        int n = 0;
        for (int y = AArea.top(); y <= AArea.bottom(); ++y)
            for (int x = AArea.left(); x <= AArea.right(); ++x) {
                const QColor c = AImage.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 150 && c.blue() < 170)
                    ++n;
            }
        return n;
    }

    QGraphicsScene Scene;
    std::unique_ptr<TControl> Parent;
};

TEST_F(MeasureOverlay, A250UnitLineAt200PercentIs500PixelsLongLabelled250)
{
    TMeasureMentLayer layer;
    layer.SetParent(Parent.get());
    layer.SetViewSize(QSizeF(800, 600));
    // The manager hands overlay points (zoom applied) and the page value.
    layer.SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(100, 300), QPointF(600, 300), 250)});
    TMeasuringLine *line = layer.MeasuringLines().Control(0);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->Visible());
    // The length is 600 - 100. The control starts 5 above the line it draws, hence y 295 for a
    // line at y 300.
    EXPECT_EQ(line->Width(), 500);
    EXPECT_EQ(line->Position(), QPointF(100, 295));
    EXPECT_EQ(line->LabelText(), QStringLiteral("250"));
    EXPECT_TRUE(line->IsLabelShown());
    // Centred above the line.
    EXPECT_NEAR(line->X() + line->LabelRect().center().x(), 350, 1);
    EXPECT_LE(line->Y() + line->LabelRect().bottom(), 300);

    const QImage image = Render();
    // Rows 299 and 300 are both searched, because a line at y 300 may be painted on either side of
    // that coordinate. The area starts and ends a pixel inside the line, which leaves 498 columns.
    EXPECT_GT(AccentPixels(image, QRect(101, 299, 498, 2)), 490) << "the line itself";
    EXPECT_EQ(AccentPixels(image, QRect(0, 299, 95, 1)), 0);
    EXPECT_GT(AccentPixels(image, QRect(320, 270, 60, 28)), 0) << "the value above the line";
}

TEST_F(MeasureOverlay, ALineOnTheViewsLeftEdgeIsHiddenWithItsLabel)
{
    TMeasureMentLayer layer;
    layer.SetParent(Parent.get());
    layer.SetViewSize(QSizeF(800, 600));
    layer.SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(0, 100), QPointF(0, 300), 200),
                                  TMeasureMentRec::Create(QPointF(40, 100), QPointF(40, 300), 200)});
    TMeasuringLine *edge = layer.MeasuringLines().Control(0);
    // The second line has the same length and lies 40 inside the view, so the position alone makes
    // the difference: its control is at x 35, that of the first at -5.
    TMeasuringLine *inside = layer.MeasuringLines().Control(1);
    EXPECT_FALSE(edge->IsLineShown());
    EXPECT_FALSE(edge->IsLabelShown());
    EXPECT_TRUE(inside->IsLineShown());
    EXPECT_TRUE(inside->IsLabelShown());
    const QImage image = Render();
    EXPECT_EQ(AccentPixels(image, QRect(0, 90, 30, 220)), 0);
    // One column of the line has 200 pixels; asking for 150 leaves room for a label that may cover
    // some of them.
    EXPECT_GT(AccentPixels(image, QRect(35, 100, 10, 200)), 150);
}

// Whether a line is drawn is decided at its control's position (the line
// less 5), which must lie more than 1 inside the view on the line's axis.
TEST_F(MeasureOverlay, ALineIsDrawnWhenItsControlLiesInsideTheView)
{
    struct Case
    {
        const char *Name;
        QPointF From, To;
        bool Shown;
    };
    // The line's coordinate less 5 gives the control's. For the width of 800, 7 - 5 = 2 and 803 -
    // 5 = 798 are the outermost positions still drawn, while 1 and 799 are not; horizontal lines
    // follow the same rule against the height of 600.
    const Case cases[] = {
        {"vertical, control at x 1", {6, 100}, {6, 300}, false},
        {"vertical, control at x 2", {7, 100}, {7, 300}, true},
        {"vertical, control at x 798", {803, 100}, {803, 300}, true},
        {"vertical, control at x 799", {804, 100}, {804, 300}, false},
        {"horizontal, control at y 1", {100, 6}, {300, 6}, false},
        {"horizontal, control at y 2", {100, 7}, {300, 7}, true},
        {"horizontal, control at y 598", {100, 603}, {300, 603}, true},
        {"horizontal, control at y 599", {100, 604}, {300, 604}, false},
    };
    TMeasureMentLayer layer;
    layer.SetParent(Parent.get());
    layer.SetViewSize(QSizeF(800, 600));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The same layer takes record after record, so a line hidden by one case must come back in
        // the next.
        layer.SetMeasureMnetCordRecs({TMeasureMentRec::Create(c.From, c.To, 200)});
        TMeasuringLine *line = layer.MeasuringLines().Control(0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->IsLineShown(), c.Shown);
        if (!c.Shown)
            EXPECT_FALSE(line->IsLabelShown());
    }
    // Drawn or not, as the view shows it: the line at x 6 leaves no mark.
    layer.SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(6, 100), QPointF(6, 300), 200)});
    // The picture is checked as well as the flag, since IsLineShown alone would not show that
    // painting obeys it.
    EXPECT_EQ(AccentPixels(Render(), QRect(0, 90, 30, 220)), 0);
    layer.SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(7, 100), QPointF(7, 300), 200)});
    EXPECT_GT(AccentPixels(Render(), QRect(0, 100, 20, 200)), 150);
}

TEST_F(MeasureOverlay, ALinePastTheRightEdgeIsCutAndALabelAboveTheViewMovesDown)
{
    TMeasureMentLayer layer;
    layer.SetParent(Parent.get());
    layer.SetViewSize(QSizeF(500, 400));
    // The line runs from x 300 to 700 in a view that is 500 wide, so 200 of its 400 units can be
    // seen. Its control is at y 8 - 5 = 3, inside the view, so the line is drawn.
    layer.SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(300, 8), QPointF(700, 8), 400)});
    TMeasuringLine *line = layer.MeasuringLines().Control(0);
    ASSERT_TRUE(line->IsLineShown());
    // A label above a line at y 8 would reach past the top of the view, so it is pushed down until
    // it starts at 1 or lower.
    EXPECT_GE(line->Y() + line->LabelRect().top(), 1) << "moved to the view's top";
    // The label's middle (x 500) lies beyond the view: no label.
    EXPECT_FALSE(line->IsLabelShown());
    const QImage image = Render();
    // Columns 310 to 489 lie well within the visible part from 300 to 500.
    EXPECT_GT(AccentPixels(image, QRect(310, 7, 180, 2)), 170);
    EXPECT_EQ(AccentPixels(image, QRect(500, 0, 300, 20)), 0) << "nothing beyond the view";
}

// The lines stay above whatever else the view holds: a control put over them
// sends them back on top at their next record. Among themselves they keep
// their order (restacking repaints the whole view at every step of a drag).
TEST_F(MeasureOverlay, LinesComeBackOnTopOfOtherControlsAndKeepTheirOwnOrder)
{
    TMeasureMentLayer layer;
    layer.SetParent(Parent.get());
    layer.SetViewSize(QSizeF(800, 600));
    const TMeasureMentRecs two{TMeasureMentRec::Create(QPointF(100, 100), QPointF(300, 100), 200),
                               TMeasureMentRec::Create(QPointF(100, 200), QPointF(300, 200), 200)};
    layer.SetMeasureMnetCordRecs(two);
    TMeasuringLine *first = layer.MeasuringLines().Control(0);
    TMeasuringLine *second = layer.MeasuringLines().Control(1);
    ASSERT_TRUE(first && second);
    // The new child is appended after the lines, and a higher index means nearer the top. It is
    // left to its parent to free.
    auto *cover = new TControl(nullptr);
    cover->SetParentControl(Parent.get());
    ASSERT_GT(Parent->IndexOfControl(cover), Parent->IndexOfControl(second));

    // The same records again: the lines must be raised although nothing about their geometry has
    // changed.
    layer.SetMeasureMnetCordRecs(two);
    EXPECT_GT(Parent->IndexOfControl(first), Parent->IndexOfControl(cover));
    EXPECT_GT(Parent->IndexOfControl(second), Parent->IndexOfControl(cover));
    // Taken after the lines are back on top. The steps below move them without anything above
    // them, so the order of the children must stay exactly like this.
    const std::vector<TControl *> order = Parent->Controls();
    for (int step = 0; step < 3; ++step)
        layer.SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(100 + step, 100), QPointF(300, 100), 200),
                                      TMeasureMentRec::Create(QPointF(100, 200 + step), QPointF(300, 200), 200)});
    EXPECT_EQ(Parent->Controls(), order) << "nothing restacked";
    // The last step is 2, so the first line starts at x 102, and its control is again 5 above y
    // 100.
    EXPECT_EQ(first->Position(), QPointF(102, 95));
}

TEST_F(MeasureOverlay, ThreeRecordsOnFiveControlsReuseThreeAndHideTwo)
{
    TMeasuringLines lines;
    lines.SetParent(Parent.get());
    lines.SetMaxSize(QSizeF(800, 600));
    TMeasureMentRecs five;
    // The rows lie at y 50, 90, 130, 170 and 210.
    for (int i = 0; i < 5; ++i)
        five << TMeasureMentRec::Create(QPointF(50, 50 + 40 * i), QPointF(250, 50 + 40 * i), 200);
    lines.SetRecs(five);
    ASSERT_EQ(lines.Count(), 5);
    QList<TMeasuringLine *> before;
    for (int i = 0; i < 5; ++i)
        before << lines.Control(i);

    // The three middle records go to the first three controls in order; a control is bound to its
    // place in the list and not to a record. Control 0 therefore moves from y 50 to y 90.
    lines.SetRecs(five.mid(1, 3));
    ASSERT_EQ(lines.Count(), 5) << "no control was made or freed";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines.Control(i), before[i]);
        EXPECT_EQ(lines.Control(i)->Visible(), i < 3);
    }
    EXPECT_EQ(lines.Control(0)->MeasureRec().StartPoint, QPointF(50, 90));

    // Rectangles show only with an area; a null list hides the spacing lines.
    TMeasureRectangles rects;
    rects.SetParent(Parent.get());
    rects.SetMaxSize(QSizeF(800, 600));
    // With a maximum of 800 x 600 the first rectangle fits and the second starts at 900, outside.
    // The third runs from 780 to 830.4 and keeps 800 - 780 = 20.
    rects.SetRecs({TBoundsRec::Create({}, QRectF(10, 10, 50, 50), false),
                   TBoundsRec::Create({}, QRectF(900, 10, 50, 50), false),
                   TBoundsRec::Create({}, QRectF(780, 10, 50.4, 50), true)});
    EXPECT_TRUE(rects.Control(0)->Visible());
    EXPECT_FALSE(rects.Control(1)->Visible()) << "wholly beyond the view";
    EXPECT_EQ(rects.Control(2)->Width(), 20) << "cut at the view";
    EXPECT_TRUE(rects.Control(2)->NeedMeasureSize());
    TSpacingMeasuringLines spacing;
    spacing.SetParent(Parent.get());
    // The gap of 20.4 is labelled with a whole number.
    const TEqualSpacingRecs gaps = {TEqualSpacingRec::Create(QPointF(0, 5), QPointF(20.4, 5))};
    spacing.SetRecs(&gaps);
    ASSERT_EQ(spacing.Count(), 1);
    EXPECT_EQ(spacing.Control(0)->LabelText(), QStringLiteral("20"));
    // The list is passed by pointer, and null stands for no gaps: the control stays in the
    // collection but is hidden.
    spacing.SetRecs(nullptr);
    EXPECT_FALSE(spacing.Control(0)->Visible());
}

TEST_F(MeasureOverlay, ControlsFreedWithTheirParentAreReplaced)
{
    auto layer = std::make_unique<TMeasureMentLayer>();
    auto other = std::make_unique<TControl>();
    layer->SetParent(other.get());
    layer->SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(10, 10), QPointF(60, 10), 50)});
    ASSERT_NE(layer->MeasuringLines().Control(0), nullptr);
    // The line is a child of this parent and dies with it, while the layer lives on. The layer has
    // to notice and drop its pointer, or its next use would reach freed memory.
    other.reset();
    EXPECT_EQ(layer->MeasuringLines().Control(0), nullptr) << "freed with the parent, not twice";
    layer->SetParent(Parent.get());
    // The layer is still usable after that loss: the next records make fresh controls under the
    // new parent.
    layer->SetMeasureMnetCordRecs({TMeasureMentRec::Create(QPointF(10, 10), QPointF(60, 10), 50)});
    ASSERT_NE(layer->MeasuringLines().Control(0), nullptr);
    EXPECT_EQ(layer->MeasuringLines().Control(0)->ParentControl(), Parent.get());
    // The other direction: here the layer goes first and the parent stays, so the layer itself has
    // to remove its controls from it.
    layer.reset();
    EXPECT_TRUE(Parent->Controls().empty()) << "the layer frees its controls";
}

} // namespace
