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

// The room spool files take on disk, in all and per client network. A body
// reserves its whole length before its first byte is read; other spools
// (inflated archive entries) count their bytes as they are written.
struct TSpoolLimits
{
    qint64 Total = 2048LL * 1024 * 1024;
    qint64 PerNetwork = 600LL * 1024 * 1024;
};
void SetSpoolLimits(const TSpoolLimits &ALimits);
TSpoolLimits SpoolLimits();
// Bytes spooled or reserved now (for tests and benchmarks).
qint64 SpoolBytesInUse();

// Room for one body of a client's network, given back with the object.
class TSpoolReservation
{
public:
    TSpoolReservation() = default;
    ~TSpoolReservation();
    TSpoolReservation(const TSpoolReservation &) = delete;
    TSpoolReservation &operator=(const TSpoolReservation &) = delete;
    // False (and nothing reserved) when the room is not there.
    bool Reserve(const QString &ANetwork, qint64 ABytes);
    void Release();

private:
    QString FNetwork;
    qint64 FBytes = 0;
};

class TByteSpool
{
public:
    // Without a reservation every byte written counts against the total.
    TByteSpool();
    explicit TByteSpool(std::unique_ptr<TSpoolReservation> AReservation);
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
    std::unique_ptr<TSpoolReservation> FReservation;
    qint64 FCounted = 0; // bytes counted without a reservation
    qint64 FSize = 0;
    bool FOk = true;
    uchar *FMap = nullptr;
};

using TByteSpoolPtr = std::shared_ptr<TByteSpool>;

} // namespace brimservice
