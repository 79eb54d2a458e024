// The team sync of the open project and its page locks (the conversions
// between personal and team files are in UProjectEnterpriseHelper.cpp).
#include "UProjectEnterpriseHelper.h"

#include "FormEnterpriseSyncDlg.h"

#include "team/UEnterpriseFileManager.h"
#include "team/data/UEnterpriseData.h"
#include "team/data/UEnterpriseUtils.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/projects/UEnterpriseTeamManager.h"

#include "cloud/UCloudUtils.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/USysUtils.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "options/UBrimLakeOptions.h"
#include "pbrimlake/export/UExportHtml.h"
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "pcommon/pages/UBackupManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UBrimProjectFile.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "pcommon/pages/UProjectEvents.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectMessages.h"
#include "pcommon/pages/UProjectUserInterface.h"
#include "preview/FormReleaseAlert.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>

namespace {

TLogger *HelperLog()
{
    return TLogger::GetInstance();
}

QString HelperMsg(TBrimMessageID AID, const char *AEnglish)
{
    return ProjectMsg(AID, AEnglish);
}

// A new temporary file name: the temporary folder, a GUID and the extension.
QString HelperTempFile(const QString &AExtension)
{
    // Only a name is made, no file. A path that was never written is therefore normal, and
    // HelperRemoveTemp passes over it.
    return GetTempDir() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + AExtension;
}

// Deletes a temporary file of ours (nothing outside the temporary folder).
void HelperRemoveTemp(const QString &APath)
{
    if (APath.isEmpty())
        return;
    // Both paths are made absolute so that they compare in the same form. The added slash keeps
    // out folders that merely start alike: with "/tmp" as the folder, "/tmp/a.blk" is deleted and
    // "/tmp2/a.blk" is not.
    const QString dir = QDir(GetTempDir()).absolutePath();
    const QString path = QFileInfo(APath).absoluteFilePath();
    if (path.startsWith(dir + QLatin1Char('/')) && QFile::exists(path))
        QFile::remove(path);
}

QStringList HelperSplitIDs(const QString &AText)
{
    // Empty parts are dropped, so "a,,b," gives a and b, and an empty text gives no IDs at all.
    // Blanks around an ID are kept.
    return AText.split(u',', Qt::SkipEmptyParts);
}

} // namespace

// One synchronisation from the merge on: what its callbacks share.
struct TProjectHelper::TSyncRun
{
    // Goes only to Owner, which does not use it: the requests belong to the project manager.
    QObject *Component = nullptr;
    TSyncCheckInfo SyncInfo;
    // "mine" or "theirs"; pull and merge of one run must send the same word.
    QString ChooseStr;
    QString Comments;
    TPublishProc PublishProc;
    // The lists after the choice between the two sides. The local master list is needed for the
    // diff file only and is not kept.
    TSyncInfo PageLocal, PageRemote, MasterRemote;
    // Both temporary files belong to the run. FailRun removes them when it breaks off, AfterMerge
    // once the project file is written.
    QString JsonFilePath;
    QString PatchFilePath;
    // The pulled package, kept aside until the merge answered.
    QByteArray Pulled;
    // An index document replaces no single page entries, so DoMerge leaves it out of the patch and
    // AfterMerge hands this flag on with the bytes.
    bool PulledIsIndex = false;
    // Tells a run without a pull from one whose package happened to be empty.
    bool HasPulled = false;
};

// --- set-up ---------------------------------------------------------------------------------

TProjectHelperUI &TProjectHelper::UI()
{
    // The lambda runs once, on the first call. Callers get a reference, so a replaced member holds
    // for the rest of the process.
    static TProjectHelperUI ui = [] {
        TProjectHelperUI u;
        u.Toast = [](const QString &AText) { UEnterpriseUtils::ShowToast(AText); };
        u.Alert = [](const QString &AText) { UEnterpriseUtils::ShowAlert(AText); };
        u.AskYesNo = [](const QString &AText) {
            const int r = TAlert::YesNo(AText);
            return r == BrimResultYes || r == BrimResultOK;
        };
        u.PromptAgain = [](const QString &AText, bool &APromptAgain) {
            TAlert::PromptAgain(TDialogButtonTypes{TDialogButtonType::BtOk}, AText, APromptAgain);
        };
        u.PublishResult = [](TProjectManager *AManager, const TPublishProjectParam &AParam,
                             TSubmitHtmlOptionsProc ASubmit) { TFrm_ReleaseAlert::Show(AManager, AParam, ASubmit); };
        u.SyncDialog = [](TEnterpriseSyncState AState, const TSyncCheckInfo &ACheckInfo, const QString &ATitle) {
            TFrm_EnterpriseSyncDlg dialog(GetMainForm());
            dialog.SetSyncState(AState);
            // The first push passes an empty record, which is not given to the dialog.
            if (AState == ssSync)
                dialog.SetSyncCheckInfo(ACheckInfo);
            dialog.SetProjectName(ATitle);
            TEnterpriseSyncDialogAnswer answer;
            const int result = dialog.exec();
            // The answers are read after exec returns and while the dialog still stands on the
            // stack. They are filled in for a cancelled dialog too, so callers test Accepted
            // first.
            answer.Accepted = result == mrOk || result == mrYes;
            answer.UseMine = dialog.IsUseMine();
            answer.Comments = dialog.SyncComments();
            return answer;
        };
        u.ErrorReport = [](const QString &AModule, const QString &AMessage) {
            // Asked for at the time of the report, since there may be no user interface; the
            // report is then dropped.
            if (IProjectUserInterface *ui = ProjectUI())
                ui->SubmitErrorReport(AModule, AMessage);
        };
        return u;
    }();
    return ui;
}

void TProjectHelper::Register()
{
    // No user manager, nobody signed in and a user with an empty ID all answer the same: no user.
    RegisterCurrentUserProvider([]() -> std::optional<TBrimNodeUser> {
        if (!TUserManager::HasInstance())
            return std::nullopt;
        TUserInfo *user = TUserManager::I().CurrentUser();
        if (!user || user->ID().isEmpty())
            return std::nullopt;
        return TBrimNodeUser{user->ID(), user->NickName(), user->Email()};
    });
    // Each request for the lock service makes a new helper. That costs little, as a helper holds
    // nothing but the manager pointer.
    RegisterProjectTeamLocks(
        [](TProjectManager *AManager) -> std::unique_ptr<IProjectTeamLocks> { return std::make_unique<TProjectHelper>(AManager); });
}

