#pragma once
// Which view class a presenter class shows by default.
#include <QHash>
#include <QMetaObject>

class TViewBindingManager
{
public:
    void Add(const QMetaObject *viewClass, const QMetaObject *presenterClass);
    void Remove(const QMetaObject *presenterClass);
    bool Contain(const QMetaObject *presenterClass) const;
    // The view class; EBrimError when the presenter class has none.
    const QMetaObject *Get(const QMetaObject *presenterClass) const;
    int Count() const { return int(FHashMap.size()); }

private:
    QHash<const QMetaObject *, const QMetaObject *> FHashMap;
};

TViewBindingManager &ViewBindingManager();
