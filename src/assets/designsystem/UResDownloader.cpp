/*
 * Fetches resource files for the design-system panel, either as one-off downloads or through
 * TDownloadQueue, with both paths meeting in DesignStartDownload. Post appends a task and, when
 * FIsRunning is false, starts the chain DoNext, DoRunning, Download, Finish and back to DoNext
 * until FTasks is empty. A failed download moves the chain on just as a finished one does. A task
 * sits in FTasks while it waits and in FRunningList from its start to Finish.
 */
#include "assets/designsystem/UResDownloader.h"

#include "talvik/TalvikDownloader.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace UResDownloader {

bool IsDownloadURL(const QString &AURL)
{
    const QUrl url(AURL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

// The bound follows the name the file is saved under, not the URL: "Set.ZIP" may take 67,108,864
// bytes, "set.png" 20,971,520.
qint64 MaxBytesFor(const QString &AFileName)
{
    return AFileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? KDesignMaxPackageBytes
                                                                         : KDesignMaxPictureBytes;
}

namespace {

// Starts one download; false (and nothing started) for a bad address or file.
bool DesignStartDownload(QObject *AOwner, const QString &AURL, const QString &AFileName,
                         std::function<void(const QString &)> ASuccess, std::function<void()> AFail)
{
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isAbsolute() || !IsDownloadURL(AURL))
        return false;
    try {
        ForceFileDirectory(AFileName);
    } catch (const EBrimError &) {
        // A folder that can't be made counts as "not started", like a bad address, so callers have
        // one failure path to handle.
        return false;
    }
    auto *d = new TFileDownloader(AURL);
    d->SavePath = AFileName;
    d->AutoRename = false;
    d->DownloaderSaveType = dmMemoryCache;
    d->SetMaxResponseBytes(MaxBytesFor(AFileName));
    d->SetAutoRelease(true);
    if (AOwner)
        d->AddFreeNotifySelf(AOwner);
    d->OnCompleteProc = [d, ASuccess] {
        if (ASuccess)
            ASuccess(d->SavePath);
    };
    d->OnFailedProc = [AFail] {
        if (AFail)
            AFail();
    };
    d->Start();
    return true;
}

} // namespace

void DownloadFile(QObject *AOwner, const QString &AURL, const QString &AFileName,
                  std::function<void(const QString &)> ASuccess, std::function<void(const QString &)> AFail)
{
    // Shared by both ways to fail, so the caller gets the same text whether the download broke off
    // or never started.
    const auto fail = [AFail] {
        if (AFail)
            AFail(QStringLiteral("File download failed"));
    };
    if (!DesignStartDownload(AOwner, AURL, AFileName, std::move(ASuccess), fail)) {
        // Reported after the caller has returned, as a real failure would be.
        QPointer<QObject> owner(AOwner);
        // A null QPointer can mean "no owner was given" or "the owner has died"; hadOwner tells
        // them apart, so an ownerless call still gets its failure.
        QTimer::singleShot(0, AOwner ? AOwner : qApp, [owner, fail, hadOwner = AOwner != nullptr] {
            if (!hadOwner || owner)
                fail();
        });
    }
}

} // namespace UResDownloader

TDownloadQueue::TDownloadQueue() = default;

TDownloadQueue::~TDownloadQueue() = default;

TDownloadQueue &TDownloadQueue::I()
{
    static TDownloadQueue *queue = new TDownloadQueue(); // lives to the end of the program
    return *queue;
}

void TDownloadQueue::Post(QObject *AOwner, const QString &AFileName, const QString &AThumbName, const QString &AURL,
                          const QString &AThumbURL, TCacheCallBack ACallback)
{
    // An owner is required because Finish calls back only while the owner lives.
    if (!AOwner)
        RaiseUnknownError();
    auto task = std::make_shared<TTaskEntity>();
    task->Owner = AOwner;
    task->Filename = AFileName;
    task->ThumbFilename = AThumbName;
    task->URL = AURL;
    task->ThumbURL = AThumbURL;
    task->Callback = std::move(ACallback);
    // An owner that posts ten tasks still gets one connection, so OwnerFreed runs once for it and
    // handles all of its tasks together.
    connect(AOwner, &QObject::destroyed, this, &TDownloadQueue::OwnerFreed, Qt::UniqueConnection);
    FTasks.push_back(std::move(task));
    // On an idle queue the first task starts before Post returns; otherwise the task waits for the
    // DoNext at the end of Finish.
    if (!FIsRunning)
        DoNext();
}

void TDownloadQueue::Clear()
{
    FTasks.clear();
    FIsRunning = false;
}

// Waiting tasks can simply be erased. A running one is only marked, because its download callbacks
// still hold it and Finish must still run to start the next task.
void TDownloadQueue::OwnerFreed(QObject *AOwner)
{
    // QPointer is already null here: compare with the remembered address.
    std::erase_if(FTasks, [AOwner](const std::shared_ptr<TTaskEntity> &t) {
        return t->Owner.isNull() || t->Owner.data() == AOwner;
    });
    for (const auto &t : FRunningList)
        if (t->Owner.isNull() || t->Owner.data() == AOwner)
            t->IsRelease = true;
}

void TDownloadQueue::DoNext()
{
    if (FTasks.empty()) {
        FIsRunning = false;
        return;
    }
    FIsRunning = true;
    std::shared_ptr<TTaskEntity> task = std::move(FTasks.front());
    FTasks.pop_front();
    DoRunning(std::move(task));
}

void TDownloadQueue::DoRunning(std::shared_ptr<TTaskEntity> ATask)
{
    FRunningList.push_back(ATask);
    // With equal addresses, or no thumbnail address, there is one download and ThumbFilename is
    // not written. Otherwise the thumbnail is fetched after the main file has ended, even if that
    // failed.
    const bool separateThumb = ATask->URL != ATask->ThumbURL && !ATask->ThumbURL.isEmpty();
    QPointer<TDownloadQueue> self(this);
    Download(ATask->Filename, ATask->URL, [self, ATask, separateThumb] {
        if (!self)
            return;
        if (!separateThumb) {
            self->Finish(ATask);
            return;
        }
        self->Download(ATask->ThumbFilename, ATask->ThumbURL, [self, ATask] {
            if (self)
                self->Finish(ATask);
        });
    });
}

void TDownloadQueue::Finish(const std::shared_ptr<TTaskEntity> &ATask)
{
    // The callback gets names, not a success flag: a failed download also ends here, so the files
    // may not exist.
    if (!ATask->IsRelease && !ATask->Owner.isNull() && ATask->Callback)
        ATask->Callback(ATask->Filename, ATask->ThumbFilename);
    // The task leaves the list after its callback, so RunningCount() still includes it during the
    // call. ATask stays valid because the calling lambda holds its own reference.
    std::erase(FRunningList, ATask);
    DoNext();
}

void TDownloadQueue::Download(const QString &AFileName, const QString &AURL, std::function<void()> ADone)
{
    // Not tied to the asker: a freed owner lets its download end, then the
    // queue goes on.
    auto done = std::make_shared<std::function<void()>>(std::move(ADone));
    const auto once = [done] {
        if (*done) {
            // The function is moved out and the shared slot emptied before the call, so a second
            // report, even one made during f(), finds nothing to run.
            auto f = std::move(*done);
            *done = nullptr;
            f();
        }
    };
    // A download that can't start reports from the event loop. Called directly, a row of bad
    // addresses would nest Finish, DoNext and Download one level deeper for each task.
    if (!UResDownloader::DesignStartDownload(this, AURL, AFileName, [once](const QString &) { once(); }, once))
        QTimer::singleShot(0, this, once);
}
