#pragma once
// Requests that move a body: a download into memory or a file, and a
// multipart upload. Progress, completion and failure arrive on the UI thread.
#include "talvik/TalvikHttpUtils.h"

#include <QBuffer>

class TDownloader;

using TProgressEvent = std::function<void(TDownloader *Sender, int Percent)>;
using TFailedEvent = std::function<void(TDownloader *Sender)>;
using TCompleteEvent = std::function<void(TDownloader *Sender)>;
using TDownloadProgress = std::function<void(int Percent)>;

class TDownloader : public TBaseRequest
{
    Q_OBJECT
public:
    explicit TDownloader(const QString &AURL = QString());
    ~TDownloader() override;

    TServiceWorkMode WorkMode() const { return FWorkMode; }

    TProgressEvent OnProgress;
    TFailedEvent OnFailed;
    TCompleteEvent OnComplete;
    TDownloadProgress OnProgressProc;
    std::function<void()> OnFailedProc;
    std::function<void()> OnCompleteProc;

protected:
    void Execute() override { DoDownload(); }
    void FreeClientRequest() override;
    void MakeClientRequest() override;
    void DoCancel() override;

    virtual void DoDownload();
    virtual void BeforeTransfer();
    virtual void Transfer();
    virtual void AfterTransfer();
    virtual void SaveResult() {}
    virtual std::unique_ptr<QBuffer> CreateDownloadStream();

    void DispatchProgress(int Percent);
    void DispatchComplete();
    void DispatchFailed();

    std::unique_ptr<QBuffer> FDownloadStream;
    TServiceWorkMode FWorkMode = wmRead;
};

class TFileDownloader : public TDownloader
{
    Q_OBJECT
public:
    explicit TFileDownloader(const QString &AURL = QString());
    ~TFileDownloader() override;

    // The target file; after an automatic rename, the name actually written.
    QString SavePath;
    bool AutoRename = true;
    TDownloaderSaveType DownloaderSaveType = dmMemoryCache;

protected:
    void SaveResult() override;
};

class TMemoryDownload : public TDownloader
{
    Q_OBJECT
public:
    using TDownloader::TDownloader;
    ~TMemoryDownload() override;
    // The downloaded bytes; valid until the request frees itself.
    QByteArray GetMemoryStream() const;
};

class TFileUploader : public TDownloader
{
    Q_OBJECT
public:
    explicit TFileUploader(const QString &AURL = QString());
    ~TFileUploader() override;
    QString Response() const { return FResponse; }

protected:
    void Transfer() override;

private:
    QString FResponse;
};
