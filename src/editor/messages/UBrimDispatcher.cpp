/*
 * Keeps two maps by message class: the handler lists and the disabled flags. A dispatch looks up
 * the message's runtime class, runs the handlers in the order they were added unless the class is
 * disabled, and then by default clears the flag. Disabling therefore usually lasts for one
 * dispatch.
 */
#include "editor/messages/UBrimDispatcher.h"

#include <algorithm>

TBrimDispatcherControl::TBrimDispatcherControl(TControl *AOwner) : TControl(AOwner) {}

TBrimDispatcherControl::~TBrimDispatcherControl()
{
    Destroying();
}

void TBrimDispatcherControl::AddEventListener(TBrimCustomMessageClass AMessageClass,
                                              const TBrimCustomMessageEvent &AEvent)
{
    auto &list = FMessageEventDictionary[AMessageClass];
    if (!list)
        list = std::make_unique<TEventList>();
    // A handler is stored once however often it is added, so a single removal undoes repeated
    // adds.
    if (std::find(list->begin(), list->end(), AEvent) == list->end())
        list->push_back(AEvent);
}

void TBrimDispatcherControl::RemoveEventListener(TBrimCustomMessageClass AMessageClass,
                                                 const TBrimCustomMessageEvent &AEvent)
{
    auto it = FMessageEventDictionary.find(AMessageClass);
    if (it == FMessageEventDictionary.end())
        return;
    TEventList &list = *it->second;
    auto pos = std::find(list.begin(), list.end(), AEvent);
    if (pos != list.end())
        list.erase(pos);
    // Dropping the empty list keeps HasListenerEntry true only while a handler is registered.
    if (list.empty())
        FMessageEventDictionary.erase(it);
}

void TBrimDispatcherControl::DispatchEvent(TBrimCustomMessage *AMessage, bool AutoEnabledAfterExecute)
{
    // Owned from the start, so the early returns and a throwing handler free the message too.
    const std::unique_ptr<TBrimCustomMessage> owned(AMessage);
    if (!ComponentState().testFlag(TComponentStateFlag::csFreeNotification) || !AMessage)
        return;
    AMessage->FSender = this;
    const TBrimCustomMessageClass key(typeid(*AMessage));
    auto it = FMessageEventDictionary.find(key);
    // Without an entry for the class, this returns before the flag is cleared, so a disable stays
    // in force.
    if (it == FMessageEventDictionary.end())
        return;
    // A handler may free this dispatcher (it should Release it instead);
    // the guard keeps us from touching it afterwards.
    const QPointer<TBrimDispatcherControl> alive(this);
    if (!IsExecuteDisabled(key)) {
        // Handlers may add or remove listeners, which can even erase this list, so the loop runs
        // over a copy. A handler removed midway still gets this message.
        const TEventList snapshot = *it->second;
        for (const TBrimCustomMessageEvent &handler : snapshot) {
            if (!handler.HasMethod())
                continue;
            handler(AMessage);
            if (!alive || IsDestroying())
                return;
        }
    }
    // After DisabledExecuteBy, a first default dispatch skips the handlers and clears the flag
    // here; the second one runs them.
    if (AutoEnabledAfterExecute && alive && !IsDestroying())
        FMessageStateDictionary[key] = false;
}

void TBrimDispatcherControl::DisabledExecuteBy(TBrimCustomMessageClass AMessageClass)
{
    FMessageStateDictionary[AMessageClass] = true;
}

void TBrimDispatcherControl::EnabledExecuteBy(TBrimCustomMessageClass AMessageClass)
{
    FMessageStateDictionary[AMessageClass] = false;
}

bool TBrimDispatcherControl::HasListenerEntry(TBrimCustomMessageClass AMessageClass) const
{
    return FMessageEventDictionary.count(AMessageClass) > 0;
}

int TBrimDispatcherControl::ListenerCount(TBrimCustomMessageClass AMessageClass) const
{
    auto it = FMessageEventDictionary.find(AMessageClass);
    return it == FMessageEventDictionary.end() ? 0 : static_cast<int>(it->second->size());
}

bool TBrimDispatcherControl::IsExecuteDisabled(TBrimCustomMessageClass AMessageClass) const
{
    auto it = FMessageStateDictionary.find(AMessageClass);
    // A class that was never disabled has no entry and counts as enabled.
    return it != FMessageStateDictionary.end() && it->second;
}
