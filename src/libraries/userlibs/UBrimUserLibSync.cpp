/*
 * Carries out the library operations against the service: listing, checking, syncing, publishing,
 * downloading, removing and sharing. Apart from SharetoUsers(), an operation starts with Begin(),
 * which stores the GUID, service ID and callback in shared fields; the reply handlers read these
 * and end in Finish(), which calls the callback. Those fields hold one operation, so the next
 * should start only after Finish(). The group stores the results, and the panel follows through
 * Rebuild() or the manager's IsNeedBuildLibrary flag. Code 0 means success and 1 a failure found
 * here; other codes are passed on from the request.
 */
#include "libraries/userlibs/UBrimUserLibSync.h"

#include "libraries/userlibs/UBrimUserLibAsset.h"
#include "libraries/userlibs/UBrimUserLibManager.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "libs/vxlib/TalvikValidate.h"
#include "resources/UURLHelper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Codes of the request wrappers that mean "no usable reply".
bool UserLibSyncNoReply(int ACode)
{
    return ACode < 0;
}

// The entries of a library list reply: each must be an object with a valid
// library ID and a numeric version, else the whole list is refused (empty).
// AFill reads the fields particular to the reply.
template <typename TInfo, typename TFill>
bool ReadUserLibListReply(const QJsonObject &AReply, QList<TInfo> &AList, TFill AFill)
{
    // Emptied first, so no entries of an earlier reply survive. An empty "libs" array still
    // returns true: "no libraries" is a valid answer, distinct from an unreadable one.
    AList.clear();
    const QJsonValue libs = AReply.value(QStringLiteral("libs"));
    if (!libs.isArray())
        return false;
    for (const QJsonValue &v : libs.toArray()) {
        const QJsonObject o = v.toObject();
        TInfo info;
        info.LibID = o.value(QStringLiteral("id")).toString();
        // One bad entry refuses the whole list, because the callers take a library missing from
        // the list as possibly gone. Skipping just the bad entry would make its library look
        // absent.
        if (!v.isObject() || !TBrimUserLibSync::IsCloudLibID(info.LibID) || !o.value(QStringLiteral("version")).isDouble()) {
            AList.clear();
            return false;
        }
        info.Name = o.value(QStringLiteral("name")).toString();
        info.Description = o.value(QStringLiteral("description")).toString();
        // The version is kept as text: 12 becomes "12". toInteger() gives 0 for a number that is
        // not whole, so 1.5 becomes "0".
        info.Version = QString::number(o.value(QStringLiteral("version")).toInteger());
        AFill(o, info);
        AList << info;
    }
    return true;
}

} // namespace

TBrimUserLibSync::TBrimUserLibSync(QObject *AParent) : QObject(AParent) {}

TBrimUserLibSync::~TBrimUserLibSync()
{
    // The reply handlers delete the uploaded archive; if this object goes before the reply, the
    // archive is deleted here instead.
    if (!FLibZipFilePath.isEmpty())
        QFile::remove(FLibZipFilePath);
}

bool TBrimUserLibSync::IsCloudLibID(const QString &AID)
{
    // Neither a slash nor a dot gets through, which lets FetchPublicThumb() use the ID as a file
    // name. An empty ID or one of 65 characters fails.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    return pattern.match(AID).hasMatch();
}

// Accepts an address only with the scheme, host and port of the service's base address and without
// a user name or password in it. The path is not compared.
bool TBrimUserLibSync::IsServiceAddress(const QString &AURL)
{
    const QUrl url(AURL);
    const QUrl api(TURLHelper::ApiBase());
    // Fills in the scheme's default port, so an https address with an explicit 443 equals one
    // without a port, while 8443 differs.
    const auto port = [](const QUrl &AUrl) { return AUrl.port(AUrl.scheme() == QLatin1String("https") ? 443 : 80); };
    return url.isValid() && !url.host().isEmpty() && url.scheme() == api.scheme() && url.userInfo().isEmpty()
           && url.host().compare(api.host(), Qt::CaseInsensitive) == 0 && port(url) == port(api);
}

bool TBrimUserLibSync::ReadCloudLibList(const QJsonObject &AReply, QList<TBrimUserLibSyncInfo> &AList)
{
    return ReadUserLibListReply(AReply, AList, [](const QJsonObject &o, TBrimUserLibSyncInfo &info) {
        info.OwnerEmail = o.value(QStringLiteral("ownerEmail")).toString();
        // JSON keys are case-sensitive, so the capital S must match the reply. A missing field
        // gives 0, false or an empty text and does not refuse the entry.
        info.SharedCount = o.value(QStringLiteral("SharedCount")).toInt();
        info.isPublic = o.value(QStringLiteral("isPublic")).toBool();
    });
}

QString TBrimUserLibSync::ApiURL(const QString &APath) const
{
    return TURLHelper::ApiBase() + APath;
}

// Overwrites the fields of the operation before, whether or not it has finished. The fresh
// callback info keeps an earlier operation's share users out of this one's result.
void TBrimUserLibSync::Begin(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc)
{
    FCurrentUserLibGuid = ALibGuid;
    FCurrentUserLibID = ALibID;
    FCallBackProc = std::move(ACallBackProc);
    FCallBackInfo = TUserLibSyncCallBackInfo();
    FCallBackInfo.LibGuid = ALibGuid;
    FIsWorking = true;
}

