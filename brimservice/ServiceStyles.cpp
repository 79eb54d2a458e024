/*
 * Keeps shared style libraries: an uploaded zip becomes a library row, item rows and two stored
 * files per style, and goes out again as a zip behind a link that expires. Requests come in
 * through Answer, which authenticates the caller and makes sure of the tables; handlers given a
 * library ID then look it up and check read access before they touch it. Sync compares a client's
 * list with the item rows and names the styles it wants, and Patch takes such styles in. Both
 * raise the library's version by one when they changed something, and Check compares that number
 * with the client's. Deleted styles stay as marked rows, so their IDs cannot be added again.
 */
#include "ServiceStyles.h"

#include "ServiceCloud.h"
#include "ServiceCrypto.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include "ServiceWork.h"
#include "ServiceXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace brimservice {

namespace {

const QString KStyleSignIn = QStringLiteral("Please log in again.");
const QString KStyleStoreFailed = QStringLiteral("The service could not store the style library.");
// Also the answer when the library exists but the caller may not read it, so a stranger cannot
// tell the two cases apart.
const QString KStyleNoLib = QStringLiteral("The style library does not exist.");
const QString KStyleNotOwner = QStringLiteral("Only the owner of the style library may do this.");
// %1 takes the address as the caller typed it, trimmed.
const QString KStyleNotTeamMember = QStringLiteral("%1 is not a member of your team.");
const QString KStyleNoTeam = QStringLiteral("Style libraries are shared with members of your team; you are in no team.");
const QString KStyleBadFile = QStringLiteral("The style library file is damaged.");

// Checks the 8-4-4-4-12 grouping of hexadecimal digits in either case, without braces. Style IDs
// become part of file keys, so the readers below refuse an ID that fails this test before it gets
// that far.
bool IsStyleServiceGuid(const QString &AText)
{
    static const QRegularExpression guid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return guid.match(AText).hasMatch();
}

// One style as a client's index describes it. The values are the client's claims: Patch and Upload
// ignore Owner and store the caller's address instead.
struct TStyleFileEntry
{
    QString Id, Name, Owner, ComTypeId, CreateTime;
    // An absent isdeleted attribute leaves a style live.
    bool Deleted = false;
};

// Result of ReadStyleLibraryFile. Id is the client's own ID for the library, not the service's; it
// is not checked while reading, so Upload tests it before storing it as local_id.
struct TStyleFileLib
{
    QString Id, Name, Description; // name and description as stored (URL-encoded)
    QList<TStyleFileEntry> Styles;
};

// A library file as the client writes it; none when damaged or when a style
// ID is no GUID.
std::optional<TStyleFileLib> ReadStyleLibraryFile(const QByteArray &ABytes)
{
    const TServiceLock::TOutside outside;
    TLimitedXmlReader r(ABytes);
    TStyleFileLib lib;
    bool root = false;
    // The first start element must be lib and gives the library's attributes. A later start
    // element that is a direct child of it counts as a style whatever its name, as its content is
    // skipped once the attributes are read.
    while (!r.AtEnd()) {
        if (r.ReadNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.Attributes();
        if (!root) {
            if (r.Name() != QLatin1String("lib"))
                return std::nullopt;
            // No skip here, unlike for the styles: skipping the root would jump over its children
            // and the list would come out empty.
            root = true;
            lib.Id = a.value(QStringLiteral("id")).toString();
            lib.Name = TServiceStore::Text(a.value(QStringLiteral("name")));
            lib.Description = TServiceStore::Text(a.value(QStringLiteral("description")));
            continue;
        }
        TStyleFileEntry e;
        e.Id = a.value(QStringLiteral("id")).toString();
        e.Name = TServiceStore::Text(a.value(QStringLiteral("name")));
        e.Owner = TServiceStore::Text(a.value(QStringLiteral("owner")));
        e.ComTypeId = TServiceStore::Text(a.value(QStringLiteral("comTypeID")));
        e.CreateTime = TServiceStore::Text(a.value(QStringLiteral("createtime")));
        // Compares without case, so True and true both mark a deletion; another value, or none,
        // means live.
        e.Deleted = a.value(QStringLiteral("isdeleted")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        if (!IsStyleServiceGuid(e.Id))
            return std::nullopt;
        lib.Styles.append(e);
        r.SkipCurrentElement();
        // Tested inside the loop, so an overlong list ends the reading at the first entry above
        // the limit. Exactly MaxStyles entries still pass, deleted ones included.
        if (lib.Styles.size() > TStyleService::MaxStyles)
            return std::nullopt;
    }
    // The loop also ends on malformed XML, so a file cut off after some good styles is refused as
    // a whole here rather than taken as a shorter list. Empty input fails here too, since no root
    // was seen.
    if (r.HasError() || !root)
        return std::nullopt;
    return lib;
}

// The style files and thumbnails of an archive by style ID; none when the
// archive holds anything else.
struct TStyleArchiveFiles
{
    // Content of index.xml, still to be parsed by ReadStyleLibraryFile.
    QByteArray Index;
    // Keyed by the GUID as spelled in the entry's name. Patch and Upload look entries up by the
    // spelling in the index, so the two have to agree in upper and lower case.
    QHash<QString, QByteArray> Styles, Thumbs;
    QList<TByteSpoolPtr> Spools; // where large entries live
};

// Sorts the unpacked entries by name into index, styles and thumbnails. It does not compare them
// with the index: a style listed there may lack its files here, which Patch and Upload each handle
// in their own way.
std::optional<TStyleArchiveFiles> ReadStyleArchive(const QByteArray &ABytes)
{
    if (ABytes.size() > TStyleService::MaxArchiveBytes)
        return std::nullopt;
    TZipEntries entries;
    // MaxStyles * 2 + 1 is the largest set of entries a valid archive can need: an XML and a PNG
    // per style plus index.xml. For 10 styles that makes 21.
    if (!ReadServiceZip(ABytes, entries, {256LL * 1024 * 1024, TStyleService::MaxStyles * 2 + 1}))
        return std::nullopt;
    TStyleArchiveFiles files;
    // Taken over before entries goes out of scope: large entries live in the spools, and the
    // result outlives this function.
    files.Spools = entries.Spools;
    static const QRegularExpression style(QStringLiteral("^([0-9A-Fa-f-]{36})\\.xml$"));
    static const QRegularExpression thumb(QStringLiteral("^thumbs/([0-9A-Fa-f-]{36})\\.png$"));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key() == QLatin1String("index.xml")) {
            files.Index = it.value();
            continue;
        }
        QRegularExpressionMatch m = style.match(it.key());
        // The pattern takes 36 hexadecimal digits and hyphens in any order; the GUID test then
        // checks that the hyphens stand in the right places.
        if (m.hasMatch() && IsStyleServiceGuid(m.captured(1))) {
            files.Styles.insert(m.captured(1), it.value());
            continue;
        }
        m = thumb.match(it.key());
        if (m.hasMatch() && IsStyleServiceGuid(m.captured(1))) {
            files.Thumbs.insert(m.captured(1), it.value());
            continue;
        }
        return std::nullopt;
    }
    // Covers both an archive without index.xml and one whose index has no content.
    if (files.Index.isEmpty())
        return std::nullopt;
    return files;
}

} // namespace