QObject *TProjectHelper::Owner(QObject *) const
{
    // The answers of a sync concern this project only: they are dropped with
    // the project manager, whoever started the sync.
    return FManager->RequestOwner();
}

bool TProjectHelper::DocumentHasTeam() const
{
    return FManager && FManager->Document() && FManager->Document()->EnterpriseParams();
}

QString TProjectHelper::SyncID() const
{
    // Empty both for a document without team fields and for a project never uploaded. Where the
    // difference matters, DocumentHasTeam is asked first.
    return DocumentHasTeam() ? FManager->Document()->EnterpriseParams()->SyncID : QString();
}

void TProjectHelper::SetSyncState(TEnterpriseProjectSyncState AState)
{
    FManager->SetEnterpriseSyncState(AState);
}

void TProjectHelper::EndOperation()
{
    // EnterpriseSync sets psoSync, and the answer may come much later in a callback. Every branch
    // that ends the sync has to come through here, or the manager would go on showing a sync as
    // running.
    FManager->SetSyncOperationState(psoNone);
}

void TProjectHelper::BackupsOn()
{
    FManager->SetBackupsEnabled(true);
}

void TProjectHelper::BackupsOff()
{
    FManager->SetBackupsEnabled(false);
}

QStringList TProjectHelper::ChangedIDs(const TSyncInfo &AInfo)
{
    // For AddPages a, b and UpdatePages b, c the result is a, b, c. RemovePages is left out: a
    // removed page has no content to extract.
    QStringList out;
    for (const QString &id : AInfo.AddPages + AInfo.UpdatePages)
        if (!out.contains(id))
            out << id;
    return out;
}

// --- extraction -------------------------------------------------------------------------------

std::unique_ptr<QBuffer> TProjectHelper::EnterpriseExtractPagesData(const QStringList &APageArray,
                                                                     const QStringList &AMasterArray)
{
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    FManager->Document()->ExtractPagesData(*stream, APageArray, AMasterArray);
    // ExtractPagesData leaves the position wherever its writing ended, so the buffer is rewound
    // for the reader.
    stream->seek(0);
    return stream;
}

QString TProjectHelper::WriteIndexCopy()
{
    // Takes the index from the project file on disk, not from edits still in memory;
    // EnterpriseSync has saved by then. On success the caller owns the temporary file and must see
    // to its deletion. On failure nothing is left behind and the exception goes on to the caller.
    const QString path = HelperTempFile(QStringLiteral(".blk"));
    try {
        QByteArray bytes = ReadProjectFile(FManager->FileName());
        // The buffer works directly on bytes, which therefore has to be declared first and outlive
        // it.
        QBuffer project(&bytes);
        project.open(QIODevice::ReadOnly);
        std::unique_ptr<QBuffer> index = FManager->Document()->EnterpriseGetMainIndexFilePath(project);
        if (!index)
            throw ETalvikError(QStringLiteral("The project has no index document."));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        if (!WriteFileAtomic(path, index->data(), &error))
            throw ETalvikError(QStringLiteral("The index copy cannot be written: ") + error);
        return path;
    } catch (...) {
        // Catches everything, so a half-made copy is removed whatever was thrown, and then
        // rethrows the same exception.
        HelperRemoveTemp(path);
        throw;
    }
}

// --- synchronisation --------------------------------------------------------------------------

void TProjectHelper::EnterpriseSync(QObject *AComponent, TPublishProc APublishProc)
{
    // Saves first, then chooses the way by the sync ID. Up to the line that sets psoSync, a return
    // or an exception leaves no operation to end.
    TBrimDocument *doc = FManager->Document();
    if (!doc || !doc->EnterpriseParams())
        return;
    if (FManager->CanSaveAs()) {
        // A new team project is first saved into the team folder.
        try {
            // Kept before the name changes, because the save-as event reports the old name.
            const QString old = FManager->FileName();
            const QString path = TEnterpriseFileManager::I().MakeFilePath(doc->ProjectParam()->Title, FManager->ID(),
                                                                         doc->EnterpriseParams()->SyncID);
            QDir().mkpath(QFileInfo(path).absolutePath());
            FManager->SaveProjectToFile(path, sstNormal);
            // The presence of the file decides whether the save worked; the call's own result is
            // not looked at.
            if (!QFileInfo::exists(path))
                throw ETalvikError(QStringLiteral("The team file was not written."));
            // The manager and the team manager both get the new path before the event is raised,
            // so its listeners find them in agreement.
            FManager->SetTeamFileName(path);
            TTeamManager::Instance().SetOpenProjectFileName(path);
            FManager->Events()->DoProjectAfterSaveAs(old);
        } catch (const std::exception &e) {
            HelperLog()->Error(QStringLiteral("EnterpriseSync save into the team folder: ") + ErrorText(e));
            // The cause goes to the log; the caller gets one general text that can be shown to the
            // user.
            throw ETalvikError(HelperMsg(msgEnterpriseProjectSyncFailedHint, "Sync failed."));
        }
    }
    // A save that fails or is declined ends the sync quietly. Going on would send the older file
    // from disk.
    if (FManager->CanSave() && !FManager->Save())
        return;
    FManager->SetSyncOperationState(psoSync);
    // The service gives a project its ID with the first upload. An empty one means there is
    // nothing to compare with yet.
    if (SyncID().isEmpty())
        EnterprisePush(AComponent, std::move(APublishProc));
    else
        EnterpriseCheck(AComponent, std::move(APublishProc));
}

