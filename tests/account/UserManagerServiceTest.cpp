// The user manager against the real brimservice on 127.0.0.1: register,
// login, user information, nickname and logout end to end, what is kept of
// the secrets, automatic login from the stored token, and the login checks
// with their views.
#include "AccountFixture.h"

#include "FileStorage.h"
#include "ServiceCore.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"
#include "resources/UPlatform.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "talvik/TalvikEncryptUtils.h"
#include "talvik/TalvikHttpUtils.h"
#include "talvik/TalvikLogger.h"

#include <QDirIterator>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using brim::test::AccountFixture;

// The profile file as plain bytes, for searching. It is empty when the file cannot be opened, and
// then any "does not contain" check passes, so a caller should first make sure that something was
// read.
QByteArray DecryptedProfile()
{
    QFile f(GetUserDataDir() + QStringLiteral("/Brimlake.dat"));
    QByteArray plain;
    if (f.open(QIODevice::ReadOnly))
        TDesUtil::Decrypt(f.readAll(), OptionFileKey(), plain);
    return plain;
}

// Joins the contents of the files in the folder and its subfolders, so that one search covers them
// all. A file that cannot be opened is left out.
QByteArray FolderBytes(const QString &AFolder)
{
    QByteArray all;
    QDirIterator it(AFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// Adds nothing of its own: the tests work with the base fixture's service, its user manager M(),
// the Send and NewAccount helpers, and Display, which counts the welcome and login views.
class UserManagerServiceTest : public AccountFixture
{
};

TEST_F(UserManagerServiceTest, RegisterLoginInfoNicknameAndLogoutEndToEnd)
{
    const QString email = QStringLiteral("ann.e2e@brimlake.test");
    const QString password = QStringLiteral("Pa55 word");
    int logins = 0, logouts = 0;
    // Any status other than LsAlreadyLoggedIn counts as a logout. The checks further down ask for
    // at least one of each, since a status may be announced more than once.
    M().OnLoginStateChange = [&](TLoginStatus AStatus) { (AStatus == LsAlreadyLoggedIn ? logins : logouts)++; };

    // The first argument true registers and false logs in. A successful registration leaves the
    // user logged in, without a separate login.
    ASSERT_TRUE(Send(true, email, password).Ok);
    TUserInfo *user = M().CurrentUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Email(), email);
    EXPECT_EQ(user->UserStatus(), TUserLoginStatus::OnlineLogin);
    EXPECT_EQ(user->SID().size(), 64);
    // The password is dropped after use; from here on the token in SID() is the credential.
    EXPECT_TRUE(user->Password().isEmpty());
    EXPECT_FALSE(user->ID().isEmpty());
    EXPECT_GE(logins, 1);
    // Registering the same address again is refused with the service's text
    // (the one of any registration that is not stored).
    TReply again = Send(true, email.toUpper(), password);
    EXPECT_FALSE(again.Ok);
    EXPECT_EQ(again.Text, QStringLiteral("This e-mail address cannot be registered. If it is yours, log in instead."));

    bool refreshed = false;
    M().RefreshUserInfo(nullptr, [&] { refreshed = true; }, [](const QString &AText) { ADD_FAILURE() << AText.toStdString(); });
    ASSERT_TRUE(Wait([&] { return refreshed; }));
    // The name was never given: it starts as the part of the address before the @, here "ann.e2e".
    EXPECT_EQ(M().CurrentUser()->NickName(), QStringLiteral("ann.e2e"));

    bool renamed = false;
    M().ResetUserNickName(nullptr, QStringLiteral("Ann Lake"), [&] { renamed = true; },
                          [](const QString &AText) { ADD_FAILURE() << AText.toStdString(); });
    ASSERT_TRUE(Wait([&] { return renamed; }));
    EXPECT_EQ(M().CurrentUser()->NickName(), QStringLiteral("Ann Lake"));
    EXPECT_EQ(M().LastUser()->NickName(), QStringLiteral("Ann Lake"));
    // Copied now, because CurrentUser() is null after the logout while the token is still needed
    // to question the service.
    const QString token = M().CurrentUser()->SID();
    // Asks the service directly, so the new name is shown to be stored there and not just in the
    // client's objects.
    EXPECT_EQ(Service->Call(QStringLiteral("/user/userinfo"), {}, token)
                  .value(QStringLiteral("payload")).toObject().value(QStringLiteral("user")).toObject()
                  .value(QStringLiteral("name")).toString(),
              QStringLiteral("Ann Lake"));

    // Logout ends the token on the service as well.
    M().Logout();
    EXPECT_EQ(M().CurrentUser(), nullptr);
    EXPECT_GE(logouts, 1);
    // The client forgets the user at once, but the service learns of the logout through a request
    // of its own, so the token is tried until it is refused with 1001.
    ASSERT_TRUE(Wait([&] {
        return Service->Call(QStringLiteral("/user/userinfo"), {}, token).value(QStringLiteral("code")).toInt() == 1001;
    }));
    // The last user stays known after a logout, but with nothing left to log in with.
    EXPECT_FALSE(M().LastUser()->HasCredentials());

    // A wrong password is refused with the service's text and its code.
    TReply wrong = Send(false, email, QStringLiteral("wrong-password"));
    EXPECT_FALSE(wrong.Ok);
    EXPECT_EQ(wrong.Code, HcCode1001);
    EXPECT_EQ(wrong.Text, QStringLiteral("Wrong e-mail address or password."));
    EXPECT_EQ(M().CurrentUser(), nullptr);
    EXPECT_TRUE(Send(false, QStringLiteral("  ") + email, password).Ok == false); // the dialog trims, the request does not
    // The same address without the spaces works, so the refusal just above was due to them.
    EXPECT_TRUE(Send(false, email, password).Ok);
}

TEST_F(UserManagerServiceTest, NoPasswordOrClearTokenInDatabaseProfileOrLogs)
{
    QTemporaryDir logs;
    // Logging is ended first and then directed to a folder of this test at debug level, so that
    // the detailed lines are searched as well.
    FinalizeLogging();
    SetLogDirectory(logs.path());
    SetDefaultLevel(TLevel::Debug());
    const QString email = NewAccount(QStringLiteral("Very-Secret-7"));

    ASSERT_TRUE(Send(false, email, QStringLiteral("Very-Secret-7")).Ok);
    const QString token = M().CurrentUser()->SID();
    // The profile keeps e-mail and token (encrypted), never the password.
    QByteArray profile = DecryptedProfile();
    // An unreadable profile would come back empty and pass the searches below without proving
    // anything.
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_FALSE(profile.contains("Very-Secret-7"));
    // The token must not be readable even after the file itself has been decrypted, so it needs an
    // encryption of its own inside the profile.
    EXPECT_FALSE(profile.contains(token.toUtf8()));
    // Requests that carry the token run before the search, so that logs which recorded it would be
    // caught.
    bool refreshed = false;
    M().RefreshUserInfo(nullptr, [&] { refreshed = true; }, nullptr);
    ASSERT_TRUE(Wait([&] { return refreshed; }));
    M().Logout();
    ASSERT_TRUE(Wait([&] {
        return Service->Call(QStringLiteral("/user/userinfo"), {}, token).value(QStringLiteral("code")).toInt() == 1001;
    }));
    // The manager and the logging are shut down before the files are read, so that nothing is left
    // to be written after the search.
    TUserManager::FreeInstance();
    FinalizeLogging();

    // Shows that the service does log these requests; otherwise finding no secret in its log would
    // mean nothing.
    ASSERT_TRUE(Service->Log().contains("POST /v6/user/login"));
    ASSERT_TRUE(Service->Log().contains("POST /v6/user/logout"));
    for (const QByteArray &secret : {QByteArray("Very-Secret-7"), token.toUtf8()}) {
        EXPECT_FALSE(FolderBytes(Service->DataDir()).contains(secret)) << "service folder";
        EXPECT_FALSE(Service->Log().contains(secret));
        EXPECT_FALSE(FolderBytes(logs.path()).contains(secret)) << "client logs";
        EXPECT_FALSE(DecryptedProfile().contains(secret));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
    {
        // The query lives in this block so that it is destroyed before the connection is removed.
        db.setDatabaseName(Service->DatabaseFile());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT password_hash FROM accounts")));
        while (q.next()) {
            // The stored value must name its hash scheme, which a password kept as plain text
            // would not do.
            EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("pbkdf2-sha256$")));
        }
        db.close();
    }
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so the variable is
    // emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
}

