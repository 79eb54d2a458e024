/*
 * Checks login and registration input, gathers it in one temporary user record and hands that
 * record to the shared TUserManager, whose callbacks are turned into calls on the view. The view
 * is expected to run the Validate methods first, with a callback that shows the message; the
 * request methods repeat the check silently and throw if it fails. Since FTempUserInfo serves both
 * login and registration, each path has to overwrite or clear what an earlier one left there. A
 * small second presenter shows the alert for an abnormal account.
 */
#include "PresenterLoginRegister.h"

#include "ViewEnterpriseLoginRegister.h"
#include "libs/vxlib/TalvikValidate.h"
#include "pcommon/language/UMessageID.h"
#include "talvik/TalvikError.h"

// ---------------------------------------------------------------- abnormal account

void TAbnormalAccountPresenter::ShowAlert(QWidget *AParent, const QString &AText)
{
    // The view has to exist before its text can be set, and the text is set before Show so that
    // the alert opens with it.
    CreateView(AParent);
    if (auto *view = dynamic_cast<IAbnormalAccountView *>(View()))
        view->SetAlertText(AText);
    Show();
}

IMVPView *TAbnormalAccountPresenter::DoCreateView(QWidget *AParent)
{
    return new TFormAbnormalAccount1(AParent);
}

// ---------------------------------------------------------------- login and registration

TLoginRegisterPresenter::TLoginRegisterPresenter(QObject *AOwner)
    : TMVPPresenter(AOwner), FTempUserInfo(std::make_unique<TUserInfo>())
{
}

TLoginRegisterPresenter::~TLoginRegisterPresenter() = default;

// A reference to the manager's own list, not a copy; the users in it remain owned by that list.
const std::vector<std::unique_ptr<TUserInfo>> &TLoginRegisterPresenter::AllUsers() const
{
    return TUserManager::I().AllUsers();
}

TUserInfo *TLoginRegisterPresenter::LastUser() const
{
    return TUserManager::I().LastUser();
}

QString TLoginRegisterPresenter::LastUserEmail() const
{
    return LastUser() ? LastUser()->Email() : QString();
}

IMVPView *TLoginRegisterPresenter::DoCreateView(QWidget *AParent)
{
    return new TFrm_EnterpriseLoginRegister(AParent);
}

// Brings a new view to the panel for FLoginType.
void TLoginRegisterPresenter::ViewCreated()
{
    if (ILoginRegisterView *view = LoginView())
        view->SwitchPanel2(FLoginType);
}

ILoginRegisterView *TLoginRegisterPresenter::LoginView() const
{
    return dynamic_cast<ILoginRegisterView *>(View());
}

// Stops at the first failure, so AValidateProc is called at most once. The index names the input
// at fault: 0 for the email, 1 for the password. A null AValidateProc makes this a silent yes or
// no check.
bool TLoginRegisterPresenter::ValidateLogin(const QString &AEmail, const QString &APassword,
                                            const TValidateInputProc &AValidateProc) const
{
    auto report = [&AValidateProc](int AIndex, TBrimMessageID AMessage) {
        if (AValidateProc)
            AValidateProc(AIndex, MessageStrs[AMessage]);
        return false;
    };
    if (!IsEmail(AEmail))
        return report(0, msgUserPleaseInputCorrectEmail);
    // Refuses a login to the account that is already current. The comparison is case sensitive, so
    // the same email in other capitals passes this test.
    const TUserInfo *current = TUserManager::I().CurrentUser();
    if (current && !current->Email().isEmpty() && current->Email() == AEmail)
        return report(0, msgUserLoginEmailAlreadyLogin);
    if (!IsPasswordLength(APassword))
        return report(1, msgUserLoginPasswordLengthError);
    return true;
}

bool TLoginRegisterPresenter::ValidateEnterpriseLogin(const TEnterpriseLoginInfo &ALoginInfo,
                                                      const TValidateInputProc &AValidateProc) const
{
    return ValidateLogin(ALoginInfo.FEmail, ALoginInfo.FPassword, AValidateProc);
}

