// The main window and the account: the login gate of the first show, the
// account button with its view, a logout and a new login through the real
// dialogs, and the unread-notice badge.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "app/FrameStartup.h"
#include "app/UMultiInstanceService.h"
#include "dialogs/FormConfirmDlg.h"
#include "libs/vxcoms/UBrimLakeCtrls.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxlib/kit/UAppStatus.h"
#include "libs/vxlib/kit/UBrimHints.h"
#include "libs/vxcoms/VXControlsList.h"
#include "libs/vxcoms/VxNumbers.h"
#include "options/UBrimLakeOptions.h"
#include "pcommon/access/FormProxy.h"
#include "pcommon/access/FormUserInfo.h"
#include "pcommon/access/UUserDisplayDesktop.h"
#include "pcommon/access/UUserManager.h"
#include "pcommon/access/ViewEnterpriseLoginRegister.h"
#include "pcommon/language/ULanguageTypes.h"
#include "pcommon/notices/UNoticesManager.h"
#include "resources/UURLHelper.h"
#include "support/Socks5StandIn.h"
#include "talvik/TalvikHttpUtils.h"
#include "vx/VxTestUtil.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Views that never log in: the user declines every offer.
class TDecliningDisplay : public IUserDisplay
{
public:
    // Welcome and login offers are counted together; showing the account view is not an offer.
    int Offers = 0;
    // Answers at once through ABack, as if the view had been closed straight away. The presenter
    // callback is left unused because no view exists.
    void ShowUserInfo(std::function<void(TMVPPresenter *)>, std::function<void()> ABack) override
    {
        if (ABack)
            ABack();
    }
    void ShowWelcome(TWelcomeType, std::function<void()> ABack) override
    {
        ++Offers;
        if (ABack)
            ABack();
    }
    // The false handed back says that no login took place, which is what the login gate of the
    // main window has to act on.
    void ShowLogin(TLoginDialogType, bool, std::function<void(bool)> ABack) override
    {
        ++Offers;
        if (ABack)
            ABack(false);
    }
};

// These tests change state that belongs to the whole process, such as the signed-in user, the user
// display, the process functions and the client settings, so each of them has to leave the account
// as the next one expects it.
class AccountWindowTest : public brim::test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The instance manager, the process functions and the display outlive a single test.
        // Without these steps the next test would run with replaced functions, with the dialogs of
        // this test or without a signed-in user.
        FreeMultiInstanceManager();
        TProcessTools::ResetProcs();
        brim::test::UseSignInDisplay();
        ASSERT_TRUE(brim::test::EnsureSignedIn());
    }
    // Null when the control is missing or has another class. Window must exist before this is
    // called.
    TVXSpeedButton *Avatar() const
    {
        return qobject_cast<TVXSpeedButton *>(Window->Control(QStringLiteral("Btn_UserAvatar")));
    }
};

TEST_F(AccountWindowTest, TheWindowClosesWhenNobodyLogsInAtTheFirstShow)
{
    // With a stored login the window could sign in by itself and would never come to the offer
    // that is declined here.
    brim::test::EnsureSignedOut();
    auto declining = std::make_unique<TDecliningDisplay>();
    // The manager takes over the display, so a plain pointer is kept for reading the count; it is
    // valid only while the manager holds this display.
    TDecliningDisplay *display = declining.get();
    TUserManager::I().SetUserDisplay(std::move(declining));
    Window = std::make_unique<TFrm_Main>();
    bool firstShown = false;
    // Set before show(), because the first show either gets as far as this callback or ends at the
    // login gate.
    Window->OnFirstShown = [&] { firstShown = true; };
    Window->show();
    // The 60000 milliseconds are a limit and not a delay: the wait ends as soon as the window is
    // hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }, 60000));
    // Events that are still pending after the close get a chance to run, so a late call of
    // OnFirstShown would be noticed by the next check.
    QTest::qWait(20);
    EXPECT_FALSE(firstShown);
    EXPECT_EQ(display->Offers, 1); // one login dialog, no welcome (an account logged in here before)
    EXPECT_TRUE(Window->Action(QStringLiteral("Act_Login"))->isVisible());
    // A startup frame that was never made is as good as a hidden one.
    EXPECT_FALSE(Window->StartupFrame() && Window->StartupFrame()->isVisible());
    // The closed window left the application quitting; the next window starts anew.
    EXPECT_EQ(AppStatusManager()->AppStatus(), TBrimAppStatus::asQuitApp);
    AppStatusManager()->RestoreAppStatus(TBrimAppStatus::asQuitApp);
}

