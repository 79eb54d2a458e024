// The account dialogs on screen (offscreen), driven with keys and clicks
// against the real brimservice: the login and registration dialog, the
// abnormal-account dialog, the account view with its nickname dialog and
// notices tab, and the welcome view.
#include "AccountFixture.h"
#include "support/CaseScope.h"
#include "support/UserInput.h"

#include "dialogs/UAlert.h"
#include "pcommon/access/FormProxy.h"
#include "pcommon/access/FormUserInfo.h"
#include "pcommon/access/FormWelcome.h"
#include "pcommon/access/UUserDisplayDesktop.h"
#include "pcommon/access/ViewEnterpriseLoginRegister.h"
#include "pcommon/notices/FrameNotice.h"
#include "libs/vxcoms/VXControls.h"
#include "libs/vxcoms/VxTabButtons.h"
#include "libs/vxlib/kit/UPromptWindows.h"
#include "vx/VxTestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using brim::test::AccountFixture;

// Runs AAction on the next modal dialog other than AExcept.
void WhenOtherModal(QWidget *AExcept, std::function<void(QWidget *)> AAction)
{
    // The timer is a child of the object CaseScope returns, so one whose dialog does not appear is
    // destroyed together with that parent. Arm this helper before the action that opens the
    // dialog: a modal dialog can hold up the caller until it closes, and the polling then runs
    // inside the dialog's own event loop.
    auto *timer = new QTimer(brim::test::CaseScope());
    timer->setInterval(5);
    // The captures are copies because this function has returned by the time a tick comes.
    // Whatever AAction itself refers to must still exist then.
    QObject::connect(timer, &QTimer::timeout, [timer, AExcept, AAction] {
        QWidget *w = QApplication::activeModalWidget();
        // AExcept is the dialog the case is already working in. While that one is the active modal
        // widget, or the new one is not yet on screen, the poll tries again 5 ms later.
        if (!w || w == AExcept || !w->isVisible())
            return;
        // Stopped before AAction runs, since the action may spin an event loop of its own and a
        // further tick would run it a second time. The deletion is deferred because this code is
        // called from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        // A dialog still open after 90 seconds is ended with -1, so a stuck case goes on to its
        // checks instead of hanging. The limit is longer than the 60 second waits used inside the
        // cases. With w as the context object, the call is dropped if the dialog is destroyed
        // earlier.
        QTimer::singleShot(90000, w, [w] {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->done(-1);
        });
        AAction(w);
    });
    timer->start();
}

// Answers the next message box with the given button (its text is kept).
void AnswerAlert(QWidget *AExcept, TModalResult AButton, QString *AText = nullptr)
{
    // Serves one message box per call, so a case expecting two questions has to arm it twice.
    // AText is written from a timer tick and must outlive the box.
    WhenOtherModal(AExcept, [AButton, AText](QWidget *w) {
        auto *d = qobject_cast<QDialog *>(w);
        // The longest visible label is taken as the message: a 5 character caption followed by a
        // 33 character sentence leaves the sentence. The string should be empty beforehand,
        // because a longer text left in it would win. Reading comes before done, which hides the
        // dialog and with it the labels.
        if (AText)
            for (QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible() && l->text().size() > AText->size())
                    *AText = l->text();
        d->done(AButton);
    });
}

// Puts the real desktop dialogs in place of the recording display, so that what the user manager
// asks for appears as windows the cases can type into and click. The ShowLogin and ShowWelcome
// calls return once their dialog has ended, which is why each case arms its handler first and
// checks the outcome afterwards.
class AccountDialogsTest : public AccountFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first: it frees the old manager and creates the one M() returns. A
        // display set before that would go to the manager being freed.
        AccountFixture::SetUp();
        M().SetUserDisplay(std::make_unique<TDesktopUserDisplay>());
    }
    // Counts occurrences of the path in the service's log text, not lines. The service runs for
    // the whole suite, so the cases compare two counts rather than expect an absolute number.
    int LogLines(const char *APath) const { return int(Service->Log().count(APath)); }
};

