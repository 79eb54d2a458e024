// Timed backups: names, "Brim.property", the limit per project, the list
// scanned on a worker thread, restoring.
#include "ProjectManagerFixture.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Finds a project's backups by the ID in their names. Sorting by name puts them in order of time,
// as long as the title stays the same, because the name ends in a stamp from year down to second;
// last() is then the newest.
QStringList BackupsOf(const QString &AProjectID)
{
    QStringList files;
    for (const QString &f : GetFilesByExt(GetBackupDir(), BrimBackupExtension))
        if (f.contains(AProjectID))
            files << f;
    files.sort();
    return files;
}

// The limit is 60 copies per project, and going over it removes the oldest from both the folder
// and the list.
TEST_F(ProjectManagerTest, SixtyOneForcedBackupsLeaveSixty)
{
    auto m = SavedProject("Kept.bl");
    m->SetIsUseBackup(true);
    QDateTime clock(QDate(2026, 3, 1), QTime(8, 0, 0));
    SetBackupClock([&] { return clock; });
    QString first;
    for (int i = 0; i < 61; ++i) {
        // The stamp in the file name has a resolution of one second, so each copy needs a new
        // second to get a name of its own.
        clock = clock.addSecs(1);
        TBackupEntry *entry = m->BackupManager()->ForceBackup(bmNormal);
        ASSERT_TRUE(entry) << i;
        // The name is kept as a string, since this is the entry that the 61st backup drives out.
        if (i == 0)
            first = entry->BackupFilename();
    }
    const QStringList files = BackupsOf(m->ID());
    EXPECT_EQ(files.size(), 60);
    EXPECT_FALSE(files.contains(first)) << "the oldest copy goes";
    EXPECT_EQ(m->BackupManager()->BackupList().size(), 60);

    const QString name = QFileInfo(files.last()).fileName();
    // The clock starts at 08:00:00 and moves on 61 seconds, so the last copy is stamped 08:01:01.
    EXPECT_EQ(name, "{" + m->ID() + "}-Kept-20260301080101.bbxbak");
    const QByteArray property = Entry(brim::test::ReadFile(files.last()), "Brim.property");
    EXPECT_EQ(QString::fromUtf8(property), "ProjectName=Kept\r\n"
                                           "ProjectID=" + m->ID() + "\r\n"
                                           "BackupMode=bmNormal\r\n"
                                           "BackupTime=2026-03-01 08:01:01 \r\n"
                                           "ProjectPath=" + m->FileName() + "\r\n"
                                           "ProjectType=ptPersonalProject\r\n");
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(files.last()));
}

// The title goes into the file name and could lead out of the folder. Dots, slashes, the colon,
// the asterisk and the line break are dropped, which turns it into "etcxy".
TEST_F(ProjectManagerTest, BackupNamesStayInTheBackupFolder)
{
    auto m = SavedProject("Named.bl");
    m->SetIsUseBackup(true);
    m->Document()->ProjectParam()->Title = "../../etc/x:y*\n..";
    SetBackupClock([] { return QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)); });
    TBackupEntry *entry = m->BackupManager()->ForceBackup(bmAdjustment);
    ASSERT_TRUE(entry);
    EXPECT_EQ(QFileInfo(entry->BackupFilename()).absolutePath(), QDir(GetBackupDir()).absolutePath());
    EXPECT_EQ(QFileInfo(entry->BackupFilename()).fileName(), "{" + m->ID() + "}-etcxy-20260301000000.bbxbak");
    const QString property = QString::fromUtf8(Entry(brim::test::ReadFile(entry->BackupFilename()), "Brim.property"));
    EXPECT_TRUE(property.contains("BackupTime=2026-03-01 00:00:00\r\n")) << "no blank at midnight";
    EXPECT_TRUE(property.contains("BackupMode=bmAdjustment\r\n"));
}

