// Start-up pieces that need no window: the start-up files, the request hook
// and the command line.
#include "app/UStartup.h"
#include "pcommon/language/UBrimLanguage.h"
#include "resources/UURLHelper.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brim::test::ReadFile;
using brim::test::WriteFile;

namespace {

// Calls the start-up functions directly and checks what they leave behind: files in a temporary
// folder, parameters on a request, and fields of the parsed options. The service settings
// provider, the addresses loaded from it, the run settings and one environment variable belong to
// the whole process, so the tests that change them put them back at their end. LoadURLs is called
// again after a change of provider, before the addresses are read or the next test starts.
TEST(StartupTest, StartUpFilesNeverReplaceExistingOnes)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("StartUp"));
    const QString target = dir.filePath(QStringLiteral("roaming"));
    // The folders below the source are part of the result: StartUp/Brimlake2/config/a.txt belongs
    // at roaming/Brimlake2/config/a.txt. The target starts with its own a.txt and no b.txt, so one
    // call meets both a file to leave alone and a file to copy.
    ASSERT_TRUE(WriteFile(source + QStringLiteral("/Brimlake2/config/a.txt"), "shipped"));
    ASSERT_TRUE(WriteFile(source + QStringLiteral("/Brimlake2/b.txt"), "shipped b"));
    ASSERT_TRUE(WriteFile(target + QStringLiteral("/Brimlake2/config/a.txt"), "changed by the user"));
    CopyFolderFiles(source, target);
    EXPECT_EQ(ReadFile(target + QStringLiteral("/Brimlake2/config/a.txt")), "changed by the user");
    EXPECT_EQ(ReadFile(target + QStringLiteral("/Brimlake2/b.txt")), "shipped b");
    // A deleted file comes back at the next start.
    QFile::remove(target + QStringLiteral("/Brimlake2/b.txt"));
    CopyFolderFiles(source, target);
    EXPECT_EQ(ReadFile(target + QStringLiteral("/Brimlake2/b.txt")), "shipped b");
    // No source folder: nothing happens.
    CopyFolderFiles(dir.filePath(QStringLiteral("missing")), target);
}

TEST(StartupTest, ServiceRequestsGetClientSystemAndLanguage)
{
    brim::test::EnsureInterfaceTexts();
    SetServiceSettingsProvider([] {
        TServiceSettings s;
        s.InternationalApiHost = QStringLiteral("http://127.0.0.1:9");
        return s;
    });
    // Has to follow the provider, since ApiBase() below must carry the host set there.
    TURLHelper::LoadURLs(mslEnglish);
    THttpRequest service(TURLHelper::ApiBase() + QStringLiteral("/user/login"));
    AddServiceRequestParameters(&service);
    // An ASSERT, because the lines below index the pairs 0 to 2. Their order is checked too, not
    // just their presence.
    ASSERT_EQ(service.GetParameter()->Count(), 3);
    EXPECT_EQ(service.GetParameter()->GetPairs(0).Header, QStringLiteral("clientversion"));
    EXPECT_EQ(service.GetParameter()->GetPairs(0).Value, QStringLiteral("3.6.1.6"));
    EXPECT_EQ(service.GetParameter()->GetPairs(1).Header, QStringLiteral("system"));
    EXPECT_EQ(service.GetParameter()->GetPairs(1).Value, QStringLiteral("windows"));
    EXPECT_EQ(service.GetParameter()->GetPairs(2).Header, QStringLiteral("lang"));
    EXPECT_EQ(service.GetParameter()->GetPairs(2).Value, LanguageManager->CurrentLanguageID().LangKey);

    // The path looks like a service path, so a hook that went by the path alone would fail here;
    // the foreign host has to keep the parameters off.
    THttpRequest other(QStringLiteral("https://images.example.org/v6/user/login"));
    AddServiceRequestParameters(&other);
    EXPECT_EQ(other.GetParameter()->Count(), 0);
    SetServiceSettingsProvider(nullptr);
    TURLHelper::LoadURLs(mslEnglish);
}

TEST(StartupTest, CommandLineNamesTheProjectAndThePicture)
{
    struct Case
    {
        QStringList Args;
        QString File;
        QString Shot;
    };
    // The first argument is the program name, as in argv. In the third case /t/s.png comes before
    // the project but belongs to the option, so it must not become the file name. In the fourth
    // the first of two projects wins, and the option is written with an equals sign.
    const Case cases[] = {
        {{"brimlake"}, "", ""},
        {{"brimlake", "/p/a.bl"}, "/p/a.bl", ""},
        {{"brimlake", "--screenshot", "/t/s.png", "/p/a.bl"}, "/p/a.bl", "/t/s.png"},
        {{"brimlake", "/p/a.bl", "/p/b.bl", "--screenshot=/t/x.png"}, "/p/a.bl", "/t/x.png"},
    };
    for (const Case &c : cases) {
        const TStartOptions o = ParseStartOptions(c.Args);
        EXPECT_EQ(o.FileName, c.File) << c.Args.join(' ').toStdString();
        EXPECT_EQ(o.ScreenshotFile, c.Shot) << c.Args.join(' ').toStdString();
    }
}