void TProjectHelper::DoSetAuthorToCurrentUser()
{
    const std::optional<TBrimNodeUser> user = CurrentNodeUser();
    // Nobody signed in, or an ID that is not a number, gives author 0.
    const int me = user ? user->MemberID.toInt() : 0;
    TBrimDocument *doc = FManager->Document();
    doc->EnterpriseParams()->Author = me;
    for (TBrimAbstractNode *n : doc->MainModule()->GetAllVisibleNodes(false))
        if (n->Author() != me)
            n->SetAuthor(me);
    // The modified mark is set without telling listeners, then Save writes the new authors out.
    // Push uploads the file from disk, so authors changed only in memory would not reach the
    // service.
    doc->SuspendNotification();
    doc->SetIsModified(true);
    doc->RestartNotification();
    FManager->Save();
}

// A team file of the team folder carries its project's service ID in its
// name once it has one: the project list finds it by that ID then, and
// no longer shows it as a second, never synchronised project.
namespace {
void HelperNameTeamFileBySyncID(TProjectManager *AManager, const QString &ASyncID)
{
    // Renaming is a convenience: where it is not possible, the sync goes on with the old name.
    const QString old = AManager->FileName();
    TEnterpriseFileManager &files = TEnterpriseFileManager::I();
    // Only a file lying directly in the team folder is renamed. One the user keeps elsewhere
    // retains its name.
    if (QFileInfo(old).absolutePath() != QFileInfo(files.GetFileFolder()).absoluteFilePath())
        return;
    const QString named =
        files.MakeFilePath(AManager->Document()->ProjectParam()->Title, AManager->ID(), ASyncID);
    // The order of the tests matters, as the rename is tried only after the first two are false. A
    // name that is already right needs no work, and another file under the new name is never
    // overwritten. Only a wanted rename that did not happen is logged.
    if (named == old || QFileInfo::exists(named) || !QFile::rename(old, named)) {
        if (named != old)
            HelperLog()->Warn(QStringLiteral("The team file keeps its name: ") + old);
        return;
    }
    // Set only after the rename on disk succeeded, so the manager never points at a file that is
    // not there.
    AManager->SetTeamFileName(named);
    TTeamManager::Instance().SetOpenProjectFileName(named);
    AManager->Events()->DoProjectAfterSaveAs(old);
}
} // namespace

void TProjectHelper::EnterprisePush(QObject *AComponent, TPublishProc APublishProc)
{
    // The default answer is not accepted, so without a dialog nothing is uploaded.
    const TEnterpriseSyncDialogAnswer answer =
        UI().SyncDialog ? UI().SyncDialog(ssPush, TSyncCheckInfo(), FManager->Document()->ProjectParam()->Title)
                        : TEnterpriseSyncDialogAnswer();
    if (!answer.Accepted) {
        EndOperation();
        return;
    }
    // Comes after the consent: a cancelled upload leaves the authors unchanged.
    DoSetAuthorToCurrentUser();
    EnterpriseShowAlert(HelperMsg(msgEnterpriseProjectPushHint, "Uploading project file..."));
    // The callback captures the manager and not this, because a helper is often a temporary that
    // is gone when the reply arrives. The manager outlives the callback, which is dropped with its
    // request owner.
    TProjectManager *manager = FManager;
    TBrimEnterpriseSync().Push(
        Owner(AComponent), answer.Comments, FManager->FileName(),
        [manager, APublishProc](const QString &ASyncID, QBuffer *AStream, const TEnterpriseCallBackInfo &AInfo) {
            TProjectHelper self(manager);
            self.EnterpriseHideAlert();
            // Ends the operation on every way out of the callback. It is declared after self and
            // so is destroyed before it. A publish procedure called below still runs with the sync
            // marked as active.
            auto end = qScopeGuard([&self] { self.EndOperation(); });
            // With code 0 and no index there is no server text to show, so the general upload
            // message is used.
            if (AInfo.Code != 0 || !AStream || !manager->Document()) {
                UI().Toast(AInfo.Code != 0 ? AInfo.ServerMessage
                                           : HelperMsg(msgEnterpriseProjectUploadFailedHint, "Failed to upload file."));
                self.BackupsOn();
                return;
            }
            try {
                QByteArray bytes = ReadProjectFile(manager->FileName());
                // The index is merged into this copy in memory. An exception before
                // WriteProjectFile leaves the file on disk as it was.
                QBuffer copy(&bytes);
                copy.open(QIODevice::ReadWrite);
                QBuffer index;
                index.setData(AStream->data());
                index.open(QIODevice::ReadWrite);
                manager->Document()->EnterpriseUpdateIndexData(copy, index);
                // Checked before writing, since a broken container would replace the only current
                // project file.
                if (!TProjectManager::ValidateFileFormat(copy.data()))
                    throw ETalvikError(QStringLiteral("The merged project is no project container."));
                WriteProjectFile(manager->FileName(), copy.data());
                // The sync ID is set only after the file is written. The rename needs it for the
                // new name, and the reload comes last so that it reads the file under that name.
                manager->Document()->EnterpriseParams()->SyncID = ASyncID;
                TTeamManager::Instance().SetOpenProjectID(ASyncID);
                HelperNameTeamFileBySyncID(manager, ASyncID);
                manager->ReloadProjectThrowException(false);
                self.SetSyncState(psNone);
                if (APublishProc)
                    APublishProc();
                else
                    UI().Toast(HelperMsg(msgEnterpriseProjectPushSucceedHint, "Upload successfully."));
                self.AfterPush();
            } catch (const std::exception &e) {
                HelperLog()->Error(QStringLiteral("EnterprisePush update main.blk Failed. ") + ErrorText(e));
                self.BackupsOn();
            }
        });
}

void TProjectHelper::AfterPush()
{
    // After the first upload the uploader keeps all visible pages locked. Pages p1 and p2 go out
    // in one request as "p1,p2".
    QStringList ids;
    for (TBrimAbstractNode *n : FManager->Document()->MainModule()->GetAllVisibleNodes(false))
        ids << n->ID();
    // A project without pages sends no request, as there would be no ID to lock.
    if (ids.isEmpty())
        return;
    const QString text = ids.join(u',');
    TProjectManager *manager = FManager;
    // A callback of its own is passed, so the hint about editing permission from
    // HelperPageLockReply does not appear after an upload.
    EnterpriseLockPages(text, [manager](const QString &APagesID, const TEnterpriseCallBackInfo &AInfo) {
        TProjectHelper self(manager);
        if (AInfo.Code != 0) {
            UI().Toast(AInfo.ServerMessage);
        } else if (TBrimDocument *doc = manager->Document()) {
            for (const QString &id : HelperSplitIDs(APagesID))
                if (TBrimAbstractNode *n = doc->MainModule()->FindNodeByID(id))
                    n->SetLockInfoIsMine();
            self.EnterpriseHideAlert();
        }
        // EnterpriseLockPages marked these pages as waiting. The mark has to go after a refused
        // lock too, or they would stay in that state.
        self.FreePagesLockRequest(APagesID);
    });
}

