/*
 * Keeps the user manager of a test program signed in to a test service that is started on first
 * need. EnsureSignedIn leads to SignInAs, which starts the service, points the client at it,
 * registers or logs in, and waits for the answer. A display class answers the windows' login
 * requests through the same path, and a test environment installs it before the tests and frees
 * everything after them. The service holder and the GRegistered flag are shared by these
 * functions. Whoever points the client at the service puts the previous settings provider back
 * afterwards.
 */
#include "AppSignIn.h"

#include "pcommon/access/UUserManager.h"
#include "pcommon/language/ULanguageTypes.h"
#include "pcommon/notices/UNoticesManager.h"
#include "resources/UURLHelper.h"
#include "talvik/TalvikHttpUtils.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brim::test {

namespace {

// Returns the holder itself, so callers can fill or reset it. The static inside is created on
// first use and does not depend on the initialisation order of other files.
std::unique_ptr<BrimServiceFixture> &ServiceHolder()
{
    static std::unique_ptr<BrimServiceFixture> service;
    return service;
}

// Whether the tester account is known to exist on the running service; decides between registering
// and logging in.
bool GRegistered = false;
// Grows for the whole program run and is never reset, so a test has to compare the values before
// and after.
int GRequests = 0;

// The account views of a test program: asked for a login (or the welcome
// view), they sign in against the test service, as a user would type it.
class TSignInDisplay : public IUserDisplay
{
public:
    // Goes straight back to the caller and does not count as a request.
    void ShowUserInfo(std::function<void(TMVPPresenter *)>, std::function<void()> ABackProc) override
    {
        if (ABackProc)
            ABackProc();
    }
    void ShowWelcome(TWelcomeType, std::function<void()> ABackProc) override
    {
        ++GRequests;
        EnsureSignedIn();
        if (ABackProc)
            ABackProc();
    }
    void ShowLogin(TLoginDialogType, bool, std::function<void(bool)> ABackProc) override
    {
        // EnsureSignedIn blocks until the service answered, so the callback runs with the sign-in
        // finished. Its argument is a fixed false, not the result.
        ++GRequests;
        EnsureSignedIn();
        if (ABackProc)
            ABackProc(false);
    }
};

class TAppSignInEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The factory serves a manager created later; one that already exists is given its display
        // directly.
        TUserManager::RegisterDisplayClass([] { return std::make_unique<TSignInDisplay>(); });
        if (TUserManager::HasInstance())
            TUserManager::I().SetUserDisplay(std::make_unique<TSignInDisplay>());
    }
    void TearDown() override
    {
        // The managers go first and the service last, so the service outlives its clients.
        TNoticesManager::FreeInstance();
        TUserManager::FreeInstance();
        ServiceHolder().reset();
    }
};

// Initialised before main, which registers the environment in time. GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment *const GEnvironment =
    ::testing::AddGlobalTestEnvironment(new TAppSignInEnvironment);

} // namespace

BrimServiceFixture &AppService()
{
    if (!ServiceHolder()) {
        // The holder is filled before attaching, so a failed Attach is reported once and not tried
        // again by later calls.
        ServiceHolder() = std::make_unique<BrimServiceFixture>();
        // A program started by another test works with that test's service.
        const QString attached = qEnvironmentVariable("BRIM_TEST_SERVICE_DATA");
        if (!attached.isEmpty()) {
            QString error;
            if (!ServiceHolder()->Attach(attached, &error)) {
                ADD_FAILURE() << error.toStdString();
            }
        }
    }
    return *ServiceHolder();
}

void UseSignInDisplay()
{
    TUserManager::I().SetUserDisplay(std::make_unique<TSignInDisplay>());
}

QString AppTestEmail()
{
    const QString other = qEnvironmentVariable("BRIM_TEST_ACCOUNT");
    return other.isEmpty() ? QStringLiteral("tester@brimlake.test") : other;
}

QString AppTestPassword()
{
    return QStringLiteral("secret-123");
}

int AppSignInRequests()
{
    return GRequests;
}

