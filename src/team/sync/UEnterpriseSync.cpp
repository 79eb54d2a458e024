/*
 * Talks to the project sync service: it uploads packages and diffs, asks about locks and versions,
 * and reports the outcome to a callback as a code and a message, with code 0 for success.
 * SyncUpload and SyncRequest carry the traffic and turn failures into the same pair. Pull, merge
 * and push replies only name an address; the file behind it is fetched into memory, checked, and
 * passed on as a stream that is valid only during the callback, or as a null stream on failure.
 * The other methods need no network: they parse replies, combine and write page lists, and judge
 * downloaded bytes.
 */
#include "UEnterpriseSync.h"

#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBrimDocumentReader.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QXmlStreamReader>

#include <memory>

namespace {

using TSyncReplyProc = std::function<void(const QJsonObject &)>;

// Upload and request failures: a reply of the service keeps its code and
// message; a broken transfer or an unreadable reply is code 1 with the
// operation's own text.
TEnterpriseCallBackInfo SyncFailureInfo(const QString &AText, int ACode, TBrimMessageID AFailText)
{
    // Code 0 is replaced too, because a failure passed on with 0 would read as success. So -2
    // becomes code 1 with the operation's text, while 403 keeps its code and its own message.
    if (ACode == -1 || ACode == -2 || ACode == 0)
        return {1, MessageStrs[AFailText]};
    return {ACode, AText};
}

THeaderParam SyncField(const char *AKey, const QString &AValue)
{
    return UHttpUtilsEx::MakeHeaderParam(QString::fromLatin1(AKey), AValue);
}

// FhFile is what sets this part apart from a SyncField: the value names a file instead of being
// the text itself.
THeaderParam SyncFile(const char *AKey, const QString &AFileName)
{
    return UHttpUtilsEx::MakeHeaderParam(QString::fromLatin1(AKey), AFileName, FhFile);
}

// A multipart upload to the service; the reply handler sees every reply whose
// code is 0, the failure handler every other outcome.
void SyncUpload(QObject *AOwner, const QString &AURL, const THeaderParams &AParams, TSyncReplyProc AOnReply,
                std::function<void(const TEnterpriseCallBackInfo &)> AOnFail, TBrimMessageID AFailText,
                std::function<void(int)> AProgress = {})
{
    auto *upload = new TFileUpload(AOwner);
    // Set before Upload starts the transfer, so that no failure can come in while nobody listens.
    // The lambda keeps its own copies, since it may run after this function has returned.
    upload->OnErrorCode = [AOnFail, AFailText](const QString &AText, int ACode) {
        if (AOnFail)
            AOnFail(SyncFailureInfo(AText, ACode, AFailText));
    };
    upload->Upload(AURL, AParams, std::move(AOnReply), {}, std::move(AProgress));
}

void SyncRequest(QObject *AOwner, const QString &AURL, const THeaderParams &AParams, bool APost,
                 TSyncReplyProc AOnReply, std::function<void(const TEnterpriseCallBackInfo &)> AOnFail,
                 TBrimMessageID AFailText)
{
    auto *http = new THTTP(AOwner, AURL, AParams);
    // The indicator flag and both handlers have to be in place before Post or Get sends the
    // request at the end.
    http->ShowIndicator = false;
    http->OnSuccess = std::move(AOnReply);
    http->OnErrorCode = [AOnFail, AFailText](const QString &AText, int ACode) {
        if (AOnFail)
            AOnFail(SyncFailureInfo(AText, ACode, AFailText));
    };
    if (APost)
        http->Post();
    else
        http->Get();
}

// Locking and unlocking pages differ only in the address and the failure
// text; either way the caller hears the reply's code and message.
void SyncPageLockRequest(QObject *AOwner, const QString &AURL, const QString &AProjectSyncID, const QString &APagesID,
                         TBrimEnterpriseSync::TLockProc ACallBackProc, TBrimMessageID AFailText)
{
    // APagesID goes out as given and comes back unchanged in the callback on success and failure
    // alike, so the caller can tell which request was answered. A reply without a code reads as 0
    // and one without a message as an empty text.
    SyncRequest(
        AOwner, AURL, {SyncField("id", AProjectSyncID), SyncField("pageIDs", APagesID)}, true,
        [ACallBackProc, APagesID](const QJsonObject &AReply) {
            if (ACallBackProc)
                ACallBackProc(APagesID, {int(AReply.value(QStringLiteral("code")).toInteger()),
                                         AReply.value(QStringLiteral("message")).toString()});
        },
        [ACallBackProc, APagesID](const TEnterpriseCallBackInfo &AInfo) {
            if (ACallBackProc)
                ACallBackProc(APagesID, AInfo);
        },
        AFailText);
}

// Lets a progress overlay the caller has just shown be painted.
void SyncPaintPending()
{
    // User input stays queued, so no click can start a second operation from inside this nested
    // event loop. Timers and other events still run here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString SyncApiURL(const char *APath)
{
    return TURLHelper::ApiBase() + QString::fromLatin1(APath);
}

// Lenient by design of the JSON classes: a missing key, or a value that is no object, gives empty
// lists instead of an error. An element that is no string still takes its place in the list, as an
// empty string.
TSyncInfo SyncInfoFrom(const QJsonValue &AValue)
{
    TSyncInfo info;
    const QJsonObject o = AValue.toObject();
    const auto read = [&o](const char *AKey) {
        QStringList list;
        for (const QJsonValue &v : o.value(QLatin1String(AKey)).toArray())
            list << v.toString();
        return list;
    };
    info.AddPages = read("add");
    info.UpdatePages = read("update");
    info.RemovePages = read("remove");
    return info;
}

// Writes the same three keys that SyncInfoFrom reads, so the two have to change together. Empty
// lists are written as empty arrays, not left out.
QJsonObject SyncInfoJson(const TSyncInfo &AInfo)
{
    return QJsonObject{{"add", QJsonArray::fromStringList(AInfo.AddPages)},
                       {"update", QJsonArray::fromStringList(AInfo.UpdatePages)},
                       {"remove", QJsonArray::fromStringList(AInfo.RemovePages)}};
}

// Either side of a conflict carries its own local and remote lists. MinSyncInfo is filled from
// "mine" and TheirsSyncInfo from "theirs", and ChooseLists later picks one of them.
TSyncConflictInfo SyncConflictFrom(const QJsonObject &AConflict)
{
    TSyncConflictInfo info;
    const QJsonObject mine = AConflict.value(QStringLiteral("mine")).toObject();
    const QJsonObject theirs = AConflict.value(QStringLiteral("theirs")).toObject();
    info.MinSyncInfo.LocalInfo = SyncInfoFrom(mine.value(QStringLiteral("local")));
    info.MinSyncInfo.RemoteInfo = SyncInfoFrom(mine.value(QStringLiteral("remote")));
    info.TheirsSyncInfo.LocalInfo = SyncInfoFrom(theirs.value(QStringLiteral("local")));
    info.TheirsSyncInfo.RemoteInfo = SyncInfoFrom(theirs.value(QStringLiteral("remote")));
    for (const QJsonValue &v : AConflict.value(QStringLiteral("messages")).toArray())
        info.ServerMessage << v.toString();
    return info;
}

// Accepts a single path component only. "page 1.bbx" passes; "..", "a/b" and "c:x" do not, because
// joined to a folder they could name something outside it.
bool SyncPlainFileName(const QString &AName)
{
    if (AName.isEmpty() || AName.size() > 255 || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    // Backslash and colon are refused on every platform, since Windows reads them as a separator
    // and as a drive or stream mark. The numeric tests refuse control characters.
    for (const QChar c : AName)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// A downloaded package or index handed to the caller's callback as a stream
// that lives while the callback runs.
void SyncHandStream(const QByteArray &ABytes, const std::function<void(QBuffer *)> &AProc)
{
    // The buffer lives on the stack, so a callback that needs the bytes later has to copy them
    // before it returns. setData must come before open, because QBuffer ignores it on an open
    // buffer.
    QBuffer stream;
    stream.setData(ABytes);
    stream.open(QIODevice::ReadOnly);
    AProc(&stream);
}

// Downloads a package (or an index document) of the service into memory and
// checks it before anybody sees it.
void SyncDownload(QObject *AOwner, const QString &AURL, bool AIsIndexFile, std::function<void(const QByteArray &)> AOk,
                  std::function<void()> AFailed)
{
    // The address comes from a reply: only the web is fetched, never a local file.
    if (!UHttpUtilsEx::IsWebAddress(AURL)) {
        // Here AFailed runs before SyncDownload has returned, so callers must be ready for their
        // callback at once.
        AFailed();
        return;
    }
    auto *download = new TMemoryDownloader(AOwner);
    // The same limit is tested again by CheckPackage and CheckIndexDocument, which can also be
    // called on bytes that did not come through this downloader.
    download->MaxBytes = TBrimEnterpriseSync::MaxPackageBytes;
    download->Download(
        AURL,
        [AOk, AFailed, AIsIndexFile](const QByteArray &ABytes) {
            // The flag decides which check the bytes must pass: an index has to be well-formed
            // XML, a package a ZIP archive with known entry names. Either check answers with an
            // empty text when it finds no problem.
            const QString problem = AIsIndexFile ? TBrimEnterpriseSync::CheckIndexDocument(ABytes)
                                                 : TBrimEnterpriseSync::CheckPackage(ABytes);
            if (!problem.isEmpty()) {
                // The exact reason goes to the log only; AFailed takes no argument, so the caller
                // reports its general failure text.
                TLogger::GetInstance()->Error(QStringLiteral("Team sync refused a download: ") + problem);
                AFailed();
                return;
            }
            AOk(ABytes);
        },
        [AFailed](const QString &) { AFailed(); });
}

void DoDownloadFile(QObject *AOwner, const QString &AURL, bool AIsIndexFile,
                    TBrimEnterpriseSync::TDownloadProc ADownloadProc)
{
    SyncDownload(
        AOwner, AURL, AIsIndexFile,
        [ADownloadProc, AIsIndexFile](const QByteArray &ABytes) {
            // AIsIndexFile is handed back with the stream, because the receiver has to know
            // whether it got a whole index or a patch package. On failure the stream is null and
            // the code is 1.
            if (ADownloadProc)
                SyncHandStream(ABytes, [&](QBuffer *AStream) {
                    ADownloadProc(AStream, AIsIndexFile, {0, MessageStrs[msgEnterpriseProjectSyncSucceedHint]});
                });
        },
        [ADownloadProc, AIsIndexFile] {
            if (ADownloadProc)
                ADownloadProc(nullptr, AIsIndexFile, {1, MessageStrs[msgEnterpriseProjectDownloadFailedHint]});
        });
}

void DoDownloadIndex(QObject *AOwner, const QString &AProjectSyncID, const QString &AURL,
                     TBrimEnterpriseSync::TIndexProc AIndexProc)
{
    // Works like DoDownloadFile, but always for an index, and the project's ID travels with the
    // answer. The failure below still carries that ID, with a null stream.
    SyncDownload(
        AOwner, AURL, true,
        [AIndexProc, AProjectSyncID](const QByteArray &ABytes) {
            if (AIndexProc)
                SyncHandStream(ABytes, [&](QBuffer *AStream) {
                    AIndexProc(AProjectSyncID, AStream, {0, MessageStrs[msgEnterpriseProjectSyncSucceedHint]});
                });
        },
        [AIndexProc, AProjectSyncID] {
            if (AIndexProc)
                AIndexProc(AProjectSyncID, nullptr, {1, MessageStrs[msgEnterpriseProjectUploadFailedHint]});
        });
}

// The pull and merge replies: a patch, or the whole index when there is no patch.
void DoParseDownloadResult(QObject *AOwner, const QJsonObject &AReply, TBrimEnterpriseSync::TDownloadProc AProc)
{
    const TEnterpriseCallBackInfo info{int(AReply.value(QStringLiteral("code")).toInteger()),
                                       AReply.value(QStringLiteral("message")).toString()};
    // A reply with code 0 but no payload reaches AProc with a null stream and that same code 0. A
    // caller therefore has to test the stream as well as the code.
    if (info.Code != 0 || !AReply.contains(QStringLiteral("payload"))) {
        if (AProc)
            AProc(nullptr, false, info);
        return;
    }
    const QJsonObject payload = AReply.value(QStringLiteral("payload")).toObject();
    const QString patch = payload.value(QStringLiteral("patch")).toString();
    // The flag must match the kind of file behind the address, since it selects the check in
    // SyncDownload and tells AProc what it receives: true for the index, false for the patch.
    if (patch.isEmpty())
        DoDownloadFile(AOwner, payload.value(QStringLiteral("index")).toString(), true, std::move(AProc));
    else
        DoDownloadFile(AOwner, patch, false, std::move(AProc));
}

} // namespace

void TBrimEnterpriseSync::Check(QObject *AComponent, const QString &AFilePath, const QString &AProjectSyncID,
                                TCheckProc ACheckProc, TPublishProc APublishProc)
{
    // Comes before the upload starts, so that an overlay is on screen while the file is being
    // prepared and sent.
    SyncPaintPending();
    SyncUpload(
        AComponent, SyncApiURL("/coprojectsync/check"), {SyncFile("file", AFilePath), SyncField("id", AProjectSyncID)},
        [ACheckProc, AFilePath, APublishProc](const QJsonObject &AReply) {
            const TEnterpriseCallBackInfo info{int(AReply.value(QStringLiteral("code")).toInteger()),
                                               AReply.value(QStringLiteral("message")).toString()};
            // Any code other than 0 leaves the check result at its defaults, so ACheckProc has to
            // look at the code before it takes empty lists for "nothing to do".
            const TSyncCheckInfo check =
                info.Code == 0 ? ParseCheckPayload(AReply.value(QStringLiteral("payload")).toObject()) : TSyncCheckInfo();
            // APublishProc is not called here. It is only passed through, together with the file
            // path, so that ACheckProc can continue with publishing.
            if (ACheckProc)
                ACheckProc(check, AFilePath, info, APublishProc);
        },
        [ACheckProc, AFilePath, APublishProc](const TEnterpriseCallBackInfo &AInfo) {
            if (ACheckProc)
                ACheckProc(TSyncCheckInfo(), AFilePath, AInfo, APublishProc);
        },
        msgEnterpriseProjectCheckSyncInfoFailedHint);
}

void TBrimEnterpriseSync::GetPages(QObject *AComponent, const QString &AProjectSyncID, const QString &AComments,
                                   const QString &AChoose, int ABaseVersion, const QString &ADiffFilePath,
                                   TDownloadProc ADownloadProc)
{
    SyncPaintPending();
    // The reply handler starts a second download with this owner. If the component is gone by
    // then, the QPointer reads null where a plain pointer would dangle.
    const QPointer<QObject> owner(AComponent);
    SyncUpload(
        AComponent, SyncApiURL("/coprojectsync/pull"),
        {SyncField("id", AProjectSyncID), SyncField("message", AComments),
         SyncField("baseVersion", QString::number(ABaseVersion)), SyncField("choose", AChoose),
         SyncFile("diff", ADiffFilePath)},
        [owner, ADownloadProc](const QJsonObject &AReply) { DoParseDownloadResult(owner, AReply, ADownloadProc); },
        [ADownloadProc](const TEnterpriseCallBackInfo &AInfo) {
            if (ADownloadProc)
                ADownloadProc(nullptr, false, AInfo);
        },
        msgEnterpriseProjectGetPagesFailedHint);
}

void TBrimEnterpriseSync::Merge(QObject *AComponent, const QString &AProjectSyncID, const QString &AComments,
                                const QString &AChoose, int ABaseVersion, const QString &ADiffFilePath,
                                const QString &APathFilePath, TDownloadProc ADownloadProc)
{
    const QPointer<QObject> owner(AComponent);
    // The same five parts that GetPages sends. The package is added below only when its path names
    // an existing, non-empty regular file; a directory or a missing file leaves the part out.
    THeaderParams params = {SyncField("id", AProjectSyncID), SyncField("message", AComments),
                            SyncField("baseVersion", QString::number(ABaseVersion)), SyncField("choose", AChoose),
                            SyncFile("diff", ADiffFilePath)};
    // Nothing to send (no page to upload): no file part at all.
    if (!APathFilePath.isEmpty() && QFileInfo(APathFilePath).isFile() && QFileInfo(APathFilePath).size() > 0)
        params << SyncFile("file", APathFilePath);
    // The reply has the same form as that of a pull, so DoParseDownloadResult serves both.
    SyncUpload(
        AComponent, SyncApiURL("/coprojectsync/merge"), params,
        [owner, ADownloadProc](const QJsonObject &AReply) { DoParseDownloadResult(owner, AReply, ADownloadProc); },
        [ADownloadProc](const TEnterpriseCallBackInfo &AInfo) {
            if (ADownloadProc)
                ADownloadProc(nullptr, false, AInfo);
        },
        msgEnterpriseProjectMergeFailedHint);
}

// Runs in two steps: the upload, then the download of the index that the reply names.
// AUpdateIndexProc hears only the final outcome. An empty project ID with a null stream means the
// upload gave no usable answer; a filled ID with a null stream means the upload was accepted but
// its index could not be fetched or did not pass the check.
void TBrimEnterpriseSync::Push(QObject *AComponent, const QString &AComments, const QString &AFilePath,
                               TIndexProc AUpdateIndexProc)
{
    SyncPaintPending();
    const QPointer<QObject> owner(AComponent);
    SyncUpload(
        AComponent, SyncApiURL("/coprojectsync/push"), {SyncFile("file", AFilePath), SyncField("message", AComments)},
        [owner, AUpdateIndexProc](const QJsonObject &AReply) {
            const QJsonObject payload = AReply.value(QStringLiteral("payload")).toObject();
            const QString indexURL = payload.value(QStringLiteral("indexURL")).toString();
            const QString projectID = payload.value(QStringLiteral("projectID")).toString();
            // A success that names no index (or no project) is no success:
            // the caller waits for an answer, so it gets a failure.
            if (indexURL.isEmpty() || projectID.isEmpty()) {
                if (AUpdateIndexProc)
                    AUpdateIndexProc(QString(), nullptr, {1, MessageStrs[msgEnterpriseProjectUploadFailedHint]});
                return;
            }
            DoDownloadIndex(owner, projectID, indexURL, AUpdateIndexProc);
        },
        [AUpdateIndexProc](const TEnterpriseCallBackInfo &AInfo) {
            if (AUpdateIndexProc)
                AUpdateIndexProc(QString(), nullptr, AInfo);
        },
        msgEnterpriseProjectUploadFailedHint,
        [](int APercent) { TLogger::GetInstance()->Debug(QString::number(APercent)); });
}

void TBrimEnterpriseSync::LockPage(QObject *AComponent, const QString &AProjectSyncID, const QString &APagesID,
                                   TLockProc ACallBackProc)
{
    SyncPageLockRequest(AComponent, TURLHelper::EnterpriseURL().ProjectLockLock(), AProjectSyncID, APagesID,
                        std::move(ACallBackProc), msgEnterpriseProjectLockPageFailedHint);
}

void TBrimEnterpriseSync::UnLockPage(QObject *AComponent, const QString &AProjectSyncID, const QString &APagesID,
                                     TLockProc ACallBackProc)
{
    SyncPageLockRequest(AComponent, TURLHelper::EnterpriseURL().ProjectLockUnLock(), AProjectSyncID, APagesID,
                        std::move(ACallBackProc), msgEnterpriseProjectUnLockPageFailedHint);
}

void TBrimEnterpriseSync::CheckNewVersion(QObject *AComponent, const QString &AProjectSyncID, int AProjectVersion,
                                          TNewVersionProc ACallBackProc)
{
    SyncRequest(
        AComponent, SyncApiURL("/coprojectsync/hasnewerversion"),
        {SyncField("id", AProjectSyncID), SyncField("version", QString::number(AProjectVersion))}, false,
        [ACallBackProc](const QJsonObject &AReply) {
            // A failed request below also reports false, so "no newer version" and "could not find
            // out" differ only in the code.
            if (ACallBackProc)
                ACallBackProc(
                    AReply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("hasNewerVersion")).toBool(),
                    {int(AReply.value(QStringLiteral("code")).toInteger()),
                     AReply.value(QStringLiteral("message")).toString()});
        },
        [ACallBackProc](const TEnterpriseCallBackInfo &AInfo) {
            if (ACallBackProc)
                ACallBackProc(false, AInfo);
        },
        msgUserLibCheckSyncInfoFailedHint);
}

void TBrimEnterpriseSync::GetPagesLockInfo(QObject *AComponent, const QString &AProjectSyncID,
                                           TLockListProc ACallBackProc)
{
    SyncRequest(
        AComponent, TURLHelper::EnterpriseURL().ProjectLockInfo(), {SyncField("id", AProjectSyncID)}, false,
        [ACallBackProc](const QJsonObject &AReply) {
            // The whole reply is passed on, because the lock list lies beside "code" at the top
            // level and not inside a payload. An empty list with code 0 means no locks; with
            // another code it means the list is unknown.
            const QList<TEnterprisePageLockInfo> locks = ParseLockList(AReply);
            if (ACallBackProc)
                ACallBackProc(locks, {int(AReply.value(QStringLiteral("code")).toInteger()),
                                      AReply.value(QStringLiteral("message")).toString()});
        },
        [ACallBackProc](const TEnterpriseCallBackInfo &AInfo) {
            if (ACallBackProc)
                ACallBackProc({}, AInfo);
        },
        msgEnterpriseProjectGetLockInfoFailedHint);
}

TSyncCheckInfo TBrimEnterpriseSync::ParseCheckPayload(const QJsonObject &APayload)
{
    TSyncCheckInfo info;
    // A missing base version reads as 0, as toInteger() gives its default for a value that is no
    // number.
    info.BaseVersion = int(APayload.value(QStringLiteral("base_version")).toInteger());
    info.Meta.clear();
    info.ShareURL = APayload.value(QStringLiteral("ShareURL")).toString();
    // "page" and "master" are built alike: "local" and "remote" hold the plain lists, while
    // "conflict" holds such a pair for each side. The plain lists and the conflict lists are kept
    // apart here, and ChooseLists joins them.
    const QJsonObject page = APayload.value(QStringLiteral("page")).toObject();
    info.PageConflictInfo = SyncConflictFrom(page.value(QStringLiteral("conflict")).toObject());
    info.PageLocalInfo = SyncInfoFrom(page.value(QStringLiteral("local")));
    info.PageRemoteInfo = SyncInfoFrom(page.value(QStringLiteral("remote")));
    const QJsonObject master = APayload.value(QStringLiteral("master")).toObject();
    info.MasterConflictInfo = SyncConflictFrom(master.value(QStringLiteral("conflict")).toObject());
    info.MasterLocalInfo = SyncInfoFrom(master.value(QStringLiteral("local")));
    info.MasterRemoteInfo = SyncInfoFrom(master.value(QStringLiteral("remote")));
    return info;
}

QList<TEnterprisePageLockInfo> TBrimEnterpriseSync::ParseLockList(const QJsonObject &AReply)
{
    QList<TEnterprisePageLockInfo> locks;
    // A refused request gives an empty list even if the reply carries locks.
    if (AReply.value(QStringLiteral("code")).toInteger() != 0)
        return locks;
    for (const QJsonValue &v : AReply.value(QStringLiteral("locks")).toArray()) {
        const QJsonObject o = v.toObject();
        TEnterprisePageLockInfo lock;
        lock.PageID = o.value(QStringLiteral("pageID")).toString();
        lock.UserID = int(o.value(QStringLiteral("userID")).toInteger());
        lock.UserName = o.value(QStringLiteral("name")).toString();
        lock.UserEmail = o.value(QStringLiteral("email")).toString();
        // The time goes through the UTC parser, so it must be converted before it is shown as
        // local time.
        lock.LockTime = UBrimEnterpriseType::ParseUtcTime(o.value(QStringLiteral("lockTime")).toString());
        locks << lock;
    }
    return locks;
}

QJsonObject TBrimEnterpriseSync::DiffJson(const TSyncInfo &APageLocal, const TSyncInfo &APageRemote,
                                          const TSyncInfo &AMasterLocal, const TSyncInfo &AMasterRemote)
{
    // Uses the same "page" and "master" groups as the check reply but without a conflict part,
    // since a side has been chosen by the time the lists get here.
    return QJsonObject{
        {"page", QJsonObject{{"local", SyncInfoJson(APageLocal)}, {"remote", SyncInfoJson(APageRemote)}}},
        {"master", QJsonObject{{"local", SyncInfoJson(AMasterLocal)}, {"remote", SyncInfoJson(AMasterRemote)}}}};
}

bool TBrimEnterpriseSync::WriteDiffFile(const QString &AFileName, const TSyncInfo &APageLocal,
                                        const TSyncInfo &APageRemote, const TSyncInfo &AMasterLocal,
                                        const TSyncInfo &AMasterRemote, QString *AError)
{
    // All four lists have the same type, so the compiler does not notice a swap. The order is page
    // local, page remote, master local, master remote, here and in DiffJson.
    const QByteArray text =
        QJsonDocument(DiffJson(APageLocal, APageRemote, AMasterLocal, AMasterRemote)).toJson(QJsonDocument::Compact);
    return WriteFileAtomic(AFileName, text, AError);
}

TSyncInfo TBrimEnterpriseSync::UnionSyncInfo(const TSyncInfo &APlain, const TSyncInfo &ASide)
{
    // Takes the first list by value, so the input is untouched, and keeps its order. Entries of
    // the second list are appended unless already present: a, b joined with b, c, c gives a, b, c.
    const auto join = [](QStringList AList, const QStringList &AMore) {
        for (const QString &s : AMore)
            if (!AList.contains(s))
                AList << s;
        return AList;
    };
    // Each kind is joined only with its own kind. A page that is added on one side and removed on
    // the other ends up in both lists.
    return {join(APlain.AddPages, ASide.AddPages), join(APlain.UpdatePages, ASide.UpdatePages),
            join(APlain.RemovePages, ASide.RemovePages)};
}

TBrimEnterpriseSync::TChosenLists TBrimEnterpriseSync::ChooseLists(const TSyncCheckInfo &ACheck, bool AMine)
{
    TChosenLists lists;
    // Page and master conflicts are looked at separately, but AMine picks the same side for both.
    const TSyncConflictPagesInfo &pageSide =
        AMine ? ACheck.PageConflictInfo.MinSyncInfo : ACheck.PageConflictInfo.TheirsSyncInfo;
    const TSyncConflictPagesInfo &masterSide =
        AMine ? ACheck.MasterConflictInfo.MinSyncInfo : ACheck.MasterConflictInfo.TheirsSyncInfo;
    // Without a conflict the plain list passes unchanged. With one, the chosen side is added to
    // it: plain updates p1 and "mine" updates p2 give p1, p2, and the other side's entries are
    // left out.
    lists.PageLocal = ACheck.PageHasConflict() ? UnionSyncInfo(ACheck.PageLocalInfo, pageSide.LocalInfo)
                                               : ACheck.PageLocalInfo;
    lists.PageRemote = ACheck.PageHasConflict() ? UnionSyncInfo(ACheck.PageRemoteInfo, pageSide.RemoteInfo)
                                                : ACheck.PageRemoteInfo;
    lists.MasterLocal = ACheck.MasterHasConflict() ? UnionSyncInfo(ACheck.MasterLocalInfo, masterSide.LocalInfo)
                                                   : ACheck.MasterLocalInfo;
    lists.MasterRemote = ACheck.MasterHasConflict() ? UnionSyncInfo(ACheck.MasterRemoteInfo, masterSide.RemoteInfo)
                                                    : ACheck.MasterRemoteInfo;
    return lists;
}

bool TBrimEnterpriseSync::IsPackageEntryName(const QString &AName)
{
    if (AName == BrimMainIndexEntry)
        return true;
    const qsizetype slash = AName.indexOf(u'/');
    // Exactly one folder level is allowed. No slash gives -1 and a leading slash gives 0, both
    // refused, and so is a second slash as in "BBX/a/b.bbx".
    if (slash <= 0 || AName.indexOf(u'/', slash + 1) >= 0)
        return false;
    const QString folder = AName.left(slash);
    const QString file = AName.mid(slash + 1);
    // Also refuses folder entries such as "BBX/", whose file part is empty.
    if (!SyncPlainFileName(file))
        return false;
    if (folder == QLatin1String("BBX") || folder == QLatin1String("Master")) {
        if (!file.endsWith(QLatin1String(".bbx")))
            return false;
        // Removes the four characters of ".bbx", so "BBX/abc.bbx" leaves "abc" to be tested as a
        // node ID. The extra test for a dot refuses names with a second extension, such as
        // "a.b.bbx".
        const QString id = file.chopped(4);
        return IsValidNodeID(id) && !id.contains(u'.');
    }
    // Image and thumbnail folders accept any plain file name, whatever its extension. The
    // comparison is case-sensitive, as it is for the other folders.
    return folder == BrimImageFolder || folder == BrimThumbFolder;
}

QString TBrimEnterpriseSync::CheckPackage(const QByteArray &ABytes)
{
    if (ABytes.isEmpty())
        return QStringLiteral("The package is empty.");
    if (ABytes.size() > MaxPackageBytes)
        return QStringLiteral("The package is too large.");
    QStringList names;
    // An archive that cannot be opened or listed throws, and the catch turns that into a problem
    // text, so nothing derived from std::exception leaves this method.
    try {
        TBrimZipFile zip;
        zip.Open(ABytes, false);
        names = zip.FileNames();
        zip.Discard();
    } catch (const std::exception &) {
        return QStringLiteral("The package is no ZIP archive.");
    }
    // One entry with an unknown name refuses the whole package. Only the names are looked at here,
    // not the contents of the entries.
    for (const QString &name : names)
        if (!IsPackageEntryName(name))
            return QStringLiteral("The package holds an entry outside the project layout: ") + name;
    return QString();
}

QString TBrimEnterpriseSync::CheckIndexDocument(const QByteArray &ABytes)
{
    if (ABytes.isEmpty())
        return QStringLiteral("The index is empty.");
    if (ABytes.size() > MaxPackageBytes)
        return QStringLiteral("The index is too large.");
    QXmlStreamReader xml(ABytes);
    bool root = false;
    // Reads to the very end, because an error may sit in the last tag and a cut-off document shows
    // only there. atEnd() also turns true on an error, so broken input ends the loop.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && !root)
            root = true;
    }
    // Asks only for well-formed XML with a root element; the names of the elements are not
    // checked.
    if (xml.hasError() || !root)
        return QStringLiteral("The index is no XML document.");
    return QString();
}
