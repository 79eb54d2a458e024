#pragma once
// The flowchart's page pictures on disk, with each page's link areas, kept
// for as long as the page and its masters are unchanged. One folder for all
// projects ("cache/UIFlow" of the user data folder) with "Index.xml" and one
// PNG per page named by the page ID. Only IDs of GUID form name files;
// every file is written under a temporary name and renamed into place, and
// clearing the folder removes nothing outside it and follows no links.
#include "flowchart/UFlowChartTypes.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class TBrimPage;

struct TCacheQuery
{
    QString PageID;
    QString RandomCode;
    float Scale = 1.0f;
};

struct TPageItem
{
    QString PageID;
    QString RandomCode;
    bool IsPage = false;
    bool operator==(const TPageItem &O) const
    {
        return PageID == O.PageID && RandomCode == O.RandomCode && IsPage == O.IsPage;
    }
};

// What the cache needs of a page: its ID, its change code and the masters
// it uses now with their change codes.
struct TFlowCachePage
{
    QString PageID;
    QString RandomCode;
    QList<TPageItem> Masters;
    static TFlowCachePage FromPage(TBrimPage *APage);
};

class TFlowChartImageCache;

class TFlowChartImageItem
{
public:
    TFlowChartImageItem(TFlowChartImageCache *ACache, const TCacheQuery &AQuery) : FCache(ACache), FQuery(AQuery) {}
    const TCacheQuery &Query() const { return FQuery; }
    QList<TPageItem> &Masters() { return FList; }
    const QList<TPageItem> &Masters() const { return FList; }
    QList<TLinkArea> &LinkAreas() { return FLinkAreaList; }
    const QList<TLinkArea> &LinkAreas() const { return FLinkAreaList; }
    QString ImageFileName() const;
    // The picture; null when the file is missing. A file that does not
    // decode is deleted.
    QImage GetBitmap() const;
    bool PutBitmap(const QImage &ABitmap) const;
    // Same page, change code and scale, and the masters unchanged.
    bool IsEqual(const TFlowCachePage &APage, const TCacheQuery &AQuery) const;
    bool IsExists() const;

private:
    TFlowChartImageCache *FCache;
    TCacheQuery FQuery;
    QList<TPageItem> FList;
    QList<TLinkArea> FLinkAreaList;
};

class TFlowChartImageCache
{
public:
    static constexpr qint64 MaxIndexSize = 2097152;
    static constexpr int IndexVersion = 2;

    // AFolder empty: the flowchart cache folder of the user data folder.
    explicit TFlowChartImageCache(const QString &AFolder = QString());
    ~TFlowChartImageCache();

    const QString &Folder() const { return FFolder; }
    QString IndexFileName() const;
    // Page IDs that may name files: the GUID form, with or without braces.
    static bool IsSafePageID(const QString &APageID);

    void Load();
    // Writes the index of the items whose picture exists; false on failure.
    bool Save();
    void Clear();
    bool IsLoaded() const { return FIsLoaded; }
    int Count() const { return FCaches.size(); }

    // Stores a page's picture and link areas as the page is now; false
    // (nothing changed) for a page without a file name or a failed write.
    bool Put(const TFlowCachePage &APage, const QImage &ABitmap, const QList<TLinkArea> &ALinkAreaList);
    bool Put(TBrimPage *APage, const QImage &ABitmap, const QList<TLinkArea> &ALinkAreaList);
    const TFlowChartImageItem *Query(const TFlowCachePage &APage, const TCacheQuery &AQuery) const;
    const TFlowChartImageItem *Query(const TFlowCachePage &APage) const;
    const TFlowChartImageItem *Query(TBrimPage *APage) const;
    QImage QueryBitmap(const TFlowCachePage &APage) const;
    QImage QueryBitmap(TBrimPage *APage) const;

private:
    // Removes every file below the folder; links are removed, never followed.
    void EmptyFolder();
    bool ReadIndex(const QString &AFile);

    QString FFolder;
    bool FIsLoaded = false;
    QHash<QString, std::shared_ptr<TFlowChartImageItem>> FCaches;
};
