/*
 * Keeps a catalogue of uploaded templates, samples and pages: their descriptions are rows in the
 * database, their bytes and pictures lie in the file store, and replies carry addresses to fetch
 * them by. An upload passes from the token check through field validation and unpacking to the
 * file store, and last to the database. Lists, pages and downloads read the rows back through one
 * shared column list and turn them into JSON. The tables are made and seeded on first use, so a
 * path that touches them must go through EnsureSchema first; its result is remembered in the
 * service object.
 */
#include "ServiceTemplates.h"

#include "ServiceCrypto.h"
#include "ServiceZip.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimservice {

namespace {
// The order here is a contract: ReadTemplateRecord reads the 19 columns by position and AddRecord
// binds its values in the same order. A new column has to be added at the same place in all three,
// with one more placeholder in the insert.
const char *const KTemplateColumns = "id, kind, name, platform, width, height, is_landscape, category_id,"
                                     " layout_category_id, page_count, description, author_name, project_version,"
                                     " page_version, file_key, account_id, added_at, updated_at, thumb_key";

// Kind and id together form the primary key of the table these rows go into, so an id has to be
// unique only within its kind.
struct TTemplateSeedCategory
{
    // Has to be one of the words Categories accepts, or the row could not be asked for there.
    const char *Kind;
    int Id;
    // Read as UTF-8 when seeded, whereas the kind is read as Latin-1.
    const char *Name;
};
// The categories a new service starts with.
const TTemplateSeedCategory KTemplateSeedCategories[] = {
    {"template", 1, "Mobile apps"}, {"template", 2, "Websites"},       {"template", 3, "Dashboards"},
    {"sample", 11, "Examples"},     {"sample", 12, "Tutorials"},       {"page", 21, "Login"},
    {"page", 22, "Lists"},          {"page", 23, "Settings"},          {"layout", 31, "Single column"},
    {"layout", 32, "Grid"},
};

// Expects a query already standing on a row and selected with KTemplateColumns. The counter moves
// on with each statement, so swapping two lines would swap two fields without an error. A NULL
// account_id, which the table allows, reads as 0.
TTemplateRecord ReadTemplateRecord(const QSqlQuery &AQuery)
{
    TTemplateRecord r;
    int i = 0;
    r.Id = AQuery.value(i++).toString();
    r.Kind = AQuery.value(i++).toString();
    r.Name = AQuery.value(i++).toString();
    r.Platform = AQuery.value(i++).toString();
    r.Width = AQuery.value(i++).toInt();
    r.Height = AQuery.value(i++).toInt();
    r.IsLandscape = AQuery.value(i++).toInt() != 0;
    r.CategoryId = AQuery.value(i++).toInt();
    r.LayoutCategoryId = AQuery.value(i++).toInt();
    r.PageCount = AQuery.value(i++).toInt();
    r.Description = AQuery.value(i++).toString();
    r.AuthorName = AQuery.value(i++).toString();
    r.ProjectVersion = AQuery.value(i++).toString();
    r.PageVersion = AQuery.value(i++).toString();
    r.FileKey = AQuery.value(i++).toString();
    r.AccountId = AQuery.value(i++).toLongLong();
    r.AddedAt = AQuery.value(i++).toLongLong();
    r.UpdatedAt = AQuery.value(i++).toLongLong();
    r.ThumbKey = AQuery.value(i++).toString();
    return r;
}

// Gives UTC with whole seconds, dropping the milliseconds: 1500 becomes 1970-01-01T00:00:01Z.
QString TemplateIsoTime(qint64 AMs)
{
    return QDateTime::fromMSecsSinceEpoch(AMs, Qt::UTC).toString(Qt::ISODate);
}

// The first field of that name wins when a name is repeated; a missing one gives an empty string,
// so callers can't tell it from a field sent empty.
QString TemplateField(const TParamList &AFields, const QString &AName)
{
    for (const auto &pair : AFields)
        if (pair.first == AName)
            return pair.second;
    return {};
}

// Only clears the flag and never sets it, so one flag can gather the outcome of several calls. A
// missing or empty field fails to parse and counts as an error. A number out of range is still
// returned, so the result must not be used once the flag is false: "-5" with a minimum of 0 gives
// -5 and a cleared flag.
int TemplateNumber(const TParamList &AFields, const QString &AName, int AMin, int AMax, bool *AOk)
{
    bool ok = false;
    const int v = TemplateField(AFields, AName).trimmed().toInt(&ok);
    if (!ok || v < AMin || v > AMax)
        *AOk = false;
    return ok ? v : 0;
}
} // namespace

