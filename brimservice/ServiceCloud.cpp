/*
 * Keeps numbered versions of each account's projects, works out which entries differ between a
 * client's copy and the cloud, and serves patches, whole downloads and share details. Answer
 * routes a request to one handler, which checks the token before anything else. A version is a
 * manifest of entry names and MD5 digests; the bytes lie in the file store once per account and
 * digest, so versions share unchanged entries. PreSync reports the differences, Push stores them
 * as a new version and Pull packs them into an expiring file. The tables must exist before the
 * first query.
 */
#include "ServiceCloud.h"

#include "ServiceCrypto.h"

#include "ServiceWork.h"
#include "ServiceXml.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QTimeZone>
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
const QString KCloudNoProject = QStringLiteral("The project is not on the cloud.");
const QString KCloudIndexTooLarge =
    QStringLiteral("The project index nests more than 256 deep or holds more than 200,000 elements.");

// Accepts either letter case. ReadCloudItems turns the digests to upper case afterwards, so the
// rest of the code can compare them as plain text.
bool IsCloudMd5(const QString &AText)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return pattern.match(AText).hasMatch();
}

// {"name","MD5"} items of an array; false on anything else.
bool ReadCloudItems(const QJsonValue &AValue, QList<QPair<QString, QString>> &AItems)
{
    // A missing or null list counts as an empty one, so a client may leave out "removed" when
    // nothing went away.
    if (AValue.isUndefined() || AValue.isNull())
        return true;
    if (!AValue.isArray())
        return false;
    for (const QJsonValue &v : AValue.toArray()) {
        // An item that is not an object reads as an empty object here; its empty name then fails
        // the name check and the whole list is refused.
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        const QString md5 = o.value(QStringLiteral("MD5")).toString();
        if (!TCloudService::IsSafeEntryName(name))
            return false;
        // An empty digest passes because a removal or a pull needs only the name. PreSync and Push
        // refuse it themselves where the digest matters.
        if (!md5.isEmpty() && !IsCloudMd5(md5))
            return false;
        AItems.append({name, md5.toUpper()});
    }
    // Counts everything in AItems, not just what this call appended: Pull reads two lists into one
    // and has them limited together, while Push has each of its three lists limited on its own.
    return AItems.size() <= TCloudService::MaxEntries;
}

QJsonArray CloudItemsJson(const QList<QPair<QString, QString>> &AItems)
{
    QJsonArray a;
    for (const auto &[name, md5] : AItems)
        a.append(QJsonObject{{"name", name}, {"MD5", md5}});
    return a;
}

QString CloudManifestText(const TCloudManifest &AManifest)
{
    QJsonArray a;
    for (auto it = AManifest.cbegin(); it != AManifest.cend(); ++it)
        a.append(QJsonObject{{"name", it.key()}, {"MD5", it.value()}});
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// Reads back what CloudManifestText wrote. Text that does not parse gives an empty manifest and no
// error, because the document then holds no array.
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
    QList<QPair<QString, QString>> Added, Updated, Removed;
    bool IsEmpty() const { return Added.isEmpty() && Updated.isEmpty() && Removed.isEmpty(); }
};

// AFrom {a:1, b:2} and ATo {b:3, c:4} give c as added, b as updated with its new digest 3, and a
// as removed with its old digest 1. The direction matters: PreSync passes base and local for the
// push, but local and latest for the pull.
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

namespace {

// The text kept in the facts column. It is a JSON object and so never empty, which lets FactsOf
// take an empty column as facts not worked out yet. CloudFactsFromText must read the same four
// names.
QString CloudFactsText(const TCloudIndexFacts &AFacts)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"version", AFacts.Version},
                                                       {"pageVersion", AFacts.PageVersion},
                                                       {"platform", AFacts.Platform},
                                                       {"pages", AFacts.PageCount}})
                                 .toJson(QJsonDocument::Compact));
}

TCloudIndexFacts CloudFactsFromText(const QString &AText)
{
    const QJsonObject o = QJsonDocument::fromJson(AText.toUtf8()).object();
    TCloudIndexFacts f;
    f.Version = o.value(QStringLiteral("version")).toString();
    f.PageVersion = o.value(QStringLiteral("pageVersion")).toString();
    // A missing platform keeps the value a new TCloudIndexFacts starts with, the same fallback the
    // index reader uses for an empty attribute.
    f.Platform = o.value(QStringLiteral("platform")).toString(f.Platform);
    f.PageCount = o.value(QStringLiteral("pages")).toInt();
    return f;
}

// Reads the facts of a project index as its pieces come: the pages (folders
// not counted) and the project's and pages' parameters. The reader stops at
// its limits; an index that passes them is refused.
class TCloudIndexReader
{
public:
    void Add(const QByteArray &AData)
    {
        // Each piece is drained as soon as it is added, so WithinLimits is up to date after every
        // Add and the caller can stop early.
        FXml.AddData(AData);
        Drain();
    }
    void Finish()
    {
        FXml.Finish();
        Drain();
    }
    bool WithinLimits() const { return !FOverLimits; }
    // A damaged index counts no pages.
    TCloudIndexFacts Facts() const
    {
        // Version and platform read ahead of the damage are kept. Only the count goes to 0, since
        // it would cover just the part that was readable.
        TCloudIndexFacts f = FFacts;
        if (FXml.HasError())
            f.PageCount = 0;
        return f;
    }

private:
    void Drain()
    {
        while (!FXml.AtEnd()) {
            const QXmlStreamReader::TokenType t = FXml.ReadNext();
            // QXmlStreamReader reports input that ends in the middle of the document as an Invalid
            // token too, and can go on once more data is added. So this only leaves the loop;
            // whether the index was damaged is asked later, in Facts.
            if (t == QXmlStreamReader::Invalid)
                break;
            if (t == QXmlStreamReader::StartElement) {
                const int depth = FXml.Depth();
                const QStringView name = FXml.Name();
                // An element at depth 2 names the section that everything below it belongs to,
                // until the next one at that depth replaces it.
                if (depth == 2)
                    FSection = name.toString();
                // Pages can nest inside folder pages, so every depth from 3 on counts here, while
                // the parameters below sit at exactly 3. A page without the isfolder attribute has
                // an empty value, differs from "True" and is counted.
                if (FSection == QLatin1String("pages") && depth >= 3 && name == QLatin1String("page")
                    && FXml.Attributes().value(QLatin1String("isfolder")).compare(QLatin1String("True"), Qt::CaseInsensitive) != 0)
                    ++FFacts.PageCount;
                if (FSection == QLatin1String("params") && depth == 3) {
                    if (name == QLatin1String("projectParam")) {
                        FFacts.Version = FXml.Attributes().value(QLatin1String("version")).toString();
                        const QString platform = FXml.Attributes().value(QLatin1String("platform")).toString();
                        if (!platform.isEmpty())
                            FFacts.Platform = platform;
                    } else if (name == QLatin1String("pageParam")) {
                        FFacts.PageVersion = FXml.Attributes().value(QLatin1String("version")).toString();
                    }
                }
            } else if (t == QXmlStreamReader::EndElement && FXml.Depth() < 2) {
                // Back under depth 2 no section is open any more; a name left standing would let
                // later elements count as part of it.
                FSection.clear();
            }
        }
        // The flag is only ever set, so once the limits are passed WithinLimits stays false
        // whatever is added afterwards.
        if (FXml.PassedLimits())
            FOverLimits = true;
    }

