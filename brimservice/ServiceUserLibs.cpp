/*
 * Keeps component libraries for accounts, with their data in SQL tables and their files in the
 * file store, and answers the "/lib/" endpoints. Answer hands a request to a method that checks
 * the token, loads the library with Record, tests the caller's rights and replies in JSON. Clients
 * exchange an XML index: Sync compares it with the stored components and says what to delete and
 * upload, and Patch then takes in the uploaded files. Archives for clients go through
 * ArchiveEntries and PutDownload and are fetched once through DownloadFile. The tables are made on
 * first use by EnsureSchema, so a query needs it, or Record, which calls it, to have run before.
 */
#include "ServiceUserLibs.h"

#include "ServiceCloud.h"
#include "ServiceCrypto.h"
#include "ServiceWork.h"
#include "ServiceXml.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace brimservice {

namespace {

const QString KUserLibSignIn = QStringLiteral("Please log in again.");
const QString KUserLibMissing = QStringLiteral("The library does not exist.");
const QString KUserLibNotOwner = QStringLiteral("Only the owner of the library may change it.");
const QString KUserLibStoreFailed = QStringLiteral("The service could not store the library.");
const QString KUserLibOwnLib = QStringLiteral("This library is your own.");
const QString KUserLibBadIndex = QStringLiteral("The library index is damaged.");
const QString KUserLibBadArchive = QStringLiteral("The library archive is damaged.");
// Said alike of an unknown account and of one outside the team.
const QString KUserLibNotTeamMember = QStringLiteral("%1 is not a member of your team.");
const QString KUserLibNoTeam =
    QStringLiteral("Libraries are shared with members of your team; you are in no team.");
const QString KUserLibShareSelf = QStringLiteral("The library is your own.");
const QString KUserLibNoOne = QStringLiteral("No one to share the library with.");
// Answered both for a library that does not exist and for one the caller may not see, so the reply
// does not tell the two apart.
constexpr int KUserLibNotFound = 404;

// An index.xml as parsed by ReadUserLibIndex. RootId is the client's own ID for the library, not
// the service's: Sync and Patch write it back into the index they return and never look a library
// up by it.
struct TUserLibIndex
{
    QString RootId, Name, Description, Version;
    QList<TUserLibComRecord> Coms;
};

// "TRUE", "true" and "1" count as true. Any other text is false, and so is the empty text of an
// absent attribute, so a component without "isdeleted" is live.
bool UserLibBool(const QString &AText)
{
    return AText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || AText == QLatin1String("1");
}

// A library index as clients write it; none when it is damaged or names a
// component the service would not keep.
std::optional<TUserLibIndex> ReadUserLibIndex(const QByteArray &AXml)
{
    const TServiceLock::TOutside outside;
    TUserLibIndex index;
    TLimitedXmlReader r(AXml);
    if (!r.ReadNextStartElement() || r.Name() != QLatin1String("lib"))
        return std::nullopt;
    // Taken before the loop moves the reader on, since the attributes belong to the element the
    // reader stands on.
    const QXmlStreamAttributes root = r.Attributes();
    index.RootId = root.value(QLatin1String("id")).toString();
    index.Name = TServiceStore::Text(root.value(QLatin1String("name")));
    index.Description = TServiceStore::Text(root.value(QLatin1String("description")));
    index.Version = root.value(QLatin1String("version")).toString();
    // The first entry of an ID wins. If "a" is listed live and then again as deleted, the second
    // entry is dropped and "a" stays live, so later code can rely on each ID occurring once.
    QSet<QString> seen;
    while (r.ReadNextStartElement()) {
        if (r.Name() == QLatin1String("component")) {
            const QXmlStreamAttributes a = r.Attributes();
            TUserLibComRecord c;
            c.ComId = a.value(QLatin1String("id")).toString();
            c.Name = TServiceStore::Text(a.value(QLatin1String("name")));
            c.IsDeleted = UserLibBool(a.value(QLatin1String("isdeleted")).toString());
            c.CreateTime = TServiceStore::Text(a.value(QLatin1String("createtime")));
            // A missing owner or one that is not a number becomes 0; it does not make the index
            // invalid.
            c.Owner = a.value(QLatin1String("owner")).toInt();
            // One unacceptable ID refuses the whole index instead of being skipped, because the ID
            // becomes part of archive entry names and of the names files are stored under.
            if (!TUserLibService::IsSafeComId(c.ComId))
                return std::nullopt;
            if (!seen.contains(c.ComId)) {
                seen.insert(c.ComId);
                index.Coms.append(c);
            }
        }
        // Moves past the end of this element, with whatever it contains, so that the next turn
        // finds its sibling. Elements other than "component" are passed over the same way.
        r.SkipCurrentElement();
    }
    // Damaged XML also ends the loop, just as the closing root tag does, so the error can be told
    // from a normal end only here. The limit counts distinct components: 5000 are accepted, 5001
    // are not.
    if (r.HasError() || index.Coms.size() > 5000)
        return std::nullopt;
    return index;
}

// The files of one component in an archive.
QStringList UserLibComFiles(const QString &AComId)
{
    // The component "abc" owns "abc.xml" and "thumbs/abc.png". The first is what makes a component
    // count as delivered in Patch and Upload; the picture may be absent.
    return {AComId + QStringLiteral(".xml"), QStringLiteral("thumbs/") + AComId + QStringLiteral(".png")};
}

bool UserLibIsImageEntry(const QString &AName)
{
    // Pictures lie directly in the folder: "images/a.png" matches, "images/sub/a.png" does not.
    // The pattern alone would let the two dot names through, so they are excluded separately.
    // Static, so that it is built once.
    static const QRegularExpression pattern(QStringLiteral("^images/[^/\\\\]+$"));
    return pattern.match(AName).hasMatch() && AName != QLatin1String("images/.") && AName != QLatin1String("images/..");
}

} // namespace

TUserLibService::TUserLibService(TServiceCore &ACore, TTeamService &ATeams) : FCore(ACore), FTeams(ATeams) {}

// Tells whether an ID may be used inside an entry name such as "thumbs/<id>.png": separators,
// colons, control characters and the dot names would change what that name points to. The limit of
// 200 agrees with the width of the com_id column.
bool TUserLibService::IsSafeComId(const QString &AId)
{
    if (AId.isEmpty() || AId.size() > 200 || AId == QLatin1String(".") || AId == QLatin1String(".."))
        return false;
    for (const QChar c : AId)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c == QLatin1Char(':'))
            return false;
    return true;
}

// The match is exact and case-sensitive, which is why both spellings of the shared users endpoint
// are listed. Answer has to know each name given here.
bool TUserLibService::Handles(const QString &AEndpoint)
{
    static const QStringList endpoints = {"/lib/list",  "/lib/check",    "/lib/sync",  "/lib/patch",
                                          "/lib/upload", "/lib/download", "/lib/remove",
                                          "/lib/publiclibs", "/lib/addpubliclib", "/lib/removepubliclib",
                                          "/lib/share", "/lib/unshare", "/lib/sharedusers", "/lib/SharedUsers"};
    return endpoints.contains(AEndpoint);
}

