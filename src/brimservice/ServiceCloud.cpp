/*
 * Keeps versioned cloud copies of a user's projects and answers the four sync requests about them.
 * PreSync compares the client's manifest of entry names and MD5s with the stored versions and says
 * what to send up or fetch; Push rebuilds a manifest from a base version plus changes and stores
 * it as a new version; Pull packs wanted entries into a ZIP that PatchFile later hands out by key.
 * Entry bytes live in the file store under account and MD5, while projects, versions and patch
 * expiry times live in SQL tables. EnsureSchema must succeed before any of those tables is
 * queried.
 */
#include "ServiceCloud.h"

#include "ServiceCrypto.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace brimservice {

namespace {

const QString KCloudSignIn = QStringLiteral("Please log in again.");
const QString KCloudStoreFailed = QStringLiteral("The service could not store the project.");
const QString KCloudBadIndex = QStringLiteral("The list of project entries is damaged.");
const QString KCloudBadPatch = QStringLiteral("The uploaded changes do not match their list.");

// Runs a query that is already prepared and bound. The driver's own error text goes to the log
// only; callers turn false into one of the fixed messages above or an empty result.
bool CloudExec(QSqlQuery &AQuery)
{
    if (AQuery.exec())
        return true;
    qWarning("database error: %s", qPrintable(AQuery.lastError().text()));
    return false;
}

// Accepts both letter cases, because ReadCloudItems converts to upper case afterwards.
bool IsCloudMd5(const QString &AText)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return pattern.match(AText).hasMatch();
}

// {"name","MD5"} items of an array; false on anything else.
bool ReadCloudItems(const QJsonValue &AValue, QList<QPair<QString, QString>> &AItems)
{
    // A list left out of the request counts as empty, so a diff with only "updated" is valid.
    // Anything else that is not an array is refused.
    if (AValue.isUndefined() || AValue.isNull())
        return true;
    if (!AValue.isArray())
        return false;
    for (const QJsonValue &v : AValue.toArray()) {
        // An item that is not an object gives an empty name here, which IsSafeEntryName then
        // refuses.
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const QString md5 = o.value(QStringLiteral("MD5")).toString();
        if (!TCloudService::IsSafeEntryName(name))
            return false;
        // An empty MD5 passes at this point. PreSync and Push refuse it themselves where they need
        // the value, while removed items and Pull's wanted items can do without it.
        if (!md5.isEmpty() && !IsCloudMd5(md5))
            return false;
        // Manifests are compared as plain strings, so every MD5 is brought to upper case;
        // otherwise "ab.." and "AB.." would look like a changed entry.
        AItems.append({name, md5.toUpper()});
    }
    // Items are appended to what the list already holds, so when Pull reads "added" and "updated"
    // into one list the limit applies to their sum.
    return AItems.size() <= TCloudService::MaxEntries;
}

QJsonArray CloudItemsJson(const QList<QPair<QString, QString>> &AItems)
{
    QJsonArray a;
    for (const auto &[name, md5] : AItems)
        a.append(QJsonObject{{"name", name}, {"MD5", md5}});
    return a;
}