    TLimitedXmlReader FXml;
    TCloudIndexFacts FFacts;
    QString FSection;
    bool FOverLimits = false;
};

// The facts of a stored index, read from its file a piece at a time.
TCloudIndexFacts CloudFactsOfFile(const QString &APath)
{
    // Lets go of the records' lock while the file is read, as Push does for its file work. Nothing
    // in this function may therefore touch the database.
    const TServiceLock::TOutside outside;
    TCloudIndexReader reader;
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Memory use does not grow with the file through this loop: an index of 1 MB is read in four
    // pieces of 262,144 bytes. Passing the limits ends the reading at once.
    while (!file.atEnd() && reader.WithinLimits())
        reader.Add(file.read(256 * 1024));
    reader.Finish();
    return reader.Facts();
}

// The entries of a push as they inflate: each goes to a file of its own
// while its MD5 digest is made; the index's facts are read on the way.
class TCloudPushSink : public IZipEntrySink
{
public:
    struct TEntry
    {
        QString Md5;
        QString File;
    };
    // Cleans up on every way out of Push: the files listed in Entries, and the one of an entry
    // that began but did not end. A path that no longer exists does no harm, since QFile::remove
    // then merely returns false.
    ~TCloudPushSink() override
    {
        for (const TEntry &e : std::as_const(Entries))
            if (!e.File.isEmpty())
                QFile::remove(e.File);
        if (FFile)
            QFile::remove(FFile->fileName());
    }
    bool Begin(const QString &AName, qint64) override
    {
        FName = AName;
        FHash.reset();
        FFile = std::make_unique<QTemporaryFile>(SpoolFolder() + QStringLiteral("/entry-XXXXXX"));
        // With auto-removal on, the file would vanish when End resets the object, but Push still
        // needs it by its path.
        FFile->setAutoRemove(false);
        FIndex.reset();
        // Only the project index is parsed while it inflates. For other entries FIndex stays null
        // and just the digest is made.
        if (AName == QLatin1String("Main.blk"))
            FIndex = std::make_unique<TCloudIndexReader>();
        return FFile->open();
    }
    bool Data(const char *AData, qint64 ASize) override
    {
        FHash.addData(QByteArrayView(AData, ASize));
        if (FIndex) {
            // fromRawData does not copy; the array borrows the caller's buffer and must not be
            // kept beyond this call.
            FIndex->Add(QByteArray::fromRawData(AData, qsizetype(ASize)));
            if (!FIndex->WithinLimits())
                {
                // Both this case and a failed write stop the reading with false. Push looks at
                // this flag to tell the client that the index is too large and not that the upload
                // is damaged.
                IndexTooLarge = true;
                return false;
            }
        }
        // A short write, as on a full disk, counts as a failure; going on would leave a file that
        // does not fit its digest.
        return FFile->write(AData, ASize) == ASize;
    }
    bool End() override
    {
        // The name must be fetched before the reset destroys the object. The flush comes before it
        // as well, because bytes still in the buffer may fail to reach the disk only now, and that
        // result would otherwise be lost.
        const QString path = FFile->fileName();
        const bool written = FFile->flush();
        FFile.reset();
        if (!written) {
            QFile::remove(path);
            return false;
        }
        // Upper case, to match the digests ReadCloudItems produces. The entry is recorded ahead of
        // the index check below, so that the destructor finds its file even when that check fails.
        Entries.insert(FName, {QString::fromLatin1(FHash.result().toHex()).toUpper(), path});
        if (FIndex) {
            // The end of the input can bring further tokens, so the limits are asked once more
            // before the facts are taken over.
            FIndex->Finish();
            if (!FIndex->WithinLimits())
                {
                IndexTooLarge = true;
                return false;
            }
            Facts = FIndex->Facts();
            HasIndex = true;
        }
        return true;
    }

    QHash<QString, TEntry> Entries;
    TCloudIndexFacts Facts;
    bool HasIndex = false;
    bool IndexTooLarge = false;

private:
    QString FName;
    QCryptographicHash FHash{QCryptographicHash::Md5};
    std::unique_ptr<QTemporaryFile> FFile;
    std::unique_ptr<TCloudIndexReader> FIndex;
};

// An exact match, letter case included. Publish asks for a view code only when the newest
// version's platform is one of these two.
bool IsCloudDevicePlatform(const QString &APlatform)
{
    return APlatform == QLatin1String("MtMobile") || APlatform == QLatin1String("MtPad");
}

// Six characters: the code is shown, never looked up.
QString NewCloudViewCode()
{
    return NewViewCode(6);
}

// Looks only at the leading bytes; the name or type the sender gave plays no part.
bool IsCloudPicture(const QByteArray &ABytes)
{
    // The last signature contains zero bytes, so its length of 4 is given outright. As a plain C
    // string it would end at its first byte, be empty, and match whatever was uploaded.
    return ABytes.startsWith("\x89PNG\r\n\x1a\n") || ABytes.startsWith("\xFF\xD8\xFF") || ABytes.startsWith("GIF8")
           || ABytes.startsWith("BM") || ABytes.startsWith(QByteArray("\x00\x00\x01\x00", 4));
}

// Relies on IsCloudPicture having accepted the bytes: the icon is the one kind left when no test
// here matches, so it has no test of its own.
QString CloudPictureSuffix(const QByteArray &ABytes)
{
    if (ABytes.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (ABytes.startsWith("\xFF\xD8"))
        return QStringLiteral("jpg");
    if (ABytes.startsWith("GIF8"))
        return QStringLiteral("gif");
    if (ABytes.startsWith("BM"))
        return QStringLiteral("bmp");
    return QStringLiteral("ico");
}

} // namespace

TCloudService::TCloudService(TServiceCore &ACore) : FCore(ACore) {}

// Must agree with the chain in Answer. An endpoint listed here but not compared there ends up in
// UploadImage, which is also how "/upload/image" itself is reached.
bool TCloudService::Handles(const QString &AEndpoint)
{
    static const QStringList endpoints = {
        QStringLiteral("/sync/preSync"),     QStringLiteral("/sync/push"),         QStringLiteral("/sync/pull"),
        QStringLiteral("/sync/exists"),      QStringLiteral("/sync/list"),         QStringLiteral("/sync/publish"),
        QStringLiteral("/sync/unpublish"),   QStringLiteral("/sync/setpassword"),  QStringLiteral("/sync/config"),
        QStringLiteral("/sync/delete"),      QStringLiteral("/sync/download"),     QStringLiteral("/sync/revisions2"),
        QStringLiteral("/sync/resetshareinfo"), QStringLiteral("/upload/image"),
        QStringLiteral("/project/reviewnotify"), QStringLiteral("/user/contacts"),
    };
    return endpoints.contains(AEndpoint);
}

