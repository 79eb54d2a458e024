#pragma once
// The signed-in account of the application: the user record, the profile of
// the accounts that signed in on this computer, the login settings of the
// dialogs, and the user manager that sends the account requests, decides when
// the login, registration and welcome views appear, logs the last user in at
// start and tells the rest of the application about login changes.
//
// Automatic login keeps no password: the profile holds e-mail and login
// token (encrypted with the options' key), and a logout ends the token on the
// service as well.
#include "UBrimEnterpriseType.h"
#include "resources/UGlobalTypes.h"
#include "talvik/TalvikSecurityOption.h"
#include "talvik/TalvikTypes.h"

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class TMVPPresenter;
class TFileDownloader;

enum class TUserLoginStatus { None, OfflineLogin, OfflineLoginError, OnlineLoging, OnlineLogin };

class TUserInfo
{
public:
    TUserInfo();

    // Empties e-mail, password, avatar address and path, id and token; the
    // status becomes None and the picture the default one.
    void Clear();
    // Clear, keeping the e-mail and the avatar path (and its picture).
    void ClearKeepEmail();
    void Assign(const TUserInfo &AUser);
    // Loads the picture when the file exists; errors are ignored.
    void SetAvatarLocalPath(const QString &APath);
    // What an automatic login needs: e-mail and login token.
    bool HasCredentials() const;
    QString GetAccount() const { return FEmail; }
    void AssignMemberRoleInfo(const TEnterpriseMember &AMember);
    void AssignMemberProjectRoleInfo(const TEnterpriseMember &AMember);
    // Fills AUser from an account reply ({"payload": {"user": ..., "sid"?, "team"?}});
    // raises EConvertError when the reply has no user.
    static void ParseWebSource(const QJsonObject &AJson, TUserInfo &AUser);

    QString ID() const { return FID; }
    void SetID(const QString &AValue) { FID = AValue; }
    QString SID() const { return FSID; }
    void SetSID(const QString &AValue) { FSID = AValue; }
    QString Email() const { return FEmail; }
    // Keeps only an address IsEmail accepts, an empty text otherwise.
    void SetEmail(const QString &AValue);
    QString Password() const { return FPassword; }
    void SetPassword(const QString &AValue) { FPassword = AValue; }
    QString NickName() const { return FNickName; }
    void SetNickName(const QString &AValue) { FNickName = AValue; }
    QString AvatarURL() const { return FAvatarURL; }
    void SetAvatarURL(const QString &AValue) { FAvatarURL = AValue; }
    QString AvatarLocalPath() const { return FAvatarLocalPath; }
    const QImage &AvaterBitmap() const { return FAvatarBitmap; }
    TUserLoginStatus UserStatus() const { return FUserStatus; }
    void SetUserStatus(TUserLoginStatus AValue) { FUserStatus = AValue; }
    int Medal() const { return FMedal; }
    void SetMedal(int AValue) { FMedal = AValue; }
    int RandCount() const { return FRandCount; }
    void SetRandCount(int AValue) { FRandCount = AValue; }
    QString TeamName() const { return FTeamName; }
    void SetTeamName(const QString &AValue) { FTeamName = AValue; }
    QString WorkExperience() const { return FWorkExperience; }
    void SetWorkExperience(const QString &AValue) { FWorkExperience = AValue; }
    QString WorkPost() const { return FWorkJobs; }
    void SetWorkPost(const QString &AValue) { FWorkJobs = AValue; }
    QString Code() const { return FCode; }
    void SetCode(const QString &AValue) { FCode = AValue; }
    QString PhoneNumber() const { return FPhoneNumber; }
    void SetPhoneNumber(const QString &AValue) { FPhoneNumber = AValue; }
    TEnterpriseUserInfo &EnterpriseInfo() { return FEnterpriseInfo; }
    const TEnterpriseUserInfo &EnterpriseInfo() const { return FEnterpriseInfo; }

private:
    QString FID;
    QString FSID;
    QString FEmail;
    QString FNickName;
    QString FPassword; // only while a login or registration is under way
    QString FPhoneNumber;
    QString FAvatarURL;
    QString FAvatarLocalPath;
    QImage FAvatarBitmap;
    TUserLoginStatus FUserStatus = TUserLoginStatus::None;
    int FRandCount = 0;
    int FMedal = 0;
    QString FWorkExperience;
    QString FTeamName;
    QString FWorkJobs;
    QString FCode;
    TEnterpriseUserInfo FEnterpriseInfo;
};

