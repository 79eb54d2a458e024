/*
 * Supplies documents with their storage: a singleton factory built from a registered maker, a ZIP
 * strategy and an in-memory entry store. A pass over an archive starts with BeforeSave, which
 * reads the whole stream into a zip object; the entry calls then work on that object, and
 * AfterSave closes it and, if it was writable, puts the new bytes back into the stream. Outside
 * that pair the entry calls raise. The store keeps an entry's bytes, its compressed stream and its
 * compressed mark under the same path, and these three have to change together.
 */
#include "UProjectManagerFactory.h"

#include "UBrimDocumentReader.h"
#include "UBrimProjectFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QFile>

namespace {

TProjectManagerFactory::TFactoryClass &RegisteredClass()
{
    static TProjectManagerFactory::TFactoryClass value;
    return value;
}

std::unique_ptr<TProjectManagerFactory> &FactorySingleton()
{
    static std::unique_ptr<TProjectManagerFactory> value;
    return value;
}

// A buffer is returned whole whatever its position; another seekable stream is rewound first, and
// a sequential one gives only what has not been read yet.
QByteArray ReadWholeStream(QIODevice &AStream)
{
    // A buffer's bytes are shared, not copied.
    if (auto *buffer = qobject_cast<QBuffer *>(&AStream))
        return buffer->data();
    if (!AStream.isSequential())
        AStream.seek(0);
    return AStream.readAll();
}

// Replaces the whole content of the stream by the bytes.
void ReplaceStreamContent(QIODevice &AStream, const QByteArray &ABytes)
{
    if (auto *buffer = qobject_cast<QBuffer *>(&AStream)) {
        buffer->buffer() = ABytes;
        buffer->seek(0);
        return;
    }
    if (auto *file = qobject_cast<QFile *>(&AStream); file && !file->fileName().isEmpty()) {
        // A file is never rewritten in place: the new file replaces it whole.
        const QIODevice::OpenMode mode = file->openMode();
        // The mode had to be taken before this call, since close() resets it to NotOpen.
        file->close();
        std::exception_ptr failure;
        try {
            WriteProjectFile(file->fileName(), ABytes);
        } catch (...) {
            failure = std::current_exception();
        }
        // Open again also after a failed write: the next save reads the old
        // file through it, and a closed stream would read as an empty project.
        const bool reopened = file->open(mode & ~(QIODevice::Truncate | QIODevice::Append));
        // A write error outranks a failed reopening, so the caller hears of the first cause.
        if (failure)
            std::rethrow_exception(failure);
        if (!reopened)
            throw ETalvikError(QStringLiteral("The project can not be reopened: ") + file->errorString());
        return;
    }
    throw EBrimError(QStringLiteral("The project stream can not be rewritten."));
}

} // namespace

// --- TProjectManagerFactory --------------------------------------------------------

TProjectManagerFactory::TProjectManagerFactory()
{
    throw EBrimError(QStringLiteral("Can't call this constructor in TProjectManagerFactory"));
}

// Does not touch an instance already made. ReleaseInstance() drops the maker too, so changing the
// class means release, then register, then GetInstance().
void TProjectManagerFactory::RegisterFactoryClass(TFactoryClass AFactoryClass)
{
    RegisteredClass() = std::move(AFactoryClass);
}

TProjectManagerFactory *TProjectManagerFactory::GetInstance()
{
    std::unique_ptr<TProjectManagerFactory> &instance = FactorySingleton();
    if (instance)
        return instance.get();
    if (!RegisteredClass())
        throw EBrimError(QStringLiteral("Instantiation class is empty"));
    // A constructor that raises leaves no singleton behind.
    instance = RegisteredClass()();
    return instance.get();
}

// Pointers from GetInstance() dangle after this, while strategies, stores and alerts already
// handed out live on with their shared pointers.
void TProjectManagerFactory::ReleaseInstance()
{
    FactorySingleton().reset();
    RegisteredClass() = nullptr;
}

std::shared_ptr<IProjectAlert> TProjectDefaultFactory::CreateProjectAlert()
{
    return std::make_shared<TProjectDefaultAlert>();
}

