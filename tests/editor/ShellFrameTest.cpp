// The frame around a page: how much room it takes for each kind of page, the
// device pictures it loads a tick after a change, where their centre pieces
// go, and the editing grid.
#include "editor/UBrimShellFrame.h"
#include "editor/tools/UBrimLinks.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/pages/UBrimPageDocument.h"
#include "pcommon/pages/UBrimPageNode.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include "vx/VxWait.h"

namespace {

class ShellFrame : public ::testing::Test
{
protected:
    // These options are global and some tests change them, so each test starts from iOS with
    // normal drawing.
    void SetUp() override
    {
        GetAppOption()->Preview.PreviewShellOS = SoIOS;
        GetAppOption()->Preview.PreviewShellDrawMode = SmNormal;
    }
    // Builds a new page and frame, replacing those of an earlier call, so a pointer returned
    // before is no longer valid. A default APage is QSize(), that is -1 x -1, and means the page
    // has no size of its own. The change handler and the preview flag are set before the page, so
    // changes raised by setting the page are counted too.
    TBrimShellFrame *Make(TBrimPlatform APlatform, QSize ADefault, QSize APage = QSize(),
                          TBrimScreenOrientation AOrientation = MoPortrait, bool APreview = false)
    {
        Page = std::make_unique<TBrimPage>(nullptr, QStringLiteral("P1"));
        TBrimPageDocument *doc = Page->PageDocument();
        doc->SetBrimPlatform(APlatform);
        doc->SetDefaultPageSize(ADefault);
        doc->SetPageSize(APage);
        doc->SetScreenOrientation(AOrientation);
        Frame = std::make_unique<TBrimShellFrame>(nullptr, nullptr);
        Frame->OnShellChange = [this](QObject *) { ++Changes; };
        Frame->SetIsPreview(APreview);
        Frame->SetCurrentPage(Page.get());
        return Frame.get();
    }
    void WaitForPictures() { BRIM_WAIT_TRUE(!Frame->IsReloadPending(), 10000); }

