#pragma once
// The vocabulary of the personal cloud: the record of one cloud project, the
// states of a sync run, and the handlers through which the sync dialog calls
// the sync manager.
#include "resources/UBrimTypes.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

// TCloudProjectState is read by the toolbar badge by value: 0 in step, 1 changed.
enum TCloudProjectState : int { cpsFinish, cpsModify, cpsNone };
enum TCloudCheckedState : int { csPull, csPush, csConflict, csNone };
enum TSyncTrigger : int { stClose, stOpen, stPublish, stCustom };
enum TSyncAction : int { saUpload, saDownload };

struct TCloudProjectInfo
{
    QString ID;
    QString Name;
    QString Path;
    QString LastDate;
    QString IndexJson;
    QString key;
    bool PublishedState = false;
    QString Version;
    QString PageVersion;
    QString ShareURL;
    QString Password;
    TBrimPlatform platform = MtMobile;
    int PageCount = 0;

    // Local time; invalid while the cloud has no version.
    QDateTime LatestVersionTime() const { return FLatestVersionTime; }
    void SetLatestVersionTime(const QDateTime &AValue);
    void ParseFromJSON(const QJsonObject &AObject);

private:
    QDateTime FLatestVersionTime;
};

struct TLocalProjectInfo
{
    QString Name;
    int PageCount = 0;
    QDateTime LastUpdateTime;
};

using TCloudPushProc = std::function<void(QObject *AOwner, const TCloudProjectInfo &AProjectInfo, const QString &AComment)>;
using TCloudPullProc = std::function<void(QObject *AOwner, const TCloudProjectInfo &AProjectInfo)>;
using TCloudSycnProgressProc = std::function<void(int APercent)>;

// A platform's name as the service writes it ("MtWeb"); MtMobile for anything else.
TBrimPlatform CloudPlatformFromName(const QString &AName);
// A moment as the service takes it: UTC with milliseconds and "Z".
QString CloudTimeText(const QDateTime &AValue);
// "MM/dd/yyyy hh:mm" of a local time.
QString CloudDateText(const QDateTime &AValue);