// Return in the password field must act like the login button, and the spaces typed around the
// address must be gone from the logged-in user's address.
TEST_F(AccountDialogsTest, ReturnOnTheLoginPanelLogsInWithTheTrimmedAddress)
{
    const QString email = NewAccount();
    // A failed ASSERT inside the handler leaves just the lambda, not the test. This flag shows
    // afterwards that the handler ran through to its end.
    bool checked = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Title(), QStringLiteral("Login"));
        TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
        EXPECT_TRUE(panel->Lab_EmailHint->isVisible());
        panel->Cbe_Email->lineEdit()->setFocus();
        // Real key events are used here rather than setEditText, so the hint label has to react to
        // typing: it is visible before the first key and hidden after the last.
        QTest::keyClicks(panel->Cbe_Email->lineEdit(), QStringLiteral("  ") + email + QStringLiteral(" "));
        EXPECT_FALSE(panel->Lab_EmailHint->isVisible());
        QTest::keyClicks(panel->Edt_Password, QStringLiteral("secret-1"));
        QTest::keyClick(panel->Edt_Password, Qt::Key_Return);
        checked = true;
    });
    // Starts as true, so the check for false at the end also proves that the callback was called.
    bool isNew = true;
    TDesktopUserDisplay().ShowLogin(stLogin, true, [&](bool ANew) { isNew = ANew; });
    ASSERT_TRUE(checked);
    ASSERT_NE(M().CurrentUser(), nullptr);
    EXPECT_EQ(M().CurrentUser()->Email(), email);
    EXPECT_FALSE(isNew);
}

// The two attempts differ by one character: five are stopped in the dialog with a prompt, six
// reach the service and come back as a message box. Both are wrong passwords for an existing
// account.
TEST_F(AccountDialogsTest, AShortPasswordNeverReachesTheServiceAndAWrongOneIsShown)
{
    const QString email = NewAccount();
    QString alert;
    int loginsBefore = 0;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
        panel->Cbe_Email->setEditText(email);
        panel->Edt_Password->setText(QStringLiteral("12345"));
        loginsBefore = LogLines("/user/login");
        brim::test::UserClick(panel->Btn_Login, Qt::LeftButton);
        // The length complaint is a prompt, read straight after the click while the dialog stays
        // usable. The service's refusal further down is a modal box and needs AnswerAlert.
        ASSERT_NE(TPromptMessage::Current(), nullptr);
        EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), QStringLiteral("The password must be at least 6 characters"));
        EXPECT_EQ(LogLines("/user/login"), loginsBefore);
        // Six characters go out; the service refuses them and says so.
        panel->Edt_Password->setText(QStringLiteral("123456"));
        AnswerAlert(dialog, mrOk, &alert);
        brim::test::UserClick(panel->Btn_Login, Qt::LeftButton);
        // The answer comes over the network, so the wait keeps events running until the box has
        // been read. The alert text doubles as the signal, which is why it has to start empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alert.isEmpty(); }, 60000));
        // After a refusal the panel must be usable again, with the button enabled and the busy
        // state ended, or the user could not retry.
        EXPECT_TRUE(panel->Btn_Login->isEnabled());
        EXPECT_FALSE(dialog->IsBusy());
        // Closing without a login asks first (Yes here: the dialog ends).
        AnswerAlert(dialog, mrYes);
        brim::test::UserClick(dialog->BtnCloseWin(), Qt::LeftButton);
    });
    TDesktopUserDisplay().ShowLogin(stLogin, true, nullptr);
    EXPECT_EQ(alert, QStringLiteral("Wrong e-mail address or password."));
    // Exactly one more request over both attempts: the six character one.
    EXPECT_EQ(LogLines("/user/login"), loginsBefore + 1);
    EXPECT_EQ(M().CurrentUser(), nullptr);
}

