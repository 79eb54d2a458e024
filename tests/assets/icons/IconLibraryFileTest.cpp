// Reading one icon library file: the index document, the archive and the
// pictures taken from it one by one.
#include "IconFixtures.h"

#include "assets/icons/UIconLibGroup.h"
#include "assets/icons/UIconLoadStrategy.h"
#include "pcommon/language/UBrimLanguage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace icontest;

namespace {

// Each test writes its archives into a temporary folder of its own. Tests read them through
// TIconLibDocument for the index alone, TIconLoadStrategy for a whole file, or TIconAssetLib for
// finished assets.
class IconLibraryFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // The expected error texts below are the English ones.
        ASSERT_TRUE(LanguageManager->SwitchLanguage(QStringLiteral("en-US")));
        ASSERT_TRUE(Dir.isValid());
    }
    QString Write(const QString &AName, const QByteArray &ABytes)
    {
        const QString path = Dir.filePath(AName);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(brim::test::WriteFile(path, ABytes));
        return path;
    }
    QTemporaryDir Dir;
};

// The message of what the call raised, empty when it did not raise.
template <typename F> QString IconFileError(F &&ACall)
{
    // Catches only what derives from std::exception; anything else passes through and fails the
    // test. An exception with an empty message would look like success to the callers.
    try {
        ACall();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Each case spoils one thing in an index that is otherwise good, and the last case shows that the
// unspoiled form loads.
TEST_F(IconLibraryFile, IndexDocumentCases)
{
    const QString sym = QStringLiteral("Symbol|0|IconTagSymbol");
    struct Case
    {
        const char *Name;
        QByteArray Index;
        QString Error; // a part of the expected message; empty: the load succeeds
    };
    // An item's group is compared as written: " Symbol" does not find "Symbol", although ids and
    // search texts are trimmed. The documents written out by hand are for elements that
    // FixtureIndex cannot leave out.
    const Case cases[] = {
        {"duplicate group ids", FixtureIndex("L", "StTop", {sym, sym}, {}), "Duplicate icon group"},
        {"group text with a leading blank", FixtureIndex("L", "StTop", {sym}, {{"a.png", " Symbol", "", "a", ""}}),
         " Symbol missing."},
        {"undeclared group", FixtureIndex("L", "StTop", {sym}, {{"a.png", "Edit", "", "a", ""}}), "Edit missing."},
        {"empty langKey", FixtureIndex("L", "StTop", {"Symbol|0|"}, {}), "UnKnown Error."},
        {"langKey naming no text", FixtureIndex("L", "StTop", {"Symbol|0|NoSuchText"}, {}),
         "Icon group NoSuchText name is null."},
        {"no params", "<Assets><groups/><items/></Assets>", "\"params\""},
        {"no groups", "<Assets><params/><items/></Assets>", "\"groups\""},
        {"no items", "<Assets><params/><groups/></Assets>", "\"items\""},
        {"item without searchKey",
         "<Assets><params/><groups><group name=\"S\" langKey=\"IconTagSymbol\"/></groups>"
         "<items><item id=\"a\"><group>S</group></item></items></Assets>",
         "\"searchKey\""},
        {"not XML", "<Assets><params>", "cannot be read"},
        {"a DOCTYPE with entities",
         "<!DOCTYPE a [<!ENTITY x \"y\">]><Assets><params/><groups/><items/></Assets>", "cannot be read"},
        {"a good index", FixtureIndex("L", "StTop", {sym}, {{"a.png", "Symbol", "", "a", ""}}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TIconLibDocument doc;
        const QString error = IconFileError([&] { doc.LoadFromStream(c.Index); });
        // Success needs a branch of its own: every text contains the empty string, so the check by
        // contains would pass for a failed load too.
        if (c.Error.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else {
            EXPECT_TRUE(error.contains(c.Error)) << error.toStdString();
        }
    }
}

// One index holds the lenient cases together: missing or unreadable values get a default here and
// do not fail the load.
TEST_F(IconLibraryFile, ValuesReadFromTheIndex)
{
    // The null name leaves the Name attribute out. The groups have an empty priority, one that is
    // no number and a proper 5, and the first item has blanks around its texts.
    const QByteArray index = FixtureIndex(QString(), "StMostTop",
                                          {"Symbol||IconTagSymbol", "Edit|x|IconTagEdit", "Shape|5|IconTagShape"},
                                          {{"  a.png ", "Symbol", " 甲 ", " alpha ", QString()},
                                           {"b.png", "Edit", "", "", "yi"},
                                           {"c.png", "Shape", "", "c", ""}},
                                          "NoSuchOwner");
    TIconLibDocument doc;
    doc.LoadFromStream(index);
    EXPECT_EQ(doc.LibParams()->LibName, QString());
    EXPECT_EQ(doc.LibParams()->SortType, StMostTop);
    // "NoSuchOwner" must not be taken for either known owner, as that would change where the
    // library is sorted.
    EXPECT_NE(doc.LibParams()->OwnerType, CtSystem);
    EXPECT_NE(doc.LibParams()->OwnerType, CtCustom);
    ASSERT_EQ(doc.LibItemList().size(), 3u);
    const TIconLibItem &a = *doc.LibItemList()[0];
    EXPECT_EQ(a.ID, "a.png");
    EXPECT_EQ(a.SearchZn, "甲");
    EXPECT_EQ(a.SearchEn, "alpha");
    // This item has no zhSpell element at all, which reads as an empty text and not as an error.
    EXPECT_EQ(a.SearchSpell, "");
    EXPECT_EQ(a.Priority, 0); // no priority
    // The group name held by an item is the text behind the group's langKey, not the name
    // attribute that the item refers to.
    EXPECT_EQ(a.GroupName, MessageStrs[msgIconTagSymbol]);
    EXPECT_EQ(doc.LibItemList()[1]->Priority, 0); // priority "x"
    EXPECT_EQ(doc.LibItemList()[1]->GroupName, "Edit");
    EXPECT_EQ(doc.LibItemList()[2]->Priority, 5);
    // Sort types are matched without regard to letter case.
    EXPECT_EQ(TIconLibDocument::StrToSortType("sttop"), StTop);
}

TEST_F(IconLibraryFile, ArchiveFailuresAreReportedAndLeaveTheReaderClosed)
{
    const QByteArray good = FixturePngLibrary("L", "StTop", {{"a.png", "Symbol", "", "a", ""}});
    // A stored entry that claims far more than a picture may hold.
    QByteArray bomb = FixtureZip({{"index.xml", FixtureIndex("L", "StTop", {"Symbol|0|IconTagSymbol"}, {})},
                                  {"big.png", QByteArray(64, 'x')}});
    // Goes through the central directory records, which start with PK 01 02, and changes only that
    // of big.png. The uncompressed size at offset 24 becomes 0x7FFFFFFF, stored low byte first,
    // while the entry still holds 64 bytes.
    for (qsizetype at = bomb.indexOf("PK\x01\x02"); at >= 0; at = bomb.indexOf("PK\x01\x02", at + 4)) {
        // The name length has two bytes, low one first: for "big.png" they are 7 and 0, which
        // gives 7. Without quint8 a byte from 0x80 up would turn negative where char is signed.
        const qsizetype nameLength = quint8(bomb[at + 28]) | quint8(bomb[at + 29]) << 8;
        if (bomb.mid(at + 46, nameLength) == "big.png")
            bomb.replace(at + 24, 4, QByteArray("\xff\xff\xff\x7f", 4));
    }
    struct Case
    {
        const char *Name;
        QString File;
        QString Entry;
        QString Error;
    };
    // Where Entry is empty the file itself must be refused by SetFilename. The others have to open
    // without error and fail only when the picture is asked for.
    const Case cases[] = {
        {"missing file", Dir.filePath("none.bki2"), "", "Cannot open"},
        {"not a ZIP archive", Write("text.bki2", "just text"), "", "no readable ZIP"},
        {"no index", Write("noindex.bki2", FixtureZip({{"a.png", FixturePng()}})), "", "no entry \"index.xml\""},
        {"picture too large when inflated", Write("bomb.bki2", bomb), "big.png", "too large"},
        {"picture not in the archive", Write("good.bki2", good), "zz.png", "no entry \"zz.png\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TIconLoadStrategy reader;
        QString error = IconFileError([&] { reader.SetFilename(c.File); });
        if (!c.Entry.isEmpty()) {
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            QByteArray out;
            error = IconFileError([&] { reader.ExtractAssetStream(c.Entry, out); });
            // A failed extraction must not leave part of a picture in the caller's buffer.
            EXPECT_TRUE(out.isEmpty());
        } else {
            // After a refused file the reader offers no document, so nobody can go on with half of
            // an index.
            EXPECT_EQ(reader.GetLibDocument(), nullptr);
        }
        EXPECT_TRUE(error.contains(c.Error)) << error.toStdString();
    }
}

TEST_F(IconLibraryFile, PicturesAreExtractedOnDemandAlsoAfterAFailureAndFromOtherThreads)
{
    const QString path = Write("l.bki2", FixturePngLibrary("L", "StTop", {{"a.png", "Symbol", "", "a", ""},
                                                                         {"b.png", "Symbol", "", "b", ""}}));
    TIconLoadStrategy reader;
    reader.SetFilename(path);
    ASSERT_NE(reader.GetLibDocument(), nullptr);
    EXPECT_EQ(reader.GetLibDocument()->LibItemList().size(), 2u);
    // Drops the parsed index only. The extractions below show that the archive stays usable
    // without it.
    reader.ReleaseDocument();
    EXPECT_EQ(reader.GetLibDocument(), nullptr);
    QByteArray out;
    EXPECT_FALSE(IconFileError([&] { reader.ExtractAssetStream("missing.png", out); }).isEmpty());
    // The lock was given back: the next request works.
    reader.ExtractAssetStream("a.png", out);
    EXPECT_EQ(out, FixturePng());
    // Each thread writes to its own element, so the reader is the only thing they share and the
    // test needs no lock.
    QByteArray fromThreads[4];
    std::vector<std::thread> threads;
    // The target refers to an array element and not to a copy made by the loop, so the captured
    // reference stays good after the pass ends.
    for (QByteArray &target : fromThreads)
        threads.emplace_back([&reader, &target] { reader.ExtractAssetStream(QStringLiteral("b.png"), target); });
    // The results may be read only after every thread has been joined.
    for (std::thread &t : threads)
        t.join();
    for (const QByteArray &bytes : fromThreads) {
        EXPECT_EQ(bytes, FixturePng());
    }
}

// The index has the id as " E900.svg " and the archive has the picture as "E900.svg". The asset
// has to bridge the two and take its code, 0xE900, from the hex digits of the id.
TEST_F(IconLibraryFile, AssetsOfALibraryWithoutNameReportAnEmptyName)
{
    const QString path = Write("l.bki2", FixtureZip({{"index.xml", FixtureIndex(QString(), "StTop",
                                                                                   {"Symbol|0|IconTagSymbol"},
                                                                                   {{" E900.svg ", "Symbol", "", "x", ""}})},
                                                      {"E900.svg", FixtureSvg()}}));
    TIconAssetLib<TBrimSvgAsset> lib(nullptr);
    lib.LoadFromFile(path);
    ASSERT_EQ(lib.AssetList().size(), 1u);
    TBrimSvgAsset *asset = lib.AssetList()[0].get();
    // Icon fonts with a name put it before the id, as in "Material Icons_E7FD.svg"; without a name
    // there must be no prefix and no underscore either.
    EXPECT_EQ(asset->GetLibName(), QString());
    EXPECT_EQ(asset->ID(), "E900.svg"); // trimmed, no library in front
    EXPECT_EQ(asset->Code(), 0xE900);
    ASSERT_NE(asset->Contents(), nullptr); // the entry of the trimmed id
    EXPECT_EQ(*asset->Contents(), FixtureSvg());
}

} // namespace
