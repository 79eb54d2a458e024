// The users' component libraries kept by the service: a library uploaded,
// then synchronised by its index (deletions on either side win, missing
// components travel both ways, the version grows only with a change), and
// who may do what: only the owner changes or deletes a library, another
// account sees a private one as missing and a public one read-only.
#include "FileStorage.h"
#include "ServiceCloud.h"
#include "ServiceCore.h"
#include "ServiceCrypto.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"
#include "ServiceTeams.h"
#include "ServiceUserLibs.h"

#include <QFile>
#include <QJsonArray>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brimservice {
namespace {

// Checks the users' component libraries by calling the library service directly, and through an
// HTTP server object where pages and pictures are concerned. The helpers build an index or a whole
// archive from component IDs paired with a flag that is true for a deleted one. The fixture signs
// in Ann as Tokens[0] and Bob as Tokens[1], and its Upload stores a library of Ann's with the
// components a, b and c. From there the tests synchronise, patch, publish, subscribe or share, and
// check both the reply and what is stored. Time stands still unless a test moves the field Now.
QByteArray UserLibSvcIndex(const QList<QPair<QString, bool>> &AComs)
{
    QByteArray xml = "<lib id=\"{L}\" name=\"Kit\" description=\"d\" version=\"1\">";
    for (const auto &[id, deleted] : AComs)
        xml += "<component id=\"" + id.toUtf8() + "\" name=\"" + id.toUtf8() + "\" isdeleted=\""
               + (deleted ? "True" : "False") + "\" createtime=\"\" owner=\"1\"/>";
    return xml + "</lib>";
}

// AComs fills the index, while AFiles names the components that get a body and a thumbnail. For
// "d" in both, the archive holds index.xml, d.xml and thumbs/d.png. The lists are apart because an
// index may name components whose files are not sent.
QByteArray UserLibSvcArchive(const QList<QPair<QString, bool>> &AComs, const QStringList &AFiles)
{
    QList<QPair<QString, QByteArray>> entries{{QStringLiteral("index.xml"), UserLibSvcIndex(AComs)}};
    for (const QString &id : AFiles) {
        entries.append({id + QStringLiteral(".xml"), "<ComponentLib/>"});
        entries.append({QStringLiteral("thumbs/") + id + QStringLiteral(".png"), "png"});
    }
    return *WriteServiceZip(entries);
}

// Keeps the order of the array. A missing key or a value of another type gives an empty list, not
// an error.
QStringList UserLibSvcIds(const QJsonValue &AValue)
{
    QStringList ids;
    for (const QJsonValue &v : AValue.toArray())
        ids << v.toString();
    return ids;
}

// Builds the service for each test on a new database and file folder, with two accounts that share
// no team, so that every right of one over the other's library has to be granted in the test.
class ServiceUserLibsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        Store = TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        TServiceSettings settings = TServiceSettings::Load(*Store);
        // Two accounts are registered for each test, and the cost of PBKDF2 grows with this count.
        settings.Pbkdf2Iterations = 1000;
        // The clock reads the field at each call, so a test that raises Now moves the service's
        // time along.
        Core = std::make_unique<TServiceCore>(*Store, *Files, settings, [this] { return Now; });
        // The library service is given the team service, so the teams have to exist first.
        Teams = std::make_unique<TTeamService>(*Core);
        Libs = std::make_unique<TUserLibService>(*Core, *Teams);
        // The order fixes the indexes used throughout: Ann is Tokens[0], Bob is Tokens[1].
        for (const char *email : {"ann@example.org", "bob@example.org"}) {
            const TServiceResult r =
                Core->Register(QString::fromLatin1(email), QStringLiteral("secret-1"), QString(), {}, {}, Client);
            Tokens << r.Payload.toObject().value(QStringLiteral("sid")).toString();
            ASSERT_FALSE(Tokens.last().isEmpty());
        }
    }
    // Stores Ann's library and returns the ID the service gave it, which is not the "{L}" written
    // in the index. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    QString Upload()
    {
        const TServiceResult r = Libs->Upload(Tokens[0], UserLibSvcArchive({{"a", false}, {"b", false}, {"c", false}},
                                                                           {"a", "b", "c"}));
        EXPECT_EQ(r.Code, scOk) << r.Message.toStdString();
        return r.Payload.toObject().value(QStringLiteral("id")).toString();
    }

    // The directory comes first so that it is destroyed last, after the services and the store
    // whose files lie in it.
    QTemporaryDir Dir;
    qint64 Now = 1700000000000;
    // The address and the public base of the caller. Addresses in the replies are built on this
    // base, which differs from the one the HTTP server is given further down.
    TClientInfo Client{QStringLiteral("127.0.0.1"), QStringLiteral("http://127.0.0.1:9")};
    std::unique_ptr<TServiceStore> Store;
    std::unique_ptr<TFolderFileStorage> Files;
    std::unique_ptr<TServiceCore> Core;
    std::unique_ptr<TTeamService> Teams;
    std::unique_ptr<TUserLibService> Libs;
    QStringList Tokens;
};

