/*
 * Keeps rendered page pictures as one PNG per page, with a map from page ID to item that is stored
 * as Index.xml. Put writes the picture and then records the page's code, masters and link areas.
 * Query returns an item if those codes and the scale still match, and QueryBitmap goes on to read
 * its PNG. Load must come before Put, because it clears the map, and before Save, which refuses to
 * run without it. Changes to the map stay in memory until Save writes the index. Page IDs serve as
 * file names, so their form is checked before a path is built.
 */
#include "flowchart/UFlowChartImageCache.h"

#include "flowchart/UPageFlowDataHelper.h"
#include "libs/vxlib/USysUtils.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "resources/UAppUtils.h"
#include "talvik/TalvikLogger.h"
#include "talvik/TalvikSaveFile.h"
#include "talvik/TalvikSystemUtils.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

// A null page gives a record with an empty PageID, which Put and Query turn down. Null masters are
// left out.
TFlowCachePage TFlowCachePage::FromPage(TBrimPage *APage)
{
    TFlowCachePage r;
    if (!APage)
        return r;
    r.PageID = APage->ID();
    r.RandomCode = APage->RandomCode();
    for (TBrimMasterPage *m : APage->GetUsingMasters())
        if (m)
            r.Masters.append({m->ID(), m->RandomCode(), false});
    return r;
}

// ---------------------------------------------------------------- item

QString TFlowChartImageItem::ImageFileName() const
{
    // The name depends on the page ID alone, so a page has one picture and a newer one takes the
    // place of the older. An ID of another form gives an empty name, which the callers treat as no
    // file.
    if (!TFlowChartImageCache::IsSafePageID(FQuery.PageID))
        return QString();
    return FCache->Folder() + QLatin1Char('/') + FQuery.PageID + QStringLiteral(".png");
}

QImage TFlowChartImageItem::GetBitmap() const
{
    const QString file = ImageFileName();
    if (file.isEmpty())
        return QImage();
    const QFileInfo info(file);
    // Links and folders under the picture's name are not read; they count as a miss.
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return QImage();
    QFile f(file);
    QImage image;
    if (f.open(QIODevice::ReadOnly))
        image.loadFromData(f.readAll(), "PNG");
    if (image.isNull())
        QFile::remove(file);
    return image;
}

bool TFlowChartImageItem::PutBitmap(const QImage &ABitmap) const
{
    const QString file = ImageFileName();
    // Creates the cache folder if it is not there yet, so nothing has to prepare it before the
    // first picture.
    if (file.isEmpty() || ABitmap.isNull() || !QDir().mkpath(FCache->Folder()))
        return false;
    TAtomicSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !ABitmap.save(&out, "PNG"))
        return false;
    return out.commit();
}

// Decides whether a stored picture still shows the page: same ID and code, nearly the same scale
// and the same masters.
bool TFlowChartImageItem::IsEqual(const TFlowCachePage &APage, const TCacheQuery &AQuery) const
{
    if (FQuery.PageID != AQuery.PageID || FQuery.RandomCode != AQuery.RandomCode)
        return false;
    // The tolerance is relative to the larger scale, so small differences do not cause a miss: 1
    // and 1.00005 match, 1 and 1.001 do not. Two zero scales are equal.
    if (std::fabs(FQuery.Scale - AQuery.Scale) > 0.0001f * std::max(std::fabs(FQuery.Scale), std::fabs(AQuery.Scale)))
        return false;
    // A changed master changes the picture though the page's own code stays.
    if (FList.size() != APage.Masters.size())
        return false;
    // The order of the masters does not matter, since the sizes are equal and each one is looked
    // up in the list.
    for (const TPageItem &m : APage.Masters)
        if (!FList.contains(m))
            return false;
    return true;
}