// Uses the indexes of ValidateLogin plus 2 for the repeated password. The repeat is compared
// before the length is tested, so "abc" with "abd" is reported as a mismatch at index 2, whatever
// their length.
bool TLoginRegisterPresenter::ValidateRegister(const QString &AEmail, const QString &APassword,
                                               const TValidateInputProc &AValidateProc,
                                               const QString &AAffrimPassword) const
{
    auto report = [&AValidateProc](int AIndex, TBrimMessageID AMessage) {
        if (AValidateProc)
            AValidateProc(AIndex, MessageStrs[AMessage]);
        return false;
    };
    if (!IsEmail(AEmail))
        return report(0, msgUserInvalidEmail);
    if (APassword != AAffrimPassword)
        return report(2, msgUserPasswordNotSame);
    if (!IsPasswordLength(APassword))
        return report(1, msgUserLoginPasswordLengthError);
    return true;
}

// There is no repeated password in this record, so index 2 is never reported.
bool TLoginRegisterPresenter::ValidateEnterpriseRegister(const TEnterpriseRegisterInfo &ARegisterInfo,
                                                         const TValidateInputProc &AValidateProc) const
{
    auto report = [&AValidateProc](int AIndex, TBrimMessageID AMessage) {
        if (AValidateProc)
            AValidateProc(AIndex, MessageStrs[AMessage]);
        return false;
    };
    if (!IsEmail(ARegisterInfo.FEmail))
        return report(0, msgUserInvalidEmail);
    if (!IsPasswordLength(ARegisterInfo.FPassword))
        return report(1, msgUserLoginPasswordLengthError);
    return true;
}

// Rejects empty input and leaves the rest to ContainsDigit; no length or format is tested here.
bool TLoginRegisterPresenter::ValidatePhone(const QString &APhoneNum)
{
    return !APhoneNum.isEmpty() && ContainsDigit(APhoneNum);
}

// Fills the temporary record from the known user with this email, or empties it when none matches.
// Empty input never matches, so it always ends in Clear. The view is told only after the record
// has changed.
void TLoginRegisterPresenter::UpdateInputEmail(const QString &AInputEmail)
{
    for (const auto &u : AllUsers())
        if (!AInputEmail.isEmpty() && u->Email() == AInputEmail) {
            FTempUserInfo->Assign(*u);
            // Keeps a password that Assign may have copied out of the record, so the user has to
            // type it.
            FTempUserInfo->SetPassword(QString());
            if (ILoginRegisterView *view = LoginView())
                view->UpdateTempUserInfoToView();
            return;
        }
    FTempUserInfo->Clear();
    if (ILoginRegisterView *view = LoginView())
        view->UpdateTempUserInfoToView();
}

// Input must already be valid, or this throws before the temporary record is touched.
void TLoginRegisterPresenter::EnterpriseUserLogin(const TEnterpriseLoginInfo &ALoginInfo)
{
    if (!ValidateEnterpriseLogin(ALoginInfo, nullptr))
        throw EAssertionFailed(QStringLiteral("Assertion failed: login input"));
    UserLogin(ALoginInfo.FEmail, ALoginInfo.FPassword);
}

// Only email, password and SID are overwritten. Other fields keep what UpdateInputEmail put there,
// unlike in registration, which clears the record first.
void TLoginRegisterPresenter::UserLogin(const QString &AEmail, const QString &APassword)
{
    if (!ValidateLogin(AEmail, APassword, nullptr))
        throw EAssertionFailed(QStringLiteral("Assertion failed: login input"));
    FTempUserInfo->SetEmail(AEmail);
    FTempUserInfo->SetPassword(APassword);
    // A login with a password never sends a stored token along.
    FTempUserInfo->SetSID(QString());
    DoLoginRequest();
}

