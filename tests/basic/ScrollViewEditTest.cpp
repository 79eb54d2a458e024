// Editing a scroll view's content on the page: the worker shows the
// scroll-view controller along the view, and its bars and buttons scroll and
// resize the content.
#include "editor/PageWorkerFixture.h"

#include "components/basic/UBrimComContainers.h"
#include "editor/UScrollViewController.h"

using namespace workerfixture;

namespace {

// A tall content inside a shorter view gives each test something to scroll: the content is 600
// high in a view of 200, so 400 pixels lie outside it.
class ScrollViewEditTest : public WorkerTest
{
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        MakeWorker(MtWeb, QSize(1024, 768));
        ASSERT_TRUE(Worker->LoadPage(MakePage("P", QSize(1024, 768)), false, false));
        // The cast gives null when the component made is of another type, and the assertion below
        // then stops the set-up before View is used.
        View = dynamic_cast<TBrimScrollView *>(
            Worker->RootGroup()->CreateNewCom(QStringLiteral("ScrollView"), QPointF(100, 80), false, QString()));
        ASSERT_NE(View, nullptr);
        View->SetSize(300, 200);
        Content = View->ContentGroup();
        Content->SetSize(300, 600);
    }
    // Into the content panel, through the view when it passes the edit on.
    void EditContent()
    {
        Worker->EditGroup(View, false, nullptr);
        // The first call may leave the view itself as the active group; the content then has to be
        // entered by a second call.
        if (Worker->ActiveGroup() != Content)
            Worker->EditGroup(Content, false, nullptr);
        ASSERT_EQ(Worker->ActiveGroup(), Content);
    }

    TBrimScrollView *View = nullptr;
    TBrimScrollViewPanelContent *Content = nullptr;
};

TEST_F(ScrollViewEditTest, ControllerFollowsTheEditedContentAndScrollsIt)
{
    TScrollViewController *ctl = Worker->ScrollViewController();
    ASSERT_NE(ctl, nullptr);
    EXPECT_FALSE(ctl->Visible());
    EditContent();
    ASSERT_TRUE(ctl->Visible());
    TControl *area = Worker->ScrollArea()->ScrollAreaControl();
    EXPECT_EQ(ctl->ParentControl(), area);
    // The view's corner is converted through absolute coordinates, so the expectation holds
    // wherever the scroll area places the page.
    const QPointF origin = area->AbsoluteToLocal(View->LocalToAbsolute(QPointF(0, 0)));
    // The controller lies one pixel inside the view on each side: 300 - 2 = 298 and 200 - 2 = 198.
    EXPECT_EQ(ctl->BoundRect(), QRectF(origin + QPointF(1, 1), QSizeF(298, 198)));
    EXPECT_EQ(ctl->ContentSize(), QSizeF(300, 600));
    EXPECT_TRUE(ctl->VScrollBar()->Visible());

    ctl->SetVScrollValue(120);
    // Scrolling down moves the content up, so its position is the scroll position with the sign
    // turned: 120 gives y = -120.
    EXPECT_EQ(Content->Position(), QPointF(0, -120));
    EXPECT_EQ(Content->ScrollPos(), QPointF(0, 120));

    Worker->EndEditGroup(Content, false, nullptr);
    // Leaving the content may step out just to the view. The controller is expected to hide once
    // the root group is active again, hence the second call.
    if (Worker->ActiveGroup() != static_cast<TBrimGroup *>(Worker->RootGroup()))
        Worker->EndEditGroup(Worker->ActiveGroup(), false, nullptr);
    EXPECT_FALSE(ctl->Visible());
}

TEST_F(ScrollViewEditTest, LengtheningTheContentResizesThePanel)
{
    EditContent();
    TScrollViewController *ctl = Worker->ScrollViewController();
    // One press of the bottom button with Ctrl held lengthens the content by 10 pixels, from 600
    // to 610; the width stays 300.
    ctl->ButtonDown(ctl->BottomBtn(), TMouseButton::mbLeft, TShiftStateFlag::ssCtrl);
    ctl->ButtonUp(false);
    EXPECT_EQ(Content->Height(), 610);
    EXPECT_EQ(ctl->ContentSize(), QSizeF(300, 610));
}

} // namespace
