#include "UBrimZipFile.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QByteArrayView>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <ctime>
#include <system_error>
#include <thread>
#include <zip.h>
#include <zlib.h>

// One finished deflate stream of an entry, as the library reads it back.
struct TBrimZipDeflated
{
    zip_uint64_t Index = 0;
    const QByteArray *Plain = nullptr;
    // The entry's size: an entry handed in as its stream alone has no Plain
    // bytes, and its folded name here.
    qint64 Size = 0;
    QString StreamOnly;
    QByteArray Stream;
    quint32 Crc = 0;
    time_t MTime = 0;
    qint64 Position = 0;
    bool Done = false;
    zip_error_t Error;

    TBrimZipDeflated() { zip_error_init(&Error); }
    ~TBrimZipDeflated() { zip_error_fini(&Error); }
    TBrimZipDeflated(const TBrimZipDeflated &) = delete;
    TBrimZipDeflated &operator=(const TBrimZipDeflated &) = delete;
};

namespace {

// The library's own settings for deflate: best compression, the largest
// window and memory level, no header. Equal settings give equal streams.
// ADictionary primes the window with the bytes before this piece; a piece
// that is not the last ends on a byte boundary with its stream left open.
bool DeflateRaw(const char *APlain, qsizetype ASize, QByteArray &AStream, const char *ADictionary = nullptr,
                qsizetype ADictionarySize = 0, bool ALast = true)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    if (ADictionarySize > 0
        && deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(ADictionary), uInt(ADictionarySize)) != Z_OK) {
        deflateEnd(&z);
        return false;
    }
    // Room for the sync marker that ends an inner piece, too.
    AStream.resize(qsizetype(deflateBound(&z, uLong(ASize))) + 16);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(APlain));
    z.avail_in = uInt(ASize);
    z.next_out = reinterpret_cast<Bytef *>(AStream.data());
    z.avail_out = uInt(AStream.size());
    const int result = deflate(&z, ALast ? Z_FINISH : Z_SYNC_FLUSH);
    const qsizetype written = qsizetype(z.total_out);
    const bool complete = ALast ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0 && z.avail_out > 0);
    deflateEnd(&z);
    if (!complete)
        return false;
    AStream.resize(written);
    AStream.squeeze();
    return true;
}

} // namespace

qsizetype BrimDeflatePieceCount(qsizetype ASize)
{
    return ASize < BrimDeflateSplitSize ? 1 : (ASize + BrimDeflatePieceSize - 1) / BrimDeflatePieceSize;
}

std::pair<qsizetype, qsizetype> BrimDeflatePieceSpan(qsizetype ASize, qsizetype APiece)
{
    if (BrimDeflatePieceCount(ASize) == 1)
        return {0, ASize};
    const qsizetype start = APiece * BrimDeflatePieceSize;
    return {start, std::min(BrimDeflatePieceSize, ASize - start)};
}

bool BrimDeflatePiece(const QByteArray &APlain, qsizetype APiece, QByteArray &AStream)
{
    const auto [start, size] = BrimDeflatePieceSpan(APlain.size(), APiece);
    const qsizetype window = std::min<qsizetype>(start, qsizetype(1) << MAX_WBITS);
    return DeflateRaw(APlain.constData() + start, size, AStream, APlain.constData() + start - window, window,
                      APiece == BrimDeflatePieceCount(APlain.size()) - 1);
}

QByteArray BrimDeflate(const QByteArray &APlain, bool *AOk)
{
    QByteArray stream, piece;
    bool ok = true;
    for (qsizetype i = 0, n = BrimDeflatePieceCount(APlain.size()); ok && i < n; ++i) {
        ok = BrimDeflatePiece(APlain, i, piece);
        stream += piece;
    }
    if (AOk)
        *AOk = ok;
    return ok ? stream : QByteArray();
}

namespace {

// A source that hands the library a finished deflate stream: it stores the
// bytes as they are, with the CRC and sizes given here.
zip_int64_t DeflatedSource(void *AState, void *AData, zip_uint64_t ALength, zip_source_cmd_t ACommand)
{
    auto *d = static_cast<TBrimZipDeflated *>(AState);
    switch (ACommand) {
    case ZIP_SOURCE_OPEN:
        d->Position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = std::min<qint64>(qint64(ALength), d->Stream.size() - d->Position);
        std::memcpy(AData, d->Stream.constData() + d->Position, size_t(n));
        d->Position += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, AData, ALength, &d->Error);
        if (!st)
            return -1;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME
                     | ZIP_STAT_ENCRYPTION_METHOD;
        st->size = zip_uint64_t(d->Size);
        st->comp_size = zip_uint64_t(d->Stream.size());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = d->Crc;
        st->mtime = d->MTime;
        st->encryption_method = ZIP_EM_NONE;
        return sizeof(*st);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto *attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, AData, ALength, &d->Error);
        if (!attributes)
            return -1;
        // What the library's deflate at best compression declares.
        attributes->valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        attributes->version_needed = 20;
        attributes->general_purpose_bit_mask = 0x0006;
        attributes->general_purpose_bit_flags = 1 << 1;
        return sizeof(*attributes);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&d->Error, AData, ALength);
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&d->Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// How many bytes the two texts share at their start, and (of two of one
// length) at their end without reaching into the first ABefore bytes.
qsizetype CommonHead(const QByteArray &A, const QByteArray &B)
{
    const qsizetype n = std::min(A.size(), B.size());
    if (A.constData() == B.constData())
        return n;
    constexpr qsizetype Block = 4096;
    qsizetype at = 0;
    while (at + Block <= n && std::memcmp(A.constData() + at, B.constData() + at, Block) == 0)
        at += Block;
    while (at < n && A[at] == B[at])
        ++at;
    return at;
}

qsizetype CommonTail(const QByteArray &A, const QByteArray &B, qsizetype ABefore)
{
    const qsizetype n = A.size() - ABefore;
    constexpr qsizetype Block = 4096;
    qsizetype done = 0;
    while (done + Block <= n
           && std::memcmp(A.constData() + A.size() - done - Block, B.constData() + B.size() - done - Block, Block) == 0)
        done += Block;
    while (done < n && A[A.size() - done - 1] == B[B.size() - done - 1])
        ++done;
    return done;
}

// Runs the jobs on up to as many threads as the machine has cores, one
// thread for each AShare bytes of work: waking a thread costs more than a
// little work on a busy machine. The calling thread works too.
template <typename Job> void RunInParallel(int ACount, qint64 ABytes, qint64 AShare, Job AJob)
{
    const int wanted = int(std::min<qint64>(ACount, std::max<qint64>(1, ABytes / AShare)));
    const int threads = std::min(wanted, std::max(1, QThread::idealThreadCount()));
    if (ACount <= 0)
        return;
    // The first (largest) job is the calling thread's; the rest go to whoever is free.
    std::atomic<int> next{1};
    auto work = [&] {
        for (int i = next++; i < ACount; i = next++)
            AJob(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no more threads to be had: the ones running do the rest
        }
    }
    AJob(0);
    work();
    for (std::thread &thread : pool)
        thread.join();
}

[[noreturn]] void RaiseDamagedEntry(const QString &AName)
{
    throw ETalvikError(QStringLiteral("The project file is damaged: the entry \"%1\" can not be read (its data does not "
                                      "match its checksum).")
                           .arg(AName));
}

