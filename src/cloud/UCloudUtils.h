#pragma once
// The requests of the personal cloud's sync. Each call starts one request and
// returns at once; its success or failure closure runs once, on the UI
// thread, unless AOwner was freed first.
#include "cloud/UCloudData.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>

using TCloudReplyProc = std::function<void(const QJsonObject &AReply)>;
using TCloudFailProc = std::function<void(const QString &AText)>;

class TCloudRequest
{
public:
    TCloudRequest() = delete;

    // The largest patch archive a download takes.
    static constexpr qint64 MaxPatchBytes = 512LL * 1024 * 1024;

    // Raises EFileNotFoundError when the file at AInfo.Path is gone.
    static void PreSync(QObject *AOwner, const TCloudProjectInfo &AInfo, const QString &AProjectID,
                        TCloudReplyProc ASuccess, TCloudFailProc AFail);
    static void Push(QObject *AOwner, const QString &AName, const QString &APatchFile, const QString &AProjectID,
                     const QJsonObject &ADiff, const QString &AComment, TCloudReplyProc ASuccess, TCloudFailProc AFail,
                     TCloudSycnProgressProc AProgress);
    static void Pull(QObject *AOwner, const TCloudProjectInfo &AInfo, const QString &AProjectID,
                     const QJsonObject &ADiff, TCloudReplyProc ASuccess, TCloudFailProc AFail);
    // Only addresses of the service itself are fetched.
    static void DownloadPatch(QObject *AOwner, const QString &AURL, std::function<void(const QByteArray &)> ASuccess,
                              TCloudFailProc AFail, TCloudSycnProgressProc AProgress);
    static void CheckProjectExists(QObject *AOwner, const QString &AName, const QString &AProjectID,
                                   TCloudReplyProc ASuccess, TCloudFailProc AFail);

    // True when AURL has the scheme, host and port of the service's API.
    static bool IsServiceAddress(const QString &AURL);
    // Tests only: the clock behind "currentTime" (null: the real one).
    static void SetClock(std::function<QDateTime()> AClock);
    static QDateTime Now();
};
