// Local team files: names that read back, titles that stay inside the
// folder, and older copies that survive a failed save.
#include "team/UEnterpriseFileManager.h"

#include "talvik/TalvikError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both have the full GUID shape because MakeFilePath throws on ids such as "G". Two different
// values let one test keep two files that no GUID lookup can confuse.
const QString KFilesGuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString KFilesOtherGuid = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// Gives each test its own data folder by pointing XDG_DATA_HOME at a fresh temporary directory,
// which QTemporaryDir removes with the fixture. The manager itself is one shared instance.
class TeamFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        FOldXdg = qgetenv("XDG_DATA_HOME");
        // The variable has to be set before GetFileFolder is asked, or the folder would be made
        // under the real data directory.
        qputenv("XDG_DATA_HOME", Dir.path().toUtf8());
        QDir().mkpath(M().GetFileFolder());
    }
    // A variable that was unset comes back as an empty one, which the XDG base directory rules
    // treat the same way.
    void TearDown() override { qputenv("XDG_DATA_HOME", FOldXdg); }
    static TEnterpriseFileManager &M() { return TEnterpriseFileManager::I(); }
    static bool WriteText(const QString &APath, const QByteArray &AText)
    {
        QFile f(APath);
        return f.open(QIODevice::WriteOnly) && f.write(AText) == AText.size();
    }
    // A missing file and an empty one both read as an empty array, so callers compare with text
    // that isn't empty.
    static QByteArray ReadText(const QString &APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files are included so that a leftover temporary file can't go unnoticed, and sorting
    // by name lets two listings be compared directly.
    QStringList Names() const { return QDir(M().GetFileFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir Dir;
    QByteArray FOldXdg;
};

TEST_F(TeamFilesTest, NamesReadBack)
{
    const QString path = M().MakeFilePath(QStringLiteral("a_b"), KFilesGuid, QStringLiteral("7"));
    // File names have the form title_GUID_syncID.blt. As "_" separates the parts, one inside the
    // title is written as "{-}{-}{-}" and turned back on reading.
    EXPECT_EQ(path, M().GetFileFolder() + QStringLiteral("/a{-}{-}{-}b_") + KFilesGuid + QStringLiteral("_7.blt"));
    ASSERT_TRUE(WriteText(path, "p"));
    EXPECT_EQ(TEnterpriseFileManager::GetFileTitleName(path), QStringLiteral("a_b"));
    // Both lookups go by the names of files in the folder, which is why the file is written first.
    // An unknown id gives an empty path.
    EXPECT_EQ(M().GetFilePathByGuid(KFilesGuid), path);
    EXPECT_EQ(M().GetFilePathBySyncID(QStringLiteral("7")), path);
    EXPECT_TRUE(M().GetFilePathBySyncID(QStringLiteral("8")).isEmpty());

    // Not yet synchronised: listed, and found by the empty sync ID.
    const QString local = M().MakeFilePath(QStringLiteral("x{-}{-}{-}y"), KFilesOtherGuid, QString());
    EXPECT_TRUE(local.endsWith(QStringLiteral("_") + KFilesOtherGuid + QStringLiteral("_.blt")));
    ASSERT_TRUE(WriteText(local, "q"));
    // A fourth part (an "_" added by hand) is found by GUID only.
    const QString handMade = M().GetFileFolder() + QStringLiteral("/h_") + QStringLiteral("ffffffff-0000-0000-0000-000000000000_9_z.blt");
    ASSERT_TRUE(WriteText(handMade, "r"));
    EXPECT_EQ(M().GetFilePathByGuid(QStringLiteral("ffffffff-0000-0000-0000-000000000000")), handMade);
    EXPECT_TRUE(M().GetFilePathBySyncID(QStringLiteral("9")).isEmpty());
    std::vector<std::unique_ptr<TProjectInfo>> projects;
    M().GetLocalFileProjects(projects);
    // Three files exist, but the one with sync ID 7 and the one with four parts are left out. The
    // title typed with a literal "{-}{-}{-}" reads back as "x_y", the same as a real underscore.
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]->Title(), QStringLiteral("x_y"));
    EXPECT_EQ(projects[0]->LocalPath(), local);
    EXPECT_TRUE(projects[0]->IsMine());
    EXPECT_TRUE(projects[0]->ID().isEmpty());
    // The list still holds the project from the first call; the method wants an empty one and
    // throws instead of appending.
    EXPECT_THROW(M().GetLocalFileProjects(projects), EBrimError);

    // An empty sync ID deletes nothing, though it matches the local file.
    EXPECT_EQ(M().GetFilePathBySyncID(QString()), local);
    EXPECT_TRUE(M().DeleteFileBySyncID(QString()));
    EXPECT_TRUE(QFile::exists(local));
    EXPECT_TRUE(M().DeleteFileBySyncID(QStringLiteral("7")));
    EXPECT_FALSE(QFile::exists(path));
    // Deleting a file that is already gone counts as success, whereas a path outside the folder is
    // refused and its file is kept.
    EXPECT_TRUE(M().DeleteFileByFilePath(M().GetFileFolder() + QStringLiteral("/gone.blt")));
    const QString outside = Dir.path() + QStringLiteral("/outside.blt");
    ASSERT_TRUE(WriteText(outside, "o"));
    EXPECT_FALSE(M().DeleteFileByFilePath(outside));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(M().AddFileItem({local, QStringLiteral("x_y"), KFilesOtherGuid, QString(), {}, MtMobile}));
    EXPECT_TRUE(QFile::exists(local));
}

