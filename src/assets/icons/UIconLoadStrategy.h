#pragma once
// The reader of one icon library file: the whole file is kept in memory, the
// index document is parsed once, and single pictures are inflated on demand.
#include "assets/icons/UIconAssetDocument.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

struct zip;

class IIconLoadStrategy
{
public:
    virtual ~IIconLoadStrategy() = default;
    // Opens the library file and parses its index; raises on failure (the
    // reader is then closed).
    virtual void SetFilename(const QString &AFilename) = 0;
    // The parsed index, nullptr after ReleaseDocument.
    virtual TIconLibDocument *GetLibDocument() = 0;
    // The inflated bytes of the named entry; raises when it is missing,
    // damaged or too large. May be called from any thread.
    virtual void ExtractAssetStream(const QString &AName, QByteArray &AStream) = 0;
    virtual void ReleaseDocument() = 0;
    // Closes the archive and drops the in-memory copy.
    virtual void Release() = 0;
};

class TIconLoadStrategy : public IIconLoadStrategy
{
public:
    // Entries are data: sizes are checked before anything is inflated.
    static constexpr qint64 MaxLibraryFileSize = qint64(256) << 20;
    static constexpr qint64 MaxIndexSize = qint64(32) << 20;
    static constexpr qint64 MaxPictureSize = qint64(8) << 20;

    TIconLoadStrategy() = default;
    ~TIconLoadStrategy() override;
    TIconLoadStrategy(const TIconLoadStrategy &) = delete;
    TIconLoadStrategy &operator=(const TIconLoadStrategy &) = delete;

    void SetFilename(const QString &AFilename) override { OpenFile(AFilename); }
    TIconLibDocument *GetLibDocument() override { return FLibDocument.get(); }
    void ExtractAssetStream(const QString &AName, QByteArray &AStream) override;
    void ReleaseDocument() override { FLibDocument.reset(); }
    void Release() override;

private:
    void OpenFile(const QString &AFilename);
    void LoadDocument(const QByteArray &AIndex);
    // Reads one entry whole, refusing it beyond AMaxSize; the caller holds
    // the lock when other threads may read.
    QByteArray ReadEntry(const QString &AName, qint64 AMaxSize);

    QString FFileName;
    QByteArray FResStream;
    zip *FZipFile = nullptr;
    std::unique_ptr<TIconLibDocument> FLibDocument;
    std::mutex FLoadCritical;
};