// The manager gets a raw pointer while the record stays owned by this presenter. The callbacks
// hold a QPointer, so an answer that arrives after the presenter is gone is dropped.
void TLoginRegisterPresenter::DoLoginRequest()
{
    QPointer<TLoginRegisterPresenter> self(this);
    TUserManager::I().LoginRequest(
        this, FTempUserInfo.get(),
        [self](TUserInfo *) {
            if (self && self->LoginView())
                self->LoginView()->LoginSuccess();
        },
        [self](const QString &AText, TLoginHttpCode ACode) {
            if (!self || !self->LoginView())
                return;
            // Every failure first reaches the view with an empty text. An ordinary error then
            // follows with its message, so a view must accept two calls for one failed login; an
            // abnormal account gets the alert instead.
            self->LoginView()->LoginFailure(QString());
            if (ACode == HcAbnormalAccount) {
                // Lives on the stack and is destroyed as soon as ShowAlert has returned.
                TAbnormalAccountPresenter abnormal(self);
                abnormal.ShowAlert(qobject_cast<QWidget *>(self->ViewObject()), AText);
            } else {
                self->LoginView()->LoginFailure(AText);
            }
        });
}

void TLoginRegisterPresenter::EnterpriseUserRegister(const TEnterpriseRegisterInfo &ARegisterInfo)
{
    // The password is passed as its own repeat, so the comparison always succeeds and only email
    // and length can fail.
    if (!ValidateRegister(ARegisterInfo.FEmail, ARegisterInfo.FPassword, nullptr, ARegisterInfo.FPassword))
        throw EAssertionFailed(QStringLiteral("Assertion failed: registration input"));
    // Clear has to come before the setters, so that nothing from a previously matched user goes
    // into the new registration.
    FTempUserInfo->Clear();
    FTempUserInfo->SetEmail(ARegisterInfo.FEmail);
    FTempUserInfo->SetPassword(ARegisterInfo.FPassword);
    FTempUserInfo->EnterpriseInfo().FCompanyInfo.FName = ARegisterInfo.FCompanyInfo.FName;
    FTempUserInfo->SetWorkExperience(ARegisterInfo.FWorkExperience);
    FTempUserInfo->SetWorkPost(ARegisterInfo.FPost);
    DoRegisterRequest(ARegisterInfo.FCode);
}

// Like EnterpriseUserRegister, but it stores a team name instead of a company name and sends no
// explicit code.
void TLoginRegisterPresenter::UserRegister(const TRegisterUserRec &ARegisterUser)
{
    if (!ValidateRegister(ARegisterUser.Email, ARegisterUser.Password, nullptr, ARegisterUser.Password))
        throw EAssertionFailed(QStringLiteral("Assertion failed: registration input"));
    FTempUserInfo->Clear();
    FTempUserInfo->SetEmail(ARegisterUser.Email);
    FTempUserInfo->SetPassword(ARegisterUser.Password);
    FTempUserInfo->SetTeamName(ARegisterUser.TeamName);
    FTempUserInfo->SetWorkExperience(ARegisterUser.WorkExperience);
    FTempUserInfo->SetWorkPost(ARegisterUser.Post);
    DoRegisterRequest();
}

void TLoginRegisterPresenter::DoRegisterRequest(const QString &ACode)
{
    QPointer<TLoginRegisterPresenter> self(this);
    TUserManager::I().RegisterRequest(
        this, FTempUserInfo.get(),
        [self](TUserInfo *) {
            if (!self)
                return;
            // Set before the view is told, so RegisterSuccess can already see it, and set even
            // when there is no view.
            self->FIsNewRegisterUser = true;
            if (self->LoginView())
                self->LoginView()->RegisterSuccess();
        },
        [self](const QString &AText) {
            if (self && self->LoginView())
                self->LoginView()->RegisterFailure(AText);
        },
        ACode,
        [self](const QString &AText) {
            // A third outcome beside success and failure: the view gets the text through
            // RegisterCodeSent, and FIsNewRegisterUser is left as it was.
            if (self && self->LoginView())
                self->LoginView()->RegisterCodeSent(AText);
        });
}
