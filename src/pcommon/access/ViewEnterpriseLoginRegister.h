#pragma once
// The login and registration dialog with its two panels, and the dialog that
// explains a login refused for an abnormal account.
#include "PresenterLoginRegister.h"
#include "dialogs/UDialogForm.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;

class QLineEdit;
class QPushButton;
class TProgressIndicator;
class TVxlabel;

// A label over an empty input field that disappears while the field holds text.
class TFieldHint : public QLabel
{
    Q_OBJECT
public:
    TFieldHint(QLineEdit *AField, bool ATrimmed);
    void Update();

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    QLineEdit *FField = nullptr;
    bool FTrimmed;
};

class TFrame_EnterpriseLogin : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_EnterpriseLogin(QWidget *AParent = nullptr);
    void InitStringResource();
    // The e-mails of the profile in its order; the last user's is selected.
    void InitUserInfo(const std::vector<std::unique_ptr<TUserInfo>> &AUsers, const TUserInfo *ALastLogin);
    // The login button's action (also the Return key).
    void Btn_LoginClick();
    TEnterpriseLoginInfo LoginInfo() const;

    QLabel *img_Avatar = nullptr;
    QComboBox *Cbe_Email = nullptr;
    TFieldHint *Lab_EmailHint = nullptr;
    QLineEdit *Edt_Password = nullptr;
    TFieldHint *Lab_PasswordHint = nullptr;
    TVxlabel *Lab_Register = nullptr;
    TVxlabel *Lab_ForgotPassword = nullptr;
    QLabel *Txt_Slogan = nullptr;
    QPushButton *Btn_Login = nullptr;

    std::function<void(const TEnterpriseLoginInfo &)> OnLogin;
    std::function<void()> OnRegister;
    std::function<void(const QString &)> OnEmailChanged;

private:
    std::vector<QString> FUsers;
};

class TFrame_EnterpriseRegister : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_EnterpriseRegister(QWidget *AParent = nullptr);
    void InitStringResource();
    void btn_RegisterClick();
    // The Return key: registers only when the agreement is ticked and the
    // input passes the checks.
    void DoRegister();
    TEnterpriseRegisterInfo RegisterInfo() const;
    // Sending a text-message code and its 60-second countdown.
    void Btn_SendCodeClick();
    void CodeSent(const QString &AText);
    void CodeFailed(const QString &AText);
    void Timer_CodeTimer();
    // The service e-mailed a code for the address: its row shows, with the
    // countdown before another may be asked for.
    void EmailCodeSent(const QString &AText);

    QLineEdit *Edt_Email = nullptr;
    QLineEdit *Edt_Password = nullptr;
    QLineEdit *Edt_ConfirmPassword = nullptr;
    QLineEdit *Edt_Company = nullptr;
    QWidget *Lay_Telephone = nullptr;
    QLineEdit *Edt_Telephone = nullptr;
    QComboBox *Edt_Post = nullptr;
    QWidget *Lay_Code = nullptr;
    QLineEdit *Edt_Code = nullptr;
    QPushButton *Btn_SendCode = nullptr;
    QComboBox *Edt_WorkingTime = nullptr;
    QCheckBox *Chk_Agreement = nullptr;
    TVxlabel *Lab_Terms = nullptr;
    TVxlabel *Lab_Privacy = nullptr;
    QLabel *Lab_And = nullptr;
    QLabel *Lab_Agree = nullptr;
    QPushButton *btn_Register = nullptr;
    QPushButton *btn_Back = nullptr;
    QTimer Timer_Code;
    int CodeSeconds = 0; // seconds counted since the code was sent

    std::function<void(const TEnterpriseRegisterInfo &)> OnRegister;
    std::function<void()> OnLogin;
    // Asks the service for a code (the team network manager's request).
    std::function<void(const QString &APhone)> OnSendCode;
    // Asks for another e-mailed code (the code row shows without the phone row).
    std::function<void(const QString &AEmail)> OnSendEmailCode;

private:
    QList<QPair<QLabel *, QWidget *>> FCaptions;
};

class TFrm_EnterpriseLoginRegister : public TFrm_Dialog, public ILoginRegisterView
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseLoginRegister(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseLoginRegister() override;
    void InitStringResource() override;

    // IMVPView / ILoginRegisterView
    void SetPresenter(IMVPPresenter *APresenter) override;
    void LoginSuccess() override;
    void LoginFailure(const QString &AFailure) override;
    void RegisterSuccess() override;
    void RegisterFailure(const QString &AFailure) override;
    void UpdateTempUserInfoToView() override;
    void SwitchPanel2(TLoginDialogType ALoginType) override;
    void RegisterCodeSent(const QString &AText) override;

    TFrame_EnterpriseLogin *LoginPanel() const { return FLogin; }
    TFrame_EnterpriseRegister *RegisterPanel() const { return FRegister; }
    TLoginRegisterPresenter *Presenter() const { return FPresenter; }
    bool IsBusy() const { return FBusy; }

    QWidget *Lay_Main = nullptr;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void DoAdditionClick() override;

private:
    void LoginStep(const TEnterpriseLoginInfo &AInfo);
    void RegisterStep(const TEnterpriseRegisterInfo &AInfo);
    void SetBusy(bool ABusy);

    TLoginRegisterPresenter *FPresenter = nullptr;
    TFrame_EnterpriseLogin *FLogin = nullptr;
    TFrame_EnterpriseRegister *FRegister = nullptr;
    TProgressIndicator *FIndicator = nullptr;
    bool FBusy = false;
};

class TFormAbnormalAccount1 : public TFrm_Dialog, public IAbnormalAccountView
{
    Q_OBJECT
public:
    explicit TFormAbnormalAccount1(QWidget *AParent = nullptr);
    void InitStringResource() override;
    void SetPresenter(IMVPPresenter *APresenter) override { Q_UNUSED(APresenter) }
    void SetAlertText(const QString &AAlertText) override;

    QLabel *Lab_Title = nullptr;
    QLabel *Text1 = nullptr;
};
