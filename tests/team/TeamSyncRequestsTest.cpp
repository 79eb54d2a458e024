// The team project request layers against a recording stand-in of the
// service: what each request sends, how replies and faults reach the
// callbacks, and that hostile or broken downloads never reach a project file.
#include "cloud/UPublishManager.h"
#include "support/UserInput.h"
#include "pcommon/pages/UBrimZipFile.h"
#include "preview/FormReleaseAlert.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"
#include "team/projects/UEnterpriseSyncManager.h"
#include "team/sync/UEnterpriseSync.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <zlib.h>

#include <optional>

namespace {

using brim::test::ServiceStandIn;
using brim::test::TStandInReply;

// The same ID names the page in the local project and in the packages. Both therefore have an
// entry "BBX/<ID>.bbx", and merging a package replaces that page instead of adding a second one.
const QString KTsrPage = QStringLiteral("6B1D2F9A-0C1E-4F55-9C11-00000000000A");

// A ZIP archive written by hand (stored entries), so that entry names a
// proper writer refuses can be tried.
QByteArray TsrRawZip(const QList<QPair<QByteArray, QByteArray>> &AEntries)
{
    // Local headers and data go straight into out, while the matching directory records gather in
    // central. The directory has to follow the last entry, so one pass over the entries fills both
    // buffers and central is appended after the loop.
    QByteArray out, central;
    // ZIP numbers are little-endian, so the low byte goes first whatever the byte order of the
    // machine.
    const auto u16 = [](QByteArray &AOut, quint16 AValue) {
        AOut.append(char(AValue & 0xFF));
        AOut.append(char(AValue >> 8));
    };
    // The low half goes first: 0x04034b50 becomes the bytes 50 4B 03 04, which is "PK" followed by
    // 3 and 4.
    const auto u32 = [&u16](QByteArray &AOut, quint32 AValue) {
        u16(AOut, quint16(AValue & 0xFFFF));
        u16(AOut, quint16(AValue >> 16));
    };
    for (const auto &[name, data] : AEntries) {
        // Both the local header and the directory record carry this checksum. It has to be the
        // true one, or a reader that checks it would refuse the archive for its data, and the
        // tests on names would prove nothing.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        // Taken before the header is appended, so that it points at the entry's signature. In
        // TsrProject the first entry starts at 0 and the second at 65: a 30-byte header, the 8
        // bytes of "Main.blk" and 27 bytes of data.
        const quint32 offset = quint32(out.size());
        // The local header has 30 fixed bytes before the name. Version 20 means 2.0, and the zeros
        // that follow stand for no flags, method "stored", and an empty time and date. As nothing
        // is compressed, the packed and unpacked sizes are both the data size.
        u32(out, 0x04034b50);
        u16(out, 20);
        u16(out, 0);
        u16(out, 0);
        u16(out, 0);
        u16(out, 0);
        u32(out, crc);
        u32(out, quint32(data.size()));
        u32(out, quint32(data.size()));
        // The length counts bytes, not characters, and the field has 16 bits. The name itself is
        // written exactly as given, without any check, which is what lets "../x" or a backslash
        // into the archive.
        u16(out, quint16(name.size()));
        u16(out, 0);
        out += name;
        out += data;
        // The directory record repeats the values of the local header and must agree with them.
        // The differences are a second version field in front, and at the end the comment length,
        // disk number, attributes and the offset of the local header, which make 46 bytes before
        // the name.
        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, crc);
        u32(central, quint32(data.size()));
        u32(central, quint32(data.size()));
        u16(central, quint16(name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += name;
    }
    // Read before central is appended, because the closing record has to say where the directory
    // starts, not where it ends.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    // The end record is 22 bytes long and comes last; readers look for it from the end of the
    // file. The entry count appears twice, for this disk and for the whole archive, and the last
    // zero says that no comment follows.
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint16(AEntries.size()));
    u16(out, quint16(AEntries.size()));
    u32(out, quint32(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

QByteArray TsrProject(const QByteArray &APage)
{
    // The smallest archive the tests use as a project: the main entry and one page. Both names are
    // ones that IsPackageEntryName accepts, so the result can also be served as a valid package.
    // APage need not be XML; some tests pass a single letter.
    return TsrRawZip({{"Main.blk", "<project><pages/></project>"}, {("BBX/" + KTsrPage + ".bbx").toUtf8(), APage}});
}

// Gives each test its own service, folder and sync object. Requests answer through callbacks while
// QTest::qWaitFor runs the event loop, so a test has to wait for the answer before it reads the
// result or lets the locals captured by reference go out of scope.
class TeamSyncRequestsTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no request goes out when the
    // service did not start. The token is set through a static call and therefore outlasts the
    // fixture until TearDown empties it.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        ASSERT_TRUE(Dir.isValid());
        UHttpUtilsEx::SetToken(QStringLiteral("sync-token"));
    }
    // Runs even when an assertion ended the test body early. The token, the settings provider and
    // the address table are not members of the fixture, so without this step they would carry over
    // into the next test in the same process.
    void TearDown() override
    {
        UHttpUtilsEx::SetToken(QString());
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    // Adds the version prefix that the expected paths share: Api("/coprojectsync/pull") gives
    // "/v6/coprojectsync/pull".
    QString Api(const char *APath) const { return QStringLiteral("/v6") + QLatin1String(APath); }
    // Returns the full path in the temporary folder. Calling it again with the same name puts the
    // file back to known content, which the loops over rows rely on. It uses EXPECT because ASSERT
    // needs a function that returns void.
    QString File(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = Dir.filePath(AName);
        EXPECT_TRUE(brim::test::WriteFile(path, ABytes));
        return path;
    }
    // A pull whose reply hands out APackage; a received package is merged
    // into AProjectFile the way the sync of the open project does.
    TEnterpriseCallBackInfo PullInto(const QString &AProjectFile, const QByteArray &APackage, bool *AIsIndex = nullptr)
    {
        // The package is captured by value, because the handler stays registered after this
        // function has returned and its parameter is gone.
        Server.On(QStringLiteral("/pkg"), [APackage](const auto &) {
            return TStandInReply{200, "application/zip", APackage};
        });
        // Stays empty until the callback has run, which tells "no answer yet" apart from an answer
        // with code 0.
        std::optional<TEnterpriseCallBackInfo> result;
        Sync.GetPages(&Owner, QStringLiteral("p1"), QString(), QStringLiteral("mine"), 3,
                      File(QStringLiteral("diff.json"), "{}"),
                      [&](QBuffer *AStream, bool AIndex, const TEnterpriseCallBackInfo &AInfo) {
                          // Set for failures too, so a caller can pass a starting value opposite
                          // to the expected one and see that the callback really reported it.
                          if (AIsIndex)
                              *AIsIndex = AIndex;
                          // Without a stream there is nothing to merge and the project file is not
                          // opened for writing. The byte comparisons after a refused package rest
                          // on this: had a stream arrived, the file would have been rewritten.
                          if (AStream) {
                              // The project's entries go in first and the package's second.
                              // QMap::insert replaces the value of an existing key, so the package
                              // wins for a shared name, while entries found only in the project
                              // are kept.
                              QMap<QString, QByteArray> entries;
                              TBrimZipFile own;
                              own.Open(brim::test::ReadFile(AProjectFile), false);
                              for (const QString &n : own.FileNames())
                                  entries.insert(n, own.Read(n));
                              own.Discard();
                              TBrimZipFile pkg;
                              pkg.Open(AStream->data(), false);
                              for (const QString &n : pkg.FileNames())
                                  entries.insert(n, pkg.Read(n));
                              pkg.Discard();
                              // The merged archive is built in memory from an empty one, and Close
                              // hands back its bytes. The project file is thus replaced in one
                              // write, after both sources have been read and released.
                              TBrimZipFile out;
                              out.Open(QByteArray(), true);
                              for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                                  out.Write(it.key(), it.value());
                              brim::test::WriteFile(AProjectFile, out.Close());
                          }
                          result = AInfo;
                      });
        // Runs the event loop for up to 60 seconds and returns as soon as the callback has set the
        // result.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
        // The code -1 is one that no test expects, so a timeout also fails the caller's comparison
        // and cannot pass for an answer of the service.
        return result.value_or(TEnterpriseCallBackInfo{-1, {}});
    }

    // Members are destroyed in reverse order: the sync object goes first and the service last, so
    // Sync does not outlive the owner, the folder or the service its requests point to.
    ServiceStandIn Server;
    QObject Owner;
    QTemporaryDir Dir;
    TBrimEnterpriseSync Sync;
};

// Each package pairs a valid page with one entry from the table. A single bad name must make the
// whole package fail; taking the good page and skipping the bad one would change the project and
// break the comparison.
TEST_F(TeamSyncRequestsTest, HostilePackagesLeaveTheProjectByteIdentical)
{
    // With the index empty, the patch address is the one left to download. The reply is registered
    // once for all rows, since PullInto changes what "/pkg" delivers, not the address.
    Server.OnEnvelope(Api("/coprojectsync/pull"), QJsonObject{{"patch", QString(Server.BaseURL() + QStringLiteral("/pkg"))}, {"index", ""}});
    struct THostileRow
    {
        QByteArray Name;
        bool Taken;
    };
    // The names climb out of the folder, start at the root, hide the climb behind backslashes
    // although prefix and suffix fit, or lie in an unknown folder. The last row repeats the valid
    // name and is taken, which shows that the others fail for their names and not for the
    // handwritten archive.
    const THostileRow rows[] = {
        {"../x", false},
        {("BBX/../../y"), false},
        {"/abs", false},
        {"BBX/..\\..\\z.bbx", false},
        {"Other/readme.txt", false},
        {("BBX/" + KTsrPage + ".bbx").toUtf8(), true},
    };
    for (const THostileRow &row : rows) {
        // Written afresh for each row, so that no row starts from what an earlier one left behind.
        const QString project = File(QStringLiteral("project.bl"), TsrProject("<page>mine</page>"));
        const QByteArray before = brim::test::ReadFile(project);
        const TEnterpriseCallBackInfo r =
            PullInto(project, TsrRawZip({{("BBX/" + KTsrPage + ".bbx").toUtf8(), "<page>theirs</page>"},
                                         {row.Name, "hostile"}}));
        if (row.Taken) {
            EXPECT_EQ(r.Code, 0) << row.Name.constData();
            EXPECT_NE(brim::test::ReadFile(project), before) << "a package of layout names is taken";
        } else {
            // A bad entry name is reported like a failed download: code 1 with the fixed text,
            // although the transfer itself ended with status 200.
            EXPECT_EQ(r.Code, 1) << row.Name.constData();
            EXPECT_EQ(r.ServerMessage, QStringLiteral("Failed to download file.")) << row.Name.constData();
            EXPECT_EQ(brim::test::ReadFile(project), before) << row.Name.constData();
        }
    }
    // Not an archive at all.
    const QString project = File(QStringLiteral("project.bl"), TsrProject("<page>mine</page>"));
    const QByteArray before = brim::test::ReadFile(project);
    EXPECT_EQ(PullInto(project, "not a zip").Code, 1);
    EXPECT_EQ(brim::test::ReadFile(project), before);
}

TEST_F(TeamSyncRequestsTest, PackageEntryNames)
{
    // The check is static and works on the name alone. "main.blk" fails on its case, "BBX/a/b.bbx"
    // on the extra folder, and "BBX/...bbx" because ".." is left once the ".bbx" suffix is
    // removed. In the two ID folders other file types pass, but not ".." or a backslash.
    const struct
    {
        QString Name;
        bool Ok;
    } rows[] = {
        {QStringLiteral("Main.blk"), true},
        {QStringLiteral("BBX/") + KTsrPage + QStringLiteral(".bbx"), true},
        {QStringLiteral("Master/") + KTsrPage + QStringLiteral(".bbx"), true},
        {QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/picture.png"), true},
        {QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/") + KTsrPage + QStringLiteral(".png"), true},
        {QStringLiteral("main.blk"), false},
        {QStringLiteral("BBX/a/b.bbx"), false},
        {QStringLiteral("BBX/x.txt"), false},
        {QStringLiteral("BBX/...bbx"), false},
        {QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/.."), false},
        {QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/a\\b"), false},
        {QStringLiteral("C:/x"), false},
        {QString(), false},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(TBrimEnterpriseSync::IsPackageEntryName(r.Name), r.Ok) << r.Name.toStdString();
    }
}

TEST_F(TeamSyncRequestsTest, PullAndMergeRepliesChooseThePatchOrTheIndex)
{
    // An empty patch: the index is downloaded and reported as an index.
    Server.OnEnvelope(Api("/coprojectsync/pull"), QJsonObject{{"patch", ""}, {"index", QString(Server.BaseURL() + QStringLiteral("/index"))}});
    Server.On(QStringLiteral("/index"), [](const auto &) {
        return TStandInReply{200, "application/xml", "<project><pages/></project>"};
    });
    // Its being set is the signal that ends the wait, so it has to start empty rather than false.
    std::optional<bool> isIndex;
    std::optional<QByteArray> bytes;
    Sync.GetPages(&Owner, QStringLiteral("p1"), QString(), QStringLiteral("theirs"), 2,
                  File(QStringLiteral("d.json"), "{}"),
                  [&](QBuffer *AStream, bool AIndex, const TEnterpriseCallBackInfo &AInfo) {
                      EXPECT_EQ(AInfo.Code, 0);
                      isIndex = AIndex;
                      // The bytes are copied inside the callback because they are compared after
                      // the wait. A missing stream becomes an empty array, which fails the
                      // comparison instead of crashing the test.
                      bytes = AStream ? AStream->data() : QByteArray();
                  });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isIndex.has_value(); }, 60000));
    EXPECT_TRUE(*isIndex);
    EXPECT_EQ(*bytes, QByteArray("<project><pages/></project>"));
    // The form fields, in order.
    std::vector<QByteArray> names;
    // The first recorded request is the pull itself; the download of the index comes after it. The
    // comparison is on a vector, so a changed order of the form fields fails as well as a missing
    // one.
    for (const auto &part : Server.Requests().front().Parts())
        names.push_back(part.Name);
    EXPECT_EQ(names, (std::vector<QByteArray>{"id", "message", "baseVersion", "choose", "diff"}));

    // A patch is downloaded alone.
    const QString project = File(QStringLiteral("p.bl"), TsrProject("<page>a</page>"));
    // Starts as true, so the later EXPECT_FALSE holds only if the callback has reported a patch.
    bool patchIsIndex = true;
    // Both addresses are given this time, so the test shows that the patch takes precedence and
    // not merely that it is used when it stands alone.
    Server.OnEnvelope(Api("/coprojectsync/pull"), QJsonObject{{"patch", QString(Server.BaseURL() + QStringLiteral("/pkg"))},
                                                              {"index", QString(Server.BaseURL() + QStringLiteral("/index"))}});
    // The first half of the test did fetch "/index". Without clearing the record, the loop below
    // would find that old request and fail.
    Server.ClearRequests();
    EXPECT_EQ(PullInto(project, TsrProject("<page>b</page>"), &patchIsIndex).Code, 0);
    EXPECT_FALSE(patchIsIndex);
    for (const auto &r : Server.Requests()) {
        EXPECT_NE(r.Path, QStringLiteral("/index"));
    }

    // A merge with no patch file sends no file part; with one, it does.
    Server.OnEnvelope(Api("/coprojectsync/merge"), QJsonValue(), 9, QStringLiteral("Refused by the service."));
    // The refusal is the same in both rounds; what differs is the request. An empty patch path has
    // to leave the "file" part out entirely, and the count of 0 or 1 also rules out sending it
    // twice.
    for (const bool withPatch : {false, true}) {
        Server.ClearRequests();
        std::optional<TEnterpriseCallBackInfo> merged;
        const QString patch = withPatch ? File(QStringLiteral("patch.zip"), TsrProject("x")) : QString();
        Sync.Merge(&Owner, QStringLiteral("p1"), QString(), QStringLiteral("mine"), 2,
                   File(QStringLiteral("d.json"), "{}"), patch,
                   [&](QBuffer *AStream, bool, const TEnterpriseCallBackInfo &AInfo) {
                       EXPECT_EQ(AStream, nullptr);
                       merged = AInfo;
                   });
        ASSERT_TRUE(QTest::qWaitFor([&] { return merged.has_value(); }, 60000));
        EXPECT_EQ(merged->Code, 9) << "the service's refusal keeps its code";
        EXPECT_EQ(merged->ServerMessage, QStringLiteral("Refused by the service."));
        std::vector<QByteArray> parts;
        for (const auto &part : Server.Last().Parts())
            parts.push_back(part.Name);
        EXPECT_EQ(std::count(parts.begin(), parts.end(), QByteArray("file")), withPatch ? 1 : 0);
    }
}

TEST_F(TeamSyncRequestsTest, PushCheckAndLockReplies)
{
    const QString project = File(QStringLiteral("push.bl"), TsrProject("p"));
    // One reply of the push request and the result the caller should get for it.
    struct TPushRow
    {
        const char *Name;
        QJsonValue Payload;
        int Code;
        QString Message;
    };
    Server.On(QStringLiteral("/index"), [](const auto &) {
        return TStandInReply{200, "application/xml", "<project><pages/></project>"};
    });
    // A push counts as done only when the reply names an index address and the index behind it can
    // be read as XML. The first three rows each break one step and end in the same code 1 and
    // fixed text, even though the service itself answered without an error.
    const TPushRow pushRows[] = {
        {"no index address", QJsonObject{{"projectID", "abc"}}, 1, QStringLiteral("Failed to upload file.")},
        {"no payload", QJsonValue(), 1, QStringLiteral("Failed to upload file.")},
        {"an index that is no XML", QJsonObject{{"projectID", "abc"}, {"indexURL", QString(Server.BaseURL() + QStringLiteral("/bad"))}}, 1,
         QStringLiteral("Failed to upload file.")},
        {"complete", QJsonObject{{"projectID", "abc"}, {"indexURL", QString(Server.BaseURL() + QStringLiteral("/index"))}}, 0,
         QStringLiteral("Sync successfully.")},
    };
    // Served with status 200, so the transfer succeeds and the content alone can cause the
    // refusal.
    Server.On(QStringLiteral("/bad"), [](const auto &) { return TStandInReply{200, "text/plain", "<<<"}; });
    for (const TPushRow &row : pushRows) {
        Server.OnEnvelope(Api("/coprojectsync/push"), row.Payload);
        std::optional<TEnterpriseCallBackInfo> pushed;
        QString id;
        Sync.Push(&Owner, QStringLiteral("c"), project,
                  [&](const QString &AID, QBuffer *AStream, const TEnterpriseCallBackInfo &AInfo) {
                      // Ties the stream to the code: a buffer comes with code 0 and a null pointer
                      // with a failure, so a receiver has to test one of them before it reads.
                      EXPECT_EQ(AStream != nullptr, AInfo.Code == 0) << row.Name;
                      id = AID;
                      pushed = AInfo;
                  });
        ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.has_value(); }, 60000)) << row.Name;
        EXPECT_EQ(pushed->Code, row.Code) << row.Name;
        EXPECT_EQ(pushed->ServerMessage, row.Message) << row.Name;
    }

    // The check: code 2 without a payload comes through as it is.
    Server.OnEnvelope(Api("/coprojectsync/check"), QJsonValue(), 2, QStringLiteral("Up to date."));
    std::optional<TEnterpriseCallBackInfo> checked;
    QString uploaded;
    bool publishKept = false;
    Sync.Check(
        &Owner, project, QStringLiteral("p1"),
        [&](const TSyncCheckInfo &AInfo, const QString &AFile, const TEnterpriseCallBackInfo &AResult,
            const TBrimEnterpriseSync::TPublishProc &APublish) {
            // With no payload the record keeps its defaults: base version 0 and no conflict. The
            // caller still gets the project's path and a usable publish procedure, because code 2
            // is an answer and not a failed transfer.
            EXPECT_EQ(AInfo.BaseVersion, 0);
            EXPECT_FALSE(AInfo.PageHasConflict());
            uploaded = AFile;
            publishKept = bool(APublish);
            checked = AResult;
        },
        [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return checked.has_value(); }, 60000));
    EXPECT_EQ(checked->Code, 2);
    EXPECT_EQ(uploaded, project);
    EXPECT_TRUE(publishKept);