TServiceResult TCloudService::Answer(const QString &AEndpoint, const TServiceRequest &ARequest,
                                     const TClientInfo &AClient)
{
    const QString token = ARequest.Token();
    // Letter case tells two IDs apart: "id" carries the client's own local ID for the sync calls,
    // "ID" further down the cloud's ID for the project.
    const QString id = ARequest.Value(QStringLiteral("id"));
    if (AEndpoint == QLatin1String("/sync/preSync"))
        return PreSync(token, id, ARequest.Value(QStringLiteral("title")), ARequest.Value(QStringLiteral("index")));
    if (AEndpoint == QLatin1String("/sync/push"))
        return Push(token, id, ARequest.Value(QStringLiteral("title")), ARequest.Value(QStringLiteral("diff")),
                    ARequest.Value(QStringLiteral("message")), ARequest.Files.value(QStringLiteral("patch")));
    if (AEndpoint == QLatin1String("/sync/pull"))
        return Pull(token, id, ARequest.Value(QStringLiteral("diff")), AClient);
    if (AEndpoint == QLatin1String("/sync/exists"))
        return Exists(token, id);
    // The cloud ID of the publishing calls is "ID".
    const QString cloudId = ARequest.Value(QStringLiteral("ID"));
    if (AEndpoint == QLatin1String("/sync/list"))
        return List(token, AClient);
    if (AEndpoint == QLatin1String("/sync/publish"))
        return Publish(token, cloudId, AClient);
    if (AEndpoint == QLatin1String("/sync/unpublish"))
        return UnPublish(token, cloudId);
    if (AEndpoint == QLatin1String("/sync/setpassword"))
        return SetPassword(token, cloudId, ARequest.Value(QStringLiteral("password")));
    if (AEndpoint == QLatin1String("/sync/config"))
        return SetConfig(token, cloudId, ARequest.Value(QStringLiteral("config")));
    if (AEndpoint == QLatin1String("/sync/delete"))
        return Delete(token, cloudId);
    if (AEndpoint == QLatin1String("/sync/download"))
        return Download(token, cloudId, AClient);
    if (AEndpoint == QLatin1String("/sync/revisions2"))
        return Revisions(token, cloudId, AClient);
    if (AEndpoint == QLatin1String("/sync/resetshareinfo"))
        return ResetShareInfo(token, cloudId, AClient);
    if (AEndpoint == QLatin1String("/project/reviewnotify")) {
        // The team's form of the request names the project "id" and the text "content".
        const QString message = ARequest.Has(QStringLiteral("message")) ? ARequest.Value(QStringLiteral("message"))
                                                                        : ARequest.Value(QStringLiteral("content"));
        // Either spelling of the project field works; when both are sent, "ID" wins.
        return NotifyReview(token, cloudId.isEmpty() ? id : cloudId, ARequest.Value(QStringLiteral("emails")),
                            message, AClient);
    }
    if (AEndpoint == QLatin1String("/user/contacts"))
        return Contacts(token);
    return UploadImage(token, ARequest.Files.value(QStringLiteral("file")), AClient);
}

// Entry names come from clients and are written into the zip files that Pull and VersionFile
// build; the storage key is made from the digest instead. "pages/a.blk" passes, while "/a",
// "a//b", "a/", "../a" and "c:a" are refused. Splitting at the slash turns a doubled or trailing
// one into an empty part, which the last loop catches.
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

// Finds the version the client's copy most likely grew from: an exact match at once, else the one
// sharing the most name and digest pairs. For a file {a:1, b:9} and versions 1 {a:1} and 2 {a:1,
// c:3} both share one pair, but version 2 holds one foreign entry and version 1 none, so index 0
// is returned.
int TCloudService::BaseVersionIndex(const QList<TCloudVersion> &AVersions, const TCloudManifest &AManifest)
{
    int best = -1;
    // Starting below 0 lets even a version that shares nothing be chosen. The result is therefore
    // -1 only for an empty list, which PreSync rules out before it uses the index.
    int bestShared = -1;
    int bestForeign = 0;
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
        // The loop runs from the newest version down and both comparisons are strict, so on a full
        // tie the newer version stays.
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
    // IF NOT EXISTS makes the list repeatable on a database that already has the tables. The
    // unique indexes hold two rules the code depends on: one project per account and local ID, and
    // one project per share key.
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
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_publish (project_id VARCHAR(24) PRIMARY KEY,"
                       " published INTEGER NOT NULL, share_key VARCHAR(32) NOT NULL, view_code VARCHAR(16) NOT NULL,"
                       " password VARCHAR(100) NOT NULL, config TEXT NOT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS cloud_publish_share ON cloud_publish (share_key)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_contacts (account_id BIGINT NOT NULL, email VARCHAR(50) NOT NULL,"
                       " used_at BIGINT NOT NULL, PRIMARY KEY (account_id, email))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS cloud_downloads (download_key VARCHAR(32) PRIMARY KEY,"
                       " account_id BIGINT NOT NULL, project_id VARCHAR(24) NOT NULL, number INTEGER NOT NULL,"
                       " expires_at BIGINT NOT NULL)"),
    };
    if (!FCore.Store().ExecAll(statements))
        return false;
    // Versions stored before their index facts were kept get them on first need.
    if (!FCore.Store().Database().record(QStringLiteral("cloud_versions")).contains(QStringLiteral("facts"))
        && !FCore.Store().ExecAll({QStringLiteral("ALTER TABLE cloud_versions ADD COLUMN facts TEXT NOT NULL DEFAULT ''")}))
        return false;
    FSchemaReady = true;
    return true;
}

