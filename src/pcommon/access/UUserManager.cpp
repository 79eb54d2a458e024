/*
 * Keeps the user's account: who is signed in, which users are remembered on disk, and the requests
 * that log in, register and refresh. At start the last user is restored from the profile without
 * the network, then confirmed online with the stored token. Replies of login, registration and
 * refresh are parsed into a user record and passed to SetCurrentUser, which updates the profile,
 * tells the observers, saves, and sets the token for later requests. The profile holds its own
 * copies of users, so a change to the current user must be put there before a save. Callbacks can
 * arrive after a logout and so test that their user still exists.
 */
#include "UUserManager.h"

#include "UAccessManager.h"

#include "libs/vxlib/TalvikValidate.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UPlatform.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikDownloader.h"
#include "talvik/TalvikError.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSystemUtils.h"
#include "talvik/framework/__mvpframework.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

// The pictures of the account live in this library's own resources.
static void InitAccessResources()
{
    // The initializer of a local static runs once, so this may be called before every picture
    // load.
    static const bool done = [] {
        BRIM_INIT_RESOURCE(AccessRes);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

const QImage &DefaultAvatarImage()
{
    // Must come before the static below: that image is loaded a single time, and a load without
    // the resources would stay empty for the rest of the run.
    InitAccessResources();
    static const QImage image = LoadBitmapFromResourceKey(QStringLiteral("defaultAvatar"));
    return image;
}

TUserDisplayFactory &DisplayFactory()
{
    // Created on first use, so a factory can be registered before this unit's other statics exist.
    static TUserDisplayFactory factory;
    return factory;
}

std::unique_ptr<TUserManager> &UserManagerInstance()
{
    static std::unique_ptr<TUserManager> instance;
    return instance;
}

// The service may send an ID as text or as a number: "42" and 42 both give "42". Other types give
// an empty text.
QString JsonText(const QJsonValue &AValue)
{
    if (AValue.isString())
        return AValue.toString();
    if (AValue.isDouble())
        return QString::number(AValue.toInteger());
    return {};
}

// The reply envelope of a text, or none when the text is no JSON object.
std::optional<QJsonObject> Envelope(const QString &AText)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The registration reply of a service that e-mailed a code to the address.
constexpr qint64 KRegisterCodeSent = 1004;

qint64 EnvelopeCode(const QJsonObject &AReply)
{
    // A code that is missing or no whole number becomes -1, so such a reply cannot pass for
    // success, which is 0.
    return AReply.value(QStringLiteral("code")).toInteger(-1);
}

TLoginHttpCode ServerCodeToLoginHttpCode(qint64 ACode)
{
    // The -1 of EnvelopeCode lands on HcNetworkError, which OnlineLogin treats as a passing
    // trouble. A code without a case of its own, such as 1004, is a plain failure.
    switch (ACode) {
    case 0: return HcSuccess;
    case -1: return HcNetworkError;
    case 1001: return HcCode1001;
    case 1002: return HcCode1002;
    case 1003: return HcAbnormalAccount;
    default: return HcFailed;
    }
}

// Answers a request that cannot be sent (no secure address) the way a reply would:
// on the next turn of the event loop, and only while its owner lives.
void Later(QObject *AOwner, std::function<void()> AProc)
{
    // The timer is bound to this object, and Qt drops the call when it is destroyed. Without an
    // owner the application object takes its place.
    QObject *context = AOwner ? AOwner : QCoreApplication::instance();
    QTimer::singleShot(0, context, std::move(AProc));
}

} // namespace

// ---------------------------------------------------------------- TUserInfo

TUserInfo::TUserInfo() : FAvatarBitmap(DefaultAvatarImage()) {}

void TUserInfo::SetEmail(const QString &AValue)
{
    // A text that is no e-mail address is stored as empty, and a user with an empty address counts
    // as not logged in.
    FEmail = IsEmail(AValue) ? AValue : QString();
}

void TUserInfo::Clear()
{
    FEmail.clear();
    FPassword.clear();
    FAvatarURL.clear();
    FID.clear();
    FSID.clear();
    FAvatarLocalPath.clear();
    FUserStatus = TUserLoginStatus::None;
    FAvatarBitmap = DefaultAvatarImage();
}

// Used at logout. The address and picture stay so the user can still be shown and remembered,
// while the token goes, so HasCredentials() turns false and OfflineLogin no longer restores this
// user.
void TUserInfo::ClearKeepEmail()
{
    const QString email = FEmail;
    const QString path = FAvatarLocalPath;
    Clear();
    FEmail = email;
    // Goes through the setter because Clear() put the default picture in place; the setter loads
    // the user's own from the file again.
    SetAvatarLocalPath(path);
}

void TUserInfo::Assign(const TUserInfo &AUser)
{
    if (&AUser == this)
        return;
    FID = AUser.FID;
    FSID = AUser.FSID;
    FEmail = AUser.FEmail;
    FNickName = AUser.FNickName;
    FPassword = AUser.FPassword;
    FAvatarURL = AUser.FAvatarURL;
    FAvatarLocalPath = AUser.FAvatarLocalPath;
    FAvatarBitmap = AUser.FAvatarBitmap;
    FRandCount = AUser.FRandCount;
    FUserStatus = AUser.FUserStatus;
    FEnterpriseInfo = AUser.FEnterpriseInfo;
}

void TUserInfo::SetAvatarLocalPath(const QString &APath)
{
    FAvatarLocalPath = APath;
    // The path is stored in any case, but the picture changes only when a file is there. An
    // emptied path therefore leaves the old picture on view until a new one is downloaded.
    if (APath.isEmpty() || !QFileInfo(APath).isFile())
        return;
    // Loaded into a separate image so that an unreadable file does not damage the picture held
    // now.
    QImage image;
    if (image.load(APath))
        FAvatarBitmap = image;
}

bool TUserInfo::HasCredentials() const
{
    // The address and the session token are what a login without a password needs, so the password
    // does not count here.
    return !FEmail.isEmpty() && !FSID.isEmpty();
}

void TUserInfo::AssignMemberRoleInfo(const TEnterpriseMember &AMember)
{
    FEnterpriseInfo.FRole = AMember.FRole;
    FEnterpriseInfo.FGroupInfo = AMember.FGroupInfo;
    // The access manager keeps its own copy of the role, so it has to be told along with the
    // record.
    TAccessManager::I().SetUserRoleInfo(AMember.FRole);
}

void TUserInfo::AssignMemberProjectRoleInfo(const TEnterpriseMember &AMember)
{
    // The project role is not stored in the user's record; it goes to the access manager alone.
    TAccessManager::I().SetUserProjectRoleInfo(AMember.FProjectRole);
}

// Reads the user out of a reply whose code was already checked. Login, registration and refresh
// share it, so a part that some replies leave out, the team or the token, is changed only when it
// is present.
void TUserInfo::ParseWebSource(const QJsonObject &AJson, TUserInfo &AUser)
{
    const QJsonObject payload = AJson.value(QStringLiteral("payload")).toObject();
    const QJsonValue userValue = payload.value(QStringLiteral("user"));
    // A missing payload reads as an empty object and ends here too. The throw comes before the
    // first assignment, so AUser is still unchanged when a caller catches it.
    if (!userValue.isObject())
        throw EConvertError(QStringLiteral("The reply holds no user."));
    const QJsonObject user = userValue.toObject();
    AUser.FID = JsonText(user.value(QStringLiteral("id")));
    AUser.SetEmail(user.value(QStringLiteral("email")).toString());
    AUser.FNickName = user.value(QStringLiteral("name")).toString();
    // Kept to be compared at the end, once the new address has gone through the same filter.
    const QString oldAvatar = AUser.FAvatarURL;
    // Never taken over plain http from another host; a changed address is fetched again.
    AUser.FAvatarURL = UHttpUtilsEx::SecurePictureURL(user.value(QStringLiteral("avatar")).toString());
    AUser.FMedal = int(user.value(QStringLiteral("medal")).toInteger());
    AUser.FPhoneNumber = user.value(QStringLiteral("phone")).toString();
    // A missing role reads as guest and a missing group as 0, so earlier rights do not outlive a
    // reply that no longer grants them.
    AUser.FEnterpriseInfo.FRole = UBrimEnterpriseType::StrToEnterpriseRole(user.value(QStringLiteral("teamRole")).toString());
    AUser.FEnterpriseInfo.FGroupInfo.FGroupID = user.value(QStringLiteral("teamGroup")).toInteger();
    if (payload.contains(QStringLiteral("team"))) {
        const QJsonObject team = payload.value(QStringLiteral("team")).toObject();
        AUser.FEnterpriseInfo.FID = team.value(QStringLiteral("id")).toInteger();
        AUser.FEnterpriseInfo.FCompanyInfo.FName = team.value(QStringLiteral("name")).toString();
        AUser.FEnterpriseInfo.FCompanyInfo.FHomePage = team.value(QStringLiteral("homepage")).toString();
    }
    // RefreshUserInfo relies on this test: it removes the key from the payload, and the present
    // token stays.
    if (payload.contains(QStringLiteral("sid")))
        AUser.FSID = payload.value(QStringLiteral("sid")).toString();
    // Without a local path SetCurrentUser finds no picture file and starts the download of the new
    // address.
    if (AUser.FAvatarURL != oldAvatar)
        AUser.SetAvatarLocalPath(QString());
}

// ---------------------------------------------------------------- TUserProfile

TUserProfile::TUserProfile() = default;
TUserProfile::~TUserProfile() = default;

std::unique_ptr<TUserProfile> TUserProfile::Create()
{
    return TAppOptionBase::Create<TUserProfile>();
}

QString TUserProfile::GetOptionFileName() const
{
    return GetUserDataDir() + QStringLiteral("/Brimlake.dat");
}

QString TUserProfile::GetDefaultOptionJSON() const
{
    return QStringLiteral("{\"lastUser\":\"\"}");
}

// Writes the defaults through the base class on purpose: this class's own Save() would rebuild
// FData from the user list and lose them. The folder has to exist before the file is written.
void TUserProfile::ResetToDefault()
{
    LoadDefaults();
    ForceDirectories(QFileInfo(GetOptionFileName()).absolutePath());
    TSecurityOptionBase::Save();
}

// Rebuilds the user list from the file. FLastUser points into FUserList, so the two are emptied
// together. A broken entry costs at most itself where ReadUser can catch it; an exception that
// reaches this method empties the whole list.
void TUserProfile::Open()
{
    TSecurityOptionBase::Open();
    FUserList.clear();
    FLastUser = nullptr;
    try {
        const QString last = DecryptText(QString::fromStdString(FData.value("lastUser", std::string())));
        const auto users = FData.find("users");
        if (users != FData.end() && users->is_array()) {
            for (const auto &element : *users) {
                // An element of another type is skipped, and the users around it are still read.
                if (!element.is_object())
                    continue;
                auto user = std::make_unique<TUserInfo>();
                ReadUser(element, *user);
                FUserList.push_back(std::move(user));
            }
        }
        // Looked up after the loop, since the pointer must refer to an entry of the finished list.
        if (!last.isEmpty())
            FLastUser = FindUser(last);
        // Taken from what was just read, so a Save() without a change in between finds equal
        // digests and writes nothing.
        FStoredDigest = ContentDigest();
    } catch (const std::exception &e) {
        Log()->Error(QStringLiteral("TUserProfile.Open ") + QString::fromUtf8(e.what()));
        FUserList.clear();
        FLastUser = nullptr;
        // An empty digest differs from any SHA-256 value, which is 32 bytes long, so the next
        // Save() does write.
        FStoredDigest.clear();
    }
}

// Fills AUser from one stored entry. A field that is missing or of another type reads as an empty
// text or 0 instead of failing the entry.
void TUserProfile::ReadUser(const nlohmann::ordered_json &AObject, TUserInfo &AUser)
{
    AUser.Clear();
    auto text = [&AObject](const char *AKey) {
        const auto it = AObject.find(AKey);
        return it != AObject.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    auto number = [&AObject](const char *AKey) {
        const auto it = AObject.find(AKey);
        return it != AObject.end() && it->is_number_integer() ? it->get<qint64>() : qint64(0);
    };
    // Read outside the try block because the handler needs both values. An exception from these
    // two lines leaves the method and ends in Open().
    const QString email = DecryptText(text("email"));
    const QString avatarPath = DecryptText(text("avatarLocalPath"));
    try {
        AUser.SetEmail(email);
        const QString nick = text("nickName");
        const QString decoded = URLDecode(nick);
        AUser.SetNickName(decoded);
        AUser.SetID(DecryptText(text("id")));
        // The stored address passes the same filter as one from the service, so editing the file
        // does not get round it.
        AUser.SetAvatarURL(UHttpUtilsEx::SecurePictureURL(DecryptText(text("avatarUrl"))));
        AUser.SetSID(DecryptText(text("sid")));
        AUser.SetAvatarLocalPath(avatarPath);
        AUser.SetRandCount(int(number("rand")));
        AUser.SetMedal(int(number("medal")));
        const auto enterprise = AObject.find("enterprise");
        if (enterprise != AObject.end() && enterprise->is_object()) {
            auto sub = [&enterprise](const char *AKey) {
                const auto it = enterprise->find(AKey);
                return it != enterprise->end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                  : QString();
            };
            auto subNumber = [&enterprise](const char *AKey) {
                const auto it = enterprise->find(AKey);
                return it != enterprise->end() && it->is_number_integer() ? it->get<qint64>() : qint64(0);
            };
            TEnterpriseUserInfo &info = AUser.EnterpriseInfo();
            info.FID = subNumber("ID");
            info.FRole = TEnumConvert::StrToEnterpriseRole(DecryptText(sub("role")));
            info.FGroupInfo.FGroupName = URLDecode(sub("groupName"));
            info.FGroupInfo.FGroupID = subNumber("groupID");
            info.FCompanyInfo.FName = URLDecode(sub("company"));
        }
    } catch (const std::exception &) {
        // What may be half read is dropped, and the address and picture are put back. With no
        // token left the entry still names the user, but it takes a password to log in again.
        AUser.Clear();
        AUser.SetEmail(email);
        AUser.SetAvatarLocalPath(avatarPath);
    }
}

// Builds the stored form of one user; keys and encodings must match ReadUser. AEncode decides
// whether the sensitive fields are encrypted or left plain, while the nickname and team names are
// URL-encoded either way. The password is not part of it.
nlohmann::ordered_json TUserProfile::WriteUser(const TUserInfo &AUser, const TFieldCoder &AEncode)
{
    auto enc = [&AEncode](const QString &AText) { return AEncode(AText).toStdString(); };
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["email"] = enc(AUser.Email());
    o["nickName"] = URLEncode(AUser.NickName()).toStdString();
    o["id"] = enc(AUser.ID());
    o["avatarUrl"] = enc(AUser.AvatarURL());
    o["sid"] = enc(AUser.SID());
    o["avatarLocalPath"] = enc(AUser.AvatarLocalPath());
    o["rand"] = AUser.RandCount();
    o["medal"] = AUser.Medal();
    const TEnterpriseUserInfo &info = AUser.EnterpriseInfo();
    // The team's ID has the key "ID" and the user's own has "id"; the lookup is case-sensitive, so
    // the two spellings must stay.
    o["enterprise"] = {{"ID", info.FID},
                       {"role", enc(TEnumConvert::EnumToStr(info.FRole))},
                       {"groupName", URLEncode(info.FGroupInfo.FGroupName).toStdString()},
                       {"groupID", info.FGroupInfo.FGroupID},
                       {"company", URLEncode(info.FCompanyInfo.FName).toStdString()}};
    return o;
}

// Builds the whole file content, for saving as well as for the digest. The ordered JSON type keeps
// the keys as inserted, so equal data gives equal text and thus an equal digest.
nlohmann::ordered_json TUserProfile::Content(const TFieldCoder &AEncode) const
{
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["version"] = "1.0";
    nlohmann::ordered_json users = nlohmann::ordered_json::array();
    for (const auto &u : FUserList)
        users.push_back(WriteUser(*u, AEncode));
    data["users"] = std::move(users);
    // Left out when there is no last user; Open() then takes the empty default.
    if (FLastUser)
        data["lastUser"] = AEncode(FLastUser->Email()).toStdString();
    return data;
}

QByteArray TUserProfile::ContentDigest() const
{
    // The coder hands the text back unchanged, so the comparison in Save() works on plain values
    // and costs no encryption.
    const std::string plain = Content([](const QString &AText) { return AText; }).dump();
    return QCryptographicHash::hash(QByteArrayView(plain.data(), qsizetype(plain.size())), QCryptographicHash::Sha256);
}

bool TUserProfile::Save()
{
    // Every encrypted field costs a key derivation: a profile that holds what
    // its file holds is not written again.
    const QByteArray digest = ContentDigest();
    // The file must exist as well: if it was deleted during the run, equal content is written
    // again. True means that the file holds the present content, whether or not it was written
    // now.
    if (digest == FStoredDigest && QFileInfo::exists(GetOptionFileName()))
        return true;
    FData = Content([](const QString &AText) { return EncryptText(AText); });
    const bool saved = TSecurityOptionBase::Save();
    // Moved on only after a successful write, so a failed one is tried again by the next Save().
    if (saved)
        FStoredDigest = digest;
    else
        Log()->Error(QStringLiteral("TUserProfile.Save ") + GetOptionFileName());
    return saved;
}

// Compares the whole address, case included, and an empty one finds nobody. The list owns the
// result, which is gone once SetLastUser replaces that entry.
TUserInfo *TUserProfile::FindUser(const QString &AEmail) const
{
    for (const auto &u : FUserList)
        if (!AEmail.isEmpty() && u->Email() == AEmail)
            return u.get();
    return nullptr;
}

// Puts a copy of AUser at the front of the list in place of the entry with the same address. With
// the list a, b, c and the user b it becomes b, a, c.
void TUserProfile::SetLastUser(const TUserInfo *AUser)
{
    // Forgets only who was last; the remembered users stay in the list.
    if (!AUser) {
        FLastUser = nullptr;
        return;
    }
    if (AUser->Email().isEmpty())
        return;
    const QString email = AUser->Email();
    for (auto it = FUserList.begin(); it != FUserList.end(); ++it)
        if ((*it)->Email() == email) {
            FUserList.erase(it);
            break;
        }
    auto copy = std::make_unique<TUserInfo>();
    copy->Assign(*AUser);
    // The copy outlives the login, so it must not carry the password.
    copy->SetPassword(QString());
    // Taken before the move below empties the unique_ptr. The object itself stays where it is, so
    // the pointer remains good inside the list.
    FLastUser = copy.get();
    FUserList.insert(FUserList.begin(), std::move(copy));
}

// ---------------------------------------------------------------- TLoginSetting

QJsonObject TLoginSetting::AsJSONObject() const
{
    return QJsonObject{{"ShowRegisterPanel", ShowRegisterPanel},
                       {"RegisterCompleteAlert", RegisterCompleteAlert},
                       {"IsCloseBeforeAlert", IsCloseBeforeAlert}};
}

QString TLoginSetting::AsJSON() const
{
    return QString::fromUtf8(QJsonDocument(AsJSONObject()).toJson(QJsonDocument::Compact));
}

// ---------------------------------------------------------------- TUserManager

TUserManager &TUserManager::I()
{
    // Created on first use, and again if asked for after FreeInstance(). HasInstance() answers
    // without creating one.
    std::unique_ptr<TUserManager> &instance = UserManagerInstance();
    if (!instance)
        instance.reset(new TUserManager());
    return *instance;
}

void TUserManager::FreeInstance()
{
    // Runs the destructor, which stores the current user and saves the profile.
    UserManagerInstance().reset();
}

bool TUserManager::HasInstance()
{
    return bool(UserManagerInstance());
}

void TUserManager::RegisterDisplayClass(TUserDisplayFactory AFactory)
{
    if (!AFactory)
        throw EAssertionFailed(QStringLiteral("Assertion failed: the user display class"));
    DisplayFactory() = std::move(AFactory);
}

TUserManager::TUserManager()
{
    FObservable = NewObservable();
    // Read once, here, so a factory must be registered before the first call of I(). Without one
    // FUserDisplay stays null, and the methods that open dialogs return at once, until
    // SetUserDisplay() supplies a display.
    if (DisplayFactory())
        FUserDisplay = DisplayFactory()();
    FUserOptions = opUserInfo | opLogin | opWelcome;
    FUserProfile = TUserProfile::Create();
    FTimer.setSingleShot(true);
    // A refused online login waits these 100 ms before the login dialog opens, so the request's
    // callback has returned by then.
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, [this] { OnlineLoginTimer(); });
    ResetLoginModeSetting();
    FEnable = true;
}

TUserManager::~TUserManager()
{
    FTimer.stop();
    // Written to the profile directly and not through SetCurrentUser(nullptr), so closing the
    // program sends no logout to the observers and the token stays stored for the next start.
    if (FCurrentUser)
        FUserProfile->SetLastUser(FCurrentUser.get());
    FUserProfile->Save();
    FCurrentUser.reset();
    UHttpUtilsEx::SetToken(QString());
}

void TUserManager::SetUserDisplay(std::unique_ptr<IUserDisplay> ADisplay)
{
    FUserDisplay = std::move(ADisplay);
}

TUserInfo *TUserManager::LastUser() const
{
    return FUserProfile->LastUser();
}

const std::vector<std::unique_ptr<TUserInfo>> &TUserManager::AllUsers() const
{
    return FUserProfile->UserList();
}

void TUserManager::ResetLoginModeSetting()
{
    FLoginSetting.ShowRegisterPanel = false;
    FLoginSetting.RegisterCompleteAlert = true;
    FLoginSetting.IsCloseBeforeAlert = true;
}

QImage TUserManager::GetDefaultAvatar()
{
    InitAccessResources();
    // Loaded on the first request and kept. An image that failed to load is still null, so the
    // next call tries again.
    if (FDefaultAvatar.isNull())
        FDefaultAvatar = LoadBitmapFromResourceKey(QStringLiteral("defaultAvatar"));
    return FDefaultAvatar;
}

QImage TUserManager::GetDefaultAvatarGreySmall()
{
    InitAccessResources();
    if (FDefaultAvatarGreySmall.isNull())
        FDefaultAvatarGreySmall = LoadBitmapFromResourceKey(QStringLiteral("defaultAvatar_grey_s"));
    return FDefaultAvatarGreySmall;
}

// ---------------------------------------------------------------- current user

void TUserManager::SetCurrentUser(TUserInfo *AUser)
{
    if (AUser) {
        // A record other than the held one means a change of user. The old user is stored and its
        // logout announced while FCurrentUser still holds its data.
        if (FCurrentUser && FCurrentUser.get() != AUser) {
            FUserProfile->SetLastUser(FCurrentUser.get());
            NotifyUserChanged(MtLogin, LsLogout);
        }
        if (!FCurrentUser)
            FCurrentUser = std::make_shared<TUserInfo>();
        // The data is copied, so the caller keeps ownership of AUser. When OfflineLogin and the
        // refresh pass the held record itself there is nothing to copy.
        if (FCurrentUser.get() != AUser)
            FCurrentUser->Assign(*AUser);
        // The password served its one login; it is kept nowhere.
        FCurrentUser->SetPassword(QString());
        FUserProfile->SetLastUser(FCurrentUser.get());
        // Covers a first login, a changed picture address and a deleted file alike: in all three
        // cases the path leads to no file.
        if (!QFileInfo(FCurrentUser->AvatarLocalPath()).isFile())
            RefreshUserAvatar();
        NotifyUserChanged(MtLogin, LsAlreadyLoggedIn);
        if (OnShareLoginState)
            OnShareLoginState(true);
    } else if (FCurrentUser) {
        FUserProfile->SetLastUser(FCurrentUser.get());
        // Announced before the reset, so observers can still read the user who is leaving.
        NotifyUserChanged(MtLogin, LsLogout);
        FCurrentUser.reset();
        if (OnShareLoginState)
            OnShareLoginState(false);
    }
    FUserProfile->Save();
    // Both branches end here. With nobody signed in the token becomes empty, so later requests do
    // not carry the old one.
    UHttpUtilsEx::SetToken(FCurrentUser ? FCurrentUser->SID() : QString());
}

void TUserManager::NotifyUserChanged(TUserChangeType AType, TLoginStatus ALoginStatus)
{
    // Exceptions from handlers and observers are caught and logged here, because SetCurrentUser
    // still has to save the profile and set the token after this call.
    if (AType == MtLogin) {
        try {
            if (OnLoginStateChange)
                OnLoginStateChange(ALoginStatus);
            FObservable->NotifyObservers(new TUserMessage(ALoginStatus), true);
        } catch (const std::exception &e) {
            Log()->Error(QStringLiteral("UserManager.NotifyUserChanged.MtLogin error ") + QString::fromUtf8(e.what()));
        }
    } else {
        try {
            if (OnRefreshUserInfoChange)
                OnRefreshUserInfoChange(this);
            FObservable->NotifyObservers(new TUserInfoMessage(), true);
        } catch (const std::exception &e) {
            Log()->Error(QStringLiteral("UserManager.NotifyUserChanged.MtUserInfo error ")
                         + QString::fromUtf8(e.what()));
        }
    }
}

// ---------------------------------------------------------------- login checks and dialogs

bool TUserManager::CheckLogin(bool IsAlert)
{
    if (!(FUserOptions & opWelcome))
        return IsLoggedIn(true, IsAlert);
    // A welcome view left without an account offers no login dialog after it.
    return CheckWelcome(IsAlert) && IsLoggedIn(true, IsAlert);
}

// The welcome view is for a device with no remembered user. After a logout the user remains in the
// profile with the address alone, which is enough to skip the view. In that case true does not
// mean logged in, so CheckLogin asks IsLoggedIn as well.
bool TUserManager::CheckWelcome(bool IsAlert)
{
    if (!FUserProfile->LastUser() && IsAlert && (FUserOptions & opWelcome)) {
        if (FUserDisplay)
            FUserDisplay->ShowWelcome(WtWelcome, nullptr);
        // Both flags are false, so this only looks whether the welcome view led to a login and
        // opens nothing further.
        return IsLoggedIn(false, false);
    }
    return FUserProfile->LastUser() != nullptr;
}

bool TUserManager::IsLoggedIn(bool AShowLogin, bool AIsAlert)
{
    const bool loggedIn = FCurrentUser && !FCurrentUser->Email().isEmpty();
    if (loggedIn) {
        // A user restored from the profile counts as logged in at once, and the online check
        // follows on the next turn of the event loop. Several calls may queue several timers; the
        // first sets OnlineLoging, and the repeated test makes the others do nothing.
        if (FCurrentUser->UserStatus() == TUserLoginStatus::OfflineLogin)
            QTimer::singleShot(0, this, [this] {
                if (FCurrentUser && FCurrentUser->UserStatus() == TUserLoginStatus::OfflineLogin)
                    OnlineLogin();
            });
        return true;
    }
    if (AShowLogin && AIsAlert) {
        // Settings that an earlier caller made for its own dialog must not shape this one.
        ResetLoginModeSetting();
        Login(nullptr, nullptr);
        // AShowLogin is false this time, so a cancelled dialog gives false instead of opening
        // again.
        return IsLoggedIn(false, true);
    }
    return false;
}

void TUserManager::Login(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    if (FEnable)
        DoLogin(std::move(ASuccessProc), std::move(AFailProc));
}

void TUserManager::RegisterUsers(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    DoLogin(std::move(ASuccessProc), std::move(AFailProc));
}

// Opens the login or registration dialog and judges the outcome by the current user, not by what
// the dialog reports. Without a display neither callback runs.
void TUserManager::DoLogin(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    if (!FUserDisplay)
        return;
    const TLoginDialogType type = FLoginSetting.ShowRegisterPanel ? stRegister : stLogin;
    FUserDisplay->ShowLogin(type, FLoginSetting.IsCloseBeforeAlert,
                            [this, ASuccessProc, AFailProc](bool AIsNewRegisterUser) {
                                // With false this check opens no dialog of its own, so a cancelled
                                // login goes straight to AFailProc.
                                if (!CheckLogin(false)) {
                                    if (AFailProc)
                                        AFailProc();
                                    return;
                                }
                                if (ASuccessProc)
                                    ASuccessProc();
                                if (AIsNewRegisterUser && FLoginSetting.RegisterCompleteAlert && FUserDisplay)
                                    FUserDisplay->ShowWelcome(WtStartUse, nullptr);
                                if (OnNewRegisterUser)
                                    OnNewRegisterUser(FCurrentUser.get());
                            });
}

void TUserManager::Logout()
{
    if (CheckLogin(false))
        DoLogout();
}

bool TUserManager::DoLogout()
{
    bool canLogout = true;
    // The handler can refuse the logout by clearing canLogout; the method then returns false with
    // nothing changed.
    if (OnBeforeLogout)
        OnBeforeLogout(this, canLogout);
    if (!canLogout)
        return false;
    if (OnLoginStateChange)
        OnLoginStateChange(LsLogout);
    if (FCurrentUser) {
        // The token has to be read before the next line empties it.
        RevokeToken(FCurrentUser->SID());
        // Must come before SetCurrentUser(nullptr), which copies the user into the profile and
        // saves it. This way the file keeps the address but no token, and the next start does not
        // log in by itself.
        FCurrentUser->ClearKeepEmail();
    }
    SetCurrentUser(nullptr);
    TAccessManager::I().Reset();
    // The account view may be where the logout was started; it shows a user who is no longer
    // there.
    if (FUserInfoPresenter)
        FUserInfoPresenter->CloseView();
    if (OnAfterLogout)
        OnAfterLogout(this);
    return true;
}

void TUserManager::RevokeToken(const QString &AToken)
{
    const QString url = TURLHelper::ApiBase().isEmpty() ? QString() : TURLHelper::ApiBase() + QStringLiteral("/user/logout");
    // Nothing is sent without a token or to an address that is not accepted. The logout on this
    // device goes on regardless.
    if (AToken.isEmpty() || !UHttpUtilsEx::IsSecureServiceURL(url))
        return;
    auto *request = new THttpRequest(url);
    request->SetMethod(HmPOST);
    request->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    // The token is passed along explicitly, as the shared one is emptied by SetCurrentUser right
    // after this method returns.
    UHttpUtilsEx::AddTokenHeader(request, AToken);
    // The reply changes nothing here: the token is forgotten either way.
    request->AddFreeNotifySelf(this);
    request->Start();
}

void TUserManager::ShowUserInfo()
{
    if (!FUserDisplay)
        return;
    // The first callback keeps the presenter so that DoLogout can close the view. The second runs
    // after the view has closed: if the user logged out there, a login is offered, and declining
    // it quits the program.
    FUserDisplay->ShowUserInfo([this](TMVPPresenter *APresenter) { FUserInfoPresenter = APresenter; },
                               [this] {
                                   if (!CheckLogin(true))
                                       DoQuit();
                               });
}

void TUserManager::DoQuit()
{
    if (OnQuit)
        OnQuit(this);
}

// ---------------------------------------------------------------- automatic login

void TUserManager::AutoLoginUser()
{
    if (!FEnable)
        return;
    // The stored user comes first so that the program is usable without a network. The online
    // login then confirms the token or, if the service refuses it, leads to the login dialog.
    OfflineLogin();
    if (FCurrentUser)
        OnlineLogin();
}

void TUserManager::OfflineLogin()
{
    // Any status but None means that a login is under way, done or has failed, and restoring the
    // stored user would undo that.
    if (FCurrentUser && FCurrentUser->UserStatus() != TUserLoginStatus::None)
        return;
    TUserInfo *last = FUserProfile->LastUser();
    if (!last || !last->HasCredentials())
        return;
    // A copy is needed, because SetCurrentUser calls SetLastUser, which removes the very entry
    // that last points to.
    auto user = std::make_shared<TUserInfo>();
    user->Assign(*last);
    user->SetUserStatus(TUserLoginStatus::OfflineLogin);
    // Set before the call, so SetCurrentUser meets its own record and announces no logout of an
    // earlier user.
    FCurrentUser = user;
    SetCurrentUser(FCurrentUser.get());
    NotifyUserChanged(MtLogin, LsAlreadyLoggedIn);
}

void TUserManager::OnlineLogin()
{
    if (!FCurrentUser)
        return;
    FCurrentUser->SetUserStatus(TUserLoginStatus::OnlineLoging);
    // Held weakly, so a request under way does not keep a user alive after the logout; its reply
    // then finds no target and is dropped.
    const std::weak_ptr<TUserInfo> user = FCurrentUser;
    SendLogin(
        this, [user] { return user.lock().get(); },
        [this](TUserInfo *AUser) {
            AUser->SetUserStatus(TUserLoginStatus::OnlineLogin);
            SetCurrentUser(AUser);
        },
        [this](const QString &, TLoginHttpCode ACode) {
            // Can be empty here: when a reply cannot be read, SendLogin signs the user out before
            // it calls this.
            if (!FCurrentUser)
                return;
            FCurrentUser->SetUserStatus(TUserLoginStatus::OfflineLoginError);
            // A network error leaves the user signed in offline. A refusal, such as code 1001,
            // starts the timer that signs the user out and opens the login dialog.
            if (ACode != HcSuccess && ACode != HcNetworkError)
                FTimer.start();
        });
}

// Ends a session the service refused and asks for a new login. If that login fails or is
// cancelled, the program is told to quit.
void TUserManager::OnlineLoginTimer()
{
    FTimer.stop();
    SetCurrentUser(nullptr);
    ResetLoginModeSetting();
    Login(nullptr, [this] { DoQuit(); });
}

// ---------------------------------------------------------------- requests

void TUserManager::LoginRequest(QObject *AOwner, TUserInfo *AUserInfo, TLoginSuccessProc ASuccessProc,
                                TLoginFailProc AFailProc)
{
    // The reply is written through this plain pointer, so the caller must keep AUserInfo alive
    // until the request is over.
    SendLogin(
        AOwner, [AUserInfo] { return AUserInfo; }, std::move(ASuccessProc), std::move(AFailProc));
}

// Sends one login and handles its reply. The user comes from a function that is asked again when
// the reply arrives, so a record that has gone by then is noticed. On success the target is the
// current user before ASuccessProc runs.
void TUserManager::SendLogin(QObject *AOwner, std::function<TUserInfo *()> AUser, TLoginSuccessProc ASuccessProc,
                             TLoginFailProc AFailProc)
{
    TUserInfo *user = AUser();
    if (!user)
        return;
    const QString url = TURLHelper::UserURL().Login();
    if (!UHttpUtilsEx::IsSecureServiceURL(url)) {
        // The failure arrives later even here, so a caller may rely on its callback not running
        // inside this call.
        Later(AOwner, [AFailProc] {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserInsecureServiceAddress], HcFailed);
        });
        return;
    }
    auto *request = new THttpRequest(url);
    request->SetMethod(HmPOST);
    request->SetSignatureMode(smSignParameterAndContent);
    request->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    request->AddFormHeader(QStringLiteral("account"), user->Email().isEmpty() ? user->PhoneNumber() : user->Email(), FhText);
    if (!user->Email().isEmpty())
        request->AddFormHeader(QStringLiteral("email"), user->Email(), FhText);
    // A typed password is used when there is one, otherwise the token of the earlier session. The
    // automatic login takes the second way, since SetCurrentUser clears the password.
    if (!user->Password().isEmpty())
        request->AddFormHeader(QStringLiteral("password"), user->Password(), FhText);
    else
        UHttpUtilsEx::AddTokenHeader(request, user->SID());
    request->AddFormHeader(QStringLiteral("mac"), UPlatform::GetPlatform()->GetMacAddress(), FhText);
    request->AddFormHeader(QStringLiteral("platform"), GetPlatformName(), FhText);
    // The counter grows by one with each failed transfer and returns to 0 after a login. Half of
    // it is sent, rounded down: 0 and 1 give 0, 2 and 3 give 1, 5 gives 2.
    request->AddFormHeader(QStringLiteral("rand"), QString::number(user->RandCount() / 2), FhText);
    request->AddFreeNotifySelf(AOwner ? AOwner : this);
    QPointer<TUserManager> self(this);
    request->SuccessProc = [self, AUser, ASuccessProc, AFailProc](const QString &AReply) {
        TUserInfo *target = AUser();
        if (!self || !target)
            return;
        // An empty reply and one that is no JSON object are handled alike, as a network error and
        // not as a refusal, so OnlineLogin keeps the user signed in offline.
        const std::optional<QJsonObject> reply = AReply.isEmpty() ? std::nullopt : Envelope(AReply);
        if (!reply) {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserParseNetworkDataError], HcNetworkError);
            return;
        }
        const qint64 code = EnvelopeCode(*reply);
        // The service's own message is passed on, and the code is mapped so that callers can tell
        // a refusal from a passing trouble. The counter stays as it is, because the service was
        // reached.
        if (code != 0) {
            if (AFailProc)
                AFailProc(reply->value(QStringLiteral("message")).toString(), ServerCodeToLoginHttpCode(code));
            return;
        }
        try {
            TUserInfo::ParseWebSource(*reply, *target);
            target->SetRandCount(0);
            target->SetUserStatus(TUserLoginStatus::OnlineLogin);
            self->SetCurrentUser(target);
        } catch (const std::exception &) {
            // A reply that reports success but holds no user signs out whoever is current, before
            // the caller hears of the failure.
            self->SetCurrentUser(nullptr);
            if (AFailProc)
                AFailProc(MessageStrs[msgUserParseNetworkDataError], HcNetworkError);
            return;
        }
        if (ASuccessProc)
            ASuccessProc(target);
    };
    request->FailProc = [AUser, AFailProc](THttpError) {
        if (TUserInfo *target = AUser())
            target->SetRandCount(target->RandCount() + 1);
        if (AFailProc)
            AFailProc(MessageStrs[msgConnectionNetworkError], HcNetworkError);
    };
    request->Start();
}