// Inflates a raw deflate stream into AOut (ASize bytes), or with a null AOut
// through a small buffer, only to check it. Whole: exactly ASize bytes of
// that CRC came out; exact: the stream also ended where its bytes do.
struct TInflated
{
    bool Whole = false;
    bool Exact = false;
};

TInflated InflateRaw(const QByteArray &AStream, qint64 ASize, quint32 ACrc, char *AOut)
{
    TInflated result;
    if (AOut) {
        // The whole entry into its buffer at once: libdeflate does that, and
        // its CRC, in well under half of zlib's time.
        thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> d(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!d)
            return result;
        size_t in = 0, out = 0;
        const libdeflate_result status = libdeflate_deflate_decompress_ex(
            d.get(), AStream.constData(), size_t(AStream.size()), AOut, size_t(ASize), &in, &out);
        result.Whole = status == LIBDEFLATE_SUCCESS && out == size_t(ASize) &&
                       quint32(libdeflate_crc32(0, AOut, size_t(ASize))) == ACrc;
        result.Exact = result.Whole && in == size_t(AStream.size());
        return result;
    }
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return result;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AStream.constData()));
    z.avail_in = uInt(AStream.size());
    uLong crc = crc32(0, nullptr, 0);
    int status = Z_OK;
    Bytef chunk[1 << 15];
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        crc = crc32(crc, chunk, uInt(sizeof chunk - z.avail_out));
    } while (status == Z_OK && z.total_out <= uLong(ASize));
    result.Whole = status == Z_STREAM_END && z.total_out == uLong(ASize) && quint32(crc) == ACrc;
    result.Exact = result.Whole && z.avail_in == 0;
    inflateEnd(&z);
    return result;
}

QString ZipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

QByteArray ReadOpenedFile(zip_file_t *file, qint64 size, const QString &name)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, zip_uint64_t(size - done));
        if (n <= 0) {
            const QString reason = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
            zip_fclose(file);
            throw ETalvikError(QStringLiteral("The project file is damaged: the entry \"%1\" can not be read (%2).")
                                   .arg(name, reason));
        }
        done += n;
    }
    // Reading to the end lets the library check the entry's CRC.
    char probe;
    const zip_int64_t tail = zip_fread(file, &probe, 1);
    const QString reason = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
    const int closed = zip_fclose(file);
    if (tail != 0 || closed != 0)
        throw ETalvikError(QStringLiteral("The project file is damaged: the entry \"%1\" can not be read (%2).")
                               .arg(name, reason));
    return bytes;
}

} // namespace

// The archive's entries as read without the library, for a writable session.
struct TBrimZipDirectory
{
    struct TEntry
    {
        QString Name;
        QString Folded;
        qint64 Local = 0;   // its local header
        qint64 End = 0;     // the end of its data
        qint64 Central = 0; // its central directory record
        qint64 CentralSize = 0;
    };
    QByteArray Bytes;
    std::vector<TEntry> Entries;
    QHash<QString, qint64> Index; // folded name: entry

    // Null unless every entry is in the plain form the library writes.
    static std::shared_ptr<const TBrimZipDirectory> Read(const QByteArray &ABytes);
};

namespace {

constexpr quint32 LocalMagic = 0x04034b50;
constexpr quint32 CentralMagic = 0x02014b50;
constexpr quint32 EndMagic = 0x06054b50;
constexpr qint64 LocalSize = 30;
constexpr qint64 CentralSize = 46;
constexpr qint64 EndSize = 22;
// What the library writes for an entry it deflates: version 2.0 needed,
// made by 6.3 on Unix, "maximum compression", a regular file of mode 0666.
constexpr quint16 AddedMadeBy = 63 | (3 << 8);
constexpr quint16 AddedVersionNeeded = 20;
constexpr quint16 AddedFlags = 0x0002;
constexpr quint16 Utf8NameFlag = 0x0800;
constexpr quint32 AddedAttributes = 0100666u << 16;

quint16 Le16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 Le32(const char *p) { return qFromLittleEndian<quint32>(p); }
// Each writes at p and answers the place after it.
char *Put16(char *p, quint16 v)
{
    qToLittleEndian(v, p);
    return p + 2;
}
char *Put32(char *p, quint32 v)
{
    qToLittleEndian(v, p);
    return p + 4;
}

// How the library classes a name: printable ASCII (with tab and line ends),
// well-formed UTF-8, or anything else (which it would convert or refuse).
enum class TNameKind { Ascii, Utf8, Other };

TNameKind NameKind(const char *AName, qint64 ALength)
{
    TNameKind kind = TNameKind::Ascii;
    for (qint64 i = 0; i < ALength; ++i) {
        const uchar c = uchar(AName[i]);
        if ((c > 31 && c < 128) || c == '\r' || c == '\n' || c == '\t')
            continue;
        kind = TNameKind::Utf8;
        int more = 0;
        if ((c & 0xE0) == 0xC0)
            more = 1;
        else if ((c & 0xF0) == 0xE0)
            more = 2;
        else if ((c & 0xF8) == 0xF0)
            more = 3;
        else
            return TNameKind::Other;
        if (i + more >= ALength)
            return TNameKind::Other;
        for (int k = 1; k <= more; ++k)
            if ((uchar(AName[i + k]) & 0xC0) != 0x80)
                return TNameKind::Other;
        i += more;
    }
    return kind;
}

// Local time as the archive stores it, converted the way the library does.
void DosTime(time_t ATime, quint16 &ADosTime, quint16 &ADosDate)
{
    struct tm tm;
    if (!localtime_r(&ATime, &tm)) {
        ADosDate = (1 << 5) + 1;
        ADosTime = 0;
        return;
    }
    if (tm.tm_year < 80)
        tm.tm_year = 80;
    ADosDate = quint16(((tm.tm_year - 80) << 9) + ((tm.tm_mon + 1) << 5) + tm.tm_mday);
    ADosTime = quint16((tm.tm_hour << 11) + (tm.tm_min << 5) + (tm.tm_sec >> 1));
}

// The library turns a stored time into calendar time and back when it
// writes the entry again: only a stamp that comes back the same is kept.
bool IsKeptDosTime(quint16 ADosTime, quint16 ADosDate)
{
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_isdst = -1;
    tm.tm_year = ((ADosDate >> 9) & 127) + 80;
    tm.tm_mon = ((ADosDate >> 5) & 15) - 1;
    tm.tm_mday = ADosDate & 31;
    tm.tm_hour = (ADosTime >> 11) & 31;
    tm.tm_min = (ADosTime >> 5) & 63;
    tm.tm_sec = (ADosTime << 1) & 62;
    const time_t time = mktime(&tm);
    if (time == time_t(-1))
        return false;
    quint16 dosTime = 0, dosDate = 0;
    DosTime(time, dosTime, dosDate);
    return dosTime == ADosTime && dosDate == ADosDate;
}

} // namespace

