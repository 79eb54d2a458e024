// The component model catalogue over the built-in resource: every model in
// order with its sizes per platform family, and the catalogue's lists.
#include "components/core/UBrimComModels.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

// Type ID, then width and height for mobile, web, desktop and blank pages.
struct TModelSizeRow
{
    const char *ID;
    // Pads have no columns of their own, as they are checked against the mobile pair. A 0 is a
    // size the model really reports, not a gap in the table: "TextArea" gives width 0 and height
    // 126 on mobile.
    int MW, MH, WW, WH, DW, DH, BW, BH;
};

// Rows are matched to the catalogue by position, so a model added to the resource needs its row at
// the same place. As an example, "Button" is 78 by 36 on mobile, 100 by 24 on the web and 72 by 24
// on desktop and blank pages.
const TModelSizeRow ModelSizes[] = {
    {"Button", 78, 36, 100, 24, 72, 24, 72, 24},
    {"Label", 0, 0, 0, 0, 0, 0, 0, 0},
    {"TextArea", 0, 126, 0, 90, 0, 90, 0, 90},
    {"Shape", 120, 100, 120, 100, 120, 100, 120, 100},
    {"Circle", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Triangle", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Line", 120, 120, 120, 120, 120, 120, 120, 120},
    {"Icon", 32, 32, 24, 24, 24, 24, 24, 24},
    {"IconLabel", 32, 32, 24, 24, 24, 24, 24, 24},
    {"Image", 150, 150, 150, 150, 150, 150, 150, 150},
    {"TextInput", 138, 36, 138, 24, 138, 24, 138, 24},
    {"TopField", 120, 48, 120, 48, 120, 48, 120, 48},
    {"BottomField", 120, 48, 120, 48, 120, 48, 120, 48},
    {"HRule", 120, 12, 120, 12, 120, 12, 120, 12},
    {"VRule", 12, 120, 12, 120, 12, 120, 12, 120},
    {"CheckBox", 91, 36, 91, 36, 91, 36, 91, 36},
    {"CheckBoxGroup", 130, 180, 130, 180, 130, 180, 130, 180},
    {"LabelTextInput", 280, 36, 180, 24, 180, 24, 180, 24},
    {"RadioButton", 114, 36, 114, 36, 114, 36, 114, 36},
    {"RadioButtonGroup", 130, 180, 130, 180, 130, 180, 130, 180},
    {"ComboBox", 102, 36, 102, 24, 102, 24, 102, 24},
    {"Form", 300, 300, 300, 300, 300, 300, 300, 300},
    {"CompositeComboBox", 102, 36, 102, 24, 102, 24, 102, 24},
    {"List", 168, 252, 168, 252, 168, 252, 168, 252},
    {"ButtonBar", 324, 36, 180, 24, 180, 24, 180, 24},
    {"Menu", 210, 220, 210, 220, 210, 220, 210, 220},
    {"MenuBar", 255, 36, 215, 24, 215, 24, 215, 24},
    {"Svg", 150, 150, 150, 150, 150, 150, 150, 150},
    {"Gif", 150, 150, 150, 150, 150, 150, 150, 150},
    {"ToolTip", 200, 38, 100, 64, 100, 64, 100, 64},
    {"NumericStepper", 75, 36, 43, 24, 43, 24, 43, 24},
    {"DateTimePicker", 175, 36, 158, 24, 158, 24, 158, 24},
    {"ColorPicker", 24, 24, 24, 24, 24, 24, 24, 24},
    {"IconButton", 32, 32, 24, 24, 24, 24, 24, 24},
    {"IconButton2", 32, 32, 24, 24, 24, 24, 24, 24},
    {"IconLabel2", 32, 32, 24, 24, 24, 24, 24, 24},
    {"HSlider", 200, 15, 200, 15, 200, 15, 200, 15},
    {"VSlider", 15, 200, 15, 200, 15, 200, 15, 200},
    {"ModalScreen", 318, 240, 318, 240, 318, 240, 318, 240},
    {"ProgressBar", 100, 20, 100, 20, 100, 20, 100, 20},
    {"CircleProgressBar", 60, 60, 60, 60, 60, 60, 60, 60},
    {"Search", 300, 36, 120, 24, 120, 24, 120, 24},
    {"Alert", 200, 130, 200, 130, 200, 130, 200, 130},
    {"LinkBar", 270, 36, 270, 36, 270, 36, 270, 36},
    {"Link", 53, 36, 53, 36, 53, 36, 53, 36},
    {"HotSpot", 48, 48, 48, 48, 48, 48, 48, 48},
    {"BreadCrumbs", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Tree", 300, 355, 300, 355, 300, 355, 300, 355},
    {"SiteMap", 120, 120, 120, 120, 120, 120, 120, 120},
    {"Table", 0, 0, 0, 0, 0, 0, 0, 0},
    {"DataGrid", 260, 192, 260, 192, 260, 192, 260, 192},
    {"AvatarEx2", 200, 200, 200, 200, 200, 200, 200, 200},
    {"BigTitle", 232, 83, 232, 83, 232, 83, 232, 83},
    {"Subtitle", 93, 35, 93, 35, 93, 35, 93, 35},
    {"VSplitter", 8, 180, 8, 180, 8, 180, 8, 180},
    {"HSplitter", 180, 8, 180, 8, 180, 8, 180, 8},
    {"GroupBox", 200, 170, 200, 170, 200, 170, 200, 170},
    {"HorizontalScrollBar", 180, 14, 180, 14, 180, 14, 180, 14},
    {"VerticalScrollbar", 14, 180, 14, 180, 14, 180, 14, 180},
    {"PageControl", 80, 12, 80, 12, 80, 12, 80, 12},
    {"PageControlEx", 170, 10, 170, 10, 170, 10, 170, 10},
    {"VerticalTabBar", 200, 238, 200, 238, 200, 238, 200, 238},
    {"Tab", 260, 120, 260, 120, 260, 120, 260, 120},
    {"Accordion", 150, 216, 150, 216, 150, 216, 150, 216},
    {"TitleWindow", 450, 400, 450, 400, 450, 400, 450, 400},
    {"BrowserWindow", 445, 396, 445, 396, 445, 396, 445, 396},
    {"IPhone", 400, 702, 400, 702, 400, 702, 400, 702},
    {"IPad", 537, 702, 537, 702, 537, 702, 537, 702},
    {"Phone", 400, 702, 400, 702, 400, 702, 400, 702},
    {"TabletPC", 537, 702, 537, 702, 537, 702, 537, 702},
    {"IPhone2", 400, 702, 400, 702, 400, 702, 400, 702},
    {"IPad2", 537, 702, 537, 702, 537, 702, 537, 702},
    {"Android", 400, 702, 400, 702, 400, 702, 400, 702},
    {"TabletPC2", 537, 702, 537, 702, 537, 702, 537, 702},
    {"TableView", 342, 437, 342, 437, 342, 437, 342, 437},
    {"TextField", 340, 36, 340, 24, 340, 24, 340, 24},
    {"Tabs", 340, 42, 340, 48, 340, 48, 340, 48},
    {"Switch", 78, 24, 78, 24, 78, 24, 78, 24},
    {"SwitchIOS", 47, 28, 47, 28, 47, 28, 47, 28},
    {"Slider", 240, 26, 240, 26, 240, 26, 240, 26},
    {"ScopeBar", 340, 42, 340, 48, 340, 48, 340, 48},
    {"Spinner", 340, 36, 340, 36, 340, 36, 340, 36},
    {"AlarmIcon", 60, 60, 60, 60, 60, 60, 60, 60},
    {"AlarmIcon2", 60, 60, 60, 60, 60, 60, 60, 60},
    {"Top ActionBar", 342, 48, 342, 48, 342, 48, 342, 48},
    {"Contexual ActionBar", 342, 48, 342, 48, 342, 48, 342, 48},
    {"Control PopOver", 340, 48, 340, 48, 340, 48, 340, 48},
    {"StatusBar(Android)", 342, 20, 342, 20, 342, 20, 342, 20},
    {"StatusBar(IOS)", 342, 20, 342, 20, 342, 20, 342, 20},
    {"NavigationBar", 342, 46, 342, 46, 342, 46, 342, 46},
    {"Keyboard", 342, 240, 342, 240, 342, 240, 342, 240},
    {"PointyButton", 100, 42, 80, 24, 80, 24, 80, 24},
    {"TimePicker", 300, 283, 300, 283, 300, 283, 300, 283},
    {"TimePicker2", 300, 389, 300, 389, 300, 389, 300, 389},
    {"LetterNavigation", 16, 502, 16, 502, 16, 502, 16, 502},
    {"Avatar(Mobile)", 48, 48, 48, 48, 48, 48, 48, 48},
    {"QuickContact", 300, 463, 300, 463, 300, 463, 300, 463},
    {"StickyNote", 109, 123, 109, 123, 109, 123, 109, 123},
    {"Arrow", 120, 120, 120, 120, 120, 120, 120, 120},
    {"CallOut", 28, 28, 28, 28, 28, 28, 28, 28},
    {"HCurly", 182, 44, 182, 44, 182, 44, 182, 44},
    {"VCurly", 180, 182, 180, 182, 180, 182, 180, 182},
    {"Graffiti", 400, 400, 400, 400, 400, 400, 400, 400},
    {"RedX", 120, 120, 120, 120, 120, 120, 120, 120},
    {"ScratchOut", 265, 132, 265, 132, 265, 132, 265, 132},
    {"QRCode", 120, 120, 120, 120, 120, 120, 120, 120},
    {"Calendar", 180, 150, 180, 150, 180, 150, 180, 150},
    {"Webcam", 200, 180, 200, 180, 200, 180, 200, 180},
    {"VolumeSlider", 68, 18, 68, 18, 68, 18, 68, 18},
    {"VideoPlayer", 295, 195, 295, 195, 295, 195, 295, 195},
    {"Media_Control", 108, 34, 108, 34, 108, 34, 108, 34},
    {"ColumnChart", 190, 176, 190, 176, 190, 176, 190, 176},
    {"BarChart", 176, 190, 176, 190, 176, 190, 176, 190},
    {"LineChart", 183, 164, 183, 164, 183, 164, 183, 164},
    {"PieChart", 180, 180, 180, 180, 180, 180, 180, 180},
    {"ColumnChartEx", 190, 176, 190, 176, 190, 176, 190, 176},
    {"BarChartEx", 176, 190, 176, 190, 176, 190, 176, 190},
    {"LineChartEx", 183, 164, 183, 164, 183, 164, 183, 164},
    {"PieChartEx", 180, 180, 180, 180, 180, 180, 180, 180},
    {"Map", 200, 180, 200, 180, 200, 180, 200, 180},
    {"CoverFlow", 482, 197, 482, 197, 482, 197, 482, 197},
    {"EditToolbar", 146, 27, 146, 27, 146, 27, 146, 27},
    {"FormattingToolbar", 270, 27, 270, 27, 270, 27, 270, 27},
    {"PopupMenu", 0, 0, 0, 0, 0, 0, 0, 0},
    {"AlertWindow", 0, 0, 0, 0, 0, 0, 0, 0},
    {"SlidingDrawer", 0, 0, 0, 0, 0, 0, 0, 0},
    {"PopupPanel", 0, 0, 0, 0, 0, 0, 0, 0},
    {"ImageCarousel", 0, 0, 0, 0, 0, 0, 0, 0},
    {"ContentPanel", 0, 0, 0, 0, 0, 0, 0, 0},
    {"ScrollView", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Panel", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Timer", 0, 0, 0, 0, 0, 0, 0, 0},
};

// The tests share one manager, so each starts from a fresh load with the wireframe skin, and
// TearDown puts skin and platform back for the next user. SetUp chooses no platform: a test that
// reads Models() has to call SetPlatforms itself.
class ComModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The display names checked below, such as "Top field", depend on the interface texts, so
        // these have to be there first.
        brim::test::EnsureInterfaceTexts();
        // Init picks the skin, Load then reads the catalogue. The sketch test repeats both steps
        // in the same order.
        ComModelManager().Init(BcWireframe);
        ASSERT_TRUE(ComModelManager().Load());
    }
    void TearDown() override
    {
        ComModelManager().Init(BcWireframe);
        ComModelManager().SetPlatforms(MtMobile);
    }
};