void TBrimUserLibSync::Finish(int ACode, const QString &AMessage)
{
    FIsWorking = false;
    FCallBackInfo.LibGuid = FCurrentUserLibGuid;
    FCallBackInfo.Code = ACode;
    FCallBackInfo.ServerMessage = AMessage;
    // Callback and info are copied before the call, because the callback may start the next
    // operation. Its Begin() would otherwise replace the function object while it is still
    // running. FIsWorking is already false by then for the same reason.
    const TUserLibSyncCallBack proc = FCallBackProc;
    const TUserLibSyncCallBackInfo info = FCallBackInfo;
    if (proc)
        proc(info);
}

// Turns a negative code into 1 with the message chosen by AHint: -1 ends as 1 with the local text,
// whereas 404 stays 404 with the text of the reply.
void TBrimUserLibSync::FinishFailed(int ACode, const QString &AText, int AHint)
{
    const bool noReply = UserLibSyncNoReply(ACode);
    Finish(noReply ? 1 : ACode, noReply ? MessageStrs[AHint] : AText);
}

// Without ANow, an open manager dialog turns the rebuild into a flag for later. With ANow the
// panel is rebuilt even behind that dialog.
void TBrimUserLibSync::Rebuild(bool ANow, const QString &AShowLibGuid)
{
    // I() would create a new manager, so a late call during or after its release has to stop here.
    if (!TBrimUserLibManager::HasInstance())
        return;
    TBrimUserLibManager *m = TBrimUserLibManager::I();
    if (!ANow && m->IsShowManagerDlg()) {
        m->IsNeedBuildLibrary = true;
        return;
    }
    m->BuildLibrary(true, AShowLibGuid);
    // BuildLibrary() leaves the flag alone when no user is signed in; with the dialog closed it is
    // cleared here in either case.
    if (!m->IsShowManagerDlg())
        m->IsNeedBuildLibrary = false;
}

// Sends a request with the given parameters as GET or, with APost, as POST. The request is handed
// AOwner as its owner, or this object if there is none.
void TBrimUserLibSync::Get(QObject *AOwner, const QString &APath, const QList<QPair<QString, QString>> &AParams,
                           bool APost, std::function<void(const QJsonObject &)> ASuccess,
                           std::function<void(const QString &, int)> AFail)
{
    THeaderParams params;
    for (const auto &[key, value] : AParams)
        params << UHttpUtilsEx::MakeHeaderParam(key, value);
    auto *http = new THTTP(AOwner ? AOwner : this, ApiURL(APath), params);
    http->ShowIndicator = false;
    // Both handlers are in place before the request starts, so no result can arrive without one.
    http->OnSuccess = std::move(ASuccess);
    http->OnErrorCode = std::move(AFail);
    if (APost)
        http->Post();
    else
        http->Get();
}

void TBrimUserLibSync::Upload(const QString &APath, const QString &AFile, const QList<QPair<QString, QString>> &AParams,
                              std::function<void(const QJsonObject &)> ASuccess,
                              std::function<void(const QString &, int)> AFail)
{
    THeaderParams params;
    for (const auto &[key, value] : AParams)
        params << UHttpUtilsEx::MakeHeaderParam(key, value);
    // The file travels as one more parameter, marked FhFile, after the plain ones; AFile is its
    // path.
    params << UHttpUtilsEx::MakeHeaderParam(QStringLiteral("file"), AFile, FhFile);
    auto *upload = new TFileUpload(this);
    upload->OnErrorCode = std::move(AFail);
    upload->Upload(ApiURL(APath), params, std::move(ASuccess), {});
}

// An address outside the service is refused at once, so AFail can run before this method returns.
// The downloader's error text is dropped, and callers report their own hint.
void TBrimUserLibSync::FetchArchive(const QString &AURL, std::function<void(const QByteArray &)> ASuccess,
                                    std::function<void()> AFail)
{
    if (!IsServiceAddress(AURL)) {
        AFail();
        return;
    }
    auto *download = new TMemoryDownloader(this);
    download->MaxBytes = MaxArchiveBytes;
    download->Download(AURL, std::move(ASuccess), [AFail](const QString &) { AFail(); });
}

