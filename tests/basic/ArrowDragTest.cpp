// An arrow carried by the selection frame on the page canvas, with real
// mouse input on the view.
#include "editor/SelectFrameTestFixture.h"

#include "components/basic/UBrimComExtsArrow.h"

namespace {

class ArrowDragTest : public framefixture::FrameTest
{
};

// An arrow's text is not drawn while the frame carries the arrow, and comes
// back at the release, also when the drag ended where it started.
TEST_F(ArrowDragTest, AnArrowsTextIsHiddenWhileTheFrameCarriesIt)
{
    Build(MtDesktop, QSize(1024, 768),
          R"(<controls>
  <control controlID="A1" controlTypeID="Arrow" x="100" y="400" w="200" h="10" zOrder="0">
    <startPoint>(0,5)</startPoint><endPoint>(200,5)</endPoint><controlPoint>(100,5)</controlPoint>
    <isCurved>True</isCurved><text>Go</text></control>
</controls>)");
    auto *arrow = dynamic_cast<TBrimArrowBase *>(Com("A1"));
    ASSERT_NE(arrow, nullptr);
    for (const QPointF &back : {QPointF(0, 30), QPointF(0, 0)}) {
        SCOPED_TRACE(back.isNull() ? "back to the start" : "moved");
        const QPointF pos = Com("A1")->Position();
        // On the line, 60 units from its start.
        const QPointF from = pos + arrow->StartPoint() + QPointF(60, 0);
        // A click on the line selects the arrow, as a user does.
        Group()->SelNone(true);
        brim::test::UserClick(Port(), Qt::LeftButton, {}, ViewPoint(from));
        ASSERT_EQ(Group()->SelItems(), QList<TBrimComponent *>{Com("A1")});
        ASSERT_TRUE(arrow->IsDrawTextAllowed());
        brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(from));
        // A press passed on by the arrow starts to drag at the second move.
        MoveTo(from + QPointF(0, 10), {});
        MoveTo(from + QPointF(0, 20), {});
        ASSERT_TRUE(F->Moving());
        EXPECT_FALSE(arrow->IsDrawTextAllowed()) << "hidden during the drag";
        MoveTo(from + back, {});
        brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(from + back));
        EXPECT_TRUE(arrow->IsDrawTextAllowed()) << "drawn again after the release";
        EXPECT_EQ(Com("A1")->Position(), pos + back);
    }
}

} // namespace
