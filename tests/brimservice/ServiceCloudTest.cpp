// The personal cloud of the service: which way a project's changes travel
// (from the digest list and the stored versions), uploads checked against
// their list, patches handed out at an address that expires, and replies
// with their members at the top level.
#include "FileStorage.h"
#include "ServiceCloud.h"
#include "ServiceCore.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QFile>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

namespace brimservice {
namespace {

using TCloudTestEntries = QList<QPair<QString, QByteArray>>;

// Builds a real archive with libzip in a temporary folder and returns its bytes. Names go in as
// given, even ones like ../x, so the tests can also make archives that the service has to refuse.
// The result is a copy and outlives the folder, which is deleted on return.
QByteArray CloudTestZip(const TCloudTestEntries &AEntries)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("p.zip")).toUtf8();
    int error = 0;
    zip_t *z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : AEntries) {
        // The last argument 0 tells libzip not to free the buffer, which still belongs to the
        // caller. The bytes must stay alive until zip_close, and they do because AEntries outlives
        // the whole function.
        zip_source_t *s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    // Closing is what writes the archive to disk, so the file can be read only after this.
    zip_close(z);
    QFile f(QString::fromUtf8(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString CloudTestMd5(const QByteArray &ABytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex()).toUpper();
}

// Folder f holds page b, next to page a. The page count of 2 expected below comes from here: a and
// b count, the folder does not.
const QByteArray KCloudIndexTwoPages = "<project><pages><page ID=\"a\" isfolder=\"False\"/><page ID=\"f\" "
                                       "isfolder=\"True\"><page ID=\"b\"/></page></pages></project>";

// The members are declared in the order they depend on each other: the store and the file storage
// live in Dir, Core refers to both, and Cloud to Core. Destruction runs backwards, so Cloud goes
// before Core and the folder after them all; a new member must keep to that order.
class ServiceCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        Store = TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        // The cost of PBKDF2 grows with the number of rounds and each test registers an account
        // here, so a low count keeps the tests quick.
        settings.Pbkdf2Iterations = 1000;
        // The clock is a function that reads Now when called, so a test lets time pass by adding
        // to Now.
        Core = std::make_unique<TServiceCore>(*Store, *Files, settings, [this] { return Now; });
        Cloud = std::make_unique<TCloudService>(*Core);
        const TServiceResult r = Core->Register(QStringLiteral("ann@example.org"), QStringLiteral("secret-1"),
                                                QString(), {}, {}, Client);
        Token = r.Payload.toObject().value(QStringLiteral("sid")).toString();
        ASSERT_FALSE(Token.isEmpty());
    }
    static QString Index(const TCloudTestEntries &AEntries)
    {
        QJsonArray a;
        for (const auto &[name, bytes] : AEntries)
            a.append(QJsonObject{{"name", name}, {"MD5", CloudTestMd5(bytes)}});
        return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    }
    // Runs the check that comes before a transfer. In the reply, push and pull are null when
    // nothing has to move that way. The check of the code is an EXPECT because the fatal ASSERT
    // can't be used in a function that returns a value.
    QJsonObject Check(const TCloudTestEntries &AFile)
    {
        const TServiceResult r = Cloud->PreSync(Token, QStringLiteral("P1"), QStringLiteral("Shop"), Index(AFile));
        EXPECT_EQ(r.Code, scOk) << r.Message.toStdString();
        return r.Payload.toObject();
    }
    // Uploads what the check asks for, as the client does.
    TServiceResult Upload(const TCloudTestEntries &AFile)
    {
        // With nothing to upload push is null, toObject turns that into an empty object, and the
        // patch stays empty. Otherwise the patch takes just the entries named as added or updated,
        // and the same push object goes along as the list the service compares the archive with.
        const QJsonObject push = Check(AFile).value(QStringLiteral("push")).toObject();
        TCloudTestEntries patch;
        for (const char *list : {"added", "updated"})
            for (const QJsonValue &v : push.value(QStringLiteral("index")).toObject().value(QLatin1String(list)).toArray())
                for (const auto &e : AFile)
                    if (e.first == v.toObject().value(QStringLiteral("name")).toString())
                        patch.append(e);
        return Cloud->Push(Token, QStringLiteral("P1"), QStringLiteral("Shop"),
                           QString::fromUtf8(QJsonDocument(push).toJson()), QStringLiteral("c"), CloudTestZip(patch));
    }

    QTemporaryDir Dir;
    // Milliseconds; the service answers version times in seconds, so the test divides by 1000.
    qint64 Now = 1700000000000;
    TClientInfo Client{QStringLiteral("127.0.0.1"), QStringLiteral("http://127.0.0.1:9")};
    std::unique_ptr<TServiceStore> Store;
    std::unique_ptr<TFolderFileStorage> Files;
    std::unique_ptr<TServiceCore> Core;
    std::unique_ptr<TCloudService> Cloud;
    QString Token;
};

