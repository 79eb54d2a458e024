// The design library tree and its JSON: colour texts both ways, the choice of
// resource class, font variants, search, and saving and reading the cache
// file, all under the tests' "," locale.
#include "assets/designsystem/UDesignSystemUtils.h"
#include "assets/designsystem/UDesignTypes.h"
#include "talvik/TalvikError.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

const char *const KTypesLib = "5f0000000000000000000001";

class DesignTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDesignUtils::SetUserEmailProvider([] { return QStringLiteral("ann@example.com"); });
        QDir(TDesignUtils::GetUserCacheDir()).removeRecursively();
    }
    void TearDown() override { TDesignUtils::SetUserEmailProvider({}); }

    static TDesignJson Item(const char *AId, TDesignJson AExtra)
    {
        AExtra["_id"] = AId;
        AExtra["name"] = std::string("Item ") + AId;
        return AExtra;
    }
    static TDesignJson Section(const char *AId, TDesignJson AItems)
    {
        return TDesignJson{{"_id", AId}, {"name", "Section"}, {"items", std::move(AItems)}};
    }
};

TEST_F(DesignTypesTest, ColourTextsReadUnderCommaLocale)
{
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    struct Case
    {
        const char *Text;
        quint32 Expected;
    };
    const Case cases[] = {
        {"#3366CC", 0xFF3366CC},        {"#803366CC", 0x803366CC},   {"$ff0000", 0xFFFF0000},
        {"rgba(255,0,0,0.5)", 0x80FF0000}, {"rgba(51, 102, 204, 1.00)", 0xFF3366CC},
        {"rgb(0,128,255)", 0xFF0080FF}, {"red", 0xFFFF0000},         {"clRed", 0xFFFF0000},
        {"clskyblue", 0xFFA6CAF0}, {"SkyBlue", 0xFFA6CAF0}, {"CLRED", 0x00000000},      {"nosuchcolour", 0x00000000}, {"", 0x00000000},
        {"#123", 0x00000123},           {"rgb(300,0,0)", 0xFF2C0000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TDesignUtils::StrToColor(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
    }
}

TEST_F(DesignTypesTest, BadColourTextsRaise)
{
    for (const char *text : {"#GG0000", "#", "$123456789", "rgba(1,2,3,x)", "rgb(a,b)", "rgba(1,2,3)", "rgb(1,2,3.5)"}) {
        EXPECT_THROW(TDesignUtils::StrToColor(QString::fromLatin1(text)), EConvertError) << text;
    }
}

TEST_F(DesignTypesTest, ColourTextsWriteWithPointAndRoundTrip)
{
    EXPECT_EQ(TDesignUtils::ColorToRGBAText(0x80FF0000), QStringLiteral("rgba(255,0,0,0.50)"));
    EXPECT_EQ(TDesignUtils::ColorToRGBAText(0xFF3366CC), QStringLiteral("rgba(51,102,204,1.00)"));
    EXPECT_EQ(TDesignUtils::ColorToHexText(0x0000FF, QStringLiteral("#")), QStringLiteral("#000000FF"));
    for (const quint32 c : {0xFF3366CCu, 0x80FF0000u, 0x00000000u, 0x01020304u, 0xFEFEFEFEu}) {
        EXPECT_EQ(TDesignUtils::StrToColor(TDesignUtils::ColorToHexText(c, QStringLiteral("#"))), c);
    }
    // Alphas that two decimals carry exactly read back to the same byte.
    for (const quint32 c : {0xFF3366CCu, 0x80FF0000u, 0x00010203u, 0x33FEFEFEu}) {
        EXPECT_EQ(TDesignUtils::StrToColor(TDesignUtils::ColorToRGBAText(c)), c) << std::hex << c;
    }
}

TEST_F(DesignTypesTest, ResourceIDsAndExtensions)
{
    EXPECT_TRUE(TDesignUtils::IsResID(QStringLiteral("5f00AbCdEf00000000000001")));
    for (const char *bad : {"", "..", "/etc/x", "5f000000000000000000001", "5f00000000000000000000012",
                            "5f000000000000000000000g", "../../../../../../../../x"})
        EXPECT_FALSE(TDesignUtils::IsResID(QString::fromLatin1(bad))) << bad;
    for (const char *good : {".png", ".SVG", ".jpeg", ".a1234567"}) {
        EXPECT_TRUE(TDesignUtils::IsSafeExtension(QString::fromLatin1(good))) << good;
    }
    for (const char *bad : {"", ".", "png", "/../x", ".a12345678", ".p/g", ".p\\g", "..", ".pn g"}) {
        EXPECT_FALSE(TDesignUtils::IsSafeExtension(QString::fromLatin1(bad))) << bad;
    }
}

TEST_F(DesignTypesTest, UserFolderIsOnePlainName)
{
    // "??>" gives "/" in the standard alphabet; a long address gives line breaks there.
    for (const QString &email : {QStringLiteral("a?\?>@example.com"), QString(QStringLiteral("x").repeated(80) + "@example.com")}) {
        TDesignUtils::SetUserEmailProvider([email] { return email; });
        const QString dir = TDesignUtils::GetUserCacheDir();
        const QString name = QDir(dir).dirName();
        EXPECT_FALSE(name.contains('/'));
        EXPECT_FALSE(name.contains('\n'));
        EXPECT_EQ(QByteArray::fromBase64(name.toLatin1(), QByteArray::Base64UrlEncoding), email.toUtf8());
        EXPECT_TRUE(dir.endsWith(QStringLiteral("/plugin/") + name + '/'));
    }
    TDesignUtils::SetUserEmailProvider([] { return QString(); });
    EXPECT_TRUE(TDesignUtils::GetUserCacheDir().isEmpty());
    EXPECT_TRUE(TDesignUtils::GetLibCacheDir(QString::fromLatin1(KTypesLib)).isEmpty());
}

TEST_F(DesignTypesTest, ClassChoiceOfItems)
{
    struct Case
    {
        const char *Entity;
        TDesignJson Extra;
        TResDataType Class;
        const char *Extension; // for image classes
    };
    const Case cases[] = {
        {"logo", {{"URL", "http://h/a.svg"}}, dtSVG, ".svg"},
        {"logo", {{"URL", "http://h/a.SVG"}}, dtPNG, ".SVG"},
        {"icon", {{"URL", "http://h/a.gif"}}, dtGIF, ".gif"},
        {"image", {{"extension", ".jpg"}, {"URL", "http://h/a.svg"}}, dtPNG, ".jpg"},
        {"component", {{"source", "brimlake"}, {"URL", "http://h/c.png"}}, dtCOM, ".png"},
        {"component", {{"source", "Sketch"}, {"extension", ".jpg"}}, dtPNG, ".png"},
        {"component", {{"extension", ".jpg"}}, dtPNG, ".jpg"},
        {"color", {{"value", "#112233"}}, dtCOLOR, ""},
        {"fontStyle", {{"fontFamily", "Sans"}}, dtTEXT, ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string id = "5f00000000000000000001" + std::to_string(10 + n++);
        TDesignJson reply{{"_id", KTypesLib}, {"name", "L"}};
        reply[c.Entity] = TDesignJson::array({Section("s1", TDesignJson::array({Item(id.c_str(), c.Extra)}))});
        TLibData lib;
        lib.Parse(reply);
        const TSectionData *s = nullptr;
        for (const auto &e : lib.Entities())
            if (!e->Sections().empty())
                s = e->Sections().front().get();
        ASSERT_TRUE(s && s->Resources().size() == 1) << c.Entity << " " << c.Extra.dump();
        const TResDataBase *r = s->Resources().front().get();
        EXPECT_EQ(r->ResType(), c.Class) << c.Extra.dump();
        if (const auto *image = dynamic_cast<const TImageResData *>(r)) {
            EXPECT_EQ(image->Extension(), QString::fromLatin1(c.Extension)) << c.Extra.dump();
            EXPECT_EQ(image->FileName(),
                      TDesignUtils::GetLibCacheDir(QString::fromLatin1(KTypesLib)) + QString::fromStdString(id)
                          + (c.Class == dtCOM ? QStringLiteral(".png") : QString::fromLatin1(c.Extension)));
        }
    }
}

TEST_F(DesignTypesTest, FontStyleLooksUpIDsAndVariants)
{
    const char *fontId = "5f00000000000000000000f1";
    const char *colourId = "5f00000000000000000000c1";
    struct Case
    {
        TDesignJson Extra;
        const char *Family;
        quint32 TextColor;
        unsigned Styles;
    };
    const Case cases[] = {
        {{{"fontFamily", fontId}, {"textColor", colourId}, {"fontVariant", "N7"}}, "Noto Sans", 0xFF3366CC, fsBold},
        {{{"fontFamily", "5f00000000000000000000ff"}, {"textColor", "5f00000000000000000000cc"}}, "", 0, 0},
        {{{"fontFamily", "Mono"}, {"textColor", "rgba(0,0,255,0.5)"}, {"fontVariant", ""}}, "Mono", 0x800000FF, 0},
        {{{"fontVariant", "i"}}, "", 0, fsItalic},
        {{{"fontVariant", "i7"}, {"underline", true}, {"strikeThrough", true}}, "", 0,
         fsItalic | fsBold | fsUnderline | fsStrikeOut},
        {{{"fontVariant", "n4"}}, "", 0, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string id = "5f0000000000000000000a" + std::to_string(10 + n++);
        TDesignJson reply{{"_id", KTypesLib},
                          {"font", TDesignJson::array({Section("sf", TDesignJson::array({{{"_id", fontId}, {"family", "Noto Sans"}}}))})},
                          {"color", TDesignJson::array({Section("sc", TDesignJson::array({{{"_id", colourId}, {"value", "#3366CC"}}}))})},
                          {"fontStyle", TDesignJson::array({Section("s1", TDesignJson::array({Item(id.c_str(), c.Extra)}))})}};
        TLibData lib;
        lib.Parse(reply);
        const auto &res = lib.GetEntity(rtFontStyle)->Sections().front()->Resources();
        ASSERT_EQ(res.size(), 1u);
        const auto *f = dynamic_cast<const TFontStyleResData *>(res.front().get());
        ASSERT_TRUE(f);
        EXPECT_EQ(f->FontFamily(), QString::fromLatin1(c.Family)) << c.Extra.dump();
        EXPECT_EQ(f->TextColor(), c.TextColor) << c.Extra.dump();
        EXPECT_EQ(f->FontStyles(), c.Styles) << c.Extra.dump();
        // The colour entity is filled from the same array as the colour store.
        EXPECT_EQ(lib.GetEntity(rtColor)->Sections().size(), 1u);
    }
}

TEST_F(DesignTypesTest, IsMatchSearchesNameDescriptionAndColour)
{
    TDesignJson reply{{"_id", KTypesLib},
                      {"color", TDesignJson::array({Section("s1", TDesignJson::array({
                                                                    {{"_id", "a"}, {"name", "Light Blue"}, {"value", "#FF0000FF"}},
                                                                    {{"_id", "b"}, {"name", ""}, {"desc", "Deep BLUE sea"}, {"value", "#FF00FF00"}},
                                                                    {{"_id", "c"}, {"name", "Red"}, {"value", "#FFFF0000"}},
                                                                }))})}};
    TLibData lib;
    lib.Parse(reply);
    const TSectionData &s = *lib.GetEntity(rtColor)->Sections().front();
    struct Case
    {
        const char *Pattern;
        const char *Found;
    };
    const Case cases[] = {{"blue", "ab"}, {"0000FF", "a"}, {"0000ff", ""}, {"FF0000", "ac"}, {"BLUE", ""}, {"red", "c"}};
    for (const Case &c : cases) {
        QString found;
        for (const TResDataBase *r : s.GetFilterResources(QString::fromLatin1(c.Pattern)))
            found += r->ResID();
        EXPECT_EQ(found, QString::fromLatin1(c.Found)) << c.Pattern;
    }
}

TEST_F(DesignTypesTest, SaveAndParseRoundTrip)
{
    const QString libDir = TDesignUtils::GetLibCacheDir(QString::fromLatin1(KTypesLib));
    TDesignJson reply{
        {"_id", KTypesLib},
        {"name", "Brand"},
        {"updateAt", "2026-03-01T10:20:30.000Z"},
        {"font", TDesignJson::array({Section("sf", TDesignJson::array({{{"_id", "5f00000000000000000000f1"}, {"family", "Mono"}}}))})},
        {"color", TDesignJson::array({Section("sc", TDesignJson::array({{{"_id", "5f00000000000000000000c1"}, {"value", "rgba(0,0,255,0.5)"}, {"libID", KTypesLib}}}))})},
        {"logo", TDesignJson::array({Section("sl", TDesignJson::array({Item("5f00000000000000000000a1", {{"URL", "http://h/a.png"}, {"thumbURL", "http://h/t.png"}, {"dimensions", {{"width", 10.5}, {"height", 11.5}}}, {"backgroundColor", "5f00000000000000000000c1"}})}))})},
        {"fontStyle", TDesignJson::array({Section("st", TDesignJson::array({Item("5f00000000000000000000b1", {{"fontFamily", "5f00000000000000000000f1"}, {"alignment", "right"}, {"lineHeight", 1.5}, {"fontVariant", "i7"}})}))})},
        {"component", TDesignJson::array({Section("sc", TDesignJson::array({Item("5f00000000000000000000d1", {{"source", "Brimlake"}, {"URL", "http://h/c.png"}, {"fileURL", "http://h/c.zip"}})}))})},
    };
    TLibData lib;
    lib.Parse(reply);
    ASSERT_TRUE(lib.Save());
    QFile file(libDir + "index.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\"fontstyle\"")) << text.constData();
    EXPECT_TRUE(text.contains("\"url\""));

    TLibData back;
    back.Parse(libDir + "index.json");
    EXPECT_EQ(back.LibID(), lib.LibID());
    EXPECT_EQ(back.Name(), QStringLiteral("Brand"));
    EXPECT_EQ(back.UpdateAt(), lib.UpdateAt());
    EXPECT_TRUE(back.UpdateAt().isValid());
    for (int k = 0; k < KEntityTypeCount; ++k) {
        const auto &a = lib.GetEntity(TEntityType(k))->Sections();
        const auto &b = back.GetEntity(TEntityType(k))->Sections();
        ASSERT_EQ(a.size(), b.size()) << k;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(b[i]->LibID().isEmpty());
            ASSERT_EQ(a[i]->Resources().size(), b[i]->Resources().size());
            for (size_t j = 0; j < a[i]->Resources().size(); ++j) {
                const TResDataBase *ra = a[i]->Resources()[j].get();
                const TResDataBase *rb = b[i]->Resources()[j].get();
                EXPECT_EQ(ra->ResType(), rb->ResType());
                EXPECT_TRUE(rb->LibID().isEmpty());
                EXPECT_EQ(ra->ToJSON(), rb->ToJSON()) << ra->ToJSON().dump();
            }
        }
    }
    const auto *logo = dynamic_cast<const TBitmapResData *>(back.GetEntity(rtLogo)->Sections()[0]->Resources()[0].get());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->FileName(), libDir + "5f00000000000000000000a1.png");
    EXPECT_EQ(logo->BackgroundColor(), 0x800000FFu);
    EXPECT_EQ(logo->Size(), QSizeF(10, 12)); // halves to the even neighbour
    const auto *font = dynamic_cast<const TFontStyleResData *>(back.GetEntity(rtFontStyle)->Sections()[0]->Resources()[0].get());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FontFamily(), QStringLiteral("Mono"));
    EXPECT_EQ(font->TextAlign(), TDesignTextAlign::Trailing);
    EXPECT_EQ(font->FontStyles(), unsigned(fsItalic | fsBold));
    const auto *colour = dynamic_cast<const TColorResData *>(back.GetEntity(rtColor)->Sections()[0]->Resources()[0].get());
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->Color(), 0x800000FFu);
    const auto *com = dynamic_cast<const TComResData *>(back.GetEntity(rtComponent)->Sections()[0]->Resources()[0].get());
    ASSERT_TRUE(com);
    EXPECT_EQ(com->SourceFileName(), libDir + "component/5f00000000000000000000d1.zip");
    EXPECT_EQ(com->ThumbFile(), libDir + "thumb/5f00000000000000000000d1.png");
    EXPECT_EQ(com->SourceURL(), QStringLiteral("http://h/c.zip"));
}

