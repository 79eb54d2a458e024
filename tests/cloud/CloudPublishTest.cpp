// Publishing, the cloud project list, revisions and downloads: the rules on
// their own, the safe saving of a downloaded project, and the requests
// against a real brimservice on 127.0.0.1 (with the share page read by a
// plain HTTP client).
#include "cloud/FormCloudProjectInfoDlg.h"
#include "support/UserInput.h"
#include "cloud/FormCloudProjects.h"
#include "cloud/FormSendReview.h"
#include "cloud/UCloudStateManager.h"
#include "cloud/UCloudUtils.h"
#include "cloud/UCloudZip.h"
#include "cloud/UPublishManager.h"
#include "preview/FormReleaseAlert.h"
#include "pages/ProjectFileFixture.h"
#include "platform/ShellLauncher.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/BrimServiceFixture.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened, so it is only telling when compared with
// contents known not to be empty.
QByteArray CloudPublishReadFile(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In these cases a project is too old when its version is at most 2.0 and its page version is
// below 4.2; both must hold, so 1.5 with 4.2 passes and so does 2.1 with 3.0.
TEST(CloudPublishRulesTest, TooOldProjectsAskBeforePublishing)
{
    struct Case
    {
        const char *Version, *PageVersion;
        bool TooOld;
    };
    // Versions are compared part by part as numbers. "4.10" is newer than "4.2" because 10 is
    // greater than 2, and "10.0" is newer than "2.0" although it sorts before it as text.
    const Case cases[] = {{"1.5", "4.0", true},  {"1.5", "4.2", false}, {"10.0", "4.0", false},
                          {"2.0", "4.1", true},  {"2.0", "4.10", false}, {"2.1", "3.0", false},
                          {"2.9", "5.3", false}, {"1.0", "4.1.0", true}};
    for (const Case &c : cases) {
        EXPECT_EQ(UCloudFiles::IsCloudProjectTooOld(QLatin1String(c.Version), QLatin1String(c.PageVersion)), c.TooOld)
            << c.Version << " / " << c.PageVersion;
    }
}

// White space around the password is cut off, while white space inside it makes it invalid,
// including the wide space U+3000. Input that is empty after trimming is valid and means no
// password.
TEST(CloudPublishRulesTest, SharePasswordRule)
{
    struct Case
    {
        QString Input;
        bool Valid;
        QString Stored;
    };
    const Case cases[] = {{QStringLiteral("  abc1  "), true, QStringLiteral("abc1")},
                          {QStringLiteral("\tpw\n"), true, QStringLiteral("pw")},
                          {QString(), true, QString()},
                          {QStringLiteral("   "), true, QString()},
                          {QStringLiteral("a b"), false, QString()},
                          {QStringLiteral("a") + QChar(0x3000) + QStringLiteral("b"), false, QString()},
                          {QStringLiteral("p\u00e4ss"), true, QStringLiteral("p\u00e4ss")}};
    for (const Case &c : cases) {
        QString stored;
        EXPECT_EQ(UCloudFiles::IsValidSharePassword(c.Input, &stored), c.Valid) << c.Input.toStdString();
        // The stored text is compared only for valid input, so the rule leaves open what the
        // output holds after a refusal.
        if (c.Valid) {
            EXPECT_EQ(stored, c.Stored) << c.Input.toStdString();
        }
    }
}

// FilterProjects returns row numbers of the full list, not copies of the projects, so a caller can
// go on using them as indexes into the list it passed in.
TEST(CloudPublishRulesTest, SearchFiltersByNameIgnoringCase)
{
    QList<TCloudProjectInfo> list;
    for (const char *name : {"Shop", "my shopping list", "Bank", "\u00c4rger"}) {
        TCloudProjectInfo p;
        p.Name = QString::fromUtf8(name);
        list.append(p);
    }
    struct Case
    {
        const char *Text;
        QList<int> Rows;
    };
    // The search text is trimmed at its ends but keeps inner blanks: "g l" finds row 1 through
    // "shopping list". Ignoring case also covers letters beyond ASCII, so a small a-umlaut finds
    // row 3.
    const Case cases[] = {{"shop", {0, 1}},     {"  SHOP ", {0, 1}}, {"   ", {0, 1, 2, 3}}, {"", {0, 1, 2, 3}},
                          {"xyz", {}},          {"\u00e4r", {3}},     {"g l", {1}}};
    for (const Case &c : cases) {
        EXPECT_EQ(TFrm_CloudProjects::FilterProjects(list, QString::fromUtf8(c.Text)), c.Rows) << c.Text;
    }
}

TEST(CloudPublishRulesTest, RevisionsAreNumberedFromTheLastElement)
{
    // The reply runs from newest to oldest and carries no numbers of its own, so the version has
    // to come from the position.
    const QJsonObject reply{
        {"code", 0},
        {"revisions", QJsonArray{QJsonObject{{"AddTime", "2024-03-03T10:00:00.000Z"}, {"Message", "third\r\nline"},
                                             {"URL", "u3"}, {"PreviewURL", "p3"}},
                                 QJsonObject{{"AddTime", "2024-02-02T10:00:00.000Z"}, {"Message", "second"},
                                             {"URL", "u2"}, {"PreviewURL", "-"}},
                                 QJsonObject{{"AddTime", "2024-01-01T10:00:00.000Z"}, {"Message", "first"},
                                             {"URL", "u1"}, {"PreviewURL", "-"}}}}};
    // The parser turns the order round. The last of the three elements becomes list[0] with
    // version 1, and the first becomes list[2] with version 3.
    const QList<TCloudRevisionInfo> list = TCloudProjectNet::ParseRevisions(reply);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Version, 1);
    EXPECT_EQ(list[0].DownloadURL, QStringLiteral("u1"));
    EXPECT_EQ(list[2].Version, 3);
    // The line break stays in the parsed comment; making one line of it is left to whoever shows
    // it.
    EXPECT_EQ(list[2].Comments, QStringLiteral("third\r\nline"));
    // The trailing Z marks UTC, so the expected moment is built in UTC and does not depend on the
    // zone of the machine.
    EXPECT_EQ(list[2].SyncTime, QDateTime(QDate(2024, 3, 3), QTime(10, 0), Qt::UTC));
    // A reply without the revisions array is taken as an empty history, not as an error.
    EXPECT_TRUE(TCloudProjectNet::ParseRevisions(QJsonObject{{"code", 0}}).isEmpty());
}