TEST_F(ServiceCloudTest, DirectionFollowsTheBaseVersion)
{
    const TCloudTestEntries v1 = {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "A1"}, {"b.xml", "B1"}};
    // Never uploaded: everything goes up, nothing comes down.
    QJsonObject first = Check(v1);
    EXPECT_TRUE(first.value("pull").isNull());
    EXPECT_EQ(first.value("push").toObject().value("index").toObject().value("added").toArray().size(), 3);
    ASSERT_EQ(Upload(v1).Code, scOk);

    struct TCase
    {
        const char *Name;
        TCloudTestEntries File;
        bool Push, Pull;
    };
    // Differs from v1 in a.xml alone, so while the service holds only v1 there is something to
    // upload and nothing to fetch.
    const TCloudTestEntries localEdit = {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "A2"}, {"b.xml", "B1"}};
    const TCase before[] = {
        {"unchanged", v1, false, false},
        {"edited here", localEdit, true, false},
    };
    for (const TCase &c : before) {
        const QJsonObject r = Check(c.File);
        EXPECT_EQ(!r.value("push").isNull(), c.Push) << c.Name;
        EXPECT_EQ(!r.value("pull").isNull(), c.Pull) << c.Name;
    }
    // Another computer uploads a change of b.xml.
    Now += 60000;
    const TCloudTestEntries v2 = {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "A1"}, {"b.xml", "B2"}};
    ASSERT_EQ(Upload(v2).Code, scOk);
    // Each copy is judged by the version it came from. The copy equal to v1 lacks only the new
    // b.xml and pulls; the edited one also has its own a.xml and goes both ways; v2 is the latest
    // version itself and moves nothing.
    const TCase after[] = {
        {"old copy", v1, false, true},
        {"old copy edited", localEdit, true, true},
        {"newest", v2, false, false},
    };
    for (const TCase &c : after) {
        const QJsonObject r = Check(c.File);
        EXPECT_EQ(!r.value("push").isNull(), c.Push) << c.Name;
        EXPECT_EQ(!r.value("pull").isNull(), c.Pull) << c.Name;
        EXPECT_EQ(r.value("latestVersionPageCount").toInt(), 2) << c.Name;
        EXPECT_EQ(r.value("latestVersionTime").toInteger(), Now / 1000) << c.Name;
    }
    // The old copy downloads exactly b.xml.
    const QJsonObject pull = Check(v1).value("pull").toObject();
    const QJsonArray updated = pull.value("index").toObject().value("updated").toArray();
    // Main.blk and a.xml are the same in both versions, so they must not be in the list.
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].toObject().value("name").toString(), QStringLiteral("b.xml"));
}

TEST_F(ServiceCloudTest, UploadsMustMatchTheirList)
{
    const TCloudTestEntries file = {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "A1"}};
    // Taken once, before the first upload: it lists both entries as added and stays right for all
    // the pushes below, since a refused one stores nothing.
    const QString diff = QString::fromUtf8(
        QJsonDocument(Check(file).value("push").toObject()).toJson(QJsonDocument::Compact));
    struct TCase
    {
        const char *Name;
        TCloudTestEntries Patch;
    };
    // Each patch breaks one rule: a listed entry is absent, its bytes don't give the listed
    // digest, or there is an unlisted entry although the listed ones are right.
    const TCase bad[] = {
        {"missing entry", {{"Main.blk", KCloudIndexTwoPages}}},
        {"other bytes", {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "forged"}}},
        {"slip name", {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "A1"}, {"../x", "x"}}},
    };
    for (const TCase &c : bad) {
        const TServiceResult r = Cloud->Push(Token, "P1", "Shop", diff, {}, CloudTestZip(c.Patch));
        EXPECT_NE(r.Code, scOk) << c.Name;
    }
    // A refused push must leave no version behind, otherwise a later check could take it as the
    // base.
    EXPECT_TRUE(Cloud->Versions(1, "P1").isEmpty());
    // The list and the archive are the good ones, so the unknown token alone must cause the
    // refusal.
    EXPECT_NE(Cloud->Push(QStringLiteral("nobody"), "P1", "Shop", diff, {}, CloudTestZip(file)).Code, scOk);
    const TServiceResult ok = Cloud->Push(Token, "P1", "Shop", diff, {}, CloudTestZip(file));
    ASSERT_EQ(ok.Code, scOk) << ok.Message.toStdString();
    EXPECT_EQ(Cloud->Exists(Token, "P1").Payload.toObject().value("ID").toString(),
              ok.Payload.toObject().value("ID").toString());
    EXPECT_FALSE(Cloud->Exists(Token, "P2").Payload.toObject().value("exist").toBool());
}

