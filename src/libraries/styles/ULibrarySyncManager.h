#pragma once
// Brings one style library in line with the service: uploads a new library,
// deletes one, downloads one only the service has, or synchronises one both
// have by exchanging whole styles (only the library file travels up; the
// service answers what to upload, what to delete and a patch of what is
// missing). One object serves one task and ends with exactly one of
// OnComplete or OnFail; whoever handles these may free it.
#include "libraries/styles/UComStyleLibraryDatas.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class TLibrarySyncManager : public QObject
{
    Q_OBJECT
public:
    using TFailEvent = std::function<void(TLibrarySyncManager *Sender, const QString &AError)>;
    using TNotifyEvent = std::function<void(TLibrarySyncManager *Sender)>;

    // The largest library or patch archive a download takes.
    static constexpr qint64 MaxDownloadBytes = 128LL * 1024 * 1024;

    explicit TLibrarySyncManager(QObject *AOwner = nullptr);
    ~TLibrarySyncManager() override;

    void SetLibraryIndex(TStyleLibraryIndex *A) { FLibraryIndex = A; }
    TStyleLibraryIndex *LibraryIndex() const { return FLibraryIndex; }
    QString LocalID() const { return FLocalID; }
    void SetLocalID(const QString &A) { FLocalID = A; }
    QString CloudID() const { return FCloudID; }
    void SetCloudID(const QString &A) { FCloudID = A; }
    // Keeps a clone; takes its IDs where still empty and its sync type.
    void SetLibRec(const TLibraryRec *ARec);
    const TLibraryRec *LibRec() const { return FLibraryRec.get(); }
    TLibSyncType SyncType() const { return FSyncType; }
    void SetSyncType(TLibSyncType A) { FSyncType = A; }
    QString LibName() const { return FLibraryRec ? FLibraryRec->Name : QString(); }

    void RequestSync();
    void RequestDelete();

    TNotifyEvent OnComplete;
    TNotifyEvent OnProgress;
    TFailEvent OnFail;
    TNotifyEvent OnTermination;

    // Only addresses with the scheme, host and port of the service are fetched.
    static bool IsServiceAddress(const QString &AURL);

private:
    void CheckNeedSync();
    void Sync();
    void DownloadPatch(const QJsonObject &AReply);
    void UploadPatch(const QJsonObject &AReply);
    void UploadNew();
    void DeleteLibrary();
    void RequestDownloadLibraryURL();
    void DownloadLibrary(const QString &AURL);
    void ApplyPatch(const QByteArray &ABytes);
    QStringList MergePatchIndex(const QByteArray &AIndexXml);
    void ApplyDeletes(const QJsonObject &AReply);
    bool ExtractLibrary(const QByteArray &ABytes);
    void DeleteLocalLibrary();
    void MarkLibrarySynced();
    void AddCloudError(const QString &AMessage);
    void DoFail();
    void DoComplete();
    void DoProgress();
    bool LoadLibrary();

    TStyleLibraryIndex *FLibraryIndex = nullptr;
    std::unique_ptr<TStyleLibrary> FLibrary;
    std::unique_ptr<TLibraryRec> FLibraryRec;
    QString FLocalID;
    QString FCloudID;
    QString FCloudErrorInfo;
    TLibSyncType FSyncType = lsNone;
    bool FIsEnded = false;
};
