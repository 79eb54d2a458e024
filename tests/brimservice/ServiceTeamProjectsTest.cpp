// The service's team projects: who may do what to a project, packages that
// carry entries outside the project layout, and the download addresses.
#include "FileStorage.h"
#include "ServiceCloud.h"
#include "ServiceCore.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"
#include "ServiceTeams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The index lists a single page, and its ID is the file name in KStpPage. The lock rows and the
// merge diff use the same ID, so all of these must change together. The view code test also reads
// the name "Plan" and the page count of 1 back from here.
const QByteArray KStpIndex = R"(<project name="Plan"><pages><page name="One" ID="A1B2C3D4-0000-0000-0000-000000000001" ismodified="True" syncversion="0"/></pages><masters/><enterprise syncversion="0"/></project>)";
const QString KStpPage = QStringLiteral("BBX/A1B2C3D4-0000-0000-0000-000000000001.bbx");

// Each test gets its own database, file folder and server in a temporary folder, with four
// accounts, a team and one pushed project. Requests go straight to Server->Answer, and the replies
// are read back as JSON.
class ServiceTeamProjectsTest : public ::testing::Test
{
protected:
    // Each step needs the one before it: accounts before the team, the team's code before the
    // joins, the joins before the role change, and all of it before the push. A failed ASSERT
    // leaves SetUp, and the test body is then not run.
    void SetUp() override
    {
        QString error;
        Store = brimservice::TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<brimservice::TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        // Every test registers four accounts, so a low iteration count keeps the password work
        // short. It has to be set before the core is built, because the settings are handed over
        // there.
        settings.Pbkdf2Iterations = 1000;
        // The lambda reads Now at each call, so a test moves the service's time by changing the
        // member and never has to sleep.
        Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings, [this] { return Now; });
        Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
        Server->SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
        // Register pastes the address into a form-encoded body, so the @ is written as %40. Calls
        // that go past that body, such as CreateTeam below, take the plain address.
        Owner = Register("owner%40p.test");
        Member = Register("member%40p.test");
        Guest = Register("guest%40p.test");
        Outsider = Register("out%40p.test");
        brimservice::TTeamService teams(*Core);
        // The team is made directly on the service object, not through a request. The payload's
        // code is what the other accounts join with.
        const brimservice::TServiceResult made = teams.CreateTeam(QStringLiteral("Acme"), QStringLiteral("owner@p.test"));
        ASSERT_EQ(made.Code, 0);
        const QByteArray code = made.Payload.toObject().value(QStringLiteral("code")).toString().toUtf8();
        // Outsider is left out on purpose: it has a login but no place in the team, which the
        // refusal rows depend on.
        for (const QString &t : {Member, Guest}) {
            // The default of -1 matters: a reply without a code, or one that is not JSON, would
            // otherwise read as 0 and pass for success.
            ASSERT_EQ(Call(t, "/team/join", {{"code", code}}).value("code").toInt(-1), 0);
        }
        // Joining makes an account a plain member, so the guest role has to be given afterwards by
        // the owner.
        ASSERT_EQ(Call(Owner, "/team/setrole",
                       {{"userID", QByteArray::number(Store->AccountByEmail("guest@p.test")->Id)}, {"role", "guest"}})
                      .value("code")
                      .toInt(-1),
                  0);
        // The push names no project, and the reply carries the ID of the one it was stored as.
        // Only Owner is a contributor at this point, although Member and Guest are already in the
        // team.
        const QJsonObject pushed = Call(Owner, "/coprojectsync/push", {{"message", "first"}},
                                        {{"file", *brimservice::WriteServiceZip({{"Main.blk", KStpIndex},
                                                                                 {KStpPage, "<page/>"}})}});
        ASSERT_EQ(pushed.value("code").toInt(-1), 0) << pushed.value("message").toString().toStdString();
        Project = pushed.value("payload").toObject().value("projectID").toString();
        IndexURL = pushed.value("payload").toObject().value("indexURL").toString();
    }
    // Form fields and files are put into the request already decoded, so values here are plain
    // text, unlike in Register. A body that is not a JSON object comes back as an empty object, so
    // callers should read the code with a default other than 0.
    QJsonObject Call(const QString &AToken, const char *AEndpoint, const QList<QPair<QByteArray, QByteArray>> &AForm,
                     const QHash<QString, QByteArray> &AFiles = {})
    {
        brimservice::TServiceRequest r;
        r.Method = "POST";
        r.Path = QStringLiteral("/v6") + QLatin1String(AEndpoint);
        r.PeerAddress = QStringLiteral("127.0.0.1");
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        // An empty token sends no Authorization header at all, which is how a row asks without a
        // login.
        if (!AToken.isEmpty())
            r.Headers.append({"Authorization", "Bearer " + AToken.toUtf8()});
        for (const auto &[k, v] : AForm)
            r.Form.append({QString::fromUtf8(k), QString::fromUtf8(v)});
        r.Files = AFiles;
        return QJsonDocument::fromJson(Server->Answer(r).BodyBytes()).object();
    }
    // Sends a real form body through Parse, so AEmail must already be percent-encoded. The
    // returned sid is the bearer token that Call expects; it is empty if the registration failed,
    // and later calls would then count as not logged in.
    QString Register(const char *AEmail)
    {
        brimservice::TServiceRequest r;
        r.Method = "POST";
        r.Path = QStringLiteral("/v6/user/register");
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        r.Parse({}, "application/x-www-form-urlencoded", QByteArray("email=") + AEmail + "&password=secret+1");
        return QJsonDocument::fromJson(Server->Answer(r).BodyBytes())
            .object()
            .value("payload")
            .toObject()
            .value("sid")
            .toString();
    }
    // Follows a download address without a login: the address alone has to be enough. Only the
    // path is used, so the host and any query are dropped. Any status other than 200 gives an
    // empty array, which the tests read as "not served".
    QByteArray Fetch(const QString &AURL)
    {
        brimservice::TServiceRequest r;
        r.Method = "GET";
        r.Path = QUrl(AURL).path();
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        const brimservice::THttpReply reply = Server->Answer(r);
        return reply.Status == 200 ? reply.BodyBytes() : QByteArray();
    }

    // Looks the account up in the store and uses the result directly, so it may be called only
    // after SetUp has registered the guest.
    QByteArray GuestId() const { return QByteArray::number(Store->AccountByEmail("guest@p.test")->Id); }

    // In milliseconds. It stands still unless a test moves it, so everything done in between
    // carries the same time.
    qint64 Now = 1700000000000;
    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the server, core, files and store that use it are gone.
    QTemporaryDir Dir;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
    QString Owner, Member, Guest, Outsider, Project, IndexURL;
};

