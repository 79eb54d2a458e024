// Automatic error reports and the error-feedback dialog against a stand-in of
// the service.
#include "AppSignIn.h"
#include "support/UserInput.h"
#include "app/UAppProjectUserInterface.h"
#include "app/UBrimErrorFeedBack.h"
#include "app/UBrimLoggers.h"
#include "pcommon/language/UBrimLanguage.h"
#include "pcommon/language/UMessageID.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using brim::test::ServiceStandIn;

namespace {

// Each test gets its own ServiceStandIn, which records the requests so that their parts can be
// read back. The logger address, the language and the dialog hooks are global, so TearDown resets
// them for the tests that follow.
class ErrorReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // The support address set here is what the failure messages are later searched for.
        ASSERT_TRUE(Server.StartAsService([](TServiceSettings &s, const QString &) {
            s.InternationalSupportMail = QStringLiteral("help@brimlake.test");
        }));
        // The default answer, a success without data. A test that needs another one replaces it
        // with Server.On.
        Server.OnEnvelope(QStringLiteral("/v6/feedback/error"), QJsonValue());
    }
    void TearDown() override
    {
        TBrimLogger::SetURL(QString());
        LanguageManager->SwitchLanguage(QStringLiteral("en-US"));
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
        // The hooks hold lambdas that refer to local variables of the finished test, so they must
        // not stay installed.
        TFrm_ErrorFeedback::MessageProc = nullptr;
        TBrimErrorFeedBackManager::ExecProc = nullptr;
    }
    // Waits for at least this many requests while the event loop runs, so a surplus passes here;
    // tests that care check Server.Count() as well.
    bool WaitForRequests(int count) { return QTest::qWaitFor([&] { return Server.Count() >= count; }, 20000); }
    // Keeps order and repetition, so comparing the list checks the sequence of the fields and
    // shows a missing or extra one.
    static QStringList PartNames(const brim::test::TRecordedRequest &r)
    {
        QStringList names;
        for (const auto &p : r.Parts())
            names << QString::fromUtf8(p.Name);
        return names;
    }
    static QString Part(const brim::test::TRecordedRequest &r, const char *name)
    {
        for (const auto &p : r.Parts())
            if (p.Name == name)
                return QString::fromUtf8(p.Body);
        return QStringLiteral("<none>");
    }
    ServiceStandIn Server;
};

// What the program's parts report through the project interface (a failed
// mind-map export, a failed print) reaches the service as such a report.
TEST_F(ErrorReportTest, TheProgramsProjectInterfacePostsTheReports)
{
    TBrimLogger::SetURL(TURLHelper::Endpoint(seFeedbackError));
    TProjectAppUserInterface ui;
    ui.SubmitErrorReport(QStringLiteral("TDiagramWorker.ExportImage"), QStringLiteral("disk full"));
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_EQ(Part(Server.Last(), "module"), QStringLiteral("TDiagramWorker.ExportImage"));
    EXPECT_EQ(Part(Server.Last(), "dataSource"), QStringLiteral("disk full"));
}

TEST_F(ErrorReportTest, ReportCarriesItsFieldsInOrderWithoutEmailWhenNobodyIsLoggedIn)
{
    // An earlier test may have left a user signed in, which would add an Email part to the report.
    // Signing out also reloads the URL table, so the endpoint is read after it.
    brim::test::EnsureSignedOut();
    TBrimLogger::SetURL(TURLHelper::Endpoint(seFeedbackError));
    TBrimLogger::Submit(QStringLiteral("TFrm_Main.AppInit"), QStringLiteral("bad file"));
    ASSERT_TRUE(WaitForRequests(1));
    const auto &r = Server.Last();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.QueryValue(QStringLiteral("clientversion")), QStringLiteral("3.6.1.6"));
    // The whole list is compared, which proves both the order and that Email is absent.
    EXPECT_EQ(PartNames(r), (QStringList{"version", "module", "dataSource", "version-display", "screenSize",
                                         "language", "error", "system"}));
    EXPECT_EQ(Part(r, "module"), QStringLiteral("TFrm_Main.AppInit"));
    EXPECT_EQ(Part(r, "dataSource"), QStringLiteral("bad file"));
    EXPECT_EQ(Part(r, "language"), QStringLiteral("English"));
    // The pattern is anchored and allows no spaces: "(1920,1080)" matches, "(1920, 1080)" does
    // not.
    EXPECT_TRUE(Part(r, "screenSize").contains(QRegularExpression(QStringLiteral("^\\(\\d+,\\d+\\)$"))));
    EXPECT_TRUE(Part(r, "error").contains(QStringLiteral("0x"))) << Part(r, "error").toStdString();
    // The system lines name the processor family in the report's own words.
    const QStringList system = Part(r, "system").split(QStringLiteral("\r\n"));
    // The architecture is read from the second line, so a shorter list must stop the test before
    // at(1).
    ASSERT_GE(system.size(), 3) << Part(r, "system").toStdString();
    // Which entry applies depends on the machine running the test, so any of the three is
    // accepted.
    EXPECT_TRUE((QStringList{QStringLiteral("Architecture: IntelX86"), QStringLiteral("Architecture: IntelX64"),
                             QStringLiteral("Architecture: UNKNOWN OS architecture")})
                    .contains(system.at(1)))
        << system.at(1).toStdString();
}