TStyleService::TStyleService(TServiceCore &ACore, TTeamService &ATeams) : FCore(ACore), FTeams(ATeams) {}

// Has to agree with the branches in Answer. A path added here without a branch there would be
// answered as /style/sharedUsers, which is Answer's last resort.
bool TStyleService::Handles(const QString &AEndpoint)
{
    static const QStringList paths = {
        QStringLiteral("/style/list"),   QStringLiteral("/style/check"),    QStringLiteral("/style/sync"),
        QStringLiteral("/style/patch"),  QStringLiteral("/style/upload"),   QStringLiteral("/style/remove"),
        QStringLiteral("/style/download"), QStringLiteral("/style/share"), QStringLiteral("/style/unshare"),
        QStringLiteral("/style/sharedUsers")};
    return paths.contains(AEndpoint);
}

// Creates the tables on first use. The flag is set after success, so a failed attempt is repeated
// on the next call. The primary keys carry rules the code builds on: one row per style in a
// library, and one share per account and library.
bool TStyleService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS style_libs (id VARCHAR(24) PRIMARY KEY, owner_id BIGINT NOT NULL,"
                       " local_id VARCHAR(40) NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL,"
                       " version INTEGER NOT NULL, created_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS style_items (lib_id VARCHAR(24) NOT NULL, style_id VARCHAR(40) NOT NULL,"
                       " owner TEXT NOT NULL, com_type TEXT NOT NULL, name TEXT NOT NULL, create_time TEXT NOT NULL,"
                       " deleted INTEGER NOT NULL, PRIMARY KEY (lib_id, style_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS style_shares (lib_id VARCHAR(24) NOT NULL, account_id BIGINT NOT NULL,"
                       " PRIMARY KEY (lib_id, account_id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS style_downloads (file_key VARCHAR(32) PRIMARY KEY,"
                       " account_id BIGINT NOT NULL, expires_at BIGINT NOT NULL)"),
    };
    if (!FCore.Store().ExecAll(statements))
        return false;
    FSchemaReady = true;
    return true;
}

// Path of a style's file or thumbnail in the file store. The GUID is put in lower case, while the
// item row keeps the client's spelling: a style 0A1B... in library L is stored as
// styles/L/0a1b....xml and styles/L/0a1b....png.
QString TStyleService::FileKey(const QString &ALibId, const QString &AStyleId, bool AThumb) const
{
    return QStringLiteral("styles/") + ALibId + QLatin1Char('/') + AStyleId.toLower()
           + (AThumb ? QStringLiteral(".png") : QStringLiteral(".xml"));
}

