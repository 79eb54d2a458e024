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

    // Publishing and the cloud project list (the cloud ID is the project's
    // ID on the service).
    static void Publish(QObject *AOwner, const QString &AID, bool AShowIndicator, TCloudReplyProc ASuccess,
                        TCloudFailProc AFail);
    static void UnPublish(QObject *AOwner, const QString &AID, TCloudReplyProc ASuccess, TCloudFailProc AFail);
    // Only a picture file of at most MaxImageBytes is sent.
    static void UploadImage(QObject *AOwner, const QString &AFileName, TCloudReplyProc ASuccess, TCloudFailProc AFail);
    // The HTML package of a published project, for its share address (a
    // team project's with its sync ID); the reply is the publish reply.
    static void UploadSharePackage(QObject *AOwner, bool ATeamProject, const QString &AID, const QByteArray &APackage,
                                   TCloudReplyProc ASuccess, TCloudFailProc AFail);
    // The password travels in the form body; empty removes it.
    static void SetSharePassword(QObject *AOwner, const QString &AID, const QString &APassword,
                                 std::function<void()> ASuccess, TCloudFailProc AFail);
    static void SetConfig(QObject *AOwner, const QString &AID, const QString &AConfigJson, TCloudReplyProc ASuccess,
                          TCloudFailProc AFail);
    // AError gets the reply's code, -1 for a transport failure, -2 for an
    // unreadable reply.
    static void RequestCloudProjectList(QObject *AOwner, std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                                        std::function<void(const QString &AText, int ACode)> AError);
    static QList<TCloudProjectInfo> ParseCloudProjectList(const QJsonObject &AReply);
    static void DeleteProject(QObject *AOwner, const QString &AID, TCloudReplyProc ASuccess, TCloudFailProc AFail);
    static void GetDownloadURL(QObject *AOwner, const QString &AID, TCloudReplyProc ASuccess, TCloudFailProc AFail);
    // Only addresses of the service itself are fetched, at most MaxProjectBytes.
    static void DownloadFile(QObject *AOwner, const QString &AURL, std::function<void(const QByteArray &)> ASuccess,
                             TCloudFailProc AFail, TCloudSycnProgressProc AProgress);

    static constexpr qint64 MaxProjectBytes = 1024LL * 1024 * 1024;
    static constexpr qint64 MaxImageBytes = 2LL * 1024 * 1024;

    // True when AURL has the scheme, host and port of the service's API.
    static bool IsServiceAddress(const QString &AURL);
    // Tests only: the clock behind "currentTime" (null: the real one).
    static void SetClock(std::function<QDateTime()> AClock);
    static QDateTime Now();
};