// The close button is clicked twice, answered first with No and then with Yes. The second answer
// is also what lets ShowLogin return.
TEST_F(AccountDialogsTest, ClosingWithoutALoginAsksAndNoKeepsTheDialog)
{
    QString question;
    bool stillOpen = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        AnswerAlert(dialog, mrNo, &question);
        brim::test::UserClick(dialog->BtnCloseWin(), Qt::LeftButton);
        // Recorded between the two answers; after the Yes the dialog is gone and the effect of the
        // No could no longer be seen.
        stillOpen = dialog->isVisible();
        AnswerAlert(dialog, mrYes);
        brim::test::UserClick(dialog->BtnCloseWin(), Qt::LeftButton);
    });
    TDesktopUserDisplay().ShowLogin(stLogin, true, nullptr);
    EXPECT_EQ(question, QStringLiteral("Abort registration will exit Brimlake. Proceed?"));
    EXPECT_TRUE(stillOpen);
}

// Walks the registration from the link on the login panel to a logged-in new user, toggling the
// agreement and giving a confirmation that differs on the way.
TEST_F(AccountDialogsTest, RegistrationNeedsTheAgreementAndEndsLoggedIn)
{
    bool isNew = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        brim::test::UserClick(dialog->LoginPanel()->Lab_Register, Qt::LeftButton);
        TFrame_EnterpriseRegister *panel = dialog->RegisterPanel();
        // The panel is fetched after the click on the link and checked before use, as the
        // following lines depend on the dialog having switched to it.
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(dialog->Title(), QStringLiteral("Register"));
        EXPECT_EQ(panel->Edt_Post->count(), 10);
        EXPECT_FALSE(panel->Lay_Telephone->isVisible());
        QTest::keyClicks(panel->Edt_Email, QStringLiteral(" new.one@brimlake.test "));
        QTest::keyClicks(panel->Edt_Password, QStringLiteral("secret-9"));
        QTest::keyClicks(panel->Edt_ConfirmPassword, QStringLiteral("secret-9"));
        EXPECT_FALSE(panel->btn_Register->isEnabled());
        // Return does nothing while the agreement is not ticked.
        QTest::keyClick(panel->Edt_ConfirmPassword, Qt::Key_Return);
        EXPECT_EQ(M().CurrentUser(), nullptr);
        // Clicks 5 pixels from the left edge at half height, where the box of a left-to-right
        // check box is drawn, instead of on its text. Three such clicks tick, untick and tick
        // again, so the button is seen following the state in both directions.
        brim::test::UserClick(panel->Chk_Agreement, Qt::LeftButton, {}, QPoint(5, panel->Chk_Agreement->height() / 2));
        EXPECT_TRUE(panel->btn_Register->isEnabled());
        brim::test::UserClick(panel->Chk_Agreement, Qt::LeftButton, {}, QPoint(5, panel->Chk_Agreement->height() / 2));
        EXPECT_FALSE(panel->btn_Register->isEnabled());
        brim::test::UserClick(panel->Chk_Agreement, Qt::LeftButton, {}, QPoint(5, panel->Chk_Agreement->height() / 2));
        // A confirmation that differs is shown next to its field.
        panel->Edt_ConfirmPassword->setText(QStringLiteral("secret-8"));
        brim::test::UserClick(panel->btn_Register, Qt::LeftButton);
        ASSERT_NE(TPromptMessage::Current(), nullptr);
        EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), QStringLiteral("Passwords do not match"));
        panel->Edt_ConfirmPassword->setText(QStringLiteral("secret-9"));
        // The same key did nothing earlier with the agreement unticked. Now it is ticked and the
        // passwords match, so Return submits the form.
        QTest::keyClick(panel->Edt_ConfirmPassword, Qt::Key_Return);
    });
    // isNew starts as false here, the opposite of the login case, so that true can only come from
    // the callback.
    TDesktopUserDisplay().ShowLogin(stLogin, true, [&](bool ANew) { isNew = ANew; });
    ASSERT_NE(M().CurrentUser(), nullptr);
    EXPECT_EQ(M().CurrentUser()->Email(), QStringLiteral("new.one@brimlake.test"));
    EXPECT_TRUE(isNew);
}

