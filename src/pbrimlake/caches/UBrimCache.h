#pragma once
// The page image cache: each page's last picture on disk with the options it
// was made with, handed out again while the page is unchanged and the
// options are the same. It lives in the folder "cache/Image" of the user
// data folder with an index ("Index.xml"), survives restarts and wipes itself
// at start when it has grown beyond 300 MiB.
//
// Files: the picture of a page is named by the page ID; its own data (title,
// offset, scale, component data) by the page ID and "-cache.xml"; a cached
// component's picture by page ID, key and component ID with ".png". IDs and
// keys become file names only when they are plain (letters, digits, "_",
// "-", braces); other pages keep their picture in memory only. Files are
// written under a temporary name and renamed into place, and nothing is
// written, deleted or followed outside the folder.
#include "resources/UBrimTypes.h"

#include <QFuture>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pugi {
class xml_node;
}

class QFileInfo;
class TBrimPage;
class TBrimLink;
class TBrimLinks;
class TBrimCacheManager;
class TBrimPageCache;
class ICacheAdapter;

// The key and the options of one page picture.
class TBrimPageCacheQueryParameter
{
public:
    // Every switch off, scale 1, no fixed width, an empty key.
    explicit TBrimPageCacheQueryParameter(const QString &APageID);
    // For a page: its ID and its change code as the key.
    explicit TBrimPageCacheQueryParameter(TBrimPage *APage);
    virtual ~TBrimPageCacheQueryParameter() = default;

    // An index "page" element: its attributes and its "parameter" child.
    virtual void ReadFromXML(const pugi::xml_node &ANode);
    virtual void WriteToXML(pugi::xml_node ANode) const;
    // The options (not the ID, the key or the shell).
    virtual void Assign(const TBrimPageCacheQueryParameter &AQuery);
    // Same page, key and options (floats compared exactly).
    virtual bool IsEqualQuery(const TBrimPageCacheQueryParameter &AQuery) const;

    const QString &PageID() const { return FPageID; }
    const QString &Key() const { return FKey; }
    void SetKey(const QString &AValue) { FKey = AValue; }

    bool FTransparent = false;
    bool FOnlyContent = false;
    float FScale = 1.0f;
    // Fixed picture width in pixels; 0: the scale decides.
    float FWidth = 0;
    bool FIncludeBorder = false;
    bool FIncludeOverBoundsCom = false;
    bool FIncludeOverBoundsCommentCom = false;
    bool FIncludeComment = false;
    bool FIncludeComData = false;
    bool FEncrypt = false;
    bool FIsExportHtml = false;
    bool FIsEffectiveArea = false;
    QMarginsF FMargin;
    TShellDrawMode FShellDrawMode = SmWireframe;
    TShellOS FShellOS = SoAndroid;

protected:
    QString FPageID;
    QString FKey;
};

// Cached data of one component of a cached page.
class TBrimComCache
{
public:
    explicit TBrimComCache(TBrimPageCache *APageCache);
    virtual ~TBrimComCache();
    TBrimComCache(const TBrimComCache &) = delete;
    TBrimComCache &operator=(const TBrimComCache &) = delete;

    TBrimPageCache *PageCache() const { return FPageCache; }
    const QString &ComBmpID() const { return FComBmpID; }
    QRectF BoundsRect() const { return FBoundsRect; }
    void SetBoundsRect(const QRectF &AValue) { FBoundsRect = AValue; }
    const QString &ComID() const { return FComID; }
    void SetComID(const QString &AValue) { FComID = AValue; }
    int ZOrder() const { return FZOrder; }
    void SetZOrder(int AValue) { FZOrder = AValue; }
    const QString &RemarkText() const { return FRemarkText; }
    void SetRemarkText(const QString &AValue) { FRemarkText = AValue; }
    const QString &ExternalURL() const { return FExternalURL; }
    void SetExternalURL(const QString &AValue) { FExternalURL = AValue; }
    bool IsCommentCom() const { return FIsCommentCom; }
    void SetIsCommentCom(bool AValue) { FIsCommentCom = AValue; }
    bool IsOverBoundsComment() const { return FIsOverBoundsComment; }
    void SetIsOverBoundsComment(bool AValue) { FIsOverBoundsComment = AValue; }
    TBrimLinks &Links() { return *FLinks; }
    void AddLink(const TBrimLink &ALink);
    void AddLinks(const TBrimLinks &ALinks);
    // A slot for callers' data, not owned.
    void *Data() const { return FData; }
    void SetData(void *AValue) { FData = AValue; }

