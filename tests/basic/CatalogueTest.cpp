// The catalogue rows and type defaults of the icon, icon button, avatar, SVG
// and timer components, as the drawer and page XML see them.
#include "BasicFakes.h"

#include "components/core/UBrimComModels.h"
#include "components/core/UComDataDefault.h"

using namespace basicfakes;

namespace {

// Looks each type up in the shared catalogue and compares it with one table row. Width is checked
// for desktop and height for mobile, so the two numbers come from different platforms: "Icon" must
// be 24 wide on desktop and 32 high on mobile.
TEST_F(BasicPage, CatalogueRowsOfTheIconFamilyAndTimer)
{
    struct Case
    {
        const char *Type;
        TBrimComsClassify Classify;
        const char *Search;
        int Desktop, Mobile; // measured width and height
    } cases[] = {
        {"Icon", BcBasic, "tubiao", 24, 32},
        {"IconLabel2", BcExtention, "daiwenzitubiao", 24, 32},
        {"IconButton2", BcExtention, "tubiaoanniu", 24, 32},
        {"AlarmIcon2", BcMobile, "gaojingtubiao", 60, 60},
        {"AvatarEx2", BcExtention, "touxiang", 200, 200},
        {"Svg", BcExtention, "svg", 150, 150},
        {"Timer", BcInteractive, "dinshiqi", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Type);
        TBrimComModel *model = ComModelManager().GetModel(QString::fromLatin1(c.Type));
        // A missing type ends the whole test here, because the lines below dereference the model;
        // the remaining table rows then go unchecked.
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->ComClassify(), c.Classify);
        // The empty default turns an absent key into a plain mismatch with the expected text.
        EXPECT_EQ(model->Data().value("searchText", std::string()), c.Search);
        EXPECT_EQ(model->GetMeasureWidthByPlatform(MtDesktop), c.Desktop);
        EXPECT_EQ(model->GetMeasureHeightByPlatform(MtMobile), c.Mobile);
    }
    EXPECT_EQ(ComModelManager().GetModel("IconLabel2")->GetTextSizeByPlatform(MtMobile), 14);
    EXPECT_EQ(ComModelManager().GetModel("IconLabel2")->GetTextSizeByPlatform(MtDesktop), 12);
}

TEST_F(BasicPage, TypeDefaultsOfTheIconFamilyAndTimer)
{
    struct Case
    {
        const char *Type, *Prop, *Value;
    } cases[] = {
        {"Icon", "color", "4284900966"},  // 0xFF666666         {"Icon", "rotationAngle", "TdZero"},
        {"IconButton2", "style", "ibsCircle"},   {"IconLabel2", "showText", "True"},
        {"AlarmIcon2", "showAlarm", "True"},     {"AvatarEx2", "avatarShapeStyle", "asRect"},
        {"AvatarEx2", "thickness", "2"},         {"Timer", "interval", "1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Type << "." << c.Prop);
        const TBrimComDefaultData *defaults = ComDefaultDataMaps().GetComDefaultData(c.Type);
        // The lookup answers with a pointer, so it has to be checked before GetDefault is called
        // on it.
        ASSERT_NE(defaults, nullptr);
        // Defaults are compared as text, not as numbers or flags: a thickness of "2.0" would not
        // match "2", nor "true" match "True".
        EXPECT_EQ(defaults->GetDefault(c.Prop), QLatin1String(c.Value));
    }
}

} // namespace