// Attributes an index may lack are stored as empty texts.
TEST_F(ServiceUserLibsTest, AnIndexWithoutDescriptionOrNamesUploads)
{
    // The roots lack the description, have it empty, or lack both name and description. The
    // component in each of them has neither a name nor a creation time.
    const QList<QByteArray> roots = {"<lib id=\"{L}\" name=\"Kit\" version=\"1\">",
                                     "<lib id=\"{L}\" name=\"Kit\" description=\"\" version=\"1\">",
                                     "<lib id=\"{L}\" version=\"1\">"};
    for (const QByteArray &root : roots) {
        const QByteArray index = root + "<component id=\"a\" isdeleted=\"False\" owner=\"1\"/></lib>";
        const TServiceResult r = Libs->Upload(
            Tokens[0], *WriteServiceZip({{QStringLiteral("index.xml"), index},
                                         {QStringLiteral("a.xml"), "<ComponentLib/>"},
                                         {QStringLiteral("thumbs/a.png"), "png"}}));
        ASSERT_EQ(r.Code, scOk) << root.toStdString() << ": " << r.Message.toStdString();
        const QString id = r.Payload.toObject().value(QStringLiteral("id")).toString();
        const TServiceResult list = Libs->List(Tokens[0]);
        bool found = false;
        // Libraries from earlier rounds may be in the list too, so the entry is looked up by the
        // ID just returned.
        for (const QJsonValue &v : list.Payload.toObject().value(QStringLiteral("libs")).toArray())
            if (v[QStringLiteral("id")].toString() == id) {
                found = true;
                EXPECT_EQ(v[QStringLiteral("description")].toString(), QString()) << root.toStdString();
            }
        // Without this check a library missing from the list would pass, as the comparison inside
        // the loop would not run.
        EXPECT_TRUE(found) << root.toStdString();
    }
}

// Follows the version through a whole exchange: 1 after the upload, still 1 after an index without
// changes, 2 after a merge, 3 after the patch, and 3 again after a sync that changes only the
// client's side and after damaged input.
TEST_F(ServiceUserLibsTest, SyncMergesByComponentIdAndCountsVersions)
{
    const QString id = Upload();
    ASSERT_TRUE(brimservice::IsObjectId(id));
    EXPECT_EQ(Libs->Record(id)->Version, 1);

    // The same index again: nothing to do, no new version.
    TServiceResult r = Libs->Sync(Tokens[0], id, UserLibSvcIndex({{"a", false}, {"b", false}, {"c", false}}), Client);
    ASSERT_EQ(r.Code, scOk);
    QJsonObject o = r.Payload.toObject();
    EXPECT_TRUE(UserLibSvcIds(o["toDelete"]).isEmpty());
    EXPECT_TRUE(UserLibSvcIds(o["toUpload"]).isEmpty());
    // The path is empty when the client lacks nothing, so there is no archive to fetch.
    EXPECT_TRUE(o["patchPath"].toString().isEmpty());
    EXPECT_EQ(o["version"].toInt(), 1);
    EXPECT_TRUE(o["newIndex"].toString().contains(QStringLiteral("id=\"{L}\""))) << "the client's own ID stays";

    // The client deleted "b", added "d" and lacks "c": b is deleted here,
    // d is asked for, c travels down; the version grows.
    r = Libs->Sync(Tokens[0], id, UserLibSvcIndex({{"a", false}, {"b", true}, {"d", false}}), Client);
    ASSERT_EQ(r.Code, scOk);
    o = r.Payload.toObject();
    // Only "d" is unknown to the service. The list of deletions stays empty because the client has
    // already marked "b" as deleted itself.
    EXPECT_EQ(UserLibSvcIds(o["toUpload"]), QStringList{"d"});
    EXPECT_TRUE(UserLibSvcIds(o["toDelete"]).isEmpty());
    EXPECT_EQ(o["version"].toInt(), 2);
    // The client's index does not mention "c" at all. That counts as a component it lacks, not as
    // a deletion, which has to be stated with isdeleted="True".
    const QString patch = o["patchPath"].toString();
    ASSERT_TRUE(patch.startsWith(QStringLiteral("http://127.0.0.1:9/libfiles/")));
    QHash<QString, QByteArray> entries;
    // The last part of the address is the name under which the service finds the prepared file.
    const std::optional<TServedFile> served = Libs->DownloadFile(patch.section(QLatin1Char('/'), -1));
    // The file is marked temporary. The test reads it from its path and then removes it itself.
    ASSERT_TRUE(served && served->Temporary);
    QFile file(served->Path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ReadServiceZip(file.readAll(), entries));
    file.remove();
    EXPECT_TRUE(entries.contains(QStringLiteral("c.xml")));
    EXPECT_TRUE(entries.contains(QStringLiteral("thumbs/c.png")));
    // Both sides have "a", so it is not sent again.
    EXPECT_FALSE(entries.contains(QStringLiteral("a.xml")));
    // The address expires.
    Now += TUserLibService::DownloadLifetimeMs + 1;
    // The clock is now one millisecond past the lifetime, and the same name finds nothing.
    EXPECT_FALSE(Libs->DownloadFile(patch.section(QLatin1Char('/'), -1)));

    // Brings the "d" that the merge asked for. Its index lists only that component. Asking and
    // receiving are two changes, so the version goes from 2 to 3.
    r = Libs->Patch(Tokens[0], id, UserLibSvcArchive({{"d", false}}, {"d"}));
    ASSERT_EQ(r.Code, scOk) << r.Message.toStdString();
    EXPECT_EQ(r.Payload.toObject()["version"].toInt(), 3);

    // A client that still has b live is told to delete it.
    r = Libs->Sync(Tokens[0], id, UserLibSvcIndex({{"a", false}, {"b", false}, {"c", false}, {"d", false}}), Client);
    // The deletion made earlier wins over the client's live copy. Nothing changes in the stored
    // library, so the version stays as it is.
    EXPECT_EQ(UserLibSvcIds(r.Payload.toObject()["toDelete"]), QStringList{"b"});
    EXPECT_EQ(r.Payload.toObject()["version"].toInt(), 3);

    // A damaged index or component ID changes nothing.
    for (const QByteArray &bad : {QByteArray("<lib><component id=\"../x\"/></lib>"), QByteArray("<other/>"),
                                  QByteArray("<lib")}) {
        // The three inputs are a component ID with path parts, a wrong root element, and XML that
        // breaks off.
        r = Libs->Sync(Tokens[0], id, bad, Client);
        EXPECT_NE(r.Code, scOk) << bad.constData();
    }
    EXPECT_EQ(Libs->Record(id)->Version, 3);
}

