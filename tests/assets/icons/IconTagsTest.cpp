// The tag set of a library group and the recent-icon file.
#include "IconFixtures.h"

#include "assets/icons/UIconRecent.h"
#include "assets/icons/UIconTags.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace icontest;

namespace {

// Checks how a tag set built from icon assets is ordered, selected, cleared and given recent
// icons, and how the list of recent icons is saved to an XML file and read back. The tag tests
// pass plain pointers to TIconTags, and the assets stay owned by the test. The file tests save
// through one TIconRecentImp and load through another, so what they compare has gone through the
// disk. Their files lie in the fixture's temporary directory, which is removed together with the
// fixture.
class TTagTestAsset : public TBrimBaseIconAsset
{
public:
    TTagTestAsset(const QString &AID, const QString &ATag, int APriority)
    {
        SetID(AID);
        ShowTags = ATag;
        Priority = APriority;
    }
    // Left empty, like AddRecent below, so that an asset needs no picture data: the tests depend
    // just on its ID, tag and priority.
    void Load(const QByteArray *) override {}
    void AddRecent() override {}
};

class IconTags : public ::testing::Test
{
protected:
    // The language is fixed because the tests compare the titles "All" and "Recent" as English
    // text.
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        ASSERT_TRUE(Dir.isValid());
    }
    QStringList Titles(IIconTags &ATags)
    {
        QStringList out;
        for (TIconTagSource *t : ATags.GetTags())
            out << t->Title();
        return out;
    }
    QTemporaryDir Dir;
};

// The IDs run from APrefix0 upwards, all in library "lib", so lists made with different letter
// prefixes share no entry.
TIconRecentList RecentEntries(const QString &APrefix, int ACount)
{
    TIconRecentList list;
    for (int i = 0; i < ACount; ++i)
        list.append({APrefix + QString::number(i), QStringLiteral("lib")});
    return list;
}

TEST_F(IconTags, TagsFollowPriorityThenTitleAndShareDisplayNames)
{
    // Owns the assets and is declared before the tag set, so the pointers held by the set stay
    // valid until the set is gone.
    std::vector<std::unique_ptr<TTagTestAsset>> assets;
    // The nineteen standard groups with their priorities, in index order.
    const std::pair<const char *, int> groups[] = {
        {"Symbol", 0},    {"Direction/Arrow", 5},   {"People/Body", 3}, {"Life", 2},   {"Edit", 4},
        {"Office", 3},    {"Sport", 1},             {"Shape", 5},       {"Gesture", 5}, {"Business", 3},
        {"Nature", 2},    {"Computer/Hardware", 4}, {"Multi-media", 4}, {"Network/App", 3}, {"Logo", 4},
        {"File", 4},      {"Emotion", 5},           {"Number", 6},      {"Letter", 6}};
    for (const auto &[title, priority] : groups)
        assets.push_back(std::make_unique<TTagTestAsset>(QString::fromUtf8(title) + ".png", title, priority));
    // A second library's icon whose group shares a display name, with a higher priority.
    assets.push_back(std::make_unique<TTagTestAsset>("other.png", "Symbol", 1));
    QList<TBrimBaseIconAsset *> list;
    for (auto &a : assets)
        list << a.get();
    TIconTags tags;
    bool recentAsked = false;
    // The callback notes the call but adds no icon; the Recent tag is still listed in second place
    // with nothing in it.
    tags.LoadTags(list, [&] { recentAsked = true; });
    EXPECT_TRUE(recentAsked);
    // All and Recent come first, then falling priority, and equal priorities go by title. Letter
    // and Number (6) thus precede Direction/Arrow, Emotion, Gesture and Shape (5).
    EXPECT_EQ(Titles(tags), QStringList({"All", "Recent", "Letter", "Number", "Direction/Arrow", "Emotion", "Gesture",
                                         "Shape", "Computer/Hardware", "Edit", "File", "Logo", "Multi-media",
                                         "Business", "Network/App", "Office", "People/Body", "Life", "Nature",
                                         "Sport", "Symbol"}));
    // Nineteen group icons plus the second Symbol icon make 20.
    EXPECT_EQ(tags.GetAll()->List().size(), 20);
    EXPECT_EQ(tags.GetTags().at(20)->List().size(), 2); // both "Symbol" icons, priority 1
    // The shared tag takes the higher of the priorities 0 and 1. That ties it with Sport, and the
    // title then puts Symbol last, at index 20 after the two fixed tags and 18 others.
    EXPECT_EQ(tags.GetTags().at(20)->Priority(), 1);
    // Before any choice the current tag is All; a tag that is not shown is ignored.
    EXPECT_EQ(tags.GetCurrent(), tags.GetAll());
    TIconTagSource stranger(QStringLiteral("x"), 0);
    tags.SetCurrent(&stranger);
    EXPECT_EQ(tags.GetCurrent(), tags.GetAll());
    tags.SetCurrent(tags.GetRecent());
    EXPECT_EQ(tags.GetCurrent(), tags.GetRecent());
    tags.Clear();
    // Clear empties the icon lists but keeps the tags themselves, so index 20 can still be read.
    EXPECT_TRUE(tags.GetAll()->List().isEmpty());
    EXPECT_TRUE(tags.GetTags().at(20)->List().isEmpty());
}