void TProjectHelper::EnterpriseCheck(QObject *AComponent, TPublishProc APublishProc)
{
    // An empty callback asks for the default handling, which puts the locks into the page tree. It
    // runs beside the check, and the check does not wait for it.
    EnterpriseGetPagesLockInfo({});
    EnterpriseShowAlert(HelperMsg(msgEnterpriseProjectCheckHint, "Checking synchronization information..."));
    BackupsOff();
    QString indexPath;
    try {
        indexPath = WriteIndexCopy();
    } catch (const std::exception &e) {
        // Nothing was sent: the project is left as before the sync.
        HelperLog()->Error(QStringLiteral("EnterpriseCheck ") + ErrorText(e));
        // Overlay, backups and operation state are all put back before the exception leaves,
        // because no callback will follow to do it.
        EnterpriseHideAlert();
        BackupsOn();
        EndOperation();
        throw ETalvikError(HelperMsg(msgEnterpriseProjectCheckSyncInfoFailedHint, "Failed to detect sync information."));
    }
    TProjectManager *manager = FManager;
    TBrimEnterpriseSync().Check(
        Owner(AComponent), indexPath, SyncID(),
        [manager, AComponent = QPointer<QObject>(AComponent)](const TSyncCheckInfo &ACheck, const QString &AFile,
                                                            const TEnterpriseCallBackInfo &AInfo,
                                                            const TPublishProc &APublish) {
            TProjectHelper(manager).EnterpriseAfterCheckComplete(AComponent.data(), ACheck, AFile, AInfo, APublish);
        },
        std::move(APublishProc));
}

void TProjectHelper::EnterpriseAfterCheckComplete(QObject *AComponent, const TSyncCheckInfo &ACheckInfo,
                                                  const QString &AFilePath, const TEnterpriseCallBackInfo &AInfo,
                                                  const TPublishProc &APublishProc)
{
    // The uploaded index copy is deleted on every way out, also when a publish or close procedure
    // throws. The path is captured by value for that.
    auto removeIndex = qScopeGuard([AFilePath] { HelperRemoveTemp(AFilePath); });
    EnterpriseHideAlert();
    // The project may have been closed while the request ran.
    if (!FManager->Document()) {
        EndOperation();
        BackupsOn();
        return;
    }
    // Code 2 is an outcome and not an error: both sides are equal, so there is no dialog, pull or
    // merge.
    if (AInfo.Code == 2) {
        BackupsOn();
        SetSyncState(psNone);
        EnterpriseGetPagesLockInfo({});
        if (APublishProc)
            APublishProc();
        else
            UI().Toast(HelperMsg(msgEnterpriseProjectSyncSucceedHint, "Sync successfully."));
        EndOperation();
        if (!APublishProc && FManager->CloseProc) {
            FManager->Document()->EnterpriseParams()->IsModified = false;
            // Copied before the call, so the function lives through its own run even if closing
            // clears or replaces CloseProc. The operation has ended already and the manager is not
            // touched afterwards.
            const std::function<void()> close = FManager->CloseProc;
            close();
        }
        return;
    }
    if (AInfo.Code != 0) {
        BackupsOn();
        SetSyncState(psNeedSync);
        EndOperation();
        UI().Alert(AInfo.ServerMessage);
        return;
    }
    bool mine = true;
    QString comments;
    // A plain download without conflicts runs without a question. The preset "mine" is then sent
    // along, but has no effect on the lists, which depend on the side only where there is a
    // conflict.
    if (ACheckInfo.IsNeedUploadData() || ACheckInfo.PageHasConflict() || ACheckInfo.MasterHasConflict()) {
        const TEnterpriseSyncDialogAnswer answer =
            UI().SyncDialog ? UI().SyncDialog(ssSync, ACheckInfo, FManager->Document()->ProjectParam()->Title)
                            : TEnterpriseSyncDialogAnswer();
        if (!answer.Accepted) {
            BackupsOn();
            EndOperation();
            if (!APublishProc && FManager->CloseProc) {
                FManager->Document()->EnterpriseParams()->IsModified = false;
                TProjectManager *manager = FManager;
                // Closes a moment later, once this callback has returned. The timer is tied to the
                // request owner and lapses with it, and CloseProc is tested again because it may
                // be gone by then.
                QTimer::singleShot(1, manager->RequestOwner(), [manager] {
                    if (manager->CloseProc) {
                        const std::function<void()> close = manager->CloseProc;
                        close();
                    }
                });
            }
            return;
        }
        mine = answer.UseMine;
        comments = answer.Comments;
    }
    EnterpriseShowAlert(HelperMsg(msgEnterpriseProjectSyncHint, "Syncing..."));
    // The version the merge may replace is kept first; without it nothing
    // is replaced.
    TBackupEntry *backup = FManager->BackupManager() ? FManager->BackupManager()->ForceBackup(bmNormal) : nullptr;
    // A project without a backup manager is treated like a failed backup: the sync stops before
    // anything is sent for merging.
    if (!backup) {
        EnterpriseHideAlert();
        SetSyncState(psNeedSync);
        EndOperation();
        BackupsOn();
        UI().Alert(HelperMsg(msgProjectReloadErrorByFailedBackup, "Errors in project backup. Failed to refresh."));
        return;
    }
    BackupsOff();
    DoExtractSyncData(AComponent, mine, comments, APublishProc, ACheckInfo);
}