// Bob tries every call on Ann's library, first while it is private and then while it is public.
// The stored version and components are checked afterwards, since a reply alone does not show that
// nothing was changed.
TEST_F(ServiceUserLibsTest, OnlyTheOwnerChangesALibraryAndOthersReadOnlyPublicOnes)
{
    const QString id = Upload();
    // Marks "a" as deleted and adds "e". If it were merged for a stranger, both a lost component
    // and a request to upload would show.
    const QByteArray deleteA = UserLibSvcIndex({{"a", true}, {"b", false}, {"c", false}, {"e", false}});
    const QByteArray patchE = UserLibSvcArchive({{"e", false}}, {"e"});
    // Another account: a private library does not exist for it.
    EXPECT_EQ(Libs->Check(Tokens[1], id, QStringLiteral("1")).Code, 404);
    EXPECT_EQ(Libs->Sync(Tokens[1], id, deleteA, Client).Code, 404);
    EXPECT_EQ(Libs->Download(Tokens[1], id, Client).Code, 404);
    EXPECT_NE(Libs->Patch(Tokens[1], id, patchE).Code, scOk);
    EXPECT_NE(Libs->Remove(Tokens[1], id).Code, scOk);
    EXPECT_TRUE(Libs->List(Tokens[1]).Payload.toObject()["libs"].toArray().isEmpty());
    // No token, no answer.
    EXPECT_EQ(Libs->List(QString()).Code, scRefused);
    // An unknown token is answered like an empty one.
    EXPECT_EQ(Libs->Upload(QStringLiteral("nope"), patchE).Code, scRefused);

    // Public: readable, still not changeable by another account.
    ASSERT_TRUE(Libs->SetPublic(id, true));
    EXPECT_EQ(Libs->Download(Tokens[1], id, Client).Code, scOk);
    // A reader's sync succeeds, as it can bring the reader up to date, but the deletion and the
    // new component in the index must have no effect on the library.
    const TServiceResult r = Libs->Sync(Tokens[1], id, deleteA, Client);
    ASSERT_EQ(r.Code, scOk);
    EXPECT_TRUE(UserLibSvcIds(r.Payload.toObject()["toUpload"]).isEmpty()) << "a reader is never asked to upload";
    EXPECT_NE(Libs->Patch(Tokens[1], id, patchE).Code, scOk);
    EXPECT_NE(Libs->Remove(Tokens[1], id).Code, scOk);
    // The version is still that of the upload, so none of Bob's calls counted as a change.
    EXPECT_EQ(Libs->Record(id)->Version, 1);
    for (const TUserLibComRecord &c : Libs->Components(id)) {
        EXPECT_FALSE(c.IsDeleted) << c.ComId.toStdString();
    }

    // The owner removes it; then it is missing for everyone.
    EXPECT_EQ(Libs->Remove(Tokens[0], id).Code, scOk);
    // Even its former owner now gets the answer for a missing library.
    EXPECT_EQ(Libs->Check(Tokens[0], id, QStringLiteral("1")).Code, 404);
    EXPECT_FALSE(Libs->Record(id));
}
} // namespace

} // namespace brimservice