std::shared_ptr<const TBrimZipDirectory> TBrimZipDirectory::Read(const QByteArray &ABytes)
{
    const qint64 size = ABytes.size();
    const char *d = ABytes.constData();
    if (size < EndSize || size >= qint64(0xFFFFFFFF))
        return nullptr;
    const qint64 endAt = size - EndSize;
    const char *e = d + endAt;
    if (Le32(e) != EndMagic || Le16(e + 4) != 0 || Le16(e + 6) != 0 || Le16(e + 8) != Le16(e + 10) || Le16(e + 20) != 0)
        return nullptr;
    const qint64 count = Le16(e + 10);
    const qint64 cdSize = Le32(e + 12);
    const qint64 cdOffset = Le32(e + 16);
    if (count == 0 || count == 0xFFFF || cdOffset + cdSize != endAt)
        return nullptr;
    // The library looks for the end record near the end of the bytes: no
    // other one may be there for it to choose.
    const qint64 window = std::max<qint64>(0, endAt - (qint64(1) << 17));
    if (QByteArrayView(d + window, endAt - window).indexOf(QByteArrayView("PK\x05\x06", 4)) >= 0)
        return nullptr;
    auto dir = std::make_shared<TBrimZipDirectory>();
    dir->Bytes = ABytes;
    dir->Entries.reserve(size_t(count));
    dir->Index.reserve(count);
    QHash<quint32, bool> keptTimes;
    qint64 at = cdOffset;
    for (qint64 i = 0; i < count; ++i) {
        if (at + CentralSize > endAt)
            return nullptr;
        const char *c = d + at;
        const quint16 flags = Le16(c + 8);
        const quint16 method = Le16(c + 10);
        const quint32 compressed = Le32(c + 20);
        const qint64 nameLength = Le16(c + 28);
        const qint64 local = Le32(c + 42);
        // No encryption, data descriptor or ZIP64; deflated or stored; no
        // extra fields, comment or other disk.
        if (Le32(c) != CentralMagic || (flags & (0x0001 | 0x0008 | 0x0040 | 0x2000)) != 0 || (method != 0 && method != 8)
            || compressed == 0xFFFFFFFF || Le32(c + 24) == 0xFFFFFFFF || local == qint64(0xFFFFFFFF) || nameLength == 0
            || Le16(c + 30) != 0 || Le16(c + 32) != 0 || Le16(c + 34) != 0 || at + CentralSize + nameLength > endAt)
            return nullptr;
        const char *name = c + CentralSize;
        const TNameKind kind = NameKind(name, nameLength);
        if (kind == TNameKind::Other || ((flags & Utf8NameFlag) != 0 && kind != TNameKind::Utf8))
            return nullptr;
        const quint32 stamp = quint32(Le16(c + 14)) << 16 | Le16(c + 12);
        auto kept = keptTimes.constFind(stamp);
        if (kept == keptTimes.cend())
            kept = keptTimes.insert(stamp, IsKeptDosTime(Le16(c + 12), Le16(c + 14)));
        if (!*kept)
            return nullptr;
        // The local header says what the central record says.
        const qint64 dataEnd = local + LocalSize + nameLength + compressed;
        if (dataEnd > cdOffset)
            return nullptr;
        const char *l = d + local;
        if (Le32(l) != LocalMagic || std::memcmp(l + 4, c + 6, 22) != 0 || Le16(l + 26) != nameLength || Le16(l + 28) != 0
            || std::memcmp(l + LocalSize, name, size_t(nameLength)) != 0)
            return nullptr;
        TEntry entry;
        entry.Name = QString::fromUtf8(name, nameLength);
        entry.Local = local;
        entry.End = dataEnd;
        entry.Central = at;
        entry.CentralSize = CentralSize + nameLength;
        entry.Folded = TBrimZipFile::FoldName(entry.Name);
        if (dir->Index.contains(entry.Folded))
            return nullptr;
        dir->Index.insert(entry.Folded, i);
        dir->Entries.push_back(std::move(entry));
        at += CentralSize + nameLength;
    }
    if (at != endAt)
        return nullptr;
    return dir;
}

TBrimZipFile::TBrimZipFile() = default;

TBrimZipFile::~TBrimZipFile() { Discard(); }

