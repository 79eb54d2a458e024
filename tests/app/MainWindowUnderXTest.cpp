// What only a real X display shows: the keyboard coming back to the main
// window after its dialog, and dialogs on a display without a compositing
// manager. The cases skip on other platforms; CTest runs them under xvfb.
#include "MainWindowFixture.h"
#include "PropertyEditing.h"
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
#include <QScrollBar>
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

class PropertyWheelUnderX : public brim::test::PropertyEditingFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X display";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "needs xdotool";
        }
        PropertyEditingFixture::SetUp();
    }
    // The pointer put on the widget's point and the wheel turned there
    // through the X server, as a user's mouse does.
    static bool XWheel(QWidget *AWidget, QPoint APos, int ANotches, bool ADown)
    {
        const QPoint at = AWidget->mapToGlobal(APos);
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                          QString::number(at.y())}) != 0)
            return false;
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("--repeat"),
                                                             QString::number(ANotches), ADown ? QStringLiteral("5") : QStringLiteral("4")}) == 0;
    }
};

// The wheel over a number box that was never clicked scrolls the property
// list: the box keeps its value and does not take the focus.
TEST_F(PropertyWheelUnderX, TheWheelOverAnUnclickedNumberScrollsTheList)
{
    const struct
    {
        const char *Type;
        const char *Prop;
    } cases[] = {{"Slider", "Progress"}, {"Button", "Alpha100"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        if (!W()) {
            ASSERT_NE(OpenNewProject(QStringLiteral("Wheel.bl")), nullptr);
            // Low enough that the rows do not fit.
            Window->resize(Window->width(), 640);
            ASSERT_TRUE(QTest::qWaitFor([this] { return Window->height() == 640; }, 60000));
        }
        TBrimComponent *com = W()->RootGroup()->CreateNewCom(QLatin1String(c.Type), QPointF(40, 40), true, QString());
        ASSERT_NE(com, nullptr);
        ASSERT_TRUE(ClickToSelect(com));
        auto *box = qobject_cast<QAbstractSpinBox *>(RowEditor(QLatin1String(c.Prop)));
        ASSERT_NE(box, nullptr);
        BringIntoView(box);
        ASSERT_TRUE(QTest::qWaitFor([box] { return brim::test::IsUserClickable(box); }, 60000));
        const QString shown = box->text();
        QScrollArea *area = nullptr;
        for (QWidget *p = box->parentWidget(); p && !area; p = p->parentWidget())
            area = qobject_cast<QScrollArea *>(p);
        ASSERT_NE(area, nullptr);
        QScrollBar *bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the list fits its area";
        const int scrolled = bar->value();
        ASSERT_TRUE(XWheel(box, box->rect().center(), 2, scrolled < bar->maximum()));
        // Whatever the wheel does shows: the list moves, or the box changes.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return bar->value() != scrolled || box->text() != shown || box->hasFocus(); }, 60000));
        QCoreApplication::processEvents();
        EXPECT_NE(bar->value(), scrolled) << "the list did not scroll";
        EXPECT_EQ(box->text(), shown) << "the wheel changed the number under the pointer";
        EXPECT_FALSE(box->hasFocus()) << "the wheel handed the box the focus";
        W()->RootGroup()->SelNone(true);
    }
}

} // namespace
