// Downloads and uploads against the stand-in server.
#include "resources/UHttpUtilsEx.h"
#include "support/LogCollect.h"
#include "support/ServiceStandIn.h"
#include "support/TestSupport.h"
#include "talvik/TalvikDownloader.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using brim::test::ReadFile;
using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;
using brim::test::WriteFile;

namespace {

// Builds test content that can be recomputed from its length alone, so the expected bytes need no
// storage. Byte i is i * 131 modulo 251: index 0 gives 0, index 1 gives 131, index 2 gives 262 -
// 251 = 11. The pattern repeats only after 251 bytes, so a lost or shifted block shows up in a
// comparison. The product is an int, which holds for sizes up to about 16 million; the largest
// here is 3 MiB.
QByteArray Payload(int ASize)
{
    // Skipping the initial fill is sound only because the loop writes each byte before the array
    // is returned.
    QByteArray bytes(ASize, Qt::Uninitialized);
    for (int i = 0; i < ASize; ++i)
        bytes[i] = char((i * 131) % 251);
    return bytes;
}

// Passing an error status keeps the body, so a test can send content together with a failure.
TStandInReply Bytes(const QByteArray &ABody, int AStatus = 200)
{
    TStandInReply r;
    r.Status = AStatus;
    r.ContentType = "application/octet-stream";
    r.Body = ABody;
    return r;
}

// Collects what the callbacks set by Watch report. Completed and Failed are counters rather than
// flags, so a callback that fires twice shows as 2 instead of passing unnoticed.
struct TOutcome
{
    int Completed = 0;
    int Failed = 0;
    QList<int> Progress;
    // Becomes true when a progress call arrives after completion or failure, and then stays true.
    bool ProgressAfterEnd = false;
    bool Ended() const { return Completed + Failed > 0; }
};

// The callbacks hold AOutcome by reference, so it has to live as long as they can still fire. Call
// this before Start, or early reports are lost. Only the ...Proc callbacks are taken here;
// OnComplete stays free for a test's own use.
void Watch(TDownloader *ADownloader, TOutcome &AOutcome)
{
    ADownloader->OnProgressProc = [&AOutcome](int p) {
        // Ended is read at the time of the call, so the order of progress and end is judged here
        // and not afterwards.
        AOutcome.ProgressAfterEnd |= AOutcome.Ended();
        AOutcome.Progress << p;
    };
    ADownloader->OnCompleteProc = [&AOutcome] { ++AOutcome.Completed; };
    ADownloader->OnFailedProc = [&AOutcome] { ++AOutcome.Failed; };
}

class TransferTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without a listening
    // server or a folder to write to.
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(FDir.isValid());
    }
    // The wait runs the event loop until no request is alive, for at most 60 seconds. It happens
    // before the fixture's members are destroyed, so requests do not outlast the server and the
    // folder, and a request that is never freed fails its test.
    void TearDown() override { EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000)); }

    QString Url(const QString &APath) const { return FServer.BaseURL() + APath; }
    QString Path(const QString &AName) const { return FDir.path() + '/' + AName; }
    // Hidden entries are listed too, so a leftover temporary file with a dot name would be seen.
    // Sorting by name makes the result comparable with a fixed list.
    QStringList Entries(const QString &ASub = QString()) const
    {
        return QDir(FDir.path() + ASub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // Downloads APath into ATarget and waits for the outcome.
    TOutcome Download(const QString &APath, TFileDownloader *ADownloader)
    {
        TOutcome outcome;
        // The callbacks are in place before Start, so even an immediate failure is counted. The
        // tests do not delete the downloader or use the pointer after this returns; what they need
        // from it they read in a callback.
        Watch(ADownloader, outcome);
        ADownloader->SetURL(Url(APath));
        ADownloader->Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.Ended(); }, 60000));
        return outcome;
    }

    ServiceStandIn FServer;
    QTemporaryDir FDir;
};

