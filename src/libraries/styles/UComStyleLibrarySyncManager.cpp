/*
 * Brings the local index of style libraries into step with the service and sends sharing requests.
 * A full run fetches the service's list, plans one task per library to create, download or update,
 * asks about libraries missing from the list, then works through the queue one task at a time.
 * Single synchronising and deleting skip the queue and put their task straight into FActive. These
 * operations keep their callbacks in shared members such as FSyncFail, so a later call replaces
 * the callbacks of an earlier one. Replies arrive asynchronously, which is why a finished task is
 * released from FActive before the next step begins.
 */
#include "libraries/styles/UComStyleLibrarySyncManager.h"

#include "dialogs/UAlert.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikSystemUtils.h"

#include <QJsonArray>
#include <QPointer>

// Static, so a replacement applies to all managers at once. An empty function turns the final
// alert off, because RunNextSync tests it before calling.
std::function<void(const QString &)> TComStyleLibraryCloudManager::AlertProc = [](const QString &AText) {
    TAlert::Ok(AText);
};

// The index is borrowed, not owned: it is used without a null check and must outlive this object
// and its requests.
TComStyleLibraryCloudManager::TComStyleLibraryCloudManager(TStyleLibraryIndex *ALibraryIndex, QString AUserEmail)
    : FLibraryIndex(ALibraryIndex), FUserEmail(std::move(AUserEmail))
{
}

TComStyleLibraryCloudManager::~TComStyleLibraryCloudManager()
{
    FreeSyncManagers();
    // A task still running is cancelled with its requests; its handlers,
    // which reach this object, never run.
    FActive.reset();
}

// The handlers are emptied first because deleteLater only deletes once control is back in the
// event loop, and the task could still report until then. Releasing the pointer leaves FActive
// empty for the caller to fill.
void TComStyleLibraryCloudManager::DropActive()
{
    if (!FActive)
        return;
    FActive->OnComplete = nullptr;
    FActive->OnFail = nullptr;
    FActive->OnProgress = nullptr;
    FActive.release()->deleteLater();
}

// An empty "libs" array is valid and gives true with an empty list, so callers can tell "no
// libraries" from a damaged reply.
bool TComStyleLibraryCloudManager::ParseLibList(const QJsonObject &AReply, TLibraryRecList &AList)
{
    AList.clear();
    const QJsonValue libs = AReply.value(QStringLiteral("libs"));
    if (!libs.isArray())
        return false;
    // Entries gather in a local list, so a malformed one discards those before it: if the second
    // of three is bad, AList stays empty.
    TLibraryRecList read;
    for (const QJsonValue &v : libs.toArray()) {
        if (!v.isObject())
            return false;
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("id")).toString();
        // An "id" that is not a string reads as empty and is refused here too. The version must be
        // a JSON number, since toInt would otherwise turn a missing one into 0 and make it look
        // like a real difference in PlanSync.
        if (id.isEmpty() || !o.value(QStringLiteral("version")).isDouble())
            return false;
        // The local ID stays empty; QueryAllLibs fills it in for libraries that also exist
        // locally, and SyncLib takes an empty ID as a library still to be downloaded.
        auto r = std::make_unique<TLibraryRec>();
        r->LibID = id;
        r->Name = URLDecode(o.value(QStringLiteral("name")).toString());
        r->Version = o.value(QStringLiteral("version")).toInt();
        r->OwnerEmail = o.value(QStringLiteral("ownerEmail")).toString();
        r->SharedCount = o.value(QStringLiteral("sharedCount")).toInt();
        r->Description = URLDecode(o.value(QStringLiteral("description")).toString());
        r->SyncType = lsNone;
        read.push_back(std::move(r));
    }
    AList = std::move(read);
    return true;
}