TEST_F(ServiceCloudTest, BaseIsTheVersionTheFileGrewFrom)
{
    // Fills in the number and the manifest and leaves the rest at its defaults. The digests are
    // plain labels, which is enough because they are only compared for equality.
    const auto version = [](int ANumber, std::initializer_list<std::pair<const char *, const char *>> AEntries) {
        TCloudVersion v;
        v.Number = ANumber;
        for (const auto &[name, md5] : AEntries)
            v.Manifest.insert(QString::fromUtf8(name), QString::fromUtf8(md5));
        return v;
    };
    const QList<TCloudVersion> versions = {
        version(1, {{"Main.blk", "M1"}, {"home", "H"}}),
        version(2, {{"Main.blk", "M2"}, {"home", "H"}, {"a", "A"}}),
        version(3, {{"Main.blk", "M3"}, {"home", "H"}, {"a", "A"}, {"b", "B"}}),
    };
    // Base is an index into the list, not a version number. In the second case v2 and v3 each
    // share two entries with the file, home and a; v2 has three entries against four and wins, so
    // the index is 1. In the third v3 shares three entries. In the fourth no version shares any,
    // and v1 with its two entries is the smallest.
    const struct
    {
        const char *Name;
        TCloudManifest File;
        int Base;
    } cases[] = {
        {"equal to an old version", versions[0].Manifest, 0},
        {"grew from v2 (ties with v3 on shared entries)",
         TCloudManifest{{"Main.blk", "M9"}, {"home", "H"}, {"a", "A"}, {"c", "C"}}, 1},
        {"grew from v3", TCloudManifest{{"Main.blk", "M9"}, {"home", "H"}, {"a", "A"}, {"b", "B"}}, 2},
        {"shares nothing: the smallest", TCloudManifest{{"x", "X"}}, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TCloudService::BaseVersionIndex(versions, c.File), c.Base) << c.Name;
    }
    // An empty list of versions gives -1, so a caller has to test for that before using the result
    // as an index.
    EXPECT_EQ(TCloudService::BaseVersionIndex({}, versions[0].Manifest), -1);
}

TEST_F(ServiceCloudTest, NamesOfEntriesAreConfined)
{
    // The two accepted names are relative and use forward slashes. Refused are a step up anywhere
    // in the name and not just at its start, a leading slash, a backslash, a drive letter, an
    // empty name and an empty part between two slashes.
    const struct
    {
        const char *Name;
        bool Safe;
    } cases[] = {{"Main.blk", true}, {"pages/a.xml", true}, {"../a", false}, {"a/../../b", false},
                 {"/etc/passwd", false}, {"a\\b", false}, {"C:/x", false}, {"", false}, {"a//b", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(TCloudService::IsSafeEntryName(QString::fromUtf8(c.Name)), c.Safe) << c.Name;
    }
}

TEST_F(ServiceCloudTest, PatchAddressesAnswerTopLevelAndExpire)
{
    const TCloudTestEntries v1 = {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "A1"}};
    ASSERT_EQ(Upload(v1).Code, scOk);
    const TCloudTestEntries v2 = {{"Main.blk", KCloudIndexTwoPages}, {"a.xml", "A2"}};
    ASSERT_EQ(Upload(v2).Code, scOk);
    // Checking with the old v1 while v2 is stored yields a pull list; sent back as diff, it tells
    // the service which patch to make.
    const QString diff =
        QString::fromUtf8(QJsonDocument(Check(v1).value("pull").toObject()).toJson(QJsonDocument::Compact));

    // The server works on the fixture's Core, so its addresses expire by the same Now. Answer is
    // called directly, without opening a port.
    TServiceHttpServer server(*Core);

    server.SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
    TServiceRequest request;
    request.Method = "POST";
    request.Path = QStringLiteral("/v6/sync/pull");
    request.Headers = {{"Host", "127.0.0.1:8931"}, {"Authorization", "Bearer " + Token.toUtf8()}};
    request.Form = {{"title", "Shop"}, {"id", "P1"}, {"diff", diff}};
    const THttpReply reply = server.Answer(request);
    const QJsonObject envelope = QJsonDocument::fromJson(reply.BodyBytes()).object();
    ASSERT_EQ(envelope.value("code").toInt(), 0) << reply.BodyBytes().toStdString();
    const QString url = envelope.value("URL").toString();
    ASSERT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:8931/cloudpatch/"))) << url.toStdString();

    // No Authorization header here: the address alone is enough to get the patch.
    TServiceRequest get;
    get.Method = "GET";
    get.Path = QUrl(url).path();
    const THttpReply patch = server.Answer(get);
    ASSERT_EQ(patch.Status, 200);
    EXPECT_TRUE(patch.BodyBytes().startsWith("PK"));
    // One millisecond past the lifetime, so the same request that just succeeded now finds
    // nothing.
    Now += TCloudService::PatchLifetimeMs + 1;
    EXPECT_EQ(server.Answer(get).Status, 404);
}