// The service must refuse a disabled account even with the right password, and the refusal appears
// in a dialog of its own rather than in the plain message box used for a wrong password.
TEST_F(AccountDialogsTest, ADisabledAccountIsExplainedInItsOwnDialog)
{
    const QString email = NewAccount();
    // The account is disabled through the service's admin command after it was created; a result
    // of 0 is required before going on, otherwise the login below would simply succeed.
    ASSERT_EQ(Service->Admin({QStringLiteral("accounts"), QStringLiteral("disable"), email}), 0);
    QString shown;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
        panel->Cbe_Email->setEditText(email);
        panel->Edt_Password->setText(QStringLiteral("secret-1"));
        // Armed before the login click, because the dialog opens when the service's answer
        // arrives. The login dialog is passed as the exception, since it is itself modal all
        // along.
        WhenOtherModal(dialog, [&](QWidget *AAbnormal) {
            auto *abnormal = qobject_cast<TFormAbnormalAccount1 *>(AAbnormal);
            ASSERT_NE(abnormal, nullptr);
            EXPECT_EQ(abnormal->Title(), QStringLiteral("Abnormal account"));
            EXPECT_EQ(abnormal->Lab_Title->text(), QStringLiteral("Sorry"));
            shown = abnormal->Text1->text();
            QTest::keyClick(abnormal, Qt::Key_Return);
        });
        brim::test::UserClick(panel->Btn_Login, Qt::LeftButton);
        // The explanation is stored just before Return closes its dialog, so a non-empty text
        // means that the handler got that far.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 60000));
        EXPECT_TRUE(panel->Btn_Login->isEnabled());
        // The Yes is armed first, so that a question raised while the dialog closes does not block
        // the case.
        AnswerAlert(dialog, mrYes);
        dialog->done(mrCancel);
    });
    TDesktopUserDisplay().ShowLogin(stLogin, true, nullptr);
    EXPECT_TRUE(shown.contains(QStringLiteral("disabled")));
}

// A login followed by a logout makes the address known to the client. The dialog then offers that
// address, but the password has to be typed again.
TEST_F(AccountDialogsTest, AKnownAddressShowsItsAccountButNeverAStoredPassword)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    M().Logout();
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
        EXPECT_EQ(panel->Cbe_Email->currentText(), email);
        EXPECT_TRUE(panel->Edt_Password->text().isEmpty());
        // Leaving the known address and coming back runs the change handling once more, so the
        // password must stay empty on selection as well as on opening. The presenter's temporary
        // user is checked too, since the field alone would not show a password held there.
        panel->Cbe_Email->setEditText(QStringLiteral("other@brimlake.test"));
        panel->Cbe_Email->setEditText(email);
        EXPECT_TRUE(panel->Edt_Password->text().isEmpty());
        EXPECT_EQ(dialog->Presenter()->TempUserInfo()->Email(), email);
        EXPECT_TRUE(dialog->Presenter()->TempUserInfo()->Password().isEmpty());
        // The title bar's extra button opens the proxy settings.
        WhenOtherModal(dialog, [](QWidget *AProxy) {
            EXPECT_NE(qobject_cast<TFrmNetworkProxy *>(AProxy), nullptr);
            qobject_cast<QDialog *>(AProxy)->done(mrCancel);
        });
        brim::test::UserClick(dialog->BtnAddition(), Qt::LeftButton);
        AnswerAlert(dialog, mrYes);
        dialog->done(mrCancel);
    });
    TDesktopUserDisplay().ShowLogin(stLogin, true, nullptr);
}

