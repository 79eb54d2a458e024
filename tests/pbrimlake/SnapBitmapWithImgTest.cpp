// The page picture of image files: sizes, scales and where page, shell,
// components and markups land, probed pixel by pixel.
#include "SnapshotFixture.h"

#include "components/basic/UBrimBasicComs.h"
#include "talvik/TalvikError.h"

#include <QtMath>

namespace {

using namespace snapfixture;

// Each test shows a page, paints it through Snap and probes the result. Besides the image, the
// routine answers the scale it really used, which can differ from the one asked for when a fixed
// width, a fitted width or the size limit applies.
class SnapImgTest : public SnapshotTest
{
protected:
    // Border and transparency are off, so edge pixels and bare page areas keep the page's colour
    // unless a test asks otherwise.
    static TExportOptions Plain()
    {
        TExportOptions o;
        o.IsIncludeBorderLine = false;
        o.SetIsTransparentBackground(false);
        return o;
    }
    QImage Snap(const TExportOptions &AOptions, float *AScale = nullptr)
    {
        // No picture has a negative scale, so -1 left standing shows that the routine never wrote
        // its answer.
        float scale = -1;
        QImage image = TExportBitmapUtil::SnapBitmapWithImg(Worker, AOptions, scale);
        if (AScale)
            *AScale = scale;
        return image;
    }
};

// The setters depend on their order. JPEG forces the background opaque and ignores a request for
// transparency while it is set, and going back to PNG does not bring the earlier choice back.
// Transparency must therefore be set after the type.
TEST_F(SnapImgTest, JpegMakesTheBackgroundOpaqueUntilPngAgain)
{
    TExportOptions o;
    EXPECT_TRUE(o.IsTransparentBackground());
    o.SetBitmapType(BtJPG);
    EXPECT_FALSE(o.IsTransparentBackground());
    o.SetIsTransparentBackground(true);
    EXPECT_FALSE(o.IsTransparentBackground());
    o.SetBitmapType(BtPNG);
    EXPECT_FALSE(o.IsTransparentBackground()) << "the forced value stays until set again";
    o.SetIsTransparentBackground(true);
    EXPECT_TRUE(o.IsTransparentBackground());
}

struct ImgSizeCase
{
    const char *Name;
    TBrimPlatform Platform;
    QSize Page;
    QStringList Controls;
    std::function<void(TExportOptions &)> Set;
    QSize Size;
    float Scale; // < 0: not checked
};

TEST_F(SnapImgTest, SizesAndScales)
{
    // A width of 750 on a 375 wide page means scale 2. On the 4000 high page that would give 8000
    // rows, so the limit of 6000 lowers the scale to 1.5 and the width to 562. In the same way
    // 5000 at scale 2 ends at 6000, scale 1.2. Margins are left, top, right, bottom: 200 + 10 + 30
    // and 100 + 20 + 40 give 240 by 160. A markup at -40 widens the phone picture to 415, while a
    // plain component past the edge does not.
    const ImgSizeCase cases[] = {
        {"mobile at a fixed width", MtMobile, QSize(375, 667), {Probe("R", 0, 0, 375, 667, Red)},
         [](TExportOptions &o) { o.Width = 750; }, QSize(750, 1334), 2.0f},
        {"a page too tall for the fixed width", MtMobile, QSize(375, 4000), {},
         [](TExportOptions &o) { o.Width = 750; }, QSize(562, 6000), 1.5f},
        {"blank components of 5000 at scale 2", MtBlank, QSize(800, 600), {Probe("R", 0, 0, 5000, 5000, Red)},
         [](TExportOptions &o) { o.Scale = 2; }, QSize(6000, 6000), 1.2f},
        {"an empty blank page", MtBlank, QSize(800, 600), {}, [](TExportOptions &o) { o.Scale = 3; },
         QSize(100, 100), -1},
        {"blank used area with margins", MtBlank, QSize(800, 600), {Probe("R", 100, 50, 40, 30, Red)},
         [](TExportOptions &o) { o.Margin = QMarginsF(5, 5, 5, 5); }, QSize(50, 40), 1.0f},
        {"blank without the used area", MtBlank, QSize(800, 600), {Probe("R", 100, 50, 40, 30, Red)},
         [](TExportOptions &o) { o.IsExportValidRect = false; }, QSize(800, 600), 1.0f},
        {"custom with margins", MtCustom, QSize(200, 100), {},
         [](TExportOptions &o) { o.Margin = QMarginsF(10, 20, 30, 40); }, QSize(240, 160), 1.0f},
        {"a component off a mobile page does not widen", MtMobile, QSize(375, 667),
         {Probe("R", 350, 10, 100, 50, Red)}, {}, QSize(375, 667), 1.0f},
        {"a markup off a mobile page widens", MtMobile, QSize(375, 667), {Markup("M", -40, 100, 30, 30, Blue)}, {},
         QSize(415, 667), 1.0f},
    };
    for (const ImgSizeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(ShowPage(c.Platform, c.Page, c.Controls), nullptr);
        TExportOptions o = Plain();
        if (c.Set)
            c.Set(o);
        float scale = -1;
        const QImage image = Snap(o, &scale);
        EXPECT_EQ(image.size(), c.Size);
        // The empty blank page gives 100 by 100 although scale 3 is asked for, so its row carries
        // a negative scale and only the size is compared.
        if (c.Scale >= 0) {
            EXPECT_NEAR(scale, c.Scale, 1e-5);
        }
    }
}

TEST_F(SnapImgTest, EmptyWebPageIsAsWideAsTheWorkerAndAsHighAsTheScale)
{
    ASSERT_NE(ShowPage(MtWeb, QSize(1000, 600), {}), nullptr);
    TExportOptions o = Plain();
    o.Scale = 2;
    const QImage image = Snap(o);
    // An empty web page counts as one unit high, which makes two rows at scale 2, and the width is
    // rounded up rather than to the nearest. The export path's picture of such a page is 100 high
    // instead.
    EXPECT_EQ(image.size(), QSize(qCeil(Worker->Width() * 2), 2));
    // Row 1 is the last of the two rows, so the page colour must reach the bottom.
    EXPECT_EQ(Px(image, 10, 1), PageColor);
}

TEST_F(SnapImgTest, WhereThingsLand)
{
    // A position is in picture pixels, after scaling, margins and any shift by an overhang. The
    // colour 0 stands for a fully clear pixel.
    struct Probed
    {
        QPoint At;
        QRgb Color;
    };
    struct Case
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        QStringList Controls;
        std::function<void(TExportOptions &)> Set;
        std::vector<Probed> Probes;
    };
    // At width 750 everything doubles, so the probe at 100 to 150 fills 200 to 300. A markup at
    // -40 moves the page 40 right: the markup ends at column 30, column 35 is clear and column 45
    // is page. One at -30 moves the page 30 down, and row 696 is its last. With margins of 5 the
    // blank picture starts at 95,45, so pixel 25,20 is page point 120,65. The JPEG row has the
    // same layout as the markup at -40, but its clear corner turns white.
    const Case cases[] = {
        {"the fixed width scales the page", MtMobile, QSize(375, 667), {Probe("R", 100, 100, 50, 50, Red)},
         [](TExportOptions &o) { o.Width = 750; }, {{{210, 210}, Red}, {{310, 310}, PageColor}, {{190, 210}, PageColor}}},
        {"a markup left of the page moves the page right", MtMobile, QSize(375, 667),
         {Markup("M", -40, 100, 30, 30, Blue)}, {},
         {{{15, 115}, Blue}, {{35, 115}, 0}, {{45, 5}, PageColor}, {{5, 5}, 0}}},
        {"a component off the page is cut at the edge", MtMobile, QSize(375, 667),
         {Probe("R", 350, 10, 100, 50, Red)}, {}, {{{372, 20}, Red}, {{340, 20}, PageColor}}},
        {"a markup above the page moves the page down", MtMobile, QSize(375, 667),
         {Markup("M", 10, -30, 20, 20, Blue)}, {},
         {{{15, 5}, Blue}, {{200, 35}, PageColor}, {{200, 25}, 0}, {{200, 696}, PageColor}}},
        {"markups left out", MtMobile, QSize(375, 667), {Markup("M", 10, 10, 50, 50, Blue)},
         [](TExportOptions &o) { o.IsIncludeCommentComs = false; }, {{{20, 20}, PageColor}}},
        {"custom margins", MtCustom, QSize(200, 100), {Probe("R", 0, 0, 10, 10, Red)},
         [](TExportOptions &o) { o.Margin = QMarginsF(10, 20, 30, 40); },
         {{{15, 25}, Red}, {{5, 5}, PageColor}, {{235, 155}, PageColor}}},
        {"blank used area", MtBlank, QSize(800, 600), {Probe("R", 100, 50, 40, 30, Red)},
         [](TExportOptions &o) { o.Margin = QMarginsF(5, 5, 5, 5); }, {{{25, 20}, Red}, {{2, 2}, PageColor}}},
        {"web used area with margins and a left overhang", MtWeb, QSize(400, 300), {Probe("R", -20, 10, 50, 50, Red)},
         [](TExportOptions &o) { o.Margin = QMarginsF(0, 5, 0, 5); },
         {{{5, 20}, Red}, {{40, 20}, Red}, {{60, 20}, PageColor}}},
        {"transparent leaves the page clear", MtMobile, QSize(375, 667), {Probe("R", 10, 10, 10, 10, Red)},
         [](TExportOptions &o) { o.SetIsTransparentBackground(true); }, {{{15, 15}, Red}, {{100, 100}, 0}}},
        {"the border line", MtMobile, QSize(375, 667), {},
         [](TExportOptions &o) { o.IsIncludeBorderLine = true; },
         {{{0, 100}, 0xFF303030}, {{374, 300}, 0xFF303030}, {{200, 0}, 0xFF303030}, {{2, 2}, PageColor}}},
        {"hot spots are left out", MtMobile, QSize(375, 667), {WithType(Probe("S", 10, 10, 20, 20, Red), "HotSpot")},
         {}, {{{20, 20}, PageColor}}},
        {"jpeg paints white where nothing is", MtMobile, QSize(375, 667), {Markup("M", -40, 100, 30, 30, Blue)},
         [](TExportOptions &o) { o.SetBitmapType(BtJPG); }, {{{5, 5}, 0xFFFFFFFF}, {{45, 5}, PageColor}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(ShowPage(c.Platform, c.Page, c.Controls), nullptr);
        TExportOptions o = Plain();
        if (c.Set)
            c.Set(o);
        const QImage image = Snap(o);
        // Stops here on a failed picture, since a null image has no pixels to probe.
        ASSERT_FALSE(image.isNull());
        for (const Probed &p : c.Probes) {
            // The colours keep their alpha in this comparison, so a clear pixel does not pass for
            // opaque black.
            EXPECT_EQ(QColor::fromRgba(Px(image, p.At.x(), p.At.y())), QColor::fromRgba(p.Color))
                << "at " << p.At.x() << "," << p.At.y();
        }
    }
}

TEST_F(SnapImgTest, TheShellAroundTheWorker)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {}), nullptr);
    const TBounds s = Worker->ShellFramePadding();
    // The probes below need a shell wide enough that column 5 lies in it and that half its width
    // still leaves room to look at.
    ASSERT_GT(s.Left, 10);
    const int sl = static_cast<int>(s.Left);
    const int st = static_cast<int>(s.Top);
    // Component and markup both start half a shell width left of the page and end 20 inside it.
    // They differ only in kind and height, so a difference between them comes from the clipping.
    const int half = sl / 2;
    // A component reaching into the shell is cut at the page; a markup is not.
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667),
                       {Probe("R", -half, 100, half + 20, 20, Red), Markup("M", -half, 300, half + 20, 20, Blue)}),
              nullptr);
    TExportOptions o = Plain();
    o.IsIncludeDeviceShell = true;
    const QImage image = Snap(o);
    EXPECT_EQ(image.size(), QSize(qRound(Worker->Width()), qRound(Worker->Height())));
    EXPECT_EQ(Px(image, 5, image.height() / 2), 0xFF666666) << "the shell";
    // This column is page x -half / 2, within the component's own span but left of the page.
    // Seeing the shell's grey here proves the cut, and the same column 200 rows lower must show
    // the markup.
    EXPECT_EQ(Px(image, sl - half / 2, st + 110), 0xFF666666) << "the component stops at the page";
    EXPECT_EQ(Px(image, sl + 5, st + 110), Red);
    EXPECT_EQ(Px(image, sl - half / 2, st + 310), Blue) << "the markup reaches into the shell";
    EXPECT_EQ(Px(image, sl + 100, st + 200), PageColor);
}