namespace brimservice {
namespace {

// Looks for a library in a reply that holds a list. The two outputs are written only when it is
// found and may be null. Callers therefore start them with a value other than the one they expect,
// so that a value left unwritten fails the check.
bool UserLibSvcListed(const TServiceResult &AList, const QString &AId, bool *AIsAdded = nullptr, int *ACount = nullptr)
{
    for (const QJsonValue &v : AList.Payload.toObject().value(QStringLiteral("libs")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("id")).toString() != AId)
            continue;
        if (AIsAdded)
            *AIsAdded = o.value(QStringLiteral("isAdded")).toBool();
        if (ACount)
            *ACount = o.value(QStringLiteral("SharedCount")).toInt();
        return true;
    }
    return false;
}

// Bob subscribes to Ann's library and leaves it again. The mark belongs to the account that asks,
// while the count is the same for all who see the library.
TEST_F(ServiceUserLibsTest, SubscriptionsArePerAccountAndOnlyToPublicLibrariesOfOthers)
{
    const QString id = Upload();
    // Private: not listed, and subscribing answers as for a missing library.
    EXPECT_FALSE(UserLibSvcListed(Libs->PublicLibs(Tokens[1], Client), id));
    EXPECT_EQ(Libs->AddPublicLib(Tokens[1], id).Code, 404);
    EXPECT_TRUE(Libs->Subscribers(id).isEmpty());

    ASSERT_TRUE(Libs->SetPublic(id, true));
    // Both start with values the service should not return here, so the checks below show that
    // they were really written.
    bool added = true;
    int count = -1;
    ASSERT_TRUE(UserLibSvcListed(Libs->PublicLibs(Tokens[1], Client), id, &added, &count));
    EXPECT_FALSE(added);
    EXPECT_EQ(count, 0);
    // The database is new for this test and holds one public library, so the first entry is the
    // one meant.
    const QJsonObject entry = Libs->PublicLibs(Tokens[1], Client).Payload.toObject()[QStringLiteral("libs")].toArray()[0].toObject();
    EXPECT_EQ(entry.value(QStringLiteral("userEmail")).toString(), QStringLiteral("ann@example.org"));

    // The rows run in order against the same library, and the last one depends on the one before
    // it: the second subscription must succeed without adding anything.
    struct Case
    {
        const char *What;
        int Account; // -1: no token
        QString Id;
        int Code;
    };
    // A missing token is refused, and one's own library fails. An unknown ID and a malformed one
    // both answer 404.
    const QList<Case> cases = {
        {"no sign-in", -1, id, scRefused},
        {"the owner's own library", 0, id, scFailed},
        {"an unknown library", 1, QStringLiteral("0123456789abcdef01234567"), 404},
        {"a malformed id", 1, QStringLiteral("../x"), 404},
        {"a second account", 1, id, scOk},
        {"twice", 1, id, scOk},
    };
    for (const Case &c : cases) {
        // The test for -1 comes first because a negative number must not be used as an index into
        // the tokens.
        EXPECT_EQ(Libs->AddPublicLib(c.Account < 0 ? QString() : Tokens[c.Account], c.Id).Code, c.Code) << c.What;
    }
    EXPECT_EQ(Libs->Subscribers(id).size(), 1) << "a second subscription by one account is one";
    ASSERT_TRUE(UserLibSvcListed(Libs->PublicLibs(Tokens[1], Client), id, &added, &count));
    EXPECT_TRUE(added);
    EXPECT_EQ(count, 1);
    // The variable is still true from Bob's entry, so false shows that Ann's entry has its own
    // mark.
    ASSERT_TRUE(UserLibSvcListed(Libs->PublicLibs(Tokens[0], Client), id, &added));
    EXPECT_FALSE(added) << "the mark is the caller's own";

    // A subscriber still cannot change it.
    EXPECT_EQ(Libs->Patch(Tokens[1], id, UserLibSvcArchive({{"z", false}}, {"z"})).Code, scFailed);
    EXPECT_EQ(Libs->Remove(Tokens[1], id).Code, scFailed);

    EXPECT_EQ(Libs->RemovePublicLib(QString(), id).Code, scRefused);
    EXPECT_EQ(Libs->RemovePublicLib(Tokens[1], id).Code, scOk);
    EXPECT_TRUE(Libs->Subscribers(id).isEmpty());
    // The library is still listed after Bob leaves, because it is public. Only the mark is gone.
    ASSERT_TRUE(UserLibSvcListed(Libs->PublicLibs(Tokens[1], Client), id, &added));
    EXPECT_FALSE(added);

    // Deleting the library takes its subscriptions along.
    ASSERT_EQ(Libs->AddPublicLib(Tokens[1], id).Code, scOk);
    // Bob has just subscribed again, so there is a subscription for the deletion to take along.
    ASSERT_EQ(Libs->Remove(Tokens[0], id).Code, scOk);
    EXPECT_TRUE(Libs->Subscribers(id).isEmpty());
    EXPECT_FALSE(UserLibSvcListed(Libs->PublicLibs(Tokens[1], Client), id));
}

// Thumbnails and the preview are fetched without signing in. That works only while the library is
// public, and neither a deleted component nor a malformed address gets a picture.
TEST_F(ServiceUserLibsTest, PublicLibrariesServeTheirThumbnailAndAPreviewPageWithoutAToken)
{
    // A library with a thumbnail, one component with a name that needs escaping, one deleted.
    QByteArray index = "<lib id=\"{L}\" name=\"Kit%20%3Cb%3E\" description=\"d\" version=\"1\">"
                       "<component id=\"a b\" name=\"%3Cscript%3Ex\" isdeleted=\"False\" createtime=\"\" owner=\"1\"/>"
                       "<component id=\"gone\" name=\"Gone\" isdeleted=\"True\" createtime=\"\" owner=\"1\"/></lib>";
    // The names in the index are percent-encoded: "Kit%20%3Cb%3E" stands for "Kit <b>". The
    // deleted component comes without files, and thumb.png at the top level is the picture of the
    // library itself.
    const TServiceResult up = Libs->Upload(
        Tokens[0], *WriteServiceZip({{QStringLiteral("index.xml"), index},
                                     {QStringLiteral("a b.xml"), "<ComponentLib/>"},
                                     {QStringLiteral("thumbs/a b.png"), "com-png"},
                                     {QStringLiteral("thumb.png"), "lib-png"}}));
    ASSERT_EQ(up.Code, scOk);
    const QString id = up.Payload.toObject().value(QStringLiteral("id")).toString();
    // The server and Libs work on the same core, so what is made public through Libs shows at once
    // in the server's replies.
    TServiceHttpServer server(*Core);
    server.SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
    // Sends nothing but a method and a path, so there is no token the reply could depend on.
    const auto get = [&server](const QString &APath) {
        TServiceRequest request;
        request.Method = "GET";
        request.Path = APath;
        return server.Answer(request);
    };
    // Component IDs are written into addresses as the hexadecimal form of their bytes, so "a b"
    // becomes 612062 and needs no escaping in a path.
    const QString comHex = QString::fromLatin1(QByteArray("a b").toHex());
    // Private: nothing is served.
    EXPECT_EQ(get(QStringLiteral("/libthumb/") + id).Status, 404);
    EXPECT_EQ(get(QStringLiteral("/libpreview/") + id).Status, 404);

    ASSERT_TRUE(Libs->SetPublic(id, true));
    const QJsonObject entry =
        Libs->PublicLibs(Tokens[1], Client).Payload.toObject()[QStringLiteral("libs")].toArray()[0].toObject();
    const QString thumbURL = entry.value(QStringLiteral("thumbURL")).toString();
    const QString previewURL = entry.value(QStringLiteral("previewURL")).toString();
    // The address starts with the base of the client that asked, not with the one set on the
    // server object, so only its path is used for the request.
    EXPECT_EQ(thumbURL, Client.PublicBase + QStringLiteral("/libthumb/") + id);
    EXPECT_EQ(previewURL, Client.PublicBase + QStringLiteral("/libpreview/") + id);

    // The body counts only in rows that expect status 200.
    struct Case
    {
        const char *What;
        QString Path;
        int Status;
        QByteArray Body;
    };
    // The ID "gone" is in the index and properly encoded, so its 404 comes from the deletion. The
    // other three rows have a component part that is not hexadecimal, a library that does not
    // exist, and a library ID of the wrong form.
    const QList<Case> cases = {
        {"library thumbnail", QUrl(thumbURL).path(), 200, "lib-png"},
        {"component thumbnail", QStringLiteral("/libthumb/%1/%2").arg(id, comHex), 200, "com-png"},
        {"deleted component", QStringLiteral("/libthumb/%1/%2").arg(id, QString::fromLatin1(QByteArray("gone").toHex())), 404, {}},
        {"not hexadecimal", QStringLiteral("/libthumb/%1/../thumb").arg(id), 404, {}},
        {"unknown library", QStringLiteral("/libthumb/0123456789abcdef01234567"), 404, {}},
        {"malformed library id", QStringLiteral("/libthumb/..%2Fx"), 404, {}},
    };
    for (const Case &c : cases) {
        const THttpReply reply = get(c.Path);
        EXPECT_EQ(reply.Status, c.Status) << c.What;
        if (c.Status == 200) {
            EXPECT_EQ(reply.Body, c.Body) << c.What;
            EXPECT_EQ(reply.ContentType, QByteArray("image/png")) << c.What;
        }
    }

    const THttpReply page = get(QUrl(previewURL).path());
    ASSERT_EQ(page.Status, 200);
    const QString html = QString::fromUtf8(page.Body);
    // The stored name decodes to "<script>x". The page has to escape it after decoding, or the
    // browser would take it for a tag.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;x"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    EXPECT_TRUE(html.contains(QStringLiteral("Kit &lt;b&gt;")));
    // The page refers to the component's picture by the same hexadecimal path as the table above.
    EXPECT_TRUE(html.contains(QStringLiteral("/libthumb/%1/%2").arg(id, comHex)));
    EXPECT_FALSE(html.contains(QStringLiteral("Gone"))) << "deleted components are not shown";
    bool csp = false;
    // Only the start of the header is compared, so further directives may follow it.
    for (const auto &[name, value] : page.ExtraHeaders)
        csp = csp || (name == "Content-Security-Policy" && value.startsWith("default-src 'none'"));
    EXPECT_TRUE(csp);

    // Once no longer public, both addresses stop answering.
    ASSERT_TRUE(Libs->SetPublic(id, false));
    // The addresses were handed out while the library was public. Whether it still is must be
    // looked up at each request.
    EXPECT_EQ(get(QUrl(thumbURL).path()).Status, 404);
    EXPECT_EQ(get(QUrl(previewURL).path()).Status, 404);
}

// Bob's own list gains Ann's library when he subscribes and loses it when it turns private or he
// leaves.
TEST_F(ServiceUserLibsTest, TheAccountsListCarriesItsSubscriptions)
{
    const QString id = Upload();
    ASSERT_TRUE(Libs->SetPublic(id, true));
    // Returns the account's list entry for the library, or an empty object if there is none, which
    // the checks below take as not listed.
    const auto entryOf = [this](int AAccount, const QString &AId) {
        for (const QJsonValue &v : Libs->List(Tokens[AAccount]).Payload.toObject()[QStringLiteral("libs")].toArray())
            if (v.toObject().value(QStringLiteral("id")).toString() == AId)
                return v.toObject();
        return QJsonObject();
    };
    EXPECT_TRUE(entryOf(1, id).isEmpty()) << "not subscribed yet";
    ASSERT_EQ(Libs->AddPublicLib(Tokens[1], id).Code, scOk);
    const QJsonObject sub = entryOf(1, id);
    ASSERT_FALSE(sub.isEmpty());
    EXPECT_EQ(sub.value(QStringLiteral("ownerEmail")).toString(), QStringLiteral("ann@example.org"));
    EXPECT_TRUE(sub.value(QStringLiteral("isPublic")).toBool());
    // The count includes Bob's own subscription.
    EXPECT_EQ(sub.value(QStringLiteral("SharedCount")).toInt(), 1);
    // The owner's list holds it once, as their own.
    EXPECT_EQ(entryOf(0, id).value(QStringLiteral("ownerEmail")).toString(), QStringLiteral("ann@example.org"));
    // The owner's list must not gain a second entry because somebody else subscribed.
    EXPECT_EQ(Libs->List(Tokens[0]).Payload.toObject()[QStringLiteral("libs")].toArray().size(), 1);
    // No longer public: the subscription is left out; unsubscribed: gone.
    ASSERT_TRUE(Libs->SetPublic(id, false));
    EXPECT_TRUE(entryOf(1, id).isEmpty());
    ASSERT_TRUE(Libs->SetPublic(id, true));
    // The library is public again at this point, so the missing entry that follows is due to
    // leaving and not to the library being private.
    ASSERT_EQ(Libs->RemovePublicLib(Tokens[1], id).Code, scOk);
    EXPECT_TRUE(entryOf(1, id).isEmpty());
}

} // namespace

} // namespace brimservice

