/*
 * Looks up and edits the property states of one component, matched by property name and state
 * type. UpdateItem takes an edited state: an unchecked one removes its entry, a checked one
 * overwrites the match or is copied into a newly allocated entry. The list holds raw pointers, so
 * RemoveItem and DisposeAll delete what they take out.
 */
#include "components/core/UBrimComStates.h"

#include "components/core/UBrimComBase.h"
#include "talvik/TalvikSystemUtils.h"

namespace {

const QString kNotComponent = QStringLiteral("Acom must be a TBrimComponent type.");

} // namespace

TBrimComState *TBrimComStateList::FindItem(const QString &APropName, const QString &AStateType) const
{
    for (TBrimComState *s : FItems)
        if (s->PropName() == APropName && s->StateType() == AStateType)
            return s;
    return nullptr;
}

bool TBrimComStateList::ExistItem(const QString &APropName) const
{
    for (const TBrimComState *s : FItems)
        if (s->PropName() == APropName)
            return true;
    return false;
}

void TBrimComStateList::UpdateItem(const TBrimComState *ASourceState)
{
    if (!FSourceCom)
        RaiseError(kNotComponent);
    if (!ASourceState)
        RaiseError(QStringLiteral("AState can not be nil."));
    if (!ASourceState->IsChecked()) {
        RemoveItem(ASourceState->PropName(), ASourceState->StateType());
        return;
    }
    if (TBrimComState *found = FindItem(ASourceState->PropName(), ASourceState->StateType())) {
        found->SetValue(ASourceState->Value());
        found->SetIsChecked(ASourceState->IsChecked());
        return;
    }
    // Only the value and the check mark are copied over; OldValue and PropValue start out null.
    auto *s = new TBrimComState(ASourceState->PropName(), ASourceState->StateType());
    s->SetValue(ASourceState->Value());
    s->SetIsChecked(ASourceState->IsChecked());
    FItems.append(s);
}

void TBrimComStateList::RemoveItem(const QString &APropName, const QString &AStateType)
{
    // Runs backwards, so removing an entry does not shift those still to be visited.
    for (int i = FItems.size() - 1; i >= 0; --i) {
        TBrimComState *s = FItems[i];
        if (s->PropName() == APropName && s->StateType() == AStateType) {
            FItems.removeAt(i);
            delete s;
        }
    }
}

void TBrimComStateList::Load(TControl *ACom)
{
    if (!dynamic_cast<TBrimComponent *>(ACom))
        RaiseError(kNotComponent);
}

void TBrimComStateList::DisposeAll()
{
    // The list is emptied before the states are deleted, so it holds no dangling pointers
    // meanwhile.
    const QList<TBrimComState *> items = FItems;
    FItems.clear();
    qDeleteAll(items);
}
