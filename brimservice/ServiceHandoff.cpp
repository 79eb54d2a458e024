/*
 * Lets the members of a team share uploaded project files, behind tokens of its own. Requests
 * enter through Call: SignIn trades a product login for a bearer token, and the other operations
 * run only after Authenticate has turned that token back into an account, then check IsMember for
 * the team concerned. Import stores a project's file with its MD5, which ShouldUpdate later
 * compares with the client's. ViewCode hands out a short-lived code, and Page, which takes no
 * bearer token, exchanges it for an HTML page. Tokens and codes are stored only as digests.
 * EnsureSchema must have made the tables before any query runs.
 */
#include "ServiceHandoff.h"

#include "ServiceCrypto.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimservice {

namespace {

// A null QString would be bound as NULL, which the NOT NULL text columns reject. Sets have no app
// type and new projects no hash or file key, so such texts do come here.
QVariant HandoffText(const QString &AText)
{
    return QVariant(AText.isNull() ? QStringLiteral("") : AText);
}

// Shared by the selects of App and Apps and the insert of AddApp. HandoffReadApp reads these
// columns by position and AddApp binds its values in the same order, so a change here has to be
// made in both.
const char *const KHandoffAppColumns =
    "id, team_id, parent_id, name, is_set, app_type, is_public, client_hash, file_key, file_bytes, updated_at";

// The query must already stand on a row; the callers move it there with next().
THandoffApp HandoffReadApp(const QSqlQuery &AQuery)
{
    THandoffApp a;
    int i = 0;
    a.Id = AQuery.value(i++).toString();
    a.TeamId = AQuery.value(i++).toString();
    a.ParentId = AQuery.value(i++).toString();
    a.Name = AQuery.value(i++).toString();
    a.IsSet = AQuery.value(i++).toInt() != 0;
    a.AppType = AQuery.value(i++).toString();
    a.IsPublic = AQuery.value(i++).toInt() != 0;
    a.ClientHash = AQuery.value(i++).toString();
    a.FileKey = AQuery.value(i++).toString();
    a.FileBytes = AQuery.value(i++).toLongLong();
    a.UpdatedAt = AQuery.value(i++).toLongLong();
    return a;
}

// A set carries its children under "appSets", found by searching the whole team list for its id,
// and sets inside sets are handled by recursion. This ends because AddApp takes only an existing
// set as parent and gives the new entry a fresh id, so no set can contain itself.
QJsonObject HandoffAppJson(const THandoffApp &AApp, const QList<THandoffApp> &AAll)
{
    QJsonObject o{{"_id", AApp.Id}, {"name", AApp.Name}, {"isAppSet", AApp.IsSet}};
    if (AApp.IsSet) {
        QJsonArray children;
        for (const THandoffApp &c : AAll)
            if (c.ParentId == AApp.Id)
                children.append(HandoffAppJson(c, AAll));
        o.insert(QStringLiteral("appSets"), children);
    } else {
        o.insert(QStringLiteral("appType"), AApp.AppType);
        o.insert(QStringLiteral("isPublic"), AApp.IsPublic);
    }
    return o;
}

// Both texts are escaped, since a project name is typed by users. The two-argument arg() fills
// both places in one pass, so a project named "Plan %2" keeps its "%2" instead of having the
// paragraph put there.
QByteArray HandoffPageHtml(const QString &ATitle, const QString &AText)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;max-width:40em;margin:3em auto;color:#333}</style>"
                          "</head><body><h1>%1</h1><p>%2</p></body></html>\n")
        .arg(ATitle.toHtmlEscaped(), AText.toHtmlEscaped())
        .toUtf8();
}

// scRefused stands for login trouble here and tells the client to sign in again; a missing
// membership or project gives scFailed instead.
TServiceResult HandoffRefused()
{
    return TServiceResult::Fail(scRefused, QStringLiteral("Please sign in again."));
}

} // namespace

THandoffService::THandoffService(TServiceCore &ACore) : FCore(ACore) {}

