/*
 * Wraps the cloud service's HTTP calls behind methods that take plain arguments and handlers. A
 * method builds its parameters and passes them to a small POST or GET helper, or to an upload or
 * download object; results are delivered through the success and failure handlers, not as return
 * values. Files to be sent are checked or written first, and downloads are held to the service's
 * own address and a size limit. Project lists are turned into records before the caller sees them.
 */
#include "cloud/UCloudUtils.h"

#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikError.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

namespace {

// Shared by the whole process. While it is empty, Now() gives the system time; once set, it also
// decides the current time that PreSync() sends.
std::function<QDateTime()> GCloudClock;

QString CloudJsonText(const QJsonObject &AObject)
{
    return QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Compact));
}

void CloudPost(QObject *AOwner, TServiceEndpoint AEndpoint, const THeaderParams &AParams, bool AShowIndicator,
               TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    auto *http = new THTTP(AOwner, TURLHelper::Endpoint(AEndpoint), AParams);
    http->ShowIndicator = AShowIndicator;
    // The handlers are set before Post() starts the request, so no reply or early failure can find
    // them missing.
    http->OnSuccess = std::move(ASuccess);
    http->OnFail = std::move(AFail);
    http->Post();
}

// An endpoint whose path names the cloud ID: the ID goes in as a parameter.
QString CloudEndpointPath(TServiceEndpoint AEndpoint)
{
    const QString url = TURLHelper::Endpoint(AEndpoint);
    const qsizetype q = url.indexOf(QLatin1Char('?'));
    // Cuts the query: "a/b?ID=1" becomes "a/b", and an address without "?" is returned whole. The
    // ID then comes from the parameters alone and is not sent twice.
    return q < 0 ? url : url.left(q);
}

void CloudGet(QObject *AOwner, TServiceEndpoint AEndpoint, const THeaderParams &AParams, bool AShowIndicator,
              TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    // Unlike CloudPost(), which takes the endpoint as it is, this drops the query of the endpoint
    // and relies on AParams.
    auto *http = new THTTP(AOwner, CloudEndpointPath(AEndpoint), AParams);
    http->ShowIndicator = AShowIndicator;
    http->OnSuccess = std::move(ASuccess);
    http->OnFail = std::move(AFail);
    http->Get();
}

THeaderParams CloudIDParams(const QString &AID)
{
    // The key is "ID" here, while PreSync(), Push(), Pull() and CheckProjectExists() send "id".
    // Keep each spelling with its endpoint.
    return {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("ID"), AID)};
}

} // namespace

void TCloudRequest::SetClock(std::function<QDateTime()> AClock)
{
    GCloudClock = std::move(AClock);
}

QDateTime TCloudRequest::Now()
{
    return GCloudClock ? GCloudClock() : QDateTime::currentDateTime();
}

// True only if scheme, host and port equal those of the API base and the address has no user part.
// A missing port is replaced by the scheme's default first, so against an https base without a
// port, both no port and 443 match, while 8443 does not. Host case is ignored and the path is not
// compared. A relative address fails because its host is empty.
bool TCloudRequest::IsServiceAddress(const QString &AURL)
{
    const QUrl url(AURL);
    const QUrl api(TURLHelper::ApiBase());
    return url.isValid() && !url.host().isEmpty() && url.scheme() == api.scheme()
           && url.host().compare(api.host(), Qt::CaseInsensitive) == 0
           && url.port(url.scheme() == QLatin1String("https") ? 443 : 80)
                  == api.port(api.scheme() == QLatin1String("https") ? 443 : 80)
           && url.userInfo().isEmpty();
}

