#include "talvik/TalvikTypes.h"

#include "talvik/TalvikDebug.h"

TTalvikObservable::~TTalvikObservable()
{
    // Observers that never unregistered are a programming error worth
    // watching; the list is simply dropped.
    TalvikDebug::Check(FObservers.isEmpty(), QStringLiteral("存在观察源未调用UnRegObserver函数"));
}

void TTalvikObservable::RegObserver(IObserver *observer)
{
    if (observer && !FObservers.contains(observer))
        FObservers.append(observer);
}

void TTalvikObservable::UnRegObserver(IObserver *observer)
{
    if (observer)
        FObservers.removeOne(observer);
}

void TTalvikObservable::NotifyObservers(TMessageBase *message, bool dispose)
{
    const std::unique_ptr<TMessageBase> owned(dispose ? message : nullptr);
    // A copy, because an observer may change the list while it is told;
    // whoever has left the list meanwhile is skipped rather than called
    // (it may already be gone).
    const QList<IObserver *> snapshot = FObservers;
    for (IObserver *observer : snapshot) {
        if (FObservers.contains(observer))
            observer->DoObserverNotify(message);
    }
}

int TTalvikObservable::GetObserverCount() const
{
    return int(FObservers.size());
}

std::shared_ptr<IObservable> NewObservable()
{
    return std::make_shared<TTalvikObservable>();
}