// Registers an account, in one or two rounds. If the service first wants a code, ACodeSentProc
// runs instead of the other callbacks, and the caller calls again with ACode filled in. As with
// LoginRequest, AUserInfo must live until the reply is handled.
void TUserManager::RegisterRequest(QObject *AOwner, TUserInfo *AUserInfo, TLoginSuccessProc ASuccessProc,
                                   TTextProc AFailProc, const QString &ACode, TTextProc ACodeSentProc)
{
    const QString url = TURLHelper::EnterpriseURL().Registers();
    if (!AUserInfo)
        return;
    if (!UHttpUtilsEx::IsSecureServiceURL(url)) {
        Later(AOwner, [AFailProc] {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserInsecureServiceAddress]);
        });
        return;
    }
    auto *request = new THttpRequest(url);
    request->SetMethod(HmPOST);
    request->SetSignatureMode(smSignParameterAndContent);
    request->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    request->AddFormHeader(QStringLiteral("name"), AUserInfo->EnterpriseInfo().FCompanyInfo.FName, FhText);
    request->AddFormHeader(QStringLiteral("experience"), AUserInfo->WorkExperience(), FhText);
    request->AddFormHeader(QStringLiteral("profession"), AUserInfo->WorkPost(), FhText);
    request->AddFormHeader(QStringLiteral("email"), AUserInfo->Email(), FhText);
    request->AddFormHeader(QStringLiteral("password"), AUserInfo->Password(), FhText);
    request->AddFormHeader(QStringLiteral("mac"), UPlatform::GetPlatform()->GetMacAddress(), FhText);
    request->AddFormHeader(QStringLiteral("platform"), GetPlatformName(), FhText);
    // Left out in the first round, when the user has no code yet.
    if (!ACode.isEmpty())
        request->AddFormHeader(QStringLiteral("code"), ACode, FhText);
    request->AddFreeNotifySelf(AOwner ? AOwner : this);
    QPointer<TUserManager> self(this);
    request->SuccessProc = [self, AUserInfo, ASuccessProc, AFailProc, ACodeSentProc](const QString &AReply) {
        if (!self)
            return;
        const std::optional<QJsonObject> reply = Envelope(AReply);
        if (!reply) {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserLoginFailed]);
            return;
        }
        // The service e-mailed a code: the registration waits for it.
        if (EnvelopeCode(*reply) == KRegisterCodeSent && ACodeSentProc) {
            // Without an ACodeSentProc this reply, code 1004, goes on to the test below and is
            // reported as a failure with the service's message.
            ACodeSentProc(reply->value(QStringLiteral("message")).toString());
            return;
        }
        if (EnvelopeCode(*reply) != 0) {
            if (AFailProc)
                AFailProc(reply->value(QStringLiteral("message")).toString());
            return;
        }
        try {
            TUserInfo::ParseWebSource(*reply, *AUserInfo);
            AUserInfo->SetUserStatus(TUserLoginStatus::OnlineLogin);
            // A successful registration also signs the user in; no separate login request follows.
            self->SetCurrentUser(AUserInfo);
        } catch (const std::exception &) {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserLoginFailed]);
            return;
        }
        if (ASuccessProc)
            ASuccessProc(AUserInfo);
    };
    request->FailProc = [AFailProc](THttpError) {
        if (AFailProc)
            AFailProc(MessageStrs[msgUserNetworkError]);
    };
    request->Start();
}

