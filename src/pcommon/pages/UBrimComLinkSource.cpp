/*
 * Keeps a list of link entries that the list itself creates, owns and deletes. Setting either ID
 * on an entry calls back into the owning list, which can mark the page as modified. Lookups are
 * linear and return the first match, by a pair of IDs or by comparing with another entry.
 */
#include "UBrimComLinkSource.h"

#include "UBrimDocumentNode.h"

void TBrimComLinkSource::SetSourcePageID(const QString &Value)
{
    FSourcePageID = Value;
    if (FOwner)
        FOwner->UpdateComLinkSource(this);
}

void TBrimComLinkSource::SetComID(const QString &Value)
{
    FComID = Value;
    if (FOwner)
        FOwner->UpdateComLinkSource(this);
}

bool TBrimComLinkSource::IsEqual(const TBrimComLinkSource *AComLinkSource) const
{
    return AComLinkSource && FSourcePageID == AComLinkSource->FSourcePageID && FComID == AComLinkSource->FComID;
}

bool TBrimComLinkSource::IsEqualQuery(const TBrimLinkSourceQueryParameter &Q) const
{
    return FSourcePageID == Q.SourcePageID && FComID == Q.ComID;
}

TBrimComLinkSources::~TBrimComLinkSources() { qDeleteAll(FItems); }

void TBrimComLinkSources::MarkPageModified()
{
    if (FPage)
        FPage->SetIsModified(true);
}

TBrimComLinkSource *TBrimComLinkSources::CreateComLinkSource()
{
    auto *entry = new TBrimComLinkSource(this);
    FItems.append(entry);
    return entry;
}

TBrimComLinkSource *TBrimComLinkSources::FindComLinkSource(const TBrimLinkSourceQueryParameter &Q) const
{
    for (TBrimComLinkSource *e : FItems)
        if (e->IsEqualQuery(Q))
            return e;
    return nullptr;
}

TBrimComLinkSource *TBrimComLinkSources::FindComLinkSource(const TBrimComLinkSource *ALinkSource) const
{
    // An entry without a source page ID matches nothing, not even itself.
    if (!ALinkSource || !ALinkSource->IsValid())
        return nullptr;
    for (TBrimComLinkSource *e : FItems)
        if (e->IsEqual(ALinkSource))
            return e;
    return nullptr;
}

TBrimComLinkSource *TBrimComLinkSources::GetComLinkSource(const TBrimLinkSourceQueryParameter &Q)
{
    // A newly created entry comes back with both IDs empty; Q is not copied into it.
    TBrimComLinkSource *e = FindComLinkSource(Q);
    return e ? e : CreateComLinkSource();
}

void TBrimComLinkSources::RemoveComLinkSource(TBrimComLinkSource *ALinkSource)
{
    // A pointer held by another list, or already removed, is left alone, so delete runs only on an
    // entry of this list.
    if (!ALinkSource || !FItems.contains(ALinkSource))
        return;
    FItems.removeAll(ALinkSource);
    delete ALinkSource;
    MarkPageModified();
}

void TBrimComLinkSources::UpdateComLinkSource(TBrimComLinkSource *ALinkSource)
{
    if (!FindComLinkSource(ALinkSource))
        MarkPageModified();
}

void TBrimComLinkSources::CheckAndCleanEqualLinkSource()
{
    // Going from the end keeps the first of equal entries: with A, B, A the one at index 2 goes.
    // Removal at i shifts no index still to be visited.
    for (qsizetype i = FItems.size() - 1; i >= 1; --i) {
        TBrimComLinkSource *e = FItems[i];
        bool duplicate = false;
        for (qsizetype j = 0; j < i && !duplicate; ++j)
            duplicate = FItems[j]->IsEqual(e);
        if (duplicate) {
            FItems.removeAt(i);
            delete e;
            MarkPageModified();
        }
    }
}

void TBrimComLinkSources::CleanAllLinkSource()
{
    qDeleteAll(FItems);
    FItems.clear();
}