TTemplateService::TTemplateService(TServiceCore &ACore) : FCore(ACore) {}

// Safe to repeat: after one full success it returns at once, and after a failure the flag stays
// false, so the next request tries again.
bool TTemplateService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    QSqlDatabase db = FCore.Store().Database();
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS template_categories (kind VARCHAR(20) NOT NULL, id INTEGER NOT NULL,"
                       " name VARCHAR(100) NOT NULL, PRIMARY KEY (kind, id))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS templates (id VARCHAR(24) PRIMARY KEY, kind VARCHAR(20) NOT NULL,"
                       " name VARCHAR(200) NOT NULL, platform VARCHAR(20) NOT NULL, width INTEGER NOT NULL,"
                       " height INTEGER NOT NULL, is_landscape INTEGER NOT NULL, category_id INTEGER NOT NULL,"
                       " layout_category_id INTEGER NOT NULL, page_count INTEGER NOT NULL, description TEXT NOT NULL,"
                       " author_name VARCHAR(100) NOT NULL, project_version VARCHAR(20) NOT NULL,"
                       " page_version VARCHAR(20) NOT NULL, file_key VARCHAR(200) NOT NULL, account_id BIGINT,"
                       " added_at BIGINT NOT NULL, updated_at BIGINT NOT NULL,"
                       " thumb_key VARCHAR(200) NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS templates_kind ON templates (kind, added_at)"),
    };
    if (!FCore.Store().ExecAll(statements))
        return false;
    // A database made before pictures were kept gets their column.
    {
        QSqlQuery probe(db);
        // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so the column has to be
        // looked for. The condition is false for each row, so the probe fetches no data and merely
        // shows whether the column name is known. The default in the ALTER gives existing rows an
        // empty key, which the rest of the code takes as "no picture".
        if (!probe.exec(QStringLiteral("SELECT thumb_key FROM templates WHERE 1 = 0"))) {
            QSqlQuery alter(db);
            if (!alter.exec(QStringLiteral("ALTER TABLE templates ADD COLUMN thumb_key VARCHAR(200) NOT NULL DEFAULT ''"))) {
                qWarning("database error: %s", qPrintable(alter.lastError().text()));
                return false;
            }
        }
    }
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM template_categories")) || !count.next())
        return false;
    // Seeds only an empty table, so categories edited later are not put back or doubled at the
    // next start.
    if (count.value(0).toInt() == 0)
        for (const TTemplateSeedCategory &c : KTemplateSeedCategories) {
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO template_categories (kind, id, name) VALUES (?, ?, ?)"));
            ins.addBindValue(QString::fromLatin1(c.Kind));
            ins.addBindValue(c.Id);
            ins.addBindValue(QString::fromUtf8(c.Name));
            if (!TServiceStore::Exec(ins))
                return false;
        }
    // Set last, so that no earlier return can mark an incomplete schema as ready.
    FSchemaReady = true;
    return true;
}

