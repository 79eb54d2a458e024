// The account e-mails end to end: the login and registration dialog on
// screen (offscreen), typed into and clicked, against the real brimservice
// whose relay is a local SMTP server of the test. A registration waits for
// the mailed code; the forgotten-password page sets a new password with one.
#include "AccountFixture.h"
#include "support/CaseScope.h"
#include "support/SmtpStandIn.h"
#include "support/UserInput.h"

#include "pcommon/access/UUserDisplayDesktop.h"
#include "pcommon/access/ViewEnterpriseLoginRegister.h"
#include "platform/ShellLauncher.h"
#include "vx/VxTestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace accountmailtest {

using brim::test::MailedCode;
using brim::test::SmtpStandIn;

// The relay is told to demand this login and the service is configured with the same pair, so the
// two must stay equal for mail to get through.
const QString KRelayUser = QStringLiteral("relay-user");
const QString KRelayPassword = QStringLiteral("relay-Pa55word");

// Global because the hook is a plain function that cannot capture anything. The case clears it
// before use, since an address left over would end its wait at once.
QString g_opened;
bool RecordOpened(const QString &AUrl)
{
    g_opened = AUrl;
    return true;
}

// What a browser gets for the address: a GET, or a POST of the form fields.
QString Browse(const QString &AUrl, const QList<QPair<QString, QString>> &AForm = {})
{
    QNetworkAccessManager manager;
    // The service is local, so a proxy configured for the application or the system must not be
    // asked.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(AUrl)};
    QNetworkReply *reply = nullptr;
    if (AForm.isEmpty()) {
        reply = manager.get(request);
    } else {
        QUrlQuery form;
        // Values are encoded before they go in because QUrlQuery leaves a plus sign alone, and a
        // form decoder would read it as a blank. Encoded first, it travels as %2B. Names are added
        // as they are, so they should be plain words.
        for (const auto &[name, value] : AForm)
            form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = manager.post(request, form.query(QUrl::FullyEncoded).toUtf8());
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that had already finished would not emit the signal again, and the loop would wait
    // for nothing.
    if (!reply->isFinished())
        loop.exec();
    // The body is returned whatever the HTTP status was, so callers judge the result by the text
    // of the page.
    const QString body = QString::fromUtf8(reply->readAll());
    delete reply;
    return body;
}

// The text of the next message box other than AExcept, which it then closes.
void ReadNextAlert(QWidget *AExcept, QString *AText)
{
    // Polls every 5 ms from the event loop of whatever dialog is open, so it must be armed before
    // the click that leads to the message box. AText has to live until then and start empty, as a
    // label replaces it just when its text is longer.
    auto *timer = new QTimer(brim::test::CaseScope());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, AExcept, AText] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == AExcept || !w->isVisible())
            return;
        // Stopping first keeps a later tick from handling the same box twice. The text is read
        // before done, because labels of a hidden dialog no longer count as visible.
        timer->stop();
        timer->deleteLater();
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && l->text().size() > AText->size())
                *AText = l->text();
        qobject_cast<QDialog *>(w)->done(mrOk);
    });
    timer->start();
}

// Replaces the suite's plain service with one that sends its mail through a local SMTP server,
// which makes a registration need a mailed code. The relay and the service are shared by the
// cases, so each case uses an address of its own.
class AccountMailTest : public brim::test::AccountFixture
{
protected:
    static void SetUpTestSuite()
    {
        Dir = new QTemporaryDir;
        // The order matters: the relay starts first, the service is then pointed at it and given
        // the certificate, and the service starts last with that configuration in place.
        Relay = new SmtpStandIn;
        Service = new brim::test::BrimServiceFixture;
        QByteArray cert, key;
        ASSERT_TRUE(brim::test::MakeLocalhostCertificate(&cert, &key));
        ASSERT_TRUE(Relay->Start(cert, key));
        Relay->SetLogin(KRelayUser, KRelayPassword);
        ASSERT_TRUE(brim::test::PointServiceAtRelay(*Service, *Relay, Dir->path(), cert, KRelayUser, KRelayPassword));
        QString error;
        // AccountFixture::SetUp asserts Started, so a service that did not come up makes the cases
        // fail at their start instead of running into timeouts.
        Started = Service->Start(&error);
        ASSERT_TRUE(Started) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The service goes first, as it uses the relay and was configured with the directory's
        // path. The pointer and the flag are reset so that nothing later takes the service for a
        // running one.
        delete Service;
        Service = nullptr;
        Started = false;
        delete Relay;
        delete Dir;
    }
    void SetUp() override
    {
        // Creates the manager that the next line equips with the real dialogs; in the other order
        // the display would go to a manager about to be freed.
        AccountFixture::SetUp();
        M().SetUserDisplay(std::make_unique<TDesktopUserDisplay>());
    }
    // The next message to the address after ASeen of them.
    static QString NextMail(const QString &AAddress, int ASeen)
    {
        // ASeen is the number of earlier messages and at the same time the index of the wanted
        // one: 0 waits for the first mail, 1 for the second. After 60 seconds without it the
        // result is empty, which callers notice as a missing text or code.
        if (!Wait([&] { return Relay->TextsTo(AAddress).size() > ASeen; }))
            return {};
        return Relay->TextsTo(AAddress).at(ASeen);
    }

