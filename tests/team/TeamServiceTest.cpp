// The team requests end to end: brimservice runs on 127.0.0.1 with a
// temporary folder, and three clients (owner, admin, guest of one team),
// each with its own data folder and login, talk to it through the team
// network manager. The service decides by the stored roles, whatever a
// client asks.
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UBrimEnterpriseNetManager.h"
#include "pcommon/access/UUserManager.h"
#include "resources/UHttpUtilsEx.h"
#include "support/BrimServiceFixture.h"
#include "support/TestSupport.h"
#include "team/UEnterpriseFileManager.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <optional>

namespace {

using brim::test::BrimServiceFixture;

// One person of the team: account, login token and a private data folder. The unique_ptr makes the
// struct movable but not copyable, and the folder is deleted from disk together with its client,
// so a client has to live as long as ActAs points the process at it.
struct TTeamE2EClient
{
    QString Email;
    QString Token;
    std::unique_ptr<QTemporaryDir> Data = std::make_unique<QTemporaryDir>();
    // Stays 0 until the test has read the member list, where the service's ID is found by email.
    qint64 Id = 0;
};

// Each test changes state that belongs to the whole process: the XDG_DATA_HOME variable, the token
// of the HTTP layer and the access manager. SetUp saves or resets it and TearDown puts it back, so
// two of these tests must not run at once in one process.
class TeamServiceTest : public brim::test::BrimServiceSuite
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no request is tried
        // against a service that did not start.
        ASSERT_TRUE(Started);
        brim::test::EnsureInterfaceTexts();
        // Has to be read before the first ActAs, which overwrites the variable.
        FOldXdg = qgetenv("XDG_DATA_HOME");
        Service->PointClientAtService();
        TAccessManager::I().Reset();
    }
    void TearDown() override
    {
        // Without this, the next test in the process would still send its requests under the last
        // client's login.
        UHttpUtilsEx::SetToken(QString());
        // A variable that was not set before comes back as an empty one, which the XDG base
        // directory specification treats as unset.
        qputenv("XDG_DATA_HOME", FOldXdg);
        TAccessManager::I().Reset();
        BrimServiceFixture::RestoreClientSettings();
    }

    // Registers and logs in, but does not switch the process to the new client; that takes ActAs.
    // The checks are EXPECT because GoogleTest's ASSERT macros only work in functions returning
    // void.
    TTeamE2EClient NewClient(const QString &AEmail)
    {
        TTeamE2EClient c;
        c.Email = AEmail;
        const QString password = QStringLiteral("team-secret-1");
        EXPECT_TRUE(Service->RegisterAccount(AEmail, password));
        c.Token = Service->LoginToken(AEmail, password);
        EXPECT_FALSE(c.Token.isEmpty());
        return c;
    }
    // This process acts as the client: its data folder and its login.
    static void ActAs(const TTeamE2EClient &AClient)
    {
        // Folder and token change together: the folder decides which local team files are seen,
        // the token decides whom the service takes the caller for.
        qputenv("XDG_DATA_HOME", AClient.Data->path().toUtf8());
        UHttpUtilsEx::SetToken(AClient.Token);
    }

    struct TCall
    {
        std::optional<QString> Success;
        std::optional<QString> Failure;
        QString Text() const { return Success ? *Success : Failure.value_or(QStringLiteral("<none>")); }
    };
    // Turns a request with callbacks into a plain call. AStart receives a success and a failure
    // callback and starts the request; Run returns once either has been called. After a time-out
    // the failure is recorded and the caller gets an empty TCall.
    template <typename TStart>
    TCall Run(TStart AStart)
    {
        TCall call;
        AStart([&call](const QString &AText) { call.Success = AText; }, [&call](const QString &AText) { call.Failure = AText; });
        // qWaitFor runs the event loop, without which the callbacks could not be delivered. It
        // returns as soon as the condition holds; the 60 seconds are only the upper limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return call.Success || call.Failure; }, 60000));
        return call;
    }
    // Reads the list as the client chosen by the last ActAs. A failed request is recorded and
    // gives an empty list, so the caller's own checks fail as well.
    QList<TEnterpriseMember> Members()
    {
        std::optional<QList<TEnterpriseMember>> list;
        std::optional<QString> failure;
        TBrimEnterpriseNetManager::I().GetMemberList(
            &FOwner, [&](const QList<TEnterpriseMember> &A) { list = A; }, [&](const QString &A) { failure = A; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return list || failure; }, 60000));
        EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
        return list.value_or(QList<TEnterpriseMember>());
    }
    // Returns a copy, so a caller may change the role in it without touching the list. An unknown
    // address records a failure and gives a default member, which lets the test go on.
    static TEnterpriseMember Find(const QList<TEnterpriseMember> &AList, const QString &AEmail)
    {
        for (const TEnterpriseMember &m : AList)
            if (m.FEmail == AEmail)
                return m;
        ADD_FAILURE() << "no member " << AEmail.toStdString();
        return {};
    }

    QObject FOwner;
    QByteArray FOldXdg;
};