bool EnsureSignedIn()
{
    TUserManager &m = TUserManager::I();
    // A user without an email does not count as signed in; SignInAs then logs that one out first.
    if (m.CurrentUser() && !m.CurrentUser()->Email().isEmpty())
        return true;
    return SignInAs(AppTestEmail(), AppTestPassword());
}

bool SignInAs(const QString &AEmail, const QString &APassword)
{
    TUserManager &m = TUserManager::I();
    if (m.CurrentUser() && m.CurrentUser()->Email().compare(AEmail, Qt::CaseInsensitive) == 0)
        return true;
    if (m.CurrentUser())
        EnsureSignedOut();
    BrimServiceFixture &service = AppService();
    if (!service.IsRunning()) {
        QString error;
        if (!service.Start(&error)) {
            ADD_FAILURE() << "brimservice: " << error.toStdString();
            return false;
        }
        // A newly started service does not know the tester yet, so the next sign-in registers.
        GRegistered = false;
    }
    const TServiceSettingsProvider previous = CurrentServiceSettingsProvider();
    service.PointClientAtService();
    TUserInfo user;
    user.SetEmail(AEmail);
    user.SetPassword(APassword);
    bool done = false;
    bool ok = false;
    QString failure;
    // The tester is registered once per service; other accounts by their test.
    const bool tester = AEmail == AppTestEmail();
    // The tester's first sign-in registers; a later one, or another account, logs in.
    if (!tester || GRegistered) {
        m.LoginRequest(
            nullptr, &user, [&](TUserInfo *) { done = ok = true; },
            [&](const QString &AText, TLoginHttpCode) {
                failure = AText;
                done = true;
            });
    } else {
        m.RegisterRequest(
            nullptr, &user, [&](TUserInfo *) { done = ok = true; },
            [&](const QString &AText) {
                failure = AText;
                done = true;
            });
    }
    // Waiting runs the event loop, which the callbacks need. EXPECT lets a timeout still reach the
    // restoring of the provider.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000)) << "the sign-in answered";
    if (tester)
        GRegistered = GRegistered || ok;
    SetServiceSettingsProvider(previous);
    TURLHelper::LoadURLs(mslEnglish);
    if (!ok) {
        ADD_FAILURE() << "sign-in failed: " << failure.toStdString();
    }
    return ok;
}

void EnsureSignedOut()
{
    TUserManager &m = TUserManager::I();
    if (!m.CurrentUser())
        return;
    const TServiceSettingsProvider previous = CurrentServiceSettingsProvider();
    if (AppService().IsRunning())
        AppService().PointClientAtService();
    // The handler is taken off for this one call, so none runs during the logout, and is put back
    // after it.
    const auto before = m.OnBeforeLogout;
    m.OnBeforeLogout = nullptr;
    m.Logout();
    m.OnBeforeLogout = before;
    SetServiceSettingsProvider(previous);
    TURLHelper::LoadURLs(mslEnglish);
}

bool SignInDataFolder(const QString &AXdgDataHome, QProcessEnvironment &AEnvironment)
{
    BrimServiceFixture &service = AppService();
    if (!service.IsRunning() && !EnsureSignedIn())
        return false;
    // The service may be running without the tester having signed in through SignInAs, and the
    // token below needs the account.
    if (!GRegistered)
        GRegistered = service.RegisterAccount(AppTestEmail(), AppTestPassword());
    const QString token = service.LoginToken(AppTestEmail(), AppTestPassword());
    if (token.isEmpty())
        return false;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // The variable is switched in this process, so that the profile made in the block is stored in
    // the other run's folder.
    qputenv("XDG_DATA_HOME", AXdgDataHome.toUtf8());
    {
        const auto profile = TUserProfile::Create();
        TUserInfo user;
        user.SetEmail(AppTestEmail());
        user.SetSID(token);
        profile->SetLastUser(&user);
        profile->Save();
    }
    // A variable that was unset comes back empty, which the XDG rules treat the same way.
    qputenv("XDG_DATA_HOME", previous);
    AEnvironment.insert(QStringLiteral("BRIMLAKE_SERVICE_CONFIG"), service.ClientConfigFile());
    return true;
}

} // namespace brim::test