    // The component's picture: held, else its file, else made on demand.
    const QImage &Bitmap();
    // Keeps the picture and writes its file; false (nothing recorded) when
    // the file cannot be written.
    bool SetBitmap(const QImage &ABitmap);
    // Deletes the picture file and forgets it.
    void Clear();
    // The file of the picture in the cache folder; empty when the names
    // involved cannot be file names.
    QString PictureFileName() const;

protected:
    // Makes the picture when there is none; the base has no way to.
    virtual QImage GetSnapBitmap();
    QImage ReadPictureFile() const;

    TBrimPageCache *FPageCache;
    QString FComBmpID;
    QRectF FBoundsRect;
    QString FComID;
    int FZOrder = 0;
    QString FRemarkText;
    QString FExternalURL;
    bool FIsCommentCom = false;
    bool FIsOverBoundsComment = false;
    std::unique_ptr<TBrimLinks> FLinks;
    void *FData = nullptr;
    QImage FBitmap;
    bool FBitmapRead = false;
};

// A cached component whose missing picture is made through the cache adapter.
class TBrimComCacheAdapter : public TBrimComCache
{
public:
    using TBrimComCache::TBrimComCache;

protected:
    QImage GetSnapBitmap() override;
};

// One cached picture of a page.
class TBrimPageCache : public TBrimPageCacheQueryParameter
{
public:
    TBrimPageCache(const QString &APageID, TBrimCacheManager *AManager);
    ~TBrimPageCache() override;

    // The page file: the index attributes plus title, offset, actual scale
    // and component data.
    void ReadFromXML(const pugi::xml_node &ANode) override;
    void WriteToXML(pugi::xml_node ANode) const override;
    // Also needs the picture file.
    bool IsEqualQuery(const TBrimPageCacheQueryParameter &AQuery) const override;

    TBrimCacheManager *Manager() const { return FManager; }
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &AValue) { FTitle = AValue; }
    QPointF BitmapOffset() const { return FBitmapOffsetRelativeContent; }
    void SetBitmapOffset(const QPointF &AValue) { FBitmapOffsetRelativeContent = AValue; }
    float ActualScale() const { return FActualScale; }
    void SetActualScale(float AValue) { FActualScale = AValue; }
    const std::vector<std::unique_ptr<TBrimComCache>> &ComCacheItems() const { return FComCacheItems; }

    // Keeps the picture and writes it as PNG (never enciphered). False when
    // the file could not be written: the half-written file is gone and the
    // failure is logged; the picture stays in memory.
    bool SetBitmap(const QImage &ABitmap);
    bool IsBitmapWritten() const { return FBitmapWritten; }
    // Empties the component data.
    void Update();
    void ClearComData();
    // None for an empty ID.
    TBrimComCache *AddComCache(const QString &AComID);
    // The picture saved or copied to a file (format by the name's extension
    // when the picture is held); false on any error.
    bool CopyFileTo(const QString &AFileName);
    // PNG data of the picture (deciphered); empty on any error.
    QByteArray GetResourceStream() const;
    // A copy of the picture; null when it cannot be read.
    QImage GetSnapBitmap() const;
    // The held picture, read from the file on first use.
    const QImage &Bitmap();
    // Holds a picture already read (none is read from the file then).
    void HoldBitmap(const QImage &ABitmap);

    // Files of this page in the cache folder; empty when the ID cannot be a
    // file name.
    QString PictureFileName() const;
    QString PageFileName() const;

private:
    TBrimCacheManager *FManager;
    QString FTitle;
    QPointF FBitmapOffsetRelativeContent;
    std::vector<std::unique_ptr<TBrimComCache>> FComCacheItems;
    QImage FBitmap;
    bool FBitmapRead = false;
    bool FBitmapWritten = false;
    // The PNG written to the cache for FBitmap, which a PNG export copies.
    QByteArray FPng;
    float FActualScale = 0;
};

using TBrimPageCacheFactory = std::function<std::unique_ptr<TBrimPageCache>(const QString &APageID,
                                                                           TBrimCacheManager *AManager)>;
using TBrimComCacheFactory = std::function<std::unique_ptr<TBrimComCache>(TBrimPageCache *APageCache)>;

