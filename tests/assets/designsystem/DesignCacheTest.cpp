// The design-system cache: the library list file, dropping libraries and
// resources, handing over files on disk, and hostile IDs, extensions and
// paths that must write or delete nothing outside the user's cache folder.
#include "assets/designsystem/UDesignResourceCache.h"
#include "assets/designsystem/UDesignSystemUtils.h"
#include "assets/designsystem/UResDownloader.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the design-system cache against real files: the tests write under a user cache folder,
// run the cache, image-cache and library classes on them, then compare the returned state with
// what is left on disk. The fixture empties the plugin folder first and plants sentinel files
// beside and outside the cache that must still exist at the end. The download queue and the image
// cache are process-wide singletons, so both are cleared before a test, and teardown waits until
// no download is running. Tests that query or delete through the image cache give it a library ID
// first.
const QString KCacheLibA = QStringLiteral("5f00000000000000000000a0");
const QString KCacheLibB = QStringLiteral("5f00000000000000000000b0");
const QString KCacheImg1 = QStringLiteral("5f00000000000000000000e1");
const QString KCacheImg2 = QStringLiteral("5f00000000000000000000e2");

// Makes the parent folders first, because opening a file for writing does not create them. An
// existing file is replaced. The ASSERT leaves this helper alone, not the calling test. The
// one-byte default is enough where a test looks only at whether the file exists.
void CacheWrite(const QString &APath, const QByteArray &ABytes = "x")
{
    QDir().mkpath(QFileInfo(APath).path());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

class DesignCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the cache folder is asked for, so that FUser is the folder of this
        // user.
        TDesignUtils::SetUserEmailProvider([] { return QStringLiteral("bob@example.com"); });
        FUser = TDesignUtils::GetUserCacheDir();
        // Clears what an earlier test or run left behind. This has to come before the sentinels
        // are written, since one of them lies in the plugin folder and would be removed with it.
        QDir(QDir(GetUserDataDir()).filePath(QStringLiteral("plugin"))).removeRecursively();
        QDir().mkpath(FUser);
        // Files beside the cache that nothing may touch.
        FSentinels = {QDir(GetUserDataDir()).filePath(QStringLiteral("plugin/sentinel.txt")),
                      QDir(GetUserDataDir()).filePath(QStringLiteral("sentinel.txt")),
                      FOutside.filePath(QStringLiteral("x.png"))};
        for (const QString &s : FSentinels)
            CacheWrite(s, "keep");
        TDownloadQueue::I().Clear();
        TDesignImgCache::I().Clear();
    }
    void TearDown() override
    {
        // EXPECT rather than ASSERT, so that a lost sentinel does not hide the others or skip the
        // cleanup below.
        for (const QString &s : FSentinels) {
            EXPECT_TRUE(QFile::exists(s)) << s.toStdString();
        }
        TDesignUtils::SetUserEmailProvider({});
        // Waiting runs the event loop, which lets pending downloads finish. Without it a download
        // could end in the middle of the next test and change the shared queue there.
        ASSERT_TRUE(QTest::qWaitFor([] { return TDownloadQueue::I().RunningCount() == 0; }, 60000));
    }

    // Ends with a slash: the tests append file and folder names to it directly.
    QString FUser;
    QTemporaryDir FOutside;
    QStringList FSentinels;
};

// Writes a list file for each row, loads it into a new cache and checks the selection. An empty
// last selection falls back to the first library, and an entity name that is not known gives
// rtLogo.
TEST_F(DesignCacheTest, LibraryListSelection)
{
    struct Case
    {
        const char *LastSelected;
        const char *Entity;
        const char *SelectedID;
        TEntityType Type;
        // Index of the library that must be checked. With two libraries the other one is 1 -
        // Checked, so for the second row index 1 must be checked and index 0 must not.
        int Checked;
    };
    const Case cases[] = {
        {"", "rtIcon", "5f00000000000000000000a0", rtIcon, 0},
        {"5f00000000000000000000b0", "rtComponent", "5f00000000000000000000b0", rtComponent, 1},
        {"", "rtNothing", "5f00000000000000000000a0", rtLogo, 0},
    };
    for (const Case &c : cases) {
        const TDesignJson list{{"libs", TDesignJson::array({{{"id", KCacheLibA.toStdString()}, {"name", "A"}},
                                                            {{"id", KCacheLibB.toStdString()}, {"name", "B"}}})},
                               {"lastSelectedID", c.LastSelected},
                               {"selectedEntity", c.Entity}};
        CacheWrite(FUser + "index.json", QByteArray::fromStdString(list.dump()));
        TDesignResourceCache cache;
        cache.Load();
        ASSERT_EQ(cache.Libs().size(), 2u);
        EXPECT_EQ(cache.SelectedLibID(), QString::fromLatin1(c.SelectedID));
        EXPECT_EQ(cache.SelectedType(), c.Type);
        EXPECT_EQ(cache.Libs()[c.Checked].IsChecked, true);
        EXPECT_EQ(cache.Libs()[1 - c.Checked].IsChecked, false);
        EXPECT_EQ(cache.SelectedLib(), nullptr); // no library file yet
    }
}