// Calls the timer's handler directly on a panel that is not shown, so no real minute passes. No
// event loop runs inside the loop either, so real ticks cannot slip in between the calls.
TEST_F(AccountDialogsTest, TheCodeCountdownRunsSixtySecondsEachTime)
{
    TFrame_EnterpriseRegister panel;
    panel.Edt_Telephone->setText(QStringLiteral("13800000000"));
    EXPECT_TRUE(panel.Btn_SendCode->isEnabled());
    // The second round shows that the counter starts at 60 again instead of going on from where
    // the first round ended.
    for (int round = 0; round < 2; ++round) {
        panel.CodeSent(QStringLiteral("sent"));
        EXPECT_FALSE(panel.Btn_SendCode->isEnabled());
        EXPECT_EQ(panel.Btn_SendCode->text(), QStringLiteral("60(s)后获取"));
        // Runs 59 times and takes the caption from 60 down to 1 with the button still disabled.
        // The 60th call, after the loop, enables the button, restores its caption and stops the
        // timer.
        for (int second = 1; second < 60; ++second)
            panel.Timer_CodeTimer();
        EXPECT_EQ(panel.Btn_SendCode->text(), QStringLiteral("1(s)后获取"));
        EXPECT_FALSE(panel.Btn_SendCode->isEnabled());
        panel.Timer_CodeTimer();
        EXPECT_TRUE(panel.Btn_SendCode->isEnabled());
        EXPECT_EQ(panel.Btn_SendCode->text(), QStringLiteral("发送验证码"));
        EXPECT_FALSE(panel.Timer_Code.isActive());
    }
}

// One unread notice makes the view open on its notices tab. The case then goes back to the account
// tab and renames the user with a blank, an unchanged and a very long name.
TEST_F(AccountDialogsTest, AccountViewOpensOnUnreadNoticesAndChangesTheNickname)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    ASSERT_TRUE(TNoticesManager::I().AddNotices(QJsonObject{
        {"payload", QJsonArray{QJsonObject{{"ID", "aaaaaaaaaaaaaaaaaaaaaaaa"}, {"title", "Hello"}, {"level", 3}}}}}));
    // Fifty wide letters, enough to overflow the label, so that the shortening further down is
    // exercised.
    const QString longName = QString(50, QLatin1Char('W'));
    bool done = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *view = qobject_cast<TFormUserInfo1 *>(w);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Bar()->SelectedIndex(), 1);
        EXPECT_TRUE(view->Lay_Notices->isVisible());
        EXPECT_TRUE(view->Rect_NotReadCount->isVisible());
        EXPECT_EQ(view->Txt_NoticeCount->text(), QStringLiteral("1"));
        // Later notice changes only update the badge.
        TNoticesManager::I().Refresh(false);
        // With the account tab chosen by hand, another refresh must not pull the user back to the
        // notices, although one is still unread.
        view->Bar()->SetSelectedIndex(0);
        TNoticesManager::I().Refresh(false);
        EXPECT_EQ(view->Bar()->SelectedIndex(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->Btn_Refresh->isEnabled(); }, 60000));
        EXPECT_EQ(view->Lab_Email->text(), email);
        // Gives pending layout and paint events time to run, because the label's text depends on
        // the room it gets.
        QTest::qWait(20);
        EXPECT_EQ(view->Lab_NickName->text(), M().CurrentUser()->NickName()); // a short name shows whole

        // Arms the answer and then clicks the edit button. The text is captured by value because
        // it is used from a later timer tick.
        auto rename = [&](const QString &AText) {
            WhenOtherModal(view, [AText](QWidget *ADialog) {
                auto *nick = qobject_cast<TFormNickName *>(ADialog);
                ASSERT_NE(nick, nullptr);
                nick->Edt_Name->setText(AText);
                QTest::keyClick(nick->Edt_Name, Qt::Key_Return);
            });
            brim::test::UserClick(view->Btn_Edit, Qt::LeftButton);
        };
        const int before = LogLines("/user/setname");
        rename(QStringLiteral("   "));
        rename(M().CurrentUser()->NickName());
        // Neither three blanks nor the current name may cause a request. Taking the count before
        // both calls covers them together.
        EXPECT_EQ(LogLines("/user/setname"), before);
        rename(longName);
        ASSERT_TRUE(QTest::qWaitFor([&] { return M().CurrentUser()->NickName() == longName; }, 60000));
        EXPECT_EQ(LogLines("/user/setname"), before + 1);
        QTest::qWait(20);
        // The long name is cut to the room left of the edit button.
        EXPECT_TRUE(view->Lab_NickName->text().endsWith(QChar(0x2026)));
        const QRect label = view->Lab_NickName->geometry();
        EXPECT_LE(label.right(), view->Btn_Edit->geometry().left());
        // Both right edges are mapped to the view's coordinates before they are compared, as each
        // widget's own geometry is relative to its parent. The edit button must stay inside the
        // row however long the name is.
        EXPECT_LE(view->Btn_Edit->mapTo(view, QPoint(view->Btn_Edit->width(), 0)).x(),
                  view->Lay_BaseInfo->mapTo(view, QPoint(view->Lay_BaseInfo->width(), 0)).x());
        done = true;
        brim::test::UserClick(view->Btn_Close, Qt::LeftButton);
    });
    M().ShowUserInfo();
    EXPECT_TRUE(done);
    // Closing the account view must leave the user logged in.
    EXPECT_NE(M().CurrentUser(), nullptr);
}