// Tests that the file is there, not that it can be decoded.
bool TFlowChartImageItem::IsExists() const
{
    const QString file = ImageFileName();
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// ---------------------------------------------------------------- cache

TFlowChartImageCache::TFlowChartImageCache(const QString &AFolder)
    : FFolder(AFolder.isEmpty() ? GetFlowCacheDir() : AFolder)
{
}

TFlowChartImageCache::~TFlowChartImageCache() = default;

QString TFlowChartImageCache::IndexFileName() const { return FFolder + QStringLiteral("/Index.xml"); }

bool TFlowChartImageCache::IsSafePageID(const QString &APageID)
{
    // Groups of 8, 4, 4, 4 and 12 hex digits, with optional braces. An ID with a path separator or
    // a dot does not match, so it cannot lead out of the cache folder. The static expression is
    // built once.
    static const QRegularExpression guid(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    return guid.match(APageID).hasMatch();
}

// Forgets the items but leaves the files and FIsLoaded alone, so a Save after it writes an index
// without entries.
void TFlowChartImageCache::Clear() { FCaches.clear(); }

void TFlowChartImageCache::EmptyFolder()
{
    const QFileInfo rootInfo(FFolder);
    // Does nothing when the cache folder is itself a link, so the files of the folder behind it
    // are not deleted.
    if (rootInfo.isSymLink() || !rootInfo.isDir())
        return;
    QStringList folders{rootInfo.absoluteFilePath()};
    // The list grows while it is walked: each subfolder found is appended and visited later. An
    // index is used because appending can invalidate iterators.
    for (int i = 0; i < folders.size(); ++i) {
        QDirIterator it(folders.at(i), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink() || !info.isDir())
                QFile::remove(path); // a link goes itself, never what it points at
            else
                folders.append(path);
        }
    }
    // Goes backwards because rmdir takes empty folders only and children stand behind their
    // parents. For the list root, a, a/b it removes a/b, then a; it stops before index 0, so the
    // cache folder stays.
    for (int i = folders.size() - 1; i >= 1; --i)
        QDir().rmdir(folders.at(i));
}

void TFlowChartImageCache::Load()
{
    FCaches.clear();
    // Set before any return, so a missing, oversized or unreadable index still allows a later
    // Save.
    FIsLoaded = true;
    const QString file = IndexFileName();
    const QFileInfo info(file);
    if (!info.exists())
        return;
    // The size is checked before parsing. Too large an index is given up together with the
    // pictures, as nothing would tell which page state they show.
    if (info.size() > MaxIndexSize) {
        EmptyFolder();
        return;
    }
    if (!ReadIndex(file)) {
        // An index that does not read starts an empty cache that the next
        // save replaces.
        FCaches.clear();
        TLogger::GetInstance()->Warn(QStringLiteral("Flowchart cache index unreadable, starting empty: ") + file);
    }
}

// Returns false for a file that does not parse or names a page twice; Load then drops what was
// inserted up to that point.
bool TFlowChartImageCache::ReadIndex(const QString &AFile)
{
    pugi::xml_document doc;
    if (!LoadXmlDocumentFromFile(doc, AFile))
        return false;
    const pugi::xml_node root = doc.document_element();
    if (!root || ReadAttrInt(root, QStringLiteral("version"), 0) != IndexVersion)
        return true; // another version: an empty cache, no error
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        TCacheQuery q;
        q.PageID = ReadAttrStr(e, QStringLiteral("ID"));
        q.RandomCode = ReadAttrStr(e, QStringLiteral("randomCode"));
        // A missing scale reads as 0, which does not match the scale of 1 that the shorter Query
        // asks for, so such an entry is a miss.
        q.Scale = ReadAttrFloat(e, QStringLiteral("scale"), 0);
        // An entry with an unusable ID is skipped alone; the others are still read.
        if (q.PageID.isEmpty() || !IsSafePageID(q.PageID))
            continue;
        // A repeated page makes the whole index invalid, as it is unclear which entry describes
        // the one picture file.
        if (FCaches.contains(q.PageID))
            return false;
        // The item gets a pointer to this cache and asks it for the folder whenever it builds a
        // file name, so it must not be used after the cache is gone.
        auto item = std::make_shared<TFlowChartImageItem>(this, q);
        for (pugi::xml_node p = GetChildNode(e, QStringLiteral("pages")).first_child(); p; p = p.next_sibling())
            if (p.type() == pugi::node_element)
                item->Masters().append({ReadAttrStr(p, QStringLiteral("ID")), ReadAttrStr(p, QStringLiteral("randomCode")),
                                        ReadAttrBool(p, QStringLiteral("isPage"), false)});
        for (pugi::xml_node a = GetChildNode(e, QStringLiteral("linkAreas")).first_child(); a; a = a.next_sibling())
            if (a.type() == pugi::node_element)
                item->LinkAreas().append(
                    {ParseFlowRect(ReadAttrStr(a, QStringLiteral("rect"))), ReadAttrStr(a, QStringLiteral("pageID"))});
        FCaches.insert(q.PageID, item);
    }
    return true;
}

