#pragma once
// The process-wide factory through which documents get their storage strategy
// and in-memory entry store and the project manager its prompts, with the
// default implementations: the ZIP container strategy, the entry store over
// byte arrays and an alert that shows nothing.
#include "UBrimDocumentParams.h"
#include "UBrimZipFile.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>

class TProjectManagerFactory
{
public:
    // The factory exists only as the singleton: this constructor always raises.
    TProjectManagerFactory();
    virtual ~TProjectManagerFactory() = default;
    TProjectManagerFactory(const TProjectManagerFactory &) = delete;
    TProjectManagerFactory &operator=(const TProjectManagerFactory &) = delete;

    using TFactoryClass = std::function<std::unique_ptr<TProjectManagerFactory>()>;
    // Stores the maker of the class to instantiate (RegisterFactoryClass<T>() for a class).
    static void RegisterFactoryClass(TFactoryClass AFactoryClass);
    template <typename T> static void RegisterFactoryClass()
    {
        RegisterFactoryClass([] { return std::unique_ptr<TProjectManagerFactory>(new T(TSingletonTag{})); });
    }
    // The singleton, made on first use; raises "Instantiation class is empty"
    // when no class is registered.
    static TProjectManagerFactory *GetInstance();
    // Frees the singleton and forgets the registered class (program end, tests).
    static void ReleaseInstance();

    virtual std::shared_ptr<IProjectAlert> CreateProjectAlert() = 0;
    virtual std::shared_ptr<IDocumentStrategy> CreateDocumentStrategy() = 0;
    virtual std::shared_ptr<IDocumentDataStore> CreateDocumentProxy() = 0;

protected:
    struct TSingletonTag
    {
    };
    // The virtual constructor used for the singleton.
    explicit TProjectManagerFactory(TSingletonTag) {}
};

class TProjectDefaultFactory : public TProjectManagerFactory
{
public:
    explicit TProjectDefaultFactory(TSingletonTag tag) : TProjectManagerFactory(tag) {}
    std::shared_ptr<IProjectAlert> CreateProjectAlert() override;
    std::shared_ptr<IDocumentStrategy> CreateDocumentStrategy() override;
    std::shared_ptr<IDocumentDataStore> CreateDocumentProxy() override;
};

// The ZIP container of a document, open over the document's stream between
// BeforeSave and AfterSave.
class TProjectDefaultDocumentStrategy : public IDocumentStrategy
{
public:
    ~TProjectDefaultDocumentStrategy() override;
    void BeforeSave(QIODevice &AStream, TDocumentOpenMode OpenMode) override;
    void AfterSave() override;
    void LoadResource(const QString &APath, QIODevice &AStream) override;
    void AddResource(const QString &APath, QIODevice &AStream) override;
    void RemoveResource(const QString &APath) override;
    bool IsExist(const QString &APath) override;
    QStringList GetFileNames() override;

    // Byte-level access for the document's own steps.
    QByteArray LoadBytes(const QString &APath);
    // Several entries at once (read on several threads); AKeepCompressed as
    // TBrimZipFile::ReadMany has it.
    QList<QByteArray> LoadMany(const QStringList &APaths, QList<TBrimZipStream> *AStreams = nullptr,
                               bool AKeepCompressed = false);
    void AddBytes(const QString &APath, const QByteArray &ABytes);
    void AddBytes(const QString &APath, const QByteArray &ABytes, const TBrimZipStream &AStream);
    // An entry never inflated, written again as the stream it came in.
    void AddStream(const QString &APath, const TBrimZipStream &AStream);
    TBrimZipFile *ZipFile() const { return FZipFile.get(); }

private:
    TBrimZipFile &Zip();
    std::unique_ptr<TBrimZipFile> FZipFile;
    // The index and configuration entries are written on every save.
    std::shared_ptr<TBrimDeflateMemo> FDeflateMemo;
    // The container this strategy wrote last, read already.
    std::shared_ptr<const TBrimZipDirectory> FWrittenDirectory;
    QIODevice *FStream = nullptr;
};

// Entries of an open document kept as copies in memory; paths compared exactly.
class TProjectDefaultDocumentDataStore : public IDocumentDataStore
{
public:
    bool IsExist(const QString &APath) override;
    void LoadResource(const QString &APath, QIODevice &AStream) override;
    void AddResource(const QString &APath, QIODevice &AStream) override;
    void RemoveResource(const QString &APath) override;

    // Byte-level access without stream copies.
    void AddBytes(const QString &APath, const QByteArray &ABytes);
    // Bytes as they were read from the archive, with their stream there.
    // Null bytes with a stream keep the entry compressed: it is inflated
    // (and checked) each time it is read.
    void AddBytes(const QString &APath, const QByteArray &ABytes, TBrimZipStream AStream);
    QByteArray Bytes(const QString &APath) const;
    // The stream the entry's bytes were read from; null once they changed.
    const TBrimZipStream *Stream(const QString &APath) const;
    bool IsCompressed(const QString &APath) const { return FCompressed.contains(APath); }
    int Count() const { return int(FCacheStream.size()); }
    QStringList Paths() const { return FCacheStream.keys(); }

protected:
    virtual QByteArray CopyIn(QIODevice &ASource);
    virtual void CopyOut(const QByteArray &ASource, QIODevice &ADest);

private:
    QHash<QString, QByteArray> FCacheStream;
    QHash<QString, TBrimZipStream> FStreams;
    QSet<QString> FCompressed;
};

class TProjectDefaultAlert : public IProjectAlert
{
public:
    bool IsOpenProjectShowPrompt(const QString &Filename) override { return false; }
    void ShowOpenPropInfo(const QString &Content) override {}
    void ShowOpenProgressPropInfo(const QString &AContent, int AProgress) override {}
    void HideOpenPropInfo() override {}
    void ShowProjectConvertAlert(const QString &AFilename) override {}
    void Alert(const QString &Content) override {}
};