namespace brimservice {
namespace {

// Sharing works only inside the owner's team. An account shared with may read and change the
// library but not pass it on, take it back or delete it, and it loses the library with the share
// or with its place in the team.
TEST_F(ServiceUserLibsTest, OnlyTheOwnerSharesAndTheAccountsSharedWithReadAndChangeTheLibrary)
{
    // Cat and Dan are registered here, beyond the fixture's two accounts. Cat needs a token
    // because she joins the team and later asks for the list of users.
    const TServiceResult cat =
        Core->Register(QStringLiteral("cat@example.org"), QStringLiteral("secret-1"), QString(), {}, {}, Client);
    const QString catToken = cat.Payload.toObject().value(QStringLiteral("sid")).toString();
    const qint64 catId = Store->AccountByEmail(QStringLiteral("cat@example.org"))->Id;
    const qint64 bobId = Store->AccountByEmail(QStringLiteral("bob@example.org"))->Id;
    // Dan never makes a call of his own, so his token is not kept and only the success of the
    // registration matters.
    ASSERT_EQ(Core->Register(QStringLiteral("dan@example.org"), QStringLiteral("secret-1"), QString(), {}, {}, Client).Code,
              scOk);
    // Ann's team holds Bob and Cat; Dan is in no team.
    const TServiceResult team = Teams->CreateTeam(QStringLiteral("Acme"), QStringLiteral("ann@example.org"));
    ASSERT_EQ(team.Code, scOk);
    // Sends one team request with the token and a single further field, which is all that joining
    // and removing a member need here.
    const auto teamCall = [&](const QString &AEndpoint, const QString &AToken, const QString &AName, const QString &AValue) {
        TServiceRequest request;
        request.Form = {{QStringLiteral("Token"), AToken}, {AName, AValue}};
        return Teams->Answer(AEndpoint, request, Client);
    };
    // The code returned when the team was created lets an account join it.
    for (const QString &token : {Tokens[1], catToken}) {
        ASSERT_EQ(teamCall(QStringLiteral("/team/join"), token, QStringLiteral("code"),
                           team.Payload.toObject()[QStringLiteral("code")].toString())
                      .Code,
                  scOk);
    }
    const QString id = Upload();
    // Goes through the service's endpoints with a form, while Share above all tests the call
    // behind them. The token and the library ID are added to each request, so callers pass only
    // the remaining fields.
    const auto answer = [&](const QString &AEndpoint, const QString &AToken, QList<QPair<QString, QString>> AForm) {
        TServiceRequest request;
        request.Form.append({QStringLiteral("Token"), AToken});
        request.Form.append({QStringLiteral("id"), id});
        request.Form.append(AForm);
        return Libs->Answer(AEndpoint, request, Client);
    };

    // Refusals change nothing.
    const struct
    {
        // The accounts to share with can be named in three ways: one address in Email, several
        // separated by commas in Emails, or account IDs in ToUsers.
        const char *Label;
        QString Token;
        QString Email, Emails, ToUsers;
        int Code;
    } refusals[] = {
        {"a stranger", Tokens[1], QStringLiteral("cat@example.org"), {}, {}, 404},
        {"no account", Tokens[0], QStringLiteral("nobody@example.org"), {}, {}, scFailed},
        {"an account outside the team", Tokens[0], QStringLiteral("dan@example.org"), {}, {}, scFailed},
        {"an account outside the team by ID", Tokens[0], {}, {},
         QString::number(Store->AccountByEmail(QStringLiteral("dan@example.org"))->Id), scFailed},
        {"the owner", Tokens[0], {}, QStringLiteral("ann@example.org"), {}, scFailed},
        {"one unknown in the list", Tokens[0], {}, QStringLiteral("bob@example.org,nobody@example.org"), {}, scFailed},
        {"an ID that is no number", Tokens[0], {}, {}, QStringLiteral("x"), scFailed},
        {"nobody", Tokens[0], {}, {}, {}, scFailed},
        {"no token", QString(), QStringLiteral("bob@example.org"), {}, {}, scRefused},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.Label);
        // Bob is in the team by now, but nothing has been shared with him. In the first row he is
        // a stranger to a private library and gets 404, not a refusal to share.
        const TServiceResult refused = Libs->Share(c.Token, id, c.Email, c.Emails, c.ToUsers);
        EXPECT_EQ(refused.Code, c.Code);
        // An unknown address and an account outside the team read alike.
        if (c.Code == scFailed && !c.Email.isEmpty()) {
            EXPECT_EQ(refused.Message, QStringLiteral("%1 is not a member of your team.").arg(c.Email));
        }
        // Bob is a valid member in the row with one unknown address, yet he must not get a share
        // either: a list is accepted as a whole or not at all.
        EXPECT_TRUE(Libs->SharedWith(id).isEmpty());
    }

