/*
 * Guards the service's records with one process-wide mutex and runs queued jobs on a fixed set of
 * threads. Two flags per thread say whether it holds the mutex and whether its transaction is
 * open, so TOutside can release the mutex deep inside a call and take it back on leaving. The pool
 * has a separate mutex for its queue and counters: a worker scans from the front, counts a job in,
 * runs it unlocked, then counts it out.
 */
#include "ServiceWork.h"

#include <QHostAddress>

#include <algorithm>

namespace brimservice {

namespace {

std::mutex &RecordsMutex()
{
    static std::mutex mutex;
    return mutex;
}

thread_local bool t_held = false;
thread_local bool t_inTransaction = false;

} // namespace

TServiceLock::THold::THold()
{
    // The mutex is not recursive, so a thread that already has a THold must not make a second one.
    RecordsMutex().lock();
    t_held = true;
    t_inTransaction = false;
}

TServiceLock::THold::~THold()
{
    t_held = false;
    t_inTransaction = false;
    RecordsMutex().unlock();
}

// FWasHeld remembers whether this object did the unlocking. A nested TOutside finds t_held false,
// does nothing, and leaves the relocking to the outer one.
TServiceLock::TOutside::TOutside() : FWasHeld(t_held && !t_inTransaction)
{
    if (FWasHeld) {
        t_held = false;
        RecordsMutex().unlock();
    }
}

TServiceLock::TOutside::~TOutside()
{
    if (FWasHeld) {
        RecordsMutex().lock();
        t_held = true;
    }
}

bool TServiceLock::HeldHere()
{
    return t_held;
}

void TServiceLock::SetInTransaction(bool AOpen)
{
    t_inTransaction = AOpen;
}

TWorkerPool::TWorkerPool(int AThreads, int APerKey, int AHeavyThreads)
    : FPerKey(std::max(1, APerKey)),
      FHeavyThreads(AHeavyThreads > 0 ? std::min(AHeavyThreads, std::max(1, AThreads)) : std::max(1, AThreads))
{
    // FThreads is the last field, so the queue, counters and limits exist before the first worker
    // looks at them.
    for (int i = 0; i < std::max(1, AThreads); ++i)
        FThreads.emplace_back([this] { Work(); });
}

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard<std::mutex> guard(FMutex);
        FStopping = true;
    }
    FReady.notify_all();
    for (std::thread &t : FThreads)
        t.join();
}

void TWorkerPool::Submit(const QString &AKey, std::function<void()> AJob)
{
    {
        std::lock_guard<std::mutex> guard(FMutex);
        FQueue.push_back({AKey, std::move(AJob), false, {}});
    }
    FReady.notify_one();
}

void TWorkerPool::SubmitHeavy(const QString &AKey, const QString &AAccount, std::function<void()> AJob)
{
    {
        std::lock_guard<std::mutex> guard(FMutex);
        FQueue.push_back({AKey, std::move(AJob), true, AAccount});
    }
    FReady.notify_one();
}

// Call with FMutex held. A key without an entry counts as 0 running.
bool TWorkerPool::MayRun(const TJob &AJob) const
{
    if (FRunning.value(AJob.Key) >= FPerKey)
        return false;
    if (!AJob.Heavy)
        return true;
    return FHeavyRunning < FHeavyThreads && FHeavyOfKey.value(AJob.Key) == 0
           && (AJob.Account.isEmpty() || FHeavyOfAccount.value(AJob.Account) == 0);
}

void TWorkerPool::Work()
{
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        // The oldest job that may run now.
        auto next = FQueue.end();
        for (auto it = FQueue.begin(); it != FQueue.end(); ++it)
            if (MayRun(*it)) {
                next = it;
                break;
            }
        if (next == FQueue.end()) {
            // Stopping is not enough to leave: jobs held back by the limits still have to run, so
            // the worker waits until a finishing job wakes it.
            if (FStopping && FQueue.empty())
                return;
            FReady.wait(lock);
            continue;
        }
        TJob job = std::move(*next);
        FQueue.erase(next);
        ++FRunning[job.Key];
        if (job.Heavy) {
            ++FHeavyRunning;
            ++FHeavyOfKey[job.Key];
            if (!job.Account.isEmpty())
                ++FHeavyOfAccount[job.Account];
        }
        lock.unlock();
        job.Run();
        // Destroys what the job captured while the pool is unlocked and the job still counts as
        // running.
        job.Run = nullptr;
        lock.lock();
        // Counters that reach zero are removed, so the hashes hold only keys and accounts with
        // running jobs.
        if (--FRunning[job.Key] <= 0)
            FRunning.remove(job.Key);
        if (job.Heavy) {
            --FHeavyRunning;
            if (--FHeavyOfKey[job.Key] <= 0)
                FHeavyOfKey.remove(job.Key);
            if (!job.Account.isEmpty() && --FHeavyOfAccount[job.Account] <= 0)
                FHeavyOfAccount.remove(job.Account);
        }
        // A job may wait for this one's place.
        FReady.notify_all();
    }
}

QString NetworkOf(const QString &AAddress)
{
    QHostAddress address(AAddress);
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    // Also true for an IPv4 address written in IPv6 form, so both spellings land in the same /24;
    // a last octet of 77 becomes 0.
    if (mapped)
        return QHostAddress(v4 & 0xFFFFFF00u).toString() + QStringLiteral("/24");
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int i = 8; i < 16; ++i)
            bytes[i] = 0;
        return QHostAddress(bytes).toString() + QStringLiteral("/64");
    }
    return AAddress;
}

} // namespace brimservice
