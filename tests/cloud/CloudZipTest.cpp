// The project file's side of a sync: the digest list, the patch of changed
// entries and the merge of a downloaded patch, with the patches a hostile or
// broken service could send.
#include "cloud/UCloudZip.h"
#include "pages/ProjectFileFixture.h"
#include "pcommon/pages/UBrimPageNode.h"
#include "talvik/TalvikError.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class CloudZipTest : public ProjectFileTest
{
protected:
    // A project of two pages, with a thumbnail and a folder entry added.
    QByteArray TwoPages()
    {
        auto doc = NewWebDocument();
        doc->AddPage(doc->MainModule(), QStringLiteral("Home"));
        doc->AddPage(doc->MainModule(), QStringLiteral("Second"));
        QByteArray bytes = WriteFull(*doc);
        bytes = WithEntry(bytes, BrimThumbFolder + QStringLiteral("/x.png"), "thumb");
        return WithEntry(bytes, QStringLiteral("images/"), QByteArray());
    }
    // The entries that hold pages (neither the index nor thumbnails).
    static QStringList PageEntries(const QByteArray &AFile)
    {
        QStringList names;
        for (const QString &n : EntryNames(AFile))
            if (n.endsWith(QLatin1String(".xml")) && !TZIPManager::IsThumbEntry(n))
                names << n;
        return names;
    }
    static QByteArray Patch(const QList<QPair<QString, QByteArray>> &AEntries)
    {
        QByteArray bytes;
        for (const auto &[name, data] : AEntries)
            bytes = WithEntry(bytes, name, data);
        return bytes;
    }
};

TEST_F(CloudZipTest, ManifestLeavesOutFoldersOnlyWithUpperCaseDigests)
{
    const QByteArray file = TwoPages();
    QString name, id;
    const QJsonArray list = QJsonDocument::fromJson(TZIPManager::RetrievalMD5(file, &name, &id).toUtf8()).array();
    QStringList names;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        names << o.value("name").toString();
        const QByteArray md5 = QCryptographicHash::hash(Entry(file, o.value("name").toString()), QCryptographicHash::Md5).toHex();
        EXPECT_EQ(o.value("MD5").toString(), QString::fromLatin1(md5).toUpper());
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Main.blk")));
    EXPECT_EQ(names.size(), EntryNames(file).size() - 1) << names.join(',').toStdString();
    for (const QString &n : names)
        EXPECT_FALSE(n.endsWith('/')) << n.toStdString();
    EXPECT_TRUE(names.contains(BrimThumbFolder + QStringLiteral("/x.png"))) << "the page thumbnail travels";
    EXPECT_EQ(name, QStringLiteral("Demo"));
    EXPECT_FALSE(id.isEmpty());
    EXPECT_THROW(TZIPManager::RetrievalMD5("not a zip"), ETalvikError);
}

TEST_F(CloudZipTest, MergeTakesThePatchAndDropsRemovedEntriesKeepingThumbnails)
{
    const QByteArray file = WithEntry(TwoPages(), QStringLiteral("old.txt"), "old");
    const QString page = PageEntries(file).first();
    const QByteArray newPage = Entry(file, page).replace("Home", "Home"); // same page, rewritten by the patch
    const QByteArray patch = Patch({{QStringLiteral("extra/new.txt"), "new"}, {page, newPage + " "}});
    const QByteArray merged = TZIPManager::Meger(file, patch, {QStringLiteral("old.txt")});
    const QStringList names = EntryNames(merged);
    EXPECT_FALSE(names.contains(QStringLiteral("old.txt")));
    EXPECT_EQ(Entry(merged, QStringLiteral("extra/new.txt")), QByteArray("new"));
    EXPECT_EQ(Entry(merged, page), newPage + " ") << "the patch's entry wins";
    EXPECT_EQ(Entry(merged, BrimThumbFolder + QStringLiteral("/x.png")), QByteArray("thumb"))
        << "the page thumbnail stays";
    EXPECT_NO_THROW(TZIPManager::CheckProject(merged));
}

