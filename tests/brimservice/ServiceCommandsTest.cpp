// brimservice run as a program, as the run command and an administrator use
// it: the status query beside a service that starts, and the start page's
// articles.
#include "support/BrimServiceFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using brim::test::BrimServiceFixture;

// "brimservice --data AFolder ARGS": exit code and standard output.
int RunService(const QString &AFolder, const QStringList &AArgs, QString *AOutput = nullptr)
{
    // Returns -1 when the program can't be started, runs longer than two minutes or crashes. The
    // service's own exit codes checked in these tests are 0 and 1, so -1 fails such a check.
    // AOutput is left untouched in the first two cases, so a caller that reuses a string still
    // sees the earlier text there.
    QProcess p;
    p.start(QStringLiteral(BRIMSERVICE_EXE), QStringList{QStringLiteral("--data"), AFolder} + AArgs);
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000))
        return -1;
    if (AOutput)
        *AOutput = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Names of the entries created in a folder while AAction runs.
QStringList CreatedWhile(const QString &AFolder, const std::function<void()> &AAction)
{
    // The watch is set before AAction runs, and the kernel queues the events until they are read
    // below. Files that exist only for a moment are therefore reported too, which a listing before
    // and after would miss. Entries in subfolders are not reported.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, QFile::encodeName(AFolder).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
        ADD_FAILURE() << "inotify is not available";
        return {};
    }
    AAction();
    QStringList names;
    // The buffer is read as inotify_event records, so it needs their alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The descriptor is non-blocking: once the queue is empty, read returns -1 and the loop
        // ends. A blocking one would hang here.
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + i);
            if (e->len > 0)
                names << QString::fromLocal8Bit(e->name);
            // Records vary in length. For "service.lock" the 12 characters and the closing zero
            // are padded to 16, so with the 16-byte header the next record starts 32 bytes on. The
            // name ends at its first zero byte, not at len.
            i += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    ::close(fd);
    return names;
}

TEST(ServiceStatusTest, AStatusQueryNeverTakesTheServiceLock)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("service"));
    // The folder has to exist before CreatedWhile can watch it. Exit code 1 is the answer for a
    // service that isn't running.
    ASSERT_EQ(RunService(data, {QStringLiteral("status")}), 1); // makes the folder
    // A serve that started while a query held the lock would give up: the
    // query reads the lock, it never makes one.
    const QStringList created = CreatedWhile(data, [&] {
        for (int i = 0; i < 3; ++i) {
            QString out;
            EXPECT_EQ(RunService(data, {QStringLiteral("status")}, &out), 1);
            EXPECT_EQ(out.trimmed(), QStringLiteral("not running"));
        }
    });
    // The names are joined and searched as text, so a longer name with service.lock inside it
    // counts as well.
    EXPECT_FALSE(created.join(u' ').contains(QStringLiteral("service.lock"))) << created.join(u' ').toStdString();
}