TEST_F(AccountWindowTest, AccountButtonShowsTheUserAndALogoutAsksForANewLogin)
{
    // As at a program start: the window's own automatic login takes the stored token.
    TUserManager::FreeInstance();
    ShowWindow();
    ASSERT_NE(TUserManager::I().CurrentUser(), nullptr);
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_Login"))->isVisible());
    EXPECT_EQ(HintManager()->HintOf(Avatar()), brim::test::AppTestEmail());
    // From here on a click opens the real dialogs, which the handlers below operate. The automatic
    // login is already over and did not need them.
    TUserManager::I().SetUserDisplay(std::make_unique<TDesktopUserDisplay>());
    // The service that signed the user in answers the account view.
    brim::test::AppService().PointClientAtService();
    bool viewSeen = false, loginSeen = false, loggedOutMeanwhile = false;
    // The handler is registered before the click that opens the view, since a modal dialog can
    // hold that click until it is closed again.
    vxtest::WhenModal([&](QWidget *w) {
        auto *view = qobject_cast<TFormUserInfo1 *>(w);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Lab_Email->text(), brim::test::AppTestEmail());
        viewSeen = true;
        // "Log out" ends the login; the view closes and a login is offered.
        vxtest::WhenModalOf<TFrm_EnterpriseLoginRegister>([&](TFrm_EnterpriseLoginRegister *dialog) {
            loginSeen = true;
            // Taken while the login dialog is open, because this state is gone once the new login
            // succeeds. All three parts must agree: no current user, a visible login action and
            // the hint "Login" on the button.
            loggedOutMeanwhile = TUserManager::I().CurrentUser() == nullptr
                                 && Window->Action(QStringLiteral("Act_Login"))->isVisible()
                                 && HintManager()->HintOf(Avatar()) == QStringLiteral("Login");
            TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
            // The address of the user who just logged out is filled in but the password is not, so
            // typing the password and pressing Return completes the login.
            EXPECT_EQ(panel->Cbe_Email->currentText(), brim::test::AppTestEmail());
            EXPECT_TRUE(panel->Edt_Password->text().isEmpty());
            QTest::keyClicks(panel->Edt_Password, brim::test::AppTestPassword());
            QTest::keyClick(panel->Edt_Password, Qt::Key_Return);
        });
        // This click logs out and leads on to the login dialog, so the handler for that dialog has
        // to be in place before it.
        brim::test::UserClick(view->Lab_SwitchUser, Qt::LeftButton);
    });
    brim::test::UserClick(Avatar(), Qt::LeftButton);
    // A current user alone proves nothing, as there was one before the click; loginSeen makes sure
    // that the one found here came after the logout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginSeen && TUserManager::I().CurrentUser(); }, 60000));
    // A failed ASSERT inside a handler leaves only the handler, so the flags are checked again in
    // the test itself.
    EXPECT_TRUE(viewSeen);
    EXPECT_TRUE(loggedOutMeanwhile);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_Login"))->isVisible());
    EXPECT_EQ(HintManager()->HintOf(Avatar()), brim::test::AppTestEmail());
    brim::test::BrimServiceFixture::RestoreClientSettings();
}

// "Log out" in the account view while another instance runs is refused
// with the multi-process message; the user stays logged in.
TEST_F(AccountWindowTest, LogoutIsRefusedWhileAnotherInstanceRuns)
{
    ShowWindow();
    ASSERT_NE(TUserManager::I().CurrentUser(), nullptr);
    // This instance (handle 1) and another one (handle 4242) share a scope.
    qint64 own = 4242;
    TProcessTools::OwnHandleProc = [&own] { return own; };
    // Just these two handles count as running processes, whatever really runs on the machine.
    TProcessTools::ValidateProc = [](qint64 h) { return h == 1 || h == 4242; };
    // The process id in the name keeps test programs that run at the same time from counting each
    // other's entries.
    TMultiInstanceManager *instances =
        CreateMultiInstanceManager(QStringLiteral("logout") + QString::number(QCoreApplication::applicationPid()));
    instances->IncrementProcessCount();
    // The first count was made as 4242, the other instance; from here on this process is 1, and
    // its own count brings the total to 2.
    own = 1;
    instances->IncrementProcessCount();
    ASSERT_EQ(instances->GetProcessCount(), 2);

    TUserManager::I().SetUserDisplay(std::make_unique<TDesktopUserDisplay>());
    brim::test::AppService().PointClientAtService();
    bool viewSeen = false, refused = false;
    QString message;
    bool stillLoggedIn = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *view = qobject_cast<TFormUserInfo1 *>(w);
        ASSERT_NE(view, nullptr);
        viewSeen = true;
        auto box = brim::test::DriveModal<TFrm_ConfirmDlg>(refused, [&](TFrm_ConfirmDlg *ABox) {
            message = ABox->Label1->text();
            brim::test::ClickReachable(ABox->ButtonOK());
        });
        ASSERT_TRUE(brim::test::UserClick(view->Lab_SwitchUser, Qt::LeftButton));
        // Both halves are needed: before the message box appears there is none to be seen either,
        // so its absence alone would end the wait too early.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return refused && !qobject_cast<TFrm_ConfirmDlg *>(QApplication::activeModalWidget()); }, 60000));
        // Read before the view is closed, so it shows the effect of the refusal itself and nothing
        // that happens later.
        stillLoggedIn = TUserManager::I().CurrentUser() != nullptr;
        // A refused logout can leave the account view open. It has to be closed here, or the wait
        // for the last modal window would run to its limit.
        if (view->isVisible())
            brim::test::ClickReachable(view->Btn_Close);
    });
    ASSERT_TRUE(brim::test::UserClick(Avatar(), Qt::LeftButton));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewSeen && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(refused);
    EXPECT_EQ(message, QStringLiteral("Currently multiple Brimlake processes are running. Please close other "
                                      "Brimlake processes and then continue logout."));
    EXPECT_TRUE(stillLoggedIn);
    ASSERT_NE(TUserManager::I().CurrentUser(), nullptr);
    EXPECT_FALSE(Window->Action(QStringLiteral("Act_Login"))->isVisible());
    EXPECT_EQ(HintManager()->HintOf(Avatar()), brim::test::AppTestEmail());
    brim::test::BrimServiceFixture::RestoreClientSettings();
}

