// The main window's side of the personal cloud sync: the manager follows the
// open personal project, syncs it after it opened, on the sync command and,
// for a linked project with changes, before it closes; the toolbar badge
// shows its state.
#include "FormMain.h"
#include "FormMainActionEnabling.h"

#include "cloud/UCloudStateManager.h"
#include "cloud/FormCloudProjectInfoDlg.h"
#include "cloud/UPersonalCloudManager.h"
#include "cloud/UPublishManager.h"
#include "dialogs/UAlert.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "pbrimlake/export/UExportHtml.h"
#include "pbrimlake/export/UFunctionModules.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/language/UMessageID.h"
#include "options/UBrimLakeOptions.h"
#include "editor/UBrimGaper.h"
#include "pcommon/pages/UProjectManager.h"

#include <QEventLoop>
#include <QPointer>

void TFrm_Main::InitCloudSync()
{
    if (IsPreviewAppMode || FCloudSyncManager)
        return;
    FCloudSyncManager = std::make_unique<TCloudProjectSyncManager>(this);
    QPointer<TFrm_Main> self(this);
    // Only the badge follows at once; the actions follow on the next idle update.
    FCloudSyncManager->OnStateChange = [self] {
        if (self && self->FSyncStateBtn && self->FCloudSyncManager && CurrentProjectType != ptTeamProject)
            self->FSyncStateBtn->SetSyncState(SyncButtonStateFor(self->FCloudSyncManager->ProjectState()));
    };
    connect(Action(QStringLiteral("Act_CloudProjectSync")), &QAction::triggered, this, [this] {
        // The toolbar's sync button serves team projects too.
        if (CurrentProjectType == ptTeamProject) {
            RunTeamSync();
            return;
        }
        if (FCloudSyncManager && FProjectManager && FPageWorker && CurrentProjectType != ptTeamProject)
            FCloudSyncManager->CheckSyncInfo(stCustom);
    });
    InitCloudPublish();
}

void TFrm_Main::InitCloudPublish()
{
    FCloudPublishManager = new TPublishManager(this);
    // What the share address shows: the HTML package of the published project.
    TPublishManager::PackageBuilder() = [](TProjectManager *AProject, const THtmlOptions &AOptions) {
        return BuildProjectHtmlPackage(AProject, AOptions);
    };
    QPointer<TFrm_Main> self(this);
    FCloudSyncManager->OnShowPublishComplete = [self](const TCloudProjectInfo &AInfo) {
        if (self)
            self->FCloudPublishManager->ShowPublishCompleteForm(self, AInfo);
    };
    auto open = [self](const QString &AFileName) {
        if (self && !AFileName.isEmpty())
            self->OpenProjectFromFile(AFileName, true);
    };
    TBrimCloudProjectManager::I().MainForm = this;
    TBrimCloudProjectManager::I().OnOpenDownloadProject = open;
    // The phone's preview panel goes first: the published project takes its place.
    connect(Action(QStringLiteral("Act_CloudProjectShare")), &QAction::triggered, this, [this] {
        FunctionModules()->StopMobilePreview();
        PublishCloudProject();
    });
    connect(Action(QStringLiteral("Act_CloudProjectManage")), &QAction::triggered, this, [this, open] {
        if (!TUserManager::HasInstance() || !TUserManager::I().CheckLogin(true))
            return;
        ShowCloudProjects(this, open);
    });
    connect(Action(QStringLiteral("Act_CloudProjectVersion")), &QAction::triggered, this, [this] { ShowCloudRevisions(); });
    // The mobile-preview question offers publishing instead: a team project
    // is synchronised and published by its team, any other by the cloud.
    FunctionModules()->OnPublishProject = [self] {
        if (!self)
            return;
        if (CurrentProjectType == ptTeamProject)
            self->RunTeamShare();
        else
            self->PublishCloudProject();
    };
}