// A round trip through two cache objects, followed by damaged files. Missing data is answered with
// false or an empty list, while a file that is there but cannot be used throws.
TEST_F(DesignCacheTest, SaveAndLoadAgainAndDamagedFiles)
{
    TDesignResourceCache cache;
    cache.Load(); // no file: no error, empty list
    EXPECT_TRUE(cache.Libs().empty());
    EXPECT_FALSE(cache.SaveLibs());
    cache.SetLibs({{KCacheLibA, "A", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), false}});
    auto lib = std::make_unique<TLibData>();
    lib->Parse(TDesignJson{{"_id", KCacheLibA.toStdString()}, {"name", "A"}});
    // The cache takes over the library here and lib is empty afterwards. SaveLib below then has a
    // library to write.
    cache.SetSelectedLib(std::move(lib));
    cache.SetSelectedType(rtImage);
    ASSERT_TRUE(cache.SaveLibs());
    ASSERT_TRUE(cache.SaveLib());

    // Shares no memory with the first cache, so what it holds after Load came from the list file
    // and the library file.
    TDesignResourceCache again;
    again.Load();
    ASSERT_EQ(again.Libs().size(), 1u);
    EXPECT_EQ(again.Libs()[0].UpdateAt, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(again.SelectedType(), rtImage);
    // Load goes on from the list to the file of the selected library, with no separate LoadLib
    // call.
    ASSERT_NE(again.SelectedLib(), nullptr);
    EXPECT_EQ(again.SelectedLib()->Name(), QStringLiteral("A"));
    // An empty ID and a library without a file both return false, unlike the unreadable file
    // below.
    EXPECT_FALSE(again.LoadLib(QString()));
    EXPECT_FALSE(again.LoadLib(KCacheLibB));

    CacheWrite(TDesignUtils::GetLibCacheDir(KCacheLibA) + "index.json", "{not json");
    EXPECT_THROW(again.LoadLib(KCacheLibA), EConvertError);
    EXPECT_EQ(again.SelectedLib()->Name(), QStringLiteral("A")); // the loaded one stays
    // Valid JSON of the wrong shape, an array instead of an object, is refused with the same
    // exception as broken text.
    CacheWrite(FUser + "index.json", "[1,2]");
    EXPECT_THROW(again.Load(), EConvertError);
}

// SetLibs compares the new list with the one it held and deletes the folders of libraries that are
// gone. The first call therefore only plants the entries, and the second one drops everything but
// library B.
TEST_F(DesignCacheTest, SetLibsDeletesOnlyDroppedLibraryFolders)
{
    const QString dirA = TDesignUtils::GetLibCacheDir(KCacheLibA);
    const QString dirB = TDesignUtils::GetLibCacheDir(KCacheLibB);
    // One level down, so the folder can go only if it is deleted with its contents.
    CacheWrite(dirA + "thumb/t.png");
    CacheWrite(dirB + "index.json", "{}");
    // A library folder that is a link to elsewhere: the link may go, the target stays.
    const QString linked = QStringLiteral("5f00000000000000000000c0");
    // The link has a name shaped like the other library IDs, so its name alone does not protect
    // the target. Deleting through it would take x.png, which is checked below.
    ASSERT_TRUE(QFile::link(FOutside.path(), FUser + linked));
    TDesignResourceCache cache;
    std::vector<TLibRec> hostile;
    // Joined to the cache folder, an empty ID would name that folder itself and ".." its parent,
    // so dropping such entries must delete nothing.
    for (const QString &id : {KCacheLibA, KCacheLibB, linked, QStringLiteral(".."), QStringLiteral("/etc/x"),
                              QString(), QStringLiteral("../../..")})
        hostile.push_back({id, "n", {}, false});
    cache.SetLibs(hostile);
    cache.SetLibs({{KCacheLibB, "B", {}, false}});
    EXPECT_FALSE(QFileInfo::exists(dirA));
    EXPECT_TRUE(QFileInfo::exists(dirB + "index.json"));
    EXPECT_TRUE(QFileInfo::exists(FUser));
    EXPECT_TRUE(QFile::exists(FOutside.filePath("x.png")));
    ASSERT_EQ(cache.Libs().size(), 1u);
}