TEST_F(UserManagerServiceTest, ARestartLogsInFromTheStoredTokenUntilLogout)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    const QString token = M().CurrentUser()->SID();
    const QString profileFile = GetUserDataDir() + QStringLiteral("/Brimlake.dat");
    // The raw bytes are kept for comparison: any rewriting of the profile would show, even one
    // with the same meaning.
    const QByteArray stored = brim::test::ReadFile(profileFile);
    ASSERT_FALSE(stored.isEmpty());

    // A new manager plays the restarted program: it knows only what the profile holds.
    NewManager().AutoLoginUser();
    ASSERT_NE(M().CurrentUser(), nullptr);
    EXPECT_EQ(M().CurrentUser()->Email(), email);
    // The user is there at once from the stored login, and the online state follows when the
    // service has answered. The pointer is tested on each round because a refusal would log the
    // user out.
    EXPECT_TRUE(Wait([] { return M().CurrentUser() && M().CurrentUser()->UserStatus() == TUserLoginStatus::OnlineLogin; }));
    EXPECT_EQ(M().CurrentUser()->SID(), token);
    EXPECT_TRUE(M().CheckLogin(false));
    EXPECT_EQ(Display->Login, 0);
    // Neither login changed the account: the stored login was not written again.
    EXPECT_EQ(brim::test::ReadFile(profileFile), stored);

    M().Logout();
    // The logout has to reach the file, or the next start would log in again with the old token.
    EXPECT_NE(brim::test::ReadFile(profileFile), stored);
    NewManager().AutoLoginUser();
    EXPECT_EQ(M().CurrentUser(), nullptr);
    EXPECT_FALSE(M().CheckLogin(false));
    // With false, CheckLogin reports the state without opening a view, so both counters are still
    // zero.
    EXPECT_EQ(Display->Login + Display->Welcome, 0);
    // The known account is still offered (its e-mail), without credentials.
    ASSERT_NE(M().LastUser(), nullptr);
    EXPECT_EQ(M().LastUser()->Email(), email);
}