void TFrm_Main::PublishCloudProject()
{
    TCloudProjectSyncManager *sync = FCloudSyncManager.get();
    if (!sync || !FProjectManager || !FPageWorker || CurrentProjectType == ptTeamProject || sync->IsRuning())
        return;
    QPointer<TFrm_Main> self(this);
    const QString projectId = FProjectManager->ID();
    const QString name = FProjectManager->Name();
    FCloudPublishManager->SetProjectManager(FProjectManager.get());
    if (FProjectManager->Document() && FProjectManager->Document()->PreviewParam())
        FCloudPublishManager->SetCurrentShellOS(FProjectManager->Document()->PreviewParam()->ShellOS());
    // Publishing goes on only once the cloud holds the project as it is.
    sync->PublishProject([self, projectId, name] {
        if (!self || !self->FCloudSyncManager || !TUserManager::HasInstance() || !TUserManager::I().CheckLogin(false))
            return;
        TCloudProjectInfo info = self->FCloudSyncManager->ProjectInfo();
        if (info.ID.isEmpty())
            info.ID = TCloudStateManager::I().GetCloudIDBy(projectId, name);
        if (info.ID.isEmpty())
            return;
        info.Name = name;
        if (self->FPageWorker)
            info.platform = self->FPageWorker->ProjectParams().BrimPlatform;
        self->FCloudPublishManager->PublishSynced(self, info, [](const QString &AText) { TToast::ShowToast(AText); });
    });
}

void TFrm_Main::ShowCloudRevisions()
{
    if (!FProjectManager || CurrentProjectType == ptTeamProject)
        return;
    if (FProjectManager->CanSaveAs()) {
        TAlert::Ok(MessageStrs[msgCloudSyncIsNewProjectAlert]);
        return;
    }
    if (!TUserManager::HasInstance() || !TUserManager::I().CheckLogin(true))
        return;
    const QString cloudId = TCloudStateManager::I().GetCloudIDBy(FProjectManager->ID(), FProjectManager->Name());
    TBrimCloudProjectManager::I().ShowCloudProjectInfo(FProjectManager->FileName() == TProjectManager::DemoProjectFileName(), cloudId, {},
                                                       FProjectManager->Name());
}

void TFrm_Main::CloudSyncProjectShown(bool AIsNew)
{
    if (!FCloudSyncManager)
        return;
    const bool personal = CurrentProjectType != ptTeamProject;
    FCloudSyncManager->SetProjectManager(personal ? FProjectManager.get() : nullptr);
    FCloudSyncManager->SetPageWorker(personal ? FPageWorker : nullptr);
    if (!personal)
        return;
    if (AIsNew) {
        FCloudSyncManager->MarkProjectStateToCreateNew();
        return;
    }
    FCloudSyncManager->MarkProjectStateToChange();
    // The open has finished and the first page shows; nothing is edited yet,
    // so the check sees the file as it was opened.
    if (!FCloudSyncManager->IsRuning())
        FCloudSyncManager->CheckSyncInfo(stOpen);
}

void TFrm_Main::CloudSyncProjectClosed()
{
    if (!FCloudSyncManager)
        return;
    FCloudSyncManager->SetPageWorker(nullptr);
    FCloudSyncManager->SetProjectManager(nullptr);
}

void TFrm_Main::RunCloudSyncBeforeClose()
{
    TCloudProjectSyncManager *sync = FCloudSyncManager.get();
    if (!sync || sync->IsLocked() || sync->IsRuning() || !FProjectManager || !FPageWorker
        || CurrentProjectType == ptTeamProject || sync->ProjectManager() != FProjectManager.get())
        return;
    // Only a project linked to the cloud and changed since its last sync asks;
    // any other close goes exactly as before.
    if (!GetAppOption()->IsPromptSyncWithClose || sync->ProjectState() != cpsModify
        || !TCloudStateManager::I().IsNeedPushWhenClosing(FProjectManager->ID(), FProjectManager->Name()))
        return;
    bool ended = false;
    QEventLoop wait;
    sync->CheckSyncInfo(stClose, [&ended, &wait] {
        ended = true;
        wait.quit();
    });
    if (!ended)
        wait.exec();
}