TEST_F(SnapImgTest, AMarkupBeyondTheShellWidensByItsOverhang)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {}), nullptr);
    // The padding is cut to whole numbers so that the markup made from it starts on a whole page
    // unit.
    const float sl = std::trunc(Worker->ShellFramePadding().Left);
    const float st = std::trunc(Worker->ShellFramePadding().Top);
    // The markup sticks out 50 beyond the shell and is 30 wide, so it fills columns 0 to 29, the
    // gap runs to 49 and the shell begins at 50. No option has to ask for it, unlike components
    // beyond the page in the export path's picture.
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {Markup("M", -sl - 50, 100, 30, 30, Blue)}), nullptr);
    TExportOptions o = Plain();
    o.IsIncludeDeviceShell = true;
    const QImage image = Snap(o);
    EXPECT_EQ(image.size(), QSize(qRound(Worker->Width()) + 50, qRound(Worker->Height())));
    EXPECT_EQ(Px(image, 15, st + 115), Blue);
    EXPECT_EQ(Px(image, 40, st + 115), 0u) << "nothing between the markup and the shell";
    EXPECT_EQ(Px(image, 55, image.height() / 2), 0xFF666666) << "the shell starts 50 from the left";
}

// A picture of the top rows only (the recent-project thumbnail's) is the top
// of the whole picture, drawn from the components that reach into the rows.
TEST_F(SnapImgTest, TheTopRowsAloneAreTheTopOfTheWholePicture)
{
    // At half scale the components cover rows 5 to 24, 85 to 134 and 300 to 319. A limit of 100
    // rows therefore holds the first wholly, cuts the second and misses the third.
    ASSERT_NE(ShowPage(MtWeb, QSize(400, 2000),
                       {Probe("Top", 10, 10, 100, 40, Red), Probe("Across", 150, 170, 60, 100, Green),
                        Probe("Below", 10, 600, 100, 40, Blue)}),
              nullptr);
    TExportOptions o = Plain();
    o.Scale = 0.5f;
    // As deep as the lowest component (320 at half scale).
    const QImage whole = Snap(o);
    ASSERT_EQ(whole.height(), 320);
    int draws = 0;
    // Set only after the whole picture was painted, so the count belongs to the limited picture
    // alone.
    TSnapProbeCom::OnDraw = [&draws] { ++draws; };
    // The limit counts rows of the finished picture and not page units: 100 rows at scale 0.5 show
    // the page down to 200.
    o.MaxHeight = 100;
    const QImage top = Snap(o);
    TSnapProbeCom::OnDraw = nullptr;
    ASSERT_EQ(top.size(), QSize(whole.width(), 100));
    EXPECT_EQ(top, whole.copy(0, 0, whole.width(), 100));
    EXPECT_EQ(Px(top, 20, 10), Red);
    // Pixel 90,95 is page point 180,190, inside the green component that goes on below the last
    // row.
    EXPECT_EQ(Px(top, 90, 95), Green) << "a component across the last row is in it";
    EXPECT_EQ(draws, 2) << "the component below the rows is not drawn";
}