    // Locks: a refusal of the service keeps its text; a transfer failure gets
    // the fixed text; the IDs sent come back either way. A lock list with a
    // non-zero code is an empty list.
    Server.OnEnvelope(Api("/coprojectlock/lock"), QJsonValue(), 1, QStringLiteral("Held by someone."));
    Server.On(Api("/coprojectlock/freelock"), [](const auto &) { return TStandInReply{500, "text/plain", "down"}; });
    // Both rounds end in code 1 for different reasons: locking is refused inside a proper reply,
    // unlocking fails with HTTP status 500. The message is what tells them apart.
    for (const bool lock : {true, false}) {
        std::optional<TEnterpriseCallBackInfo> r;
        QString ids;
        const auto done = [&](const QString &AIDs, const TEnterpriseCallBackInfo &AInfo) {
            ids = AIDs;
            r = AInfo;
        };
        if (lock)
            Sync.LockPage(&Owner, QStringLiteral("p1"), QStringLiteral("a,b"), done);
        else
            Sync.UnLockPage(&Owner, QStringLiteral("p1"), QStringLiteral("a,b"), done);
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.has_value(); }, 60000));
        EXPECT_EQ(ids, QStringLiteral("a,b"));
        EXPECT_EQ(r->Code, 1);
        EXPECT_EQ(r->ServerMessage, lock ? QStringLiteral("Held by someone.") : QStringLiteral("Failed to end editing."));
    }
    // The last request at this point is the unlock, sent while SetUp's token was in force.
    EXPECT_EQ(Server.Last().QueryValue(QStringLiteral("Token")), QString()) << "the token never goes in the address";
    // Here the locks stand beside the code at the top level, not in a payload, so the body is
    // written out by hand. It does hold one lock, so a count of 0 shows that the list was dropped
    // because of code 3.
    Server.On(Api("/coprojectlock/getlocks"), [](const auto &) {
        return TStandInReply{200, "application/json",
                             R"({"code":3,"message":"No.","locks":[{"pageID":"x","userID":1}]})"};
    });
    std::optional<int> count;
    Sync.GetPagesLockInfo(&Owner, QStringLiteral("p1"),
                          [&](const QList<TEnterprisePageLockInfo> &AList, const TEnterpriseCallBackInfo &AInfo) {
                              EXPECT_EQ(AInfo.Code, 3);
                              count = int(AList.size());
                          });
    ASSERT_TRUE(QTest::qWaitFor([&] { return count.has_value(); }, 60000));
    EXPECT_EQ(*count, 0);
}