    // The owner shares with Bob by e-mail; the reply names him.
    TServiceResult r = Libs->Share(Tokens[0], id, QStringLiteral("bob@example.org"), {}, {});
    ASSERT_EQ(r.Code, scOk) << r.Message.toStdString();
    // The ID and the address in the reply must belong to the same account, since the request gave
    // only the address.
    EXPECT_EQ(r.Payload.toObject()["user"].toObject()["id"].toInteger(), bobId);
    EXPECT_EQ(r.Payload.toObject()["user"].toObject()["email"].toString(), QStringLiteral("bob@example.org"));
    int count = -1;
    // The mark for a subscription is of no interest here, so null is passed for it.
    EXPECT_TRUE(UserLibSvcListed(Libs->List(Tokens[0]), id, nullptr, &count));
    EXPECT_EQ(count, 1) << "the owner's list counts the shares";
    ASSERT_TRUE(UserLibSvcListed(Libs->List(Tokens[1]), id));
    for (const QJsonValue &v : Libs->List(Tokens[1]).Payload.toObject()["libs"].toArray()) {
        if (v.toObject()["id"].toString() == id) {
            EXPECT_EQ(v.toObject()["ownerEmail"].toString(), QStringLiteral("ann@example.org"));
        }
    }

    // Bob reads, downloads and adds a component, but neither shares, takes
    // a share back nor deletes.
    EXPECT_EQ(Libs->Check(Tokens[1], id, QStringLiteral("1")).Code, scOk);
    EXPECT_EQ(Libs->Download(Tokens[1], id, Client).Code, scOk);
    r = Libs->Sync(Tokens[1], id, UserLibSvcIndex({{"a", false}, {"b", false}, {"c", false}, {"e", false}}), Client);
    ASSERT_EQ(r.Code, scOk);
    // An account shared with is asked for its new component, unlike a mere reader of a public
    // library, whose additions are ignored.
    EXPECT_EQ(UserLibSvcIds(r.Payload.toObject()["toUpload"]), QStringList{"e"});
    EXPECT_EQ(Libs->Patch(Tokens[1], id, UserLibSvcArchive({{"e", false}}, {"e"})).Code, scOk);
    // The uploaded a, b and c together with Bob's e.
    EXPECT_EQ(Libs->Components(id).size(), 4);
    // Bob can see the library now, so the answer is a failure and no longer the 404 he got as a
    // stranger.
    EXPECT_EQ(answer(QStringLiteral("/lib/share"), Tokens[1], {{QStringLiteral("emails"), QStringLiteral("cat@example.org")}}).Code,
              scFailed);
    EXPECT_EQ(answer(QStringLiteral("/lib/unshare"), Tokens[1], {{QStringLiteral("userID"), QString::number(bobId)}}).Code,
              scFailed);
    EXPECT_NE(Libs->Remove(Tokens[1], id).Code, scOk);
    // Cat is not in the list, so Bob's attempt to share left no trace, and his attempt to unshare
    // did not remove him.
    EXPECT_EQ(Libs->SharedWith(id), QList<qint64>{bobId});