// Goes through the welcome view in one run: Escape answered with Cancel, then a registration in
// the dialog opened from it, and finally the start page with the greeting.
TEST_F(AccountDialogsTest, WelcomeRegistersAndGreetsOrAsksBeforeLeaving)
{
    QString question;
    QString greeting;
    vxtest::WhenModal([&](QWidget *w) {
        auto *welcome = qobject_cast<TFormWelcome1 *>(w);
        ASSERT_NE(welcome, nullptr);
        EXPECT_TRUE(welcome->Lay_Welcome->isVisible());
        // Leaving without an account asks; Cancel stays.
        AnswerAlert(welcome, mrCancel, &question);
        QTest::keyClick(welcome, Qt::Key_Escape);
        EXPECT_TRUE(welcome->isVisible());
        // The welcome view is the exception here, so the handler waits for the registration dialog
        // opened on top of it. That dialog already has its registration panel, without a click on
        // the register link.
        WhenOtherModal(welcome, [](QWidget *ADialog) {
            auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(ADialog);
            ASSERT_NE(dialog, nullptr);
            TFrame_EnterpriseRegister *panel = dialog->RegisterPanel();
            ASSERT_NE(panel, nullptr);
            panel->Edt_Email->setText(QStringLiteral("welcome@brimlake.test"));
            panel->Edt_Password->setText(QStringLiteral("secret-9"));
            panel->Edt_ConfirmPassword->setText(QStringLiteral("secret-9"));
            panel->Chk_Agreement->setChecked(true);
            brim::test::UserClick(panel->btn_Register, Qt::LeftButton);
        });
        brim::test::UserClick(welcome->Btn_Register, Qt::LeftButton);
        // Read right after the click, so the nested dialog must have ended with a login by then.
        // The greeting has to be copied before Btn_Start closes the view.
        EXPECT_TRUE(welcome->Lay_Start->isVisible());
        greeting = welcome->Lbl_Fourth->text();
        brim::test::UserClick(welcome->Btn_Start, Qt::LeftButton);
    });
    TDesktopUserDisplay().ShowWelcome(WtWelcome, nullptr);
    EXPECT_EQ(question, QStringLiteral("You are not logged in. Are you sure to exit Brimlake?"));
    EXPECT_EQ(greeting, QStringLiteral("Welcome, welcome@brimlake.test!"));
    ASSERT_NE(M().CurrentUser(), nullptr);
}

} // namespace