TEST_F(TeamSyncRequestsTest, AnInterruptedRevisionDownloadLeavesAnExistingFileUntouched)
{
    const QByteArray good = TsrProject("<page>revision 2</page>");
    struct TDownloadRow
    {
        const char *Name;
        TStandInReply Reply;
        bool Ok;
    };
    // The cut archive has lost its end record, which TsrRawZip writes last. The cut, foreign and
    // empty bodies arrive with status 200, so for them the content has to be checked before the
    // target is touched; the status alone would let them through.
    const TDownloadRow rows[] = {
        {"cut off half way", {200, "application/octet-stream", good.left(good.size() / 2)}, false},
        {"a server error", {500, "text/plain", "down"}, false},
        {"an archive that is no project", {200, "application/zip", TsrRawZip({{"a.txt", "a"}})}, false},
        {"empty", {200, "application/octet-stream", QByteArray()}, false},
        {"complete", {200, "application/octet-stream", good}, true},
    };
    for (const TDownloadRow &row : rows) {
        // Capturing the row by reference is enough here, since the table lives until the end of
        // the test and the handler is replaced in each round.
        Server.On(QStringLiteral("/rev"), [&row](const auto &) { return row.Reply; });
        const QString target = File(QStringLiteral("revision.bl"), TsrProject("<page>revision 1</page>"));
        const QByteArray before = brim::test::ReadFile(target);
        // Success fills one and failure the other. Waiting for either lets a wrong outcome show up
        // at once in the checks below instead of as a timeout.
        std::optional<QString> saved, failed;
        (new TSyncManager)->DownloadHistoryVersion(
            &Owner, target, QString(Server.BaseURL() + QStringLiteral("/rev")), [&](const QString &AFile) { saved = AFile; }, {},
            [&](const QString &AText) { failed = AText; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved || failed; }, 60000)) << row.Name;
        if (row.Ok) {
            EXPECT_EQ(saved.value_or(QString()), target) << row.Name;
            EXPECT_EQ(brim::test::ReadFile(target), good) << row.Name;
        } else {
            EXPECT_EQ(failed.value_or(QString()), QStringLiteral("File download failed")) << row.Name;
            EXPECT_EQ(brim::test::ReadFile(target), before) << row.Name;
        }
        // The target is the one file this test creates in the folder, so a count above 1 would be
        // a partial or temporary download left behind.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 1) << "nothing is left beside the target";
        // The in-memory revision download checks the same way.
        std::optional<bool> ok;
        (new TSyncManager)->DownloadRevision(
            &Owner, target, QString(Server.BaseURL() + QStringLiteral("/rev")),
            [&](QBuffer *AStream, const QString &APath) {
                EXPECT_EQ(APath, target);
                EXPECT_EQ(AStream->data(), good);
                ok = true;
            },
            {}, [&](const QString &) { ok = false; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 60000)) << row.Name;
        EXPECT_EQ(*ok, row.Ok) << row.Name;
    }
}