// The rows run in order on one project and build on each other. Guest is refused until the owner
// adds it, and may then read but not change. The page is refused to the owner with 1 while the
// member holds its lock, and granted once freeall has run. Moving a row can change the codes
// expected after it.
TEST_F(ServiceTeamProjectsTest, WhoMayActOnAProject)
{
    const QByteArray id = Project.toUtf8();
    const QByteArray lockBody = "A1B2C3D4-0000-0000-0000-000000000001";
    struct TRow
    {
        const char *Name;
        // Points at one of the fixture's tokens; null stands for a request without a login.
        QString *Token;
        const char *Endpoint;
        QList<QPair<QByteArray, QByteArray>> Form;
        // 0 is success, 1010 a caller who lacks the right, 1001 a missing login, and 1 a request
        // that fails for another reason, such as an unknown project or a page locked by someone
        // else.
        int Code;
    };
    const TRow rows[] = {
        {"a team member sees the contributors", &Member, "/coprojectsync/contributors", {{"id", id}}, 0},
        {"a team member who is no contributor may not open it", &Member, "/coprojectlock/getlocks", {{"id", id}}, 1010},
        {"an outsider sees nothing", &Outsider, "/coprojectsync/contributors", {{"id", id}}, 1010},
        {"an outsider cannot add itself", &Outsider, "/coprojectsync/addcontributor",
         {{"id", id}, {"emails", "out@p.test"}}, 1010},
        {"a guest cannot add itself", &Guest, "/coprojectsync/addcontributor", {{"id", id}, {"email", "guest@p.test"}},
         1010},
        {"the owner adds the guest", &Owner, "/coprojectsync/addcontributor", {{"id", id}, {"email", "guest@p.test"}}, 0},
        {"the owner adds the member", &Owner, "/coprojectsync/addcontributor", {{"id", id}, {"email", "member@p.test"}},
         0},
        {"outsiders do not join a team project", &Owner, "/coprojectsync/addcontributor",
         {{"id", id}, {"emails", "out@p.test"}}, 1},
        // A guest contributor reads the project and changes nothing.
        {"the guest contributor may not lock", &Guest, "/coprojectlock/lock", {{"id", id}, {"pageIDs", lockBody}}, 1010},
        {"nor publish", &Guest, "/coprojectsync/publish", {{"id", id}}, 1010},
        {"nor set the share password", &Guest, "/coprojectsync/setpassword", {{"id", id}, {"password", "x"}}, 1010},
        {"but downloads it", &Guest, "/coprojectsync/download", {{"id", id}}, 0},
        {"and sees its locks", &Guest, "/coprojectlock/getlocks", {{"id", id}}, 0},
        {"the member contributor locks a page", &Member, "/coprojectlock/lock", {{"id", id}, {"pageIDs", lockBody}}, 0},
        {"the owner does not take the member's page", &Owner, "/coprojectlock/lock",
         {{"id", id}, {"pageIDs", lockBody}}, 1},
        {"nor unlocks it", &Owner, "/coprojectlock/freelock", {{"id", id}, {"pageIDs", lockBody}}, 1},
        {"the member contributor may not remove the project", &Member, "/coprojectsync/remove", {{"id", id}}, 1010},
        {"the member contributor may not add others", &Member, "/coprojectsync/addcontributor",
         {{"id", id}, {"emails", "guest@p.test"}}, 1010},
        {"the owner cannot be removed", &Owner, "/coprojectsync/removecontributor",
         {{"id", id}, {"emails", "owner@p.test"}}, 1010},
        {"nor handed to a guest", &Owner, "/coprojectsync/updateowner", {{"id", id}, {"userID", GuestId()}}, 1010},
        {"the member releases its locks", &Member, "/coprojectlock/freeall", {{"id", id}}, 0},
        {"then the owner locks the page", &Owner, "/coprojectlock/lock", {{"id", id}, {"pageIDs", lockBody}}, 0},
        {"without a login nothing", nullptr, "/coprojectsync/contributors", {{"id", id}}, 1001},
        {"an unknown project", &Owner, "/coprojectsync/contributors", {{"id", QByteArray(32, 'a')}}, 1},
    };
    const QString none;
    for (const TRow &r : rows) {
        const QJsonObject reply = Call(r.Token ? *r.Token : none, r.Endpoint, r.Form);
        // EXPECT lets the remaining rows run after a mismatch. Because they share state, the first
        // failing row is the one to look at.
        EXPECT_EQ(reply.value("code").toInt(-1), r.Code) << r.Name << ": " << reply.value("message").toString().toStdString();
    }
    // The contributors as both readers see them.
    const QJsonObject payload = Call(Owner, "/coprojectsync/contributors", {{"id", id}}).value("payload").toObject();
    EXPECT_GT(payload.value("teamID").toInteger(), 0);
    const QJsonArray list = payload.value("contributors").toArray();
    // Owner, member and guest: the refused attempts to add the outsider must have left no entry.
    // It is an ASSERT because the lines below index the list.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toObject().value("role").toString(), QStringLiteral("owner"));
    // Added at the same time: by account.
    EXPECT_EQ(list[1].toObject().value("teamRole").toString(), QStringLiteral("member"));
    // The table added the guest before the member, yet the guest comes last: the clock did not
    // move, so the tie is broken by account, and Member registered first.
    EXPECT_EQ(list[2].toObject().value("teamRole").toString(), QStringLiteral("guest"));
    // A contact's name as the caller keeps it.
    ASSERT_EQ(Call(Owner, "/user/updatecontractname", {{"email", "guest@p.test"}, {"name", "Reviewer"}}).value("code").toInt(-1), 0);
    const QJsonArray renamed = Call(Owner, "/coprojectsync/contributors", {{"id", id}})
                                   .value("payload")
                                   .toObject()
                                   .value("contributors")
                                   .toArray();
    EXPECT_EQ(renamed[2].toObject().value("name").toString(), QStringLiteral("Reviewer"));
}

