#pragma once
// Keeps the signed-in user's component libraries in step with the web
// service: the list of the user's libraries there, the first upload, the
// incremental exchange of one library, its download, deletion and
// unpublishing; the public libraries and the subscriptions to them. One operation runs at a time; each starts a request and
// ends by calling its callback once on the UI thread.
#include "libraries/userlibs/UUserLibTypes.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class TBrimUserLibGroup;

using TUserLibSyncCallBack = std::function<void(const TUserLibSyncCallBackInfo &)>;

class TBrimUserLibSync : public QObject
{
    Q_OBJECT
public:
    // The largest archive taken from the service.
    static constexpr qint64 MaxArchiveBytes = 64LL * 1024 * 1024;

    explicit TBrimUserLibSync(QObject *AParent = nullptr);
    ~TBrimUserLibSync() override;

    void SetUserLibGroup(TBrimUserLibGroup *AGroup) { FUserlibGroup = AGroup; }
    TBrimUserLibGroup *UserLibGroup() const { return FUserlibGroup; }

    void GetAllCloudUserLibInfo(QObject *AFreeComponent, TUserLibSyncCallBack ACallBackProc);
    void CheckSyncInfo(const QString &ALibGuid, TUserLibSyncCallBack ACallBackProc);
    void SyncUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBackProc);
    void PublishUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBackProc);
    void DownloadUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc);
    void RemoveUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc);
    void RemovePublishUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc);
    void GetAllPublicLibInfo(QObject *AFreeComponent, TUserLibSyncCallBack ACallBackProc);
    void DownloadPublicLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc);
    void RemovePublicLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc);
    // The accounts a library is shared with; sharing with one account by
    // e-mail (refused before any request unless it is an e-mail address),
    // taking one account off, and sharing with several by their IDs. Each
    // reply replaces the share list the callback gets.
    void GetShareUserList(QObject *AFreeComponent, const QString &ALibGuid, const QString &ALibID,
                          TUserLibSyncCallBack ACallBackProc);
    void ShareUser(const QString &ALibGuid, const QString &ALibID, const QString &AUserEmail,
                   TUserLibSyncCallBack ACallBackProc);
    void DeleteShareUser(const QString &ALibGuid, const QString &ALibID, const QString &AUserID,
                         TUserLibSyncCallBack ACallBackProc);
    void SharetoUsers(QObject *AFreeComponent, const QString &ALibID, const QString &AUsersID,
                      TUserLibSyncCallBack ACallBackProc);

    // The "libs" of a public list reply; false (AList empty) when it is
    // missing or any element is not a library entry.
    static bool ReadPublicLibList(const QJsonObject &AReply, QList<TBrimPublicLibInfo> &AList);
    // The largest public thumbnail taken.
    static constexpr qint64 MaxThumbBytes = 2LL * 1024 * 1024;

    // The "libs" of a list reply; false (AList empty) when it is missing or
    // any element is not a library entry.
    static bool ReadCloudLibList(const QJsonObject &AReply, QList<TBrimUserLibSyncInfo> &AList);
    // A cloud library ID the client keeps.
    static bool IsCloudLibID(const QString &AID);
    // Archives come only from the service's own host.
    static bool IsServiceAddress(const QString &AURL);
    bool IsWorking() const { return FIsWorking; }

private:
    void Begin(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc);
    void Finish(int ACode, const QString &AMessage);
    // Ends a failed request: the service's own text, or AHint when no usable
    // reply came.
    void FinishFailed(int ACode, const QString &AText, int AHint);
    void Rebuild(bool ANow, const QString &AShowLibGuid = QString());
    QString ApiURL(const QString &APath) const;
    void Get(QObject *AOwner, const QString &APath, const QList<QPair<QString, QString>> &AParams, bool APost,
             std::function<void(const QJsonObject &)> ASuccess, std::function<void(const QString &, int)> AFail);
    void Upload(const QString &APath, const QString &AFile, const QList<QPair<QString, QString>> &AParams,
                std::function<void(const QJsonObject &)> ASuccess, std::function<void(const QString &, int)> AFail);
    void FetchArchive(const QString &AURL, std::function<void(const QByteArray &)> ASuccess,
                      std::function<void()> AFail);
    void MarkCloudDeleted(bool ADispatch);
    void CheckAbsent(QStringList AGuids, int ACode, const QString &AMessage);
    void UploadPatch();
    void DownloadAfterAddress(const QString &AURL);
    void FetchPublicThumb(const TBrimPublicLibInfo &AInfo);

    TBrimUserLibGroup *FUserlibGroup = nullptr;
    QString FLibZipFilePath;
    QString FCurrentUserLibGuid;
    QString FCurrentUserLibID;
    TUserLibSyncCallBack FCallBackProc;
    TUserLibSyncCallBackInfo FCallBackInfo;
    TUserLibShareUserInfo FCurrentUserInfo;
    bool FIsWorking = false;
};