TEST_F(ComModels, EveryModelInResourceOrderWithItsSizes)
{
    const QList<TBrimComModel *> &all = ComModelManager().AllModels();
    // Fatal, because the loop below runs to the catalogue's size while indexing ModelSizes: a
    // longer catalogue would read past the end of the array.
    ASSERT_EQ(all.size(), static_cast<qsizetype>(std::size(ModelSizes)));
    for (int i = 0; i < all.size(); ++i) {
        const TModelSizeRow &row = ModelSizes[i];
        TBrimComModel *m = all[i];
        // Fatal as well: one missing or extra model shifts the rows after it, and they would fail
        // for the same cause. The message gives the position where the two lists part.
        ASSERT_EQ(m->TypeID(), QString::fromUtf8(row.ID)) << "position " << i;
        EXPECT_EQ(m->GetMeasuredSize(MtMobile), QSize(row.MW, row.MH)) << row.ID;
        EXPECT_EQ(m->GetMeasuredSize(MtPad), QSize(row.MW, row.MH)) << row.ID;
        EXPECT_EQ(m->GetMeasuredSize(MtWeb), QSize(row.WW, row.WH)) << row.ID;
        EXPECT_EQ(m->GetMeasuredSize(MtDesktop), QSize(row.DW, row.DH)) << row.ID;
        EXPECT_EQ(m->GetMeasuredSize(MtBlank), QSize(row.BW, row.BH)) << row.ID;
        // Every model has a display name, none raises.
        EXPECT_FALSE(m->GetDisplayName().isEmpty()) << row.ID;
    }
}

