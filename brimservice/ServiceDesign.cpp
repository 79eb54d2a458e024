/*
 * Keeps shared design libraries in SQL tables and answers the requests that read and extend them.
 * Answer prepares the schema, lets sign-in through, and turns the token of other requests into an
 * account before it picks a handler. Handlers load a library as one JSON document, check the
 * caller's row in design_members, change the document and write it back whole. Files are uploaded
 * first and then named by address in a resource, which stores just the file name. Signed addresses
 * are built anew for replies, and FileFor checks them when a file is fetched.
 */
#include "ServiceDesign.h"

#include "ServiceCrypto.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace brimservice {

namespace {

// These names are the keys of the stored document, the kinds accepted in request paths and the
// keys of the reply. "font" is not among them: it is added by hand where documents and replies are
// built, so nothing can be added to it through the API.
const char *const KDesignKinds[] = {"logo", "color", "icon", "image", "fontStyle", "component"};
// The members AddResource copies from a posted font style; other members of the body are dropped.
const char *const KDesignFontStyleMembers[] = {"fontFamily", "sampleText", "fontSize", "lineHeight", "textColor",
                                               "backgroundColor", "alignment", "underline", "strikeThrough",
                                               "fontVariant", "uppercase"};

bool DesignIsKind(const QString &AKind)
{
    for (const char *k : KDesignKinds)
        if (AKind == QLatin1String(k))
            return true;
    return false;
}

// Written in UTC with milliseconds, so 0 becomes "1970-01-01T00:00:00.000Z".
QString DesignIsoTime(qint64 AMs)
{
    return QDateTime::fromMSecsSinceEpoch(AMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A member whatever the case of its name: the client posts an uploaded
// picture's payload as it came ("url"), a component's with "URL".
QJsonValue DesignMember(const QJsonObject &AObject, const QString &AName)
{
    // The exact spelling wins, even when its value is null; the slower scan runs only when that
    // name is absent.
    const QJsonValue exact = AObject.value(AName);
    if (!exact.isUndefined())
        return exact;
    for (auto it = AObject.begin(); it != AObject.end(); ++it)
        if (it.key().compare(AName, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

// A short text member, or none when it is too long or not a text.
std::optional<QString> DesignText(const QJsonObject &AObject, const char *AName, int AMax)
{
    // The result has three outcomes: an absent or null member gives an empty text, a fitting text
    // gives itself, and a wrong type or an overlong text gives no value. Callers can therefore
    // treat "left out" and "malformed" differently.
    const QJsonValue v = AObject.value(QLatin1String(AName));
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString() || v.toString().size() > AMax)
        return std::nullopt;
    return v.toString();
}

// The file type of uploaded bytes, by their first bytes: ".png", ".jpg",
// ".gif", ".svg", ".zip", or empty.
QString DesignSniff(const QByteArray &ABytes)
{
    if (ABytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral(".png");
    if (ABytes.startsWith("\xff\xd8\xff"))
        return QStringLiteral(".jpg");
    if (ABytes.startsWith("GIF87a") || ABytes.startsWith("GIF89a"))
        return QStringLiteral(".gif");
    if (ABytes.startsWith("PK\x03\x04"))
        return QStringLiteral(".zip");
    // SVG is text without a fixed signature, so the root tag is looked for near the start. Leading
    // white space and an XML prolog are accepted as long as "<svg" appears within the first 1024
    // bytes.
    const QByteArray head = ABytes.left(1024).trimmed();
    if (head.startsWith('<') && head.contains("<svg"))
        return QStringLiteral(".svg");
    return QString();
}

// Describes the names Upload makes: an object identifier followed by one of the extensions
// DesignSniff can return. A new file type has to be added here, in DesignSniff, in ContentTypeOf
// and in the pattern of UploadedName.
const QRegularExpression &DesignFileNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{24}\\.(png|jpg|gif|svg|zip)$"));
    return pattern;
}

// Gives a new library an empty list for each kind, so its stored document has the full set of keys
// from the start.
QJsonObject DesignEmptyData()
{
    QJsonObject data;
    for (const char *k : KDesignKinds)
        data.insert(QLatin1String(k), QJsonArray());
    data.insert(QStringLiteral("font"), QJsonArray());
    return data;
}

} // namespace

TDesignService::TDesignService(TServiceCore &ACore) : FCore(ACore) {}

// Runs the statements until they succeed once, then answers from the flag. After a failure the
// flag stays false and the next call tries again, which works because each statement tolerates an
// existing table.
bool TDesignService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    // The data column holds the whole library as JSON, sections and items included. The primary
    // key of design_members allows one row for an account in a library, which AddMember depends
    // on. Digests take 64 characters because they are SHA-256 in hexadecimal.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS design_libs (id VARCHAR(24) PRIMARY KEY, owner_id BIGINT NOT NULL,"
                       " name VARCHAR(200) NOT NULL, data TEXT NOT NULL, updated_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS design_members (lib_id VARCHAR(24) NOT NULL, account_id BIGINT NOT"
                       " NULL, can_edit INTEGER NOT NULL, PRIMARY KEY (lib_id, account_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS design_tokens (digest VARCHAR(64) PRIMARY KEY, account_id BIGINT"
                       " NOT NULL, expires_at BIGINT NOT NULL, session_digest VARCHAR(64) NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS design_files (name VARCHAR(40) PRIMARY KEY, account_id BIGINT NOT"
                       " NULL, size BIGINT NOT NULL)"),
    };
    // The column is ensured after the CREATE statements, when the table exists. CREATE TABLE IF
    // NOT EXISTS leaves the columns of a table that is already there unchanged.
    if (!FCore.Store().ExecAll(statements) || !FCore.EnsureSessionColumn(QStringLiteral("design_tokens")))
        return false;
    FSchemaReady = true;
    return true;
}

// Expects a name of the form Upload makes. The zip type is the fallback, so a new extension
// without a branch here would be served as a zip archive.
QString TDesignService::ContentTypeOf(const QString &AName)
{
    if (AName.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    if (AName.endsWith(QLatin1String(".jpg")))
        return QStringLiteral("image/jpeg");
    if (AName.endsWith(QLatin1String(".gif")))
        return QStringLiteral("image/gif");
    if (AName.endsWith(QLatin1String(".svg")))
        return QStringLiteral("image/svg+xml");
    return QStringLiteral("application/zip");
}

// Finds the account behind a design token by its digest, as the plain token is not stored. An
// unknown token, an expired one and a failed query all give no account.
std::optional<qint64> TDesignService::AccountOfToken(const QString &AToken)
{
    if (AToken.isEmpty() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT account_id, expires_at, session_digest FROM design_tokens WHERE digest = ?"));
    q.addBindValue(TokenDigest(AToken));
    // The expiry is exclusive: a token whose expires_at equals the current time is already
    // refused.
    if (!TServiceStore::Exec(q) || !q.next() || q.value(1).toLongLong() <= FCore.Now())
        return std::nullopt;
    // It lives only as long as the login it was signed in with.
    const std::optional<TAccount> account = FCore.AccountOfSession(q.value(2).toString(), q.value(0).toLongLong());
    if (!account)
        return std::nullopt;
    return account->Id;
}

// Loads a library without looking at who asks, so handlers acting for an account must call
// AccessOf too. No value is returned for a malformed identifier, a missing row or a failed query
// alike.
std::optional<TDesignLibRecord> TDesignService::Library(const QString &AId)
{
    if (!IsObjectId(AId) || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, owner_id, name, data, updated_at FROM design_libs WHERE id = ?"));
    q.addBindValue(AId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    TDesignLibRecord r;
    r.Id = q.value(0).toString();
    r.OwnerId = q.value(1).toLongLong();
    r.Name = q.value(2).toString();
    // Text that does not parse as a JSON object becomes an empty object, and the record is still
    // returned.
    r.Data = QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object();
    r.UpdatedAt = q.value(4).toLongLong();
    return r;
}

// Returns 0 for no access, 1 for viewing and 2 for editing. The owner gets no special treatment:
// the right comes from the member row that NewLibrary writes. A failed query counts as no access.
int TDesignService::AccessOf(const QString &ALibId, qint64 AAccountId)
{
    if (!EnsureSchema())
        return 0;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT can_edit FROM design_members WHERE lib_id = ? AND account_id = ?"));
    q.addBindValue(ALibId);
    q.addBindValue(AAccountId);
    if (!TServiceStore::Exec(q) || !q.next())
        return 0;
    return q.value(0).toInt() != 0 ? 2 : 1;
}

// Writes the complete data column, so the record must carry the full document and not just the
// changed section.
bool TDesignService::StoreLibrary(const TDesignLibRecord &ARecord, bool AInsert)
{
    QSqlQuery q(FCore.Store().Database());
    // Both statements take their values in the same order, which lets one set of bindings serve
    // either. Keep the column orders in step when adding a column. The update uses owner_id only
    // to find the row, so it cannot hand a library to another owner.
    q.prepare(AInsert ? QStringLiteral("INSERT INTO design_libs (name, data, updated_at, owner_id, id) VALUES (?, ?, ?, ?, ?)")
                      : QStringLiteral("UPDATE design_libs SET name = ?, data = ?, updated_at = ? WHERE owner_id = ? AND id = ?"));
    q.addBindValue(ARecord.Name);
    q.addBindValue(QString::fromUtf8(QJsonDocument(ARecord.Data).toJson(QJsonDocument::Compact)));
    q.addBindValue(ARecord.UpdatedAt);
    q.addBindValue(ARecord.OwnerId);
    q.addBindValue(ARecord.Id);
    return TServiceStore::Exec(q);
}

// Replaces the member's row, so sharing again with another right changes the old right instead of
// breaking the primary key.
bool TDesignService::AddMember(const QString &ALibId, qint64 AAccountId, bool ACanEdit)
{
    QSqlQuery del(FCore.Store().Database());
    del.prepare(QStringLiteral("DELETE FROM design_members WHERE lib_id = ? AND account_id = ?"));
    del.addBindValue(ALibId);
    del.addBindValue(AAccountId);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO design_members (lib_id, account_id, can_edit) VALUES (?, ?, ?)"));
    q.addBindValue(ALibId);
    q.addBindValue(AAccountId);
    q.addBindValue(ACanEdit ? 1 : 0);
    // The order matters: the old row must be gone before the insert, and the insert is not tried
    // when the delete fails.
    return TServiceStore::Exec(del) && TServiceStore::Exec(q);
}

// Stores the library and then makes its owner an editing member; without that row AccessOf would
// give the owner 0 and the library would be missing from Libraries. Returns an empty text on
// failure. It does not prepare the schema, so callers must have done so.
QString TDesignService::NewLibrary(qint64 AOwnerId, const QString &AName)
{
    TDesignLibRecord r;
    r.Id = NewObjectId();
    r.OwnerId = AOwnerId;
    r.Name = AName;
    r.UpdatedAt = FCore.Now();
    r.Data = DesignEmptyData();
    if (!StoreLibrary(r, true) || !AddMember(r.Id, AOwnerId, true))
        return QString();
    return r.Id;
}

// Lists the libraries the account is a member of, its own included, in order of identifier. A
// library that cannot be loaded is left out, and a failed query gives an empty list, so empty does
// not prove that there are none.
QList<TDesignLibRecord> TDesignService::Libraries(qint64 AAccountId)
{
    QList<TDesignLibRecord> out;
    if (!EnsureSchema())
        return out;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT lib_id FROM design_members WHERE account_id = ? ORDER BY lib_id"));
    q.addBindValue(AAccountId);
    if (!TServiceStore::Exec(q))
        return out;
    while (q.next())
        if (const std::optional<TDesignLibRecord> r = Library(q.value(0).toString()))
            out.append(*r);
    return out;
}

TServiceResult TDesignService::AddLibrary(const QString &AOwnerEmail, const QString &AName)
{
    const std::optional<TAccount> owner = FCore.Store().AccountByEmail(AOwnerEmail);
    if (!owner)
        return TServiceResult::Fail(scFailed, QStringLiteral("No account %1.").arg(AOwnerEmail));
    // The length is measured before trimming, so surrounding spaces count towards the 200
    // characters here although they are not stored.
    if (AName.trimmed().isEmpty() || AName.size() > 200)
        return TServiceResult::Fail(scFailed, QStringLiteral("A library needs a name of at most 200 characters."));
    // NewLibrary goes straight to the tables, so they have to exist by now.
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the library."));
    const QString id = NewLibrary(owner->Id, AName.trimmed());
    if (id.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the library."));
    return {scOk, QString(), QJsonObject{{"_id", id}}};
}

TServiceResult TDesignService::Share(const QString &ALibId, const QString &AEmail, bool ACanEdit)
{
    // Loading the library also prepares the schema that AddMember needs below.
    const std::optional<TDesignLibRecord> lib = Library(ALibId);
    if (!lib)
        return TServiceResult::Fail(scFailed, QStringLiteral("No library %1.").arg(ALibId));
    const std::optional<TAccount> account = FCore.Store().AccountByEmail(AEmail);
    if (!account)
        return TServiceResult::Fail(scFailed, QStringLiteral("No account %1.").arg(AEmail));
    // AddMember would replace the owner's own row, and sharing for viewing only would then take
    // away the owner's right to edit.
    if (account->Id == lib->OwnerId)
        return TServiceResult::Fail(scFailed, QStringLiteral("The owner keeps every right."));
    if (!AddMember(ALibId, account->Id, ACanEdit))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not share the library."));
    return {};
}

// Ends every design token of the account at once by deleting its rows. The logins those tokens
// were made from are not touched here.
TServiceResult TDesignService::SignOut(const QString &AEmail)
{
    const std::optional<TAccount> account = FCore.Store().AccountByEmail(AEmail);
    if (!account || !EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("No account %1.").arg(AEmail));
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("DELETE FROM design_tokens WHERE account_id = ?"));
    q.addBindValue(account->Id);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not end the tokens."));
    return {};
}

// ------------------------------------------------------------------ API

TServiceResult TDesignService::Answer(const QString &AEndpoint, const TServiceRequest &ARequest,
                                      const TClientInfo &AClient)
{
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The design service is not available."));
    // The number of parts tells the library requests apart: "v1/lib/<id>/add/color" has five and
    // adds a section, while "v1/lib/<id>/add/color/<section>" has six and adds a resource to that
    // section.
    const QStringList parts = AEndpoint.split(QLatin1Char('/'));
    const QByteArray method = ARequest.Method;
    // Comes before the token check because a client signing in has no design token yet.
    if (AEndpoint == QLatin1String("v1/user/signin"))
        return method == "POST" ? SignIn(ARequest) : TServiceResult::Fail(scFailed, QStringLiteral("Use POST."));
    const std::optional<qint64> account = AccountOfToken(ARequest.Token());
    // scRefused is used here and for a refused sign-in; the other errors of this service carry
    // scFailed.
    if (!account)
        return TServiceResult::Fail(scRefused, QStringLiteral("Please sign in to the design system again."));
    if (AEndpoint == QLatin1String("v1/uploadFiles") && method == "POST")
        return Upload(*account, ARequest, false, AClient);
    if (AEndpoint == QLatin1String("v1/uploadComponentFiles") && method == "POST")
        return Upload(*account, ARequest, true, AClient);
    // From here on parts[2] exists. An upload request with a method other than POST also ends
    // here, as it has only two parts.
    if (parts.size() < 3 || parts[0] != QLatin1String("v1") || parts[1] != QLatin1String("lib"))
        return TServiceResult::Fail(scFailed, QStringLiteral("Unknown request."));
    // Must stand before the general three-part GET, which would take "libList" for a library
    // identifier.
    if (parts.size() == 3 && parts[2] == QLatin1String("libList") && method == "GET")
        return LibList(*account);
    if (parts.size() == 3 && method == "GET")
        return LibInfo(*account, parts[2], AClient);
    if (parts.size() == 4 && parts[3] == QLatin1String("notify") && method == "POST")
        return Notify(*account, parts[2]);
    if (parts.size() == 5 && parts[3] == QLatin1String("add") && method == "PUT")
        return AddSection(*account, parts[2], parts[4], ARequest.Body);
    if (parts.size() == 6 && parts[3] == QLatin1String("add") && method == "PUT")
        return AddResource(*account, parts[2], parts[4], parts[5], ARequest.Body, AClient);
    return TServiceResult::Fail(scFailed, QStringLiteral("Unknown request."));
}

// Exchanges a login token of the main service for a separate design token. The posted email must
// belong to the account behind the login token; letter case and surrounding spaces are ignored.
TServiceResult TDesignService::SignIn(const TServiceRequest &ARequest)
{
    const QString email = ARequest.Value(QStringLiteral("email")).trimmed();
    const std::optional<TAccount> account = FCore.Authenticate(ARequest.Value(QStringLiteral("token")));
    if (email.isEmpty() || !account || account->Email.compare(email, Qt::CaseInsensitive) != 0)
        return TServiceResult::Fail(scRefused, QStringLiteral("The sign-in to the design system was refused."));
    // The plain token exists only in this call and its reply; the table gets the digest.
    const QString token = NewToken();
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO design_tokens (digest, account_id, expires_at, session_digest) VALUES (?, ?, ?, ?)"));
    q.addBindValue(TokenDigest(token));
    q.addBindValue(account->Id);
    q.addBindValue(FCore.Now() + FCore.Settings().TokenLifetimeMs);
    // Ties the new token to the login it came from: AccountOfToken hands this digest to
    // AccountOfSession on each use.
    q.addBindValue(TokenDigest(ARequest.Value(QStringLiteral("token"))));
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not sign you in."));
    // An empty list can also mean a failed read, and an account may own a library that did not
    // load. The count of owned rows settles it before a new one is made.
    if (Libraries(account->Id).isEmpty()) {
        // The first sign-in makes the account a library of its own.
        QSqlQuery owned(FCore.Store().Database());
        owned.prepare(QStringLiteral("SELECT COUNT(*) FROM design_libs WHERE owner_id = ?"));
        owned.addBindValue(account->Id);
        // The result is not checked, so the sign-in still succeeds when the library cannot be
        // made. The next sign-in that finds no library tries again.
        if (TServiceStore::Exec(owned) && owned.next() && owned.value(0).toInt() == 0)
            NewLibrary(account->Id, QStringLiteral("My design library"));
    }
    return {scOk, QString(), QJsonObject{{"token", token}, {"email", account->Email}}};
}

// Sends only the heading of each library; sections and items come from LibInfo. The rights are
// asked for library by library, one query each.
TServiceResult TDesignService::LibList(qint64 AAccount)
{
    QJsonArray list;
    for (const TDesignLibRecord &r : Libraries(AAccount))
        list.append(QJsonObject{{"_id", r.Id},
                                {"name", r.Name},
                                {"updateAt", DesignIsoTime(r.UpdatedAt)},
                                {"canEdit", AccessOf(r.Id, AAccount) == 2}});
    return {scOk, QString(), list};
}

TServiceResult TDesignService::LibInfo(qint64 AAccount, const QString &ALibId, const TClientInfo &AClient)
{
    const std::optional<TDesignLibRecord> lib = Library(ALibId);
    // A library the account may not see gets the same answer as one that does not exist, so the
    // reply does not reveal which identifiers are in use.
    if (!lib || AccessOf(ALibId, AAccount) == 0)
        return TServiceResult::Fail(scFailed, QStringLiteral("There is no such library."));
    return {scOk, QString(), LibraryForClient(*lib, AClient)};
}

// Sends no message to anyone: it moves the library's update time forward, which clients see as
// "updateAt" in LibList and LibInfo. The contents are stored again unchanged.
TServiceResult TDesignService::Notify(qint64 AAccount, const QString &ALibId)
{
    std::optional<TDesignLibRecord> lib = Library(ALibId);
    if (!lib || AccessOf(ALibId, AAccount) == 0)
        return TServiceResult::Fail(scFailed, QStringLiteral("There is no such library."));
    // Reached only by members, so a viewer can be told the real reason.
    if (AccessOf(ALibId, AAccount) != 2)
        return TServiceResult::Fail(scFailed, QStringLiteral("You may only view this library."));
    lib->UpdatedAt = FCore.Now();
    if (!StoreLibrary(*lib, false))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the library."));
    return {};
}

// Appends an empty section to one kind of resource and returns it with its new identifier, which
// the client needs for AddResource.
TServiceResult TDesignService::AddSection(qint64 AAccount, const QString &ALibId, const QString &AKind,
                                          const QByteArray &ABody)
{
    std::optional<TDesignLibRecord> lib = Library(ALibId);
    if (!lib || AccessOf(ALibId, AAccount) == 0)
        return TServiceResult::Fail(scFailed, QStringLiteral("There is no such library."));
    if (AccessOf(ALibId, AAccount) != 2)
        return TServiceResult::Fail(scFailed, QStringLiteral("You may only view this library."));
    if (!DesignIsKind(AKind))
        return TServiceResult::Fail(scFailed, QStringLiteral("Unknown kind of resource."));
    // A body that is not a JSON object becomes an empty one and then fails the name check below.
    const QJsonObject body = QJsonDocument::fromJson(ABody).object();
    const std::optional<QString> name = DesignText(body, "name", 200);
    const std::optional<QString> desc = DesignText(body, "desc", 2000);
    if (!name || !desc || name->trimmed().isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("A section needs a name of at most 200 characters."));
    const QJsonObject section{{"_id", NewObjectId()}, {"name", name->trimmed()}, {"desc", *desc}, {"items", QJsonArray()}};
    // toArray gives a copy, so the extended list has to be inserted into the document again before
    // storing.
    QJsonArray sections = lib->Data.value(AKind).toArray();
    sections.append(section);
    lib->Data.insert(AKind, sections);
    lib->UpdatedAt = FCore.Now();
    if (!StoreLibrary(*lib, false))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the library."));
    // The library's identifier goes only into the reply. It is not stored with the section;
    // LibraryForClient adds it in the same way when reading.
    QJsonObject reply = section;
    reply.insert(QStringLiteral("libID"), ALibId);
    return {scOk, QString(), reply};
}

// Adds one item to an existing section. Each kind has its own members: a colour has a value, a
// font style has its listed settings, and the others refer to files uploaded beforehand. Nothing
// is stored until all checks have passed, so a refused resource leaves the library unchanged.
TServiceResult TDesignService::AddResource(qint64 AAccount, const QString &ALibId, const QString &AKind,
                                           const QString &ASection, const QByteArray &ABody,
                                           const TClientInfo &AClient)
{
    std::optional<TDesignLibRecord> lib = Library(ALibId);
    if (!lib || AccessOf(ALibId, AAccount) == 0)
        return TServiceResult::Fail(scFailed, QStringLiteral("There is no such library."));
    if (AccessOf(ALibId, AAccount) != 2)
        return TServiceResult::Fail(scFailed, QStringLiteral("You may only view this library."));
    if (!DesignIsKind(AKind))
        return TServiceResult::Fail(scFailed, QStringLiteral("Unknown kind of resource."));
    // Looks for the section only within the given kind, so the identifier of an icon section is
    // not found under "color".
    QJsonArray sections = lib->Data.value(AKind).toArray();
    int at = -1;
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].toObject().value(QStringLiteral("_id")).toString() == ASection)
            at = i;
    if (at < 0)
        return TServiceResult::Fail(scFailed, QStringLiteral("There is no such section."));
    const QJsonDocument doc = QJsonDocument::fromJson(ABody);
    if (!doc.isObject())
        return TServiceResult::Fail(scFailed, QStringLiteral("The resource could not be read."));
    const QJsonObject body = doc.object();
    const std::optional<QString> name = DesignText(body, "name", 200);
    const std::optional<QString> desc = DesignText(body, "desc", 2000);
    // Unlike a section, a resource may have an empty name; only a wrong type or an overlong text
    // is refused.
    if (!name || !desc)
        return TServiceResult::Fail(scFailed, QStringLiteral("The resource could not be read."));
    QJsonObject item{{"_id", NewObjectId()}, {"name", *name}, {"desc", *desc}};
    if (AKind == QLatin1String("color")) {
        const std::optional<QString> value = DesignText(body, "value", 64);
        if (!value || value->isEmpty())
            return TServiceResult::Fail(scFailed, QStringLiteral("A colour needs a value."));
        item.insert(QStringLiteral("value"), *value);
    } else if (AKind == QLatin1String("fontStyle")) {
        // Members of a wrong type and texts over 2000 characters are skipped without an error, so
        // the reply shows what was really kept.
        for (const char *member : KDesignFontStyleMembers) {
            const QJsonValue v = body.value(QLatin1String(member));
            if (v.isBool() || v.isDouble() || (v.isString() && v.toString().size() <= 2000))
                item.insert(QLatin1String(member), v);
        }
    } else {
        const bool component = AKind == QLatin1String("component");
        // The posted address is reduced to the stored file name. Addresses expire, so keeping one
        // in the library would leave a dead link; ItemForClient makes a new one from the name.
        const QString picture = UploadedName(DesignMember(body, QStringLiteral("URL")).toString(), AAccount, false);
        if (picture.isEmpty())
            return TServiceResult::Fail(scFailed, QStringLiteral("Upload the picture to this service first."));
        item.insert(QStringLiteral("fileKey"), picture);
        const QString thumb = DesignMember(body, QStringLiteral("thumbURL")).toString();
        if (!thumb.isEmpty()) {
            const QString thumbName = UploadedName(thumb, AAccount, false);
            if (thumbName.isEmpty())
                return TServiceResult::Fail(scFailed, QStringLiteral("Upload the picture to this service first."));
            // A preview that is the picture itself is not recorded, and clients then get an empty
            // "thumbURL" for the item.
            if (thumbName != picture)
                item.insert(QStringLiteral("thumbKey"), thumbName);
        }
        if (component) {
            // A component needs a zip package besides its picture, hence the last argument:
            // UploadedName refuses a picture here just as it refuses a package above.
            const QString package = UploadedName(DesignMember(body, QStringLiteral("fileURL")).toString(), AAccount, true);
            if (package.isEmpty())
                return TServiceResult::Fail(scFailed, QStringLiteral("Upload the component package first."));
            item.insert(QStringLiteral("packageKey"), package);
            // An overlong or non-text source is stored as an empty text and does not fail the
            // request.
            const std::optional<QString> source = DesignText(body, "source", 20);
            item.insert(QStringLiteral("source"), source.value_or(QString()));
        }
        // These two are optional as well: an invalid one is left out of the item. A missing file
        // name is stored as an empty text, a missing background is not stored at all.
        const std::optional<QString> fileName = DesignText(body, "fileName", 260);
        const std::optional<QString> background = DesignText(body, "backgroundColor", 64);
        if (fileName)
            item.insert(QStringLiteral("fileName"), *fileName);
        if (background && !background->isEmpty())
            item.insert(QStringLiteral("backgroundColor"), *background);
        // The extension follows the stored file (a package's picture is the component's).
        item.insert(QStringLiteral("extension"), picture.mid(picture.lastIndexOf(QLatin1Char('.'))));
        // Missing or non-numeric sizes become 0, and the rest are held between 0 and 1000000: a
        // width of -5 is stored as 0 and one of 2000000 as 1000000.
        const QJsonObject dims = body.value(QStringLiteral("dimensions")).toObject();
        item.insert(QStringLiteral("dimensions"),
                    QJsonObject{{"width", qBound(0.0, dims.value(QStringLiteral("width")).toDouble(), 1e6)},
                                {"height", qBound(0.0, dims.value(QStringLiteral("height")).toDouble(), 1e6)}});
    }
    // Qt's JSON values are copies, so the change is carried outwards step by step: the item into
    // items, items into the section, the section into its place, and the list into the document.
    // Leaving out a step would lose the new item.
    QJsonObject section = sections[at].toObject();
    QJsonArray items = section.value(QStringLiteral("items")).toArray();
    items.append(item);
    section.insert(QStringLiteral("items"), items);
    sections[at] = section;
    lib->Data.insert(AKind, sections);
    lib->UpdatedAt = FCore.Now();
    if (!StoreLibrary(*lib, false))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the library."));
    return {scOk, QString(), ItemForClient(item, ALibId, AClient)};
}

// Stores one file and records which account sent it; UploadedName later checks that record when a
// resource refers to the file.
TServiceResult TDesignService::Upload(qint64 AAccount, const TServiceRequest &ARequest, bool APackage,
                                      const TClientInfo &AClient)
{
    const QByteArray bytes = ARequest.Files.value(QStringLiteral("file"));
    const qint64 limit = APackage ? MaxPackageBytes : MaxPictureBytes;
    if (bytes.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The upload holds no file."));
    if (bytes.size() > limit)
        return TServiceResult::Fail(scFailed, QStringLiteral("The file is larger than %1 MB.").arg(limit / 1024 / 1024));
    // The type is taken from the bytes themselves, and the extension derived from it decides the
    // content type on delivery.
    const QString ext = DesignSniff(bytes);
    // The comparison refuses both mix-ups: a zip sent as a picture (true against false) and a
    // picture sent as a package (false against true).
    if (ext.isEmpty() || (ext == QLatin1String(".zip")) != APackage)
        return TServiceResult::Fail(scFailed, APackage ? QStringLiteral("The file is not a component package.")
                                                       : QStringLiteral("The file is not a picture."));
    const QString name = NewObjectId() + ext;
    // The file is written before its row, so a row is not made for a file that failed to store. If
    // the row fails, the file is removed again, as no resource could refer to it without an owner.
    if (!FCore.Files().Put(QStringLiteral("design/") + name, bytes))
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the file."));
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO design_files (name, account_id, size) VALUES (?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(AAccount);
    q.addBindValue(qint64(bytes.size()));
    if (!TServiceStore::Exec(q)) {
        FCore.Files().Remove(QStringLiteral("design/") + name);
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the file."));
    }
    const QString address = FileAddress(name, AClient);
    // The two replies spell the address differently, "URL" for a package and "url" for a picture.
    // DesignMember accepts either when the client posts them back.
    if (APackage)
        return {scOk, QString(), QJsonObject{{"URL", address}, {"size", qint64(bytes.size())}}};
    return {scOk, QString(),
            QJsonObject{{"url", address}, {"thumbURL", QString()}, {"extension", ext}, {"size", qint64(bytes.size())}}};
}

// ------------------------------------------------------------------ files

QString TDesignService::Signature(const QString &AName, qint64 AExpires) const
{
    // HMAC-SHA256 over the name, a line feed and the expiry, keyed with the link secret. As the
    // expiry is part of the signed text, changing it in an address makes the signature fail. A new
    // secret ends all addresses already given out.
    return QString::fromLatin1(QMessageAuthenticationCode::hash((AName + QLatin1Char('\n') + QString::number(AExpires)).toUtf8(),
                                                                FCore.Settings().LinkSecret.toUtf8(),
                                                                QCryptographicHash::Sha256)
                                   .toHex());
}

// An address lasts between one and two windows. Counted in windows, a time of 5.3 gives (5 + 2) =
// 7, and the result stays 7 until time 6, when it moves on to 8. Adding 1 instead of 2 would give
// addresses made late in a window almost no life.
QString TDesignService::FileAddress(const QString &AName, const TClientInfo &AClient) const
{
    // Whole windows, so that an address stays the same for a while and
    // clients do not fetch unchanged files again on every look.
    const qint64 expires = (FCore.Now() / FileAddressWindowMs + 2) * FileAddressWindowMs;
    return AClient.PublicBase + QStringLiteral("/design/files/") + AName + QStringLiteral("?expires=")
           + QString::number(expires) + QStringLiteral("&sig=") + Signature(AName, expires);
}

// Checks a signed address and fetches its file. No account is involved: the signature alone grants
// access until the expiry, so that a client can load pictures by plain address.
std::optional<TServedFile> TDesignService::FileFor(const QString &AName, const TParamList &AQuery)
{
    // The name becomes part of a storage path below, and this form leaves no room for a slash.
    if (!DesignFileNamePattern().match(AName).hasMatch())
        return std::nullopt;
    QString expiresText, sig;
    // When a parameter is repeated, the last one counts.
    for (const auto &[k, v] : AQuery) {
        if (k == QLatin1String("expires"))
            expiresText = v;
        else if (k == QLatin1String("sig"))
            sig = v;
    }
    bool ok = false;
    const qint64 expires = expiresText.toLongLong(&ok);
    // A missing or non-numeric expiry fails the conversion and is refused. The signature is
    // computed again from the name and the expiry as received, so both must be the ones that were
    // signed.
    if (!ok || expires < FCore.Now()
        || !ConstantTimeEquals(sig.toLatin1(), Signature(AName, expires).toLatin1()))
        return std::nullopt;
    return FCore.Files().Served(QStringLiteral("design/") + AName);
}

// Turns an address from a client back into a stored file name, or an empty text when it is not a
// file of this account and of the wanted type.
QString TDesignService::UploadedName(const QString &AAddress, qint64 AAccount, bool APackage)
{
    static const QRegularExpression path(QStringLiteral("^/design/files/([0-9a-f]{24}\\.(png|jpg|gif|svg|zip))$"));
    // Only the path is examined. Host, expiry and signature are ignored, so an address whose time
    // has run out can still be used to add a resource.
    const QRegularExpressionMatch m = path.match(QUrl(AAddress).path());
    if (!m.hasMatch() || (m.captured(2) == QLatin1String("zip")) != APackage)
        return QString();
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT account_id FROM design_files WHERE name = ?"));
    q.addBindValue(m.captured(1));
    // The account must be the one that uploaded the file; sharing a library does not let other
    // members reuse its files in their own resources.
    if (!TServiceStore::Exec(q) || !q.next() || q.value(0).toLongLong() != AAccount)
        return QString();
    return m.captured(1);
}

// Turns a stored item into the form clients see, working on a copy so the record keeps its file
// names.
QJsonObject TDesignService::ItemForClient(const QJsonObject &AItem, const QString &ALibId,
                                          const TClientInfo &AClient) const
{
    QJsonObject out = AItem;
    out.insert(QStringLiteral("libID"), ALibId);
    // take also removes the member, so the internal keys do not appear in the reply.
    const QString file = out.take(QStringLiteral("fileKey")).toString();
    const QString thumb = out.take(QStringLiteral("thumbKey")).toString();
    const QString package = out.take(QStringLiteral("packageKey")).toString();
    // Colours and font styles have no file and pass through without address members.
    if (!file.isEmpty()) {
        out.insert(QStringLiteral("URL"), FileAddress(file, AClient));
        out.insert(QStringLiteral("thumbURL"), thumb.isEmpty() ? QString() : FileAddress(thumb, AClient));
    }
    if (!package.isEmpty())
        out.insert(QStringLiteral("fileURL"), FileAddress(package, AClient));
    return out;
}

// Builds the full reply for one library, adding the library's identifier to sections and items and
// making new file addresses. The record itself is not changed.
QJsonObject TDesignService::LibraryForClient(const TDesignLibRecord &ARecord, const TClientInfo &AClient) const
{
    QJsonObject out{{"_id", ARecord.Id}, {"name", ARecord.Name}, {"updateAt", DesignIsoTime(ARecord.UpdatedAt)}};
    QStringList kinds;
    for (const char *k : KDesignKinds)
        kinds << QLatin1String(k);
    kinds << QStringLiteral("font");
    for (const QString &kind : kinds) {
        QJsonArray sections;
        // A kind missing from the stored document reads as an empty array, so the reply still has
        // a list for it.
        for (const QJsonValue &sv : ARecord.Data.value(kind).toArray()) {
            QJsonObject section = sv.toObject();
            section.insert(QStringLiteral("libID"), ARecord.Id);
            QJsonArray items;
            for (const QJsonValue &iv : section.value(QStringLiteral("items")).toArray())
                items.append(ItemForClient(iv.toObject(), ARecord.Id, AClient));
            section.insert(QStringLiteral("items"), items);
            sections.append(section);
        }
        out.insert(kind, sections);
    }
    return out;
}

} // namespace brimservice
