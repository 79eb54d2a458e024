/*
 * Reads and writes ZIP archives through libzip, with the records lock released meanwhile. Reading
 * first walks the central directory by hand, then lets libzip inflate entry by entry into a sink
 * while counting bytes against the budget. One sink collects entries in memory and moves to a
 * spool once they grow large. Writing adds entries to an archive in memory or straight to a file,
 * and libzip reads their bytes only when the archive is closed.
 */
#include "ServiceZip.h"

#include "ServiceCloud.h"
#include "ServiceWork.h"

#include <QFile>

#include <zip.h>

#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace brimservice {

namespace {

// Entries are kept in memory while they come to no more than this together.
constexpr qint64 KZipMemoryBytes = 8LL * 1024 * 1024;
constexpr qint64 KZipChunk = 64 * 1024;

} // namespace

// A 1 MiB archive may inflate to 16 + 100 = 116 MiB, or to MaxInflated if that is lower. A
// negative size counts as 0.
qint64 TZipBudget::LimitFor(qint64 AArchiveBytes) const
{
    return std::min(MaxInflated, Slack + MaxRatio * std::max<qint64>(AArchiveBytes, 0));
}

namespace {

// Builds the value byte by byte, so neither alignment nor the machine's byte order matters. There
// is no range check: the caller must know that the bytes from AAt on lie inside the array.
quint32 Le32(const QByteArray &A, qint64 AAt)
{
    const auto *p = reinterpret_cast<const uchar *>(A.constData() + AAt);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 Le16(const QByteArray &A, qint64 AAt)
{
    const auto *p = reinterpret_cast<const uchar *>(A.constData() + AAt);
    return quint16(p[0] | p[1] << 8);
}

quint64 Le64(const QByteArray &A, qint64 AAt)
{
    return quint64(Le32(A, AAt)) | quint64(Le32(A, AAt + 4)) << 32;
}

} // namespace

std::optional<QList<TZipRecord>> ReadZipDirectory(const QByteArray &ABytes)
{
    const qint64 size = ABytes.size();
    // The end record: the last one within its comment's reach.
    qint64 eocd = -1;
    // The end record takes 22 bytes plus a comment of up to 65535, so the search goes back no
    // further than that. An archive shorter than 22 bytes never enters the loop.
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (Le32(ABytes, at) == 0x06054b50) {
            eocd = at;
            break;
        }
    if (eocd < 0)
        return std::nullopt;
    quint64 count = Le16(ABytes, eocd + 10);
    quint64 dirSize = Le32(ABytes, eocd + 12);
    quint64 dirOffset = Le32(ABytes, eocd + 16);
    // One field at its maximum is enough to go to the ZIP64 record, and all three values are then
    // taken from there.
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        // ZIP64: the locator just before the end record names its own end record.
        if (eocd < 20 || Le32(ABytes, eocd - 20) != 0x07064b50)
            return std::nullopt;
        const quint64 at = Le64(ABytes, eocd - 20 + 8);
        if (at + 56 > quint64(eocd) || Le32(ABytes, qint64(at)) != 0x06064b50)
            return std::nullopt;
        count = Le64(ABytes, qint64(at) + 32);
        dirSize = Le64(ABytes, qint64(at) + 40);
        dirOffset = Le64(ABytes, qint64(at) + 48);
    }
    // The offset is checked first so that the subtraction cannot wrap. A record takes at least 46
    // bytes, so a directory of 100 bytes can hold 2 at most; this also keeps a false count from
    // reserving a huge list.
    if (dirOffset > quint64(size) || dirSize > quint64(size) - dirOffset || count > dirSize / 46)
        return std::nullopt;
    QList<TZipRecord> records;
    records.reserve(qsizetype(count));
    QSet<QString> names;
    qint64 at = qint64(dirOffset);
    const qint64 dirEnd = qint64(dirOffset + dirSize);
    for (quint64 i = 0; i < count; ++i) {
        if (at + 46 > dirEnd || Le32(ABytes, at) != 0x02014b50)
            return std::nullopt;
        TZipRecord r;
        quint64 packed = Le32(ABytes, at + 20), unpacked = Le32(ABytes, at + 24), offset = Le32(ABytes, at + 42);
        const int nameLength = Le16(ABytes, at + 28), extraLength = Le16(ABytes, at + 30),
                  commentLength = Le16(ABytes, at + 32);
        // The three lengths are at most 65535 each, and the whole record must end inside the
        // directory before its name and extra fields are read.
        const qint64 next = at + 46 + nameLength + extraLength + commentLength;
        if (next > dirEnd)
            return std::nullopt;
        r.Name = QString::fromUtf8(ABytes.constData() + at + 46, nameLength);
        // ZIP64 sizes and offset, in this order, for the fields that overflowed.
        for (qint64 e = at + 46 + nameLength; e + 4 <= at + 46 + nameLength + extraLength;) {
            const quint16 tag = Le16(ABytes, e), length = Le16(ABytes, e + 2);
            if (e + 4 + length > at + 46 + nameLength + extraLength)
                return std::nullopt;
            if (tag == 0x0001) {
                qint64 f = e + 4;
                const qint64 fieldsEnd = e + 4 + length;
                // Only overflowed fields have a value here, so f moves on only for those. If the
                // unpacked size and the offset overflowed but the packed size did not, the first 8
                // bytes are the unpacked size and the next 8 the offset.
                for (quint64 *value : {&unpacked, &packed, &offset})
                    if (*value == 0xFFFFFFFF) {
                        if (f + 8 > fieldsEnd)
                            return std::nullopt;
                        *value = Le64(ABytes, f);
                        f += 8;
                    }
            }
            e += 4 + length;
        }
        // Clamping keeps the values within qint64 without letting bad ones through: an offset or
        // packed size cut down to the archive's size still fails the check against dirOffset
        // below.
        r.HeaderOffset = qint64(std::min<quint64>(offset, quint64(size)));
        r.PackedSize = qint64(std::min<quint64>(packed, quint64(size)));
        r.Size = qint64(std::min<quint64>(unpacked, quint64(std::numeric_limits<qint64>::max())));
        // Names are compared after decoding, as the collected entries are stored by decoded name
        // and a second one would replace the first.
        if (names.contains(r.Name))
            return std::nullopt;
        names.insert(r.Name);
        records.append(r);
        at = next;
    }
    // Every entry's bytes (local header to the end of its data) are its own
    // and lie before the directory.
    QList<TZipRecord> byOffset = records;
    std::sort(byOffset.begin(), byOffset.end(),
              [](const TZipRecord &A, const TZipRecord &B) { return A.HeaderOffset < B.HeaderOffset; });
    qint64 taken = 0;
    for (const TZipRecord &r : byOffset) {
        // The range is tested before the signature, so the 30 bytes of the local header are there
        // to read.
        if (r.HeaderOffset < taken || r.HeaderOffset + 30 > qint64(dirOffset)
            || Le32(ABytes, r.HeaderOffset) != 0x04034b50)
            return std::nullopt;
        // The local header has its own name and extra lengths, which may differ from the
        // directory's. An entry at 0 with a 5-byte name, no extra field and 100 packed bytes gives
        // data 35 and taken 135, so the next may start at 135 but not at 134.
        const qint64 data = r.HeaderOffset + 30 + Le16(ABytes, r.HeaderOffset + 26) + Le16(ABytes, r.HeaderOffset + 28);
        taken = data + r.PackedSize;
        if (taken > qint64(dirOffset))
            return std::nullopt;
    }
    return records;
}