// None for a malformed ID, a failed query or an unknown library; the handlers report the three
// alike. No access check is made here, so a handler has to follow up with CanRead before it uses
// the result.
std::optional<TStyleService::TLib> TStyleService::Lib(const QString &AId)
{
    // The form Upload gives its IDs: 12 random bytes written as 24 lower-case hexadecimal digits.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{24}$"));
    if (!pattern.match(AId).hasMatch())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT local_id, name, description, owner_id, version FROM style_libs WHERE id = ?"));
    q.addBindValue(AId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    TLib lib;
    lib.Id = AId;
    lib.LocalId = q.value(0).toString();
    lib.Name = q.value(1).toString();
    lib.Description = q.value(2).toString();
    lib.OwnerId = q.value(3).toLongLong();
    lib.Version = q.value(4).toInt();
    return lib;
}

// Filters the share rows by team membership at the time of the call and leaves the rows themselves
// alone, so a row that is still there counts again once both accounts are back in one team. An
// owner without a team has no live shares, and a failed query gives an empty list, which denies
// access rather than granting it.
QList<qint64> TStyleService::LiveShares(const QString &ALibId, qint64 AOwnerId)
{
    // A share holds while owner and account are in one team: leaving it
    // ends the share at once.
    QList<qint64> live;
    const std::optional<TTeamMembership> owner = FTeams.Membership(AOwnerId);
    if (!owner)
        return live;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT account_id FROM style_shares WHERE lib_id = ? ORDER BY account_id"));
    q.addBindValue(ALibId);
    QList<qint64> ids;
    if (TServiceStore::Exec(q))
        while (q.next())
            ids << q.value(0).toLongLong();
    // The IDs were gathered first, so these membership lookups run after the last share row has
    // been read.
    for (qint64 id : ids) {
        const std::optional<TTeamMembership> m = FTeams.Membership(id);
        if (m && m->TeamId == owner->TeamId)
            live << id;
    }
    return live;
}

// The owner test comes first, so an owner in no team can still read the library although
// LiveShares would be empty.
bool TStyleService::CanRead(const TLib &ALib, qint64 AAccountId)
{
    return ALib.OwnerId == AAccountId || LiveShares(ALib.Id, ALib.OwnerId).contains(AAccountId);
}

// Returns deleted styles too; callers that want live ones filter by Deleted. A failed query looks
// like an empty library. The creation time is the client's text and sorts as text, with the style
// ID settling ties.
QList<TStyleService::TItem> TStyleService::Items(const QString &ALibId)
{
    QList<TItem> items;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT style_id, owner, com_type, name, create_time, deleted FROM style_items"
                             " WHERE lib_id = ? ORDER BY create_time, style_id"));
    q.addBindValue(ALibId);
    if (!TServiceStore::Exec(q))
        return items;
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString(), q.value(5).toInt() != 0});
    return items;
}

// Writes both files before the row, so a row does not appear for a style whose files could not be
// stored; Archive depends on finding both. The insert fails for a style ID the library already
// has, so callers must skip known ones first. The row starts as live whatever AItem.Deleted says.
bool TStyleService::PutItem(const QString &ALibId, const TItem &AItem, const QByteArray &AStyle,
                            const QByteArray &AThumb)
{
    if (!FCore.Files().Put(FileKey(ALibId, AItem.StyleId, false), AStyle)
        || !FCore.Files().Put(FileKey(ALibId, AItem.StyleId, true), AThumb))
        return false;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO style_items (lib_id, style_id, owner, com_type, name, create_time, deleted)"
                             " VALUES (?, ?, ?, ?, ?, ?, 0)"));
    q.addBindValue(ALibId);
    q.addBindValue(AItem.StyleId);
    q.addBindValue(AItem.Owner);
    q.addBindValue(AItem.ComTypeId);
    q.addBindValue(AItem.Name);
    q.addBindValue(AItem.CreateTime);
    return TServiceStore::Exec(q);
}

bool TStyleService::SetVersion(const QString &ALibId, int AVersion)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("UPDATE style_libs SET version = ? WHERE id = ?"));
    q.addBindValue(AVersion);
    q.addBindValue(ALibId);
    return TServiceStore::Exec(q);
}

// IDs of the styles not marked deleted, sorted by ID instead of creation time. Calls EnsureSchema
// itself, so it works before any request has gone through Answer. An empty list may also mean that
// the tables could not be created.
QStringList TStyleService::LiveStyles(const QString &ALibId)
{
    QStringList ids;
    if (!EnsureSchema())
        return ids;
    for (const TItem &i : Items(ALibId))
        if (!i.Deleted)
            ids << i.StyleId;
    ids.sort();
    return ids;
}

