#pragma once
// The desktop views of the account: login dialog, account view and welcome
// view, each shown modally over the main window.
#include "UUserManager.h"

class TDesktopUserDisplay : public IUserDisplay
{
public:
    void ShowUserInfo(std::function<void(TMVPPresenter *)> ABeforeProc, std::function<void()> ABackProc) override;
    void ShowWelcome(TWelcomeType AWelcomeType, std::function<void()> ABackProc) override;
    void ShowLogin(TLoginDialogType ALoginType, bool ACloseBeforeAlert, std::function<void(bool)> ABackProc) override;
};
