// A downloaded patch reaches the project file only whole: a failure on the
// way leaves the file byte for byte as it was, and a merge keeps a backup.
#include "cloud/UPersonalCloudManager.h"
#include "pages/ProjectManagerFixture.h"

#include <QDirIterator>

namespace {

class CloudMergeFileTest : public ProjectManagerTest
{
protected:
    // A file that cannot be opened gives an empty array, just like an empty file. The test
    // therefore asserts that its first reading is not empty, or two failed readings would compare
    // as equal.
    static QByteArray FileBytes(const QString &APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int BackupCount()
    {
        int n = 0;
        // The iterator advances in the loop header and hasNext is asked first, so a missing or
        // empty backup folder counts as 0.
        for (QDirIterator it(GetBackupDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++n;
        return n;
    }
};

TEST_F(CloudMergeFileTest, FailuresLeaveTheFileAndSuccessKeepsABackup)
{
    auto m = SavedProject(QStringLiteral("Merge.bl"));
    const QString path = m->FileName();
    const QByteArray before = FileBytes(path);
    ASSERT_FALSE(before.isEmpty());
    // Each backup gets a moment of its own, so none replaces another.
    SetBackupClock([tick = 0]() mutable { return QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(++tick); });
    TCloudProjectSyncManager sync;
    sync.SetProjectManager(m.get());
    const QByteArray patch = WithEntry(QByteArray(), QStringLiteral("notes/new.txt"), "from the cloud");

    struct TCase
    {
        const char *Name;
        QByteArray Patch;
        QStringList Removed;
        bool FailWrite;
    };
    // Each case breaks at a different point: a write that throws, the removal of the entry
    // Main.blk, an entry name that climbs out with "..", and 4096 bytes that form no archive.
    const TCase failures[] = {
        {"write fails half-way", patch, {}, true},
        {"removes the index", patch, {QStringLiteral("Main.blk")}, false},
        {"slip name", WithEntry(QByteArray(), QStringLiteral("../../evil"), "x"), {}, false},
        {"oversized entry count of garbage", QByteArray(4096, 'P'), {}, false},
    };
    for (const TCase &c : failures) {
        // The probe is set anew in each round. It is null for the cases that have to be refused
        // because of their own content.
        SetProjectFileWriteProbe(c.FailWrite ? std::function<void(qint64)>([](qint64) {
            throw EInOutError(QStringLiteral("disk full"));
        })
                                             : nullptr);
        EXPECT_THROW(sync.MergePatchIntoProjectFile(c.Patch, c.Removed), ETalvikError) << c.Name;
        EXPECT_EQ(FileBytes(path), before) << c.Name;
    }
    SetProjectFileWriteProbe(nullptr);
    // The count is taken after the failures, because the test does not say whether they left
    // backups. Only the step from here to one more matters.
    const int backups = BackupCount();
    sync.MergePatchIntoProjectFile(patch, {});
    EXPECT_EQ(Entry(FileBytes(path), QStringLiteral("notes/new.txt")), QByteArray("from the cloud"));
    EXPECT_EQ(BackupCount(), backups + 1);
}

} // namespace

namespace {

// No login is set up, so there is nothing to sync with. The callback is checked straight after
// CheckSyncInfo without running the event loop, which means it has to be called before that method
// returns.
TEST_F(CloudMergeFileTest, WithNobodyLoggedInEveryRunEndsThroughItsCallback)
{
    auto m = SavedProject(QStringLiteral("Alone.bl"));
    TCloudProjectSyncManager sync;
    sync.SetProjectManager(m.get());
    for (TSyncTrigger trigger : {stClose, stOpen, stCustom, stPublish}) {
        // A counter instead of a flag also catches a run that calls back twice.
        int calls = 0;
        sync.CheckSyncInfo(trigger, [&calls] { ++calls; });
        EXPECT_EQ(calls, 1) << trigger;
        EXPECT_FALSE(sync.IsRuning()) << trigger;
    }
}

} // namespace