// In a picture of the top rows (the recent-project thumbnail) what opaque
// shapes above it cover wholly is not drawn, and the picture is the one
// without it; what shows beside a shape, through a colour that is not wholly
// opaque or in a rounded corner is drawn as always. A whole picture draws
// everything: text may run over a component's sides.
TEST_F(SnapImgTest, TheTopRowsLeaveOutWhatOpaqueShapesCoverWhollyAndMissNothing)
{
    // The real shapes, with the probes put back over the real classes.
    RegisterBasicComponents();
    ASSERT_TRUE(BrimFactory->RegisterCreator(QLatin1String(ProbeType), CreateSnapProbe)
                && BrimFactory->RegisterCreator(QStringLiteral("HotSpot"), CreateSnapProbe)
                && BrimFactory->RegisterCreator(QLatin1String(PanelType), CreateSnapPanel));
    constexpr QRgb Grey = 0xFF808080;
    // Kept apart from the other controls so that the same page can be shown once with it and once
    // without it.
    const QString under = Probe("Under", 20, 20, 40, 20, Red);
    // Cover spans 10 to 110 and so holds Under wholly, but Edge reaches on to 130. Glass covers
    // UnderGlass with a half transparent colour. InCorner lies inside the rectangle of Round, yet
    // in the corner that the radius of 20 cuts away. Only Under may thus be skipped, although all
    // but Edge lie within a shape's rectangle.
    const QStringList rest = {
        Probe("Edge", 90, 20, 40, 20, Green),
        Probe("UnderGlass", 200, 20, 40, 20, Blue),
        Probe("InCorner", 296, 16, 6, 6, Red),
        WithType(Probe("Cover", 10, 10, 100, 40, Grey), "Shape"),
        WithType(Probe("Glass", 190, 10, 70, 40, 0x80808080), "Shape"),
        WithType(Probe("Round", 295, 15, 100, 100, Grey, QStringLiteral("<radius>20</radius>")), "Shape"),
    };
    // At 0.25 the shapes' edges fall between pixels, for example 10 at 2.5, so a shape covers its
    // border pixels only in part and the test for full cover has to allow for that.
    for (const float scale : {1.0f, 0.25f}) {
        SCOPED_TRACE(scale);
        TExportOptions o = Plain();
        o.Scale = scale;
        ASSERT_NE(ShowPage(MtWeb, QSize(400, 300), QStringList{under} + rest), nullptr);
        int draws = 0;
        TSnapProbeCom::OnDraw = [&draws] { ++draws; };
        const QImage whole = Snap(o);
        EXPECT_EQ(draws, 4) << "a whole picture draws every probe";
        draws = 0;
        // A limit as high as the whole picture switches on the handling of top rows without
        // cutting anything, so both images can be compared in full.
        o.MaxHeight = whole.height();
        const QImage all = Snap(o);
        TSnapProbeCom::OnDraw = nullptr;
        EXPECT_EQ(draws, 3) << "the probe under the opaque shape is not drawn, the other three are";
        EXPECT_EQ(all, whole);
        // The options still carry the limit, so this picture is made in the same way and differs
        // only in the missing probe.
        ASSERT_NE(ShowPage(MtWeb, QSize(400, 300), rest), nullptr);
        const QImage without = Snap(o);
        EXPECT_EQ(all, without) << "the covered probe changes nothing";
        // The positions below are page coordinates, which match picture pixels only at scale 1.
        if (scale == 1.0f) {
            EXPECT_EQ(Px(all, 40, 30), Grey);
            EXPECT_EQ(Px(all, 120, 30), Green) << "beside the shape";
            // Both pixels lie under the glass, but the blue probe ends at 240, so the first has it
            // behind the glass and the second has the bare page.
            EXPECT_NE(Px(all, 220, 30), Px(all, 250, 30)) << "the probe shows through the see-through colour";
            EXPECT_NE(Px(all, 297, 17), Grey) << "the rounded corner lets the probe show";
            EXPECT_NE(Px(all, 297, 17), PageColor);
        }
    }
}

