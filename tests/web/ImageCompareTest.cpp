// The picture comparison the render tests share.
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A new QImage has undefined pixels, so the fill is needed. The size gives exactly 100 pixels,
// which makes one changed pixel a share of 0.01.
QImage ComparePicture(QRgb AFill)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(AFill);
    return image;
}

TEST(ImageCompare, ToleranceShareAndSize)
{
    const QImage base = ComparePicture(qRgb(100, 100, 100));
    // QImage copies share their data until one is written to, so setPixel changes only the copy.
    // One red value is off by 10 here, and one blue value below is off by 100.
    QImage near = base;
    near.setPixel(3, 4, qRgb(110, 100, 100));
    QImage far = base;
    far.setPixel(5, 6, qRgb(100, 100, 200));

    EXPECT_TRUE(brim::test::CompareImages(base, base, 0).Matches);
    EXPECT_TRUE(brim::test::CompareImages(near, base, 10).Matches);
    // The limit is inclusive: a difference of 10 passes at a tolerance of 10 and fails at 9.
    const brim::test::TImageComparison strict = brim::test::CompareImages(near, base, 9);
    EXPECT_FALSE(strict.Matches);
    EXPECT_EQ(strict.Differing, 1);
    EXPECT_EQ(strict.MaxChannelDelta, 10);
    EXPECT_TRUE(strict.Message.contains(QStringLiteral("(3, 4)")));
    // One pixel of a hundred may differ at a share of 1 %, not at 0.5 %.
    EXPECT_TRUE(brim::test::CompareImages(far, base, 10, 0.01).Matches);
    EXPECT_FALSE(brim::test::CompareImages(far, base, 10, 0.005).Matches);
    // Alpha counts, and a different size or a missing picture never matches.
    EXPECT_FALSE(brim::test::CompareImages(ComparePicture(qRgba(100, 100, 100, 0)), base, 50).Matches);
    // Tolerance 255 and share 1 would let through every pixel difference, so only the size can
    // cause the mismatch.
    EXPECT_FALSE(brim::test::CompareImages(base.copy(0, 0, 9, 10), base, 255, 1).Matches);
    EXPECT_FALSE(brim::test::CompareImages(QImage(), base, 255, 1).Matches);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diff.png"));
    ASSERT_TRUE(brim::test::SaveImageDifference(far, base, 10, path));
    const QImage diff(path);
    // Pixels beyond the tolerance are drawn in pure red; a pixel that agrees must not be.
    EXPECT_EQ(diff.pixel(5, 6), qRgb(255, 0, 0));
    EXPECT_NE(diff.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_FALSE(brim::test::SaveImageDifference(base.copy(0, 0, 5, 5), base, 10, path));
}

} // namespace