// The type is checked against the fixed list before the database is touched, so an unknown one
// gets an error and not an empty list.
TServiceResult TTemplateService::Categories(const QString &AType)
{
    static const QStringList kinds = {QStringLiteral("template"), QStringLiteral("sample"), QStringLiteral("page"),
                                      QStringLiteral("layout")};
    if (!kinds.contains(AType))
        return TServiceResult::Fail(scFailed, QStringLiteral("Unknown category type."));
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not read its templates."));
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT id, name FROM template_categories WHERE kind = ? ORDER BY id"));
    q.addBindValue(AType);
    QJsonArray list;
    if (TServiceStore::Exec(q))
        while (q.next())
            list.append(QJsonObject{{"id", q.value(0).toInt()}, {"name", q.value(1).toString()}});
    // The payload is the bare array, while List and Pages wrap theirs in an object.
    return {scOk, QString(), list};
}

// Being const, it can't call EnsureSchema, so the caller must have done so. A failed query gives
// an empty list, the same as a kind without records.
QList<TTemplateRecord> TTemplateService::Records(const QString &AKind) const
{
    QList<TTemplateRecord> list;
    QSqlQuery q(FCore.Store().Database());
    // The id settles the order of records added in the same millisecond; without it, Pages could
    // repeat or skip a record between two requests. Only the constant column list is put into the
    // text, and the kind is bound.
    q.prepare(QStringLiteral("SELECT %1 FROM templates WHERE kind = ? ORDER BY added_at DESC, id")
                  .arg(QLatin1String(KTemplateColumns)));
    q.addBindValue(AKind);
    if (TServiceStore::Exec(q))
        while (q.next())
            list << ReadTemplateRecord(q);
    return list;
}

// The shape depends on the kind: pages carry two category ids, the others one category id, a page
// count and a preview address. Without a public base, thumb_URL is still present but empty,
// whereas preview_URL is left out.
QJsonObject TTemplateService::RecordJson(const TTemplateRecord &ARecord, const TClientInfo &AClient) const
{
    QJsonObject o{{"id", ARecord.Id},
                  {"name", ARecord.Name},
                  {"platform", ARecord.Platform},
                  {"width", ARecord.Width},
                  {"height", ARecord.Height},
                  {"is_landscape", ARecord.IsLandscape ? 1 : 0},
                  {"description", ARecord.Description},
                  {"author_name", ARecord.AuthorName},
                  {"project_version", ARecord.ProjectVersion},
                  {"page_version", ARecord.PageVersion},
                  {"thumb_URL", ARecord.ThumbKey.isEmpty() || AClient.PublicBase.isEmpty()
                                    ? QString()
                                    : QString(AClient.PublicBase + QStringLiteral("/files/") + ARecord.ThumbKey)},
                  {"addtime", TemplateIsoTime(ARecord.AddedAt)},
                  {"updatetime", TemplateIsoTime(ARecord.UpdatedAt)}};
    if (ARecord.Kind == QLatin1String("page")) {
        o.insert("content_category_id", ARecord.CategoryId);
        o.insert("layout_category_id", ARecord.LayoutCategoryId);
    } else {
        o.insert("category_id", ARecord.CategoryId);
        o.insert("page_count", ARecord.PageCount);
        if (!AClient.PublicBase.isEmpty())
            o.insert("preview_URL", QString(AClient.PublicBase + QStringLiteral("/template/view/") + ARecord.Id));
    }
    return o;
}

TServiceResult TTemplateService::List(const QString &AKind, const TClientInfo &AClient)
{
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not read its templates."));
    QJsonArray list;
    for (const TTemplateRecord &r : Records(AKind))
        list.append(RecordJson(r, AClient));
    // Samples come under their own key; any other kind is listed under "templates".
    const QString key = AKind == QLatin1String("sample") ? QStringLiteral("samples") : QStringLiteral("templates");
    return {scOk, QString(), QJsonObject{{key, list}}};
}

