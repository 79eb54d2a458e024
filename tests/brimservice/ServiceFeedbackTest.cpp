// Feedback with attachments, error reports and the update check's release
// file, through the service's HTTP face without sockets.
#include "FileStorage.h"
#include "ServiceCore.h"
#include "ServiceFeedback.h"
#include "ServiceHttp.h"
#include "ServiceStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs feedback submissions, error reports and the update check against a service built inside the
// test process. SetUp puts store, file storage, core and server on one temporary folder and
// registers an account, whose token later calls can send. Requests go through Call, which hands a
// built request to the server's Answer and returns the JSON of the reply; SendFeedback and Check
// shape the two common ones. What was kept is then read back through TFeedbackService on the same
// core, or from the file storage, so the checks do not rest on the reply alone.
class ServiceFeedbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        Store = brimservice::TServiceStore::OpenSqlite(Dir.filePath(QStringLiteral("db")), &error);
        ASSERT_TRUE(Store) << error.toStdString();
        Files = std::make_unique<brimservice::TFolderFileStorage>(Dir.filePath(QStringLiteral("files")));
        brimservice::TServiceSettings settings = brimservice::TServiceSettings::Load(*Store);
        // Password hashing is cut to 1,000 rounds, so that registering an account in each test's
        // SetUp costs little time.
        settings.Pbkdf2Iterations = 1000;
        // The core is given the store and the storage, and the server is given the core, which
        // fixes the order of construction. Registering comes after them, since it is itself a
        // request to the server.
        Core = std::make_unique<brimservice::TServiceCore>(*Store, *Files, settings);
        Server = std::make_unique<brimservice::TServiceHttpServer>(*Core);
        Server->SetPublicBase(QStringLiteral("http://127.0.0.1:8931"));
        // The update check finds release.json and the releases folder below this folder, where the
        // tests write them.
        Server->SetDataFolder(Dir.path());
        const QJsonObject r = Call("POST", "/v6/user/register", {}, "email=fb%40example.org&password=secret+1");
        Token = r.value(QStringLiteral("payload")).toObject().value(QStringLiteral("sid")).toString();
        ASSERT_FALSE(Token.isEmpty());
    }
    // Expects HTTP 200 whatever the outcome, because refusals are told by the code field in the
    // JSON body. A body that is no JSON object gives an empty object, which Code turns into -1.
    QJsonObject Call(const char *AMethod, const char *APath, const QByteArray &AQuery, const QByteArray &ABody,
                     const QByteArray &AContentType = "application/x-www-form-urlencoded", bool AWithToken = false)
    {
        brimservice::TServiceRequest r;
        r.Method = AMethod;
        r.Path = QLatin1String(APath);
        r.PeerAddress = QStringLiteral("127.0.0.1");
        r.Headers = {{"Host", "127.0.0.1:8931"}};
        if (AWithToken)
            r.Headers.append({"Authorization", "Bearer " + Token.toUtf8()});
        r.Parse(AQuery, AContentType, ABody);
        const brimservice::THttpReply reply = Server->Answer(r);
        EXPECT_EQ(reply.Status, 200);
        return QJsonDocument::fromJson(reply.Body).object();
    }
    // A multipart feedback body: description, contact, and a file of ABytes when given.
    QJsonObject SendFeedback(const QString &ADescription, const QByteArray *AFile, bool AWithToken = true)
    {
        QByteArray body;
        // A part is the boundary line, its header, a blank line and the value. The closing
        // boundary, with two dashes behind it, is added once after the last part.
        auto part = [&body](const QByteArray &AHead, const QByteArray &AValue) {
            body += "--XyZ\r\nContent-Disposition: form-data; " + AHead + "\r\n\r\n" + AValue + "\r\n";
        };
        part("name=\"description\"", ADescription.toUtf8());
        part("name=\"contact\"", "phone 123");
        if (AFile) {
            part("name=\"fileName\"", "notes.txt");
            part("name=\"file\"; filename=\"notes.txt\"", *AFile);
        }
        body += "--XyZ--\r\n";
        return Call("POST", "/v6/feedback/submit", {}, body, "multipart/form-data; boundary=XyZ", AWithToken);
    }
    // The file is closed when f leaves scope, so its content is on disk before the next Check
    // reads it.
    void WriteRelease(const QJsonObject &ARelease)
    {
        QFile f(Dir.filePath(QStringLiteral("release.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(ARelease).toJson());
    }
    QJsonObject Check(const char *AVersion)
    {
        return Call("GET", "/v6/software/checkNewerVersionForBrimupV2",
                    QByteArray("name=Brimlake&platform=linux&version=") + AVersion, {});
    }
    // A reply without a numeric code gives -1, so it cannot pass for the 0 of success.
    static int Code(const QJsonObject &AReply) { return AReply.value(QStringLiteral("code")).toInt(-1); }

    // Declared first and so destroyed last: the store and the files inside the folder are released
    // before it is deleted.
    QTemporaryDir Dir;
    std::unique_ptr<brimservice::TServiceStore> Store;
    std::unique_ptr<brimservice::TFolderFileStorage> Files;
    std::unique_ptr<brimservice::TServiceCore> Core;
    std::unique_ptr<brimservice::TServiceHttpServer> Server;
    QString Token;
};

TEST_F(ServiceFeedbackTest, DescriptionsOfElevenToNineHundredNinetyNineCharactersAreKept)
{
    struct Case
    {
        int Length;
        bool Kept;
    };
    // Two lengths just inside the range and two just outside it: 10 and 1000 are refused, 11 and
    // 999 are kept, which leaves the two records counted below.
    for (const Case c : {Case{10, false}, Case{11, true}, Case{999, true}, Case{1000, false}}) {
        EXPECT_EQ(Code(SendFeedback(QString(c.Length, u'x'), nullptr)) == 0, c.Kept) << c.Length;
    }
    brimservice::TFeedbackService feedback(*Core);
    // The size is asserted before the records are indexed, since a shorter list would make the
    // accesses below invalid.
    ASSERT_EQ(feedback.Records().size(), 2);
    EXPECT_EQ(feedback.Records()[0].Email, QStringLiteral("fb@example.org"));
    EXPECT_EQ(feedback.Records()[0].Contact, QStringLiteral("phone 123"));
    EXPECT_TRUE(feedback.Records()[0].AttachmentKey.isEmpty());
}

TEST_F(ServiceFeedbackTest, FeedbackNeedsASignedInAccount)
{
    EXPECT_EQ(Code(SendFeedback(QString(20, u'x'), nullptr, false)), brimservice::scRefused);
    EXPECT_TRUE(brimservice::TFeedbackService(*Core).Records().isEmpty());
}

TEST_F(ServiceFeedbackTest, AttachmentsAreStoredUpToTenMegabytes)
{
    const QByteArray small("attached text");
    EXPECT_EQ(Code(SendFeedback(QStringLiteral("The canvas flickers when zooming."), &small)), 0);
    // One byte over the limit, the smallest size that has to be refused.
    const QByteArray large(int(brimservice::TFeedbackService::MaxAttachmentBytes + 1), 'a');
    const QJsonObject refused = SendFeedback(QStringLiteral("A second report with a large file."), &large);
    EXPECT_EQ(Code(refused), brimservice::scFailed);
    EXPECT_TRUE(refused.value(QStringLiteral("message")).toString().contains(QStringLiteral("10 MB")));

    const QList<brimservice::TFeedbackRecord> records = brimservice::TFeedbackService(*Core).Records();
    // One record, not two: a refused attachment takes the whole feedback with it, description
    // included.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].AttachmentName, QStringLiteral("notes.txt"));
    EXPECT_EQ(records[0].AttachmentBytes, small.size());
    EXPECT_EQ(Files->Get(records[0].AttachmentKey).value_or(QByteArray()), small);
}

TEST_F(ServiceFeedbackTest, ErrorReportsAreKeptWithTheirFields)
{
    EXPECT_EQ(Code(Call("POST", "/v6/feedback/error", {},
                        "version=3.6.1.6&Email=fb%40example.org&error=Access+violation%0Aat+line+2&system=Linux")),
              0);
    const QList<brimservice::TFeedbackRecord> records = brimservice::TFeedbackService(*Core).Records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].Kind, QStringLiteral("error"));
    EXPECT_EQ(records[0].Description, QStringLiteral("Access violation"));
    const QJsonObject details = QJsonDocument::fromJson(records[0].Details.toUtf8()).object();
    EXPECT_EQ(details.value(QStringLiteral("system")).toString(), QStringLiteral("Linux"));
    // The address stays out of the details, while a field such as system is kept there as JSON.
    EXPECT_FALSE(details.contains(QStringLiteral("Email")));
}