// -1 for an unknown library or when the tables cannot be created. It cannot be mistaken for a real
// version, as Upload starts at 1 and the changes add to that.
int TStyleService::Version(const QString &ALibId)
{
    if (!EnsureSchema())
        return -1;
    const std::optional<TLib> lib = Lib(ALibId);
    return lib ? lib->Version : -1;
}

// Builds a zip with index.xml first. The index lists the library's live styles in full, while
// AOnly limits which of them bring their files; an empty AOnly means no limit, so a caller with
// nothing to send must not call this. With live styles A and B, a deleted C and AOnly holding B,
// the index names A and B, and the other entries are B.xml and thumbs/B.png. One file missing from
// the store makes the whole archive fail.
std::optional<QByteArray> TStyleService::Archive(const TLib &ALib, const QStringList &AOnly, bool AThumbsFirst)
{
    QByteArray index;
    QXmlStreamWriter w(&index);
    w.setAutoFormatting(true);
    w.writeStartElement(QStringLiteral("lib"));
    w.writeAttribute(QStringLiteral("id"), ALib.LocalId);
    w.writeAttribute(QStringLiteral("name"), ALib.Name);
    w.writeAttribute(QStringLiteral("description"), ALib.Description);
    QList<QPair<QString, QByteArray>> entries;
    QList<QPair<QString, QByteArray>> files;
    for (const TItem &i : Items(ALib.Id)) {
        if (i.Deleted)
            continue;
        w.writeStartElement(QStringLiteral("style"));
        w.writeAttribute(QStringLiteral("id"), i.StyleId);
        w.writeAttribute(QStringLiteral("name"), i.Name);
        w.writeAttribute(QStringLiteral("owner"), i.Owner);
        w.writeAttribute(QStringLiteral("comTypeID"), i.ComTypeId);
        // Constant because deleted styles were skipped above.
        w.writeAttribute(QStringLiteral("isdeleted"), QStringLiteral("False"));
        w.writeAttribute(QStringLiteral("createtime"), i.CreateTime);
        w.writeAttribute(QStringLiteral("isSync"), QStringLiteral("True"));
        w.writeEndElement();
        // Stands after the index element is written, so a style left out of the files is still
        // listed.
        if (!AOnly.isEmpty() && !AOnly.contains(i.StyleId))
            continue;
        const std::optional<QByteArray> style = FCore.Files().Get(FileKey(ALib.Id, i.StyleId, false));
        const std::optional<QByteArray> thumb = FCore.Files().Get(FileKey(ALib.Id, i.StyleId, true));
        if (!style || !thumb)
            return std::nullopt;
        const QPair<QString, QByteArray> s{i.StyleId + QStringLiteral(".xml"), *style};
        const QPair<QString, QByteArray> t{QStringLiteral("thumbs/") + i.StyleId + QStringLiteral(".png"), *thumb};
        if (AThumbsFirst)
            files << t << s;
        else
            files << s << t;
    }
    w.writeEndElement();
    // Added after the closing lib tag has been written: the entry takes the index as it is at this
    // moment.
    entries.append({QStringLiteral("index.xml"), index});
    entries.append(files);
    return WriteServiceZip(entries);
}

// Stores an archive for a limited time and returns its address. Expired archives are cleared
// first, so the number kept stays bounded by recent use without a separate timer.
std::optional<QString> TStyleService::HandOut(const QByteArray &ABytes, qint64 AAccountId, const TClientInfo &AClient)
{
    DropExpired();
    // 16 random bytes give the 32 lower-case hexadecimal digits that DownloadFile's pattern
    // expects; the two must change together.
    const QString key = QString::fromLatin1(RandomBytes(16).toHex());
    if (!FCore.Files().Put(QStringLiteral("styledownload/") + key + QStringLiteral(".zip"), ABytes))
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO style_downloads (file_key, account_id, expires_at) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(AAccountId);
    q.addBindValue(FCore.Now() + DownloadLifetimeMs);
    if (!TServiceStore::Exec(q))
        return std::nullopt;
    return AClient.PublicBase + QStringLiteral("/stylefile/") + key;
}

// Removes archives whose time has come. The limit is inclusive, as in DownloadFile: an entry with
// expires_at 5000 is refused there from 5000 on and is cleared here from the same moment.
void TStyleService::DropExpired()
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT file_key FROM style_downloads WHERE expires_at <= ?"));
    q.addBindValue(FCore.Now());
    if (!TServiceStore::Exec(q))
        return;
    QStringList keys;
    while (q.next())
        keys << q.value(0).toString();
    // The file goes before its row. If the row's deletion fails, the key is still on record and
    // comes up again next time; in the other order a leftover file would have nothing pointing to
    // it.
    for (const QString &key : keys) {
        FCore.Files().Remove(QStringLiteral("styledownload/") + key + QStringLiteral(".zip"));
        QSqlQuery d(FCore.Store().Database());
        d.prepare(QStringLiteral("DELETE FROM style_downloads WHERE file_key = ?"));
        d.addBindValue(key);
        TServiceStore::Exec(d);
    }
}

