#include "ServiceZip.h"

#include "ServiceCloud.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace brimservice {

namespace {

// Entries are kept in memory while they come to no more than this together.
constexpr qint64 KZipMemoryBytes = 8LL * 1024 * 1024;
constexpr qint64 KZipChunk = 64 * 1024;

} // namespace

qint64 TZipBudget::LimitFor(qint64 AArchiveBytes) const
{
    return std::min(MaxInflated, Slack + MaxRatio * std::max<qint64>(AArchiveBytes, 0));
}

bool ReadServiceZip(const QByteArray &ABytes, TZipEntries &AEntries, const TZipBudget &ABudget)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(ABytes.constData(), zip_uint64_t(ABytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return false;
    }
    const auto closer = std::unique_ptr<zip_t, void (*)(zip_t *)>(archive, [](zip_t *z) { zip_discard(z); });
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > ABudget.MaxEntries)
        return false;
    const qint64 limit = ABudget.LimitFor(ABytes.size());
    struct TSpooled
    {
        QString Name;
        qint64 Offset;
        qint64 Size;
    };
    QList<TSpooled> spooled;
    TByteSpoolPtr spool;
    qint64 total = 0;
    QByteArray chunk(KZipChunk, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_NAME))
            return false;
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        // The stated size is only a first check; the bytes are counted below.
        if (!TCloudService::IsSafeEntryName(name) || st.size > zip_uint64_t(limit - total))
            return false;
        zip_file_t *f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!f)
            return false;
        const auto fileCloser = std::unique_ptr<zip_file_t, int (*)(zip_file_t *)>(f, zip_fclose);
        const bool toSpool = total + qint64(st.size) > KZipMemoryBytes;
        if (toSpool && !spool)
            spool = std::make_shared<TByteSpool>();
        const qint64 offset = spool ? spool->Size() : 0;
        QByteArray data;
        qint64 size = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(f, chunk.data(), zip_uint64_t(chunk.size()));
            if (got < 0)
                return false;
            if (got == 0)
                break;
            size += got;
            // Never more than the entry said it holds, nor than the budget.
            if (size > qint64(st.size) || total + size > limit)
                return false;
            if (!toSpool)
                data.append(chunk.constData(), got);
            else if (!spool->Append(chunk.constData(), got))
                return false;
        }
        if (size != qint64(st.size))
            return false;
        total += size;
        if (toSpool)
            spooled.append({name, offset, size});
        else
            AEntries.insert(name, data);
    }
    if (spool) {
        const std::optional<QByteArray> all = spool->Bytes();
        if (!all)
            return false;
        for (const TSpooled &s : spooled)
            AEntries.insert(s.Name, QByteArray::fromRawData(all->constData() + s.Offset, qsizetype(s.Size)));
        AEntries.Spools.append(spool);
    }
    return true;
}

bool ReadServiceZip(const QByteArray &ABytes, QHash<QString, QByteArray> &AEntries)
{
    TZipEntries entries;
    if (!ReadServiceZip(ABytes, entries, TCloudService::ProjectZipBudget))
        return false;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        AEntries.insert(it.key(), QByteArray(it.value().constData(), it.value().size()));
    return true;
}

// A new ZIP archive of the entries (deflated), in the given order.
std::optional<QByteArray> WriteServiceZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!target)
        return std::nullopt;
    zip_source_keep(target);
    zip_error_init(&error);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(target);
        zip_source_free(target);
        return std::nullopt;
    }
    bool ok = true;
    for (const auto &[name, bytes] : AEntries) {
        zip_source_t *s = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = s ? zip_file_add(archive, utf8.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (s)
                zip_source_free(s);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive); // a failed close leaves the archive open
        zip_source_free(target);
        return std::nullopt;
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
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
    if (out.isEmpty()) // libzip writes nothing for an archive without entries
        out = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    return out;
}


} // namespace brimservice
