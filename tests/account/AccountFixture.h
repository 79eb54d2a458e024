#pragma once
// The account tests run the real brimservice once per suite and start every
// case with a new user manager, an empty profile and the requests pointed at
// the service. The account views are a recording stand-in unless a case
// shows the real dialogs.
#include "pcommon/access/UUserManager.h"
#include "pcommon/notices/UNoticesManager.h"
#include "resources/UAppUtils.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace brim::test {

// Counts what the user manager asks of its views; a login may be scripted.
class TRecordingDisplay : public IUserDisplay
{
public:
    int Welcome = 0;
    int Login = 0;
    int UserInfo = 0;
    std::function<void()> OnLogin;
    std::function<void()> OnWelcome;
    void ShowUserInfo(std::function<void(TMVPPresenter *)>, std::function<void()> ABackProc) override
    {
        ++UserInfo;
        if (ABackProc)
            ABackProc();
    }
    void ShowWelcome(TWelcomeType, std::function<void()> ABackProc) override
    {
        ++Welcome;
        if (OnWelcome)
            OnWelcome();
        if (ABackProc)
            ABackProc();
    }
    void ShowLogin(TLoginDialogType, bool, std::function<void(bool)> ABackProc) override
    {
        ++Login;
        if (OnLogin)
            OnLogin();
        if (ABackProc)
            ABackProc(false);
    }
};

class AccountFixture : public brim::test::BrimServiceSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Started);
        EnsureInterfaceTexts();
        NewManager(true);
        Service->PointClientAtService();
    }
    void TearDown() override
    {
        TNoticesManager::FreeInstance();
        TUserManager::FreeInstance();
        QFile::remove(ProfileFile());
        BrimServiceFixture::RestoreClientSettings();
    }
    static QString ProfileFile() { return GetUserDataDir() + QStringLiteral("/Brimlake.dat"); }
    // A new manager with the recording views (the profile kept unless AClear).
    TUserManager &NewManager(bool AClear = false)
    {
        TUserManager::FreeInstance();
        if (AClear)
            QFile::remove(ProfileFile());
        TUserManager::RegisterDisplayClass([this] {
            auto d = std::make_unique<TRecordingDisplay>();
            Display = d.get();
            return d;
        });
        return TUserManager::I();
    }
    static TUserManager &M() { return TUserManager::I(); }
    static bool Wait(const std::function<bool()> &ACondition) { return QTest::qWaitFor(ACondition, 60000); }

    struct TReply
    {
        bool Done = false;
        bool Ok = false;
        QString Text;
        TLoginHttpCode Code = HcSuccess;
    };
    // Registers (AIsRegister) or logs in with a password, waiting for the answer.
    TReply Send(bool AIsRegister, const QString &AEmail, const QString &APassword)
    {
        TUserInfo user;
        user.SetEmail(AEmail);
        user.SetPassword(APassword);
        TReply r;
        if (AIsRegister)
            M().RegisterRequest(
                nullptr, &user, [&](TUserInfo *) { r.Done = r.Ok = true; },
                [&](const QString &AText) {
                    r.Text = AText;
                    r.Done = true;
                });
        else
            M().LoginRequest(
                nullptr, &user, [&](TUserInfo *) { r.Done = r.Ok = true; },
                [&](const QString &AText, TLoginHttpCode ACode) {
                    r.Text = AText;
                    r.Code = ACode;
                    r.Done = true;
                });
        EXPECT_TRUE(Wait([&] { return r.Done; }));
        return r;
    }
    // A new account with its own address.
    QString NewAccount(const QString &APassword = QStringLiteral("secret-1"))
    {
        static int counter = 0;
        const QString email = QStringLiteral("user%1@brimlake.test").arg(++counter);
        EXPECT_TRUE(Service->RegisterAccount(email, APassword));
        return email;
    }

    TRecordingDisplay *Display = nullptr;
};

} // namespace brim::test