// No value stands for an unknown project as well as for a failed query. The tables must exist
// already, since this method does not call EnsureSchema.
std::optional<QString> TCloudService::ProjectId(qint64 AAccountId, const QString &ALocalId)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id FROM cloud_projects WHERE account_id = ? AND local_id = ?"));
    q.addBindValue(AAccountId);
    q.addBindValue(ALocalId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Oldest first, so callers take last() as the newest version. An empty list can mean an unknown
// project, one without versions, or a failed read.
QList<TCloudVersion> TCloudService::Versions(qint64 AAccountId, const QString &ALocalId)
{
    QList<TCloudVersion> list;
    if (!EnsureSchema())
        return list;
    const std::optional<QString> project = ProjectId(AAccountId, ALocalId);
    return project ? VersionsOf(*project) : list;
}

// Opens no transaction of its own; Push wraps it together with the project row. The primary key
// over project and number makes a second version with the same number fail.
bool TCloudService::StoreVersion(const QString &AProjectId, const TCloudVersion &AVersion)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO cloud_versions (project_id, number, created_at, page_count, comment, manifest,"
                             " facts) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(AProjectId);
    q.addBindValue(AVersion.Number);
    q.addBindValue(AVersion.CreatedAt);
    q.addBindValue(AVersion.PageCount);
    q.addBindValue(AVersion.Comment);
    q.addBindValue(CloudManifestText(AVersion.Manifest));
    q.addBindValue(AVersion.Facts);
    return TServiceStore::Exec(q);
}

// Equal content is stored once per account, whichever projects and versions use it. Keys are in
// lower case while manifests hold upper case, so a key should come from here and not be put
// together by hand: account 7 and digest "AB…" give "cloud/7/ab…".
QString TCloudService::EntryKey(qint64 AAccountId, const QString &AMd5) const
{
    return QStringLiteral("cloud/%1/%2").arg(AAccountId).arg(AMd5.toLower());
}

// Facts already stored with the version are returned at once. Otherwise the index file is parsed
// and the result written back, which spares the next call the parsing. Nothing may rely on this
// being a pure read: List, Publish and Push can all cause an UPDATE through it.
TCloudIndexFacts TCloudService::FactsOf(qint64 AAccountId, const QString &AProjectId, const TCloudVersion &AVersion)
{
    if (!AVersion.Facts.isEmpty())
        return CloudFactsFromText(AVersion.Facts);
    const QString path = FCore.Files().LocalPath(EntryKey(AAccountId, AVersion.Manifest.value(QStringLiteral("Main.blk"))));
    TCloudIndexFacts facts = path.isEmpty() ? TCloudIndexFacts() : CloudFactsOfFile(path);
    // The count recorded with the version takes precedence over the one just parsed, so the facts
    // and the page_count column agree.
    facts.PageCount = AVersion.PageCount;
    QSqlQuery u(FCore.Store().Database());
    u.prepare(QStringLiteral("UPDATE cloud_versions SET facts = ? WHERE project_id = ? AND number = ?"));
    u.addBindValue(CloudFactsText(facts));
    u.addBindValue(AProjectId);
    u.addBindValue(AVersion.Number);
    // The result is ignored on purpose of the flow: the facts in hand are usable either way, and
    // an unwritten column only means that they are worked out again next time.
    TServiceStore::Exec(u);
    return facts;
}

// Compares the client's manifest with the stored versions and answers in two directions: "push"
// holds what the client changed since its base version, "pull" what would turn its copy into the
// newest version. Null means there is nothing to do that way. No version is stored here; Push and
// Pull act on the lists.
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
    TCloudManifest local;
    for (const auto &[name, md5] : items) {
        // A manifest has one digest per name. A repeated name would replace the earlier one
        // unnoticed, so it is refused like a missing digest.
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
        // Base 0 tells Push to start from an empty manifest; only numbers above 0 are looked up as
        // stored versions there.
        reply.insert("push", QJsonObject{{"base", 0}, {"index", CloudDeltaJson(all)}});
        reply.insert("pull", QJsonValue::Null);
        reply.insert("ID", ProjectId(account->Id, ALocalId).value_or(QString()));
        reply.insert("latestVersionPageCount", 0);
        reply.insert("latestVersionTime", 0);
        return {scOk, QString(), reply};
    }
    const TCloudVersion &latest = versions.last();
    const TCloudVersion &base = versions[BaseVersionIndex(versions, local)];
    const TCloudDelta up = CloudDeltaOf(base.Manifest, local);
    if (up.IsEmpty())
        reply.insert("push", QJsonValue::Null);
    else
        reply.insert("push", QJsonObject{{"base", base.Number}, {"index", CloudDeltaJson(up)}});
    // Take versions 1 {a:1} and 2 {a:1, b:2} and a local copy {a:5}. The base is version 1, so
    // "push" lists a as updated, and "pull" lists b as added and a as updated towards version 2. A
    // change on both sides is thus reported in both lists; nothing is merged here.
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
    // Times are kept in milliseconds and sent as whole seconds, here and in List.
    reply.insert("latestVersionTime", latest.CreatedAt / 1000);
    return {scOk, QString(), reply};
}

// Stores a new version in fixed steps: check the lists, unpack the patch, compare digests, store
// the entry files, then write both rows in one transaction. The files come first so that a stored
// manifest finds its entries. A failure before the transaction leaves the versions as they were,
// and entries stored by then are found by their digest at the next push.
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
    TCloudManifest manifest;
    // A base of 0, or none at all, starts from an empty manifest. A positive number must still be
    // found, because the lists say what changed against that version and mean nothing against
    // another.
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
    // Each entry goes to a file of its own as it inflates, never into memory.
    TCloudPushSink entries;
    // An empty patch is allowed: a push that only removes entries, or only names content the cloud
    // already holds, has no bytes to send.
    if (!APatch.isEmpty() && !ReadServiceZip(APatch, entries, ProjectZipBudget))
        return TServiceResult::Fail(scFailed, entries.IndexTooLarge ? KCloudIndexTooLarge : KCloudBadPatch);
    // Removals go first, so a name that is both removed and added ends up present. Base {a:1, b:2}
    // with b removed, a updated to 3 and c added as 4 becomes {a:3, c:4}.
    for (const auto &[name, md5] : removed)
        manifest.remove(name);
    // The entries are checked and stored as files without the records'
    // lock, let go of once for them all: one hand-over per entry would make
    // every other request wait its turn thousands of times.
    std::optional<TServiceLock::TOutside> filesOnly;
    filesOnly.emplace();
    QHash<QString, QString> fresh; // md5 -> the file of an entry not stored yet
    for (const auto &list : {added, updated})
        for (const auto &[name, md5] : list) {
            if (md5.isEmpty())
                return TServiceResult::Fail(scFailed, KCloudBadIndex);
            const auto it = entries.Entries.constFind(name);
            if (it == entries.Entries.cend()) {
                // Only an entry the cloud already holds may be left out.
                if (!FCore.Files().Has(EntryKey(account->Id, md5)))
                    return TServiceResult::Fail(scFailed, KCloudBadPatch);
            } else if (it->Md5 != md5) {
                // The digest on the left was computed from the bytes as they inflated, so a list
                // that names a different content than was sent is refused.
                return TServiceResult::Fail(scFailed, KCloudBadPatch);
            } else {
                // Keyed by digest: two names with equal content leave one item here and are stored
                // once.
                fresh.insert(md5, it->File);
            }
            manifest.insert(name, md5);
        }
    // Asked of the finished manifest and not of the upload, so an unchanged index may come from
    // the base version.
    if (!manifest.contains(QStringLiteral("Main.blk")))
        return TServiceResult::Fail(scFailed, QStringLiteral("The project has no index."));
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
        const QString key = EntryKey(account->Id, it.key());
        // Kept once per digest: a file already there is the same.
        if (FCore.Files().Has(key))
            continue;
        if (!FCore.Files().PutFile(key, it.value()))
            return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    }
    // From here on the records are used again, so the lock must be back before FactsOf or any
    // other query runs.
    filesOnly.reset();
    // The index's facts: read as it came up, else those of the version
    // whose index it is.
    TCloudIndexFacts facts;
    const QString indexMd5 = manifest.value(QStringLiteral("Main.blk"));
    const auto uploadedIndex = entries.Entries.constFind(QStringLiteral("Main.blk"));
    // A patch may carry a Main.blk that the lists do not mention. Its facts count only if its
    // digest is the one the manifest ended up with.
    if (entries.HasIndex && uploadedIndex != entries.Entries.cend() && uploadedIndex->Md5 == indexMd5) {
        facts = entries.Facts;
    } else {
        bool found = false;
        // Newest first. FactsOf reads the stored facts where there are some and fills them in for
        // that older version where there are none.
        for (qsizetype i = versions.size() - 1; i >= 0 && !found; --i)
            if (versions[i].Manifest.value(QStringLiteral("Main.blk")) == indexMd5) {
                facts = FactsOf(account->Id, ProjectId(account->Id, ALocalId).value_or(QString()), versions[i]);
                found = true;
            }
        if (!found) {
            // Reached when the index file is held but none of this project's versions uses it, for
            // instance because another project of the same account brought it.
            const QString path = FCore.Files().LocalPath(EntryKey(account->Id, indexMd5));
            if (!path.isEmpty())
                facts = CloudFactsOfFile(path);
        }
    }

    QSqlDatabase db = FCore.Store().Database();
    // The project row and its version must appear together. Without the transaction a failed
    // version insert could leave a new project with no version, or a new title and time on an old
    // one.
    TServiceStore::Begin(db);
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
    // One past the highest number read at the start. Should another push have stored that number
    // in the meantime, the primary key makes the insert fail and the transaction is rolled back.
    version.Number = versions.isEmpty() ? 1 : versions.last().Number + 1;
    version.CreatedAt = now;
    version.Comment = AComment.isNull() ? QStringLiteral("") : AComment.left(2000); // never NULL
    version.Manifest = manifest;
    version.PageCount = facts.PageCount;
    version.Facts = CloudFactsText(facts);
    // The project statement was only prepared above and runs here, ahead of the version. If it
    // fails, StoreVersion is not called.
    if (!TServiceStore::Exec(q) || !StoreVersion(*project, version)) {
        TServiceStore::Rollback(db);
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    }
    TServiceStore::Commit(db);
    return {scOk, QString(), QJsonObject{{"ID", *project}, {"version", version.Number}}};
}