// Page numbers start at 1. The whole kind is read and then cut, so the total counts all pages and
// not just those returned; a number past the end gives an empty list with the right total.
TServiceResult TTemplateService::Pages(int AIndex, int ASize, const TClientInfo &AClient)
{
    if (AIndex < 1 || ASize < 1 || ASize > 100)
        return TServiceResult::Fail(scFailed, QStringLiteral("The page number or size is out of range."));
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not read its templates."));
    const QList<TTemplateRecord> all = Records(QStringLiteral("page"));
    QJsonArray list;
    // With index 2 and size 20 this runs from 20 to 39, or to the end of the list if that comes
    // first. The index is widened before the multiplication, since a large one times the size
    // could exceed an int.
    for (qsizetype i = qsizetype(AIndex - 1) * ASize; i < all.size() && i < qsizetype(AIndex) * ASize; ++i)
        list.append(RecordJson(all[i], AClient));
    return {scOk, QString(), QJsonObject{{"pages", list}, {"total", int(all.size())}}};
}

// Answers with the address of the stored file, not its bytes.
TServiceResult TTemplateService::Download(const QString &AId, bool APage, const TClientInfo &AClient)
{
    const std::optional<TTemplateRecord> found = Record(AId);
    if (!found)
        return TServiceResult::Fail(scFailed, QStringLiteral("No such template."));
    const TTemplateRecord &r = *found;
    // A page asked for as a template, or the reverse, gets the same answer as an unknown id.
    // Samples and templates are both served when APage is false.
    if ((r.Kind == QLatin1String("page")) != APage)
        return TServiceResult::Fail(scFailed, QStringLiteral("No such template."));
    if (AClient.PublicBase.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service does not know its own address."));
    return {scOk, QString(), QJsonObject{{"URL", QString(AClient.PublicBase + QStringLiteral("/files/") + r.FileKey)}}};
}

// The form of the id is tested first, so a malformed one costs no query. A malformed id, an absent
// row and a database failure all give an empty result.
std::optional<TTemplateRecord> TTemplateService::Record(const QString &AId)
{
    static const QRegularExpression id(QStringLiteral("^[0-9a-f]{24}$"));
    if (!id.match(AId).hasMatch() || !EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT %1 FROM templates WHERE id = ?").arg(QLatin1String(KTemplateColumns)));
    q.addBindValue(AId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    return ReadTemplateRecord(q);
}

// Does not prepare the schema itself; Upload does that before calling it.
bool TTemplateService::AddRecord(const TTemplateRecord &ARecord)
{
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("INSERT INTO templates (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QLatin1String(KTemplateColumns)));
    // Binding is by position and follows KTemplateColumns. A record without a picture holds a null
    // QString, which Qt would bind as SQL NULL and the NOT NULL column would refuse, so a non-null
    // empty string takes its place.
    for (const QVariant &v :
         {QVariant(ARecord.Id), QVariant(ARecord.Kind), QVariant(ARecord.Name), QVariant(ARecord.Platform),
          QVariant(ARecord.Width), QVariant(ARecord.Height), QVariant(ARecord.IsLandscape ? 1 : 0),
          QVariant(ARecord.CategoryId), QVariant(ARecord.LayoutCategoryId), QVariant(ARecord.PageCount),
          QVariant(ARecord.Description), QVariant(ARecord.AuthorName), QVariant(ARecord.ProjectVersion),
          QVariant(ARecord.PageVersion), QVariant(ARecord.FileKey), QVariant(ARecord.AccountId),
          QVariant(ARecord.AddedAt), QVariant(ARecord.UpdatedAt),
          QVariant(ARecord.ThumbKey.isEmpty() ? QStringLiteral("") : ARecord.ThumbKey)})
        q.addBindValue(v);
    return TServiceStore::Exec(q);
}

// The cheap checks come first and nothing is stored until all have passed. The files are written
// before the row, so a row is not added for files that failed to store; if a later step fails, the
// files are removed again.
TServiceResult TTemplateService::Upload(const QString &AToken, const TParamList &AFields, const QByteArray &APackage,
                                        const TClientInfo &AClient)
{
    const std::optional<TAccount> account = FCore.Authenticate(AToken);
    if (!account)
        return TServiceResult::Fail(scRefused, QStringLiteral("Please log in again."));
    // A type not in this table looks up as an empty kind, which the check below refuses. Layouts
    // have categories but can't be uploaded here.
    static const QHash<QString, QString> kinds = {{QStringLiteral("ttSampleTemplate"), QStringLiteral("sample")},
                                                  {QStringLiteral("ttProjectTemplate"), QStringLiteral("template")},
                                                  {QStringLiteral("ttPageTemplate"), QStringLiteral("page")}};
    static const QStringList platforms = {QStringLiteral("MtMobile"), QStringLiteral("MtPad"), QStringLiteral("MtWeb"),
                                          QStringLiteral("MtDesktop"), QStringLiteral("MtBlank"),
                                          QStringLiteral("MtCustom")};
    // One to four groups of one to four digits: "1.20.3" passes, "1." and "1.2.3.4.5" do not.
    static const QRegularExpression version(QStringLiteral("^[0-9]{1,4}(\\.[0-9]{1,4}){0,3}$"));
    TTemplateRecord r;
    r.Kind = kinds.value(TemplateField(AFields, QStringLiteral("type")));
    r.Name = TemplateField(AFields, QStringLiteral("name")).trimmed();
    r.Platform = TemplateField(AFields, QStringLiteral("platform"));
    // An overlong description is cut, whereas an overlong name is refused.
    r.Description = TServiceStore::Text(TemplateField(AFields, QStringLiteral("description")).left(2000));
    r.ProjectVersion = TemplateField(AFields, QStringLiteral("projectVersion"));
    r.PageVersion = TemplateField(AFields, QStringLiteral("pageVersion"));
    // Must come before the TemplateNumber calls, which can only turn this flag to false; assigned
    // after them, it would wipe out their errors.
    bool ok = !r.Kind.isEmpty() && !r.Name.isEmpty() && r.Name.size() <= 100 && platforms.contains(r.Platform)
              && version.match(r.ProjectVersion).hasMatch() && version.match(r.PageVersion).hasMatch();
    r.Width = TemplateNumber(AFields, QStringLiteral("width"), 0, 100000, &ok);
    r.Height = TemplateNumber(AFields, QStringLiteral("height"), 0, 100000, &ok);
    r.CategoryId = TemplateNumber(AFields, QStringLiteral("categoryID"), 0, 1000000000, &ok);
    r.PageCount = TemplateNumber(AFields, QStringLiteral("pageCount"), 0, 100000, &ok);
    // Does not affect the flag: "true" in any case means landscape, and everything else, a missing
    // field or "1" included, means it is not.
    r.IsLandscape = TemplateField(AFields, QStringLiteral("islandscape")).compare(QLatin1String("True"),
                                                                                   Qt::CaseInsensitive) == 0;
    if (!ok)
        return TServiceResult::Fail(scFailed, QStringLiteral("The template description is incomplete."));
    // A project or page file is a ZIP container.
    if (APackage.size() < 4 || APackage.size() > MaxPackageBytes || !APackage.startsWith("PK\x03\x04"))
        return TServiceResult::Fail(scFailed, QStringLiteral("The template file is missing or not a project file."));
    // Done before any file is written, so an unusable database leaves nothing to clean up.
    if (!EnsureSchema())
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the template."));
    const TUnpacked unpacked = Unpack(APackage, r.Kind == QLatin1String("page"));
    if (unpacked.File.isEmpty())
        return TServiceResult::Fail(scFailed, QStringLiteral("The template package holds no project file."));
    // Has to have the form Record accepts, 24 lowercase hexadecimal digits, or the stored template
    // could not be looked up.
    r.Id = NewObjectId();
    r.FileKey = QStringLiteral("templates/") + r.Id + (r.Kind == QLatin1String("page") ? QStringLiteral(".bx")
                                                                                          : QStringLiteral(".bl"));
    // The key stays empty when there is no picture, and that alone tells the later steps and
    // RecordJson whether one exists.
    if (!unpacked.Thumb.isEmpty())
        r.ThumbKey = QStringLiteral("templates/") + r.Id + QStringLiteral("-thumb.png");
    r.AuthorName = account->Name;
    r.AccountId = account->Id;
    r.AddedAt = r.UpdatedAt = FCore.Now();
    // Holds the record by reference, so it sees the keys set above. It also runs when the first
    // Put fails, and so may ask to remove a picture that was never stored.
    const auto dropFiles = [this, &r] {
        FCore.Files().Remove(r.FileKey);
        if (!r.ThumbKey.isEmpty())
            FCore.Files().Remove(r.ThumbKey);
    };
    if (!FCore.Files().Put(r.FileKey, unpacked.File)
        || (!r.ThumbKey.isEmpty() && !FCore.Files().Put(r.ThumbKey, unpacked.Thumb))) {
        dropFiles();
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the template."));
    }
    if (!AddRecord(r)) {
        dropFiles();
        return TServiceResult::Fail(scFailed, QStringLiteral("The service could not store the template."));
    }
    QJsonObject payload{{"id", r.Id}};
    if (!AClient.PublicBase.isEmpty())
        payload.insert("URL", QString(AClient.PublicBase + QStringLiteral("/template/view/") + r.Id));
    return {scOk, QString(), payload};
}

// An empty File in the result means the upload can't be used, and Upload checks just that. An
// archive without an entry named data.bl is passed through whole and has no picture, even for a
// page.
TTemplateService::TUnpacked TTemplateService::Unpack(const QByteArray &APackage, bool APage)
{
    const std::optional<QList<TZipRecord>> directory = ReadZipDirectory(APackage);
    if (!directory)
        return {};
    bool package = false;
    for (const TZipRecord &r : *directory)
        package = package || r.Name == QLatin1String("data.bl");
    // A plain project file is kept as it came.
    if (!package)
        return {APackage, {}};
    TZipEntries entries;
    if (!ReadServiceZip(APackage, entries, PackageZipBudget))
        return {};
    // Matches entries directly under pages/: "pages/home.bx" fits, "pages/a/home.bx" does not.
    static const QRegularExpression fragment(QStringLiteral("^pages/[^/]+\\.bx$"));
    static const QRegularExpression picture(QStringLiteral("^pages/[^/]+\\.png$"));
    TUnpacked out;
    // In the package's own order: the first fragment, the first picture.
    for (const TZipRecord &r : *directory) {
        // A name without an unpacked entry gives empty bytes, which leave both results as they
        // were. A fragment over the size limit is passed over, and a later one can still be taken.
        const QByteArray bytes = entries.value(r.Name);
        if (APage && out.File.isEmpty() && fragment.match(r.Name).hasMatch() && bytes.size() <= MaxPackageBytes)
            out.File = QByteArray(bytes.constData(), bytes.size());
        // The name alone is not enough: the content must begin with the PNG signature and be at
        // most 8388608 bytes.
        if (out.Thumb.isEmpty() && picture.match(r.Name).hasMatch() && bytes.size() <= 8LL * 1024 * 1024
            && bytes.startsWith("\x89PNG"))
            out.Thumb = QByteArray(bytes.constData(), bytes.size());
    }
    // A project is taken from data.bl whatever its place in the archive; if it is too large, File
    // stays empty and the upload is refused.
    if (!APage) {
        const QByteArray bytes = entries.value(QStringLiteral("data.bl"));
        if (bytes.size() <= MaxPackageBytes)
            out.File = QByteArray(bytes.constData(), bytes.size());
    }
    // The extracted file must itself begin like a ZIP, the same test Upload made on the outer
    // package.
    if (!out.File.startsWith("PK\x03\x04"))
        out.File.clear();
    return out;
}

} // namespace brimservice
