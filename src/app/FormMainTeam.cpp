// The main window's side of the team sync: the sync and share actions, the
// sync offered before a changed team project closes, and the state check and
// contributors once a team project shows.
#include "FormMain.h"

#include "dialogs/UAlert.h"
#include "editor/UBrimGaper.h"
#include "pcommon/language/UMessageID.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UBrimDocument.h"
#include "pcommon/pages/UProjectManager.h"
#include "team/projects/UEnterpriseTeamManager.h"
#include "team/sync/UProjectEnterpriseHelper.h"
#include "talvik/TalvikError.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

void TFrm_Main::InitTeamSync()
{
    connect(Action(QStringLiteral("Act_EnterpriseSync")), &QAction::triggered, this, [this] { RunTeamSync(); });
    connect(Action(QStringLiteral("Act_EnterpriseShare")), &QAction::triggered, this, [this] { RunTeamShare(); });
    // The sync button's menu shares the same way.
    connect(MenuEntry(QStringLiteral("Mu_ProjectPublish")), &QAction::triggered, this, [this] {
        if (CurrentProjectType == ptTeamProject)
            RunTeamShare();
        else
            PublishCloudProject();
    });
}

void TFrm_Main::RunTeamSync()
{
    if (!FProjectManager || !FProjectManager->Document() || CurrentProjectType != ptTeamProject)
        return;
    // One sync at a time.
    if (FProjectManager->SyncOperationState() == psoSync)
        return;
    try {
        TProjectHelper(FProjectManager.get()).EnterpriseSync(FProjectManager->RequestOwner());
    } catch (const std::exception &e) {
        TAlert::Ok(QString::fromUtf8(e.what()));
    }
}

void TFrm_Main::RunTeamShare()
{
    if (!FProjectManager || !FProjectManager->Document() || CurrentProjectType != ptTeamProject
        || FProjectManager->SyncOperationState() == psoSync)
        return;
    try {
        TProjectHelper(FProjectManager.get()).EnterprisePublishAndSync();
    } catch (const std::exception &e) {
        TAlert::Ok(QString::fromUtf8(e.what()));
    }
}

bool TFrm_Main::RunTeamSyncBeforeClose()
{
    TProjectManager *manager = FProjectManager.get();
    TBrimDocument *doc = manager ? manager->Document() : nullptr;
    if (!doc || CurrentProjectType != ptTeamProject || !doc->EnterpriseParams() || IsPreviewAppMode)
        return true;
    // A close while a sync runs waits for the user to try again.
    if (manager->SyncOperationState() == psoSync)
        return false;
    TBrimEnterpriseParam *team = doc->EnterpriseParams();
    if (!team->IsModified && !(manager->CanSave() && doc->IsModified()))
        return true;
    const QString question = team->SyncID.isEmpty() ? MessageStrs[msgEnterpriseProjectClosePushQuery]
                                                    : MessageStrs[msgEnterpriseProjectCloseSyncQuery];
    bool yes = false;
    if (OnTeamCloseSyncQuestion) {
        yes = OnTeamCloseSyncQuestion(question);
    } else {
        const int answer = TAlert::YesNo(question);
        yes = answer == BrimResultYes || answer == BrimResultOK;
    }
    if (!yes)
        return true;
    bool closeNow = false;
    QEventLoop wait;
    manager->CloseProc = [&closeNow, &wait] {
        closeNow = true;
        wait.quit();
    };
    try {
        TProjectHelper(manager).EnterpriseSync(manager->RequestOwner());
    } catch (const std::exception &e) {
        manager->CloseProc = nullptr;
        TAlert::Ok(QString::fromUtf8(e.what()));
        return false;
    }
    // The sync answers through its callbacks; an ending without the close
    // procedure (a failure) is seen in the operation state. A cancelled
    // dialog calls the close procedure a moment after the state went back,
    // so the state is looked at twice before giving up.
    QPointer<TFrm_Main> self(this);
    int idle = 0;
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (!self || !self->FProjectManager || self->FProjectManager->SyncOperationState() != psoSync) {
            if (++idle >= 2)
                wait.quit();
        } else {
            idle = 0;
        }
    });
    if (!closeNow && manager->SyncOperationState() == psoSync) {
        poll.start();
        wait.exec();
    } else if (!closeNow) {
        // Ended at once (a dialog cancelled without a close).
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
    }
    poll.stop();
    if (!self)
        return false;
    if (FProjectManager.get() == manager)
        manager->CloseProc = nullptr;
    if (closeNow)
        return true;
    // A first upload that succeeded leaves nothing to lose either.
    TBrimDocument *after = FProjectManager ? FProjectManager->Document() : nullptr;
    return after && after->EnterpriseParams() && !after->EnterpriseParams()->SyncID.isEmpty()
        && !after->EnterpriseParams()->IsModified && FProjectManager->EnterpriseSyncState() == psNone;
}

void TFrm_Main::TeamProjectShown()
{
    TTeamManager &team = TTeamManager::Instance();
    if (!FProjectManager || CurrentProjectType != ptTeamProject || !FProjectManager->Document()) {
        team.SetOpenProjectID(QString());
        team.SetOpenProjectFileName(QString());
        return;
    }
    TBrimDocument *doc = FProjectManager->Document();
    team.SetOpenProjectID(doc->EnterpriseParams() ? doc->EnterpriseParams()->SyncID : QString());
    team.SetOpenProjectFileName(FProjectManager->FileName());
    if (FSyncStateBtn)
        FSyncStateBtn->SetSyncState(FProjectManager->SyncState() == psNeedSync ? SyChange : SyFinish);
    TProjectHelper(FProjectManager.get()).EnterpriseCheckProjectSyncState();
    if (doc->EnterpriseParams() && !doc->EnterpriseParams()->SyncID.isEmpty()) {
        TProjectInfo info;
        info.SetID(doc->EnterpriseParams()->SyncID);
        const QString me = TUserManager::HasInstance() && TUserManager::I().CurrentUser()
                               ? TUserManager::I().CurrentUser()->ID()
                               : QString();
        info.SetIsMine(!me.isEmpty() && QString::number(doc->EnterpriseParams()->Author) == me);
        TTeamManager::Instance().EnterpriseContributors(FProjectManager->RequestOwner(), &info, false,
                                                        FProjectManager.get());
    }
}