// Compares the account's list with the local libraries in three steps: find what the list lacks,
// merge the list into the group, then ask about the missing ones. The callback comes only after
// the last of those questions, through CheckAbsent().
void TBrimUserLibSync::GetAllCloudUserLibInfo(QObject *AFreeComponent, TUserLibSyncCallBack ACallBackProc)
{
    Begin(QString(), QString(), std::move(ACallBackProc));
    FLibZipFilePath.clear();
    const QPointer<QObject> owner(AFreeComponent);
    Get(
        AFreeComponent, QStringLiteral("/lib/list"), {}, false,
        [this](const QJsonObject &AReply) {
            QList<TBrimUserLibSyncInfo> list;
            const QString message = AReply.value(QStringLiteral("message")).toString();
            // A reply without a readable list changes nothing.
            if (!FUserlibGroup || !ReadCloudLibList(AReply, list)) {
                Finish(1, MessageStrs[msgUserLibGetAllCloudLibsFailedHint]);
                return;
            }
            // Being absent from the list is not yet proof of deletion, so these libraries are only
            // collected here and marked later, after a 404 of their own.
            QStringList absent;
            for (TBrimUserLibAsset *lib : FUserlibGroup->UserLibList()) {
                if (!lib->Info().IsShared || lib->Info().IsPublicLib)
                    continue;
                bool listed = false;
                for (const TBrimUserLibSyncInfo &info : list)
                    listed = listed || info.LibID == lib->Info().LibID;
                // Libraries are matched by the service's LibID but remembered by their local ID,
                // which FindLib() takes. A pointer could be stale by the time the check replies.
                if (!listed)
                    absent << lib->Info().ID;
            }
            TBrimUserLibManager *m = TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I() : nullptr;
            // The list names every subscription of the account: one it no
            // longer names was ended on another computer (or the library is
            // no longer public) and is struck out like one the public list
            // dropped; its files stay until the user deletes it.
            QStringList unsubscribed;
            for (TBrimUserLibAsset *lib : FUserlibGroup->UserLibList()) {
                // Those already struck out are passed over, so they do not ask for another rebuild
                // at every listing.
                if (!lib->Info().IsPublicLib || !lib->Info().IsAddPublicLib || lib->Info().IsCloudDeleted)
                    continue;
                bool listed = false;
                for (const TBrimUserLibSyncInfo &info : list)
                    listed = listed || info.LibID == lib->Info().LibID;
                if (!listed)
                    unsubscribed << lib->Info().ID;
            }
            // Marking happens in a loop of its own, so the group is not changed while its library
            // list is being walked.
            for (const QString &guid : unsubscribed)
                if (FUserlibGroup->AfterCheckLocalPublicLib(guid, csDelete) && m)
                    m->IsNeedBuildLibrary = true;
            // Taken before the merge, since the condition below reads the size again after it.
            // With 4 libraries shown before and 5 after, a rebuild is due; with 4 and 4 the flag
            // stays as it was.
            const int shownBefore = int(FUserlibGroup->ShowUserLibList().size());
            if (!list.isEmpty() && FUserlibGroup->AfterGetAllCloudUserLibInfoComplete(list) && m
                && shownBefore != FUserlibGroup->ShowUserLibList().size())
                m->IsNeedBuildLibrary = true;
            CheckAbsent(absent, 0, message);
        },
        [this](const QString &AText, int ACode) {
            FinishFailed(ACode, AText, msgUserLibGetAllCloudLibsFailedHint);
        });
}

// Libraries missing from the list are asked about one by one; only the
// service's "no such library" marks one deleted there.
void TBrimUserLibSync::CheckAbsent(QStringList AGuids, int ACode, const QString &AMessage)
{
    // End of the chain: the rebuild collected on the way is done once, unless the manager dialog
    // is open, in which case the flag stays set. Only then does the operation finish.
    if (AGuids.isEmpty() || !FUserlibGroup) {
        TBrimUserLibManager *m = TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I() : nullptr;
        if (m && m->IsNeedBuildLibrary && !m->IsShowManagerDlg())
            Rebuild(true);
        Finish(ACode, AMessage);
        return;
    }
    // Each step takes one GUID off its own copy of the list and passes the rest to the reply
    // handlers. With A and B absent it asks about A, then about B, then finishes with the empty
    // list.
    const QString guid = AGuids.takeFirst();
    TBrimUserLibAsset *lib = FUserlibGroup->FindLib(guid);
    // The library may have been removed while an earlier check was under way; it is skipped and
    // the chain goes on.
    if (!lib) {
        CheckAbsent(AGuids, ACode, AMessage);
        return;
    }
    Get(
        nullptr, QStringLiteral("/lib/check"),
        {{QStringLiteral("id"), lib->Info().LibID}, {QStringLiteral("version"), lib->Info().Version}}, false,
        [this, AGuids, ACode, AMessage](const QJsonObject &) { CheckAbsent(AGuids, ACode, AMessage); },
        [this, guid, AGuids, ACode, AMessage](const QString &, int ACheckCode) {
            // Any other failure leaves the library unmarked and is not reported: ACode still
            // carries the result of the listing.
            if (ACheckCode == 404 && FUserlibGroup && FUserlibGroup->AfterCheckSyncInfo(guid, csDelete)
                && TBrimUserLibManager::HasInstance())
                TBrimUserLibManager::I()->IsNeedBuildLibrary = true;
            CheckAbsent(AGuids, ACode, AMessage);
        });
}

// Works on the library of the running operation, so it must be called before Finish(), whose
// callback may begin another. CheckSyncInfo() wants the change event as well; SyncUserLib() does
// not.
void TBrimUserLibSync::MarkCloudDeleted(bool ADispatch)
{
    if (FUserlibGroup && FUserlibGroup->AfterCheckSyncInfo(FCurrentUserLibGuid, csDelete)) {
        Rebuild(false);
        if (ADispatch && TBrimUserLibManager::HasInstance())
            TBrimUserLibManager::I()->Event()->DispatchLibManagerChangeEvent(this);
    }
}