// Runs its statements until they have succeeded once; after that FSchemaReady makes each call a
// plain test, so methods can call it freely at their start.
bool THandoffService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS handoff_sessions (digest VARCHAR(64) PRIMARY KEY,"
                       " account_id BIGINT NOT NULL, expires_at BIGINT NOT NULL, session_digest VARCHAR(64) NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS handoff_teams (id VARCHAR(24) PRIMARY KEY,"
                       " name VARCHAR(200) NOT NULL, personal_of BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS handoff_members (team_id VARCHAR(24) NOT NULL,"
                       " account_id BIGINT NOT NULL, PRIMARY KEY (team_id, account_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS handoff_apps (id VARCHAR(24) PRIMARY KEY, team_id VARCHAR(24) NOT NULL,"
                       " parent_id VARCHAR(24) NOT NULL, name VARCHAR(200) NOT NULL, is_set INTEGER NOT NULL,"
                       " app_type VARCHAR(20) NOT NULL, is_public INTEGER NOT NULL, client_hash VARCHAR(32) NOT NULL,"
                       " file_key VARCHAR(200) NOT NULL, file_bytes BIGINT NOT NULL, updated_at BIGINT NOT NULL,"
                       " added_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS handoff_codes (digest VARCHAR(64) PRIMARY KEY,"
                       " app_id VARCHAR(24) NOT NULL, expires_at BIGINT NOT NULL)"),
    };
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so the session column is asked
    // for separately. Authenticate selects that column and would fail without it.
    if (!FCore.Store().ExecAll(statements) || !FCore.EnsureSessionColumn(QStringLiteral("handoff_sessions")))
        return false;
    FSchemaReady = true;
    return true;
}

// Turns the bearer token of a request into its account. A missing header, an unknown or expired
// token and a failed query all give none, so the caller cannot tell them apart.
std::optional<TAccount> THandoffService::Authenticate(const TServiceRequest &ARequest)
{
    const QByteArray header = ARequest.Header("Authorization").trimmed();
    if (!header.startsWith("Bearer ") || !EnsureSchema())
        return std::nullopt;
    // "Bearer " is seven characters long, and the rest is the token.
    const QString token = QString::fromLatin1(header.mid(7)).trimmed();
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT account_id, expires_at, session_digest FROM handoff_sessions WHERE digest = ?"));
    // Only the digest was stored by SignIn, so the token has to be digested the same way to be
    // found.
    q.addBindValue(TokenDigest(token));
    // The end time itself no longer counts: a token that expires at 5000 is refused when the clock
    // reads 5000.
    if (!TServiceStore::Exec(q) || !q.next() || q.value(1).toLongLong() <= FCore.Now())
        return std::nullopt;
    // It lives only as long as the login it was signed in with.
    return FCore.AccountOfSession(q.value(2).toString(), q.value(0).toLongLong());
}

// A failed query counts as no membership. The tables are not made here: Call has done so before
// its handlers run, and AddMember goes through Teams first.
bool THandoffService::IsMember(const QString &ATeamId, qint64 AAccountId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT 1 FROM handoff_members WHERE team_id = ? AND account_id = ?"));
    q.addBindValue(ATeamId);
    q.addBindValue(AAccountId);
    return TServiceStore::Exec(q) && q.next();
}