// Packs the entries the client asks for out of one stored version. The names come from the
// client's lists, the digests from the version's manifest, so a name the version lacks fails the
// whole request. The reply holds an address with a random key, which PatchFile accepts until it
// expires.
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
    // A request that names no version gets the newest one. A number that was named but is not
    // stored is answered with a request to check again.
    const int number = diff.value(QStringLiteral("version")).toInt(versions.last().Number);
    const TCloudVersion *version = nullptr;
    for (const TCloudVersion &v : versions)
        if (v.Number == number)
            version = &v;
    if (!version)
        return TServiceResult::Fail(scFailed, QStringLiteral("The cloud copy has changed; check again."));
    const QJsonObject index = diff.value(QStringLiteral("index")).toObject();
    QList<QPair<QString, QString>> wanted;
    // Both lists are read into one, as both mean the same here: send these entries. Removed
    // entries need no bytes and are not looked at.
    if (!ReadCloudItems(index.value(QStringLiteral("added")), wanted)
        || !ReadCloudItems(index.value(QStringLiteral("updated")), wanted))
        return TServiceResult::Fail(scFailed, KCloudBadIndex);
    QList<QPair<QString, QString>> entries; // name, stored file
    QSet<QString> seen;
    for (const auto &item : wanted) {
        const QString &name = item.first;
        // An entry listed as both added and updated goes into the zip once.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const auto md5 = version->Manifest.constFind(name);
        if (md5 == version->Manifest.cend())
            return TServiceResult::Fail(scFailed, KCloudBadIndex);
        const QString path = FCore.Files().LocalPath(EntryKey(account->Id, md5.value()));
        if (path.isEmpty())
            return TServiceResult::Fail(scFailed, KCloudStoreFailed);
        entries.append({name, path});
    }
    // Expired patches are cleared each time a new one is about to be made.
    DropExpiredPatches();
    // 16 random bytes give 32 lower-case hexadecimal digits, the form that PatchFile's pattern
    // expects.
    const QString key = QString::fromLatin1(RandomBytes(16).toHex());
    // Written from the stored files straight to disk.
    const QString patch = NewSpoolFileName();
    if (!WriteServiceZipFile(entries, patch)
        || !FCore.Files().PutFile(QStringLiteral("cloudpatch/") + key + QStringLiteral(".zip"), patch))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    // The row is written after the file, so a key that can be looked up already has its file.
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO cloud_patches (patch_key, account_id, expires_at) VALUES (?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(account->Id);
    q.addBindValue(FCore.Now() + PatchLifetimeMs);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk,
            QString(),
            QJsonObject{{"ID", ProjectId(account->Id, ALocalId).value_or(QString())},
                        {"URL", QString(AClient.PublicBase + QStringLiteral("/cloudpatch/") + key)}}};
}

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

