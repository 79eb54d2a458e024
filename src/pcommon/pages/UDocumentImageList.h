/*
 * Declares the keyed list of image entity pointers and the entity itself; the constructor flag
 * settles whether removal also deletes.
 */
#pragma once
// Image keys of a project or a page, with use counts for clean-up.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class TImageCacheEntity
{
public:
    QString Key;
    QString CachePath;
    int UseCount = 0;
};

class TDocumentImageList
{
public:
    explicit TDocumentImageList(bool AOwnsObjects);
    ~TDocumentImageList();
    // Two owning copies would delete the same entities twice.
    TDocumentImageList(const TDocumentImageList &) = delete;
    TDocumentImageList &operator=(const TDocumentImageList &) = delete;

    int Count() const { return int(FHashMap.size()); }
    bool OwnsObjects() const { return FOwnsObjects; }

    void Add(const QString &AKey, TImageCacheEntity *AEntity);
    void Remove(const QString &AKey);
    bool Contain(const QString &AKey) const;
    // Null for an unknown key. The pointer stays with the list, so in an owning list it dies with
    // Remove, Clear or a replacing Add.
    TImageCacheEntity *GetItems(const QString &Key) const;
    void Clear();
    void AddRange(const TDocumentImageList &Caches);
    void ResetImageReferenceCount();
    void ClearImagesByReferenceCount(const std::function<void(const QString &)> &AProc);

    // The keys; their order carries no meaning.
    QStringList Keys() const { return FHashMap.keys(); }
    // A range loop yields keys, not entities; the list must not be changed while it runs.
    auto begin() const { return FHashMap.keyBegin(); }
    auto end() const { return FHashMap.keyEnd(); }

private:
    bool FOwnsObjects;
    QHash<QString, TImageCacheEntity *> FHashMap;
};
