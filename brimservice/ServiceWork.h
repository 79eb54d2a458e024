#pragma once
// Where requests are worked on. The connection thread only reads and writes
// bytes; every request runs on a small pool of worker threads. The records
// and the services' own state are kept behind one lock that a worker holds
// while it answers; the slow, self-contained steps (password hashing,
// archive and XML reading, picture decoding, stored file reads and writes)
// let go of it while they run, so that one client's heavy request never
// holds up another's quick one.
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QHash>

namespace brimservice {

// The lock of the service's records. Code that is not serving (tests,
// admin commands) never takes it, and letting go of it is then nothing.
class TServiceLock
{
public:
    // Held for the life of the object.
    class THold
    {
    public:
        THold();
        ~THold();
        THold(const THold &) = delete;
        THold &operator=(const THold &) = delete;
    };
    // Let go of for the life of the object, when this thread holds it.
    // Never inside a database transaction: another worker may write meanwhile.
    class TOutside
    {
    public:
        TOutside();
        ~TOutside();
        TOutside(const TOutside &) = delete;
        TOutside &operator=(const TOutside &) = delete;

    private:
        bool FWasHeld;
    };
    static bool HeldHere();
    // Marks the thread's database transaction open or closed.
    static void SetInTransaction(bool AOpen);
};

// A fixed number of threads working through jobs in the order they came,
// except that no key (a client's network) has more than a few jobs running
// at once: a client that sends many slow requests waits for its own, and
// everyone else's still find a free thread. Heavy jobs (password hashing,
// archives, large bodies) run on part of the threads only, one at a time
// per network and per account, so that quick requests always find a thread
// however many heavy ones wait.
class TWorkerPool
{
public:
    // AHeavyThreads: how many threads heavy jobs may take at once (all of
    // them when 0).
    TWorkerPool(int AThreads, int APerKey, int AHeavyThreads = 0);
    ~TWorkerPool(); // runs the queued jobs to their end first
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    void Submit(const QString &AKey, std::function<void()> AJob);
    // A heavy job of the key (a network) and an account (none when empty).
    void SubmitHeavy(const QString &AKey, const QString &AAccount, std::function<void()> AJob);
    int Threads() const { return int(FThreads.size()); }
    int HeavyThreads() const { return FHeavyThreads; }

private:
    struct TJob
    {
        QString Key;
        std::function<void()> Run;
        bool Heavy = false;
        QString Account;
    };
    void Work();
    bool MayRun(const TJob &AJob) const;

    std::mutex FMutex;
    std::condition_variable FReady;
    std::deque<TJob> FQueue;
    QHash<QString, int> FRunning;
    QHash<QString, int> FHeavyOfKey;
    QHash<QString, int> FHeavyOfAccount;
    int FHeavyRunning = 0;
    int FPerKey;
    int FHeavyThreads;
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};

// The network a peer address belongs to, for the limits that count per
// network as well as per address: its /24 for IPv4, its /64 for IPv6.
QString NetworkOf(const QString &AAddress);

} // namespace brimservice