TEST_F(UserManagerServiceTest, ARevokedTokenLogsOutAndOffersTheLoginOnce)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    // The token is withdrawn on the service side; the client learns of it only from the answer to
    // its next login.
    ASSERT_EQ(Service->Admin({QStringLiteral("accounts"), QStringLiteral("revoke"), email}), 0);
    int quits = 0;
    TUserManager &m = NewManager();
    // Set before the automatic login, so that the quit after the refusal cannot be missed.
    m.OnQuit = [&](QObject *) { ++quits; };
    m.AutoLoginUser();
    EXPECT_NE(m.CurrentUser(), nullptr); // at first it works offline ...
    ASSERT_TRUE(Wait([&] { return Display->Login == 1; }));
    // ... until the service refuses the token: logged out, one login dialog, and quit without a login.
    EXPECT_EQ(m.CurrentUser(), nullptr);
    // Display does not log in here, so the one login dialog ends without a user and the program is
    // asked to quit, once.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(Display->Login, 1);
}

TEST_F(UserManagerServiceTest, LoginChecksOfferWelcomeOnlyOnAFirstStartAndOneDialog)
{
    TUserManager &m = M();
    EXPECT_FALSE(m.CheckLogin(false));
    EXPECT_EQ(Display->Welcome + Display->Login, 0);
    // Nobody ever logged in here: the welcome view; left without an account,
    // no login dialog follows.
    EXPECT_FALSE(m.CheckLogin(true));
    EXPECT_EQ(Display->Welcome, 1);
    EXPECT_EQ(Display->Login, 0);
    // A welcome view that ends logged in ends the check logged in.
    const QString email = NewAccount();
    // Logs in while the welcome view is up, as a user would there; CheckLogin must then see the
    // new user and return true.
    Display->OnWelcome = [&] { Send(false, email, QStringLiteral("secret-1")); };
    EXPECT_TRUE(m.CheckLogin(true));
    EXPECT_EQ(Display->Welcome, 2);
    // Someone logged in here before: no welcome view, at most one login dialog.
    m.Logout();
    EXPECT_FALSE(m.CheckLogin(true));
    EXPECT_EQ(Display->Welcome, 2);
    EXPECT_EQ(Display->Login, 1);
    // The same for the login dialog: the login made inside it decides the result of the check.
    Display->OnLogin = [&] { Send(false, email, QStringLiteral("secret-1")); };
    EXPECT_TRUE(m.CheckLogin(true));
    EXPECT_EQ(Display->Login, 2);
    EXPECT_EQ(Display->Welcome, 2);
}

