// The service's templates: categories, uploads by signed-in accounts, the
// lists, page templates page by page, download addresses and the files.
#include "FileStorage.h"
#include "ServiceCore.h"
#include "ServiceHttp.h"
#include "ServiceRequest.h"
#include "ServiceStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Sends requests for templates straight to the HTTP server object's Answer and checks the JSON or
// file bytes that come back, with no connection opened by the tests. SetUp opens a new database
// and file folder in a temporary directory, registers an account and keeps its token. Request
// builds a request, Upload adds the form fields, token and file, and Call unwraps the JSON reply.
// A test usually uploads first, then reads the list, asks for a download address and fetches the
// path of that address. The free function ServiceTemplatesZip builds packages with several
// entries, nested archives included.
class ServiceTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // The database must be open before the settings, which are loaded from it, and before the
        // core, which is given both.
        Store = brimservice::TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<brimservice::TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        // The cost of PBKDF2 grows with its iteration count, and an account is registered for each
        // test, so a low count keeps the tests quick.
        settings.Pbkdf2Iterations = 1000;
        qint64 now = 1760000000000;
        // The lambda owns its copy of the time and moves it on by a second at each reading, so no
        // two readings are equal. The first one gives 1760000001000.
        Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings, [now]() mutable { return now += 1000; });
        Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
        // Addresses in replies are compared with this prefix. The tests strip it again with
        // QUrl::path before they ask the server for the address.
        Server->SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
        // The body is form encoded, where %40 stands for @ and a plus sign for a space.
        const QJsonObject reg = Call(Request("POST", "/v6/user/register", {}, "email=t%40example.org&password=secret+1"));
        Token = reg.value("payload").toObject().value("sid").toString();
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // token.
        ASSERT_FALSE(Token.isEmpty());
    }
    // The query is passed apart from the path. Text after a question mark inside APath stays part
    // of the path, as it is not split here.
    brimservice::TServiceRequest Request(const char *AMethod, const QString &APath, const QByteArray &AQuery = {},
                                         const QByteArray &ABody = {})
    {
        brimservice::TServiceRequest r;
        r.Method = AMethod;
        r.Path = APath;
        r.PeerAddress = QStringLiteral("127.0.0.1");
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        r.Parse(AQuery, "application/x-www-form-urlencoded", ABody);
        return r;
    }
    // Refused calls are expected to come with HTTP status 200 as well; whether a call succeeded is
    // read from "code" in the JSON. A body that is not JSON gives an empty object.
    QJsonObject Call(const brimservice::TServiceRequest &ARequest)
    {
        const brimservice::THttpReply reply = Server->Answer(ARequest);
        EXPECT_EQ(reply.Status, 200);
        return QJsonDocument::fromJson(reply.BodyBytes()).object();
    }
    // Sends one upload with fixed fields, of which the tests vary the type, the name, the file and
    // the token. An empty AToken stands for a caller who is not signed in.
    QJsonObject Upload(const QString &AType, const QString &AName, const QByteArray &AFile, const QString &AToken)
    {
        brimservice::TServiceRequest r = Request("POST", "/v7/template/upload", "Token=" + AToken.toUtf8());
        // The values are chosen to be recognised later: the description carries markup that the
        // view page must escape, and the author "0" must not turn up as the author's name.
        r.Form = {{"name", AName},          {"platform", "MtWeb"},        {"width", "1200"},
                  {"height", "800"},        {"islandscape", "False"},     {"categoryID", "2"},
                  {"type", AType},          {"description", "<b>Shop</b>"}, {"pageCount", "3"},
                  {"author", "0"},          {"projectVersion", "2.9"},    {"pageVersion", "5.3"}};
        r.Files.insert("file", AFile);
        return Call(r);
    }
    // Made once: an archive keeps the time it was written.
    static QByteArray Zip()
    {
        // Downloads are compared with Zip() byte for byte, so each call must return the same
        // bytes. The dereference relies on the archive having been written.
        static const QByteArray zip = *brimservice::WriteServiceZip({{QStringLiteral("Main.blk"), "<project/>"}});
        return zip;
    }

    // Members are destroyed in reverse order: the server goes before the core it was given, the
    // core before the files and the store, and the directory with the database last of all.
    QTemporaryDir Dir;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
    QString Token;
};

