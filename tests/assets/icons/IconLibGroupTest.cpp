// A group of icon libraries: which files it loads, their order, the index by
// id, the tag set, the recent-icon file and the failures.
#include "IconFixtures.h"

#include "assets/icons/UIconLibGroup.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace icontest;

namespace {

using TPngGroup = TIconAssetLibGroup<TBrimIconAsset>;

// Gives each test a temporary folder of its own, with the libraries in "wireframe" and the
// recent-icon file in "config" beside it, out of reach of the clean-up that LoadLibs does among
// the libraries. A test fills the folder with Put, makes a group with NewGroup and then calls
// LoadLibs.
class IconLibGroup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        ASSERT_TRUE(Dir.isValid());
        Folder = Dir.filePath(QStringLiteral("wireframe"));
        ASSERT_TRUE(QDir().mkpath(Folder));
    }
    // The language is global to the process, so a test that ends in zh-CN would otherwise pass it
    // on to the next one.
    void TearDown() override { LanguageManager->SwitchLanguage(QStringLiteral("en-US")); }
    void Put(const QString &AName, const QByteArray &ABytes)
    {
        // A failed ASSERT_TRUE leaves only Put, not the calling test, which runs on with the
        // failure recorded.
        ASSERT_TRUE(brim::test::WriteFile(Folder + QLatin1Char('/') + AName, ABytes));
    }
    // The default list has charge before free. Where a test expects free first, that order can
    // only come from the sort types and not from this list.
    std::unique_ptr<TPngGroup> NewGroup(const QStringList &AFiles = {"charge", "free"})
    {
        auto group = std::make_unique<TPngGroup>();
        group->SetWorkerDir(Folder);
        group->SetLoadFiles(AFiles);
        group->SetRecentFilename(Dir.filePath(QStringLiteral("config/png_icon.xml")));
        return group;
    }
    QStringList LibNames(const TPngGroup &AGroup)
    {
        QStringList out;
        for (const auto &lib : AGroup.Libs())
            out << lib->GetLibName();
        return out;
    }
    // The ids come in the order of GetAllAssets, which the tests expect to follow the order of the
    // libraries.
    QStringList Ids(TPngGroup &AGroup)
    {
        QStringList out;
        for (TBrimIconAsset *a : AGroup.GetAllAssets())
            out << a->ID();
        return out;
    }
    QTemporaryDir Dir;
    QString Folder;
};

// The Chinese, English and spelling texts are all different, so a test can tell from a search key
// which of them went into it.
TFixtureItem IconItem(const QString &AID, const QString &AGroup = QStringLiteral("Symbol"))
{
    return {AID, AGroup, QStringLiteral("箭头"), QStringLiteral("arrow left"), QStringLiteral("jiantou")};
}

// Only charge and free are listed, yet myfree.bki2 is expected to load as a third library and to
// stay on disk. other.bki2 is just as unlisted and has the highest sort type, but it has to go, so
// the sort type does not save a file.
TEST_F(IconLibGroup, LoadsTheListedLibrariesAndRemovesEveryOtherFile)
{
    Put("free.bki2", FixturePngLibrary("free", "StMostTop", {IconItem("a.png")}));
    Put("charge.bki2", FixturePngLibrary("charge", "StTop", {IconItem("b.png")}));
    Put("myfree.bki2", FixturePngLibrary("myfree", "StNone", {IconItem("c.png")}));
    Put("other.bki2", FixturePngLibrary("other", "StMostTop", {IconItem("d.png")}));
    Put("readme.txt", "not a library");
    Put("free.bki2.bak", "old copy");
    Put(".hidden", "hidden");
    // A read-only file has to go as well. On Windows such a file cannot be deleted while the
    // attribute is set.
    QFile::setPermissions(Folder + "/readme.txt", QFileDevice::ReadOwner);
    TIconLogCollector log;
    auto group = NewGroup();
    group->LoadLibs(nullptr);
    EXPECT_EQ(LibNames(*group), QStringList({"free", "charge", "myfree"}));
    // One icon per library makes the order visible: a.png from free (StMostTop), b.png from charge
    // (StTop), c.png from myfree (StNone).
    EXPECT_EQ(Ids(*group), QStringList({"a.png", "b.png", "c.png"}));
    // Anything else in the folder, library file or not, is gone.
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"charge.bki2", "free.bki2", "myfree.bki2"}));
    EXPECT_EQ(group->FindAsset("c.png")->GetLibName(), "myfree");
    EXPECT_EQ(group->FindAsset("d.png"), nullptr);
    EXPECT_EQ(group->FindAsset(""), nullptr);
    // Pictures come out of the archive when first asked for.
    EXPECT_EQ(group->FindAsset("a.png")->Bitmap().size(), QSize(6, 6));
    EXPECT_FALSE(log.Text().contains("Icon library missing"));
}

