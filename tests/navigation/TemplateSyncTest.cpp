// The template service client and the manager over it, against a stand-in
// of the service on 127.0.0.1: lists and their paging, replies that must not
// empty the store, downloads that land whole or not at all, the upload form.
#include "navigation/UBrimProjectTemplate.h"
#include "resources/UAppUtils.h"
#include "resources/UHttpUtilsEx.h"
#include "resources/UURLHelper.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;

// Gives the bytes of a fixture project, or an empty array when the file can't be opened. Both
// callers assert that the result isn't empty, because an empty body is itself one of the download
// cases and a missing fixture would otherwise pass for it.
QByteArray TemplateSyncProjectBytes()
{
    QFile f(brim::test::FixturePath(QStringLiteral("brimtool/play.bl")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject TemplateSyncRecord(const QString &AId, const QString &ATime = QStringLiteral("2025-01-02T03:04:05Z"))
{
    return QJsonObject{{"id", AId},
                       {"name", QString(QStringLiteral("T ") + AId)},
                       {"platform", "MtWeb"},
                       {"width", 1200},
                       {"height", 800},
                       {"is_landscape", 0},
                       {"category_id", 2},
                       {"content_category_id", 21},
                       {"project_version", "2.9"},
                       {"page_version", "5.3"},
                       {"updatetime", ATime},
                       {"addtime", ATime}};
}

// Fixture that runs the real client and manager against a local service. The manager, the token,
// the URL table and the templates folder are shared by the whole process, so SetUp and TearDown
// both reset them and no test may rely on what another one left behind.
class TemplateSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(Server.StartAsService());
        // The manager goes before its folder is removed, so the next M() call creates one that
        // finds no files from an earlier test.
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        // The header checks expect exactly "Bearer tok-1", so this value and those strings must
        // change together.
        UHttpUtilsEx::SetToken(QStringLiteral("tok-1"));
    }
    void TearDown() override
    {
        Settle();
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        UHttpUtilsEx::SetToken(QString());
        // The provider is taken away before the URLs are loaded again, so the reload runs without
        // it and the following test starts from the plain English addresses.
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    // Waits until no request object is alive and returns false after ten seconds. qWaitFor keeps
    // the event loop running, so replies are still delivered and their callbacks may run inside
    // this call.
    static bool Settle()
    {
        return QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 10000);
    }
    // Asks for the instance at every use. Tests free it midway, so a reference kept across
    // FreeInstance() would point to a manager that is gone.
    static TTemplateManager &M() { return TTemplateManager::I(); }
    static int Count(TBrimTemplateType AType) { return int(M().File().TemplatesOfType(AType).size()); }
    // Page AIndex of ATotal generated page records.
    static TStandInReply Pages(const TRecordedRequest &ARequest, int ATotal)
    {
        // Pages are counted from 1. With index 3, size 100 and 250 records the loop runs from 200
        // to 249 and gives 50 records; index 4 would start at 300 and give an empty list.
        const int index = ARequest.QueryValue("index").toInt();
        const int size = ARequest.QueryValue("size").toInt();
        QJsonArray list;
        for (int i = (index - 1) * size; i < ATotal && i < index * size; ++i)
            list.append(TemplateSyncRecord(QStringLiteral("p%1").arg(i)));
        // The total is sent with each page, also with one past the end, so the client can compare
        // it with what it has collected so far.
        return ServiceStandIn::Envelope(0, {}, QJsonObject{{"pages", list}, {"total", ATotal}});
    }
    // True means only that the fetch came to an end. The callback carries no result and also runs
    // after a bad reply, so callers must look at the store to learn whether anything was merged.
    bool FetchSamples()
    {
        bool done = false;
        M().GetSampleListFromServer(&Owner, [&done] { done = true; });
        return QTest::qWaitFor([&done] { return done; }, 10000);
    }
    // A downloaded example whose file the service answers with ABytes.
    TCallbackInfo Download(const QByteArray &ABytes, QList<int> *AProgress = nullptr)
    {
        Server.OnEnvelope("/v6/template/download", QJsonObject{{"URL", QString(Server.BaseURL() + "/files/t.bl")}});
        // The handler stays registered after this function returns, so it holds its own copy of
        // the bytes.
        Server.On("/files/t.bl", [ABytes](const TRecordedRequest &) {
            TStandInReply r;
            r.ContentType = "application/octet-stream";
            r.Body = ABytes;
            return r;
        });
        return DownloadOf(Sample(), AProgress);
    }
    TCallbackInfo DownloadOf(const TAbstractTemplate &ATemplate, QList<int> *AProgress = nullptr)
    {
        // -100 marks "not answered yet". The codes expected in these tests are 0, 1 and the
        // service's own ones, so any other value proves that the callback ran.
        TCallbackInfo result{-100, {}};
        M().DownloadTemplate(
            &Owner, ATemplate, [&result](const TCallbackInfo &AInfo) { result = AInfo; },
            [AProgress](int APercent) {
                // Most callers don't watch the progress and pass no list.
                if (AProgress)
                    AProgress->append(APercent);
            });
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't
        // be used in a function that returns one. On a timeout the caller gets the code -100.
        EXPECT_TRUE(QTest::qWaitFor([&result] { return result.Code != -100; }, 60000));
        // The result may arrive while a request object is still alive. Waiting for it here lets
        // callers check the folder and the request count right afterwards.
        Settle();
        return result;
    }
    // Each call returns the same object and sets its two fields again. The ID and the title decide
    // the local path, so the files checked after a download are those of the template that was
    // asked for.
    static const TSampleTemplate &Sample()
    {
        static TSampleTemplate t;
        t.ID = QStringLiteral("s1");
        t.Title = QStringLiteral("Shop");
        return t;
    }
    // Lists what a download left behind, hidden files included, so a leftover partial file is
    // found as well. Only the index at the top is taken out; an "index.xml" in a subfolder keeps
    // its relative path and stays in the list.
    static QStringList FilesBelowTemplates()
    {
        QStringList files;
        QDirIterator it(GetTemplatesDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(GetTemplatesDir()).relativeFilePath(it.next());
        files.removeAll(QStringLiteral("index.xml"));
        return files;
    }

    ServiceStandIn Server;
    QObject Owner;
};

// 250 records at 100 a page come as 100, 100 and 50. The third page reaches the announced total,
// so a fourth request would be an error.
TEST_F(TemplateSyncTest, TwoHundredFiftyPageRecordsComeInThreeRequestsAndAreMergedOnce)
{
    QList<int> storedWhenAsked;
    Server.On("/v6/samplepage/pages", [&storedWhenAsked](const TRecordedRequest &r) {
        // Notes the size of the store at the moment each request arrives. Three zeros show that
        // pages are gathered outside the store until the last one is in; merging page by page
        // would give 0, 100, 200.
        storedWhenAsked << Count(ttPageTemplate);
        return Pages(r, 250);
    });
    bool done = false;
    M().GetPageListFromServer(&Owner, [&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));
    ASSERT_EQ(Server.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TRecordedRequest &r = Server.Requests()[size_t(i)];
        EXPECT_EQ(r.QueryValue("index"), QString::number(i + 1));
        EXPECT_EQ(r.QueryValue("size"), "100");
        EXPECT_EQ(r.QueryValue("type"), "template");
        // The token travels in the header only.
        EXPECT_EQ(r.Header("Authorization"), "Bearer tok-1");
        EXPECT_FALSE(r.QueryNames().contains("Token"));
    }
    EXPECT_EQ(storedWhenAsked, (QList<int>{0, 0, 0})) << "merged only after the last page";
    EXPECT_EQ(Count(ttPageTemplate), 250);
    const auto *first = dynamic_cast<const TPageTemplate *>(M().File().FindTemplate(ttPageTemplate, "p0"));
    ASSERT_TRUE(first);
    // 21 is the record's "content_category_id". A 2 here would mean that "category_id" had been
    // read instead.
    EXPECT_EQ(first->FuncID, 21);
    EXPECT_EQ(first->TemplatePlatform, MtWeb);
}

// Two conditions end the loop, an empty page or a collected count that reaches the announced
// total. Each case is built so that the number of requests shows which of them applied.
TEST_F(TemplateSyncTest, ThePageLoopEndsAtAnEmptyPageOrTheAnnouncedTotal)
{
    struct Case
    {
        const char *Name;
        int Served;    // records the service really has
        int Announced; // the total it claims
        int Requests;
        int Stored;
    };
    // With 120 records and a claim of 100000, the pages hold 100, 20 and 0, so a short page
    // doesn't stop the loop but the empty third one does. With 150 records and a claim of 50, the
    // first 100 already pass the total: one request, and the whole page is kept.
    const Case cases[] = {
        {"exactly one page", 100, 100, 1, 100},
        {"nothing at all", 0, 0, 1, 0},
        {"a claimed total far above the pages", 120, 100000, 3, 120},
        {"a total below what is served", 150, 50, 1, 100},
    };
    for (const Case &c : cases) {
        // A new manager and a cleared record for each case, so the count below covers this case's
        // requests alone.
        TTemplateManager::FreeInstance();
        Server.ClearRequests();
        Server.On("/v6/samplepage/pages", [c](const TRecordedRequest &r) {
            const TStandInReply all = Pages(r, c.Served);
            QJsonObject env = QJsonDocument::fromJson(all.Body).object();
            QJsonObject payload = env.value("payload").toObject();
            // The page is cut from the records really served, and only then is its total
            // overwritten. This lets the claim and the content disagree.
            payload.insert("total", c.Announced);
            env.insert("payload", payload);
            // Copying the reply keeps its status and headers; only the body is replaced.
            TStandInReply out = all;
            out.Body = QJsonDocument(env).toJson();
            return out;
        });
        bool done = false;
        M().GetPageListFromServer(&Owner, [&done] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000)) << c.Name;
        EXPECT_EQ(Server.Count(), c.Requests) << c.Name;
        EXPECT_EQ(Count(ttPageTemplate), c.Stored) << c.Name;
    }
}

// The first page is collected and the second is refused with code 5. The completion callback still
// runs, the store stays empty, and the manager holds 100 records and remains at page 2 until it is
// cleaned.
TEST_F(TemplateSyncTest, AFailedPageKeepsTheEarlierPagesUntilTheStateIsCleaned)
{
    Server.On("/v6/samplepage/pages", [](const TRecordedRequest &r) {
        if (r.QueryValue("index") == "2")
            return ServiceStandIn::Envelope(5, "busy", QJsonObject());
        return Pages(r, 250);
    });
    bool done = false;
    M().GetPageListFromServer(&Owner, [&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));
    EXPECT_EQ(Count(ttPageTemplate), 0);
    EXPECT_EQ(M().CollectedPageCount(), 100);
    EXPECT_EQ(M().NextPageIndex(), 2);
    // Cleaning resets both halves of the state together. Dropping the records but not the index
    // would make the next fetch begin at page 2 and miss the first hundred.
    M().CleanPageTemplateInfo();
    EXPECT_EQ(M().NextPageIndex(), 1);
    EXPECT_EQ(M().CollectedPageCount(), 0);
}

// An empty list and a reply without a usable list must not be confused: the first empties the
// store, the second leaves it alone. Two stored records are the baseline that every bad reply has
// to leave untouched.
TEST_F(TemplateSyncTest, ARepliedListIsMergedAndBadRepliesKeepTheStore)
{
    Server.OnEnvelope("/v6/template/samples", QJsonObject{{"samples", QJsonArray{TemplateSyncRecord("a1"),
                                                                                 TemplateSyncRecord("a2")}}});
    ASSERT_TRUE(FetchSamples());
    ASSERT_EQ(Count(ttSampleTemplate), 2);
    EXPECT_FALSE(Server.Last().QueryNames().contains("Token"));

    struct Case
    {
        const char *Name;
        TStandInReply Reply;
    };
    TStandInReply notJson;
    notJson.Body = "<html>maintenance</html>";
    TStandInReply serverError;
    serverError.Status = 500;
    serverError.Body = "{}";
    // The first three cases say code 0 and still have to count as failures, because the list is
    // absent or isn't an array. The fourth carries a valid empty list, which the failure code must
    // keep from being used.
    const Case cases[] = {
        {"code 0 without payload", ServiceStandIn::Envelope(0, {}, QJsonValue())},
        {"code 0 without the list key", ServiceStandIn::Envelope(0, {}, QJsonObject{{"other", QJsonArray()}})},
        {"list key that is no list", ServiceStandIn::Envelope(0, {}, QJsonObject{{"samples", "none"}})},
        {"a failure code", ServiceStandIn::Envelope(3, "no", QJsonObject{{"samples", QJsonArray()}})},
        {"a body that is not JSON", notJson},
        {"an error status", serverError},
    };
    for (const Case &c : cases) {
        Server.On("/v6/template/samples", [c](const TRecordedRequest &) { return c.Reply; });
        TCallbackInfo info{-100, {}};
        // Each bad reply is asked for twice. This direct call shows the code and text the client
        // reports; the fetch through the manager below shows that the store is kept.
        M().Sync().GetTemplateList(&Owner, ttSampleTemplate,
                                   [&info](const TTemplateRecords &, const TCallbackInfo &AInfo) { info = AInfo; });
        ASSERT_TRUE(QTest::qWaitFor([&info] { return info.Code != -100; }, 60000)) << c.Name;
        EXPECT_NE(info.Code, 0) << c.Name;
        EXPECT_FALSE(info.ServerInfo.isEmpty()) << c.Name;
        ASSERT_TRUE(FetchSamples()) << c.Name;
        EXPECT_EQ(Count(ttSampleTemplate), 2) << c.Name;
    }
    // A real empty list does empty the kind.
    Server.OnEnvelope("/v6/template/samples", QJsonObject{{"samples", QJsonArray()}});
    ASSERT_TRUE(FetchSamples());
    EXPECT_EQ(Count(ttSampleTemplate), 0);
}

// First fills the three category lists, then has the service refuse, and checks that a refused
// request doesn't clear a list that is already there.
TEST_F(TemplateSyncTest, CategoriesOfEachKindReplaceTheirListOnlyOnSuccess)
{
    Server.On("/v6/template/categories", [](const TRecordedRequest &r) {
        const QString type = r.QueryValue("type");
        // Gives each kind its own ID range: 1 and 2 for "template", 11 and 12 for "sample", 21 and
        // 22 for any other type. A list stored under the wrong kind would then show wrong IDs.
        const int base = type == "template" ? 1 : type == "sample" ? 11 : 21;
        return ServiceStandIn::Envelope(0, {}, QJsonArray{QJsonObject{{"id", base}, {"name", QString(type + " A")}},
                                                          QJsonObject{{"id", base + 1}, {"name", QString(type + " B")}}});
    });
    M().GetTemplateCategory(&Owner);
    // GetTemplateCategory is given no callback, so the test waits for the lists themselves to
    // fill.
    ASSERT_TRUE(QTest::qWaitFor([] { return M().PageFunctionList().size() == 2 && M().SampleCategoryList().size() == 2
                                            && M().ProjectCategoryList().size() == 2; },
                                60000));
    EXPECT_EQ(M().GetTemplateTypeIDByTitle(tcSample, "sample B"), 12);
    EXPECT_EQ(M().GetTemplateTypeTileByID(tcPage, 21), "page A");

    Server.OnEnvelope("/v6/template/categories", QJsonValue(), 4, "refused");
    QList<TCallbackInfo> infos;
    // The direct call makes the refusal visible, since the manager's own refresh below has no
    // callback through which to report it.
    M().Sync().GetPageCategory(&Owner, [&infos](const QList<TTemplateTypeIDItem> &AList, const TCallbackInfo &AInfo) {
        EXPECT_TRUE(AList.isEmpty());
        infos << AInfo;
    });
    M().GetTemplateCategory(&Owner);
    ASSERT_TRUE(QTest::qWaitFor([&infos] { return !infos.isEmpty(); }, 60000));
    // The answer to the direct call says nothing about the manager's requests. They must be
    // finished too, or the list could be checked before the refusal had reached it.
    Settle();
    EXPECT_EQ(infos[0].Code, 4);
    EXPECT_EQ(infos[0].ServerInfo, "refused");
    EXPECT_EQ(M().PageFunctionList().size(), 2);
}

// The conversion is a static function and is tested without a request. An unknown platform name
// falls back to MtMobile, and the time is read as UTC.
TEST_F(TemplateSyncTest, RecordsReadFromTheReply)
{
    QJsonObject o = TemplateSyncRecord("x1");
    o.insert("is_landscape", 2);
    o.insert("platform", "MtToaster");
    o.insert("preview_URL", "https://example.org/v/x1");
    auto t = TTemplateSyncManager::TemplateFromJson(ttSampleTemplate, o);
    EXPECT_FALSE(t->IsLandscape) << "only 1 means landscape";
    EXPECT_EQ(t->TemplatePlatform, MtMobile);
    EXPECT_EQ(t->ViewURL, "https://example.org/v/x1");
    EXPECT_EQ(t->UpdateTime, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
    o.insert("is_landscape", 1);
    EXPECT_TRUE(TTemplateSyncManager::TemplateFromJson(ttProjectTemplate, o)->IsLandscape);

    // A page list without "total" reports 0.
    Server.OnEnvelope("/v6/samplepage/pages", QJsonObject{{"pages", QJsonArray{TemplateSyncRecord("p")}}});
    // Starts at -1 because 0 is the expected answer; starting at 0 would end the wait before any
    // reply had come.
    int total = -1;
    M().Sync().GetPageList(&Owner, 1, [&total](TTemplateRecords &, int, int ATotal, const TCallbackInfo &) {
        total = ATotal;
    });
    ASSERT_TRUE(QTest::qWaitFor([&total] { return total != -1; }, 60000));
    EXPECT_EQ(total, 0);
}

// Versions are compared part by part as numbers. As text "10.0" would sort before "2.9" and seem
// to fit; as numbers 10 exceeds 2. "2.8.1" is decided at 8 against 9, before its third part
// matters. An empty version fits, one that is no number doesn't.
TEST_F(TemplateSyncTest, VersionsCompareAsNumbers)
{
    const struct
    {
        const char *Version;
        const char *Max;
        bool Fits;
    } cases[] = {{"2.9", "2.9", true}, {"2.8.1", "2.9", true}, {"3.0", "2.9", false}, {"10.0", "2.9", false},
                 {"5.4", "5.3", false}, {"", "5.3", true},     {"5.3", "5.3", true},  {"beta", "2.9", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(TTemplateSyncManager::VersionFits(c.Version, c.Max), c.Fits) << c.Version << " vs " << c.Max;
    }
}

// The good case: the saved file equals the served bytes, and the last progress value is 100. The
// request record shows which of the two requests carried the token.
TEST_F(TemplateSyncTest, ADownloadReportsProgressAndLeavesAFileThatOpens)
{
    const QByteArray bytes = TemplateSyncProjectBytes();
    ASSERT_FALSE(bytes.isEmpty());
    QList<int> progress;
    const TCallbackInfo info = Download(bytes, &progress);
    EXPECT_EQ(info.Code, 0) << info.ServerInfo.toStdString();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(Sample().IsDownload());
    QFile f(Sample().LocalFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // The path consists of the kind, the ID as a folder and the title as the file name.
    EXPECT_TRUE(Sample().LocalFilePath().endsWith("sample/s1/Shop.bl"));
    // The address request carried the template's ID and the token in its header.
    const TRecordedRequest &ask = Server.Requests().front();
    EXPECT_EQ(ask.QueryValue("id"), "s1");
    EXPECT_EQ(ask.Header("Authorization"), "Bearer tok-1");
    // The file request goes without the token.
    EXPECT_TRUE(Server.Last().Header("Authorization").isEmpty());
}

// Covers failures at both stages: first a file that arrives but isn't a usable project, then an
// address reply that must not lead to a file request at all. The folder has to be empty after
// every case.
TEST_F(TemplateSyncTest, ADownloadThatIsNotWholeOrNotAllowedLeavesNoFile)
{
    const QByteArray bytes = TemplateSyncProjectBytes();
    ASSERT_FALSE(bytes.isEmpty());
    // Half of a real project has a valid beginning, and the second body has four signature bytes
    // followed by junk. Neither a look at the first bytes nor the successful transfer is enough to
    // accept a file.
    const struct
    {
        const char *Name;
        QByteArray Body;
    } bodies[] = {{"truncated", bytes.left(bytes.size() / 2)}, {"not a project", QByteArray("PK\x03\x04junk", 8)},
                  {"empty", QByteArray()}};
    for (const auto &c : bodies) {
        const TCallbackInfo info = Download(c.Body);
        EXPECT_EQ(info.Code, 1) << c.Name;
        EXPECT_EQ(info.ServerInfo, "Failed to download.") << c.Name;
        EXPECT_FALSE(Sample().IsDownload()) << c.Name;
        EXPECT_TRUE(FilesBelowTemplates().isEmpty()) << c.Name << ": " << FilesBelowTemplates().join(' ').toStdString();
    }

    // Two texts tell the stages apart: a missing address fails "the project", while an address
    // that is not accepted gives the shorter text. A refusal by the service keeps its own code and
    // message.
    const struct
    {
        const char *Name;
        QJsonValue Payload;
        int Code;
        const char *Message;
    } replies[] = {
        {"an empty address", QJsonObject{{"URL", ""}}, 0, "Failed to download the project."},
        {"no payload", QJsonValue(), 0, "Failed to download the project."},
        {"another host over http", QJsonObject{{"URL", "http://example.invalid/t.bl"}}, 0, "Failed to download."},
        {"a file address", QJsonObject{{"URL", "file:///etc/passwd"}}, 0, "Failed to download."},
        {"a refusal", QJsonObject(), 7, "not yours"},
    };
    for (const auto &c : replies) {
        Server.ClearRequests();
        Server.OnEnvelope("/v6/template/download", c.Payload, c.Code, c.Code ? QString(c.Message) : QString());
        const TCallbackInfo info = DownloadOf(Sample());
        // Code 0 in the table means that the service reported success and the client found the
        // fault, which it reports as 1. Code 7 is passed on unchanged.
        EXPECT_EQ(info.Code, c.Code ? c.Code : 1) << c.Name;
        EXPECT_EQ(info.ServerInfo, c.Message) << c.Name;
        EXPECT_EQ(Server.Count(), 1) << c.Name << ": nothing fetched after the address";
        EXPECT_TRUE(FilesBelowTemplates().isEmpty()) << c.Name;
    }

    // An unsafe ID never gets as far as a request.
    TSampleTemplate bad;
    // The ID becomes a folder name below the templates folder, so "../x" would lead out of its
    // kind's folder.
    bad.ID = QStringLiteral("../x");
    bad.Title = QStringLiteral("x");
    Server.ClearRequests();
    EXPECT_EQ(DownloadOf(bad).Code, 1);
    EXPECT_EQ(Server.Count(), 0);
}

// A callback must not run once the object it was requested for has been deleted. The reply is held
// back so that the deletion certainly falls between request and answer.
TEST_F(TemplateSyncTest, ClosingTheOwnerDropsTheAnswer)
{
    Server.On("/v6/template/samples", [](const TRecordedRequest &) {
        TStandInReply r = ServiceStandIn::Envelope(0, {}, QJsonObject{{"samples", QJsonArray()}});
        r.Hold = true;
        return r;
    });
    // An owner of its own on the heap, because the fixture's can't be deleted midway.
    auto *owner = new QObject;
    bool called = false;
    M().Sync().GetTemplateList(owner, ttSampleTemplate, [&called](const TTemplateRecords &, const TCallbackInfo &) {
        called = true;
    });
    // The request must have reached the service before the owner goes; otherwise a request that
    // was never sent would pass the test as well.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Server.Count() == 1; }, 60000));
    delete owner;
    Server.ReleaseHeld();
    Settle();
    // Gives the event loop a little more time, so that a late call would still be noticed.
    QTest::qWait(20);
    EXPECT_FALSE(called);
}

// Checks the upload form field by field, then the handling of an empty answer. The ampersand and
// the line break in the texts have to arrive unchanged.
TEST_F(TemplateSyncTest, AnUploadSendsTheFieldsInOrder)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("package.zip");
    {
        // The inner block closes the file at its end, so the contents are on disk before the
        // upload reads them.
        QFile f(zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04package");
    }
    Server.OnEnvelope("/v6/template/upload", QJsonObject{{"URL", QString(Server.BaseURL() + "/template/view/abc")}});
    TTemplateUploadOptions o;
    o.TemplateType = ttSampleTemplate;
    o.Title = QStringLiteral("Shop & more");
    o.ProjectCategory = QStringLiteral("12");
    o.Description = QStringLiteral("two\nlines");
    o.TemplatePlatform = MtPad;
    o.TemplateWidth = 768;
    o.TemplateHeight = 1024;
    o.TemplatePageCount = 4;
    o.IsLandscape = true;
    QString url;
    TCallbackInfo info{-100, {}};
    M().Upload(&Owner, zip, o, [&](const QString &AZip, const QString &AURL, const TCallbackInfo &AInfo) {
        EXPECT_EQ(AZip, zip);
        url = AURL;
        info = AInfo;
    });
    ASSERT_TRUE(QTest::qWaitFor([&info] { return info.Code != -100; }, 60000));
    EXPECT_EQ(info.Code, 0);
    EXPECT_EQ(url, Server.BaseURL() + "/template/view/abc");
    const TRecordedRequest &r = Server.Last();
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Header("Authorization"), "Bearer tok-1");
    EXPECT_FALSE(r.QueryNames().contains("Token"));
    QStringList names, values;
    for (const auto &p : r.Parts()) {
        names << QString::fromUtf8(p.Name);
        values << QString::fromUtf8(p.Body);
    }
    // Compared as whole lists, so a missing, additional or moved field fails. The file part comes
    // first.
    EXPECT_EQ(names, (QStringList{"file", "name", "platform", "width", "height", "islandscape", "categoryID", "type",
                                  "description", "pageCount", "author", "projectVersion", "pageVersion"}));
    // Enum values travel by name and the flag as "True". The file part is skipped here and
    // compared on its own below. The author "0" and the two versions come without being set in the
    // options.
    EXPECT_EQ(values.mid(1), (QStringList{"Shop & more", "MtPad", "768", "1024", "True", "12", "ttSampleTemplate",
                                          "two\nlines", "4", "0", "2.9", "5.3"}));
    EXPECT_EQ(values.value(0), "PK\x03\x04package");

    // An empty reply is a failure with the program's own text.
    Server.On("/v6/template/upload", [](const TRecordedRequest &) {
        TStandInReply e;
        e.Body = "";
        return e;
    });
    // Must be reset: the code is still 0 from the first upload, and the wait below would end at
    // once.
    info = {-100, {}};
    M().Upload(&Owner, zip, o, [&](const QString &, const QString &AURL, const TCallbackInfo &AInfo) {
        url = AURL;
        info = AInfo;
    });
    ASSERT_TRUE(QTest::qWaitFor([&info] { return info.Code != -100; }, 60000));
    EXPECT_EQ(info.Code, 1);
    EXPECT_EQ(info.ServerInfo, "Failed to upload.");
    // The variable still held the first upload's address, so an empty value shows that the failed
    // one passed on an empty address.
    EXPECT_TRUE(url.isEmpty());
}

} // namespace