// A fitted picture is drawn once, exactly as wide as asked, also where
// components beyond the page's sides widen it: the picture at the scale that
// gives that width.
TEST_F(SnapImgTest, AFittedPictureIsDrawnOnceAtTheWidthAskedFor)
{
    struct TCase
    {
        const char *Name;
        TBrimPlatform Platform;
        QSize Page;
        QStringList Controls;
    };
    const TCase cases[] = {
        {"a web page", MtWeb, QSize(400, 300), {Probe("A", 10, 10, 100, 40, Red), Probe("B", 200, 100, 80, 60, Green)}},
        {"a desktop page with a component beyond its right side", MtDesktop, QSize(400, 300),
         {Probe("A", 10, 10, 100, 40, Red), Probe("B", 380, 100, 120, 60, Green)}},
        {"a blank page", MtBlank, QSize(400, 300), {Probe("A", 30, 20, 200, 40, Red), Probe("B", 90, 150, 110, 60, Blue)}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(ShowPage(c.Platform, c.Page, c.Controls), nullptr);
        TExportOptions o = Plain();
        // Painted at the natural scale to learn the width from which the expected scale follows.
        // The blank page's components span 30 to 230, so its width of 200 should give a scale of
        // 0.48 for 96 columns.
        const QImage natural = Snap(o);
        ASSERT_FALSE(natural.isNull());
        int draws = 0;
        TSnapProbeCom::OnDraw = [&draws] { ++draws; };
        o.FitWidth = 96;
        float scale = -1;
        const QImage fitted = Snap(o, &scale);
        TSnapProbeCom::OnDraw = nullptr;
        EXPECT_EQ(fitted.width(), 96);
        // Painting once to measure and again to fit would double this count.
        EXPECT_EQ(draws, int(c.Controls.size())) << "each component is drawn once";
        EXPECT_NEAR(scale, 96.0 / natural.width(), 1e-4);
        // The fitted width is switched off and the answered scale put in its place, so both ways
        // of asking must lead to the same picture.
        o.FitWidth = 0;
        o.Scale = scale;
        // The options' scale is a float: its last bits may move an edge's
        // shade by one.
        const QImage scaled = Snap(o);
        // The loops below take their bounds from the fitted picture and read both, so the sizes
        // must agree first.
        ASSERT_EQ(fitted.size(), scaled.size());
        // Holds the largest difference found in any single channel. The shifts 0, 8, 16 and 24
        // pick blue, green, red and alpha out of the packed colour.
        int worst = 0;
        for (int y = 0; y < fitted.height(); ++y)
            for (int x = 0; x < fitted.width(); ++x)
                for (int shift : {0, 8, 16, 24})
                    worst = std::max(worst, std::abs(int((Px(fitted, x, y) >> shift) & 0xFF) -
                                                     int((Px(scaled, x, y) >> shift) & 0xFF)));
        EXPECT_LE(worst, 1);
    }
}

TEST_F(SnapImgTest, AnImpossibleScaleOrPageIsAnError)
{
    ASSERT_NE(ShowPage(MtMobile, QSize(375, 667), {}), nullptr);
    // NaN is tried as well because every ordered comparison with it is false, so a check written
    // only as scale <= 0 would let it through.
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TExportOptions o = Plain();
        o.Scale = scale;
        EXPECT_THROW(Snap(o), ETalvikError) << scale;
    }
    // Called directly because Snap passes the fixture's worker. A null worker must be answered
    // with the same kind of error as a bad scale.
    EXPECT_THROW(TExportBitmapUtil::SnapBitmapWithImg(nullptr, Plain()), ETalvikError);
}

} // namespace