std::optional<THandoffApp> THandoffService::App(const QString &AId)
{
    if (!EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT %1 FROM handoff_apps WHERE id = ?").arg(QLatin1String(KHandoffAppColumns)));
    q.addBindValue(AId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    return HandoffReadApp(q);
}

// Finds the account's own team or makes it, so SignIn can always name a default team when this
// succeeds. Making it takes three steps: a plain team, the mark in personal_of, and the membership
// that IsMember will look for.
std::optional<THandoffTeam> THandoffService::PersonalTeam(const TAccount &AAccount)
{
    if (!EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    // Plain teams have 0 in personal_of, so a match on the account id can only be a personal one.
    q.prepare(QStringLiteral("SELECT id, name FROM handoff_teams WHERE personal_of = ?"));
    q.addBindValue(AAccount.Id);
    if (TServiceStore::Exec(q) && q.next())
        return THandoffTeam{q.value(0).toString(), q.value(1).toString(), AAccount.Id};
    QString error;
    std::optional<THandoffTeam> team = AddTeam(QStringLiteral("Personal"), &error);
    if (!team)
        return std::nullopt;
    QSqlQuery u(FCore.Store().Database());
    u.prepare(QStringLiteral("UPDATE handoff_teams SET personal_of = ? WHERE id = ?"));
    u.addBindValue(AAccount.Id);
    u.addBindValue(team->Id);
    if (!TServiceStore::Exec(u) || !AddMember(team->Id, AAccount.Email, &error))
        return std::nullopt;
    team->PersonalOf = AAccount.Id;
    return team;
}

// AError must point to a string, as it is written without a test whenever none is returned. The
// length limit applies to the trimmed name and matches the VARCHAR(200) column.
std::optional<THandoffTeam> THandoffService::AddTeam(const QString &AName, QString *AError)
{
    const QString name = AName.trimmed();
    if (name.isEmpty() || name.size() > 200 || !EnsureSchema()) {
        *AError = QStringLiteral("a team needs a name of at most 200 characters");
        return std::nullopt;
    }
    THandoffTeam team{NewObjectId(), name, 0};
    QSqlQuery q(FCore.Store().Database());
    // Each team starts as a shared one with personal_of 0; PersonalTeam sets the owner afterwards.
    q.prepare(QStringLiteral("INSERT INTO handoff_teams (id, name, personal_of) VALUES (?, ?, 0)"));
    q.addBindValue(team.Id);
    q.addBindValue(team.Name);
    if (!TServiceStore::Exec(q)) {
        *AError = QStringLiteral("the team could not be stored");
        return std::nullopt;
    }
    return team;
}

// Adding a member twice succeeds without a second row. AError must not be null and is set only on
// failure.
bool THandoffService::AddMember(const QString &ATeamId, const QString &AEmail, QString *AError)
{
    const std::optional<TAccount> account = FCore.Store().AccountByEmail(AEmail);
    if (!account) {
        *AError = QStringLiteral("no account %1").arg(AEmail);
        return false;
    }
    bool known = false;
    // handoff_members has no foreign key to the teams, so an unknown team id would otherwise be
    // stored without complaint.
    for (const THandoffTeam &t : Teams())
        known = known || t.Id == ATeamId;
    if (!known) {
        *AError = QStringLiteral("no team %1").arg(ATeamId);
        return false;
    }
    // The pair of team and account is the primary key, so inserting it again would fail.
    if (IsMember(ATeamId, account->Id))
        return true;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO handoff_members (team_id, account_id) VALUES (?, ?)"));
    q.addBindValue(ATeamId);
    q.addBindValue(account->Id);
    if (!TServiceStore::Exec(q)) {
        *AError = QStringLiteral("the member could not be stored");
        return false;
    }
    return true;
}

// Adds a project or, with AIsSet, a set that can hold others; an empty AParentId puts it at the
// top level. It does not look at who is asking, so CreateApp checks the membership before calling
// it.
std::optional<THandoffApp> THandoffService::AddApp(const QString &ATeamId, const QString &AName, bool AIsSet,
                                                   const QString &AParentId, QString *AError)
{
    const QString name = AName.trimmed();
    if (name.isEmpty() || name.size() > 200 || !EnsureSchema()) {
        *AError = QStringLiteral("a project needs a name of at most 200 characters");
        return std::nullopt;
    }
    if (!AParentId.isEmpty()) {
        // The parent has to be a set of the same team. AppList builds its tree from the projects
        // of one team, so a child under a foreign parent would appear in neither tree.
        const std::optional<THandoffApp> parent = App(AParentId);
        if (!parent || !parent->IsSet || parent->TeamId != ATeamId) {
            *AError = QStringLiteral("no project set %1 in that team").arg(AParentId);
            return std::nullopt;
        }
    }
    THandoffApp a;
    a.Id = NewObjectId();
    a.TeamId = ATeamId;
    a.ParentId = AParentId;
    a.Name = name;
    a.IsSet = AIsSet;
    // A project starts as "web" until CreateApp writes the requested type; a set has none.
    a.AppType = AIsSet ? QString() : QStringLiteral("web");
    a.UpdatedAt = FCore.Now();
    // Projects list in the order they were added, also within one millisecond.
    QSqlQuery last(FCore.Store().Database());
    // MAX over an empty table still returns one row, holding NULL, hence the isNull test. If the
    // clock reads 1000 and the newest entry also has 1000, the new one gets 1001.
    last.prepare(QStringLiteral("SELECT MAX(added_at) FROM handoff_apps"));
    if (TServiceStore::Exec(last) && last.next() && !last.value(0).isNull())
        a.UpdatedAt = std::max(a.UpdatedAt, last.value(0).toLongLong() + 1);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO handoff_apps (%1, added_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QLatin1String(KHandoffAppColumns)));
    // Twelve values for twelve question marks: the eleven shared columns and then added_at.
    // UpdatedAt is bound twice because both times start equal; Import later moves only updated_at,
    // so the listing order stays.
    for (const QVariant &v : {HandoffText(a.Id), HandoffText(a.TeamId), HandoffText(a.ParentId), HandoffText(a.Name),
                              QVariant(a.IsSet ? 1 : 0), HandoffText(a.AppType), QVariant(a.IsPublic ? 1 : 0),
                              HandoffText(a.ClientHash), HandoffText(a.FileKey), QVariant(a.FileBytes),
                              QVariant(a.UpdatedAt), QVariant(a.UpdatedAt)})
        q.addBindValue(v);
    if (!TServiceStore::Exec(q)) {
        *AError = QStringLiteral("the project could not be stored");
        return std::nullopt;
    }
    return a;
}

QList<THandoffTeam> THandoffService::Teams()
{
    QList<THandoffTeam> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, name, personal_of FROM handoff_teams ORDER BY name, id"));
    if (TServiceStore::Exec(q))
        while (q.next())
            list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
    return list;
}

// Returns sets and projects in one flat list in the order they were added; the nesting is left to
// HandoffAppJson. An empty list can also mean that the query failed.
QList<THandoffApp> THandoffService::Apps(const QString &ATeamId)
{
    QList<THandoffApp> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT %1 FROM handoff_apps WHERE team_id = ? ORDER BY added_at, id")
                  .arg(QLatin1String(KHandoffAppColumns)));
    q.addBindValue(ATeamId);
    if (TServiceStore::Exec(q))
        while (q.next())
            list.append(HandoffReadApp(q));
    return list;
}

// Picks the operation by the path alone; only the sign-in looks at the HTTP method. The paths here
// have no leading slash.
TServiceResult THandoffService::Call(const QString &APath, const TServiceRequest &ARequest)
{
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service cannot reach its records."));
    // Has to come before Authenticate, because a client that signs in has no bearer token yet.
    if (APath == QLatin1String("user/signin"))
        return ARequest.Method == "POST" ? SignIn(ARequest)
                                         : TServiceResult::Fail(scFailed, QStringLiteral("Sign in with POST."));
    const std::optional<TAccount> account = Authenticate(ARequest);
    if (!account)
        return HandoffRefused();
    // Project ids are 24 lowercase hex digits, so an id of another form never reaches a query and
    // ends as "No such operation."
    static const QRegularExpression appPath(QStringLiteral("^app/([0-9a-f]{24})/(shouldUpdate|importFromBrimlakeBL|viewCode)$"));
    if (APath == QLatin1String("team"))
        return TeamList(*account);
    // "app/all/" is eight characters long; what follows is the team id, which AppList checks by
    // membership.
    if (APath.startsWith(QLatin1String("app/all/")))
        return AppList(*account, APath.mid(8));
    if (APath == QLatin1String("app/") || APath == QLatin1String("app"))
        return CreateApp(*account, ARequest);
    const QRegularExpressionMatch m = appPath.match(APath);
    if (m.hasMatch()) {
        if (m.captured(2) == QLatin1String("shouldUpdate"))
            return ShouldUpdate(*account, m.captured(1), ARequest);
        if (m.captured(2) == QLatin1String("viewCode"))
            return ViewCode(*account, m.captured(1));
        // The pattern allows three words and two are handled above, so this is
        // importFromBrimlakeBL. A word added to the pattern needs its own branch before this line.
        return Import(*account, m.captured(1), ARequest);
    }
    return TServiceResult::Fail(scFailed, QStringLiteral("No such operation."));
}

TServiceResult THandoffService::SignIn(const TServiceRequest &ARequest)
{
    // The product account signs in with its own login token, never a password.
    const std::optional<TAccount> account = FCore.Authenticate(ARequest.Value(QStringLiteral("token")));
    // The e-mail has to belong to the account of the token. Both sides go through EmailKey, so
    // they are compared in the form the store uses for its keys.
    if (!account || TServiceStore::EmailKey(account->Email) != TServiceStore::EmailKey(ARequest.Value(QStringLiteral("email"))))
        return TServiceResult::Fail(scRefused, QStringLiteral("The account could not be signed in."));
    // Made before the session, so a client that gets a token also gets its default team id.
    const std::optional<THandoffTeam> personal = PersonalTeam(*account);
    if (!personal)
        return TServiceResult::Fail(scFailed, QStringLiteral("The service cannot reach its records."));
    // The plain token exists only in this answer; the table gets its digest, so it cannot be read
    // back later.
    const QString token = NewToken();
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO handoff_sessions (digest, account_id, expires_at, session_digest)"
                             " VALUES (?, ?, ?, ?)"));
    q.addBindValue(TokenDigest(token));
    q.addBindValue(account->Id);
    q.addBindValue(FCore.Now() + TokenLifetimeMs);
    // Ties the session to the login token it came from. Authenticate passes this digest to
    // AccountOfSession together with the account id.
    q.addBindValue(TokenDigest(ARequest.Value(QStringLiteral("token"))));
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service cannot reach its records."));
    return TServiceResult{
        scOk, QString(),
        QJsonObject{{"token", token},
                    {"user", QJsonObject{{"id", account->Id}, {"email", account->Email},
                                         {"defaultPeltisTeamID", personal->Id}}}}};
}

