#pragma once
// Bytes that may be too many to hold in memory: request bodies and inflated
// archive entries. They are written to a temporary file of the spool folder
// and mapped read-only once complete, so large uploads cost the kernel's page
// cache rather than the service's own memory. The file is gone with the spool.
#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <optional>

namespace brimservice {

// The folder of temporary files (the data folder's "tmp" while serving; the
// system's temporary folder otherwise).
void SetSpoolFolder(const QString &AFolder);
QString SpoolFolder();
// A new name for a temporary file in the spool folder (nothing is made).
QString NewSpoolFileName();

// The room spool files take on disk, in all and per client network. Every
// spool counts its bytes as they are written, so that a client holds room
// only for what it has really sent.
struct TSpoolLimits
{
    qint64 Total = 2048LL * 1024 * 1024;
    qint64 PerNetwork = 600LL * 1024 * 1024;
};
void SetSpoolLimits(const TSpoolLimits &ALimits);
TSpoolLimits SpoolLimits();
// Bytes spooled now (for tests and benchmarks).
qint64 SpoolBytesInUse();

class TByteSpool
{
public:
    // Every byte written counts against the total, and against the
    // network's share when one is given (a request body's).
    explicit TByteSpool(QString ANetwork = QString());
    ~TByteSpool();
    TByteSpool(const TByteSpool &) = delete;
    TByteSpool &operator=(const TByteSpool &) = delete;

    // False when the temporary file could not be made or written, or the
    // room ran out (then OutOfRoom()).
    bool Append(const char *AData, qint64 ASize);
    bool OutOfRoom() const { return FOutOfRoom; }
    qint64 Size() const { return FSize; }
    // The whole content, mapped; valid while the spool lives. None on failure.
    // Nothing may be appended afterwards.
    std::optional<QByteArray> Bytes();

private:
    QTemporaryFile FFile;
    QString FNetwork;
    qint64 FCounted = 0;
    bool FOutOfRoom = false;
    qint64 FSize = 0;
    bool FOk = true;
    uchar *FMap = nullptr;
};

using TByteSpoolPtr = std::shared_ptr<TByteSpool>;

} // namespace brimservice
