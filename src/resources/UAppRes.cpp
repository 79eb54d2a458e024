/*
 * Resolves picture names to cached bitmaps and colour texts to ARGB numbers. A picture request
 * first looks in a map that owns the images and loads from the resources only on a miss, so later
 * requests share one image. Colour text is matched against a fixed table of names first and parsed
 * as hexadecimal digits only when no name fits. The same table, walked by position, supplies the
 * palette colours, so the order of its rows affects both uses.
 */
#include "resources/UAppRes.h"

#include "libs/vxlib/USysUtils.h"
#include "resources/UAppUtils.h"
#include "resources/UUiPictures.h"

#include <QLocale>

TResourceManager &GetResourceManager()
{
    static TResourceManager manager;
    return manager;
}

QImage *TResourceManager::GetBmpData(const QString &key) const
{
    auto it = FBitmapRes.find(key);
    return it == FBitmapRes.end() ? nullptr : it->second.get();
}

// Pointers handed out earlier for this key dangle once the entry is erased. A null bitmap just
// removes the entry, so the map never holds an empty pointer.
void TResourceManager::AddBitmap(const QString &key, std::unique_ptr<QImage> bitmap)
{
    // Erasing first matters because emplace leaves an existing key untouched and would drop the
    // new bitmap.
    FBitmapRes.erase(key);
    if (bitmap)
        FBitmapRes.emplace(key, std::move(bitmap));
}

QImage *TResourceManager::GetPicRes(const QString &name)
{
    if (QImage *cached = GetBmpData(name))
        return cached;
    // A failed load stores nothing, so a missing picture is looked up again on each request.
    return Add(name);
}

QImage *TResourceManager::Add(const QString &name)
{
    EnsureUiPictures();
    QImage image = LoadBitmapFromResource(GetResourceImagesPath() + u'/' + name);
    // Names may carry the extension of a bitmap the picture replaces.
    if (const qsizetype dot = name.lastIndexOf(u'.'); image.isNull() && dot > 0)
        image = LoadBitmapFromResource(GetResourceImagesPath() + u'/' + name.left(dot));
    if (image.isNull())
        return nullptr;
    // The key is the requested name even when the shortened one was loaded: "a.bmp" found as "a"
    // is cached as "a.bmp", so the next request for "a.bmp" hits.
    AddBitmap(name, std::make_unique<QImage>(std::move(image)));
    return GetBmpData(name);
}

void TResourceManager::Clear()
{
    // Frees every image, so pointers obtained from GetPicRes, Add or GetBmpData must not be used
    // afterwards.
    FBitmapRes.clear();
}

TColorRecd::TColorRecd(const QStringList &names, quint32 color)
    : FColor(color < 0x1000000u ? color | 0xFF000000u : color), FKey(names)
{
}

const QList<TColorRecd> &NamedColors()
{
    // A name may stand in two rows, and the earlier one wins: 青 is listed under both cyan and blue
    // and resolves to cyan. Moving rows therefore changes lookups as well as the palette.
    static const QList<TColorRecd> table = {
        {{u"赤"_qs, u"赤色"_qs, u"红"_qs, u"红色"_qs, u"紅"_qs, u"紅色"_qs, u"red"_qs, u"ED5555"_qs}, 0xFFED5555},
        {{u"オレンジ"_qs, u"オレンジ色"_qs, u"橙"_qs, u"橙色"_qs, u"橙"_qs, u"橙色"_qs, u"orange"_qs, u"FC8D52"_qs}, 0xFFFC8D52},
        {{u"黄"_qs, u"黄色"_qs, u"黄"_qs, u"黄色"_qs, u"黃"_qs, u"黃色"_qs, u"yellow"_qs, u"FFCE55"_qs}, 0xFFFFCE55},
        {{u"緑"_qs, u"緑色"_qs, u"绿"_qs, u"绿色"_qs, u"綠"_qs, u"綠色"_qs, u"green"_qs, u"A0D468"_qs}, 0xFFA0D468},
        {{u"青緑"_qs, u"水色"_qs, u"青"_qs, u"青色"_qs, u"青"_qs, u"青色"_qs, u"cyan"_qs, u"48CFAE"_qs}, 0xFF48CFAE},
        {{u"青"_qs, u"青色"_qs, u"蓝"_qs, u"蓝色"_qs, u"兰"_qs, u"兰色"_qs, u"藍"_qs, u"藍色"_qs, u"蘭"_qs, u"蘭色"_qs,
          u"blue"_qs, u"5D9CEC"_qs},
         0xFF5D9CEC},
        {{u"紫"_qs, u"紫色"_qs, u"紫"_qs, u"紫色"_qs, u"紫"_qs, u"紫色"_qs, u"purple"_qs, u"AC92ED"_qs}, 0xFFAC92ED},
        {{u"ピンク"_qs, u"ピンク色"_qs, u"粉"_qs, u"粉色"_qs, u"粉"_qs, u"粉色"_qs, u"pink"_qs, u"EC87BF"_qs}, 0xFFEC87BF},
        {{u"白"_qs, u"白色"_qs, u"白"_qs, u"白色"_qs, u"白"_qs, u"白色"_qs, u"white"_qs, u"FFFFFF"_qs}, 0xFFFFFFFF},
        {{u"薄灰"_qs, u"薄灰色"_qs, u"浅灰"_qs, u"浅灰色"_qs, u"淺灰"_qs, u"淺灰色"_qs, u"lightgray"_qs, u"lightgrey"_qs,
          u"E6E6E6"_qs},
         0xFFE6E6E6},
        {{u"銀"_qs, u"銀白色"_qs, u"银灰"_qs, u"银灰色"_qs, u"銀灰"_qs, u"銀灰色"_qs, u"silver"_qs, u"C0C0C0"_qs}, 0xFFC0C0C0},
        {{u"灰"_qs, u"灰色"_qs, u"灰"_qs, u"灰色"_qs, u"灰"_qs, u"灰色"_qs, u"gray"_qs, u"grey"_qs, u"A0A0A0"_qs}, 0xFFA0A0A0},
    };
    return table;
}