TEST(CloudPublishRulesTest, ProjectListReadsEveryElement)
{
    // The first element has a time and is published, the second has neither. A value carried over
    // from one element to the next would show in the second.
    const QJsonObject reply{
        {"projects",
         QJsonArray{QJsonObject{{"ID", "a"}, {"Title", "Web"}, {"Key", "K1"}, {"Platform", "MtWeb"},
                                {"LatestVersionTime", 1700000000}, {"Published", true}},
                    QJsonObject{{"ID", "b"}, {"Title", "Pad"}, {"Key", "K2"}, {"Platform", "MtPad"}}}}};
    const QList<TCloudProjectInfo> list = TCloudRequest::ParseCloudProjectList(reply);
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].key.isEmpty()) << "a web project has no view code";
    EXPECT_TRUE(list[0].PublishedState);
    EXPECT_FALSE(list[0].LastDate.isEmpty());
    EXPECT_EQ(list[1].key, QStringLiteral("K2"));
    EXPECT_TRUE(list[1].LastDate.isEmpty()) << "no time after one with a time";
    EXPECT_TRUE(TCloudRequest::ParseCloudProjectList(QJsonObject{{"projects", QJsonArray{}}}).isEmpty());
}

// The open hook writes here without capturing anything. The list outlives the test, so it is
// cleared before use.
QStringList GCloudPublishOpened;

TEST(CloudPublishRulesTest, OnlyWebAddressesOpenInTheBrowser)
{
    // The hook takes the place of the system's opener, so no browser starts. It returns true as a
    // successful start would, which leaves a false result to the address check alone.
    brim::platform::SetOpenHookForTests([](const QString &AURL) {
        GCloudPublishOpened << AURL;
        return true;
    });
    GCloudPublishOpened.clear();
    struct Case
    {
        const char *URL;
        bool Opens;
    };
    // Only http and https pass. A path without a scheme and an empty text are refused like the
    // foreign schemes.
    const Case cases[] = {{"https://example.org/share/abc", true}, {"http://127.0.0.1:8080/share/x", true},
                          {"file:///etc/passwd", false},           {"javascript:alert(1)", false},
                          {"/usr/bin/xterm", false},               {"", false},
                          {"smb://host/share", false}};
    for (const Case &c : cases) {
        EXPECT_EQ(UCloudFiles::OpenWebAddress(QString::fromUtf8(c.URL)), c.Opens) << c.URL;
    }
    // Two of the seven addresses may reach the hook. The count shows that a refused one is stopped
    // before the opener, not just reported as false.
    EXPECT_EQ(GCloudPublishOpened.size(), 2);
    // The hook is global to the process, so it is taken out again for the tests that follow.
    brim::platform::SetOpenHookForTests(nullptr);
}

class CloudPublishFileTest : public ProjectFileTest
{
protected:
    QByteArray ProjectBytes()
    {
        // The bytes come from a real document written in full, because SaveDownloadedProject
        // checks that it was given a project.
        auto doc = NewWebDocument();
        doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
        return WriteFull(*doc);
    }
};

