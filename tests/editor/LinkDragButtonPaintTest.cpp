// What a link point shows: ring for a target page, dot for an interaction,
// square for an include-page link, and the hover state.
#include "editor/tools/UBrimLinks.h"

#include "interactions/UBrimInteractiveData.h"
#include "interactions/UBrimLinksData.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Renders link buttons to images and judges them by the colour class of single pixels. KindOf
// sorts one pixel, while the ring and column helpers scan row 6, the middle row of the 13 x 13
// picture. The fixture ties one link and one entry to the button, so a paint test changes those or
// the hover state and takes a new shot. The last tests cover the bar's scaling, the mouse hook and
// the thumbnail panel, mostly through their properties.
enum class TKind { Empty, Red, Black, Cyan, Translucent };

TKind KindOf(QRgb APixel)
{
    const int a = qAlpha(APixel);
    if (a < 0x10)
        return TKind::Empty;
    const int r = qRed(APixel), g = qGreen(APixel), b = qBlue(APixel);
    // Opacity is judged before colour, so a faint red counts as translucent and not as red.
    if (a < 0xC0)
        return TKind::Translucent;
    if (r > 180 && g < 120 && b < 150)
        return TKind::Red;
    if (r < 110 && g > 150 && b > 150)
        return TKind::Cyan;
    if (r < 90 && g < 90 && b < 90)
        return TKind::Black;
    // Opaque pixels that fit no colour end here too: white fails every test above. A caller that
    // means "see-through" has to check the alpha as well.
    return TKind::Translucent;
}

// The ring's colour, read from the left end of row 6 (the ring and the
// white inner ring mix there, so look for a clearly red pixel).
TKind RingKind(const QImage &AImage)
{
    const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    bool dark = false;
    for (int x = 0; x < 4; ++x) {
        const QRgb p = img.pixel(x, 6);
        if (qAlpha(p) < 0x40)
            continue;
        // A difference is used because mixing with white raises green too: (255, 180, 180) still
        // counts as red, with 75 between the two.
        if (qRed(p) - qGreen(p) > 60)
            return TKind::Red;
        // Dark is only remembered, since a later column may still turn out red, and red decides.
        if (qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100)
            dark = true;
    }
    return dark ? TKind::Black : TKind::Empty;
}

// The first column of row 6 with paint on it.
int FirstPaintedColumn(const QImage &AImage)
{
    const QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, 6)) > 0x20)
            return x;
    // Tells an unpainted row apart from paint that starts in column 0.
    return -1;
}

QRgb At(const QImage &AImage, int X, int Y)
{
    return AImage.convertToFormat(QImage::Format_ARGB32).pixel(X, Y);
}

class LinkDragButtonPaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // A usable area by default, so a test that wants a red ring only has to add the target.
        Link.Area.Coords = QRectF(0, 0, 50, 20);
        Btn.SetLink(&Link);
        Btn.SetEntry(&Entry);
    }
    QImage Shot() { return Btn.MakeScreenshotWithNotScenceScale(); }

    // Link and Entry are declared before the button that is given their addresses. Members are
    // destroyed in reverse order, so the button goes first.
    TBrimLink Link;
    TInteractiveEntry Entry;
    TBrimLinkDragButton Btn{nullptr};
};

TEST_F(LinkDragButtonPaint, WithoutLinkNothingIsPainted)
{
    Btn.SetLink(nullptr);
    // Hovering normally colours the dot, so this shows that even the hover state paints nothing
    // without a link.
    Btn.DoMouseEnter();
    const QImage img = Shot().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.size(), QSize(13, 13));
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            ASSERT_EQ(qAlpha(img.pixel(x, y)), 0) << x << "," << y;
        }
}

// Red needs both a target and an area; with either of them missing the ring is black.
TEST_F(LinkDragButtonPaint, RingShowsWhetherTheLinkHasATarget)
{
    struct TCase
    {
        const char *Name;
        QString Target;
        QRectF Area;
        TKind Ring;
    } cases[] = {
        {"target and area", QStringLiteral("P2"), QRectF(0, 0, 50, 20), TKind::Red},
        {"cleared target", QString(), QRectF(0, 0, 50, 20), TKind::Black},
        {"target but no area", QStringLiteral("P2"), QRectF(), TKind::Black},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Link.SetTargetPageID(c.Target);
        Link.Area.Coords = c.Area;
        EXPECT_EQ(RingKind(Shot()), c.Ring);
    }
}

