/*
 * Keeps image entities in a hash under their keys and deletes them on removal when the list was
 * made as their owner. Clean-up runs in three steps: ResetImageReferenceCount zeroes the counts,
 * the caller raises UseCount for what it still finds in use, and ClearImagesByReferenceCount drops
 * the entries left at zero.
 */
#include "UDocumentImageList.h"

#include "talvik/TalvikSystemUtils.h"

TDocumentImageList::TDocumentImageList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) { FHashMap.reserve(10); }

TDocumentImageList::~TDocumentImageList() { Clear(); }

void TDocumentImageList::Add(const QString &AKey, TImageCacheEntity *AEntity)
{
    AssertTrue(!AKey.isEmpty(), QStringLiteral("An image key must not be empty."));
    AssertTrue(AEntity != nullptr, QStringLiteral("An image entity must be assigned."));
    auto it = FHashMap.find(AKey);
    if (it != FHashMap.end()) {
        // Adding the same entity again must end here: going on would delete it and then store the
        // dead pointer.
        if (it.value() == AEntity)
            return;
        TImageCacheEntity *old = it.value();
        FHashMap.erase(it);
        if (FOwnsObjects)
            delete old;
    }
    FHashMap.insert(AKey, AEntity);
}

void TDocumentImageList::Remove(const QString &AKey)
{
    auto it = FHashMap.find(AKey);
    if (it == FHashMap.end())
        return;
    TImageCacheEntity *entity = it.value();
    FHashMap.erase(it);
    if (FOwnsObjects)
        delete entity;
}

bool TDocumentImageList::Contain(const QString &AKey) const { return FHashMap.contains(AKey); }

TImageCacheEntity *TDocumentImageList::GetItems(const QString &Key) const { return FHashMap.value(Key, nullptr); }

void TDocumentImageList::Clear()
{
    if (FOwnsObjects) {
        const QList<TImageCacheEntity *> entities = FHashMap.values();
        FHashMap.clear();
        qDeleteAll(entities);
    } else {
        FHashMap.clear();
    }
}

void TDocumentImageList::AddRange(const TDocumentImageList &Caches)
{
    // Only pointers are taken over, so at most one of the two lists may own the entities.
    for (auto it = Caches.FHashMap.cbegin(); it != Caches.FHashMap.cend(); ++it)
        Add(it.key(), it.value());
}

void TDocumentImageList::ResetImageReferenceCount()
{
    for (TImageCacheEntity *e : std::as_const(FHashMap))
        e->UseCount = 0;
}

void TDocumentImageList::ClearImagesByReferenceCount(const std::function<void(const QString &)> &AProc)
{
    QStringList unused;
    for (auto it = FHashMap.cbegin(); it != FHashMap.cend(); ++it)
        if (it.value()->UseCount == 0)
            unused.append(it.key());
    // Remove changes the hash, so the keys were collected first. AProc runs while the entity can
    // still be looked up.
    for (const QString &key : std::as_const(unused)) {
        if (AProc)
            AProc(key);
        Remove(key);
    }
}
