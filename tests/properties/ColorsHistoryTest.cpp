// The colour history file: what is written, what reads back, and that a
// damaged file is never replaced by empty lists.
#include "properties/colors/UBrimColorsManager.h"
#include "resources/UAppUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Writes and reads the history of recent colours, favourites and expand modes, and checks both the
// text and the lists. The data lives in global lists and a global set of modes, which Save turns
// into XML and Load fills again; ParseColorsHistoryXml and ColorsHistoryXml do the same without a
// file. Tests free the manager before reading back, so that the values must come from the file and
// not from memory.
class ColorsHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old manager goes before the folder is removed, so each test starts without a history
        // file. The new one is created at once, because tests append to the global lists straight
        // away.
        FreeColorsManager();
        QDir(GetConfigDir()).removeRecursively();
        ColorsManager();
    }
    void TearDown() override { FreeColorsManager(); }

    // Creates an entry on the heap, which the caller hands to one of the global lists.
    static TColorValue *Value(quint32 color, TColorFillKind kind = ftSolid, TFillGradient g = {})
    {
        auto *v = new TColorValue;
        v->Color = color;
        v->FillKind = kind;
        v->Gradient = g;
        return v;
    }
    static QByteArray FileBytes() { return brim::test::ReadFile(TBrimColorsManager::FileName()); }
};

TEST_F(ColorsHistoryTest, SaveWritesTheDocumentAndLoadReadsItBack)
{
    TFillGradient g;
    g.Color = 0xFF112233;
    g.Color1 = 0x80445566;
    g.ColorRatio = 0;
    g.ColorRatio1 = 1;
    g.Angle = 135;
    GlobalRecentColors->append(Value(0xFFFFFFFF));
    GlobalRecentColors->append(Value(0x7F00FF00, ftGradient, g));
    GlobalFavoriteColors->append(Value(0xFF0000FF));
    // The modes are given in the reverse of their declaration order, which the file must not
    // repeat.
    GlobalExpandModes = {emGlobalFavorite, emAdvance};
    ColorsManager()->Save();

    const QByteArray xml = FileBytes();
    EXPECT_FALSE(xml.startsWith("<?xml")) << xml.constData();
    EXPECT_TRUE(xml.contains("<Brimlake version=\"1.0\">"));
    // Opaque white is a ten-digit unsigned number, never negative.
    EXPECT_TRUE(xml.contains("color=\"4294967295\""));
    EXPECT_TRUE(xml.contains("startRatio=\"0\" endRatio=\"1\" angle=\"135\""));
    // Solid entries carry a gradient child too.
    EXPECT_EQ(xml.count("<gradient "), 3);
    // Modes in declaration order.
    EXPECT_LT(xml.indexOf("emAdvance"), xml.indexOf("emGlobalFavorite"));

    FreeColorsManager();
    ColorsManager()->Load();
    ASSERT_EQ(GlobalRecentColors->size(), 2);
    ASSERT_EQ(GlobalFavoriteColors->size(), 1);
    // The second entry is still the second one: the file keeps the order of the list.
    const TColorValue *back = GlobalRecentColors->at(1);
    EXPECT_EQ(back->Color, 0x7F00FF00u);
    EXPECT_EQ(back->FillKind, ftGradient);
    EXPECT_EQ(back->Gradient, g);
    EXPECT_EQ(GlobalRecentColors->at(0)->Color, 0xFFFFFFFFu);
    EXPECT_EQ(GlobalFavoriteColors->at(0)->Color, 0xFF0000FFu);
    EXPECT_EQ(GlobalExpandModes, (TVxColorBoxExpandModes{emAdvance, emGlobalFavorite}));
}

TEST_F(ColorsHistoryTest, ReadingToleratesOddEntries)
{
    // Negative colours keep their low 32 bits; unknown names read as solid or
    // are skipped; a repeated expand mode is one member; a missing gradient
    // child leaves the gradient all zero; half ratios read with a point.
    const QByteArray xml = R"(<Other version="9">
  <recentColors>
    <anything color="-1" fillKind="ftPattern"/>
    <recentColors color="16711680" fillKind="ftGradient"><gradient startColor="-16777216" endColor="1" startRatio="0.5" endRatio="0.25" angle="-10"/></recentColors>
  </recentColors>
  <expandModes><expandMode>emFavorite</expandMode><x>emFavorite</x><expandMode>emNothing</expandMode></expandModes>
</Other>)";
    // The names of the root and of the entries are not checked, nor is version 9. The colour -1
    // reads as FFFFFFFF and -16777216 as FF000000.
    ASSERT_TRUE(ParseColorsHistoryXml(xml));
    ASSERT_EQ(GlobalRecentColors->size(), 2);
    EXPECT_EQ(GlobalRecentColors->at(0)->Color, 0xFFFFFFFFu);
    EXPECT_EQ(GlobalRecentColors->at(0)->FillKind, ftSolid);
    EXPECT_EQ(GlobalRecentColors->at(0)->Gradient, TFillGradient());
    const TFillGradient &g = GlobalRecentColors->at(1)->Gradient;
    EXPECT_EQ(g.Color, 0xFF000000u);
    EXPECT_EQ(g.Color1, 1u);
    EXPECT_FLOAT_EQ(g.ColorRatio, 0.5f);
    EXPECT_FLOAT_EQ(g.ColorRatio1, 0.25f);
    EXPECT_EQ(g.Angle, -10);
    EXPECT_TRUE(GlobalFavoriteColors->isEmpty());
    EXPECT_EQ(GlobalExpandModes, TVxColorBoxExpandModes{emFavorite});
}

