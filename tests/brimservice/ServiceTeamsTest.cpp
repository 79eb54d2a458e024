// The service's teams decide every request by the caller's stored role: a
// table of what each role may and may not do, run in order on one team.
#include "FileStorage.h"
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

// Runs the service in a temporary folder with an empty store: each test registers its own accounts
// and makes its own team, since the starting roles are what it is about.
class ServiceTeamsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        Store = brimservice::TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<brimservice::TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        // Keeps password work short, as the tests register several accounts each. It must be set
        // before the settings are handed to the core.
        settings.Pbkdf2Iterations = 1000;
        // No clock is passed here. The expiry test replaces this core with one whose time it
        // controls.
        Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings);
        Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
        Server->SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
    }
    // ABody is form-encoded text that goes through Parse, so an @ is written %40 and a space +.
    // For example, "name=Acme+Ltd" is stored as "Acme Ltd". An empty token leaves out the
    // Authorization header.
    QJsonObject Call(const QString &AToken, const QString &AEndpoint, const QByteArray &ABody = {})
    {
        brimservice::TServiceRequest r;
        r.Method = "POST";
        r.Path = QStringLiteral("/v6") + AEndpoint;
        r.PeerAddress = QStringLiteral("127.0.0.1");
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        if (!AToken.isEmpty())
            r.Headers.append({"Authorization", "Bearer " + AToken.toUtf8()});
        r.Parse({}, "application/x-www-form-urlencoded", ABody);
        return QJsonDocument::fromJson(Server->Answer(r).Body).object();
    }
    // Returns the session ID used as the bearer token, or an empty string if the registration
    // failed. AEmail must be percent-encoded already.
    QString Register(const char *AEmail)
    {
        const QJsonObject reply =
            Call(QString(), QStringLiteral("/user/register"), QByteArray("email=") + AEmail + "&password=secret+1");
        return reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("sid")).toString();
    }
    // Takes the plain address with @, unlike Register, and needs the account to exist, because the
    // lookup's result is used unchecked.
    qint64 Id(const char *AEmail) { return Store->AccountByEmail(QLatin1String(AEmail))->Id; }

    // Declared first so that it is destroyed last, once the store and files inside it are closed.
    QTemporaryDir Dir;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
};