TEST_F(ServiceCloudTest, APublishedPictureIsServedAtTheAddressTheUploadAnswers)
{
    TServiceHttpServer server(*Core);
    QByteArray png;
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(0xFF3366CC);
        // The buffer writes straight into png and ends with this block, so the bytes are complete
        // before they are uploaded.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    TServiceRequest upload;
    upload.Method = "POST";
    upload.Path = QStringLiteral("/v6/upload/image");
    upload.Headers = {{"Host", "127.0.0.1:8931"}, {"Authorization", "Bearer " + Token.toUtf8()}};
    upload.Files.insert(QStringLiteral("file"), png);
    const THttpReply reply = server.Answer(upload);
    const QJsonObject envelope = QJsonDocument::fromJson(reply.BodyBytes()).object();
    ASSERT_EQ(envelope.value("code").toInt(), 0) << reply.BodyBytes().toStdString();
    const QUrl url(envelope.value("URL").toString());
    ASSERT_TRUE(url.path().startsWith(QLatin1String("/files/cloudimages/"))) << url.toString().toStdString();

    TServiceRequest get;
    get.Method = "GET";
    get.Path = url.path();
    const THttpReply picture = server.Answer(get);
    ASSERT_EQ(picture.Status, 200) << get.Path.toStdString();
    EXPECT_EQ(picture.ContentType, QByteArray("image/png"));
    EXPECT_EQ(picture.BodyBytes(), png);
    // Only the stored picture itself: another name in its folder is not.
    get.Path = QStringLiteral("/files/cloudimages/../db");
    EXPECT_EQ(server.Answer(get).Status, 404);
    // path() returns a new string, so replacing the ending leaves url as it was. Folder and name
    // are right here; only the ending differs.
    get.Path = url.path().replace(QLatin1String(".png"), QLatin1String(".txt"));
    EXPECT_EQ(server.Answer(get).Status, 404);
}