TEST_F(CloudPublishFileTest, ADownloadReplacesOnlyWithAProject)
{
    const QString target = FTemp.filePath(QStringLiteral("Old.bl"));
    const QByteArray old("the user's old file");
    ASSERT_TRUE(brim::test::WriteFile(target, old));

    // Damaged or empty bytes: refused, the file stays as it was.
    for (const QByteArray &bad : {QByteArray("PK\x03\x04 not a project"), QByteArray()}) {
        // SaveDownloadedProject returns an error text, so an empty result means success and any
        // text a refusal.
        EXPECT_FALSE(UCloudFiles::SaveDownloadedProject(bad, target).isEmpty());
        EXPECT_EQ(CloudPublishReadFile(target), old);
    }

    // A write that fails part-way (the file size limit of the process): the
    // old file is byte for byte what it was.
    const QByteArray project = ProjectBytes();
    // The old limit is kept whole, both the soft and the hard value, so it can be put back
    // unchanged after the failing write.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal ignored
    // the write call returns an error instead, and that is the failure to be tested.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Only the soft limit is lowered. A process without special rights may raise it again up to
    // the hard limit, but could not raise a lowered hard limit.
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const QString failed = UCloudFiles::SaveDownloadedProject(project, target);
    // The limit goes back before any expectation runs, because it applies to every file the
    // process writes, a test log included.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(failed.isEmpty());
    EXPECT_EQ(CloudPublishReadFile(target), old);
    // Old.bl is the single file expected in the folder, so a half-written helper file beside it
    // would make the count 2.
    EXPECT_EQ(QDir(FTemp.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";

    // A project replaces it.
    EXPECT_TRUE(UCloudFiles::SaveDownloadedProject(project, target).isEmpty());
    EXPECT_EQ(CloudPublishReadFile(target), project);
}

// Each test starts its own service with a freshly registered account, so lists begin empty and
// counts such as "one project" are exact.
class CloudPublishServiceTest : public ProjectFileTest
{
protected:
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        brim::test::EnsureInterfaceTexts();
        QString error;
        ASSERT_TRUE(Service.Start(&error)) << error.toStdString();
        ASSERT_TRUE(Service.RegisterAccount(QStringLiteral("pub@example.org"), QStringLiteral("secret-1")));
        Token = Service.LoginToken(QStringLiteral("pub@example.org"), QStringLiteral("secret-1"));
        ASSERT_FALSE(Token.isEmpty());
        // The client is pointed at the local service before the first request is made through it;
        // the token set next is only known to that service.
        Service.PointClientAtService();
        UHttpUtilsEx::SetToken(Token);
    }
    void TearDown() override
    {
        // The token and the client's addresses are shared by the whole process. Both are put back
        // here, or a later test would go on as this account against a stopped service.
        UHttpUtilsEx::SetToken(QString());
        brim::test::BrimServiceFixture::RestoreClientSettings();
        ProjectFileTest::TearDown();
    }
    // Turns a call with two closures into one that blocks. ACall gets the success and the failure
    // closure, each of which sets done, and the event loop runs until then for at most 60 seconds.
    // If the call fails, the returned object is empty.
    template <typename TCall> QJsonObject Wait(TCall ACall, QString *AFailure = nullptr)
    {
        bool done = false;
        QJsonObject reply;
        QString failure;
        ACall([&](const QJsonObject &R) { reply = R, done = true; }, [&](const QString &T) { failure = T, done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        // A caller that passes AFailure expects a possible refusal and judges the text itself.
        // Without it any failure text fails the test.
        if (AFailure)
            *AFailure = failure;
        else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        }
        return reply;
    }
    // Uploads a project of APages pages as the next version of local ID "P-1".
    QString Push(TBrimPlatform APlatform, int APages, const QString &AComment, const QString &ALocalID = QStringLiteral("P-1"))
    {
        // The sequence is that of a real sync: write the project, ask the service what it lacks,
        // pack only those entries, then send them. ALocalID decides whether the result is a new
        // project or the next version of an existing one.
        auto doc = NewWebDocument();
        doc->ProjectParam()->Params.BrimPlatform = APlatform;
        for (int i = 0; i < APages; ++i)
            doc->AddPage(doc->MainModule(), QStringLiteral("Page %1").arg(i + 1));
        const QByteArray file = WriteFull(*doc);
        TCloudProjectInfo info;
        info.Name = QStringLiteral("Shop");
        info.Path = FTemp.filePath(QStringLiteral("Shop.bl"));
        EXPECT_TRUE(brim::test::WriteFile(info.Path, file));
        // The index of entry checksums goes to PreSync, which answers with the entries that differ
        // from what the service holds.
        info.IndexJson = TZIPManager::RetrievalMD5(file);
        const QJsonObject check =
            Wait([&](auto ok, auto fail) { TCloudRequest::PreSync(nullptr, info, ALocalID, ok, fail); });
        // Only the added and updated entries have bytes to send, so the patch is built from these
        // two lists.
        QStringList names;
        const QJsonObject index = check.value("push").toObject().value("index").toObject();
        for (const char *part : {"added", "updated"})
            for (const QJsonValue &v : index.value(QLatin1String(part)).toArray())
                names << v.toObject().value("name").toString();
        const QString patch = FTemp.filePath(QStringLiteral("patch.zip"));
        TZIPManager::MakePatchFile(file, names, patch);
        // The "push" object of the check is handed back as received, which ties the upload to the
        // comparison made just before.
        const QJsonObject pushed = Wait([&](auto ok, auto fail) {
            TCloudRequest::Push(nullptr, info.Name, patch, ALocalID, check.value("push").toObject(), AComment, ok, fail,
                                {});
        });
        return pushed.value("ID").toString();
    }
    QList<TCloudProjectInfo> List()
    {
        // List waits by itself, since its success closure takes typed projects and its failure
        // closure a code as well, neither of which fits Wait.
        bool done = false;
        QList<TCloudProjectInfo> list;
        TCloudRequest::RequestCloudProjectList(
            nullptr, [&](const QList<TCloudProjectInfo> &L) { list = L, done = true; },
            [&](const QString &T, int C) {
                // ADD_FAILURE records the failure and goes on. A fatal ASSERT would leave the
                // closure early, and done would never be set.
                ADD_FAILURE() << T.toStdString() << " " << C;
                done = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        return list;
    }
    // A plain browser's view of an address: status and body.
    QPair<int, QByteArray> Browse(const QString &AURL, const QByteArray &AForm = QByteArray())
    {
        // A new manager for every call has an empty cookie jar, and the request carries nothing of
        // the client's login. A password given once therefore cannot open a later visit.
        QNetworkAccessManager net;
        QNetworkRequest request{QUrl(AURL)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        // The default argument is a null array and means GET. Any given form, even an empty but
        // non-null one, is sent as POST.
        QNetworkReply *reply = AForm.isNull() ? net.get(request) : net.post(request, AForm);
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000));
        // The status reads as 0 when no HTTP answer came, so a lost connection cannot pass for one
        // of the expected codes.
        const QPair<int, QByteArray> r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        delete reply;
        return r;
    }

    brim::test::BrimServiceFixture Service;
    QString Token;
};

// One project goes through publishing, password, options, a new address, revisions, downloads and
// removal. Each step builds on the state the one before left on the service, so the order cannot
// be changed without changing the expected values.
TEST_F(CloudPublishServiceTest, ListPublishPasswordRevisionsDownloadAndDelete)
{
    // Three pushes under the same local ID make three revisions of one cloud project. They have 1,
    // 2 and 3 pages, so the page count later tells which revision was delivered.
    const QString id = Push(MtMobile, 1, QStringLiteral("one"));
    ASSERT_FALSE(id.isEmpty());
    Push(MtMobile, 2, QStringLiteral("two"));
    Push(MtMobile, 3, QStringLiteral("three"));

    // The list: one unpublished project of the current format.
    QList<TCloudProjectInfo> list = List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].ID, id);
    EXPECT_EQ(list[0].Name, QStringLiteral("Shop"));
    EXPECT_FALSE(list[0].PublishedState);
    EXPECT_EQ(list[0].platform, MtMobile);
    EXPECT_FALSE(list[0].LastDate.isEmpty());
    EXPECT_FALSE(UCloudFiles::IsCloudProjectTooOld(list[0].Version, list[0].PageVersion))
        << list[0].Version.toStdString() << " " << list[0].PageVersion.toStdString();

    // Publishing gives a share address and a view code; the list follows.
    TPublishManager publisher;
    // PublishProject takes the failure closure before the success closure, the other way round
    // from the TCloudRequest calls.
    const QJsonObject published =
        Wait([&](auto ok, auto fail) { publisher.PublishProject(nullptr, list[0], false, fail, ok); });
    TCloudProjectInfo info = list[0];
    // The reply is copied into a local record first. The list is then fetched again to show that
    // the service itself holds the same address and key.
    TPublishManager::ApplyPublishReply(info, published);
    EXPECT_TRUE(info.ShareURL.startsWith(Service.BaseURL() + QStringLiteral("/share/"))) << info.ShareURL.toStdString();
    EXPECT_EQ(info.key.size(), 6);
    list = List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list[0].PublishedState);
    EXPECT_EQ(list[0].ShareURL, info.ShareURL);
    EXPECT_EQ(list[0].key, info.key);

    // Without a password the share address shows the project.
    auto page = Browse(info.ShareURL);
    EXPECT_EQ(page.first, 200);
    EXPECT_TRUE(page.second.contains("Shop"));
    // The page names the count of the last push, so sharing follows the newest revision.
    EXPECT_TRUE(page.second.contains("3 pages")) << page.second.toStdString();

    // A password makes it ask, and only the right one opens it.
    bool stored = false;
    QString failure;
    // The password contains "&" and "=", which separate fields and values in a form. It would come
    // back cut off if the client sent it without encoding.
    publisher.SetSharePassword(nullptr, id, [&](const QString &T) { failure = T; }, [&] { stored = true; },
                               QStringLiteral("s3cret&x=1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored || !failure.isEmpty(); }, 60000)) << failure.toStdString();
    page = Browse(info.ShareURL);
    EXPECT_EQ(page.first, 401);
    // The page that asks for the password must not already show details of the project, such as
    // its number of pages.
    EXPECT_FALSE(page.second.contains("pages"));
    EXPECT_EQ(Browse(info.ShareURL, "password=wrong").first, 401);
    // The browser side encodes the value as a form does. Sent raw, the service would read "s3cret"
    // as the password and x as a second field.
    const QByteArray right = "password=" + QUrl::toPercentEncoding(QStringLiteral("s3cret&x=1"));
    page = Browse(info.ShareURL, right);
    EXPECT_EQ(page.first, 200);
    EXPECT_TRUE(page.second.contains("3 pages"));
    // The download address lies behind the same password as the page, so it is tried both without
    // and with it.
    EXPECT_EQ(Browse(info.ShareURL + QStringLiteral("/download")).first, 401);
    const auto file = Browse(info.ShareURL + QStringLiteral("/download"), right);
    EXPECT_EQ(file.first, 200);
    // CheckProject throws for bytes that are no project, so an error page sent with status 200
    // would be noticed.
    EXPECT_NO_THROW(TZIPManager::CheckProject(file.second));
    EXPECT_FALSE(Service.Log().contains("s3cret")) << "the password never travels in an address";
    EXPECT_FALSE(Service.Log().contains(Token.toUtf8())) << "nor does the login token";
    // The owner's list gives the password back exactly as it was typed, with no encoding left in
    // it.
    EXPECT_EQ(List()[0].Password, QStringLiteral("s3cret&x=1"));

    // The options: a logo that is no picture stops before the settings go up.
    THtmlOptions options;
    // The name ends in .png but the content is plain text, so the refusal has to come from the
    // content.
    const QString notPicture = FTemp.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(brim::test::WriteFile(notPicture, "not a picture"));
    options.BrowserIcon = notPicture;
    // An empty password in the settings would clear the stored one. That makes it a marker: if the
    // password is still there after the refused logo, the settings were not sent.
    info.Password.clear();
    QString optionsFailure;
    bool optionsDone = false;
    publisher.ResetOptions(nullptr, info, options, [&] { optionsDone = true; }, [&](const QString &T) {
        optionsFailure = T;
        optionsDone = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return optionsDone; }, 60000));
    EXPECT_FALSE(optionsFailure.isEmpty());
    EXPECT_EQ(List()[0].Password, QStringLiteral("s3cret&x=1")) << "nothing was sent";
    // Without a logo: settings, then the empty password clears it.
    options.BrowserIcon.clear();
    options.ShowQRCode = true;
    // The flag and the text serve the second call too. If done stayed true, the wait below would
    // end before the request had been answered.
    optionsDone = false;
    optionsFailure.clear();
    publisher.ResetOptions(nullptr, info, options, [&] { optionsDone = true; }, [&](const QString &T) {
        optionsFailure = T;
        optionsDone = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return optionsDone; }, 60000));
    EXPECT_TRUE(optionsFailure.isEmpty()) << optionsFailure.toStdString();
    EXPECT_TRUE(List()[0].Password.isEmpty());
    EXPECT_EQ(Browse(info.ShareURL).first, 200);
    // Publishing again returns the stored options under "Config", which is how the test sees that
    // showQRCode reached the service.
    const QJsonObject again =
        Wait([&](auto ok, auto fail) { publisher.PublishProject(nullptr, info, false, fail, ok); });
    EXPECT_TRUE(again.value("Config").toObject().value("showQRCode").toBool());

    // A new share address: the old one is gone.
    bool reset = false;
    TCloudProjectResetURLCallBackInfo resetInfo;
    // This call has one closure for both outcomes. Success is told by Code 0, so the code is
    // checked before the new address is used.
    TCloudProjectNet::ResetProjectURL(nullptr, id, [&](const TCloudProjectResetURLCallBackInfo &I) {
        resetInfo = I;
        reset = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return reset; }, 60000));
    EXPECT_EQ(resetInfo.Code, 0) << resetInfo.ServerMessage.toStdString();
    EXPECT_NE(resetInfo.URL, info.ShareURL);
    EXPECT_EQ(Browse(info.ShareURL).first, 404);
    // The password was cleared earlier, so the new address opens with a plain GET. A password
    // still set would give 401 here.
    EXPECT_EQ(Browse(resetInfo.URL).first, 200);

    // Revisions: newest first from the service, numbered 3, 2, 1.
    bool listed = false;
    QList<TCloudRevisionInfo> revisions;
    TNetCallBackInfo listInfo;
    // The closure gets the list together with the call's outcome, and the code is checked
    // separately because an empty list alone would not tell a refusal from a project without
    // revisions.
    TCloudProjectNet::GetProjectInfoList(
        nullptr, QStringLiteral("Shop"),
        [&](const QList<TCloudRevisionInfo> &L, const TNetCallBackInfo &I) {
            revisions = L;
            listInfo = I;
            listed = true;
        },
        id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 60000));
    EXPECT_EQ(listInfo.Code, 0);
    ASSERT_EQ(revisions.size(), 3);
    // The list handed to the caller runs oldest first: index 0 is the first push and index 2 the
    // third, so index plus one is the version.
    EXPECT_EQ(revisions[0].Comments, QStringLiteral("one"));
    EXPECT_EQ(revisions[2].Comments, QStringLiteral("three"));
    EXPECT_EQ(revisions[2].Version, 3);

    // Revision 1 downloads as a project of one page.
    const QString revisionFile = FTemp.filePath(QStringLiteral("Rev1.bl"));
    bool downloaded = false;
    TNetCallBackInfo downloadInfo;
    TCloudProjectNet::DownloadProject(nullptr, QString(), {}, [&](const TNetCallBackInfo &I) {
        downloadInfo = I;
        downloaded = true;
    }, revisionFile, revisions[0].DownloadURL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloaded; }, 60000));
    EXPECT_EQ(downloadInfo.Code, 0) << downloadInfo.ServerMessage.toStdString();
    // The saved file has to open as a project. Its single page tells it from the later pushes,
    // which have 2 and 3 pages.
    EXPECT_EQ(OpenBytes(CloudPublishReadFile(revisionFile))->GetAllPages().size(), 1);

    // The whole project downloads over an existing file.
    const QString whole = FTemp.filePath(QStringLiteral("Whole.bl"));
    ASSERT_TRUE(brim::test::WriteFile(whole, "older"));
    TCloudProjectsManager projects;
    bool got = false;
    QString downloadFailure;
    int progress = -1;
    // Both closures end the wait, and only the failure closure leaves a text. The empty text
    // checked below is what marks success.
    projects.DownloadCloudProject(nullptr, id, [&](int P) { progress = P; },
                                  [&](const QString &T) { downloadFailure = T, got = true; }, [&] { got = true; }, whole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got; }, 60000));
    EXPECT_TRUE(downloadFailure.isEmpty()) << downloadFailure.toStdString();
    // Three pages show that the newest revision was fetched and that the bytes "older" were
    // replaced.
    EXPECT_EQ(OpenBytes(CloudPublishReadFile(whole))->GetAllPages().size(), 3);

    // Unpublishing closes the share address; deleting empties the list.
    Wait([&](auto ok, auto fail) { projects.ChangeProjectPublishState(nullptr, info, fail, ok, false); });
    // The address from the reset is the one that was still open. The first address already gave
    // 404 and would prove nothing here.
    EXPECT_EQ(Browse(resetInfo.URL).first, 404);
    EXPECT_FALSE(List()[0].PublishedState);
    Wait([&](auto ok, auto fail) { projects.RemoveProject(nullptr, id, fail, ok); });
    EXPECT_TRUE(List().isEmpty());
    // Another account's ID or a deleted one is refused.
    QString refused;
    // Passing refused tells Wait that a failure is expected. The ID was valid until the removal
    // just above, so the refusal is due to the deletion.
    Wait([&](auto ok, auto fail) { TCloudRequest::Publish(nullptr, id, false, ok, fail); }, &refused);
    EXPECT_FALSE(refused.isEmpty());
}

