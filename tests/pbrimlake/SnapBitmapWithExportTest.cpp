// The page picture of the export path: the worker or its page painted as one
// control, the offset it answers, the visibility pass and the limits.
#include "SnapshotFixture.h"

#include "talvik/TalvikError.h"

namespace {

using namespace snapfixture;

// Each test shows a page with ShowPage, paints it through Snap and then compares sizes and single
// pixels. Expected pixels are worked out from page coordinates plus the shift that shell, overhang
// or crop gives the picture.
class SnapExportTest : public SnapshotTest
{
protected:
    // The border would recolour edge pixels and a transparent background would clear the page, so
    // both are switched off here. A test then turns on just the options it is about.
    static TExportOptions Plain()
    {
        TExportOptions o;
        o.IsIncludeBorderLine = false;
        o.SetIsTransparentBackground(false);
        return o;
    }
    QImage Snap(const TExportOptions &AOptions, QPointF *AOffset = nullptr)
    {
        // The start value is one that no expected offset equals, so a routine that left the offset
        // unwritten would fail the comparison instead of passing as 0,0.
        QPointF offset(-999, -999);
        QImage image = SnapBitmapWithExport(Worker, AOptions, offset);
        if (AOffset)
            *AOffset = offset;
        return image;
    }
};

TEST_F(SnapExportTest, AComponentLeftOfTheShellWidensThePictureByItsOverhang)
{
    // The page is shown twice: empty first, because the probe's position in the second call is
    // worked out from the shell padding read in between.
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {}), nullptr);
    const TBounds s = Worker->ShellFramePadding();
    // The worker's left edge lies at page x -s.Left, so a probe starting at -s.Left - 50 sticks
    // out by 50. Being 30 wide, it fills picture columns 0 to 29, columns 30 to 49 stay empty, and
    // the worker starts at column 50.
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {Probe("R", -s.Left - 50, 100, 30, 30, Red)}), nullptr);
    TExportOptions o = Plain();
    o.IsIncludeDeviceShell = true;
    o.IsIncludeOverBoundsComs = true;
    QPointF offset;
    const QImage image = Snap(o, &offset);
    EXPECT_EQ(image.size(), QSize(qRound(Worker->Width()) + 50, qRound(Worker->Height())));
    // With the shell in the picture the expected offset is the shell's own corner seen from the
    // page. The 50 of overhang is not part of it, while in the picture without a shell below the
    // overhang itself is the offset.
    EXPECT_EQ(offset, QPointF(-s.Left, -s.Top));
    EXPECT_EQ(Px(image, 15, qRound(s.Top) + 115), Red);
    // Column 40 lies in the gap between probe and worker. It must be fully clear even though the
    // options ask for an opaque background, so that background belongs to the page and not to the
    // whole picture.
    EXPECT_EQ(Px(image, 40, qRound(s.Top) + 115), 0u);
    EXPECT_EQ(Px(image, 50 + qRound(s.Left) + 10, qRound(s.Top) + 10), PageColor) << "the page, 50 to the right";
}

TEST_F(SnapExportTest, ComponentsAboveAMobilePageMoveItDown)
{
    // The probe covers page rows -40 to 19, so it starts above the page and ends on it. Picture
    // row 0 is page row -40: row 5 is page row -35, row 20 is still above the page, and row 45 is
    // page row 5.
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {Probe("R", 10, -40, 20, 60, Red)}), nullptr);
    TExportOptions o = Plain();
    o.IsIncludeOverBoundsComs = true;
    QPointF offset;
    const QImage image = Snap(o, &offset);
    const QSizeF page = Worker->GetContentSize();
    EXPECT_EQ(image.size(), QSize(qRound(page.width()), qRound(page.height()) + 40));
    EXPECT_EQ(offset, QPointF(0, -40));
    EXPECT_EQ(Px(image, 15, 5), Red);
    EXPECT_EQ(Px(image, 100, 20), 0u) << "above the page";
    EXPECT_EQ(Px(image, 100, 45), PageColor) << "the page starts 40 down";
}