void TUserManager::RefreshUserInfo(QObject *AOwner, std::function<void()> ASuccessProc, TTextProc AFailProc)
{
    if (!FCurrentUser) {
        if (AFailProc)
            AFailProc(MessageStrs[msgUserRefreshUserInfoError]);
        return;
    }
    const QString url = TURLHelper::UserURL().Refresh();
    if (!UHttpUtilsEx::IsSecureServiceURL(url)) {
        Later(AOwner, [AFailProc] {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserInsecureServiceAddress]);
        });
        return;
    }
    auto *request = new THttpRequest(url);
    request->SetMethod(HmGET);
    request->SetSignatureMode(smSignParameterAndContent);
    request->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    UHttpUtilsEx::AddTokenHeader(request, FCurrentUser->SID());
    request->AddFreeNotifySelf(AOwner ? AOwner : this);
    QPointer<TUserManager> self(this);
    // Remembers for whom the request was sent, so that the reply can be matched with the user who
    // is current when it arrives.
    const std::weak_ptr<TUserInfo> user = FCurrentUser;
    request->SuccessProc = [self, user, ASuccessProc, AFailProc](const QString &AReply) {
        // The lock keeps the record alive to the end of this callback, even if an observer signs
        // the user out meanwhile.
        const std::shared_ptr<TUserInfo> current = user.lock();
        if (!self)
            return;
        std::optional<QJsonObject> reply = Envelope(AReply);
        // After a logout, or when another record has become current, the reply belongs to nobody
        // here and counts as a failure.
        if (!reply || !current || current != self->FCurrentUser) {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserRefreshUserInfoError]);
            return;
        }
        if (EnvelopeCode(*reply) != 0) {
            if (AFailProc)
                AFailProc(reply->value(QStringLiteral("message")).toString());
            return;
        }
        try {
            QJsonObject payload = reply->value(QStringLiteral("payload")).toObject();
            // A refresh must not replace the session token. toObject() returned a copy, so the
            // shortened payload has to be inserted into the reply again before it is parsed.
            payload.remove(QStringLiteral("sid"));
            reply->insert(QStringLiteral("payload"), payload);
            TUserInfo::ParseWebSource(*reply, *current);
            current->SetUserStatus(TUserLoginStatus::OnlineLogin);
            self->SetCurrentUser(current.get());
        } catch (const std::exception &) {
            if (AFailProc)
                AFailProc(MessageStrs[msgUserRefreshUserInfoError]);
            return;
        }
        if (ASuccessProc)
            ASuccessProc();
    };
    request->FailProc = [AFailProc](THttpError) {
        if (AFailProc)
            AFailProc(MessageStrs[msgConnectionNetworkError]);
    };
    request->Start();
}

