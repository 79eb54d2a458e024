// The role readers and the permission table: the cases the team dialogs
// rely on and the rows where a missing or unknown role must not grant more
// than a guest has.
#include "pcommon/access/UAccessManager.h"
#include "pcommon/access/UBrimEnterpriseType.h"
#include "talvik/TalvikError.h"
#include "support/TestSupport.h"
#include "team/access/UBrimEnterprisePermissionConfigManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Selects which permission call a row goes through. The first four use a manager of their own,
// while rcTeamProject goes through the shared TAccessManager.
enum TRolesCheck { rcTeam, rcTeamToOther, rcProject, rcProjectToOther, rcTeamProject };

// One case of the permission table. Role and ToRole are plain ints because they hold either a team
// role or a project role, depending on Check, and because -1 has to fit in as "never set".
struct TRolesRow
{
    const char *Name;
    TRolesCheck Check;
    int Role;   // TEnterpriseRole or TEnterpriseProjectRole; -1: never set
    int ToRole; // the other member's role (to-other checks)
    TOperationName Operation;
    bool Expected;
    // The last three fields have defaults, so only the rcTeamProject rows need to spell them out.
    TEnterpriseRole TeamRole = erGuest; // for rcTeamProject
    qint64 UserTeam = 0;
    qint64 ProjectTeam = 0;
};

// Single and to-other rules are looked up separately: an admin is refused soMemberSetAdmin as a
// single rule, yet allowed it towards a member and refused it towards another admin. The three
// team project rows differ in the team IDs. 7 and 7 let the team's admin remove a project that a
// contributor could not, 7 and 8 do not, and 0 and 0 do not count as a match even for an owner.
const TRolesRow KRolesRows[] = {
    {"guest cannot create a project", rcTeam, erGuest, 0, soProjectCreate, false},
    {"member creates a project", rcTeam, erMember, 0, soProjectCreate, true},
    {"admin set-admin single rule", rcTeam, erAdmin, 0, soMemberSetAdmin, false},
    {"admin set-admin towards member", rcTeamToOther, erAdmin, erMember, soMemberSetAdmin, true},
    {"admin set-admin towards admin", rcTeamToOther, erAdmin, erAdmin, soMemberSetAdmin, false},
    {"admin removes the owner", rcTeamToOther, erAdmin, erOwner, soMemberRemove, false},
    {"owner removes the owner", rcTeamToOther, erOwner, erOwner, soMemberRemove, false},
    {"owner removes an admin", rcTeamToOther, erOwner, erAdmin, soMemberRemove, true},
    {"guest towards a guest", rcTeamToOther, erGuest, erGuest, soMemberRemove, false},
    {"owner manages the team", rcTeam, erOwner, 0, soTeamManager, true},
    {"admin manages the team", rcTeam, erAdmin, 0, soTeamManager, false},
    {"admin adds members", rcTeam, erAdmin, 0, soMemberAdd, true},
    {"member adds members", rcTeam, erMember, 0, soMemberAdd, false},
    {"guest style libraries", rcTeam, erGuest, 0, soComStyleLibAdd, true},
    {"guest user libraries", rcTeam, erGuest, 0, soUserLib, false},
    {"application features are no team operation", rcTeam, erOwner, 0, soPrint, false},
    {"no operation", rcTeam, erOwner, 0, soNone, false},
    {"contributor removes a project", rcProject, prMember, 0, soProjectRemove, false},
    {"project owner removes it", rcProject, prOwner, 0, soProjectRemove, true},
    {"project owner hands over to a contributor", rcProjectToOther, prOwner, prMember, soProjectMemberChangeOwner,
     true},
    {"project owner hands over to an owner", rcProjectToOther, prOwner, prOwner, soProjectMemberChangeOwner, false},
    {"contributor sees contributors", rcProject, prMember, 0, soProjectMember, true},
    {"own team's admin removes the project", rcTeamProject, prMember, 0, soProjectRemove, true, erAdmin, 7, 7},
    {"other team's admin", rcTeamProject, prMember, 0, soProjectRemove, false, erAdmin, 7, 8},
    {"no team never matches", rcTeamProject, prMember, 0, soProjectRemove, false, erOwner, 0, 0},
    // Fail-closed: a role never set is a guest and a contributor.
    {"role unset: no member management", rcTeam, -1, 0, soMemberAdd, false},
    {"role unset: no team management", rcTeam, -1, 0, soTeamManager, false},
    {"role unset: what a guest may", rcTeam, -1, 0, soProjectMember, true},
    {"project role unset", rcProject, -1, 0, soProjectRemove, false},
};