TEST_F(TransferTest, DownloadLandsWholeAndReportsProgressFirst)
{
    const QByteArray body = Payload(3 * 1024 * 1024);
    FServer.On("/files/big.bin", [&](const TRecordedRequest &) { return Bytes(body); });
    // The target already exists, so the test covers replacing a file as well as creating one.
    ASSERT_TRUE(WriteFile(Path("big.bin"), "older content"));
    auto *d = new TFileDownloader();
    d->SavePath = Path("big.bin");
    const TOutcome outcome = Download("/files/big.bin", d);
    EXPECT_EQ(outcome.Completed, 1);
    EXPECT_EQ(outcome.Failed, 0);
    EXPECT_EQ(ReadFile(Path("big.bin")), body);
    EXPECT_EQ(Entries(), QStringList{"big.bin"}); // no temporary file left behind
    // Stops the test here if nothing was reported, because last() must not be called on an empty
    // list.
    ASSERT_FALSE(outcome.Progress.isEmpty());
    EXPECT_EQ(outcome.Progress.last(), 100);
    // Repeated percentages are allowed; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(outcome.Progress.begin(), outcome.Progress.end()));
    EXPECT_FALSE(outcome.ProgressAfterEnd);
}

// The 404 reply carries a body on purpose: an error page must not end up in the target. The first
// half starts without a file and expects an empty folder, the second starts with one and expects
// its old content.
TEST_F(TransferTest, FailedDownloadLeavesNoFileAndKeepsTheOldOne)
{
    FServer.On("/files/gone", [](const TRecordedRequest &) { return Bytes("partial page", 404); });
    auto *fresh = new TFileDownloader();
    fresh->SavePath = Path("new.bin");
    EXPECT_EQ(Download("/files/gone", fresh).Failed, 1);
    EXPECT_TRUE(Entries().isEmpty());

    ASSERT_TRUE(WriteFile(Path("kept.bin"), "keep me"));
    auto *over = new TFileDownloader();
    over->SavePath = Path("kept.bin");
    EXPECT_EQ(Download("/files/gone", over).Failed, 1);
    EXPECT_EQ(ReadFile(Path("kept.bin")), "keep me");
    EXPECT_EQ(Entries(), QStringList{"kept.bin"});
}

// The server accepts the request but never answers, which holds the transfer open until the owner
// is deleted. The downloader was tied to that owner through AddFreeNotifySelf, so deleting the
// owner is what cancels it.
TEST_F(TransferTest, DownloadCancelledDuringTheTransferReportsNothingAndWritesNothing)
{
    FServer.On("/files/stalled", [](const TRecordedRequest &) {
        TStandInReply r;
        r.Hang = true;
        return r;
    });
    // Created before the start so that the log line written during the cancellation is collected.
    brim::test::TLogCollect log;
    TOutcome outcome;
    auto *owner = new QObject;
    auto *d = new TFileDownloader(Url("/files/stalled"));
    d->SavePath = Path("stalled.bin");
    d->AddFreeNotifySelf(owner);
    Watch(d, outcome);
    d->Start();
    // Waiting until the server has seen the request makes this a cancellation in mid-transfer and
    // not one before sending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FServer.Count() == 1; }, 60000));
    delete owner;
    // The checks for silence mean something only once the request is gone; made earlier, they
    // would pass while a callback could still come.
    ASSERT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
    EXPECT_FALSE(outcome.Ended());
    EXPECT_TRUE(Entries().isEmpty());
    // Reported to nobody, but the failure is in the log like any other.
    EXPECT_TRUE(log.All().contains("Error: Download error. URL = " + Url("/files/stalled") + " info = "))
        << log.All().toStdString();
}