// The sink is called while the records lock is let go of, so it must not touch the records. When
// this returns false the sink may already have taken whole entries, or a Begin and some data
// without an End.
bool ReadServiceZip(const QByteArray &ABytes, IZipEntrySink &ASink, const TZipBudget &ABudget)
{
    const TServiceLock::TOutside outside;
    const std::optional<QList<TZipRecord>> directory = ReadZipDirectory(ABytes);
    if (!directory || directory->size() > ABudget.MaxEntries)
        return false;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 means libzip neither copies nor frees the bytes, so ABytes must stay unchanged until
    // the archive is closed.
    zip_source_t *source = zip_source_buffer_create(ABytes.constData(), zip_uint64_t(ABytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // The archive takes over the source only when it opens; after a failure it is still ours
        // to free.
        zip_source_free(source);
        return false;
    }
    const auto closer = std::unique_ptr<zip_t, void (*)(zip_t *)>(archive, [](zip_t *z) { zip_discard(z); });
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // A different count means libzip did not read the same directory that was checked above.
    if (count != directory->size())
        return false;
    // The total covers the entries finished so far. The checks in the loop keep it within the
    // limit, so limit - total stays a valid bound for the next entry.
    const qint64 limit = ABudget.LimitFor(ABytes.size());
    qint64 total = 0;
    QByteArray chunk(KZipChunk, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_NAME))
            return false;
        const QString name = QString::fromUtf8(st.name);
        // Folder entries are not passed to the sink, though they count towards MaxEntries and the
        // check for repeated names.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // The stated size is only a first check; the bytes are counted below.
        if (!TCloudService::IsSafeEntryName(name) || st.size > zip_uint64_t(limit - total))
            return false;
        zip_file_t *f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!f)
            return false;
        const auto fileCloser = std::unique_ptr<zip_file_t, int (*)(zip_file_t *)>(f, zip_fclose);
        if (!ASink.Begin(name, qint64(st.size)))
            return false;
        qint64 size = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(f, chunk.data(), zip_uint64_t(chunk.size()));
            if (got < 0)
                return false;
            if (got == 0)
                break;
            // Counted before the sink sees the piece, so bytes past the stated size or the budget
            // are never handed on.
            size += got;
            // Never more than the entry said it holds, nor than the budget.
            if (size > qint64(st.size) || total + size > limit)
                return false;
            if (!ASink.Data(chunk.constData(), got))
                return false;
        }
        // An entry that ends short of its stated size fails as well, and End is then not called.
        if (size != qint64(st.size) || !ASink.End())
            return false;
        total += size;
    }
    return true;
}