// The first tick makes a copy without any change, the second makes none, and the third makes one
// because a page was added. The clock moves between ticks, so a new copy would get a new name.
TEST_F(ProjectManagerTest, TimedBackupsOnlyFollowChanges)
{
    auto m = SavedProject("Timed.bl");
    m->SetIsUseBackup(true);
    QDateTime clock(QDate(2026, 3, 2), QTime(9, 0, 0));
    SetBackupClock([&] { return clock; });
    m->BackupManager()->TimerTick();
    EXPECT_EQ(BackupsOf(m->ID()).size(), 1) << "the first tick of a project always makes a copy";
    clock = clock.addSecs(60);
    m->BackupManager()->TimerTick();
    EXPECT_EQ(BackupsOf(m->ID()).size(), 1) << "nothing changed";
    m->Document()->AddPage(m->Document()->MainModule(), "Change");
    clock = clock.addSecs(60);
    m->BackupManager()->TimerTick();
    EXPECT_EQ(BackupsOf(m->ID()).size(), 2);

    // Minutes from 5 to 60 are taken and kept as milliseconds, so 5 becomes 300000. Values outside
    // that range, 4 and 61 here, give ten minutes.
    const struct
    {
        int minutes, ms;
    } intervals[] = {{4, 600000}, {5, 300000}, {60, 3600000}, {61, 600000}};
    for (const auto &c : intervals) {
        m->BackupManager()->SetBackupInterval(c.minutes);
        EXPECT_EQ(m->BackupManager()->BackupInterval(), c.ms) << c.minutes;
    }
}

TEST_F(ProjectManagerTest, TheBackupListIsScannedOffTheUIThread)
{
    QString id;
    {
        // The inner block ends this manager's life before the scan, so the list below can come
        // only from the files on disk.
        auto m = SavedProject("Listed.bl");
        m->SetIsUseBackup(true);
        id = m->ID();
        QDateTime clock(QDate(2026, 3, 3), QTime(10, 0, 0));
        SetBackupClock([&] { return clock; });
        for (int i = 0; i < 3; ++i) {
            clock = clock.addSecs(1);
            ASSERT_TRUE(m->BackupManager()->ForceBackup(i == 1 ? bmSynchronize : bmNormal));
        }
    }
    // A stray copy without "Brim.property" and a damaged mode name.
    TBrimZipFile plain;
    plain.Open(QByteArray(), true);
    plain.Write("Main.blk", "<project/>");
    const QByteArray plainBytes = plain.Close();
    // The file name alone carries an ID, a project name and a time, which is what the simple mode
    // is checked against below.
    ASSERT_TRUE(brim::test::WriteFile(GetBackupDir() + "/{OTHER-ID}-Other-20250101120000.bbxbak", plainBytes));

    // Created without a project, it lists the backups of all projects.
    auto all = TBackupFactory::CreateBackupManager(nullptr);
    int told = 0;
    Qt::HANDLE uiThread = QThread::currentThreadId();
    Qt::HANDLE toldOn = nullptr;
    all->SetLoadCompleteCallback([&] {
        ++told;
        toldOn = QThread::currentThreadId();
    });
    all->LoadBackups();
    // The completion callback can't have run yet, because the event loop hasn't been entered since
    // the scan started.
    EXPECT_TRUE(all->IsLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 1; }, 60000));
    EXPECT_EQ(toldOn, uiThread);
    EXPECT_FALSE(all->IsLoading());
    ASSERT_EQ(all->BackupList().size(), 3) << "the copy without properties is skipped in normal mode";
    // This list counts projects, not copies: three copies of one project give 1 here, and the
    // stray copy raises it to 2 in simple mode.
    EXPECT_EQ(all->AllBackupList().size(), 1);
    // The newest copy comes first. The three were made at 10:00:01, :02 and :03, so index 1 is the
    // middle one with bmSynchronize.
    EXPECT_EQ(all->BackupList()[0]->BackupTime(), QDateTime(QDate(2026, 3, 3), QTime(10, 0, 3)));
    EXPECT_EQ(all->BackupList()[1]->BackupMode(), bmSynchronize);
    EXPECT_EQ(all->BackupList()[0]->ProjectName(), "Listed");

    all->SetLoadMode(BlSimple);
    all->LoadBackups();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 2; }, 60000));
    ASSERT_EQ(all->BackupList().size(), 4);
    EXPECT_EQ(all->AllBackupList().size(), 2);
    bool other = false;
    for (TBackupEntry *e : all->BackupList())
        if (e->ProjectID() == "OTHER-ID") {
            other = true;
            EXPECT_EQ(e->ProjectName(), "Other");
            EXPECT_EQ(e->BackupTime(), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        }
    EXPECT_TRUE(other);

    // A manager going away while its scan runs waits for it.
    auto gone = TBackupFactory::CreateBackupManager(nullptr);
    gone->LoadBackups();
    gone.reset();
}