TEST(ServiceStatusTest, StatusFollowsTheServiceThroughACrashAndARestart)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("service"));
    // Starts the service on AProcess and returns the address it prints, or an empty string if it
    // doesn't start, exits early or prints none within two minutes. Port 0 lets the system pick a
    // free port, so the address is known only from this output.
    auto serve = [&](QProcess &AProcess) {
        AProcess.start(QStringLiteral(BRIMSERVICE_EXE),
                       {QStringLiteral("--data"), data, QStringLiteral("serve"), QStringLiteral("--port"),
                        QStringLiteral("0"), QStringLiteral("--pbkdf2-iterations"), QStringLiteral("1000")});
        if (!AProcess.waitForStarted(30000))
            return QString();
        // Output is collected over the rounds, since one read may bring just a part of it.
        QByteArray out;
        static const QRegularExpression ready(QStringLiteral("listening on (http\\S+)"));
        // Status is asked all the while the service starts, as the run command does.
        QElapsedTimer clock;
        clock.start();
        while (AProcess.state() == QProcess::Running && clock.elapsed() < 120000) {
            // The result is ignored, because during the start both answers are possible. What
            // counts is that the queries don't keep the service from coming up.
            RunService(data, {QStringLiteral("status")});
            // No event loop runs here, so this wait is what lets QProcess take in output and
            // notice an exit. It also paces the loop.
            AProcess.waitForReadyRead(50);
            out += AProcess.readAllStandardOutput();
            const QRegularExpressionMatch m = ready.match(QString::fromUtf8(out));
            if (m.hasMatch())
                return m.captured(1);
        }
        return QString();
    };
    QProcess first;
    const QString address = serve(first);
    ASSERT_FALSE(address.isEmpty()) << first.readAllStandardError().constData();
    QString out;
    EXPECT_EQ(RunService(data, {QStringLiteral("status")}, &out), 0);
    EXPECT_EQ(out.trimmed(), address);

    // Killed without cleaning up: its lock and its files stay behind.
    ::kill(pid_t(first.processId()), SIGKILL);
    // Waiting also reaps the child. Until then the killed process remains as a zombie and its
    // process id still exists.
    ASSERT_TRUE(first.waitForFinished(30000));
    // Both leftovers are required: without them the next status query would not show that stale
    // files are told from a running service.
    ASSERT_TRUE(QFile::exists(data + QStringLiteral("/service.lock")));
    ASSERT_TRUE(QFile::exists(data + QStringLiteral("/service.json")));
    EXPECT_EQ(RunService(data, {QStringLiteral("status")}, &out), 1);
    EXPECT_EQ(out.trimmed(), QStringLiteral("not running"));

    // The second service starts in the same folder, over the stale lock and files. Its port can
    // differ from the first, so status is compared with the new address.
    QProcess second;
    const QString again = serve(second);
    ASSERT_FALSE(again.isEmpty()) << second.readAllStandardError().constData();
    EXPECT_EQ(RunService(data, {QStringLiteral("status")}, &out), 0);
    EXPECT_EQ(out.trimmed(), again);
    // An ordered stop, unlike the kill above: the service must end by itself with exit code 0, and
    // status must then answer 1 again.
    EXPECT_EQ(RunService(data, {QStringLiteral("stop")}), 0);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(RunService(data, {QStringLiteral("status")}), 1);
}

// Tests for the start page's articles, run with one signed-in account. They also share the stored
// articles: one test expects an empty list, and the other removes what it adds.
class ServiceArticlesTest : public brim::test::BrimServiceSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Started);
        // The test framework makes a new object for each test, but the static token outlives them,
        // so the account is registered once and not again for the next test.
        if (Token.isEmpty()) {
            ASSERT_TRUE(Service->RegisterAccount(QStringLiteral("reader@example.org"), QStringLiteral("secret-1")));
            Token = Service->LoginToken(QStringLiteral("reader@example.org"), QStringLiteral("secret-1"));
        }
        ASSERT_FALSE(Token.isEmpty());
    }
    // The ids of the stored articles, oldest first.
    QStringList Ids() const
    {
        // Each output line begins with the article's id, followed by a tab. No output gives an
        // empty list.
        QString out;
        EXPECT_EQ(Service->Admin({QStringLiteral("articles"), QStringLiteral("list")}, {}, &out), 0);
        QStringList ids;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
            ids << line.section(u'\t', 0, 0);
        return ids;
    }
    QJsonObject Random(const QString &AToken) const { return Service->Call(QStringLiteral("/article/random"), {}, AToken); }
    // Fetches an address and waits for the body. A status other than 200, an error or a timeout
    // gives an empty array, which then fails to decode as a picture.
    static QByteArray Get(const QString &AUrl)
    {
        QNetworkAccessManager manager;
        // Goes straight to the service, whatever proxy the machine has set.
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(AUrl)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // If the reply had finished already, its signal would have come before the loop ran, and
        // exec would sit until the timer fires.
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? reply->readAll()
                                                                                                           : QByteArray();
        delete reply;
        return body;
    }
    static inline QString Token;
};

