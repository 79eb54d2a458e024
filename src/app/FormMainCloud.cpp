// The main window's side of the personal cloud sync: the manager follows the
// open personal project, syncs it after it opened, on the sync command and,
// for a linked project with changes, before it closes; the toolbar badge
// shows its state.
#include "FormMain.h"
#include "FormMainActionEnabling.h"

#include "cloud/UCloudStateManager.h"
#include "cloud/UPersonalCloudManager.h"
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
        if (FCloudSyncManager && FProjectManager && FPageWorker && CurrentProjectType != ptTeamProject)
            FCloudSyncManager->CheckSyncInfo(stCustom);
    });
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