    // Several by ID; both spellings of the member list answer "users".
    EXPECT_EQ(answer(QStringLiteral("/lib/share"), Tokens[0], {{QStringLiteral("toUsers"), QString::number(catId)}}).Code,
              scOk);
    for (const QString &endpoint : {QStringLiteral("/lib/sharedusers"), QStringLiteral("/lib/SharedUsers")}) {
        // Handles tells whether an endpoint belongs to this service, so both spellings have to be
        // known there and not only in Answer.
        ASSERT_TRUE(TUserLibService::Handles(endpoint));
        r = answer(endpoint, Tokens[0], {});
        ASSERT_EQ(r.Code, scOk);
        QStringList emails;
        for (const QJsonValue &v : r.Payload.toObject()["users"].toArray())
            emails << v.toObject()["email"].toString();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(emails, (QStringList{"bob@example.org", "cat@example.org"}));
    }
    // An account shared with may see who else has the library, not only the owner.
    EXPECT_EQ(answer(QStringLiteral("/lib/sharedusers"), catToken, {}).Code, scOk);

    // Taken back from Bob: the library is gone for him.
    EXPECT_EQ(answer(QStringLiteral("/lib/unshare"), Tokens[0], {{QStringLiteral("userID"), QString::number(bobId)}}).Code,
              scOk);
    EXPECT_EQ(Libs->Check(Tokens[1], id, QStringLiteral("1")).Code, 404);
    EXPECT_FALSE(UserLibSvcListed(Libs->List(Tokens[1]), id));
    // A share can be taken back by address as well as by account ID.
    EXPECT_EQ(answer(QStringLiteral("/lib/unshare"), Tokens[0], {{QStringLiteral("emails"), QStringLiteral("cat@example.org")}}).Code,
              scOk);
    EXPECT_TRUE(Libs->SharedWith(id).isEmpty());