TEST_F(SnapExportTest, PictureSizes)
{
    struct Case
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        QStringList Controls;
        std::function<void(TExportOptions &)> Set;
        // The expected size is a function because the worker's width and height are known only
        // once the case's own page is shown.
        std::function<QSize(TBrimPageWorker *)> Size;
    };
    // The limit scales both sides: 8000 by 100 is brought to 6000 wide, a factor of 0.75, which
    // makes the height 75. A blank page's picture starts at its components, so one at 6500 or at
    // -300 gives a picture just its own size. A web page keeps the worker's width and takes its
    // height from the content, 250 here, or 100 when it is empty.
    const Case cases[] = {
        {"an empty blank page", MtBlank, QSize(800, 600), {}, {}, [](TBrimPageWorker *) { return QSize(100, 100); }},
        {"an empty web page", MtWeb, QSize(800, 600), {}, {},
         [](TBrimPageWorker *w) { return QSize(qRound(w->Width()), 100); }},
        {"a web page as high as its content", MtWeb, QSize(800, 600), {Probe("R", 0, 0, 50, 250, Red)}, {},
         [](TBrimPageWorker *w) { return QSize(qRound(w->Width()), 250); }},
        {"a mobile page with its shell", MtMobile, QSize(375, 667), {Probe("R", 0, 0, 50, 50, Red)},
         [](TExportOptions &o) { o.IsIncludeDeviceShell = true; },
         [](TBrimPageWorker *w) { return QSize(qRound(w->Width()), qRound(w->Height())); }},
        {"custom at scale 2", MtCustom, QSize(300, 200), {}, [](TExportOptions &o) { o.Scale = 2; },
         [](TBrimPageWorker *) { return QSize(600, 400); }},
        {"blank wider than the limit", MtBlank, QSize(800, 600), {Probe("R", 0, 0, 8000, 100, Red)}, {},
         [](TBrimPageWorker *) { return QSize(6000, 75); }},
        {"blank far right starts at its component", MtBlank, QSize(800, 600), {Probe("R", 6500, 6500, 100, 100, Red)},
         {}, [](TBrimPageWorker *) { return QSize(100, 100); }},
        {"blank far up-left", MtBlank, QSize(800, 600), {Probe("R", -300, -300, 100, 50, Red)}, {},
         [](TBrimPageWorker *) { return QSize(100, 50); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(ShowPage(c.Platform, c.Page, c.Controls), nullptr);
        TExportOptions o = Plain();
        // Calling an empty std::function throws, and most rows leave this one empty.
        if (c.Set)
            c.Set(o);
        const QImage image = Snap(o);
        EXPECT_EQ(image.size(), c.Size(Worker));
        // On a blank page with one component the picture is that component alone, so its middle
        // must be red wherever the component lay and however far it was scaled down. The empty
        // blank page has nothing to probe.
        if (!c.Controls.isEmpty() && c.Platform == MtBlank) {
            EXPECT_EQ(Px(image, image.width() / 2, image.height() / 2), Red);
        }
    }
}

TEST_F(SnapExportTest, TransparentPagesPaintOnlyThePageOnAClearWorker)
{
    for (TBrimPlatform platform : {MtBlank, MtWeb, MtCustom}) {
        SCOPED_TRACE(platform);
        ASSERT_NE(ShowPage(platform, QSize(300, 200),
                           {Probe("R", 10, 10, 20, 20, Red), Probe("S", 200, 150, 20, 20, Red)}),
                  nullptr);
        // A colour found nowhere else in the test shows both that it is replaced while drawing and
        // that exactly this value comes back afterwards.
        Worker->Params()->SetBackgroundColor(0xFF123456);
        // Zero differs from the expected 0x00FFFFFF, so the check below also fails if no probe was
        // drawn at all.
        quint32 during = 0;
        // The swapped colour exists only while the picture is being painted, so it has to be read
        // from inside a probe's own drawing.
        TSnapProbeCom::OnDraw = [&] { during = Worker->Params()->BackgroundColor(); };
        TExportOptions o = Plain();
        o.SetIsTransparentBackground(true);
        const QImage image = Snap(o);
        EXPECT_EQ(during, 0x00FFFFFFu);
        EXPECT_EQ(Worker->Params()->BackgroundColor(), 0xFF123456u);
        ASSERT_GT(image.width(), 100);
        ASSERT_GT(image.height(), 80);
        EXPECT_EQ(qAlpha(Px(image, 100, 80)), 0) << "no worker around the page";
        // A blank picture starts at the components' top left corner, here 10,10, so the page point
        // 205,155 inside the second probe lands at 195,145. Web and custom pictures start at the
        // page's origin and need no shift.
        const QPoint second = platform == MtBlank ? QPoint(195, 145) : QPoint(205, 155);
        EXPECT_EQ(Px(image, second.x(), second.y()), Red);
        TSnapProbeCom::OnDraw = nullptr;
    }
}

TEST_F(SnapExportTest, AMarkupLeavingThePageIsLeftOutUnlessAsked)
{
    // Both markups leave the 300 wide page: M spans -20 to 20, and N, placed relative to its group
    // at 100, spans 100 to 500. Only M stands on its own, and only M is expected to be left out.
    const QStringList controls{
        Markup("M", -20, 10, 40, 40, Blue),
        QStringLiteral("<control controlID=\"G\" controlTypeID=\"__group__\" x=\"100\" y=\"100\" w=\"400\" h=\"60\" "
                       "zOrder=\"1\"><opacity>1</opacity>"
                       "<groupChildrenDescriptors>")
            + Markup("N", 0, 0, 400, 60, Green) + QStringLiteral("</groupChildrenDescriptors></control>")};
    ASSERT_NE(ShowPage(MtBlank, QSize(300, 300), controls), nullptr);
    Worker->Params()->SetIsDisplayCommentComs(true);
    TExportOptions o = Plain();
    QPointF offset;
    QImage image = Snap(o, &offset);
    // The offset is the page position of the picture's corner, so its negative is where the page's
    // origin lands in the picture. Adding a page coordinate to it gives the pixel to probe.
    const QPoint origin = (-offset).toPoint();
    EXPECT_NE(Px(image, origin.x() + 10, origin.y() + 30), Blue) << "left out";
    EXPECT_EQ(Px(image, origin.x() + 350, origin.y() + 130), Green) << "inside a group it stays";
    // Leaving the markup out works through its visibility, which must be back once the picture is
    // done, or the markup would vanish from the editor.
    EXPECT_TRUE(Com("M")->Visible()) << "and it comes back";

    // The same page is painted again, now with the markup asked for, and the offset is taken anew
    // because it belongs to one picture only.
    o.IsIncludeOverBoundsCommentComs = true;
    image = Snap(o, &offset);
    EXPECT_EQ(Px(image, (-offset).toPoint().x() + 10, (-offset).toPoint().y() + 30), Blue);
}

TEST_F(SnapExportTest, BorderAndWatermark)
{
    // A black probe fills the whole 600 by 200 picture, so the dark grey border and the watermark
    // are the only things that can differ from the plain picture.
    ASSERT_NE(ShowPage(MtBlank, QSize(800, 600), {Probe("K", 0, 0, 600, 200, 0xFF000000)}), nullptr);
    TExportOptions o = Plain();
    // The plain picture has to be taken before the border and the watermark are switched on, as it
    // is the reference for the pixel comparison.
    QImage plain = Snap(o);
    ASSERT_EQ(plain.size(), QSize(600, 200));
    o.IsIncludeBorderLine = true;
    o.Watermark = QStringLiteral("  DRAFT  ");
    const QImage marked = Snap(o);
    EXPECT_EQ(Px(marked, 0, 100), 0xFF303030);
    EXPECT_EQ(Px(marked, 599, 100), 0xFF303030);
    EXPECT_EQ(Px(marked, 300, 199), 0xFF303030);
    // The outermost ring of pixels is skipped because the border lies there. A changed pixel
    // counts as text inside the expected box, columns from 30 and rows 110 to 169, and as a stray
    // one elsewhere. The text's exact pixels depend on the font, so only a minimum is asked for.
    int changed = 0;
    int outside = 0;
    for (int y = 1; y < 199; ++y)
        for (int x = 1; x < 599; ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y))
                (x >= 30 && y >= 110 && y < 170 ? changed : outside)++;
    EXPECT_GT(changed, 50) << "the text at the bottom left";
    EXPECT_EQ(outside, 0);
}