// Feeds a reply with usable and hostile entries to Parse, then deletes by a mix of real and
// hostile IDs.
TEST_F(DesignCacheTest, HostileRepliesNameNothingOutsideTheCache)
{
    const std::string outside = FOutside.filePath("x.png").toStdString();
    const QString libDir = TDesignUtils::GetLibCacheDir(KCacheLibA);
    const TDesignJson reply{
        {"_id", KCacheLibA.toStdString()},
        {"image", TDesignJson::array({{{"_id", "s"},
                                       {"items", TDesignJson::array({
                                                     {{"_id", ".."}, {"URL", "http://h/a.png"}},
                                                     {{"_id", "/etc/x"}, {"URL", "http://h/a.png"}},
                                                     {{"_id", ""}, {"URL", "http://h/a.png"}},
                                                     {{"_id", KCacheImg1.toStdString()}, {"extension", "/../x"}},
                                                     {{"_id", KCacheImg1.toStdString()}, {"URL", "http://h/a"}},
                                                     {{"_id", KCacheImg2.toStdString()}, {"URL", "http://h/a.png"},
                                                      {"file", outside}, {"thumbFile", libDir.toStdString() + "../../x.png"}},
                                                 })}}})},
        {"component", TDesignJson::array({{{"_id", "s"},
                                           {"items", TDesignJson::array({{{"_id", "5f00000000000000000000d1"},
                                                                          {"source", "Brimlake"},
                                                                          {"sourceFileName", outside},
                                                                          {"thumbFile", "/tmp/y.png"}}})}}})},
    };
    TLibData lib;
    lib.Parse(reply);
    const auto &images = lib.GetEntity(rtImage)->Sections()[0]->Resources();
    ASSERT_EQ(images.size(), 1u); // the others could not name a file safely
    const auto *img = dynamic_cast<const TBitmapResData *>(images[0].get());
    ASSERT_TRUE(img);
    // Built from the library folder, the ID and the extension in the URL, so the "file" value in
    // the reply has no effect.
    EXPECT_EQ(img->FileName(), libDir + KCacheImg2 + ".png");
    EXPECT_TRUE(img->ThumbFile().isEmpty());
    const auto *com = dynamic_cast<const TComResData *>(lib.GetEntity(rtComponent)->Sections()[0]->Resources()[0].get());
    // For a component both paths are derived from its ID, which replaces the given ones instead of
    // leaving them empty.
    EXPECT_EQ(com->SourceFileName(), libDir + "component/5f00000000000000000000d1.zip");
    EXPECT_EQ(com->ThumbFile(), libDir + "thumb/5f00000000000000000000d1.png");
    // A library whose own ID could name another folder is never saved.
    TLibData bad;
    bad.Parse(TDesignJson{{"_id", "../.."}});
    EXPECT_FALSE(bad.Save());

    // Deleting by hostile IDs touches nothing; a real ID loses its files.
    TDesignImgCache::I().SetLibID(KCacheLibA);
    // Three different extensions in three folders: deletion goes by the ID and does not need to
    // know the extension.
    CacheWrite(libDir + KCacheImg1 + ".gif");
    CacheWrite(libDir + "thumb/" + KCacheImg1 + ".jpg");
    CacheWrite(libDir + "component/" + KCacheImg1 + ".zip");
    // "keep" is passed for deletion below and matches this file's name, but it is not a resource
    // ID, so the file must stay.
    CacheWrite(libDir + "keep.png");
    TDesignImgCache::I().ClearCacheByDelIDs({"..", "/etc/x", "", "../../sentinel", "keep", KCacheImg1});
    EXPECT_FALSE(QFile::exists(libDir + KCacheImg1 + ".gif"));
    EXPECT_FALSE(QFile::exists(libDir + "thumb/" + KCacheImg1 + ".jpg"));
    EXPECT_FALSE(QFile::exists(libDir + "component/" + KCacheImg1 + ".zip"));
    EXPECT_TRUE(QFile::exists(libDir + "keep.png"));
    TDesignImgCache::I().SetLibID("..");
    // No expectation follows, because TearDown checks that the sentinels outlived this call.
    TDesignImgCache::I().ClearCacheByDelIDs({"sentinel"});
}