TEST_F(AccountWindowTest, UnreadNoticesShowTheirCountOnTheAccountButton)
{
    ShowWindow();
    brim::test::BrimServiceFixture &service = brim::test::AppService();
    QString id;
    // The notice is added on the service shared by these tests. Its id is kept so that the notice
    // can be removed at the end.
    ASSERT_EQ(service.Admin({QStringLiteral("notices"), QStringLiteral("add"), QStringLiteral("--title"),
                             QStringLiteral("Maintenance tonight"), QStringLiteral("--level"), QStringLiteral("3")},
                            {}, &id),
              0);
    service.PointClientAtService();
    TNoticesManager::I().LoadRemoteNotices();
    // The notices arrive some time after the request, and the badge need not exist until then, so
    // the pointer is tested before its visibility.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->NoticeBadge() && Window->NoticeBadge()->isVisible(); }, 60000));
    // Compared with the manager's own count instead of 1, as other unread notices may be waiting
    // on the service.
    EXPECT_EQ(Window->NoticeBadgeText()->text(), QString::number(TNoticesManager::I().NotReadedCount()));
    EXPECT_TRUE(Window->IsAvatarAnimating()); // a Level3 notice waits
    // The account button itself blinks its picture; the badge stays shown.
    auto *button = qobject_cast<TBrimReviewMessageIcon *>(Avatar());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->PlayMode(), TPlayMode::PmReview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->Bitmap().isNull(); }, 60000)) << "the picture never blinks";
    EXPECT_TRUE(Window->NoticeBadge()->isVisible());
    // The picture has to go and come back: the first wait alone would also pass if it had been
    // lost for good.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->Bitmap().isNull(); }, 60000));
    // A click acknowledges the notices: the blinking stops with the picture shown.
    brim::test::UserClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->IsAvatarAnimating(); }, 60000));
    // The click can fall into the phase without a picture; stopping there must not leave the
    // button blank.
    EXPECT_FALSE(button->Bitmap().isNull());
    // Acknowledged is not the same as read: the click ends the blinking, but the count stays until
    // the notices are marked as read.
    EXPECT_TRUE(Window->NoticeBadge()->isVisible());
    // Read everywhere: the badge goes.
    for (int i = 0; i < TNoticesManager::I().Notices().Count(); ++i)
        TNoticesManager::I().Notices().At(i)->SetIsReaded(true);
    // The flags were set directly on the notices, and this call brings the window in line with
    // them. The checks follow without a wait, so the update must be complete when it returns.
    TNoticesManager::I().Refresh(false);
    EXPECT_FALSE(Window->NoticeBadge()->isVisible());
    EXPECT_FALSE(Window->IsAvatarAnimating());
    brim::test::BrimServiceFixture::RestoreClientSettings();
    // trimmed() takes off the white space around the id in the command's output, such as a line
    // end.
    ASSERT_EQ(service.Admin({QStringLiteral("notices"), QStringLiteral("remove"), id.trimmed()}), 0);
}