// None for a malformed, unknown or expired key. The expiry is tested here as well because
// DropExpired runs when a new archive is handed out, so an old row may still be present.
std::optional<TServedFile> TStyleService::DownloadFile(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    // The key becomes part of a file path below, so its form is checked before anything is looked
    // up.
    if (!pattern.match(AKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT expires_at FROM style_downloads WHERE file_key = ?"));
    q.addBindValue(AKey);
    if (!TServiceStore::Exec(q) || !q.next() || q.value(0).toLongLong() <= FCore.Now())
        return std::nullopt;
    return FCore.Files().Served(QStringLiteral("styledownload/") + AKey + QStringLiteral(".zip"));
}

// Signs the caller in before any other work, then makes sure of the tables, which the handlers
// take for granted. The path must have passed Handles.
TServiceResult TStyleService::Answer(const QString &AEndpoint, const TServiceRequest &ARequest,
                                     const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(ARequest.Token());
    if (!account)
        return TServiceResult::Fail(scRefused, KStyleSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    const QString id = ARequest.Value(QStringLiteral("id"));
    if (AEndpoint == QLatin1String("/style/list"))
        return List(*account);
    // A version that is no number becomes 0. Stored versions start at 1, so such a client is told
    // to sync.
    if (AEndpoint == QLatin1String("/style/check"))
        return Check(*account, id, ARequest.Value(QStringLiteral("version")).toInt());
    if (AEndpoint == QLatin1String("/style/sync"))
        return Sync(*account, id, ARequest.Files.value(QStringLiteral("file")), AClient);
    if (AEndpoint == QLatin1String("/style/patch"))
        return Patch(*account, id, ARequest.Files.value(QStringLiteral("file")));
    if (AEndpoint == QLatin1String("/style/upload"))
        return Upload(*account, ARequest.Files.value(QStringLiteral("file")));
    if (AEndpoint == QLatin1String("/style/remove"))
        return Remove(*account, id);
    if (AEndpoint == QLatin1String("/style/download"))
        return Download(*account, id, AClient);
    // Both paths share one handler; the last argument tells sharing from taking back.
    if (AEndpoint == QLatin1String("/style/share") || AEndpoint == QLatin1String("/style/unshare"))
        return Share(*account, id, ARequest.Value(QStringLiteral("emails")), AEndpoint == QLatin1String("/style/share"));
    return SharedUsers(*account, id);
}

// Lists the libraries the account owns or has a live share in, oldest first. Name and description
// go out as stored, still URL-encoded.
TServiceResult TStyleService::List(const TAccount &AAccount)
{
    QSqlQuery q(FCore.Store().Database());
    // The query finds candidates by share row alone. The loop then drops libraries whose owner and
    // caller are no longer in one team, which the SQL does not test.
    q.prepare(QStringLiteral("SELECT id, name, version, owner_id, description FROM style_libs l"
                             " WHERE owner_id = ? OR id IN (SELECT lib_id FROM style_shares WHERE account_id = ?)"
                             " ORDER BY created_at, id"));
    q.addBindValue(AAccount.Id);
    q.addBindValue(AAccount.Id);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    QJsonArray libs;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const qint64 ownerId = q.value(3).toLongLong();
        const QList<qint64> shares = LiveShares(id, ownerId);
        if (ownerId != AAccount.Id && !shares.contains(AAccount.Id))
            continue;
        const std::optional<TAccount> owner = FCore.Store().AccountById(ownerId);
        // sharedCount counts live shares: with three share rows and one of those accounts gone
        // from the team, it is 2. The owner's address is empty when the account cannot be found.
        libs.append(QJsonObject{{"id", id},
                                {"name", q.value(1).toString()},
                                {"version", q.value(2).toInt()},
                                {"ownerEmail", owner ? owner->Email : QString()},
                                {"sharedCount", int(shares.size())},
                                {"description", q.value(4).toString()}});
    }
    return {scOk, QString(), QJsonObject{{"libs", libs}}};
}

// Any difference asks for a sync, so a client with a higher number than the service's is told to
// sync too.
TServiceResult TStyleService::Check(const TAccount &AAccount, const QString &AId, int AVersion)
{
    const std::optional<TLib> lib = Lib(AId);
    if (!lib || !CanRead(*lib, AAccount.Id))
        return TServiceResult::Fail(scFailed, KStyleNoLib);
    return {scOk, QString(), QJsonObject{{"needSync", lib->Version != AVersion}}};
}

// Compares the client's list with the stored items. At version 4, take a client that marks its own
// style A deleted, lists an unknown B and omits the stored C: A is marked deleted and goes to
// toDelete, B goes to toUpload, C's files come in the archive at patchPath, and the reply carries
// version 5. Several deletions in one sync still add just one to the version.
TServiceResult TStyleService::Sync(const TAccount &AAccount, const QString &AId, const QByteArray &AFile,
                                   const TClientInfo &AClient)
{
    const std::optional<TLib> lib = Lib(AId);
    if (!lib || !CanRead(*lib, AAccount.Id))
        return TServiceResult::Fail(scFailed, KStyleNoLib);
    const std::optional<TStyleFileLib> client = ReadStyleLibraryFile(AFile);
    if (!client)
        return TServiceResult::Fail(scFailed, KStyleBadFile);
    QHash<QString, TItem> stored;
    for (const TItem &i : Items(lib->Id))
        stored.insert(i.StyleId, i);
    QJsonArray toUpload, toDelete;
    QSet<QString> seen;
    bool changed = false;
    QSqlDatabase db = FCore.Store().Database();
    TServiceStore::Begin(db);
    for (const TStyleFileEntry &c : client->Styles) {
        // The first entry for an ID decides; later duplicates are passed over, so an ID cannot
        // land in both reply lists.
        if (seen.contains(c.Id))
            continue;
        // Marked before the cases below, so a style whose deletion is refused still counts as
        // listed by the client and is not sent back in the patch.
        seen.insert(c.Id);
        const auto s = stored.constFind(c.Id);
        if (c.Deleted) {
            // Only a style's owner deletes it; anyone else's deletion is ignored.
            if (s != stored.cend() && !s->Deleted && !s->Owner.isEmpty()
                && s->Owner.compare(AAccount.Email, Qt::CaseInsensitive) != 0)
                continue;
            if (s != stored.cend() && !s->Deleted) {
                QSqlQuery q(db);
                // Marks the row instead of deleting it: the mark is how later syncs tell other
                // clients to drop the style, and how Patch knows not to take it in again.
                q.prepare(QStringLiteral("UPDATE style_items SET deleted = 1 WHERE lib_id = ? AND style_id = ?"));
                q.addBindValue(lib->Id);
                q.addBindValue(c.Id);
                if (!TServiceStore::Exec(q)) {
                    TServiceStore::Rollback(db);
                    return TServiceResult::Fail(scFailed, KStyleStoreFailed);
                }
                FCore.Files().Remove(FileKey(lib->Id, c.Id, false));
                FCore.Files().Remove(FileKey(lib->Id, c.Id, true));
                changed = true;
            }
            // Also reached when the style is unknown here or was deleted before: the service has
            // no live copy, so the client is told to drop its own.
            toDelete.append(c.Id);
        } else if (s == stored.cend()) {
            toUpload.append(c.Id);
        } else if (s->Deleted) {
            // The client still has a style that was deleted here, so it is told to delete it
            // rather than to upload it.
            toDelete.append(c.Id);
        }
    }
    QStringList lacking;
    // Live styles the client did not mention. The hash gives them in no fixed order, which does
    // not matter: Archive follows the order of Items and uses this list as a filter.
    for (const TItem &i : stored)
        if (!i.Deleted && !seen.contains(i.StyleId))
            lacking << i.StyleId;
    int version = lib->Version;
    if (changed && !SetVersion(lib->Id, ++version)) {
        TServiceStore::Rollback(db);
        return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    }
    TServiceStore::Commit(db);
    QJsonObject reply{{"version", version}, {"toUpload", toUpload}, {"toDelete", toDelete}};
    // Built after the commit, since an open transaction keeps the service's lock through slow
    // steps. A failure from here on leaves the committed deletions and the new version in place.
    // Without the emptiness test, Archive would take an empty list as a wish for every file.
    if (!lacking.isEmpty()) {
        TLib current = *lib;
        current.Version = version;
        const std::optional<QByteArray> patch = Archive(current, lacking, false);
        const std::optional<QString> url = patch ? HandOut(*patch, AAccount.Id, AClient) : std::nullopt;
        if (!url)
            return TServiceResult::Fail(scFailed, KStyleStoreFailed);
        reply.insert(QStringLiteral("patchPath"), *url);
    }
    return {scOk, QString(), reply};
}

// Adds new styles to a library. Read access is enough, so members it is shared with can
// contribute, and they become the owners of what they add. Two new styles at version 3 give
// version 4; a patch that adds nothing leaves it at 3.
TServiceResult TStyleService::Patch(const TAccount &AAccount, const QString &AId, const QByteArray &AArchive)
{
    const std::optional<TLib> lib = Lib(AId);
    if (!lib || !CanRead(*lib, AAccount.Id))
        return TServiceResult::Fail(scFailed, KStyleNoLib);
    const std::optional<TStyleArchiveFiles> files = ReadStyleArchive(AArchive);
    const std::optional<TStyleFileLib> index = files ? ReadStyleLibraryFile(files->Index) : std::nullopt;
    if (!files || !index)
        return TServiceResult::Fail(scFailed, KStyleBadFile);
    // Holds deleted styles as well. They therefore cannot be brought back by a patch, and they
    // count towards MaxStyles below.
    QSet<QString> known;
    for (const TItem &i : Items(lib->Id))
        known.insert(i.StyleId);
    int added = 0;
    for (const TStyleFileEntry &e : index->Styles) {
        // A style the service has (or had) is never rewritten.
        if (e.Deleted || known.contains(e.Id) || !files->Styles.contains(e.Id))
            continue;
        // A listed style without its XML was passed over above, as an index may name more styles
        // than the archive carries. An XML without its thumbnail is refused, because Archive needs
        // both files.
        if (!files->Thumbs.contains(e.Id))
            return TServiceResult::Fail(scFailed, KStyleBadFile);
        // A full library ends the loop without an error: styles added so far are kept and the rest
        // are left out of the answer's success.
        if (known.size() >= MaxStyles)
            break;
        if (!PutItem(lib->Id, {e.Id, AAccount.Email, e.ComTypeId, e.Name, e.CreateTime, false},
                     files->Styles.value(e.Id), files->Thumbs.value(e.Id)))
            return TServiceResult::Fail(scFailed, KStyleStoreFailed);
        // Also guards against the same ID standing twice in the index, which would fail on the
        // primary key.
        known.insert(e.Id);
        ++added;
    }
    int version = lib->Version;
    if (added && !SetVersion(lib->Id, ++version))
        return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    return {scOk, QString(), QJsonObject{{"version", version}}};
}

// Makes a new library with each call, even when the client's own ID was uploaded before: that ID
// goes to local_id, while the service's ID is drawn anew. Entries that are deleted, repeated or
// short of a file are left out without an error, unlike in Patch. The number of styles needs no
// test, since the index reader has already limited it.
TServiceResult TStyleService::Upload(const TAccount &AAccount, const QByteArray &AArchive)
{
    const std::optional<TStyleArchiveFiles> files = ReadStyleArchive(AArchive);
    const std::optional<TStyleFileLib> index = files ? ReadStyleLibraryFile(files->Index) : std::nullopt;
    // The library's own ID is tested here because the index reader checks style IDs only.
    if (!files || !index || !IsStyleServiceGuid(index->Id))
        return TServiceResult::Fail(scFailed, KStyleBadFile);
    const QString id = QString::fromLatin1(RandomBytes(12).toHex());
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO style_libs (id, owner_id, local_id, name, description, version, created_at)"
                             " VALUES (?, ?, ?, ?, ?, 1, ?)"));
    q.addBindValue(id);
    q.addBindValue(AAccount.Id);
    q.addBindValue(index->Id);
    q.addBindValue(index->Name);
    q.addBindValue(index->Description);
    q.addBindValue(FCore.Now());
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    QSet<QString> seen;
    for (const TStyleFileEntry &e : index->Styles) {
        if (e.Deleted || seen.contains(e.Id) || !files->Styles.contains(e.Id) || !files->Thumbs.contains(e.Id))
            continue;
        seen.insert(e.Id);
        // The uploader owns every style it brings: a client cannot credit another account.
        if (!PutItem(id, {e.Id, AAccount.Email, e.ComTypeId, e.Name, e.CreateTime, false},
                     files->Styles.value(e.Id), files->Thumbs.value(e.Id))) {
            // The library row already exists and the caller owns it, so Remove's checks pass and
            // it clears the row together with the items stored so far.
            Remove(AAccount, id);
            return TServiceResult::Fail(scFailed, KStyleStoreFailed);
        }
    }
    return {scOk, QString(), QJsonObject{{"id", id}, {"version", 1}}};
}

