/*
 * Turns picture bytes from outside into PNG bytes of a bounded size. Cheap checks come first: the
 * byte count, then the size in the header, and only then the decoding. The result is always
 * encoded anew from the decoded pixels, so nothing of the input's own bytes is handed on.
 */
#include "ServiceImages.h"

#include "ServiceWork.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace brimservice {

QByteArray NormalizePicture(const QByteArray &ABytes, int AMaxSide, QString *AError)
{
    const TServiceLock::TOutside outside; // decoding is slow
    auto fail = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
        return QByteArray();
    };
    if (ABytes.isEmpty())
        return fail(QStringLiteral("The picture is empty."));
    if (ABytes.size() > KMaxPictureBytes)
        return fail(QStringLiteral("The picture is larger than %1 MB.").arg(KMaxPictureBytes / (1024 * 1024)));
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A format that cannot tell its size without decoding gives an invalid size and is refused as
    // well.
    const QSize size = reader.size();
    // The header's size is checked before any pixel is decoded.
    if (!size.isValid() || size.width() > KMaxPictureSide || size.height() > KMaxPictureSide)
        return fail(QStringLiteral("The file is no picture or larger than %1 pixels.").arg(KMaxPictureSide));
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("The file is no picture."));
    // With AMaxSide 512, a picture of 4000 x 1000 becomes 512 x 128; a smaller one is not
    // enlarged.
    if (image.width() > AMaxSide || image.height() > AMaxSide)
        image = image.scaled(AMaxSide, AMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return fail(QStringLiteral("The picture cannot be stored."));
    return png;
}

} // namespace brimservice