// Expects an endpoint that Handles accepts. Token and library ID are read once for all branches;
// the methods check them, so nothing is refused here.
TServiceResult TUserLibService::Answer(const QString &AEndpoint, const TServiceRequest &ARequest,
                                       const TClientInfo &AClient)
{
    const QString token = ARequest.Token();
    const QString id = ARequest.Value(QStringLiteral("id"));
    if (AEndpoint == QLatin1String("/lib/list"))
        return List(token);
    if (AEndpoint == QLatin1String("/lib/check"))
        return Check(token, id, ARequest.Value(QStringLiteral("version")));
    if (AEndpoint == QLatin1String("/lib/sync"))
        return Sync(token, id, ARequest.Files.value(QStringLiteral("file")), AClient);
    if (AEndpoint == QLatin1String("/lib/patch"))
        return Patch(token, id, ARequest.Files.value(QStringLiteral("file")));
    if (AEndpoint == QLatin1String("/lib/upload"))
        return Upload(token, ARequest.Files.value(QStringLiteral("file")));
    if (AEndpoint == QLatin1String("/lib/download"))
        return Download(token, id, AClient);
    if (AEndpoint == QLatin1String("/lib/publiclibs"))
        return PublicLibs(token, AClient);
    if (AEndpoint == QLatin1String("/lib/addpubliclib"))
        return AddPublicLib(token, id);
    if (AEndpoint == QLatin1String("/lib/removepubliclib"))
        return RemovePublicLib(token, id);
    if (AEndpoint == QLatin1String("/lib/share"))
        return Share(token, id, ARequest.Value(QStringLiteral("email")), ARequest.Value(QStringLiteral("emails")),
                     ARequest.Value(QStringLiteral("toUsers")));
    if (AEndpoint == QLatin1String("/lib/unshare"))
        return Unshare(token, id, ARequest.Value(QStringLiteral("userID")), ARequest.Value(QStringLiteral("emails")));
    if (AEndpoint == QLatin1String("/lib/sharedusers") || AEndpoint == QLatin1String("/lib/SharedUsers"))
        return SharedUsers(token, id);
    // Reached by "/lib/remove", the one name in Handles without a branch above. A name newly added
    // to Handles needs its own branch, or its requests would end up here and delete the library.
    return Remove(token, id);
}

// The flag is set only after the statements succeeded, so a failed attempt is repeated by the next
// call. Tables that exist are left as they are: a column added to a statement here does not reach
// a database that already has the table.
bool TUserLibService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    // The double primary keys allow one row per library and component, file or account, so writers
    // either delete the old row first or insert only when none exists. seq keeps the order of
    // components. No foreign keys tie the tables together, so RemoveFiles has to clear each of
    // them.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS userlibs (id VARCHAR(24) PRIMARY KEY, account_id BIGINT NOT NULL,"
                       " name TEXT NOT NULL, description TEXT NOT NULL, version INTEGER NOT NULL,"
                       " is_public INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS userlib_coms (lib_id VARCHAR(24) NOT NULL, com_id VARCHAR(200) NOT NULL,"
                       " name TEXT NOT NULL, is_deleted INTEGER NOT NULL, create_time VARCHAR(40) NOT NULL,"
                       " owner INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (lib_id, com_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS userlib_files (lib_id VARCHAR(24) NOT NULL, name TEXT NOT NULL,"
                       " PRIMARY KEY (lib_id, name))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS userlib_subs (lib_id VARCHAR(24) NOT NULL, account_id BIGINT NOT NULL,"
                       " PRIMARY KEY (lib_id, account_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS userlib_shares (lib_id VARCHAR(24) NOT NULL, account_id BIGINT NOT NULL,"
                       " PRIMARY KEY (lib_id, account_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS userlib_downloads (dl_key VARCHAR(64) PRIMARY KEY,"
                       " expires_at BIGINT NOT NULL)"),
    };
    if (!FCore.Store().ExecAll(statements))
        return false;
    FSchemaReady = true;
    return true;
}

// Gives none for a malformed ID, a failed query and an unknown library alike; callers treat all
// three as a missing library. The form of the ID is checked before the database is touched. A
// record returned from here also means the tables exist, which StoreComponent and StoredFileNames
// rely on.
std::optional<TUserLibRecord> TUserLibService::Record(const QString &AId)
{
    if (!IsObjectId(AId) || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, account_id, name, description, version, is_public FROM userlibs WHERE id = ?"));
    q.addBindValue(AId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    TUserLibRecord r;
    r.Id = q.value(0).toString();
    r.AccountId = q.value(1).toLongLong();
    r.Name = q.value(2).toString();
    r.Description = q.value(3).toString();
    r.Version = q.value(4).toInt();
    r.IsPublic = q.value(5).toInt() != 0;
    return r;
}

// The IDs are collected first and the records loaded afterwards, so that Record does not start its
// own query while this one is being read. A library removed in between is left out, and a failed
// query gives an empty list.
QList<TUserLibRecord> TUserLibService::Records()
{
    QList<TUserLibRecord> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id FROM userlibs ORDER BY id"));
    QStringList ids;
    if (TServiceStore::Exec(q))
        while (q.next())
            ids << q.value(0).toString();
    for (const QString &id : ids)
        if (const std::optional<TUserLibRecord> r = Record(id))
            list << *r;
    return list;
}

// Returns deleted components too, marked as such: Sync needs them to tell clients what to drop. A
// failed query looks the same as a library without components.
QList<TUserLibComRecord> TUserLibService::Components(const QString &AId)
{
    QList<TUserLibComRecord> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT com_id, name, is_deleted, create_time, owner FROM userlib_coms WHERE lib_id = ?"
                             " ORDER BY seq"));
    q.addBindValue(AId);
    if (TServiceStore::Exec(q))
        while (q.next())
            list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() != 0, q.value(3).toString(),
                         q.value(4).toInt()});
    return list;
}