    // Declared before Frame: members are destroyed in reverse order, so the frame goes while its
    // page still exists.
    std::unique_ptr<TBrimPage> Page;
    std::unique_ptr<TBrimShellFrame> Frame;
    // Adds up over several calls of Make; a test that wants an exact number must set it to 0
    // first.
    int Changes = 0;
};

TEST_F(ShellFrame, RoomAroundEachKindOfPage)
{
    struct TCase
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Default, Own;
        QSizeF Content, Shell;
        // Right and Bottom hold the sum of both borders. In {8, 30, 16, 38} the right border is 16
        // - 8 = 8 and the lower one 38 - 30 = 8, and the shell of a 1024 x 768 page is 1024 + 16
        // by 768 + 38, that is 1040 x 806.
        TBounds Padding;
    };
    // A page's own size wins over the default. When both are zero or negative, a size fixed per
    // platform steps in, such as 800 x 600 for desktop or 1100 x 6000 for web.
    const TCase cases[] = {
        {"desktop", MtDesktop, QSize(1024, 768), QSize(), QSizeF(1024, 768), QSizeF(1040, 806), {8, 30, 16, 38}},
        {"desktop with its own size", MtDesktop, QSize(1024, 768), QSize(500, 400), QSizeF(500, 400),
         QSizeF(516, 438), {8, 30, 16, 38}},
        {"web without a size", MtWeb, QSize(0, 0), QSize(0, 0), QSizeF(1100, 6000), QSizeF(1100, 6000), {}},
        {"desktop without a size", MtDesktop, QSize(0, 0), QSize(-1, -1), QSizeF(800, 600), QSizeF(816, 638), {8, 30, 16, 38}},
        {"custom without a size", MtCustom, QSize(0, 0), QSize(0, 0), QSizeF(640, 480), QSizeF(640, 480), {}},
        {"blank", MtBlank, QSize(-1, -1), QSize(0, 0), QSizeF(6000, 6000), QSizeF(6000, 6000), {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TBrimShellFrame *f = Make(c.Platform, c.Default, c.Own);
        EXPECT_EQ(f->ContentSize(), c.Content);
        EXPECT_EQ(f->ShellSize(), c.Shell);
        EXPECT_EQ(f->FramePadding(), c.Padding);
    }
}

TEST_F(ShellFrame, LandscapeSwapsTheSizeAndTurnsTheBorders)
{
    TBrimShellFrame *f = Make(MtMobile, QSize(375, 667));
    f->SetShellOS(SoIOS);
    const TBounds portrait = f->FramePadding();
    // If both borders were equal, the checks below could not tell a turned frame from an unturned
    // one.
    ASSERT_GT(portrait.Top, portrait.Left);
    f->SetScreenOrientation(MoLandscape);
    EXPECT_EQ(f->ContentSize(), QSizeF(667, 375));
    const TBounds landscape = f->FramePadding();
    // The picture is turned counter-clockwise: the top border comes to the left.
    EXPECT_FLOAT_EQ(landscape.Left, portrait.Top);
    // Width() is the right border alone, Right - Left, and Height() the lower one. After the turn
    // the old right border is on top, the old lower one on the right and the old left one at the
    // bottom.
    EXPECT_FLOAT_EQ(landscape.Top, portrait.Width());
    EXPECT_FLOAT_EQ(landscape.Width(), portrait.Height());
    EXPECT_FLOAT_EQ(landscape.Height(), portrait.Left);
}

TEST_F(ShellFrame, NotchOnlyForBezelLessIosPagesAndNeverForAZeroSize)
{
    struct TCase
    {
        const char *Name;
        TShellOS OS;
        QSize Size;
        bool Notch;
    };
    const TCase cases[] = {
        {"375 x 812", SoIOS, QSize(375, 812), true},   {"414 x 896", SoIOS, QSize(414, 896), true},
        {"turned 812 x 375", SoIOS, QSize(812, 375), true}, {"375 x 667", SoIOS, QSize(375, 667), false},
        {"Android 375 x 812", SoAndroid, QSize(375, 812), false}, {"zero size", SoIOS, QSize(0, 0), false},
        {"zero height", SoIOS, QSize(375, 0), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Built as a preview, because outside it the frame shows the Android wireframe whatever
        // the options say.
        TBrimShellFrame *f = Make(MtMobile, c.Size, QSize(), MoPortrait, true);
        f->SetShellOS(c.OS);
        // The turned 812 x 375 still counts as a notch phone, while the same size under Android or
        // a zero side does not.
        EXPECT_EQ(f->HasNotch(), c.Notch);
    }
}

TEST_F(ShellFrame, DevicePicturesFollowOneTickLater)
{
    struct TCase
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Size;
        TShellOS OS;
        TShellDrawMode Mode;
        TBrimScreenOrientation Orientation;
        QSize Whole;
        bool Top, Bottom;
    };
    const TCase cases[] = {
        {"iOS phone", MtMobile, QSize(375, 667), SoIOS, SmNormal, MoPortrait, QSize(854, 1771), true, true},
        {"notch phone", MtMobile, QSize(375, 812), SoIOS, SmNormal, MoPortrait, QSize(1245, 2544), true, false},
        {"iPad", MtPad, QSize(768, 1024), SoIOS, SmNormal, MoPortrait, QSize(1404, 2000), true, true},
        {"Android phone", MtMobile, QSize(360, 640), SoAndroid, SmNormal, MoPortrait, QSize(756, 1434), true, true},
        {"Android tablet", MtPad, QSize(800, 1280), SoAndroid, SmNormal, MoPortrait, QSize(1009, 1633), true, true},
        {"turned phone", MtMobile, QSize(360, 640), SoAndroid, SmNormal, MoLandscape, QSize(1434, 756), true, true},
        {"wireframe", MtMobile, QSize(360, 640), SoAndroid, SmWireframe, MoPortrait, QSize(), true, true},
        {"wireframe notch phone", MtMobile, QSize(375, 812), SoIOS, SmWireframe, MoPortrait, QSize(), false, false},
        {"no shell", MtMobile, QSize(360, 640), SoIOS, SmNone, MoPortrait, QSize(), false, false},
        {"desktop", MtDesktop, QSize(1024, 768), SoIOS, SmNormal, MoPortrait, QSize(), false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before Make, since a previewing frame takes its system and draw mode from these
        // options.
        GetAppOption()->Preview.PreviewShellOS = c.OS;
        GetAppOption()->Preview.PreviewShellDrawMode = c.Mode;
        TBrimShellFrame *f = Make(c.Platform, c.Size, QSize(), c.Orientation, true);
        // Nothing has processed events since Make, so the reload must still be waiting here; the
        // pictures arrive during the wait below.
        EXPECT_TRUE(f->IsReloadPending());
        WaitForPictures();
        // A missing picture is compared as QSize(), the table's mark for none. The turned phone
        // has the sides of the upright one exchanged: 756 x 1434 becomes 1434 x 756.
        EXPECT_EQ(f->BorderBmp().isNull() ? QSize() : f->BorderBmp().size(), c.Whole);
        EXPECT_EQ(!f->TopCenter().isNull(), c.Top);
        EXPECT_EQ(!f->BottomCenter().isNull(), c.Bottom);
    }
    EXPECT_GT(Changes, 0);
}

TEST_F(ShellFrame, TheEditorAlwaysShowsTheAndroidWireframe)
{
    GetAppOption()->Preview.PreviewShellOS = SoIOS;
    GetAppOption()->Preview.PreviewShellDrawMode = SmNormal;
    // Built outside the preview, so both options set above must be ignored until
    // SetIsPreview(true).
    TBrimShellFrame *f = Make(MtMobile, QSize(375, 812));
    EXPECT_EQ(f->ShellOS(), SoAndroid);
    EXPECT_EQ(f->ShellDrawModel(), SmWireframe);
    WaitForPictures();
    EXPECT_TRUE(f->BorderBmp().isNull());
    // Into the preview and back.
    f->SetIsPreview(true);
    // The normal mode was never passed to the frame itself, so it must have come from the option.
    EXPECT_EQ(f->ShellDrawModel(), SmNormal);
    f->SetIsPreview(false);
    EXPECT_EQ(f->ShellDrawModel(), SmWireframe);
    EXPECT_EQ(f->ShellOS(), SoAndroid);
}

TEST_F(ShellFrame, CentrePiecesSitInTheBorders)
{
    const TBounds pad{20, 100, 40, 200}; // left 20, top 100, right 20, bottom 100
    const QSizeF frame(400, 900);
    struct TCase
    {
        const char *Name;
        QSizeF Picture;
        bool Top, Landscape, Notch;
        QRectF Expected;
    };
    // A piece is scaled to fill its border, centred along it and inset by 1 on each side. For
    // "top", 100 x 50 grows to the border height of 100, so it is 200 wide and starts at (400 -
    // 200) / 2 = 100; the inset gives 101, 1, 198, 98. In landscape the left border of 20 sets the
    // width and the piece is centred vertically: (900 - 40) / 2 = 430, plus 1. The notch instead
    // starts at y 100, where the top border ends.
    const TCase cases[] = {
        {"top", QSizeF(100, 50), true, false, false, QRectF(101, 1, 198, 98)},
        {"bottom", QSizeF(100, 100), false, false, false, QRectF(151, 801, 98, 98)},
        {"notch", QSizeF(617, 88), true, false, true, QRectF(102, 100, 198, 26)},
        {"landscape left", QSizeF(20, 40), true, true, false, QRectF(1, 431, 18, 38)},
        {"missing picture", QSizeF(), true, false, false, QRectF()},
        {"empty picture", QSizeF(0, 30), false, true, false, QRectF()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QRectF r = TBrimShellFrame::CenterPieceRect(c.Picture, frame, pad, c.Top, c.Landscape, c.Notch);
        if (c.Expected.isNull())
            EXPECT_TRUE(r.isEmpty());
        else {
            EXPECT_EQ(r, c.Expected);
        }
    }
}

TEST_F(ShellFrame, UpdateShellFaceSetsEverythingAtOnce)
{
    TBrimShellFrame *f = Make(MtMobile, QSize(375, 667));
    // Drops the changes counted while Make set the frame up, so that the single notice below
    // belongs to the one call.
    Changes = 0;
    f->UpdateShellFace(QSizeF(375, 667), MoLandscape, MoPortrait, SoIOS, SmNormal);
    EXPECT_EQ(Changes, 1);
    // The size is passed upright and comes back with its sides swapped, because the orientation
    // given with it is landscape.
    EXPECT_EQ(f->ContentSize(), QSizeF(667, 375));
    EXPECT_EQ(f->ScreenOrientation(), MoLandscape);
    EXPECT_EQ(f->ShellOS(), SoIOS);
    // Loaded at once, turned for landscape.
    EXPECT_EQ(f->BorderBmp().size(), QSize(1771, 854));
    EXPECT_EQ(f->ContentRect().topLeft(), QPointF(std::round(f->FramePadding().Left), std::round(f->FramePadding().Top)));
}

// The grip of a phone in the editor: three light lines 5 apart, the first at
// the integer part of H - FramePadding.Bottom / 4 - 5 (Bottom holding the top
// and the bottom border together).
TEST_F(ShellFrame, TheGripSitsAQuarterOfBothBordersAboveTheBottom)
{
    TBrimShellFrame *f = Make(MtMobile, QSize(360, 640));
    WaitForPictures();
    const QSizeF shell = f->ShellSize();
    // The frame is given the size of its shell, so that rows in the painted image match the
    // coordinates used below.
    f->SetSize(float(shell.width()), float(shell.height()));
    const TBounds pad = f->FramePadding();
    ASSERT_GT(pad.Bottom, pad.Height()) << "Bottom holds both borders";
    const QImage img = PaintControlToImage(f, 1).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull());
    const int x = int(shell.width() / 2);
    // The scan starts below the content, because light pixels of the page itself would be taken
    // for the grip.
    const int contentBottom = int(std::round(pad.Top + f->ContentSize().height()));
    QList<int> light;
    for (int y = contentBottom + 1; y < img.height(); ++y)
        if (qRed(img.pixel(x, y)) > 235 && qGreen(img.pixel(x, y)) > 235 && qBlue(img.pixel(x, y)) > 235)
            light << y;
    // With the first line at top, the others lie at top + 5 and top + 10, which gives the three
    // pairs of rows expected below.
    const int top = int(std::floor(shell.height() - pad.Bottom / 4 - 5));
    // Each line is 2 thick around its y: it covers the rows y - 1 and y.
    EXPECT_EQ(light, (QList<int>{top - 1, top, top + 4, top + 5, top + 9, top + 10}));
}

TEST_F(ShellFrame, EveryFourthGridLineIsDarker)
{
    TBrimShellFrame *f = Make(MtWeb, QSize(200, 100));
    f->SetSize(200, 100);
    // Opaque white under opaque black lines makes the red channel enough to measure how dark a
    // line is.
    f->SetColor(0xFFFFFFFF);
    f->SetGridColor(0xFF000000);
    f->SetGridSize(10);
    f->SetIsShowGrid(true);
    const QImage img = PaintControlToImage(f, 1).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull());
    // 0 is bare white and 255 full black, read along row 50.
    const auto ink = [&](int x) { return 255 - qRed(img.pixel(x, 50)); };
    // The line at x is drawn half a pixel to the left: it covers x - 1.
    EXPECT_GT(ink(39), ink(9) + 60);
    // With a step of 10 the darker lines are those at 40 and 80, found in columns 39 and 79; the
    // lines at 10 and 50 are ordinary ones. Column 5 lies between two lines and must stay almost
    // white.
    EXPECT_GT(ink(79), ink(49) + 60);
    EXPECT_GT(ink(9), 20);
    EXPECT_LT(ink(5), 5);
}

} // namespace
