#pragma once
// Keeps the personal project open in the editor in step with its cloud copy:
// sends the MD5 list of the project file's entries, then uploads a patch of
// the changed entries or downloads the cloud's patch and merges it into the
// file (backed up first, replaced whole). One run at a time; every run that
// passes its checks ends by calling its completion closure once.
#include "cloud/UCloudData.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QTemporaryDir;
class QWidget;
class TBrimPageWorker;
class TForm_CloudProgress;
class TFullScreenAlertWindow;
class TProjectManager;

class TCloudProjectSyncManager : public QObject
{
    Q_OBJECT
public:
    // Projects above this many pages or patches above this size ask first.
    static constexpr int MaxQuietPages = 200;
    static constexpr qint64 MaxQuietPatchBytes = 52428800;
    static constexpr int CheckInterval = 300000;
    // The largest patch the service takes in one upload; a larger one is
    // refused here with a message instead of being cut off by the service.
    static qint64 MaxUploadPatchBytes();
    static void SetMaxUploadPatchBytes(qint64 AValue); // tests; 0 restores the default

    explicit TCloudProjectSyncManager(QWidget *AMainForm = nullptr);
    ~TCloudProjectSyncManager() override;

    void SetProjectManager(TProjectManager *AValue);
    void SetPageWorker(TBrimPageWorker *AValue);
    TProjectManager *ProjectManager() const { return FProjectManager; }

    void CheckSyncInfo(TSyncTrigger ATrigger, std::function<void()> ACallBack = {});
    // Syncs for publishing: local changes upload at once, and AOnSynced runs
    // once the cloud holds the project (not when the user closed the dialog).
    void PublishProject(std::function<void()> AOnSynced) { CheckSyncInfo(stPublish, std::move(AOnSynced)); }
    void MarkProjectStateToChange();
    void MarkProjectStateToCreateNew();
    void Locked() { FIsLocked = true; }
    void UnLocked() { FIsLocked = false; }
    bool IsLocked() const { return FIsLocked; }
    bool IsRuning() const { return FIsRuning; }
    TSyncTrigger SyncTrigger() const { return FSyncTrigger; }
    TCloudProjectState ProjectState() const { return FProjectState; }
    TCloudCheckedState CheckedState() const { return FCheckdState; }
    const TCloudProjectInfo &ProjectInfo() const { return FProjectInfo; }
    TForm_CloudProgress *SyncProgressForm() const { return FSyncProgressForm; }
    // How many runs have started, and whether the last one has ended.
    int RunNumber() const { return FRun; }
    bool IsRunEnded() const { return FRunEnded; }

    // The dialog's handlers.
    void DoPush(QObject *AOwner, const TCloudProjectInfo &AProjectInfo, const QString &AComment);
    void DoPull(QObject *AOwner, const TCloudProjectInfo &AProjectInfo);

    // Reads a check reply into the checked state ("push" counts only with
    // added or updated entries; a missing member reads as null).
    void ParseSyncInfo(const QJsonObject &AReply);
    bool ValidateNeedSyncBeforClose();
    // Asks the service whether the project has a cloud copy; the third failure
    // in a row drops its sync record and stops the repeat timer.
    void DoCheckProjectExistCloud(const QString &AProjectID, const QString &AName);
    QTimer *CheckTimer() const { return FCheckTimer; }
    int CheckCount() const { return FCheckCount; }

    // Merges a downloaded patch into the project file: nothing is written
    // unless the merged file opens as a project and the old one was backed up.
    void MergePatchIntoProjectFile(const QByteArray &APatch, const QStringList &ARemoved);

    // Called once a close-triggered run has ended (set by the main window).
    std::function<void()> CloseProjectCallBack;
    // Whenever the project state changes (the toolbar badge follows it).
    std::function<void()> OnStateChange;
    // Shows the sync dialog modally and answers its result (tests drive it).
    std::function<int(TForm_CloudProgress *)> OnShowSyncProgressForm;
    // Asks whether to sync before closing; ANoMore is the "do not ask again" box.
    std::function<bool(bool &AAskAgain)> OnAskSyncBeforeClose;
    // Shows the publish result (set by the main window); publishing the
    // built-in demo project shows its demo address this way.
    std::function<void(const TCloudProjectInfo &)> OnShowPublishComplete;
    // Opens the merged file again (default: the project manager's reload).
    std::function<void()> OnReloadProject;

private:
    bool ValidateLimit();
    void InitProjectInfo();
    void GetSyncInfoSuccess(const QJsonObject &AReply);
    void GetSyncInfoFailed(const QString &AText);
    void DoShowSyncProgressForm(TCloudCheckedState AState);
    void DoCloseSyncProgressForm(int AModalResult);
    void DoCallBack();
    void FinishSync();
    void ShowSyncError(const QString &AText);
    void ShowMessage(const QString &AText);
    void ShowWaitPanel();
    void HideWaitPanel();
    void SetProjectState(TCloudProjectState AValue);
    void DropPatchFolder();
    QString ProjectID() const;
    QString ProjectName() const;
    bool IsCurrentRun(int ARun) const { return ARun == FRun; }

    QPointer<QWidget> FMainForm;
    TBrimPageWorker *FPageWorker = nullptr;
    TProjectManager *FProjectManager = nullptr;
    std::function<void()> FCallBack;
    TSyncTrigger FSyncTrigger = stCustom;
    bool FIsRuning = false;
    TCloudProjectState FProjectState = cpsNone;
    TCloudCheckedState FCheckdState = csNone;
    QPointer<QWidget> FWaitPanel;
    TCloudProjectInfo FProjectInfo;
    QJsonObject FPullIndex;
    QJsonObject FPushIndex;
    TForm_CloudProgress *FSyncProgressForm = nullptr; // while shown
    TCloudSycnProgressProc FSyncProgressProc;
    bool FIsLocked = false;
    int FCheckCount = 0;
    QTimer *FCheckTimer = nullptr;
    TBrimPlatform FOpenProjectPlatform = MtMobile;
    // Each run has a number; replies and endings of an older run are dropped,
    // and a run ends once.
    int FRun = 0;
    bool FRunEnded = true;
    std::unique_ptr<QTemporaryDir> FPatchDir;
};
