/*
 * Runs delayed calls and animation frames on one clock, which follows either real time or a
 * virtual time moved by hand. Service does the work due now, and Reschedule sets a single wake
 * timer for the next event. In virtual time the timer rests and Advance steps from event to event
 * instead. Calls are kept sorted by due time, which the code relies on when it looks only at the
 * first one.
 */
#include "interactions/UBrimAniClock.h"

#include "interactions/UBrimInteractiveTypes.h"
#include "talvik/TalvikLogger.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

// A procedure that fails must not unwind into the event loop.
template <typename F>
void RunGuarded(const char *AWhat, F &&AProc)
{
    try {
        AProc();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("%1: %2").arg(QLatin1String(AWhat), QString::fromUtf8(e.what())));
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("%1: unknown error").arg(QLatin1String(AWhat)));
    }
}

constexpr qint64 kNever = std::numeric_limits<qint64>::max();
// More calls than this falling due at one instant means a call keeps
// rescheduling itself at once; the rest waits for the next service.
constexpr int kMaxCallsPerService = 100000;

} // namespace

TBrimAniClock::TBrimAniClock()
{
    FReal.start();
    // The timer fires once, so each service must be followed by Reschedule to keep the clock
    // going.
    FWake.setSingleShot(true);
    connect(&FWake, &QTimer::timeout, this, [this] {
        Service();
        Reschedule();
    });
}

TBrimAniClock::~TBrimAniClock()
{
    FWake.stop();
}

TBrimAniClock &AniClock()
{
    static TBrimAniClock clock;
    return clock;
}

qint64 TBrimAniClock::Now() const
{
    return FVirtual ? FVirtualNow : FReal.elapsed();
}

// Moves due times and animation starts by the same amount, so remaining times and the order of
// calls stay as they were. From 5000 to 0, a call due at 5200 becomes due at 200.
void TBrimAniClock::Rebase(qint64 AFrom, qint64 ATo)
{
    const qint64 delta = ATo - AFrom;
    for (TCall &c : FCalls)
        c.Due += delta;
    for (TBrimFloatAni *a : FAnis)
        a->ShiftStart(delta);
}

void TBrimAniClock::SetVirtual(bool AValue)
{
    if (AValue == FVirtual)
        return;
    // Must be read before the mode flips, because Now depends on it.
    const qint64 before = Now();
    if (AValue) {
        FWake.stop();
        FVirtual = true;
        FVirtualNow = 0;
        Rebase(before, 0);
    } else {
        FVirtual = false;
        Rebase(before, Now());
        Reschedule();
    }
}

qint64 TBrimAniClock::NextEventTime(qint64 ALimit) const
{
    qint64 next = ALimit;
    if (!FCalls.empty())
        next = std::min(next, FCalls.front().Due);
    const qint64 now = Now();
    for (TBrimFloatAni *a : FAnis) {
        if (!a->Running())
            continue;
        next = std::min(next, now + FrameInterval);
        // A negative end time means no known end. Otherwise the end is an event of its own, so it
        // is met exactly and not at the next frame after it.
        const qint64 end = a->EndTime();
        if (end >= 0)
            next = std::min(next, end);
    }
    // Overdue work gives the present time, not one in the past.
    return std::max(next, now);
}

void TBrimAniClock::Advance(qint64 AMilliseconds)
{
    if (!FVirtual || AMilliseconds < 0)
        return;
    const qint64 target = FVirtualNow + AMilliseconds;
    for (;;) {
        Service();
        if (FVirtualNow >= target)
            break;
        qint64 next = NextEventTime(target);
        // Work may still be due at this instant, for instance after the call limit was reached.
        // Moving on by at least 1 ms guarantees that the loop ends.
        if (next <= FVirtualNow)
            next = std::min(target, FVirtualNow + 1);
        FVirtualNow = next;
    }
}

