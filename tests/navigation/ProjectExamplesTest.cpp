// The example projects dialog: platform tiles, page sizes, categories, which
// examples are listed, and the popup of a listed example.
#include "navigation/FormProjectExamples.h"
#include "support/UserInput.h"
#include "navigation/UBrimPlatformTiles.h"
#include "navigation/UBrimProjectTemplate.h"
#include "resources/UAppUtils.h"
#include "resources/UURLHelper.h"
#include "support/TestSupport.h"
#include "talvik/TalvikHttpUtils.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Title is derived from the ID ("m1" becomes "Example m1") and the update time is a fixed UTC
// moment, so no result depends on the clock. The default version "2.9" is one the program lists;
// pass another to test a refusal.
std::unique_ptr<TSampleTemplate> ExampleRecord(const char *AId, TBrimPlatform APlatform, int AWidth, int AHeight,
                                               int ACategory, const char *AVersion = "2.9")
{
    auto t = std::make_unique<TSampleTemplate>();
    t->ID = QLatin1String(AId);
    t->Title = QStringLiteral("Example ") + QLatin1String(AId);
    t->TemplatePlatform = APlatform;
    t->TemplateWidth = AWidth;
    t->TemplateHeight = AHeight;
    t->CategoryID = ACategory;
    t->ProjectVersion = QLatin1String(AVersion);
    t->PageVersion = QStringLiteral("5.3");
    t->UpdateTime = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    return t;
}

class ProjectExamplesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brim::test::EnsureInterfaceTexts();
        // No service here: the list request fails at once and the store speaks.
        SetServiceSettingsProvider([] {
            TServiceSettings s;
            s.InternationalApiHost = s.MainlandApiHost = s.JapaneseApiHost = QStringLiteral("http://127.0.0.1:9");
            return s;
        });
        // The addresses are loaded once more after each change of the settings provider, here and
        // in TearDown.
        TURLHelper::LoadURLs(mslEnglish);
        // The store is a single shared instance backed by a directory. Dropping both gives the
        // test a store without the lists and downloaded files of an earlier one.
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        std::vector<std::unique_ptr<TSampleTemplate>> records;
        records.push_back(ExampleRecord("m1", MtMobile, 375, 667, 11));
        records.push_back(ExampleRecord("m2", MtMobile, 375, 812, 11));
        records.push_back(ExampleRecord("m3", MtMobile, 375, 667, 12));
        records.push_back(ExampleRecord("w1", MtWeb, 1440, 900, 12));
        records.push_back(ExampleRecord("w2", MtWeb, 800, 600, 11));
        records.push_back(ExampleRecord("w3", MtWeb, 800, 600, 11, "3.0"));
        // This list borrows the records; the vector above owns them until SetUp returns.
        QList<const TAbstractTemplate *> list;
        for (const auto &r : records)
            list.prepend(r.get()); // the store keeps the last received first
        // By now the list runs w3, w2, w1, m3, m2, m1, and the dialog later shows m1 before m3.
        TTemplateManager::I().File().SetTemplateList(ttSampleTemplate, list);
        // The ids 11 and 12 are those given to the records above, so "Games" covers m3 and w1.
        TTemplateManager::I().File().SetSampleCategory({{tcSample, 11, "Shops"}, {tcSample, 12, "Games"}});
    }
    void TearDown() override
    {
        // Requests end on their own time. The store is freed after the last one is gone, so that
        // no late answer meets a freed store.
        EXPECT_TRUE(QTest::qWaitFor([] { return TBaseRequest::LiveCount() == 0; }, 60000));
        TTemplateManager::FreeInstance();
        QDir(GetTemplatesDir()).removeRecursively();
        SetServiceSettingsProvider(nullptr);
        TURLHelper::LoadURLs(mslEnglish);
    }
    // Reads the IDs through TemplateOfRow in row order, so comparisons also check the sorting.
    static QStringList Ids(const TFrm_ProjectExamples &d)
    {
        QStringList ids;
        for (int i = 0; i < d.Lst_Template->count(); ++i)
            ids << d.TemplateOfRow(i)->ID;
        return ids;
    }
    static QStringList Categories(const TFrm_ProjectExamples &d)
    {
        QStringList list;
        for (int i = 0; i < d.Cmb_Category->count(); ++i)
            list << d.Cmb_Category->itemText(i);
        return list;
    }
};