void TProjectHelper::FailRun(const std::shared_ptr<TSyncRun> &ARun, const QString &AText)
{
    // The common end of a run that broke off. Either path may still be empty, for example the
    // patch before DoMerge, and is then skipped. The state goes back to psNeedSync, so the user
    // can start again.
    HelperRemoveTemp(ARun->JsonFilePath);
    HelperRemoveTemp(ARun->PatchFilePath);
    EnterpriseHideAlert();
    UI().Toast(AText);
    SetSyncState(psNeedSync);
    EndOperation();
    BackupsOn();
}

// Prepares the run and writes the diff file, then goes to the merge either directly or through a
// pull. What happens later is driven by callbacks, so this method returns while the sync is still
// running.
void TProjectHelper::DoExtractSyncData(QObject *AComponent, bool AIsMine, const QString &AComments,
                                       TPublishProc APublishProc, const TSyncCheckInfo &ACheckInfo)
{
    // Shared, because the callbacks of pull and merge outlive this call; the last of them to go
    // frees the run.
    auto run = std::make_shared<TSyncRun>();
    run->Component = AComponent;
    run->Comments = AComments;
    run->PublishProc = std::move(APublishProc);
    // Copied: the check record belongs to the caller and need not exist any longer when the pull
    // answers.
    run->SyncInfo = ACheckInfo;
    // Size guard: a long upload is asked for first.
    const qint64 size = QFileInfo(FManager->FileName()).size();
    // Either limit is enough for the question. 52428800 bytes are 50 x 1024 x 1024; a file of
    // exactly that size with 500 pages passes unasked, and one byte or one page more asks. Without
    // AskYesNo the answer is No.
    if (size > MaxSyncFileBytes || FManager->Document()->GetAllPageCount() > MaxSyncPages) {
        if (!UI().AskYesNo || !UI().AskYesNo(HelperMsg(msgCloudProjectIsTooLarge,
                                                       "The current project is overlarge. It takes a long time to "
                                                       "upload and may be interrupted in this process. Continue "
                                                       "anyway?"))) {
            // No temporary file exists yet, and declining is no failure, so this does not go
            // through FailRun and shows no toast.
            SetSyncState(psNeedSync);
            EndOperation();
            BackupsOn();
            EnterpriseHideAlert();
            return;
        }
    }
    // Refers into the run and not to the parameter, so it lives as long as the run does.
    const TSyncCheckInfo &c = run->SyncInfo;
    const TBrimEnterpriseSync::TChosenLists lists = TBrimEnterpriseSync::ChooseLists(c, AIsMine);
    run->PageLocal = lists.PageLocal;
    run->PageRemote = lists.PageRemote;
    run->MasterRemote = lists.MasterRemote;
    const TSyncInfo &masterLocal = lists.MasterLocal;
    run->JsonFilePath = HelperTempFile(QStringLiteral(".json"));
    QFile::remove(run->JsonFilePath);
    // The folder has to exist before the diff file is written; the patch file of DoMerge goes to
    // the same place.
    QDir().mkpath(QFileInfo(run->JsonFilePath).absolutePath());
    QString error;
    if (!TBrimEnterpriseSync::WriteDiffFile(run->JsonFilePath, run->PageLocal, run->PageRemote, masterLocal,
                                            run->MasterRemote, &error)) {
        HelperLog()->Error(QStringLiteral("DoExtractSyncData diff: ") + error);
        FailRun(run, HelperMsg(msgEnterpriseProjectMergeFailedHint, "Failed to merge file."));
        return;
    }
    run->ChooseStr = AIsMine ? QStringLiteral("mine") : QStringLiteral("theirs");
    // With nothing to fetch the pull is skipped and HasPulled stays false, so later steps use the
    // merge answer alone.
    if (!c.IsNeedDownloadData()) {
        DoMerge(run);
        return;
    }
    TProjectManager *manager = FManager;
    TBrimEnterpriseSync().GetPages(
        Owner(AComponent), SyncID(), run->Comments, run->ChooseStr, c.BaseVersion, run->JsonFilePath,
        [manager, run](QBuffer *AStream, bool AIsIndexFile, const TEnterpriseCallBackInfo &AInfo) {
            TProjectHelper self(manager);
            if (AInfo.Code != 0 || !AStream) {
                self.FailRun(run, AInfo.Code != 0 ? AInfo.ServerMessage
                                                  : HelperMsg(msgEnterpriseProjectGetPagesFailedHint,
                                                              "Failed to get the update package for merging the file."));
                return;
            }
            // Kept aside: it reaches the project file only with a merge that succeeded.
            QByteArray bytes = AStream->data();
            // A page package may be in an older format and is upgraded in memory first. An index
            // document is no package and passes unchanged.
            if (!AIsIndexFile) {
                QBuffer upgrade(&bytes);
                upgrade.open(QIODevice::ReadWrite);
                if (!manager->UpdatePagesDataToStream(&upgrade)) {
                    self.FailRun(run, HelperMsg(msgEnterpriseProjectMergeFailedHint, "Failed to merge file."));
                    return;
                }
                bytes = upgrade.data();
            }
            run->Pulled = bytes;
            run->PulledIsIndex = AIsIndexFile;
            run->HasPulled = true;
            self.DoMerge(run);
        });
}