TEST_F(TeamFilesTest, HostileTitlesAndIdsStayInside)
{
    const char *const titles[] = {"../../x", "a/b", "a\\b", "tab\there", "nul\0end", ".hidden", "..", ""};
    for (const char *t : titles) {
        // As a C string this entry would end at its zero byte, so it is recognised by pointer and
        // rebuilt with its full length of 7.
        const QString title = t == titles[4] ? QString::fromLatin1("nul\0end", 7) : QString::fromUtf8(t);
        const QString path = M().MakeFilePath(title, KFilesGuid, QStringLiteral("s-1"));
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), M().GetFileFolder()) << t;
        EXPECT_FALSE(info.fileName().startsWith(QLatin1Char('.'))) << t;
        for (QChar c : info.fileName()) {
            EXPECT_GE(c.unicode(), 0x20) << t;
        }
        EXPECT_TRUE(WriteText(path, "t")) << t;
        // Finding the file again shows that the cleaned title still leaves the GUID readable in
        // the name. The removal that follows keeps one file per GUID for the next title.
        EXPECT_EQ(M().GetFilePathByGuid(KFilesGuid), path) << t;
        QFile::remove(path);
    }
    // Each underscore grows to nine characters, so 400 of them would need 3600 and the title must
    // be cut. The difference also counts the "/", which leaves at most 254 bytes for the name,
    // within the usual limit of 255.
    EXPECT_LE(M().MakeFilePath(QString(400, QLatin1Char('_')), KFilesGuid, QString()).toUtf8().size() -
                  M().GetFileFolder().toUtf8().size(),
              255);
    // Ids are refused where titles are rewritten, since a changed id could no longer be looked up.
    // An "_" in the sync ID would also add a fourth part to the name.
    const char *const badIds[][2] = {{"G", "7"}, {"../x", "7"}, {"", "7"}, {"0f8fad5b-d9cb-469f-a165-70867728950e", "a_b"},
                                     {"0f8fad5b-d9cb-469f-a165-70867728950e", "../../7"}};
    for (const auto &ids : badIds) {
        EXPECT_THROW(M().MakeFilePath(QStringLiteral("t"), QLatin1String(ids[0]), QLatin1String(ids[1])), EBrimError)
            << ids[0] << ' ' << ids[1];
    }
    EXPECT_THROW(M().MakeFilePath(QStringLiteral("t"), KFilesGuid, QString(65, QLatin1Char('a'))), EBrimError);
}

TEST_F(TeamFilesTest, OlderCopiesGoOnlyAfterTheNewFileIsWritten)
{
    // One older copy shares the GUID about to be saved and the other its sync ID 9, so a
    // successful save has to replace both.
    const QString byGuid = M().MakeFilePath(QStringLiteral("old title"), KFilesGuid, QStringLiteral("5"));
    const QString bySync = M().MakeFilePath(QStringLiteral("other"), KFilesOtherGuid, QStringLiteral("9"));
    ASSERT_TRUE(WriteText(byGuid, "old"));
    ASSERT_TRUE(WriteText(bySync, "sync"));
    // On Unix, deleting needs write permission on the folder, not the file, so a read-only copy
    // must still go after the successful save.
    QFile(byGuid).setPermissions(QFileDevice::ReadOwner);

    // The writer fails half-way: nothing changes, no temporary file stays.
    const QStringList before = Names();
    // The writer puts bytes on disk and then reports false, so the temporary file really exists
    // when SaveFile has to clean up.
    QString error;
    EXPECT_FALSE(M().SaveFile(QStringLiteral("new"), KFilesGuid, QStringLiteral("9"), true,
                              [](const QString &ATemp) { return WriteText(ATemp, "half") && false; }, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(ReadText(byGuid), QByteArray("old"));

    // A refused id writes nothing at all.
    EXPECT_FALSE(M().SaveFile(QStringLiteral("new"), QStringLiteral("G"), QStringLiteral("9"), true,
                              [](const QString &ATemp) { return WriteText(ATemp, "x"); }));
    // SaveFile reports the bad GUID by returning false, although MakeFilePath throws for the same
    // "G".
    EXPECT_EQ(Names(), before);

    QString path;
    ASSERT_TRUE(M().SaveFile(QStringLiteral("new"), KFilesGuid, QStringLiteral("9"), true,
                             [](const QString &ATemp) { return WriteText(ATemp, "new"); }, &path));
    EXPECT_EQ(Names(), QStringList{QFileInfo(path).fileName()});
    EXPECT_EQ(ReadText(path), QByteArray("new"));

    // Saving again over the same name keeps exactly that file.
    ASSERT_TRUE(M().SaveFile(QStringLiteral("new"), KFilesGuid, QStringLiteral("9"), true,
                             [](const QString &ATemp) { return WriteText(ATemp, "newer"); }, &path));
    // The file just written matches its own GUID and sync ID, so clearing older copies has to
    // spare that path.
    EXPECT_EQ(Names(), QStringList{QFileInfo(path).fileName()});
    EXPECT_EQ(ReadText(path), QByteArray("newer"));
}

} // namespace