// Works from the key alone and asks for no token. The key's form is checked before it becomes part
// of a file key, and a row that has not expired must exist for it.
std::optional<TServedFile> TCloudService::PatchFile(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(AKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT expires_at FROM cloud_patches WHERE patch_key = ?"));
    q.addBindValue(AKey);
    // The moment of expiry itself counts as expired, in line with the comparison in
    // DropExpiredPatches.
    if (!TServiceStore::Exec(q) || !q.next() || q.value(0).toLongLong() <= FCore.Now())
        return std::nullopt;
    const QString path = FCore.Files().LocalPath(QStringLiteral("cloudpatch/") + AKey + QStringLiteral(".zip"));
    if (path.isEmpty())
        return std::nullopt;
    return TServedFile{path, false};
}

void TCloudService::DropExpiredPatches()
{
    QSqlDatabase db = FCore.Store().Database();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT patch_key FROM cloud_patches WHERE expires_at <= ?"));
    q.addBindValue(FCore.Now());
    if (!TServiceStore::Exec(q))
        return;
    // The keys are collected first, so rows are not deleted while the SELECT over the same table
    // is still being read.
    QStringList keys;
    while (q.next())
        keys.append(q.value(0).toString());
    for (const QString &key : keys) {
        FCore.Files().Remove(QStringLiteral("cloudpatch/") + key + QStringLiteral(".zip"));
        QSqlQuery d(db);
        d.prepare(QStringLiteral("DELETE FROM cloud_patches WHERE patch_key = ?"));
        d.addBindValue(key);
        TServiceStore::Exec(d);
    }
}

// The ownership test of the calls that take a cloud ID: a project of another account gives the
// same answer as an unknown one. It also creates the tables where needed, which is why its callers
// go on to query without calling EnsureSchema themselves. Leaving this call out would lose both.
std::optional<QString> TCloudService::LocalIdOf(qint64 AAccountId, const QString &AID)
{
    if (!IsObjectId(AID) || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT local_id FROM cloud_projects WHERE id = ? AND account_id = ?"));
    q.addBindValue(AID);
    q.addBindValue(AAccountId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Does not ask who owns the project, so that has to be settled before. Each version is read with
// its full manifest, and the order by number is what makes last() the newest for all callers.
QList<TCloudVersion> TCloudService::VersionsOf(const QString &AProjectId)
{
    QList<TCloudVersion> list;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT number, created_at, page_count, comment, manifest, facts FROM cloud_versions"
                             " WHERE project_id = ? ORDER BY number"));
    q.addBindValue(AProjectId);
    if (!TServiceStore::Exec(q))
        return list;
    while (q.next()) {
        TCloudVersion v;
        v.Number = q.value(0).toInt();
        v.CreatedAt = q.value(1).toLongLong();
        v.PageCount = q.value(2).toInt();
        v.Comment = q.value(3).toString();
        v.Manifest = CloudManifestFromText(q.value(4).toString());
        v.Facts = q.value(5).toString();
        list.append(v);
    }
    return list;
}

// An empty key gives an empty address, not a bare "/share/". NotifyReview depends on this for a
// project that is not published.
QString TCloudService::ShareURLOf(const QString &AShareKey, const TClientInfo &AClient) const
{
    return AShareKey.isEmpty() ? QString() : AClient.PublicBase + QStringLiteral("/share/") + AShareKey;
}

// One column of a project's publish record; the column names are this file's
// own constants, never a caller's text.
bool TCloudService::SetPublishValue(const QString &AProjectId, const char *AColumn, const QVariant &AValue)
{
    QSqlQuery u(FCore.Store().Database());
    // SQL cannot bind a column name as a parameter, so it is put into the text; value and project
    // ID are bound. A project without a row is not an error here: the update then changes nothing
    // and still succeeds.
    u.prepare(QStringLiteral("UPDATE cloud_publish SET %1 = ? WHERE project_id = ?").arg(QLatin1String(AColumn)));
    u.addBindValue(AValue);
    u.addBindValue(AProjectId);
    return TServiceStore::Exec(u);
}

// Makes sure of a publish row without publishing anything: a new row starts with published 0 and a
// fresh share key. An existing row keeps its key, password and config, so an address stays the
// same when a project is unpublished and published again. If the row was made without a view code,
// for instance by SetPassword, a later call for a mobile project adds one.
bool TCloudService::EnsurePublishRow(const QString &AProjectId, bool AMobile)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT view_code FROM cloud_publish WHERE project_id = ?"));
    q.addBindValue(AProjectId);
    if (!TServiceStore::Exec(q))
        return false;
    if (q.next()) {
        if (!AMobile || !q.value(0).toString().isEmpty())
            return true;
        return SetPublishValue(AProjectId, "view_code", NewCloudViewCode());
    }
    QSqlQuery i(FCore.Store().Database());
    i.prepare(QStringLiteral("INSERT INTO cloud_publish (project_id, published, share_key, view_code, password, config)"
                             " VALUES (?, 0, ?, ?, '', '')"));
    i.addBindValue(AProjectId);
    // The column is unique and NOT NULL, so a row made only to hold a password or settings needs a
    // key of its own as well.
    i.addBindValue(QString::fromLatin1(RandomBytes(16).toHex()));
    i.addBindValue(AMobile ? NewCloudViewCode() : QStringLiteral(""));
    return TServiceStore::Exec(i);
}

TServiceResult TCloudService::List(const QString &AToken, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QSqlQuery q(FCore.Store().Database());
    // The LEFT JOIN keeps projects that have no publish row. Their NULL columns read as empty
    // texts and 0, which means unpublished.
    q.prepare(QStringLiteral("SELECT p.id, p.title, p.updated_at, s.published, s.share_key, s.view_code, s.password"
                             " FROM cloud_projects p LEFT JOIN cloud_publish s ON s.project_id = p.id"
                             " WHERE p.account_id = ? ORDER BY p.updated_at DESC, p.id"));
    q.addBindValue(account->Id);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QJsonArray projects;
    struct TRow
    {
        QString Id, Title, ShareKey, Code, Password;
        qint64 Updated = 0;
        bool Published = false;
    };
    // The rows are gathered before the loop below, because VersionsOf and FactsOf run queries of
    // their own, and FactsOf may even update a table, while this result would still be open.
    QList<TRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(2).toLongLong(), q.value(3).toInt() != 0});
    for (const TRow &r : rows) {
        const QList<TCloudVersion> versions = VersionsOf(r.Id);
        TCloudIndexFacts facts;
        // The project's own update time stands in when no version can be read; otherwise the
        // newest version's time is used.
        qint64 latest = r.Updated;
        if (!versions.isEmpty()) {
            latest = versions.last().CreatedAt;
            facts = FactsOf(account->Id, r.Id, versions.last());
        }
        // The view code and the address are left blank while a project is unpublished, although
        // its row still holds them for the next time.
        projects.append(QJsonObject{{"ID", r.Id},
                                    {"Title", r.Title},
                                    {"Key", r.Published ? r.Code : QString()},
                                    {"Published", r.Published},
                                    {"Version", facts.Version},
                                    {"PageVersion", facts.PageVersion},
                                    {"ShareURL", r.Published ? ShareURLOf(r.ShareKey, AClient) : QString()},
                                    {"Password", r.Password},
                                    {"Platform", facts.Platform},
                                    {"PageCount", versions.isEmpty() ? 0 : versions.last().PageCount},
                                    {"LatestVersionTime", latest / 1000}});
    }
    return {scOk, QString(), QJsonObject{{"projects", projects}}};
}

// The newest version's platform decides whether the project needs a view code, so versions and
// facts are read first. EnsurePublishRow must come before the update, which would change nothing
// without a row. Publishing a second time returns the same address.
TServiceResult TCloudService::Publish(const QString &AToken, const QString &AID, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    const QList<TCloudVersion> versions = VersionsOf(AID);
    if (versions.isEmpty())
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    const TCloudIndexFacts facts = FactsOf(account->Id, AID, versions.last());
    const bool mobile = IsCloudDevicePlatform(facts.Platform);
    if (!EnsurePublishRow(AID, mobile))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QSqlQuery u(FCore.Store().Database());
    u.prepare(QStringLiteral("UPDATE cloud_publish SET published = 1 WHERE project_id = ?"));
    u.addBindValue(AID);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT share_key, view_code, password, config FROM cloud_publish WHERE project_id = ?"));
    q.addBindValue(AID);
    if (!TServiceStore::Exec(u) || !TServiceStore::Exec(q) || !q.next())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QJsonObject reply{{"ID", AID},
                      {"Key", mobile ? q.value(1).toString() : QString()},
                      {"Password", q.value(2).toString()},
                      {"ShareURL", ShareURLOf(q.value(0).toString(), AClient)}};
    // Config is put into the reply only if the stored text parses to a JSON object; otherwise the
    // field is left out.
    const QJsonDocument config = QJsonDocument::fromJson(q.value(3).toString().toUtf8());
    if (config.isObject())
        reply.insert("Config", config.object());
    return {scOk, QString(), reply};
}

TServiceResult TCloudService::UnPublish(const QString &AToken, const QString &AID)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    // No row is made first. For a project that was never published the update finds nothing to
    // change and succeeds, and the project is unpublished either way.
    if (!SetPublishValue(AID, "published", 0))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk, QString(), QJsonObject{{"ID", AID}}};
}