// Inserts a new library or updates an existing one. The version is written as given, so raising it
// is up to the caller. In an update the owner is part of the condition and is not changed, and an
// update that matches no row still counts as success.
bool TUserLibService::StoreRecord(const TUserLibRecord &ARecord, bool AIsNew)
{
    QSqlQuery q(FCore.Store().Database());
    if (AIsNew) {
        q.prepare(QStringLiteral("INSERT INTO userlibs (name, description, version, is_public, account_id, id)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
    } else {
        q.prepare(QStringLiteral("UPDATE userlibs SET name = ?, description = ?, version = ?, is_public = ?"
                                 " WHERE account_id = ? AND id = ?"));
    }
    // Both statements name their columns in the same order, with account_id and id at the end, so
    // one sequence of values serves both. Reordering one statement means reordering the other.
    q.addBindValue(ARecord.Name);
    q.addBindValue(ARecord.Description);
    q.addBindValue(ARecord.Version);
    q.addBindValue(ARecord.IsPublic ? 1 : 0);
    q.addBindValue(ARecord.AccountId);
    q.addBindValue(ARecord.Id);
    return TServiceStore::Exec(q);
}

// Replaces the row of a component, or adds it when there is none. The new row goes to the end of
// the order: with seq 1, 2, 3 stored, saving the first component again removes 1, finds the
// maximum 3 and writes 4. In an empty library COALESCE turns the missing maximum into 0, so the
// first component gets 1.
bool TUserLibService::StoreComponent(const QString &ALibId, const TUserLibComRecord &ACom)
{
    QSqlQuery del(FCore.Store().Database());
    del.prepare(QStringLiteral("DELETE FROM userlib_coms WHERE lib_id = ? AND com_id = ?"));
    del.addBindValue(ALibId);
    del.addBindValue(ACom.ComId);
    if (!TServiceStore::Exec(del))
        return false;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO userlib_coms (lib_id, com_id, name, is_deleted, create_time, owner, seq)"
                             " VALUES (?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM userlib_coms"
                             " WHERE lib_id = ?))"));
    q.addBindValue(ALibId);
    q.addBindValue(ACom.ComId);
    q.addBindValue(ACom.Name);
    q.addBindValue(ACom.IsDeleted ? 1 : 0);
    q.addBindValue(ACom.CreateTime);
    q.addBindValue(ACom.Owner);
    // The library ID is bound a second time, for the subquery that works out seq.
    q.addBindValue(ALibId);
    return TServiceStore::Exec(q);
}

// The name goes into the key as the hex of its UTF-8 bytes, so slashes and non-ASCII letters in it
// never reach the file store: "thumb.png" becomes "7468756d622e706e67". Files already stored are
// found through this same form, so changing it would lose them.
QString TUserLibService::FileKey(const QString &ALibId, const QString &AName) const
{
    return QStringLiteral("userlibs/") + ALibId + QLatin1Char('/') + QString::fromLatin1(AName.toUtf8().toHex());
}

// Stores the files of the given components, plus the images and "thumb.png" whatever components
// are given. Other entries, such as index.xml or the files of a component not in AComIds, are
// ignored. A file absent from the archive is no error, and a name already stored is overwritten.
bool TUserLibService::StoreArchiveFiles(const QString &ALibId, const QHash<QString, QByteArray> &AEntries,
                                        const QStringList &AComIds)
{
    QStringList names;
    for (const QString &id : AComIds)
        for (const QString &file : UserLibComFiles(id))
            if (AEntries.contains(file))
                names << file;
    for (auto it = AEntries.cbegin(); it != AEntries.cend(); ++it)
        if (UserLibIsImageEntry(it.key()) || it.key() == QLatin1String("thumb.png"))
            names << it.key();
    for (const QString &name : names) {
        // The bytes go first and the row after them, so a name newly entered in userlib_files has
        // its file in the store.
        if (!FCore.Files().Put(FileKey(ALibId, name), AEntries.value(name)))
            return false;
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("DELETE FROM userlib_files WHERE lib_id = ? AND name = ?"));
        q.addBindValue(ALibId);
        q.addBindValue(name);
        QSqlQuery ins(FCore.Store().Database());
        ins.prepare(QStringLiteral("INSERT INTO userlib_files (lib_id, name) VALUES (?, ?)"));
        ins.addBindValue(ALibId);
        ins.addBindValue(name);
        // Deleting first lets a name that is stored again pass the primary key. The insert runs
        // only when the delete succeeded.
        if (!TServiceStore::Exec(q) || !TServiceStore::Exec(ins))
            return false;
    }
    return true;
}

// Removes the whole library, not just its files: components, subscriptions, shares and the
// library's own row go as well.
bool TUserLibService::RemoveFiles(const QString &ALibId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT name FROM userlib_files WHERE lib_id = ?"));
    q.addBindValue(ALibId);
    if (!TServiceStore::Exec(q))
        return false;
    // Has to happen before the tables are cleared, because the keys of the files can be worked out
    // only from the names in userlib_files.
    while (q.next())
        FCore.Files().Remove(FileKey(ALibId, q.value(0).toString()));
    // The library's own row goes last. If a delete fails on the way, Record still finds the
    // library and its owner can call for the removal again.
    for (const char *table : {"userlib_files", "userlib_coms", "userlib_subs", "userlib_shares", "userlibs"}) {
        QSqlQuery del(FCore.Store().Database());
        // Table and column names cannot be bound as values, so they are put into the text; both
        // come from the fixed list above. The libraries table calls its key "id", the others
        // "lib_id", giving for example "DELETE FROM userlib_subs WHERE lib_id = ?".
        del.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                        .arg(QLatin1String(table),
                             QLatin1String(qstrcmp(table, "userlibs") == 0 ? "id" : "lib_id")));
        del.addBindValue(ALibId);
        if (!TServiceStore::Exec(del))
            return false;
    }
    return true;
}