// Asks whether the local version is behind and, if so, goes straight on to the sync. An unknown
// GUID returns without calling the callback.
void TBrimUserLibSync::CheckSyncInfo(const QString &ALibGuid, TUserLibSyncCallBack ACallBackProc)
{
    TBrimUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(ALibGuid) : nullptr;
    if (!lib)
        return;
    // The callback is copied, not moved, because the reply handler below needs it again for
    // SyncUserLib().
    Begin(ALibGuid, lib->Info().LibID, ACallBackProc);
    Get(
        nullptr, QStringLiteral("/lib/check"),
        {{QStringLiteral("id"), lib->Info().LibID}, {QStringLiteral("version"), lib->Info().Version}}, false,
        [this, ALibGuid, ACallBackProc](const QJsonObject &AReply) {
            // SyncUserLib() begins the operation anew with the same callback, so Finish() is left
            // to it; calling it here too would report twice.
            if (AReply.value(QStringLiteral("needSync")).toBool())
                SyncUserLib(ALibGuid, ACallBackProc);
            else
                Finish(0, AReply.value(QStringLiteral("message")).toString());
        },
        [this](const QString &AText, int ACode) {
            // The library is marked first, then the 404 is still reported as a failure with the
            // text of the reply.
            if (ACode == 404)
                MarkCloudDeleted(true);
            FinishFailed(ACode, AText, msgUserLibCheckSyncInfoFailedHint);
        });
}

namespace {

// Reads a list of component IDs from a sync reply. A missing or null value means nothing to do and
// counts as valid; a value of another type or an ID that fails the test clears AOk.
QStringList UserLibSyncIds(const QJsonValue &AValue, bool &AOk)
{
    QStringList ids;
    if (AValue.isUndefined() || AValue.isNull())
        return ids;
    if (!AValue.isArray()) {
        AOk = false;
        return ids;
    }
    for (const QJsonValue &v : AValue.toArray()) {
        // AOk is only ever set to false here, so one flag can serve several lists, starting as
        // true. The refused ID is still added, so the result may be used only if AOk held.
        if (!v.isString() || !IsUserLibComIDSafe(v.toString()))
            AOk = false;
        ids << v.toString();
    }
    return ids;
}

} // namespace

// Sends the local index and version; the reply says what to delete, what to upload and where a
// patch lies. The download, if any, comes first, then the upload. An unknown GUID returns without
// calling the callback.
void TBrimUserLibSync::SyncUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBackProc)
{
    TBrimUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(ALibGuid) : nullptr;
    if (!lib)
        return;
    Begin(ALibGuid, lib->Info().LibID, std::move(ACallBackProc));
    // Cleared so that, after the upload, the flag tells whether this sync has put off a rebuild.
    if (TBrimUserLibManager::HasInstance())
        TBrimUserLibManager::I()->IsNeedBuildLibrary = false;
    Upload(
        QStringLiteral("/lib/sync"), lib->GetIndexPath(),
        {{QStringLiteral("id"), lib->Info().LibID}, {QStringLiteral("version"), lib->Info().Version}},
        [this](const QJsonObject &AReply) {
            // Looked up again by GUID, because the library may have been removed while the request
            // was on its way.
            TBrimUserLibAsset *current = FUserlibGroup ? FUserlibGroup->FindLib(FCurrentUserLibGuid) : nullptr;
            bool ok = current != nullptr;
            const QStringList toDelete = UserLibSyncIds(AReply.value(QStringLiteral("toDelete")), ok);
            const QStringList toUpload = UserLibSyncIds(AReply.value(QStringLiteral("toUpload")), ok);
            const QString newIndex = AReply.value(QStringLiteral("newIndex")).toString();
            const QString version = QString::number(AReply.value(QStringLiteral("version")).toInteger());
            const QString patchPath = AReply.value(QStringLiteral("patchPath")).toString();
            // The version's type is tested because toInteger() would turn a missing one into 0.
            // The test of ok comes first: it is false without a group, which keeps the call after
            // it from using a null pointer.
            if (!ok || !AReply.value(QStringLiteral("version")).isDouble()
                || !FUserlibGroup->AfterGetUserLibSyncInfoComplete(FCurrentUserLibGuid, version, newIndex, toDelete,
                                                                   toUpload)) {
                Finish(1, MessageStrs[msgUserLibSyncFailedHint]);
                return;
            }
            // Checked only after the group has handled the reply; a patch file on disk at this
            // point means there are changes to send.
            const bool hasUpload = QFile::exists(current->GetUploadPatchPath());
            // No patch to fetch: either the upload finishes the sync, or the library is reloaded
            // and the sync ends here with success.
            if (patchPath.isEmpty()) {
                if (hasUpload) {
                    UploadPatch();
                } else {
                    FUserlibGroup->ReloadLib(FCurrentUserLibGuid);
                    Rebuild(false);
                    Finish(0, MessageStrs[msgUserLibSyncSucceedHint]);
                }
                return;
            }
            FetchArchive(
                patchPath,
                [this](const QByteArray &AStream) {
                    // The download took time as well, so the library is looked up once more and
                    // not captured from the outer handler.
                    TBrimUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(FCurrentUserLibGuid) : nullptr;
                    if (!lib || !lib->AfterDownloadUserLibPatch(AStream)) {
                        Finish(1, MessageStrs[msgUserLibSyncFailedHint]);
                        return;
                    }
                    if (QFile::exists(lib->GetUploadPatchPath())) {
                        // The panel waits for the upload: this flag makes the reply handler in
                        // UploadPatch() call Rebuild().
                        if (TBrimUserLibManager::HasInstance())
                            TBrimUserLibManager::I()->IsNeedBuildLibrary = true;
                        UploadPatch();
                    } else {
                        Rebuild(false);
                        Finish(0, MessageStrs[msgUserLibSyncSucceedHint]);
                    }
                },
                [this] { Finish(1, MessageStrs[msgUserLibSyncFailedHint]); });
        },
        [this](const QString &AText, int ACode) {
            if (ACode == 404)
                MarkCloudDeleted(false);
            FinishFailed(ACode, AText, msgUserLibSyncFailedHint);
        });
}

