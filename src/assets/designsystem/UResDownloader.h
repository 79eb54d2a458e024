#pragma once
// The download queue of the design-system panel: the files of resources are
// fetched one task at a time in the order asked; the work of an asker that
// is freed before its turn is dropped, and an asker freed while its task runs
// gets no callback. Downloads are http(s) only, bounded in size and written
// whole or not at all. UI thread only.
#include "assets/designsystem/UDesignTypes.h"

#include <QObject>
#include <QPointer>

#include <deque>

class TFileDownloader;

// Largest picture and component package the panel downloads.
constexpr qint64 KDesignMaxPictureBytes = 20LL * 1024 * 1024;
constexpr qint64 KDesignMaxPackageBytes = 64LL * 1024 * 1024;

class TDownloadQueue : public QObject
{
    Q_OBJECT
public:
    struct TTaskEntity
    {
        QPointer<QObject> Owner;
        QString Filename;
        QString ThumbFilename;
        QString URL;
        QString ThumbURL;
        TCacheCallBack Callback;
        bool IsRelease = false;
    };

    TDownloadQueue();
    ~TDownloadQueue() override;
    // The one queue of the program.
    static TDownloadQueue &I();

    // Raises "UnKnown Error." without an owner.
    void Post(QObject *AOwner, const QString &AFileName, const QString &AThumbName, const QString &AURL,
              const QString &AThumbURL, TCacheCallBack ACallback);
    // Drops the waiting tasks; a started one still ends.
    void Clear();

    bool IsRunning() const { return FIsRunning; }
    int WaitingCount() const { return int(FTasks.size()); }
    int RunningCount() const { return int(FRunningList.size()); }

private:
    void OwnerFreed(QObject *AOwner);
    void DoNext();
    void DoRunning(std::shared_ptr<TTaskEntity> ATask);
    void Finish(const std::shared_ptr<TTaskEntity> &ATask);
    void Download(const QString &AFileName, const QString &AURL, std::function<void()> ADone);

    bool FIsRunning = false;
    std::deque<std::shared_ptr<TTaskEntity>> FTasks;
    std::vector<std::shared_ptr<TTaskEntity>> FRunningList;
};

namespace UResDownloader {
// A one-off download beside the queue, tied to AOwner (freeing it drops the
// callbacks). ASuccess gets the saved file's name, AFail a reason.
void DownloadFile(QObject *AOwner, const QString &AURL, const QString &AFileName,
                  std::function<void(const QString &)> ASuccess, std::function<void(const QString &)> AFail);
// The http(s) address check and the size bound every download of the panel uses.
bool IsDownloadURL(const QString &AURL);
qint64 MaxBytesFor(const QString &AFileName);
} // namespace UResDownloader