std::shared_ptr<IDocumentStrategy> TProjectDefaultFactory::CreateDocumentStrategy()
{
    return std::make_shared<TProjectDefaultDocumentStrategy>();
}

std::shared_ptr<IDocumentDataStore> TProjectDefaultFactory::CreateDocumentProxy()
{
    return std::make_shared<TProjectDefaultDocumentDataStore>();
}

// --- TProjectDefaultDocumentStrategy --------------------------------------------------

TProjectDefaultDocumentStrategy::~TProjectDefaultDocumentStrategy() = default;

TBrimZipFile &TProjectDefaultDocumentStrategy::Zip()
{
    if (!FZipFile)
        throw EBrimError(QStringLiteral("zip object is not opened."));
    return *FZipFile;
}

void TProjectDefaultDocumentStrategy::BeforeSave(QIODevice &AStream, TDocumentOpenMode OpenMode)
{
    if (FZipFile)
        throw EBrimError(QStringLiteral("zip object is not freed."));
    // Kept local until Open() has succeeded: if it raises, FZipFile stays null and the strategy
    // can be opened again.
    auto zip = std::make_unique<TBrimZipFile>();
    zip->SetKnownDirectory(FWrittenDirectory);
    zip->Open(ReadWholeStream(AStream), OpenMode == omReadWrite);
    // Made once and handed to the zip object of each later pass, so the memo outlasts a single
    // save. Its names are folded with the archive's own FoldName().
    if (!FDeflateMemo) {
        FDeflateMemo = std::make_shared<TBrimDeflateMemo>();
        for (const QString &name : {BrimMainIndexEntry, BrimPreviewEntry, BrimColorsEntry, BrimComLinkSourceEntry})
            FDeflateMemo->Names.insert(TBrimZipFile::FoldName(name));
    }
    zip->SetDeflateMemo(FDeflateMemo);
    FZipFile = std::move(zip);
    // Only the address is kept: the stream must stay alive until AfterSave() is done with it.
    FStream = &AStream;
}

void TProjectDefaultDocumentStrategy::AfterSave()
{
    if (!FZipFile)
        return;
    // Both members are emptied before anything can raise, so a failed Close() or write still
    // leaves the strategy ready for the next BeforeSave(). A second AfterSave() finds no zip and
    // does nothing.
    std::unique_ptr<TBrimZipFile> zip = std::move(FZipFile);
    QIODevice *stream = FStream;
    FStream = nullptr;
    // A discarded archive leaves the stream as it was.
    if (!zip->IsOpen())
        return;
    const bool writable = zip->IsWritable();
    // The stream keeps its old bytes unless the whole archive was written.
    FWrittenDirectory.reset();
    // The old directory is already dropped here, so an error in closing or writing leaves none
    // behind that could describe other bytes than the stream holds.
    const QByteArray bytes = zip->Close();
    if (writable && stream)
        ReplaceStreamContent(*stream, bytes);
    // Kept for a buffer only: its bytes come back shared, while a file is
    // read anew and may have been changed by others.
    if (qobject_cast<QBuffer *>(stream))
        FWrittenDirectory = zip->WrittenDirectory();
}

void TProjectDefaultDocumentStrategy::LoadResource(const QString &APath, QIODevice &AStream)
{
    const QByteArray bytes = Zip().Read(APath);
    if (!AStream.isSequential())
        AStream.seek(0);
    if (AStream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("The entry \"%1\" can not be copied.").arg(APath));
    if (!AStream.isSequential())
        AStream.seek(0);
}

void TProjectDefaultDocumentStrategy::AddResource(const QString &APath, QIODevice &AStream)
{
    Zip().Write(APath, ReadWholeStream(AStream));
}

QByteArray TProjectDefaultDocumentStrategy::LoadBytes(const QString &APath) { return Zip().Read(APath); }

QList<QByteArray> TProjectDefaultDocumentStrategy::LoadMany(const QStringList &APaths, QList<TBrimZipStream> *AStreams,
                                                           bool AKeepCompressed)
{
    return Zip().ReadMany(APaths, AStreams, AKeepCompressed);
}

void TProjectDefaultDocumentStrategy::AddBytes(const QString &APath, const QByteArray &ABytes)
{
    Zip().Write(APath, ABytes);
}

