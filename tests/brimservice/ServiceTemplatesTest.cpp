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
#include <gtest/gtest.h>

namespace {

class ServiceTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        Store = brimservice::TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<brimservice::TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        settings.Pbkdf2Iterations = 1000;
        qint64 now = 1760000000000;
        Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings, [now]() mutable { return now += 1000; });
        Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
        const QJsonObject reg = Call(Request("POST", "/v6/user/register", {}, "email=t%40example.org&password=secret+1"));
        Token = reg.value("payload").toObject().value("sid").toString();
        ASSERT_FALSE(Token.isEmpty());
    }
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
    QJsonObject Call(const brimservice::TServiceRequest &ARequest)
    {
        const brimservice::THttpReply reply = Server->Answer(ARequest);
        EXPECT_EQ(reply.Status, 200);
        return QJsonDocument::fromJson(reply.Body).object();
    }
    QJsonObject Upload(const QString &AType, const QString &AName, const QByteArray &AFile, const QString &AToken)
    {
        brimservice::TServiceRequest r = Request("POST", "/v7/template/upload", "Token=" + AToken.toUtf8());
        r.Form = {{"name", AName},          {"platform", "MtWeb"},        {"width", "1200"},
                  {"height", "800"},        {"islandscape", "False"},     {"categoryID", "2"},
                  {"type", AType},          {"description", "<b>Shop</b>"}, {"pageCount", "3"},
                  {"author", "0"},          {"projectVersion", "2.9"},    {"pageVersion", "5.3"}};
        r.Files.insert("file", AFile);
        return Call(r);
    }
    static QByteArray Zip() { return QByteArray("PK\x03\x04", 4) + QByteArray(100, 'z'); }

    QTemporaryDir Dir;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
    QString Token;
};

TEST_F(ServiceTemplatesTest, CategoriesOfEachKind)
{
    for (const char *type : {"template", "sample", "page", "layout"}) {
        const QJsonObject reply = Call(Request("GET", "/v6/template/categories", QByteArray("type=") + type));
        EXPECT_EQ(reply.value("code").toInt(-1), 0) << type;
        const QJsonArray list = reply.value("payload").toArray();
        ASSERT_FALSE(list.isEmpty()) << type;
        EXPECT_TRUE(list[0].toObject().contains("id"));
        EXPECT_FALSE(list[0].toObject().value("name").toString().isEmpty());
    }
    EXPECT_NE(Call(Request("GET", "/v6/template/categories", "type=other")).value("code").toInt(), 0);
}

TEST_F(ServiceTemplatesTest, AnUploadedPackageIsListedAndDownloaded)
{
    const QJsonObject up = Upload("ttProjectTemplate", "Shop", Zip(), Token);
    ASSERT_EQ(up.value("code").toInt(-1), 0) << up.value("message").toString().toStdString();
    const QString view = up.value("payload").toObject().value("URL").toString();
    EXPECT_TRUE(view.startsWith("http://127.0.0.1:8931/template/view/"));

    const QJsonArray list =
        Call(Request("GET", "/v6/template/templates")).value("payload").toObject().value("templates").toArray();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject t = list[0].toObject();
    EXPECT_EQ(t.value("name").toString(), "Shop");
    EXPECT_EQ(t.value("platform").toString(), "MtWeb");
    EXPECT_EQ(t.value("width").toInt(), 1200);
    EXPECT_EQ(t.value("is_landscape").toInt(), 0);
    EXPECT_EQ(t.value("category_id").toInt(), 2);
    EXPECT_EQ(t.value("page_count").toInt(), 3);
    EXPECT_EQ(t.value("project_version").toString(), "2.9");
    EXPECT_FALSE(t.value("author_name").toString() == "0") << "the author is the account, not what was sent";
    EXPECT_TRUE(t.value("updatetime").toString().endsWith("Z"));
    EXPECT_TRUE(Call(Request("GET", "/v6/template/samples")).value("payload").toObject().value("samples").toArray().isEmpty());

    const QString id = t.value("id").toString();
    const QJsonObject dl = Call(Request("GET", "/v6/template/download", "id=" + id.toUtf8()));
    ASSERT_EQ(dl.value("code").toInt(-1), 0);
    const QString url = dl.value("payload").toObject().value("URL").toString();
    ASSERT_TRUE(url.startsWith("http://127.0.0.1:8931/files/templates/"));
    const brimservice::THttpReply file = Server->Answer(Request("GET", QUrl(url).path()));
    EXPECT_EQ(file.Status, 200);
    EXPECT_EQ(file.Body, Zip());
    // A project template is not a page template.
    EXPECT_NE(Call(Request("GET", "/v6/samplepage/download", "id=" + id.toUtf8())).value("code").toInt(), 0);
    // The view page shows the texts escaped.
    const brimservice::THttpReply page = Server->Answer(Request("GET", QUrl(view).path()));
    EXPECT_EQ(page.Status, 200);
    EXPECT_TRUE(page.Body.contains("&lt;b&gt;Shop&lt;/b&gt;"));
}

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
    for (const auto &c : cases)
        EXPECT_NE(Upload(c.Type, c.Name, c.File, c.Signed ? Token : QString()).value("code").toInt(), 0)
            << c.Type.toStdString() << " " << c.Name.toStdString();
    EXPECT_TRUE(Call(Request("GET", "/v6/template/templates")).value("payload").toObject().value("templates").toArray().isEmpty());
    for (const char *bad : {"/files/templates/../db", "/files/templates/0123.bl", "/v6/template/download?id=../x"})
        EXPECT_NE(Server->Answer(Request("GET", QString::fromLatin1(bad))).Body, Zip()) << bad;
}

TEST_F(ServiceTemplatesTest, PageTemplatesComeAHundredAPage)
{
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(Upload("ttPageTemplate", QStringLiteral("P%1").arg(i), Zip(), Token).value("code").toInt(-1), 0);
    int seen = 0;
    for (int index = 1; index <= 4; ++index) {
        const QJsonObject payload =
            Call(Request("GET", "/v6/samplepage/pages", "type=template&size=100&index=" + QByteArray::number(index)))
                .value("payload")
                .toObject();
        EXPECT_EQ(payload.value("total").toInt(), 250);
        const QJsonArray pages = payload.value("pages").toArray();
        EXPECT_EQ(pages.size(), index <= 2 ? 100 : index == 3 ? 50 : 0) << index;
        if (!pages.isEmpty()) {
            EXPECT_TRUE(pages[0].toObject().contains("content_category_id"));
            EXPECT_FALSE(pages[0].toObject().contains("page_count"));
        }
        seen += int(pages.size());
    }
    EXPECT_EQ(seen, 250);
    EXPECT_NE(Call(Request("GET", "/v6/samplepage/pages", "index=1&size=1000")).value("code").toInt(), 0);
}

} // namespace