TServiceResult TCloudService::SetPassword(const QString &AToken, const QString &AID, const QString &APassword)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    const QString password = APassword.isEmpty() ? QStringLiteral("") : APassword.trimmed(); // never NULL
    // 0x3000 is the ideographic space, which the comparison with a plain blank would miss. Outer
    // blanks are trimmed by now, so these tests find those inside.
    if (password.size() > 50 || password.contains(QLatin1Char(' ')) || password.contains(QChar(0x3000)))
        return TServiceResult::Fail(scFailed, QStringLiteral("The password cannot contain spaces."));
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    // A password can be set before the first publish, so the row is made on demand. Passing false
    // leaves the view code to Publish, which knows the platform.
    if (!EnsurePublishRow(AID, false))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    if (!SetPublishValue(AID, "password", password))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk, QString(), QJsonObject{{"ID", AID}}};
}

TServiceResult TCloudService::SetConfig(const QString &AToken, const QString &AID, const QString &AConfig)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AConfig.toUtf8(), &error);
    if (AConfig.size() > 65536 || error.error != QJsonParseError::NoError || !doc.isObject())
        return TServiceResult::Fail(scFailed, QStringLiteral("The settings are damaged."));
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    if (!EnsurePublishRow(AID, false))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    // Written out again from the parsed document, so the column holds compact JSON that Publish
    // can parse back into an object.
    if (!SetPublishValue(AID, "config", QString::fromUtf8(doc.toJson(QJsonDocument::Compact))))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk, QString(), QJsonObject{{"ID", AID}}};
}

// Gives the project a new address. The old one stops working at once, because Share looks only for
// the key now in the row. Published state, password and settings stay as they are.
TServiceResult TCloudService::ResetShareInfo(const QString &AToken, const QString &AID, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    if (!EnsurePublishRow(AID, false))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT view_code FROM cloud_publish WHERE project_id = ?"));
    q.addBindValue(AID);
    if (!TServiceStore::Exec(q) || !q.next())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    const QString key = QString::fromLatin1(RandomBytes(16).toHex());
    // Only an existing view code is replaced; a project without one gets none. That spares looking
    // up the platform here.
    const QString code = q.value(0).toString().isEmpty() ? QStringLiteral("") : NewCloudViewCode();
    QSqlQuery u(FCore.Store().Database());
    u.prepare(QStringLiteral("UPDATE cloud_publish SET share_key = ?, view_code = ? WHERE project_id = ?"));
    u.addBindValue(key);
    u.addBindValue(code);
    u.addBindValue(AID);
    if (!TServiceStore::Exec(u))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk, QString(), QJsonObject{{"payload", QJsonObject{{"URL", ShareURLOf(key, AClient)}, {"Key", code}}}}};
}

// Removes the project's rows from four tables in one transaction. The entry files are left in
// place, since they are shared by digest and another project of the account may use the same ones.
TServiceResult TCloudService::Delete(const QString &AToken, const QString &AID)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    QSqlDatabase db = FCore.Store().Database();
    TServiceStore::Begin(db);
    bool ok = true;
    for (const char *sql : {"DELETE FROM cloud_versions WHERE project_id = ?", "DELETE FROM cloud_publish WHERE project_id = ?",
                            "DELETE FROM cloud_downloads WHERE project_id = ?", "DELETE FROM cloud_projects WHERE id = ?"}) {
        QSqlQuery d(db);
        d.prepare(QString::fromLatin1(sql));
        d.addBindValue(AID);
        // After the first failure the remaining statements are not run, and the rollback undoes
        // those that were.
        ok = ok && TServiceStore::Exec(d);
    }
    if (!ok) {
        TServiceStore::Rollback(db);
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    }
    TServiceStore::Commit(db);
    return {scOk, QString(), QJsonObject{{"ID", AID}}};
}

// Only records a key with its expiry; the zip is built when DownloadFile is asked for it.
// Revisions can therefore hand out an address for each version without packing any. An empty text
// means that the key could not be stored.
QString TCloudService::NewDownloadURL(qint64 AAccountId, const QString &AProjectId, int ANumber,
                                      const TClientInfo &AClient)
{
    const QString key = QString::fromLatin1(RandomBytes(16).toHex());
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO cloud_downloads (download_key, account_id, project_id, number, expires_at)"
                             " VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(AAccountId);
    q.addBindValue(AProjectId);
    q.addBindValue(ANumber);
    q.addBindValue(FCore.Now() + DownloadLifetimeMs);
    if (!TServiceStore::Exec(q))
        return QString();
    return AClient.PublicBase + QStringLiteral("/clouddownload/") + key;
}

TServiceResult TCloudService::Download(const QString &AToken, const QString &AID, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    const QList<TCloudVersion> versions = VersionsOf(AID);
    if (versions.isEmpty())
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    const QString url = NewDownloadURL(account->Id, AID, versions.last().Number, AClient);
    if (url.isEmpty())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk, QString(), QJsonObject{{"ID", AID}, {"URL", url}}};
}

TServiceResult TCloudService::Revisions(const QString &AToken, const QString &AID, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    const QList<TCloudVersion> versions = VersionsOf(AID);
    QJsonArray revisions;
    // Newest first, the reverse of the order in which VersionsOf returns them.
    for (qsizetype i = versions.size() - 1; i >= 0; --i) {
        const TCloudVersion &v = versions[i];
        const QString url = NewDownloadURL(account->Id, AID, v.Number, AClient);
        if (url.isEmpty())
            return TServiceResult::Fail(scFailed, KCloudStoreFailed);
        // Here the time goes out as ISO text in UTC with milliseconds, unlike the whole seconds of
        // PreSync and List.
        revisions.append(QJsonObject{
            {"AddTime", QDateTime::fromMSecsSinceEpoch(v.CreatedAt, Qt::UTC).toString(Qt::ISODateWithMs)},
            {"Message", v.Comment},
            {"URL", url},
            {"PreviewURL", QStringLiteral("-")}});
    }
    return {scOk, QString(), QJsonObject{{"revisions", revisions}}};
}

TServiceResult TCloudService::UploadImage(const QString &AToken, const QByteArray &ABytes, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (ABytes.isEmpty() || ABytes.size() > MaxImageBytes || !IsCloudPicture(ABytes))
        return TServiceResult::Fail(scFailed, QStringLiteral("The picture is not usable."));
    // The key is random and not made from the content, so the same picture uploaded twice is
    // stored under two addresses. The suffix follows the bytes that were found, not a name from
    // the client.
    const QString key = QStringLiteral("cloudimages/") + QString::fromLatin1(RandomBytes(16).toHex())
                        + QLatin1Char('.') + CloudPictureSuffix(ABytes);
    if (!FCore.Files().Put(key, ABytes))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    return {scOk, QString(), QJsonObject{{"URL", QString(AClient.PublicBase + QStringLiteral("/files/") + key)}}};
}

// Builds the whole project as a zip anew on each call. AAccountId must be the owner, not the
// person who downloads, because entry keys lie under the owner's account. One entry file that
// cannot be found gives up the download, so no incomplete project is returned.
std::optional<TServedFile> TCloudService::VersionFile(qint64 AAccountId, const QString &AProjectId, int ANumber)
{
    for (const TCloudVersion &v : VersionsOf(AProjectId)) {
        if (v.Number != ANumber)
            continue;
        QList<QPair<QString, QString>> entries;
        for (auto it = v.Manifest.cbegin(); it != v.Manifest.cend(); ++it) {
            const QString path = FCore.Files().LocalPath(EntryKey(AAccountId, it.value()));
            if (path.isEmpty())
                return std::nullopt;
            entries.append({it.key(), path});
        }
        const QString file = NewSpoolFileName();
        if (!WriteServiceZipFile(entries, file))
            return std::nullopt;
        // A spool file made for this one call, marked true; PatchFile passes false for its stored
        // file, which can be fetched again until it expires.
        return TServedFile{file, true};
    }
    return std::nullopt;
}