void TBrimAniClock::WaitSlice()
{
    if (FVirtual) {
        Advance(FrameInterval);
        return;
    }
    // The wait below blocks until some event arrives, so the wake timer must be set first to end
    // it in time.
    Reschedule();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TBrimAniClock::Service()
{
    // A procedure that waits or advances the clock gets here again; the outer service carries on
    // with the remaining work.
    if (FInService)
        return;
    FInService = true;
    int served = 0;
    for (;;) {
        const qint64 now = Now();
        while (!FCalls.empty() && FCalls.front().Due <= now && served < kMaxCallsPerService) {
            // Taken out of the list before it runs, since the procedure may add or cancel calls
            // and so move the elements.
            TCall call = std::move(FCalls.front());
            FCalls.erase(FCalls.begin());
            ++served;
            // A call whose context object has been destroyed is dropped without running.
            if (call.HasContext && !call.Context)
                continue;
            RunGuarded("TBrimAniClock call", call.Proc);
        }
        // Animations started by the calls above begin at this time.
        const std::vector<TBrimFloatAni *> anis = FAnis;
        for (TBrimFloatAni *a : anis) {
            // An earlier handler may have freed or stopped it.
            if (std::find(FAnis.begin(), FAnis.end(), a) == FAnis.end() || !a->Running())
                continue;
            RunGuarded("TBrimFloatAni frame", [&] { a->Tick(Now()); });
        }
        // A frame handler may have scheduled a call for this very moment; it is served now rather
        // than after another timer round.
        const bool dueAgain = !FCalls.empty() && FCalls.front().Due <= Now();
        if (!dueAgain || served >= kMaxCallsPerService)
            break;
    }
    FInService = false;
}

void TBrimAniClock::Reschedule()
{
    if (FVirtual)
        return;
    const qint64 now = Now();
    const qint64 next = NextEventTime(kNever);
    if (next == kNever || (FCalls.empty() && RunningAniCount() == 0)) {
        FWake.stop();
        return;
    }
    // An overdue event gives 0, and a very distant one is cut to what the timer's int can hold;
    // that early wake just schedules again.
    const qint64 wait = std::clamp<qint64>(next - now, 0, std::numeric_limits<int>::max());
    FWake.start(static_cast<int>(wait));
}

quint64 TBrimAniClock::CallAfter(qint64 AMilliseconds, QObject *AContext, std::function<void()> AProc)
{
    TCall call{FNextId++, Now() + std::max<qint64>(0, AMilliseconds), AContext, AContext != nullptr,
               std::move(AProc)};
    // Goes behind calls with the same due time, so they run in the order they were made: a new 20
    // among 10, 20, 30 lands before the 30.
    const auto at = std::upper_bound(FCalls.begin(), FCalls.end(), call.Due,
                                     [](qint64 due, const TCall &c) { return due < c.Due; });
    // Read before the call is moved into the list.
    const quint64 id = call.Id;
    FCalls.insert(at, std::move(call));
    if (!FInService)
        Reschedule();
    return id;
}

void TBrimAniClock::Cancel(quint64 AId)
{
    // An unknown or already served id is ignored. The wake timer is left alone; if it fires for
    // nothing, it is simply set anew.
    const auto it = std::find_if(FCalls.begin(), FCalls.end(), [AId](const TCall &c) { return c.Id == AId; });
    if (it != FCalls.end())
        FCalls.erase(it);
}

bool TBrimAniClock::IsPending(quint64 AId) const
{
    return AId != 0
           && std::any_of(FCalls.begin(), FCalls.end(), [AId](const TCall &c) { return c.Id == AId; });
}

void TBrimAniClock::AddAni(TBrimFloatAni *AAni)
{
    if (std::find(FAnis.begin(), FAnis.end(), AAni) == FAnis.end())
        FAnis.push_back(AAni);
    if (!FInService)
        Reschedule();
}

void TBrimAniClock::RemoveAni(TBrimFloatAni *AAni)
{
    FAnis.erase(std::remove(FAnis.begin(), FAnis.end(), AAni), FAnis.end());
}

int TBrimAniClock::RunningAniCount() const
{
    return static_cast<int>(std::count_if(FAnis.begin(), FAnis.end(), [](TBrimFloatAni *a) { return a->Running(); }));
}

// ====================================================================== timer

void TBrimAniTimer::Start(qint64 AMilliseconds, QObject *AContext, std::function<void()> AProc)
{
    // A timer holds one call at a time, so starting again replaces the pending one.
    Stop();
    FInterval = AMilliseconds;
    FId = AniClock().CallAfter(AMilliseconds, AContext, [this, proc = std::move(AProc)] {
        // Cleared before the procedure runs, so that it can start this timer again without its new
        // id being wiped out.
        FId = 0;
        proc();
    });
}

void TBrimAniTimer::Stop()
{
    if (FId != 0)
        AniClock().Cancel(FId);
    FId = 0;
}

bool TBrimAniTimer::IsActive() const
{
    return FId != 0 && AniClock().IsPending(FId);
}