QString TBrimZipFile::FoldName(const QString &AName)
{
    QString folded = AName;
    // Only a name with capitals is copied.
    const auto upper = std::find_if(AName.cbegin(), AName.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    if (upper == AName.cend())
        return folded;
    for (qsizetype i = upper - AName.cbegin(); i < folded.size(); ++i)
        if (folded.at(i) >= u'A' && folded.at(i) <= u'Z')
            folded[i] = QChar(folded.at(i).unicode() + 32);
    return folded;
}

void TBrimZipFile::Open(const QByteArray &ABytes, bool AWritable)
{
    Discard();
    FSourceBytes = ABytes;
    FWrittenDirectory.reset();
    std::shared_ptr<const TBrimZipDirectory> known = std::exchange(FKnownDirectory, nullptr);
    if (AWritable && FOwnWriter) {
        // The bytes this object (or the last one) wrote are read already:
        // shared bytes can not have changed since.
        if (known && (known->Bytes.constData() != ABytes.constData() || known->Bytes.size() != ABytes.size()))
            known.reset();
        // A new archive is all added entries: our writer writes it whole.
        if (auto directory = ABytes.isEmpty() ? std::make_shared<const TBrimZipDirectory>()
                                              : known ? known : TBrimZipDirectory::Read(ABytes)) {
            FDirectory = std::move(directory);
            FDeleted.assign(FDirectory->Entries.size(), false);
            FWritable = true;
            return;
        }
    }
    OpenLibrary(AWritable);
    FWritable = AWritable;
    BuildIndex();
}

void TBrimZipFile::OpenLibrary(bool AWritable)
{
    zip_error_t error;
    zip_error_init(&error);
    // Writing in place may hand the buffer's memory over to the written
    // archive and free it later, so a writable library owns its copy. A
    // read-only one reads the bytes held here, which outlive its source.
    const void *bytes = FSourceBytes.isEmpty() ? nullptr : FSourceBytes.constData();
    void *data = nullptr;
    if (AWritable && bytes) {
        data = std::malloc(size_t(FSourceBytes.size()));
        if (!data)
            throw ETalvikError(QStringLiteral("Out of memory."));
        std::memcpy(data, bytes, size_t(FSourceBytes.size()));
        bytes = data;
    }
    FSource = zip_source_buffer_create(bytes, zip_uint64_t(FSourceBytes.size()), data ? 1 : 0, &error);
    if (!FSource) {
        std::free(data);
        const QString reason = ZipErrorText(&error);
        zip_error_fini(&error);
        throw ETalvikError(QStringLiteral("The project file can not be opened (%1).").arg(reason));
    }
    const int flags = AWritable ? ZIP_CREATE : ZIP_RDONLY;
    if (!AWritable && FSourceBytes.isEmpty()) {
        zip_source_free(FSource);
        FSource = nullptr;
        zip_error_fini(&error);
        throw ETalvikError(QStringLiteral("The project file is empty."));
    }
    FZip = zip_open_from_source(FSource, flags, &error);
    if (!FZip) {
        const QString reason = ZipErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(FSource);
        FSource = nullptr;
        throw ETalvikError(QStringLiteral("The file is not a project file: it is no readable ZIP archive (%1).").arg(reason));
    }
    zip_error_fini(&error);
    // Keep the source past zip_close so that the written bytes can be read back.
    zip_source_keep(FSource);
}

void TBrimZipFile::EnsureLibrary()
{
    if (!FDirectory)
        return;
    // The library takes bytes, not streams.
    InflateStreamOnly(FStreamOnly);
    OpenLibrary(true);
    // The same steps as the session took, in an order that gives the same
    // entries at the same indexes: the deleted entries first, then the added
    // ones (one deleted again right away, as a later one replaced it).
    const qint64 originals = qint64(FDirectory->Entries.size());
    FDirectory.reset();
    for (qint64 i = 0; i < originals; ++i)
        if (FDeleted[size_t(i)] && zip_delete(FZip, zip_uint64_t(i)) != 0)
            RaiseZipError(QStringLiteral("The entry \"%1\" can not be removed").arg(FileNames().value(int(i))));
    for (size_t j = 0; j < FAdded.size(); ++j) {
        const TAdded &added = FAdded[j];
        const bool alive = !FDeleted[size_t(originals) + j];
        const QByteArray *bytes = alive ? &*FPending.constFind(added.Folded) : nullptr;
        zip_source_t *source = zip_source_buffer(FZip, bytes && !bytes->isEmpty() ? bytes->constData() : nullptr,
                                                 bytes ? zip_uint64_t(bytes->size()) : 0, 0);
        const zip_int64_t index = source ? zip_file_add(FZip, added.RawName.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index != originals + qint64(j)) {
            if (source && index < 0)
                zip_source_free(source);
            RaiseZipError(QStringLiteral("The entry \"%1\" can not be stored").arg(added.Name));
        }
        if (zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            RaiseZipError(QStringLiteral("The entry \"%1\" can not be compressed").arg(added.Name));
        if (!alive && zip_delete(FZip, zip_uint64_t(index)) != 0)
            RaiseZipError(QStringLiteral("The entry \"%1\" can not be removed").arg(added.Name));
    }
    FAdded.clear();
    FDeleted.clear();
    BuildIndex();
}

void TBrimZipFile::BuildIndex()
{
    FIndex.clear();
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    FIndex.reserve(int(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(FZip, zip_uint64_t(i), 0);
        if (name)
            FIndex.insert(FoldName(QString::fromUtf8(name)), i);
    }
}

void TBrimZipFile::RaiseZipError(const QString &AWhat) const
{
    const QString reason = FZip ? QString::fromUtf8(zip_strerror(FZip)) : QString();
    throw ETalvikError(QStringLiteral("%1 (%2).").arg(AWhat, reason));
}

QByteArray TBrimZipFile::Close()
{
    if (FDirectory) {
        const bool changed = !FAdded.empty() || std::find(FDeleted.cbegin(), FDeleted.cend(), true) != FDeleted.cend();
        if (!changed) {
            const QByteArray result = FSourceBytes;
            std::shared_ptr<const TBrimZipDirectory> directory = FDirectory;
            Discard();
            FWrittenDirectory = std::move(directory);
            return result;
        }
        std::vector<std::unique_ptr<TBrimZipDeflated>> streams;
        if (FParallelDeflate)
            streams = DeflatePending();
        const TOwnPlan plan = FParallelDeflate ? PlanOwn(streams) : TOwnPlan();
        if (plan.Fits) {
            QByteArray result;
            std::shared_ptr<TBrimZipDirectory> written;
            try {
                result = WriteOwn(plan, written);
            } catch (...) {
                Discard();
                throw;
            }
            Discard();
            FSourceBytes.clear();
            FWrittenDirectory = std::move(written);
            return result;
        }
        try {
            EnsureLibrary();
        } catch (...) {
            Discard();
            throw;
        }
        // The streams made are the library's to store; it deflates the rest.
        HandToLibrary(streams);
    } else if (FParallelDeflate && FZip && FWritable) {
        std::vector<std::unique_ptr<TBrimZipDeflated>> streams = DeflatePending();
        HandToLibrary(streams);
    } else if (FZip && FWritable) {
        for (const QString &folded : QSet<QString>(FStreamOnly))
            GiveLibraryBytes(folded);
    }
    if (!FZip)
        return {};
    if (!FWritable) {
        zip_discard(FZip);
        FZip = nullptr;
        zip_source_free(FSource);
        FSource = nullptr;
        FIndex.clear();
        return FSourceBytes;
    }
    if (zip_close(FZip) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(FZip));
        Discard();
        throw ETalvikError(QStringLiteral("The project can not be written (%1).").arg(reason));
    }
    FZip = nullptr;
    FIndex.clear();
    FPending.clear();
    FReady.clear();
    FStreamOnly.clear();
    FDropped.clear();
    FDeflated.clear();
    QByteArray result;
    zip_source_t *source = FSource;
    FSource = nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    // An archive left without entries is removed by the library: that reads as no bytes.
    if (zip_source_open(source) == 0) {
        if (zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            result.reserve(qsizetype(st.size));
        char chunk[65536];
        zip_int64_t n;
        while ((n = zip_source_read(source, chunk, sizeof chunk)) > 0)
            result.append(chunk, qsizetype(n));
        zip_source_close(source);
        if (n < 0) {
            zip_source_free(source);
            throw ETalvikError(QStringLiteral("The project can not be written (reading back failed)."));
        }
    }
    zip_source_free(source);
    FSourceBytes.clear();
    return result;
}

void TBrimZipFile::Discard()
{
    FWritable = false;
    if (FZip) {
        zip_discard(FZip);
        FZip = nullptr;
    }
    if (FSource) {
        zip_source_free(FSource);
        FSource = nullptr;
    }
    FIndex.clear();
    FPending.clear();
    FReady.clear();
    FStreamOnly.clear();
    FPendingTime.clear();
    FDropped.clear();
    FDeflated.clear();
    FDirectory.reset();
    FReadDirectory.reset();
    FDeleted.clear();
    FAdded.clear();
}

std::vector<std::unique_ptr<TBrimZipDeflated>> TBrimZipFile::DeflatePending()
{
    std::vector<std::unique_ptr<TBrimZipDeflated>> jobs;
    // The memo compares bytes: its entries are inflated first.
    if (FMemo)
        for (const QString &folded : FStreamOnly & FMemo->Names)
            FDirectory ? InflateStreamOnly({folded}) : GiveLibraryBytes(folded);
    for (auto it = FPending.cbegin(); it != FPending.cend(); ++it) {
        const bool streamOnly = FStreamOnly.contains(it.key());
        const qint64 size = streamOnly ? FReady.value(it.key()).Size : it->size();
        // An empty entry is stored, not deflated, and one beyond what zlib
        // takes in one call is streamed: the library keeps both cases.
        const qint64 index = FIndex.value(it.key(), -1);
        if (size == 0 || size > (qsizetype(1) << 30) || index < 0)
            continue;
        auto job = std::make_unique<TBrimZipDeflated>();
        job->Index = zip_uint64_t(index);
        job->Plain = &*it;
        job->Size = size;
        if (streamOnly)
            job->StreamOnly = it.key();
        job->MTime = time_t(FPendingTime.value(it.key()));
        // Bytes read from an archive go back with the stream they came in.
        const auto ready = FReady.constFind(it.key());
        if (ready != FReady.cend() && ready->Size == size) {
            job->Stream = ready->Stream;
            job->Crc = ready->Crc;
            job->Done = true;
        }
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        return jobs;
    // The largest first, so that no thread is left with a big one at the end.
    std::sort(jobs.begin(), jobs.end(), [](const auto &a, const auto &b) { return a->Size > b->Size; });
    std::vector<QString> memoNames(jobs.size());
    std::vector<TBrimDeflateMemo::TItem> memoItems(jobs.size());
    // How many bytes at the start of each entry are those of its memo.
    std::vector<qsizetype> memoHeads(jobs.size(), 0);
    if (FMemo) {
        for (auto it = FPending.cbegin(); it != FPending.cend(); ++it) {
            if (!FMemo->Names.contains(it.key()))
                continue;
            for (size_t i = 0; i < jobs.size(); ++i) {
                if (jobs[i]->Plain != &*it)
                    continue;
                memoNames[i] = it.key();
                const auto item = FMemo->Items.constFind(it.key());
                if (item == FMemo->Items.cend())
                    continue;
                memoItems[i] = *item;
                memoHeads[i] = CommonHead(*it, item->Plain);
                if (memoHeads[i] == it->size() && it->size() == item->Plain.size()) {
                    jobs[i]->Stream = item->Stream;
                    jobs[i]->Crc = item->Crc;
                    jobs[i]->Done = true;
                }
            }
        }
    }
    // A large entry is deflated in pieces, so that one big index does not
    // keep the others waiting; the pieces are joined in order afterwards.
    // A piece whose bytes and the window before them are as last time takes
    // its last stream again: an edit deflates only the pieces around it.
    struct TPiece
    {
        size_t Job;
        qsizetype Index;
        QByteArray Stream;
        quint32 Crc = 0;
        bool Done = false;
    };
    std::vector<TPiece> pieces;
    std::vector<size_t> todo;
    qint64 work = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        if (jobs[j]->Done)
            continue;
        const QByteArray &plain = *jobs[j]->Plain;
        const TBrimDeflateMemo::TItem &memo = memoItems[j];
        const qsizetype count = BrimDeflatePieceCount(plain.size());
        const bool memoFits = count > 1 && BrimDeflatePieceCount(memo.Plain.size()) == count
                              && memo.Pieces.size() == count && memo.PieceCrcs.size() == count;
        // The bytes before the first change and, for an entry of the same
        // length, after the last one are as last time: each is compared once.
        const qsizetype head = memoHeads[j];
        const qsizetype tail = memoFits && plain.size() == memo.Plain.size() ? CommonTail(plain, memo.Plain, head) : 0;
        for (qsizetype i = 0; i < count; ++i) {
            TPiece piece{j, i, {}, 0, false};
            if (memoFits) {
                const auto [start, size] = BrimDeflatePieceSpan(plain.size(), i);
                const qsizetype from = std::max<qsizetype>(0, start - (qsizetype(1) << MAX_WBITS));
                const auto [oldStart, oldSize] = BrimDeflatePieceSpan(memo.Plain.size(), i);
                // The piece and the window before it: all before the first
                // change, all after the last one, or compared here.
                if (oldStart == start && oldSize == size
                    && (start + size <= head || from >= plain.size() - tail
                        || std::memcmp(plain.constData() + from, memo.Plain.constData() + from, size_t(start + size - from)) == 0)) {
                    piece.Stream = memo.Pieces.at(i);
                    piece.Crc = memo.PieceCrcs.at(i);
                    piece.Done = true;
                }
            }
            if (!piece.Done) {
                todo.push_back(pieces.size());
                work += BrimDeflatePieceSpan(plain.size(), i).second;
            }
            pieces.push_back(std::move(piece));
        }
    }
    // Largest first; an entry's pieces are all of one size but the last.
    std::stable_sort(todo.begin(), todo.end(), [&](size_t a, size_t b) {
        return BrimDeflatePieceSpan(jobs[pieces[a].Job]->Plain->size(), pieces[a].Index).second
               > BrimDeflatePieceSpan(jobs[pieces[b].Job]->Plain->size(), pieces[b].Index).second;
    });
    RunInParallel(int(todo.size()), work, 256 << 10, [&](int i) {
        TPiece &piece = pieces[todo[size_t(i)]];
        const QByteArray &plain = *jobs[piece.Job]->Plain;
        try {
            piece.Done = BrimDeflatePiece(plain, piece.Index, piece.Stream);
        } catch (...) {
            piece.Done = false; // out of memory: the library tries it itself
        }
        if (piece.Done) {
            const auto [start, size] = BrimDeflatePieceSpan(plain.size(), piece.Index);
            piece.Crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(plain.constData() + start),
                                      uInt(size)));
        }
    });
    // Pieces are in job order, each job's in their own order.
    for (size_t i = 0; i < pieces.size();) {
        TBrimZipDeflated &job = *jobs[pieces[i].Job];
        TBrimDeflateMemo::TItem &memo = memoItems[pieces[i].Job];
        bool done = true;
        qsizetype streamSize = 0;
        size_t end = i;
        for (; end < pieces.size() && pieces[end].Job == pieces[i].Job; ++end) {
            done = done && pieces[end].Done;
            streamSize += pieces[end].Stream.size();
        }
        if (done) {
            job.Stream.reserve(streamSize);
            memo.Pieces.clear();
            memo.PieceCrcs.clear();
            uLong crc = crc32(0, nullptr, 0);
            for (size_t k = i; k < end; ++k) {
                job.Stream += pieces[k].Stream;
                crc = crc32_combine(crc, pieces[k].Crc, z_off_t(BrimDeflatePieceSpan(job.Plain->size(), pieces[k].Index).second));
                if (end - i > 1) {
                    memo.Pieces.append(pieces[k].Stream);
                    memo.PieceCrcs.append(pieces[k].Crc);
                }
            }
            job.Crc = quint32(crc);
            job.Done = true;
        }
        i = end;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::unique_ptr<TBrimZipDeflated> &job = jobs[i];
        if (!job->Done || memoNames[i].isEmpty())
            continue;
        TBrimDeflateMemo::TItem &memo = memoItems[i];
        if (memoHeads[i] != job->Plain->size() || memo.Plain.size() != job->Plain->size()) {
            memo.Plain = *job->Plain;
            memo.Stream = job->Stream;
            memo.Crc = job->Crc;
        }
        FMemo->Items.insert(memoNames[i], memo);
    }
    return jobs;
}

void TBrimZipFile::HandToLibrary(std::vector<std::unique_ptr<TBrimZipDeflated>> &AStreams)
{
    for (std::unique_ptr<TBrimZipDeflated> &job : AStreams) {
        // An entry whose stream could not be made is deflated by the library.
        if (!job->Done)
            continue;
        zip_source_t *source = zip_source_function(FZip, DeflatedSource, job.get());
        if (!source) {
            zip_error_clear(FZip);
            continue;
        }
        if (zip_file_replace(FZip, job->Index, source, 0) != 0) {
            zip_source_free(source);
            zip_error_clear(FZip);
            continue;
        }
        if (zip_set_file_compression(FZip, job->Index, ZIP_CM_DEFLATE, 0) != 0)
            RaiseZipError(QStringLiteral("An entry can not be compressed"));
        FStreamOnly.remove(job->StreamOnly);
        FDeflated.push_back(std::move(job));
    }
    // What was not handed over as a stream goes as its bytes.
    for (const QString &folded : QSet<QString>(FStreamOnly))
        GiveLibraryBytes(folded);
}

void TBrimZipFile::GiveLibraryBytes(const QString &AFolded)
{
    QByteArray &bytes = FPending[AFolded];
    bytes = InflateStream(FReady.value(AFolded), AFolded);
    FStreamOnly.remove(AFolded);
    const qint64 index = FIndex.value(AFolded, -1);
    zip_source_t *source = zip_source_buffer(FZip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source || index < 0 || zip_file_replace(FZip, zip_uint64_t(index), source, 0) != 0) {
        if (source)
            zip_source_free(source);
        RaiseZipError(QStringLiteral("The entry \"%1\" can not be stored").arg(AFolded));
    }
    if (zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        RaiseZipError(QStringLiteral("The entry \"%1\" can not be compressed").arg(AFolded));
}

TBrimZipFile::TOwnPlan TBrimZipFile::PlanOwn(const std::vector<std::unique_ptr<TBrimZipDeflated>> &AStreams) const
{
    TOwnPlan plan;
    const size_t originals = FDirectory->Entries.size();
    plan.Streams.assign(FAdded.size(), nullptr);
    for (const auto &job : AStreams)
        if (job->Done && job->Index >= originals && job->Index - originals < FAdded.size())
            plan.Streams[job->Index - originals] = job.get();
    // The library's order: the archive's entries that stay, then the added ones.
    plan.Total = EndSize;
    for (size_t i = 0; i < originals; ++i) {
        if (FDeleted[i])
            continue;
        const TBrimZipDirectory::TEntry &entry = FDirectory->Entries[i];
        plan.Total += entry.End - entry.Local + entry.CentralSize;
        ++plan.Count;
    }
    // Every added entry that stays must have its stream; sizes and counts
    // must fit the plain form (no ZIP64).
    plan.Fits = true;
    for (size_t j = 0; j < FAdded.size(); ++j) {
        if (FDeleted[originals + j])
            continue;
        const TBrimZipDeflated *stream = plan.Streams[j];
        if (!stream || stream->Stream.size() >= qsizetype(0xFFFFFFFF) || FAdded[j].RawName.size() > 0xFFFF) {
            plan.Fits = false;
            return plan;
        }
        plan.Total += LocalSize + CentralSize + 2 * FAdded[j].RawName.size() + stream->Stream.size();
        ++plan.Count;
    }
    plan.Fits = plan.Count < 0xFFFF && plan.Total < qint64(0xFFFFFFFF);
    return plan;
}

QByteArray TBrimZipFile::WriteOwn(const TOwnPlan &APlan, std::shared_ptr<TBrimZipDirectory> &AWritten)
{
    const size_t originals = FDirectory->Entries.size();
    const std::vector<const TBrimZipDeflated *> &streams = APlan.Streams;
    const qint64 total = APlan.Total;
    const qint64 count = APlan.Count;
    // An archive left without entries is no file at all, as with the library.
    if (count == 0)
        return {};
    QByteArray out(qsizetype(total), Qt::Uninitialized);
    AdviseHugePages(out.data(), out.size());
    char *const base = out.data();
    const char *const source = FDirectory->Bytes.constData();
    std::vector<qint64> offsets(originals + FAdded.size(), 0);
    qint64 at = 0;
    // Entries that lay one after the other are copied in one go.
    qint64 runFrom = -1, runTo = -1, runAt = 0;
    auto flush = [&] {
        if (runTo > runFrom)
            std::memcpy(base + runAt, source + runFrom, size_t(runTo - runFrom));
    };
    for (size_t i = 0; i < originals; ++i) {
        if (FDeleted[i])
            continue;
        const TBrimZipDirectory::TEntry &entry = FDirectory->Entries[i];
        offsets[i] = at;
        if (entry.Local == runTo) {
            runTo = entry.End;
        } else {
            flush();
            runFrom = entry.Local;
            runTo = entry.End;
            runAt = at;
        }
        at += entry.End - entry.Local;
    }
    flush();
    struct TAddedHeader
    {
        quint16 Flags, Time, Date;
    };
    std::vector<TAddedHeader> headers(FAdded.size());
    for (size_t j = 0; j < FAdded.size(); ++j) {
        if (FDeleted[originals + j])
            continue;
        const TBrimZipDeflated &stream = *streams[j];
        const QByteArray &name = FAdded[j].RawName;
        TAddedHeader &header = headers[j];
        header.Flags = AddedFlags | (NameKind(name.constData(), name.size()) == TNameKind::Utf8 ? Utf8NameFlag : 0);
        DosTime(stream.MTime, header.Time, header.Date);
        offsets[originals + j] = at;
        char *p = base + at;
        p = Put32(p, LocalMagic);
        p = Put16(p, AddedVersionNeeded);
        p = Put16(p, header.Flags);
        p = Put16(p, 8);
        p = Put16(p, header.Time);
        p = Put16(p, header.Date);
        p = Put32(p, stream.Crc);
        p = Put32(p, quint32(stream.Stream.size()));
        p = Put32(p, quint32(stream.Size));
        p = Put16(p, quint16(name.size()));
        p = Put16(p, 0);
        std::memcpy(p, name.constData(), size_t(name.size()));
        p += name.size();
        std::memcpy(p, stream.Stream.constData(), size_t(stream.Stream.size()));
        at += LocalSize + name.size() + stream.Stream.size();
    }
    // The directory of what is written, for the next session over these
    // bytes. The one read is turned into it when no one else holds it: its
    // entries only move, and hashing every name again would cost more than
    // the copy of the archive.
    std::shared_ptr<TBrimZipDirectory> written;
    if (FDirectory.use_count() == 1)
        written = std::const_pointer_cast<TBrimZipDirectory>(std::exchange(FDirectory, nullptr));
    const std::shared_ptr<const TBrimZipDirectory> read = written ? written : FDirectory;
    const bool inPlace = bool(written);
    if (!inPlace) {
        written = std::make_shared<TBrimZipDirectory>();
        written->Entries.reserve(size_t(count));
        written->Index.reserve(count);
    }
    const qint64 cdOffset = at;
    // An entry's place in the written directory: its place in the one read
    // less the deleted entries before it.
    std::vector<qint64> place(inPlace ? originals : 0);
    qint64 kept = 0;
    for (size_t i = 0; i < originals; ++i) {
        if (FDeleted[i]) {
            if (inPlace)
                written->Index.remove(written->Entries[i].Folded);
            continue;
        }
        const TBrimZipDirectory::TEntry &entry = read->Entries[i];
        std::memcpy(base + at, source + entry.Central, size_t(entry.CentralSize));
        Put32(base + at + 42, quint32(offsets[i]));
        TBrimZipDirectory::TEntry moved;
        if (inPlace)
            moved = std::move(written->Entries[i]);
        else
            moved = entry;
        moved.End += offsets[i] - moved.Local;
        moved.Local = offsets[i];
        moved.Central = at;
        at += moved.CentralSize;
        if (inPlace) {
            place[i] = kept;
            written->Entries[size_t(kept)] = std::move(moved);
        } else {
            written->Index.insert(moved.Folded, kept);
            written->Entries.push_back(std::move(moved));
        }
        ++kept;
    }
    if (inPlace) {
        written->Entries.resize(size_t(kept));
        if (kept != qint64(originals))
            for (auto it = written->Index.begin(); it != written->Index.end(); ++it)
                it.value() = place[size_t(it.value())];
    }
    for (size_t j = 0; j < FAdded.size(); ++j) {
        if (FDeleted[originals + j])
            continue;
        const TBrimZipDeflated &stream = *streams[j];
        const QByteArray &name = FAdded[j].RawName;
        char *p = base + at;
        p = Put32(p, CentralMagic);
        p = Put16(p, AddedMadeBy);
        p = Put16(p, AddedVersionNeeded);
        p = Put16(p, headers[j].Flags);
        p = Put16(p, 8);
        p = Put16(p, headers[j].Time);
        p = Put16(p, headers[j].Date);
        p = Put32(p, stream.Crc);
        p = Put32(p, quint32(stream.Stream.size()));
        p = Put32(p, quint32(stream.Size));
        p = Put16(p, quint16(name.size()));
        p = Put16(p, 0); // extra fields
        p = Put16(p, 0); // comment
        p = Put16(p, 0); // disk
        p = Put16(p, 0); // internal attributes
        p = Put32(p, AddedAttributes);
        p = Put32(p, quint32(offsets[originals + j]));
        std::memcpy(p, name.constData(), size_t(name.size()));
        TBrimZipDirectory::TEntry entry;
        entry.Name = FAdded[j].Name;
        entry.Folded = FAdded[j].Folded;
        entry.Local = offsets[originals + j];
        entry.End = entry.Local + LocalSize + name.size() + stream.Stream.size();
        entry.Central = at;
        entry.CentralSize = CentralSize + name.size();
        written->Index.insert(entry.Folded, qint64(written->Entries.size()));
        written->Entries.push_back(std::move(entry));
        at += CentralSize + name.size();
    }
    char *p = base + at;
    p = Put32(p, EndMagic);
    p = Put16(p, 0);
    p = Put16(p, 0);
    p = Put16(p, quint16(count));
    p = Put16(p, quint16(count));
    p = Put32(p, quint32(at - cdOffset));
    p = Put32(p, quint32(cdOffset));
    Put16(p, 0);
    AssertTrue(at + EndSize == total, QStringLiteral("The archive was written to another length than planned."));
    written->Bytes = out;
    AWritten = std::move(written);
    return out;
}

qint64 TBrimZipFile::Locate(const QString &AName) const
{
    const QString folded = FoldName(AName);
    if (FDirectory) {
        // Added entries first: one may stand in for a deleted entry of the archive.
        if (auto it = FIndex.constFind(folded); it != FIndex.cend())
            return *it;
        const qint64 index = FDirectory->Index.value(folded, -1);
        return index >= 0 && !FDeleted[size_t(index)] ? index : -1;
    }
    return FIndex.value(folded, -1);
}

bool TBrimZipFile::IsExist(const QString &AName) const { return IsOpen() && Locate(AName) >= 0; }

QByteArray TBrimZipFile::Read(const QString &AName) const
{
    if (!IsOpen())
        throw EBrimError(QStringLiteral("zip object is not opened."));
    const qint64 index = Locate(AName);
    if (index < 0)
        throw ETalvikError(QStringLiteral("The project has no entry \"%1\".").arg(AName));
    const QString folded = FoldName(AName);
    if (FStreamOnly.contains(folded))
        return InflateStream(FReady.value(folded), AName);
    if (auto it = FPending.constFind(folded); it != FPending.constEnd())
        return *it;
    // Reading is the library's (the same entries at the same indexes).
    const_cast<TBrimZipFile *>(this)->EnsureLibrary();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FZip, zip_uint64_t(index), 0, &st) != 0)
        RaiseZipError(QStringLiteral("The project file is damaged: the entry \"%1\" can not be read").arg(AName));
    // A size beyond what one byte array can hold is no entry of ours.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(1) << 28)
        throw ETalvikError(QStringLiteral("The project file is damaged: the entry \"%1\" is too large.").arg(AName));
    zip_file_t *file = zip_fopen_index(FZip, zip_uint64_t(index), 0);
    if (!file)
        RaiseZipError(QStringLiteral("The project file is damaged: the entry \"%1\" can not be read").arg(AName));
    return ReadOpenedFile(file, qint64(st.size), AName);
}

