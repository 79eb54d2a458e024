// The main window's commands that reach the product's services: the update
// check (also 800 ms after the first show), feedback and the design-handoff
// upload.
#include "app/FormMain.h"

#include "pcommon/access/FormUserFeedback.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/pages/UProjectManager.h"
#include "pcommon/peltis/ViewUploadToPeltis.h"
#include "editor/UBrimPageWorker.h"
#include "app/UMultiInstanceService.h"
#include "platform/ShellLauncher.h"
#include "talvik/TalvikLogger.h"

#include <QFileInfo>
#include "pcommon/update/UUpdateManager.h"
#include "resources/UBrimTypes.h"

void TFrm_Main::ConnectServiceActions()
{
    FUpdateManager = new TUpdateManager(this, this);
    FUpdateManager->SetEnable(!IsPreviewAppMode);
    FUpdateManager->ProcessCount = [] {
        TMultiInstanceManager *instances = MultiInstanceManager();
        return instances ? instances->GetProcessCount() : 1;
    };
    // Installing means closing: the installer is handed over once the window is gone.
    FUpdateManager->OnInstallNotify = [this](const QString &AFileName, const QString &ASHA256) {
        if (!QFileInfo(AFileName).isFile())
            return;
        FInstallerPath = AFileName;
        FInstallerSHA256 = ASHA256;
        close();
    };
    connect(Action(QStringLiteral("Act_CheckForUpdate")), &QAction::triggered, this, [this] {
        FUpdateManager->CheckUpdate(false);
    });
    connect(Action(QStringLiteral("Act_UserFeedback")), &QAction::triggered, this, [this] { ShowUserFeedback(); });
    connect(Action(QStringLiteral("Act_UploadToPeltis")), &QAction::triggered, this, [this] { UploadToPeltis(); });
    connect(MenuEntry(QStringLiteral("Mu_UploadToPeltis")), &QAction::triggered, this, [this] { UploadToPeltis(); });
}

void TFrm_Main::UploadToPeltis()
{
    if (!FProjectManager || !TUserManager::I().CheckLogin(true) || !FProjectManager)
        return;
    // The dialog reaches the open project only while it is still open.
    QPointer<TFrm_Main> self(this);
    TPeltisProjectSource source;
    source.FileName = [self] { return self && self->FProjectManager ? self->FProjectManager->FileName() : QString(); };
    source.Name = [self] {
        return self && self->FProjectManager ? QFileInfo(self->FProjectManager->FileName()).completeBaseName() : QString();
    };
    source.CanSave = [self] { return self && self->FProjectManager && self->FProjectManager->CanSave(); };
    source.Save = [self] { return self && self->FProjectManager && self->FProjectManager->Save(); };
    source.IsPhone = [self] {
        if (!self || !self->FPageWorker)
            return false;
        const auto platform = self->FPageWorker->ProjectParams().BrimPlatform;
        return platform == MtMobile || platform == MtPad;
    };
    TPeltisProjectManager::I().Execute(source, this);
}

void TFrm_Main::HandOverInstaller()
{
    const QString path = std::exchange(FInstallerPath, QString());
    if (path.isEmpty())
        return;
    // Downloaded code is handed over only when it is what the service
    // published; on Linux that means showing the file in its folder.
    if (!UpdateFileMatchesSHA256(path, FInstallerSHA256)) {
        TLogger::GetInstance()->Error(QStringLiteral("The downloaded update does not match its published SHA-256 digest "
                                                     "and was not handed over: ")
                                      + path);
        return;
    }
    TLogger::GetInstance()->Info(QStringLiteral("The downloaded update is shown in its folder: ") + path);
    brim::platform::RegisterOwnPath(path);
    brim::platform::RevealInFolder(path);
}

void TFrm_Main::ScheduleStartupUpdateCheck()
{
    if (!IsPreviewAppMode && FUpdateManager)
        FUpdateManager->CheckUpdateForDelay(StartupUpdateCheckDelay);
}

void TFrm_Main::ShowUserFeedback()
{
    if (!TUserManager::I().CheckLogin(true))
        return;
    TFrm_UserFeedback dialog(this);
    dialog.SetUserInfo(TUserManager::I().CurrentUser());
    dialog.exec();
}