TEST_F(UserManagerServiceTest, ACancelledLogoutChangesNothing)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    const QString token = M().CurrentUser()->SID();
    int after = 0;
    // The handler refuses through its reference parameter. The logout must then stop before it
    // touches the user, the token or the service.
    M().OnBeforeLogout = [](QObject *, bool &ACanLogout) { ACanLogout = false; };
    M().OnAfterLogout = [&](QObject *) { ++after; };
    M().Logout();
    ASSERT_NE(M().CurrentUser(), nullptr);
    EXPECT_EQ(M().CurrentUser()->SID(), token);
    EXPECT_EQ(after, 0);
    // The default of -1 keeps an answer without a code from passing as 0; a real 0 shows that the
    // service still accepts the token.
    EXPECT_EQ(Service->Call(QStringLiteral("/user/userinfo"), {}, token).value(QStringLiteral("code")).toInt(-1), 0);
}

TEST_F(UserManagerServiceTest, NetworkFailureKeepsWorkingOfflineAndCountsForRand)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    // The service is out of reach: a stand-in that knows no login.
    brim::test::ServiceStandIn unreachable;
    ASSERT_TRUE(unreachable.Start());
    SetServiceSettingsProvider([&unreachable] {
        ::TServiceSettings s;
        s.InternationalApiHost = unreachable.BaseURL();
        return s;
    });
    TURLHelper::LoadURLs(mslEnglish);
    TUserManager &m = NewManager();
    m.AutoLoginUser();
    // The automatic login makes the first request and the CheckLogin at the end of each round the
    // next one. Three rounds therefore give three counted failures and four requests.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(Wait([&] { return m.CurrentUser()->UserStatus() == TUserLoginStatus::OfflineLoginError; }));
        EXPECT_EQ(m.CurrentUser()->RandCount(), attempt);
        // Put back by hand, so that CheckLogin tries again and the wait of the next round cannot
        // be met by the old error state.
        m.CurrentUser()->SetUserStatus(TUserLoginStatus::OfflineLogin);
        EXPECT_TRUE(m.CheckLogin(false)); // still logged in; the check tries online again
    }
    ASSERT_TRUE(Wait([&] { return unreachable.Count() == 4; }));
    EXPECT_FALSE(m.IsReloginPending());
    QStringList rands;
    for (const auto &r : unreachable.Requests())
        for (const auto &part : r.Parts())
            if (part.Name == "rand")
                rands << QString::fromUtf8(part.Body);
    // The four requests go out after 0, 1, 2 and 3 failures but send 0, 0, 1 and 1: the value sent
    // is half the count, rounded down.
    EXPECT_EQ(rands, (QStringList{"0", "0", "1", "1"}));
    // An automatic login sends the machine's addresses but never a password.
    const QByteArray mac = UPlatform::GetPlatform()->GetMacAddress().toUtf8();
    for (const auto &r : unreachable.Requests()) {
        QList<QByteArray> names;
        for (const auto &part : r.Parts()) {
            names << part.Name;
            EXPECT_NE(part.Name, "password");
            if (part.Name == "mac")
                EXPECT_EQ(part.Body, mac);
        }
        EXPECT_EQ(names.count("mac"), 1);
    }
    // The token travels in the header and must not appear in the query as well, where addresses
    // written to logs would reveal it.
    EXPECT_TRUE(unreachable.Last().Header("Authorization").startsWith("Bearer "));
    EXPECT_FALSE(unreachable.Last().QueryNames().contains(QStringLiteral("Token")));
}

