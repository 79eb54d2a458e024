// The icon zoomer's name rows and the blinking review-message button.
#include "libs/vxcoms/UBrimLakeCtrls.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(IconZoomer, FiveRowsAtMostAndLongNamesCut)
{
    TIconZoomer z;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // Commas separate the names and each takes a row. The sixth, "f", is dropped because five rows
    // are the limit.
    z.SetSourceData(&icon, QStringLiteral("a,b,c,d,e,f"));
    EXPECT_EQ(z.size(), QSize(164, 164));
    EXPECT_EQ(z.Image()->size(), QSize(60, 60));
    EXPECT_EQ(z.DisplayText()->DrawnRows(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")}));
    icon.fill(Qt::red); // the zoomer keeps its own copy
    EXPECT_EQ(z.SourceBmp().pixelColor(1, 1), QColor(Qt::blue));
    // Without a comma this is one name, too wide for its row, so it is cut and ends in the
    // ellipsis character U+2026.
    z.SetSourceData(&icon, QString(200, QLatin1Char('w')));
    const QStringList rows = z.DisplayText()->DrawnRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].endsWith(QChar(0x2026)));
    // A missing picture changes nothing.
    z.SetSourceData(nullptr, QStringLiteral("other"));
    EXPECT_EQ(z.SourceName(), QString(200, QLatin1Char('w')));
    // grab() paints the widget without showing it, so the drawing code runs here too.
    EXPECT_FALSE(z.grab().isNull());
}

TEST(ReviewMessageIcon, BlinksAndStopLeavesGlyph)
{
    TBrimReviewMessageIcon b;
    EXPECT_EQ(b.Interval(), 600u);
    EXPECT_EQ(b.Timer()->interval(), 600);
    b.Stop(); // before any icon: the glyph stays empty
    EXPECT_TRUE(b.Bitmap().isNull());
    QImage avatar(8, 8, QImage::Format_ARGB32);
    avatar.fill(Qt::green);
    b.SetIconBmp(avatar);
    EXPECT_EQ(b.Bitmap().size(), QSize(8, 8));
    b.SetPlayMode(TPlayMode::PmReview);
    b.Play();
    EXPECT_TRUE(b.IsPlay());
    EXPECT_TRUE(b.Timer()->isActive());
    // Called directly in place of a timer tick. The steps alternate: the first empties the glyph,
    // the second brings the avatar back.
    b.BlinkStep();
    EXPECT_TRUE(b.Bitmap().isNull());
    b.BlinkStep();
    EXPECT_FALSE(b.Bitmap().isNull());
    // This third step empties the glyph again, so Stop has to restore the avatar itself; stopping
    // on a visible glyph would prove nothing.
    b.BlinkStep();
    b.Stop();
    EXPECT_FALSE(b.Bitmap().isNull());
    EXPECT_FALSE(b.IsPlay());
    EXPECT_EQ(b.PlayMode(), TPlayMode::PmNone);
    EXPECT_FALSE(b.Timer()->isActive());
}

} // namespace