// Text form of a manifest for the manifest column of cloud_versions; CloudManifestFromText reads
// it back. The items have the same name and MD5 keys as those of the client.
QString CloudManifestText(const TCloudManifest &AManifest)
{
    QJsonArray a;
    for (auto it = AManifest.cbegin(); it != AManifest.cend(); ++it)
        a.append(QJsonObject{{"name", it.key()}, {"MD5", it.value()}});
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array yields an empty manifest rather than an error. A name that occurs
// twice keeps its last MD5.
TCloudManifest CloudManifestFromText(const QString &AText)
{
    TCloudManifest m;
    for (const QJsonValue &v : QJsonDocument::fromJson(AText.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        m.insert(o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("MD5")).toString());
    }
    return m;
}

// The changes that turn AFrom into ATo.
struct TCloudDelta
{
    // Added and Updated carry the MD5 of the target manifest, Removed the MD5 the entry had in the
    // source manifest.
    QList<QPair<QString, QString>> Added, Updated, Removed;
    bool IsEmpty() const { return Added.isEmpty() && Updated.isEmpty() && Removed.isEmpty(); }
};

// For example, from {a=1, b=2} to {a=1, b=3, c=4} this gives Updated b=3, Added c=4 and nothing
// removed; swapping the arguments gives Updated b=2 and Removed c=4. The direction therefore
// matters: PreSync passes the base first for an upload and the local manifest first for a
// download.
TCloudDelta CloudDeltaOf(const TCloudManifest &AFrom, const TCloudManifest &ATo)
{
    TCloudDelta d;
    for (auto it = ATo.cbegin(); it != ATo.cend(); ++it) {
        const auto old = AFrom.constFind(it.key());
        if (old == AFrom.cend())
            d.Added.append({it.key(), it.value()});
        else if (old.value() != it.value())
            d.Updated.append({it.key(), it.value()});
    }
    for (auto it = AFrom.cbegin(); it != AFrom.cend(); ++it)
        if (!ATo.contains(it.key()))
            d.Removed.append({it.key(), it.value()});
    return d;
}

QJsonObject CloudDeltaJson(const TCloudDelta &ADelta)
{
    return QJsonObject{{"added", CloudItemsJson(ADelta.Added)},
                       {"updated", CloudItemsJson(ADelta.Updated)},
                       {"removed", CloudItemsJson(ADelta.Removed)}};
}

} // namespace

// The inflated entries of a ZIP archive held in memory, within the limits.
bool ReadCloudZip(const QByteArray &ABytes, QHash<QString, QByteArray> &AEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    // The zero tells libzip that the buffer stays ours and is not copied, so ABytes has to outlive
    // the archive.
    zip_source_t *source = zip_source_buffer_create(ABytes.constData(), zip_uint64_t(ABytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // Only a successful open hands the source over to the archive; after a failed one it still
        // has to be freed here.
        zip_source_free(source);
        return false;
    }
    // Closes the archive on each return below. Discarding suits a read-only archive, as there is
    // nothing to write back.
    const auto closer = std::unique_ptr<zip_t, void (*)(zip_t *)>(archive, [](zip_t *z) { zip_discard(z); });
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Folder entries count towards this limit too, as the number is taken before they are skipped.
    if (count < 0 || count > TCloudService::MaxEntries)
        return false;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // The size and name in st mean something only when libzip has set their valid bits, and
        // both are used below.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_NAME))
            return false;
        const QString name = QString::fromUtf8(st.name);
        // Folder entries carry no data. They must be skipped before the name check, which would
        // refuse the empty part after the trailing slash.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        total += qint64(st.size);
        if (!TCloudService::IsSafeEntryName(name) || total > TCloudService::MaxInflatedBytes)
            return false;
        zip_file_t *f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!f)
            return false;
        // The buffer is left unfilled because it is used only when the read delivers the full
        // stated size; a short read or an error (-1) fails the whole archive. An empty entry is
        // not read at all and is kept as empty data.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = st.size ? zip_fread(f, data.data(), st.size) : 0;
        zip_fclose(f);
        if (read != zip_int64_t(st.size))
            return false;
        // If a name occurs twice, the later entry replaces the earlier one. On a false return
        // AEntries may already hold some entries, so callers must not use it then.
        AEntries.insert(name, data);
    }
    return true;
}