// Deletes a library with its files, items and shares. A stranger is told that it does not exist; a
// member it is shared with is told that only the owner may do this.
TServiceResult TStyleService::Remove(const TAccount &AAccount, const QString &AId)
{
    const std::optional<TLib> lib = Lib(AId);
    if (!lib || !CanRead(*lib, AAccount.Id))
        return TServiceResult::Fail(scFailed, KStyleNoLib);
    if (lib->OwnerId != AAccount.Id)
        return TServiceResult::Fail(scFailed, KStyleNotOwner);
    // Files go first, while the item rows that name them can still be read.
    for (const TItem &i : Items(lib->Id)) {
        FCore.Files().Remove(FileKey(lib->Id, i.StyleId, false));
        FCore.Files().Remove(FileKey(lib->Id, i.StyleId, true));
    }
    // style_libs comes last: if an earlier statement fails, the library can still be found and the
    // removal repeated. Table and column names cannot be bound as values, so they are put into the
    // text from this fixed list.
    for (const char *table : {"style_items", "style_shares", "style_libs"}) {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(QLatin1String(table),
                           QLatin1String(qstrcmp(table, "style_libs") == 0 ? "id" : "lib_id")));
        q.addBindValue(lib->Id);
        if (!TServiceStore::Exec(q))
            return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    }
    return {scOk, QString(), QJsonObject()};
}