TEST_F(ProjectExamplesTest, WhichExamplesAreListed)
{
    // Each row is put to MatchExample directly, without a dialog or the store. Category -2 lets
    // records of category 1 through, so it stands for no category filter.
    const struct
    {
        const char *Name;
        std::unique_ptr<TSampleTemplate> Record;
        TBrimPlatform Platform;
        int Category;
        QSize Size;
        bool Listed;
    } cases[] = {
        {"phone of the size", ExampleRecord("a", MtMobile, 375, 667, 1), MtMobile, -2, {375, 667}, true},
        {"phone of another height", ExampleRecord("a", MtMobile, 375, 812, 1), MtMobile, -2, {375, 667}, false},
        {"tablet of the size", ExampleRecord("a", MtPad, 768, 1024, 1), MtPad, 1, {768, 1024}, true},
        {"web of any size", ExampleRecord("a", MtWeb, 1, 2, 1), MtWeb, -2, {1024, 768}, true},
        {"other category", ExampleRecord("a", MtWeb, 1, 2, 1), MtWeb, 2, {1024, 768}, false},
        {"other platform", ExampleRecord("a", MtDesktop, 1024, 768, 1), MtWeb, -2, {1024, 768}, false},
        {"newer project format", ExampleRecord("a", MtWeb, 1, 2, 1, "10.0"), MtWeb, -2, {1024, 768}, false},
    };
    // The web record of 1 x 2 fits a page of 1024 x 768, which shows that size is ignored there.
    // Version "10.0" would sort before "2.9" as plain text, so that row also guards a comparison
    // by number.
    for (const auto &c : cases) {
        EXPECT_EQ(TFrm_ProjectExamples::MatchExample(*c.Record, c.Platform, c.Category, c.Size.width(), c.Size.height()),
                  c.Listed)
            << c.Name;
    }
    // Platform and category would fit here; the record is refused for its type.
    TProjectTemplate project;
    project.TemplatePlatform = MtWeb;
    EXPECT_FALSE(TFrm_ProjectExamples::MatchExample(project, MtWeb, -2, 0, 0)) << "only example projects";
}

TEST_F(ProjectExamplesTest, ThePhoneTileListsBySizeAndTheWebTileByPlatformAlone)
{
    TFrm_ProjectExamples d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.Platform(), MtMobile);
    EXPECT_TRUE(d.Lay_Size->isVisible());
    EXPECT_EQ(d.Cmb_PageSize->count(), 4);
    EXPECT_EQ(d.PageSize(), QSize(375, 667));
    // m2 is missing because its height is 812, not 667.
    EXPECT_EQ(Ids(d), (QStringList{"m1", "m3"}));
    EXPECT_EQ(Categories(d), (QStringList{"All", "Shops", "Games"}));
    // Index 2 is "Games", after "All" and "Shops". Of the two phones listed, m3 has that category.
    d.Cmb_Category->setCurrentIndex(2);
    EXPECT_EQ(Ids(d), QStringList{"m3"});

    // A click on the web tile hides the sizes and lists web examples of every size.
    TPlatformItem *web = d.PlatformGroup()->Item(2);
    ASSERT_TRUE(web && web->isVisible());
    brim::test::UserClick(web, Qt::LeftButton, {}, web->rect().center());
    EXPECT_EQ(d.Platform(), MtWeb);
    EXPECT_TRUE(web->Selected());
    EXPECT_EQ(web->Fill(), 0xFF41C7D6u);
    EXPECT_FALSE(d.PlatformGroup()->Item(0)->Selected());
    EXPECT_FALSE(d.Lay_Size->isVisible());
    // The choice of "Games" made on the phone tile is gone. Had it stayed, w2 of category 11 would
    // be missing below.
    EXPECT_EQ(d.Cmb_Category->currentText(), "All");
    EXPECT_EQ(Ids(d), (QStringList{"w1", "w2"})) << "w3 needs a newer program";

    // A tablet without examples shows its empty text.
    TPlatformItem *pad = d.PlatformGroup()->Item(1);
    brim::test::UserClick(pad, Qt::LeftButton, {}, pad->rect().center());
    // SetUp adds no tablet record, so the list is empty whichever size is chosen, and with no row
    // to take OK is off.
    EXPECT_EQ(d.Cmb_PageSize->count(), 3);
    EXPECT_EQ(d.Cmb_PageSize->itemText(1), "iPad Pro | 1024  x 1366");
    EXPECT_TRUE(Ids(d).isEmpty());
    EXPECT_TRUE(d.Txt_NoExample->isVisible());
    EXPECT_FALSE(d.Btn_OK->isEnabled());
}

