// Pictures in the main window: "Copy as picture" from the component menu on
// a component selected with the mouse, and the page image cache following
// the open project (its adapter) and the window (saved when it goes).
#include "MainWindowFixture.h"
#include "support/UserInput.h"
#include "app/FormMain.h"
#include "components/core/UBrimGroup.h"
#include "components/core/UBrimRootGroup.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "pbrimlake/caches/UBrimCacheAdapter.h"
#include "resources/UAppUtils.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include "vx/VxWait.h"

namespace {

class MainWindowPicturesTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ShowWindow(1400, 860);
        W = OpenNewProject(QStringLiteral("Pictures.bl"));
        ASSERT_NE(W, nullptr);
    }
    QGraphicsView *View() const { return W->scene()->views().first(); }
    QPoint ViewPointOf(TControl *AControl, QPointF ALocal) const
    {
        return View()->mapFromScene(AControl->LocalToAbsolute(ALocal));
    }

    TBrimPageWorker *W = nullptr;
};

TEST_F(MainWindowPicturesTest, CopyAsPictureFromTheComponentMenu)
{
    TBrimComponent *shape = Window->InsertComFromLibrary(QStringLiteral("Shape"), true, 0, 0);
    ASSERT_NE(shape, nullptr);
    shape->SetColor(0xFFFF0000);
    W->ActiveGroup()->SelNone(true);
    ASSERT_TRUE(W->ActiveGroup()->SelItems().isEmpty());
    // Selected with the mouse: a band drawn around it on the page.
    const QRectF around = shape->BoundsRect().adjusted(-10, -10, 10, 10);
    const QPoint from = ViewPointOf(W->Content(), around.topLeft());
    const QPoint to = ViewPointOf(W->Content(), around.bottomRight());
    brim::test::UserPress(View()->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(View()->viewport(), (from + to) / 2);
    QTest::mouseMove(View()->viewport(), to);
    brim::test::UserRelease(View()->viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{shape});

    QGuiApplication::clipboard()->clear();
    QMenu *menu = Window->Menu(QStringLiteral("Pop_coms"));
    ASSERT_NE(menu, nullptr);
    menu->popup(Window->mapToGlobal(QPoint(200, 200)));
    BRIM_WAIT_TRUE(menu->isVisible(), 10000);
    TAcrossAction *copy = Window->Action(QStringLiteral("Act_CopyComToBitmap"));
    ASSERT_TRUE(copy && copy->isEnabled());
    brim::test::UserClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    BRIM_WAIT_TRUE(!QGuiApplication::clipboard()->image().isNull(), 10000);
    const QImage picture = QGuiApplication::clipboard()->image();
    EXPECT_EQ(picture.size(), QSize(qRound(shape->Width()), qRound(shape->Height())));
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(W->ActiveGroup()->SelItems(), QList<TBrimComponent *>{shape}) << "the selection stays";
}

TEST_F(MainWindowPicturesTest, TheCacheFollowsTheProjectAndIsSavedWithTheWindow)
{
    auto *adapter = dynamic_cast<TBrimCacheAdapter *>(CacheManager()->CacheAdapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->PageWorker(), W);
    // A picture of the open page through the adapter.
    TBrimPageCacheQueryParameter query(W->CurrentPage());
    query.FOnlyContent = true;
    ASSERT_NE(CacheManager()->FindPageCache(&query, true), nullptr);
    EXPECT_EQ(CacheManager()->Count(), 1);

    Window->CloseProject(false);
    EXPECT_EQ(CacheManager()->CacheAdapter(), nullptr);
    Window.reset();
    EXPECT_EQ(ExistingCacheManager(), nullptr);
    EXPECT_TRUE(QFileInfo(GetImageCacheDir() + QStringLiteral("/Index.xml")).isFile());
    auto reopened = std::make_unique<TBrimCacheManager>(GetImageCacheDir(), false);
    EXPECT_EQ(reopened->Count(), 1);
}

} // namespace
