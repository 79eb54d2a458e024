/*
 * Keeps a process-wide table from presenter class to view class, keyed by the meta-object's
 * address, so a look-up matches that exact class and a derived presenter does not inherit its
 * base's view.
 */
#include "talvik/framework/MvpViewBinding.h"

#include "talvik/TalvikError.h"
#include "talvik/TalvikSystemUtils.h"

TViewBindingManager &ViewBindingManager()
{
    static TViewBindingManager manager;
    return manager;
}

void TViewBindingManager::Add(const QMetaObject *viewClass, const QMetaObject *presenterClass)
{
    if (!viewClass || !presenterClass)
        throw EAssertionFailed(QStringLiteral("Assertion failed: view and presenter class"));
    // A second view for the same presenter class is refused, not swapped in; Remove the old entry
    // before calling Add again.
    if (FHashMap.contains(presenterClass))
        RaiseError(QStringLiteral("已注册对[%1]的绑定").arg(QString::fromLatin1(presenterClass->className())));
    FHashMap.insert(presenterClass, viewClass);
}

void TViewBindingManager::Remove(const QMetaObject *presenterClass)
{
    if (!presenterClass)
        throw EAssertionFailed(QStringLiteral("Assertion failed: presenter class"));
    FHashMap.remove(presenterClass);
}

bool TViewBindingManager::Contain(const QMetaObject *presenterClass) const
{
    return FHashMap.contains(presenterClass);
}

const QMetaObject *TViewBindingManager::Get(const QMetaObject *presenterClass) const
{
    // A constant iterator finds the entry in one look-up and leaves the map unchanged on a miss.
    auto it = FHashMap.constFind(presenterClass);
    if (it == FHashMap.constEnd())
        throw EBrimError(QStringLiteral("Item not found"));
    return *it;
}
