#pragma once
// Pictures that reach the service (avatars, notice pictures): bounded in bytes
// and in pixels, decoded, and stored again as PNG so that only pictures the
// service wrote itself are served.
#include <QByteArray>
#include <QString>

namespace brimservice {

constexpr qint64 KMaxPictureBytes = 5 * 1024 * 1024;
constexpr int KMaxPictureSide = 4096;
// What is read of a picture file at most (one byte more than allowed, so
// that a larger file is recognised as such).
constexpr qint64 KMaxPictureFileRead = KMaxPictureBytes + 1;

// PNG bytes of the picture scaled down to fit AMaxSide (kept when smaller);
// empty with a reason when the bytes are too many, no picture or too large.
QByteArray NormalizePicture(const QByteArray &ABytes, int AMaxSide, QString *AError);

} // namespace brimservice
