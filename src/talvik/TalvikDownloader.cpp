/*
 * Runs a transfer on a worker thread and reports its outcome through callbacks handed over by
 * Synchronize. DoDownload fixes the order: BeforeTransfer makes the transport and an empty buffer,
 * Transfer fills it, SaveResult keeps it, and AfterTransfer frees the transport before success or
 * failure is dispatched. The file downloader changes the saving step and the uploader the transfer
 * step. A cancel clears the callbacks, so a later dispatch finds nothing to call.
 */
#include "talvik/TalvikDownloader.h"

#include "talvik/TalvikClientRequest.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Through a temporary file renamed into place: a failure leaves any earlier
// file as it was.
void SaveWhole(const QString &APath, const QByteArray &ABytes)
{
    QString error;
    if (!WriteFileAtomic(APath, ABytes, &error))
        throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(APath, error));
}

} // namespace

// ---------------------------------------------------------------- downloader

TDownloader::TDownloader(const QString &AURL) : TBaseRequest(AURL)
{
    FMaxResponseBytes = KDefaultMaxDownloadBytes;
}

TDownloader::~TDownloader()
{
    StopWorker();
}

void TDownloader::MakeClientRequest()
{
    // Downloads are never signed.
    MakeTransport(FWorkMode, smNone, [this](int APercent) { DispatchProgress(APercent); });
}

void TDownloader::FreeClientRequest()
{
    FreeTransport();
}

void TDownloader::DoCancel()
{
    CancelTransport();
    OnProgress = nullptr;
    OnFailed = nullptr;
    OnComplete = nullptr;
    OnProgressProc = nullptr;
    OnFailedProc = nullptr;
    OnCompleteProc = nullptr;
}

std::unique_ptr<QBuffer> TDownloader::CreateDownloadStream()
{
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    return stream;
}

void TDownloader::BeforeTransfer()
{
    // Set before anything that can throw; DoDownload clears it on failure, and that keeps the
    // completion step from running too.
    FIsWorking = true;
    MakeClientRequest();
    FDownloadStream = CreateDownloadStream();
}

void TDownloader::Transfer()
{
    Transport()->Get(FDownloadStream.get());
}

void TDownloader::AfterTransfer()
{
    FreeClientRequest();
}

void TDownloader::DoDownload()
{
    // An empty address fails at once, without a transport, an error text or a log line.
    if (URL().isEmpty()) {
        FIsWorking = false;
        DispatchFailed();
        return;
    }
    try {
        BeforeTransfer();
        try {
            Transfer();
            // A cancel that comes after the last byte still keeps the result from being saved.
            if (!FIsCancel)
                SaveResult();
        } catch (...) {
            // The transport is freed on this path too, before the outer handler reports the
            // failure.
            AfterTransfer();
            throw;
        }
        AfterTransfer();
    } catch (const std::exception &e) {
        const QString info = QString::fromUtf8(e.what());
        SetErrorText(info);
        TLogger::GetInstance()->Error(QStringLiteral("Download error. URL = ") + RedactURL(URL())
                                      + QStringLiteral(" info = ") + info);
        FIsWorking = false;
        DispatchFailed();
    }
    if (!FIsCancel && FIsWorking) {
        FIsWorking = false;
        DispatchComplete();
    }
}

void TDownloader::DispatchProgress(int Percent)
{
    Synchronize([this, Percent] {
        // Copied first because the event may cancel the request, and DoCancel would then empty the
        // very function being run. The second callback is skipped after such a cancel. Completion
        // and failure are dispatched the same way.
        const auto event = OnProgress;
        const auto proc = OnProgressProc;
        if (event)
            event(this, Percent);
        if (proc && !IsCancel())
            proc(Percent);
    });
}

void TDownloader::DispatchComplete()
{
    Synchronize([this] {
        const auto event = OnComplete;
        const auto proc = OnCompleteProc;
        if (event)
            event(this);
        if (proc && !IsCancel())
            proc();
    });
}

void TDownloader::DispatchFailed()
{
    Synchronize([this] {
        const auto event = OnFailed;
        const auto proc = OnFailedProc;
        if (event)
            event(this);
        if (proc && !IsCancel())
            proc();
    });
}

// ---------------------------------------------------------------- file downloader

TFileDownloader::TFileDownloader(const QString &AURL) : TDownloader(AURL) {}

TFileDownloader::~TFileDownloader()
{
    // The worker calls SaveResult and uses SavePath, so it has to stop here: once the base
    // destructor runs, both are gone. The other subclasses stop it for the same reason.
    StopWorker();
}

void TFileDownloader::SaveResult()
{
    if (DownloaderSaveType != dmMemoryCache)
        return;
    const QFileInfo target(SavePath);
    const QString folder = target.absolutePath();
    // One level only: a missing parent of the folder fails the download.
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        throw EInOutError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    const QByteArray &bytes = FDownloadStream->data();
    try {
        SaveWhole(SavePath, bytes);
        return;
    } catch (const EInOutError &) {
        // A new name helps only when an existing file is in the way; otherwise the first error
        // stands.
        if (!AutoRename || !target.exists())
            throw;
    }
    // What is there cannot be replaced: keep it and take the next free name.
    const QString base = target.completeBaseName().trimmed();
    // Only the last suffix is split off, so report.tar.gz becomes report.tar(1).gz; a name without
    // a suffix gets no dot.
    const QString ext = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    QString candidate;
    // Takes the lowest free number: with (1) and (2) present, the file becomes (3).
    for (int n = 1;; ++n) {
        candidate = folder + QLatin1Char('/') + base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + ext;
        if (!QFileInfo::exists(candidate))
            break;
    }
    SaveWhole(candidate, bytes);
    // Changed only after the write succeeded, so a failed save leaves the requested name.
    SavePath = candidate;
}

// ---------------------------------------------------------------- memory download

TMemoryDownload::~TMemoryDownload()
{
    StopWorker();
}

QByteArray TMemoryDownload::GetMemoryStream() const
{
    // Empty until a transfer has created the buffer.
    return FDownloadStream ? FDownloadStream->data() : QByteArray();
}

// ---------------------------------------------------------------- uploader

TFileUploader::TFileUploader(const QString &AURL) : TDownloader(AURL)
{
    // Makes the SOCKS transport report the upload rather than the reply.
    FWorkMode = wmWrite;
}

TFileUploader::~TFileUploader()
{
    StopWorker();
}

void TFileUploader::Transfer()
{
    try {
        // Null makes the transport send the form it took from the request. The reply text goes to
        // FResponse, and the download buffer stays empty.
        FResponse = Transport()->Post(nullptr);
    } catch (const EHttpStatusError &) {
        // The upload still fails; its caller may read why from the reply.
        FResponse = Transport()->ErrorBody();
        throw;
    }
}