    // A member removed from the team loses the share at once.
    ASSERT_EQ(Libs->Share(Tokens[0], id, QStringLiteral("bob@example.org"), {}, {}).Code, scOk);
    // Shows that the new share works, so that the 404 further down can only come from the removal
    // from the team.
    ASSERT_EQ(Libs->Check(Tokens[1], id, QStringLiteral("1")).Code, scOk);
    ASSERT_EQ(teamCall(QStringLiteral("/team/removemember"), Tokens[0], QStringLiteral("userID"), QString::number(bobId)).Code,
              scOk);
    // No request to unshare was sent: leaving the team is enough to end Bob's access.
    EXPECT_EQ(Libs->Check(Tokens[1], id, QStringLiteral("1")).Code, 404);
    EXPECT_FALSE(UserLibSvcListed(Libs->List(Tokens[1]), id));
    EXPECT_EQ(Libs->Remove(Tokens[1], id).Code, 404) << "another's private library is not there for him";

    // Deleting the library ends its shares.
    ASSERT_EQ(Libs->Share(Tokens[0], id, QStringLiteral("cat@example.org"), {}, {}).Code, scOk);
    // Cat still holds a share at this moment, so the empty list afterwards shows that the deletion
    // removed it.
    ASSERT_EQ(Libs->Remove(Tokens[0], id).Code, scOk);
    EXPECT_TRUE(Libs->SharedWith(id).isEmpty());
}

} // namespace

} // namespace brimservice