// Hands over the raw reply; both callers check it with ParseLibList. Without an AOwner the request
// belongs to this manager.
void TComStyleLibraryCloudManager::RequestLibList(QObject *AOwner, std::function<void(const QJsonObject &)> ASuccess,
                                                  TFailProc AFail)
{
    auto *http = new THTTP(AOwner ? AOwner : this, TURLHelper::ComStyleLibraryURL().ListURL());
    http->ShowIndicator = false;
    http->OnSuccess = std::move(ASuccess);
    http->OnFail = std::move(AFail);
    http->Get();
}

// Starts from the service's list and folds the local index into it, changing only the fetched
// records and clones, never the index itself. Records found on both sides keep the service's
// version number.
void TComStyleLibraryCloudManager::QueryAllLibs(QObject *AOwner, std::function<void(TLibraryRecList &)> ASuccess,
                                                TFailProc AFail)
{
    RequestLibList(
        AOwner,
        [this, ASuccess, AFail](const QJsonObject &AReply) {
            TLibraryRecList cloud;
            if (!ParseLibList(AReply, cloud)) {
                if (AFail)
                    AFail(QStringLiteral("The service's list of style libraries is damaged."));
                return;
            }
            for (const auto &local : FLibraryIndex->LibraryList()) {
                // Without a cloud ID the library was never matched to the service. The IsNew mark
                // on the clone later makes SyncLib choose lsNew.
                if (local->LibID.isEmpty()) {
                    std::unique_ptr<TLibraryRec> c = local->Clone();
                    c->IsNew = true;
                    cloud.push_back(std::move(c));
                    continue;
                }
                TLibraryRec *match = FindRecByCloudID(cloud, local->LibID);
                // Known locally under a cloud ID that the service no longer lists; the clone is
                // shown as deleted while the index keeps its record.
                if (!match) {
                    std::unique_ptr<TLibraryRec> c = local->Clone();
                    c->IsDelete = true;
                    cloud.push_back(std::move(c));
                    continue;
                }
                // A local rename wins only for a library the user owns; for one owned by somebody
                // else the service's name stays. Either way the entry counts as modified.
                if (match->Name != local->Name) {
                    if (match->OwnerEmail == FUserEmail)
                        match->Name = local->Name;
                    match->SetIsModify(true);
                } else if (match->Description != local->Description) {
                    match->Description = local->Description;
                    match->SetIsModify(true);
                } else {
                    // With equal name and description, the local flag is carried over, so changes
                    // to the styles themselves still show.
                    match->SetIsModify(local->IsModify());
                }
                // Links the service's record to the local folder; entries that never get here keep
                // an empty ID and are only on the service.
                match->ID = local->ID;
            }
            if (ASuccess)
                ASuccess(cloud);
        },
        AFail);
}

// FRunning is set before the request and decides later whether a finished task leads to the next
// one or to the callbacks of a single operation. If the list cannot be fetched or read, AFail is
// called and neither ASuccess nor the final alert follows.
void TComStyleLibraryCloudManager::SyncAllLibs(std::function<void()> ASuccess, TFailProc AFail, TTextProc AProgress)
{
    FSyncComplete = std::move(ASuccess);
    FSyncFail = std::move(AFail);
    FProgress = std::move(AProgress);
    FErrorInfo.clear();
    FRunning = true;
    RequestLibList(
        nullptr,
        [this](const QJsonObject &AReply) {
            TLibraryRecList cloud;
            if (!ParseLibList(AReply, cloud)) {
                // A damaged list changes nothing locally.
                FRunning = false;
                if (FSyncFail)
                    FSyncFail(QStringLiteral("The service's list of style libraries is damaged."));
                return;
            }
            QStringList gone;
            PlanSync(cloud, gone);
            if (gone.isEmpty())
                RunNextSync();
            else
                ConfirmGone(gone);
        },
        [this](const QString &AText) {
            FRunning = false;
            if (FSyncFail)
                FSyncFail(AText);
        });
}