void TProjectDefaultDocumentStrategy::AddBytes(const QString &APath, const QByteArray &ABytes,
                                               const TBrimZipStream &AStream)
{
    Zip().Write(APath, ABytes, AStream);
}

void TProjectDefaultDocumentStrategy::AddStream(const QString &APath, const TBrimZipStream &AStream)
{
    Zip().WriteStream(APath, AStream);
}

void TProjectDefaultDocumentStrategy::RemoveResource(const QString &APath) { Zip().Remove(APath); }

bool TProjectDefaultDocumentStrategy::IsExist(const QString &APath) { return Zip().IsExist(APath); }

QStringList TProjectDefaultDocumentStrategy::GetFileNames() { return Zip().FileNames(); }

// --- TProjectDefaultDocumentDataStore -------------------------------------------------

bool TProjectDefaultDocumentDataStore::IsExist(const QString &APath) { return FCacheStream.contains(APath); }

void TProjectDefaultDocumentDataStore::LoadResource(const QString &APath, QIODevice &AStream)
{
    auto it = FCacheStream.constFind(APath);
    if (it == FCacheStream.constEnd())
        throw EBrimError(QStringLiteral("ID not exist."));
    // A compressed entry has only null bytes in the cache, so its content has to come through
    // Bytes(), which inflates it.
    CopyOut(FCompressed.contains(APath) ? Bytes(APath) : *it, AStream);
    if (!AStream.isSequential())
        AStream.seek(0);
}

void TProjectDefaultDocumentDataStore::AddResource(const QString &APath, QIODevice &AStream)
{
    AssertTrue(!APath.isEmpty(), QStringLiteral("The entry path is empty."));
    FCacheStream.insert(APath, CopyIn(AStream));
    // The stream and the mark belong to the old bytes; a mark left behind would make Bytes()
    // inflate the old content instead of returning the new.
    FStreams.remove(APath);
    FCompressed.remove(APath);
}

void TProjectDefaultDocumentDataStore::AddBytes(const QString &APath, const QByteArray &ABytes)
{
    AssertTrue(!APath.isEmpty(), QStringLiteral("The entry path is empty."));
    FCacheStream.insert(APath, ABytes);
    FStreams.remove(APath);
    FCompressed.remove(APath);
}

void TProjectDefaultDocumentDataStore::AddBytes(const QString &APath, const QByteArray &ABytes, TBrimZipStream AStream)
{
    AddBytes(APath, ABytes);
    if (AStream.Stream.isEmpty())
        return;
    // Null and empty differ here: null bytes with a stream mark the entry as compressed, while
    // QByteArray("") with a stream is an entry of zero length that Bytes() returns without
    // inflating.
    if (ABytes.isNull())
        FCompressed.insert(APath);
    FStreams.insert(APath, std::move(AStream));
}

QByteArray TProjectDefaultDocumentDataStore::Bytes(const QString &APath) const
{
    // An unknown path gives an empty array and no error, just like an empty entry; IsExist() tells
    // the two apart.
    if (FCompressed.contains(APath))
        return TBrimZipFile::InflateStream(FStreams.value(APath), APath);
    return FCacheStream.value(APath);
}

const TBrimZipStream *TProjectDefaultDocumentDataStore::Stream(const QString &APath) const
{
    // The pointer leads into the hash: adding or removing an entry may invalidate it, so use it
    // before the next change.
    const auto it = FStreams.constFind(APath);
    return it == FStreams.cend() ? nullptr : &*it;
}

void TProjectDefaultDocumentDataStore::RemoveResource(const QString &APath)
{
    FCacheStream.remove(APath);
    FStreams.remove(APath);
    FCompressed.remove(APath);
}

QByteArray TProjectDefaultDocumentDataStore::CopyIn(QIODevice &ASource) { return ReadWholeStream(ASource); }

void TProjectDefaultDocumentDataStore::CopyOut(const QByteArray &ASource, QIODevice &ADest)
{
    if (!ADest.isSequential())
        ADest.seek(0);
    // write() may take fewer bytes or return -1; both count as failure, so a partly copied entry
    // does not pass as complete.
    if (ADest.write(ASource) != ASource.size())
        throw EInOutError(QStringLiteral("The entry can not be copied."));
}
