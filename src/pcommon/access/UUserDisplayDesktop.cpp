/*
 * Shows the account dialogs for the user manager. Each method builds a presenter on the stack,
 * creates its view over the main form, shows it and then calls back.
 */
#include "UUserDisplayDesktop.h"

#include "FormUserInfo.h"
#include "FormWelcome.h"
#include "PresenterLoginRegister.h"
#include "libs/vxlib/USysUtils.h"

void TDesktopUserDisplay::ShowLogin(TLoginDialogType ALoginType, bool ACloseBeforeAlert,
                                    std::function<void(bool)> ABackProc)
{
    bool isNew = false;
    {
        TLoginRegisterPresenter presenter(&TUserManager::I());
        presenter.SetLoginType(ALoginType);
        presenter.SetIsCloseBeforeAlert(ACloseBeforeAlert);
        presenter.CreateView(GetMainForm());
        presenter.Show();
        // Read out here because the presenter dies with this block, before the callback runs and
        // may open another dialog.
        isNew = presenter.IsNewRegisterUser();
    }
    if (ABackProc)
        ABackProc(isNew);
}

void TDesktopUserDisplay::ShowUserInfo(std::function<void(TMVPPresenter *)> ABeforeProc,
                                       std::function<void()> ABackProc)
{
    {
        TUserInfoPresenter presenter(&TUserManager::I());
        // The caller gets the presenter before its view exists; the pointer is good until this
        // block ends.
        if (ABeforeProc)
            ABeforeProc(&presenter);
        presenter.CreateView(GetMainForm());
        presenter.Show();
    }
    if (ABackProc)
        ABackProc();
}

void TDesktopUserDisplay::ShowWelcome(TWelcomeType AWelcomeType, std::function<void()> ABackProc)
{
    {
        TWelcomePresenter presenter(&TUserManager::I());
        presenter.CreateView(GetMainForm());
        presenter.SetWelcomeType(AWelcomeType);
        presenter.Show();
    }
    if (ABackProc)
        ABackProc();
}