// Sorts libraries by cloud ID into new, download, update and gone, then queues them in that order.
// The lists hold plain pointers, which is fine because AddSyncManagers clones the records before
// ACloudList goes away.
void TComStyleLibraryCloudManager::PlanSync(TLibraryRecList &ACloudList, QStringList &AGone)
{
    FreeSyncManagers();
    QList<TLibraryRec *> news, downloads, syncs;
    for (const auto &local : FLibraryIndex->LibraryList()) {
        if (local->LibID.isEmpty()) {
            news << local.get();
            continue;
        }
        TLibraryRec *cloud = FindRecByCloudID(ACloudList, local->LibID);
        if (!cloud) {
            // Never deleted on the strength of a list alone.
            AGone << local->ID;
            continue;
        }
        // Any difference in version counts, in either direction: local 3 against 5 on the service
        // is queued, 5 against 5 only if the library was modified locally. The flag is set on the
        // index record itself, so it outlives this plan.
        if (cloud->Version != local->Version || local->IsModify()) {
            local->SetIsModify(true);
            syncs << local.get();
        }
    }
    // On the service but not in the index, so the library has to be downloaded.
    for (const auto &cloud : ACloudList)
        if (!FindRecByCloudID(FLibraryIndex->LibraryList(), cloud->LibID))
            downloads << cloud.get();
    AddSyncManagers(news, lsNew);
    AddSyncManagers(downloads, lsNone);
    AddSyncManagers(syncs, lsSync);
}

// Asks the service about one missing library at a time. Each reply handler carries its own copy of
// the remaining IDs and calls this method again, so three IDs mean three requests in sequence; the
// queue starts once the list is empty.
void TComStyleLibraryCloudManager::ConfirmGone(QStringList AGone)
{
    if (AGone.isEmpty()) {
        RunNextSync();
        return;
    }
    const QString localID = AGone.takeFirst();
    // Looked up by local ID at each step instead of keeping a pointer, because the record may
    // leave the index while a request is under way.
    TLibraryRec *rec = FLibraryIndex->ItemByID(localID);
    if (!rec) {
        ConfirmGone(AGone);
        return;
    }
    auto *http = new THTTP(this, TURLHelper::ComStyleLibraryURL().CheckSyncURL(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), rec->LibID),
                            UHttpUtilsEx::MakeHeaderParam(QStringLiteral("version"), rec->Version)});
    http->ShowIndicator = false;
    http->OnSuccess = [this, localID, AGone](const QJsonObject &AReply) {
        // The service still has it: the list was incomplete; bring it up to date.
        if (TLibraryRec *r = FLibraryIndex->ItemByID(localID)) {
            if (AReply.value(QStringLiteral("needSync")).toBool())
                r->SetIsModify(true);
            // Also true when the library was modified locally before the check. The task joins the
            // end of the queue, behind those from PlanSync; otherwise nothing is queued.
            if (r->IsModify())
                AddSyncManagers({r}, lsSync);
        }
        ConfirmGone(AGone);
    };
    // Gone (or unreachable): the library stays as it is; the list shows it
    // marked deleted until the user deletes it.
    http->OnFail = [this, AGone](const QString &) { ConfirmGone(AGone); };
    http->Get();
}

// Works on clones so that the sync type is not written into the index's records.
void TComStyleLibraryCloudManager::AddSyncManagers(const QList<TLibraryRec *> &ARecs, TLibSyncType AType)
{
    for (TLibraryRec *r : ARecs) {
        std::unique_ptr<TLibraryRec> clone = r->Clone();
        clone->SyncType = AType;
        auto m = std::make_unique<TLibrarySyncManager>();
        m->SetLibraryIndex(FLibraryIndex);
        m->SetLibRec(clone.get());
        FManagerList.push_back(std::move(m));
    }
}

// Drops only tasks still waiting; the running one has already been moved out of the list into
// FActive.
void TComStyleLibraryCloudManager::FreeSyncManagers()
{
    FManagerList.clear();
}

void TComStyleLibraryCloudManager::FinishLater(TLibrarySyncManager *ASender)
{
    // The sender is still on the stack of its own request's handler.
    if (FActive.get() == ASender)
        FActive.release()->deleteLater();
}