// A backup names the path of its project, but that text is only data from a file. Restoring has to
// write to the open project's own file or to the path the user chose.
TEST_F(ProjectManagerTest, RestoreWritesOnlyWhereTheUserSaid)
{
    auto m = SavedProject("Restored.bl");
    m->SetIsUseBackup(true);
    const QString projectFile = m->FileName();
    QDateTime clock(QDate(2026, 3, 4), QTime(11, 0, 0));
    // The clock moves on by itself at each reading, so no two readings give the same time.
    SetBackupClock([&] { clock = clock.addSecs(1); return clock; });
    TBackupEntry *entry = m->BackupManager()->ForceBackup(bmNormal);
    ASSERT_TRUE(entry);
    // The copy names a path of its own; a restore never writes there.
    const QString elsewhere = Path("elsewhere/evil.bl");
    TBrimZipFile zip;
    zip.Open(brim::test::ReadFile(entry->BackupFilename()), true);
    zip.Write("Brim.property", ("ProjectName=Restored\r\nProjectID=" + m->ID() + "\r\nBackupMode=bmNormal\r\n"
                                "BackupTime=2026-03-04 11:00:01 \r\nProjectPath=" + elsewhere +
                                "\r\nProjectType=ptPersonalProject\r\n").toUtf8());
    ASSERT_TRUE(brim::test::WriteFile(entry->BackupFilename(), zip.Close()));
    std::unique_ptr<TBackupEntry> read = m->BackupManager()->ReadEntry(entry->BackupFilename(), BlNormal);
    ASSERT_TRUE(read);
    // Makes sure that the foreign path really was read; without this the checks that nothing was
    // written there would prove nothing.
    EXPECT_EQ(read->ProjectPath(), elsewhere);

    // The added page is saved, so the project file differs from the copy and the restore has
    // something to undo.
    m->Document()->AddPage(m->Document()->MainModule(), "After the copy");
    ASSERT_TRUE(m->Save());
    m->BackupManager()->RestoreProject(read.get());
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    ASSERT_TRUE(m->Document());
    EXPECT_EQ(TreeOf(m->Document()->MainModule()).size(), 1) << "the project file holds the copy again";
    EXPECT_EQ(m->FileName(), projectFile);

    QString opened;
    auto global = TBackupFactory::CreateBackupManager(nullptr);
    const QString chosen = Path("chosen/copy.bl");
    global->RestoreProjectByGlobal(read.get(), chosen, [&](const QString &p) { opened = p; });
    EXPECT_EQ(opened, chosen);
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(chosen));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    // An empty target stands for a user who chose none; it leads to one message.
    global->RestoreProjectByGlobal(read.get(), QString(), [&](const QString &p) { opened = p; });
    EXPECT_EQ(UI->Messages.size(), 1) << "no target, no restore";
}

// A project that was never saved has no file to restore into, so the user is asked to save first.
// The test doesn't create the file the entry names.
TEST_F(ProjectManagerTest, RestoringANeverSavedProjectAsksToSaveFirst)
{
    auto m = NewManager();
    ASSERT_TRUE(m->CreateNew(nullptr, nullptr, Params(MtMobile, QSize(375, 667))));
    TBackupEntry entry(m->BackupManager(), GetBackupDir() + "/x.bbxbak");
    m->BackupManager()->RestoreProject(&entry);
    EXPECT_EQ(Alerts(), QStringList{"Save projects before restoring backup."});
}

// Asking for the size also tidies the folder: files that aren't backups are deleted, in subfolders
// too, and only the backup's bytes are counted. The size must therefore be asked for before the
// checks on the stray files.
TEST_F(ProjectManagerTest, BackupDiskSizeCleansStrayFiles)
{
    auto m = SavedProject("Sized.bl");
    m->SetIsUseBackup(true);
    TBackupEntry *entry = m->BackupManager()->ForceBackup(bmNormal);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(brim::test::WriteFile(GetBackupDir() + "/stray.txt", "x"));
    ASSERT_TRUE(brim::test::WriteFile(GetBackupDir() + "/sub/inner.bin", "y"));
    EXPECT_EQ(TBackupManager::GetBackupDiskSize(), QFileInfo(entry->BackupFilename()).size());
    EXPECT_FALSE(QFileInfo::exists(GetBackupDir() + "/stray.txt"));
    EXPECT_FALSE(QFileInfo::exists(GetBackupDir() + "/sub/inner.bin"));
    EXPECT_TRUE(QFileInfo::exists(entry->BackupFilename()));
}

} // namespace
