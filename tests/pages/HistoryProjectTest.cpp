// The recent-project list: newest first, at most 20, shared by instances.
#include "ProjectManagerFixture.h"

#include <nlohmann/json.hpp>

namespace {

// Reads the history from disk, independent of any manager in memory. Parsing runs with exceptions
// off: malformed text gives a discarded value, which is not an object, and so an empty list.
QStringList StoredList()
{
    const QByteArray bytes = brim::test::ReadFile(GetConfigDir() + "/RecentProject3.bko");
    QStringList list;
    const auto json = nlohmann::ordered_json::parse(bytes.toStdString(), nullptr, false);
    if (json.is_object() && json.contains("history"))
        for (const auto &item : json["history"])
            list << QString::fromStdString(item.get<std::string>());
    return list;
}

class TCountingObserver : public IObserver
{
public:
    int Count = 0;
    // The cast filters by message type, so other messages sent to the observer do not disturb the
    // count.
    void DoObserverNotify(TMessageBase *m) override { Count += dynamic_cast<THistoryProjectChangeMessage *>(m) ? 1 : 0; }
};

TEST_F(ProjectManagerTest, OpeningProjectsPutsTheNewestFirst)
{
    { auto a = SavedProject("a.bl"); }
    { auto b = SavedProject("b.bl"); }
    // Anything recorded while the two projects were made must not reach the expected list. Both
    // the shared instance and its file go, so the next Instance call starts from nothing.
    THistoryProjectManager::ReleaseInstance();
    QFile::remove(GetConfigDir() + "/RecentProject3.bko");
    auto m = NewManager();
    ASSERT_TRUE(m->OpenProject(nullptr, nullptr, Path("a.bl"), true));
    ASSERT_TRUE(m->OpenProject(nullptr, nullptr, Path("b.bl"), true));
    const QStringList expected{Path("b.bl"), Path("a.bl")};
    EXPECT_EQ(THistoryProjectManager::Instance()->HistoryList(), expected);
    EXPECT_EQ(StoredList(), expected);
}

TEST_F(ProjectManagerTest, InstancesMergeTheirLists)
{
    // The files need to exist, because a path without a file is not taken into the list.
    for (const char *name : {"a.bl", "b.bl", "c.bl", "d.bl"}) {
        ASSERT_TRUE(brim::test::WriteFile(Path(name), "x"));
    }
    THistoryProjectManager first;
    first.AddProject(Path("a.bl"));
    first.AddProject(Path("b.bl"));
    THistoryProjectManager second; // starts from what the first stored
    EXPECT_EQ(second.HistoryList(), (QStringList{Path("b.bl"), Path("a.bl")}));
    first.AddProject(Path("c.bl"));
    // The second instance has not seen c.bl. Its own entries d, b, a come first, and c, found in
    // the stored list, is appended behind them.
    second.AddProject(Path("d.bl"));
    const QStringList merged{Path("d.bl"), Path("b.bl"), Path("a.bl"), Path("c.bl")};
    EXPECT_EQ(second.HistoryList(), merged);
    EXPECT_EQ(StoredList(), merged) << "the other instance's entry survives behind this one's";
}

TEST_F(ProjectManagerTest, HistoryListRules)
{
    THistoryProjectManager list;
    TCountingObserver observer;
    list.Observable()->RegObserver(&observer);
    // 21 additions to a list of 20 push out p0, the oldest, while each addition notifies once.
    for (int i = 0; i < 21; ++i) {
        const QString path = Path(QStringLiteral("p%1.bl").arg(i));
        ASSERT_TRUE(brim::test::WriteFile(path, "x"));
        list.AddProject(path);
    }
    EXPECT_EQ(list.HistoryList().size(), 20);
    EXPECT_EQ(list.HistoryList().constFirst(), Path("p20.bl"));
    EXPECT_FALSE(list.HistoryList().contains(Path("p0.bl")));
    EXPECT_EQ(observer.Count, 21);

    // An entry already in the list moves to the front instead of being doubled, which counts as
    // one more change.
    list.AddProject(Path("p5.bl"));
    EXPECT_EQ(list.HistoryList().constFirst(), Path("p5.bl"));
    EXPECT_EQ(list.HistoryList().count(Path("p5.bl")), 1);
    list.AddProject(Path("p5.bl"));
    EXPECT_EQ(observer.Count, 22) << "the current project is not added again";

    // The same path in another letter case is an entry of its own.
    ASSERT_TRUE(brim::test::WriteFile(Path("P5.bl"), "x"));
    // The list was full with p1 to p20, so this new entry pushes out p1 and the size stays 20.
    list.AddProject(Path("P5.bl"));
    EXPECT_EQ(list.HistoryList().mid(0, 2), (QStringList{Path("P5.bl"), Path("p5.bl")}));
    EXPECT_EQ(list.HistoryList().size(), 20);
    EXPECT_EQ(observer.Count, 23);

    // A missing file still becomes the current project, but it is neither listed nor announced.
    list.AddProject(Path("missing.bl"));
    EXPECT_EQ(list.CurrentProjectFileName(), Path("missing.bl"));
    EXPECT_FALSE(list.HistoryList().contains(Path("missing.bl")));
    EXPECT_EQ(observer.Count, 23);

    QFile::remove(Path("p19.bl"));
    // A new instance is needed because the check for existing files happens on loading.
    THistoryProjectManager reread;
    EXPECT_FALSE(reread.HistoryList().contains(Path("p19.bl"))) << "a deleted file drops out when loaded";

    // Cleaning a path that is not listed notifies all the same, which takes the count from 23 to
    // 24.
    list.Clean(Path("not-there.bl"));
    EXPECT_EQ(observer.Count, 24);
    list.CleanAll();
    EXPECT_TRUE(StoredList().isEmpty());
    // The observer is declared after the list and so destroyed before it; it has to be
    // unregistered while it still exists.
    list.Observable()->UnRegObserver(&observer);
}

TEST_F(ProjectManagerTest, TheOlderListIsTakenOver)
{
    ASSERT_TRUE(brim::test::WriteFile(Path("old.bl"), "x"));
    nlohmann::ordered_json json;
    // The older file has the same layout, a "history" array of paths, under a different name.
    json["history"] = nlohmann::ordered_json::array({Path("old.bl").toStdString()});
    ASSERT_TRUE(brim::test::WriteFile(GetConfigDir() + "/RecentProject.bko", QByteArray::fromStdString(json.dump())));
    THistoryProjectManager list;
    EXPECT_EQ(list.HistoryList(), QStringList{Path("old.bl")});
}

} // namespace