// The web project is used for three further matters: foreign download addresses, review
// invitations and the limits of another account. It must still exist at the end for the last count
// of 1.
TEST_F(CloudPublishServiceTest, AWebProjectHasNoViewCodeAndOnlyServiceAddressesDownload)
{
    const QString id = Push(MtWeb, 1, QStringLiteral("web"));
    TPublishManager publisher;
    TCloudProjectInfo info;
    // The ID is the only field filled in, and publishing works from it alone. The platform is
    // known to the service from the push.
    info.ID = id;
    const QJsonObject published =
        Wait([&](auto ok, auto fail) { publisher.PublishProject(nullptr, info, false, fail, ok); });
    // The service leaves the key empty for this platform, so the result does not rest on the
    // client dropping it while parsing.
    EXPECT_TRUE(published.value("Key").toString().isEmpty());
    EXPECT_FALSE(published.value("ShareURL").toString().isEmpty());
    const QList<TCloudProjectInfo> list = List();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].platform, MtWeb);
    EXPECT_TRUE(list[0].key.isEmpty());

    // A download address of another host is not fetched.
    QString failure;
    bool done = false;
    // A fetch that succeeded would also end the wait, but it would leave failure empty and so fail
    // the check below.
    TCloudRequest::DownloadFile(nullptr, QStringLiteral("http://example.org/file.bl"), [&](const QByteArray &) { done = true; },
                                [&](const QString &T) { failure = T, done = true; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    EXPECT_FALSE(failure.isEmpty());

    // A review invitation: the other account gets a notice, invalid lines
    // are dropped, and the addresses become recent contacts.
    ASSERT_TRUE(Service.RegisterAccount(QStringLiteral("other@example.org"), QStringLiteral("secret-2")));
    const QString otherToken = Service.LoginToken(QStringLiteral("other@example.org"), QStringLiteral("secret-2"));
    // Of the four lines two remain: the first is trimmed, the text that is no address and the
    // blank line are dropped. The rest is joined with commas, the form NotifyReview is given.
    EXPECT_EQ(TForm_SendReview::ValidAddresses(QStringLiteral(" other@example.org \nnot an address\n\nnew@example.org")),
              QStringLiteral("other@example.org,new@example.org"));
    bool notified = false;
    QString notifyFailure;
    // The second address belongs to no account registered in this test. The call still has to
    // succeed as a whole.
    ICloudEnterpriseData::I().NotifyReview(nullptr, id, QStringLiteral("other@example.org,new@example.org"),
                                           QStringLiteral("Please look at Shop"), [&] { notified = true; },
                                           [&](const QString &T) { notifyFailure = T, notified = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return notified; }, 60000));
    EXPECT_TRUE(notifyFailure.isEmpty()) << notifyFailure.toStdString();
    // The notices are read directly from the service with the other account's token, because the
    // client is still logged in as the sender.
    const QByteArray notices =
        QJsonDocument(Service.Call(QStringLiteral("/message/all"), {}, otherToken)).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(notices.contains("Please look at Shop")) << notices.toStdString();
    QStringList contacts;
    bool gotContacts = false;
    ICloudEnterpriseData::I().GetRecentAddContributorsInfo(
        nullptr, [&](const QStringList &L) { contacts = L, gotContacts = true; }, [&](const QString &) { gotContacts = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gotContacts; }, 60000));
    // Both addresses count as contacts, also the one without an account.
    EXPECT_EQ(contacts.size(), 2);
    EXPECT_TRUE(contacts.contains(QStringLiteral("other@example.org")));

    // Another account can neither publish, delete nor download it.
    UHttpUtilsEx::SetToken(otherToken);
    EXPECT_TRUE(List().isEmpty());
    // The calls have different parameters, so each is wrapped in a closure of the same shape and
    // can run through Wait in one loop.
    for (const auto &call : std::vector<std::function<void(TCloudReplyProc, TCloudFailProc)>>{
             [&](auto ok, auto fail) { TCloudRequest::Publish(nullptr, id, false, ok, fail); },
             [&](auto ok, auto fail) { TCloudRequest::DeleteProject(nullptr, id, ok, fail); },
             [&](auto ok, auto fail) { TCloudRequest::GetDownloadURL(nullptr, id, ok, fail); },
             [&](auto ok, auto fail) {
                 // Setting a password succeeds without a reply object. The wrapper passes an empty
                 // one so that it fits the success closure Wait supplies.
                 TCloudRequest::SetSharePassword(nullptr, id, QStringLiteral("x"), [ok] { ok({}); }, fail);
             }}) {
        QString refused;
        Wait(call, &refused);
        EXPECT_FALSE(refused.isEmpty());
    }
    UHttpUtilsEx::SetToken(Token);
    // Back in the owner's account the project is still there, which shows that the refused
    // deletion did not take effect after all.
    EXPECT_EQ(List().size(), 1);

    // A failed list reaches its error closure with the service's code.
    UHttpUtilsEx::SetToken(QString());
    int code = 0;
    bool failed = false;
    // Both closures end the wait. If the list came back without a login, code would keep its 0 and
    // the check below would fail.
    TCloudRequest::RequestCloudProjectList(nullptr, [&](const QList<TCloudProjectInfo> &) { failed = true; },
                                           [&](const QString &, int C) { code = C, failed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, 60000));
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -2);
}

