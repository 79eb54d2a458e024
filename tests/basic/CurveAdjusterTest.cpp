// The page editor's curve handles on a selected arrow or line, driven by
// mouse events on the canvas.
#include "editor/SelectFrameTestFixture.h"

#include "components/basic/UBrimComExtsArrow.h"
#include "editor/UBrimCurvedLineAdjuster.h"
#include "editor/UUndo.h"

#include <QMenu>

using namespace framefixture;

namespace {

// The three controls cover the three cases the adjuster tells apart: A1 has its own control point
// and so shows that handle, L1 has none and counts as straight, and S1 is no arrow, so selecting
// it closes the handles.
const QByteArray CurvePage = R"(<controls>
  <control controlID="A1" controlTypeID="Arrow" x="100" y="100" w="10" h="10" zOrder="0">
    <startPoint>(0,0)</startPoint><endPoint>(200,100)</endPoint><controlPoint>(150,0)</controlPoint>
  </control>
  <control controlID="L1" controlTypeID="Line" x="100" y="400" w="10" h="10" zOrder="1">
    <startPoint>(0,0)</startPoint><endPoint>(200,100)</endPoint>
  </control>
  <control controlID="S1" controlTypeID="Shape" x="600" y="400" w="80" h="40" zOrder="2"/>
</controls>)";

class CurveAdjusterTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Build(MtDesktop, QSize(1024, 768), CurvePage);
    }
    // The cast gives null for a control that is not an arrow or line, such as S1.
    TBrimArrowBase *Arrow(const char *AID) const { return dynamic_cast<TBrimArrowBase *>(Com(AID)); }
    TCurvedLineAdujster *Adjuster() const { return W->ArrowCurveAdjuster(); }
    // Empties the group before adding, so exactly one item is selected when UpdateSelection runs;
    // the tests read the adjuster right after it.
    void SelectOne(const char *AID)
    {
        Group()->SelNone(false);
        Group()->AddComToSelItems(Com(AID));
        W->UpdateSelection(true);
    }
    QPointF Content(const QPointF &AAbsolute) const { return W->Content()->AbsoluteToLocal(AAbsolute); }
    // An arrow's points are local to the arrow, and a drag can move its origin. Tests compare
    // positions in content coordinates, where an untouched point keeps its numbers.
    QPointF ContentOf(TBrimArrowBase *A, const QPointF &ALocal) const { return Content(A->LocalToAbsolute(ALocal)); }
    // No current page counts as zero steps, so a test can take the difference around a drag even
    // when nothing was recorded before.
    int UndoSteps() const
    {
        TUndoPage *page = W->UndoManager()->CurrentPage();
        return page ? page->Count() : 0;
    }
};

TEST_F(CurveAdjusterTest, SelectingOneArrowShowsItsHandlesAndAnythingElseClosesThem)
{
    ASSERT_NE(Adjuster(), nullptr);
    EXPECT_FALSE(Adjuster()->IsShown());
    SelectOne("A1");
    EXPECT_TRUE(Adjuster()->IsShown());
    EXPECT_EQ(Adjuster()->GetArrow(), Com("A1"));
    EXPECT_TRUE(Adjuster()->GetControlPointVisible());
    const QPointF start = ContentOf(Arrow("A1"), Arrow("A1")->StartPoint());
    // The adjuster reports absolute coordinates, so its point goes through Content before it is
    // compared with the arrow's own.
    EXPECT_NEAR(Content(Adjuster()->GetStartAbsolutePoint()).x(), start.x(), 1e-3);
    SelectOne("L1");
    EXPECT_EQ(Adjuster()->GetArrow(), Com("L1"));
    EXPECT_FALSE(Adjuster()->GetControlPointVisible()); // a straight line hides it
    SelectOne("S1");
    EXPECT_FALSE(Adjuster()->IsShown());
    EXPECT_EQ(Adjuster()->GetArrow(), nullptr);
}

TEST_F(CurveAdjusterTest, DraggingTheControlPointBendsTheCurveAsOneUndoStep)
{
    TBrimArrowBase *a = Arrow("A1");
    ASSERT_NE(a, nullptr);
    SelectOne("A1");
    // Positions, text and bounds are all read before the drag, because the arrow changes in place
    // and the same object is asked again afterwards.
    const QPointF control = ContentOf(a, a->ControlPoint());
    const QPointF start = ContentOf(a, a->StartPoint());
    const QString before = a->CoordinateContent();
    const QRectF bounds = a->BoundsRect();
    const int undo = UndoSteps();

    // Two moves of 40 units follow the press. Both must end up in the one undo step checked below,
    // not one step each.
    Drag({control, control + QPointF(0, -40), control + QPointF(0, -80)});

    EXPECT_EQ(Adjuster()->DragType(), DgNone);
    const QPointF moved = ContentOf(a, a->ControlPoint());
    // The dragged point gets a tolerance of a whole unit because mouse events carry whole pixels;
    // points that were not dragged are held to 1e-3.
    EXPECT_NEAR(moved.x(), control.x(), 1.0);
    EXPECT_NEAR(moved.y(), control.y() - 80, 1.0);
    // The other points stay where they were on the page.
    EXPECT_NEAR(ContentOf(a, a->StartPoint()).x(), start.x(), 1e-3);
    EXPECT_NEAR(ContentOf(a, a->StartPoint()).y(), start.y(), 1e-3);
    EXPECT_NE(a->CoordinateContent(), before);
    EXPECT_NE(a->BoundsRect(), bounds);
    EXPECT_EQ(UndoSteps(), undo + 1);

    W->UndoManager()->Undo();
    EXPECT_EQ(a->CoordinateContent(), before);
    EXPECT_EQ(a->BoundsRect(), bounds);
}

