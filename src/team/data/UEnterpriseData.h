#pragma once
// The named-event dispatcher, the team project of the team project list and
// the revision record.
#include "UEnterpriseTypes.h"
#include "libs/vxlib/kit/URootUI.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>

class TDispatcher;

// A handler of a dispatcher event: a method of an object (the pair is its
// identity), called with the dispatcher as sender.
using TDispatchEvent = TMethod<TDispatcher *>;

class IDispatcher
{
public:
    virtual ~IDispatcher() = default;
    virtual void Trigger(const QString &AEventType) = 0;
    virtual void AddEvent(const QString &AEventType, const TDispatchEvent &AEvent) = 0;
    virtual void RemoveEvent(const QString &AEventType, const TDispatchEvent &AEvent) = 0;
};

class TDispatcher : public IDispatcher
{
public:
    // Calls every handler of the name, the last added first; names compare
    // without regard to case.
    void Trigger(const QString &AEventType) override;
    // Adds the handler unless the same method is there already.
    void AddEvent(const QString &AEventType, const TDispatchEvent &AEvent) override;
    void RemoveEvent(const QString &AEventType, const TDispatchEvent &AEvent) override;

private:
    QList<QPair<QString, QList<TDispatchEvent>>> FEventList;
};

// A team project as the team project list shows it. The share fields raise
// "Change" when they really change.
class TProjectInfo : public TDispatcher
{
public:
    static std::unique_ptr<TProjectInfo> ParseFromJSON(const QJsonObject &AJson);
    std::unique_ptr<TProjectInfo> Clone() const;

    const QString &ID() const { return FID; }
    void SetID(const QString &AValue) { FID = AValue; }
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &AValue) { FTitle = AValue; }
    const QString &Key() const { return FCode; }
    void SetKey(const QString &AValue);
    const QDateTime &UpdateTime() const { return FLastUpdatTime; }
    void SetUpdateTime(const QDateTime &AValue) { FLastUpdatTime = AValue; }
    TBrimPlatform Platform() const { return FPlatform; }
    void SetPlatform(TBrimPlatform AValue) { FPlatform = AValue; }
    bool IsPublished() const { return FIsPublished; }
    void SetIsPublished(bool AValue);
    const QString &ShareURL() const { return FURL; }
    void SetShareURL(const QString &AValue);
    const QString &Password() const { return FSharePassword; }
    void SetPassword(const QString &AValue);
    const QString &QRCodeURL() const { return FQRCodeURL; }
    void SetQRCodeURL(const QString &AValue) { FQRCodeURL = AValue; }
    const QString &Version() const { return FVersion; }
    void SetVersion(const QString &AValue) { FVersion = AValue; }
    bool IsMine() const { return FIsMine; }
    void SetIsMine(bool AValue);
    const QString &PageVersion() const { return FPageVersion; }
    void SetPageVersion(const QString &AValue) { FPageVersion = AValue; }
    const QString &LocalPath() const { return FLocalPath; }
    void SetLocalPath(const QString &AValue) { FLocalPath = AValue; }
    qint64 TeamID() const { return FTeamID; }
    void SetTeamID(qint64 AValue) { FTeamID = AValue; }

private:
    QString FID;
    QString FTitle;
    QString FCode;
    QDateTime FLastUpdatTime;
    TBrimPlatform FPlatform = MtMobile;
    bool FIsPublished = false;
    QString FURL;
    QString FSharePassword;
    QString FQRCodeURL;
    QString FVersion;
    bool FIsMine = false;
    QString FPageVersion;
    QString FLocalPath;
    qint64 FTeamID = 0;
};

using TProjectActionEvent = std::function<void(TProjectInfo *AProject, TSyncProjectAction AActionType)>;

// One revision of a team project.
struct TProjectHistoryVersionInfo
{
    int Version = 0;
    QString Owner;
    QDateTime SyncTime;
    QString Comments;
    QString DownloadURL;
    QString PreviewURL;

    void CreateFrom(const QJsonObject &AJson);
};