// The rows are tested against real projects, while questions, toasts and the typed confirmation go
// through the dialog's replaceable closures so that no further window blocks the test.
TEST_F(CloudPublishServiceTest, ProjectsDialogRowsRemoveTooOldAndRevisionFailures)
{
    // Two different local IDs make two projects; with the default ID the second push would only
    // add a revision to the first.
    Push(MtMobile, 1, QStringLiteral("a"), QStringLiteral("P-A"));
    Push(MtMobile, 1, QStringLiteral("b"), QStringLiteral("P-B"));
    TFrm_CloudProjects dialog;
    // Nothing but show starts the loading of the list, so the manager has to be in place before
    // it.
    dialog.SetCloudProjectsManager(new TCloudProjectsManager(&dialog));
    QStringList toasts;
    // Toasts are collected instead of shown. The list must still be empty near the end, which
    // rules out a failure reported only by toast.
    dialog.ShowToast = [&toasts](const QString &T) { toasts << T; };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.RowCount() == 2; }, 60000));
    const QList<QPair<const char *, QString>> heads = {
        {"Lab_Name", "Name"},         {"Lab_Platform", "Type"},   {"Lab_Date", "Last updated"}, {"Lab_URL", "URL"},
        {"Lab_Key", "View code"},     {"Lab_Password", "Password"}, {"Lab_State", "State"}};
    for (const auto &[name, text] : heads) {
        auto *l = dialog.findChild<QLabel *>(QLatin1String(name));
        // A renamed label gives a null pointer here. The ASSERT ends the test with its name before
        // the pointer is used.
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->text(), text) << name;
    }
    EXPECT_EQ(dialog.Row(0)->Button("copy")->toolTip(), QStringLiteral("Copy URL"));
    EXPECT_EQ(dialog.Row(0)->Button("key")->toolTip(), QStringLiteral("Password protect"));
    EXPECT_EQ(dialog.Row(0)->Button("review")->toolTip(), QStringLiteral("Notify"));
    // A name nothing matches, then blanks, which show every row again.
    dialog.Edt_Search->setFocus();
    QTest::keyClicks(dialog.Edt_Search, QStringLiteral("zz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Lbl_Msg->isVisible(); }, 60000));
    EXPECT_EQ(dialog.Lbl_Msg->text(), QStringLiteral("No results found"));
    // The old text is selected so that typing replaces it. Otherwise the search would be "zz"
    // followed by blanks, which still matches nothing.
    dialog.Edt_Search->selectAll();
    QTest::keyClicks(dialog.Edt_Search, QStringLiteral("   "));
    // The filter need not have run when the keys have been sent, so the test waits for the rows
    // and for the list to take the place of the message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.RowCount() == 2 && dialog.Lst_Project->isVisible(); }, 60000));
    EXPECT_EQ(dialog.SelectedIndex(), 0);
    EXPECT_TRUE(dialog.Row(0)->Button("btn")->isVisible());
    EXPECT_FALSE(dialog.Row(1)->Action()->isVisible()) << "actions show on the selected row only";
    // The publish button shows its whole caption.
    QPushButton *publish = dialog.Row(0)->Button("btn");
    // The button must be at least as wide as its caption needs, and its rectangle, converted to
    // the dialog's coordinates, must lie wholly inside the window.
    EXPECT_GE(publish->width(), publish->sizeHint().width()) << publish->text().toStdString();
    EXPECT_TRUE(dialog.rect().contains(QRect(publish->mapTo(&dialog, QPoint(0, 0)), publish->size())));

    // A click selects the last row.
    QListWidget *list = dialog.Lst_Project;
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget around it.
    brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(dialog.SelectedIndex(), 1);

    // The too-old question: Cancel stops, a newer page version publishes at once.
    TCloudProjectListBoxItem *row = dialog.Row(1);
    int asked = 0;
    // The closure counts the questions and answers Cancel, so the same counter shows when the
    // question is asked and when it is left out.
    dialog.AskYesNoCancel = [&asked](const QString &) {
        ++asked;
        return int(mrCancel);
    };
    // Only the row's own copy of the record is changed. Version 1.5 with page version 4.0 is too
    // old, so a click has to ask first.
    row->CloudProjectInfo.Version = QStringLiteral("1.5");
    row->CloudProjectInfo.PageVersion = QStringLiteral("4.0");
    brim::test::UserClick(row->Button("btn"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(row->CloudProjectInfo.PublishedState);
    // With page version 4.2 the same project no longer counts as too old. The next click asks
    // nothing, asked stays at 1, and publishing starts.
    row->CloudProjectInfo.PageVersion = QStringLiteral("4.2");
    brim::test::UserClick(row->Button("btn"), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // The click only sends the request. The row's record changes when the reply arrives, and the
    // address and copy button are checked after that.
    ASSERT_TRUE(QTest::qWaitFor([row] { return row->CloudProjectInfo.PublishedState; }, 60000));
    EXPECT_FALSE(row->Button("url")->text().isEmpty());
    EXPECT_TRUE(row->Button("copy")->isEnabled());

    // Removing the last row selects the new last row.
    dialog.ConfirmByTyping = [](const QString &) { return true; };
    brim::test::UserClick(row->Button("remove"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.RowCount() == 1; }, 60000));
    // Index 1 no longer exists after the removal, so the selection has to move to 0 instead of
    // pointing past the end.
    EXPECT_EQ(dialog.SelectedIndex(), 0);
    EXPECT_TRUE(dialog.Row(0)->IsSelected());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
    // The service is asked as well, since a row could vanish from the dialog while the project
    // stayed on the cloud.
    EXPECT_EQ(List().size(), 1);

    // The revision dialog of a project the cloud does not have: the shade
    // goes and the empty list says so.
    TFrm_CloudProjectInfoDlg revisions;
    revisions.SetProjectCloudID(QStringLiteral("0123456789abcdef01234567"));
    revisions.SetProjectName(QStringLiteral("Gone"));
    revisions.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return revisions.Lab_NoRevision->isVisible(); }, 60000));
    // The failure path has to end the busy state too, or the dialog would stay covered after a
    // refusal.
    EXPECT_FALSE(revisions.IsBusy());
    EXPECT_EQ(revisions.RowCount(), 0);
    EXPECT_EQ(revisions.Lab_NoRevision->text(), QStringLiteral("No revision.")) << "a refused list reads as no revisions";
}