// Last leg of a sync. It does not call Begin(), so it goes on with the GUID and callback of
// SyncUserLib(). With no patch file there is nothing to send, and the sync ends as a success.
void TBrimUserLibSync::UploadPatch()
{
    TBrimUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(FCurrentUserLibGuid) : nullptr;
    if (!lib || !QFile::exists(lib->GetUploadPatchPath())) {
        Finish(0, MessageStrs[msgUserLibSyncSucceedHint]);
        return;
    }
    // Kept in a field so that the reply handlers can delete the file, or the destructor if no
    // reply comes first.
    FLibZipFilePath = lib->GetUploadPatchPath();
    Upload(
        QStringLiteral("/lib/patch"), FLibZipFilePath, {{QStringLiteral("id"), lib->Info().LibID}},
        [this](const QJsonObject &AReply) {
            // The archive has served its purpose on either outcome, so it goes before the reply is
            // examined; a refused reply does not leave it behind.
            QFile::remove(FLibZipFilePath);
            FLibZipFilePath.clear();
            const QString version = QString::number(AReply.value(QStringLiteral("version")).toInteger());
            if (!FUserlibGroup
                || !FUserlibGroup->AfterUploadUserLibPatchComplete(
                    FCurrentUserLibGuid, version, AReply.value(QStringLiteral("newIndex")).toString())) {
                Finish(1, MessageStrs[msgUserLibSyncFailedHint]);
                return;
            }
            if (TBrimUserLibManager::HasInstance() && TBrimUserLibManager::I()->IsNeedBuildLibrary)
                Rebuild(false);
            Finish(0, MessageStrs[msgUserLibSyncSucceedHint]);
        },
        [this](const QString &AText, int ACode) {
            QFile::remove(FLibZipFilePath);
            FLibZipFilePath.clear();
            FinishFailed(ACode, AText, msgUserLibSyncFailedHint);
        });
}

// Packs the library, uploads it and records the ID and version the service gives it. If packing
// fails, the callback runs before this method returns.
void TBrimUserLibSync::PublishUserLib(const QString &ALibGuid, TUserLibSyncCallBack ACallBackProc)
{
    TBrimUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(ALibGuid) : nullptr;
    if (!lib)
        return;
    Begin(ALibGuid, lib->Info().LibID, std::move(ACallBackProc));
    const QString path = FUserlibGroup->CompressLib(ALibGuid);
    if (path.isEmpty()) {
        Finish(1, MessageStrs[msgUserLibUploadFailedHint]);
        return;
    }
    FLibZipFilePath = path;
    // No ID goes along, unlike in a sync: the service assigns one in its reply.
    Upload(
        QStringLiteral("/lib/upload"), path, {},
        [this](const QJsonObject &AReply) {
            QFile::remove(FLibZipFilePath);
            FLibZipFilePath.clear();
            const QString id = AReply.value(QStringLiteral("id")).toString();
            const QString version = QString::number(AReply.value(QStringLiteral("version")).toInteger());
            // The ID is tested before the group stores it, since later requests identify the
            // library by it.
            if (!IsCloudLibID(id) || !FUserlibGroup
                || !FUserlibGroup->AfterPublishComplete(FCurrentUserLibGuid, id, version)) {
                Finish(1, MessageStrs[msgUserLibUploadFailedHint]);
                return;
            }
            Finish(0, MessageStrs[msgUserLibUploadSucceedHint]);
        },
        [this](const QString &AText, int ACode) {
            QFile::remove(FLibZipFilePath);
            FLibZipFilePath.clear();
            FinishFailed(ACode, AText, msgUserLibUploadFailedHint);
        });
}

// Takes two requests: the first asks for the archive's address, the second fetches the archive.
// The library must already be in the group, else nothing happens and the callback is not called.
void TBrimUserLibSync::DownloadUserLib(const QString &ALibGuid, const QString &ALibID,
                                       TUserLibSyncCallBack ACallBackProc)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    Get(
        nullptr, QStringLiteral("/lib/download"), {{QStringLiteral("id"), ALibID}}, false,
        [this](const QJsonObject &AReply) { DownloadAfterAddress(AReply.value(QStringLiteral("URL")).toString()); },
        [this](const QString &AText, int ACode) {
            FinishFailed(ACode, AText, msgUserLibDownloadFailedHint);
        });
}

