/*
 * Runs one sync of the open project at a time, from trigger to callback. CheckSyncInfo filters the
 * run by login, project state and options, StartPreSync sends the file's digests, ParseSyncInfo
 * sorts the reply into push, pull, conflict or no difference, and the progress dialog starts
 * DoPush or DoPull. Everything compares and sends the file on disk, so pending changes are saved
 * first. FRun numbers the runs, and replies check their captured number so that a late one does
 * not alter the project. FIsRuning blocks a second run; FRunEnded keeps the callback from firing
 * twice.
 */
#include "cloud/UPersonalCloudManager.h"

#include "preview/FormReleaseAlert.h"
#include "resources/UURLHelper.h"

#include "cloud/FormCloudProgress.h"
#include "cloud/UCloudStateManager.h"
#include "cloud/UCloudUtils.h"
#include "cloud/UCloudZip.h"
#include "dialogs/UAlert.h"
#include "editor/UBrimPageWorker.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

namespace {

QString CloudManagerErrorText(const std::exception &AError)
{
    if (const auto *e = dynamic_cast<const EBrimError *>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// A value that is no array gives an empty list. An item without a name gives an empty string,
// which MakePatchFile skips and Meger refuses.
QStringList CloudNamesOf(const QJsonValue &AList)
{
    QStringList names;
    for (const QJsonValue &v : AList.toArray())
        names << v.toObject().value(QStringLiteral("name")).toString();
    return names;
}

bool CloudHasEntries(const QJsonObject &AIndex, const char *AList)
{
    const QJsonValue v = AIndex.value(QLatin1String(AList));
    return v.isArray() && !v.toArray().isEmpty();
}

} // namespace

TCloudProjectSyncManager::TCloudProjectSyncManager(QWidget *AMainForm) : QObject(nullptr), FMainForm(AMainForm)
{
    // The timer repeats the existence check after a failed one; DoCheckProjectExistCloud starts
    // and stops it. A tick may come when no document is open, hence the test inside.
    FCheckTimer = new QTimer(this);
    FCheckTimer->setInterval(CheckInterval);
    connect(FCheckTimer, &QTimer::timeout, this, [this] {
        if (FProjectManager && FProjectManager->Document())
            DoCheckProjectExistCloud(ProjectID(), ProjectName());
    });
}

// The wait panel is parented to the main form, so it would outlive this object if it were not
// deleted here. The patch folder may remain from a push still under way.
TCloudProjectSyncManager::~TCloudProjectSyncManager()
{
    HideWaitPanel();
    DropPatchFolder();
}

void TCloudProjectSyncManager::SetProjectManager(TProjectManager *AValue)
{
    // Without a project the repeated check has nothing to ask about.
    if (!AValue)
        FCheckTimer->stop();
    FProjectManager = AValue;
}

// Passing null, or the worker's own destruction, ends the running flag and returns the project
// state to none.
void TCloudProjectSyncManager::SetPageWorker(TBrimPageWorker *AValue)
{
    // The former worker must be disconnected first: its later destruction would otherwise clear
    // the pointer and state that belong to the new one.
    if (FPageWorker)
        disconnect(FPageWorker, &QObject::destroyed, this, nullptr);
    FPageWorker = AValue;
    // A new worker gets a fresh count of three failed existence checks.
    FCheckCount = 0;
    if (!AValue) {
        FIsRuning = false;
        SetProjectState(cpsNone);
        return;
    }
    // Kept for the demo project's publish information in ValidateLimit.
    FOpenProjectPlatform = AValue->ProjectParams().BrimPlatform;
    connect(AValue, &QObject::destroyed, this, [this] {
        FPageWorker = nullptr;
        FIsRuning = false;
        SetProjectState(cpsNone);
    });
}

QString TCloudProjectSyncManager::ProjectID() const
{
    return FProjectManager ? FProjectManager->ID() : QString();
}

QString TCloudProjectSyncManager::ProjectName() const
{
    return FProjectManager ? FProjectManager->Name() : QString();
}

// The new value is stored before OnStateChange runs, so a handler reads the new state. Setting the
// same state again notifies nobody.
void TCloudProjectSyncManager::SetProjectState(TCloudProjectState AValue)
{
    const bool changed = FProjectState != AValue;
    FProjectState = AValue;
    if (changed && OnStateChange)
        OnStateChange();
}

void TCloudProjectSyncManager::MarkProjectStateToChange()
{
    SetProjectState(cpsModify);
}

void TCloudProjectSyncManager::MarkProjectStateToCreateNew()
{
    SetProjectState(cpsNone);
}

// ---------------------------------------------------------------- the run

void TCloudProjectSyncManager::CheckSyncInfo(TSyncTrigger ATrigger, std::function<void()> ACallBack)
{
    if (FIsRuning) {
        // One run at a time; the caller still hears that this one ended.
        if (ACallBack)
            ACallBack();
        return;
    }
    // Raised before any request goes out, so that replies belonging to the previous run no longer
    // count as current.
    ++FRun;
    FRunEnded = false;
    FCallBack = std::move(ACallBack);
    FSyncTrigger = ATrigger;
    if (!FProjectManager || !FProjectManager->Document())
        return;
    // Nobody logged in: a manual run may ask for a login; opening and closing never wait for one.
    const bool interactive = ATrigger == stCustom || ATrigger == stPublish;
    // With a non-interactive trigger a missing login ends the run at once through the callback, so
    // opening or closing a project is not held up.
    if (!TUserManager::HasInstance() || !TUserManager::I().CheckLogin(interactive)) {
        DoCallBack();
        return;
    }
    Log()->Info(QStringLiteral("TCloudProjectSyncManager.ValidateLimit"));
    // A publish run refused here does not get its callback; the other triggers do, since their
    // callers go on regardless.
    if (!ValidateLimit()) {
        FIsRuning = false;
        if (ATrigger != stPublish)
            DoCallBack();
        return;
    }
    if (ATrigger == stClose) {
        Log()->Info(QStringLiteral("TCloudProjectSyncManager.ValidateNeedSyncBeforClose"));
        // Asked after ValidateLimit, which has already saved the project. A "no" ends through
        // DoCallBack, so CloseProjectCallBack does not run on this path.
        if (!ValidateNeedSyncBeforClose()) {
            DoCallBack();
            return;
        }
    }
    if (ATrigger == stOpen) {
        Log()->Info(QStringLiteral("TCloudProjectSyncManager.DoCheckProjectExistCloud"));
        // With the prompt switched off, opening just refreshes the cloud record. The check runs on
        // by itself and the callback does not wait for its answer.
        if (!GetAppOption()->IsPromptySyncWithOpenProject) {
            DoCheckProjectExistCloud(ProjectID(), ProjectName());
            DoCallBack();
            return;
        }
        // Hashing every entry of a big file costs; a project the cloud does
        // not hold has nothing to compare with, so the file is hashed only
        // once the service says it holds a copy.
        FIsRuning = true;
        // Captured by value, because FRun may have moved on by the time the answer arrives.
        const int run = FRun;
        // Repeats from the timer pass no closure, so this one answers the first request and is not
        // called again by a retry.
        DoCheckProjectExistCloud(ProjectID(), ProjectName(), [this, run](bool AAnswered, bool AExists) {
            if (!IsCurrentRun(run) || FRunEnded)
                return;
            // The document may have been closed while the request was out, and InitProjectInfo
            // dereferences it. The empty text is not shown, because failures on opening stay
            // silent.
            if (!AAnswered || !FProjectManager || !FProjectManager->Document()) {
                GetSyncInfoFailed(QString());
                return;
            }
            if (!AExists) {
                // What the comparison says of a project never uploaded: all
                // of it is to go up, which opening leaves to the user.
                SetProjectState(cpsModify);
                FinishSync();
                return;
            }
            StartPreSync();
        });
        return;
    }
    if (interactive)
        ShowWaitPanel();
    StartPreSync();
}

// Callers must have made sure that a document is open. Reading and hashing the file happens here
// synchronously; only the request itself is asynchronous.
void TCloudProjectSyncManager::StartPreSync()
{
    try {
        // Comes before the request because PreSync sends the information gathered here, digests
        // included.
        InitProjectInfo();
        FIsRuning = true;
        Log()->Info(QStringLiteral("TCloudProjectSyncManager.Start GetSyncInfo"));
        const int run = FRun;
        TCloudRequest::PreSync(
            this, FProjectInfo, ProjectID(),
            [this, run](const QJsonObject &AReply) {
                if (IsCurrentRun(run))
                    GetSyncInfoSuccess(AReply);
            },
            [this, run](const QString &AText) {
                if (IsCurrentRun(run))
                    GetSyncInfoFailed(AText);
            });
    } catch (const std::exception &e) {
        // Reached when the file cannot be read or hashed, or is gone by the time PreSync looks. No
        // reply will come, so the flag, the panel and the callback are settled here.
        FIsRuning = false;
        HideWaitPanel();
        ShowMessage(CloudManagerErrorText(e));
        DoCallBack();
    }
}

// True means that the project has a file and that pending changes were saved to it. The comparison
// hashes the file on disk, so an unsaved change would be missed.
bool TCloudProjectSyncManager::ValidateLimit()
{
    if (FIsRuning)
        return false;
    // The demo is refused for each trigger; a publish run is first shown the ready-made address.
    if (FProjectManager->FileName() == TProjectManager::DemoProjectFileName()) {
        // The demo project is published already: its address, no cloud copy.
        if (FSyncTrigger == stPublish && OnShowPublishComplete) {
            TCloudProjectInfo demo;
            demo.Name = ProjectName();
            demo.key = DemoPublishViewCode;
            demo.platform = FOpenProjectPlatform;
            demo.ShareURL = TURLHelper::DemoHost() + QStringLiteral("/demo/index.html");
            demo.PublishedState = true;
            OnShowPublishComplete(demo);
        }
        return false;
    }
    // The shown page's components go into the document for a save that may
    // follow. Opening saves only a document that is already modified: an
    // untouched one is not written out again just to be checked.
    if (FPageWorker && (FSyncTrigger != stOpen || FProjectManager->CanSave()))
        FPageWorker->SavePageComsData(true);
    bool answer = true;
    // A project without a file of its own has nothing to compare. Publishing explains this,
    // opening stays silent, and the other triggers offer to save under a new name, whose result
    // then decides.
    if (FProjectManager->FileName().isEmpty() || FProjectManager->CanSaveAs()) {
        const QString text = MessageStrs[msgCloudSyncIsNewProjectAlert];
        switch (FSyncTrigger) {
        case stPublish:
            ShowMessage(text);
            return false;
        case stOpen:
            return false;
        default:
            // Without a project UI nobody can agree, which counts as a "no".
            if (!ProjectUI() || ProjectUI()->YesNo(text, QString()) != BrimResultYes)
                return false;
            return FProjectManager->SaveAs();
        }
    }
    // A project with nothing to save passes as it is; otherwise a failed save stops the run.
    if (answer && FProjectManager->CanSave())
        answer = FProjectManager->Save();
    return answer;
}

// The question is put only if the option is on, the state manager wants a push at closing and the
// project is marked modified. Missing one of the three, closing goes on without a sync.
bool TCloudProjectSyncManager::ValidateNeedSyncBeforClose()
{
    TAppOption *options = GetAppOption();
    if (!options->IsPromptSyncWithClose || !TCloudStateManager::I().IsNeedPushWhenClosing(ProjectID(), ProjectName())
        || FProjectState != cpsModify)
        return false;
    // Passed to the prompt, which may change it.
    bool askAgain = true;
    bool yes = false;
    if (OnAskSyncBeforeClose) {
        yes = OnAskSyncBeforeClose(askAgain);
    } else {
        const int result = TAlert::PromptAgain({TDialogButtonType::BtYes, TDialogButtonType::BtNo},
                                               MessageStrs[msgEnterpriseProjectCloseSyncQuery], askAgain);
        yes = result == mrYes || result == mrOk;
    }
    // Stored whatever the answer was, so a user who answers "no" and declines further prompts is
    // not asked at the next closing.
    options->IsPromptSyncWithClose = askAgain;
    return yes;
}

void TCloudProjectSyncManager::InitProjectInfo()
{
    FProjectInfo.Name = ProjectName();
    FProjectInfo.Path = FProjectManager->FileName();
    FProjectInfo.platform = FProjectManager->Document()->ProjectParam()->Params.BrimPlatform;
    // Reads the whole file and throws when it is damaged; StartPreSync catches that.
    FProjectInfo.IndexJson = TZIPManager::RetrievalMD5(ReadProjectFile(FProjectInfo.Path));
}

// Picks the ending for a comparison. No difference finishes the run; some trigger and result pairs
// end it silently; what remains goes to the dialog, where the user decides.
void TCloudProjectSyncManager::GetSyncInfoSuccess(const QJsonObject &AReply)
{
    Log()->Debug(QStringLiteral("TCloudProjectSyncManager.GetSyncInfo Success"));
    HideWaitPanel();
    ParseSyncInfo(AReply);
    // Any difference counts as modified. The branch for no difference overrides this at once.
    SetProjectState(cpsModify);
    const TCloudCheckedState state = FCheckdState;
    if (state == csNone) {
        SetProjectState(cpsFinish);
        if (FSyncTrigger == stCustom)
            ShowMessage(MessageStrs[msgCloudProjectNoDiff]);
        if (FSyncTrigger == stPublish)
            DoCallBack();
        else
            FinishSync();
        return;
    }
    // Opening leaves an upload to the user, and closing does not bring cloud changes into a
    // project that is going away. For example, a conflict found while closing ends the run without
    // a dialog.
    if ((FSyncTrigger == stOpen && state == csPush) || (FSyncTrigger == stClose && state != csPush)) {
        FinishSync();
        return;
    }
    if (FSyncTrigger == stOpen && state == csPull && !GetAppOption()->IsPromptySyncWithOpenProject) {
        DoPull(this, FProjectInfo);
        return;
    }
    DoShowSyncProgressForm(state);
}

// Only runs the user asked for show the error. A publish run ends without its callback, so
// whatever was to follow the sync does not go on.
void TCloudProjectSyncManager::GetSyncInfoFailed(const QString &AText)
{
    Log()->Debug(QStringLiteral("TCloudProjectSyncManager.GetSyncInfo Error"));
    HideWaitPanel();
    if (FSyncTrigger == stPublish || FSyncTrigger == stCustom)
        ShowSyncError(AText);
    if (FSyncTrigger == stPublish)
        FIsRuning = false;
    else
        DoCallBack();
}

// A push counts only if its index lists added or updated entries, whereas the mere presence of a
// pull object counts. A reply with one added entry and no pull gives csPush; the same reply with a
// pull object, even an empty one, gives csConflict.
void TCloudProjectSyncManager::ParseSyncInfo(const QJsonObject &AReply)
{
    // Cleared first so that entry lists from an earlier run cannot reach DoPush or DoPull.
    FPushIndex = QJsonObject();
    FPullIndex = QJsonObject();
    bool push = false;
    bool pull = false;
    const QJsonValue pushValue = AReply.value(QStringLiteral("push"));
    if (pushValue.isObject()) {
        const QJsonObject index = pushValue.toObject().value(QStringLiteral("index")).toObject();
        if (CloudHasEntries(index, "added") || CloudHasEntries(index, "updated")) {
            FPushIndex = pushValue.toObject();
            push = true;
        }
    }
    const QJsonValue pullValue = AReply.value(QStringLiteral("pull"));
    if (pullValue.isObject()) {
        FPullIndex = pullValue.toObject();
        pull = true;
    }
    FCheckdState = push && pull ? csConflict : push ? csPush : pull ? csPull : csNone;
    FProjectInfo.ID = AReply.value(QStringLiteral("ID")).toString();
    FProjectInfo.PageCount = AReply.value(QStringLiteral("latestVersionPageCount")).toInt();
    // A missing or zero time becomes an invalid QDateTime; converting it would show a date in
    // 1970. Positive values are UTC seconds, turned into local time.
    const qint64 seconds = AReply.value(QStringLiteral("latestVersionTime")).toInteger();
    FProjectInfo.SetLatestVersionTime(seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime()
                                                  : QDateTime());
}

// Blocks until the dialog closes. The transfer's replies arrive in the dialog's own event loop, so
// members may have changed by the time it returns.
void TCloudProjectSyncManager::DoShowSyncProgressForm(TCloudCheckedState AState)
{
    TLocalProjectInfo local;
    local.Name = ProjectName();
    local.PageCount = FProjectManager->Document() ? FProjectManager->Document()->GetAllPageCount() : 0;
    local.LastUpdateTime = QFileInfo(FProjectManager->FileName()).lastModified();
    auto *dialog = new TForm_CloudProgress(FMainForm);
    dialog->OnPull = [this](QObject *AOwner, const TCloudProjectInfo &AInfo) { DoPull(AOwner, AInfo); };
    dialog->OnPush = [this](QObject *AOwner, const TCloudProjectInfo &AInfo, const QString &AComment) {
        DoPush(AOwner, AInfo, AComment);
    };
    dialog->SetCloudProjectInfo(FProjectInfo);
    dialog->SetLocalProjectInfo(local);
    // Only a publish with a plain push starts by itself. A pull or a conflict would overwrite
    // something, so it waits for the user's choice.
    dialog->SetAutoStart(FSyncTrigger == stPublish && AState == csPush);
    dialog->SetCheckedState(AState);
    FSyncProgressForm = dialog;
    // Holds the dialog weakly, because progress may still be reported after it is gone.
    FSyncProgressProc = [dialog = QPointer<TForm_CloudProgress>(dialog)](int APercent) {
        if (dialog)
            dialog->OnProgress(APercent);
    };
    // Taken before the modal loop, in which another run may begin; the check afterwards then
    // leaves that run alone.
    const int run = FRun;
    const int result = OnShowSyncProgressForm ? OnShowSyncProgressForm(dialog) : dialog->exec();
    // Both members are cleared before the dialog is deleted, so later replies find no dialog to
    // address.
    FSyncProgressProc = nullptr;
    FSyncProgressForm = nullptr;
    delete dialog;
    if (!IsCurrentRun(run))
        return;
    // A cancelled publish drops the callback before the run ends, so that ending it does not carry
    // the publish on.
    if (FSyncTrigger == stPublish && result != mrOk && result != mrYes) {
        FCallBack = nullptr;
        FinishSync();
        return;
    }
    // If a pull has already ended the run, FRunEnded keeps this second call from repeating the
    // callbacks.
    QTimer::singleShot(10, this, [this, run] {
        if (IsCurrentRun(run))
            FinishSync();
    });
}

// Does nothing when no dialog is shown. The delay lets the calling closure finish before exec
// returns and the dialog is deleted; the weak pointer covers a dialog that went away in the
// meantime.
void TCloudProjectSyncManager::DoCloseSyncProgressForm(int AModalResult)
{
    if (!FSyncProgressForm)
        return;
    FSyncProgressForm->SetFormCanClose(true);
    const QPointer<TForm_CloudProgress> dialog = FSyncProgressForm;
    QTimer::singleShot(10, this, [dialog, AModalResult] {
        if (dialog)
            dialog->done(AModalResult);
    });
}

namespace {
constexpr qint64 KCloudMaxUploadPatchBytes = 256LL * 1024 * 1024;
qint64 GCloudMaxUploadPatchBytes = KCloudMaxUploadPatchBytes;
} // namespace

qint64 TCloudProjectSyncManager::MaxUploadPatchBytes()
{
    return GCloudMaxUploadPatchBytes;
}

// Zero or a negative value restores the default of 256 MiB, which is 268,435,456 bytes.
void TCloudProjectSyncManager::SetMaxUploadPatchBytes(qint64 AValue)
{
    GCloudMaxUploadPatchBytes = AValue > 0 ? AValue : KCloudMaxUploadPatchBytes;
}

void TCloudProjectSyncManager::DropPatchFolder()
{
    FPatchDir.reset(); // removes the folder with the patch in it
}

// Packs the added and updated entries into a temporary patch, applies the size limits and uploads
// it. Each refusal before the upload deletes the patch and closes the dialog as cancelled, which
// lets DoShowSyncProgressForm end the run.
void TCloudProjectSyncManager::DoPush(QObject *AOwner, const TCloudProjectInfo &AProjectInfo, const QString &AComment)
{
    Q_UNUSED(AOwner)
    QStringList names;
    const QJsonObject index = FPushIndex.value(QStringLiteral("index")).toObject();
    names << CloudNamesOf(index.value(QStringLiteral("added"))) << CloudNamesOf(index.value(QStringLiteral("updated")));
    Log()->Info(QStringLiteral("TCloudProjectSyncManager.DoPush Project Name = ") + AProjectInfo.Name);
    QString patchFile;
    try {
        DropPatchFolder();
        // A member rather than a local, because the upload is given the file's path and goes on
        // after this function has returned.
        FPatchDir = std::make_unique<QTemporaryDir>();
        if (!FPatchDir->isValid())
            throw EInOutError(FPatchDir->errorString());
        patchFile = FPatchDir->filePath(QStringLiteral("patch.zip"));
        TZIPManager::MakePatchFile(ReadProjectFile(FProjectManager->FileName()), names, patchFile);
    } catch (const std::exception &e) {
        DropPatchFolder();
        ShowSyncError(CloudManagerErrorText(e));
        DoCloseSyncProgressForm(mrCancel);
        return;
    }
    // The hard limit allows no override. A patch of exactly the limit still passes.
    if (QFileInfo(patchFile).size() > MaxUploadPatchBytes()) {
        DropPatchFolder();
        ShowSyncError(MessageStrs[msgCloudUploadTooLarge]);
        DoCloseSyncProgressForm(mrCancel);
        return;
    }
    const int pages = FProjectManager->Document() ? FProjectManager->Document()->GetAllPageCount() : 0;
    // Either measure is enough to ask: a small patch of a project with very many pages needs
    // consent too. Without a project UI the push is given up.
    if (QFileInfo(patchFile).size() > MaxQuietPatchBytes || pages > MaxQuietPages) {
        if (!ProjectUI() || ProjectUI()->YesNo(MessageStrs[msgCloudProjectIsTooLarge], QString()) != BrimResultYes) {
            DropPatchFolder();
            DoCloseSyncProgressForm(mrCancel);
            return;
        }
    }
    const int run = FRun;
    // Copied for the closures, since another project may be open when the reply arrives.
    const QString projectID = ProjectID();
    const QString name = AProjectInfo.Name;
    TCloudRequest::Push(
        this, name, patchFile, projectID, FPushIndex, AComment,
        [this, run, projectID, name](const QJsonObject &AReply) {
            DropPatchFolder();
            if (!IsCurrentRun(run))
                return;
            FProjectInfo.ID = AReply.value(QStringLiteral("ID")).toString();
            SetProjectState(cpsFinish);
            // Ties the local project ID to the ID the service answered with.
            TCloudStateManager::I().AddRecord(projectID, FProjectInfo.ID, name);
            // Publishing closes the dialog with mrOk, the result that keeps its callback alive.
            // For other triggers the dialog stays and shows completion.
            if (FSyncTrigger == stPublish)
                DoCloseSyncProgressForm(mrOk);
            else if (FSyncProgressForm)
                FSyncProgressForm->Complete();
        },
        [this, run](const QString &AText) {
            DropPatchFolder();
            if (!IsCurrentRun(run))
                return;
            // The detail goes to the log; the user sees the general disconnect message below.
            Log()->Error(QStringLiteral("TCloudProjectSyncManager.Push Error ") + AText);
            // The dialog closes; the run ends once it has (not here as well).
            DoCloseSyncProgressForm(mrCancel);
            FIsRuning = false;
            ShowMessage(MessageStrs[msgCloudSyncErrorByDisconnect]);
        },
        [this](int APercent) {
            if (FSyncProgressProc)
                FSyncProgressProc(APercent);
        });
}

// Two requests in sequence: Pull answers with an ID and an address, and DownloadPatch fetches the
// archive from that address. The merge, the reload and the end of the run all happen in the second
// reply.
void TCloudProjectSyncManager::DoPull(QObject *AOwner, const TCloudProjectInfo &AProjectInfo)
{
    Q_UNUSED(AOwner)
    Log()->Info(QStringLiteral("TCloudProjectSyncManager.DoPull || ") + AProjectInfo.ID);
    const int run = FRun;
    const QString projectID = ProjectID();
    const QString name = ProjectName();
    // Copied before the requests, because the next comparison clears FPullIndex.
    const QStringList removed =
        CloudNamesOf(FPullIndex.value(QStringLiteral("index")).toObject().value(QStringLiteral("removed")));
    TCloudRequest::Pull(
        this, AProjectInfo, projectID, FPullIndex,
        [this, run, projectID, name, removed](const QJsonObject &AReply) {
            if (!IsCurrentRun(run))
                return;
            FProjectInfo.ID = AReply.value(QStringLiteral("ID")).toString();
            Log()->Info(QStringLiteral("TCloudProjectSyncManager.DoDownloadPatch || ") + FProjectInfo.ID);
            TCloudRequest::DownloadPatch(
                this, AReply.value(QStringLiteral("URL")).toString(),
                [this, run, projectID, name, removed](const QByteArray &ABytes) {
                    // Checked again, since a new run may have started during the download and this
                    // patch must not reach its project.
                    if (!IsCurrentRun(run))
                        return;
                    try {
                        TCloudStateManager::I().AddRecord(projectID, FProjectInfo.ID, name);
                        // Throws before the state changes or the project reloads, so a failed
                        // merge leaves the open document as it was and the catch marks the dialog
                        // as failed.
                        MergePatchIntoProjectFile(ABytes, removed);
                        SetProjectState(cpsFinish);
                        if (FSyncProgressForm)
                            FSyncProgressForm->Complete();
                        // The handler replaces the built-in reload. One of the two must follow the
                        // merge, or the open document would still show the old content.
                        if (OnReloadProject)
                            OnReloadProject();
                        else if (FProjectManager)
                            FProjectManager->ReloadProject();
                        FinishSync();
                    } catch (const std::exception &e) {
                        ShowSyncError(CloudManagerErrorText(e));
                    }
                },
                [this, run](const QString &) {
                    if (IsCurrentRun(run))
                        ShowSyncError(MessageStrs[msgCloudProjectDownloadFailedHint]);
                },
                [this](int APercent) {
                    if (FSyncProgressProc)
                        FSyncProgressProc(APercent);
                });
        },
        [this, run](const QString &AText) {
            if (IsCurrentRun(run))
                ShowSyncError(AText);
        });
}

// Merges in memory, backs up the current file, then replaces it. Throws if any of the three steps
// fails.
void TCloudProjectSyncManager::MergePatchIntoProjectFile(const QByteArray &APatch, const QStringList &ARemoved)
{
    if (!FProjectManager || FProjectManager->FileName().isEmpty())
        throw ETalvikError(MessageStrs[msgCloudMergerPatchError]);
    const QString path = FProjectManager->FileName();
    // Kept outside the try block: Meger has reported its own failure and chosen its text, which
    // the handler below would replace with the general one.
    const QByteArray merged = TZIPManager::Meger(ReadProjectFile(path), APatch, ARemoved);
    try {
        TBackupManager *backups = FProjectManager->BackupManager();
        // The backup is a condition of the overwrite. A missing backup manager counts as a failed
        // backup.
        if (!backups || !backups->ForceBackup(path, bmSynchronize))
            throw ETalvikError(QStringLiteral("The project could not be backed up."));
        // Written beside the file and renamed over it: a failure leaves the old file.
        WriteProjectFile(path, merged);
    } catch (const std::exception &e) {
        if (ProjectUI())
            ProjectUI()->SubmitErrorReport(QStringLiteral("TZIPManager.Meger"),
                                           QStringLiteral("Replace file error : ") + CloudManagerErrorText(e));
        throw ETalvikError(MessageStrs[msgCloudMergerPatchError]);
    }
}

// Asks whether the service holds the project and keeps the local record in step. It belongs to no
// run, so callers that need one check their run number in AThen.
void TCloudProjectSyncManager::DoCheckProjectExistCloud(const QString &AProjectID, const QString &AName,
                                                        std::function<void(bool AAnswered, bool AExists)> AThen)
{
    TCloudRequest::CheckProjectExists(
        this, AName, AProjectID,
        [this, AProjectID, AName, AThen](const QJsonObject &AReply) {
            // A reply without the field reads as false and removes the record.
            const bool exists = AReply.value(QStringLiteral("exist")).toBool();
            if (exists)
                TCloudStateManager::I().AddRecord(AProjectID, AReply.value(QStringLiteral("ID")).toString(), AName);
            else
                TCloudStateManager::I().RemoveRecord(AProjectID, AName);
            FCheckTimer->stop();
            if (AThen)
                AThen(true, exists);
        },
        [this, AProjectID, AName, AThen](const QString &) {
            // The waiting caller is told at the first failure, so opening a project is not delayed
            // by the repeats.
            if (AThen)
                AThen(false, false);
            ++FCheckCount;
            // Failures one and two leave the timer running; the third stops it and removes the
            // record. A timer already active is not restarted, which would push its next tick
            // back.
            if (FCheckCount < 3) {
                if (!FCheckTimer->isActive())
                    FCheckTimer->start();
            } else {
                FCheckTimer->stop();
                TCloudStateManager::I().RemoveRecord(AProjectID, AName);
            }
        });
}

// ---------------------------------------------------------------- endings

void TCloudProjectSyncManager::DoCallBack()
{
    FIsRuning = false;
    if (FRunEnded)
        return;
    // Set before the callback, which may itself call CheckSyncInfo. Setting it afterwards would
    // mark that new run as ended.
    FRunEnded = true;
    // Called through a copy, because a new run started inside the callback replaces FCallBack
    // while it is still executing.
    const std::function<void()> callBack = FCallBack;
    if (callBack)
        callBack();
}

// The ordinary end of a run: on closing, CloseProjectCallBack goes ahead of the caller's callback.
// Repeated calls are harmless, since the ended flag stops both.
void TCloudProjectSyncManager::FinishSync()
{
    FIsRuning = false;
    if (FRunEnded)
        return;
    if (FSyncTrigger == stClose && CloseProjectCallBack)
        CloseProjectCallBack();
    DoCallBack();
}

// Leaves the dialog open in its failed state. The callback is not called here; the run ends once
// the dialog has closed.
void TCloudProjectSyncManager::ShowSyncError(const QString &AText)
{
    ShowMessage(AText);
    FIsRuning = false;
    if (FSyncProgressForm)
        FSyncProgressForm->Failed();
}

void TCloudProjectSyncManager::ShowMessage(const QString &AText)
{
    if (ProjectUI())
        ProjectUI()->Ok(AText, QString());
}

void TCloudProjectSyncManager::ShowWaitPanel()
{
    // One panel at a time, and none without a main form to cover.
    if (FWaitPanel || !FMainForm)
        return;
    auto *panel = new TFullScreenAlertWindow(FMainForm);
    panel->SetPrompt(MessageStrs[msgEnterpriseProjectCheckHint], QString());
    panel->show();
    FWaitPanel = panel;
}

void TCloudProjectSyncManager::HideWaitPanel()
{
    // The guarded pointer turns null when the panel is deleted, so calling this again, or with no
    // panel shown, has no effect.
    delete FWaitPanel.data();
}