TEST_F(TransferTest, TargetThatCannotBeReplacedGoesToTheNextFreeName)
{
    FServer.On("/files/doc", [](const TRecordedRequest &) { return Bytes("new bytes"); });
    // A folder where the file should go cannot be replaced by it.
    ASSERT_TRUE(QDir().mkpath(Path("report .txt")));
    // Occupies the first candidate name. The numbered names drop the space before the dot, so
    // "report .txt" leads to "report(1).txt", which is taken, and then to "report(2).txt".
    ASSERT_TRUE(WriteFile(Path("report(1).txt"), "taken"));
    auto *d = new TFileDownloader();
    d->SavePath = Path("report .txt");
    QString saved;
    // SavePath is read inside the callback, while the sender is still alive. It holds the name
    // really used and not the one asked for.
    d->OnComplete = [&](TDownloader *ASender) { saved = static_cast<TFileDownloader *>(ASender)->SavePath; };
    EXPECT_EQ(Download("/files/doc", d).Completed, 1);
    EXPECT_EQ(saved, Path("report(2).txt"));
    EXPECT_EQ(ReadFile(Path("report(2).txt")), "new bytes");
    EXPECT_EQ(ReadFile(Path("report(1).txt")), "taken");

    // With AutoRename off the same clash is a failure instead of a search for another name.
    auto *strict = new TFileDownloader();
    strict->SavePath = Path("report .txt");
    strict->AutoRename = false;
    EXPECT_EQ(Download("/files/doc", strict).Failed, 1);
}

TEST_F(TransferTest, DownloadCreatesOneMissingFolderLevelOnly)
{
    FServer.On("/files/doc", [](const TRecordedRequest &) { return Bytes("x"); });
    // Only "sub" is missing and its parent exists, so the folder is created on the way.
    auto *one = new TFileDownloader();
    one->SavePath = Path("sub/a.bin");
    EXPECT_EQ(Download("/files/doc", one).Completed, 1);
    EXPECT_EQ(ReadFile(Path("sub/a.bin")), "x");

    // Two levels are missing here. The download fails and must not leave the first level behind
    // either.
    auto *two = new TFileDownloader();
    two->SavePath = Path("missing/deeper/a.bin");
    EXPECT_EQ(Download("/files/doc", two).Failed, 1);
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
}

TEST_F(TransferTest, EmptyUrlFailsAtOnce)
{
    auto *d = new TFileDownloader();
    d->SavePath = Path("a.bin");
    TOutcome outcome;
    // Set up by hand because the Download helper would give the downloader a URL.
    Watch(d, outcome);
    d->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.Ended(); }, 60000));
    EXPECT_EQ(outcome.Failed, 1);
    // No request may reach the server, so the failure has to come from the empty address itself.
    EXPECT_EQ(FServer.Count(), 0);
}

TEST_F(TransferTest, UploadSendsTheMultipartFieldsInOrder)
{
    FServer.On("/v6/upload", [](const TRecordedRequest &) { return ServiceStandIn::Envelope(0, {}, "stored"); });
    ASSERT_TRUE(WriteFile(Path("shot.png"), Payload(70000)));
    auto *u = new TFileUploader(Url("/v6/upload"));
    u->AddFormHeader(QStringLiteral("name"), QStringLiteral("Home page"), FhText);
    u->AddFormHeader(QStringLiteral("file"), Path("shot.png"), FhFile);
    // A field of kind FhStream is left out without failing the upload, so four added fields arrive
    // as three parts and "size" directly follows "file".
    u->AddFormHeader(QStringLiteral("ignored"), QStringLiteral("x"), FhStream);
    u->AddFormHeader(QStringLiteral("size"), QStringLiteral("70000"), FhText);
    QString response;
    // The reply text is copied out in the callback, while the uploader still exists.
    u->OnComplete = [&](TDownloader *ASender) { response = static_cast<TFileUploader *>(ASender)->Response(); };
    TOutcome outcome;
    Watch(u, outcome);
    u->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.Ended(); }, 60000));
    EXPECT_EQ(outcome.Completed, 1);
    EXPECT_TRUE(response.contains("stored"));
    // Sending and then receiving the reply each reach 100.
    EXPECT_GE(outcome.Progress.count(100), 1);
    EXPECT_FALSE(outcome.ProgressAfterEnd);
    const auto parts = FServer.Last().Parts();
    // Must be an ASSERT, since the lines below index the list.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Name, "name");
    EXPECT_EQ(parts[0].Body, "Home page");
    EXPECT_EQ(parts[1].Name, "file");
    // The server gets the bare file name, without the local folder.
    EXPECT_EQ(parts[1].FileName, "shot.png");
    EXPECT_EQ(parts[1].Body, Payload(70000));
    EXPECT_EQ(parts[2].Name, "size");
}

