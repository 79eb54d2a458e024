#pragma once
// The presenter of the login and registration dialog: it checks the input
// and asks the user manager to send the requests; and the small dialog that
// explains a login refused for an abnormal account.
#include "UUserManager.h"
#include "talvik/framework/__mvpframework.h"

#include <memory>

// The records of the plain registration.
struct TRegisterUserRec
{
    QString Email;
    QString Password;
    QString TeamName;
    QString WorkExperience;
    QString Post;
};

class ILoginRegisterView : public IMVPView
{
public:
    virtual void LoginSuccess() = 0;
    virtual void LoginFailure(const QString &AFailure) = 0;
    virtual void RegisterSuccess() = 0;
    virtual void RegisterFailure(const QString &AFailure) = 0;
    virtual void UpdateTempUserInfoToView() = 0;
    virtual void SwitchPanel2(TLoginDialogType ALoginType) = 0;
    // The service e-mailed a code that the registration needs.
    virtual void RegisterCodeSent(const QString &AText) { RegisterFailure(AText); }
};

class IAbnormalAccountView : public IMVPView
{
public:
    virtual void SetAlertText(const QString &AAlertText) = 0;
};

class TAbnormalAccountPresenter : public TMVPPresenter
{
    Q_OBJECT
public:
    explicit TAbnormalAccountPresenter(QObject *AOwner) : TMVPPresenter(AOwner) {}
    // Shows the dialog with the text modally.
    void ShowAlert(QWidget *AParent, const QString &AText);

protected:
    IMVPView *DoCreateView(QWidget *AParent) override;
};

class TLoginRegisterPresenter : public TMVPPresenter
{
    Q_OBJECT
public:
    explicit TLoginRegisterPresenter(QObject *AOwner);
    ~TLoginRegisterPresenter() override;

    TUserInfo *TempUserInfo() const { return FTempUserInfo.get(); }
    const std::vector<std::unique_ptr<TUserInfo>> &AllUsers() const;
    TUserInfo *LastUser() const;
    QString LastUserEmail() const;
    bool IsNewRegisterUser() const { return FIsNewRegisterUser; }
    TLoginDialogType LoginType() const { return FLoginType; }
    void SetLoginType(TLoginDialogType AValue) { FLoginType = AValue; }
    bool IsCloseBeforeAlert() const { return FCloseBeforeAlert; }
    void SetIsCloseBeforeAlert(bool AValue) { FCloseBeforeAlert = AValue; }

    void EnterpriseUserLogin(const TEnterpriseLoginInfo &ALoginInfo);
    void EnterpriseUserRegister(const TEnterpriseRegisterInfo &ARegisterInfo);
    void UserLogin(const QString &AEmail, const QString &APassword);
    void UserRegister(const TRegisterUserRec &ARegisterUser);

    bool ValidateLogin(const QString &AEmail, const QString &APassword, const TValidateInputProc &AValidateProc) const;
    bool ValidateEnterpriseLogin(const TEnterpriseLoginInfo &ALoginInfo, const TValidateInputProc &AValidateProc) const;
    bool ValidateRegister(const QString &AEmail, const QString &APassword, const TValidateInputProc &AValidateProc,
                          const QString &AAffrimPassword) const;
    bool ValidateEnterpriseRegister(const TEnterpriseRegisterInfo &ARegisterInfo,
                                    const TValidateInputProc &AValidateProc) const;
    static bool ValidatePhone(const QString &APhoneNum);
    // A known e-mail shows that account's picture; the password field is
    // never filled from stored data.
    void UpdateInputEmail(const QString &AInputEmail);

protected:
    IMVPView *DoCreateView(QWidget *AParent) override;
    void ViewCreated() override;

private:
    ILoginRegisterView *LoginView() const;
    void DoLoginRequest();
    void DoRegisterRequest(const QString &ACode = QString());

    std::unique_ptr<TUserInfo> FTempUserInfo;
    bool FIsNewRegisterUser = false;
    TLoginDialogType FLoginType = stLogin;
    bool FCloseBeforeAlert = true;
};