TEST_F(TeamSyncRequestsTest, OnlyWebAddressesOfARevisionAreFetched)
{
    // A reply naming a local file must not copy that file into the project.
    const QString local = File(QStringLiteral("local.bl"), TsrProject("<page>not from the service</page>"));
    // A file address, a scheme other than HTTP, and a path with no scheme or host at all.
    for (const QString &address : {QUrl::fromLocalFile(local).toString(), QString(QStringLiteral("ftp://127.0.0.1/x.bl")),
                                   QString(QStringLiteral("/abs/x.bl"))}) {
        const QString target = File(QStringLiteral("revision.bl"), TsrProject("<page>revision 1</page>"));
        const QByteArray before = brim::test::ReadFile(target);
        std::optional<QString> saved, failed;
        (new TSyncManager)->DownloadHistoryVersion(
            &Owner, target, address, [&](const QString &AFile) { saved = AFile; }, {},
            [&](const QString &AText) { failed = AText; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved || failed; }, 60000)) << address.toStdString();
        EXPECT_FALSE(saved) << address.toStdString();
        EXPECT_EQ(brim::test::ReadFile(target), before) << address.toStdString();
        std::optional<bool> ok;
        (new TSyncManager)->DownloadRevision(
            &Owner, target, address, [&](QBuffer *, const QString &) { ok = true; }, {},
            [&](const QString &) { ok = false; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 60000)) << address.toStdString();
        EXPECT_FALSE(*ok) << address.toStdString();
    }
}

