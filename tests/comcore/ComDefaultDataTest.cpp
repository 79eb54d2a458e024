// The default-value table read from the built-in resource, and the typed
// XML reader that falls back to it.
#include "components/core/UBrimComXmlReader.h"
#include "components/core/UComDataDefault.h"
#include "libs/vxlib/USysUtils.h"
#include "talvik/TalvikError.h"

#include <gtest/gtest.h>

namespace {

QString Def(const QString &type, const QString &prop)
{
    return ComDefaultDataMaps().GetComDefaultData(type)->GetDefault(prop);
}

TEST(ComDefaultData, ResourceHoldsEveryEntryWithItsInheritance)
{
    TBrimComDefaultDataMaps &maps = ComDefaultDataMaps();
    EXPECT_EQ(maps.Count(), 144);
    struct Case
    {
        const char *Type, *Prop, *Expected;
    };
    const Case cases[] = {
        {"Circle", "dashMode", "SdSolid"},              // from Shape
        {"Circle", "textSize", "12"},                   // from ComTextBase
        {"Circle", "borderColor", "4284900966"},        // 0xFF666666 from ComBase
        {"Label", "color", "0"},                        // own value replaces ComBase's
        {"Button", "textAlign", "HaCenter"},
        {"Button", "textSize", "14"},
        {"Button", "textVAlign", "VaMiddle"},
        {"ComBase", "ShadowBlur", "0.5"},
        {"ComBase", "opacity", "1"},
        {"ModalScreen", "color", "1711276032"},         // 0x66000000
        {"TableCell", "cellBorderVisible", "True"},
        {"RepeaterItem", "isDetched", "False"},
        {"IconButton", "FlipVertical", "False"},
        {"Icon", "flipVertical", "False"},
        {"Icon", "textSize", ""},                       // no text base
        {"Top ActionBar", "iconColor", "4278190080"},
        {"Contexual ActionBar", "textVAlign", "VaTop"},
        {"Avatar(Mobile)", "isShow", "True"},
        {"Shape", "borderMode", "[bmLeft,bmTop,bmRight,bmBottom]"},
        {"PopupPanel", "closeByKeyModes", "[kmEsc,kmEnter]"},
        {"PointyButton", "direction", "2"},
        {"CheckBoxGroup", "selectedIndex", "-1"},
        {"Border", "locked", "True"},
        {"NoSuchType", "color", "4294967295"},          // falls back to ComBase
        {"button", "textSize", ""},                     // letter case matters
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Def(c.Type, c.Prop), QString::fromUtf8(c.Expected)) << c.Type << "." << c.Prop;
    }

    EXPECT_EQ(maps.GetComDefaultData("button")->ComTypeID(), "ComBase");
    EXPECT_EQ(maps.GetComDefaultData("RepeaterItem")->Count(),
              maps.GetComDefaultData("ComBase")->Count() + 3); // isDetched once, row, col
}

TEST(ComDefaultData, IsDefaultComparesExactly)
{
    TBrimComDefaultDataMaps &maps = ComDefaultDataMaps();
    for (const char *type : {"ComBase", "Button", "Circle", "__group__", "TableCell", "Timer"}) {
        EXPECT_TRUE(maps.IsDefault(type, "isShow", "True")) << type;
    }
    EXPECT_FALSE(maps.IsDefault("Button", "isShow", "true"));
    EXPECT_FALSE(maps.IsDefault("", "isShow", "True"));
    EXPECT_THROW(maps.GetComDefaultData(""), EAssertionFailed);
}