TEST_F(UserManagerServiceTest, LoginAndRegistrationSendTheMachineAddresses)
{
    brim::test::ServiceStandIn standIn;
    ASSERT_TRUE(standIn.Start());
    SetServiceSettingsProvider([&standIn] {
        ::TServiceSettings s;
        s.InternationalApiHost = standIn.BaseURL();
        return s;
    });
    TURLHelper::LoadURLs(mslEnglish);
    EXPECT_FALSE(Send(false, QStringLiteral("mac@brimlake.test"), QStringLiteral("secret-1")).Ok);
    EXPECT_FALSE(Send(true, QStringLiteral("mac@brimlake.test"), QStringLiteral("secret-1")).Ok);
    // Exactly two also means that neither call was repeated, so the first request is the login and
    // the second the registration.
    ASSERT_EQ(standIn.Count(), 2);
    // The form fields in the order the service lists them; the signature follows.
    const QList<QPair<QString, QList<QByteArray>>> expected{
        {QStringLiteral("/v6/user/login"), {"account", "email", "password", "mac", "platform", "rand"}},
        {QStringLiteral("/v6/user/register"), {"name", "experience", "profession", "email", "password", "mac", "platform"}},
    };
    const QByteArray mac = UPlatform::GetPlatform()->GetMacAddress().toUtf8();
    for (int i = 0; i < 2; ++i) {
        const auto &r = standIn.Requests()[size_t(i)];
        EXPECT_EQ(r.Path, expected[i].first);
        QList<QByteArray> names;
        for (const auto &part : r.Parts()) {
            // The signature fields are skipped, as the list above covers the form's own fields in
            // their order.
            if (part.Name != "nonceStr" && part.Name != "sign")
                names << part.Name;
            if (part.Name == "mac")
                EXPECT_EQ(part.Body, mac) << r.Path.toStdString();
        }
        EXPECT_EQ(names, expected[i].second) << r.Path.toStdString();
    }
}

// The service in this process with a clock of the test's own, so that a
// token can expire without waiting.
TEST_F(UserManagerServiceTest, AnExpiredTokenIsRefusedAndTheUserLoggedOut)
{
    // The folder, store, files, core and server are declared in the order in which they build on
    // one another, so they are destroyed in reverse and none outlives what it uses.
    QTemporaryDir dir;
    QString error;
    auto store = brimservice::TServiceStore::OpenSqlite(dir.filePath(QStringLiteral("db")), &error);
    ASSERT_TRUE(store) << error.toStdString();
    brimservice::TFolderFileStorage files(dir.filePath(QStringLiteral("files")));
    brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*store);
    // Fewer hashing rounds keep the registration quick; the strength of the hash plays no part in
    // this test.
    settings.Pbkdf2Iterations = 1000;
    // The service reads its time from this variable through the lambda below, so time stands still
    // until the test moves it.
    qint64 now = 1700000000000;
    brimservice::TServiceCore core(*store, files, settings, [&now] { return now; });
    brimservice::TServiceHttpServer server(core);
    // Port 0 lets the system pick a free port, and listen returns the one it picked.
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    server.SetPublicBase(base);
    // Address and secret are captured by value. The secret has to be the service's own, or the
    // client's signatures would not match. The leading :: picks the client's settings type over
    // the service's type of the same name.
    SetServiceSettingsProvider([base, secret = settings.SignSecret] {
        ::TServiceSettings s;
        s.InternationalApiHost = s.InternationalWebSite = base;
        s.SignatureSecret = secret;
        return s;
    });
    TURLHelper::LoadURLs(mslEnglish);

    ASSERT_TRUE(Send(true, QStringLiteral("clock@brimlake.test"), QStringLiteral("secret-1")).Ok);
    // The token works before the clock moves, so the refusal below can only come from its age.
    bool refreshed = false;
    M().RefreshUserInfo(nullptr, [&] { refreshed = true; }, nullptr);
    ASSERT_TRUE(Wait([&] { return refreshed; }));

    // Moves the clock by exactly one lifetime: a token issued at time T is already refused at T
    // plus the lifetime, not just after it.
    now += settings.TokenLifetimeMs;
    QString failure;
    M().RefreshUserInfo(nullptr, nullptr, [&](const QString &AText) { failure = AText; });
    ASSERT_TRUE(Wait([&] { return !failure.isEmpty(); }));
    EXPECT_EQ(failure, QStringLiteral("Your sign-in has ended. Please log in again."));

    int quits = 0;
    // The expired token is still in the profile, so a restart tries it, is refused and ends like
    // the revoked token: one login view and one quit.
    TUserManager &m = NewManager();
    m.OnQuit = [&](QObject *) { ++quits; };
    m.AutoLoginUser();
    ASSERT_TRUE(Wait([&] { return Display->Login == 1; }));
    EXPECT_EQ(m.CurrentUser(), nullptr);
    EXPECT_EQ(quits, 1);
}

} // namespace