// Each of the four kinds must offer at least one category with an ID and a name, and an unknown
// kind must be refused.
TEST_F(ServiceTemplatesTest, CategoriesOfEachKind)
{
    for (const char *type : {"template", "sample", "page", "layout"}) {
        const QJsonObject reply = Call(Request("GET", "/v6/template/categories", QByteArray("type=") + type));
        // A reply without a code reads as -1 here and fails. The refusal check below uses the
        // default 0 for the same reason: a missing code then counts as success and fails that
        // check.
        EXPECT_EQ(reply.value("code").toInt(-1), 0) << type;
        const QJsonArray list = reply.value("payload").toArray();
        ASSERT_FALSE(list.isEmpty()) << type;
        EXPECT_TRUE(list[0].toObject().contains("id"));
        EXPECT_FALSE(list[0].toObject().value("name").toString().isEmpty());
    }
    EXPECT_NE(Call(Request("GET", "/v6/template/categories", "type=other")).value("code").toInt(), 0);
}

// Follows one project template from its upload through the list and the download address to the
// file, and then to its view page.
TEST_F(ServiceTemplatesTest, AnUploadedPackageIsListedAndDownloaded)
{
    const QJsonObject up = Upload("ttProjectTemplate", "Shop", Zip(), Token);
    ASSERT_EQ(up.value("code").toInt(-1), 0) << up.value("message").toString().toStdString();
    const QString view = up.value("payload").toObject().value("URL").toString();
    EXPECT_TRUE(view.startsWith("http://127.0.0.1:8931/template/view/"));

    const QJsonArray list =
        Call(Request("GET", "/v6/template/templates")).value("payload").toObject().value("templates").toArray();
    // The size is asserted because the next line takes the first element.
    ASSERT_EQ(list.size(), 1);
    const QJsonObject t = list[0].toObject();
    EXPECT_EQ(t.value("name").toString(), "Shop");
    EXPECT_EQ(t.value("platform").toString(), "MtWeb");
    // Numbers are sent as form texts and listed as JSON numbers: "1200" comes back as 1200, and
    // "False" for the orientation as 0.
    EXPECT_EQ(t.value("width").toInt(), 1200);
    EXPECT_EQ(t.value("is_landscape").toInt(), 0);
    EXPECT_EQ(t.value("category_id").toInt(), 2);
    EXPECT_EQ(t.value("page_count").toInt(), 3);
    EXPECT_EQ(t.value("project_version").toString(), "2.9");
    EXPECT_FALSE(t.value("author_name").toString() == "0") << "the author is the account, not what was sent";
    EXPECT_TRUE(t.value("updatetime").toString().endsWith("Z"));
    // The type given at upload decides the list, so a project template must not appear among the
    // samples.
    EXPECT_TRUE(Call(Request("GET", "/v6/template/samples")).value("payload").toObject().value("samples").toArray().isEmpty());

    const QString id = t.value("id").toString();
    const QJsonObject dl = Call(Request("GET", "/v6/template/download", "id=" + id.toUtf8()));
    ASSERT_EQ(dl.value("code").toInt(-1), 0);
    // Downloading takes two steps: the endpoint answers with an address, and the file is then
    // fetched from the path of that address.
    const QString url = dl.value("payload").toObject().value("URL").toString();
    ASSERT_TRUE(url.startsWith("http://127.0.0.1:8931/files/templates/"));
    const brimservice::THttpReply file = Server->Answer(Request("GET", QUrl(url).path()));
    EXPECT_EQ(file.Status, 200);
    EXPECT_EQ(file.BodyBytes(), Zip());
    // A project template is not a page template.
    EXPECT_NE(Call(Request("GET", "/v6/samplepage/download", "id=" + id.toUtf8())).value("code").toInt(), 0);
    // The view page shows the texts escaped.
    const brimservice::THttpReply page = Server->Answer(Request("GET", QUrl(view).path()));
    EXPECT_EQ(page.Status, 200);
    EXPECT_TRUE(page.BodyBytes().contains("&lt;b&gt;Shop&lt;/b&gt;"));
}