QList<QByteArray> TBrimZipFile::ReadMany(const QStringList &ANames, QList<TBrimZipStream> *AStreams,
                                         bool AKeepCompressed) const
{
    AKeepCompressed = AKeepCompressed && AStreams;
    if (!IsOpen())
        throw EBrimError(QStringLiteral("zip object is not opened."));
    const_cast<TBrimZipFile *>(this)->EnsureLibrary();
    struct TJob
    {
        qsizetype Slot = 0;
        char *Out = nullptr;
        qsizetype Size = 0;
        QByteArray Stream;
        QByteArray Source;
        quint32 Crc = 0;
        bool Damaged = false;
        // The stream ended exactly where the entry's stored bytes do.
        bool Exact = false;
    };
    QList<QByteArray> result(ANames.size());
    if (AStreams)
        *AStreams = QList<TBrimZipStream>(ANames.size());
    std::vector<TJob> jobs;
    // Kept compressed in a read-only session, the streams are taken from the
    // bytes where our own reading of a plain archive finds them, without a
    // read through the library for each.
    if (AKeepCompressed && !FWritable && FZip && !FReadDirectory)
        FReadDirectory = TBrimZipDirectory::Read(FSourceBytes);
    const TBrimZipDirectory *plain = AKeepCompressed && !FWritable ? FReadDirectory.get() : nullptr;
    for (qsizetype i = 0; i < ANames.size(); ++i) {
        const QString &name = ANames.at(i);
        if (plain) {
            const qint64 at = plain->Index.value(FoldName(name), -1);
            const char *central = at >= 0 ? FSourceBytes.constData() + plain->Entries[size_t(at)].Central : nullptr;
            if (central && Le16(central + 10) == 8 && Le32(central + 24) > 0 && Le32(central + 24) <= (quint32(1) << 28)) {
                const TBrimZipDirectory::TEntry &entry = plain->Entries[size_t(at)];
                const qint64 compressed = Le32(central + 20);
                TJob job;
                job.Slot = i;
                job.Crc = Le32(central + 16);
                job.Size = qsizetype(Le32(central + 24));
                job.Stream = QByteArray::fromRawData(FSourceBytes.constData() + entry.End - compressed, qsizetype(compressed));
                job.Source = FSourceBytes;
                jobs.push_back(std::move(job));
                continue;
            }
        }
        const qint64 index = Locate(name);
        zip_stat_t st;
        zip_stat_init(&st);
        const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        // Only deflated entries of this session's archive go to the threads;
        // anything else takes the library's own way.
        if (index < 0 || FPending.contains(FoldName(name)) || zip_stat_index(FZip, zip_uint64_t(index), 0, &st) != 0
            || (st.valid & needed) != needed || st.comp_method != ZIP_CM_DEFLATE || st.size == 0
            || st.size > zip_uint64_t(1) << 28 || st.comp_size > zip_uint64_t(1) << 29
            || ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)) {
            zip_error_clear(FZip);
            result[i] = Read(name);
            continue;
        }
        TJob job;
        job.Slot = i;
        job.Crc = st.crc;
        // Made at their size: a resize from empty would round up for growth.
        job.Stream = QByteArray(qsizetype(st.comp_size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(FZip, zip_uint64_t(index), ZIP_FL_COMPRESSED);
        if (!file)
            RaiseZipError(QStringLiteral("The project file is damaged: the entry \"%1\" can not be read").arg(name));
        const zip_int64_t n = zip_fread(file, job.Stream.data(), st.comp_size);
        zip_fclose(file);
        if (n != zip_int64_t(st.comp_size))
            throw ETalvikError(
                QStringLiteral("The project file is damaged: the entry \"%1\" is cut short.").arg(name));
        job.Size = qsizetype(st.size);
        if (!AKeepCompressed) {
            result[i] = QByteArray(job.Size, Qt::Uninitialized);
            // The threads write through plain pointers: no container is touched there.
            job.Out = result[i].data();
        }
        jobs.push_back(std::move(job));
    }
    qint64 work = 0;
    for (const TJob &job : jobs)
        work += job.Size;
    // Kept compressed, an entry is only checked here, through a small buffer.
    RunInParallel(int(jobs.size()), work, 2 << 20, [&](int i) {
        TJob &job = jobs[size_t(i)];
        const TInflated inflated = InflateRaw(job.Stream, job.Size, job.Crc, job.Out);
        job.Damaged = !inflated.Whole;
        job.Exact = inflated.Exact;
    });
    for (const TJob &job : jobs)
        if (job.Damaged)
            RaiseDamagedEntry(ANames.at(job.Slot));
    for (TJob &job : jobs) {
        if (job.Exact && AStreams)
            (*AStreams)[job.Slot] = {std::move(job.Stream), job.Crc, job.Size, std::move(job.Source)};
        else if (AKeepCompressed)
            // A stream that does not end with its stored bytes is not written
            // again as it is: its entry is kept inflated.
            result[job.Slot] = InflateStream({job.Stream, job.Crc, job.Size, {}}, ANames.at(job.Slot));
    }
    return result;
}

QByteArray TBrimZipFile::InflateStream(const TBrimZipStream &AStream, const QString &AName)
{
    QByteArray bytes(qsizetype(AStream.Size), Qt::Uninitialized);
    if (AStream.Size <= 0 || !InflateRaw(AStream.Stream, AStream.Size, AStream.Crc, bytes.data()).Whole)
        RaiseDamagedEntry(AName);
    return bytes;
}

void TBrimZipFile::WriteStream(const QString &AName, const TBrimZipStream &AStream)
{
    if (AStream.Stream.isEmpty() || AStream.Size <= 0) {
        Write(AName, InflateStream(AStream, AName), AStream);
        return;
    }
    // Until the archive is written the entry has no bytes: the stream is
    // handed over then, or inflated where bytes are needed.
    Write(AName, QByteArray());
    const QString folded = FoldName(AName);
    FReady.insert(folded, AStream);
    FStreamOnly.insert(folded);
}

void TBrimZipFile::InflateStreamOnly(QSet<QString> AFolded)
{
    for (const QString &folded : AFolded) {
        if (!FStreamOnly.remove(folded))
            continue;
        FPending[folded] = InflateStream(FReady.value(folded), folded);
    }
}

QByteArray TBrimZipFile::RawData(const QString &AName) const
{
    if (FDirectory)
        const_cast<TBrimZipFile *>(this)->EnsureLibrary();
    const qint64 index = FZip ? Locate(AName) : -1;
    if (index < 0)
        return {};
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FZip, zip_uint64_t(index), 0, &st) != 0)
        return {};
    zip_file_t *file = zip_fopen_index(FZip, zip_uint64_t(index), ZIP_FL_COMPRESSED);
    if (!file)
        return {};
    QByteArray bytes;
    bytes.resize(qsizetype(st.comp_size));
    const zip_int64_t n = zip_fread(file, bytes.data(), st.comp_size);
    zip_fclose(file);
    if (n != zip_int64_t(st.comp_size))
        return {};
    return bytes;
}

