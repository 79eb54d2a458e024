/*
 * Reads one library file as a ZIP archive held in memory. Opening loads the whole file, opens the
 * archive over that buffer and parses its index; pictures are inflated later, one per request. The
 * archive only borrows the buffer's bytes, so the two must be replaced and dropped together. One
 * lock keeps picture reads and the closing of the archive apart.
 */
#include "assets/icons/UIconLoadStrategy.h"

#include "talvik/TalvikError.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

TIconLoadStrategy::~TIconLoadStrategy()
{
    FLibDocument.reset();
    Release();
}

void TIconLoadStrategy::Release()
{
    std::lock_guard<std::mutex> lock(FLoadCritical);
    if (FZipFile) {
        // Closes the archive without writing. It has to go before FResStream is cleared, since it
        // still points into those bytes.
        zip_discard(FZipFile);
        FZipFile = nullptr;
    }
    FResStream.clear();
}

void TIconLoadStrategy::OpenFile(const QString &AFilename)
{
    Release();
    FFileName = AFilename;
    try {
        QFile file(AFilename);
        if (!file.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Cannot open the icon library %1: %2").arg(AFilename, file.errorString()));
        if (file.size() > MaxLibraryFileSize)
            throw EBrimError(QStringLiteral("The icon library %1 is too large.").arg(AFilename));
        FResStream = file.readAll();
        if (FResStream.size() != file.size())
            throw EInOutError(QStringLiteral("Cannot read the icon library %1: %2").arg(AFilename, file.errorString()));

        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer: FResStream keeps ownership and must stay
        // unchanged while the archive is open.
        zip_source_t *source =
            zip_source_buffer_create(FResStream.constData(), zip_uint64_t(FResStream.size()), 0, &error);
        if (source)
            FZipFile = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!FZipFile) {
            const QString reason = QString::fromUtf8(zip_error_strerror(&error));
            // An opened archive takes over the source; after a failed open it is still ours to
            // free.
            if (source)
                zip_source_free(source);
            zip_error_fini(&error);
            throw EBrimError(QStringLiteral("The icon library %1 is no readable ZIP archive (%2).").arg(AFilename, reason));
        }
        zip_error_fini(&error);
        LoadDocument(ReadEntry(QStringLiteral("index.xml"), MaxIndexSize));
    } catch (...) {
        // Release takes FLoadCritical, which is not recursive, so OpenFile must not hold that lock
        // here.
        Release();
        throw;
    }
}

void TIconLoadStrategy::LoadDocument(const QByteArray &AIndex)
{
    FLibDocument.reset();
    // Parsed into a local first: if the index is bad, FLibDocument stays null rather than half
    // filled.
    auto document = std::make_unique<TIconLibDocument>();
    document->LoadFromStream(AIndex);
    FLibDocument = std::move(document);
}

QByteArray TIconLoadStrategy::ReadEntry(const QString &AName, qint64 AMaxSize)
{
    if (!FZipFile)
        throw EBrimError(QStringLiteral("The icon library is not open."));
    const QByteArray name = AName.toUtf8();
    const zip_int64_t index = zip_name_locate(FZipFile, name.constData(), 0);
    if (index < 0)
        throw EBrimError(QStringLiteral("The icon library %1 has no entry \"%2\".")
                             .arg(QFileInfo(FFileName).fileName(), AName));
    zip_stat_t st;
    zip_stat_init(&st);
    // Without a valid size neither the limit below nor the buffer length could be relied on.
    if (zip_stat_index(FZipFile, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw EBrimError(QStringLiteral("The entry \"%1\" of the icon library %2 is damaged.")
                             .arg(AName, QFileInfo(FFileName).fileName()));
    if (st.size > zip_uint64_t(AMaxSize))
        throw EBrimError(QStringLiteral("The entry \"%1\" of the icon library %2 is too large.")
                             .arg(AName, QFileInfo(FFileName).fileName()));
    zip_file_t *file = zip_fopen_index(FZipFile, zip_uint64_t(index), 0);
    if (!file)
        throw EBrimError(QStringLiteral("The entry \"%1\" of the icon library %2 cannot be opened (%3).")
                             .arg(AName, QFileInfo(FFileName).fileName(), QString::fromUtf8(zip_strerror(FZipFile))));
    QByteArray bytes;
    bytes.resize(qsizetype(st.size));
    qint64 done = 0;
    bool ok = true;
    // zip_fread may return less than asked, so it repeats until the stated size is reached; 0 or
    // -1 before that means a damaged entry. An empty entry skips the loop and goes straight to the
    // probe.
    while (ok && done < qint64(st.size)) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, zip_uint64_t(qint64(st.size) - done));
        ok = n > 0;
        done += ok ? n : 0;
    }
    // Reading past the end makes the library check the entry's checksum.
    char probe;
    ok = ok && zip_fread(file, &probe, 1) == 0;
    // The error text belongs to the open entry and must be copied before zip_fclose frees it.
    const QString reason = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
    // The close stands first in the condition so that it runs even when reading failed.
    ok = zip_fclose(file) == 0 && ok;
    if (!ok)
        throw EBrimError(QStringLiteral("The entry \"%1\" of the icon library %2 is damaged (%3).")
                             .arg(AName, QFileInfo(FFileName).fileName(), reason));
    return bytes;
}

void TIconLoadStrategy::ExtractAssetStream(const QString &AName, QByteArray &AStream)
{
    std::lock_guard<std::mutex> lock(FLoadCritical);
    // Emptied first, so a failed read leaves no earlier picture in the caller's buffer.
    AStream.clear();
    AStream = ReadEntry(AName, MaxPictureSize);
}
