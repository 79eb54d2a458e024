#include "platform/PlatformScrollBar.h"

#include <gtest/gtest.h>

TEST(ScrollBar, ValueStaysWithinMaxLessViewportAndReportsClamping)
{
    TScrollBar bar;
    bar.SetSize(200, 16);
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    bar.SetMax(1000);
    bar.SetViewportSize(200);
    bar.SetValue(900);
    EXPECT_EQ(bar.Value(), 800);
    EXPECT_EQ(changes, 1);
    bar.SetValue(800); // unchanged: no report
    EXPECT_EQ(changes, 1);
    // A larger viewport pulls the value back and says so.
    bar.SetViewportSize(500);
    EXPECT_EQ(bar.Value(), 500);
    EXPECT_EQ(changes, 2);
    bar.SetValue(-20);
    EXPECT_EQ(bar.Value(), 0);
    // A viewport beyond the range leaves nothing to scroll.
    bar.SetViewportSize(2000);
    bar.SetValue(10);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_TRUE(bar.ThumbRect().isEmpty());
}

TEST(ScrollBar, ThumbDragAndTrackPaging)
{
    TScrollBar bar;
    bar.SetSize(200, 16);
    bar.SetMax(1000);
    bar.SetViewportSize(200);
    // Thumb: 200 * 200 / 1000 = 40 long, at the start.
    EXPECT_EQ(bar.ThumbRect(), QRectF(0, 2, 40, 12));
    bar.MouseDown(TMouseButton::mbLeft, TShiftStateFlag::ssLeft, 10, 8);
    bar.MouseMove(TShiftStateFlag::ssLeft, 90, 8); // 80 of 160 free units: half the range
    bar.MouseUp(TMouseButton::mbLeft, {}, 90, 8);
    EXPECT_EQ(bar.Value(), 400);
    // A press on the track beyond the thumb pages by the viewport.
    bar.MouseDown(TMouseButton::mbLeft, TShiftStateFlag::ssLeft, 190, 8);
    EXPECT_EQ(bar.Value(), 600);
    bar.MouseDown(TMouseButton::mbLeft, TShiftStateFlag::ssLeft, 2, 8);
    EXPECT_EQ(bar.Value(), 400);
}
