/*
 * Stores teams, their groups, memberships and invitation codes in SQL tables, and answers the
 * team, group and member requests of logged-in accounts. A request passes from the endpoint check
 * to the dispatcher, which authenticates the caller, loads the caller's own membership and team,
 * asks the permission table, and then hands over to small helpers that each run one statement or
 * one transaction. The helpers do no permission checks, so the dispatcher must finish those before
 * it calls them. An account is in at most one team, and group id 0 stands for no group. The tables
 * have to be created before the first query, which the dispatcher and the main lookups see to
 * themselves.
 */
#include "ServiceTeams.h"

#include "ServiceCrypto.h"

#include "team/access/UBrimEnterprisePermissionConfigManager.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimservice {

namespace {

const QString KTeamRefusedText = QStringLiteral("You don't have permission to manage the team.");
const QString KTeamNoPasswordText =
    QStringLiteral("This member registered the account and keeps its password: only the member can change it.");

QVariant TeamText(const QString &AText)
{
    // A null QString is bound as SQL NULL, which the NOT NULL text columns reject. Turning it into
    // an empty string lets an omitted homepage be stored.
    return AText.isNull() ? QVariant(QStringLiteral("")) : QVariant(AText);
}

TServiceResult TeamRefused()
{
    // The separate code sets a refusal by the permission rules apart from scFailed, which stands
    // for bad input or a storage error.
    return TServiceResult::Fail(scTeamRefused, KTeamRefusedText);
}

// A decimal id of a request; none for anything else.
std::optional<qint64> TeamId(const TServiceRequest &ARequest, const QString &AName)
{
    bool ok = false;
    // Surrounding blanks are dropped, so " 42 " gives 42, while "", "4x" and an absent value give
    // none. Negative numbers do parse, so callers that need a real id test for more than 0.
    const qint64 v = ARequest.Value(AName).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

const TEnterprisePermissionConfigManager &TeamTable()
{
    // One shared default table decides for all teams; there is no table per team here.
    return TEnterprisePermissionConfigManager::Default();
}

// The caller's rule for the operation and its rule towards the other's role.
bool TeamMayActOn(TEnterpriseRole ACaller, TEnterpriseRole ATarget, TOperationName AOperation)
{
    return TeamTable().HaveTeamPermission(ACaller, AOperation)
           && TeamTable().HaveTeamPermisionToOther(ACaller, ATarget, AOperation);
}

} // namespace

TTeamService::TTeamService(TServiceCore &ACore) : FCore(ACore) {}

bool TTeamService::EnsureSchema()
{
    // The flag is set only after all statements succeeded. After a failure the next call tries
    // again, and IF NOT EXISTS lets it pass over tables that an earlier attempt made.
    if (FSchemaReady)
        return true;
    QSqlDatabase db = FCore.Store().Database();
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS teams (id BIGINT PRIMARY KEY, name VARCHAR(200) NOT NULL,"
                       " phone VARCHAR(50) NOT NULL, homepage VARCHAR(500) NOT NULL, owner_id BIGINT NOT NULL,"
                       " invite_code VARCHAR(24) NOT NULL UNIQUE, created_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_groups (id BIGINT PRIMARY KEY, team_id BIGINT NOT NULL,"
                       " name VARCHAR(200) NOT NULL)"),
        // One team per account.
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_members (account_id BIGINT PRIMARY KEY,"
                       " team_id BIGINT NOT NULL, role VARCHAR(20) NOT NULL, group_id BIGINT NOT NULL,"
                       " joined_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS team_members_team ON team_members (team_id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_invites (team_id BIGINT PRIMARY KEY, issued_at BIGINT NOT NULL)"),
        // Accounts a team made ("/team/createmember"): only their passwords
        // are the team's to set.
        QStringLiteral("CREATE TABLE IF NOT EXISTS team_made_accounts (account_id BIGINT PRIMARY KEY,"
                       " team_id BIGINT NOT NULL)"),
    };
    if (!FCore.Store().ExecAll(statements))
        return false;
    FSchemaReady = true;
    return true;
}

// Ids are one above the largest stored. On an empty table MAX gives a single NULL row, read as 0,
// so the first id is 1; with ids 1, 2 and 7 the next is 8. A result of 0 means the query failed.
// When the highest row is deleted its id is given out again, so rows that point to it must be
// cleared along with it.
qint64 TTeamService::NextId(const QString &ATable)
{
    QSqlQuery q(FCore.Store().Database());
    // ATable is one of this file's fixed table names.
    if (!q.exec(QStringLiteral("SELECT MAX(id) FROM %1").arg(ATable)) || !q.next())
        return 0;
    return q.value(0).toLongLong() + 1;
}