TEST_F(CloudPublishServiceTest, ASecondRevisionDialogIsNotOpened)
{
    const QString id = Push(MtMobile, 1, QStringLiteral("only"));
    int opened = 0;
    // ShowCloudProjectInfo blocks in the dialog's own event loop. The timer is set before the call
    // and fires inside that loop, where the closure can act on the open dialog.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<TFrm_CloudProjectInfoDlg *>(QApplication::activeModalWidget()); },
                                    60000));
        ++opened;
        // The flag is checked on both sides of the dialog's life: set while it is open and cleared
        // once the outer call has returned.
        EXPECT_TRUE(TBrimCloudProjectManager::I().IsShowProjectManagerDlg());
        // While one is open, another request returns at once.
        TBrimCloudProjectManager::I().ShowCloudProjectInfo(false, id, {}, QStringLiteral("Shop"));
        // The first dialog is looked up again after the second request and must be the one that
        // loads its single revision.
        auto *d = qobject_cast<TFrm_CloudProjectInfoDlg *>(QApplication::activeModalWidget());
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->RowCount() == 1; }, 60000));
        // Rejecting the dialog ends its event loop and lets the call below return; without it the
        // test would hang there.
        d->reject();
    });
    TBrimCloudProjectManager::I().ShowCloudProjectInfo(false, id, {}, QStringLiteral("Shop"));
    // The checks in the timer closure cannot stop the test itself, so the counter shows that the
    // closure got as far as finding the dialog.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(TBrimCloudProjectManager::I().IsShowProjectManagerDlg());
}