std::optional<TServedFile> TCloudService::DownloadFile(const QString &AKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(AKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT account_id, project_id, number, expires_at FROM cloud_downloads WHERE download_key = ?"));
    q.addBindValue(AKey);
    if (!TServiceStore::Exec(q) || !q.next() || q.value(3).toLongLong() <= FCore.Now())
        return std::nullopt;
    // Account, project and version come from the stored row and not from the request, so a key
    // opens just the version it was made for.
    return VersionFile(q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt());
}

TServiceResult TCloudService::NotifyReview(const QString &AToken, const QString &AID, const QString &AEmails,
                                           const QString &AMessage, const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!LocalIdOf(account->Id, AID))
        return TServiceResult::Fail(scFailed, KCloudNoProject);
    static const QRegularExpression email(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    QStringList addresses;
    for (const QString &part : AEmails.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString a = part.trimmed().toLower();
        if (a.size() > 50 || !email.match(a).hasMatch())
            return TServiceResult::Fail(scFailed, QStringLiteral("An address is not valid."));
        if (!addresses.contains(a))
            addresses.append(a);
    }
    // Counted after duplicates are merged, so a repeated address does not use up the limit.
    if (addresses.size() > MaxReviewAddresses)
        return TServiceResult::Fail(scFailed, QStringLiteral("Too many addresses."));
    // Stays empty unless the project is published; the notice then goes out without an address.
    // The title below is treated likewise: if it cannot be read, the notices carry an empty name.
    QString shareKey;
    {
        QSqlQuery q(FCore.Store().Database());
        q.prepare(QStringLiteral("SELECT share_key FROM cloud_publish WHERE project_id = ? AND published = 1"));
        q.addBindValue(AID);
        if (TServiceStore::Exec(q) && q.next())
            shareKey = q.value(0).toString();
    }
    QSqlQuery title(FCore.Store().Database());
    title.prepare(QStringLiteral("SELECT title FROM cloud_projects WHERE id = ?"));
    title.addBindValue(AID);
    const QString name = TServiceStore::Exec(title) && title.next() ? title.value(0).toString() : QString();
    const qint64 now = FCore.Now();
    for (const QString &a : addresses) {
        // Deleting and inserting moves a known address to the present time and works just as well
        // for a new one. A plain insert would break the primary key over account and email the
        // second time.
        QSqlQuery d(FCore.Store().Database());
        d.prepare(QStringLiteral("DELETE FROM cloud_contacts WHERE account_id = ? AND email = ?"));
        d.addBindValue(account->Id);
        d.addBindValue(a);
        QSqlQuery i(FCore.Store().Database());
        i.prepare(QStringLiteral("INSERT INTO cloud_contacts (account_id, email, used_at) VALUES (?, ?, ?)"));
        i.addBindValue(account->Id);
        i.addBindValue(a);
        i.addBindValue(now);
        if (!TServiceStore::Exec(d) || !TServiceStore::Exec(i))
            return TServiceResult::Fail(scFailed, KCloudStoreFailed);
        FCore.AddReviewNotice(a, name, AMessage, ShareURLOf(shareKey, AClient));
    }
    // Every valid address counts as sent: the reply does not tell which are accounts.
    return {scOk, QString(), QJsonObject{{"sent", int(addresses.size())}}};
}

// Notes addresses as used now, in the same way as NotifyReview, but skips an invalid address where
// that method refuses the whole list. Addresses of one call share one time, so Contacts lists them
// alphabetically among themselves.
bool TCloudService::AddContacts(qint64 AAccountId, const QStringList &AEmails)
{
    if (!EnsureSchema())
        return false;
    const qint64 now = FCore.Now();
    for (const QString &email : AEmails) {
        const QString a = email.trimmed().toLower();
        if (!TServiceCore::IsValidEmail(a))
            continue;
        QSqlQuery d(FCore.Store().Database());
        d.prepare(QStringLiteral("DELETE FROM cloud_contacts WHERE account_id = ? AND email = ?"));
        d.addBindValue(AAccountId);
        d.addBindValue(a);
        QSqlQuery i(FCore.Store().Database());
        i.prepare(QStringLiteral("INSERT INTO cloud_contacts (account_id, email, used_at) VALUES (?, ?, ?)"));
        i.addBindValue(AAccountId);
        i.addBindValue(a);
        i.addBindValue(now);
        if (!TServiceStore::Exec(d) || !TServiceStore::Exec(i))
            return false;
    }
    return true;
}

TServiceResult TCloudService::Contacts(const QString &AToken)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, KCloudSignIn);
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT email FROM cloud_contacts WHERE account_id = ? ORDER BY used_at DESC, email"));
    q.addBindValue(account->Id);
    if (!TServiceStore::Exec(q))
        return TServiceResult::Fail(scFailed, KCloudStoreFailed);
    QJsonArray contacts;
    // The most recently used addresses come first, so the limit cuts off the ones unused for
    // longest.
    while (q.next() && contacts.size() < MaxReviewAddresses)
        contacts.append(QJsonObject{{"email", q.value(0).toString()}});
    // "payload" carries the same addresses as member records for the team's reader.
    QJsonArray members;
    for (const QJsonValue &c : contacts)
        members.append(QJsonObject{{"email", c.toObject().value(QStringLiteral("email"))}, {"name", QString()}});
    return {scOk, QString(), QJsonObject{{"contacts", contacts}, {"payload", members}}};
}

// Finds a published project by its share key alone. Unpublishing makes this fail although the key
// stays in the row. The password is returned with the rest and not compared here; that is left to
// the caller.
std::optional<TCloudService::TShareInfo> TCloudService::Share(const QString &AShareKey)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    if (!pattern.match(AShareKey).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT p.id, p.title, s.password, p.account_id, s.config FROM cloud_publish s"
                             " JOIN cloud_projects p ON p.id = s.project_id WHERE s.share_key = ? AND s.published = 1"));
    q.addBindValue(AShareKey);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    TShareInfo info;
    info.ProjectId = q.value(0).toString();
    info.Title = q.value(1).toString();
    info.Password = q.value(2).toString();
    info.AccountId = q.value(3).toLongLong();
    info.Config = q.value(4).toString();
    const QList<TCloudVersion> versions = VersionsOf(info.ProjectId);
    // A project without a readable version has nothing to show and is answered like an unknown
    // key.
    if (versions.isEmpty())
        return std::nullopt;
    // Count and number both come from the newest version, so a share address follows each new
    // push. Together with the owner's AccountId the number is what VersionFile takes.
    info.PageCount = versions.last().PageCount;
    info.Version = versions.last().Number;
    return info;
}

} // namespace brimservice