void TCloudRequest::PreSync(QObject *AOwner, const TCloudProjectInfo &AInfo, const QString &AProjectID,
                            TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    const QFileInfo file(AInfo.Path);
    // A missing file is reported by an exception, not through AFail, so callers have to handle
    // both ways of failing.
    if (!file.isFile())
        throw EFileNotFoundError(QStringLiteral("The specified file was not found"));
    const THeaderParams params = {
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("title"), AInfo.Name),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("index"), AInfo.IndexJson),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("currentTime"), CloudTimeText(Now())),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("updateTime"), CloudTimeText(file.lastModified())),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), AProjectID),
    };
    CloudPost(AOwner, seSyncPreSync, params, false, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::Push(QObject *AOwner, const QString &AName, const QString &APatchFile, const QString &AProjectID,
                         const QJsonObject &ADiff, const QString &AComment, TCloudReplyProc ASuccess,
                         TCloudFailProc AFail, TCloudSycnProgressProc AProgress)
{
    const THeaderParams params = {
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("title"), AName),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("patch"), APatchFile, FhFile),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), AProjectID),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("diff"), CloudJsonText(ADiff)),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("message"), AComment),
    };
    auto *upload = new TFileUpload(AOwner);
    upload->Upload(TURLHelper::Endpoint(seSyncPush), params, std::move(ASuccess), std::move(AFail), std::move(AProgress));
}

