// The picture pointer and hand-pan: our open hand follows the mouse over the
// canvas, closed while the left button is held.
#include "SelectFrameTestFixture.h"
#include "support/UserInput.h"

#include "editor/tools/UAppCustomCursor.h"
#include "editor/tools/UEditorToolRes.h"
#include "libs/vxlib/USysUtils.h"
#include "resources/UAppRes.h"

#include <QCursor>
#include <QTest>

namespace {

// Checks the picture that takes the place of the mouse pointer, first by itself on a plain form
// and then as the hand used to pan a page. The pointer is one shared instance whose parent is the
// main form, so the form has to be set before the pointer is first asked for. Both fixtures
// release it before they clear the main form, which keeps its show count and picture from reaching
// the next test.
class CustomCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TCustomCursor::Release();
        Form.resize(400, 300);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        SetMainForm(&Form);
    }
    void TearDown() override
    {
        TCustomCursor::Release();
        SetMainForm(nullptr);
    }
    QWidget Form;
};

class HandPanCursor : public framefixture::FrameTest
{
protected:
    void TearDown() override
    {
        // The view is the pointer's parent here, so the pointer goes before the base class takes
        // the view down.
        TCustomCursor::Release();
        SetMainForm(nullptr);
        FrameTest::TearDown();
    }
    // An unknown name gives an empty image, which the size checks in the test then report.
    static QImage Picture(const char *AName)
    {
        InitEditorToolPictures();
        const QImage *pic = GetResourceManager().GetPicRes(QLatin1String(AName));
        return pic ? *pic : QImage();
    }
};

TEST_F(CustomCursorTest, TwoShowsMoveItWithoutShowingItAgainAndCloseOnAHiddenOneDoesNothing)
{
    // Nothing to act on before it is made.
    TCustomCursor::Show(10, 10);
    // Neither call may create the pointer; that is left to GetCustomCursor.
    TCustomCursor::Close();
    EXPECT_FALSE(TCustomCursor::IsShown());

    TCustomCursor *c = GetCustomCursor();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parentWidget(), &Form);
    EXPECT_TRUE(c->isHidden());
    // The picture lies right under the mouse and would otherwise catch the clicks meant for the
    // canvas.
    EXPECT_TRUE(c->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(GetCustomCursor(), c) << "one instance";

    // Before any picture: an empty control with its hot spot at zero.
    const QPoint screen = Form.mapToGlobal(QPoint(100, 80));
    TCustomCursor::Show(screen.x(), screen.y());
    EXPECT_TRUE(TCustomCursor::IsShown());
    // Show takes screen coordinates, while the position is relative to the form.
    EXPECT_EQ(c->pos(), QPoint(100, 80));
    EXPECT_EQ(c->HotSpot(), QPointF(0, 0));
    TCustomCursor::Show(screen.x() + 10, screen.y() + 5);
    EXPECT_EQ(c->pos(), QPoint(110, 85));
    EXPECT_EQ(c->ShowCount(), 1) << "moved, not shown again";

    TCustomCursor::Close();
    EXPECT_TRUE(c->isHidden());
    TCustomCursor::Close();
    EXPECT_TRUE(c->isHidden());
    EXPECT_EQ(c->ShowCount(), 1);

    QImage pic(32, 32, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    TCustomCursor::SetCursor(pic, 16, 16);
    EXPECT_EQ(c->size(), QSize(32, 32));
    TCustomCursor::Show(screen.x(), screen.y());
    // 100 - 16 = 84 and 80 - 16 = 64.
    EXPECT_EQ(c->pos(), QPoint(84, 64)) << "the hot spot lies on the point";
    // The pointer was closed in between, so this call counts as a second show.
    EXPECT_EQ(c->ShowCount(), 2);
    EXPECT_EQ(c->grab().toImage().pixelColor(16, 16), QColor(Qt::red));

    TCustomCursor::Release();
    EXPECT_FALSE(TCustomCursor::IsShown());
    EXPECT_EQ(GetCustomCursor()->ShowCount(), 0) << "a new instance";
    EXPECT_EQ(GetCustomCursor()->HotSpot(), QPointF(0, 0));
}

TEST_F(HandPanCursor, OurOpenHandFollowsAndClosesWhilePressed)
{
    // The page is made 2000 high to leave room for scrolling.
    Build(MtDesktop, QSize(1024, 2000));
    SetMainForm(View.get());
    const QImage open = Picture("cur_hand2");
    const QImage closed = Picture("cur_hand3");
    ASSERT_EQ(open.size(), QSize(32, 32));
    ASSERT_EQ(closed.size(), QSize(32, 32));
    // With equal pictures the checks for open and closed below would prove nothing.
    ASSERT_NE(open, closed);

    const QPointF at(500, 500);
    // The mouse is put over the canvas before panning starts, since the hand is expected at once,
    // without a mouse move.
    QCursor::setPos(Port()->mapToGlobal(ViewPoint(at)));
    W->SetIsDragging(true);
    ASSERT_TRUE(W->IsDragging());
    TCustomCursor *c = GetCustomCursor();
    EXPECT_TRUE(TCustomCursor::IsShown());
    EXPECT_EQ(c->Bitmap(), open);
    EXPECT_EQ(c->HotSpot(), QPointF(16, 16));
    EXPECT_EQ(W->cursor().shape(), Qt::BlankCursor) << "the system pointer is hidden over the canvas";

    const double before = W->ScrollArea()->PosValue().y();
    brim::test::UserPress(Port(), Qt::LeftButton, {}, ViewPoint(at));
    EXPECT_EQ(c->Bitmap(), closed);
    // Dragging the page up by 100 has to raise the scroll position.
    MoveTo(at - QPointF(0, 100), {});
    EXPECT_GT(W->ScrollArea()->PosValue().y(), before) << "the page follows the hand";
    brim::test::UserRelease(Port(), Qt::LeftButton, {}, ViewPoint(at - QPointF(0, 100)));
    EXPECT_EQ(c->Bitmap(), open);

    W->SetIsDragging(false);
    EXPECT_FALSE(TCustomCursor::IsShown());
    EXPECT_EQ(W->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