void TBrimZipFile::Write(const QString &AName, const QByteArray &ABytes)
{
    if (!IsOpen() || !FWritable)
        throw EBrimError(QStringLiteral("zip object is not opened for writing."));
    const QByteArray name = AName.toUtf8();
    // A name the library would refuse or convert is the library's to judge.
    if (FDirectory && (name.isEmpty() || name.size() > 0xFFFF || NameKind(name.constData(), name.size()) == TNameKind::Other))
        EnsureLibrary();
    Remove(AName);
    const QString folded = FoldName(AName);
    FPendingTime.insert(folded, qint64(std::time(nullptr)));
    if (FDirectory) {
        FPending.insert(folded, ABytes);
        const qint64 index = qint64(FDirectory->Entries.size() + FAdded.size());
        FAdded.push_back({AName, name, folded});
        FDeleted.push_back(false);
        FIndex.insert(folded, index);
        return;
    }
    // The pending copy keeps the bytes alive until the archive is written.
    const QByteArray &kept = *FPending.insert(folded, ABytes);
    zip_source_t *source = zip_source_buffer(FZip, kept.isEmpty() ? nullptr : kept.constData(),
                                             zip_uint64_t(kept.size()), 0);
    if (!source) {
        FPending.remove(folded);
        RaiseZipError(QStringLiteral("The entry \"%1\" can not be stored").arg(AName));
    }
    const zip_int64_t index = zip_file_add(FZip, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        FPending.remove(folded);
        RaiseZipError(QStringLiteral("The entry \"%1\" can not be stored").arg(AName));
    }
    if (zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        RaiseZipError(QStringLiteral("The entry \"%1\" can not be compressed").arg(AName));
    FIndex.insert(folded, index);
}

void TBrimZipFile::Write(const QString &AName, const QByteArray &ABytes, const TBrimZipStream &AStream)
{
    Write(AName, ABytes);
    if (!AStream.Stream.isEmpty())
        FReady.insert(FoldName(AName), AStream);
}

void TBrimZipFile::Remove(const QString &AName)
{
    if (!IsOpen() || !FWritable)
        return;
    const QString folded = FoldName(AName);
    FReady.remove(folded);
    FStreamOnly.remove(folded);
    const qint64 index = Locate(AName);
    if (index < 0)
        return;
    if (FDirectory)
        FDeleted[size_t(index)] = true;
    else if (zip_delete(FZip, zip_uint64_t(index)) != 0)
        RaiseZipError(QStringLiteral("The entry \"%1\" can not be removed").arg(AName));
    FIndex.remove(folded);
    // The library may still hold a source over pending bytes of a deleted
    // entry until the archive is written: keep them alive until then.
    if (auto it = FPending.find(folded); it != FPending.end()) {
        FDropped << *it;
        FPending.erase(it);
    }
}

QStringList TBrimZipFile::FileNames() const
{
    QStringList names;
    if (FDirectory) {
        for (size_t i = 0; i < FDirectory->Entries.size(); ++i)
            if (!FDeleted[i])
                names << FDirectory->Entries[i].Name;
        for (size_t j = 0; j < FAdded.size(); ++j)
            if (!FDeleted[FDirectory->Entries.size() + j])
                names << FAdded[j].Name;
        return names;
    }
    if (!FZip)
        return names;
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Deleted entries have no name until the archive is written.
        const char *name = zip_get_name(FZip, zip_uint64_t(i), 0);
        if (name)
            names << QString::fromUtf8(name);
        else
            zip_error_clear(FZip);
    }
    return names;
}

QList<TBrimZipEntryInfo> TBrimZipFile::Entries() const
{
    if (FDirectory)
        const_cast<TBrimZipFile *>(this)->EnsureLibrary();
    QList<TBrimZipEntryInfo> result;
    if (!FZip)
        return result;
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(FZip, zip_uint64_t(i), 0, &st) != 0) {
            zip_error_clear(FZip);
            continue;
        }
        TBrimZipEntryInfo info;
        info.Name = QString::fromUtf8(st.name);
        info.Crc = st.crc;
        info.Size = qint64(st.size);
        info.CompressedSize = qint64(st.comp_size);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(FZip, zip_uint64_t(i), 0, &opsys, &attributes) == 0)
            info.IsLink = opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000u) == 0120000u;
        else
            zip_error_clear(FZip);
        result << info;
    }
    return result;
}