TEST_F(TeamSyncRequestsTest, ProjectRequests)
{
    // Publishing flips the state and takes the top-level fields.
    TProjectInfo project;
    project.SetID(QStringLiteral("p1"));
    // The fields sit beside the code instead of in a payload, so the reply is written out in full.
    Server.On(Api("/coprojectsync/publish"), [](const auto &) {
        return TStandInReply{200, "application/json",
                             R"({"code":0,"message":"","Key":"K1","ShareURL":"https://s/1","Password":"pw","URL":"https://q/1"})"};
    });
    Server.OnEnvelope(Api("/coprojectsync/unpublish"), QJsonValue());
    for (const bool published : {true, false}) {
        bool done = false;
        (new TSyncManager)->PublishedProject(
            &Owner, &project, [&](TProjectInfo *AProject) { done = AProject == &project; }, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        EXPECT_EQ(project.IsPublished(), published);
        EXPECT_EQ(project.Key(), published ? QStringLiteral("K1") : QString());
        EXPECT_EQ(project.QRCodeURL(), published ? QStringLiteral("https://q/1") : QString());
        EXPECT_EQ(Server.Last().Path, published ? Api("/coprojectsync/publish") : Api("/coprojectsync/unpublish"));
    }

    // Contributors: no payload gives no list, an empty array an empty list,
    // the team reader's object form its contributors.
    struct TMembersRow
    {
        const char *Name;
        QByteArray Body;
        int Count; // -1: no list
    };
    // The first two rows keep "no list" apart from "an empty list": a null pointer is counted as
    // -1 and an empty array as 0. A receiver therefore has to test the pointer before using it.
    const TMembersRow memberRows[] = {
        {"no payload", R"({"code":0,"message":""})", -1},
        {"empty array", R"({"code":0,"message":"","payload":[]})", 0},
        {"array", R"({"code":0,"message":"","payload":[{"id":1,"email":"a@x.org","name":"A","role":"owner"}]})", 1},
        {"object", R"({"code":0,"message":"","payload":{"contributors":[{"id":1},{"id":2}],"teamID":4}})", 2},
    };
    for (const TMembersRow &row : memberRows) {
        Server.On(Api("/coprojectsync/contributors"),
                  [&row](const auto &) { return TStandInReply{200, "application/json", row.Body}; });
        std::optional<int> count;
        (new TSyncManager)->GetContributorsInfo(
            &Owner, QStringLiteral("p1"),
            [&](const QList<TEnterpriseMemberInfo> *AList) { count = AList ? int(AList->size()) : -1; }, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return count.has_value(); }, 60000)) << row.Name;
        EXPECT_EQ(*count, row.Count) << row.Name;
    }

    // The HTML options: without an icon file nothing is uploaded; a failed
    // icon upload sends neither the options nor the password.
    Server.OnEnvelope(Api("/coprojectsync/config"), QJsonValue());
    Server.OnEnvelope(Api("/coprojectsync/setpassword"), QJsonValue());
    Server.OnEnvelope(Api("/upload/image"), QJsonValue(), 4, QStringLiteral("Not a picture."));
    const QString icon = File(QStringLiteral("icon.png"), "not really");
    struct THtmlRow
    {
        QString Icon;
        QStringList Paths;
        bool Ok;
    };
    // The paths are compared in order, so the options have to go out before the password. A path
    // to a missing file counts as no icon and the operation goes on, while an existing file that
    // the service refuses stops everything after the upload.
    const THtmlRow htmlRows[] = {
        {QString(), {Api("/coprojectsync/config"), Api("/coprojectsync/setpassword")}, true},
        {Dir.filePath(QStringLiteral("missing.png")), {Api("/coprojectsync/config"), Api("/coprojectsync/setpassword")}, true},
        {icon, {Api("/upload/image")}, false},
    };
    for (const THtmlRow &row : htmlRows) {
        Server.ClearRequests();
        THtmlOptions options;
        options.BrowserIcon = row.Icon;
        std::optional<bool> ok;
        (new TSyncManager)->SetHTMLConfig(&Owner, QStringLiteral("p1"), QStringLiteral("pw"), options,
                                          [&] { ok = true; }, [&](const QString &) { ok = false; });
        // Answered, and no request of the operation still running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value() && TBaseRequest::LiveCount() == 0; }, 60000));
        EXPECT_EQ(*ok, row.Ok);
        QStringList paths;
        for (const auto &r : Server.Requests())
            paths << r.Path;
        EXPECT_EQ(paths, row.Paths) << row.Icon.toStdString();
    }

    // Releasing all locks answers exactly once, with 0 or 1.
    Server.On(Api("/coprojectlock/freeall"), [](const auto &) { return TStandInReply{500, "text/plain", "down"}; });
    // Counted instead of flagged, so that a second answer shows. The wait goes on after the first
    // call until no request is alive, which gives a repeated callback the time to arrive.
    int calls = 0, code = -1;
    (new TSyncManager)->FreeUserAllLockPages(&Owner, QStringLiteral("p1"), [&](const TEnterpriseCallBackInfo &AInfo) {
        ++calls;
        code = AInfo.Code;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0 && TBaseRequest::LiveCount() == 0; }, 60000));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(code, 1);
}

} // namespace


