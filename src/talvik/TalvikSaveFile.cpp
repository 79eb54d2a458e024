/*
 * Collects written bytes in a QBuffer and puts them on disk only at commit(), so an abandoned or
 * failed save leaves the old file alone.
 */
#include "talvik/TalvikSaveFile.h"

#include <QFileInfo>
#include <QImage>

TAtomicSaveFile::TAtomicSaveFile(const QString &AFileName, QObject *AParent) : QBuffer(AParent), FFileName(AFileName)
{
}

bool TAtomicSaveFile::open(OpenMode AMode)
{
    // The mode is ignored: each open starts an empty, write-only buffer.
    Q_UNUSED(AMode);
    FError = {};
    setData(QByteArray());
    return QBuffer::open(QIODevice::WriteOnly);
}

bool TAtomicSaveFile::commit()
{
    if (!isOpen())
        return false;
    close();
    const bool written = WriteFileAtomic(FFileName, data(), FError);
    if (!written)
        setErrorString(FError.Text);
    // Dropped on failure too, so another commit() needs open() and the bytes again.
    setData(QByteArray());
    return written;
}

void TAtomicSaveFile::cancelWriting()
{
    if (isOpen())
        close();
    setData(QByteArray());
}

bool SaveImageAtomic(const QImage &AImage, const QString &AFileName, const char *AFormat, int AQuality,
                     QString *AError)
{
    const QByteArray suffix = QFileInfo(AFileName).suffix().toLatin1();
    // `format` may point into `suffix`, which must therefore outlive the save: "photo.jpg" gives
    // "jpg", a name without extension gives PNG.
    const char *format = AFormat ? AFormat : (suffix.isEmpty() ? "PNG" : suffix.constData());
    TAtomicSaveFile file(AFileName);
    file.open(QIODevice::WriteOnly);
    if (AImage.isNull() || !AImage.save(&file, format, AQuality)) {
        if (AError)
            *AError = QStringLiteral("The image cannot be encoded.");
        return false;
    }
    if (!file.commit()) {
        if (AError)
            *AError = file.errorString();
        return false;
    }
    return true;
}