TEST_F(ProjectExamplesTest, ADownloadedExampleOpensAtOnceAndThePopupSaysSo)
{
    TFrm_ProjectExamples d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_EQ(Ids(d), (QStringList{"m1", "m3"}));
    // Row 1 is m3, which has no file on disk yet.
    d.Lst_Template->setCurrentRow(1);
    EXPECT_EQ(d.Mu_Open->text(), "Download");
    EXPECT_FALSE(d.Mu_View->isVisible()) << "no view address";
    const TAbstractTemplate *t = d.TemplateOfRow(1);
    // Any content will do: the popup's text depends on a file being at the local path, not on a
    // real project inside it.
    QFile f(t->LocalFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("example");
    f.close();
    // Writing the file tells the dialog nothing, so the popup is brought up to date by hand.
    d.UpdatePopup();
    EXPECT_EQ(d.Mu_Open->text(), "Open");
    // With the file in place OK closes the dialog at once and hands out the local path, without a
    // download.
    brim::test::UserClick(d.Btn_OK, Qt::LeftButton);
    EXPECT_EQ(d.result(), int(mrOk));
    EXPECT_EQ(d.FilePath(), t->LocalFilePath());
}

TEST_F(ProjectExamplesTest, TilesNeedTheirContentAndAChoice)
{
    TPlatformItemGroup group;
    // Tiles are laid out inside the content widget, so adding one before SetContent throws. Asking
    // for the platform before a tile is chosen throws too.
    EXPECT_THROW(group.AddItem(QImage(), "x", 0, 0), std::exception);
    EXPECT_THROW(group.GetBrimPlatform(), std::exception);
    QWidget content;
    content.resize(400, 100);
    group.SetContent(&content);
    QList<QPair<int, int>> changes;
    group.OnSelectedChange = [&changes](TPlatformItemGroup *, int ANew, int AOld) { changes.append({ANew, AOld}); };
    for (int i = 0; i < 4; ++i)
        group.AddItem(QImage(), QString::number(i), 0, i);
    EXPECT_EQ(group.Item(1)->geometry(), QRect(134, 20, 104, 120));
    // The new width of 85 is taken as given. The second tile starts at 100, a quarter of the
    // content's 400, and is as tall as the content.
    group.RefreshContent(85);
    EXPECT_EQ(group.Item(1)->geometry(), QRect(100, 0, 85, 100));
    group.SetSelectedIndex(3);
    group.SetSelectedIndex(1);
    // The new index comes first in each pair, and -1 means nothing was chosen before. Two pairs
    // for two selections also show that adding tiles selects none.
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{3, -1}, {1, 3}}));
    EXPECT_EQ(group.GetBrimPlatform(), MtPad);
}

} // namespace
