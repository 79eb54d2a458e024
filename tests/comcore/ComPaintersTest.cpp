// The shared painters of the text widgets and the text-markup conversion.
#include "ComFakes.h"
#include "components/core/UBrimComModels.h"
#include "components/core/UBrimComText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

TEST(ComMarkup, StripsStyledRunsAndKeepsEscapes)
{
    struct Case
    {
        const char *In, *Out;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"*bold*", "bold"},
        {"a *bold* b", "abold b"},          // the blank goes with the opening star
        {"_italic_", "italic"},
        {"x [link] y", "xlink y"},
        {"-gone-", "gone"},
        {"&under&", "under"},
        {"{color:#ff0000}red{color} text", "red text"},
        {"a \\*star\\* b", "a *star* b"},
        {"2 \\- 1", "2 - 1"},
        {"a ** b", "a ** b"},
        {"Tom & Jerry", "Tom & Jerry"},
        {"x \\& y", "x & y"},
        {"line\n*bold*", "linebold"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StripTextMarkup(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
    }
}

TEST(ComPainters, DisabledColourKeepsRgb)
{
    EXPECT_EQ(MakeDisabledColor(0xFF123456), 0x66123456u);
    EXPECT_EQ(MakeDisabledColor(0x00ABCDEF), 0x66ABCDEFu);
}

// Number of dark pixels in one row of a painted image.
int DarkPixelsInRow(const QImage &img, int y)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128)
            ++n;
    return n;
}

QImage Paint(int w, int h, const std::function<void(TCanvas &)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TCanvas canvas(&p);
    draw(canvas);
    p.end();
    return img;
}

TEST(ComPainters, CheckMarkLineGetsThickerAboveTwentyPixels)
{
    // Unchecked: only the outline, so a row through the middle crosses the
    // left and right lines.
    const QImage thin = Paint(30, 30, [](TCanvas &c) { DrawCheckMark(c, QRectF(2, 2, 20, 20), 0xFF000000, false, 1); });
    const QImage thick = Paint(30, 30, [](TCanvas &c) { DrawCheckMark(c, QRectF(2, 2, 21, 21), 0xFF000000, false, 1); });
    EXPECT_EQ(DarkPixelsInRow(thin, 12), 2);
    EXPECT_EQ(DarkPixelsInRow(thick, 12), 4);
}

TEST(ComPainters, ScrollBarThumbRunsTheWholeTrack)
{
    const QRectF bar(0, 0, 200, 14);
    // Track: 14..186 (172 long), thumb round(0.4 * 172) = 69.
    EXPECT_EQ(HScrollBarThumbRect(bar, 0), QRectF(14, 2, 69, 10));
    EXPECT_EQ(HScrollBarThumbRect(bar, 100), QRectF(186 - 69, 2, 69, 10));
    const QRectF vbar(0, 0, 14, 200);
    EXPECT_EQ(VScrollBarThumbRect(vbar, 100), QRectF(2, 186 - 69, 10, 69));
    const QImage img = Paint(200, 14, [&](TCanvas &c) { DrawHScrollBar(c, bar, 100, 1); });
    EXPECT_LT(qGray(img.pixel(180, 7)), 128) << "thumb at the end";
    EXPECT_GT(qGray(img.pixel(60, 7)), 128) << "track empty at the start";
    // The vertical bar is the same turned: arrow boxes at the ends, thumb
    // moving down.
    const QImage v = Paint(14, 200, [&](TCanvas &c) { DrawVScrollBar(c, vbar, 100, 1); });
    EXPECT_LT(qGray(v.pixel(7, 180)), 128) << "thumb at the bottom";
    EXPECT_GT(qGray(v.pixel(7, 60)), 128);
    EXPECT_EQ(v.pixel(2, 5), qRgb(0xDD, 0xDD, 0xDD)) << "top arrow box";
    EXPECT_EQ(v.pixel(2, 194), qRgb(0xDD, 0xDD, 0xDD)) << "bottom arrow box";
}

// An item of a text list: its mark sits at the start or the end of the item,
// centred across it, and the caption takes the rest; a disabled item is drawn
// with the faded colour.
TEST(ComPainters, ItemMarkSitsOnItsSideAndFadesWhenDisabled)
{
    brim::test::EnsureInterfaceTexts();
    ComModelManager().Init(BcWireframe);
    ASSERT_TRUE(ComModelManager().Load());
    comfakes::TFakeLayer layer;
    std::unique_ptr<TBrimTextComponent> label(
        TBrimComponent::Construct<TBrimTextComponent>(nullptr, QStringLiteral("Label"), &layer, -1));
    const TRange size(13, 1, 100, 1);
    // Item (10, 10) 100 by 25, mark 13, gap 5: the mark square starts at
    // x 10 (start) or 10 + 100 - 13 = 97 (end), at y 10 + (25 - 13) / 2 = 16.
    struct TCase
    {
        bool Check;
        int Side;
        TBrimComStatus Status;
        int MarkLeft;
    };
    const TCase cases[] = {{true, 1, MfEnabled, 10},  {true, 2, MfEnabled, 97},  {false, 1, MfEnabled, 10},
                           {false, 2, MfEnabled, 97}, {true, 1, MfDisabled, 10}, {false, 2, MfSelectedAndDisabled, 97}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Check ? "check" : "radio") + " side " + std::to_string(c.Side) + " status "
                     + std::to_string(c.Status));
        const QImage img = Paint(130, 50, [&](TCanvas &canvas) {
            if (c.Check)
                DrawCheckItem(canvas, label.get(), QRectF(10, 10, 100, 25), &size, true, 0xFF000000, HaLeft, c.Side,
                              QString(), 0xFF000000, c.Status, 5);
            else
                DrawRadioItem(canvas, label.get(), QRectF(10, 10, 100, 25), &size, true, 0xFF000000, HaLeft, c.Side,
                              QString(), 0xFF000000, c.Status, 5);
        });
        // The darkest pixel of the mark's middle row, and nothing drawn
        // outside the mark's square (the caption is empty).
        int darkest = 255;
        for (int x = c.MarkLeft; x < c.MarkLeft + 13; ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, 22)));
        const bool disabled = c.Status == MfDisabled || c.Status == MfSelectedAndDisabled;
        if (disabled) {
            // Black at alpha 0x66 over white.
            EXPECT_NEAR(darkest, 255 - 0x66, 12);
        } else {
            EXPECT_LT(darkest, 40);
        }
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (x < c.MarkLeft || x >= c.MarkLeft + 13 || y < 16 || y >= 16 + 13)
                    ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    }
}

} // namespace
