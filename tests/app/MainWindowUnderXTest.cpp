// What only a real X display shows: the keyboard coming back to the main
// window after its dialog, and dialogs on a display without a compositing
// manager. The cases skip on other platforms; CTest runs them under xvfb.
#include "MainWindowFixture.h"
#include "app/FormMain.h"
#include "app/FormShortCuts.h"
#include "editor/UBrimPageWorkContainer.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/VxAction.h"
#include "platform/PlatformWindowing.h"
#include "vx/VxTestUtil.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        MainWindowFixture::SetUp();
    }
};

TEST_F(UnderX, ClosingADialogGivesTheKeysBackToTheWindow)
{
    ShowWindow(1200, 800);
    ASSERT_NE(OpenNewProject(QStringLiteral("Keys.bl")), nullptr);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    TBrimPageWorkContainer *container = Window->PageWorkContainer();
    const bool rulers = container->IsShowRuler();

    vxtest::WhenModal([](QWidget *ADialog) { qobject_cast<QDialog *>(ADialog)->reject(); });
    Window->Action(QStringLiteral("Act_shortCuts"))->trigger();
    // Nobody else hands the keyboard back here: there is no window manager.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == Window.get(), 5000);
    QTest::keyClick(Window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(container->IsShowRuler(), rulers);
}

TEST_F(UnderX, DialogsWithoutACompositorAreTheirRectangleAlone)
{
    if (brim::platform::WindowSystemComposites())
        GTEST_SKIP() << "a compositing manager runs on this display";
    TFrm_ShortCuts dialog;
    EXPECT_FALSE(dialog.ShadowVisible());
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.ShadowMargins(), QMargins());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The white rectangle with its border fills the window: no band is left to paint black.
    EXPECT_EQ(dialog.RectBack()->geometry(), dialog.rect());
}

} // namespace