// Moves the first waiting task into FActive, which must be empty by then: assigning over a task
// still reporting would destroy it inside its own handler. HandleSyncComplete and HandleSyncFail
// ensure this by calling FinishLater first. With nothing queued, the run ends at once.
void TComStyleLibraryCloudManager::RunNextSync()
{
    if (!FManagerList.empty()) {
        FActive = std::move(FManagerList.front());
        FManagerList.erase(FManagerList.begin());
        TLibrarySyncManager *m = FActive.get();
        m->OnComplete = [this](TLibrarySyncManager *s) { HandleSyncComplete(s); };
        m->OnFail = [this](TLibrarySyncManager *s, const QString &t) { HandleSyncFail(s, t); };
        m->OnProgress = [this](TLibrarySyncManager *s) {
            if (FProgress)
                FProgress(s->LibName());
        };
        m->RequestSync();
        return;
    }
    // Cleared before the callback, so IsRunning is already false there. FSyncComplete is called
    // even if some tasks failed; their messages reach the user through the alert, one per line, in
    // place of the success text.
    FRunning = false;
    if (FSyncComplete)
        FSyncComplete();
    const QString text = FErrorInfo.isEmpty() ? MessageStrs[msgComStyleLibrarySyncComplete] : FErrorInfo;
    FErrorInfo.clear();
    if (AlertProc)
        AlertProc(text);
}

// Serves both kinds of operation: within a run it starts the next task, otherwise it reports to
// the caller of SyncLib. As FActive is already empty, that callback may start another sync without
// DropActive clearing the handler now executing.
void TComStyleLibraryCloudManager::HandleSyncComplete(TLibrarySyncManager *ASender)
{
    const QString localID = ASender->LocalID(), cloudID = ASender->CloudID();
    FinishLater(ASender);
    if (FRunning)
        RunNextSync();
    else if (FComplete)
        FComplete(localID, cloudID);
}

// One failure does not stop a run: the text is collected and the next task starts. A single sync
// also adds to FErrorInfo, but SyncAllLibs clears it at the start.
void TComStyleLibraryCloudManager::HandleSyncFail(TLibrarySyncManager *ASender, const QString &AText)
{
    FinishLater(ASender);
    FErrorInfo += AText + QStringLiteral("\r\n");
    if (FRunning)
        RunNextSync();
    else if (FSyncFail)
        FSyncFail(AText);
}

void TComStyleLibraryCloudManager::SyncLib(QObject *AOwner, TLibraryRec *ALibRec, TCompleteProc ASuccess,
                                           TFailProc AFail)
{
    FComplete = std::move(ASuccess);
    FSyncFail = std::move(AFail);
    // A null record fails with an empty message and leaves a task already running untouched.
    if (!ALibRec) {
        if (FSyncFail)
            FSyncFail(QString());
        return;
    }
    // IsNew is tested first, then an empty local ID means download, and the rest are updates. The
    // type is written into the caller's own record, unlike in DeleteCloudLib, which marks a clone.
    ALibRec->SyncType = ALibRec->IsNew ? lsNew : (ALibRec->ID.isEmpty() ? lsNone : lsSync);
    DropActive();
    FActive = std::make_unique<TLibrarySyncManager>(AOwner);
    FActive->SetLibraryIndex(FLibraryIndex);
    FActive->SetLibRec(ALibRec);
    FActive->OnComplete = [this](TLibrarySyncManager *s) { HandleSyncComplete(s); };
    FActive->OnFail = [this](TLibrarySyncManager *s, const QString &t) { HandleSyncFail(s, t); };
    FActive->RequestSync();
}