// A new ZIP archive of the entries (deflated), in the given order.
std::optional<QByteArray> WriteCloudZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!target)
        return std::nullopt;
    // Closing the archive drops its reference to the target. This extra reference keeps the buffer
    // alive so that the finished bytes can be read back afterwards.
    zip_source_keep(target);
    zip_error_init(&error);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        // Two references exist at this point, the one from creation, which the failed open did not
        // take over, and the one from zip_source_keep; hence two calls.
        zip_source_free(target);
        zip_source_free(target);
        return std::nullopt;
    }
    bool ok = true;
    for (const auto &[name, bytes] : AEntries) {
        // The entry's bytes are not copied, and libzip reads them only in zip_close. They belong
        // to AEntries, which must stay unchanged until then.
        zip_source_t *s = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        // A successful add takes over the source s. If it fails, s is still ours and is freed
        // below.
        const zip_int64_t index = s ? zip_file_add(archive, utf8.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (s)
                zip_source_free(s);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // The compression and writing happen in zip_close. After a failed add it is not called at all,
    // so no partial archive is produced.
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive); // a failed close leaves the archive open
        zip_source_free(target);
        return std::nullopt;
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
        // Seeking to the end and asking for the position gives the size of the finished archive;
        // the second seek goes back to the start for reading.
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        out.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
        if (size > 0 && zip_source_read(target, out.data(), zip_uint64_t(size)) != size)
            ok = false;
        zip_source_close(target);
    } else {
        ok = false;
    }
    zip_source_free(target);
    if (!ok)
        return std::nullopt;
    // The substitute is a bare end record of a ZIP, 4 signature bytes plus 18 zero bytes, 22 in
    // all. Pull needs it when the client asks for no entries, for instance when the newer version
    // only removed some.
    if (out.isEmpty()) // libzip writes nothing for an archive without entries
        out = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    return out;
}

namespace {

// Pages of a project index (folders not counted).
int CloudCountIndexPages(const QByteArray &AIndex)
{
    // The depth counter tells the "pages" element directly below the root from one of the same
    // name elsewhere. Within it, "page" elements count at any nesting level, so a folder page
    // holding two plain pages gives 2. A page without the isfolder attribute counts as a plain
    // page.
    QXmlStreamReader xml(AIndex);
    int depth = 0;
    int pagesDepth = -1;
    int count = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && xml.name() == QLatin1String("pages"))
                pagesDepth = depth;
            else if (pagesDepth > 0 && xml.name() == QLatin1String("page")
                     && xml.attributes().value(QLatin1String("isfolder")).compare(QLatin1String("True"),
                                                                                   Qt::CaseInsensitive) != 0)
                ++count;
        } else if (t == QXmlStreamReader::EndElement) {
            // Leaving "pages" stops the counting. The test must come before depth is lowered,
            // since pagesDepth was taken after it was raised.
            if (depth == pagesDepth)
                pagesDepth = -1;
            --depth;
        }
    }
    // Malformed XML gives 0 instead of the number reached before the error.
    return xml.hasError() ? 0 : count;
}

} // namespace

TCloudService::TCloudService(TServiceCore &ACore) : FCore(ACore) {}

// Answer treats any endpoint it does not recognise as an exists request, so this check has to come
// first, and a new endpoint must be added to both methods.
bool TCloudService::Handles(const QString &AEndpoint)
{
    return AEndpoint == QLatin1String("/sync/preSync") || AEndpoint == QLatin1String("/sync/push")
           || AEndpoint == QLatin1String("/sync/pull") || AEndpoint == QLatin1String("/sync/exists");
}

TServiceResult TCloudService::Answer(const QString &AEndpoint, const TServiceRequest &ARequest,
                                     const TClientInfo &AClient)
{
    const QString token = ARequest.Token();
    const QString id = ARequest.Value(QStringLiteral("id"));
    if (AEndpoint == QLatin1String("/sync/preSync"))
        return PreSync(token, id, ARequest.Value(QStringLiteral("title")), ARequest.Value(QStringLiteral("index")));
    if (AEndpoint == QLatin1String("/sync/push"))
        return Push(token, id, ARequest.Value(QStringLiteral("title")), ARequest.Value(QStringLiteral("diff")),
                    ARequest.Value(QStringLiteral("message")), ARequest.Files.value(QStringLiteral("patch")));
    if (AEndpoint == QLatin1String("/sync/pull"))
        return Pull(token, id, ARequest.Value(QStringLiteral("diff")), AClient);
    return Exists(token, id);
}