// The counterpart of ReadUserLibIndex: element and attribute names have to agree with what is read
// there. Deleted components are written with isdeleted="true", so that clients learn of the
// deletion. The writer escapes the values and produces UTF-8, which Sync and Patch rely on when
// they turn the result into a string.
QByteArray TUserLibService::IndexXml(const TUserLibRecord &ARecord, const QString &ARootId,
                                     const QList<TUserLibComRecord> &AComs) const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("lib"));
    w.writeAttribute(QStringLiteral("id"), ARootId);
    w.writeAttribute(QStringLiteral("name"), ARecord.Name);
    w.writeAttribute(QStringLiteral("description"), ARecord.Description);
    w.writeAttribute(QStringLiteral("version"), QString::number(ARecord.Version));
    for (const TUserLibComRecord &c : AComs) {
        w.writeStartElement(QStringLiteral("component"));
        w.writeAttribute(QStringLiteral("id"), c.ComId);
        w.writeAttribute(QStringLiteral("name"), c.Name);
        w.writeAttribute(QStringLiteral("isdeleted"), c.IsDeleted ? QStringLiteral("true") : QStringLiteral("false"));
        w.writeAttribute(QStringLiteral("createtime"), c.CreateTime);
        w.writeAttribute(QStringLiteral("owner"), QString::number(c.Owner));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Collects the contents of an archive, with the index first. AComs decides whose files are packed,
// and AIndexComs which components the index names. Deleted components add no files. The images and
// "thumb.png" of the library are added whole, even to a patch that carries a single component.
QList<QPair<QString, QByteArray>> TUserLibService::ArchiveEntries(const TUserLibRecord &ARecord,
                                                                  const QString &ARootId,
                                                                  const QList<TUserLibComRecord> &AComs,
                                                                  const QList<TUserLibComRecord> &AIndexComs)
{
    QList<QPair<QString, QByteArray>> entries;
    entries.append({QStringLiteral("index.xml"), IndexXml(ARecord, ARootId, AIndexComs)});
    QStringList names;
    for (const TUserLibComRecord &c : AComs)
        if (!c.IsDeleted)
            names << UserLibComFiles(c.ComId);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT name FROM userlib_files WHERE lib_id = ? ORDER BY name"));
    q.addBindValue(ARecord.Id);
    QStringList stored;
    if (TServiceStore::Exec(q))
        while (q.next())
            stored << q.value(0).toString();
    for (const QString &name : stored)
        if (UserLibIsImageEntry(name) || name == QLatin1String("thumb.png"))
            names << name;
    // The names gathered from components are only candidates: one without a picture has no
    // "thumbs/" row and is passed over here. A file that is listed but cannot be read is left out
    // without failing the archive.
    for (const QString &name : names) {
        if (!stored.contains(name))
            continue;
        if (const std::optional<QByteArray> bytes = FCore.Files().Get(FileKey(ARecord.Id, name)))
            entries.append({name, *bytes});
    }
    return entries;
}

// Packs the entries and stores them under a fresh random key, which the caller turns into an
// address for DownloadFile. Gives none when packing or storing fails.
std::optional<QString> TUserLibService::PutDownload(const QList<QPair<QString, QByteArray>> &AEntries)
{
    const std::optional<QByteArray> archive = WriteServiceZip(AEntries);
    if (!archive)
        return std::nullopt;
    // Expired archives go first.
    QSqlQuery old(FCore.Store().Database());
    old.prepare(QStringLiteral("SELECT dl_key FROM userlib_downloads WHERE expires_at <= ?"));
    old.addBindValue(FCore.Now());
    // Clearing up is done on the way and its failure does not stop the new download. The keys are
    // read completely before rows of the same table are deleted. Each file goes before its row,
    // since the row is what leads a later call to the file.
    if (TServiceStore::Exec(old)) {
        QStringList keys;
        while (old.next())
            keys << old.value(0).toString();
        for (const QString &key : keys) {
            FCore.Files().Remove(QStringLiteral("userlibdl/") + key + QStringLiteral(".zip"));
            QSqlQuery del(FCore.Store().Database());
            del.prepare(QStringLiteral("DELETE FROM userlib_downloads WHERE dl_key = ?"));
            del.addBindValue(key);
            TServiceStore::Exec(del);
        }
    }
    // 16 random bytes give the 32 lowercase hex digits that DownloadFile expects. DownloadFile
    // asks for no token, so knowing the key is all a client needs; that is why it is random and
    // not counted up.
    const QString key = QString::fromLatin1(RandomBytes(16).toHex());
    if (!FCore.Files().Put(QStringLiteral("userlibdl/") + key + QStringLiteral(".zip"), *archive))
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO userlib_downloads (dl_key, expires_at) VALUES (?, ?)"));
    q.addBindValue(key);
    // The archive counts as expired from this very moment on, both here and in DownloadFile: with
    // expires_at 5000 it is served at 4999, and at 5000 it is refused and may be cleared.
    q.addBindValue(FCore.Now() + DownloadLifetimeMs);
    if (!TServiceStore::Exec(q))
        return std::nullopt;
    return key;
}

// Turns a key from PutDownload into a file to send, once. The form of the key is checked first
// because it becomes part of a file key. Unknown, expired and used keys all give none.
std::optional<TServedFile> TUserLibService::DownloadFile(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(AKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT expires_at FROM userlib_downloads WHERE dl_key = ?"));
    q.addBindValue(AKey);
    if (!TServiceStore::Exec(q) || !q.next() || q.value(0).toLongLong() <= FCore.Now())
        return std::nullopt;
    // Served once: the address and its archive go with the first download.
    const QString key = QStringLiteral("userlibdl/") + AKey + QStringLiteral(".zip");
    // The row goes before the file is moved, so from here on the key is spent, even if the move
    // fails. Deleting no row also counts as success; what settles that an archive is handed out
    // once is the rename below.
    QSqlQuery used(FCore.Store().Database());
    used.prepare(QStringLiteral("DELETE FROM userlib_downloads WHERE dl_key = ?"));
    used.addBindValue(AKey);
    if (!TServiceStore::Exec(used))
        return std::nullopt;
    // Moved out of the store, and gone once it has been sent.
    const QString path = FCore.Files().LocalPath(key);
    const QString served = NewSpoolFileName();
    // With its row gone, the clearing in PutDownload would no longer find this archive, so one
    // that could not be moved is removed at once.
    if (path.isEmpty() || !QFile::rename(path, served)) {
        FCore.Files().Remove(key);
        return std::nullopt;
    }
    return TServedFile{served, true};
}

// Lists three groups in turn: the account's own libraries, the public ones it subscribes to and
// those shared with it. SharedCount differs between them: own and shared libraries count the
// accounts they are currently shared with, subscribed ones count their subscribers.
TServiceResult TUserLibService::List(const QString &AToken)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, name, description, version, is_public FROM userlibs WHERE account_id = ?"
                             " ORDER BY id"));
    q.addBindValue(account->Id);
    QJsonArray libs;
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    while (q.next())
        libs.append(QJsonObject{{"id", q.value(0).toString()},
                                {"name", q.value(1).toString()},
                                {"description", q.value(2).toString()},
                                {"version", q.value(3).toInt()},
                                {"ownerEmail", account->Email},
                                {"SharedCount", 0},
                                {"isPublic", q.value(4).toInt() != 0}});
    // The counts are filled in after the query has been read to its end, because SharedWith runs
    // queries of its own. The object taken from the array is a copy, so it has to be put back.
    for (int i = 0; i < libs.size(); ++i) {
        QJsonObject o = libs.at(i).toObject();
        o.insert(QStringLiteral("SharedCount"), int(SharedWith(o.value(QStringLiteral("id")).toString()).size()));
        libs.replace(i, o);
    }
    // Subscribed public libraries follow with their owner's address, so that
    // every computer of the account learns of them; one that is no longer
    // public is left out.
    QSqlQuery subs(FCore.Store().Database());
    subs.prepare(QStringLiteral("SELECT u.id FROM userlibs u JOIN userlib_subs s ON s.lib_id = u.id"
                                " WHERE s.account_id = ? AND u.is_public = 1 AND u.account_id <> ? ORDER BY u.id"));
    subs.addBindValue(account->Id);
    subs.addBindValue(account->Id);
    if (!TServiceStore::Exec(subs))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    QStringList subIds;
    while (subs.next())
        subIds << subs.value(0).toString();
    for (const QString &id : subIds) {
        const std::optional<TUserLibRecord> r = Record(id);
        if (!r)
            continue;
        const std::optional<TAccount> owner = FCore.Store().AccountById(r->AccountId);
        libs.append(QJsonObject{{"id", r->Id},
                                {"name", r->Name},
                                {"description", r->Description},
                                {"version", r->Version},
                                {"ownerEmail", owner ? owner->Email : QString()},
                                {"SharedCount", int(Subscribers(id).size())},
                                {"isPublic", true}});
    }
    // Libraries other accounts share with this one follow with their owner's address.
    QSqlQuery shared(FCore.Store().Database());
    shared.prepare(QStringLiteral("SELECT lib_id FROM userlib_shares WHERE account_id = ? ORDER BY lib_id"));
    shared.addBindValue(account->Id);
    if (!TServiceStore::Exec(shared))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    QStringList sharedIds;
    while (shared.next())
        sharedIds << shared.value(0).toString();
    // A row in userlib_shares does not suffice: IsSharedWith also asks whether the account is
    // still in the owner's team.
    for (const QString &id : sharedIds) {
        const std::optional<TUserLibRecord> r = Record(id);
        // Listed once, also when the account subscribes to it as well.
        if (!r || r->AccountId == account->Id || subIds.contains(id) || !IsSharedWith(id, account->Id))
            continue;
        const std::optional<TAccount> owner = FCore.Store().AccountById(r->AccountId);
        libs.append(QJsonObject{{"id", r->Id},
                                {"name", r->Name},
                                {"description", r->Description},
                                {"version", r->Version},
                                {"ownerEmail", owner ? owner->Email : QString()},
                                {"SharedCount", int(SharedWith(id).size())},
                                {"isPublic", false}});
    }
    return {scOk, QString(), QJsonObject{{"libs", libs}}};
}

