#include "UBrimZipFile.h"

#include "talvik/TalvikError.h"

#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace {

QString ZipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

QByteArray ReadOpenedFile(zip_file_t *file, qint64 size, const QString &name)
{
    QByteArray bytes;
    bytes.resize(size);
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

TBrimZipFile::~TBrimZipFile() { Discard(); }

QString TBrimZipFile::FoldName(const QString &AName)
{
    QString folded = AName;
    for (QChar &c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return folded;
}

void TBrimZipFile::Open(const QByteArray &ABytes, bool AWritable)
{
    Discard();
    FSourceBytes = ABytes;
    zip_error_t error;
    zip_error_init(&error);
    // The library owns its copy of the bytes: writing in place may hand the
    // buffer's memory over to the written archive and free it later.
    void *data = nullptr;
    if (!FSourceBytes.isEmpty()) {
        data = std::malloc(size_t(FSourceBytes.size()));
        if (!data)
            throw ETalvikError(QStringLiteral("Out of memory."));
        std::memcpy(data, FSourceBytes.constData(), size_t(FSourceBytes.size()));
    }
    FSource = zip_source_buffer_create(data, zip_uint64_t(FSourceBytes.size()), data ? 1 : 0, &error);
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
    FWritable = AWritable;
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
    FDropped.clear();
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
    FDropped.clear();
}

qint64 TBrimZipFile::Locate(const QString &AName) const
{
    return FIndex.value(FoldName(AName), -1);
}

bool TBrimZipFile::IsExist(const QString &AName) const { return FZip && Locate(AName) >= 0; }

QByteArray TBrimZipFile::Read(const QString &AName) const
{
    if (!FZip)
        throw EBrimError(QStringLiteral("zip object is not opened."));
    const qint64 index = Locate(AName);
    if (index < 0)
        throw ETalvikError(QStringLiteral("The project has no entry \"%1\".").arg(AName));
    if (auto it = FPending.constFind(FoldName(AName)); it != FPending.constEnd())
        return *it;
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

QByteArray TBrimZipFile::RawData(const QString &AName) const
{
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
    if (!FZip || !FWritable)
        throw EBrimError(QStringLiteral("zip object is not opened for writing."));
    Remove(AName);
    const QString folded = FoldName(AName);
    // The pending copy keeps the bytes alive until the archive is written.
    const QByteArray &kept = *FPending.insert(folded, ABytes);
    zip_source_t *source = zip_source_buffer(FZip, kept.isEmpty() ? nullptr : kept.constData(),
                                             zip_uint64_t(kept.size()), 0);
    if (!source) {
        FPending.remove(folded);
        RaiseZipError(QStringLiteral("The entry \"%1\" can not be stored").arg(AName));
    }
    const QByteArray name = AName.toUtf8();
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

void TBrimZipFile::Remove(const QString &AName)
{
    if (!FZip || !FWritable)
        return;
    const QString folded = FoldName(AName);
    const qint64 index = FIndex.value(folded, -1);
    if (index < 0)
        return;
    if (zip_delete(FZip, zip_uint64_t(index)) != 0)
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