TEST_F(DesignTypesTest, RecordsWriteCompactJson)
{
    TFontStyleRec rec;
    rec.Name = "Title";
    rec.FontFamily = "Mono";
    rec.FontSize = 14;
    rec.TextColor = 0x80FF0000;
    rec.BackgroundColor = 0xFFFFFFFF;
    rec.LineHeight = 2;
    rec.Align = TDesignTextAlign::Trailing;
    rec.FontStyles = fsItalic | fsStrikeOut;
    EXPECT_EQ(rec.ToJSONString(),
              QStringLiteral("{\"name\":\"Title\",\"fontFamily\":\"Mono\",\"sampleText\":\"\",\"strikeThrough\":true,"
                             "\"underline\":false,\"backgroundColor\":\"rgba(255,255,255,1.00)\",\"textColor\":"
                             "\"rgba(255,0,0,0.50)\",\"fontSize\":14,\"lineHeight\":2,\"alignment\":\"right\","
                             "\"fontVariant\":\"i4\"}"));
    TSectionRec section{QStringLiteral("Brand \"blue\""), QStringLiteral("d"), rtColor, QString()};
    EXPECT_EQ(section.ToJSON(), QStringLiteral("{\"name\":\"Brand \\\"blue\\\"\",\"desc\":\"d\"}"));
}

} // namespace