void TUserManager::ResetUserNickName(QObject *AOwner, const QString &ANewName, std::function<void()> ASuccessProc,
                                     TTextProc AFailProc)
{
    auto *http = new THTTP(AOwner, TURLHelper::UserURL().ResetNickName(),
                           {UHttpUtilsEx::MakeHeaderParam(QStringLiteral("name"), ANewName)});
    QPointer<TUserManager> self(this);
    http->OnSuccess = [self, ANewName, ASuccessProc](const QJsonObject &) {
        if (!self)
            return;
        // The user may have logged out while the request ran. The new name then has no place here,
        // but the service accepted it, so ASuccessProc still runs.
        if (self->FCurrentUser) {
            self->FCurrentUser->SetNickName(ANewName);
            // The profile's entry is a separate copy; without this the save below would write the
            // old name.
            if (TUserInfo *entry = self->FUserProfile->FindUser(self->FCurrentUser->Email()))
                entry->SetNickName(ANewName);
            self->FUserProfile->Save();
            self->NotifyUserChanged(MtUserInfo, LsAlreadyLoggedIn);
        }
        if (ASuccessProc)
            ASuccessProc();
    };
    http->OnFail = [AFailProc](const QString &AText) {
        if (AFailProc)
            AFailProc(AText);
    };
    http->Post();
}

