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
#include "vx/VxWait.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UnderX : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X display";
        }
        MainWindowFixture::SetUp();
    }
};

// Keys typed through the X server, as a user types them.
bool XKeys(const QStringList &AKeys)
{
    return QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + AKeys) == 0;
}

TEST_F(UnderX, ClosingADialogGivesTheKeysBackToTheWindow)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        GTEST_SKIP() << "needs xdotool";
    }
    ShowWindow(1200, 800);
    ASSERT_NE(OpenNewProject(QStringLiteral("Keys.bl")), nullptr);
    ASSERT_TRUE(vxtest::WaitUntil([&] { return QApplication::activeWindow() == Window.get(); }));
    TBrimPageWorkContainer *container = Window->PageWorkContainer();
    const bool rulers = container->IsShowRuler();

    // The shortcut list opens by a key and closes once it has the keyboard;
    // there is no window manager to hand the keyboard back afterwards.
    bool closed = false;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (dialog && QApplication::activeWindow() == dialog && !closed) {
            closed = true;
            qobject_cast<QDialog *>(dialog)->reject();
        }
    });
    closer.start();
    ASSERT_TRUE(XKeys({QStringLiteral("ctrl+F1")}));
    ASSERT_TRUE(vxtest::WaitUntil([&] { return closed && !QApplication::activeModalWidget(); }));
    closer.stop();
    ASSERT_TRUE(vxtest::WaitUntil([&] { return QApplication::activeWindow() == Window.get(); }))
        << "the window did not get the keyboard back";
    ASSERT_TRUE(XKeys({QStringLiteral("ctrl+r")}));
    EXPECT_TRUE(vxtest::WaitUntil([&] { return container->IsShowRuler() != rulers; }, 3000));
}

TEST_F(UnderX, DialogsWithoutACompositorAreTheirRectangleAlone)
{
    if (brim::platform::WindowSystemComposites()) {
        GTEST_SKIP() << "a compositing manager runs on this display";
    }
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