// Fixture around the shared access manager. It is one instance for the whole process, so it is
// reset on both sides of each test.
class TeamRolesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        TAccessManager::I().Reset();
        // Collects the refusal texts that would otherwise be shown to the user, so prompts can be
        // counted.
        TAccessManager::I().OnRefusal = [this](const QString &AText) { Refusals << AText; };
    }
    void TearDown() override
    {
        TAccessManager::I().Reset();
        // The hook captures this fixture, so it must be removed before the fixture is destroyed,
        // or a later refusal would call into a dead object.
        TAccessManager::I().OnRefusal = nullptr;
    }
    QStringList Refusals;
};

TEST_F(TeamRolesTest, PermissionTable)
{
    for (const TRolesRow &row : KRolesRows) {
        TBrimEnterprisePermissionManager m; // a new manager: nothing set yet
        // With -1 no setter is called at all, which leaves the manager in its initial state.
        // Casting -1 to a role would test something else.
        if (row.Role >= 0) {
            if (row.Check == rcTeam || row.Check == rcTeamToOther)
                m.SetUserRoleInfo(TEnterpriseRole(row.Role));
            else
                m.SetUserProjectRoleInfo(TEnterpriseProjectRole(row.Role));
        }
        // Starts as refused, so a row that expects true can pass only through a real grant.
        bool result = false;
        switch (row.Check) {
        case rcTeam: result = m.HaveTeamPermission(row.Operation); break;
        case rcTeamToOther: result = m.HaveTeamPermisionToOther(TEnterpriseRole(row.ToRole), row.Operation); break;
        case rcProject: result = m.HaveProjectPermission(row.Operation); break;
        case rcProjectToOther:
            result = m.HaveProjectPermissionToOther(TEnterpriseProjectRole(row.ToRole), row.Operation);
            break;
        // This check needs the team role, the project role and the user's team together, so it
        // sets all three on the shared manager. The last argument, false, asks without prompting.
        case rcTeamProject: {
            TAccessManager &a = TAccessManager::I();
            a.SetUserProjectRoleInfo(TEnterpriseProjectRole(row.Role));
            a.SetUserRoleInfo(row.TeamRole);
            a.SetUserTeamID(row.UserTeam);
            result = a.HaveTeamProjectPermission(row.Operation, row.ProjectTeam, false);
            // Clears role and team again, so the next row does not inherit them.
            a.Reset();
            break;
        }
        }
        // The row's name goes into the message, as all rows share this one line.
        EXPECT_EQ(result, row.Expected) << row.Name;
    }
}

TEST_F(TeamRolesTest, AccessManagerStartsAsGuestAndPromptsOnce)
{
    TAccessManager &a = TAccessManager::I();
    // After the reset in SetUp the user counts as a guest, not as someone without any role.
    EXPECT_EQ(a.UserRole(), erGuest);
    // Refused with the prompt switched off: the answer is false and the list of refusals stays
    // empty.
    EXPECT_FALSE(a.HaveTeamPermission(soMemberAdd, false));
    EXPECT_TRUE(Refusals.isEmpty());
    a.SetUserRoleInfo(erAdmin);
    // The same kind of refusal with the prompt on adds exactly one text, and that text names the
    // refused action.
    EXPECT_FALSE(a.HaveTeamPermission(soTeamManager, true));
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(Refusals.size(), 1);
    EXPECT_EQ(Refusals[0], QStringLiteral("You don't have permission to manage the team."));
    // A granted operation must not prompt even when prompting is on, so the count stays at 1.
    EXPECT_TRUE(a.HaveTeamPermission(soMemberAdd, true));
    EXPECT_EQ(Refusals.size(), 1);
    // No project role was set, so the user is treated as a contributor, who may not remove a
    // project. This second refusal raises the count to 2.
    EXPECT_FALSE(a.HaveProjectPermission(soProjectRemove, true));
    EXPECT_EQ(Refusals.size(), 2);
}

