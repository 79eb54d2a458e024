/*
 * Keeps bytes in temporary files and counts them in one book for the whole process. Append
 * reserves room in the book before it writes, Bytes maps the finished file, and the destructor
 * gives the room back. The book's mutex guards limits and counts; the folder setting is read
 * without it, so set the folder before other threads make spools.
 */
#include "ServiceSpool.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QHash>

#include <mutex>

namespace brimservice {

namespace {

QString &SpoolFolderSetting()
{
    static QString folder;
    return folder;
}

struct TSpoolBook
{
    std::mutex Mutex;
    TSpoolLimits Limits;
    qint64 InUse = 0;
    QHash<QString, qint64> ByNetwork;
};

TSpoolBook &Book()
{
    static TSpoolBook book;
    return book;
}

// Counts ABytes more (or fewer) in use; false when that would pass a limit.
bool Count(const QString &ANetwork, qint64 ABytes)
{
    TSpoolBook &book = Book();
    std::lock_guard<std::mutex> guard(book.Mutex);
    if (ABytes > 0) {
        // Both limits are tested before either count changes, so a refusal leaves the book as it
        // was. With a total of 100 and 90 in use, 10 more bytes fit and 11 do not.
        if (book.InUse + ABytes > book.Limits.Total)
            return false;
        if (!ANetwork.isEmpty() && book.ByNetwork.value(ANetwork) + ABytes > book.Limits.PerNetwork)
            return false;
    }
    book.InUse += ABytes;
    if (!ANetwork.isEmpty()) {
        const qint64 left = (book.ByNetwork[ANetwork] += ABytes);
        // Drops networks that hold nothing, so the table does not grow with every client ever
        // seen.
        if (left <= 0)
            book.ByNetwork.remove(ANetwork);
    }
    return true;
}

} // namespace

void SetSpoolLimits(const TSpoolLimits &ALimits)
{
    std::lock_guard<std::mutex> guard(Book().Mutex);
    Book().Limits = ALimits;
}

TSpoolLimits SpoolLimits()
{
    std::lock_guard<std::mutex> guard(Book().Mutex);
    return Book().Limits;
}

qint64 SpoolBytesInUse()
{
    std::lock_guard<std::mutex> guard(Book().Mutex);
    return Book().InUse;
}

QString NewSpoolFileName()
{
    static QAtomicInteger<quint64> counter;
    return SpoolFolder() + QStringLiteral("/out-%1-%2-%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(counter.fetchAndAddRelaxed(1))
                               .arg(QString::number(QRandomGenerator::global()->generate64(), 16));
}

void SetSpoolFolder(const QString &AFolder)
{
    SpoolFolderSetting() = AFolder;
}

QString SpoolFolder()
{
    const QString &folder = SpoolFolderSetting();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

TByteSpool::TByteSpool(QString ANetwork)
    : FFile(SpoolFolder() + QStringLiteral("/spool-XXXXXX")), FNetwork(std::move(ANetwork))
{
    FOk = FFile.open();
}

TByteSpool::~TByteSpool()
{
    if (FMap)
        FFile.unmap(FMap);
    // Gives back FCounted, not FSize: a failed write has taken room without adding to the size.
    if (FCounted > 0)
        Count(FNetwork, -FCounted);
}

bool TByteSpool::Append(const char *AData, qint64 ASize)
{
    if (!FOk || FMap)
        return false;
    if (ASize > 0) {
        if (!Count(FNetwork, ASize)) {
            FOutOfRoom = true;
            // The spool stays failed from here on, even if room is freed later.
            return FOk = false;
        }
        FCounted += ASize;
    }
    if (ASize > 0 && FFile.write(AData, ASize) != ASize)
        FOk = false;
    else
        FSize += ASize;
    return FOk;
}

std::optional<QByteArray> TByteSpool::Bytes()
{
    if (!FOk)
        return std::nullopt;
    // An empty file cannot be mapped, so empty content is answered without a map.
    if (FSize == 0)
        return QByteArray();
    if (!FMap) {
        // Writes are buffered; without the flush the map could miss the last bytes.
        if (!FFile.flush())
            return std::nullopt;
        FMap = FFile.map(0, FSize, QFileDevice::MapPrivateOption);
        if (!FMap)
            return std::nullopt;
    }
    return QByteArray::fromRawData(reinterpret_cast<const char *>(FMap), qsizetype(FSize));
}

} // namespace brimservice