void TProjectHelper::DoMerge(const std::shared_ptr<TSyncRun> &ARun)
{
    ARun->PatchFilePath = HelperTempFile(QStringLiteral(".zip"));
    try {
        // The remote lists name what the service is to receive, so their added and updated pages
        // and masters are taken from the open document. With PageRemote adding p1 and updating p2,
        // both go into the package.
        std::unique_ptr<QBuffer> package =
            EnterpriseExtractPagesData(ChangedIDs(ARun->PageRemote), ChangedIDs(ARun->MasterRemote));
        QByteArray bytes = package->data();
        // The pulled page entries go into the patch too, replacing extracted ones.
        if (ARun->HasPulled && !ARun->PulledIsIndex) {
            TBrimZipFile target;
            target.Open(bytes, true);
            TBrimZipFile pulled;
            pulled.Open(ARun->Pulled, false);
            // The entry of the same name is removed before writing, so the archive never holds it
            // twice. With A and B extracted and B and C pulled, the patch has the extracted A and
            // the pulled B and C.
            for (const QString &name : pulled.FileNames()) {
                const QByteArray entry = pulled.Read(name);
                if (target.IsExist(name))
                    target.Remove(name);
                target.Write(name, entry);
            }
            pulled.Close();
            // Close finishes the archive and returns its bytes; before that, bytes still holds the
            // package without the pulled entries.
            bytes = target.Close();
        }
        // An empty package writes no file. The path then names nothing, and Merge sends its
        // request without a file part.
        if (!bytes.isEmpty()) {
            QString error;
            if (!WriteFileAtomic(ARun->PatchFilePath, bytes, &error))
                throw ETalvikError(QStringLiteral("The patch cannot be written: ") + error);
        }
    } catch (const std::exception &e) {
        // Goes out as an error report in addition to the toast of FailRun, which shows only the
        // general text.
        UI().ErrorReport(QStringLiteral("TProjectHelper.DoExtractSyncData MakePathZip"), ErrorText(e));
        FailRun(ARun, HelperMsg(msgEnterpriseProjectMergeFailedHint, "Failed to merge file."));
        return;
    }
    TProjectManager *manager = FManager;
    TBrimEnterpriseSync().Merge(Owner(ARun->Component), SyncID(), ARun->Comments, ARun->ChooseStr,
                                ARun->SyncInfo.BaseVersion, ARun->JsonFilePath, ARun->PatchFilePath,
                                [manager, ARun](QBuffer *AStream, bool AIsIndexFile, const TEnterpriseCallBackInfo &AInfo) {
                                    TProjectHelper(manager).AfterMerge(ARun, AStream, AIsIndexFile, AInfo);
                                });
}

void TProjectHelper::AfterMerge(const std::shared_ptr<TSyncRun> &ARun, QBuffer *AStream, bool AIsIndexFile,
                                const TEnterpriseCallBackInfo &AInfo)
{
    EnterpriseHideAlert();
    // A reply with code 0 but no stream counts as failed, as does a project closed meanwhile. The
    // project file has not been touched up to here.
    if (AInfo.Code != 0 || !AStream || !FManager->Document()) {
        FailRun(ARun, AInfo.Code != 0 ? AInfo.ServerMessage
                                      : HelperMsg(msgEnterpriseProjectMergeFailedHint, "Failed to merge file."));
        return;
    }
    QStringList removals;
    // Removals of both sides are joined, each ID once: a, b and b, c give a, b, c.
    for (const QString &id : ARun->PageLocal.RemovePages + ARun->PageRemote.RemovePages)
        if (!removals.contains(id))
            removals << id;
    // The pulled package and the merge answer go into one copy of the file,
    // which replaces the file only when both applied.
    try {
        TBrimDocument *doc = FManager->Document();
        QByteArray bytes = ReadProjectFile(FManager->FileName());
        QBuffer target(&bytes);
        target.open(QIODevice::ReadWrite);
        if (ARun->HasPulled) {
            QBuffer pulled;
            pulled.setData(ARun->Pulled);
            pulled.open(QIODevice::ReadWrite);
            // The pulled package is applied first and without removals, so that the merge answer,
            // applied after it, has the last word. The removals go with that second step.
            doc->EnterpriseUpdatePagesData(target, pulled, ARun->PulledIsIndex, {});
            // The second update works on the same buffer and needs it at the start again.
            target.seek(0);
        }
        QBuffer merged;
        merged.setData(AStream->data());
        merged.open(QIODevice::ReadWrite);
        // The same upgrade as for the pulled package, and again not for an index document. A
        // refusal throws, so the copy with the pulled pages already in it is discarded.
        if (!AIsIndexFile && !FManager->UpdatePagesDataToStream(&merged))
            throw ETalvikError(QStringLiteral("The merge package cannot be brought to the current format."));
        merged.seek(0);
        doc->EnterpriseUpdatePagesData(target, merged, AIsIndexFile, removals);
        // Tests the result of both updates before it replaces the project file.
        if (!TProjectManager::ValidateFileFormat(target.data()))
            throw ETalvikError(QStringLiteral("The merged project is no project container."));
        WriteProjectFile(FManager->FileName(), target.data());
    } catch (const std::exception &e) {
        HelperLog()->Error(QStringLiteral("AfterMerge ") + ErrorText(e));
        FailRun(ARun, HelperMsg(msgEnterpriseProjectMergeFailedHint, "Failed to merge file."));
        return;
    }
    // The service has answered and the file is written, so the diff and the patch are no longer
    // needed.
    HelperRemoveTemp(ARun->JsonFilePath);
    HelperRemoveTemp(ARun->PatchFilePath);
    // When the project is about to close, the reload is left out. With a publish procedure the
    // project stays open, since publishing needs it. The function is copied before the call for
    // the same reason as after a check.
    if (!ARun->PublishProc && FManager->CloseProc) {
        FManager->Document()->EnterpriseParams()->IsModified = false;
        EndOperation();
        const std::function<void()> close = FManager->CloseProc;
        close();
        return;
    }
    try {
        // The document in memory is still the one from before the merge until this reload. The
        // sync state and the locks are set after it.
        FManager->ReloadProjectThrowException(false);
        SetSyncState(psNone);
        EnterpriseGetPagesLockInfo({});
        if (ARun->PublishProc)
            ARun->PublishProc();
        else
            UI().Toast(HelperMsg(msgEnterpriseProjectSyncSucceedHint, "Sync successfully."));
    } catch (const std::exception &e) {
        HelperLog()->Error(QStringLiteral("AfterMerge reload ") + ErrorText(e));
        // The merged file is already on disk, so a failed reload is reported by itself and not
        // handled as a failed sync.
        UI().Alert(HelperMsg(msgProjectReloadError, "Reload project exception occurred!"));
    }
    EndOperation();
    BackupsOn();
}

// --- publishing -------------------------------------------------------------------------------

void TProjectHelper::EnterprisePublishAndSync()
{
    if (!DocumentHasTeam())
        return;
    TProjectManager *manager = FManager;
    // Publishing is passed on as the publish procedure, so it runs only after a sync that
    // succeeded. A cancelled dialog or a failed merge ends without publishing.
    if (FManager->SyncState() == psNeedSync)
        EnterpriseSync(FManager->RequestOwner(), [manager] { TProjectHelper(manager).EnterprisePublish(); });
    else
        EnterprisePublish();
}

