// The main window and the scroll clip band of phone pages: the handles come
// with each page loaded, a handle dragged with the mouse stores the band in
// the page document (only when it changed), and the footer keeps its height
// when the page grows; pictures of the page and the preview leave the
// handles out.
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "app/UPreviewControllerIntf.h"
#include "editor/UBrimPageWorker.h"
#include "interactions/UBrimAniClock.h"
#include "editor/tools/UBrimScrollClip.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UProjectManager.h"
#include "preview/UBrimPreviewController.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTest>
#include <gtest/gtest.h>
#include "vx/VxWait.h"

namespace {

class MainWindowScrollClipTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1300, 900);
        W = OpenNewProject(QStringLiteral("Phone.bl"),
                           {QStringLiteral("--platform"), QStringLiteral("mobile"), QStringLiteral("--size"),
                            QStringLiteral("375x667")});
        ASSERT_NE(W, nullptr);
        Manager = Window->ScrollClipManager();
        ASSERT_NE(Manager, nullptr);
        ASSERT_EQ(Manager->PageWorker(), W);
        Clip = Manager->ClipScrollWorker();
        ASSERT_NE(Clip, nullptr);
    }
    void TearDown() override
    {
        // The preview case leaves nothing behind for the next one.
        if (Window && Window->PreviewController() && Window->PreviewController()->IsStarted())
            Window->StopPreview();
        RegisterPreviewControllerFactory({});
        AniClock().SetVirtual(false);
        MainWindowFixture::TearDown();
    }
    TBrimPageDocument *Doc() const { return W->CurrentPage()->PageDocument(); }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    // Drags a handle by ADy page pixels with the mouse on the canvas.
    void DragHandle(TClipScrollControlPoint *AHandle, float ADy)
    {
        const QPointF centre = AHandle->LocalToAbsolute(QPointF(10, AHandle->Height() / 2));
        const QPoint from = View()->mapFromScene(centre);
        const QPoint to = View()->mapFromScene(centre + QPointF(0, ADy * W->ScaleValue()));
        ASSERT_TRUE(View()->viewport()->rect().contains(from));
        brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(View()->viewport(), to);
        brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, to);
    }

    TBrimPageWorker *W = nullptr;
    TScrollClipManager *Manager = nullptr;
    TClipScrollWorker *Clip = nullptr;
};

TEST_F(MainWindowScrollClipTest, HandlesFollowThePageAndStoreTheBand)
{
    // One screen high: no handles.
    EXPECT_TRUE(Manager->Enabled());
    EXPECT_FALSE(Clip->TopCtrlPoint()->isVisible());

    // Grown to 1500: the whole page scrolls, the band goes into the document.
    W->SetContentSize(QSizeF(375, 1500), false);
    EXPECT_TRUE(Clip->TopCtrlPoint()->isVisible());
    EXPECT_EQ(Manager->TopValue(), 0);
    EXPECT_EQ(Manager->BottomValue(), 1500);
    EXPECT_EQ(Doc()->ClipArea(), QRectF(0, 0, 375, 1500));

    // The top handle dragged down with the mouse: a fixed header of 80.
    W->ApplyScale(0.25f);
    W->CurrentPage()->SetIsModified(false);
    DragHandle(Clip->TopCtrlPoint(), 80);
    EXPECT_EQ(Doc()->ClipArea(), QRectF(QPointF(0, 80), QPointF(375, 1500)));
    EXPECT_TRUE(W->CurrentPage()->IsModified());

    // A press and release without a move reports the same band: nothing stored.
    W->CurrentPage()->SetIsModified(false);
    DragHandle(Clip->TopCtrlPoint(), 0);
    EXPECT_FALSE(W->CurrentPage()->IsModified());

    // A fixed footer of 200, then the page grows by 100: the footer stays.
    DragHandle(Clip->BottomCtrlPoint(), -200);
    ASSERT_EQ(Manager->BottomValue(), 1300);
    W->SetContentSize(QSizeF(375, 1600), false);
    EXPECT_EQ(Manager->BottomValue(), 1400);
    EXPECT_EQ(Doc()->ClipArea(), QRectF(QPointF(0, 80), QPointF(375, 1400)));
    // Shrunk below the band's top: the band closes at its top, never upside down.
    W->SetContentSize(QSizeF(375, 700), false);
    EXPECT_GE(Doc()->ClipArea().bottom(), Doc()->ClipArea().top());
}