class TBrimCacheManager
{
public:
    // Folders of more than this many bytes are wiped at start.
    static constexpr qint64 MaxCacheSize = 314572800;
    // Pictures read in this session are kept decoded up to this many bytes.
    static constexpr qint64 DecodedPictureBudget = qint64(96) << 20;
    static constexpr const char *IndexVersion = "1.5";

    // Loads the index of the folder; with ACheckSize the folder's size is
    // checked on a worker thread.
    explicit TBrimCacheManager(const QString &AFolder, bool ACheckSize = true);
    ~TBrimCacheManager();
    TBrimCacheManager(const TBrimCacheManager &) = delete;
    TBrimCacheManager &operator=(const TBrimCacheManager &) = delete;

    const QString &Folder() const { return FFolder; }
    const QString &Version() const { return FVersion; }
    ICacheAdapter *CacheAdapter() const { return FCacheAdapter.get(); }
    void SetCacheAdapter(std::shared_ptr<ICacheAdapter> AAdapter) { FCacheAdapter = std::move(AAdapter); }

    // A new picture entry owned by the caller: a matching one from the disk,
    // else (with AIsSnapBitmap) one made through the adapter, else none.
    std::unique_ptr<TBrimPageCache> FindPageCache(TBrimPageCacheQueryParameter *AQuery, bool AIsSnapBitmap);
    // An object of the registered page class; the key is the page's change code.
    std::unique_ptr<TBrimPageCache> CreatePageCache(TBrimPage *APage);
    std::unique_ptr<TBrimPageCache> CreatePageCache(const QString &APageID);
    // Records an entry whose picture is written and writes its page file;
    // false (nothing recorded) otherwise.
    bool AddCache(TBrimPageCache *APageCache);
    void Load();
    // Writes the index; false (logged) on failure.
    bool Save();
    // Forgets every entry (the files stay until they are made again).
    void Clear();

    int Count() const { return static_cast<int>(FDictImage.size()); }
    const TBrimPageCacheQueryParameter *Entry(const QString &APageID) const;
    // Waits for the size check started by the constructor.
    void WaitForSizeCheck();

    static void RegisterPageCacheClass(TBrimPageCacheFactory AFactory);
    static void RegisterComCacheClass(TBrimComCacheFactory AFactory);
    static std::unique_ptr<TBrimComCache> NewComCache(TBrimPageCache *APageCache);

    // Adds up the files under the folder (links not followed) and, above
    // the limit, deletes exactly the files it counted and the folders left
    // empty; the folder itself stays. ASizeOf replaces the file size (tests).
    // True when the folder was wiped.
    static bool CheckDiskSizeAndClean(const QString &AFolder, qint64 ALimit = MaxCacheSize,
                                      const std::function<qint64(const QFileInfo &)> &ASizeOf = {});
    // Whether a text may be part of a file name in the folder.
    static bool IsSafeName(const QString &AText);
    // Dotted version numbers compared part by part ("1.10" after "1.4").
    static int CompareVersions(const QString &A, const QString &B);

private:
    // A picture decoded for an entry, valid while the entry and the file on
    // disk are the ones it was read for.
    struct TDecodedPicture
    {
        QString Key;
        qint64 FileSize = -1;
        qint64 FileTime = 0;
        QImage Image;
        quint64 Used = 0;
    };
    void KeepDecoded(const TBrimPageCache &APageCache, const QImage &AImage);
    QImage FindDecoded(const TBrimPageCache &APageCache);

    QString FFolder;
    std::map<QString, std::unique_ptr<TBrimPageCacheQueryParameter>> FDictImage;
    std::map<QString, TDecodedPicture> FDecoded;
    qint64 FDecodedBytes = 0;
    quint64 FDecodedClock = 0;
    QString FVersion;
    std::shared_ptr<ICacheAdapter> FCacheAdapter;
    QFuture<void> FSizeCheck;
};

// The process-wide cache of the user data folder, created on first use.
TBrimCacheManager *CacheManager();
// The cache when it has been made, else none (nothing is made).
TBrimCacheManager *ExistingCacheManager();
// Saves and frees it (the main window at exit); the next use makes a new one.
void FreeCacheManager();

// Writes bytes to a file of the cache folder under a temporary name renamed
// into place; false on failure (nothing left behind), with the reason.
bool WriteCacheFile(const QString &AFolder, const QString &AName, const QByteArray &ABytes, QString *AError);