// "Brimlake.dat" in the user data folder: the accounts that signed in here,
// most recent first, the last of them marked. Encrypted as a whole, the
// secrets in it once more; never a password.
class TUserProfile : public TSecurityOptionBase
{
public:
    TUserProfile();
    ~TUserProfile() override;
    // A profile read from its file.
    static std::unique_ptr<TUserProfile> Create();

    QString GetOptionFileName() const override;
    QString GetDefaultOptionJSON() const override;
    // Writes the default text itself (Save would write an empty profile).
    void ResetToDefault() override;
    void Open() override;
    // Leaves the file alone when it already holds this content.
    bool Save() override;

    const std::vector<std::unique_ptr<TUserInfo>> &UserList() const { return FUserList; }
    TUserInfo *LastUser() const { return FLastUser; }
    // Records a copy of the user at the front (one entry per e-mail); null
    // forgets the last user; a user without e-mail changes nothing.
    void SetLastUser(const TUserInfo *AUser);
    TUserInfo *FindUser(const QString &AEmail) const;

private:
    // Turns a field into its stored text (encrypted in the file).
    using TFieldCoder = std::function<QString(const QString &)>;
    void ReadUser(const nlohmann::ordered_json &AObject, TUserInfo &AUser);
    static nlohmann::ordered_json WriteUser(const TUserInfo &AUser, const TFieldCoder &AEncode);
    nlohmann::ordered_json Content(const TFieldCoder &AEncode) const;
    // SHA-256 of the plain content, to tell whether the file holds it.
    QByteArray ContentDigest() const;

    std::vector<std::unique_ptr<TUserInfo>> FUserList;
    TUserInfo *FLastUser = nullptr;
    // The digest of what the file held when read or last written; empty
    // when that is not known.
    QByteArray FStoredDigest;
};

class TLoginSetting
{
public:
    bool ShowRegisterPanel = false;
    bool RegisterCompleteAlert = true;
    bool IsCloseBeforeAlert = true;
    QJsonObject AsJSONObject() const;
    QString AsJSON() const;
};

enum TLoginStatus { LsAlreadyLoggedIn, LsLogout };
enum TWelcomeType { WtStartUse, WtWelcome };
enum TLoginDialogType { stLogin, stRegister };
enum TUserOption { opUserInfo = 1, opLogin = 2, opWelcome = 4 };
using TUserOptions = int;
enum TLoginHttpCode { HcSuccess, HcNetworkError, HcFailed, HcCode1001, HcCode1002, HcAbnormalAccount };
enum TUserChangeType { MtLogin, MtUserInfo };

// Sent to the observers on every login-state notification.
class TUserMessage : public TMessageBase
{
public:
    explicit TUserMessage(TLoginStatus AStatus) : LoginStatus(AStatus) {}
    TLoginStatus LoginStatus;
};

// Sent when the user's information (avatar, nickname) changed.
class TUserInfoMessage : public TMessageBase
{
};

// The views of the account: each shows modally and calls its back procedure
// when it has closed.
class IUserDisplay
{
public:
    virtual ~IUserDisplay() = default;
    virtual void ShowUserInfo(std::function<void(TMVPPresenter *)> ABeforeProc, std::function<void()> ABackProc) = 0;
    virtual void ShowWelcome(TWelcomeType AWelcomeType, std::function<void()> ABackProc) = 0;
    virtual void ShowLogin(TLoginDialogType ALoginType, bool ACloseBeforeAlert, std::function<void(bool)> ABackProc) = 0;
};
using TUserDisplayFactory = std::function<std::unique_ptr<IUserDisplay>()>;

class TUserManager : public QObject, public IUserInfoChange
{
    Q_OBJECT
public:
    using TLoginSuccessProc = std::function<void(TUserInfo *)>;
    using TLoginFailProc = std::function<void(const QString &, TLoginHttpCode)>;
    using TTextProc = std::function<void(const QString &)>;

    ~TUserManager() override;
    // The one manager, made on first use.
    static TUserManager &I();
    // Ends the manager (the profile is written); the next I() makes a new one.
    static void FreeInstance();
    static bool HasInstance();
    // The factory of the views the next manager gets; null fails.
    static void RegisterDisplayClass(TUserDisplayFactory AFactory);
    // Replaces the views of this manager.
    void SetUserDisplay(std::unique_ptr<IUserDisplay> ADisplay);
    IUserDisplay *UserDisplay() const { return FUserDisplay.get(); }

