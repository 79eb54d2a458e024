// The download queue: strict order, one or two downloads a task, freed
// askers, failing addresses, Clear, and the one-off download beside it.
#include "assets/designsystem/UResDownloader.h"
#include "support/ServiceStandIn.h"
#include "talvik/TalvikError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using brim::test::ServiceStandIn;
using brim::test::TRecordedRequest;
using brim::test::TStandInReply;

namespace {

class DownloadQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        for (const char *name : {"a", "b", "c", "d", "ta", "tb"})
            FServer.On(QStringLiteral("/f/%1.png").arg(QLatin1String(name)), [this, name](const TRecordedRequest &) {
                // FDone.size() is read when the request arrives, so "GET b after 1 callbacks"
                // proves that a's callback ran before b was fetched.
                FLog << QStringLiteral("GET %1 after %2 callbacks").arg(QLatin1String(name)).arg(FDone.size());
                // The body names its picture, so a saved file shows which address filled it.
                return TStandInReply{200, "image/png", QByteArray("data-") + name};
            });
        TDownloadQueue::I().Clear();
    }
    void TearDown() override
    {
        // Clear leaves a running download going, and its callback holds this fixture's pointer, so
        // the count must reach zero before the members are destroyed.
        ASSERT_TRUE(QTest::qWaitFor([] { return TDownloadQueue::I().RunningCount() == 0; }, 60000));
        TDownloadQueue::I().Clear();
    }

    QString Url(const char *AName) const { return FServer.BaseURL() + "/f/" + AName + ".png"; }
    QString File(const char *AName) const { return FDir.filePath(QStringLiteral("%1.png").arg(QLatin1String(AName))); }
    // Logs file names without folders, as the temporary folder differs per run. An empty thumb
    // path leaves a trailing space, as in "c c.png ".
    TCacheCallBack Done(const char *AName)
    {
        return [this, AName](const QString &AFile, const QString &AThumb) {
            FDone << QStringLiteral("%1 %2 %3").arg(QLatin1String(AName), QFileInfo(AFile).fileName(),
                                                      QFileInfo(AThumb).fileName());
        };
    }
    // Both conditions are needed: after Clear, IsRunning is already false while a download may
    // still be counted. qWaitFor also keeps events processed, which the downloads need to
    // progress.
    bool WaitIdle()
    {
        return QTest::qWaitFor([] { return !TDownloadQueue::I().IsRunning() && TDownloadQueue::I().RunningCount() == 0; },
                               10000);
    }

    ServiceStandIn FServer;
    QTemporaryDir FDir;
    QStringList FLog;
    QStringList FDone;
};