namespace {

TEST_F(UserManagerServiceTest, TheAvatarIsFetchedOnlyAsABoundedPicture)
{
    const QString email = NewAccount();
    QTemporaryDir dir;
    // Larger than the service keeps: 400 by 300 brought to a width of 256 gives a height of 300 *
    // 256 / 400 = 192, the size expected below.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = dir.filePath(QStringLiteral("me.jpg"));
    ASSERT_TRUE(picture.save(file, "JPG"));
    ASSERT_EQ(Service->Admin({QStringLiteral("accounts"), QStringLiteral("set-avatar"), email, file}), 0);
    int changes = 0;
    // Set before the login, since the picture is fetched after it and the change could otherwise
    // be missed.
    M().OnRefreshUserInfoChange = [&](QObject *) { ++changes; };
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    TUserInfo *user = M().CurrentUser();
    EXPECT_TRUE(user->AvatarURL().startsWith(Service->BaseURL() + QStringLiteral("/files/avatars/")));
    // The login returns before the picture has arrived; a local path appears once it has been
    // stored.
    ASSERT_TRUE(Wait([&] { return !user->AvatarLocalPath().isEmpty(); }));
    EXPECT_TRUE(user->AvatarLocalPath().startsWith(GetUserDir()));
    EXPECT_EQ(user->AvaterBitmap().size(), QSize(256, 192)); // stored by the service at most 256 wide
    EXPECT_GE(changes, 1);

    // Bytes that are no picture leave the picture as it was and no file.
    brim::test::ServiceStandIn other;
    ASSERT_TRUE(other.Start());
    other.On(QStringLiteral("/junk.png"), [](const brim::test::TRecordedRequest &) {
        brim::test::TStandInReply r;
        // The type claims a picture while the body is text, so the client has to judge by the
        // bytes and not by the header.
        r.ContentType = "image/png";
        r.Body = "<html>not a picture</html>";
        return r;
    });
    const QImage before = user->AvaterBitmap();
    // Cleared so that a path found afterwards could only come from the new fetch.
    user->SetAvatarLocalPath(QString());
    user->SetAvatarURL(other.BaseURL() + QStringLiteral("/junk.png"));
    // The first picture has already raised the counter, so the wait compares with the value
    // reached so far.
    const int changesBefore = changes;
    M().RefreshUserAvatar();
    // The change is announced after a failed fetch too, which is how the test learns that the
    // attempt is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > changesBefore; }, 60000)) << other.Count();
    EXPECT_TRUE(user->AvatarLocalPath().isEmpty());
    EXPECT_EQ(user->AvaterBitmap().size(), before.size());
    // One request: a body that is no picture is not fetched again.
    EXPECT_EQ(other.Count(), 1);
}

} // namespace