namespace {

// The publish-result dialog of a team project resets its share address
// through the team's request; a personal project's dialog keeps the button off.
TEST_F(TeamSyncRequestsTest, ReleaseAlertResetsATeamProjectsShareAddress)
{
    // The setup hook is static and shared by all dialogs, so it is saved before the registration
    // and put back at the end together with the cloud registration.
    const auto saved = TFrm_ReleaseAlert::TeamProjectSetup;
    TSyncManager::RegisterCloudServices();
    Server.OnEnvelope(Api("/coprojectsync/resetshareinfo"),
                      QJsonObject{{"URL", "https://share.example/new"}, {"key", "NEWKEY"}});
    // The personal project comes first and ends after the button check, as a disabled button
    // leaves nothing to click.
    for (const bool team : {false, true}) {
        TFrm_ReleaseAlert dialog;
        QStringList toasts;
        dialog.ShowToast = [&toasts](const QString &AText) { toasts << AText; };
        // Starts with the key "OLD" and an old address, so that "NEWKEY" and the new address can
        // come from the service's reply alone.
        TPublishProjectParam param(QStringLiteral("team-project-1"), QStringLiteral("OLD"), QStringLiteral("https://old"),
                                   QStringLiteral("https://old"), QString(), MtMobile);
        param.IsTeamProject = team;
        dialog.Setup(nullptr, param, {});
        dialog.show();
        EXPECT_EQ(dialog.Btn_ResetUrl->isEnabled(), team);
        if (!team)
            continue;
        brim::test::UserClick(dialog.Btn_ResetUrl, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Key() == QStringLiteral("NEWKEY"); }, 60000));
        EXPECT_EQ(dialog.Edt_HtmlURL->text(), QStringLiteral("https://share.example/new"));
        EXPECT_EQ(Server.Last().Path, Api("/coprojectsync/resetshareinfo"));
        EXPECT_FALSE(toasts.isEmpty());
    }
    TFrm_ReleaseAlert::TeamProjectSetup = saved;
    ICloudEnterpriseData::Register(nullptr);
}

} // namespace