    static inline QTemporaryDir *Dir = nullptr;
    static inline SmtpStandIn *Relay = nullptr;
};

// The register button is pressed three times: without a code, which makes the service mail one,
// then with a wrong code, and last with the mailed one.
TEST_F(AccountMailTest, RegistrationTakesTheCodeMailedToTheAddress)
{
    const QString email = QStringLiteral("newcomer@brimlake.test");
    const QString password = QStringLiteral("secret-7");
    QString wrongCodeAlert;
    bool reached = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(brim::test::UserClick(dialog->LoginPanel()->Lab_Register));
        TFrame_EnterpriseRegister *panel = dialog->RegisterPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(Wait([&] { return panel->isVisible(); }));
        // Until the service asks for a code there is no code row.
        EXPECT_FALSE(panel->Lay_Code->isVisible());
        QTest::keyClicks(panel->Edt_Email, email);
        QTest::keyClicks(panel->Edt_Password, password);
        QTest::keyClicks(panel->Edt_ConfirmPassword, password);
        ASSERT_TRUE(brim::test::UserClick(panel->Chk_Agreement));
        ASSERT_TRUE(brim::test::UserClick(panel->btn_Register));
        // The code goes to the relay; the dialog shows where to type it.
        const QString mail = NextMail(email, 0);
        ASSERT_FALSE(mail.isEmpty());
        // The mail can reach the relay before the dialog has handled the service's answer, so both
        // the code row and the end of the busy state are awaited.
        ASSERT_TRUE(Wait([&] { return panel->Lay_Code->isVisible() && !dialog->IsBusy(); }));
        EXPECT_TRUE(Relay->Mails().last().Encrypted);
        EXPECT_EQ(Relay->Mails().last().User, KRelayUser);
        EXPECT_FALSE(panel->Btn_SendCode->isEnabled());
        // The countdown runs from 60 seconds (a few may have passed already).
        static const QRegularExpression countdown(QStringLiteral("^([1-9]|[1-5][0-9]|60)\\(s\\)后获取$"));
        // The pattern accepts 1 to 9, 10 to 59 and 60 without leading zeros, so a caption with 0
        // or 61 seconds would fail.
        EXPECT_TRUE(countdown.match(panel->Btn_SendCode->text()).hasMatch()) << panel->Btn_SendCode->text().toStdString();
        EXPECT_TRUE(panel->Timer_Code.isActive());
        EXPECT_EQ(M().CurrentUser(), nullptr);
        const QString code = MailedCode(mail);
        ASSERT_EQ(code.size(), 6) << mail.toStdString();
        // A wrong code is refused and said so.
        const QString wrong = QString::number((code.toInt() + 1) % 1000000).rightJustified(6, QLatin1Char('0'));
        // The wrong code is the right one plus one, wrapped and padded to six digits: 000041 gives
        // 000042, and 999999 gives 000000. It therefore has a valid form and differs from the
        // mailed code in every case.
        QTest::keyClicks(panel->Edt_Code, wrong);
        ReadNextAlert(dialog, &wrongCodeAlert);
        ASSERT_TRUE(brim::test::UserClick(panel->btn_Register));
        // The alert text is stored before its box closes, so the text alone is not enough. The
        // login dialog must be the active modal widget again before the typing goes on.
        ASSERT_TRUE(Wait([&] {
            return !wrongCodeAlert.isEmpty() && panel->btn_Register->isEnabled()
                   && QApplication::activeModalWidget() == dialog;
        }));
        EXPECT_EQ(M().CurrentUser(), nullptr);
        // The mailed one registers and logs in.
        QTest::keyClick(panel->Edt_Code, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A has selected the wrong code, so the first key replaces it. Without the selection
        // the new digits would be added to the old ones, which the next check would show.
        QTest::keyClicks(panel->Edt_Code, code);
        EXPECT_EQ(panel->Edt_Code->text(), code);
        // Set before the last click, because that click starts the request that ends the dialog.
        reached = true;
        ASSERT_TRUE(brim::test::UserClick(panel->btn_Register));
    });
    bool isNew = false;
    TDesktopUserDisplay().ShowLogin(stLogin, true, [&](bool ANew) { isNew = ANew; });
    ASSERT_TRUE(reached);
    EXPECT_EQ(wrongCodeAlert, QStringLiteral("The code is wrong or has expired. Ask for a new one."));
    ASSERT_NE(M().CurrentUser(), nullptr);
    EXPECT_EQ(M().CurrentUser()->Email(), email);
    EXPECT_TRUE(isNew);
    // Asks the service directly, so the account and its password are proven to exist there and not
    // just in the client's user object.
    EXPECT_FALSE(Service->LoginToken(email, password).isEmpty());
}