void TUserManager::RefreshUserAvatar()
{
    // One download runs at a time: FDownloader is set while it lasts, and both callbacks clear it.
    if (!FCurrentUser || FCurrentUser->AvatarURL().isEmpty() || FDownloader)
        return;
    const QString url = UHttpUtilsEx::SecurePictureURL(FCurrentUser->AvatarURL());
    if (url.isEmpty())
        return;
    // The hash gives a file name of fixed length without characters that a path could not hold.
    const QString name = StringMD5(FCurrentUser->Email());
    ForceDirectories(GetTempDir());
    auto *d = new TFileDownloader(url);
    d->SetMaxResponseBytes(KMaxAvatarBytes);
    d->AddParameter(QStringLiteral("clientversion"), GetServiceSettings().ClientVersion);
    d->SavePath = GetTempDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    d->AutoRename = false;
    d->AddFreeNotifySelf(this);
    // The download is over with either callback, whenever the object itself goes.
    d->OnCompleteProc = [this, d] {
        // Cleared first, because AvatarDownloaded notifies observers, and one of them may ask for
        // another download.
        FDownloader = nullptr;
        AvatarDownloaded(d->SavePath);
    };
    d->OnFailedProc = [this] { FDownloader = nullptr; };
    // Set before Start(), so a callback that came during the start would not have its null
    // overwritten afterwards.
    FDownloader = d;
    d->Start();
}

