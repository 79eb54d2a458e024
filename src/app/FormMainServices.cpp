// The main window's commands that reach the product's services: the update
// check (also 800 ms after the first show), feedback and the design-handoff
// upload.
#include "app/FormMain.h"

#include "pcommon/access/FormUserFeedback.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/update/UUpdateManager.h"
#include "resources/UBrimTypes.h"

void TFrm_Main::ConnectServiceActions()
{
    FUpdateManager = new TUpdateManager(this, this);
    FUpdateManager->SetEnable(!IsPreviewAppMode);
    connect(Action(QStringLiteral("Act_CheckForUpdate")), &QAction::triggered, this, [this] {
        FUpdateManager->CheckUpdate(false);
    });
    connect(Action(QStringLiteral("Act_UserFeedback")), &QAction::triggered, this, [this] { ShowUserFeedback(); });
}

void TFrm_Main::ScheduleStartupUpdateCheck()
{
    if (!IsPreviewAppMode && FUpdateManager)
        FUpdateManager->CheckUpdateForDelay(800);
}

void TFrm_Main::ShowUserFeedback()
{
    if (!TUserManager::I().CheckLogin(true))
        return;
    TFrm_UserFeedback dialog(this);
    dialog.SetUserInfo(TUserManager::I().CurrentUser());
    dialog.exec();
}
