#pragma once
// Team operations on the open project: synchronisation (first upload, check,
// the choice between mine and theirs, pull and merge), publishing after a
// sync, the background check of the sync state, the new-version question,
// the progress overlay, the page locks, and the conversions between personal
// and team project files. The helper keeps no state: it works on the project
// manager's document, file, backups and team fields, and each running
// operation keeps its own state in its callbacks.
//
// The project file changes only as a whole (written beside and renamed
// over): a sync that fails or is cancelled leaves it as it was. A pulled
// package is kept aside and goes into the file together with the merge
// answer, after the merge succeeded.
#include "team/data/UEnterpriseTypes.h"
#include "team/sync/UEnterpriseSync.h"

#include "pcommon/pages/UBrimDocumentTeamData.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/pages/UProjectTeamLocks.h"
#include "preview/FrameHtmlOptions.h"
#include "resources/UHtmlOptions.h"

#include <QBuffer>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TProjectManager;
class TProjectInfo;
class TUserInfo;

// What the conversions show; the application's message boxes, toast and
// progress overlay by default. Tests replace them.
struct TTeamConversionPrompts
{
    // Yes/No with a do-not-ask-again check (AAgain in and out); answers the
    // modal result.
    std::function<int(const QString &AText, bool &AAgain)> AskUpgrade;
    // OK with the check and a help link.
    std::function<void(const QString &AText, bool &AAgain, const QString &ALinkText, const QString &AURL)> TellUpgraded;
    std::function<void(const QString &AText)> Toast;
};
TTeamConversionPrompts &TeamConversionPrompts();

// What the user answered in the sync dialog.
struct TEnterpriseSyncDialogAnswer
{
    bool Accepted = false;
    bool UseMine = true;
    QString Comments;
};

// Everything the team operations show; the desktop forms unless replaced
// (tests record instead).
struct TProjectHelperUI
{
    std::function<void(const QString &AText)> Toast;
    std::function<void(const QString &AText)> Alert;
    // Yes answers true.
    std::function<bool(const QString &AText)> AskYesNo;
    // A message with a do-not-show-again check; APromptAgain is the check's
    // answer (true: keep showing).
    std::function<void(const QString &AText, bool &APromptAgain)> PromptAgain;
    // The sync dialog in its mode, with the check record and the title.
    std::function<TEnterpriseSyncDialogAnswer(TEnterpriseSyncState AState, const TSyncCheckInfo &ACheckInfo,
                                              const QString &AProjectTitle)>
        SyncDialog;
    // The publish-result dialog.
    std::function<void(TProjectManager *AManager, const TPublishProjectParam &AParam, TSubmitHtmlOptionsProc ASubmit)>
        PublishResult;
    // An error report (module, message).
    std::function<void(const QString &AModule, const QString &AMessage)> ErrorReport;
};

class TProjectHelper : public IProjectTeamLocks
{
public:
    using TPublishProc = TBrimEnterpriseSync::TPublishProc;

    // The largest project file and page count synchronised without asking.
    static constexpr qint64 MaxSyncFileBytes = 52428800;
    static constexpr int MaxSyncPages = 500;

    explicit TProjectHelper(TProjectManager *AManager) : FManager(AManager) {}

    TProjectManager *Manager() const { return FManager; }

    // --- conversions ---
    // Makes a team project of the open personal project: a new ID, a team
    // file of its own beside the personal file (which stays), every page and
    // master authored by the current member and marked as changed. With
    // AIsAlert: asks first, shows the progress overlay and confirms.
    void EnterpriseUpdateToTeamFile(bool AIsAlert);
    // Clears the team identity: the current member becomes author of the
    // project and of every node, nothing is synchronised yet.
    void EnterpriseResetTeamInfo();
    static std::unique_ptr<QBuffer> TeamProjectExportPersonalProject(QIODevice *ATeamProjectStream, bool IsRestID)
    {
        return ::TeamProjectExportPersonalProject(ATeamProjectStream, IsRestID);
    }
    // The signed-in user's ID as a number, 0 when there is none or it is not one.
    static int CurrentMemberID();
    // Stands for the signed-in user in tests.
    static inline const TUserInfo *UserForTests = nullptr;
    // Team projects saved under a new name go to their team file.
    static void RegisterTeamFilePaths();

    // --- synchronisation ---
    // Saves and synchronises the open team project; APublishProc runs instead
    // of the success toast. Raises ETalvikError when the project cannot be
    // saved into the team folder or the check cannot be prepared.
    void EnterpriseSync(QObject *AComponent, TPublishProc APublishProc = {});
    // Synchronises first when the project needs it, then publishes.
    void EnterprisePublishAndSync();
    // Sets the sync state from a silent check.
    void EnterpriseCheckProjectSyncState();
    void EnterpriseCheckNewVersion(TNewVersionProc ACallBackProc) override;
    void EnterpriseShowAlert(const QString &AHintStr);
    void EnterpriseHideAlert();
    // The document's extraction of those pages and masters, at position 0.
    std::unique_ptr<QBuffer> EnterpriseExtractPagesData(const QStringList &APageArray, const QStringList &AMasterArray);

    // --- page locks ---
    void EnterpriseGetPagesLockInfo(TLockListProc ACallBackProc) override;
    void EnterpriseLockPages(const QString &APagesID, TLockProc ACallBackProc) override;
    void EnterpriseUnLockPages(const QString &APagesID) override;
    void SetPagesLockRequest(const QString &APagesID) override;
    void FreePagesLockRequest(const QString &APagesID) override;
    bool IsCurrentUserGuest() const override;
    // Releases every lock the member holds in the project.
    void EnterpriseFreeUserAllLockPages(bool AIsNeedGetLockInfo);

    // AddPages then UpdatePages, each ID once, in first-occurrence order.
    static QStringList ChangedIDs(const TSyncInfo &AInfo);

    static TProjectHelperUI &UI();
    // Registers the helper as the tree's lock service.
    static void Register();

private:
    struct TSyncRun;

    QObject *Owner(QObject *AComponent) const;
    bool DocumentHasTeam() const;
    QString SyncID() const;
    void SetSyncState(TEnterpriseProjectSyncState AState);
    void EndOperation();
    void BackupsOn();
    void BackupsOff();
    // The project's index document copied into a new temporary file.
    QString WriteIndexCopy();

    void EnterprisePush(QObject *AComponent, TPublishProc APublishProc);
    void AfterPush();
    void EnterpriseCheck(QObject *AComponent, TPublishProc APublishProc);
    void EnterpriseAfterCheckComplete(QObject *AComponent, const TSyncCheckInfo &ACheckInfo, const QString &AFilePath,
                                      const TEnterpriseCallBackInfo &AInfo, const TPublishProc &APublishProc);
    void DoExtractSyncData(QObject *AComponent, bool AIsMine, const QString &AComments, TPublishProc APublishProc,
                           const TSyncCheckInfo &ACheckInfo);
    void DoMerge(const std::shared_ptr<TSyncRun> &ARun);
    void AfterMerge(const std::shared_ptr<TSyncRun> &ARun, QBuffer *AStream, bool AIsIndexFile,
                    const TEnterpriseCallBackInfo &AInfo);
    void FailRun(const std::shared_ptr<TSyncRun> &ARun, const QString &AText);
    void EnterprisePublish();
    void EnterprisePublishSucceed(TProjectInfo *AInfo);
    void EnterpriseShowPublishResult(TProjectInfo *AInfo);
    void DoSetAuthorToCurrentUser();

    TProjectManager *FManager;
};