namespace {

// Entries in memory while they come to no more than a few megabytes
// together, the rest in one spool.
class TEntryCollector : public IZipEntrySink
{
public:
    explicit TEntryCollector(TZipEntries &AEntries) : FEntries(AEntries) {}
    bool Begin(const QString &AName, qint64 ASize) override
    {
        FName = AName;
        // Decided once per entry from its stated size. After 5 MiB in memory, an entry of 4 MiB
        // would make 9 and goes to the spool. FTotal counts spooled entries too, so later small
        // ones follow it there.
        FToSpool = FTotal + ASize > KZipMemoryBytes;
        if (FToSpool && !FSpool)
            FSpool = std::make_shared<TByteSpool>();
        // Entries lie in the spool one after another, so its size now is where this entry will
        // start.
        FOffset = FSpool ? FSpool->Size() : 0;
        FSize = 0;
        FData.clear();
        return true;
    }
    bool Data(const char *AData, qint64 ASize) override
    {
        FSize += ASize;
        if (!FToSpool) {
            FData.append(AData, ASize);
            return true;
        }
        return FSpool->Append(AData, ASize);
    }
    bool End() override
    {
        FTotal += FSize;
        if (FToSpool)
            FSpooled.append({FName, FOffset, FSize});
        else
            FEntries.insert(FName, FData);
        FData.clear();
        return true;
    }
    // Must run after the last entry: until then the spooled ones are known only by offset and are
    // missing from FEntries.
    bool Finish()
    {
        if (!FSpool)
            return true;
        const std::optional<QByteArray> all = FSpool->Bytes();
        if (!all)
            return false;
        // fromRawData does not copy, so these entries are views into the spool's bytes. Adding the
        // spool to Spools keeps it alive along with them.
        for (const TSpooled &s : FSpooled)
            FEntries.insert(s.Name, QByteArray::fromRawData(all->constData() + s.Offset, qsizetype(s.Size)));
        FEntries.Spools.append(FSpool);
        return true;
    }

private:
    struct TSpooled
    {
        QString Name;
        qint64 Offset;
        qint64 Size;
    };
    TZipEntries &FEntries;
    QList<TSpooled> FSpooled;
    TByteSpoolPtr FSpool;
    QString FName;
    QByteArray FData;
    qint64 FOffset = 0;
    qint64 FSize = 0;
    qint64 FTotal = 0;
    bool FToSpool = false;
};

} // namespace

