#pragma once
// Writing a file with the interface of the stock save file, through the one
// routine that writes files (WriteFileAtomic): what is written collects in
// memory, and commit() puts every byte on the disk and sees every failure
// before the new file replaces the old one. (The stock save file writes
// through its buffer; the failure of the buffer's last write, a full disk
// above all, is lost there and a cut file committed.)
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>

class QImage;

class TAtomicSaveFile : public QBuffer
{
public:
    explicit TAtomicSaveFile(const QString &AFileName, QObject *AParent = nullptr);
    QString fileName() const { return FFileName; }
    // Opens for writing into memory; the file itself is not touched yet.
    bool open(OpenMode AMode) override;
    // Writes what was written into the file; false (with errorString() and
    // WriteError()) when it could not, the old file then stays as it was.
    bool commit();
    void cancelWriting();
    const TFileWriteError &WriteError() const { return FError; }

private:
    QString FFileName;
    TFileWriteError FError;
};

// Saves the image into the file through WriteFileAtomic; the format is taken
// from the file's extension when none is given. False, with the reason, when
// the image cannot be encoded or the file not written.
bool SaveImageAtomic(const QImage &AImage, const QString &AFileName, const char *AFormat = nullptr,
                     int AQuality = -1, QString *AError = nullptr);