// The match is exact, with no prefixes. The list and the branches of Answer must stay in step: a
// path missing here is not claimed by this service, and one without a branch there ends in a
// failure reply.
bool TTeamService::Handles(const QString &AEndpoint)
{
    static const QStringList paths = {
        QStringLiteral("/team/members"),     QStringLiteral("/team/createmember"), QStringLiteral("/team/invitationlink"),
        QStringLiteral("/team/updateteam"),  QStringLiteral("/team/removemember"), QStringLiteral("/team/updatemember"),
        QStringLiteral("/team/setrole"),     QStringLiteral("/team/setadmin"),     QStringLiteral("/team/removeadmin"),
        QStringLiteral("/team/join"),        QStringLiteral("/group/getgroups"),   QStringLiteral("/group/addgroup"),
        QStringLiteral("/group/removegroup"), QStringLiteral("/user/setgroup")};
    return paths.contains(AEndpoint);
}

QString TTeamService::InvitationLink(const QString &ABase, const QString &ACode)
{
    // The code is made of hexadecimal digits, so it needs no escaping in the address. The query
    // name "code" is the value that the join request reads.
    return ABase + QStringLiteral("/team/join?code=") + ACode;
}

// CreateTeam writes no row to team_invites, so until the first renewal the age of a code counts
// from the team's creation. For an unknown team the result is 0, which makes any code look long
// expired.
qint64 TTeamService::InviteIssuedAt(qint64 ATeamId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT issued_at FROM team_invites WHERE team_id = ?"));
    q.addBindValue(ATeamId);
    if (TServiceStore::Exec(q) && q.next())
        return q.value(0).toLongLong();
    const std::optional<TTeamRecord> t = Team(ATeamId);
    return t ? t->CreatedAt : 0;
}

// Gives the running code while it is young enough and otherwise replaces it, so asking for a link
// can change the database. The replaced code stops working at once, because joining looks for the
// code stored in the team's row. Empty when the team is unknown or the new code could not be
// written.
QString TTeamService::CurrentInviteCode(qint64 ATeamId)
{
    const std::optional<TTeamRecord> t = Team(ATeamId);
    if (!t)
        return {};
    // A code whose age equals the lifetime is already expired here, just as the join request
    // treats it. If the two comparisons differed, a link could be handed out that joining refuses.
    if (FCore.Now() - InviteIssuedAt(ATeamId) < KTeamInviteLifetime)
        return t->InviteCode;
    // Twelve random bytes become 24 hexadecimal digits, exactly the width of the invite_code
    // column.
    const QString code = QString::fromLatin1(RandomBytes(12).toHex());
    QSqlDatabase db = FCore.Store().Database();
    // Code and issue time must change together. A new code with the old time would be expired from
    // the start, and a new time alone would bring the old code back to life.
    TServiceStore::Begin(db);
    QSqlQuery update(db), drop(db), issue(db);
    update.prepare(QStringLiteral("UPDATE teams SET invite_code = ? WHERE id = ?"));
    update.addBindValue(code);
    update.addBindValue(ATeamId);
    // Deleting before inserting replaces the row whether or not one exists; at the first renewal
    // there is nothing to delete. Without the delete, the second renewal would break the primary
    // key on team_id.
    drop.prepare(QStringLiteral("DELETE FROM team_invites WHERE team_id = ?"));
    drop.addBindValue(ATeamId);
    issue.prepare(QStringLiteral("INSERT INTO team_invites (team_id, issued_at) VALUES (?, ?)"));
    issue.addBindValue(ATeamId);
    issue.addBindValue(FCore.Now());
    if (!TServiceStore::Exec(update) || !TServiceStore::Exec(drop) || !TServiceStore::Exec(issue)) {
        TServiceStore::Rollback(db);
        return {};
    }
    TServiceStore::Commit(db);
    return code;
}

