// The main window against the real brimservice as a plain start finds it: the
// start page's article from the service's own store, and "New window", which
// starts the program again on the same service.
#include "MainWindowFixture.h"
#include "support/UserInput.h"

#include "AppSignIn.h"
#include "app/FrameStartup.h"
#include "app/UStartup.h"
#include "platform/ShellLauncher.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <csignal>

namespace {

// A function-local static, built on first use, so that the free function OpenHook and the tests
// reach one list. It outlives a single test, which is why SetUp clears it.
QStringList &Opened()
{
    static QStringList list;
    return list;
}

bool OpenHook(const QString &AUrl)
{
    Opened() << AUrl;
    return true;
}

// A file that cannot be opened reads as an empty string, not as a failure, so a caller can poll
// for a file that is not written yet.
QString ReadText(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Sets environment variables for as long as it lives (a null value removes one).
class TEnvironmentOverride
{
public:
    // Each old value is saved before it is changed. qgetenv returns a null array for a variable
    // that is not set, the same mark AValues uses for removal, so the destructor can tell "was not
    // set" from "was empty".
    explicit TEnvironmentOverride(const QList<QPair<const char *, QByteArray>> &AValues)
    {
        for (const auto &[name, value] : AValues) {
            FSaved.append({name, qgetenv(name)});
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // Restores in list order, so a name must be given only once: a repeated one would end on its
    // first override, not on its original value.
    ~TEnvironmentOverride()
    {
        for (const auto &[name, value] : FSaved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

private:
    // Holds the name pointers, not copies; the names must outlive the object, as string literals
    // do.
    QList<QPair<const char *, QByteArray>> FSaved;
};

class MainWindowStartServiceTest : public brim::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Opened().clear();
        brim::platform::SetOpenHookForTests(&OpenHook);
        // The client is pointed at the service before the sign-in, so that the sign-in goes to
        // that service.
        brim::test::AppService().PointClientAtService();
        ASSERT_TRUE(brim::test::EnsureSignedIn());
        QString id;
        ASSERT_EQ(brim::test::AppService().Admin({QStringLiteral("articles"), QStringLiteral("add"),
                                                   QStringLiteral("--title"), QStringLiteral("Only on this service"),
                                                   QStringLiteral("--description"), QStringLiteral("Read all about it"),
                                                   QStringLiteral("--url"), QStringLiteral("https://example.org/news")},
                                                  {}, &id),
                  0);
        // The printed ID is trimmed to serve as a plain argument when TearDown removes the
        // article.
        ArticleId = id.trimmed();
    }
    // Undoes what outlives the window: the article on the shared service, the program and run
    // settings that the second test changes, and the open hook.
    void TearDown() override
    {
        brim::test::AppService().Admin({QStringLiteral("articles"), QStringLiteral("remove"), ArticleId});
        SetNewWindowProgram(QString());
        SetRunSettings(TStartOptions());
        brim::platform::SetOpenHookForTests(nullptr);
        MainWindowFixture::TearDown();
        brim::test::BrimServiceFixture::RestoreClientSettings();
    }
    QString ArticleId;
};

TEST_F(MainWindowStartServiceTest, TheStartPageShowsTheServicesArticle)
{
    ShowWindow();
    TFrameStartup *start = Window->StartupFrame();
    ASSERT_NE(start, nullptr);
    // The texts are read only once the article's area shows, which can be some time after the
    // window does.
    ASSERT_TRUE(QTest::qWaitFor([start] { return start->isVisible() && start->Lay_Blog->isVisible(); }, 60000));
    EXPECT_EQ(start->Txt_BlogTitle->text(), QStringLiteral("Only on this service"));
    EXPECT_EQ(start->Txt_BlogComments->text(), QStringLiteral("Read all about it"));
    brim::test::UserClick(start->Lay_Blog, Qt::LeftButton);
    // Comparing the whole list also catches a click that opens the address twice.
    EXPECT_EQ(Opened(), QStringList{QStringLiteral("https://example.org/news")});
}

TEST_F(MainWindowStartServiceTest, NewWindowStartsTheProgramOnTheSameService)
{
    // This run was started with the service's settings file, as the run
    // command starts it; the new process finds nothing else that names it.
    SetRunSettings(ParseStartOptions({QStringLiteral("brimlake"), QStringLiteral("--service-config"),
                                      brim::test::AppService().ClientConfigFile()}));
    SetNewWindowProgram(QStringLiteral(BRIMLAKE_EXE));
    const QString data = Dir.filePath(QStringLiteral("new-window"));
    QProcessEnvironment unused;
    // The folder is signed in beforehand, so the new process finds an account there. The
    // environment filled in here is not needed, because the variables are set on this process
    // below and inherited.
    ASSERT_TRUE(brim::test::SignInDataFolder(data, unused));
    ShowWindow();

    QMenu *main = Window->Menu(QStringLiteral("Pop_MainHot"));
    QAction *entry = Window->MenuEntry(QStringLiteral("Mu_NewWindowApp"));
    {
        // What the new process inherits: a data folder of its own, no service variable.
        const TEnvironmentOverride env({{"XDG_DATA_HOME", data.toUtf8()},
                                        {"XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("new-window-config")).toUtf8()},
                                        {"BRIMLAKE_SERVICE_CONFIG", QByteArray()},
                                        {"BRIMLAKE_INSTANCE_SCOPE",
                                         QUuid::createUuid().toString(QUuid::Id128).left(16).toUtf8()}});
        // The click has to happen while env is alive: the child takes its environment at the
        // moment it is started.
        brim::test::UserClick(Window->Btn_Brimlake, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([main] { return main->isVisible(); }, 60000));
        // A menu entry is no widget of its own, so it is clicked through its rectangle in the
        // menu, which is known once the menu is shown.
        const QRect r = main->actionGeometry(entry);
        ASSERT_TRUE(r.isValid());
        QTest::mouseMove(main, r.center());
        brim::test::UserClick(main, Qt::LeftButton, {}, r.center());
    }

    // The new process reached the service: its start page holds the article
    // only this service has (kept in the new data folder's cache).
    const QString log = data + QStringLiteral("/Brimlake2/logs/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                        QStringLiteral(".log");
    const QString cache = data + QStringLiteral("/Brimlake2/blog/index.xml");
    // The title is looked for in percent-encoded form, with %20 for a space. The result is only
    // kept here and asserted after the process has been ended, so a failure leaves no window
    // running.
    const bool reached = QTest::qWaitFor(
        [&] { return ReadText(cache).contains(QStringLiteral("Only%20on%20this%20service")); }, 180000);
    const QString text = ReadText(log);
    // The process ID is the first field of the start line: "4711 x y Info: application start."
    // gives 4711. MultilineOption lets ^ match at any line, not only at the start of the log.
    const QRegularExpressionMatch started =
        QRegularExpression(QStringLiteral("^(\\d+) \\S+ \\S+ Info: application start\\."), QRegularExpression::MultilineOption)
            .match(text);
    const qint64 pid = started.hasMatch() ? started.captured(1).toLongLong() : 0;
    // Signal 0 sends nothing and only tells whether the process exists. The test for pid <= 0
    // comes first because kill with 0 would address this test's own process group.
    auto ended = [pid] { return pid <= 0 || ::kill(pid_t(pid), 0) != 0; };
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor(ended, 60000)) << "the new window did not end";
    ASSERT_TRUE(reached) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Service settings taken from ") + brim::test::AppService().ClientConfigFile()))
        << text.toStdString();
    // A plain start against the service logs no error.
    EXPECT_FALSE(text.contains(QStringLiteral(" Error: "))) << text.toStdString();
    // The log is read again, since text was taken before SIGTERM and cannot show the orderly end.
    EXPECT_TRUE(ReadText(log).contains(QStringLiteral("application end."))) << ReadText(log).toStdString();
}

} // namespace