TEST_F(ServiceFeedbackTest, UpdateCheckOffersOnlyANewerRelease)
{
    // Without a release file the client hears its own version.
    QJsonObject reply = Check("3.6.1.6");
    EXPECT_EQ(Code(reply), 0);
    EXPECT_EQ(reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("version")).toString(),
              QStringLiteral("3.6.1.6"));

    WriteRelease(QJsonObject{
        {"version", "3.7.0.2"},
        {"message", "Brimlake 3.7 is here"},
        {"pageURL", "https://brimlake.example/download"},
        {"stars", 4},
        {"secretNote", "not for clients"},
        {"newerVersions", QJsonArray{QJsonObject{{"version", "3.6.2.0"}, {"addTime", "2026-10-01T08:00:00Z"}},
                                     QJsonObject{{"version", "3.7.0.2"}, {"addTime", "2026-12-01T08:00:00Z"}}}}});
    struct Case
    {
        const char *Asked;
        const char *Answered;
        int NewerCount;
    };
    for (const Case c : {Case{"3.6.1.6", "3.7.0.2", 2}, Case{"3.6.10.0", "3.7.0.2", 1}, Case{"3.7.0.2", "3.7.0.2", 0},
                         Case{"3.10", "3.10", 0}, Case{"junk", "junk", 0}}) {
        reply = Check(c.Asked);
        const QJsonObject value = reply.value(QStringLiteral("payload")).toObject();
        EXPECT_EQ(value.value(QStringLiteral("version")).toString(), QLatin1String(c.Answered)) << c.Asked;
        EXPECT_EQ(value.value(QStringLiteral("newerVersions")).toArray().size(), c.NewerCount) << c.Asked;
        // The release file holds this field, so its absence shows that the payload is not a plain
        // copy of the file.
        EXPECT_FALSE(value.contains(QStringLiteral("secretNote")));
    }
    // The message stands at the top of the reply, beside the payload and not inside it.
    EXPECT_EQ(Check("3.6.1.6").value(QStringLiteral("message")).toString(), QStringLiteral("Brimlake 3.7 is here"));
}