// Replies the real service never gives, from a stand-in: what the revision
// dialog and the publish-complete dialog show for them.
class CloudReplyStandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(StandIn.StartAsService());
    }
    void TearDown() override { brim::test::BrimServiceFixture::RestoreClientSettings(); }
    static QString PathOf(TServiceEndpoint AEndpoint) { return QUrl(TURLHelper::Endpoint(AEndpoint)).path(); }

    brim::test::ServiceStandIn StandIn;
};

TEST_F(CloudReplyStandInTest, RevisionDialogListsNewestFirstAndARefusalReadsNoRevision)
{
    // The times rise through the array, against the usual order. The first element still has to be
    // shown as version 3, so numbering goes by position and not by time.
    const QJsonArray three{QJsonObject{{"AddTime", "2026-12-01T10:00:00Z"}, {"Message", "first\nline"}, {"URL", "u1"},
                                       {"PreviewURL", "https://p/1"}},
                           QJsonObject{{"AddTime", "2026-12-02T10:00:00Z"}, {"Message", "second"}, {"URL", "u2"},
                                       {"PreviewURL", "-"}},
                           QJsonObject{{"AddTime", "2026-12-03T10:00:00Z"}, {"Message", "third"}, {"URL", "u3"},
                                       {"PreviewURL", "https://p/3"}}};
    StandIn.On(PathOf(seSyncRevisions), [three](const brim::test::TRecordedRequest &) {
        brim::test::TStandInReply r;
        r.Body = QJsonDocument(QJsonObject{{"code", 0}, {"message", ""}, {"revisions", three}}).toJson();
        return r;
    });
    {
        // The scope closes the first dialog before the reply for the same path is changed, so the
        // refusal meets only the second one.
        TFrm_CloudProjectInfoDlg dialog;
        dialog.SetProjectCloudID(QStringLiteral("c-1"));
        dialog.SetProjectName(QStringLiteral("Shop"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.RowCount() == 3; }, 60000));
        // The top row is the array's first element, numbered 3.
        EXPECT_EQ(dialog.Row(0)->Lab_Version->text(), QStringLiteral("3"));
        // The row shows the comment on one line: the break in "first\nline" is removed without a
        // blank in its place.
        EXPECT_EQ(dialog.Row(0)->Lab_Comment->text(), QStringLiteral("firstline"));
        EXPECT_EQ(dialog.Row(2)->Lab_Version->text(), QStringLiteral("1"));
        EXPECT_EQ(dialog.Row(0)->Btn_Preview->text(), QStringLiteral("Copy the URL"));
        EXPECT_TRUE(dialog.Row(0)->Btn_Preview->isVisible());
        // A revision without preview never shows the preview button.
        QListWidget *list = dialog.Lst_Revisions;
        brim::test::UserClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        // Download appears on the selected row only, so its visibility shows that the click has
        // taken effect before the preview button is judged.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Row(1)->Btn_Download->isVisible(); }, 60000));
        // "-" as the preview address means there is none, so the button stays hidden even on the
        // selected row.
        EXPECT_FALSE(dialog.Row(1)->Btn_Preview->isVisible());
        EXPECT_FALSE(dialog.Row(0)->Btn_Download->isVisible());
    }
    // A refusal with its own message still reads as an empty history.
    StandIn.OnEnvelope(PathOf(seSyncRevisions), QJsonValue(), 7, QStringLiteral("Not yours."));
    TFrm_CloudProjectInfoDlg dialog;
    dialog.SetProjectCloudID(QStringLiteral("c-2"));
    dialog.SetProjectName(QStringLiteral("Shop"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Lab_NoRevision->isVisible(); }, 60000));
    // The refusal's own text "Not yours." is not shown; the dialog keeps to the message for an
    // empty history.
    EXPECT_EQ(dialog.Lab_NoRevision->text(), QStringLiteral("No revision."));
    EXPECT_EQ(dialog.RowCount(), 0);
}