// Entry names must be relative paths with forward slashes. "pages/a.blk" passes; "/a", "a//b",
// "a/", "../a", "c:a" and names with control characters do not. The same rule applies to names in
// request lists and names inside an uploaded ZIP.
bool TCloudService::IsSafeEntryName(const QString &AName)
{
    if (AName.isEmpty() || AName.size() > 400 || AName.startsWith(QLatin1Char('/'))
        || AName.contains(QLatin1Char('\\')) || AName.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : AName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    for (const QString &part : AName.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// Picks the version the local file most likely grew from: an equal manifest if there is one,
// otherwise the one sharing the most entries with equal MD5. Returns -1 only for an empty list,
// because even a version that shares nothing beats the starting value of -1.
int TCloudService::BaseVersionIndex(const QList<TCloudVersion> &AVersions, const TCloudManifest &AManifest)
{
    int best = -1;
    int bestShared = -1;
    int bestForeign = 0;
    // Runs from newest to oldest, so among equal candidates the newest is kept.
    for (int i = AVersions.size() - 1; i >= 0; --i) {
        const TCloudManifest &m = AVersions[i].Manifest;
        if (m == AManifest)
            return i;
        int shared = 0;
        for (auto it = AManifest.cbegin(); it != AManifest.cend(); ++it)
            if (m.value(it.key()) == it.value())
                ++shared;
        // On a tie the version with fewer entries the file never had is the
        // one it grew from (a later version adds what the file lacks).
        const int foreign = int(m.size()) - shared;
        // Example: the file has {a=1, b=3}, version 1 has {a=1, b=2} and version 2 has {a=1, b=2,
        // c=4}. Both share only a, but version 2 has two foreign entries and version 1 just one,
        // so version 1 wins. PreSync then reports c as something to fetch; with version 2 as the
        // base it would look like an entry the user had deleted.
        if (shared > bestShared || (shared == bestShared && foreign < bestForeign)) {
            best = i;
            bestShared = shared;
            bestForeign = foreign;
        }
    }
    return best;
}

bool TCloudService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    QSqlDatabase db = FCore.Store().Database();
    // The unique index allows one project per account and local ID. The key on project and number
    // allows each version number once per project.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_projects (id VARCHAR(24) PRIMARY KEY, account_id BIGINT NOT NULL,"
                       " local_id VARCHAR(100) NOT NULL, title VARCHAR(200) NOT NULL, created_at BIGINT NOT NULL,"
                       " updated_at BIGINT NOT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS cloud_projects_local ON cloud_projects (account_id, local_id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_versions (project_id VARCHAR(24) NOT NULL, number INTEGER NOT NULL,"
                       " created_at BIGINT NOT NULL, page_count INTEGER NOT NULL, comment TEXT NOT NULL,"
                       " manifest TEXT NOT NULL, PRIMARY KEY (project_id, number))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_patches (patch_key VARCHAR(32) PRIMARY KEY,"
                       " account_id BIGINT NOT NULL, expires_at BIGINT NOT NULL)"),
    };
    for (const QString &s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            qWarning("database error: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    // Set only after every statement has succeeded, so a failure is tried again on the next
    // request; IF NOT EXISTS makes repeating the earlier statements harmless.
    FSchemaReady = true;
    return true;
}

// Local IDs are looked up within one account, so two accounts can use the same one. No value means
// either that there is no such project or that the query failed.
std::optional<QString> TCloudService::ProjectId(qint64 AAccountId, const QString &ALocalId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id FROM cloud_projects WHERE account_id = ? AND local_id = ?"));
    q.addBindValue(AAccountId);
    q.addBindValue(ALocalId);
    if (!CloudExec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Versions in ascending order of number; callers take last() as the newest. The list is also empty
// when the schema or a query fails.
QList<TCloudVersion> TCloudService::Versions(qint64 AAccountId, const QString &ALocalId)
{
    QList<TCloudVersion> list;
    if (!EnsureSchema())
        return list;
    const std::optional<QString> project = ProjectId(AAccountId, ALocalId);
    if (!project)
        return list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT number, created_at, page_count, comment, manifest FROM cloud_versions"
                             " WHERE project_id = ? ORDER BY number"));
    q.addBindValue(*project);
    if (!CloudExec(q))
        return list;
    while (q.next()) {
        TCloudVersion v;
        v.Number = q.value(0).toInt();
        v.CreatedAt = q.value(1).toLongLong();
        v.PageCount = q.value(2).toInt();
        v.Comment = q.value(3).toString();
        v.Manifest = CloudManifestFromText(q.value(4).toString());
        list.append(v);
    }
    return list;
}

// Fails if the project already has a version with this number, because the two columns form the
// primary key.
bool TCloudService::StoreVersion(const QString &AProjectId, const TCloudVersion &AVersion)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO cloud_versions (project_id, number, created_at, page_count, comment, manifest)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(AProjectId);
    q.addBindValue(AVersion.Number);
    q.addBindValue(AVersion.CreatedAt);
    q.addBindValue(AVersion.PageCount);
    q.addBindValue(AVersion.Comment);
    q.addBindValue(CloudManifestText(AVersion.Manifest));
    return CloudExec(q);
}

// Keyed by content rather than by name, so equal bytes in several versions or projects of one
// account share one stored file. The MD5 is lowered here because manifests hold it in upper case;
// reads and writes must both go through this method.
QString TCloudService::EntryKey(qint64 AAccountId, const QString &AMd5) const
{
    return QStringLiteral("cloud/%1/%2").arg(AAccountId).arg(AMd5.toLower());
}

// Reads the index from the file store, so the entries must be stored before this is called. A
// manifest without Main.blk, or an index that cannot be fetched, gives 0.
int TCloudService::PageCountOf(qint64 AAccountId, const TCloudManifest &AManifest)
{
    const QString md5 = AManifest.value(QStringLiteral("Main.blk"));
    if (md5.isEmpty())
        return 0;
    const std::optional<QByteArray> index = FCore.Files().Get(EntryKey(AAccountId, md5));
    return index ? CloudCountIndexPages(*index) : 0;
}

TServiceResult TCloudService::PreSync(const QString &AToken, const QString &ALocalId, const QString &ATitle,
                                      const QString &AIndex)
{
    Q_UNUSED(ATitle)
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AIndex.toUtf8(), &error);
    QList<QPair<QString, QString>> items;
    if (ALocalId.trimmed().isEmpty() || ALocalId.size() > 100 || error.error != QJsonParseError::NoError
        || !doc.isArray() || !ReadCloudItems(doc.array(), items))
        return TServiceResult::Fail(scFailed, KCloudBadIndex);
    // The local manifest has to be complete and unambiguous, since every comparison below rests on
    // it; an entry without an MD5 or a repeated name refuses the request.
    TCloudManifest local;
    for (const auto &[name, md5] : items) {
        if (md5.isEmpty() || local.contains(name))
            return TServiceResult::Fail(scFailed, KCloudBadIndex);
        local.insert(name, md5);
    }
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    const QList<TCloudVersion> versions = Versions(account->Id, ALocalId);
    QJsonObject reply;
    if (versions.isEmpty()) {
        // Never uploaded: everything goes up.
        const TCloudDelta all = CloudDeltaOf({}, local);
        reply.insert("push", QJsonObject{{"base", 0}, {"index", CloudDeltaJson(all)}});
        reply.insert("pull", QJsonValue::Null);
        reply.insert("ID", ProjectId(account->Id, ALocalId).value_or(QString()));
        reply.insert("latestVersionPageCount", 0);
        reply.insert("latestVersionTime", 0);
        return {scOk, QString(), reply};
    }
    const TCloudVersion &latest = versions.last();
    // The list is not empty here, so BaseVersionIndex gives a valid index.
    const TCloudVersion &base = versions[BaseVersionIndex(versions, local)];
    const TCloudDelta up = CloudDeltaOf(base.Manifest, local);
    if (up.IsEmpty())
        reply.insert("push", QJsonValue::Null);
    else
        reply.insert("push", QJsonObject{{"base", base.Number}, {"index", CloudDeltaJson(up)}});
    // Nothing to fetch when the file grew from the newest version or equals it. A file equal to
    // version 1 while version 3 is the newest gets no push and a pull with base 1 and version 3;
    // if it was also edited, it gets both.
    if (base.Number == latest.Number || local == latest.Manifest) {
        reply.insert("pull", QJsonValue::Null);
    } else {
        // Down: what the newest version has that the file lacks, and the
        // file's entries the newest version does not hold.
        reply.insert("pull", QJsonObject{{"base", base.Number},
                                         {"version", latest.Number},
                                         {"index", CloudDeltaJson(CloudDeltaOf(local, latest.Manifest))}});
    }
    if (local == latest.Manifest)
        reply.insert("push", QJsonValue::Null);
    reply.insert("ID", ProjectId(account->Id, ALocalId).value_or(QString()));
    reply.insert("latestVersionPageCount", latest.PageCount);
    // CreatedAt is in milliseconds and the client is given whole seconds, so 5999 becomes 5.
    reply.insert("latestVersionTime", latest.CreatedAt / 1000);
    return {scOk, QString(), reply};
}