TEST_F(CloudZipTest, HostilePatchesAreRefused)
{
    const QByteArray file = TwoPages();
    const QStringList pages = PageEntries(file);
    struct TCase
    {
        const char *Name;
        QByteArray Patch;
        QStringList Removed;
    };
    const TCase cases[] = {
        {"slip name", Patch({{QStringLiteral("../evil.txt"), "x"}}), {}},
        {"absolute name", Patch({{QStringLiteral("/etc/evil"), "x"}}), {}},
        {"drive letter", Patch({{QStringLiteral("C:/evil"), "x"}}), {}},
        {"removed slip", Patch({}), {QStringLiteral("../Main.blk")}},
        {"removes the index", Patch({}), {QStringLiteral("Main.blk")}},
        {"removes the index in other case", Patch({}), {QStringLiteral("main.BLK")}},
        {"damaged index", Patch({{QStringLiteral("Main.blk"), "<project"}}), {}},
        {"not an archive", QByteArray("PK\x03\x04 broken"), {}},
        {"every page removed", Patch({}), pages},
    };
    for (const TCase &c : cases) {
        EXPECT_THROW(TZIPManager::Meger(file, c.Patch, c.Removed), ETalvikError) << c.Name;
    }
    // A patch that inflates beyond the limit (a small stand-in for a huge one).
    TZIPManager::SetMaxPatchInflatedBytes(64 * 1024);
    const QByteArray bomb = Patch({{QStringLiteral("big.bin"), QByteArray(65 * 1024, '\0')}});
    EXPECT_LT(bomb.size(), 4096) << "compressed it is small";
    EXPECT_THROW(TZIPManager::Meger(file, bomb, {}), ETalvikError);
    TZIPManager::SetMaxPatchInflatedBytes(0);
    EXPECT_EQ(TZIPManager::MaxPatchInflatedBytes(), 1024LL * 1024 * 1024);
    EXPECT_NO_THROW(TZIPManager::Meger(file, bomb, {}));
}

TEST_F(CloudZipTest, PatchFileHoldsOnlyTheListedEntriesTheFileHas)
{
    const QByteArray file = TwoPages();
    const QString target = FTemp.filePath(QStringLiteral("patch.zip"));
    TZIPManager::MakePatchFile(file, {QStringLiteral("Main.blk"), QStringLiteral("missing.xml"), QStringLiteral("../x")},
                               target);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(EntryNames(f.readAll()), QStringList{QStringLiteral("Main.blk")});
}

// Pages an older program wrote come down in the current format; pages of
// the current format stay byte for byte (their digests match the cloud's).
TEST_F(CloudZipTest, MergeUpgradesOlderPagesOfThePatch)
{
    const QByteArray file = TwoPages();
    QStringList pages;
    for (const QString &n : EntryNames(file))
        if (n.endsWith(QLatin1String(".bbx")))
            pages << n;
    ASSERT_EQ(pages.size(), 2);
    const QByteArray old = "<brimup version=\"2.0\" platform=\"MtMobile\"><controls><control controlID=\"A\" "
                           "controlTypeID=\"Button\"><controlProperties><links animate=\"6\"/></controlProperties>"
                           "</control></controls></brimup>";
    const QByteArray current = Entry(file, pages[1]);
    const QByteArray merged = TZIPManager::Meger(file, Patch({{pages[0], old}, {pages[1], current}}), {});
    const QByteArray upgraded = Entry(merged, pages[0]);
    EXPECT_TRUE(upgraded.contains("version=\"5.3\"")) << upgraded.toStdString();
    EXPECT_TRUE(upgraded.contains("AmFade")) << upgraded.toStdString();
    EXPECT_FALSE(upgraded.contains("animate=\"6\"")) << upgraded.toStdString();
    EXPECT_EQ(Entry(merged, pages[1]), current);

    // A page the upgrade cannot read stops the merge with its own text.
    try {
        TZIPManager::Meger(file, Patch({{pages[0], "not xml <"}}), {});
        ADD_FAILURE() << "a damaged page was merged";
    } catch (const ETalvikError &e) {
        EXPECT_TRUE(e.Message().contains(pages[0])) << e.Message().toStdString();
    }
}

} // namespace
