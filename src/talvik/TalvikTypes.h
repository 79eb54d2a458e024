#pragma once
// Base classes and small containers of the framework: interface objects
// without reference counting, the observer pair, the memento base and hash
// containers.
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

// The base of every message object handed to observers (and carried by the
// message bus). Messages are plain objects; the sender decides who frees them.
class TMessageBase
{
public:
    TMessageBase() = default;
    virtual ~TMessageBase() = default;
    TMessageBase(const TMessageBase &) = delete;
    TMessageBase &operator=(const TMessageBase &) = delete;
};

// Base of objects that implement interfaces (abstract classes) and are freed
// by their owner only: interface pointers to them never free them.
class TCommonInterfaced
{
public:
    TCommonInterfaced() = default;
    virtual ~TCommonInterfaced() = default;
    TCommonInterfaced(const TCommonInterfaced &) = delete;
    TCommonInterfaced &operator=(const TCommonInterfaced &) = delete;

    // The object as the interface I, or null when it does not implement it.
    template <typename I>
    I *QueryInterface()
    {
        return dynamic_cast<I *>(this);
    }
    // Counting does nothing: both answer 1.
    int _AddRef() { return 1; }
    int _Release() { return 1; }
};

class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void DoObserverNotify(TMessageBase *message) = 0;
};

class IObservable
{
public:
    virtual ~IObservable() = default;
    virtual void RegObserver(IObserver *observer) = 0;
    virtual void UnRegObserver(IObserver *observer) = 0;
    // Calls every registered observer in registration order; with dispose
    // the message is freed afterwards, also when an observer raised.
    virtual void NotifyObservers(TMessageBase *message, bool dispose) = 0;
    virtual int GetObserverCount() const = 0;
};

// The observer list. Observers are not owned.
class TTalvikObservable : public IObservable
{
public:
    TTalvikObservable() = default;
    ~TTalvikObservable() override;
    void RegObserver(IObserver *observer) override;
    void UnRegObserver(IObserver *observer) override;
    // Observers that register or unregister during a notification are
    // allowed: an observer removed meanwhile is not called any more, one
    // added meanwhile is called from the next notification on.
    void NotifyObservers(TMessageBase *message, bool dispose) override;
    int GetObserverCount() const override;

private:
    QList<IObserver *> FObservers;
};

// A new observer list; it lives as long as references to it exist.
std::shared_ptr<IObservable> NewObservable();

// The empty base of saved states.
class TAbstractMemento
{
public:
    virtual ~TAbstractMemento() = default;
};

template <typename K, typename V>
using THashMap = QHash<K, V>;

// A dictionary that owns its object values and frees them when they are
// replaced or removed, or when the map goes.
template <typename K, typename V, typename Hash = std::hash<K>>
class TObjectHashMap
{
public:
    void Add(const K &key, V *value) { FItems[key].reset(value); }
    void AddOrSetValue(const K &key, V *value) { FItems[key].reset(value); }
    bool ContainsKey(const K &key) const { return FItems.find(key) != FItems.end(); }
    V *Value(const K &key) const
    {
        const auto it = FItems.find(key);
        return it == FItems.end() ? nullptr : it->second.get();
    }
    bool TryGetValue(const K &key, V *&value) const
    {
        value = Value(key);
        return ContainsKey(key);
    }
    bool Remove(const K &key) { return FItems.erase(key) > 0; }
    // Takes the value out without freeing it.
    V *ExtractPair(const K &key)
    {
        const auto it = FItems.find(key);
        if (it == FItems.end())
            return nullptr;
        V *v = it->second.release();
        FItems.erase(it);
        return v;
    }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::unordered_map<K, std::unique_ptr<V>, Hash> FItems;
};

template <typename T, typename Hash = std::hash<T>, typename Equal = std::equal_to<T>>
class THashSet
{
public:
    THashSet() = default;
    THashSet(Hash hash, Equal equal) : FItems(0, std::move(hash), std::move(equal)) {}

    // True when the item was new.
    bool Add(const T &item) { return FItems.insert(item).second; }
    // True when the item was present.
    bool Remove(const T &item) { return FItems.erase(item) > 0; }
    bool Contian(const T &item) const { return FItems.find(item) != FItems.end(); }
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::unordered_set<T, Hash, Equal> FItems;
};