// Shared end of DownloadUserLib() and DownloadPublicLib(). It relies on their Begin() for the GUID
// and callback. A reply without a URL fails the address test and ends as a failed download.
void TBrimUserLibSync::DownloadAfterAddress(const QString &AURL)
{
    FetchArchive(
        AURL,
        [this](const QByteArray &AStream) {
            if (!FUserlibGroup || !FUserlibGroup->AfterDownloadUserLibComplete(FCurrentUserLibGuid, AStream)) {
                Finish(1, MessageStrs[msgUserLibDownloadFailedHint]);
                return;
            }
            // Rebuilds even with the manager dialog open and names the new library to the panel.
            // The listeners are told afterwards, and the callback comes last.
            Rebuild(true, FCurrentUserLibGuid);
            TBrimUserLibAsset *lib = FUserlibGroup->FindLib(FCurrentUserLibGuid);
            if (TBrimUserLibManager::HasInstance()) {
                if (lib && lib->Info().IsPublicLib)
                    TBrimUserLibManager::I()->Event()->DispatchPublicLibChangeEvent(FCurrentUserLibGuid, pcDownload);
                else
                    TBrimUserLibManager::I()->Event()->DispatchLibManagerChangeEvent(this);
            }
            Finish(0, MessageStrs[msgUserLibDownloadSucceedHint]);
        },
        [this] { Finish(1, MessageStrs[msgUserLibDownloadFailedHint]); });
}

// Removes the library from the service and then from this computer. RemovePublishUserLib() sends
// the same request but has the group handle it as an end of publishing.
void TBrimUserLibSync::RemoveUserLib(const QString &ALibGuid, const QString &ALibID, TUserLibSyncCallBack ACallBackProc)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    Get(
        nullptr, QStringLiteral("/lib/remove"), {{QStringLiteral("id"), ALibID}}, true,
        [this](const QJsonObject &AReply) {
            TBrimUserLibAsset *lib = FUserlibGroup ? FUserlibGroup->FindLib(FCurrentUserLibGuid) : nullptr;
            // The service has already removed its copy, so the operation succeeds even if the
            // local library is gone by now; only the rebuild depends on the group.
            if (lib && FUserlibGroup->RemoveLib(lib, true))
                Rebuild(false);
            Finish(0, AReply.value(QStringLiteral("message")).toString());
        },
        [this](const QString &AText, int ACode) {
            FinishFailed(ACode, AText, msgUserLibRemoveFailedHint);
        });
}

void TBrimUserLibSync::RemovePublishUserLib(const QString &ALibGuid, const QString &ALibID,
                                            TUserLibSyncCallBack ACallBackProc)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    Get(
        nullptr, QStringLiteral("/lib/remove"), {{QStringLiteral("id"), ALibID}}, true,
        [this](const QJsonObject &AReply) {
            // Here the library is not passed to RemoveLib(); the group only updates it, and the
            // panel is rebuilt if that succeeded.
            if (FUserlibGroup && FUserlibGroup->AfterUnpublishUserLibComplete(FCurrentUserLibGuid))
                Rebuild(false);
            Finish(0, AReply.value(QStringLiteral("message")).toString());
        },
        [this](const QString &AText, int ACode) {
            FinishFailed(ACode, AText, msgUserLibRemovePublishFailedHint);
        });
}

bool TBrimUserLibSync::ReadPublicLibList(const QJsonObject &AReply, QList<TBrimPublicLibInfo> &AList)
{
    return ReadUserLibListReply(AReply, AList, [](const QJsonObject &o, TBrimPublicLibInfo &info) {
        info.ShareCount = o.value(QStringLiteral("SharedCount")).toInt();
        info.ThumbURL = o.value(QStringLiteral("thumbURL")).toString();
        // The owner's ID may come as a number or as text: 42 and "42" both end as "42".
        const QJsonValue owner = o.value(QStringLiteral("userID"));
        info.OwnerID = owner.isDouble() ? QString::number(owner.toInteger()) : owner.toString();
        info.OwnerName = o.value(QStringLiteral("userName")).toString();
        info.OwnerEmail = o.value(QStringLiteral("userEmail")).toString();
        info.IsAdd = o.value(QStringLiteral("isAdded")).toBool();
        info.PreviewURL = o.value(QStringLiteral("previewURL")).toString();
    });
}

// Strikes out local public libraries the list no longer names, then merges the list and fetches
// the thumbnails. Unlike the account listing, it asks no question about each missing library.
void TBrimUserLibSync::GetAllPublicLibInfo(QObject *AFreeComponent, TUserLibSyncCallBack ACallBackProc)
{
    Begin(QString(), QString(), std::move(ACallBackProc));
    FLibZipFilePath.clear();
    Get(
        AFreeComponent, QStringLiteral("/lib/publiclibs"), {}, false,
        [this](const QJsonObject &AReply) {
            QList<TBrimPublicLibInfo> list;
            const QString message = AReply.value(QStringLiteral("message")).toString();
            // A reply without a readable list changes nothing.
            if (!FUserlibGroup || !ReadPublicLibList(AReply, list)) {
                Finish(1, MessageStrs[msgUserLibGetAllCloudLibsFailedHint]);
                return;
            }
            TBrimUserLibManager *m = TBrimUserLibManager::HasInstance() ? TBrimUserLibManager::I() : nullptr;
            // A valid but empty list puts every local public library not yet struck out in here.
            // An unreadable reply has been turned away above and cannot cause this.
            QStringList gone;
            for (TBrimUserLibAsset *lib : FUserlibGroup->UserLibList()) {
                if (!lib->Info().IsPublicLib || lib->Info().IsCloudDeleted)
                    continue;
                bool listed = false;
                for (const TBrimPublicLibInfo &info : list)
                    listed = listed || info.LibID == lib->Info().LibID;
                if (!listed)
                    gone << lib->Info().ID;
            }
            for (const QString &guid : gone)
                if (FUserlibGroup->AfterCheckLocalPublicLib(guid, csDelete) && m)
                    m->IsNeedBuildLibrary = true;
            // An empty list is not merged and fetches no thumbnails; any strike-outs above still
            // count for the rebuild below.
            if (!list.isEmpty() && FUserlibGroup->AfterGetAllPublicLibInfoComplete(list)) {
                if (m)
                    m->IsNeedBuildLibrary = true;
                for (const TBrimPublicLibInfo &info : list)
                    FetchPublicThumb(info);
            }
            // The loops only set the flag, so however many libraries changed, the panel is rebuilt
            // once. With the manager dialog open the flag stays set.
            if (m && m->IsNeedBuildLibrary && !m->IsShowManagerDlg())
                Rebuild(true);
            Finish(0, message);
        },
        [this](const QString &AText, int ACode) {
            FinishFailed(ACode, AText, msgUserLibGetAllCloudLibsFailedHint);
        });
}