// Entries are inserted as they finish, so AEntries may be partly filled when this returns false.
bool ReadServiceZip(const QByteArray &ABytes, TZipEntries &AEntries, const TZipBudget &ABudget)
{
    TEntryCollector collector(AEntries);
    return ReadServiceZip(ABytes, collector, ABudget) && collector.Finish();
}

bool ReadServiceZip(const QByteArray &ABytes, QHash<QString, QByteArray> &AEntries)
{
    TZipEntries entries;
    if (!ReadServiceZip(ABytes, entries, TCloudService::ProjectZipBudget))
        return false;
    // The copies are deep on purpose: spooled entries point into a spool that may go away with the
    // local entries. AEntries is left untouched when the reading fails.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        AEntries.insert(it.key(), QByteArray(it.value().constData(), it.value().size()));
    return true;
}

// A new ZIP archive of the entries (deflated), in the given order.
std::optional<QByteArray> WriteServiceZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    const TServiceLock::TOutside outside;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!target)
        return std::nullopt;
    // The archive takes over one reference to the target and gives it up when closed. This second
    // one lets the written bytes be read back afterwards.
    zip_source_keep(target);
    zip_error_init(&error);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        // Nothing took over the target, so both references are released here.
        zip_source_free(target);
        zip_source_free(target);
        return std::nullopt;
    }
    bool ok = true;
    for (const auto &[name, bytes] : AEntries) {
        // The bytes are not copied, so AEntries must stay as it is until zip_close has compressed
        // them.
        zip_source_t *s = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        // The archive owns the source once it is added; after a failure it must be freed here. A
        // name that is already in the archive makes the add fail, so repeated names give no
        // archive.
        const zip_int64_t index = s ? zip_file_add(archive, utf8.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (s)
                zip_source_free(s);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // Compression happens in zip_close, which is not reached when an entry could not be added.
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive); // a failed close leaves the archive open
        zip_source_free(target);
        return std::nullopt;
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
        // The size is found by seeking to the end, then the reading starts again from the front. A
        // short read counts as a failure.
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        out.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
        if (size > 0 && zip_source_read(target, out.data(), zip_uint64_t(size)) != size)
            ok = false;
        zip_source_close(target);
    } else {
        ok = false;
    }
    zip_source_free(target);
    if (!ok)
        return std::nullopt;
    // The signature and 18 zero bytes make an end record of 22 bytes, which ReadZipDirectory
    // accepts as a directory with no entries.
    if (out.isEmpty()) // libzip writes nothing for an archive without entries
        out = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    return out;
}

// The files at the given paths must stay in place until this returns, as their contents are read
// while the archive is being closed.
bool WriteServiceZipFile(const QList<QPair<QString, QString>> &AFiles, const QString &ATarget)
{
    const TServiceLock::TOutside outside;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(ATarget).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, path] : AFiles) {
        // Start 0 and length -1 take the file from its beginning to its end.
        zip_source_t *s = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = s ? zip_file_add(archive, utf8.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (s)
                zip_source_free(s);
            // Drops the archive without writing it, along with the sources already added. The
            // target is then removed, even if a file stood there before the call.
            zip_discard(archive);
            QFile::remove(ATarget);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // The archive is discarded first, so that libzip is finished with the target before the 22
    // bytes are written to it directly.
    if (AFiles.isEmpty()) {
        zip_discard(archive);
        // libzip writes nothing for an archive without entries
        QFile empty(ATarget);
        return empty.open(QIODevice::WriteOnly) && empty.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) == 22;
    }
    // The files are read and compressed here, so one that cannot be read may fail only now. The
    // archive stays open after a failed close and has to be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        QFile::remove(ATarget);
        return false;
    }
    return true;
}

} // namespace brimservice