TEST_F(ErrorReportTest, LanguageFieldIsChineseOnlyForTheChineseInterface)
{
    // An empty Expected means that the answer is not fixed and is worked out from the current
    // locale in the loop.
    struct Case
    {
        const char *Key;
        const char *Expected;
    };
    // The interface locale decides, not the language: the Japanese
    // interface reports "English".
    for (const Case &c : {Case{"ja-JP", "English"}, Case{"zh-CN", ""}, Case{"en-US", "English"}}) {
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(c.Key)));
        // The address table follows the language; the report address is kept.
        TBrimLogger::SetURL(Server.BaseURL() + QStringLiteral("/v6/feedback/error"));
        const int before = Server.Count();
        TBrimLogger::Submit(QStringLiteral("M"));
        ASSERT_TRUE(WaitForRequests(before + 1)) << c.Key;
        // For zh-CN the first character of Expected is the terminating zero, so the locale
        // decides: "Chinese" if the switch led to mslChinese, otherwise "English".
        const QString expected = *c.Expected ? QString::fromLatin1(c.Expected)
                                 : LanguageManager->CurrentLocale() == mslChinese ? QStringLiteral("Chinese")
                                                                                  : QStringLiteral("English");
        EXPECT_EQ(Part(Server.Last(), "language"), expected) << c.Key;
    }
}

TEST_F(ErrorReportTest, WithoutAddressNothingIsSentButTheReportIsKept)
{
    TBrimLogger::SetURL(QString());
    const QDir dir(QDir::cleanPath(ErrorReportDir()));
    // The folder may hold reports from other tests, so only the growth by one is checked. A folder
    // that does not exist yet counts as 0.
    const int before = dir.exists() ? int(dir.entryList(QDir::Files).size()) : 0;
    TBrimLogger::Submit(QStringLiteral("TProjectManager.OpenProject"), QStringLiteral("x.bl"));
    // There is no event to wait for when nothing is sent, so the event loop gets a moment in which
    // a wrong request could still arrive.
    QTest::qWait(300);
    EXPECT_EQ(Server.Count(), 0);
    // Sorted by time with the newest first, so files.first() is the report just written. A new
    // QDir is used so that the listing is read again.
    const QStringList files = QDir(QDir::cleanPath(ErrorReportDir())).entryList(QDir::Files, QDir::Time);
    ASSERT_EQ(int(files.size()), before + 1);
    QFile f(QDir(QDir::cleanPath(ErrorReportDir())).filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the beginning is compared; what follows the two fields varies from run to run.
    EXPECT_TRUE(f.readAll().startsWith("module: TProjectManager.OpenProject\r\ndataSource: x.bl\r\n"));
}

TEST_F(ErrorReportTest, SecondErrorWhileTheDialogIsOpenIsDropped)
{
    int shown = 0;
    // The hook stands in for running the dialog, so its body executes while the first dialog
    // counts as open. The nested Show must return without calling the hook again; otherwise shown
    // would rise and the text check would see "second".
    TBrimErrorFeedBackManager::ExecProc = [&](TFrm_ErrorFeedback *dialog) {
        ++shown;
        EXPECT_EQ(dialog->ErrorMessage(), QStringLiteral("first"));
        ErrorFeedBackManager()->Show(QStringLiteral("second"));
    };
    // This overload takes an exception, and its what() text becomes the dialog's message.
    ErrorFeedBackManager()->Show(std::runtime_error("first"));
    EXPECT_EQ(shown, 1);
    // Once the dialog is done the manager accepts errors again, so the next Show raises shown from
    // 1 to 2. It repeats "first" because the hook still expects that text.
    EXPECT_FALSE(ErrorFeedBackManager()->IsDialogOpen());
    ErrorFeedBackManager()->Show(QStringLiteral("first"));
    EXPECT_EQ(shown, 2);
}

TEST_F(ErrorReportTest, DialogSubmitsTheUsersTextAndShowsTheReply)
{
    QStringList messages;
    TFrm_ErrorFeedback::MessageProc = [&](const QString &m) { messages << m; };
    // A report names the signed-in user.
    ASSERT_TRUE(brim::test::EnsureSignedIn());
    TFrm_ErrorFeedback dialog;
    dialog.SetErrorStr(QStringLiteral("Access violation"));
    // 600 characters are set and 512 remain, so the limit also holds for text set by code and not
    // only for typing.
    dialog.Mem_ErrorScript->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(dialog.Mem_ErrorScript->toPlainText().size(), 512);
    dialog.Mem_ErrorScript->setPlainText(QStringLiteral("I clicked save"));
    // The handler is called directly, so the dialog need not be shown for this test.
    dialog.Btn_submitClick();
    ASSERT_TRUE(WaitForRequests(1));
    const auto &r = Server.Last();
    // Compared with an automatic report, Email and script take the place of module and dataSource;
    // the other fields and their order are the same.
    EXPECT_EQ(PartNames(r), (QStringList{"version", "Email", "script", "version-display", "screenSize", "language",
                                         "error", "system"}));
    EXPECT_EQ(Part(r, "Email"), brim::test::AppTestEmail());
    EXPECT_EQ(Part(r, "script"), QStringLiteral("I clicked save"));
    // The error field starts with the message, a space and a line break, followed by the first
    // numbered entry with its hexadecimal address.
    EXPECT_TRUE(Part(r, "error").startsWith(QStringLiteral("Access violation \r\n[0] 0x")));
    // The request is recorded before its reply reaches the dialog, so the message needs a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 60000));
    EXPECT_EQ(messages.last(), MessageStrs[msgFeedbackThanks]);

    // A refusal shows the service's message; an unreadable reply still thanks.
    dialog.OnSubmitSuccess(QStringLiteral("{\"code\":3,\"message\":\"Too many reports\"}"));
    EXPECT_EQ(messages.last(), QStringLiteral("Too many reports"));
    // This text is not JSON, so no message can be taken from it and the dialog falls back to its
    // thanks.
    dialog.OnSubmitSuccess(QStringLiteral("<html>"));
    EXPECT_EQ(messages.last(), MessageStrs[msgFeedbackThanks]);
    dialog.OnSubmitFailed();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("help@brimlake.test")));
    // A leftover "%s" would mean that the support address was not put into the text.
    EXPECT_FALSE(messages.last().contains(QStringLiteral("%s")));
}