TEST_F(ColorsHistoryTest, LongListsAreNotCutAndAnEmptyRootWritesThreeSections)
{
    QByteArray xml = "<Brimlake><recentColors>";
    for (int i = 0; i < 30; ++i)
        xml += "<recentColors color=\"" + QByteArray::number(0xFF000000u + i) + "\"/>";
    xml += "</recentColors></Brimlake>";
    ASSERT_TRUE(ParseColorsHistoryXml(xml));
    // Reading keeps all 30 entries; the limit of 20 is applied by the recent row when a colour is
    // added.
    EXPECT_EQ(GlobalRecentColors->size(), 30);

    FreeColorsManager();
    ASSERT_TRUE(ParseColorsHistoryXml("<Brimlake/>"));
    const QByteArray out = ColorsHistoryXml();
    // Both spellings of an empty element are the same XML, so either one passes.
    EXPECT_TRUE(out.contains("<recentColors />") || out.contains("<recentColors/>")) << out.constData();
    EXPECT_TRUE(out.contains("<favoriteColors />") || out.contains("<favoriteColors/>"));
    EXPECT_TRUE(out.contains("<expandModes />") || out.contains("<expandModes/>"));
}

TEST_F(ColorsHistoryTest, MissingFileLeavesTheListsAsTheyAre)
{
    GlobalFavoriteColors->append(Value(0xFF123456));
    // SetUp removed the folder, so there is no file, and Load must not clear an entry that exists
    // only in memory.
    ColorsManager()->Load();
    ASSERT_EQ(GlobalFavoriteColors->size(), 1);
}

TEST_F(ColorsHistoryTest, DamagedFileIsSetAsideAndNotOverwrittenByEmptyLists)
{
    // The closing tags are missing, so the text breaks off after one complete entry. That entry,
    // 4278190335 or FF0000FF, must not be taken over.
    const QByteArray damaged = "<Brimlake><favoriteColors><favoriteColors color=\"4278190335\"/>";
    ASSERT_TRUE(brim::test::WriteFile(TBrimColorsManager::FileName(), damaged));
    GlobalRecentColors->append(Value(0xFF00FF00));
    GlobalExpandModes = {emAdvance};
    ColorsManager()->Load();
    // Unlike a missing file, a damaged one clears what was in memory, the modes included.
    EXPECT_TRUE(GlobalRecentColors->isEmpty());
    EXPECT_TRUE(GlobalFavoriteColors->isEmpty());
    EXPECT_TRUE(GlobalExpandModes.IsEmpty());

    const QStringList aside = QDir(GetConfigDir()).entryList({QStringLiteral("GlobalColors.xml.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    // The file is set aside byte for byte, so its colours can still be recovered by hand.
    EXPECT_EQ(brim::test::ReadFile(GetConfigDir() + QLatin1Char('/') + aside.first()), damaged);

    // The colours used after that are saved into a fresh file.
    GlobalFavoriteColors->append(Value(0xFFABCDEF));
    ColorsManager()->Save();
    FreeColorsManager();
    ColorsManager()->Load();
    // Only the favourite added after the damage comes back, so saving and loading work again under
    // the normal file name.
    ASSERT_EQ(GlobalFavoriteColors->size(), 1);
    EXPECT_EQ(GlobalFavoriteColors->at(0)->Color, 0xFFABCDEFu);
}

TEST_F(ColorsHistoryTest, CloseWithoutAPopupDoesNothing)
{
    EXPECT_FALSE(ColorsManager()->IsPopup());
    ColorsManager()->Close();
    EXPECT_FALSE(ColorsManager()->IsPopup());
    EXPECT_EQ(ColorsManager()->CurrentColorBox(), nullptr);
}

} // namespace