// The published prototype: only the owner uploads it (by publishing), the
// share address leads to it behind its token, members go out sandboxed, the
// stored options become the player's settings in their checked form, and a
// share password is asked before the prototype's address is given.
TEST_F(ServiceCloudTest, APublishedPackageIsServedBehindItsTokenAndPassword)
{
    const TCloudTestEntries file = {{QStringLiteral("Main.blk"), KCloudIndexTwoPages},
                                    {QStringLiteral("BBX/a.bbx"), "<brimup/>"}};
    ASSERT_EQ(Upload(file).Code, scOk);
    const QJsonArray projects = Cloud->List(Token, Client).Payload.toObject().value("projects").toArray();
    ASSERT_EQ(projects.size(), 1);
    const QString id = projects.at(0).toObject().value("ID").toString();
    ASSERT_FALSE(id.isEmpty());
    TServiceHttpServer server(*Core);
    server.SetPublicBase(QStringLiteral("http://127.0.0.1:9"));
    // Answers one request without a network. An empty AToken sends no Authorization header, as for
    // a visitor; a null APackage sends no file, while an empty but non-null one would still be
    // sent.
    const auto call = [&server](const QByteArray &AMethod, const QString &APath, const TParamList &AForm,
                                const QString &AToken, const QByteArray &APackage = {}) {
        TServiceRequest r;
        r.Method = AMethod;
        r.Path = APath;
        r.PeerAddress = QStringLiteral("127.0.0.1");
        r.Headers = {{"Host", "127.0.0.1:9"}};
        if (!AToken.isEmpty())
            r.Headers.append({"Authorization", "Bearer " + AToken.toUtf8()});
        r.Form = AForm;
        if (!APackage.isNull())
            r.Files.insert(QStringLiteral("file"), APackage);
        return server.Answer(r);
    };
    // index.html is what makes an archive acceptable as a package; the settings script and the
    // data member are fetched again below to see which content goes out.
    const QByteArray package = CloudTestZip({{QStringLiteral("index.html"), "<!DOCTYPE html><title>p</title>"},
                                             {QStringLiteral("js/config.js"), "window.config={\"showQRCode\":false};"},
                                             {QStringLiteral("app/BBX/a.xml"), "<brimup/>"}});
    const auto upload = [&](const QString &AToken, const QByteArray &APackage) {
        return QJsonDocument::fromJson(call("POST", QStringLiteral("/v6/sync/sharepackage"), {{"ID", id}}, AToken, APackage).Body)
            .object();
    };
    // Another account may not; a damaged package is refused.
    const TServiceResult other = Core->Register(QStringLiteral("bob@example.org"), QStringLiteral("secret-2"), QString(),
                                                {}, {}, Client);
    const QString bob = other.Payload.toObject().value(QStringLiteral("sid")).toString();
    // Bob has a valid login and sends the good package, so being another account is the sole
    // ground for the refusal.
    EXPECT_NE(upload(bob, package).value("code").toInt(), 0);
    EXPECT_NE(upload(Token, "not a zip").value("code").toInt(), 0);
    EXPECT_NE(upload(Token, CloudTestZip({{QStringLiteral("app.js"), "x"}})).value("code").toInt(), 0) << "no index.html";
    const QJsonObject published = upload(Token, package);
    ASSERT_EQ(published.value("code").toInt(), 0) << QJsonDocument(published).toJson().toStdString();
    const QString key = QUrl(published.value("ShareURL").toString()).path().section(u'/', -1);
    ASSERT_EQ(key.size(), 32);

    // The share address doesn't give the page itself but redirects with 303; the target in
    // Location holds the key, then the token, then index.html.
    THttpReply entry = call("GET", QStringLiteral("/share/") + key, {}, QString());
    ASSERT_EQ(entry.Status, 303);
    QString location;
    for (const auto &[name, value] : entry.ExtraHeaders)
        if (name == "Location")
            location = QString::fromUtf8(value);
    ASSERT_TRUE(location.startsWith(QStringLiteral("/share/") + key + u'/')) << location.toStdString();
    ASSERT_TRUE(location.endsWith(QStringLiteral("/index.html")));
    // index.html has ten characters, so base keeps the closing slash and member names can be
    // appended directly.
    const QString base = location.chopped(10);
    // An absent header gives an empty value, so the startsWith checks below fail instead of
    // passing by accident.
    const auto policy = [](const THttpReply &AReply) {
        for (const auto &[name, value] : AReply.ExtraHeaders)
            if (name == "Content-Security-Policy")
                return value;
        return QByteArray();
    };
    THttpReply index = call("GET", location, {}, QString());
    EXPECT_EQ(index.Status, 200);
    EXPECT_EQ(index.BodyBytes(), QByteArray("<!DOCTYPE html><title>p</title>"));
    EXPECT_TRUE(policy(index).startsWith("sandbox allow-scripts")) << policy(index).toStdString();
    // Without allow-same-origin the browser gives the page an origin of its own, so its scripts
    // don't act as pages of the service's origin.
    EXPECT_FALSE(policy(index).contains("allow-same-origin"));
    EXPECT_EQ(call("GET", base + QStringLiteral("app/BBX/a.xml"), {}, QString()).BodyBytes(), QByteArray("<brimup/>"));
    // Without stored options the package's own settings; then the stored ones, checked.
    EXPECT_EQ(call("GET", base + QStringLiteral("js/config.js"), {}, QString()).BodyBytes(),
              QByteArray("window.config={\"showQRCode\":false};"));
    // Five options: a proper switch, a text where a switch belongs, a background that isn't a
    // colour, a logo with a script address, and an unknown name. Storing them succeeds all the
    // same; the checks below look at what is served afterwards.
    ASSERT_EQ(Cloud->SetConfig(Token, id,
                               QStringLiteral("{\"showQRCode\":true,\"showControlPanel\":\"yes\",\"background\":"
                                              "\"red;}</script>\",\"logo\":\"javascript:alert(1)\",\"extra\":1}"))
                  .Code,
              scOk);
    // The text window.config= is 14 characters long, and two more follow the closing brace;
    // without both cuts the rest would not parse as JSON.
    const QJsonObject config =
        QJsonDocument::fromJson(call("GET", base + QStringLiteral("js/config.js"), {}, QString()).BodyBytes().mid(14).chopped(2))
            .object();
    EXPECT_TRUE(config.value("showQRCode").toBool());
    EXPECT_FALSE(config.value("showControlPanel").toBool()) << "a text is no switch";
    EXPECT_EQ(config.value("background").toString(), QString());
    EXPECT_EQ(config.value("logo").toString(), QString());
    EXPECT_FALSE(config.contains("extra"));
    const THttpReply qr = call("GET", base + QStringLiteral("qrcode.png"), {}, QString());
    EXPECT_EQ(qr.ContentType, QByteArray("image/png"));
    EXPECT_FALSE(QImage::fromData(qr.BodyBytes(), "PNG").isNull());
    // Nothing but members, and nothing behind another token.
    const QStringList refusedPaths = {QString(base + QStringLiteral("../../download")),
                                      QString(base + QStringLiteral("../../../db")),
                                      QString(base + QStringLiteral("app/BBX/b.xml")),
                                      QString(QStringLiteral("/share/") + key + u'/' + QString(32, u'0') + QStringLiteral("/index.html"))};
    // The first two paths climb out of the package, the third names a member it doesn't have, and
    // the last has the right key with another token.
    for (const QString &refused : refusedPaths) {
        const THttpReply notFound = call("GET", refused, {}, QString());
        EXPECT_EQ(notFound.Status, 404) << refused.toStdString();
        // A refusal in the prototype's origin is sandboxed like its members.
        EXPECT_TRUE(policy(notFound).startsWith("sandbox allow-scripts")) << refused.toStdString();
    }

    // A password: the old address of the package ends; the form asks.
    ASSERT_EQ(Cloud->SetPassword(Token, id, QStringLiteral("pw-1")).Code, scOk);
    EXPECT_EQ(call("GET", location, {}, QString()).Status, 404);
    // The share address answers 401 both without a password and with a wrong one; the right one
    // gives a 303 redirect, as the open share did, to an address that replaces the old location.
    EXPECT_EQ(call("GET", QStringLiteral("/share/") + key, {}, QString()).Status, 401);
    EXPECT_EQ(call("POST", QStringLiteral("/share/") + key, {{"password", "wrong"}}, QString()).Status, 401);
    entry = call("POST", QStringLiteral("/share/") + key, {{"password", "pw-1"}}, QString());
    ASSERT_EQ(entry.Status, 303);
    for (const auto &[name, value] : entry.ExtraHeaders)
        if (name == "Location")
            location = QString::fromUtf8(value);
    EXPECT_FALSE(location.contains(QStringLiteral("pw-1")));
    EXPECT_EQ(call("GET", location, {}, QString()).Status, 200);

    // Deleting the project takes its published package with it, files and all.
    const QString packages = Dir.filePath(QStringLiteral("files/sharepkg"));
    // Counts files at any depth; a folder that doesn't exist gives 0. The iterator moves on in the
    // loop's step, so each file is counted before it is passed.
    const auto storedFiles = [&packages] {
        int n = 0;
        for (QDirIterator it(packages, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++n;
        return n;
    };
    // Without any files here, the zero after the deletion would prove nothing.
    ASSERT_GT(storedFiles(), 0);
    // The default of -1 keeps a reply without a code from reading as 0, which means success.
    EXPECT_EQ(QJsonDocument::fromJson(call("POST", QStringLiteral("/v6/sync/delete"), {{"ID", id}}, Token).BodyBytes())
                  .object()
                  .value("code")
                  .toInt(-1),
              0);
    EXPECT_EQ(storedFiles(), 0);
    EXPECT_EQ(call("GET", location, {}, QString()).Status, 404);
}

} // namespace
} // namespace brimservice