TEST_F(CurveAdjusterTest, DraggingTheEndLeftOfTheStartMovesTheLeftEdge)
{
    TBrimArrowBase *a = Arrow("A1");
    SelectOne("A1");
    const QPointF start = ContentOf(a, a->StartPoint());
    const QPointF end = ContentOf(a, a->EndPoint());
    const float left = a->X();
    // The end begins 200 right of the start. The first move leaves it 50 to the right, and the
    // second takes it 80 to the left, so the ends swap sides during the drag.
    Drag({end, end + QPointF(-150, 0), QPointF(start.x() - 80, end.y())});
    EXPECT_LT(a->X(), left - 60);
    // The left edge has moved, so the start's local coordinates must have been shifted by the same
    // amount for it to stay put on the page.
    EXPECT_NEAR(ContentOf(a, a->StartPoint()).x(), start.x(), 1e-3);
    EXPECT_NEAR(ContentOf(a, a->EndPoint()).x(), start.x() - 80, 1.0);
}

TEST_F(CurveAdjusterTest, AStraightLineSnapsVerticalAndKeepsItsControlAtTheMiddle)
{
    TBrimArrowBase *line = Arrow("L1");
    SelectOne("L1");
    const QPointF start = ContentOf(line, line->StartPoint());
    const QPointF end = ContentOf(line, line->EndPoint());
    // Within 10 units of the other end's x: exactly vertical.
    Drag({start, QPointF(end.x() - 6, end.y() - 50)});
    const QPointF s = ContentOf(line, line->StartPoint()), e = ContentOf(line, line->EndPoint());
    EXPECT_NEAR(s.x(), e.x(), 1e-3);
    // Only x snaps: the pointer is 6 units from the end's x but 50 from its y, so y follows the
    // mouse.
    EXPECT_NEAR(s.y(), end.y() - 50, 1.0);
    const QPointF c = ContentOf(line, line->ControlPoint());
    EXPECT_NEAR(c.x(), (s.x() + e.x()) / 2, 1e-3);
    EXPECT_NEAR(c.y(), (s.y() + e.y()) / 2, 1e-3);
    // A vertical straight line offers only its height.
    EXPECT_EQ(line->SizeModes(), TDirections{SmVert});
}

TEST(CurveSnap, VerticalWinsOverHorizontal)
{
    struct Case
    {
        QPointF Pointer, Other, Expected;
    };
    // With the other end at (100,100), x 96 snaps to 100 and y 95 snaps to 100. At (95,95) both
    // are close enough, yet only x moves and y stays 95. (50,50) is too far on both axes and comes
    // back unchanged.
    for (const Case &c : {Case{{96, 50}, {100, 100}, {100, 50}}, Case{{30, 95}, {100, 100}, {30, 100}},
                          Case{{95, 95}, {100, 100}, {100, 95}}, Case{{50, 50}, {100, 100}, {50, 50}},
                          Case{{100, 50}, {100, 100}, {100, 50}}})
        EXPECT_EQ(SnapToOtherEnd(c.Pointer, c.Other), c.Expected) << c.Pointer.x() << "," << c.Pointer.y();
}

TEST_F(CurveAdjusterTest, PressZoneFollowsTheZoom)
{
    SelectOne("A1");
    W->ApplyScale(2.0f);
    Adjuster()->ShowSelf();
    const QRectF zone = Adjuster()->PressZone(QPointF(100, 100));
    // The zone is measured in page units, so it shrinks as the zoom grows: 3.5 units at 200 %
    // cover 7 screen pixels on each side.
    EXPECT_NEAR(zone.width(), 7.0, 1e-4); // 3.5 page units each side at 200 %
}

TEST_F(CurveAdjusterTest, PressWhereControlAndEndOverlapPicksTheVisibleControl)
{
    TBrimArrowBase *a = Arrow("A1");
    SelectOne("A1");
    const QPointF end = ContentOf(a, a->EndPoint());
    // Two units to the right of the end puts a press on the end inside both handles' zones.
    a->SetControlPoint(a->EndPoint() + QPointF(2, 0));
    Adjuster()->SetControlPointVisible(true);
    QTest::mousePress(Port(), Qt::LeftButton, {}, ViewPoint(end));
    EXPECT_EQ(Adjuster()->DragType(), DgControlPoint);
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, ViewPoint(end));
    // The same press is repeated with the control hidden: a hidden handle must not take the press,
    // so the end gets it. The release above ended the first drag.
    Adjuster()->SetControlPointVisible(false);
    QTest::mousePress(Port(), Qt::LeftButton, {}, ViewPoint(end));
    EXPECT_EQ(Adjuster()->DragType(), DgEndPoint);
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, ViewPoint(end));
}

TEST_F(CurveAdjusterTest, APressOnEmptyPageClosesItAndOpensThePageMenuOnRight)
{
    SelectOne("A1");
    QMenu pageMenu;
    Adjuster()->SetPagePopupMenu(&pageMenu);
    QMenu *shown = nullptr;
    Adjuster()->OnPopupMenu = [&shown](QMenu *AMenu, const QPointF &) { shown = AMenu; };
    // (900,700) lies clear of all three controls and of A1's handles, so the press counts as one
    // on the empty page.
    QTest::mousePress(Port(), Qt::RightButton, {}, ViewPoint(QPointF(900, 700)));
    QTest::mouseRelease(Port(), Qt::RightButton, {}, ViewPoint(QPointF(900, 700)));
    EXPECT_FALSE(Adjuster()->IsShown());
    EXPECT_EQ(shown, &pageMenu);
}

} // namespace