// Thumbnails come only from the service and only as pictures.
void TBrimUserLibSync::FetchPublicThumb(const TBrimPublicLibInfo &AInfo)
{
    // The ID is tested because it becomes the file name. A thumbnail that fails a test is skipped
    // without a message, as it does not affect the listing.
    if (AInfo.ThumbURL.isEmpty() || !IsCloudLibID(AInfo.LibID) || !IsServiceAddress(AInfo.ThumbURL))
        return;
    const QString file = GetPublicThumbDir() + QLatin1Char('/') + AInfo.LibID + QStringLiteral(".png");
    auto *download = new TMemoryDownloader(this);
    download->MaxBytes = MaxThumbBytes;
    download->Download(
        AInfo.ThumbURL,
        [file](const QByteArray &ABytes) {
            QImage image;
            // The bytes must decode as an image before anything is written, so a bad reply leaves
            // an earlier thumbnail in place. Saving anew makes the file a PNG whatever format
            // arrived.
            if (!image.loadFromData(ABytes) || !QDir().mkpath(GetPublicThumbDir()))
                return;
            image.save(file, "PNG");
        },
        [](const QString &) {});
}

// Chains three requests under one Begin(): add the library to the account, ask for the archive's
// address, fetch the archive. Each failure ends the chain with a single Finish().
void TBrimUserLibSync::DownloadPublicLib(const QString &ALibGuid, const QString &ALibID,
                                         TUserLibSyncCallBack ACallBackProc)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    Get(
        nullptr, QStringLiteral("/lib/addpubliclib"), {{QStringLiteral("id"), ALibID}}, true,
        [this](const QJsonObject &) {
            // The group has to accept the added library before the download starts. From here on a
            // failure is reported but the subscription is not taken back.
            if (!FUserlibGroup || !FUserlibGroup->AfterCheckDownloadPublicLibComplete(FCurrentUserLibGuid)) {
                Finish(1, MessageStrs[msgUserLibDownloadPublicLibFailedHint]);
                return;
            }
            Get(
                nullptr, QStringLiteral("/lib/download"), {{QStringLiteral("id"), FCurrentUserLibID}}, false,
                [this](const QJsonObject &AReply) {
                    DownloadAfterAddress(AReply.value(QStringLiteral("URL")).toString());
                },
                [this](const QString &AText, int ACode) {
                    FinishFailed(ACode, AText, msgUserLibDownloadFailedHint);
                });
        },
        [this](const QString &AText, int ACode) {
            FinishFailed(ACode, AText, msgUserLibDownloadPublicLibFailedHint);
        });
}

// Ends the subscription on the service first; the local library changes only on success, so a
// failed request leaves both sides as they were here.
void TBrimUserLibSync::RemovePublicLib(const QString &ALibGuid, const QString &ALibID,
                                       TUserLibSyncCallBack ACallBackProc)
{
    if (!FUserlibGroup || !FUserlibGroup->FindLib(ALibGuid))
        return;
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    Get(
        nullptr, QStringLiteral("/lib/removepubliclib"), {{QStringLiteral("id"), ALibID}}, true,
        [this](const QJsonObject &AReply) {
            if (FUserlibGroup && FUserlibGroup->AfterRemovePublicLibComplete(FCurrentUserLibGuid)) {
                // The panel is rebuilt before the event goes out, and the callback follows last,
                // as after a download. If the group reports no change, both are skipped and
                // success is still reported.
                Rebuild(false);
                if (TBrimUserLibManager::HasInstance())
                    TBrimUserLibManager::I()->Event()->DispatchPublicLibChangeEvent(FCurrentUserLibGuid, pcRemove);
            }
            Finish(0, AReply.value(QStringLiteral("message")).toString());
        },
        [this](const QString &AText, int ACode) {
            FinishFailed(ACode, AText, msgUserLibRemovePublicLibFaildHint);
        });
}

// ---------------------------------------------------------------- sharing