TEST(StartupTest, AServiceSettingsFilePointsTheRequestsAtItsService)
{
    brim::test::EnsureInterfaceTexts();
    const QByteArray saved = qgetenv("BRIMLAKE_SERVICE_CONFIG");
    qputenv("BRIMLAKE_SERVICE_CONFIG", "/from/env.json");
    EXPECT_EQ(ParseStartOptions({"brimlake"}).ServiceConfigFile, QStringLiteral("/from/env.json"));
    // The variable is still set here, so this shows that the option on the command line wins over
    // it.
    EXPECT_EQ(ParseStartOptions({"brimlake", "--service-config", "/a.json", "/p/a.bl"}).ServiceConfigFile,
              QStringLiteral("/a.json"));
    EXPECT_EQ(ParseStartOptions({"brimlake", "--service-config", "/a.json", "/p/a.bl"}).FileName, QStringLiteral("/p/a.bl"));
    qputenv("BRIMLAKE_SERVICE_CONFIG", saved);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("client.json"));
    QString error;
    // An empty file, an object without apiHost, two addresses with schemes other than http, and an
    // array where an object is needed. Each must be refused with a message.
    for (const char *bad : {"", "{}", "{\"apiHost\":\"file:///etc\"}", "{\"apiHost\":\"ftp://h\"}", "[1]"}) {
        ASSERT_TRUE(brim::test::WriteFile(file, bad));
        EXPECT_FALSE(UseServiceConfigFile(file, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(UseServiceConfigFile(dir.filePath(QStringLiteral("missing.json")), &error));
    ASSERT_TRUE(brim::test::WriteFile(
        file, R"({"apiHost":"http://127.0.0.1:8931","webSite":"http://127.0.0.1:8931","signSecret":"abc"})"));
    ASSERT_TRUE(UseServiceConfigFile(file, &error)) << error.toStdString();
    // One apiHost has to serve all three locales. Only the start is compared, because a version
    // path follows the host.
    for (TBrimLanguageLocale locale : {mslEnglish, mslChinese, mslJapanese}) {
        TURLHelper::LoadURLs(locale);
        EXPECT_TRUE(TURLHelper::ApiBase().startsWith(QStringLiteral("http://127.0.0.1:8931/v"))) << int(locale);
    }
    EXPECT_EQ(TURLHelper::WebSiteBase(), QStringLiteral("http://127.0.0.1:8931"));
    EXPECT_EQ(GetServiceSettings().SignatureSecret, QStringLiteral("abc"));
    SetServiceSettingsProvider(nullptr);
    TURLHelper::LoadURLs(mslEnglish);
}

TEST(StartupTest, ANewWindowIsStartedWithTheServiceOfThisRunOnly)
{
    const QString here = QDir::currentPath();
    struct Case
    {
        QStringList Args;
        // What NewWindowArguments must return: the service option and its value, without the
        // project or the screenshot.
        QStringList Expected;
    } cases[] = {
        {{"brimlake"}, {}},
        {{"brimlake", "/p/a.bl", "--screenshot", "/t/s.png"}, {}},
        {{"brimlake", "--service-config", "/s/client.json", "/p/a.bl"}, {"--service-config", "/s/client.json"}},
        // The new process may start elsewhere: the file is named in full.
        {{"brimlake", "--service-config=rel/client.json"}, {"--service-config", here + "/rel/client.json"}},
    };
    const QByteArray saved = qgetenv("BRIMLAKE_SERVICE_CONFIG");
    // ParseStartOptions falls back to this variable, so a value from the surrounding shell would
    // add arguments to the first two cases, which expect none.
    qunsetenv("BRIMLAKE_SERVICE_CONFIG");
    for (const Case &c : cases) {
        // NewWindowArguments takes no options itself; it answers from what was stored here, and
        // each round replaces the round before.
        SetRunSettings(ParseStartOptions(c.Args));
        EXPECT_EQ(NewWindowArguments(), c.Expected) << c.Args.join(' ').toStdString();
    }
    qputenv("BRIMLAKE_SERVICE_CONFIG", saved);
    // Default options take away the service file of the last case, which would otherwise stay for
    // later tests in this process.
    SetRunSettings(TStartOptions());
}

TEST(StartupTest, NoHandOverWithoutAManagerOrAnExistingFile)
{
    // An empty name is what ParseStartOptions gives when no project is on the command line.
    EXPECT_FALSE(HandOverToRunningInstance(QString()));
    EXPECT_FALSE(HandOverToRunningInstance(QStringLiteral("/no/such/file.bl")));
}

} // namespace