// Tells a client whether its copy is outdated. The version is compared as text: with version 3
// stored, "3" needs no sync, while "2", "03" and an empty version do.
TServiceResult TUserLibService::Check(const QString &AToken, const QString &AId, const QString &AVersion)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || !MayRead(*r, account->Id))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    return {scOk, QString(), QJsonObject{{"needSync", AVersion != QString::number(r->Version)}}};
}

// Merges the client's index into the library. Say the service has a, b and c live, and a writer
// sends a live, b deleted and d live. Then b is marked deleted and the version rises by one, d is
// asked for in toUpload, c goes into the patch archive, and newIndex lists a, b as deleted, c and
// d.
TServiceResult TUserLibService::Sync(const QString &AToken, const QString &AId, const QByteArray &AIndex,
                                     const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    std::optional<TUserLibRecord> r = Record(AId);
    const bool isShared = r && IsSharedWith(r->Id, account->Id);
    // The same rule as MayRead, written out with the share result already at hand, since that is
    // needed again below and costs team lookups.
    if (!r || (r->AccountId != account->Id && !r->IsPublic && !isShared))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    // The owner and the accounts it shares the library with change its
    // components; subscribers of a public library only read it.
    const bool isOwner = r->AccountId == account->Id;
    const bool isWriter = isOwner || isShared;
    const std::optional<TUserLibIndex> client = ReadUserLibIndex(AIndex);
    if (!client)
        return TServiceResult::Fail(scFailed, KUserLibBadIndex);
    QList<TUserLibComRecord> coms = Components(r->Id);
    // Maps an ID to its position in coms. merged starts as a copy of coms and is only appended to,
    // so one position fits both lists.
    QHash<QString, int> byId;
    for (int i = 0; i < coms.size(); ++i)
        byId.insert(coms[i].ComId, i);
    QJsonArray toDelete, toUpload;
    QList<TUserLibComRecord> merged = coms;
    bool changed = false;
    QSet<QString> clientIds;
    for (const TUserLibComRecord &c : client->Coms) {
        // Deleted entries are noted as well: a component the client knows and has deleted must not
        // be taken for one it lacks and be sent back.
        clientIds.insert(c.ComId);
        const auto it = byId.constFind(c.ComId);
        if (it == byId.cend()) {
            // Only writers add components; a reader's own ones stay local.
            if (!c.IsDeleted && isWriter) {
                // Named for upload and shown in the new index, but not stored yet. Patch stores it
                // when its files arrive; until then each Sync asks for it again.
                toUpload.append(c.ComId);
                merged.append(c);
            }
        } else if (coms[*it].IsDeleted) {
            // A deletion on the service wins: a live copy on some computer does not bring the
            // component back but is to be deleted there too. When both sides have it deleted there
            // is nothing to do.
            if (!c.IsDeleted)
                toDelete.append(c.ComId);
        } else if (c.IsDeleted && isWriter) {
            coms[*it].IsDeleted = true;
            merged[*it].IsDeleted = true;
            if (!StoreComponent(r->Id, coms[*it]))
                return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
            changed = true;
        } else if (c.IsDeleted) {
            // A reader deleted it locally: it comes back with the patch.
            clientIds.remove(c.ComId);
        }
    }
    // An empty name means the client sends no naming, and the description is then not taken over
    // either. An account the library is shared with may change components but not the name.
    if (isOwner && (client->Name != r->Name || client->Description != r->Description) && !client->Name.isEmpty()) {
        r->Name = client->Name;
        r->Description = client->Description;
        changed = true;
    }
    // One Sync raises the version by one at most: two deletions and a new name lead from 4 to 5.
    // Components in toUpload do not count here; Patch raises the version for them.
    if (changed) {
        ++r->Version;
        if (!StoreRecord(*r, false))
            return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    }
    // Live components the client did not mention, together with those a reader deleted locally,
    // whose IDs were taken out of clientIds above.
    QList<TUserLibComRecord> missing;
    for (const TUserLibComRecord &c : coms)
        if (!c.IsDeleted && !clientIds.contains(c.ComId))
            missing.append(c);
    QString patchPath;
    // The index in the patch names only the missing components, while the full one travels as
    // newIndex in the reply. When the client lacks nothing, no archive is made and patchPath stays
    // empty.
    if (!missing.isEmpty()) {
        const std::optional<QString> key = PutDownload(ArchiveEntries(*r, client->RootId, missing, missing));
        if (!key)
            return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
        patchPath = AClient.PublicBase + QStringLiteral("/libfiles/") + *key;
    }
    return {scOk,
            QString(),
            QJsonObject{{"toDelete", toDelete},
                        {"toUpload", toUpload},
                        {"newIndex", QString::fromUtf8(IndexXml(*r, client->RootId, merged))},
                        {"version", r->Version},
                        {"patchPath", patchPath}}};
}