// Filters the full team list by membership, with one query a team, and so keeps the name order of
// Teams.
TServiceResult THandoffService::TeamList(const TAccount &AAccount)
{
    QJsonArray teams;
    for (const THandoffTeam &t : Teams())
        if (IsMember(t.Id, AAccount.Id))
            teams.append(QJsonObject{{"id", t.Id}, {"name", t.Name}});
    return TServiceResult{scOk, QString(), teams};
}

// Only entries without a parent are put at the top; the others are reached through their sets. A
// set S holding project P gives one top entry S with P in its "appSets".
TServiceResult THandoffService::AppList(const TAccount &AAccount, const QString &ATeamId)
{
    if (!IsMember(ATeamId, AAccount.Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("You are not a member of this team."));
    const QList<THandoffApp> all = Apps(ATeamId);
    QJsonArray top;
    for (const THandoffApp &a : all)
        if (a.ParentId.isEmpty())
            top.append(HandoffAppJson(a, all));
    return TServiceResult{scOk, QString(), top};
}

// Clients can create only plain projects at the top level: the call to AddApp passes false for a
// set and an empty parent.
TServiceResult THandoffService::CreateApp(const TAccount &AAccount, const TServiceRequest &ARequest)
{
    const QString teamId = ARequest.Value(QStringLiteral("teamID"));
    if (!IsMember(teamId, AAccount.Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("You are not a member of this team."));
    const QString type = ARequest.Value(QStringLiteral("appType"));
    // Checked before AddApp, so a wrong type leaves no half-made project behind.
    if (type != QLatin1String("phone") && type != QLatin1String("web"))
        return TServiceResult::Fail(scFailed, QStringLiteral("The project type is \"phone\" or \"web\"."));
    QString error;
    std::optional<THandoffApp> app = AddApp(teamId, ARequest.Value(QStringLiteral("name")), false, QString(), &error);
    if (!app)
        return TServiceResult::Fail(scFailed, QStringLiteral("The project could not be created: %1.").arg(error));
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("UPDATE handoff_apps SET app_type = ?, is_public = ? WHERE id = ?"));
    q.addBindValue(type);
    // Only the exact text "true" makes a project public; a missing value, "1" or "True" keeps it
    // private.
    q.addBindValue(ARequest.Value(QStringLiteral("isPublic")) == QLatin1String("true") ? 1 : 0);
    q.addBindValue(app->Id);
    TServiceStore::Exec(q);
    return TServiceResult{scOk, QString(), QJsonObject{{"_id", app->Id}, {"name", app->Name}}};
}

// An unknown id, a set and a project of a foreign team get the same answer, so a caller does not
// learn which ids exist.
TServiceResult THandoffService::ShouldUpdate(const TAccount &AAccount, const QString &AAppId,
                                             const TServiceRequest &ARequest)
{
    const std::optional<THandoffApp> app = App(AAppId);
    if (!app || app->IsSet || !IsMember(app->TeamId, AAccount.Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("No such project."));
    const QString hash = ARequest.Value(QStringLiteral("clientHash")).trimmed().toLower();
    // A client without a hash is told to upload. So is any client of a new project, whose stored
    // hash is still empty and differs from every hash sent.
    return TServiceResult{scOk, QString(), QJsonObject{{"shouldUpdate", hash.isEmpty() || hash != app->ClientHash}}};
}

// Size and digest are checked before the file store is touched, so a refused upload leaves the
// former file and its hash in place.
TServiceResult THandoffService::Import(const TAccount &AAccount, const QString &AAppId, const TServiceRequest &ARequest)
{
    const std::optional<THandoffApp> app = App(AAppId);
    if (!app || app->IsSet || !IsMember(app->TeamId, AAccount.Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("No such project."));
    const auto file = ARequest.Files.constFind(QStringLiteral("file"));
    if (file == ARequest.Files.constEnd() || file->isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The upload holds no project file."));
    if (file->size() > MaxUploadBytes)
        return TServiceResult::Fail(scFailed, QStringLiteral("The project file is larger than 64 MB."));
    // toHex gives lowercase digits, which is why the client's value is lowered before the
    // comparison. A missing clientHash is empty and never matches.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(*file, QCryptographicHash::Md5).toHex());
    if (digest != ARequest.Value(QStringLiteral("clientHash")).trimmed().toLower())
        return TServiceResult::Fail(scFailed, QStringLiteral("The file does not match its digest; please upload again."));
    // The key depends only on the project id, so each upload of a project goes to the same place
    // and no client file name is used.
    const QString key = QStringLiteral("handoff/") + app->Id + QStringLiteral(".bl");
    if (!FCore.Files().Put(key, *file))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the file."));
    QSqlQuery q(FCore.Store().Database());
    // The hash stored here is what ShouldUpdate compares next: a client sending the same MD5 again
    // hears that no update is needed.
    q.prepare(QStringLiteral("UPDATE handoff_apps SET client_hash = ?, file_key = ?, file_bytes = ?, updated_at = ? WHERE id = ?"));
    q.addBindValue(digest);
    q.addBindValue(key);
    q.addBindValue(qint64(file->size()));
    q.addBindValue(FCore.Now());
    q.addBindValue(app->Id);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the file."));
    return TServiceResult{scOk, QString(), QJsonObject{{"_id", app->Id}}};
}

// The membership is checked here because Page has no account to check; the code carries that
// permission over to it.
TServiceResult THandoffService::ViewCode(const TAccount &AAccount, const QString &AAppId)
{
    const std::optional<THandoffApp> app = App(AAppId);
    if (!app || !IsMember(app->TeamId, AAccount.Id))
        return TServiceResult::Fail(scFailed, QStringLiteral("No such project."));
    const QString code = NewToken();
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO handoff_codes (digest, app_id, expires_at) VALUES (?, ?, ?)"));
    q.addBindValue(TokenDigest(code));
    q.addBindValue(app->Id);
    // The end time is stored with the code, so Page needs only the clock to judge it.
    q.addBindValue(FCore.Now() + ViewCodeLifetimeMs);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service cannot reach its records."));
    return TServiceResult{scOk, QString(), QJsonObject{{"code", code}}};
}

// An empty, unknown or expired code and one made for another project all lead to the same sign-in
// page, with no hint about the reason.
QByteArray THandoffService::Page(const QString &AAppId, const QString &ACode)
{
    const QString signIn = QStringLiteral("Open this project from Brimlake to see it.");
    if (!EnsureSchema() || ACode.isEmpty())
        return HandoffPageHtml(QStringLiteral("Sign in"), signIn);
    // A code opens its project once, within a minute of being made.
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT app_id, expires_at FROM handoff_codes WHERE digest = ?"));
    q.addBindValue(TokenDigest(ACode));
    const bool found = TServiceStore::Exec(q) && q.next();
    // The row is copied out before the DELETE below removes it.
    const QString appId = found ? q.value(0).toString() : QString();
    const bool fresh = found && q.value(1).toLongLong() > FCore.Now();
    QSqlQuery used(FCore.Store().Database());
    // Spends the code whether or not it fits AAppId, so one tried on the wrong project is gone
    // too. The same statement clears out expired codes, which nothing else here removes.
    used.prepare(QStringLiteral("DELETE FROM handoff_codes WHERE digest = ? OR expires_at <= ?"));
    used.addBindValue(TokenDigest(ACode));
    used.addBindValue(FCore.Now());
    TServiceStore::Exec(used);
    // The code must be fresh and made for this very project; a code for project A does not open
    // project B.
    const std::optional<THandoffApp> app = fresh && appId == AAppId ? App(AAppId) : std::nullopt;
    if (!app)
        return HandoffPageHtml(QStringLiteral("Sign in"), signIn);
    // An empty hash means that Import has not yet succeeded for this project. UpdatedAt then holds
    // only the time of creation, so it is not shown as an upload.
    const QString uploaded =
        app->ClientHash.isEmpty()
            ? QStringLiteral("Nothing has been uploaded yet.")
            : QStringLiteral("Last upload %1, %2 bytes, MD5 %3.")
                  .arg(QDateTime::fromMSecsSinceEpoch(app->UpdatedAt, Qt::UTC).toString(Qt::ISODate))
                  .arg(app->FileBytes)
                  .arg(app->ClientHash);
    return HandoffPageHtml(app->Name, uploaded);
}

} // namespace brimservice
