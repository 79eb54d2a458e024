// The flowchart page-image cache: index versions and limits, safe file
// names, staleness, missing and broken pictures, atomic index writes.
#include "flowchart/UFlowChartImageCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One ID without braces and one with them: both forms are accepted as page IDs, and the ID as
// written becomes the picture's file name.
const QString kFlowCacheP1 = QStringLiteral("11111111-2222-3333-4444-555555555555");
const QString kFlowCacheP2 = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

QImage FlowCacheImage(QRgb AColor)
{
    QImage img(8, 6, QImage::Format_ARGB32);
    img.fill(AColor);
    return img;
}

void FlowCacheWrite(const QString &AFile, const QByteArray &AData)
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

class FlowImageCacheTest : public ::testing::Test
{
protected:
    // The folder is only named here, not created. Load has to cope with a missing folder, and Put
    // has to make it before it can store a picture.
    void SetUp() override { Folder = Dir.path() + QStringLiteral("/UIFlow"); }
    TFlowCachePage Page(const QString &AID, const QString &ACode, QList<TPageItem> AMasters = {})
    {
        return TFlowCachePage{AID, ACode, AMasters};
    }
    QTemporaryDir Dir;
    QString Folder;
};

TEST_F(FlowImageCacheTest, PutQueryAndStaleness)
{
    TFlowChartImageCache cache(Folder);
    cache.Load();
    const QList<TLinkArea> areas{{TFlowRect(1, 2, 30, 40), kFlowCacheP2}};
    const QList<TPageItem> masters{{QStringLiteral("M1"), QStringLiteral("m-code-1"), false}};
    ASSERT_TRUE(cache.Put(Page(kFlowCacheP1, "code-1", masters), FlowCacheImage(0xFF112233), areas));
    EXPECT_TRUE(QFile::exists(Folder + "/" + kFlowCacheP1 + ".png"));

    struct Case
    {
        const char *Name;
        TFlowCachePage Query;
        bool Hit;
    };
    // A hit needs the page ID, the page code and the master list to agree with what was stored. A
    // changed master code or an extra master makes the entry stale although the page's own code is
    // still code-1.
    const QList<Case> cases = {
        {"unchanged", Page(kFlowCacheP1, "code-1", masters), true},
        {"page changed", Page(kFlowCacheP1, "code-2", masters), false},
        {"master changed", Page(kFlowCacheP1, "code-1", {{"M1", "m-code-2", false}}), false},
        {"master added", Page(kFlowCacheP1, "code-1", masters + QList<TPageItem>{{"M2", "x", false}}), false},
        {"other page", Page(kFlowCacheP2, "code-1", masters), false},
        {"empty page", Page(QString(), QString()), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(cache.Query(c.Query) != nullptr, c.Hit);
        EXPECT_EQ(!cache.QueryBitmap(c.Query).isNull(), c.Hit);
    }
    EXPECT_EQ(cache.Query(Page(kFlowCacheP1, "code-1", masters))->LinkAreas(), areas);
    EXPECT_EQ(cache.QueryBitmap(Page(kFlowCacheP1, "code-1", masters)).pixel(0, 0), 0xFF112233u);

    // A re-render replaces the entry and the file.
    ASSERT_TRUE(cache.Put(Page(kFlowCacheP1, "code-2"), FlowCacheImage(0xFF445566), {}));
    // Replaced, not added: entries are keyed by page ID, so the new code and the now empty master
    // list take over the old entry.
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.QueryBitmap(Page(kFlowCacheP1, "code-2")).pixel(0, 0), 0xFF445566u);

    // IDs that are not GUIDs never name files.
    for (const QString &bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("..")}) {
        EXPECT_FALSE(cache.Put(Page(bad, "c"), FlowCacheImage(0xFF000000), {})) << bad.toStdString();
    }
    // Joined to the folder, ../x would become x.png in the parent directory. The single file
    // counted below is the picture of the first page; no index is there because Save was not
    // called.
    EXPECT_FALSE(QFile::exists(Dir.path() + "/x.png"));
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files).size(), 1);
}