TServiceResult TCloudService::Push(const QString &AToken, const QString &ALocalId, const QString &ATitle,
                                   const QString &ADiff, const QString &AComment, const QByteArray &APatch)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    const QString title = ATitle.trimmed();
    if (ALocalId.trimmed().isEmpty() || ALocalId.size() > 100 || title.isEmpty() || title.size() > 200)
        return TServiceResult::Fail(scFailed, QStringLiteral("The project has no name or ID."));
    if (APatch.size() > MaxPatchBytes)
        return TServiceResult::Fail(scFailed, QStringLiteral("The upload is too large."));
    const QJsonObject diff = QJsonDocument::fromJson(ADiff.toUtf8()).object();
    const QJsonObject index = diff.value(QStringLiteral("index")).toObject();
    QList<QPair<QString, QString>> added, updated, removed;
    if (!ReadCloudItems(index.value(QStringLiteral("added")), added)
        || !ReadCloudItems(index.value(QStringLiteral("updated")), updated)
        || !ReadCloudItems(index.value(QStringLiteral("removed")), removed))
        return TServiceResult::Fail(scFailed, KCloudBadIndex);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    const QList<TCloudVersion> versions = Versions(account->Id, ALocalId);
    const int baseNumber = diff.value(QStringLiteral("base")).toInt();
    // The new manifest starts as a copy of the base the client names, which need not be the
    // newest. Base 0 or a missing base starts from nothing, so the lists must then describe the
    // whole project.
    TCloudManifest manifest;
    if (baseNumber > 0) {
        bool found = false;
        for (const TCloudVersion &v : versions)
            if (v.Number == baseNumber) {
                manifest = v.Manifest;
                found = true;
            }
        if (!found)
            return TServiceResult::Fail(scFailed, QStringLiteral("The cloud copy has changed; check again."));
    }
    QHash<QString, QByteArray> entries;
    if (!APatch.isEmpty() && !ReadCloudZip(APatch, entries))
        return TServiceResult::Fail(scFailed, KCloudBadPatch);
    // Removals come first, so a name that is also in the added or updated list ends up present.
    // Removing an unknown name has no effect.
    for (const auto &[name, md5] : removed)
        manifest.remove(name);
    // Keyed by MD5, so two names with the same content are written once.
    QHash<QString, QByteArray> fresh; // md5 -> bytes not stored yet
    for (const auto &list : {added, updated})
        for (const auto &[name, md5] : list) {
            if (md5.isEmpty())
                return TServiceResult::Fail(scFailed, KCloudBadIndex);
            // Entries in the ZIP that no list names are ignored. A listed entry that is present
            // must hash to its stated MD5, as the file store is addressed by that value.
            const auto it = entries.constFind(name);
            if (it == entries.cend()) {
                // Only an entry the cloud already holds may be left out.
                if (!FCore.Files().Get(EntryKey(account->Id, md5)))
                    return TServiceResult::Fail(scFailed, KCloudBadPatch);
            } else if (QString::fromLatin1(QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex())
                           .toUpper()
                       != md5) {
                return TServiceResult::Fail(scFailed, KCloudBadPatch);
            } else {
                fresh.insert(md5, it.value());
            }
            manifest.insert(name, md5);
        }
    if (!manifest.contains(QStringLiteral("Main.blk")))
        return TServiceResult::Fail(scFailed, QStringLiteral("The project has no index."));
    // The bytes are stored before any row is written, so a version row cannot point to entries
    // that were never put, and PageCountOf below can read a new index. Files stay in the store if
    // a later step fails.
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        if (!FCore.Files().Put(EntryKey(account->Id, it.key()), it.value()))
            return TServiceResult::Fail(scFailed, KCloudStoreFailed);

    QSqlDatabase db = FCore.Store().Database();
    // The project row and the version row are written in one transaction, so a failed version
    // insert does not leave a new project without versions or a changed title.
    db.transaction();
    std::optional<QString> project = ProjectId(account->Id, ALocalId);
    const qint64 now = FCore.Now();
    QSqlQuery q(db);
    if (!project) {
        project = NewObjectId();
        q.prepare(QStringLiteral("INSERT INTO cloud_projects (id, account_id, local_id, title, created_at, updated_at)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(*project);
        q.addBindValue(account->Id);
        q.addBindValue(ALocalId);
        q.addBindValue(title);
        q.addBindValue(now);
        q.addBindValue(now);
    } else {
        q.prepare(QStringLiteral("UPDATE cloud_projects SET title = ?, updated_at = ? WHERE id = ?"));
        q.addBindValue(title);
        q.addBindValue(now);
        q.addBindValue(*project);
    }
    TCloudVersion version;
    // The number follows from the list read before the transaction. If another push has stored
    // that number in the meantime, the primary key rejects this insert and everything is rolled
    // back.
    version.Number = versions.isEmpty() ? 1 : versions.last().Number + 1;
    version.CreatedAt = now;
    // Qt binds a null QString as SQL NULL, which the NOT NULL comment column would refuse.
    version.Comment = AComment.isNull() ? QStringLiteral("") : AComment.left(2000); // never NULL
    version.Manifest = manifest;
    version.PageCount = PageCountOf(account->Id, manifest);
    if (!CloudExec(q) || !StoreVersion(*project, version)) {
        db.rollback();
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    }
    db.commit();
    return {scOk, QString(), QJsonObject{{"ID", *project}, {"version", version.Number}}};
}

TServiceResult TCloudService::Pull(const QString &AToken, const QString &ALocalId, const QString &ADiff,
                                   const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    const QList<TCloudVersion> versions = Versions(account->Id, ALocalId);
    if (versions.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The project is not on the cloud."));
    const QJsonObject diff = QJsonDocument::fromJson(ADiff.toUtf8()).object();
    // Without a version in the request the newest one is used.
    const int number = diff.value(QStringLiteral("version")).toInt(versions.last().Number);
    const TCloudVersion *version = nullptr;
    for (const TCloudVersion &v : versions)
        if (v.Number == number)
            version = &v;
    if (!version)
        return TServiceResult::Fail(scFailed, QStringLiteral("The cloud copy has changed; check again."));
    const QJsonObject index = diff.value(QStringLiteral("index")).toObject();
    // Only names matter from here on: the bytes come from the chosen version's manifest, whatever
    // MD5 the client sent. The "removed" list is not read, as the client needs no data for it.
    QList<QPair<QString, QString>> wanted;
    if (!ReadCloudItems(index.value(QStringLiteral("added")), wanted)
        || !ReadCloudItems(index.value(QStringLiteral("updated")), wanted))
        return TServiceResult::Fail(scFailed, KCloudBadIndex);
    QList<QPair<QString, QByteArray>> entries;
    QSet<QString> seen;
    for (const auto &item : wanted) {
        const QString &name = item.first;
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const auto md5 = version->Manifest.constFind(name);
        if (md5 == version->Manifest.cend())
            return TServiceResult::Fail(scFailed, KCloudBadIndex);
        const std::optional<QByteArray> bytes = FCore.Files().Get(EntryKey(account->Id, md5.value()));
        if (!bytes)
            return TServiceResult::Fail(scFailed, KCloudStoreFailed);
        entries.append({name, *bytes});
    }
    const std::optional<QByteArray> patch = WriteCloudZip(entries);
    if (!patch)
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    // Old patches are cleared out whenever a new one is about to be made; there is no separate
    // timer for it here.
    DropExpiredPatches();
    // 16 random bytes become 32 lower-case hex digits, the form PatchFile's pattern expects.
    const QString key = QString::fromLatin1(RandomBytes(16).toHex());
    // File first, row second: PatchFile serves a patch only when its row exists, so a key never
    // becomes valid before its data is stored.
    if (!FCore.Files().Put(QStringLiteral("cloudpatch/") + key + QStringLiteral(".zip"), *patch))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO cloud_patches (patch_key, account_id, expires_at) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(account->Id);
    q.addBindValue(FCore.Now() + PatchLifetimeMs);
    if (!CloudExec(q))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk,
            QString(),
            QJsonObject{{"ID", ProjectId(account->Id, ALocalId).value_or(QString())},
                        {"URL", QString(AClient.PublicBase + QStringLiteral("/cloudpatch/") + key)}}};
}

// Tells whether the account has a project row for this local ID, without loading any versions. ID
// is empty when there is none.
TServiceResult TCloudService::Exists(const QString &AToken, const QString &ALocalId)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    const std::optional<QString> project = ProjectId(account->Id, ALocalId);
    return {scOk, QString(), QJsonObject{{"exist", QJsonValue(project.has_value())}, {"ID", project.value_or(QString())}}};
}