// The reader of the table: first rule decides, unknown names grant nobody.
TEST_F(TeamRolesTest, TableReaderRows)
{
    // A small table in which nearly every entry is odd: role names that do not exist, a role and
    // an operation in another letter case, the same operation first refused and then allowed, an
    // invented operation, an item without a state and an unknown target role.
    const QByteArray xml = R"(<permission><team>
        <role name="erBoss"><single><item operation="soTeamManager" state="1"/></single></role>
        <role name="ERMEMBER"><single>
            <item operation="soGroupAdd" state="0"/><item operation="soGroupAdd" state="1"/>
            <item operation="sogroupremove" state="1"/><item operation="soMadeUp" state="1"/>
            <item operation="soGroupMember"/></single>
          <toOther><item targetTeamRole="erSomebody" operation="soMemberRemove" state="1"/></toOther></role>
        </team><project><role name="prBoss"><single><item operation="soProjectRemove" state="1"/></single></role>
        </project></permission>)";
    // The configuration takes over the document, so the table lives as long as its reader.
    const TEnterprisePermissionConfigManager config(std::make_unique<TPermissionDocument>(xml));
    // The rule under "erBoss" must not land on any real role, so all four are asked.
    for (TEnterpriseRole role : {erOwner, erAdmin, erMember, erGuest}) {
        EXPECT_FALSE(config.HaveTeamPermission(role, soTeamManager)) << role;
    }
    EXPECT_FALSE(config.HaveTeamPermission(erMember, soGroupAdd)) << "the first rule decides";
    EXPECT_TRUE(config.HaveTeamPermission(erMember, soGroupRemove)) << "names in any letter case";
    // The invented operation is allowed in the table. If its name were read as soNone and stored,
    // asking for soNone would be granted here.
    EXPECT_FALSE(config.HaveTeamPermission(erMember, soNone)) << "an unknown operation grants nothing";
    EXPECT_FALSE(config.HaveTeamPermission(erMember, soGroupMember)) << "no state is a refusal";
    // The rule names an unknown target role, and it must not turn into a rule towards guests or
    // anyone else.
    for (TEnterpriseRole role : {erOwner, erAdmin, erMember, erGuest}) {
        EXPECT_FALSE(config.HaveTeamPermisionToOther(erMember, role, soMemberRemove)) << role;
    }
    for (TEnterpriseProjectRole role : {prMember, prOwner}) {
        EXPECT_FALSE(config.HaveProjectPermission(role, soProjectRemove)) << role;
    }

    // Text with unclosed tags grants nothing, not even to the owner, instead of falling back to
    // some other table.
    const TEnterprisePermissionConfigManager broken(std::make_unique<TPermissionDocument>("<permission><team>"));
    EXPECT_FALSE(broken.HaveTeamPermission(erOwner, soProjectMember));
    // Without an argument the document brings its own table, and that one must load.
    EXPECT_TRUE(TPermissionDocument().IsLoaded());
}

// One text, the way it is to be read and the role it should give.
struct TRoleTextRow
{
    const char *Text;
    UOperationTypes::TRoleTextKind Kind;
    TEnterpriseRole Expected;
};

TEST_F(TeamRolesTest, RoleTexts)
{
    using namespace UOperationTypes;
    // The two kinds do not mix: service texts must match exactly, so "Owner" is a guest, while
    // identifiers are accepted in any letter case, so "eradmin" is an admin. A text of the other
    // kind, an unknown one or an empty one gives a guest, the role with the fewest rights.
    const TRoleTextRow rows[] = {
        {"owner", rtService, erOwner},   {"admin", rtService, erAdmin},   {"member", rtService, erMember},
        {"guest", rtService, erGuest},   {"Owner", rtService, erGuest},   {"", rtService, erGuest},
        {"boss", rtService, erGuest},    {"erOwner", rtService, erGuest}, {"erOwner", rtIdentifier, erOwner},
        {"eradmin", rtIdentifier, erAdmin}, {"owner", rtIdentifier, erGuest}, {"", rtIdentifier, erGuest},
    };
    for (const TRoleTextRow &r : rows) {
        EXPECT_EQ(RoleFromText(QLatin1String(r.Text), r.Kind), r.Expected) << r.Text << ' ' << r.Kind;
    }
    // The two older entry points follow the same rule, the first for service texts and the second
    // for identifiers.
    EXPECT_EQ(UBrimEnterpriseType::StrToEnterpriseRole(QStringLiteral("Owner")), erGuest);
    EXPECT_EQ(TEnumConvert::StrToEnterpriseRole(QStringLiteral("erSuper")), erGuest);
    // Each role must survive the way to text or number and back, so the two directions cannot
    // drift apart.
    for (TEnterpriseRole role : {erOwner, erAdmin, erMember, erGuest}) {
        EXPECT_EQ(RoleFromText(RoleToText(role, rtService), rtService), role);
        EXPECT_EQ(RoleFromNumber(RoleToNumber(role)), role);
    }
    EXPECT_EQ(RoleToNumber(erGuest), 4);
    EXPECT_EQ(RoleFromNumber(3), erMember);
    // Numbers outside the known ones, below as well as above, give a guest.
    EXPECT_EQ(RoleFromNumber(0), erGuest);
    EXPECT_EQ(RoleFromNumber(9), erGuest);
}