// Each row merges the same valid package plus its extra entries. A refused merge must leave the
// download byte for byte as it was. The accepted row comes last because it changes the project,
// after which "before" no longer describes it.
TEST_F(ServiceTeamProjectsTest, PackagesOutsideTheLayoutChangeNothing)
{
    brimservice::TServiceHttpServer &server = *Server;
    (void)server;
    const QByteArray before = Fetch(Call(Owner, "/coprojectsync/download", {{"ID", Project.toUtf8()}})
                                        .value("payload")
                                        .toString());
    // Fetch returns an empty array on failure, so without this check two failed downloads would
    // compare equal and look like an unchanged project.
    ASSERT_FALSE(before.isEmpty());
    const QByteArray diff = R"({"page":{"local":{"add":[],"update":[],"remove":[]},"remote":{"add":[],"update":["A1B2C3D4-0000-0000-0000-000000000001"],"remove":[]}}})";
    // The index stays the same and only the page text differs from the first push, so the accepted
    // row has a visible effect on the download.
    const QList<QPair<QString, QByteArray>> goodEntries = {{"Main.blk", KStpIndex}, {KStpPage, "<page>new</page>"}};
    struct TRow
    {
        const char *Name;
        // Appended to goodEntries, so the extra entry is the only possible reason for a refusal.
        // The row with nothing extra shows that the package itself is accepted.
        QList<QPair<QString, QByteArray>> Extra;
        bool Ok;
    };
    const TRow rows[] = {
        {"another folder", {{"Other/x.txt", "x"}}, false},
        {"a name that climbs", {{"BBX/../../y", "y"}}, false},
        {"an absolute name", {{"/abs", "z"}}, false},
        {"nothing extra", {}, true},
    };
    for (const TRow &r : rows) {
        // The result is empty when the writer will not take an entry's name. Such a row never
        // reaches the server and counts as refused.
        std::optional<QByteArray> patch = brimservice::WriteServiceZip(goodEntries + r.Extra);
        if (!patch) {
            // The writer refuses the name itself: nothing to send.
            EXPECT_FALSE(r.Ok) << r.Name;
            continue;
        }
        const QJsonObject reply = Call(Owner, "/coprojectsync/merge",
                                       {{"id", Project.toUtf8()}, {"baseVersion", "1"}, {"choose", "mine"}},
                                       {{"diff", diff}, {"file", *patch}});
        // Only success or refusal is compared, so any code other than 0, or none at all, counts as
        // a refusal.
        EXPECT_EQ(reply.value("code").toInt(-1) == 0, r.Ok) << r.Name << reply.value("message").toString().toStdString();
        const QByteArray now = Fetch(Call(Owner, "/coprojectsync/download", {{"ID", Project.toUtf8()}})
                                         .value("payload")
                                         .toString());
        if (!r.Ok)
            EXPECT_EQ(now, before) << r.Name;
        else {
            EXPECT_NE(now, before) << r.Name;
        }
    }
}

