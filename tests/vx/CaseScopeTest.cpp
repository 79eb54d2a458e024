// A dialog poller that a case leaves waiting (its dialog never came) ends
// with that case: it must not act on the dialog of the case after it. The two
// cases run in this order (gtest keeps declaration order unless shuffled).
#include "VxTestUtil.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {

bool GLeftPollerActed = false;

TEST(CaseScopeTest, ACaseLeavesAPollerWaitingForADialogThatNeverShows)
{
    GLeftPollerActed = false;
    vxtest::WhenModal([](QWidget *) { GLeftPollerActed = true; });
}

TEST(CaseScopeTest, TheNextCasesDialogIsNotTouchedByThatPoller)
{
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }, 60000));
    // The poller ticks every 5 ms; timers of one thread fire in the order they
    // are due, so 20 ticks of a timer started now give it many chances.
    int ticks = 0;
    QTimer clock;
    clock.setInterval(5);
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, 60000));
    EXPECT_FALSE(GLeftPollerActed);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