TEST_F(DownloadQueueTest, TasksRunOneAfterAnotherInPostingOrder)
{
    QObject owner;
    TDownloadQueue &q = TDownloadQueue::I();
    q.Post(&owner, File("a"), File("a"), Url("a"), QString(), Done("a"));
    q.Post(&owner, File("b"), File("tb"), Url("b"), Url("tb"), Done("b"));
    q.Post(&owner, File("c"), File("c"), Url("c"), Url("c"), Done("c"));
    // The first task starts inside Post and no longer counts as waiting, which leaves b and c.
    EXPECT_EQ(q.WaitingCount(), 2);
    ASSERT_TRUE(WaitIdle());
    // Only b has a thumb address of its own, so it makes two requests before its single callback.
    // Task c gives the same address and path twice and is fetched once.
    EXPECT_EQ(FLog, QStringList({"GET a after 0 callbacks", "GET b after 1 callbacks", "GET tb after 1 callbacks",
                                 "GET c after 2 callbacks"}));
    EXPECT_EQ(FDone, QStringList({"a a.png a.png", "b b.png tb.png", "c c.png c.png"}));
    QFile f(File("tb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("data-tb"));
}

TEST_F(DownloadQueueTest, FreedOwnersGetNoCallback)
{
    TDownloadQueue &q = TDownloadQueue::I();
    auto running = std::make_unique<QObject>();
    auto waiting = std::make_unique<QObject>();
    QObject stays;
    q.Post(running.get(), File("a"), QString(), Url("a"), QString(), Done("a"));
    q.Post(waiting.get(), File("b"), QString(), Url("b"), QString(), Done("b"));
    q.Post(&stays, File("c"), QString(), Url("c"), QString(), Done("c"));
    // Freeing the owner of a waiting task removes it at once: the count drops from 2 to 1 and b is
    // never requested.
    waiting.reset();
    EXPECT_EQ(q.WaitingCount(), 1);
    // Task a is already running, so its file is still written, but its callback is dropped. That
    // is why c is requested after 0 callbacks.
    running.reset();
    ASSERT_TRUE(WaitIdle());
    // The running task's download still ended, then the queue went on.
    EXPECT_EQ(FLog, QStringList({"GET a after 0 callbacks", "GET c after 0 callbacks"}));
    EXPECT_EQ(FDone, QStringList({"c c.png "}));
    EXPECT_TRUE(QFile::exists(File("a")));
    EXPECT_FALSE(QFile::exists(File("b")));
}

TEST_F(DownloadQueueTest, FailingAddressesStillEndTheirTask)
{
    TDownloadQueue &q = TDownloadQueue::I();
    QObject owner;
    const QString refused = QStringLiteral("http://127.0.0.1:1/x.png");
    struct Case
    {
        const char *Name;
        QString Url;
    };
    // No handler is registered for none.png; the other cases are a refused connection, two
    // non-HTTP schemes and an empty address.
    const Case cases[] = {{"missing", FServer.BaseURL() + "/f/none.png"},
                          {"refused", refused},
                          {"ftp", QStringLiteral("ftp://127.0.0.1/x.png")},
                          {"file", QStringLiteral("file:///etc/passwd")},
                          {"empty", QString()}};
    for (const Case &c : cases)
        q.Post(&owner, File(c.Name), QString(), c.Url, QString(), Done(c.Name));
    q.Post(&owner, File("d"), QString(), Url("d"), QString(), Done("d"));
    ASSERT_TRUE(WaitIdle());
    // A failed task still calls back with its target path, so a callback alone does not prove that
    // the file exists.
    EXPECT_EQ(FDone, QStringList({"missing missing.png ", "refused refused.png ", "ftp ftp.png ", "file file.png ",
                                  "empty empty.png ", "d d.png "}));
    for (const Case &c : cases) {
        EXPECT_FALSE(QFile::exists(File(c.Name))) << c.Name;
    }
    EXPECT_TRUE(QFile::exists(File("d")));
}

TEST_F(DownloadQueueTest, PostWithoutOwnerAndClear)
{
    TDownloadQueue &q = TDownloadQueue::I();
    // A null owner raises before anything is queued, so the queue stays idle with nothing waiting.
    try {
        q.Post(nullptr, File("a"), QString(), Url("a"), QString(), Done("a"));
        FAIL() << "no error";
    } catch (const EBrimError &e) {
        EXPECT_STREQ(e.what(), "UnKnown Error.");
    }
    EXPECT_FALSE(q.IsRunning());
    EXPECT_EQ(q.WaitingCount(), 0);

    QObject owner;
    q.Post(&owner, File("a"), QString(), Url("a"), QString(), Done("a"));
    for (const char *name : {"b", "c", "d"})
        q.Post(&owner, File(name), QString(), Url(name), QString(), Done(name));
    EXPECT_EQ(q.WaitingCount(), 3);
    // Clear drops b, c and d and resets IsRunning immediately, but a finishes and still calls
    // back. The server therefore sees one request.
    q.Clear();
    EXPECT_EQ(q.WaitingCount(), 0);
    EXPECT_FALSE(q.IsRunning());
    ASSERT_TRUE(QTest::qWaitFor([&q] { return q.RunningCount() == 0; }, 60000));
    EXPECT_EQ(FDone, QStringList({"a a.png "}));
    EXPECT_EQ(FServer.Count(), 1);
}

TEST_F(DownloadQueueTest, OneOffDownload)
{
    QString saved, failed;
    QObject owner;
    // The folders sub/dir do not exist beforehand, so the download has to create them.
    UResDownloader::DownloadFile(&owner, Url("ta"), FDir.filePath("sub/dir/ta.png"),
                                 [&saved](const QString &AFile) { saved = AFile; },
                                 [&failed](const QString &AText) { failed = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || !failed.isEmpty(); }, 60000));
    EXPECT_EQ(saved, FDir.filePath("sub/dir/ta.png"));
    // Emptied so that the later check can tell whether the rejected address also reported a saved
    // file.
    saved.clear();
    UResDownloader::DownloadFile(&owner, QStringLiteral("javascript:alert(1)"), FDir.filePath("x.png"),
                                 [&saved](const QString &AFile) { saved = AFile; },
                                 [&failed](const QString &AText) { failed = AText; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 60000));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(QFile::exists(FDir.filePath("x.png")));

    struct Case
    {
        const char *File;
        qint64 Max;
    };
    // The size limit follows the extension regardless of case: a.zip and a.ZIP get the package
    // limit, the pictures the smaller-file one named for them.
    for (const Case &c : {Case{"a.png", KDesignMaxPictureBytes}, Case{"a.zip", KDesignMaxPackageBytes},
                          Case{"a.ZIP", KDesignMaxPackageBytes}, Case{"a.svg", KDesignMaxPictureBytes}})
        EXPECT_EQ(UResDownloader::MaxBytesFor(QString::fromLatin1(c.File)), c.Max) << c.File;
}

} // namespace