namespace {

QString Normalized(const QString &text)
{
    // Applied to the table names as well as the input, so the upper-case codes in the table match
    // text of either case.
    return QLocale().toLower(text.trimmed());
}

} // namespace

bool IsColorText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (!t.startsWith(u'#'))
        return false;
    const QStringView digits = QStringView(t).mid(1);
    if (digits.size() != 3 && digits.size() != 6)
        return false;
    for (QChar c : digits)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

quint32 FindNamedColor(const QString &text)
{
    QString t = Normalized(text);
    // The codes in the table have no prefix, so "#ED5555" has to lose its "#" to match the red
    // row. "#red" matches it too.
    if (t.startsWith(u'#') || t.startsWith(u'$'))
        t.remove(0, 1);
    for (const TColorRecd &row : NamedColors())
        for (const QString &name : row.FKey)
            if (Normalized(name) == t)
                return row.FColor;
    // Zero can't be mistaken for a match, since every row has an alpha byte of FF.
    return 0;
}

quint32 TextToColor(const QString &text)
{
    if (const quint32 named = FindNamedColor(text))
        return named;
    if (!IsColorText(text))
        return 0;
    QString t = text.trimmed();
    if (t.startsWith(u'#') || t.startsWith(u'$'))
        t.remove(0, 1);
    // Each short digit is doubled: "#0af" becomes "00aaff".
    if (t.size() == 3)
        t = QString(t[0]) + t[0] + t[1] + t[1] + t[2] + t[2];
    // Six digits gain "FF" in front as opaque alpha, so "00aaff" reads as 0xFF00AAFF.
    while (t.size() < 8)
        t.prepend(u'F');
    bool ok = false;
    const quint32 v = t.toUInt(&ok, 16);
    return ok ? v : 0;
}

quint32 GetNextPaletteColor(quint32 avoid1, quint32 avoid2, int &position)
{
    const QList<TColorRecd> &table = NamedColors();
    // After the last of the 12 rows position is left at 12, and this check restarts the next call
    // at row 0.
    if (position < 0 || position >= table.size())
        position = 0;
    quint32 result = table[position].FColor;
    for (int i = position; i < table.size(); ++i) {
        if (table[i].FColor != avoid1 && table[i].FColor != avoid2) {
            result = table[i].FColor;
            // The skipped rows count as used: from position 0 with red to avoid, orange is
            // returned and position ends at 2.
            position = i;
            break;
        }
    }
    ++position;
    return result;
}

static void InitAppResources()
{
    BRIM_INIT_RESOURCE(UAppRes);
}

const QImage &SyncStateNoneBitmap()
{
    InitAppResources();
    // Loaded once, on the first call, after the resource initialisation above. A failed load is
    // kept as well and isn't retried.
    static const QImage image = LoadBitmapFromResourceKey(QStringLiteral("sync_state_none"));
    return image;
}

const QImage &SyncStateExceptBitmap()
{
    InitAppResources();
    static const QImage image = LoadBitmapFromResourceKey(QStringLiteral("sync_state_except"));
    return image;
}