TEST(ComDefaultData, LoaderDialectAndFailures)
{
    TBrimComDefaultDataMaps maps;
    // The resource's dialect: CRLF, a comma before a closing brace, a bare
    // True, literals in any case, a name given twice (the last counts).
    maps.LoadFromStream("[\r\n"
                        R"(  {"ID": "ComBase", "color": "0xFFFFFFFF", "bad": "0xZZ", "f": 0.25, "b": false, "t": True,)"
                        "\r\n  },\r\n"
                        R"(  {"ID": "Early", "BaseID": "Later", "own": 1, "u": FALSE, "s": "a, } True",},)"
                        "\r\n"
                        R"(  {"ID": "Later", "x": "y", "x": "w"},)"
                        "\r\n"
                        R"(  {"ID": "Kid", "BaseID": "Later", "x": "z"})"
                        "\r\n]");
    EXPECT_EQ(maps.GetComDefaultData("ComBase")->GetDefault("t"), "True");
    EXPECT_EQ(maps.GetComDefaultData("Early")->GetDefault("u"), "False");
    EXPECT_EQ(maps.GetComDefaultData("Early")->GetDefault("s"), "a, } True") << "strings are not touched";
    EXPECT_EQ(maps.GetComDefaultData("Later")->GetDefault("x"), "w");
    EXPECT_EQ(maps.GetComDefaultData("ComBase")->GetDefault("color"), "4294967295");
    EXPECT_EQ(maps.GetComDefaultData("ComBase")->GetDefault("bad"), "0");
    EXPECT_EQ(maps.GetComDefaultData("ComBase")->GetDefault("f"), "0.25");
    EXPECT_EQ(maps.GetComDefaultData("ComBase")->GetDefault("b"), "False");
    // A base that comes later gives nothing; one that came before gives all,
    // its own base's values included.
    EXPECT_EQ(maps.GetComDefaultData("Early")->Count(), 3);
    EXPECT_EQ(maps.GetComDefaultData("Kid")->GetDefault("x"), "z");
    EXPECT_EQ(maps.GetComDefaultData("Kid")->GetDefault("color"), "4294967295") << "through Later from ComBase";

    TBrimComDefaultDataMaps dup;
    EXPECT_THROW(dup.LoadFromStream(R"([{"ID": "A"}, {"ID": "A"}])"), EBrimError);
    TBrimComDefaultDataMaps noID;
    EXPECT_THROW(noID.LoadFromStream(R"([{"x": 1}])"), EAssertionFailed);
    TBrimComDefaultDataMaps nested;
    EXPECT_THROW(nested.LoadFromStream(R"([{"ID": "A", "x": [1]}])"), EBrimError);
    TBrimComDefaultDataMaps broken;
    EXPECT_THROW(broken.LoadFromStream("[{"), EBrimError);
}

TEST(ComXmlReader, ReadsFallBackAndDefaultsAreNotWritten)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    WriteChildStr(node, "textSize", "");
    WriteChildStr(node, "textAlign", "HaRight");
    WriteChildStr(node, "n", "12ab");
    WriteChildStr(node, "yes", "yes");
    WriteChildStr(node, "one", "1");
    WriteChildStr(node, "TRUE", "TRUE");
    WriteChildStr(node, "f1", "1.5");
    WriteChildStr(node, "f2", "1,5");

    TBrimComXmlReader reader("Button");
    EXPECT_THROW(reader.ReadXmlString("textSize"), EAssertionFailed); // no element yet
    reader.SetComXmlNode(node);
    EXPECT_EQ(reader.ReadXmlInteger("textSize"), 14); // empty child reads as default
    EXPECT_EQ(reader.ReadXmlString("textVAlign"), "VaMiddle"); // missing child
    EXPECT_EQ(reader.ReadXmlString("textAlign"), "HaRight");
    EXPECT_EQ(reader.ReadXmlInteger("n"), 0);
    EXPECT_FALSE(reader.ReadXmlBoolean("yes"));
    EXPECT_TRUE(reader.ReadXmlBoolean("one"));
    EXPECT_TRUE(reader.ReadXmlBoolean("TRUE"));
    EXPECT_FLOAT_EQ(reader.ReadXmlFloat("f1"), 1.5f); // the test locale uses ","
    EXPECT_FLOAT_EQ(reader.ReadXmlFloat("f2"), 0.0f);

    pugi::xml_document out;
    pugi::xml_node w = out.append_child("control");
    reader.SetComXmlNode(w);
    reader.WriteXmlInteger("textSize", 14);
    reader.WriteXmlBoolean("isShow", true);
    reader.WriteXmlFloat("ShadowBlur", 0.5f);
    EXPECT_FALSE(w.first_child()) << "defaults are left out";
    reader.WriteXmlInteger("textSize", 12);
    reader.WriteXmlFloat("opacity", 0.25f);
    reader.WriteXmlBoolean("isShow", false);
    EXPECT_EQ(ReadChildStr(w, "textSize"), "12");
    EXPECT_EQ(ReadChildStr(w, "opacity"), "0.25");
    EXPECT_EQ(ReadChildStr(w, "isShow"), "False");
    // A default value leaves an existing child alone.
    reader.WriteXmlInteger("textSize", 14);
    EXPECT_EQ(ReadChildStr(w, "textSize"), "12");
}

} // namespace