// The release names an installer per platform: a client of that platform
// gets its address on the service with the digests the service computed;
// other platforms and names outside the releases folder get nothing.
TEST_F(ServiceFeedbackTest, TheCheckOffersThePlatformsInstallerWithItsDigests)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("releases")));
    const QByteArray installer = QByteArray("installer bytes ").repeated(1000);
    {
        QFile f(Dir.filePath(QStringLiteral("releases/brimlake-3.7.0.0.tar.gz")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(installer);
    }
    // The windows entry points at a file that does exist, one level above the releases folder, so
    // a plain lookup of that path would find it.
    WriteRelease(QJsonObject{{"version", "3.7.0.0"},
                             {"pageURL", "https://brimlake.example/download"},
                             {"files", QJsonObject{{"linux", "brimlake-3.7.0.0.tar.gz"}, {"windows", "../release.json"}}}});
    const QJsonObject value = Check("3.6.1.6").value(QStringLiteral("payload")).toObject();
    EXPECT_EQ(value.value(QStringLiteral("downloadURL")).toString(),
              QStringLiteral("http://127.0.0.1:8931/release/brimlake-3.7.0.0.tar.gz"));
    EXPECT_EQ(value.value(QStringLiteral("MD5")).toString(),
              QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(value.value(QStringLiteral("SHA256")).toString(),
              QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()));

    // Built by hand instead of through Call, since the reply is the installer's bytes and not
    // JSON.
    brimservice::TServiceRequest r;
    r.Method = "GET";
    r.Path = QStringLiteral("/release/brimlake-3.7.0.0.tar.gz");
    r.PeerAddress = QStringLiteral("127.0.0.1");
    brimservice::THttpReply reply = Server->Answer(r);
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.BodyBytes(), installer);
    // A climb out of the folder, a name that exists one level up, a hidden name and an empty one:
    // 404 for each.
    for (const char *refused : {"/release/../release.json", "/release/release.json", "/release/.hidden", "/release/"}) {
        r.Path = QLatin1String(refused);
        EXPECT_EQ(Server->Answer(r).Status, 404) << refused;
    }
    // Another platform: no installer of this service; an up-to-date client: none at all.
    const QJsonObject windows = Call("GET", "/v6/software/checkNewerVersionForBrimupV2",
                                     "name=Brimlake&platform=windows&version=3.6.1.6", {})
                                    .value(QStringLiteral("payload"))
                                    .toObject();
    EXPECT_FALSE(windows.contains(QStringLiteral("downloadURL")));
    EXPECT_FALSE(windows.contains(QStringLiteral("SHA256")));
    EXPECT_FALSE(Check("3.7.0.0").value(QStringLiteral("payload")).toObject().contains(QStringLiteral("downloadURL")));
}

} // namespace
