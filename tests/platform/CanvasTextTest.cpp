// Text drawn by the canvas: a text painted again after others (its layout
// kept between paints) looks exactly as one laid out afresh, and a change of
// text, font, width or wrapping is drawn as the new text, never the old one.
#include <gtest/gtest.h>

#include "platform/PlatformCanvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <thread>

namespace {

TTextLayoutParams Text(const QString &AText, bool AWrap = false, bool ABold = false, qreal ALineHeight = 0)
{
    TTextLayoutParams t;
    t.Text = AText;
    t.Font = QFont(QStringLiteral("Roboto"), 11);
    t.Font.setBold(ABold);
    t.WordWrap = AWrap;
    t.LineHeight = ALineHeight;
    t.HorzAlign = TTextAlign::Leading;
    t.VertAlign = TTextAlign::Leading;
    return t;
}

struct TDrawn
{
    QImage Image;
    QSizeF Size;
};

TDrawn Draw(const TTextLayoutParams &AText, qreal AWidth)
{
    TDrawn d;
    d.Image = QImage(240, 120, QImage::Format_ARGB32_Premultiplied);
    d.Image.fill(Qt::white);
    QPainter p(&d.Image);
    TCanvas canvas(&p);
    canvas.FillText(QRectF(4, 4, AWidth, 110), AText, 1);
    d.Size = canvas.TextSize(AText, AText.WordWrap ? AWidth : 0);
    return d;
}

// The same drawing on a thread of its own, where nothing is kept between
// paints: what a fresh layout gives.
TDrawn DrawFresh(const TTextLayoutParams &AText, qreal AWidth)
{
    TDrawn d;
    std::thread t([&] { d = Draw(AText, AWidth); });
    t.join();
    return d;
}

struct TCase
{
    const char *Name;
    TTextLayoutParams First;
    qreal FirstWidth;
    TTextLayoutParams Then;
    qreal ThenWidth;
};

class CanvasTextTest : public ::testing::TestWithParam<TCase>
{
};

TEST_P(CanvasTextTest, TheSecondTextIsDrawnAsItsOwnAndTheFirstAgainAsBefore)
{
    const TCase &c = GetParam();
    const TDrawn first = Draw(c.First, c.FirstWidth);
    const TDrawn then = Draw(c.Then, c.ThenWidth);
    const TDrawn firstAgain = Draw(c.First, c.FirstWidth);
    const TDrawn thenFresh = DrawFresh(c.Then, c.ThenWidth);
    const TDrawn firstFresh = DrawFresh(c.First, c.FirstWidth);

    EXPECT_NE(first.Image, then.Image) << c.Name << ": the case must draw two different pictures";
    EXPECT_EQ(then.Image, thenFresh.Image) << c.Name;
    EXPECT_EQ(then.Size, thenFresh.Size) << c.Name;
    EXPECT_EQ(first.Image, firstFresh.Image) << c.Name;
    EXPECT_EQ(firstAgain.Image, firstFresh.Image) << c.Name;
    EXPECT_EQ(firstAgain.Size, firstFresh.Size) << c.Name;
}

const QString Long = QStringLiteral("Several words that need more than one line when the box is narrow");

INSTANTIATE_TEST_SUITE_P(
    Table, CanvasTextTest,
    ::testing::Values(TCase{"another text", Text(QStringLiteral("Alpha")), 200, Text(QStringLiteral("Omega")), 200},
                      TCase{"bold", Text(QStringLiteral("Alpha")), 200, Text(QStringLiteral("Alpha"), false, true),
                            200},
                      TCase{"narrower box wraps", Text(Long, true), 220, Text(Long, true), 90},
                      TCase{"wrapping switched on", Text(Long, false), 90, Text(Long, true), 90},
                      TCase{"line height", Text(Long, true), 90, Text(Long, true, false, 30), 90},
                      TCase{"line breaks", Text(QStringLiteral("One Two")), 200,
                            Text(QStringLiteral("One\nTwo")), 200}),
    [](const ::testing::TestParamInfo<TCase> &AInfo) { return "Case" + std::to_string(AInfo.index); });

} // namespace
