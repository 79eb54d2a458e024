/*
 * Stores an uploaded prototype package for a shared project and serves its members to visitors.
 * Upload publishes the project, unpacks the zip into the file storage under a new package id, and
 * then points the project's row in share_packages at it. EntryPath builds the address a visitor is
 * sent to, with an access token in it, and Member checks that token on each request before it
 * answers. The token is computed from the share key, the password and the package's salt and is
 * not stored, so a new password or a new upload ends the old addresses.
 */
#include "ServiceSharePackages.h"

#include "ServiceCrypto.h"
#include "ServiceTeamProjects.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <qrencode.h>

namespace brimservice {

namespace {

// The two scopes are stored in the table's scope column, so changing a text would lose the rows
// already written. The names js/config.js and qrcode.png are answered by Member itself.
const QString KSpScopeCloud = QStringLiteral("cloud");
const QString KSpScopeTeam = QStringLiteral("team");
const QString KSpStoreFailed = QStringLiteral("The service could not store the prototype.");
const QString KSpBadPackage = QStringLiteral("The prototype package is damaged.");
const QString KSpIndex = QStringLiteral("index.html");
const QString KSpConfig = QStringLiteral("js/config.js");
const QString KSpQRCode = QStringLiteral("qrcode.png");

// Under the package's own policy too: the prototype's origin serves nothing
// without it.
THttpReply SpNotFound()
{
    return {404, "text/plain; charset=utf-8", "no such file\n", TSharePackageService::PackageHeaders(false)};
}

QByteArray SpContentType(const QString &AName)
{
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("json"), "application/json; charset=utf-8"},
        {QStringLiteral("xml"), "application/xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("woff"), "font/woff"},
        {QStringLiteral("woff2"), "font/woff2"},
        {QStringLiteral("ttf"), "font/ttf"},
    };
    // Takes what follows the last dot: "app.min.JS" gives js. A name without a dot comes back
    // whole, so "LICENSE" finds no type and is sent as plain bytes.
    const QString suffix = AName.section(QLatin1Char('.'), -1).toLower();
    return types.value(suffix, "application/octet-stream");
}

// The QR code of the text as a PNG picture, four pixels a module with a
// quiet zone of four modules.
std::optional<QByteArray> SpQRCodePng(const QString &AText)
{
    const QByteArray text = AText.toUtf8();
    // Version 0 lets the library pick the smallest code that holds the text. The result belongs to
    // the library's allocator and goes back through QRcode_free, once the pixels are drawn.
    QRcode *code = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return std::nullopt;
    constexpr int scale = 4;
    constexpr int quiet = 4;
    // A code 21 modules wide gives (21 + 8) * 4 = 116 pixels. In the loops pixel 15 falls on
    // module -1, still the quiet zone, and pixel 16 on module 0.
    const int size = (code->width + 2 * quiet) * scale;
    QImage image(size, size, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < size; ++y) {
        uchar *line = image.scanLine(y);
        const int my = y / scale - quiet;
        for (int x = 0; x < size; ++x) {
            const int mx = x / scale - quiet;
            // The low bit of a module's byte means dark; the other bits carry the library's own
            // notes.
            if (mx >= 0 && my >= 0 && mx < code->width && my < code->width && (code->data[my * code->width + mx] & 1))
                line[x] = 0;
        }
    }
    QRcode_free(code);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace

TSharePackageService::TSharePackageService(TServiceCore &ACore, TCloudService &ACloud,
                                           TTeamProjectService &ATeamProjects)
    : FCore(ACore), FCloud(ACloud), FTeamProjects(ATeamProjects)
{
}

bool TSharePackageService::Handles(const QString &AEndpoint)
{
    return AEndpoint == QLatin1String("/sync/sharepackage") || AEndpoint == QLatin1String("/coprojectsync/sharepackage");
}

bool TSharePackageService::EnsureSchema()
{
    if (FSchemaReady)
        return true;
    if (!FCore.Store().ExecAll(
            {QStringLiteral("CREATE TABLE IF NOT EXISTS share_packages (scope VARCHAR(8) NOT NULL,"
                            " project_id VARCHAR(64) NOT NULL, package_id VARCHAR(24) NOT NULL,"
                            " salt VARCHAR(64) NOT NULL, uploaded_at BIGINT NOT NULL, PRIMARY KEY (scope, project_id))")}))
        return false;
    // Set only after success, so a failed creation is tried again on the next call.
    FSchemaReady = true;
    return true;
}

std::optional<TSharePackageService::TShare> TSharePackageService::ShareOf(const QString &AShareKey)
{
    // Cloud shares are asked first, so a key known to both services means the cloud project.
    if (std::optional<TCloudService::TShareInfo> info = FCloud.Share(AShareKey))
        return TShare{KSpScopeCloud, *info};
    if (std::optional<TCloudService::TShareInfo> info = FTeamProjects.Share(AShareKey))
        return TShare{KSpScopeTeam, *info};
    return std::nullopt;
}

// A missing row, a failed query and a failed schema all come back as nullopt.
std::optional<TSharePackageService::TPackage> TSharePackageService::PackageOf(const TShare &AShare)
{
    if (!EnsureSchema())
        return std::nullopt;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT package_id, salt FROM share_packages WHERE scope = ? AND project_id = ?"));
    q.addBindValue(AShare.Scope);
    q.addBindValue(AShare.Info.ProjectId);
    if (!TServiceStore::Exec(q) || !q.next())
        return std::nullopt;
    return TPackage{q.value(0).toString(), QByteArray::fromHex(q.value(1).toString().toLatin1())};
}

QString TSharePackageService::AccessToken(const TPackage &APackage, const QString &AShareKey, const QString &APassword)
{
    // The line break keeps key and password apart: without it "ab" with "c" and "a" with "bc"
    // would give the same token. The first 32 hex digits, 128 bits, are kept.
    const QByteArray mac = QMessageAuthenticationCode::hash((AShareKey + QLatin1Char('\n') + APassword).toUtf8(),
                                                            APackage.Salt, QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toHex().left(32));
}

// The digest is 64 hex digits, so no member's key can meet the package's own "members" list. It
// cannot be turned back into a name either, which is why that list is needed for removal.
QString TSharePackageService::MemberKey(const QString &APackageId, const QString &AName)
{
    // Member names are the package's own; the storage sees only their digests.
    return QStringLiteral("sharepkg/") + APackageId + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(AName.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool TSharePackageService::RemovePackageFiles(const QString &APackageId)
{
    const QString list = QStringLiteral("sharepkg/") + APackageId + QStringLiteral("/members");
    const std::optional<QByteArray> names = FCore.Files().Get(list);
    bool ok = true;
    if (names)
        for (const QString &name : QString::fromUtf8(*names).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ok = FCore.Files().Remove(MemberKey(APackageId, name)) && ok;
    return FCore.Files().Remove(list) && ok;
}

TServiceResult TSharePackageService::Upload(const QString &AEndpoint, const TServiceRequest &ARequest,
                                            const TClientInfo &AClient)
{
    const bool team = AEndpoint == QLatin1String("/coprojectsync/sharepackage");
    const QByteArray file = ARequest.Files.value(QStringLiteral("file"));
    // Publishing first: whoever may not publish the project uploads nothing.
    const TServiceResult published =
        team ? FTeamProjects.Answer(QStringLiteral("/coprojectsync/publish"), ARequest, AClient)
             : FCloud.Publish(ARequest.Token(), ARequest.Value(QStringLiteral("ID")), AClient);
    if (published.Code != scOk)
        return published;
    if (file.isEmpty() || file.size() > MaxPackageBytes)
        return TServiceResult::Fail(scFailed, KSpBadPackage);
    TZipEntries entries;
    // index.html must lie at the top of the package, as EntryPath sends visitors there.
    if (!ReadServiceZip(file, entries, PackageZipBudget) || !entries.contains(KSpIndex))
        return TServiceResult::Fail(scFailed, KSpBadPackage);
    const QString shareURL = published.Payload.toObject().value(QStringLiteral("ShareURL")).toString();
    // The share key is the last piece of the address's path: "/share/abc" gives abc.
    const std::optional<TShare> share = ShareOf(QUrl(shareURL).path().section(QLatin1Char('/'), -1));
    if (!share || !EnsureSchema())
        return TServiceResult::Fail(scFailed, KSpStoreFailed);

    // The new id keeps these files apart from those of the package in use, which visitors go on
    // reading until the row changes.
    const TPackage package{NewObjectId(), RandomBytes(32)};
    QStringList names;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Names ending in a slash are folders of the zip and have no content to store.
        if (it.key().endsWith(QLatin1Char('/')))
            continue;
        if (!FCore.Files().Put(MemberKey(package.Id, it.key()), it.value())) {
            RemovePackageFiles(package.Id);
            return TServiceResult::Fail(scFailed, KSpStoreFailed);
        }
        names << it.key();
        // The list is kept as it grows, so that a failure leaves nothing behind.
        FCore.Files().Put(QStringLiteral("sharepkg/") + package.Id + QStringLiteral("/members"), names.join(u'\n').toUtf8());
    }
    // Read before the row is deleted, as the row is what links the project to its old package id.
    const std::optional<TPackage> old = PackageOf(*share);
    QSqlQuery remove(FCore.Store().Database());
    remove.prepare(QStringLiteral("DELETE FROM share_packages WHERE scope = ? AND project_id = ?"));
    remove.addBindValue(share->Scope);
    remove.addBindValue(share->Info.ProjectId);
    QSqlQuery insert(FCore.Store().Database());
    insert.prepare(QStringLiteral("INSERT INTO share_packages (scope, project_id, package_id, salt, uploaded_at)"
                                  " VALUES (?, ?, ?, ?, ?)"));
    insert.addBindValue(share->Scope);
    insert.addBindValue(share->Info.ProjectId);
    insert.addBindValue(package.Id);
    // 32 bytes of salt become 64 hex digits, the full width of the column; PackageOf turns them
    // back.
    insert.addBindValue(QString::fromLatin1(package.Salt.toHex()));
    insert.addBindValue(FCore.Now());
    // The delete must come first: the primary key allows one row per project, so the insert would
    // fail beside an old one. It runs only when the delete has worked.
    if (!TServiceStore::Exec(remove) || !TServiceStore::Exec(insert)) {
        RemovePackageFiles(package.Id);
        return TServiceResult::Fail(scFailed, KSpStoreFailed);
    }
    // The old files go last, when the row already names the new package.
    if (old)
        RemovePackageFiles(old->Id);
    return published;
}

void TSharePackageService::ProjectRemoved(bool ATeam, const QString &AProjectId)
{
    if (AProjectId.isEmpty() || !EnsureSchema())
        return;
    const QString scope = ATeam ? KSpScopeTeam : KSpScopeCloud;
    QSqlQuery q(FCore.Store().Database());
    q.prepare(QStringLiteral("SELECT package_id FROM share_packages WHERE scope = ? AND project_id = ?"));
    q.addBindValue(scope);
    q.addBindValue(AProjectId);
    if (!TServiceStore::Exec(q) || !q.next())
        return;
    const QString packageId = q.value(0).toString();
    QSqlQuery remove(FCore.Store().Database());
    remove.prepare(QStringLiteral("DELETE FROM share_packages WHERE scope = ? AND project_id = ?"));
    remove.addBindValue(scope);
    remove.addBindValue(AProjectId);
    // The files go only once the row is gone; otherwise a row left behind would name a package
    // without its files.
    if (TServiceStore::Exec(remove))
        RemovePackageFiles(packageId);
}

std::optional<QString> TSharePackageService::EntryPath(const QString &AShareKey)
{
    const std::optional<TShare> share = ShareOf(AShareKey);
    if (!share)
        return std::nullopt;
    const std::optional<TPackage> package = PackageOf(*share);
    if (!package)
        return std::nullopt;
    // The token stands in the path, so relative links in the prototype such as "js/config.js"
    // carry it along. Member asks for no password beyond it, which makes this address itself the
    // access.
    return QStringLiteral("/share/") + AShareKey + QLatin1Char('/') + AccessToken(*package, AShareKey, share->Info.Password)
           + QLatin1Char('/') + KSpIndex;
}

THttpReply TSharePackageService::Member(const QString &AShareKey, const QString &ARest, const TClientInfo &AClient)
{
    // "TOKEN/js/config.js" splits into TOKEN and "js/config.js"; the token alone, or with a bare
    // slash, means index.html.
    const qsizetype slash = ARest.indexOf(QLatin1Char('/'));
    const QString token = slash < 0 ? ARest : ARest.left(slash);
    QString member = slash < 0 ? QString() : ARest.mid(slash + 1);
    const std::optional<TShare> share = ShareOf(AShareKey);
    const std::optional<TPackage> package = share ? PackageOf(*share) : std::nullopt;
    // An unknown share, a share without a package and a wrong token get the same answer, so it
    // does not tell which it was.
    if (!package
        || !ConstantTimeEquals(token.toLatin1(), AccessToken(*package, AShareKey, share->Info.Password).toLatin1()))
        return SpNotFound();
    if (member.isEmpty())
        member = KSpIndex;
    // The share's settings replace the package's own script. When they are no JSON object, the
    // request goes on to the stored member. The reply is not cached because the settings can
    // change while the address stays the same.
    if (member == KSpConfig)
        if (const std::optional<QByteArray> script = PlayerConfigScript(share->Info.Config))
            return {200, SpContentType(member), *script, PackageHeaders(false)};
    if (member == KSpQRCode) {
        // The share address itself: whoever scans it meets the password there.
        const std::optional<QByteArray> png = SpQRCodePng(AClient.PublicBase + QStringLiteral("/share/") + AShareKey);
        if (!png)
            return SpNotFound();
        return {200, "image/png", *png, PackageHeaders(false)};
    }
    // Sent from disk as the visitor reads it.
    const std::optional<TServedFile> file = FCore.Files().Served(MemberKey(package->Id, member));
    if (!file)
        return SpNotFound();
    // Members other than index.html may be cached, as a new upload brings a new salt and with it
    // new addresses.
    return {200, SpContentType(member), {}, PackageHeaders(member != KSpIndex), file->Path, false};
}

// Builds a new object from known names instead of passing the stored text on, so that unknown
// settings are dropped and each value has the expected type.
std::optional<QByteArray> TSharePackageService::PlayerConfigScript(const QString &AConfig)
{
    const QJsonDocument doc = QJsonDocument::fromJson(AConfig.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject stored = doc.object();
    QJsonObject config;
    static const char *const flags[] = {"showControlPanel", "iOSGuide",      "alwaysShowLinks",   "hoverShowLinks",
                                        "hoverShowRemarks", "showComments",  "showQRCode",        "hintLinks",
                                        "scrollRemarks",    "isShowAllPageNode", "isShowPreviewTools", "showRemarkFlag"};
    for (const char *name : flags)
        config.insert(QLatin1String(name), stored.value(QLatin1String(name)).toBool(false));
    static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString background = stored.value(QStringLiteral("background")).toString();
    // "#1a2B3c" is kept, while "red" becomes an empty text.
    config.insert(QStringLiteral("background"), colour.match(background).hasMatch() ? background : QString());
    static const QRegularExpression shell(QStringLiteral("^[A-Za-z]{0,16}$"));
    const QString shellName = stored.value(QStringLiteral("shell")).toString();
    config.insert(QStringLiteral("shell"), shell.match(shellName).hasMatch() ? shellName : QString());
    const QUrl logo(stored.value(QStringLiteral("logo")).toString(), QUrl::StrictMode);
    // Other schemes, such as "javascript" or "data", and addresses without one leave the logo
    // empty.
    config.insert(QStringLiteral("logo"), logo.isValid() && (logo.scheme() == QLatin1String("http")
                                                             || logo.scheme() == QLatin1String("https"))
                                              ? logo.toString()
                                              : QString());
    return QByteArray("window.config=") + QJsonDocument(config).toJson(QJsonDocument::Compact) + ";\n";
}

QList<QPair<QByteArray, QByteArray>> TSharePackageService::PackageHeaders(bool ACacheable)
{
    // The sandbox does not list allow-same-origin, so the package's scripts run in an origin of
    // their own, without access to the cookies and storage of the service's address. No referrer
    // is sent because the page's address holds the access token. "private" keeps members out of
    // shared caches, and 3600 seconds let the browser reuse them for an hour.
    return {{"Content-Security-Policy",
             "sandbox allow-scripts allow-popups allow-popups-to-escape-sandbox allow-forms allow-modals; "
             "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
             "img-src 'self' data: blob:; font-src 'self' data:; media-src 'self' data: blob:; connect-src 'none'; "
             "frame-src 'self' http: https:; object-src 'none'; base-uri 'none'; form-action 'none'"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", ACacheable ? "private, max-age=3600" : "no-store"}};
}

} // namespace brimservice