// Sends the library as it stands. The empty list asks Archive for the files of every live style,
// with each thumbnail ahead of its XML.
TServiceResult TStyleService::Download(const TAccount &AAccount, const QString &AId, const TClientInfo &AClient)
{
    const std::optional<TLib> lib = Lib(AId);
    if (!lib || !CanRead(*lib, AAccount.Id))
        return TServiceResult::Fail(scFailed, KStyleNoLib);
    const std::optional<QByteArray> archive = Archive(*lib, {}, true);
    const std::optional<QString> url = archive ? HandOut(*archive, AAccount.Id, AClient) : std::nullopt;
    if (!url)
        return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    return {scOk, QString(), QJsonObject{{"URL", *url}}};
}

// Gives or takes back shares for a comma-separated list of addresses. The list is checked in full
// before the first write, so one unsuitable address in a share request leaves the shares as they
// were.
TServiceResult TStyleService::Share(const TAccount &AAccount, const QString &AId, const QString &AEmails, bool AShare)
{
    const std::optional<TLib> lib = Lib(AId);
    if (!lib || !CanRead(*lib, AAccount.Id))
        return TServiceResult::Fail(scFailed, KStyleNoLib);
    if (lib->OwnerId != AAccount.Id)
        return TServiceResult::Fail(scFailed, KStyleNotOwner);
    // Only members of the owner's team receive it; taking a share back is
    // always allowed, also from someone who has left the team since.
    std::optional<TTeamMembership> team;
    if (AShare) {
        team = FTeams.Membership(AAccount.Id);
        if (!team)
            return TServiceResult::Fail(scFailed, KStyleNoTeam);
    }
    QList<qint64> ids;
    for (const QString &raw : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString email = raw.trimmed();
        const std::optional<TAccount> member = FCore.Store().AccountByEmail(email);
        if (!member) {
            // Said as of an account outside the team: no answer tells which addresses are accounts.
            if (AShare)
                return TServiceResult::Fail(scFailed, KStyleNotTeamMember.arg(email));
            // When taking back, an unknown address is passed over and the others are still
            // handled.
            continue;
        }
        // The owner needs no share: CanRead admits it already, and a row would put it in the
        // shared users and the count.
        if (member->Id == AAccount.Id)
            continue;
        if (AShare) {
            const std::optional<TTeamMembership> theirs = FTeams.Membership(member->Id);
            if (!theirs || theirs->TeamId != team->TeamId)
                return TServiceResult::Fail(scFailed, KStyleNotTeamMember.arg(email));
        }
        ids << member->Id;
    }
    // Reached for a blank list or one with just the owner's address. Taking back from no one
    // succeeds without doing anything.
    if (ids.isEmpty() && AShare)
        return TServiceResult::Fail(scFailed, QStringLiteral("No one to share the style library with."));
    for (qint64 member : ids) {
        QSqlQuery q(FCore.Store().Database());
        // The NOT EXISTS test makes sharing twice harmless; a plain insert would break the primary
        // key and fail the request. It needs the same two values a second time, hence the extra
        // binds below, in the order of the placeholders.
        q.prepare(AShare ? QStringLiteral("INSERT INTO style_shares (lib_id, account_id) SELECT ?, ? WHERE NOT EXISTS"
                                          " (SELECT 1 FROM style_shares WHERE lib_id = ? AND account_id = ?)")
                         : QStringLiteral("DELETE FROM style_shares WHERE lib_id = ? AND account_id = ?"));
        q.addBindValue(lib->Id);
        q.addBindValue(member);
        if (AShare) {
            q.addBindValue(lib->Id);
            q.addBindValue(member);
        }
        if (!TServiceStore::Exec(q))
            return TServiceResult::Fail(scFailed, KStyleStoreFailed);
    }
    return {scOk, QString(), QJsonObject()};
}

// Any reader may ask, not just the owner. The owner is not part of the list, and an account that
// can no longer be found is left out.
TServiceResult TStyleService::SharedUsers(const TAccount &AAccount, const QString &AId)
{
    const std::optional<TLib> lib = Lib(AId);
    if (!lib || !CanRead(*lib, AAccount.Id))
        return TServiceResult::Fail(scFailed, KStyleNoLib);
    // Only accounts of the caller's own team: nobody learns of a stranger here.
    QJsonArray users;
    for (qint64 id : LiveShares(lib->Id, lib->OwnerId))
        if (const std::optional<TAccount> a = FCore.Store().AccountById(id))
            users.append(QJsonObject{{"id", a->Id}, {"name", a->Name}, {"email", a->Email}});
    return {scOk, QString(), QJsonObject{{"users", users}}};
}

} // namespace brimservice