TEST_F(MainWindowScrollClipTest, EachPageLoadedShowsItsOwnBand)
{
    TBrimPage *first = W->CurrentPage();
    W->SetContentSize(QSizeF(375, 1500), false);
    first->PageDocument()->SetClipArea(QRectF(QPointF(0, 120), QPointF(375, 1380)));
    IProjectDisplay *display = Window->ProjectManager()->Display();
    auto *second = static_cast<TBrimPage *>(display->ExecuteAction(paNewPage, nullptr));
    ASSERT_NE(second, nullptr);
    display->OpenPage(second);
    ASSERT_EQ(W->CurrentPage(), second);
    W->SetContentSize(QSizeF(375, 2000), false);
    EXPECT_EQ(second->PageDocument()->ClipArea(), QRectF(0, 0, 375, 2000));

    display->OpenPage(first);
    ASSERT_EQ(W->CurrentPage(), first);
    EXPECT_TRUE(Manager->Enabled());
    EXPECT_EQ(Manager->TopValue(), 120);
    EXPECT_EQ(Manager->BottomValue(), 1380);
    EXPECT_TRUE(Clip->TopCtrlPoint()->isVisible());
    // Loading one page never writes another page's band into it.
    EXPECT_EQ(first->PageDocument()->ClipArea(), QRectF(QPointF(0, 120), QPointF(375, 1380)));
    display->OpenPage(second);
    EXPECT_EQ(Manager->TopValue(), 0);
    EXPECT_EQ(Manager->BottomValue(), 2000);
    EXPECT_EQ(second->PageDocument()->ClipArea(), QRectF(0, 0, 375, 2000));
}

TEST_F(MainWindowScrollClipTest, PicturesOfThePageLeaveTheHandlesOut)
{
    W->SetContentSize(QSizeF(375, 1500), false);
    Manager->ChangeLayout(true, 100, 1200);
    ASSERT_TRUE(Clip->TopCtrlPoint()->isVisible());
    const QImage with = W->CreateScreenShotByScale(1, nullptr, false, false, false, true, true, true);
    ASSERT_FALSE(with.isNull());
    Manager->SetIsCtrlPointVisible(false);
    Clip->SetVisible(false);
    const QImage without = W->CreateScreenShotByScale(1, nullptr, false, false, false, true, true, true);
    EXPECT_EQ(with, without);
    Clip->SetVisible(true);
    Manager->SetIsCtrlPointVisible(true);
    // The handles are back after the picture.
    W->CreateScreenShotByScale(1, nullptr, false, false, false, true, true, true);
    EXPECT_TRUE(Clip->isVisible());
    EXPECT_TRUE(Clip->TopCtrlPoint()->isVisible());
}

TEST_F(MainWindowScrollClipTest, PreviewHidesTheHandlesAndLeavingItShowsTheStoredBand)
{
    RegisterPreviewControllerFactory(&CreateBrimPreviewController);
    AniClock().SetVirtual(true);
    W->SetContentSize(QSizeF(375, 1500), false);
    W->CurrentPage()->PageDocument()->SetClipArea(QRectF(QPointF(0, 90), QPointF(375, 1350)));
    ASSERT_TRUE(Clip->TopCtrlPoint()->isVisible());
    Window->activateWindow();
    ASSERT_NE(StartPreviewWithF5(View()), nullptr);
    EXPECT_TRUE(Manager->IsPreview());
    EXPECT_FALSE(Clip->isVisible());

    QTest::keyClick(View(), Qt::Key_Escape);
    BRIM_WAIT_TRUE(!Window->PreviewController(), 10000);
    EXPECT_FALSE(Manager->IsPreview());
    EXPECT_TRUE(Clip->isVisible());
    EXPECT_TRUE(Clip->TopCtrlPoint()->isVisible());
    EXPECT_EQ(Manager->TopValue(), 90);
    EXPECT_EQ(Manager->BottomValue(), 1350);
}

} // namespace