TEST_F(LinkDragButtonPaint, HoverGrowsTheDotAndColoursIt)
{
    const QImage idle = Shot();
    EXPECT_EQ(KindOf(At(idle, 6, 6)), TKind::Translucent) << "no interaction: translucent black";
    // KindOf alone would also accept an opaque colour it does not know, so the low alpha is what
    // proves the dot is see-through.
    EXPECT_LT(qAlpha(At(idle, 6, 6)), 0x80);

    Btn.DoMouseEnter();
    EXPECT_TRUE(Btn.IsHovered());
    const QImage hot = Shot();
    EXPECT_EQ(KindOf(At(hot, 6, 6)), TKind::Cyan);
    // 9 pixels idle, 11 hovered: the ring moves one pixel out.
    EXPECT_EQ(FirstPaintedColumn(idle), 1);
    EXPECT_EQ(FirstPaintedColumn(hot), 0);

    Btn.DoMouseLeave();
    EXPECT_EQ(KindOf(At(Shot(), 6, 6)), TKind::Translucent);
}

// The link has no target here, so the red in the middle can only come from the interaction.
TEST_F(LinkDragButtonPaint, AValidInteractionPaintsARedDot)
{
    TInteractiveRecord rec = Entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("X1"), true);
    ASSERT_NE(rec.Target, nullptr);
    Entry.Area.Coords = QRectF(0, 0, 50, 20);
    ASSERT_TRUE(Entry.IsValidEntry());
    EXPECT_EQ(KindOf(At(Shot(), 6, 6)), TKind::Red);
}

// A 9-pixel shape centred in 13 starts at (13 - 9) / 2 = 2, so (2, 2) is the square's corner. It
// lies about 5.7 pixels from the centre at (6, 6), outside a circle of radius 4.5.
TEST_F(LinkDragButtonPaint, IncludePageLinkIsASquarePageLinkACircle)
{
    // The corner of the idle 9-pixel square: painted for a square only.
    EXPECT_LT(qAlpha(At(Shot(), 2, 2)), 0x40);
    Link.LinkType = ltIncludePage;
    EXPECT_GT(qAlpha(At(Shot(), 2, 2)), 0x90);
}

TEST_F(LinkDragButtonPaint, BarKeepsItsHandleAtScreenSize)
{
    TBrimLinkDragButtonBar bar(nullptr, true, true, nullptr);
    bar.SetLink(&Link);
    EXPECT_EQ(bar.Size(), QSizeF(13, 13));
    EXPECT_EQ(bar.DragBtn()->Size(), QSizeF(13, 13));
    EXPECT_EQ(bar.DragBtn()->Link(), &Link);
    bar.SetScale(0.5f, 0.5f);
    // Half the size in the frame, 13 pixels on a 200 % canvas.
    EXPECT_EQ(bar.mapRectToParent(bar.LocalRect()).size(), QSizeF(6.5, 6.5));
    // The screenshot takes its size from the factor passed in, 13 x 2 = 26; the bar's own scale of
    // 0.5 does not enter.
    EXPECT_EQ(bar.MakeScreenshotScaleSize(2).size(), QSize(26, 26));
}

TEST_F(LinkDragButtonPaint, MouseDownReportsToTheHook)
{
    int calls = 0;
    QObject *sender = nullptr;
    // The hook captures locals by reference while the button lives on into the fixture's
    // tear-down, so it must not be called after the test body ends.
    Btn.OnDragMouseDown = [&](QObject *S, TMouseButton, TShiftState, float X, float Y) {
        ++calls;
        sender = S;
        EXPECT_FLOAT_EQ(X, 4);
        EXPECT_FLOAT_EQ(Y, 5);
    };
    Btn.MouseDown(TMouseButton::mbLeft, {}, 4, 5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &Btn);
}

TEST(LinkTargetPageThumbPanel, ShowsTitleWithoutThumbnailAndAsksToOpenThePage)
{
    TBrimLinkTargetPageThumbPanel panel(nullptr);
    // Hidden first, so that the check after the call without a page shows that the call did not
    // open the panel.
    panel.SetVisible(false);
    EXPECT_EQ(panel.Size(), QSizeF(220, 220));
    panel.ShowThumb(nullptr, QPointF(5, 5));
    EXPECT_FALSE(panel.Visible()) << "no page, nothing shown";

    TBrimPage page(nullptr, QStringLiteral("PG"));
    page.SetTitle(QStringLiteral("Target"));
    page.SetThumb(QImage());
    panel.ShowThumb(&page, QPointF(30, 40));
    EXPECT_TRUE(panel.Visible());
    EXPECT_EQ(panel.Position(), QPointF(30, 40));
    EXPECT_EQ(panel.Label(), QStringLiteral("Target"));
    EXPECT_TRUE(panel.ThumbImage().isNull());

    QStringList skipped;
    // Both IDs go into one list, so comparing the whole list also proves that the hook ran exactly
    // once.
    panel.OnSkip = [&](QObject *, const QString &AComID, const QString &APageID) { skipped << AComID << APageID; };
    panel.MouseDown(TMouseButton::mbLeft, {}, 10, 10);
    EXPECT_EQ(skipped, (QStringList{QString(), QStringLiteral("PG")}));
    panel.HideThumb();
    EXPECT_FALSE(panel.Visible());
}

} // namespace
