#pragma once
// Comparing a rendered picture with a reference picture committed beside a
// fixture: per-pixel channel tolerance, an allowed share of differing pixels,
// and a picture of the differences for a failing test to leave behind.
#include <QImage>
#include <QString>

namespace brim::test {

struct TImageComparison
{
    bool Matches = false;
    int Differing = 0;       // pixels with a channel beyond the tolerance
    int MaxChannelDelta = 0; // the largest channel difference found
    QString Message;         // what differs, for the test's failure text
};

// The pictures match when they have the same size and at most
// AMaxDifferingShare of the pixels have a channel (alpha included) that
// differs by more than AChannelTolerance (0 to 255).
TImageComparison CompareImages(const QImage &AActual, const QImage &AExpected, int AChannelTolerance,
                               double AMaxDifferingShare = 0);
// The expected picture dimmed, with the differing pixels in red; false when
// the pictures differ in size or the file cannot be written.
bool SaveImageDifference(const QImage &AActual, const QImage &AExpected, int AChannelTolerance,
                         const QString &APath);

} // namespace brim::test
