#pragma once
// The small synchronous message bus every component carries. Code that
// changes a component dispatches a message object on it; listeners register
// per message class. Matching is by the exact class of the message.
#include "platform/PlatformControl.h"

#include <QByteArray>

#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class TBrimDispatcherControl;

// Base of every editor message. Carries no behaviour of its own.
class TBrimCustomMessage
{
public:
    TBrimCustomMessage() = default;
    virtual ~TBrimCustomMessage() = default;
    TBrimCustomMessage(const TBrimCustomMessage &) = delete;
    TBrimCustomMessage &operator=(const TBrimCustomMessage &) = delete;

    // The dispatcher the message was dispatched on; not owned.
    TBrimDispatcherControl *Sender() const { return FSender; }

private:
    friend class TBrimDispatcherControl;
    TBrimDispatcherControl *FSender = nullptr;
};

// The key of the bus: an exact message class.
using TBrimCustomMessageClass = std::type_index;

template <class TMessage>
TBrimCustomMessageClass MessageClassOf()
{
    static_assert(std::is_base_of_v<TBrimCustomMessage, TMessage>);
    return TBrimCustomMessageClass(typeid(TMessage));
}

// A handler: an object and one of its methods taking the message. Two
// handlers are equal only when object and method are both the same.
class TBrimCustomMessageEvent
{
public:
    TBrimCustomMessageEvent() = default;

    template <class T>
    TBrimCustomMessageEvent(T *AObject, void (T::*AMethod)(TBrimCustomMessage *))
        : FObject(AObject), FObjectType(typeid(T))
    {
        if (!AMethod)
            return;
        FMethodKey = QByteArray(reinterpret_cast<const char *>(&AMethod), sizeof(AMethod));
        FCall = [AObject, AMethod](TBrimCustomMessage *m) { (AObject->*AMethod)(m); };
    }

    bool HasMethod() const { return static_cast<bool>(FCall); }
    const void *Object() const { return FObject; }
    void operator()(TBrimCustomMessage *AMessage) const { FCall(AMessage); }

    friend bool operator==(const TBrimCustomMessageEvent &a, const TBrimCustomMessageEvent &b)
    {
        return a.FObject == b.FObject && a.FObjectType == b.FObjectType && a.FMethodKey == b.FMethodKey;
    }

private:
    const void *FObject = nullptr;
    std::type_index FObjectType = typeid(void);
    QByteArray FMethodKey;
    std::function<void(TBrimCustomMessage *)> FCall;
};

class TBrimDispatcherControl : public TControl
{
    Q_OBJECT

public:
    explicit TBrimDispatcherControl(TControl *AOwner = nullptr);
    ~TBrimDispatcherControl() override;

    void AddEventListener(TBrimCustomMessageClass AMessageClass, const TBrimCustomMessageEvent &AEvent);
    void RemoveEventListener(TBrimCustomMessageClass AMessageClass, const TBrimCustomMessageEvent &AEvent);
    // Delivers the message to the handlers of its exact class, then frees it,
    // whatever happens. A handler's exception reaches the caller.
    void DispatchEvent(TBrimCustomMessage *AMessage, bool AutoEnabledAfterExecute = true);
    void DispatchEvent(std::unique_ptr<TBrimCustomMessage> AMessage, bool AutoEnabledAfterExecute = true)
    {
        DispatchEvent(AMessage.release(), AutoEnabledAfterExecute);
    }
    void DisabledExecuteBy(TBrimCustomMessageClass AMessageClass);
    void EnabledExecuteBy(TBrimCustomMessageClass AMessageClass);

    template <class TMessage>
    void AddEventListener(const TBrimCustomMessageEvent &AEvent)
    {
        AddEventListener(MessageClassOf<TMessage>(), AEvent);
    }
    template <class TMessage>
    void RemoveEventListener(const TBrimCustomMessageEvent &AEvent)
    {
        RemoveEventListener(MessageClassOf<TMessage>(), AEvent);
    }
    template <class TMessage>
    void DisabledExecuteBy()
    {
        DisabledExecuteBy(MessageClassOf<TMessage>());
    }
    template <class TMessage>
    void EnabledExecuteBy()
    {
        EnabledExecuteBy(MessageClassOf<TMessage>());
    }

    // Read-only views for diagnostics and tests.
    bool HasListenerEntry(TBrimCustomMessageClass AMessageClass) const;
    int ListenerCount(TBrimCustomMessageClass AMessageClass) const;
    bool IsExecuteDisabled(TBrimCustomMessageClass AMessageClass) const;

private:
    using TEventList = std::vector<TBrimCustomMessageEvent>;
    std::unordered_map<TBrimCustomMessageClass, std::unique_ptr<TEventList>> FMessageEventDictionary;
    std::unordered_map<TBrimCustomMessageClass, bool> FMessageStateDictionary;
};