namespace {

// The check reply read into the record, the lists chosen for "mine" and
// "theirs" (plain entries first, then the side's new ones), and the diff file.
TEST(TeamSyncListsTest, CheckReplyChoiceAndDiff)
{
    const QJsonObject payload = QJsonDocument::fromJson(R"({
        "base_version": 7, "ShareURL": "https://s/p",
        "page": {
            "local": {"add": ["a"], "update": ["b"], "remove": ["r"]},
            "remote": {"add": ["n"], "update": ["u"], "remove": []},
            "conflict": {
                "mine": {"local": {"add": [], "update": [], "remove": []},
                         "remote": {"add": ["n", "x"], "update": ["c"], "remove": ["d"]}},
                "theirs": {"local": {"add": ["a", "y"], "update": ["c", "b"], "remove": []},
                           "remote": {"add": [], "update": [], "remove": []}},
                "messages": ["Page c", "Page d"]}}})")
                                    .object();
    // The payload has no "master" object and holds two conflict messages, so one reply covers both
    // a missing part, which must give empty lists, and a conflict.
    const TSyncCheckInfo info = TBrimEnterpriseSync::ParseCheckPayload(payload);
    EXPECT_EQ(info.BaseVersion, 7);
    EXPECT_EQ(info.ShareURL, QStringLiteral("https://s/p"));
    EXPECT_TRUE(info.PageHasConflict());
    EXPECT_FALSE(info.MasterHasConflict()) << "no master object: no master lists";
    EXPECT_TRUE(info.MasterLocalInfo.AddPages.isEmpty());
    EXPECT_EQ(info.PageConflictInfo.ServerMessage, (QStringList{"Page c", "Page d"}));