// Takes the archive a client sends for the components Sync named in toUpload. It adds components
// and never replaces or deletes one; images and the library picture, however, overwrite those of
// the same name.
TServiceResult TUserLibService::Patch(const QString &AToken, const QString &AId, const QByteArray &AArchive)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    std::optional<TUserLibRecord> r = Record(AId);
    const bool isShared = r && IsSharedWith(r->Id, account->Id);
    if (!r || (r->AccountId != account->Id && !r->IsPublic && !isShared))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    // A subscriber or other reader of a public library may know that it exists, so the reply names
    // the reason instead of calling it missing.
    if (r->AccountId != account->Id && !isShared)
        return TServiceResult::Fail(scFailed, KUserLibNotOwner);
    TZipEntries entries;
    // The size is tested first, so an oversized archive is turned away before any of it is
    // inflated. The budget then limits what a small archive may grow to.
    if (AArchive.size() > MaxArchiveBytes || !ReadServiceZip(AArchive, entries, ArchiveZipBudget))
        return TServiceResult::Fail(scFailed, KUserLibBadArchive);
    const std::optional<TUserLibIndex> index = ReadUserLibIndex(entries.value(QStringLiteral("index.xml")));
    if (!index)
        return TServiceResult::Fail(scFailed, KUserLibBadIndex);
    QList<TUserLibComRecord> coms = Components(r->Id);
    // Deleted components are among the known ones, so an archive cannot revive a component that
    // was deleted in the meantime.
    QSet<QString> known;
    for (const TUserLibComRecord &c : coms)
        known.insert(c.ComId);
    QStringList added;
    // An entry without its XML file is skipped rather than stored as a component with no content.
    // It stays unknown, so the next Sync asks for it again.
    for (const TUserLibComRecord &c : index->Coms)
        if (!c.IsDeleted && !known.contains(c.ComId) && entries.contains(c.ComId + QStringLiteral(".xml")))
            added << c.ComId;
    // Files come before component rows, so a component that is listed already has its files.
    if (!StoreArchiveFiles(r->Id, entries, added))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    for (const TUserLibComRecord &c : index->Coms)
        if (added.contains(c.ComId)) {
            if (!StoreComponent(r->Id, c))
                return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
            coms.append(c);
        }
    // The version rises once for the whole archive, however many components it added, so that
    // Check tells the other computers to sync. An archive that brings neither a component nor a
    // library picture leaves it unchanged.
    if (!added.isEmpty() || entries.contains(QStringLiteral("thumb.png"))) {
        ++r->Version;
        if (!StoreRecord(*r, false))
            return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    }
    return {scOk, QString(),
            QJsonObject{{"newIndex", QString::fromUtf8(IndexXml(*r, index->RootId, coms))}, {"version", r->Version}}};
}

// Creates a library with every call: the ID is new, the version starts at 1 and the caller becomes
// the owner, whatever ID and version the index carries. Sending the same archive twice gives two
// libraries.
TServiceResult TUserLibService::Upload(const QString &AToken, const QByteArray &AArchive)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    TZipEntries entries;
    if (AArchive.size() > MaxArchiveBytes || !ReadServiceZip(AArchive, entries, ArchiveZipBudget))
        return TServiceResult::Fail(scFailed, KUserLibBadArchive);
    const std::optional<TUserLibIndex> index = ReadUserLibIndex(entries.value(QStringLiteral("index.xml")));
    if (!index)
        return TServiceResult::Fail(scFailed, KUserLibBadIndex);
    TUserLibRecord r;
    r.Id = NewObjectId();
    r.AccountId = account->Id;
    r.Name = index->Name;
    r.Description = index->Description;
    r.Version = 1;
    // Holds the components to keep, including deleted ones, which need no file. With a live and
    // a.xml present, b live without b.xml, and c deleted, it becomes a and c; b is dropped.
    QStringList live;
    for (const TUserLibComRecord &c : index->Coms)
        if (c.IsDeleted || entries.contains(c.ComId + QStringLiteral(".xml")))
            live << c.ComId;
    if (!StoreRecord(r, true) || !StoreArchiveFiles(r.Id, entries, live))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    for (const TUserLibComRecord &c : index->Coms)
        if (live.contains(c.ComId) && !StoreComponent(r.Id, c))
            return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    return {scOk, QString(), QJsonObject{{"id", r.Id}, {"version", r.Version}}};
}

// Packs the complete library into a single-use archive and replies with its address. The index
// also names deleted components, though none of their files are packed.
TServiceResult TUserLibService::Download(const QString &AToken, const QString &AId, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || !MayRead(*r, account->Id))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    const QList<TUserLibComRecord> coms = Components(r->Id);
    // The index root carries no local ID: the client keeps its own.
    const std::optional<QString> key = PutDownload(ArchiveEntries(*r, QString(), coms, coms));
    if (!key)
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    return {scOk, QString(), QJsonObject{{"URL", QString(AClient.PublicBase + QStringLiteral("/libfiles/") + *key)}}};
}

TServiceResult TUserLibService::Remove(const QString &AToken, const QString &AId)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || !MayRead(*r, account->Id))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    // Comes after the test for reading, so an account that cannot see the library is told it does
    // not exist, while a reader is told that the owner alone may change it.
    if (r->AccountId != account->Id)
        return TServiceResult::Fail(scFailed, KUserLibNotOwner);
    if (!RemoveFiles(r->Id))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    return {scOk, QString(), QJsonObject()};
}

// The stored subscriptions as they are; whether the library is still public is not considered.
QList<qint64> TUserLibService::Subscribers(const QString &AId)
{
    return AccountsOfLib(QStringLiteral("userlib_subs"), AId);
}

// Reads a table that has lib_id and account_id columns. For shares this is the raw list, without
// the team rule that SharedWith applies. A failed query gives an empty list, like a library with
// no accounts.
QList<qint64> TUserLibService::AccountsOfLib(const QString &ATable, const QString &AId)
{
    QList<qint64> list;
    if (!EnsureSchema())
        return list;
    QSqlQuery q(FCore.Store().Database());
    // ATable is one of this service's own table names, never outside input.
    q.prepare(QStringLiteral("SELECT account_id FROM %1 WHERE lib_id = ? ORDER BY account_id").arg(ATable));
    q.addBindValue(AId);
    if (TServiceStore::Exec(q))
        while (q.next())
            list << q.value(0).toLongLong();
    return list;
}

// Lists every public library, the caller's own included. isAdded tells whether the caller
// subscribes to it, and SharedCount is the number of subscribers. thumbURL stays empty when the
// library has no picture of its own.
TServiceResult TUserLibService::PublicLibs(const QString &AToken, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id FROM userlibs WHERE is_public = 1 ORDER BY id"));
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    QJsonArray libs;
    for (const QString &id : ids) {
        const std::optional<TUserLibRecord> r = Record(id);
        if (!r)
            continue;
        const QList<qint64> subs = Subscribers(id);
        const std::optional<TAccount> owner = FCore.Store().AccountById(r->AccountId);
        libs.append(QJsonObject{{"id", r->Id},
                                {"name", r->Name},
                                {"description", r->Description},
                                {"version", r->Version},
                                {"SharedCount", int(subs.size())},
                                {"thumbURL", StoredFileNames(id).contains(QStringLiteral("thumb.png"))
                                                 ? QString(AClient.PublicBase + QStringLiteral("/libthumb/") + id)
                                                 : QString()},
                                {"userID", r->AccountId},
                                {"userName", owner ? owner->Name : QString()},
                                {"userEmail", owner ? owner->Email : QString()},
                                {"isAdded", subs.contains(account->Id)},
                                {"previewURL", QString(AClient.PublicBase + QStringLiteral("/libpreview/") + id)}});
    }
    return {scOk, QString(), QJsonObject{{"libs", libs}}};
}