TEST_F(FlowImageCacheTest, SaveAndLoadRoundTrip)
{
    {
        TFlowChartImageCache cache(Folder);
        cache.Load();
        cache.Put(Page(kFlowCacheP1, "c1", {{"M1", "mc", false}}), FlowCacheImage(0xFF0000FF),
                  {{TFlowRect(1, 2, 3, 4), kFlowCacheP2}});
        cache.Put(Page(kFlowCacheP2, "c2"), FlowCacheImage(0xFF00FF00), {});
        // A picture deleted behind the cache's back: the areas still answer,
        // the picture does not, and the next save leaves the entry out.
        QFile::remove(Folder + "/" + kFlowCacheP2 + ".png");
        EXPECT_NE(cache.Query(Page(kFlowCacheP2, "c2")), nullptr);
        EXPECT_TRUE(cache.QueryBitmap(Page(kFlowCacheP2, "c2")).isNull());
        ASSERT_TRUE(cache.Save());
    }
    QFile index(Folder + "/Index.xml");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray text = index.readAll();
    EXPECT_TRUE(text.contains("<brimlake version=\"2\">"));
    EXPECT_TRUE(text.contains("rect=\"(1,2,3,4)\""));
    EXPECT_TRUE(text.contains("isPage=\"False\""));
    // The leading space matters. The first page's link area still names the second page in its
    // pageID attribute, so a search for the bare ID, or for ID= without the space, would find that
    // text and fail.
    EXPECT_FALSE(text.contains(QByteArray(QByteArray(" ID=\"") + kFlowCacheP2.toUtf8())));
    // The two files are Index.xml and the first page's picture. Hidden files are listed as well,
    // so a temporary file left over from writing the index would be counted.
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2) << QDir(Folder).entryList(QDir::Files | QDir::Hidden).join(",").toStdString();

    TFlowChartImageCache again(Folder);
    again.Load();
    EXPECT_TRUE(again.IsLoaded());
    const TFlowChartImageItem *item = again.Query(Page(kFlowCacheP1, "c1", {{"M1", "mc", false}}));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->LinkAreas().value(0).Rect, TFlowRect(1, 2, 3, 4));
    EXPECT_EQ(again.Query(Page(kFlowCacheP2, "c2")), nullptr);

    // A picture that does not decode is deleted at the first query.
    FlowCacheWrite(Folder + "/" + kFlowCacheP1 + ".png", "not a png");
    // The picture is overwritten after Load and still found to be broken, so the file is decoded
    // at the query, not when the index is read.
    EXPECT_TRUE(again.QueryBitmap(Page(kFlowCacheP1, "c1", {{"M1", "mc", false}})).isNull());
    EXPECT_FALSE(QFile::exists(Folder + "/" + kFlowCacheP1 + ".png"));
}