TEST_F(ComModels, MembersAndLookups)
{
    TBrimComModelManager &cm = ComModelManager();
    TBrimComModel *button = cm.GetModel("Button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetMeasureWidthByPlatform(MtWeb), 100);
    EXPECT_EQ(button->GetMeasureWidthByPlatform(MtMobile), 78);
    // A platform without a size for this model gives 0 rather than an error.
    EXPECT_EQ(button->GetMeasureWidthByPlatform(MtCustom), 0);
    EXPECT_EQ(button->GetDisplayName(), "Button");
    // Type IDs are matched with regard to letter case, unlike the member names further down. A
    // failed lookup gives null, so the chained calls in these tests need IDs that exist.
    EXPECT_EQ(cm.GetModel("button"), nullptr);
    EXPECT_EQ(cm.GetModel("Label")->GetTextSizeByPlatform(MtMobile), 14);
    EXPECT_EQ(cm.GetModel("Label")->GetTextSizeByPlatform(MtDesktop), 12);
    EXPECT_EQ(cm.GetModel("Image")->GetTextSizeByPlatform(MtMobile), 12);
    // Model colours have a zero top byte, and opacity is read separately, as with
    // GetBackgroundAlpha. The default selected colour at the end of this test is different: it has
    // FF in the top byte.
    EXPECT_EQ(cm.GetModel("ComboBox")->GetBackgroundColor(), 0x00444444u);
    EXPECT_EQ(cm.GetModel("Icon")->GetBackgroundColor(), 0x00444444u);
    EXPECT_FLOAT_EQ(cm.GetModel("Image")->GetTextAlpha(), 1.0f);
    EXPECT_EQ(cm.GetModel("Image")->GetTextColor(), 0u);
    EXPECT_TRUE(cm.GetModel("List")->GetIsParseText());
    EXPECT_EQ(cm.GetModel("IPhone")->ImageAssetData().size(), 3);
    // Given by two corners, not by position and size: (30,87) to (372,609) is 342 wide and 522
    // high.
    EXPECT_EQ(cm.GetModel("IPhone")->ImageAssetData()[0]->Scale9(), QRectF(QPointF(30, 87), QPointF(372, 609)));
    // The corners make this rectangle 1 wide and 23 high. A model without one, such as
    // "NavigationBar", gives a null rectangle rather than a made-up default.
    EXPECT_EQ(cm.GetModel("EditToolbar")->GetScale9ContentRect(), QRectF(QPointF(140, 2), QPointF(141, 25)));
    EXPECT_TRUE(cm.GetModel("NavigationBar")->GetScale9ContentRect().isNull());
    // Member names are found without regard to letter case.
    EXPECT_TRUE(cm.GetModel("ComboBox")->Member("backGroundColor"));
    EXPECT_EQ(cm.GetModel("TopField")->GetDisplayName(), "Top field");
    EXPECT_EQ(cm.GetModel("BottomField")->GetDisplayName(), "Bottom field");
    EXPECT_EQ(cm.GetDefaultSelectedColor(), 0xFF41C7DBu);
}

// The phone widgets' entries: colours, sizes and the row height they list.
TEST_F(ComModels, PhoneWidgetEntries)
{
    TBrimComModelManager &cm = ComModelManager();
    // Gives the member as JSON text, which keeps its type visible: the number 48 comes out bare,
    // the string 444444 with its quotes. A missing member gives an empty string and so fails the
    // comparison; the model itself has to exist, as its pointer is not tested.
    auto text = [&](const char *AType, const char *AMember) {
        const nlohmann::ordered_json *m = cm.GetModel(QLatin1String(AType))->Member(AMember);
        return m ? QString::fromStdString(m->dump()) : QString();
    };
    EXPECT_EQ(cm.GetModel("ScopeBar")->GetBorderColor(), 0x00444444u);
    EXPECT_FLOAT_EQ(cm.GetModel("Tabs")->GetBackgroundAlpha(), 1.0f);
    EXPECT_EQ(text("TableView", "itemHeight"), "48");
    EXPECT_TRUE(cm.GetModel("TableView")->GetIsMultilineText());
    EXPECT_TRUE(cm.GetModel("TableView")->GetIsParseText());
    EXPECT_EQ(cm.GetModel("Spinner")->GetTextSizeByPlatform(MtMobile), 12);
    EXPECT_EQ(text("PointyButton", "iconColor"), "\"444444\"");
    EXPECT_EQ(text("PointyButton", "iconAlpha"), "1");
    EXPECT_EQ(cm.GetModel("IconLabel")->GetBackgroundColor(), 0x00444444u);
    EXPECT_EQ(cm.GetModel("IconButton")->GetBorderColor(), 0x00444444u);
    EXPECT_EQ(text("IconButton", "iconColor"), "\"444444\"");
    EXPECT_EQ(cm.GetModel("Slider")->GetBackgroundColor(), 0x00000000u);
    EXPECT_EQ(text("Slider", "minSize"), "29");
    EXPECT_EQ(cm.GetModel("Top ActionBar")->GetBackgroundColor(), 0x00DDDDDDu);
    EXPECT_EQ(cm.GetModel("Contexual ActionBar")->GetTextSizeByPlatform(MtMobile), 20);
    EXPECT_FLOAT_EQ(cm.GetModel("Contexual ActionBar")->GetBackgroundAlpha(), 0.0f);
    // The names the drawer and new components' captions show.
    for (const auto &[type, name] : {std::pair{"TimePicker", "Time Picker"}, std::pair{"TimePicker2", "Clock"},
                                     std::pair{"QuickContact", "Quick Contact"}, std::pair{"Avatar(Mobile)", "Contact"},
                                     std::pair{"LetterNavigation", "Letter Navigation"},
                                     std::pair{"PointyButton", "Pointy Button"}, std::pair{"IconButton", "Icon Button"},
                                     std::pair{"IconLabel", "Icon and Label"}, std::pair{"AlarmIcon", "Alarm Icon"},
                                     std::pair{"Webcam", "Avatar"}, std::pair{"ComboBox", "ComboBox"}})
        EXPECT_EQ(cm.GetModel(QLatin1String(type))->GetDisplayName(), QLatin1String(name)) << type;
}

TEST_F(ComModels, PlatformsClassificationAndSearch)
{
    TBrimComModelManager &cm = ComModelManager();
    // "PageControl" is in none of these lists, yet GetModel finds it: the lookup covers the whole
    // catalogue, Models() what the chosen platform offers. "IPhone" is offered on web, desktop and
    // blank pages, "TopField" on mobile and pad, and MtCustom gets neither.
    for (TBrimPlatform p : {MtMobile, MtPad, MtWeb, MtDesktop, MtBlank, MtCustom}) {
        cm.SetPlatforms(p);
        EXPECT_FALSE(cm.Models().contains(cm.GetModel("PageControl"))) << p;
        EXPECT_EQ(cm.Models().contains(cm.GetModel("IPhone")), p == MtWeb || p == MtDesktop || p == MtBlank) << p;
        EXPECT_EQ(cm.Models().contains(cm.GetModel("TopField")), p == MtMobile || p == MtPad) << p;
    }
    // The loop ended on MtCustom; the index checks from here on work on the mobile list.
    cm.SetPlatforms(MtMobile);
    EXPECT_EQ(cm.GetCount(), cm.Models().size());
    // These models have no class, and GetItem returns null at their index instead of leaving them
    // out. That way an index means the same model in GetItem and in Models().
    for (const char *id : {"TopField", "BottomField", "BigTitle", "Subtitle", "ComboBox"}) {
        EXPECT_FALSE(cm.GetModel(id)->ComClassify().has_value()) << id;
        const int index = static_cast<int>(cm.Models().indexOf(cm.GetModel(id)));
        // indexOf gives -1 for a model the mobile list does not hold, which is no index to pass to
        // GetItem.
        if (index >= 0) {
            EXPECT_EQ(cm.GetItem(index), nullptr) << id;
        }
    }
    EXPECT_EQ(cm.GetModel("Button")->ComClassify(), BcBasic);
    const int buttonIndex = static_cast<int>(cm.Models().indexOf(cm.GetModel("Button")));
    ASSERT_TRUE(cm.GetItem(buttonIndex));
    EXPECT_EQ(cm.GetItem(buttonIndex)->GetKey(), "Button");
    EXPECT_EQ(cm.GetItem(buttonIndex)->GetMatchContent(), "Button"); // English: the display name
    // Valid indexes run from 0 to GetCount() - 1. The count itself throws instead of returning
    // null, so null keeps its meaning of a listed model without a class.
    EXPECT_THROW(cm.GetItem(cm.GetCount()), std::out_of_range);

    // The class value serves as the index, so the eight counters fit values 0 to 7 and have to
    // grow along with a further class.
    int counts[8] = {};
    for (TBrimComModel *m : cm.AllModels())
        if (m->ComClassify())
            ++counts[*m->ComClassify()];
    // The expected counts add up to 110 of the 132 models in the table. The other 22 have no
    // class, among them the five named above.
    EXPECT_EQ(counts[BcBasic], 9);
    EXPECT_EQ(counts[BcExtention], 35);
    EXPECT_EQ(counts[BcLayout], 15);
    EXPECT_EQ(counts[BcMobile], 21);
    EXPECT_EQ(counts[BcComment], 8);
    EXPECT_EQ(counts[BcStatic], 9);
    EXPECT_EQ(counts[BcChart], 4);
    EXPECT_EQ(counts[BcInteractive], 9);
}

TEST_F(ComModels, HistoryKeepsTwelveNewestWithoutDuplicates)
{
    TBrimComModelManager &cm = ComModelManager();
    // Adding "Button" again moves it to the front instead of listing it twice, which leaves two
    // entries with "Button" before "Label". The count of 2 also needs a history that is empty at
    // the start.
    cm.AddHistory("Button");
    cm.AddHistory("Label");
    cm.AddHistory("Button");
    ASSERT_EQ(cm.HistoryModels().size(), 2);
    EXPECT_EQ(cm.HistoryModels()[0]->TypeID(), "Button");
    // Adds models 10 to 22, thirteen for twelve places. The newest comes first: place 0 holds
    // model 22 and place 11 holds model 11, while model 10 has dropped out along with "Button" and
    // "Label". Here AddHistory is given the model, above the type ID.
    for (int i = 0; i < 13; ++i)
        cm.AddHistory(cm.AllModels()[i + 10]);
    ASSERT_EQ(cm.HistoryModels().size(), 12);
    EXPECT_EQ(cm.HistoryModels()[0], cm.AllModels()[22]);
    EXPECT_EQ(cm.HistoryModels()[11], cm.AllModels()[11]);
}

TEST_F(ComModels, SketchSkinAndDamagedCatalogue)
{
    TBrimComModelManager &cm = ComModelManager();
    // Replaces what SetUp loaded. The models exist in this skin as well, but without pictures:
    // thumbnails come back null and image lists empty, and the load still succeeds.
    cm.Init(BcSketch);
    ASSERT_TRUE(cm.Load());
    EXPECT_EQ(cm.GetDefaultSelectedColor(), 0xFFCCCCCCu);
    EXPECT_TRUE(cm.GetModel("Button")->ThumbBmp().isNull());
    EXPECT_TRUE(cm.GetModel("IPhone")->ImageAssetData().isEmpty());
    // No sketch pictures at all: the shared bitmaps stay empty too, where
    // the wireframe skin has all five.
    const QImage *shared[] = {&SeparatorBitmap, &CheckMarkBitmap, &DotBitmap, &HLineBitmap, &VLineBitmap};
    for (const QImage *bmp : shared)
        EXPECT_TRUE(bmp->isNull());
    // Init alone fills the bitmaps again; they do not wait for a Load.
    cm.Init(BcWireframe);
    for (const QImage *bmp : shared)
        EXPECT_FALSE(bmp->isNull());

    // A separate manager, so the small catalogues below do not replace the shared one.
    TBrimComModelManager other;
    other.Init(BcWireframe);
    // Text that breaks off in the middle is refused with false, and so is well-formed JSON with an
    // array instead of an object at the top.
    EXPECT_FALSE(other.LoadFromBytes("{\"comModels\": [{\"ID\": \"A\"},"));
    EXPECT_FALSE(other.LoadFromBytes("[]"));
    // An ID is enough to make a model. The platform entry names its owner but no sizes, and these
    // then read as 0 instead of failing the load.
    EXPECT_TRUE(other.LoadFromBytes("{\"comModels\": [{\"ID\": \"A\", \"platform\": [{\"owner\": \"MtWeb\"}]}]}"));
    EXPECT_EQ(other.GetModel("A")->GetMeasuredSize(MtWeb), QSize(0, 0));
    EXPECT_EQ(other.GetModel("A")->GetDisplayName(), "A"); // no title text: the type ID
}

} // namespace