namespace {

// Runs the input checks without a dialog. An account is logged in first because one row depends on
// its address being in use by the current user.
TEST_F(AccountDialogsTest, PresenterChecksAsTables)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    TLoginRegisterPresenter presenter(&M());
    // A field number of -1 means that the check passes. Otherwise it is the index passed to the
    // callback: 0 for the address, 1 for the password and 2 for the confirmation.
    struct Case
    {
        QString Email, Password, Confirm;
        int LoginField;
        QString LoginText;
        int RegisterField;
    };
    // The fourth row tells the two checks apart: with the logged-in address and differing
    // passwords, login stops at field 0 while registration accepts the address and stops at field
    // 2. The last address has 51 letters plus the 6 characters of its domain part, 57 in all, and
    // is refused although its form is ordinary.
    const Case cases[] = {
        {QStringLiteral("x@brimlake.test"), QStringLiteral("123456"), QStringLiteral("123456"), -1, {}, -1},
        {QStringLiteral("x@brimlake.test"), QStringLiteral("12345"), QStringLiteral("12345"), 1,
         QStringLiteral("The password must be at least 6 characters"), 1},
        {QStringLiteral("x@"), QStringLiteral("123456"), QStringLiteral("123456"), 0,
         QStringLiteral("Please enter a valid email address"), 0},
        {email, QStringLiteral("123456"), QStringLiteral("654321"), 0, QStringLiteral("The account has logged in."), 2},
        {QString(51, QLatin1Char('a')) + QStringLiteral("@x.org"), QStringLiteral("123456"), QStringLiteral("123456"), 0,
         QStringLiteral("Please enter a valid email address"), 0},
    };
    for (const Case &c : cases) {
        int field = -1;
        QString text;
        const bool login = presenter.ValidateLogin(c.Email, c.Password, [&](int AIndex, const QString &AText) {
            field = AIndex;
            text = AText;
        });
        EXPECT_EQ(login, c.LoginField < 0) << c.Email.toStdString();
        EXPECT_EQ(field, c.LoginField) << c.Email.toStdString();
        EXPECT_EQ(text, c.LoginText) << c.Email.toStdString();
        // Reset because it still holds the login result. In the fourth row a registration check
        // that reported nothing would otherwise leave the 0 from the login check behind.
        field = -1;
        presenter.ValidateRegister(c.Email, c.Password, [&](int AIndex, const QString &) { field = AIndex; }, c.Confirm);
        EXPECT_EQ(field, c.RegisterField) << c.Email.toStdString();
    }
    // The team registration checks no confirmation.
    TEnterpriseRegisterInfo info;
    info.FEmail = QStringLiteral("x@brimlake.test");
    info.FPassword = QStringLiteral("123456");
    info.FConfirmPassword = QStringLiteral("other");
    EXPECT_TRUE(presenter.ValidateEnterpriseRegister(info, nullptr));
    // A plus sign, blanks and digits pass, and a single digit is enough; an empty text and letters
    // do not.
    const std::pair<const char *, bool> phones[] = {{"", false}, {"abc", false}, {"+86 138", true}, {"1", true}};
    for (const auto &[phone, ok] : phones) {
        EXPECT_EQ(TLoginRegisterPresenter::ValidatePhone(QLatin1String(phone)), ok) << phone;
    }
}

// The refusal must come from the client itself, so the number of login requests in the log has to
// stay as it was.
TEST_F(AccountDialogsTest, LoggingInAgainAsTheLoggedInAccountIsRefusedWithoutAnyRequest)
{
    const QString email = NewAccount();
    ASSERT_TRUE(Send(false, email, QStringLiteral("secret-1")).Ok);
    int before = 0;
    QString toast;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
        panel->Cbe_Email->setEditText(email);
        panel->Edt_Password->setText(QStringLiteral("secret-1"));
        before = LogLines("/user/login");
        QApplication::setActiveWindow(dialog); // toasts show on the active form
        brim::test::UserClick(panel->Btn_Login, Qt::LeftButton);
        // The toast is looked up among all widgets of the application instead of through the
        // dialog. If several exist, the last one found gives the text.
        for (QWidget *t : QApplication::allWidgets())
            if (auto *shown = qobject_cast<TToast *>(t))
                toast = shown->Label()->text();
        EXPECT_TRUE(panel->Btn_Login->isEnabled());
        dialog->done(mrCancel);
    });
    TDesktopUserDisplay().ShowLogin(stLogin, false, nullptr);
    EXPECT_EQ(toast, QStringLiteral("The account has logged in."));
    EXPECT_EQ(LogLines("/user/login"), before);
}

} // namespace