// The missing file is noticed before anything is sent: the upload fails and the server counts no
// request.
TEST_F(TransferTest, UploadOfAMissingFileFails)
{
    auto *u = new TFileUploader(Url("/v6/upload"));
    u->AddFormHeader(QStringLiteral("file"), Path("absent.png"), FhFile);
    TOutcome outcome;
    Watch(u, outcome);
    u->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.Ended(); }, 60000));
    EXPECT_EQ(outcome.Failed, 1);
    EXPECT_EQ(FServer.Count(), 0);
}

// ---------------------------------------------------------------- call helper wrappers

TEST_F(TransferTest, UploadWrapperReadsTheEnvelope)
{
    // The token is shared by all calls in the process, so the test sets it back to empty at its
    // end.
    UHttpUtilsEx::SetToken(QStringLiteral("tok-9"));
    int code = 0;
    // The handler reads code by reference, so one registration serves both rounds: 0 is a success
    // with payload "id-1", 7 a failure with the text "quota full".
    FServer.On("/v6/up", [&](const TRecordedRequest &) { return ServiceStandIn::Envelope(code, "quota full", "id-1"); });
    ASSERT_TRUE(WriteFile(Path("a.bx"), "zip"));
    for (const int c : {0, 7}) {
        code = c;
        QStringList fails;
        QString payload;
        auto *up = new TFileUpload(nullptr);
        up->Upload(Url("/v6/up"),
                   {UHttpUtilsEx::MakeHeaderParam("file", Path("a.bx"), FhFile), UHttpUtilsEx::MakeHeaderParam(" ", "x")},
                   [&](const QJsonObject &o) { payload = o.value("payload").toString(); },
                   [&](const QString &t) { fails << t; });
        // Ends on either callback, so a wrong outcome fails the comparison below at once instead
        // of running into the timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !payload.isEmpty() || !fails.isEmpty(); }, 60000));
        if (c == 0)
            EXPECT_EQ(payload, "id-1");
        else {
            EXPECT_EQ(fails, QStringList{"quota full"});
        }
        EXPECT_EQ(FServer.Last().Header("Authorization"), "Bearer tok-9");
        // The token travels in the Authorization header only; in the address it must not appear.
        EXPECT_FALSE(FServer.Last().QueryNames().contains("Token"));
        EXPECT_EQ(FServer.Last().QueryValue("clientversion"), "3.6.1.6");
        // The header with the blank name " " is dropped, which leaves the file as the only part.
        EXPECT_EQ(FServer.Last().Parts().size(), 1u);
    }
    UHttpUtilsEx::SetToken(QString());
}

TEST_F(TransferTest, FileDownloadWrapperReportsTheFileOrAFailureText)
{
    FServer.On("/files/f", [](const TRecordedRequest &) { return Bytes("abc"); });
    QString got;
    QStringList fails;
    // Declared after got and fails, so it is destroyed before the variables that the callbacks
    // refer to.
    QObject owner;
    (new TFileDownload(&owner))->Download(Url("/files/f"), Path("f.txt"), [&](const QString &f) { got = f; },
                                          [&](const QString &t) { fails << t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 60000));
    EXPECT_EQ(got, Path("f.txt"));
    EXPECT_EQ(ReadFile(got), "abc");
    EXPECT_EQ(FServer.Last().QueryValue("clientversion"), "3.6.1.6");

    (new TFileDownload(&owner))->Download(Url("/files/none"), Path("g.txt"), [&](const QString &f) { got = f; },
                                          [&](const QString &t) { fails << t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fails.isEmpty(); }, 60000));
    // The caller gets one fixed text, not the details of the HTTP error.
    EXPECT_EQ(fails, QStringList{"File download failed"});
    EXPECT_FALSE(QFileInfo::exists(Path("g.txt")));
}