// The proxy button of the login dialog: a SOCKS proxy chosen and typed in
// there is in force at once, so the login that follows goes through it.
TEST_F(AccountWindowTest, AProxyChosenInTheLoginDialogCarriesTheNextLogin)
{
    // A local proxy that keeps a list of the targets it was asked for. It is started first because
    // its port is typed into the dialog later.
    brim::test::Socks5StandIn socks;
    ASSERT_TRUE(socks.Start());
    ShowWindow();
    ASSERT_NE(TUserManager::I().CurrentUser(), nullptr);
    TUserManager::I().SetUserDisplay(std::make_unique<TDesktopUserDisplay>());
    brim::test::AppService().PointClientAtService();
    bool proxySeen = false, loginSeen = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *view = qobject_cast<TFormUserInfo1 *>(w);
        ASSERT_NE(view, nullptr);
        // Three dialogs open one from another: the account view, the login and the proxy settings.
        // Each handler is registered inside the one before it, ahead of the click that opens its
        // dialog.
        vxtest::WhenModalOf<TFrm_EnterpriseLoginRegister>([&](TFrm_EnterpriseLoginRegister *dialog) {
            loginSeen = true;
            auto *proxyButton = dialog->findChild<QWidget *>(QStringLiteral("BtnProxySetting"));
            ASSERT_NE(proxyButton, nullptr);
            EXPECT_EQ(proxyButton->toolTip(), QStringLiteral("Proxy setting"));
            vxtest::WhenModalOf<TFrmNetworkProxy>([&](TFrmNetworkProxy *proxy) {
                // Closed whatever happens below, so that a failure cannot leave the login waiting.
                const std::unique_ptr<QObject, void (*)(QObject *)> closing(proxy, [](QObject *d) {
                    // Nothing is deleted here: the unique_ptr only serves to run this at the end
                    // of the scope, also when a failed ASSERT leaves the handler early. After a
                    // normal OK the dialog is no longer visible and is not rejected.
                    if (auto *dialog = qobject_cast<QDialog *>(d); dialog && dialog->isVisible())
                        dialog->reject();
                });
                ASSERT_TRUE(QTest::qWaitForWindowExposed(proxy));
                proxySeen = true;
                EXPECT_FALSE(proxy->Edt_IpAddress->isEnabled()) << "no proxy at first";
                // SOCKS 5 is the third entry of the list.
                ASSERT_TRUE(brim::test::UserClick(proxy->Cmb_ProxyType));
                QAbstractItemView *list = proxy->Cmb_ProxyType->view();
                ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 60000));
                // The list starts at entry 0, so two steps down reach index 2, and Return takes
                // it.
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Return);
                ASSERT_EQ(proxy->Cmb_ProxyType->currentIndex(), 2);
                ASSERT_TRUE(proxy->Edt_IpAddress->isEnabled());
                ASSERT_TRUE(brim::test::UserClick(proxy->Edt_IpAddress));
                QTest::keyClicks(proxy->Edt_IpAddress, QStringLiteral("127.0.0.1"));
                QWidget *port = proxy->NbEdt_Prot;
                ASSERT_TRUE(brim::test::UserClick(port));
                // Selects what the field already holds, so the typed port replaces it and is not
                // added to it.
                QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
                // The keys go to the widget that has the focus after the click, which need not be
                // the number field itself.
                QTest::keyClicks(QApplication::focusWidget(), QString::number(socks.Port()));
                ASSERT_TRUE(brim::test::UserClick(proxy->ButtonOK()));
            });
            ASSERT_TRUE(brim::test::UserClick(proxyButton));
            // The login has to come after the proxy step, since the check of the targets below
            // needs a request that was made with the new setting.
            TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
            QTest::keyClicks(panel->Edt_Password, brim::test::AppTestPassword());
            QTest::keyClick(panel->Edt_Password, Qt::Key_Return);
        });
        brim::test::UserClick(view->Lab_SwitchUser, Qt::LeftButton);
    });
    brim::test::UserClick(Avatar(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginSeen && TUserManager::I().CurrentUser(); }, 60000));
    EXPECT_TRUE(proxySeen);
    const QUrl service(brim::test::AppService().BaseURL());
    EXPECT_TRUE(socks.Targets().contains(QStringLiteral("%1:%2").arg(service.host()).arg(service.port())))
        << socks.Targets().join(QLatin1Char(' ')).toStdString();
    // The choice must also have reached the options and not only the requests of this session.
    EXPECT_EQ(GetAppOption()->Proxy.ProxyType, PtSocksProxy);
    // The proxy ends with this test, so both places that hold it are set back to their defaults:
    // the request settings in use and the stored options. Later requests would otherwise be sent
    // to a port where nobody answers.
    TProxyParams none;
    THttpRequestSetting::I().SetProxyParams(&none);
    GetAppOption()->Proxy = TProxyData();
    brim::test::BrimServiceFixture::RestoreClientSettings();
}

} // namespace