// The files are checked before anything is touched: a failed check has to leave the folder, the
// loaded assets and the tag set as they were.
TEST_F(IconLibGroup, MissingFolderOrListedFileFailsAndKeepsTheGroup)
{
    Put("free.bki2", FixturePngLibrary("free", "StMostTop", {IconItem("a.png")}));
    Put("charge.bki2", FixturePngLibrary("charge", "StTop", {IconItem("b.png")}));
    auto group = NewGroup();
    group->LoadLibs(nullptr);
    // Kept to compare the pointer later: a group that had been cleared and filled again would hold
    // another tag set, even with equal contents.
    const auto tags = group->GetIconTags();
    struct Case
    {
        const char *Name;
        std::function<void()> Break;
        QString LoggedPath;
    };
    // The order matters, since the cases work on the same folder: the first takes one file away,
    // the second the whole folder with what is left in it.
    const Case cases[] = {
        {"missing free.bki2",
         [&] {
             QFile::remove(Folder + "/free.bki2");
             // A load that succeeds would delete this unlisted file, so its survival shows that
             // the clean-up comes after the check.
             Put("readme.txt", "kept while a library is missing");
         },
         Folder + "/free.bki2"},
        {"missing folder", [&] { QDir(Folder).removeRecursively(); }, Folder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Break();
        // Made anew in each pass, so the text holds only what this load wrote.
        TIconLogCollector log;
        try {
            group->LoadLibs(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const ETalvikError &e) {
            // The user's message stays general; the path that is missing is looked for in the log.
            EXPECT_EQ(e.Message(), "Icon resource directory lost.");
        }
        EXPECT_TRUE(log.Text().contains(c.LoggedPath)) << log.Text().toStdString();
        // The second case removed the folder itself, so there is no readme.txt to look for.
        if (QDir(Folder).exists()) {
            EXPECT_TRUE(QFile::exists(Folder + "/readme.txt")) << "nothing is removed when the check fails";
        }
        // Left as it was.
        EXPECT_EQ(group->GetIconTags(), tags);
        EXPECT_NE(group->FindAsset("a.png"), nullptr);
    }
}

// The sort type decides first, the owner second, and libraries equal in both keep the order in
// which they were listed.
TEST_F(IconLibGroup, LibrariesAreOrderedBySortTypeThenOwner)
{
    // Name, sort type and owner. The rows are mixed on purpose, so that the listed order differs
    // from the expected one.
    const std::tuple<const char *, const char *, const char *> libs[] = {
        {"n1", "StNone", "CtSystem"},   {"t1", "StTop", "CtCustom"},     {"m1", "StMostTop", "CtCustom"},
        {"t2", "StTop", "CtSystem"},    {"m2", "StMostTop", "CtSystem"}, {"n2", "StNone", "CtCustom"},
        {"m3", "StMostTop", "CtSystem"}, {"x1", "Unknown", "CtSystem"}};
    QStringList files;
    for (const auto &[name, sort, owner] : libs) {
        Put(QStringLiteral("%1.bki2").arg(name), FixturePngLibrary(name, sort, {IconItem(QStringLiteral("%1.png").arg(name))},
                                                                  {"Symbol|0|IconTagSymbol"}, owner));
        files << name;
    }
    auto group = NewGroup(files);
    group->LoadLibs(nullptr);
    // Within StMostTop the system libraries m2 and m3 keep their listed order and the custom m1
    // follows. In StTop, t2 (system) passes t1 (custom). The sort type "Unknown" ranks with
    // StNone: x1 is a system library listed after n1, so it comes behind n1 but before the custom
    // n2.
    EXPECT_EQ(LibNames(*group), QStringList({"m2", "m3", "m1", "t2", "t1", "n1", "x1", "n2"}));
    EXPECT_EQ(Ids(*group).first(), "m2.png");
}

TEST_F(IconLibGroup, SearchKeysFollowTheLanguageLocale)
{
    Put("free.bki2", FixturePngLibrary("free", "StMostTop", {IconItem("a.png")}));
    // It has no items, but the file must exist: NewGroup lists charge, and a listed file that is
    // missing makes the load fail.
    Put("charge.bki2", FixturePngLibrary("charge", "StTop", {}));
    struct Case
    {
        const char *Language;
        QString SearchKeys;
        QString Display;
    };
    // Chinese searches all three texts but does not display the spelling. Japanese has no text of
    // its own in the index and gets the English one.
    const Case cases[] = {
        {"zh-CN", "箭头,arrow left,jiantou", "箭头,arrow left"},
        {"en-US", "arrow left", "arrow left"},
        {"ja-JP", "arrow left", "arrow left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Language);
        // The switch comes before the group is made and loaded, so each case reads its texts in
        // its own language.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QLatin1String(c.Language)));
        auto group = NewGroup();
        group->LoadLibs(nullptr);
        TBrimIconAsset *a = group->FindAsset("a.png");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->SearchKeys, c.SearchKeys);
        EXPECT_EQ(a->DisplaySearchKey, c.Display);
        EXPECT_EQ(a->ShowTags, MessageStrs[msgIconTagSymbol]);
        EXPECT_EQ(group->GetIconTags()->GetAll()->Title(), MessageStrs[msgAll]);
    }
}

// Unlike a missing file, these faults show only while the libraries are being read. The group then
// ends up empty instead of keeping its old state, and so do the lists of a tag set that someone
// still holds.
TEST_F(IconLibGroup, ADamagedLibraryOrADuplicateIdEmptiesTheGroup)
{
    Put("free.bki2", FixturePngLibrary("free", "StMostTop", {IconItem("a.png")}));
    Put("charge.bki2", FixturePngLibrary("charge", "StTop", {IconItem("b.png")}));
    auto group = NewGroup();
    group->LoadLibs(nullptr);
    // A panel still holding the previous tag set.
    const std::shared_ptr<IIconTags> held = group->GetIconTags();
    ASSERT_EQ(held->GetAll()->List().size(), 2);
    struct Case
    {
        const char *Name;
        QByteArray Charge;
        QString Error;
    };
    // The blank in the damaged archive also ends the \x04 escape. A hex escape takes every hex
    // digit that follows, and the b of "broken" is one.
    const Case cases[] = {
        {"duplicate id", FixturePngLibrary("charge", "StTop", {IconItem("a.png")}), "Duplicate icon id \"a.png\""},
        {"damaged archive", "PK\x03\x04 broken", "no readable ZIP"},
        {"undeclared group", FixturePngLibrary("charge", "StTop", {IconItem("b.png", "Edit")}), "Edit missing."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Put("charge.bki2", c.Charge);
        // A damaged library is not to be raised as ETalvikError, the type used for a missing
        // folder or font. That handler stands first so that the general one cannot take such an
        // error and let it pass.
        try {
            group->LoadLibs(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const ETalvikError &) {
            ADD_FAILURE() << "not a user error";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.Error)) << e.what();
        }
        EXPECT_TRUE(group->Libs().empty());
        EXPECT_TRUE(group->GetAllAssets().isEmpty());
        EXPECT_EQ(group->FindAsset("a.png"), nullptr);
        EXPECT_EQ(group->GetIconTags(), nullptr);
        // Nothing freed is reachable through the held tag set.
        for (TIconTagSource *tag : held->GetTags()) {
            EXPECT_TRUE(tag->List().isEmpty()) << tag->Title().toStdString();
        }
    }
}

TEST_F(IconLibGroup, AFailingLibraryCheckEmptiesTheGroup)
{
    Put("free.bki2", FixturePngLibrary("free", "StMostTop", {IconItem("a.png")}));
    Put("charge.bki2", FixturePngLibrary("charge", "StTop", {IconItem("b.png")}));
    auto group = NewGroup();
    QStringList checked;
    EXPECT_THROW(group->LoadLibs([&](const QString &AName) {
        checked << AName;
        if (AName == QLatin1String("charge"))
            throw ETalvikError(QStringLiteral("font missing"));
    }),
                 ETalvikError);
    // Charge is the first in NewGroup's list but sorts behind free. Seeing it as the only name
    // shows that the check follows the list, not the sort order, and that the error stops the load
    // before free is checked.
    EXPECT_EQ(checked, QStringList({"charge"}));
    EXPECT_TRUE(group->GetAllAssets().isEmpty());
}

// Follows the recent list through one run with a reload in it, then through the file, then into a
// second group.
TEST_F(IconLibGroup, RecentIconsSurviveReloadsAndRestarts)
{
    Put("free.bki2", FixturePngLibrary("free", "StMostTop", {IconItem("a.png"), IconItem("b.png"), IconItem("c.png")}));
    Put("charge.bki2", FixturePngLibrary("charge", "StTop", {IconItem("d.png")}));
    const QString recentFile = Dir.filePath(QStringLiteral("config/png_icon.xml"));
    // An entry no loaded library knows stays in the file but not in the tag.
    TIconRecentImp(recentFile).SaveRecent({{"gone.png", "old"}, {"c.png", "free"}});
    {
        auto group = NewGroup();
        group->LoadLibs(nullptr);
        // Asks the group for its tag set on each call, because the reload below replaces the set.
        auto recent = [&] { return group->GetIconTags()->GetRecent()->List(); };
        // The file names gone.png first, but no asset has that id, so c.png alone is in the tag.
        ASSERT_EQ(recent(), QList<TBrimBaseIconAsset *>({group->FindAsset("c.png")}));
        // The latest use goes to the front, so d.png and then a.png puts a.png first.
        group->FindAsset("d.png")->AddRecent();
        group->FindAsset("a.png")->AddRecent();
        EXPECT_EQ(recent().first(), group->FindAsset("a.png"));
        // A reload (another language) reads Recent as the last run left the
        // file: the icons used since are not in it, but they are not lost.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("zh-CN")));
        group->LoadLibs(nullptr);
        QStringList ids;
        for (TBrimBaseIconAsset *a : recent())
            ids << a->ID();
        EXPECT_EQ(ids, QStringList({"c.png"}));
        group->FindAsset("b.png")->AddRecent();
        ids.clear();
        for (TBrimBaseIconAsset *a : recent())
            ids << a->ID();
        EXPECT_EQ(ids, QStringList({"b.png", "c.png"}));
    }
    // The group wrote its file when it went.
    TIconRecentList saved;
    TIconRecentImp(recentFile).LoadRecent(saved);
    // Latest use first: b.png was used after the reload, a.png and d.png before it, and c.png was
    // there from the start. The entry without an asset keeps its place at the end and its library
    // name "old".
    EXPECT_EQ(saved, TIconRecentList({{"b.png", "free"},
                                      {"a.png", "free"},
                                      {"d.png", "charge"},
                                      {"c.png", "free"},
                                      {"gone.png", "old"}}));
    auto group = NewGroup();
    group->LoadLibs(nullptr);
    EXPECT_EQ(group->GetIconTags()->GetRecent()->List().first(), group->FindAsset("b.png"));
}

} // namespace