// Each row breaks one condition of a good upload: no token, a file that is not an archive, an
// empty name, an unknown type.
TEST_F(ServiceTemplatesTest, UploadsAreRefusedWithoutAnAccountOrAProjectFile)
{
    const struct
    {
        QString Type, Name;
        QByteArray File;
        bool Signed;
    } cases[] = {{"ttProjectTemplate", "A", Zip(), false},
                 {"ttProjectTemplate", "A", "not a zip", true},
                 {"ttProjectTemplate", "", Zip(), true},
                 {"ttOther", "A", Zip(), true}};
    for (const auto &c : cases) {
        EXPECT_NE(Upload(c.Type, c.Name, c.File, c.Signed ? Token : QString()).value("code").toInt(), 0)
            << c.Type.toStdString() << " " << c.Name.toStdString();
    }
    // A refusal must leave no record behind, so the list is still empty after all four attempts.
    EXPECT_TRUE(Call(Request("GET", "/v6/template/templates")).value("payload").toObject().value("templates").toArray().isEmpty());
    // These go into the path as they stand, the question mark included, and must not return the
    // bytes of the archive the test tried to upload.
    for (const char *bad : {"/files/templates/../db", "/files/templates/0123.bl", "/v6/template/download?id=../x"}) {
        EXPECT_NE(Server->Answer(Request("GET", QString::fromLatin1(bad))).BodyBytes(), Zip()) << bad;
    }
}

// With 250 records and a size of 100 the pages hold 100, 100 and 50 records. The fourth lies past
// the end and is empty.
TEST_F(ServiceTemplatesTest, PageTemplatesComeAHundredAPage)
{
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(Upload("ttPageTemplate", QStringLiteral("P%1").arg(i), Zip(), Token).value("code").toInt(-1), 0);
    }
    int seen = 0;
    for (int index = 1; index <= 4; ++index) {
        const QJsonObject payload =
            Call(Request("GET", "/v6/samplepage/pages", "type=template&size=100&index=" + QByteArray::number(index)))
                .value("payload")
                .toObject();
        // The total counts all records, not those on the page, so it stays 250 even on the empty
        // fourth page.
        EXPECT_EQ(payload.value("total").toInt(), 250);
        const QJsonArray pages = payload.value("pages").toArray();
        EXPECT_EQ(pages.size(), index <= 2 ? 100 : index == 3 ? 50 : 0) << index;
        if (!pages.isEmpty()) {
            // Page templates are listed with other fields than project templates, whose records do
            // carry a page count.
            EXPECT_TRUE(pages[0].toObject().contains("content_category_id"));
            EXPECT_FALSE(pages[0].toObject().contains("page_count"));
        }
        seen += int(pages.size());
    }
    EXPECT_EQ(seen, 250);
    // A size of 1000 is refused, not quietly cut down to what is allowed.
    EXPECT_NE(Call(Request("GET", "/v6/samplepage/pages", "index=1&size=1000")).value("code").toInt(), 0);
}

} // namespace

