#pragma once
// Application resources: the process-wide cache of resource bitmaps, the
// named colours that text inputs may use instead of hexadecimal codes (their
// order is also the chart palette), and the team-project sync-state bitmaps.
#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class TResourceManager
{
public:
    // The cached bitmap of the key, or nullptr. The cache keeps ownership.
    QImage *GetBmpData(const QString &key) const;
    // Stores the bitmap under the key, replacing (and freeing) an earlier one.
    void AddBitmap(const QString &key, std::unique_ptr<QImage> bitmap);
    // The cached bitmap of the resource name, loaded on first request;
    // nullptr when the resource does not exist.
    QImage *GetPicRes(const QString &name);
    // Loads "Resource/images/<name>" and caches it under the name.
    QImage *Add(const QString &name);
    void Clear();
    int Count() const { return int(FBitmapRes.size()); }

private:
    std::map<QString, std::unique_ptr<QImage>> FBitmapRes;
};

TResourceManager &GetResourceManager();

// A named colour: its names in several languages and its hexadecimal code.
struct TColorRecd
{
    quint32 FColor;
    QStringList FKey;
    // A colour without alpha byte is made opaque.
    TColorRecd(const QStringList &names, quint32 color);
};

// The named colours in table (palette) order.
const QList<TColorRecd> &NamedColors();

// "#" followed by exactly 3 or 6 hexadecimal digits (trimmed, any case).
bool IsColorText(const QString &text);
// The colour of the first row naming the text; 0 when none.
quint32 FindNamedColor(const QString &text);
// A named colour, else a "#" code; 0 when the text is neither.
quint32 TextToColor(const QString &text);
// The next palette colour from position that differs from both colours to
// avoid; position moves past it and wraps to the top.
quint32 GetNextPaletteColor(quint32 avoid1, quint32 avoid2, int &position);

// The sync-state marks of team projects (null when the resource is missing).
const QImage &SyncStateNoneBitmap();
const QImage &SyncStateExceptBitmap();