// The steps build on each other: create and join, set roles, ask for permissions, try forbidden
// changes, make allowed ones, read them back. The member copies taken early are reused to the end,
// so moving a step changes what the later ones send.
TEST_F(TeamServiceTest, OwnerAdminAndGuestOfOneTeam)
{
    TBrimEnterpriseNetManager &net = TBrimEnterpriseNetManager::I();
    TTeamE2EClient owner = NewClient(QStringLiteral("owner@team.test"));
    TTeamE2EClient admin = NewClient(QStringLiteral("admin@team.test"));
    TTeamE2EClient guest = NewClient(QStringLiteral("guest@team.test"));
    QString out;
    ASSERT_EQ(Service->Admin({QStringLiteral("teams"), QStringLiteral("create"), QStringLiteral("Acme"),
                              QStringLiteral("--owner"), owner.Email},
                             {}, &out),
              0);
    // The command prints the new team's ID; the line end is trimmed. Output that is no number
    // converts to 0, which the next check stops.
    const qint64 teamId = out.trimmed().toLongLong();
    ASSERT_GT(teamId, 0);

    // The owner hands out the invitation link; the others join through it.
    ActAs(owner);
    const TCall link = Run([&](auto ok, auto fail) { net.GetInvitationLink(&FOwner, ok, fail); });
    ASSERT_TRUE(link.Success) << link.Text().toStdString();
    // Joining needs only the code, so it is cut out of the link's query part.
    const QString code = QUrlQuery(QUrl(*link.Success)).queryItemValue(QStringLiteral("code"));
    ASSERT_FALSE(code.isEmpty());
    for (const TTeamE2EClient *c : {&admin, &guest}) {
        // A missing code in the answer reads as -1 and cannot pass for success. The call carries
        // each client's own token, so the process keeps acting as the owner for the list below.
        EXPECT_EQ(Service->Call(QStringLiteral("/team/join"), {{QStringLiteral("code"), code}}, c->Token)
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
    }

    QList<TEnterpriseMember> list = Members();
    ASSERT_EQ(list.size(), 3);
    owner.Id = Find(list, owner.Email).FID;
    admin.Id = Find(list, admin.Email).FID;
    guest.Id = Find(list, guest.Email).FID;
    EXPECT_EQ(Find(list, admin.Email).FRole, erMember) << "whoever joins is a member";
    TEnterpriseMember adminMember = Find(list, admin.Email), guestMember = Find(list, guest.Email);
    EXPECT_EQ(Run([&](auto ok, auto fail) { net.SetMemberManager(&FOwner, adminMember, ok, fail); }).Text(),
              QStringLiteral("Set successfully."));
    // SetMemberRole is told the wanted role through FRole of the copy. SetMemberManager above
    // needs no such edit: its copy still says erMember, and the admin row below expects erAdmin.
    guestMember.FRole = erGuest;
    EXPECT_EQ(Run([&](auto ok, auto fail) { net.SetMemberRole(&FOwner, guestMember, ok, fail); }).Text(),
              QStringLiteral("Set successfully."));

    // Each client reloads and asks the permission facade with its own role.
    struct TRoleRow
    {
        TTeamE2EClient *Client;
        TEnterpriseRole Role;
        bool TeamManager, MemberAdd, CompanyEdit, ProjectCreate, UserLib, ProjectMember;
    };
    // The flags follow the field order of TRoleRow: the admin may add members, create projects and
    // use the library, but neither manage the team nor edit the company. The guest is left with
    // ProjectMember alone.
    const TRoleRow rows[] = {{&owner, erOwner, true, true, true, true, true, true},
                             {&admin, erAdmin, false, true, false, true, true, true},
                             {&guest, erGuest, false, false, false, false, false, true}};
    for (const TRoleRow &r : rows) {
        ActAs(*r.Client);
        const TEnterpriseMember self = Find(Members(), r.Client->Email);
        EXPECT_EQ(self.FRole, r.Role) << r.Client->Email.toStdString();
        TUserInfo user;
        TUserInfo::ParseWebSource(Service->Call(QStringLiteral("/user/userinfo"), {}, r.Client->Token), user);
        EXPECT_EQ(user.EnterpriseInfo().FRole, r.Role);
        EXPECT_EQ(user.EnterpriseInfo().FID, teamId);
        EXPECT_EQ(user.EnterpriseInfo().FCompanyInfo.FName, QStringLiteral("Acme"));
        TAccessManager &a = TAccessManager::I();
        // The access manager is one object for the process and holds one role at a time, so the
        // role is set anew before each row's questions.
        a.SetUserRoleInfo(self.FRole);
        EXPECT_EQ(a.HaveTeamPermission(soTeamManager), r.TeamManager) << r.Role;
        EXPECT_EQ(a.HaveTeamPermission(soMemberAdd), r.MemberAdd) << r.Role;
        EXPECT_EQ(a.HaveTeamPermission(soCompanyEditInfo), r.CompanyEdit) << r.Role;
        EXPECT_EQ(a.HaveTeamPermission(soProjectCreate), r.ProjectCreate) << r.Role;
        EXPECT_EQ(a.HaveTeamPermission(soUserLib), r.UserLib) << r.Role;
        EXPECT_EQ(a.HaveTeamPermission(soProjectMember), r.ProjectMember) << r.Role;
        // Each client keeps its own local team files.
        ASSERT_TRUE(TEnterpriseFileManager::I().SaveFile(
            r.Client->Email, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), QString(), true,
            [](const QString &ATemp) {
                QFile f(ATemp);
                return f.open(QIODevice::WriteOnly) && f.write("p") == 1;
            }));
        // Exactly one project, titled with this client's address, shows that files saved by the
        // clients before it are not visible from this data folder.
        std::vector<std::unique_ptr<TProjectInfo>> local;
        TEnterpriseFileManager::I().GetLocalFileProjects(local);
        ASSERT_EQ(local.size(), 1u);
        EXPECT_EQ(local[0]->Title(), r.Client->Email);
    }

    // Without the client's own check, the service refuses by the stored role.
    const QString refused = QStringLiteral("You don't have permission to manage the team.");
    ActAs(guest);
    // The list dates from before the promotion. Only the identity in it matters here: the guest
    // asks to turn the admin back into a member.
    TEnterpriseMember target = Find(list, admin.Email);
    target.FRole = erMember;
    // A success or a time-out leaves Failure empty, and the empty text differs from the expected
    // refusal, so a request wrongly granted fails the test.
    EXPECT_EQ(Run([&](auto ok, auto fail) { net.SetMemberRole(&FOwner, target, ok, fail); }).Failure.value_or(QString()),
              refused);
    ActAs(admin);
    guestMember.FRole = erGuest;
    EXPECT_EQ(Run([&](auto ok, auto fail) { net.SetMemberManager(&FOwner, guestMember, ok, fail); }).Failure.value_or(QString()),
              refused);
    const TEnterpriseMember ownerMember = Find(list, owner.Email);
    EXPECT_EQ(Run([&](auto ok, auto fail) { net.RemoveMember(&FOwner, ownerMember, ok, fail); }).Failure.value_or(QString()),
              refused);
    EXPECT_EQ(Run([&](auto ok, auto fail) { net.CompanyEditInfo(&FOwner, {QStringLiteral("Mine"), {}, {}}, ok, fail); })
                  .Failure.value_or(QString()),
              refused);

    // The owner's changes succeed and reach the others on reload.
    ActAs(owner);
    // The guest is first raised to member, then to admin, so the lists read later by both others
    // must show erAdmin.
    guestMember.FRole = erMember;
    EXPECT_TRUE(Run([&](auto ok, auto fail) { net.SetMemberRole(&FOwner, guestMember, ok, fail); }).Success);
    EXPECT_TRUE(Run([&](auto ok, auto fail) { net.SetMemberManager(&FOwner, guestMember, ok, fail); }).Success);
    std::optional<TEnterpriseGroupInfo> group;
    std::optional<QString> groupFailure;
    // The group goes out with ID 0 and comes back with the one to use from then on. Its success
    // callback delivers a group, not a text, so Run cannot be used.
    net.GroupAdd(&FOwner, {0, QStringLiteral("Design")}, [&](const TEnterpriseGroupInfo &G) { group = G; },
                 [&](const QString &A) { groupFailure = A; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return group || groupFailure; }, 60000));
    ASSERT_TRUE(group) << groupFailure.value_or(QString()).toStdString();
    EXPECT_TRUE(Run([&](auto ok, auto fail) { net.GroupSetMember(&FOwner, adminMember, *group, ok, fail); }).Success);
    EXPECT_TRUE(
        Run([&](auto ok, auto fail) { net.CompanyEditInfo(&FOwner, {QStringLiteral("Acme Ltd"), {}, {}}, ok, fail); }).Success);

    ActAs(admin);
    // Reading as another client shows that the changes are held by the service and not just by the
    // owner's side.
    list = Members();
    EXPECT_EQ(Find(list, guest.Email).FRole, erAdmin);
    EXPECT_EQ(Find(list, admin.Email).FGroupInfo.FGroupID, group->FGroupID);
    EXPECT_EQ(Find(list, admin.Email).FGroupInfo.FGroupName, QStringLiteral("Design"));
    EXPECT_EQ(Find(list, owner.Email).FRole, erOwner);
    ActAs(guest);
    EXPECT_EQ(Find(Members(), guest.Email).FRole, erAdmin);
    // An admin now, still not allowed to touch the owner.
    EXPECT_TRUE(Run([&](auto ok, auto fail) { net.RemoveMember(&FOwner, ownerMember, ok, fail); }).Failure);

    // Comes last, so that the log covers every request made above.
    for (const TTeamE2EClient *c : {&owner, &admin, &guest}) {
        EXPECT_FALSE(Service->Log().contains(c->Token.toUtf8())) << "no log holds a token";
    }
}

} // namespace