TEST_F(IconTags, UsingAnIconPutsItAtTheHeadOfRecent)
{
    TTagTestAsset a("a", "S", 0), b("b", "S", 0), c("c", "S", 0), d("d", "S", 0);
    TIconTags tags;
    // The callback runs inside LoadTags and fills Recent, which gives AddRecent a known order to
    // start from.
    tags.LoadTags({&a, &b, &c, &d}, [&] { tags.GetRecent()->List() << &a << &b << &c << &d; });
    tags.AddRecent(&c);
    // An icon already in the list is moved, not added twice: a b c d becomes c a b d.
    EXPECT_EQ(tags.GetRecent()->List(), QList<TBrimBaseIconAsset *>({&c, &a, &b, &d}));
    TTagTestAsset e("e", "S", 0);
    // This icon was not among the loaded ones and is new to Recent, so the list grows from four to
    // five.
    tags.AddRecent(&e);
    EXPECT_EQ(tags.GetRecent()->List().first(), &e);
    EXPECT_EQ(tags.GetRecent()->List().size(), 5);
}

TEST_F(IconTags, RecentFileSavingCases)
{
    struct Case
    {
        const char *Name;
        TIconRecentList Memory;
        TIconRecentList File; // empty: no file
        TIconRecentList Expected;
    };
    TIconRecentList fileOf35 = RecentEntries("f", 35);
    fileOf35.insert(3, {QStringLiteral("m2"), QStringLiteral("lib")}); // also in memory
    const TIconRecentList memory10 = RecentEntries("m", 10);
    // Saving merges with the file up to 40 entries: the ten from memory first, then f0 to f29. The
    // m2 in the file is skipped because memory already holds it, and f30 to f34 no longer fit.
    TIconRecentList expectedMerge = memory10 + RecentEntries("f", 35).mid(0, 30);
    TIconRecentList sameIdOtherLib = {{"x", "libA"}};
    const Case cases[] = {
        {"45 in memory, no file", RecentEntries("m", 45), {}, RecentEntries("m", 40)},
        {"10 in memory, 35 others in the file", memory10, fileOf35, expectedMerge},
        {"same id of another library is kept", sameIdOtherLib, {{"x", "libB"}}, {{"x", "libA"}, {"x", "libB"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The first two characters of the case name ("45", "10", "sa") give each case its own
        // file. The test does not create the config folder, so the save has to.
        const QString file = Dir.filePath(QStringLiteral("config/%1.xml").arg(QString::fromUtf8(c.Name).left(2)));
        QFile::remove(file);
        if (!c.File.isEmpty()) {
            TIconRecentImp writer(file);
            writer.SaveRecent(c.File);
        }
        TIconRecentImp saver(file);
        saver.SaveRecent(c.Memory);
        EXPECT_TRUE(saver.LastSaveSucceeded());
        TIconRecentList read;
        TIconRecentImp(file).LoadRecent(read);
        EXPECT_EQ(read, c.Expected);
    }
    // The written form.
    const QString file = Dir.filePath(QStringLiteral("form.xml"));
    TIconRecentImp(file).SaveRecent({{"E900.svg", "Material Icons"}});
    EXPECT_EQ(QString::fromUtf8(brim::test::ReadFile(file)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Assets>\n  <Asset libName=\"Material Icons\" "
              "ID=\"E900.svg\" />\n</Assets>\n");
}

TEST_F(IconTags, RecentFileReadingCases)
{
    struct Case
    {
        const char *Name;
        QByteArray Content; // null: no file
        TIconRecentList Expected;
    };
    // Starts with an entry, so that a list left alone can be told from one that was emptied or
    // replaced.
    const TIconRecentList before = {{"old", "lib"}};
    const Case cases[] = {
        {"no file leaves the list", QByteArray(), before},
        {"any root, any element names, missing attributes",
         "<Whatever><Asset ID=\"a\" libName=\"l\"/><Other ID=\"b\"/><x libName=\"m\"/></Whatever>",
         {{"a", "l"}, {"b", ""}, {"", "m"}}},
        {"malformed file empties the list", "<Assets><Asset", {}},
        {"empty file empties the list", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Dir.filePath(QStringLiteral("read.xml"));
        QFile::remove(file);
        // A null array means no file, while the "" of the last case is empty but not null and so
        // writes a file of zero bytes.
        if (!c.Content.isNull()) {
            ASSERT_TRUE(brim::test::WriteFile(file, c.Content));
        }
        TIconRecentList list = before;
        TIconRecentImp(file).LoadRecent(list);
        EXPECT_EQ(list, c.Expected);
    }
}

TEST_F(IconTags, AFailedWriteKeepsTheOldFile)
{
    const QString file = Dir.filePath(QStringLiteral("keep.xml"));
    TIconRecentImp(file).SaveRecent({{"a", "l"}});
    const QByteArray old = brim::test::ReadFile(file);
    ASSERT_FALSE(old.isEmpty());
    // Files may not grow beyond a few bytes while the list is saved.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. It must be ignored
    // before the limit is set, so that the write fails with an error instead.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Just the soft limit is lowered; with the hard limit unchanged the process may raise it again
    // afterwards.
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    TIconRecentImp saver(file);
    saver.SaveRecent(RecentEntries("new", 30));
    // Restored before the checks, because the limit holds for the whole process and would also hit
    // other files it writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saver.LastSaveSucceeded());
    EXPECT_EQ(brim::test::ReadFile(file), old);
    TIconRecentList read;
    TIconRecentImp(file).LoadRecent(read);
    EXPECT_EQ(read, TIconRecentList({{"a", "l"}}));
}

} // namespace
