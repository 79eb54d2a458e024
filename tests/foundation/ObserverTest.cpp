// Observer list, interface base and the hash containers.
#include "talvik/TalvikTypes.h"

#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>
#include <vector>

namespace {

// Adds one to the caller's counter when destroyed, which lets a test tell a freed message from one
// that is still alive. The counter is only borrowed and has to outlive every message that points
// to it.
struct CountedMessage : TMessageBase {
    explicit CountedMessage(int *freed) : freed(freed) {}
    ~CountedMessage() override { ++*freed; }
    int *freed;
};

// Writes its id to a shared log on each notification and then runs an optional action, through
// which a test throws or changes the observer list in the middle of a round.
struct Recorder : TCommonInterfaced, IObserver {
    explicit Recorder(std::vector<int> *log, int id) : log(log), id(id) {}
    void DoObserverNotify(TMessageBase *) override
    {
        // The id is logged before the action runs, so a call whose action throws still shows up in
        // the log.
        log->push_back(id);
        if (action)
            action();
    }
    std::vector<int> *log;
    int id;
    std::function<void()> action;
};

TEST(ObserverTest, RegistrationIsUniqueAndOrdered)
{
    std::vector<int> log;
    Recorder a(&log, 1), b(&log, 2);
    const std::shared_ptr<IObservable> obs = NewObservable();
    obs->RegObserver(&a);
    obs->RegObserver(&b);
    obs->RegObserver(&a); // not again
    obs->RegObserver(nullptr);
    // Four registrations leave two entries: the repeated one and the null pointer add nothing.
    EXPECT_EQ(obs->GetObserverCount(), 2);
    obs->NotifyObservers(nullptr, false);
    EXPECT_EQ(log, std::vector<int>({1, 2}));
    obs->UnRegObserver(&a); // one unregistration after two registrations
    obs->UnRegObserver(nullptr);
    EXPECT_EQ(obs->GetObserverCount(), 1);
}

TEST(ObserverTest, DisposedMessageIsFreedEvenWhenAnObserverRaises)
{
    std::vector<int> log;
    int freed = 0;
    TTalvikObservable obs;
    obs.NotifyObservers(new CountedMessage(&freed), true); // no observers
    EXPECT_EQ(freed, 1);
    // This message lives on the stack, so it may only be sent with false; true would have it
    // deleted by the list. Its destructor still writes to freed, which is therefore declared
    // earlier.
    CountedMessage kept(&freed);
    Recorder a(&log, 1), b(&log, 2);
    obs.RegObserver(&a);
    obs.RegObserver(&b);
    obs.NotifyObservers(&kept, false);
    EXPECT_EQ(freed, 1);

    a.action = [] { throw std::runtime_error("observer failed"); };
    log.clear();
    EXPECT_THROW(obs.NotifyObservers(new CountedMessage(&freed), true), std::runtime_error);
    // The count goes from 1 to 2 although the exception reaches the caller, so the message is
    // released on that path too.
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(log, std::vector<int>({1})); // the rest is not called
}

TEST(ObserverTest, ObserversMayChangeTheListWhileNotified)
{
    std::vector<int> log;
    TTalvikObservable obs;
    Recorder a(&log, 1), c(&log, 3), late(&log, 4);
    // Created on the heap because the action of a deletes it in mid-round. A round that walked an
    // unchecked copy of the list would then call a destroyed object.
    auto *b = new Recorder(&log, 2);
    a.action = [&] {
        obs.UnRegObserver(b); // b goes away before its turn
        delete b;
        b = nullptr;
        obs.RegObserver(&late);
    };
    obs.RegObserver(&a);
    obs.RegObserver(b);
    obs.RegObserver(&c);
    obs.NotifyObservers(nullptr, false);
    // The observer added during the round is not called in it; 4 appears only in the next round.
    EXPECT_EQ(log, std::vector<int>({1, 3}));
    a.action = nullptr;
    log.clear();
    obs.NotifyObservers(nullptr, false);
    EXPECT_EQ(log, std::vector<int>({1, 3, 4}));
}

TEST(InterfacedTest, QueryInterface)
{
    std::vector<int> log;
    Recorder r(&log, 1);
    EXPECT_EQ(r.QueryInterface<IObserver>(), static_cast<IObserver *>(&r));
    EXPECT_EQ(r.QueryInterface<IObservable>(), nullptr);
    // Both calls return 1, where a real count would go up and down. The calls do not manage
    // lifetime, so an object on the stack is fine here.
    EXPECT_EQ(r._AddRef(), 1);
    EXPECT_EQ(r._Release(), 1);
}

TEST(HashContainerTest, SetAnswersAndObjectMapOwnership)
{
    THashSet<QString> set;
    EXPECT_TRUE(set.Add(QStringLiteral("a")));
    EXPECT_FALSE(set.Add(QStringLiteral("a")));
    EXPECT_EQ(set.Count(), 1);
    EXPECT_FALSE(set.Remove(QStringLiteral("b")));
    EXPECT_TRUE(set.Contian(QStringLiteral("a")));
    EXPECT_TRUE(set.Remove(QStringLiteral("a")));
    EXPECT_EQ(set.Count(), 0);

    // Hash and comparison must fold case alike. If the hash kept the case, "Key" and "KEY" could
    // land in different buckets and the duplicate would go unnoticed.
    const auto hash = [](const QString &s) { return qHash(s.toLower()); };
    const auto equal = [](const QString &x, const QString &y) {
        return x.compare(y, Qt::CaseInsensitive) == 0;
    };
    THashSet<QString, decltype(hash), decltype(equal)> folded(hash, equal);
    EXPECT_TRUE(folded.Add(QStringLiteral("Key")));
    EXPECT_FALSE(folded.Add(QStringLiteral("KEY")));

    int freed = 0;
    {
        TObjectHashMap<int, CountedMessage> map;
        map.Add(1, new CountedMessage(&freed));
        map.AddOrSetValue(1, new CountedMessage(&freed)); // the replaced value is freed
        EXPECT_EQ(freed, 1);
        map.Add(2, new CountedMessage(&freed));
        EXPECT_TRUE(map.Remove(2));
        EXPECT_EQ(freed, 2);
        map.Add(3, new CountedMessage(&freed));
        // Extracting hands the value to the caller without freeing it, so freed stays at 2 until
        // the delete below makes it 3.
        CountedMessage *taken = map.ExtractPair(3);
        EXPECT_EQ(freed, 2);
        delete taken;
        EXPECT_EQ(map.Count(), 1);
    }
    EXPECT_EQ(freed, 4); // the rest goes with the map
}

} // namespace