bool TFlowChartImageCache::Save()
{
    // Before Load the map does not reflect the index on disk, and saving would replace that index
    // with an incomplete one.
    if (!FIsLoaded)
        return false;
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("brimlake");
        WriteAttrInt(root, QStringLiteral("version"), IndexVersion);
        for (auto it = FCaches.cbegin(); it != FCaches.cend(); ++it) {
            const TFlowChartImageItem &item = *it.value();
            // Items whose picture has disappeared are left out, so the next Load does not bring
            // them back.
            if (!item.IsExists())
                continue;
            pugi::xml_node e = root.append_child("item");
            WriteAttrStr(e, QStringLiteral("ID"), item.Query().PageID);
            WriteAttrStr(e, QStringLiteral("randomCode"), item.Query().RandomCode);
            WriteAttrStr(e, QStringLiteral("scale"), FloatToStrInv(item.Query().Scale));
            if (!item.Masters().isEmpty()) {
                pugi::xml_node pages = e.append_child("pages");
                for (const TPageItem &m : item.Masters()) {
                    pugi::xml_node p = pages.append_child("page");
                    WriteAttrStr(p, QStringLiteral("ID"), m.PageID);
                    WriteAttrStr(p, QStringLiteral("randomCode"), m.RandomCode);
                    WriteAttrBool(p, QStringLiteral("isPage"), m.IsPage);
                }
            }
            if (!item.LinkAreas().isEmpty()) {
                pugi::xml_node areas = e.append_child("linkAreas");
                for (const TLinkArea &a : item.LinkAreas()) {
                    pugi::xml_node x = areas.append_child("linkArea");
                    WriteAttrStr(x, QStringLiteral("pageID"), a.PageID);
                    // The rectangle is stored as its four edges, not as a size: left 10, top 20,
                    // right 110, bottom 60 gives "(10,20,110,60)". ReadIndex hands this text to
                    // ParseFlowRect.
                    WriteAttrStr(x, QStringLiteral("rect"), QStringLiteral("(%1,%2,%3,%4)")
                                                                .arg(a.Rect.Left)
                                                                .arg(a.Rect.Top)
                                                                .arg(a.Rect.Right)
                                                                .arg(a.Rect.Bottom));
                }
            }
        }
        if (!QDir().mkpath(FFolder))
            return false;
        TAtomicSaveFile out(IndexFileName());
        if (!out.open(QIODevice::WriteOnly))
            return false;
        const QByteArray data = SaveXmlDocument(doc);
        // A short write returns before commit, so an incomplete index is not put in place.
        if (out.write(data) != data.size())
            return false;
        return out.commit();
    } catch (const std::exception &e) {
        TLogger::GetInstance()->Error(QStringLiteral("Flowchart cache index not saved: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TFlowChartImageCache::Put(const TFlowCachePage &APage, const QImage &ABitmap,
                               const QList<TLinkArea> &ALinkAreaList)
{
    if (APage.PageID.isEmpty() || !IsSafePageID(APage.PageID))
        return false;
    // Pictures are recorded at scale 1, the same scale the shorter Query uses.
    auto item = std::make_shared<TFlowChartImageItem>(this, TCacheQuery{APage.PageID, APage.RandomCode, 1.0f});
    item->LinkAreas() = ALinkAreaList;
    // The picture is written before the item enters the map, so a failed write leaves an earlier
    // entry for the page as it was.
    if (!item->PutBitmap(ABitmap))
        return false;
    item->Masters() = APage.Masters;
    FCaches.insert(APage.PageID, item);
    return true;
}

bool TFlowChartImageCache::Put(TBrimPage *APage, const QImage &ABitmap, const QList<TLinkArea> &ALinkAreaList)
{
    return APage && Put(TFlowCachePage::FromPage(APage), ABitmap, ALinkAreaList);
}

// AQuery selects the entry and gives code and scale, while APage supplies the masters to compare.
// The item returned belongs to the cache: do not keep the pointer across a Put for the same page,
// a Clear or a Load.
const TFlowChartImageItem *TFlowChartImageCache::Query(const TFlowCachePage &APage, const TCacheQuery &AQuery) const
{
    if (APage.PageID.isEmpty())
        return nullptr;
    const auto it = FCaches.constFind(AQuery.PageID);
    if (it == FCaches.constEnd() || !it.value()->IsEqual(APage, AQuery))
        return nullptr;
    return it.value().get();
}

const TFlowChartImageItem *TFlowChartImageCache::Query(const TFlowCachePage &APage) const
{
    return Query(APage, TCacheQuery{APage.PageID, APage.RandomCode, 1.0f});
}

const TFlowChartImageItem *TFlowChartImageCache::Query(TBrimPage *APage) const
{
    return APage ? Query(TFlowCachePage::FromPage(APage)) : nullptr;
}

// A null image means either no matching entry or a picture that could not be read, since Query
// does not look at the file.
QImage TFlowChartImageCache::QueryBitmap(const TFlowCachePage &APage) const
{
    const TFlowChartImageItem *item = Query(APage);
    return item ? item->GetBitmap() : QImage();
}

QImage TFlowChartImageCache::QueryBitmap(TBrimPage *APage) const
{
    return APage ? QueryBitmap(TFlowCachePage::FromPage(APage)) : QImage();
}