TEST_F(AccountMailTest, TheForgottenPasswordLinkLeadsToANewPasswordByMail)
{
    // An account made with a mailed code.
    const QString email = QStringLiteral("forgetful@brimlake.test");
    const QString fresh = QStringLiteral("fresh-pass-8");
    // Registering without a code returns 1004 and sends the mail; the same call repeated with the
    // mailed code returns 0. This goes straight to the service, so the client has not seen the
    // address before its dialog opens.
    ASSERT_EQ(Service->Call(QStringLiteral("/user/register"),
                            {{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("old-pass-1")}})
                  .value(QStringLiteral("code"))
                  .toInt(),
              1004);
    const QString registration = MailedCode(NextMail(email, 0));
    ASSERT_EQ(Service->Call(QStringLiteral("/user/register"), {{QStringLiteral("email"), email},
                                                               {QStringLiteral("password"), QStringLiteral("old-pass-1")},
                                                               {QStringLiteral("code"), registration}})
                  .value(QStringLiteral("code"))
                  .toInt(),
              0);

    g_opened.clear();
    brim::platform::SetOpenHookForTests(&RecordOpened);
    // The destructor removes the hook on every way out of the case, including an ASSERT that
    // returns early, so that later cases do not record into g_opened.
    struct Unhook
    {
        ~Unhook() { brim::platform::SetOpenHookForTests(nullptr); }
    } unhook;
    QString asked, changed;
    bool reached = false;
    vxtest::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFrm_EnterpriseLoginRegister *>(w);
        ASSERT_NE(dialog, nullptr);
        TFrame_EnterpriseLogin *panel = dialog->LoginPanel();
        ASSERT_TRUE(brim::test::UserClick(panel->Lab_ForgotPassword));
        ASSERT_TRUE(Wait([] { return !g_opened.isEmpty(); }));
        EXPECT_TRUE(g_opened.startsWith(Service->BaseURL() + QStringLiteral("/user/forgetPassword?platform=")))
            << g_opened.toStdString();
        // The page, as a browser shows and sends it.
        const QString page = Browse(g_opened);
        EXPECT_TRUE(page.contains(QStringLiteral("name=\"code\"")));
        // The form is posted back to the address that was opened, and the step field tells the
        // page which of its two forms is being sent.
        asked = Browse(g_opened, {{QStringLiteral("step"), QStringLiteral("code")}, {QStringLiteral("email"), email}});
        // Index 1, because the registration mail is the first message to this address. Index 0
        // would return the code already used for registering.
        const QString code = MailedCode(NextMail(email, 1));
        ASSERT_EQ(code.size(), 6);
        changed = Browse(g_opened, {{QStringLiteral("step"), QStringLiteral("password")},
                                    {QStringLiteral("email"), email},
                                    {QStringLiteral("code"), code},
                                    {QStringLiteral("password"), fresh},
                                    {QStringLiteral("confirm"), fresh}});
        // Back in the dialog the new password logs in.
        panel->Cbe_Email->lineEdit()->setFocus();
        QTest::keyClicks(panel->Cbe_Email->lineEdit(), email);
        QTest::keyClicks(panel->Edt_Password, fresh);
        // Set before Return, as a flag that the steps above ran through: a failed ASSERT there
        // leaves the lambda and not the test.
        reached = true;
        QTest::keyClick(panel->Edt_Password, Qt::Key_Return);
    });
    TDesktopUserDisplay().ShowLogin(stLogin, true, nullptr);
    ASSERT_TRUE(reached);
    // The reply is conditional, so the page does not tell the visitor whether an account with this
    // address exists.
    EXPECT_TRUE(asked.contains(
        QStringLiteral("If an account uses this address, a code has been sent to it. It is valid for 15 minutes.")));
    EXPECT_TRUE(changed.contains(QStringLiteral("Your password has been changed. Log in with the new one.")))
        << changed.toStdString();
    ASSERT_NE(M().CurrentUser(), nullptr);
    EXPECT_EQ(M().CurrentUser()->Email(), email);
    // The new password has just logged in through the dialog; an empty token for the old one shows
    // that it was replaced and not merely joined by a second.
    EXPECT_TRUE(Service->LoginToken(email, QStringLiteral("old-pass-1")).isEmpty());
}

} // namespace accountmailtest