namespace {

// A ZIP archive of the given entries, written by libzip.
QByteArray ServiceTemplatesZip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    // The archive is written to a temporary file and read back, and the directory disappears on
    // return. On failure the result is empty, which the package test asserts against.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("p.zip")).toUtf8();
    int error = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    // With 0 as its last argument zip_source_buffer neither copies nor frees the bytes, and they
    // are read only in zip_close, so they must live until then. When the vector grows, its byte
    // arrays move but their data stays in place, so the earlier pointers remain valid.
    std::vector<QByteArray> keep;
    for (const auto &[name, bytes] : AEntries) {
        keep.push_back(bytes);
        zip_source_t *src = zip_source_buffer(zip, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        // Once the entry is added, the archive owns the source. With the overwrite flag a repeated
        // name replaces the earlier entry.
        zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    }
    if (zip_close(zip) != 0)
        return {};
    QFile f(QString::fromUtf8(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One package goes up as a sample and as a page template. The sample must come back as the inner
// data.bl and the page template as the inner pages/a.bx, both byte for byte.
TEST_F(ServiceTemplatesTest, AProgramPackageKeepsItsProjectAndFirstPagePicture)
{
    const QByteArray project = ServiceTemplatesZip({{"Main.blk", "<project/>"}});
    const QByteArray page = ServiceTemplatesZip({{"Main.blk", "<project fragment=\"1\"/>"}});
    // The eight bytes of the PNG signature and 20 filler bytes. The picture of page b has other
    // bytes, so the test can tell which of the two was kept.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(20, 'p');
    const QByteArray package = ServiceTemplatesZip({{"pages/a.bx", page},
                                                   {"pages/a.png", png},
                                                   {"pages/b.png", QByteArray("\x89PNG-second")},
                                                   {"pages/pages.xml", "<pages/>"},
                                                   {"data.bl", project}});
    ASSERT_FALSE(package.isEmpty());
    for (const char *type : {"ttSampleTemplate", "ttPageTemplate"}) {
        const QJsonObject up = Upload(type, "Pack", package, Token);
        ASSERT_EQ(up.value("code").toInt(-1), 0) << type;
    }
    const QJsonObject sample =
        Call(Request("GET", "/v6/template/samples")).value("payload").toObject().value("samples").toArray()[0].toObject();
    const QString thumb = sample.value("thumb_URL").toString();
    ASSERT_TRUE(thumb.startsWith("http://127.0.0.1:8931/files/templates/")) << thumb.toStdString();
    const brimservice::THttpReply picture = Server->Answer(Request("GET", QUrl(thumb).path()));
    EXPECT_EQ(picture.Status, 200);
    EXPECT_EQ(picture.BodyBytes(), png) << "the first page's picture";
    const QJsonObject dl = Call(Request("GET", "/v6/template/download", "id=" + sample.value("id").toString().toUtf8()));
    EXPECT_EQ(Server->Answer(Request("GET", QUrl(dl.value("payload").toObject().value("URL").toString()).path())).BodyBytes(),
              project)
        << "an example downloads as its project file";

    const QJsonObject pageRecord = Call(Request("GET", "/v6/samplepage/pages", "index=1&size=100"))
                                       .value("payload").toObject().value("pages").toArray()[0].toObject();
    const QJsonObject pdl =
        Call(Request("GET", "/v6/samplepage/download", "id=" + pageRecord.value("id").toString().toUtf8()));
    EXPECT_EQ(Server->Answer(Request("GET", QUrl(pdl.value("payload").toObject().value("URL").toString()).path())).BodyBytes(),
              page)
        << "a page template downloads as its page fragment";

    // A package without its project is refused.
    const QByteArray hollow = ServiceTemplatesZip({{"data.bl", "not a project"}, {"pages/a.png", png}});
    EXPECT_NE(Upload("ttSampleTemplate", "Hollow", hollow, Token).value("code").toInt(), 0);
}

} // namespace

namespace {

TEST_F(ServiceTemplatesTest, ADatabaseWithoutPictureColumnIsBroughtUpToDate)
{
    // The query runs on the store's own connection. CREATE TABLE without IF NOT EXISTS succeeds
    // only if the table is not there yet, so the old layout is in place before the first upload
    // touches it.
    QSqlQuery q(Store->Database());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "CREATE TABLE templates (id VARCHAR(24) PRIMARY KEY, kind VARCHAR(20) NOT NULL, name VARCHAR(200) NOT NULL,"
        " platform VARCHAR(20) NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL, is_landscape INTEGER NOT NULL,"
        " category_id INTEGER NOT NULL, layout_category_id INTEGER NOT NULL, page_count INTEGER NOT NULL,"
        " description TEXT NOT NULL, author_name VARCHAR(100) NOT NULL, project_version VARCHAR(20) NOT NULL,"
        " page_version VARCHAR(20) NOT NULL, file_key VARCHAR(200) NOT NULL, account_id BIGINT,"
        " added_at BIGINT NOT NULL, updated_at BIGINT NOT NULL)")));
    ASSERT_TRUE(q.exec(QStringLiteral(
        "INSERT INTO templates VALUES ('0123456789abcdef01234567', 'template', 'Old', 'MtWeb', 1, 1, 0, 2, 0, 1, '',"
        " 'a', '2.9', '5.3', 'templates/0123456789abcdef01234567.bl', 1, 5, 5)")));
    // The upload has to cope with the old table, which has no column for the picture.
    ASSERT_EQ(Upload("ttProjectTemplate", "New", Zip(), Token).value("code").toInt(-1), 0);
    const QJsonArray list =
        Call(Request("GET", "/v6/template/templates")).value("payload").toObject().value("templates").toArray();
    // Both rows are listed, so the old record was kept when the table changed.
    ASSERT_EQ(list.size(), 2);
    // Neither template came with a picture, so the address is empty whichever of them is second.
    EXPECT_TRUE(list[1].toObject().value("thumb_URL").toString().isEmpty());
}

} // namespace