// Takes over a finished download: decodes it, writes it into the user's folder and tells the
// views. The user may have logged out meanwhile, and then nothing is done.
void TUserManager::AvatarDownloaded(const QString &AFile)
{
    if (!FCurrentUser || !QFileInfo(AFile).isFile())
        return;
    const QString target = GetUserDir() + QLatin1Char('/') + StringMD5(FCurrentUser->Email()) + QStringLiteral(".png");
    // Only a picture is taken, written anew as PNG.
    QImage image;
    QString error;
    ForceDirectories(GetUserDir());
    // Stays empty when the file cannot be decoded or encoded again, and the test below takes that
    // for a failure.
    QByteArray png;
    if (image.load(AFile) && !image.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The temporary file goes in either case, but not before the picture has been read from it.
    QFile::remove(AFile);
    if (!png.isEmpty() && WriteFileAtomic(target, png, &error)) {
        FCurrentUser->SetAvatarLocalPath(target);
        // The profile holds copies, so the new path has to be passed to it before the save.
        FUserProfile->SetLastUser(FCurrentUser.get());
        FUserProfile->Save();
    } else {
        // With no path stored, the next SetCurrentUser with this user tries the download again.
        FCurrentUser->SetAvatarLocalPath(QString());
    }
    NotifyUserChanged(MtUserInfo, LsAlreadyLoggedIn);
}

// ---------------------------------------------------------------- other instances, web pages

void TUserManager::UserInfoChanged()
{
    // Runs without callbacks: new data reaches the views through the notification in
    // SetCurrentUser, and a failure stays silent.
    RefreshUserInfo(GetMainForm(), nullptr, nullptr);
}

QString TUserManager::WebPageURL(const QString &APath)
{
    // The parts are joined as they are, so APath has to bring its own leading slash.
    return TURLHelper::WebSiteBase() + APath;
}

void TUserManager::OpenForgotPasswordUrl()
{
    // The page learns the platform from the query; the user's address is not passed along.
    OpenURL(WebPageURL(QStringLiteral("/user/forgetPassword?platform=%1").arg(GetPlatformName())));
}

void TUserManager::OpenPersonInfoUrl()
{
    // The login token never goes into a browser address.
    OpenURL(WebPageURL(QStringLiteral("/redirect/account")));
}

void TUserManager::OpenPrivacyPolicyUrl()
{
    OpenURL(WebPageURL(QStringLiteral("/user/privacy")));
}

void TUserManager::OpenQQGroupUrl()
{
    OpenURL(WebPageURL(QStringLiteral("/redirect/joinqqgroup")));
}

void TUserManager::OpenRegisterProtocolUrl()
{
    OpenURL(WebPageURL(QStringLiteral("/user/policy")));
}
