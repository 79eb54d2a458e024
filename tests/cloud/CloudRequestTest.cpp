// The sync requests against a real brimservice on 127.0.0.1: the check, an
// upload, the existence check, downloads only from the service itself, and
// the sync manager's reading of check replies and its existence checks when
// the service has gone.
#include "cloud/UCloudStateManager.h"
#include "cloud/UCloudUtils.h"
#include "cloud/UCloudZip.h"
#include "cloud/UPersonalCloudManager.h"
#include "pages/ProjectFileFixture.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Each test gets its own running service with one registered account. The client's token, its
// settings and the state manager are shared by the whole process, so SetUp sets them and TearDown
// puts them back; otherwise one test's login or records could reach the next.
class CloudRequestTest : public ProjectFileTest
{
protected:
    // The order matters: the service must run before an account can be registered, and the account
    // must exist before it can log in. A failed ASSERT here makes GoogleTest skip the test body,
    // but TearDown still runs.
    void SetUp() override
    {
        ProjectFileTest::SetUp();
        brim::test::EnsureInterfaceTexts();
        QString error;
        ASSERT_TRUE(Service.Start(&error)) << error.toStdString();
        ASSERT_TRUE(Service.RegisterAccount(QStringLiteral("sync@example.org"), QStringLiteral("secret-1")));
        Token = Service.LoginToken(QStringLiteral("sync@example.org"), QStringLiteral("secret-1"));
        ASSERT_FALSE(Token.isEmpty());
        Service.PointClientAtService();
        UHttpUtilsEx::SetToken(Token);
        TCloudStateManager::FreeInstance();
    }
    void TearDown() override
    {
        TCloudStateManager::FreeInstance();
        UHttpUtilsEx::SetToken(QString());
        brim::test::BrimServiceFixture::RestoreClientSettings();
        ProjectFileTest::TearDown();
    }
    // Writes a web project with a single added page, Home, to the temporary folder and returns its
    // path. CheckUploadAndCheckAgain relies on that one page when it expects a page count of 1.
    QString ProjectFile()
    {
        auto doc = NewWebDocument();
        doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
        const QString path = FTemp.filePath(QStringLiteral("Shop.bl"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(WriteFull(*doc));
        return path;
    }
    // Turns a request with callbacks into a blocking call. ACall receives a success and a failure
    // callback, and whichever runs first ends the wait. Without AFailure, a failure text fails the
    // test; with it, the text is handed to the caller to judge. After a failure the returned
    // object is empty.
    QJsonObject Wait(const std::function<void(TCloudReplyProc, TCloudFailProc)> &ACall, QString *AFailure = nullptr)
    {
        bool done = false;
        QJsonObject reply;
        QString failure;
        ACall([&](const QJsonObject &R) { reply = R, done = true; }, [&](const QString &T) { failure = T, done = true; });
        // qWaitFor keeps processing events, without which the network reply could not arrive. It
        // gives up after 60000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        if (AFailure)
            *AFailure = failure;
        else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        }
        return reply;
    }

    brim::test::BrimServiceFixture Service;
    QString Token;
};

// Which requests show the busy indicator: those a user waits for, not the
// checks that run in the background of opening and closing a project.
class TRecordingIndicator : public IRequestIndicator
{
public:
    // Counts calls to Show and is not lowered by Hide, so an indicator that has already gone again
    // by the time the request ends is still noticed.
    int Shown = 0;
    void Show(QObject *) override { ++Shown; }
    void Hide() override {}
    void ShowToast(const QString &) override {}
};

TEST_F(CloudRequestTest, RequestsAUserWaitsForShowTheBusyIndicator)
{
    auto indicator = std::make_shared<TRecordingIndicator>();
    UHttpUtilsEx::SetIndicator(indicator);
    TCloudProjectInfo info;
    info.Name = QStringLiteral("Shop");
    info.Path = ProjectFile();
    info.IndexJson = QStringLiteral("[]");
    // No project has this ID. Only the indicator matters here, so the requests may fail.
    const QString id = QStringLiteral("no-such-project");
    struct TCase
    {
        const char *Name;
        bool Shown;
        std::function<void(TCloudReplyProc, TCloudFailProc)> Call;
    };
    // The two Publish rows differ only in the bool argument, and the expected indicator follows
    // it.
    const TCase cases[] = {
        {"check", false, [&](auto ok, auto fail) { TCloudRequest::PreSync(nullptr, info, QStringLiteral("P-1"), ok, fail); }},
        {"exists", false,
         [&](auto ok, auto fail) { TCloudRequest::CheckProjectExists(nullptr, info.Name, QStringLiteral("P-1"), ok, fail); }},
        {"publish unseen", false, [&](auto ok, auto fail) { TCloudRequest::Publish(nullptr, id, false, ok, fail); }},
        {"publish", true, [&](auto ok, auto fail) { TCloudRequest::Publish(nullptr, id, true, ok, fail); }},
        {"pull", true,
         [&](auto ok, auto fail) { TCloudRequest::Pull(nullptr, info, QStringLiteral("P-1"), QJsonObject(), ok, fail); }},
        {"password", true,
         [&](auto ok, auto fail) {
             // This success callback takes no reply, so an empty object is passed on to fit the
             // signature Wait uses. ok is captured by value because the callback can run after the
             // surrounding lambda has returned.
             TCloudRequest::SetSharePassword(nullptr, id, QStringLiteral("pw"), [ok] { ok(QJsonObject()); }, fail);
         }},
        {"options", true, [&](auto ok, auto fail) { TCloudRequest::SetConfig(nullptr, id, QStringLiteral("{}"), ok, fail); }},
        {"download address", true, [&](auto ok, auto fail) { TCloudRequest::GetDownloadURL(nullptr, id, ok, fail); }},
        {"unpublish", true, [&](auto ok, auto fail) { TCloudRequest::UnPublish(nullptr, id, ok, fail); }},
        {"delete", true, [&](auto ok, auto fail) { TCloudRequest::DeleteProject(nullptr, id, ok, fail); }},
    };
    for (const TCase &c : cases) {
        // The same indicator serves all cases, so the count starts again at zero for each one.
        indicator->Shown = 0;
        QString failure;
        // Handing over failure keeps a refused request from failing the test.
        Wait(c.Call, &failure);
        EXPECT_EQ(indicator->Shown > 0, c.Shown) << c.Name;
    }
    UHttpUtilsEx::SetIndicator(nullptr);
}

TEST_F(CloudRequestTest, CheckUploadAndCheckAgain)
{
    TCloudProjectInfo info;
    info.Name = QStringLiteral("Shop");
    info.Path = ProjectFile();
    const QByteArray file = [&] {
        QFile f(info.Path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    info.IndexJson = TZIPManager::RetrievalMD5(file);
    const QJsonObject first =
        Wait([&](auto ok, auto fail) { TCloudRequest::PreSync(nullptr, info, QStringLiteral("P-1"), ok, fail); });
    // An ASSERT, since the rest of the test builds its upload from this push object.
    ASSERT_TRUE(first.value("push").isObject());
    EXPECT_TRUE(first.value("pull").isNull());

    QStringList names;
    // Collects the names under push, index, added: the entries the service asks for. A missing
    // member reads as an empty value, so the loop would simply not run.
    for (const QJsonValue &v : first.value("push").toObject().value("index").toObject().value("added").toArray())
        names << v.toObject().value("name").toString();
    const QString patch = FTemp.filePath(QStringLiteral("patch.zip"));
    TZIPManager::MakePatchFile(file, names, patch);
    // Stays at -1 if the progress callback is never called, which the check for at least 0 then
    // reveals.
    int progress = -1;
    const QJsonObject pushed = Wait([&](auto ok, auto fail) {
        // The push object from the first check goes back to the service with the patch.
        TCloudRequest::Push(nullptr, info.Name, patch, QStringLiteral("P-1"), first.value("push").toObject(),
                            QStringLiteral("first"), ok, fail, [&](int P) { progress = P; });
    });
    EXPECT_FALSE(pushed.value("ID").toString().isEmpty());
    EXPECT_GE(progress, 0);

    const QJsonObject exists = Wait(
        [&](auto ok, auto fail) { TCloudRequest::CheckProjectExists(nullptr, info.Name, QStringLiteral("P-1"), ok, fail); });
    EXPECT_TRUE(exists.value("exist").toBool());
    EXPECT_EQ(exists.value("ID").toString(), pushed.value("ID").toString());

    // The same file and index as in the first check, so after the upload neither side has anything
    // to send.
    const QJsonObject again =
        Wait([&](auto ok, auto fail) { TCloudRequest::PreSync(nullptr, info, QStringLiteral("P-1"), ok, fail); });
    EXPECT_TRUE(again.value("push").isNull());
    EXPECT_TRUE(again.value("pull").isNull());
    EXPECT_EQ(again.value("latestVersionPageCount").toInt(), 1);
    // The token went in the header: the service's log of paths holds none.
    EXPECT_FALSE(Service.Log().contains(Token.toUtf8()));
    // An encoded token would not match the raw text searched for above, so the parameter name is
    // searched for as well.
    EXPECT_FALSE(Service.Log().contains("Token="));

    // Without a login the service refuses.
    UHttpUtilsEx::SetToken(QString());
    QString refused;
    Wait([&](auto ok, auto fail) { TCloudRequest::PreSync(nullptr, info, QStringLiteral("P-1"), ok, fail); }, &refused);
    EXPECT_FALSE(refused.isEmpty());
}

TEST_F(CloudRequestTest, PatchesComeOnlyFromTheService)
{
    const struct
    {
        QString URL;
        bool Service;
    } cases[] = {{TURLHelper::ApiBase() + "/x", true},
                 {Service.BaseURL() + "/cloudpatch/00", true},
                 {"http://example.invalid/cloudpatch/00", false},
                 {"file:///etc/passwd", false},
                 {"http://user@127.0.0.1:1/x", false}};
    // The last address has the loopback host but another port and a user part, so a matching host
    // alone is not enough.
    for (const auto &c : cases) {
        EXPECT_EQ(TCloudRequest::IsServiceAddress(c.URL), c.Service) << c.URL.toStdString();
    }
    QString failure;
    // There is no wait here: failure is read straight after the call, so the refusal has to arrive
    // before DownloadPatch returns.
    TCloudRequest::DownloadPatch(nullptr, QStringLiteral("http://example.invalid/p.zip"), [](const QByteArray &) {},
                                 [&](const QString &T) { failure = T; }, {});
    EXPECT_FALSE(failure.isEmpty()) << "refused before any request";
}

TEST_F(CloudRequestTest, CheckRepliesGiveTheCheckedState)
{
    const QJsonObject added{{"index", QJsonObject{{"added", QJsonArray{QJsonObject{{"name", "a"}}}}}}};
    const QJsonObject onlyRemoved{{"index", QJsonObject{{"removed", QJsonArray{QJsonObject{{"name", "a"}}}}}}};
    // Even with an empty index, a pull object counts as something to pull.
    const QJsonObject pull{{"index", QJsonObject{}}};
    const struct
    {
        const char *Name;
        QJsonObject Reply;
        TCloudCheckedState State;
    } cases[] = {
        {"nothing", QJsonObject{{"push", QJsonValue::Null}, {"pull", QJsonValue::Null}}, csNone},
        {"members missing", QJsonObject{}, csNone},
        {"push", QJsonObject{{"push", added}, {"pull", QJsonValue::Null}}, csPush},
        {"push only removes", QJsonObject{{"push", onlyRemoved}, {"pull", QJsonValue::Null}}, csNone},
        {"pull", QJsonObject{{"push", QJsonValue::Null}, {"pull", pull}}, csPull},
        {"both", QJsonObject{{"push", added}, {"pull", pull}}, csConflict},
    };
    // One manager reads all the replies in turn. The row that only removes follows a push row and
    // expects csNone, so each reply must replace the state left by the one before.
    TCloudProjectSyncManager m;
    for (const auto &c : cases) {
        m.ParseSyncInfo(c.Reply);
        EXPECT_EQ(m.CheckedState(), c.State) << c.Name;
    }
    m.ParseSyncInfo(QJsonObject{{"ID", "C9"}, {"latestVersionPageCount", 3}, {"latestVersionTime", 1589794200}});
    EXPECT_EQ(m.ProjectInfo().ID, QStringLiteral("C9"));
    EXPECT_EQ(m.ProjectInfo().PageCount, 3);
    // Compared as seconds since the epoch, so the local time zone has no effect.
    EXPECT_EQ(m.ProjectInfo().LatestVersionTime().toSecsSinceEpoch(), 1589794200);
}

TEST_F(CloudRequestTest, ThirdFailedExistenceCheckDropsTheRecordAndStopsTheTimer)
{
    TCloudStateManager::I().AddRecord(QStringLiteral("P-1"), QStringLiteral("C-1"), QStringLiteral("Shop"));
    // The client still points at the stopped service, so every check below fails.
    Service.Stop();
    TCloudProjectSyncManager m;
    for (int i = 1; i <= 3; ++i) {
        m.DoCheckProjectExistCloud(QStringLiteral("P-1"), QStringLiteral("Shop"));
        // The check finishes later, and its count shows when. Waiting for exactly i keeps the
        // checks from overlapping.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.CheckCount() == i; }, 60000)) << i;
        // After the first and second failures the record is kept and the timer is set to try again
        // in 300000 ms, five minutes. Only the third failure gives up.
        if (i < 3) {
            EXPECT_TRUE(m.CheckTimer()->isActive()) << i;
            EXPECT_EQ(m.CheckTimer()->interval(), 300000);
            EXPECT_EQ(TCloudStateManager::I().GetCloudIDBy("P-1", "Shop"), QStringLiteral("C-1")) << i;
        }
    }
    EXPECT_FALSE(m.CheckTimer()->isActive());
    EXPECT_TRUE(TCloudStateManager::I().GetCloudIDBy("P-1", "Shop").isEmpty());
}

} // namespace