TEST_F(TransferTest, ImageLoaderTurnsBytesIntoAPictureOrAFailure)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    FServer.On("/img/ok.png", [&](const TRecordedRequest &) { return Bytes(png); });
    // This reply arrives with status 200, so the failure has to come from reading the bytes as a
    // picture.
    FServer.On("/img/bad.png", [](const TRecordedRequest &) { return Bytes("not a picture"); });

    QImage loaded;
    QStringList fails;
    (new TImageLoader(nullptr))->Load(Url("/img/ok.png"), [&](const QImage &i) { loaded = i; },
                                      [&](const QString &t) { fails << t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isNull(); }, 60000));
    EXPECT_EQ(loaded.size(), QSize(3, 2));
    (new TImageLoader(nullptr))->Load(Url("/img/bad.png"), [&](const QImage &i) { loaded = i; },
                                      [&](const QString &t) { fails << t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fails.isEmpty(); }, 60000));
    EXPECT_EQ(fails, QStringList{"Failed to download image."});
}

TEST_F(TransferTest, MemoryDownloaderHandsOverTheBytes)
{
    FServer.On("/files/m", [](const TRecordedRequest &) { return Bytes(Payload(5000)); });
    QByteArray got;
    (new TMemoryDownloader(nullptr))->Download(Url("/files/m"), [&](const QByteArray &b) { got = b; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 60000));
    EXPECT_EQ(got, Payload(5000));
}

TEST_F(TransferTest, RepliesStopAtTheirByteLimit)
{
    FServer.On("/files/5000", [](const TRecordedRequest &) { return Bytes(Payload(5000)); });
    ASSERT_TRUE(WriteFile(Path("kept.bin"), "keep me"));
    // The body has 5000 bytes, so 4999 is one too few and 5000 just enough: the limit itself is
    // still allowed. The smaller limit runs first, while "keep me" is in the file, and shows that
    // an oversized reply does not touch the target.
    for (const qint64 limit : {qint64(4999), qint64(5000)}) {
        auto *d = new TFileDownloader();
        d->SavePath = Path("kept.bin");
        d->SetMaxResponseBytes(limit);
        const TOutcome outcome = Download("/files/5000", d);
        EXPECT_EQ(outcome.Completed, limit >= 5000 ? 1 : 0) << limit;
        EXPECT_EQ(ReadFile(Path("kept.bin")), limit >= 5000 ? Payload(5000) : QByteArray("keep me")) << limit;
    }
    // Service replies have a limit of their own, and so do the pictures of the image loader.
    bool failed = false;
    auto *request = new THttpRequest(Url("/files/5000"));
    request->SetMaxResponseBytes(1000);
    // Makes the test fail if the reply of 5000 bytes gets past the limit of 1000.
    request->SuccessProc = [](const QString &) { ADD_FAILURE() << "a reply over the limit was taken"; };
    request->FailProc = [&](THttpError) { failed = true; };
    request->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, 60000));
    QStringList fails;
    auto *loader = new TImageLoader(nullptr);
    loader->MaxBytes = 100;
    loader->Load(Url("/files/5000"), [](const QImage &) {}, [&](const QString &t) { fails << t; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fails.isEmpty(); }, 60000));
    // These objects are never started; they only show which default each class begins with.
    EXPECT_EQ(THttpRequest().MaxResponseBytes(), KDefaultMaxReplyBytes);
    EXPECT_EQ(TFileDownloader().MaxResponseBytes(), KDefaultMaxDownloadBytes);
}

} // namespace
