/*
 * Checks the user folders and the opening of links and files against temporary folders, a replaced
 * open hook and a private session bus. Both launcher tests install recordOpen, which stores the
 * target in g_opened instead of launching anything, so g_opened has to be cleared before each
 * case. A local path has to go through RegisterOwnPath before the launcher takes it. Both tests
 * end by setting the hook back to null.
 */
#include <gtest/gtest.h>

#include "platform/PlatformPaths.h"
#include "platform/ShellLauncher.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <optional>

using namespace brim::platform;

namespace {

TEST(PlatformPaths, UserDataDirFollowsXdgDataHome)
{
    // The test needs XDG_DATA_HOME set in its environment and stops if it is empty. cleanPath
    // removes a trailing slash, so "/x/data/" leads to "/x/data/Brimlake2".
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(xdg.isEmpty());
    EXPECT_EQ(UserDataDir(), QDir::cleanPath(xdg) + QStringLiteral("/Brimlake2"));
}

TEST(PlatformPaths, PrivateDirIsOwnerOnly)
{
    QTemporaryDir tmp;
    // Neither "a" nor "b" exists yet, so the call has to create the parent as well as the last
    // folder.
    const QString d = tmp.path() + QStringLiteral("/a/b");
    ASSERT_TRUE(MakePrivateDir(d));
    const auto p = QFileInfo(d).permissions();
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_FALSE(p & QFileDevice::ReadOther);
    EXPECT_FALSE(p & QFileDevice::ReadGroup);
}

namespace {
QString g_opened;
// Reports success, so a false from OpenExternal comes from its own refusal and not from a failed
// launch.
bool recordOpen(const QString &url)
{
    g_opened = url;
    return true;
}
} // namespace

TEST(ShellLauncher, OpensOnlySafeTargets)
{
    SetOpenHookForTests(&recordOpen);
    QTemporaryDir tmp;
    const QString own = tmp.path() + QStringLiteral("/export.html");
    const QString foreign = tmp.path() + QStringLiteral("/other.sh");
    ASSERT_TRUE(brim::test::WriteFile(own, "x"));
    ASSERT_TRUE(brim::test::WriteFile(foreign, "x"));
    RegisterOwnPath(own);

    struct Case { QString target; bool opens; };
    const Case cases[] = {
        {QStringLiteral("https://example.org/a?b=1"), true},
        {QStringLiteral("http://example.org"), true},
        {QStringLiteral("mailto:someone@example.org"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("smb://host/share"), false},
        {QStringLiteral("http://"), false},
        {QStringLiteral("https://example.org/?s=two words"), true},
        {QStringLiteral("javascript:alert('two words')"), false},
        {own, true},
        {foreign, false},
        {tmp.path() + QStringLiteral("/missing"), false},
        {QString(), false},
    };
    for (const Case &c : cases) {
        // Without this, a refused target would still show the URL of the accepted case before it.
        g_opened.clear();
        EXPECT_EQ(OpenExternal(c.target), c.opens) << qPrintable(c.target);
        EXPECT_EQ(!g_opened.isEmpty(), c.opens) << qPrintable(c.target);
    }
    SetOpenHookForTests(nullptr);
}

// A file the program wrote is shown selected by the file manager on the
// session bus; without a file manager that answers, its folder opens.
TEST(ShellLauncher, ShowsAnOwnFileSelectedInTheFileManagerOrOpensItsFolder)
{
    brim::test::TPrivateSessionBus bus;
    ASSERT_TRUE(bus.IsRunning()) << qPrintable(bus.Failure());
    SetOpenHookForTests(&recordOpen);
    QTemporaryDir tmp;
    // The space and the non-ASCII letter make the encoding visible: the space becomes %20 and the
    // letter, two bytes in UTF-8, becomes %C3%A4.
    const QString own = tmp.path() + QStringLiteral("/my flow \u00e4.png");
    const QString foreign = tmp.path() + QStringLiteral("/other.png");
    ASSERT_TRUE(brim::test::WriteFile(own, "x"));
    ASSERT_TRUE(brim::test::WriteFile(foreign, "x"));
    RegisterOwnPath(own);
    // canonicalFilePath resolves links in the temporary path and is empty for a missing file, so
    // this has to come after WriteFile.
    const QString item = QUrl::fromLocalFile(QFileInfo(own).canonicalFilePath()).toString(QUrl::FullyEncoded);
    const QString folder = QUrl::fromLocalFile(QFileInfo(own).canonicalPath()).toString();
    ASSERT_TRUE(item.contains(QStringLiteral("my%20flow%20%C3%A4.png"))) << qPrintable(item);

    enum class TManager { Answers, Refuses, None };
    struct Case
    {
        const char *Name;
        TManager Manager;
        QString Address;
        bool Selected;
    };
    const Case cases[] = {
        {"a file manager answers", TManager::Answers, bus.Address(), true},
        {"the file manager fails", TManager::Refuses, bus.Address(), false},
        {"no file manager on the bus", TManager::None, bus.Address(), false},
        {"no bus", TManager::Answers, QString(), false},
        {"a bus that does not listen", TManager::Answers, QStringLiteral("unix:path=%1/none").arg(tmp.path()), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::optional<brim::test::TFileManagerStandIn> manager;
        if (c.Manager != TManager::None) {
            manager.emplace(bus.Address(), c.Manager == TManager::Refuses);
            ASSERT_TRUE(manager->IsRegistered());
        }
        g_opened.clear();
        // Empty means no report yet, which a plain bool could not tell from a reported false.
        std::optional<bool> shown;
        ASSERT_TRUE(ShowInFileManagerOnBus(own, c.Address, [&shown](bool ASelected) { shown = ASelected; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 60000));
        EXPECT_EQ(*shown, c.Selected);
        // A manager that refuses has still received the request, so the item is expected once in
        // both cases.
        if (manager && c.Address == bus.Address())
            EXPECT_EQ(manager->ShownItems, QList<QStringList>{QStringList{item}});
        else if (manager)
            EXPECT_TRUE(manager->ShownItems.isEmpty());
        // The folder opens exactly when no file manager showed the file.
        EXPECT_EQ(g_opened, c.Selected ? QString() : folder);
    }

    // Only files the program wrote, and only existing files.
    const QStringList refused = {foreign, tmp.path() + QStringLiteral("/missing.png"), tmp.path(), QString()};
    for (const QString &path : refused) {
        g_opened.clear();
        bool called = false;
        // A refusal is told by the return value alone: the callback is not run, so a caller must
        // not wait for it.
        EXPECT_FALSE(ShowInFileManagerOnBus(path, bus.Address(), [&called](bool) { called = true; })) << qPrintable(path);
        EXPECT_FALSE(called);
        EXPECT_TRUE(g_opened.isEmpty());
    }

    // Without an address given, the bus the environment names now.
    {
        brim::test::TFileManagerStandIn manager(bus.Address());
        ASSERT_TRUE(manager.IsRegistered());
        const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // The guard restores the variable even when an ASSERT leaves the test early.
        const auto restore = qScopeGuard([before] { qputenv("DBUS_SESSION_BUS_ADDRESS", before); });
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        EXPECT_EQ(SessionBusAddress(), bus.Address());
        std::optional<bool> shown;
        ASSERT_TRUE(ShowInFileManager(own, [&shown](bool ASelected) { shown = ASelected; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 60000));
        EXPECT_TRUE(*shown);
        EXPECT_EQ(manager.ShownItems, QList<QStringList>{QStringList{item}});
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The address is looked up at each call: the same process saw the private bus a moment ago
        // and now finds none.
        EXPECT_TRUE(SessionBusAddress().isEmpty()) << "the test's runtime folder holds no bus";
    }
    SetOpenHookForTests(nullptr);
}

} // namespace