    struct TChoiceRow
    {
        bool Mine;
        QStringList LocalAdd, LocalUpdate, RemoteAdd, RemoteUpdate, RemoteRemove;
    };
    // For "mine", the remote additions are "n" plus the side's "n" and "x", giving "n", "x": a
    // page already listed is not added twice. For "theirs", the local updates are "b" plus "c" and
    // "b", giving "b", "c", so the plain entries keep their place in front.
    const TChoiceRow rows[] = {
        {true, {"a"}, {"b"}, {"n", "x"}, {"u", "c"}, {"d"}},
        {false, {"a", "y"}, {"b", "c"}, {"n"}, {"u"}, {}},
    };
    for (const TChoiceRow &r : rows) {
        const TBrimEnterpriseSync::TChosenLists l = TBrimEnterpriseSync::ChooseLists(info, r.Mine);
        EXPECT_EQ(l.PageLocal.AddPages, r.LocalAdd) << r.Mine;
        EXPECT_EQ(l.PageLocal.UpdatePages, r.LocalUpdate) << r.Mine;
        EXPECT_EQ(l.PageLocal.RemovePages, QStringList{"r"}) << r.Mine;
        EXPECT_EQ(l.PageRemote.AddPages, r.RemoteAdd) << r.Mine;
        EXPECT_EQ(l.PageRemote.UpdatePages, r.RemoteUpdate) << r.Mine;
        EXPECT_EQ(l.PageRemote.RemovePages, r.RemoteRemove) << r.Mine;
    }
    // Without a conflict the plain lists stand, whatever the side holds.
    TSyncCheckInfo calm = info;
    // The messages decide whether there is a conflict. The side lists are still in the record, yet
    // the local additions for "theirs" are now "a" and no longer "a", "y".
    calm.PageConflictInfo.ServerMessage.clear();
    EXPECT_EQ(TBrimEnterpriseSync::ChooseLists(calm, false).PageLocal.AddPages, QStringList{"a"});

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("diff.json"));
    const TBrimEnterpriseSync::TChosenLists l = TBrimEnterpriseSync::ChooseLists(info, true);
    // The lists go in as local before remote, pages before masters. All four have the same type,
    // so the compiler would not notice a swap; reading "n", "x" back under page, remote, add does.
    ASSERT_TRUE(TBrimEnterpriseSync::WriteDiffFile(file, l.PageLocal, l.PageRemote, l.MasterLocal, l.MasterRemote));
    const QJsonObject diff = QJsonDocument::fromJson(brim::test::ReadFile(file)).object();
    EXPECT_EQ(diff.value("page").toObject().value("remote").toObject().value("add").toArray(),
              (QJsonArray{"n", "x"}));
    EXPECT_EQ(diff.value("master").toObject().value("local").toObject().value("remove").toArray(), QJsonArray());
}

} // namespace
