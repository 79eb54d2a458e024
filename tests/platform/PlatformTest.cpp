#include <gtest/gtest.h>

#include "platform/PlatformPaths.h"
#include "platform/ShellLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace brim::platform;

namespace {

TEST(PlatformPaths, UserDataDirFollowsXdgDataHome)
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(xdg.isEmpty());
    EXPECT_EQ(UserDataDir(), QDir::cleanPath(xdg) + QStringLiteral("/Brimlake2"));
}

TEST(PlatformPaths, PrivateDirIsOwnerOnly)
{
    QTemporaryDir tmp;
    const QString d = tmp.path() + QStringLiteral("/a/b");
    ASSERT_TRUE(MakePrivateDir(d));
    const auto p = QFileInfo(d).permissions();
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_FALSE(p & QFileDevice::ReadOther);
    EXPECT_FALSE(p & QFileDevice::ReadGroup);
}

namespace {
QString g_opened;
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
        g_opened.clear();
        EXPECT_EQ(OpenExternal(c.target), c.opens) << qPrintable(c.target);
        EXPECT_EQ(!g_opened.isEmpty(), c.opens) << qPrintable(c.target);
    }
    SetOpenHookForTests(nullptr);
}

} // namespace