// None stands for an unknown id as well as for a failed query or missing tables, so callers cannot
// tell these apart.
std::optional<TTeamRecord> TTeamService::Team(qint64 AId)
{
    if (!EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, name, phone, homepage, owner_id, invite_code, created_at FROM teams WHERE id = ?"));
    q.addBindValue(AId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    // The record is filled by position, so the column order of the SELECT and the field order of
    // TTeamRecord have to change together.
    return TTeamRecord{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toLongLong(), q.value(5).toString(), q.value(6).toLongLong()};
}

QList<TTeamRecord> TTeamService::Teams()
{
    QList<TTeamRecord> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id FROM teams ORDER BY id"));
    // The ids are read completely before the teams are loaded one by one, so no second query runs
    // while this one is still being stepped. A team that cannot be loaded is left out of the list.
    QList<qint64> ids;
    if (TServiceStore::Exec(q))
        while (q.next())
            ids << q.value(0).toLongLong();
    for (qint64 id : ids)
        if (const auto t = Team(id))
            list << *t;
    return list;
}

// The primary key on account_id allows one row at most, so a single read is enough. None means no
// team, but also a failed query.
std::optional<TTeamMembership> TTeamService::Membership(qint64 AAccountId)
{
    if (!EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT team_id, role, group_id FROM team_members WHERE account_id = ?"));
    q.addBindValue(AAccountId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    return TTeamMembership{q.value(0).toLongLong(), AAccountId,
                           UOperationTypes::RoleFromText(q.value(1).toString(), UOperationTypes::rtService),
                           q.value(2).toLongLong()};
}

// Expects the tables to exist, since it does not create them as Membership does. The account id
// breaks ties between members who joined at the same moment, which keeps the order stable. A
// failed query gives an empty list.
QList<TTeamMembership> TTeamService::Members(qint64 ATeamId)
{
    QList<TTeamMembership> list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT account_id, role, group_id FROM team_members WHERE team_id = ? ORDER BY joined_at, account_id"));
    q.addBindValue(ATeamId);
    if (TServiceStore::Exec(q))
        while (q.next())
            list << TTeamMembership{ATeamId, q.value(0).toLongLong(),
                                    UOperationTypes::RoleFromText(q.value(1).toString(), UOperationTypes::rtService),
                                    q.value(2).toLongLong()};
    return list;
}

// The insert fails for an account that is already in a team, because account_id is the primary
// key; this holds even if two requests both passed an earlier membership check. It opens no
// transaction of its own, so CreateTeam can include it in one.
bool TTeamService::AddMembership(const TTeamMembership &AMember)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO team_members (account_id, team_id, role, group_id, joined_at) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(AMember.AccountId);
    q.addBindValue(AMember.TeamId);
    q.addBindValue(UOperationTypes::RoleToText(AMember.Role, UOperationTypes::rtService));
    q.addBindValue(AMember.GroupId);
    q.addBindValue(FCore.Now());
    return TServiceStore::Exec(q);
}

// The team has to match too: having been made by another team gives this one no power over the
// password. A failed query counts as no, so the password stays the member's own.
bool TTeamService::MadeByTeam(qint64 AAccountId, qint64 ATeamId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT 1 FROM team_made_accounts WHERE account_id = ? AND team_id = ?"));
    q.addBindValue(AAccountId);
    q.addBindValue(ATeamId);
    return TServiceStore::Exec(q) && q.next();
}

// The caller must first make sure that the account belongs to this team. The library share
// statements go by the account alone and would delete its shares even if no membership row
// matched.
bool TTeamService::RemoveMembership(qint64 AAccountId, qint64 ATeamId)
{
    QSqlDatabase db = FCore.Store().Database();
    // The project and library tables belong to other services and may not exist yet. Running a
    // statement on a missing table would fail and undo the whole removal, hence the check by name
    // below.
    const QStringList tables = db.tables();
    // Every right the team gave ends with the membership: contributions to
    // the team's projects with their page locks, the team's power over the
    // account's password, and library shares, which reach team members only.
    // Each statement names the account first, then the team when it has a
    // second parameter; tables of services not used yet are skipped.
    const QList<QPair<QString, QString>> statements = {
        {QString(), QStringLiteral("DELETE FROM team_members WHERE account_id = ? AND team_id = ?")},
        {QString(), QStringLiteral("DELETE FROM team_made_accounts WHERE account_id = ? AND team_id = ?")},
        {QStringLiteral("team_project_contributors"),
         QStringLiteral("DELETE FROM team_project_contributors WHERE account_id = ? AND project_id IN"
                        " (SELECT id FROM team_projects WHERE team_id = ?)")},
        {QStringLiteral("team_project_locks"),
         QStringLiteral("DELETE FROM team_project_locks WHERE account_id = ? AND project_id IN"
                        " (SELECT id FROM team_projects WHERE team_id = ?)")},
        {QStringLiteral("style_shares"), QStringLiteral("DELETE FROM style_shares WHERE account_id = ?")},
        {QStringLiteral("style_shares"),
         QStringLiteral("DELETE FROM style_shares WHERE lib_id IN (SELECT id FROM style_libs WHERE owner_id = ?)")},
        {QStringLiteral("userlib_shares"), QStringLiteral("DELETE FROM userlib_shares WHERE account_id = ?")},
        {QStringLiteral("userlib_shares"),
         QStringLiteral("DELETE FROM userlib_shares WHERE lib_id IN (SELECT id FROM userlibs WHERE account_id = ?)")},
    };
    TServiceStore::Begin(db);
    for (const auto &[table, sql] : statements) {
        // An empty name marks the tables that EnsureSchema creates itself, which need no check.
        if (!table.isEmpty() && !tables.contains(table))
            continue;
        QSqlQuery q(db);
        q.prepare(sql);
        q.addBindValue(AAccountId);
        // The number of question marks decides what is bound. The contributors statement has two
        // and gets account and team; the style_shares statements have one and get the account. A
        // new statement must keep this order and have no third parameter.
        if (sql.count(QLatin1Char('?')) > 1)
            q.addBindValue(ATeamId);
        if (!TServiceStore::Exec(q)) {
            // One failure undoes the deletions already made, so an account never leaves the team
            // while keeping some of its rights, nor loses them while staying a member.
            TServiceStore::Rollback(db);
            return false;
        }
    }
    return TServiceStore::Commit(db);
}

// Checks no permission and does not protect the owner's role; callers decide that first. The
// result tells whether the statement ran, not whether a row changed.
bool TTeamService::SetRole(qint64 AAccountId, TEnterpriseRole ARole)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("UPDATE team_members SET role = ? WHERE account_id = ?"));
    q.addBindValue(UOperationTypes::RoleToText(ARole, UOperationTypes::rtService));
    q.addBindValue(AAccountId);
    return TServiceStore::Exec(q);
}

// Stores the group id as given, with 0 for no group. Whether the group is one of the member's team
// has to be checked before with GroupBelongs, as the table itself does not enforce it.
bool TTeamService::SetGroup(qint64 AAccountId, qint64 AGroupId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("UPDATE team_members SET group_id = ? WHERE account_id = ?"));
    q.addBindValue(AGroupId);
    q.addBindValue(AAccountId);
    return TServiceStore::Exec(q);
}