void TBrimUserLibSync::GetShareUserList(QObject *AFreeComponent, const QString &ALibGuid, const QString &ALibID,
                                        TUserLibSyncCallBack ACallBackProc)
{
    // The request belongs to this object, not to the caller's component.
    Q_UNUSED(AFreeComponent);
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    Get(
        nullptr, QStringLiteral("/lib/sharedusers"), {{QStringLiteral("id"), ALibID}}, false,
        [this](const QJsonObject &AReply) {
            // The list is filled straight into the callback info, which Finish() copies for the
            // callback.
            FCallBackInfo.ShareUserList.clear();
            // A reply without a "users" array gives an empty list and counts as success, so the
            // group then records 0 users.
            for (const QJsonValue &v : AReply.value(QStringLiteral("users")).toArray()) {
                const QJsonObject o = v.toObject();
                // The ID becomes text, as elsewhere: 17 is stored as "17".
                FCallBackInfo.ShareUserList.append({QString::number(o.value(QStringLiteral("id")).toInteger()),
                                                    o.value(QStringLiteral("email")).toString()});
            }
            if (FUserlibGroup)
                FUserlibGroup->AfterGetShareUsersComplete(FCurrentUserLibGuid, int(FCallBackInfo.ShareUserList.size()));
            Finish(0, AReply.value(QStringLiteral("message")).toString());
        },
        [this](const QString &AText, int ACode) {
            FCallBackInfo.ShareUserList.clear();
            FinishFailed(ACode, AText, msgUserLibGetShareUserListFailedHint);
        });
}

// Shares with a single user. An address that fails the test ends with code 1 before any request,
// so the callback can run before this method returns.
void TBrimUserLibSync::ShareUser(const QString &ALibGuid, const QString &ALibID, const QString &AUserEmail,
                                 TUserLibSyncCallBack ACallBackProc)
{
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    FLibZipFilePath.clear();
    FCurrentUserInfo = TUserLibShareUserInfo();
    FCurrentUserInfo.UserEmail = AUserEmail.trimmed();
    // Only an e-mail address goes out.
    if (!IsEmail(FCurrentUserInfo.UserEmail)) {
        FCallBackInfo.ShareUserList.clear();
        Finish(1, MessageStrs[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    Get(
        nullptr, QStringLiteral("/lib/share"),
        {{QStringLiteral("id"), ALibID}, {QStringLiteral("email"), FCurrentUserInfo.UserEmail}}, true,
        [this](const QJsonObject &AReply) {
            FCallBackInfo.ShareUserList.clear();
            // ID and e-mail are taken from the reply, so the callback gets the user as the service
            // knows it, not as typed.
            const QJsonObject user = AReply.value(QStringLiteral("user")).toObject();
            FCurrentUserInfo.UserID = QString::number(user.value(QStringLiteral("id")).toInteger());
            FCurrentUserInfo.UserEmail = user.value(QStringLiteral("email")).toString();
            FCallBackInfo.ShareUserList.append(FCurrentUserInfo);
            Finish(0, AReply.value(QStringLiteral("message")).toString());
        },
        [this](const QString &AText, int ACode) {
            FCallBackInfo.ShareUserList.clear();
            FinishFailed(ACode, AText, msgUserLibAddShareUserFailedHint);
        });
}

// Ends the share for one user, named by the service's user ID and not by e-mail.
void TBrimUserLibSync::DeleteShareUser(const QString &ALibGuid, const QString &ALibID, const QString &AUserID,
                                       TUserLibSyncCallBack ACallBackProc)
{
    Begin(ALibGuid, ALibID, std::move(ACallBackProc));
    FLibZipFilePath.clear();
    FCurrentUserInfo = TUserLibShareUserInfo();
    FCurrentUserInfo.UserID = AUserID;
    Get(
        nullptr, QStringLiteral("/lib/unshare"), {{QStringLiteral("id"), ALibID}, {QStringLiteral("userID"), AUserID}},
        true,
        [this](const QJsonObject &AReply) {
            FCallBackInfo.ShareUserList.clear();
            // The callback gets the removed user as its one entry, with only the ID filled in; the
            // reply is not read for the e-mail.
            FCallBackInfo.ShareUserList.append(FCurrentUserInfo);
            Finish(0, AReply.value(QStringLiteral("message")).toString());
        },
        [this](const QString &AText, int ACode) {
            FCallBackInfo.ShareUserList.clear();
            FinishFailed(ACode, AText, msgUserLibRemoveShareUserFailedHint);
        });
}

// Can run beside another operation, since it touches neither FIsWorking nor the current GUID. The
// callback info is built here and names no library, so the caller must remember which one it
// shared.
void TBrimUserLibSync::SharetoUsers(QObject *AFreeComponent, const QString &ALibID, const QString &AUsersID,
                                    TUserLibSyncCallBack ACallBackProc)
{
    // Its callback travels with the request; the running operation's fields stay.
    Get(
        AFreeComponent, QStringLiteral("/lib/share"),
        {{QStringLiteral("id"), ALibID}, {QStringLiteral("toUsers"), AUsersID}}, true,
        [ACallBackProc](const QJsonObject &AReply) {
            TUserLibSyncCallBackInfo info;
            info.Code = 0;
            info.ServerMessage = AReply.value(QStringLiteral("message")).toString();
            if (ACallBackProc)
                ACallBackProc(info);
        },
        [ACallBackProc](const QString &AText, int ACode) {
            TUserLibSyncCallBackInfo info;
            // Same rule as FinishFailed(), repeated because that method would end the running
            // operation and call its callback: -1 becomes 1 with a fixed text, 403 stays 403 with
            // the text of the reply.
            info.Code = UserLibSyncNoReply(ACode) ? 1 : ACode;
            info.ServerMessage = UserLibSyncNoReply(ACode) ? QStringLiteral("分享失败！") : AText;
            if (ACallBackProc)
                ACallBackProc(info);
        });
}