TEST_F(ServiceArticlesTest, NoArticleIsAnEmptyAnswer)
{
    ASSERT_TRUE(Ids().isEmpty());
    const QJsonObject reply = Random(Token);
    // The default of -1 keeps a reply without a code from passing as 0.
    EXPECT_EQ(reply.value(QStringLiteral("code")).toInt(-1), 0);
    EXPECT_TRUE(reply.value(QStringLiteral("payload")).toObject().isEmpty());
    EXPECT_FALSE(Service->Log().contains("/v6/article/random 404"));
    // Only signed-in clients ask.
    EXPECT_EQ(Random(QStringLiteral("not-a-token")).value(QStringLiteral("code")).toInt(-1), 1001);
}

TEST_F(ServiceArticlesTest, TheAdministratorAddsListsAndRemovesArticles)
{
    QTemporaryDir dir;
    QImage picture(300, 100, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString pictureFile = dir.filePath(QStringLiteral("teaser.png"));
    ASSERT_TRUE(picture.save(pictureFile, "PNG"));
    QString id;
    // On success the command prints the new article's id, which is trimmed of its line end and
    // used below.
    ASSERT_EQ(Service->Admin({QStringLiteral("articles"), QStringLiteral("add"), QStringLiteral("--title"),
                              QStringLiteral("Grids & guides"), QStringLiteral("--description"),
                              QStringLiteral("What is new"), QStringLiteral("--url"),
                              QStringLiteral("https://example.org/grids"), QStringLiteral("--image"), pictureFile},
                             {}, &id),
              0);
    id = id.trimmed();
    EXPECT_EQ(Ids(), QStringList{id});

    const QJsonObject payload = Random(Token).value(QStringLiteral("payload")).toObject();
    EXPECT_EQ(payload.value(QStringLiteral("title")).toString(), QStringLiteral("Grids & guides"));
    EXPECT_EQ(payload.value(QStringLiteral("description")).toString(), QStringLiteral("What is new"));
    EXPECT_EQ(payload.value(QStringLiteral("URL")).toString(), QStringLiteral("https://example.org/grids"));
    const QString image = payload.value(QStringLiteral("image")).toString();
    ASSERT_TRUE(image.startsWith(Service->BaseURL() + QStringLiteral("/files/articles/"))) << image.toStdString();
    // The service serves the picture it stored itself (a PNG of its own).
    const QImage served = QImage::fromData(Get(image), "PNG");
    EXPECT_EQ(served.size(), QSize(300, 100));

    // Refused: no title, an address that is no web page, a picture that is none.
    const QStringList refused[] = {
        {QStringLiteral("--description"), QStringLiteral("x")},
        {QStringLiteral("--title"), QStringLiteral("t"), QStringLiteral("--url"), QStringLiteral("javascript:alert(1)")},
        {QStringLiteral("--title"), QStringLiteral("t"), QStringLiteral("--image"), QStringLiteral(BRIMSERVICE_EXE)},
    };
    // The last case passes the service's own program file: it exists and can be read, but is no
    // picture. Each refusal must exit with 1 and leave the list as it was.
    for (const QStringList &args : refused) {
        EXPECT_EQ(Service->Admin(QStringList{QStringLiteral("articles"), QStringLiteral("add")} + args), 1)
            << args.join(u' ').toStdString();
    }
    EXPECT_EQ(Ids(), QStringList{id});

    // Takes what follows "/files/" in the address, such as "articles/x.png". The same key names
    // the file under the data folder, so the test can see that removing the article deletes its
    // picture too.
    const QString key = image.section(QStringLiteral("/files/"), 1);
    ASSERT_TRUE(QFile::exists(Service->DataDir() + QStringLiteral("/files/") + key));
    EXPECT_EQ(Service->Admin({QStringLiteral("articles"), QStringLiteral("remove"), id}), 0);
    EXPECT_TRUE(Ids().isEmpty());
    EXPECT_FALSE(QFile::exists(Service->DataDir() + QStringLiteral("/files/") + key));
    // The id is gone, so a second removal is an error and not a silent success.
    EXPECT_EQ(Service->Admin({QStringLiteral("articles"), QStringLiteral("remove"), id}), 1);
    EXPECT_TRUE(Random(Token).value(QStringLiteral("payload")).toObject().isEmpty());
}

} // namespace