// The border runs along the picture's edges whatever the scale and wherever
// the picture starts (the rectangle the routine was first given follows the
// edges only at scale 1 on a page that starts at its origin), at least one
// pixel thick.
TEST_F(SnapExportTest, TheBorderRunsAlongThePicturesEdgesAtAnyScale)
{
    struct Case
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        QStringList Controls;
        float Scale;
        QSize Size;
        int Thickness;
    };
    // The thickness follows the scale, 2 at scale 2 and 3 at scale 3, but 0.4 is raised to one
    // pixel. The component at -30 widens the 375 wide phone picture to 405, so there the left
    // border must run along column 0 and not along the page's edge.
    const Case cases[] = {
        {"blank at scale 2", MtBlank, QSize(800, 600), {Probe("K", 0, 0, 600, 200, Red)}, 2, QSize(1200, 400), 2},
        {"blank at scale 0.4", MtBlank, QSize(800, 600), {Probe("K", 0, 0, 600, 200, Red)}, 0.4f, QSize(240, 80), 1},
        {"phone with a component left of the page", MtMobile, QSize(375, 667),
         {Probe("K", -30, 10, 60, 60, Red)}, 1, QSize(405, 667), 1},
        {"phone at scale 3", MtMobile, QSize(375, 667), {Probe("K", 10, 10, 60, 60, Red)}, 3, QSize(1125, 2001), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(ShowPage(c.Platform, c.Page, c.Controls), nullptr);
        TExportOptions o = Plain();
        o.IsIncludeOverBoundsComs = true;
        o.IsIncludeBorderLine = true;
        o.Scale = c.Scale;
        const QImage image = Snap(o);
        ASSERT_EQ(image.size(), c.Size);
        const int w = image.width();
        const int h = image.height();
        // Each pass goes one pixel further in from all four sides, at the middle of each side, so
        // a border that is too thin or shifted inwards fails with the depth named.
        for (int i = 0; i < c.Thickness; ++i) {
            EXPECT_EQ(Px(image, i, h / 2), 0xFF303030) << "left, " << i;
            EXPECT_EQ(Px(image, w - 1 - i, h / 2), 0xFF303030) << "right, " << i;
            EXPECT_EQ(Px(image, w / 2, i), 0xFF303030) << "top, " << i;
            EXPECT_EQ(Px(image, w / 2, h - 1 - i), 0xFF303030) << "bottom, " << i;
        }
        // The first pixel beyond the expected thickness must already be picture content, which
        // catches a border that is too thick.
        EXPECT_NE(Px(image, c.Thickness, h / 2), 0xFF303030u) << "no thicker";
        EXPECT_NE(Px(image, w - 1 - c.Thickness, h / 2), 0xFF303030u);
    }
}