// Covers the ways a query can go: files on disk are handed over at once, a picture marked for
// update is posted to the queue first, and a path outside the cache gives neither.
TEST_F(DesignCacheTest, QueryImageCacheHandsOverOrPosts)
{
    const QString libDir = TDesignUtils::GetLibCacheDir(KCacheLibA);
    TDesignImgCache::I().SetLibID(KCacheLibA);
    TLibData lib;
    // Port 1 on the local machine is expected to have no listener, so the download fails without
    // using the network.
    lib.Parse(TDesignJson{{"_id", KCacheLibA.toStdString()},
                          {"logo", TDesignJson::array({{{"_id", "s"},
                                                        {"items", TDesignJson::array({{{"_id", KCacheImg1.toStdString()},
                                                                                       {"URL", "http://127.0.0.1:1/a.png"},
                                                                                       {"thumbURL", "http://127.0.0.1:1/t.png"},
                                                                                       {"thumbFile", QString(libDir + "thumb/" + KCacheImg1 + ".png").toStdString()}}})}}})}});
    auto *img = dynamic_cast<TBitmapResData *>(lib.GetEntity(rtLogo)->Sections()[0]->Resources()[0].get());
    ASSERT_TRUE(img);
    CacheWrite(img->FileName());
    CacheWrite(img->ThumbFile());
    QObject owner;
    QStringList got;
    const auto record = [&got](const QString &AFile, const QString &AThumb) { got << AFile << AThumb; };
    img->SetNeedUpdate(false);
    TDesignImgCache::I().QueryImageCache(&owner, img, record);
    // Compared without running the event loop, which shows that the callback came from inside the
    // call.
    EXPECT_EQ(got, QStringList({img->FileName(), img->ThumbFile()}));
    EXPECT_EQ(TDownloadQueue::I().RunningCount(), 0);
    got.clear();
    img->SetNeedUpdate(true);
    TDesignImgCache::I().QueryImageCache(&owner, img, record);
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(TDownloadQueue::I().IsRunning());
    // The callback arrives even though the download failed, so a caller is not left waiting.
    ASSERT_TRUE(QTest::qWaitFor([&got] { return !got.isEmpty(); }, 60000));
    // The failed download left the old files as they were.
    EXPECT_TRUE(QFile::exists(img->FileName()));

    // A file outside the cache is never fetched.
    img->SetFileName(FOutside.filePath("x.png"));
    got.clear();
    TDesignImgCache::I().QueryImageCache(&owner, img, record);
    // The file does exist, as it is one of the sentinels, yet it is not handed over either.
    EXPECT_FALSE(TDownloadQueue::I().IsRunning());
    EXPECT_TRUE(got.isEmpty());
}

// CompareLibData sets update marks in the new library and puts the IDs that vanished into the
// list, which is then used for deletion.
TEST_F(DesignCacheTest, CompareMarksChangedAndCollectsRemoved)
{
    // The first picture's URL and the presence of the second vary, while the third is the same in
    // both libraries.
    const auto libJson = [](const char *AUrl1, bool AWithSecond) {
        TDesignJson items = TDesignJson::array({{{"_id", KCacheImg1.toStdString()}, {"URL", AUrl1}}});
        if (AWithSecond)
            items.push_back({{"_id", KCacheImg2.toStdString()}, {"URL", "http://h/2.png"}});
        items.push_back({{"_id", "5f00000000000000000000e3"}, {"URL", "http://h/3.png"}});
        return TDesignJson{{"_id", KCacheLibA.toStdString()}, {"image", TDesignJson::array({{{"_id", "s"}, {"items", items}}})}};
    };
    TLibData oldLib, newLib;
    oldLib.Parse(libJson("http://h/1.png", true));
    newLib.Parse(libJson("http://h/1-new.png", false));
    QStringList ids;
    TDesignUtils::CompareLibData(&oldLib, &newLib, ids);
    EXPECT_EQ(ids, QStringList{KCacheImg2});
    // The second picture is missing here, so index 0 is the one with the new URL and index 1 is
    // the unchanged third.
    const auto &res = newLib.GetEntity(rtImage)->Sections()[0]->Resources();
    EXPECT_TRUE(dynamic_cast<TImageResData *>(res[0].get())->NeedUpdate());
    EXPECT_FALSE(dynamic_cast<TImageResData *>(res[1].get())->NeedUpdate());
    TDesignUtils::ClearNeedUpdate(&newLib);
    EXPECT_FALSE(dynamic_cast<TImageResData *>(res[0].get())->NeedUpdate());

    const QString libDir = TDesignUtils::GetLibCacheDir(KCacheLibA);
    CacheWrite(libDir + KCacheImg2 + ".png");
    CacheWrite(libDir + "thumb/" + KCacheImg2 + ".png");
    TDesignImgCache::I().SetLibID(KCacheLibA);
    TDesignImgCache::I().ClearCacheByDelIDs(ids);
    EXPECT_FALSE(QFile::exists(libDir + KCacheImg2 + ".png"));
    EXPECT_FALSE(QFile::exists(libDir + "thumb/" + KCacheImg2 + ".png"));

    QStringList none;
    TLibData other;
    other.Parse(TDesignJson{{"_id", KCacheLibB.toStdString()}});
    // A library with another ID, or none at all, is not compared. Otherwise the old library's
    // pictures would all count as removed and their files would be deleted.
    TDesignUtils::CompareLibData(&oldLib, &other, none);
    TDesignUtils::CompareLibData(&oldLib, nullptr, none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
