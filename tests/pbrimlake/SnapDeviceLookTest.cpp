// Page pictures in a device look (phone and tablet shells as the preview
// draws them): the device pictures are there at once, the page lies exactly
// in the shell's screen at any zoom, the notch phone covers the page only
// with its notch, and the live worker keeps its editor look.
#include "SnapshotFixture.h"

#include "editor/UBrimShellFrame.h"

#include <cmath>

namespace {

using namespace snapfixture;

// These tests draw a page inside a device shell and check by pixel where the page ends and the
// device begins. LookOptions chooses the device, its drawing mode and the scale; then
// SnapBitmapWithImg draws the whole picture, SnapShellPictures gives the shell as separate pieces,
// and the export functions draw it by the other path. Positions are written in page units and
// multiplied by the scale before pixels are read. Probes in the page's corners, or one that fills
// the page, make each edge visible as a change of colour.
class SnapDeviceLookTest : public SnapshotTest
{
protected:
    static TExportOptions LookOptions(TShellOS AOS, TShellDrawMode AMode, float AScale)
    {
        TExportOptions o;
        o.IsIncludeBorderLine = false;
        o.SetIsTransparentBackground(false);
        o.IsIncludeDeviceShell = true;
        o.ShellOS = AOS;
        o.ShellDrawMode = AMode;
        o.Scale = AScale;
        return o;
    }
    // Pixel sizes round halves to the even neighbour.
    static int Even(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }
    // Counts only pixels of full alpha, so soft edges do not add to the result. The band has to
    // lie inside the image. QRect's right and bottom are its last column and row, hence the
    // inclusive loops.
    static int Opaque(const QImage &AImage, const QRect &ABand)
    {
        int n = 0;
        for (int y = ABand.top(); y <= ABand.bottom(); ++y)
            for (int x = ABand.left(); x <= ABand.right(); ++x)
                if (qAlpha(AImage.pixel(x, y)) == 255)
                    ++n;
        return n;
    }
};

// One row of the table, filled by position, so the field order has to match the rows. Shell minus
// Page is the sum of both borders: 420 - 375 leaves 45 across, 24 of it on the left.
struct DeviceLookCase
{
    const char *Name;
    TBrimPlatform Platform;
    QSize Page;
    TShellOS OS;
    TShellDrawMode Mode;
    float Zoom;
    QPoint Screen; // where the page lies in the shell, page units
    QSize Shell;   // the shell's size, page units
};

TEST_F(SnapDeviceLookTest, ThePageLiesInTheScreenOfEachDeviceAtEachZoom)
{
    // Screens and sizes from the device metrics, rounded as the shell lays
    // itself out.
    const DeviceLookCase cases[] = {
        {"iPhone pictures", MtMobile, QSize(375, 667), SoIOS, SmNormal, 1, QPoint(24, 106), QSize(420, 879)},
        {"iPhone pictures at twice the size", MtMobile, QSize(375, 667), SoIOS, SmNormal, 2, QPoint(24, 106),
         QSize(420, 879)},
        {"Android pictures", MtMobile, QSize(375, 667), SoAndroid, SmNormal, 1, QPoint(20, 64), QSize(414, 785)},
        {"iPhone wireframe at one and a half", MtMobile, QSize(375, 667), SoIOS, SmWireframe, 1.5f, QPoint(24, 106),
         QSize(420, 879)},
        {"iPad pictures", MtPad, QSize(768, 1024), SoIOS, SmNormal, 1, QPoint(48, 100), QSize(863, 1230)},
        {"no device drawn", MtMobile, QSize(375, 667), SoIOS, SmNone, 1, QPoint(0, 10), QSize(375, 687)},
    };
    for (const DeviceLookCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const int w = c.Page.width();
        const int h = c.Page.height();
        // The two probes mark opposite corners of the page, so a shift or a wrong scale shows at
        // one of them at least.
        ASSERT_NE(ShowPage(c.Platform, c.Page,
                           {Probe("TL", 0, 0, 10, 10, Green), Probe("BR", w - 10, h - 10, 10, 10, Blue)}),
                  nullptr);
        const TExportOptions o = LookOptions(c.OS, c.Mode, c.Zoom);
        const QImage image = TExportBitmapUtil::SnapBitmapWithImg(Worker, o);
        const double k = c.Zoom;
        // At zoom 1.5 the height is 879 * 1.5 = 1318.5, which has to become 1318. qRound would
        // give 1319 and fail here.
        ASSERT_EQ(image.size(), QSize(Even(c.Shell.width() * k), Even(c.Shell.height() * k)));
        const int sx = qRound(c.Screen.x() * k);
        const int sy = qRound(c.Screen.y() * k);
        // The far edges are scaled from their own page position and not added up from rounded
        // parts: (24 + 375) * 1.5 = 598.5 gives 599. The samples below stay a pixel or two away
        // from the edges to allow for this rounding.
        const int ex = qRound((c.Screen.x() + w) * k);
        const int ey = qRound((c.Screen.y() + h) * k);
        EXPECT_EQ(Px(image, sx + 1, sy + 1), Green) << "the page's top-left corner";
        // Without a device the screen starts at column 0, and there is no pixel to its left to
        // read. The check on the right edge is guarded for the same reason.
        if (sx >= 2) {
            EXPECT_NE(Px(image, sx - 2, sy + 5), Green) << "nothing of the page left of the screen";
        }
        EXPECT_NE(Px(image, sx + 5, sy - 2), Green) << "nothing of the page above the screen";
        EXPECT_EQ(Px(image, ex - 2, ey - 2), Blue) << "the page's bottom-right corner";
        if (ex + 1 < image.width()) {
            EXPECT_NE(Px(image, ex + 1, ey - 5), Blue);
        }
        EXPECT_NE(Px(image, ex - 5, ey + 1), Blue);
        EXPECT_EQ(Px(image, sx + w * k / 2, sy + h * k / 2), PageColor);

        // The frame around the page: device pictures (loaded at once, not a
        // timer tick later) or the outline, never the editor's grey body.
        const QRect leftBand(0, sy + 20, std::max(1, sx - 1), qRound(h * k) - 40);
        // Both bands stop short of the screen so that no page pixel is counted. The minimum of 1
        // keeps the rectangle valid when a border has no width.
        const QRect topBand(sx, 0, qRound(w * k), std::max(1, sy - 1));
        if (c.Mode == SmNone) {
            EXPECT_EQ(Opaque(image, topBand), 0) << "no device: the room above the page stays empty";
        } else {
            // An outline may leave one of the bands nearly empty, so the two are added. Only the
            // picture mode has to fill the top band by more than a quarter.
            EXPECT_GT(Opaque(image, topBand) + Opaque(image, leftBand), 0) << "the device around the page";
            if (c.Mode == SmNormal) {
                EXPECT_GT(Opaque(image, topBand), topBand.width() * topBand.height() / 4)
                    << "the device picture fills the border above the screen";
            }
            // This samples the middle of the left border. 0xFF666666 is the colour found there
            // when the editor's own look is drawn, as the last test shows.
            EXPECT_NE(Px(image, sx / 2, image.height() / 2), 0xFF666666u) << "not the editor's outline";
        }

        // The pieces an HTML player lays the page into agree with the picture.
        const TExportBitmapUtil::TShellPictures shell = TExportBitmapUtil::SnapShellPictures(Worker, o);
        // Screen stays in page units at any zoom, while Behind is already in scaled pixels and has
        // the size of the whole picture.
        EXPECT_EQ(shell.Screen, QRectF(c.Screen, QSizeF(c.Page)));
        EXPECT_EQ(shell.Behind.size(), image.size());
        EXPECT_TRUE(shell.Over.isNull()) << "nothing of these shells lies over the page";
        // One point in the left border and one in the top border. The condition below drops the
        // left one when there is no left border, as it would then lie on the page.
        for (const QPoint at : {QPoint(std::max(0, sx - 2), image.height() / 2), QPoint(image.width() / 2, sy / 2)})
            if (at.x() < sx || at.y() < sy) {
                EXPECT_EQ(shell.Behind.pixel(at), image.pixel(at)) << "the same shell at " << at.x() << "," << at.y();
            }
    }
}

TEST_F(SnapDeviceLookTest, ALandscapePageLiesInTheTurnedDevice)
{
    MakeWorker(MtMobile, QSize(375, 667));
    TBrimPage *page = MakePage(QStringLiteral("L"), QSize(667, 375),
                               Controls({Probe("TL", 0, 0, 10, 10, Green), Probe("BR", 657, 365, 10, 10, Blue)}));
    // The orientation is set before loading, and the content size must then follow the page,
    // though the worker was made for 375 by 667.
    page->PageDocument()->SetScreenOrientation(MoLandscape);
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    ASSERT_EQ(Worker->GetContentSize(), QSizeF(667, 375));
    const TExportOptions o = LookOptions(SoIOS, SmNormal, 1);
    const QImage image = TExportBitmapUtil::SnapBitmapWithImg(Worker, o);
    // The portrait borders turned: the top border is now on the left.
    ASSERT_EQ(image.size(), QSize(879, 420));
    // The screen now starts at (106, 22), so this is one pixel inside it. Across, 667 plus 106 on
    // either side makes 879.
    EXPECT_EQ(Px(image, 107, 23), Green);
    EXPECT_NE(Px(image, 104, 28), Green);
    EXPECT_EQ(Px(image, 106 + 665, 22 + 373), Blue);
    // The band lies wholly within the left border, which is 106 wide, and more than half of it has
    // to be opaque.
    EXPECT_GT(Opaque(image, QRect(10, 150, 80, 100)), 80 * 100 / 2) << "the device picture left of the screen";
    EXPECT_EQ(TExportBitmapUtil::SnapShellPictures(Worker, o).Screen, QRectF(106, 22, 667, 375));
}

TEST_F(SnapDeviceLookTest, TheNotchPhoneCoversThePageOnlyWithItsNotch)
{
    for (const TShellDrawMode mode : {SmNormal, SmWireframe}) {
        SCOPED_TRACE(mode == SmNormal ? "pictures" : "wireframe");
        // The height of 812 is what brings up the notch phone, since the system and the mode are
        // the same as for 667. Red fills the whole page, so another colour inside the screen can
        // only come from the shell.
        ASSERT_NE(ShowPage(MtMobile, QSize(375, 812), {Probe("ALL", 0, 0, 375, 812, Red)}), nullptr);
        const TExportOptions o = LookOptions(SoIOS, mode, 1);
        const QImage image = TExportBitmapUtil::SnapBitmapWithImg(Worker, o);
        // The bezel-less phone: borders of 20 and 18 around a 375 by 812 screen.
        ASSERT_EQ(image.size(), QSize(415, 848));
        // Each corner is sampled two pixels inside the screen: 20 + 2 = 22 on the left, 20 + 375 -
        // 3 = 392 on the right. A rounded mask over the page would show here.
        for (const QPoint corner : {QPoint(22, 20), QPoint(392, 20), QPoint(22, 827), QPoint(392, 827)}) {
            EXPECT_EQ(Px(image, corner.x(), corner.y()), Red)
                << "the page's corner at " << corner.x() << "," << corner.y() << " is not covered";
        }
        EXPECT_EQ(Px(image, 207, 60), Red) << "below the notch";
        // This is page point (187, 4), at the middle of the top edge. The check at row 60 is 42
        // down the page and already clear of the notch.
        EXPECT_NE(Px(image, 207, 22), Red) << "the notch lies over the page";
        EXPECT_NE(qAlpha(Px(image, 10, 424)), 0) << "the frame beside the page";

        const TExportBitmapUtil::TShellPictures shell = TExportBitmapUtil::SnapShellPictures(Worker, o);
        EXPECT_EQ(shell.Screen, QRectF(20, 18, 375, 812));
        // The shells of the first test have no Over picture. Here it has to exist and be
        // transparent away from the notch, or it would hide the page when laid over it.
        ASSERT_FALSE(shell.Over.isNull()) << "the notch is a picture of its own";
        EXPECT_NE(qAlpha(shell.Over.pixel(207, 22)), 0);
        EXPECT_EQ(qAlpha(shell.Over.pixel(22, 20)), 0) << "the over picture holds the notch alone";
        EXPECT_EQ(qAlpha(shell.Over.pixel(207, 424)), 0);
    }
}

TEST_F(SnapDeviceLookTest, TheExportPathDrawsTheSameDevice)
{
    for (const QSize page : {QSize(375, 667), QSize(375, 812)}) {
        SCOPED_TRACE(page.height());
        const bool notch = page.height() == 812;
        // The green corner comes after the red fill in the list and lies on top of it.
        ASSERT_NE(ShowPage(MtMobile, page,
                           {Probe("ALL", 0, 0, page.width(), page.height(), Red), Probe("TL", 0, 0, 10, 10, Green)}),
                  nullptr);
        const TExportOptions o = LookOptions(SoIOS, SmNormal, 1);
        const QImage img = TExportBitmapUtil::SnapBitmapWithImg(Worker, o);
        QPointF offset;
        const QImage image = SnapBitmapWithExport(Worker, o, offset);
        ASSERT_EQ(image.size(), img.size());
        const QPoint screen = notch ? QPoint(20, 18) : QPoint(24, 106);
        // The offset is where the picture's top-left corner lies seen from the page, so it is
        // negative: (-24, -106) for the page of 667.
        EXPECT_EQ(offset, -QPointF(screen)) << "the picture starts the screen's offset before the page";
        EXPECT_EQ(Px(image, screen.x() + 1, screen.y() + 1), Green);
        EXPECT_NE(Px(image, screen.x() - 2, screen.y() + 5), Green);
        EXPECT_NE(Px(image, screen.x() + 5, screen.y() - 2), Green);
        EXPECT_EQ(Px(image, screen.x() + page.width() - 3, screen.y() + page.height() - 3), Red);
        // Column 3 is in the outer frame, where both drawing paths have to give the same pixel.
        EXPECT_EQ(Px(image, 3, image.height() / 2), Px(img, 3, image.height() / 2)) << "the same device";
        if (notch) {
            EXPECT_NE(Px(image, 207, 22), Red) << "the notch lies over the page";
        }
    }
}

TEST_F(SnapDeviceLookTest, TheWorkerKeepsItsEditorLookAndSize)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 812), {Probe("R", 10, 10, 50, 50, Red)}), nullptr);
    const QString before = SnapStateDump(Worker);
    // Size and padding are kept apart because the state dump does not hold them, and a different
    // shell could change both.
    const QSizeF size = Worker->Size();
    const TBounds padding = Worker->ShellFramePadding();
    const QImage image = TExportBitmapUtil::SnapBitmapWithImg(Worker, LookOptions(SoIOS, SmNormal, 1));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(SnapStateDump(Worker), before);
    EXPECT_EQ(Worker->Size(), size);
    EXPECT_EQ(Worker->ShellFramePadding(), padding);
    // The pictures asked for an iOS shell, but the worker's own frame still has to be the Android
    // outline it started with.
    EXPECT_EQ(Worker->ShellFrame()->ShellOS(), SoAndroid);
    EXPECT_EQ(Worker->ShellFrame()->ShellDrawModel(), SmWireframe);
    ASSERT_FALSE(SnapExportBitmap(Worker, LookOptions(SoIOS, SmWireframe, 2)).isNull());
    EXPECT_EQ(SnapStateDump(Worker), before) << "the export path too";
    EXPECT_EQ(Worker->Size(), size);

    // The defaults are the editor's own look, drawn as the worker draws it.
    TExportOptions editor = LookOptions(SoAndroid, SmWireframe, 1);
    // Asked for the worker's own look, the picture has exactly the worker's size, and its left
    // border shows the grey that the device looks must not have.
    const QImage outline = TExportBitmapUtil::SnapBitmapWithImg(Worker, editor);
    EXPECT_EQ(outline.size(), QSize(qRound(Worker->Width()), qRound(Worker->Height())));
    EXPECT_EQ(Px(outline, 5, outline.height() / 2), 0xFF666666u);
}

} // namespace