TServiceResult TUserLibService::AddPublicLib(const QString &AToken, const QString &AId)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    const std::optional<TUserLibRecord> r = Record(AId);
    // A library that is not public is not shown to other accounts at all.
    if (!r || !r->IsPublic)
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    if (r->AccountId == account->Id)
        return TServiceResult::Fail(scFailed, KUserLibOwnLib);
    QSqlQuery del(FCore.Store().Database());
    del.prepare(QStringLiteral("DELETE FROM userlib_subs WHERE lib_id = ? AND account_id = ?"));
    del.addBindValue(r->Id);
    del.addBindValue(account->Id);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO userlib_subs (lib_id, account_id) VALUES (?, ?)"));
    q.addBindValue(r->Id);
    q.addBindValue(account->Id);
    // Removing a subscription before adding it makes a repeated call succeed instead of failing on
    // the primary key.
    if (!TServiceStore::Exec(del) || !TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    return {scOk, QString(), QJsonObject()};
}

// Does not load the library, so the tables and the form of the ID have to be checked here instead
// of in Record. Removing a subscription that does not exist succeeds.
TServiceResult TUserLibService::RemovePublicLib(const QString &AToken, const QString &AId)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    if (!IsObjectId(AId))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    // Unsubscribing also works once the library is no longer public or gone.
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("DELETE FROM userlib_subs WHERE lib_id = ? AND account_id = ?"));
    q.addBindValue(AId);
    q.addBindValue(account->Id);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    return {scOk, QString(), QJsonObject()};
}

// Does not create the tables itself: callers have loaded the library with Record before. A failed
// query gives an empty list, so the files are then treated as absent.
QStringList TUserLibService::StoredFileNames(const QString &AId)
{
    QStringList names;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT name FROM userlib_files WHERE lib_id = ?"));
    q.addBindValue(AId);
    if (TServiceStore::Exec(q))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// Serves the pictures that PublicLibs and PreviewHtml link to. It takes no token and therefore
// answers for public libraries alone. An empty AComHex means the library's own picture; otherwise
// it is the component ID as hex of its UTF-8 bytes, so "ab" is asked for as "6162".
std::optional<QByteArray> TUserLibService::PublicThumb(const QString &AId, const QString &AComHex)
{
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || !r->IsPublic)
        return std::nullopt;
    QString name = QStringLiteral("thumb.png");
    if (!AComHex.isEmpty()) {
        // Pairs of lowercase digits, as PreviewHtml writes them. The check is needed because
        // QByteArray::fromHex skips characters it does not know instead of failing, so several
        // texts would otherwise lead to one ID.
        static const QRegularExpression hex(QStringLiteral("^(?:[0-9a-f]{2})+$"));
        if (!hex.match(AComHex).hasMatch())
            return std::nullopt;
        const QString comId = QString::fromUtf8(QByteArray::fromHex(AComHex.toLatin1()));
        // The picture of a deleted component stays in the store, so being stored is not enough:
        // the component has to be live in this very library.
        bool live = false;
        for (const TUserLibComRecord &c : Components(AId))
            live = live || (c.ComId == comId && !c.IsDeleted);
        if (!live)
            return std::nullopt;
        name = QStringLiteral("thumbs/") + comId + QStringLiteral(".png");
    }
    if (!StoredFileNames(AId).contains(name))
        return std::nullopt;
    return FCore.Files().Get(FileKey(AId, name));
}

// Builds a page with the name, the description and the live components of a public library.
// Components without a stored picture appear by name alone.
std::optional<QString> TUserLibService::PreviewHtml(const QString &AId)
{
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || !r->IsPublic)
        return std::nullopt;
    // Names are kept URL-encoded as the client writes them.
    const auto plain = [](const QString &AText) {
        // Decoding has to come before escaping: "%3Cb%3E" becomes "<b>" and then "&lt;b&gt;". The
        // other way round, the brackets would appear after the escaping and act as markup.
        return QUrl::fromPercentEncoding(AText.toUtf8()).toHtmlEscaped();
    };
    const QStringList stored = StoredFileNames(AId);
    QString items;
    for (const TUserLibComRecord &c : Components(AId)) {
        if (c.IsDeleted)
            continue;
        const QString thumb = stored.contains(QStringLiteral("thumbs/") + c.ComId + QStringLiteral(".png"))
                                  ? QStringLiteral("<img src=\"/libthumb/%1/%2\" alt=\"\">")
                                        .arg(r->Id, QString::fromLatin1(c.ComId.toUtf8().toHex()))
                                  : QString();
        // Both values are passed in one call, which QString::arg fills in together, so a "%2" that
        // happens to be in a name is not taken for a placeholder. Chained calls would replace it.
        // The page text below depends on the same thing.
        items += QStringLiteral("<li>%1<span>%2</span></li>").arg(thumb, plain(c.Name));
    }
    const QString title = plain(r->Name);
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;max-width:60em;margin:3em auto;color:#333}"
                          "ul{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:16px}"
                          "li{width:160px;text-align:center}img{display:block;max-width:160px;max-height:120px;"
                          "margin:0 auto 4px}</style></head><body><h1>%1</h1><p>%2</p><ul>%3</ul></body></html>\n")
        .arg(title, plain(r->Description), items);
}

// Leaves the version and the subscriptions alone. List hides subscribed libraries that are not
// public, so existing subscriptions show up again once the library is made public anew.
bool TUserLibService::SetPublic(const QString &AId, bool AIsPublic)
{
    std::optional<TUserLibRecord> r = Record(AId);
    if (!r)
        return false;
    r->IsPublic = AIsPublic;
    return StoreRecord(*r, false);
}

} // namespace brimservice