TEST_F(ServiceTeamProjectsTest, AViewCodeAnswersWhatTheSharePageShowsAndGuessesWait)
{
    const QJsonObject published = Call(Owner, "/coprojectsync/publish", {{"id", Project.toUtf8()}});
    // The code stands at the top level of the publish reply, not inside the payload as in most
    // other replies here.
    const QByteArray code = published.value("Key").toString().toUtf8();
    ASSERT_EQ(code.size(), brimservice::TTeamProjectService::ViewCodeLength);
    // Without a share password: title, platform, share page, page count and a download.
    QJsonObject reply = Call(Outsider, "/coprojectsync/fetch", {{"Key", code.toLower()}});
    ASSERT_EQ(reply.value("code").toInt(-1), 0);
    QJsonObject payload = reply.value("payload").toObject();
    EXPECT_EQ(payload.value("Title").toString(), QStringLiteral("Plan"));
    EXPECT_EQ(payload.value("PageCount").toInt(), 1);
    EXPECT_FALSE(Fetch(payload.value("URL").toString()).isEmpty());
    // The viewer gets a download address but not the project's ID, which the other requests use to
    // name it.
    EXPECT_FALSE(payload.contains("ID"));
    // Behind a password: neither the password nor the project.
    ASSERT_EQ(Call(Owner, "/coprojectsync/setpassword", {{"id", Project.toUtf8()}, {"password", "sesame"}}).value("code").toInt(-1), 0);
    payload = Call(Outsider, "/coprojectsync/fetch", {{"Key", code}}).value("payload").toObject();
    EXPECT_TRUE(payload.value("HasPassword").toBool());
    EXPECT_FALSE(payload.contains("URL"));
    // Searches the whole reply as text, so the password is found under whatever field it might
    // appear.
    EXPECT_FALSE(QJsonDocument(payload).toJson().contains("sesame"));
    // Wrong codes: a few plainly, then every try waits, the right one too,
    // until the wait is over; other accounts are not held up.
    for (int i = 0; i < Core->Settings().FreeFailures; ++i) {
        EXPECT_EQ(Call(Outsider, "/coprojectsync/fetch", {{"Key", "ABCDEFGHJK"}}).value("code").toInt(-1), 1) << i;
    }
    EXPECT_EQ(Call(Outsider, "/coprojectsync/fetch", {{"Key", code}}).value("code").toInt(-1), 1002);
    // Call gives every account the same peer address, so this success shows that the wait belongs
    // to the account and not to the address.
    EXPECT_EQ(Call(Member, "/coprojectsync/fetch", {{"Key", code}}).value("code").toInt(-1), 0);
    // One second on the test clock is enough to end this first wait.
    Now += 1000;
    EXPECT_EQ(Call(Outsider, "/coprojectsync/fetch", {{"Key", code}}).value("code").toInt(-1), 0);
}

TEST_F(ServiceTeamProjectsTest, DownloadAddressesAreRandomAndExpire)
{
    // Only the path is matched: 32 lower-case hex digits and nothing else, so neither the project
    // nor a file name shows in it.
    const QString url = QUrl(IndexURL).path();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/teamfiles/[0-9a-f]{32}$")).match(url).hasMatch()) << url.toStdString();
    EXPECT_FALSE(Fetch(IndexURL).isEmpty());
    EXPECT_TRUE(Fetch(QStringLiteral("http://127.0.0.1:8931/teamfiles/") + QString(32, QLatin1Char('0'))).isEmpty());
    // SetUp puts the database, named db, right beside the files folder, so this path would climb
    // to it if it were used as a file path.
    EXPECT_TRUE(Fetch(QStringLiteral("http://127.0.0.1:8931/teamfiles/../db")).isEmpty());
    // One millisecond past the lifetime. The same address was served a few lines above, so the
    // passing of time is the only thing that changed.
    Now += brimservice::TTeamProjectService::DownloadLifetimeMs + 1;
    EXPECT_TRUE(Fetch(IndexURL).isEmpty()) << "an address expires";
}

} // namespace
