// The lock the instances of one user share: it excludes, lets go when its
// holder goes, and refuses a lock file that is not plainly the user's.
#include "platform/PlatformSystemLock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using brim::platform::TTimedSystemLock;

namespace {

QString UniqueName() { return QStringLiteral("locktest-") + QUuid::createUuid().toString(QUuid::Id128); }

TEST(SystemLockTest, ExcludesAnotherHolderUntilReleasedOrGone)
{
    const QString name = UniqueName();
    TTimedSystemLock first(name);
    ASSERT_TRUE(first.Acquire(0));
    EXPECT_TRUE(first.IsHeld());
    {
        TTimedSystemLock second(name);
        EXPECT_FALSE(second.Acquire(0)) << "taken elsewhere: a try fails at once";
        EXPECT_FALSE(second.IsHeld());
        first.Release();
        EXPECT_TRUE(second.Acquire(0));
        EXPECT_FALSE(first.Acquire(0));
    } // the holder goes without releasing
    EXPECT_TRUE(first.Acquire(0));
    first.Release();
    EXPECT_FALSE(QFileInfo(first.FileName()).permissions() & (QFile::ReadOther | QFile::ReadGroup));
    QFile::remove(first.FileName());
}

TEST(SystemLockTest, ALinkInPlaceOfTheLockFileIsRefused)
{
    QTemporaryDir dir;
    TTimedSystemLock lock(UniqueName() + QStringLiteral("/../x"));
    EXPECT_TRUE(QFileInfo(lock.FileName()).fileName().startsWith(QStringLiteral("locktest-")))
        << "the name stays one file name";
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), lock.FileName()));
    EXPECT_FALSE(lock.Acquire(0));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
    QFile::remove(lock.FileName());
}

} // namespace