TEST_F(ErrorReportTest, SubmitSendsOneReportAtATimeAndAllowsARetryAfterAFailure)
{
    QStringList messages;
    TFrm_ErrorFeedback::MessageProc = [&](const QString &m) { messages << m; };
    int calls = 0;
    Server.On(QStringLiteral("/v6/feedback/error"), [&](const brim::test::TRecordedRequest &) {
        // The first report waits for the test and then fails.
        brim::test::TStandInReply reply = ServiceStandIn::Envelope(0, QString(), QJsonValue());
        // Only the first call is held and fails; each later one gets the success envelope, which
        // is what lets the retry succeed.
        if (++calls == 1) {
            reply.Status = 500;
            // The held reply keeps the first report under way until ReleaseHeld, so the second
            // click and the disabled button can be checked without a race.
            reply.Hold = true;
        }
        return reply;
    });
    TFrm_ErrorFeedback dialog;
    dialog.SetErrorStr(QStringLiteral("Access violation"));
    dialog.show();
    // The clicks go to the real button, so the dialog has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    brim::test::UserClick(dialog.Btn_submit, Qt::LeftButton);
    brim::test::UserClick(dialog.Btn_submit, Qt::LeftButton);
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_FALSE(dialog.Btn_submit->isEnabled()) << "a second click must not send again";

    Server.ReleaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 60000));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("help@brimlake.test")));
    // Checked only after the first report has ended, so a request from the second click would have
    // had time to show up.
    EXPECT_EQ(Server.Count(), 1);
    // The retry depends on an enabled button, so the test stops here if it is still disabled.
    ASSERT_TRUE(dialog.Btn_submit->isEnabled()) << "after a failure the user may try again";

    brim::test::UserClick(dialog.Btn_submit, Qt::LeftButton);
    ASSERT_TRUE(WaitForRequests(2));
    // Exactly two messages are expected, the failure and then the thanks; the click that was
    // ignored adds none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 2; }, 60000));
    EXPECT_EQ(messages.last(), MessageStrs[msgFeedbackThanks]);
    EXPECT_EQ(Server.Count(), 2);
}

} // namespace