// The tokens stay the same throughout while the stored roles change, so a changed answer to the
// same token shows that the role is looked up for each request and not fixed at login.
TEST_F(ServiceTeamsTest, EveryRequestIsDecidedByTheStoredRole)
{
    const QString owner = Register("owner%40t.test"), admin = Register("admin%40t.test"),
                  member = Register("member%40t.test"), guest = Register("guest%40t.test"),
                  outsider = Register("out%40t.test");
    brimservice::TTeamService teams(*Core);
    const brimservice::TServiceResult made = teams.CreateTeam(QStringLiteral("Acme"), QStringLiteral("owner@t.test"));
    ASSERT_EQ(made.Code, 0) << made.Message.toStdString();
    // An account that already owns a team cannot be given a second one.
    EXPECT_NE(teams.CreateTeam(QStringLiteral("Again"), QStringLiteral("owner@t.test")).Code, 0);
    const QByteArray code = made.Payload.toObject().value(QStringLiteral("code")).toString().toUtf8();
    // All three join as plain members, and the outsider registers but never joins. The next two
    // requests then raise one to admin and lower one to guest, which are the starting roles of the
    // table.
    for (const QString &t : {admin, member, guest}) {
        ASSERT_EQ(Call(t, QStringLiteral("/team/join"), "code=" + code).value(QStringLiteral("code")).toInt(-1), 0);
    }
    const QByteArray ownerId = QByteArray::number(Id("owner@t.test")), adminId = QByteArray::number(Id("admin@t.test")),
                     memberId = QByteArray::number(Id("member@t.test")), guestId = QByteArray::number(Id("guest@t.test"));
    ASSERT_EQ(Call(owner, QStringLiteral("/team/setadmin"), "userID=" + adminId).value("code").toInt(-1), 0);
    ASSERT_EQ(Call(owner, QStringLiteral("/team/setrole"), "userID=" + guestId + "&role=guest").value("code").toInt(-1), 0);

    struct TTeamsRow
    {
        const char *Name;
        QString Token;
        const char *Endpoint;
        QByteArray Body;
        int Code;
    };
    // The code for a caller whose role does not allow the request. The rows keep it apart from 1,
    // where the request itself cannot be met: an unknown role word, group or invitation, or an
    // address already taken.
    const int refused = brimservice::scTeamRefused;
    const TTeamsRow rows[] = {
        {"guest sets a role", guest, "/team/setrole", "userID=" + memberId + "&role=admin", refused},
        {"member removes a guest", member, "/team/removemember", "userID=" + guestId, refused},
        {"admin makes an admin", admin, "/team/setadmin", "userID=" + memberId, refused},
        {"admin makes an admin by role", admin, "/team/setrole", "userID=" + memberId + "&role=admin", refused},
        {"admin removes the owner", admin, "/team/removemember", "userID=" + ownerId, refused},
        {"admin drops its own admin role", admin, "/team/removeadmin", "userID=" + adminId, refused},
        {"admin demotes the owner", admin, "/team/setrole", "userID=" + ownerId + "&role=member", refused},
        {"owner demotes itself", owner, "/team/setrole", "userID=" + ownerId + "&role=member", refused},
        {"owner makes another owner", owner, "/team/setrole", "userID=" + memberId + "&role=owner", refused},
        {"owner removes itself", owner, "/team/removemember", "userID=" + ownerId, refused},
        {"admin creates an admin", admin, "/team/createmember", "email=x%40t.test&password=secret+1&name=X&role=2", refused},
        {"admin edits the company", admin, "/team/updateteam", "name=Mine", refused},
        {"member asks for the invitation", member, "/team/invitationlink", {}, refused},
        {"guest adds a group", guest, "/group/addgroup", "name=G", refused},
        {"guest edits a member", guest, "/team/updatemember", "userID=" + memberId + "&name=Z", refused},
        {"unknown role text", owner, "/team/setrole", "userID=" + memberId + "&role=Owner", 1},
        {"someone outside the team", owner, "/team/removemember", "userID=" + QByteArray::number(Id("out@t.test")), 1},
        {"outsider lists members", outsider, "/team/members", {}, 1},
        {"no login", QString(), "/team/members", {}, 1001},
        {"a wrong invitation", outsider, "/team/join", "code=0123", 1},
        {"a group of no team", admin, "/user/setgroup", "userID=" + memberId + "&groupID=999", 1},
        {"admin turns a guest into a member", admin, "/team/setrole", "userID=" + guestId + "&role=member", 0},
        {"admin edits a member", admin, "/team/updatemember", "userID=" + guestId + "&name=Gus&role=4", 0},
        {"admin creates a member", admin, "/team/createmember", "email=new%40t.test&password=secret+1&name=N&role=3", 0},
        {"the address is taken", admin, "/team/createmember", "email=new%40t.test&password=secret+1&name=N&role=3", 1},
        {"owner takes the admin role away", owner, "/team/removeadmin", "userID=" + adminId, 0},
        {"the former admin is a member now", admin, "/team/removemember", "userID=" + guestId, refused},
        {"owner edits the company", owner, "/team/updateteam", "name=Acme+Ltd&homepage=https%3A%2F%2Facme.test", 0},
    };
    // A mismatch does not stop the loop, but later rows build on earlier ones, so one wrong answer
    // can cause others.
    for (const TTeamsRow &row : rows) {
        const QJsonObject reply = Call(row.Token, QLatin1String(row.Endpoint), row.Body);
        EXPECT_EQ(reply.value(QStringLiteral("code")).toInt(-1), row.Code)
            << row.Name << ": " << reply.value(QStringLiteral("message")).toString().toStdString();
    }

    // Asked with the guest's token, which also shows that a guest may read the list and that the
    // attempts to remove it had no effect.
    const QJsonArray list = Call(guest, QStringLiteral("/team/members")).value(QStringLiteral("payload")).toArray();
    // Keyed by address, so the checks do not depend on the order in which the members are listed.
    QHash<QString, QString> roles;
    for (const QJsonValue &v : list)
        roles.insert(v[QStringLiteral("email")].toString(), v[QStringLiteral("teamRole")].toString());
    EXPECT_EQ(roles.value("owner@t.test"), QStringLiteral("owner"));
    EXPECT_EQ(roles.value("admin@t.test"), QStringLiteral("member"));
    EXPECT_EQ(roles.value("guest@t.test"), QStringLiteral("guest"));
    EXPECT_EQ(roles.value("new@t.test"), QStringLiteral("member"));
    EXPECT_EQ(roles.size(), 5);

    // The account replies carry the team.
    const QJsonObject info = Call(owner, QStringLiteral("/user/userinfo")).value(QStringLiteral("payload")).toObject();
    EXPECT_EQ(info[QStringLiteral("user")][QStringLiteral("teamRole")].toString(), QStringLiteral("owner"));
    // The name from the owner's update in the last row, not the original "Acme" and not the
    // admin's refused "Mine".
    EXPECT_EQ(info[QStringLiteral("team")][QStringLiteral("name")].toString(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(info[QStringLiteral("team")][QStringLiteral("homepage")].toString(), QStringLiteral("https://acme.test"));
    const QJsonObject outside = Call(outsider, QStringLiteral("/user/userinfo")).value(QStringLiteral("payload")).toObject();
    EXPECT_FALSE(outside.contains(QStringLiteral("team")));

    // The invitation link leads to this service's join address.
    const QString link = Call(owner, QStringLiteral("/team/invitationlink")).value(QStringLiteral("payload")).toString();
    // Still the code that CreateTeam returned: asking for the link does not replace a code that is
    // valid.
    EXPECT_EQ(link, QStringLiteral("http://127.0.0.1:8931/team/join?code=") + QString::fromUtf8(code));
}

// An invitation admits new members for a week: an older code is refused,
// and asking for the link then issues a new code.
TEST_F(ServiceTeamsTest, InvitationCodesExpire)
{
    qint64 now = 1'000'000'000'000;
    brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
    settings.Pbkdf2Iterations = 1000;
    // The clock is captured by reference, so adding to now moves the time the service sees. The
    // server from SetUp was built on the old core, so it has to be rebuilt before the first
    // request, and its public base set again.
    Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings, [&now] { return now; });
    Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
    Server->SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
    const QString owner = Register("owner%40t.test"), late = Register("late%40t.test"),
                  early = Register("early%40t.test");
    brimservice::TTeamService teams(*Core);
    ASSERT_EQ(teams.CreateTeam(QStringLiteral("Acme"), QStringLiteral("owner@t.test")).Code, 0);
    // Takes what follows the first = in the link's query, so "code=abc" gives "abc". The request
    // is not a plain read: once the code has expired, it issues a new one.
    auto linkCode = [&] {
        const QString link = Call(owner, QStringLiteral("/team/invitationlink")).value(QStringLiteral("payload")).toString();
        return QUrl(link).query().section(QLatin1Char('='), 1).toUtf8();
    };
    auto join = [&](const QString &AToken, const QByteArray &ACode) {
        return Call(AToken, QStringLiteral("/team/join"), "code=" + ACode).value(QStringLiteral("code")).toInt(-1);
    };
    const QByteArray first = linkCode();
    EXPECT_EQ(first.size(), 24);
    // One step short of the lifetime, counted from when the team was made, because now has not
    // moved since then.
    now += brimservice::KTeamInviteLifetime - 1;
    EXPECT_EQ(linkCode(), first) << "the same code while it is valid";
    ASSERT_EQ(join(early, first), 0);
    // The age is now exactly the lifetime, which already counts as expired. Asking for the link
    // one step earlier did not extend the code either.
    now += 1;
    EXPECT_NE(join(late, first), 0) << "an expired code admits nobody";
    const QByteArray second = linkCode();
    EXPECT_NE(second, first);
    // Issuing a new code must not bring the old one back to life.
    EXPECT_NE(join(late, first), 0);
    // The account refused twice above is now admitted, so those refusals were due to the code and
    // not to the account.
    EXPECT_EQ(join(late, second), 0);
}

} // namespace