namespace brimservice {

// The accounts that have the share now, worked out anew on each call. The rows in userlib_shares
// stay when someone leaves the team, so the share returns if both are in one team again. An
// unknown library or an owner without a team gives an empty list.
QList<qint64> TUserLibService::SharedWith(const QString &AId)
{
    // A share holds while owner and account are in one team: leaving it
    // ends the share at once.
    const std::optional<TUserLibRecord> r = Record(AId);
    const std::optional<TTeamMembership> owner = r ? FTeams.Membership(r->AccountId) : std::nullopt;
    QList<qint64> live;
    if (!owner)
        return live;
    for (qint64 id : AccountsOfLib(QStringLiteral("userlib_shares"), AId)) {
        const std::optional<TTeamMembership> m = FTeams.Membership(id);
        if (m && m->TeamId == owner->TeamId)
            live << id;
    }
    return live;
}

// Goes through SharedWith and not straight to the table, so that the team rule applies to each
// check of rights.
bool TUserLibService::IsSharedWith(const QString &AId, qint64 AAccountId)
{
    return SharedWith(AId).contains(AAccountId);
}

// Ownership and the public flag are at hand in the record and are tested first; the share test,
// which needs queries and team lookups, runs only when both fail.
bool TUserLibService::MayRead(const TUserLibRecord &ALib, qint64 AAccountId)
{
    return ALib.AccountId == AAccountId || ALib.IsPublic || IsSharedWith(ALib.Id, AAccountId);
}

// Takes receivers in three forms, a single address, a comma-separated list of addresses and one of
// account IDs, and gathers them in one list before storing.
TServiceResult TUserLibService::Share(const QString &AToken, const QString &AId, const QString &AEmail,
                                      const QString &AEmails, const QString &AToUsers)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || !MayRead(*r, account->Id))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    // Only the owner shares; an account it was shared with may not pass it on.
    if (r->AccountId != account->Id)
        return TServiceResult::Fail(scFailed, KUserLibNotOwner);
    // Every account is resolved before anything is stored: all or nothing.
    // Only members of the owner's team receive it; an address outside the
    // team and one of no account are refused alike.
    const std::optional<TTeamMembership> team = FTeams.Membership(account->Id);
    if (!team)
        return TServiceResult::Fail(scFailed, KUserLibNoTeam);
    // An empty account has no membership and so fails the test, which lets unknown receivers take
    // the same refusal as those outside the team.
    const auto inTeam = [this, &team](const std::optional<TAccount> &AAccount) {
        const std::optional<TTeamMembership> m = AAccount ? FTeams.Membership(AAccount->Id) : std::nullopt;
        return m && m->TeamId == team->TeamId;
    };
    QList<TAccount> targets;
    QStringList emails;
    // The single address has to be the first in the list, because the reply takes targets.first()
    // for its account.
    if (!AEmail.trimmed().isEmpty())
        emails << AEmail.trimmed();
    for (const QString &raw : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!raw.trimmed().isEmpty())
            emails << raw.trimmed();
    for (const QString &email : emails) {
        const std::optional<TAccount> a = FCore.Store().AccountByEmail(email);
        if (!inTeam(a))
            return TServiceResult::Fail(scFailed, KUserLibNotTeamMember.arg(email));
        targets << *a;
    }
    for (const QString &raw : AToUsers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Text that is not a number is treated like an unknown account and refused. Spaces around
        // a number are fine: "12, 15" gives 12 and 15.
        const qint64 id = raw.trimmed().toLongLong(&ok);
        const std::optional<TAccount> a = ok ? FCore.Store().AccountById(id) : std::nullopt;
        if (!inTeam(a))
            return TServiceResult::Fail(scFailed, KUserLibNotTeamMember.arg(raw.trimmed()));
        targets << *a;
    }
    // Tested on the resolved accounts, so the owner is recognised whether named by address or by
    // ID. The whole request is then refused, other receivers included.
    for (const TAccount &a : targets)
        if (a.Id == account->Id)
            return TServiceResult::Fail(scFailed, KUserLibShareSelf);
    if (targets.isEmpty())
        return TServiceResult::Fail(scFailed, KUserLibNoOne);
    for (const TAccount &a : targets) {
        QSqlQuery q(FCore.Store().Database());
        // Inserts only when the share is not there yet, so sharing again, or naming one account
        // both by address and by ID, succeeds and leaves a single row.
        q.prepare(QStringLiteral("INSERT INTO userlib_shares (lib_id, account_id) SELECT ?, ? WHERE NOT EXISTS"
                                 " (SELECT 1 FROM userlib_shares WHERE lib_id = ? AND account_id = ?)"));
        q.addBindValue(r->Id);
        q.addBindValue(a.Id);
        q.addBindValue(r->Id);
        q.addBindValue(a.Id);
        if (!TServiceStore::Exec(q))
            return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    }
    QJsonObject reply;
    // The reply names an account only for the single address; for lists it is empty.
    if (!AEmail.trimmed().isEmpty())
        reply.insert(QStringLiteral("user"), QJsonObject{{"id", targets.first().Id}, {"email", targets.first().Email}});
    return {scOk, QString(), reply};
}

// Does not ask for team membership, so the owner can also withdraw shares that are dormant because
// the account left the team. Removing a share that does not exist succeeds, and so does a request
// that names no known account.
TServiceResult TUserLibService::Unshare(const QString &AToken, const QString &AId, const QString &AUserId,
                                        const QString &AEmails)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || !MayRead(*r, account->Id))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    if (r->AccountId != account->Id)
        return TServiceResult::Fail(scFailed, KUserLibNotOwner);
    QList<qint64> ids;
    bool ok = false;
    const qint64 userId = AUserId.trimmed().toLongLong(&ok);
    // An absent or non-numeric user ID is passed over, which leaves the list of addresses to
    // decide.
    if (ok)
        ids << userId;
    // An address without an account is simply not among the shares.
    for (const QString &raw : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const std::optional<TAccount> a = FCore.Store().AccountByEmail(raw.trimmed()))
            ids << a->Id;
    for (qint64 id : ids) {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("DELETE FROM userlib_shares WHERE lib_id = ? AND account_id = ?"));
        q.addBindValue(r->Id);
        q.addBindValue(id);
        if (!TServiceStore::Exec(q))
            return TServiceResult::Fail(scFailed, KUserLibStoreFailed);
    }
    return {scOk, QString(), QJsonObject()};
}

// Narrower than MayRead: the owner and the accounts it is shared with see the list, while someone
// who reads the library only because it is public is told it does not exist.
TServiceResult TUserLibService::SharedUsers(const QString &AToken, const QString &AId)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KUserLibSignIn);
    const std::optional<TUserLibRecord> r = Record(AId);
    if (!r || (r->AccountId != account->Id && !IsSharedWith(r->Id, account->Id)))
        return TServiceResult::Fail(KUserLibNotFound, KUserLibMissing);
    QJsonArray users;
    // Lists the shares in force now, the caller included if it is one of them. An ID whose account
    // can no longer be found is left out.
    for (qint64 id : SharedWith(r->Id))
        if (const std::optional<TAccount> a = FCore.Store().AccountById(id))
            users.append(QJsonObject{{"id", a->Id}, {"name", a->Name}, {"email", a->Email}});
    return {scOk, QString(), QJsonObject{{"users", users}}};
}

} // namespace brimservice