bool TTeamService::GroupBelongs(qint64 AGroupId, qint64 ATeamId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM team_groups WHERE id = ? AND team_id = ?"));
    q.addBindValue(AGroupId);
    q.addBindValue(ATeamId);
    // COUNT gives one row even when nothing matches, so the number must be looked at and not just
    // the presence of a row. A failed query counts as not belonging.
    return TServiceStore::Exec(q) && q.next() && q.value(0).toInt() > 0;
}

QString TTeamService::GroupName(qint64 AGroupId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT name FROM team_groups WHERE id = ?"));
    q.addBindValue(AGroupId);
    return TServiceStore::Exec(q) && q.next() ? q.value(0).toString() : QString();
}

// Checks the name and the owner first, then stores the team and the owner's membership as one
// step. The owner is named by e-mail address and must already have an account. The reply carries
// the new id and the first invitation code.
TServiceResult TTeamService::CreateTeam(const QString &AName, const QString &AOwnerEmail)
{
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not read its teams."));
    const QString name = AName.trimmed();
    if (name.isEmpty() || name.size() > 200)
        return TServiceResult::Fail(scFailed, QStringLiteral("A team needs a name of at most 200 characters."));
    const std::optional<TAccount> owner = FCore.Store().AccountByEmail(AOwnerEmail);
    if (!owner)
        return TServiceResult::Fail(scFailed, QStringLiteral("No such account."));
    // An account holds one membership, so someone who already belongs to a team cannot own a new
    // one.
    if (Membership(owner->Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("The account is in a team already."));
    TTeamRecord t;
    t.Id = NextId(QStringLiteral("teams"));
    t.Name = name;
    t.OwnerId = owner->Id;
    t.InviteCode = QString::fromLatin1(RandomBytes(12).toHex());
    t.CreatedAt = FCore.Now();
    QSqlDatabase db = FCore.Store().Database();
    TServiceStore::Begin(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO teams (id, name, phone, homepage, owner_id, invite_code, created_at)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(t.Id);
    q.addBindValue(t.Name);
    // Phone and homepage start empty rather than NULL, which their columns would refuse; the
    // homepage can be set later by the update request.
    q.addBindValue(QStringLiteral(""));
    q.addBindValue(QStringLiteral(""));
    q.addBindValue(t.OwnerId);
    q.addBindValue(t.InviteCode);
    q.addBindValue(t.CreatedAt);
    // If the membership cannot be stored, the rollback takes the team row away again. Otherwise a
    // team would remain that nobody is in and whose owner_id names a non-member.
    if (!TServiceStore::Exec(q) || !AddMembership({t.Id, owner->Id, erOwner, 0})) {
        TServiceStore::Rollback(db);
        return TServiceResult::Fail(scFailed, QStringLiteral("The team could not be stored."));
    }
    TServiceStore::Commit(db);
    return {scOk, QString(), QJsonObject{{"id", t.Id}, {"code", t.InviteCode}}};
}

// Adds role and group to the user object and the team to the payload around it. Both are left
// untouched when the account has no team, so a client sees the absence of these fields rather than
// empty ones.
void TTeamService::AddUserTeamFields(qint64 AAccountId, QJsonObject &AUser, QJsonObject &APayload)
{
    const std::optional<TTeamMembership> m = Membership(AAccountId);
    if (!m)
        return;
    const std::optional<TTeamRecord> t = Team(m->TeamId);
    if (!t)
        return;
    AUser.insert(QStringLiteral("teamRole"), UOperationTypes::RoleToText(m->Role, UOperationTypes::rtService));
    AUser.insert(QStringLiteral("teamGroup"), m->GroupId);
    APayload.insert(QStringLiteral("team"), QJsonObject{{"id", t->Id}, {"name", t->Name}, {"homepage", t->HomePage}});
}

TServiceResult TTeamService::Answer(const QString &AEndpoint, const TServiceRequest &ARequest,
                                    const TClientInfo &AClient)
{
    // Helpers such as Members, GroupBelongs and SetRole query without creating the tables, so this
    // has to come before any branch.
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not read its teams."));
    const std::optional<TAccount> caller = FCore.Authenticate(ARequest.Token());
    if (!caller)
        return TServiceResult::Fail(scRefused, QStringLiteral("Please log in again."));

    // Joining is handled before the membership is loaded, since the caller has none yet and would
    // be turned away below.
    if (AEndpoint == QLatin1String("/team/join")) {
        if (Membership(caller->Id))
            return TServiceResult::Fail(scFailed, QStringLiteral("You are in a team already."));
        const QString code = ARequest.Value(QStringLiteral("code")).trimmed();
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("SELECT id FROM teams WHERE invite_code = ?"));
        q.addBindValue(code);
        // An empty code is refused before the query runs. The query must have been stepped to its
        // row here, because the lines below read the team id from it.
        if (code.isEmpty() || !TServiceStore::Exec(q) || !q.next())
            return TServiceResult::Fail(scFailed, QStringLiteral("The invitation link is not valid."));
        // An expired code stays in the team's row until someone asks for a new link, so the lookup
        // alone would still accept it. Joining does not use the code up: several accounts can join
        // with the same link until it expires or is replaced.
        if (FCore.Now() - InviteIssuedAt(q.value(0).toLongLong()) >= KTeamInviteLifetime)
            return TServiceResult::Fail(scFailed, QStringLiteral("The invitation link has expired."));
        // Whoever joins through the link is a member; the owner or an admin
        // changes that.
        if (!AddMembership({q.value(0).toLongLong(), caller->Id, erMember, 0}))
            return TServiceResult::Fail(scFailed, QStringLiteral("The team could not be joined."));
        return {};
    }

    // The role is read from the database for each request, so a promotion or demotion takes effect
    // with the member's next request, without a new login.
    const std::optional<TTeamMembership> me = Membership(caller->Id);
    if (!me)
        return TServiceResult::Fail(scFailed, QStringLiteral("You are not in a team."));
    // A membership whose team row cannot be loaded is answered as if there were none.
    const std::optional<TTeamRecord> team = Team(me->TeamId);
    if (!team)
        return TServiceResult::Fail(scFailed, QStringLiteral("You are not in a team."));

    // The member a request acts on, in the caller's team.
    auto target = [&]() -> std::optional<TTeamMembership> {
        const std::optional<qint64> id = TeamId(ARequest, QStringLiteral("userID"));
        if (!id)
            return std::nullopt;
        const std::optional<TTeamMembership> m = Membership(*id);
        // A member of another team gives the same result as an unknown id. This keeps one team
        // from acting on another's members, and the reply does not reveal that the account exists.
        return m && m->TeamId == me->TeamId ? m : std::nullopt;
    };
    const TServiceResult noMember = TServiceResult::Fail(scFailed, QStringLiteral("No such member."));

    // Any member may read this list; the permission table is not asked.
    if (AEndpoint == QLatin1String("/team/members")) {
        QJsonArray list;
        for (const TTeamMembership &m : Members(me->TeamId)) {
            const std::optional<TAccount> a = FCore.Store().AccountById(m.AccountId);
            // A membership without a readable account is skipped, so the list can be shorter than
            // the number of membership rows.
            if (!a)
                continue;
            list.append(QJsonObject{{"id", a->Id},
                                    {"name", a->Name},
                                    {"email", a->Email},
                                    {"teamRole", UOperationTypes::RoleToText(m.Role, UOperationTypes::rtService)},
                                    {"teamGroup", m.GroupId},
                                    {"teamGroupName", m.GroupId > 0 ? GroupName(m.GroupId) : QString()}});
        }
        return {scOk, QString(), list};
    }
    // Like the member list, this is open to each role. A failed query gives an empty list, not an
    // error.
    if (AEndpoint == QLatin1String("/group/getgroups")) {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("SELECT id, name FROM team_groups WHERE team_id = ? ORDER BY id"));
        q.addBindValue(me->TeamId);
        QJsonArray list;
        if (TServiceStore::Exec(q))
            while (q.next())
                list.append(QJsonObject{{"id", q.value(0).toLongLong()}, {"name", q.value(1).toString()}});
        return {scOk, QString(), list};
    }
    if (AEndpoint == QLatin1String("/team/invitationlink")) {
        // Handing out a link lets people into the team, so it needs the same right as creating a
        // member. The check also comes before CurrentInviteCode, which may replace the code.
        if (!TeamTable().HaveTeamPermission(me->Role, soMemberAdd))
            return TeamRefused();
        const QString code = CurrentInviteCode(me->TeamId);
        if (code.isEmpty())
            return TServiceResult::Fail(scFailed, QStringLiteral("Not stored."));
        return {scOk, QString(), InvitationLink(AClient.PublicBase, code)};
    }
    if (AEndpoint == QLatin1String("/team/updateteam")) {
        if (!TeamTable().HaveTeamPermission(me->Role, soCompanyEditInfo))
            return TeamRefused();
        const QString name = ARequest.Value(QStringLiteral("name")).trimmed();
        const QString homepage = ARequest.Value(QStringLiteral("homepage")).trimmed();
        // An empty homepage is accepted and clears the stored one, whereas the name must not be
        // empty. The limits of 200 and 500 match the column widths.
        if (name.isEmpty() || name.size() > 200 || homepage.size() > 500)
            return TServiceResult::Fail(scFailed, QStringLiteral("The company name is not valid."));
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("UPDATE teams SET name = ?, homepage = ? WHERE id = ?"));
        q.addBindValue(name);
        q.addBindValue(TeamText(homepage));
        q.addBindValue(me->TeamId);
        return TServiceStore::Exec(q) ? TServiceResult() : TServiceResult::Fail(scFailed, QStringLiteral("Not stored."));
    }
    if (AEndpoint == QLatin1String("/team/createmember")) {
        if (!TeamTable().HaveTeamPermission(me->Role, soMemberAdd))
            return TeamRefused();
        // A missing or unreadable number is treated as 0, and RoleFromNumber settles which role
        // that is. The role checks below run on the converted role, not on the number sent.
        const std::optional<qint64> number = TeamId(ARequest, QStringLiteral("role"));
        const TEnterpriseRole role = UOperationTypes::RoleFromNumber(number.value_or(0));
        // Nobody is made owner, and only who may make admins makes one.
        if (role == erOwner || (role == erAdmin && !TeamTable().HaveTeamPermission(me->Role, soMemberSetAdmin)))
            return TeamRefused();
        // A missing, unreadable, zero or negative group means none. A positive one has to be a
        // group of the caller's team, or the member would point into another team.
        const qint64 group = TeamId(ARequest, QStringLiteral("groupID")).value_or(0);
        if (group > 0 && !GroupBelongs(group, me->TeamId))
            return TServiceResult::Fail(scFailed, QStringLiteral("No such group."));
        const QString email = ARequest.Value(QStringLiteral("email")).trimmed();
        if (FCore.Store().AccountByEmail(email))
            return TServiceResult::Fail(scFailed, QStringLiteral("This e-mail address is taken."));
        const TServiceResult made = FCore.AddAccount(email, ARequest.Value(QStringLiteral("password")),
                                                     ARequest.Value(QStringLiteral("name")));
        // The core's own refusal is passed on unchanged, so the client learns its reason.
        if (made.Code != scOk)
            return made;
        // The account is read back by its address because its id is needed for the membership and
        // the mark.
        const std::optional<TAccount> account = FCore.Store().AccountByEmail(email);
        if (!account || !AddMembership({me->TeamId, account->Id, role, group > 0 ? group : 0}))
            return TServiceResult::Fail(scFailed, QStringLiteral("The member could not be stored."));
        // This mark is what MadeByTeam looks for, and it lets the team set the password later.
        // Accounts that join through a link get none. REPLACE takes over a row that is already
        // there for the same account.
        QSqlQuery mark(FCore.Store().Database());
        mark.prepare(QStringLiteral("INSERT OR REPLACE INTO team_made_accounts (account_id, team_id) VALUES (?, ?)"));
        mark.addBindValue(account->Id);
        mark.addBindValue(me->TeamId);
        if (!TServiceStore::Exec(mark))
            return TServiceResult::Fail(scFailed, QStringLiteral("The member could not be stored."));
        return {scOk, QString(),
                QJsonObject{{"id", account->Id}, {"name", account->Name}, {"role", UOperationTypes::RoleToNumber(role)}}};
    }
    if (AEndpoint == QLatin1String("/group/addgroup")) {
        if (!TeamTable().HaveTeamPermission(me->Role, soGroupAdd))
            return TeamRefused();
        const QString name = ARequest.Value(QStringLiteral("name")).trimmed();
        if (name.isEmpty() || name.size() > 200)
            return TServiceResult::Fail(scFailed, QStringLiteral("A group needs a name of at most 200 characters."));
        const qint64 id = NextId(QStringLiteral("team_groups"));
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("INSERT INTO team_groups (id, team_id, name) VALUES (?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(me->TeamId);
        q.addBindValue(name);
        if (!TServiceStore::Exec(q))
            return TServiceResult::Fail(scFailed, QStringLiteral("The group could not be stored."));
        // The data of the reply is the bare id, not an object.
        return {scOk, QString(), id};
    }
    if (AEndpoint == QLatin1String("/group/removegroup")) {
        if (!TeamTable().HaveTeamPermission(me->Role, soGroupRemove))
            return TeamRefused();
        // The value is named "group" here, while creating a member and setting a group read
        // "groupID".
        const qint64 group = TeamId(ARequest, QStringLiteral("group")).value_or(0);
        if (group <= 0 || !GroupBelongs(group, me->TeamId))
            return TServiceResult::Fail(scFailed, QStringLiteral("No such group."));
        QSqlDatabase db = FCore.Store().Database();
        TServiceStore::Begin(db);
        QSqlQuery clear(db), drop(db);
        // Members are moved to no group before the group goes, both in one transaction. NextId can
        // give the same id to a later group, and members still pointing to it would then silently
        // land in that group.
        clear.prepare(QStringLiteral("UPDATE team_members SET group_id = 0 WHERE group_id = ? AND team_id = ?"));
        clear.addBindValue(group);
        clear.addBindValue(me->TeamId);
        // The id alone is enough here because GroupBelongs has already tied the group to the
        // caller's team.
        drop.prepare(QStringLiteral("DELETE FROM team_groups WHERE id = ?"));
        drop.addBindValue(group);
        if (!TServiceStore::Exec(clear) || !TServiceStore::Exec(drop)) {
            TServiceStore::Rollback(db);
            return TServiceResult::Fail(scFailed, QStringLiteral("The group could not be removed."));
        }
        TServiceStore::Commit(db);
        return {};
    }

    // The rest act on one member.
    const std::optional<TTeamMembership> other = target();
    if (!other)
        return noMember;
    // Moving oneself between groups and changing one's own password follow looser rules than doing
    // so to others.
    const bool self = other->AccountId == me->AccountId;

    if (AEndpoint == QLatin1String("/user/setgroup")) {
        // The caller's own role must allow group membership changes in each case. For somebody
        // else, the table must also allow editing towards that person's role.
        const bool allowed = TeamTable().HaveTeamPermission(me->Role, soGroupMember)
                             && (self || TeamTable().HaveTeamPermisionToOther(me->Role, other->Role, soGroupEditInfo));
        if (!allowed)
            return TeamRefused();
        const qint64 group = TeamId(ARequest, QStringLiteral("groupID")).value_or(0);
        if (group > 0 && !GroupBelongs(group, me->TeamId))
            return TServiceResult::Fail(scFailed, QStringLiteral("No such group."));
        // Negative ids are stored as 0, so the column holds either no group or a group checked
        // above.
        return SetGroup(other->AccountId, std::max<qint64>(group, 0)) ? TServiceResult()
                                                                       : TServiceResult::Fail(scFailed, QStringLiteral("Not stored."));
    }
    if (AEndpoint == QLatin1String("/team/removemember")) {
        // Both rules are needed: a caller may have the right to remove members in general and
        // still not towards a certain role.
        if (!TeamMayActOn(me->Role, other->Role, soMemberRemove))
            return TeamRefused();
        return RemoveMembership(other->AccountId, me->TeamId)
                   ? TServiceResult()
                   : TServiceResult::Fail(scFailed, QStringLiteral("Not removed."));
    }
    if (AEndpoint == QLatin1String("/team/setadmin")) {
        if (!TeamMayActOn(me->Role, other->Role, soMemberSetAdmin))
            return TeamRefused();
        return SetRole(other->AccountId, erAdmin) ? TServiceResult()
                                                  : TServiceResult::Fail(scFailed, QStringLiteral("Not stored."));
    }
    if (AEndpoint == QLatin1String("/team/removeadmin")) {
        // The branch sets the role to member whatever it was before, so without this test it would
        // raise a guest to member or turn an owner into one.
        if (other->Role != erAdmin)
            return TServiceResult::Fail(scFailed, QStringLiteral("The member is no admin."));
        if (!TeamMayActOn(me->Role, other->Role, soMemberRemoveAdmin))
            return TeamRefused();
        return SetRole(other->AccountId, erMember) ? TServiceResult()
                                                   : TServiceResult::Fail(scFailed, QStringLiteral("Not stored."));
    }
    // A role change: making an admin or taking the admin role away needs
    // those rules; between member and guest editing the member is enough.
    auto mayChangeRole = [&](TEnterpriseRole ANew) {
        // The order of the tests matters. An unchanged role passes without asking the table, which
        // lets an update that sends no role go through. Ownership can then be neither given nor
        // taken. Admin to guest is decided by soMemberRemoveAdmin, member to admin by
        // soMemberSetAdmin, and member to guest falls through to soMemberEditInfo.
        if (ANew == other->Role)
            return true;
        if (ANew == erOwner || other->Role == erOwner)
            return false;
        if (ANew == erAdmin)
            return TeamMayActOn(me->Role, other->Role, soMemberSetAdmin);
        if (other->Role == erAdmin)
            return TeamMayActOn(me->Role, other->Role, soMemberRemoveAdmin);
        return TeamMayActOn(me->Role, other->Role, soMemberEditInfo);
    };
    if (AEndpoint == QLatin1String("/team/setrole")) {
        // The role arrives as text here, not as a number as in the create and update requests.
        // Unknown text gives none and is refused instead of being mapped to some role.
        const auto role = UOperationTypes::KnownRoleFromText(ARequest.Value(QStringLiteral("role")),
                                                             UOperationTypes::rtService);
        if (!role)
            return TServiceResult::Fail(scFailed, QStringLiteral("Unknown role."));
        if (!mayChangeRole(*role))
            return TeamRefused();
        return SetRole(other->AccountId, *role) ? TServiceResult()
                                                : TServiceResult::Fail(scFailed, QStringLiteral("Not stored."));
    }
    if (AEndpoint == QLatin1String("/team/updatemember")) {
        // Editing rights are needed for any part of the update; a change of role must pass its own
        // rules on top of that.
        if (!TeamMayActOn(me->Role, other->Role, soMemberEditInfo))
            return TeamRefused();
        const std::optional<qint64> number = TeamId(ARequest, QStringLiteral("role"));
        // Without a readable number the current role is kept, and the role check below then passes
        // as unchanged.
        const TEnterpriseRole role = number ? UOperationTypes::RoleFromNumber(*number) : other->Role;
        if (!mayChangeRole(role))
            return TeamRefused();
        // Name and password are optional: an empty one leaves the stored value as it is. The name
        // is trimmed, but the password is taken exactly as sent, because blanks can be part of it.
        const QString name = ARequest.Value(QStringLiteral("name")).trimmed();
        if (!name.isEmpty() && !TServiceCore::IsValidName(name))
            return TServiceResult::Fail(scFailed, QStringLiteral("The name is not valid."));
        const QString password = ARequest.Value(QStringLiteral("password"));
        const std::optional<TAccount> account = FCore.Store().AccountById(other->AccountId);
        if (!account)
            return noMember;
        // A password is the team's to set only on an account the team made;
        // one that registered itself is its owner's alone.
        if (!password.isEmpty() && !self && !MadeByTeam(account->Id, me->TeamId))
            return TServiceResult::Fail(scTeamRefused, KTeamNoPasswordText);
        // The password is written first because its rules can still refuse it; returning here
        // leaves name and role as they were.
        if (!password.isEmpty()) {
            const TServiceResult r = FCore.SetPassword(account->Email, password);
            if (r.Code != scOk)
                return r;
        }
        if (!name.isEmpty())
            FCore.Store().SetName(account->Id, name);
        return SetRole(other->AccountId, role) ? TServiceResult()
                                               : TServiceResult::Fail(scFailed, QStringLiteral("Not stored."));
    }
    // A path without a branch gets here only if the request also named a member of the team;
    // otherwise the reply above about the missing member comes first.
    return TServiceResult::Fail(scFailed, QStringLiteral("Unknown request."));
}

} // namespace brimservice