    bool Enable() const { return FEnable; }
    void SetEnable(bool AValue) { FEnable = AValue; }
    TLoginSetting &LoginSetting() { return FLoginSetting; }
    TUserInfo *CurrentUser() const { return FCurrentUser.get(); }
    TUserInfo *LastUser() const;
    const std::vector<std::unique_ptr<TUserInfo>> &AllUsers() const;
    TUserProfile *Profile() const { return FUserProfile.get(); }
    TUserOptions UserOptions() const { return FUserOptions; }
    void SetUserOptions(TUserOptions AValue) { FUserOptions = AValue; }
    IObservable *Observable() const { return FObservable.get(); }

    // Whether a user is logged in; with IsAlert the welcome view or (at most
    // one) login dialog is offered first.
    bool CheckLogin(bool IsAlert);
    void Login(std::function<void()> ASuccessProc, std::function<void()> AFailProc);
    void RegisterUsers(std::function<void()> ASuccessProc, std::function<void()> AFailProc);
    void Logout();
    void AutoLoginUser();

    // The requests; AOwner (may be null) drops the callbacks when it goes first.
    void LoginRequest(QObject *AOwner, TUserInfo *AUserInfo, TLoginSuccessProc ASuccessProc, TLoginFailProc AFailProc);
    // ACode is the code the service e-mailed; a service that wants one first
    // answers through ACodeSentProc (when given) that it sent it.
    void RegisterRequest(QObject *AOwner, TUserInfo *AUserInfo, TLoginSuccessProc ASuccessProc, TTextProc AFailProc,
                         const QString &ACode = QString(), TTextProc ACodeSentProc = nullptr);
    void RefreshUserInfo(QObject *AOwner, std::function<void()> ASuccessProc, TTextProc AFailProc);
    void ResetUserNickName(QObject *AOwner, const QString &ANewName, std::function<void()> ASuccessProc,
                           TTextProc AFailProc);
    void RefreshUserAvatar();

    void ResetLoginModeSetting();
    void ShowUserInfo();
    QImage GetDefaultAvatar();
    QImage GetDefaultAvatarGreySmall();

    void OpenForgotPasswordUrl();
    void OpenPersonInfoUrl();
    void OpenPrivacyPolicyUrl();
    void OpenQQGroupUrl();
    void OpenRegisterProtocolUrl();
    // The address of a page of the service's web site.
    static QString WebPageURL(const QString &APath);

    // IUserInfoChange: another instance changed the login.
    void UserInfoChanged() override;

    std::function<void(TLoginStatus)> OnLoginStateChange;
    std::function<void(QObject *)> OnRefreshUserInfoChange;
    std::function<void(QObject *)> OnQuit;
    std::function<void(TUserInfo *)> OnNewRegisterUser;
    std::function<void(QObject *, bool &)> OnBeforeLogout;
    std::function<void(QObject *)> OnAfterLogout;
    // Tells the other running instances whether a user is logged in here.
    std::function<void(bool)> OnShareLoginState;

    // The relogin timer (100 ms) runs.
    bool IsReloginPending() const { return FTimer.isActive(); }

private:
    TUserManager();
    void SetCurrentUser(TUserInfo *AUser);
    void NotifyUserChanged(TUserChangeType AType, TLoginStatus ALoginStatus);
    void DoLogin(std::function<void()> ASuccessProc, std::function<void()> AFailProc);
    bool DoLogout();
    bool IsLoggedIn(bool AShowLogin, bool AIsAlert);
    bool CheckWelcome(bool IsAlert);
    void OfflineLogin();
    void OnlineLogin();
    void OnlineLoginTimer();
    void DoQuit();
    void RevokeToken(const QString &AToken);
    void AvatarDownloaded(const QString &AFile);
    // The login request for a user found through AUser when the reply comes
    // (null: the user is gone and the reply is dropped).
    void SendLogin(QObject *AOwner, std::function<TUserInfo *()> AUser, TLoginSuccessProc ASuccessProc,
                   TLoginFailProc AFailProc);

    QImage FDefaultAvatar;
    QImage FDefaultAvatarGreySmall;
    TLoginSetting FLoginSetting;
    TUserOptions FUserOptions = opUserInfo | opLogin | opWelcome;
    QTimer FTimer;
    std::unique_ptr<TUserProfile> FUserProfile;
    QPointer<TFileDownloader> FDownloader;
    QPointer<TMVPPresenter> FUserInfoPresenter;
    std::shared_ptr<IObservable> FObservable;
    bool FEnable = true;
    std::shared_ptr<TUserInfo> FCurrentUser;
    std::unique_ptr<IUserDisplay> FUserDisplay;
};

// The largest avatar picture the manager downloads.
constexpr qint64 KMaxAvatarBytes = 2 * 1024 * 1024;