// Text that is not valid JSON yields an empty array and no error, so a typing mistake in a test
// shows up as a wrong element count.
QJsonArray RolesJsonArray(const char *AText)
{
    return QJsonDocument::fromJson(QByteArray(AText)).array();
}

TEST_F(TeamRolesTest, MemberArrays)
{
    QList<TEnterpriseMember> list;
    UBrimEnterpriseType::ParseMemberList(
        list, RolesJsonArray(R"([{"id":1,"name":"A","email":"a@x","teamRole":"owner","teamGroup":3,
                                   "teamGroupName":"G","role":"owner"},
                                  {"id":2,"name":"B","email":"b@x"},
                                  {"id":3,"teamRole":"admin","role":"contributor"}])"));
    // ASSERT, because the elements are read by index below.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].FRole, erOwner);
    EXPECT_EQ(list[0].FGroupInfo.FGroupID, 3);
    EXPECT_TRUE(list[0].FIsProjectOwner);
    EXPECT_EQ(list[0].FProjectRole, prOwner);
    // Without "teamRole" the element is a guest of no group, not a copy of the one before.
    EXPECT_EQ(list[1].FRole, erGuest);
    // The first element is in group 3, so a 0 here shows that nothing was carried over from it.
    EXPECT_EQ(list[1].FGroupInfo.FGroupID, 0);
    EXPECT_FALSE(list[1].FIsProjectOwner);
    EXPECT_EQ(list[2].FRole, erAdmin);
    // The service's word for prMember is "contributor".
    EXPECT_EQ(list[2].FProjectRole, prMember);
    // Each address is followed by a comma, the last one too. The third member has no address and
    // adds nothing, not even a comma.
    EXPECT_EQ(UBrimEnterpriseType::MembersToEmails(list), QStringLiteral("a@x,b@x,"));
    EXPECT_EQ(UBrimEnterpriseType::MembersToEmails({}), QString());

    // An array that must be refused, the message expected and the number of members left in the
    // list afterwards.
    struct TBadRow
    {
        const char *Json;
        const char *Message;
        int Kept;
    };
    // Reading a list is stricter than RoleFromText: an unknown role text throws instead of giving
    // a guest, and so does a role that is not a text. In the first row the element before the bad
    // one has already been added, so one member is kept.
    const TBadRow bad[] = {
        {R"([{"id":1,"teamRole":"member"},{"id":2,"teamRole":"Owner"}])", "UnKnown Error.", 1},
        {R"([{"id":1,"role":"boss"}])", "UnKnown Error.", 0},
        {R"([{"id":1,"role":1}])", "Type error!", 0},
    };
    for (const TBadRow &b : bad) {
        // Three old members are put in first. A count of 1 or 0 afterwards proves that the list is
        // emptied before the first element is read.
        list = {TEnterpriseMember(), TEnterpriseMember(), TEnterpriseMember()};
        try {
            UBrimEnterpriseType::ParseMemberList(list, RolesJsonArray(b.Json));
            // Reached only when nothing was thrown, which is itself a failure.
            ADD_FAILURE() << b.Json;
        } catch (const EBrimError &e) {
            EXPECT_EQ(e.Message(), QLatin1String(b.Message)) << b.Json;
        }
        // Checked after the catch, because the list belongs to the caller and keeps what was read
        // before the error.
        EXPECT_EQ(list.size(), b.Kept) << b.Json;
    }
}

} // namespace
