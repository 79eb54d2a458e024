/*
 * Compares two pictures pixel by pixel and can draw where they differ. Both functions judge a
 * pixel by ChannelDelta against the same kind of tolerance, so given equal tolerances the red
 * pixels of the drawing are the ones the comparison counted. Pictures of different sizes are not
 * compared; nothing is scaled or aligned.
 */
#include "support/ImageCompare.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>

namespace brim::test {

namespace {

// The largest difference of the four channels, not their sum: red off by 3 and blue off by 5 gives
// 5.
int ChannelDelta(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

TImageComparison CompareImages(const QImage &AActual, const QImage &AExpected, int AChannelTolerance,
                               double AMaxDifferingShare)
{
    TImageComparison r;
    if (AActual.isNull() || AExpected.isNull()) {
        r.Message = QStringLiteral("a picture is missing (actual %1, expected %2)")
                        .arg(AActual.isNull() ? "none" : "present", AExpected.isNull() ? "none" : "present");
        return r;
    }
    if (AActual.size() != AExpected.size()) {
        r.Message = QStringLiteral("size %1x%2, expected %3x%4")
                        .arg(AActual.width())
                        .arg(AActual.height())
                        .arg(AExpected.width())
                        .arg(AExpected.height());
        return r;
    }
    // One 32-bit format for both, as the rows are read as QRgb below and the inputs may be stored
    // differently.
    const QImage a = AActual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = AExpected.convertToFormat(QImage::Format_ARGB32);
    int firstX = -1, firstY = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *le = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = ChannelDelta(la[x], le[x]);
            r.MaxChannelDelta = std::max(r.MaxChannelDelta, d);
            // A difference equal to the tolerance still passes.
            if (d > AChannelTolerance) {
                if (r.Differing == 0) {
                    firstX = x;
                    firstY = y;
                }
                ++r.Differing;
            }
        }
    }
    // Multiplied as double, so that a large picture cannot overflow int.
    const double total = static_cast<double>(a.width()) * a.height();
    // A share of 0.01 on 100x50 pixels allows 50 differing ones; a share of 0 allows none.
    r.Matches = r.Differing <= AMaxDifferingShare * total;
    r.Message = QStringLiteral("%1 of %2 pixels differ by more than %3 (largest difference %4)")
                    .arg(r.Differing)
                    .arg(static_cast<qint64>(total))
                    .arg(AChannelTolerance)
                    .arg(r.MaxChannelDelta);
    if (firstX >= 0)
        r.Message += QStringLiteral(", the first at (%1, %2)").arg(firstX).arg(firstY);
    return r;
}

bool SaveImageDifference(const QImage &AActual, const QImage &AExpected, int AChannelTolerance, const QString &APath)
{
    // A null AExpected fails the size check, since its size is 0x0.
    if (AActual.isNull() || AActual.size() != AExpected.size())
        return false;
    const QImage a = AActual.convertToFormat(QImage::Format_ARGB32);
    QImage out = AExpected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        auto *lo = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (ChannelDelta(la[x], lo[x]) > AChannelTolerance) {
                lo[x] = qRgb(255, 0, 0);
            } else {
                // Fades the expected picture to light greys so that red stands out: black becomes
                // 160, 128 becomes 207, white stays 255.
                const int g = 160 + qGray(lo[x]) * 95 / 255;
                lo[x] = qRgb(g, g, g);
            }
        }
    }
    return out.save(APath, "PNG");
}

} // namespace brim::test
