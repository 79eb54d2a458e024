// The scroll clip overlay of phone pages: handles only on pages longer than
// one screen, the band from a stored area, the fixed areas held within one
// screen while a handle is dragged with the mouse, the report on release, and
// the soundness of odd input (no device size, no width, a band upside down).
#include "PageWorkerFixture.h"
#include "support/UserInput.h"

#include "editor/tools/UBrimScrollClip.h"

#include <QGraphicsView>

#include <algorithm>
#include <QTest>

using namespace workerfixture;

namespace {

class ScrollClipTest : public WorkerTest
{
protected:
    // A phone page of the given height, loaded, with the manager bound.
    void Build(float APageHeight, QSize AScreen = QSize(375, 667))
    {
        MakeWorker(MtMobile, AScreen);
        // Shown, as the work container shows it.
        Worker->SetVisible(true);
        TBrimPage *page = MakePage(QStringLiteral("P1"), QSize(AScreen.width(), static_cast<int>(APageHeight)));
        ASSERT_TRUE(Worker->LoadPage(page, false, false));
        Worker->SetContentSize(QSizeF(AScreen.width(), APageHeight), false);
        Manager = std::make_unique<TScrollClipManager>();
        Manager->OnClipAreaRectChanged = [this](QObject *, int, const QRectF &AOld, const QRectF &ANew) {
            Reports << qMakePair(AOld, ANew);
        };
        Manager->SetPageWorker(Worker);
        Clip = Manager->ClipScrollWorker();
        ASSERT_NE(Clip, nullptr);
    }
    void TearDown() override
    {
        Manager.reset();
        WorkerTest::TearDown();
    }
    // Drags a handle by ADy page pixels with real mouse events on a view of
    // the host's scene.
    void DragHandle(TClipScrollControlPoint *AHandle, float ADy)
    {
        // The whole scene in view: the handle is pressed where a user sees it.
        QGraphicsView view(Host->RenderScene());
        const QRectF scene = Host->RenderScene()->itemsBoundingRect();
        view.resize(1300, std::max(900, static_cast<int>(scene.height()) + 60));
        view.setSceneRect(scene);
        view.show();
        const QPointF centre = AHandle->LocalToAbsolute(QPointF(10, AHandle->Height() / 2));
        const QPoint from = view.mapFromScene(centre);
        const QPoint to = view.mapFromScene(centre + QPointF(0, ADy * Worker->ScaleValue()));
        brim::test::UserPress(view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.viewport(), (from + to) / 2);
        QTest::mouseMove(view.viewport(), to);
        brim::test::UserRelease(view.viewport(), Qt::LeftButton, {}, to);
    }

    std::unique_ptr<TScrollClipManager> Manager;
    TClipScrollWorker *Clip = nullptr;
    QList<QPair<QRectF, QRectF>> Reports;
};

TEST_F(ScrollClipTest, HandlesShowOnlyOnPagesLongerThanOneScreen)
{
    struct Case
    {
        float Height;
        bool Visible;
    };
    for (const Case c : {Case{667, false}, Case{500, false}, Case{668, true}, Case{1500, true}}) {
        SCOPED_TRACE(c.Height);
        Build(c.Height);
        Manager->ChangeLayout(true, 0, 0);
        Manager->SetIsCtrlPointVisible(true);
        EXPECT_EQ(Clip->TopCtrlPoint()->Visible(), c.Visible);
        EXPECT_EQ(Clip->BottomCtrlPoint()->Visible(), c.Visible);
        // Without handles the band reported is the empty rectangle.
        EXPECT_EQ(Manager->ClipAreaRect().isNull(), !c.Visible);
        Manager.reset();
    }
}

TEST_F(ScrollClipTest, StoredBandsPlaceTheHandles)
{
    Build(1500);
    // (0, 0, 0, 0): the whole page scrolls.
    Manager->ChangeLayout(true, 0, 0);
    EXPECT_EQ(Manager->TopValue(), 0);
    EXPECT_EQ(Manager->BottomValue(), 1500);
    EXPECT_EQ(Manager->ClipAreaRect(), QRectF(0, 0, 375, 1500));
    // The handles stand right of the page.
    EXPECT_EQ(Clip->TopCtrlPoint()->X(), 375);
    Manager->ChangeLayout(true, 60, 1400);
    EXPECT_EQ(Manager->ClipAreaRect(), QRectF(QPointF(0, 60), QPointF(375, 1400)));
    // A band whose bottom lies above its top closes at the top.
    Manager->ChangeLayout(true, 900, 300);
    EXPECT_EQ(Manager->TopValue(), 900);
    EXPECT_EQ(Manager->BottomValue(), 900);
    EXPECT_GE(Manager->ClipAreaRect().bottom(), Manager->ClipAreaRect().top());
}

TEST_F(ScrollClipTest, DraggingStopsWhenTheFixedAreasFillOneScreen)
{
    Build(1500);
    Manager->ChangeLayout(true, 0, 0);
    // D = 1500 - 667: the top handle goes down at most to bottom - D.
    DragHandle(Clip->TopCtrlPoint(), 1200);
    EXPECT_FLOAT_EQ(Manager->TopValue(), 1500 - 833);
    EXPECT_EQ(Clip->TopCtrlPoint()->LabelText(), QStringLiteral("667"));
    EXPECT_FALSE(Clip->TopCtrlPoint()->Label()->Visible());
    // Back up, then the bottom handle up: it stops at top + D.
    DragHandle(Clip->TopCtrlPoint(), -567);
    EXPECT_FLOAT_EQ(Manager->TopValue(), 100);
    DragHandle(Clip->BottomCtrlPoint(), -1300);
    EXPECT_FLOAT_EQ(Manager->BottomValue(), 100 + 833);
    // The fixed areas together are one screen high.
    EXPECT_FLOAT_EQ(Manager->TopValue() + (1500 - Manager->BottomValue()), 667);
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_EQ(Reports.last().second, QRectF(QPointF(0, 100), QPointF(375, 933)));
}

TEST_F(ScrollClipTest, AReleaseWithoutAMoveReportsTheBand)
{
    Build(1500);
    Manager->ChangeLayout(true, 40, 1300);
    Reports.clear();
    DragHandle(Clip->BottomCtrlPoint(), 0);
    ASSERT_EQ(Reports.size(), 1);
    EXPECT_EQ(Reports.first().second, QRectF(QPointF(0, 40), QPointF(375, 1300)));
    EXPECT_EQ(Manager->LastClipAreaRect(), Reports.first().second);
    // While held the overlay was in front and painted; afterwards it rests.
    EXPECT_FALSE(Clip->Actived());
}

TEST_F(ScrollClipTest, OddInputIsIgnoredNotRaised)
{
    Build(1500);
    Manager->ChangeLayout(true, 0, 0);
    // Without the device size a move is logged and ignored.
    Clip->SetProjectDefaultSize(QSize(0, 0));
    const float before = Manager->TopValue();
    EXPECT_NO_THROW(DragHandle(Clip->TopCtrlPoint(), 200));
    EXPECT_EQ(Manager->TopValue(), before);
    // With no width available the label shows no value.
    Clip->SetProjectDefaultSize(QSize(375, 667));
    Clip->SetSizeOffset(QSizeF(-375, 0));
    EXPECT_TRUE(Clip->CtrlPointMove(Clip->TopCtrlPoint(), 10));
    EXPECT_TRUE(Clip->TopCtrlPoint()->LabelText().isEmpty());
}

} // namespace