TEST_F(FlowImageCacheTest, IndexVariants)
{
    const QByteArray good = "<brimlake version=\"2\"><item ID=\"" + kFlowCacheP1.toUtf8() +
                            "\" randomCode=\"c1\" scale=\"1\"><linkAreas><linkArea pageID=\"X\" rect=\"(1.6,2.4,10,20)\"/>"
                            "</linkAreas></item></brimlake>";
    auto withItem = [&](const QByteArray &AAttrs) -> QByteArray {
        return "<brimlake version=\"2\"><item " + AAttrs + "/></brimlake>";
    };
    struct Case
    {
        const char *Name;
        QByteArray Index;
        int Count;
        bool HitP1;
    };
    // Rejection works at two levels. A wrong version, broken XML or a repeated ID leaves nothing
    // loaded, and an item with a missing or unusable ID is not counted. An item with scale 2 is
    // loaded and counted, yet a query for its page misses.
    const QList<Case> cases = {
        {"current version", good, 1, true},
        {"version 1", QByteArray(good).replace("version=\"2\"", "version=\"1\""), 0, false},
        {"no version", QByteArray(good).replace(" version=\"2\"", ""), 0, false},
        {"no ID", withItem("randomCode=\"c1\" scale=\"1\""), 0, false},
        {"scale 2", withItem("ID=\"" + kFlowCacheP1.toUtf8() + "\" randomCode=\"c1\" scale=\"2\""), 1, false},
        {"parent path as ID", withItem("ID=\"../x\" randomCode=\"c1\" scale=\"1\""), 0, false},
        {"duplicate ID", "<brimlake version=\"2\"><item ID=\"" + kFlowCacheP1.toUtf8() + "\" randomCode=\"c1\" scale=\"1\"/><item ID=\"" +
                             kFlowCacheP1.toUtf8() + "\" randomCode=\"c1\" scale=\"1\"/></brimlake>", 0, false},
        {"not XML", "<brimlake version=\"2\"><item", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
        FlowCacheWrite(Folder + "/Index.xml", c.Index);
        FlowCacheWrite(Folder + "/" + kFlowCacheP1 + ".png", QByteArray());
        // A valid picture lies in the folder in each case, so a miss comes from the index alone.
        FlowCacheImage(0xFF000000).save(Folder + "/" + kFlowCacheP1 + ".png");
        TFlowChartImageCache cache(Folder);
        cache.Load();
        // This holds even when the index was refused: IsLoaded tells that Load has run, not that
        // it found entries.
        EXPECT_TRUE(cache.IsLoaded());
        EXPECT_EQ(cache.Count(), c.Count);
        const TFlowChartImageItem *item = cache.Query(Page(kFlowCacheP1, "c1"));
        EXPECT_EQ(item != nullptr, c.HitP1);
        if (item) {
            // Coordinates are rounded to the nearest integer: 1.6 becomes 2 and 2.4 becomes 2.
            EXPECT_EQ(item->LinkAreas().value(0).Rect, TFlowRect(2, 2, 10, 20));
        }
        // Whatever was read, the next save writes a readable index.
        cache.Put(Page(kFlowCacheP2, "c2"), FlowCacheImage(0xFF00FF00), {});
        ASSERT_TRUE(cache.Save());
        TFlowChartImageCache again(Folder);
        again.Load();
        EXPECT_NE(again.Query(Page(kFlowCacheP2, "c2")), nullptr);
    }
}

TEST_F(FlowImageCacheTest, OversizedIndexEmptiesOnlyTheFolder)
{
    QTemporaryDir outside;
    const QString keep = outside.path() + "/keep.png";
    FlowCacheWrite(keep, "outside");
    const QByteArray head = "<brimlake version=\"2\"><item ID=\"" + kFlowCacheP1.toUtf8() + "\" randomCode=\"c1\" scale=\"1\"/>";
    const QByteArray tail = "</brimlake>";
    // Both sides of the limit: an index of exactly MaxIndexSize bytes is read, one byte more makes
    // Load empty the folder.
    for (const qint64 size : {TFlowChartImageCache::MaxIndexSize, TFlowChartImageCache::MaxIndexSize + 1}) {
        SCOPED_TRACE(size);
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder + "/sub");
        // Spaces between the item and the closing tag bring the file to the exact size while it
        // stays well-formed XML, so size is the only reason to refuse it.
        QByteArray index = head + QByteArray(size - head.size() - tail.size(), ' ') + tail;
        ASSERT_EQ(index.size(), size);
        FlowCacheWrite(Folder + "/Index.xml", index);
        FlowCacheImage(0xFF000000).save(Folder + "/" + kFlowCacheP1 + ".png");
        FlowCacheWrite(Folder + "/sub/other.png", "x");
        ASSERT_TRUE(QFile::link(keep, Folder + "/link.png"));
        // The nested file and the two links check how the folder is emptied: sub goes with its
        // contents, while the clean-up must not follow linkdir and delete keep.png behind it.
        ASSERT_TRUE(QFile::link(outside.path(), Folder + "/linkdir"));
        TFlowChartImageCache cache(Folder);
        cache.Load();
        const bool over = size > TFlowChartImageCache::MaxIndexSize;
        EXPECT_EQ(cache.Count(), over ? 0 : 1);
        EXPECT_EQ(QFile::exists(Folder + "/Index.xml"), !over);
        EXPECT_EQ(QFile::exists(Folder + "/sub/other.png"), !over);
        EXPECT_TRUE(QDir(Folder).exists());
        // Links are removed themselves; what they point at stays.
        EXPECT_TRUE(QFile::exists(keep));
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files).size(), 1);
    }
}

} // namespace
