// The badge beside the sync button: a finished sync shows the tick picture,
// every other state but none the warning picture, and no state no picture.
#include "editor/UBrimGaper.h"
#include "libs/vxlib/USysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncButtonTest, EachStateShowsItsPictureAndNoneShowsNothing)
{
    const QImage finished = LoadBitmapFromResourceKey(QStringLiteral("sync_state_none"));
    const QImage except = LoadBitmapFromResourceKey(QStringLiteral("sync_state_except"));
    ASSERT_FALSE(finished.isNull());
    ASSERT_FALSE(except.isNull());
    ASSERT_NE(finished, except);

    TSyncButton button;
    EXPECT_EQ(button.SyncState(), SyNone);
    EXPECT_TRUE(button.Bitmap().isNull());
    EXPECT_TRUE(button.HitTest());
    const struct
    {
        TSyncState State;
        const QImage *Picture;
    } cases[] = {
        {SyFinish, &finished}, {SyPull, &except},     {SyNone, nullptr}, {SyPush, &except},
        {SyChange, &except},   {SyConflict, &except}, {SyFinish, &finished}, {SyNone, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.State));
        button.SetSyncState(c.State);
        EXPECT_EQ(button.SyncState(), c.State);
        if (c.Picture)
            EXPECT_EQ(button.Bitmap(), *c.Picture);
        else
            EXPECT_TRUE(button.Bitmap().isNull()) << "no state, no picture";
    }
}

// The same state again keeps the picture it has: nothing is loaded anew.
TEST(SyncButtonTest, TheSameStateTwiceKeepsItsPicture)
{
    TSyncButton button;
    button.SetSyncState(SyConflict);
    const qint64 shown = button.Bitmap().cacheKey();
    ASSERT_FALSE(button.Bitmap().isNull());
    button.SetSyncState(SyConflict);
    EXPECT_EQ(button.Bitmap().cacheKey(), shown);
    button.SetSyncState(SyPull);
    EXPECT_NE(button.Bitmap().cacheKey(), shown) << "another state loads its picture";
}

} // namespace