void TComStyleLibraryCloudManager::DeleteCloudLib(QObject *AOwner, TLibraryRec *ALibRec, TCompleteProc ASuccess,
                                                  TFailProc AFail)
{
    FComplete = std::move(ASuccess);
    FSyncFail = std::move(AFail);
    if (!ALibRec) {
        if (FSyncFail)
            FSyncFail(QString());
        return;
    }
    DropActive();
    FActive = std::make_unique<TLibrarySyncManager>(AOwner);
    FActive->SetLibraryIndex(FLibraryIndex);
    std::unique_ptr<TLibraryRec> clone = ALibRec->Clone();
    clone->SyncType = lsDel;
    FActive->SetLibRec(clone.get());
    // Reports directly instead of through HandleSyncComplete, so the result goes to FComplete
    // whatever FRunning says. The IDs are read before the task is handed over for deletion.
    FActive->OnComplete = [this](TLibrarySyncManager *s) {
        const QString l = s->LocalID(), c = s->CloudID();
        FinishLater(s);
        if (FComplete)
            FComplete(l, c);
    };
    FActive->OnFail = [this](TLibrarySyncManager *s, const QString &t) {
        FinishLater(s);
        if (FSyncFail)
            FSyncFail(t);
    };
    FActive->RequestDelete();
}

// A null record sends an empty id, and a reply without "users" is parsed as an empty array, so
// neither is caught here as an error.
void TComStyleLibraryCloudManager::GetShareMembers(QObject *AOwner, const TLibraryRec *ALibRec,
                                                   std::function<void(const QList<TEnterpriseMember> &)> ASuccess,
                                                   TFailProc AFail)
{
    auto *http = new THTTP(AOwner ? AOwner : this, TURLHelper::ComStyleLibraryURL().ShareUserListURL(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), ALibRec ? ALibRec->LibID : QString())});
    http->ShowIndicator = false;
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        QList<TEnterpriseMember> members;
        UBrimEnterpriseType::ParseMemberList(members, AReply.value(QStringLiteral("users")).toArray());
        if (ASuccess)
            ASuccess(members);
    };
    http->OnFail = std::move(AFail);
    http->Get();
}

// Common path for sharing and unsharing: AShare picks both the URL and the success text. The
// reply's content is ignored; reaching OnSuccess is enough.
void TComStyleLibraryCloudManager::Share(QObject *AOwner, const TLibraryRec *ALibRec, const QString &AEmails,
                                         bool AShare, TTextProc ASuccess, TFailProc AFail)
{
    auto *http = new THTTP(AOwner ? AOwner : this,
                           AShare ? TURLHelper::ComStyleLibraryURL().ShareURL()
                                  : TURLHelper::ComStyleLibraryURL().UnShareURL(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("id"), ALibRec ? ALibRec->LibID : QString()),
                            UHttpUtilsEx::MakeHeaderParam(QStringLiteral("emails"), AEmails)});
    http->ShowIndicator = false;
    http->OnSuccess = [ASuccess, AShare](const QJsonObject &) {
        if (ASuccess)
            ASuccess(MessageStrs[AShare ? msgEnterpriseLibShareSucceedHint : msgEnterpriseLibUnShareSucceedHint]);
    };
    http->OnFail = std::move(AFail);
    http->Post();
}

void TComStyleLibraryCloudManager::ShareToMembers(QObject *AOwner, const TLibraryRec *ALibRec,
                                                  const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess,
                                                  TFailProc AFail)
{
    Share(AOwner, ALibRec, UBrimEnterpriseType::MembersToEmails(AMembers), true, std::move(ASuccess), std::move(AFail));
}

// AEmail is sent unchanged in the same "emails" parameter that carries the text built from a
// member list.
void TComStyleLibraryCloudManager::ShareToMemberByEmail(QObject *AOwner, const TLibraryRec *ALibRec,
                                                        const QString &AEmail, TTextProc ASuccess, TFailProc AFail)
{
    Share(AOwner, ALibRec, AEmail, true, std::move(ASuccess), std::move(AFail));
}

// Differs from ShareToMembers only in the false flag, which selects the unshare URL and its
// message.
void TComStyleLibraryCloudManager::RemoveShareMembers(QObject *AOwner, const TLibraryRec *ALibRec,
                                                      const QList<TEnterpriseMember> &AMembers, TTextProc ASuccess,
                                                      TFailProc AFail)
{
    Share(AOwner, ALibRec, UBrimEnterpriseType::MembersToEmails(AMembers), false, std::move(ASuccess),
          std::move(AFail));
}