void TProjectHelper::EnterprisePublish()
{
    // The record travels as a raw pointer to one of the two callbacks. The failure callback
    // deletes it; the success path hands it on until EnterpriseShowPublishResult takes ownership.
    auto *info = new TProjectInfo();
    info->SetID(SyncID());
    info->SetIsPublished(false);
    info->SetPlatform(FManager->Document()->ProjectParam()->Params.BrimPlatform);
    EnterpriseShowAlert(HelperMsg(msgEnterpriseProjectPublishHint, "Publishing..."));
    TProjectManager *manager = FManager;
    (new TSyncManager())
        ->PublishedProject(
            FManager->RequestOwner(), info, [manager](TProjectInfo *AInfo) { TProjectHelper(manager).EnterprisePublishSucceed(AInfo); },
            [manager](const QString &AMessage, TProjectInfo *AInfo) {
                TProjectHelper(manager).EnterpriseHideAlert();
                delete AInfo;
                UI().Toast(AMessage);
            });
}

void TProjectHelper::EnterprisePublishSucceed(TProjectInfo *AInfo)
{
    // The share address shows the prototype: its package goes up before the
    // result offers to view it.
    QByteArray package;
    try {
        THtmlOptions options;
        options.Init(FManager->Document()->PreviewParam()->ShellOS(),
                     FManager->Document()->ProjectParam()->Params.BrimPlatform);
        package = BuildProjectHtmlPackage(FManager, options);
    } catch (const std::exception &e) {
        HelperLog()->Error(QStringLiteral("EnterprisePublishSucceed ") + ErrorText(e));
        UI().Toast(ErrorText(e));
    }
    // Publishing itself has succeeded by now. A package that could not be built is reported by
    // toast, and the result is shown without an upload.
    if (package.isEmpty()) {
        EnterpriseShowPublishResult(AInfo);
        return;
    }
    TProjectManager *manager = FManager;
    TCloudRequest::UploadSharePackage(
        FManager->RequestOwner(), true, AInfo->ID(), package,
        [manager, AInfo](const QJsonObject &) { TProjectHelper(manager).EnterpriseShowPublishResult(AInfo); },
        [manager, AInfo](const QString &AText) {
            UI().Toast(AText);
            TProjectHelper(manager).EnterpriseShowPublishResult(AInfo);
        });
}

void TProjectHelper::EnterpriseShowPublishResult(TProjectInfo *AInfo)
{
    EnterpriseHideAlert();
    // Takes ownership, so the record is freed on return even when no result dialog is set. The
    // dialog gets copies of the values in param.
    std::unique_ptr<TProjectInfo> info(AInfo);
    TPublishProjectParam param;
    param.ID = info->ID();
    param.Key = info->Key();
    param.URL = info->ShareURL();
    param.ShareURL = info->ShareURL();
    param.Password = info->Password();
    param.Platform = info->Platform();
    param.IsTeamProject = true;
    if (UI().PublishResult)
        UI().PublishResult(FManager, param,
                           [](const THtmlOptions &AOptions, const QString &AID, const QString &APassword,
                              std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
                               (new TSyncManager())
                                   ->SubmitHTMLConfigByCurrentProject(AOptions, AID, APassword, std::move(ASuccess),
                                                                      std::move(AFail));
                           });
}

// --- state checks -----------------------------------------------------------------------------

void TProjectHelper::EnterpriseCheckProjectSyncState()
{
    if (!DocumentHasTeam())
        return;
    // Without a sync ID or a file there is nothing to compare, so the answer is known without a
    // request.
    if (SyncID().isEmpty() || !QFileInfo::exists(FManager->FileName())) {
        SetSyncState(psNeedSync);
        return;
    }
    EnterpriseGetPagesLockInfo({});
    BackupsOff();
    QString indexPath;
    try {
        indexPath = WriteIndexCopy();
    } catch (const std::exception &e) {
        // This check is silent: a failure is only logged, the sync state stays as it was, and
        // backups are turned on again because no reply will do it.
        HelperLog()->Warn(QStringLiteral("EnterpriseCheckProjectSyncState ") + ErrorText(e));
        BackupsOn();
        return;
    }
    TProjectManager *manager = FManager;
    TBrimEnterpriseSync().Check(FManager->RequestOwner(), indexPath, SyncID(),
                                [manager](const TSyncCheckInfo &, const QString &AFile, const TEnterpriseCallBackInfo &AInfo,
                                          const TPublishProc &) {
                                    TProjectHelper self(manager);
                                    // Only code 2 means in sync. Any other code, a failed request
                                    // included, leaves the project marked as needing a sync.
                                    self.SetSyncState(AInfo.Code == 2 ? psNone : psNeedSync);
                                    self.BackupsOn();
                                    // The reply names the index copy that was uploaded; this is
                                    // the only place that deletes it after a sent state check.
                                    HelperRemoveTemp(AFile);
                                });
}

void TProjectHelper::EnterpriseCheckNewVersion(TNewVersionProc ACallBackProc)
{
    // A document without team fields asks with version 0 and an empty ID.
    const int version = DocumentHasTeam() ? FManager->Document()->EnterpriseParams()->SyncVersion : 0;
    TBrimEnterpriseSync().CheckNewVersion(FManager->RequestOwner(), SyncID(), version, std::move(ACallBackProc));
}

// --- page locks -------------------------------------------------------------------------------

