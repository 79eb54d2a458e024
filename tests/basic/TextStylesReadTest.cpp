// Text styles read from page XML: a style name this program does not know
// is left out, and the component it belongs to still loads with the styles
// it knows.
#include "BasicFixture.h"

#include "components/core/UBrimComText.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

namespace {

TEST(TextStylesRead, AnUnknownStyleNameLeavesTheComponentOnThePage)
{
    for (const char *type : {"Label", "Button", "TextArea"}) {
        SCOPED_TRACE(type);
        basictest::TBasicPage page;
        page.LoadText(basictest::ControlsXml(QLatin1String(type),
                                             QStringLiteral("<textStyles>[fsBold,fsWide,fsItalic]</textStyles>")));
        ASSERT_EQ(page.Root->Items().size(), 1);
        auto *text = dynamic_cast<TBrimTextComponent *>(page.Root->Items().first());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetTextFontStyles(), TFontStyles(fsBold | fsItalic));
        EXPECT_TRUE(page.SaveText().contains(QStringLiteral("<textStyles>[fsBold,fsItalic]</textStyles>")));
    }
}

TEST(TextStylesRead, TheStrictReaderStillRefusesUnknownNames)
{
    EXPECT_THROW(StrToFontStyles(QStringLiteral("[fsWide]")), EConvertError);
    EXPECT_EQ(ReadFontStyles(QStringLiteral("[fsWide,FSUNDERLINE]")), TFontStyles(fsUnderline));
}

} // namespace
