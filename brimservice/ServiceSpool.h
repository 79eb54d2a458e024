#pragma once
// Bytes that may be too many to hold in memory: request bodies and inflated
// archive entries. They are written to a temporary file of the spool folder
// and mapped read-only once complete, so large uploads cost the kernel's page
// cache rather than the service's own memory. The file is gone with the spool.
#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace brimservice {

// The folder of temporary files (the data folder's "tmp" while serving; the
// system's temporary folder otherwise).
void SetSpoolFolder(const QString &AFolder);
QString SpoolFolder();

class TByteSpool
{
public:
    TByteSpool();
    ~TByteSpool();
    TByteSpool(const TByteSpool &) = delete;
    TByteSpool &operator=(const TByteSpool &) = delete;

    // False when the temporary file could not be made or written.
    bool Append(const char *AData, qint64 ASize);
    qint64 Size() const { return FSize; }
    // The whole content, mapped; valid while the spool lives. None on failure.
    // Nothing may be appended afterwards.
    std::optional<QByteArray> Bytes();

private:
    QTemporaryFile FFile;
    qint64 FSize = 0;
    bool FOk = true;
    uchar *FMap = nullptr;
};

using TByteSpoolPtr = std::shared_ptr<TByteSpool>;

} // namespace brimservice