void TCloudRequest::Pull(QObject *AOwner, const TCloudProjectInfo &AInfo, const QString &AProjectID,
                         const QJsonObject &ADiff, TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    const THeaderParams params = {
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("title"), AInfo.Name),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), AProjectID),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("diff"), CloudJsonText(ADiff)),
    };
    // Pull shows the busy indicator, whereas PreSync() and CheckProjectExists() run without it.
    CloudPost(AOwner, seSyncPull, params, true, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::DownloadPatch(QObject *AOwner, const QString &AURL,
                                  std::function<void(const QByteArray &)> ASuccess, TCloudFailProc AFail,
                                  TCloudSycnProgressProc AProgress)
{
    // A foreign address is refused before any request is made. AFail then runs inside this call,
    // so a caller must be ready for it before the method returns.
    if (!IsServiceAddress(AURL)) {
        if (AFail)
            AFail(MessageStrs[msgRequestFileDownloadError]);
        return;
    }
    auto *download = new TMemoryDownloader(AOwner);
    // Has to be set before Download() starts. Patches and whole projects have separate limits; see
    // DownloadFile().
    download->MaxBytes = MaxPatchBytes;
    download->Download(AURL, std::move(ASuccess), std::move(AFail), std::move(AProgress));
}

void TCloudRequest::CheckProjectExists(QObject *AOwner, const QString &AName, const QString &AProjectID,
                                       TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    const THeaderParams params = {
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("title"), AName),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), AProjectID),
    };
    CloudPost(AOwner, seSyncExists, params, false, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::Publish(QObject *AOwner, const QString &AID, bool AShowIndicator, TCloudReplyProc ASuccess,
                            TCloudFailProc AFail)
{
    // The caller chooses whether the indicator appears, while UnPublish() always shows it.
    CloudGet(AOwner, seSyncPublish, CloudIDParams(AID), AShowIndicator, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::UnPublish(QObject *AOwner, const QString &AID, TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    CloudGet(AOwner, seSyncUnpublish, CloudIDParams(AID), true, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::UploadImage(QObject *AOwner, const QString &AFileName, TCloudReplyProc ASuccess,
                                TCloudFailProc AFail)
{
    const QFileInfo file(AFileName);
    // The tests run from cheap to costly, so the image reader opens only an existing, non-empty
    // file of acceptable size. A file of exactly MaxImageBytes passes. The format is empty when Qt
    // has no handler that can read the file.
    if (!file.isFile() || file.size() <= 0 || file.size() > MaxImageBytes || QImageReader(AFileName).format().isEmpty()) {
        if (AFail)
            AFail(MessageStrs[msgFailedtoSubmitData]);
        return;
    }
    const THeaderParams params = {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), AFileName, FhFile)};
    auto *upload = new TFileUpload(AOwner);
    upload->Upload(CloudEndpointPath(seUploadImage), params, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::UploadSharePackage(QObject *AOwner, bool ATeamProject, const QString &AID,
                                       const QByteArray &APackage, TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    // The upload reads a file; it lives until the reply has come.
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/brimlake-prototype-XXXXXX.zip"));
    // Writing is buffered, so a full disk may show only at flush(). A short write counts as a
    // failure too, as it would send a truncated package.
    if (!file->open() || file->write(APackage) != APackage.size() || !file->flush()) {
        if (AFail)
            AFail(MessageStrs[msgFailedtoSubmitData]);
        return;
    }
    // Closing releases the handle for the upload but keeps the file on disk; it is removed only
    // when the object is destroyed.
    file->close();
    const THeaderParams params = {
        UHttpUtilsEx::MakeHeaderParam(ATeamProject ? QStringLiteral("id") : QStringLiteral("ID"), AID),
        UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), file->fileName(), FhFile)};
    auto *upload = new TFileUpload(AOwner);
    upload->Upload(
        TURLHelper::Endpoint(ATeamProject ? seCoProjectSharePackage : seSyncSharePackage), params,
        [file, ASuccess = std::move(ASuccess)](const QJsonObject &AReply) {
            if (ASuccess)
                ASuccess(AReply);
        },
        [file, AFail = std::move(AFail)](const QString &AText) {
            if (AFail)
                AFail(AText);
        });
}

void TCloudRequest::SetSharePassword(QObject *AOwner, const QString &AID, const QString &APassword,
                                     std::function<void()> ASuccess, TCloudFailProc AFail)
{
    const THeaderParams params = {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("ID"), AID),
                                  UHttpUtilsEx::MakeHeaderParam(QStringLiteral("password"), APassword)};
    CloudPost(AOwner, seSyncSetPassword, params, true,
              [ASuccess = std::move(ASuccess)](const QJsonObject &) {
                  if (ASuccess)
                      ASuccess();
              },
              std::move(AFail));
}

void TCloudRequest::SetConfig(QObject *AOwner, const QString &AID, const QString &AConfigJson, TCloudReplyProc ASuccess,
                              TCloudFailProc AFail)
{
    const THeaderParams params = {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("ID"), AID),
                                  UHttpUtilsEx::MakeHeaderParam(QStringLiteral("config"), AConfigJson)};
    CloudPost(AOwner, seSyncConfig, params, true, std::move(ASuccess), std::move(AFail));
}

QList<TCloudProjectInfo> TCloudRequest::ParseCloudProjectList(const QJsonObject &AReply)
{
    QList<TCloudProjectInfo> list;
    // A reply without a "projects" array gives an empty list. An entry that is not an object still
    // adds a record, with empty texts and default values. The order of the service is kept.
    for (const QJsonValue &v : AReply.value(QStringLiteral("projects")).toArray()) {
        TCloudProjectInfo info;
        info.ParseFromJSON(v.toObject());
        list.append(info);
    }
    return list;
}

void TCloudRequest::RequestCloudProjectList(QObject *AOwner,
                                            std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                                            std::function<void(const QString &, int)> AError)
{
    auto *http = new THTTP(AOwner, CloudEndpointPath(seSyncList));
    http->OnSuccess = [ASuccess = std::move(ASuccess)](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(ParseCloudProjectList(AReply));
    };
    // This request reports failure through OnErrorCode instead of OnFail, so the caller gets a
    // number along with the text.
    http->OnErrorCode = std::move(AError);
    http->Get();
}

void TCloudRequest::DeleteProject(QObject *AOwner, const QString &AID, TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    CloudGet(AOwner, seSyncDelete, CloudIDParams(AID), true, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::GetDownloadURL(QObject *AOwner, const QString &AID, TCloudReplyProc ASuccess, TCloudFailProc AFail)
{
    // Hands over the reply as it came; no file is fetched in this step.
    CloudGet(AOwner, seSyncDownload, CloudIDParams(AID), true, std::move(ASuccess), std::move(AFail));
}

void TCloudRequest::DownloadFile(QObject *AOwner, const QString &AURL, std::function<void(const QByteArray &)> ASuccess,
                                 TCloudFailProc AFail, TCloudSycnProgressProc AProgress)
{
    // The same check as in DownloadPatch(): an address taken from a reply is tested again here,
    // and a refusal calls AFail before the method returns.
    if (!IsServiceAddress(AURL)) {
        if (AFail)
            AFail(MessageStrs[msgRequestFileDownloadError]);
        return;
    }
    auto *download = new TMemoryDownloader(AOwner);
    // The project is collected in memory as one byte array, so the limit bounds how much a single
    // download can take up.
    download->MaxBytes = MaxProjectBytes;
    download->Download(AURL, std::move(ASuccess), std::move(AFail), std::move(AProgress));
}