void TProjectHelper::EnterpriseGetPagesLockInfo(TLockListProc ACallBackProc)
{
    TBrimDocument *doc = FManager->Document();
    if (!doc || !doc->EnterpriseParams())
        return;
    if (SyncID().isEmpty()) {
        // A project never uploaded has nobody else.
        for (TBrimAbstractNode *n : doc->MainModule()->GetAllVisibleNodes(false))
            n->SetLockInfoIsMine();
        return;
    }
    if (ACallBackProc) {
        // A caller with its own callback gets the list and decides what to do with it; the page
        // tree is not changed here.
        TBrimEnterpriseSync().GetPagesLockInfo(FManager->RequestOwner(), SyncID(), std::move(ACallBackProc));
        return;
    }
    TProjectManager *manager = FManager;
    // Taken before the request goes out. ApplyPageLocks thus gets the time of asking and not that
    // of the reply, between which locks may have changed.
    const quint64 askedAt = TBrimAbstractNode::LockClock();
    TBrimEnterpriseSync().GetPagesLockInfo(
        FManager->RequestOwner(), SyncID(),
        [manager, askedAt](const QList<TEnterprisePageLockInfo> &ALocks, const TEnterpriseCallBackInfo &AInfo) {
            TBrimDocument *d = manager->Document();
            // The document is looked up when the reply comes, as the project may have been closed
            // in between.
            if (!d)
                return;
            // A failed request leaves no page held.
            ApplyPageLocks(d->MainModule(), AInfo.Code == 0 ? ALocks : QList<TEnterprisePageLockInfo>(), askedAt);
        });
}

// A reply to locking (ALocked) or unlocking pages: the named pages take the
// new state, and the editing hint follows unless the user turned it off.
void HelperPageLockReply(TProjectManager *AManager, const QString &AIDs, const TEnterpriseCallBackInfo &AInfo,
                         bool ALocked)
{
    TProjectHelper self(AManager);
    if (AInfo.Code != 0) {
        TProjectHelper::UI().Toast(AInfo.ServerMessage);
    } else if (TBrimDocument *doc = AManager->Document()) {
        // Pages are found again by ID, so one deleted while the request ran is simply passed over.
        for (const QString &id : HelperSplitIDs(AIDs))
            if (TBrimAbstractNode *n = doc->MainModule()->FindNodeByID(id)) {
                if (ALocked)
                    n->SetLockInfoIsMine();
                else
                    n->SetDefaultLockInfo(true);
            }
        if (ALocked)
            self.EnterpriseHideAlert();
        TAppOption *options = GetAppOption();
        // A pointer to the member picks the option once for both reading and writing. For a lock
        // reply it is IsPromptLockPage, for an unlock reply IsPromptUnLockPage, so turning off one
        // hint leaves the other on.
        bool TAppOption::*prompt = ALocked ? &TAppOption::IsPromptLockPage : &TAppOption::IsPromptUnLockPage;
        if (options && options->*prompt && TProjectHelper::UI().PromptAgain) {
            bool again = true;
            TProjectHelper::UI().PromptAgain(ALocked ? HelperMsg(msgEnterpriseProjectHelperPageStartEditHint,
                                                 "One page can only be edited by one team member at a time.\r\nYou "
                                                 "have got the editing permission now. This page is no longer "
                                                 "editable for others.")
                                     : HelperMsg(msgEnterpriseProjectHelperPageEndEditHint,
                                                 "One page can only be edited by one team member at a time.\r\nYou "
                                                 "have ended editing now. This page is editable for others now."),
                             again);
            options->*prompt = again;
        }
    }
    // Stands outside the branches: the waiting mark set before sending is cleared after success
    // and failure alike.
    self.FreePagesLockRequest(AIDs);
}

void TProjectHelper::EnterpriseLockPages(const QString &APagesID, TLockProc ACallBackProc)
{
    // The pages are marked as waiting before the request is sent. The default reply clears the
    // mark; a caller that passes its own callback has to call FreePagesLockRequest itself, as
    // AfterPush does.
    SetPagesLockRequest(APagesID);
    if (ACallBackProc) {
        TBrimEnterpriseSync().LockPage(FManager->RequestOwner(), SyncID(), APagesID, std::move(ACallBackProc));
        return;
    }
    TProjectManager *manager = FManager;
    TBrimEnterpriseSync().LockPage(FManager->RequestOwner(), SyncID(), APagesID,
                                   [manager](const QString &AIDs, const TEnterpriseCallBackInfo &AInfo) {
                                       HelperPageLockReply(manager, AIDs, AInfo, true);
                                   });
}

void TProjectHelper::EnterpriseUnLockPages(const QString &APagesID)
{
    // Uses the same waiting mark as locking, cleared by HelperPageLockReply.
    SetPagesLockRequest(APagesID);
    TProjectManager *manager = FManager;
    TBrimEnterpriseSync().UnLockPage(FManager->RequestOwner(), SyncID(), APagesID,
                                     [manager](const QString &AIDs, const TEnterpriseCallBackInfo &AInfo) {
                                         HelperPageLockReply(manager, AIDs, AInfo, false);
                                     });
}

void TProjectHelper::SetPagesLockRequest(const QString &APagesID)
{
    TBrimDocument *doc = FManager->Document();
    if (!doc)
        return;
    // IDs that name no node are skipped, so a list may hold pages that no longer exist.
    for (const QString &id : HelperSplitIDs(APagesID))
        if (TBrimAbstractNode *n = doc->FindNodeByID(id))
            n->SetIsLockRequest(true);
}

void TProjectHelper::FreePagesLockRequest(const QString &APagesID)
{
    TBrimDocument *doc = FManager->Document();
    if (!doc)
        return;
    // Must get the same IDs that were marked; clearing a page that is not marked changes nothing.
    for (const QString &id : HelperSplitIDs(APagesID))
        if (TBrimAbstractNode *n = doc->FindNodeByID(id))
            n->SetIsLockRequest(false);
}

bool TProjectHelper::IsCurrentUserGuest() const
{
    return TAccessManager::I().UserRole() == erGuest;
}

void TProjectHelper::EnterpriseFreeUserAllLockPages(bool AIsNeedGetLockInfo)
{
    // A project never uploaded has no ID under which the service could hold locks.
    if (SyncID().isEmpty())
        return;
    TProjectManager *manager = FManager;
    (new TSyncManager())
        ->FreeUserAllLockPages(FManager->RequestOwner(), SyncID(),
                               [manager, AIsNeedGetLockInfo](const TEnterpriseCallBackInfo &AInfo) {
                                   // The locks are read again only on request and after a
                                   // successful release. The refresh passes an empty callback, so
                                   // it updates the page tree.
                                   if (AIsNeedGetLockInfo && AInfo.Code == 0 && manager->Document())
                                       TProjectHelper(manager).EnterpriseGetPagesLockInfo({});
                               });
}