// Takes no token: the key handed out by Pull and its expiry time decide. The pattern is checked
// first because the key becomes part of a storage name, and it rules out slashes and dots.
std::optional<QByteArray> TCloudService::PatchFile(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(AKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT expires_at FROM cloud_patches WHERE patch_key = ?"));
    q.addBindValue(AKey);
    // A patch has expired as soon as its time equals the current time, the same limit
    // DropExpiredPatches uses.
    if (!CloudExec(q) || !q.next() || q.value(0).toLongLong() <= FCore.Now())
        return std::nullopt;
    return FCore.Files().Get(QStringLiteral("cloudpatch/") + AKey + QStringLiteral(".zip"));
}

void TCloudService::DropExpiredPatches()
{
    QSqlDatabase db = FCore.Store().Database();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT patch_key FROM cloud_patches WHERE expires_at <= ?"));
    q.addBindValue(FCore.Now());
    if (!CloudExec(q))
        return;
    // The keys are collected first so that the result set is read to its end before rows of the
    // same table are deleted.
    QStringList keys;
    while (q.next())
        keys.append(q.value(0).toString());
    for (const QString &key : keys) {
        // The file goes before its row. If the work stops in between, the row is still there and
        // the next call finds the key again; the other way round the file would be left with
        // nothing pointing to it.
        FCore.Files().Remove(QStringLiteral("cloudpatch/") + key + QStringLiteral(".zip"));
        QSqlQuery d(db);
        d.prepare(QStringLiteral("DELETE FROM cloud_patches WHERE patch_key = ?"));
        d.addBindValue(key);
        CloudExec(d);
    }
}

} // namespace brimservice