// The worker's own screenshot command draws the page as the export path
// does: its options come in as the command's flags.
TEST_F(SnapExportTest, TheWorkersScreenshotCommandDrawsTheExportPathPicture)
{
    struct Case
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        // The controls are made from the shell padding, since the first row places its probe
        // relative to the shell, whose size is known only after a page has been shown.
        std::function<QStringList(const TBounds &)> Controls;
        bool OnlyContent;
        bool Transparent;
        bool OutComments;
        std::function<void(const QImage &, const TBounds &)> Check;
    };
    // Declared outside the table because the shared check reads it while the loop below resets it
    // and the drawing hook writes it.
    quint32 during = 0;
    // One check serves three platforms, so its pixels suit both picture origins. Pixel 15,15 is
    // page point 15,15 on web and custom pages and 25,25 on a blank one that starts at 10,10, and
    // both lie inside the probe spanning 10 to 30.
    const auto transparentPage = [&, this](const QImage &AImage, const TBounds &) {
        EXPECT_EQ(during, 0x00FFFFFFu) << "the worker's colour while drawing";
        EXPECT_EQ(Worker->Params()->BackgroundColor(), 0xFF123456u) << "and its own colour afterwards";
        ASSERT_GT(AImage.width(), 100);
        ASSERT_GT(AImage.height(), 80);
        EXPECT_EQ(qAlpha(Px(AImage, 100, 80)), 0) << "no worker around the page";
        EXPECT_EQ(Px(AImage, 15, 15), Red);
    };
    const QStringList twoProbes{Probe("R", 10, 10, 20, 20, Red), Probe("S", 200, 150, 20, 20, Red)};
    // Together the two span -20 to 150 across and 10 to 150 down, hence the 170 by 140 picture.
    // Its pixel 10,20 is page point -10,30, inside the markup but outside the page.
    const QStringList markupOff{Markup("M", -20, 10, 40, 40, Blue), Probe("R", 100, 100, 50, 50, Red)};
    const Case cases[] = {
        {"a phone with its shell and a component 50 left of the shell", MtMobile, QSize(375, 667),
         [](const TBounds &s) { return QStringList{Probe("R", -s.Left - 50, 100, 30, 30, Red)}; }, false, false,
         false,
         [this](const QImage &AImage, const TBounds &s) {
             EXPECT_EQ(AImage.size(), QSize(qRound(Worker->Width()) + 50, qRound(Worker->Height())));
             EXPECT_EQ(Px(AImage, 15, qRound(s.Top) + 115), Red);
             EXPECT_EQ(Px(AImage, 40, qRound(s.Top) + 115), 0u) << "between the component and the worker";
             EXPECT_EQ(Px(AImage, 50 + qRound(s.Left) + 10, qRound(s.Top) + 10), PageColor)
                 << "the worker drawn 50 from the left";
         }},
        {"a phone without its shell and components 40 above the page", MtMobile, QSize(375, 667),
         [](const TBounds &) { return QStringList{Probe("R", 10, -40, 20, 60, Red)}; }, true, false, false,
         [this](const QImage &AImage, const TBounds &) {
             const QSizeF page = Worker->GetContentSize();
             EXPECT_EQ(AImage.size(), QSize(qRound(page.width()), qRound(page.height()) + 40));
             EXPECT_EQ(Px(AImage, 15, 5), Red);
             EXPECT_EQ(Px(AImage, 100, 20), 0u) << "above the page";
             EXPECT_EQ(Px(AImage, 100, 45), PageColor) << "the page drawn 40 down";
         }},
        {"an empty blank page", MtBlank, QSize(800, 600), [](const TBounds &) { return QStringList(); }, true, false,
         false, [](const QImage &AImage, const TBounds &) { EXPECT_EQ(AImage.size(), QSize(100, 100)); }},
        {"an empty web page", MtWeb, QSize(800, 600), [](const TBounds &) { return QStringList(); }, true, false,
         false,
         [this](const QImage &AImage, const TBounds &) {
             EXPECT_EQ(AImage.size(), QSize(qRound(Worker->Width()), 100));
         }},
        {"a transparent blank page", MtBlank, QSize(300, 200), [&](const TBounds &) { return twoProbes; }, true, true,
         false, transparentPage},
        {"a transparent web page", MtWeb, QSize(300, 200), [&](const TBounds &) { return twoProbes; }, true, true,
         false, transparentPage},
        {"a transparent custom page", MtCustom, QSize(300, 200), [&](const TBounds &) { return twoProbes; }, true,
         true, false, transparentPage},
        {"a markup leaving the page", MtBlank, QSize(300, 300), [&](const TBounds &) { return markupOff; }, true,
         false, false,
         [this](const QImage &AImage, const TBounds &) {
             ASSERT_EQ(AImage.size(), QSize(170, 140)) << "the picture still covers where it lies";
             EXPECT_NE(Px(AImage, 10, 20), Blue) << "left out of the picture";
             EXPECT_EQ(Px(AImage, 140, 110), Red);
             EXPECT_TRUE(Com("M")->Visible()) << "and shown again afterwards";
         }},
        {"a markup leaving the page, asked for", MtBlank, QSize(300, 300), [&](const TBounds &) { return markupOff; },
         true, false, true,
         [this](const QImage &AImage, const TBounds &) {
             ASSERT_EQ(AImage.size(), QSize(170, 140));
             EXPECT_EQ(Px(AImage, 10, 20), Blue);
             EXPECT_TRUE(Com("M")->Visible());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(ShowPage(c.Platform, c.Page, {}), nullptr);
        const TBounds s = Worker->ShellFramePadding();
        ASSERT_NE(ShowPage(c.Platform, c.Page, c.Controls(s)), nullptr);
        Worker->Params()->SetIsDisplayCommentComs(true);
        if (c.Transparent)
            Worker->Params()->SetBackgroundColor(0xFF123456);
        // Cleared for every row, so that a row in which nothing is drawn cannot pass on the colour
        // seen by the row before.
        during = 0;
        TSnapProbeCom::OnDraw = [&, this] { during = Worker->Params()->BackgroundColor(); };
        // Three flags vary by row: content without shell, transparent background and markups
        // beyond the page. The scale and the remaining flags stay the same throughout.
        const QImage image = Worker->CreateScreenShotByScale(1.0f, nullptr, c.OnlyContent, c.Transparent, false, true,
                                                             true, c.OutComments);
        // The hook refers to this test's locals, so it is taken off before the assertion that may
        // leave the test early.
        TSnapProbeCom::OnDraw = nullptr;
        ASSERT_FALSE(image.isNull());
        c.Check(image, s);
        EXPECT_FALSE(Worker->IsPreview()) << "back to editing";
    }
}

TEST_F(SnapExportTest, FailuresAreLoggedAndRaisedAfterTheRestore)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {Probe("R", 10, 10, 20, 20, Red)}), nullptr);
    TExportOptions o = Plain();
    o.Scale = 0;
    EXPECT_THROW(Snap(o), ETalvikError);
    // Set only after the scale error was provoked, so the first failure comes from the scale alone
    // and the second from a component that throws in the middle of drawing.
    TSnapProbeCom::FailDrawing = true;
    EXPECT_THROW(Snap(Plain()), std::exception);
    // The drawing failed halfway, yet the worker must be out of preview again. The exception may
    // reach the caller only after the state is put back.
    EXPECT_FALSE(Worker->IsPreview());
}

} // namespace
