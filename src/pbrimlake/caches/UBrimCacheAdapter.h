#pragma once
// The bridge between the page image cache and the open project: it finds
// pages and makes the pictures the cache does not have, by showing the page
// in the page worker and taking a snapshot of it.
#include "editor/UBrimPageWorker.h"
#include "pbrimlake/caches/UBrimCache.h"
#include "pcommon/pages/UProjectUserInterface.h"

#include <QPointer>

class TProjectManager;

class ICacheAdapter
{
public:
    virtual ~ICacheAdapter() = default;
    virtual TBrimPage *GetPage(const QString &APageID) = 0;
    // A new entry with the page's picture, recorded in the manager when its
    // files could be written; none when no picture could be made.
    virtual std::unique_ptr<TBrimPageCache> SnapPageBitmap(TBrimCacheManager &AManager,
                                                           const TBrimPageCacheQueryParameter &AQuery) = 0;
    // The picture of a cached component, stored in it; null when there is none.
    virtual QImage SnapComBitmap(TBrimComCache *AComCache) = 0;
};

class TBrimCacheAdapter : public ICacheAdapter
{
public:
    TBrimCacheAdapter(TBrimPageWorker *APageWorker, TProjectManager *AProjectManager);

    TBrimPage *GetPage(const QString &APageID) override;
    std::unique_ptr<TBrimPageCache> SnapPageBitmap(TBrimCacheManager &AManager,
                                                   const TBrimPageCacheQueryParameter &AQuery) override;
    QImage SnapComBitmap(TBrimComCache *AComCache) override;

    TBrimPageWorker *PageWorker() const { return FPageWorker; }
    // Snapshots made so far (the benchmark and the tests count them).
    int SnapCount() const { return FSnapCount; }

private:
    // Shows the page in the worker; false when it cannot be shown.
    bool ShowPage(TBrimPage *APage);

    QPointer<TBrimPageWorker> FPageWorker;
    TProjectManager *FProjectManager;
    int FSnapCount = 0;
};

// The page image of a template package: the whole page area at scale 1,
// opaque, without border, markups or anything outside the page; null when
// the cache has no adapter or the page cannot be drawn, or, without AMake,
// when the cache does not hold it yet.
QImage CachedPageImage(TBrimPage *APage, bool AMake = true);

// A picture of that page's top for a thumbnail AWidth by AHeight, which the
// caller scales to its width: the cached image when the cache holds it, else,
// when the page is the one shown, only its top rows drawn at a few times
// AWidth (made and cached in full otherwise); null as above.
QImage PageImageForThumb(TBrimPage *APage, int AWidth, int AHeight);

// The application's project user interface: template-package page images
// come from the page image cache.
class TProjectCacheUserInterface : public TProjectDesktopUserInterface
{
public:
    QImage PageImage(TBrimPage *APage) override;
};