// "Reset URL" in the publish-complete dialog: a new address with the toast
// "Reset successfully.", the service's own refusal as it words it, and a
// request without a usable reply as the failed reset; a failure keeps the
// shown address.
TEST_F(CloudReplyStandInTest, ResetURLShowsTheNewAddressOrWhyNot)
{
    // The last two cases share one toast: an HTTP 500 with plain text and a reply with code 0 but
    // no URL are both unusable. Only code 5 comes with words of its own, which are shown
    // unchanged.
    const struct
    {
        brim::test::TStandInReply Reply;
        QString Toast;
        QString URL;
    } cases[] = {
        {brim::test::ServiceStandIn::Envelope(0, {}, QJsonObject{{"URL", "https://share.example/s/new"}, {"Key", "K2"}}),
         QStringLiteral("Reset successfully."), QStringLiteral("https://share.example/s/new")},
        {brim::test::ServiceStandIn::Envelope(5, QStringLiteral("Publish it first."), QJsonValue()),
         QStringLiteral("Publish it first."), QStringLiteral("https://share.example/s/old")},
        {brim::test::TStandInReply{500, "text/plain", "down", false, false},
         QStringLiteral("#\u91CD\u7F6E\u94FE\u63A5\u5730\u5740\u5931\u8D25\u3002"),
         QStringLiteral("https://share.example/s/old")},
        {brim::test::ServiceStandIn::Envelope(0, {}, QJsonObject{}),
         QStringLiteral("#\u91CD\u7F6E\u94FE\u63A5\u5730\u5740\u5931\u8D25\u3002"),
         QStringLiteral("https://share.example/s/old")},
    };
    for (const auto &c : cases) {
        StandIn.On(PathOf(seSyncResetShareInfo), [reply = c.Reply](const brim::test::TRecordedRequest &) { return reply; });
        TCloudProjectInfo info;
        info.ID = QStringLiteral("c-1");
        info.Name = QStringLiteral("Shop");
        info.ShareURL = QStringLiteral("https://share.example/s/old");
        info.key = QStringLiteral("K1");
        info.platform = MtMobile;
        info.PublishedState = true;
        TPublishManager publisher;
        QStringList toasts;
        QString shown;
        bool acted = false;
        // As the dialog is modal, the timer closure does the clicking while
        // ShowPublishCompleteForm below is still waiting.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<TFrm_ReleaseAlert *>(QApplication::activeModalWidget()); },
                                        60000));
            auto *d = qobject_cast<TFrm_ReleaseAlert *>(QApplication::activeModalWidget());
            // The toast closure can be set only once the dialog exists, and it must be set before
            // the click or the message would be missed.
            d->ShowToast = [&toasts](const QString &T) { toasts << T; };
            EXPECT_EQ(d->Btn_ResetUrl->text(), QStringLiteral("Reset URL"));
            brim::test::UserClick(d->Btn_ResetUrl, Qt::LeftButton);
            // Every outcome ends with a toast, so its arrival marks the end of the request. The
            // address is read after that, when it is final.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 60000));
            shown = d->Edt_HtmlURL->text();
            acted = true;
            d->reject();
        });
        publisher.ShowPublishCompleteForm(nullptr, info);
        // A failed ASSERT in the closure leaves only the closure. This flag, set after the
        // readings, stops the test before it compares values that were never taken.
        ASSERT_TRUE(acted);
        // Comparing the whole list also checks that exactly one toast was shown for one click.
        EXPECT_EQ(toasts, QStringList{c.Toast});
        EXPECT_EQ(shown, c.URL);
    }
}

// A list request that gets no reply says so and tries again on a click.
TEST_F(CloudReplyStandInTest, AFailedProjectListIsTriedAgainOnAClick)
{
    StandIn.On(PathOf(seSyncList), [](const brim::test::TRecordedRequest &) {
        return brim::test::TStandInReply{502, "text/plain", "down", false, false};
    });
    TFrm_CloudProjects dialog;
    dialog.SetCloudProjectsManager(new TCloudProjectsManager(&dialog));
    dialog.show();
    // The label's text is waited for as well as its visibility, so that it is not read while still
    // empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Lbl_Msg->isVisible() && !dialog.Lbl_Msg->text().isEmpty(); }, 60000));
    EXPECT_EQ(dialog.Lbl_Msg->text(), QStringLiteral("Failed to fetch projects. Click to try again."));
    // The first load has already been counted, so the number is taken just before the click and
    // only a rise above it counts.
    const int before = StandIn.Count();
    brim::test::UserClick(dialog.Lbl_Msg, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return StandIn.Count() > before; }, 60000));
}

} // namespace
