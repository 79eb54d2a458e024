#pragma once
// One decoded bitmap per distinct picture content, shared by every Image
// component of every open page. A picture is keyed by the MD5 digest of its
// file's bytes, so byte-identical copies under different names share one
// bitmap. Holders are counted; the bitmap is freed with its last holder.
#include <QImage>
#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class TCacheEntity
{
public:
    std::unique_ptr<QImage> Bitmap;
    int RefCount = 0;
    QString MD5;
};

class TBrimImageCache
{
public:
    TBrimImageCache() = default;
    TBrimImageCache(const TBrimImageCache &) = delete;
    TBrimImageCache &operator=(const TBrimImageCache &) = delete;

    // The shared bitmap of the picture file, with one more holder; null when
    // the file is missing or cannot be read or decoded. Hand it back to
    // DecrementReference exactly once; never free it.
    QImage *GetBitmap(const QString &AFilename);
    // The bitmap of an entry, with one more holder; null for an unknown key.
    QImage *GetBitmapByMD5(const QString &Key);
    // One holder less for the entry holding this very bitmap; the entry goes
    // at 0. Null and unknown bitmaps are ignored.
    void DecrementReference(const QImage *ABitmap);

    // Inspection for tests and diagnostics.
    int Count();
    // The holders of the entry holding this bitmap (0 when none holds it).
    int RefCountOf(const QImage *ABitmap);

private:
    std::map<QString, std::unique_ptr<TCacheEntity>> FCacheList;
    QMutex FLoadCritical;
};

// The process-wide cache.
TBrimImageCache &BrimImageCache();
